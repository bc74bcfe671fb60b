/*
 * Starts, presents and ends the display through one of two back-ends, Direct3D 9 or DirectDraw
 * objects over SDL surfaces, as DDInit's first argument selects. DDInit stores its settings in
 * globals, which the start functions read and may correct, and configures the presenter once they
 * succeed. DDSubmitFrame then presents the device, or hands BackBuffer's pixels to the presenter;
 * a non-null lpDTCon marks the Direct3D path. DDEnd frees the objects of both. These three
 * functions hold DDMutex, a nestable lock that favours the window thread and keeps its sent
 * messages served while it waits.
 */
#include "gfx/Display.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "base/Log.h"
#include "base/Timing.h"
#include "gfx/Palette.h"
#include "gfx/Restore.h"
#include "gfx/SpriteBatch.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Presenter.h"
#include "platform/SystemInfo.h"
#include "platform/WindowQueue.h"

DTCON* lpDTCon = nullptr;
DDCON* lpDDCon = nullptr;

HWND g_hDDWnd = nullptr;
int g_nDDWidth = SCREEN_WIDTH, g_nDDHeight = SCREEN_HEIGHT;
int g_nDDBpp = 32;
int g_nDDBytesPerPixel = 4;
int g_nDDWindowMode = 1;
int g_nDDBackBufferMode = 1;
int g_bDDVSync = 0;
int g_nDDRefreshRate = 60;
int g_bDDSetRefresh = 0;
// The slot array belongs to DDInit's caller. Only its address is kept and DDEnd walks it, so it
// must stay valid until then.
DDSURFACEDATA* g_lpDDSlots = nullptr;
DDSURFACEINFO* g_lpDDTable = nullptr;
int g_nDDSlotCount = 0;
int g_bDDInit = 0;
IDirect3D9* lpD3D = nullptr;
IDirect3DDevice9* lpDevice = nullptr;
int g_nDDDesktopBpp = 32;
RECT g_rcDDClient{};

// BackBuffer serves both back-ends: its lpDT part is filled under Direct3D, its lpDDS part under
// DirectDraw. The start code creates VirBackBuffer and WorkSD only for Direct3D, PrimarySD and
// ScreenCopySD only for DirectDraw.
DDSURFACEDATA BackBuffer{};
DDSURFACEDATA VirBackBuffer{};
DDSURFACEDATA WorkSD{};
DDSURFACEDATA PrimarySD{};
DDSURFACEDATA ScreenCopySD{};

PIXELFORMAT PixelFormat{};
PIXELFORMAT BackPixelFormat{};

namespace {

constexpr int kDirectXLevelNeeded = 9;
constexpr int kDesiredRefreshRate = 60;

// strncpy writes no terminator when the name fills the space, so the last byte is set by hand;
// longer names are cut to DD_PATH_MAX - 1 characters.
void SetName(DDSURFACEDATA* sd, const char* name) {
    std::strncpy(sd->szName, name, DD_PATH_MAX - 1);
    sd->szName[DD_PATH_MAX - 1] = '\0';
}

// The desktop's rate cannot be changed from here: VSync paces the game only on a 60 Hz desktop.
void CheckVSyncRate() {
    if (!g_bDDVSync) return;
    D3DDISPLAYMODE mode{};
    lpD3D->GetAdapterDisplayMode(0, &mode);
    ReportLog("RefreshRate : %d", static_cast<int>(mode.RefreshRate));
    // Only exactly 60 passes: a desktop at 59 or 144 Hz clears g_bDDVSync for the rest of the
    // start.
    if (mode.RefreshRate != kDesiredRefreshRate) {
        g_bDDVSync = 0;
        ReportLog("リフレッシュレートの変更に失敗しました！垂直同期が無効になります！");
    }
}

// Builds in order of dependence: interface, present parameters, device, then the surfaces that
// need the device. A false return leaves what exists by then in lpD3D, lpDTCon and lpDevice, where
// DDEnd looks for it.
bool StartDirect3D() {
    // A non-zero test knob replaces the platform's level, so 8 makes the start fail; 0 leaves the
    // platform's value in force.
    const int level = DTTestKnobs().nDirectXLevel ? DTTestKnobs().nDirectXLevel : platform::DIRECTX_LEVEL;
    if (level < kDirectXLevelNeeded) {
        ReportLog("ビデオカードのドライバがDirectX9をサポートしていません！ %d", level);
        return false;
    }
    lpD3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!lpD3D) {
        ReportLog("ビデオカードがDirectX9をサポートしていません！");
        return false;
    }
    lpDTCon = new DTCON();

    D3DPRESENT_PARAMETERS& pp = lpDTCon->d3dpp;
    pp = D3DPRESENT_PARAMETERS{};
    if (g_nDDWindowMode) {
        pp.Windowed = 1;
        // For a windowed device Direct3D takes a zero size as the window's client area, and it
        // requires a refresh rate of 0.
        pp.BackBufferWidth = 0;
        pp.BackBufferHeight = 0;
        pp.FullScreen_RefreshRateInHz = 0;
        CheckVSyncRate();
    } else {
        pp.Windowed = 0;
        pp.BackBufferWidth = static_cast<uint32_t>(g_nDDWidth);
        pp.BackBufferHeight = static_cast<uint32_t>(g_nDDHeight);
        pp.FullScreen_RefreshRateInHz = kDesiredRefreshRate;
        // The full-screen picture is shown in the desktop's own mode, so its rate decides as well.
        CheckVSyncRate();
    }
    // Has to come after CheckVSyncRate, which may have cleared the flag; read earlier, a 144 Hz
    // desktop would still get the waiting interval.
    pp.PresentationInterval = g_bDDVSync ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
    pp.BackBufferCount = 1;
    pp.MultiSampleType = 0;
    pp.EnableAutoDepthStencil = 0;
    // Direct3D accepts a lockable back buffer only without multisampling, so MultiSampleType must
    // stay 0 as long as this flag is set.
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    pp.hDeviceWindow = nullptr;

    lpDTCon->nAdapter = 0;
    lpDTCon->DeviceType = D3DDEVTYPE_HAL;
    if (Failed(lpD3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &lpDTCon->Caps))) DebugLog("GetDeviceCaps Err");
    // The copy swap effect allows a single back buffer, so a larger BackBufferCount would break
    // the second choice.
    pp.SwapEffect = (lpDTCon->Caps.Caps3 & D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD) ? D3DSWAPEFFECT_DISCARD
                                                                                       : D3DSWAPEFFECT_COPY;
    lpDTCon->bTexturePow2 = (lpDTCon->Caps.TextureCaps & D3DPTEXTURECAPS_POW2) ? 1 : 0;
    lpDTCon->bTextureSquareOnly = (lpDTCon->Caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) ? 1 : 0;
    lpDTCon->bDynamicTextures = (lpDTCon->Caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES) ? 1 : 0;

    if (g_nDDBpp == 32) {
        lpDTCon->BackBufferFormat = D3DFMT_X8R8G8B8;
        lpDTCon->TextureFormat = D3DFMT_A8R8G8B8;
        // The first four numbers are the bit positions of red, green, blue and alpha, the last
        // four the highest value of each. Red 255 shifted by 16 gives 0xFF0000, as A8R8G8B8 wants
        // it.
        PixelFormat = {16, 8, 0, 24, 255, 255, 255, 255};
    } else if (g_nDDBpp == 16) {
        lpDTCon->TextureFormat = D3DFMT_A1R5G5B5;
        PixelFormat = {10, 5, 0, 15, 31, 31, 31, 1};
        if (g_nDDWindowMode) {
            lpDTCon->BackBufferFormat = D3DFMT_A1R5G5B5;
            BackPixelFormat = {10, 5, 0, 15, 31, 31, 31, 1};
        } else {
            // Full screen at 16 bits mixes two layouts: textures keep five bits of green and one
            // of alpha, while the back buffer has six bits of green (up to 63) and no alpha.
            // Pixels written straight to the back buffer need BackPixelFormat, not PixelFormat.
            lpDTCon->BackBufferFormat = D3DFMT_R5G6B5;
            BackPixelFormat = {11, 5, 0, 16, 31, 63, 31, 0};
        }
    } else {
        // Only 32 and 16 bits work with Direct3D; 8 and 24 are left to StartDirectDraw.
        return false;
    }
    pp.BackBufferFormat = lpDTCon->BackBufferFormat;
    lpDTCon->CreatedBackBufferFormat = pp.BackBufferFormat;

    HRESULT hr = lpD3D->CreateDevice(0, D3DDEVTYPE_HAL, g_hDDWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &lpDevice);
    if (Failed(hr)) {
        // A device without hardware vertex processing can still be used with vertices handled on
        // the CPU, so only a second failure ends the start.
        hr = lpD3D->CreateDevice(0, D3DDEVTYPE_HAL, g_hDDWnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &lpDevice);
        if (Failed(hr)) {
            DebugLog("CreateDevice Err");
            return false;
        }
        ReportLog("Device HAL-SOFT");
    } else {
        ReportLog("Device HAL-HARD");
    }
    ReportLog("%s", D3DFormatName(pp.BackBufferFormat));

    DDSetDefaultRenderStates();
    // White diffuse under MODULATE leaves texture colours unchanged, since each channel is
    // multiplied by 255/255. These three lines only record the values in lpDTCon.
    lpDTCon->dwDiffuse = 0xFFFFFFFFu;
    lpDTCon->nColorOp = D3DTOP_MODULATE;
    lpDTCon->nAlphaOp = D3DTOP_SELECTARG1;

    // The device back buffer.
    DDAllocSurfaceRecord(&BackBuffer);
    BackBuffer.nWidth = BackBuffer.nTexWidth = g_nDDWidth;
    BackBuffer.nHeight = BackBuffer.nTexHeight = g_nDDHeight;
    SetName(&BackBuffer, "BackBuffer");
    DTDATA* dt = BackBuffer.lpDT;
    dt->nMemoryType = DTMEMORYTYPE_VIDEO_RT;
    dt->bRenderTarget = 1;
    dt->nTextureId = 0;
    // Room for one quad. XYZRHW vertices are already in screen coordinates, and the managed pool
    // lets the buffer survive a device reset.
    hr = lpDevice->CreateVertexBuffer(DT_QUAD_VERTICES * DT_VERTEX_SIZE, D3DUSAGE_WRITEONLY,
                                      D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, D3DPOOL_MANAGED,
                                      &dt->lpVertexBuffer, nullptr);
    if (Failed(hr)) {
        ReportLog("Back CreateVertexBuffer Err %x", static_cast<unsigned>(hr));
        return false;
    }
    // GetBackBuffer adds a reference to the surface, so the record holds one of its own besides
    // the device's.
    lpDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &dt->lpSurface);
    dt->lpSurface->GetDesc(&dt->desc);
    // Id 0 was given to BackBuffer above, so numbering goes on from 1.
    lpDTCon->nNextTextureId = 1;
    lpDTCon->nNextFontId = 0;

    // The virtual back buffer starts off, so the default target is VirBackBuffer (set below once
    // it exists); its own creation draws on the back buffer.
    DDAllocSurfaceRecord(&VirBackBuffer);
    lpDTCon->bVirtualBackBuffer = 0;
    lpDTCon->lpDefaultRenderTarget = &BackBuffer;
    lpDTCon->bFlushing = 0;
    DDCreateSurface(&VirBackBuffer, BackBuffer.nWidth, BackBuffer.nHeight, 0, DDMEMORY_VIDEO,
                    DTMEMORYTYPE_VIDEO_RT, 0, 0);
    SetName(&VirBackBuffer, "VirBackBuffer");
    DDCreateSurface(&WorkSD, BackBuffer.nWidth, BackBuffer.nHeight, 0, DDMEMORY_VIDEO, DTMEMORYTYPE_VIDEO_RT, 0, 0);
    SetName(&WorkSD, "WorkSD");
    // The results of the two creations above are not tested; a VirBackBuffer without a surface
    // leaves BackBuffer as the target instead of ending the start.
    lpDTCon->lpDefaultRenderTarget = VirBackBuffer.lpDT && VirBackBuffer.lpDT->lpSurface ? &VirBackBuffer : &BackBuffer;
    lpDevice->SetRenderTarget(0, lpDTCon->lpDefaultRenderTarget->lpDT->lpSurface);
    g_bDirect3DPacing = true;
    return true;
}

// Creates the primary, back buffer and screen copy of a DirectDraw start; 0 or a start code.
int CreateDirectDrawScreen(int width, int height) {
    // Sizes are recorded before the first step that can fail. Each step compares
    // g_nDDFailStepForTest with its own code and, on a match, logs and returns there, leaving the
    // objects of earlier steps in place for DDEnd.
    PrimarySD.nWidth = PrimarySD.nTexWidth = BackBuffer.nWidth = BackBuffer.nTexWidth = width;
    PrimarySD.nHeight = PrimarySD.nTexHeight = BackBuffer.nHeight = BackBuffer.nTexHeight = height;
    PrimarySD.nDDMemory = BackBuffer.nDDMemory = DDMEMORY_VIDEO;
    ScreenCopySD.nWidth = ScreenCopySD.nTexWidth = width;
    ScreenCopySD.nHeight = ScreenCopySD.nTexHeight = height;
    ScreenCopySD.nDDMemory = DDMEMORY_SYSTEM;
    if (g_nDDFailStepForTest == CREATEEX_ERR) {
        ReportLog("DirectDrawCreateEx Err");
        return CREATEEX_ERR;
    }
    lpDD = new IDirectDraw7(width, height, g_nDDBpp);
    if (g_nDDFailStepForTest == SETCOOPLEVEL_ERR) {
        ReportLog("SetCooperativeLevel Err");
        return SETCOOPLEVEL_ERR;
    }
    if (g_nDDFailStepForTest == SETDISPLAYMODE_ERR) {
        ReportLog("SetDisplayMode Err");
        return SETDISPLAYMODE_ERR;
    }
    // The palette exists before any surface so that 8-bit surfaces share it.
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i) {
        // A window leaves the first and last ten entries to the system. PC_EXPLICIT reads the low
        // word, red plus green times 256, as a hardware index, so entry 5 is (5, 0, 0) and names
        // index 5. Entry 100 is an ordinary (100, 100, 0). Full screen has no such entries, and
        // its entry 0 is (0, 0, 255).
        const bool isStatic = g_nDDWindowMode && (i < 10 || i >= 246);
        entries[i].peRed = static_cast<uint8_t>(i);
        entries[i].peGreen = isStatic ? 0 : static_cast<uint8_t>(i);
        entries[i].peBlue = (!g_nDDWindowMode && i == 0) ? 255 : 0;
        entries[i].peFlags = isStatic ? PC_EXPLICIT : PC_RESERVED;
    }
    if (g_nDDFailStepForTest == CREATEPALETTE_ERR) {
        ReportLog("CreatePalette Err");
        return CREATEPALETTE_ERR;
    }
    lpDDPalette = new IDirectDrawPalette(entries);
    if (g_nDDBpp <= 8) {
        if (g_nDDFailStepForTest == SETPALETTE_ERR) {
            ReportLog("SetPalette Err");
            return SETPALETTE_ERR;
        }
        // CreateSurface attaches the palette the display has at that moment, so this must come
        // before PrimarySD gets its surface. Deeper displays have the palette object too, but
        // their surfaces don't use it.
        lpDD->SetPalette(lpDDPalette->Sdl());
    }
    DDAllocSurfaceRecord(&PrimarySD);
    PrimarySD.lpDDS->lpSurface = g_nDDFailStepForTest == CREATESURFACE_ERR ? nullptr : lpDD->CreateSurface(width, height);
    if (!PrimarySD.lpDDS->lpSurface) {
        ReportLog("Primary CreateSurface Err");
        return CREATESURFACE_ERR;
    }
    // A window's back buffer is made like other surfaces through DDCreateSurface. Full screen
    // fills the record by hand, and a failure there is reported under the code for the attached
    // surface.
    if (g_nDDWindowMode) {
        if (!DDCreateSurface(&BackBuffer, width, height, 0, DDMEMORY_VIDEO, 0, 0, 0)) return CREATESURFACE_ERR;
    } else {
        if (g_nDDFailStepForTest == GETATTACHEDSURFACE_ERR) {
            ReportLog("GetAttachedSurface Err");
            return GETATTACHEDSURFACE_ERR;
        }
        DDAllocSurfaceRecord(&BackBuffer);
        BackBuffer.lpDDS->lpSurface = lpDD->CreateSurface(width, height);
        if (!BackBuffer.lpDDS->lpSurface) {
            ReportLog("GetAttachedSurface Err");
            return GETATTACHEDSURFACE_ERR;
        }
    }
    if (!DDCreateSurface(&ScreenCopySD, width, height, 0, DDMEMORY_SYSTEM, 0, 0, 0)) return CREATESURFACE_ERR;
    // An 8-bit pixel is a palette number with no channel layout to read, so PixelFormat keeps its
    // earlier content.
    if (g_nDDBpp > 8) DDReadPixelFormat(&PixelFormat);
    return 0;
}

int StartDirectDrawFullScreen() { return CreateDirectDrawScreen(g_nDDWidth, g_nDDHeight); }

// Runs the common screen creation first and adds the clipper only if that returned 0; the
// clipper's window and rectangle are filled in last.
int StartDirectDrawWindowed() {
    // The client area is the logical screen; the presenter places and scales it in the window.
    g_rcDDClient = {0, 0, g_nDDWidth, g_nDDHeight};
    g_nDDDesktopBpp = platform::GetDesktopMode().nBpp;
    const int code = CreateDirectDrawScreen(g_rcDDClient.right - g_rcDDClient.left, g_rcDDClient.bottom - g_rcDDClient.top);
    if (code != 0) return code;
    if (g_nDDFailStepForTest == CLIPPER_ERR) {
        ReportLog("CreateClipper Err");
        return CLIPPER_ERR;
    }
    lpDDClipper = new IDirectDrawClipper();
    if (g_nDDFailStepForTest == SETHWND_ERR) {
        ReportLog("SetHWnd Err");
        return SETHWND_ERR;
    }
    lpDDClipper->hWnd = g_hDDWnd;
    if (g_nDDFailStepForTest == SETCLIPPER_ERR) {
        ReportLog("SetClipper Err");
        return SETCLIPPER_ERR;
    }
    lpDDClipper->rcClip = g_rcDDClient;
    return 0;
}

// Accepts four depths, ends a display that is already running, then turns the start code into true
// or false through DDInitErrorName.
bool StartDirectDraw() {
    if (g_nDDBpp != 8 && g_nDDBpp != 16 && g_nDDBpp != 24 && g_nDDBpp != 32) return false;
    if (g_nDDWindowMode == 0) {
        if (g_bDDInit) DDTerm();
        lpDDCon = new DDCON();
        return DDInitErrorName(StartDirectDrawFullScreen());
    }
    // DDEnd deletes lpDDCon, so the new one can only be made after it. DDInit already holds
    // DDMutex here, and DDEnd takes it a second time.
    if (g_bDDInit) DDEnd();
    lpDDCon = new DDCON();
    return DDInitErrorName(StartDirectDrawWindowed());
}

// Hands the whole range of slots to DDReleaseSurface, used or not; the array itself stays with the
// caller.
void ReleaseSlots() {
    if (!g_lpDDSlots) return;
    for (int i = 0; i < g_nDDSlotCount; ++i) DDReleaseSurface(&g_lpDDSlots[i]);
}

// How deep this thread holds the display's lock.
thread_local int t_ddHeld = 0;
// How long another thread gives way to the window thread at most: that one may be held up meanwhile
// by what the other holds (a sent call that waits for it), and then takes its turn at a later frame.
constexpr int kGiveWayMs = 100;

}  // namespace

// Takes the lock at any depth, so m_mutex has to be one that its holder may lock again. Each
// successful lock or try_lock needs one unlock on the same thread, because the depth is counted
// per thread.
void cDDMutex::lock() {
    // Every drawing call comes here: a nested hold, and a free lock nobody waits for, are taken at once.
    if (t_ddHeld > 0) m_mutex.lock();
    else if (m_windowWaiting > 0 || !m_mutex.try_lock()) TakeInTurn();
    ++t_ddHeld;
}

// The window thread polls instead of blocking, because the holder may itself be waiting for a
// message sent to the window; a blocking lock would then leave both stuck. Other threads first
// step back while m_windowWaiting is above zero, then block as usual.
void cDDMutex::TakeInTurn() {
    if (platform::IsWindowThread()) {
        // Raised before the first attempt, so that from now on other threads' outer lock calls
        // come through TakeInTurn even when the mutex is free.
        ++m_windowWaiting;
        // The holder may also be handing a frame over that a frame dump waits to see shown.
        while (!m_mutex.try_lock()) {
            platform::ServeWindowSends();
            platform::PresenterServe();
            platform::WaitWindowSends(1);
        }
        --m_windowWaiting;
        return;
    }
    // A game thread whose frames are always due would take the lock back between two frames before
    // the window thread looked again, and keep the window from its messages for good.
    for (int waited = 0; m_windowWaiting > 0 && waited < kGiveWayMs; ++waited) platform::Sleep(1);
    // Reached once no window thread waits or after 100 sleeps of 1 ms, whichever comes first.
    m_mutex.lock();
}

// Gives no way to a waiting window thread; it takes the mutex if it can and reports false
// otherwise, with the depth unchanged.
bool cDDMutex::try_lock() {
    if (!m_mutex.try_lock()) return false;
    ++t_ddHeld;
    return true;
}

void cDDMutex::unlock() {
    --t_ddHeld;
    m_mutex.unlock();
}

// Built on the first call, which C++ makes safe against two threads arriving at once and which
// also serves callers that run during static initialisation.
cDDMutex& DDMutex() {
    static cDDMutex mutex;
    return mutex;
}

// The settings go into the globals first, since the start functions take no arguments. On failure
// it returns before the presenter, the cursor and g_bDDInit are touched, and objects already
// created stay until DDEnd.
bool DDInit(int useDirect3D, HWND hWnd, int width, int height, int bpp, int vsync, int windowMode,
            int backBufferMode, int refreshRate, int setRefresh, DDSURFACEDATA* slots, DDSURFACEINFO* table,
            int slotCount) {
    DDGuard guard(DDMutex());
    g_hDDWnd = hWnd;
    g_nDDWidth = width;
    g_nDDHeight = height;
    g_nDDBpp = bpp;
    // Whole bytes per pixel: 16 bits give 2, 24 give 3, 32 give 4.
    g_nDDBytesPerPixel = bpp / 8;
    g_bDDVSync = vsync;
    g_nDDWindowMode = windowMode;
    g_nDDBackBufferMode = backBufferMode;
    g_nDDRefreshRate = refreshRate;
    g_bDDSetRefresh = setRefresh;
    g_lpDDSlots = slots;
    g_lpDDTable = table;
    g_nDDSlotCount = slotCount;
    ReportLog("VSync : %d", vsync);
    const bool ok = useDirect3D ? StartDirect3D() : StartDirectDraw();
    if (!ok) return false;
    // Passes g_bDDVSync rather than the vsync argument, because CheckVSyncRate may have switched
    // it off.
    platform::PresenterConfigure(windowMode == 0, g_bDDVSync != 0);
    // A full screen hides the pointer, a window shows it.
    DDResetCursor(windowMode);
    g_bDDInit = 1;
    // Boxes must show over a full screen.
    if (!windowMode) SetFullScreenMesBox(DDMesBox);
    return true;
}

// Goes by the pointers, not by g_bDDInit, so it also reaches the objects of a start that stopped
// halfway. Where lpDD and lpD3D are both null it has no surfaces to release.
void DDEnd() {
    DDGuard guard(DDMutex());
    SetFullScreenMesBox(nullptr);
    // A close in the middle of a frame leaves batches open; their blits name surfaces freed below.
    DDDropSpriteBatches();
    if (lpDD) {
        // Surfaces go while lpDD still exists, because the count of live ones is kept in it.
        ReleaseSlots();
        delete lpDDClipper;
        lpDDClipper = nullptr;
        DDReleaseSurface(&BackBuffer);
        DDReleaseSurface(&PrimarySD);
        DDReleaseSurface(&ScreenCopySD);
        // Every surface goes back before the display: one left over is a leak in the caller.
        const int leftOver = lpDD->LiveSurfaces();
        delete lpDD;
        lpDD = nullptr;
        delete lpDDPalette;
        lpDDPalette = nullptr;
        if (leftOver > 0) platform::ShowMessageBox("解放漏れがあります", "DirectDraw", MB_ICONERROR);
    }
    delete lpDDCon;
    lpDDCon = nullptr;
    if (lpD3D) {
        // Surfaces belong to the device and the device to the interface, so they are released in
        // that order. After a failed CreateDevice lpDevice may be null while lpD3D is not.
        ReleaseSlots();
        DDReleaseSurface(&WorkSD);
        DDReleaseSurface(&VirBackBuffer);
        DDReleaseSurface(&BackBuffer);
        RestoreList.clear();
        if (lpDevice) lpDevice->Release();
        lpDevice = nullptr;
        lpD3D->Release();
        lpD3D = nullptr;
    }
    delete lpDTCon;
    lpDTCon = nullptr;
    g_bDirect3DPacing = false;
}

void DDTerm() { DDEnd(); }

// Does nothing without a device. A device reset puts these states back to Direct3D's own defaults,
// so they have to be set again after one.
void DDSetDefaultRenderStates() {
    if (!lpDevice) return;
    lpDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    lpDevice->SetRenderState(D3DRS_ZENABLE, 0);
    lpDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    // Ordinary alpha blending: source times alpha plus target times the rest. White with alpha 128
    // over black gives about 128.
    lpDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    lpDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    lpDevice->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    lpDevice->SetRenderState(D3DRS_COLORVERTEX, 1);
    for (uint32_t s = 0; s < 2; ++s) {
        lpDevice->SetSamplerState(s, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
        lpDevice->SetSamplerState(s, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        // Point sampling takes the nearest texel without mixing neighbours, so sprites drawn at
        // their own size keep their exact colours.
        lpDevice->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        lpDevice->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    }
}

// True means the start succeeded. That covers 0 and also codes not listed, so a new start code
// needs its own case here or its failure would pass as success.
bool DDInitErrorName(int code) {
    const char* name = nullptr;
    switch (code) {
    case CREATEEX_ERR: name = "CREATEEX_ERR"; break;
    case SETCOOPLEVEL_ERR: name = "SETCOOPLEVEL_ERR"; break;
    case SETDISPLAYMODE_ERR: name = "SETDISPLAYMODE_ERR"; break;
    case CREATESURFACE_ERR: name = "CREATESURFACE_ERR"; break;
    case GETATTACHEDSURFACE_ERR: name = "GETATTACHEDSURFACE_ERR"; break;
    case CREATEPALETTE_ERR: name = "CREATEPALETTE_ERR"; break;
    case SETPALETTE_ERR: name = "SETPALETTE_ERR"; break;
    case CLIPPER_ERR: name = "CLIPPER_ERR"; break;
    case SETHWND_ERR: name = "SETHWND_ERR"; break;
    case SETCLIPPER_ERR: name = "SETCLIPPER_ERR"; break;
    default: return true;
    }
    DebugLog("%s", name);
    return false;
}

// Shows the finished frame. waitShown matters only on the DirectDraw path, where it is passed to
// the presenter; the lock is held until the hand-over returns, so no other thread holding DDMutex
// draws into the pixels meanwhile.
void DDSubmitFrame(bool waitShown) {
    DDGuard guard(DDMutex());
    if (lpDTCon) {
        if (lpDevice) lpDevice->Present(nullptr, nullptr, nullptr, nullptr);
        return;
    }
    if (!BackBuffer.lpDDS || !BackBuffer.lpDDS->lpSurface) return;
    SDL_Surface* s = BackBuffer.lpDDS->lpSurface;
    // Must match IDirectDraw7::SdlFormat, which gave the surface its layout: 8, 16 and 24 bits
    // have their own cases, and 32 keeps this default.
    platform::FrameFormat format = platform::FrameFormat::Xrgb8888;
    switch (g_nDDBpp) {
    case 8: format = platform::FrameFormat::Indexed8; break;
    case 16: format = platform::FrameFormat::Rgb565; break;
    case 24: format = platform::FrameFormat::Bgr24; break;
    default: break;
    }
    // Windowed, the frame goes onto the client rectangle the window last reported.
    if (g_nDDWindowMode)
        platform::PresenterSetTarget(g_rcDDClient.right - g_rcDDClient.left, g_rcDDClient.bottom - g_rcDDClient.top);
    else
        platform::PresenterSetTarget(0, 0);
    // The pitch goes along because rows can be padded: ten pixels at 24 bits take 30 bytes, which
    // SDL rounds up to 32.
    platform::PresenterSubmitFrame(format, s->w, s->h, s->pixels, s->pitch, waitShown);
}

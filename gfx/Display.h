// Display start and shut-down: the display settings every DD function reads, the two back-end
// contexts (the Direct3D one is non-null exactly while the Direct3D back-end runs), the screen
// descriptors, and the pixel layouts.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "gfx/D3D9.h"
#include "gfx/DirectDraw.h"
#include "gfx/GfxTypes.h"
#include "gfx/Surface.h"
#include "platform/Screen.h"
#include "platform/Win.h"

// Shifts and maxima of the red, green, blue and alpha fields of a pixel layout.
struct PIXELFORMAT {
    int nRShift, nGShift, nBShift, nAShift;
    int nRMax, nGMax, nBMax, nAMax;
};

struct DTCON {
    D3DFORMAT BackBufferFormat = D3DFMT_UNKNOWN;
    D3DFORMAT TextureFormat = D3DFMT_UNKNOWN;
    D3DPRESENT_PARAMETERS d3dpp{};
    uint32_t nAdapter = 0;
    D3DDEVTYPE DeviceType = D3DDEVTYPE_HAL;
    D3DFORMAT CreatedBackBufferFormat = D3DFMT_UNKNOWN;
    D3DCAPS9 Caps{};
    int bTexturePow2 = 0;
    int bTextureSquareOnly = 0;
    int bDynamicTextures = 0;
    int bVirtualBackBuffer = 0;
    DDSURFACEDATA* lpDefaultRenderTarget = nullptr;
    int bFlushing = 0;
    // The transparent colour in its forms.
    RGBTRIPLE rgbTransmit{};
    RGBTRIPLE rgbSource16{};          // the loader's colour key in 16-bit mode
    uint32_t dwTransmitClear = 0;     // the clear colour of mirrored sheets
    uint32_t dwTransmitOpaque = 0;    // every new render target is cleared with it
    uint16_t wTransmit_16 = 0;
    uint16_t wTransmitOpaque16 = 0;
    int bInScene = 0;
    uint32_t dwDiffuse = 0xFFFFFFFFu;
    int nColorOp = D3DTOP_MODULATE;
    int nAlphaOp = D3DTOP_SELECTARG1;
    int nNextTextureId = 1;
    int nNextFontId = 0;
    std::string strTextureFailText;
};

struct DDCON {
    RGBTRIPLE rgbTransmit{};
    RGBTRIPLE rgbSource16{};
    int nNextFontId = 0;
};

extern DTCON* lpDTCon;
extern DDCON* lpDDCon;

extern HWND g_hDDWnd;
// The display's size, as the display start was given it: the game's screen.
extern int g_nDDWidth, g_nDDHeight;
extern int g_nDDBpp;
extern int g_nDDBytesPerPixel;
extern int g_nDDWindowMode;
extern int g_nDDBackBufferMode;
extern int g_bDDVSync;
extern int g_nDDRefreshRate;
extern int g_bDDSetRefresh;
extern DDSURFACEDATA* g_lpDDSlots;
extern DDSURFACEINFO* g_lpDDTable;
extern int g_nDDSlotCount;
extern int g_bDDInit;
extern IDirect3D9* lpD3D;
extern IDirect3DDevice9* lpDevice;
extern int g_nDDDesktopBpp;
// The main window's client rectangle in screen coordinates; windowed DirectDraw frames are
// stretched onto its size.
extern RECT g_rcDDClient;

extern DDSURFACEDATA BackBuffer;
extern DDSURFACEDATA VirBackBuffer;
extern DDSURFACEDATA WorkSD;
extern DDSURFACEDATA PrimarySD;
extern DDSURFACEDATA ScreenCopySD;

extern PIXELFORMAT PixelFormat;
extern PIXELFORMAT BackPixelFormat;

// The safety net under the strict hand-overs: public DD entry points and restore paths take it.
// Recursive. The window thread never blocks on it: a holder may be waiting for the window thread
// (a message box shown in the middle of a picture load), so while the lock is taken elsewhere the
// window thread goes on serving the calls sent to it, and it goes first once the lock is free.
class cDDMutex {
public:
    void lock();
    bool try_lock();
    void unlock();

private:
    // The outermost hold of a lock that is taken, or that the window thread waits for.
    void TakeInTurn();

    std::recursive_mutex m_mutex;
    // The window thread waits for the lock: another thread's next outermost hold gives way to it.
    std::atomic<int> m_windowWaiting{0};
};
cDDMutex& DDMutex();
using DDGuard = std::lock_guard<cDDMutex>;

bool DDInit(int useDirect3D, HWND hWnd, int width, int height, int bpp, int vsync, int windowMode,
            int backBufferMode, int refreshRate, int setRefresh, DDSURFACEDATA* slots, DDSURFACEINFO* table,
            int slotCount);
void DDEnd();
void DDTerm();
void DDSetDefaultRenderStates();
bool DDInitErrorName(int code);

// DirectDraw start codes.
constexpr int CREATEEX_ERR = 1;
constexpr int SETCOOPLEVEL_ERR = 2;
constexpr int SETDISPLAYMODE_ERR = 3;
constexpr int GETATTACHEDSURFACE_ERR = 5;
constexpr int CREATEPALETTE_ERR = 6;
constexpr int SETPALETTE_ERR = 7;
constexpr int CLIPPER_ERR = 10;
constexpr int SETHWND_ERR = 11;
constexpr int SETCLIPPER_ERR = 12;

// Hands the finished back buffer of either back-end to the presenter (the present paths call it).
void DDSubmitFrame(bool waitShown);

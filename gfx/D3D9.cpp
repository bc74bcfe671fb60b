/*
 * Implements a software Direct3D 9 device whose surfaces are plain byte arrays in memory.
 * Direct3DCreate9 gives the factory, the factory creates a device, and the device creates
 * textures, surfaces and vertex buffers, stores drawing state and passes its back buffer to the
 * platform presenter. Objects are reference counted from one: an object returned through an output
 * parameter carries a reference the caller must release, while Level0, GetTexture and
 * CurrentRenderTarget only lend theirs. After a device loss Present fails until Reset builds a new
 * back buffer. The test knobs and the video memory count are globals shared by all devices.
 */
#include "gfx/D3D9.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "gfx/PictureFile.h"
#include "gfx/PixelConvert.h"
#include "platform/Presenter.h"
#include "platform/Screen.h"
#include "platform/SystemInfo.h"

namespace {

// Read at the time of each call, so a changed memory budget or refresh rate takes effect at once.
// Texture size limits differ: a device keeps the caps it was created with.
D3DTestKnobs g_knobs;
std::atomic<size_t> g_videoMemoryInUse{0};

// Default-pool textures stand for video memory: they count against the budget until released.
class cVideoSurface final : public IDirect3DSurface9 {
public:
    // The base class has already allocated the pixels when the body runs, so ByteSize() is the
    // real size: 256x256 in A8R8G8B8 adds 262144 bytes.
    cVideoSurface(D3DFORMAT format, uint32_t width, uint32_t height, uint32_t usage)
        : IDirect3DSurface9(format, width, height, D3DPOOL_DEFAULT, usage, D3DRTYPE_TEXTURE, false) {
        g_videoMemoryInUse += ByteSize();
    }
    // Runs before the base class frees its pixel vector, so ByteSize() still gives the same number
    // that the constructor added.
    ~cVideoSurface() override { g_videoMemoryInUse -= ByteSize(); }
};

// Narrower than D3DFormatBytes: R8G8B8 has a known size but is refused as a texture format.
bool IsTextureFormat(D3DFORMAT format) {
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_A1R5G5B5 ||
           format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5;
}

// Shared by Clear and ColorFill. It writes through Bits(), so it also works on surfaces that
// refuse LockRect. A null rect means the whole surface.
void FillSurface(IDirect3DSurface9* surface, const RECT* rect, uint32_t argb) {
    const D3DSURFACE_DESC& d = surface->Desc();
    RECT r{0, 0, static_cast<int32_t>(d.Width), static_cast<int32_t>(d.Height)};
    if (rect) {
        // Clips to the surface, so callers may pass rectangles that hang over an edge. On an 8x8
        // surface, left -5, top 2, right 10, bottom 6 becomes 0, 2, 8, 6: four rows of eight
        // pixels.
        r.left = std::max(r.left, rect->left);
        r.top = std::max(r.top, rect->top);
        r.right = std::min(r.right, rect->right);
        r.bottom = std::min(r.bottom, rect->bottom);
    }
    // Leaves on an empty or inverted result, such as a rectangle wholly outside; a negative width
    // would otherwise reach std::fill.
    if (r.right <= r.left || r.bottom <= r.top) return;
    const int w = r.right - r.left;
    if (D3DFormatBytes(d.Format) == 4) {
        for (int y = r.top; y < r.bottom; ++y) {
            // The row step is in bytes and the left offset in pixels, so left is added only after
            // the cast.
            uint32_t* row = reinterpret_cast<uint32_t*>(surface->Bits() + y * surface->Pitch()) + r.left;
            std::fill(row, row + w, argb);
        }
    } else {
        // The colour is packed once for the whole fill, since every pixel gets the same value.
        const uint16_t v = PackArgb16(d.Format, argb);
        for (int y = r.top; y < r.bottom; ++y) {
            uint16_t* row = reinterpret_cast<uint16_t*>(surface->Bits() + y * surface->Pitch()) + r.left;
            std::fill(row, row + w, v);
        }
    }
}

uint32_t DesktopRefreshRate() {
    return g_knobs.nDesktopRefreshRate ? g_knobs.nDesktopRefreshRate
                                       : static_cast<uint32_t>(platform::GetDesktopMode().nRefreshRate);
}

}  // namespace

bool IsBitmapPath(const char* path) {
    const size_t n = path ? std::strlen(path) : 0;
    // The length test comes first, because path + n - 4 would point before a shorter string. A
    // null path counts as length 0 and gives false; "A.BMP" gives true, as case is ignored.
    return n >= 4 && SDL_strcasecmp(path + n - 4, ".bmp") == 0;
}

int D3DFormatBytes(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: return 4;
    case D3DFMT_R8G8B8: return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: return 2;
    // Zero doubles as the "unknown format" answer that CreateOffscreenPlainSurface and
    // CheckDeviceFormat test for.
    default: return 0;
    }
}

const char* D3DFormatName(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8: return "A8R8G8B8";
    case D3DFMT_X8R8G8B8: return "X8R8G8B8";
    case D3DFMT_R8G8B8: return "R8G8B8";
    case D3DFMT_R5G6B5: return "R5G6B5";
    case D3DFMT_X1R5G5B5: return "X1R5G5B5";
    case D3DFMT_A1R5G5B5: return "A1R5G5B5";
    default: return "UNKNOWN";
    }
}

D3DTestKnobs& DTTestKnobs() { return g_knobs; }
// Restores the default knobs only. The video memory count stays, since it follows living surfaces,
// and a device already lost stays lost.
void ResetDTTestKnobsForTest() { g_knobs = D3DTestKnobs{}; }
size_t DTVideoMemoryInUse() { return g_videoMemoryInUse.load(); }

uint32_t cD3DUnknown::Release() {
    // The count is copied to a local because the member no longer exists after delete this.
    const uint32_t left = --m_nRef;
    if (left == 0) delete this;
    return left;
}

// ---- surfaces and textures ----

IDirect3DSurface9::IDirect3DSurface9(D3DFORMAT format, uint32_t width, uint32_t height, D3DPOOL pool,
                                     uint32_t usage, D3DRESOURCETYPE type, bool lockable)
    : m_desc{format, type, usage, pool, width, height},
      m_nPitch(static_cast<int>(width) * D3DFormatBytes(format)),
      m_bLockable(lockable),
      m_bits(static_cast<size_t>(m_nPitch) * height, 0) {}

HRESULT IDirect3DSurface9::GetDesc(D3DSURFACE_DESC* desc) const {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = m_desc;
    return D3D_OK;
}

HRESULT IDirect3DSurface9::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t) {
    // Default-pool render targets cannot be locked: their pixels are reached through a system copy.
    if (!locked || m_bLocked || !m_bLockable) return D3DERR_INVALIDCALL;
    // Rows are packed without padding, so the pitch is width times pixel size. In a 64 pixel wide
    // R5G6B5 surface (pitch 128), a rect with left 10 and top 3 starts at 3 * 128 + 10 * 2 = 404.
    int offset = 0;
    if (rect) offset = rect->top * m_nPitch + rect->left * D3DFormatBytes(m_desc.Format);
    locked->Pitch = m_nPitch;
    locked->pBits = m_bits.data() + offset;
    // One lock at a time, whatever its rectangle: a second LockRect fails until UnlockRect clears
    // this flag.
    m_bLocked = true;
    return D3D_OK;
}

HRESULT IDirect3DSurface9::UnlockRect() {
    if (!m_bLocked) return D3DERR_INVALIDCALL;
    m_bLocked = false;
    return D3D_OK;
}

IDirect3DTexture9::IDirect3DTexture9(D3DFORMAT format, uint32_t width, uint32_t height, D3DPOOL pool,
                                     uint32_t usage) {
    // Default-pool textures that are not dynamic are counted as video memory and cannot be locked.
    // Dynamic, managed and system-memory textures get a lockable surface outside the budget.
    // CreateTexture makes the same distinction when it checks the budget, so the two conditions
    // must stay in step.
    if (pool == D3DPOOL_DEFAULT && !(usage & D3DUSAGE_DYNAMIC))
        m_lpLevel0 = new cVideoSurface(format, width, height, usage);
    else
        m_lpLevel0 = new IDirect3DSurface9(format, width, height, pool, usage, D3DRTYPE_TEXTURE, true);
}

// Drops only the texture's own reference. A surface obtained from GetSurfaceLevel outlives the
// texture, and a counted one keeps using the budget until it is released too.
IDirect3DTexture9::~IDirect3DTexture9() { m_lpLevel0->Release(); }

HRESULT IDirect3DTexture9::GetSurfaceLevel(uint32_t level, IDirect3DSurface9** surface) {
    if (level != 0 || !surface) return D3DERR_INVALIDCALL;
    // This reference belongs to the caller, who must release it; Level0 gives the same pointer
    // without one.
    m_lpLevel0->AddRef();
    *surface = m_lpLevel0;
    return D3D_OK;
}

HRESULT IDirect3DTexture9::GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) const {
    if (level != 0) return D3DERR_INVALIDCALL;
    return m_lpLevel0->GetDesc(desc);
}

HRESULT IDirect3DTexture9::LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) {
    if (level != 0) return D3DERR_INVALIDCALL;
    return m_lpLevel0->LockRect(locked, rect, flags);
}

HRESULT IDirect3DTexture9::UnlockRect(uint32_t level) {
    if (level != 0) return D3DERR_INVALIDCALL;
    return m_lpLevel0->UnlockRect();
}

IDirect3DVertexBuffer9::IDirect3DVertexBuffer9(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool)
    : m_data(length, 0), m_nUsage(usage), m_nFvf(fvf), m_pool(pool) {}

HRESULT IDirect3DVertexBuffer9::Lock(uint32_t offset, uint32_t size, void** data, uint32_t) {
    // The offset is checked first so that the subtraction cannot wrap. For a buffer of 112 bytes,
    // offset 84 with size 28 fits exactly and size 29 is refused. Size 0 is accepted and still
    // yields a pointer.
    if (!data || offset > m_data.size() || size > m_data.size() - offset) return D3DERR_INVALIDCALL;
    *data = m_data.data() + offset;
    return D3D_OK;
}

// Lock hands out the buffer's own storage and keeps no lock state, so there is nothing to copy
// back or clear.
HRESULT IDirect3DVertexBuffer9::Unlock() { return D3D_OK; }

// ---- device ----

IDirect3DDevice9::IDirect3DDevice9(const D3DPRESENT_PARAMETERS& pp, const D3DCAPS9& caps)
    : m_pp(pp), m_caps(caps) {
    CreateBackBuffer();
}

IDirect3DDevice9::~IDirect3DDevice9() {
    // The device holds one reference for each bound texture, one for the render target and one for
    // the back buffer. When the target is the back buffer, that surface is released twice,
    // matching its two references.
    for (auto*& t : m_lpTextures) {
        if (t) t->Release();
        t = nullptr;
    }
    if (m_lpRenderTarget) m_lpRenderTarget->Release();
    if (m_lpBackBuffer) m_lpBackBuffer->Release();
}

void IDirect3DDevice9::CreateBackBuffer() {
    // A zero size falls back to the standard screen size. The value is stored in m_pp, so
    // GetDisplayMode, Present and CreateDevice's caller see the size really used.
    if (m_pp.BackBufferWidth == 0) m_pp.BackBufferWidth = SCREEN_WIDTH;
    if (m_pp.BackBufferHeight == 0) m_pp.BackBufferHeight = SCREEN_HEIGHT;
    // Both pointers are null on the first call. On a Reset this drops the old surfaces, though one
    // that a caller still holds stays alive, detached from what Present shows.
    if (m_lpRenderTarget) m_lpRenderTarget->Release();
    if (m_lpBackBuffer) m_lpBackBuffer->Release();
    // A plain surface is used although the pool is the default one, so the back buffer does not
    // count against the texture budget. It can be locked only if the presentation flags ask for
    // that.
    m_lpBackBuffer = new IDirect3DSurface9(m_pp.BackBufferFormat, m_pp.BackBufferWidth, m_pp.BackBufferHeight,
                                           D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE,
                                           (m_pp.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0);
    // The new surface starts with one reference, for m_lpBackBuffer; this adds the second for
    // m_lpRenderTarget. Without it, switching to another target would free the back buffer.
    m_lpBackBuffer->AddRef();
    m_lpRenderTarget = m_lpBackBuffer;
}

HRESULT IDirect3DDevice9::GetDeviceCaps(D3DCAPS9* caps) const {
    if (!caps) return D3DERR_INVALIDCALL;
    *caps = m_caps;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetDisplayMode(uint32_t, D3DDISPLAYMODE* mode) const {
    // Size and format describe the back buffer, not the desktop; only the refresh rate comes from
    // the desktop or its test knob.
    if (!mode) return D3DERR_INVALIDCALL;
    *mode = {m_pp.BackBufferWidth, m_pp.BackBufferHeight, 0, m_pp.BackBufferFormat};
    mode->RefreshRate = DesktopRefreshRate();
    return D3D_OK;
}

uint32_t IDirect3DDevice9::GetAvailableTextureMem() const {
    const size_t used = g_videoMemoryInUse.load();
    // The comparison guards the unsigned subtraction: a test may lower the budget below what is
    // already in use, and the answer is then 0.
    return used >= g_knobs.nVideoMemoryBytes ? 0u : static_cast<uint32_t>(g_knobs.nVideoMemoryBytes - used);
}

bool IDirect3DDevice9::TakeVideoMemory(size_t bytes) {
    // Only checks that the bytes fit and reserves nothing; the cVideoSurface constructor does the
    // counting. An exact fit passes: with the default 512 MiB budget, 128 textures of 4 MiB fit
    // and the next one is refused.
    return g_videoMemoryInUse.load() + bytes <= g_knobs.nVideoMemoryBytes;
}

HRESULT IDirect3DDevice9::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                        D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture, void*) {
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // Textures have a single level here, so a level count of 0 or 1 gives the same result and
    // anything higher is refused.
    if (width == 0 || height == 0 || levels > 1 || !IsTextureFormat(format)) return D3DERR_INVALIDCALL;
    if (width > m_caps.MaxTextureWidth || height > m_caps.MaxTextureHeight) return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_DYNAMIC) && !(m_caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES)) return D3DERR_INVALIDCALL;
    const size_t bytes = static_cast<size_t>(width) * height * D3DFormatBytes(format);
    if (pool == D3DPOOL_DEFAULT && !(usage & D3DUSAGE_DYNAMIC) && !TakeVideoMemory(bytes))
        return D3DERR_OUTOFVIDEOMEMORY;
    *texture = new IDirect3DTexture9(format, width, height, pool, usage);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                                      D3DPOOL pool, IDirect3DSurface9** surface, void*) {
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (width == 0 || height == 0 || D3DFormatBytes(format) == 0) return D3DERR_INVALIDCALL;
    *surface = new IDirect3DSurface9(format, width, height, pool, 0, D3DRTYPE_SURFACE, true);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                                             IDirect3DVertexBuffer9** buffer, void*) {
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0) return D3DERR_INVALIDCALL;
    *buffer = new IDirect3DVertexBuffer9(length, usage, fvf, pool);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetBackBuffer(uint32_t, uint32_t index, uint32_t, IDirect3DSurface9** surface) {
    if (!surface || index != 0) return D3DERR_INVALIDCALL;
    m_lpBackBuffer->AddRef();
    *surface = m_lpBackBuffer;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetRenderTarget(uint32_t index, IDirect3DSurface9* surface) {
    if (index != 0 || !surface || !(surface->Desc().Usage & D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
    // The new target gains its reference before the old one loses its own. If both are the same
    // surface and the device holds the last reference, the reverse order would free it before it
    // is stored.
    surface->AddRef();
    if (m_lpRenderTarget) m_lpRenderTarget->Release();
    m_lpRenderTarget = surface;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetRenderTarget(uint32_t index, IDirect3DSurface9** surface) {
    if (index != 0 || !surface || !m_lpRenderTarget) return D3DERR_INVALIDCALL;
    m_lpRenderTarget->AddRef();
    *surface = m_lpRenderTarget;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) {
    if (!renderTarget || !destination) return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC& s = renderTarget->Desc();
    const D3DSURFACE_DESC& d = destination->Desc();
    // Equal size and format also mean equal pitch and byte count, since rows have no padding. That
    // is what allows one memcpy for the whole image below.
    if (s.Width != d.Width || s.Height != d.Height || s.Format != d.Format || d.Pool != D3DPOOL_SYSTEMMEM)
        return D3DERR_INVALIDCALL;
    if (m_state != DeviceState::Ok) return D3DERR_DEVICELOST;
    std::memcpy(destination->Bits(), renderTarget->Bits(), renderTarget->ByteSize());
    return D3D_OK;
}

HRESULT IDirect3DDevice9::UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect,
                                        IDirect3DSurface9* destination, const POINT* destPoint) {
    if (!source || !destination || source->Desc().Format != destination->Desc().Format) return D3DERR_INVALIDCALL;
    if (source->Desc().Pool != D3DPOOL_SYSTEMMEM || destination->Desc().Pool != D3DPOOL_DEFAULT)
        return D3DERR_INVALIDCALL;
    const int bpp = D3DFormatBytes(source->Desc().Format);
    RECT r{0, 0, static_cast<int32_t>(source->Desc().Width), static_cast<int32_t>(source->Desc().Height)};
    if (sourceRect) r = *sourceRect;
    // Without a destination point the copy lands at the same coordinates it was read from, not at
    // the top left corner.
    const int dx = destPoint ? destPoint->x : r.left;
    const int dy = destPoint ? destPoint->y : r.top;
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Nothing is clipped, unlike in FillSurface: a rectangle that leaves either surface fails the
    // whole call before any pixel is written. A 32 pixel wide copy to x 100 needs a destination at
    // least 132 wide.
    if (r.left < 0 || r.top < 0 || w <= 0 || h <= 0 || dx < 0 || dy < 0 ||
        r.right > static_cast<int>(source->Desc().Width) || r.bottom > static_cast<int>(source->Desc().Height) ||
        dx + w > static_cast<int>(destination->Desc().Width) || dy + h > static_cast<int>(destination->Desc().Height))
        return D3DERR_INVALIDCALL;
    for (int y = 0; y < h; ++y)
        std::memcpy(destination->Bits() + (dy + y) * destination->Pitch() + dx * bpp,
                    source->Bits() + (r.top + y) * source->Pitch() + r.left * bpp, static_cast<size_t>(w) * bpp);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::Clear(uint32_t count, const RECT* rects, uint32_t flags, uint32_t color, float, uint32_t) {
    // Succeeds without doing anything when the target flag is absent, because the device has no
    // depth or stencil buffer to clear.
    if (!(flags & D3DCLEAR_TARGET) || !m_lpRenderTarget) return D3D_OK;
    // A zero count or a null list means the whole target, not "no rectangles". A caller whose
    // computed list turns out empty must skip the call.
    if (count == 0 || !rects) {
        FillSurface(m_lpRenderTarget, nullptr, color);
        return D3D_OK;
    }
    for (uint32_t i = 0; i < count; ++i) FillSurface(m_lpRenderTarget, &rects[i], color);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::ColorFill(IDirect3DSurface9* surface, const RECT* rect, uint32_t color) {
    if (!surface || surface->Desc().Pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
    FillSurface(surface, rect, color);
    return D3D_OK;
}

HRESULT IDirect3DDevice9::BeginScene() {
    // Scenes do not nest. The pair only keeps this flag, which Reset also clears, so an EndScene
    // after a Reset fails unless a new scene was begun.
    if (m_bInScene) return D3DERR_INVALIDCALL;
    m_bInScene = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::EndScene() {
    if (!m_bInScene) return D3DERR_INVALIDCALL;
    m_bInScene = false;
    return D3D_OK;
}

HRESULT IDirect3DDevice9::SetRenderState(uint32_t state, uint32_t value) {
    if (state >= D3DRS_COUNT) return D3DERR_INVALIDCALL;
    // The value is stored unchecked and takes effect only when drawing code reads it back. States
    // start at 0 and survive Reset.
    m_renderStates[state] = value;
    return D3D_OK;
}

uint32_t IDirect3DDevice9::GetRenderState(uint32_t state) const {
    return state < D3DRS_COUNT ? m_renderStates[state] : 0;
}

HRESULT IDirect3DDevice9::SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value) {
    if (sampler >= 2 || state >= D3DSAMP_COUNT) return D3DERR_INVALIDCALL;
    m_samplerStates[sampler][state] = value;
    return D3D_OK;
}

uint32_t IDirect3DDevice9::GetSamplerState(uint32_t sampler, uint32_t state) const {
    return sampler < 2 && state < D3DSAMP_COUNT ? m_samplerStates[sampler][state] : 0;
}

HRESULT IDirect3DDevice9::SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) {
    if (stage >= 2 || state >= D3DTSS_COUNT) return D3DERR_INVALIDCALL;
    m_stageStates[stage][state] = value;
    return D3D_OK;
}

uint32_t IDirect3DDevice9::GetTextureStageState(uint32_t stage, uint32_t state) const {
    return stage < 2 && state < D3DTSS_COUNT ? m_stageStates[stage][state] : 0;
}

HRESULT IDirect3DDevice9::SetTexture(uint32_t stage, IDirect3DTexture9* texture) {
    if (stage >= 8) return D3DERR_INVALIDCALL;
    // The new texture is referenced before the old one is released, so binding the same texture
    // again cannot free it. Null unbinds the stage. A bound texture stays alive after its creator
    // releases it.
    if (texture) texture->AddRef();
    if (m_lpTextures[stage]) m_lpTextures[stage]->Release();
    m_lpTextures[stage] = texture;
    return D3D_OK;
}

IDirect3DTexture9* IDirect3DDevice9::GetTexture(uint32_t stage) const {
    return stage < 8 ? m_lpTextures[stage] : nullptr;
}

HRESULT IDirect3DDevice9::Present(const RECT*, const RECT*, HWND, const void*) {
    // The presenter's loss report is taken before the state check, so the very frame that
    // discovers the loss is already refused.
    if (platform::PresenterTakeDeviceLoss()) MarkLost();
    if (m_state != DeviceState::Ok) return D3DERR_DEVICELOST;
    platform::FrameFormat format = platform::FrameFormat::Xrgb8888;
    if (m_pp.BackBufferFormat == D3DFMT_R5G6B5) format = platform::FrameFormat::Rgb565;
    else if (m_pp.BackBufferFormat == D3DFMT_A1R5G5B5 || m_pp.BackBufferFormat == D3DFMT_X1R5G5B5)
        format = platform::FrameFormat::Xrgb1555;
    // The back buffer is submitted even when another render target is set. The last argument is
    // true for every presentation interval except the immediate one.
    platform::PresenterSubmitFrame(format, static_cast<int>(m_pp.BackBufferWidth),
                                   static_cast<int>(m_pp.BackBufferHeight), m_lpBackBuffer->Bits(),
                                   m_lpBackBuffer->Pitch(), m_pp.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE);
    return D3D_OK;
}

// Only Reset leaves this state. Until then Present and GetRenderTargetData report the loss, while
// surfaces and textures keep their pixels.
void IDirect3DDevice9::MarkLost() { m_state = DeviceState::Lost; }

HRESULT IDirect3DDevice9::TestCooperativeLevel() const {
    if (m_state == DeviceState::Ok) return D3D_OK;
    if (g_knobs.bHoldDeviceLost) return D3DERR_DEVICELOST;
    // Our display comes back at once: a lost device is always ready to be reset.
    return D3DERR_DEVICENOTRESET;
}

HRESULT IDirect3DDevice9::Reset(D3DPRESENT_PARAMETERS* pp) {
    if (!pp) return D3DERR_INVALIDCALL;
    // Stored before CreateBackBuffer, which takes its size, format and lock flag from m_pp. A zero
    // size is replaced in the device's copy only; the caller's structure is left as it was.
    m_pp = *pp;
    m_bInScene = false;
    CreateBackBuffer();
    // Set last, once the new back buffer exists. It is also the render target again, whatever
    // target was set before; bound textures and stored states remain.
    m_state = DeviceState::Ok;
    return D3D_OK;
}

// ---- the factory object ----

HRESULT IDirect3D9::GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) const {
    if (!caps || adapter != 0 || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    *caps = D3DCAPS9{};
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->Caps2 = D3DCAPS2_DYNAMICTEXTURES;
    caps->Caps3 = D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD;
    caps->TextureCaps = g_knobs.nTextureCaps;
    caps->MaxTextureWidth = g_knobs.nMaxTextureWidth;
    caps->MaxTextureHeight = g_knobs.nMaxTextureHeight;
    caps->MaxTextureBlendStages = 8;
    caps->MaxSimultaneousTextures = 8;
    return D3D_OK;
}

HRESULT IDirect3D9::GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) const {
    if (!mode || adapter != 0) return D3DERR_INVALIDCALL;
    const platform::DesktopMode desktop = platform::GetDesktopMode();
    mode->Width = static_cast<uint32_t>(desktop.nWidth);
    mode->Height = static_cast<uint32_t>(desktop.nHeight);
    mode->RefreshRate = DesktopRefreshRate();
    // A 16-bit desktop is reported as R5G6B5 and any other depth as X8R8G8B8.
    mode->Format = desktop.nBpp == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
    return D3D_OK;
}

HRESULT IDirect3D9::GetAdapterIdentifier(uint32_t adapter, uint32_t, D3DADAPTER_IDENTIFIER9* id) const {
    if (!id || adapter != 0) return D3DERR_INVALIDCALL;
    *id = D3DADAPTER_IDENTIFIER9{};
    const platform::VideoFacts facts = platform::GetVideoFacts();
    // SDL_snprintf cuts a long name to the array size and keeps the terminator.
    SDL_snprintf(id->Description, sizeof id->Description, "software texture device (%s)", facts.strRenderer.c_str());
    SDL_snprintf(id->Driver, sizeof id->Driver, "%s", facts.strDriver.c_str());
    id->DriverVersion = facts.nSdlVersion;
    return D3D_OK;
}

HRESULT IDirect3D9::CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT, uint32_t usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) const {
    if (adapter != 0 || type != D3DDEVTYPE_HAL || D3DFormatBytes(checkFormat) == 0) return D3DERR_INVALIDCALL;
    // What the software device really offers: plain and render-target surfaces, dynamic textures.
    uint32_t supported = D3DUSAGE_RENDERTARGET | D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING |
                         D3DUSAGE_DONOTCLIP;
    if (resourceType == D3DRTYPE_TEXTURE) supported |= D3DUSAGE_DYNAMIC;
    // Any usage bit outside the supported set rejects the request. Render target plus dynamic is
    // 0x201: for a texture nothing is left over, while for a plain surface 0x200 remains and the
    // answer is D3DERR_NOTAVAILABLE.
    return (usage & ~supported) ? D3DERR_NOTAVAILABLE : D3D_OK;
}

HRESULT IDirect3D9::CreateDevice(uint32_t adapter, D3DDEVTYPE type, HWND, uint32_t flags,
                                 D3DPRESENT_PARAMETERS* pp, IDirect3DDevice9** device) {
    if (!device || !pp || adapter != 0 || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    *device = nullptr;
    // Knob value 2 refuses every attempt. Value 1 refuses only hardware vertex processing, so a
    // caller that retries with software processing succeeds.
    if (g_knobs.nFailCreateDevice >= 2) return D3DERR_NOTAVAILABLE;
    if (g_knobs.nFailCreateDevice == 1 && (flags & D3DCREATE_HARDWARE_VERTEXPROCESSING)) return D3DERR_NOTAVAILABLE;
    if (pp->BackBufferFormat != D3DFMT_X8R8G8B8 && pp->BackBufferFormat != D3DFMT_R5G6B5 &&
        pp->BackBufferFormat != D3DFMT_A1R5G5B5)
        return D3DERR_INVALIDCALL;
    D3DCAPS9 caps;
    // The result needs no check: the adapter, type and pointer it validates have already passed
    // here. The device keeps its own copy of these caps.
    GetDeviceCaps(adapter, type, &caps);
    *device = new IDirect3DDevice9(*pp, caps);
    *pp = (*device)->PresentParameters();
    return D3D_OK;
}

IDirect3D9* Direct3DCreate9(uint32_t sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION || g_knobs.bFailCreate9) return nullptr;
    return new IDirect3D9();
}

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, uint32_t width, uint32_t height, uint32_t levels,
                          uint32_t usage, D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture) {
    if (!device) return D3DERR_INVALIDCALL;
    return device->CreateTexture(width, height, levels, usage, format, pool, texture, nullptr);
}

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, const char* path, uint32_t width,
                                     uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                                     D3DPOOL pool, uint32_t, uint32_t, uint32_t colorKey, void*, void*,
                                     IDirect3DTexture9** texture) {
    if (!device || !path || !texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    SDL_Surface* loaded = LoadPictureFile(path);
    if (!loaded) return D3DXERR_INVALIDDATA;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    // The conversion made a separate surface, so the loaded one is freed at once, before the
    // result is tested; otherwise a failed conversion would leak it.
    SDL_FreeSurface(loaded);
    if (!argb) return E_OUTOFMEMORY;
    const bool opaque = IsBitmapPath(path);
    // Zero and D3DX_DEFAULT both mean the picture's own size.
    if (width == 0 || width == D3DX_DEFAULT) width = static_cast<uint32_t>(argb->w);
    if (height == 0 || height == D3DX_DEFAULT) height = static_cast<uint32_t>(argb->h);
    HRESULT hr = device->CreateTexture(width, height, levels, usage, format, pool, texture, nullptr);
    if (Failed(hr)) {
        SDL_FreeSurface(argb);
        return hr;
    }
    // Borrowed from the texture, so it is not released here. Writing through Bits() is needed
    // because a default-pool surface that is not dynamic refuses LockRect.
    IDirect3DSurface9* level = (*texture)->Level0();
    // The picture is cropped, never scaled. A 100x50 picture in a 64x64 texture fills 64x50, and
    // the last 14 rows keep the zeros the surface was created with.
    const int w = std::min(argb->w, static_cast<int>(width));
    const int h = std::min(argb->h, static_cast<int>(height));
    std::vector<uint32_t> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        const uint32_t* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        if (opaque) {
            // Alpha must be forced on before keying, since the key is an opaque colour. A bitmap
            // pixel 0x00FF00FF becomes 0xFFFF00FF and can then match the key 0xFFFF00FF; forcing
            // it afterwards would make the keyed pixels opaque again.
            for (int x = 0; x < w; ++x) row[x] = src[x] | 0xFF000000u;
            KeyArgbRow(row.data(), row.data(), w, colorKey);
        } else {
            KeyArgbRow(src, row.data(), w, colorKey);
        }
        // Keying is done in 32-bit ARGB and packing comes last, so colours that would only become
        // equal to the key in a 16-bit format are not keyed out.
        StoreArgbRow(row.data(), level->Bits() + y * level->Pitch(), w, format);
    }
    SDL_FreeSurface(argb);
    return D3D_OK;
}

// The "Direct3D" back-end's device: our own software texture device with the fixed-function
// behaviour the game's drawing relies on. Pixels live in memory; the finished back buffer goes to
// the window thread's presenter. Names and values follow the interfaces the drawing code was
// written against, so that code reads the same on both sides.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/GfxTypes.h"
#include "platform/Win.h"

using HRESULT = int32_t;

constexpr HRESULT D3D_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017Cu);
constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = static_cast<HRESULT>(0x88760818u);
constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868u);
constexpr HRESULT D3DERR_DEVICENOTRESET = static_cast<HRESULT>(0x88760869u);
constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086Au);
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);
constexpr HRESULT D3DXERR_INVALIDDATA = static_cast<HRESULT>(0x88760B59u);

inline bool Failed(HRESULT hr) { return hr < 0; }

constexpr uint32_t D3D_SDK_VERSION = 32;

enum D3DFORMAT : uint32_t {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
};

enum D3DPOOL : uint32_t { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2 };
enum D3DDEVTYPE : uint32_t { D3DDEVTYPE_HAL = 1 };
enum D3DRESOURCETYPE : uint32_t { D3DRTYPE_SURFACE = 1, D3DRTYPE_TEXTURE = 3 };

constexpr uint32_t D3DUSAGE_RENDERTARGET = 0x1;
constexpr uint32_t D3DUSAGE_DEPTHSTENCIL = 0x2;
constexpr uint32_t D3DUSAGE_WRITEONLY = 0x8;
constexpr uint32_t D3DUSAGE_SOFTWAREPROCESSING = 0x10;
constexpr uint32_t D3DUSAGE_DONOTCLIP = 0x20;
constexpr uint32_t D3DUSAGE_POINTS = 0x40;
constexpr uint32_t D3DUSAGE_RTPATCHES = 0x80;
constexpr uint32_t D3DUSAGE_NPATCHES = 0x100;
constexpr uint32_t D3DUSAGE_DYNAMIC = 0x200;
constexpr uint32_t D3DUSAGE_AUTOGENMIPMAP = 0x400;
constexpr uint32_t D3DUSAGE_DMAP = 0x4000;

constexpr uint32_t D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr uint32_t D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr uint32_t D3DPRESENT_INTERVAL_DEFAULT = 0x0;
constexpr uint32_t D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;
constexpr uint32_t D3DSWAPEFFECT_DISCARD = 1;
constexpr uint32_t D3DSWAPEFFECT_COPY = 3;
constexpr uint32_t D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1;
constexpr uint32_t D3DBACKBUFFER_TYPE_MONO = 0;

constexpr uint32_t D3DPTEXTURECAPS_POW2 = 0x2;
constexpr uint32_t D3DPTEXTURECAPS_SQUAREONLY = 0x20;
constexpr uint32_t D3DCAPS2_DYNAMICTEXTURES = 0x20000000u;
constexpr uint32_t D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD = 0x20;

constexpr uint32_t D3DFVF_XYZRHW = 0x004;
constexpr uint32_t D3DFVF_DIFFUSE = 0x040;
constexpr uint32_t D3DFVF_TEX1 = 0x100;
// x, y, z, rhw, diffuse, u, v.
constexpr uint32_t DT_VERTEX_SIZE = 28;
constexpr uint32_t DT_QUAD_VERTICES = 4;

constexpr uint32_t D3DCLEAR_TARGET = 0x1;

// Render states, sampler states and texture-stage states the game sets.
constexpr uint32_t D3DRS_ZENABLE = 7;
constexpr uint32_t D3DRS_SRCBLEND = 19;
constexpr uint32_t D3DRS_DESTBLEND = 20;
constexpr uint32_t D3DRS_CULLMODE = 22;
constexpr uint32_t D3DRS_ALPHABLENDENABLE = 27;
constexpr uint32_t D3DRS_COLORVERTEX = 141;
constexpr uint32_t D3DRS_DIFFUSEMATERIALSOURCE = 145;
constexpr uint32_t D3DRS_COUNT = 256;
constexpr uint32_t D3DCULL_NONE = 1;
constexpr uint32_t D3DBLEND_SRCALPHA = 5;
constexpr uint32_t D3DBLEND_INVSRCALPHA = 6;
constexpr uint32_t D3DMCS_COLOR1 = 1;

constexpr uint32_t D3DSAMP_ADDRESSU = 1;
constexpr uint32_t D3DSAMP_ADDRESSV = 2;
constexpr uint32_t D3DSAMP_MAGFILTER = 5;
constexpr uint32_t D3DSAMP_MINFILTER = 6;
constexpr uint32_t D3DSAMP_COUNT = 14;
constexpr uint32_t D3DTADDRESS_WRAP = 1;
constexpr uint32_t D3DTEXF_POINT = 1;

constexpr uint32_t D3DTSS_COLOROP = 1;
constexpr uint32_t D3DTSS_COLORARG1 = 2;
constexpr uint32_t D3DTSS_COLORARG2 = 3;
constexpr uint32_t D3DTSS_ALPHAOP = 4;
constexpr uint32_t D3DTSS_ALPHAARG1 = 5;
constexpr uint32_t D3DTSS_ALPHAARG2 = 6;
constexpr uint32_t D3DTSS_COUNT = 33;
constexpr uint32_t D3DTOP_DISABLE = 1;
constexpr uint32_t D3DTOP_SELECTARG1 = 2;
constexpr uint32_t D3DTOP_SELECTARG2 = 3;
constexpr uint32_t D3DTOP_MODULATE = 4;
constexpr uint32_t D3DTOP_MODULATE2X = 5;
constexpr uint32_t D3DTOP_MODULATE4X = 6;
constexpr uint32_t D3DTOP_ADD = 7;
constexpr uint32_t D3DTOP_SUBTRACT = 10;
constexpr uint32_t D3DTOP_BLENDFACTORALPHA = 14;
constexpr uint32_t D3DTA_DIFFUSE = 0;
constexpr uint32_t D3DTA_CURRENT = 1;
constexpr uint32_t D3DTA_TEXTURE = 2;
constexpr uint32_t D3DTA_TFACTOR = 3;
constexpr uint32_t D3DTA_SELECTMASK = 0xF;
constexpr uint32_t D3DRS_TEXTUREFACTOR = 60;
constexpr uint32_t D3DPT_TRIANGLESTRIP = 5;

constexpr uint32_t D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr uint32_t D3DX_FILTER_NONE = 1;

struct D3DSURFACE_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    uint32_t Usage;
    D3DPOOL Pool;
    uint32_t Width;
    uint32_t Height;
};

struct D3DLOCKED_RECT {
    int Pitch;
    void* pBits;
};

struct D3DPRESENT_PARAMETERS {
    uint32_t BackBufferWidth;
    uint32_t BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    uint32_t BackBufferCount;
    uint32_t MultiSampleType;
    uint32_t SwapEffect;
    HWND hDeviceWindow;
    int Windowed;
    int EnableAutoDepthStencil;
    uint32_t Flags;
    uint32_t FullScreen_RefreshRateInHz;
    uint32_t PresentationInterval;
};

struct D3DCAPS9 {
    D3DDEVTYPE DeviceType;
    uint32_t AdapterOrdinal;
    uint32_t Caps2;
    uint32_t Caps3;
    uint32_t TextureCaps;
    uint32_t MaxTextureWidth;
    uint32_t MaxTextureHeight;
    uint32_t MaxTextureBlendStages;
    uint32_t MaxSimultaneousTextures;
};

struct D3DDISPLAYMODE {
    uint32_t Width;
    uint32_t Height;
    uint32_t RefreshRate;
    D3DFORMAT Format;
};

struct D3DADAPTER_IDENTIFIER9 {
    char Driver[512];
    char Description[512];
    int64_t DriverVersion;
};

// Bytes per pixel of a format the device knows, 0 for any other.
int D3DFormatBytes(D3DFORMAT format);
const char* D3DFormatName(D3DFORMAT format);

// Windows bitmaps have no alpha: their fourth byte is never transparency.
bool IsBitmapPath(const char* path);

// Reference counting as the drawing code expects: the last Release frees the object.
class cD3DUnknown {
public:
    virtual ~cD3DUnknown() = default;
    uint32_t AddRef() { return ++m_nRef; }
    uint32_t Release();

private:
    uint32_t m_nRef = 1;
};

class IDirect3DTexture9;

class IDirect3DSurface9 : public cD3DUnknown {
public:
    IDirect3DSurface9(D3DFORMAT format, uint32_t width, uint32_t height, D3DPOOL pool, uint32_t usage,
                      D3DRESOURCETYPE type, bool lockable);

    HRESULT GetDesc(D3DSURFACE_DESC* desc) const;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags);
    HRESULT UnlockRect();

    // Software access for the device's own drawing code (no lock state involved).
    uint8_t* Bits() { return m_bits.data(); }
    const uint8_t* Bits() const { return m_bits.data(); }
    int Pitch() const { return m_nPitch; }
    const D3DSURFACE_DESC& Desc() const { return m_desc; }
    bool IsLocked() const { return m_bLocked; }
    size_t ByteSize() const { return m_bits.size(); }

private:
    D3DSURFACE_DESC m_desc;
    int m_nPitch;
    bool m_bLockable;
    bool m_bLocked = false;
    std::vector<uint8_t> m_bits;
};

class IDirect3DTexture9 : public cD3DUnknown {
public:
    IDirect3DTexture9(D3DFORMAT format, uint32_t width, uint32_t height, D3DPOOL pool, uint32_t usage);
    ~IDirect3DTexture9() override;

    HRESULT GetSurfaceLevel(uint32_t level, IDirect3DSurface9** surface);
    HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) const;
    HRESULT LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags);
    HRESULT UnlockRect(uint32_t level);
    IDirect3DSurface9* Level0() { return m_lpLevel0; }

private:
    IDirect3DSurface9* m_lpLevel0;
};

class IDirect3DVertexBuffer9 : public cD3DUnknown {
public:
    IDirect3DVertexBuffer9(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool);
    HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
    HRESULT Unlock();
    uint8_t* Data() { return m_data.data(); }
    uint32_t Length() const { return static_cast<uint32_t>(m_data.size()); }
    uint32_t Fvf() const { return m_nFvf; }

private:
    std::vector<uint8_t> m_data;
    uint32_t m_nUsage;
    uint32_t m_nFvf;
    D3DPOOL m_pool;
};

// The device's reset state: usable, lost (nothing can be drawn), or lost and ready for Reset.
enum class DeviceState { Ok, Lost, NotReset };

class IDirect3DDevice9 : public cD3DUnknown {
public:
    IDirect3DDevice9(const D3DPRESENT_PARAMETERS& pp, const D3DCAPS9& caps);
    ~IDirect3DDevice9() override;

    HRESULT GetDeviceCaps(D3DCAPS9* caps) const;
    HRESULT GetDisplayMode(uint32_t swapChain, D3DDISPLAYMODE* mode) const;
    uint32_t GetAvailableTextureMem() const;
    HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture9** texture, void* shared);
    HRESULT CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, void* shared);
    HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer, void* shared);
    HRESULT GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type, IDirect3DSurface9** surface);
    HRESULT SetRenderTarget(uint32_t index, IDirect3DSurface9* surface);
    HRESULT GetRenderTarget(uint32_t index, IDirect3DSurface9** surface);
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination);
    HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                          const POINT* destPoint);
    // Fills rectangles of the current render target with an ARGB colour.
    HRESULT Clear(uint32_t count, const RECT* rects, uint32_t flags, uint32_t color, float z, uint32_t stencil);
    HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, uint32_t color);
    HRESULT BeginScene();
    HRESULT EndScene();
    HRESULT SetRenderState(uint32_t state, uint32_t value);
    uint32_t GetRenderState(uint32_t state) const;
    HRESULT SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value);
    uint32_t GetSamplerState(uint32_t sampler, uint32_t state) const;
    HRESULT SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value);
    uint32_t GetTextureStageState(uint32_t stage, uint32_t state) const;
    HRESULT SetTexture(uint32_t stage, IDirect3DTexture9* texture);
    IDirect3DTexture9* GetTexture(uint32_t stage) const;
    // Hands the back buffer to the presenter; D3DERR_DEVICELOST while the device is lost.
    HRESULT Present(const RECT* source, const RECT* dest, HWND window, const void* dirty);
    HRESULT TestCooperativeLevel() const;
    HRESULT Reset(D3DPRESENT_PARAMETERS* pp);

    const D3DPRESENT_PARAMETERS& PresentParameters() const { return m_pp; }
    IDirect3DSurface9* CurrentRenderTarget() { return m_lpRenderTarget; }
    bool InScene() const { return m_bInScene; }
    // Device loss comes from the presenter (render reset, full-screen focus loss) or a test.
    void MarkLost();
    DeviceState State() const { return m_state; }

private:
    bool TakeVideoMemory(size_t bytes);
    void CreateBackBuffer();

    D3DPRESENT_PARAMETERS m_pp;
    D3DCAPS9 m_caps;
    DeviceState m_state = DeviceState::Ok;
    IDirect3DSurface9* m_lpBackBuffer = nullptr;
    IDirect3DSurface9* m_lpRenderTarget = nullptr;
    IDirect3DTexture9* m_lpTextures[8] = {};
    bool m_bInScene = false;
    uint32_t m_renderStates[D3DRS_COUNT] = {};
    uint32_t m_samplerStates[2][D3DSAMP_COUNT] = {};
    uint32_t m_stageStates[2][D3DTSS_COUNT] = {};
};

class IDirect3D9 : public cD3DUnknown {
public:
    uint32_t GetAdapterCount() const { return 1; }
    HRESULT GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) const;
    HRESULT GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) const;
    HRESULT GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER9* id) const;
    HRESULT CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, uint32_t usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) const;
    HRESULT CreateDevice(uint32_t adapter, D3DDEVTYPE type, HWND focus, uint32_t flags,
                         D3DPRESENT_PARAMETERS* pp, IDirect3DDevice9** device);
};

// Null when the device cannot be had (or a test asks for that).
IDirect3D9* Direct3DCreate9(uint32_t sdkVersion);

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, uint32_t width, uint32_t height, uint32_t levels,
                          uint32_t usage, D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture);
// Reads an image file (BMP, PNG, JPEG, TGA) into a new texture of the given size. Pixels equal to
// the opaque colour key become fully transparent black. The picture sits at the top left; the rest
// of a larger texture is transparent black. path is an operating-system path.
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, const char* path, uint32_t width,
                                     uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                                     D3DPOOL pool, uint32_t filter, uint32_t mipFilter, uint32_t colorKey,
                                     void* info, void* palette, IDirect3DTexture9** texture);

// What tests can make the device do: fail at each start step, report other texture rules, run out
// of video memory, or sit on a desktop at another refresh rate.
struct D3DTestKnobs {
    int nDirectXLevel = 0;            // 0: the level the system report gives
    bool bFailCreate9 = false;
    int nFailCreateDevice = 0;        // 1: hardware processing fails, 2: both fail
    uint32_t nTextureCaps = 0;        // D3DPTEXTURECAPS_POW2 / _SQUAREONLY
    uint32_t nMaxTextureWidth = 4096;
    uint32_t nMaxTextureHeight = 4096;
    size_t nVideoMemoryBytes = 512u << 20;  // budget of default-pool textures
    uint32_t nDesktopRefreshRate = 0;  // 0: the real desktop's rate
    bool bHoldDeviceLost = false;      // a lost device is not ready for Reset (the user is away)
};
D3DTestKnobs& DTTestKnobs();
void ResetDTTestKnobsForTest();
// Bytes of default-pool textures alive now (tests check that memory is given back).
size_t DTVideoMemoryInUse();

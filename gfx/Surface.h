// Surfaces: the descriptor of every picture the game draws, its two back-end records, the creation
// table of the 72 slots, aliases and mirrored sheets, creation, reload, release and pixel locks.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "base/Checked.h"
#include "gfx/D3D9.h"

struct SDL_Surface;

constexpr int DD_PATH_MAX = 260;
constexpr int DD_SLOT_COUNT = 72;

// Slots that several parts of the game draw from.
constexpr int SLOT_BLOCK = 2;          // the stage's block sheet
constexpr int SLOT_MARK = 43;          // the marks sheet (items' markers, gauges)
constexpr int SLOT_ACCESSORY = 50;     // the accessory sheet: cursors, markers, icons
constexpr int ICON_DOTS = 16;          // its icons and markers are 16 dots square
constexpr int SLOT_WORD = 52;
constexpr int SLOT_BACKGROUND = 56;    // the first of the BACKGROUND_LAYERS background layers
constexpr int BACKGROUND_LAYERS = 8;
constexpr int SLOT_BLOCK_WORK = 64;    // the block sheet as the stage draws it
// Picture sheets are cut in square cells of 32 dots, 15 to a column.
constexpr int CELL_DOTS = 32;
constexpr int CELLS_PER_COLUMN = 15;

// Direct3D memory types of a surface.
constexpr int DTMEMORYTYPE_VIDEO_RT = 0;
constexpr int DTMEMORYTYPE_SYSTEM = 1;
constexpr int DTMEMORYTYPE_VIDEO_NORT = 2;

// DirectDraw memory of a surface.
constexpr int DDMEMORY_VIDEO = 0;
constexpr int DDMEMORY_SYSTEM = 1;

// Surface result codes (start codes share the numbering).
constexpr int DDRESULT_OK = 0;
constexpr int CREATESURFACE_ERR = 4;
constexpr int LOADIMAGE_ERR = 8;
constexpr int SETCOLORKEY_ERR = 9;

// The Direct3D record of a descriptor.
struct DTDATA {
    int nTextureId = 0;
    IDirect3DSurface9* lpSurface = nullptr;        // level 0 of the texture, or the device back buffer
    IDirect3DSurface9* lpSystemSurface = nullptr;  // system copy of a render target, for locks
    IDirect3DVertexBuffer9* lpVertexBuffer = nullptr;
    cD3DUnknown* lpReserved = nullptr;
    IDirect3DTexture9* lpTexture = nullptr;
    D3DSURFACE_DESC desc{};
    int nMemoryType = 0;
    int bColorKey = 0;
    int bRenderTarget = 0;
    std::unique_ptr<uint8_t[]> lpPalIndex;  // palette number of every pixel, or null
};

// The DirectDraw record of a descriptor: an SDL surface of the display depth.
struct DDDATA {
    SDL_Surface* lpSurface = nullptr;
    std::unique_ptr<uint8_t[]> lpPalIndex;
};

struct DDSURFACEDATA {
    DTDATA* lpDT;
    DDDATA* lpDDS;
    char szName[DD_PATH_MAX];
    int nWidth;
    int nHeight;
    int nTexWidth;
    int nTexHeight;
    char szFile[DD_PATH_MAX];
    int nDDMemory;
    int nMirrorWidth;
    int nMirrorHeight;
    DDSURFACEDATA* lpAliasBase;
    int bLost;
};

void InitSurfaceData(DDSURFACEDATA* sd);

struct DDSURFACEINFO {
    char szFile[DD_PATH_MAX];
    int nColorKey;
    int nDDMemory;
    int nD3DMemory;
    int bAlias;
    int bPalIndex;
    int bTolerate;
    int nMirrorWidth;
    int nMirrorHeight;
    int nEmptyWidth;
    int nEmptyHeight;

    void Set(const char* file, int colorKey, int ddMemory, int d3dMemory, int alias, int palIndex, int tolerate,
             int mirrorWidth, int mirrorHeight, int emptyWidth, int emptyHeight);
};

// A surface's name or file into its fixed buffer, cut to fit; null as empty.
void CopyName(char* dst, const char* src);

extern DDSURFACEDATA SurfaceSlots[DD_SLOT_COUNT];
extern DDSURFACEINFO SurfaceTable[DD_SLOT_COUNT];
// Every Direct3D surface with a texture of its own, in creation order (re-created after a loss).
extern std::vector<DDSURFACEDATA*> RestoreList;

// Fills SurfaceTable with the game's 72 entries (done at program start; tests call it again).
void BuildSurfaceTable();
// Direct3D: makes the mirrored and system-memory slots aliases of the slots they draw from.
void LinkSurfacePairs();

void DDResolveAlias(DDSURFACEDATA** sd);
void DDMapMirrorRect(const DDSURFACEDATA* sd, int* x, int* y, int* w, int* h);

bool DDCreateSurface(DDSURFACEDATA* sd, int width, int height, int colorKey, int ddMemory, int d3dMemory,
                     int alias, int restoring);
bool DDReloadSurfaces(DDSURFACEDATA* slots, const int* slotNumbers, int count);
void DDReleaseSurface(DDSURFACEDATA* sd);
void DDReleaseSD(void* sd);
void DDReleaseSurfaceVector(CheckedVector<DDSURFACEDATA>& surfaces);
void DDReleaseSurfaceList(CheckedList<DDSURFACEDATA>& surfaces);
bool DDCreateSurfaceInVector(CheckedVector<DDSURFACEDATA>& surfaces, CheckedVector<DDSURFACEINFO>& entries,
                             int width, int height, int colorKey, int ddMemory, int d3dMemory, int alias);
bool DDCreateSurfaceInList(CheckedList<DDSURFACEDATA>& surfaces, CheckedList<DDSURFACEINFO>& entries, int width,
                           int height, int colorKey, int ddMemory, int d3dMemory, int alias);
bool DDInsertSurfaceInList(CheckedList<DDSURFACEDATA>& surfaces, CheckedList<DDSURFACEINFO>& entries, int index,
                           int width, int height, int colorKey, int ddMemory, int d3dMemory, int alias);
int DDRemoveSurfaceFromList(CheckedList<DDSURFACEDATA>& surfaces, CheckedList<DDSURFACEINFO>& entries,
                            const DDSURFACEDATA* sd);
void DDAllocSurfaceRecord(DDSURFACEDATA* sd);
void DDAdjustTextureSize(int* width, int* height);
int DDCheckTextureSize(int width, int height);
bool DDSurfaceErrorName(int result);

// What a DirectDraw lock hands back.
struct DDSURFACEDESC2 {
    int dwWidth;
    int dwHeight;
    int lPitch;
    void* lpSurface;
};
bool DDLock(DDSURFACEDATA* sd, DDSURFACEDESC2* desc, void** bits, int depth);
void DDUnlock(DDSURFACEDATA* sd);

// Pixel access for software code; unlocks when it goes out of scope.
class cSurfaceLock {
public:
    cSurfaceLock(DDSURFACEDATA* sd, int depth);
    ~cSurfaceLock() { Unlock(); }
    cSurfaceLock(const cSurfaceLock&) = delete;
    cSurfaceLock& operator=(const cSurfaceLock&) = delete;

    int Unlock();
    bool IsLocked() const { return m_lpSD != nullptr; }
    void* Bits() const { return m_lpBits; }
    int PitchPixels() const { return m_nPitch; }
    int Depth() const { return m_nBpp; }
    int BytesPerPixel() const { return m_nBytesPerPixel; }
    template <typename T>
    T* Row(int y) const {
        return reinterpret_cast<T*>(static_cast<uint8_t*>(m_lpBits) + static_cast<size_t>(y) * m_nPitch * m_nBytesPerPixel);
    }

private:
    DDSURFACEDATA* m_lpSD = nullptr;
    void* m_lpBits = nullptr;
    int m_nPitch = 0;
    int m_nBpp = 0;
    int m_nBytesPerPixel = 0;
    bool m_bSystemCopy = false;
};

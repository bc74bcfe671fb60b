/*
 * Brings up a display for one test and gives access to single pixels of its surfaces. BlitDisplay
 * clears the display globals, calls DDInit and clears them again at its end, so tests in one
 * process do not inherit each other's state. WritePixels and ReadPixel lock a surface and convert
 * by its bytes per pixel; with Direct3D, 16-bit pixels also pass through the texture format.
 * FillPixels and ReadRow are built on these two.
 */
#include "support/BlitSurfaces.h"

#include <cstring>

#include "base/Log.h"
#include "gfx/Display.h"
#include "gfx/Fill.h"
#include "gfx/Palette.h"
#include "gfx/PixelConvert.h"
#include "gfx/SpriteBatch.h"

namespace testsupport {

namespace {

void ResetGlobals() {
    // The display ends first, while the slots and globals still describe it; only then are they
    // overwritten.
    DDEnd();
    ResetDTTestKnobsForTest();
    std::memset(PaletteEntries, 0, sizeof PaletteEntries);
    g_dwDDColorKey = 0;
    PixelFormat = PIXELFORMAT{};
    BackPixelFormat = PIXELFORMAT{};
    for (DDSURFACEDATA& sd : SurfaceSlots) InitSurfaceData(&sd);
    for (DDSURFACEDATA* sd : {&BackBuffer, &VirBackBuffer, &WorkSD, &PrimarySD, &ScreenCopySD}) InitSurfaceData(sd);
    RestoreList.clear();
    g_bDDInit = 0;
    g_bClosing = 0;
}

}  // namespace

BlitDisplay::BlitDisplay(int useDirect3D, int bpp, int windowMode) {
    ResetGlobals();
    m_ok = DDInit(useDirect3D, nullptr, 640, 480, bpp, 0, windowMode, 1, 60, 0, SurfaceSlots, SurfaceTable,
                  DD_SLOT_COUNT);
}

BlitDisplay::~BlitDisplay() {
    // Rectangles still queued are flushed while the display and its surfaces exist.
    DDFlushRectBatch();
    ResetGlobals();
}

bool MakeSurface(DDSURFACEDATA* sd, int width, int height, int colorKey, int d3dMemory) {
    InitSurfaceData(sd);
    return DDCreateSurface(sd, width, height, colorKey, d3dMemory == DTMEMORYTYPE_SYSTEM ? DDMEMORY_SYSTEM : DDMEMORY_VIDEO,
                           d3dMemory, 0, 0);
}

void WritePixels(DDSURFACEDATA* sd, int width, int height, const std::vector<uint32_t>& pixels) {
    cSurfaceLock lock(sd, g_nDDBpp);
    // A failed lock leaves the surface as it was and tells the caller nothing. The vector must
    // hold at least width * height values, as its size is not checked.
    if (!lock.IsLocked()) return;
    const D3DFORMAT format = lpDTCon && sd->lpDT ? sd->lpDT->desc.Format : D3DFMT_UNKNOWN;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t v = pixels[static_cast<size_t>(y) * width + x];
            uint8_t* p = lock.Row<uint8_t>(y) + static_cast<size_t>(x) * lock.BytesPerPixel();
            switch (lock.BytesPerPixel()) {
            case 1: *p = static_cast<uint8_t>(v); break;
            case 2: {
                const uint16_t w = lpDTCon ? PackArgb16(format, v) : static_cast<uint16_t>(v);
                std::memcpy(p, &w, 2);
                break;
            }
            // Lowest byte first: 0x112233 is stored as 33 22 11, and ReadPixel joins the bytes in
            // the same order.
            case 3: p[0] = v & 255; p[1] = (v >> 8) & 255; p[2] = (v >> 16) & 255; break;
            default: std::memcpy(p, &v, 4); break;
            }
        }
    }
}

void FillPixels(DDSURFACEDATA* sd, uint32_t value) {
    WritePixels(sd, sd->nWidth, sd->nHeight,
                std::vector<uint32_t>(static_cast<size_t>(sd->nWidth) * sd->nHeight, value));
}

uint32_t ReadPixel(DDSURFACEDATA* sd, int x, int y) {
    cSurfaceLock lock(sd, g_nDDBpp);
    if (!lock.IsLocked()) return 0xDEADBEEFu;
    const uint8_t* p = lock.Row<uint8_t>(y) + static_cast<size_t>(x) * lock.BytesPerPixel();
    switch (lock.BytesPerPixel()) {
    case 1: return *p;
    case 2: {
        uint16_t w;
        std::memcpy(&w, p, 2);
        if (!lpDTCon) return w;
        // The format must come from the surface that really holds the pixels, so aliases and the
        // back buffer are followed on a local pointer.
        DDSURFACEDATA* real = sd;
        DDResolveAlias(&real);
        DDRedirectBackBuffer(&real);
        return UnpackArgb16(real->lpDT->desc.Format, w);
    }
    case 3: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    default: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

std::vector<uint32_t> ReadRow(DDSURFACEDATA* sd, int y, int x, int count) {
    // A negative count reads to the right edge: width 8 and x 3 give 5 pixels.
    if (count < 0) count = sd->nWidth - x;
    std::vector<uint32_t> row;
    for (int i = 0; i < count; ++i) row.push_back(ReadPixel(sd, x + i, y));
    return row;
}

uint32_t StoredArgb(uint32_t argb) {
    // Only 16-bit depth loses colour: the round trip keeps five bits of each colour and one of
    // alpha, with the converters' own rounding.
    if (g_nDDBpp != 16) return argb;
    return UnpackArgb16(D3DFMT_A1R5G5B5, PackArgb16(D3DFMT_A1R5G5B5, argb));
}

}  // namespace testsupport

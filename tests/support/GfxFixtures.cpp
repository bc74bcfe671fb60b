/*
 * Prepares the global state that graphics tests run on and gives access to raw pixels. Logs go to
 * a scratch folder, bitmaps are built in memory, and DisplayRun starts the display without a
 * window and resets the globals when it ends. TestSurface and RawColour read the current depth
 * from g_nDDBpp at each call, so they need a running display, and a surface should be gone before
 * its DisplayRun ends.
 */
#include "support/GfxFixtures.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/Log.h"
#include "gfx/Display.h"
#include "gfx/Font.h"
#include "gfx/Palette.h"
#include "res/SampleBitmaps.h"
#include "support/LogCapture.h"

namespace testsupport {

// m_folder is a member and so is ready before this body runs, which lets both log paths lie inside
// it.
GfxFolder::GfxFolder() {
    OpenReportLog((m_folder.Path() + "/Report_Game.txt").c_str());
    SetDebugLog(1, (m_folder.Path() + "/EC_Game.txt").c_str());
}

// The body runs before m_folder is destroyed, so the debug log is switched off while its folder
// still exists.
GfxFolder::~GfxFolder() {
    SetDebugLog(0, "EC_Game.txt");
}

std::string GfxFolder::ReportLog() const { return ReadFileBytes(m_folder.Path() + "/Report_Game.txt"); }
std::string GfxFolder::DebugLog() const { return ReadFileBytes(m_folder.Path() + "/EC_Game.txt"); }

void GfxFolder::WriteBmp(const std::string& relPath, const res::BmpImage& image) const {
    const std::vector<uint8_t> bytes = res::EncodeBmp(image);
    // Built from an iterator range, so zero bytes within the bitmap do not end the string early.
    m_folder.WriteFile(relPath, std::string(bytes.begin(), bytes.end()));
}

res::BmpImage SolidBmp(int width, int height, int bitCount, uint32_t fill) {
    res::BmpImage img;
    img.width = width;
    img.height = height;
    img.bitCount = bitCount;
    if (bitCount == 8) img.palette = TestPalette();
    img.pixels.assign(static_cast<size_t>(width) * height, fill);
    return img;
}

// Entry 0 is replaced, so a pixel holding palette number 0 shows the transparent colour.
std::vector<uint32_t> TestPalette() {
    std::vector<uint32_t> pal = res::SamplePalette();
    pal[0] = kTransparentRgb;
    return pal;
}

// Rows 0 to 7 keep the fill of 0 and the grid takes rows 8 to 23. Entry 37, for example, is 16 * 2
// + 5 and lies at (5, 10).
res::BmpImage PaletteBmp8() {
    res::BmpImage img = SolidBmp(16, 24, 8, 0);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) img.At(c, 8 + r) = static_cast<uint32_t>(16 * r + c);
    return img;
}

// Same size and grid positions as PaletteBmp8, so the two pictures can be compared pixel by pixel.
res::BmpImage PaletteBmpTrueColour() {
    const std::vector<uint32_t> pal = TestPalette();
    res::BmpImage img = SolidBmp(16, 24, 24, kTransparentRgb);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) img.At(c, 8 + r) = pal[16 * r + c];
    return img;
}

void CreateMainFontOverWindowColours() {
    PaletteEntries[241] = {255, 255, 255, 0};
    PaletteEntries[240] = {255, 0, 0, 0};
    PaletteEntries[16] = {0, 0, 80, 0};
    // The backup gets the whole table, so code reading either copy finds the same window colours.
    std::memcpy(PaletteBackup, PaletteEntries, sizeof(PaletteEntries));
    const FONTTABLE& t = FontTable[1];
    Fonts[1].Create(t.szFace, t.nWidth, t.nHeight, t.nPitch, t.nLinePitch, t.nPalNum, t.bShadow, nullptr,
                    t.nFrameThickness, t.nFramePalNum, nullptr, 0);
}

void ResetDisplayGlobals() {
    // Goes first, while the surface records still describe what the display made; the lines below
    // overwrite them.
    DDEnd();
    ResetDTTestKnobsForTest();
    g_nDDFailStepForTest = 0;
    std::memset(PaletteEntries, 0, sizeof PaletteEntries);
    std::memset(PaletteBackup, 0, sizeof PaletteBackup);
    g_dwDDColorKey = 0;
    PixelFormat = PIXELFORMAT{};
    BackPixelFormat = PIXELFORMAT{};
    for (DDSURFACEDATA& sd : SurfaceSlots) InitSurfaceData(&sd);
    for (DDSURFACEDATA* sd : {&BackBuffer, &VirBackBuffer, &WorkSD, &PrimarySD, &ScreenCopySD}) InitSurfaceData(sd);
    RestoreList.clear();
    g_bDDInit = 0;
    BuildSurfaceTable();
}

namespace {

bool StartHeadless(int useDirect3D, int bpp, int windowMode, int vsync) {
    return DDInit(useDirect3D, nullptr, 640, 480, bpp, vsync, windowMode, 1, 60, vsync, SurfaceSlots, SurfaceTable,
                  DD_SLOT_COUNT);
}

}  // namespace

// Resets nothing before starting, so knobs and palette entries set by the test beforehand stay in
// force.
DisplayRun::DisplayRun(int useDirect3D, int bpp, int windowMode, int vsync)
    : m_ok(StartHeadless(useDirect3D, bpp, windowMode, vsync)) {}

// The reset has to come before the start, so m_ok is set in the body and not in an initialiser. It
// also clears the device knobs: a test that sets them first needs the other constructor.
DisplayRun::DisplayRun(const EffectMode& mode) {
    ResetDisplayGlobals();
    m_ok = StartHeadless(mode.nDirect3D, mode.nBpp, mode.nWindowMode, 0);
}

// Runs after a failed start too, so whatever a partial start left is cleared.
DisplayRun::~DisplayRun() { ResetDisplayGlobals(); }

// DDCreateSurface takes one memory kind for each back-end, so both are derived from kind whichever
// back-end is running. Fill comes after it because it takes the size from m_sd.
TestSurface::TestSurface(int width, int height, uint32_t fill, SurfaceKind kind, int colorKey) {
    const int d3dMemory = kind == SurfaceKind::RenderTarget ? DTMEMORYTYPE_VIDEO_RT : DTMEMORYTYPE_SYSTEM;
    const int ddMemory = kind == SurfaceKind::RenderTarget ? DDMEMORY_VIDEO : DDMEMORY_SYSTEM;
    DDCreateSurface(&m_sd, width, height, colorKey, ddMemory, d3dMemory, 0, 0);
    Fill(fill);
}

TestSurface::~TestSurface() { DDReleaseSurface(&m_sd); }

namespace {

// Coordinates are not checked against the surface, so callers keep x and y inside it.
uint32_t ReadPixel(const cSurfaceLock& lock, int x, int y) {
    switch (lock.BytesPerPixel()) {
    case 1: return lock.Row<uint8_t>(y)[x];
    case 2: return lock.Row<uint16_t>(y)[x];
    case 3: {
        const uint8_t* p = lock.Row<uint8_t>(y) + 3 * x;
        // The lowest byte comes first: bytes 0x30, 0x20, 0x10 give 0x102030.
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
    default: return lock.Row<uint32_t>(y)[x];
    }
}

// Bits above the depth are dropped: 0x12345678 is stored as 0x5678 at 16 bits and as 0x345678 at
// 24.
void WritePixel(const cSurfaceLock& lock, int x, int y, uint32_t value) {
    switch (lock.BytesPerPixel()) {
    case 1: lock.Row<uint8_t>(y)[x] = static_cast<uint8_t>(value); break;
    case 2: lock.Row<uint16_t>(y)[x] = static_cast<uint16_t>(value); break;
    case 3: {
        uint8_t* p = lock.Row<uint8_t>(y) + 3 * x;
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
        p[2] = static_cast<uint8_t>(value >> 16);
        break;
    }
    default: lock.Row<uint32_t>(y)[x] = value; break;
    }
}

}  // namespace

uint32_t TestSurface::Get(int x, int y) {
    cSurfaceLock lock(&m_sd, g_nDDBpp);
    // The value for a failed lock cannot be a real pixel at 8, 16 or 24 bits, but at 32 bits it
    // can.
    return lock.IsLocked() ? ReadPixel(lock, x, y) : 0xDEADBEEFu;
}

void TestSurface::Set(int x, int y, uint32_t value) {
    cSurfaceLock lock(&m_sd, g_nDDBpp);
    if (lock.IsLocked()) WritePixel(lock, x, y, value);
}

void TestSurface::Fill(uint32_t value) {
    SetPixels(std::vector<uint32_t>(static_cast<size_t>(Width()) * Height(), value));
}

// One lock covers the whole copy. A failed lock gives an empty vector, so a test can tell it from
// a surface of zeros.
std::vector<uint32_t> TestSurface::Pixels() {
    std::vector<uint32_t> out;
    cSurfaceLock lock(&m_sd, g_nDDBpp);
    if (!lock.IsLocked()) return out;
    for (int y = 0; y < Height(); ++y)
        for (int x = 0; x < Width(); ++x) out.push_back(ReadPixel(lock, x, y));
    return out;
}

// Needs at least Width() * Height() values, row by row: on a surface 4 wide, pixel (1, 2) takes
// element 9. A failed lock leaves the surface as it was.
void TestSurface::SetPixels(const std::vector<uint32_t>& pixels) {
    cSurfaceLock lock(&m_sd, g_nDDBpp);
    if (!lock.IsLocked()) return;
    for (int y = 0; y < Height(); ++y)
        for (int x = 0; x < Width(); ++x) WritePixel(lock, x, y, pixels[static_cast<size_t>(y) * Width() + x]);
}

uint32_t RawColour(uint8_t red, uint8_t green, uint8_t blue) {
    if (lpDTCon) {
        if (g_nDDBpp == 32) return 0xFF000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
        // Five bits for each colour below a set top bit, so pure red gives 0x8000 + 0x7C00 =
        // 0xFC00.
        return 0x8000u | uint32_t(red >> 3) << 10 | uint32_t(green >> 3) << 5 | uint32_t(blue >> 3);
    }
    const PIXELFORMAT& f = PixelFormat;
    switch (g_nDDBpp) {
    case 8: return red;
    case 16:
        // Scales to the largest value of each channel in the running layout. With a maximum of 31,
        // 128 gives 128 * 31 / 255 = 15, whereas the shift in the Direct3D branch gives 16, so
        // expected values must come from the matching branch.
        return uint32_t(red * f.nRMax / 255) << f.nRShift | uint32_t(green * f.nGMax / 255) << f.nGShift |
               uint32_t(blue * f.nBMax / 255) << f.nBShift;
    // Serves 24 and 32 bits; unlike the Direct3D value, the top byte stays 0.
    default: return uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
    }
}


}  // namespace testsupport

#include "support/GfxFixtures.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/Log.h"
#include "gfx/Display.h"
#include "gfx/Palette.h"
#include "res/SampleBitmaps.h"
#include "support/LogCapture.h"

namespace testsupport {

GfxFolder::GfxFolder() {
    OpenReportLog((m_folder.Path() + "/Report_Game.txt").c_str());
    SetDebugLog(1, (m_folder.Path() + "/EC_Game.txt").c_str());
}

GfxFolder::~GfxFolder() {
    SetDebugLog(0, "EC_Game.txt");
}

std::string GfxFolder::ReportLog() const { return ReadFileBytes(m_folder.Path() + "/Report_Game.txt"); }
std::string GfxFolder::DebugLog() const { return ReadFileBytes(m_folder.Path() + "/EC_Game.txt"); }

void GfxFolder::WriteBmp(const std::string& relPath, const res::BmpImage& image) const {
    const std::vector<uint8_t> bytes = res::EncodeBmp(image);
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

std::vector<uint32_t> TestPalette() {
    std::vector<uint32_t> pal = res::SamplePalette();
    pal[0] = kTransparentRgb;
    return pal;
}

res::BmpImage PaletteBmp8() {
    res::BmpImage img = SolidBmp(16, 24, 8, 0);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) img.At(c, 8 + r) = static_cast<uint32_t>(16 * r + c);
    return img;
}

res::BmpImage PaletteBmpTrueColour() {
    const std::vector<uint32_t> pal = TestPalette();
    res::BmpImage img = SolidBmp(16, 24, 24, kTransparentRgb);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) img.At(c, 8 + r) = pal[16 * r + c];
    return img;
}

void ResetDisplayGlobals() {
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

DisplayRun::DisplayRun(int useDirect3D, int bpp, int windowMode, int vsync) {
    m_ok = DDInit(useDirect3D, nullptr, 640, 480, bpp, vsync, windowMode, 1, 60, vsync, SurfaceSlots, SurfaceTable,
                  DD_SLOT_COUNT);
}

DisplayRun::~DisplayRun() { ResetDisplayGlobals(); }

}  // namespace testsupport

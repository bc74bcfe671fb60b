// Display fixtures: a scratch game folder with both logs, a display started headless in a chosen
// back-end and depth, and pictures written as bitmap files from code.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "res/BmpFile.h"
#include "support/ScratchFolder.h"

namespace testsupport {

// The current folder is a fresh game folder with Report_Game.txt and EC_Game.txt switched on.
class GfxFolder {
public:
    GfxFolder();
    ~GfxFolder();
    std::string ReportLog() const;
    std::string DebugLog() const;
    const ScratchFolder& Folder() const { return m_folder; }
    // Writes a picture at a real path relative to the game folder (folders made as needed).
    void WriteBmp(const std::string& relPath, const res::BmpImage& image) const;

private:
    ScratchFolder m_folder;
};

// A picture of one colour: 8-bit (pixels hold palette numbers) or 24/32-bit (0xRRGGBB).
res::BmpImage SolidBmp(int width, int height, int bitCount, uint32_t fill);

// Palette pictures: the top-left pixel is the transparent colour, the 16×16 grid below row 8 holds
// entry 16·r + c at (c, 8 + r).
constexpr uint32_t kTransparentRgb = 0xFF00FF;
// 8-bit: colour table = the sample palette with entry 0 = kTransparentRgb; grid pixels = their number.
res::BmpImage PaletteBmp8();
// 24-bit: the grid shows the colour table of PaletteBmp8; top-left is kTransparentRgb.
res::BmpImage PaletteBmpTrueColour();
std::vector<uint32_t> TestPalette();

// Starts the display headless (DDInit with the surface slots) and ends it when it goes away.
// Knobs of the software device are reset at both ends.
class DisplayRun {
public:
    DisplayRun(int useDirect3D, int bpp, int windowMode = 1, int vsync = 0);
    ~DisplayRun();
    bool Started() const { return m_ok; }

private:
    bool m_ok;
};

// Back to the state at program start: contexts gone, palette, key and pixel layouts zero.
void ResetDisplayGlobals();

}  // namespace testsupport

// Display fixtures: a scratch game folder with both logs, a display started headless in a chosen
// back-end and depth, pictures written as bitmap files from code, and small surfaces whose pixels
// are read and written as raw values of the running depth.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/Surface.h"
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

struct EffectMode {
    int nDirect3D;
    int nBpp;
    int nWindowMode;
    const char* szName;
};

// The modes the effect tests run in (window mode unless named).
namespace modes {
inline const EffectMode kD3D32{1, 32, 1, "D3D32"};
inline const EffectMode kD3D16{1, 16, 1, "D3D16"};
inline const EffectMode kD3D16Full{1, 16, 0, "D3D16 full screen"};
inline const EffectMode kDD8{0, 8, 1, "DD8"};
inline const EffectMode kDD16{0, 16, 1, "DD16"};
inline const EffectMode kDD24{0, 24, 1, "DD24"};
inline const EffectMode kDD32{0, 32, 1, "DD32"};
}  // namespace modes

// Starts the display headless (DDInit with the surface slots) and ends it when it goes away.
// Knobs of the software device are reset when it ends, so a test may set them before it starts.
class DisplayRun {
public:
    DisplayRun(int useDirect3D, int bpp, int windowMode = 1, int vsync = 0);
    // From the state at program start: what an earlier test left is reset first.
    explicit DisplayRun(const EffectMode& mode);
    ~DisplayRun();
    DisplayRun(const DisplayRun&) = delete;
    DisplayRun& operator=(const DisplayRun&) = delete;
    bool Started() const { return m_ok; }

private:
    bool m_ok;
};

// Back to the state at program start: contexts gone, palette, key and pixel layouts zero.
void ResetDisplayGlobals();

// The main font (font 1 of the font table) made on the running display, over the window colours
// the message and ranking windows draw with: white text (241), red frame (240), navy back (16).
void CreateMainFontOverWindowColours();

// Kinds of surface an effect can meet in Direct3D mode (DirectDraw makes a plain surface for all).
enum class SurfaceKind { System, RenderTarget };

// A surface of the display depth filled with one raw pixel value; released when it goes away.
class TestSurface {
public:
    TestSurface(int width, int height, uint32_t fill, SurfaceKind kind = SurfaceKind::System, int colorKey = 0);
    ~TestSurface();
    TestSurface(const TestSurface&) = delete;
    TestSurface& operator=(const TestSurface&) = delete;

    DDSURFACEDATA* Sd() { return &m_sd; }
    uint32_t Get(int x, int y);
    void Set(int x, int y, uint32_t value);
    void Fill(uint32_t value);
    // Every pixel, row by row.
    std::vector<uint32_t> Pixels();
    void SetPixels(const std::vector<uint32_t>& pixels);
    int Width() const { return m_sd.nWidth; }
    int Height() const { return m_sd.nHeight; }

private:
    DDSURFACEDATA m_sd{};
};

// Raw pixel value of a display depth for 8-bit red, green, blue (16-bit: the running layout; 8-bit:
// the red value taken as a palette number). Direct3D 32-bit values are opaque (alpha 255).
uint32_t RawColour(uint8_t red, uint8_t green, uint8_t blue);

}  // namespace testsupport

// Surfaces for the pixel-effect tests: a display started headless in one back-end and depth, small
// surfaces of either memory kind, and pixels read and written as raw values of the running depth.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/Surface.h"

namespace testsupport {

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

// Starts the display in the mode for the life of the object (global state reset at both ends).
class EffectDisplay {
public:
    explicit EffectDisplay(const EffectMode& mode);
    ~EffectDisplay();
    EffectDisplay(const EffectDisplay&) = delete;
    EffectDisplay& operator=(const EffectDisplay&) = delete;
    bool Started() const { return m_ok; }

private:
    bool m_ok;
};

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

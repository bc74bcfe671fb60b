// Display fixtures of the blit tests: a headless display in one back-end and depth, small surfaces
// whose pixels the test writes, and pixel read-back in ARGB (Direct3D) or raw values (DirectDraw).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/Surface.h"
#include "support/LogCapture.h"

namespace testsupport {

// DDInit headless with the report log captured; everything is torn down and zeroed afterwards.
class BlitDisplay {
public:
    BlitDisplay(int useDirect3D, int bpp, int windowMode = 1);
    ~BlitDisplay();
    BlitDisplay(const BlitDisplay&) = delete;
    BlitDisplay& operator=(const BlitDisplay&) = delete;
    bool Started() const { return m_ok; }
    std::string ReportLog() const { return m_log.Contents(); }

private:
    LogCapture m_log;
    bool m_ok;
};

// An empty surface (Direct3D: render-target texture unless memoryType says otherwise); the caller
// releases it with DDReleaseSurface.
bool MakeSurface(DDSURFACEDATA* sd, int width, int height, int colorKey,
                 int d3dMemory = DTMEMORYTYPE_VIDEO_RT);

// Writes a row-major picture: Direct3D takes ARGB (stored in the texture format), DirectDraw raw
// pixel values of the depth.
void WritePixels(DDSURFACEDATA* sd, int width, int height, const std::vector<uint32_t>& pixels);
void FillPixels(DDSURFACEDATA* sd, uint32_t value);
// One pixel: Direct3D as ARGB (16-bit formats widened), DirectDraw raw.
uint32_t ReadPixel(DDSURFACEDATA* sd, int x, int y);
// Row y from x over count pixels.
std::vector<uint32_t> ReadRow(DDSURFACEDATA* sd, int y, int x = 0, int count = -1);

// What an ARGB colour reads back as after being stored in the texture format of the display depth.
uint32_t StoredArgb(uint32_t argb);

}  // namespace testsupport

// Pictures drawn by a test, as the test compares and shows them: a copy of a surface as ARGB, its
// checksum and the box of its non-background pixels, and a PNG written under the build folder for
// a person to look at.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DDSURFACEDATA;

namespace testsupport {

struct Picture {
    int nWidth = 0;
    int nHeight = 0;
    std::vector<uint32_t> argb;

    uint32_t At(int x, int y) const { return argb[static_cast<size_t>(y) * nWidth + x]; }
    // FNV-1a over the pixels in row order.
    uint64_t Checksum() const;
    // Left, top, right and bottom (exclusive) of the pixels that differ from background; all 0 when none.
    struct Box {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool operator==(const Box&) const = default;
    };
    Box Bounds(uint32_t background) const;
    // Pixels that differ from background.
    int Count(uint32_t background) const;
    // Writes build/golden/<name>.png (the build folder from PLAYER_BUILD_DIR, else the temporary folder).
    void WritePng(const std::string& name) const;
};

// A PNG file (a dumped frame) as ARGB; an empty picture when it cannot be read.
Picture ReadPng(const std::string& path);

// The surface's logical area as ARGB in the running back-end (DirectDraw pixels through the display
// palette or pixel layout, alpha 255; Direct3D texels widened from their format).
Picture ReadSurface(DDSURFACEDATA* sd);
// Rows top to top + count - 1 of it, those on the surface only (none: an empty picture): for a test
// that looks at a row of every frame.
Picture ReadSurfaceRows(DDSURFACEDATA* sd, int top, int count);

}  // namespace testsupport

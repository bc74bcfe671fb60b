// Writing Windows bitmap files (8-bit with a colour table, 24-bit and 32-bit), bottom-up rows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace res {

struct BmpImage {
    int width = 0;
    int height = 0;
    int bitCount = 8;                // 8, 24 or 32
    std::vector<uint32_t> palette;   // 8-bit: 0xRRGGBB per entry (at most 256)
    std::vector<uint32_t> pixels;    // row-major from the top: 8-bit palette numbers, else 0xAARRGGBB

    uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The whole file: file header, information header, colour table, rows padded to 4 bytes.
std::vector<uint8_t> EncodeBmp(const BmpImage& image);

}  // namespace res

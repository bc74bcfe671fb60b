/*
 * Turns a BmpImage into the bytes of a complete bitmap file held in memory. The sizes are worked
 * out first, because the file header must state the total length and the pixel offset before a
 * pixel is written. After the headers come the colour table and the rows, all appended to one
 * vector in file order.
 */
#include "res/BmpFile.h"

#include "res/LittleEndian.h"

namespace res {
namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint16_t kBmpMagic = 0x4D42;  // "BM"

}  // namespace

std::vector<uint8_t> EncodeBmp(const BmpImage& image) {
    // Only 8-bit images carry a colour table; for 24 and 32 bits the palette is ignored and the
    // count stays 0.
    const uint32_t colors = image.bitCount == 8 ? static_cast<uint32_t>(image.palette.size()) : 0;
    // Rounds the row's bits up to whole 32-bit words. A 24-bit row of 3 pixels has 72 bits: (72 +
    // 31) / 32 = 3 words, so 12 bytes, of which 9 are pixels and 3 padding.
    const uint32_t rowBytes = ((static_cast<uint32_t>(image.width) * image.bitCount + 31) / 32) * 4;
    const uint32_t dataOffset = kFileHeaderSize + kInfoHeaderSize + colors * 4;
    const uint32_t imageSize = rowBytes * static_cast<uint32_t>(image.height);
    std::vector<uint8_t> out;
    out.reserve(dataOffset + imageSize);
    // BITMAPFILEHEADER
    Put16(out, kBmpMagic);
    Put32(out, dataOffset + imageSize);  // file size
    Put32(out, 0);                       // reserved
    Put32(out, dataOffset);              // offset of the pixel rows
    // BITMAPINFOHEADER
    Put32(out, kInfoHeaderSize);
    Put32(out, static_cast<uint32_t>(image.width));
    Put32(out, static_cast<uint32_t>(image.height));  // positive: bottom-up rows
    Put16(out, 1);                                    // planes
    Put16(out, static_cast<uint32_t>(image.bitCount));
    Put32(out, 0);                                    // BI_RGB, no compression
    Put32(out, imageSize);
    Put32(out, 2835);                                 // 72 dpi
    Put32(out, 2835);
    Put32(out, colors);                               // colours used
    Put32(out, 0);                                    // colours important: all
    // Colour table: blue, green, red, reserved.
    for (uint32_t i = 0; i < colors; ++i) {
        const uint32_t c = image.palette[i];
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
        out.push_back(static_cast<uint8_t>(c >> 16));
        out.push_back(0);
    }
    // The positive height in the header promises the bottom row first, so the top-down pixel rows
    // are walked backwards.
    for (int y = image.height - 1; y >= 0; --y) {
        // The padding is counted from this row's first byte.
        const size_t start = out.size();
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = image.pixels[static_cast<size_t>(y) * image.width + x];
            if (image.bitCount == 8) {
                out.push_back(static_cast<uint8_t>(p));
                continue;
            }
            out.push_back(static_cast<uint8_t>(p));        // blue
            out.push_back(static_cast<uint8_t>(p >> 8));   // green
            out.push_back(static_cast<uint8_t>(p >> 16));  // red
            if (image.bitCount == 32) out.push_back(static_cast<uint8_t>(p >> 24));
        }
        while (out.size() - start < rowBytes) out.push_back(0);
    }
    return out;
}

}  // namespace res

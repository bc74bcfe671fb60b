/*
 * Builds small image files in memory whose headers state a size independent of how many data bytes
 * follow. The sizes go into the header unchecked, so a test can claim a huge picture with almost
 * no data behind it. BMP and TGA headers are put together with RecordBytes, PNG and JPEG ones from
 * the big-endian helpers, and PNM as text.
 */
#include "support/PictureBytes.h"

#include "support/RecordBytes.h"

namespace testsupport {

namespace {

// Big-endian fields of PNG and JPEG.
std::string Be16(uint32_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }
// High half first: 13 becomes 00 00 00 0D.
std::string Be32(uint32_t v) { return Be16(v >> 16) + Be16(v & 0xFFFF); }

uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= static_cast<uint8_t>(c);
        // The mask is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

}  // namespace

std::string BmpClaim(int32_t width, int32_t height, uint16_t bitCount, size_t pixelBytes) {
    constexpr uint32_t kHeaders = 14 + 40;
    RecordBytes b;
    b.Raw("BM")
        .U32(kHeaders + static_cast<uint32_t>(pixelBytes))  // file size
        .U32(0)                                             // reserved
        .U32(kHeaders)                                      // offset of the pixel rows
        .U32(40)                                            // information header size
        .I32(width)
        .I32(height)
        .I16(1)                                             // planes
        .I16(static_cast<int16_t>(bitCount))
        .U32(0)                                             // BI_RGB
        .U32(0)                                             // image size (may be 0 for BI_RGB)
        .I32(2835)                                          // 72 dpi
        .I32(2835)
        .U32(0)                                             // colours used
        .U32(0);                                            // colours important
    return b.Bytes() + std::string(pixelBytes, '\0');
}

std::string PngClaim(uint32_t width, uint32_t height, size_t fillerBytes) {
    const std::string ihdr = "IHDR" + Be32(width) + Be32(height) +
                             std::string{8,   // bit depth
                                         2,   // colour type: RGB
                                         0,   // deflate
                                         0,   // adaptive filters
                                         0};  // not interlaced
    // The length 13 counts only the data (4 + 4 + 5), while the checksum also covers the four
    // letters of the chunk type.
    return "\x89PNG\r\n\x1A\n" + Be32(13) + ihdr + Be32(Crc32(ihdr)) + std::string(fillerBytes, '\0');
}

std::string JpegClaim(uint16_t width, uint16_t height, size_t fillerBytes) {
    // Each triple is component id, sampling factors in two nibbles, and quantisation table. The
    // braces build the strings from a list of characters, so the zero table number is kept.
    const std::string components = std::string{1, 0x22, 0} + std::string{2, 0x11, 1} + std::string{3, 0x11, 1};
    const std::string frame = std::string{8} + Be16(height) + Be16(width) + std::string{3} + components;
    // A JPEG segment length includes its own two bytes: the frame has 1 + 2 + 2 + 1 + 9 = 15, so
    // 17 is written.
    return std::string("\xFF\xD8") + "\xFF\xC0" + Be16(static_cast<uint32_t>(frame.size() + 2)) + frame +
           std::string(fillerBytes, '\0') + "\xFF\xD9";
}

std::string TgaClaim(uint16_t width, uint16_t height, bool runLength, size_t dataBytes) {
    RecordBytes b;
    b.U8(0)                      // no image id
        .U8(0)                   // no colour map
        .U8(runLength ? 10 : 2)  // true colour
        .I16(0)                  // colour map: first entry, length, entry bits
        .I16(0)
        .U8(0)
        .I16(0)                  // origin
        .I16(0)
        .I16(static_cast<int16_t>(width))
        .I16(static_cast<int16_t>(height))
        .U8(24)                  // bits a pixel
        .U8(0x20);               // top-down rows
    // In run-length data a 0x7F has its top bit clear, so as a packet header it announces 128
    // literal pixels.
    return b.Bytes() + std::string(dataBytes, '\x7F');
}

std::string PnmClaim(char form, uint32_t width, uint32_t height, size_t dataBytes) {
    return std::string("P") + form + "\n# written by a test\n" + std::to_string(width) + " " + std::to_string(height) +
           "\n255\n" + std::string(dataBytes, '\x7F');
}

std::string FlipBytes(std::string bytes, std::initializer_list<size_t> offsets) {
    // Every offset must be below bytes.size(). An offset given twice restores its byte.
    for (size_t at : offsets) bytes[at] = static_cast<char>(~bytes[at]);
    return bytes;
}

}  // namespace testsupport

// Picture files whose headers claim what a test needs, written field by field: BMP, PNG, JPEG,
// TGA and PNM, with as many pixel bytes behind the header as the test gives.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace testsupport {

// BITMAPFILEHEADER and a 40-byte BITMAPINFOHEADER (no compression, no colour table), then
// pixelBytes zero bytes. A negative height stands for top-down rows.
std::string BmpClaim(int32_t width, int32_t height, uint16_t bitCount, size_t pixelBytes);

// The PNG signature and an IHDR chunk (8-bit RGB), then fillerBytes zero bytes in place of the
// image data.
std::string PngClaim(uint32_t width, uint32_t height, size_t fillerBytes);

// SOI, a baseline frame header of three components (sampling 2x2, 1x1, 1x1), fillerBytes zero
// bytes in place of the scan, EOI.
std::string JpegClaim(uint16_t width, uint16_t height, size_t fillerBytes);

// An 18-byte TGA header of 24-bit true colour, stored (type 2) or run-length coded (type 10), then
// dataBytes bytes of 0x7F.
std::string TgaClaim(uint16_t width, uint16_t height, bool runLength, size_t dataBytes);

// A binary PNM header ("P5" grey or "P6" RGB, maximum 255) with a comment line, then dataBytes
// bytes of 0x7F.
std::string PnmClaim(char form, uint32_t width, uint32_t height, size_t dataBytes);

// The bytes with those at the given offsets inverted.
std::string FlipBytes(std::string bytes, std::initializer_list<size_t> offsets);

}  // namespace testsupport

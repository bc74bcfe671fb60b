/*
 * Checks a picture's declared size against the bytes in its file, then decodes it with SDL_image.
 * Both public functions open a stream and pass it to ReadHeader, which picks the kind and calls
 * that format's reader. The readers check the sides and compare the pixel data with what the file
 * could hold, and fill the result only on success. LoadPictureFile then rewinds the same stream
 * and hands it to the matching decoder. The limits are lower bounds on file size, so passing them
 * does not mean the picture will decode.
 */
#include "gfx/PictureFile.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstring>

#include "platform/Files.h"

namespace {

// The most a format's compression can pack into one byte of the file. Deflate codes a 258-byte
// match in two bits; a TGA run packet of at least two bytes repeats one pixel 128 times; a
// Huffman-coded JPEG spends at least one bit on every unit of up to 32 x 32 dots.
constexpr uint64_t kDeflateBytesPerByte = 1032;
constexpr uint64_t kTgaRunPixelsPerByte = 128;
constexpr uint64_t kJpegUnitsPerByte = 8;

// BMP compression codes whose rows are stored as they are.
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t BI_ALPHABITFIELDS = 6;
constexpr uint32_t BMP_CORE_HEADER_SIZE = 12;

// A PNM header ends within this many bytes, comments and all.
constexpr size_t kPnmHeaderLimit = 4096;

// These build numbers byte by byte, so neither the host's byte order nor the alignment of p
// matters.
uint32_t Le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Le32(const uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }
uint32_t Be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t Be32(const uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }

class cFileBytes {
public:
    // Borrows the stream: whoever opened it closes it, and it must outlive this object. Each read
    // seeks from the start, so reads may come in any order.
    cFileBytes(SDL_RWops* rw, uint64_t size) : m_rw(rw), m_size(size) {}
    uint64_t Size() const { return m_size; }
    // Bytes from offset on; false when the file ends before n of them.
    bool Read(uint64_t offset, void* out, size_t n) const {
        // Compares by subtraction because offset + n could wrap. With size 100 and offset 90, a
        // read of 20 fails as only 10 bytes remain.
        if (offset > m_size || n > m_size - offset) return false;
        return SDL_RWseek(m_rw, static_cast<Sint64>(offset), RW_SEEK_SET) == static_cast<Sint64>(offset) &&
               SDL_RWread(m_rw, out, 1, n) == n;
    }
    // What the file holds after offset.
    uint64_t After(uint64_t offset) const { return offset < m_size ? m_size - offset : 0; }

private:
    SDL_RWops* m_rw;
    uint64_t m_size;
};

// Takes a signed 64-bit side, so negative values and those above 31 bits are refused instead of
// wrapping into range.
bool SideOk(int64_t side) { return side >= 1 && side <= PICTURE_MAX_SIDE; }

bool ReadBmp(const cFileBytes& file, cPictureHeader& out) {
    uint8_t h[34]{};
    // 26 bytes are enough for the short 12-byte header. The longer headers are read again in full
    // below.
    if (!file.Read(0, h, 26)) return false;
    const uint32_t pixelOffset = Le32(h + 10);
    const uint32_t headerSize = Le32(h + 14);
    int64_t width, height;
    uint32_t bitCount, compression = BI_RGB;
    if (headerSize == BMP_CORE_HEADER_SIZE) {
        width = Le16(h + 18);
        height = Le16(h + 20);
        bitCount = Le16(h + 24);
    } else {
        if (!file.Read(0, h, sizeof h)) return false;
        width = static_cast<int32_t>(Le32(h + 18));
        // The sign is taken at 32 bits but the value is held in 64, so negating -2147483648 below
        // cannot overflow.
        height = static_cast<int32_t>(Le32(h + 22));
        bitCount = Le16(h + 28);
        // The compression field ends 20 bytes into the header. A shorter header has none and
        // counts as BI_RGB.
        if (headerSize >= 20) compression = Le32(h + 30);
    }
    height = height < 0 ? -height : height;  // top-down rows
    if (!SideOk(width) || !SideOk(height)) return false;
    if (compression == BI_RGB || compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) {
        // Rows are padded to four bytes: 5 dots at 24 bits are 120 bits, and (120 + 31) / 32 * 4
        // gives 16 bytes. Three such rows need 48 bytes after pixelOffset.
        const uint64_t stride = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
        if (stride * static_cast<uint64_t>(height) > file.After(pixelOffset)) return false;
    }
    out = {PICTURE_BMP, static_cast<int>(width), static_cast<int>(height)};
    return true;
}

bool ReadPng(const cFileBytes& file, cPictureHeader& out) {
    uint8_t h[29];
    // 29 bytes cover the signature (8), the chunk length and type (4 + 4) and the IHDR data (13).
    // IHDR must be the first chunk.
    if (!file.Read(0, h, sizeof h) || std::memcmp(h + 12, "IHDR", 4) != 0) return false;
    const int64_t width = Be32(h + 16), height = Be32(h + 20);
    const uint32_t bitDepth = h[24];
    uint32_t channels;
    switch (h[25]) {
    case 0: channels = 1; break;  // grey
    case 2: channels = 3; break;  // RGB
    case 3: channels = 1; break;  // palette
    case 4: channels = 2; break;  // grey and alpha
    case 6: channels = 4; break;  // RGBA
    default: return false;
    }
    if (!SideOk(width) || !SideOk(height)) return false;
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * channels * bitDepth + 7) / 8;
    // Compares the unpacked rows with the best deflate could do for the whole file. 1000 x 1000
    // RGB at 8 bits is 3000000 bytes, so a file under 2907 bytes is refused.
    if (rowBytes * static_cast<uint64_t>(height) > file.Size() * kDeflateBytesPerByte) return false;
    out = {PICTURE_PNG, static_cast<int>(width), static_cast<int>(height)};
    return true;
}

// C4, C8 and CC lie in the same range but are not frame headers: Huffman tables, a reserved code
// and arithmetic-coding conditions.
bool IsJpegFrameMarker(uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

bool ReadJpeg(const cFileBytes& file, cPictureHeader& out) {
    // Segments up to the frame header; every step moves on by at least one byte.
    uint64_t pos = 2;
    for (;;) {
        uint8_t b;
        if (!file.Read(pos, &b, 1) || b != 0xFF) return false;
        // A marker may be preceded by any number of FF fill bytes. The loop stops at the first
        // other byte, which is the marker code.
        do {
            if (!file.Read(++pos, &b, 1)) return false;
        } while (b == 0xFF);
        const uint8_t marker = b;
        ++pos;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA) return false;                   // no frame before the image data
        uint8_t len[2];
        // The length counts its own two bytes, so less than 2 is invalid.
        if (!file.Read(pos, len, 2) || Be16(len) < 2) return false;
        if (IsJpegFrameMarker(marker)) {
            uint8_t f[6];
            // After the length come the precision, height, width and component count. The
            // components start at pos + 8, three bytes each, with the sampling factors in the
            // middle byte.
            if (!file.Read(pos + 2, f, sizeof f)) return false;
            const int64_t height = Be16(f + 1), width = Be16(f + 3);
            const int components = f[5];
            if (!SideOk(width) || !SideOk(height) || components == 0) return false;
            if (marker <= 0xC2) {  // Huffman-coded, sequential or progressive
                uint32_t hMax = 1, vMax = 1;
                for (int i = 0; i < components; ++i) {
                    uint8_t c[3];
                    if (!file.Read(pos + 8 + 3 * static_cast<uint64_t>(i), c, sizeof c)) return false;
                    // Factors are held to 1..4. A larger one would enlarge the unit, lower the
                    // count below and weaken the check.
                    hMax = std::max(hMax, std::min<uint32_t>(c[1] >> 4, 4));
                    vMax = std::max(vMax, std::min<uint32_t>(c[1] & 15, 4));
                }
                // Counts coding units, rounding up on each side. 1920 x 1080 with factors of 2 has
                // 16-dot units, 120 * 68 = 8160 of them, so the file needs at least 1020 bytes.
                const uint64_t units = static_cast<uint64_t>((width + 8 * hMax - 1) / (8 * hMax)) *
                                       static_cast<uint64_t>((height + 8 * vMax - 1) / (8 * vMax));
                if (units > file.Size() * kJpegUnitsPerByte) return false;
            }
            out = {PICTURE_JPEG, static_cast<int>(width), static_cast<int>(height)};
            return true;
        }
        // Steps over the segment to the next marker: a length of 16 at position 4 leads to
        // position 20.
        pos += Be16(len);
    }
}

bool ReadTga(const cFileBytes& file, cPictureHeader& out) {
    uint8_t h[18];
    if (!file.Read(0, h, sizeof h)) return false;
    const uint32_t idLength = h[0], colorMapType = h[1], imageType = h[2];
    const uint32_t colorMapLength = Le16(h + 5), colorMapEntryBits = h[7];
    const int64_t width = Le16(h + 12), height = Le16(h + 14);
    // Rounds up to whole bytes, so 15-bit pixels take two.
    const uint32_t pixelBytes = (h[16] + 7u) / 8;
    const bool mapped = imageType == 1 || imageType == 9;
    const bool stored = imageType >= 1 && imageType <= 3;
    const bool runs = imageType >= 9 && imageType <= 11;
    // With no signature to rely on, the fields must agree: types 1 to 3 are stored, 9 to 11 are
    // run-coded, and a colour map must be present exactly for types 1 and 9.
    if (colorMapType > 1 || (!stored && !runs) || mapped != (colorMapType == 1)) return false;
    if (!SideOk(width) || !SideOk(height)) return false;
    const uint64_t colorMapBytes = colorMapType ? colorMapLength * ((colorMapEntryBits + 7) / 8) : 0;
    // Pixels follow the header, the ID text and the colour map. With no ID and 256 entries of 24
    // bits they start at 18 + 768 = 786.
    const uint64_t dataStart = sizeof h + idLength + colorMapBytes;
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    const uint64_t held = file.After(dataStart);
    // Stored pixels need their full size. Run-coded ones need at least a byte per 128 pixels, so
    // 640 x 480 takes 2400 bytes or more.
    if (stored ? pixels * pixelBytes > held : pixels > held * kTgaRunPixelsPerByte) return false;
    out = {PICTURE_TGA, static_cast<int>(width), static_cast<int>(height)};
    return true;
}

bool ReadPnm(const cFileBytes& file, cPictureHeader& out) {
    uint8_t h[kPnmHeaderLimit];
    const size_t n = static_cast<size_t>(std::min<uint64_t>(file.Size(), sizeof h));
    if (!file.Read(0, h, n)) return false;
    // ReadHeader has already checked that this character is '1' to '6', which also means the file
    // has at least two bytes.
    const int form = h[1] - '0';  // 1-3 text, 4-6 binary; 1 and 4 bits, 2 and 5 grey, 3 and 6 RGB
    const bool bits = form == 1 || form == 4;
    size_t pos = 2;
    uint64_t values[3] = {0, 0, 0};
    // Bitmaps have no maximum value in the header, so two numbers are read for them and three for
    // the others.
    for (int v = 0; v < (bits ? 2 : 3); ++v) {
        for (;;) {  // white space and comments
            if (pos >= n) return false;
            if (h[pos] == '#') {
                while (pos < n && h[pos] != '\n' && h[pos] != '\r') ++pos;
            } else if (h[pos] == ' ' || (h[pos] >= '\t' && h[pos] <= '\r')) {
                ++pos;
            } else {
                break;
            }
        }
        if (h[pos] < '0' || h[pos] > '9') return false;
        while (pos < n && h[pos] >= '0' && h[pos] <= '9') {
            values[v] = values[v] * 10 + (h[pos++] - '0');
            // Tested after each digit, so a long run of digits stops here before the 64-bit value
            // can overflow.
            if (values[v] > 0xFFFFFFFFu) return false;
        }
    }
    ++pos;  // the one white-space byte before the pixels
    const uint64_t width = values[0], height = values[1], maxValue = bits ? 1 : values[2];
    if (!SideOk(static_cast<int64_t>(width)) || !SideOk(static_cast<int64_t>(height)) || maxValue == 0) return false;
    // Forms 3 and 6 have three samples per pixel. A binary 100 x 50 RGB picture needs 15000 bytes,
    // or 30000 when its maximum is above 255.
    const uint64_t samples = width * height * (form % 3 == 0 ? 3 : 1);
    uint64_t need;
    // Bits are packed eight to a byte and each row starts on a new byte, so a row of 10 dots takes
    // two.
    if (form == 4) need = (width + 7) / 8 * height;
    else if (form >= 5) need = samples * (maxValue > 255 ? 2 : 1);
    else need = samples;  // text: at least one character a sample
    if (need > file.After(pos)) return false;
    out = {PICTURE_PNM, static_cast<int>(width), static_cast<int>(height)};
    return true;
}

bool HasTgaName(const char* path) {
    const size_t n = std::strlen(path);
    return n >= 4 && SDL_strcasecmp(path + n - 4, ".tga") == 0;
}

bool ReadHeader(SDL_RWops* rw, const char* realPath, cPictureHeader& out) {
    const Sint64 size = SDL_RWsize(rw);
    // SDL gives a negative size when it cannot tell. The readers' checks rest on the size, so such
    // a stream is refused.
    if (size <= 0) return false;
    const cFileBytes file(rw, static_cast<uint64_t>(size));
    uint8_t sig[8]{};
    // In a file shorter than eight bytes the rest of sig stays zero and matches no signature.
    file.Read(0, sig, static_cast<size_t>(std::min<Sint64>(size, sizeof sig)));
    out = cPictureHeader{};
    if (sig[0] == 'B' && sig[1] == 'M') return ReadBmp(file, out);
    if (std::memcmp(sig, "\x89PNG\r\n\x1A\n", 8) == 0) return ReadPng(file, out);
    if (sig[0] == 0xFF && sig[1] == 0xD8 && sig[2] == 0xFF) return ReadJpeg(file, out);
    if (sig[0] == 'P' && sig[1] >= '1' && sig[1] <= '6') return ReadPnm(file, out);
    // The name is tried last, so a PNG named ".tga" is still read as a PNG.
    if (HasTgaName(realPath)) return ReadTga(file, out);
    return false;
}

}  // namespace

bool ReadPictureHeader(const char* realPath, cPictureHeader& out) {
    // Cleared before the first return, so a failure leaves PICTURE_NONE and zero sides.
    out = cPictureHeader{};
    if (!realPath) return false;
    SDL_RWops* rw = platform::OpenRealFileStream(realPath);
    if (!rw) return false;
    const bool ok = ReadHeader(rw, realPath, out);
    SDL_RWclose(rw);
    return ok;
}

SDL_Surface* LoadPictureFile(const char* realPath) {
    if (!realPath) return nullptr;
    SDL_RWops* rw = platform::OpenRealFileStream(realPath);
    if (!rw) return nullptr;
    cPictureHeader header;
    SDL_Surface* s = nullptr;
    // The reader of the kind that was checked, on the file that was checked: the library's own
    // guess could take the bytes for another kind with another header.
    if (ReadHeader(rw, realPath, header) && SDL_RWseek(rw, 0, RW_SEEK_SET) == 0) {
        // ReadHeader leaves the stream where its last read ended, while the decoders start at the
        // current position. Hence the seek to 0 just before.
        switch (header.nKind) {
        case PICTURE_BMP: s = IMG_LoadBMP_RW(rw); break;
        case PICTURE_PNG: s = IMG_LoadPNG_RW(rw); break;
        case PICTURE_JPEG: s = IMG_LoadJPG_RW(rw); break;
        case PICTURE_TGA: s = IMG_LoadTGA_RW(rw); break;
        case PICTURE_PNM: s = IMG_LoadPNM_RW(rw); break;
        default: break;
        }
    }
    // These decoders do not close the stream they are given, so it is closed here whether decoding
    // worked or not.
    SDL_RWclose(rw);
    return s;
}

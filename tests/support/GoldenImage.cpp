/*
 * Turns a surface or a PNG file into a flat array of 0xAARRGGBB pixels and reduces that array to
 * values a test can compare: a hash, a box, a count. ReadSurface passes its full height to
 * ReadSurfaceRows, which locks the surface, decodes each pixel by its width in bytes and by the
 * running back-end, and copies row by row. Both that path and ReadPng return a 0 by 0 picture on
 * failure instead of throwing. A surface read depends on globals as they stand at the call:
 * lpDTCon selects Direct3D, otherwise lpDDPalette and PixelFormat give the colours.
 */
#include "tests/support/GoldenImage.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "gfx/DirectDraw.h"
#include "gfx/Display.h"
#include "gfx/PixelConvert.h"
#include "gfx/Surface.h"

namespace testsupport {

uint64_t Picture::Checksum() const {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t p : argb) {
        // Taking the bytes by shifts, blue first and alpha last, keeps the hash the same whatever
        // the byte order of the machine. The size is not hashed, so 2x8 and 4x4 pictures with
        // equal pixel sequences give the same value.
        for (int i = 0; i < 4; ++i) {
            h ^= (p >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    }
    return h;
}

Picture::Box Picture::Bounds(uint32_t background) const {
    // Starts inside out, so the first differing pixel sets all four edges: a lone pixel at (3, 5)
    // gives 3, 5, 4, 6.
    Box b{nWidth, nHeight, 0, 0};
    bool any = false;
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            if (At(x, y) != background) {
                any = true;
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1);
                b.bottom = std::max(b.bottom, y + 1);
            }
    // Without a differing pixel b is still inside out and must not leave the function.
    return any ? b : Box{};
}

int Picture::Count(uint32_t background) const {
    int n = 0;
    for (uint32_t p : argb) n += p != background;
    return n;
}

void Picture::WritePng(const std::string& name) const {
    const char* dir = std::getenv("PLAYER_BUILD_DIR");
    std::error_code tempError;
    const std::filesystem::path root = dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path(tempError);
    const std::filesystem::path folder = root / "golden";
    std::error_code ec;
    // A failure here is only kept in ec; the picture is an aid for a person, so it must not end
    // the test with an exception.
    std::filesystem::create_directories(folder, ec);
    // Shown on a checkerboard so transparent pixels stay visible.
    std::vector<uint32_t> shown(argb.size());
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x) {
            const uint32_t p = At(x, y), a = p >> 24;
            // The board has squares of 4 by 4 pixels in two greys.
            const uint32_t bg = ((x / 4 + y / 4) & 1) ? 0xC0 : 0x80;
            uint32_t out = 0xFF000000u;
            for (int s = 0; s < 24; s += 8) {
                const uint32_t c = (p >> s) & 0xFF;
                // Blends over the board with integer rounding down: c 255 at alpha 128 over 0x80
                // gives (32640 + 16256) / 255 = 191.
                out |= ((c * a + bg * (255 - a)) / 255) << s;
            }
            shown[static_cast<size_t>(y) * nWidth + x] = out;
        }
    // The SDL surface borrows the memory of shown, which therefore has to outlive it.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(shown.data(), nWidth, nHeight, 32, nWidth * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    IMG_SavePNG(s, (folder / (name + ".png")).c_str());
    SDL_FreeSurface(s);
}

Picture ReadPng(const std::string& path) {
    Picture p;
    SDL_Surface* png = IMG_Load(path.c_str());
    if (!png) return p;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(png);
    if (!argb) return p;
    p.nWidth = argb->w;
    p.nHeight = argb->h;
    for (int y = 0; y < argb->h; ++y) {
        // Rows are found by pitch, which may be larger than 4 * w because of padding.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        p.argb.insert(p.argb.end(), row, row + argb->w);
    }
    SDL_FreeSurface(argb);
    return p;
}

Picture ReadSurface(DDSURFACEDATA* sd) { return ReadSurfaceRows(sd, 0, sd->nHeight); }

Picture ReadSurfaceRows(DDSURFACEDATA* sd, int top, int count) {
    Picture pic;
    // Clips the request to the surface: top -2 with count 5 leaves rows 0 to 2.
    const int first = std::max(top, 0), end = std::min(top + count, sd->nHeight);
    if (first >= end) return pic;
    cSurfaceLock lock(sd, g_nDDBpp);
    if (!lock.IsLocked()) return pic;
    pic.nWidth = sd->nWidth;
    pic.nHeight = end - first;
    PALETTEENTRY pal[256]{};
    if (!lpDTCon && g_nDDBpp == 8 && lpDDPalette) lpDDPalette->GetEntries(0, 256, pal);
    D3DFORMAT format = D3DFMT_UNKNOWN;
    if (lpDTCon) {
        DDSURFACEDATA* base = sd;
        // The format comes from the surface behind the alias, and from VirBackBuffer while the
        // virtual back buffer stands in for BackBuffer.
        DDResolveAlias(&base);
        if (lpDTCon->bVirtualBackBuffer && base == &BackBuffer) base = &VirBackBuffer;
        format = base->lpDT->desc.Format;
    }
    const int bpp = lock.BytesPerPixel();
    const PIXELFORMAT& f = PixelFormat;
    const auto argbOf = [&](const uint8_t* p) -> uint32_t {
        switch (bpp) {
        case 1: return 0xFF000000u | pal[p[0]].peRed << 16 | pal[p[0]].peGreen << 8 | pal[p[0]].peBlue;
        case 2: {
            const uint16_t w = *reinterpret_cast<const uint16_t*>(p);
            if (lpDTCon) return UnpackArgb16(format, w);
            // Each channel is scaled so that its maximum becomes 255: with a maximum of 31, 31
            // gives 255 and 16 gives 4080 / 31 = 131.
            const uint32_t r = (w >> f.nRShift) & f.nRMax, g = (w >> f.nGShift) & f.nGMax, b = (w >> f.nBShift) & f.nBMax;
            return 0xFF000000u | (r * 255 / f.nRMax) << 16 | (g * 255 / f.nGMax) << 8 | (b * 255 / f.nBMax);
        }
        case 3: return 0xFF000000u | p[2] << 16 | p[1] << 8 | p[0];
        default: {
            const uint32_t v = *reinterpret_cast<const uint32_t*>(p);
            // DirectDraw and X8R8G8B8 pixels hold no alpha in the top byte, so it is forced to
            // 255; other formats keep theirs.
            return !lpDTCon || format == D3DFMT_X8R8G8B8 ? v | 0xFF000000u : v;
        }
        }
    };
    // The longer plays read a frame every frame: a row at a time into the picture, with no pass that
    // only clears it first.
    std::vector<uint32_t> row(static_cast<size_t>(pic.nWidth));
    pic.argb.reserve(static_cast<size_t>(pic.nWidth) * pic.nHeight);
    for (int y = first; y < end; ++y) {
        const uint8_t* bits = lock.Row<uint8_t>(y);
        uint32_t* out = row.data();
        for (int x = 0; x < pic.nWidth; ++x, bits += bpp) out[x] = argbOf(bits);
        pic.argb.insert(pic.argb.end(), row.begin(), row.end());
    }
    return pic;
}

}  // namespace testsupport

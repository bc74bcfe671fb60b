// Per-pixel conversions between the device formats. Plain loops over rows so the compiler
// vectorises them; every per-pixel path of the layer goes through here.
#pragma once
#include <cstdint>
#include <cstring>

#include "gfx/D3D9.h"

// An ARGB colour in a 16-bit texture format (alpha to one bit by its top bit).
inline uint16_t PackArgb16(D3DFORMAT format, uint32_t argb) {
    const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    if (format == D3DFMT_R5G6B5) return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    const uint32_t a = format == D3DFMT_X1R5G5B5 ? 1u : (argb >> 31);
    return static_cast<uint16_t>(a << 15 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}

// A 16-bit texel as ARGB with 8-bit channels widened by repeating the top bits.
inline uint32_t UnpackArgb16(D3DFORMAT format, uint16_t v) {
    uint32_t a, r, g, b;
    if (format == D3DFMT_R5G6B5) {
        a = 0xFF;
        r = (v >> 11) & 31;
        g = (v >> 5) & 63;
        b = v & 31;
        g = (g << 2) | (g >> 4);
    } else {
        a = (format == D3DFMT_X1R5G5B5 || (v & 0x8000)) ? 0xFF : 0;
        r = (v >> 10) & 31;
        g = (v >> 5) & 31;
        b = v & 31;
        g = (g << 3) | (g >> 2);
    }
    r = (r << 3) | (r >> 2);
    b = (b << 3) | (b >> 2);
    return a << 24 | r << 16 | g << 8 | b;
}

// Pixels equal to the opaque key become transparent black, as the texture loader's colour key does.
inline void KeyArgbRow(const uint32_t* src, uint32_t* dst, int count, uint32_t colorKey) {
    if (colorKey == 0) {
        if (dst != src) std::memcpy(dst, src, static_cast<size_t>(count) * 4);
        return;
    }
    for (int i = 0; i < count; ++i) dst[i] = src[i] == colorKey ? 0u : src[i];
}

inline void StoreArgbRow(const uint32_t* src, uint8_t* dst, int count, D3DFORMAT format) {
    if (D3DFormatBytes(format) == 4) {
        uint32_t* out = reinterpret_cast<uint32_t*>(dst);
        if (format == D3DFMT_X8R8G8B8) {
            for (int i = 0; i < count; ++i) out[i] = src[i] | 0xFF000000u;
        } else {
            std::memcpy(out, src, static_cast<size_t>(count) * 4);
        }
        return;
    }
    uint16_t* out = reinterpret_cast<uint16_t*>(dst);
    if (format == D3DFMT_R5G6B5) {
        for (int i = 0; i < count; ++i) {
            const uint32_t p = src[i];
            out[i] = static_cast<uint16_t>(((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F));
        }
    } else {
        const uint32_t alpha = format == D3DFMT_X1R5G5B5 ? 0x8000u : 0u;
        for (int i = 0; i < count; ++i) {
            const uint32_t p = src[i];
            out[i] = static_cast<uint16_t>(alpha | ((p >> 16) & 0x8000) | ((p >> 9) & 0x7C00) |
                                           ((p >> 6) & 0x03E0) | ((p >> 3) & 0x001F));
        }
    }
}

// Colour effects: half blend, tint and recolour.
#include <algorithm>
#include <cstring>

#include "base/Log.h"
#include "gfx/Effects.h"
#include "gfx/EffectsCore.h"

using namespace fx;

namespace {

// The public functions draw one picture onto another under the display lock, either as a single
// textured quad or pixel by pixel. When QuadPath accepts the two surfaces, the blend or tint is
// packed into a diffuse colour or texture factor for DeviceQuad. Otherwise both surfaces are
// locked, the rectangle is clipped against both, and a loop for the current mode does the
// arithmetic. Recolouring has only the quad form and needs the Direct3D context. All paths return
// 1, including those that draw nothing, so the result does not tell a caller whether pixels
// changed.
constexpr int kHalfAlpha = 128;
// Levels index the two tables below as level - 1, so each use checks the range first. A level
// outside 1-4 gets a picture share of 0 there, which leaves the tint colour alone.
constexpr int kTintLevels = 4;
// Direct3D quad: the share of the picture the texture factor keeps at tint levels 1-4.
constexpr uint32_t kTintQuadAlpha[kTintLevels] = {128, 80, 48, 16};
// Direct3D software: the factor of tint levels 1-4.
constexpr int kTintSoftFactor[kTintLevels] = {128, 64, 32, 16};
// Halving an 8-bit distance this many times leaves it where one more halving would.
constexpr int kHalvingsToSettle = 9;

// Callers shift 255 - alpha into the top byte. Unclamped, an alpha of 300 would give -45, whose
// low byte 0xD3 would come out as a nearly opaque diffuse.
int ClampAlpha(int alpha) { return std::clamp(alpha, 0, 255); }

// floor((a + b) / 2) in every byte at once.
inline uint32_t HalfSum32(uint32_t a, uint32_t b) { return ((a & 0xFEFEFEu) >> 1) + ((b & 0xFEFEFEu) >> 1) + (a & b & 0x010101u); }

// Widening and narrowing of one 16-bit channel between its own width and 8 bits.
struct ChannelScale {
    // 64 entries are enough for a six-bit channel, the green of a 565 layout.
    uint8_t widen[64];
    uint8_t narrow[256];
    void Build(uint32_t max) {
        // Values above max repeat the entry of max, and a channel with max 0 widens to 0 instead
        // of dividing by zero.
        for (uint32_t v = 0; v < 64; ++v) widen[v] = static_cast<uint8_t>(max ? std::min<uint32_t>(v, max) * 255 / max : 0);
        // Both directions truncate, so a round trip may land one lower: with max 31, 16 widens to
        // 131 and narrows to 15.
        for (uint32_t v = 0; v < 256; ++v) narrow[v] = static_cast<uint8_t>(v * max / 255);
    }
};

// Mixes source and destination half and half. The clip holds offsets within the rectangle, so the
// same i and j address both surfaces. Only the palette mode reads the table.
void BlendSoftware(Locks& l, int x, int y, int width, int height, int sx, int sy, int flags, const uint8_t* table) {
    const Clip c = ClipBoth(x, y, width, height, l.dst, sx, sy, l.src);
    if (c.Empty()) return;
    const bool key = (flags & DDEFFECT_COLORKEY) != 0;
    const Mode mode = CurrentMode();
    const int n = c.i1 - c.i0;
    if (mode == Mode::D3D32) {
        for (int j = c.j0; j < c.j1; ++j) {
            uint32_t* d = l.dst.Row<uint32_t>(y + j) + x + c.i0;
            const uint32_t* s = l.src.Row<uint32_t>(sy + j) + sx + c.i0;
            for (int i = 0; i < n; ++i) {
                const uint32_t sp = s[i], dp = d[i];
                // HalfSum32 drops the top bytes, so the written pixel is made opaque here. Bytes
                // 255 and 2 give 128.
                d[i] = key && Transparent32(sp) ? dp : 0xFF000000u | HalfSum32(sp, dp);
            }
        }
    } else if (mode == Mode::D3D16) {
        const Layout16 dl = LayoutOf(l.dst);
        // The source is brought to five bits a channel below. A 565 destination has six-bit green,
        // so source green is doubled before averaging: 31 counts as 62.
        const uint32_t greenScale = l.dst.back565 ? 2 : 1;
        for (int j = c.j0; j < c.j1; ++j) {
            uint16_t* d = l.dst.Row<uint16_t>(y + j) + x + c.i0;
            const uint16_t* s = l.src.Row<uint16_t>(sy + j) + sx + c.i0;
            for (int i = 0; i < n; ++i) {
                uint16_t sp = s[i];
                if (key && Transparent16(sp)) continue;
                // The key test above looks at the stored pixel, so the conversion has to follow
                // it. Afterwards red, green and blue sit at bits 10, 5 and 0, as the shifts below
                // expect.
                if (l.src.back565) sp = BackToTexel(sp);
                const uint32_t dp = d[i];
                const uint32_t r = (((sp >> 10) & 31) + Field(dp, dl.rs, dl.rm)) >> 1;
                const uint32_t g = (((sp >> 5) & 31) * greenScale + Field(dp, dl.gs, dl.gm)) >> 1;
                const uint32_t b = ((sp & 31) + Field(dp, dl.bs, dl.bm)) >> 1;
                d[i] = static_cast<uint16_t>(Pack16(dl, r, g, b));
            }
        }
    } else if (mode == Mode::DD8) {
        for (int j = c.j0; j < c.j1; ++j) {
            uint8_t* d = l.dst.Row<uint8_t>(y + j) + x + c.i0;
            const uint8_t* s = l.src.Row<uint8_t>(sy + j) + sx + c.i0;
            for (int i = 0; i < n; ++i) {
                const uint8_t sp = s[i];
                if (key && sp == 0) continue;
                // Index 0 in the destination counts as empty and takes the source index unchanged.
                // Otherwise the destination picks the table row and the source the column: source
                // 5 on destination 3 reads entry 773.
                d[i] = d[i] == 0 ? sp : table[sp + 256 * d[i]];
            }
        }
    } else if (mode == Mode::DD16) {
        // The destination's layout is used to take apart the source pixels too, so both surfaces
        // must share it.
        const Layout16 lay = LayoutOf(l.dst);
        ChannelScale rs, gs, bs;
        rs.Build(lay.rm);
        gs.Build(lay.gm);
        bs.Build(lay.bm);
        const uint32_t colorKey = g_dwDDColorKey;
        for (int j = c.j0; j < c.j1; ++j) {
            uint16_t* d = l.dst.Row<uint16_t>(y + j) + x + c.i0;
            const uint16_t* s = l.src.Row<uint16_t>(sy + j) + sx + c.i0;
            for (int i = 0; i < n; ++i) {
                const uint32_t sp = s[i], dp = d[i];
                if (key && sp == colorKey) continue;
                // A destination pixel in the key colour holds no picture to mix with, so the
                // source is copied. This happens with or without the colour-key flag.
                if (dp == colorKey) {
                    d[i] = static_cast<uint16_t>(sp);
                    continue;
                }
                // The average is taken at 8 bits and then narrowed. With a maximum of 31, source
                // 31 on destination 0 gives (255 + 0) >> 1 = 127, stored as 15.
                const uint32_t r = rs.narrow[(rs.widen[Field(sp, lay.rs, lay.rm)] + rs.widen[Field(dp, lay.rs, lay.rm)]) >> 1];
                const uint32_t g = gs.narrow[(gs.widen[Field(sp, lay.gs, lay.gm)] + gs.widen[Field(dp, lay.gs, lay.gm)]) >> 1];
                const uint32_t b = bs.narrow[(bs.widen[Field(sp, lay.bs, lay.bm)] + bs.widen[Field(dp, lay.bs, lay.bm)]) >> 1];
                d[i] = static_cast<uint16_t>(Pack16(lay, r, g, b));
            }
        }
    } else if (mode == Mode::DD32) {
        const uint32_t colorKey = g_dwDDColorKey;
        for (int j = c.j0; j < c.j1; ++j) {
            uint32_t* d = l.dst.Row<uint32_t>(y + j) + x + c.i0;
            const uint32_t* s = l.src.Row<uint32_t>(sy + j) + sx + c.i0;
            for (int i = 0; i < n; ++i) {
                const uint32_t sp = s[i], dp = d[i];
                // A key-coloured destination takes the whole source pixel, top byte included; any
                // other keeps its own top byte.
                const uint32_t mixed = dp == colorKey ? sp : ((dp & 0xFF000000u) | HalfSum32(sp, dp));
                // The source key test has the last word: a transparent source pixel leaves the
                // destination alone even where that is key-coloured as well.
                d[i] = key && sp == colorKey ? dp : mixed;
            }
        }
    }
}

// Per channel: what tinting does to every value the channel can hold.
struct TintTables {
    // Only the 16-bit modes fill these: 32 entries a channel in D3D16, the channel's maximum plus
    // one in DD16.
    uint8_t r[256], g[256], b[256];
};

// One level halves the distance to the colour, level times (values stop changing after a few).
void BuildHalvingTable(uint8_t* out, int values, int level, uint32_t colour, const uint8_t* widen,
                       const uint8_t* narrow) {
    // The colour must be in the same units as ch: 8-bit when widen is given, the channel's own
    // width when it is null.
    for (int v = 0; v < values; ++v) {
        uint32_t ch = widen ? widen[v] : static_cast<uint32_t>(v);
        for (int k = 0; k < level; ++k) {
            const uint32_t next = (ch + colour) >> 1;
            // Truncation makes a value rising to the colour settle one below it. From 0 towards
            // 100 it runs 50, 75, 87, 93, 96, 98, 99 and stays there, so further levels can be
            // skipped.
            if (next == ch) break;
            ch = next;
        }
        out[v] = static_cast<uint8_t>(narrow ? narrow[ch] : ch);
    }
}

// Fills the table with the share of v that the level keeps plus the remaining share of the colour.
// At level 2 the factor is 64, so v = 31 towards 0 gives 7.78, stored as 7.
void BuildFloatTable(uint8_t* out, int values, int level, uint32_t colour) {
    const int factor = level >= 1 && level <= kTintLevels ? kTintSoftFactor[level - 1] : 0;
    const float t = static_cast<float>(factor) * (1.0f / 255.0f);
    for (int v = 0; v < values; ++v) {
        // Level 1 uses the exact half because 128/255 is slightly more: 10 towards 20 gives 15
        // here, but the float form would give 14.98 and truncate to 14.
        if (level == 1) {
            out[v] = static_cast<uint8_t>((static_cast<uint32_t>(v) + colour) >> 1);
        } else {
            const float s = static_cast<float>(v);
            const float c = static_cast<float>(colour);
            const float mixed = s * t + (1.0f - t) * c;
            out[v] = static_cast<uint8_t>(static_cast<int>(mixed));
        }
    }
}

// Level halvings towards t give floor((v + (2^level − 1)·t) / 2^level) in one step, per channel; from
// nine halvings on a channel no longer moves.
__attribute__((target_clones("avx2", "default")))
void HalveRow32(const uint32_t* __restrict s, uint32_t* __restrict d, int n, uint32_t target, int level, bool key,
                uint32_t colorKey) {
    // The clamp keeps the shift below the 32-bit width and the products small, at most 511 * 255.
    // Example: 200 towards 100 at level 2 is (200 + 300) >> 2 = 125, the same as stepping 150,
    // 125.
    const int shift = std::clamp(level, 0, kHalvingsToSettle);
    const uint32_t times = (1u << shift) - 1;
    const uint32_t addR = times * ((target >> 16) & 0xFF), addG = times * ((target >> 8) & 0xFF),
                   addB = times * (target & 0xFF);
    for (int i = 0; i < n; ++i) {
        const uint32_t sp = s[i], dp = d[i];
        const uint32_t r = (((sp >> 16) & 0xFF) + addR) >> shift;
        const uint32_t g = (((sp >> 8) & 0xFF) + addG) >> shift;
        const uint32_t b = ((sp & 0xFF) + addB) >> shift;
        // All ones for a transparent pixel and all zeros otherwise. The next line selects with
        // this mask instead of branching, which keeps the loop easy to vectorise.
        const uint32_t keep = 0u - static_cast<uint32_t>(key & (sp == colorKey));
        d[i] = (dp & keep) | (((dp & 0xFF000000u) | r << 16 | g << 8 | b) & ~keep);
    }
}

// s·t + (1 − t)·c per channel in float, truncated (base holds (1 − t)·c of each channel).
__attribute__((target_clones("avx2", "default")))
void MixRow32(const uint32_t* __restrict s, uint32_t* __restrict d, int n, float t, float baseR, float baseG,
              float baseB, bool key) {
    for (int i = 0; i < n; ++i) {
        const uint32_t sp = s[i], dp = d[i];
        // At level 2, t is 64/255, so 200 towards 100 is 50.2 + 74.9 = 125.1, cut to 125.
        const uint32_t r = static_cast<uint32_t>(static_cast<int32_t>(static_cast<float>((sp >> 16) & 0xFF) * t + baseR));
        const uint32_t g = static_cast<uint32_t>(static_cast<int32_t>(static_cast<float>((sp >> 8) & 0xFF) * t + baseG));
        const uint32_t b = static_cast<uint32_t>(static_cast<int32_t>(static_cast<float>(sp & 0xFF) * t + baseB));
        const uint32_t keep = 0u - static_cast<uint32_t>(key & Transparent32(sp));
        // The destination's top byte survives the tint, unlike in the 32-bit Direct3D blend, which
        // sets it to 255.
        d[i] = (dp & keep) | (((dp & 0xFF000000u) | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF)) & ~keep);
    }
}

// Writes the tinted source over the destination; destination colours are not mixed in. The palette
// mode works from palNum and the table, the other modes from colour.
void TintSoftware(Locks& l, int x, int y, int width, int height, int sx, int sy, int flags, const PALETTEENTRY& colour,
                  int palNum, const uint8_t* table, int level) {
    const Clip c = ClipBoth(x, y, width, height, l.dst, sx, sy, l.src);
    if (c.Empty()) return;
    const bool key = (flags & DDEFFECT_COLORKEY) != 0;
    const Mode mode = CurrentMode();
    const int n = c.i1 - c.i0;
    TintTables t{};
    if (mode == Mode::D3D32) {
        // Level 1 is the integer half sum, which the float form gives exactly with t = 1/2.
        const int factor = level >= 1 && level <= kTintLevels ? kTintSoftFactor[level - 1] : 0;
        // This float hides the table set t declared above, which this mode does not use.
        const float t = level == 1 ? 0.5f : static_cast<float>(factor) * (1.0f / 255.0f);
        const float rest = 1.0f - t;
        for (int j = c.j0; j < c.j1; ++j)
            MixRow32(l.src.Row<uint32_t>(sy + j) + sx + c.i0, l.dst.Row<uint32_t>(y + j) + x + c.i0, n, t,
                     rest * static_cast<float>(colour.peRed), rest * static_cast<float>(colour.peGreen),
                     rest * static_cast<float>(colour.peBlue), key);
    } else if (mode == Mode::D3D16) {
        // Computed in the texture layout (five bits a channel).
        BuildFloatTable(t.r, 32, level, colour.peRed * 31u / 255);
        // The 8-bit palette colour is cut to five bits to match the table's index: 200 becomes 24.
        BuildFloatTable(t.g, 32, level, colour.peGreen * 31u / 255);
        BuildFloatTable(t.b, 32, level, colour.peBlue * 31u / 255);
        const Layout16 dl = LayoutOf(l.dst);
        const uint32_t greenScale = l.dst.back565 ? 2 : 1;
        for (int j = c.j0; j < c.j1; ++j) {
            uint16_t* d = l.dst.Row<uint16_t>(y + j) + x + c.i0;
            const uint16_t* s = l.src.Row<uint16_t>(sy + j) + sx + c.i0;
            for (int i = 0; i < n; ++i) {
                uint16_t sp = s[i];
                if (key && Transparent16(sp)) continue;
                // A source in the back buffer's 565 layout is converted first, so the five-bit
                // fields below line up with the 32-entry tables.
                if (l.src.back565) sp = BackToTexel(sp);
                d[i] = static_cast<uint16_t>(
                    Pack16(dl, t.r[(sp >> 10) & 31], t.g[(sp >> 5) & 31] * greenScale, t.b[sp & 31]));
            }
        }
    } else if (mode == Mode::DD8) {
        // The tint is worked out once per palette index, so each pixel then costs a single lookup
        // whatever the level.
        uint8_t map[256];
        for (int v = 0; v < 256; ++v) {
            uint32_t idx = static_cast<uint32_t>(v);
            for (int k = 0; k < level; ++k) {
                // Each level replaces the index by the table's mix of it with the tint index:
                // index 5 with palNum 3 reads entry 1283. An index that maps to itself ends the
                // walk early.
                const uint32_t next = table[idx * 256 + static_cast<uint32_t>(palNum)];
                if (next == idx) break;
                idx = next;
            }
            map[v] = static_cast<uint8_t>(idx);
        }
        const uint32_t colorKey = g_dwDDColorKey;
        for (int j = c.j0; j < c.j1; ++j) {
            uint8_t* d = l.dst.Row<uint8_t>(y + j) + x + c.i0;
            const uint8_t* s = l.src.Row<uint8_t>(sy + j) + sx + c.i0;
            for (int i = 0; i < n; ++i) {
                if (key && s[i] == colorKey) continue;
                d[i] = map[s[i]];
            }
        }
    } else if (mode == Mode::DD16) {
        const Layout16 lay = LayoutOf(l.dst);
        ChannelScale rs, gs, bs;
        rs.Build(lay.rm);
        gs.Build(lay.gm);
        bs.Build(lay.bm);
        // The palette holds the display's channel values in this mode.
        BuildHalvingTable(t.r, static_cast<int>(lay.rm) + 1, level, rs.widen[std::min<uint32_t>(colour.peRed, lay.rm)], rs.widen, rs.narrow);
        // The cap holds the palette value to the channel's maximum before it indexes widen. Colour
        // and pixel values are then both 8-bit while they are halved.
        BuildHalvingTable(t.g, static_cast<int>(lay.gm) + 1, level, gs.widen[std::min<uint32_t>(colour.peGreen, lay.gm)], gs.widen, gs.narrow);
        BuildHalvingTable(t.b, static_cast<int>(lay.bm) + 1, level, bs.widen[std::min<uint32_t>(colour.peBlue, lay.bm)], bs.widen, bs.narrow);
        const uint32_t colorKey = g_dwDDColorKey;
        for (int j = c.j0; j < c.j1; ++j) {
            uint16_t* d = l.dst.Row<uint16_t>(y + j) + x + c.i0;
            const uint16_t* s = l.src.Row<uint16_t>(sy + j) + sx + c.i0;
            for (int i = 0; i < n; ++i) {
                const uint32_t sp = s[i];
                if (key && sp == colorKey) continue;
                d[i] = static_cast<uint16_t>(Pack16(lay, t.r[Field(sp, lay.rs, lay.rm)], t.g[Field(sp, lay.gs, lay.gm)],
                                                    t.b[Field(sp, lay.bs, lay.bm)]));
            }
        }
    } else if (mode == Mode::DD32) {
        // Packed red, green, blue from the top down, the order in which HalveRow32 takes it apart.
        const uint32_t target = uint32_t(colour.peRed) << 16 | uint32_t(colour.peGreen) << 8 | colour.peBlue;
        for (int j = c.j0; j < c.j1; ++j)
            HalveRow32(l.src.Row<uint32_t>(sy + j) + sx + c.i0, l.dst.Row<uint32_t>(y + j) + x + c.i0, n, target, level,
                       key, g_dwDDColorKey);
    }
}

// The source rectangle of a quad, mirrored as its alias maps it.
void MappedSource(DDSURFACEDATA* src, int* sx, int* sy, int* w, int* h) { DDMapMirrorRect(src, sx, sy, w, h); }

}  // namespace

// nAlpha affects only the quad, where 0 gives full diffuse alpha and 255 gives none. The software
// path always mixes half and half, and only that path uses nFlags and the blend table.
uint8_t DDBlendBlt(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* lpSrcSD, int nSrcX,
                   int nSrcY, int nFlags, const uint8_t* lpBlendTable, int nAlpha) {
    DDGuard guard(DDMutex());
    if (!lpDstSD || !lpSrcSD || nWidth <= 0 || nHeight <= 0) return 1;
    if (QuadPath(lpDstSD, lpSrcSD)) {
        // Copies, because the mapping rewrites them through pointers while the destination still
        // needs the original width and height.
        int sx = nSrcX, sy = nSrcY, w = nWidth, h = nHeight;
        MappedSource(lpSrcSD, &sx, &sy, &w, &h);
        // White leaves the texture's colours unchanged under modulation, so only the alpha acts:
        // nAlpha 128 gives 0x7FFFFFFF.
        const uint32_t diffuse = static_cast<uint32_t>(255 - ClampAlpha(nAlpha)) << 24 | 0xFFFFFFu;
        DeviceQuad(lpDstSD, lpSrcSD, x, y, nWidth, nHeight, sx, sy, w, h,
                   {D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTOP_MODULATE, diffuse, 0});
        return 1;
    }
    // Declared after the guard and therefore destroyed before it, while the display lock is still
    // held.
    Locks l(lpDstSD, lpSrcSD);
    if (!l.Ok()) return 1;
    BlendSoftware(l, x, y, nWidth, nHeight, nSrcX, nSrcY, nFlags, lpBlendTable ? lpBlendTable : BlendTable);
    return 1;
}

// Takes no lock itself, as DDBlendBlt does. The alpha of 128 makes the quad's diffuse alpha 127,
// close to the software half.
uint8_t DDBlendBlt50(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* lpSrcSD,
                     int nSrcX, int nSrcY, int nFlags, const uint8_t* lpBlendTable) {
    return DDBlendBlt(lpDstSD, x, y, nWidth, nHeight, lpSrcSD, nSrcX, nSrcY, nFlags, lpBlendTable, kHalfAlpha);
}

uint8_t DDTintBlt(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* lpSrcSD, int nSrcX,
                  int nSrcY, int nFlags, const PALETTEENTRY* lpPalette, const uint8_t* lpBlendTable, int nPalNum,
                  int nLevel, void*) {
    DDGuard guard(DDMutex());
    if (!lpDstSD || !lpSrcSD || nWidth <= 0 || nHeight <= 0) return 1;
    // A palette number from effect data outside the palette has no colour: nothing to tint towards.
    if (nPalNum < 0 || nPalNum >= DD_PALETTE_SIZE) return 1;
    // A reference into the palette, not a copy, so a caller's palette must stay valid for the
    // whole call. The range check above has to come first.
    const PALETTEENTRY& colour = (lpPalette ? lpPalette : PaletteBackup)[nPalNum];
    if (QuadPath(lpDstSD, lpSrcSD)) {
        int sx = nSrcX, sy = nSrcY, w = nWidth, h = nHeight;
        MappedSource(lpSrcSD, &sx, &sy, &w, &h);
        // The quad's shares differ from the software factors beyond level 1: level 2 keeps 80 of
        // 255 here, but 64 there.
        const uint32_t keep = nLevel >= 1 && nLevel <= kTintLevels ? kTintQuadAlpha[nLevel - 1] : 0;
        // The share goes in the top byte and the colour below it, because D3DTOP_BLENDFACTORALPHA
        // weighs its two arguments by the factor's alpha. Level 2 towards pure red is 0x50FF0000.
        const uint32_t factor = keep << 24 | uint32_t(colour.peRed) << 16 | uint32_t(colour.peGreen) << 8 | colour.peBlue;
        DeviceQuad(lpDstSD, lpSrcSD, x, y, nWidth, nHeight, sx, sy, w, h,
                   {D3DTOP_BLENDFACTORALPHA, D3DTA_TFACTOR, D3DTOP_SELECTARG1, 0xFFFFFFFFu, factor});
        return 1;
    }
    Locks l(lpDstSD, lpSrcSD);
    if (!l.Ok()) return 1;
    TintSoftware(l, x, y, nWidth, nHeight, nSrcX, nSrcY, nFlags, colour, nPalNum,
                 lpBlendTable ? lpBlendTable : BlendTable, nLevel);
    return 1;
}

// Multiplies the source by the given colour and draws it over the destination with an alpha of 255
// - nAlpha. The four unnamed parameters are the rectangle, which has no effect.
int DDChangeColorBlt(DDSURFACEDATA* lpDstSD, int, int, int, int, DDSURFACEDATA* lpSrcSD, int nAlpha, uint8_t bRed,
                     uint8_t bGreen, uint8_t bBlue) {
    DDGuard guard(DDMutex());
    // Without the Direct3D context the call only logs that it is unsupported under DirectDraw.
    // This is tested before the surfaces, so the message appears even for null ones.
    if (!lpDTCon) {
        DebugLog("%s", "DDrawでは DDChangeColor(DDSURFACEDATA *lpDstSD,int x,int y,int nWidth,int nHeight,int nAlpha,BYTE "
                       "bRed,BYTE bGreen,BYTE bBlue) は未対応");
        return 1;
    }
    if (!lpDstSD || !lpSrcSD) return 1;
    // The whole destination is always covered, whatever the rectangle says; a texture drawn onto
    // itself is read as it was before the quad.
    DDSURFACEDATA* dst = Resolve(lpDstSD);
    const uint32_t diffuse = static_cast<uint32_t>(255 - ClampAlpha(nAlpha)) << 24 | uint32_t(bRed) << 16 |
                             uint32_t(bGreen) << 8 | bBlue;
    // The source rectangle has the destination's size, so the picture is read from its top-left
    // corner without scaling, whatever the source's own size.
    DeviceQuad(lpDstSD, lpSrcSD, 0, 0, dst->nWidth, dst->nHeight, 0, 0, dst->nWidth, dst->nHeight,
               {D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTOP_MODULATE, diffuse, 0});
    return 1;
}

// Recolours a surface in place by passing it as both source and destination. The rectangle is
// handed on but ignored, so the whole surface changes.
int DDChangeColor(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, int nAlpha, uint8_t bRed,
                  uint8_t bGreen, uint8_t bBlue) {
    return DDChangeColorBlt(lpDstSD, x, y, nWidth, nHeight, lpDstSD, nAlpha, bRed, bGreen, bBlue);
}

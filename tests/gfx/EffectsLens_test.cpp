// The lens against its definition computed pixel by pixel, over many random placements on every
// back-end and depth, so any difference in a rounding, a bound or a transparency rule shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "gfx/Display.h"
#include "gfx/Effects.h"
#include "gfx/Palette.h"
#include "support/GfxFixtures.h"

namespace testsupport::modes {

namespace {

struct Lens {
    int cx, cy, r, depth, scx, scy;
    bool keyFlag, clear;
};

struct LensPicture {
    int width, height;
    std::vector<uint32_t> pixels;
    uint32_t At(int64_t x, int64_t y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

// Every destination pixel in the lens's square, from the definition: s = √(R² − di² − dj²) and the
// source offset trunc(d · depth / s + 0.5) per axis, the distance itself where s is 0.
std::vector<uint32_t> ReferenceLens(const EffectMode& mode, const LensPicture& src, const LensPicture& dst, const Lens& l,
                                    uint32_t colorKey) {
    std::vector<uint32_t> out = dst.pixels;
    const int64_t r = l.r, b = l.depth;
    const int64_t bigR = static_cast<int64_t>(std::sqrt(double(b) * double(b) + double(r) * double(r)));
    const bool d3d32 = mode.nDirect3D && mode.nBpp == 32;
    for (int y = 0; y < dst.height; ++y) {
        for (int x = 0; x < dst.width; ++x) {
            const int64_t di = int64_t{y} - l.cy, dj = int64_t{x} - l.cx;
            if (di < -r || di > r || dj < -r || dj > r) continue;
            uint32_t& o = out[static_cast<size_t>(y) * dst.width + x];
            if (di * di + dj * dj > r * r) {
                if (d3d32 && l.clear) o = 0;
                continue;
            }
            const double s = std::sqrt(static_cast<double>(bigR * bigR - di * di - dj * dj));
            int64_t ox = dj, oy = di;
            if (s != 0) {
                ox = static_cast<int64_t>(static_cast<double>(dj * b) / s + 0.5);
                oy = static_cast<int64_t>(static_cast<double>(di * b) / s + 0.5);
            }
            const int64_t qx = l.scx + ox, qy = l.scy + oy;
            bool drawn = qx >= 0 && qy >= 0 && qx < src.width && qy < src.height;
            uint32_t p = 0;
            if (drawn) {
                p = src.At(qx, qy);
                if (!mode.nDirect3D) drawn = p != colorKey;
                else if (mode.nBpp == 32) drawn = (p >> 24) != 0;
                else drawn = !l.keyFlag || (p & 0xA000u) != 0;
            }
            if (drawn) o = p;
            else if (d3d32 && l.clear) o = 0;
        }
    }
    return out;
}

// Pixels of the depth, some of them transparent (key colour or transparent texel) when asked.
LensPicture RandomPicture(std::mt19937& rng, const EffectMode& mode, int width, int height, bool transparentOnes,
                      uint32_t colorKey) {
    LensPicture pic{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
    const uint32_t mask = mode.nBpp == 8 ? 0xFFu : mode.nBpp == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    for (uint32_t& p : pic.pixels) {
        p = rng() & mask;
        if (mode.nDirect3D && mode.nBpp == 32) p |= 0xFF000000u;
        if (mode.nDirect3D && mode.nBpp == 16) p |= 0x8000u;
        if (!mode.nDirect3D && mode.nBpp == 32) p &= 0xFFFFFFu;
        if (!transparentOnes || rng() % 5 != 0) continue;
        if (!mode.nDirect3D) p = colorKey;
        else if (mode.nBpp == 32) p &= 0xFFFFFFu;
        else p &= 0x5FFFu;
    }
    return pic;
}

int Pick(std::mt19937& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

TEST(EffectsLensExact, MatchesTheDefinitionEverywhere) {
    const EffectMode kModes[] = {kD3D32, kD3D16, kDD8, kDD16, kDD32};
    std::mt19937 rng(20261214);
    for (const EffectMode& mode : kModes) {
        DisplayRun display(mode);
        ASSERT_TRUE(display.Started()) << mode.szName;
        for (int round = 0; round < 150; ++round) {
            Lens l{};
            const int kind = round % 6;
            // Small, mid-sized and screen-sized radii; depths from 0 past the radius.
            l.r = kind == 0 ? Pick(rng, 0, 2) : kind < 4 ? Pick(rng, 3, 30) : kind == 4 ? Pick(rng, 30, 120) : 240;
            l.depth = Pick(rng, 0, l.r + 40);
            if (round % 7 == 0) l.depth = Pick(rng, 0, 3);
            const bool screen = kind == 5;
            const int sw = screen ? 640 : Pick(rng, 1, 48), sh = screen ? 480 : Pick(rng, 1, 48);
            const int dw = screen ? 640 : Pick(rng, 1, 48), dh = screen ? 480 : Pick(rng, 1, 48);
            // Centres inside, near the edges and outside the surfaces.
            l.cx = Pick(rng, -l.r - 3, dw + l.r + 2);
            l.cy = Pick(rng, -l.r - 3, dh + l.r + 2);
            l.scx = round % 3 == 0 ? Pick(rng, 0, 1) * (sw - 1) + Pick(rng, -2, 2) : Pick(rng, -4, sw + 3);
            l.scy = round % 4 == 0 ? Pick(rng, 0, 1) * (sh - 1) + Pick(rng, -2, 2) : Pick(rng, -4, sh + 3);
            l.keyFlag = rng() % 2 != 0;
            l.clear = rng() % 2 != 0;
            const bool transparentOnes = rng() % 3 != 0;
            const uint32_t colorKey = mode.nBpp == 8 ? 7u : mode.nBpp == 16 ? 0xF81Fu : 0x00FF00FFu;
            g_dwDDColorKey = colorKey;
            const LensPicture src = RandomPicture(rng, mode, sw, sh, transparentOnes, colorKey);
            const LensPicture dst = RandomPicture(rng, mode, dw, dh, false, colorKey);
            TestSurface s(sw, sh, 0), d(dw, dh, 0);
            s.SetPixels(src.pixels);
            d.SetPixels(dst.pixels);
            const int bigR = static_cast<int>(std::sqrt(double(l.depth) * l.depth + double(l.r) * l.r));
            const uint8_t expectedResult = l.depth >= bigR ? 0 : 1;
            ASSERT_EQ(DDLensBlt(d.Sd(), l.cx, l.cy, l.r, l.depth, s.Sd(), l.scx, l.scy, l.keyFlag ? 1 : 0,
                                l.clear ? 1 : 0, nullptr),
                      expectedResult);
            const std::vector<uint32_t> expected =
                expectedResult ? ReferenceLens(mode, src, dst, l, colorKey) : dst.pixels;
            ASSERT_EQ(d.Pixels(), expected) << mode.szName << " round " << round << ": centre " << l.cx << ","
                                            << l.cy << " radius " << l.r << " depth " << l.depth << " source centre "
                                            << l.scx << "," << l.scy << " surfaces " << sw << "x" << sh << " -> " << dw
                                            << "x" << dh << " flags " << l.keyFlag << " clear " << l.clear;
        }
    }
}

// Radius 72, depth 77 (R = 105) has 35 · 77 / 98 = 27.5 exactly at the offset (35, 14), where any
// reciprocal or fused shortcut rounds to 27 instead of 28. The whole circle and strips of columns
// and rows, so that both quotients meet each width of step the offsets are computed in.
TEST(EffectsLensExact, HalfwayQuotientsRoundUp) {
    struct Case {
        int dw, dh, cx, cy;
    };
    const Case kCases[] = {
        {160, 160, 80, 80}, {3, 160, -33, 80}, {3, 160, -12, 80}, {12, 160, -3, 80}, {160, 3, 80, -33},
        {37, 160, -1, 80}};
    std::mt19937 rng(5);
    for (const EffectMode& mode : {kD3D32, kDD32}) {
        DisplayRun display(mode);
        ASSERT_TRUE(display.Started()) << mode.szName;
        g_dwDDColorKey = 0x00FF00FFu;
        const LensPicture src = RandomPicture(rng, mode, 200, 200, false, 0x00FF00FFu);
        TestSurface s(200, 200, 0);
        s.SetPixels(src.pixels);
        for (const Case& c : kCases) {
            const Lens l{c.cx, c.cy, 72, 77, 100, 100, true, true};
            const LensPicture dst = RandomPicture(rng, mode, c.dw, c.dh, false, 0x00FF00FFu);
            TestSurface d(c.dw, c.dh, 0);
            d.SetPixels(dst.pixels);
            ASSERT_EQ(DDLensBlt(d.Sd(), l.cx, l.cy, l.r, l.depth, s.Sd(), l.scx, l.scy, 1, 1, nullptr), 1);
            EXPECT_EQ(d.Pixels(), ReferenceLens(mode, src, dst, l, 0x00FF00FFu))
                << mode.szName << " " << c.dw << "x" << c.dh << " centre " << c.cx << "," << c.cy;
        }
    }
}

// Radii and depths far beyond a screen, the centre placed so the rim crosses the surfaces: the
// offsets grow past any surface and must neither wrap round nor land inside.
TEST(EffectsLensExact, HugeRadiiAndDepths) {
    std::mt19937 rng(77);
    for (const EffectMode& mode : {kD3D32, kDD32}) {
        DisplayRun display(mode);
        ASSERT_TRUE(display.Started()) << mode.szName;
        for (int round = 0; round < 40; ++round) {
            Lens l{};
            l.r = Pick(rng, 1 << 16, 1 << 26);
            l.depth = round % 2 ? Pick(rng, 0, 50) : Pick(rng, 1 << 10, 1 << 24);
            // The centre a little past the left or right edge of the square, so that both the rim and
            // the middle of a row can fall on the destination.
            l.cx = round % 3 == 0 ? 16 : round % 3 == 1 ? -l.r + Pick(rng, 0, 20) : l.r + Pick(rng, -20, 20);
            l.cy = Pick(rng, -4, 36);
            l.scx = Pick(rng, -3, 34);
            l.scy = Pick(rng, -3, 34);
            l.clear = rng() % 2 != 0;
            g_dwDDColorKey = 0x00FF00FFu;
            const LensPicture src = RandomPicture(rng, mode, 32, 32, true, 0x00FF00FFu);
            const LensPicture dst = RandomPicture(rng, mode, 32, 32, false, 0x00FF00FFu);
            TestSurface s(32, 32, 0), d(32, 32, 0);
            s.SetPixels(src.pixels);
            d.SetPixels(dst.pixels);
            ASSERT_EQ(DDLensBlt(d.Sd(), l.cx, l.cy, l.r, l.depth, s.Sd(), l.scx, l.scy, 1, l.clear ? 1 : 0, nullptr),
                      1);
            ASSERT_EQ(d.Pixels(), ReferenceLens(mode, src, dst, l, 0x00FF00FFu))
                << mode.szName << " centre " << l.cx << "," << l.cy << " radius " << l.r << " depth " << l.depth;
        }
    }
}

}  // namespace

}  // namespace testsupport::modes

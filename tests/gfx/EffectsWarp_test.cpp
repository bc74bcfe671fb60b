// Blur, mosaic, circular window, lens and rotation on every back-end and depth, pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "gfx/Display.h"
#include "gfx/Effects.h"
#include "gfx/Palette.h"
#include "support/GfxFixtures.h"

namespace testsupport::modes {

namespace {

// The fourth byte is zero and the reference functions compare all 32 bits, so a DirectDraw pixel
// counts as transparent only if its fourth byte is zero too.
constexpr uint32_t kKey32 = 0x00FF00FF;

// Pixels that differ from one another; opaque in Direct3D 32-bit.
std::vector<uint32_t> Pattern(int count, uint32_t seed, uint32_t mask, uint32_t opaque) {
    std::vector<uint32_t> out(static_cast<size_t>(count));
    uint32_t state = seed;
    for (auto& p : out) {
        // Unsigned arithmetic wraps modulo 2^32, so a seed gives the same picture on every run.
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after very few steps, so they are shifted out.
        // That leaves 24 bits: the top byte of a pixel comes from opaque alone, even with a mask
        // of 0xFFFFFFFF.
        p = ((state >> 8) & mask) | opaque;
    }
    return out;
}

// A 32-bit picture whose every nth pixel is transparent: alpha 0 in Direct3D, the colour key in DirectDraw.
std::vector<uint32_t> Picture32(int count, uint32_t seed, size_t every, bool direct3D) {
    std::vector<uint32_t> out = Pattern(count, seed, 0xFFFFFF, direct3D ? 0xFF000000u : 0);
    // Pixel 0 is transparent whatever the step, and a step larger than the picture leaves it the
    // only one. In Direct3D only the alpha goes; the colour bits stay, so a routine that wrongly
    // summed a transparent texel would show a different average.
    for (size_t k = 0; k < out.size(); k += every) out[k] = direct3D ? out[k] & 0xFFFFFFu : kKey32;
    return out;
}

// ---- blur ----

TEST(EffectsBlur, HalfWindowOneAveragesFourNeighbours) {
    struct Case {
        EffectMode mode;
        uint32_t a, b, c, d;  // (0,0), (1,0), (0,1), (1,1)
        uint32_t expected;    // at (1,1)
    };
    // Each channel is averaged separately and rounded down. The fifth bits in Direct3D 16-bit give
    // (1 + 2 + 3 + 5) / 4 = 2; in DirectDraw 16-bit green has six bits from bit 5, (1 + 3 + 5 + 8)
    // / 4 = 4.
    const Case kCases[] = {
        {kD3D32, 0xFF100000u, 0xFF200000u, 0xFF300000u, 0xFF410000u, 0xFF280000u},  // 161 / 4
        {kDD32, 0xAA100000u, 0x200000u, 0x300000u, 0x410000u, 0x280000u},  // the fourth byte of the destination stays
        {kD3D16, 0x8000 | 1 << 10, 0x8000 | 2 << 10, 0x8000 | 3 << 10, 0x8000 | 5 << 10, 0x8000 | 2 << 10},
        {kDD16, 1 << 11 | 1 << 5, 2 << 11 | 3 << 5, 3 << 11 | 5 << 5, 5 << 11 | 8 << 5, 2 << 11 | 4 << 5},
    };
    for (const Case& c : kCases) {
        // Declared before the surfaces, so it is destroyed after them at the end of each pass. The
        // other tests keep the same order.
        DisplayRun display(c.mode);
        TestSurface s(2, 2, 0), d(2, 2, 0);
        s.SetPixels({c.a, c.b, c.c, c.d});
        // A half window of 1 spans the pixel before and the pixel itself, not the one after. At
        // (1,1) that is columns 0 and 1 of rows 0 and 1, all four pixels; at (0,0) only the pixel
        // itself is left inside the rectangle.
        EXPECT_EQ(DDBlurBlt(d.Sd(), 0, 0, 2, 2, 1, 1, s.Sd(), 0, 0, 0, nullptr), 1);
        EXPECT_EQ(d.Get(1, 1), c.expected) << c.mode.szName;
        // DirectDraw 32-bit takes the fourth byte from the destination, which was filled with 0,
        // so the 0xAA of the source must not arrive. The other modes give back the source pixel
        // whole.
        EXPECT_EQ(d.Get(0, 0), c.mode.nDirect3D && c.mode.nBpp == 32 ? c.a : (c.mode.nBpp == 32 ? c.a & 0xFFFFFFu : c.a))
            << c.mode.szName << ": a window of one pixel is that pixel";
    }
}

// The window sum from its definition, recomputed for every pixel.
// Direct3D: transparent texels have alpha 0 and a written pixel gets alpha 255; DirectDraw: the
// colour key is transparent and the destination keeps its fourth byte.
void ReferenceBlur(const std::vector<uint32_t>& src, int sw, int sh, std::vector<uint32_t>& dst, int dw, int dh, int x,
                   int y, int w, int h, int hw, int hh, int sx, int sy, bool key, bool direct3D = false) {
    auto inSrc = [&](int i, int j) { return sx + i >= 0 && sy + j >= 0 && sx + i < sw && sy + j < sh; };
    auto at = [&](int i, int j) { return src[static_cast<size_t>(sy + j) * sw + sx + i]; };
    auto transparent = [&](uint32_t p) { return key && (direct3D ? (p >> 24) == 0 : p == kKey32); };
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            // A pixel is written only where both its destination and its own source position
            // exist. The window below is clipped by the rectangle and the source, not by the
            // destination, so pixels that land off the destination still count in their
            // neighbours' averages.
            if (x + i < 0 || y + j < 0 || x + i >= dw || y + j >= dh || !inSrc(i, j)) continue;
            // A transparent pixel stays undrawn even when its neighbours are opaque; the blur does
            // not spread into holes.
            if (transparent(at(i, j))) continue;
            uint32_t r = 0, g = 0, b = 0, n = 0;
            // The sums are taken in 64 bits because a half window may be INT_MAX, and j + hh would
            // overflow an int. The range is half open: j = 5 with hh = 2 covers rows 3 to 6, cut
            // to 0 and h.
            const int jLo = static_cast<int>(std::max<int64_t>(int64_t{j} - hh, 0));
            const int jHi = static_cast<int>(std::min<int64_t>(int64_t{j} + hh, h));
            const int iLo = static_cast<int>(std::max<int64_t>(int64_t{i} - hw, 0));
            const int iHi = static_cast<int>(std::min<int64_t>(int64_t{i} + hw, w));
            for (int jj = jLo; jj < jHi; ++jj) {
                for (int ii = iLo; ii < iHi; ++ii) {
                    if (!inSrc(ii, jj) || transparent(at(ii, jj))) continue;
                    const uint32_t p = at(ii, jj);
                    r += (p >> 16) & 0xFF;
                    g += (p >> 8) & 0xFF;
                    b += p & 0xFF;
                    ++n;
                }
            }
            // With half windows of at least 1 the window holds the opaque pixel itself, so n is at
            // least 1. A half window of 0 gives an empty range, and this line then prevents a
            // division by zero.
            if (n == 0) continue;
            uint32_t& out = dst[static_cast<size_t>(y + j) * dw + x + i];
            // Each average is rounded down. The top byte is the one place where the back-ends
            // differ: forced to 255 in Direct3D, kept from the destination in DirectDraw.
            out = (direct3D ? 0xFF000000u : out & 0xFF000000u) | (r / n) << 16 | (g / n) << 8 | (b / n);
        }
    }
}

TEST(EffectsBlur, RunningSumsGiveTheWindowAverageEvenOutsideTheSource) {
    struct Case {
        int x, y, w, h, hw, hh, sx, sy, flags;
    };
    // In the second case the source columns run from -5 to 34 and the rows from 20 to 49 of a
    // source 30 rows high. A running sum must neither add nor subtract the positions that do not
    // exist, or every later average in the row or column drifts.
    const Case kCases[] = {
        {0, 0, 40, 30, 3, 2, 0, 0, 0},
        {2, 1, 40, 30, 3, 2, -5, 20, 0},            // rectangle partly outside the source
        {-4, 3, 50, 40, 5, 7, 10, -8, DDEFFECT_COLORKEY},
        {5, 5, 12, 9, 40, 40, 3, 3, DDEFFECT_COLORKEY},  // window wider than the rectangle
        {0, 0, 40, 30, 1, 9, 0, 0, DDEFFECT_COLORKEY},
    };
    for (const Case& c : kCases) {
        DisplayRun display(kDD32);
        g_dwDDColorKey = kKey32;
        std::vector<uint32_t> src = Pattern(40 * 30, 7, 0xFFFFFF, 0);
        // The width 40 is not a multiple of 7, so the key pixels shift from row to row and pass
        // through the windows in both directions.
        for (size_t k = 0; k < src.size(); k += 7) src[k] = kKey32;
        const std::vector<uint32_t> before = Pattern(36 * 28, 9, 0xFFFFFF, 0);
        TestSurface s(40, 30, 0), d(36, 28, 0);
        s.SetPixels(src);
        d.SetPixels(before);
        std::vector<uint32_t> expected = before;
        // The flags are either 0 or DDEFFECT_COLORKEY, so a test for non-zero is enough. With
        // flags 0 the key-coloured pixels are ordinary ones: they are drawn and count in the sums.
        ReferenceBlur(src, 40, 30, expected, 36, 28, c.x, c.y, c.w, c.h, c.hw, c.hh, c.sx, c.sy, c.flags != 0);
        DDBlurBlt(d.Sd(), c.x, c.y, c.w, c.h, c.hw, c.hh, s.Sd(), c.sx, c.sy, c.flags, nullptr);
        EXPECT_EQ(d.Pixels(), expected) << c.x << "," << c.y << " window " << c.hw << "x" << c.hh;
    }
}

TEST(EffectsBlur, ThirtyTwoBitsOnBothBackEndsWithSmallAndLargeWindows) {
    struct Case {
        int x, y, w, h, hw, hh, sx, sy, flags;
    };
    // A half width of 200 on a rectangle 68 wide takes in the whole row for every pixel, so
    // nothing ever enters or leaves the horizontal sum. The last case does the same vertically
    // with 500 on 70 rows.
    const Case kCases[] = {
        {0, 0, 70, 64, 2, 2, 0, 0, DDEFFECT_COLORKEY},
        {-3, 2, 70, 64, 32, 32, 0, 0, 0},                    // up to 64 × 64 pixels a window
        {1, -2, 70, 64, 40, 40, 4, -3, DDEFFECT_COLORKEY},   // windows of more than 4096 pixels
        {2, 1, 70, 64, 40, 40, -4, 3, 0},
        {0, 0, 68, 60, 200, 1, -6, 5, 0},                    // half width beyond the rectangle
        {5, 4, 9, 70, 3, 500, 2, 0, DDEFFECT_COLORKEY},
    };
    for (bool direct3D : {false, true}) {
        DisplayRun display(direct3D ? kD3D32 : kDD32);
        // Direct3D transparency is read from the alpha here, so the key is set to 0; only the
        // DirectDraw pass needs a colour.
        g_dwDDColorKey = direct3D ? 0 : kKey32;
        const std::vector<uint32_t> src = Picture32(72 * 66, 11, 5, direct3D);
        const std::vector<uint32_t> before = Pattern(74 * 68, 13, 0xFFFFFFFF, 0);
        TestSurface s(72, 66, 0), d(74, 68, 0);
        s.SetPixels(src);
        for (const Case& c : kCases) {
            // The surfaces serve all the cases, so the destination is put back first. Otherwise
            // pixels drawn by one case would show through where the next leaves them alone.
            d.SetPixels(before);
            std::vector<uint32_t> expected = before;
            ReferenceBlur(src, 72, 66, expected, 74, 68, c.x, c.y, c.w, c.h, c.hw, c.hh, c.sx, c.sy, c.flags != 0,
                          direct3D);
            DDBlurBlt(d.Sd(), c.x, c.y, c.w, c.h, c.hw, c.hh, s.Sd(), c.sx, c.sy, c.flags, nullptr);
            EXPECT_EQ(d.Pixels(), expected) << (direct3D ? "D3D32 " : "DD32 ") << c.x << "," << c.y << " window "
                                            << c.hw << "x" << c.hh;
        }
    }
}

// Random rectangles, offsets and windows (up to the int limit) on small surfaces.
TEST(EffectsBlur, RandomCasesMatchTheDefinition) {
    std::mt19937 rng(1214);
    // All the numbers come from one generator, so adding, removing or reordering a call changes
    // every later case. The engine's stream is fixed by the standard, but the distribution's
    // mapping is not, so another standard library may draw other cases.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // The index is drawn with pick(0, 7), so the list must keep eight entries. The two largest
    // values make i + hw overflow in code that adds them as 32-bit numbers.
    const int kHalves[] = {1, 2, 3, 5, 9, 17, 1000000, INT_MAX};
    for (bool direct3D : {false, true}) {
        DisplayRun display(direct3D ? kD3D32 : kDD32);
        g_dwDDColorKey = direct3D ? 0 : kKey32;
        TestSurface s(23, 17, 0), d(19, 21, 0);
        for (int round = 0; round < 60; ++round) {
            // The surface has 391 pixels, so in every third round the step of 100000 leaves only
            // pixel 0 transparent; the other rounds have a hole at every seventh pixel.
            const std::vector<uint32_t> src = Picture32(23 * 17, static_cast<uint32_t>(round), round % 3 ? 7 : 100000,
                                                        direct3D);
            const std::vector<uint32_t> before = Pattern(19 * 21, static_cast<uint32_t>(round) + 99, 0xFFFFFFFF, 0);
            s.SetPixels(src);
            d.SetPixels(before);
            // The ranges let the rectangle stick out of the destination on each side, lie wholly
            // outside it or stay within it; the source offsets below do the same for the source.
            const int x = pick(-8, 12), y = pick(-8, 12), w = pick(1, 30), h = pick(1, 30);
            const int hw = kHalves[pick(0, 7)], hh = kHalves[pick(0, 7)], sx = pick(-10, 15), sy = pick(-10, 12);
            const bool key = pick(0, 1) != 0;
            std::vector<uint32_t> expected = before;
            ReferenceBlur(src, 23, 17, expected, 19, 21, x, y, w, h, hw, hh, sx, sy, key, direct3D);
            DDBlurBlt(d.Sd(), x, y, w, h, hw, hh, s.Sd(), sx, sy, key ? DDEFFECT_COLORKEY : 0, nullptr);
            // A mismatch ends the test at once, so the message names the first failing case and
            // not a long list of later ones.
            ASSERT_EQ(d.Pixels(), expected) << (direct3D ? "D3D32 " : "DD32 ") << x << "," << y << " " << w << "x" << h
                                            << " window " << hw << "x" << hh << " source " << sx << "," << sy;
        }
    }
}

// Sums that divide exactly must not come out one short, whatever the number of pixels.
TEST(EffectsBlur, EvenSumsDivideExactly) {
    DisplayRun display(kDD32);
    const uint32_t kColour = 0x00FF7F01u;
    // The number of pixels changes as the window meets the edges: a half window of 1 has 1, 2 or
    // 4, and one of 60 goes from 60 × 60 in the corner to 120 × 120 = 14400. An average made with
    // a reciprocal that is slightly too small would turn 255 into 254 for some of these counts.
    for (int half : {1, 7, 32, 33, 60}) {
        TestSurface s(128, 128, kColour), d(128, 128, 0xAA000000u);
        DDBlurBlt(d.Sd(), 0, 0, 128, 128, half, half, s.Sd(), 0, 0, 0, nullptr);
        // The source is one colour, so each average is that colour, and the 0xAA shows that the
        // destination's fourth byte survives.
        EXPECT_EQ(d.Pixels(), std::vector<uint32_t>(128 * 128, 0xAA000000u | kColour)) << "half window " << half;
    }
}

TEST(EffectsBlur, NothingDrawnWithoutAWindowOrOnEightAndTwentyFourBits) {
    for (const EffectMode& mode : {kDD32, kDD8, kDD24}) {
        DisplayRun display(mode);
        TestSurface s(4, 4, 0x11), d(4, 4, 0x22);
        s.Set(1, 1, 0x99);
        // A half window of zero or less in either direction is no error: the call returns 1 and
        // leaves the destination as it was.
        EXPECT_EQ(DDBlurBlt(d.Sd(), 0, 0, 4, 4, 0, 1, s.Sd(), 0, 0, 0, nullptr), 1);
        EXPECT_EQ(DDBlurBlt(d.Sd(), 0, 0, 4, 4, 1, -1, s.Sd(), 0, 0, 0, nullptr), 1);
        // At 8 and 24 bits even a proper window draws nothing and still returns 1. The 32-bit mode
        // is left out because there this call would draw.
        if (mode.nBpp != 32) {
            EXPECT_EQ(DDBlurBlt(d.Sd(), 0, 0, 4, 4, 1, 1, s.Sd(), 0, 0, 0, nullptr), 1);
        }
        EXPECT_EQ(d.Pixels(), std::vector<uint32_t>(16, 0x22)) << mode.szName;
    }
}

// ---- mosaic ----

TEST(EffectsMosaic, BlockSizeOneCopiesAndEightShowsTopLeftPixels) {
    for (const EffectMode& mode : {kD3D32, kD3D16, kDD8, kDD16, kDD32}) {
        DisplayRun display(mode);
        // The 16-bit mask leaves bit 15 free, which is the alpha bit in Direct3D and is set
        // through opaque.
        const uint32_t mask = mode.nBpp == 8 ? 0xFF : mode.nBpp == 16 ? 0x7FFF : 0xFFFFFF;
        const uint32_t opaque = mode.nDirect3D ? (mode.nBpp == 32 ? 0xFF000000u : 0x8000u) : 0;
        const std::vector<uint32_t> pic = Pattern(640 * 480, 3, mask, opaque);
        TestSurface s(640, 480, 0), d(640, 480, 0);
        s.SetPixels(pic);
        EXPECT_EQ(DDMosaicBlt(d.Sd(), 0, 0, 640, 480, 1, s.Sd(), 0, 0, 0, nullptr), 1);
        EXPECT_EQ(d.Pixels(), pic) << mode.szName;
        // The destination is not cleared first: the picture has no transparent pixel and covers
        // the surface, so each pixel of the copy above has to be overwritten.
        EXPECT_EQ(DDMosaicBlt(d.Sd(), 0, 0, 640, 480, 8, s.Sd(), 0, 0, 0, nullptr), 1);
        const std::vector<uint32_t> out = d.Pixels();
        // Mismatches are counted and checked once, as a check per pixel could print up to 307200
        // failures. The expected pixel has both coordinates rounded down to a multiple of 8: x =
        // 13 looks at column 8.
        int wrong = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (out[static_cast<size_t>(y) * 640 + x] != pic[static_cast<size_t>(y / 8 * 8) * 640 + x / 8 * 8]) ++wrong;
        EXPECT_EQ(wrong, 0) << mode.szName;
    }
}

TEST(EffectsMosaic, BoundsKeyAndBlockSize) {
    DisplayRun display(kDD32);
    g_dwDDColorKey = kKey32;
    TestSurface s(6, 6, 0), d(8, 8, 0x777777);
    // The mask keeps the pixels at or below 0xFFFF, so none can equal the key or the 0x777777
    // background by chance.
    const std::vector<uint32_t> pic = Pattern(36, 5, 0xFFFF, 0);
    s.SetPixels(pic);
    // Source column 3 lies inside the block that starts at column 2 but is not its top-left pixel.
    // The block must still be drawn with pic[2], so the key is tested on the top-left pixel alone.
    s.Set(3, 0, kKey32);
    // Block sizes of zero or less return 1 without drawing, which the comparison with the
    // untouched fill confirms.
    EXPECT_EQ(DDMosaicBlt(d.Sd(), 0, 0, 8, 8, 0, s.Sd(), 0, 0, 0, nullptr), 1);
    EXPECT_EQ(DDMosaicBlt(d.Sd(), 0, 0, 8, 8, -3, s.Sd(), 0, 0, 0, nullptr), 1);
    EXPECT_EQ(d.Pixels(), std::vector<uint32_t>(64, 0x777777));
    // Source columns -1..6: blocks of 3 start at source columns -1, 2 and 5.
    EXPECT_EQ(DDMosaicBlt(d.Sd(), 0, 0, 8, 3, 3, s.Sd(), -1, 0, DDEFFECT_COLORKEY, nullptr), 1);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(d.Get(0, y), 0x777777u) << "source column -1 does not exist";
        EXPECT_EQ(d.Get(1, y), 0x777777u) << "block whose top-left lies outside the source";
        EXPECT_EQ(d.Get(3, y), pic[2]);
        EXPECT_EQ(d.Get(5, y), pic[2]);
        EXPECT_EQ(d.Get(6, y), pic[5]);
        EXPECT_EQ(d.Get(7, y), 0x777777u) << "source column 6 does not exist";
    }
    // The top-left pixel of the key colour leaves the block undrawn.
    s.Set(2, 0, kKey32);
    // Without this refill, column 3 would still hold pic[2] from the call before and hide whether
    // the block was skipped.
    d.Fill(0x777777);
    DDMosaicBlt(d.Sd(), 0, 0, 8, 3, 3, s.Sd(), -1, 0, DDEFFECT_COLORKEY, nullptr);
    EXPECT_EQ(d.Get(3, 1), 0x777777u);
}

TEST(EffectsMosaic, FullScreenBackBufferTakesTheBackBufferLayout) {
    DisplayRun display(kD3D16Full);
    ASSERT_EQ(BackBuffer.lpDT->desc.Format, D3DFMT_R5G6B5);
    // Red 1, green 3 and blue 2 in the 1-5-5-5 layout. In 5-6-5 the red moves up to bit 11, the
    // five-bit green doubles to 6 and the alpha bit is dropped.
    TestSurface s(4, 4, 0x8000 | 1 << 10 | 3 << 5 | 2);
    DDMosaicBlt(&BackBuffer, 10, 10, 4, 4, 2, s.Sd(), 0, 0, 0, nullptr);
    cSurfaceLock lock(&BackBuffer, 16);
    // The rectangle covers 10 to 13 in both directions, so column 13 of row 12 lies inside it and
    // (14, 14) is the first pixel past its corner.
    EXPECT_EQ(lock.Row<uint16_t>(12)[13], 1 << 11 | 6 << 5 | 2);
    EXPECT_EQ(lock.Row<uint16_t>(14)[14], 0);
}

TEST(EffectsMosaicAvg, BlocksTakeTheAverageOfTheirOpaquePixels) {
    {
        DisplayRun display(kDD32);
        g_dwDDColorKey = kKey32;
        TestSurface s(4, 2, 0), d(4, 2, 0x010101);
        s.SetPixels({0x0A0000, 0x140000, kKey32, kKey32,  //
                     0x1F0102, kKey32, kKey32, kKey32});
        DDMosaicAvgBlt(d.Sd(), 0, 0, 4, 2, 2, s.Sd(), 0, 0, DDEFFECT_COLORKEY, nullptr);
        // The key pixel at (1,1) adds nothing to the average, yet it is painted with it just like
        // the rest of its block. The blur differs here, as it leaves transparent pixels undrawn.
        EXPECT_EQ(d.Get(0, 0), 0x140000u);  // (10 + 20 + 31) / 3, (1 / 3) = 0, (2 / 3) = 0
        EXPECT_EQ(d.Get(1, 1), 0x140000u);
        EXPECT_EQ(d.Get(2, 0), 0x010101u) << "no opaque pixel: the block is left alone";
        // Without the colour key every pixel counts.
        DDMosaicAvgBlt(d.Sd(), 0, 0, 4, 2, 2, s.Sd(), 0, 0, 0, nullptr);
        // All four pixels count now, the key as 255, 0, 255: red is 316 / 4 = 79, green 1 / 4 = 0
        // and blue 257 / 4 = 64.
        EXPECT_EQ(d.Get(0, 0), ((0x0Au + 0x14 + 0x1F + 0xFF) / 4) << 16 | (1u / 4) << 8 | ((2u + 0xFF) / 4));
        // Four pixels of the key colour average to that colour, which is written because the key
        // is off.
        EXPECT_EQ(d.Get(3, 1), kKey32);
        EXPECT_EQ(DDMosaicAvgBlt(d.Sd(), 0, 0, 4, 2, 0, s.Sd(), 0, 0, 0, nullptr), 1);
    }
    {
        // The first display is gone by now, since the block above has ended. Here the alpha bit
        // decides: the second pixel has it clear, so the average is the first pixel alone, and it
        // is written over both.
        DisplayRun display(kD3D16);
        TestSurface s(2, 1, 0), d(2, 1, 0x8000);
        s.SetPixels({0x8000 | 3 << 10 | 1, 0x0000});
        DDMosaicAvgBlt(d.Sd(), 0, 0, 2, 1, 2, s.Sd(), 0, 0, DDEFFECT_COLORKEY, nullptr);
        EXPECT_EQ(d.Get(1, 0), 0x8000u | 3 << 10 | 1);
    }
}

// From the definition: each n × n block of the rectangle averages its opaque pixels inside the source;
// a pixel is written where both it and its source position lie inside their surfaces.
std::vector<uint32_t> ReferenceMosaicAvg(const std::vector<uint32_t>& src, int sw, int sh, std::vector<uint32_t> dst,
                                         int dw, int dh, int x, int y, int w, int h, int n, int sx, int sy, bool key,
                                         bool direct3D) {
    auto inSrc = [&](int i, int j) { return sx + i >= 0 && sy + j >= 0 && sx + i < sw && sy + j < sh; };
    auto at = [&](int i, int j) { return src[static_cast<size_t>(sy + j) * sw + sx + i]; };
    auto transparent = [&](uint32_t p) { return key && (direct3D ? (p >> 24) == 0 : p == kKey32); };
    // Blocks are counted from the corner of the rectangle, not from the visible edge: with x = -5
    // and n = 3 they start at destination columns -5, -2 and 1. The size n must be positive or the
    // loop would not end. The 64-bit counters keep bj + n from overflowing for any int n.
    for (int64_t bj = 0; bj < h; bj += n) {
        for (int64_t bi = 0; bi < w; bi += n) {
            const int jHi = static_cast<int>(std::min<int64_t>(bj + n, h));
            const int iHi = static_cast<int>(std::min<int64_t>(bi + n, w));
            uint32_t r = 0, g = 0, b = 0, count = 0;
            for (int j = static_cast<int>(bj); j < jHi; ++j)
                for (int i = static_cast<int>(bi); i < iHi; ++i) {
                    // Only the source bounds and transparency matter for the sum. Pixels that fall
                    // off the destination still count, so a block cut by the edge keeps its full
                    // average.
                    if (!inSrc(i, j) || transparent(at(i, j))) continue;
                    r += (at(i, j) >> 16) & 0xFF;
                    g += (at(i, j) >> 8) & 0xFF;
                    b += at(i, j) & 0xFF;
                    ++count;
                }
            // A block without opaque pixels has no average; skipping it leaves the destination
            // alone and avoids dividing by zero.
            if (count == 0) continue;
            for (int j = static_cast<int>(bj); j < jHi; ++j)
                for (int i = static_cast<int>(bi); i < iHi; ++i) {
                    // Transparency is not tested again here, so one opaque pixel is enough to fill
                    // each position of its block that exists on both surfaces.
                    if (!inSrc(i, j) || x + i < 0 || y + j < 0 || x + i >= dw || y + j >= dh) continue;
                    uint32_t& out = dst[static_cast<size_t>(y + j) * dw + x + i];
                    out = (direct3D ? 0xFF000000u : out & 0xFF000000u) | (r / count) << 16 | (g / count) << 8 | b / count;
                }
        }
    }
    return dst;
}

TEST(EffectsMosaicAvg, ThirtyTwoBitsAgainstTheDefinition) {
    struct Case {
        int x, y, w, h, n, sx, sy, flags;
    };
    // A block size of 1 averages single pixels, so it must act as a plain copy that leaves out the
    // transparent ones.
    const Case kCases[] = {
        {0, 0, 40, 30, 8, 0, 0, DDEFFECT_COLORKEY},
        {-5, 3, 40, 30, 3, 2, -4, 0},               // partly outside both surfaces
        {6, -2, 37, 31, 5, -7, 3, DDEFFECT_COLORKEY},
        {1, 1, 30, 20, 1, 0, 0, DDEFFECT_COLORKEY},
        {0, 0, 20, 20, 64, 10, 10, 0},              // one block larger than the rectangle
    };
    for (bool direct3D : {false, true}) {
        DisplayRun display(direct3D ? kD3D32 : kDD32);
        g_dwDDColorKey = direct3D ? 0 : kKey32;
        const std::vector<uint32_t> src = Picture32(40 * 30, 21, 3, direct3D);
        const std::vector<uint32_t> before = Pattern(38 * 28, 23, 0xFFFFFFFF, 0);
        TestSurface s(40, 30, 0), d(38, 28, 0);
        s.SetPixels(src);
        for (const Case& c : kCases) {
            d.SetPixels(before);
            DDMosaicAvgBlt(d.Sd(), c.x, c.y, c.w, c.h, c.n, s.Sd(), c.sx, c.sy, c.flags, nullptr);
            EXPECT_EQ(d.Pixels(), ReferenceMosaicAvg(src, 40, 30, before, 38, 28, c.x, c.y, c.w, c.h, c.n, c.sx, c.sy,
                                                     c.flags != 0, direct3D))
                << (direct3D ? "D3D32 " : "DD32 ") << c.x << "," << c.y << " block " << c.n;
        }
    }
}

TEST(EffectsMosaicAvg, RandomCasesMatchTheDefinition) {
    std::mt19937 rng(4096);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // With INT_MAX the whole rectangle is one block, and a routine that steps by n in 32 bits
    // could overflow. As with the blur, the list must stay at eight entries for pick(0, 7).
    const int kSizes[] = {1, 2, 3, 4, 7, 8, 31, INT_MAX};
    for (bool direct3D : {false, true}) {
        DisplayRun display(direct3D ? kD3D32 : kDD32);
        g_dwDDColorKey = direct3D ? 0 : kKey32;
        TestSurface s(23, 17, 0), d(19, 21, 0);
        for (int round = 0; round < 60; ++round) {
            const std::vector<uint32_t> src = Picture32(23 * 17, static_cast<uint32_t>(round), 4, direct3D);
            const std::vector<uint32_t> before = Pattern(19 * 21, static_cast<uint32_t>(round) + 7, 0xFFFFFFFF, 0);
            s.SetPixels(src);
            d.SetPixels(before);
            const int x = pick(-8, 12), y = pick(-8, 12), w = pick(1, 30), h = pick(1, 30);
            const int n = kSizes[pick(0, 7)], sx = pick(-10, 15), sy = pick(-10, 12);
            const bool key = pick(0, 1) != 0;
            DDMosaicAvgBlt(d.Sd(), x, y, w, h, n, s.Sd(), sx, sy, key ? DDEFFECT_COLORKEY : 0, nullptr);
            ASSERT_EQ(d.Pixels(), ReferenceMosaicAvg(src, 23, 17, before, 19, 21, x, y, w, h, n, sx, sy, key, direct3D))
                << (direct3D ? "D3D32 " : "DD32 ") << x << "," << y << " " << w << "x" << h << " block " << n
                << " source " << sx << "," << sy;
        }
    }
}

// ---- circular window ----

TEST(EffectsCircle, StripsOfTheWindow) {
    DDCIRCLESTRIP st[16];
    ASSERT_EQ(DDCircleStrips(100, 50, 3, 3, 3, 1, 640, 20, 30, st, 16), 6);
    // The half width is the largest n with n² + row² below 9. Rows 2, 1 and 0 give 2, as 3² + 0²
    // is not below 9, so all are 4 wide. Row -3 gives 0, and its strip is still returned and
    // counted.
    const int kWidths[6] = {4, 4, 4, 4, 4, 0};
    for (int k = 0; k < 6; ++k) {
        // Strips come out from the largest y to the smallest, starting one band inside the radius:
        // rows 2 down to -3 from the centre for radius 3.
        EXPECT_EQ(st[k].nSrcY, 30 + 2 - k);
        EXPECT_EQ(st[k].nDstY, 50 + 2 - k);
        EXPECT_EQ(st[k].nWidth, kWidths[k]) << k;
        EXPECT_EQ(st[k].nHeight, 1);
        // An empty strip draws nothing, so its x values are left unchecked.
        if (kWidths[k]) {
            EXPECT_EQ(st[k].nSrcX, 18);
            EXPECT_EQ(st[k].nDstX, 98);
        }
    }
    // The height limit skips rows at or below it and stops above its negative.
    EXPECT_EQ(DDCircleStrips(0, 0, 9, 1, 3, 1, 640, 20, 30, st, 16), 2);
    EXPECT_EQ(st[0].nSrcY, 30);
    EXPECT_EQ(st[1].nSrcY, 29);
    // The width limit and the source's edges cut each strip.
    ASSERT_EQ(DDCircleStrips(100, 50, 1, 9, 3, 1, 640, 20, 30, st, 16), 6);
    EXPECT_EQ(st[0].nSrcX, 19);
    EXPECT_EQ(st[0].nWidth, 2);
    EXPECT_EQ(st[0].nDstX, 99);
    ASSERT_EQ(DDCircleStrips(100, 50, 9, 9, 3, 1, 21, 1, 30, st, 16), 6);
    // Row 1 would start at source column 1 - 2 = -1 with width 4. Cutting the missing column gives
    // start 0 and width 3, and the destination start must move by the same step, from 98 to 99, or
    // the picture would shift.
    EXPECT_EQ(st[1].nSrcX, 0);
    EXPECT_EQ(st[1].nWidth, 3);
    EXPECT_EQ(st[1].nDstX, 99);
    // Bands take the chord of their middle row.
    ASSERT_EQ(DDCircleStrips(0, 0, 99, 99, 4, 2, 640, 50, 50, st, 16), 4);
    // With radius 4 and bands of 2, the strip at rows 2 and 3 uses row 3: 2² + 3² = 13 is below
    // 16, so it is 4 wide. The strip at rows 0 and 1 uses row 1: 3² + 1² = 10 gives 6.
    const int kBandWidths[4] = {4, 6, 6, 4};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(st[k].nSrcY, 50 + 2 - 2 * k);
        EXPECT_EQ(st[k].nHeight, 2);
        EXPECT_EQ(st[k].nWidth, kBandWidths[k]) << k;
    }
    // A radius or a band height of zero gives no strips, so a caller that loops over the count
    // draws nothing.
    EXPECT_EQ(DDCircleStrips(0, 0, 9, 9, 0, 1, 640, 20, 30, st, 16), 0);
    EXPECT_EQ(DDCircleStrips(0, 0, 9, 9, 3, 0, 640, 20, 30, st, 16), 0);
}

TEST(EffectsCircle, DrawsOnEveryDepthIncludingTwentyFourBits) {
    for (const EffectMode& mode : {kD3D32, kDD8, kDD16, kDD24, kDD32}) {
        DisplayRun display(mode);
        const uint32_t opaque = mode.nDirect3D ? 0xFF000000u : 0;
        TestSurface s(20, 20, opaque | 0x55), d(20, 20, opaque | 0x11);
        DDCircleBlt(d.Sd(), 10, 10, 20, 20, 3, 1, s.Sd(), 10, 10, 0);
        EXPECT_EQ(d.Get(10, 10), opaque | 0x55u) << mode.szName;
        // (8, 12) is the first column of the outermost filled row, 2 left of and 2 below the
        // centre. Column 13 is just past the strip of the middle row, which covers 8 to 11.
        EXPECT_EQ(d.Get(8, 12), opaque | 0x55u) << mode.szName;
        EXPECT_EQ(d.Get(10, 7), opaque | 0x11u) << mode.szName << ": the strip of the bottom row is empty";
        EXPECT_EQ(d.Get(13, 10), opaque | 0x11u) << mode.szName;
    }
}

// ---- lens ----

TEST(EffectsLens, ReturnCodes) {
    DisplayRun display(kDD32);
    TestSurface s(16, 16, 0), d(16, 16, 0);
    struct Case {
        int radius, depth, result;
    };
    // A negative radius or depth, a zero radius and the depths here that exceed the radius give 0;
    // depth zero with a real radius is accepted.
    const Case kCases[] = {{-1, 0, 0}, {3, -1, 0}, {0, 0, 0}, {4, 10, 0}, {3, 0, 1}, {5, 3, 1}, {0, 1, 0}};
    for (const Case& c : kCases)
        EXPECT_EQ(DDLensBlt(d.Sd(), 8, 8, c.radius, c.depth, s.Sd(), 8, 8, 0, 0, nullptr), c.result)
            << c.radius << " " << c.depth;
    // A radius from effect data far larger than any screen draws what falls on the surface.
    s.Fill(0x654321);
    // The circle's right rim falls at -1000000 + 1000004 = column 4 of row 8, so columns 3, 4 and
    // 5 are inside, on and outside it. The squared radius is about 10^12, too large for 32 bits.
    EXPECT_EQ(DDLensBlt(d.Sd(), -1000000, 8, 1000004, 0, s.Sd(), 8, 8, 0, 0, nullptr), 1);
    EXPECT_EQ(d.Get(3, 8), 0x654321u);
    EXPECT_EQ(d.Get(4, 8), 0u) << "on the rim: its own offset, far outside the source";
    EXPECT_EQ(d.Get(5, 8), 0u);
}

TEST(EffectsLens, DepthZeroShowsTheCentreExceptOnTheRim) {
    for (const EffectMode& mode : {kD3D32, kD3D16, kDD8, kDD16, kDD32}) {
        DisplayRun display(mode);
        const uint32_t mask = mode.nBpp == 8 ? 0xFF : mode.nBpp == 16 ? 0x7FFF : 0xFFFFFF;
        const uint32_t opaque = mode.nDirect3D ? (mode.nBpp == 32 ? 0xFF000000u : 0x8000u) : 0;
        // The lens is given no colour-key flag, yet in DirectDraw it leaves out key pixels, as the
        // reference below also does. A key that no pixel can equal keeps chance matches out of
        // this test.
        g_dwDDColorKey = 0x1FFFFFF;  // matches no pixel
        const std::vector<uint32_t> pic = Pattern(16 * 16, 11, mask, opaque);
        TestSurface s(16, 16, 0), d(16, 16, 0);
        s.SetPixels(pic);
        auto src = [&](int x, int y) { return pic[static_cast<size_t>(y) * 16 + x]; };
        ASSERT_EQ(DDLensBlt(d.Sd(), 7, 7, 3, 0, s.Sd(), 8, 8, 0, 0, nullptr), 1);
        for (int di = -3; di <= 3; ++di) {
            for (int dj = -3; dj <= 3; ++dj) {
                const int d2 = di * di + dj * dj;
                const uint32_t got = d.Get(7 + dj, 7 + di);
                // With depth 0 the offset is scaled to nothing, so inside the circle each pixel
                // shows the source centre. For radius 3, only the four points (±3, 0) and (0, ±3)
                // have a squared distance of exactly 9 and keep their own offset.
                if (d2 > 9) EXPECT_EQ(got, 0u);
                else if (d2 == 9) EXPECT_EQ(got, src(8 + dj, 8 + di)) << mode.szName << " rim " << dj << "," << di;
                else EXPECT_EQ(got, src(8, 8)) << mode.szName << " " << dj << "," << di;
            }
        }
    }
}

// The lens offsets from their definition, one square root and two divisions per pixel.
std::vector<uint32_t> ReferenceWarpLens(const std::vector<uint32_t>& src, int sw, int sh, std::vector<uint32_t> dst, int dw,
                                    int dh, int cx, int cy, int r, int b, int scx, int scy) {
    // The root is cut to an integer: radius 20 and depth 12 give 23 from 23.32. It is never below
    // r, so the root taken for a pixel inside the circle cannot be of a negative number.
    const int bigR = static_cast<int>(std::sqrt(double(b) * b + double(r) * r));
    for (int di = -r; di <= r; ++di) {
        for (int dj = -r; dj <= r; ++dj) {
            if (di * di + dj * dj > r * r || cx + dj < 0 || cx + dj >= dw) continue;
            const double s = std::sqrt(double(bigR * bigR - di * di - dj * dj));
            // The plain offset is for pixels where the sphere's height is zero and a division
            // would fail. That happens not only at depth 0: radius 25 and depth 7 give 25.96, cut
            // to 25, so its rim lands here too.
            int ox = dj, oy = di;
            if (s != 0) {
                // With radius 20 and depth 12, a pixel 10 to the right has s = 20.71, and 120 /
                // 20.71 + 0.5 = 6.29 gives 6. The cast cuts toward zero, so 10 to the left gives
                // -5.29 and thus -5. A symmetric rounding would not match.
                ox = static_cast<int>(dj * b / s + 0.5);
                oy = static_cast<int>(di * b / s + 0.5);
            }
            const int qx = scx + ox, qy = scy + oy;
            if (qx < 0 || qy < 0 || qx >= sw || qy >= sh || cy + di < 0 || cy + di >= dh) continue;
            const uint32_t p = src[static_cast<size_t>(qy) * sw + qx];
            if (p == kKey32) continue;
            dst[static_cast<size_t>(cy + di) * dw + cx + dj] = p;
        }
    }
    return dst;
}

TEST(EffectsLens, MagnifiesAsTheSphereSaysNearEdges) {
    struct Case {
        int cx, cy, r, b, scx, scy;
    };
    const Case kCases[] = {{30, 30, 20, 12, 30, 30}, {5, 50, 25, 7, 58, 4}, {40, 2, 9, 8, 0, 20}};
    for (const Case& c : kCases) {
        DisplayRun display(kDD32);
        g_dwDDColorKey = kKey32;
        std::vector<uint32_t> pic = Pattern(60 * 60, 13, 0xFFFFFF, 0);
        // The source centre gets the key colour, so the middle of the lens must let the background
        // through.
        pic[static_cast<size_t>(c.scy) * 60 + c.scx] = kKey32;
        TestSurface s(60, 60, 0), d(48, 56, 0x123456);
        s.SetPixels(pic);
        const std::vector<uint32_t> before = d.Pixels();
        DDLensBlt(d.Sd(), c.cx, c.cy, c.r, c.b, s.Sd(), c.scx, c.scy, 0, 0, nullptr);
        EXPECT_EQ(d.Pixels(), ReferenceWarpLens(pic, 60, 60, before, 48, 56, c.cx, c.cy, c.r, c.b, c.scx, c.scy))
            << c.r << " " << c.b;
    }
}

TEST(EffectsLens, Direct3DClearsTheSquareOutsideTheCircle) {
    DisplayRun display(kD3D32);
    TestSurface s(4, 4, 0xFF336699u), d(20, 20, 0xFF111111u);
    s.Set(0, 0, 0x00000000u);
    // Radius 3 and depth 1 give a sphere radius of 3, so the rim keeps its plain offsets: (10, 13)
    // asks for source row 4 of a source 4 high. At (8, 8) the height is 1 and -2 + 0.5 is cut to
    // -1, which leads to source pixel (0, 0).
    ASSERT_EQ(DDLensBlt(d.Sd(), 10, 10, 3, 1, s.Sd(), 1, 1, 0, 1, nullptr), 1);
    EXPECT_EQ(d.Get(7, 7), 0u) << "corner of the square, outside the circle";
    EXPECT_EQ(d.Get(10, 10), 0xFF336699u);
    EXPECT_EQ(d.Get(10, 13), 0u) << "rim pixel whose source lies outside the source";
    EXPECT_EQ(d.Get(6, 10), 0xFF111111u) << "outside the square";
    EXPECT_EQ(d.Get(8, 8), 0u) << "source pixel (0, 0) is transparent";
}

// ---- rotation ----

// The rotation from its definition, every product recomputed.
std::vector<uint32_t> ReferenceRotate(const std::vector<uint32_t>& src, int sw, int sh, std::vector<uint32_t> dst, int dw,
                                      int dh, int x, int y, int w, int h, int px, int py, int angle, int sx, int sy,
                                      bool key, uint32_t colorKey) {
    const double th = angle * 0.017453292519943278;
    // Sine and cosine are held in 1/1024ths and cut toward zero, so 45 degrees gives 724 for both.
    // They are stored in 64 bits so that products with large pivots do not overflow.
    const int64_t s = static_cast<int>(1024 * std::sin(th)), c = static_cast<int>(1024 * std::cos(th));
    const int64_t s2 = static_cast<int>(1024 * std::sin(-th)), c2 = static_cast<int>(1024 * std::cos(-th));
    int minU = 1 << 30, maxU = -(1 << 30), minV = 1 << 30, maxV = -(1 << 30);
    const int cxs[4] = {-px, w - 1 - px, -px, w - 1 - px}, cys[4] = {-py, -py, h - 1 - py, h - 1 - py};
    // The corners are turned forward only to find which destination area to scan. The pixels
    // themselves are found by the inverse turn below, so no holes appear between them.
    for (int k = 0; k < 4; ++k) {
        const int u = static_cast<int>(((c * cxs[k] - s * cys[k]) >> 10) + px);
        const int v = static_cast<int>(((s * cxs[k] + c * cys[k]) >> 10) + py);
        minU = std::min(minU, u), maxU = std::max(maxU, u), minV = std::min(minV, v), maxV = std::max(maxV, v);
    }
    // Two spare pixels on each side make up for the rounding of the corners; positions that map
    // outside the rectangle are thrown out further down.
    for (int v = minV - 2; v <= maxV + 2; ++v) {
        for (int u = minU - 2; u <= maxU + 2; ++u) {
            const int dx = x + u - px, dy = y + v - py;
            if (dx < 0 || dy < 0 || dx >= dw || dy >= dh) continue;
            // The shift rounds down for negative values as well. At 45 degrees, one step right of
            // the pivot gives 724 >> 10 = 0 for x but -724 >> 10 = -1 for y, so dividing by 1024
            // would pick another pixel.
            const int qx = static_cast<int>(px + ((c2 * (u - px) - s2 * (v - py)) >> 10));
            const int qy = static_cast<int>(py + ((s2 * (u - px) + c2 * (v - py)) >> 10));
            // The position is tested against the rectangle first and the source surface next,
            // because with an offset the rectangle may reach past the surface.
            if (qx < 0 || qy < 0 || qx > w - 1 || qy > h - 1) continue;
            if (sx + qx < 0 || sy + qy < 0 || sx + qx >= sw || sy + qy >= sh) continue;
            const uint32_t p = src[static_cast<size_t>(sy + qy) * sw + sx + qx];
            if (key && p == colorKey) continue;
            dst[static_cast<size_t>(dy) * dw + dx] = p;
        }
    }
    return dst;
}

TEST(EffectsRotate, ZeroNinetyAndFortyFiveDegrees) {
    {
        DisplayRun display(kDD32);
        const std::vector<uint32_t> pic = Pattern(5 * 4, 17, 0xFFFFFF, 0);
        TestSurface s(5, 4, 0), d(30, 30, 0);
        s.SetPixels(pic);
        ASSERT_EQ(DDRotateBlt(d.Sd(), 10, 10, 5, 4, 2, 1, 0, s.Sd(), 0, 0, 0), 1);
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 5; ++i) EXPECT_EQ(d.Get(8 + i, 9 + j), pic[static_cast<size_t>(j) * 5 + i]);
        EXPECT_EQ(d.Get(7, 9), 0u);
        d.Fill(0);
        DDRotateBlt(d.Sd(), 10, 10, 5, 4, 2, 1, 90, s.Sd(), 0, 0, 0);
        EXPECT_EQ(d.Get(10, 10), pic[1 * 5 + 2]) << "the pivot lands on (x, y)";
        EXPECT_EQ(d.Get(10, 11), pic[1 * 5 + 3]) << "one step right of the pivot is drawn one step below";
    }
    struct Case {
        EffectMode mode;
        int angle, x, y, px, py, sx, sy, flags;
    };
    // In the last case 1024 × 3000000 is about 3.07 × 10^9, above the int limit, while x and the
    // pivot nearly cancel out and the picture still lands on the surface.
    const Case kCases[] = {
        {kDD32, 45, 15, 15, 4, 3, 0, 0, 0},
        {kDD32, -45, 2, 20, 0, 0, 3, 2, DDEFFECT_COLORKEY},
        {kDD32, 200, 25, 3, 9, 7, -2, 1, 0},  // rectangle partly outside the source
        {kD3D16, 45, 15, 15, 4, 3, 0, 0, DDEFFECT_COLORKEY},
        {kDD8, 135, 15, 15, 2, 2, 0, 0, DDEFFECT_COLORKEY},
        {kD3D32, 30, 15, 15, 5, 5, 1, 1, DDEFFECT_COLORKEY},
        {kD3D32, -60, 20, 12, 8, 6, -3, 0, 0},
        {kDD32, 0, 3000005, 12, 3000000, 4, 0, 0, DDEFFECT_COLORKEY},  // products beyond 32 bits
    };
    for (const Case& c : kCases) {
        DisplayRun display(c.mode);
        const uint32_t mask = c.mode.nBpp == 8 ? 0xFF : c.mode.nBpp == 16 ? 0xFFFF : 0xFFFFFFFF;
        // In Direct3D the rotation skips only pixels that are zero as a whole: one with alpha 0
        // and some colour is expected to be drawn, unlike in the blur. At 8 bits the key must fit
        // in a byte, so a small index is used.
        const uint32_t key = c.mode.nDirect3D ? 0 : (c.mode.nBpp == 8 ? 7 : kKey32);
        g_dwDDColorKey = key;
        std::vector<uint32_t> pic = Pattern(12 * 10, 19, mask, 0);
        for (size_t k = 0; k < pic.size(); k += 5) pic[k] = key;
        TestSurface s(12, 10, 0), d(32, 30, 0);
        s.SetPixels(pic);
        const std::vector<uint32_t> before = Pattern(32 * 30, 23, mask, 0);
        d.SetPixels(before);
        DDRotateBlt(d.Sd(), c.x, c.y, 10, 8, c.px, c.py, c.angle, s.Sd(), c.sx, c.sy, c.flags);
        EXPECT_EQ(d.Pixels(), ReferenceRotate(pic, 12, 10, before, 32, 30, c.x, c.y, 10, 8, c.px, c.py, c.angle, c.sx,
                                              c.sy, c.flags != 0, key))
            << c.mode.szName << " " << c.angle;
    }
}

TEST(EffectsRotate, QuadOnRenderTargetTurnsClockwise) {
    DisplayRun display(kD3D32);
    const std::vector<uint32_t> pic = Pattern(8 * 8, 29, 0xFFFFFF, 0xFF000000u);
    // Both surfaces are render targets here, which is the case where the rotation is drawn as a
    // quad.
    TestSurface s(8, 8, 0, SurfaceKind::RenderTarget), d(40, 40, 0xFF000000u, SurfaceKind::RenderTarget);
    s.SetPixels(pic);
    ASSERT_EQ(DDRotateBlt(d.Sd(), 20, 20, 8, 8, 4, 4, 0, s.Sd(), 0, 0, 0), 1);
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) EXPECT_EQ(d.Get(16 + i, 16 + j), pic[static_cast<size_t>(j) * 8 + i]);
    EXPECT_EQ(d.Get(15, 16), 0xFF000000u);
    d.Fill(0xFF000000u);
    // The quad turns pixel areas about the pivot's corner: texel (4, 4) covers the pixel left of (x, y).
    DDRotateBlt(d.Sd(), 20, 20, 8, 8, 4, 4, 90, s.Sd(), 0, 0, 0);
    // Texel (i, j) lands on pixel (19 - (j - 4), 20 + (i - 4)), so texel (4, 7) goes to column 16
    // and (4, 0) to column 23. The pixel-by-pixel path above puts the pivot on (x, y) itself, one
    // column further right.
    EXPECT_EQ(d.Get(19, 20), pic[4 * 8 + 4]);
    EXPECT_EQ(d.Get(19, 21), pic[4 * 8 + 5]);
    EXPECT_EQ(d.Get(20, 20), pic[3 * 8 + 4]);
    EXPECT_EQ(d.Get(16, 20), pic[7 * 8 + 4]) << "the bottom row turned to the left edge";
    EXPECT_EQ(d.Get(23, 20), pic[0 * 8 + 4]);
    EXPECT_EQ(d.Get(15, 20), 0xFF000000u);
    EXPECT_EQ(d.Get(24, 20), 0xFF000000u);
}

// ---- 24 bits ----

TEST(EffectsDepth, TwentyFourBitDirectDrawSurfacesAreLeftAlone) {
    DisplayRun display(kDD24);
    TestSurface s(16, 16, 0xABCDEF), d(16, 16, 0x123456);
    s.Set(3, 3, 0x010203);
    // Each call has usable arguments and returns 1, so the return value does not tell a caller
    // that nothing was drawn. The source and destination fills differ, so a copied pixel would
    // show in the final comparison.
    EXPECT_EQ(DDBlendBlt50(d.Sd(), 0, 0, 16, 16, s.Sd(), 0, 0, 0, BlendTable), 1);
    EXPECT_EQ(DDTintBlt(d.Sd(), 0, 0, 16, 16, s.Sd(), 0, 0, 0, PaletteBackup, BlendTable, 0, 1, nullptr), 1);
    EXPECT_EQ(DDBlurBlt(d.Sd(), 0, 0, 16, 16, 2, 2, s.Sd(), 0, 0, 0, nullptr), 1);
    EXPECT_EQ(DDMosaicBlt(d.Sd(), 0, 0, 16, 16, 4, s.Sd(), 0, 0, 0, nullptr), 1);
    EXPECT_EQ(DDMosaicAvgBlt(d.Sd(), 0, 0, 16, 16, 4, s.Sd(), 0, 0, 0, nullptr), 1);
    EXPECT_EQ(DDLensBlt(d.Sd(), 8, 8, 5, 2, s.Sd(), 8, 8, 0, 0, nullptr), 1);
    EXPECT_EQ(DDRotateBlt(d.Sd(), 8, 8, 16, 16, 8, 8, 30, s.Sd(), 0, 0, 0), 1);
    EXPECT_EQ(d.Pixels(), std::vector<uint32_t>(256, 0x123456));
}

}  // namespace

}  // namespace testsupport::modes

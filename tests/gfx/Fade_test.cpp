// Fades of the whole screen on each back-end and depth, and the transition blits at a few steps.
// The expected values come from the quarter-sine tables of the fades, not from the code under test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>

#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Fade.h"
#include "gfx/Fill.h"
#include "gfx/Palette.h"
#include "gfx/Surface.h"
#include "tests/support/GfxFixtures.h"
#include "tests/support/GoldenImage.h"

namespace {

using testsupport::DisplayRun;
using testsupport::GfxFolder;
using testsupport::Picture;
using testsupport::ReadSurface;

// The fade-out with a step of 10 degrees, call by call (angles 90, 80, ..., 0).
constexpr int kOutAlpha[10] = {0, 4, 16, 35, 60, 92, 128, 168, 211, 255};
// In 256ths this is 256 · sin(angle) with the fraction cut off, while the alphas above are 255
// minus the truncated 255 · sin(angle). At 80 degrees that gives trunc(252.1) = 252 here and 255 -
// 251 = 4 there. The entry for 30 degrees is 127 and not 128, because the computed sine of 30
// degrees falls a hair below one half.
constexpr int kOutFactor[10] = {256, 252, 240, 221, 196, 164, 127, 87, 44, 0};

constexpr uint8_t kR = 0xC0, kG = 0x80, kB = 0x40;

// c counts from the red end: 0 shifts by 16, 1 by 8 and 2 by 0, so channel 1 of 0xFFC08040 is
// 0x80. Alpha is out of its reach.
int ChannelAt(uint32_t argb, int c) { return static_cast<int>((argb >> (16 - 8 * c)) & 0xFF); }

// Writes one 0xRRGGBB colour straight into the locked back buffer, converted to the pixel size the
// lock reports. One byte per pixel has no branch, so an 8-bit screen would stay as it was.
void PaintScreen(uint32_t rgb) {
    cSurfaceLock lock(&BackBuffer, g_nDDBpp);
    ASSERT_TRUE(lock.IsLocked());
    const int bytes = lock.BytesPerPixel();
    for (int y = 0; y < BackBuffer.nHeight; ++y)
        for (int x = 0; x < BackBuffer.nWidth; ++x) {
            uint8_t* p = lock.Row<uint8_t>(y) + x * bytes;
            if (bytes == 4) {
                const uint32_t v = 0xFF000000u | rgb;
                std::memcpy(p, &v, 4);
            } else if (bytes == 2) {
                // With Direct3D running the back buffer has a format of its own, otherwise the
                // DirectDraw one applies. Each channel is scaled to its maximum and truncated: red
                // 192 with a maximum of 31 becomes 192 · 31 / 255 = 23.
                const PIXELFORMAT& pf = lpDTCon ? BackPixelFormat : PixelFormat;
                const int r = ((rgb >> 16) & 0xFF) * pf.nRMax / 255, g = ((rgb >> 8) & 0xFF) * pf.nGMax / 255,
                          b = (rgb & 0xFF) * pf.nBMax / 255;
                const uint16_t v = static_cast<uint16_t>(r << pf.nRShift | g << pf.nGShift | b << pf.nBShift);
                std::memcpy(p, &v, 2);
            } else if (bytes == 3) {
                // 24-bit pixels lie in memory as blue, green, red, so 0xC08040 is stored as the
                // bytes 40, 80, C0.
                p[0] = rgb & 0xFF;
                p[1] = (rgb >> 8) & 0xFF;
                p[2] = (rgb >> 16) & 0xFF;
            }
        }
}

struct Depth {
    int direct3D;
    int bpp;
};

// The fades keep their progress in global state between calls, so it is reset on both sides of a
// test. Otherwise a case could start in the middle of the fade the previous one left.
class FadeGolden : public ::testing::TestWithParam<Depth> {
protected:
    void SetUp() override { DDResetFadesForTest(); }
    void TearDown() override { DDResetFadesForTest(); }
    GfxFolder folder;
};

// Every frame the caller draws its picture, then calls the fade once.
TEST_P(FadeGolden, OutAndInFollowTheQuarterSine) {
    const Depth p = GetParam();
    DisplayRun run(p.direct3D, p.bpp);
    ASSERT_TRUE(run.Started());
    const uint32_t rgb = kR << 16 | kG << 8 | kB;
    // In 16 bits the picture itself is narrowed: compare against what the screen showed before.
    PaintScreen(rgb);
    const uint32_t shown = ReadSurface(&BackBuffer).At(3, 3);
    // Five bits for a channel make one step about 255 / 31 = 8.2, so 9 lets a 16-bit result be off
    // by one step. The other depths only need room for a rounding difference of 1.
    const int tolerance = p.bpp == 16 ? 9 : 1;
    for (int dir = 0; dir < 2; ++dir) {
        // Ten calls take the angle from 90 to 0. The eleventh shows that a finished fade starts
        // over: call % 10 brings it back to the first entry and the result to 0.
        for (int call = 0; call <= 10; ++call) {
            // The fade darkens the pixels already on the screen, so the picture must be painted
            // afresh before each call. Without that, the factors would multiply up from frame to
            // frame and the expected values, which start from the unfaded colour, would not hold.
            PaintScreen(rgb);
            const int i = dir == 0 ? call % 10 : 9 - call % 10;  // fade-in runs the table backwards
            // The three zeros after 255 are the colour faded to, here black, the 10 is the step in
            // degrees, and the last 0 lets the fade run on instead of finishing it at once.
            const uint8_t done = dir == 0 ? DDFadeOut(PaletteBackup, 0, 255, 0, 0, 0, 10, PaletteEntries, 0)
                                          : DDFadeIn(PaletteBackup, 0, 255, 0, 0, 0, 10, PaletteEntries, 0);
            EXPECT_EQ(done, call == 9 ? 1 : 0) << "call " << call;
            const Picture screen = ReadSurface(&BackBuffer);
            if (call == 4 || call == 9)
                screen.WritePng("fade_" + std::string(dir ? "in" : "out") + "_" + (p.direct3D ? "d3d" : "dd") +
                                std::to_string(p.bpp) + "_" + std::to_string(call));
            for (int c = 0; c < 3; ++c) {
                const int source = ChannelAt(shown, c);
                int expected;
                // The back-ends round differently. For red 192 on the second call of a fade-out,
                // the alpha blend gives 192 · 251 / 255 = 188, and the factor gives (192 · 252) >>
                // 8 = 189.
                if (p.direct3D) expected = source * (255 - kOutAlpha[i]) / 255;
                else if (p.bpp == 24) expected = source;  // true-colour fade leaves 24-bit pixels alone
                else expected = (source * kOutFactor[i]) >> 8;
                EXPECT_NEAR(ChannelAt(screen.At(320, 240), c), expected, tolerance)
                    << "dir " << dir << " call " << call << " channel " << c;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, FadeGolden,
                         ::testing::Values(Depth{1, 32}, Depth{1, 16}, Depth{0, 32}, Depth{0, 16}, Depth{0, 24}),
                         [](const auto& info) {
                             // The test framework accepts only letters, digits and underscores
                             // here and needs each name to be unique; back-end plus depth gives
                             // names such as D3D16 and DD24.
                             return std::string(info.param.direct3D ? "D3D" : "DD") + std::to_string(info.param.bpp);
                         });

// In 8 bits the fade works on the palette and not on pixels: it reads PaletteEntries, leaves the
// faded colours in PaletteBackup and hands them to the display's palette. Nothing has to be
// painted between the calls.
TEST(Fade8Bit, PaletteFollowsTheFactorsAndFinishJumpsToTheEnd) {
    GfxFolder folder;
    DDResetFadesForTest();
    DisplayRun run(0, 8);
    ASSERT_TRUE(run.Started());
    for (int i = 0; i < 256; ++i)
        PaletteEntries[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 200, 0};
    for (int call = 0; call < 10; ++call) {
        DDFadeOut(PaletteBackup, 0, 255, 0, 0, 20, 10, PaletteEntries, 0);
        PALETTEENTRY shown[256];
        lpDDPalette->GetEntries(0, 256, shown);
        const int f = kOutFactor[call];
        for (int n : {0, 77, 255}) {
            EXPECT_EQ(PaletteBackup[n].peRed, (n * f) >> 8) << call;
            EXPECT_EQ(PaletteBackup[n].peGreen, ((255 - n) * f) >> 8) << call;
            // Blue is the one channel with a target other than 0, so it shows the mix of both
            // ends. At factor 127 it is (20 · 129 + 200 · 127) >> 8 = 109; at 256 it is the
            // source's 200 and at 0 the target's 20.
            EXPECT_EQ(PaletteBackup[n].peBlue, (20 * (256 - f) + 200 * f) >> 8) << call;
            EXPECT_EQ(shown[n].peRed, PaletteBackup[n].peRed);
        }
    }
    // A fade left halfway goes on where it stopped; finish ends it at once.
    EXPECT_EQ(DDFadeIn(PaletteBackup, 0, 255, 0, 0, 0, 10, PaletteEntries, 0), 0);
    // The last argument 1 skips the remaining steps: the second call already returns 1, and entry
    // 77 is back at its full red of 77.
    EXPECT_EQ(DDFadeIn(PaletteBackup, 0, 255, 0, 0, 0, 10, PaletteEntries, 1), 1);
    EXPECT_EQ(PaletteBackup[77].peRed, 77);
    // A step beyond 90: one call of 0, then the end.
    EXPECT_EQ(DDFadeOut(PaletteBackup, 0, 255, 0, 0, 0, 120, PaletteEntries, 0), 0);
    EXPECT_EQ(DDFadeOut(PaletteBackup, 0, 255, 0, 0, 0, 120, PaletteEntries, 0), 1);
    EXPECT_EQ(PaletteBackup[77].peRed, 0);
    DDResetFadesForTest();
}

// Transitions: the source's pixel at (x, y) is 0xFF000000 | x << 12 | y, so every drawn pixel tells
// where it came from.
class Transition : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        run = std::make_unique<DisplayRun>(GetParam(), 32);
        ASSERT_TRUE(run->Started());
        for (DDSURFACEDATA* sd : {&src, &back}) {
            InitSurfaceData(sd);
            ASSERT_TRUE(DDCreateSurface(sd, 200, 120, 0, DDMEMORY_SYSTEM, DTMEMORYTYPE_VIDEO_RT, 0, 0));
            cSurfaceLock lock(sd, 32);
            ASSERT_TRUE(lock.IsLocked());
            // y stays below 120 and fits in the low 12 bits; x stays below 200, so x << 12 never
            // reaches bit 23. That bit is free to mark the back picture. Pixel (30, 0) of src is
            // 0xFF01E000, and the same pixel of back is 0xFF81E000.
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 200; ++x)
                    lock.Row<uint32_t>(y)[x] = 0xFF000000u | (sd == &back ? 0x800000u : 0u) | x << 12 | y;
        }
    }
    // The surfaces belong to the running display, so they are released before run is reset.
    void TearDown() override {
        DDReleaseSurface(&src);
        DDReleaseSurface(&back);
        run.reset();
    }
    // In Direct3D a fill with palette number 0 leaves the back buffer untouched, so the device's
    // own ColorFill does the clearing there. The returned picture gives the tests the value that
    // black reads back as.
    Picture Clear() {
        if (lpDTCon)
            lpDevice->ColorFill(BackBuffer.lpDT->lpSurface, nullptr, 0xFF000000u);
        else
            DDFillRect(&BackBuffer, 0, 0, 640, 480, 0);
        return ReadSurface(&BackBuffer);
    }
    static uint32_t From(int x, int y, bool fromBack = false) {
        return 0xFF000000u | (fromBack ? 0x800000u : 0u) | static_cast<uint32_t>(x) << 12 | static_cast<uint32_t>(y);
    }
    GfxFolder folder;
    std::unique_ptr<DisplayRun> run;
    DDSURFACEDATA src{}, back{};
};

TEST_P(Transition, WaveBands) {
    const uint32_t black = Clear().At(0, 0);
    // With amplitude 0 the bands are not displaced, so the wave must come out as a plain copy
    // whatever the band size and phase.
    DDWaveBlt(&BackBuffer, 50, 50, 200, 100, 1, 0.0, 30, 10, &src, 0, 0, 0, 1);
    Picture s = ReadSurface(&BackBuffer);
    for (int y : {0, 55, 99})
        for (int x : {0, 101, 199}) EXPECT_EQ(s.At(50 + x, 50 + y), From(x, y));
    // Rows of 25 over a height of 100, amplitude 10, one wave, phase 0: d_k = trunc(10 sin(90(k+1)) + 0.5).
    Clear();
    // The last argument chooses the direction: 0 cuts the picture into rows that move sideways, 1
    // into columns that move up and down.
    DDWaveBlt(&BackBuffer, 100, 100, 200, 100, 1, 10.0, 0, 25, &src, 0, 0, 0, 0);
    s = ReadSurface(&BackBuffer);
    s.WritePng("transition_wave_rows");
    // Truncation goes towards zero, which makes the two crests unequal: 10 + 0.5 becomes 10, but
    // -10 + 0.5 = -9.5 becomes -9.
    const int d[4] = {10, 0, -9, 0};  // sin 180° is a hair above 0, sin 360° a hair below
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(s.At(100 + d[k], 100 + 25 * k), From(0, 25 * k)) << k;
        EXPECT_EQ(s.At(100 + d[k] + 199, 124 + 25 * k), From(199, 24 + 25 * k)) << k;
    }
    EXPECT_EQ(s.At(99, 125), black);
    // One band the whole width: displaced by trunc(7 sin(3·(45 + 360)) + 0.5) = trunc(7·0.7071 + 0.5) = 5.
    Clear();
    DDWaveBlt(&BackBuffer, 0, 100, 200, 100, 3, 7.0, 45, 200, &src, 0, 0, 0, 1);
    s = ReadSurface(&BackBuffer);
    EXPECT_EQ(s.At(0, 105), From(0, 0));
    EXPECT_EQ(s.At(0, 104), black);
    // No Clear is needed before this call: the band above was drawn from row 105 down, so row 0 is
    // still black.
    DDWaveBlt(&BackBuffer, 0, 0, 200, 100, 1, 5.0, 0, 0, &src, 0, 0, 0, 1);  // band 0: nothing
    EXPECT_EQ(ReadSurface(&BackBuffer).At(0, 0), black);
}

TEST_P(Transition, ShutterStrips) {
    const uint32_t black = Clear().At(0, 0);
    // Strips of 30 columns fit three times into the width of 100. They move by 4 in turn down and
    // up, starting with down.
    DDShutterBlt(&BackBuffer, 100, 100, 100, 50, 30, 4, &src, 0, 0, 0, 1);
    Picture s = ReadSurface(&BackBuffer);
    s.WritePng("transition_shutter");
    EXPECT_EQ(s.At(100, 104), From(0, 0));   // strip 0 down
    EXPECT_EQ(s.At(130, 96), From(30, 0));   // strip 1 up
    EXPECT_EQ(s.At(160, 104), From(60, 0));  // strip 2 down
    EXPECT_EQ(s.At(189, 120), From(89, 16));
    for (int y : {100, 120, 149}) EXPECT_EQ(s.At(190, y), black);  // the last 10 columns stay undrawn
    Clear();
    // With 0 as the last argument the strips are rows, 20 high, moving by 3 to the right and then
    // to the left. Strip 0 starts at 10 + 3 = 13 and strip 1 at 10 - 3 = 7, and the source is read
    // from (5, 5) on.
    DDShutterBlt(&BackBuffer, 10, 10, 60, 40, 20, 3, &src, 5, 5, 0, 0);
    s = ReadSurface(&BackBuffer);
    EXPECT_EQ(s.At(13, 10), From(5, 5));
    EXPECT_EQ(s.At(7, 30), From(5, 25));
    Clear();
    // A strip size of 0 does not suppress the drawing as a wave band of 0 does: the picture
    // appears undisplaced.
    DDShutterBlt(&BackBuffer, 10, 10, 60, 40, 0, 3, &src, 5, 5, 0, 0);
    EXPECT_EQ(ReadSurface(&BackBuffer).At(10, 10), From(5, 5));
}

TEST_P(Transition, TurnSteps) {
    const uint32_t black = Clear().At(0, 0);
    // left and width give the visible part relative to the target's x. The front shrinks by one
    // column on each side per step, so step 25 leaves 100 - 2 · 25 = 50 columns from 25 on. From
    // step 50 the back widens again, starting at 2 columns.
    struct Case {
        int step;
        bool back;
        int left, width;
    };
    // Width 100: u = 50, period 200 steps.
    const Case kCases[] = {{0, false, 0, 100}, {49, false, 49, 2}, {50, true, 49, 2}, {99, true, 0, 100},
                           {150, false, 49, 2}, {25, false, 25, 50}};
    for (const Case& c : kCases) {
        Clear();
        DDTurnBlt(&BackBuffer, 100, 50, 100, 60, &src, 0, 0, &back, 0, 0, 100, 60, 0, c.step, 0);
        const Picture s = ReadSurface(&BackBuffer);
        if (c.step == 25) s.WritePng("transition_turn_25");
        // Direct3D samples a squeezed picture at texel centres: the exact texel is checked in DirectDraw.
        if (GetParam() == 0) {
            EXPECT_EQ(s.At(100 + c.left, 50), From(0, 0, c.back)) << c.step;
        }
        // Bit 23 alone tells which side is showing, and it survives the sampling of a squeezed
        // picture, so this check holds on both back-ends.
        EXPECT_EQ(s.At(100 + c.left, 80) & 0x800000u, c.back ? 0x800000u : 0u) << c.step;
        EXPECT_EQ(s.At(100 + c.left + c.width - 1, 80) & 0x800000u, c.back ? 0x800000u : 0u) << c.step;
        EXPECT_NE(s.At(100 + c.left + c.width - 1, 80), black) << c.step;
        if (c.left > 0) {
            EXPECT_EQ(s.At(100 + c.left - 1, 80), black) << c.step;
        }
        EXPECT_EQ(s.At(100 + c.left + c.width, 80), black) << c.step;
    }
    Clear();
    // Mode 1 squeezes the height instead of the width. At step 10 the 60 rows lose 10 at the top,
    // so the picture's first row lands on 50 + 10 = 60.
    DDTurnBlt(&BackBuffer, 100, 50, 100, 60, &src, 0, 0, &back, 0, 0, 100, 60, 0, 10, 1);  // u = 30, v = 10
    Picture s = ReadSurface(&BackBuffer);
    EXPECT_EQ(s.At(100, 60), From(0, 0));
    EXPECT_EQ(s.At(100, 59), black);
    Clear();
    // Mode 2 at step 0 leaves no black pixel on the whole screen, although the picture itself is
    // only 100 × 60.
    DDTurnBlt(&BackBuffer, 100, 50, 100, 60, &src, 0, 0, &back, 0, 0, 100, 60, 0, 0, 2);
    EXPECT_EQ(ReadSurface(&BackBuffer).Count(black), 0);
}

TEST_P(Transition, SplitQuarters) {
    const uint32_t black = Clear().At(0, 0);
    // Halving 101 × 61 in whole numbers gives quarters of 50 × 30, which cover 100 × 60 together.
    // With distance 0 they meet without a gap at (150, 130).
    DDSplitBlt(&BackBuffer, 100, 100, 101, 61, &src, 0, 0, 0, 0);
    Picture s = ReadSurface(&BackBuffer);
    EXPECT_EQ(s.At(150, 130), From(50, 30));
    EXPECT_EQ(s.At(199, 159), From(99, 59));
    EXPECT_EQ(s.At(200, 100), black);  // odd width and height lose their last column and row
    EXPECT_EQ(s.At(100, 160), black);
    Clear();
    // Each quarter moves 8 pixels outwards on both axes. The left ones cover columns 92 to 141 and
    // the right ones start at 158, so the old centre lies in a gap 16 pixels wide.
    DDSplitBlt(&BackBuffer, 100, 100, 100, 60, &src, 0, 0, 8, 0);
    s = ReadSurface(&BackBuffer);
    s.WritePng("transition_split_8");
    EXPECT_EQ(s.At(92, 92), From(0, 0));
    EXPECT_EQ(s.At(158, 92), From(50, 0));
    EXPECT_EQ(s.At(92, 138), From(0, 30));
    EXPECT_EQ(s.At(158, 138), From(50, 30));
    EXPECT_EQ(s.At(150, 130), black);
}

INSTANTIATE_TEST_SUITE_P(Backends, Transition, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(info.param ? "D3D" : "DD"); });

}  // namespace

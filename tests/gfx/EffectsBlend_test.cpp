// Half blend, tint and recolour on every back-end and depth, pixel by pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/Log.h"
#include "gfx/Display.h"
#include "gfx/Effects.h"
#include "gfx/Palette.h"
#include "support/GfxFixtures.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

namespace testsupport::modes {

namespace {

// The tint tests put their colour in this entry of PaletteBackup. In 8-bit modes the number is
// also the low part of the BlendTable index, as in 200 * 256 + 5.
constexpr int kTintPal = 5;
constexpr uint32_t kKey = 0x00FF00FF;

// Pixels are raw values of the mode's depth, so white is 0xFFFFFFFF, 0xFFFF or 0xFFFFFF depending
// on the row, and the 8-bit rows hold palette indices.
struct PixelCase {
    EffectMode mode;
    uint32_t src, dst, expected;
};

// One source pixel over one destination pixel through a software blend (system-memory surfaces).
uint32_t BlendOnePixel(const EffectMode& mode, uint32_t src, uint32_t dst, int flags) {
    // The surfaces below name no depth and take it from the running display. Declared first, the
    // display also outlives them, as locals are destroyed in reverse order.
    DisplayRun display(mode);
    EXPECT_TRUE(display.Started()) << mode.szName;
    // The key is cut to the width of a pixel, giving 0xFF in 8 bits and 0x00FF in 16, so that it
    // can equal a raw pixel value.
    g_dwDDColorKey = kKey & (mode.nBpp == 8 ? 0xFF : mode.nBpp == 16 ? 0xFFFF : 0xFFFFFF);
    // The 2x2 blend starts at (1, 1) and covers columns and rows 1 to 2. So (0, 0) must keep dst,
    // and the result is taken from (2, 2), the last pixel covered, which also catches a rectangle
    // that stops one pixel short.
    TestSurface s(4, 4, src), d(4, 4, dst);
    EXPECT_EQ(DDBlendBlt50(d.Sd(), 1, 1, 2, 2, s.Sd(), 0, 0, flags, BlendTable), 1);
    EXPECT_EQ(d.Get(0, 0), dst) << mode.szName << ": outside the rectangle";
    return d.Get(2, 2);
}

TEST(EffectsBlend, HalfBlendOfWhiteOverBlackOnEveryDepth) {
    // For a blend the source index is the low part and the destination index the high part: 200
    // over 100 reads entry 200 + 256 * 100. The value 77 differs from both inputs, so neither can
    // pass for it.
    BlendTable[200 + 256 * 100] = 77;
    // Halves round down per channel: 255 gives 127, and 0x10 with 0x40 gives 0x28. In 16-bit
    // DirectDraw green has six bits, so it ends at 31 where red and blue end at 15. The 24-bit row
    // expects the destination back unchanged, although the call still returns 1.
    const PixelCase kCases[] = {
        {kD3D32, 0xFFFFFFFFu, 0xFF000000u, 0xFF7F7F7Fu},
        {kD3D32, 0x80FFFFFFu, 0x00000000u, 0xFF7F7F7Fu},  // alpha becomes 255
        {kD3D16, 0xFFFF, 0x8000, 0x8000 | 15 << 10 | 15 << 5 | 15},
        {kDD16, 0xFFFF, 0x0000, 15 << 11 | 31 << 5 | 15},  // widened to 8 bits, halved, narrowed
        {kDD32, 0xFFFFFF, 0x000000, 0x7F7F7F},
        {kDD32, 0x102030, 0x405060, 0x283848},
        {kDD8, 200, 100, 77},  // the blend table
        {kDD8, 200, 0, 200},   // index 0 takes the source
        {kDD24, 0xFFFFFF, 0x000000, 0x000000},
    };
    for (const PixelCase& c : kCases)
        EXPECT_EQ(BlendOnePixel(c.mode, c.src, c.dst, 0), c.expected) << c.mode.szName << " " << c.src;
}

// With the key flag on, Direct3D goes by the alpha bits of the source and DirectDraw by its value.
// In the last check 0x2000 is red 8, which halves to 4 over black, and bit 15 of the result is
// set.
TEST(EffectsBlend, ColourKeyRules) {
    // Each expected value equals its destination, because the source pixel counts as transparent.
    // In 8 bits that is index 0, even though the key in force there is 0xFF.
    const PixelCase kSkipped[] = {
        {kD3D32, 0x00FFFFFFu, 0xFF000000u, 0xFF000000u},
        {kD3D16, 0x4000, 0x8000, 0x8000},  // neither bit 15 nor bit 13: transparent
        {kDD8, 0, 100, 100},
        {kDD16, kKey & 0xFFFF, 0x1234, 0x1234},
        {kDD32, kKey, 0x123456, 0x123456},
    };
    for (const PixelCase& c : kSkipped)
        EXPECT_EQ(BlendOnePixel(c.mode, c.src, c.dst, DDEFFECT_COLORKEY), c.expected) << c.mode.szName;
    // A destination pixel of the key value takes the source unblended.
    EXPECT_EQ(BlendOnePixel(kDD32, 0xFFFFFF, kKey, 0), 0xFFFFFFu);
    // The 16-bit key is 0x00FF, and a real half blend over it would not give 0xFFFF, so this value
    // shows that the blend was skipped.
    EXPECT_EQ(BlendOnePixel(kDD16, 0xFFFF, kKey & 0xFFFF, 0), 0xFFFFu);
    // Bit 13 alone counts as opaque in 16-bit Direct3D.
    EXPECT_EQ(BlendOnePixel(kD3D16, 0x2000, 0x8000, DDEFFECT_COLORKEY), 0x8000u | 4u << 10);
}

// The last call checks extreme coordinates: moving the source start 2147483000 on by the 100000
// columns cut off at the left would pass the largest 32-bit int, so the clipping must cope with
// that and still return 1.
TEST(EffectsBlend, RectanglePartlyOutsideTheSourceBlendsOnlyTheOverlap) {
    for (const EffectMode& mode : {kD3D32, kDD32}) {
        DisplayRun display(mode);
        // White over black halves to 0x7F per channel in both modes; they differ in the top byte,
        // which is 0xFF in Direct3D and 0 in DirectDraw.
        const uint32_t half = mode.nDirect3D ? 0xFF7F7F7Fu : 0x7F7F7Fu;
        const uint32_t black = mode.nDirect3D ? 0xFF000000u : 0u;
        g_dwDDColorKey = kKey;
        TestSurface s(4, 4, 0xFFFFFFFFu), d(8, 8, black);
        // The target rectangle fits the 8x8 surface exactly, so the source alone does the
        // clipping. Source column 0 lands at 2 + 2 = 4 and column 3 at 7; source row 1 lands at 2
        // and row 3 at 4.
        DDBlendBlt50(d.Sd(), 2, 2, 6, 6, s.Sd(), -2, 1, 0, BlendTable);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Source columns -2..3 and rows 1..6: only columns 0..3 and rows 1..3 exist.
                const bool inside = x >= 4 && x < 8 && y >= 2 && y < 5;
                EXPECT_EQ(d.Get(x, y), inside ? half : black) << mode.szName << " " << x << "," << y;
            }
        }
        // Far outside both surfaces: nothing, and no fault.
        EXPECT_EQ(DDBlendBlt50(d.Sd(), -100000, 5, 7, 7, s.Sd(), 2147483000, -2147483000, 0, BlendTable), 1);
    }
}

// The alpha given to DDBlendBlt is the weight of the destination: 255 keeps it, 0 replaces it, and
// the source gets 255 - alpha.
TEST(EffectsBlend, QuadOnRenderTargetFollowsTheAlpha) {
    struct Case {
        int bpp, alpha;
        uint32_t expected;
    };
    // At alpha 128 the source weighs 127, so white over black gives 127. The alpha channel is
    // weighted by itself as well: (127 * 127 + 255 * 128) / 255 = 191, or 0xBF. In 16 bits 31 *
    // 127 / 255 truncates to 15.
    const Case kCases[] = {
        {32, 128, 0xBF7F7F7Fu},  // white · 127/255 over black; the blend reaches the alpha channel too
        {32, 255, 0xFF000000u},  // unchanged
        {32, 0, 0xFFFFFFFFu},    // the source
        {16, 128, 0x8000u | 15 << 10 | 15 << 5 | 15},
    };
    for (const Case& c : kCases) {
        DisplayRun display({1, c.bpp, 1, "quad"});
        const uint32_t white = c.bpp == 32 ? 0xFFFFFFFFu : 0xFFFF, black = c.bpp == 32 ? 0xFF000000u : 0x8000;
        // Both surfaces must be render targets to reach the quad; BlendOnePixel uses system memory
        // and goes through the software blend instead.
        TestSurface s(4, 4, white, SurfaceKind::RenderTarget), d(4, 4, black, SurfaceKind::RenderTarget);
        DDBlendBlt(d.Sd(), 1, 1, 2, 2, s.Sd(), 0, 0, 0, BlendTable, c.alpha);
        EXPECT_EQ(d.Get(1, 1), c.expected) << c.bpp << " " << c.alpha;
        EXPECT_EQ(d.Get(3, 3), black);
    }
    // DirectDraw blends half and half whatever the alpha.
    EXPECT_EQ(BlendOnePixel(kDD32, 0xFFFFFF, 0, 0), 0x7F7F7Fu);
}

TEST(EffectsBlend, QuadReadsAMirroredAliasBackwards) {
    DisplayRun display(kD3D32);
    TestSurface base(8, 1, 0xFF000000u, SurfaceKind::RenderTarget), d(8, 1, 0xFF000000u, SurfaceKind::RenderTarget);
    // Blue holds 16 times the column, so a pixel read back tells which column of the base it came
    // from.
    for (int x = 0; x < 8; ++x) base.Set(x, 0, 0xFF000000u | static_cast<uint32_t>(x * 16));
    DDSURFACEDATA alias{};
    DDCreateSurface(&alias, 8, 1, 1, DDMEMORY_VIDEO, DTMEMORYTYPE_VIDEO_RT, 1, 0);
    // The alias takes its pixels from base, which must therefore stay alive until the draw is
    // done. It is a bare DDSURFACEDATA with no TestSurface to own it, so the test releases it by
    // hand at the end.
    alias.lpAliasBase = base.Sd();
    alias.nMirrorWidth = 4;
    // Cell 0 of the alias is cell 0 of the base read right to left.
    DDBlendBlt(d.Sd(), 0, 0, 4, 1, &alias, 0, 0, 0, BlendTable, 0);
    // With cells four wide, column x reads base column 3 - x, giving 48, 32, 16, 0. The draw used
    // alpha 0, so these are source pixels with nothing mixed in.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(d.Get(x, 0) & 0xFF, static_cast<uint32_t>((3 - x) * 16)) << x;
    DDReleaseSurface(&alias);
}

struct TintCase {
    EffectMode mode;
    SurfaceKind kind;
    int level;
    uint32_t expected;
};

TEST(EffectsTint, WhiteTowardsBlackOnEveryDepth) {
    PaletteBackup[kTintPal] = {0, 0, 0, 0};
    // A tint looks the pixel up once per level, with the pixel as the high part of the index and
    // the tint as the low part: 200 goes to 150, then to 100. Entry 100 maps to itself, so level 9
    // gives the same as level 2.
    BlendTable[200 * 256 + kTintPal] = 150;
    BlendTable[150 * 256 + kTintPal] = 100;
    BlendTable[100 * 256 + kTintPal] = 100;
    const auto S = SurfaceKind::System, RT = SurfaceKind::RenderTarget;
    // Level 0 means opposite things: DirectDraw copies the source, Direct3D gives the plain tint
    // colour. Level 2 in 16-bit DirectDraw takes red 31 to 15 to 7 and green 63 to 31 to 15. The
    // quad used for render targets keeps 80/255 at level 2, where the software path keeps 64/255.
    const TintCase kCases[] = {
        {kDD32, S, 1, 0x7F7F7F},
        {kDD32, S, 2, 0x3F3F3F},  // (255 >> 1) >> 1
        {kDD32, S, 0, 0xFFFFFF},  // copied unchanged
        {kDD32, S, 5, 0x070707},  // halved five times
        {kD3D32, S, 1, 0xFF7F7F7Fu},
        {kD3D32, S, 2, 0xFF404040u},  // trunc(255 · 64/255)
        {kD3D32, S, 0, 0xFF000000u},  // the tint colour
        {kD3D32, S, 5, 0xFF000000u},
        {kD3D32, RT, 2, 0xFF505050u},  // the quad keeps 80/255
        {kD3D32, RT, 4, 0xFF101010u},
        {kD3D32, RT, 0, 0xFF000000u},
        {kDD16, S, 2, 7 << 11 | 15 << 5 | 7},
        {kD3D16, S, 2, 0x8000 | 7 << 10 | 7 << 5 | 7},  // trunc(31 · 64/255)
        {kD3D16, S, 1, 0x8000 | 15 << 10 | 15 << 5 | 15},
        {kDD8, S, 2, 100},
        {kDD8, S, 9, 100},
        {kDD8, S, 0, 200},
        {kDD24, S, 2, 0x000000},
    };
    for (const TintCase& c : kCases) {
        DisplayRun display(c.mode);
        // RawColour is given channels and no format, so it needs this case's display to be
        // running. The 8-bit rows need index 200 instead, to meet the table entries set above.
        uint32_t white = testsupport::RawColour(255, 255, 255);
        if (c.mode.nBpp == 8) white = 200;
        if (c.mode.nBpp == 24) white = 0xFFFFFF;
        const uint32_t dstFill = c.mode.nDirect3D ? testsupport::RawColour(0, 0, 0) : 0;
        TestSurface s(3, 3, white, c.kind), d(3, 3, dstFill, c.kind);
        if (c.mode.nBpp == 24) d.Fill(0);
        EXPECT_EQ(DDTintBlt(d.Sd(), 0, 0, 3, 3, s.Sd(), 0, 0, 0, PaletteBackup, BlendTable, kTintPal, c.level, nullptr), 1);
        EXPECT_EQ(d.Get(1, 1), c.expected) << c.mode.szName << " level " << c.level;
    }
}

TEST(EffectsTint, ColourChannelsAndKey) {
    {
        DisplayRun display(kDD32);
        PaletteBackup[kTintPal] = {255, 128, 0, 0};
        g_dwDDColorKey = kKey;
        TestSurface s(2, 1, 0x000000), d(2, 1, 0x111111);
        s.Set(1, 0, kKey);
        DDTintBlt(d.Sd(), 0, 0, 2, 1, s.Sd(), 0, 0, DDEFFECT_COLORKEY, PaletteBackup, BlendTable, kTintPal, 1, nullptr);
        // The source is black, so half the tint remains: 255 >> 1 = 0x7F and 128 >> 1 = 0x40. The
        // key pixel beside it leaves 0x111111 in place.
        EXPECT_EQ(d.Get(0, 0), 0x7F4000u);
        EXPECT_EQ(d.Get(1, 0), 0x111111u);
    }
    {
        // In 16-bit DirectDraw the palette holds the display's channel values.
        DisplayRun display(kDD16);
        // Red 31 is already full strength on the five-bit scale, so halfway from 0 is 15, with no
        // scaling down from eight bits.
        PaletteBackup[kTintPal] = {31, 0, 0, 0};
        TestSurface s(1, 1, 0), d(1, 1, 0);
        DDTintBlt(d.Sd(), 0, 0, 1, 1, s.Sd(), 0, 0, 0, PaletteBackup, BlendTable, kTintPal, 1, nullptr);
        EXPECT_EQ(d.Get(0, 0), 15u << 11);
    }
    {
        // A palette number outside the palette tints nothing.
        DisplayRun display(kDD32);
        // White over black makes any drawing visible. Both calls must return 1 and leave the
        // destination at 0.
        TestSurface s(1, 1, 0xFFFFFF), d(1, 1, 0);
        EXPECT_EQ(DDTintBlt(d.Sd(), 0, 0, 1, 1, s.Sd(), 0, 0, 0, PaletteBackup, BlendTable, 256, 1, nullptr), 1);
        EXPECT_EQ(DDTintBlt(d.Sd(), 0, 0, 1, 1, s.Sd(), 0, 0, 0, PaletteBackup, BlendTable, -1, 1, nullptr), 1);
        EXPECT_EQ(d.Get(0, 0), 0u);
    }
}

// Every channel value at every level against the per-channel forms: DirectDraw halves the distance
// to the colour level times; Direct3D mixes s·t + (1 − t)·c in float with t = 1/2, 64/255, 32/255,
// 16/255 for levels 1 to 4 and 0 otherwise.
TEST(EffectsTint, ThirtyTwoBitsEveryValueAndLevel) {
    const uint8_t kColour[3] = {200, 13, 77};
    // Red rises, green falls, and blue steps by 7 modulo 256. As 7 is odd, blue also meets all 256
    // values, in an order unlike the other two, so swapped channels show up.
    auto channelAt = [](int v, int shift) { return shift == 16 ? v : shift == 8 ? 255 - v : (v * 7) & 255; };
    for (bool direct3D : {false, true}) {
        DisplayRun display(direct3D ? kD3D32 : kDD32);
        g_dwDDColorKey = kKey;
        PaletteBackup[kTintPal] = {kColour[0], kColour[1], kColour[2], 0};
        std::vector<uint32_t> src(256), before(256);
        for (int v = 0; v < 256; ++v) {
            src[static_cast<size_t>(v)] = (direct3D ? 0xFF000000u : 0) | static_cast<uint32_t>(channelAt(v, 16)) << 16 |
                                          static_cast<uint32_t>(channelAt(v, 8)) << 8 | static_cast<uint32_t>(channelAt(v, 0));
            // The top byte 0x5A appears nowhere in the source, so the comparison also proves that
            // the tint keeps the destination's top byte.
            before[static_cast<size_t>(v)] = 0x5A000000u | static_cast<uint32_t>(v);
        }
        // No other DirectDraw pixel equals the key: red reaches 0xFF at v = 255 alone, where blue
        // is 0xF9.
        src[3] = direct3D ? 0x00123456u : kKey;  // transparent: left alone with the key
        // The range runs past both ends on purpose. Levels below 1 copy in DirectDraw, while in
        // Direct3D they give the tint colour, as do levels above 4.
        for (int level = -1; level <= 12; ++level) {
            TestSurface s(256, 1, 0), d(256, 1, 0);
            s.SetPixels(src);
            d.SetPixels(before);
            DDTintBlt(d.Sd(), 0, 0, 256, 1, s.Sd(), 0, 0, DDEFFECT_COLORKEY, PaletteBackup, BlendTable, kTintPal, level,
                      nullptr);
            std::vector<uint32_t> expected(256);
            for (int v = 0; v < 256; ++v) {
                uint32_t out = before[static_cast<size_t>(v)] & 0xFF000000u;
                for (int k = 0; k < 3; ++k) {
                    const int shift = 16 - 8 * k;
                    const uint32_t c = kColour[k];
                    uint32_t ch = static_cast<uint32_t>(channelAt(v, shift));
                    if (!direct3D) {
                        // Rounding down at each step matters: coming from below, the value stops
                        // one short of the tint. With c = 13, 12 gives (12 + 13) >> 1 = 12 again,
                        // however high the level.
                        for (int step = 0; step < level; ++step) ch = (ch + c) >> 1;
                    } else if (level == 1) {
                        ch = (ch + c) >> 1;
                    } else {
                        const int factor = level == 2 ? 64 : level == 3 ? 32 : level == 4 ? 16 : 0;
                        // The comparison is exact, so the float steps and the final truncation are
                        // part of the rule. At level 2, 255 towards 200 gives 64 + 149.8 = 213.8,
                        // stored as 213.
                        const float t = static_cast<float>(factor) * (1.0f / 255.0f);
                        ch = static_cast<uint32_t>(static_cast<int>(static_cast<float>(ch) * t + (1.0f - t) * static_cast<float>(c)));
                    }
                    out |= ch << shift;
                }
                expected[static_cast<size_t>(v)] = out;
            }
            expected[3] = before[3];
            EXPECT_EQ(d.Pixels(), expected) << (direct3D ? "D3D32" : "DD32") << " level " << level;
        }
    }
}

TEST(EffectsChangeColor, LaysTheColouredScreenOverItself) {
    struct Case {
        int alpha;
        uint32_t expected;
    };
    // At alpha 128 the red-tinted copy weighs 127 and the old screen 128. Red stays 0x80, green is
    // 128 * 128 / 255 = 64, and the alpha channel drops to 0xBF because the copy's alpha is
    // weighted by itself.
    const Case kCases[] = {
        {255, 0xFF808080u},  // unchanged
        {0, 0xFF800000u},    // grey times red
        {128, 0xBF804040u},
    };
    for (const Case& c : kCases) {
        DisplayRun display(kD3D32);
        TestSurface screen(6, 4, 0xFF808080u, SurfaceKind::RenderTarget);
        // The rectangle is not consulted: the whole surface is covered.
        EXPECT_EQ(DDChangeColor(screen.Sd(), 2, 2, 1, 1, c.alpha, 255, 0, 0), 1);
        // Both corners lie outside the 1x1 rectangle passed at (2, 2), so they change only if the
        // whole surface is covered.
        EXPECT_EQ(screen.Get(0, 0), c.expected) << c.alpha;
        EXPECT_EQ(screen.Get(5, 3), c.expected) << c.alpha;
    }
}

TEST(EffectsChangeColor, DirectDrawSaysItIsNotSupported) {
    testsupport::ScratchFolder folder;
    SetDebugLog(1, (folder.Path() + "/EC_Game.txt").c_str());
    {
        DisplayRun display(kDD32);
        TestSurface screen(2, 2, 0x808080);
        // The call returns 1 although nothing is drawn, so the log line is the one sign that it
        // did no work.
        EXPECT_EQ(DDChangeColor(screen.Sd(), 0, 0, 2, 2, 0, 255, 0, 0), 1);
        EXPECT_EQ(screen.Get(1, 1), 0x808080u);
    }
    // The log is switched off before the file is read, once the display is gone. The search below
    // compares bytes, so the log must hold the message in the encoding of this literal.
    SetDebugLog(0, "EC_Game.txt");
    const std::string log = ReadFileBytes(folder.Path() + "/EC_Game.txt");
    EXPECT_NE(log.find("DDrawでは DDChangeColor(DDSURFACEDATA *lpDstSD,int x,int y,int nWidth,int nHeight,int nAlpha,BYTE "
                       "bRed,BYTE bGreen,BYTE bBlue) は未対応"),
              std::string::npos)
        << log;
}

}  // namespace

}  // namespace testsupport::modes

// The grid fonts: measuring, the cell layout of half- and full-width characters, the glyph caches,
// symbols, boxes, windows and digit sheets on both back-ends. Pictures go to build/golden/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/Blit.h"
#include "gfx/DirectDraw.h"
#include "gfx/Display.h"
#include "gfx/Fill.h"
#include "gfx/Font.h"
#include "gfx/FontFace.h"
#include "gfx/Palette.h"
#include "gfx/Surface.h"
#include "tests/support/GfxFixtures.h"
#include "tests/support/GoldenImage.h"

namespace {

using testsupport::Picture;
using Box = testsupport::Picture::Box;
using testsupport::ReadSurface;

constexpr uint32_t kInkBlack = 0xFF000000u;
constexpr uint32_t kInkWhite = 0xFFFFFFFFu;
constexpr uint32_t kInkRed = 0xFFFF0000u;

TEST(FontMeasure, GridExtentCountsCharactersNotBytes) {
    cFont f;
    f.m_nPitch = 16;
    f.m_nLinePitch = 16;
    struct Case {
        const char* text;
        int cx, cy;
    };
    const Case kCases[] = {
        {"", 0, 16},                  // an empty text still has one line
        {"AB\n", 32, 32},             // a text ending in a newline has an empty last line
        {"Aあ", 32, 16},              // half- and full-width take one cell each
        {"ab\nあいう漢\nC", 64, 48},  // the widest line counts
        {"A\x82", 32, 16},            // a lead byte at the very end is a character of its own
        {"ｱｲ　x", 64, 16},            // half-width katakana and the full-width space
    };
    for (const Case& c : kCases) {
        const SIZE s = f.MeasureLines(c.text);
        EXPECT_EQ(s.cx, c.cx) << c.text;
        EXPECT_EQ(s.cy, c.cy) << c.text;
    }
    EXPECT_EQ(LineLength("AB\nC"), 2);
    EXPECT_EQ(LineLength("あい"), 4);
    EXPECT_EQ(LineLength(""), 0);
}

TEST(FontTable, ThreeGothicFontsOfTheirSizes) {
    BuildFontTable();
    const int heights[] = {10, 16, 30}, pitches[] = {10, 16, 32}, modes[] = {2, 2, 0};
    for (int i = 0; i < FONT_COUNT; ++i) {
        EXPECT_STREQ(FontTable[i].szFace, "ＭＳ ゴシック");
        EXPECT_EQ(FontTable[i].nHeight, heights[i]);
        EXPECT_EQ(FontTable[i].nPitch, pitches[i]);
        EXPECT_EQ(FontTable[i].nLinePitch, pitches[i]);
        EXPECT_EQ(FontTable[i].nGlyphCacheMode, modes[i]);
        EXPECT_EQ(FontTable[i].nPalNum, 241);
        EXPECT_EQ(FontTable[i].nFramePalNum, 240);
    }
}

// A display of one back-end and depth with the game's text colours, a frame picture and a symbol
// sheet whose 16×16 pictures are solid blue, green and yellow.
class FontTest : public ::testing::TestWithParam<int> {
protected:
    bool Start(int direct3D, int bpp) {
        BuildFontTable();
        if (!DDInit(direct3D, nullptr, 640, 480, bpp, 0, 1, 1, 60, 0, nullptr, nullptr, 0)) return false;
        std::memset(PaletteEntries, 0, sizeof(PaletteEntries));
        SetEntry(241, 255, 255, 255);
        SetEntry(240, 255, 0, 0);
        SetEntry(10, 0, 0, 255);
        SetEntry(11, 0, 255, 0);
        SetEntry(12, 255, 255, 0);
        SetEntry(13, 40, 60, 90);
        std::memcpy(PaletteBackup, PaletteEntries, sizeof(PaletteEntries));
        if (!direct3D && bpp == 8) lpDDPalette->SetEntries(0, 256, PaletteEntries);
        if (direct3D) DDSetTransmitRGB(0, 0, 0);
        DDCreateSurface(&m_frame, 640, 480, 1, DDMEMORY_SYSTEM, DTMEMORYTYPE_VIDEO_RT, 0, 0);
        DDFillRect(&m_frame, 0, 0, 640, 480, 13);
        DDCreateSurface(&m_symbols, 16 * 26, 16, 1, DDMEMORY_SYSTEM, DTMEMORYTYPE_VIDEO_RT, 0, 0);
        DDFillRect(&m_symbols, 0, 0, 16 * 26, 16, 0);
        for (int i = 0; i < 3; ++i) DDFillRect(&m_symbols, 16 * i, 0, 16, 16, 10 + i);
        ClearScreen();
        return true;
    }
    void SetEntry(int n, int r, int g, int b) {
        // DirectDraw 16-bit palettes hold the display's channel values.
        if (!lpDTCon && g_nDDBpp == 16) {
            r = r * PixelFormat.nRMax / 255;
            g = g * PixelFormat.nGMax / 255;
            b = b * PixelFormat.nBMax / 255;
        }
        PaletteEntries[n] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 0};
    }
    void ClearScreen() {
        if (lpDTCon)
            lpDevice->ColorFill(BackBuffer.lpDT->lpSurface, nullptr, kInkBlack);
        else
            DDFillRect(&BackBuffer, 0, 0, 640, 480, 0);
    }
    void CreateFont(cFont& f, int index, int cache, const char* face = nullptr) {
        const FONTTABLE& t = FontTable[index];
        f.Create(face ? face : t.szFace, t.nWidth, t.nHeight, t.nPitch, t.nLinePitch, t.nPalNum, t.bShadow, &m_frame,
                 t.nFrameThickness, t.nFramePalNum, &m_symbols, cache);
    }
    Picture Screen(int w = 640, int h = 480) {
        Picture all = ReadSurface(&BackBuffer);
        Picture part;
        part.nWidth = w;
        part.nHeight = h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) part.argb.push_back(all.At(x, y));
        return part;
    }
    static int Ink(const Picture& p, int x0, int y0, int w, int h, uint32_t background = kInkBlack) {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) n += p.At(x, y) != background;
        return n;
    }
    void TearDown() override {
        for (cFont* f : {&m_font, &m_other}) f->Release();
        for (DDSURFACEDATA& s : DigitSheets) DDReleaseSurface(&s);
        DDReleaseSurface(&m_frame);
        DDReleaseSurface(&m_symbols);
        DDReleaseSurface(&m_dest);
        DDEnd();
    }
    cFont m_font, m_other;
    DDSURFACEDATA m_frame{}, m_symbols{}, m_dest{};
};

struct Backend {
    int direct3D;
    int bpp;
    const char* name;
};
const Backend kBackends[] = {
    {1, 32, "d3d32"}, {0, 32, "dd32"}, {0, 16, "dd16"}, {0, 8, "dd8"}, {1, 16, "d3d16"},
};
// The three fonts' Japanese and ASCII text, white on black, as looked at.
constexpr uint64_t kTextChecksum = 0xfa596fd4f893fe8eull;

TEST_P(FontTest, JapaneseAndAsciiTextInEachFont) {
    const Backend& be = kBackends[GetParam()];
    ASSERT_TRUE(Start(be.direct3D, be.bpp));
    const char* text = "Score 0123 (x)\nあいう漢字カナ｢ｱｲｳ｣";
    int y = 0;
    for (int i = 0; i < FONT_COUNT; ++i) {
        cFont& f = i == 0 ? m_font : m_other;
        f.Release();
        CreateFont(f, i, 0);
        // The symbol pictures are laid over the letters even with noSymbols: this text has none.
        f.m_bSymbol = 0;
        f.DrawText(&BackBuffer, 0, y, text, 1);
        const int pitch = FontTable[i].nPitch, lp = FontTable[i].nLinePitch;
        const Picture pic = Screen();
        // The glyphs stay inside the grid: 15 cells wide on the first line, 13 on the second.
        EXPECT_EQ(Ink(pic, 15 * pitch, y, 640 - 15 * pitch, lp), 0) << be.name << i;
        EXPECT_EQ(Ink(pic, 13 * pitch, y + lp, 640 - 13 * pitch, lp), 0) << be.name << i;
        // Every visible character has ink in its own cell: 'S' (0), 'あ' (line 2, 0), '漢' (3), 'ｱ' (8).
        EXPECT_GT(Ink(pic, 0, y, pitch, lp), 3) << be.name << i;
        for (int cell : {0, 3, 8}) EXPECT_GT(Ink(pic, cell * pitch, y + lp, pitch, lp), 3) << be.name << i << cell;
        // The spaces are empty.
        EXPECT_EQ(Ink(pic, 5 * pitch, y, pitch, lp), 0) << be.name << i;
        y += 2 * lp + 4;
    }
    const Picture pic = Screen(640, y);
    pic.WritePng(std::string("font_text_") + be.name);
    // Both back-ends at every depth draw the same monochrome glyphs, pixel for pixel.
    EXPECT_EQ(pic.Checksum(), kTextChecksum) << be.name << std::hex << " " << pic.Checksum();
    // From the first cell's 'S' (two columns in) to the last line's corner bracket, top row to the
    // 30-dot font's last line.
    const Box expected{1, 0, 430, 121};
    EXPECT_EQ(pic.Bounds(kInkBlack), expected) << be.name;
    // Text is drawn in the text colour only: hard edges.
    for (uint32_t p : pic.argb) ASSERT_TRUE(p == kInkBlack || p == kInkWhite) << be.name << std::hex << p;
}

TEST_P(FontTest, GlyphCachesGiveTheSameCellsAsDirectDrawing) {
    const Backend& be = kBackends[GetParam()];
    ASSERT_TRUE(Start(be.direct3D, be.bpp));
    CreateFont(m_font, 1, 1);
    CreateFont(m_other, 1, 0);
    ASSERT_TRUE(m_font.m_lpFastFont_Half && m_font.m_lpFastFont_Full);
    EXPECT_EQ(m_font.m_lpFastFont_Full->Count(), 258);
    EXPECT_EQ(m_font.m_lpFastFont_Full->Capacity(), be.direct3D ? 1024 : 960);
    const char* text = "Aあ\xB1 漢(x)ｶﾀｶﾅ！";
    m_font.DrawText(&BackBuffer, 0, 0, text, 1);
    m_other.DrawText(&BackBuffer, 0, 16, text, 1);
    const Picture pic = Screen(16 * 12, 32);
    pic.WritePng(std::string("font_cache_") + be.name);
    // The letter A at x, the hiragana a at x + 16; 漢 was registered by its first use.
    EXPECT_NE(m_font.m_lpFastFont_Full->Find("漢"), nullptr);
    EXPECT_EQ(m_font.m_lpFastFont_Full->Count(), 259);
    for (int cell = 0; cell < 12; ++cell) {
        const int cached = Ink(pic, cell * 16, 0, 16, 16), direct = Ink(pic, cell * 16, 16, 16, 16);
        if (be.direct3D) {
            EXPECT_EQ(cached > 0, direct > 0) << be.name << " cell " << cell;
        } else {
            // Monochrome cells are pixel for pixel the directly drawn ones.
            for (int y = 0; y < 16; ++y)
                for (int x = cell * 16; x < cell * 16 + 16; ++x)
                    ASSERT_EQ(pic.At(x, y), pic.At(x, y + 16)) << be.name << " " << x << "," << y;
        }
    }
    // The half-width katakana 0xB1 sits in column 1 of row 11 of the half-width cache.
    const Picture half = ReadSurface(m_font.m_lpFastFont_Half->Surface());
    const uint32_t empty = be.direct3D ? 0u : kInkBlack;
    EXPECT_GT(Ink(half, 1 * 16, 11 * 16, 16, 16, empty), 3);
    EXPECT_EQ(Ink(half, 0, 0, 256, 16, empty), 0);  // control bytes are never drawn
}

TEST_P(FontTest, FullCacheStopsGrowingAndDrawsNewCharactersDirectly) {
    const Backend& be = kBackends[GetParam()];
    if (be.bpp != 32) GTEST_SKIP();
    ASSERT_TRUE(Start(be.direct3D, be.bpp));
    CreateFont(m_font, 1, 1);
    const int capacity = m_font.m_lpFastFont_Full->Capacity();
    // Kanji 0x889F onwards, all new to the cache.
    std::string text;
    int added = 0;
    for (int lead = 0x88; lead <= 0x9F && added < capacity; ++lead)
        for (int trail = 0x9F; trail <= 0xFC && added < capacity; ++trail, ++added) {
            text += static_cast<char>(lead);
            text += static_cast<char>(trail);
        }
    m_font.DrawText(&BackBuffer, 0, 0, text.c_str(), 1);
    EXPECT_EQ(m_font.m_lpFastFont_Full->Count(), capacity);
    ClearScreen();
    m_font.DrawText(&BackBuffer, 0, 0, "\xE0\x40", 1);  // 漾: one more, drawn without a cell
    EXPECT_EQ(m_font.m_lpFastFont_Full->Count(), capacity);
    EXPECT_EQ(m_font.m_lpFastFont_Full->Find("\xE0\x40"), nullptr);
    EXPECT_GT(Ink(Screen(16, 16), 0, 0, 16, 16), 10);
}

TEST_P(FontTest, TextThroughTheWorkSurfaceLeavesNoOlderTextBehind) {
    const Backend& be = kBackends[GetParam()];
    ASSERT_TRUE(Start(be.direct3D, be.bpp));
    CreateFont(m_font, 1, 0);
    // A system-memory texture is no render target: Direct3D composes on the work surface too.
    ASSERT_TRUE(DDCreateSurface(&m_dest, 256, 16, 1, DDMEMORY_SYSTEM, DTMEMORYTYPE_SYSTEM, 0, 0));
    DDFillRect(&m_dest, 0, 0, 256, 16, 0);
    m_font.DrawText(&m_dest, 0, 0, "LONG TEXT HERE", 1);
    DDFillRect(&m_dest, 0, 0, 256, 16, 0);
    m_font.DrawText(&m_dest, 16, 0, "AB", 1);
    const Picture pic = ReadSurface(&m_dest);
    pic.WritePng(std::string("font_worksurface_") + be.name);
    const uint32_t empty = be.direct3D ? 0u : kInkBlack;
    EXPECT_EQ(Ink(pic, 0, 0, 16, 16, empty), 0) << be.name;
    EXPECT_GT(Ink(pic, 16, 0, 16, 16, empty), 5) << be.name;
    EXPECT_GT(Ink(pic, 32, 0, 16, 16, empty), 5) << be.name;
    EXPECT_EQ(Ink(pic, 48, 0, 256 - 48, 16, empty), 0) << be.name;
}

TEST_P(FontTest, CentredGlyphsSitByTheirMeasuredExtent) {
    const Backend& be = kBackends[GetParam()];
    ASSERT_TRUE(Start(be.direct3D, be.bpp));
    CreateFont(m_font, 1, 0);
    m_font.DrawText(&BackBuffer, 0, 0, "Aあ", 1);
    m_font.m_bCenter = 1;
    m_font.DrawText(&BackBuffer, 0, 16, "Aあ", 1);
    const Picture pic = Screen(32, 32);
    auto box = [&](int x0, int y0) {
        Picture c;
        c.nWidth = c.nHeight = 16;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) c.argb.push_back(pic.At(x0 + x, y0 + y));
        return c.Bounds(kInkBlack);
    };
    // A half-width glyph sits pitch / 8 = 2 in, or centred: 8 − 8 / 2 = 4 in; a full-width one fills
    // its cell either way.
    Box plainA = box(0, 0), centredA = box(0, 16);
    EXPECT_EQ(centredA.left, plainA.left + 2) << be.name;
    EXPECT_EQ(centredA.top, plainA.top) << be.name;
    EXPECT_EQ(box(16, 16), box(16, 0)) << be.name;
}

TEST_P(FontTest, SymbolsReplaceSmallLettersWhenSwitchedOn) {
    const Backend& be = kBackends[GetParam()];
    ASSERT_TRUE(Start(be.direct3D, be.bpp));
    CreateFont(m_font, 1, 0);
    m_font.DrawText(&BackBuffer, 0, 0, "abc", 0);
    m_font.m_bSymbol = 0;
    m_font.DrawText(&BackBuffer, 0, 16, "abc", 0);
    const Picture pic = Screen(48, 32);
    pic.WritePng(std::string("font_symbols_") + be.name);
    const uint32_t blue = 0xFF0000FFu, green = 0xFF00FF00u, yellow = 0xFFFFFF00u;
    const uint32_t colours[] = {blue, green, yellow};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Ink(pic, 16 * i, 0, 16, 16, colours[i]), 0) << be.name << i;  // the whole picture
        const int letter = Ink(pic, 16 * i, 16, 16, 16);
        EXPECT_GT(letter, 5) << be.name << i;
        EXPECT_LT(letter, 100) << be.name << i;
    }
}

TEST_P(FontTest, TextBoxSizedToTheTextAndCentredOnTheFramePicture) {
    const Backend& be = kBackends[GetParam()];
    ASSERT_TRUE(Start(be.direct3D, be.bpp));
    CreateFont(m_font, 1, be.direct3D ? 0 : 1);
    m_font.DrawTextBox(&BackBuffer, FONT_CENTER, 40, 0, 0, "ABC", 8);
    m_font.DrawTextBox(&BackBuffer, 20, 80, 0, 0, "メッセージの窓\nTWO LINES OF TEXT", 4);
    m_font.DrawWindow(&BackBuffer, 20, 140, 100, 30);
    m_font.DrawWindowFrame(&BackBuffer, 140, 140, 60, 30);
    DrawTextF(&m_font, &BackBuffer, 220, 140, "HP %d/%d", 7, 12);
    const Picture pic = Screen(640, 180);
    pic.WritePng(std::string("font_boxes_") + be.name);
    // 8 + 3 × 16 = 56 wide, 16 high, x = 320 − 28 = 292: the red frame lies one pixel outside.
    EXPECT_EQ(pic.At(291, 39), kInkRed);
    EXPECT_EQ(pic.At(291 + 57, 40 + 16), kInkRed);
    EXPECT_EQ(pic.At(292 + 56, 40), kInkRed);
    EXPECT_NE(pic.At(292, 40), kInkRed);
    EXPECT_NE(pic.At(290, 40), kInkRed);
    EXPECT_EQ(Ink(pic, 292, 40, 8, 16, pic.At(292, 40)), 0);  // the margin shows the frame picture
    EXPECT_GT(Ink(pic, 300, 40, 48, 16, pic.At(292, 40)), 20);
    // The two-line box: 4 + 17 × 16 wide, 32 high.
    EXPECT_EQ(pic.At(19, 79), kInkRed);
    EXPECT_EQ(pic.At(20 + 4 + 17 * 16, 80 + 32), kInkRed);
    // The window's picture and frame; the frame alone leaves the inside as it was.
    EXPECT_EQ(pic.At(19, 139), kInkRed);
    EXPECT_EQ(pic.At(120, 170), kInkRed);
    EXPECT_EQ(pic.At(139, 139), kInkRed);
    EXPECT_EQ(pic.At(150, 150), kInkBlack);
    EXPECT_GT(Ink(pic, 220, 140, 16 * 7, 16), 20);
    EXPECT_EQ(Ink(pic, 220 + 16 * 7, 140, 64, 16), 0);
}

TEST_P(FontTest, DigitSheetsHoldTheDigitsInTheirCells) {
    const Backend& be = kBackends[GetParam()];
    ASSERT_TRUE(Start(be.direct3D, be.bpp));
    cFont fonts[FONT_COUNT];
    for (int i = 0; i < FONT_COUNT; ++i) CreateFont(fonts[i], i, 0);
    InitDigitSheets(DigitSheets, DigitSheetInfo, FONT_COUNT, fonts, FontTable);
    const uint32_t empty = be.direct3D ? 0u : kInkBlack;
    for (int i = 0; i < FONT_COUNT; ++i) {
        const int pitch = FontTable[i].nPitch;
        ASSERT_EQ(DigitSheets[i].nWidth, 10 * pitch);
        ASSERT_EQ(DigitSheets[i].nHeight, FontTable[i].nLinePitch);
        const Picture sheet = ReadSurface(&DigitSheets[i]);
        sheet.WritePng(std::string("font_digits_") + be.name + "_" + std::to_string(i));
        for (int d = 0; d < 10; ++d) {
            // Each digit sits in the middle of its cell: nothing in the cell's first pitch/8 columns.
            EXPECT_GT(Ink(sheet, d * pitch, 0, pitch, sheet.nHeight, empty), 3) << be.name << i << d;
            EXPECT_EQ(Ink(sheet, d * pitch, 0, pitch / 8, sheet.nHeight, empty), 0) << be.name << i << d;
        }
    }
    for (cFont& f : fonts) f.Release();
}

TEST_P(FontTest, ReleaseTwiceReleasesNothingTheSecondTime) {
    const Backend& be = kBackends[GetParam()];
    ASSERT_TRUE(Start(be.direct3D, be.bpp));
    CreateFont(m_font, 1, 1);
    EXPECT_EQ(FontList.size(), 1u);
    EXPECT_EQ(m_font.m_nFontId, 0);
    CreateFont(m_other, 0, 1);
    EXPECT_EQ(m_other.m_nFontId, 1);
    m_font.Release();
    EXPECT_EQ(m_font.m_lpFastFont_Half, nullptr);
    EXPECT_EQ(m_font.m_WorkSD.lpDT, nullptr);
    EXPECT_EQ(m_font.m_WorkSD.lpDDS, nullptr);
    m_font.Release();
    EXPECT_EQ(FontList.size(), 1u);
    // A restore draws the caches again with the same cells.
    const Picture before = ReadSurface(m_other.m_lpFastFont_Full->Surface());
    m_other.m_lpFastFont_Full->Surface()->bLost = 1;
    m_other.m_lpFastFont_Half->Surface()->bLost = 1;
    m_other.Restore();
    EXPECT_EQ(ReadSurface(m_other.m_lpFastFont_Full->Surface()).Checksum(), before.Checksum());
    EXPECT_EQ(m_other.m_lpFastFont_Full->Surface()->bLost, 0);
}

TEST_P(FontTest, ShadowOutlineAndBracketShift) {
    const Backend& be = kBackends[GetParam()];
    if (!be.direct3D || be.bpp != 32) GTEST_SKIP();
    ASSERT_TRUE(Start(be.direct3D, be.bpp));
    CreateFont(m_font, 1, 0);
    m_font.DrawText(&BackBuffer, 0, 0, "■", 1);
    m_font.m_bShadow = 1;
    m_font.DrawText(&BackBuffer, 16, 0, "■", 1);
    m_font.m_bOutline = 1;
    m_font.DrawText(&BackBuffer, 32, 0, "■", 1);
    CreateFont(m_other, 1, 0, "ＭＳ Ｐゴシック");
    m_other.DrawText(&BackBuffer, 48, 0, "（", 1);
    m_other.m_bCenter = 1;
    m_other.DrawText(&BackBuffer, 64, 0, "（", 1);
    const Picture pic = Screen(80, 16);
    pic.WritePng("font_decoration_d3d32");
    auto box = [&](int x0) {
        Picture c;
        c.nWidth = 16;
        c.nHeight = 16;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) c.argb.push_back(pic.At(x0 + x, y));
        return c.Bounds(kInkBlack);
    };
    const auto a = box(0), s = box(16), o = box(32);
    // The shadow lies one pixel (16 / 16) right and down; the outline one pixel round.
    EXPECT_EQ(s.right, a.right + 1);
    EXPECT_EQ(s.bottom, a.bottom + 1);
    EXPECT_EQ(s.left, a.left);
    EXPECT_EQ(o.left, a.left - 1);
    EXPECT_EQ(o.right, a.right + 1);
    EXPECT_EQ(o.top, a.top - 1);
    // 0.4 of white, truncated: 102; the shadow's own pixels are grey up to that.
    EXPECT_EQ(m_font.m_dwShadowColor, 0xFF666666u);
    uint32_t darkest = 0;
    for (int y = 0; y < 16; ++y) darkest = std::max(darkest, pic.At(16 + s.right - 1, y) & 0xFF);
    EXPECT_GT(darkest, 0x40u);
    EXPECT_LE(darkest, 0x66u);
    // The proportional Gothic shifts brackets a quarter pitch right unless centred.
    auto& g = m_other.m_lpD3DXFont->Face().Glyph(0x8169);
    EXPECT_EQ(box(48).left, 4 + g.nLeft);
}

// The options and replay-list screens: the main font in the sample's style (shadow on), white on
// a navy window, composed on a keyed screen surface over the magenta transparent colour and shown
// with a plain blit, each back-end with its default glyph cache. Every glyph must come out as the
// face's own monochrome pixels: the text colour exactly where the face has ink, the shadow (one
// pixel right and down, Direct3D only) or the window where it has none, never the transparent
// colour or a blend with it. The characters have strokes one pixel apart at 16 dots, which blended
// coverage closes into bars.
TEST_P(FontTest, MenuScreenGlyphsAreTheFacesOwnPixels) {
    const Backend& be = kBackends[GetParam()];
    const char* kDense = "順開報録閣露霧雷鳴繁綴絵終嚇鱗";
    constexpr int kNavy = 5, kX = 8, kY = 8;
    testsupport::GfxFolder folder;
    folder.WriteBmp("bmp/plt/Palette.bmp", testsupport::PaletteBmp8());
    BuildFontTable();
    ASSERT_TRUE(DDInit(be.direct3D, nullptr, 640, 480, be.bpp, 0, 1, 1, 60, 0, nullptr, nullptr, 0));
    ASSERT_TRUE(DDLoadPaletteFromFile(PaletteEntries, "bmp\\plt\\Palette.bmp", 1));
    ASSERT_EQ(DDSetTransmit("bmp\\plt\\Palette.bmp"), 1);
    std::memcpy(PaletteBackup, PaletteEntries, sizeof(PaletteEntries));
    CreateFont(m_font, 1, be.direct3D ? 0 : 1);
    m_font.m_bShadow = 1;
    m_font.m_bSymbol = 0;
    ASSERT_TRUE(DDCreateSurface(&m_dest, 640, 64, 1, DDMEMORY_VIDEO, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    DDClear(&m_dest, 0);
    DDFillRect(&m_dest, 1, 1, 638, 62, kNavy);
    // Swatches of the three colours a glyph may show, through the same surfaces and blit.
    DDFillRect(&m_dest, 600, 40, 4, 4, 241);
    if (be.direct3D) DDFillRectColor(&m_dest, 608, 40, 4, 4, m_font.m_dwShadowColor);
    m_font.DrawText(&m_dest, kX, kY, kDense, 0);
    ClearScreen();
    DDBltFast(&BackBuffer, 0, 0, 640, 64, &m_dest, 0, 0, 0);
    const Picture pic = Screen(640, 64);
    pic.WritePng(std::string("font_menu_glyphs_") + be.name);
    const uint32_t text = pic.At(600, 40), shadow = pic.At(608, 40), window = pic.At(620, 40);
    ASSERT_NE(text, window);

    // Where the face has ink, glyph by glyph in its cell: full-width glyphs sit at the cell's top-left.
    auto face = cFontFace::Create(FontTable[1].szFace, 16, 0);
    ASSERT_TRUE(face);
    const int width = 16 * static_cast<int>(std::strlen(kDense) / 2) + 2, height = 18;
    std::vector<char> ink(static_cast<size_t>(width) * height, 0);
    for (int i = 0; kDense[2 * i]; ++i) {
        int bytes = 0;
        const cGlyphBitmap& g = face->Glyph(SjisCodeAt(kDense + 2 * i, 2, &bytes));
        ASSERT_FALSE(g.coverage.empty()) << i;
        for (int gy = 0; gy < g.nHeight; ++gy)
            for (int gx = 0; gx < g.nWidth; ++gx)
                if (g.coverage[static_cast<size_t>(gy) * g.nWidth + gx] >= 128)
                    ink[static_cast<size_t>(face->Ascent() - g.nTop + gy) * width + 16 * i + g.nLeft + gx] = 1;
    }
    auto inkAt = [&](int x, int y) { return x >= 0 && y >= 0 && ink[static_cast<size_t>(y) * width + x] != 0; };
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t want = inkAt(x, y)                              ? text
                                  : be.direct3D && inkAt(x - 1, y - 1) ? shadow
                                                                         : window;
            const uint32_t got = pic.At(kX + x, kY + y);
            if (got != want && ++wrong <= 5)
                ADD_FAILURE() << be.name << " glyph " << x / 16 << " at (" << x % 16 << "," << y << "): " << std::hex
                              << got << " where the face gives " << want;
        }
    EXPECT_EQ(wrong, 0) << be.name;
}

INSTANTIATE_TEST_SUITE_P(Backends, FontTest, ::testing::Range(0, 5),
                         [](const ::testing::TestParamInfo<int>& i) { return std::string(kBackends[i.param].name); });

}  // namespace

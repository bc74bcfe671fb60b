// Font matching, glyph sizing by cell height, Shift-JIS decoding, and the two text back-ends'
// glyph drawing (monochrome glyphs: solid pixels; alpha blended as the device does).
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <string>

#include "gfx/Display.h"
#include "gfx/FontDevice.h"
#include "gfx/FontFace.h"
#include "gfx/Surface.h"
#include "tests/support/GoldenImage.h"

namespace {

// Fontconfig's current configuration, which the player's matching reads, made the machine's own
// plus a rule that puts a family first for Japanese text, as a desktop with more Japanese fonts
// does; the configuration before comes back at the end. An empty family leaves the machine's own.
class JapanesePreference {
public:
    explicit JapanesePreference(const std::string& family) {
        if (family.empty()) return;
        FcInit();
        m_pBefore = FcConfigReference(nullptr);
        FcConfig* config = FcInitLoadConfig();
        const std::string rule =
            "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\"><fontconfig>"
            "<match target=\"pattern\"><test name=\"lang\" compare=\"contains\"><string>ja</string></test>"
            "<edit name=\"family\" mode=\"prepend_first\" binding=\"weak\"><string>" + family +
            "</string></edit></match></fontconfig>";
        const auto* text = reinterpret_cast<const FcChar8*>(rule.c_str());
        EXPECT_TRUE(config && FcConfigParseAndLoadFromMemory(config, text, FcTrue) && FcConfigBuildFonts(config) &&
                    FcConfigSetCurrent(config))
            << family;
        if (config) FcConfigDestroy(config);  // the current configuration keeps its own reference
    }
    ~JapanesePreference() {
        if (!m_pBefore) return;
        FcConfigSetCurrent(m_pBefore);
        FcConfigDestroy(m_pBefore);
    }
    JapanesePreference(const JapanesePreference&) = delete;
    JapanesePreference& operator=(const JapanesePreference&) = delete;

private:
    FcConfig* m_pBefore = nullptr;
};

// The same answers whatever other Japanese family fontconfig prefers: IPAPMincho is there wherever
// the IPA fonts are, VL Gothic on many desktops (a rule for a family not installed changes nothing).
TEST(FontMatch, WindowsFacesGoToTheirIpaTwinsAndOthersToTheJapaneseDefault) {
    struct Case {
        const char* face;
        const char* family;
    };
    const Case kCases[] = {
        {"ＭＳ ゴシック", "IPAGothic"},   {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS UI Gothic", "IPAPGothic"},
        {"ＭＳ 明朝", "IPAMincho"},       {"ＭＳ Ｐ明朝", "IPAPMincho"},     {"IPAPMincho", "IPAPMincho"},
        {"IPA Pゴシック", "IPAPGothic"},  // a family's other name
        {"ipamincho", "IPAMincho"},        // case does not count, as in fontconfig
        {"Terminal", "IPAGothic"},         // not installed: the default
        {"Arial", "IPAGothic"},            // not installed, whatever fontconfig offers in its place
        {"DejaVu Sans", "IPAGothic"},      // no Japanese in it (where it is installed): the default
        {"", "IPAGothic"},
    };
    for (const char* preferred : {"", "IPAPMincho", "VL Gothic"}) {
        SCOPED_TRACE(std::string("preferred for Japanese: ") + preferred);
        JapanesePreference preference(preferred);
        for (const Case& c : kCases) {
            const cFontFile f = MatchFontFile(c.face);
            EXPECT_EQ(f.strFamily, c.family) << c.face;
            EXPECT_FALSE(f.strPath.empty()) << c.face;
        }
    }
}

TEST(SjisDecode, Cp932CodesAndUndefinedOnes) {
    struct Case {
        uint32_t code;
        uint32_t cp;
    };
    const Case kCases[] = {
        {'A', 'A'},       {0x5C, 0x5C},       // a backslash stays a backslash
        {0xB1, 0xFF71},   {0x82A0, 0x3042},   // half-width katakana, hiragana a
        {0x8140, 0x3000}, {0x815F, 0xFF3C},   // full-width space, full-width backslash
        {0x8790, 0x2252}, {0xED40, 0x7E8A},   // NEC and IBM extensions of code page 932
        {0x0A, 0},        {0x7F, 0},          // control bytes draw nothing
        {0x8540, 0},      {0x81, 0},          // an unassigned row; a lone lead byte
    };
    for (const Case& c : kCases) EXPECT_EQ(SjisCodePoint(c.code), c.cp) << std::hex << c.code;

    int bytes = 0;
    EXPECT_EQ(SjisCodeAt("\x82\xA0", 2, &bytes), 0x82A0u);
    EXPECT_EQ(bytes, 2);
    EXPECT_EQ(SjisCodeAt("\x82\xA0", 1, &bytes), 0x82u);  // a lead byte at the end stands alone
    EXPECT_EQ(bytes, 1);
}

TEST(FontFace, CellHeightIsAscentPlusDescentAndGlyphsStayInTheCell) {
    struct Case {
        int height;
        int ascent;
    };
    // IPA Gothic has MS Gothic's vertical metrics: 1802 + 246 units of 2048.
    const Case kCases[] = {{10, 9}, {16, 14}, {30, 26}};
    for (const Case& c : kCases) {
        auto face = cFontFace::Create("ＭＳ ゴシック", c.height, 0);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->Height(), c.height);
        EXPECT_EQ(face->Ascent(), c.ascent);
        for (uint32_t code : {0x8181u /* ＝ */, 0x82A0u, uint32_t{'g'}, uint32_t{'W'}}) {
            const cGlyphBitmap& g = face->Glyph(code);
            EXPECT_GE(face->Ascent() - g.nTop, 0) << c.height << " " << std::hex << code;
            EXPECT_LE(face->Ascent() - g.nTop + g.nHeight, c.height) << c.height << " " << std::hex << code;
        }
        // The fixed-pitch face: half-width is half the cell, full-width the whole cell.
        EXPECT_EQ(face->Extent("A\x82\xA0", 3), c.height / 2 + c.height) << c.height;
    }
}

TEST(FontFace, GlyphsHaveHardEdgesAtEverySize) {
    for (int height : {10, 16, 30}) {
        auto face = cFontFace::Create("ＭＳ ゴシック", height, 0);
        ASSERT_TRUE(face);
        for (uint32_t code : {0x82A0u /* あ */, 0x8F87u /* 順 */, uint32_t{'g'}}) {
            int ink = 0, partial = 0;
            for (uint8_t v : face->Glyph(code).coverage) {
                ink += v == 255;
                partial += v != 0 && v != 255;
            }
            EXPECT_EQ(partial, 0) << height << " " << std::hex << code;
            EXPECT_GT(ink, 5) << height << " " << std::hex << code;
        }
        // Undefined codes advance but draw nothing.
        EXPECT_TRUE(face->Glyph(0x8540).coverage.empty());
    }
}

TEST(FontFace, ProportionalFaceAndGivenWidth) {
    auto p = cFontFace::Create("ＭＳ Ｐゴシック", 16, 0);
    ASSERT_TRUE(p);
    EXPECT_LT(p->Extent("i", 1), p->Extent("W", 1));
    // A width asks for that average character width: the glyphs get narrower, the cell stays.
    auto narrow = cFontFace::Create("ＭＳ ゴシック", 16, 4);
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->Height(), 16);
    EXPECT_EQ(narrow->Extent("AAAA", 4), 16);
}

// Both text back-ends on a display of their own.
class FontDeviceTest : public ::testing::Test {
protected:
    void TearDown() override {
        DDReleaseSurface(&m_sd);
        DDEnd();
    }
    bool Start(int direct3D, int bpp) {
        return DDInit(direct3D, nullptr, 640, 480, bpp, 0, 1, 1, 60, 0, nullptr, nullptr, 0);
    }
    DDSURFACEDATA m_sd{};
};

TEST_F(FontDeviceTest, DirectDrawTextIsSolidTextColourOnly) {
    ASSERT_TRUE(Start(0, 32));
    ASSERT_TRUE(DDCreateSurface(&m_sd, 96, 16, 1, DDMEMORY_SYSTEM, 0, 0, 0));
    HFONT font = CreateFontA(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ ゴシック");
    ASSERT_TRUE(font);
    {
        cSurfaceDC dc(&m_sd);
        ASSERT_TRUE(dc.Valid());
        dc.SelectObject(font);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(255, 255, 0));
        dc.TextOutA(0, 0, "Aあ漢", 5);
        SIZE size{};
        ASSERT_TRUE(dc.GetTextExtentPoint32A("Aあ漢", 5, &size));
        EXPECT_EQ(size.cx, 40);
        EXPECT_EQ(size.cy, 16);
    }
    DeleteObject(font);
    testsupport::Picture pic = testsupport::ReadSurface(&m_sd);
    pic.WritePng("dd_textout_32");
    int other = 0;
    for (uint32_t p : pic.argb) other += p != 0xFF000000u && p != 0xFFFFFF00u;
    EXPECT_EQ(other, 0);
    // Nothing past the three cells, and every cell has ink.
    const auto box = pic.Bounds(0xFF000000u);
    EXPECT_LT(box.right, 40);
    EXPECT_GE(box.top, 0);
    for (int cell : {0, 8, 24}) {
        int ink = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = cell; x < cell + (cell ? 16 : 8); ++x) ink += pic.At(x, y) != 0xFF000000u;
        EXPECT_GT(ink, 5) << cell;
    }
}

TEST_F(FontDeviceTest, Direct3DTextIsTheGlyphInTheTextColourAndItsAlpha) {
    ASSERT_TRUE(Start(1, 32));
    ASSERT_TRUE(DDCreateSurface(&m_sd, 64, 16, 1, DDMEMORY_VIDEO, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    lpDevice->ColorFill(m_sd.lpDT->lpSurface, nullptr, 0);  // fully transparent
    ID3DXFont* font = nullptr;
    D3DXFONT_DESCA desc{16, 0, FW_NORMAL, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, "ＭＳ ゴシック"};
    ASSERT_EQ(D3DXCreateFontIndirectA(lpDevice, &desc, &font), D3D_OK);
    lpDevice->SetRenderTarget(0, m_sd.lpDT->lpSurface);
    RECT rc{0, 0, 0, 0};
    font->DrawTextA(nullptr, "Aあ", -1, &rc, DT_NOCLIP, 0xFFFFFF00u);
    // Half opaque: over transparent black a texel gets the colour at half and alpha a · a.
    RECT half{32, 0, 0, 0};
    font->DrawTextA(nullptr, "A", -1, &half, DT_NOCLIP, 0x80FFFF00u);
    RECT calc{5, 5, 0, 0};
    font->DrawTextA(nullptr, "Aあ", -1, &calc, DT_CALCRECT, 0xFFFFFFFFu);
    EXPECT_EQ(calc.right, 5 + 24);
    EXPECT_EQ(calc.bottom, 5 + 16);
    font->Release();
    testsupport::Picture pic = testsupport::ReadSurface(&m_sd);
    pic.WritePng("d3d_drawtext_32");
    int opaque = 0, halves = 0, other = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint32_t p = pic.At(x, y);
            if (p == 0) continue;
            if (x < 32 && p == 0xFFFFFF00u) ++opaque;
            else if (x >= 32 && p == 0x40808000u) ++halves;
            else ++other;
        }
    EXPECT_GT(opaque, 20);
    EXPECT_GT(halves, 5);
    EXPECT_EQ(other, 0);
}

}  // namespace

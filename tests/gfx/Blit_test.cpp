// Blits on both back-ends and every depth: the quad path and the pixel copy of the Direct3D device,
// DirectDraw copies, clipping at every edge, mirroring, stretching, keys and texture-stage operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/Log.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Palette.h"
#include "gfx/PixelConvert.h"
#include "gfx/SpriteBatch.h"
#include "support/BlitSurfaces.h"

using testsupport::BlitDisplay;
using testsupport::FillPixels;
using testsupport::MakeSurface;
using testsupport::ReadPixel;
using testsupport::ReadRow;
using testsupport::StoredArgb;
using testsupport::WritePixels;

namespace {

// Colours that every texture format stores exactly.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kYellow = 0xFFFFFF00u;
// Grey is 0x84 because that value survives a trip through five bits: 0x84 is 132, its top five
// bits give 16, and 16 widened to eight bits is 132 again.
constexpr uint32_t kGrey = 0xFF848484u, kMagenta = 0xFFFF00FFu, kClear = 0u;

// Ties letters to colours so that pixel rows can be written and compared as short strings. Both
// '0' and 'x' stand for the transparent value: 'x' is used in source rows, '0' is what a result
// row prints. A further letter needs a colour of its own, or the reverse lookup in ArgbLettersOf
// becomes ambiguous.
const std::map<char, uint32_t>& ArgbLetters() {
    static const std::map<char, uint32_t> m = {{'R', kRed},  {'G', kGreen},    {'B', kBlue}, {'Y', kYellow},
                                               {'.', kGrey}, {'M', kMagenta}, {'0', kClear}, {'x', kClear}};
    return m;
}

// A letter without an entry makes at() throw std::out_of_range, so a typing slip in a source row
// fails the test instead of drawing some other colour.
std::vector<uint32_t> ArgbRow(const std::string& letters) {
    std::vector<uint32_t> v;
    for (char c : letters) v.push_back(ArgbLetters().at(c));
    return v;
}

// The way back from pixels to letters. A colour outside the table prints as '?', so a blended or
// wrongly converted pixel shows its position in the failure message.
std::string ArgbLettersOf(const std::vector<uint32_t>& row) {
    std::string s;
    for (uint32_t p : row) {
        char c = '?';
        // The scan runs to the end of the map without a break; with 'x' left out each colour
        // matches one letter, so kClear reads back as '0'.
        for (const auto& [letter, argb] : ArgbLetters())
            if (argb == p && letter != 'x') c = letter;
        s += c;
    }
    return s;
}

// One blit and the rows it must leave behind. A negative sw or sh mirrors, and sx or sy then names
// the far edge: sx 4 with sw -4 covers columns 3 down to 0. The expected strings hold one letter
// per pixel of the eight-pixel destination. row1 is null in the table that checks a single row.
struct BltCase {
    const char* what;
    int dx, dy, dw, dh, sx, sy, sw, sh, flags;
    const char* row0;
    const char* row1;
};

// Source rows "RGBY" / "YBGR" drawn on an 8×2 grey render target.
const BltCase kQuadCases[] = {
    {"copy", 2, 0, 4, 1, 0, 0, 4, 1, 1, "..RGBY..", "........"},
    {"left edge", -2, 0, 4, 1, 0, 0, 4, 1, 1, "BY......", "........"},
    {"right edge", 6, 0, 4, 1, 0, 0, 4, 1, 1, "......RG", "........"},
    {"top edge", 0, -1, 4, 2, 0, 0, 4, 2, 1, "YBGR....", "........"},
    {"bottom edge", 0, 1, 4, 2, 0, 0, 4, 2, 1, "........", "RGBY...."},
    {"negative source x", 0, 0, 8, 1, -4, 0, 8, 1, 1, "RGBY....", "........"},
    {"mirrored", 2, 0, 4, 1, 4, 0, -4, 1, 1, "..YBGR..", "........"},
    {"mirrored upwards", 0, 0, 4, 2, 0, 2, 4, -2, 1, "YBGR....", "RGBY...."},
    {"mirrored past the left edge", -1, 0, 4, 1, 4, 0, -4, 1, 1, "BGR.....", "........"},
    {"stretched 2x", 0, 0, 8, 2, 0, 0, 4, 1, 1, "RRGGBBYY", "RRGGBBYY"},
    {"halved", 0, 0, 2, 1, 0, 0, 4, 1, 1, "GY......", "........"},
    {"source cut, destination shrinks in place", 0, 0, 8, 1, 2, 0, 4, 1, 1, "BBYY....", "........"},
    {"nothing left", 0, 0, 4, 1, 4, 0, 4, 1, 1, "........", "........"},
};

// The letter table for the DirectDraw tests, where pixels are compared as raw stored numbers and
// not as ARGB colours. The values are small enough for one byte, so the same rows serve from 8 to
// 32 bits. '.' must stay equal to the 9 the test fills its destination with.
class DirectDrawLetters {
public:
    static std::vector<uint32_t> Row(const std::string& s) {
        std::vector<uint32_t> v;
        for (char c : s) v.push_back(Map().at(c));
        return v;
    }
    static std::string Of(const std::vector<uint32_t>& row) {
        std::string s;
        for (uint32_t p : row) {
            char c = '?';
            for (const auto& [letter, value] : Map())
                if (value == p) c = letter;
            s += c;
        }
        return s;
    }

private:
    static const std::map<char, uint32_t>& Map() {
        static const std::map<char, uint32_t> m = {{'R', 1}, {'G', 2}, {'B', 3}, {'Y', 4}, {'.', 9}, {'k', 7}};
        return m;
    }
};

// Must equal the value behind 'k' in DirectDrawLetters, or the flag 1 case would draw the key
// pixel instead of skipping it.
constexpr uint32_t kDDKey = 7;

}  // namespace

// Two traces through the table: "source cut" asks for source columns 2 to 5 of a 4-wide picture,
// keeps 2 and 3, and shrinks the destination from 8 to 4 pixels at the same 2x scale, giving
// "BBYY....". "halved" samples at pixel centres: 0.5 and 1.5 scaled by 2 land on 1.0 and 3.0,
// hence G and Y.
TEST(BlitQuad, RectanglesClippedMirroredAndStretchedAtEveryDepth) {
    for (int bpp : {32, 16}) {
        // The display lives for one pass of the loop, so both surfaces are released at the bottom
        // of the pass, before it goes away.
        BlitDisplay display(1, bpp);
        ASSERT_TRUE(display.Started());
        DDSURFACEDATA src, dst;
        ASSERT_TRUE(MakeSurface(&src, 4, 2, 1));
        ASSERT_TRUE(MakeSurface(&dst, 8, 2, 0));
        // Pixels go in row by row from the top: the four of "RGBY" first, then the four of "YBGR",
        // eight values for a 4×2 surface.
        std::vector<uint32_t> pixels = ArgbRow("RGBY");
        const std::vector<uint32_t> row1 = ArgbRow("YBGR");
        pixels.insert(pixels.end(), row1.begin(), row1.end());
        WritePixels(&src, 4, 2, pixels);
        for (const BltCase& c : kQuadCases) {
            // The destination is shared by the cases, so it is filled again each time; otherwise
            // letters left by the previous blit would show up as drawn pixels.
            FillPixels(&dst, kGrey);
            DDBlt(&dst, c.dx, c.dy, c.dw, c.dh, &src, c.sx, c.sy, c.sw, c.sh, c.flags);
            EXPECT_EQ(ArgbLettersOf(ReadRow(&dst, 0)), c.row0) << bpp << " " << c.what;
            EXPECT_EQ(ArgbLettersOf(ReadRow(&dst, 1)), c.row1) << bpp << " " << c.what;
        }
        DDReleaseSurface(&src);
        DDReleaseSurface(&dst);
    }
}

// The source row is "RxBY", so the second pixel decides each case. With flag 1, or with an unkeyed
// source, the blend lets the grey through. With flag 0 and a keyed source the area is cleared
// first, and that clear shows as '0' on a texture and as magenta on the back buffer.
TEST(BlitQuad, TransparentTexelsKeysAndTheClearBeforeUnkeyedCopies) {
    struct Case {
        const char* what;
        int keyedSource, flags;
        bool toBackBuffer;
        const char* row;
    };
    const Case kCases[] = {
        {"flag 1 leaves the destination", 1, 1, false, "..R.BY.."},
        {"flag 0, keyed source: cleared to transparent on a texture", 1, 0, false, "..R0BY.."},
        {"flag 0, keyed source: the transparent colour on the back buffer", 1, 0, true, "..RMBY.."},
        {"flag 0, unkeyed source: no clear, the blend leaves it", 0, 0, false, "..R.BY.."},
    };
    for (int bpp : {32, 16}) {
        BlitDisplay display(1, bpp);
        ASSERT_TRUE(display.Started());
        // 16-bit takes the display's channel values.
        if (bpp == 16) DDSetTransmitRGB(31, 0, 31);
        else DDSetTransmitRGB(255, 0, 255);
        for (const Case& c : kCases) {
            DDSURFACEDATA src, dst;
            ASSERT_TRUE(MakeSurface(&src, 4, 1, c.keyedSource));
            ASSERT_TRUE(MakeSurface(&dst, 8, 1, 0));
            WritePixels(&src, 4, 1, ArgbRow("RxBY"));
            // BackBuffer is the display's own surface and far wider than eight pixels, so the row
            // below is read back only as far as the table describes it.
            DDSURFACEDATA* target = c.toBackBuffer ? &BackBuffer : &dst;
            FillPixels(target, kGrey);
            DDBltFast(target, 2, 0, 4, 1, &src, 0, 0, c.flags);
            EXPECT_EQ(ArgbLettersOf(ReadRow(target, 0, 0, 8)), c.row) << bpp << " " << c.what;
            DDReleaseSurface(&src);
            DDReleaseSurface(&dst);
        }
    }
}

// Grey modulation traced: 0x80 is 128, so red gives 255·128/255 = 128 (0x80) and green gives
// 132·128/255 = 66 (0x42). Adding 0x20 lifts green from 0x84 to 0xA4 while red stays at 0xFF;
// subtracting it takes green to 0x64 and holds blue at 0.
TEST(BlitQuad, TextureStageOperationsAndTheBlend) {
    constexpr uint32_t kTexel = 0xFFFF8400u, kDest = 0xFF0000FFu;
    struct Case {
        const char* what;
        uint32_t diffuse;
        int colorOp, alphaOp;
        uint32_t expected;
    };
    const Case kCases[] = {
        {"modulate by white", 0xFFFFFFFFu, D3DTOP_MODULATE, D3DTOP_SELECTARG1, 0xFFFF8400u},
        {"modulate by grey", 0xFF808080u, D3DTOP_MODULATE, D3DTOP_SELECTARG1, 0xFF804200u},
        {"add saturates", 0xFF202020u, D3DTOP_ADD, D3DTOP_SELECTARG1, 0xFFFFA420u},
        {"subtract stops at 0", 0xFF202020u, D3DTOP_SUBTRACT, D3DTOP_SELECTARG1, 0xFFDF6400u},
        {"select the diffuse colour", 0xFF123456u, D3DTOP_SELECTARG2, D3DTOP_SELECTARG1, 0xFF123456u},
        {"select the texel", 0xFF123456u, D3DTOP_SELECTARG1, D3DTOP_SELECTARG1, 0xFFFF8400u},
        // Alpha 128 over blue, the alpha channel blended too: (128·128 + 255·127) / 255 = 191.
        {"alpha modulated", 0x80FFFFFFu, D3DTOP_MODULATE, D3DTOP_MODULATE, 0xBF80427Fu},
        {"alpha from the diffuse colour", 0x00FFFFFFu, D3DTOP_MODULATE, D3DTOP_SELECTARG2, kDest},
    };
    for (int bpp : {32, 16}) {
        BlitDisplay display(1, bpp);
        ASSERT_TRUE(display.Started());
        DDSURFACEDATA src, dst;
        ASSERT_TRUE(MakeSurface(&src, 1, 1, 1));
        ASSERT_TRUE(MakeSurface(&dst, 1, 1, 0));
        WritePixels(&src, 1, 1, {kTexel});
        for (const Case& c : kCases) {
            FillPixels(&dst, kDest);
            // The alpha operation is not an argument of the blit but a setting made beforehand, so
            // it is set and reset around each call; without the reset it would still apply to
            // later blits.
            DDSetAlphaOp(c.alphaOp);
            // The blend argument is a pair of ints: the diffuse colour first, then the colour
            // operation. The cast keeps the bit pattern of colours such as 0x80FFFFFF, which
            // become negative numbers.
            const int blend[2] = {static_cast<int>(c.diffuse), c.colorOp};
            DDBltFastEx(&dst, 0, 0, 1, 1, &src, 0, 0, 1, blend);
            DDResetAlphaOp();
            // The table holds eight-bit results, and values such as 0x42 are not exact in five
            // bits; passing them through StoredArgb lets one table serve both depths.
            EXPECT_EQ(ReadPixel(&dst, 0, 0), StoredArgb(c.expected)) << bpp << " " << c.what;
            // The blit has to put the context back to white and modulate, under which a plain blit
            // shows its texels unchanged. A tint left behind here would colour the next picture.
            EXPECT_EQ(lpDTCon->dwDiffuse, 0xFFFFFFFFu);
            EXPECT_EQ(lpDTCon->nColorOp, D3DTOP_MODULATE);
        }
        // The blend-factor operation of the tints: texel · L/255 + factor colour · (1 − L/255).
        FillPixels(&dst, kDest);
        // DTDrawRect works on the device directly, so the target is chosen by hand and restored
        // before the pixel is read. The factor's alpha 0x80 gives red 128 and green 66 from the
        // texel and blue 255·127/255 = 127 from the factor, while alpha comes from the texture and
        // stays 0xFF.
        ASSERT_TRUE(DDSetRenderTarget(0, &dst));
        lpDevice->SetRenderState(D3DRS_TEXTUREFACTOR, 0x800000FFu);
        lpDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BLENDFACTORALPHA);
        lpDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        lpDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
        lpDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        DTDrawRect(lpDevice, src.lpDT->lpTexture, 0, 0, 1, 1, 0, 0, 1, 1, 0xFFFFFFFFu);
        DDRestoreRenderTarget();
        EXPECT_EQ(ReadPixel(&dst, 0, 0), StoredArgb(0xFF80427Fu)) << bpp;
        DDReleaseSurface(&src);
        DDReleaseSurface(&dst);
    }
}

// Mirroring works cell by cell and not across the sheet. Cell 4 to 7 of the base holds "BYRG", and
// the same cell of the alias reads it backwards as "GRYB". A column x inside that cell maps to 11
// - x, so columns 5 and 6 read base columns 6 and 5, R and Y.
TEST(BlitQuad, MirroredAliasCellReadsTheBaseBackwards) {
    BlitDisplay display(1, 32);
    ASSERT_TRUE(display.Started());
    DDSURFACEDATA base, dst;
    ASSERT_TRUE(MakeSurface(&base, 8, 1, 1));
    ASSERT_TRUE(MakeSurface(&dst, 8, 1, 0));
    WritePixels(&base, 8, 1, ArgbRow("RGBYBYRG"));
    // The alias has no picture of its own, only a size, a cell width and a pointer to the base.
    // The base must therefore outlive its use, and it is the only one of the two that is released.
    DDSURFACEDATA alias{};
    alias.lpAliasBase = &base;
    alias.nMirrorWidth = 4;
    alias.nWidth = 8;
    alias.nHeight = 1;
    FillPixels(&dst, kGrey);
    DDBltFast(&dst, 0, 0, 4, 1, &alias, 4, 0, 1);
    EXPECT_EQ(ArgbLettersOf(ReadRow(&dst, 0)), "GRYB....");
    // A narrower rectangle inside the cell: column 5 of the mirrored sheet is column 6 of the base.
    FillPixels(&dst, kGrey);
    DDBltFast(&dst, 0, 0, 2, 1, &alias, 5, 0, 1);
    EXPECT_EQ(ArgbLettersOf(ReadRow(&dst, 0)), "RY......");
    DDReleaseSurface(&base);
    DDReleaseSurface(&dst);
}

// Three blits that must do nothing share one grey target, so a single check at the end covers
// them: one while g_bClosing is set, one from a surface without a picture and one from a null
// pointer.
TEST(BlitQuad, NothingIsDrawnWhileClosingOrWithoutPicture) {
    BlitDisplay display(1, 32);
    ASSERT_TRUE(display.Started());
    DDSURFACEDATA src, dst, empty{};
    ASSERT_TRUE(MakeSurface(&src, 4, 1, 1));
    ASSERT_TRUE(MakeSurface(&dst, 8, 1, 0));
    WritePixels(&src, 4, 1, ArgbRow("RGBY"));
    FillPixels(&dst, kGrey);
    g_bClosing = 1;
    DDBltFast(&dst, 0, 0, 4, 1, &src, 0, 0, 1);
    // Cleared before the next two calls, since the flag would stop them as well and their own
    // checks would go untested. It is a global, so later tests depend on it being 0 too.
    g_bClosing = 0;
    DDBltFast(&dst, 0, 0, 4, 1, &empty, 0, 0, 1);
    DDBltFast(&dst, 0, 0, 4, 1, nullptr, 0, 0, 1);
    EXPECT_EQ(ArgbLettersOf(ReadRow(&dst, 0)), "........");
    DDReleaseSurface(&src);
    DDReleaseSurface(&dst);
}

TEST(BlitPixelCopy, TexturesThatAreNoRenderTargetAreCopiedPixelByPixel) {
    // The copy writes texels as they are: a transparent texel under flag 0 becomes transparent.
    const BltCase kCases[] = {
        {"flag 1 skips transparent texels", 2, 0, 4, 1, 0, 0, 4, 1, 1, "..R.BY..", nullptr},
        {"flag 0 copies them", 2, 0, 4, 1, 0, 0, 4, 1, 0, "..R0BY..", nullptr},
        {"left edge", -2, 0, 4, 1, 0, 0, 4, 1, 1, "BY......", nullptr},
        {"right edge", 6, 0, 4, 1, 0, 0, 4, 1, 1, "......R.", nullptr},
        {"stretched 2x", 0, 0, 8, 1, 0, 0, 4, 1, 0, "RR00BBYY", nullptr},
        {"mirrored", 0, 0, 4, 1, 4, 0, -4, 1, 0, "YB0R....", nullptr},
    };
    for (int bpp : {32, 16}) {
        BlitDisplay display(1, bpp);
        ASSERT_TRUE(display.Started());
        DDSURFACEDATA src, dst;
        ASSERT_TRUE(MakeSurface(&src, 4, 1, 1));
        ASSERT_TRUE(MakeSurface(&dst, 8, 1, 1, DTMEMORYTYPE_SYSTEM));
        // Holds the test to the pixel copy. Flags 0 and 1 give the same rows here as on the quad
        // path with a keyed source, so the results alone would not tell which path ran.
        ASSERT_FALSE(dst.lpDT->bRenderTarget);
        WritePixels(&src, 4, 1, ArgbRow("RxBY"));
        for (const BltCase& c : kCases) {
            FillPixels(&dst, kGrey);
            DDBlt(&dst, c.dx, c.dy, c.dw, c.dh, &src, c.sx, c.sy, c.sw, c.sh, c.flags);
            EXPECT_EQ(ArgbLettersOf(ReadRow(&dst, 0)), c.row0) << bpp << " " << c.what;
        }
        DDReleaseSurface(&src);
        DDReleaseSurface(&dst);
    }
}

// The copy decides by the mask 0xA000 and not by the alpha bit alone. In the 1-5-5-5 layout bit 13
// belongs to red, so 0x2000 is drawn although its alpha bit is 0, while 0x1FFF is skipped.
TEST(BlitPixelCopy, SixteenBitKeyTestsBitsFifteenAndThirteen) {
    BlitDisplay display(1, 16);
    ASSERT_TRUE(display.Started());
    DDSURFACEDATA src, dst;
    ASSERT_TRUE(MakeSurface(&src, 3, 1, 1, DTMEMORYTYPE_SYSTEM));
    ASSERT_TRUE(MakeSurface(&dst, 3, 1, 1, DTMEMORYTYPE_SYSTEM));
    {
        // The test depends on exact bit patterns, so the words are stored through a lock. The
        // braces end each lock before DDBltFast works on the surfaces.
        cSurfaceLock lock(&src, 16);
        ASSERT_TRUE(lock.IsLocked());
        uint16_t* row = lock.Row<uint16_t>(0);
        row[0] = 0x2000;  // alpha bit 0, bit 13 set: opaque for the copy
        row[1] = 0x1FFF;  // neither bit: transparent
        row[2] = 0x8001;
    }
    {
        cSurfaceLock lock(&dst, 16);
        // 0x5555 differs from the three source words, so a skipped pixel can be told from a copied
        // one.
        std::fill_n(lock.Row<uint16_t>(0), 3, uint16_t{0x5555});
    }
    DDBltFast(&dst, 0, 0, 3, 1, &src, 0, 0, 1);
    cSurfaceLock lock(&dst, 16);
    const uint16_t* row = lock.Row<uint16_t>(0);
    EXPECT_EQ(row[0], 0x2000);
    EXPECT_EQ(row[1], 0x5555);
    EXPECT_EQ(row[2], 0x8001);
    // This lock would otherwise last to the end of the test, beyond the release of its surface.
    lock.Unlock();
    DDReleaseSurface(&src);
    DDReleaseSurface(&dst);
}

// Stretching here rounds down from the left edge: 4 to 3 reads columns 0, 4/3 and 8/3, that is 0,
// 1 and 2, hence "RkB". A 2x stretch at x = -2 loses two pixels, one source column, and starts
// with "kk". A negative source size, which mirrors under Direct3D, draws nothing.
TEST(BlitDirectDraw, CopiesKeysClipsAndStretchesAtEveryDepth) {
    const BltCase kCases[] = {
        {"flag 0 copies the key", 2, 0, 4, 1, 0, 0, 4, 1, 0, "..RkBY..", "........"},
        {"flag 1 skips it", 2, 0, 4, 1, 0, 0, 4, 1, 1, "..R.BY..", "........"},
        {"left edge", -2, 0, 4, 1, 0, 0, 4, 1, 0, "BY......", "........"},
        {"right edge", 6, 0, 4, 1, 0, 0, 4, 1, 0, "......Rk", "........"},
        {"top edge", 0, -1, 4, 2, 0, 0, 4, 2, 0, "YBGR....", "........"},
        {"bottom edge", 0, 1, 4, 2, 0, 0, 4, 2, 0, "........", "RkBY...."},
        {"both edges", -1, 0, 10, 1, 0, 0, 10, 1, 0, "kBY.....", "........"},
        {"stretched 2x", 0, 0, 8, 1, 0, 0, 4, 1, 0, "RRkkBBYY", "........"},
        {"nearest 4 to 3", 0, 0, 3, 1, 0, 0, 4, 1, 0, "RkB.....", "........"},
        {"stretch cut at the right edge", 4, 0, 8, 1, 0, 0, 4, 1, 0, "....RRkk", "........"},
        {"stretch cut at the left edge", -2, 0, 8, 1, 0, 0, 4, 1, 0, "kkBBYY..", "........"},
        {"a negative source size draws nothing", 0, 0, 4, 1, 4, 0, -4, 1, 0, "........", "........"},
    };
    for (int bpp : {8, 16, 24, 32}) {
        BlitDisplay display(0, bpp);
        ASSERT_TRUE(display.Started()) << bpp;
        g_dwDDColorKey = kDDKey;
        DDSURFACEDATA src{}, dst{};
        ASSERT_TRUE(MakeSurface(&src, 4, 2, 1));
        ASSERT_TRUE(MakeSurface(&dst, 8, 2, 0));
        std::vector<uint32_t> pixels = DirectDrawLetters::Row("RkBY");
        const std::vector<uint32_t> row1 = DirectDrawLetters::Row("YBGR");
        pixels.insert(pixels.end(), row1.begin(), row1.end());
        WritePixels(&src, 4, 2, pixels);
        for (const BltCase& c : kCases) {
            FillPixels(&dst, 9);
            // DDBltFast takes no source size, so it serves the cases of equal size and DDBlt the
            // stretched and negative ones; the table thus exercises both entry points.
            if (c.sw == c.dw && c.sh == c.dh) DDBltFast(&dst, c.dx, c.dy, c.dw, c.dh, &src, c.sx, c.sy, c.flags);
            else DDBlt(&dst, c.dx, c.dy, c.dw, c.dh, &src, c.sx, c.sy, c.sw, c.sh, c.flags);
            EXPECT_EQ(DirectDrawLetters::Of(ReadRow(&dst, 0)), c.row0) << bpp << " " << c.what;
            EXPECT_EQ(DirectDrawLetters::Of(ReadRow(&dst, 1)), c.row1) << bpp << " " << c.what;
        }
        DDReleaseSurface(&src);
        DDReleaseSurface(&dst);
    }
}

// DDClipBlt changes the eight numbers in place and returns 0 when nothing is left. In the mirrored
// case sx 110 with sw -20 covers columns 90 to 109; ten lie beyond the 100-wide source, so sx
// becomes 100 and sw -10, and at 2x the destination shrinks from 40 to 20.
TEST(BlitClip, RectanglesAsTheBackEndsCutThem) {
    struct Case {
        const char* what;
        int direct3d;
        int dx, dy, dw, dh, sx, sy, sw, sh;
        int result;
        int ex[8];  // dx dy dw dh sx sy sw sh afterwards
    };
    // Destination 640×480, source 100×60.
    const Case kCases[] = {
        {"cell at x = -10", 1, -10, 0, 32, 32, 0, 0, 32, 32, 1, {0, 0, 22, 32, 10, 0, 22, 32}},
        {"cell past the bottom", 0, 0, 470, 32, 32, 0, 0, 32, 32, 1, {0, 470, 32, 10, 0, 0, 32, 10}},
        {"empty destination", 1, 0, 0, 0, 10, 0, 0, 0, 10, 0, {0, 0, 0, 10, 0, 0, 0, 10}},
        {"mirrored cut on the normalised rectangle", 1, 0, 0, 40, 10, 110, 0, -20, 10, 1, {0, 0, 20, 10, 100, 0, -10, 10}},
        {"DirectDraw cuts a stretch at the left", 0, -20, 0, 40, 10, 0, 0, 20, 10, 1, {0, 0, 20, 10, 10, 0, 10, 10}},
        {"Direct3D leaves a stretch to the device", 1, -20, 0, 40, 10, 0, 0, 20, 10, 1, {-20, 0, 40, 10, 0, 0, 20, 10}},
    };
    for (const Case& c : kCases) {
        BlitDisplay display(c.direct3d, 32);
        ASSERT_TRUE(display.Started());
        // Only the size is filled in, because the rectangles are cut here without drawing
        // anything.
        DDSURFACEDATA src{};
        src.nWidth = 100;
        src.nHeight = 60;
        // Same order as ex, so the loop below can compare field by field.
        int v[8] = {c.dx, c.dy, c.dw, c.dh, c.sx, c.sy, c.sw, c.sh};
        EXPECT_EQ(DDClipBlt(&BackBuffer, &v[0], &v[1], &v[2], &v[3], &src, &v[4], &v[5], &v[6], &v[7]), c.result)
            << c.what;
        // After a result of 0 the caller has nothing to draw, so the leftover numbers are not
        // compared.
        if (c.result) {
            for (int i = 0; i < 8; ++i) EXPECT_EQ(v[i], c.ex[i]) << c.what << " field " << i;
        }
    }
}

TEST(BlitQuad, SixteenBitFullScreenBackBufferTakesItsOwnLayout) {
    BlitDisplay display(1, 16, 0);
    ASSERT_TRUE(display.Started());
    // The rest of the test rests on this layout: the textures are 1-5-5-5 and the back buffer
    // 5-6-5, so green has to be widened by one bit on the way.
    ASSERT_EQ(lpDTCon->BackBufferFormat, D3DFMT_R5G6B5);
    DDSURFACEDATA src, system;
    ASSERT_TRUE(MakeSurface(&src, 4, 1, 1));
    ASSERT_TRUE(MakeSurface(&system, 4, 1, 1, DTMEMORYTYPE_SYSTEM));
    WritePixels(&src, 4, 1, ArgbRow("RxBY"));
    WritePixels(&system, 4, 1, ArgbRow("RxBY"));
    FillPixels(&BackBuffer, 0xFF000000u);
    // The quad converts through the colour: 5-bit green 31 becomes 6-bit 63.
    DDBltFast(&BackBuffer, 0, 0, 4, 1, &src, 0, 0, 1);
    // Five pixels are read for a blit of four: the fifth must still be black, which shows that the
    // blit stops at its width.
    const std::vector<uint32_t> quad = ReadRow(&BackBuffer, 0, 0, 5);
    EXPECT_EQ(quad, (std::vector<uint32_t>{kRed, 0xFF000000u, kBlue, kYellow, 0xFF000000u}));
    // The pixel copy from a system-memory texture moves the fields and doubles green: 31 → 62.
    DDBltFast(&BackBuffer, 0, 1, 4, 1, &system, 0, 0, 1);
    const std::vector<uint32_t> copy = ReadRow(&BackBuffer, 1, 0, 5);
    // Green 62 of 63 widens to 251, which is 0xFB, so yellow comes back slightly darker in green
    // than from the quad. Red and blue keep their five bits and match exactly.
    EXPECT_EQ(copy, (std::vector<uint32_t>{kRed, 0xFF000000u, kBlue, 0xFFFFFB00u, 0xFF000000u}));
    DDReleaseSurface(&src);
    DDReleaseSurface(&system);
}

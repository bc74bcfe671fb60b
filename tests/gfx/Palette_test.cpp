// The working palette from Palette.bmp, the transparent colour in every form, palette operations,
// palette-index buffers and the blend table.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/Display.h"
#include "gfx/Palette.h"
#include "support/GfxFixtures.h"

using testsupport::DisplayRun;
using testsupport::GfxFolder;

namespace {

// One step of red is 36 entries apart in the cube and level 5 is the brightest, so with green and
// blue at zero the number is 16 + 180 = 196.
constexpr int kPalRed = 16 + 36 * 5;  // the colour cube's pure red
constexpr int kPalWhite = 255;
constexpr int kPalBlack = 1;
const char* const kPalettePath = "bmp\\plt\\Palette.bmp";

// Plain ints hold both the 0 to 255 channels and the 5-6-5 ones, and they print as numbers where a
// uint8_t would print as a character.
struct Rgb {
    int r, g, b;
};
// Drops peFlags, so two entries compare equal by colour alone. Tests that care about the flags
// check them separately.
Rgb Of(const PALETTEENTRY& e) { return {e.peRed, e.peGreen, e.peBlue}; }
bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
std::ostream& operator<<(std::ostream& o, Rgb c) { return o << "(" << c.r << "," << c.g << "," << c.b << ")"; }

TEST(PaletteLoad, EightBitAndTrueColourFilesInEachMode) {
    struct Case {
        const char* what;
        int d3d, bpp;
        bool eightBitFile;
        Rgb white, red;
        uint32_t whiteDevice;
    };
    // The 16-bit DirectDraw rows expect the channels already cut to 5-6-5 ranges: white is 31, 63,
    // 31, which packs to 31 << 11 | 63 << 5 | 31 = 0xFFFF. In 8 bits the device value of white is
    // the palette number 255 itself. Direct3D 16 keeps the full 0 to 255 range.
    const Case kCases[] = {
        {"Direct3D 32, 8-bit file", 1, 32, true, {255, 255, 255}, {255, 0, 0}, 0xFFFFFFFFu},
        {"Direct3D 16, true colour", 1, 16, false, {255, 255, 255}, {255, 0, 0}, 0xFFFFFFFFu},
        {"DirectDraw 16, true colour", 0, 16, false, {31, 63, 31}, {31, 0, 0}, 0xFFFFu},
        {"DirectDraw 16, 8-bit file", 0, 16, true, {31, 63, 31}, {31, 0, 0}, 0xFFFFu},
        {"DirectDraw 32, true colour", 0, 32, false, {255, 255, 255}, {255, 0, 0}, 0xFFFFFFu},
        {"DirectDraw 8, 8-bit file", 0, 8, true, {255, 255, 255}, {255, 0, 0}, 255u},
    };
    for (const Case& c : kCases) {
        // A new folder and display for each row, so no palette carries over from the mode before.
        // The display is declared second and is therefore destroyed before the folder.
        GfxFolder folder;
        folder.WriteBmp("bmp/plt/Palette.bmp", c.eightBitFile ? testsupport::PaletteBmp8() : testsupport::PaletteBmpTrueColour());
        DisplayRun run(c.d3d, c.bpp);
        ASSERT_TRUE(run.Started()) << c.what;
        ASSERT_TRUE(DDLoadPaletteFromFile(PaletteEntries, kPalettePath, 1)) << c.what;
        EXPECT_EQ(Of(PaletteEntries[kPalWhite]), c.white) << c.what;
        EXPECT_EQ(Of(PaletteEntries[kPalRed]), c.red) << c.what;
        EXPECT_EQ(PalNumToRGB(kPalWhite), c.whiteDevice) << c.what;
        if (c.d3d) {
            EXPECT_EQ(PalNumToRGB(0), 0u) << c.what;  // colour 0 is the transparent one
            // From the colour table (255) or the grid pixel's alpha (255 too); 16-bit leaves the flags.
            EXPECT_EQ(PaletteEntries[kPalRed].peFlags, c.eightBitFile || c.bpp == 32 ? 255 : 0) << c.what;
        }
        // Only an 8-bit DirectDraw display has a hardware palette. Entry 5 from the low numbers
        // must be marked PC_EXPLICIT, while entry 100 from the cube must be PC_RESERVED, the
        // Windows flag for entries that may be animated.
        if (!c.d3d && c.bpp == 8) {
            EXPECT_EQ(PaletteEntries[5].peFlags, PC_EXPLICIT);
            EXPECT_EQ(PaletteEntries[100].peFlags, PC_RESERVED);
            PALETTEENTRY shown[256];
            // Read back from the display rather than from PaletteEntries: the load must also have
            // handed the colours on.
            lpDDPalette->GetEntries(0, 256, shown);
            EXPECT_EQ(Of(shown[kPalRed]), (Rgb{255, 0, 0}));
        }
    }
    GfxFolder folder;
    DisplayRun run(0, 32);
    EXPECT_FALSE(DDLoadPaletteFromFile(PaletteEntries, "bmp\\plt\\None.bmp", 1));
}

TEST(TransparentColour, FromThePaletteFileInEveryModeAndDepth) {
    // The two opaque values are compared only where lpDTCon exists, and transmit is skipped for
    // DirectDraw 8, 16 and 24. The zeros in those columns are fillers, not expectations.
    struct Case {
        const char* what;
        int d3d, bpp;
        uint32_t key;
        Rgb transmit;
        uint32_t opaqueArgb;
        uint16_t opaque16;
    };
    // Magenta packs differently per form. As a 5-6-5 key it is 31 << 11 | 31 = 0xF81F. As a 16-bit
    // texel with one alpha bit it is 0x8000 | 31 << 10 | 31 = 0xFC1F. The Direct3D 16 ARGB value
    // carries 31 = 0x1F unscaled in red and blue, giving 0xFF1F001F.
    const Case kCases[] = {
        {"Direct3D 32", 1, 32, 0, {255, 0, 255}, 0xFFFF00FFu, 0},
        // 16-bit Direct3D keeps the display's channel values.
        {"Direct3D 16", 1, 16, 0, {31, 0, 31}, 0xFF1F001Fu, 0xFC1F},
        {"DirectDraw 8", 0, 8, 0, {0, 0, 0}, 0, 0},
        {"DirectDraw 16", 0, 16, 0xF81F, {0, 0, 0}, 0, 0},
        {"DirectDraw 24", 0, 24, 0, {0, 0, 0}, 0, 0},
        {"DirectDraw 32", 0, 32, 0xFF00FF, {255, 0, 255}, 0, 0},
    };
    for (const Case& c : kCases) {
        GfxFolder folder;
        folder.WriteBmp("bmp/plt/Palette.bmp", testsupport::PaletteBmp8());
        DisplayRun run(c.d3d, c.bpp);
        ASSERT_TRUE(run.Started());
        ASSERT_EQ(DDSetTransmit(kPalettePath), 1) << c.what;
        EXPECT_EQ(g_dwDDColorKey, c.key) << c.what;
        if (lpDTCon) {
            const RGBTRIPLE& t = lpDTCon->rgbTransmit;
            EXPECT_EQ((Rgb{t.rgbtRed, t.rgbtGreen, t.rgbtBlue}), c.transmit) << c.what;
            EXPECT_EQ(lpDTCon->dwTransmitOpaque, c.opaqueArgb) << c.what;
            EXPECT_EQ(lpDTCon->wTransmitOpaque16, c.opaque16) << c.what;
            EXPECT_EQ(lpDTCon->dwTransmitClear, 0u);
            // rgbSource16 keeps the file's 8-bit scale, 255, although rgbTransmit holds 31 for the
            // same colour. The two must not be swapped.
            if (c.bpp == 16) {
                // An 8-bit palette file: its colour-table entry 0 keys the loader.
                EXPECT_EQ(lpDTCon->rgbSource16.rgbtRed, 255);
                EXPECT_EQ(lpDTCon->rgbSource16.rgbtBlue, 255);
            }
        } else if (c.bpp == 32) {
            EXPECT_EQ((Rgb{lpDDCon->rgbTransmit.rgbtRed, lpDDCon->rgbTransmit.rgbtGreen, lpDDCon->rgbTransmit.rgbtBlue}),
                      c.transmit);
        }
    }
    GfxFolder folder;
    DisplayRun run(0, 32);
    // This folder holds no picture, so the call must return 0 and name the path in the debug log.
    EXPECT_EQ(DDSetTransmit("bmp\\plt\\None.bmp"), 0);
    EXPECT_NE(folder.DebugLog().find("bmp\\plt\\None.bmp 作成失敗！"), std::string::npos);
}

TEST(TransparentColour, FromChannelValues) {
    GfxFolder folder;
    {
        DisplayRun run(0, 32);
        DDSetTransmitRGB(255, 0, 0);
        EXPECT_EQ(g_dwDDColorKey, 0xFF0000u);
    }
    {
        DisplayRun run(0, 16);
        // 255 is reduced to the top of each 5-bit channel, so red and blue give 0xF800 | 0x001F.
        DDSetTransmitRGB(255, 0, 255);
        EXPECT_EQ(g_dwDDColorKey, 0xF81Fu);
    }
    {
        DisplayRun run(0, 24);
        // A marker value no conversion of 1, 2, 3 would give, so an untouched key can be told from
        // one rewritten.
        g_dwDDColorKey = 7;
        DDSetTransmitRGB(1, 2, 3);
        EXPECT_EQ(g_dwDDColorKey, 7u);  // 24 bits: nothing changes
    }
}

TEST(PaletteNumbers, OutOfRangeNumbersDrawAsColourZeroInEveryMode) {
    for (int d3d : {0, 1}) {
        for (int bpp : {8, 16, 32}) {
            if (d3d && bpp == 8) continue;
            GfxFolder folder;
            DisplayRun run(d3d, bpp);
            // Entry 0 gets some red so that colour zero is not simply black. 31 is the top of a
            // 5-bit channel, which is the range 16-bit DirectDraw entries use.
            PaletteEntries[0] = {bpp == 16 ? uint8_t(31) : uint8_t(200), 0, 0, 0};
            // Direct3D must answer 0 even though entry 0 now has a colour, because number 0 is
            // transparent there. DirectDraw must answer whatever number 0 gives.
            const uint32_t want = d3d ? 0u : PalNumToRGB(0);
            EXPECT_EQ(PalNumToRGB(300), want) << d3d << " " << bpp;
            EXPECT_NE(folder.DebugLog().find("PalNumToRGB(DWORD dwPalNum) Err dwPalNum = 300"), std::string::npos);
        }
    }
}

TEST(PaletteOperations, RotateAndBlend) {
    GfxFolder folder;
    DisplayRun run(0, 8);
    PALETTEENTRY src[256], dst[256];
    // Red holds the entry's own number, so the red of a result tells which source entry it came
    // from.
    for (int i = 0; i < 256; ++i) src[i] = {static_cast<uint8_t>(i), 100, 200, 0};
    // The range includes both ends. Direction 0 moves colours up by the given step and wraps: 209
    // takes 208, and 208 takes 211. Entry 212 lies outside and is copied as it is.
    DDRotatePalette(dst, 208, 211, 1, 0, src);
    EXPECT_EQ(dst[208].peRed, 211);
    EXPECT_EQ(dst[209].peRed, 208);
    EXPECT_EQ(dst[211].peRed, 210);
    EXPECT_EQ(dst[212].peRed, 212);
    // Direction 1 moves them down instead: 208 takes 209, and 211 wraps round to 208.
    DDRotatePalette(dst, 208, 211, 1, 1, src);
    EXPECT_EQ(dst[208].peRed, 209);
    EXPECT_EQ(dst[211].peRed, 208);
    DDRotatePalette(dst, 208, 211, 1, 5, src);  // another direction only copies
    EXPECT_EQ(dst[208].peRed, 208);

    // The weight belongs to the source and runs from 0 to 256. At 128 towards black, green 100
    // becomes 100 * 128 / 256 = 50 and blue 200 becomes 100. At 256 the source stays whole, and at
    // 0 just the given colour is left.
    DDBlendPalette(dst, 10, 20, 128, 0, 0, 0, src);
    EXPECT_EQ(dst[10].peGreen, 50);
    EXPECT_EQ(dst[20].peBlue, 100);
    EXPECT_EQ(dst[20].peFlags, PC_RESERVED);
    DDBlendPalette(dst, 10, 10, 256, 0, 0, 0, src);
    EXPECT_EQ(dst[10].peBlue, 200);
    DDBlendPalette(dst, 250, 400, 0, 9, 9, 9, src);  // a range past the palette stops at 255
    EXPECT_EQ(dst[255].peRed, 9);
}

TEST(PaletteIndex, EachPixelGetsItsFirstEntry) {
    GfxFolder folder;
    DisplayRun run(0, 32);
    for (int i = 0; i < 256; ++i) PaletteEntries[i] = {static_cast<uint8_t>(i), 0, 0, 0};
    // Two equal entries, to show that the search takes the lower number.
    PaletteEntries[7] = PaletteEntries[9] = {1, 2, 3, 0};
    DDSURFACEDATA sd{};
    ASSERT_TRUE(DDCreateSurface(&sd, 3, 2, 0, DDMEMORY_SYSTEM, 0, 0, 0));
    {
        // The lock lives in its own block, so the surface is unlocked before the index is built
        // from it.
        cSurfaceLock lock(&sd, 32);
        lock.Row<uint32_t>(0)[0] = 0x000100;  // green 1: no entry has it
        lock.Row<uint32_t>(0)[1] = 0x010203;  // entries 7 and 9: the first wins
        lock.Row<uint32_t>(1)[2] = 0xC80000;  // entry 200
    }
    std::unique_ptr<uint8_t[]> index;
    ASSERT_TRUE(DDBuildPaletteIndex(&index, &sd));
    // The index has one byte per pixel but keeps the surface's row pitch. The byte pitch divided
    // by 4 gives the pixels per row, padding included, so the last pixel of row 1 is at pitch + 2,
    // not at 3 + 2.
    const int pitch = sd.lpDDS->lpSurface->pitch / 4;
    EXPECT_EQ(index[0], 0);
    EXPECT_EQ(index[1], 7);
    EXPECT_EQ(index[pitch + 2], 200);
    DDReleaseSurface(&sd);
}

TEST(BlendTable, OnlyAWholeTableIsTaken) {
    GfxFolder folder;
    std::string full(65536, '\0');
    // 251 does not divide 256, so the 256-byte rows do not repeat one another and a shifted or
    // shortened read shows. The last byte is 65535 % 251 = 24.
    for (size_t i = 0; i < full.size(); ++i) full[i] = static_cast<char>(i % 251);
    folder.Folder().WriteFile("bmp/hbt/hbt00.dat", full);
    // One byte short, and filled with a value that differs from the 0xEE put into the table below:
    // a partial copy would be seen in BlendTable[0].
    folder.Folder().WriteFile("bmp/hbt/hbt01.dat", std::string(65535, '\x7F'));
    DisplayRun run(0, 8);
    std::memset(BlendTable, 0xEE, sizeof BlendTable);
    EXPECT_FALSE(DDLoadBlendTable(BlendTable, "bmp\\hbt\\hbt01.dat"));
    EXPECT_EQ(BlendTable[0], 0xEE);  // the previous table stays
    EXPECT_FALSE(DDLoadBlendTable(BlendTable, "bmp\\hbt\\hbt99.dat"));
    // Upper-case folder names must find the lower-case ones on disk, also where the file system
    // tells them apart.
    ASSERT_TRUE(DDLoadBlendTable(BlendTable, "BMP\\HBT\\hbt00.dat"));
    EXPECT_EQ(BlendTable[65535], 65535 % 251);
}

TEST(BlendTable, Direct3DNeedsNone) {
    GfxFolder folder;
    DisplayRun run(1, 32);
    EXPECT_TRUE(DDLoadBlendTable(BlendTable, "bmp\\hbt\\none.dat"));
}

}  // namespace

// Bitmap loading in both back-ends: sizes, the transparent colour, the key ±1 rule, mirrored cell
// sheets, reloading and the size probe.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "gfx/Bitmap.h"
#include "gfx/Display.h"
#include "gfx/Palette.h"
#include "support/GfxFixtures.h"

using testsupport::DisplayRun;
using testsupport::GfxFolder;
using testsupport::kTransparentRgb;

namespace {

// Palette numbers used to draw the 8-bit sprite. The palette picture must hold pure red and black
// at the first two, since the deeper modes are expected to turn them into exactly those colours.
constexpr int kRedIndex = 16 + 36 * 5;
constexpr int kBlackIndex = 1;
constexpr int kWhiteIndex = 255;

// Pixel x of row y of a DirectDraw surface, whatever its depth.
uint32_t DDPixel(const DDSURFACEDATA& sd, int x, int y) {
    // The pitch is in bytes and may exceed the width times the pixel size, so the row is found on
    // a byte pointer before the cast to the pixel type.
    SDL_Surface* s = sd.lpDDS->lpSurface;
    const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
    switch (s->format->BytesPerPixel) {
    case 1: return row[x];
    case 2: return reinterpret_cast<const uint16_t*>(row)[x];
    // The bytes lie in memory as blue, green, red; they are put together as 0xRRGGBB so that
    // 24-bit results compare like 32-bit ones.
    case 3: return uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
    default: return reinterpret_cast<const uint32_t*>(row)[x];
    }
}

// The Direct3D counterpart of DDPixel. It tells only 2-byte formats from the rest, which it reads
// as 4 bytes per pixel.
uint32_t TexPixel(const DDSURFACEDATA& sd, int x, int y) {
    const IDirect3DSurface9* s = sd.lpDT->lpSurface;
    const uint8_t* row = s->Bits() + y * s->Pitch();
    if (D3DFormatBytes(s->Desc().Format) == 2) return reinterpret_cast<const uint16_t*>(row)[x];
    return reinterpret_cast<const uint32_t*>(row)[x];
}

// A 4×1 sprite: transparent, black, white, red.
res::BmpImage Sprite(int bitCount) {
    // The pixels of an 8-bit picture are palette numbers, with 0 as the transparent one; those of
    // a deeper picture are 0xRRGGBB values.
    res::BmpImage img = testsupport::SolidBmp(4, 1, bitCount, 0);
    if (bitCount == 8) {
        img.pixels = {0, kBlackIndex, kWhiteIndex, kRedIndex};
    } else {
        img.pixels = {kTransparentRgb, 0x000000, 0xFFFFFF, 0xFF0000};
    }
    return img;
}

// Loads the same sprite from 8 and 24 bits in each mode and expects equal pixels. Direct3D marks
// transparency by an all-zero pixel, so opaque black needs its alpha set: 0xFF000000, or 0x8000
// where alpha is the top bit of 16. DirectDraw keeps a key colour instead, such as 0xF81F in 16
// bits.
TEST(BitmapLoad, TransparentColourInEveryModeAndDepth) {
    struct Case {
        const char* what;
        int d3d, bpp;
        uint32_t transparent, black, red;  // the loaded pixels
    };
    const Case kCases[] = {
        {"Direct3D 32", 1, 32, 0x00000000u, 0xFF000000u, 0xFFFF0000u},
        {"Direct3D 16", 1, 16, 0x0000u, 0x8000u, 0xFC00u},
        {"DirectDraw 8", 0, 8, 0u, kBlackIndex, kRedIndex},
        {"DirectDraw 16", 0, 16, 0xF81Fu, 0x0000u, 0xF800u},
        {"DirectDraw 24", 0, 24, 0xFF00FFu, 0x000000u, 0xFF0000u},
        {"DirectDraw 32", 0, 32, 0xFF00FFu, 0x000000u, 0xFF0000u},
    };
    for (int spriteBits : {8, 24}) {
        for (const Case& c : kCases) {
            // An 8-bit surface is tried only with the 8-bit sprite, whose palette numbers are
            // expected to arrive unchanged.
            if (c.bpp == 8 && spriteBits != 8) continue;
            GfxFolder folder;
            folder.WriteBmp("bmp/plt/Palette.bmp", testsupport::PaletteBmp8());
            folder.WriteBmp("bmp/Sprite.bmp", Sprite(spriteBits));
            DisplayRun run(c.d3d, c.bpp);
            // The palette and the transparent colour have to be set before the sprite is loaded,
            // because loading is what writes transparent pixels in their final form.
            ASSERT_TRUE(DDLoadPaletteFromFile(PaletteEntries, "bmp\\plt\\Palette.bmp", 1));
            ASSERT_EQ(DDSetTransmit("bmp\\plt\\Palette.bmp"), 1);
            DDSURFACEDATA sd{};
            ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "bmp\\Sprite.bmp", 1, c.bpp, DDMEMORY_VIDEO, 0, 0, 0, 0, 0, 0), 0)
                << c.what;
            auto at = [&](int x) { return c.d3d ? TexPixel(sd, x, 0) : DDPixel(sd, x, 0); };
            EXPECT_EQ(at(0), c.transparent) << c.what << " from " << spriteBits << " bits";
            EXPECT_EQ(at(1), c.black) << c.what << " from " << spriteBits << " bits";
            EXPECT_EQ(at(3), c.red) << c.what << " from " << spriteBits << " bits";
            // Direct3D carries transparency in the pixels, so only DirectDraw surfaces are asked
            // for a key.
            if (!c.d3d && c.bpp != 24) {
                // Starts at a value none of the cases expects, so a key that was never written
                // cannot pass.
                uint32_t key = 1;
                ASSERT_EQ(SDL_GetColorKey(sd.lpDDS->lpSurface, &key), 0);
                EXPECT_EQ(key, c.transparent) << c.what;
            }
            DDReleaseSurface(&sd);
        }
    }
}

TEST(BitmapLoad, Direct3DKeepsThePictureSizeApartFromTheTexture) {
    GfxFolder folder;
    folder.WriteBmp("bmp/Wide.bmp", testsupport::SolidBmp(100, 60, 24, 0x123456));
    // Restricts textures to powers of two, so 100 x 60 needs a texture of 128 x 64. It is set
    // before the display starts.
    DTTestKnobs().nTextureCaps = D3DPTEXTURECAPS_POW2;
    DisplayRun run(1, 32);
    DDSURFACEDATA sd{};
    // The file was written as bmp/Wide.bmp: the name is found whatever its case or separators, and
    // szFile keeps it as the caller spelled it.
    ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "BMP\\wide.BMP", 1, 32, DDMEMORY_VIDEO, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(sd.nWidth, 100);
    EXPECT_EQ(sd.nHeight, 60);
    EXPECT_EQ(sd.nTexWidth, 128);
    EXPECT_EQ(sd.nTexHeight, 64);
    EXPECT_STREQ(sd.szName, "OffScreenFromFile");
    EXPECT_STREQ(sd.szFile, "BMP\\wide.BMP");
    // The last pixel of the picture, with full alpha added to its colour.
    EXPECT_EQ(TexPixel(sd, 99, 59), 0xFF123456u);
    EXPECT_EQ(TexPixel(sd, 100, 0), 0u);  // outside the picture
    EXPECT_EQ(sd.lpDT->desc.Pool, D3DPOOL_MANAGED);
    DDReleaseSurface(&sd);

    EXPECT_EQ(DDCreateSurfaceFromFile(&sd, "bmp\\Missing.bmp", 1, 32, DDMEMORY_VIDEO, 0, 0, 0, 0, 0, 0), LOADIMAGE_ERR);
    EXPECT_NE(folder.ReportLog().find("LoadImage Err bmp\\Missing.bmp"), std::string::npos);
    // The release is made after a failed load too, on the same structure.
    DDReleaseSurface(&sd);
}

// Only the transparent colour may give the key value; a colour that packs to it moves by one.
TEST(BitmapLoad, KeyPlusMinusOneInSixteenBits) {
    GfxFolder folder;
    DisplayRun run(0, 16);
    struct Case {
        uint32_t transparent, twin;
        int step;
    };
    // Red 0xC8 and 0xC9 both scale to 24 in five bits (200 * 31 / 255 and 201 * 31 / 255), so the
    // twin would turn transparent if it were not moved.
    const Case kCases[] = {
        {0xC86432, 0xC96432, +1},  // blue field below its maximum: one up
        {0xC864FF, 0xC964FF, -1},  // blue field at its maximum: one down
    };
    for (const Case& c : kCases) {
        // The source colour is stored blue first, so the low byte of 0xRRGGBB goes in first.
        lpDDCon->rgbSource16 = {static_cast<uint8_t>(c.transparent), static_cast<uint8_t>(c.transparent >> 8),
                                static_cast<uint8_t>(c.transparent >> 16)};
        const uint32_t r = (c.transparent >> 16) & 0xFF, g = (c.transparent >> 8) & 0xFF, b = c.transparent & 0xFF;
        // Packs the colour as 5, 6 and 5 bits. For 0xC86432 the fields are 24, 24 and 6, giving
        // key 0xC306, and the twin must load as 0xC307.
        g_dwDDColorKey = (r * 31 / 255) << 11 | (g * 63 / 255) << 5 | (b * 31 / 255);
        res::BmpImage img = testsupport::SolidBmp(3, 1, 24, 0);
        img.pixels = {c.transparent, c.twin, 0xFFFFFF};
        folder.WriteBmp("bmp/Key.bmp", img);
        DDSURFACEDATA sd{};
        ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "bmp\\Key.bmp", 1, 16, DDMEMORY_SYSTEM, 0, 0, 0, 0, 0, 0), 0);
        EXPECT_EQ(DDPixel(sd, 0, 0), g_dwDDColorKey);
        EXPECT_EQ(DDPixel(sd, 1, 0), g_dwDDColorKey + c.step);
        EXPECT_EQ(DDPixel(sd, 2, 0), 0xFFFFu);
        DDReleaseSurface(&sd);
    }
}

// The cells keep their places and only their contents are flipped. With 100 columns and cells of
// 32, three cells fill columns 0 to 95.
TEST(BitmapLoad, MirroredCellsStopBeforeAPartialCell) {
    for (int bpp : {8, 16, 32}) {
        GfxFolder folder;
        // 100 columns, each its own colour (palette number x + 2 in the 8-bit picture).
        res::BmpImage img = testsupport::SolidBmp(100, 2, bpp == 8 ? 8 : 24, 0);
        for (int x = 0; x < 100; ++x) img.At(x, 0) = img.At(x, 1) = bpp == 8 ? uint32_t(x + 2) : uint32_t(0x010000 * x + 0x40);
        folder.WriteBmp("bmp/Sheet.bmp", img);
        DisplayRun run(0, bpp);
        ASSERT_TRUE(run.Started());
        DDSURFACEDATA plain{}, mirrored{};
        ASSERT_EQ(DDCreateSurfaceFromFile(&plain, "bmp\\Sheet.bmp", 1, bpp, DDMEMORY_SYSTEM, 0, 0, 0, 0, 0, 0), 0);
        // The 32 is the mirror cell width; the plain surface passes 0 there and serves as the
        // reference.
        ASSERT_EQ(DDCreateSurfaceFromFile(&mirrored, "bmp\\Sheet.bmp", 1, bpp, DDMEMORY_SYSTEM, 0, 0, 0, 32, 0, 0), 0);
        EXPECT_EQ(mirrored.nMirrorWidth, 32);
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 32; ++i)
                ASSERT_EQ(DDPixel(mirrored, 32 * k + 31 - i, 1), DDPixel(plain, 32 * k + i, 1)) << bpp << " cell " << k;
        // DirectDraw writes nothing to the last four columns, so they still hold the colour of
        // palette number 0 and not the picture.
        const uint32_t untouched = PalNumToRGB(0);
        for (int x = 96; x < 100; ++x) EXPECT_EQ(DDPixel(mirrored, x, 0), untouched) << bpp;
        DDReleaseSurface(&plain);
        DDReleaseSurface(&mirrored);
    }
}

// A texture loaded from a file cannot be a render target: its cells are flipped by pixel copies,
// one whole cell at a time, giving what the DirectDraw copy gives.
TEST(BitmapLoad, Direct3DMirrorsWholeCellsLikeDirectDraw) {
    GfxFolder folder;
    // 100 columns, each its own colour, column 5 transparent; the last 4 columns are no whole cell.
    res::BmpImage img = testsupport::SolidBmp(100, 2, 24, 0);
    for (int x = 0; x < 100; ++x) img.At(x, 0) = img.At(x, 1) = x == 5 ? kTransparentRgb : uint32_t(0x010000 * x + 0x40);
    folder.WriteBmp("bmp/plt/Palette.bmp", testsupport::PaletteBmp8());
    folder.WriteBmp("bmp/Sheet.bmp", img);
    std::vector<uint32_t> directDraw(100);
    {
        // This display has to be shut down before the Direct3D one starts, so only the pixel
        // values are carried out of the block.
        DisplayRun run(0, 32);
        ASSERT_TRUE(run.Started());
        DDSURFACEDATA mirrored{};
        ASSERT_EQ(DDCreateSurfaceFromFile(&mirrored, "bmp\\Sheet.bmp", 1, 32, DDMEMORY_SYSTEM, 0, 0, 0, 32, 0, 0), 0);
        for (int x = 0; x < 100; ++x) directDraw[x] = DDPixel(mirrored, x, 1);
        DDReleaseSurface(&mirrored);
    }
    for (int bpp : {32, 16}) {
        DisplayRun run(1, bpp);
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(DDLoadPaletteFromFile(PaletteEntries, "bmp\\plt\\Palette.bmp", 1));
        ASSERT_EQ(DDSetTransmit("bmp\\plt\\Palette.bmp"), 1);
        // Both memory types must give the same flipped picture.
        for (int memory : {DTMEMORYTYPE_VIDEO_RT, DTMEMORYTYPE_SYSTEM}) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, memory type " << memory);
            DDSURFACEDATA plain{}, mirrored{};
            ASSERT_EQ(DDCreateSurfaceFromFile(&plain, "bmp\\Sheet.bmp", 1, bpp, DDMEMORY_VIDEO, memory, 0, 0, 0, 0, 0), 0);
            ASSERT_EQ(DDCreateSurfaceFromFile(&mirrored, "bmp\\Sheet.bmp", 1, bpp, DDMEMORY_VIDEO, memory, 0, 0, 32, 0, 0),
                      0);
            EXPECT_EQ(mirrored.nMirrorWidth, 32);
            for (int y = 0; y < 2; ++y)
                for (int k = 0; k < 3; ++k)
                    for (int i = 0; i < 32; ++i)
                        ASSERT_EQ(TexPixel(mirrored, 32 * k + 31 - i, y), TexPixel(plain, 32 * k + i, y)) << "cell " << k;
            // Column 5 of the first cell lands in column 31 - 5 = 26 and must stay fully
            // transparent.
            EXPECT_EQ(TexPixel(mirrored, 26, 0), 0u) << "the transparent column, flipped";
            // Only at 32 bits do the two back-ends share a colour layout. The DirectDraw value
            // lacks alpha, so it is added, and column 26 is skipped because its transparent pixel
            // is 0 in Direct3D.
            if (bpp == 32) {
                for (int x = 0; x < 96; ++x) {
                    if (x != 26) {
                        ASSERT_EQ(TexPixel(mirrored, x, 1), 0xFF000000u | directDraw[x]) << x;
                    }
                }
            }
            // The partial last cell is no cell: nothing is flipped into or out of it.
            for (int x = 96; x < 100; ++x) EXPECT_EQ(TexPixel(mirrored, x, 0), TexPixel(plain, x, 0)) << x;
            DDReleaseSurface(&plain);
            DDReleaseSurface(&mirrored);
        }
    }
}

// When a mirror height is passed along with the width, Direct3D does not flip the pixels at load
// time: each sampled column is still where the file had it, and the height is only recorded in the
// structure.
TEST(BitmapLoad, Direct3DMirrorHeightLeavesTheTextureAsLoaded) {
    GfxFolder folder;
    res::BmpImage img = testsupport::SolidBmp(64, 2, 24, 0);
    // The column number goes into the green byte, so a moved column would show up in its colour.
    for (int x = 0; x < 64; ++x) img.At(x, 0) = img.At(x, 1) = uint32_t(x) << 8 | 0x40;
    folder.WriteBmp("bmp/Sheet.bmp", img);
    DisplayRun run(1, 32);
    DDSURFACEDATA sd{};
    ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "bmp\\Sheet.bmp", 1, 32, DDMEMORY_VIDEO, 0, 0, 0, 32, 16, 0), 0);
    for (int x = 0; x < 64; x += 7) EXPECT_EQ(TexPixel(sd, x, 0), 0xFF000040u | uint32_t(x) << 8);
    EXPECT_EQ(sd.nMirrorHeight, 16);
    DDReleaseSurface(&sd);
}

TEST(BitmapReload, EightBitOfAnotherSizeIsRefusedAndLargerPicturesAreClipped) {
    GfxFolder folder;
    {
        folder.WriteBmp("bmp/A.bmp", testsupport::SolidBmp(8, 8, 8, 5));
        DisplayRun run(0, 8);
        DDSURFACEDATA sd{};
        ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "bmp\\A.bmp", 0, 8, DDMEMORY_SYSTEM, 0, 0, 0, 0, 0, 0), 0);
        // The file is replaced under the same name, since a reload takes only the structure and
        // finds its picture through the stored name.
        folder.WriteBmp("bmp/A.bmp", testsupport::SolidBmp(16, 8, 8, 9));
        // The call returns true even though the copy is refused; the debug log and the unchanged
        // pixel value 5 are what show the refusal.
        EXPECT_TRUE(DDReloadBitmap(&sd, 8));
        EXPECT_NE(folder.DebugLog().find("CopyBitmap Err bmp\\A.bmp Surface(8,8) Bmp(16,8)"), std::string::npos);
        EXPECT_EQ(DDPixel(sd, 7, 7), 5u);
        DDReleaseSurface(&sd);
    }
    folder.WriteBmp("bmp/B.bmp", testsupport::SolidBmp(8, 8, 24, 0x112233));
    DisplayRun run(0, 32);
    DDSURFACEDATA sd{};
    ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "bmp\\B.bmp", 0, 32, DDMEMORY_SYSTEM, 0, 0, 0, 0, 0, 0), 0);
    folder.WriteBmp("bmp/B.bmp", testsupport::SolidBmp(40, 40, 32, 0xFF445566));
    EXPECT_TRUE(DDReloadBitmap(&sd, 32));
    // The surface keeps its 8 x 8 size and takes that part of the 40 x 40 picture; the alpha byte
    // of the file is dropped.
    EXPECT_EQ(DDPixel(sd, 7, 7), 0x445566u);
    EXPECT_EQ(sd.lpDDS->lpSurface->w, 8);
    EXPECT_EQ(sd.nWidth, 8);  // what software effects may read stays inside the surface
    DDReleaseSurface(&sd);
}

TEST(BitmapProbe, LargerThanTheScreenAndMissing) {
    GfxFolder folder;
    folder.WriteBmp("bmp/back/Big.bmp", testsupport::SolidBmp(700, 10, 8, 1));
    folder.WriteBmp("bmp/back/Small.bmp", testsupport::SolidBmp(640, 480, 8, 1));
    {
        DisplayRun run(0, 16);
        // 7 is neither of the answers, so it shows whether the probe wrote the flag at all.
        int flag = 7;
        // The return value says whether the file was found, and the flag whether it exceeds the
        // limits. Being too wide is enough: 700 is over 640 although the height is only 10.
        EXPECT_EQ(DDProbeBitmapSize(&flag, "bmp\\back\\Big.bmp", 640, 480), 1);
        EXPECT_EQ(flag, 1);
        EXPECT_EQ(DDProbeBitmapSize(&flag, "bmp\\back\\Small.bmp", 640, 480), 1);
        // A picture of exactly 640 x 480 still counts as fitting.
        EXPECT_EQ(flag, 0);
        flag = 7;
        EXPECT_EQ(DDProbeBitmapSize(&flag, "bmp\\back\\None.bmp", 640, 480), 0);
        // A missing file also clears the flag, so a caller that ignores the return value sees "not
        // larger".
        EXPECT_EQ(flag, 0);
    }
    DisplayRun run(1, 32);
    int flag = 7;
    EXPECT_EQ(DDProbeBitmapSize(&flag, "bmp\\back\\Big.bmp", 640, 480), 1);
    // In Direct3D the probe still reports success but leaves the flag as it was, so callers have
    // to set it beforehand.
    EXPECT_EQ(flag, 7);
}

}  // namespace

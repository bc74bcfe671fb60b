// Picture files: the declared size is read before the image library allocates anything, and a
// picture that cannot be what its header claims is refused by every loader of the player.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "gfx/Bitmap.h"
#include "gfx/D3D9.h"
#include "gfx/Display.h"
#include "gfx/Palette.h"
#include "gfx/PictureFile.h"
#include "support/ChildProcess.h"
#include "support/GfxFixtures.h"
#include "support/PictureBytes.h"

using testsupport::BmpClaim;
using testsupport::DisplayRun;
using testsupport::FlipBytes;
using testsupport::GfxFolder;
using testsupport::JpegClaim;
using testsupport::PngClaim;
using testsupport::PnmClaim;
using testsupport::TgaClaim;

namespace {

// Built from the range and not from a C string, since picture data contains zero bytes that would
// end the copy early.
std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// The test palette picture (16 x 24, 8 bits) as the game's Palette.bmp holds it.
std::string PaletteFile() { return Bytes(res::EncodeBmp(testsupport::PaletteBmp8())); }

// A picture saved by the image library itself, read back as bytes.
std::string SavedByLibrary(const GfxFolder& folder, int width, int height, bool jpeg) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0x20, 0x40, 0x60));
    const std::string path = folder.Folder().Path() + (jpeg ? "/saved.jpg" : "/saved.png");
    const int rc = jpeg ? IMG_SaveJPG(s, path.c_str(), 90) : IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    // A failed save gives an empty string. The table test checks for that before using the bytes,
    // so it is not mistaken for a refused picture.
    return rc == 0 ? folder.Folder().ReadFile(jpeg ? "saved.jpg" : "saved.png") : std::string();
}

TEST(PictureFile, EveryKindLoadsAtItsDeclaredSize) {
    GfxFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
        int kind;
    };
    // BMP rows are padded to four bytes: 5 pixels of 3 bytes make 15, stored as 16, hence 16 * 3.
    // TGA and PNM rows are not padded and need 45 bytes. The negative BMP height means top-down
    // rows and must still be reported as 3. In the run packet, 0x8E is the run bit plus 14, and
    // the count is stored less one.
    const Case kCases[] = {
        {"a.bmp", Bytes(res::EncodeBmp(testsupport::SolidBmp(5, 3, 8, 1))), PICTURE_BMP},
        {"b.bmp", Bytes(res::EncodeBmp(testsupport::SolidBmp(5, 3, 24, 0x102030))), PICTURE_BMP},
        {"c.bmp", Bytes(res::EncodeBmp(testsupport::SolidBmp(5, 3, 32, 0xFF102030))), PICTURE_BMP},
        {"top-down.bmp", BmpClaim(5, -3, 24, 16 * 3), PICTURE_BMP},
        {"d.png", SavedByLibrary(folder, 5, 3, false), PICTURE_PNG},
        {"e.jpg", SavedByLibrary(folder, 5, 3, true), PICTURE_JPEG},
        {"stored.tga", TgaClaim(5, 3, false, 5 * 3 * 3), PICTURE_TGA},
        // One run packet: 15 repeats of one pixel.
        {"runs.TGA", TgaClaim(5, 3, true, 0) + "\x8E\x10\x20\x30", PICTURE_TGA},
        {"f.ppm", PnmClaim('6', 5, 3, 5 * 3 * 3), PICTURE_PNM},
        {"g.pgm", PnmClaim('5', 5, 3, 5 * 3), PICTURE_PNM},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        folder.Folder().WriteFile(c.name, c.bytes);
        cPictureHeader header;
        // The header alone must give the kind and the size. The full load that follows must then
        // agree with it.
        ASSERT_TRUE(ReadPictureHeader(c.name, header));
        EXPECT_EQ(header.nKind, c.kind);
        EXPECT_EQ(header.nWidth, 5);
        EXPECT_EQ(header.nHeight, 3);
        SDL_Surface* s = LoadPictureFile(c.name);
        ASSERT_NE(s, nullptr) << SDL_GetError();
        EXPECT_EQ(s->w, 5);
        EXPECT_EQ(s->h, 3);
        SDL_FreeSurface(s);
    }
}

// Headers that claim more than their files hold, each refused before anything is decoded.
struct Claim {
    const char* name;
    std::string bytes;
};

// Shared by the refusal test and the memory test. The first three claim huge pixel data: 256 *
// 2^28 bytes is 2^36, which wraps to 0 in 32 bits; 2^24 columns of 4 bytes are 64 MB; 512 *
// 1048576 * 4 is 2^31, one more than a signed int holds. The others flip whole bytes of a real
// file, so width 16 = 0x10 becomes 0xEF = 239, and height 24 = 0x18 becomes 0xE7 = 231.
std::vector<Claim> DamagedPictures() {
    const std::string palette = PaletteFile();
    // Offsets in the information header: width at 18, height at 22, four bytes each.
    return {
        {"rows-2-28.bmp", BmpClaim(256, 1 << 28, 8, 0)},
        {"columns-2-24.bmp", BmpClaim(1 << 24, 1, 32, 0)},
        {"rows-1048576-in-54-bytes.bmp", BmpClaim(512, 1048576, 32, 0)},
        {"palette-height-byte-2.bmp", FlipBytes(palette, {24})},
        {"palette-width-byte-2.bmp", FlipBytes(palette, {20})},
        {"palette-width-byte-0.bmp", FlipBytes(palette, {18})},  // 239 columns: more rows than bytes
        {"palette-height-byte-0.bmp", FlipBytes(palette, {22})},
        {"palette-three-bytes.bmp", FlipBytes(palette, {19, 23, 25})},
    };
}

TEST(PictureFile, HeadersThatClaimMoreThanTheFileHoldsAreRefused) {
    GfxFolder folder;
    std::vector<Claim> cases = DamagedPictures();
    // Edges of the checks. INT_MIN has no positive counterpart in an int, so turning a top-down
    // height round would overflow. The 24-bit 64 x 64 pictures need 12288 bytes and get 12287. The
    // PNG with 16385 columns goes one past the side of 16384 used in the widest rows. JPEG allows
    // a height of 0 in the frame header, to be given after the first scan, and that form is
    // refused too.
    const std::vector<Claim> more = {
        {"top-down-int-min.bmp", BmpClaim(16, INT_MIN, 8, 1024)},
        {"no-columns.bmp", BmpClaim(0, 16, 8, 1024)},
        {"widest-and-tallest-in-4-kb.bmp", BmpClaim(16384, 16384, 24, 4096)},
        {"one-byte-short.bmp", BmpClaim(64, 64, 24, 64 * 64 * 3 - 1)},
        {"wider.png", PngClaim(16385, 1, 100)},
        {"widest-and-tallest-in-100-bytes.png", PngClaim(16384, 16384, 100)},
        {"wider.jpg", JpegClaim(65535, 1, 100)},
        {"widest-and-tallest-in-100-bytes.jpg", JpegClaim(16384, 16384, 100)},
        {"height-left-to-later.jpg", JpegClaim(640, 0, 100)},
        {"one-byte-short.tga", TgaClaim(64, 64, false, 64 * 64 * 3 - 1)},
        {"widest-and-tallest-in-1-kb.tga", TgaClaim(16384, 16384, true, 1024)},
        {"wider.tga", TgaClaim(20000, 1, false, 60000)},
        {"one-byte-short.ppm", PnmClaim('6', 64, 64, 64 * 64 * 3 - 1)},
        {"rows-2-31.pgm", PnmClaim('5', 1, 1u << 31, 16)},
        {"not-a-kind-the-player-loads.gif", std::string("GIF89a") + std::string(64, '\0')},
    };
    cases.insert(cases.end(), more.begin(), more.end());
    for (const Claim& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Folder().WriteFile(c.name, c.bytes);
        cPictureHeader header;
        // Both entry points are asked, because a loader that went round the header check would
        // pass if the header reader alone were tested.
        EXPECT_FALSE(ReadPictureHeader(c.name, header));
        SDL_Surface* s = LoadPictureFile(c.name);
        EXPECT_EQ(s, nullptr);
        if (s) SDL_FreeSurface(s);
    }
}

TEST(PictureFile, DamagedHeadersCostNoMemoryOnAnyBackEndNorAsThePalette) {
    GfxFolder folder;
    const std::vector<Claim> damaged = DamagedPictures();
    // Written before the limited copy starts, so that the copy spends its allowance on the loads
    // alone.
    for (const Claim& c : damaged) folder.Folder().WriteFile("bmp/" + std::string(c.name), c.bytes);
    // Every load runs in a copy of this program that may grow by a few tens of megabytes only: a
    // surface of the claimed size cannot even be asked for without the test seeing it.
    const std::string failures = testsupport::RunUnderAddressSpaceLimit(48ull << 20, [&] {
        // Failures are gathered as text and returned, and the final comparison with an empty
        // string prints the mode and file of each one.
        std::string out;
        auto check = [&](bool ok, const std::string& what) {
            if (!ok) out += what + "\n";
            // Looked at even when the load was refused as expected: an out-of-memory message means
            // that the claimed size was asked for before the refusal. The error is then cleared,
            // so that it is not counted again for the next load.
            const char* error = SDL_GetError();
            if (std::string(error).find("Out of memory") != std::string::npos) out += what + ": " + error + "\n";
            SDL_ClearError();
        };
        SDL_ClearError();
        struct Mode {
            int d3d, bpp;
        };
        for (Mode m : {Mode{1, 32}, Mode{1, 16}, Mode{0, 8}, Mode{0, 16}, Mode{0, 32}}) {
            DisplayRun run(m.d3d, m.bpp);
            const std::string mode = (m.d3d ? "Direct3D " : "DirectDraw ") + std::to_string(m.bpp) + " ";
            // Recorded and skipped instead of asserted: a fatal assertion returns without a value,
            // which does not compile in a lambda that returns a string.
            if (!run.Started()) {
                out += mode + "did not start\n";
                continue;
            }
            for (const Claim& c : damaged) {
                const std::string project = "bmp\\" + std::string(c.name);
                const std::string what = mode + c.name;
                DDSURFACEDATA sd{};
                check(DDCreateSurfaceFromFile(&sd, project.c_str(), 1, m.bpp, DDMEMORY_VIDEO, 0, 0, 0, 0, 0, 0) ==
                          LOADIMAGE_ERR, what + " surface");
                // Released after a refusal as well. Should a picture be accepted by mistake, its
                // memory does not count against the files that follow.
                DDReleaseSurface(&sd);
                check(!DDLoadPaletteFromFile(PaletteEntries, project.c_str(), 1), what + " palette");
                check(DDSetTransmit(project.c_str()) == 0, what + " transparent colour");
                if (m.d3d) {
                    IDirect3DTexture9* texture = nullptr;
                    // The texture loader is called directly here and gets the path with forward
                    // slashes, while the game's own functions take the backslash form.
                    const std::string real = "bmp/" + std::string(c.name);
                    check(Failed(D3DXCreateTextureFromFileExA(lpDevice, real.c_str(), 0, 0, 1, 0, D3DFMT_A8R8G8B8,
                                                              D3DPOOL_MANAGED, 0, 0, 0, nullptr, nullptr,
                                                              &texture)),
                          what + " texture loader");
                    if (texture) texture->Release();
                } else {
                    // Any value will do: only the returned 0 is checked.
                    int flag = 7;
                    check(DDProbeBitmapSize(&flag, project.c_str(), 640, 480) == 0, what + " size probe");
                }
            }
        }
        return out;
    });
    EXPECT_EQ(failures, "");
}

TEST(PictureFile, LargeValidPicturesStillLoad) {
    // The counterpart of the refusals: comparing claims with file sizes must leave room for real
    // compression. The 4096 x 4096 x 3 = 50331648 bytes of one colour shrink to a tiny part of
    // that, as deflate can reach about 1000 to 1.
    GfxFolder folder;
    folder.WriteBmp("bmp/Large.bmp", testsupport::SolidBmp(4096, 4096, 8, 3));
    // A picture of one colour packs about as tightly as deflate can.
    folder.Folder().WriteFile("bmp/Large.png", SavedByLibrary(folder, 4096, 4096, false));
    folder.Folder().WriteFile("bmp/Large.jpg", SavedByLibrary(folder, 4096, 4096, true));
    for (int d3d : {1, 0}) {
        DisplayRun run(d3d, 32);
        ASSERT_TRUE(run.Started());
        for (const char* file : {"bmp\\Large.bmp", "bmp\\Large.png", "bmp\\Large.jpg"}) {
            SCOPED_TRACE(file);
            DDSURFACEDATA sd{};
            ASSERT_EQ(DDCreateSurfaceFromFile(&sd, file, 1, 32, DDMEMORY_SYSTEM, 0, 0, 0, 0, 0, 0), 0) << d3d;
            EXPECT_EQ(sd.nWidth, 4096);
            EXPECT_EQ(sd.nHeight, 4096);
            // Freed in each round, since one such surface at 32 bits takes 4096 * 4096 * 4 bytes,
            // or 64 MB.
            DDReleaseSurface(&sd);
        }
    }
}

}  // namespace

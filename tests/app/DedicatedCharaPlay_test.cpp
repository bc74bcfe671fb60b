// The sample stage's hero drawn from a dedicated character bitmap (a database graphic), walking left
// and then right, played headless on the Direct3D back-end and on DirectDraw: facing left it shows a
// cell of the picture as drawn, facing right the same kind of cell flipped in place, and both
// back-ends put the same pixels on the screen.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "actors/GraphicSource.h"
#include "platform/Presenter.h"
#include "records/DataRecord.h"
#include "records/StageData.h"
#include "res/BmpFile.h"
#include "res/PixelArt.h"
#include "res/SampleBitmaps.h"
#include "scenes/ScenePlay.h"
#include "support/DatabaseFiles.h"
#include "support/PlayHarness.h"

namespace {

namespace art = res::art;

constexpr int kCell = 32;
constexpr int kCellsPerRow = 16;
constexpr int kRows = 4;
constexpr const char* kPicture = "bmp\\chara_sp\\walker.bmp";
constexpr const char* kPictureFile = "bmp/chara_sp/walker.bmp";
constexpr const char* kListFile = "data/database/Bmp_CharaExc.dat";
// Frames of the walk: left from kLeftFrom, right from kRightFrom; the looks are taken at the ends.
constexpr int kLeftFrom = 30, kLeftLook = 90, kRightFrom = 100, kRightLook = 160, kFrames = 161;

// Every cell: a figure looking left (its nose and eye on the left), in a colour of its own.
res::BmpImage WalkerSheet() {
    res::BmpImage img = art::Blank(kCellsPerRow * kCell, kRows * kCell, art::KEY);
    for (int c = 0; c < kCellsPerRow * kRows; ++c) {
        const int x = (c % kCellsPerRow) * kCell, y = (c / kCellsPerRow) * kCell;
        const uint8_t body = art::Rgb(c % 4 + 1, c / 4 % 4 + 1, c / 16 % 4 + 1);
        art::Fill(img, x + 10, y + 12, 14, 18, body);
        art::Oval(img, x + 9, y + 2, 14, 12, body);
        art::Fill(img, x + 4, y + 7, 6, 3, art::WHITE);   // nose
        art::Put(img, x + 12, y + 6, art::BLACK);         // eye
        art::Fill(img, x + 22, y + 16, 6, 4, art::Grey(8));  // a pack on the back
    }
    img.palette = res::SamplePalette();
    return img;
}

// Pixels of a screen frame, 0xRRGGBB.
struct Frame {
    std::vector<uint32_t> argb;
    int width = 0, height = 0;
    uint32_t At(int x, int y) const { return argb[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
};

struct Look {
    int x = -1, y = -1;  // screen position of the cell
    int cell = -1;
    bool flipped = false;
    std::vector<uint32_t> pixels;  // the cell's 32x32 dots on the screen
};

// Where on the screen, near (nearX, nearY), some cell of the sheet shows, flipped or not: every
// figure dot of the cell must be on the screen in its colour.
Look FindWalker(const Frame& f, const res::BmpImage& sheet, int nearX, int nearY) {
    const std::vector<uint32_t> palette = res::SamplePalette();
    constexpr int kSearch = 12;
    for (int y = nearY - kSearch; y <= nearY + kSearch; ++y) {
        for (int x = nearX - kSearch; x <= nearX + kSearch; ++x) {
            if (x < 0 || y < 0 || x + kCell > f.width || y + kCell > f.height) continue;
            for (int c = 0; c < kCellsPerRow * kRows; ++c) {
                for (bool flipped : {false, true}) {
                    const int cx = (c % kCellsPerRow) * kCell, cy = (c / kCellsPerRow) * kCell;
                    bool all = true;
                    for (int j = 0; j < kCell && all; ++j)
                        for (int i = 0; i < kCell && all; ++i) {
                            const uint32_t dot = sheet.pixels[static_cast<size_t>(cy + j) * sheet.width + cx + i];
                            if (dot == art::KEY) continue;
                            const int sx = x + (flipped ? kCell - 1 - i : i);
                            all = f.At(sx, y + j) == (palette[dot] & 0xFFFFFF);
                        }
                    if (!all) continue;
                    Look look{x, y, c, flipped, {}};
                    for (int j = 0; j < kCell; ++j)
                        for (int i = 0; i < kCell; ++i) look.pixels.push_back(f.At(x + i, y + j));
                    return look;
                }
            }
        }
    }
    return Look{};
}

struct BackEnd {
    const char* name;
    const char* ini;
};

// Writes a frame as a picture, for a look at it.
void SaveFrame(const Frame& f, const std::filesystem::path& path) {
    std::vector<uint32_t> argb = f.argb;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), f.width, f.height, 32, f.width * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

// The two looks (walking left, walking right) on one back-end; with PLAYER_DRAW_DUMP set, the two
// frames are kept there as NAME_widthN_left.png and NAME_widthN_right.png.
std::vector<Look> WalkOn(const BackEnd& mode, int widthBlocks) {
    const res::BmpImage sheet = WalkerSheet();
    const char* keep = std::getenv("PLAYER_DRAW_DUMP");
    testsupport::PlayHarness harness;
    const bool started = harness.Start(
        1,
        [&](cStageData& stage) {
            const std::vector<uint8_t> bytes = res::EncodeBmp(sheet);
            harness.Folder().WriteFile(kPictureFile, std::string(bytes.begin(), bytes.end()));
            // Entry 0 is never loaded; entry 1 keeps the default cell width of a new entry, 2 blocks,
            // or 1, without wide cells.
            harness.Folder().WriteFile(
                kListFile, dbfiles::ListFile(DATA_VERSION, {dbfiles::BmpCharaExcBody(DATA_VERSION, 0, 0, 2, "", ""),
                                                            dbfiles::BmpCharaExcBody(DATA_VERSION, 0, 0, widthBlocks,
                                                                                     "walker", kPicture)}));
            cCharaTemplate& hero = stage.m_vPlacedChara[0];
            hero.m_cGraphicKind = GRAPHIC_DATABASE;
            hero.m_sGraphic = 1;
            hero.m_sGraphicColumn = 0;
            hero.m_cFixedDirection = 0;
        },
        mode.ini);
    EXPECT_TRUE(started) << mode.name;
    if (!started) return {};
    std::vector<Look> looks;
    int frame = 0;
    const std::string script = std::to_string(kLeftFrom) + " down 37\n" + std::to_string(kRightFrom - 5) +
                               " up 37\n" + std::to_string(kRightFrom) + " down 39\n";
    harness.Run(kFrames, script, [&] {
        ++frame;
        if (frame != kLeftLook && frame != kRightLook) return;
        Frame f;
        if (!platform::PresenterLastFrame(f.argb, f.width, f.height) || !g_pScenePlay ||
            g_pScenePlay->m_Heroes.empty()) {
            ADD_FAILURE() << mode.name << ": no frame or no hero at " << frame;
            return;
        }
        const cHero& hero = g_pScenePlay->m_Heroes[0];
        EXPECT_EQ(hero.m_nDir, frame == kLeftLook ? 0 : 1) << mode.name;
        if (keep) {
            std::filesystem::create_directories(keep);
            SaveFrame(f, std::filesystem::path(keep) / (std::string(mode.name) + "_width" + std::to_string(widthBlocks) +
                                                        (frame == kLeftLook ? "_left.png" : "_right.png")));
        }
        looks.push_back(FindWalker(f, sheet, hero.m_rcScreen[0], hero.m_rcScreen[1]));
    });
    return looks;
}

TEST(DedicatedCharaPlay, AWalkerFacesBothWaysAlikeOnBothBackEnds) {
    const BackEnd kModes[] = {{"Direct3D", "Direct3D=1\r\nWindowMode=1\r\n"},
                              {"DirectDraw", "Direct3D=0\r\nWindowMode=1\r\nBpp=32\r\n"}};
    for (int widthBlocks : {2, 1}) {
        std::vector<std::vector<Look>> all;
        for (const BackEnd& mode : kModes) {
            SCOPED_TRACE(testing::Message() << mode.name << ", width " << widthBlocks);
            std::vector<Look> looks = WalkOn(mode, widthBlocks);
            ASSERT_EQ(looks.size(), 2u);
            ASSERT_GE(looks[0].cell, 0) << "walking left: no cell of the picture on the screen";
            ASSERT_GE(looks[1].cell, 0) << "walking right: no cell of the picture on the screen";
            EXPECT_FALSE(looks[0].flipped);
            EXPECT_TRUE(looks[1].flipped);
            all.push_back(std::move(looks));
        }
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(all[0][k].cell, all[1][k].cell) << k;
            EXPECT_EQ(all[0][k].pixels, all[1][k].pixels) << (k ? "walking right" : "walking left");
        }
    }
}

}  // namespace

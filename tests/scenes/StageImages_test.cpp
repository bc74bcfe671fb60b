/*
 * Checks that the picture sets used in play are sized and loaded from the database records, come
 * back after a surface loss, and draw the same cell in both facings. The fixture writes small
 * bitmaps and points global records at them; a test then starts a DisplayRun, calls the loaders
 * and inspects the global surface vectors they fill. Records must be in place before the loaders
 * run, and the tests call ReleasePlayImages while their display still exists.
 */
#include "scenes/StageImages.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "GfxFixtures.h"
#include "actors/GameObject.h"
#include "actors/GraphicSource.h"
#include "app/SceneManager.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Fill.h"
#include "records/Database.h"
#include "sysdata/SystemData.h"

namespace {

using testsupport::DisplayRun;
using testsupport::GfxFolder;

// Gives the top left pixel as 0xRRGGBB, masking off the top byte. It reads a whole 32-bit value,
// so the surface must have that depth, which the 32 passed to DisplayRun asks for.
uint32_t StageFirstPixel(const DDSURFACEDATA& sd) {
    const SDL_Surface* s = sd.lpDDS->lpSurface;
    return static_cast<const uint32_t*>(s->pixels)[0] & 0xFFFFFF;
}

class StageImages : public ::testing::Test {
protected:
    void SetUp() override {
        folder.WriteBmp("bmp/effect/hit.bmp", testsupport::SolidBmp(64, 32, 24, 0x3080C0));
        folder.WriteBmp("bmp/chara_sp/big.bmp", testsupport::SolidBmp(16, 16, 24, 0x20A040));
        // Record 0 stays empty, record 1 names the bitmap written above and record 2 a file that
        // is not there.
        g_Database.m_vEffect.assign(3, cDbEffect());
        g_Database.m_vEffect[1].m_strFile = "bmp\\effect\\hit.bmp";
        g_Database.m_vEffect[2].m_strFile = "bmp\\effect\\missing.bmp";
        g_Database.m_vBmpCharaExc.assign(2, cDbBmpCharaExc());
        g_Database.m_vBmpCharaExc[1].m_strFile = "bmp\\chara_sp\\big.bmp";
        g_Database.m_vBmpCharaExc[1].m_nWidthBlocks = 0;  // damaged: no whole cell
        g_Database.m_vSwordType.clear();
    }
    void TearDown() override {
        // A body that an ASSERT leaves early skips its own release, so this call makes up for it.
        ReleasePlayImages();
        g_Database.m_vEffect.clear();
        g_Database.m_vBmpCharaExc.clear();
    }
    GfxFolder folder;
};

TEST_F(StageImages, SetsAreSizedFromTheDatabaseAndAMissingPictureIsReported) {
    DisplayRun run(0, 32);
    ASSERT_TRUE(run.Started());
    LoadDedicatedBitmaps();
    LoadSwordImages();
    LoadEffectImages();
    // Three records give two surfaces each, record 0 included, so the last pair, 4 and 5, belongs
    // to no effect.
    ASSERT_EQ(g_vEffectSurfaces.size(), 6u);
    // Effect n lies at 2n - 2 and 2n - 1; effect 0 has no picture.
    ASSERT_NE(g_vEffectSurfaces[0].lpDDS, nullptr);
    EXPECT_EQ(g_vEffectSurfaces[0].nWidth, 64);
    EXPECT_NE(g_vEffectSurfaces[1].lpDDS, nullptr) << "the system copy";
    EXPECT_EQ(g_vEffectSurfaces[2].lpDDS, nullptr) << "the missing picture";
    // Two records make eight surfaces, four for each; the first four are record 1's, and they load
    // although its cell width is zero.
    ASSERT_EQ(g_vDedicatedSurfaces.size(), 8u);
    for (int k = 0; k < 4; ++k) EXPECT_NE(g_vDedicatedSurfaces[k].lpDDS, nullptr) << k;
    EXPECT_TRUE(g_vSwordSurfaces.empty());
    EXPECT_NE(folder.ReportLog().find("エフェクト bmp\\effect\\missing.bmp 読み込み失敗！"), std::string::npos)
        << folder.ReportLog();

    // A second stage loads the sets afresh, releasing what the first one had.
    g_Database.m_vEffect.resize(2);
    LoadEffectImages();
    EXPECT_EQ(g_vEffectSurfaces.size(), 4u);
    ReleasePlayImages();
}

TEST_F(StageImages, ALostEffectPictureComesBackInTheNextFrameStep) {
    DisplayRun run(0, 32);
    ASSERT_TRUE(run.Started());
    LoadEffectImages();
    DDSURFACEDATA& hit = g_vEffectSurfaces[0];
    ASSERT_EQ(StageFirstPixel(hit), 0x3080C0u);
    // Blackening the picture first means the colour found after the restore must come from loading
    // it again, not from pixels that survived.
    DDFillRect(&hit, 0, 0, hit.nWidth, hit.nHeight, 0);
    hit.bLost = 1;
    PrimarySD.bLost = 1;
    EXPECT_EQ(g_SceneManager.RestoreSurfaces(), 1);
    EXPECT_EQ(hit.bLost, 0);
    EXPECT_EQ(StageFirstPixel(hit), 0x3080C0u);
    ReleasePlayImages();
}

// A character drawn from a database graphic without wide cells faces both ways in 32-dot cells,
// whatever cell width the entry keeps for wide cells, and the same on both back-ends.
TEST_F(StageImages, DatabaseCharacterFacesBothWaysInItsOwnCell) {
    // Three 32-dot cells; every column has its own colour, none of them the transparent one.
    res::BmpImage img = testsupport::SolidBmp(96, 32, 24, 0);
    // Red climbs by 2 from 0x40 to 0xFE over the 96 columns and green counts the rows up to 0x1F,
    // so neither spills into the next channel and a wrong column shows as a wrong red.
    auto colour = [](int x, int y) { return uint32_t(0x400000 + 0x020000 * x + 0x000100 * y + 0x80); };
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 96; ++x) img.At(x, y) = colour(x, y);
    folder.WriteBmp("bmp/chara_sp/walk.bmp", img);
    g_Database.m_vBmpCharaExc[1].m_strFile = "bmp\\chara_sp\\walk.bmp";
    g_Database.m_vBmpCharaExc[1].m_nWide = 0;
    g_SystemData.m_bDbGraphicRow16 = 0;
    constexpr int kCell = 1;
    for (int d3d : {1, 0}) {
        for (int blocks : {1, 2}) {
            SCOPED_TRACE(testing::Message() << (d3d ? "Direct3D" : "DirectDraw") << ", width " << blocks);
            g_Database.m_vBmpCharaExc[1].m_nWidthBlocks = blocks;
            DisplayRun run(d3d, 32);
            ASSERT_TRUE(run.Started());
            LoadDedicatedBitmaps();
            for (int dir : {0, 1}) {
                cGameObject owner;
                owner.m_nDir = dir;
                cGraphicSource g;
                MakeGraphicSource(g, SOURCE_FACING, GRAPHIC_DATABASE, 1, kCell, &owner, 0);
                ASSERT_NE(g.m_pSurface, nullptr);
                testsupport::TestSurface target(32, 32, 0, testsupport::SurfaceKind::RenderTarget);
                DDBltFast(target.Sd(), 0, 0, 32, 32, g.m_pSurface, g.m_nX, g.m_nY, DDBLT_FLAG_KEY);
                // At x = 0 the expected source column is 32 for direction 0 and 63 for direction
                // 1.
                for (int y = 0; y < 32; y += 5)
                    for (int x = 0; x < 32; ++x) {
                        // Facing one way the cell as drawn, the other way the same cell flipped.
                        const int column = 32 * kCell + (dir ? 31 - x : x);
                        const uint32_t c = colour(column, y);
                        ASSERT_EQ(target.Get(x, y), testsupport::RawColour(c >> 16, (c >> 8) & 0xFF, c & 0xFF))
                            << "facing " << dir << " at " << x << "," << y;
                    }
            }
            // The next pass starts a new DisplayRun, in the end on the other back-end, so this
            // one's surfaces go first.
            ReleasePlayImages();
        }
    }
}

}  // namespace

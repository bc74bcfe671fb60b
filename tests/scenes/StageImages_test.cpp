#include "scenes/StageImages.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "GfxFixtures.h"
#include "app/SceneManager.h"
#include "gfx/Display.h"
#include "gfx/Fill.h"
#include "records/Database.h"

namespace {

using testsupport::DisplayRun;
using testsupport::GfxFolder;

uint32_t FirstPixel(const DDSURFACEDATA& sd) {
    const SDL_Surface* s = sd.lpDDS->lpSurface;
    return static_cast<const uint32_t*>(s->pixels)[0] & 0xFFFFFF;
}

class StageImages : public ::testing::Test {
protected:
    void SetUp() override {
        folder.WriteBmp("bmp/effect/hit.bmp", testsupport::SolidBmp(64, 32, 24, 0x3080C0));
        folder.WriteBmp("bmp/chara_sp/big.bmp", testsupport::SolidBmp(16, 16, 24, 0x20A040));
        g_Database.m_vEffect.assign(3, cDbEffect());
        g_Database.m_vEffect[1].m_strFile = "bmp\\effect\\hit.bmp";
        g_Database.m_vEffect[2].m_strFile = "bmp\\effect\\missing.bmp";
        g_Database.m_vBmpCharaExc.assign(2, cDbBmpCharaExc());
        g_Database.m_vBmpCharaExc[1].m_strFile = "bmp\\chara_sp\\big.bmp";
        g_Database.m_vBmpCharaExc[1].m_nWidthBlocks = 0;  // damaged: no whole cell
        g_Database.m_vSwordType.clear();
    }
    void TearDown() override {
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
    ASSERT_EQ(g_vEffectSurfaces.size(), 6u);
    // Effect n lies at 2n - 2 and 2n - 1; effect 0 has no picture.
    ASSERT_NE(g_vEffectSurfaces[0].lpDDS, nullptr);
    EXPECT_EQ(g_vEffectSurfaces[0].nWidth, 64);
    EXPECT_NE(g_vEffectSurfaces[1].lpDDS, nullptr) << "the system copy";
    EXPECT_EQ(g_vEffectSurfaces[2].lpDDS, nullptr) << "the missing picture";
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
    ASSERT_EQ(FirstPixel(hit), 0x3080C0u);
    DDFillRect(&hit, 0, 0, hit.nWidth, hit.nHeight, 0);
    hit.bLost = 1;
    PrimarySD.bLost = 1;
    EXPECT_EQ(g_SceneManager.RestoreSurfaces(), 1);
    EXPECT_EQ(hit.bLost, 0);
    EXPECT_EQ(FirstPixel(hit), 0x3080C0u);
    ReleasePlayImages();
}

}  // namespace

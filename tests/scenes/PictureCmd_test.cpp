#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "GfxFixtures.h"
#include "actors/CmdExec.h"
#include "app/SceneManager.h"
#include "gfx/Display.h"
#include "gfx/Fill.h"
#include "platform/MessageBox.h"
#include "records/Database.h"
#include "records/LabelTables.h"
#include "scenes/EffectInst.h"
#include "scenes/ScenePlay.h"

namespace {

using testsupport::DisplayRun;
using testsupport::GfxFolder;

constexpr int kPictureKind = 32;
constexpr int kEffectKind = 29;

uint32_t FirstPixel(const DDSURFACEDATA& sd) {
    const SDL_Surface* s = sd.lpDDS->lpSurface;
    return static_cast<const uint32_t*>(s->pixels)[0] & 0xFFFFFF;
}

class PictureCmd : public ::testing::Test {
protected:
    void SetUp() override {
        folder.WriteBmp("bmp/picture/sun.bmp", testsupport::SolidBmp(48, 24, 24, 0x3080C0));
        folder.WriteBmp("bmp/picture/moon.bmp", testsupport::SolidBmp(20, 10, 24, 0x20A040));
        g_Database.m_vPicture.assign(4, cDbPicture());
        g_Database.m_vPicture[1].m_strFile = "bmp\\picture\\sun.bmp";
        g_Database.m_vPicture[2].m_strFile = "bmp\\picture\\moon.bmp";
        g_Database.m_vPicture[3].m_strFile = "bmp\\picture\\missing.bmp";
        play = std::make_unique<cScenePlay>();
        g_pScenePlay = play.get();
        platform::SetMessageBoxResponder([this](const std::string& text, const std::string&, unsigned) {
            boxes.push_back(text);
            return 1;
        });
    }
    void TearDown() override {
        platform::SetMessageBoxResponder({});
        play->ClearPictures();
        g_pScenePlay = nullptr;
        play.reset();
        g_Database.m_vPicture.clear();
        g_bClosing = 0;
    }

    // The picture command with p0 number and the parameters given by index.
    int Show(int number, std::initializer_list<std::pair<int, int32_t>> params = {}) {
        cCmdRecord cmd;
        cmd.m_nKind = kPictureKind;
        cmd.m_vParam.assign(CmdKindTable[kPictureKind].count, 0);
        cmd.m_vParam[0] = number;
        cmd.m_vParam[7] = 100;
        cmd.m_vParam[9] = 100;
        for (const auto& [index, value] : params) cmd.m_vParam[index] = value;
        cCmdRun run;
        run.m_pCmd = &cmd;
        return CmdExecTable[kPictureKind](nullptr, &run);
    }

    GfxFolder folder;
    std::unique_ptr<cScenePlay> play;
    std::vector<std::string> boxes;
};

TEST_F(PictureCmd, ALostPictureSurfaceComesBackInTheNextFrameStep) {
    DisplayRun run(0, 32);
    ASSERT_TRUE(run.Started());
    Show(1);
    ASSERT_EQ(g_lstPictureSurfaces.size(), 1u);
    DDSURFACEDATA& sun = g_lstPictureSurfaces[0];
    ASSERT_EQ(FirstPixel(sun), 0x3080C0u);
    DDFillRect(&sun, 0, 0, sun.nWidth, sun.nHeight, 0);
    sun.bLost = 1;
    PrimarySD.bLost = 1;
    EXPECT_EQ(g_SceneManager.RestoreSurfaces(), 1);
    EXPECT_EQ(sun.bLost, 0);
    EXPECT_EQ(FirstPixel(sun), 0x3080C0u);
}

TEST_F(PictureCmd, PicturesByIdAreReplacedErasedAndClearedWithTheirSurfaces) {
    DisplayRun run(0, 32);
    ASSERT_TRUE(run.Started());
    Show(1, {{16, 1}, {17, 5}});
    Show(2);
    // The picture of ID 5 takes the new settings in its place and keeps its surface.
    Show(2, {{16, 1}, {17, 5}, {13, 10}, {12, 2}});
    ASSERT_EQ(play->m_lstPictures.size(), 2u);
    EXPECT_EQ(g_lstPictureSurfaces.size(), 2u);
    EXPECT_EQ(play->m_lstPictures.front().m_nDisplayTime, 60);
    EXPECT_EQ(play->m_lstPictures.front().m_nNumber, 2);
    EXPECT_EQ(play->m_lstPictures.back().m_nWidth, 20);
    Show(0, {{16, 1}, {17, 5}});
    EXPECT_EQ(play->m_lstPictures.size(), 1u);
    EXPECT_EQ(g_lstPictureSurfaces.size(), 1u);
    EXPECT_EQ(g_lstPictureNames[0], "bmp\\picture\\moon.bmp");
    Show(0);
    EXPECT_TRUE(play->m_lstPictures.empty());
    EXPECT_TRUE(g_lstPictureSurfaces.empty());
    EXPECT_TRUE(g_lstPictureNames.empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PictureCmd, AFileThatCannotBeReadIsFatal) {
    DisplayRun run(0, 32);
    ASSERT_TRUE(run.Started());
    Show(3);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "bmp\\picture\\missing.bmp 読み込み失敗！");
    EXPECT_EQ(g_bClosing.load(), 1);
    EXPECT_TRUE(play->m_lstPictures.empty());
}

TEST_F(PictureCmd, EffectNumberZeroClearsEveryEffectAndNothingElse) {
    g_Database.m_vEffect.assign(2, cDbEffect());
    cCmdRecord cmd;
    cmd.m_nKind = kEffectKind;
    cmd.m_vParam.assign(CmdKindTable[kEffectKind].count, 0);
    cmd.m_vParam[0] = 1;
    cmd.m_vParam[7] = 100;
    cCmdRun run;
    run.m_pCmd = &cmd;
    CmdExecTable[kEffectKind](nullptr, &run);
    CmdExecTable[kEffectKind](nullptr, &run);
    EXPECT_EQ(play->m_lstEffects.size(), 2u);
    EXPECT_EQ(play->m_lstEffects.front().m_nWidth, 32);
    cmd.m_vParam[0] = 0;
    CmdExecTable[kEffectKind](nullptr, &run);
    EXPECT_TRUE(play->m_lstEffects.empty());
    g_Database.m_vEffect.clear();
}

}  // namespace

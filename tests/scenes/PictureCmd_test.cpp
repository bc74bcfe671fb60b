/*
 * Runs the picture, effect and screen effect commands through CmdExecTable and checks what they
 * leave behind in the play scene, the picture surface lists and the display. The fixture fills
 * g_Database with picture records, backs two of them with real bitmaps and publishes its own
 * cScenePlay as g_pScenePlay, where the commands put their results. Message boxes are caught in a
 * list instead of being shown. Much of this state is global, so fixture and tests have to put it
 * back for the next test.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <iterator>
#include <memory>

#include "GfxFixtures.h"
#include "actors/CmdExec.h"
#include "app/SceneManager.h"
#include "gfx/Display.h"
#include "gfx/Fill.h"
#include "gfx/SpriteBatch.h"
#include "platform/MessageBox.h"
#include "records/Database.h"
#include "records/LabelTables.h"
#include "scenes/EffectInst.h"
#include "scenes/ScreenEffect.h"
#include "actors/Hero.h"
#include "records/RuntimeTables.h"
#include "scenes/ScenePlay.h"

namespace {

using testsupport::DisplayRun;
using testsupport::GfxFolder;

constexpr int kPictureKind = 32;
constexpr int kEffectKind = 29;
constexpr int kScreenEffectKind = 31;

// Parameters not listed stay 0, with no other defaults, so a caller that needs a scale of 100 has
// to pass it. The record and the run live on this stack frame, so both are gone once the command
// returns.
int RunCommand(int kind, std::initializer_list<std::pair<int, int32_t>> params) {
    cCmdRecord cmd;
    cmd.m_nKind = static_cast<uint8_t>(kind);
    cmd.m_vParam.assign(CmdKindTable[kind].count, 0);
    for (const auto& [index, value] : params) cmd.m_vParam[index] = value;
    cCmdRun run;
    run.m_pCmd = &cmd;
    return CmdExecTable[kind](nullptr, &run);
}

// Reads the pixel as 32 bits, so the surface must have four bytes a pixel. The mask drops the top
// byte and leaves the colour to compare.
uint32_t FirstPixel(const DDSURFACEDATA& sd) {
    const SDL_Surface* s = sd.lpDDS->lpSurface;
    return static_cast<const uint32_t*>(s->pixels)[0] & 0xFFFFFF;
}

class PictureCmd : public ::testing::Test {
protected:
    void SetUp() override {
        folder.WriteBmp("bmp/picture/sun.bmp", testsupport::SolidBmp(48, 24, 24, 0x3080C0));
        folder.WriteBmp("bmp/picture/moon.bmp", testsupport::SolidBmp(20, 10, 24, 0x20A040));
        // Slot 0 stays blank because picture number 0 means erase. Slot 3 names a file that is not
        // written to the folder, for the failure test.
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
        // The responder captures this fixture, so it has to go before the fixture does.
        platform::SetMessageBoxResponder({});
        // The test's DisplayRun is a local and has already ended here, so pictures still listed
        // are cleared after the display is gone. This needs the play alive, hence before the
        // reset.
        play->ClearPictures();
        g_pScenePlay = nullptr;
        play.reset();
        g_Database.m_vPicture.clear();
        // The unreadable file test leaves this at 1.
        g_bClosing = 0;
    }

    // The picture command with p0 number and the parameters given by index.
    int Show(int number, std::initializer_list<std::pair<int, int32_t>> params = {}) {
        cCmdRecord cmd;
        cmd.m_nKind = kPictureKind;
        cmd.m_vParam.assign(CmdKindTable[kPictureKind].count, 0);
        cmd.m_vParam[0] = number;
        // Indexes 7 and 9 start at 100 instead of 0. The caller's values are applied afterwards,
        // so they can override these and even the number.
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
    // Paints over the picture, so its colour can return only if the restore really draws it again.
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
    // Index 16 switches the ID on and index 17 gives it. Without them, as in the next call, the
    // picture is simply added.
    Show(1, {{16, 1}, {17, 5}});
    Show(2);
    // The picture of ID 5 takes the new settings in its place and keeps its surface.
    Show(2, {{16, 1}, {17, 5}, {13, 10}, {12, 2}});
    ASSERT_EQ(play->m_lstPictures.size(), 2u);
    EXPECT_EQ(g_lstPictureSurfaces.size(), 2u);
    // 10 at index 13 becomes 60, six frames for each tenth of a second.
    EXPECT_EQ(play->m_lstPictures.front().m_nDisplayTime, 60);
    EXPECT_EQ(play->m_lstPictures.front().m_nNumber, 2);
    EXPECT_EQ(play->m_lstPictures.back().m_nWidth, 20);
    // With an ID, number 0 erases just that picture; without one, as further down, it erases them
    // all.
    Show(0, {{16, 1}, {17, 5}});
    EXPECT_EQ(play->m_lstPictures.size(), 1u);
    // An ID that no picture carries erases nothing.
    Show(0, {{16, 1}, {17, 77}});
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
    // Starting the same effect again adds a second instance and does not replace the first.
    CmdExecTable[kEffectKind](nullptr, &run);
    EXPECT_EQ(play->m_lstEffects.size(), 2u);
    EXPECT_EQ(play->m_lstEffects.front().m_nWidth, 32);
    cmd.m_vParam[0] = 0;
    CmdExecTable[kEffectKind](nullptr, &run);
    EXPECT_TRUE(play->m_lstEffects.empty());
    g_Database.m_vEffect.clear();
}

TEST_F(PictureCmd, EffectCommandPlacesAndScalesItsInstance) {
    g_Database.m_vEffect.assign(2, cDbEffect());
    g_Database.m_vEffect[1].m_nCellWidth = 40;
    g_Database.m_vEffect[1].m_nCellHeight = 20;
    g_Database.m_vEffect[1].m_vFrame.assign(2, cIntPairRecord());
    // Has to follow the record changes above, since the table is built from them.
    BuildEffectTable(EffectTable);
    // Camera at (100, 50), a border of 10 cells, the hero's 32 x 32 box at (200, 300).
    play->m_ScrollX.m_dPos = 100;
    play->m_ScrollY.m_dPos = 50;
    play->m_ScrollX.m_nBorder = 10;
    play->m_ScrollY.m_nBorder = 10;
    cHero hero;
    hero.m_dX = 200;
    hero.m_dY = 300;
    hero.m_nBoxW = hero.m_nBoxH = 32;
    play->m_Heroes.assign(1, hero);
    // Expected positions by mode: 0 is the view's centre, 2 the hero's centre (200 + 16 = 216), 3
    // and 4 count from the camera, 5 and 6 from the stage with its border of 10 x 32 = 320. Modes
    // 3 and 5 place the top left corner; the others subtract half the scaled size. Mode 2 at scale
    // 200 gives 216 - 40 + 5 = 181.
    struct Case {
        // Unit 0 counts X and Y in cells of 32, unit 1 in pixels. Mode 6 with unit 0 also adds 16
        // to reach the middle of the cell: 416 + 5 - 10 + 16 = 427.
        int mode, unit, scale, layer;
        double x, y;
        int w, h;
    };
    // X 3, Y 4, offsets (5, -6).
    const Case kCases[] = {
        {0, 0, 100, 0, 100 + 320 - 20 + 5, 50 + 240 - 10 - 6, 40, 20},
        {2, 0, 200, 1, 216 - 40 + 5, 316 - 20 - 6, 80, 40},
        {3, 0, 100, 0, 100 + 96 + 5, 50 + 128 - 6, 40, 20},
        {4, 1, 150, 1, 100 + 3 - 30 + 5, 50 + 4 - 15 - 6, 60, 30},
        {5, 1, 100, 0, 3 + 320 + 5, 4 + 320 - 6, 40, 20},
        {6, 0, 50, 1, 32 * 13 + 5 - 10 + 16, 32 * 14 - 6 - 5 + 16, 20, 10},
    };
    for (const Case& c : kCases) {
        RunCommand(kEffectKind, {{0, 1}, {1, c.mode}, {2, 3}, {3, 4}, {4, 5}, {5, -6}, {6, c.layer}, {7, c.scale},
                                 {9, c.unit}});
        ASSERT_FALSE(play->m_lstEffects.empty());
        // New instances go to the end of the list, so the last one belongs to this case.
        const cEffectInst& e = play->m_lstEffects.back();
        EXPECT_EQ(e.m_dX, c.x) << c.mode;
        EXPECT_EQ(e.m_dY, c.y) << c.mode;
        EXPECT_EQ(e.m_nWidth, c.w) << c.mode;
        EXPECT_EQ(e.m_nHeight, c.h) << c.mode;
        EXPECT_EQ(e.m_bStretched, c.scale != 100) << c.mode;
        EXPECT_EQ(e.m_nLayer, c.layer) << c.mode;
        EXPECT_EQ(e.m_bKeepRunning, 0) << c.mode;
    }
    EXPECT_EQ(play->m_lstEffects.size(), std::size(kCases));
    EXPECT_EQ(g_bClosing.load(), 0);
    g_Database.m_vEffect.clear();
    EffectTable.clear();
}

TEST_F(PictureCmd, ScreenEffectCommandStartsReplacesAndEndsTheVirtualBackBuffer) {
    DisplayRun run(1, 32);
    ASSERT_TRUE(run.Started());
    g_Database.m_vScrEffect.assign(3, cDbScrEffect());
    g_Database.m_vScrEffect[1].m_nKind = 1;  // move (0, 0) to (640, 0) in a second
    g_Database.m_vScrEffect[1].m_nParam[0] = 10;
    g_Database.m_vScrEffect[1].m_nParam[3] = 640;
    g_Database.m_vScrEffect[2].m_nKind = 11;  // zoom 640 to 1280
    g_Database.m_vScrEffect[2].m_nParam[0] = 10;
    g_Database.m_vScrEffect[2].m_nParam[1] = 640;
    g_Database.m_vScrEffect[2].m_nParam[2] = 1280;
    g_Database.m_vScrEffectRev = g_Database.m_vScrEffect;
    BuildScrEffectTable(ScrEffectTable, ScrEffectTableRev);
    // A reference to the play's one instance, so it shows each later start without being fetched
    // again.
    const cScrEffectInst& e = play->m_ScrEffect;
    // The frames of the play: drawn into the virtual back buffer while an effect runs.
    auto frames = [](int n) {
        for (int k = 0; k < n; ++k) {
            if (ScreenEffectRunning()) DDSetVirtualBackBuffer(1);
            RunScreenEffect(0);
        }
    };
    RunCommand(kScreenEffectKind, {{0, 1}});
    EXPECT_EQ(e.m_nNumber, 1);
    EXPECT_EQ(e.m_nKind, 1);
    frames(3);
    // Time counts in tenths: three frames of a sixth make 0.5. The position is that of the third
    // frame before its advance, 640 x 2 / 60 = 21.3, cut to 21.
    EXPECT_DOUBLE_EQ(e.m_dValue, 0.5);
    EXPECT_EQ(e.m_nWork[0], 21);
    // The next start replaces it from its own beginning: backwards, repeating.
    RunCommand(kScreenEffectKind, {{0, 2}, {1, 1}, {2, 1}});
    EXPECT_EQ(e.m_nNumber, 2);
    EXPECT_EQ(e.m_nKind, 11);
    EXPECT_EQ(e.m_nDirection, 1);
    EXPECT_EQ(e.m_bLoop, 1);
    // Running backwards, the zoom begins at its end value, and the elapsed time of the replaced
    // effect is not carried over.
    EXPECT_EQ(e.m_dValue, 1280);
    EXPECT_EQ(e.m_dElapsed, 0);
    frames(1);
    EXPECT_EQ(lpDTCon->bVirtualBackBuffer, 1);
    // Number 0 ends it, and drawing goes straight to the back buffer again.
    RunCommand(kScreenEffectKind, {{0, 0}});
    EXPECT_EQ(e.m_nNumber, 0);
    EXPECT_EQ(lpDTCon->bVirtualBackBuffer, 0);
    // Another frame shows that the ended effect does not switch the virtual buffer on again.
    frames(1);
    EXPECT_EQ(lpDTCon->bVirtualBackBuffer, 0);
    EXPECT_EQ(g_bClosing.load(), 0);
    // The effect records and both tables are global, so they are reset for the tests that follow.
    g_Database.SetDefaults();
    ScrEffectTable.clear();
    ScrEffectTableRev.clear();
}

}  // namespace

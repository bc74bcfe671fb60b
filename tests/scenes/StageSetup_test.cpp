// Stage setup of test-project stages played in this process: the hero, the placed characters and
// items, the lists, the time limit, the stage-start triggers, retries and reproducible runs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PlayHarness.h"
#include "app/AppWindow.h"
#include "app/SceneManager.h"
#include "records/Database.h"
#include "records/StageData.h"
#include "res/SampleProject.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SaveData.h"
#include "sysdata/SystemData.h"

namespace {

using StageChange = std::function<void(cStageData&)>;

// The sample stage with change, or the second sample stage with it, set up by its first frame.
cScenePlay* Begin(testsupport::PlayHarness& harness, bool second, const StageChange& change = {}) {
    // The callback edits the stage before play starts. The second sample stage is built first, so
    // that change works on its contents and is not overwritten by them.
    const bool started = harness.Start(4321, [&](cStageData& stage) {
        if (second) res::MakeSampleStage2(stage);
        if (change) change(stage);
    });
    // Null tells the caller that the harness did not start; the tests assert on it before touching
    // the scene.
    if (!started) return nullptr;
    harness.Run(1, "");
    return g_pScenePlay;
}

// The sample stage with the hero only, then the given characters.
StageChange HeroAnd(std::vector<cCharaTemplate> charas) {
    // The list is captured by value because the returned function runs later, when the parameter
    // is gone.
    return [charas](cStageData& stage) {
        // Keeping just entry 0 relies on the sample stage placing its hero first. The added
        // characters follow in the given order, which decides their ids.
        stage.m_vPlacedChara.resize(1);
        for (const cCharaTemplate& c : charas) stage.m_vPlacedChara.push_back(c);
    };
}

// The position is in stage cells, not dots: Enemy(20, 12) is column 20, row 12.
cCharaTemplate Enemy(int x, int y) {
    cCharaTemplate c;
    c.m_sGraphic = 16;
    c.m_sPosX = static_cast<int16_t>(x);
    c.m_sPosY = static_cast<int16_t>(y);
    c.m_nHeldItem = -1;
    return c;
}

// The ids keep the list's order, so a comparison checks the drawing or side order as well as who
// is in the list.
std::vector<int> CharaIds(const std::list<cChara*>& list) {
    std::vector<int> ids;
    for (const cChara* c : list) ids.push_back(c->m_nId);
    return ids;
}

TEST(StageSetup, TheHeroStandsOnItsStartCellWithItsOffsetsUnderACentredClampedCamera) {
    struct Case {
        int col, row, offX, offY;
        bool centredX;   // else held at the stage's left limit
    };
    const Case kCases[] = {{20, 7, 5, -3, true}, {2, 12, 0, 0, false}};
    for (const Case& c : kCases) {
        testsupport::PlayHarness harness;
        cScenePlay* play = Begin(harness, false, [&](cStageData& stage) {
            cCharaTemplate& hero = stage.m_vPlacedChara[stage.FindHero()];
            hero.m_sPosX = static_cast<int16_t>(c.col);
            hero.m_sPosY = static_cast<int16_t>(c.row);
            hero.m_sOffsetX = static_cast<int16_t>(c.offX);
            hero.m_sOffsetY = static_cast<int16_t>(c.offY);
        });
        ASSERT_NE(play, nullptr);
        const cHero& hero = *play->Hero();
        EXPECT_EQ(hero.m_nId, 0) << "heroes take the first ids";
        // Stage cells are shifted by ten cells on the map. Column 20 with offset 5 gives 30 * 32 +
        // 5 = 965, and row 7 with offset -3 gives 17 * 32 - 3 = 541, each plus the hero's box
        // offset; x also gets half a dot.
        const double x = (c.col + 10) * 32 + hero.m_nBaseBoxX + 0.5 + c.offX;
        const double y = (c.row + 10) * 32 + hero.m_nBaseBoxY + c.offY;
        EXPECT_DOUBLE_EQ(hero.m_dX, x) << c.col;
        EXPECT_DOUBLE_EQ(hero.m_dY, y) << c.row;
        // Right and bottom are the last dots inside the box, hence the - 1.
        EXPECT_DOUBLE_EQ(hero.m_dRight, x + hero.m_nWidth - 1);
        EXPECT_DOUBLE_EQ(hero.m_dBottom, y + hero.m_nHeight - 1);
        // Centring puts the hero's middle 320 dots into the view. At column 2 the hero is near dot
        // 384, so centring would ask for a position around 64, and the camera stays at its minimum
        // instead.
        const double camX = c.centredX ? x - 320 + hero.m_nWidth / 2 : play->m_ScrollX.m_nMin;
        EXPECT_DOUBLE_EQ(play->m_ScrollX.m_dPos, camX);
        // Fifteen rows leave the camera no room vertically.
        EXPECT_DOUBLE_EQ(play->m_ScrollY.m_dPos, play->m_ScrollY.m_nMin);
    }
}

TEST(StageSetup, AStartPositionRequestMovesAndTurnsTheHero) {
    testsupport::PlayHarness harness;
    cScenePlay* play = Begin(harness, false);
    ASSERT_NE(play, nullptr);
    // The request is written after the first setup, so it takes the second, explicit SetupStage to
    // apply it. Cell 25, 5 becomes 35 * 32 = 1120 and 15 * 32 = 480 before the box offsets.
    g_SaveData.m_bStartPos = 1;
    g_SaveData.m_nStartX = 25;
    g_SaveData.m_nStartY = 5;
    g_SaveData.m_nStartDir = 1;
    play->SetupStage(1, 0);
    const cHero& hero = *play->Hero();
    EXPECT_DOUBLE_EQ(hero.m_dX, (25 + 10) * 32 + hero.m_nBaseBoxX + 0.5);
    EXPECT_DOUBLE_EQ(hero.m_dY, (5 + 10) * 32 + hero.m_nBaseBoxY);
    EXPECT_EQ(hero.m_Def.m_cDirection, 1);
}

TEST(StageSetup, AGroupOfTwoGivesThreeMirroredCharactersAndCopiesOutsideTheStageAreDropped) {
    cCharaTemplate group = Enemy(20, 12);
    // The count is of copies beside the original, so 2 makes three characters.
    group.m_cCloneCount = 2;
    group.m_sOffsetStepX = 48;
    group.m_cMirrorOffsetX = 1;
    group.m_cDirection = 1;
    cCharaTemplate atEdge = group;
    // Column 1 starts at dot 352 and column 0 at 320, so steps of 48 to the left carry both copies
    // past the stage's edge and leave the original alone.
    atEdge.m_sPosX = 1;
    cCharaTemplate single = Enemy(20, 12);
    testsupport::PlayHarness harness;
    cScenePlay* play = Begin(harness, false, HeroAnd({group, atEdge, single}));
    ASSERT_NE(play, nullptr);
    std::vector<const cStageChara*> charas;
    for (const auto& c : play->m_Charas) charas.push_back(c.get());
    // The group's three, the one copy of the edge group still on the stage, the single one.
    ASSERT_EQ(charas.size(), 5u);
    // The single character stands on the group's own cell without steps, which makes it the
    // reference for the other positions.
    const double x0 = charas[4]->m_dX;
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(charas[i]->m_dX, x0 - 48 * i) << "facing right mirrors the steps";
        EXPECT_EQ(charas[i]->m_nId, 1 + i);
    }
    // The edge group's original is at column 1 and the reference at column 20, 19 cells apart.
    EXPECT_DOUBLE_EQ(charas[3]->m_dX, x0 - 19 * 32);
    EXPECT_EQ(charas[3]->m_nId, 4);
    EXPECT_EQ(charas[4]->m_nId, 5);
    // Dropped copies use up no id: the hero has 0, the five survivors 1 to 5, and the next is 6.
    EXPECT_EQ(play->m_nNextCharaId, 6);
}

TEST(StageSetup, ACarriedItemUsesUpItsEntryAndTheListsHoldTheHeroFirst) {
    testsupport::PlayHarness harness;
    cScenePlay* play = Begin(harness, true);
    ASSERT_NE(play, nullptr);
    const cStageData& stage = g_StageData;
    ASSERT_EQ(stage.m_vPlacedItem.size(), 4u);
    // The bats' three, the jewel carrier, the summoner; the hero's own placement is the hero.
    ASSERT_EQ(play->m_Charas.size(), 5u);
    const cStageChara* carrier = nullptr;
    for (const auto& c : play->m_Charas) {
        if (c->m_DropItem.m_bCarried) carrier = c.get();
    }
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(carrier->m_DropItem.m_nId, 0) << "the carried item takes the first item id";
    EXPECT_EQ(carrier->m_DropItem.m_ItemData.m_sGraphic, stage.m_vPlacedItem[0].m_sGraphic);
    ASSERT_EQ(play->m_Placed.size(), 3u) << "the jewel is not also placed on the map";
    // Of the four entries one is carried with id 0, so the three on the map run from 1 to 3 in
    // list order and the next free id is 4.
    int id = 1;
    for (const auto& o : play->m_Placed) {
        EXPECT_EQ(o->m_nId, id++);
        EXPECT_NE(o->m_ItemData.m_sGraphic, stage.m_vPlacedItem[0].m_sGraphic);
    }
    EXPECT_EQ(play->m_nNextItemId, 4);

    // Both lists must hold the hero's id and then the others in the order of m_Charas, not merely
    // the same members.
    std::vector<int> order{play->Hero()->m_nId};
    for (const auto& c : play->m_Charas) order.push_back(c->m_nId);
    EXPECT_EQ(CharaIds(play->m_ZLayers[3]), order);
    EXPECT_EQ(CharaIds(play->m_SideCharas[1]), order);
}

TEST(StageSetup, TheTimeLimitOrNineHundredNinetyNineWithoutOne) {
    for (bool second : {false, true}) {
        testsupport::PlayHarness harness;
        cScenePlay* play = Begin(harness, second);
        ASSERT_NE(play, nullptr);
        // The counter starts at 999 even without a limit, so m_bNoTimeLimit is what tells such a
        // stage from one that has a limit.
        EXPECT_EQ(play->m_nTimeLeft, second ? 150 : 999);
        EXPECT_EQ(play->m_bNoTimeLimit, second ? 0 : 1);
    }
}

TEST(StageSetup, ACharacterTheStageStartLeavesWithoutHpIsRemoved) {
    cCharaTemplate weak = Enemy(10, 12);
    weak.m_nMaxHp = 0;
    for (int32_t first : {0, 1}) {
        testsupport::PlayHarness harness;
        cScenePlay* play = Begin(harness, false, HeroAnd({Enemy(8, 12), weak, Enemy(12, 12)}));
        ASSERT_NE(play, nullptr);
        // Begin has already set the stage up once, so the switch is tested by a second SetupStage.
        // Both orders of trigger and setup must leave the same characters.
        g_SystemData.m_bStartTriggersFirst = first;
        play->SetupStage(1, 0);
        std::vector<int> ids;
        for (const auto& c : play->m_Charas) ids.push_back(c->m_nId);
        // The weak character had id 2. Its removal leaves a gap; the one after it keeps 3.
        EXPECT_EQ(ids, (std::vector<int>{1, 3})) << first;
        EXPECT_EQ(CharaIds(play->m_SideCharas[1]), (std::vector<int>{0, 1, 3}));
        // The switch is global and would otherwise reach later tests.
        g_SystemData.m_bStartTriggersFirst = 0;
    }
}

TEST(StageSetup, ARetryAfterBlockSummonsRestoresTheMapAndTheStageAndKeepsTheMusic) {
    testsupport::PlayHarness harness;
    cScenePlay* play = Begin(harness, true);
    ASSERT_NE(play, nullptr);
    // The hash and the graphics are kept separately, so the restored map is compared cell by cell
    // and not just through the hash.
    const uint64_t cells = play->m_nCellHash;
    std::vector<int16_t> graphics;
    for (const cMapCell& c : play->m_MapCells) graphics.push_back(c.m_sGraphic);

    cEdShot write, erase;
    erase.m_nBlockMode = 1;
    cBlockData block;
    block.m_sGraphic = 4;
    // SummonBlock takes map dots: 20 * 32 is stage column 10 and row 10 after the ten-cell shift,
    // and the five calls fill columns 10 to 14.
    for (int x = 0; x < 5; ++x) play->SummonBlock(20 * 32 + x * 32, 20 * 32, write, block);
    play->SummonBlock((10 + 5) * 32, (10 + 14) * 32, erase, block);
    // If the summons had changed nothing, the equal hash after the retry would prove nothing.
    ASSERT_NE(play->m_nCellHash, cells);
    // These edits go to the live stage data; the retry must bring back the limit of 150 and the
    // gravity of the stage settings.
    g_StageData.m_nTimeLimit = 3;
    g_StageData.m_dGravity = 1.5;

    // The stage keeps the music that plays.
    const size_t bgmEntries = g_Database.m_vBgm.size();
    // Four entries make the music numbers 2 and 3 used below valid; the old size is put back at
    // the end.
    g_Database.m_vBgm.resize(4);
    g_StageSettings.m_nBgm = 2;
    g_StageSettings.m_bBgmContinue = 1;
    g_SaveData.m_nBgm = 2;
    // Earlier requests are dropped so that the count covers the retries alone.
    harness.m_Requests.clear();
    play->SetupStage(1, 1);
    EXPECT_EQ(play->m_nCellHash, cells);
    std::vector<int16_t> again;
    for (const cMapCell& c : play->m_MapCells) again.push_back(c.m_sGraphic);
    EXPECT_EQ(again, graphics);
    EXPECT_EQ(g_StageData.m_nTimeLimit, 150);
    EXPECT_EQ(g_StageData.m_dGravity, g_StageSettings.m_dGravity);
    EXPECT_EQ(play->m_nTimeLeft, 150);
    // The count is cumulative, since the list is not cleared between the retries: 0 while the same
    // music goes on, 1 after the number differs, 2 after the switch is off.
    auto musicRequests = [&] {
        int n = 0;
        for (const testsupport::PlayRequest& r : harness.m_Requests) n += r.nMessage == WM_USER_BGM;
        return n;
    };
    EXPECT_EQ(musicRequests(), 0);
    // Other music playing, or the switch off: the retry asks for the stage's music again.
    g_SaveData.m_nBgm = 3;
    play->SetupStage(1, 1);
    EXPECT_EQ(musicRequests(), 1);
    // The playing number matches the stage's again, so the switch alone decides this case.
    g_SaveData.m_nBgm = 2;
    g_StageSettings.m_bBgmContinue = 0;
    play->SetupStage(1, 1);
    EXPECT_EQ(musicRequests(), 2);
    g_Database.m_vBgm.resize(bgmEntries);
}

TEST(StageSetup, LimitedSightBuildsADarkMaskWithAWindowOfTheHerosShape) {
    struct Case {
        int8_t shape, sight;
        int radius;
        bool window;   // the circular shapes cut their window from a second surface
    };
    const Case kCases[] = {{1, 4, 64, true}, {3, 2, 32, false}, {2, 0, 0, false}};
    for (const Case& c : kCases) {
        testsupport::PlayHarness harness;
        cScenePlay* play = Begin(harness, false, [&](cStageData& stage) {
            cCharaTemplate& hero = stage.m_vPlacedChara[stage.FindHero()];
            hero.m_cSightShape = c.shape;
            hero.m_cSight = c.sight;
        });
        ASSERT_NE(play, nullptr);
        DDSURFACEDATA& mask = play->m_SightMask;
        // Radius 64 gives 1408 by 1088, a mask reaching 640 + 64 dots to either side of its centre
        // and 480 + 64 above and below it.
        const int w = 1280 + 2 * c.radius, h = 960 + 2 * c.radius;
        EXPECT_EQ(mask.nWidth, w) << int(c.shape);
        EXPECT_EQ(mask.nHeight, h);
        EXPECT_EQ(play->m_SightWindow.nWidth, c.window ? 2 * c.radius : 0);
        cSurfaceLock lock(&mask, 32);
        ASSERT_TRUE(lock.IsLocked());
        // The corner lies outside the window in each case and serves as the dark reference.
        const uint32_t dark = lock.Row<uint32_t>(0)[0];
        // For radius 64 the centre is 704: dot 672 must be clear and dot 638 dark. With radius 0
        // the first probe is the centre itself, which must be dark because there is no window.
        EXPECT_EQ(lock.Row<uint32_t>(h / 2)[w / 2 - c.radius / 2] != dark, c.radius > 0) << "inside the window";
        EXPECT_EQ(lock.Row<uint32_t>(h / 2)[w / 2 - c.radius - 2], dark) << "just beside it";
    }
}

// A story's play, new or continued, marks the save data as in a stage; no other play does.
TEST(StageSetup, OnlyAStoryMarksTheSaveDataInAStage) {
    testsupport::PlayHarness harness;
    cScenePlay* play = Begin(harness, false);
    ASSERT_NE(play, nullptr);
    const int mode = g_SceneManager.m_nPlayMode;
    struct Case {
        int playMode;
        int inStage;
    };
    const Case kCases[] = {{PLAY_MODE_NEW, 1},  {PLAY_MODE_CONTINUE, 1}, {PLAY_MODE_CHALLENGE, 0},
                           {PLAY_MODE_FREE, 0}, {PLAY_MODE_REPLAY, 0}};
    for (const Case& c : kCases) {
        g_SceneManager.m_nPlayMode = c.playMode;
        // Cleared before each setup, so a 1 found afterwards was written by that setup and not
        // left from the case before.
        g_SaveData.m_bInStage = 0;
        play->SetupStage(0, 0);
        EXPECT_EQ(g_SaveData.m_bInStage, c.inStage) << c.playMode;
    }
    g_SceneManager.m_nPlayMode = mode;
}

TEST(StageReset, AStageVariationSetsItsCommonVariableOutsideReplayPlayback) {
    const int mode = g_SceneManager.m_nPlayMode;
    // Mode 4 is the playback case, where variable 5 keeps the 0 left by Reset; in mode 3 it
    // receives the variation's value 7.
    for (int playMode : {3, 4}) {
        g_SaveData.Reset(0);
        g_SaveData.m_nVariation = 1;
        g_SaveData.m_nVariationVar = 5;
        g_SaveData.m_nVariationValue = 7;
        g_SceneManager.m_nPlayMode = playMode;
        cScenePlay play;
        play.ResetStageState();
        EXPECT_EQ(g_SaveData.m_vVariables[5], playMode == 4 ? 0 : 7) << playMode;
    }
    g_SceneManager.m_nPlayMode = mode;
    // The variation fields live in the global save data, so they are wiped again for the tests
    // that follow.
    g_SaveData.Reset(0);
}

TEST(StageSetup, TwoRunsOfTheSecondSampleStageWithOneSeedAreTheSame) {
    // Walk right for a while, jump, and pause once.
    const char* script = "100 down 39\n160 down 90\n170 up 90\n200 up 39\n230 down 32\n235 up 32\n250 down 90\n253 up 90\n";
    std::vector<std::string> runs[2];
    // Each run gets a harness of its own with the same seed and keys, so any difference comes from
    // state that leaks between plays or from an unseeded source.
    for (auto& lines : runs) {
        testsupport::PlayHarness harness;
        ASSERT_TRUE(harness.Start(2024, [](cStageData& stage) { res::MakeSampleStage2(stage); }));
        lines = harness.Run(320, script);
    }
    // Two empty runs would compare as equal, so a nearly full count of the 320 frames is required
    // first.
    ASSERT_GT(runs[0].size(), 300u);
    EXPECT_EQ(testsupport::FirstDifference(runs[0], runs[1]), -1);
}

}  // namespace

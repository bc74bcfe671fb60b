/*
 * Feeds stage files built in memory to cStageData and checks the fields that come out, for the
 * current layout and for version 120. SmallStage describes a stage, stagebytes::StageFile turns it
 * into bytes, and the fixture's Load reads the version word and passes the rest to the stage.
 * Further tests cover the values Fixup derives, the independence of a stage read beside the loaded
 * one, and a save that is read back, also through a replay. The global stage and common palette
 * are shared, so the fixture resets both before a test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/Log.h"
#include "records/StageData.h"
#include "tests/support/FlowTestEnv.h"
#include "tests/support/StageBytes.h"

namespace {

using stagebytes::Head;
using stagebytes::Members;

class StageDataTest : public FlowRecordTest {
protected:
    void SetUp() override {
        FlowRecordTest::SetUp();
        // The base fixture goes first here and last in TearDown, so its surroundings are in place
        // whenever the global stage is reset.
        g_StageData.Init();
        g_CommonPalette = cPalette();
    }
    void TearDown() override {
        g_StageData.Init();
        FlowRecordTest::TearDown();
    }
    // A stage with a hero and one block of each kind, in the layout of the version.
    static stagebytes::Stage SmallStage(uint32_t version) {
        stagebytes::Stage s;
        s.members = stagebytes::StageDefaults();
        s.members[1] = 30;   // width
        s.members[4] = 20;   // height
        // The four limits below do not fit a stage of 30 by 20. The load must bring left 15 to 10,
        // right 40 to 29, top 8 to 5 and bottom 25 to 19; right and bottom end on the last column
        // and row.
        s.members[9] = 15;   // left limit
        s.members[10] = 40;  // right limit
        s.members[11] = 8;   // top limit
        s.members[12] = 25;  // bottom limit
        s.members[41] = 14;  // hero box B
        s.members[42] = 22;
        s.name = "草原";
        s.ranking = {1, 0, 1};
        std::vector<uint8_t> all(11, 1);
        s.palette.blocks = {stagebytes::BlockEntry({{5, 77}}), stagebytes::BlockEntry({{5, 5}, {14, 4}}, Head{"床"})};
        // The placed block has an empty name and eleven group flags set to 1. A name found on it
        // after the load can therefore only come from the palette entry it follows.
        s.placed.blocks = {stagebytes::BlockEntry({{1, 2}, {2, 1}}, Head{"", 3, 19, all})};
        s.placed.charas = {stagebytes::CharaEntry(version, {{13, 1}, {26, 0}}, Head{"主人公", 2, 17}, -1)};
        s.placed.items = {stagebytes::ItemEntry({{7, 4}}, Head{"", 5, 5})};
        Members bg = {{1, 1}, {5, 2.5}, {6, 0.5}, {7, 1}};
        s.bgs = {stagebytes::StageBg(version, bg, "back.bmp")};
        s.varNames = {"x", "y"};
        return s;
    }
    static int Load(cStageData& stage, const std::string& bytes) {
        FilePtr fp = MemoryFile(bytes);
        uint32_t version;
        if (!ReadU32(fp.get(), version)) return 0;
        // The body does not repeat the version, and cStageData::Load takes none as an argument, so
        // the global has to be set before the call.
        nFileVersion = version;
        return stage.Load(fp.get());
    }
};

TEST_F(StageDataTest, CurrentStageFileLoadsWithRowsGroupedOrSplit) {
    for (bool split : {false, true}) {
        stagebytes::Stage s = SmallStage(DATA_VERSION);
        s.splitRows = split;
        cStageData stage;
        ASSERT_EQ(Load(stage, stagebytes::StageFile(DATA_VERSION, s)), 1) << split;
        EXPECT_EQ(stage.m_strName, "草原");
        EXPECT_EQ(stage.m_nWidth, 30);
        EXPECT_EQ(stage.m_nLeftLimit, 10);
        EXPECT_EQ(stage.m_nRightLimit, 29);
        EXPECT_EQ(stage.m_nTopLimit, 5);
        EXPECT_EQ(stage.m_nBottomLimit, 19);
        EXPECT_EQ(stage.m_nHeroBoxB[0], 14);
        EXPECT_EQ(stage.m_nHeroBoxB[1], 22);
        EXPECT_EQ(stage.m_nAttackBox[7], 16);
        EXPECT_EQ(stage.m_dGravity, 0.4);
        // Three switches stored: the two rankings past them are off.
        EXPECT_EQ(stage.m_vRanking, (CheckedVector<int32_t>{1, 0, 1, 0, 0}));
        // Entry 0 from the file is replaced by the default entry; the list is filled up to 2.
        ASSERT_EQ(stage.m_Palette.m_vBlock.size(), 2u);
        EXPECT_EQ(stage.m_Palette.m_vBlock[0].m_sGraphic, 0);
        EXPECT_EQ(stage.m_Palette.m_vChara.size(), 2u);
        // The placed block took every group from stage palette entry 1 and kept its position.
        ASSERT_EQ(stage.m_vPlacedBlock.size(), 1u);
        EXPECT_EQ(stage.m_vPlacedBlock[0].m_strName, "床");
        EXPECT_EQ(stage.m_vPlacedBlock[0].m_cEffect, BLOCK_EFFECT_MOVE_LEFT);
        // 19 is the placed block's own position, while the name and the effect above were written
        // in the palette entry.
        EXPECT_EQ(stage.m_vPlacedBlock[0].m_sPosY, 19);
        EXPECT_EQ(stage.FindHero(), 0);
        EXPECT_EQ(stage.m_vPlacedChara[0].m_nHeldItem, -1);
        ASSERT_EQ(stage.m_vBg.size(), 1u);
        EXPECT_EQ(stage.m_vBg[0].m_dFollowX, 2.5);
        EXPECT_EQ(stage.m_vBg[0].m_strBitmap, "back.bmp");
        EXPECT_EQ(stage.m_vVarName.size(), 2u);
    }
    // A block count above the grouped form's that is not the split form's is another file.
    std::string bytes = stagebytes::StageFile(DATA_VERSION, SmallStage(DATA_VERSION));
    // Bytes 0 to 3 hold the version, so byte 4 belongs to the block count that opens the body.
    // Raising it by one leaves the rest of the file as it was.
    bytes[4] = static_cast<char>(bytes[4] + 1);
    cStageData stage;
    EXPECT_EQ(Load(stage, bytes), 0);
}

TEST_F(StageDataTest, OldestStageFileLoadsWithEveryMigration) {
    const uint32_t v = 120;
    stagebytes::Stage s = SmallStage(v);
    s.members[65] = 11;  // character box B
    s.members[66] = 21;
    cStageData stage;
    // The leftovers are put into the very object that loads, because the load has to replace them
    // where the old file stores nothing.
    stage.m_ScreenOut[1].Set(1, 1, 1, 1, 3, 3, 3, 3);  // what a previous stage left
    stage.m_ScreenOut[4].Set(0, 0, 0, 0, 3, 3, 3, 3);
    stage.m_bAutoEnd = 1;
    ASSERT_EQ(Load(stage, stagebytes::StageFile(v, s)), 1);
    // Version 120 stores no box C: it takes the values of box B, 14 and 22 for the hero, and 11
    // and 21 for the characters.
    EXPECT_EQ(stage.m_nHeroBoxC[0], 14);
    EXPECT_EQ(stage.m_nHeroBoxC[1], 22);
    EXPECT_EQ(stage.m_nCharaBoxC[0], 11);
    EXPECT_EQ(stage.m_nCharaBoxC[1], 21);
    EXPECT_EQ(stage.m_nHeroBoxBCAlign[0], 0);
    EXPECT_EQ(stage.m_nBgmOption, 1);
    EXPECT_EQ(stage.m_vRanking, (CheckedVector<int32_t>{1, 0, 1, 0, 0}));
    EXPECT_EQ(stage.m_bStatusBar, 1);
    EXPECT_EQ(stage.m_bAutoEnd, 0);
    EXPECT_EQ(stage.m_nHeroBoxA[1], 24);
    EXPECT_EQ(stage.m_nBoxColour1, 5);
    EXPECT_EQ(stage.m_nCharaBoxA[1], 30);
    EXPECT_EQ(stage.m_nCharaBoxA[3], 30);
    EXPECT_EQ(stage.m_nCharaBoxAAlign[1], 1);
    EXPECT_EQ(stage.m_bStartDisp2, 0);
    EXPECT_EQ(stage.m_vVarName.size(), 1000u);
    EXPECT_EQ(stage.m_bReplaySave, 1);
    // The ratio stored under auto-scroll is its speed.
    EXPECT_EQ(stage.m_vBg[0].m_dAutoSpeedX, 2.5);
    EXPECT_EQ(stage.m_vBg[0].m_dFollowX, 1.0);
    EXPECT_EQ(stage.m_vBg[0].m_dFollowY, 0.5);
    // Old files have only the left switch: the others are the defaults, not the last stage's.
    EXPECT_EQ(stage.m_ScreenOut[1].m_bRight, 0);
    EXPECT_EQ(stage.m_ScreenOut[4].m_bRight, 1);
    // The template of that version got its flag insertions.
    ASSERT_EQ(stage.m_vPlacedChara[0].m_vInherit.size(), 37u);
    EXPECT_EQ(stage.m_vPlacedChara[0].m_vInherit[29], 1);
}

TEST_F(StageDataTest, RankingSwitchesDoNotSurviveFromThePreviousStage) {
    stagebytes::Stage s = SmallStage(DATA_VERSION);
    s.ranking.clear();
    cStageData stage;
    // The file stores no switch at all, which turns all five on. Zeros left from the earlier list
    // would show up in the result. This differs from a file with three switches, where the two it
    // lacks are off.
    stage.m_vRanking.assign(3, 0);
    ASSERT_EQ(Load(stage, stagebytes::StageFile(DATA_VERSION, s)), 1);
    EXPECT_EQ(stage.m_vRanking, (CheckedVector<int32_t>{1, 1, 1, 1, 1}));
}

TEST_F(StageDataTest, HitLevelGivesSubStepsAndIsClampedWithTheFrameRate) {
    struct Case {
        int level, subSteps;
        double speedLimit;
    };
    // Levels 1 to 10 are taken as the number of sub-steps, with a speed limit of 6 for each: 10
    // gives 60. Levels 11 to 19 give the level less 10 and keep the limit of 60, so 19 gives 9
    // sub-steps. Outside values are clamped first: -5 counts as 1, and 25 as 19.
    const Case kCases[] = {{10, 10, 60}, {11, 1, 60}, {19, 9, 60}, {1, 1, 6}, {0, 1, 6}, {-5, 1, 6}, {25, 9, 60}};
    for (const Case& c : kCases) {
        cStageData stage;
        stage.m_nHitLevel = c.level;
        stage.m_nFrameRate = 0;
        stage.Fixup();
        EXPECT_EQ(stage.m_nSubSteps, c.subSteps) << c.level;
        EXPECT_EQ(stage.m_dSpeedLimit, c.speedLimit) << c.level;
        // Gravity is divided by the square of the sub-steps: level 19 gives 0.4 / 81.
        EXPECT_EQ(stage.m_dGravityStep, 0.4 / (c.subSteps * c.subSteps)) << c.level;
        EXPECT_EQ(stage.m_nFrameRate, 1);
    }
}

TEST_F(StageDataTest, AStageReadAsideNeitherChangesNorBorrowsFromTheLoadedStage) {
    // The loaded stage's palette entry 1 differs from the file's own.
    g_StageData.m_Palette.m_vBlock.resize(2);
    g_StageData.m_Palette.m_vBlock[1].m_strName = "別";
    g_StageData.m_nHitLevel = 3;
    g_StageData.SetHitLevel(3);
    cStageData aside;
    ASSERT_EQ(Load(aside, stagebytes::StageFile(DATA_VERSION, SmallStage(DATA_VERSION))), 1);
    // The name must come from the palette of the stage being read; taking it from the global stage
    // would give the other name set above.
    EXPECT_EQ(aside.m_vPlacedBlock[0].m_strName, "床");
    EXPECT_EQ(aside.m_nSubSteps, 10);
    EXPECT_EQ(g_StageData.m_nSubSteps, 3);
    EXPECT_EQ(g_StageData.m_Palette.m_vBlock[1].m_strName, "別");
}

TEST_F(StageDataTest, SaveWritesReservedWordsAndTheTrailerAndReadsBack) {
    cStageData stage;
    ASSERT_EQ(Load(stage, stagebytes::StageFile(DATA_VERSION, SmallStage(DATA_VERSION))), 1);
    FilePtr out = ScratchFile();
    ASSERT_EQ(stage.Save(out.get()), 1);
    const std::string body = FileBytes(out.get());
    ASSERT_GE(body.size(), 4u);
    // The end marker is the last four bytes of what Save writes.
    EXPECT_EQ(body.substr(body.size() - 4), RecordBytes().U32(STAGEFILE_TRAILER).Bytes());
    int32_t blocks;
    std::memcpy(&blocks, body.data(), 4);
    EXPECT_EQ(blocks, stage.FieldBlockCount(DATA_VERSION, false));
    cStageData back;
    // Save's output opens with the block count and not with the version, so the version word is
    // put in front before Load can read it.
    ASSERT_EQ(Load(back, RecordBytes().U32(DATA_VERSION).Raw(body).Bytes()), 1);
    EXPECT_EQ(back.m_vPlacedBlock[0].m_strName, "床");
    EXPECT_EQ(back.m_nRightLimit, 29);
    EXPECT_EQ(back.FindHero(), 0);

    // A replay takes the settings from the second record.
    cStageData settings;
    settings.m_strName = "設定";
    FilePtr replay = ScratchFile();
    ASSERT_EQ(WriteStageToReplay(replay.get(), stage, settings), 1);
    cStageData fromReplay;
    ASSERT_EQ(Load(fromReplay, RecordBytes().U32(DATA_VERSION).Raw(FileBytes(replay.get())).Bytes()), 1);
    EXPECT_EQ(fromReplay.m_strName, "設定");
    // The placed block comes from the first record: the settings stage has none.
    EXPECT_EQ(fromReplay.m_vPlacedBlock.size(), 1u);
}

}  // namespace

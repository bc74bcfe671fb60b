/*
 * Runs command handlers on characters and compares the state they leave with values worked out by
 * hand. Commands reach their handler by two routes: RunCmd calls the CmdExecTable entry directly,
 * while StepHeroFlow passes a list through a flow of the hero, needed where the run's id or
 * pending arranges matter. The effect and picture helpers are called directly, without the table.
 * Tests that swap stage, anime or effect tables keep a copy and put it back at the end, because
 * those tables are global.
 */
#include <string>
#include <vector>

#include "ItemCmdTestEnv.h"
#include "actors/CmdExec25.h"
#include "records/Database.h"
#include "records/RuntimeTables.h"
#include "records/StageData.h"

namespace {

constexpr int kArrangeKind = 38, kShotKind = 11, kBackgroundKind = 34, kAnimeKind = 28, kGraphicKind = 26;
constexpr int kCodeKind = 37;

// The record is taken by value, so run.m_pCmd points at a local copy that lives only for this
// call. State a handler leaves in the run is dropped; only its return value comes back.
int RunCmd(cChara* owner, cCmdRecord cmd) {
    cCmdRun run;
    run.m_pCmd = &cmd;
    return CmdExecTable[cmd.m_nKind](owner, &run);
}

TEST_F(ItemCmdTest, BackgroundCommandShowsHidesAndTogglesOnlyBackgroundsThatExist) {
    const CheckedVector<cStageBg> saved = g_StageData.m_vBg;
    g_StageData.m_vBg.assign(2, cStageBg());
    struct Case { int number, mode; int32_t first, second; };
    // Rows run in order on the same two backgrounds, so each expectation includes the earlier
    // rows. Numbers count from 1: number 1 is index 0. Mode 1 hides, 2 toggles, 0 shows, and 3
    // changes nothing; the two toggles of number 2 take it from 1 to 0 and back.
    const Case kCases[] = {
        {1, 1, 0, 1}, {2, 2, 0, 0}, {2, 2, 0, 1}, {1, 0, 1, 1}, {1, 3, 1, 1},
        // No background 0 and none beyond the stage's: nothing changes and nothing is reported.
        {0, 1, 1, 1}, {3, 1, 1, 1}, {-1, 2, 1, 1},
    };
    for (const Case& c : kCases) {
        RunCmd(&m_actor, FlowCmd(kBackgroundKind, {c.number, c.mode}));
        EXPECT_EQ(g_StageData.m_vBg[0].m_bShown, c.first) << c.number << " " << c.mode;
        EXPECT_EQ(g_StageData.m_vBg[1].m_bShown, c.second) << c.number << " " << c.mode;
    }
    EXPECT_EQ(g_bClosing.load(), 0);
    g_StageData.m_vBg = saved;
}

// Replaces the shot handler and logs the graphic as seen through the run's command, so a change
// made by an arrange shows up in g_seen. It needs a command whose m_pShot is set.
struct SeeShotGraphic {
    static int Run(cChara*, cCmdRun* run) {
        g_seen += std::to_string(run->m_pCmd->m_pShot->m_nGraphic) + " ";
        return 0;
    }
};

TEST_F(ItemCmdTest, TwoArrangesBeforeAShotBothApplyAndTheNextShotSeesNone) {
    CmdExecTable[kShotKind] = SeeShotGraphic::Run;
    g_SaveData.m_vVariables[3] = 5;
    // Row 0 of the shot command is its graphic: add common variable 3, twice.
    const cCmdRecord arrange = FlowCmd(kArrangeKind, {kShotKind, 0, 1, 0, 3}, true);
    cCmdRecord shot = FlowCmd(kShotKind, {}, true);
    shot.m_pShot.reset(new cEdShot());
    shot.m_pShot->m_nGraphic = 1;
    cCmdRecord lastShot = shot;
    lastShot.m_bSimultaneous = 0;
    StepHeroFlow({arrange, arrange, shot, lastShot});
    // The first shot sees 1 + 5 + 5 = 11. The second sees its plain 1 because the first used up
    // both arranges.
    EXPECT_EQ(g_seen, "11 1 ");
    EXPECT_TRUE(Hero().m_vFlowRuns[0].m_lstArranges.empty());
}

TEST_F(ItemCmdTest, AnArrangeOutsideAFlowGoesNowhere) {
    // Pending arranges belong to a flow run, so without a current flow the command has nowhere to
    // store one and must not fall back to the owner's list.
    Play().m_pCurFlow = nullptr;
    EXPECT_EQ(RunCmd(&m_actor, FlowCmd(kArrangeKind, {kShotKind, 0, 1, 0, 3})), 0);
    EXPECT_TRUE(m_actor.m_lstArranges.empty());
}

TEST_F(ItemCmdTest, AnimeCommandRunsAnAnimeInFrontAndStopsEveryEntryOfANumber) {
    const AnimPatternTable saved = AnimeTable;
    AnimeTable.assign(3, CheckedVector<AnimFrame>());
    // Index 0 stays empty so that anime numbers match table indexes. A frame's first number is the
    // value CurrentValue reports, and a control row closes the list.
    AnimeTable[1] = {{5, 6, 0}, {ANIM_RESTART, 0, 0}};
    AnimeTable[2] = {{7, 6, 1}, {8, 6, 0}, {ANIM_HOLD_LAST, 0, 0}};
    RunCmd(&m_actor, FlowCmd(kAnimeKind, {2, 0}));
    RunCmd(&m_actor, FlowCmd(kAnimeKind, {1, 0}));
    RunCmd(&m_actor, FlowCmd(kAnimeKind, {2, 0}));
    // Starting number 2 again adds a second entry instead of replacing the first. The check is an
    // ASSERT because front() on an empty list is undefined.
    ASSERT_EQ(m_actor.m_lstAnimes.size(), 3u);
    const cAnimeEntry& front = m_actor.m_lstAnimes.front();
    EXPECT_EQ(front.m_nAnime, 2);
    EXPECT_EQ(front.m_nRunId, -1);
    EXPECT_EQ(front.m_bCue, 0);
    EXPECT_EQ(front.m_Anim.CurrentValue(), 7);
    // Mode 1 removes both entries of number 2, including the one the reference above names, so
    // front() must be called afresh below.
    RunCmd(&m_actor, FlowCmd(kAnimeKind, {2, 1}));
    ASSERT_EQ(m_actor.m_lstAnimes.size(), 1u);
    EXPECT_EQ(m_actor.m_lstAnimes.front().m_nAnime, 1);
    AnimeTable = saved;
}

TEST_F(ItemCmdTest, AnAnimeStartedByAFlowCarriesItsRunId) {
    const AnimPatternTable saved = AnimeTable;
    AnimeTable.assign(2, CheckedVector<AnimFrame>());
    AnimeTable[1] = {{5, 6, 0}, {ANIM_RESTART, 0, 0}};
    StepHeroFlow({FlowCmd(kAnimeKind, {1, 0})});
    ASSERT_EQ(Hero().m_lstAnimes.size(), 1u);
    EXPECT_EQ(Hero().m_lstAnimes.front().m_nRunId, Hero().m_vFlowRuns[0].m_nRunId);
    AnimeTable = saved;
}

TEST_F(ItemCmdTest, GraphicCommandSetsKindNumberAndColumn) {
    // 300 does not fit in a byte and -4 needs a signed field, so a narrower or unsigned store
    // would show. The number must reach both the definition and the actor's own m_nGraphic.
    RunCmd(&m_actor, FlowCmd(kGraphicKind, {2, 300, -4}));
    EXPECT_EQ(m_actor.m_Def.m_cGraphicKind, 2);
    EXPECT_EQ(m_actor.m_Def.m_sGraphic, 300);
    EXPECT_EQ(m_actor.m_nGraphic, 300);
    EXPECT_EQ(m_actor.m_Def.m_sGraphicColumn, -4);
}

TEST_F(ItemCmdTest, CodeCommandRunsItsTextOnTheOwner) {
    cCmdRecord code = FlowCmd(kCodeKind);
    code.m_strText = "v1 = v2 * 2";
    EXPECT_EQ(RunCmd(&m_actor, code), 0);
    // v1 is index 1 of the owner's variables. The result 16 relies on v2 already holding 8, which
    // this test does not set itself.
    EXPECT_EQ(m_actor.m_vVars[1], 16);
}

TEST_F(ItemCmdTest, EffectPositionsOfEveryModeAgainstHandComputedBoxes) {
    // Camera at (100, 50), border 10 cells; a 40 x 20 box; X 3, Y 4, offsets (5, -6). The owner's
    // picture box is 32 x 32 at (400, 400), the hero's at (200, 300).
    Play().m_ScrollX.m_dPos = 100;
    Play().m_ScrollY.m_dPos = 50;
    Hero().m_dX = 200;
    Hero().m_dY = 300;
    struct Case { int mode, unit; double x, y; };
    // Cells are 32 pixels. Mode 1 centres on the owner: x = 400 + 16 - 20 + 5 = 401. Mode 3 adds
    // the camera: 3 * 32 + 100 + 5 = 201, or 3 + 100 + 5 = 108 in unit 1. Mode 5 adds the border
    // of 320 instead. Modes 4 and 6 centre the box on that cell or pixel. Unknown modes give 0, 0
    // without offsets.
    const Case kCases[] = {
        {0, 0, 405, 274}, {1, 0, 401, 400}, {2, 0, 201, 300}, {3, 0, 201, 172}, {3, 1, 108, 48},
        {4, 0, 197, 178}, {4, 1, 88, 38},   {5, 0, 421, 442}, {5, 1, 328, 318}, {6, 0, 417, 448},
        {6, 1, 308, 308}, {7, 0, 0, 0},     {-1, 1, 0, 0},
    };
    for (const Case& c : kCases) {
        const cCmdRecord cmd = FlowCmd(29, {1, c.mode, 3, 4, 5, -6, 0, 100, 0, c.unit});
        // Starting from -1 proves that unknown modes write zeros rather than leave the outputs
        // alone.
        double x = -1, y = -1;
        EffectPosition(&m_actor, cmd, 40, 20, &x, &y);
        EXPECT_EQ(x, c.x) << c.mode << " " << c.unit;
        EXPECT_EQ(y, c.y) << c.mode << " " << c.unit;
    }
}

TEST_F(ItemCmdTest, EffectSizeRoundsTheScaleAndTheWaitSumsTheFrames) {
    const CheckedVector<cDbEffect> saved = g_Database.m_vEffect;
    g_Database.m_vEffect.assign(2, cDbEffect());
    cDbEffect& e = g_Database.m_vEffect[1];
    e.m_nCellWidth = 33;
    e.m_nCellHeight = 15;
    e.m_vFrame.assign(3, cIntPairRecord());
    e.m_vFrame[0].m_nSecond = 2;
    e.m_vFrame[1].m_nSecond = 5;
    struct Case { int scale, w, h; };
    // Halves round up: 33 * 1.5 = 49.5 gives 50, and 15 * 1.5 = 22.5 gives 23, where rounding to
    // even would give 22.
    const Case kCases[] = {{100, 33, 15}, {150, 50, 23}, {50, 17, 8}, {10, 3, 2}, {0, 0, 0}};
    for (const Case& c : kCases) {
        int w = -1, h = -1;
        EffectSize(FlowCmd(29, {1, 0, 0, 0, 0, 0, 0, c.scale}), &w, &h);
        EXPECT_EQ(w, c.w) << c.scale;
        EXPECT_EQ(h, c.h) << c.scale;
    }
    // Frame times 2 and 5 sum to 7, and each unit lasts six game frames, so the wait is 42.
    EXPECT_EQ(EffectWaitFrames(FlowCmd(29, {1})), 42);
    // A bad effect number reports and measures effect 0.
    int w = 0, h = 0;
    EffectSize(FlowCmd(29, {5, 0, 0, 0, 0, 0, 0, 100}), &w, &h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(g_bClosing.load(), 1);
    g_Database.m_vEffect = saved;
}

TEST_F(ItemCmdTest, PictureArgumentsTimesAndTheCharacterTheyFollow) {
    Hero().m_nId = 9;
    Hero().m_dX = 200;
    Hero().m_dY = 300;
    //                      p0 p1 p2 p3 p4 p5 p6 p7   p8 p9  p10 p11 p12 p13 p14 p15 p16 p17 p18 p19
    cCmdRecord cmd = FlowCmd(32, {4, 2, 3, 5, 6, 7, 1, 150, 1, 80, 1,  0,  2,  10, 1,  1,  1,  12, 0,  1});
    const cPictureArgs args = PictureArgs(&m_actor, cmd, 64, 48);
    const cPictureInst& a = args.m_Picture;
    EXPECT_EQ(a.m_nNumber, 4);
    EXPECT_EQ(a.m_nPosMode, 2);
    EXPECT_EQ(a.m_nUnit, 1);
    EXPECT_EQ(a.m_nX, 3);
    EXPECT_EQ(a.m_nY, 5);
    EXPECT_EQ(a.m_nOffsetX, 6);
    EXPECT_EQ(a.m_nOffsetY, 7);
    EXPECT_EQ(a.m_nWidth, 64);
    EXPECT_EQ(a.m_nHeight, 48);
    // Width uses the main stretch, 64 * 150 / 100 = 96. Height uses its own because m_bSeparateY
    // is set: 48 * 80 / 100 = 38.4, giving 38.
    EXPECT_EQ(a.m_nDrawWidth, 96);
    EXPECT_EQ(a.m_nDrawHeight, 38);
    EXPECT_EQ(a.m_bTransformed, 1);
    EXPECT_EQ(a.m_bKeepPosition, 1);
    EXPECT_EQ(a.m_nLayer, 1);
    EXPECT_EQ(a.m_nStretch, 150);
    EXPECT_EQ(a.m_bSeparateY, 1);
    EXPECT_EQ(a.m_nStretchY, 80);
    EXPECT_EQ(a.m_bMirrorX, 1);
    EXPECT_EQ(a.m_bMirrorY, 0);
    EXPECT_EQ(a.m_nDisplayMode, 2);
    EXPECT_EQ(a.m_nDisplayTime, 60);
    EXPECT_EQ(a.m_bStopsGame, 1);
    EXPECT_EQ(a.m_bUseId, 1);
    EXPECT_EQ(a.m_nId, 12);
    // Position mode 2 follows the hero, hence the id 9 set above and a centre 16 pixels into the
    // hero's box.
    EXPECT_EQ(a.m_nCharaId, 9);
    EXPECT_EQ(args.m_bHasRef, 1);
    EXPECT_EQ(a.m_nCentreX, 216);
    EXPECT_EQ(a.m_nCentreY, 316);

    // Parameter 18 overrides the time in parameter 13, so the result drops from 60 to 1.
    cmd.m_vParam[18] = 1;
    EXPECT_EQ(PictureDisplayTime(cmd), 1);
    cmd.m_vParam[1] = 1;
    EXPECT_EQ(PictureRefChara(&m_actor, cmd), &m_actor);
    // Only modes 1 and 2 refer to a character; these others must give id -1 and a cleared flag.
    for (int mode : {0, 3, 4, 5, 6, 7}) {
        cmd.m_vParam[1] = mode;
        const cPictureArgs none = PictureArgs(&m_actor, cmd, 1, 1);
        EXPECT_EQ(none.m_Picture.m_nCharaId, -1) << mode;
        EXPECT_EQ(none.m_bHasRef, 0) << mode;
    }
}

}  // namespace

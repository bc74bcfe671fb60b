/*
 * Checks how a character is built from its definition and kept consistent afterwards. BuildFlows
 * expands the loops in the definition's flows and derives a run for each flow and command. Those
 * runs point into the definition's own vectors, so ExpectLinked is called after building,
 * inserting, removing and copying. One-letter command tags and one-digit flow IDs let whole lists
 * be compared as short strings. The other tests pin worked numbers for speeds, times, positions,
 * scaling and boxes, then cover start-up from a template, animation patterns and owner links.
 * SetLevel has to come before a build, because sub-step times and speeds are worked out during it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ActorTestEnv.h"
#include "actors/Chara.h"
#include "actors/Hero.h"
#include "actors/StageChara.h"
#include "records/Database.h"
#include "support/LogCapture.h"

namespace {

constexpr int kWait = 1, kStraight = 2, kCircle = 4, kHoming = 6, kJump = 10, kLoop = 39;
// Acts as a loop only together with m_nFamily 1, which LoopsExpandInPlace sets on its item-command
// record.
constexpr int kItemLoop = 24;

// A command tagged with a letter in its sound number, so that lists read as words.
cCmdRecord Cmd(char tag, int kind = kWait, std::vector<int32_t> params = {}) {
    cCmdRecord c;
    c.m_nKind = static_cast<uint8_t>(kind);
    // The sound number is copied along with the command, so a tag still identifies its command
    // after loops have been expanded or flows moved. Word reads it back.
    c.m_nSe = tag;
    c.m_vParam.assign(params.begin(), params.end());
    return c;
}

// The count comes first, then the number of commands after the loop that form its block: Loop(3,
// 2) before A, B, C gives ABABABC.
cCmdRecord Loop(int count, int length) { return Cmd('L', kLoop, {count, length}); }

CheckedVector<cCmdRecord> List(std::vector<cCmdRecord> commands) {
    return CheckedVector<cCmdRecord>(commands.begin(), commands.end());
}

// Turns a command list back into its tags. A loop left unexpanded would show as L.
std::string Word(const CheckedVector<cCmdRecord>& commands) {
    std::string s;
    for (const cCmdRecord& c : commands) s += static_cast<char>(c.m_nSe);
    return s;
}

// A nonzero keyLevel makes BuildFlows leave the run's m_bKeyLatched at 0, while 0 makes it start
// latched.
cFlow Flow(uint8_t id, std::vector<cCmdRecord> commands, uint8_t keyLevel = 0) {
    cFlow f;
    f.m_nFlowId = id;
    f.m_bKeyLevel = keyLevel;
    f.m_vCmd = List(std::move(commands));
    // Two default key conditions, so that ExpectLinked has condition pointers to compare.
    f.m_vKeyCond.resize(2);
    return f;
}

// Every run stands at its position and points into the character's own flows and commands.
void ExpectLinked(const cChara& c) {
    // The size assertions guard the indexing below. A failing ASSERT leaves this helper only, and
    // the calling test goes on.
    ASSERT_EQ(c.m_vFlowRuns.size(), c.m_Def.m_vFlow.size());
    for (int i = 0; i < static_cast<int>(c.m_vFlowRuns.size()); ++i) {
        const cFlowRun& r = c.m_vFlowRuns[i];
        const cFlow& f = c.m_Def.m_vFlow[i];
        EXPECT_EQ(r.m_nIndex, i);
        // Addresses are compared, not contents: the flows live in a vector, so an insertion,
        // removal or copy puts them elsewhere and a stale pointer could still lead to
        // equal-looking data.
        EXPECT_EQ(r.m_pFlow, &f);
        ASSERT_EQ(r.m_vCmdRuns.size(), f.m_vCmd.size());
        for (int j = 0; j < static_cast<int>(f.m_vCmd.size()); ++j) {
            EXPECT_EQ(r.m_vCmdRuns[j].m_pCmd, &f.m_vCmd[j]);
            EXPECT_EQ(r.m_vCmdRuns[j].m_pCmd->m_nSe, f.m_vCmd[j].m_nSe);
        }
        ASSERT_EQ(r.m_vKeyConds.size(), f.m_vKeyCond.size());
        for (int j = 0; j < static_cast<int>(f.m_vKeyCond.size()); ++j) EXPECT_EQ(r.m_vKeyConds[j], &f.m_vKeyCond[j]);
    }
}

std::string FlowIds(const cChara& c) {
    std::string s;
    // One character per flow, so the IDs in these tests stay below 10 to read as digits.
    for (const cFlowRun& r : c.m_vFlowRuns) s += static_cast<char>('0' + r.m_pFlow->m_nFlowId);
    return s;
}

using CharaTest = ActorTest;

TEST_F(CharaTest, LoopsExpandInPlace) {
    cCmdRecord itemLoop = Cmd('L', kItemLoop, {2, 1});
    itemLoop.m_nFamily = 1;
    struct Case {
        const char* name;
        std::vector<cCmdRecord> commands;
        const char* want;
    };
    // A block's length counts the loop commands inside it, before they are expanded. In the nested
    // case the outer block of 3 is A, the inner loop and B; doubling it gives A L B A L B C, and
    // each inner loop then doubles its B, giving ABBABBC. A block reaching past the end is cut
    // there, so Loop(2, 5) before B and C repeats just those two. Counts below 1 still leave one
    // pass of the block.
    const Case kCases[] = {
        {"block of two, three times", {Loop(3, 2), Cmd('A'), Cmd('B'), Cmd('C')}, "ABABABC"},
        {"block longer than the rest", {Cmd('A'), Loop(2, 5), Cmd('B'), Cmd('C')}, "ABCBC"},
        {"nested, outside in", {Loop(2, 3), Cmd('A'), Loop(2, 1), Cmd('B'), Cmd('C')}, "ABBABBC"},
        {"two in a row", {Loop(2, 1), Cmd('A'), Loop(3, 1), Cmd('B')}, "AABBB"},
        {"count 1", {Loop(1, 2), Cmd('A'), Cmd('B')}, "AB"},
        {"count 0", {Loop(0, 1), Cmd('A')}, "A"},
        {"negative count", {Loop(-4, 1), Cmd('A')}, "A"},
        {"empty block", {Loop(3, 0), Cmd('A')}, "A"},
        {"negative block", {Loop(3, -2), Cmd('A')}, "A"},
        {"loop at the end", {Cmd('A'), Loop(3, 2)}, "A"},
        {"item-command loop", {itemLoop, Cmd('A')}, "AA"},
        {"no loop", {Cmd('A'), Cmd('B')}, "AB"},
    };
    for (const Case& c : kCases) {
        CheckedVector<cCmdRecord> list = List(c.commands);
        ExpandLoops(list);
        EXPECT_EQ(Word(list), c.want) << c.name;
    }
}

TEST_F(CharaTest, LoopExpansionStopsAtItsBoundWithOneReportLine) {
    LogCapture log;
    CheckedVector<cCmdRecord> single = List({Loop(100000, 1), Cmd('A')});
    ExpandLoops(single);
    // The list would be 100000 commands long. It is filled exactly to the bound, and the loop
    // command itself is gone.
    EXPECT_EQ(single.size(), static_cast<size_t>(FLOW_COMMANDS_MAX));
    EXPECT_EQ(Word(single), std::string(FLOW_COMMANDS_MAX, 'A'));

    // 300 x 300 nested: expansion stops on the way; later loops stay, doing nothing when run.
    CheckedVector<cCmdRecord> nested = List({Loop(300, 2), Loop(300, 1), Cmd('B'), Cmd('C')});
    // The outer loop leaves 300 copies of inner loop and B, then C: 601 commands. Each inner
    // expansion replaces two commands by 300, a gain of 298, so a stop for lack of room lands less
    // than 300 below the bound. C at the back shows that the tail was not cut off.
    ExpandLoops(nested);
    EXPECT_LE(nested.size(), static_cast<size_t>(FLOW_COMMANDS_MAX));
    EXPECT_GT(nested.size(), static_cast<size_t>(FLOW_COMMANDS_MAX - 300));
    EXPECT_EQ(nested.back().m_nSe, 'C');

    // A count near the int limit in a damaged file.
    CheckedVector<cCmdRecord> huge = List({Loop(INT_MAX, 3), Cmd('A'), Cmd('B'), Cmd('C')});
    // The full length, 2147483647 times 3, does not fit an int, yet the list has to end within the
    // bound.
    ExpandLoops(huge);
    EXPECT_LE(huge.size(), static_cast<size_t>(FLOW_COMMANDS_MAX));

    const std::string text = log.Contents();
    size_t lines = 0;
    for (char ch : text) lines += ch == '\n';
    // One line for each of the three ExpandLoops calls, although the nested list leaves many loops
    // unexpanded.
    EXPECT_EQ(lines, 3u);
    EXPECT_NE(text.find("65536"), std::string::npos);
    EXPECT_EQ(g_bClosing, 0);
}

TEST_F(CharaTest, CommandTimesGrowWithTheCloneValue) {
    for (int level : {1, 3}) {
        SetLevel(level);
        // With clone value 2 the time is 10 + 5 x 2 = 20 tenths, which is 120 sub-steps at level 1
        // and 360 at level 3. The speed is 30 + 5 x 2 = 40, so 4 dots per sub-step at level 1 and
        // a third of that at level 3. Both levels therefore cover 480 dots.
        cCmdRecord c = Cmd('A', kStraight);
        c.m_nTimeBase = 10;
        c.m_nTimeStep = 5;
        NewEdMove(c.m_pMove);
        c.m_pMove->m_nSpeed = 30;
        c.m_pMove->m_nSpeedStep = 5;
        c.m_pMove->m_bAccel = 1;
        c.m_pMove->m_nMaxSpeed = 60;
        c.m_pMove->m_nDirCode = 3;
        cChara chara;
        chara.m_sCloneValue = 2;
        chara.m_Def.m_vFlow.assign(1, Flow(1, {c}));
        // The result is the number of flows built. An index of -1 lies outside the list and so
        // appends.
        EXPECT_EQ(chara.BuildFlows(chara.m_Def.m_vFlow, 0, -1), 1);
        const cCmdRun& run = chara.m_vFlowRuns[0].m_vCmdRuns[0];
        EXPECT_EQ(run.m_nDuration, level == 1 ? 120 : 360);
        EXPECT_EQ(run.m_dSpeed, 40 * 0.1 / level);
        // The clone value does not raise the maximum speed: it stays 60 before scaling.
        EXPECT_EQ(run.m_dSpeed2, 60 * 0.1 / level);
        EXPECT_EQ(run.m_nMoveDir, 3);
        ExpectLinked(chara);
    }
}

TEST_F(CharaTest, CircleSetUp) {
    SetLevel(12);   // n = 2
    struct Case {
        int8_t facing;
        uint8_t mirrorX, mirrorY, dirCode, timeMode;
        int16_t radius, angle, dist, angleStep;
        int radiusDots, start, end;
        uint8_t wantDir;
        double speed;
        int duration;
    };
    // Angles are stored doubled: 30 and 120 become 60 and 240, and half a turn later is (30 + 180)
    // x 2 = 420. Radius 4 becomes 128, and a negative radius becomes 0. With time mode 0 the speed
    // follows from the time, (120 - 30) / 120 = 0.75; with time mode 1 the time follows from the
    // speed, (200 - 90) / 0.5 = 220. In the last row the clone step moves the start to 10 + 50 =
    // 60, above the end of 20, and 40 / 0.5 gives 80.
    const Case kCases[] = {
        // radius 25 half blocks is held at 20; arc 180 degrees over 120 sub-steps
        {0, 1, 0, 0, 0, 25, 30, 120, 0, 640, 60, 240, 0, 0.75, 120},
        // placed facing right and mirrored: half a turn later, the sense swapped once per switch
        {1, 1, 0, 0, 0, 4, 30, 120, 0, 128, 420, 600, 1, 0.75, 120},
        {1, 1, 1, 0, 0, 4, 30, 120, 0, 128, 420, 600, 0, 0.75, 120},
        {1, 0, 1, 1, 0, 4, 30, 120, 0, 128, 60, 240, 0, 0.75, 120},
        {1, 1, 0, 2, 0, 4, 30, 120, 0, 128, 420, 600, 2, 0.75, 120},   // facing-relative sense stays
        {0, 0, 0, 0, 0, -3, 30, 120, 0, 0, 60, 240, 0, 0.75, 120},
        // time from the speed (0.5 dots per sub-step); start above end
        {0, 0, 0, 0, 1, 4, 200, 90, 0, 128, 400, 180, 0, 0.5, 220},
        // the clone step turns the arc negative: the time is negated
        {0, 0, 0, 0, 1, 4, 10, 20, 50, 128, 120, 40, 0, 0.5, 80},
    };
    for (const Case& c : kCases) {
        // The narrow integer fields are cast to int because a stream would print them as
        // characters.
        SCOPED_TRACE(testing::Message() << "facing " << int(c.facing) << " mirror " << int(c.mirrorX) << int(c.mirrorY)
                                        << " dir " << int(c.dirCode) << " angles " << c.angle << "," << c.dist);
        cCmdRecord cmd = Cmd('A', kCircle);
        // 10 tenths of 6 frames with n = 2 are the 120 sub-steps expected wherever the time mode
        // is 0.
        cmd.m_nTimeBase = 10;
        NewEdMove(cmd.m_pMove);
        cEdMove& m = *cmd.m_pMove;
        m.m_bMirrorX = c.mirrorX;
        m.m_bMirrorY = c.mirrorY;
        m.m_nDirCode = c.dirCode;
        m.m_nTimeMode = c.timeMode;
        m.m_nParam1 = c.radius;
        m.m_nAngle = c.angle;
        m.m_nDist = c.dist;
        m.m_nAngleStep = c.angleStep;
        m.m_nSpeed = 10;
        cChara chara;
        chara.m_sCloneValue = 1;
        chara.m_Def.m_cDirection = c.facing;
        chara.m_Def.m_vFlow.assign(1, Flow(1, {cmd}));
        chara.BuildFlows(chara.m_Def.m_vFlow, 0, -1);
        const cCmdRun& run = chara.m_vFlowRuns[0].m_vCmdRuns[0];
        EXPECT_EQ(run.m_nRadius, c.radiusDots);
        EXPECT_EQ(run.m_nStartAngle, c.start);
        EXPECT_EQ(run.m_nEndAngle, c.end);
        EXPECT_EQ(run.m_nMoveDir, c.wantDir);
        EXPECT_EQ(run.m_dSpeed, c.speed);
        EXPECT_EQ(run.m_nDuration, c.duration);
    }
}

TEST_F(CharaTest, JumpAndHomingSetUp) {
    SetLevel(1, 0.4);
    cCmdRecord jump = Cmd('J', kJump, {0, 0, 3, 0, 0});
    cCmdRecord homing = Cmd('H', kHoming);
    NewEdMove(homing.m_pMove);
    homing.m_pMove->m_nParam1 = 4;
    homing.m_pMove->m_nParam1Step = 3;
    cChara chara;
    // Any kind but the hero's 0, so that the damping further down leaves this jump unchanged at
    // first.
    chara.m_nKind = 1;
    chara.m_sCloneValue = 2;
    chara.m_Def.m_vFlow.assign(1, Flow(1, {jump, homing}));
    chara.BuildFlows(chara.m_Def.m_vFlow, 0, -1);
    const cFlowRun& r = chara.m_vFlowRuns[0];
    // 3 hbl = 48 dots at gravity 0.4: (-0.4 - sqrt(384.4 x 0.4)) / 2 = -6.4, apex after 17 sub-steps.
    EXPECT_DOUBLE_EQ(r.m_vCmdRuns[0].m_dSpeed, -6.4);
    EXPECT_EQ(chara.JumpApexSteps(r.m_vCmdRuns[0].m_dSpeed), 17);
    // Building writes the rise time back into the character's own definition, and the run's
    // duration of 3 x 6 = 18 sub-steps is taken from there.
    EXPECT_EQ(chara.m_Def.m_vFlow[0].m_vCmd[0].m_nTimeBase, 3);   // 17 / 6 + 1 tenths
    EXPECT_EQ(r.m_vCmdRuns[0].m_nDuration, 18);
    // First parameter plus its step for each clone: 4 + 3 x 2.
    EXPECT_EQ(r.m_vCmdRuns[1].m_nInterval, 10);

    // The hero's jump is damped when the project asks for it.
    g_SystemData.m_bJumpDamping = 1;
    EXPECT_DOUBLE_EQ(chara.JumpSpeedForHbl(3), -6.4);
    chara.m_nKind = 0;
    // The damping factor is 0.99 - 0.01 = 0.98, so the speed becomes -6.272.
    EXPECT_DOUBLE_EQ(chara.JumpSpeedForHbl(3), -6.4 * (0.99 - 0.4 * 0.025));

    // No gravity: the apex is never reached and the conversion gives INT_MIN.
    SetLevel(1, 0);
    // Without gravity the speed is 0 as well, so the apex is 0 divided by 0, which is not a
    // number.
    EXPECT_EQ(chara.JumpApexSteps(chara.JumpSpeedForHbl(3)), INT_MIN);
    EXPECT_EQ(chara.JumpRiseTenths(3), INT_MIN / 6 + 1);
    chara.BuildFlows(chara.m_Def.m_vFlow, 0, -1);
    // The rise time passes through 16 bits: INT_MIN / 6 + 1 is -357913940, which is cut to -21844
    // and gives a duration of -131064.
    EXPECT_EQ(chara.m_vFlowRuns[0].m_vCmdRuns[0].m_nDuration, static_cast<int16_t>(INT_MIN / 6 + 1) * 6);
}

TEST_F(CharaTest, ChangeFlowZeroThenBuildAppendsFromTheStart) {
    cChara chara;
    chara.m_Def.m_vFlow = CheckedVector<cFlow>{Flow(1, {Cmd('A')}), Flow(2, {Cmd('B')})};
    chara.BuildFlows(chara.m_Def.m_vFlow, 0, -1);
    // An ID of 0 removes every flow, from the definition as well as from the runs.
    EXPECT_EQ(chara.ChangeFlow(0), 0);
    EXPECT_TRUE(chara.m_vFlowRuns.empty());
    EXPECT_TRUE(chara.m_Def.m_vFlow.empty());
    CheckedVector<cFlow> added{Flow(5, {Cmd('X'), Cmd('Y')}, 1), Flow(6, {Cmd('Z')}, 0)};
    EXPECT_EQ(chara.BuildFlows(added, 1, 0), 2);
    EXPECT_EQ(FlowIds(chara), "56");
    // Run IDs go on counting after the removal: the first build took 0 and 1. An old ID therefore
    // cannot match a new run.
    EXPECT_EQ(chara.m_vFlowRuns[0].m_nRunId, 2);
    EXPECT_EQ(chara.m_vFlowRuns[1].m_nRunId, 3);
    EXPECT_EQ(chara.m_vFlowRuns[0].m_bKeyLatched, 0);   // level mode
    EXPECT_EQ(chara.m_vFlowRuns[1].m_bKeyLatched, 1);
    ExpectLinked(chara);
}

TEST_F(CharaTest, RebuildWithAnInsertIndexRelinksEveryRun) {
    cChara chara;
    chara.m_Def.m_vFlow = CheckedVector<cFlow>{Flow(1, {Cmd('A'), Cmd('B')}), Flow(2, {Cmd('C')}),
                                               Flow(3, {Cmd('D'), Loop(2, 1), Cmd('E')})};
    chara.BuildFlows(chara.m_Def.m_vFlow, 0, -1);
    EXPECT_EQ(Word(chara.m_Def.m_vFlow[2].m_vCmd), "DEE");
    ExpectLinked(chara);

    // Inserting moves every later flow: their runs must follow.
    CheckedVector<cFlow> added{Flow(7, {Cmd('X'), Loop(3, 1), Cmd('Y')}), Flow(7, {Cmd('Z')})};
    EXPECT_EQ(chara.BuildFlows(added, 1, 1), 2);
    EXPECT_EQ(FlowIds(chara), "17723");
    EXPECT_EQ(Word(chara.m_Def.m_vFlow[1].m_vCmd), "XYYY");
    // The inserted run takes the next free ID, 3, while flow 2 keeps ID 1 although it now stands
    // at index 3.
    EXPECT_EQ(chara.m_vFlowRuns[1].m_nRunId, 3);
    EXPECT_EQ(chara.m_vFlowRuns[3].m_nRunId, 1);
    ExpectLinked(chara);

    // An index outside the list appends.
    CheckedVector<cFlow> more{Flow(4, {Cmd('W')})};
    chara.BuildFlows(more, 1, 99);
    EXPECT_EQ(FlowIds(chara), "177234");
    ExpectLinked(chara);

    // Removing by id walks on at the same place.
    EXPECT_EQ(chara.ChangeFlow(7), -1);
    EXPECT_EQ(FlowIds(chara), "1234");
    ExpectLinked(chara);

    // A copy points into its own definition, never into its source.
    cChara copy(chara);
    ExpectLinked(copy);
    cChara assigned;
    assigned = chara;
    // The source is emptied before the check, so a pointer still leading into it could not pass.
    chara.ChangeFlow(0);
    ExpectLinked(assigned);
    EXPECT_EQ(FlowIds(assigned), "1234");
}

TEST_F(CharaTest, SetBlockPositionPlacesOnTheStagesCell) {
    struct Case {
        int col, row, boxX, boxY;
        int8_t scale;
        int anchor;
        double x, y;
    };
    // Cell (0, 0) lies 320 dots in, ten blocks of 32. Cell (2, 3) with box offset (4, 6) gives
    // 320.5 + 64 + 4 = 388.5 and 320 + 96 + 6 = 422. At scale 2 the extra width of 32 is split,
    // moving x by 16. The y moves up by the extra box height of 32 for anchor 1, or by the extra
    // body height of 24 for anchor 0.
    const Case kCases[] = {
        {0, 0, 0, 0, 1, 0, 320.5, 320},
        {2, 3, 4, 6, 1, 1, 388.5, 422},
        {0, 0, 0, 0, 2, 1, 304.5, 288},   // twice as large: centred, the picture's bottom kept
        {0, 0, 0, 0, 2, 0, 304.5, 296},   // the feet kept
    };
    for (const Case& c : kCases) {
        cChara chara;
        chara.m_Def.m_cSize = c.scale;
        chara.m_nBaseBoxX = c.boxX;
        chara.m_nBaseBoxY = c.boxY;
        chara.m_nBaseBoxH = 32;
        chara.m_nWidth = chara.m_nBaseWidth = 32;
        chara.m_nHeight = chara.m_nBaseHeight = 24;
        chara.SetBlockPosition(c.col, c.row, c.anchor);
        EXPECT_EQ(chara.m_dX, c.x);
        EXPECT_EQ(chara.m_dY, c.y);
    }
}

TEST_F(CharaTest, ScaleKeepsTheFeetOrThePictureBottom) {
    struct Case {
        int32_t giantNoStop, keepsFeet;
        int anchor;
        bool feet;
    };
    // With m_bGiantNoStop off, the anchor alone decides and 0 keeps the feet. With it on,
    // m_bScaleKeepsFeet alone decides.
    const Case kCases[] = {{0, 0, 1, false}, {0, 1, 1, false}, {0, 0, 0, true}, {0, 1, 0, true},
                           {1, 0, 0, false}, {1, 0, 1, false}, {1, 1, 1, true}, {1, 1, 0, true}};
    for (const Case& c : kCases) {
        g_SystemData.m_bGiantNoStop = c.giantNoStop;
        g_SystemData.m_bScaleKeepsFeet = c.keepsFeet;
        cChara chara;
        chara.m_dY = 500;
        chara.m_nBaseHeight = 24;
        chara.m_nBaseBoxY = 4;
        chara.m_nBaseBoxH = 32;
        // From scale 1 to 3 the feet stay if y rises by 2 x 24 = 48. The picture's bottom stays if
        // y rises by 2 x 32 = 64, less the 2 x 4 = 8 by which the box offset grows.
        chara.OnScaleY(3, 1, c.anchor);
        EXPECT_EQ(chara.m_dY, c.feet ? 500 - 48 : 500 + 8 - 64);
        // An unchanged scale must not move the character again.
        chara.OnScaleY(2, 2, c.anchor);
        EXPECT_EQ(chara.m_dY, c.feet ? 500 - 48 : 500 + 8 - 64);
    }
}

TEST_F(CharaTest, InitFromTemplateStartsFromTheDefinition) {
    SetLevel(12);   // n = 2
    cCharaTemplate def;
    def.m_nMaxHp = 30;
    def.m_nMaxSp = 5;
    def.m_sStop = 50;
    def.m_cSight = 3;
    def.m_cScrollSync = 1;
    cChara chara;
    // Leftovers of an earlier use, which InitFromTemplate has to reset.
    chara.m_bDead = 1;
    chara.m_nWallSide = 1;
    chara.m_vRefs.push_back({&chara, 0});
    chara.InitFromTemplate(&def, 12.5, 40, 3);
    EXPECT_EQ(chara.m_sCloneValue, 3);
    EXPECT_EQ(chara.m_dOriginX, 12.5);
    EXPECT_EQ(chara.m_nHp, 30);
    EXPECT_EQ(chara.m_nSp, 5);
    // The brake is an acceleration, so it is divided by n squared: 0.5 / 4 = 0.125. The sight
    // below is a plain distance of 3 x 16 dots and does not depend on n.
    EXPECT_EQ(chara.m_dBrake, 50 * 0.01 / 4);
    EXPECT_EQ(chara.m_nSightDots, 48);
    EXPECT_EQ(chara.m_bScrollSync, 1);
    EXPECT_EQ(chara.m_bDead, 0);
    EXPECT_EQ(chara.m_nWallSide, -1);
    EXPECT_EQ(chara.m_bFalling, 1);
    EXPECT_TRUE(chara.m_vRefs.empty());
    EXPECT_EQ(chara.m_vTargets.size(), 4u);
    EXPECT_EQ(chara.m_vVars.size(), 9u);
    EXPECT_EQ(chara.m_vGroupBusy.size(), 27u);
    EXPECT_EQ(chara.m_Anim.PatternCount(), STATE_ANIME_COUNT);
    EXPECT_EQ(g_bClosing, 0);
}

TEST_F(CharaTest, AnimeSetBuildsLoopingHeldPatterns) {
    const CheckedVector<cDbAnimeSet> saved = g_Database.m_vAnimeSet;
    cDbAnimeSet set;
    set.SetDefaults();
    cAnimeFrame a, b;
    a.m_nCell = 5;
    a.m_nTime = 2;
    b.m_nCell = 7;
    b.m_nTime = 1;
    set.m_vStateAnime[0].m_vFrame = CheckedVector<cAnimeFrame>{a, b};
    g_Database.m_vAnimeSet.push_back(set);
    cChara chara;
    chara.SetAnimeSet(1, 1);
    EXPECT_EQ(chara.m_Def.m_sAnimeSet, 1);
    EXPECT_EQ(chara.m_Anim.CurrentValue(), 5);
    for (int i = 0; i < 11; ++i) chara.m_Anim.Advance();
    EXPECT_EQ(chara.m_Anim.Advance(), 7);   // 2 tenths = 12 frames
    for (int i = 0; i < 5; ++i) chara.m_Anim.Advance();
    EXPECT_EQ(chara.m_Anim.Advance(), 5);   // and round again
    EXPECT_EQ(chara.m_Anim.SetPattern(1, 0), 0);   // every step holds
    for (int i = 0; i < 11; ++i) chara.m_Anim.Advance();
    // Eleven advances leave the pattern one short of cell 7, so a restart here would make the next
    // advance give 5.
    chara.SetAnimeSet(1, 0);                 // the same set, unforced: nothing restarts
    EXPECT_EQ(chara.m_Anim.Advance(), 7);
    chara.SetAnimeSet(1, 1);
    EXPECT_EQ(chara.m_Anim.CurrentValue(), 5);
    EXPECT_EQ(chara.m_Anim.CurrentFrame(), 0);
    g_Database.m_vAnimeSet = saved;
}

TEST_F(CharaTest, LinkOwnerTellsTheHeroAndTheOwnerOnce) {
    Play().m_Heroes.assign(1, cHero());
    cHero& hero = Play().m_Heroes.front();
    cChara owner, chara;
    chara.LinkOwner(&owner);
    // The second call must not add a second reference, neither to the hero in slot 0 nor to the
    // owner.
    chara.LinkOwner(&owner);
    EXPECT_EQ(chara.m_vTargets[0], &hero);
    EXPECT_EQ(chara.m_pOwner, &owner);
    ASSERT_EQ(hero.m_vRefs.size(), 1u);
    EXPECT_TRUE(PairEquals(hero.m_vRefs[0], CharaRef(&chara, 0)));
    ASSERT_EQ(owner.m_vRefs.size(), 1u);
    EXPECT_TRUE(PairEquals(owner.m_vRefs[0], CharaRef(&chara, REF_OWNER)));
    Play().m_Heroes.clear();
    cChara alone;
    alone.LinkOwner(nullptr);
    EXPECT_EQ(alone.m_vTargets[0], nullptr);
    EXPECT_EQ(g_bClosing, 0);
}

TEST_F(CharaTest, BodyBoxCentredOrStandingInTheCell) {
    cChara chara;
    chara.m_nBoxX = 4;
    chara.m_nBoxY = 2;
    chara.SetBodyBox(1, 16, 24);
    // 16 is the middle of a 32-dot cell and 32 its bottom. Offsets are counted from the box's
    // corner, hence the 4 and the 2 taken off.
    EXPECT_EQ(chara.m_BodyBox.m_nOffsetX, 16 - 4 - 8);
    EXPECT_EQ(chara.m_BodyBox.m_nOffsetY, 32 - 2 - 24);
    EXPECT_EQ(chara.m_BodyBox.m_nBaseHeight, 24);
    chara.SetBodyBox(0, 15, 11);
    // Odd sizes are halved downwards: 15 gives 7 and 11 gives 5.
    EXPECT_EQ(chara.m_BodyBox.m_nOffsetX, 16 - 4 - 7);
    EXPECT_EQ(chara.m_BodyBox.m_nBaseOffsetY, 16 - 2 - 5);
}

}  // namespace

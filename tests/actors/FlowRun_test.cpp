/*
 * Exercises flows, the command lists a character runs when a trigger fires, along with two integer
 * helpers, CompareByOp and PercentOf, that are checked by plain tables. The flow tests put command
 * records into a character's definition, let BuildFlows turn them into run objects, then drive
 * those directly with Start, Step and Stop or through the character's trigger calls. Executors
 * installed by Spy write command tags into g_flowTrace, so the order of execution can be compared
 * as text. Input logs, system switches, the database and the anime table are globals, so every
 * flow has to be built and fired after the globals it depends on are set.
 */
#include <gtest/gtest.h>

#include <climits>

#include "actors/FlowRun.h"

namespace {

TEST(CompareByOp, EveryCode) {
    struct Case {
        int32_t a, b;
        int op, want;
    };
    // Codes 0 to 5 are equal, not equal, at least, at most, greater and less, with a on the left.
    // Code 6 asks whether b divides a and code 7 is its opposite; a zero divisor counts as
    // dividing, so 7 and 0 give 1 for code 6 and 0 for code 7. Codes outside 0 to 7 give 0 even
    // for equal operands.
    const Case kCases[] = {
        {3, 3, 0, 1},   {3, 4, 0, 0},  {3, 4, 1, 1},  {4, 4, 1, 0},   {4, 4, 2, 1},  {3, 4, 2, 0},
        {4, 4, 3, 1},   {5, 4, 3, 0},  {5, 4, 4, 1},  {4, 4, 4, 0},   {3, 4, 5, 1},  {4, 4, 5, 0},
        {-9, 3, 6, 1},  {-7, 3, 6, 0}, {7, 0, 6, 1},  {-9, -3, 6, 1}, {-7, 3, 7, 1}, {9, 3, 7, 0},
        {7, 0, 7, 0},   {1, 1, 8, 0},  {1, 1, -1, 0},
        // The divisibility of INT_MIN by -1 (a common variable from a damaged save slot) must not trap.
        {INT_MIN, -1, 6, 1}, {INT_MIN, -1, 7, 0}, {INT_MIN, 3, 6, 0}, {INT_MIN, INT_MIN, 6, 1},
        {INT_MAX, -1, 7, 0},
    };
    for (const Case& c : kCases) EXPECT_EQ(CompareByOp(c.a, c.b, c.op), c.want) << c.a << " " << c.b << " " << c.op;
}

TEST(PercentOf, TruncatesOrRoundsHalfAwayFromZero) {
    struct Case {
        int32_t a, b;
        int rounding, want;
    };
    // 150 x 3 is 450, so 4.5 becomes 4 with rounding 0 and 5 with rounding 1; the negative product
    // mirrors this. 65536 x 32768 wraps to INT_MIN, and -21474836.48 gives the same result in both
    // modes. Rounding by first subtracting 50 from that product would overflow.
    const Case kCases[] = {
        {150, 3, 0, 4},     {150, 3, 1, 5},   {-150, 3, 0, -4},  {-150, 3, 1, -5},
        {149, 3, 1, 4},     {0, 50, 1, 0},    {1000, 100, 0, 1000},
        // The product wraps at 32 bits before it is scaled: 100000 x 100000 is 1410065408.
        {100000, 100000, 0, 14100654}, {100000, 100000, 1, 14100654},
        {65536, 32768, 0, -21474836},  {65536, 32768, 1, -21474836},
    };
    for (const Case& c : kCases) EXPECT_EQ(PercentOf(c.a, c.b, c.rounding), c.want) << c.a << " " << c.b;
}

}  // namespace

#include <sstream>

#include "FlowTestEnv.h"
#include "actors/StageChara.h"
#include "app/Input.h"
#include "records/Database.h"
#include "records/RuntimeTables.h"
#include "support/LogCapture.h"

namespace {

struct BreakStep {
    static int Run(cChara*, cCmdRun*) {
        // The executor reaches its flow through the scene, so m_pCurFlow must be set while a
        // command runs.
        g_pScenePlay->m_pCurFlow->m_bBreakStep = 1;
        return 0;
    }
};

// Spy writes the tag first, so a message appears as M0 or M1: the digit is the hold flag as it
// stood when that command ran.
struct ShowHold {
    static int Run(cChara*, cCmdRun*) {
        g_flowTrace += static_cast<char>('0' + g_pScenePlay->m_pCurFlow->m_bMessageHold);
        return 0;
    }
};

constexpr int kMessageParams = 21;
constexpr int kMessageDisplayMode = 6;

// "A3s" is command A lasting 3 sub-steps beside the later ones; K asks for the break of the step,
// M is a message waiting for the key, N a message shown until the stage ends.
std::vector<cCmdRecord> ParseCommands(const std::string& text, std::vector<int>& durations) {
    std::vector<cCmdRecord> cmds;
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        const char tag = token[0];
        const int kind = tag == 'K' ? kFlowOpKind : (tag == 'M' || tag == 'N') ? kMessageKind : kWaitKind;
        // The record's own time stays 0. The number in the token counts sub-steps, not tenths of a
        // second, and is returned separately through durations.
        cCmdRecord c = TaggedCmd(tag, kind, 0, token.back() == 's');
        if (kind == kMessageKind) {
            c.m_vParam.assign(kMessageParams, 0);
            if (tag == 'N') c.m_vParam[kMessageDisplayMode] = 1;
        }
        cmds.push_back(c);
        // stoi stops at the first character that is not a digit, so "A3s" yields 3. There is one
        // entry per command, in the same order, because the caller pairs the two lists by index.
        durations.push_back(std::stoi(token.substr(1)));
    }
    return cmds;
}

using FlowRunTest = FlowTest;

TEST_F(FlowRunTest, SteppingRunsCommandsInTurnAndBeside) {
    Spy<Plain>({kWaitKind});
    Spy<BreakStep>({kFlowOpKind});
    Spy<ShowHold>({kMessageKind});
    struct Case {
        const char* name;
        const char* commands;
        const char* trace;   // the commands run in each sub-step, '.' between sub-steps
    };
    // In "A3s B1 C2", A fills sub-steps 1 to 3, B takes the first and C the next two, giving
    // AB.AC.AC. "K0s A0" would give KA without the break. The second message in a row sees the
    // hold flag set, while the one after A sees it clear again.
    const Case kCases[] = {
        {"a zero-time command runs once", "A0", "A"},
        {"sequential zero-time commands one per sub-step", "A0 B0 C0", "A.B.C"},
        {"simultaneous ones run with the command after them", "A0s B0s C0", "ABC"},
        {"a longer simultaneous command runs beside the later ones", "A3s B1 C2", "AB.AC.AC"},
        {"the last command ends the flow and cuts the others off", "A5s B1", "AB"},
        {"a break after a simultaneous command ends the sub-step", "K0s A0", "K.A"},
        {"a break while a command runs", "K2 A0", "K.K.A"},
        {"a message waiting for the key holds the next one", "M0 M0 A0 M0", "M0.M1.A.M0"},
        {"a message shown until the stage ends holds nothing", "N0 M0", "N0.M0"},
        {"a simultaneous last command runs to its end", "A0 B3s", "A.B.B.B"},
        {"a simultaneous last command of zero time", "A1 B0s", "A.B"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        std::vector<int> durations;
        cStageChara chara;
        chara.cChara::InitFromTemplate(nullptr, 0, 0, 0);
        chara.m_Def.m_vFlow.assign(1, MakeFlow(FLOW_TRIGGER_NONE, ParseCommands(c.commands, durations)));
        // The run objects are made from the definition's flows, so the definition has to be filled
        // first.
        chara.BuildFlows(chara.m_Def.m_vFlow, 0, -1);
        cFlowRun& r = chara.m_vFlowRuns[0];
        // Durations are written after BuildFlows has made the command runs and before Start uses
        // them.
        for (size_t i = 0; i < durations.size(); ++i) r.m_vCmdRuns[i].m_nDuration = durations[i];
        r.Start(&chara);
        std::string trace;
        bool finished = false;
        // Step returns non-zero once the flow has ended. The limit of 20, well above the 4
        // sub-steps of the longest case, turns a flow that never ends into a failure instead of a
        // hang.
        for (int step = 0; step < 20 && !finished; ++step) {
            g_flowTrace.clear();
            finished = r.Step(&chara) != 0;
            // A sub-step that runs nothing still adds its dot, except at the very beginning, where
            // an empty trace gets no separator.
            trace += (trace.empty() ? "" : ".") + g_flowTrace;
        }
        EXPECT_TRUE(finished);
        r.Stop(&chara);
        EXPECT_EQ(trace, c.trace);
        EXPECT_EQ(r.m_bRunning, 0);
        // This includes commands that were cut off: in "A5s B1" the flow ends when A has used 1 of
        // its 5 sub-steps.
        for (const cCmdRun& cmd : r.m_vCmdRuns) EXPECT_EQ(cmd.m_nRemaining, 0);
        // The index must still name a command after the end, not the position past the last one.
        EXPECT_LT(r.m_nCurCmd, static_cast<int>(durations.size()));
        EXPECT_EQ(log.Contents().find("err V["), std::string::npos);
        EXPECT_EQ(g_bClosing, 0);
    }
}

// Button 1 as the flow's key: held or not on the first controller.
void HoldButton1(int held) {
    InputEdgeLog& log = InputStates[0].m_ButtonLogs[1];
    // Entries left by an earlier call would otherwise remain behind the new one and could be read
    // as an older press or release.
    log.fill(InputEdgeEntry{});
    log[0] = InputEdgeEntry{held, 1};
}

cKeyCond Button1Pressed() {
    cKeyCond k;
    k.Init();
    k.m_bAnyHold = 1;
    // Key state 11 answers to button log 1, the one HoldButton1 writes, so the two indices must be
    // changed together.
    k.m_vKeyState[11] = 1;
    return k;
}

constexpr uint8_t kTouch = 6;

// The second event starts the flow if the frame limit is off, or if both other switches are 0.
// With m_bFlowTryBeforeConds set, the failed first attempt already uses up the frame's try.
TEST_F(FlowRunTest, TwoEventsOfOneKindInOneFrame) {
    const CheckedVector<cInputState> savedInputs = InputStates;
    struct Case {
        int32_t oncePerFrame, noFrameLimit, beforeConds;
        bool secondStarts;   // the first event fails its key condition, the second passes it
    };
    const Case kCases[] = {
        {0, 0, 0, true}, {0, 0, 1, false}, {1, 0, 0, false}, {1, 0, 1, false},
        {0, 1, 0, true}, {0, 1, 1, true},  {1, 1, 0, true},  {1, 1, 1, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "once " << c.oncePerFrame << " no limit " << c.noFrameLimit << " before "
                                        << c.beforeConds);
        g_SystemData.m_bFlowTryOncePerFrame = c.oncePerFrame;
        g_SystemData.m_bFlowNoFrameLimit = c.noFrameLimit;
        g_SystemData.m_bFlowTryBeforeConds = c.beforeConds;
        cStageChara chara;
        chara.cChara::InitFromTemplate(nullptr, 0, 0, 0);
        cFlow f = MakeFlow(kTouch, {TaggedCmd('A', kWaitKind, 1)});
        f.m_vKeyCond.assign(1, Button1Pressed());
        f.m_bKeyLevel = 1;
        chara.m_Def.m_vFlow.assign(1, f);
        chara.BuildFlows(chara.m_Def.m_vFlow, 0, -1);
        cFlowRun& r = chara.m_vFlowRuns[0];

        HoldButton1(0);
        chara.FireTriggerWith(kTouch, nullptr, 0);
        EXPECT_EQ(r.m_bRunning, 0);
        // The trigger flags are not reset between the two events, so both count as falling in the
        // same frame.
        HoldButton1(1);
        chara.FireTriggerWith(kTouch, nullptr, 0);
        EXPECT_EQ(r.m_bRunning, c.secondStarts ? 1 : 0);

        // A flow that ran in this frame never starts again in it, whatever the switches say.
        chara.ResetFlowTriggerFlags();
        // In some cases the flow is already running here, so it is stopped to give every case the
        // same starting point.
        r.Stop(&chara);
        chara.FireTriggerWith(kTouch, nullptr, 0);
        ASSERT_EQ(r.m_bRunning, 1);
        while (!r.Step(&chara)) {
        }
        r.Stop(&chara);
        chara.FireTriggerWith(kTouch, nullptr, 0);
        EXPECT_EQ(r.m_bRunning, 0);
        // Resetting the flags stands for the next frame, in which the finished flow may start
        // again.
        chara.ResetFlowTriggerFlags();
        chara.FireTriggerWith(kTouch, nullptr, 0);
        EXPECT_EQ(r.m_bRunning, 1);
    }
    InputStates = savedInputs;
}

// A target slot and the target's m_vRefs must agree: the character in owner's slot holds a
// CharaRef naming that owner and slot. A refused event has to leave both sides as they were, and
// an accepted one has to move both.
TEST_F(FlowRunTest, OtherAsTargetIsTakenBackWhenTheConditionsFail) {
    const CheckedVector<cInputState> savedInputs = InputStates;
    constexpr int kSlot = 2;
    constexpr int kCharaVarCond = 3, kVar = 1, kWanted = 5;
    // Each round makes just one check fail: the key is released while the variable is right, or
    // held while the variable is wrong.
    for (const bool keysFail : {true, false}) {
        SCOPED_TRACE(keysFail ? "the key condition fails" : "the flow conditions fail");
        auto add = [&](int id) {
            auto c = std::make_unique<cStageChara>();
            c->cChara::InitFromTemplate(nullptr, 0, 0, 0);
            c->m_nId = id;
            cStageChara* raw = c.get();
            // The list takes ownership; the raw pointer stays usable because moving a unique_ptr
            // does not move the object.
            Play().m_Charas.push_back(std::move(c));
            return raw;
        };
        cStageChara* owner = add(1);
        cStageChara* kept = add(2);
        cStageChara* other = add(3);
        cFlow f = MakeFlow(kTouch, {TaggedCmd('A', kWaitKind, 1)});
        f.m_bOtherAsTarget = 1;
        f.m_nTargetSlot = kSlot;
        f.m_vKeyCond.assign(1, Button1Pressed());
        f.m_bKeyLevel = 1;
        cCond cond;
        cond.m_nKind = kCharaVarCond;   // the owner's variable 1 equals 5
        cond.m_nLeftVar = kVar;
        cond.m_nConst = kWanted;
        f.m_vCond.assign(1, cond);
        owner->m_Def.m_vFlow.assign(1, f);
        owner->BuildFlows(owner->m_Def.m_vFlow, 0, -1);
        cChara::SetTargetSlot(owner, kSlot, kept, 1);
        const CharaRef ref(owner, kSlot);

        HoldButton1(keysFail ? 0 : 1);
        owner->m_vVars[kVar] = keysFail ? kWanted : 0;
        owner->FireTriggerWith(kTouch, other, 0);
        EXPECT_EQ(owner->m_vFlowRuns[0].m_bRunning, 0);
        EXPECT_EQ(owner->m_vTargets[kSlot], kept);
        // Exactly one entry, so restoring the old target must not register the owner twice.
        EXPECT_EQ(kept->m_vRefs.size(), 1u);
        EXPECT_TRUE(kept->m_vRefs.Contains(ref));
        EXPECT_TRUE(other->m_vRefs.empty());

        owner->ResetFlowTriggerFlags();
        HoldButton1(1);
        owner->m_vVars[kVar] = kWanted;
        owner->FireTriggerWith(kTouch, other, 0);
        EXPECT_EQ(owner->m_vFlowRuns[0].m_bRunning, 1);
        EXPECT_EQ(owner->m_vTargets[kSlot], other);
        EXPECT_TRUE(kept->m_vRefs.empty());
        EXPECT_TRUE(other->m_vRefs.Contains(ref));

        // The slot back on kept, then the other removed first: a reference left behind in it would
        // empty the owner's slot; then the owner goes too (the sanitizer build checks the rest).
        cChara::SetTargetSlot(owner, kSlot, kept, 1);
        EXPECT_TRUE(other->m_vRefs.empty());
        for (cStageChara* gone : {other, owner}) {
            for (auto it = Play().m_Charas.begin(); it != Play().m_Charas.end(); ++it) {
                if (it->get() != gone) continue;
                // The iterator may be invalid after the removal, so the search ends at once. From
                // here on gone is compared as an address and not dereferenced.
                Play().RemoveStageChara(it);
                break;
            }
            if (gone == other) {
                EXPECT_EQ(owner->m_vTargets[kSlot], kept);
            }
        }
        // Removing the owner must also withdraw the reference its slot had left in kept.
        EXPECT_TRUE(kept->m_vRefs.empty());
        Play().ClearLists();
    }
    InputStates = savedInputs;
}

TEST_F(FlowRunTest, FlowIdsFilterAndStageStartFlowsRunOnlyTheirInstantPart) {
    Spy<Plain>({kWaitKind, 2, 17, 20, 30});
    cStageChara chara;
    chara.cChara::InitFromTemplate(nullptr, 0, 0, 0);
    cCmdRecord move = TaggedCmd('M', 2, 0, true);
    NewEdMove(move.m_pMove);
    CheckedVector<cFlow> flows;
    flows.push_back(MakeFlow(kTouch, {TaggedCmd('A')}));
    flows.back().m_nFlowId = 0;
    flows.push_back(MakeFlow(kTouch, {TaggedCmd('B')}));
    flows.back().m_nFlowId = 3;
    // M is left out because its kind is 2 and S because it is not simultaneous, while L runs
    // despite its 3 tenths.
    flows.push_back(MakeFlow(TRIGGER_STAGE_START, {move, TaggedCmd('W', 20, 0, true), TaggedCmd('S', 17),
                                                   TaggedCmd('L', 20, 3, true), TaggedCmd('C', 30, 0, true)}));
    chara.m_Def.m_vFlow = flows;
    chara.BuildFlows(chara.m_Def.m_vFlow, 0, -1);

    // Firing with id 3 starts the flow numbered 3 and leaves the one numbered 0 alone.
    chara.FireTriggerWith(kTouch, nullptr, 3);
    EXPECT_EQ(chara.m_vFlowRuns[0].m_bRunning, 0);
    EXPECT_EQ(chara.m_vFlowRuns[1].m_bRunning, 1);
    chara.FireTriggerWith(kTouch, nullptr, 0);
    EXPECT_EQ(chara.m_vFlowRuns[0].m_bRunning, 1);

    // Only the simultaneous commands above kind 15, in order; a command with time is reported
    // (to the debug log only) and the walk goes on; the flow has ended.
    chara.FireTrigger(TRIGGER_STAGE_START);
    // A and B are missing from the trace although their flows have started: starting a flow runs
    // no command, that is left to Step.
    EXPECT_EQ(g_flowTrace, "WLC");
    EXPECT_EQ(chara.m_vFlowRuns[2].m_bRunning, 0);
    // Both pointers must be cleared after the walk, since the character they would name is a local
    // of this test.
    EXPECT_EQ(Play().m_pCurOwner, nullptr);
    EXPECT_EQ(Play().m_pCurFlow, nullptr);
}

TEST_F(FlowRunTest, AnimationCuesEndWhereTheirCommandStarts) {
    // Anime 5: 2 tenths, then the held pose of 3 tenths: a lead-in of 12 frames.
    g_Database.m_vAnime.resize(6);
    cDbAnime& a = g_Database.m_vAnime[5];
    a.m_vFrame.resize(2);
    a.m_vFrame[0].m_nCell = 7;
    a.m_vFrame[0].m_nTime = 2;
    a.m_vFrame[1].m_nCell = 8;
    a.m_vFrame[1].m_nTime = 3;
    a.m_vFrame[1].m_nHold = 1;
    // The table is derived from the database records, so it is rebuilt after they change, here and
    // again after the defaults return.
    BuildAnimeTable(AnimeTable);
    struct Case {
        int level;
        int16_t waitTenths;   // the sequential command before the animated one
        int kind;
        // The start is counted in sub-steps, the other three in frames. At level n a tenth is 6
        // frames or 6n sub-steps: 3 tenths at level 2 are 36 sub-steps, less 24 for the lead-in,
        // giving a start of 12. If the wait is shorter than the lead-in, the start is 0 and the
        // uncovered frames are skipped.
        int start, skip, show, extraHold;
    };
    const Case kCases[] = {
        {1, 3, kWaitKind, 6, 0, 12, 29},   // 18 sub-steps cover the 12 frames
        {1, 1, kWaitKind, 0, 6, 6, 29},    // 6 sub-steps leave 6 frames uncovered
        {1, 0, kWaitKind, 0, 12, 0, 29},   // nothing before: the lead-in is skipped
        {2, 1, kWaitKind, 0, 6, 6, 29},    // n = 2: 12 sub-steps cover 6 frames
        {2, 3, kWaitKind, 12, 0, 12, 29},
        {1, 3, 12, 6, 0, 12, 0},           // a sword holds no pose
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " wait " << c.waitTenths << " kind " << c.kind);
        // The level has to be set before BuildFlows, because it decides how many sub-steps the
        // cue's start is worth.
        SetLevel(c.level);
        cCmdRecord animated = TaggedCmd('X', c.kind, 5);
        animated.m_nAnime = 5;
        cStageChara chara;
        chara.cChara::InitFromTemplate(nullptr, 0, 0, 0);
        // V lasts 9 tenths but is simultaneous, so it does not delay the animated command; only
        // W's time counts towards the cue.
        chara.m_Def.m_vFlow.assign(1, MakeFlow(kTouch, {TaggedCmd('W', kWaitKind, c.waitTenths, false),
                                                        TaggedCmd('V', kWaitKind, 9, true), animated}));
        chara.BuildFlows(chara.m_Def.m_vFlow, 0, -1);
        cFlowRun& r = chara.m_vFlowRuns[0];
        ASSERT_EQ(r.m_vAnimeCues.size(), 1u);
        const cAnimeCue& cue = r.m_vAnimeCues[0];
        EXPECT_EQ(cue.m_nStart, c.start);
        EXPECT_EQ(cue.m_nSkip, c.skip);
        EXPECT_EQ(cue.m_nShow, c.show);
        EXPECT_EQ(cue.m_nHold, 30);

        // Started by the step that reaches the cue, tagged with the flow, on no other step.
        r.Start(&chara);
        // For a start of 6 this makes seven StartFlowAnimes calls and six steps. The size check at
        // the top of each pass shows that the calls before the last added nothing.
        for (int step = 0; step <= c.start; ++step) {
            EXPECT_EQ(chara.m_lstAnimes.size(), 0u);
            chara.StartFlowAnimes();
            if (step < c.start) r.Step(&chara);
        }
        ASSERT_EQ(chara.m_lstAnimes.size(), 1u);
        const cAnimeEntry& e = chara.m_lstAnimes.front();
        EXPECT_EQ(e.m_nAnime, 5);
        EXPECT_EQ(e.m_bCue, 1);
        EXPECT_EQ(e.m_nRunId, r.m_nRunId);
        EXPECT_EQ(e.m_nSkip, c.skip);
        EXPECT_EQ(e.m_nExtraHold, c.extraHold);
        // The skipped frames are behind it: with all 12 lead-in frames skipped it shows the pose.
        EXPECT_EQ(e.m_Anim.CurrentValue(), c.skip == 12 ? 8 : 7);
        // One step past the cue, a further call must not add the animation a second time.
        r.Step(&chara);
        chara.StartFlowAnimes();
        EXPECT_EQ(chara.m_lstAnimes.size(), 1u);
    }
    g_Database.SetDefaults();
    BuildAnimeTable(AnimeTable);
}

}  // namespace

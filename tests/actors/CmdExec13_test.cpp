/*
 * Runs single commands against a small set of characters and checks what they change: flow
 * operations, target setting, warps, stage clear, vanishing, summons, status changes and messages.
 * A command is a record with numbered parameters, given either straight to its Do function or
 * through a cCmdRun to its Exec function. Where the command's result switch is on, the outcome
 * lands in the first two variables of the current flow, called A and B here; the fixture points
 * these at vars unless MakeCurrent or a running flow redirects them. Objects that may still be in
 * use are marked first and removed later, so several tests check the mark and the removal
 * separately.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "FlowTestEnv.h"
#include "StatusTestEnv.h"
#include "actors/ActStep.h"
#include "actors/MessageCmd.h"
#include "app/Input.h"
#include "app/SceneManager.h"
#include "platform/MessageBox.h"
#include "records/EdMove.h"
#include "records/EdShot.h"
#include "records/WorldMapData.h"

namespace {

constexpr int kFlowOp = 16, kStageClear = 17, kWarp = 20, kSetTarget = 21, kStatus2 = 23, kVanish = 24;
// Values of a flow operation's parameter 0. A 0 there starts the flow, as
// AStageStartFlowStartingItselfComesBack uses it.
constexpr int OP_STOP = 1, OP_PAUSE = 2, OP_RESUME = 3, OP_DELETE = 4;
// Values of parameter 1. The value 1 between them means every flow except the current one.
constexpr int WHICH_THIS = 0, WHICH_BY_ID = 2;

class CmdExec13Test : public StatusTest {
protected:
    // The character's flows, one wait command each, with these flow IDs; the first one running and
    // made the play's current flow.
    void GiveFlows(cChara& c, std::vector<uint8_t> ids, std::vector<cCmdRecord> first = {}) {
        c.m_Def.m_vFlow.clear();
        for (size_t i = 0; i < ids.size(); ++i) {
            // The commands in first go to the first flow alone; the others get a plain wait.
            cFlow f = MakeFlow(26, i == 0 && !first.empty() ? first : std::vector<cCmdRecord>{TaggedCmd('w', 1, 10)});
            f.m_nFlowId = ids[i];
            c.m_Def.m_vFlow.push_back(f);
        }
        // The runs are built once the flow list is complete, because they point into it and
        // growing it would move the flows.
        c.BuildFlows(c.m_Def.m_vFlow, 0, -1);
        // Every run is started, so a test can see which of them an operation stops.
        for (cFlowRun& r : c.m_vFlowRuns) r.Start(&c);
    }
    // Sets the three context pointers together, so that results go into that run's own variables
    // instead of vars. They point into m_vFlowRuns, so call this after GiveFlows; rebuilding the
    // runs leaves them stale.
    void MakeCurrent(cChara& c, int flow) {
        Play().m_pCurOwner = &c;
        Play().m_pCurFlow = &c.m_vFlowRuns[flow];
        Play().m_pCurFlowVars = c.m_vFlowRuns[flow].m_anFlowVar;
    }
    // The parameters are operation, which flows, flow ID and whose flows, with the result switch
    // on. For whose, 0 is the acting character and 1 upwards are its target slots counted from 1,
    // so 3 means m_vTargets[2].
    static cCmdRecord FlowOp(int op, int which, int id, int whose) {
        return Cmd(kFlowOp, 5, {{0, op}, {1, which}, {2, id}, {3, whose}, {4, 1}});
    }
    std::vector<int> FlowIds(const cChara& c) {
        std::vector<int> ids;
        for (const cFlowRun& r : c.m_vFlowRuns) ids.push_back(r.m_pFlow->m_nFlowId);
        return ids;
    }
};

TEST_F(CmdExec13Test, FlowOperationStopsPausesAndResumesTheFlowsAnimations) {
    GiveFlows(*actor, {3, 5});
    const int run = actor->m_vFlowRuns[0].m_nRunId;
    const int other = actor->m_vFlowRuns[1].m_nRunId;
    // Starts each round with two entries: one of the flow under test at the front, one of the
    // other flow at the back. An entry belongs to a flow through the run ID, not the flow ID.
    auto entries = [&](int remaining, int hold) {
        actor->m_lstAnimes.clear();
        cAnimeEntry running = MakeAnimeEntry(7, run, 0, 0, 0, 0);
        running.m_nRemaining = remaining;
        running.m_nExtraHold = hold;
        actor->m_lstAnimes.push_back(running);
        actor->m_lstAnimes.push_back(MakeAnimeEntry(8, other, 0, 0, 0, 0));
    };
    // The other flow is the current one, so the operations act on a flow that is not executing.
    MakeCurrent(*actor, 1);
    for (int sw904 : {0, 1}) {
        g_SystemData.m_bSwitch904 = sw904;
        for (int hold : {0, 3}) {
            SCOPED_TRACE(testing::Message() << "switch " << sw904 << " hold " << hold);
            entries(0, hold);
            // Starts the run afresh, so that a round does not depend on the state the one before
            // left behind.
            actor->m_vFlowRuns[0].Start(actor);
            EXPECT_EQ(DoFlowOperation(actor, FlowOp(OP_PAUSE, WHICH_BY_ID, 3, 0)), 1);
            EXPECT_EQ(actor->m_vFlowRuns[0].m_bPaused, 1);
            EXPECT_EQ(actor->m_vFlowRuns[0].m_bBreakStep, 1);
            // Removal takes the switch together with no time remaining and no extra hold. With a
            // hold of 3 the entry is paused even under the switch.
            const bool removed = sw904 && hold == 0;   // nothing left to show: removed, not paused
            // Guards the uses of front() below, which would otherwise read the wrong entry. The
            // other flow's entry is at the back in both cases.
            ASSERT_EQ(actor->m_lstAnimes.size(), removed ? 1u : 2u);
            if (!removed) {
                EXPECT_EQ(actor->m_lstAnimes.front().m_bPaused, 1);
            }
            EXPECT_EQ(actor->m_lstAnimes.back().m_bPaused, 0) << "another flow's entry";
            DoFlowOperation(actor, FlowOp(OP_RESUME, WHICH_BY_ID, 3, 0));
            EXPECT_EQ(actor->m_vFlowRuns[0].m_bPaused, 0);
            if (!removed) {
                EXPECT_EQ(actor->m_lstAnimes.front().m_bPaused, 0);
            }
        }
    }
    // Stopping, unlike pausing, removes the flow's entry even with 5 frames remaining.
    entries(5, 0);
    DoFlowOperation(actor, FlowOp(OP_STOP, WHICH_BY_ID, 3, 0));
    EXPECT_EQ(actor->m_vFlowRuns[0].m_bRunning, 0);
    ASSERT_EQ(actor->m_lstAnimes.size(), 1u);
    EXPECT_EQ(actor->m_lstAnimes.front().m_nRunId, other);
    EXPECT_EQ(actor->m_vFlowRuns[1].m_bRunning, 1);
}

TEST_F(CmdExec13Test, DeleteByIdOnAnotherCharacterRemovesAdjacentFlowsAtOnce) {
    GiveFlows(*actor, {1});
    MakeCurrent(*actor, 0);
    // Two flows with ID 7 are neighbours and one is last, the places where a removal loop can skip
    // a flow or run past the end.
    GiveFlows(*t1, {4, 7, 7, 2, 7});
    const int runOf7 = t1->m_vFlowRuns[1].m_nRunId;
    t1->m_lstAnimes.push_back(MakeAnimeEntry(3, runOf7, 0, 0, 0, 0));
    // The flows belong to t1 while the current flow is the actor's, so they can be erased at once
    // without touching a run that is executing.
    EXPECT_EQ(DoFlowOperation(actor, FlowOp(OP_DELETE, WHICH_BY_ID, 7, 1)), 1);
    EXPECT_EQ(FlowIds(*t1), (std::vector<int>{4, 2}));
    EXPECT_EQ(t1->m_Def.m_vFlow.size(), 2u);
    EXPECT_TRUE(t1->m_lstAnimes.empty());
    // Flow 2 moved from index 3 to 1 when the others were erased, so its run needs the new
    // address.
    EXPECT_EQ(t1->m_vFlowRuns[1].m_pFlow, &t1->m_Def.m_vFlow[1]) << "runs relinked";
    // An empty slot: result 2 and nothing happens.
    EXPECT_EQ(DoFlowOperation(actor, FlowOp(OP_DELETE, WHICH_BY_ID, 4, 3)), 2);
    EXPECT_EQ(FlowIds(*t1), (std::vector<int>{4, 2}));
}

TEST_F(CmdExec13Test, ThisFlowMeansTheRunningFlowWhateverTheTarget) {
    GiveFlows(*actor, {1, 1});
    GiveFlows(*t1, {1});
    MakeCurrent(*actor, 1);
    // The target t1 is named here as well, but with "this flow" it is ignored: the actor's current
    // flow at index 1 stops, and t1's flow runs on.
    EXPECT_EQ(DoFlowOperation(actor, FlowOp(OP_STOP, WHICH_THIS, 0, 1)), 1);
    EXPECT_EQ(actor->m_vFlowRuns[1].m_bRunning, 0);
    EXPECT_EQ(actor->m_vFlowRuns[0].m_bRunning, 1);
    EXPECT_EQ(t1->m_vFlowRuns[0].m_bRunning, 1);
    // A condition part that fails: result 2, nothing done.
    cCmdRecord c = FlowOp(OP_STOP, 1, 0, 0);
    NewCondList(c.m_pCondList);
    // Switches the condition part on. Set back to 0 further down, the same list is ignored and the
    // operation is carried out.
    c.m_pCondList->m_cOpt = 1;
    cCond never;
    never.m_nKind = 1;
    never.m_nLeftVar = 1;
    never.m_nConst = 1;
    c.m_pCondList->m_vCond.push_back(never);
    EXPECT_EQ(DoFlowOperation(actor, c), 2);
    EXPECT_EQ(actor->m_vFlowRuns[0].m_bRunning, 1);
    c.m_pCondList->m_cOpt = 0;
    EXPECT_EQ(DoFlowOperation(actor, c), 1);
    EXPECT_EQ(actor->m_vFlowRuns[0].m_bRunning, 0) << "every flow but the current one";
}

TEST_F(CmdExec13Test, AFlowDeletingItselfThroughAnOwnSlotWaitsForTheEndOfTheStep) {
    // The character stands in its own slot, so the delete reaches the running flow by way of a
    // target. Whose value 3 in the command is this slot index 2.
    cChara::SetTargetSlot(actor, 2, actor, 1);
    const cCmdRecord del = FlowOp(OP_DELETE, WHICH_BY_ID, 9, 3);
    GiveFlows(*actor, {9, 4, 9}, {del, TaggedCmd('x', 1, 10)});
    Play().m_pCurOwner = actor;
    // Erasing flows here would destroy the run whose commands are being stepped. The delete
    // therefore only marks both flows with ID 9, and ApplyFlowRemovals erases them afterwards.
    EXPECT_EQ(StepFlows(*actor, 0, 1), 0);
    // Drops the context pointers before the runs they point to are removed.
    ClearFlowContext();
    EXPECT_EQ(actor->m_vFlowRuns.size(), 3u) << "still there while the step runs";
    EXPECT_EQ(actor->m_vFlowRuns[0].m_bRemoveRequest, 1);
    EXPECT_EQ(actor->m_vFlowRuns[2].m_bRemoveRequest, 1);
    // The result was still written into the variables of the flow that deleted itself.
    EXPECT_EQ(actor->m_vFlowRuns[0].m_anFlowVar[0], 1);
    ApplyFlowRemovals(*actor);
    EXPECT_EQ(FlowIds(*actor), (std::vector<int>{4}));
    EXPECT_EQ(actor->m_bFlowRemoval, 0);
}

TEST_F(CmdExec13Test, AStageStartFlowStartingItselfComesBack) {
    cCmdRecord restart = FlowOp(0, WHICH_THIS, 0, 0);
    // Makes the command part of the flow's instant part, which Start carries out at once. Its one
    // command starts the same flow again, so without a stop the two would call each other without
    // end.
    restart.m_bSimultaneous = 1;
    actor->m_Def.m_vFlow.assign(1, MakeFlow(TRIGGER_STAGE_START, {restart}));
    actor->BuildFlows(actor->m_Def.m_vFlow, 0, -1);
    actor->m_vFlowRuns[0].Start(actor);
    EXPECT_EQ(actor->m_vFlowRuns[0].m_bRunning, 0) << "the instant part ran and the flow ended";
    EXPECT_EQ(Play().m_pCurFlowVars, vars) << "the context is put back";
}

TEST_F(CmdExec13Test, TargetSettingKeepsOrClearsWhenNothingIsFound) {
    g_SystemData.m_bResultClearsB = 1;
    // Gives the slot a character beforehand, so that keeping and clearing can be told apart.
    cChara::SetTargetSlot(actor, 2, t1, 1);
    // Find by character ID 42 in every side: nobody has it.
    const auto find = [&](int keep) {
        // Parameter 0 is the slot index to fill, counted from 0, and 1 is the finder. Parameter 15
        // keeps the old target when nothing is found, and 16 switches the results on.
        return Cmd(kSetTarget, 17, {{0, 2}, {1, 3}, {3, 1}, {9, 1}, {10, 42}, {15, keep}, {16, 1}});
    };
    DoSetTarget(actor, find(1));
    EXPECT_EQ(actor->m_vTargets[2], t1);
    // A is 1 although the search found nothing, because the slot still holds a character. B is 2
    // because that character is the same as before.
    EXPECT_EQ(vars[0], 1);
    EXPECT_EQ(vars[1], 2);
    DoSetTarget(actor, find(0));
    EXPECT_EQ(actor->m_vTargets[2], nullptr);
    EXPECT_EQ(vars[0], 2);
    // Clearing the slot counts as a change, so B is 1 while A reports the empty slot with 2.
    EXPECT_EQ(vars[1], 1);
    // The target's back reference has to go along with the slot.
    EXPECT_TRUE(t1->m_vRefs.empty() || !t1->m_vRefs.Contains(CharaRef(actor, 2)));
}

TEST_F(CmdExec13Test, SecondResultsGoToBWhateverTheSwitchOthersClearBUnderIt) {
    const cCmdRecord findT2 = Cmd(kSetTarget, 17, {{0, 2}, {1, 8}, {16, 1}});
    const cCmdRecord vanishShots = Cmd(kVanish, 4, {{0, 1}, {1, 5}, {2, 1}, {3, 1}});
    const cCmdRecord transparent = Cmd(kStatus2, 6, {{1, 1}, {2, 1}, {5, 1}});
    for (int clears : {0, 1}) {
        SCOPED_TRACE(clears);
        g_SystemData.m_bResultClearsB = clears;
        // An empty slot makes the first search a change and the second one, finding the same
        // character, no change.
        cChara::SetTargetSlot(actor, 2, nullptr, 1);
        // 77 is not a result of these commands, so finding it afterwards means that B was left
        // alone.
        vars[1] = 77;
        DoSetTarget(actor, findT2);
        EXPECT_EQ(vars[0], 1);
        EXPECT_EQ(vars[1], 1) << "the slot's character changed";
        vars[1] = 77;
        DoSetTarget(actor, findT2);
        EXPECT_EQ(vars[1], 2) << "the same character";
        vars[1] = 77;
        DoVanish(actor, vanishShots);
        EXPECT_EQ(vars[0], 0);
        // For the vanish command B counts shots and A counts characters, so both are 0 here.
        EXPECT_EQ(vars[1], 0) << "no shot removed";
        vars[1] = 77;
        DoStatusOperation2(actor, transparent);
        EXPECT_EQ(vars[0], 1);
        EXPECT_EQ(vars[1], clears ? 0 : 77) << "no second result: B cleared only under the switch";
        // Without the result switch nothing is written.
        vars[0] = vars[1] = 55;
        DoSetTarget(actor, Cmd(kSetTarget, 17, {{0, 2}, {1, 8}}));
        EXPECT_EQ(vars[0], 55);
        EXPECT_EQ(vars[1], 55);
    }
    g_SystemData.m_bResultClearsB = 0;
}

TEST_F(CmdExec13Test, TargetSearchPassesOverCharactersBeingRemoved) {
    // Side 2: t2 at 800 nearest the actor at 640, c4 behind it; both carry ID 9 and are children.
    TestChara& c4 = Add(4, 900, 640, 2);
    t2->m_Def.m_cCharaId = c4.m_Def.m_cCharaId = 9;
    c4.LinkOwner(actor);
    // Linked after c4, t2 is the actor's last child. The "last child" case therefore has to pass
    // over it and give c4.
    t2->LinkOwner(actor);
    t2->m_bKillRequest = 1;  // made to vanish earlier in this sub-step
    struct Case {
        const char* what;
        std::vector<std::pair<int, int32_t>> params;
    };
    const Case kCases[] = {
        {"nearest of side 2", {{1, 2}, {2, 2}, {4, 1}}},
        {"nearest of all sides, left out itself and side 1", {{1, 2}, {3, 1}, {4, 1}, {5, 1}, {9, 1}, {10, 9}}},
        {"by character ID", {{1, 3}, {2, 2}, {9, 1}, {10, 9}}},
        {"by character ID in all sides", {{1, 3}, {3, 1}, {9, 1}, {10, 9}}},
        {"last child", {{1, 5}}},
        {"child of side 2", {{1, 6}, {2, 2}}},
    };
    for (const Case& c : kCases) {
        cCmdRecord cmd = Cmd(kSetTarget, 17, {{0, 2}, {16, 1}});
        for (const auto& [i, v] : c.params) cmd.m_vParam[i] = v;
        // Empties the slot before each case, so a target left over from the last search cannot
        // pass for a find.
        cChara::SetTargetSlot(actor, 2, nullptr, 1);
        DoSetTarget(actor, cmd);
        EXPECT_EQ(actor->m_vTargets[2], &c4) << c.what;
        EXPECT_EQ(vars[0], 1) << c.what;
    }
    // A single character being removed is not found: the hero, a target slot.
    cChara::SetTargetSlot(actor, 3, t2, 1);
    cChara::SetTargetSlot(actor, 2, &c4, 1);
    DoSetTarget(actor, Cmd(kSetTarget, 17, {{0, 2}, {1, 10}, {16, 1}}));
    EXPECT_EQ(actor->m_vTargets[2], nullptr);
    EXPECT_EQ(vars[0], 2);
}

TEST_F(CmdExec13Test, EachFinderWithItsFilters) {
    TestChara& c4 = Add(4, 900, 640, 2);
    c4.m_Def.m_cCharaId = 9;
    c4.m_vVars[2] = 5;
    TestChara& child = Add(5, 1000, 640, 2);
    child.LinkOwner(actor);
    // At 680 the block character is only 40 dots from the actor at 640, nearer than t1. The cases
    // with and without parameter 8 therefore give different characters.
    TestChara& block = Add(6, 680, 640, 1);
    block.m_Def.m_cBlockChara = 1;
    t2->m_Def.m_cInvincible = 1;
    cChara::SetTargetSlot(actor, 3, &c4, 1);
    struct Case {
        const char* what;
        std::vector<std::pair<int, int32_t>> params;
        cChara* want;
    };
    // Parameter 2 names the side, 3 takes all sides, 5 leaves out the actor and 6 leaves out
    // characters with invincible 1. Parameters 9 and 10 search by character ID, 11 to 14 by a
    // variable, here index 2 with the value 5. Without parameter 5 the actor finds itself, being
    // at distance 0.
    const std::vector<Case> kCases = {
        {"self", {{1, 1}}, actor},
        {"no hero on this stage", {{1, 0}}, nullptr},
        {"nearest of side 2", {{1, 2}, {2, 2}, {4, 1}}, t2},
        {"nearest of side 2, not invincible 1", {{1, 2}, {2, 2}, {4, 1}, {6, 1}}, &c4},
        {"nearest of side 1 is itself", {{1, 2}, {2, 1}, {4, 1}}, actor},
        {"... unless left out, then the block character", {{1, 2}, {2, 1}, {4, 1}, {5, 1}}, &block},
        {"... and without block characters", {{1, 2}, {2, 1}, {4, 1}, {5, 1}, {8, 1}}, t1},
        {"nearest of all sides", {{1, 2}, {3, 1}, {4, 1}, {5, 1}, {8, 1}}, t1},
        {"by character ID", {{1, 3}, {2, 2}, {9, 1}, {10, 9}}, &c4},
        {"by ID in all sides", {{1, 3}, {3, 1}, {9, 1}, {10, 9}}, &c4},
        {"by variable", {{1, 3}, {2, 2}, {11, 1}, {12, 2}, {13, 5}, {14, 0}}, &c4},
        {"last child", {{1, 5}}, &child},
        {"child of side 1", {{1, 6}, {2, 1}}, nullptr},
        {"child of any side", {{1, 6}, {2, 1}, {3, 1}}, &child},
        {"target 4", {{1, 10}}, &c4},
        {"target 2", {{1, 8}}, t2},
    };
    for (const Case& c : kCases) {
        cCmdRecord cmd = Cmd(kSetTarget, 17, {{0, 2}, {16, 1}});
        for (const auto& [i, v] : c.params) cmd.m_vParam[i] = v;
        cChara::SetTargetSlot(actor, 2, nullptr, 1);
        DoSetTarget(actor, cmd);
        EXPECT_EQ(actor->m_vTargets[2], c.want) << c.what;
        // With parameter 15 at 0 a failed search leaves the slot empty, so A is 2 for exactly the
        // cases that want no character.
        EXPECT_EQ(vars[0], c.want ? 1 : 2) << c.what;
    }
    // The parent, and no dead character ever.
    DoSetTarget(&child, Cmd(kSetTarget, 17, {{0, 2}, {1, 4}}));
    EXPECT_EQ(child.m_vTargets[2], actor);
    // The dead c4 still stands in slot 3, which finder 10 reads, and must not be found there.
    c4.m_bDead = 1;
    DoSetTarget(actor, Cmd(kSetTarget, 17, {{0, 2}, {1, 10}}));
    EXPECT_EQ(actor->m_vTargets[2], nullptr);
}

class WarpTest : public CmdExec13Test {
protected:
    // A warp command with its result switch on. Mode 0 goes by direction and 1 upwards next to
    // that target slot; dist counts half blocks of 16 dots.
    cCmdRecord Warp(int mode, int code = 0, int dist = 0) {
        cCmdRecord c = Cmd(kWarp, 1, {{0, 1}});
        NewEdMove(c.m_pMove);
        cEdMove& m = *c.m_pMove;
        m.m_nDirMode = static_cast<uint8_t>(mode);
        m.m_nDirCode = static_cast<uint8_t>(code);
        m.m_nDist = static_cast<int16_t>(dist);
        return c;
    }
    // Runs the warp from map dots (640, 640) and gives the new position and A.
    void Expect(const cCmdRecord& c, double x, double y, int a) {
        actor->Place(640, 640);
        // A fall speed that a successful warp has to reset and a refused one has to leave at 3.
        actor->m_dSpeedY = 3;
        vars[0] = 0;
        cCmdRun run;
        run.m_pCmd = const_cast<cCmdRecord*>(&c);
        ExecWarp(actor, &run);
        EXPECT_NEAR(actor->m_dX, x, 1e-9);
        EXPECT_NEAR(actor->m_dY, y, 1e-9);
        EXPECT_EQ(vars[0], a);
        EXPECT_EQ(actor->m_dSpeedY, a == 1 ? 0 : 3);
    }
};

TEST_F(WarpTest, ByDirectionAndNextToATarget) {
    // Two half blocks are 32 dots. On a diagonal they are split so that the way stays 32 dots
    // long, about 22.6 on each axis.
    const double d = 32 / std::sqrt(2.0);
    Expect(Warp(0, 0, 2), 672, 640, 1);       // forward, facing right, two half blocks
    Expect(Warp(0, 7, 2), 640, 672, 1);       // down counts for a walker without the switch
    Expect(Warp(0, 9, 2), 640 - d, 640 + d, 1);
    g_SystemData.m_bWarpFlyOnly = 1;
    // Under the switch the downward part is dropped for a walker. The warp still counts as done,
    // so A is 1 although the place is the same.
    Expect(Warp(0, 7, 2), 640, 640, 1);
    // Next to target 1 (centre 736, 656): backward by its facing (right) is left.
    Expect(Warp(1, 1, 2), 688, 640, 1);
    Expect(Warp(3, 1, 2), 640, 640, 2);       // slot 3 is empty
    // Into a wall: the place is kept.
    Put(21, 20, 1);
    Expect(Warp(0, 0, 2), 640, 640, 2);
}

// The pressed direction is the one held now on the first controller, whatever the running flow
// started with and also with no flow at all (an item's commands); a replay maps it by its version.
TEST_F(WarpTest, ByTheDirectionPressedNowOnTheFirstController) {
    struct Case {
        int pressed;         // direction log index held now on the first controller
        int replayVersion;   // 0: not a replay
        double x, y;
    };
    const double d = 32 * 0.7071067811865476;
    // The expected A is 1 in every row, also in the last one, where no direction is read and the
    // character stays put instead of going forward.
    const Case kCases[] = {
        {0, 0, 672, 640},               // nothing pressed: forward (facing right)
        {1, 0, 608, 640},               // left
        {4, 0, 640, 672},               // down
        {5, 0, 640 - d, 640 - d},       // up-left, also for a walker
        {9, 0, 672, 640},               // no direction of its own: forward for a warp
        {1, 1010, 608, 640},            // in a replay, the replay's keys on the first controller
        {9, 780, 672, 640},
        {9, 777, 640, 640},             // ... but none in a replay older than 778
    };
    cInputState& pad = InputStates[0];
    const cInputState saved = pad;
    cFlowRun flow;
    // Differs from the directions pressed in the cases, so a warp that used the flow's starting
    // direction would land at 672 instead of 608 for left.
    flow.m_nStartDir = 2;   // right held when the flow started
    for (const Case& c : kCases) {
        // The null pointer stands for an item's commands, which run without a flow. Both contexts
        // must give the same place.
        for (cFlowRun* current : {&flow, static_cast<cFlowRun*>(nullptr)}) {
            SCOPED_TRACE(testing::Message() << "pressed " << c.pressed << " replay " << c.replayVersion
                                            << (current ? " in a flow" : " as an item command"));
            g_SceneManager.m_nPlayMode = c.replayVersion ? 4 : 3;
            Play().m_nReplayDataVersion = c.replayVersion ? c.replayVersion : PLAY_DATA_VERSION_DEFAULT;
            // Turns on exactly one direction log and clears the rest, including the one left from
            // the case before.
            for (int i = 0; i < INPUT_DIRECTION_LOGS; ++i) pad.m_DirectionLogs[i][0].nState = i == c.pressed;
            Play().m_pCurFlow = current;
            Expect(Warp(0, DIR_INPUT, 2), c.x, c.y, 1);
        }
    }
    Play().m_pCurFlow = nullptr;
    g_SceneManager.m_nPlayMode = 0;
    pad = saved;
}

TEST_F(WarpTest, ToAPointInTheThreeReferences) {
    // ref chooses the origin: 0 the character, 1 the stage, 2 the screen. unit 0 reads blocks plus
    // dots, while the screen cases use unit 1, where the first number is already in dots.
    auto point = [&](int ref, int unit, int blX, int dotX, int blY, int dotY, int yRef, int useY = 1) {
        cCmdRecord c = Warp(WARP_TO_POINT);
        cEdMove& m = *c.m_pMove;
        m.m_nTargetRef = static_cast<uint8_t>(ref);
        m.m_nTargetUnit = static_cast<uint8_t>(unit);
        m.m_nTargetBlX = static_cast<int16_t>(blX);
        m.m_nTargetDotX = static_cast<int16_t>(dotX);
        m.m_nTargetBlY = static_cast<int16_t>(blY);
        m.m_nTargetDotY = static_cast<int16_t>(dotY);
        m.m_nYRef = static_cast<uint8_t>(yRef);
        m.m_bUseY = static_cast<uint8_t>(useY);
        return c;
    };
    // Relative: 2 blocks and 5 dots, mirrored for a character facing right.
    Expect(point(0, 0, 2, 5, 0, 0, 0, 0), 640 - 69, 640, 1);
    // Stage: block (3, 2) and 5 dots, the centre of the block; feet on the block's bottom line.
    Expect(point(1, 0, 3, 5, 2, 0, 1), 421, 384, 1);
    Expect(point(1, 0, 3, 5, 2, 0, 0), 421, 384, 1);   // centre: the same for a block-high character
    g_SystemData.m_bWarpStageBlocks = 1;
    Expect(point(1, 0, 3, 5, 2, 7, 1), 421, 391, 1);   // placed on the cell, then moved by the dots
    // Switched off again, because it would also change how the first screen cases place the
    // character.
    g_SystemData.m_bWarpStageBlocks = 0;
    // Screen, the camera at (400, 400): dots 200 and 100.
    Play().m_ScrollX.m_dPos = 400;
    Play().m_ScrollY.m_dPos = 400;
    // The character's centre goes to the point: 400 + 200 - 16 = 584 and 400 + 100 - 16 = 484.
    Expect(point(2, 1, 200, 0, 100, 0, 0), 584, 484, 1);
    Expect(point(2, 1, 200, 0, 100, 0, 1), 584, 484, 1);
    g_SystemData.m_bWarpFeetOffset = 1;
    // Here the switch drops the 16 taken off in y, giving 400 + 100 = 500, while x keeps its own.
    Expect(point(2, 1, 200, 0, 100, 0, 1), 584, 500, 1);
    g_SystemData.m_bWarpStageBlocks = 1;
    // The point itself becomes the position, 400 + 200 and 400 + 100, with no half size taken off.
    Expect(point(2, 1, 200, 0, 100, 0, 0), 600, 500, 1);
}

TEST_F(CmdExec13Test, StageClearNamesTheNextStage) {
    const int savedMode = g_SceneManager.m_nPlayMode;
    g_SceneManager.m_nPlayMode = 0;
    // The current stage's index. A stage named by file leaves the next index at this value, as
    // checked below.
    g_SaveData.m_nStageIndex = 4;
    std::vector<std::string> boxes;
    // Collects message texts instead of showing them. It refers to the local boxes, so it has to
    // be taken out again before the test returns.
    platform::SetMessageBoxResponder([&](const std::string& text, const std::string&, unsigned) {
        boxes.push_back(text);
        return 1;
    });

    // Parameter 0 says how the next stage is named: 1 by number, 2 by file and 3 as stage index 0.
    // The map column 500 is beyond the map on purpose.
    cCmdRecord byNumber = Cmd(kStageClear, 11, {{0, 1}, {1, 7}, {2, 1}, {3, 500}, {4, 2}, {9, 1}, {10, 1}});
    cCmdRun run;
    run.m_pCmd = &byNumber;
    ExecStageClear(actor, &run);
    EXPECT_EQ(Play().m_nStageEndRequest, 1);
    EXPECT_EQ(g_SaveData.m_nNextStageIndex, 7);
    EXPECT_EQ(g_SaveData.m_nMapX, g_WorldMapData.m_nWidth - 1) << "clamped below the map's columns";
    EXPECT_EQ(g_SaveData.m_nMapY, 2);
    EXPECT_EQ(Play().m_bAutoSaveRequested, 1);
    EXPECT_EQ(g_SaveData.m_bClearFlag, 1);
    EXPECT_EQ(g_SaveData.m_bStartPos, 0);

    cCmdRecord byPath = Cmd(kStageClear, 11, {{0, 2}, {5, 1}, {6, 3}, {7, 4}, {8, 2}});
    byPath.m_strText = "stage\\abc.lvd7_1010";
    EXPECT_EQ(DoStageClear(actor, byPath), 1);
    // The name is cut after its dot, and this is done in the command record itself as well as in
    // the save data.
    EXPECT_EQ(byPath.m_strText, "stage\\abc.");
    EXPECT_EQ(g_SaveData.m_strNextStageFile, "stage\\abc.");
    EXPECT_EQ(g_SaveData.m_nNextStageIndex, 4);
    EXPECT_EQ(g_SaveData.m_bStartPos, 1);
    EXPECT_EQ(g_SaveData.m_nStartX, 3);
    EXPECT_EQ(g_SaveData.m_nStartY, 4);
    EXPECT_EQ(g_SaveData.m_nStartDir, 0) << "the first hero's facing; none here";
    EXPECT_EQ(g_SaveData.m_bClearFlag, 0);
    EXPECT_TRUE(boxes.empty());

    cCmdRecord empty = Cmd(kStageClear, 11, {{0, 2}});
    DoStageClear(actor, empty);
    // Guards boxes[0], and shows that one message appeared where the file named before gave none.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "ステージファイル  が不正です。\nステージファイルとして認識できません。");
    EXPECT_EQ(g_SaveData.m_strNextStageFile, "");

    cCmdRecord world = Cmd(kStageClear, 11, {{0, 3}});
    DoStageClear(actor, world);
    EXPECT_EQ(g_SaveData.m_nNextStageIndex, 0);
    platform::SetMessageBoxResponder({});
    g_SceneManager.m_nPlayMode = savedMode;
}

TEST_F(CmdExec13Test, VanishOfChildrenGoesDepthFirstAndStopsAtAThousandLevels) {
    g_SystemData.m_bResultClearsB = 1;
    TestChara& child = Add(10, 700, 700);
    child.LinkOwner(actor);
    TestChara& grandchild = Add(11, 700, 760);
    grandchild.LinkOwner(&child);
    TestChara& other = Add(12, 760, 700);
    DoVanish(actor, Cmd(kVanish, 4, {{0, 2}, {3, 1}}));
    EXPECT_EQ(child.m_bKillRequest, 1);
    EXPECT_EQ(grandchild.m_bKillRequest, 1);
    EXPECT_EQ(other.m_bKillRequest, 0);
    EXPECT_EQ(actor->m_bKillRequest, 0);
    // The count takes in the grandchild but not the actor whose children vanish. B stays 0, since
    // no shots were involved.
    EXPECT_EQ(vars[0], 2);
    EXPECT_EQ(vars[1], 0);
    EXPECT_EQ(Play().m_bCheckHp, 1);

    std::vector<TestChara*> chain;
    cChara* owner = &other;
    // Five more levels than are followed. chain[0] is the first level below other, so chain[999]
    // is the thousandth and last one reached.
    for (int i = 0; i < 1005; ++i) {
        TestChara& c = Add(100 + i, 400 + i % 100, 400);
        c.LinkOwner(owner);
        chain.push_back(&c);
        owner = &c;
    }
    DoVanish(&other, Cmd(kVanish, 4, {{0, 2}, {3, 1}}));
    EXPECT_EQ(vars[0], 1000);
    EXPECT_EQ(chain[999]->m_bKillRequest, 1);
    EXPECT_EQ(chain[1000]->m_bKillRequest, 0);
    EXPECT_EQ(chain[1004]->m_bKillRequest, 0);
}

TEST_F(CmdExec13Test, VanishOfCharactersAndShotsOfASide) {
    g_SystemData.m_bResultClearsB = 1;
    t2->m_bInView = 0;
    auto shot = [&](int side, cChara* owner, int inView) {
        auto s = std::make_unique<cShot>();
        s->m_nSide = side;
        s->m_pOwner = owner;
        s->m_bInView = inView;
        // Taken before the move, which leaves s empty. The stage owns the shot afterwards, and the
        // pointer is good only while the stage keeps it.
        cShot* p = s.get();
        Play().AddShotToStage(std::move(s));
        return p;
    };
    shot(2, t2, 1);
    shot(2, t2, 0);
    shot(1, actor, 1);
    // Parameter 1 is the side. With parameter 2 off, one of side 2's two shots is out of view and
    // stays, so 3 shots become 2.
    DoVanish(actor, Cmd(kVanish, 4, {{0, 1}, {1, 2}, {3, 1}}));
    EXPECT_EQ(vars[1], 1) << "in view only";
    EXPECT_EQ(Play().m_Shots.size(), 2u);
    // While the hit pass is on, a shot is only marked and stays in the list. It counts as removed
    // in B and no longer as live, which leaves side 1's shot as the one live shot.
    Play().m_bHitPass = 1;
    DoVanish(actor, Cmd(kVanish, 4, {{0, 1}, {1, 2}, {2, 1}, {3, 1}}));
    EXPECT_EQ(vars[1], 1);
    EXPECT_EQ(Play().m_Shots.size(), 2u) << "only marked while the hit pass runs";
    EXPECT_EQ(CountLiveShots(), 1);
    Play().m_bHitPass = 0;
    DoVanish(actor, Cmd(kVanish, 4, {{0, 3}, {3, 1}}));
    EXPECT_EQ(CountLiveShots(), 0);
    // The per-side list has to lose its shots along with the stage's own list.
    EXPECT_TRUE(Play().m_SideShots[1].empty());

    DoVanish(actor, Cmd(kVanish, 4, {{0, 0}, {1, 2}, {3, 1}}));
    EXPECT_EQ(t2->m_bKillRequest, 0) << "out of view";
    EXPECT_EQ(vars[0], 0);
    // Parameter 2 takes in characters out of view. t2 is then marked for removal and counted in A.
    DoVanish(actor, Cmd(kVanish, 4, {{0, 0}, {1, 2}, {2, 1}, {3, 1}}));
    EXPECT_EQ(t2->m_bKillRequest, 1);
    EXPECT_EQ(vars[0], 1);
}

TEST_F(CmdExec13Test, SummonsCountWhatTheyAddedIntoA) {
    cCmdRecord cmd = Cmd(14, 1, {{0, 1}});
    NewEdShot(cmd.m_pShot);
    cCmdRun run;
    run.m_pCmd = &cmd;
    using Self = std::remove_pointer_t<decltype(this)>;
    // The formations are lambdas without captures, so they reach the fixture through this static.
    // It is set again on each run, since the fixture object lasts for one test only.
    static Self* self;
    self = this;
    const SummonFormationFunc two = [](cChara*, cCmdRun*, cEdShot*) {
        self->Add(50 + static_cast<int>(self->Play().m_Charas.size()), 900, 900);
        self->Add(60 + static_cast<int>(self->Play().m_Charas.size()), 960, 900);
    };
    RunSummon(actor, &run, two);
    // A is the number of characters the formation added, here its two Add calls.
    EXPECT_EQ(vars[0], 2);
    EXPECT_EQ(run.m_nTick, 1);
    vars[0] = 0;
    // The tick is now 1, inside the same tenth, so the formation is not called and A keeps the 0
    // set just above.
    RunSummon(actor, &run, two);
    EXPECT_EQ(vars[0], 0) << "once per tenth of a second";

    // For this kind the blocks placed are counted instead of characters. The tick goes back to 0,
    // so that the formation is called again.
    cmd.m_nKind = 13;
    run.m_nTick = 0;
    const SummonFormationFunc blocks = [](cChara*, cCmdRun*, cEdShot*) {
        self->Put(15, 15, 1);
        self->Put(16, 15, 1);
        // Stage cells begin ten cells in, so cell (2, 2) lies outside the stage proper and A stays
        // at 2.
        self->Put(2, 2, 1);   // in the border: not counted
    };
    RunSummon(actor, &run, blocks);
    EXPECT_EQ(vars[0], 2);
}

TEST_F(CmdExec13Test, StatusOperation2SetsFlagsAndAScaleOfAtLeastOne) {
    // Parameter 0 is the target slot counted from 1, with 0 for the actor itself. Parameter 1 is
    // the status to change, 2 its value and 5 the result switch.
    DoStatusOperation2(actor, Cmd(kStatus2, 6, {{0, 1}, {1, 5}, {2, 0}, {5, 1}}));
    EXPECT_EQ(t1->m_Def.m_cSize, 1) << "a scale of 0 is taken as 1";
    EXPECT_EQ(vars[0], 1);
    DoStatusOperation2(actor, Cmd(kStatus2, 6, {{0, 1}, {1, 5}, {2, 3}, {5, 1}}));
    EXPECT_EQ(t1->m_Def.m_cSize, 3);
    // The base width of 32 times the scale of 3.
    EXPECT_EQ(t1->m_nWidth, 96);
    EXPECT_EQ(t1->m_nStopSteps, 2);
    DoStatusOperation2(actor, Cmd(kStatus2, 6, {{0, 1}, {1, 5}, {2, -4}}));
    // A negative scale is raised to 1 just as 0 is, which brings the width back to 32.
    EXPECT_EQ(t1->m_Def.m_cSize, 1);
    EXPECT_EQ(t1->m_nWidth, 32);

    DoStatusOperation2(actor, Cmd(kStatus2, 6, {{0, 2}, {1, 1}, {2, 1}}));
    EXPECT_EQ(t2->m_Def.m_cTransparent, 1);
    DoStatusOperation2(actor, Cmd(kStatus2, 6, {{0, 2}, {1, 4}, {2, 2}}));
    EXPECT_EQ(t2->m_Def.m_cInvincible, 2);
    DoStatusOperation2(actor, Cmd(kStatus2, 6, {{0, 2}, {1, 6}, {2, 1}}));
    EXPECT_EQ(t2->m_bScrollSync, 1);
    DoStatusOperation2(actor, Cmd(kStatus2, 6, {{0, 2}, {1, 3}, {2, 1}, {5, 1}}));
    EXPECT_EQ(vars[0], 2) << "flying is for the hero only";
    DoStatusOperation2(actor, Cmd(kStatus2, 6, {{0, 3}, {1, 1}, {2, 1}, {5, 1}}));
    EXPECT_EQ(vars[0], 2) << "empty slot";
    // Vanishing only sets the removal request and asks for an HP check; the character stays in
    // place for the moment.
    DoStatusOperation2(actor, Cmd(kStatus2, 6, {{0, 2}, {1, 0}, {5, 1}}));
    EXPECT_EQ(t2->m_bKillRequest, 1);
    EXPECT_EQ(Play().m_bCheckHp, 1);
}

TEST_F(CmdExec13Test, MessageAndGameWaitReadTheirParameters) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int32_t>> params;
        int hold;
        int32_t time, charaId, modal, waitKey, frames, sound;
    };
    // Parameter 6 is how long the window stays: 0 until the key, 1 until the stage ends, 2 for the
    // time in parameter 7. That time is in tenths, so 5 gives 30 frames. Parameter 8 stops the
    // game. The frames to wait are filled only for a timed window that stops the game; with no
    // display time they are 1 rather than 0.
    const std::vector<Case> kCases = {
        {"until the key, stopping the game", {{0, 1}, {6, 0}, {7, 5}, {8, 1}}, 0, 30, 1, 1, 1, 0, 1},
        {"... as the continuation of a held message", {{6, 0}, {8, 1}}, 1, 0, 1, 1, 1, 0, 0},
        {"for a time", {{0, 2}, {6, 2}, {7, 5}, {8, 1}}, 0, 30, 1, 1, 0, 30, 0},
        {"no display time", {{6, 2}, {7, 5}, {8, 1}, {17, 1}}, 0, 1, 1, 1, 0, 1, 0},
        {"without stopping the game", {{6, 2}, {7, 5}}, 0, 30, 1, 0, 0, 0, 0},
        // Shown until the stage ends like a window that does not stop the game: nothing to wait for.
        {"until the stage ends, stopping the game", {{6, 1}, {7, 5}, {8, 1}}, 0, 30, 1, 0, 0, 0, 0},
        {"over the hero: none on this stage", {{0, 5}}, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : kCases) {
        cCmdRecord cmd = Cmd(19, 21, {});
        for (const auto& [i, v] : c.params) cmd.m_vParam[i] = v;
        cmd.m_strText = "abc";
        const cMessageArgs a = MessageArgs(actor, cmd, c.hold);
        EXPECT_EQ(a.m_strText, "abc") << c.what;
        EXPECT_EQ(a.m_nDisplayTime, c.time) << c.what;
        EXPECT_EQ(a.m_nCharaId, c.charaId) << c.what;
        EXPECT_EQ(a.m_bModal, c.modal) << c.what;
        EXPECT_EQ(a.m_bWaitKey, c.waitKey) << c.what;
        EXPECT_EQ(a.m_nModalFrames, c.frames) << c.what;
        EXPECT_EQ(a.m_bOpenSound, c.sound) << c.what;
        EXPECT_EQ(a.m_bNoOpening, c.hold) << c.what;
        // The delay is left out only for a continued message that also stops the game.
        EXPECT_EQ(a.m_bNoDelay, c.modal ? c.hold : 0) << c.what;
    }
    // 15 tenths of 6 frames each.
    EXPECT_EQ(GameWaitFrames(Cmd(18, 1, {{0, 15}})), 90);
}

}  // namespace

/*
 * Checks how conditions on statuses, flags and states are judged, and how the status operation
 * fetches its operand, computes, narrows and clamps the result and writes it. Tests build a
 * condition or a command record, run it on the fixture's actor and targets, and then look at
 * variables, character fields or the play. With reporting on, the flow pair tells the outcome: A
 * is 1 for a write and 2 for a refusal, B is the change that really took place, or 0. Steps within
 * one test often build on the values left by the steps before.
 */
#include <gtest/gtest.h>

#include <set>

#include "StatusTestEnv.h"
#include "base/Random.h"

namespace {

// Parameters of the status operation by index.
constexpr int LK = 0, LSCOPE = 1, LVAR = 2, LTARGET = 3, LSTATUS = 4, LFLOW = 5, OP = 6, RK = 7, CONST_ = 8,
              RA = 9, RB = 10, RSCOPE = 11, RVAR = 12, RTARGET = 13, RSTATUS = 14, RFLOW = 15, PERCENT = 16,
              HPMODE = 17, LCOORD = 20, LYREF = 22, REPORT = 24;
// Values of OP; 2, written below as a plain number, subtracts. A parameter that a record doesn't
// name is 0, so a record without OP sets. LK picks what is written: 0 a status or system value, 1
// a variable, 2 a flow variable. RK picks the operand: 0 the constant, 1 a random number, 2 a
// status or system value, 3 a variable.
constexpr int SET = 0, ADD = 1, MUL = 3, DIV = 4, MOD = 5, PCT = 6;

// Builds a condition of kind 4. Left source 0 reads a status or system value of the object, 1 a
// variable, whose scope and number the caller fills in afterwards. Compare 0 tests for equality
// and 6 for divisibility. With percent at 1 the value is a percentage of the status's base.
cCond StatusCond(int leftSource, int leftObj, int leftItem, int rightSource, int32_t value, int compare,
                 int percent = 0) {
    cCond c;
    c.m_nKind = 4;
    c.m_nLeftSource = static_cast<uint8_t>(leftSource);
    c.m_nLeftObj = static_cast<uint8_t>(leftObj);
    c.m_nLeftItem = static_cast<uint8_t>(leftItem);
    c.m_nRightSource = static_cast<uint8_t>(rightSource);
    c.m_nConst = value;
    c.m_nCompare = static_cast<uint8_t>(compare);
    c.m_nValueMode = static_cast<uint8_t>(percent);
    return c;
}

TEST_F(StatusTest, PercentagesOfAConditionTakeTheStatusBase) {
    struct Case {
        int status;
        int32_t hp, maxHp, defence;
        int compare;   // 2 >=, 5 <
        int want;
    };
    // With a base of 0 the 50 % for defence comes to 0, so the sign of the defence decides: 0 >= 0
    // holds, -1 >= 0 and 1 < 0 do not. Were max HP its base, the limit would be 100 and the first
    // defence case would fail.
    const Case kCases[] = {
        {STATUS_HP, 100, 200, 0, 2, 1},   // 50 % of max HP 200 is 100
        {STATUS_HP, 99, 200, 0, 2, 0},
        {STATUS_HP, 99, 200, 0, 5, 1},
        {STATUS_DEFENCE, 0, 200, 0, 2, 1},  // defence takes a base of 0
        {STATUS_DEFENCE, 0, 200, -1, 2, 0},
        {STATUS_DEFENCE, 0, 200, 1, 5, 0},
    };
    for (const Case& c : kCases) {
        actor->m_nHp = c.hp;
        actor->m_Def.m_nMaxHp = c.maxHp;
        actor->m_Def.m_nDefence = c.defence;
        const cCond cond = StatusCond(0, 0, c.status, 0, 50, c.compare, 1);
        EXPECT_EQ(EvalStatusCond(cond, actor, vars), c.want) << c.status << " " << c.hp << " " << c.defence;
    }
}

TEST_F(StatusTest, ConditionsOnVariablesSystemValuesAndNarrowStatuses) {
    g_SaveData.m_vVariables[7] = 12;
    Play().m_StageVars[3] = -4;
    // 44 is what remains of 300 in 8 bits (300 - 256), which the ID condition below relies on.
    actor->m_Def.m_cCharaId = 44;
    actor->m_Def.m_sEmblemNo = 300;   // beyond the editor's range: 16-bit comparison
    struct Case {
        cCond cond;
        int want;
    };
    cCond common = StatusCond(1, 0, 0, 0, 6, 6);   // common variable 7 divisible by 6
    common.m_nLeftVar = 7;
    cCond stage = StatusCond(1, 0, 0, 0, -4, 0);
    stage.m_nLeftScope = 1;
    stage.m_nLeftVar = 3;
    // Same variable and constant as the case before, but the right side becomes 0, and -4 is not
    // equal to 0.
    cCond stagePercent = stage;     // the percentage of a variable is 0
    stagePercent.m_nValueMode = 1;
    cCond id300 = StatusCond(0, 0, STATUS_ID, 0, 300, 0);   // 300 narrowed to 8 bits is 44
    cCond mark = StatusCond(0, 0, STATUS_MARK, 0, 300, 0);
    // The time of 500 comes from the fixture.
    cCond score = StatusCond(0, TARGET_SYSTEM, SYSVAL_TIME, 0, 500, 0);
    cCond outside = StatusCond(0, 0, 40, 0, 0, 1);   // an index beyond 16 holds
    // The condition fails although it compares with 0: a status the target doesn't have is not
    // read as 0.
    cCond sight = StatusCond(0, 1, STATUS_SIGHT, 0, 0, 0);   // target 1 is no hero
    const Case kCases[] = {
        {common, 1}, {stage, 1}, {stagePercent, 0}, {id300, 1}, {mark, 1}, {score, 1}, {outside, 1}, {sight, 0},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(EvalStatusCond(c.cond, actor, vars), c.want)
            << int(c.cond.m_nLeftSource) << " " << int(c.cond.m_nLeftItem);
    }
}

// Unlimited lives are a marker value, not a number to calculate with. Reads replace it, by 100 or
// by what the switch asks for, and writes leave it in place.
TEST_F(StatusTest, UnlimitedLivesReadAsHundredOrZeroAndRefuseWrites) {
    g_SaveData.m_nLives = LIVES_UNLIMITED;
    const cCond lives100 = StatusCond(0, TARGET_SYSTEM, SYSVAL_LIVES, 0, 100, 0);
    EXPECT_EQ(EvalStatusCond(lives100, actor, vars), 1);
    g_SystemData.m_bSwitch819 = 1;
    EXPECT_EQ(EvalStatusCond(lives100, actor, vars), 0);
    // Comparing with 0 as well shows that the condition itself fails under the switch; it does not
    // merely read another number, as the operand does.
    const cCond lives0 = StatusCond(0, TARGET_SYSTEM, SYSVAL_LIVES, 0, 0, 0);
    EXPECT_EQ(EvalStatusCond(lives0, actor, vars), 0) << "a lives condition fails under the switch";

    // As an operand: 0 under the switch, else 100.
    Run(StatusOp({{LK, 1}, {LVAR, 1}, {RK, 2}, {RTARGET, TARGET_SYSTEM}, {RSTATUS, SYSVAL_LIVES}}));
    EXPECT_EQ(g_SaveData.m_vVariables[1], 0);
    g_SystemData.m_bSwitch819 = 0;
    Run(StatusOp({{LK, 1}, {LVAR, 1}, {RK, 2}, {RTARGET, TARGET_SYSTEM}, {RSTATUS, SYSVAL_LIVES}}));
    EXPECT_EQ(g_SaveData.m_vVariables[1], 100);

    // 7 is no result the operation reports here, so both values must have been written by the
    // refused command.
    vars[0] = vars[1] = 7;
    Run(StatusOp({{LTARGET, TARGET_SYSTEM}, {LSTATUS, SYSVAL_LIVES}, {CONST_, 5}, {REPORT, 1}}));
    EXPECT_EQ(g_SaveData.m_nLives, LIVES_UNLIMITED);
    EXPECT_EQ(vars[0], 2);
    EXPECT_EQ(vars[1], 0);
    // With a real number of lives the write goes through: 3 + 200 is clamped to 99, and B gets the
    // true change of 96, not the 200 asked for.
    g_SaveData.m_nLives = 3;
    Run(StatusOp({{LTARGET, TARGET_SYSTEM}, {LSTATUS, SYSVAL_LIVES}, {OP, ADD}, {CONST_, 200}, {REPORT, 1}}));
    EXPECT_EQ(g_SaveData.m_nLives, 99);
    EXPECT_EQ(vars[0], 1);
    EXPECT_EQ(vars[1], 96);
}

TEST_F(StatusTest, StateConditionsOnAnEmptySlot) {
    cCond c;
    c.m_nKind = 6;
    c.m_nLeftObj = 3;   // slot 3 is empty
    struct Case {
        int test, compare, want;
    };
    // Just the existence test can be inverted for an empty slot. The others need a character to
    // look at and fail under either comparison.
    const Case kCases[] = {
        {4, 0, 0}, {4, 1, 1},   // exists: inverted by "でないなら"
        {0, 0, 0}, {0, 1, 0},   // facing left: false whatever the comparison
        {3, 1, 0},
    };
    for (const Case& k : kCases) {
        c.m_nLeftItem = static_cast<uint8_t>(k.test);
        c.m_nCompare = static_cast<uint8_t>(k.compare);
        EXPECT_EQ(actor->EvalStateCond(c), k.want) << k.test << " " << k.compare;
    }
    // Object 0 is the actor itself and 1 its first target, which is kept at index 0 of the target
    // list.
    c.m_nLeftObj = 1;
    c.m_nLeftItem = 4;
    c.m_nCompare = 0;
    EXPECT_EQ(actor->EvalStateCond(c), 1);
    // The request alone is enough: t1 is still in the play's list at this point.
    t1->m_bKillRequest = 1;
    EXPECT_EQ(actor->EvalStateCond(c), 0) << "a character made to vanish no longer exists";
    c.m_nLeftObj = 0;
    c.m_nLeftItem = 1;   // facing right
    EXPECT_EQ(actor->EvalStateCond(c), 1);
}

TEST_F(StatusTest, FlagConditionsReadTheCharacterAndTheStage) {
    cCond c;
    c.m_nKind = 5;
    c.m_nLeftObj = 1;
    c.m_nLeftItem = 5;   // scale
    c.m_nLeftVar = 1;
    EXPECT_EQ(actor->EvalCondRecord(c), 1);
    // As an unsigned byte -1 is 255, the value compared with below.
    t1->m_Def.m_cTransparent = -1;   // compared unsigned
    c.m_nLeftItem = 1;
    c.m_nLeftVar = 255;
    EXPECT_EQ(actor->EvalCondRecord(c), 1);
    c.m_nLeftItem = 0;   // "消滅" never holds
    c.m_nLeftVar = 0;
    EXPECT_EQ(actor->EvalCondRecord(c), 0);
    // For the system object the item numbers select stage settings instead of character flags;
    // item 1 is the vertical scroll mode.
    c.m_nLeftObj = TARGET_SYSTEM;
    g_StageData.m_nScrollModeY = 1;
    c.m_nLeftItem = 1;
    c.m_nLeftVar = 1;
    EXPECT_EQ(actor->EvalCondRecord(c), 1);
    // Put back by hand, because StatusTest saves the switches and the progress values but not the
    // stage data.
    g_StageData.m_nScrollModeY = 0;
}

TEST_F(StatusTest, ARandomRightSideDrawsFirstAndWithinEitherOrder) {
    cCond c = StatusCond(0, 3, STATUS_HP, 1, 0, 0);   // slot 3 is empty
    // The bounds are given the wrong way round on purpose, here and in the loop below.
    c.m_nRandLow = 10;
    c.m_nRandHigh = 5;
    Srand(77);
    // One draw from the same seed gives the state to compare with. If the draw were skipped for an
    // empty slot, later random numbers would depend on whether a target happens to exist.
    Rand();
    const unsigned afterOne = RandState();
    Srand(77);
    EXPECT_EQ(EvalStatusCond(c, actor, vars), 0);
    EXPECT_EQ(RandState(), afterOne) << "one number drawn although the left slot is empty";

    std::set<int32_t> seen;
    for (int i = 0; i < 200; ++i) {
        Run(StatusOp({{LK, 1}, {LVAR, 2}, {RK, 1}, {RA, 10}, {RB, 5}}));
        seen.insert(g_SaveData.m_vVariables[2]);
    }
    // Both bounds can be drawn, and nothing outside them.
    EXPECT_EQ(seen, (std::set<int32_t>{5, 6, 7, 8, 9, 10}));
}

TEST_F(StatusTest, ValueOperationsOnVariablesSaturateAndSkipZeroDivisors) {
    struct Case {
        int32_t start;
        int op;
        int32_t operand;
        int percent;
        int32_t want;
    };
    // 65536 * 65536 is 2^32, which would wrap to 0 in 32 bits, so the clamp has to act on the wide
    // product. A zero divisor leaves the variable as it was, and a remainder takes the sign of the
    // dividend, so -7 and 3 give -1.
    const Case kCases[] = {
        {999999, MUL, 999999, 0, 999999},     // beyond 32 bits: the maximum, not a wrapped value
        {65536, MUL, 65536, 0, 999999},
        {-999999, MUL, 999999, 0, -999999},
        {7, DIV, 0, 0, 7},
        {7, MOD, 0, 0, 7},
        {-7, MOD, 3, 0, -1},
        {7, PCT, 50, 0, 4},                   // 3.5 rounded away from zero
        {10, SET, 50, 1, 5},                  // the operand as a percentage of the value
        {10, ADD, 999999, 0, 999999},
    };
    for (const Case& c : kCases) {
        g_SaveData.m_vVariables[4] = c.start;
        Run(StatusOp({{LK, 1}, {LVAR, 4}, {OP, c.op}, {CONST_, c.operand}, {PERCENT, c.percent}}));
        EXPECT_EQ(g_SaveData.m_vVariables[4], c.want) << c.start << " op " << c.op << " " << c.operand;
    }
    Play().m_StageVars[9] = 3;
    // Target and operand are the same stage variable, and 3 + 3 = 6 shows that the operand is read
    // before the write.
    Run(StatusOp({{LK, 1}, {LSCOPE, 1}, {LVAR, 9}, {OP, ADD}, {RK, 3}, {RVAR, 9}, {RSCOPE, 1}}));
    EXPECT_EQ(Play().m_StageVars[9], 6);
}

TEST_F(StatusTest, CharacterStatusesNarrowAndClampToTheirFields) {
    struct Case {
        int status, op;
        int32_t operand;
        int32_t want;
    };
    // Narrowing comes before the clamp: 300 becomes 300 - 256 = 44 as an ID, and 70000 becomes
    // 70000 - 65536 = 4464 as a mark, which is then cut to 119. A clamped write still counts as a
    // success, so A is 1 in each case.
    const Case kCases[] = {
        {STATUS_ID, SET, 300, 44},      // the operand narrowed to 8 bits first
        {STATUS_Z, SET, 9, 7},
        {STATUS_IMPACT, SET, -25, -20},
        {STATUS_IMPACT_DEF, ADD, 300, 20},
        {STATUS_MARK, SET, 70000, 119},   // 70000 is 4464 in 16 bits
        {STATUS_STOP, SET, 50, 50},
        {STATUS_POWER, 2, 5, -5},
        {STATUS_DEFENCE, SET, -5, 0},
        {STATUS_SCORE, SET, 1234567, 999999},
    };
    for (const Case& c : kCases) {
        vars[0] = vars[1] = 0;
        // The power case subtracts 5, so it needs a known start to end at -5.
        t1->m_Def.m_nPower = 0;
        Run(StatusOp({{LTARGET, 1}, {LSTATUS, c.status}, {OP, c.op}, {CONST_, c.operand}, {REPORT, 1}}));
        int32_t v = 0;
        ASSERT_TRUE(ReadCharaStatus(*t1, c.status, 0, v));
        EXPECT_EQ(v, c.want) << c.status;
        EXPECT_EQ(vars[0], 1) << c.status;
    }
    // The stop status of 50 is kept as a brake per sub-step: 50 * 0.01 = 0.5, divided by the
    // square of the sub-steps. Reading the status turns it back into 50.
    EXPECT_DOUBLE_EQ(t1->m_dBrake, 50 * 0.01 / g_StageData.m_dSubStepsSq);

    // Sight belongs to heroes only.
    vars[0] = vars[1] = 9;
    // t1 is a plain stage character, so the write is refused with A = 2 and B = 0.
    Run(StatusOp({{LTARGET, 1}, {LSTATUS, STATUS_SIGHT}, {CONST_, 4}, {REPORT, 1}}));
    EXPECT_EQ(vars[0], 2);
    EXPECT_EQ(vars[1], 0);
}

TEST_F(StatusTest, AnEmptySlotOrAnInvincibleTargetReportsFailure) {
    vars[0] = vars[1] = 7;
    Run(StatusOp({{LTARGET, 3}, {LSTATUS, STATUS_HP}, {CONST_, 1}, {REPORT, 1}}));
    EXPECT_EQ(vars[0], 2);
    EXPECT_EQ(vars[1], 0);
    vars[0] = vars[1] = 7;
    Run(StatusOp({{LTARGET, 3}, {LSTATUS, STATUS_HP}, {CONST_, 1}}));
    EXPECT_EQ(vars[0], 7) << "no report without the switch";
    t1->m_Def.m_cInvincible = 1;
    // With parameter 19 set, an invincible target is refused like an empty slot, and its HP stays
    // at 100.
    Run(StatusOp({{LTARGET, 1}, {LSTATUS, STATUS_HP}, {CONST_, 1}, {19, 1}, {REPORT, 1}}));
    EXPECT_EQ(t1->m_nHp, 100);
    EXPECT_EQ(vars[0], 2);
    // An operand read from an empty slot fails the same way.
    vars[0] = 7;
    // Here the destination is fine and slot 4, the source, is empty.
    Run(StatusOp({{LK, 1}, {LVAR, 1}, {RK, 2}, {RTARGET, 4}, {RSTATUS, STATUS_HP}, {REPORT, 1}}));
    EXPECT_EQ(vars[0], 2);
}

TEST_F(StatusTest, FlowVariableAReportsInTheOrderOfTheSwitch) {
    for (int clears : {0, 1}) {
        g_SystemData.m_bResultClearsB = clears;
        vars[0] = 10;
        vars[1] = 0;
        Run(StatusOp({{LK, 2}, {LFLOW, 1}, {OP, ADD}, {CONST_, 5}, {REPORT, 1}}));
        EXPECT_EQ(vars[0], 1);
        // The sum is 10 + 5 = 15 in A, but the report needs A too. With the switch at 0 A already
        // holds the report when the change is taken, so B is 1 - 10 = -9. With it set, B gets the
        // true change of 5.
        EXPECT_EQ(vars[1], clears ? 5 : -9);
        vars[0] = 0;
        vars[1] = 10;
        Run(StatusOp({{LK, 2}, {LFLOW, 2}, {OP, ADD}, {CONST_, 5}, {REPORT, 1}}));
        EXPECT_EQ(vars[0], 1);
        // B held 15 for a moment; the reported change then takes its place, so with reporting on a
        // sum written to B does not survive.
        EXPECT_EQ(vars[1], 5) << "on B both orders agree";
    }
    // The null pointer stands for an actor without a running flow. The fixture's pair must stay
    // untouched even though it is the play's current one.
    vars[0] = 3;
    DoStatusOperation(actor, StatusOp({{LK, 2}, {LFLOW, 1}, {CONST_, 5}, {REPORT, 1}}), nullptr);
    EXPECT_EQ(vars[0], 3) << "no flow: nothing written";
}

TEST_F(StatusTest, HpAndItsMaximumAndTheDefeatThatFollows) {
    t1->m_Def.m_nMaxHp = 200;
    t1->m_nHp = 150;
    // 50 % of 200 is 100, and 150 + 100 is cut to 200, so B reports a change of 50.
    Run(StatusOp({{LTARGET, 1}, {LSTATUS, STATUS_HP}, {OP, ADD}, {CONST_, 50}, {HPMODE, 1}, {REPORT, 1}}));
    EXPECT_EQ(t1->m_nHp, 200) << "50 % of the maximum, clamped to it";
    EXPECT_EQ(vars[1], 50);
    Run(StatusOp({{LTARGET, 1}, {LSTATUS, STATUS_HP}, {OP, 2}, {CONST_, 50}, {HPMODE, 2}}));
    EXPECT_EQ(t1->m_nHp, 100) << "50 % of the current value";
    // Lowering the maximum pulls HP down with it. B reports the change of the maximum, 60 - 200 =
    // -140, not that of HP.
    Run(StatusOp({{LTARGET, 1}, {LSTATUS, STATUS_MAX_HP}, {CONST_, 60}, {REPORT, 1}}));
    EXPECT_EQ(t1->m_Def.m_nMaxHp, 60);
    EXPECT_EQ(t1->m_nHp, 60);
    EXPECT_EQ(vars[1], -140);
    EXPECT_EQ(Play().m_bCheckHp, 0);

    // A maximum of 0 takes HP to 0 as well, which asks the play for a defeat check; the character
    // is removed later, by ResolveDefeats.
    Run(StatusOp({{LTARGET, 1}, {LSTATUS, STATUS_MAX_HP}, {CONST_, 0}}));
    EXPECT_EQ(t1->m_nHp, 0);
    EXPECT_EQ(Play().m_bCheckHp, 1);
    const size_t before = Play().m_Charas.size();
    // The play's list owns t1, so t1 must not be used after this call.
    Play().ResolveDefeats();
    EXPECT_EQ(Play().m_Charas.size(), before - 1) << "the target was defeated";
    EXPECT_EQ(actor->m_vTargets[0], nullptr);

    // The actor's own HP leaves the check to its behaviour step.
    Play().m_bCheckHp = 0;
    Run(StatusOp({{LSTATUS, STATUS_HP}, {CONST_, 0}}));
    EXPECT_EQ(actor->m_nHp, 0);
    EXPECT_EQ(Play().m_bCheckHp, 0);
}

TEST_F(StatusTest, SystemValuesClampAndScrollSpeedsReachTheAxes) {
    g_StageData.m_nScrollModeX = 1;
    Run(StatusOp({{LTARGET, TARGET_SYSTEM}, {LSTATUS, SYSVAL_SCROLL_X}, {CONST_, 900}}));
    EXPECT_EQ(g_StageData.m_nAutoScrollX, 480);
    // The setting counts in tenths of a dot: 900 is cut to 480, which makes 48 dots, spread over
    // the sub-steps.
    EXPECT_DOUBLE_EQ(Play().m_ScrollX.m_dAutoSpeed, 48.0 / g_StageData.m_dSubSteps);
    EXPECT_EQ(Play().m_ScrollX.m_bAutoScroll, 1);
    // Speed and mode go back to 0, the speed while the mode still allows it to be set through the
    // operation.
    Run(StatusOp({{LTARGET, TARGET_SYSTEM}, {LSTATUS, SYSVAL_SCROLL_X}, {CONST_, 0}}));
    g_StageData.m_nScrollModeX = 0;
    // 500 + 900 is cut to 999.
    Run(StatusOp({{LTARGET, TARGET_SYSTEM}, {LSTATUS, SYSVAL_TIME}, {OP, ADD}, {CONST_, 900}}));
    EXPECT_EQ(Play().m_nTimeLeft, 999);
    Play().m_bNoTimeLimit = 1;
    // The constant 5 must be ignored, as RK asks for the time; it would show up in the variable
    // otherwise.
    Run(StatusOp({{LK, 1}, {LVAR, 1}, {CONST_, 5}, {RK, 2}, {RTARGET, TARGET_SYSTEM}, {RSTATUS, SYSVAL_TIME}}));
    EXPECT_EQ(g_SaveData.m_vVariables[1], 0) << "no time limit: the time reads 0";
    Run(StatusOp({{LTARGET, TARGET_SYSTEM}, {LSTATUS, SYSVAL_SCORE}, {CONST_, -5}}));
    EXPECT_EQ(g_SaveData.m_nScore, 0);
}

// Positions: a 32 x 32 character; the camera at (100, 40); the stage starts at map dot 320.
TEST_F(StatusTest, PositionsReadAndWriteInTheThreeCoordinateKinds) {
    Play().m_ScrollX.m_dPos = 100;
    Play().m_ScrollY.m_dPos = 40;
    // Under either setting of the switch a read must give back the very value that was written, so
    // both directions have to shift by the same amount.
    for (int blocks : {0, 1}) {
        g_SystemData.m_bWarpStageBlocksStatus = blocks;
        struct Case {
            int kind, yRef;
            int32_t value;
        };
        const Case kCases[] = {
            {COORD_SCREEN, 0, 320}, {COORD_SCREEN, 1, 300}, {COORD_STAGE, 0, 400}, {COORD_STAGE, 1, 240},
        };
        for (const Case& c : kCases) {
            SCOPED_TRACE(testing::Message() << "blocks " << blocks << " kind " << c.kind << " yRef " << c.yRef);
            EXPECT_EQ(SetCharaPosX(c.value, actor, c.kind), 1);
            int32_t x = 0;
            ASSERT_EQ(GetCharaPosX(x, actor, c.kind, nullptr), 1);
            EXPECT_EQ(x, c.value);
            EXPECT_EQ(SetCharaPosY(c.value, actor, c.kind, c.yRef), 1);
            int32_t y = 0;
            ASSERT_EQ(GetCharaPosY(y, actor, c.kind, c.yRef, nullptr), 1);
            EXPECT_EQ(y, c.value);
        }
    }
    // A screen X of 320 is the centre at 320: the left at 304 on the screen, 404 on the map.
    g_SystemData.m_bWarpStageBlocksStatus = 0;
    SetCharaPosX(320, actor, COORD_SCREEN);
    EXPECT_EQ(actor->m_rcScreen[0], 304);
    EXPECT_DOUBLE_EQ(actor->m_dX, 404);

    // Relative: the write moves by the value; the read is the distance between the centres.
    const double x0 = actor->m_dX, y0Rel = actor->m_dY;
    // The base is the actor's present place, 404, so this leaves its left edge at 452.
    EXPECT_EQ(SetCharaPosX(48, actor, COORD_RELATIVE), 1);
    EXPECT_DOUBLE_EQ(actor->m_dX, x0 + 48);
    int32_t rel = 0;
    ASSERT_EQ(GetCharaPosX(rel, t1, COORD_RELATIVE, actor), 1);
    EXPECT_EQ(rel, t1->ScreenCentreX() - actor->ScreenCentreX());
    g_SystemData.m_bWarpStageBlocksStatus = 1;
    EXPECT_EQ(SetCharaPosY(-16, actor, COORD_RELATIVE, 0), 1);
    EXPECT_DOUBLE_EQ(actor->m_dY, y0Rel - 16) << "a relative value is not lowered under the switch";
    g_SystemData.m_bWarpStageBlocksStatus = 0;
    // A relative read needs a second character to measure from, and each call needs the one it
    // works on; 0 means that nothing was read or moved.
    EXPECT_EQ(GetCharaPosX(rel, t1, COORD_RELATIVE, nullptr), 0);
    EXPECT_EQ(GetCharaPosY(rel, nullptr, COORD_SCREEN, 0, actor), 0);
    EXPECT_EQ(SetCharaPosX(0, nullptr, COORD_SCREEN), 0);

    // The status operation reads the screen centre and writes through the warp.
    Run(StatusOp({{LSTATUS, STATUS_X}, {OP, ADD}, {CONST_, 10}, {LCOORD, COORD_SCREEN}, {REPORT, 1}}));
    // The centre was at 320, went to 368 by the relative move of 48, and gains 10 here.
    EXPECT_EQ(actor->ScreenCentreX(), 378);
    EXPECT_EQ(vars[0], 1);
    EXPECT_EQ(vars[1], 10);
    Run(StatusOp({{LSTATUS, STATUS_Y}, {CONST_, 300}, {LCOORD, COORD_SCREEN}, {LYREF, 1}}));
    // With LYREF at 1 the Y value lies 15 dots above the bottom of the screen rectangle.
    EXPECT_EQ(actor->m_rcScreen[3] - 15, 300);
}

TEST_F(StatusTest, APositionWriteIntoAWallKeepsThePlaceAndReportsTwo) {
    // A solid block at map cell (25, 20), left of the actor's row.
    Put(25, 20, 1);
    const double x0 = actor->m_dX, y0 = actor->m_dY;
    // The value is a centre in stage dots: cell 25 begins at map dot 25 * 32 = 800, less the
    // stage's start of 320, plus half the width of 16. The left edge would land on 800, right on
    // the block. The result 2 means refused, with neither coordinate changed.
    EXPECT_EQ(SetCharaPosX(800 - 320 + 16, actor, COORD_STAGE), 2);
    EXPECT_DOUBLE_EQ(actor->m_dX, x0);
    EXPECT_DOUBLE_EQ(actor->m_dY, y0);
    // Cleared first, so the 2 checked below can come from nothing but this operation.
    vars[0] = 0;
    Run(StatusOp({{LSTATUS, STATUS_X}, {CONST_, 800 - 320 + 16}, {LCOORD, COORD_STAGE}}));
    EXPECT_EQ(vars[0], 2) << "A = 2 without the report switch";
    EXPECT_EQ(SetCharaPosX(-5000, actor, COORD_STAGE), 2) << "outside the stage";
}

}  // namespace

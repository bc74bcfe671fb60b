/*
 * Checks the value arithmetic and the path by which an arrange rewrites one parameter of a
 * command. The first two tests run tables of cases through the 32-, 16- and 8-bit forms of the
 * arithmetic. The fixture then supplies the parameter table, variables and ranges that
 * ApplyArrange reads, and its tests show how the work goes: a variable gives the operand, the row
 * picks the member and its range, and the result is stored, clamped or refused. The last test pins
 * the contents of the table itself.
 */
#include "records/Arrange.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "base/Log.h"
#include "records/CmdParamTable.h"
#include "support/LogCapture.h"
#include "support/FlowTestEnv.h"

namespace {

// BIG * BIG is 999998000001, far beyond 32 bits, so the product cases pass only if the clamp sees
// the true product and not a wrapped one.
constexpr int32_t BIG = 999999;

// The table rows follow this field order: {7, 2, VALUE_OP_DIV, -BIG, BIG, 3} starts at 7, divides
// by 2 within -BIG to BIG and expects 3.
struct OpCase {
    int32_t value, operand, op, min, max, expected;
};

// Division and remainder truncate toward zero: -7 / 2 gives -3 and -7 mod 3 gives -1. A zero
// divisor or an unknown operation leaves the value alone, but the clamp still runs. INT_MIN / -1
// would be 2147483648, one above INT_MAX, which plain 32-bit division cannot represent.
TEST(ValueOp, IntegerOperationsClampAndNeverOverflow) {
    const OpCase kCases[] = {
        {5, 7, VALUE_OP_SET, -BIG, BIG, 7},
        {BIG, 1, VALUE_OP_ADD, -BIG, BIG, BIG},
        {INT_MAX, 1, VALUE_OP_ADD, INT_MIN, INT_MAX, INT_MAX},
        {INT_MIN, 1, VALUE_OP_SUB, INT_MIN, INT_MAX, INT_MIN},
        {BIG, BIG, VALUE_OP_MUL, -BIG, BIG, BIG},           // the 32-bit product turns negative
        {BIG, 4295, VALUE_OP_MUL, -BIG, BIG, BIG},          // the 32-bit product wraps to +28409
        {-BIG, BIG, VALUE_OP_MUL, -BIG, BIG, -BIG},
        {0, -5, VALUE_OP_MUL, -BIG, BIG, 0},
        {-6, -7, VALUE_OP_MUL, -BIG, BIG, 42},
        {7, 2, VALUE_OP_DIV, -BIG, BIG, 3},
        {-7, 2, VALUE_OP_DIV, -BIG, BIG, -3},
        {5, 0, VALUE_OP_DIV, 0, 3, 3},                      // left as it was, then clamped
        {INT_MIN, -1, VALUE_OP_DIV, INT_MIN, INT_MAX, INT_MAX},
        {-7, 3, VALUE_OP_MOD, -BIG, BIG, -1},
        {7, -3, VALUE_OP_MOD, -BIG, BIG, 1},
        {5, 0, VALUE_OP_MOD, -BIG, BIG, 5},
        {INT_MIN, -1, VALUE_OP_MOD, INT_MIN, INT_MAX, 0},
        {5, 50, VALUE_OP_PERCENT, -BIG, BIG, 3},            // 2.5 rounds away from zero
        {-5, 50, VALUE_OP_PERCENT, -BIG, BIG, -3},
        {50000, 50000, VALUE_OP_PERCENT, -BIG, BIG, BIG},   // the 32-bit product is negative
        {200, 150, VALUE_OP_PERCENT, -BIG, BIG, 300},
        {5, 7, 9, 0, 3, 3},                                 // no such operation
        {-4, 0, VALUE_OP_ADD, 1, 10, 1},
    };
    for (const OpCase& c : kCases) {
        int32_t v = c.value;
        ApplyValueOp(&v, c.operand, c.op, c.min, c.max);
        EXPECT_EQ(v, c.expected) << c.value << " op " << c.op << " " << c.operand;
    }
    // The returned and the stored value differ once the clamp takes hold: 5 + 10 returns 15 while
    // v becomes 8.
    int32_t v = 5;
    EXPECT_EQ(ApplyValueOp(&v, 10, VALUE_OP_ADD, 0, 8), 15);  // the value before the clamp
    EXPECT_EQ(v, 8);
}

TEST(ValueOp, NarrowFormsSaturateAtTheirRanges) {
    // 30000 + 30000 is 60000, which would wrap to -5536 in 16 bits and pass the range check, so
    // the limits have to be applied before the result is narrowed.
    const OpCase kShort[] = {
        {30000, 30000, VALUE_OP_ADD, SHRT_MIN, SHRT_MAX, SHRT_MAX},
        {-30000, 30000, VALUE_OP_SUB, SHRT_MIN, SHRT_MAX, SHRT_MIN},
        {200, 200, VALUE_OP_MUL, -1000, 1000, 1000},
        {SHRT_MIN, -1, VALUE_OP_DIV, SHRT_MIN, SHRT_MAX, SHRT_MAX},
        {SHRT_MIN, -1, VALUE_OP_MOD, SHRT_MIN, SHRT_MAX, 0},
        {9, 0, VALUE_OP_DIV, 0, 200, 9},
        {-5, 50, VALUE_OP_PERCENT, -200, 200, -3},
    };
    for (const OpCase& c : kShort) {
        int16_t v = static_cast<int16_t>(c.value);
        ShortArith(&v, static_cast<int16_t>(c.operand), c.op, static_cast<int16_t>(c.min), static_cast<int16_t>(c.max));
        EXPECT_EQ(v, c.expected) << c.value << " op " << c.op << " " << c.operand;
    }
    // -128 divided by -1 is 128, which wraps back to -128 in a byte; a clamp after that would give
    // -20 instead of the expected 20.
    const OpCase kByte[] = {
        {100, 100, VALUE_OP_ADD, 0, 8, 8},
        {-128, -1, VALUE_OP_MUL, -128, 127, 127},
        {-128, -1, VALUE_OP_DIV, -20, 20, 20},
        {7, 0, VALUE_OP_MOD, 0, 99, 7},
        {5, 50, VALUE_OP_PERCENT, 0, 40, 3},
    };
    for (const OpCase& c : kByte) {
        // The casts lose nothing as long as the table's values, operands and limits fit in a byte;
        // a new row has to keep to that.
        int8_t v = static_cast<int8_t>(c.value);
        ByteArith(&v, static_cast<int8_t>(c.operand), c.op, static_cast<int8_t>(c.min), static_cast<int8_t>(c.max));
        EXPECT_EQ(v, c.expected) << c.value << " op " << c.op << " " << c.operand;
    }
}

class ArrangeTest : public FlowRecordTest {
protected:
    void SetUp() override {
        FlowRecordTest::SetUp();
        BuildCmdParamTable();
        commonVar.assign(10, 0);
        charaVar.assign(4, 0);
        for (int i = 0; i < FORMATION_RANGE_ROWS; ++i) formation[i] = {"", 0, 100, 0};
        // Row 9 alone differs from the other formation rows, so a result held at 5 tells that this
        // row was the one looked up.
        formation[9] = {"", -5, 5, 0};
        for (int i = 0; i < SHOT_MOVE_RANGE_ROWS; ++i) shotMove[i] = {"", 0, 50, 0};
        // The environment holds pointers to the fixture's own members, so a test may change a
        // variable after SetUp and the next ApplyArrange reads the new value.
        env.pCommonVar = &commonVar;
        env.pCharaVar = &charaVar;
        env.pFlowA = &flowA;
        env.pFlowB = &flowB;
        env.pFormationRanges = formation;
        env.pShotMoveRanges = shotMove;
        env.palettes.nItems[0] = 3;
    }

    static cCmdRecord Command(int family, int kind, std::initializer_list<int32_t> params = {}) {
        cCmdRecord c;
        c.m_nFamily = static_cast<uint8_t>(family);
        c.m_nKind = static_cast<uint8_t>(kind);
        c.m_vParam = params;
        return c;
    }
    // Command alone leaves m_pShot empty; tests that touch shot members need the part created
    // here.
    static cCmdRecord Shot(int kind) {
        cCmdRecord c = Command(0, kind);
        NewEdShot(c.m_pShot);
        return c;
    }

    CheckedVector<int32_t> commonVar, charaVar;
    int32_t flowA = 0, flowB = 0;
    LabelRange formation[FORMATION_RANGE_ROWS];
    LabelRange shotMove[SHOT_MOVE_RANGE_ROWS];
    cArrangeEnv env;
};

// An arrange lists kind, row, operation, operand source and variable number. Source 0 reads the
// common variables, source 3 the flow variables, where 1 is flowA and 2 is flowB. Here 4 +
// commonVar[3] is 204, which ends at 127.
TEST_F(ArrangeTest, ChangesTheRowWithinItsRange) {
    cCmdRecord shot = Shot(11);
    shot.m_pShot->m_nCount = 4;
    commonVar[3] = 200;
    ApplyArrange(shot, {11, 5, VALUE_OP_ADD, 0, 3}, env);
    EXPECT_EQ(shot.m_pShot->m_nCount, 127);

    // Variable 0 is no operand.
    shot.m_pShot->m_nCount = 4;
    ApplyArrange(shot, {11, 5, VALUE_OP_ADD, 0, 0}, env);
    EXPECT_EQ(shot.m_pShot->m_nCount, 4);

    cCmdRecord sword = Shot(12);
    sword.m_pShot->m_nPower = BIG;
    commonVar[1] = BIG;
    ApplyArrange(sword, {12, 2, VALUE_OP_MUL, 0, 1}, env);
    EXPECT_EQ(sword.m_pShot->m_nPower, BIG);

    // An 8-bit member keeps a signed value in its byte.
    flowB = -5;
    ApplyArrange(shot, {11, 29, VALUE_OP_SET, 3, 2}, env);
    // The cast reads the stored byte as signed, so the comparison holds even if the member's type
    // is unsigned, where -5 would read as 251.
    EXPECT_EQ(static_cast<int8_t>(shot.m_pShot->m_nImpact), -5);
}

// A row beyond the kind's range list is a bad index of that list: the report line and the close
// request, and the command stays as it was.
TEST_F(ArrangeTest, ARowBeyondTheRangeListIsABadIndexAndChangesNothing) {
    const int size = static_cast<int>(cCmdParamTable[11].size());
    ASSERT_GT(size, 0);
    commonVar[1] = 7;
    // The first row past the end and the one before the start. Variable 1 holds 7, a usable
    // operand, so it is the row that stops the arrange.
    for (int row : {size, -1}) {
        LogCapture log;
        // Cleared for each row so that the 1 checked below comes from this call; the reset after
        // the loop keeps the request from reaching other tests, one of which expects 0.
        g_bClosing = 0;
        cCmdRecord shot = Shot(11);
        shot.m_pShot->m_nGraphic = 2;
        ApplyArrange(shot, {11, row, VALUE_OP_SET, 0, 1}, env);
        EXPECT_EQ(g_bClosing.load(), 1) << row;
        const std::string line = "err V[" + std::to_string(row) + "] ( " + std::to_string(size) + " , 24 )";
        EXPECT_NE(log.Contents().find(line), std::string::npos) << log.Contents();
        EXPECT_EQ(shot.m_pShot->m_nGraphic, 2) << row;
    }
    g_bClosing = 0;
}

TEST_F(ArrangeTest, FormationAndMovementRowsTakeTheDefinitionsRange) {
    cCmdRecord shot = Shot(11);
    shot.m_pShot->m_nFormation = 3;
    commonVar[2] = 100;
    ApplyArrange(shot, {11, 2, VALUE_OP_SET, 0, 2}, env);
    // 100 is cut to 5, the maximum of formation row 9, not to the 100 that the other rows allow.
    EXPECT_EQ(shot.m_pShot->m_nFormationParam[0], 5);
    shot.m_pShot->m_nMoveKind = 9;
    ApplyArrange(shot, {11, 18, VALUE_OP_SET, 0, 2}, env);
    EXPECT_EQ(shot.m_pShot->m_nMoveParam[2], 50);
}

TEST_F(ArrangeTest, StopsWithoutChangingTheCommand) {
    commonVar[1] = 5;
    // A sound beyond the Sound list.
    cCmdRecord sound = Command(0, 35, {7});
    ApplyArrange(sound, {35, 0, VALUE_OP_SET, 0, 1}, env);
    EXPECT_EQ(sound.m_vParam[0], 5);
    // The first index past the list. An index that fails such a check is refused, not clamped, so
    // the earlier 5 stays.
    commonVar[1] = static_cast<int32_t>(kListSize);
    ApplyArrange(sound, {35, 0, VALUE_OP_SET, 0, 1}, env);
    EXPECT_EQ(sound.m_vParam[0], 5);

    // The arrange itself has no accessors; another kind is not reached.
    cCmdRecord arrange = Command(0, 38, {1, 2, 3, 4, 5});
    ApplyArrange(arrange, {38, 0, VALUE_OP_SET, 0, 1}, env);
    EXPECT_EQ(arrange.m_vParam[0], 1);
    ApplyArrange(sound, {36, 0, VALUE_OP_SET, 0, 1}, env);
    EXPECT_EQ(sound.m_vParam[0], 5);

    // A shot command without its shot part, and a row beyond the kind's list whose operand stops first.
    cCmdRecord bare = Command(0, 11);
    ApplyArrange(bare, {11, 5, VALUE_OP_SET, 0, 1}, env);
    EXPECT_FALSE(bare.m_pShot);
    cCmdRecord shot = Shot(11);
    // Variable 0 and source 9 yield no operand, and that is settled before the row is looked up.
    // So neither bad row raises the close request, unlike in the test for rows beyond the list.
    ApplyArrange(shot, {11, 32, VALUE_OP_SET, 0, 0}, env);
    ApplyArrange(shot, {11, -1, VALUE_OP_SET, 9, 1}, env);
    EXPECT_EQ(g_bClosing.load(), 0);

    // Item numbers: none refuses every value; the common palette holds 3 items.
    shot.m_pShot->m_nItemNo = 1;
    ApplyArrange(shot, {11, 31, VALUE_OP_SET, 0, 1}, env);
    EXPECT_EQ(shot.m_pShot->m_nItemNo, 1);
    shot.m_pShot->m_nItemSource = 1;
    commonVar[1] = 2;
    ApplyArrange(shot, {11, 31, VALUE_OP_SET, 0, 1}, env);
    EXPECT_EQ(shot.m_pShot->m_nItemNo, 2);
    commonVar[1] = 3;
    ApplyArrange(shot, {11, 31, VALUE_OP_SET, 0, 1}, env);
    EXPECT_EQ(shot.m_pShot->m_nItemNo, 2);

    // A graphic change's number: a dedicated bitmap's (graphic kind 4) inside the bitmap list, a
    // sheet's (kind 1) inside its 120 cells; a number outside is refused and number 1 stays.
    struct GraphicCase {
        int32_t kind, value, kept;
    };
    const auto bitmaps = static_cast<int32_t>(kListSize);
    const GraphicCase kGraphics[] = {
        {4, 150, 150}, {4, bitmaps - 1, bitmaps - 1}, {4, bitmaps, 1}, {1, 150, 1}, {1, 119, 119},
    };
    for (const GraphicCase& g : kGraphics) {
        cCmdRecord graphic = Command(0, 26, {g.kind, 1, 0});
        commonVar[1] = g.value;
        ApplyArrange(graphic, {26, 0, VALUE_OP_SET, 0, 1}, env);
        EXPECT_EQ(graphic.m_vParam[1], g.kept) << "kind " << g.kind << ", number " << g.value;
    }

    // The status operation's left character variable must exist.
    cCmdRecord status = Command(0, 22);
    status.m_vParam.assign(25, 0);
    // The fixture has 4 character variables, numbered 0 to 3, so 4 is refused and 3 is accepted.
    // Row 0 writes parameter 2, hence the full list of 25.
    commonVar[1] = 4;
    ApplyArrange(status, {22, 0, VALUE_OP_SET, 0, 1}, env);
    EXPECT_EQ(status.m_vParam[2], 0);
    commonVar[1] = 3;
    ApplyArrange(status, {22, 0, VALUE_OP_SET, 0, 1}, env);
    EXPECT_EQ(status.m_vParam[2], 3);
}

// A lifetime row ("存在時間") writes the lifetime, a distance row ("飛距離") the range, whatever
// the kind: a summon reads only the lifetime.
TEST_F(ArrangeTest, LifetimeRowsWriteTheLifetimeAndDistanceRowsTheRange) {
    struct Case {
        int kind, row;
        bool lifetime;
    };
    const Case kCases[] = {{11, 23, false}, {11, 25, true}, {14, 1, true}, {15, 1, true}};
    commonVar[2] = 5;
    for (const Case& c : kCases) {
        cCmdRecord cmd = Shot(c.kind);
        // Range 7, lifetime 20 and the written 5 all differ, so a write to the wrong member fails
        // one of the two checks.
        cmd.m_pShot->m_nRange = 7;
        cmd.m_pShot->m_nLifetime = 20;
        ApplyArrange(cmd, {c.kind, c.row, VALUE_OP_SET, 0, 2}, env);
        EXPECT_EQ(cmd.m_pShot->m_nLifetime, c.lifetime ? 5 : 20) << c.kind << "/" << c.row;
        EXPECT_EQ(cmd.m_pShot->m_nRange, c.lifetime ? 7 : 5) << c.kind << "/" << c.row;
    }
}

TEST_F(ArrangeTest, ItemCommandsAndListsInOrder) {
    // Item kind 2 is the stage clear, flow kind 17.
    cCmdRecord clear = Command(1, 2);
    clear.m_vParam.assign(11, 0);
    flowA = 7;
    ApplyArrange(clear, {17, 0, VALUE_OP_SET, 3, 1}, env);
    EXPECT_EQ(clear.m_vParam[1], 7);

    // The order matters: set then multiply gives 7 * 7 = 49, while the reverse would end at 7.
    ArrangeList list;
    list.push_back({17, 0, VALUE_OP_SET, 3, 1});
    list.push_back({17, 0, VALUE_OP_MUL, 3, 1});
    ApplyCharaArranges(clear, env, list);
    EXPECT_EQ(clear.m_vParam[1], 49);
    ApplyFlowArranges(clear, env, nullptr);
    EXPECT_EQ(clear.m_vParam[1], 49);
    // The list begins with a set, so running it again on 49 gives 49 and not 343.
    ApplyFlowArranges(clear, env, &list);
    EXPECT_EQ(clear.m_vParam[1], 49);
}

// Building twice must not add rows: the totals are those of a single build. The outer index is the
// flow kind, and kinds without adjustable rows keep an empty list.
TEST(CmdParamTable, RowsAsListed) {
    BuildCmdParamTable();
    BuildCmdParamTable();
    ASSERT_EQ(cCmdParamTable.size(), 40u);
    size_t rows = 0, kinds = 0;
    for (const auto& list : cCmdParamTable) {
        rows += list.size();
        kinds += !list.empty();
    }
    EXPECT_EQ(rows, 137u);
    EXPECT_EQ(kinds, 26u);
    EXPECT_EQ(cCmdParamTable[11].size(), 32u);
    EXPECT_TRUE(cCmdParamTable[38].empty());
    EXPECT_EQ(cCmdParamTable[11][0].label, "グラフィック");
    EXPECT_EQ(cCmdParamTable[11][0].max, 120);
    EXPECT_EQ(cCmdParamTable[26][0].label, "グラフィック");
    EXPECT_EQ(cCmdParamTable[26][0].max, 999);
    EXPECT_EQ(cCmdParamTable[19][2].label, "座標Y");
    EXPECT_EQ(cCmdParamTable[19][3].label, "表示位置のズレX(dot)");
    // Row 2 of kind 11 is the formation parameter; its own maximum is left open because the
    // formation's range supplies the real limit.
    EXPECT_EQ(cCmdParamTable[11][2].max, INT_MAX);
}

}  // namespace

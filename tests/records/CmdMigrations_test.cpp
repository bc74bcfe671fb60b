#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "records/CmdRecord.h"
#include "support/FlowBytes.h"
#include "support/FlowTestEnv.h"

namespace flowbytes {

namespace {

using Params = std::vector<int32_t>;

// n parameters, all 0 but the ones named.
Params Sparse(size_t n, std::initializer_list<std::pair<int, int32_t>> values) {
    Params p(n, 0);
    for (auto [i, v] : values) p[static_cast<size_t>(i)] = v;
    return p;
}

class CmdMigrationTest : public FlowRecordTest {
protected:
    cCmdRecord Load(uint32_t version, const Cmd& cmd) {
        FilePtr fp = MemoryFile(CmdBody(version, cmd).Bytes());
        nFileVersion = version;
        cCmdRecord c;
        EXPECT_EQ(c.Load(fp.get()), 1);
        return c;
    }
};

struct Case {
    uint32_t version;
    uint8_t family;
    uint8_t kind;
    Params params;
    uint8_t expectedKind;
    Params expected;
};

constexpr uint8_t F = 0;  // flow command
constexpr uint8_t I = 1;  // item command

// Each step's threshold: the file version just below it and the threshold itself, loaded through
// every later step and the final resize to today's parameter count.
const Case kCases[] = {
    // 168 and 203: status numbers above 9, then above 4, move up (status operation)
    {167, F, 22, Sparse(25, {{4, 10}}), 22, Sparse(25, {{4, 14}, {5, 1}, {15, 1}, {22, 2}})},
    {168, F, 22, Sparse(25, {{4, 10}}), 22, Sparse(25, {{4, 13}, {5, 1}, {15, 1}, {22, 2}})},
    {202, F, 22, Sparse(25, {{4, 5}}), 22, Sparse(25, {{4, 8}, {5, 1}, {15, 1}, {22, 2}})},
    {203, F, 22, Sparse(25, {{4, 5}}), 22, Sparse(25, {{4, 5}, {5, 1}, {15, 1}, {22, 2}})},
    {202, I, 7, Sparse(25, {{4, 5}}), 7, Sparse(25, {{4, 8}, {5, 1}, {15, 1}, {22, 2}})},
    // 189: the target setting opens slot 2 (767 opens slot 0 afterwards)
    {188, F, 21, {1, 2, 3}, 21, Sparse(17, {{1, 1}, {2, 2}, {4, 3}, {12, 1}})},
    {189, F, 21, {1, 2, 3}, 21, Sparse(17, {{1, 1}, {2, 2}, {3, 3}, {12, 1}})},
    // 194: the picture (31 then) opens slot 6; 998 opens slots 8 to 11
    {193, F, 31, {1, 2, 3, 4, 5, 6, 7}, 32, {1, 2, 3, 4, 5, 6, 1, 7, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {194, F, 31, {1, 2, 3, 4, 5, 6, 7}, 32, {1, 2, 3, 4, 5, 6, 7, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    // 195: the character effect (29 then) opens slot 1
    {194, F, 29, {5, 6, 7}, 30, {5, 0, 6}},
    {195, F, 29, {5, 6, 7}, 30, {5, 6, 7}},
    {194, I, 15, {5, 6, 7}, 16, {5, 0, 6}},
    // 210: status operation 2
    {209, F, 23, {0, 6}, 23, {0, 7, 0, 0, 0, 0}},
    {210, F, 23, {0, 6}, 23, {0, 6, 0, 0, 0, 0}},
    // 219: the graphic change (25 then)
    {218, F, 25, {3, 5, 0}, 26, {3, 6, 0}},
    {219, F, 25, {3, 5, 0}, 26, {3, 5, 0}},
    // 545: the picture's P11 is cleared before 998 moves it to P15
    {544, F, 31, Sparse(12, {{11, 9}}), 32, Sparse(20, {{9, 100}})},
    {545, F, 31, Sparse(12, {{11, 9}}), 32, Sparse(20, {{9, 100}, {15, 9}})},
    // 546, 547, 556: the message
    {545, F, 19, Sparse(21, {{0, 7}, {10, 5}}), 19, Sparse(21, {{0, 7}, {10, 1}, {14, 1}, {16, 1}})},
    {546, F, 19, Sparse(21, {{0, 7}, {10, 5}}), 19, Sparse(21, {{0, 7}, {10, 5}, {14, 1}, {16, 1}})},
    {546, F, 19, Sparse(21, {{11, 5}}), 19, Sparse(21, {{14, 1}, {16, 1}})},
    {547, F, 19, Sparse(21, {{11, 5}}), 19, Sparse(21, {{11, 5}, {16, 1}})},
    {555, I, 4, Sparse(21, {}), 4, Sparse(21, {{16, 1}})},
    {556, I, 4, Sparse(21, {}), 4, Sparse(21, {})},
    // 722, 944: the stage clear
    {721, F, 17, {2}, 17, Sparse(11, {{0, 3}, {10, 1}})},
    {722, F, 17, {2}, 17, Sparse(11, {{0, 2}, {10, 1}})},
    {943, I, 2, Sparse(11, {}), 2, Sparse(11, {{10, 1}})},
    {944, I, 2, Sparse(11, {}), 2, Sparse(11, {})},
    // 723, 969, 971: the message's later parameters
    {722, F, 19, Sparse(21, {{17, 5}}), 19, Sparse(21, {{17, 0}})},
    {723, F, 19, Sparse(21, {{17, 5}}), 19, Sparse(21, {{17, 5}})},
    {968, F, 19, Sparse(21, {{19, 5}}), 19, Sparse(21, {})},
    {969, F, 19, Sparse(21, {{19, 5}, {20, 5}}), 19, Sparse(21, {{19, 5}})},
    {971, F, 19, Sparse(21, {{19, 5}, {20, 5}}), 19, Sparse(21, {{19, 5}, {20, 5}})},
    // 726, 727: the arrange (37 then) takes its target kind and renumbers its rows
    {725, F, 37, {0, 5}, 38, {11, 8, 0, 0, 0}},
    {726, F, 37, {0, 5, 0, 0, 0}, 38, {0, 5, 0, 0, 0}},
    {726, F, 37, {11, 14, 0, 0, 0}, 38, {11, 22, 0, 0, 0}},
    {727, F, 37, {11, 14, 0, 0, 0}, 38, {11, 15, 0, 0, 0}},
    // 734: the kinds above 23 (flow) and 8 (item) move up, and the arrange's target with them
    {733, F, 24, {0, 0}, 25, {0, 0}},
    {734, F, 24, {1, 2, 3, 4}, 24, {1, 2, 3, 0}},
    {733, I, 9, {0, 0}, 10, {0, 0}},
    {733, I, 8, Sparse(6, {}), 8, Sparse(6, {})},
    {733, F, 37, {24, 0, 0, 0, 0}, 38, {25, 0, 0, 0, 0}},
    {734, F, 38, {24, 0, 0, 0, 0}, 38, {24, 0, 0, 0, 0}},
    // 747, then 767 opens slot 0 of the target setting
    {746, F, 21, Sparse(17, {{10, 5}}), 21, Sparse(17, {{12, 1}})},
    {747, F, 21, Sparse(17, {{10, 5}}), 21, Sparse(17, {{11, 5}})},
    // 760: the flow operation
    {759, F, 16, {0, 0, 0, 7, 0}, 16, {0, 0, 0, 0, 0}},
    {760, F, 16, {0, 0, 0, 7, 0}, 16, {0, 0, 0, 7, 0}},
    // 767
    {766, F, 9, {4}, 9, {10}},
    {767, F, 9, {4}, 9, {4}},
    {766, F, 22, Sparse(25, {{3, 2}}), 22, Sparse(25, {{3, 5}, {5, 1}, {15, 1}, {22, 2}})},
    {767, F, 22, Sparse(25, {{3, 2}}), 22, Sparse(25, {{3, 2}, {5, 1}, {15, 1}, {22, 2}})},
    {766, I, 8, {2}, 8, {5, 0, 0, 0, 0, 0}},
    {767, I, 8, {2}, 8, {2, 0, 0, 0, 0, 0}},
    // 879: the animation
    {878, F, 28, {5, 9}, 28, {5, 0}},
    {879, F, 28, {5, 9}, 28, {5, 9}},
    // 882: the status operation's numbers above 5 move up by 2
    {881, F, 22, Sparse(25, {{4, 6}}), 22, Sparse(25, {{4, 8}, {5, 1}, {15, 1}, {22, 2}})},
    {882, F, 22, Sparse(25, {{4, 6}}), 22, Sparse(25, {{4, 6}, {5, 1}, {15, 1}, {22, 2}})},
    // 891
    {890, F, 19, Sparse(21, {{0, 8}}), 19, Sparse(21, {{0, 9}})},
    {891, F, 19, Sparse(21, {{0, 8}}), 19, Sparse(21, {{0, 8}})},
    {890, F, 29, {1, 4}, 29, {1, 5, 0, 0, 0, 0, 1, 0, 0, 0}},
    {891, F, 29, {1, 4}, 29, {1, 4, 0, 0, 0, 0, 1, 0, 0, 0}},
    {890, I, 17, {1, 4}, 17, Sparse(20, {{0, 1}, {1, 5}, {9, 100}})},
    {891, I, 17, {1, 4}, 17, Sparse(20, {{0, 1}, {1, 4}, {9, 100}})},
    // 892: the status operation's P20 (moved to P22 by 969 and 973)
    {891, F, 22, Sparse(25, {}), 22, Sparse(25, {{5, 1}, {15, 1}, {22, 2}})},
    {892, F, 22, Sparse(25, {}), 22, Sparse(25, {{5, 1}, {15, 1}})},
    // 898, 899: the arrange's rows of picture, summons, status operation and effect
    {897, F, 38, {32, 0}, 38, {32, 1, 0, 0, 0}},
    {898, F, 38, {32, 0}, 38, {32, 0, 0, 0, 0}},
    {898, F, 38, {22, 0}, 38, {22, 2, 0, 0, 0}},
    {898, F, 38, {22, -1}, 38, {22, -1, 0, 0, 0}},
    {898, I, 23, {11, 14}, 23, {11, 15, 0, 0, 0}},
    {899, F, 38, {22, 0}, 38, {22, 0, 0, 0, 0}},
    // 965: the effect opens slot 6
    {964, F, 29, {0, 0, 0, 0, 0, 0, 7, 8, 0, 0}, 29, {0, 0, 0, 0, 0, 0, 1, 7, 8, 0}},
    {965, F, 29, {0, 0, 0, 0, 0, 0, 7, 8, 0, 0}, 29, {0, 0, 0, 0, 0, 0, 7, 8, 0, 0}},
    // 971
    {970, F, 24, {1, 2, 3, 4}, 24, {1, 2, 3, 0}},
    {971, F, 24, {1, 2, 3, 4}, 24, {1, 2, 3, 4}},
    {970, F, 20, {7}, 20, {0}},
    {971, F, 20, {7}, 20, {7}},
    {970, F, 16, {1, 2, 3, 4, 5}, 16, {1, 2, 3, 4, 0}},
    {971, F, 16, {1, 2, 3, 4, 5}, 16, {1, 2, 3, 4, 5}},
    // 973, 984: slot 5 opens without a value; then P5 of the flow-variable form moves up
    {972, F, 22, Sparse(25, {{0, 2}, {5, 7}}), 22, Sparse(25, {{0, 2}, {5, 8}, {6, 7}, {15, 1}})},
    {973, F, 22, Sparse(25, {{0, 2}, {5, 7}}), 22, Sparse(25, {{0, 2}, {5, 8}, {15, 1}})},
    {983, F, 22, Sparse(25, {{0, 2}, {5, 3}, {7, 4}, {15, 3}}), 22, Sparse(25, {{0, 2}, {5, 4}, {7, 4}, {15, 4}})},
    {984, F, 22, Sparse(25, {{0, 2}, {5, 3}, {7, 4}, {15, 3}}), 22, Sparse(25, {{0, 2}, {5, 3}, {7, 4}, {15, 3}})},
    {984, F, 22, Sparse(25, {}), 22, Sparse(25, {{5, 1}, {15, 1}})},
    {985, F, 22, Sparse(25, {}), 22, Sparse(25, {})},
    // 983: the summons
    {982, F, 13, {5}, 13, {0}},
    {983, F, 13, {5}, 13, {5}},
    // 998: the picture opens slots 8 to 11
    {997, F, 32, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 32,
     {1, 2, 3, 4, 5, 6, 7, 8, 0, 100, 0, 0, 9, 10, 11, 12, 0, 0, 0, 0}},
    {998, F, 32, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 32, Sparse(20, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5},
     {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 11}, {11, 12}})},
    {1010, F, 22, Sparse(25, {{0, 2}}), 22, Sparse(25, {{0, 2}})},
};

TEST_F(CmdMigrationTest, EveryThresholdBelowAndAt) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " family " << int(c.family) << " kind "
                                        << int(c.kind));
        Cmd cmd;
        cmd.family = c.family;
        cmd.kind = c.kind;
        cmd.params = c.params;
        cCmdRecord loaded = Load(c.version, cmd);
        EXPECT_EQ(loaded.m_nKind, c.expectedKind);
        EXPECT_EQ(Params(loaded.m_vParam.begin(), loaded.m_vParam.end()), c.expected);
    }
}

TEST_F(CmdMigrationTest, PartsOfOlderCommands) {
    // 220: the shot's marker number moves up, at most to 119.
    for (auto [version, marker, expected] : {std::tuple{219, 5, 6}, {219, 119, 119}, {220, 5, 5}}) {
        Cmd cmd;
        cmd.kind = 11;
        cmd.shot = EdShotBody(version, {{20, marker}});
        EXPECT_EQ(Load(version, cmd).m_pShot->m_nGraphic, expected) << version;
    }
    // 514: the charge's angle is reset and mirrored.
    for (auto [version, angle, mirror] : {std::tuple{513, 0, 1}, {514, 30, 0}}) {
        Cmd cmd;
        cmd.kind = 5;
        cmd.move = EdMoveBody(version, {{3, 30}, {4, 5}});
        cCmdRecord c = Load(version, cmd);
        EXPECT_EQ(c.m_pMove->m_nAngle, angle) << version;
        EXPECT_EQ(c.m_pMove->m_bAngleMirror, mirror) << version;
    }
    // 767, 882, 892: the warp's destination modes, coordinate switches and placed point.
    struct Warp { uint32_t version; int dirMode, useX, yRef; };
    for (const Warp& w : {Warp{766, 5, 1, 2}, Warp{767, 2, 1, 2}, Warp{881, 2, 1, 2}, Warp{882, 2, 0, 2},
                          Warp{891, 2, 0, 2}, Warp{892, 2, 0, 0}}) {
        Cmd cmd;
        cmd.kind = 20;
        cmd.params = {0};
        cmd.move = EdMoveBody(w.version, {{1, 2}});
        cCmdRecord c = Load(w.version, cmd);
        EXPECT_EQ(c.m_pMove->m_nDirMode, w.dirMode) << w.version;
        EXPECT_EQ(c.m_pMove->m_bUseX, w.useX) << w.version;
        EXPECT_EQ(c.m_pMove->m_bUseY, w.useX) << w.version;
        EXPECT_EQ(c.m_pMove->m_nYRef, w.yRef) << w.version;
    }
    // 764: a flow operation of an older file always gets an empty condition list of mode 0.
    Cmd op;
    op.kind = 16;
    op.params = {0, 0, 0, 0, 0};
    cCmdRecord old = Load(763, op);
    ASSERT_TRUE(old.m_pCondList);
    EXPECT_EQ(old.m_pCondList->m_nMode, 0);
    EXPECT_TRUE(old.m_pCondList->m_vCond.empty());
    EXPECT_FALSE(Load(764, op).m_pCondList);
    op.condList = CondListBody(764, 1, {});
    cCmdRecord kept = Load(764, op);
    ASSERT_TRUE(kept.m_pCondList);
    EXPECT_EQ(kept.m_pCondList->m_nMode, 1);
}

TEST(ShiftIntVectorUp, OpensASlotAndLosesTheLastValue) {
    CheckedVector<int32_t> v{1, 2, 3, 4};
    ShiftIntVectorUp(v, 1);
    EXPECT_EQ(v, (CheckedVector<int32_t>{1, 2, 2, 3}));
}

}  // namespace

}  // namespace flowbytes

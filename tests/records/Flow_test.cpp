/*
 * Checks how flows, their conditions and their key steps are read from current and older files,
 * and how test flows are removed. Bytes come from the body helpers or are spelled out by hand;
 * Load sets nFileVersion, reads the record and checks that the stream stops where the body ends.
 * Tests that call a reader directly set nFileVersion themselves or rely on the value an earlier
 * load left. Upgrades build on each other: an old number can pass through several renumberings in
 * turn, and the expected values are the end result.
 */
#include "records/Flow.h"

#include <gtest/gtest.h>

#include "records/CondList.h"
#include "support/FlowBytes.h"
#include "support/FlowTestEnv.h"

namespace flowbytes {

namespace {

class FlowTest : public FlowRecordTest {
protected:
    template <typename T>
    void Load(T& record, uint32_t version, const RecordBytes& body) {
        FilePtr fp = MemoryFile(body.Bytes());
        nFileVersion = version;
        ASSERT_EQ(record.Load(fp.get()), 1);
        EXPECT_EQ(std::ftell(fp.get()), static_cast<long>(body.Size()));
    }
};

TEST_F(FlowTest, TriggersOfOlderFilesAreRenumbered) {
    struct Case { uint32_t version; uint8_t trigger, group, expectedTrigger, expectedGroup; };
    // Version 162 clears the group of trigger 5 and 163 keeps it, while trigger 0 keeps group 3
    // even at 131. At 899 trigger 1 stays and 2 becomes 3; at 900 trigger 20 is left as stored.
    const Case kCases[] = {
        {131, 11, 3, 16, 0},   // 12, 14, 14, then 15 and 16
        {131, 0, 3, 0, 3},
        {162, 5, 3, 9, 0},     // 7, then 8 and 9
        {163, 5, 3, 9, 3},
        {761, 18, 0, 25, 0},   // 21, then 22, 23, 24 and 25
        {899, 1, 0, 1, 0},
        {899, 2, 0, 3, 0},
        {899, 20, 0, 24, 0},
        {900, 20, 0, 20, 0},
    };
    for (const Case& c : kCases) {
        Flow f;
        f.trigger = c.trigger;
        f.group = c.group;
        f.name = "名前";
        cFlow flow;
        Load(flow, c.version, FlowBody(c.version, f));
        EXPECT_EQ(flow.m_nTrigger, c.expectedTrigger) << c.version << " " << int(c.trigger);
        EXPECT_EQ(flow.m_nGroup, c.expectedGroup) << c.version << " " << int(c.trigger);
        // The stored name is read past but not kept; Load has already checked that the stream
        // reached the end of the body.
        EXPECT_TRUE(flow.m_strName.empty());
    }
}

TEST_F(FlowTest, FlowKeepsItsCommandsAndSavesThem) {
    Cmd wait;
    wait.kind = 1;
    wait.timeBase = 30;
    Flow f;
    // No name is set here: loading drops it, so a name in the input could not come back in the
    // saved bytes.
    f.id = 4;
    f.cmds = {CmdBody(1010, wait), CmdBody(1010, wait)};
    cFlow flow;
    Load(flow, 1010, FlowBody(1010, f));
    ASSERT_EQ(flow.m_vCmd.size(), 2u);
    EXPECT_EQ(flow.m_vCmd[1].m_nTimeBase, 30);
    FilePtr fp = ScratchFile();
    ASSERT_EQ(flow.Save(fp.get()), 1);
    EXPECT_EQ(FileBytes(fp.get()), FlowBody(1010, f).Bytes());
}

TEST_F(FlowTest, ConditionsOfOlderFiles) {
    // Before 110 two words stand where the operands are; the next condition follows them.
    RecordBytes two = RecordBytes().I32(2).Append(CondBody(109, {{1, 4}, {2, 7}, {17, 3}, {18, 1}, {23, 6}}))
                          .Append(CondBody(109, {{1, 1}, {2, 8}}));
    FilePtr fp = MemoryFile(two.Bytes());
    nFileVersion = 109;
    CheckedVector<cCond> list;
    ASSERT_TRUE(ReadCondVector(list, fp.get()));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].m_nConst, 7);
    EXPECT_EQ(list[0].m_nCompare, 3);
    EXPECT_EQ(list[0].m_nValueMode, 1);
    EXPECT_EQ(list[0].m_nDistShape, 6);
    EXPECT_EQ(list[1].m_nConst, 8);

    struct Case { uint32_t version; Members members; int leftObj, leftItem, leftFlow, compare, kind; };
    // For kind 4 the item goes 10, 11, 12, 14 at version 167; at 882 the 6 becomes 8, and at 883
    // it stays 6. The flow variable of kind 4 goes up by one, from 1 to 2 at 983 and from 0 to 1
    // at 984, and stays 0 at 985. Kind 5 becomes 7 at version 159.
    const Case kCases[] = {
        {159, {{1, 5}}, 0, 0, 0, 0, 7},
        {160, {{1, 6}, {6, 2}}, 0, 2, 0, 1, 6},               // the state test is negated
        {161, {{1, 6}, {6, 2}}, 0, 2, 0, 0, 6},
        {167, {{1, 4}, {6, 10}}, 0, 14, 1, 0, 4},             // +1 above 9, +1 above 4, +2 above 5
        {766, {{1, 4}, {5, 2}, {6, 3}}, 5, 3, 1, 0, 4},
        {882, {{1, 4}, {6, 6}}, 0, 8, 1, 0, 4},
        {883, {{1, 4}, {6, 6}}, 0, 6, 1, 0, 4},
        {983, {{1, 4}, {7, 2}, {10, 1}}, 0, 0, 2, 0, 4},
        {984, {{1, 4}, {7, 2}, {10, 0}}, 0, 0, 1, 0, 4},
        {985, {{1, 4}, {7, 2}, {10, 0}}, 0, 0, 0, 0, 4},
    };
    for (const Case& c : kCases) {
        cCond cond;
        Load(cond, c.version, CondBody(c.version, c.members));
        EXPECT_EQ(cond.m_nKind, c.kind) << c.version;
        EXPECT_EQ(cond.m_nLeftObj, c.leftObj) << c.version;
        EXPECT_EQ(cond.m_nLeftItem, c.leftItem) << c.version;
        EXPECT_EQ(cond.m_nLeftFlowVar, c.leftFlow) << c.version;
        EXPECT_EQ(cond.m_nCompare, c.compare) << c.version;
    }
}

TEST_F(FlowTest, ConditionListsOfVersions764And765HoldNoConditions) {
    cCondList list;
    // Two conditions put there beforehand: version 765 leaves them alone instead of clearing them,
    // and 766 replaces them with the one in the file.
    list.m_vCond.resize(2);
    Load(list, 765, CondListBody(765, 1, {CondBody(765, {{1, 1}})}));
    EXPECT_EQ(list.m_nMode, 1);
    EXPECT_EQ(list.m_vCond.size(), 2u);
    Load(list, 766, CondListBody(766, 0, {CondBody(766, {{1, 1}})}));
    ASSERT_EQ(list.m_vCond.size(), 1u);
    EXPECT_EQ(list.m_vCond[0].m_nKind, 1);
}

TEST_F(FlowTest, KeyStepsKeepTheirKeysWithoutACount) {
    // A member count of 5, the five members, then a string count of 0. The key count is appended
    // per case.
    RecordBytes base = RecordBytes().I32(5).U8(1).I16(2).I16(30).U8(0).U8(2).I32(0);
    cKeyCond key;
    Load(key, 1010, RecordBytes().Append(base).I32(0));
    // A key count of 0 leaves the 19 default keys in place; a count of 3 replaces them with just
    // the three stored.
    EXPECT_EQ(key.m_vKeyState.size(), 19u);
    EXPECT_EQ(key.m_nMaxHold, 30);
    Load(key, 1010, RecordBytes().Append(base).I32(3).U8(1).U8(2).U8(0));
    EXPECT_EQ(key.m_vKeyState, (CheckedVector<uint8_t>{1, 2, 0}));
    // 1000 keys are announced and one byte is left, so the load reports failure. It is called
    // directly because the helper insists on success, with nFileVersion still 1010 from the loads
    // above.
    FilePtr fp = MemoryFile(RecordBytes().Append(base).I32(1000).U8(1).Bytes());
    EXPECT_EQ(key.Load(fp.get()), 0);
}

// A flow list read from a file starts from default flows: a body that stores fewer members keeps
// the default key window of 3 for the rest.
TEST_F(FlowTest, AFlowListStartsFromDefaultFlowsWithKeyWindowThree) {
    RecordBytes file;
    file.I32(1);                                             // one flow
    // The leading 6 counts the one-byte members that follow.
    file.I32(6).U8(4).U8(0).U8(0).U8(0).U8(0).U8(0);         // id 4 and five more members; no key window
    file.I32(0);                                             // no strings
    file.I32(0).I32(0).I32(0);                               // no conditions, key steps or commands
    FilePtr fp = MemoryFile(file.Bytes());
    nFileVersion = DATA_VERSION;
    CheckedVector<cFlow> list;
    ASSERT_TRUE(ReadFlowVector(list, fp.get()));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].m_nFlowId, 4);
    EXPECT_EQ(list[0].m_nKeyGap, 3);
}

TEST(RemoveTestFlows, KeepsTheOrderOfTheRest) {
    CheckedVector<cFlow> flows(4);
    for (int i = 0; i < 4; ++i) {
        flows[i].m_nFlowId = static_cast<uint8_t>(i);
        // Ids 1 and 3 are marked as test flows, so ids 0 and 2 have to close up without changing
        // their order.
        flows[i].m_bTestPlay = i % 2;
    }
    RemoveTestFlows(flows);
    ASSERT_EQ(flows.size(), 2u);
    EXPECT_EQ(flows[0].m_nFlowId, 0);
    EXPECT_EQ(flows[1].m_nFlowId, 2);
}

}  // namespace

}  // namespace flowbytes

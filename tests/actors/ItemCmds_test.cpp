/*
 * Runs lists of item commands and checks the code they end with, what they wrote and what they
 * left in the play context. A list runs either directly, through RunItemCommands on a built item,
 * or through a get-item command that takes item 1 of the common palette, whose list the test fills
 * first. The tests expect 0 for a list run to its end, 1 for a stage clear and 2 for HP at zero.
 * Some tests replace entries of CmdExecTable to look into a run; the fixture puts the table and
 * the palette back.
 */
#include "ItemCmdTestEnv.h"

namespace {

TEST_F(ItemCmdTest, HpAtZeroStopsTheListWithTwo) {
    // A status operation setting the taker's HP (status 1) to the constant 0.
    std::vector<int32_t> hpToZero(25, 0);
    hpToZero[4] = 1;
    for (const cCmdRecord& first : {FlowCmdAsItem(kStatusOpKind, hpToZero), ItemCmd(kItemCode, {}, "hp = 0")}) {
        // The first round leaves HP at 0, so it is refilled; otherwise the second round could pass
        // without its command doing anything.
        Hero().m_nHp = 10;
        cPlacedObject item = Item({first, ItemCmd(kItemCode, {}, "v1 = 5")});
        EXPECT_EQ(RunItemCommands(&Hero(), &item), 2);
        EXPECT_EQ(Hero().m_nHp, 0);
        // Still 0 and not 5: the second command was not reached.
        EXPECT_EQ(Hero().m_vVars[1], 0);
    }
}

TEST_F(ItemCmdTest, StageClearInTheMiddleStopsTheListWithOne) {
    cPlacedObject item = Item({ItemCmd(kItemCode, {}, "v1 = 1"), ItemCmd(kItemStageClear),
                               ItemCmd(kItemCode, {}, "v2 = 1")});
    EXPECT_EQ(RunItemCommands(&Hero(), &item), 1);
    EXPECT_EQ(Hero().m_vVars[1], 1);
    EXPECT_EQ(Hero().m_vVars[2], 0);
}

TEST_F(ItemCmdTest, TheItemsPairIsTheFlowVariablesAndTheCallersComeBack) {
    int32_t outer[2] = {11, 12};
    Play().m_pCurFlowVars = outer;
    cPlacedObject item = Item({ItemCmd(kItemCode, {}, "fA = fA + 1 fB = 7")});
    // fA must read this 4 and not the caller's 11, so the sum below is 5.
    item.m_anFlowVar[0] = 4;
    EXPECT_EQ(RunItemCommands(&Hero(), &item), 0);
    EXPECT_EQ(item.m_anFlowVar[0], 5);
    EXPECT_EQ(item.m_anFlowVar[1], 7);
    EXPECT_EQ(Play().m_pCurFlowVars, outer);
    EXPECT_EQ(outer[0], 11);
}

struct SeeMessage {
    static int Run(cChara*, cCmdRun* run) {
        // Taken at the moment the command runs: "42/0 " is a message with p13 at 42, opened
        // without hold.
        g_seen += std::to_string(run->m_pCmd->m_vParam[13]) + "/" +
                  std::to_string(g_pScenePlay->m_pCurFlow->m_bMessageHold) + " ";
        return 0;
    }
};

TEST_F(ItemCmdTest, AnArrangeChangesTheNextCommandOnlyAndOnlyTheFirstMessageOpensWithoutHold) {
    CmdExecTable[kMessageKind] = SeeMessage::Run;
    g_SaveData.m_vVariables[3] = 42;
    // Message row 0 is its message ID (p13), set from common variable 3.
    cPlacedObject item = Item({ItemCmd(kItemArrange, {kMessageKind, 0, 0, 0, 3}), ItemCmd(kItemMessage),
                               ItemCmd(kItemMessage)});
    EXPECT_EQ(RunItemCommands(&Hero(), &item), 0);
    // The second message shows its own p13 of 0 again, so the first one used the arrange up.
    EXPECT_EQ(g_seen, "42/0 0/1 ");
    EXPECT_TRUE(Hero().m_lstArranges.empty());
}

TEST_F(ItemCmdTest, AChangeFlowTakenWhileTheHerosFlowsRunWaitsForThem) {
    cCmdRecord change = ItemCmd(kItemChangeFlow, {0, 0});
    change.m_vFlow.assign(1, MakeFlow(26, {TaggedCmd('x')}));
    g_CommonPalette.m_vItem[1].m_vItemCmd.assign(1, change);
    struct CountFlows {
        static int Run(cChara* owner, cCmdRun*) {
            g_seen += std::to_string(owner->m_vFlowRuns.size());
            return 0;
        }
    };
    CmdExecTable[kWaitKind] = CountFlows::Run;
    // The get is marked simultaneous so that the counter behind it runs in the same step, while
    // the change is still queued. It must see 1 flow, not 2.
    StepHeroFlow({FlowCmd(kGetItemKind, {0, 1}, true), FlowCmd(kWaitKind)});
    EXPECT_EQ(g_seen, "1");
    EXPECT_EQ(Hero().m_vQueuedItemCmds.size(), 1u);
    Hero().RunQueuedItemCommands();
    EXPECT_EQ(Hero().m_vFlowRuns.size(), 2u);
    EXPECT_TRUE(Hero().m_vQueuedItemCmds.empty());
}

TEST_F(ItemCmdTest, ChangeFlowAddsChangesAndDeletesByFlowId) {
    cFlow kept = MakeFlow(26, {TaggedCmd('k')});
    cFlow byId = MakeFlow(26, {TaggedCmd('i')});
    byId.m_nFlowId = 5;
    Hero().m_Def.m_vFlow.assign({kept, byId, kept});
    Hero().BuildFlows(Hero().m_Def.m_vFlow, 0, 0);
    // Parameter 0 is the mode (0 adds, 1 changes, 2 deletes) and parameter 1 the flow ID it looks
    // for.
    cCmdRecord change = ItemCmd(kItemChangeFlow, {1, 5});
    change.m_vFlow.assign(2, MakeFlow(26, {TaggedCmd('n')}));
    ItemCmdChangeFlow(&Hero(), change, 0);
    std::string tags;
    for (const cFlowRun& r : Hero().m_vFlowRuns) tags += static_cast<char>(r.m_pFlow->m_vCmd[0].m_nSe);
    // The flow with ID 5 is gone, the other two keep their order, and the two new ones stand at
    // the end.
    EXPECT_EQ(tags, "kknn");
    change.m_vParam[0] = 2;
    change.m_vParam[1] = 0;
    ItemCmdChangeFlow(&Hero(), change, 0);
    EXPECT_TRUE(Hero().m_vFlowRuns.empty());
    change.m_vParam[0] = 0;
    ItemCmdChangeFlow(&Hero(), change, 0);
    EXPECT_EQ(Hero().m_vFlowRuns.size(), 2u);
    change.m_vParam[0] = 3;
    ItemCmdChangeFlow(&Hero(), change, 0);
    EXPECT_EQ(Hero().m_vFlowRuns.size(), 2u);
}

// The item-get command's object is gone when the next command of the same sub-step writes its
// result: it must reach the running flow.
TEST_F(ItemCmdTest, AResultAfterAnItemGetInTheSameSubStepReachesTheRunningFlow) {
    // This fA belongs to the item's own pair, so the 9 must not turn up in the hero's flow.
    g_CommonPalette.m_vItem[1].m_vItemCmd.assign(1, ItemCmd(kItemCode, {}, "fA = 9"));
    // Common variable 7 set to 5, the result reported in A and B.
    std::vector<int32_t> setVariable(25, 0);
    setVariable[0] = 1;
    setVariable[2] = 7;
    setVariable[8] = 5;
    setVariable[24] = 1;
    StepHeroFlow({FlowCmd(kGetItemKind, {0, 1}, true), FlowCmd(kStatusOpKind, setVariable, true), FlowCmd(kWaitKind)});
    EXPECT_EQ(g_SaveData.m_vVariables[7], 5);
    EXPECT_EQ(Hero().m_vFlowRuns[0].m_anFlowVar[0], 1);
    EXPECT_EQ(Hero().m_vFlowRuns[0].m_anFlowVar[1], 5);
    EXPECT_EQ(Play().m_nStageEndRequest, 0);
}

TEST_F(ItemCmdTest, AnItemGetThatKillsTheHeroRequestsItsDeath) {
    g_CommonPalette.m_vItem[1].m_vItemCmd.assign(1, ItemCmd(kItemCode, {}, "hp = 0"));
    cCmdRecord get = FlowCmd(kGetItemKind, {0, 1});
    cCmdRun run;
    // The run points at the local record, so changing get's parameters below changes what the
    // second call reads.
    run.m_pCmd = &get;
    EXPECT_EQ(CmdExecTable[kGetItemKind](&m_actor, &run), 2);
    EXPECT_EQ(Play().m_nStageEndRequest, 2);
    // A source that names no palette gives nothing.
    Hero().m_nHp = 10;
    Play().m_nStageEndRequest = 0;
    get.m_vParam[0] = 2;
    EXPECT_EQ(CmdExecTable[kGetItemKind](&m_actor, &run), 0);
    EXPECT_EQ(Hero().m_nHp, 10);
}

TEST_F(ItemCmdTest, AnItemThatGetsItselfComesBack) {
    // Twice in its own list: without a bound it would run its list 2^64 times.
    g_CommonPalette.m_vItem[1].m_vItemCmd.assign(
        {FlowCmdAsItem(kGetItemKind, {0, 1}), FlowCmdAsItem(kGetItemKind, {0, 1}), ItemCmd(kItemCode, {}, "C5 = C5 + 1")});
    cPlacedObject item = Item({FlowCmdAsItem(kGetItemKind, {0, 1})});
    EXPECT_EQ(RunItemCommands(&Hero(), &item), 0);
    // Above 0 means that lists went on to their last command after the inner gets returned. A full
    // tree of lists twelve deep would count 1 + 2 + 4 + ... + 2048 = 4095, just within the upper
    // limit.
    EXPECT_GT(g_SaveData.m_vVariables[5], 0);
    EXPECT_LE(g_SaveData.m_vVariables[5], 4096);
    EXPECT_EQ(Play().m_pCurFlowVars, m_flow);
}

}  // namespace

// Item commands and the executors of kinds 25-39 under test: the code-text play context with a
// first hero, a common palette of two items, the parameter table, and the executor table put back
// afterwards.
#pragma once
#include <string>
#include <vector>

#include "ExprTestEnv.h"
#include "FlowTestEnv.h"
#include "actors/ActStep.h"
#include "actors/ItemCmds.h"
#include "records/CmdParamTable.h"
#include "records/Palette.h"

inline constexpr int kItemChangeFlow = 1, kItemStageClear = 2, kItemMessage = 4, kItemCode = 22, kItemArrange = 23;
inline constexpr int kGetItemKind = 25, kStatusOpKind = 22;

inline cCmdRecord ItemCmd(int kind, std::vector<int32_t> params = {}, const std::string& text = "") {
    cCmdRecord c;
    c.m_nFamily = 1;
    c.m_nKind = static_cast<uint8_t>(kind);
    c.m_vParam.assign(ItemCmdKindTable[kind].count, 0);
    for (size_t i = 0; i < params.size(); ++i) c.m_vParam[static_cast<int>(i)] = params[i];
    c.m_strText = text;
    return c;
}

// The item command that runs flow kind kind.
inline cCmdRecord FlowCmdAsItem(int kind, std::vector<int32_t> params = {}) {
    return ItemCmd(kind - ITEM_KIND_TO_FLOW_KIND, std::move(params));
}

inline cCmdRecord FlowCmd(int kind, std::vector<int32_t> params = {}, bool simultaneous = false) {
    cCmdRecord c;
    c.m_nKind = static_cast<uint8_t>(kind);
    c.m_vParam.assign(CmdKindTable[kind].count, 0);
    for (size_t i = 0; i < params.size(); ++i) c.m_vParam[static_cast<int>(i)] = params[i];
    c.m_bSimultaneous = simultaneous ? 1 : 0;
    return c;
}

inline std::string g_seen;

class ItemCmdTest : public ExprTest {
protected:
    void SetUp() override {
        ExprTest::SetUp();
        for (int k = 0; k < CMD_KIND_COUNT; ++k) m_saved[k] = CmdExecTable[k];
        m_savedItems = g_CommonPalette.m_vItem;
        g_CommonPalette.m_vItem.assign(2, cItemData());
        g_seen.clear();
        Play().m_Heroes.resize(1);
        SetUpChara(Hero(), 3, KIND_HERO);
        Hero().m_Def.m_nMaxHp = 10;
        Hero().m_nHp = 10;
        BuildCmdParamTable();
    }
    void TearDown() override {
        Play().m_Heroes.clear();
        g_CommonPalette.m_vItem = m_savedItems;
        for (int k = 0; k < CMD_KIND_COUNT; ++k) CmdExecTable[k] = m_saved[k];
        ExprTest::TearDown();
    }

    cHero& Hero() { return Play().m_Heroes[0]; }

    // An item object carrying these commands.
    cPlacedObject Item(std::vector<cCmdRecord> cmds) {
        cItemData def;
        def.m_vItemCmd.assign(cmds.begin(), cmds.end());
        cPlacedObject o;
        o.InitFromPalette(100, def, 0);
        return o;
    }

    // The hero's flow of these commands, started and stepped once as its behaviour step does.
    void StepHeroFlow(std::vector<cCmdRecord> cmds) {
        Hero().m_Def.m_vFlow.assign(1, MakeFlow(0, cmds));
        Hero().BuildFlows(Hero().m_Def.m_vFlow, 0, 0);
        Play().m_pCurOwner = &Hero();
        Hero().m_vFlowRuns[0].Start(&Hero());
        StepFlows(Hero(), 0, 0);
        ClearFlowContext();
    }

private:
    CmdExecFunc m_saved[CMD_KIND_COUNT] = {};
    CheckedVector<cItemData> m_savedItems;
};


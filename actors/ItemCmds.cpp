#include "actors/ItemCmds.h"

#include "actors/Chara.h"
#include "actors/CmdExec.h"
#include "actors/CmdExec25.h"
#include "actors/Hero.h"
#include "actors/PlacedObject.h"
#include "base/Log.h"
#include "records/Arrange.h"
#include "records/CmdRecord.h"
#include "records/EdShot.h"
#include "records/PaletteEntry.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SaveData.h"

namespace {

constexpr int ITEM_STAGE_CLEAR = 2;
constexpr int ITEM_MESSAGE = 4;
constexpr int ITEM_ARRANGE = 23;
constexpr int FLOW_OP_ADD = 0, FLOW_OP_CHANGE = 1, FLOW_OP_DELETE = 2;
// An item that gets itself (directly or through others) would recurse without end, and one that
// gets itself twice would run its list an exponential number of times: both are cut off.
constexpr int ITEM_NESTING_MAX = 64;
constexpr int ITEM_LISTS_MAX = 4096;

int s_nItemDepth = 0;
int s_nItemLists = 0;       // lists run since the outermost one began
int s_bItemCutReported = 0;

int ItemNothing(cChara*, cCmdRecord&) { return 0; }

// Runs the flow command's executor once with the record alone, as a command of time 0 would run.
int ItemForward(cChara* chara, cCmdRecord& cmd) {
    const int kind = cmd.m_nKind + ITEM_KIND_TO_FLOW_KIND;
    if (kind >= CMD_KIND_COUNT) return 0;
    cCmdRun run;
    run.m_pCmd = &cmd;
    run.m_nRemaining = 1;
    cScenePlay* play = g_pScenePlay;
    cCmdRun* savedCmd = play ? play->m_pCurCmd : nullptr;
    if (play) play->m_pCurCmd = &run;
    CmdExecTable[kind](chara, &run);
    if (play) play->m_pCurCmd = savedCmd;
    return 0;
}

int ItemChangeFlow(cChara* chara, cCmdRecord& cmd) { return ItemCmdChangeFlow(chara, cmd, 0); }

int ItemStageClear(cChara* chara, cCmdRecord& cmd) {
    ItemForward(chara, cmd);
    return 1;
}

// Only the first message of a list opens without hold: the message reads its hold value from the
// current flow, so the list's flag stands in as that flow's while it runs.
int ItemMessage(cChara* chara, cCmdRecord& cmd) {
    cScenePlay* play = g_pScenePlay;
    if (!play) return ItemForward(chara, cmd);
    cFlowRun holder;
    holder.m_bMessageHold = play->m_bItemMessageHold;
    cFlowRun* savedFlow = play->m_pCurFlow;
    play->m_pCurFlow = &holder;
    ItemForward(chara, cmd);
    play->m_pCurFlow = savedFlow;
    play->m_bItemMessageHold = 1;
    return 0;
}

int ItemArrange(cChara*, cCmdRecord& cmd) {
    cHero* hero = g_pScenePlay ? g_pScenePlay->Hero() : nullptr;
    if (hero) DoArrange(hero->m_lstArranges, cmd);
    return 0;
}

}  // namespace

ItemCmdFunc ItemCmdExecTable[ITEM_CMD_KIND_COUNT] = {
    ItemNothing, ItemChangeFlow, ItemStageClear, ItemForward, ItemMessage, ItemForward, ItemForward,
    ItemForward, ItemForward, ItemForward, ItemForward, ItemForward, ItemForward, ItemForward,
    ItemForward, ItemForward, ItemForward, ItemForward, ItemForward, ItemForward, ItemForward,
    ItemForward, ItemForward, ItemArrange, ItemNothing,
};

int RunItemCommands(cChara* chara, cPlacedObject* item) {
    cScenePlay* play = g_pScenePlay;
    if (!play || !chara || !item) return 0;
    if (s_nItemDepth == 0) {
        s_nItemLists = 0;
        s_bItemCutReported = 0;
    }
    if (s_nItemDepth >= ITEM_NESTING_MAX || ++s_nItemLists > ITEM_LISTS_MAX) {
        if (!s_bItemCutReported) ReportLog("アイテムの取得が繰り返されすぎたため、以降のアイテムを無視しました");
        s_bItemCutReported = 1;
        return 0;
    }
    // The command that took the item may run inside a flow step with more commands to come: the
    // flow's own variables and message hold come back on every return.
    int32_t* const savedVars = play->m_pCurFlowVars;
    const int savedHold = play->m_bItemMessageHold;
    play->m_bItemMessageHold = 0;
    play->m_pCurFlowVars = item->m_anFlowVar;

    cArrangeEnv env;
    env.pCommonVar = &g_SaveData.m_vVariables;
    CheckedVector<int32_t> stageVars(play->m_StageVars.begin(), play->m_StageVars.end());
    env.pStageVar = &stageVars;
    env.pCharaVar = &chara->m_vVars;
    env.pFlowA = &item->m_anFlowVar[0];
    env.pFlowB = &item->m_anFlowVar[1];
    env.pFormationRanges = FormationParamRanges;
    env.pShotMoveRanges = ShotMoveParamRanges;
    env.palettes = PaletteCountsInUse();

    int result = -1;
    CheckedVector<cCmdRecord>& list = item->m_ItemData.m_vItemCmd;
    for (size_t i = 0; i < list.size(); ++i) {
        cCmdRecord& cmd = list[static_cast<int>(i)];
        if (cmd.m_nKind != ITEM_ARRANGE && !chara->m_lstArranges.empty()) {
            // The arranges read the stage variables as they are now.
            stageVars.assign(play->m_StageVars.begin(), play->m_StageVars.end());
            ApplyCharaArranges(cmd, env, chara->m_lstArranges);
            chara->m_lstArranges.clear();
        }
        ++s_nItemDepth;
        const int r = cmd.m_nKind < ITEM_CMD_KIND_COUNT ? ItemCmdExecTable[cmd.m_nKind](chara, cmd) : 0;
        --s_nItemDepth;
        if (chara->m_nHp <= 0) {
            result = 2;
            break;
        }
        if (r) {
            result = r;
            break;
        }
    }
    if (result < 0) result = chara->m_nHp <= 0 ? 2 : 0;
    play->m_pCurFlowVars = savedVars;
    play->m_bItemMessageHold = savedHold;
    return result;
}

int ItemCmdChangeFlow(cChara* chara, const cCmdRecord& cmd, int fromQueue) {
    cScenePlay* play = g_pScenePlay;
    cHero* first = play ? play->Hero() : nullptr;
    // The hero's flows are being stepped: changing them now would pull the runs from under the step.
    if (!fromQueue && first && play->m_pCurOwner == first) {
        if (cHero* hero = dynamic_cast<cHero*>(chara)) {
            hero->m_vQueuedItemCmds.push_back(cmd);
            return 0;
        }
    }
    CheckedVector<cFlow> flows = cmd.m_vFlow;
    switch (cmd.m_vParam[0]) {
    case FLOW_OP_ADD: chara->BuildFlows(flows, 1, -1); break;
    case FLOW_OP_CHANGE: chara->BuildFlows(flows, 1, chara->ChangeFlow(static_cast<uint8_t>(cmd.m_vParam[1]))); break;
    case FLOW_OP_DELETE: chara->ChangeFlow(static_cast<uint8_t>(cmd.m_vParam[1])); break;
    default: break;
    }
    return 0;
}

void cHero::RunQueuedItemCommands() {
    CheckedVector<cCmdRecord> queue;
    queue.swap(m_vQueuedItemCmds);
    for (const cCmdRecord& cmd : queue) ItemCmdChangeFlow(this, cmd, 1);
}

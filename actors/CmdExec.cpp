/*
 * Runs flow commands through a table of executors indexed by command kind. cCmdRun::Start resets
 * the run's counters and applies the flow's waiting arranges to the command; cCmdRun::Step then
 * has cChara::ExecCommand look up and call the executor, and counts the remaining time down. Start
 * must come before the first Step, since it loads that time.
 */
#include "actors/CmdExec.h"

#include "actors/Chara.h"
#include "actors/CmdExec25.h"
#include "records/Arrange.h"
#include "records/Palette.h"
#include "records/PaletteEntry.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SaveData.h"

namespace {

// No command and the wait: the command only takes its time.
int ExecNothing(cChara*, cCmdRun*) { return 0; }

}  // namespace

// The position is the command kind, so entries must keep the order of the kinds: ExecArrange, for
// example, has to stay entry 38.
CmdExecFunc CmdExecTable[CMD_KIND_COUNT] = {
    ExecNothing,          ExecNothing,      ExecStraightMove,       ExecGroundTurnMove, ExecCircleMove,
    ExecChargeMove,       ExecHomingMove,   ExecAvoidOffscreenMove, ExecDisableMove,    ExecTurn,
    ExecJump,             ExecShot,         ExecSword,              ExecBlockSummon,    ExecCharaSummon,
    ExecItemSummon,       ExecFlowOperation, ExecStageClear,        ExecGameWait,       ExecMessage,
    ExecWarp,             ExecSetTarget,    ExecStatusOperation,    ExecStatusOperation2, ExecVanish,
    // Kinds 25-39.
    ExecGetItem,          ExecChangeGraphic, ExecChangeAnimeSet,    ExecRunAnime,       ExecEffect,
    ExecCharaEffect,      ExecScreenEffect, ExecPicture,            ExecScreenColor,    ExecBackground,
    ExecPlaySe,           ExecPlayBgm,      ExecCode,               ExecArrange,        ExecLoop,
};

int cChara::ExecCommand(cCmdRun& run) {
    if (!run.m_pCmd) return 0;
    const int kind = run.m_pCmd->m_nKind;
    // The loader keeps kinds inside the table; a kind beyond it has nothing to run.
    if (kind < 0 || kind >= CMD_KIND_COUNT) return 0;
    return CmdExecTable[kind](this, &run);
}

void cCmdRun::Start(cFlowRun* flow, cChara* owner) {
    m_nRemaining = m_nDuration;
    m_bDone = 0;
    m_nTick = 0;
    m_bStarted = 0;
    for (int32_t& w : m_anWork) w = 0;
    m_nCount = 0;
    m_qTargetPoints.clear();
    // An arrange command is not arranged itself: waiting arranges stay in the list for the next
    // command of another kind.
    if (!m_pCmd || m_pCmd->m_nKind == CMD_ARRANGE || !flow || flow->m_lstArranges.empty()) return;

    cArrangeEnv env;
    env.pCommonVar = &g_SaveData.m_vVariables;
    // The play keeps its stage variables in a fixed array; the arranges read a copy.
    CheckedVector<int32_t> stageVars;
    if (g_pScenePlay) {
        stageVars.assign(g_pScenePlay->m_StageVars.begin(), g_pScenePlay->m_StageVars.end());
        env.pStageVar = &stageVars;
    }
    if (owner) env.pCharaVar = &owner->m_vVars;
    env.pFlowA = &flow->m_anFlowVar[0];
    env.pFlowB = &flow->m_anFlowVar[1];
    env.pFormationRanges = FormationParamRanges;
    env.pShotMoveRanges = ShotMoveParamRanges;
    env.palettes = PaletteCountsInUse();
    ApplyFlowArranges(*m_pCmd, env, &flow->m_lstArranges);
    flow->m_lstArranges.clear();
}

int cCmdRun::Step(cChara* owner) {
    if (g_pScenePlay) g_pScenePlay->m_pCurCmd = this;
    if (owner) owner->ExecCommand(*this);
    const int32_t r = m_nRemaining;
    // The executor has already run here, so a time of 3 gives three runs (3 to 2, 2 to 1, then 0
    // and a return of 1). A time of 0 or less still gives one run.
    if (r >= 2) {
        m_nRemaining = r - 1;
        return 0;
    }
    m_nRemaining = 0;
    return 1;
}

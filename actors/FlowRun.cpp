/*
 * Drives a flow's list of command runs. Start rewinds the list and, for a stage-start flow, runs
 * the instant commands at once and stops. Step works through the unfinished commands up to a
 * cursor, so simultaneous commands continue beside the sequential one, and returns 1 once the last
 * command is done without stopping the run itself. Both publish the run and its variables in
 * g_pScenePlay for the code a command executes. Small comparison, percentage and direction helpers
 * follow.
 */
#include "actors/FlowRun.h"

#include <cstdlib>

#include "actors/Chara.h"
#include "app/Input.h"
#include "app/SceneManager.h"
#include "base/Helpers.h"
#include "base/Log.h"
#include "records/EdMove.h"
#include "records/Flow.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SystemData.h"

namespace {

constexpr int CMD_MESSAGE = 19;
constexpr int MESSAGE_CLOSE_BY_ID = 15;
constexpr int MESSAGE_DISPLAY_MODE = 6;

// A record with fewer parameters reads as 0, so a message lacking both tested parameters counts as
// holding.
int32_t ParamOr0(const cCmdRecord& c, int i) {
    return i < static_cast<int>(c.m_vParam.size()) ? c.m_vParam[i] : 0;
}

// A message that waits for the progress key and closes no other message: the next message opens
// as its continuation.
bool IsHoldingMessage(const cCmdRecord& c) {
    return !c.IsItemCommand() && c.m_nKind == CMD_MESSAGE && ParamOr0(c, MESSAGE_CLOSE_BY_ID) == 0 &&
           ParamOr0(c, MESSAGE_DISPLAY_MODE) == 0;
}

// Group 0 means no group.
void EndGroup(cChara* owner, const cFlow& f) {
    if (!owner || f.m_nGroup == 0) return;
    owner->m_vGroupEnded[f.m_nGroup] = 1;
    owner->m_bGroupEnded = 1;
}

}  // namespace

void cFlowRun::Start(cChara* owner) {
    m_bRunning = 1;
    m_nCurCmd = 0;
    m_nStepCount = 0;
    m_bMessageHold = 0;
    for (cCmdRun& c : m_vCmdRuns) c.m_bDone = 0;
    m_bStartedThisFrame = 1;
    if (!m_pFlow) return;
    const cFlow& f = *m_pFlow;
    if (f.m_nTrigger == TRIGGER_ALWAYS && f.m_nGroup != 0 && owner) {
        owner->m_vGroupBusy[f.m_nGroup] = 1;
        owner->m_vGroupStartedThisFrame[f.m_nGroup] = 1;
    }
    if (f.m_nTrigger != TRIGGER_STAGE_START || m_vCmdRuns.empty()) return;

    // The instant part of a stage-start flow: its simultaneous commands run once, in order.
    cScenePlay* play = g_pScenePlay;
    // Start may be called while another flow is current, so that flow's pointers are put back at
    // the end.
    cFlowRun* savedFlow = play ? play->m_pCurFlow : nullptr;
    int32_t* savedVars = play ? play->m_pCurFlowVars : nullptr;
    if (play) {
        play->m_pCurFlow = this;
        play->m_pCurFlowVars = m_anFlowVar;
    }
    m_bBreakStep = 0;
    for (int i = 0; i < static_cast<int>(m_vCmdRuns.size()); ++i) {
        cCmdRun& c = m_vCmdRuns[i];
        const cCmdRecord* cmd = c.m_pCmd;
        if (!cmd || !RunsAtStageStart(*cmd)) continue;
        c.Start(this, owner);
        if (!c.Step(owner)) DebugErrorBox("使用時間0なので、ここにくることはあり得ないはず！");
        // A break skips the remaining instant commands; Stop still runs.
        if (m_bBreakStep) break;
        c.m_bDone = 1;
    }
    Stop(owner);
    if (play) {
        play->m_pCurFlow = savedFlow;
        play->m_pCurFlowVars = savedVars;
    }
}

int cFlowRun::Step(cChara* owner) {
    if (cScenePlay* play = g_pScenePlay) {
        play->m_pCurFlow = this;
        play->m_pCurFlowVars = m_anFlowVar;
    }
    m_bBreakStep = 0;
    const int last = static_cast<int>(m_vCmdRuns.size()) - 1;
    // The loop also ends at the last command: a simultaneous last command that runs on must not
    // move the cursor past the end of the flow.
    for (int i = 0; i <= m_nCurCmd && i <= last; ++i) {
        cCmdRun& c = m_vCmdRuns[i];
        if (c.m_bDone) continue;
        const cCmdRecord& cmd = *c.m_pCmd;
        // Zero remaining marks a command not yet started.
        if (c.m_nRemaining == 0) {
            c.Start(this, owner);
            if (!IsHoldingMessage(cmd) && !cmd.m_bSimultaneous) m_bMessageHold = 0;
        }
        if (cmd.m_bSimultaneous) {
            if (c.Step(owner)) {
                c.m_bDone = 1;
                // The flow ends with its last command, even if earlier simultaneous ones are still
                // running.
                if (i == last) return 1;
            }
            // Moving the cursor lets the next command run in this same call. With A simultaneous
            // and B, C sequential, the first step runs A and B; C waits for a later step even if B
            // finishes at once.
            if (i == m_nCurCmd && i < last) m_nCurCmd = i + 1;
            if (m_bBreakStep) return 0;
        } else {
            if (c.Step(owner)) {
                c.m_bDone = 1;
                if (IsHoldingMessage(cmd)) m_bMessageHold = 1;
                if (i == last) return 1;
                ++m_nCurCmd;
                break;
            }
            if (m_bBreakStep) return 0;
        }
    }
    // An empty flow has last == -1 and does not finish here.
    if (last >= 0 && m_vCmdRuns[last].m_bDone) return 1;
    ++m_nStepCount;
    return 0;
}

void cFlowRun::Stop(cChara* owner) {
    // Makes a second Stop harmless: the group is not reported as ended twice.
    if (!m_bRunning) return;
    m_bRunning = 0;
    m_lstArranges.clear();
    for (cCmdRun& c : m_vCmdRuns) c.m_nRemaining = 0;
    if (!m_pFlow) return;
    EndGroup(owner, *m_pFlow);
    if (!g_SystemData.m_bKeyLatchSurvivesStop && m_pFlow->m_nTrigger != TRIGGER_ALWAYS) m_bKeyLatched = 0;
}

void cFlowRun::StopAndReset(cChara* owner) {
    // Set before the running test, so an idle flow is marked too.
    m_bStoppedForever = 1;
    if (!m_bRunning) return;
    for (cCmdRun& c : m_vCmdRuns) c.m_nRemaining = 0;
    if (m_pFlow) EndGroup(owner, *m_pFlow);
}

int CompareByOp(int32_t a, int32_t b, int op) {
    // 64 bits: |INT_MIN| and INT_MIN mod -1 trap in 32.
    const int64_t magnitude = std::llabs(static_cast<int64_t>(a));
    switch (op) {
    case 0: return a == b;
    case 1: return a != b;
    case 2: return a >= b;
    case 3: return a <= b;
    case 4: return a > b;
    case 5: return a < b;
    // Divisibility ignores the sign of a, and a divisor of 0 counts as divisible: -6 and 3 give 1.
    // Operator 7 is the exact opposite.
    case 6: return b == 0 || magnitude % b == 0;
    case 7: return b != 0 && magnitude % b != 0;
    default: return 0;
    }
}

int32_t PercentOf(int32_t a, int32_t b, int rounding) {
    // The product wraps at 32 bits before scaling: 50000000 * 100 becomes 705032704.
    const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
    double v = product * 0.01;
    if (rounding) {
        // Half is added away from zero: 150 and 33 give 4950, then 49.5, then 50.0.
        if (product >= 0) v += 0.5;
        else v -= 0.5;
    }
    return DoubleToInt(v);
}

namespace {

// In playback the mapping is the one of the replay's data version.
int DirCodeOfIndex(int index, int flag, int facing) {
    const cScenePlay* play = g_pScenePlay;
    const bool replay = IsReplayPlayback();
    const uint32_t version = play ? static_cast<uint32_t>(play->m_nReplayDataVersion) : DATA_VERSION;
    return MapDirectionIndex(index, flag, facing, replay, version);
}

}  // namespace

int FlowStartDirCode(int flag, int facing) {
    const cScenePlay* play = g_pScenePlay;
    // Index 0 is used when no flow is current.
    return DirCodeOfIndex(play && play->m_pCurFlow ? play->m_pCurFlow->m_nStartDir : 0, flag, facing);
}

int PressedDirCode(int flag, int facing) {
    return DirCodeOfIndex(cChara::InputSlotIndex(InputStates[0]), flag, facing);
}

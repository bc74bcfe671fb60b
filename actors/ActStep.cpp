/*
 * Runs one behaviour step's flow work for a character and chooses its picture. Flags on cChara
 * link the functions: requests to remove flows or release groups wait as flags while StepFlows
 * walks c.m_vFlowRuns, and ApplyFlowRemovals then consumes and clears them. ResetActFlags has to
 * come before the flows, since it would wipe an animation request that ChooseActAnimation reads
 * afterwards.
 */
#include "actors/ActStep.h"

#include "scenes/ScenePlay.h"

namespace {

constexpr int PATTERN_REST = 0;
constexpr int PATTERN_FLYING = 2;

}  // namespace

double ScrollCarrySpeed(int axis) {
    const cScrollAxis& a = axis == 0 ? g_pScenePlay->m_ScrollX : g_pScenePlay->m_ScrollY;
    return a.m_bAtLimit ? 0.0 : a.m_dAutoSpeed;
}

void ResetActFlags(cChara& c) {
    c.m_bNoGravity = 0;
    c.m_bFreeX = c.m_bFreeY = 1;
    c.m_bHidden = 0;
    c.m_bAnimeRequest = c.m_nAnimeRequest = c.m_nAnimePriority = 0;
}

int StepFlows(cChara& c, int dying, int stopOnKill) {
    c.StartFlowAnimes();
    // A step may add flows; removals wait for ApplyFlowRemovals, so indices stay valid.
    for (size_t i = 0; i < c.m_vFlowRuns.size(); ++i) {
        cFlowRun& run = c.m_vFlowRuns[i];
        if (!run.m_bRunning) continue;
        if (run.m_vCmdRuns.empty()) {
            run.Stop(&c);
            continue;
        }
        const int trigger = run.m_pFlow ? run.m_pFlow->m_nTrigger : 0;
        if (run.m_bPaused || run.m_bStoppedForever) continue;
        if (dying && trigger != TRIGGER_DEATH) continue;
        // Indexed afresh instead of through run: a step that adds flows can reallocate the vector
        // and leave that reference dangling. trigger was copied beforehand, so the test below
        // stays valid too.
        if (c.m_vFlowRuns[i].Step(&c) == 1) c.m_vFlowRuns[i].Stop(&c);
        if (stopOnKill && c.m_bKillRequest) return 1;
        if (!dying && trigger != TRIGGER_DEATH && c.m_nHp <= 0) return 1;
    }
    return 0;
}

void ClearFlowContext() {
    cScenePlay& play = *g_pScenePlay;
    play.m_pCurOwner = nullptr;
    play.m_pCurFlow = nullptr;
    play.m_pCurFlowVars = nullptr;
    play.m_pCurCmd = nullptr;
}

void ApplyFlowRemovals(cChara& c) {
    if (c.m_bFlowRemoval) {
        for (size_t i = 0; i < c.m_vFlowRuns.size();) {
            // Removal slides the next run into position i, so i advances only when nothing was
            // removed; otherwise the second of two adjacent requests would be skipped.
            if (c.m_vFlowRuns[i].m_bRemoveRequest) c.RemoveFlow(static_cast<int>(i));
            else ++i;
        }
        c.m_bFlowRemoval = 0;
    }
    if (c.m_bGroupEnded) {
        for (size_t g = 0; g < c.m_vGroupEnded.size(); ++g) {
            if (!c.m_vGroupEnded[g]) continue;
            c.m_vGroupEnded[g] = 0;
            if (g < c.m_vGroupBusy.size()) c.m_vGroupBusy[g] = 0;
        }
        c.m_bGroupEnded = 0;
    }
}

void ChooseActAnimation(cChara& c) {
    if (c.m_bAnimeRequest) c.m_Anim.ChangePattern(c.m_nAnimeRequest, 1);
    else if (c.m_dAccelX == 0 && c.m_dAccelY == 0) c.m_Anim.ChangePattern(c.m_bFlying ? PATTERN_FLYING : PATTERN_REST, 1);
}

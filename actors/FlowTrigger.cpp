// Triggers: the events that start a character's flows, with their key conditions, and the
// animation cues of the flows that run.
#include <algorithm>

#include "actors/Chara.h"
#include "actors/Hero.h"
#include "actors/KeyMatch.h"
#include "app/Input.h"
#include "base/Timing.h"
#include "records/Database.h"
#include "records/RuntimeTables.h"
#include "records/StageData.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SystemData.h"

namespace {

// Starts a character's flows on trigger events and shows the animations that lead into their
// commands. FireTriggerWith goes through m_vFlowRuns, drops the flows that the per-frame, group
// and id rules exclude, checks flow conditions and then keys, and calls Start on the rest. The
// flags it tests last until ResetFlowTriggerFlags clears them. BuildAnimeCues works out from the
// command durations when each lead-in must begin, and StartFlowAnimes compares those steps with
// the running flow's step count. SetTargetSlot keeps target slots and the targets' back references
// in step.
constexpr int MOVE_ANIME_OWN = 2;

// The play's flow context, put back when a trigger fired from inside a running flow returns, so
// that the flow's later commands still know their flow.
struct cSavedContext {
    // Without a play nothing is saved and the fields stay null.
    cSavedContext() {
        if (cScenePlay* play = g_pScenePlay) {
            owner = play->m_pCurOwner;
            flow = play->m_pCurFlow;
            vars = play->m_pCurFlowVars;
            cmd = play->m_pCurCmd;
        }
    }
    ~cSavedContext() {
        if (cScenePlay* play = g_pScenePlay) {
            play->m_pCurOwner = owner;
            play->m_pCurFlow = flow;
            play->m_pCurFlowVars = vars;
            play->m_pCurCmd = cmd;
        }
    }
    cChara* owner = nullptr;
    cFlowRun* flow = nullptr;
    int32_t* vars = nullptr;
    cCmdRun* cmd = nullptr;
};

// The flow conditions (with the play) and then the key conditions.
bool FlowCondsPass(cChara& chara, cFlowRun& r) {
    // A failed flow condition returns before the key check, so the key latch and level state stay
    // as the last check left them.
    if (g_pScenePlay && !g_pScenePlay->CheckFlowConds(&r, &chara)) return false;
    return chara.CheckFlowKeyCond(r) != 0;
}

// Key conditions read the hero's controller even when the flow belongs to another character; the
// first controller stands in when there is no play, hero or hero input.
const cInputState& FirstHeroController() {
    if (g_pScenePlay) {
        if (cHero* hero = g_pScenePlay->Hero(); hero && hero->m_pInput) return *hero->m_pInput;
    }
    return InputStates[0];
}

// Frames of the animation before its first held frame: the lead-in that ends when its command
// starts (the held part then lasts while the command runs).
int LeadInFrames(int anime) {
    // Frame times 2 and 3 before a held frame give 5 tenths. An animation without a held frame
    // counts in full.
    int tenths = 0;
    for (const cAnimeFrame& f : g_Database.m_vAnime[anime].m_vFrame) {
        if (f.m_nHold) break;
        tenths += f.m_nTime;
    }
    return tenths * FRAMES_PER_TENTH;
}

}  // namespace

void cChara::FireTrigger(int trigger) { FireTriggerWith(trigger, nullptr, 0); }

// An id below 1 accepts flows of any id. Flows are started in list order, and an earlier one can
// change what a later one's conditions see.
void cChara::FireTriggerWith(int trigger, cChara* other, int id) {
    cSavedContext saved;
    cScenePlay* play = g_pScenePlay;
    if (play) play->m_pCurOwner = this;
    const cSystemData& sd = g_SystemData;
    const bool oncePerFrame = sd.m_bFlowTryOncePerFrame && !sd.m_bFlowNoFrameLimit;
    const bool neitherSwitch = !sd.m_bFlowTryOncePerFrame && !sd.m_bFlowNoFrameLimit;
    // A started flow may run commands that change the flows: the list is read afresh each time.
    for (int i = 0; i < static_cast<int>(m_vFlowRuns.size()); ++i) {
        cFlowRun& r = m_vFlowRuns[i];
        if (!r.m_pFlow) continue;
        const cFlow& f = *r.m_pFlow;
        if (play) play->m_pCurFlowVars = r.m_anFlowVar;
        if (f.m_nTrigger != trigger) continue;
        // The try is spent before the running, group and condition tests, so a flow that fails any
        // of them is not tried again until the flags are reset.
        if (oncePerFrame) {
            if (r.m_bTriedThisFrame) continue;
            r.m_bTriedThisFrame = 1;
        }
        if (r.m_bRunning || r.m_bPaused || r.m_bStoppedForever || r.m_bStartedThisFrame) continue;
        // An always-flow in a group waits while its group is busy or has already started a flow
        // this frame. Group 0 means no group.
        if (trigger == TRIGGER_ALWAYS && f.m_nGroup != 0 &&
            (m_vGroupBusy[f.m_nGroup] || m_vGroupStartedThisFrame[f.m_nGroup]))
            continue;
        if (id >= 1 && f.m_nFlowId != id) continue;
        // With both switches off the try is marked here or, if m_bFlowTryBeforeConds is off, only
        // after the conditions pass, so a failed flow may be tried again in the same frame.
        if (neitherSwitch) {
            if (r.m_bTriedThisFrame) continue;
            if (sd.m_bFlowTryBeforeConds) r.m_bTriedThisFrame = 1;
        }
        if (f.m_bOtherAsTarget && other) {
            const int slot = f.m_nTargetSlot;
            cChara* kept = m_vTargets[slot];
            // The new target goes in before the conditions run so that they judge it. On failure
            // the kept one returns, and the final 1 lets a null kept target empty the slot again.
            SetTargetSlot(this, slot, other, 1);
            if (!FlowCondsPass(*this, r)) {
                SetTargetSlot(this, slot, kept, 1);
                continue;
            }
        } else if (!FlowCondsPass(*this, r)) {
            continue;
        }
        if (!sd.m_bFlowTryBeforeConds) r.m_bTriedThisFrame = 1;
        // Must come before Start, because a stage-start flow runs its commands inside that call.
        r.m_nStartDir = InputSlotIndex(Controller());
        r.Start(this);
    }
}

// Until this runs, a flow marked as started cannot start again. Only the per-frame marks are
// cleared; m_vGroupBusy is left alone.
void cChara::ResetFlowTriggerFlags() {
    for (cFlowRun& r : m_vFlowRuns) {
        r.m_bTriedThisFrame = 0;
        r.m_bStartedThisFrame = 0;
    }
    for (int g = 0; g < static_cast<int>(m_vGroupStartedThisFrame.size()); ++g) m_vGroupStartedThisFrame[g] = 0;
}

// A level flow passes for as long as the matcher says so, with its last result fed back in. Any
// other flow passes once per press: the first match latches and returns 1, further matches return
// 0, and a failed match opens the latch for the next press. A flow without key conditions passes
// at once.
int cChara::CheckFlowKeyCond(cFlowRun& run) {
    if (run.m_vKeyConds.empty() || !run.m_pFlow) return 1;
    const cFlow& f = *run.m_pFlow;
    const cInputState& input = FirstHeroController();
    const int facingLeft = m_nDir == 0;
    if (f.m_bKeyLevel) {
        run.m_bKeyLevelPassed = MatchKeySequence(run.m_vKeyConds, input, facingLeft, f.m_nKeyGap, run.m_bKeyLevelPassed);
        return run.m_bKeyLevelPassed;
    }
    run.m_bKeyLevelPassed = 0;
    if (!MatchKeySequence(run.m_vKeyConds, input, facingLeft, f.m_nKeyGap, 0)) {
        run.m_bKeyLatched = 0;
        return 0;
    }
    if (run.m_bKeyLatched) {
        // Still held from the press that fired it: an always-flow gives its group's turn away.
        if (f.m_nTrigger == TRIGGER_ALWAYS && f.m_nGroup != 0) {
            m_vGroupBusy[f.m_nGroup] = 1;
            m_vGroupEnded[f.m_nGroup] = 1;
            m_bGroupEnded = 1;
        }
        return 0;
    }
    run.m_bKeyLatched = 1;
    return 1;
}

// Returns the first direction whose entry 0 is active. A result of 0 therefore means either
// direction 0 or no direction at all.
int cChara::InputSlotIndex(const cInputState& input) {
    for (int i = 0; i < INPUT_DIRECTION_LOGS; ++i) {
        if (input.m_DirectionLogs[i][0].nState) return i;
    }
    return 0;
}

const cInputState& cChara::Controller() const {
    if (const cHero* hero = dynamic_cast<const cHero*>(this); hero && hero->m_pInput) return *hero->m_pInput;
    // A character's player number only chooses among the controllers that exist.
    if (m_nPlayerNo > 0 && m_nPlayerNo < static_cast<int>(InputStates.size())) return InputStates[m_nPlayerNo];
    return InputStates[0];
}

// Each filled slot has one matching (character, slot) pair in its target's m_vRefs. The old pair
// is erased before the pointer is overwritten, and the new one is added only if absent. A null
// other with clearWhenNone 0 changes nothing.
void cChara::SetTargetSlot(cChara* chara, int slot, cChara* other, int clearWhenNone) {
    if (!chara) return;
    if (!other && !clearWhenNone) return;
    cChara*& target = chara->m_vTargets[slot];
    if (target) {
        const CharaRef mine(chara, slot);
        std::erase_if(target->m_vRefs, [&](const CharaRef& r) { return PairEquals(r, mine); });
    }
    target = other;
    if (!other) return;
    const CharaRef mine(chara, slot);
    for (const CharaRef& r : other->m_vRefs) {
        if (PairEquals(r, mine)) return;
    }
    other->m_vRefs.push_back(mine);
}

// Must run again when commands or durations change, since the cues hold computed steps.
void cChara::BuildAnimeCues(cFlowRun& run) {
    run.m_vAnimeCues.clear();
    const int n = g_StageData.m_nSubSteps;
    int64_t start = 0;   // sum of the durations of the sequential commands before
    for (const cCmdRun& c : run.m_vCmdRuns) {
        const cCmdRecord& cmd = *c.m_pCmd;
        const bool hasMove = cmd.m_pMove != nullptr;
        const int anime = cmd.m_nAnime;
        if (anime != 0 && (!hasMove || cmd.m_pMove->m_nAnimeMode == MOVE_ANIME_OWN)) {
            const int lead = LeadInFrames(anime);
            const int64_t need = static_cast<int64_t>(lead) * n;
            cAnimeCue cue;
            cue.m_nAnime = static_cast<int16_t>(anime);
            // With a lead of 10 frames and 4 sub-steps, need is 40. A command starting at step 100
            // gets its cue at step 60 with all 10 frames shown.
            if (start >= need) {
                cue.m_nStart = static_cast<int32_t>(start - need);
                cue.m_nSkip = 0;
                cue.m_nShow = static_cast<int16_t>(lead);
            } else {
                const int64_t uncovered = need - start;
                // If that command starts at step 12 instead, 28 steps are uncovered, so 7 frames
                // are skipped and 3 shown from step 0. The cap at lead keeps m_nShow from going
                // negative.
                const int skip = static_cast<int>(std::min<int64_t>(n > 0 ? uncovered / n : lead, lead));
                cue.m_nStart = 0;
                cue.m_nSkip = static_cast<int16_t>(skip);
                cue.m_nShow = static_cast<int16_t>(lead - skip);
            }
            cue.m_nStartCopy = cue.m_nStart;
            cue.m_nHold = static_cast<int16_t>(cmd.m_nTimeBase * FRAMES_PER_TENTH);
            cue.m_bHold = cmd.IsItemCommand() || (cmd.m_nKind != CMD_JUMP && cmd.m_nKind != CMD_SWORD);
            run.m_vAnimeCues.push_back(cue);
        }
        // A simultaneous command does not move the start of the command after it.
        if (!cmd.m_bSimultaneous) start += c.m_nDuration;
    }
}

void cChara::StartFlowAnimes() {
    for (cFlowRun& r : m_vFlowRuns) {
        if (!r.m_bRunning || r.m_bPaused || r.m_bStoppedForever) continue;
        for (const cAnimeCue& cue : r.m_vAnimeCues) {
            // The match is exact, so a cue whose step has already gone by is not started late.
            if (cue.m_nStart != r.m_nStepCount) continue;
            cAnimeEntry e = MakeAnimeEntry(cue.m_nAnime, r.m_nRunId, cue.m_nSkip, cue.m_nShow, cue.m_nHold, cue.m_bHold);
            e.m_bCue = 1;
            e.m_nRemaining = cue.m_nShow;
            // The pattern is the run-time table's, with its first held frame lengthened so that the
            // pose lasts while the command runs.
            std::vector<int> triples;
            bool lengthened = false;
            for (const AnimFrame& fr : AnimeTable[cue.m_nAnime]) {
                int duration = fr.nDuration;
                // Only the first held frame that shows a picture is stretched: duration 1 with a
                // hold of 12 becomes 12. A hold of 1 or less leaves the pattern as it is.
                if (!lengthened && fr.bHold && fr.nValue >= 0 && cue.m_nHold > 1 && cue.m_bHold) {
                    duration += cue.m_nHold - 1;
                    e.m_nExtraHold = cue.m_nHold - 1;
                    lengthened = true;
                }
                triples.insert(triples.end(), {fr.nValue, duration, fr.bHold});
            }
            const int* tables[] = {triples.data(), nullptr};
            if (!triples.empty()) e.m_Anim.Build(tables);
            // Advances the built pattern past the skipped frames so that it joins in
            // mid-animation.
            for (int k = 0; k < cue.m_nSkip; ++k) e.m_Anim.Advance();
            m_lstAnimes.push_front(e);
        }
    }
}

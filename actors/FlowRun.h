// The run-time state of one flow of a character: where it stands in its commands, its key latches,
// its flow variables and the animation cues that lead into its commands. Built and relinked by the
// character that owns it (cChara::BuildFlows); its pointers lead into that character's own copy of
// its definition, so they stay valid only while the character relinks after every change.
#pragma once
#include <cstdint>

#include "actors/CmdRun.h"
#include "base/Checked.h"
#include "records/Arrange.h"
#include "records/Flow.h"

class cChara;
class cFlow;
class cKeyCond;

// An animation placed so that it ends when its command starts.
struct cAnimeCue {
    int32_t m_nStart = 0;       // flow step at which it starts
    int32_t m_nStartCopy = 0;
    int16_t m_nAnime = 0;
    int16_t m_nSkip = 0;        // frames skipped at its start
    int16_t m_nShow = 0;        // frames shown
    int16_t m_nHold = 0;        // frames the hold pose lasts
    int32_t m_bHold = 0;
};

// Trigger kinds that the run-time treats apart.
constexpr int TRIGGER_ALWAYS = 0;
constexpr int TRIGGER_DEATH = 5;
constexpr int TRIGGER_BLOCK = 11;
constexpr int TRIGGER_RIDDEN_BY_HERO = 18;
constexpr int TRIGGER_RIDDEN = 19;
// The stage start's, TRIGGER_STAGE_START, is the flow records' own.

class cFlowRun {
public:
    // Starts the flow from its first command. A stage-start flow runs its instant commands at once
    // and ends. owner is the character whose flow this is.
    void Start(cChara* owner);
    // One sub-step of the running flow: 1 when its last command has ended.
    int Step(cChara* owner);
    // Ends the flow's run (its commands stop, its group ends).
    void Stop(cChara* owner);
    // Stops the flow for ever: it is never stepped or fired again.
    void StopAndReset(cChara* owner);
    void Pause() { m_bPaused = 1; }
    void Resume() { m_bPaused = 0; }

    int32_t m_nIndex = 0;
    int32_t m_nRunId = 0;
    cFlow* m_pFlow = nullptr;
    uint8_t m_bCondsPassed = 0;
    CheckedVector<cKeyCond*> m_vKeyConds;
    int32_t m_bKeyLevelPassed = 0;
    int32_t m_bKeyLatched = 0;
    CheckedVector<cCmdRun> m_vCmdRuns;
    CheckedVector<cAnimeCue> m_vAnimeCues;
    int32_t m_bRunning = 0;
    int32_t m_bPaused = 0;
    int32_t m_bStoppedForever = 0;
    int32_t m_bRemoveRequest = 0;
    int32_t m_nCurCmd = 0;
    int32_t m_nStepCount = 0;
    int32_t m_nStartDir = 0;
    int32_t m_bTriedThisFrame = 0;
    int32_t m_bStartedThisFrame = 0;
    int32_t m_bMessageHold = 0;
    int32_t m_bBreakStep = 0;
    int32_t m_anFlowVar[2] = {};
    ArrangeList m_lstArranges;
};

// The direction pressed when the play's current flow started, as a direction code
// (MapDirectionIndex with flag and facing; in a replay, by the replay's data version). Taken from
// the flow, not from the keys of the moment, so that a replay gives it back.
int FlowStartDirCode(int flag, int facing);
// The direction pressed now on the first controller, mapped the same way. In playback that
// controller holds the replay's keys, so a replay gives it back too.
int PressedDirCode(int flag, int facing);

// Comparison codes of conditions and filters: 0 =, 1 !=, 2 >=, 3 <=, 4 >, 5 <, 6 divisible
// (b = 0 or |a| mod b = 0), 7 not divisible; any other code never holds.
int CompareByOp(int32_t a, int32_t b, int op);
// a x b (wrapping at 32 bits) x 0.01, truncated toward zero; with rounding, half away from zero.
int32_t PercentOf(int32_t a, int32_t b, int rounding);

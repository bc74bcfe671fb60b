// The screen effect of the play: one effect from the screen-effect list that redraws the finished
// play screen transformed (moved, shaken, cut into bands, waved, blinking, rotated, seen through a
// circle, zoomed, through a lens or as a mosaic) once per drawn frame, until its time has run out
// or the next one replaces it. Drawing runs on the thread that draws the frame.
#pragma once
#include <cstdint>

#include "base/Checked.h"

constexpr int SCR_EFFECT_KIND_COUNT = 14;
// The surface slot that holds the copy of the screen the handlers draw back.
constexpr int SLOT_SCREEN_COPY = 67;
// What an effect uncovers shows this palette colour.
constexpr uint32_t SCREEN_BEHIND_COLOR = 16;

class cScrEffectInst {
public:
    void Clear() { *this = cScrEffectInst(); }
    // Prepares the instance from screen effect index: variant 0 from the effect list, variant 1
    // from its reversed copy, whose values it first exchanges in place.
    void Init(int index, int variant);
    // Copies prepared instance index (reversed for mode 1); number 0 ends the running effect.
    void Start(int index, int mode, int repeat);
    // The prepared instance of the current direction again, keeping number, mode and repeat.
    void Restart();
    // One frame's advance from start towards end by step; 1 when finished.
    int Step(double start, double end, double step);

    int16_t m_nNumber = 0;       // 0 none
    int32_t m_nKind = 0;
    int32_t m_nParam[5] = {};    // the record's values as prepared
    int32_t m_nMode = 0;
    int32_t m_bLoop = 0;
    int32_t m_nDirection = 0;
    double m_dValue = 0;
    double m_dValue2 = 0;        // the shake offset
    double m_dStep = 0;
    int32_t m_nWork[2] = {};     // move: X and Y; shake: direction; waves: phase; blink: counter, shown
    int32_t m_bTimeOnly = 0;
    double m_dElapsed = 0;
    int32_t m_nDuration = 0;     // tenths of a second
};

// The prepared instances: entry n belongs to screen effect n.
extern CheckedVector<cScrEffectInst> ScrEffectTable;
extern CheckedVector<cScrEffectInst> ScrEffectTableRev;

// Once per drawn frame of the play, after the stage and its characters and before the status bar:
// the running effect redraws the back buffer. Paused, the effect is drawn but does not advance.
void RunScreenEffect(int pause);
// The screen-effect command: starts effect n (0 ends the running one); when none runs afterwards,
// drawing goes straight to the back buffer again.
void StartScreenEffect(int n, int mode, int repeat);
// Ends the effect; drawing goes straight to the back buffer again.
void StopScreenEffect(cScrEffectInst& effect);
// 1 while an effect runs: the frame is then drawn into the virtual back buffer.
int ScreenEffectRunning();

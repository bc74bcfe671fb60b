// The character effect running on a character: a value that moves from the effect's start value
// to its end value (or only a time that runs out) one step per drawn frame. Starting an effect
// copies one of the instances prepared at start-up, forwards or reversed, so that play never reads
// the effect records.
#pragma once
#include <cstdint>

#include "base/Checked.h"

class cCharaEffectInst {
public:
    void Clear() { *this = cCharaEffectInst(); }
    // Prepares the instance from character effect index: variant 0 from the effect list, variant 1
    // from its reversed copy, whose start and end values it first exchanges in place.
    void Init(int index, int variant);
    // Copies prepared instance index: the reversed one for mode 1, else the forward one. Modes:
    // 0 forwards, 1 backwards, 2 forwards then back; repeat runs it again until replaced.
    void Start(int index, int mode, int repeat);
    // One drawn frame; 1 when the effect has finished.
    int Step();

    int16_t m_nNumber = 0;       // 0 none
    int32_t m_nKind = 0;         // the record's kind
    int32_t m_nParam[5] = {};    // the record's values as prepared (start and end swapped when reversed)
    int32_t m_nMode = 0;
    int32_t m_bLoop = 0;
    int32_t m_nDirection = 0;    // 0 the record's order, 1 reversed
    int32_t m_nStart = 0;
    int32_t m_nEnd = 0;
    double m_dValue = 0;
    double m_dStep = 0;
    double m_dElapsed = 0;
    int32_t m_bTimeOnly = 0;
    int32_t m_nDuration = 0;     // tenths of a second
    int32_t m_nPhase = 0;        // waves: degrees; blinks: frames counted
    int32_t m_bVisible = 0;      // blinks
};

// The prepared instances: entry n belongs to character effect n.
extern CheckedVector<cCharaEffectInst> CharaEffectTable;
extern CheckedVector<cCharaEffectInst> CharaEffectTableRev;

// A damaged record can hold a running time below 1, which no editor writes: it counts as 1.
inline int EffectDuration(int tenths) { return tenths < 1 ? 1 : tenths; }

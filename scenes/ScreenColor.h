// The screen colour over the whole play screen, set by the screen-colour command: a colour that
// fades in and stays, pulses a number of times, or fades the previous colour out.
#pragma once
#include <cstdint>

class cScreenColor {
public:
    // Command parameters 0-7: red, green, blue, strength (%), fade time, duration (tenths of a
    // second), pulse, repeats. display8 is set on an 8-bit DirectDraw display.
    void Start(const int32_t* params, int display8);
    // Set up for a stage: no colour, the previous alpha at 255.
    void Reset();
    // The alpha of this frame (255: no colour) by the mode's rule, and the end of the pass: pulse
    // counted, effect stopped. Advances the count unless frozen.
    int NextAlpha(int bFreeze, int* passEnded);

    int32_t m_bApplied = 0;
    uint8_t m_byR = 0, m_byG = 0, m_byB = 0;
    int32_t m_nStrength = 0;
    int32_t m_nFadeTime = 0;
    int32_t m_nFrames = 0;
    int32_t m_bPulse = 0;
    int32_t m_nRepeats = 0;
    int32_t m_bActive = 0;
    int32_t m_nCount = 0;
    int32_t m_nPulseCount = 0;
    int32_t m_nAlpha = 0;
    uint8_t m_byPrevR = 0, m_byPrevG = 0, m_byPrevB = 0;
    int32_t m_nPrevStrength = 0;
    int32_t m_nPrevAlpha = 255;
};

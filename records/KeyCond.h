// One key step of a flow's key sequence.
#pragma once
#include <cstdint>

#include "records/DataRecord.h"

// Ten direction codes of the input state, then its nine buttons.
constexpr int KEY_STATE_COUNT = 19;

// m_vKeyState of a key: not tested, pressed, released.
constexpr int KEY_UNTESTED = 0, KEY_PRESSED = 1, KEY_RELEASED = 2;
// m_nCombination: every marked key, one or more, exactly one.
constexpr int COMBINE_ALL = 0, COMBINE_ANY = 1, COMBINE_ONE = 2;

class cKeyCond : public cDataRecord {
public:
    cKeyCond();
    cKeyCond(const cKeyCond&) = default;
    cKeyCond& operator=(const cKeyCond&) = default;

    void RegisterFields(uint32_t version) override;
    int Load(FILE* fp) override;
    int Save(FILE* fp) override;
    // Reset, with 19 untested keys.
    void Init();

    uint8_t m_bMirror = 0;       // directions relative to the facing
    int16_t m_nMinHold = 0;      // frames
    int16_t m_nMaxHold = 0;
    uint8_t m_bAnyHold = 0;
    uint8_t m_nCombination = 0;  // 0 all marked keys, 1 one or more, 2 exactly one
    CheckedVector<uint8_t> m_vKeyState;  // 0 not tested, 1 pressed, 2 released
};

bool ReadKeyCondVector(CheckedVector<cKeyCond>& list, FILE* fp);

// A condition of a flow, a block or a command's condition list. Members are stored in the order
// they are declared.
#pragma once
#include <cstdint>

#include "records/DataRecord.h"

// m_nKind: a common, stage or character variable, a status (two forms), a state, a distance.
constexpr int COND_COMMON_VAR = 1, COND_STAGE_VAR = 2, COND_CHARA_VAR = 3, COND_STATUS = 4, COND_STATUS2 = 5,
              COND_STATE = 6, COND_DISTANCE = 7;
// Where a condition's sides (and a status operation's) take their values from.
constexpr int LEFT_STATUS = 0, LEFT_VARIABLE = 1, LEFT_FLOW_VAR = 2;
constexpr int RIGHT_CONST = 0, RIGHT_RANDOM = 1, RIGHT_STATUS = 2, RIGHT_VARIABLE = 3, RIGHT_FLOW_VAR = 4;

class cCond : public cDataRecord {
public:
    cCond();
    cCond(const cCond&) = default;
    cCond& operator=(const cCond&) = default;

    void RegisterFields(uint32_t version) override;
    int Load(FILE* fp) override;

    uint8_t m_nKind = 0;          // 0 none, COND_...
    int32_t m_nConst = 0;
    int32_t m_nRandLow = 0;       // from 110 to the right flow variable, except the left one
    int32_t m_nRandHigh = 0;
    uint8_t m_nLeftObj = 0;
    uint8_t m_nLeftItem = 0;
    uint8_t m_nLeftSource = 0;    // LEFT_...
    uint8_t m_nLeftScope = 0;
    int16_t m_nLeftVar = 0;
    uint8_t m_nLeftFlowVar = 0;   // from 973
    uint8_t m_nRightSource = 0;   // RIGHT_...
    uint8_t m_nRightObj = 0;
    uint8_t m_nRightItem = 0;
    uint8_t m_nRightScope = 0;
    int16_t m_nRightVar = 0;
    uint8_t m_nRightFlowVar = 0;  // from 970
    uint8_t m_nCompare = 0;
    uint8_t m_nValueMode = 0;     // from 43
    uint8_t m_nOptA = 0;          // from 883
    uint8_t m_nOptB = 0;
    uint8_t m_nOptC = 0;          // from 893
    uint8_t m_nOptD = 0;
    uint8_t m_nDistShape = 0;

private:
    // Files before version 110 hold two words here that nothing reads.
    int16_t m_nDiscarded = 0;
};

// Empties the list, then reads a count and that many conditions. false on a damaged list.
bool ReadCondVector(CheckedVector<cCond>& list, FILE* fp);

// Empties the list, reads a count and that many elements, each starting from defaultElement; a
// count of 0 or less leaves the list empty. On a damaged list the list is left as it was.
template <typename List, typename T>
bool ReadRecordVector(FILE* fp, List& list, const T& defaultElement) {
    int32_t count;
    if (!ReadListCount(fp, count)) return false;
    List loaded;
    for (int32_t i = 0; i < count; ++i) {
        loaded.push_back(defaultElement);
        if (!loaded.back().Load(fp)) return false;
    }
    list.swap(loaded);
    return true;
}

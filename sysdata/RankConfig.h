// The ranking settings of one play kind.
#pragma once
#include <cstdint>

#include "records/DataRecord.h"

constexpr int RANK_LIST_COUNT = 5;  // score, time left, clear time, HP left, SP left

class cRankConfig : public cDataRecord {
public:
    cRankConfig();
    void RegisterFields(uint32_t version) override;
    // The body, then the used-list bytes as a count and the bytes.
    int Load(FILE* fp) override;
    int Save(FILE* fp) override;

    int32_t m_bEnable = 0;
    // Entry j non-zero: ranking list j is used.
    CheckedVector<uint8_t> m_vLists = CheckedVector<uint8_t>(RANK_LIST_COUNT, 0);
};

// The smallest concrete record: two int32 values, the same layout in every data version.
#pragma once
#include <cstdint>

#include "records/DataRecord.h"

class cIntPairRecord : public cDataRecord {
public:
    cIntPairRecord();
    cIntPairRecord(int32_t first, int32_t second);

    void RegisterFields(uint32_t version) override;

    int32_t m_nFirst = 0;
    int32_t m_nSecond = 0;
};

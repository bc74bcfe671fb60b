/*
 * Registers the same two fields for every version; the two-value constructor assigns them after
 * the default one has done its reset.
 */
#include "records/IntPairRecord.h"

cIntPairRecord::cIntPairRecord() {
    RegisterFields(DATA_VERSION);
    ResetFields();
}

cIntPairRecord::cIntPairRecord(int32_t first, int32_t second) : cIntPairRecord() {
    m_nFirst = first;
    m_nSecond = second;
}

void cIntPairRecord::RegisterFields(uint32_t) {
    ClearFields();
    AddField(&m_nFirst);
    AddField(&m_nSecond);
}

/*
 * Stores the enable flag through the base record, followed by a counted byte list; Load and Save
 * must keep that order.
 */
#include "sysdata/RankConfig.h"

cRankConfig::cRankConfig() {
    RegisterFields(DATA_VERSION);
    ResetFields();
}

void cRankConfig::RegisterFields(uint32_t) {
    ClearFields();
    AddField(&m_bEnable);
}

int cRankConfig::Load(FILE* fp) {
    if (!cDataRecord::Load(fp)) return 0;
    int32_t count;
    if (!ReadI32(fp, count)) return 0;
    // A count below 1 succeeds and leaves the current list as it was.
    if (count < 1) return 1;
    // Checked before allocating, so a damaged count cannot demand a huge buffer.
    if (count > DataBytesLeft(fp)) return 0;
    CheckedVector<uint8_t> lists(static_cast<size_t>(count), 0);
    if (!ReadData(fp, lists.data(), lists.size())) return 0;
    m_vLists.swap(lists);
    return 1;
}

int cRankConfig::Save(FILE* fp) {
    if (!cDataRecord::Save(fp)) return 0;
    return WriteI32(fp, static_cast<int32_t>(m_vLists.size())) && WriteData(fp, m_vLists.data(), m_vLists.size())
               ? 1
               : 0;
}

#include "sysdata/ReplaySettings.h"

cReplaySettings::cReplaySettings() {
    RegisterFields(DATA_VERSION);
    ResetFields();
}

void cReplaySettings::RegisterFields(uint32_t) {
    ClearFields();
    AddField(&m_nReplayIndex);
    AddStringField(&m_strReplayFile);
    AddField(&m_nReplaySort);
}

int cReplaySettings::Load(FILE* fp) {
    if (!cDataRecord::Load(fp)) return 0;
    // The sort order picks one of four fixed texts; a damaged file falls back to the first.
    if (m_nReplaySort < 0 || m_nReplaySort >= REPLAY_SORT_COUNT) m_nReplaySort = 0;
    return 1;
}

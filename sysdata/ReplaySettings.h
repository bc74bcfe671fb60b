// Where the replay list stood (user_data\Replay.dat), saved at shutdown.
#pragma once
#include <cstdint>
#include <string>

#include "records/DataRecord.h"

constexpr int REPLAY_SORT_COUNT = 4;

class cReplaySettings : public cDataRecord {
public:
    cReplaySettings();
    void RegisterFields(uint32_t version) override;
    int Load(FILE* fp) override;

    int32_t m_nReplayIndex = 0;   // position of the current replay in the list
    std::string m_strReplayFile;  // path of the current replay file
    int32_t m_nReplaySort = 0;    // sort order of the list, 0-3
};

extern cReplaySettings g_ReplaySettings;

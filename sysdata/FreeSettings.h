// Where the stage-file list stood (user_data\Free.dat), saved at shutdown.
#pragma once
#include <cstdint>
#include <string>

#include "records/DataRecord.h"

class cFreeSettings : public cDataRecord {
public:
    cFreeSettings();
    void RegisterFields(uint32_t version) override;

    int32_t m_nFileIndex = 0;  // list position of the stage file last started
    int32_t m_nUnused = 0;     // stored, never read
    std::string m_strFile;     // that file's display name
};

extern cFreeSettings g_FreeSettings;

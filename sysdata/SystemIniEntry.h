// One key of System.ini as the project stores it: its name and the default of an integer or a
// text key. Start-up reads System.ini against the list of them, positions fixed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "records/DataRecord.h"

constexpr int32_t SYSINI_TYPE_INT = 0;
constexpr int32_t SYSINI_TYPE_TEXT = 1;
constexpr int SYSTEM_INI_KEY_COUNT = 11;

class SystemIniEntry : public cDataRecord {
public:
    SystemIniEntry();
    void RegisterFields(uint32_t version) override;

    void SetInt(const char* key, int32_t value);
    void SetText(const char* key, const char* text);

    int32_t m_nType = SYSINI_TYPE_INT;
    int32_t m_nValue = 0;      // default of an integer key
    std::string m_strKey;      // compared case-sensitively
    std::string m_strValue;    // default of a text key (FreeStage only); taken when not empty
};

// The key list of a fresh system data: the player's defaults until the project's list is loaded.
const std::vector<SystemIniEntry>& DefaultSystemIniEntries();

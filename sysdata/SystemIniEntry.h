// One key of System.ini as the project stores it: its name and the default of an integer or a
// text key. Start-up hands the list to the System.ini reader.
#pragma once
#include <cstdint>
#include <string>

#include "records/DataRecord.h"

constexpr int32_t SYSINI_TYPE_INT = 0;
constexpr int32_t SYSINI_TYPE_TEXT = 1;

class cSystemIniEntry : public cDataRecord {
public:
    cSystemIniEntry();
    void RegisterFields(uint32_t version) override;

    void SetInt(const char* key, int32_t value);
    void SetText(const char* key, const char* text);

    int32_t m_nType = SYSINI_TYPE_INT;
    int32_t m_nValue = 0;
    std::string m_strKey;
    std::string m_strValue;
};

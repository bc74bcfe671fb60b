#include "sysdata/SystemIniEntry.h"

cSystemIniEntry::cSystemIniEntry() {
    RegisterFields(DATA_VERSION);
    ResetFields();
}

void cSystemIniEntry::RegisterFields(uint32_t) {
    ClearFields();
    AddField(&m_nType);
    AddField(&m_nValue);
    AddStringField(&m_strKey);
    AddStringField(&m_strValue);
}

void cSystemIniEntry::SetInt(const char* key, int32_t value) {
    m_strKey = key;
    m_nType = SYSINI_TYPE_INT;
    m_nValue = value;
}

void cSystemIniEntry::SetText(const char* key, const char* text) {
    m_strKey = key;
    m_nType = SYSINI_TYPE_TEXT;
    m_strValue = text;
}

/*
 * Builds the records that describe the keys of System.ini. Each entry registers its four members
 * as record fields, and a setter fills in the name, the type and the one value that goes with that
 * type. The default list is built on first use and then shared by reference.
 */
#include "sysdata/SystemIniEntry.h"

SystemIniEntry::SystemIniEntry() {
    RegisterFields(DATA_VERSION);
    ResetFields();
}

void SystemIniEntry::RegisterFields(uint32_t) {
    ClearFields();
    AddField(&m_nType);
    AddField(&m_nValue);
    AddStringField(&m_strKey);
    AddStringField(&m_strValue);
}

void SystemIniEntry::SetInt(const char* key, int32_t value) {
    m_strKey = key;
    m_nType = SYSINI_TYPE_INT;
    m_nValue = value;
}

void SystemIniEntry::SetText(const char* key, const char* text) {
    m_strKey = key;
    m_nType = SYSINI_TYPE_TEXT;
    m_strValue = text;
}

const std::vector<SystemIniEntry>& DefaultSystemIniEntries() {
    static const std::vector<SystemIniEntry> entries = [] {
        const struct {
            const char* key;
            int32_t value;
        } intKeys[] = {{"Direct3D", 2},      {"WindowMode", 0},   {"Bpp", 0},        {"VSync", 2},
                       {"D3D_FontCache", 0}, {"DD_FontCache", 1}, {"DD_VideoStretch", 0}, {"ShowFps", 1}};
        std::vector<SystemIniEntry> keys(SYSTEM_INI_KEY_COUNT);
        // Positions 0 to 7 come from the table and 8 to 10 are set by hand, which fills all 11
        // slots; another key needs a larger SYSTEM_INI_KEY_COUNT.
        for (int i = 0; i < 8; ++i) keys[i].SetInt(intKeys[i].key, intKeys[i].value);
        keys[8].SetText("FreeStage", "");
        keys[9].SetInt("English", 0);
        keys[10].SetInt("Midi_DirectMusic", 1);
        return keys;
    }();
    return entries;
}

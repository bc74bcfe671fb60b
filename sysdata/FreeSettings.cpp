/*
 * Registers the three members that make up the stage-list record, in fixed order.
 */
#include "sysdata/FreeSettings.h"

cFreeSettings::cFreeSettings() {
    RegisterFields(DATA_VERSION);
    ResetFields();
}

void cFreeSettings::RegisterFields(uint32_t) {
    ClearFields();
    AddField(&m_nFileIndex);
    AddField(&m_nUnused);
    AddStringField(&m_strFile);
}

/*
 * Keeps one status bar item as a versioned record: the field list registered for a data version
 * holds just the members that version knows, in a fixed order that must not change.
 */
#include "sysdata/StatusItem.h"

#include "sysdata/SystemData.h"

cStatusItem::cStatusItem() {
    RegisterFields(DATA_VERSION);
    ResetFields();
}

void cStatusItem::RegisterFields(uint32_t version) {
    ClearFields();
    AddField(&m_bShow);
    AddField(&m_bIcon);
    AddField(&m_nDigits);
    if (version >= SYSDATA_V_SHOW_VALUE) AddField(&m_bShowValue);
    if (version >= SYSDATA_V_LOW_THRESHOLD) {
        AddField(&m_nLowThreshold);
        AddField(&m_bLowPercent);
    }
    AddStringField(&m_strLabel);
}

int cStatusItem::Load(FILE* fp) {
    if (!cDataRecord::Load(fp)) return 0;
    if (nFileVersion < SYSDATA_V_SHOW_VALUE) m_bShowValue = 1;
    return 1;
}

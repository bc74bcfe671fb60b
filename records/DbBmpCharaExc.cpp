/*
 * Describes a character bitmap whose option and width fields depend on the file version.
 */
#include "records/DbBmpCharaExc.h"

#include "records/DbVersions.h"

namespace {
constexpr uint32_t BMP_OPTION_VERSION = 152;
constexpr uint32_t WIDE_VERSION = 172;
}

cDbBmpCharaExc::cDbBmpCharaExc() {
    RegisterFields(DATA_VERSION);
    ResetFields();
    // Set after ResetFields so that the reset cannot undo it.
    m_nWidthBlocks = 2;
}

void cDbBmpCharaExc::RegisterFields(uint32_t version) {
    ClearFields();
    // This class stores the option from 152, one version later than OPTION_VERSION; Load then
    // clears the value that a version 152 file held.
    if (version >= BMP_OPTION_VERSION) AddField(&m_nOption);
    if (version >= WIDE_VERSION) {
        AddField(&m_nWide);
        AddField(&m_nWidthBlocks);
    }
    AddStringField(&m_strName);
    AddStringField(&m_strFile);
}

int cDbBmpCharaExc::Load(FILE* fp) {
    if (!cDataRecord::Load(fp)) return 0;
    if (nFileVersion < OPTION_CLEARED_VERSION) m_nOption = 0;
    return 1;
}

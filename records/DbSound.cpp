/*
 * Describes a sound by option, name and file.
 */
#include "records/DbSound.h"

#include "records/DbVersions.h"

cDbSound::cDbSound() {
    RegisterFields(DATA_VERSION);
    ResetFields();
}

void cDbSound::RegisterFields(uint32_t version) {
    ClearFields();
    if (version >= OPTION_VERSION) AddField(&m_nOption);
    AddStringField(&m_strName);
    AddStringField(&m_strFile);
}

int cDbSound::Load(FILE* fp) {
    if (!cDataRecord::Load(fp)) return 0;
    // An option stored by version 151 or 152 is read to stay in step with the file, then dropped.
    if (nFileVersion < OPTION_CLEARED_VERSION) m_nOption = 0;
    return 1;
}

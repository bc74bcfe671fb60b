/*
 * Describes a piece of music whose option and volume joined the stored fields in later versions.
 */
#include "records/DbBgm.h"

#include "records/DbVersions.h"

namespace {
constexpr uint32_t VOLUME_VERSION = 814;
constexpr int32_t FULL_VOLUME = 100;
}

cDbBgm::cDbBgm() {
    RegisterFields(DATA_VERSION);
    ResetFields();
    // Follows ResetFields, which would otherwise wipe the full volume.
    m_nVolume = FULL_VOLUME;
}

void cDbBgm::RegisterFields(uint32_t version) {
    ClearFields();
    if (version >= OPTION_VERSION) AddField(&m_nOption);
    if (version >= VOLUME_VERSION) AddField(&m_nVolume);
    AddStringField(&m_strName);
    AddStringField(&m_strFile);
}

int cDbBgm::Load(FILE* fp) {
    if (!cDataRecord::Load(fp)) return 0;
    // Versions 151 and 152 do store the option, so it is read to keep the file position and
    // cleared afterwards.
    if (nFileVersion < OPTION_CLEARED_VERSION) m_nOption = 0;
    return 1;
}

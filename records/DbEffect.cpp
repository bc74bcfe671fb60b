/*
 * Describes an effect picture as registered fields followed by a list of cell and time pairs. Load
 * and Save keep that order, and Load clears the option of older files at the end.
 */
#include "records/DbEffect.h"

#include "records/DbVersions.h"

namespace {
constexpr int32_t DEFAULT_CELL_SIZE = 32;
}

cDbEffect::cDbEffect() { Init(); }

void cDbEffect::Init() {
    RegisterFields(DATA_VERSION);
    ResetFields();
    // The sizes must follow ResetFields, which clears the registered members.
    m_nCellWidth = DEFAULT_CELL_SIZE;
    m_nCellHeight = DEFAULT_CELL_SIZE;
    m_nScaleWithOwner = 0;
    m_vFrame.assign(1, cIntPairRecord(0, 1));
}

void cDbEffect::RegisterFields(uint32_t version) {
    ClearFields();
    if (version >= OPTION_VERSION) AddField(&m_nOption);
    AddField(&m_nCellWidth);
    AddField(&m_nCellHeight);
    AddField(&m_nScaleWithOwner);
    AddStringField(&m_strName);
    AddStringField(&m_strFile);
}

int cDbEffect::Load(FILE* fp) {
    // A failure in the fields skips the frames, as the file position would no longer be right for
    // them.
    if (!cDataRecord::Load(fp) || !ReadEffectFrames(m_vFrame, fp)) return 0;
    if (nFileVersion < OPTION_CLEARED_VERSION) m_nOption = 0;
    return 1;
}

int cDbEffect::Save(FILE* fp) { return cDataRecord::Save(fp) && WriteList(fp, m_vFrame); }

bool ReadEffectFrames(CheckedVector<cIntPairRecord>& list, FILE* fp) {
    return ReadListReplace(fp, list, cIntPairRecord(0, 1));
}

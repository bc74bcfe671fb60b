/*
 * Describes a sword as registered fields followed by its frames, in the same order for reading and
 * writing.
 */
#include "records/DbSwordType.h"

#include "records/DbVersions.h"

cDbSwordType::cDbSwordType() { Init(); }

void cDbSwordType::Init() {
    RegisterFields(DATA_VERSION);
    ResetFields();
    m_vFrame.assign(1, cDbSwordFrame());
    // A default frame has time 0, so the first frame of a new sword gets its time here. Frames
    // read by ReadSwordFrames start from the plain default with time 0.
    m_vFrame[0].m_nTime = 1;
}

void cDbSwordType::RegisterFields(uint32_t version) {
    ClearFields();
    if (version >= OPTION_VERSION) AddField(&m_nOption);
    AddStringField(&m_strName);
    AddStringField(&m_strFile);
    AddStringField(&m_strFileB);
}

int cDbSwordType::Load(FILE* fp) {
    if (!cDataRecord::Load(fp) || !ReadSwordFrames(m_vFrame, fp)) return 0;
    if (nFileVersion < OPTION_CLEARED_VERSION) m_nOption = 0;
    return 1;
}

int cDbSwordType::Save(FILE* fp) { return cDataRecord::Save(fp) && WriteList(fp, m_vFrame); }

bool ReadSwordFrames(CheckedVector<cDbSwordFrame>& list, FILE* fp) {
    return ReadListReplace(fp, list, cDbSwordFrame());
}

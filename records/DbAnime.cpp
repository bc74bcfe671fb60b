/*
 * Stores an animation as its registered fields followed by its frame list, an order that Load and
 * Save share.
 */
#include "records/DbAnime.h"

namespace {
constexpr uint32_t ANIME_PARAMS_VERSION = 55;
}

cDbAnime::cDbAnime() { Init(); }

void cDbAnime::Init() {
    RegisterFields(DATA_VERSION);
    ResetFields();
    m_vFrame.assign(1, cAnimeFrame());
    // Set after ResetFields, which would clear it again.
    m_cAnimeFlag = 1;
}

// A version 54 file yields just the name; from 55 on three numbers precede it.
void cDbAnime::RegisterFields(uint32_t version) {
    ClearFields();
    if (version >= ANIME_PARAMS_VERSION) {
        AddField(&m_sAnimeParamA);
        AddField(&m_cAnimeFlag);
        AddField(&m_sAnimeParamB);
    }
    AddStringField(&m_strName);
}

// The frames follow the fields in the file, so they are read only once the fields succeeded.
int cDbAnime::Load(FILE* fp) { return cDataRecord::Load(fp) && ReadAnimeFrames(m_vFrame, fp); }

int cDbAnime::Save(FILE* fp) { return cDataRecord::Save(fp) && WriteList(fp, m_vFrame); }

bool ReadAnimeFrames(CheckedVector<cAnimeFrame>& list, FILE* fp) { return ReadListReplace(fp, list, cAnimeFrame()); }

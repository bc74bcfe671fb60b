// An animation of the database (Anime.dat), also the state animations of an animation set.
#pragma once
#include <string>

#include "records/AnimeFrame.h"
#include "records/DataRecord.h"

class cDbAnime : public cDataRecord {
public:
    cDbAnime();
    void RegisterFields(uint32_t version) override;
    int Load(FILE* fp) override;
    int Save(FILE* fp) override;
    // All members cleared, one default frame, the flag set.
    void Init();

    int16_t m_sAnimeParamA = 0;
    uint8_t m_cAnimeFlag = 1;
    int16_t m_sAnimeParamB = 0;
    std::string m_strName;
    CheckedVector<cAnimeFrame> m_vFrame;
};

// Replace form, each frame starting as the default frame.
bool ReadAnimeFrames(CheckedVector<cAnimeFrame>& list, FILE* fp);

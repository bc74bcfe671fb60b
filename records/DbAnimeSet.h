// The basic animations of a character (AnimeSet.dat): cell offsets and four state animations.
#pragma once
#include <string>

#include "records/DataRecord.h"
#include "records/DbAnime.h"

// Places in m_vStateAnime.
enum { ANIME_STAND, ANIME_STAND_MOVE, ANIME_FLY, ANIME_FLY_MOVE, STATE_ANIME_COUNT };

class cDbAnimeSet : public cDataRecord {
public:
    cDbAnimeSet();
    void RegisterFields(uint32_t version) override;
    int Load(FILE* fp) override;
    int Save(FILE* fp) override;
    // Offsets 4, 8, 0 and the four named state animations.
    void SetDefaults();

    int32_t m_nCellOffsetA = 4;
    int32_t m_nCellOffsetB = 8;
    int32_t m_nCellOffsetC = 0;
    std::string m_strName;
    CheckedVector<cDbAnime> m_vStateAnime;
};

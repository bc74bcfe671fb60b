/*
 * Keeps the cell offsets, the name and the state animations of a set. Load reads the fields, then
 * the animation list, and brings the sets of older files to the four animations that the state
 * indices expect.
 */
#include "records/DbAnimeSet.h"

namespace {

constexpr uint32_t OFFSET_C_VERSION = 119;
constexpr uint32_t FLY_NAMES_VERSION = 128;

const char* const kStateAnimeNames[STATE_ANIME_COUNT] = {"立ち", "立ち移動", "飛行", "飛行移動"};

void MakeFourStateAnimes(CheckedVector<cDbAnime>& list) { list.resize(STATE_ANIME_COUNT); }

}  // namespace

cDbAnimeSet::cDbAnimeSet() { SetDefaults(); }

void cDbAnimeSet::SetDefaults() {
    RegisterFields(DATA_VERSION);
    ResetFields();
    m_nCellOffsetA = 4;
    m_nCellOffsetB = 8;
    m_nCellOffsetC = 0;
    // Four default animations come first, because the loop below only fills in names.
    m_vStateAnime.assign(STATE_ANIME_COUNT, cDbAnime());
    for (int i = 0; i < STATE_ANIME_COUNT; ++i) m_vStateAnime[i].m_strName = kStateAnimeNames[i];
}

void cDbAnimeSet::RegisterFields(uint32_t version) {
    ClearFields();
    AddField(&m_nCellOffsetA);
    AddField(&m_nCellOffsetB);
    if (version >= OFFSET_C_VERSION) AddField(&m_nCellOffsetC);
    AddStringField(&m_strName);
}

int cDbAnimeSet::Load(FILE* fp) {
    if (!cDataRecord::Load(fp) || !ReadListReplace(fp, m_vStateAnime, cDbAnime())) return 0;
    // Resizing fills a short list with default animations and cuts a long one.
    if (nFileVersion < OFFSET_C_VERSION) MakeFourStateAnimes(m_vStateAnime);
    // The resize makes indices 2 and 3 exist before they are named. A version 120 set with two
    // animations ends with four, and the last two take the built-in names whatever the file held.
    if (nFileVersion < FLY_NAMES_VERSION) {
        MakeFourStateAnimes(m_vStateAnime);
        m_vStateAnime[ANIME_FLY].m_strName = kStateAnimeNames[ANIME_FLY];
        m_vStateAnime[ANIME_FLY_MOVE].m_strName = kStateAnimeNames[ANIME_FLY_MOVE];
    }
    return 1;
}

int cDbAnimeSet::Save(FILE* fp) { return cDataRecord::Save(fp) && WriteList(fp, m_vStateAnime); }

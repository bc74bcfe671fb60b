/*
 * Holds the project database in memory: ten lists that start with built-in entries and are then
 * filled from their files. The constructor sets the built-in entries; LoadDatabase passes the
 * lists of g_Database to LoadDbList in a fixed order and stops at the first failure, so lists read
 * before it keep their new content. After the tenth list, entry 0 of both effect lists is turned
 * back into the empty effect.
 */
#include "records/Database.h"

namespace {

// Sword-type lists of older files were limited to this many entries.
constexpr uint32_t SWORD_LIMIT_VERSION = 828;
constexpr size_t OLD_SWORD_TYPE_LIMIT = 128;

template <typename T>
void MakeDefaults(CheckedVector<T>& list, size_t count) {
    // Clearing first makes the whole list freshly constructed; resize alone would keep the entries
    // already there.
    list.clear();
    list.resize(count);
}

}  // namespace

cDatabase::cDatabase() { SetDefaults(); }

void cDatabase::SetDefaults() {
    m_vAnimeSet.assign(1, cDbAnimeSet());
    MakeDefaults(m_vAnime, 2);
    m_vAnime[0].m_strName = "なし";
    m_vAnime[1].m_strName = "アクションA";
    MakeDefaults(m_vBmpCharaExc, 2);
    MakeDefaults(m_vSwordType, 1);
    MakeDefaults(m_vEffect, 2);
    MakeDefaults(m_vCharaEffect, 2);
    MakeDefaults(m_vScrEffect, 2);
    MakeDefaults(m_vPicture, 2);
    MakeDefaults(m_vSound, 2);
    MakeDefaults(m_vBgm, 2);
}

// The effect constructors set kind 1, so entry 0 needs this step even when it was default-built.
// Both lists must hold at least one entry.
void cDatabase::ResetNoneEntries() {
    m_vCharaEffect[0].m_nKind = 0;
    m_vScrEffect[0].m_nKind = 0;
}

int LoadDatabase() {
    cDatabase& db = g_Database;
    auto load = [](auto& list, const char* path) {
        if (LoadDbList(list, path)) return true;
        ReportLoadFailure(path);
        return false;
    };
    if (!load(db.m_vAnimeSet, "data\\database\\AnimeSet.dat")) return 0;
    if (!load(db.m_vAnime, "data\\database\\Anime.dat")) return 0;
    if (!load(db.m_vBmpCharaExc, "data\\database\\Bmp_CharaExc.dat")) return 0;
    if (!load(db.m_vSwordType, "data\\database\\SwordType.dat")) return 0;
    // nFileVersion must still be that of SwordType.dat, so the cut comes before the next load.
    // With version 827 and 130 entries 128 remain; from 828 on the list keeps its length.
    if (nFileVersion < SWORD_LIMIT_VERSION && db.m_vSwordType.size() > OLD_SWORD_TYPE_LIMIT)
        db.m_vSwordType.resize(OLD_SWORD_TYPE_LIMIT);
    if (!load(db.m_vEffect, "data\\database\\Effect.dat")) return 0;
    if (!load(db.m_vCharaEffect, "data\\database\\CharaEffect.dat")) return 0;
    if (!load(db.m_vScrEffect, "data\\database\\ScrEffect.dat")) return 0;
    if (!load(db.m_vPicture, "data\\database\\Picture.dat")) return 0;
    if (!load(db.m_vSound, "data\\database\\Sound.dat")) return 0;
    if (!load(db.m_vBgm, "data\\database\\Bgm.dat")) return 0;
    db.ResetNoneEntries();
    return 1;
}

// The project database: ten lists of named entries that the editor writes and the player only
// reads, each from its own file under data\database\, once at start-up.
#pragma once
#include <string_view>

#include "records/DataRecord.h"
#include "records/DbAnime.h"
#include "records/DbAnimeSet.h"
#include "records/DbBgm.h"
#include "records/DbBmpCharaExc.h"
#include "records/DbCharaEffect.h"
#include "records/DbEffect.h"
#include "records/DbPicture.h"
#include "records/DbScrEffect.h"
#include "records/DbSound.h"
#include "records/DbSwordType.h"

class cDatabase : public cDataRecord {
public:
    cDatabase();
    void RegisterFields(uint32_t) override { ClearFields(); }
    // The built-in entries of the ten file lists; the two copies stay as they are.
    void SetDefaults();
    // Entry 0 of both effect lists means no effect.
    void ResetNoneEntries();

    CheckedVector<cDbAnimeSet> m_vAnimeSet;
    CheckedVector<cDbAnime> m_vAnime;
    CheckedVector<cDbBmpCharaExc> m_vBmpCharaExc;
    CheckedVector<cDbSwordType> m_vSwordType;
    CheckedVector<cDbEffect> m_vEffect;
    CheckedVector<cDbCharaEffect> m_vCharaEffect;
    CheckedVector<cDbScrEffect> m_vScrEffect;
    CheckedVector<cDbPicture> m_vPicture;
    CheckedVector<cDbSound> m_vSound;
    CheckedVector<cDbBgm> m_vBgm;
    // Start-up copies of the effect lists that the reversed effects change in place.
    CheckedVector<cDbCharaEffect> m_vCharaEffectRev;
    CheckedVector<cDbScrEffect> m_vScrEffectRev;
};

extern cDatabase g_Database;

// Reads the ten files in their fixed order; the first that cannot be read is reported and ends
// the loading with 0.
int LoadDatabase();

// Keep form with the class's default element; false on a damaged list (the list is unchanged).
template <typename T>
bool ReadDbList(CheckedVector<T>& list, FILE* fp) {
    return ReadListKeep(fp, list, T());
}

// One list file: open, read, strip carriage returns, close. 0 when the file could not be opened
// or its list was damaged; nothing is reported.
template <typename T>
int LoadDbList(CheckedVector<T>& list, std::string_view path) {
    FILE* fp = OpenDataFileForRead(path);
    if (!fp) return 0;
    bool ok = ReadDbList(list, fp);
    if (ok && bStripCR) {
        for (T& element : list) element.StripCR();
    }
    CloseDataFile(fp);
    return ok ? 1 : 0;
}

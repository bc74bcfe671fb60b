// Every stage keeps one ranking file per play kind: five lists of twenty rows, one list per value
// of a play (score, remaining time, clear time, remaining HP, remaining SP). Here are the records
// and their file, the file's path, the position search and the insertion, the drawing of one list
// and of the stage-end panel, and the registration of a cleared play. Game thread (and the ranking
// loop's thread while the game thread waits for it).
#pragma once
#include <cstdint>
#include <string>

#include "base/Checked.h"
#include "records/DataRecord.h"

struct DDSURFACEDATA;

constexpr int RANK_LISTS = 5;
constexpr int RANK_ROWS = 20;
// Files of this version and older lack the orders of lists 3 and 4 and may hold fewer lists.
constexpr uint32_t RANK_OLD_LAYOUT_VERSION = 180;
// m_nOrder: which way a value ranks higher.
constexpr int32_t RANK_LOWER_WINS = 0;
constexpr int32_t RANK_HIGHER_WINS = 1;

class cRankEntry : public cDataRecord {
public:
    cRankEntry();
    void RegisterFields(uint32_t version) override;

    int32_t m_bValid = 0;  // 0: an empty row
    int32_t m_nScore = 0;
    std::string m_strName;
};

class cRankList : public cDataRecord {
public:
    cRankList();
    void RegisterFields(uint32_t version) override;
    // The body, then the rows; 0 on a damaged list.
    int Load(FILE* fp) override;
    int Save(FILE* fp) override;
    // Lower wins, twenty empty rows.
    void Reset();

    int32_t m_nOrder = RANK_LOWER_WINS;
    CheckedVector<cRankEntry> m_vEntries;
};

class cRankSet : public cDataRecord {
public:
    // The five lists with their orders and empty rows.
    cRankSet();
    void RegisterFields(uint32_t) override { ClearFields(); }
    // Whatever the file holds, the set ends as five lists of twenty rows; 0 on a damaged file.
    int Load(FILE* fp) override;
    int Save(FILE* fp) override;
    void Reset();

    CheckedVector<cRankList> m_vRankLists;
};

extern cRankSet g_RankSet;

// "folder by play kind" + the stage base name (its folder dropped, the story variation suffix
// added) + "rkg"; 0 for a play kind without ranking files.
int BuildRankFilePath(std::string& out, int playKind, const std::string& stageBase, int variation,
                      int variationVar, int variationValue);
// The set is reset first; 1 when the file was read. A missing or damaged file leaves the empty set.
int LoadRankFile(cRankSet& set, int playKind, const std::string& stageBase, int variation, int variationVar,
                 int variationValue);
// 1 when written (through the safe writer).
int SaveRankFile(cRankSet& set, int playKind, const std::string& stageBase, int variation, int variationVar,
                 int variationValue);

// The row a value enters at (0-19), -1 when it does not reach the list. A value equal to a stored
// one ranks below it.
int FindRankPos(const cRankList& list, int value);
// The list keeps twenty rows; a value that does not reach it changes nothing.
void InsertRankEntry(cRankList& list, const std::string& name, int value);

// One list at (x, y) with its title, the rows and a marker on row `marked` (-1 none).
void DrawRankList(const cRankList& list, DDSURFACEDATA* target, int x, int y, int listNo, int marked);
void DrawRankListOfSet(const cRankSet& set, DDSURFACEDATA* target, int x, int y, int listNo, int marked);
// The stage-end panel: the values of the lists the stage ranks, a marker beside each list the play
// entered.
void DrawRankingScreen(DDSURFACEDATA* target, int x, int y, const CheckedVector<int>& positions);

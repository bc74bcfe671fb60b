/*
 * Keeps five lists of best results per stage, from file to screen. The play kind and stage name
 * give the file's path; loading replaces a set only after a complete read, and saving first moves
 * an unreadable file out of the way. FindRankPos alone decides where a value belongs, and
 * InsertRankEntry builds on it. EnterRanking ties these together at the end of a play: it gets the
 * name, inserts rows into the global g_RankSet, saves that set whole and runs the ranking loop on
 * its own thread. g_RankSet must therefore already hold the lists of the stage being played.
 */
#include "scenes/Ranking.h"

#include <algorithm>

#include "app/App.h"
#include "app/AppWindow.h"
#include "app/SceneManager.h"
#include "app/SystemIni.h"
#include "base/FileUtil.h"
#include "base/Helpers.h"
#include "base/Log.h"
#include "base/NumberText.h"
#include "base/StrUtil.h"
#include "base/Thread.h"
#include "gfx/Blit.h"
#include "gfx/Font.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Threads.h"
#include "platform/WindowQueue.h"
#include "records/StageData.h"
#include "scenes/MenuScene.h"
#include "scenes/ModalRequest.h"
#include "scenes/ScenePlay.h"
#include "sysdata/OptionData.h"
#include "sysdata/Paths.h"
#include "sysdata/SaveData.h"
#include "sysdata/SystemData.h"

namespace {

// One entry per list, in list order: only the clear time at index 2 is better when lower. A single
// cRankList starts as lower-wins, so cRankSet::Reset has to apply this table.
constexpr int32_t kNewSetOrders[RANK_LISTS] = {RANK_HIGHER_WINS, RANK_HIGHER_WINS, RANK_LOWER_WINS, RANK_HIGHER_WINS,
                                               RANK_HIGHER_WINS};
constexpr int RANK_LIST_CLEAR_TIME = 2;
// Clear times are drawn as formatted text, so their column has a fixed width instead of the digit
// count of the raw number.
constexpr int CLEAR_TIME_WIDTH = 8;
constexpr int TEXT_RANK_TITLE_FIRST = 5;
constexpr int TEXT_RANK_GENRE_HINT = 28;
constexpr int MARKER_SX = 16, MARKER_SY = 48;
constexpr int LIST_WINDOW_W = 270, LIST_WINDOW_H = 351;
// In these two modes the name comes from the options and the player is not asked.
constexpr int ENTRY_MODE_FIXED_MANUAL = 1, ENTRY_MODE_FIXED_AUTOMATIC = 3;
// Kinds 0 to 2 have a ranking. The kind is also an offset into PathTable, so this bound keeps the
// lookup within the folders meant for it.
constexpr int RANKED_PLAY_KINDS = 3;

cFont& MainFont() { return Fonts[1]; }

// Names and the English title are drawn as plain text while the project's symbol pictures are on.
class PlainText {
public:
    // The symbol flag belongs to the shared font, so an object of this class should live just as
    // long as the text it is for: the destructor puts the old value back and later text shows
    // symbols again.
    PlainText() : m_nSaved(MainFont().m_bSymbol) {
        if (g_SystemData.m_bFontSwitch) MainFont().m_bSymbol = 0;
    }
    ~PlainText() { MainFont().m_bSymbol = m_nSaved; }
    // A copy would write the saved flag back a second time, at a moment of its own.
    PlainText(const PlainText&) = delete;
    PlainText& operator=(const PlainText&) = delete;

private:
    int m_nSaved;
};

const std::string& SystemText(int n) { return g_SystemData.m_vTexts[n]; }

void DrawMarker(DDSURFACEDATA* target, int x, int y) {
    DDBltFast(target, x, y, ICON_DOTS, ICON_DOTS, &SurfaceSlots[SLOT_ACCESSORY], MARKER_SX, MARKER_SY, DDBLT_FLAG_KEY);
}

}  // namespace

cRankEntry::cRankEntry() {
    RegisterFields(DATA_VERSION);
    ResetFields();
}

void cRankEntry::RegisterFields(uint32_t) {
    ClearFields();
    AddField(&m_bValid);
    AddField(&m_nScore);
    AddStringField(&m_strName);
}

cRankList::cRankList() {
    RegisterFields(DATA_VERSION);
    Reset();
}

// Only the order is a registered field. The rows are handled by Load and Save as a counted list
// behind it.
void cRankList::RegisterFields(uint32_t) {
    ClearFields();
    AddField(&m_nOrder);
}

void cRankList::Reset() {
    m_nOrder = RANK_LOWER_WINS;
    m_vEntries.assign(RANK_ROWS, cRankEntry());
}

// Reads the fields, the row count and then the rows, mirroring Save. A failure partway returns 0
// and leaves the list half filled, so the caller has to discard the object.
int cRankList::Load(FILE* fp) {
    if (!cDataRecord::Load(fp)) return 0;
    int32_t count;
    if (!ReadListCount(fp, count)) return 0;
    m_vEntries.clear();
    for (int32_t i = 0; i < count; ++i) {
        m_vEntries.emplace_back();
        if (!m_vEntries.back().Load(fp)) return 0;
    }
    return 1;
}

int cRankList::Save(FILE* fp) { return cDataRecord::Save(fp) && WriteList(fp, m_vEntries) ? 1 : 0; }

cRankSet::cRankSet() {
    RegisterFields(DATA_VERSION);
    Reset();
}

void cRankSet::Reset() {
    m_vRankLists.assign(RANK_LISTS, cRankList());
    for (int i = 0; i < RANK_LISTS; ++i) m_vRankLists[i].m_nOrder = kNewSetOrders[i];
}

int cRankSet::Load(FILE* fp) {
    // Kept from before the reads, because the correction of the orders below needs it after the
    // nested records have been loaded.
    const uint32_t version = nFileVersion;
    if (!cDataRecord::Load(fp)) return 0;
    int32_t count;
    if (!ReadListCount(fp, count)) return 0;
    m_vRankLists.clear();
    for (int32_t i = 0; i < count; ++i) {
        m_vRankLists.emplace_back();
        if (!m_vRankLists.back().Load(fp)) return 0;
    }
    // Every reader indexes five lists of twenty rows, whatever a file of any version holds.
    if (m_vRankLists.size() > RANK_LISTS) m_vRankLists.resize(RANK_LISTS);
    // A new set supplies whatever lists are lacking, with their proper orders: a file of three
    // lists gets empty lists 3 and 4, both higher-wins.
    const cRankSet fresh;
    for (size_t i = m_vRankLists.size(); i < RANK_LISTS; ++i) m_vRankLists.push_back(fresh.m_vRankLists[static_cast<int>(i)]);
    // For files up to this version the stored orders of the last two lists are overridden. This
    // has to follow the filling up, since before it those two lists may not exist.
    if (version <= RANK_OLD_LAYOUT_VERSION) m_vRankLists[3].m_nOrder = m_vRankLists[4].m_nOrder = RANK_HIGHER_WINS;
    // Cuts surplus rows and adds blank ones, so each list has exactly RANK_ROWS.
    for (cRankList& list : m_vRankLists) list.m_vEntries.resize(RANK_ROWS);
    return 1;
}

int cRankSet::Save(FILE* fp) { return cDataRecord::Save(fp) && WriteList(fp, m_vRankLists) ? 1 : 0; }

// Returns 0 and an empty path for a play kind without a ranking. The same arguments must be used
// for loading and saving, as they alone decide which file is meant.
int BuildRankFilePath(std::string& out, int playKind, const std::string& stageBase, int variation, int variationVar,
                      int variationValue) {
    out.clear();
    if (playKind < 0 || playKind >= RANKED_PLAY_KINDS) return 0;
    std::string name = stageBase;
    // Only kind 0 puts the variation into the name, so the other kinds share one file per stage
    // name.
    if (playKind == 0) BuildVariationName(name, variation, variationVar, variationValue);
    // Only the stage's own folder goes: the file belongs in the play kind's folder.
    StripFolder(name);
    // The kind is added to the first folder's index, so the folders of the three kinds must stand
    // next to each other in PathTable, in the order of the kinds.
    out = std::string(PathTable[PATH_STORY_FOLDER + playKind]) + name + ExtensionTable[EXT_RANKING];
    return 1;
}

int LoadRankFile(cRankSet& set, int playKind, const std::string& stageBase, int variation, int variationVar,
                 int variationValue) {
    // Reset comes first so that every return of 0 leaves an empty ranking instead of the rows of
    // the stage loaded before. The result does not tell a missing file from a damaged one.
    set.Reset();
    std::string path;
    if (!BuildRankFilePath(path, playKind, stageBase, variation, variationVar, variationValue)) return 0;
    FILE* fp = OpenDataFileForRead(path);
    if (!fp) return 0;
    cRankSet loaded;
    const int ok = loaded.Load(fp);
    CloseDataFile(fp);
    if (!ok) return 0;
    // Reached only after a complete read; until then the rows went into a separate set, so a file
    // that breaks off halfway never shows in part.
    set.m_vRankLists.swap(loaded.m_vRankLists);
    return 1;
}

namespace {

// A ranking file that cannot be read was shown as empty; before the new rows replace it, it is kept
// beside them under a name of its own, so whatever rows it still holds are not lost. Only a file
// that is not there starts a new ranking. False when it could not be kept, or when what is there is
// no file at all (not ours to move): then it must not be replaced.
bool KeepDamagedRankFile(const std::string& path) {
    if (platform::IsProjectPathMissing(path)) return true;
    // A file that cannot be read is still moved aside, unprobed; something that exists but is no
    // file ends here with false.
    const bool readable = platform::IsReadableProjectFile(path);
    if (!readable && !platform::IsProjectFile(path)) return false;
    if (FILE* fp = readable ? OpenDataFileForRead(path) : nullptr) {
        cRankSet probe;
        const int ok = probe.Load(fp);
        // Closed before the rename below, which Windows can refuse while the file is open.
        CloseDataFile(fp);
        if (ok) return true;
    }
    // The first free name: copies kept before stay as they are, however many there are.
    std::string aside = path + ".damaged";
    // Tries .damaged, then .damaged2, .damaged3 and so on until a name is free.
    for (int n = 2; platform::ProjectPathExists(aside); ++n) aside = path + ".damaged" + std::to_string(n);
    if (!platform::RenameProjectPath(path, aside)) return false;
    if (readable) ReportLog("%s は壊れていたため %s として残しました", path.c_str(), aside.c_str());
    else ReportLog("%s を読み込めなかったため %s として残しました", path.c_str(), aside.c_str());
    return true;
}

// A ranking file is saved after the entry was made: the player is told it is lost, and play goes on.
void ReportRankSaveFailure(const cSaveData& sd) {
    std::string path;
    // A closing program writes no data file; there is nothing to tell.
    if (g_bClosing || !BuildRankFilePath(path, g_SceneManager.m_nPlayKind, sd.m_strStageBase, sd.m_nVariation,
                                         sd.m_nVariationVar, sd.m_nVariationValue))
        return;
    ReportSaveFailure(path);
}

}  // namespace

// The file already there is dealt with before anything is written. If it cannot be kept, the
// result is 0 and it stays in place; the rows in the set are not touched in any case.
int SaveRankFile(cRankSet& set, int playKind, const std::string& stageBase, int variation, int variationVar,
                 int variationValue) {
    std::string path;
    if (!BuildRankFilePath(path, playKind, stageBase, variation, variationVar, variationValue)) return 0;
    if (!KeepDamagedRankFile(path)) return 0;
    return set.SaveToFile(path);
}

// Gives the row, counted from 0, that the value would take, or -1 if it does not make the list.
// The first blank row ends the search, so filled rows must come first. Comparisons are strict, so
// a tie goes below the earlier entry: with higher-wins rows 300, 200, 200 and a blank, 250 gives 1
// and 200 gives 3.
int FindRankPos(const cRankList& list, int value) {
    const int rows = std::min(RANK_ROWS, static_cast<int>(list.m_vEntries.size()));
    for (int i = 0; i < rows; ++i) {
        const cRankEntry& row = list.m_vEntries[i];
        if (!row.m_bValid) return i;
        if (list.m_nOrder == RANK_LOWER_WINS && value < row.m_nScore) return i;
        if (list.m_nOrder == RANK_HIGHER_WINS && value > row.m_nScore) return i;
    }
    return -1;
}

void InsertRankEntry(cRankList& list, const std::string& name, int value) {
    const int p = FindRankPos(list, value);
    cRankEntry entry;
    entry.m_bValid = 1;
    entry.m_strName = name;
    entry.m_nScore = value;
    if (p >= 0) list.m_vEntries.InsertAt(static_cast<unsigned>(p), entry);
    else list.m_vEntries.push_back(entry);
    // Drops the last row, so the length stays as it was. If the value found no place, the row
    // dropped is the one just appended and the list is unchanged.
    list.m_vEntries.pop_back();
}

void DrawRankList(const cRankList& list, DDSURFACEDATA* target, int x, int y, int listNo, int marked) {
    cFont& font = MainFont();
    font.DrawWindow(target, x + 1, y + 1, LIST_WINDOW_W, LIST_WINDOW_H);
    const std::string& title = SystemText(listNo + TEXT_RANK_TITLE_FIRST);
    if (g_SystemIni.m_nEnglish) {
        PlainText plain;
        DrawTextF(&font, target, x, y, "Ranking  %s", title.c_str());
    } else {
        DrawTextF(&font, target, x, y, "ランキング    %s", title.c_str());
    }
    const int rows = std::min(RANK_ROWS, static_cast<int>(list.m_vEntries.size()));
    // The top row sets the width of the number column. The test for rows keeps an empty list from
    // being indexed.
    const int width = listNo == RANK_LIST_CLEAR_TIME ? CLEAR_TIME_WIDTH
                                                     : (rows > 0 ? DigitCount(list.m_vEntries[0].m_nScore) : 1);
    for (int i = 0; i < rows; ++i) {
        const cRankEntry& row = list.m_vEntries[i];
        if (!row.m_bValid) continue;
        const int rowY = y + ICON_DOTS * (i + 1);
        DrawTextF(&font, target, x + 16, rowY, "%d", i + 1);
        {
            PlainText plain;
            DrawTextF(&font, target, x + 64, rowY, "%s", row.m_strName.c_str());
        }
        if (listNo == RANK_LIST_CLEAR_TIME) {
            std::string time;
            FormatTimeCs(time, row.m_nScore);
            DrawTextF(&font, target, x + 144, rowY, "%s", time.c_str());
        } else {
            // Right-aligns the numbers. With a width of 5, 12345 starts at cell 5 - 4 + 8 = 9 and
            // 678 at 5 - 2 + 8 = 11, so both end in cell 13.
            const int at = x + (width - (DigitCount(row.m_nScore) - 1) + 8) * ICON_DOTS;
            DrawTextF(&font, target, at, rowY, "%d", row.m_nScore);
        }
    }
    // The hint appears only if this play kind has more than one enabled choice.
    if (g_SystemData.CountEnabledChoices(g_SceneManager.m_nPlayKind) > 1) {
        const std::string& hint = SystemText(TEXT_RANK_GENRE_HINT);
        // Centres the hint on x + 136 by moving left 8 dots per character: ten characters start at
        // x + 56.
        DrawTextF(&font, target, x + 136 - 8 * SjisCharCount(hint), y + 336, "%s", hint.c_str());
    }
    if (marked != -1) DrawMarker(target, x, y + ICON_DOTS * marked + ICON_DOTS);
}

void DrawRankListOfSet(const cRankSet& set, DDSURFACEDATA* target, int x, int y, int listNo, int marked) {
    DrawRankList(set.m_vRankLists[listNo], target, x, y, listNo, marked);
}

// Needs one position per list, with -1 for a list the play did not enter. A first pass picks the
// lists and measures the columns, because the window must be drawn before the text on it.
void DrawRankingScreen(DDSURFACEDATA* target, int x, int y, const CheckedVector<int>& positions) {
    const cSaveData& sd = g_SaveData;
    // In the order of the ranking lists, since the same index picks the title, the switches and
    // the value.
    const int values[RANK_LISTS] = {sd.m_nScore, sd.m_nTimeLeftTotal, sd.m_nClearTimeTotal, sd.m_nHpTotal,
                                    sd.m_nSpTotal};
    const cRankConfig& config = g_SystemData.m_vRankConfigs[g_SceneManager.m_nPlayKind];
    bool shown[RANK_LISTS] = {};
    int shownCount = 0, labelWidth = 0, valueWidth = 0;
    for (int i = 0; i < RANK_LISTS; ++i) {
        shown[i] = g_StageData.m_vRanking[i] && (config.m_vLists[i] || g_bStartStage);
        if (!shown[i]) continue;
        ++shownCount;
        labelWidth = std::max(labelWidth, SjisCharCount(SystemText(TEXT_RANK_TITLE_FIRST + i)));
        valueWidth = std::max(valueWidth, i == RANK_LIST_CLEAR_TIME ? CLEAR_TIME_WIDTH : DigitCount(values[i]));
    }
    // Without a list to show, the markers are skipped too.
    if (!shownCount) return;
    cFont& font = MainFont();
    font.DrawWindow(target, x, y, (valueWidth + labelWidth + 2) * ICON_DOTS, shownCount * ICON_DOTS);
    int rowY = y;
    for (int i = 0; i < RANK_LISTS; ++i) {
        if (!shown[i]) continue;
        DrawTextF(&font, target, x + 16, rowY, "%s", SystemText(TEXT_RANK_TITLE_FIRST + i).c_str());
        if (i == RANK_LIST_CLEAR_TIME) {
            std::string time;
            FormatTimeCs(time, values[i]);
            DrawTextF(&font, target, x + ICON_DOTS * labelWidth + 32, rowY, "%s", time.c_str());
        } else {
            DrawTextF(&font, target, x + ICON_DOTS * labelWidth + 32, rowY, "%d", values[i]);
        }
        rowY += ICON_DOTS;
    }
    // One marker for each list the play entered, stacked from the panel's top.
    int markerY = y;
    for (int i = 0; i < RANK_LISTS; ++i) {
        if (positions[i] == -1) continue;
        DrawMarker(target, x, markerY);
        markerY += ICON_DOTS;
    }
}

// Does its work once per play, guarded by m_bRanked, and blocks the caller until the name is
// entered and the ranking loop has ended.
void EnterRanking(cScenePlay& play) {
    if (!g_SceneManager.m_bRanking || !play.m_bRankQualified || play.m_bRanked) return;
    const int mode = g_OptionData.m_nRankEntryMode;
    if (mode == ENTRY_MODE_FIXED_MANUAL || mode == ENTRY_MODE_FIXED_AUTOMATIC) {
        play.m_strRankName = g_OptionData.m_strFixedName;
    } else {
        // The last name used is the starting point, and the result is stored back for the next
        // entry.
        play.m_strRankName = g_SaveData.m_strRankName;
        // Cleared before the message goes out: clearing it afterwards could wipe out an answer
        // already given, and the wait would not end.
        g_bNameEntryDone = 0;
        platform::SendWindowMessage(WM_USER_NAME_ENTRY, 0, 0);
        WaitForFlag(g_bNameEntryDone);
        g_SaveData.m_strRankName = play.m_strRankName;
    }
    PlaySe(SE_RANK_ENTRY);
    for (int i = 0; i < RANK_LISTS; ++i) {
        // The stored position only tells whether the play entered the list; InsertRankEntry looks
        // up the row again.
        if (play.m_RankPos[i] != -1) InsertRankEntry(g_RankSet.m_vRankLists[i], play.m_strRankName, play.m_RankScore[i]);
    }
    const cSaveData& sd = g_SaveData;
    if (!SaveRankFile(g_RankSet, g_SceneManager.m_nPlayKind, sd.m_strStageBase, sd.m_nVariation,
                      sd.m_nVariationVar, sd.m_nVariationValue))
        ReportRankSaveFailure(sd);
    // Set whether or not the save worked, so a second call cannot insert the same result again.
    play.m_bRanked = 1;
    if (!thRanking.Start(RankingLoopThreadProc, &play)) return;
    // The modal loops' start message: this loop only takes it from its queue, it never waits for it.
    while (thRanking.IsRunning() && !platform::PostThreadMessage(thRanking.ThreadId(), WM_APP, 0, 0)) platform::Sleep(0);
    // The thread works on the caller's play through its address, so this function must not return
    // before the thread has ended.
    thRanking.Wait();
}

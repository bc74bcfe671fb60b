/*
 * Lists the replay files as a sortable, scrolling menu and hands the chosen one to the play scene.
 * A folder scan rebuilds the shared g_vReplayList, whose size is then copied to m_nEntryCount;
 * this count, m_nListTop and the shared menu cursor decide which rows show. The rows are drawn
 * into a work surface when something changes, and frames copy that surface to the back buffer
 * before the cursor goes on top. Input is handled in the select phase, which sets the next scene
 * before it starts the leave phase. A replay must have been read into the global records before
 * the scene leaves for play.
 */
#include "scenes/SceneReplayList.h"

#include <algorithm>
#include <vector>

#include "app/App.h"
#include "app/FileDialog.h"
#include "app/Input.h"
#include "app/SceneManager.h"
#include "base/FileUtil.h"
#include "base/Helpers.h"
#include "base/Log.h"
#include "base/StrUtil.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Fill.h"
#include "gfx/Font.h"
#include "platform/Clock.h"
#include "records/StageData.h"
#include "scenes/MenuScene.h"
#include "scenes/Replay.h"
#include "scenes/SceneTitle.h"
#include "sound/SoundEffects.h"
#include "sysdata/OptionData.h"
#include "sysdata/Paths.h"
#include "sysdata/ReplaySettings.h"
#include "sysdata/SaveData.h"
#include "sysdata/SystemData.h"

namespace {

// Indices into the system texts. TEXT_SORT_NAMES is the first of a run with one name per sort
// order, so order 2 reads text 37.
constexpr int TEXT_SORT_KEY = 32, TEXT_FOLDER_KEY = 33, TEXT_REFRESH_KEY = 34, TEXT_SORT_NAMES = 35;
// The small font draws the names as measured text, and its grid of 10 dots again afterwards.
constexpr int SMALL_FONT_PITCH = 10;
constexpr const char* CLEARED_SUFFIX = "_CLEAR_";

// The mark has to be the very end of the name once folder and extension are gone, in the same
// letter case: "abc_CLEAR_" passes, "_CLEAR_abc" does not. The size test comes first because a
// shorter name would make the unsigned start position wrap round.
bool EndsWithClearedMark(const std::string& path) {
    std::string name = path;
    StripFolder(name);
    RemoveExtension(name);
    const std::string mark = CLEARED_SUFFIX;
    return name.size() >= mark.size() && name.compare(name.size() - mark.size(), mark.size(), mark) == 0;
}

// When the file's times cannot be read or converted, the entry keeps the date and time it already
// had and still appears in the list.
void ReadListTimes(cReplayListEntry& entry) {
    FILETIME written;
    SYSTEMTIME local;
    if (!GetFileTimes(entry.m_strPath.c_str(), nullptr, nullptr, &written) ||
        !platform::FileTimeToLocalSystemTime(written, &local))
        return;
    // Year, month and day become one decimal number with the year in the highest digits, so
    // comparing two numbers compares the days.
    entry.m_nDate = local.wYear * 10000 + local.wMonth * 100 + local.wDay;
    // Packed the same way: 9:05:07 gives 90507 and 14:00:00 gives 140000, so the later time is the
    // larger number.
    entry.m_nTime = local.wHour * 10000 + local.wMinute * 100 + local.wSecond;
}

// Folds only the ASCII capitals, independent of the locale; other bytes come back unchanged.
unsigned char FoldedByte(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

// The sorts are stable, so entries that compare equal keep the order in which the scan found them.
void SortReplayList(int order) {
    auto byTime = [](const cReplayListEntry& a, const cReplayListEntry& b) {
        return a.m_nDate != b.m_nDate ? a.m_nDate < b.m_nDate : a.m_nTime < b.m_nTime;
    };
    std::vector<cReplayListEntry> list(g_vReplayList.begin(), g_vReplayList.end());
    switch (order) {
    case REPLAY_SORT_NEWEST_FIRST:
        // Swapping the arguments reverses the order. Negating byTime instead would call equal
        // entries less than each other, which the sort does not allow.
        std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) { return byTime(b, a); });
        break;
    case REPLAY_SORT_NAME_UP:
        std::stable_sort(list.begin(), list.end(),
                         [](const auto& a, const auto& b) { return CompareReplayPaths(a.m_strPath, b.m_strPath) < 0; });
        break;
    case REPLAY_SORT_NAME_DOWN:
        std::stable_sort(list.begin(), list.end(),
                         [](const auto& a, const auto& b) { return CompareReplayPaths(a.m_strPath, b.m_strPath) > 0; });
        break;
    // An order without a case of its own, an out-of-range setting included, sorts the oldest
    // first.
    default:
        std::stable_sort(list.begin(), list.end(), byTime);
        break;
    }
    g_vReplayList.assign(list.begin(), list.end());
}

}  // namespace

// Orders names without regard to ASCII case and returns -1, 0 or 1; 0 means the same bytes. It
// steps by whole Shift_JIS characters, because the second byte of a double-byte character can have
// the value of an ASCII letter. "B" and "b" tie in the loop, then the byte comparison puts "B"
// (0x42) before "b" (0x62).
int CompareReplayPaths(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n;) {
        // Both names agree up to here, so a character starts at i in both.
        const size_t bytes = SjisCharBytes(a, i);
        // The second bound stops at the end of the shorter name, even when that cuts a double-byte
        // character in half.
        for (size_t k = 0; k < bytes && i + k < n; ++k) {
            const auto ca = static_cast<unsigned char>(a[i + k]), cb = static_cast<unsigned char>(b[i + k]);
            const unsigned char fa = bytes == 1 ? FoldedByte(ca) : ca, fb = bytes == 1 ? FoldedByte(cb) : cb;
            if (fa != fb) return fa < fb ? -1 : 1;
        }
        i += bytes;
    }
    // One name is the beginning of the other here, case aside, and the shorter goes first.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    // Equal but for the case of their letters: the bytes decide, upper case first.
    const int bytes = a.compare(b);
    return (bytes > 0) - (bytes < 0);
}

void ScanReplayFolder() {
    g_vReplayList.clear();
    std::vector<std::string> paths;
    const std::string extension = std::string(ExtensionTable[EXT_REPLAY]) + "*";
    ListFiles(paths, PathTable[PATH_REPLAY_FOLDER], extension.c_str());
    const bool clearedOnly = g_OptionData.m_nReplayOrder == REPLAY_ORDER_CLEARED_ONLY;
    for (const std::string& path : paths) {
        // Files without the mark never enter the list, so row numbers and the entry count refer to
        // the filtered list.
        if (clearedOnly && !EndsWithClearedMark(path)) continue;
        cReplayListEntry entry;
        entry.m_strPath = path;
        entry.m_strName = path;
        StripFolder(entry.m_strName);
        ReadListTimes(entry);
        g_vReplayList.push_back(entry);
    }
    SortReplayList(g_ReplaySettings.m_nReplaySort);
}

cSceneReplayList::cSceneReplayList() {
    m_pPhaseFuncs = {[this] { FadeIn(); }, [this] { PhaseSelect(); }, [this] { Leave(); }};
}

cSceneReplayList::~cSceneReplayList() {
    ReleaseMenuSurfaces();
    for (int slot : MENU_SLOTS) DDReleaseSurface(&SurfaceSlots[slot]);
}

int cSceneReplayList::Update() {
    // Five buttons are read as presses: sort, file manager and refresh beside OK and cancel.
    SceneStep(*this, MENU_BUTTON_OK | MENU_BUTTON_CANCEL | MENU_BUTTON_THIRD | MENU_BUTTON_FOURTH | MENU_BUTTON_FIFTH);
    return 0;
}

void cSceneReplayList::Enter() {
    const cSystemData& sd = g_SystemData;
    RequestBgm(sd.m_vScreenBgm[LIST_MUSIC], sd.m_vScreenBgmLoop[LIST_MUSIC], LIST_MUSIC, 0);
    if (!DDReloadSurfaces(SurfaceSlots, MENU_SLOTS, static_cast<int>(std::size(MENU_SLOTS)))) {
        RequestClose();
        return;
    }
    ScanReplayFolder();
    m_nEntryCount = static_cast<int>(g_vReplayList.size());
    ResetCursorList();
    cReplaySettings& rs = g_ReplaySettings;
    MenuCursorPos& cursor = g_MenuCursor.Current();
    // The remembered row counts only if it still holds the same file, since files may have come or
    // gone or the order may have changed. The range tests must precede the name test, which
    // indexes the list.
    if (rs.m_nReplayIndex >= 0 && rs.m_nReplayIndex < m_nEntryCount &&
        g_vReplayList[rs.m_nReplayIndex].m_strName == rs.m_strReplayFile) {
        cursor.m_nY = rs.m_nReplayIndex;
        // Puts the remembered row at the top unless that would leave empty rows below. If 10 rows
        // fit and there are 25 entries, row 20 gives top 15 and row 3 gives top 3; with 4 entries
        // the negative result becomes 0.
        m_nListTop = std::max(std::min(rs.m_nReplayIndex, m_nEntryCount - LIST_ROWS_MAX), 0);
    } else {
        cursor.m_nY = 0;
        m_nListTop = 0;
        rs.m_nReplayIndex = 0;
        rs.m_strReplayFile.clear();
    }
    m_nListRows = std::min(LIST_ROWS_MAX, m_nEntryCount - m_nListTop);
    g_MenuCursor.MoveList(nullptr, 1, m_nListTop, LIST_Y, ROW, CURSOR_X, m_nListRows, m_nEntryCount, 1, 1);
    m_nWorkSurface = CreateMenuSurface(SCREEN_WIDTH, SCREEN_HEIGHT);
    if (m_nWorkSurface < 0) return;
    DrawList();
    m_nPhaseStep = 0;
}

void cSceneReplayList::DrawList() {
    DDSURFACEDATA* work = MenuSurface(m_nWorkSurface);
    if (!work) return;
    const cSystemData& sd = g_SystemData;
    cFont& title = Fonts[LARGE_FONT];
    cFont& normal = Fonts[NORMAL_FONT];
    cFont& list = Fonts[SMALL_FONT];
    // Counted again because the list top may have moved since the last draw; the loop below
    // indexes the list by this count.
    m_nListRows = std::min(LIST_ROWS_MAX, m_nEntryCount - m_nListTop);
    DDClear(work, 0);
    title.DrawWindow(work, 1, 1, SCREEN_WIDTH - 2, SCREEN_HEIGHT - 2);
    const std::string& label = sd.m_vTitleMenu[TITLE_ENTRY_REPLAY].m_strLabel;
    // Half the label's width is taken off the centre: 6 characters start 3 cells to the left of
    // it.
    DrawTextF(&title, work, SCREEN_CENTRE_X - SjisCharCount(label) * LARGE_CELL / 2, TITLE_Y, "%s", label.c_str());
    // The stored order is limited before it is used as an index, so a bad setting cannot read past
    // the sort names.
    const int sort = std::clamp(g_ReplaySettings.m_nReplaySort, 0, REPLAY_SORT_COUNT - 1);
    DrawTextF(&normal, work, HINT_X, SORT_HINT_Y, "%s  %s", sd.m_vTexts[TEXT_SORT_KEY].c_str(),
              sd.m_vTexts[TEXT_SORT_NAMES + sort].c_str());
    // The folder button works only in windowed mode, so its hint shows only then; otherwise the
    // refresh hint moves up into its place.
    const bool windowed = g_nWindowMode != 0;
    if (windowed) DrawTextF(&normal, work, HINT_X, HINT_Y, "%s", sd.m_vTexts[TEXT_FOLDER_KEY].c_str());
    DrawTextF(&normal, work, HINT_X, windowed ? SECOND_HINT_Y : HINT_Y, "%s", sd.m_vTexts[TEXT_REFRESH_KEY].c_str());
    DrawScrollBar(work, BAR_X, LIST_Y, m_nListRows, m_nListTop, m_nEntryCount);
    // The fonts are shared, so the pitch changed for the names must be put back after the loop.
    // The empty-list text below already uses the restored grid.
    list.m_nPitch = 0;
    for (int i = 0; i < m_nListRows; ++i)
        DrawTextF(&list, work, NAME_X, NAME_Y + ROW * i, "%s", g_vReplayList[m_nListTop + i].m_strName.c_str());
    list.m_nPitch = SMALL_FONT_PITCH;
    if (m_nEntryCount == 0) DrawTextF(&list, work, NAME_X, NAME_Y, "%s", EMPTY_ROW);
    // The surface holds a full picture again; with the flag left set, Present would redraw the
    // list on every frame.
    work->bLost = 0;
}

void cSceneReplayList::Present() {
    DDSURFACEDATA* work = MenuSurface(m_nWorkSurface);
    // A reset Direct3D device leaves the drawn list empty.
    if (work && work->bLost) DrawList();
    if (work) DDBltFast(&BackBuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, work, 0, 0, 0);
}

void cSceneReplayList::FadeIn() {
    if (IsEightBitScreen()) DrawList();
    Present();
    if (SceneFadeIn()) m_nPhase = REPLAYLIST_PHASE_SELECT;
}

// Null when the list is empty (row 0 is not below a count of 0) or when the file has vanished
// since the scan. The pointer leads into g_vReplayList and dies with the next scan, so use it
// before calling Rescan.
const cReplayListEntry* cSceneReplayList::ChosenEntry() const {
    const int row = g_MenuCursor.Current().m_nY;
    if (row < 0 || row >= m_nEntryCount) return nullptr;
    const cReplayListEntry& entry = g_vReplayList[row];
    return FileExists(entry.m_strPath.c_str()) ? &entry : nullptr;
}

// Goes back to the first row, because after a scan the old row number may belong to another file.
// The replay remembered in the settings is left alone; Enter checks it by name.
void cSceneReplayList::Rescan() {
    ScanReplayFolder();
    m_nEntryCount = static_cast<int>(g_vReplayList.size());
    MenuCursorPos& cursor = g_MenuCursor.Current();
    cursor.m_nY = 0;
    m_nListTop = 0;
    m_nListRows = std::min(LIST_ROWS_MAX, m_nEntryCount);
    g_MenuCursor.MoveList(nullptr, 1, m_nListTop, LIST_Y, ROW, CURSOR_X, m_nListRows, m_nEntryCount, 1, 1);
    DrawList();
}

// The cursor moves before the buttons are read, so OK acts on the row reached in this same frame.
// A successful OK and a cancel return at once; after a refused OK the other buttons are still
// tested.
void cSceneReplayList::PhaseSelect() {
    cInputState& pad = InputStates[0];
    MenuCursorPos& cursor = g_MenuCursor.Current();
    m_nListRows = std::min(LIST_ROWS_MAX, m_nEntryCount - m_nListTop);
    g_MenuCursor.MoveList(&pad.m_wDirection, 1, m_nListTop, LIST_Y, ROW, CURSOR_X, m_nListRows, m_nEntryCount, 1, 1);
    DS_PlayOnKeys(pad.m_wDirection, MENU_KEYS_ALL, SE_MENU_CURSOR);
    if (pad.m_wDirection & (KEY_BIT_LEFT | KEY_BIT_RIGHT | KEY_BIT_UP | KEY_BIT_DOWN)) DrawList();

    const uint16_t buttons = pad.m_wButtons;
    cReplaySettings& rs = g_ReplaySettings;
    if (buttons & MENU_BUTTON_OK) {
        if (const cReplayListEntry* entry = ChosenEntry()) {
            // A file that cannot be read is refused: the records are read into copies first, so
            // nothing of the current replay, stage or progress has changed.
            if (!ReadReplayFile(g_CurReplay, entry->m_strPath, g_StageData, g_StageSettings, g_SaveData)) {
                PlaySe(SE_MENU_REFUSED);
                ReportUnreadableReplay(entry->m_strPath);
            } else {
                PlaySe(SE_MENU_DECIDE);
                // Set after the read, because g_StageData is one of the records the read is given
                // to fill.
                g_StageData.m_strPath = entry->m_strPath;
                // Row and name are stored together: Enter needs both to find this replay again.
                rs.m_nReplayIndex = cursor.m_nY;
                rs.m_strReplayFile = entry->m_strName;
                g_SceneManager.m_nNextScene = SCENE_PLAY;
                m_nPhase = REPLAYLIST_PHASE_LEAVE;
                return;
            }
        } else {
            PlaySe(SE_MENU_REFUSED);
        }
    }
    if (buttons & MENU_BUTTON_CANCEL) {
        PlaySe(SE_MENU_CANCEL);
        g_SceneManager.m_nNextScene = SCENE_TITLE;
        m_nPhase = REPLAYLIST_PHASE_LEAVE;
        return;
    }
    if (buttons & MENU_BUTTON_THIRD) {
        if (m_nEntryCount == 0) {
            PlaySe(SE_MENU_REFUSED);
        } else {
            PlaySe(SE_MENU_DECIDE);
            // The last order, or any value above it, wraps to 0. Rescan then reads the folder anew
            // as well as sorting, so new files turn up here too.
            rs.m_nReplaySort = rs.m_nReplaySort >= REPLAY_SORT_COUNT - 1 ? 0 : rs.m_nReplaySort + 1;
            Rescan();
        }
    }
    // Outside windowed mode the button does nothing, not even the refusal sound.
    if ((buttons & MENU_BUTTON_FOURTH) && g_nWindowMode) {
        if (const cReplayListEntry* entry = ChosenEntry()) {
            PlaySe(SE_MENU_DECIDE);
            ShowInExplorer(entry->m_strPath, g_hWnd);
        } else {
            PlaySe(SE_MENU_REFUSED);
        }
    }
    // Unlike sorting, this is allowed on an empty list, so files added meanwhile can be found.
    if (buttons & MENU_BUTTON_FIFTH) {
        PlaySe(SE_MENU_DECIDE);
        Rescan();
    }
    // The copy covers the whole back buffer and wipes the last frame's cursor, so the cursor has
    // to be drawn after it.
    Present();
    const MenuCursorPos& shown = g_MenuCursor.Current();
    DrawListCursor(shown.m_nScreenX, shown.m_nScreenY);
}

// Does nothing more until the fade-out has ended. Only then does the scene number change, to the
// next scene that PhaseSelect stored before it switched phase.
void cSceneReplayList::Leave() {
    if (!SceneFadeOut()) return;
    DDClear(&BackBuffer, MENU_SCREEN_COLOUR);
    ResetCursorList();
    g_SceneManager.m_nReturnScene = SCENE_REPLAYLIST;
    g_SceneManager.m_nScene = g_SceneManager.m_nNextScene;
}

/*
 * Shows the stage folder as a scrolling list and starts the file chosen in it. Enter scans the
 * folder into g_vStageFileList, finds the remembered file again through g_FreeSettings and draws
 * the list once on a work surface. After that DrawFrame copies this picture to the back buffer and
 * puts the cursor on top, while DrawList runs again when the picture may have changed. PhaseSelect
 * loads the chosen stage before it leaves, so a stage that fails to load keeps the player in the
 * list.
 */
#include "scenes/SceneStageFiles.h"

#include <algorithm>
#include <vector>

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
#include "scenes/MenuScene.h"
#include "scenes/ScenePlay.h"
#include "scenes/SceneTitle.h"
#include "sound/SoundEffects.h"
#include "sysdata/FreeSettings.h"
#include "sysdata/Paths.h"
#include "sysdata/SystemData.h"

CheckedVector<cStageFileEntry> g_vStageFileList;

namespace {

}  // namespace

void ScanStageFolder() {
    g_vStageFileList.clear();
    std::vector<std::string> paths;
    // The wildcard lets extensions with further characters after the common part match too.
    const std::string extension = std::string(ExtensionTable[EXT_STAGE]) + "*";
    ListFiles(paths, PathTable[PATH_STAGE_FOLDER], extension.c_str());
    // std::string compares as unsigned bytes: upper case before lower case.
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
        // Works on a copy: the full path is kept for loading, and the bare name for display and
        // for finding the file again.
        std::string name = path;
        StripFolder(name);
        g_vStageFileList.push_back({path, name});
    }
}

cSceneStageFiles::cSceneStageFiles() {
    m_pPhaseFuncs = {[this] { FadeIn(); }, [this] { PhaseSelect(); }, [this] { Leave(); }};
}

// Enter makes surfaces of two kinds, the work surface and the shared menu slots, and both are
// given back here.
cSceneStageFiles::~cSceneStageFiles() {
    ReleaseMenuSurfaces();
    for (int slot : MENU_SLOTS) DDReleaseSurface(&SurfaceSlots[slot]);
}

int cSceneStageFiles::Update() {
    SceneStep(*this, MENU_BUTTON_OK | MENU_BUTTON_CANCEL | MENU_BUTTON_THIRD | MENU_BUTTON_FOURTH | MENU_BUTTON_FIFTH);
    return 0;
}

void cSceneStageFiles::Enter() {
    const cSystemData& sd = g_SystemData;
    RequestBgm(sd.m_vScreenBgm[FILES_MUSIC], sd.m_vScreenBgmLoop[FILES_MUSIC], FILES_MUSIC, 0);
    if (!DDReloadSurfaces(SurfaceSlots, MENU_SLOTS, static_cast<int>(std::size(MENU_SLOTS)))) {
        RequestClose();
        return;
    }
    ScanStageFolder();
    m_nEntryCount = static_cast<int>(g_vStageFileList.size());
    m_nListRows = std::min(m_nEntryCount, LIST_ROWS_MAX);
    ResetCursorList();
    cFreeSettings& free = g_FreeSettings;
    MenuCursorPos& cursor = g_MenuCursor.Current();
    // The index alone is not enough, since files added or removed shift the rows; the name at that
    // row must match as well. Otherwise the memory is cleared and the list opens at the top.
    if (free.m_nFileIndex >= 0 && free.m_nFileIndex < m_nEntryCount &&
        g_vStageFileList[free.m_nFileIndex].m_strName == free.m_strFile) {
        cursor.m_nY = free.m_nFileIndex;
        // Puts the file on the top row unless that would leave empty rows at the end. Index 30 of
        // 40 files gives min(30, 20) = 20, so the cursor is on the eleventh row shown; index 3 of
        // 5 files gives -15, raised to 0.
        m_nListTop = std::max(std::min(free.m_nFileIndex, m_nEntryCount - LIST_ROWS_MAX), 0);
    } else {
        free.m_nFileIndex = 0;
        free.m_strFile.clear();
        cursor.m_nY = 0;
        m_nListTop = 0;
    }
    // Without a direction word this moves nothing by key; it places the cursor on the screen
    // before the first frame reads its position.
    g_MenuCursor.MoveList(nullptr, 1, m_nListTop, LIST_Y, ROW, CURSOR_X, m_nListRows, m_nEntryCount, 1, 1);
    m_nWorkSurface = CreateMenuSurface(SCREEN_WIDTH, SCREEN_HEIGHT);
    if (m_nWorkSurface < 0) return;
    DrawList();
}

void cSceneStageFiles::DrawList() {
    DDSURFACEDATA* work = MenuSurface(m_nWorkSurface);
    if (!work) return;
    cFont& large = Fonts[LARGE_FONT];
    cFont& normal = Fonts[NORMAL_FONT];
    DDClear(work, 0);
    large.DrawWindow(work, 1, 1, SCREEN_WIDTH - 2, SCREEN_HEIGHT - 2);
    const std::string& title = g_SystemData.m_vTitleMenu[TITLE_ENTRY_FREE].m_strLabel;
    DrawTextF(&large, work, SCREEN_CENTRE_X - SjisCharCount(title) * LARGE_CELL / 2, TITLE_Y, "%s", title.c_str());
    DrawScrollBar(work, BAR_X, LIST_Y, m_nListRows, m_nListTop, m_nEntryCount);
    // Relies on m_nListTop + m_nListRows not passing the entry count; a larger top row would read
    // beyond the list.
    for (int i = 0; i < m_nListRows; ++i)
        DrawTextF(&normal, work, NAME_X, LIST_Y + ROW * i, "%s", g_vStageFileList[m_nListTop + i].m_strName.c_str());
    if (m_nEntryCount == 0) DrawTextF(&normal, work, NAME_X, LIST_Y, "%s", EMPTY_ROW);
    // Tells DrawFrame that the surface holds a good picture again.
    work->bLost = 0;
}

void cSceneStageFiles::DrawFrame() {
    DDSURFACEDATA* work = MenuSurface(m_nWorkSurface);
    // A reset Direct3D device leaves the drawn list empty.
    if (work && work->bLost) DrawList();
    if (work) DDBltFast(&BackBuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, work, 0, 0, 0);
    AnimatePalette();
    // The cursor goes on the back buffer and not on the work surface, so moving it leaves no trace
    // in the list picture.
    const MenuCursorPos& cursor = g_MenuCursor.Current();
    DrawListCursor(cursor.m_nScreenX, cursor.m_nScreenY);
}

void cSceneStageFiles::FadeIn() {
    // Must come before DrawFrame, which copies whatever the work surface holds.
    if (IsEightBitScreen()) DrawList();
    DrawFrame();
    if (SceneFadeIn()) m_nPhase = STAGEFILES_PHASE_SELECT;
}

void cSceneStageFiles::PhaseSelect() {
    cInputState& pad = InputStates[0];
    MenuCursorPos& cursor = g_MenuCursor.Current();
    g_MenuCursor.MoveList(&pad.m_wDirection, 1, m_nListTop, LIST_Y, ROW, CURSOR_X, m_nListRows, m_nEntryCount, 1, 1);
    DS_PlayOnKeys(pad.m_wDirection, MENU_KEYS_ALL, SE_MENU_CURSOR);
    // The list can scroll on a direction key, so the stored picture is made anew before it is
    // copied below.
    if (pad.m_wDirection & (KEY_BIT_LEFT | KEY_BIT_RIGHT | KEY_BIT_UP | KEY_BIT_DOWN)) DrawList();
    const uint16_t buttons = pad.m_wButtons;
    if (buttons & MENU_BUTTON_OK) {
        const int row = cursor.m_nY;
        const bool listed = row >= 0 && row < m_nEntryCount;
        // The list dates from Enter, so the file may have gone since. An empty list is refused
        // here too: row 0 is not below a count of 0.
        if (!listed || !FileExists(g_vStageFileList[row].m_strPath.c_str())) {
            PlaySe(SE_MENU_REFUSED);
        } else {
            PlaySe(SE_MENU_DECIDE);
            if (LoadFreeStage(g_vStageFileList[row].m_strPath, 0)) {
                // Remembered after a successful load alone, so a refused file does not replace the
                // one last started.
                g_FreeSettings.m_nFileIndex = row;
                g_FreeSettings.m_strFile = g_vStageFileList[row].m_strName;
                g_SceneManager.m_nNextScene = SCENE_PLAY;
                m_nPhase = STAGEFILES_PHASE_LEAVE;
                return;
            }
            // A stage without its hero has closed the game. Any other failure has been told by the
            // loader: the list stays, as the stage select does.
            if (g_bClosing) return;
            PlaySe(SE_MENU_REFUSED);
        }
    }
    if (buttons & MENU_BUTTON_CANCEL) {
        PlaySe(SE_MENU_CANCEL);
        g_SceneManager.m_nNextScene = SCENE_TITLE;
        m_nPhase = STAGEFILES_PHASE_LEAVE;
        return;
    }
    DrawFrame();
}

void cSceneStageFiles::Leave() {
    if (!SceneFadeOut()) return;
    DDClear(&BackBuffer, MENU_SCREEN_COLOUR);
    // The row is not lost by this: a started file has been noted in g_FreeSettings, from which
    // Enter restores it.
    ResetCursorList();
    g_SceneManager.m_nReturnScene = SCENE_STAGEFILES;
    g_SceneManager.m_nScene = g_SceneManager.m_nNextScene;
}

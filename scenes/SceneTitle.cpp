/*
 * Shows the title menu and turns the chosen entry into a play kind and a next scene. Enter builds
 * the visible rows and draws them into a menu surface; the phase functions then run until one
 * calls LeaveFor, after which Leave fades out and passes the scene number to the scene manager.
 * New game and continue go through their own phases, which share the global slot headers and a
 * cursor pushed above the menu's. The story progress is reset or loaded before the world map or
 * the play scene is asked for.
 */
#include "scenes/SceneTitle.h"

#include <algorithm>

#include "app/App.h"
#include "app/AppWindow.h"
#include "app/Input.h"
#include "app/SceneManager.h"
#include "base/Helpers.h"
#include "base/Log.h"
#include "base/StrUtil.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Fill.h"
#include "gfx/Font.h"
#include "platform/Clock.h"
#include "platform/Threads.h"
#include "platform/WindowQueue.h"
#include "records/WorldMapData.h"
#include "scenes/MenuScene.h"
#include "scenes/Replay.h"
#include "sound/SoundEffects.h"
#include "sysdata/SaveData.h"
#include "sysdata/SaveSlots.h"
#include "sysdata/SystemData.h"

namespace {

constexpr int SLOT_TITLE = 48;
constexpr int SLOT_GAME_MODE = 49;
// Enter loads this list and the destructor releases the same list, so a picture added here is
// covered at both ends.
constexpr int kTitleSlots[] = {SLOT_MENU_WINDOW, SLOT_TITLE, SLOT_GAME_MODE, SLOT_ACCESSORY};

// The ranking flag goes with the play kind.
void SetPlayKind(int kind) {
    g_SceneManager.m_nPlayKind = kind;
    g_SceneManager.m_bRanking = g_SystemData.m_vRankConfigs[kind].m_bEnable;
}

}  // namespace

cSceneTitle::cSceneTitle() {
    // The order follows the TITLE_PHASE_ numbers, from 0 for the fade-in to 4 for leaving.
    m_pPhaseFuncs = {[this] { FadeIn(); }, [this] { PhaseMenu(); }, [this] { PhaseNewGame(); },
                     [this] { PhaseContinue(); }, [this] { Leave(); }};
    m_nMenuX = MENU_X;
}

cSceneTitle::~cSceneTitle() {
    ReleaseMenuSurfaces();
    for (int slot : kTitleSlots) DDReleaseSurface(&SurfaceSlots[slot]);
}

int cSceneTitle::Update() {
    SceneStep(*this, MENU_BUTTON_OK | MENU_BUTTON_CANCEL);
    return 0;
}

// Row and entry number differ as soon as an entry is left out. With all seven entries enabled, the
// fixed save mode and slot 0 in use, the result is 1 to 6, so row 0 means "continue". Callers must
// translate through m_EntryNumbers.
CheckedVector<int> cSceneTitle::BuildRows(const CheckedVector<cCmd>& menu, int saveMode, int slot0Exists) {
    CheckedVector<int> rows;
    for (int i = 0; i < static_cast<int>(menu.size()); ++i) {
        if (!menu[i].m_bEnable) continue;
        if (saveMode == SAVE_MODE_FIXED) {
            if (i == TITLE_ENTRY_NEW_GAME && slot0Exists) continue;
            if (i == TITLE_ENTRY_CONTINUE && !slot0Exists) continue;
        }
        rows.push_back(i);
    }
    // At least one row must exist: Enter clamps the cursor to m_nEntryCount - 1 and PhaseMenu
    // indexes the list without a check.
    if (rows.empty()) rows.push_back(TITLE_ENTRY_NEW_GAME);
    return rows;
}

void cSceneTitle::Enter() {
    const cSystemData& sd = g_SystemData;
    RequestBgm(sd.m_vScreenBgm[TITLE_MUSIC], sd.m_vScreenBgmLoop[TITLE_MUSIC], TITLE_MUSIC, 0);
    if (!DDReloadSurfaces(SurfaceSlots, kTitleSlots, static_cast<int>(std::size(kTitleSlots)))) {
        RequestClose();
        return;
    }
    ResetCursorList();
    // BuildRows asks for slot 0's state in the fixed mode alone, so the headers are read first
    // there and may be stale in the other modes.
    if (sd.m_nSaveMode == SAVE_MODE_FIXED) ReadSlotList(g_vSlotHeaders);
    m_EntryNumbers = BuildRows(sd.m_vTitleMenu, sd.m_nSaveMode, g_vSlotHeaders[0].m_bExists);
    m_nEntryCount = static_cast<int>(m_EntryNumbers.size());

    MenuCursorPos& cursor = g_MenuCursor.Current();
    if (g_bStartStageToTitle) {
        // A start stage has ended: from now on the game plays as if started normally.
        cursor.m_nY = 0;
        g_bStartStageToTitle = 0;
        g_bStartStage = 0;
    } else {
        // The play mode is an entry number and has to be searched for. If mode 1 was played and
        // slot 0 is now gone, entry 1 has no row and the cursor lands on row 1, which is entry 2
        // when all entries are enabled.
        const auto row = std::find(m_EntryNumbers.begin(), m_EntryNumbers.end(), g_SceneManager.m_nPlayMode);
        // A mode whose entry is gone (slot 0 appeared or vanished) gives its number as the row,
        // kept within the rows.
        cursor.m_nY = row != m_EntryNumbers.end() ? static_cast<int>(row - m_EntryNumbers.begin())
                                                  : std::clamp(g_SceneManager.m_nPlayMode, 0, m_nEntryCount - 1);
    }

    const DDSURFACEDATA& gameMode = SurfaceSlots[SLOT_GAME_MODE];
    if (sd.m_bTitleMenuPicture) {
        // Half the picture's width is taken off the centre: a picture 128 wide gives 288 - 64 =
        // 224. The surface is 32 wider than the picture because the labels are drawn 32 in from
        // its left edge.
        m_nMenuX = PICTURE_MENU_CENTRE - gameMode.nWidth / 2;
        m_nMenuWidth = gameMode.nWidth + 32;
    } else {
        int longest = 0;
        for (int entry : m_EntryNumbers) longest = std::max(longest, SjisCharCount(sd.m_vTitleMenu[entry].m_strLabel));
        // Each character takes 32 dots, with 32 more for the left column and 2 for the border: a
        // longest label of 5 characters gives 194.
        m_nMenuWidth = 32 * longest + 34;
    }
    m_nMenuHeight = MENU_ROW * m_nEntryCount + 2;
    m_nMenuSurface = CreateMenuSurface(m_nMenuWidth, m_nMenuHeight);
    if (m_nMenuSurface < 0) return;
    DrawMenuSurface();
    m_nPhaseStep = 0;
}

void cSceneTitle::DrawMenuSurface() {
    DDSURFACEDATA* menu = MenuSurface(m_nMenuSurface);
    if (!menu) return;
    const cSystemData& sd = g_SystemData;
    if (sd.m_bTitleMenuPicture) {
        DDSURFACEDATA* labels = &SurfaceSlots[SLOT_GAME_MODE];
        DDClear(menu, 0);
        // The label picture holds one strip per entry number, not per row. Entry 3 shown in row 1
        // is copied from y 96 to y 32.
        for (int row = 0; row < m_nEntryCount; ++row)
            DDBltFast(menu, 32, row * MENU_ROW, labels->nWidth, MENU_ROW, labels, 0, m_EntryNumbers[row] * MENU_ROW,
                      DDBLT_FLAG_KEY);
    } else {
        DDBltFramed(menu, 1, 1, m_nMenuWidth - 2, m_nMenuHeight - 2, &SurfaceSlots[SLOT_MENU_WINDOW], 1,
                    MENU_FRAME_COLOUR);
        for (int row = 0; row < m_nEntryCount; ++row)
            Fonts[LARGE_FONT].DrawText(menu, 32, row * MENU_ROW, sd.m_vTitleMenu[m_EntryNumbers[row]].m_strLabel.c_str(),
                                       0);
    }
    // Until this is cleared, DrawTitle would draw the menu again on every frame.
    menu->bLost = 0;
}

void cSceneTitle::DrawTitle() {
    DDSURFACEDATA* menu = MenuSurface(m_nMenuSurface);
    // A reset Direct3D device leaves the drawn menu empty.
    if (menu && menu->bLost) DrawMenuSurface();
    DDBltFast(&BackBuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &SurfaceSlots[SLOT_TITLE], 0, 0, 0);
    if (menu) DDBltFast(&BackBuffer, m_nMenuX, MENU_Y, m_nMenuWidth, m_nMenuHeight, menu, 0, 0, DDBLT_FLAG_KEY);
    AnimatePalette();
}

void cSceneTitle::FadeIn() {
    if (IsEightBitScreen()) DrawMenuSurface();
    DrawTitle();
    if (SceneFadeIn()) m_nPhase = TITLE_PHASE_MENU;
}

// Nothing switches here: the kind is only noted, and Leave makes it the current scene when the
// fade-out has finished.
void cSceneTitle::LeaveFor(int kind) {
    g_SceneManager.m_nNextScene = kind;
    m_nPhase = TITLE_PHASE_LEAVE;
}

void cSceneTitle::PhaseMenu() {
    cInputState& pad = InputStates[0];
    MenuCursorPos& cursor = g_MenuCursor.Current();
    // The cursor is moved before the buttons are tested, so OK acts on the row reached in this
    // frame.
    g_MenuCursor.MoveGrid(&pad.m_wDirection, m_nMenuX, MENU_Y, 0, MENU_ROW, 1, m_nEntryCount);
    DS_PlayOnKeys(pad.m_wDirection, DS_KEYS_UP_DOWN, SE_MENU_CURSOR);
    if (!(pad.m_wButtons & MENU_BUTTON_OK)) {
        DrawTitle();
        DDBltFast(&BackBuffer, cursor.m_nScreenX, cursor.m_nScreenY, 32, 32, &SurfaceSlots[SLOT_ACCESSORY], 0, 0,
                  DDBLT_FLAG_KEY);
        return;
    }
    PlaySe(SE_MENU_DECIDE);
    const int entry = m_EntryNumbers[cursor.m_nY];
    // Noted for every entry before the switch, because Enter uses it to put the cursor back on the
    // same entry at the next visit.
    g_SceneManager.m_nPlayMode = entry;
    switch (entry) {
    case TITLE_ENTRY_NEW_GAME:
    case TITLE_ENTRY_CONTINUE:
        SetPlayKind(PLAY_KIND_STORY);
        // The slot phases work on the pushed cursor, so the menu's row lies untouched below it and
        // Pop(1) brings it back on cancel. Step 0 makes them set up their list.
        g_MenuCursor.Push(0);
        m_nPhaseStep = 0;
        m_nPhase = entry == TITLE_ENTRY_NEW_GAME ? TITLE_PHASE_NEW_GAME : TITLE_PHASE_CONTINUE;
        break;
    case TITLE_ENTRY_CHALLENGE:
        SetPlayKind(PLAY_KIND_CHALLENGE);
        // Without a challenge record that loads, the progress starts empty, sized for the
        // project's number of challenge stages.
        if (!LoadChallenge()) g_SaveData.Reset(g_SystemData.m_nChallengeStages);
        LeaveFor(SCENE_STAGESELECT);
        break;
    case TITLE_ENTRY_FREE:
        SetPlayKind(PLAY_KIND_FREE);
        // With the file dialog, the request blocks until it is answered. A result of 0 leaves the
        // phase as it is, so the menu goes on in the next frame.
        if (!g_SystemData.m_bFileDialogLists) LeaveFor(SCENE_STAGEFILES);
        else if (RequestOpenStageFile()) LeaveFor(SCENE_PLAY);
        break;
    case TITLE_ENTRY_REPLAY:
        SetPlayKind(PLAY_KIND_REPLAY);
        if (!g_SystemData.m_bFileDialogLists) LeaveFor(SCENE_REPLAYLIST);
        else if (RequestOpenReplayFile()) LeaveFor(SCENE_PLAY);
        break;
    case TITLE_ENTRY_OPTIONS:
        LeaveFor(SCENE_OPTION);
        break;
    case TITLE_ENTRY_QUIT:
        platform::PostWindowMessage(WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

void cSceneTitle::DrawSlotScreen() {
    DDBltFast(&BackBuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &SurfaceSlots[SLOT_TITLE], 0, 0, 0);
    AnimatePalette();
    DrawSlotList(&BackBuffer, LIST_X, LIST_Y, g_vSlotHeaders, m_nListTop, m_nListRows);
    const MenuCursorPos& cursor = g_MenuCursor.Current();
    DrawListCursor(cursor.m_nScreenX, cursor.m_nScreenY);
}

// When the cursor may not move, a zero direction word is passed, so MoveList still runs but sees
// no key.
void cSceneTitle::MoveInSlotList(bool cursorMoves) {
    cInputState& pad = InputStates[0];
    // With 3 slots 3 rows are shown; with 30 slots 10 rows are shown and m_nListTop selects which.
    m_nListRows = std::min(SlotCount(), LIST_ROWS_MAX);
    const uint16_t none = 0;
    g_MenuCursor.MoveList(cursorMoves ? &pad.m_wDirection : &none, 1, m_nListTop, LIST_Y, LIST_ROW, LIST_X, m_nListRows,
                          SlotCount(), 0, 0);
    if (cursorMoves) DS_PlayOnKeys(pad.m_wDirection, MENU_KEYS_ALL, SE_MENU_CURSOR);
}

// Step 0 picks the way by save mode: choosing a slot sets up the list and goes on into it in the
// same frame, while the other modes start the run at once and return.
void cSceneTitle::PhaseNewGame() {
    cSaveData& progress = g_SaveData;
    const int saveMode = g_SystemData.m_nSaveMode;
    if (m_nPhaseStep == 0) {
        if (saveMode == SAVE_MODE_CHOOSE) {
            ReadSlotList(g_vSlotHeaders);
            g_MenuCursor.Current() = MenuCursorPos{};
            m_nListTop = 0;
            m_nPhaseStep = 1;
        } else {
            // The run is started before the slot is set, since its reset of the progress comes
            // first; without a slot mode the reset values stay.
            StartNewRun();
            if (saveMode == SAVE_MODE_FIXED) {
                progress.m_nSlot = 0;
                progress.m_bAutoSave = 1;
            }
            LeaveFor(SCENE_WORLDMAP);
            return;
        }
    }
    MoveInSlotList(true);
    cInputState& pad = InputStates[0];
    // The row is the slot number within the whole list, so the headers are indexed without adding
    // m_nListTop.
    const int slot = g_MenuCursor.Current().m_nY;
    if (pad.m_wButtons & MENU_BUTTON_OK) {
        // A used slot is refused and the list stays open, so a new run cannot take over an
        // existing save here.
        if (g_vSlotHeaders[slot].m_bExists) {
            PlaySe(SE_MENU_REFUSED);
        } else {
            PlaySe(SE_MENU_DECIDE);
            StartNewRun();
            progress.m_nSlot = slot;
            progress.m_bAutoSave = 1;
            LeaveFor(SCENE_WORLDMAP);
            return;
        }
    } else if (pad.m_wButtons & MENU_BUTTON_CANCEL) {
        PlaySe(SE_MENU_CANCEL);
        g_MenuCursor.Pop(1);
        m_nPhase = TITLE_PHASE_MENU;
        m_nPhaseStep = 0;
        return;
    }
    DrawSlotScreen();
}

// With the fixed slot the list's cursor is set to row 0 and gets no direction keys, so slot 0 is
// tried in the first frame. After a refusal the list stays on screen, where OK tries again and
// cancel returns to the menu.
void cSceneTitle::PhaseContinue() {
    const bool fixedSlot = g_SystemData.m_nSaveMode == SAVE_MODE_FIXED;
    if (m_nPhaseStep == 0) {
        g_MenuCursor.Current() = MenuCursorPos{};
        m_nListTop = 0;
        m_nPhaseStep = 1;
        ReadSlotList(g_vSlotHeaders);
        m_bAutoChoiceMade = false;
    }
    MoveInSlotList(!fixedSlot);
    cInputState& pad = InputStates[0];
    // The fixed slot is taken without a key, once; a refusal leaves it to the keys.
    const bool automatic = fixedSlot && !m_bAutoChoiceMade;
    // Set after the test above has been taken, so the automatic choice holds for one frame per
    // visit to this phase.
    m_bAutoChoiceMade = true;
    if ((pad.m_wButtons & MENU_BUTTON_OK) || automatic) {
        const int slot = g_MenuCursor.Current().m_nY;
        // A slot listed as used may have been damaged or removed since the list was read: its
        // progress is not taken and the list stays.
        if (!g_vSlotHeaders[slot].m_bExists) {
            PlaySe(SE_MENU_REFUSED);
        } else if (!LoadStorySlot(slot)) {
            PlaySe(SE_MENU_REFUSED);
            ReportLoadFailure(slot);
        } else {
            // The fixed slot is taken silently, as PhaseMenu has already played the decide sound
            // for the entry.
            if (!fixedSlot) PlaySe(SE_MENU_DECIDE);
            if (fixedSlot) {
                g_SaveData.m_nSlot = 0;
                g_SaveData.m_bAutoSave = 1;
            }
            // Progress saved inside a stage resumes in play; other progress resumes on the map.
            LeaveFor(g_SaveData.m_bInStage ? SCENE_PLAY : SCENE_WORLDMAP);
            return;
        }
    } else if (pad.m_wButtons & MENU_BUTTON_CANCEL) {
        PlaySe(SE_MENU_CANCEL);
        g_MenuCursor.Pop(1);
        m_nPhaseStep = 0;
        m_nPhase = TITLE_PHASE_MENU;
        return;
    }
    DrawSlotScreen();
}

// Runs again each frame until the fade-out reports its end. The return scene is set so that the
// next scene can tell where it was entered from.
void cSceneTitle::Leave() {
    if (!SceneFadeOut()) return;
    DDClear(&BackBuffer, MENU_SCREEN_COLOUR);
    ResetCursorList();
    g_SceneManager.m_nReturnScene = SCENE_TITLE;
    g_SceneManager.m_nScene = g_SceneManager.m_nNextScene;
}

int StartNewRun() {
    cSaveData& progress = g_SaveData;
    const cSystemData& sd = g_SystemData;
    // The reset has to come first, or it would wipe the map position and the lives set below.
    progress.Reset(sd.m_nChallengeStages);
    progress.m_nMapX = g_WorldMapData.m_nStartX;
    progress.m_nMapY = g_WorldMapData.m_nStartY;
    progress.m_nRunCount = 0;
    if (sd.m_vInfiniteLives[PLAY_KIND_STORY]) {
        progress.m_nLivesStart = progress.m_nLives = LIVES_UNLIMITED;
    } else {
        // Three start lives store 3 here and 2 as the lives left; StartStage of the world map adds
        // the 1 back when lives are carried over.
        progress.m_nLivesStart = sd.m_vStartLives[PLAY_KIND_STORY];
        // The life being played is taken at once.
        progress.m_nLives = progress.m_nLivesStart - 1;
    }
    return 1;
}

int RequestOpenStageFile() {
    // Cleared before the request is raised, so an answer cannot come before the wait begins.
    g_bDlgDone = 0;
    g_nDlgRequest[DLG_OPEN_STAGE] = 1;
    // The game thread stands still here, polling about every millisecond. The quit test ends the
    // wait when the game closes before the dialog has been answered.
    while (!g_bDlgDone) {
        if (platform::QuitRequested()) return 0;
        platform::Sleep(1);
    }
    return g_bDlgOk ? 1 : 0;
}

/*
 * Runs the save menu as a set of phases: Update hands control to SceneStep, and m_nPhase numbers
 * the functions in the constructor, whose order must match the SAVESLOT_PHASE_ constants. The menu
 * phase turns a row into an entry through m_Entries and adds two to get the next phase. It pushes
 * a level on g_MenuCursor first, which the saving, automatic-saving and title phases set up at
 * their first step; BackToMenu pops it, so the menu row is still there. Answers go into
 * g_SaveData, and the way out into g_SceneManager, where Leave takes it up after the fade.
 */
#include "scenes/SceneSaveSlot.h"

#include <algorithm>
#include <string>

#include "app/Input.h"
#include "app/SceneManager.h"
#include "base/Helpers.h"
#include "base/NumberText.h"
#include "base/StrUtil.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Fill.h"
#include "gfx/Font.h"
#include "scenes/MenuScene.h"
#include "scenes/SceneTitle.h"
#include "sound/SoundEffects.h"
#include "sysdata/SaveData.h"
#include "sysdata/SaveSlots.h"
#include "sysdata/SystemData.h"

namespace {


constexpr int SAVE_PROMPT_Y = 400, AUTO_PROMPT_Y = 224, NOTICE_Y = 232, TITLE_PROMPT_Y = 224;
// A prompt shows the text at its index and the one after it, so 12 goes with 13, 14 with 15 and 17
// with 18; the notice at 16 is a single text.
constexpr int TEXT_SAVE = 12, TEXT_AUTO_SAVE = 14, TEXT_NO_SLOT = 16, TEXT_TO_TITLE = 17;





// A two-row prompt of system texts centred on the screen: its cursor moves, the texts are drawn.
int PromptLeft(int firstText) { return MenuTextLeft(SCREEN_CENTRE_X, firstText, 2, 1); }

// Works on the top cursor level, so the calling phase must own that level. Row 0 is the answer
// that saves, switches on or leaves; row 1 is the one that does not.
void MovePromptCursor(int firstText, int y) {
    cInputState& pad = InputStates[0];
    g_MenuCursor.MoveGrid(&pad.m_wDirection, PromptLeft(firstText), y, 0, cSceneSaveSlot::ROW, 1, 2);
    DS_PlayOnKeys(pad.m_wDirection, DS_KEYS_UP_DOWN, SE_MENU_CURSOR);
}

// Reads the screen position of the top cursor level, so MovePromptCursor has to run earlier in the
// same frame with the same text and height.
void DrawPrompt(int firstText, int y) {
    DrawTextMenu(PromptLeft(firstText), y, firstText, 2, 1);
    const MenuCursorPos& cursor = g_MenuCursor.Current();
    DrawListCursor(cursor.m_nScreenX, cursor.m_nScreenY);
}

}  // namespace

cSceneSaveSlot::cSceneSaveSlot() {
    m_pPhaseFuncs = {[this] { FadeIn(); },       [this] { PhaseMenu(); },    [this] { PhaseSave(); },
                     [this] { PhaseAutoSave(); }, [this] { PhaseToMap(); },   [this] { PhaseToTitle(); },
                     [this] { Leave(); }};
}

// Gives back the surfaces that Enter loaded into the shared slots.
cSceneSaveSlot::~cSceneSaveSlot() {
    for (int slot : MENU_SLOTS) DDReleaseSurface(&SurfaceSlots[slot]);
}

int cSceneSaveSlot::Update() {
    SceneStep(*this, MENU_BUTTON_OK | MENU_BUTTON_CANCEL);
    return 0;
}

CheckedVector<int> cSceneSaveSlot::BuildRows(const CheckedVector<cCmd>& menu, int saveMode) {
    CheckedVector<int> rows;
    // Entries past the four have no state to lead to.
    const int count = std::min(static_cast<int>(menu.size()), SAVE_MENU_COUNT);
    for (int i = 0; i < count; ++i) {
        if (!menu[i].m_bEnable) continue;
        // With four enabled entries and a fixed slot, the rows become {2, 3}: menu row 0 then
        // stands for entry 2, which is why rows and entries must not be mixed up.
        if (saveMode == SAVE_MODE_FIXED && (i == SAVE_ENTRY_SAVE || i == SAVE_ENTRY_AUTO_SAVE)) continue;
        rows.push_back(i);
    }
    // Keeps at least one row, so that PhaseMenu's lookup of the cursor's row in m_Entries finds
    // something.
    if (rows.empty()) rows.push_back(SAVE_ENTRY_SAVE);
    return rows;
}

void cSceneSaveSlot::Enter() {
    const cSystemData& sd = g_SystemData;
    RequestBgm(sd.m_vScreenBgm[MAP_MUSIC], sd.m_vScreenBgmLoop[MAP_MUSIC], MAP_MUSIC, 0);
    // If the menu pictures cannot be loaded, closing is requested and the rows are left unbuilt.
    if (!DDReloadSurfaces(SurfaceSlots, MENU_SLOTS, static_cast<int>(std::size(MENU_SLOTS)))) {
        RequestClose();
        return;
    }
    m_Entries = BuildRows(sd.m_vSaveMenu, sd.m_nSaveMode);
    m_nEntryCount = static_cast<int>(m_Entries.size());
    ResetCursorList();
}

void cSceneSaveSlot::DrawMenuScreen() {
    const cSystemData& sd = g_SystemData;
    cFont& font = Fonts[NORMAL_FONT];
    DDClear(&BackBuffer, MENU_SCREEN_COLOUR);
    int longest = 0;
    for (int entry : m_Entries) longest = std::max(longest, SjisCharCount(sd.m_vSaveMenu[entry].m_strLabel));
    // One cell more than the longest label, because the cursor stands in the first column and the
    // labels start one cell in. A longest label of 6 characters gives (6 + 1) * 16 = 112 pixels.
    const int width = (longest + 1) * ROW, height = m_nEntryCount * ROW;
    DDBltFramed(&BackBuffer, MENU_X, MENU_Y, width, height, &SurfaceSlots[SLOT_MENU_WINDOW], 1, MENU_FRAME_COLOUR);
    for (int i = 0; i < m_nEntryCount; ++i)
        font.DrawText(&BackBuffer, MENU_X + ROW, MENU_Y + ROW * i, sd.m_vSaveMenu[m_Entries[i]].m_strLabel.c_str(), 0);
    font.DrawWindowFrame(&BackBuffer, MENU_X, MENU_Y, width, height);
    const int total = g_SaveData.m_nResultTotal;
    // The total is left out while it is 0. Its line at 260 lies just below a full menu, whose four
    // rows end at 192 + 4 * 16 = 256.
    if (sd.m_bSaveShowTotal && total > 0) {
        const std::string& label = sd.m_vTexts[TEXT_TOTAL];
        font.DrawWindow(&BackBuffer, MENU_X, TOTAL_Y, (SjisCharCount(label) + DigitCount(total)) * ROW, ROW);
        DrawTextF(&font, &BackBuffer, MENU_X, TOTAL_Y, "%s%d", label.c_str(), total);
    }
    AnimatePalette();
}

void cSceneSaveSlot::DrawMenuCursor() {
    const MenuCursorPos& cursor = g_MenuCursor.Current();
    DrawListCursor(cursor.m_nScreenX, cursor.m_nScreenY);
}

void cSceneSaveSlot::DrawSlotScreen() {
    DDClear(&BackBuffer, MENU_SCREEN_COLOUR);
    DrawSlotList(&BackBuffer, LIST_X, LIST_Y, g_vSlotHeaders, m_nListTop, m_nListRows);
}

void cSceneSaveSlot::BackToMenu() {
    g_MenuCursor.Pop(1);
    m_nPhaseStep = 0;
    m_nPhase = SAVESLOT_PHASE_MENU;
}

void cSceneSaveSlot::FadeIn() {
    DrawMenuScreen();
    // No cursor move has run in this scene yet, so the cursor is drawn at the first row's fixed
    // place instead of being read from g_MenuCursor.
    DrawListCursor(MENU_X, MENU_Y);
    if (SceneFadeIn()) m_nPhase = SAVESLOT_PHASE_MENU;
}

void cSceneSaveSlot::PhaseMenu() {
    cInputState& pad = InputStates[0];
    g_MenuCursor.MoveGrid(&pad.m_wDirection, MENU_X, MENU_Y, 0, ROW, 1, m_nEntryCount);
    DS_PlayOnKeys(pad.m_wDirection, DS_KEYS_UP_DOWN, SE_MENU_CURSOR);
    if (pad.m_wButtons & MENU_BUTTON_OK) {
        PlaySe(SE_MENU_DECIDE);
        // Read before the push below, since Current then means the new level and no longer the
        // menu's row.
        const int entry = m_Entries[g_MenuCursor.Current().m_nY];
        g_MenuCursor.Push(0);
        // Makes the next phase start at STEP_FIRST, where it sets up its cursor and, for saving,
        // reads the slots.
        m_nPhaseStep = 0;
        // Entry 0 gives phase 2 (save) and entry 3 gives phase 5 (title); reordering either set of
        // constants breaks this sum.
        m_nPhase = entry + SAVESLOT_PHASE_SAVE;
        return;
    }
    if (pad.m_wButtons & MENU_BUTTON_CANCEL) {
        PlaySe(SE_MENU_CANCEL);
        m_nPhaseStep = 0;
        m_nPhase = SAVESLOT_PHASE_TO_MAP;
        return;
    }
    DrawMenuScreen();
    DrawMenuCursor();
}

// Has three steps: the first prepares the list and runs straight on into the list step, OK there
// opens the prompt, and any answer to the prompt returns to the list. Cancel in the list is the
// way back to the menu.
void cSceneSaveSlot::PhaseSave() {
    cInputState& pad = InputStates[0];
    cSaveData& progress = g_SaveData;
    if (m_nPhaseStep == STEP_FIRST) {
        MenuCursorPos& cursor = g_MenuCursor.Current();
        cursor = MenuCursorPos{};
        // The list opens on the slot last saved, or on the first.
        cursor.m_nY = std::clamp(progress.m_nSlot, 0, SlotCount() - 1);
        ReadSlotList(g_vSlotHeaders);
        m_nListRows = std::min(SlotCount(), LIST_ROWS_MAX);
        // The chosen slot becomes the top row for now; MoveList receives this value in the same
        // call, before the list is first drawn. A slot number of -1 has been clamped to 0 by then.
        m_nListTop = cursor.m_nY;
        m_nPhaseStep = STEP_LIST;
    }
    if (m_nPhaseStep == STEP_LIST) {
        g_MenuCursor.MoveList(&pad.m_wDirection, 1, m_nListTop, LIST_Y, ROW, LIST_X, m_nListRows, SlotCount(), 1, 0);
        DS_PlayOnKeys(pad.m_wDirection, MENU_KEYS_ALL, SE_MENU_CURSOR);
        if (pad.m_wButtons & MENU_BUTTON_OK) {
            PlaySe(SE_MENU_DECIDE);
            g_MenuCursor.Push(0);
            // The prompt opens on row 1, so pressing OK twice in the list does not overwrite a
            // slot.
            g_MenuCursor.Current().m_nY = 1;
            m_nPhaseStep = STEP_PROMPT;
            return;
        }
        if (pad.m_wButtons & MENU_BUTTON_CANCEL) {
            PlaySe(SE_MENU_CANCEL);
            BackToMenu();
            return;
        }
        DrawSlotScreen();
        DrawMenuCursor();
        return;
    }
    // The prompt over the list; the list's cursor lies below the prompt's.
    const int slot = g_MenuCursor.Below()->m_nY;
    MovePromptCursor(TEXT_SAVE, SAVE_PROMPT_Y);
    // OK wins when both buttons are pressed. Cancel and row 1 leave the slot unwritten.
    if (pad.m_wButtons & (MENU_BUTTON_OK | MENU_BUTTON_CANCEL)) {
        if (!(pad.m_wButtons & MENU_BUTTON_OK)) {
            PlaySe(SE_MENU_CANCEL);
        } else if (g_MenuCursor.Current().m_nY == 0) {
            // The "saved" sound only for a save that was written; a failed one is told and
            // leaves the slot in use as it was.
            const int previousSlot = progress.m_nSlot;
            // Set ahead of the write, so that SaveStorySlot already finds the new slot number in
            // the progress.
            progress.m_nSlot = slot;
            if (SaveStorySlot(slot)) {
                PlaySe(SE_MENU_SAVED);
            } else {
                progress.m_nSlot = previousSlot;
                PlaySe(SE_MENU_REFUSED);
                ReportSaveFailure(slot);
            }
        } else {
            PlaySe(SE_MENU_DECIDE);
        }
        g_MenuCursor.Pop(1);
        m_nPhaseStep = STEP_LIST;
        return;
    }
    DrawSlotScreen();
    // Marks the chosen slot while the cursor is in the prompt. The row is counted from the top of
    // the list: slot 12 with top row 5 is drawn at 160 + 16 * 7 = 272.
    DDBltFast(&BackBuffer, LIST_X, LIST_Y + ROW * (slot - m_nListTop), 16, 16, &SurfaceSlots[SLOT_ACCESSORY],
              ACCESSORY_MARK_X, 0, DDBLT_FLAG_KEY);
    DrawPrompt(TEXT_SAVE, SAVE_PROMPT_Y);
}

void cSceneSaveSlot::PhaseAutoSave() {
    cInputState& pad = InputStates[0];
    cSaveData& progress = g_SaveData;
    if (m_nPhaseStep == STEP_FIRST) {
        MenuCursorPos& cursor = g_MenuCursor.Current();
        cursor = MenuCursorPos{};
        // The prompt opens on the present setting: row 0 when automatic saving is on, row 1
        // otherwise.
        cursor.m_nY = progress.m_bAutoSave == 1 ? 0 : 1;
        // Automatic saving writes to the slot in use. While that is -1 there is none to write to,
        // so a notice takes the place of the prompt and both buttons lead back.
        m_nPhaseStep = progress.m_nSlot == -1 ? STEP_NOTICE : STEP_AUTO_PROMPT;
    }
    if (m_nPhaseStep == STEP_NOTICE) {
        if (pad.m_wButtons & (MENU_BUTTON_OK | MENU_BUTTON_CANCEL)) {
            PlaySe(pad.m_wButtons & MENU_BUTTON_OK ? SE_MENU_DECIDE : SE_MENU_CANCEL);
            BackToMenu();
            return;
        }
        DrawMenuScreen();
        DrawTextMenu(MenuTextLeft(SCREEN_CENTRE_X, TEXT_NO_SLOT, 1, 0), NOTICE_Y, TEXT_NO_SLOT, 1, 0);
        return;
    }
    MovePromptCursor(TEXT_AUTO_SAVE, AUTO_PROMPT_Y);
    if (pad.m_wButtons & MENU_BUTTON_OK) {
        if (g_MenuCursor.Current().m_nY == 0) {
            // Switched on with the save it starts with; a failed save is told and leaves it off.
            const int before = progress.m_bAutoSave;
            progress.m_bAutoSave = 1;
            if (SaveStorySlot(progress.m_nSlot)) {
                PlaySe(SE_MENU_DECIDE);
            } else {
                progress.m_bAutoSave = before;
                PlaySe(SE_MENU_REFUSED);
                ReportSaveFailure(progress.m_nSlot);
            }
        } else {
            PlaySe(SE_MENU_DECIDE);
            // Switching off changes just the flag in the progress; no save is written here.
            progress.m_bAutoSave = 0;
        }
        BackToMenu();
        return;
    }
    if (pad.m_wButtons & MENU_BUTTON_CANCEL) {
        PlaySe(SE_MENU_CANCEL);
        BackToMenu();
        return;
    }
    DrawMenuScreen();
    DrawPrompt(TEXT_AUTO_SAVE, AUTO_PROMPT_Y);
}

// Needs no prompt and draws nothing: it names the next scene and hands over to the fade. Cancel in
// the menu comes here as well as the menu's own entry.
void cSceneSaveSlot::PhaseToMap() {
    g_SceneManager.m_nNextScene = SCENE_WORLDMAP;
    m_nPhase = SAVESLOT_PHASE_LEAVE;
}

void cSceneSaveSlot::PhaseToTitle() {
    cInputState& pad = InputStates[0];
    if (m_nPhaseStep == STEP_FIRST) {
        MenuCursorPos& cursor = g_MenuCursor.Current();
        cursor = MenuCursorPos{};
        // Opens on the row that stays, so leaving for the title takes a deliberate move to row 0.
        cursor.m_nY = 1;
        m_nPhaseStep = 1;
    }
    MovePromptCursor(TEXT_TO_TITLE, TITLE_PROMPT_Y);
    if (pad.m_wButtons & MENU_BUTTON_OK) {
        PlaySe(SE_MENU_DECIDE);
        if (g_MenuCursor.Current().m_nY == 0) {
            g_SceneManager.m_nNextScene = SCENE_TITLE;
            m_nPhase = SAVESLOT_PHASE_LEAVE;
        } else {
            BackToMenu();
        }
        return;
    }
    if (pad.m_wButtons & MENU_BUTTON_CANCEL) {
        PlaySe(SE_MENU_CANCEL);
        BackToMenu();
        return;
    }
    DrawMenuScreen();
    DrawPrompt(TEXT_TO_TITLE, TITLE_PROMPT_Y);
}

void cSceneSaveSlot::Leave() {
    // Called again until the fade-out is finished; the scene number changes after that, so the
    // fade is seen in full.
    if (!SceneFadeOut()) return;
    DDClear(&BackBuffer, MENU_SCREEN_COLOUR);
    g_SceneManager.m_nReturnScene = SCENE_SAVESLOT;
    g_SceneManager.m_nScene = g_SceneManager.m_nNextScene;
    // No phase function has this number.
    m_nPhase = -1;
}

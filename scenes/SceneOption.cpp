/*
 * Runs the options screen. Enter builds the list of visible items and draws them into a work
 * surface; the phase table then goes from FadeIn through PhaseEdit to Leave. Each frame copies the
 * surface to the back buffer and puts the cursor on top, so a changed setting shows only after
 * DrawScreen has run again. PhaseEdit alternates between choosing a row and changing its value,
 * and works directly on g_OptionData. Leave saves the options and passes control to the next
 * scene.
 */
#include "scenes/SceneOption.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "app/App.h"
#include "app/AppWindow.h"
#include "app/Input.h"
#include "app/SceneManager.h"
#include "app/SystemIni.h"
#include "base/Helpers.h"
#include "base/Log.h"
#include "base/StrUtil.h"
#include "base/Thread.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Fill.h"
#include "gfx/Font.h"
#include "platform/Clock.h"
#include "platform/Threads.h"
#include "platform/WindowQueue.h"
#include "scenes/MenuScene.h"
#include "scenes/SceneTitle.h"
#include "sound/Bgm.h"
#include "sound/SoundEffects.h"
#include "sysdata/OptionData.h"
#include "sysdata/Paths.h"
#include "sysdata/SystemData.h"

namespace {

// The largest value of each item (the name and "back" have none).
constexpr int kItemMaximum[OPTION_ITEM_COUNT] = {23, 1, 7, 10, 3, 0, 2, 2, 21, 0};

// An entry of a label list, or nothing for a value past its end.
const char* LabelAt(const CheckedVector<std::string>& labels, int value) {
    return value >= 0 && value < static_cast<int>(labels.size()) ? labels[value].c_str() : "";
}

// The text shown beside an item. Items without a value give an empty string, which DrawScreen
// takes as nothing to draw.
std::string ValueText(int item) {
    const cOptionData& o = g_OptionData;
    const cSystemData& sd = g_SystemData;
    switch (item) {
    case OPTION_ITEM_HBT: return std::to_string(o.m_nHbtNo);
    case OPTION_ITEM_JOY_SCAN: return o.m_bJoyScan ? "ON" : "OFF";
    case OPTION_ITEM_BGM_VOLUME: return std::to_string(o.m_nBgmVolume);
    case OPTION_ITEM_SE_VOLUME: return std::to_string(o.m_nSeVolume);
    case OPTION_ITEM_RANK_ENTRY: return LabelAt(sd.m_vRankRegLabels, o.m_nRankEntryMode);
    case OPTION_ITEM_FIXED_NAME: return o.m_strFixedName;
    case OPTION_ITEM_REPLAY_AUTOSAVE: return LabelAt(sd.m_vReplaySaveLabels, o.m_nReplayAutoSave);
    case OPTION_ITEM_REPLAY_ORDER: return LabelAt(sd.m_vReplayOrderLabels, o.m_nReplayOrder);
    case OPTION_ITEM_MESSAGE_WAIT: return OptionWaitLabel(o.m_nMessageWait);
    default: return "";
    }
}

// A project whose option menu is short shows the missing items without a label.
const std::string& ItemLabel(int item) {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string kNone;
    const CheckedVector<cCmd>& menu = g_SystemData.m_vOptionMenu;
    return item >= 0 && item < static_cast<int>(menu.size()) ? menu[item].m_strLabel : kNone;
}

// Lines of the help text without their carriage returns, which the grid font would draw as cells.
std::string HelpText() {
    std::string text = g_SystemData.m_strOptionHelp;
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

}  // namespace

cSceneOption::cSceneOption() {
    m_pPhaseFuncs = {[this] { FadeIn(); }, [this] { PhaseEdit(); }, [this] { Leave(); }};
}

cSceneOption::~cSceneOption() {
    ReleaseMenuSurfaces();
    for (int slot : MENU_SLOTS) DDReleaseSurface(&SurfaceSlots[slot]);
}

int cSceneOption::Update() {
    // OK and cancel are latched, so holding one acts once. Directions are not in the mask and go
    // through the key repeat instead.
    SceneStep(*this, MENU_BUTTON_OK | MENU_BUTTON_CANCEL);
    return 0;
}

// Maps rows to item numbers. If item 1 of three is disabled the result is {0, 2}, so row 1 stands
// for item 2. Entries of the menu beyond the known items are ignored.
CheckedVector<int> cSceneOption::BuildItems() {
    CheckedVector<int> items;
    const CheckedVector<cCmd>& menu = g_SystemData.m_vOptionMenu;
    const int count = std::min(static_cast<int>(menu.size()), OPTION_ITEM_COUNT);
    for (int i = 0; i < count; ++i)
        if (menu[i].m_bEnable) items.push_back(i);
    // The list is never empty, so the cursor always has a row and m_Items[0] exists.
    if (items.empty()) items.push_back(OPTION_ITEM_HBT);
    return items;
}

// Returns a pointer into g_OptionData, so writing through it changes the live setting. Null marks
// an item that PhaseEdit has to treat in its own way or ignore.
int32_t* cSceneOption::ItemValue(int item) {
    cOptionData& o = g_OptionData;
    switch (item) {
    case OPTION_ITEM_HBT: return &o.m_nHbtNo;
    case OPTION_ITEM_JOY_SCAN: return &o.m_bJoyScan;
    case OPTION_ITEM_BGM_VOLUME: return &o.m_nBgmVolume;
    case OPTION_ITEM_SE_VOLUME: return &o.m_nSeVolume;
    case OPTION_ITEM_RANK_ENTRY: return &o.m_nRankEntryMode;
    case OPTION_ITEM_REPLAY_AUTOSAVE: return &o.m_nReplayAutoSave;
    case OPTION_ITEM_REPLAY_ORDER: return &o.m_nReplayOrder;
    case OPTION_ITEM_MESSAGE_WAIT: return &o.m_nMessageWait;
    default: return nullptr;
    }
}

int cSceneOption::ItemMaximum(int item) {
    return item >= 0 && item < OPTION_ITEM_COUNT ? kItemMaximum[item] : 0;
}

void cSceneOption::Enter() {
    const cSystemData& sd = g_SystemData;
    RequestBgm(sd.m_vScreenBgm[OPTION_MUSIC], sd.m_vScreenBgmLoop[OPTION_MUSIC], OPTION_MUSIC, 0);
    // Without the menu pictures the screen cannot be shown, so the game is asked to close and
    // nothing more is set up.
    if (!DDReloadSurfaces(SurfaceSlots, MENU_SLOTS, static_cast<int>(std::size(MENU_SLOTS)))) {
        RequestClose();
        return;
    }
    ResetCursorList();
    // Must come before DrawScreen, which draws from this list and its count.
    m_Items = BuildItems();
    m_nItemCount = static_cast<int>(m_Items.size());
    m_nWorkSurface = CreateMenuSurface(SCREEN_WIDTH, SCREEN_HEIGHT);
    if (m_nWorkSurface < 0) return;
    DrawScreen();
    m_nPhaseStep = STEP_FIRST;
}

int cSceneOption::ValueX(int item) const {
    const int chars = SjisCharCount(ItemLabel(item));
    // Long labels push their value to the right so the two do not overlap; short ones share the
    // column at VALUE_X_MIN. PhaseEdit uses the same result to place the cursor beside the value.
    return std::max(VALUE_X_MIN, (chars + VALUE_GAP_CHARS) * ROW);
}

void cSceneOption::DrawScreen() {
    DDSURFACEDATA* work = MenuSurface(m_nWorkSurface);
    if (!work) return;
    const cSystemData& sd = g_SystemData;
    cFont& large = Fonts[LARGE_FONT];
    cFont& normal = Fonts[NORMAL_FONT];
    DDClear(work, 0);
    large.DrawWindow(work, 1, 1, SCREEN_WIDTH - 2, SCREEN_HEIGHT - 2);
    const std::string& title = sd.m_vTitleMenu[TITLE_ENTRY_OPTIONS].m_strLabel;
    // Half the title's width, counted in large cells, is taken off the centre to centre it.
    DrawTextF(&large, work, SCREEN_CENTRE_X - SjisCharCount(title) * LARGE_CELL / 2, TITLE_Y, "%s", title.c_str());
    for (int i = 0; i < m_nItemCount; ++i) {
        const int item = m_Items[i];
        const int y = LIST_Y + ROW * i;
        DrawTextF(&normal, work, LABEL_X, y, "%s", ItemLabel(item).c_str());
        const std::string value = ValueText(item);
        if (value.empty()) continue;
        // A name is drawn as typed: its letters never become the symbol pictures.
        const bool name = item == OPTION_ITEM_FIXED_NAME && sd.m_bFontSwitch;
        // The font is shared, so the symbol switch is turned off for this one text and back on
        // right after it.
        if (name) normal.m_bSymbol = 0;
        DrawTextF(&normal, work, ValueX(item), y, "%s", value.c_str());
        if (name) normal.m_bSymbol = 1;
    }
    if (sd.m_bOptionHelp) {
        const std::string help = HelpText();
        const int width = normal.MeasureLines(help.c_str()).cx;
        normal.DrawText(work, SCREEN_CENTRE_X - width / 2, HELP_Y, help.c_str(), 0);
    }
    // The picture is complete again, so DrawFrame stops asking for a redraw.
    work->bLost = 0;
}

void cSceneOption::DrawFrame() {
    DDSURFACEDATA* work = MenuSurface(m_nWorkSurface);
    // A reset Direct3D device leaves the drawn screen empty.
    if (work && work->bLost) DrawScreen();
    if (work) DDBltFast(&BackBuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, work, 0, 0, 0);
    AnimatePalette();
}

void cSceneOption::FadeIn() {
    // In 8-bit mode the surface is drawn anew on each step of the fade; otherwise the picture made
    // by Enter is reused.
    if (IsEightBitScreen()) DrawScreen();
    DrawFrame();
    if (SceneFadeIn()) m_nPhase = OPTION_PHASE_EDIT;
}

// Makes a new value take effect at once where that is needed. It is also called after a cancel, so
// it must work equally for going back to the old value.
void cSceneOption::ApplyValue(int item) {
    // A colour table that fails to load has told so; the value stays as chosen.
    if (item == OPTION_ITEM_HBT) LoadHbtPalette(g_OptionData.m_nHbtNo);
    else if (item == OPTION_ITEM_SE_VOLUME) DS_SetTableVolume(VolumeForSeStep(g_OptionData.m_nSeVolume));
}

void cSceneOption::EditFixedName() {
    // Cleared before the message is sent; otherwise a finished entry could be wiped out and the
    // wait would miss it.
    g_bNameEntryDone = 0;
    platform::SendWindowMessage(WM_USER_NAME_ENTRY, 0, 0);
    WaitForFlag(g_bNameEntryDone);
}

void cSceneOption::PhaseEdit() {
    cInputState& pad = InputStates[0];
    const uint16_t buttons = pad.m_wButtons;
    if (m_nPhaseStep == STEP_FIRST) {
        g_MenuCursor.Current() = MenuCursorPos{};
        m_nPhaseStep = STEP_CHOOSE;
    }
    if (m_nPhaseStep == STEP_CHOOSE) {
        g_MenuCursor.MoveGrid(&pad.m_wDirection, CURSOR_X, LIST_Y, 0, ROW, 1, m_nItemCount);
        DS_PlayOnKeys(pad.m_wDirection, DS_KEYS_UP_DOWN, SE_MENU_CURSOR);
        if (buttons & MENU_BUTTON_OK) {
            PlaySe(SE_MENU_DECIDE);
            // The cursor gives a row, not an item number; the two differ as soon as an item is
            // hidden.
            const int item = m_Items[g_MenuCursor.Current().m_nY];
            if (item == OPTION_ITEM_FIXED_NAME) {
                EditFixedName();
                // The name may have changed while the game thread waited, so the surface is
                // redrawn before it is shown.
                DrawScreen();
            } else if (item == OPTION_ITEM_BACK) {
                g_SceneManager.m_nNextScene = SCENE_TITLE;
                m_nPhase = OPTION_PHASE_LEAVE;
                return;
            } else if (int32_t* value = ItemValue(item)) {
                m_nEditItem = item;
                m_pEditValue = value;
                // Kept so that a cancel can restore the value after any number of changes.
                m_nEditBefore = *value;
                m_nEditMin = 0;
                m_nEditMax = ItemMaximum(item);
                // Puts a new cursor level on top. The list row stays underneath, where the
                // changing step reads it through Below, and Pop returns to it.
                g_MenuCursor.Push(1);
                m_nPhaseStep = STEP_CHANGE;
                return;
            }
        } else if (buttons & MENU_BUTTON_CANCEL) {
            PlaySe(SE_MENU_CANCEL);
            g_SceneManager.m_nNextScene = SCENE_TITLE;
            m_nPhase = OPTION_PHASE_LEAVE;
            return;
        }
        DrawFrame();
        const MenuCursorPos& cursor = g_MenuCursor.Current();
        DrawListCursor(cursor.m_nScreenX, cursor.m_nScreenY);
        return;
    }

    // Changing a value.
    const uint16_t keys = pad.m_wDirection;
    // A reference to the setting itself: each key press changes the option at once, and OK has
    // nothing left to store.
    int32_t& value = *m_pEditValue;
    if (keys & (KEY_BIT_UP | KEY_BIT_DOWN)) {
        // Up wins when both directions are pressed. The value wraps round: with a maximum of 7, up
        // from 7 gives 0 and down from 0 gives 7.
        value += keys & KEY_BIT_UP ? 1 : -1;
        if (value > m_nEditMax) value = m_nEditMin;
        else if (value < m_nEditMin) value = m_nEditMax;
        ApplyValue(m_nEditItem);
        DrawScreen();
    }
    DS_PlayOnKeys(keys, DS_KEYS_UP_DOWN, SE_MENU_CURSOR);
    if (buttons & MENU_BUTTON_OK) {
        PlaySe(SE_MENU_DECIDE);
        // The music volume is applied here and not in ApplyValue, so the music does not restart
        // with each step.
        if (m_nEditItem == OPTION_ITEM_BGM_VOLUME) {
            // Asked again with a forced restart, so the new volume is heard at once.
            const cSystemData& sd = g_SystemData;
            RequestBgm(sd.m_vScreenBgm[OPTION_MUSIC], sd.m_vScreenBgmLoop[OPTION_MUSIC], OPTION_MUSIC, 1);
        }
        g_MenuCursor.Pop(1);
        m_nPhaseStep = STEP_CHOOSE;
        return;
    }
    if (buttons & MENU_BUTTON_CANCEL) {
        PlaySe(SE_MENU_CANCEL);
        // The old value goes back first; ApplyValue and DrawScreen then read it from g_OptionData.
        value = m_nEditBefore;
        ApplyValue(m_nEditItem);
        g_MenuCursor.Pop(1);
        m_nPhaseStep = STEP_CHOOSE;
        DrawScreen();
        return;
    }
    DrawFrame();
    // Valid because this step is entered only after a Push. The mark stays on the chosen row while
    // the cursor stands one cell left of the value.
    const MenuCursorPos& row = *g_MenuCursor.Below();
    DDBltFast(&BackBuffer, row.m_nScreenX, row.m_nScreenY, ROW, ROW, &SurfaceSlots[SLOT_ACCESSORY],
              ACCESSORY_MARK_X, 0, DDBLT_FLAG_KEY);
    DrawListCursor(ValueX(m_nEditItem) - ROW, row.m_nScreenY);
}

void cSceneOption::Leave() {
    // Called once per frame; the code below runs a single time, when the fade has ended.
    if (!SceneFadeOut()) return;
    DDClear(&BackBuffer, MENU_SCREEN_COLOUR);
    RestartTitleBgm();
    // The safe writer keeps the old file when the new one cannot be written; the player is told.
    const char* path = PathTable[PATH_OPTION_DAT];
    if (!g_OptionData.SaveToFile(path) && !g_bClosing) {
        ReportLog("%s の保存に失敗しました！", path);
        ErrorBox("%s の保存に失敗しました！", path);
    }
    ResetCursorList();
    g_SceneManager.m_nReturnScene = SCENE_OPTION;
    // Set last: changing the current scene makes the manager replace this object. PhaseEdit chose
    // the target before it started this phase.
    g_SceneManager.m_nScene = g_SceneManager.m_nNextScene;
}

// Acts only when the volume has crossed zero. Going from 0 to 5 starts the music system again,
// from 5 to 0 releases it, and from 3 to 5 changes nothing here.
void RestartTitleBgm() {
    const int volume = g_OptionData.m_nBgmVolume;
    if (!g_Bgm.IsEnabled() && volume > 0) {
        g_Bgm.Release();
        // Slot 0 is pointed at the title music again before Init receives the tables.
        BgmOggTable[0] = BgmOggEntry{"bgm\\Title.ogg", 0};
        BgmMidiTable[0] = BgmMidiEntry{"bgm\\Title.mid", 0, 0};
        // Full screen has no DirectMusic, as at start-up.
        const int directMusic = g_nWindowMode == 0 ? 0 : g_SystemIni.m_nMidiDirectMusic;
        g_Bgm.Init(BGM_CHANNELS, BgmOggTable, BgmMidiTable, BGM_SLOTS, directMusic);
        g_SceneManager.m_nLastBgm = 0;
    } else if (g_Bgm.IsEnabled() && volume == 0) {
        g_Bgm.Release();
        g_SceneManager.m_nLastBgm = 0;
    }
}

// The options scene (kind 7): the player's options listed as the system data's option menu enables
// them, each value cycled between its limits; the sound volume and the 8-bit colour table apply at
// once, the music volume when its value is decided; the fixed ranking name is edited in the
// name-entry dialog. Option.dat is written when the scene is left. Game thread.
#pragma once
#include <cstdint>

#include "base/Checked.h"
#include "scenes/Scene.h"

constexpr int OPTION_PHASE_FADE_IN = 0;
constexpr int OPTION_PHASE_EDIT = 1;
constexpr int OPTION_PHASE_LEAVE = 2;

// Items, which are the entries of the option menu.
constexpr int OPTION_ITEM_HBT = 0;
constexpr int OPTION_ITEM_JOY_SCAN = 1;
constexpr int OPTION_ITEM_BGM_VOLUME = 2;
constexpr int OPTION_ITEM_SE_VOLUME = 3;
constexpr int OPTION_ITEM_RANK_ENTRY = 4;
constexpr int OPTION_ITEM_FIXED_NAME = 5;
constexpr int OPTION_ITEM_REPLAY_AUTOSAVE = 6;
constexpr int OPTION_ITEM_REPLAY_ORDER = 7;
constexpr int OPTION_ITEM_MESSAGE_WAIT = 8;
constexpr int OPTION_ITEM_BACK = 9;
constexpr int OPTION_ITEM_COUNT = 10;

class cSceneOption : public cScene {
public:
    cSceneOption();
    ~cSceneOption() override;

    int Update() override;
    void Enter() override;
    void FadeIn() override;
    void Leave() override;
    void PhaseEdit();

    // The items shown: those whose menu entry is enabled, item 0 alone when none is.
    static CheckedVector<int> BuildItems();
    // The option an item changes (null for the name and for "back") and the largest value it takes.
    static int32_t* ItemValue(int item);
    static int ItemMaximum(int item);

    CheckedVector<int> m_Items;
    int m_nItemCount = 0;
    // While a value is edited: its item, the value before the edit and its limits.
    int m_nEditItem = 0;
    int32_t* m_pEditValue = nullptr;
    int32_t m_nEditBefore = 0;
    int m_nEditMin = 0;
    int m_nEditMax = 0;

private:
    void DrawScreen();
    void DrawFrame();
    int ValueX(int item) const;
    // Puts the edited value to work: the colour table or the sound volume.
    void ApplyValue(int item);
    // The name-entry dialog on the window thread, waited for.
    void EditFixedName();

    int m_nWorkSurface = -1;

public:
    // The screen's layout and steps (its helpers read them too).
    static constexpr int CURSOR_X = 48, LABEL_X = 64, LIST_Y = 80, ROW = 16;
    static constexpr int VALUE_X_MIN = 224, VALUE_GAP_CHARS = 6;
    static constexpr int TITLE_Y = 32, HELP_Y = 264;
    static constexpr int STEP_FIRST = 0, STEP_CHOOSE = 1, STEP_CHANGE = 2;
};

// Leaving the options: the music manager stopped for music volume 0, or started again with the
// title music when it was stopped; after either, the next screen asks for its music again.
void RestartTitleBgm();

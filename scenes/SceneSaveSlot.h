// The save-slot scene (kind 2), reached from the world map: the system data's save menu (save,
// automatic save, back to the map, back to the title). The player writes the progress into one of
// the 99 story slots, switches automatic saving on or off, or leaves. Game thread.
#pragma once
#include "base/Checked.h"
#include "scenes/Scene.h"
#include "sysdata/Cmd.h"

constexpr int SAVESLOT_PHASE_FADE_IN = 0;
constexpr int SAVESLOT_PHASE_MENU = 1;
constexpr int SAVESLOT_PHASE_SAVE = 2;
constexpr int SAVESLOT_PHASE_AUTO_SAVE = 3;
constexpr int SAVESLOT_PHASE_TO_MAP = 4;
constexpr int SAVESLOT_PHASE_TO_TITLE = 5;
constexpr int SAVESLOT_PHASE_LEAVE = 6;

// Entries of the save menu; entry i leads to phase i + 2.
constexpr int SAVE_ENTRY_SAVE = 0;
constexpr int SAVE_ENTRY_AUTO_SAVE = 1;
constexpr int SAVE_ENTRY_TO_MAP = 2;
constexpr int SAVE_ENTRY_TO_TITLE = 3;

class cSceneSaveSlot : public cScene {
public:
    cSceneSaveSlot();
    ~cSceneSaveSlot() override;

    int Update() override;
    void Enter() override;
    void FadeIn() override;
    void Leave() override;
    void PhaseMenu();
    void PhaseSave();
    void PhaseAutoSave();
    void PhaseToMap();
    void PhaseToTitle();

    // The menu entry of each row: the enabled entries, without save and automatic save when the
    // slot is fixed; entry 0 alone when none is left.
    static CheckedVector<int> BuildRows(const CheckedVector<cCmd>& menu, int saveMode);

    int m_nEntryCount = 0;
    CheckedVector<int> m_Entries;
    int m_nListTop = 0;
    int m_nListRows = 0;

private:
    void DrawMenuScreen();
    void DrawMenuCursor();
    void DrawSlotScreen();
    // Back to the menu with the cursor as it was.
    void BackToMenu();

public:
    // The screen's layout and steps (its helpers read them too).
    static constexpr int MENU_X = 264, MENU_Y = 192;
    static constexpr int TOTAL_Y = 260;
    static constexpr int LIST_X = 152, LIST_Y = 160;
    static constexpr int ROW = 16;
    static constexpr int LIST_ROWS_MAX = 10;
    static constexpr int TEXT_TOTAL = 4;
    // Steps within the phases.
    static constexpr int STEP_FIRST = 0, STEP_LIST = 1, STEP_PROMPT = 2;
    static constexpr int STEP_AUTO_PROMPT = 1, STEP_NOTICE = 2;
};

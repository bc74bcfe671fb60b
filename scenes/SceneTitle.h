// The title scene (kind 0), the first scene and the one the game returns to: the title picture
// with the menu of the system data's title entries, the slot lists of a new game and of "continue",
// and the helpers that start a run (a new story run, and the window thread's file dialog for a free
// stage). Game thread.
#pragma once
#include "base/Checked.h"
#include "scenes/Scene.h"
#include "sysdata/Cmd.h"

constexpr int TITLE_PHASE_FADE_IN = 0;
constexpr int TITLE_PHASE_MENU = 1;
constexpr int TITLE_PHASE_NEW_GAME = 2;
constexpr int TITLE_PHASE_CONTINUE = 3;
constexpr int TITLE_PHASE_LEAVE = 4;

// Entries of the title menu, which are also the play modes they choose.
constexpr int TITLE_ENTRY_NEW_GAME = 0;
constexpr int TITLE_ENTRY_CONTINUE = 1;
constexpr int TITLE_ENTRY_CHALLENGE = 2;
constexpr int TITLE_ENTRY_FREE = 3;
constexpr int TITLE_ENTRY_REPLAY = 4;
constexpr int TITLE_ENTRY_OPTIONS = 5;
constexpr int TITLE_ENTRY_QUIT = 6;

// Save modes of the system data.
constexpr int SAVE_MODE_NO_SLOT = 0;     // a new run has no slot and no automatic save
constexpr int SAVE_MODE_CHOOSE = 1;      // a new run takes a free slot the player chooses, saving automatically
constexpr int SAVE_MODE_FIXED = 2;       // slot 1 only, always saving automatically

class cSceneTitle : public cScene {
public:
    cSceneTitle();
    ~cSceneTitle() override;

    int Update() override;
    void Enter() override;
    void FadeIn() override;
    void Leave() override;
    void PhaseMenu();
    void PhaseNewGame();
    void PhaseContinue();

    // The title-menu entry of each row: the enabled entries in order; with the fixed slot, "new
    // game" is left out when slot 0 exists and "continue" when it does not. Never empty: a menu
    // without a row shows entry 0.
    static CheckedVector<int> BuildRows(const CheckedVector<cCmd>& menu, int saveMode, int slot0Exists);

    int m_nEntryCount = 0;
    CheckedVector<int> m_EntryNumbers;
    int m_nListTop = 0;
    int m_nListRows = 0;
    int m_nMenuX = 0;

private:
    void DrawMenuSurface();
    // The title picture and the menu.
    void DrawTitle();
    // The title picture with a slot list and its cursor.
    void DrawSlotScreen();
    void MoveInSlotList(bool cursorMoves);
    // Leaves for the kind through the fade-out.
    void LeaveFor(int kind);

    int m_nMenuSurface = -1;
    int m_nMenuWidth = 0;
    int m_nMenuHeight = 0;
    bool m_bAutoChoiceMade = false;

public:
    // The screen's layout and steps (its helpers read them too).
    static constexpr int MENU_X = 192;
    static constexpr int MENU_Y = 240;
    static constexpr int MENU_ROW = 32;
    static constexpr int PICTURE_MENU_CENTRE = 288;
    static constexpr int LIST_X = 160;
    static constexpr int LIST_Y = 160;
    static constexpr int LIST_ROW = 16;
    static constexpr int LIST_ROWS_MAX = 10;
};

// A new story run: the progress reset, the map cursor at the world map's start, the story lives.
int StartNewRun();
// Asks the window thread for the stage file dialog and waits for its answer (or for the game's
// close); 1 when a stage was chosen and loaded.
int RequestOpenStageFile();

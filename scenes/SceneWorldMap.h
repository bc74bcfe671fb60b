// The world-map scene (kind 1), the story mode's map: a cursor walks over terrain chips; the
// worlds of the map carry stage entries, and the first entry whose requirements the progress meets
// is what a world shows. Standing on a stage opens the prompt that starts it (or starts it at once
// when the map is entered on it); cancel leads to the save menu. Game thread.
#pragma once
#include <cstdint>

#include "base/Helpers.h"
#include "gfx/Surface.h"
#include "platform/Screen.h"
#include "scenes/Scene.h"

class cWorld;
class cWorldStage;

constexpr int WORLDMAP_PHASE_FADE_IN = 0;
constexpr int WORLDMAP_PHASE_CURSOR = 1;
constexpr int WORLDMAP_PHASE_CONFIRM = 2;
constexpr int WORLDMAP_PHASE_LEAVE = 3;

// Kinds of a world's stage entry.
constexpr int WORLD_STAGE_STAGE = 0;
constexpr int WORLD_STAGE_ROAD = 1;
constexpr int WORLD_STAGE_WALL = 2;

// Cursor facings, which the progress keeps.
constexpr int MAP_FACING_DOWN = 0;
constexpr int MAP_FACING_UP = 1;
constexpr int MAP_FACING_LEFT = 2;
constexpr int MAP_FACING_RIGHT = 3;

// The cursor is drawn at this screen position; the 20 × 15-cell view follows it.
constexpr int MAP_CURSOR_SCREEN_X = 288;
constexpr int MAP_CURSOR_SCREEN_Y = 224;
constexpr int MAP_VIEW_OFFSET_X = 9;
constexpr int MAP_VIEW_OFFSET_Y = 7;

class cSceneWorldMap : public cScene {
public:
    cSceneWorldMap();
    ~cSceneWorldMap() override;

    int Update() override;
    void Enter() override;
    void FadeIn() override;
    void Leave() override;
    void PhaseCursor();
    void PhaseConfirm();

    // The first entry of the world whose requirements the progress meets; null without a world.
    const cWorldStage* PickStage(const cWorld* world) const;
    // The progress's clear flag of the stage.
    int IsCleared(const cWorldStage* stage) const;
    // 0 without a stage; 1 when the stage can always be played or is cleared.
    int CanReplay(const cWorldStage* stage) const;

    int m_nViewX = 0;
    int m_nViewY = 0;
    int m_nFacing = MAP_FACING_DOWN;
    const cWorld* m_pWorld = nullptr;
    const cWorldStage* m_pStage = nullptr;
    MenuCursorPos m_SavedCursor;
    // At first a cell no map has, so that the first stage the cursor rests on is always shown.
    MenuCursorPos m_ShownCursor{-1, -1, 0, 0};
    int m_nBestScore = 0;

private:
    // The world and stage under the cursor.
    void Locate();
    // The view follows the cursor; 1 when it moved.
    int FollowCursor();
    bool KeepsRankings() const;
    void SelectStage();
    void DrawPanel();
    void RenderMap();
    void Draw(bool info);
    void DrawLives();
    void DrawInfo();
    void HandlePanelKeys(uint16_t buttons);
    // The stage just loaded becomes the one the play starts.
    void StartStage();
    void OpenPrompt();
    void ClosePrompt();

    int m_nPanelSurface = -1;
    int m_nMapSurface = -1;
    bool m_bMapDirty = true;
    bool m_bStageLoaded = false;

public:
    // The screen's layout and steps (its helpers read them too).
    static constexpr int VIEW_COLUMNS = SCREEN_WIDTH / CELL_DOTS, VIEW_ROWS = SCREEN_HEIGHT / CELL_DOTS;
    static constexpr int PANEL_X = 367, PANEL_Y = 64;
    static constexpr int PANEL_WIDTH = 272, PANEL_HEIGHT = 353;
};

// The world map's cell index of (x, y): x kept within the columns, y within the rows (above the
// map is row 0); x + (y shifted by the map's row shift).
int WorldCellIndex(int x, int y);
// A variable test of a stage entry: d compared with c by code 0-7 (=, ≠, ≥, ≤, >, <, |d| divisible
// by c, not divisible; c = 0 counts as divisible); other codes fail.
bool WorldVariableTest(int32_t d, int32_t c, int code);

/*
 * Moves the player over the world map and decides, cell by cell, whether a stage lies there,
 * whether it asks to be played or can be walked over. The progress in g_SaveData supplies the
 * conditions that PickStage tests and keeps the position, facing and return cell between scenes.
 * Locate derives m_pWorld and m_pStage from the cursor, so it has to follow every cursor move. Map
 * and ranking panel are drawn into their own surfaces, which Draw repairs when needed and puts
 * together on the back buffer. PhaseCursor may open the prompt of PhaseConfirm, and Leave passes
 * on the next scene.
 */
#include "scenes/SceneWorldMap.h"

#include <algorithm>
#include <string>

#include "app/Input.h"
#include "app/SceneManager.h"
#include "base/Log.h"
#include "base/NumberText.h"
#include "base/StrUtil.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Fill.h"
#include "gfx/Font.h"
#include "records/CharaTemplate.h"
#include "records/StageData.h"
#include "records/StageLoad.h"
#include "records/WorldMapData.h"
#include "scenes/MenuScene.h"
#include "scenes/Ranking.h"
#include "sound/SoundEffects.h"
#include "sysdata/Cmd.h"
#include "sysdata/SaveData.h"
#include "sysdata/SystemData.h"

// The map's load refuses entries outside the progress on these bounds.
static_assert(WORLD_CLEAR_FLAGS == STAGE_CLEARED_COUNT && WORLD_VARIABLES == GAME_VARIABLE_COUNT);

namespace {

constexpr int SLOT_MAP_CHIP = 53;
constexpr int SLOT_MAP_EVENT = 54;
constexpr int SLOT_MAP_BACK = 55;
// The pictures the map draws from.
constexpr int kMapSlots[] = {SLOT_MENU_WINDOW, SLOT_ACCESSORY, SLOT_MAP_CHIP, SLOT_MAP_EVENT, SLOT_MAP_BACK};

constexpr int CHIPS_PER_ROW = 5;
constexpr int PROMPT_CENTRE_X = 304, PROMPT_Y = 260;
constexpr int INFO_CENTRE_X = 304;
constexpr int PROMPT_ROW = 16;
constexpr int TEXT_SCORE = 2;
constexpr int TEXT_CHALLENGE = 10;
// The walking cursor shows each of its two cells for 40 frames.
constexpr int CURSOR_STEP_FRAMES = 40;
constexpr int LIVES_RIGHT = 605;

// Counts frames for the walking cursor, kept between visits.
int g_nCursorFrame = 0;

// The world map's stage entries give, beside the record's names: the entry that may be played
// before it is cleared (its prompt opens only on OK), the entry that may be played again once
// cleared, what follows its clear, and its title.
bool AlwaysReplayable(const cWorldStage& s) { return s.m_bConfirmOnKey != 0; }
bool ReplayableAfterClear(const cWorldStage& s) { return s.m_bReplayable != 0; }
int AfterClearSetting(const cWorldStage& s) { return s.m_nStored; }
const std::string& StageTitle(const cWorldStage& s) { return s.m_strText; }

// The terrain of a cell; a grid value outside the terrain list (a map without terrain) is open ground.
const cWorldTerrain* TerrainAt(int x, int y) {
    cWorldMapData& map = g_WorldMapData;
    const int index = WorldCellIndex(x, y);
    // The coordinates are already clamped, so this catches a grid that is shorter than the map's
    // size says. Null means open ground to PhaseCursor and nothing to draw to RenderMap.
    if (index < 0 || index >= static_cast<int>(map.m_vGrid.size())) return nullptr;
    const int terrain = map.m_vGrid[index];
    if (terrain < 0 || terrain >= static_cast<int>(map.m_vTerrain.size())) return nullptr;
    return &map.m_vTerrain[terrain];
}

// The view is not held inside the map: near an edge its corner may be negative, the cursor keeps
// its fixed place on the screen, and RenderMap leaves the outside cells empty.
void SetViewOf(const MenuCursorPos& cursor, int& viewX, int& viewY) {
    viewX = cursor.m_nX - MAP_VIEW_OFFSET_X;
    viewY = cursor.m_nY - MAP_VIEW_OFFSET_Y;
}

}  // namespace

// Coordinates outside the map are pulled to the nearest edge cell, and an empty map gives 0. Rows
// lie a power of two apart, which may be more than the width: with a shift of 5, cell (3, 2) is 3
// + 64 = 67.
int WorldCellIndex(int x, int y) {
    const cWorldMapData& map = g_WorldMapData;
    x = std::clamp(x, 0, std::max(map.m_nWidth - 1, 0));
    if (y < 0) y = 0;
    y = std::min(y, std::max(map.m_nHeight - 1, 0));
    return x + (y << map.m_nPitchShift);
}

bool WorldVariableTest(int32_t d, int32_t c, int code) {
    // |d| in 64 bits: INT_MIN has no 32-bit magnitude, and INT_MIN % -1 would trap.
    const int64_t magnitude = d < 0 ? -static_cast<int64_t>(d) : static_cast<int64_t>(d);
    // Codes 6 and 7 ask whether d is a multiple of c: d = -9 with c = 3 passes 6 and fails 7. Zero
    // as c passes 6 and fails 7 without a division. An unknown code fails, so PickStage passes
    // over that entry.
    switch (code) {
    case 0: return d == c;
    case 1: return d != c;
    case 2: return d >= c;
    case 3: return d <= c;
    case 4: return d > c;
    case 5: return d < c;
    case 6: return c == 0 || magnitude % c == 0;
    case 7: return c != 0 && magnitude % c != 0;
    default: return false;
    }
}

cSceneWorldMap::cSceneWorldMap() {
    m_pPhaseFuncs = {[this] { FadeIn(); }, [this] { PhaseCursor(); }, [this] { PhaseConfirm(); },
                     [this] { Leave(); }};
}

cSceneWorldMap::~cSceneWorldMap() {
    ReleaseMenuSurfaces();
    for (int slot : kMapSlots) DDReleaseSurface(&SurfaceSlots[slot]);
}

int cSceneWorldMap::Update() {
    SceneStep(*this, MENU_BUTTON_OK | MENU_BUTTON_CANCEL | MENU_BUTTON_THIRD | MENU_BUTTON_FOURTH);
    return 0;
}

// The first entry in list order whose conditions all hold wins, so one cell can change its stage
// as the progress grows. With required totals of 10 and then 0, a total of 4 picks the second
// entry and 12 the first; in the opposite order the 10 would never be reached. Null means that no
// stage applies now.
const cWorldStage* cSceneWorldMap::PickStage(const cWorld* world) const {
    if (!world) return nullptr;
    const cSaveData& progress = g_SaveData;
    for (const cWorldStage& s : world->m_vStage) {
        // A flag number of 0 or less sets no condition, and neither does variable number 0 in the
        // next test.
        if (s.m_nRequiredFlag > 0 && !progress.m_vStageCleared[s.m_nRequiredFlag]) continue;
        if (s.m_nVariable != 0 && !WorldVariableTest(progress.m_vVariables[s.m_nVariable], s.m_nValue, s.m_nOperator))
            continue;
        if (progress.m_nResultTotal >= s.m_nRequiredTotal) return &s;
    }
    return nullptr;
}

int cSceneWorldMap::IsCleared(const cWorldStage* stage) const {
    if (!stage) return 0;
    return g_SaveData.m_vStageCleared[stage->m_nClearFlag] ? 1 : 0;
}

// Zero marks a stage that acts without a key: PhaseCursor opens its prompt on arrival, FadeIn may
// start it directly, and ClosePrompt steps the player off it. No stage counts as zero too.
int cSceneWorldMap::CanReplay(const cWorldStage* stage) const {
    if (!stage) return 0;
    return AlwaysReplayable(*stage) || IsCleared(stage) ? 1 : 0;
}

bool cSceneWorldMap::KeepsRankings() const { return g_SystemData.m_vRankConfigs[PLAY_KIND_STORY].m_bEnable != 0; }

// The stage found is cached and depends on both the cursor and the progress, so it is out of date
// once either changes.
void cSceneWorldMap::Locate() {
    const MenuCursorPos& cursor = g_MenuCursor.Current();
    m_pWorld = g_WorldMapData.FindEntry(cursor.m_nX, cursor.m_nY);
    m_pStage = PickStage(m_pWorld);
}

// The result tells whether the view moved and the map surface is stale; the redraw itself is left
// to the caller.
int cSceneWorldMap::FollowCursor() {
    const int oldX = m_nViewX, oldY = m_nViewY;
    SetViewOf(g_MenuCursor.Current(), m_nViewX, m_nViewY);
    return oldX != m_nViewX || oldY != m_nViewY;
}

void cSceneWorldMap::Enter() {
    const cSystemData& sd = g_SystemData;
    cSaveData& progress = g_SaveData;
    RequestBgm(sd.m_vScreenBgm[MAP_MUSIC], sd.m_vScreenBgmLoop[MAP_MUSIC], MAP_MUSIC, 0);
    if (!g_WorldMapData.m_strPicture.empty()) {
        DDSURFACEINFO& back = SurfaceTable[SLOT_MAP_BACK];
        // Puts the map's own picture into the table entry and hands the entry's other settings
        // back unchanged. It has to happen before the reload below, which loads from the table.
        back.Set(g_WorldMapData.m_strPicture.c_str(), back.nColorKey, back.nDDMemory, back.nD3DMemory, back.bAlias,
                 back.bPalIndex, back.bTolerate, back.nMirrorWidth, back.nMirrorHeight, back.nEmptyWidth,
                 back.nEmptyHeight);
    }
    if (!DDReloadSurfaces(SurfaceSlots, kMapSlots, static_cast<int>(std::size(kMapSlots)))) {
        RequestClose();
        return;
    }
    ResetCursorList();
    // PickStage compares this total with each entry's required total, so it has to be current
    // before Locate runs.
    progress.RecomputeTotal();

    MenuCursorPos& cursor = g_MenuCursor.Current();
    cursor.m_nX = progress.m_nMapX;
    cursor.m_nY = progress.m_nMapY;
    cursor.m_nScreenX = MAP_CURSOR_SCREEN_X;
    cursor.m_nScreenY = MAP_CURSOR_SCREEN_Y;
    SetViewOf(cursor, m_nViewX, m_nViewY);
    // Here m_nWorld holds the facing stored by the cursor phase. It is clamped because Draw uses
    // it as an index into a table of four rows.
    m_nFacing = std::clamp(progress.m_nWorld, MAP_FACING_DOWN, MAP_FACING_RIGHT);
    Locate();
    m_SavedCursor = cursor;

    m_nPanelSurface = CreateMenuSurface(PANEL_WIDTH, PANEL_HEIGHT);
    if (m_nPanelSurface < 0) return;
    m_nMapSurface = CreateMenuSurface(SCREEN_WIDTH, SCREEN_HEIGHT);
    if (m_nMapSurface < 0) return;
    DrawPanel();

    if (m_pStage && m_pStage->m_nKind == WORLD_STAGE_STAGE) {
        SelectStage();
        // Remembers the cell whose stage has been selected, so PhaseCursor does not select it
        // again and read its ranking file a second time.
        m_ShownCursor = cursor;
    }
    // Saves automatically on the way back from play, but not on arrival from the title or the save
    // screen.
    if (progress.m_bAutoSave && g_SceneManager.m_nReturnScene == SCENE_PLAY) SaveStorySlotOrReport(progress.m_nSlot);
    RenderMap();
    m_nPhaseStep = 0;
}

// Needs a non-null m_pStage. The stage name is set first, because the best score and the ranking
// file are looked up by names held in the progress.
void cSceneWorldMap::SelectStage() {
    cSaveData& progress = g_SaveData;
    const cWorldStage& s = *m_pStage;
    progress.SetStageName(s.m_strStageFile, s.m_bVariation, s.m_nVariationKey1, s.m_nVariationKey2);
    m_nBestScore = progress.FindStageResult(progress.m_strResultName);
    if (KeepsRankings()) {
        LoadRankFile(g_RankSet, PLAY_KIND_STORY, progress.m_strStageBase, progress.m_nVariation, progress.m_nVariationVar,
                     progress.m_nVariationValue);
        progress.StepEnabledChoice(PLAY_KIND_STORY, 0);
        DrawPanel();
    }
}

void cSceneWorldMap::DrawPanel() {
    DDSURFACEDATA* panel = MenuSurface(m_nPanelSurface);
    if (!panel) return;
    DDClear(panel, 0);
    DrawRankListOfSet(g_RankSet, panel, 0, 0, g_SaveData.m_nRankKind, -1);
    // Marks the panel as drawn; Draw repaints it when the flag is set again.
    panel->bLost = 0;
}

// Paints from back to front: the picture, the terrain chips, then the stage icons, the last two
// with a colour key so that what lies below shows through.
void cSceneWorldMap::RenderMap() {
    DDSURFACEDATA* map = MenuSurface(m_nMapSurface);
    m_bMapDirty = false;
    if (!map) return;
    const cWorldMapData& data = g_WorldMapData;
    DDClear(map, 0);
    if (data.m_bPictureShown) {
        DDSURFACEDATA* back = &SurfaceSlots[SLOT_MAP_BACK];
        int sx = m_nViewX * CELL_DOTS, sy = m_nViewY * CELL_DOTS, dx = 0, dy = 0;
        // A view corner left of the picture becomes a shift on the surface instead. With m_nViewX
        // at -2, sx is two cells negative, so dx becomes two cells and sx 0, and the strip outside
        // stays clear. The next line does the same for the top.
        if (sx < 0) dx = -sx, sx = 0;
        if (sy < 0) dy = -sy, sy = 0;
        // The size is cut to what is left of the screen and of the picture, whichever is less. It
        // drops to zero or below when the view lies beyond the picture, and nothing is copied
        // then.
        const int w = std::min(SCREEN_WIDTH - dx, back->nWidth - sx);
        const int h = std::min(SCREEN_HEIGHT - dy, back->nHeight - sy);
        if (w > 0 && h > 0) DDBltFast(map, dx, dy, w, h, back, sx, sy, 0);
    }
    DDSURFACEDATA* chips = &SurfaceSlots[SLOT_MAP_CHIP];
    for (int row = 0; row < VIEW_ROWS; ++row) {
        const int y = m_nViewY + row;
        // Outside cells have to be skipped here and in the column loop: WorldCellIndex clamps, so
        // they would otherwise repeat the terrain of the edge.
        if (y < 0 || y >= data.m_nHeight) continue;
        for (int column = 0; column < VIEW_COLUMNS; ++column) {
            const int x = m_nViewX + column;
            if (x < 0 || x >= data.m_nWidth) continue;
            const cWorldTerrain* terrain = TerrainAt(x, y);
            if (!terrain) continue;
            // Chips are numbered along rows of five: chip 7 is taken from column 2 of row 1.
            const int chip = terrain->m_nTile;
            DDBltFast(map, column * CELL_DOTS, row * CELL_DOTS, CELL_DOTS, CELL_DOTS, chips, (chip % CHIPS_PER_ROW) * CELL_DOTS,
                      (chip / CHIPS_PER_ROW) * CELL_DOTS, DDBLT_FLAG_KEY);
        }
    }
    DDSURFACEDATA* icons = &SurfaceSlots[SLOT_MAP_EVENT];
    for (const cWorld& world : data.m_vNode) {
        const int column = world.m_nX - m_nViewX, row = world.m_nY - m_nViewY;
        if (column < 0 || column >= VIEW_COLUMNS || row < 0 || row >= VIEW_ROWS) continue;
        // The same choice as for the cursor's cell, so the map shows the icon of the stage that
        // applies now and no icon where none does. The icon sheet has one row per icon, with the
        // cleared form in its second column.
        const cWorldStage* stage = PickStage(&world);
        if (!stage) continue;
        DDBltFast(map, column * CELL_DOTS, row * CELL_DOTS, CELL_DOTS, CELL_DOTS, icons, IsCleared(stage) ? CELL_DOTS : 0, stage->m_nIcon * CELL_DOTS,
                  DDBLT_FLAG_KEY);
    }
    map->bLost = 0;
}

void cSceneWorldMap::Draw(bool info) {
    DDSURFACEDATA* map = MenuSurface(m_nMapSurface);
    // A reset Direct3D device leaves the drawn surfaces empty.
    if (m_bMapDirty || (map && map->bLost)) RenderMap();
    DDSURFACEDATA* panel = MenuSurface(m_nPanelSurface);
    if (panel && panel->bLost) DrawPanel();
    // The map is copied with a colour key, so this colour shows wherever RenderMap drew nothing.
    DDClear(&BackBuffer, static_cast<uint32_t>(g_WorldMapData.m_nBgColour));
    if (map) DDBltFast(&BackBuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, map, 0, 0, DDBLT_FLAG_KEY);

    static const int kCursorCell[4][2] = {{0, 64}, {64, 64}, {64, 96}, {0, 96}};
    // Counts 1 to 40 show the first cell and 41 to 80 the second; the count returns to 0 after the
    // 80th frame is chosen, which gives both the same time.
    const int step = ++g_nCursorFrame > CURSOR_STEP_FRAMES ? CELL_DOTS : 0;
    if (g_nCursorFrame >= 2 * CURSOR_STEP_FRAMES) g_nCursorFrame = 0;
    DDBltFast(&BackBuffer, MAP_CURSOR_SCREEN_X, MAP_CURSOR_SCREEN_Y, CELL_DOTS, CELL_DOTS, &SurfaceSlots[SLOT_ACCESSORY],
              kCursorCell[m_nFacing][0] + step, kCursorCell[m_nFacing][1], DDBLT_FLAG_KEY);

    if (g_SystemData.m_bShowLives) DrawLives();
    if (info && m_pStage && m_pStage->m_nKind == WORLD_STAGE_STAGE) DrawInfo();
    AnimatePalette();
}

void cSceneWorldMap::DrawLives() {
    const int lives = g_SaveData.m_nLives;
    const bool unlimited = lives == LIVES_UNLIMITED;
    const int n = unlimited ? 1 : DigitCount(lives);
    // The box grows to the left from a fixed right side: 12 lives have two digits, so x is 605 -
    // 32 = 573. The window is one cell wider than the digits to make room for the icon.
    const int x = LIVES_RIGHT - 16 * n;
    cFont& font = Fonts[NORMAL_FONT];
    font.DrawWindow(&BackBuffer, x, 17, (n + 1) * 16, 20);
    DDBltFast(&BackBuffer, x, 19, 16, 16, &SurfaceSlots[SLOT_ACCESSORY], 0, 48, DDBLT_FLAG_KEY);
    if (unlimited) DrawTextF(&font, &BackBuffer, x + 16, 19, "%s", "∞");
    else DrawTextF(&font, &BackBuffer, x + 16, 19, "%d", lives);
}

void cSceneWorldMap::DrawInfo() {
    const cSystemData& sd = g_SystemData;
    const bool panel = KeepsRankings() && g_SaveData.m_bRankPanel;
    if (panel) {
        if (DDSURFACEDATA* surface = MenuSurface(m_nPanelSurface))
            DDBltFast(&BackBuffer, PANEL_X, PANEL_Y, PANEL_WIDTH, PANEL_HEIGHT, surface, 0, 0, DDBLT_FLAG_KEY);
    }
    const bool best = sd.m_bMapShowBest && m_nBestScore > 0;
    // With a best score the title moves up to 184 and the score takes 204; without one the title
    // itself stands at 204, so the lowest box keeps its place.
    const int y = best ? 184 : 204;
    // Centred on the prompt's axis; beside the panel a box ends where the panel begins.
    auto box = [panel](int chars, int y, const std::string& text) {
        const int width = 16 * chars;
        // Ten characters are 160 wide and start at 304 - 80 = 224. If the box would reach into an
        // open panel, it is moved left until it ends at PANEL_X, though not past x 1.
        int x = INFO_CENTRE_X - 8 * chars;
        if (panel && x + width > PANEL_X) x = std::max(1, PANEL_X - width);
        DrawTextBoxF(&Fonts[NORMAL_FONT], &BackBuffer, x, y, width, 16, "%s", text.c_str());
    };
    const std::string& title = StageTitle(*m_pStage);
    if (!title.empty()) box(SjisCharCount(title), y, title);
    if (best) {
        const std::string& label = sd.m_vTexts[TEXT_SCORE];
        const std::string text = label + std::to_string(m_nBestScore);
        box(SjisCharCount(label) + DigitCount(m_nBestScore), y + 20, text);
    }
}

// Once the fade is done there are three outcomes: the cursor phase simply begins, a player who
// left an uncleared stage is put back on the return cell, or the stage under the cursor starts
// without a prompt.
void cSceneWorldMap::FadeIn() {
    cSaveData& progress = g_SaveData;
    if (IsEightBitScreen()) DrawPanel();
    // The stage's boxes are held back after a return from play by way of the menu, since the
    // cursor may be about to leave that cell.
    Draw(!progress.m_bBackToMap);
    if (!SceneFadeIn()) return;
    m_nPhase = WORLDMAP_PHASE_CURSOR;
    if (!m_pStage || m_pStage->m_nKind != WORLD_STAGE_STAGE) return;
    MenuCursorPos& cursor = g_MenuCursor.Current();
    if (progress.m_bBackToMap) {
        // Left through the pause menu or the miss prompt: an uncleared stage is stepped off again.
        progress.m_bBackToMap = 0;
        if (!IsCleared(m_pStage)) {
            cursor.m_nX = progress.m_nReturnX;
            cursor.m_nY = progress.m_nReturnY;
            // The result is not needed, as RenderMap is called directly after the stage has been
            // located again.
            FollowCursor();
            Locate();
            RenderMap();
        }
    } else if (g_SceneManager.m_nReturnScene != SCENE_SAVESLOT && !CanReplay(m_pStage)) {
        // Reached for instance when a new run begins on an uncleared stage. Coming back from the
        // save screen is excluded, so that visit goes to the cursor phase, where the prompt opens
        // instead.
        if (!LoadStageFile(m_pStage->m_strStageFile, 1, &g_StageSettings, &g_HeroTemplate)) {
            ErrorBox("ステージファイル %s が読み込めません！", m_pStage->m_strStageFile.c_str());
            RequestClose();
            return;
        }
        StartStage();
        // No step led here, so the cell itself becomes the return cell.
        progress.m_nReturnX = cursor.m_nX;
        progress.m_nReturnY = cursor.m_nY;
        m_nPhaseStep = 0;
        m_nPhase = WORLDMAP_PHASE_LEAVE;
        g_SceneManager.m_nNextScene = SCENE_PLAY;
    }
}

// Both callers load the stage file first and have a non-null m_pStage; the path recorded comes
// from the loaded stage data.
void cSceneWorldMap::StartStage() {
    cSaveData& progress = g_SaveData;
    const cSystemData& sd = g_SystemData;
    const cWorldStage& s = *m_pStage;
    progress.m_nAfterClear = AfterClearSetting(s);
    progress.SetStageName(g_StageData.m_strPath, s.m_bVariation, s.m_nVariationKey1, s.m_nVariationKey2);
    progress.m_nStageIndex = 1;
    progress.m_nStageNo = s.m_nClearFlag;
    // m_nLives leaves out the life being played, so carried lives get it back: 2 left become a
    // start value of 3. Unlimited lives take precedence over carrying.
    if (sd.m_vInfiniteLives[PLAY_KIND_STORY]) progress.m_nLivesStart = LIVES_UNLIMITED;
    else if (sd.m_bCarryLives) progress.m_nLivesStart = progress.m_nLives + 1;
    else progress.m_nLivesStart = sd.m_vStartLives[PLAY_KIND_STORY];
}

// With rankings off, the third button merely clears a panel flag that is still set, without a
// sound, and the fourth does nothing.
void cSceneWorldMap::HandlePanelKeys(uint16_t buttons) {
    cSaveData& progress = g_SaveData;
    if (buttons & MENU_BUTTON_THIRD) {
        if (KeepsRankings()) {
            PlaySe(SE_MENU_PANEL);
            progress.m_bRankPanel = !progress.m_bRankPanel;
            DrawPanel();
        } else if (progress.m_bRankPanel) {
            progress.m_bRankPanel = 0;
        }
    }
    if ((buttons & MENU_BUTTON_FOURTH) && KeepsRankings()) {
        // With fewer than two enabled rankings there is nothing to step to, so no sound is played.
        if (g_SystemData.CountEnabledChoices(PLAY_KIND_STORY) >= 2) {
            PlaySe(SE_MENU_PANEL);
            progress.StepEnabledChoice(PLAY_KIND_STORY, 1);
        }
        DrawPanel();
    }
}

// The map position is stored before the push, while the current cursor is still the map's. Enter
// reads it back at the next visit.
void cSceneWorldMap::OpenPrompt() {
    const MenuCursorPos& cursor = g_MenuCursor.Current();
    g_SaveData.m_nMapX = cursor.m_nX;
    g_SaveData.m_nMapY = cursor.m_nY;
    g_MenuCursor.Push(0);
    m_nPhaseStep = 0;
    m_nPhase = WORLDMAP_PHASE_CONFIRM;
}

// A move is made first and judged afterwards: the cursor goes to the new cell, Locate finds what
// is there, and a blocked cell puts the cursor back. The figure has turned by then even if it
// stays where it is.
void cSceneWorldMap::PhaseCursor() {
    cSaveData& progress = g_SaveData;
    const cWorldMapData& data = g_WorldMapData;
    cInputState& pad = InputStates[0];
    const uint16_t keys = pad.m_wDirection;
    MenuCursorPos& cursor = g_MenuCursor.Current();
    if (keys & (KEY_BIT_LEFT | KEY_BIT_RIGHT | KEY_BIT_UP | KEY_BIT_DOWN)) {
        m_SavedCursor = cursor;
        progress.m_nReturnX = cursor.m_nX;
        progress.m_nReturnY = cursor.m_nY;
        // One direction a frame, in this order.
        if (keys & KEY_BIT_LEFT) {
            m_nFacing = MAP_FACING_LEFT;
            cursor.m_nX = std::max(cursor.m_nX - 1, 0);
        } else if (keys & KEY_BIT_RIGHT) {
            m_nFacing = MAP_FACING_RIGHT;
            cursor.m_nX = std::min(cursor.m_nX + 1, data.m_nWidth - 1);
        } else if (keys & KEY_BIT_UP) {
            m_nFacing = MAP_FACING_UP;
            cursor.m_nY = std::max(cursor.m_nY - 1, 0);
        } else {
            m_nFacing = MAP_FACING_DOWN;
            cursor.m_nY = std::min(cursor.m_nY + 1, data.m_nHeight - 1);
        }
        Locate();
        const cWorldTerrain* terrain = TerrainAt(cursor.m_nX, cursor.m_nY);
        // A stage entry that applies makes impassable terrain passable, unless it is of the wall
        // kind, which blocks on any terrain. As PickStage depends on the progress, a way can open
        // or close during the game.
        const bool blocked = !m_pStage && terrain && terrain->m_bImpassable;
        if (blocked || (m_pStage && m_pStage->m_nKind == WORLD_STAGE_WALL)) {
            cursor = m_SavedCursor;
            Locate();
        } else {
            // Only marked here; Draw paints the map again later in the frame.
            if (FollowCursor()) m_bMapDirty = true;
            progress.m_nWorld = m_nFacing;
        }
        cursor.m_nScreenX = MAP_CURSOR_SCREEN_X;
        cursor.m_nScreenY = MAP_CURSOR_SCREEN_Y;
    }
    DS_PlayOnKeys(keys, MENU_KEYS_ALL, SE_MENU_CURSOR);

    const uint16_t buttons = pad.m_wButtons;
    if (m_pStage && m_pStage->m_nKind == WORLD_STAGE_STAGE) {
        // Selecting a stage can read a ranking file, so it is done when the cell changes and not
        // in every frame.
        if (cursor.m_nX != m_ShownCursor.m_nX || cursor.m_nY != m_ShownCursor.m_nY) {
            SelectStage();
            m_ShownCursor = cursor;
        }
        // A stage that is neither cleared nor marked as always playable asks at once. The others
        // wait for OK, and a cleared stage without the replay setting ignores OK and can just be
        // walked over.
        if (!CanReplay(m_pStage)) {
            OpenPrompt();
        } else if ((buttons & MENU_BUTTON_OK) && !(IsCleared(m_pStage) && !ReplayableAfterClear(*m_pStage))) {
            OpenPrompt();
        }
        HandlePanelKeys(buttons);
    }
    if (buttons & MENU_BUTTON_CANCEL) {
        PlaySe(SE_MENU_TO_SAVE);
        // The prompt may have opened in this frame: the map cursor lies below it.
        const MenuCursorPos& mapCursor = m_nPhase == WORLDMAP_PHASE_CONFIRM ? *g_MenuCursor.Below() : cursor;
        progress.m_nMapX = mapCursor.m_nX;
        progress.m_nMapY = mapCursor.m_nY;
        // Set after any prompt was opened above, so cancel wins over the prompt when both fall in
        // one frame.
        m_nPhaseStep = 0;
        m_nPhase = WORLDMAP_PHASE_LEAVE;
        g_SceneManager.m_nNextScene = SCENE_SAVESLOT;
        return;
    }
    Draw(true);
}

void cSceneWorldMap::ClosePrompt() {
    // The prompt's cursor has to go first, so that Current() below is the map's cursor again.
    g_MenuCursor.Pop(1);
    if (!CanReplay(m_pStage)) {
        // A stage that opened the prompt by itself: the player steps back off it.
        g_MenuCursor.Current() = m_SavedCursor;
        if (FollowCursor()) m_bMapDirty = true;
        Locate();
    }
    m_nPhaseStep = 0;
    m_nPhase = WORLDMAP_PHASE_CURSOR;
}

void cSceneWorldMap::PhaseConfirm() {
    if (!m_pStage) {
        ClosePrompt();
        return;
    }
    cInputState& pad = InputStates[0];
    MenuCursorPos& cursor = g_MenuCursor.Current();
    if (m_nPhaseStep == 0) {
        PlaySe(SE_MENU_DECIDE);
        // The file is loaded once, when the prompt opens, and OK then starts from the loaded data.
        // After a failed load the prompt still appears, but both of its rows just close it.
        m_bStageLoaded = LoadStageFile(m_pStage->m_strStageFile, 1, &g_StageSettings, &g_HeroTemplate) != 0;
        if (!m_bStageLoaded) ErrorBox("ステージファイル %s が読み込めません！", m_pStage->m_strStageFile.c_str());
        // The prompt starts on row 1, which closes it, so a second OK pressed straight away does
        // not start the stage.
        cursor.m_nY = 1;
        m_nPhaseStep = 1;
    }
    const int left = MenuTextLeft(PROMPT_CENTRE_X, TEXT_CHALLENGE, 2, 1);
    g_MenuCursor.MoveGrid(&pad.m_wDirection, left, PROMPT_Y, 0, PROMPT_ROW, 1, 2);
    DS_PlayOnKeys(pad.m_wDirection, DS_KEYS_UP_DOWN, SE_MENU_CURSOR);
    const uint16_t buttons = pad.m_wButtons;
    if (buttons & MENU_BUTTON_OK) {
        PlaySe(SE_MENU_DECIDE);
        if (cursor.m_nY == 0 && m_bStageLoaded) {
            // Keeps the facing for the next Enter, which reads it from the same field.
            g_SaveData.m_nWorld = m_nFacing;
            StartStage();
            m_nPhaseStep = 0;
            m_nPhase = WORLDMAP_PHASE_LEAVE;
            g_SceneManager.m_nNextScene = SCENE_PLAY;
        } else {
            ClosePrompt();
        }
        return;
    }
    if (buttons & MENU_BUTTON_CANCEL) {
        PlaySe(SE_MENU_CANCEL);
        ClosePrompt();
        return;
    }
    HandlePanelKeys(buttons);
    Draw(true);
    DrawTextMenu(left, PROMPT_Y, TEXT_CHALLENGE, 2, 1);
    DrawListCursor(cursor.m_nScreenX, cursor.m_nScreenY);
}

void cSceneWorldMap::Leave() {
    // The map is drawn on every frame of the fade-out, because the back buffer is composed anew
    // each time.
    Draw(true);
    if (!SceneFadeOut()) return;
    DDClear(&BackBuffer, MENU_SCREEN_COLOUR);
    ResetCursorList();
    // Enter and FadeIn of this scene test the same field to tell a return from play or from the
    // save screen.
    g_SceneManager.m_nReturnScene = SCENE_WORLDMAP;
    g_SceneManager.m_nScene = g_SceneManager.m_nNextScene;
}

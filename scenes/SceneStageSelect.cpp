/*
 * Lists the challenge stages by number, optionally with best results and a ranking panel, and
 * starts the chosen one. A list row counts from 0 and a stage number from 1, so the code adds one
 * between them throughout. Moving the cursor calls SelectStage, which sets the stage name in
 * g_SaveData and may load its ranking, and then DrawList, which paints list and panel on a work
 * surface; DrawFrame copies that and adds the cursor. A successful start fills in the progress for
 * play and stores the row in g_SceneManager, where Enter finds it on return.
 */
#include "scenes/SceneStageSelect.h"

#include <algorithm>
#include <cstdio>

#include "app/Input.h"
#include "app/SceneManager.h"
#include "base/Helpers.h"
#include "base/Log.h"
#include "base/NumberText.h"
#include "base/StrUtil.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Fill.h"
#include "gfx/Font.h"
#include "records/StageData.h"
#include "records/StageLoad.h"
#include "scenes/MenuScene.h"
#include "scenes/Ranking.h"
#include "scenes/SceneTitle.h"
#include "sound/SoundEffects.h"
#include "sysdata/Paths.h"
#include "sysdata/SaveData.h"
#include "sysdata/SystemData.h"

namespace {

// Screen width in large character cells, used to push a heading back inside the right edge.
constexpr int SCREEN_COLUMNS = 20;

// Takes a stage number from 1, so stage 1 is element 0. Gives null for a number without a record,
// which DrawList shows as no badge and a best result of 0.
const cIntPairRecord* ChallengeEntry(int n) {
    const CheckedVector<cIntPairRecord>& list = g_SaveData.m_vChallenge;
    return n >= 1 && n <= static_cast<int>(list.size()) ? &list[n - 1] : nullptr;
}

}  // namespace

cSceneStageSelect::cSceneStageSelect() {
    m_pPhaseFuncs = {[this] { FadeIn(); }, [this] { PhaseSelect(); }, [this] { Leave(); }};
}

cSceneStageSelect::~cSceneStageSelect() {
    ReleaseMenuSurfaces();
    for (int slot : MENU_SLOTS) DDReleaseSurface(&SurfaceSlots[slot]);
}

int cSceneStageSelect::Update() {
    SceneStep(*this, MENU_BUTTON_OK | MENU_BUTTON_CANCEL | MENU_BUTTON_THIRD | MENU_BUTTON_FOURTH);
    return 0;
}

std::string cSceneStageSelect::ChallengeStageFile(int n) {
    char number[16];
    // Pads to two digits without cutting longer numbers: 7 becomes "07" and ends the name in
    // "07-1." plus the extension, while 123 stays "123".
    std::snprintf(number, sizeof number, "%02d", n);
    return std::string(PathTable[PATH_CHALLENGE_STAGE_PREFIX]) + number + "-1." + ExtensionTable[EXT_STAGE];
}

int cSceneStageSelect::ListedStages() {
    const cSystemData& sd = g_SystemData;
    return sd.m_bChallengeAllOpen ? sd.m_nChallengeStages : g_SaveData.m_nChallengeOpen;
}

bool cSceneStageSelect::RanksChallenges() const {
    return g_SystemData.m_vRankConfigs[PLAY_KIND_CHALLENGE].m_bEnable != 0;
}

void cSceneStageSelect::Enter() {
    const cSystemData& sd = g_SystemData;
    RequestBgm(sd.m_vScreenBgm[SELECT_MUSIC], sd.m_vScreenBgmLoop[SELECT_MUSIC], SELECT_MUSIC, 0);
    if (!DDReloadSurfaces(SurfaceSlots, MENU_SLOTS, static_cast<int>(std::size(MENU_SLOTS)))) {
        RequestClose();
        return;
    }
    // A negative count from the data or the progress is treated as an empty list.
    m_nStageCount = std::max(ListedStages(), 0);
    m_nListRows = std::min(m_nStageCount, LIST_ROWS_MAX);
    ResetCursorList();
    g_MenuCursor.Current().m_nY = g_SceneManager.m_nSelectRow;
    m_nListTop = g_SceneManager.m_nSelectTopRow;
    // Keeps both inside a list that may have become shorter, and places the cursor.
    g_MenuCursor.MoveList(nullptr, 1, m_nListTop, LIST_Y, ROW, LIST_X, m_nListRows, m_nStageCount, 1, 1);
    // Comes after MoveList, so the stage is taken from the corrected row, and before DrawList,
    // which may paint the ranking loaded here.
    SelectStage(g_MenuCursor.Current().m_nY + 1);
    m_nWorkSurface = CreateMenuSurface(SCREEN_WIDTH, SCREEN_HEIGHT);
    if (m_nWorkSurface < 0) return;
    DrawList();
}

void cSceneStageSelect::SelectStage(int n) {
    cSaveData& progress = g_SaveData;
    // Has to come first: the ranking load below takes the stage base and the variation from the
    // progress.
    progress.SetStageName(ChallengeStageFile(n), 0, 0, 0);
    if (g_SceneManager.m_bRanking)
        LoadRankFile(g_RankSet, PLAY_KIND_CHALLENGE, progress.m_strStageBase, progress.m_nVariation,
                     progress.m_nVariationVar, progress.m_nVariationValue);
}

void cSceneStageSelect::DrawList() {
    DDSURFACEDATA* work = MenuSurface(m_nWorkSurface);
    if (!work) return;
    const cSystemData& sd = g_SystemData;
    const cSaveData& progress = g_SaveData;
    cFont& large = Fonts[LARGE_FONT];
    cFont& normal = Fonts[NORMAL_FONT];
    DDClear(work, 0);
    large.DrawWindow(work, 1, 1, SCREEN_WIDTH - 2, SCREEN_HEIGHT - 2);

    const std::string& title = sd.m_vTitleMenu[TITLE_ENTRY_CHALLENGE].m_strLabel;
    DrawTextF(&large, work, SCREEN_CENTRE_X - SjisCharCount(title) * LARGE_CELL / 2, TITLE_Y, "%s", title.c_str());

    if (sd.m_bSelectShowTotal && progress.m_nResultTotal > 0) {
        const std::string& label = sd.m_vTexts[TEXT_TOTAL];
        const int chars = SjisCharCount(label) + DigitCount(progress.m_nResultTotal);
        DrawTextF(&normal, work, SCREEN_CENTRE_X - chars * NORMAL_CELL / 2, TOTAL_Y, "%s%d", label.c_str(),
                  progress.m_nResultTotal);
    }

    // The panel needs both the ranking of challenges and the player's own switch, so a switch left
    // on has no effect while ranking is disabled.
    const bool panel = RanksChallenges() && progress.m_bRankPanel;
    const std::string& label = sd.m_vTexts[TEXT_STAGE];
    const int labelChars = SjisCharCount(label);
    // Columns are counted from the label's length to leave room for the number: a label of 5
    // characters puts the badge in column 9.
    const int badgeX = (labelChars + 4) * LARGE_CELL;
    const int bestX = labelChars * LARGE_CELL + BEST_OFFSET_X;
    for (int i = 0; i < m_nListRows; ++i) {
        // With top row 10, the first row shown (i = 0) is stage 11.
        const int n = m_nListTop + i + 1;
        const int y = LIST_Y + ROW * i;
        DrawTextF(&large, work, LABEL_X, y, "%s%d", label.c_str(), n);
        const cIntPairRecord* entry = ChallengeEntry(n);
        if (entry && entry->m_nFirst)
            DDBltFast(work, badgeX, y, LARGE_CELL, LARGE_CELL, &SurfaceSlots[SLOT_ACCESSORY], BADGE_X, 0,
                      DDBLT_FLAG_KEY);
        if (!sd.m_bSelectShowBest) continue;
        DrawTextF(&large, work, bestX, y, "%d", entry ? entry->m_nSecond : 0);
        // The heading is drawn once, one row above the first stage, and is left out while the
        // panel is shown.
        if (i == 0 && !panel) {
            const std::string& heading = sd.m_vTexts[TEXT_BEST];
            const int headingChars = SjisCharCount(heading);
            int x = bestX;
            // A heading that would pass the right edge is moved left until it ends there: 3
            // characters start at column 20 - 3 = 17.
            if (x + headingChars * LARGE_CELL > SCREEN_WIDTH) x = (SCREEN_COLUMNS - headingChars) * LARGE_CELL;
            DrawTextF(&large, work, x, y - ROW, "%s", heading.c_str());
        }
    }
    // A kind outside the five lists (a damaged progress file) shows the first.
    const int kind = progress.m_nRankKind >= 0 && progress.m_nRankKind < RANK_LISTS ? progress.m_nRankKind : 0;
    if (panel) DrawRankListOfSet(g_RankSet, work, PANEL_X, PANEL_Y, kind, -1);
    work->bLost = 0;
}

// Runs once a frame and normally only copies the finished picture; the cursor is added on the back
// buffer, so the work surface stays free of it.
void cSceneStageSelect::DrawFrame() {
    DDSURFACEDATA* work = MenuSurface(m_nWorkSurface);
    // A reset Direct3D device leaves the drawn list empty.
    if (work && work->bLost) DrawList();
    if (work) DDBltFast(&BackBuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, work, 0, 0, 0);
    AnimatePalette();
    const MenuCursorPos& cursor = g_MenuCursor.Current();
    DDBltFast(&BackBuffer, cursor.m_nScreenX, cursor.m_nScreenY, LARGE_CELL, LARGE_CELL,
              &SurfaceSlots[SLOT_ACCESSORY], 0, 0, DDBLT_FLAG_KEY);
}

void cSceneStageSelect::FadeIn() {
    // Has to precede DrawFrame, so that the frame copies the new picture.
    if (IsEightBitScreen()) DrawList();
    DrawFrame();
    if (SceneFadeIn()) m_nPhase = STAGESELECT_PHASE_SELECT;
}

void cSceneStageSelect::PhaseSelect() {
    cInputState& pad = InputStates[0];
    cSaveData& progress = g_SaveData;
    const cSystemData& sd = g_SystemData;
    MenuCursorPos& cursor = g_MenuCursor.Current();
    g_MenuCursor.MoveList(&pad.m_wDirection, 1, m_nListTop, LIST_Y, ROW, LIST_X, m_nListRows, m_nStageCount, 1, 1);
    DS_PlayOnKeys(pad.m_wDirection, MENU_KEYS_ALL, SE_MENU_CURSOR);
    // The new row means another stage: its name and ranking are set first, because DrawList paints
    // the panel from g_RankSet.
    if (pad.m_wDirection & (KEY_BIT_LEFT | KEY_BIT_RIGHT | KEY_BIT_UP | KEY_BIT_DOWN)) {
        SelectStage(cursor.m_nY + 1);
        DrawList();
    }
    const uint16_t buttons = pad.m_wButtons;
    if (buttons & MENU_BUTTON_OK) {
        const int n = cursor.m_nY + 1;
        const std::string file = ChallengeStageFile(n);
        if (!LoadStageFile(file, 1, &g_StageSettings, &g_HeroTemplate)) {
            // A stage without its hero has closed the game: nothing more to tell.
            if (g_bClosing) return;
            PlaySe(SE_MENU_REFUSED);
            ErrorBox("ステージファイル %s が読み込めません！", file.c_str());
        } else {
            PlaySe(SE_MENU_DECIDE);
            // From here the name comes from the path of the loaded stage data, replacing the one
            // SelectStage built from the number.
            progress.SetStageName(g_StageData.m_strPath, 0, 0, 0);
            progress.m_nStageIndex = 1;
            progress.m_nStageNo = n;
            if (sd.m_vInfiniteLives[PLAY_KIND_CHALLENGE]) {
                progress.m_nLivesStart = progress.m_nLives = LIVES_UNLIMITED;
            } else {
                progress.m_nLivesStart = sd.m_vStartLives[PLAY_KIND_CHALLENGE];
                // The stored count is one below the starting number, so 3 starting lives give 2;
                // the unlimited value above is stored without this subtraction.
                progress.m_nLives = progress.m_nLivesStart - 1;
            }
            progress.m_bNumbered = 1;
            // Stored when a stage is started; leaving by Cancel keeps the row and top row stored
            // earlier.
            g_SceneManager.m_nSelectRow = cursor.m_nY;
            g_SceneManager.m_nSelectTopRow = m_nListTop;
            g_SceneManager.m_nNextScene = SCENE_PLAY;
            m_nPhase = STAGESELECT_PHASE_LEAVE;
            return;
        }
    }
    if (buttons & MENU_BUTTON_CANCEL) {
        PlaySe(SE_MENU_CANCEL);
        g_SceneManager.m_nNextScene = SCENE_TITLE;
        m_nPhase = STAGESELECT_PHASE_LEAVE;
        return;
    }
    if (buttons & MENU_BUTTON_THIRD) {
        if (RanksChallenges()) {
            PlaySe(SE_MENU_PANEL);
            progress.m_bRankPanel = !progress.m_bRankPanel;
            // The panel and the best-result heading are part of the work surface, so the switch
            // shows after a redraw.
            DrawList();
        } else {
            // Clears a switch left on in the progress when challenges are not ranked.
            progress.m_bRankPanel = 0;
        }
    }
    if ((buttons & MENU_BUTTON_FOURTH) && RanksChallenges()) {
        // With fewer than two enabled choices there is nothing to step to, so neither the sound
        // nor the step happens.
        if (sd.CountEnabledChoices(PLAY_KIND_CHALLENGE) >= 2) {
            PlaySe(SE_MENU_PANEL);
            progress.StepEnabledChoice(PLAY_KIND_CHALLENGE, 1);
        }
        DrawList();
    }
    DrawFrame();
}

void cSceneStageSelect::Leave() {
    if (!SceneFadeOut()) return;
    DDClear(&BackBuffer, MENU_SCREEN_COLOUR);
    // The cursor levels are cleared for the next scene; the row to return to is held in
    // g_SceneManager.
    ResetCursorList();
    g_SceneManager.m_nReturnScene = SCENE_STAGESELECT;
    g_SceneManager.m_nScene = g_SceneManager.m_nNextScene;
}

/*
 * Runs a stage as a scene: Enter loads surfaces and sets the stage up, Update runs one phase per
 * call, and Leave fades out and hands the next scene to the scene manager. The phases pass control
 * on by writing m_nPhase and use m_nPhaseStep as a "first frame done" mark, so whoever changes
 * phase has to reset the step. Progress lives in the global g_SaveData: lives are taken there, a
 * retry puts it back to the stage start, and FinishStage records the clear and picks the next
 * scene. Leave names the play scene as the return scene, by which the next Enter knows that one
 * stage follows another and skips the full load.
 */
#include "scenes/ScenePlay.h"

#include <algorithm>

#include "actors/GraphicSource.h"
#include "app/App.h"
#include "app/Input.h"
#include "app/SceneManager.h"
#include "base/FileUtil.h"
#include "base/Log.h"
#include "base/StrUtil.h"
#include "base/Timing.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Fade.h"
#include "gfx/Fill.h"
#include "gfx/Font.h"
#include "gfx/Surface.h"
#include "platform/Keyboard.h"
#include "platform/Threads.h"
#include "platform/WindowQueue.h"
#include "records/CharaTemplate.h"
#include "records/StageData.h"
#include "records/StageLoad.h"
#include "scenes/MenuScene.h"
#include "scenes/Ranking.h"
#include "scenes/Replay.h"
#include "scenes/StageImages.h"
#include "sound/SoundEffects.h"
#include "sysdata/OptionData.h"
#include "sysdata/Paths.h"
#include "sysdata/SaveData.h"
#include "sysdata/SaveSlots.h"
#include "sysdata/SystemData.h"

cScenePlay* g_pScenePlay = nullptr;

namespace {

// The counters are incremented before they are compared with this, so a banner is on screen for 79
// frames and the 80th call moves on.
constexpr int BANNER_FRAMES = 80;
constexpr int MENU_TOP_Y = 272;
constexpr int MENU_ROW = 16;
// First of the consecutive pause labels: entry i takes text 19 + i, so ENTRY_REPLAY_LIST (6) takes
// text 25.
constexpr int TEXT_QUIT = 19;
constexpr int TEXT_MISS_RETRY = 26;
constexpr int TEXT_RANK_HINT = 31;
// Indices into m_PauseMenu. PhasePause switches off ranges of neighbouring entries, so a change in
// this order also changes what those ranges cover.
constexpr int ENTRY_QUIT = 0, ENTRY_CONTINUE = 1, ENTRY_RETRY = 2, ENTRY_MAP = 3, ENTRY_NEXT_REPLAY = 4,
              ENTRY_PREV_REPLAY = 5, ENTRY_REPLAY_LIST = 6;

// Every slot the play draws from; start-up loads 0, 1, 45 and 51 for all scenes, 66-71 are work
// surfaces.
constexpr int kStageSlots[] = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                               22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41,
                               42, 43, 44, 46, 47, 50, 52, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65,
                               66, 67, 68, 69, 70, 71};

// A failed reload asks for the program to close; the caller only has to stop its own work when
// this returns false.
bool ReloadSlots(const int* slots, int count) {
    if (DDReloadSurfaces(SurfaceSlots, slots, count)) return true;
    RequestClose();
    return false;
}

// The stage is cleared in the progress: by world-map stage number in story play.
bool StageAlreadyCleared() {
    const int no = g_SaveData.m_nStageNo;
    // A number outside the list counts as not cleared, which keeps the pause entries that depend
    // on a clear switched off.
    if (no < 0 || no >= static_cast<int>(g_SaveData.m_vStageCleared.size())) return false;
    return g_SaveData.m_vStageCleared[no] != 0;
}

bool ChallengeAlreadyCleared() {
    // Challenge stages are numbered from 1 and the list from 0: stage 1 reads entry 0, while stage
    // 0 gives -1 and counts as not cleared.
    const int i = g_SaveData.m_nStageNo - 1;
    if (i < 0 || i >= static_cast<int>(g_SaveData.m_vChallenge.size())) return false;
    return g_SaveData.m_vChallenge[i].m_nFirst != 0;
}

// The progress as the stage started; the partial form follows the project's switch for the play.
void RestoreProgressForRetry(int bFull) {
    g_SaveData.RestoreProgress(bFull, g_SceneManager.m_nPlayKind, g_bStartStage);
}

}  // namespace

cScenePlay::cScenePlay() {
    // The lambdas capture this, so the table belongs to this one object; in a copied scene the
    // entries would still call the original.
    m_pPhaseFuncs = {[this] { FadeIn(); },          [this] { PhaseReady(); },      [this] { PhasePlay(); },
                     [this] { PhasePause(); },      [this] { PhaseStageEnd(); },   [this] { PhaseMissPrompt(); },
                     [this] { PhaseGameOver(); },   [this] { Leave(); }};
    m_PauseMenu.resize(PLAY_PAUSE_ENTRIES);
    m_bCloseRequested = 0;
}

cScenePlay::~cScenePlay() {
    m_bCloseRequested = 0;
    ClearMessageWindows();
    ClearPictures();
    ClearLists();
    m_Heroes.clear();
    ReleasePlayImages();
    DDReleaseSurface(&m_SightMask);
    DDReleaseSurface(&m_SightWindow);
    // Slots missing from kStageSlots stay loaded, because other scenes go on drawing from them.
    for (int slot : kStageSlots) DDReleaseSurface(&SurfaceSlots[slot]);
}

int cScenePlay::Update() {
    // Once the program is closing, neither a phase nor the state hash line runs.
    if (g_bClosing) return 0;
    if (EnterIfNew()) {
        // Enter sets this mark when the stage could not be set up. It is used once: the first
        // phase run is then the fade-out instead of the fade-in.
        if (m_bLeaveOnEntry) {
            m_bLeaveOnEntry = 0;
            m_nPhase = PLAY_PHASE_LEAVE;
        }
        RunPhase();
    }
    WriteStateHashLine(*this);
    return 0;
}

void cScenePlay::Enter() {
    RedrawScreen();
    bool resumed = false;
    // A story save made inside a stage is resumed: its stage file has to be loaded here, since no
    // FinishStage ran before to load it. The resumed mark then skips the state reset and the life
    // below, so going on with the attempt does not cost another life.
    if (IsStoryMode() && g_SaveData.m_bInStage) {
        std::string name;
        BuildStageFileName(name, g_SaveData.m_nStageIndex, 0);
        if (!LoadStageFile(name, 1, &g_StageSettings, &g_HeroTemplate)) {
            ErrorBox("ステージファイル %s が読み込めません！", name.c_str());
            RequestClose();
        }
        resumed = true;
    }
    // -1 means no place in that ranking list; PhaseStageEnd looks for any other value before it
    // offers the name entry.
    m_RankPos.assign(PLAY_RANK_LISTS, -1);
    m_RankScore.assign(PLAY_RANK_LISTS, 0);
    SelectObjectSheets();
    LoadBackgrounds();
    // True when the previous scene was also the play, as after a stage that leads to another. The
    // shared sheets and images are then still loaded, so only the per-stage slots are read again,
    // and neither the state reset nor the life is repeated.
    const bool fromItself = g_SceneManager.m_nReturnScene == SCENE_PLAY;
    if (!fromItself) {
        if (!ReloadSlots(kStageSlots, static_cast<int>(std::size(kStageSlots)))) return;
        BuildTileSheets();
        LoadDedicatedBitmaps();
        LoadSwordImages();
        LoadEffectImages();
        if (!resumed) {
            ResetStageState();
            // The life of a replayed attempt was taken when it was recorded.
            if (!IsReplayPlayback()) ConsumeLife(g_SaveData);
        }
    } else if (!ReloadSlots(PLAY_PER_STAGE_SLOTS, PLAY_PER_STAGE_SLOT_COUNT)) {
        return;
    }
    // The first argument tells SetupStage whether the play follows on from itself. On failure the
    // scene is not abandoned here: the mark makes Update go through Leave, which does the normal
    // change of scene.
    if (!SetupStage(fromItself ? 1 : 0, 1)) {
        m_bLeaveOnEntry = 1;
        return;
    }
    ResetCursorList();
    m_nPhaseStep = 0;
}

void cScenePlay::FadeIn() {
    DrawFrame(1);
    if (SceneFadeIn()) m_nPhase = PLAY_PHASE_READY;
}

void cScenePlay::PhaseReady() {
    DrawFrame(1);
    // A start stage in test play skips the banners and goes straight on to play.
    if (!(g_bTestPlay && g_bStartStage)) {
        DDSURFACEDATA* word = &SurfaceSlots[SLOT_WORD];
        if (IsReplayPlayback()) {
            // The replay's banner lasts as long as the attempt's start banners did: the backgrounds
            // drift through these frames, and the play frames must start with them where they were.
            const int banners = (g_StageData.m_bStartDisp1 ? 1 : 0) + (g_StageData.m_bStartDisp2 ? 1 : 0);
            // Example with both banners: the limit is 2 * 79 + 1 = 159, so 158 frames show the
            // replay banner, the same as 79 + 79 in a live attempt. With no banner the limit is 1
            // and the first call already passes.
            if (++m_nPhaseCounter < banners * (BANNER_FRAMES - 1) + 1) {
                DDBltFast(&BackBuffer, 256, 224, 128, 32, word, 0, 32, DDBLT_FLAG_KEY);
                return;
            }
        } else {
            // The first banner's counter goes on rising after it has passed 80, so this test stays
            // false while the second banner runs. The second one starts in the very call in which
            // the first one ends, with no empty frame between them.
            if (g_StageData.m_bStartDisp1 && ++m_nPhaseCounter < BANNER_FRAMES) {
                DDBltFast(&BackBuffer, 256, 224, 128, 32, word, 0, 0, DDBLT_FLAG_KEY);
                DDDrawNumber(&BackBuffer, 384, 224, 32, 32, word, 0, 128, DDBLT_FLAG_KEY, g_SaveData.m_nStageIndex, 1, 0);
                return;
            }
            if (g_StageData.m_bStartDisp2 && ++m_nPhaseCounter2 < BANNER_FRAMES) {
                DDBltFast(&BackBuffer, 280, 224, 80, 32, word, 160, 0, DDBLT_FLAG_KEY);
                return;
            }
        }
    }
    if (cHero* hero = Hero()) hero->SetStartPattern();
    m_nPhaseCounter = 0;
    m_nPhaseStep = 0;
    m_nPhase = PLAY_PHASE_PLAY;
}

// Saves the phase and step to come back to, so call it before changing either; the callers then
// set the step to 0 and switch to the pause phase. A replay can be paused even where the system
// data switches the pause off.
int cScenePlay::CheckPauseKey() {
    if (!IsReplayPlayback() && !g_SystemData.m_bPauseEnabled) return 0;
    if (!platform::IsKeyDown(platform::VK_SPACE)) return 0;
    PlaySe(SE_PAUSE);
    m_nResumePhase = m_nPhase;
    m_nResumeStep = m_nPhaseStep;
    return 1;
}

// Returns 1 when a tick finds the time used up, otherwise 0, also between ticks and in stages
// without a limit. delta is signed: with 1 left, -1 gives 0 and returns 1, while a gain is cut at
// TIME_LEFT_MAX.
int cScenePlay::CountdownTime(int delta) {
    if (m_bNoTimeLimit) return 0;
    if (!EveryNthCall(1, 60)) return 0;
    m_nTimeLeft += delta;
    if (m_nTimeLeft > TIME_LEFT_MAX) m_nTimeLeft = TIME_LEFT_MAX;
    if (m_nTimeLeft <= 0) {
        m_nTimeLeft = 0;
        return 1;
    }
    return 0;
}

void CountPlayTime(cScenePlay& play) {
    // At the maximum the frame count stops as well, which keeps the multiplication below from
    // growing without end.
    if (play.m_nPlayTime > PLAY_TIME_MAX - 1) return;
    ++play.m_nPlayFrames;
    // Hundredths of a second at 60 frames a second, worked out from the total frame count so that
    // rounding does not add up: 1 frame gives 1, 2 give 3, 3 give 5 and 60 give 100.
    play.m_nPlayTime = std::min(play.m_nPlayFrames * 100 / 60, PLAY_TIME_MAX);
}

// Returns 1 when an attempt may start. The count holds the lives left after the current attempt:
// with 1 left the call makes it 0 and still returns 1, and the next call returns 0, which
// MissOrGameOver turns into the game over.
int cScenePlay::ConsumeLife(cSaveData& progress) {
    if (g_bStartStage) return 1;
    // Tested before the count, so the mark for unlimited lives is neither decremented nor taken
    // for an empty count.
    if (progress.m_nLives == LIVES_UNLIMITED) return 1;
    if (progress.m_nLives <= 0) return 0;
    --progress.m_nLives;
    return 1;
}

void cScenePlay::PhasePause() {
    if (HandleReplayHotKeys()) return;
    // The menu is rebuilt on every paused frame: all entries on, then those the play kind does not
    // allow off again.
    for (int i = 0; i < PLAY_PAUSE_ENTRIES; ++i) {
        m_PauseMenu[i].m_bEnable = 1;
        m_PauseMenu[i].m_strLabel = g_SystemData.m_vTexts[TEXT_QUIT + i];
    }
    auto disable = [this](int from, int to) {
        for (int i = from; i <= to; ++i) m_PauseMenu[i].m_bEnable = 0;
    };
    switch (g_SceneManager.m_nPlayKind) {
    case PLAY_KIND_STORY:
        // In story play a retry needs both the system data's switch and an earlier clear of this
        // stage. Free play and replays offer it without conditions.
        if (!(g_SystemData.m_bPauseRetryStory && StageAlreadyCleared())) disable(ENTRY_RETRY, ENTRY_RETRY);
        if (!(g_SystemData.m_bPauseMapStory && StageAlreadyCleared())) disable(ENTRY_MAP, ENTRY_MAP);
        disable(ENTRY_NEXT_REPLAY, ENTRY_REPLAY_LIST);
        break;
    case PLAY_KIND_CHALLENGE:
        if (!(g_SystemData.m_bPauseRetryChallenge && ChallengeAlreadyCleared())) disable(ENTRY_RETRY, ENTRY_RETRY);
        disable(ENTRY_MAP, ENTRY_REPLAY_LIST);
        break;
    case PLAY_KIND_FREE:
        disable(ENTRY_MAP, ENTRY_REPLAY_LIST);
        break;
    case PLAY_KIND_REPLAY:
        disable(ENTRY_MAP, ENTRY_MAP);
        if (g_vReplayList.empty()) disable(ENTRY_NEXT_REPLAY, ENTRY_REPLAY_LIST);
        break;
    default:
        break;
    }
    MenuCursorPos& cursor = g_MenuCursor.Current();
    if (m_nPhaseStep == 0) {
        // The cursor holds a row among the enabled entries, not an entry number. Quit and continue
        // are not switched off for any play kind, so row 1 is "continue" here.
        cursor.m_nY = ENTRY_CONTINUE;
        m_nPhaseStep = 1;
    }
    cInputState& pad = InputStates[0];
    pad.LatchButtons(0);
    UpdateKeyRepeat(pad);
    const int left = CmdMenuLeft(SCREEN_CENTRE_X, m_PauseMenu);
    // Counting only enabled entries keeps the cursor off the hidden ones. GetCmdNum turns the row
    // back into an entry: with retry off and map on, row 2 means ENTRY_MAP.
    const int rows = cCmd::CountEnabled(m_PauseMenu);
    g_MenuCursor.MoveGrid(&pad.m_wDirection, left, MENU_TOP_Y, 0, MENU_ROW, 1, rows);
    DS_PlayOnKeys(pad.m_wDirection, DS_KEYS_UP_DOWN, SE_CURSOR);
    if (pad.m_wButtons & MENU_BUTTON_OK) {
        switch (cCmd::GetCmdNum(cursor.m_nY, m_PauseMenu)) {
        case ENTRY_QUIT:
            PlaySe(SE_DECIDE);
            m_nPhase = PLAY_PHASE_LEAVE;
            SaveReplayAtStageEnd();
            if (g_bStartStage) {
                platform::PostWindowMessage(WM_CLOSE, 0, 0);
            } else {
                // Leaves the cursor on the row numbered like the play mode, ready for the title
                // scene.
                cursor.m_nY = g_SceneManager.m_nPlayMode;
                g_SceneManager.m_nNextScene = SCENE_TITLE;
                m_nPhaseStep = 0;
            }
            return;
        case ENTRY_CONTINUE:
            PlaySe(SE_DECIDE);
            m_nPhase = m_nResumePhase;
            // Bringing back the step matters as much as the phase: a stage end paused at step 1
            // would otherwise begin again at step 0 and save its replay a second time.
            m_nPhaseStep = m_nResumeStep;
            m_bHoldButtons = 1;
            return;
        case ENTRY_RETRY:
            PlaySe(SE_DECIDE);
            m_bHoldButtons = 1;
            // The replay is saved before the progress goes back to the stage start, so it is
            // written while the values of the attempt still stand.
            SaveReplayAtStageEnd();
            RestoreProgressForRetry(1);
            if (!SetupStage(1, 0)) return;
            m_nPhase = PLAY_PHASE_READY;
            m_nPhaseStep = 0;
            return;
        case ENTRY_MAP:
            PlaySe(SE_DECIDE);
            m_bHoldButtons = 1;
            SaveReplayAtStageEnd();
            RestoreProgressForRetry(0);
            g_SaveData.m_bBackToMap = 1;
            g_SceneManager.m_nNextScene = SCENE_WORLDMAP;
            m_nPhaseStep = 0;
            m_nPhase = PLAY_PHASE_LEAVE;
            return;
        case ENTRY_NEXT_REPLAY:
        case ENTRY_PREV_REPLAY: {
            const int step = cCmd::GetCmdNum(cursor.m_nY, m_PauseMenu) == ENTRY_NEXT_REPLAY ? 1 : -1;
            PlaySe(SE_DECIDE);
            m_bHoldButtons = 1;
            StepReplayList(1, step);
            if (!SetupStage(1, 1)) return;
            m_nPhase = PLAY_PHASE_READY;
            m_nPhaseStep = 0;
            return;
        }
        case ENTRY_REPLAY_LIST:
            PlaySe(SE_DECIDE);
            m_bHoldButtons = 1;
            g_SceneManager.m_nNextScene = SCENE_REPLAYLIST;
            m_nPhaseStep = 0;
            m_nPhase = PLAY_PHASE_LEAVE;
            return;
        default:
            break;
        }
    } else if (pad.m_wButtons & MENU_BUTTON_CANCEL) {
        PlaySe(SE_CANCEL);
        m_nPhase = m_nResumePhase;
        m_nPhaseStep = m_nResumeStep;
        m_bHoldButtons = 1;
        return;
    }
    DrawFrame(1);
    DrawCmdMenu(&BackBuffer, left, MENU_TOP_Y, m_PauseMenu);
    DDBltFast(&BackBuffer, cursor.m_nScreenX, cursor.m_nScreenY, 16, 16, &SurfaceSlots[SLOT_ACCESSORY], 64, 0,
              DDBLT_FLAG_KEY);
}

// Step 0 saves the replay once, then the frames count up to STAGE_END_COUNT. After that the stage
// ends on OK, or by itself when it is set to end automatically, which also skips the pause, the
// hot keys and the ranking entry.
void cScenePlay::PhaseStageEnd() {
    const bool autoEnd = g_StageData.m_bAutoEnd != 0;
    const int entryMode = g_OptionData.m_nRankEntryMode;
    if (!autoEnd) {
        if (CheckPauseKey()) {
            m_nPhaseStep = 0;
            m_nPhase = PLAY_PHASE_PAUSE;
            return;
        }
        HandleReplayHotKeys();
        // F3 opens the name entry by hand in modes 0 and 1. Modes 2 and 3 open it themselves when
        // OK ends the stage and the score qualified.
        if ((entryMode == 0 || entryMode == 1) && platform::IsKeyDown(platform::VK_F1 + 2)) EnterRanking(*this);
    }
    if (m_nPhaseStep == 0) {
        m_nPhaseCounter = 0;
        SaveReplayAtStageEnd();
        m_nPhaseStep = 1;
    }
    cInputState& pad = InputStates[0];
    pad.LatchButtons(0);
    UpdateKeyRepeat(pad);
    const bool ok = (pad.m_wButtons & MENU_BUTTON_OK) != 0;
    if (m_nPhaseCounter >= STAGE_END_COUNT && (autoEnd || ok)) {
        if (!autoEnd) {
            if (m_bRankQualified && (entryMode == 2 || entryMode == 3)) EnterRanking(*this);
            else PlaySe(SE_DECIDE);
        }
        g_SceneManager.m_nNextScene = FinishStage(*this);
        m_nPhaseCounter = 0;
        m_nPhaseStep = 0;
        m_nPhase = PLAY_PHASE_LEAVE;
        return;
    }
    bool anyPos = false;
    for (int i = 0; i < PLAY_RANK_LISTS; ++i) anyPos = anyPos || m_RankPos[i] != -1;
    const bool automaticEntry = entryMode == 2 || entryMode == 3;
    // The hint is drawn only where the key would be of use: a place was reached, it is not entered
    // yet, and the entry is left to the player.
    if (g_bStartStageToTitle || autoEnd || m_bRanked || !anyPos || automaticEntry) {
        DrawFrame(1);
    } else {
        DrawFrameWithoutHint();
        const std::string& hint = g_SystemData.m_vTexts[TEXT_RANK_HINT];
        // Moves the text left by half a 16-pixel cell for each character, which centres it: 10
        // characters start 80 pixels left of the centre.
        DrawTextF(&Fonts[1], &BackBuffer, SCREEN_CENTRE_X - 8 * SjisCharCount(hint.c_str()), 456, "%s", hint.c_str());
    }
    if (g_StageData.m_bClearDisp) {
        const int before = m_nPhaseCounter;
        m_nPhaseCounter += 4;
        DDSURFACEDATA* word = &SurfaceSlots[SLOT_WORD];
        // The shutter opens over 24 frames: the counter rises by 4 a frame, so the remainder
        // passed falls 96, 92 and so on to 4, after which the whole picture is drawn.
        if (before < 96) DDShutterBlt(&BackBuffer, 256, 192, 128, 32, 4, 96 - before, word, 0, 64, DDBLT_FLAG_KEY, 0);
        else DDBltFast(&BackBuffer, 256, 192, 128, 32, word, 0, 64, DDBLT_FLAG_KEY);
    } else {
        // With no clear banner there is nothing to wait for, so OK or the automatic end counts
        // from the next frame on.
        m_nPhaseCounter = STAGE_END_COUNT;
    }
    if (m_nPhaseCounter >= STAGE_END_COUNT && g_SceneManager.m_bRanking && !autoEnd)
        DrawRankingScreen(&BackBuffer, 336, 224, m_RankPos);
}

// Reached from MissOrGameOver, which has already taken the life and put the progress back, so both
// answers only have to choose where to go: row 0 plays the stage again, row 1 returns to the world
// map.
void cScenePlay::PhaseMissPrompt() {
    if (HandleReplayHotKeys()) return;
    MenuCursorPos& cursor = g_MenuCursor.Current();
    if (m_nPhaseStep == 0) {
        cursor.m_nY = 0;
        m_nPhaseStep = 1;
    }
    cInputState& pad = InputStates[0];
    pad.LatchButtons(0);
    UpdateKeyRepeat(pad);
    const int left = MenuTextLeft(SCREEN_CENTRE_X, TEXT_MISS_RETRY, 2, 1);
    g_MenuCursor.MoveGrid(&pad.m_wDirection, left, MENU_TOP_Y, 0, MENU_ROW, 1, 2);
    DS_PlayOnKeys(pad.m_wDirection, DS_KEYS_UP_DOWN, SE_CURSOR);
    if (pad.m_wButtons & MENU_BUTTON_OK) {
        PlaySe(SE_DECIDE);
        if (cursor.m_nY == 0) {
            SetupStage(1, 1);
            m_nPhaseStep = 0;
            m_nPhase = PLAY_PHASE_READY;
        } else {
            g_SaveData.m_bBackToMap = 1;
            g_SceneManager.m_nNextScene = SCENE_WORLDMAP;
            m_nPhaseStep = 0;
            m_nPhase = PLAY_PHASE_LEAVE;
        }
        return;
    }
    DrawFrame(1);
    DrawTextMenu(left, MENU_TOP_Y, TEXT_MISS_RETRY, 2, 1);
    DDBltFast(&BackBuffer, cursor.m_nScreenX, cursor.m_nScreenY, 16, 16, &SurfaceSlots[SLOT_ACCESSORY], 64, 0,
              DDBLT_FLAG_KEY);
}

void cScenePlay::PhaseGameOver() {
    if (CheckPauseKey()) {
        m_nPhaseStep = 0;
        m_nPhase = PLAY_PHASE_PAUSE;
        return;
    }
    if (HandleReplayHotKeys()) return;
    cInputState& pad = InputStates[0];
    if (pad.m_wButtons & MENU_BUTTON_OK) {
        PlaySe(SE_DECIDE);
        m_nPhase = PLAY_PHASE_LEAVE;
        g_SceneManager.m_nNextScene = SCENE_TITLE;
        return;
    }
    DrawFrame(1);
    // The banner is optional; the wait for OK is the same without it.
    if (g_StageData.m_bGameOverDisp)
        DDBltFast(&BackBuffer, 248, 224, 144, 32, &SurfaceSlots[SLOT_WORD], 0, 96, DDBLT_FLAG_KEY);
}

// A live attempt saves its replay, pays a life and restores the progress before it starts again.
// The order matters: with no life left it stops at the game over, and the progress stays as the
// attempt left it.
void cScenePlay::MissOrGameOver() {
    // A replayed miss costs no life and records nothing; the replay list chooses what is set up
    // next.
    if (IsReplayPlayback()) {
        StepReplayList(0, 0);
        if (SetupStage(1, 1)) m_nPhase = PLAY_PHASE_READY;
        return;
    }
    SaveReplayAtStageEnd();
    if (!ConsumeLife(g_SaveData)) {
        m_nPhase = PLAY_PHASE_GAME_OVER;
        return;
    }
    if (g_StageData.m_bCarryOut) g_SaveData.ResetFlaggedValues();
    RestoreProgressForRetry(0);
    if (g_SceneManager.m_nPlayKind == PLAY_KIND_STORY && g_SystemData.m_bMissPrompt) {
        m_nPhaseStep = 0;
        m_nPhase = PLAY_PHASE_MISS_PROMPT;
        return;
    }
    SetupStage(1, 0);
    m_nPhase = PLAY_PHASE_READY;
}

void cScenePlay::Leave() {
    // Called every frame until the fade is done; everything below runs once, after it.
    if (!SceneFadeOut()) return;
    DDClear(&BackBuffer, 0);
    // Overrides whatever scene the earlier phases chose, so it has to stand before the next scene
    // is copied into m_nScene.
    if (g_bStartStageToTitle) g_SceneManager.m_nNextScene = SCENE_TITLE;
    if ((g_SceneManager.m_nPlayMode == PLAY_MODE_FREE && !g_SaveData.m_nNextStageIndex) || g_bStartStage) {
        // The same stage is loaded again from its own path, so free play that returns here starts
        // from data fresh from the file.
        g_SaveData.m_nNextStageIndex = 0;
        // A load cut short because the game is being closed is no failure of the stage.
        if (!LoadFreeStage(g_StageData.m_strPath, 1) && !platform::QuitRequested()) RequestClose();
    } else if (IsStoryMode()) {
        // Without this, the next Enter in story play would take the stage for a resumed one and
        // load its file again.
        g_SaveData.m_bInStage = 0;
    }
    g_SceneManager.m_nFrameRate = APP_FRAME_RATE;
    g_SceneManager.m_nScene = g_SceneManager.m_nNextScene;
    // Enter reads this to tell a following stage from an arrival out of another scene.
    g_SceneManager.m_nReturnScene = SCENE_PLAY;
    m_nPhase = -1;
}

// Returns the scene that follows a cleared stage and does the bookkeeping for it. State is carried
// over first, so a stage loaded below cannot change the hero values being stored.
int FinishStage(cScenePlay& play) {
    cSaveData& sd = g_SaveData;
    if (g_StageData.m_bCarryOut) {
        for (size_t i = 0; i < play.m_Heroes.size(); ++i) {
            const cHero& hero = play.m_Heroes[i];
            int effect = 0, paramA = 0, paramB = 0;
            HeroCharaEffect(hero, effect, paramA, paramB);
            sd.StoreCarriedState(static_cast<int>(i), hero.m_Def, hero.m_nHp, hero.m_nSp, effect, paramA,
                                 paramB, play.m_nTimeLeft, sd.m_nLives, sd.m_nBgm);
        }
    }
    const int kept = sd.m_nStageIndex;
    std::string name;
    // More than a test: true means that the next stage's settings and hero template are already
    // loaded, so Enter does not load them again. No next index, no file found and a failed load
    // all give false.
    auto nextStageLoads = [&] {
        if (!sd.m_nNextStageIndex) return false;
        if (!BuildStageFileName(name, sd.m_nNextStageIndex, 0)) return false;
        return LoadStageFile(name, 1, &g_StageSettings, &g_HeroTemplate) != 0;
    };
    switch (g_SceneManager.m_nPlayMode) {
    case PLAY_MODE_CHALLENGE:
        if (nextStageLoads()) {
            sd.m_nStageIndex = sd.m_nNextStageIndex;
            ClearReplayRecords();
            return SCENE_PLAY;
        }
        // Reached when no further stage loads, so a challenge of several stages counts as cleared
        // only after its last one.
        sd.RecordChallengeClear(sd.m_nStageNo);
        // The clear stays held for the rest of the run; only its copy on disk is lost. A closing
        // program writes no data file, and has nothing to tell.
        if (!SaveChallenge() && !g_bClosing) ReportSaveFailure(PathTable[PATH_CHALLENGE_DAT]);
        sd.m_nStageIndex = kept;
        return SCENE_STAGESELECT;
    case PLAY_MODE_FREE:
        // Stands before the attempt to load a next stage: a start stage repeats itself even when
        // it names a successor, and Leave loads the file again.
        if (!sd.m_nNextStageIndex || g_bStartStage) {
            sd.m_bStartPos = 0;
            return SCENE_PLAY;
        }
        if (nextStageLoads()) {
            sd.m_nStageIndex = sd.m_nNextStageIndex;
            ClearReplayRecords();
            return SCENE_PLAY;
        }
        sd.m_nStageIndex = kept;
        return SCENE_TITLE;
    case PLAY_MODE_REPLAY:
        play.StepReplayList(0, 0);
        return SCENE_PLAY;
    case PLAY_MODE_NEW:
    case PLAY_MODE_CONTINUE: {
        if (nextStageLoads()) {
            sd.m_nStageIndex = sd.m_nNextStageIndex;
            ClearReplayRecords();
            // The save comes after the index has moved on, so the slot is written with the
            // progress pointing at the stage about to start.
            if (play.m_bAutoSaveRequested && sd.m_bAutoSave) SaveStorySlotOrReport(sd.m_nSlot);
            return SCENE_PLAY;
        }
        if (sd.m_nStageNo >= 0 && sd.m_nStageNo < static_cast<int>(sd.m_vStageCleared.size()))
            sd.m_vStageCleared[sd.m_nStageNo] = 1;
        sd.RecordStageResult(sd.m_strStageBase, sd.m_strResultName, sd.m_nVariation, sd.m_nVariationVar,
                             sd.m_nVariationValue, sd.m_nScore);
        int next = SCENE_WORLDMAP;
        // 1 begins the next run and still goes to the world map, 2 goes to the title, and any
        // other value goes to the world map alone.
        if (sd.m_nAfterClear == 1) {
            sd.NextRun();
        } else if (sd.m_nAfterClear == 2) {
            g_MenuCursor.Current().m_nY = g_SceneManager.m_nPlayMode;
            next = SCENE_TITLE;
        }
        if (next == SCENE_WORLDMAP) sd.m_nStageIndex = kept;
        return next;
    }
    default:
        return SCENE_STAGESELECT;
    }
}

// Asks only whether a file for that stage can be found and loads nothing; the name built on the
// way is thrown away. Stage 0, or no next stage index, counts as the last.
int IsLastStage(cScenePlay&, int stage) {
    if (!g_SaveData.m_nNextStageIndex || !stage) return 1;
    std::string name;
    return BuildStageFileName(name, stage, 1) ? 0 : 1;
}

// Returns 1 with the file found in out. On 0, out is empty, or holds the name searched for when
// bQuiet is set. Without a next stage index nothing is built, whatever n is, and an explicit next
// stage file takes precedence over n.
int BuildStageFileName(std::string& out, int n, int bQuiet) {
    out.clear();
    const cSaveData& sd = g_SaveData;
    if (!sd.m_nNextStageIndex) return 0;
    std::string name;
    if (!sd.m_strNextStageFile.empty()) {
        // The path keeps its folder: the editor's stages lie in data\lvd7\, not in the game folder.
        std::string base = sd.m_strNextStageFile;
        RemoveExtension(base);
        name = base + "." + ExtensionTable[EXT_STAGE];
    } else {
        // The base name ends in the '.' that ranking and replay names take their extension after.
        std::string base = sd.m_strStageBase;
        // Takes the closing '.' off so the number can follow the name: base "s1." with n = 2
        // becomes "s1-2." plus the stage extension.
        if (!base.empty() && base.back() == '.') base.pop_back();
        name = base + "-" + std::to_string(n) + "." + ExtensionTable[EXT_STAGE];
    }
    std::string found;
    // The search may settle on a different file name from the one asked for, so the result, not
    // name, is handed back.
    if (FindVersionedFile(found, name, ExtensionTable[EXT_STAGE], DATA_VERSION)) {
        out = found;
        return 1;
    }
    if (bQuiet) out = name;
    return 0;
}

// Building the live stage of the play, and putting it back to its start for every retry, miss,
// next replay or re-entry.
#include "app/App.h"
#include "app/Input.h"
#include "app/SceneManager.h"
#include "base/FileUtil.h"
#include "base/Random.h"
#include "base/Timing.h"
#include "gfx/SpriteBatch.h"
#include "records/CharaTemplate.h"
#include "records/StageData.h"
#include "records/StageLoad.h"
#include "scenes/PlayPending.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SaveData.h"
#include "sysdata/SystemData.h"

namespace {

constexpr int PLAY_MODE_FREE_KIND = 2;
constexpr int BLOCK = 32;

bool IsReplayPlayback() { return g_SceneManager.m_nPlayMode == 4; }

}  // namespace

void cScenePlay::ResetStageState() {
    cSaveData& sd = g_SaveData;
    sd.m_nStageScore = 0;
    sd.m_nLives = sd.m_nLivesStart;
    sd.m_nScore = 0;
    sd.m_nTimeLeftTotal = sd.m_nClearTimeTotal = sd.m_nHpTotal = sd.m_nSpTotal = 0;
    sd.m_bStartPos = 0;
    m_ScrollX.m_dPos = m_ScrollY.m_dPos = 0;
    m_nPhaseStep = 0;
    m_nPhaseCounter = m_nPhaseCounter2 = 0;
    m_bHoldButtons = 0;
    m_nTimeLeft = 0;
    m_bRanked = 0;
    if (!IsReplayPlayback()) ClearReplayRecords();
    if (g_bStartedWithStage) sd.m_nStageIndex = 1;
}

void cScenePlay::SetupStage(int bRestart, int bMusic) {
    (void)bRestart;
    cStageData& stage = g_StageData;
    cSaveData& sd = g_SaveData;
    m_bReplayReadRequest = 0;
    m_bAutoSaveRequested = 0;
    m_nFrameCount = 0;
    ClearLists();
    if (g_SceneManager.m_nPlayMode == 0 || g_SceneManager.m_nPlayMode == 1) sd.m_bInStage = 1;
    sd.m_nNextStageIndex = 0;
    sd.m_strNextStageFile.clear();

    m_nRandSeed = static_cast<int>(PlaySeed());
    Srand(static_cast<unsigned>(m_nRandSeed));

    if (IsReplayPlayback()) {
        RequestStageBgm(stage.m_nBgm, stage.m_nBgmOption);
    } else if (bMusic) {
        const bool keep = stage.m_bBgmContinue && sd.m_nBgm == stage.m_nBgm;
        if (!keep || stage.m_nBgm == 0) RequestStageBgm(stage.m_nBgm, stage.m_nBgmOption);
    } else if (sd.m_nBgm != stage.m_nBgm) {
        RequestStageBgm(stage.m_nBgm, stage.m_nBgmOption);
    }
    g_SceneManager.m_nLastBgm = 0;
    m_nNextCharaId = 0;
    m_nNextItemId = 0;

    stage.SetHitLevel(stage.m_nHitLevel);
    m_ScrollX.Fill(0, stage.m_nWidth, stage.m_nWidth * BLOCK);
    m_ScrollX.SetAutoScroll(stage.m_nScrollModeX, stage.m_nAutoScrollX, stage.m_dSubSteps);
    m_ScrollX.SetLimits(stage.m_nLeftLimit, stage.m_nRightLimit, stage.m_bLeftLimit, stage.m_bRightLimit);
    m_ScrollY.Fill(1, stage.m_nHeight, stage.m_nHeight * BLOCK);
    m_ScrollY.SetAutoScroll(stage.m_nScrollModeY, stage.m_nAutoScrollY, stage.m_dSubSteps);
    m_ScrollY.SetLimits(stage.m_nTopLimit, stage.m_nBottomLimit, stage.m_bTopLimit, stage.m_bBottomLimit);

    m_Heroes.assign(1, cHero());
    cHero& hero = m_Heroes.front();
    hero.m_nId = m_nNextCharaId++;
    m_ScrollX.m_dPos = hero.m_dX - 320 + hero.m_nWidth / 2;
    m_ScrollX.Clamp(0);
    m_ScrollY.m_dPos = hero.m_dY - 240 + hero.m_nHeight / 2;
    m_ScrollY.Clamp(0);
    hero.CalcScreenRect();

    m_StageVars.fill(0);
    m_nStageEndRequest = 0;
    m_nPhaseCounter = m_nPhaseCounter2 = 0;
    if (stage.m_bTimeLimit) {
        m_nTimeLeft = stage.m_nTimeLimit;
        m_bNoTimeLimit = 0;
    } else {
        m_nTimeLeft = TIME_LEFT_MAX;
        m_bNoTimeLimit = 1;
    }
    m_nPlayFrames = 0;
    m_nPlayTime = 0;
    m_ActivationGroups.fill(0);
    m_nSubStepIndex = 0;
    m_nSubStepCount = 0;
    sd.m_nStageScore = 0;
    if (IsReplayPlayback() || (g_bTestPlay && g_bStartedWithStage)) ClearPlayTotals();
    SnapshotProgress();
    for (int i = 0; i < static_cast<int>(InputStates.size()); ++i) InputStates[i].ResetAll();
    g_MenuCursor.Reset();
    EveryNthCall(0, 60);
    g_SceneManager.m_nFrameRate = stage.m_nFrameRate;
    hero.LinkOwner(nullptr);
    ResetSubStep();
    DDSetVirtualBackBuffer(0);
}

int LoadFreeStage(const std::string& path, int bQuiet) {
    cSaveData& sd = g_SaveData;
    sd.Reset(0);
    if (!LoadStageFile(path, bQuiet, &g_StageSettings, &g_HeroTemplate)) return 0;
    sd.m_nStageIndex = 1;
    sd.m_nStageNo = 1;
    if (g_bStartedWithStage || g_SystemData.m_vInfiniteLives[PLAY_MODE_FREE_KIND]) {
        sd.m_nLivesStart = sd.m_nLives = LIVES_UNLIMITED;
    } else {
        sd.m_nLivesStart = g_SystemData.m_vStartLives[PLAY_MODE_FREE_KIND];
        sd.m_nLives = sd.m_nLivesStart - 1;
    }
    std::string relative = path;
    MakeRelativePath(relative);
    SetStageName(relative);
    return 1;
}

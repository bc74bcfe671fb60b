// Building the live stage of the play, and putting it back to its start for every retry, miss,
// next replay or re-entry.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <limits>
#include <memory>

#include "app/App.h"
#include "app/Input.h"
#include "app/SceneManager.h"
#include "base/FileUtil.h"
#include "base/Helpers.h"
#include "base/Log.h"
#include "base/Random.h"
#include "base/Timing.h"
#include "gfx/Bitmap.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Effects.h"
#include "gfx/Fill.h"
#include "gfx/Palette.h"
#include "gfx/SpriteBatch.h"
#include "gfx/Surface.h"
#include "records/BlockData.h"
#include "records/CharaTemplate.h"
#include "records/StageData.h"
#include "records/StageLoad.h"
#include "scenes/Ranking.h"
#include "scenes/Replay.h"
#include "sound/Bgm.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SaveData.h"
#include "sysdata/SystemData.h"

namespace {

// The sight mask covers twice the screen around the window.
constexpr int SIGHT_MASK_WIDTH = 1280;
constexpr int SIGHT_MASK_HEIGHT = 960;
constexpr uint32_t SIGHT_DARK = 16;
constexpr uint32_t SIGHT_CLEAR = 0;
constexpr int SIGHT_CIRCLE = 1;
constexpr int SIGHT_CIRCLE_AHEAD = 2;

int AnySide(const cScreenOutArea& area) { return area.m_bLeft || area.m_bRight || area.m_bTop || area.m_bBottom; }

// An 8-bit display starts every stage with the saved palette.
void RestoreDisplayPalette() {
    if (lpDTCon || !lpDDCon || g_nDDBpp != 8) return;
    std::copy_n(PaletteBackup, DD_PALETTE_SIZE, PaletteEntries);
    if (lpDDPalette) lpDDPalette->SetEntries(0, DD_PALETTE_SIZE, PaletteEntries);
}

// Sheets 2 and 3 are recomposed into the work sheets 64 and 65.
constexpr int TILE_ROWS = 30;
constexpr int TILE_PAIRS = 4;

}  // namespace

void cScenePlay::ResetStageState() {
    cSaveData& sd = g_SaveData;
    if (!IsReplayPlayback() && sd.m_nVariation) sd.m_vVariables[sd.m_nVariationVar] = sd.m_nVariationValue;
    sd.m_nStageScore = 0;
    // A replay's progress holds the lives and totals its attempt started with: a later attempt has
    // fewer lives, a stage played on from the one before carries its score in.
    if (!IsReplayPlayback()) {
        sd.m_nLives = sd.m_nLivesStart;
        sd.ClearPlayTotals();
    }
    sd.m_bStartPos = 0;
    m_ScrollX.m_dPos = m_ScrollY.m_dPos = 0;
    m_nPhaseStep = 0;
    m_nPhaseCounter = m_nPhaseCounter2 = 0;
    m_bHoldButtons = 0;
    m_nTimeLeft = 0;
    m_bRanked = 0;
    if (!IsReplayPlayback()) ClearReplayRecords();
    if (g_bStartStage) sd.m_nStageIndex = 1;
    if (g_SceneManager.m_bRanking)
        LoadRankFile(g_RankSet, g_SceneManager.m_nPlayKind, sd.m_strStageBase, sd.m_nVariation, sd.m_nVariationVar,
                     sd.m_nVariationValue);
}

int cScenePlay::SetupStage(int bRestart, int bMusic) {
    cStageData& stage = g_StageData;
    cSaveData& sd = g_SaveData;
    // The replay to play is read again below, after the play before is cleared away: a file that
    // can no longer be read is found first, while that play still stands.
    if (bRestart && IsReplayPlayback() && !ReplayFileReadable(stage.m_strPath)) {
        m_bReplayReadPending = 0;
        LeaveForUnreadableReplay();
        return 0;
    }
    m_bAutoSaveRequested = 0;
    m_nFrameCount = 0;
    // The last loop of the play before is no part of this one: a replay must not depend on it.
    m_ModalRequest = cModalRequest();
    ClearLists();
    if (IsStoryMode()) sd.m_bInStage = 1;
    sd.m_nNextStageIndex = 0;
    sd.m_strNextStageFile.clear();
    if (bRestart && IsReplayPlayback() && m_bReplayReadPending) {
        // The replay list chose another file: its stage replaces the loaded one.
        m_bReplayReadPending = 0;
        if (ReadReplayFile(g_CurReplay, std::string(stage.m_strPath), stage, g_StageSettings, sd)) {
            LoadBackgrounds();
            if (!DDReloadSurfaces(SurfaceSlots, PLAY_PER_STAGE_SLOTS, PLAY_PER_STAGE_SLOT_COUNT)) RequestClose();
        } else {
            RequestClose();
        }
    } else if (bRestart) {
        // The same replay again: its recording, seed and progress start over.
        if (IsReplayPlayback()) {
            auto scratch = std::make_unique<cStageData>();
            if (!ReadReplayFile(g_CurReplay, std::string(stage.m_strPath), *scratch, g_StageSettings, sd))
                RequestClose();
        }
        RestoreLiveStage();
    }

    if (IsReplayPlayback()) {
        m_nRandSeed = g_CurReplay.m_nSeed;
        g_CurReplay.Rewind();
        m_nReplayDataVersion = static_cast<int>(ReplayFileVersion());
    } else {
        m_nRandSeed = static_cast<int>(PlaySeed());
        if (g_SystemData.m_bReplayOn) {
            g_PrevReplayProgress = g_CurReplayProgress;
            g_CurReplayProgress = sd;
            g_PrevReplay.Assign(g_CurReplay);
            g_CurReplay.Clear();
            g_CurReplay.m_nSeed = m_nRandSeed;
        }
    }
    m_bReplaySaved = 0;
    Srand(static_cast<unsigned>(m_nRandSeed));

    if (stage.m_bCarryIn) {
        // Time, lives and music are carried in even by a stage that names no hero.
        const int heroTemplate = stage.FindHero();
        cCharaTemplate noHero;
        sd.ApplyCarriedState(0, heroTemplate >= 0 ? stage.m_vPlacedChara[heroTemplate] : noHero);
    }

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
    m_nNextShotId = 0;

    stage.SetHitLevel(stage.m_nHitLevel);
    m_ScrollX.Fill(0, stage.m_nWidth, stage.m_nWidth * BLOCK_DOTS);
    m_ScrollX.SetAutoScroll(stage.m_nScrollModeX, stage.m_nAutoScrollX, stage.m_dSubSteps);
    m_ScrollX.SetLimits(stage.m_nLeftLimit, stage.m_nRightLimit, stage.m_bLeftLimit, stage.m_bRightLimit);
    m_ScrollY.Fill(1, stage.m_nHeight, stage.m_nHeight * BLOCK_DOTS);
    m_ScrollY.SetAutoScroll(stage.m_nScrollModeY, stage.m_nAutoScrollY, stage.m_dSubSteps);
    m_ScrollY.SetLimits(stage.m_nTopLimit, stage.m_nBottomLimit, stage.m_bTopLimit, stage.m_bBottomLimit);

    if (!BuildMapCells()) return 1;

    m_Heroes.assign(1, g_HeroPrototype);
    const int heroIndex = stage.FindHero();
    for (cHero& h : m_Heroes) SetupHero(h, heroIndex);
    cHero& hero = m_Heroes.front();
    m_ScrollX.m_dPos = hero.m_dX - SCREEN_CENTRE_X + hero.m_nWidth / 2;
    m_ScrollX.Clamp(0);
    m_ScrollY.m_dPos = hero.m_dY - SCREEN_CENTRE_Y + hero.m_nHeight / 2;
    m_ScrollY.Clamp(0);
    hero.CalcScreenRect();

    if (hero.m_Def.m_cSightShape != 0) BuildSightMask(&m_SightMask, &m_SightWindow);

    m_StageVars.fill(0);
    // A character placed with an item carries it: that item is not also placed on the map.
    CheckedVector<uint8_t> used(stage.m_vPlacedItem.size(), 0);
    for (int i = 0; i < static_cast<int>(stage.m_vPlacedChara.size()); ++i) {
        const cCharaTemplate& def = stage.m_vPlacedChara[i];
        // The hero's own placement is the hero, built above.
        if (i == heroIndex || def.m_cAttrI != APPEAR_AT_START) continue;
        if (def.m_nHeldItem == HELD_ITEM_NONE) {
            SpawnStageChara(m_Charas, def.m_sPosX, def.m_sPosY, m_nNextCharaId, def, nullptr);
            continue;
        }
        cPlacedObject item;
        item.InitFromPalette(m_nNextItemId++, stage.m_vPlacedItem[def.m_nHeldItem], 1);
        SpawnStageChara(m_Charas, def.m_sPosX, def.m_sPosY, m_nNextCharaId, def, &item);
        if (!EntryOutside(def.m_nHeldItem, used.size())) used[def.m_nHeldItem] = 1;
    }
    for (int i = 0; i < static_cast<int>(stage.m_vPlacedItem.size()); ++i) {
        const cItemData& item = stage.m_vPlacedItem[i];
        if (!used[i]) SpawnPlacedObject(m_Placed, item.m_sPosX, item.m_sPosY, m_nNextItemId, item);
    }
    FillDrawLists();
    m_bRemoveOutChara = AnySide(stage.m_ScreenOut[0]);
    m_bRemoveOutBlockChara = AnySide(stage.m_ScreenOut[1]);
    m_bRemoveOutItem = AnySide(stage.m_ScreenOut[2]);
    m_ScreenColor.Reset();
    ClearPictures();
    ClearEffects();
    ClearMessageWindows();
    StopScreenEffect(m_ScrEffect);
    m_HitSubSteps = HitSubStepMarks(stage.m_nSubSteps, stage.m_nHitChecks);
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
    // A replay's progress holds the totals its play started with (a stage played on from the one
    // before carries them in): the tally and all that reads the score go as they went in play. A
    // replay too old to hold its progress starts from none.
    if (IsReplayPlayback() ? ReplayFileVersion() < REPLAY_PROGRESS_VERSION : g_bTestPlay && g_bStartStage)
        sd.ClearPlayTotals();
    sd.SnapshotProgress();
    for (int i = 0; i < static_cast<int>(InputStates.size()); ++i) InputStates[i].ResetAll();
    ResetCursorList();
    EveryNthCall(0, 60);
    for (cStageBg& bg : stage.m_vBg) std::fill(std::begin(bg.m_dRunScroll), std::end(bg.m_dRunScroll), 0.0);
    RestoreDisplayPalette();
    g_SceneManager.m_nFrameRate = stage.m_nFrameRate;
    hero.LinkOwner(nullptr);
    for (auto& c : m_Charas) c->LinkOwner(nullptr);
    FireStageStartTriggers();
    ResetSubStep();
    DDSetVirtualBackBuffer(0);
    return 1;
}

// As a replay that cannot be read is refused where it is chosen: told, and back to the choice.
void cScenePlay::LeaveForUnreadableReplay() {
    ReportUnreadableReplay(g_StageData.m_strPath);
    if (g_SystemData.m_bFileDialogLists) {
        g_MenuCursor.Current().m_nY = g_SceneManager.m_nPlayMode;
        g_SceneManager.m_nNextScene = SCENE_TITLE;
    } else {
        g_SceneManager.m_nNextScene = SCENE_REPLAYLIST;
    }
    m_nPhaseStep = 0;
    m_nPhase = PLAY_PHASE_LEAVE;
}

void cScenePlay::SetupHero(cHero& hero, int templateIndex) {
    cStageData& stage = g_StageData;
    const cSaveData& sd = g_SaveData;
    // The loader refuses a stage without a hero; such a stage gets a hero of default settings.
    cCharaTemplate none;
    cCharaTemplate& def = templateIndex >= 0 ? stage.m_vPlacedChara[templateIndex] : none;
    if (sd.m_bStartPos) def.m_cDirection = static_cast<int8_t>(sd.m_nStartDir);
    hero.InitAtStageStart(m_nNextCharaId++, &def, (def.m_sPosX + SCROLL_BORDER_CELLS) * BLOCK_DOTS + HALF_BLOCK_DOTS,
                          (def.m_sPosY + SCROLL_BORDER_CELLS) * BLOCK_DOTS + HALF_BLOCK_DOTS);
    if (sd.m_bStartPos) {
        def.m_sPosX = static_cast<int16_t>(sd.m_nStartX);
        def.m_sPosY = static_cast<int16_t>(sd.m_nStartY);
    }
    hero.SetBlockPosition(def.m_sPosX, def.m_sPosY, 1);
    hero.m_dX += def.m_sOffsetX;
    hero.m_dRight += def.m_sOffsetX;
    hero.m_dY += def.m_sOffsetY;
    hero.m_dBottom += def.m_sOffsetY;
    // Carried HP and SP replace what the hero's set-up gave it.
    if (stage.m_bCarryIn) sd.GetCarriedValues(static_cast<int>(&hero - m_Heroes.data()), hero.m_nHp, hero.m_nSp);
    hero.SetStartPattern();
}

// A character that a stage-start flow made vanish, or that it killed, does not start the stage.
void cScenePlay::FireStageStartTriggers() {
    const bool all = g_SystemData.m_bStartTriggersFirst != 0;
    if (!all) ResetSubStep();
    if (cHero* hero = Hero()) hero->FireTrigger(TRIGGER_STAGE_START);
    for (auto it = m_Charas.begin(); it != m_Charas.end();) {
        cStageChara& c = **it;
        if (!all && !c.m_bPresent) {
            ++it;
            continue;
        }
        c.FireTrigger(TRIGGER_STAGE_START);
        if (c.m_bKillRequest) {
            it = RemoveStageChara(it);
        } else if (c.m_nHp <= 0) {
            // A defeat that ends the stage before it is played ends it at the first play frame, as
            // a clear requested here does: the clear's sound and tally come once, with its banner.
            if (KillChara(&c) == STEP_STAGE_END) m_nStageEndRequest = 1;
            it = RemoveStageChara(it);
        } else {
            ++it;
        }
    }
}

void cScenePlay::ResetSubStep() {
    for (cHero& hero : m_Heroes) {
        hero.m_bPresent = 1;
        hero.m_bInView = 1;
    }
    m_ActivationGroups.fill(0);
    for (auto& c : m_Charas) {
        if (CheckCharaConds(c.get())) {
            c->m_bPresent = 1;
            c->m_bInView = c->IsInView();
            c->ActivateIfVisible(m_ActivationGroups);
        } else {
            c->m_bPresent = 0;
            c->m_bInView = 0;
        }
    }
    // Every range test of the sub-step runs before the first wake-up, so a group wakes together.
    for (auto& c : m_Charas) c->m_bAwake = c->m_bPresent && c->TryActivate(m_ActivationGroups);
    for (auto& o : m_Placed) {
        const int active = CheckItemConds(o.get());
        o->m_bPresent = active;
        o->m_bInView = active ? o->IsInView() : 0;
    }
    for (auto& shot : m_Shots) {
        shot->m_bPresent = 1;
        shot->m_bInView = shot->IsInView();
    }
}

void cScenePlay::BuildSightMask(DDSURFACEDATA* mask, DDSURFACEDATA* window) {
    DDReleaseSurface(mask);
    DDReleaseSurface(window);
    const cHero* hero = Hero();
    const int r = hero ? hero->m_nSightDots : 0;
    const int w = SIGHT_MASK_WIDTH + 2 * r;
    const int h = SIGHT_MASK_HEIGHT + 2 * r;
    if (!DDCreateSurface(mask, w, h, 1, DDMEMORY_VIDEO, DTMEMORYTYPE_VIDEO_RT, 0, 0)) {
        OutOfMemory();
        return;
    }
    DDFillRect(mask, 0, 0, w, h, SIGHT_DARK);
    // No sight at all: the play never draws a mask that covers everything.
    if (r <= 0) return;
    const int shape = hero->m_Def.m_cSightShape;
    if (shape != SIGHT_CIRCLE && shape != SIGHT_CIRCLE_AHEAD) {
        DDFillRect(mask, w / 2 - r, h / 2 - r, 2 * r, 2 * r, SIGHT_CLEAR);
        return;
    }
    if (!DDCreateSurface(window, 2 * r, 2 * r, 1, DDMEMORY_VIDEO, DTMEMORYTYPE_VIDEO_RT, 0, 0)) {
        OutOfMemory();
        return;
    }
    if (g_SystemData.m_nColorMode != 0) DDFillRectColor(window, 0, 0, 2 * r, 2 * r, g_dwDDColorKey);
    else DDFillRect(window, 0, 0, 2 * r, 2 * r, SIGHT_CLEAR);
    DDCircleBlt(mask, w / 2, h / 2, r, r, r, 1, window, r, r, 0);
}

void cScenePlay::RestoreLiveStage() {
    cStageData& live = g_StageData;
    const cStageData& copy = g_StageSettings;
    live.CopyFields(const_cast<cStageData&>(copy));
    live.m_vBg = copy.m_vBg;
    live.m_vVarName = copy.m_vVarName;
    for (int i = 0; i < SCREEN_OUT_AREAS; ++i) live.m_ScreenOut[i] = copy.m_ScreenOut[i];
    live.m_vRanking = copy.m_vRanking;
    // A replay brings the hero of its own stage: the template loaded with another stage is not it.
    if (g_SystemData.m_bStageOwnHero || IsReplayPlayback()) return;
    const int hero = live.FindHero();
    if (hero >= 0) live.m_vPlacedChara[hero] = g_HeroTemplate;
}

bool cScenePlay::BuildMapCells() {
    // Computed wide: a damaged stage size must not wrap into a small table.
    const int64_t count = static_cast<int64_t>(m_ScrollX.m_nCellsPow2) * m_ScrollY.m_nCells;
    bool ok = count > 0 && count <= std::numeric_limits<int32_t>::max();
    if (ok) {
        try {
            // Cells written while the stage ran (summons) go too: every try starts from the stage
            // as it was loaded.
            m_MapCells.clear();
            m_MapCells.resize(static_cast<size_t>(count));
        } catch (const std::exception&) {
            ok = false;
        }
    }
    if (!ok) {
        m_MapCells.clear();
        ErrorBox("メモリ不足により、ステージの初期設定に失敗しました！");
        RequestClose();
        return false;
    }
    const int shift = m_ScrollX.m_nCellsShift;
    for (const cBlockData& block : g_StageData.m_vPlacedBlock) {
        const int64_t index = static_cast<int64_t>(block.m_sPosX + SCROLL_BORDER_CELLS) +
                              (static_cast<int64_t>(block.m_sPosY + SCROLL_BORDER_CELLS) << shift);
        if (index < 0 || index >= count) continue;
        m_MapCells[static_cast<int>(index)] = block;
    }
    m_nCellHash = 0;
    for (int i = 0; i < static_cast<int>(m_MapCells.size()); ++i) m_nCellHash ^= MapCellDigest(i, m_MapCells[i]);
    return true;
}

void cScenePlay::FillDrawLists() {
    for (auto& layer : m_ZLayers) layer.clear();
    for (auto& side : m_SideCharas) side.clear();
    for (cHero& hero : m_Heroes) AddToDrawLists(&hero);
    for (auto& chara : m_Charas) AddToDrawLists(chara.get());
}

CheckedVector<int> HitSubStepMarks(int n, int h) {
    CheckedVector<int> marks;
    if (n <= 0) return marks;
    // Checks beyond the sub-steps mark every one of them, as h = 0 does; so does a damaged count.
    if (h < 0 || h > n) h = n;
    if (h == 0) {
        marks.assign(static_cast<size_t>(n), 1);
        return marks;
    }
    marks.assign(static_cast<size_t>(n), 0);
    const double step = static_cast<double>(n) / h;
    double p = 0;
    int set = 0;
    do {
        marks[static_cast<int>(p)] = 1;
        ++set;
        p += step;
    } while (static_cast<int>(p) < n);
    if (set < h) marks[n - 1] = 1;
    return marks;
}

void cScenePlay::LoadBackgrounds() {
    const CheckedVector<cStageBg>& layers = g_StageData.m_vBg;
    for (int i = 0; i < BACKGROUND_LAYERS; ++i) {
        DDSURFACEINFO& e = SurfaceTable[SLOT_BACKGROUND + i];
        const bool picture = i < static_cast<int>(layers.size()) && !layers[i].m_bColourFill;
        if (!picture) {
            e.szFile[0] = 0;
            continue;
        }
        std::snprintf(e.szFile, sizeof e.szFile, "%s", layers[i].m_strBitmap.c_str());
        int larger = 0;
        DDProbeBitmapSize(&larger, e.szFile, SCREEN_WIDTH, SCREEN_HEIGHT);
        if (!lpDTCon) e.nDDMemory = larger ? 1 : 0;
    }
}

void cScenePlay::BuildTileSheets() {
    for (int k = 0; k < 2; ++k) {
        DDSURFACEDATA* work = &SurfaceSlots[SLOT_BLOCK_WORK + k];
        DDSURFACEDATA* source = &SurfaceSlots[SLOT_BLOCK + k];
        DDFillRect(work, 0, 0, work->nWidth, work->nHeight, 0);
        for (int row = 0; row < TILE_ROWS; ++row) {
            const int y = 8 + row * 32;
            for (int d = 0; d < TILE_PAIRS; ++d) {
                DDBltFast(work, 40 + 64 * d - 32, y, 16, 16, source, d * 32, row * 16, DDBLT_FLAG_KEY);
                DDBltFast(work, 40 + 64 * d, y, 16, 16, source, 16 + 32 * d, row * 16, DDBLT_FLAG_KEY);
            }
        }
    }
}

int LoadFreeStage(const std::string& path, int bQuiet) {
    cSaveData& sd = g_SaveData;
    sd.Reset(0);
    if (!LoadStageFile(path, bQuiet, &g_StageSettings, &g_HeroTemplate)) return 0;
    sd.m_nStageIndex = 1;
    sd.m_nStageNo = 1;
    if (g_bStartStage || g_SystemData.m_vInfiniteLives[PLAY_KIND_FREE]) {
        sd.m_nLivesStart = sd.m_nLives = LIVES_UNLIMITED;
    } else {
        sd.m_nLivesStart = g_SystemData.m_vStartLives[PLAY_KIND_FREE];
        sd.m_nLives = sd.m_nLivesStart - 1;
    }
    std::string relative = path;
    MakeRelativePath(relative);
    sd.SetStageName(relative, 0, 0, 0);
    return 1;
}

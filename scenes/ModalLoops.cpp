// The modal loops of the play (message, choice, game wait, pictures and effects with a wait, the
// extra-life display) on thPause, the ranking display on thRanking, the hand-over between the game
// thread and them, and the score tally at a stage clear.
#include <algorithm>
#include <memory>

#include "actors/MessageCmd.h"
#include "app/App.h"
#include "app/AppWindow.h"
#include "app/Input.h"
#include "app/SceneManager.h"
#include "base/Helpers.h"
#include "base/Log.h"
#include "base/Thread.h"
#include "gfx/Display.h"
#include "platform/Clock.h"
#include "platform/Threads.h"
#include "platform/WindowQueue.h"
#include "scenes/MenuScene.h"
#include "scenes/ModalRequest.h"
#include "scenes/Ranking.h"
#include "scenes/Replay.h"
#include "scenes/ScenePlay.h"
#include "sound/SoundEffects.h"
#include "sysdata/OptionData.h"
#include "sysdata/SaveData.h"
#include "sysdata/SystemData.h"

namespace {

// The ranking loop's genre key: the fourth button.
constexpr uint16_t BUTTON_GENRE = 8;
constexpr int SE_MESSAGE_CLOSED = 13;
constexpr int SE_RANK_GENRE = 6;
constexpr int CHOICE_ROW = 16;
// A loop whose close request was not followed by its WM_QUIT ends itself after this long.
constexpr int32_t CLOSE_FALLBACK_MS = 2000;
constexpr int RANKING_X = 184, RANKING_Y = 64;
// The extra-life icon rises above hero 0.
constexpr int EXTRA_LIFE_POSITION = 4;

int StageVarAt(const cScenePlay& play, int index) {
    if (index < 0 || index >= PLAY_STAGE_VARS) {
        ReportBadIndex('V', index, PLAY_STAGE_VARS, static_cast<int>(sizeof(int)));
        index = 0;
    }
    return play.m_StageVars[static_cast<size_t>(index)];
}

bool ItemHolds(const cChoiceItem& item, cScenePlay& play) {
    switch (item.m_nKind) {
    case CHOICE_COMMON_VAR: return g_SaveData.m_vVariables[item.m_nVar] == item.m_nValue;
    case CHOICE_STAGE_VAR: return StageVarAt(play, item.m_nVar) == item.m_nValue;
    case CHOICE_CHARA_VAR: return play.m_pCurOwner && play.m_pCurOwner->m_vVars[item.m_nVar] == item.m_nValue;
    case CHOICE_FLOW_VAR: {
        int32_t v = 0;
        if (play.m_pCurFlowVars && (item.m_nVar == 1 || item.m_nVar == 2)) v = play.m_pCurFlowVars[item.m_nVar - 1];
        return v == item.m_nValue;
    }
    default: return false;
    }
}

// The window that offers the choice (the only one holding a choice list) draws its cursor on the
// selected row.
void MarkChoice(cScenePlay& play, int row) {
    for (const auto& window : play.m_MessageWindows)
        if (window->m_Args.m_pChoices) window->m_nSelected = row;
}

// One pass of a loop that found no frame to do: the application is inactive, or the play is being
// closed and the loop waits for its WM_QUIT.
void IdlePass() { platform::Sleep(1); }

// The frame step's first half, as the scene manager does it: pacing, lost surfaces, input. False
// when the surfaces are lost for good (the game is then closing; the loop waits for its WM_QUIT)
// and once a scripted run has shown all its frames (its close is on the way).
bool BeginLoopFrame() {
    if (FrameLimitReached()) return false;
    WaitFrameTimer();
    if (!g_SceneManager.RestoreSurfaces()) {
        if (!g_bClosing) RequestClose();
        return false;
    }
    g_SceneManager.PollInput(InputStates);
    CountShownFrame();
    return true;
}

}  // namespace

void cModalRequest::Set(int mode, int bWaitKey, int nFrames, int bNoDelay, const CheckedVector<cChoiceItem>* items) {
    m_nMode = mode;
    m_bWaitKey = bWaitKey;
    m_nFrames = nFrames;
    if (items) m_Items = *items;
    else m_Items.clear();
    m_nItemCount = static_cast<int>(m_Items.size());
    m_nDelay = bWaitKey && mode == MODAL_MESSAGE && !bNoDelay ? MODAL_KEY_DELAY : 0;
}

int PreselectChoice(const CheckedVector<cChoiceItem>& items, cScenePlay& play) {
    int row = 0;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const cChoiceItem& item = items[i];
        if (item.m_nKind == CHOICE_DEFAULT) {
            row = i;
        } else if (ItemHolds(item, play)) {
            row = i;
            break;
        }
    }
    return row;
}

int MessageWaitLimit(int option, int frameRate) {
    if (option == OPTION_WAIT_OFF) return -1;
    // Half seconds, cut to whole seconds; 0 stands for a tenth of a second.
    if (option == 0) return frameRate / 10;
    return option / 2 * frameRate;
}

unsigned MessageLoopThreadProc(void* arg) {
    cScenePlay& play = *static_cast<cScenePlay*>(arg);
    if (play.m_bCloseRequested) return 0;
    cModalRequest& req = play.m_ModalRequest;
    const bool playback = IsReplayPlayback();

    cInputState& pad = InputStates[0];
    cInputState saved;
    saved.Reset();
    pad.CopyTo(saved);
    pad.ClearHistory();
    pad.TrimEdgeLogs();
    pad.ResetDirection();
    pad.ClearButtons();

    if (req.m_nItemCount > 0) {
        ResetCursorList();
        int row = playback ? g_CurReplay.NextChoice() : PreselectChoice(req.m_Items, play);
        // A damaged replay may hold an answer outside the items.
        row = std::clamp(row, 0, req.m_nItemCount - 1);
        g_MenuCursor.Current().m_nY = row;
        req.m_nChoice = row;
    }

    const int limit = playback ? MessageWaitLimit(g_OptionData.m_nMessageWait, g_SceneManager.m_nFrameRate) : -1;
    int waited = 0;
    bool closeNoted = false;
    uint32_t closeSeen = 0;
    for (;;) {
        platform::PassPauseGate();
        if (platform::QuitRequested()) return 1;
        platform::Msg msg;
        if (platform::PeekMessage(msg)) {
            if (msg.message == WM_QUIT) return 1;
            continue;  // the start message and anything else
        }
        if (!g_bAppActive) {
            IdlePass();
            continue;
        }
        if (play.m_bCloseRequested) {
            const uint32_t now = platform::TimeGetTime();
            if (!closeNoted) {
                closeNoted = true;
                closeSeen = now;
            } else if (platform::TimeDiff(now, closeSeen) >= CLOSE_FALLBACK_MS) {
                platform::PostThreadMessage(platform::CurrentThreadId(), WM_QUIT, 0, 0);
            }
            IdlePass();
            continue;
        }
        if (!BeginLoopFrame()) {
            IdlePass();
            continue;
        }
        pad.RecordHistory();
        pad.LatchButtons(0);

        if (!playback && req.m_nItemCount > 0 && req.m_nDelay < 1) {
            UpdateKeyRepeat(pad);
            g_MenuCursor.MoveGrid(&pad.m_wDirection, 0, 0, 0, CHOICE_ROW, 1, req.m_nItemCount);
            req.m_nChoice = g_MenuCursor.Current().m_nY;
            DS_PlayOnKeys(pad.m_wDirection, DS_KEYS_UP_DOWN, SE_CURSOR);
        }
        if (play.HandleReplayHotKeys()) continue;

        bool ended = false;
        if (req.m_nDelay >= 1) {
            --req.m_nDelay;
        } else if (req.m_bWaitKey) {
            // Only a new press counts: an OK held since before the window opened does not close it.
            if (!(pad.HistoryAt(1, 1) & MENU_BUTTON_OK) && (pad.m_wButtons & MENU_BUTTON_OK)) {
                play.m_bHoldButtons = 1;
                ended = true;
            } else if (limit >= 0) {
                if (waited >= limit) ended = true;
                else ++waited;
            }
        } else if (--req.m_nFrames < 0) {
            // Timed out: no sound, but controller 0 as it was, so the play reads the same keys
            // whatever was held meanwhile.
            pad.CopyFrom(saved);
            return 1;
        }
        if (ended) break;
        if (req.m_nItemCount > 0) MarkChoice(play, req.m_nChoice);
        play.DrawFrame(1);
        g_SceneManager.Present();
    }
    PlaySe(req.m_nMode == MODAL_MESSAGE && req.m_nItemCount == 0 ? SE_MESSAGE_CLOSED : SE_DECIDE);
    pad.CopyFrom(saved);
    return 1;
}

unsigned RankingLoopThreadProc(void* arg) {
    cScenePlay& play = *static_cast<cScenePlay*>(arg);
    const int playKind = g_SceneManager.m_nPlayKind;
    g_SaveData.StepEnabledChoice(playKind, 0);
    cInputState& pad = InputStates[0];
    for (;;) {
        platform::PassPauseGate();
        if (platform::QuitRequested()) return 1;
        platform::Msg msg;
        if (platform::PeekMessage(msg)) {
            if (msg.message == WM_QUIT) return 1;
            continue;
        }
        if (!g_bAppActive) {
            IdlePass();
            continue;
        }
        if (!BeginLoopFrame()) {
            IdlePass();
            continue;
        }
        pad.LatchButtons(0);
        UpdateKeyRepeat(pad);
        if (pad.m_wButtons & MENU_BUTTON_OK) break;
        if ((pad.m_wButtons & BUTTON_GENRE) && g_SystemData.CountEnabledChoices(playKind) > 1) {
            PlaySe(SE_RANK_GENRE);
            g_SaveData.StepEnabledChoice(playKind, 1);
        }
        play.DrawFrame(1);
        const int genre = g_SaveData.m_nRankKind;
        DrawRankListOfSet(g_RankSet, &BackBuffer, RANKING_X, RANKING_Y, genre, play.m_RankPos[genre]);
        g_SceneManager.Present();
    }
    PlaySe(SE_DECIDE);
    return 1;
}

int cScenePlay::RunModalLoop(int bPostStart) {
    // How long a loop lasts is the live keys' choice, and a replay played back ends its messages by
    // itself: nothing its frames draw may move the play on, or the playback would part from here.
    m_bInModalLoop = 1;
    if (thPause.Start(MessageLoopThreadProc, this)) {
        // The thread's mailbox exists before it runs: the first post reaches it.
        if (bPostStart) {
            while (thPause.IsRunning() && !platform::PostThreadMessage(thPause.ThreadId(), WM_APP, 0, 0))
                platform::Sleep(0);
        }
        thPause.Wait();
    }
    m_bInModalLoop = 0;
    if (m_ModalRequest.m_nItemCount > 0 && !IsReplayPlayback()) g_CurReplay.AddChoice(m_ModalRequest.m_nChoice);
    if (m_bCloseRequested) {
        platform::PostWindowMessage(WM_CLOSE, 0, 0);
        return 0;
    }
    return 1;
}

int RunMessageModal(int mode, int waitKey, int frames, int noDelay, CheckedVector<cChoiceItem>* choices,
                    int32_t* chosen) {
    cScenePlay* play = g_pScenePlay;
    if (!play) return 0;
    cModalRequest& req = play->m_ModalRequest;
    req.Set(mode, waitKey, frames, noDelay, choices);
    // Only the message command posts the start message.
    if (!play->RunModalLoop(mode == MODAL_MESSAGE) || req.m_nItemCount == 0) return 0;
    // A loop that never ran (its thread could not start) leaves the last request's answer.
    if (chosen) *chosen = req.m_Items[std::clamp(req.m_nChoice, 0, req.m_nItemCount - 1)].m_nValue;
    return 1;
}

void cScenePlay::TallyScore() {
    cSaveData& sd = g_SaveData;
    // Defeats and score commands add to the total as they happen and the stage score stays 0, so the
    // thresholds passed in this stage count from the total at stage setup: else no life is ever won.
    const int32_t oldTotal = sd.m_nScoreSnapshot;
    sd.m_nScore += sd.m_nStageScore;
    if (!m_bNoTimeLimit) sd.m_nTimeLeftTotal += m_nTimeLeft;
    sd.m_nClearTimeTotal += m_nPlayTime;
    if (cHero* hero = Hero()) {
        sd.m_nHpTotal += hero->m_nHp;
        sd.m_nSpTotal += hero->m_nSp;
    }

    // Wide: a damaged interval of -1 must not divide the lowest score into a fault.
    const int64_t d = g_SystemData.m_nExtraLifeScore;
    if (sd.m_nLives == LIVES_UNLIMITED || !g_SystemData.m_bExtraLife || d == 0) return;
    const int64_t lives = int64_t{sd.m_nScore} / d - int64_t{oldTotal} / d;
    for (int64_t i = 0; i < lives; ++i) {
        if (++sd.m_nLives >= LIVES_MAX_BY_TALLY + 1) sd.m_nLives = LIVES_MAX_BY_TALLY;
        PlaySe(SE_EXTRA_LIFE);
        cMessageArgs icon;
        icon.m_nKind = MESSAGE_KIND_ICON;
        icon.m_nPosMode = EXTRA_LIFE_POSITION;
        icon.m_nDisplayMode = MESSAGE_FOR_TIME;
        icon.m_nDisplayTime = EXTRA_LIFE_FRAMES;
        icon.m_bStopsGame = 1;
        if (cHero* hero = Hero()) icon.m_nCharaId = hero->m_nId;
        m_MessageWindows.push_back(std::make_unique<cMessageWindow>(icon));
        const cMessageWindow* shown = m_MessageWindows.back().get();
        m_ModalRequest.Set(MODAL_EXTRA_LIFE, 0, EXTRA_LIFE_FRAMES, 0, nullptr);
        const int going = RunModalLoop(1);
        // The display may have ended in the loop's draws: exactly this window goes, if still there.
        for (auto it = m_MessageWindows.begin(); it != m_MessageWindows.end(); ++it) {
            if (it->get() == shown) {
                m_MessageWindows.erase(it);
                break;
            }
        }
        if (!going) return;
        while (!g_bAppActive && !platform::QuitRequested()) platform::Sleep(1);
    }
}

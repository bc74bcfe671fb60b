// The game-wait and message commands: their parameters read into the window's arguments and the
// modal wait they ask for; the window list and the wait are the message window's.
#include "actors/MessageCmd.h"

#include "actors/Chara.h"
#include "actors/CmdExec.h"
#include "actors/Hero.h"
#include "base/Timing.h"
#include "scenes/ScenePlay.h"

namespace {

constexpr int POS_HERO_FIRST = 4, POS_HERO_LAST = 6;

enum {
    M_POS = 0, M_X, M_Y, M_OFFSET_X, M_OFFSET_Y, M_KEEP_ON_SCREEN, M_DISPLAY_MODE, M_TIME, M_STOP_GAME, M_SHOW_VARS,
    M_KEEP_POSITION, M_LIVE_UPDATE, M_USE_ID, M_ID, M_FRAMED, M_CLOSE_BY_ID, M_INTERVAL, M_NO_TIME, M_UNIT,
    M_CHOICES, M_CHOICE_TO_A,
};

}  // namespace

cMessageArgs MessageArgs(cChara* owner, const cCmdRecord& cmd, int hold) {
    const CheckedVector<int32_t>& p = cmd.m_vParam;
    cMessageArgs a;
    a.m_strText = cmd.m_strText;
    a.m_nPosMode = p[M_POS];
    a.m_nUnit = p[M_UNIT];
    a.m_nX = p[M_X];
    a.m_nY = p[M_Y];
    a.m_nOffsetX = p[M_OFFSET_X];
    a.m_nOffsetY = p[M_OFFSET_Y];
    a.m_bKeepOnScreen = p[M_KEEP_ON_SCREEN];
    a.m_bKeepPosition = p[M_KEEP_POSITION];
    a.m_nDisplayMode = p[M_DISPLAY_MODE];
    a.m_nDisplayTime = p[M_NO_TIME] ? 1 : p[M_TIME] * FRAMES_PER_TENTH;
    a.m_bStopsGame = p[M_STOP_GAME];
    cChara* ref = owner;
    if (a.m_nPosMode >= POS_HERO_FIRST && a.m_nPosMode <= POS_HERO_LAST && g_pScenePlay) ref = g_pScenePlay->Hero();
    a.m_nCharaId = ref ? ref->m_nId : 0;
    a.m_bNoOpening = hold;
    a.m_bShowVars = p[M_SHOW_VARS];
    a.m_bLiveUpdate = p[M_LIVE_UPDATE];
    a.m_nUpdateInterval = p[M_INTERVAL];
    a.m_bFramed = p[M_FRAMED];
    a.m_bIdFlag = p[M_USE_ID];
    a.m_nId = p[M_ID];
    a.m_bChoices = p[M_CHOICES];
    // A window shown until the stage ends has nothing to wait for: it stays without stopping the
    // game, as a picture shown that way does.
    if (a.m_bStopsGame && (a.m_nDisplayMode == MESSAGE_UNTIL_KEY || a.m_nDisplayMode == MESSAGE_FOR_TIME)) {
        a.m_bModal = 1;
        a.m_bNoDelay = hold;
        if (a.m_nDisplayMode == MESSAGE_UNTIL_KEY) {
            a.m_bWaitKey = 1;
            a.m_bOpenSound = hold == 0;
        } else {
            a.m_nModalFrames = a.m_nDisplayTime;
        }
    }
    return a;
}

int GameWaitFrames(const cCmdRecord& cmd) { return cmd.m_vParam[0] * FRAMES_PER_TENTH; }

void DoGameWait(cChara*, const cCmdRecord& cmd) { RunGameWait(GameWaitFrames(cmd)); }

void DoMessage(cChara* owner, const cCmdRecord& cmd) {
    const cScenePlay* play = g_pScenePlay;
    // A close that arrived during a wait: the play is ending, so nothing more is shown.
    if (!play || play->m_bCloseRequested) return;
    const CheckedVector<int32_t>& p = cmd.m_vParam;
    const int hold = play->m_pCurFlow ? play->m_pCurFlow->m_bMessageHold : 0;
    int replace = -1;
    if (p[M_USE_ID]) {
        replace = FindMessageWindowById(p[M_ID]);
        // Closing by an ID that no window carries does nothing at all.
        if (p[M_CLOSE_BY_ID]) {
            if (replace >= 0) CloseMessageWindow(replace);
            return;
        }
    }
    int32_t chosen = 0;
    if (ShowMessageWindow(MessageArgs(owner, cmd, hold), replace, &chosen) && p[M_CHOICE_TO_A]) {
        WriteCmdResult(cmd, M_CHOICE_TO_A, chosen);
    }
}

int ExecGameWait(cChara* owner, cCmdRun* run) {
    DoGameWait(owner, *run->m_pCmd);
    return 0;
}

int ExecMessage(cChara* owner, cCmdRun* run) {
    DoMessage(owner, *run->m_pCmd);
    return 0;
}

// Executors of the effect, screen-effect, picture and screen-colour commands: the play's instances
// are made from what CmdExec25.cpp computes, and with the stop switch the game waits for them.
#include <algorithm>
#include <array>
#include <iterator>

#include "actors/Chara.h"
#include "actors/CmdExec.h"
#include "actors/CmdExec25.h"
#include "actors/CmdRun.h"
#include "app/AppWindow.h"
#include "base/Log.h"
#include "scenes/EffectInst.h"
#include "scenes/MenuScene.h"
#include "scenes/ScenePlay.h"
#include "scenes/ScreenEffect.h"
#include "sysdata/SystemData.h"

namespace {

// Modes of the modal wait that the effect and picture commands ask for.
constexpr int MODAL_EFFECT_WAIT = 2;
constexpr int MODAL_PICTURE_WAIT = 3;
constexpr int PICTURE_UNTIL_KEY = 0;
constexpr int PICTURE_FOR_TIME = 2;

void Wait(int mode, int waitKey, int frames) {
    int32_t chosen = 0;
    RunMessageModal(mode, waitKey, frames, 0, nullptr, &chosen);
}

}  // namespace

int DoEffect(cChara* owner, const cCmdRecord& cmd) {
    cScenePlay* play = g_pScenePlay;
    if (!play || play->m_bCloseRequested) return 0;
    if (cmd.m_vParam[0] == 0) {
        play->m_lstEffects.clear();
        return 0;
    }
    int w = 0, h = 0;
    EffectSize(cmd, &w, &h);
    double x = 0, y = 0;
    EffectPosition(owner, cmd, w, h, &x, &y);
    const int wait = cmd.m_vParam[8] != 0;
    play->m_lstEffects.emplace_back(cmd.m_vParam[0], x, y, w, h, cmd.m_vParam[6], wait);
    if (wait) Wait(MODAL_EFFECT_WAIT, 0, EffectWaitFrames(cmd));
    return 0;
}

int DoPicture(cChara* owner, const cCmdRecord& cmd) {
    cScenePlay* play = g_pScenePlay;
    if (!play || play->m_bCloseRequested) return 0;
    const CheckedVector<int32_t>& p = cmd.m_vParam;
    const bool useId = p[16] != 0;
    if (p[0] == 0) {
        // No picture erases: every picture, or the one carrying the ID.
        if (useId) play->RemovePictureAt(play->FindPictureById(p[17]));
        else play->ClearPictures();
        return 0;
    }
    const cPictureArgs a = PictureArgs(owner, cmd, 0, 0);
    const int index = play->ShowPicture(a.m_Picture);
    if (index < 0) return 0;
    DebugLog("[CCMDGENERAL_PIC_STRETCH] = %d, [CCMDGENERAL_PIC_STRETCH_Y_USE] = %d, [CCMDGENERAL_PIC_STRETCH_Y] = %d",
             p[7], p[8], p[9]);
    cPictureInst& shown = *std::next(play->m_lstPictures.begin(), index);
    if (a.m_bHasRef && !g_SystemData.m_bPictureNoFit) shown.FollowChara(&shown.m_nX, &shown.m_nY);
    const int mode = p[12];
    // Only a picture that ends by the key or by its time can hold the game.
    if (!p[14] || (mode != PICTURE_UNTIL_KEY && mode != PICTURE_FOR_TIME)) return 0;
    Wait(MODAL_PICTURE_WAIT, mode == PICTURE_UNTIL_KEY, mode == PICTURE_FOR_TIME ? a.m_Picture.m_nDisplayTime : 0);
    // The wait's frames may have ended the picture: exactly this one goes, if it is still there.
    const cPictureInst* const mine = &shown;
    int at = 0;
    for (const cPictureInst& picture : play->m_lstPictures) {
        if (&picture == mine) {
            play->RemovePictureAt(at);
            break;
        }
        ++at;
    }
    return 0;
}

int ExecEffect(cChara* owner, cCmdRun* run) { return DoEffect(owner, Cmd(run)); }
int ExecScreenEffect(cChara*, cCmdRun* run) {
    const cCmdRecord& cmd = Cmd(run);
    StartScreenEffect(cmd.m_vParam[0], cmd.m_vParam[1], cmd.m_vParam[2]);
    return 0;
}
int ExecPicture(cChara* owner, cCmdRun* run) { return DoPicture(owner, Cmd(run)); }
int ExecScreenColor(cChara*, cCmdRun* run) {
    // The colour reads eight parameters; a shorter record gives zeros for the rest.
    std::array<int32_t, 8> params{};
    const auto& v = Cmd(run).m_vParam;
    std::copy_n(v.begin(), std::min<size_t>(v.size(), params.size()), params.begin());
    if (g_pScenePlay) g_pScenePlay->m_ScreenColor.Start(params.data(), IsEightBitScreen());
    return 0;
}

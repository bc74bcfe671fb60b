// Executors of the effect, screen-effect, picture and screen-colour commands: the play's instances
// are made from what CmdExec25.cpp computes, and with the stop switch the game waits for them.
#include "actors/Chara.h"
#include "actors/CmdExec.h"
#include "actors/CmdExec25.h"
#include "base/Log.h"
#include "scenes/PlayPending.h"
#include "scenes/ScenePlay.h"

namespace {

// Modes of the modal request that the effect and picture waits pass through.
constexpr int MODAL_EFFECT_WAIT = 2;
constexpr int MODAL_PICTURE_WAIT = 3;
constexpr int PICTURE_UNTIL_KEY = 0;
constexpr int PICTURE_FOR_TIME = 2;

const cCmdRecord& Cmd(const cCmdRun* run) { return *run->m_pCmd; }

}  // namespace

int DoEffect(cChara* owner, const cCmdRecord& cmd) {
    if (!g_pScenePlay || PlayCloseRequested()) return 0;
    if (cmd.m_vParam[0] == 0) {
        ClearEffectInstances();
        return 0;
    }
    int w = 0, h = 0;
    EffectSize(cmd, &w, &h);
    double x = 0, y = 0;
    EffectPosition(owner, cmd, w, h, &x, &y);
    const int wait = cmd.m_vParam[8] != 0;
    AddEffectInstance(cmd.m_vParam[0], x, y, w, h, cmd.m_vParam[6], wait);
    if (wait) RunCommandWait(MODAL_EFFECT_WAIT, 0, EffectWaitFrames(cmd));
    return 0;
}

int DoPicture(cChara* owner, const cCmdRecord& cmd) {
    cScenePlay* play = g_pScenePlay;
    if (!play || PlayCloseRequested()) return 0;
    const CheckedVector<int32_t>& p = cmd.m_vParam;
    const bool useId = p[16] != 0;
    if (p[0] == 0) {
        // No picture erases: every picture, or the one carrying the ID.
        if (useId) RemovePictureInstance(FindPictureInstance(p[17]));
        else play->ClearPictures();
        return 0;
    }
    const cPictureArgs a = PictureArgs(owner, cmd, 0, 0);
    if (ShowPictureInstance(a) < 0) return 0;
    DebugLog("[CCMDGENERAL_PIC_STRETCH] = %d, [CCMDGENERAL_PIC_STRETCH_Y_USE] = %d, [CCMDGENERAL_PIC_STRETCH_Y] = %d",
             p[7], p[8], p[9]);
    const int mode = p[12];
    // Only a picture that ends by the key or by its time can hold the game.
    if (!p[14] || (mode != PICTURE_UNTIL_KEY && mode != PICTURE_FOR_TIME)) return 0;
    RunCommandWait(MODAL_PICTURE_WAIT, mode == PICTURE_UNTIL_KEY, mode == PICTURE_FOR_TIME ? a.m_nDisplayTime : 0);
    RemovePictureInstance(useId ? FindPictureInstance(p[17]) : PictureInstanceCount() - 1);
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
    StartScreenColor(Cmd(run).m_vParam.data());
    return 0;
}

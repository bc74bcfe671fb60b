#include "scenes/Scene.h"

#include "app/Input.h"
#include "gfx/Fade.h"
#include "gfx/Palette.h"
#include "app/SceneManager.h"

void cScene::RunPhases() {
    if (g_bClosing || !EnterIfNew()) return;
    RunPhase();
}

bool cScene::EnterIfNew() {
    if (m_nPhase != -1) return true;
    RunClosingOnThrow([this] { Enter(); });
    // Whatever phase Enter's work chose, the scene starts at its fade-in; a scene that must leave
    // at once says so by a mark of its own.
    m_nPhase = 0;
    return !g_bClosing;
}

void cScene::RunPhase() {
    if (m_nPhase >= 0 && m_nPhase < static_cast<int>(m_pPhaseFuncs.size())) m_pPhaseFuncs[m_nPhase]();
}

void SceneStep(cScene& scene, unsigned latchMask) {
    if (g_bClosing) return;
    if (InputStates.empty()) InputStates.resize(1);
    cInputState& pad = InputStates[0];
    UpdateKeyRepeat(pad);
    pad.LatchButtons(latchMask);
    scene.RunPhases();
}

int SceneFadeIn() {
    return DDFadeIn(PaletteEntries, 0, 255, 0, 0, 0, g_SceneManager.m_nFadeSpeed, PaletteBackup, 0);
}

int SceneFadeOut() {
    return DDFadeOut(PaletteEntries, 0, 255, 0, 0, 0, g_SceneManager.m_nFadeSpeed, PaletteBackup, 0);
}

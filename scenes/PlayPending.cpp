#include "scenes/PlayPending.h"

#include "actors/Hero.h"
#include "actors/MessageCmd.h"
#include "scenes/ScenePlay.h"

void HeroCharaEffect(const cHero& hero, int& effect, int& paramA, int& paramB) {
    effect = hero.m_Def.m_sStartCharaEffect;
    paramA = hero.m_Def.m_cStartEffectParamA;
    paramB = hero.m_Def.m_cStartEffectParamB;
}

unsigned RankingLoopThreadProc(void*) { return 0; }

void cScenePlay::DrawFrame(int) { ++m_nFramesDrawn; }
void cScenePlay::DrawFrameWithoutHint() { ++m_nFramesDrawn; }
void cScenePlay::ClearPictures() {}
void cScenePlay::ClearEffects() {}
// Effect instances are still to come; placing one draws two random numbers, also without a window.
void cScenePlay::AddHitEffect(int, const cHitRect&, const cHitRect&, int) {}
void cScenePlay::TallyScore() {}

int FindMessageWindowById(int) { return -1; }
void CloseMessageWindow(int) {}
int ShowMessageWindow(const cMessageArgs&, int, int32_t*) { return 0; }
void RunGameWait(int) {}

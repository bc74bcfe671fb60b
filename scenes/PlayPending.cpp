#include "scenes/PlayPending.h"

#include "actors/Hero.h"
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
int cScenePlay::DefeatChara(cStageChara*) { return STEP_GO_ON; }
// Appear conditions and block probes come with the collisions: until then every list passes and
// a block hits as it is stored.
uint8_t cBlockData::GetHitKind(int) { return static_cast<uint8_t>(m_cHitKind); }
int cScenePlay::CheckCellConds(cMapCell*) { return 1; }
int cScenePlay::CheckCharaConds(cChara*) { return 1; }
int cScenePlay::CheckItemConds(cPlacedObject*) { return 1; }
int cScenePlay::IsPositionBlocked(cChara*) { return 0; }
int cScenePlay::ResolveDefeats() { return STEP_GO_ON; }
void cScenePlay::FollowRiddenChara(cChara*) {}
int cScenePlay::CollideBlocksX(cChara*) { return STEP_GO_ON; }
int cScenePlay::CollideBlocksY(cChara*) { return STEP_GO_ON; }
int cScenePlay::CollideBlockCharas(cChara*) { return STEP_GO_ON; }
int cScenePlay::CollideBlocksXAgain(cChara*) { return STEP_GO_ON; }
int cScenePlay::CollideBlocksYAgain(cChara*) { return STEP_GO_ON; }
int cScenePlay::KeepInScreenX(cChara*) { return STEP_GO_ON; }
int cScenePlay::KeepInScreenY(cChara*) { return STEP_GO_ON; }
int cScenePlay::ApplyFloorEffect() { return STEP_GO_ON; }
int cScenePlay::RunFloorItem() { return STEP_GO_ON; }
int cScenePlay::ProcessHits() { return STEP_GO_ON; }
int cScenePlay::TouchItems() { return STEP_GO_ON; }
void cScenePlay::TallyScore() {}


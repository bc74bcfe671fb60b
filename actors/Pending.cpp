// Actor operations that the play frame already calls while their behaviour is still to come: each
// changes nothing and reports "go on".
#include "actors/CharaEffectInst.h"
#include "actors/CmdExec.h"
#include "actors/FlowRun.h"
#include "actors/Hero.h"
#include "actors/Shot.h"
#include "actors/StageChara.h"
#include "records/StageData.h"

void cChara::FireTrigger(int) {}
void cChara::FireTriggerWith(int, cChara*, int) {}
void cChara::ResetFlowTriggerFlags() {}
void cChara::SetStartPattern() {}
void cChara::RemoveAnimes(int) {}
void cChara::BuildAnimeCues(cFlowRun&) {}

// Status conditions: none holds until they are built.
int EvalStatusCond(const cCond&, cChara*, int32_t*) { return 0; }
int cChara::EvalCondRecord(const cCond&) { return 0; }
int cChara::EvalStateCond(const cCond&) { return 0; }

void cFlowRun::Stop(cChara*) {}
void MoveSpeedFromTime(cCmdRun&, cChara&) {}
void cCharaEffectInst::Start(int, int8_t, uint8_t) {}

void cHero::SavePrevFacing() {}
void cHero::SavePrevFootState() {}
int cHero::HoldIfStopped() { return 0; }

int cShot::Update() { return 0; }
void cShot::StepX() {}
void cShot::StepY() {}
int cShot::HitsBlock() { return 0; }

// Set-up of the hero and of stage characters by their own classes comes with them. Until then they
// take the character part, their identity and the stage's collision size; a stage character also
// takes its carried item. The edges follow the whole map instead of the camera.
namespace {

constexpr int PICTURE_DOTS = 32;

struct CollisionSize {
    int width, height, boxX, boxY;
};

// Sizes of four: walking width and height, then flying; one bottom-align switch each.
CollisionSize StageCollisionSize(const int32_t (&sizes)[4], const int32_t (&align)[2], int flying) {
    const int k = flying ? 1 : 0;
    const int w = sizes[2 * k], h = sizes[2 * k + 1];
    return {w, h, (PICTURE_DOTS - w) >> 1, align[k] ? PICTURE_DOTS - h : (PICTURE_DOTS - h) >> 1};
}

}  // namespace

int cHero::AdjustX() { return ClampToStageX(CLAMP_MAP); }
int cHero::AdjustY() { return ClampToStageY(CLAMP_MAP); }

void cHero::InitAtStageStart(int id, const cCharaTemplate* def, double ox, double oy) {
    cChara::InitFromTemplate(def, ox, oy, 0);
    if (m_Def.m_cSize == 0) m_Def.m_cSize = 1;
    const CollisionSize s = StageCollisionSize(g_StageData.m_nHeroBoxA, g_StageData.m_nHeroBoxAAlign, 0);
    Init(id, m_Def.m_cOperator, m_Def.m_cController, m_Def.m_cSide, m_Def.m_sGraphic, nullptr, 0, s.boxX, s.boxY,
         s.width, s.height, PICTURE_DOTS, PICTURE_DOTS, 1, 0, 0);
    m_nDir = m_nPrevDir = m_Def.m_cDirection;
}

int cStageChara::AdjustX() { return ClampToStageX(CLAMP_MAP); }
int cStageChara::AdjustY() { return ClampToStageY(CLAMP_MAP); }

void cStageChara::InitFromTemplate(int id, const cCharaTemplate* def, const cPlacedObject* item, double x, double y,
                                   int16_t k, cChara* owner) {
    cChara::InitFromTemplate(def, x, y, k, owner);
    if (m_Def.m_cSize == 0) m_Def.m_cSize = 1;
    CollisionSize s{PICTURE_DOTS, PICTURE_DOTS, 0, 0};
    if (!m_Def.m_cBlockChara)
        s = StageCollisionSize(g_StageData.m_nCharaBoxA, g_StageData.m_nCharaBoxAAlign, m_Def.m_cFlying != 0);
    Init(id, m_Def.m_cOperator, m_Def.m_cController, m_Def.m_cSide, m_Def.m_sGraphic, nullptr, 0, s.boxX, s.boxY,
         s.width, s.height, PICTURE_DOTS, PICTURE_DOTS, m_Def.m_cDirection, m_Def.m_cFlying, k);
    m_nMarkerCount = 0;
    if (item) m_DropItem.Assign(*item);
    else m_DropItem.m_ItemData.m_sGraphic = 0;
    m_bActivated = 0;
}

void cStageChara::SetBlockPosition(int col, int row) { cChara::SetBlockPosition(col, row, 1); }

// The activation rules come with stage characters: until then a character acts while it is in view.
int cStageChara::ActivateIfVisible(ActivationFlags&) {
    m_bInRange = IsInViewAxes(m_bIgnoreViewX, m_bIgnoreViewY);
    return m_bInRange;
}

int cStageChara::TryActivate(ActivationFlags&) { return m_bInRange; }

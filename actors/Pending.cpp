// Actor operations that the play frame already calls while their behaviour is still to come: each
// changes nothing and reports "go on".
#include "actors/CharaEffectInst.h"
#include "actors/CmdExec.h"
#include "actors/FlowRun.h"
#include "actors/Hero.h"
#include "actors/Shot.h"
#include "actors/StageChara.h"

int cGameObject::TouchesBlockAtCorners() const { return 0; }

void cChara::FireTrigger(int) {}
int cChara::Die() {
    m_bDead = 1;
    return 0;
}
void cChara::TickInvincibility() {}
void cChara::ClearContacts() { m_bContactLeft = m_bContactRight = m_bContactTop = m_bContactBottom = 0; }
void cChara::SavePrevRect() {}
void cChara::RestorePrevRect() {}
void cChara::DecayImpactX() {}
void cChara::DecayImpactY() {}
void cChara::ApplyGravity() {}
void cChara::ResetFlowTriggerFlags() {}
void cChara::UnlinkAll() {}
int cChara::IsCrushedX() const { return 0; }
int cChara::IsCrushedY() const { return 0; }
void cChara::SetStartPattern() {}
void cChara::RemoveAnimes(int) {}
void cChara::BuildAnimeCues(cFlowRun&) {}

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

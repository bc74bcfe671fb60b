// Actor operations that the play frame already calls while their behaviour is still to come: each
// changes nothing and reports "go on".
#include "actors/CharaEffectInst.h"
#include "actors/CmdExec.h"
#include "actors/FlowRun.h"
#include "actors/Hero.h"
#include "actors/Shot.h"
#include "actors/Status.h"
#include "actors/StageChara.h"
#include "records/StageData.h"

void cChara::SetStartPattern() {}
void cChara::RemoveAnimes(int) {}

// Status conditions: none holds until they are built.
int EvalStatusCond(const cCond&, cChara*, int32_t*) { return 0; }
int cChara::EvalCondRecord(const cCond&) { return 0; }
int cChara::EvalStateCond(const cCond&) { return 0; }

void FireShotFormation(std::list<std::unique_ptr<cShot>>&, cChara*, cCmdRun*, cEdShot*) {}
void FireSword(cChara*, cCmdRun*, cEdShot*, const cDbSwordFrame&) {}
void cCharaEffectInst::Start(int, int8_t, uint8_t) {}

int cShot::Update() { return 0; }
void cShot::StepX() {}
void cShot::StepY() {}
int cShot::HitsBlock() { return 0; }

void cChara::Draw(DDSURFACEDATA*, int) {}

void cHero::RunQueuedItemCommands() { m_vQueuedItemCmds.clear(); }

// The status vocabulary: positions read as missing and writes fail until it is built.
int GetCharaPosX(int32_t&, cChara*, int, cChara*) { return 0; }
int GetCharaPosY(int32_t&, cChara*, int, int, cChara*) { return 0; }
int SetCharaPosX(int32_t, cChara*, int) { return 0; }
int SetCharaPosY(int32_t, cChara*, int, int) { return 0; }
int UsesFootY(int yRef, int) { return yRef == 1; }
void DoStatusOperation(cChara*, const cCmdRecord&, int32_t*) {}
void ReportStatusOpFailure(const cCmdRecord&, int32_t*) {}

// Actor operations that the play frame already calls while their behaviour is still to come: each
// changes nothing and reports "go on".
#include "actors/CharaEffectInst.h"
#include "actors/CmdExec.h"
#include "actors/FlowRun.h"
#include "actors/Hero.h"
#include "actors/Shot.h"
#include "actors/StageChara.h"
#include "records/StageData.h"

void cChara::SetStartPattern() {}

void FireShotFormation(std::list<std::unique_ptr<cShot>>&, cChara*, cCmdRun*, cEdShot*) {}
void FireSword(cChara*, cCmdRun*, cEdShot*, const cDbSwordFrame&) {}
void SummonBlockFormation(cChara*, cCmdRun*, cEdShot*) {}
void SummonCharaFormation(cChara*, cCmdRun*, cEdShot*) {}
void SummonItemFormation(cChara*, cCmdRun*, cEdShot*) {}

int cShot::Update() { return 0; }
void cShot::StepX() {}
void cShot::StepY() {}
int cShot::HitsBlock() { return 0; }

void cChara::Draw(DDSURFACEDATA*, int) {}

void cHero::RunQueuedItemCommands() { m_vQueuedItemCmds.clear(); }

// Item commands: an item runs nothing until they are built.
int RunItemCommands(cChara*, cPlacedObject*) { return 0; }

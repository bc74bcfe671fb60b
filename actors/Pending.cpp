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


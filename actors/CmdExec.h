// Command executors: one per flow-command kind, called once per sub-step while the command runs,
// with the owner character and the command's run. What the database records and the flow set-up
// rely on is here too.
#pragma once
#include <list>
#include <memory>

#include "records/LabelTables.h"

class cChara;
class cCmdRun;
class cDbSwordFrame;
class cEdShot;
class cShot;

using CmdExecFunc = int (*)(cChara* owner, cCmdRun* run);

// Indexed by command kind. Kinds whose executors are still to come only take their time.
extern CmdExecFunc CmdExecTable[CMD_KIND_COUNT];

// Movement, direction, jump, shot and sword commands (kinds 2-12).
int ExecStraightMove(cChara* owner, cCmdRun* run);
int ExecGroundTurnMove(cChara* owner, cCmdRun* run);
int ExecCircleMove(cChara* owner, cCmdRun* run);
int ExecChargeMove(cChara* owner, cCmdRun* run);
int ExecHomingMove(cChara* owner, cCmdRun* run);
int ExecAvoidOffscreenMove(cChara* owner, cCmdRun* run);
int ExecDisableMove(cChara* owner, cCmdRun* run);
int ExecTurn(cChara* owner, cCmdRun* run);
int ExecJump(cChara* owner, cCmdRun* run);
int ExecShot(cChara* owner, cCmdRun* run);
int ExecSword(cChara* owner, cCmdRun* run);

// Shows the picture database entry given by the command, loading its file.
int ExecPicture(cChara* owner, cCmdRun* run);
// The speed (or time) of a movement command whose time mode derives it from the other two.
void MoveSpeedFromTime(cCmdRun& run, cChara& chara);

// Hand-overs to the shots: one firing of a shot command's formation, and a sword swung by a
// character from the first frame of its sword type.
void FireShotFormation(std::list<std::unique_ptr<cShot>>& shots, cChara* shooter, cCmdRun* run, cEdShot* def);
void FireSword(cChara* owner, cCmdRun* run, cEdShot* def, const cDbSwordFrame& first);

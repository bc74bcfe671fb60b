// Command executors: one per flow-command kind, called once per sub-step while the command runs,
// with the owner character and the command's run. What the database records and the flow set-up
// rely on is here too.
#pragma once
#include <cstdint>
#include <list>
#include <memory>

#include "actors/Shot.h"
#include "records/LabelTables.h"

class cChara;
class cCmdRecord;
class cCmdRun;
class cDbSwordFrame;
class cEdShot;
class cPlacedObject;
class cShot;

using CmdExecFunc = int (*)(cChara* owner, cCmdRun* run);

// Indexed by command kind. Kind 0 (none) and the wait (1) do nothing: the command only takes its time.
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

// Summons, flow operation, stage clear, game wait, message, warp, target setting, the two status
// operations and vanish (kinds 13-24).
int ExecBlockSummon(cChara* owner, cCmdRun* run);
int ExecCharaSummon(cChara* owner, cCmdRun* run);
int ExecItemSummon(cChara* owner, cCmdRun* run);
int ExecFlowOperation(cChara* owner, cCmdRun* run);
int ExecStageClear(cChara* owner, cCmdRun* run);
int ExecGameWait(cChara* owner, cCmdRun* run);
int ExecMessage(cChara* owner, cCmdRun* run);
int ExecWarp(cChara* owner, cCmdRun* run);
int ExecSetTarget(cChara* owner, cCmdRun* run);
int ExecStatusOperation(cChara* owner, cCmdRun* run);
int ExecStatusOperation2(cChara* owner, cCmdRun* run);
int ExecVanish(cChara* owner, cCmdRun* run);

// Bodies of kinds 16-24 that the item commands share; results go to the current flow variables.
// Stage clear changes the command's own text (a path loses its extension); it returns 1, the
// stage-end request.
int DoFlowOperation(cChara* owner, const cCmdRecord& cmd);
int DoStageClear(cChara* owner, cCmdRecord& cmd);
// The warp of cmd's movement part: 1 moved, 2 refused (the character stays). fromStatus: a position
// write of the status vocabulary, which follows its own switch for stage blocks.
int DoWarp(cChara* chara, const cCmdRecord& cmd, int fromStatus);
void DoSetTarget(cChara* owner, const cCmdRecord& cmd);
void DoStatusOperation2(cChara* owner, const cCmdRecord& cmd);
void DoVanish(cChara* owner, const cCmdRecord& cmd);
// The warp's direction mode that goes to a point.
constexpr int WARP_TO_POINT = 5;

// A command result: with the result switch at parameter index, A = a and, under the system data's
// switch that clears B, B = 0.
void WriteCmdResult(const cCmdRecord& cmd, int index, int32_t a);
// The result of a command that names a second one: with the result switch, A = a and B = b.
void WriteCmdResults(const cCmdRecord& cmd, int index, int32_t a, int32_t b);
// Living characters of every side list (appear conditions pass, not dead, HP above 0) and shots not
// waiting for removal.
int CountLivingCharas();
int CountLiveShots();
// The character and its shots leave the stage as a command makes them vanish.
void KillByCommand(cChara* chara, cChara* owner);
void RemoveOwnShots(cChara* chara);
// The living children of chara, depth first to at most 1000 levels, die; with removeShots their
// shots go first.
void KillDescendants(cChara* chara, cChara* owner, int removeShots, int depth = 1);
// One firing of a summon command: the sound, the count before, the formation, the count after into
// A. The executors pass their formation; tests may pass their own.
using SummonFormationFunc = void (*)(cChara* shooter, cCmdRun* run, cEdShot* def);
int RunSummon(cChara* owner, cCmdRun* run, SummonFormationFunc summon);

// Shows the picture database entry given by the command, loading its file.
int ExecPicture(cChara* owner, cCmdRun* run);
// The speed (or time) of a movement command whose time mode derives it from the other two.
void MoveSpeedFromTime(cCmdRun& run, cChara& chara);

// Hand-overs to the shots: one firing of a shot command's formation, and a sword swung by a
// character from the first frame of its sword type.
void FireShotFormation(ShotList& shots, cChara* shooter, cCmdRun* run, cEdShot* def);
void FireSword(cChara* owner, cCmdRun* run, cEdShot* def, const cDbSwordFrame& first);
// One firing of the three summon commands' formations.
void SummonBlockFormation(cChara* shooter, cCmdRun* run, cEdShot* def);
void SummonCharaFormation(cChara* shooter, cCmdRun* run, cEdShot* def);
void SummonItemFormation(cChara* shooter, cCmdRun* run, cEdShot* def);

// The item commands of a taken item, run on the character: 0, 1 stage clear, 2 its HP fell to 0.
int RunItemCommands(cChara* chara, cPlacedObject* item);

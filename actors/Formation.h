// Formations and movement kinds: how one firing of a shot or summon command becomes elements
// placed around the shooter, and how a fired shot is steered in every sub-step.
//
// Units: stage dots; the camera (cX, cY) is the position of the two scroll axes; a character's
// screen rectangle and picture box give L, T, R, B, W, H. Every element of one formation shares
// one cShotElement: the spawner moves its position (and velocity) between elements.
#pragma once
#include <list>
#include <memory>

#include "actors/Shot.h"

class cChara;
class cCmdRun;

using ShotListRef = ShotList;

// The formation spawners 直進A, 直進B, 拡散, 落雷, 爆発, 包囲 (shots null for summons).
using FormationFunc = void (*)(ShotListRef* shots, cChara* shooter, cCmdRun* run, cEdShot& def, cShotElement& e);
extern const FormationFunc FormationMoveTable[SHOT_FORMATION_COUNT];

// The movement kinds 0-9 (straight, three aim kinds, four homing kinds, wave, fall).
using ShotMoveFunc = int (*)(cShot& shot);
extern const ShotMoveFunc ShotMoveTable[SHOT_MOVE_KIND_COUNT];
// The handler of the shot's movement kind; a kind outside the table does nothing.
void RunShotMove(cShot& shot);

// Creates the object of one element by the running command's kind (shot, block, character or
// item); any other kind creates nothing.
void SpawnFormationElement(ShotListRef* shots, cShotElement& e, cChara* shooter, cCmdRun* run, cEdShot& def);

// The direction code of the definition's direction mode for the shooter's facing. The input
// direction without a placement rule (code 0, from old replays) moves as code 2.
int FormationDirection(const cEdShot& def, const cChara& shooter);
// Degrees toward the centre of the shooter's target in the aim slot, seen from (x, y); callers
// truncate it. May change the element's speed to meet a target carried by the scroll.
double CalcAimAngle(double x, double y, cChara* shooter, const cEdShot& def, cShotElement& e);

// Placements: they set the element's first position (with the formation's offsets), its steps
// and, for the axis forms, its velocity.
void PlaceStraightA(cShotElement& e, const cEdShot& def, const cChara& shooter);
void PlaceStraightB(cShotElement& e, const cEdShot& def, const cChara& shooter);
void PlaceSpread(cShotElement& e, const cEdShot& def, const cChara& shooter);
void PlaceCentre(cShotElement& e, const cEdShot& def, const cChara& shooter);
void PlaceLightning(cShotElement& e, const cEdShot& def, const cChara& shooter, const cChara& reference);
void PlaceOnCircle(cShotElement& e, const cChara& shooter, int angle);
void PlaceStraightARotated(cShotElement& e, const cEdShot& def, cChara& shooter);
void PlaceStraightBRotated(cShotElement& e, const cEdShot& def, cChara& shooter);
void PlaceSpreadRotated(cShotElement& e, const cEdShot& def, cChara& shooter);
void PlaceLightningRotated(cShotElement& e, const cEdShot& def, const cChara& shooter, const cChara& reference);

// The velocity toward the target, set at once or, with acceleration, only on the turning sub-step.
void HomingStep(cShot& shot, cChara* target);

// The parts of a character's behaviour step that the hero and the stage characters share.
#pragma once

#include "actors/Chara.h"

class cScenePlay;

// The automatic-scroll velocity that carries a synced character along an axis; 0 at the limit.
double ScrollCarrySpeed(int axis);
// Per-step resets before the flows run.
void ResetActFlags(cChara& c);
// Steps the running flows in order. 1 when the step must end at once: a kill request (stage
// characters only), or, outside the dying call, HP at 0 after a flow other than trigger 5.
int StepFlows(cChara& c, int dying, int stopOnKill);
// Leaves the flow context so that no pointer into a character outlives it.
void ClearFlowContext();
// Deferred flow removals and the release of ended groups.
void ApplyFlowRemovals(cChara& c);
// The requested pattern, else the resting one while no acceleration drives the character.
void ChooseActAnimation(cChara& c);

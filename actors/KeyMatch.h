// The key-sequence matcher of flows: a list of key conditions tested backwards in time over the
// edge logs of a controller (per key, runs of pressed or released frames, newest first).
#pragma once
#include "base/Checked.h"

class cInputState;
class cKeyCond;

// Key entries of a key condition: the ten direction logs, then the nine button logs (the first
// of them "no button").
constexpr int KEY_DIRECTION_ENTRIES = 10;

// 1 when the last condition holds now and every earlier one held before it, each within gap frames
// of where the later one began. facingLeft swaps the left and right directions of the conditions
// that follow the facing; levelPassed lets a level-mode sequence that matched at the last check
// pass on its last condition alone.
int MatchKeySequence(const CheckedVector<cKeyCond*>& conds, const cInputState& input, int facingLeft, int gap,
                     int levelPassed);

// Calls of the play into work that is still to come: the hero's running effect, replays,
// rankings and drawing. Each stands where the play makes it and does nothing (or reports
// "nothing happened") until its behaviour is built.
#pragma once
#include <cstdint>
#include <string>

#include "base/Checked.h"

class cHero;
class cInputState;

// The character effect now running on the hero, which the carry-over stores, comes with the effect
// instances; until then the one its definition starts with stands in.
void HeroCharaEffect(const cHero& hero, int& effect, int& paramA, int& paramB);

// Replays: 1 when the recording has ended.
int ReplayPlayFrame(cInputState& pad);
void ReplayRecordFrame(const cInputState& pad);
void ClearReplayRecords();
void MarkReplayCleared();
int ReplayListEmpty();

// Rankings: the position of value in list i of the loaded ranking set, -1 when it does not enter.
int FindRankPos(int list, int value);
void DrawRankingScreen(int x, int y, const CheckedVector<int>& positions);

// Calls of the play into work that is still to come: the hero's running effect, the ranking loop
// and drawing. Each stands where the play makes it and does nothing (or reports "nothing
// happened") until its behaviour is built.
#pragma once
#include <cstdint>
#include <string>

#include "base/Checked.h"

class cHero;

// The character effect now running on the hero, which the carry-over stores, comes with the effect
// instances; until then the one its definition starts with stands in.
void HeroCharaEffect(const cHero& hero, int& effect, int& paramA, int& paramB);

// The ranking display loop on thRanking (the play scene is its argument); 0 when it has ended.
unsigned RankingLoopThreadProc(void* play);

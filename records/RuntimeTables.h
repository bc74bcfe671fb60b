// Patterns built once from the database at start-up, so that starting an animation or an effect
// in play is one copy: times become ticks (one per frame), hold flags are spread, a terminator ends
// each pattern.
#pragma once
#include "app/base/Checked.h"
#include "app/base/Helpers.h"

using AnimPatternTable = CheckedVector<CheckedVector<AnimFrame>>;

// Entry n belongs to database animation n and effect n.
extern AnimPatternTable AnimeTable;
extern AnimPatternTable EffectTable;

void BuildAnimeTable(AnimPatternTable& table);
void BuildEffectTable(AnimPatternTable& table);

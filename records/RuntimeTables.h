// Patterns built once from the database at start-up, so that starting an animation or an effect
// in play is one copy: times become ticks (one per frame), hold flags are spread, a terminator ends
// each pattern.
#pragma once
#include "base/Checked.h"
#include "base/Helpers.h"
#include "records/Database.h"

using AnimPatternTable = CheckedVector<CheckedVector<AnimFrame>>;

// Entry n belongs to database animation n and effect n.
extern AnimPatternTable AnimeTable;
extern AnimPatternTable EffectTable;

void BuildAnimeTable(AnimPatternTable& table);
void BuildEffectTable(AnimPatternTable& table);

// The prepared character-effect and screen-effect instances, forwards and reversed: entry i of
// both tables is prepared from effect i, variant 0 from the effect list and variant 1 from its
// start-up copy (which the reversed preparation changes in place, so it runs once per start).
// Inst is the effect-instance class of the play, with Init(index, variant).
template <typename Inst>
void BuildEffectInstTables(size_t count, CheckedVector<Inst>& forward, CheckedVector<Inst>& reversed) {
    forward.clear();
    forward.resize(count);
    reversed.clear();
    reversed.resize(count);
    for (int i = 0; i < static_cast<int>(count); ++i) {
        forward[i].Init(i, 0);
        reversed[i].Init(i, 1);
    }
}

template <typename Inst>
void BuildCharaEffectTable(CheckedVector<Inst>& forward, CheckedVector<Inst>& reversed) {
    BuildEffectInstTables(g_Database.m_vCharaEffect.size(), forward, reversed);
}

template <typename Inst>
void BuildScrEffectTable(CheckedVector<Inst>& forward, CheckedVector<Inst>& reversed) {
    BuildEffectInstTables(g_Database.m_vScrEffect.size(), forward, reversed);
}

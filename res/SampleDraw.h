// The drawing stage that tests play on the sample game (as a test stage, so the game's own stage
// list stays as it is): layered backgrounds, Z layers, block characters, a time limit with its
// warning, marks, scaled and transparent characters and one character for every kind of character
// effect; the game carries the database entries and background pictures it needs.
#pragma once
#include <vector>

#include "res/SampleBitmaps.h"

class cDatabase;
class cStageData;

namespace res {

// The stage's character effects follow the story's: kinds 1-16 from here, then the two death
// effects.
constexpr int SAMPLE_DRAW_EFFECT_FIRST = 3;
constexpr int SAMPLE_DEATH_EFFECT = SAMPLE_DRAW_EFFECT_FIRST + 16;
constexpr int SAMPLE_HERO_DEATH_EFFECT = SAMPLE_DEATH_EFFECT + 1;
// Placed characters of the drawing stage, in the order they are placed after the hero: the effect
// characters 1-16, then these.
constexpr int SAMPLE_DRAW_EFFECT_CHARAS = 16;
constexpr int SAMPLE_DRAW_DIES_WITH_EFFECT = 16;     // index among the placed stage characters
constexpr int SAMPLE_DRAW_DIES_WITHOUT = 17;
constexpr int SAMPLE_DRAW_BLOCK_CHARA = 18;
constexpr int SAMPLE_DRAW_MARKED = 19;
constexpr int SAMPLE_DRAW_GIANT = 20;
constexpr int SAMPLE_DRAW_TRANSPARENT = 21;
constexpr int SAMPLE_DRAW_RANGES = 22;

// The stage as a file of the sample game, for playing it with the player's stage argument.
constexpr const char* SAMPLE_DRAW_STAGE_FILE = "data\\lvd7\\draw.lvd7_1010";
// Its hills, which other stages show behind them too.
constexpr const char* SAMPLE_BACK_HILLS = "bmp\\back\\hills.bmp";

void AddSampleDrawDatabase(cDatabase& db);
void MakeSampleDrawStage(cStageData& stage);
std::vector<SampleFile> MakeSampleDrawBitmaps();

}  // namespace res

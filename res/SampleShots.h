// The sample game's stage of shots and swords: a boss that fires every formation with every
// movement kind in turn, a knight that swings its sword, and a hero that swings one on the second
// button; with the sword type they swing and its pictures.
#pragma once
#include "base/Checked.h"
#include "records/DbSwordType.h"
#include "res/SampleBitmaps.h"

class cStageData;

namespace res {

constexpr const char* SAMPLE_SHOT_STAGE_NAME = "data\\lvd7\\stage3.lvd7";
constexpr const char* SAMPLE_SHOT_STAGE_FILE = "data\\lvd7\\stage3.lvd7_1010";
// Where the boss and the knight stand (cells).
constexpr int SAMPLE_BOSS_X = 15, SAMPLE_BOSS_Y = 6;
constexpr int SAMPLE_KNIGHT_X = 9, SAMPLE_KNIGHT_Y = 13;

void MakeSampleShotStage(cStageData& stage);
// The sword-type database: entry 0 a sword swung from above through the front to below.
CheckedVector<cDbSwordType> SampleSwordTypes();
// Its two pictures (pointing left, pointing right) under bmp\sword.
std::vector<SampleFile> SampleSwordPictures();

}  // namespace res

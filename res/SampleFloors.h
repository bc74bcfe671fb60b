// A sample stage of floors that act on the hero standing on them, walked from left to right: a
// floor that refuses jumps, conveyors to the right and to the left, a slow floor, a jump floor, an
// enemy whose touch hurts, a floor that heals once a second, warps the way the hero presses, and a
// goal that clears the stage into another stage file named by its path.
#pragma once
#include <cstdint>

class cStageData;

namespace res {

constexpr const char* SAMPLE_FLOORS_STAGE_FILE = "data\\lvd7\\yuka.lvd7_1010";
// The stage the goal leads to, by its path.
constexpr const char* FLOORS_NEXT_STAGE = "data\\lvd7\\stage2.lvd7";

constexpr int FLOORS_STAGE_WIDTH = 64;
constexpr int FLOORS_STAGE_HEIGHT = 15;
constexpr int FLOORS_GROUND_ROW = FLOORS_STAGE_HEIGHT - 1;
constexpr int FLOORS_HERO_X = 1;
// The hero walks 2 dots a frame (tenths of a dot per frame).
constexpr int16_t FLOORS_WALK_TENTHS = 20;
constexpr int32_t FLOORS_HERO_HP = 10;
constexpr int32_t FLOORS_HERO_JUMP_HBL = 6;

// Floors along the ground row: first and last column, effect value.
struct FloorSpan {
    int x0, x1;
    int32_t value;
};
constexpr FloorSpan FLOORS_NO_JUMP = {0, 3, 0};
constexpr FloorSpan FLOORS_CONVEYOR_RIGHT = {6, 9, 10};    // tenths of a dot a frame
constexpr FloorSpan FLOORS_CONVEYOR_LEFT = {12, 15, 5};
constexpr FloorSpan FLOORS_SLOW = {18, 21, 50};            // percent of the speed
constexpr FloorSpan FLOORS_JUMP = {24, 24, 4};             // half blocks high
// The enemy stands here and hurts by its power; the hero's touch defeats it.
constexpr int FLOORS_ENEMY_X = 33;
constexpr int32_t FLOORS_ENEMY_POWER = 4;
// The floor whose item heals the hero by this much.
constexpr int FLOORS_HEAL_X = 39;
constexpr int32_t FLOORS_HEAL_HP = 2;
// Both warps go this many half blocks the way pressed when they run; each waits this long first.
constexpr int16_t FLOORS_WARP_HBL = 4;
constexpr int16_t FLOORS_WARP_WAIT_TENTHS = 3;
// The goal item.
constexpr int FLOORS_GOAL_X = 60;

// The hero's buttons: 1 jumps, 2 gets the warp item (its command warps), 3 warps.
void MakeSampleFloorsStage(cStageData& stage);

}  // namespace res

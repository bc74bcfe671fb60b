// The sizes of the running stage's lists that numbers stored in a stage name: the play sizes its
// lists by them, and the stage loader refuses a stage holding a number that names no entry.
#pragma once

constexpr int PLAY_SIDES = 8;
constexpr int PLAY_STAGE_VARS = 1000;
// Game variables 0-1000; a save may hold more, never fewer.
constexpr int GAME_VARIABLE_COUNT = 1001;
constexpr int CHARA_TARGET_SLOTS = 4;
constexpr int CHARA_VARS = 9;          // entry 0 is never addressed
constexpr int CHARA_FLOW_GROUPS = 27;
// The activation groups of the stage characters.
constexpr int STAGE_ACTIVATION_GROUPS = 60;

// The sample game's story and challenge content: the common palette's everyday entries, the first
// world's short stage, the second world's numbered series of two stages, the two challenge
// stages, the database entries they use and the system data that turns on what a finished game
// offers (replays and their hot keys, rankings, extra lives, chosen save slots).
#pragma once
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "res/SampleBitmaps.h"

class cDatabase;
class cPalette;
class cStageData;
class cSystemData;
class cWorldStage;

namespace res {

// The first world's stage (clear flag 1): walked and jumped through to its goal, which clears the
// world. The map names it without the version suffix.
constexpr const char* SAMPLE_STORY_STAGE_NAME = "data\\lvd7\\meadow.lvd7";
constexpr const char* SAMPLE_STORY_STAGE_FILE = "data\\lvd7\\meadow.lvd7_1010";
constexpr const char* SAMPLE_STORY_STAGE_TITLE = "草原のこみち";
// Its layout, in cells: the hero's start, the gap to jump, the hopping enemy, the talking flower
// whose question stops the game, and the goal.
constexpr int SAMPLE_STORY_WIDTH = 32, SAMPLE_STORY_HEIGHT = 15;
constexpr int SAMPLE_STORY_HERO_X = 2, SAMPLE_STORY_HERO_Y = 12;
constexpr int SAMPLE_STORY_GAP_X = 11;  // columns 11 and 12 have no ground
constexpr int SAMPLE_STORY_HOPPER_X = 16;
constexpr int SAMPLE_STORY_FLOWER_X = 21;
constexpr int SAMPLE_STORY_GOAL_X = 28;
// Score of a coin; the first stage has enough of them on its way to reach the extra-life step.
constexpr int SAMPLE_COIN_SCORE = 100;
constexpr int SAMPLE_EXTRA_LIFE_SCORE = 300;
// The stage variable that keeps the answer to the flower's question (1 yes, 2 no).
constexpr int SAMPLE_ANSWER_VAR = 1;

// The second world's numbered series: the map names the first file, the stage-clear command of its
// goal leads to the second, whose goal clears the world.
constexpr const char* SAMPLE_SERIES_NAME = "data\\lvd7\\gate-1.lvd7";
constexpr const char* SAMPLE_SERIES_FILES[2] = {"data\\lvd7\\gate-1.lvd7_1010", "data\\lvd7\\gate-2.lvd7_1010"};
// The series' first stage: ground up to the spikes, which a lift crosses, and ground from the far
// column on.
constexpr int SAMPLE_GATE_SPIKES_X = 34, SAMPLE_GATE_FAR_X = 38;
// The stages of the map's other worlds, each walked and jumped through to a goal that clears the
// world; what follows the clear is the map entry's (the castle's begins a new run, the cave's
// returns to the title). The map names them without the version suffix.
enum SampleMapStage : int { SAMPLE_MAP_TOWER, SAMPLE_MAP_TOWN, SAMPLE_MAP_CASTLE, SAMPLE_MAP_CAVE, SAMPLE_MAP_EAST,
                            SAMPLE_MAP_STAGES };
constexpr const char* SAMPLE_MAP_STAGE_NAMES[SAMPLE_MAP_STAGES] = {
    "data\\lvd7\\tower.lvd7", "data\\lvd7\\town.lvd7", "data\\lvd7\\castle.lvd7", "data\\lvd7\\cave.lvd7",
    "data\\lvd7\\east.lvd7"};
constexpr const char* SAMPLE_MAP_STAGE_FILES[SAMPLE_MAP_STAGES] = {
    "data\\lvd7\\tower.lvd7_1010", "data\\lvd7\\town.lvd7_1010", "data\\lvd7\\castle.lvd7_1010",
    "data\\lvd7\\cave.lvd7_1010", "data\\lvd7\\east.lvd7_1010"};
// The cave's pit, whose fall is the way back out to the map (through the miss prompt); its goal.
constexpr int SAMPLE_CAVE_PIT_X = 9;  // columns 9 and 10 have no ground
constexpr int SAMPLE_MAP_STAGE_WIDTH = 26;
constexpr int SAMPLE_MAP_GOAL_X = SAMPLE_MAP_STAGE_WIDTH - 3;
// The castle is one screen wide and has no goal: its lord stands against the hall's end wall (its
// cell is the left one under its feet); it falls to as many hits of the hero's shot as it has HP,
// brings its score, and shatters; then its crown lies in its cell, and taking it clears the castle.
constexpr int SAMPLE_CASTLE_WIDTH = 20;
constexpr int SAMPLE_LORD_X = SAMPLE_CASTLE_WIDTH - 3, SAMPLE_LORD_Y = 13;
constexpr int SAMPLE_LORD_HP = 20;
constexpr int SAMPLE_LORD_SCORE = 1000;

// Common variables, kept with the progress. The gate's clear sets the first to 1, which opens the
// tower on the map (the cave, played as a variation, gives it 2); the castle's clear sets the
// second to 1, and the next stage played greets the new run and puts it back to 0.
constexpr int SAMPLE_TOWER_VAR = 1;
constexpr int SAMPLE_NEW_RUN_VAR = 2;

// Challenge stages 1 and 2.
constexpr const char* SAMPLE_CHALLENGE_FILES[2] = {"data\\lvd7\\c01-1.lvd7_1010", "data\\lvd7\\c02-1.lvd7_1010"};
constexpr int SAMPLE_CHALLENGE_STAGES = 2;

// Database entries (entry 0 of each list is none).
constexpr int SAMPLE_EFFECT_SPARKLE = 1;
constexpr int SAMPLE_CHARA_EFFECT_BLINK = 1;
constexpr int SAMPLE_CHARA_EFFECT_SHATTER = 2;
constexpr int SAMPLE_SCR_EFFECT_SHAKE = 1;
constexpr int SAMPLE_PICTURE_SIGN = 1;

// Appends the everyday entries to a palette: solid, deadly and floor-effect blocks; coin,
// extra-life and goal items, and the goals that speak before they clear; a hero, a walking enemy,
// an enemy shooting at random angles, a moving block to ride and the castle's lord.
void AddStoryPalette(cPalette& palette);
void MakeStoryStage(cStageData& stage);
// Stage 1 or 2 of the series.
void MakeSeriesStage(cStageData& stage, int number);
// The stage of a map world, a SampleMapStage.
void MakeMapStage(cStageData& stage, int which);
// Challenge stage 1 or 2.
void MakeChallengeStage(cStageData& stage, int number);
// The database entries the stages use beyond sounds and music.
void AddStoryDatabase(cDatabase& db);
// Replays with their hot keys, chosen save slots, rankings in story, challenge and free play, an
// extra life every few hundred points, two challenge stages, replay names by stage name.
void ApplyStorySystemData(cSystemData& system);
// The map's entries of the first two worlds.
cWorldStage StoryMapEntry();
cWorldStage SeriesMapEntry();
// The music (a Bgm number), looping while the stage lasts.
void GiveStageMusic(cStageData& stage, int32_t bgm);
// The story stages' sky behind the map, and the music as GiveStageMusic gives it.
void GiveStorySkyAndMusic(cStageData& stage, int32_t bgm);
// Writes the story and challenge stage files under data\lvd7\; files the game has stay. False when
// one could not be written.
bool WriteStoryStages();
// Makes and writes each stage file the game does not have yet, the way the story stages are
// written: the music and database numbers they name are kept.
bool WriteStagesOfSampleDatabase(std::initializer_list<std::pair<const char*, void (*)(cStageData&)>> stages);
// The effect and picture sheets the database entries name.
std::vector<SampleFile> MakeStoryPictures();

}  // namespace res

// The sample game's project data, built through the project's own records: the database files,
// the common palette, the world map, the system data and a stage with a hero, blocks, characters
// and items. Tests build on the same project.
#pragma once
#include <string>
#include <vector>

class cPalette;
class cStageData;
class cWorldMapData;

namespace res {

// The game's title, shown as the window's caption.
constexpr const char* SAMPLE_GAME_TITLE = "サンプルゲーム";

// The sample stage's path as the world map names it (the versioned search adds the suffix), and
// the file written for it.
constexpr const char* SAMPLE_STAGE_NAME = "data\\lvd7\\stage1.lvd7";
constexpr const char* SAMPLE_STAGE_FILE = "data\\lvd7\\stage1.lvd7_1010";
// A second stage that shows what stage setup builds: a group with mirrored offsets, a character
// carrying an item, blocks that appear on conditions, a time limit, and characters that summon a
// character, an item and a block.
constexpr const char* SAMPLE_STAGE2_NAME = "data\\lvd7\\stage2.lvd7";
constexpr const char* SAMPLE_STAGE2_FILE = "data\\lvd7\\stage2.lvd7_1010";

// Placed objects of the sample stage.
constexpr int SAMPLE_STAGE_WIDTH = 40;
constexpr int SAMPLE_STAGE_HEIGHT = 15;
constexpr int SAMPLE_HERO_X = 2;
constexpr int SAMPLE_HERO_Y = 12;
// An enemy walking on the left ledge (columns 8-11 of row 10).
constexpr int SAMPLE_ENEMY_X = 9;
constexpr int SAMPLE_ENEMY_Y = 9;

// The sample world map: a walled island with a lake, roads and a mountain beside the start, and
// worlds of every kind of entry, in a sea wide enough that the view, always the 20 x 15 cells around
// the cursor (9 to its left, 10 to its right, 7 above and below), stays on the map wherever on the
// island the cursor stands. Positions are cells (column, row) of the map.
constexpr int SAMPLE_ISLAND_X = 8, SAMPLE_ISLAND_Y = 6;  // the island's top-left cell
constexpr int SAMPLE_ISLAND_WIDTH = 30, SAMPLE_ISLAND_HEIGHT = 18;
constexpr int SAMPLE_MAP_WIDTH = SAMPLE_ISLAND_X + SAMPLE_ISLAND_WIDTH + 9;
constexpr int SAMPLE_MAP_HEIGHT = SAMPLE_ISLAND_Y + SAMPLE_ISLAND_HEIGHT + 6;
// The first stage (clear flag 1), replayable once cleared.
constexpr int SAMPLE_WORLD_FIRST_X = SAMPLE_ISLAND_X + 7, SAMPLE_WORLD_FIRST_Y = SAMPLE_ISLAND_Y + 8;
// A new game starts on the first stage, so the map starts that stage at once.
constexpr int SAMPLE_MAP_START_X = SAMPLE_WORLD_FIRST_X, SAMPLE_MAP_START_Y = SAMPLE_WORLD_FIRST_Y;
// The road east begins two cells west of the start, below a mountain ridge of two cells.
constexpr int SAMPLE_MAP_ROAD_X = SAMPLE_WORLD_FIRST_X - 2;
constexpr int SAMPLE_MAP_PEAK_X = SAMPLE_MAP_ROAD_X, SAMPLE_MAP_PEAK_Y = SAMPLE_WORLD_FIRST_Y - 1;
// A wall until flag 1 is set, then a stage (flag 2) that cannot be played again once cleared.
constexpr int SAMPLE_WORLD_GATE_X = SAMPLE_WORLD_FIRST_X + 2, SAMPLE_WORLD_GATE_Y = SAMPLE_WORLD_FIRST_Y;
// A stage (flag 3) while game variable 1 is at least 1 (the gate's clear sets it), else a sealed tower
// the road passes.
constexpr int SAMPLE_WORLD_TOWER_X = SAMPLE_WORLD_FIRST_X + 4, SAMPLE_WORLD_TOWER_Y = SAMPLE_WORLD_FIRST_Y;
// A stage (flag 4) that can always be played; its prompt opens on OK only.
constexpr int SAMPLE_WORLD_TOWN_X = SAMPLE_WORLD_FIRST_X - 2, SAMPLE_WORLD_TOWN_Y = SAMPLE_WORLD_FIRST_Y + 2;
// A stage (flag 5) once the best scores add up to 100, else a wall; its clear begins a new run.
constexpr int SAMPLE_WORLD_BOSS_X = SAMPLE_WORLD_FIRST_X, SAMPLE_WORLD_BOSS_Y = SAMPLE_WORLD_FIRST_Y + 2;
constexpr int SAMPLE_CASTLE_REQUIRED_TOTAL = 100;
// A stage played as a variation (flag 6, variable 1, value 2) whose clear returns to the title.
constexpr int SAMPLE_WORLD_CAVE_X = SAMPLE_WORLD_FIRST_X + 2, SAMPLE_WORLD_CAVE_Y = SAMPLE_WORLD_FIRST_Y + 2;
// A stage far in the east (flag 7), where the view has to follow the cursor.
constexpr int SAMPLE_WORLD_FAR_X = SAMPLE_ISLAND_X + 25, SAMPLE_WORLD_FAR_Y = SAMPLE_ISLAND_Y + 13;

void MakeSamplePalette(cPalette& palette);
void MakeSampleStage(cStageData& stage);
void MakeSampleStage2(cStageData& stage);
void MakeSampleWorldMap(cWorldMapData& map);

// Writes the project files under folder ("data\\" or "default\\", with its subfolders made); files
// the game already has stay. False when a file could not be written.
bool WriteSampleProjectFiles(const std::string& folder);
// The game's default\ and data\ with every project file, and the sample stages under data\.
bool WriteSampleProject();
// The writer's version, stamped into the game folder it makes. Raise it with every change of what
// the writer writes: scripts/play then replaces the sample it made before.
constexpr int SAMPLE_GAME_VERSION = 20;
constexpr const char* SAMPLE_VERSION_FILE = "SampleGame.ver";

// The version stamped into the current folder; 0 when it has none.
int ReadSampleGameVersion();
// The whole sample game in the current folder: folders, pictures, blend table, sounds and music,
// System.ini, the project data and the version stamp. A folder that this version made is left as
// it is; from any other (an older sample, or none) the writer first removes everything it writes
// (data\, default\, bmp\, wave\, bgm\, System.ini) and then writes it anew. Of user_data\, where the
// player keeps its saves and options, the writer only adds the options a player starts with
// (user_data\Option.dat) when there is none, and turns the saving of cleared plays on in the one
// kept from a sample whose System.ini turned it on at every start; note, when given, says why an
// options file it could not read stays as it was. Empty, or the path that could not be written.
std::string WriteSampleGame(std::string* note = nullptr);
// Project paths of the files WriteSampleProjectFiles writes under a folder.
std::vector<std::string> SampleProjectFiles(const std::string& folder);

}  // namespace res

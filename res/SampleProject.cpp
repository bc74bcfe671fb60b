#include "res/SampleProject.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>

#include "platform/Files.h"
#include "records/DataRecord.h"
#include "records/LabelTables.h"
#include "records/Database.h"
#include "res/SampleBitmaps.h"
#include "res/SampleDraw.h"
#include "res/SampleFloors.h"
#include "res/SampleKit.h"
#include "res/SampleModal.h"
#include "res/SampleRide.h"
#include "res/SampleScreenFx.h"
#include "res/SampleShots.h"
#include "res/SampleSounds.h"
#include "res/SampleStory.h"
#include "records/StageData.h"
#include "records/WorldMapData.h"
#include "sysdata/OptionData.h"
#include "sysdata/Paths.h"
#include "sysdata/SystemData.h"

namespace res {

namespace {

using namespace res::kit;

const char* const kDatabaseFiles[] = {"AnimeSet.dat", "Anime.dat", "Bmp_CharaExc.dat", "SwordType.dat",
                                      "Effect.dat", "CharaEffect.dat", "ScrEffect.dat", "Picture.dat",
                                      "Sound.dat", "Bgm.dat"};

// A file the game already has stays.
bool Keep(const std::string& path) { return platform::ProjectPathExists(path); }

// What the writer owns in the game folder besides the version stamp; a new version replaces it.
const char* const kWriterFolders[] = {"data", "default", "bmp", "wave", "bgm"};
constexpr const char* SYSTEM_INI = "System.ini";

// In half seconds: a replay moves on from each word that waits for OK after four seconds, so that it
// plays to its end untouched.
constexpr int32_t SAMPLE_REPLAY_MESSAGE_WAIT = 8;
// "ステージクリア時のみ": cleared plays keep their replays.
constexpr int32_t SAMPLE_REPLAY_AUTO_SAVE = 1;

// The options a player of the sample starts with, a fresh record's but for the replays. Written only
// where the game has no options file: what the player chose on the options screen stays, whatever
// the writer does later. (A System.ini key would set the option again at every start.)
bool WriteSampleOptions() {
    const char* path = PathTable[PATH_OPTION_DAT];
    if (Keep(path)) return true;
    if (!platform::IsProjectFolder("user_data")) platform::CreateProjectFolder("user_data");
    if (nDataVersion == 0) nDataVersion = DATA_VERSION;
    auto options = std::make_unique<cOptionData>();
    options->m_nReplayAutoSave = SAMPLE_REPLAY_AUTO_SAVE;
    options->m_nMessageWait = SAMPLE_REPLAY_MESSAGE_WAIT;
    return options->SaveToFile(path) != 0;
}

// The writers of these versions wrote "Replay_AutomaticSave=1" into System.ini, which turned the
// saving of cleared plays on at every start, whatever the options file held.
constexpr int FIRST_SAVING_KEY_VERSION = 5, LAST_SAVING_KEY_VERSION = 19;

// The whole file, or false when it cannot be read.
bool ReadWholeFile(const char* path, std::string& bytes) {
    FILE* fp = platform::OpenProjectFile(path, "rb");
    if (!fp) return false;
    bytes.clear();
    char block[4096];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, fp)) > 0) bytes.append(block, n);
    const bool read = !std::ferror(fp);
    std::fclose(fp);
    return read;
}

// Replacing a sample whose System.ini turned the saving of cleared plays on: the options file the
// player kept never decided it, so the option is turned on there as the key turned it on, every other
// byte as it was. A file that cannot be read stays as it is, and note says so. False when the file
// could not be written.
bool KeepClearedPlaysSaved(std::string* note) {
    const char* path = PathTable[PATH_OPTION_DAT];
    if (!Keep(path)) return true;  // the sample's own options come later
    if (nDataVersion == 0) nDataVersion = DATA_VERSION;
    auto options = std::make_unique<cOptionData>();
    std::string bytes;
    long at = -1;
    if (options->LoadFromFile(path) && ReadWholeFile(path, bytes))
        at = StoredFieldOffset(*options, &options->m_nReplayAutoSave, bytes);
    if (at < 0) {
        if (note)
            *note = std::string(path) +
                    " cannot be read (damaged or cut short), so it stays as it is: the sample no longer turns "
                    "OPTIONS → リプレイ自動保存 on at every start; choose ステージクリア時のみ there to keep "
                    "the replays of cleared plays";
        return true;
    }
    const int32_t on = SAMPLE_REPLAY_AUTO_SAVE;
    std::memcpy(bytes.data() + at, &on, sizeof on);
    return platform::WriteFileSafely(path, bytes.data(), bytes.size());
}

template <typename T>
bool WriteDbList(const std::string& path, CheckedVector<T>& list) {
    if (Keep(path)) return true;
    return WriteDataFile(path, [&](FILE* fp) { return WriteList(fp, list); }) != 0;
}

cItemData ValueItem(const char* name, int16_t graphic, int16_t valueA) {
    cItemData i;
    i.m_strName = name;
    i.m_sGraphic = graphic;
    i.m_sItemValueA = valueA;
    return i;
}

// Flow pieces of the sample characters.
constexpr int32_t TURN_AWAY_FROM_TARGET_1 = 3;

// The hero walks with the arrows and jumps on the first button, higher while it is held.
void GiveHeroFlows(cCharaTemplate& hero) {
    hero.m_vFlow.clear();
    hero.m_vFlow.push_back(KeyFlow(KEY_LEFT, 1, Walk(KIND_STRAIGHT, DIRECTION_LEFT, 20, 1)));
    hero.m_vFlow.push_back(KeyFlow(KEY_RIGHT, 1, Walk(KIND_STRAIGHT, DIRECTION_RIGHT, 20, 1)));
    hero.m_vFlow.push_back(KeyFlow(KEY_BUTTON1, 0, Jump(JUMP_WHILE_HELD, HERO_JUMP_HEIGHT_HBL)));
}

// The enemy walks along its ledge, turning at its ends, and turns away from the hero that touches it.
void GiveEnemyFlows(cCharaTemplate& enemy) {
    cCmdRecord turn = Command(KIND_TURN, 0);
    turn.m_vParam[0] = TURN_AWAY_FROM_TARGET_1;
    enemy.m_vFlow.clear();
    enemy.m_vFlow.push_back(Flow(TRIGGER_ALWAYS, {Walk(KIND_GROUND_TURN, 0, 10, 10)}));
    enemy.m_vFlow.push_back(Flow(TRIGGER_TOUCH_CHARA, {turn}));
}

// A block shown while stage variable var holds value.
cBlockData ConditionalBlock(const char* name, int16_t graphic, int16_t var, int32_t value) {
    cBlockData b = Block(name, graphic, 1);
    cCond c;
    c.m_nKind = 2;
    c.m_nLeftVar = var;
    c.m_nConst = value;
    b.m_vCond.assign(1, c);
    return b;
}

// A summon command of kind (block, character or item summon) for entry number of the stage
// palette, lasting time tenths of a second.
cCmdRecord Summon(int kind, int16_t number, int16_t time) {
    cCmdRecord c;
    c.m_nKind = static_cast<uint8_t>(kind);
    c.m_nTimeBase = time;
    NewEdShot(c.m_pShot);
    cEdShot& shot = *c.m_pShot;
    shot.m_nCount = 1;
    shot.m_nPalette = 1;
    shot.m_nPaletteEntry = number;
    shot.m_nOffsetY = -32;
    c.Validate();
    return c;
}

}  // namespace

void MakeSamplePalette(cPalette& palette) {
    StartPalette(palette);
    palette.m_vBlock.push_back(Block("レンガ", 3, 1));
    palette.m_vBlock.push_back(Block("トゲ", 4, 2));
    palette.m_vChara.push_back(Chara("スライム", 30, OPERATOR_COMPUTER, 3));
    palette.m_vItem.push_back(ValueItem("回復", 2, 10));
    AddStoryPalette(palette);
}

void MakeSampleStage(cStageData& stage) {
    BeginStage(stage, "はじまりの草原", SAMPLE_STAGE_WIDTH, SAMPLE_STAGE_HEIGHT);
    GiveStorySkyAndMusic(stage, SAMPLE_BGM_STAGE1);
    cPalette& p = stage.m_Palette;
    p.m_vBlock.push_back(Block("地面", 1, 1));
    p.m_vBlock.push_back(Block("足場", 2, 1));
    p.m_vChara.push_back(Chara("主人公", 1, OPERATOR_PLAYER, 10));
    p.m_vChara.push_back(Chara("敵", 16, OPERATOR_COMPUTER, 2));
    GiveHeroFlows(p.m_vChara[1]);
    GiveEnemyFlows(p.m_vChara[2]);
    p.m_vItem.push_back(ValueItem("コイン", 1, 1));

    // The ground, with a gap to jump at columns 18 and 19.
    PlaceBlocks(stage, 1, 0, 17, SAMPLE_STAGE_HEIGHT - 1);
    PlaceBlocks(stage, 1, 20, SAMPLE_STAGE_WIDTH - 1, SAMPLE_STAGE_HEIGHT - 1);
    PlaceBlocks(stage, 2, 8, 11, 10);
    PlaceBlocks(stage, 2, 24, 27, 9);

    PlaceChara(stage, 1, SAMPLE_HERO_X, SAMPLE_HERO_Y);
    // Enemies on the ground before the gap and on both ledges.
    for (const auto& [x, y] : {std::pair{14, SAMPLE_STAGE_HEIGHT - 2}, std::pair{SAMPLE_ENEMY_X, SAMPLE_ENEMY_Y},
                               std::pair{25, 8}})
        PlaceChara(stage, 2, x, y);
    for (int x : {9, 10, 25, 26}) PlaceItem(stage, 1, x, 8);
}

void MakeSampleStage2(cStageData& stage) {
    constexpr int kWidth = 48, kHeight = 15, kGround = kHeight - 1;
    BeginStage(stage, "ふたつめの丘", kWidth, kHeight);
    GiveStorySkyAndMusic(stage, SAMPLE_BGM_STAGE1);
    stage.m_bTimeLimit = 1;
    stage.m_nTimeLimit = 150;

    cPalette& p = stage.m_Palette;
    p.m_vBlock.push_back(Block("地面", 1, 1));                       // 1
    p.m_vBlock.push_back(ConditionalBlock("閉じた扉", 5, 0, 0));     // 2: while S0 = 0
    p.m_vBlock.push_back(ConditionalBlock("開いた橋", 2, 0, 1));     // 3: once S0 = 1
    p.m_vBlock.push_back(Block("召喚の足場", 2, 1));                 // 4
    p.m_vChara.push_back(Chara("主人公", 1, OPERATOR_PLAYER, 10));   // 1
    p.m_vChara.push_back(Chara("こうもり", 18, OPERATOR_COMPUTER, 1));  // 2
    p.m_vChara.push_back(Chara("宝持ち", 16, OPERATOR_COMPUTER, 3));   // 3
    p.m_vChara.push_back(Chara("召喚士", 20, OPERATOR_COMPUTER, 5));   // 4
    p.m_vChara.push_back(Chara("しもべ", 16, OPERATOR_COMPUTER, 1));   // 5
    p.m_vItem.push_back(ValueItem("コイン", 1, 0));                        // 1
    p.m_vItem.push_back(ValueItem("宝石", 3, 0));                          // 2

    // Three bats flying in a row to the left of the first, the way they face.
    cCharaTemplate& bats = p.m_vChara[2];
    bats.m_cFlying = 1;
    bats.m_cDirection = 1;
    bats.m_cCloneCount = 2;
    bats.m_sOffsetStepX = 40;
    bats.m_cMirrorOffsetX = 1;
    // Every few seconds the summoner calls a servant, puts a coin above itself and toggles a
    // stepping block above that.
    cFlow summons;
    summons.m_vCmd.push_back(Summon(CMD_SUMMON_CHARA, 5, 30));
    summons.m_vCmd.push_back(Summon(CMD_SUMMON_ITEM, 1, 30));
    summons.m_vCmd.push_back(Summon(CMD_SUMMON_BLOCK, 4, 30));
    summons.m_vCmd[0].m_pShot->m_bLifetime = 1;
    summons.m_vCmd[0].m_pShot->m_nLifetime = 100;
    summons.m_vCmd[1].m_pShot->m_bLifetime = 1;
    summons.m_vCmd[1].m_pShot->m_nLifetime = 50;
    summons.m_vCmd[2].m_pShot->m_nOffsetY = -96;
    summons.m_vCmd[2].m_pShot->m_nBlockMode = 2;
    p.m_vChara[4].m_vFlow.assign(1, summons);

    PlaceBlocks(stage, 1, 0, kWidth - 1, kGround);
    for (int y = kGround - 3; y < kGround; ++y) PlaceBlock(stage, 2, 20, y);
    PlaceBlocks(stage, 3, 28, 31, 9);

    PlaceChara(stage, 1, 2, kGround - 1);
    PlaceChara(stage, 2, 16, 6);
    PlaceChara(stage, 3, 12, kGround - 1);
    stage.m_vPlacedChara.back().m_nHeldItem = 0;   // carries the jewel, placed item 0
    PlaceChara(stage, 4, 36, kGround - 1);
    PlaceItem(stage, 2, 12, kGround - 1);
    for (int x : {6, 7, 8}) PlaceItem(stage, 1, x, 10);
}

namespace {

// Terrain kinds of the sample map.
enum SampleTerrain : int32_t {
    TERRAIN_GRASS, TERRAIN_MOUNTAIN, TERRAIN_WATER, TERRAIN_ROAD, TERRAIN_ROAD_DOWN, TERRAIN_FOREST, TERRAIN_SEA,
    TERRAIN_ROAD_BEND
};

cWorldTerrain Terrain(const char* name, int32_t chip, int32_t impassable) {
    cWorldTerrain t;
    t.m_strName = name;
    t.m_nTile = chip;
    t.m_bImpassable = impassable;
    return t;
}

cWorldStage MapStage(const char* title, int32_t clearFlag, int32_t icon, const char* stage) {
    cWorldStage s;
    s.m_nKind = 0;
    s.m_strText = title;
    s.m_nClearFlag = clearFlag;
    s.m_nIcon = icon;
    s.m_strStageFile = stage;
    return s;
}

cWorldStage MapEntry(int32_t kind, int32_t icon) {
    cWorldStage s;
    s.m_nKind = kind;
    s.m_nIcon = icon;
    return s;
}

cWorld World(const char* name, int32_t x, int32_t y, std::initializer_list<cWorldStage> entries) {
    cWorld w;
    w.m_strName = name;
    w.m_nX = x;
    w.m_nY = y;
    w.m_vStage.assign(entries.begin(), entries.end());
    return w;
}

}  // namespace

void MakeSampleWorldMap(cWorldMapData& map) {
    map.SetDefaults();
    map.SetSize(SAMPLE_MAP_WIDTH, SAMPLE_MAP_HEIGHT);
    map.m_nStartX = SAMPLE_MAP_START_X;
    map.m_nStartY = SAMPLE_MAP_START_Y;
    map.m_bPictureShown = 1;
    map.m_strPicture = "bmp\\WorldBack.bmp";
    map.m_vTerrain = {Terrain("草原", SAMPLE_CHIP_GRASS, 0), Terrain("山", SAMPLE_CHIP_MOUNTAIN, 1),
                      Terrain("湖", SAMPLE_CHIP_WATER, 1),   Terrain("道", SAMPLE_CHIP_ROAD_H, 0),
                      Terrain("道", SAMPLE_CHIP_ROAD_V, 0),  Terrain("森", SAMPLE_CHIP_FOREST, 0),
                      Terrain("海", SAMPLE_CHIP_WATER, 1),   Terrain("道", SAMPLE_CHIP_ROAD_WEST_SOUTH, 0)};
    // The sea, and the island in it ringed by mountains; (ix, iy) are cells of the island.
    for (int32_t y = 0; y < map.m_nHeight; ++y)
        for (int32_t x = 0; x < map.m_nWidth; ++x) map.Cell(x, y) = TERRAIN_SEA;
    auto island = [&](int32_t ix, int32_t iy) -> int32_t& { return map.Cell(SAMPLE_ISLAND_X + ix, SAMPLE_ISLAND_Y + iy); };
    for (int32_t iy = 0; iy < SAMPLE_ISLAND_HEIGHT; ++iy) {
        for (int32_t ix = 0; ix < SAMPLE_ISLAND_WIDTH; ++ix) {
            const bool edge = ix == 0 || iy == 0 || ix == SAMPLE_ISLAND_WIDTH - 1 || iy == SAMPLE_ISLAND_HEIGHT - 1;
            island(ix, iy) = edge ? TERRAIN_MOUNTAIN : TERRAIN_GRASS;
        }
    }
    for (int32_t x = SAMPLE_MAP_ROAD_X; x <= SAMPLE_WORLD_FAR_X; ++x) map.Cell(x, SAMPLE_MAP_START_Y) = TERRAIN_ROAD;
    map.Cell(SAMPLE_WORLD_FAR_X, SAMPLE_MAP_START_Y) = TERRAIN_ROAD_BEND;
    for (int32_t y = SAMPLE_MAP_START_Y + 1; y <= SAMPLE_WORLD_FAR_Y; ++y) map.Cell(SAMPLE_WORLD_FAR_X, y) = TERRAIN_ROAD_DOWN;
    map.Cell(SAMPLE_MAP_PEAK_X, SAMPLE_MAP_PEAK_Y) = TERRAIN_MOUNTAIN;
    map.Cell(SAMPLE_MAP_PEAK_X + 1, SAMPLE_MAP_PEAK_Y) = TERRAIN_MOUNTAIN;
    for (int32_t iy = 3; iy <= 5; ++iy)
        for (int32_t ix = 13; ix <= 17; ++ix) island(ix, iy) = TERRAIN_WATER;
    for (int32_t iy = 11; iy <= 15; ++iy)
        for (int32_t ix = 14; ix <= 20; ++ix) island(ix, iy) = TERRAIN_FOREST;

    cWorldStage gate = SeriesMapEntry();
    cWorldStage tower = MapStage("風の塔", 3, SAMPLE_ICON_TOWER, SAMPLE_MAP_STAGE_NAMES[SAMPLE_MAP_TOWER]);
    tower.m_nVariable = SAMPLE_TOWER_VAR;
    tower.m_nValue = 1;
    tower.m_nOperator = 2;  // at least
    tower.m_bReplayable = 1;
    cWorldStage town = MapStage("いつでも広場", 4, SAMPLE_ICON_TOWN, SAMPLE_MAP_STAGE_NAMES[SAMPLE_MAP_TOWN]);
    town.m_bConfirmOnKey = 1;
    town.m_bReplayable = 1;
    cWorldStage boss = MapStage("魔王の城", 5, SAMPLE_ICON_BOSS, SAMPLE_MAP_STAGE_NAMES[SAMPLE_MAP_CASTLE]);
    boss.m_nRequiredTotal = SAMPLE_CASTLE_REQUIRED_TOTAL;
    boss.m_nStored = 1;  // after the clear: a new run
    cWorldStage cave = MapStage("裏の洞窟", 6, SAMPLE_ICON_CAVE, SAMPLE_MAP_STAGE_NAMES[SAMPLE_MAP_CAVE]);
    cave.m_bVariation = 1;
    cave.m_nVariationKey1 = 1;
    cave.m_nVariationKey2 = 2;
    cave.m_nStored = 2;  // after the clear: the title
    cWorldStage first = StoryMapEntry();
    cWorldStage far = MapStage("東の果て", 7, SAMPLE_ICON_STAR, SAMPLE_MAP_STAGE_NAMES[SAMPLE_MAP_EAST]);
    far.m_bReplayable = 1;
    map.m_vNode = {World("はじまりの草原", SAMPLE_WORLD_FIRST_X, SAMPLE_WORLD_FIRST_Y, {first}),
                   World("石の門", SAMPLE_WORLD_GATE_X, SAMPLE_WORLD_GATE_Y, {gate, MapEntry(2, SAMPLE_ICON_GATE)}),
                   World("風の塔", SAMPLE_WORLD_TOWER_X, SAMPLE_WORLD_TOWER_Y, {tower, MapEntry(1, SAMPLE_ICON_SEALED_TOWER)}),
                   World("いつでも広場", SAMPLE_WORLD_TOWN_X, SAMPLE_WORLD_TOWN_Y, {town}),
                   World("魔王の城", SAMPLE_WORLD_BOSS_X, SAMPLE_WORLD_BOSS_Y, {boss, MapEntry(2, SAMPLE_ICON_GATE)}),
                   World("裏の洞窟", SAMPLE_WORLD_CAVE_X, SAMPLE_WORLD_CAVE_Y, {cave}),
                   World("東の果て", SAMPLE_WORLD_FAR_X, SAMPLE_WORLD_FAR_Y, {far})};
}

std::vector<std::string> SampleProjectFiles(const std::string& folder) {
    std::vector<std::string> files;
    for (const char* name : kDatabaseFiles) files.push_back(folder + "database\\" + name);
    files.push_back(folder + "CommonPalette.cpal7");
    files.push_back(folder + "WorldMap.dat");
    files.push_back(folder + "System.dat");
    return files;
}

bool WriteSampleProjectFiles(const std::string& folder) {
    if (nDataVersion == 0) nDataVersion = DATA_VERSION;
    for (std::string dir : {folder, folder + "database"}) {
        if (!dir.empty() && dir.back() == '\\') dir.pop_back();
        if (!platform::IsProjectFolder(dir)) platform::CreateProjectFolder(dir);
    }
    std::vector<std::string> files = SampleProjectFiles(folder);
    cDatabase db;
    const std::vector<SampleNamedFile> sounds = SampleDatabaseSounds(), music = SampleMusicList();
    db.m_vSound.assign(sounds.size(), cDbSound());
    for (size_t i = 0; i < sounds.size(); ++i) {
        db.m_vSound[i].m_strName = sounds[i].name;
        db.m_vSound[i].m_strFile = sounds[i].file;
    }
    db.m_vBgm.assign(music.size(), cDbBgm());
    for (size_t i = 0; i < music.size(); ++i) {
        db.m_vBgm[i].m_strName = music[i].name;
        db.m_vBgm[i].m_strFile = music[i].file;
    }
    AddStoryDatabase(db);
    db.m_vSwordType = SampleSwordTypes();
    AddSampleDrawDatabase(db);
    AddSampleScreenFxDatabase(db);
    bool ok = WriteDbList(files[0], db.m_vAnimeSet) && WriteDbList(files[1], db.m_vAnime) &&
              WriteDbList(files[2], db.m_vBmpCharaExc) && WriteDbList(files[3], db.m_vSwordType) &&
              WriteDbList(files[4], db.m_vEffect) && WriteDbList(files[5], db.m_vCharaEffect) &&
              WriteDbList(files[6], db.m_vScrEffect) && WriteDbList(files[7], db.m_vPicture) &&
              WriteDbList(files[8], db.m_vSound) && WriteDbList(files[9], db.m_vBgm);
    cPalette palette;
    MakeSamplePalette(palette);
    auto map = std::make_unique<cWorldMapData>();
    MakeSampleWorldMap(*map);
    if (!ok || (!Keep(files[10]) && !palette.SaveToFile(files[10])) ||
        (!Keep(files[11]) && !map->SaveToFile(files[11])))
        return false;
    if (Keep(files[12])) return true;
    auto system = std::make_unique<cSystemData>();
    // The system data clears music numbers beyond the game's Bgm list when it is saved: the list
    // it checks against is the global one, so it holds the sample's list meanwhile.
    struct BgmListInPlace {
        CheckedVector<cDbBgm> saved = g_Database.m_vBgm;
        ~BgmListInPlace() { g_Database.m_vBgm = saved; }
    } bgmInPlace;
    g_Database.m_vBgm = db.m_vBgm;
    system->m_strGameTitle = SAMPLE_GAME_TITLE;
    // A player of the sample can pause it with Space.
    system->m_bPauseEnabled = 1;
    // Nothing in the play raises the stage score: its counter would stand still. The score counter
    // shows what the coins and defeated enemies bring.
    system->m_vStatusItems[1].m_bShow = 0;
    const std::vector<std::string> systemSounds = SampleSystemSoundFiles();
    system->m_vSystemSounds.assign(systemSounds.begin(), systemSounds.end());
    const std::vector<int32_t> screenMusic = SampleScreenMusic();
    system->m_vScreenBgm.assign(screenMusic.begin(), screenMusic.end());
    system->m_vScreenBgmLoop.assign(screenMusic.size(), 1);
    ApplyStorySystemData(*system);
    return system->SaveToFile(files[12]) != 0;
}

bool WriteSampleProject() {
    if (!WriteSampleProjectFiles("default\\") || !WriteSampleProjectFiles("data\\")) return false;
    if (!platform::IsProjectFolder("data\\lvd7")) platform::CreateProjectFolder("data\\lvd7");
    if (!WriteStoryStages()) return false;
    // Every stage names music and database entries of the game's lists.
    return WriteStagesOfSampleDatabase({{SAMPLE_STAGE_FILE, MakeSampleStage},
                                        {SAMPLE_RIDE_STAGE_FILE, MakeSampleRideStage},
                                        {SAMPLE_SHOT_STAGE_FILE, MakeSampleShotStage},
                                        {SAMPLE_MODAL_STAGE_FILE, MakeSampleModalStage},
                                        {SAMPLE_SCREENFX_STAGE_FILE, MakeSampleScreenFxStage},
                                        {SAMPLE_DRAW_STAGE_FILE, MakeSampleDrawStage},
                                        {SAMPLE_STAGE2_FILE, MakeSampleStage2},
                                        {SAMPLE_FLOORS_STAGE_FILE, MakeSampleFloorsStage}});
}

int ReadSampleGameVersion() {
    FILE* fp = platform::OpenProjectFile(SAMPLE_VERSION_FILE, "rb");
    if (!fp) return 0;
    char text[16] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, fp);
    std::fclose(fp);
    return n > 0 ? std::atoi(text) : 0;
}

std::string WriteSampleGame(std::string* note) {
    const int before = ReadSampleGameVersion();
    if (before == SAMPLE_GAME_VERSION && platform::IsProjectFolder("data"))
        return WriteSampleOptions() ? "" : PathTable[PATH_OPTION_DAT];
    // While the stamp still says which writer made the folder: a writer stopped half-way does it again.
    if (before >= FIRST_SAVING_KEY_VERSION && before <= LAST_SAVING_KEY_VERSION && !KeepClearedPlaysSaved(note))
        return PathTable[PATH_OPTION_DAT];
    // Another writer's sample, or none: the stamp goes first, so a folder left half-written is
    // never taken for a current one. The player's saves under user_data\ stay.
    auto gone = [](const char* path, bool folder) {
        if (!platform::ProjectPathExists(path)) return true;
        return folder ? platform::DeleteProjectFolderTree(path) : platform::DeleteProjectFile(path);
    };
    if (!gone(SAMPLE_VERSION_FILE, false)) return SAMPLE_VERSION_FILE;
    for (const char* folder : kWriterFolders)
        if (!gone(folder, true)) return folder;
    if (!gone(SYSTEM_INI, false)) return SYSTEM_INI;

    for (const std::string& folder : SampleGameFolders()) {
        if (!platform::IsProjectFolder(folder)) platform::CreateProjectFolder(folder);
    }
    std::vector<SampleFile> files = MakeSampleBitmaps();
    for (SampleFile& f : MakeSampleDrawBitmaps()) files.push_back(std::move(f));
    files.push_back(MakeSampleBlendTable());
    for (SampleFile& f : SampleSwordPictures()) files.push_back(std::move(f));
    for (SampleFile& f : MakeSampleSounds()) files.push_back(std::move(f));
    for (SampleFile& f : MakeStoryPictures()) files.push_back(std::move(f));
    for (const SampleFile& f : files) {
        if (!platform::WriteFileSafely(f.path, f.bytes.data(), f.bytes.size())) return f.path;
    }
    nDataVersion = DATA_VERSION;
    // Played in a window, without the drawing-mode question and without the frame counter.
    static const char kSystemIni[] = "Direct3D=1\r\nWindowMode=1\r\nShowFps=0\r\nExit\r\n";
    if (!platform::WriteFileSafely(SYSTEM_INI, kSystemIni, sizeof kSystemIni - 1)) return SYSTEM_INI;
    if (!WriteSampleProject()) return "data";
    if (!WriteSampleOptions()) return PathTable[PATH_OPTION_DAT];
    const std::string stamp = std::to_string(SAMPLE_GAME_VERSION) + "\r\n";
    if (!platform::WriteFileSafely(SAMPLE_VERSION_FILE, stamp.data(), stamp.size())) return SAMPLE_VERSION_FILE;
    return "";
}

}  // namespace res

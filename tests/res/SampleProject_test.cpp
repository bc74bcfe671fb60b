#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/SystemIni.h"
#include "platform/Files.h"
#include "records/Database.h"
#include "res/SampleFloors.h"
#include "res/SampleProject.h"
#include "records/StageData.h"
#include "records/WorldMapData.h"
#include "res/SampleSounds.h"
#include "res/SampleStory.h"
#include "support/SampleGame.h"
#include "support/ScratchFolder.h"
#include "sysdata/OptionData.h"
#include "sysdata/SystemData.h"

namespace {

class SampleGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        nDataVersion = DATA_VERSION;
        m_savedBgm = g_Database.m_vBgm;
    }
    void TearDown() override { g_Database.m_vBgm = m_savedBgm; }

    CheckedVector<cDbBgm> m_savedBgm;
};

TEST_F(SampleGameTest, SystemDataAndDatabaseNameTheSoundsAndMusicWritten) {
    testsupport::ScratchFolder folder;
    ASSERT_EQ(res::WriteSampleGame(), "");
    for (const std::string base : {"data\\", "default\\"}) {
        SCOPED_TRACE(base);
        CheckedVector<cDbSound> sounds(1);
        ASSERT_EQ(LoadDbList(sounds, base + "database\\Sound.dat"), 1);
        ASSERT_EQ(sounds.size(), static_cast<size_t>(res::SAMPLE_SOUND_KINDS));
        EXPECT_EQ(sounds[0].m_strFile, "");
        for (size_t k = 1; k < sounds.size(); ++k) {
            EXPECT_FALSE(sounds[k].m_strName.empty()) << k;
            EXPECT_TRUE(platform::ProjectPathExists(sounds[k].m_strFile)) << sounds[k].m_strFile;
        }
        ASSERT_EQ(LoadDbList(g_Database.m_vBgm, base + "database\\Bgm.dat"), 1);
        ASSERT_EQ(g_Database.m_vBgm.size(), static_cast<size_t>(res::SAMPLE_BGM_KINDS));
        for (size_t k = 1; k < g_Database.m_vBgm.size(); ++k) {
            EXPECT_EQ(g_Database.m_vBgm[k].m_nVolume, 100);
            EXPECT_TRUE(platform::ProjectPathExists(g_Database.m_vBgm[k].m_strFile)) << g_Database.m_vBgm[k].m_strFile;
        }

        // Read with the Bgm list in place: music numbers beyond it would be cleared at load.
        auto system = std::make_unique<cSystemData>();
        ASSERT_EQ(system->LoadFromFile(base + "System.dat"), 1);
        ASSERT_EQ(system->m_vSystemSounds.size(), static_cast<size_t>(SYSTEM_SOUND_COUNT));
        const std::vector<std::string> expected = res::SampleSystemSoundFiles();
        for (int slot = 0; slot < SYSTEM_SOUND_COUNT; ++slot) {
            EXPECT_EQ(system->m_vSystemSounds[slot], expected[slot]);
            EXPECT_TRUE(platform::ProjectPathExists(system->m_vSystemSounds[slot])) << slot;
        }
        ASSERT_EQ(system->m_vScreenBgm.size(), static_cast<size_t>(SCREEN_BGM_COUNT));
        for (int screen = 0; screen < SCREEN_BGM_COUNT; ++screen) {
            EXPECT_EQ(system->m_vScreenBgm[screen], res::SampleScreenMusic()[screen]);
            EXPECT_EQ(system->m_vScreenBgmLoop[screen], 1);
        }
        EXPECT_EQ(g_Database.m_vBgm[system->m_vScreenBgm[0]].m_strFile, "bgm\\Title.ogg");
    }
}

TEST_F(SampleGameTest, AnotherWritersFolderIsReplacedAndItsSavesKept) {
    const std::string current = std::to_string(res::SAMPLE_GAME_VERSION) + "\r\n";
    struct Case {
        const char* name;
        const char* stamp;  // null: none
        bool replaced;
    };
    const Case kCases[] = {
        {"made before the stamp existed", nullptr, true},
        {"an older writer", "1\r\n", true},
        {"this writer", current.c_str(), false},
    };
    // One folder through the cases, this writer's own last: each case starts from a current sample.
    testsupport::ScratchFolder folder;
    ASSERT_EQ(res::WriteSampleGame(), "");
    EXPECT_EQ(folder.ReadFile(res::SAMPLE_VERSION_FILE), current);
    const std::string title = folder.ReadFile("bmp/Title.bmp");
    const std::string stage = folder.ReadFile("data/lvd7/stage1.lvd7_1010");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // What the other writer left, and what the player saved since.
        folder.WriteFile("bmp/Title.bmp", "old title");
        folder.WriteFile("data/lvd7/stage9.lvd7_1010", "a stage this writer no longer makes");
        folder.WriteFile("wave/Old.wav", "old");
        folder.WriteFile("System.ini", "WindowMode=0\r\n");
        folder.WriteFile("user_data/story/Story01.dat", "slot 1");
        folder.WriteFile("user_data/rcd7/replay.rcd7", "a replay");
        folder.WriteFile("user_data/Option.dat", "options");
        std::filesystem::remove(std::filesystem::path(folder.Path()) / res::SAMPLE_VERSION_FILE);
        if (c.stamp) folder.WriteFile(res::SAMPLE_VERSION_FILE, c.stamp);
        platform::ForgetFolderListings();

        ASSERT_EQ(res::WriteSampleGame(), "");
        EXPECT_EQ(folder.ReadFile(res::SAMPLE_VERSION_FILE), current);
        if (c.replaced) {
            EXPECT_EQ(folder.ReadFile("bmp/Title.bmp"), title);
            EXPECT_EQ(folder.ReadFile("data/lvd7/stage1.lvd7_1010"), stage);
            EXPECT_EQ(folder.ReadFile("data/lvd7/stage9.lvd7_1010"), "<missing>");
            EXPECT_EQ(folder.ReadFile("wave/Old.wav"), "<missing>");
            EXPECT_EQ(folder.ReadFile("System.ini"), "Direct3D=1\r\nWindowMode=1\r\nShowFps=0\r\nExit\r\n");
        } else {
            EXPECT_EQ(folder.ReadFile("bmp/Title.bmp"), "old title");
            EXPECT_EQ(folder.ReadFile("wave/Old.wav"), "old");
            EXPECT_EQ(folder.ReadFile("System.ini"), "WindowMode=0\r\n");
        }
        EXPECT_EQ(folder.ReadFile("user_data/story/Story01.dat"), "slot 1");
        EXPECT_EQ(folder.ReadFile("user_data/rcd7/replay.rcd7"), "a replay");
        EXPECT_EQ(folder.ReadFile("user_data/Option.dat"), "options");
        platform::ForgetFolderListings();
    }
}

// A player of the sample starts with cleared plays saved as replays ("ステージクリア時のみ") and with
// replays that move on from each word after four seconds, the options screen lists both settings,
// and nothing overrides the player's own choice: System.ini names neither, and the writer, run again
// (as every start of the sample runs it), keeps the options file the player saved. Without one, it
// writes the sample's again.
TEST_F(SampleGameTest, ReplaysAreSavedAndMoveOnFromWordsByDefaultAndThePlayersOwnChoicesStay) {
    testsupport::ScratchFolder folder;
    ASSERT_EQ(res::WriteSampleGame(), "");
    const cOptionData fresh;
    auto options = std::make_unique<cOptionData>();
    ASSERT_EQ(options->LoadFromFile("user_data\\Option.dat"), 1);
    EXPECT_EQ(options->m_nReplayAutoSave, 1);
    EXPECT_STREQ(OptionWaitLabel(options->m_nMessageWait), "4.0");
    EXPECT_EQ(options->m_nBgmVolume, fresh.m_nBgmVolume);
    EXPECT_EQ(options->m_nSeVolume, fresh.m_nSeVolume);
    EXPECT_EQ(options->m_strFixedName, fresh.m_strFixedName);
    EXPECT_EQ(options->m_nReplayOrder, fresh.m_nReplayOrder);

    auto system = std::make_unique<cSystemData>();
    ASSERT_EQ(system->LoadFromFile("data\\System.dat"), 1);
    EXPECT_EQ(system->m_vReplaySaveLabels[options->m_nReplayAutoSave], "ステージクリア時のみ");
    EXPECT_EQ(system->m_vOptionMenu[OPTION_MENU_REPLAY_AUTOSAVE].m_bEnable, 1);
    EXPECT_EQ(system->m_vOptionMenu[OPTION_MENU_MESSAGE_WAIT].m_bEnable, 1);
    cSystemIni ini;
    SetSystemIniDefaults(ini, system->m_vIniKeys);
    ASSERT_EQ(LoadSystemIni("System.ini", ini, system->m_vIniKeys), 1);
    EXPECT_EQ(ini.m_bReplayAutoSaveGiven, 0);
    EXPECT_EQ(ini.m_bReplayMsgProgressGiven, 0);

    options->m_nReplayAutoSave = 0;
    options->m_nMessageWait = OPTION_WAIT_OFF;
    ASSERT_EQ(options->SaveToFile("user_data\\Option.dat"), 1);
    ASSERT_EQ(res::WriteSampleGame(), "");
    ASSERT_EQ(options->LoadFromFile("user_data\\Option.dat"), 1);
    EXPECT_EQ(options->m_nReplayAutoSave, 0);
    EXPECT_EQ(options->m_nMessageWait, OPTION_WAIT_OFF);

    std::filesystem::remove(std::filesystem::path(folder.Path()) / "user_data" / "Option.dat");
    platform::ForgetFolderListings();
    ASSERT_EQ(res::WriteSampleGame(), "");
    ASSERT_EQ(options->LoadFromFile("user_data\\Option.dat"), 1);
    EXPECT_EQ(options->m_nReplayAutoSave, 1);
    EXPECT_STREQ(OptionWaitLabel(options->m_nMessageWait), "4.0");
}

// A sample of versions 5 to 19 saved cleared plays as replays by its System.ini's key, which turned
// the option on at every start whatever the options file held; that key is gone. Replacing such a
// sample, the writer program turns the option on ("ステージクリア時のみ") in the options file the
// player kept, every other option as it was. Where no key overrode the file (before version 5, or
// "自動保存しない" chosen under version 20 or later) the file stays as it is; so does one the writer
// cannot read, and it says so.
TEST_F(SampleGameTest, AnUpgradeTurnsOnTheSavingOfClearedPlaysWhereTheOldSystemIniDid) {
    struct Case {
        const char* name;
        int version;
        const char* systemIni;
        size_t cut;  // bytes cut from the end of the options file
        bool turnedOn;
    };
    const std::string currentIni = "Direct3D=1\r\nWindowMode=1\r\nShowFps=0\r\nExit\r\n";
    const Case kCases[] = {
        {"version 19", 19, testsupport::kVersion19SystemIni, 0, true},
        {"version 5, the first with the key", 5, "Direct3D=1\r\nWindowMode=1\r\nReplay_AutomaticSave=1\r\nExit\r\n",
         0, true},
        {"version 4, before the key", 4, "Direct3D=1\r\nWindowMode=1\r\nExit\r\n", 0, false},
        {"version 20, 自動保存しない chosen", 20, currentIni.c_str(), 0, false},
        {"version 19, the options file cut short", 19, testsupport::kVersion19SystemIni, 2, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        testsupport::ScratchFolder folder;
        ASSERT_EQ(testsupport::WriteSampleGame(), "");
        // Every option away from a fresh record's, the saving of cleared plays off.
        cOptionData options;
        options.m_bJoyScan = 0;
        options.m_nHbtNo = 5;
        options.m_nBgmVolume = 3;
        options.m_nSeVolume = 10;
        options.m_nRankEntryMode = 2;
        options.m_strFixedName = "KAI";
        options.m_nReplayAutoSave = 1;
        options.m_nReplayOrder = 1;
        options.m_nMessageWait = 8;
        ASSERT_EQ(options.SaveToFile("user_data\\Option.dat"), 1);
        const std::string turnedOn = folder.ReadFile("user_data/Option.dat");
        options.m_nReplayAutoSave = 0;
        ASSERT_TRUE(testsupport::MakeEarlierSample(c.version, c.systemIni, options));
        std::string kept = folder.ReadFile("user_data/Option.dat");
        kept.resize(kept.size() - c.cut);
        folder.WriteFile("user_data/Option.dat", kept);

        std::string told;
        ASSERT_EQ(testsupport::MakeSampleGame(folder.Path(), &told), "");
        EXPECT_EQ(folder.ReadFile(res::SAMPLE_VERSION_FILE), std::to_string(res::SAMPLE_GAME_VERSION) + "\r\n");
        EXPECT_EQ(folder.ReadFile("System.ini"), currentIni);
        EXPECT_EQ(folder.ReadFile("user_data/Option.dat"), c.turnedOn ? turnedOn : kept);
        EXPECT_EQ(told.find("Option.dat") != std::string::npos, c.cut != 0) << told;
    }
}

// What a finished game offers is switched on, every stage the map and the challenge list name is
// there and readable, and what the stages take from the database is in it.
TEST_F(SampleGameTest, StoryAndChallengeStagesAndWhatTheyUse) {
    testsupport::ScratchFolder folder;
    ASSERT_EQ(res::WriteSampleGame(), "");
    ASSERT_EQ(LoadDbList(g_Database.m_vBgm, "data\\database\\Bgm.dat"), 1);
    auto system = std::make_unique<cSystemData>();
    ASSERT_EQ(system->LoadFromFile("data\\System.dat"), 1);
    EXPECT_EQ(system->m_bReplayOn, 1);
    EXPECT_EQ(system->m_bReplayManualSave, 1);
    EXPECT_EQ(system->m_bFileDialogLists, 0);
    EXPECT_EQ(system->m_nSaveMode, 1);
    for (int kind = 0; kind < 3; ++kind) EXPECT_EQ(system->CountEnabledChoices(kind), 5) << kind;
    EXPECT_EQ(system->m_vInfiniteLives[0], 0) << "story lives are counted, so extra lives mean something";
    EXPECT_EQ(system->m_bExtraLife, 1);
    EXPECT_EQ(system->m_nExtraLifeScore, res::SAMPLE_EXTRA_LIFE_SCORE);
    EXPECT_EQ(system->m_nChallengeStages, res::SAMPLE_CHALLENGE_STAGES);
    EXPECT_EQ(folder.ReadFile("System.ini"), "Direct3D=1\r\nWindowMode=1\r\nShowFps=0\r\nExit\r\n");

    // The first world's stage, the series it opens and the two challenge stages.
    auto map = std::make_unique<cWorldMapData>();
    ASSERT_EQ(map->LoadFromFile("data\\WorldMap.dat"), 1);
    ASSERT_GE(map->m_vNode.size(), 2u);
    const cWorldStage& first = map->m_vNode[0].m_vStage[0];
    const cWorldStage& second = map->m_vNode[1].m_vStage[0];
    EXPECT_EQ(first.m_strStageFile, res::SAMPLE_STORY_STAGE_NAME);
    EXPECT_EQ(second.m_strStageFile, res::SAMPLE_SERIES_NAME);
    EXPECT_EQ(second.m_nRequiredFlag, first.m_nClearFlag);
    EXPECT_EQ(map->m_vNode[1].m_vStage[1].m_nKind, 2) << "a wall until the first world is cleared";
    std::vector<std::string> files = {res::SAMPLE_STORY_STAGE_FILE};
    for (int i = 0; i < 2; ++i) {
        files.push_back(res::SAMPLE_SERIES_FILES[i]);
        files.push_back(res::SAMPLE_CHALLENGE_FILES[i]);
    }
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        auto stage = std::make_unique<cStageData>();
        ASSERT_EQ(stage->LoadFromFile(file), 1);
        EXPECT_FALSE(stage->m_strName.empty());
        EXPECT_EQ(stage->FindHero(), 0);
        EXPECT_EQ(stage->m_bReplaySave, 1) << "its plays may be saved as replays";
        EXPECT_NE(stage->m_nBgm, 0);
        EXPECT_EQ(stage->m_nBgmOption, 1) << "its music loops for as long as the stage lasts";
        // Every stage ends at an item that clears it (after a word, for some).
        bool goal = false;
        for (const cItemData& item : stage->m_vPlacedItem)
            for (const cCmdRecord& command : item.m_vItemCmd) goal = goal || command.FlowKind() == 17;
        EXPECT_TRUE(goal);
    }

    cDatabase db;
    ASSERT_EQ(LoadDbList(db.m_vEffect, "data\\database\\Effect.dat"), 1);
    ASSERT_EQ(LoadDbList(db.m_vPicture, "data\\database\\Picture.dat"), 1);
    ASSERT_EQ(LoadDbList(db.m_vCharaEffect, "data\\database\\CharaEffect.dat"), 1);
    ASSERT_EQ(LoadDbList(db.m_vScrEffect, "data\\database\\ScrEffect.dat"), 1);
    EXPECT_TRUE(platform::ProjectPathExists(db.m_vEffect.at(res::SAMPLE_EFFECT_SPARKLE).m_strFile));
    EXPECT_TRUE(platform::ProjectPathExists(db.m_vPicture.at(res::SAMPLE_PICTURE_SIGN).m_strFile));
    EXPECT_NE(db.m_vCharaEffect.at(res::SAMPLE_CHARA_EFFECT_BLINK).m_nKind, 0);
    EXPECT_NE(db.m_vScrEffect.at(res::SAMPLE_SCR_EFFECT_SHAKE).m_nKind, 0);
}

// A block a player can stand on or bump into is drawn: block graphic 0 is none, and a solid block
// without a picture is a wall nobody sees.
TEST_F(SampleGameTest, EveryBlockPlacedInTheSampleStagesIsDrawn) {
    testsupport::ScratchFolder folder;
    ASSERT_EQ(res::WriteSampleGame(), "");
    int stages = 0;
    for (const auto& entry : std::filesystem::directory_iterator("data/lvd7")) {
        if (!entry.is_regular_file()) continue;
        const std::string file = "data\\lvd7\\" + entry.path().filename().string();
        SCOPED_TRACE(file);
        auto stage = std::make_unique<cStageData>();
        ASSERT_EQ(stage->LoadFromFile(file), 1);
        ++stages;
        for (const cBlockData& block : stage->m_vPlacedBlock)
            EXPECT_NE(block.m_sGraphic, 0) << "at " << block.m_sPosX << "," << block.m_sPosY;
    }
    EXPECT_GE(stages, 15);
}

// The floors stage and the stage its goal enters by its path are no black and silent places: each
// has the story stages' sky behind its map and a stage music of the game's list that loops.
TEST_F(SampleGameTest, TheFloorsStageAndTheStageItsGoalEntersHaveTheStorySkyAndMusic) {
    testsupport::ScratchFolder folder;
    ASSERT_EQ(res::WriteSampleGame(), "");
    ASSERT_EQ(LoadDbList(g_Database.m_vBgm, "data\\database\\Bgm.dat"), 1);
    auto story = std::make_unique<cStageData>();
    ASSERT_EQ(story->LoadFromFile(res::SAMPLE_STORY_STAGE_FILE), 1);
    ASSERT_EQ(story->m_vBg.size(), 1u);
    const cStageBg& sky = story->m_vBg[0];
    for (const std::string& file : {std::string(res::SAMPLE_FLOORS_STAGE_FILE), std::string(res::FLOORS_NEXT_STAGE) + "_1010"}) {
        SCOPED_TRACE(file);
        auto stage = std::make_unique<cStageData>();
        ASSERT_EQ(stage->LoadFromFile(file), 1);
        ASSERT_EQ(stage->m_vBg.size(), 1u);
        EXPECT_EQ(stage->m_vBg[0].m_bShown, 1);
        EXPECT_EQ(stage->m_vBg[0].m_bColourFill, 1);
        EXPECT_EQ(stage->m_vBg[0].m_nColour, sky.m_nColour) << "the story stages' sky";
        EXPECT_EQ(stage->m_vBg[0].m_nPlane, 0) << "behind the map";
        EXPECT_TRUE(stage->m_nBgm == res::SAMPLE_BGM_STAGE1 || stage->m_nBgm == res::SAMPLE_BGM_STAGE2)
            << "music " << stage->m_nBgm;
        EXPECT_EQ(stage->m_nBgmOption, 1) << "its music loops for as long as the stage lasts";
    }
}

// The sparkle shows each of its four cells for a tenth of a second, in order.
TEST_F(SampleGameTest, TheSparkleShowsEachOfItsFourCellsForATenth) {
    testsupport::ScratchFolder folder;
    ASSERT_EQ(res::WriteSampleGame(), "");
    cDatabase db;
    ASSERT_EQ(LoadDbList(db.m_vEffect, "data\\database\\Effect.dat"), 1);
    const cDbEffect& sparkle = db.m_vEffect.at(res::SAMPLE_EFFECT_SPARKLE);
    std::vector<std::pair<int32_t, int32_t>> frames;
    for (const cIntPairRecord& f : sparkle.m_vFrame) frames.push_back({f.m_nFirst, f.m_nSecond});
    EXPECT_EQ(frames, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {1, 1}, {2, 1}, {3, 1}}));
}

// What a new player meets first: the game's own window title, no frame counter, a status bar whose
// every counter moves (no part of the play raises the stage score), and a map whose view, always the
// 20 x 15 cells around the cursor, lies within the map wherever the cursor can stand.
TEST_F(SampleGameTest, TitleNoFrameCounterMovingCountersAndAMapThatFillsEveryView) {
    testsupport::ScratchFolder folder;
    ASSERT_EQ(res::WriteSampleGame(), "");
    ASSERT_EQ(LoadDbList(g_Database.m_vBgm, "data\\database\\Bgm.dat"), 1);
    auto system = std::make_unique<cSystemData>();
    ASSERT_EQ(system->LoadFromFile("data\\System.dat"), 1);
    EXPECT_EQ(system->m_strGameTitle, res::SAMPLE_GAME_TITLE);
    EXPECT_FALSE(system->m_strGameTitle.empty());

    const std::vector<SystemIniEntry>& keys = system->m_vIniKeys;
    cSystemIni ini;
    SetSystemIniDefaults(ini, keys);
    ASSERT_EQ(LoadSystemIni("System.ini", ini, keys), 1);
    EXPECT_EQ(ini.m_nShowFps, 0);
    EXPECT_EQ(ini.m_nWindowMode, 1);

    ASSERT_EQ(system->m_vStatusItems.size(), static_cast<size_t>(STATUS_ITEM_COUNT));
    EXPECT_EQ(system->m_vStatusItems[0].m_bShow, 1) << "the score, which coins and defeated enemies raise";
    EXPECT_EQ(system->m_vStatusItems[1].m_bShow, 0) << "the stage score never moves";
    for (int item = 2; item < STATUS_ITEM_COUNT; ++item) EXPECT_EQ(system->m_vStatusItems[item].m_bShow, 1) << item;

    auto map = std::make_unique<cWorldMapData>();
    ASSERT_EQ(map->LoadFromFile("data\\WorldMap.dat"), 1);
    EXPECT_EQ(map->m_nWidth, res::SAMPLE_MAP_WIDTH);
    EXPECT_EQ(map->m_nHeight, res::SAMPLE_MAP_HEIGHT);
    int standable = 0;
    for (int32_t y = 0; y < map->m_nHeight; ++y) {
        for (int32_t x = 0; x < map->m_nWidth; ++x) {
            const cWorld* world = map->FindEntry(x, y);
            const bool blocked = map->m_vTerrain.at(map->Cell(x, y)).m_bImpassable != 0;
            if (blocked && !world) continue;
            ++standable;
            SCOPED_TRACE(testing::Message() << "cell " << x << "," << y);
            EXPECT_GE(x - 9, 0);
            EXPECT_LE(x + 10, map->m_nWidth - 1);
            EXPECT_GE(y - 7, 0);
            EXPECT_LE(y + 7, map->m_nHeight - 1);
        }
    }
    EXPECT_GT(standable, 100);
    const cWorld* start = map->FindEntry(map->m_nStartX, map->m_nStartY);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->m_vStage.at(0).m_strStageFile, res::SAMPLE_STORY_STAGE_NAME);
}

}  // namespace

// The title, world-map and save-slot scenes played through the real player: scripted keys (and
// dialog answers), checked by the scene and sound traces, the saved slot files, the report log and
// the boxes on standard error. Each run plays many cases: a start of the player is the costly part.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "records/StageData.h"
#include "records/WorldMapData.h"
#include "res/SampleProject.h"
#include "scenes/ModalRequest.h"
#include "scenes/ScenePlay.h"
#include "support/ChildProcess.h"
#include "support/PlayerRun.h"
#include "support/SampleGame.h"
#include "support/ScratchFolder.h"
#include "support/TestProject.h"
#include "sysdata/SaveData.h"
#include "sysdata/SystemData.h"

// Apart from its neighbours' helpers where the tests are built in batches.
namespace player_scenes_test {

namespace {

using namespace testsupport;

constexpr int KEY_PANEL = KEY_THIRD, KEY_GENRE = KEY_FOURTH, kF1 = 112;

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The sample game, its system data changed by change. A new game there starts the first world's
// stage at once; these cases walk the map from a new game, so its start is moved west onto the
// road's end below the peak.
void MakeGame(const std::function<void(cSystemData&)>& change) {
    ASSERT_EQ(testsupport::WriteSampleGame(), "");
    WriteTextFile("System.ini", "Direct3D=1\r\nWindowMode=1\r\nExit\r\n");
    ASSERT_TRUE(testsupport::ChangeTestSystemData(change));
    ASSERT_TRUE(testsupport::ChangeTestWorldMap([](cWorldMapData& map) {
        map.m_nStartX = res::SAMPLE_MAP_ROAD_X;
        map.m_nStartY = res::SAMPLE_MAP_START_Y;
    }));
}

cSaveData ReadSlot(int slot) {
    cSaveData progress;
    EXPECT_TRUE(testsupport::ReadTestStorySlot(slot, progress)) << "slot " << slot;
    return progress;
}

std::pair<int, int> MapPosition(const cSaveData& p) { return {p.m_nMapX, p.m_nMapY}; }

int PngCount(const std::string& folder) {
    int n = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) n += entry.path().extension() == ".png";
    return n;
}

const SceneState kTitleMenu{0, 1}, kTitleNewGame{0, 2}, kTitleContinue{0, 3}, kTitleLeave{0, 4};
const SceneState kMapCursor{1, 1}, kMapPrompt{1, 2}, kMapLeave{1, 3};
const SceneState kSaveMenu{2, 1}, kSaveToSlot{2, 2}, kSaveAuto{2, 3}, kSaveToTitle{2, 5};
const SceneState kPlayEnter{6, -1}, kPlayPause{6, 3};

// Save mode 1: slots chosen by the player. The title's lists, every way onto and off the map's
// stages, and the save menu's list, prompts and automatic save.
TEST(PlayerScenes, TitleMapAndSaveMenuWithChosenSlots) {
    ScratchFolder game;
    MakeGame([](cSystemData& sd) {
        sd.m_nSaveMode = 1;
        sd.m_vRankConfigs[0].m_bEnable = 1;
        sd.m_vRankConfigs[0].m_vLists = {1, 1, 0, 0, 0};
    });
    ASSERT_TRUE(testsupport::WriteTestStage("data\\lvd7\\series-1.lvd7_1010"));
    ASSERT_TRUE(testsupport::WriteTestStage("data\\lvd7\\series-2.lvd7_1010"));
    // Slot 0: the second stage of a series, left while it was played.
    ASSERT_TRUE(testsupport::WriteTestStorySlot(0, [](cSaveData& p) {
        p.m_bInStage = 1;
        p.m_strStageBase = "data\\lvd7\\series.";
        p.m_bNumbered = 1;
        p.m_nStageIndex = p.m_nNextStageIndex = 2;
        p.m_nSlot = 0;
    }));
    // Slot 3: the map left from the tower's stage, whose world shows it while variable 1 is set.
    ASSERT_TRUE(testsupport::WriteTestStorySlot(3, [](cSaveData& p) {
        p.m_vStageCleared[1] = p.m_vStageCleared[2] = 1;
        p.m_vVariables[1] = 1;
        p.m_nMapX = res::SAMPLE_WORLD_TOWER_X;
        p.m_nMapY = res::SAMPLE_WORLD_TOWER_Y;
        p.m_bBackToMap = 1;
        p.m_nReturnX = res::SAMPLE_WORLD_TOWER_X - 1;
        p.m_nReturnY = res::SAMPLE_WORLD_TOWER_Y;
        p.m_nSlot = 3;
    }));
    KeyScript keys;
    keys.Press(20, KEY_OK).Press(40, KEY_OK).Press(55, VK_DOWN_KEY).Press(70, KEY_OK);
    keys.Press(120, VK_UP_KEY).Press(135, VK_DOWN_KEY).Press(150, VK_DOWN_KEY).Press(165, VK_RIGHT_KEY).Press(180, VK_RIGHT_KEY);
    keys.Press(200, KEY_CANCEL);
    keys.Press(250, KEY_OK).Repeat(265, VK_DOWN_KEY, 3, 10).Press(300, KEY_OK).Press(315, VK_UP_KEY).Press(330, KEY_OK);
    keys.Press(350, KEY_CANCEL).Repeat(370, VK_DOWN_KEY, 2, 15).Press(400, KEY_OK);
    keys.Press(450, VK_LEFT_KEY).Press(465, VK_UP_KEY).Press(480, VK_UP_KEY).Press(495, VK_RIGHT_KEY).Press(510, VK_RIGHT_KEY);
    keys.Press(530, KEY_CANCEL).Press(550, VK_RIGHT_KEY).Press(550, KEY_CANCEL);
    keys.Press(600, KEY_OK).Press(620, VK_DOWN_KEY).Press(635, KEY_OK).Press(650, VK_UP_KEY).Press(665, KEY_OK);
    keys.Repeat(690, VK_RIGHT_KEY, 12, 8).Press(790, VK_RIGHT_KEY).Press(800, VK_DOWN_KEY);
    keys.Press(815, KEY_OK).Press(830, VK_UP_KEY).Press(845, KEY_OK);
    keys.Repeat(870, VK_LEFT_KEY, 12, 8).Press(975, VK_UP_KEY).Repeat(990, VK_DOWN_KEY, 2, 10);
    keys.Press(1020, KEY_OK).Press(1035, VK_UP_KEY).Press(1050, KEY_OK);
    keys.Press(1070, KEY_CANCEL).Press(1085, VK_DOWN_KEY).Press(1100, KEY_OK).Press(1115, KEY_OK);
    keys.Repeat(1135, VK_DOWN_KEY, 2, 15).Press(1165, KEY_OK).Press(1180, KEY_CANCEL);
    keys.Press(1200, VK_UP_KEY).Press(1215, KEY_OK);
    keys.Press(1280, VK_UP_KEY).Press(1295, KEY_OK);
    keys.Hold(1450, VK_SPACE_KEY, 3).Press(1470, VK_UP_KEY).Press(1485, KEY_OK);
    keys.Press(1540, VK_DOWN_KEY).Press(1555, KEY_OK).Repeat(1570, VK_DOWN_KEY, 5, 10).Press(1630, KEY_OK);
    keys.Hold(1820, VK_SPACE_KEY, 3).Press(1840, VK_UP_KEY).Press(1855, KEY_OK);
    keys.Press(1910, KEY_OK).Press(1925, KEY_OK);
    keys.Hold(2090, VK_SPACE_KEY, 3).Press(2110, VK_UP_KEY).Press(2125, KEY_OK);
    keys.Press(2180, KEY_OK).Repeat(2195, VK_DOWN_KEY, 3, 10).Press(2230, KEY_OK);
    keys.Press(2290, VK_LEFT_KEY).Press(2305, KEY_OK).Press(2320, VK_LEFT_KEY).Press(2335, VK_LEFT_KEY);
    keys.Press(2350, KEY_OK).Press(2370, KEY_CANCEL).Press(2390, KEY_PANEL).Press(2405, KEY_GENRE);
    keys.Press(2420, KEY_CANCEL);
    keys.Press(2470, KEY_OK).Press(2490, KEY_OK).Press(2505, VK_UP_KEY).Press(2520, KEY_OK);
    keys.Press(2540, KEY_CANCEL).Repeat(2555, VK_DOWN_KEY, 3, 10).Press(2590, KEY_OK).Press(2605, VK_UP_KEY);
    keys.Press(2620, KEY_OK);
    PlayerRun run = RunPlayer(game, 2700, keys);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SCOPED_TRACE(run.sceneText);

    // Title: a new game refuses the used slot 0 and takes the free slot 1.
    EXPECT_EQ(run.At(30), kTitleNewGame);
    EXPECT_EQ(run.Effects(40, 40), std::vector<int>{3});
    EXPECT_EQ(run.At(60), kTitleNewGame);
    EXPECT_EQ(run.Effects(70, 70), std::vector<int>{1});
    EXPECT_EQ(run.At(110), kMapCursor);

    // The map at the start: up into the peak and right into the boss's wall are refused, the
    // town that can always be played opens no prompt on its own.
    EXPECT_FALSE(run.Reached(kMapPrompt, 110, 199));
    EXPECT_EQ(run.Effects(200, 200), std::vector<int>{4}) << "cancel leaves for the save menu";
    EXPECT_EQ(run.At(240), kSaveMenu);

    // Saved three rows down from the slot in use, then back to the map.
    EXPECT_EQ(run.Effects(330, 330), std::vector<int>{5});
    EXPECT_EQ(run.Effects(350, 350), std::vector<int>{2});
    EXPECT_EQ(run.At(440), kMapCursor);
    // From the cell east of the town left, up, up, right, right: the first stage, which opens its prompt at once;
    // cancel steps back off it, and a step onto it with cancel leaves with the prompt open.
    EXPECT_FALSE(run.Reached(kMapPrompt, 440, 509));
    EXPECT_EQ(run.At(510), kMapPrompt);
    EXPECT_EQ(run.Effects(511, 511), std::vector<int>{1});
    EXPECT_EQ(run.At(540), kMapCursor);
    EXPECT_EQ(run.Effects(550, 550), (std::vector<int>{0, 4}));

    // Save menu: the list reopens on the slot last saved (slot 4): one down is slot 5. Pages to
    // the last slot and to the first without wrapping; slot 2; automatic save into slot 2.
    EXPECT_EQ(run.Effects(665, 665), std::vector<int>{5});
    EXPECT_EQ(run.Effects(845, 845), std::vector<int>{5});
    EXPECT_EQ(run.Effects(1050, 1050), std::vector<int>{5});
    EXPECT_EQ(run.At(1110), kSaveAuto);
    EXPECT_EQ(run.Effects(1115, 1115), std::vector<int>{1});
    EXPECT_EQ(run.At(1120), kSaveMenu);
    // The title prompt opens on its second choice; cancel keeps the menu.
    EXPECT_EQ(run.At(1170), kSaveToTitle);
    EXPECT_EQ(run.Effects(1180, 1180), std::vector<int>{2});
    EXPECT_EQ(run.At(1190), kSaveMenu);

    // Back on the uncleared first stage from the save menu: no start at once, the prompt opens.
    EXPECT_EQ(run.At(1260), kMapPrompt);
    EXPECT_FALSE(run.Reached(kMapLeave, 1216, 1294));
    EXPECT_TRUE(run.Reached(kPlayEnter, 1295, 1320));
    EXPECT_EQ(run.At(1460), kPlayPause);
    EXPECT_TRUE(run.Reached(kTitleMenu, 1490, 1520));

    // Continue slot 5, saved on the uncleared first stage: the map starts it at once.
    EXPECT_EQ(run.At(1620), kTitleContinue);
    EXPECT_TRUE(run.Reached(kMapLeave, 1640, 1655));
    EXPECT_FALSE(run.Reached(kMapCursor, 1640, 1655));
    EXPECT_TRUE(run.Reached(kPlayEnter, 1655, 1665));
    // Continue slot 0, left inside the second stage of a series: straight into the play.
    EXPECT_EQ(run.At(1920), kTitleContinue);
    EXPECT_FALSE(run.Reached(SceneState{1, 0}, 1925, 2080));
    EXPECT_TRUE(run.Reached(kPlayEnter, 1925, 1940));
    EXPECT_EQ(run.report.find("読み込めません"), std::string::npos) << run.report;

    // Continue slot 3, left through "map" from the uncleared tower: back on the cell before it.
    // Left onto the cleared gate, which cannot be played again: OK does nothing. Two more left onto
    // the cleared first stage: OK opens its prompt, cancel keeps the cursor there.
    EXPECT_EQ(run.At(2280), kMapCursor);
    EXPECT_FALSE(run.Reached(kMapPrompt, 2241, 2349));
    EXPECT_EQ(run.Effects(2305, 2305), std::vector<int>{});
    EXPECT_EQ(run.At(2350), kMapPrompt);
    // The ranking panel and its genre.
    EXPECT_EQ(run.Effects(2390, 2405), (std::vector<int>{6, 6}));
    EXPECT_EQ(run.Effects(2520, 2520), std::vector<int>{5});
    EXPECT_EQ(run.At(2660), kTitleMenu);

    const std::pair<int, int> first{res::SAMPLE_WORLD_FIRST_X, res::SAMPLE_WORLD_FIRST_Y};
    EXPECT_EQ(MapPosition(ReadSlot(4)), std::make_pair(res::SAMPLE_WORLD_TOWN_X + 1, res::SAMPLE_WORLD_TOWN_Y));
    EXPECT_EQ(MapPosition(ReadSlot(5)), first);
    EXPECT_EQ(MapPosition(ReadSlot(98)), first);
    const cSaveData slot2 = ReadSlot(2);
    EXPECT_EQ(slot2.m_nSlot, 2);
    EXPECT_EQ(slot2.m_bAutoSave, 1);
    const cSaveData slot3 = ReadSlot(3);
    EXPECT_EQ(MapPosition(slot3), first);
    EXPECT_EQ(slot3.m_bBackToMap, 0);
    EXPECT_EQ(slot3.m_bRankPanel, 1);
    EXPECT_EQ(slot3.m_nRankKind, 1);
    EXPECT_EQ(slot3.m_nWorld, 2) << "the cursor faces left";
    const cSaveData slot0 = ReadSlot(0);
    EXPECT_EQ(slot0.m_bInStage, 1) << "a continue writes nothing";
    int stories = 0;
    for (const auto& entry : std::filesystem::directory_iterator(game.Path() + "/user_data/story")) {
        ++stories;
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "Story01.dat" || name == "Story03.dat" || name == "Story04.dat" || name == "Story05.dat" ||
                    name == "Story06.dat" || name == "Story99.dat")
            << name;
    }
    EXPECT_EQ(stories, 6);
    EXPECT_GT(PngCount(game.Path() + "/frames"), 0);
}

// The story folder and its slot file made read-only (the file's mark binds the super-user too);
// the file's bytes.
std::string MakeStoryReadOnly(const ScratchFolder& game, int slot) {
    char name[32];
    std::snprintf(name, sizeof name, "/user_data/story/Story%02d.dat", slot + 1);
    const std::string file = game.Path() + name;
    EXPECT_EQ(chmod(file.c_str(), 0444), 0);
    EXPECT_EQ(chmod((game.Path() + "/user_data/story").c_str(), 0555), 0);
    return ReadTextFile(file);
}

// Save mode 0: a new run without a slot. Every title entry disabled leaves "new game" alone; the
// automatic save has no slot to save to; a save into a read-only story folder fails and says so.
TEST(PlayerScenes, NoSlotModeWithAnEmptyTitleMenuAndAReadOnlyStoryFolder) {
    ScratchFolder game;
    MakeGame([](cSystemData& sd) {
        sd.m_nSaveMode = 0;
        for (cCmd& entry : sd.m_vTitleMenu) entry.m_bEnable = 0;
    });
    ASSERT_TRUE(testsupport::WriteTestStorySlot(0, [](cSaveData& p) { p.m_nScore = 4321; }));
    const std::string slot0 = MakeStoryReadOnly(game, 0);
    KeyScript keys;
    keys.Press(20, KEY_OK).Press(80, KEY_CANCEL);
    keys.Press(130, VK_DOWN_KEY).Press(145, KEY_OK).Press(160, VK_DOWN_KEY).Press(175, KEY_OK);
    keys.Press(190, VK_UP_KEY).Press(205, KEY_OK).Press(220, KEY_OK).Press(235, VK_UP_KEY).Press(250, KEY_OK);
    keys.Press(270, KEY_CANCEL).Press(285, VK_DOWN_KEY).Press(300, KEY_OK).Press(315, VK_DOWN_KEY).Press(330, KEY_CANCEL);
    keys.Repeat(345, VK_DOWN_KEY, 2, 15).Press(375, KEY_OK).Press(390, VK_UP_KEY).Press(405, KEY_OK);
    PlayerRun run = RunPlayer(game, 480, keys);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SCOPED_TRACE(run.sceneText);

    // One row, "new game", which goes to the map at once.
    EXPECT_TRUE(run.Reached(kTitleLeave, 20, 22));
    EXPECT_EQ(run.At(70), kMapCursor);
    // The automatic save without a slot: the notice, without a cursor to move.
    EXPECT_EQ(run.At(150), kSaveAuto);
    EXPECT_EQ(run.Effects(160, 160), std::vector<int>{});
    EXPECT_EQ(run.Effects(175, 175), std::vector<int>{1});
    EXPECT_EQ(run.At(180), kSaveMenu);
    // The save into slot 0 fails: the refusal, the box and the report line; the file is as it was.
    EXPECT_EQ(run.At(240), kSaveToSlot);
    EXPECT_EQ(run.Effects(250, 250), std::vector<int>{3});
    EXPECT_NE(run.err.find(Utf8(u8"[エラー] user_data\\story\\Story01.dat の保存に失敗しました！")), std::string::npos)
        << run.err;
    EXPECT_NE(run.report.find("user_data\\story\\Story01.dat の保存に失敗しました！"), std::string::npos) << run.report;
    EXPECT_EQ(ReadTextFile(game.Path() + "/user_data/story/Story01.dat"), slot0);
    // Still no slot in use: the automatic save shows its notice again.
    EXPECT_EQ(run.At(310), kSaveAuto);
    EXPECT_EQ(run.Effects(315, 315), std::vector<int>{});
    EXPECT_EQ(run.At(340), kSaveMenu);
    EXPECT_EQ(run.At(470), kTitleMenu);
}

// Save mode 2 (slot 0 only, saved automatically) before anything was saved, with stages chosen
// through the file dialog: the title shows "new game" without "continue"; a damaged stage file is
// refused and the title stays, a good one is played; the save menu has only map and title.
TEST(PlayerScenes, FixedSlotModeWithoutASaveAndTheStageFileDialog) {
    ScratchFolder game;
    MakeGame([](cSystemData& sd) {
        sd.m_nSaveMode = 2;
        sd.m_bFileDialogLists = 1;
    });
    // A stage file cut short in its body; its end marker is whole, so only its load fails.
    ASSERT_TRUE(testsupport::WriteTestStage("data\\lvd7\\broken.lvd7_1010"));
    const std::string whole = ReadTextFile(game.Path() + "/data/lvd7/broken.lvd7_1010");
    WriteTextFile(game.Path() + "/data/lvd7/broken.lvd7_1010", whole.substr(0, 64) + whole.substr(whole.size() - 4));
    const std::string dialogs = "dialog\npick broken.lvd7_1010\nkey Return\ndialog\npick stage1.lvd7_1010\nkey Return\n";
    KeyScript keys;
    keys.Repeat(20, VK_DOWN_KEY, 2, 15).Press(50, KEY_OK).Press(80, KEY_OK);
    keys.Hold(250, VK_SPACE_KEY, 3).Press(270, VK_UP_KEY).Press(285, KEY_OK);
    keys.Repeat(340, VK_UP_KEY, 2, 15).Press(370, KEY_OK);
    keys.Press(440, KEY_CANCEL).Press(490, KEY_OK);
    keys.Press(560, KEY_CANCEL).Press(610, VK_DOWN_KEY).Press(625, KEY_OK).Press(640, VK_UP_KEY).Press(655, KEY_OK);
    PlayerRunOptions options;
    options.dialogs = dialogs;
    PlayerRun run = RunPlayer(game, 720, keys, options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SCOPED_TRACE(run.sceneText);

    // Down twice is "free" (entry 3) only without a "continue" row; the dialog's damaged file is
    // told and the title stays, the next choice is played.
    EXPECT_EQ(run.Effects(50, 50), std::vector<int>{1});
    EXPECT_EQ(run.At(60), kTitleMenu);
    EXPECT_NE(run.err.find(Utf8(u8"[エラー] ステージファイル data\\lvd7\\broken.lvd7_1010 の読み込みに失敗しました！")),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(Utf8(u8"[エラー] ファイルの読み書きに失敗しました！")), std::string::npos) << run.err;
    EXPECT_TRUE(run.Reached(kTitleLeave, 80, 80));
    EXPECT_TRUE(run.Reached(kPlayEnter, 81, 95));
    EXPECT_EQ(run.At(260), kPlayPause);
    // Back at the title on "free"; up twice is "new game", which takes slot 0 and goes to the map.
    EXPECT_EQ(run.At(330), kTitleMenu);
    EXPECT_TRUE(run.Reached(kTitleLeave, 370, 372));
    EXPECT_EQ(run.At(420), kMapCursor);
    // The save menu's first row goes back to the map: only "back" and "title" are shown.
    EXPECT_EQ(run.At(480), kSaveMenu);
    EXPECT_TRUE(run.Reached(SceneState{2, 4}, 490, 490));
    EXPECT_FALSE(run.Reached(kSaveToSlot, 0, 720));
    EXPECT_FALSE(run.Reached(kSaveAuto, 0, 720));
    EXPECT_EQ(run.At(530), kMapCursor);
    EXPECT_EQ(run.At(630), kSaveToTitle);
    EXPECT_EQ(run.At(700), kTitleMenu);
    EXPECT_FALSE(std::filesystem::exists(game.Path() + "/user_data/story/Story01.dat"));
}

// Save mode 2 with slot 0 saved, in a read-only story folder, with five lives: the title shows
// "continue" without "new game" and takes slot 0 by itself; the map's automatic save after a play
// left through "map" fails and says so.
// With the file dialogs, a stage and a replay are played from wherever they are kept: the stage
// from another folder of the file system by its absolute path, the play saved by F1 one folder above
// the replays' (the [..] row, then a click on Save), and read back by a typed relative path.
TEST(PlayerScenes, TheFileDialogsPlayAStageAndAReplayKeptElsewhere) {
    ScratchFolder outside;
    ScratchFolder game;
    MakeGame([](cSystemData& sd) {
        sd.m_nSaveMode = 2;
        sd.m_bFileDialogLists = 1;
        sd.m_bReplayOn = 1;
        sd.m_bReplayManualSave = 1;
        sd.m_vTitleMenu[TITLE_MENU_REPLAY].m_bEnable = 1;
    });
    // A story stage: its plays may be saved as replays.
    std::filesystem::copy_file(game.Path() + "/data/lvd7/meadow.lvd7_1010", outside.Path() + "/far.lvd7_1010");
    PlayerRunOptions options;
    options.dialogs = "dialog\nclick 1152\ntext " + outside.Path() + "/far.lvd7_1010\nkey Return\n"
                      "dialog\nopen [..]\nkey Tab\ntext kept\nclick 1\n"
                      "dialog\nclick 1152\ntext ..\\kept.rcd7_1010\nkey Return\n";
    KeyScript keys;
    keys.Repeat(20, VK_DOWN_KEY, 2, 15).Press(50, KEY_OK);   // "free": the stage dialog
    keys.Hold(200, kF1, 1);                                  // the replay's save dialog
    keys.Hold(250, VK_SPACE_KEY, 3).Press(270, VK_UP_KEY).Press(285, KEY_OK);  // quit to the title
    keys.Press(360, VK_DOWN_KEY).Press(380, KEY_OK);         // "replay": the replay dialog
    PlayerRun run = RunPlayer(game, 480, keys, options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SCOPED_TRACE(run.sceneText);
    EXPECT_EQ(run.err.find(Utf8(u8"使えません")), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(Utf8(u8"失敗")), std::string::npos) << run.err;
    EXPECT_TRUE(run.Reached(kPlayEnter, 50, 95));
    EXPECT_NE(game.ReadFile("user_data/kept.rcd7_1010"), "<missing>");
    EXPECT_EQ(run.At(330), kTitleMenu);
    EXPECT_TRUE(run.Reached(kPlayEnter, 380, 440)) << run.err;
}

TEST(PlayerScenes, FixedSlotModeWithASaveInAReadOnlyStoryFolder) {
    ScratchFolder game;
    MakeGame([](cSystemData& sd) {
        sd.m_nSaveMode = 2;
        sd.m_vInfiniteLives[0] = 0;
    });
    ASSERT_TRUE(testsupport::WriteTestStorySlot(0, [](cSaveData& p) {
        p.m_vStageCleared[1] = 1;
        p.m_nMapX = res::SAMPLE_WORLD_FIRST_X;
        p.m_nMapY = res::SAMPLE_WORLD_FIRST_Y;
        p.m_nLivesStart = 5;
        p.m_nLives = 3;
        p.m_nSlot = 0;
        p.m_bAutoSave = 1;
    }));
    const std::string slot0 = MakeStoryReadOnly(game, 0);
    KeyScript keys;
    keys.Press(20, KEY_OK).Press(100, KEY_OK).Press(120, VK_UP_KEY).Press(135, KEY_OK);
    keys.Hold(330, VK_SPACE_KEY, 3).Repeat(350, VK_DOWN_KEY, 2, 15).Press(380, KEY_OK);
    keys.Press(470, KEY_CANCEL).Press(520, VK_DOWN_KEY).Press(535, KEY_OK).Press(550, VK_UP_KEY).Press(565, KEY_OK);
    PlayerRun run = RunPlayer(game, 640, keys);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SCOPED_TRACE(run.sceneText);

    // The first row is "continue", whose list takes slot 0 without a key (and without a sound).
    EXPECT_TRUE(run.Reached(kTitleContinue, 20, 20));
    EXPECT_TRUE(run.Reached(kTitleLeave, 21, 21));
    EXPECT_EQ(run.Effects(21, 30), std::vector<int>{});
    // The cleared first stage waits for OK; played, then left through "map" (the fourth row).
    EXPECT_EQ(run.At(90), kMapCursor);
    EXPECT_EQ(run.At(110), kMapPrompt);
    EXPECT_TRUE(run.Reached(kPlayEnter, 136, 150));
    EXPECT_EQ(run.At(340), kPlayPause);
    EXPECT_TRUE(run.Reached(SceneState{1, 0}, 381, 395));
    // Entered back from the play, the map's automatic save fails: the box and the report line, and
    // the file stays. A stage left through "map" that is cleared keeps the cursor on it.
    EXPECT_NE(run.err.find(Utf8(u8"[エラー] user_data\\story\\Story01.dat の保存に失敗しました！")), std::string::npos)
        << run.err;
    EXPECT_NE(run.report.find("user_data\\story\\Story01.dat の保存に失敗しました！"), std::string::npos) << run.report;
    EXPECT_EQ(ReadTextFile(game.Path() + "/user_data/story/Story01.dat"), slot0);
    EXPECT_EQ(run.At(440), kMapCursor);
    EXPECT_EQ(run.At(600), kTitleMenu);
}

// A stage that its own start ends: a character whose stage-start flow takes all its HP, and whose
// death clears the stage. It fades in, shows READY and ends at its first play frame, with the
// clear's sound and tally once, in both drawing modes; the menus before and after it start at their
// fade-in.
TEST(PlayerScenes, AStageItsStartEndsFadesInShowsReadyAndEndsAtItsFirstPlayFrame) {
    const char* kDisplays[] = {"Direct3D=1\r\nWindowMode=1\r\nExit\r\n",
                               "Direct3D=0\r\nWindowMode=0\r\nBpp=8\r\nExit\r\n"};
    for (const char* ini : kDisplays) {
        SCOPED_TRACE(ini);
        ScratchFolder game;
        ASSERT_EQ(testsupport::WriteSampleGame(), "");
        KeepOnlyFirstSampleStages();
        WriteTextFile("System.ini", ini);
        // Three lives, and one more for every 100 points: the defeat's score passes one threshold.
        ASSERT_TRUE(ChangeTestSystemData([](cSystemData& sd) {
            sd.m_bExtraLife = 1;
            sd.m_nExtraLifeScore = 100;
            for (int32_t& infinite : sd.m_vInfiniteLives) infinite = 0;
            for (int32_t& lives : sd.m_vStartLives) lives = 3;
        }));
        // First in the stage-file list.
        ASSERT_TRUE(WriteTestStage("data\\lvd7\\a.lvd7_1010", [](cStageData& s) {
            EndStageAtItsStart(s);
            s.m_vPlacedChara.back().m_nScore = 100;
        }));
        // OK once the clear banner has stood, back to the title.
        const PlayerRun run = RunFirstListedStage(game);
        SCOPED_TRACE(run.sceneText);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        ASSERT_FALSE(run.scenes.empty());
        EXPECT_EQ(run.scenes.front().second, (SceneState{0, 0})) << "the title starts at its fade-in";
        std::vector<int> play;
        long long ready = -1, ended = -1;
        for (const auto& [frame, state] : run.scenes) {
            if (state.kind != 6 || state.phase < 0) continue;
            play.push_back(state.phase);
            if (state.phase == 2 && ready < 0) ready = frame;
            if (state.phase == 4 && ended < 0) ended = frame;
        }
        ASSERT_GE(play.size(), 4u);
        EXPECT_EQ(std::vector<int>(play.begin(), play.begin() + 4), (std::vector<int>{0, 1, 2, 4}));
        EXPECT_GT(ended, ready) << "the stage ends at its first play frame";
        // The clear's sound and its tally once, in the first play frame: one extra life.
        auto framesOf = [&run](int se) {
            std::vector<long long> frames;
            for (const auto& [frame, line] : run.sounds)
                if (line == "se " + std::to_string(se)) frames.push_back(frame);
            return frames;
        };
        EXPECT_EQ(framesOf(SE_STAGE_CLEAR), std::vector<long long>{ready + 1}) << run.soundText;
        EXPECT_EQ(framesOf(SE_EXTRA_LIFE).size(), 1u) << run.soundText;
        EXPECT_TRUE(run.Reached(SceneState{4, 0}, 80, 200)) << "the list starts at its fade-in";
        EXPECT_TRUE(run.Reached(SceneState{0, 0}, 500, 600)) << "back to the title, from its fade-in";
    }
}

}  // namespace

}  // namespace player_scenes_test

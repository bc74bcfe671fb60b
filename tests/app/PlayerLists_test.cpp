// The stage-select, stage-file list, replay-list and options scenes played through the real
// player: scripted keys and dialog answers, checked by the scene and sound traces, the error boxes
// on standard error, the settings files written at exit and the pixels of dumped frames. Each run
// plays many cases: a start of the player is the costly part.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Input.h"
#include "records/DataRecord.h"
#include "records/StageData.h"
#include "records/StageLoad.h"
#include "res/SampleProject.h"
#include "scenes/Ranking.h"
#include "scenes/Replay.h"
#include "scenes/SceneReplayList.h"
#include "support/ChildProcess.h"
#include "support/PlayerRun.h"
#include "support/SampleGame.h"
#include "support/ScratchFolder.h"
#include "support/TestProject.h"
#include "sysdata/FreeSettings.h"
#include "sysdata/OptionData.h"
#include "sysdata/ReplaySettings.h"
#include "sysdata/SaveData.h"
#include "sysdata/SystemData.h"

// Apart from its neighbours' helpers where the tests are built in batches.
namespace player_lists_test {

namespace {

using namespace testsupport;

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

const SceneState kTitleMenu{0, 1};
const SceneState kSelectList{3, 1}, kSelectLeave{3, 2};
const SceneState kFilesList{4, 1}, kFilesLeave{4, 2};
const SceneState kReplayList{5, 1}, kReplayLeave{5, 2};
const SceneState kPlayEnter{6, -1}, kPlayPause{6, 3};
const SceneState kOptions{7, 1}, kOptionsLeave{7, 2};

// The sample game with its system data changed, played in a window.
void MakeGame(const ScratchFolder& game, const std::function<void(cSystemData&)>& change,
              const std::string& systemIni = "Direct3D=1\r\nWindowMode=1\r\nExit\r\n") {
    ASSERT_EQ(testsupport::WriteSampleGame(), "");
    // The lists below count and order the stage folder's files, and the challenge list looks for
    // the sample's own challenge stages.
    KeepOnlyFirstSampleStages();
    WriteTextFile(game.Path() + "/System.ini", systemIni);
    ASSERT_TRUE(ChangeTestSystemData(change));
}

// A stage file whose header claims a data version after the player's.
void WriteNewerStage(const ScratchFolder& game, const std::string& projectPath, const std::string& realPath) {
    ASSERT_TRUE(WriteTestStage(projectPath));
    std::string bytes = game.ReadFile(realPath);
    const uint32_t newer = DATA_VERSION + 1;
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(newer >> (8 * i));
    game.WriteFile(realPath, bytes);
}

void SetFileTime(const std::string& realPath, time_t when) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, realPath.c_str(), times, 0), 0) << realPath;
}

// A file listed in its folder that is gone when it is chosen: a link to nothing.
void WriteVanishedFile(const ScratchFolder& game, const std::string& realPath) {
    std::error_code ec;
    std::filesystem::create_symlink(game.Path() + "/nowhere", game.Path() + "/" + realPath, ec);
    ASSERT_FALSE(ec) << ec.message();
}

// The challenge progress, saved for a project of `stages` challenge stages.
void WriteChallenge(int stages, const std::function<void(cSaveData&)>& change) {
    if (nDataVersion == 0) nDataVersion = DATA_VERSION;
    const int32_t kept = g_SystemData.m_nChallengeStages;
    g_SystemData.m_nChallengeStages = stages;
    auto progress = std::make_unique<cSaveData>();
    progress->Reset(stages);
    change(*progress);
    std::filesystem::create_directories("user_data/challenge");
    EXPECT_TRUE(progress->SaveToFile("user_data\\challenge\\Challenge.dat"));
    g_SystemData.m_nChallengeStages = kept;
}

// A replay of the sample stage in which nothing is pressed for `frames` frames, written as the
// game writes replays (read-only) and dated `when` (seconds since 1970).
void WriteIdleReplay(const std::string& projectPath, const std::string& realPath, int frames, time_t when) {
    if (nDataVersion == 0) nDataVersion = DATA_VERSION;
    auto stage = std::make_unique<cStageData>();
    res::MakeSampleStage(*stage);
    auto playCopy = std::make_unique<cStageData>();
    CopyPlaySettings(*playCopy, *stage);
    auto replay = std::make_unique<cReplayData>();
    replay->m_nSeed = 7;
    const cInputState idle;
    for (int i = 0; i < frames; ++i) replay->RecordFrame(idle);
    auto progress = std::make_unique<cSaveData>();
    progress->m_nLivesStart = progress->m_nLives = LIVES_UNLIMITED;
    std::filesystem::create_directories("user_data/rcd7");
    ASSERT_TRUE(WriteReplayFile(*replay, projectPath, *stage, *playCopy, *progress));
    SetFileTime(realPath, when);
}

std::string StageRefusal(int stage) {
    char number[8];
    std::snprintf(number, sizeof number, "%02d", stage);
    return Utf8(u8"ステージファイル data\\lvd7\\c") + number + Utf8(u8"-1.lvd7 が読み込めません！");
}

}  // namespace

// A project of 25 challenge stages, all open, with rankings and best scores shown; the stage folder
// holds 45 files. The challenge list pages, wraps, marks and scores its stages, shows a stage's
// ranking, loads the newest version of stage 7 that the player can read and reopens on it; the
// stage-file list orders the files by their bytes, shows its scroll bar, refuses a newer file and a
// vanished one, and remembers the file played.
TEST(PlayerLists, ChallengeListAndStageFileList) {
    ScratchFolder game;
    MakeGame(game, [](cSystemData& sd) {
        sd.m_nChallengeStages = 25;
        sd.m_bChallengeAllOpen = 1;
        sd.m_bSelectShowBest = 1;
        sd.m_bSelectShowTotal = 1;
        sd.m_vRankConfigs[1].m_bEnable = 1;
        sd.m_vRankConfigs[1].m_vLists = {1, 1, 0, 0, 0};
    });
    WriteChallenge(25, [](cSaveData& p) {
        p.m_vChallenge[0] = cIntPairRecord(1, 1200);
        p.m_vChallenge[2] = cIntPairRecord(1, 800);
        p.m_vChallenge[6] = cIntPairRecord(0, 50);
        p.m_nResultTotal = 2050;
    });
    {
        cRankSet set;
        cRankEntry& best = set.m_vRankLists[0].m_vEntries[0];
        best.m_bValid = 1;
        best.m_nScore = 1200;
        best.m_strName = "abc";
        std::filesystem::create_directories("user_data/challenge");
        ASSERT_TRUE(SaveRankFile(set, 1, "data\\lvd7\\c01.", 0, 0, 0));
    }
    // Stage 7 in three versions: one too damaged to read, the one to play, one too new.
    ASSERT_TRUE(WriteTestStage("data\\lvd7\\c01-1.lvd7_1010"));
    ASSERT_TRUE(WriteTestStage("data\\lvd7\\c07-1.lvd7_900"));
    game.WriteFile("data/lvd7/c07-1.lvd7_900", game.ReadFile("data/lvd7/c07-1.lvd7_900").substr(0, 64));
    ASSERT_TRUE(WriteTestStage("data\\lvd7\\c07-1.lvd7_1009"));
    WriteNewerStage(game, "data\\lvd7\\c07-1.lvd7_1011", "data/lvd7/c07-1.lvd7_1011");
    // With the two sample stages: 45 files. In byte order: Beta, F00-F34, Zeta, alpha, the c files,
    // gone, stage1, stage2.
    for (const char* name : {"Beta", "Zeta", "alpha"})
        ASSERT_TRUE(WriteTestStage(std::string("data\\lvd7\\") + name + ".lvd7_1010"));
    for (int i = 0; i < 35; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "data/lvd7/F%02d.lvd7_1010", i);
        game.WriteFile(name, "never read");
    }
    WriteVanishedFile(game, "data/lvd7/gone.lvd7_1010");
    // Free.dat names a file that has been removed since.
    {
        cFreeSettings free;
        free.m_nFileIndex = 37;
        free.m_strFile = "removed.lvd7_1010";
        std::filesystem::create_directories("user_data");
        ASSERT_TRUE(free.SaveToFile("user_data\\Free.dat"));
    }

    KeyScript keys;
    keys.Repeat(20, VK_DOWN_KEY, 2, 15).Press(50, KEY_OK);
    // Stage select: panel on, genre, panel off.
    keys.Press(130, KEY_THIRD).Press(160, KEY_FOURTH).Press(190, KEY_THIRD);
    // Page right three times, left once, each with OK on a stage that has no file.
    keys.Press(210, VK_RIGHT_KEY).Press(225, KEY_OK).Press(240, VK_RIGHT_KEY).Press(255, KEY_OK);
    keys.Press(270, VK_RIGHT_KEY).Press(285, KEY_OK).Press(300, VK_LEFT_KEY).Press(315, KEY_OK);
    // Left onto stage 7, up past the top onto stage 25, down past the bottom, six down to stage 7.
    keys.Press(330, VK_LEFT_KEY).Repeat(345, VK_UP_KEY, 7, 10).Press(420, KEY_OK);
    keys.Press(435, VK_DOWN_KEY).Repeat(450, VK_DOWN_KEY, 6, 10).Press(515, KEY_OK);
    // Played; left through the pause menu; the challenge list again, which starts stage 7 at once.
    keys.Hold(700, VK_SPACE_KEY, 3).Press(720, VK_UP_KEY).Press(735, KEY_OK);
    keys.Press(820, KEY_OK).Press(900, KEY_OK);
    keys.Hold(1080, VK_SPACE_KEY, 3).Press(1100, VK_UP_KEY).Press(1115, KEY_OK);
    // The stage-file list: two pages right, a newer file, a vanished file, then "alpha" played.
    keys.Press(1200, VK_DOWN_KEY).Press(1215, KEY_OK);
    keys.Press(1320, VK_RIGHT_KEY).Press(1335, VK_RIGHT_KEY);
    keys.Repeat(1370, VK_DOWN_KEY, 2, 10).Press(1395, KEY_OK);
    keys.Repeat(1410, VK_DOWN_KEY, 2, 10).Press(1435, KEY_OK);
    keys.Repeat(1450, VK_UP_KEY, 5, 10).Press(1505, KEY_OK);
    keys.Hold(1680, VK_SPACE_KEY, 3).Press(1700, VK_UP_KEY).Press(1715, KEY_OK);
    PlayerRunOptions options;
    options.frameDumpEvery = 25;
    PlayerRun run = RunPlayer(game, 1800, keys, options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SCOPED_TRACE(run.sceneText);
    SCOPED_TRACE(run.soundText);

    const std::vector<std::string> boxes = run.Boxes();

    // The list, with the ranking panel switched on and off and its genre stepped.
    EXPECT_EQ(run.At(120), kSelectList);
    EXPECT_EQ(run.Effects(130, 190), (std::vector<int>{6, 6, 6}));
    // Ten rows, paged by nine: stages 10, 19, 25 (the last page ends the list), back to 16; up from
    // the top wraps to 25. Each has no file: the refusal and the box, and the list stays.
    ASSERT_GE(boxes.size(), 5u) << run.err;
    EXPECT_EQ(std::vector<std::string>(boxes.begin(), boxes.begin() + 5),
              (std::vector<std::string>{StageRefusal(10), StageRefusal(19), StageRefusal(25), StageRefusal(16),
                                        StageRefusal(25)}));
    for (int frame : {225, 255, 285, 315, 420}) EXPECT_EQ(run.Effects(frame, frame), std::vector<int>{3}) << frame;
    EXPECT_FALSE(run.Reached(kSelectLeave, 200, 514));
    // Down past the bottom is stage 1, six more stage 7: its newest readable version is played
    // (the older one is damaged, the newer one too new), without a box.
    EXPECT_EQ(run.Effects(515, 515), std::vector<int>{1});
    EXPECT_TRUE(run.Reached(kPlayEnter, 516, 530));
    EXPECT_EQ(run.At(710), kPlayPause);
    // Back at the title on "challenge": the list reopens on stage 7, which OK starts at once.
    EXPECT_EQ(run.At(880), kSelectList);
    EXPECT_EQ(run.Effects(900, 900), std::vector<int>{1});
    EXPECT_TRUE(run.Reached(kPlayEnter, 901, 915));
    EXPECT_EQ(run.At(1090), kPlayPause);

    // The stage-file list; the remembered file is gone, so it opens at the top. Two pages right
    // reach row 38; the file two rows down is too new: the loader's box, then the refusal.
    EXPECT_EQ(run.At(1300), kFilesList);
    EXPECT_EQ(run.Effects(1395, 1395), (std::vector<int>{1, 3}));
    ASSERT_EQ(boxes.size(), 6u) << run.err;
    EXPECT_EQ(boxes[5], Utf8(u8"ステージファイル data\\lvd7\\c07-1.lvd7_1011 の読み込みに失敗しました！"));
    // Two further down, a file gone since the list was made.
    EXPECT_EQ(run.Effects(1435, 1435), std::vector<int>{3});
    EXPECT_FALSE(run.Reached(kFilesLeave, 1236, 1504));
    // Five up is "alpha", after every upper-case name: played and remembered.
    EXPECT_EQ(run.Effects(1505, 1505), std::vector<int>{1});
    EXPECT_TRUE(run.Reached(kPlayEnter, 1506, 1520));
    EXPECT_EQ(run.At(1790), kTitleMenu);
    cFreeSettings free;
    ASSERT_TRUE(free.LoadFromFile("user_data\\Free.dat"));
    EXPECT_EQ(free.m_nFileIndex, 37);
    EXPECT_EQ(free.m_strFile, "alpha.lvd7_1010");
}

// A project with one open challenge stage and no ranking for challenges, without the playback-order
// item, whose options screen plays the title music; an empty replay folder. The options wrap,
// cancel, apply the sound volume at once and the music volume when decided, stop the music at
// step 0 and start the title music again above it, edit the fixed name in the dialog and are
// written when left; the empty replay list refuses what needs an entry; the one-stage list wraps
// onto itself.
TEST(PlayerLists, OptionsAnEmptyReplayListAndOneOpenStage) {
    ScratchFolder game;
    MakeGame(game, [](cSystemData& sd) {
        sd.m_nChallengeStages = 5;
        sd.m_bChallengeAllOpen = 0;
        sd.m_vRankConfigs[1].m_bEnable = 0;
        for (int i = 0; i < static_cast<int>(sd.m_vOptionMenu.size()); ++i) sd.m_vOptionMenu[i].m_bEnable = i != 7;
        sd.m_vScreenBgm[5] = sd.m_vScreenBgm[0];
    });
    WriteChallenge(5, [](cSaveData& p) { p.m_bRankPanel = 1; });

    KeyScript keys;
    keys.Repeat(20, VK_DOWN_KEY, 5, 10).Press(75, KEY_OK);
    // Sound volume (row 3) from 7: up to 10 and over to 0, down over to 10 and to 9, cancelled.
    keys.Repeat(110, VK_DOWN_KEY, 3, 10).Press(145, KEY_OK);
    keys.Repeat(160, VK_UP_KEY, 4, 15).Repeat(220, VK_DOWN_KEY, 2, 15).Press(250, KEY_CANCEL);
    // Down to 5, decided.
    keys.Press(265, KEY_OK).Repeat(280, VK_DOWN_KEY, 2, 15).Press(310, KEY_OK);
    // Music volume (row 2): 6, decided; then 0, decided.
    keys.Press(325, VK_UP_KEY).Press(340, KEY_OK).Press(355, VK_DOWN_KEY).Press(370, KEY_OK);
    keys.Press(385, KEY_OK).Repeat(400, VK_DOWN_KEY, 6, 10).Press(465, KEY_OK);
    // The fixed name (row 5) in the dialog; then row 8, "back".
    keys.Repeat(480, VK_DOWN_KEY, 3, 10).Press(515, KEY_OK);
    keys.Repeat(530, VK_DOWN_KEY, 3, 10).Press(565, KEY_OK);
    // The options again: music volume up from 0 to 3, decided, and left with cancel.
    keys.Press(620, KEY_OK).Repeat(660, VK_DOWN_KEY, 2, 10).Press(685, KEY_OK);
    keys.Repeat(700, VK_UP_KEY, 3, 10).Press(735, KEY_OK).Press(750, KEY_CANCEL);
    // The empty replay list: OK, sort, file manager, refresh, back.
    keys.Press(790, VK_UP_KEY).Press(805, KEY_OK);
    keys.Press(840, KEY_OK).Press(855, KEY_THIRD).Press(870, KEY_FOURTH).Press(885, KEY_FIFTH).Press(900, KEY_CANCEL);
    // The challenge list of one stage: down wraps onto it; OK; the panel and genre keys; back.
    keys.Repeat(940, VK_UP_KEY, 2, 15).Press(970, KEY_OK);
    keys.Press(1005, VK_DOWN_KEY).Press(1020, KEY_OK).Press(1035, KEY_THIRD).Press(1050, KEY_FOURTH);
    keys.Press(1065, KEY_CANCEL);
    PlayerRunOptions options;
    options.dialogs = "dialog\ntext bbb\nkey Return\n";
    PlayerRun run = RunPlayer(game, 1120, keys, options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SCOPED_TRACE(run.sceneText);
    SCOPED_TRACE(run.soundText);

    // Every buffer follows each step at once (step 7 is -400, 8 -200, 9 -100, 10 0, 0 silence);
    // cancel puts back both the value and the volume.
    EXPECT_EQ(run.At(100), kOptions);
    EXPECT_EQ(run.Lines("se-volume", 145, 250),
              (std::vector<std::string>{"se-volume -200", "se-volume -100", "se-volume 0", "se-volume -10000",
                                        "se-volume 0", "se-volume -100", "se-volume -400"}));
    EXPECT_EQ(run.Effects(250, 250), std::vector<int>{2});
    EXPECT_EQ(run.Lines("se-volume", 265, 310), (std::vector<std::string>{"se-volume -600", "se-volume -800"}));
    // A decided music volume restarts the screen's music at once.
    EXPECT_EQ(run.Lines("bgm", 355, 369), std::vector<std::string>{});
    EXPECT_EQ(run.Lines("bgm", 370, 370), std::vector<std::string>{"bgm 5 bgm\\Title.ogg"});
    EXPECT_EQ(run.Lines("bgm", 465, 465), std::vector<std::string>{"bgm 5 bgm\\Title.ogg"});
    // "back" is the ninth row: the playback-order item is not listed.
    EXPECT_TRUE(run.Reached(kOptionsLeave, 565, 565));
    // Left at step 0: the music stops, and the title asks for none.
    EXPECT_EQ(run.Lines("bgm", 566, 619), std::vector<std::string>{"bgm stop"});
    EXPECT_EQ(run.At(610), kTitleMenu);
    // Raised from 0 and left: the title music starts again.
    EXPECT_EQ(run.Lines("bgm", 620, 750), std::vector<std::string>{});
    EXPECT_EQ(run.Lines("bgm", 751, 789), std::vector<std::string>{"bgm 0 bgm\\Title.ogg"});

    // The empty replay list refuses OK, sort and the file manager, and refreshes.
    EXPECT_EQ(run.At(830), kReplayList);
    EXPECT_EQ(run.Effects(840, 900), (std::vector<int>{3, 3, 3, 1, 2}));

    // One open stage: down stays on it, OK asks for its file; without challenge rankings the panel
    // and genre keys are silent.
    EXPECT_EQ(run.At(995), kSelectList);
    EXPECT_EQ(run.Effects(1005, 1050), (std::vector<int>{0, 3}));
    const std::vector<std::string> boxes = run.Boxes();
    EXPECT_EQ(boxes, std::vector<std::string>{StageRefusal(1)}) << run.err;
    EXPECT_EQ(run.At(1110), kTitleMenu);

    cOptionData saved;
    ASSERT_TRUE(saved.LoadFromFile("user_data\\Option.dat"));
    EXPECT_EQ(saved.m_nSeVolume, 5);
    EXPECT_EQ(saved.m_nBgmVolume, 3);
    EXPECT_EQ(saved.m_strFixedName, "bbb");
}

// Replay files of five dates, a damaged one for each but the first, and one gone since it was
// listed; the playback order comes from System.ini. The four orders (dates either way, names either
// way with letters of both cases), the file manager, the refresh, a replay played and the list
// back on it; the playback-order item shown for the System.ini key, and its "cleared only" order.
TEST(PlayerLists, ReplayListOrdersAndTheClearedOnlyPlaybackOrder) {
    ScratchFolder game;
    MakeGame(game, [](cSystemData& sd) {
        for (int i = 0; i < static_cast<int>(sd.m_vOptionMenu.size()); ++i) sd.m_vOptionMenu[i].m_bEnable = i != 7;
    }, "Direct3D=1\r\nWindowMode=1\r\nReplay_PlaybackOrder=2\r\nExit\r\n");
    constexpr time_t kNoon20300101 = 1893499200, kDay = 86400;
    WriteIdleReplay("user_data\\rcd7\\A.rcd7_1010", "user_data/rcd7/A.rcd7_1010", 3000, kNoon20300101);
    const struct {
        const char* name;
        int day;
    } kDamaged[] = {{"C_CLEAR_", 1}, {"b_CLEAR_", 2}, {"x", 3}, {"X", 4}};
    for (const auto& d : kDamaged) {
        const std::string path = std::string("user_data/rcd7/") + d.name + ".rcd7_1010";
        game.WriteFile(path, "not a replay");
        SetFileTime(path, kNoon20300101 + d.day * kDay);
    }
    WriteVanishedFile(game, "user_data/rcd7/gone.rcd7_1010");
    // The file manager is a program of the desktop: here a stand-in that notes what it was given.
    game.WriteFile("bin/xdg-open", "#!/bin/sh\necho \"$@\" >> \"" + game.Path() + "/opened.txt\"\n");
    ASSERT_EQ(chmod((game.Path() + "/bin/xdg-open").c_str(), 0755), 0);

    KeyScript keys;
    keys.Repeat(20, VK_DOWN_KEY, 4, 10).Press(65, KEY_OK);
    // Oldest first: gone (no date), A, C, b, x, X. OK on each but A.
    keys.Press(100, KEY_OK).Repeat(115, VK_DOWN_KEY, 2, 10).Press(140, KEY_OK);
    keys.Press(155, VK_DOWN_KEY).Press(170, KEY_OK).Press(185, VK_DOWN_KEY).Press(200, KEY_OK);
    keys.Press(215, VK_DOWN_KEY).Press(230, KEY_OK);
    // Newest first: X, x, b, C, A, gone.
    keys.Press(250, KEY_THIRD).Press(265, KEY_OK).Press(280, VK_DOWN_KEY).Press(295, KEY_OK);
    keys.Press(310, VK_DOWN_KEY).Press(325, KEY_OK).Press(340, VK_DOWN_KEY).Press(355, KEY_OK);
    keys.Repeat(370, VK_DOWN_KEY, 2, 10).Press(395, KEY_OK);
    // Names up: A, b, C, gone, X, x.
    keys.Press(415, KEY_THIRD).Press(430, VK_DOWN_KEY).Press(445, KEY_OK).Press(460, VK_DOWN_KEY).Press(475, KEY_OK);
    keys.Repeat(490, VK_DOWN_KEY, 2, 10).Press(515, KEY_OK).Press(530, VK_DOWN_KEY).Press(545, KEY_OK);
    // Names down: x, X, gone, C, b, A. The file manager refuses the gone file, opens for X.
    keys.Press(565, KEY_THIRD).Press(580, KEY_OK).Press(595, VK_DOWN_KEY).Press(610, KEY_OK);
    keys.Press(625, VK_DOWN_KEY).Press(640, KEY_FOURTH).Press(655, VK_UP_KEY).Press(670, KEY_FOURTH);
    // Oldest first again, refreshed; A played, left through the pause menu's list entry.
    keys.Press(690, KEY_THIRD).Press(705, KEY_FIFTH).Press(720, VK_DOWN_KEY).Press(735, KEY_OK);
    keys.Hold(900, VK_SPACE_KEY, 3).Repeat(920, VK_DOWN_KEY, 4, 10).Press(965, KEY_OK);
    // Back on A: one down is C.
    keys.Press(1010, VK_DOWN_KEY).Press(1025, KEY_OK).Press(1040, KEY_CANCEL);
    // Options: the playback order (row 7) from the key's "repeat" down to "cleared only"; back to
    // the list.
    keys.Press(1080, VK_DOWN_KEY).Press(1095, KEY_OK);
    keys.Repeat(1130, VK_DOWN_KEY, 7, 10).Press(1205, KEY_OK).Press(1220, VK_DOWN_KEY).Press(1235, KEY_OK);
    keys.Press(1250, KEY_CANCEL).Press(1290, VK_UP_KEY).Press(1305, KEY_OK);
    // Only C_CLEAR_ and b_CLEAR_, oldest first.
    keys.Press(1340, KEY_OK).Press(1355, VK_DOWN_KEY).Press(1370, KEY_OK).Press(1385, VK_DOWN_KEY).Press(1400, KEY_OK);
    PlayerRunOptions options;
    options.env.push_back({"PATH", game.Path() + "/bin:" + (std::getenv("PATH") ? std::getenv("PATH") : "")});
    PlayerRun run = RunPlayer(game, 1450, keys, options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SCOPED_TRACE(run.sceneText);
    SCOPED_TRACE(run.soundText);

    // A damaged replay is refused with its box and the list stays; the gone one only sounds.
    auto refusal = [](const char* name) {
        return Utf8(u8"user_data\\rcd7\\") + name + Utf8(u8".rcd7_1010 の読み込みに失敗しました！");
    };
    const std::vector<std::string> expected = {
        refusal("C_CLEAR_"), refusal("b_CLEAR_"), refusal("x"),        refusal("X"),        // oldest first
        refusal("X"),        refusal("x"),        refusal("b_CLEAR_"), refusal("C_CLEAR_"),  // newest first
        refusal("b_CLEAR_"), refusal("C_CLEAR_"), refusal("X"),        refusal("x"),         // names up
        refusal("x"),        refusal("X"),                                                   // names down
        refusal("C_CLEAR_"),                                                                 // back from A
        refusal("C_CLEAR_"), refusal("b_CLEAR_"), refusal("C_CLEAR_"),                       // cleared only
    };
    EXPECT_EQ(run.Boxes(), expected);
    EXPECT_EQ(run.At(90), kReplayList);
    for (int frame : {100, 395, 610})
        EXPECT_EQ(run.Effects(frame, frame), std::vector<int>{3}) << frame;
    for (int frame : {250, 415, 565, 690, 705}) EXPECT_EQ(run.Effects(frame, frame), std::vector<int>{1}) << frame;
    EXPECT_FALSE(run.Reached(kReplayLeave, 86, 734));
    // The file manager: refused for the gone file, opened on the folder of X.
    EXPECT_EQ(run.Effects(640, 640), std::vector<int>{3});
    EXPECT_EQ(run.Effects(670, 670), std::vector<int>{1});
    EXPECT_EQ(ReadTextFile(game.Path() + "/opened.txt"), game.Path() + "/user_data/rcd7\n");
    // A is played, and the list comes back with the cursor on it.
    EXPECT_EQ(run.Effects(735, 735), std::vector<int>{1});
    EXPECT_TRUE(run.Reached(kPlayEnter, 736, 750));
    EXPECT_EQ(run.At(950), kPlayPause);
    EXPECT_EQ(run.At(1000), kReplayList);
    // The playback-order item is listed for the System.ini key with its value; "cleared only" keeps
    // two files.
    EXPECT_EQ(run.At(1200), kOptions);
    EXPECT_EQ(run.Effects(1205, 1235), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(run.At(1330), kReplayList);

    cOptionData saved;
    ASSERT_TRUE(saved.LoadFromFile("user_data\\Option.dat"));
    EXPECT_EQ(saved.m_nReplayOrder, REPLAY_ORDER_CLEARED_ONLY);
    cReplaySettings settings;
    ASSERT_TRUE(settings.LoadFromFile("user_data\\Replay.dat"));
    EXPECT_EQ(settings.m_nReplaySort, 0);
}

}  // namespace player_lists_test

// Damaged stage and replay files met through the whole player: each is refused with its box, and
// the game goes on where the file was asked for, with every file it had left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/Input.h"
#include "app/SceneManager.h"
#include "records/StageData.h"
#include "res/SampleKit.h"
#include "res/SampleProject.h"
#include "res/SampleSounds.h"
#include "scenes/Scene.h"
#include "support/ChildProcess.h"
#include "support/FlowBytes.h"
#include "support/PlayHarness.h"
#include "support/PlayerRun.h"
#include "support/ReplayBytes.h"
#include "support/SampleGame.h"
#include "support/ScratchFolder.h"
#include "support/TestProject.h"
#include "sysdata/Paths.h"

// Apart from its neighbours' helpers where the tests are built in batches.
namespace player_damaged_files_test {

using namespace testsupport;

namespace {

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

const SceneState kTitleMenu{0, 1}, kFilesList{4, 1}, kReplayList{5, 1}, kPlay{6, 2}, kPaused{6, 3};

// The first frame at or after `from` in which the scene state was s; -1 when never.
long long FirstAt(const PlayerRun& run, SceneState s, long long from) {
    for (const auto& [frame, state] : run.scenes) {
        if (frame >= from && state == s) return frame;
    }
    return -1;
}

// The first placed character besides the hero: an enemy of the sample's first stage, present from
// the start and carrying nothing.
cCharaTemplate& Enemy(cStageData& stage) {
    const int hero = stage.FindHero();
    return stage.m_vPlacedChara[hero == 0 ? 1 : 0];
}

cCharaTemplate& Hero(cStageData& stage) { return stage.m_vPlacedChara[stage.FindHero()]; }

cCond VariableCond(uint8_t kind, int16_t number) {
    cCond cond;
    cond.m_nKind = kind;
    cond.m_nLeftVar = number;
    return cond;
}

// The frame of the i-th OK in the stage-file list (from 0).
constexpr long long ListOk(int i) { return 200 + 30 * i; }

// From the title: down to free play, OK; the stage-file list opens at its top. OK on each refused
// file (the list's first), one down each time, then on the file after them, which plays for
// playFrames. Each refused file shows its box and the list stays; the game goes on.
PlayerRun RefusedFromTheListThenPlayed(const ScratchFolder& game, const std::vector<std::string>& refused,
                                       int playFrames) {
    const int n = static_cast<int>(refused.size());
    KeyScript keys;
    keys.Repeat(20, VK_DOWN_KEY, 3, 15).Press(80, KEY_OK).Press(ListOk(0), KEY_OK);
    for (int i = 1; i <= n; ++i) keys.Press(ListOk(i) - 15, VK_DOWN_KEY).Press(ListOk(i), KEY_OK);
    PlayerRunOptions options;
    options.frameDumpEvery = 0;
    PlayerRun run = RunPlayer(game, static_cast<int>(ListOk(n)) + playFrames, keys, options);
    SCOPED_TRACE(run.sceneText);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.report.find("err V["), std::string::npos) << run.report;
    std::vector<std::string> want;
    for (const std::string& file : refused)
        want.push_back(Utf8(u8"ステージファイル data\\lvd7\\") + file + Utf8(u8".lvd7_1010 の読み込みに失敗しました！"));
    EXPECT_EQ(run.Boxes(), want) << run.err;
    for (int i = 0; i < n; ++i) EXPECT_EQ(run.At(ListOk(i) + 10), kFilesList) << refused[i];
    return run;
}

constexpr uint8_t KIND_CHARGE_MOVE = 5, KIND_SHOT = 11, KIND_SWORD = 12, KIND_SET_TARGET = 21,
                  KIND_STATUS_OP = 22, KIND_VANISH = 24, KIND_GET_ITEM = 25, KIND_GRAPHIC = 26, KIND_ARRANGE = 38;
constexpr uint8_t ITEM_KIND_GET_ITEM = 10, ITEM_KIND_ARRANGE = 23;
constexpr int32_t GRAPHIC_DEDICATED_BITMAP = 4, STAGE_PALETTE = 1;
constexpr uint8_t COND_STAGE_VAR = 2, COND_CHARA_VAR = 3;

TEST(PlayerDamagedFiles, AStageWhoseNumbersNameNothingAtSetupIsRefusedFromTheListWithItsBox) {
    ScratchFolder game;
    ASSERT_EQ(testsupport::WriteSampleGame(), "");
    KeepOnlyFirstSampleStages();
    struct StageCase {
        const char* file;
        std::function<void(cStageData&)> change;
    };
    // In the list's (byte) order, before the sample's stage1 and stage2. The a files are refused;
    // each would close the game at its number's first use, in the first frames of play.
    const StageCase kCases[] = {
        {"a01", [](cStageData& s) { Enemy(s).m_nHeldItem = 1000; }},
        {"a02", [](cStageData& s) { Enemy(s).m_nHeldItem = static_cast<int32_t>(s.m_vPlacedItem.size()); }},
        {"a03", [](cStageData& s) { Enemy(s).m_nHeldItem = -2; }},
        {"a04", [](cStageData& s) { Hero(s).m_cController = 1; }},
        // The side of a character whose shot takes its side.
        {"a05",
         [](cStageData& s) {
             Hero(s).m_cSide = 127;
             AddAlwaysFlow(Hero(s), {TestShotCommand(KIND_SHOT, [](cEdShot& d) { d.m_bOwnerSide = 1; })});
         }},
        {"a06", [](cStageData& s) { AddAlwaysFlow(Hero(s), {TestCommand(1)}).m_nGroup = 127; }},
        {"a07", [](cStageData& s) { AddAlwaysFlow(Hero(s), {TestShotCommand(KIND_SHOT, [](cEdShot& d) { d.m_nAimSlot = 4; })}); }},
        {"a08", [](cStageData& s) { AddAlwaysFlow(Hero(s), {TestShotCommand(KIND_SHOT, [](cEdShot& d) { d.m_nTargetSlot = 4; })}); }},
        {"a09",
         [](cStageData& s) {
             AddAlwaysFlow(Hero(s), {TestShotCommand(KIND_SHOT, [](cEdShot& d) {
                            d.m_nSide = 8;
                            d.m_bOwnerSide = 0;
                        })});
         }},
        // A flow's command of the item family: its values are those of another command.
        {"a10",
         [](cStageData& s) {
             cCmdRecord operation = TestCommand(KIND_STATUS_OP);
             operation.m_nFamily = 0x7F;
             AddAlwaysFlow(Hero(s), {operation});
         }},
        {"a11",
         [](cStageData& s) {
             cCmdRecord sword = TestShotCommand(KIND_SWORD, [](cEdShot& d) { d.m_nMoveKind = 200; });
             sword.m_nFamily = 1;
             AddAlwaysFlow(Hero(s), {sword});
         }},
        {"a12",
         [](cStageData& s) { AddAlwaysFlow(Hero(s), {TestCommand(1)}).m_vCond.assign(1, VariableCond(COND_CHARA_VAR, 127)); }},
        // The status operation on stage variable 5000 (left: a variable of scope 1).
        {"a13", [](cStageData& s) { AddAlwaysFlow(Hero(s), {TestCommand(KIND_STATUS_OP, {1, 1, 5000})}); }},
        {"a14", [](cStageData& s) { Enemy(s).m_vCond.assign(1, VariableCond(COND_STAGE_VAR, 5000)); }},
        {"a15", [](cStageData& s) { AddAlwaysFlow(Hero(s), {TestMoveCommand(KIND_CHARGE_MOVE, 4)}); }},
        {"a16", [](cStageData& s) { AddAlwaysFlow(Hero(s), {TestCommand(KIND_SET_TARGET, {4})}); }},
        // The nearest character of side 8.
        {"a17", [](cStageData& s) { AddAlwaysFlow(Hero(s), {TestCommand(KIND_SET_TARGET, {0, 2, 8})}); }},
        {"a18", [](cStageData& s) { AddAlwaysFlow(Hero(s), {TestCommand(KIND_VANISH, {0, 8})}); }},
        {"a19",
         [](cStageData& s) {
             Enemy(s).m_cAppearGroupOn = 1;
             Enemy(s).m_sAppearGroup = 60;
         }},
        // Row 999 of the shot's parameters, by flow variable A, for the shot that follows.
        {"a20",
         [](cStageData& s) {
             AddAlwaysFlow(Hero(s), {TestCommand(KIND_ARRANGE, {KIND_SHOT, 999, 0, 3, 1}), TestShotCommand(KIND_SHOT, [](cEdShot&) {})});
         }},
        // The hero drawn as dedicated bitmap 0, which has no pictures.
        {"a21", [](cStageData& s) { AddAlwaysFlow(Hero(s), {TestCommand(KIND_GRAPHIC, {GRAPHIC_DEDICATED_BITMAP, 0})}); }},
        // The hero gets stage item 1, which gets item 999 by a command of the flow family (to the
        // load a jump, to the item the item get).
        {"a22",
         [](cStageData& s) {
             s.m_Palette.m_vItem[1].m_vItemCmd.push_back(TestCommand(ITEM_KIND_GET_ITEM, {STAGE_PALETTE, 999}));
             AddAlwaysFlow(Hero(s), {TestCommand(KIND_GET_ITEM, {STAGE_PALETTE, 1})});
         }},
        // An enemy and a placed item drawn as dedicated bitmap 0, by their own graphic.
        {"a23",
         [](cStageData& s) {
             Enemy(s).m_cGraphicKind = GRAPHIC_DEDICATED_BITMAP;
             Enemy(s).m_sGraphic = 0;
         }},
        {"a24",
         [](cStageData& s) {
             s.m_vPlacedItem[0].m_cGraphicKind = GRAPHIC_DEDICATED_BITMAP;
             s.m_vPlacedItem[0].m_sGraphic = 0;
         }},
        // The stage palette's blocks, which the placed ones take their graphic from, drawn as a
        // dedicated bitmap past the list.
        {"a25",
         [](cStageData& s) {
             for (cBlockData& block : s.m_Palette.m_vBlock) {
                 block.m_cGraphicKind = GRAPHIC_DEDICATED_BITMAP;
                 block.m_sGraphic = 1000;
             }
         }},
        // The hero drawn as a dedicated bitmap by kinds whose low byte is 4, the kind the change keeps:
        // bitmap 0, and 32767, past the sample's list.
        {"a26",
         [](cStageData& s) { AddAlwaysFlow(Hero(s), {TestCommand(KIND_GRAPHIC, {GRAPHIC_DEDICATED_BITMAP + 256, 0})}); }},
        {"a27",
         [](cStageData& s) { AddAlwaysFlow(Hero(s), {TestCommand(KIND_GRAPHIC, {GRAPHIC_DEDICATED_BITMAP - 256, 32767})}); }},
        // Setup spawns only the characters present from the start: another's number is never read.
        {"b1",
         [](cStageData& s) {
             Enemy(s).m_nHeldItem = 1000;
             Enemy(s).m_cAttrI = 0;
         }},
    };
    constexpr int kRefused = static_cast<int>(std::size(kCases)) - 1;
    std::vector<std::string> bytes;
    for (const StageCase& c : kCases) {
        ASSERT_TRUE(WriteTestStage(std::string("data\\lvd7\\") + c.file + ".lvd7_1010", c.change));
        bytes.push_back(game.ReadFile(std::string("data/lvd7/") + c.file + ".lvd7_1010"));
    }
    game.WriteFile("System.ini", "Direct3D=1\r\nWindowMode=1\r\nExit\r\n");
    std::vector<std::string> refused;
    for (int i = 0; i < kRefused; ++i) refused.push_back(kCases[i].file);
    const PlayerRun run = RefusedFromTheListThenPlayed(game, refused, 120);
    EXPECT_NE(FirstAt(run, kPlay, ListOk(kRefused)), -1) << "b1 was played";
    for (size_t i = 0; i < std::size(kCases); ++i)
        EXPECT_EQ(game.ReadFile(std::string("data/lvd7/") + kCases[i].file + ".lvd7_1010"), bytes[i]) << kCases[i].file;
}

// A small stage: a floor along the bottom row, the hero on it and, present from the start, a
// character that carries placed item `held` (there is one placed item) and runs the flows.
stagebytes::Stage SmallStage(int32_t held, const std::vector<RecordBytes>& flows = {}) {
    stagebytes::Stage stage;
    stage.members = stagebytes::StageDefaults();
    stage.members[1] = 30;  // width
    stage.members[4] = 20;  // height
    for (int16_t x = 0; x < 30; ++x)
        stage.placed.blocks.push_back(stagebytes::BlockEntry({{5, 1}}, stagebytes::Head{"", x, 19}));
    stage.placed.charas = {
        stagebytes::CharaEntry(DATA_VERSION, {{13, 1}, {26, 0}}, stagebytes::Head{"主人公", 2, 18}, HELD_ITEM_NONE),
        stagebytes::CharaEntry(DATA_VERSION, {{13, 2}, {26, 1}, {49, 1}}, stagebytes::Head{"運び手", 8, 18}, held,
                               flows)};
    stage.placed.items = {stagebytes::ItemEntry({{7, 1}}, stagebytes::Head{"宝", 12, 18})};
    return stage;
}

// A flow, always on, with no command.
RecordBytes FlowOfGroup(uint8_t group) {
    flowbytes::Flow flow;
    flow.group = group;
    return flowbytes::FlowBody(DATA_VERSION, flow);
}

// 120 frames: right held for the first 40.
std::string SmallReplay(int32_t held, const std::vector<RecordBytes>& flows = {}) {
    const RecordFields record{DATA_VERSION, 2027, 0, {KEY_BIT_RIGHT, 0}, {0}, {}, {40, 80}, {120}};
    SaveFile progress(DATA_VERSION);
    progress.Set("m_nLivesStart", 3).Set("m_nLives", 3);
    return ReplayFileBytes(DATA_VERSION, SmallStage(held, flows), record, progress);
}

// Files in the order the list shows them by default (oldest first).
void WriteReplays(const ScratchFolder& game, const std::vector<std::pair<std::string, std::string>>& files) {
    auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& [name, bytes] : files) {
        game.WriteFile("user_data/rcd7/" + name, bytes);
        std::filesystem::last_write_time(game.Path() + "/user_data/rcd7/" + name, when);
        when += std::chrono::minutes(1);
    }
}

// The run ended well, with no "err V", having told of these replay files in this order.
void ExpectToldOfReplays(const PlayerRun& run, std::initializer_list<const char*> files) {
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.report.find("err V["), std::string::npos) << run.report;
    std::vector<std::string> want;
    for (const char* file : files)
        want.push_back(std::string("user_data\\rcd7\\") + file + Utf8(u8".rcd7_1010 の読み込みに失敗しました！"));
    EXPECT_EQ(run.Boxes(), want) << run.err;
}

struct ListCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    const char* unreadable;  // the file whose box is shown
    bool playsFirst;         // the first file plays before the box
};

TEST(PlayerDamagedFiles, AReplayThatCannotBeReadIsToldAndTheListComesBack) {
    const std::string good = SmallReplay(0);
    const ListCase kCases[] = {
        // The list moves on from b's end to d, which was cut short after the list was made.
        {"the next file cut short", {{"b.rcd7_1010", good}, {"d.rcd7_1010", good.substr(0, good.size() - 271)}},
         "d.rcd7_1010", true},
        {"the next file's stage carries item 1000", {{"b.rcd7_1010", good}, {"d.rcd7_1010", SmallReplay(1000)}},
         "d.rcd7_1010", true},
        {"a chosen file whose stage carries item 1000", {{"d.rcd7_1010", SmallReplay(1000)}}, "d.rcd7_1010", false},
        // The carrier's flow, always on, of group 127.
        {"a chosen file whose stage runs a flow of group 127",
         {{"d.rcd7_1010", SmallReplay(HELD_ITEM_NONE, {FlowOfGroup(127)})}},
         "d.rcd7_1010", false},
    };
    for (const ListCase& c : kCases) {
        SCOPED_TRACE(c.name);
        ScratchFolder game;
        ASSERT_EQ(testsupport::WriteSampleGame(), "");
        WriteReplays(game, c.files);
        game.WriteFile("System.ini", "Direct3D=1\r\nWindowMode=1\r\nExit\r\n");
        // From the title: down to "replay", OK; OK on the list's first replay; later the list's
        // cancel back to the title.
        constexpr int kFrames = 1000;
        KeyScript keys;
        keys.Repeat(20, VK_DOWN_KEY, 4, 10).Press(65, KEY_OK).Press(110, KEY_OK).Press(800, KEY_CANCEL);
        PlayerRunOptions options;
        options.frameDumpEvery = 0;
        const PlayerRun run = RunPlayer(game, kFrames, keys, options);
        SCOPED_TRACE(run.sceneText);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.report.find("err V["), std::string::npos) << run.report;
        const std::string box = Utf8(u8"[エラー] ") + "user_data\\rcd7\\" + c.unreadable + Utf8(u8" の読み込みに失敗しました！");
        EXPECT_NE(run.err.find(box), std::string::npos) << run.err;
        const long long played = FirstAt(run, kPlay, 0);
        if (c.playsFirst) {
            ASSERT_NE(played, -1) << "the first replay played";
            EXPECT_NE(FirstAt(run, kReplayList, played), -1) << "the list came back after it";
        } else {
            EXPECT_EQ(played, -1);
        }
        EXPECT_NE(FirstAt(run, kTitleMenu, 800), -1) << "the game went on: the list's cancel led to the title";
        for (const auto& [name, bytes] : c.files) EXPECT_EQ(game.ReadFile("user_data/rcd7/" + name), bytes) << name;
    }
}

// The play scene's phases in each of its visits, from its fade-in on: a visit ends where another
// scene begins.
std::vector<std::vector<int>> PlayVisits(const PlayerRun& run) {
    std::vector<std::vector<int>> visits;
    bool in = false;
    for (const auto& [frame, state] : run.scenes) {
        if (state.kind != 6) {
            in = false;
            continue;
        }
        if (!in) visits.emplace_back();
        in = true;
        if (state.phase >= 0) visits.back().push_back(state.phase);
    }
    return visits;
}

// Every block of the ground kills the hero: a play ends in a miss at once.
void DeadlyGround(cStageData& stage) {
    for (cBlockData& block : stage.m_Palette.m_vBlock) block.m_cHitKind = 2;
    for (cBlockData& block : stage.m_vPlacedBlock) block.m_cHitKind = 2;
}

// A replay of ten seconds of standing still (longer than the hero's death takes) on the sample stage
// changed by change, written on the way into the current folder.
std::string StillReplay(const std::function<void(cStageData&)>& change) {
    if (!WriteTestStage("replayed.lvd7_1010", change)) return "";
    const RecordFields record{DATA_VERSION, 2027, 0, {0}, {0}, {}, {600}, {600}};
    SaveFile progress(DATA_VERSION);
    progress.Set("m_nLivesStart", 3).Set("m_nLives", 3);
    return ReplayFileBytes(ReadTextFile("replayed.lvd7_1010"), record, progress);
}

// As a file is cut short: too short to read.
std::string Cut(const std::string& bytes) { return bytes.substr(0, bytes.size() - 271); }

// Playback moving on to a replay that was damaged after the list was made: after a miss, after a
// clear, and through the pause menu's next and previous. Each time the box tells of it and the
// play leaves for the list at once: no frame of play and no READY after the box.
TEST(PlayerDamagedFiles, PlaybackMovingOnToAReplayThatCannotBeReadLeavesForTheListAtOnce) {
    ScratchFolder game;
    ASSERT_EQ(testsupport::WriteSampleGame(), "");
    const std::string miss = StillReplay(DeadlyGround), clear = StillReplay(EndStageAtItsStart);
    // In the list's order: the miss between two cut files, the clear last (the list wraps after it).
    const std::vector<std::pair<std::string, std::string>> files = {
        {"d1.rcd7_1010", Cut(miss)}, {"miss.rcd7_1010", miss}, {"d2.rcd7_1010", Cut(miss)}, {"clear.rcd7_1010", clear}};
    WriteReplays(game, files);
    game.WriteFile("System.ini", "Direct3D=1\r\nWindowMode=1\r\nExit\r\n");
    KeyScript keys;
    // From the title: down to "replay", OK; the list opens on d1.
    keys.Repeat(20, VK_DOWN_KEY, 4, 10).Press(65, KEY_OK);
    // The miss played to its end: on to d2.
    keys.Press(110, VK_DOWN_KEY).Press(125, KEY_OK);
    // The miss again, paused at its first play frame (Space held over its start), then "next": d2.
    keys.Press(360, VK_UP_KEY).Press(375, KEY_OK).Hold(380, VK_SPACE_KEY, 200).Repeat(590, VK_DOWN_KEY, 2, 10);
    keys.Press(620, KEY_OK);
    // And "previous": d1.
    keys.Press(680, VK_UP_KEY).Press(695, KEY_OK).Hold(700, VK_SPACE_KEY, 200).Repeat(910, VK_DOWN_KEY, 3, 10);
    keys.Press(950, KEY_OK);
    // The clear, up from d1 round the list's end; OK after its banner: on to d1, round the end.
    keys.Press(1010, VK_UP_KEY).Press(1025, KEY_OK).Press(1250, KEY_OK);
    keys.Press(1350, KEY_CANCEL);
    PlayerRunOptions options;
    options.frameDumpEvery = 0;
    const PlayerRun run = RunPlayer(game, 1400, keys, options);
    SCOPED_TRACE(run.sceneText);
    ExpectToldOfReplays(run, {"d2", "d2", "d1", "d1"});
    // The miss leaves from its play, next and previous from the pause; the clear's end enters the
    // play anew for d1, and that entry leaves at once.
    const std::vector<std::vector<int>> kVisits = {{0, 1, 2, 7}, {0, 1, 2, 3, 7}, {0, 1, 2, 3, 7}, {0, 1, 2, 4, 7, 7}};
    EXPECT_EQ(PlayVisits(run), kVisits);
    EXPECT_NE(FirstAt(run, kTitleMenu, 1350), -1) << "the game went on: the list's cancel led to the title";
    for (const auto& [name, bytes] : files) EXPECT_EQ(game.ReadFile("user_data/rcd7/" + name), bytes) << name;
}

// A replay damaged while its play stands paused (changed behind the game's back): the pause menu's
// retry tells of it and leaves for the list, as moving on to it does. The game runs in this
// process, so the file is cut at the first frame of the pause.
TEST(PlayerDamagedFiles, RetryOfAReplayDamagedWhilePausedLeavesForTheList) {
    PlayHarness harness;
    std::string miss;
    ASSERT_TRUE(harness.StartAtTitle([&] {
        miss = StillReplay(DeadlyGround);
        WriteTextFile("user_data/rcd7/miss.rcd7_1010", miss);
    }));
    // From the title: down to "replay", OK; OK on the list's one replay; Space held over the play's
    // start; then "retry", the row below "continue".
    KeyScript keys;
    keys.Repeat(20, VK_DOWN_KEY, 4, 10).Press(65, KEY_OK).Press(110, KEY_OK).Hold(115, VK_SPACE_KEY, 200);
    keys.Press(330, VK_DOWN_KEY).Press(345, KEY_OK);
    std::vector<SceneState> states;
    testing::internal::CaptureStderr();
    harness.Run(400, keys.Text(), [&] {
        const cScene* scene = g_SceneManager.Scene(g_SceneManager.m_nScene);
        const SceneState now{g_SceneManager.m_nScene, scene ? scene->m_nPhase : -1};
        if (!states.empty() && states.back() == now) return;
        if (now == kPaused && std::find(states.begin(), states.end(), kPaused) == states.end())
            harness.Folder().WriteFile("user_data/rcd7/miss.rcd7_1010", Cut(miss));
        states.push_back(now);
    });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(Utf8(u8"[エラー] user_data\\rcd7\\miss.rcd7_1010 の読み込みに失敗しました！")), std::string::npos) << err;
    const auto paused = std::find(states.begin(), states.end(), kPaused);
    ASSERT_NE(paused, states.end()) << "the play was not paused";
    const std::vector<SceneState> after(paused + 1, states.end());
    const std::vector<SceneState> want = {{6, 7}, {5, -1}};
    ASSERT_GE(after.size(), want.size());
    EXPECT_EQ(std::vector<SceneState>(after.begin(), after.begin() + 2), want) << "no READY, no play after the retry";
    EXPECT_EQ(after.back(), kReplayList);
}

}  // namespace

// A stage whose list of ranking switches is cut short (three of five): the missing ones are off, as
// in files older than those rankings, and its clear plays out to the title.
TEST(PlayerDamagedFiles, AStageWithTooFewRankingSwitchesPlaysItsClearToTheEnd) {
    ScratchFolder game;
    ASSERT_EQ(testsupport::WriteSampleGame(), "");
    KeepOnlyFirstSampleStages();
    game.WriteFile("System.ini", "Direct3D=1\r\nWindowMode=1\r\nExit\r\n");
    // First in the stage-file list; it ends at its first play frame.
    ASSERT_TRUE(WriteTestStage("data\\lvd7\\a.lvd7_1010", [](cStageData& s) {
        EndStageAtItsStart(s);
        s.m_vRanking.assign(3, 1);
    }));
    const PlayerRun run = RunFirstListedStage(game);
    SCOPED_TRACE(run.sceneText);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.report.find("err V["), std::string::npos) << run.report;
    EXPECT_TRUE(run.Boxes().empty()) << run.err;
    EXPECT_NE(FirstAt(run, SceneState{6, 4}, 200), -1) << "the stage was cleared";
    EXPECT_NE(FirstAt(run, SceneState{0, 1}, 500), -1) << "back to the title";
}

namespace {

constexpr uint8_t KIND_WAIT = 1, KIND_SUMMON_CHARA = 14, KIND_SOUND = 35;
constexpr uint8_t SUMMON_FROM_COMMON = 0;
// A summon places its character in front of the summoner by default (left of a hero that enters
// facing left); this direction places it above.
constexpr uint8_t SUMMON_ABOVE = 6;
// The summoned character's sound: database sound k sounds in slot k + 17.
constexpr int kSummonedSound = 17 + res::SAMPLE_SOUND_POWER_UP;

cCmdRecord LongWait() {
    cCmdRecord wait = TestCommand(KIND_WAIT);
    wait.m_nTimeBase = 3000;
    return wait;
}

// A character of the common palette whose flow, from its first frame, plays a sound and fires one
// shot of its own side.
cCharaTemplate SoundingShooter() {
    cCharaTemplate chara = res::kit::Chara("召喚", 30, OPERATOR_COMPUTER, 3);
    cCmdRecord sound = TestCommand(KIND_SOUND, {res::SAMPLE_SOUND_POWER_UP});
    sound.m_bSeOnScreenOnly = 0;
    AddAlwaysFlow(chara, {sound, TestShotCommand(KIND_SHOT, [](cEdShot& d) { d.m_bOwnerSide = 1; }), LongWait()});
    return chara;
}

// Arranges the entry of the next summon of a character by stage variable 1 (any entry of the list,
// the side-127 one among them); with item set, by an item's command, for the hero's next item
// command.
cCmdRecord SummonEntryByVariable(bool item = false) {
    return TestCommand(item ? ITEM_KIND_ARRANGE : KIND_ARRANGE, {KIND_SUMMON_CHARA, 0, 0, 1, 1}, item);
}

// A summon from the common palette, of `entry` above the summoner (the hero stands near the stage's
// left end).
cCmdRecord SummonAbove(int16_t entry) {
    return TestShotCommand(KIND_SUMMON_CHARA, [entry](cEdShot& d) {
        d.m_nPalette = SUMMON_FROM_COMMON;
        d.m_nPaletteEntry = entry;
        d.m_nDirection = SUMMON_ABOVE;
    });
}

// The common palette's characters that the stages summon, past the sample's own.
struct CommonSummons {
    int16_t sound = 0, side127 = 0, group127 = 0, chain = 0, arrangedChain = 0;
};

// Adds them to the game's common palette: the sounding shooter, the same of side 127, the same whose
// flow is of group 127, one that summons the side-127 one above it, and one that summons the
// sounding one above it with the entry arranged by a variable.
CommonSummons AddCommonSummons() {
    CommonSummons at;
    EXPECT_TRUE(ChangeTestCommonPalette([&at](cPalette& p) {
        auto add = [&p](const cCharaTemplate& chara) {
            p.m_vChara.push_back(chara);
            return static_cast<int16_t>(p.m_vChara.size() - 1);
        };
        at.sound = add(SoundingShooter());
        cCharaTemplate side = SoundingShooter();
        side.m_cSide = 127;
        at.side127 = add(side);
        cCharaTemplate group = SoundingShooter();
        group.m_vFlow[0].m_nGroup = 127;
        at.group127 = add(group);
        cCharaTemplate chain = res::kit::Chara("呼び手", 30, OPERATOR_COMPUTER, 3);
        AddAlwaysFlow(chain, {SummonAbove(at.side127), LongWait()});
        at.chain = add(chain);
        cCharaTemplate arrangedChain = res::kit::Chara("呼び手", 30, OPERATOR_COMPUTER, 3);
        AddAlwaysFlow(arrangedChain, {SummonEntryByVariable(), SummonAbove(at.sound), LongWait()});
        at.arrangedChain = add(arrangedChain);
    }));
    return at;
}

// The hero summons common character `entry` at its first play frame.
std::function<void(cStageData&)> SummonsFromCommon(int16_t entry) {
    return [entry](cStageData& s) {
        AddAlwaysFlow(Hero(s), {TestShotCommand(KIND_SUMMON_CHARA, [entry](cEdShot& d) {
                                    d.m_nPalette = SUMMON_FROM_COMMON;
                                    d.m_nPaletteEntry = entry;
                                }),
                                LongWait()});
    };
}

// The game's common palette in use while stages naming its entries are saved: saving keeps a
// summon's entry within the palette in use.
struct GameCommonPaletteInUse {
    static std::unique_ptr<cPalette> Read() {
        auto palette = std::make_unique<cPalette>();
        EXPECT_TRUE(palette->LoadFromFile(PathTable[PATH_COMMON_PALETTE]));
        return palette;
    }
    std::unique_ptr<cPalette> palette = Read();
    PaletteScope scope{palette.get(), nullptr};
};

}  // namespace

// A character summoned from the common palette brings numbers the play takes as indexes, as the
// stage's own do: a stage that can summon one naming nothing (a side of 127, a flow of group 127,
// also through another summoned character, or by an arrange of the summon's entry before it) is
// refused with its box, and the game goes on. The damaged entries stay in the palette: a stage that
// summons a sound one plays, its sound heard, though arranges of a summon's entry stand where they
// reach none (in the summoner's own flow too, where the next command, a wait, takes the arrange).
TEST(PlayerDamagedFiles, AStageSummoningADamagedCommonCharacterIsRefusedFromTheListWithItsBox) {
    ScratchFolder game;
    ASSERT_EQ(testsupport::WriteSampleGame(), "");
    KeepOnlyFirstSampleStages();
    const CommonSummons at = AddCommonSummons();
    // The hero's own flow arranges its summon's entry first.
    const auto arrangedByTheHero = [&at](cStageData& s) {
        AddAlwaysFlow(Hero(s), {SummonEntryByVariable(), SummonAbove(at.sound), LongWait()});
    };
    // The hero arranges its summon's entry, waits a tenth of a second and then summons; an enemy
    // present from the start arranges a summon's entry in its own flow, which summons nothing after
    // it; an item's arrange waits for the hero's next item command, never a summon.
    const auto arrangedWhereNoSummonFollows = [&at](cStageData& s) {
        cCmdRecord tenth = TestCommand(KIND_WAIT);
        tenth.m_nTimeBase = 1;
        AddAlwaysFlow(Hero(s), {SummonEntryByVariable(), tenth, SummonAbove(at.sound), LongWait()});
        AddAlwaysFlow(Enemy(s), {SummonEntryByVariable()});
        s.m_vPlacedItem[0].m_vItemCmd.push_back(SummonEntryByVariable(true));
    };
    // In the list's order, before the sample's stage1 and stage2: the c files are refused, d1 played.
    const std::pair<const char*, std::function<void(cStageData&)>> kStages[] = {
        {"c1", SummonsFromCommon(at.side127)},
        {"c2", SummonsFromCommon(at.group127)},
        {"c3", SummonsFromCommon(at.chain)},
        {"c4", arrangedByTheHero},
        {"c5", SummonsFromCommon(at.arrangedChain)},
        {"d1", arrangedWhereNoSummonFollows}};
    GameCommonPaletteInUse inUse;
    for (const auto& [file, change] : kStages)
        ASSERT_TRUE(WriteTestStage(std::string("data\\lvd7\\") + file + ".lvd7_1010", change));
    game.WriteFile("System.ini", "Direct3D=1\r\nWindowMode=1\r\nExit\r\n");
    const PlayerRun run = RefusedFromTheListThenPlayed(game, {"c1", "c2", "c3", "c4", "c5"}, 300);
    SCOPED_TRACE(run.sceneText);
    const long long played = FirstAt(run, kPlay, ListOk(5));
    ASSERT_NE(played, -1) << "d1 was played";
    const std::vector<int> sounds = run.Effects(played, played + 60);
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), kSummonedSound), sounds.end()) << run.soundText;
}

// A replay's stage is loaded as a stage file is: one that summons a damaged common character is
// told and the list comes back; one that summons a sound one plays with its sound.
TEST(PlayerDamagedFiles, AReplayWhoseStageSummonsADamagedCommonCharacterIsToldAndTheListComesBack) {
    ScratchFolder game;
    ASSERT_EQ(testsupport::WriteSampleGame(), "");
    const CommonSummons at = AddCommonSummons();
    GameCommonPaletteInUse inUse;
    const std::vector<std::pair<std::string, std::string>> files = {
        {"a.rcd7_1010", StillReplay(SummonsFromCommon(at.side127))},
        {"b.rcd7_1010", StillReplay(SummonsFromCommon(at.group127))},
        {"c.rcd7_1010", StillReplay(SummonsFromCommon(at.sound))}};
    WriteReplays(game, files);
    game.WriteFile("System.ini", "Direct3D=1\r\nWindowMode=1\r\nExit\r\n");
    // From the title: down to "replay", OK; OK on a, then one down and OK on b, and on c.
    KeyScript keys;
    keys.Repeat(20, VK_DOWN_KEY, 4, 10).Press(65, KEY_OK).Press(110, KEY_OK);
    keys.Press(125, VK_DOWN_KEY).Press(140, KEY_OK).Press(155, VK_DOWN_KEY).Press(170, KEY_OK);
    PlayerRunOptions options;
    options.frameDumpEvery = 0;
    const PlayerRun run = RunPlayer(game, 450, keys, options);
    SCOPED_TRACE(run.sceneText);
    ExpectToldOfReplays(run, {"a", "b"});
    EXPECT_EQ(run.At(120), kReplayList);
    EXPECT_EQ(run.At(150), kReplayList);
    const long long played = FirstAt(run, kPlay, 170);
    ASSERT_NE(played, -1) << "c was played";
    const std::vector<int> sounds = run.Effects(played, played + 60);
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), kSummonedSound), sounds.end()) << run.soundText;
}

}  // namespace player_damaged_files_test

// Damaged stage and replay files met through the whole player: each is refused with its box, and
// the game goes on where the file was asked for, with every file it had left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Input.h"
#include "records/StageData.h"
#include "res/SampleProject.h"
#include "support/PlayerRun.h"
#include "support/ReplayBytes.h"
#include "support/ScratchFolder.h"
#include "support/TestProject.h"

using namespace testsupport;

namespace {

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

const SceneState kTitleMenu{0, 1}, kReplayList{5, 1}, kPlay{6, 2};

// The first frame at or after `from` in which the scene state was s; -1 when never.
long long FirstAt(const PlayerRun& run, SceneState s, long long from) {
    for (const auto& [frame, state] : run.scenes) {
        if (frame >= from && state == s) return frame;
    }
    return -1;
}

// The sample's first stage, whose slime carries the jewel (placed item 0), with one number changed.
struct StageCase {
    const char* name;
    void (*change)(cStageData&);
    bool refused;
};

cCharaTemplate& Carrier(cStageData& stage) {
    const int hero = stage.FindHero();
    for (int i = 0; i < static_cast<int>(stage.m_vPlacedChara.size()); ++i) {
        if (i != hero && stage.m_vPlacedChara[i].m_nHeldItem != HELD_ITEM_NONE) return stage.m_vPlacedChara[i];
    }
    ADD_FAILURE() << "the sample stage has no carrier";
    return stage.m_vPlacedChara[0];
}

TEST(PlayerDamagedFiles, AStageWhoseNumbersNameNothingAtSetupIsRefusedWithItsBox) {
    constexpr const char* kStage = "data\\lvd7\\damaged.lvd7_1010";
    const std::string box = Utf8(u8"[エラー] ステージファイル data\\lvd7\\damaged.lvd7_1010 の読み込みに失敗しました！");
    const StageCase kCases[] = {
        {"as the sample has it", [](cStageData&) {}, false},
        {"carried item 1000", [](cStageData& s) { Carrier(s).m_nHeldItem = 1000; }, true},
        {"carried item one past the placed items",
         [](cStageData& s) { Carrier(s).m_nHeldItem = static_cast<int32_t>(s.m_vPlacedItem.size()); }, true},
        {"carried item -2", [](cStageData& s) { Carrier(s).m_nHeldItem = -2; }, true},
        // Setup spawns only the characters present from the start: another's number is never read.
        {"carried item 1000 of a character not present from the start",
         [](cStageData& s) {
             Carrier(s).m_nHeldItem = 1000;
             Carrier(s).m_cAttrI = 0;
         },
         false},
        {"the hero driven by controller 1", [](cStageData& s) { s.m_vPlacedChara[s.FindHero()].m_cController = 1; }, true},
    };
    for (const StageCase& c : kCases) {
        SCOPED_TRACE(c.name);
        ScratchFolder game;
        ASSERT_EQ(res::WriteSampleGame(), "");
        ASSERT_TRUE(WriteTestStage(kStage, c.change));
        const std::string bytes = game.ReadFile("data/lvd7/damaged.lvd7_1010");
        game.WriteFile("System.ini", std::string("Direct3D=1\r\nWindowMode=1\r\nFreeStage=") + kStage + "\r\nExit\r\n");
        PlayerRunOptions options;
        options.frameDumpEvery = 0;
        const PlayerRun run = RunPlayer(game, 400, {}, options);
        SCOPED_TRACE(run.sceneText);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.report.find("err V["), std::string::npos) << run.report;
        EXPECT_EQ(game.ReadFile("data/lvd7/damaged.lvd7_1010"), bytes) << "the stage file was not written";
        if (c.refused) {
            EXPECT_NE(run.err.find(box), std::string::npos) << run.err;
            EXPECT_TRUE(run.Reached(kTitleMenu, 0, 399)) << "the game went on to its title";
        } else {
            EXPECT_EQ(run.err.find(Utf8(u8"[エラー]")), std::string::npos) << run.err;
            EXPECT_TRUE(run.Reached(kPlay, 0, 399)) << "the stage was played";
        }
    }
}

// A small stage: a floor along the bottom row, the hero on it and, present from the start, a
// character that carries placed item `held` (there is one placed item).
stagebytes::Stage SmallStage(int32_t held) {
    stagebytes::Stage stage;
    stage.members = stagebytes::StageDefaults();
    stage.members[1] = 30;  // width
    stage.members[4] = 20;  // height
    for (int16_t x = 0; x < 30; ++x)
        stage.placed.blocks.push_back(stagebytes::BlockEntry({{5, 1}}, stagebytes::Head{"", x, 19}));
    stage.placed.charas = {
        stagebytes::CharaEntry(DATA_VERSION, {{13, 1}, {26, 0}}, stagebytes::Head{"主人公", 2, 18}, HELD_ITEM_NONE),
        stagebytes::CharaEntry(DATA_VERSION, {{13, 2}, {26, 1}, {49, 1}}, stagebytes::Head{"運び手", 8, 18}, held)};
    stage.placed.items = {stagebytes::ItemEntry({{7, 1}}, stagebytes::Head{"宝", 12, 18})};
    return stage;
}

// 120 frames: right held for the first 40.
std::string SmallReplay(int32_t held) {
    const RecordFields record{DATA_VERSION, 2027, 0, {INPUT_RIGHT, 0}, {0}, {}, {40, 80}, {120}};
    SaveFile progress(DATA_VERSION);
    progress.Set("m_nLivesStart", 3).Set("m_nLives", 3);
    return ReplayFileBytes(DATA_VERSION, SmallStage(held), record, progress);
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
    };
    for (const ListCase& c : kCases) {
        SCOPED_TRACE(c.name);
        ScratchFolder game;
        ASSERT_EQ(res::WriteSampleGame(), "");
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

}  // namespace

// Plays of the meadow stage (an enemy that hops on random numbers, a flower whose question stops
// the game and then makes it wait a second, coins, a goal) recorded from the keys, written, read
// back and played back in this process while every key is held: each play frame of a playback has
// the state hash of the same frame of its recording, and the clear comes on the same frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayHarness.h"
#include "app/App.h"
#include "app/SceneManager.h"
#include "records/StageData.h"
#include "res/SampleStory.h"
#include "scenes/Replay.h"
#include "scenes/ScenePlay.h"
#include "sysdata/OptionData.h"
#include "sysdata/ReplaySettings.h"
#include "sysdata/SaveData.h"

namespace {

using testsupport::Key;
using testsupport::PlayFrames;

constexpr int kSpaceKey = 0x20, kLeftKey = 0x25, kRightKey = 0x27, kDownKey = 0x28;
constexpr int kZKey = 0x5A, kXKey = 0x58;

// The script's frames count the modal loops' polls too. A: right all the way; a jump over the gap;
// a pause, left with OK while right is still held; at the flower (its question opens near poll
// 410) the second answer, taken with an OK pressed long after; the game wait; on to the goal.
const std::string kScriptA = Key(10, true, kRightKey) + Key(215, true, kZKey) + Key(235, false, kZKey) +
                             Key(300, true, kSpaceKey) + Key(304, false, kSpaceKey) + Key(330, true, kZKey) +
                             Key(334, false, kZKey) + Key(480, true, kDownKey) + Key(484, false, kDownKey) +
                             Key(640, true, kZKey) + Key(650, false, kZKey);
// B never reaches the flower: over the gap, a shot at the hopper, back to the left.
const std::string kScriptB = Key(20, true, kRightKey) + Key(215, true, kZKey) + Key(235, false, kZKey) +
                             Key(270, true, kXKey) + Key(272, false, kXKey) + Key(300, false, kRightKey) +
                             Key(310, true, kLeftKey) + Key(340, false, kLeftKey) + Key(350, true, kXKey) +
                             Key(352, false, kXKey);
// Every arrow and every button held from the first poll to the last; the pause key never.
const std::string kDeterminismEverything = [] {
    std::string s;
    for (int vk : {0x25, 0x26, 0x27, 0x28, 0x5A, 0x58, 0x43, 0x56, 0x41, 0x53, 0x44, 0x46}) s += Key(0, true, vk);
    return s;
}();

// The stage end leaves by itself: the held keys could never press OK anew.
void MeadowStage(cStageData& stage) {
    res::MakeStoryStage(stage);
    stage.m_bAutoEnd = 1;
}

// The play frame on which the stage was cleared; -1 when it was not.
int ClearFrame(const std::vector<std::string>& frames) {
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].rfind("4 ", 0) == 0) return static_cast<int>(i);
    return -1;
}

struct DeterminismRecording {
    std::vector<std::string> frames;
    std::string file;  // the replay file's bytes
    std::vector<int32_t> choices;
    int lives = 0;  // at the stage end
    bool paused = false;
};

// A play of free play from the script, its replay written once it was cleared or its frames ran out.
DeterminismRecording RecordRun(unsigned seed, const std::string& script, int updates) {
    testsupport::PlayHarness harness;
    DeterminismRecording r;
    if (!harness.Start(seed, MeadowStage)) return r;
    // Chosen from the title rather than started with the stage: lives are counted.
    g_bStartStage = 0;
    g_SaveData.m_nLivesStart = g_SaveData.m_nLives = 3;
    const std::string path = "user_data\\rcd7\\recorded.rcd7_1010";
    bool written = false;
    auto write = [&] {
        written = WriteReplayFile(g_CurReplay, path, g_StageData, g_StageSettings, g_CurReplayProgress) != 0;
        r.choices.assign(g_CurReplay.m_vChoices.begin(), g_CurReplay.m_vChoices.end());
        r.lives = g_SaveData.m_nLives;
    };
    const std::vector<std::string> lines = harness.Run(updates, script, [&] {
        if (!written && g_pScenePlay && g_pScenePlay->m_nPhase == PLAY_PHASE_STAGE_END) write();
    });
    if (!written) write();
    for (const std::string& line : lines) r.paused |= line.find(" 3 ") != std::string::npos;
    const std::vector<std::vector<std::string>> runs = PlayFrames(lines);
    if (!written || runs.empty()) return r;
    r.frames = runs[0];
    r.file = harness.Folder().ReadFile("user_data/rcd7/recorded.rcd7_1010");
    return r;
}

TEST(ReplayDeterminism, PlaybackWithEveryKeyHeldRepeatsEveryPlayFrameAndTheClear) {
    const DeterminismRecording a = RecordRun(4242, kScriptA, 560);
    ASSERT_FALSE(a.file.empty());
    ASSERT_GT(a.frames.size(), 400u);
    ASSERT_EQ(ClearFrame(a.frames), static_cast<int>(a.frames.size()) - 1) << "A ends with the clear";
    EXPECT_EQ(a.choices, std::vector<int32_t>{1}) << "the second answer";
    EXPECT_EQ(a.lives, 3) << "the extra life of the tally for the 400 points of the coins";
    EXPECT_TRUE(a.paused);
    const DeterminismRecording b = RecordRun(77, kScriptB, 420);
    ASSERT_FALSE(b.file.empty());
    EXPECT_EQ(ClearFrame(b.frames), -1);
    EXPECT_TRUE(b.choices.empty());

    testsupport::PlayHarness harness;
    ASSERT_TRUE(harness.Start(1, MeadowStage));  // a seed of its own: playback must take the recorded ones
    ASSERT_TRUE(harness.LoadReplaysForPlayback(a.file, b.file));

    // A, then B, which then repeats.
    const std::vector<std::string> lines = harness.Run(1800, kDeterminismEverything, [] {
        if (g_ReplaySettings.m_nReplayIndex == 1) g_OptionData.m_nReplayOrder = REPLAY_ORDER_REPEAT;
    });
    const std::vector<std::vector<std::string>> runs = PlayFrames(lines);
    ASSERT_GE(runs.size(), 3u);
    EXPECT_EQ(testsupport::FirstDifference(runs[0], a.frames), -1) << "replay A";
    EXPECT_EQ(ClearFrame(runs[0]), ClearFrame(a.frames));
    EXPECT_EQ(testsupport::FirstDifference(runs[1], b.frames), -1) << "replay B";
    EXPECT_EQ(testsupport::FirstDifference(runs[2], b.frames), -1) << "replay B repeated";
    EXPECT_FALSE(harness.m_bCloseRequested);
}

}  // namespace

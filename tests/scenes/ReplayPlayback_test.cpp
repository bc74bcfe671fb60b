// Recorded plays of a test stage played back in this process: every play frame of the playback has
// the play-state hash of the same frame of the recording, whatever keys are held meanwhile.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "PlayHarness.h"
#include "app/App.h"
#include "app/SceneManager.h"
#include "records/StageData.h"
#include "scenes/Replay.h"
#include "scenes/ScenePlay.h"
#include "sysdata/OptionData.h"
#include "sysdata/ReplaySettings.h"
#include "sysdata/SaveData.h"

namespace {

constexpr int PHASE_READY = 1, PHASE_PLAY = 2, PHASE_STAGE_END = 4;

// Arrows and buttons pressed and released on the way, a pause (Space) in the middle left with the
// first button, which is still held when play goes on.
constexpr const char* kPlaybackScriptA =
    "100 down 39\n130 down 90\n131 up 90\n150 up 39\n160 down 37\n161 down 88\n175 up 88\n"
    "190 down 32\n195 up 32\n210 down 90\n230 up 90\n240 up 37\n250 down 38\n251 down 67\n252 up 38\n"
    "280 up 67\n300 down 40\n301 down 86\n302 down 65\n340 up 40\n341 up 86\n342 up 65\n";
// Another play: only the right arrow and one button.
constexpr const char* kPlaybackScriptB = "95 down 39\n120 down 83\n160 up 83\n200 up 39\n";
// Every arrow and every button held from the first frame to the last.
constexpr const char* kPlaybackEverything =
    "0 down 37\n0 down 38\n0 down 39\n0 down 40\n0 down 90\n0 down 88\n0 down 67\n0 down 86\n0 down 65\n"
    "0 down 83\n0 down 68\n0 down 70\n";

struct HashLine {
    int phase;
    std::string hash;
};

std::vector<HashLine> Parse(const std::vector<std::string>& lines) {
    std::vector<HashLine> out;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        long long frame;
        HashLine h;
        in >> frame >> h.phase >> h.hash;
        out.push_back(h);
    }
    return out;
}

// The hashes of the updates that ran a play frame (the previous update left the play phase), one
// list per stretch of play between two setups. A frame that paused or ended a replay ran none.
std::vector<std::vector<std::string>> ReplayedFrames(const std::vector<std::string>& lines) {
    const std::vector<HashLine> h = Parse(lines);
    std::vector<std::vector<std::string>> runs;
    bool open = false;
    for (size_t i = 1; i < h.size(); ++i) {
        const bool played = h[i - 1].phase == PHASE_PLAY && (h[i].phase == PHASE_PLAY || h[i].phase == PHASE_STAGE_END);
        if (played) {
            if (!open) runs.emplace_back();
            runs.back().push_back(h[i].hash);
            open = true;
        } else if (h[i].phase == PHASE_READY) {
            open = false;
        }
    }
    return runs;
}

struct PlaybackRecording {
    std::vector<std::string> frames;  // play-frame hashes
    std::string file;                 // the replay file's bytes
};

// Plays the test stage from the script and keeps the replay of that play.
PlaybackRecording RecordScript(unsigned seed, const char* script, int frames) {
    testsupport::PlayHarness harness;
    PlaybackRecording r;
    if (!harness.Start(seed, [](cStageData& stage) {
            stage.m_bTimeLimit = 1;
            stage.m_nTimeLimit = 300;
        }))
        return r;
    const std::vector<std::vector<std::string>> runs = ReplayedFrames(harness.Run(frames, script));
    if (runs.size() != 1) return r;
    r.frames = runs[0];
    const std::string path = "user_data\\rcd7\\recorded.rcd7_1010";
    if (!WriteReplayFile(g_CurReplay, path, g_StageData, g_StageSettings, g_CurReplayProgress)) return r;
    r.file = harness.Folder().ReadFile("user_data/rcd7/recorded.rcd7_1010");
    return r;
}

TEST(ReplayPlayback, ReplaysReproduceTheirPlayFramesWhateverKeysAreHeld) {
    const PlaybackRecording a = RecordScript(4242, kPlaybackScriptA, 420);
    ASSERT_FALSE(a.file.empty());
    ASSERT_GT(a.frames.size(), 250u);
    const PlaybackRecording b = RecordScript(77, kPlaybackScriptB, 260);
    ASSERT_FALSE(b.file.empty());
    ASSERT_NE(a.frames, b.frames);

    testsupport::PlayHarness harness;
    ASSERT_TRUE(harness.Start(1));  // a seed of its own: playback must take the recorded ones
    ASSERT_TRUE(harness.LoadReplaysForPlayback(a.file, b.file));

    // After A has ended, B plays and then repeats.
    int endings = 0;
    int lastPhase = -1;
    const std::vector<std::string> lines = harness.Run(1200, kPlaybackEverything, [&] {
        const int phase = g_pScenePlay ? g_pScenePlay->m_nPhase : -1;
        if (lastPhase == PHASE_PLAY && phase == PHASE_READY && ++endings == 1) g_OptionData.m_nReplayOrder = 2;
        lastPhase = phase;
    });
    const std::vector<std::vector<std::string>> runs = ReplayedFrames(lines);
    ASSERT_GE(runs.size(), 3u);
    EXPECT_EQ(testsupport::FirstDifference(runs[0], a.frames), -1) << "replay A";
    EXPECT_EQ(testsupport::FirstDifference(runs[1], b.frames), -1) << "replay B";
    EXPECT_EQ(testsupport::FirstDifference(runs[2], b.frames), -1) << "replay B repeated";
    EXPECT_FALSE(harness.m_bCloseRequested);
}

}  // namespace

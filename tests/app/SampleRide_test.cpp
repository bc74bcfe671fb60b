// The sample stage of block characters played from an input script: the hero jumps onto the moving
// platform and rides it, in this process without pacing and as the whole player in a test play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "records/StageData.h"
#include "res/SampleRide.h"
#include "scenes/ScenePlay.h"
#include "support/ChildProcess.h"
#include "support/PlayHarness.h"
#include "support/PlayerRun.h"

using testsupport::BuildDir;
using testsupport::ChildProcess;
using testsupport::ReadTextFile;
using testsupport::TempFolder;
using testsupport::WriteTextFile;

namespace {

constexpr unsigned kSeed = 11;
constexpr int kFrames = 400;
// A test play starts without the banners: the hero walks right, jumps while it runs after the
// platform, lands on it and lets go of every key (virtual keys 0x27 right, 0x5A Z).
constexpr const char* kScript = "20 down 39\n115 down 90\n135 up 90\n155 up 39\n";
constexpr int kJumpFrame = 115;
constexpr int kLastKeyFrame = 155;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct Seen {
    double heroX, heroBottom, platformX, platformY;
    int riding;
};

// One test play of the stage in the harness: the hash lines, and the hero and the platform per
// frame.
std::vector<std::string> RunRide(std::vector<Seen>* seen) {
    testsupport::PlayHarness harness;
    if (!harness.Start(kSeed, [](cStageData& s) { res::MakeSampleRideStage(s); })) {
        ADD_FAILURE() << "the harness did not start";
        return {};
    }
    // The editor's test play, as a stage path on the command line makes it.
    testsupport::TestPlayScope testPlay;
    return harness.Run(kFrames, kScript, [&] {
        const cScenePlay* play = g_pScenePlay;
        if (!seen || !play || play->m_Heroes.empty()) return;
        const cHero& hero = play->m_Heroes[0];
        Seen s{hero.m_dX, hero.m_dBottom, 0, 0, hero.m_bRiding};
        for (const auto& c : play->m_Charas) {
            if (c->IsBlockChara() && c->m_nId == hero.m_nRideId) {
                s.platformX = c->m_dX;
                s.platformY = c->m_dY;
            }
        }
        seen->push_back(s);
    });
}

TEST(SampleRide, TheHeroJumpsOntoThePlatformAndRidesItAndThePlayerPlaysAsTheHarness) {
    std::vector<Seen> seen;
    const std::vector<std::string> hashes = RunRide(&seen);
    ASSERT_EQ(static_cast<int>(seen.size()), kFrames);
    // Riding frames in which the platform moved: the hero's bottom stays on its top and the hero
    // moves with it.
    int carried = 0;
    // A walk command lasts a tenth of a second past the key.
    for (size_t i = kLastKeyFrame + 6; i < seen.size(); ++i) {
        const Seen& a = seen[i - 1];
        const Seen& b = seen[i];
        if (!a.riding || !b.riding || a.platformX == b.platformX) continue;
        EXPECT_EQ(b.heroBottom, b.platformY - 1) << "frame " << i + 1;
        EXPECT_DOUBLE_EQ(b.heroX - a.heroX, b.platformX - a.platformX) << "frame " << i + 1;
        ++carried;
    }
    EXPECT_GE(carried, 200) << "the hero rode the platform there and back";
    EXPECT_FALSE(seen[kJumpFrame - 1].riding) << "it jumped on: it did not start there";

    // The same seed and script give the same play.
    EXPECT_EQ(testsupport::FirstDifference(RunRide(nullptr), hashes), -1);

    // The whole player in a test play of the stage, paced, from the same script and seed.
    TempFolder game;
    ChildProcess tool;
    ASSERT_TRUE(tool.Start(BuildDir() + "/tools/make_sample_game", {game.Path()}, {}, game / "tool.txt"));
    ASSERT_EQ(tool.Wait(), 0) << ReadTextFile(game / "tool.txt");
    WriteTextFile(game / "System.ini", "Direct3D=1\r\nWindowMode=1\r\nExit\r\n");
    WriteTextFile(game / "input.txt", kScript);
    ChildProcess player;
    std::string out;
    ASSERT_TRUE(player.Start(BuildDir() + "/player", {"--game-dir", game.Path(), res::SAMPLE_RIDE_STAGE_FILE},
                             {{"SDL_VIDEODRIVER", "dummy"},
                              {"PLAYER_EXIT_AFTER_FRAMES", std::to_string(kFrames)},
                              {"PLAYER_INPUT_SCRIPT", game / "input.txt"},
                              {"PLAYER_SEED", std::to_string(kSeed)},
                              {"PLAYER_STATE_HASH", game / "hash.txt"}},
                             game / "stderr.txt"));
    EXPECT_EQ(player.Wait(&out), 0) << ReadTextFile(game / "stderr.txt");
    EXPECT_EQ(out.rfind("testplay start 1\n", 0), 0u) << out;
    const std::vector<std::string> playerHashes = Lines(ReadTextFile(game / "hash.txt"));
    const size_t common = std::min(playerHashes.size(), hashes.size());
    ASSERT_GE(common, static_cast<size_t>(kFrames - 5));
    EXPECT_EQ(testsupport::FirstDifference(std::vector<std::string>(playerHashes.begin(), playerHashes.begin() + common),
                                           std::vector<std::string>(hashes.begin(), hashes.begin() + common)),
              -1);
}

}  // namespace

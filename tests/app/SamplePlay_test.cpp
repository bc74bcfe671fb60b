// The sample game played from an input script: in this process without pacing, and as the whole
// player, paced and served by its window thread. Both must give the same play, frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "scenes/ScenePlay.h"
#include "support/ChildProcess.h"
#include "support/PlayHarness.h"
#include "support/PlayerRun.h"
#include "support/SampleGame.h"

// Apart from its neighbours' helpers where the tests are built in batches.
namespace sample_play_test {

using testsupport::BuildDir;
using testsupport::ChildProcess;
using testsupport::ReadTextFile;
using testsupport::TempFolder;
using testsupport::WriteTextFile;

namespace {

constexpr unsigned kSeed = 7;
constexpr int kFrames = 420;
// After the ready banner: right for a second, the first button for half a second, left for half a
// second (virtual keys 0x27 right, 0x5A Z, 0x25 left).
constexpr const char* kScript =
    "150 down 39\n210 up 39\n220 down 90\n250 up 90\n270 down 37\n300 up 37\n";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(SamplePlay, TheHeroWalksAndJumpsTheEnemyTurnsAndThePlayerPlaysAsTheHarness) {
    // In this process: what the characters do, frame by frame.
    struct Seen {
        double x, y;
    };
    std::vector<Seen> hero;
    std::map<int, std::vector<int>> facings;   // per stage character id
    std::map<int, std::pair<double, double>> spans;
    std::vector<std::string> harnessHashes;
    {
        testsupport::PlayHarness harness;
        ASSERT_TRUE(harness.Start(kSeed));
        harnessHashes = harness.Run(kFrames, kScript, [&] {
            const cScenePlay* play = g_pScenePlay;
            if (!play || play->m_Heroes.empty()) return;
            hero.push_back({play->m_Heroes[0].m_dX, play->m_Heroes[0].m_dY});
            for (const auto& c : play->m_Charas) {
                facings[c->m_nId].push_back(c->m_nDir);
                auto [it, added] = spans.try_emplace(c->m_nId, c->m_dX, c->m_dX);
                it->second.first = std::min(it->second.first, c->m_dX);
                it->second.second = std::max(it->second.second, c->m_dX);
            }
        });
    }
    ASSERT_EQ(static_cast<int>(hero.size()), kFrames);
    // Frame i of the script is entry i - 1 here.
    auto at = [&](int frame) { return hero[frame - 1]; };
    const double ground = at(140).y;
    EXPECT_GT(at(215).x, at(150).x + 100) << "walked right";
    double top = ground;
    for (int f = 220; f < 270; ++f) top = std::min(top, at(f).y);
    EXPECT_LT(top, ground - 64) << "jumped";
    EXPECT_NEAR(at(269).y, ground, 1) << "landed";
    EXPECT_LT(at(305).x, at(269).x - 40) << "walked left";

    // The enemy on the left ledge (map columns 18-21) turns at both of its ends and stays on it.
    int ledgeEnemy = -1;
    for (const auto& [id, span] : spans) {
        if (span.first >= 17 * 32 && span.second < 22 * 32) ledgeEnemy = id;
    }
    ASSERT_NE(ledgeEnemy, -1);
    const std::vector<int>& f = facings[ledgeEnemy];
    int turns = 0;
    for (size_t i = 1; i < f.size(); ++i) turns += f[i] != f[i - 1];
    EXPECT_GE(turns, 2);

    // The whole player, paced, from the same script and seed.
    TempFolder game;
    ASSERT_EQ(testsupport::MakeSampleGame(game.Path()), "");
    WriteTextFile(game / "System.ini", "Direct3D=1\r\nWindowMode=1\r\nFreeStage=data\\lvd7\\stage1.lvd7_1010\r\nExit\r\n");
    WriteTextFile(game / "input.txt", kScript);
    EXPECT_EQ(testsupport::RunPlayerToItsEnd({"--game-dir", game.Path()},
                                             {{"SDL_VIDEODRIVER", "dummy"},
                                              {"PLAYER_INPUT_SCRIPT", game / "input.txt"},
                                              {"PLAYER_SEED", std::to_string(kSeed)},
                                              {"PLAYER_STATE_HASH", game / "hash.txt"}},
                                             kFrames, game / "stderr.txt"),
              0)
        << ReadTextFile(game / "stderr.txt");
    const std::vector<std::string> playerHashes = Lines(ReadTextFile(game / "hash.txt"));
    // The player may stop a frame or two apart from the harness: the frames both played agree.
    const size_t common = std::min(playerHashes.size(), harnessHashes.size());
    ASSERT_GE(common, static_cast<size_t>(kFrames - 5));
    EXPECT_EQ(testsupport::FirstDifference(std::vector<std::string>(playerHashes.begin(), playerHashes.begin() + common),
                                           std::vector<std::string>(harnessHashes.begin(), harnessHashes.begin() + common)),
              -1);
}

}  // namespace

}  // namespace sample_play_test

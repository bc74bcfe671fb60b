// The sample game's stage of shots and swords played in this process: the boss fires every
// formation and movement kind, the knight and the hero swing their swords, and two plays with the
// same seed give the same hashes frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "PlayHarness.h"
#include "records/StageData.h"
#include "res/SampleShots.h"
#include "scenes/ScenePlay.h"

namespace {

// Walk right, swing on the second button (X) now and then, walk back.
constexpr const char* kScript =
    "150 down 39\n190 up 39\n200 down 88\n203 up 88\n260 down 88\n263 up 88\n300 down 37\n330 up 37\n"
    "400 down 88\n403 up 88\n";

TEST(ShotPlay, TheShotStageFiresEveryKindAndReproduces) {
    std::set<int> formations, kinds;
    int swords = 0, heroSwords = 0, mostShots = 0;
    auto watch = [&] {
        if (!g_pScenePlay) return;
        int n = 0;
        for (const auto& s : g_pScenePlay->m_Shots) {
            ++n;
            if (!s->m_bIsShot) {
                ++swords;
                if (g_pScenePlay->Hero() && s->m_nOwnerId == g_pScenePlay->Hero()->m_nId) ++heroSwords;
                continue;
            }
            kinds.insert(s->m_Def.m_nMoveKind);
            formations.insert(s->m_Def.m_nFormation);
        }
        mostShots = std::max(mostShots, n);
    };
    auto stage = [](cStageData& s) { res::MakeSampleShotStage(s); };
    testsupport::PlayHarness harness;
    ASSERT_TRUE(harness.Start(2812, stage));
    const std::vector<std::string> first = harness.Run(900, kScript, watch);
    EXPECT_EQ(formations.size(), 6u);
    // A fall shot that has fallen and a stopped shot keep their kinds; the straight kind is 0.
    EXPECT_GE(kinds.size(), 9u);
    EXPECT_GT(swords, heroSwords);
    EXPECT_GT(heroSwords, 0) << "the hero swings on the second button";
    EXPECT_GT(mostShots, 10);

    ASSERT_TRUE(harness.Start(2812, stage));
    const std::vector<std::string> second = harness.Run(900, kScript);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(testsupport::FirstDifference(first, second), -1);
}

}  // namespace

// Whole plays of a test stage in this process, compared by their play-state hashes.
#include "PlayHarness.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/AppWindow.h"

namespace {

// After the ready banner: pause with Space, continue with the first button, pause again, up to
// "quit" and choose it.
constexpr const char* kPauseTwiceThenQuit =
    "140 down 32\n145 up 32\n160 down 90\n163 up 90\n"
    "180 down 32\n185 up 32\n200 down 38\n203 up 38\n210 down 90\n213 up 90\n";

std::vector<int> PhaseRuns(const std::vector<std::string>& lines) {
    std::vector<int> runs;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        long long frame;
        int phase;
        in >> frame >> phase;
        if (runs.empty() || runs.back() != phase) runs.push_back(phase);
    }
    return runs;
}

TEST(PlayHarness, PauseContinuePauseQuitReproducesAndClosesAStartStage) {
    testsupport::PlayHarness harness;
    ASSERT_TRUE(harness.Start(1234));
    const std::vector<std::string> first = harness.Run(300, kPauseTwiceThenQuit);
    EXPECT_TRUE(harness.m_bCloseRequested) << "quitting a start stage closes the program";
    EXPECT_EQ(PhaseRuns(first), (std::vector<int>{0, 1, 2, 3, 2, 3, 7}));
    int pauseSounds = 0;
    for (const testsupport::PlayRequest& r : harness.m_Requests) pauseSounds += r.nMessage == WM_USER_PLAY_SE && r.nParam == 4;
    EXPECT_EQ(pauseSounds, 2);

    ASSERT_TRUE(harness.Start(1234));
    const std::vector<std::string> second = harness.Run(300, kPauseTwiceThenQuit);
    EXPECT_EQ(testsupport::FirstDifference(first, second), -1);

    ASSERT_TRUE(harness.Start(99));
    const std::vector<std::string> other = harness.Run(300, kPauseTwiceThenQuit);
    EXPECT_EQ(PhaseRuns(other), PhaseRuns(first));
    EXPECT_EQ(testsupport::FirstDifference(first, other), 0) << "the seed is part of the play state";
}

}  // namespace

#include "base/Timing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/Clock.h"

namespace {

// A clock the test moves by hand.
class FakeClock : public ::testing::Test {
protected:
    void SetUp() override {
        ResetTimingForTest();
        platform::SetClockForTest([this] { return now; });
    }
    void TearDown() override {
        platform::SetClockForTest(nullptr);
        g_bDirect3DPacing = false;
        ResetTimingForTest();
    }
    uint32_t now = 0;
};

}  // namespace

TEST_F(FakeClock, LimitFrameRateAllowsEvery16MsAcrossTheWrap) {
    for (uint32_t start : {1000u, 0xFFFFFFF0u}) {
        ResetTimingForTest();
        now = start;
        EXPECT_TRUE(LimitFrameRate(60));
        int allowed = 0;
        for (int ms = 1; ms <= 64; ++ms) {
            now = start + ms;
            bool ok = LimitFrameRate(60);
            EXPECT_EQ(ok, ms % 16 == 0) << "start " << start << " ms " << ms;
            allowed += ok;
        }
        EXPECT_EQ(allowed, 4);
    }
    EXPECT_TRUE(LimitFrameRate(0));
}

TEST_F(FakeClock, PaceFrameD3DFollowsThePerSecondSchedule) {
    g_bDirect3DPacing = true;
    now = 0xFFFFFF00u;  // the cycle runs across the wrap
    const uint32_t start = now;
    EXPECT_TRUE(PaceFrameD3D(60, 0, 0));  // frame 0 at once
    // Frames 1..3 are due at 16.67, 33.3 and 50 ms: allowed at 17, 34 and 50 in whole milliseconds.
    const uint32_t due[] = {17, 34, 50};
    for (uint32_t d : due) {
        now = start + d - 1;
        EXPECT_FALSE(PaceFrameD3D(60, 0, 0)) << d;
        now = start + d;
        EXPECT_TRUE(PaceFrameD3D(60, 0, 0)) << d;
    }
    // Frames 4..59; frame 59 is due after 983.3 ms and starts a new cycle due at once.
    for (int k = 4; k < 60; ++k) {
        // Due times are computed in double: 15 x 16.666... lands just above 250.
        now = start + static_cast<uint32_t>(std::ceil(k * (1000.0 / 60)));
        EXPECT_TRUE(PaceFrameD3D(60, 0, 0)) << k;
    }
    EXPECT_TRUE(PaceFrameD3D(60, 0, 0));
    EXPECT_FALSE(PaceFrameD3D(60, 0, 0));
    g_bDirect3DPacing = false;
    EXPECT_TRUE(PaceFrameD3D(60, 0, 0));  // outside Direct3D there is nothing to pace
}

TEST_F(FakeClock, CountFpsAndFrameTime) {
    EXPECT_EQ(MeasureFrameTime(0), 1);
    now = 5000;
    EXPECT_EQ(CountFps(0), 0);  // first call opens the window
    for (int i = 0; i < 30; ++i) {
        now += 33;
        EXPECT_EQ(CountFps(1), 0);
    }
    now = 5000 + 1000;
    EXPECT_EQ(CountFps(1), 30);  // the frame that closes the window is not counted
    EXPECT_EQ(CountFps(0), 30);
    StopwatchStart();
    now += 12;
    EXPECT_EQ(MeasureFrameTime(1), 12);
    EXPECT_EQ(MeasureFrameTime(0), 12);
    now = 0x00000005u;  // past the wrap
    EXPECT_EQ(StopwatchElapsed(1), static_cast<int>(0x00000005u - (6000u + 12u - 12u)));
}

TEST(EveryNthCall, FiresEveryThirdCallAndRestarts) {
    EveryNthCall(0, 0);
    int got[6];
    for (int& g : got) g = EveryNthCall(1, 3);
    EXPECT_EQ(std::vector<int>(got, got + 6), (std::vector<int>{0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(EveryNthCall(2, 3), 1);
    EveryNthCall(1, 3);
    EXPECT_EQ(EveryNthCall(2, 3), 0);
    EXPECT_EQ(EveryNthCall(0, 3), 0);
    EXPECT_EQ(EveryNthCall(2, 3), 1);
}

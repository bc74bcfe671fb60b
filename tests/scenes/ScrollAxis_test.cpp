/*
 * Checks how a scroll axis holds the view's position within its limits, moves it by itself and
 * sizes its cell table, in dots with 32 to a cell. The position tests take an axis from AxisX,
 * which calls Fill before it switches auto scroll and both limits off, then change a setting,
 * write m_dPos and call Clamp or Step. Step clamps as well as moves, so a position written from
 * outside is back in range after the next call.
 */
#include "scenes/ScrollAxis.h"

#include <gtest/gtest.h>

namespace {

// An x axis over a stage of the given columns, its limits left to the whole stage.
cScrollAxis AxisX(int columns) {
    cScrollAxis a;
    a.Fill(0, columns, columns * 32);
    a.SetAutoScroll(0, 0, 1);
    a.SetLimits(0, 0, 0, 0);
    return a;
}

TEST(ScrollAxis, ClampKeepsTheViewInsideItsLimits) {
    struct Case {
        const char* what;
        int columns;
        int minCells, maxCells, bMin, bMax;
        double pos;
        double wantPos;
        int wantAtLimit;
    };
    // For 100 columns the limits are 320 and 110 * 32 = 3520, and the 640-dot view leaves 2880 as
    // the highest position. For 10 columns that would be 640 - 640 = 0, below the minimum, and the
    // minimum wins.
    const Case kCases[] = {
        {"free in a wide stage", 100, 0, 0, 0, 0, 1000, 1000, 0},
        {"below the lower limit", 100, 0, 0, 0, 0, 100, 320, 1},
        {"exactly at the lower limit", 100, 0, 0, 0, 0, 320, 320, 1},
        {"exactly at max minus view", 100, 0, 0, 0, 0, 110 * 32 - 640, 110 * 32 - 640, 1},
        {"one dot less is free", 100, 0, 0, 0, 0, 110 * 32 - 641, 110 * 32 - 641, 0},
        {"beyond the upper limit", 100, 0, 0, 0, 0, 5000, 110 * 32 - 640, 1},
        {"stage narrower than the view", 10, 0, 0, 0, 0, 400, 320, 1},
        {"limits from cells", 100, 5, 40, 1, 1, 100, 320 + 160, 1},
        {"upper limit from cells", 100, 5, 40, 1, 1, 3000, 320 + 41 * 32 - 640, 1},
        {"max cells below min cells", 100, 30, 10, 1, 1, 2000, 320 + 30 * 32, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        cScrollAxis a = AxisX(c.columns);
        a.SetLimits(c.minCells, c.maxCells, c.bMin, c.bMax);
        a.m_dPos = c.pos;
        a.Clamp(0);
        EXPECT_EQ(a.m_dPos, c.wantPos);
        EXPECT_EQ(a.m_bAtLimit, c.wantAtLimit);
    }
}

TEST(ScrollAxis, MaxCellsBelowMinCellsRaisesTheMaximumToTheMinimum) {
    cScrollAxis a = AxisX(100);
    // The maximum would be 320 + 11 * 32 = 672, below the minimum of 1280.
    a.SetLimits(30, 10, 1, 1);
    EXPECT_EQ(a.m_nMin, 320 + 30 * 32);
    EXPECT_EQ(a.m_nMax, a.m_nMin);
}

TEST(ScrollAxis, AutoScrollMovesPerSubStepAndStopsAtTheLimits) {
    cScrollAxis a = AxisX(100);
    a.SetAutoScroll(1, 30, 4);  // 3 dots a frame over 4 sub-steps
    EXPECT_EQ(a.m_bAutoScroll, 1);
    EXPECT_DOUBLE_EQ(a.m_dAutoSpeed, 30 * 0.1 / 4);
    a.m_dPos = 1000;
    for (int i = 0; i < 4; ++i) a.Step();
    EXPECT_NEAR(a.m_dPos, 1003, 1e-9);

    a.SetAutoScroll(1, -100, 1);  // backwards: back to the minimum, and held there
    // At -10 dots a step the way from 1003 to 320 takes 69 steps; the rest show that the axis
    // stays there.
    for (int i = 0; i < 200; ++i) a.Step();
    EXPECT_EQ(a.m_dPos, 320);
    EXPECT_EQ(a.m_bAtLimit, 1);

    a.SetAutoScroll(0, 50, 1);
    EXPECT_EQ(a.m_dAutoSpeed, 0);
    EXPECT_EQ(a.m_bAutoScroll, 0);
    a.m_dPos = 99999;  // written outside by the camera follow: the next step brings it back
    a.Step();
    EXPECT_EQ(a.m_dPos, 110 * 32 - 640);
}

TEST(ScrollAxis, GeometryAndRowShiftForSomeWidths) {
    struct Case {
        int columns;
        int shift;
    };
    // Rows of the cell table: the smallest power of two above columns + 19.
    const Case kCases[] = {{1, 5}, {12, 5}, {13, 6}, {20, 6}, {44, 6}, {45, 7}, {100, 7}, {236, 8}, {237, 9}, {1000, 10}};
    // The pairs 12/13, 44/45 and 236/237 straddle a doubling: 12 + 19 = 31 fits below 32, while 13
    // + 19 = 32 needs 64.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.columns);
        cScrollAxis a;
        a.Fill(0, c.columns, c.columns * 32);
        EXPECT_EQ(a.m_nCellsShift, c.shift);
        EXPECT_EQ(a.m_nCellsPow2, 1 << c.shift);
        EXPECT_GT(a.m_nCellsPow2, c.columns + 19);
        EXPECT_EQ(a.m_nCells, c.columns + 20);
        EXPECT_EQ(a.m_nExtent, c.columns * 32 + 640);
        EXPECT_EQ(a.m_nBaseMin, 320);
        EXPECT_EQ(a.m_nBaseMax, (c.columns + 10) * 32);
    }
    cScrollAxis y;
    y.Fill(1, 15, 480);
    EXPECT_EQ(y.m_nView, 480);
    EXPECT_EQ(y.m_nCellsPow2, 0) << "the y axis has no row shift";
}

}  // namespace

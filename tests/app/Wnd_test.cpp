/*
 * Checks the size and place arithmetic of cWnd: the outer size is the usable size plus the caption
 * and frame that the style calls for, and PlaceWindow and ClampToWorkArea push a window back
 * inside the work area. The fixture sets the frame metrics, so the expected sizes do not vary with
 * the machine.
 */
#include "app/Wnd.h"

#include <gtest/gtest.h>

#include "app/AppWindow.h"
#include "platform/Window.h"

namespace {

class WndTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameMetrics metrics;
        metrics.cyCaption = 19;
        metrics.cxDlgFrame = 3;
        metrics.cyDlgFrame = 3;
        metrics.cxFrame = 4;
        metrics.cyFrame = 4;
        SetFrameMetricsForTest(&metrics);
    }
    void TearDown() override { SetFrameMetricsForTest(nullptr); }
};

TEST_F(WndTest, OuterSizeFollowsTheStyle) {
    cWnd wnd;
    wnd.Setup(640, 480, 100, 100, 640, 480, APP_WINDOW_STYLE, 0, 0, 0, 0, 0);
    // The caption style includes the dialog-frame bit.
    EXPECT_EQ(wnd.m_nOuterWidth, 640 + 2 * 3);
    EXPECT_EQ(wnd.m_nOuterHeight, 480 + 19 + 2 * 3);
    EXPECT_EQ(wnd.m_nUsableW, 640);
    EXPECT_EQ(wnd.m_nUsableH, 480);

    wnd.AddStyle(WS_THICKFRAME);  // a sizing frame replaces the dialog frame
    EXPECT_EQ(wnd.m_nOuterWidth, 640 + 2 * 4);
    EXPECT_EQ(wnd.m_nOuterHeight, 480 + 19 + 2 * 4);

    MinMaxInfo info;
    wnd.FillMinMaxInfo(info);
    // The limits passed to Setup are for the usable area, so the frame is added: at least 100 + 8
    // = 108 wide, at most 480 + 19 + 8 = 507 high.
    EXPECT_EQ(info.minWidth, 100 + 8);
    EXPECT_EQ(info.maxHeight, 480 + 19 + 8);
}

TEST_F(WndTest, PlaceWindowKeepsAStoredPositionInsideTheWorkArea) {
    platform::Rect work = platform::WorkArea();
    cWnd wnd;
    wnd.Setup(640, 480, 100, 100, 640, 480, APP_WINDOW_STYLE, 0, 0, 0, 0, 0);
    wnd.PlaceWindow();  // no stored position: nothing moves
    EXPECT_EQ(wnd.m_nPosX, WND_POS_UNSET);

    // Only 100 dots of the 646 dots wide window would lie on the work area, so it moves left until
    // its right side meets the edge.
    wnd.m_nPosX = work.right - 100;
    wnd.m_nPosY = -20;
    wnd.PlaceWindow();
    EXPECT_EQ(wnd.m_nPosX, work.right - wnd.m_nOuterWidth);
    EXPECT_EQ(wnd.m_nPosY, 0);
}

TEST(ClampToWorkArea, EachEdge) {
    struct Case {
        int x, y, expectX, expectY;
    };
    // A window of 646 by 505 fits up to x = 1920 - 646 = 1274 and y = 1040 - 505 = 535.
    const cIntRect work{0, 0, 1920, 1040};
    const Case kCases[] = {
        {100, 100, 100, 100},
        {-5, -5, 0, 0},
        {1500, 700, 1920 - 646, 1040 - 505},
        {1274, 535, 1274, 535},  // just inside
        {1275, 535, 1274, 535},  // reaching the edge counts as beyond
    };
    for (const Case& c : kCases) {
        int x = c.x, y = c.y;
        ClampToWorkArea(x, y, 646, 505, work);
        EXPECT_EQ(x, c.expectX);
        EXPECT_EQ(y, c.expectY);
    }
}

}  // namespace

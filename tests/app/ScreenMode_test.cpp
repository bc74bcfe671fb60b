/*
 * Checks two calculations with tables of named cases: ResolveScreenMode turns the wished settings
 * and the desktop depth into a final mode or a refusal, and ClampWindowSize limits a stored window
 * size. Both work on passed values alone, so the cases need no set-up and can stand in any order.
 */
#include "app/ScreenMode.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenMode, ResolvesDepthSyncAndRefusals) {
    struct Case {
        const char* name;
        // Filled by position, so the numbers in each row must follow the order of the struct's
        // fields.
        ScreenModeInput in;
        int windowMode, vsync, bpp, error;
    };
    // direct3D, windowMode, bpp, vsync, desktopDepth, os6, fullScreenDepthChoice, rgbTransmit
    const Case kCases[] = {
        {"Direct3D window takes the desktop depth", {1, 1, 0, 2, 32, 1, 0, 0}, 1, 1, 32, SCREENMODE_OK},
        {"window mode 2 counts as window", {1, 2, 0, 0, 16, 1, 0, 0}, 1, 0, 16, SCREENMODE_OK},
        {"24-bit desktop is refused", {1, 1, 0, 2, 24, 1, 0, 0}, 1, 1, 24, SCREENMODE_BAD},
        {"window depth other than the desktop's", {1, 1, 16, 2, 32, 1, 0, 0}, 1, 1, 16, SCREENMODE_BAD_WINDOW_DEPTH},
        {"8 bits in a window", {0, 1, 8, 2, 32, 1, 0, 0}, 1, 0, 8, SCREENMODE_BAD},
        {"DirectDraw window never syncs", {0, 1, 0, 1, 32, 1, 0, 0}, 1, 0, 32, SCREENMODE_OK},
        {"DirectDraw full screen, automatic sync, new system", {0, 0, 0, 2, 32, 1, 0, 0}, 0, 0, 32, SCREENMODE_OK},
        {"DirectDraw full screen, automatic sync, old system", {0, 0, 0, 2, 32, 0, 0, 0}, 0, 1, 32, SCREENMODE_OK},
        {"DirectDraw full screen keeps sync 1", {0, 0, 0, 1, 32, 1, 0, 0}, 0, 1, 32, SCREENMODE_OK},
        {"full-screen choice 1 is 16 bits", {1, 0, 0, 0, 32, 1, 1, 0}, 0, 0, 16, SCREENMODE_OK},
        {"choice 2 is 8 bits for DirectDraw", {0, 0, 0, 0, 32, 1, 2, 0}, 0, 0, 8, SCREENMODE_OK},
        {"choice 2 with RGB transparency is 32", {0, 0, 0, 0, 32, 1, 2, 1}, 0, 0, 32, SCREENMODE_OK},
        {"choice 2 is 32 for Direct3D", {1, 0, 0, 0, 32, 1, 2, 0}, 0, 0, 32, SCREENMODE_OK},
        {"other choices are 32", {1, 0, 0, 0, 32, 1, 7, 0}, 0, 0, 32, SCREENMODE_OK},
        {"8 bits full screen with Direct3D", {1, 0, 8, 0, 32, 1, 0, 0}, 0, 0, 8, SCREENMODE_BAD},
        {"8 bits with RGB transparency", {0, 0, 8, 0, 32, 1, 0, 1}, 0, 0, 8, SCREENMODE_BAD},
        {"24 bits full screen", {0, 0, 24, 0, 32, 1, 0, 0}, 0, 0, 24, SCREENMODE_BAD},
        {"full screen ignores the desktop depth", {1, 0, 16, 3, 32, 1, 0, 0}, 0, 1, 16, SCREENMODE_OK},
    };
    // Depth 0 asks for a choice: the desktop's depth in a window, fullScreenDepthChoice in full
    // screen. An 8-bit window on a 32-bit desktop gives SCREENMODE_BAD, not
    // SCREENMODE_BAD_WINDOW_DEPTH, so the ban on 8 bits comes before the comparison with the
    // desktop.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ScreenMode mode = ResolveScreenMode(c.in);
        // The resolved values are compared for refused modes too, so an error must not leave them
        // unset.
        EXPECT_EQ(mode.windowMode, c.windowMode);
        EXPECT_EQ(mode.vsync, c.vsync);
        EXPECT_EQ(mode.bpp, c.bpp);
        EXPECT_EQ(mode.error, c.error);
    }
}

TEST(WindowSize, StoredSizesAreBroughtIntoTheZoomRange) {
    struct Case {
        const char* name;
        int width, height, workWidth, workHeight;
        int expectWidth, expectHeight;
    };
    // Zoom 9 is 9 x 640 = 5760 by 9 x 480 = 4320. Each side is cut on its own to the smaller of
    // that and the work area, so 64,000 x 48,000 becomes 1920 x 1040 and loses its 4:3 shape. A
    // work area of 0 sets no limit.
    const Case kCases[] = {
        {"a size that fits stays", 1280, 960, 1920, 1040, 1280, 960},
        {"100,000 x 100,000 on a full-HD desktop", 100000, 100000, 1920, 1040, 1920, 1040},
        {"64,000 x 48,000, a whole multiple", 64000, 48000, 1920, 1040, 1920, 1040},
        {"a wall of screens still stops at zoom 9", 64000, 48000, 20000, 10000, 5760, 4320},
        {"no known work area: zoom 9", 100000, 100000, 0, 0, 5760, 4320},
        {"small sizes are the player's own", 300, 200, 1920, 1040, 300, 200},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Copies, because ClampWindowSize changes its first two arguments in place and the cases
        // are const.
        int width = c.width, height = c.height;
        ClampWindowSize(width, height, c.workWidth, c.workHeight);
        EXPECT_EQ(width, c.expectWidth);
        EXPECT_EQ(height, c.expectHeight);
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/App.h"
#include "app/AppWindow.h"
#include "app/SystemIni.h"
#include "base/Log.h"
#include "gfx/D3D9.h"
#include "gfx/Display.h"
#include "gfx/Surface.h"
#include "platform/Presenter.h"
#include "platform/Window.h"
#include "platform/WindowQueue.h"
#include "support/ChildProcess.h"

namespace {

TEST(CommandLine, GameFolderAndTestPlay) {
    struct Case {
        std::vector<std::string> args;
        std::string gameDir;
        int nCmdShow;
        std::string commandLine;
        bool error;
    };
    const Case kCases[] = {
        {{}, "", SW_SHOWNORMAL, "", false},
        {{"--game-dir", "/games/one"}, "/games/one", SW_SHOWNORMAL, "", false},
        {{"--game-dir=/games/two"}, "/games/two", SW_SHOWNORMAL, "", false},
        {{"data/lvd7/stage.lvd7_1010"}, "", SW_SHOW, "data/lvd7/stage.lvd7_1010", false},
        // The stage path reaches the game as Shift-JIS.
        {{"--game-dir", "g", "\xE8\xA1\xA8"}, "g", SW_SHOW, "\x95\x5C", false},  // UTF-8 of 表
        {{"--game-dir"}, "", SW_SHOWNORMAL, "", true},
        {{"--fullscreen"}, "", SW_SHOWNORMAL, "", true},
        {{"a.lvd7", "b.lvd7"}, "", SW_SHOWNORMAL, "", true},
    };
    for (const Case& c : kCases) {
        cLaunch launch = ParseCommandLine(c.args);
        EXPECT_EQ(!launch.error.empty(), c.error);
        if (c.error) continue;
        EXPECT_EQ(launch.gameDir, c.gameDir);
        EXPECT_EQ(launch.nCmdShow, c.nCmdShow);
        EXPECT_EQ(launch.commandLine, c.commandLine);
    }
}

TEST(InitApplication, EveryStepRunsOrNamesWhatItWaitsFor) {
    for (const InitStep& step : InitApplicationSteps()) {
        SCOPED_TRACE(step.name);
        EXPECT_TRUE((step.run != nullptr) != (step.waitsFor != nullptr));
    }
}

TEST(InitApplication, AFatalErrorRaisedInAStepEndsStartUp) {
    // The close request of a fatal error waits in the queue, which nobody reads during start-up:
    // the closing flag alone must end it.
    platform::ResetWindowQueueForTest();
    platform::InitWindowThread();
    ResetAppForTest();
    RequestClose();
    EXPECT_FALSE(InitApplication(SW_SHOWNORMAL));
    g_bClosing = 0;
    platform::ResetWindowQueueForTest();
}

TEST(InitApplication, DirectDrawTakesOverWhenDirect3DCannotStart) {
    using testsupport::ChildProcess;
    using testsupport::TempFolder;
    TempFolder game;
    const char* build = std::getenv("PLAYER_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    const std::string tools = std::string(build) + "/tools";
    ChildProcess tool;
    ASSERT_TRUE(tool.Start(tools + "/make_sample_game", {game.Path()}, {}, game / "tool.txt"));
    ASSERT_EQ(tool.Wait(), 0);
    testsupport::WriteTextFile(game / "System.ini", "Direct3D=1\nWindowMode=1\nExit\n");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(game.Path());

    platform::ResetWindowQueueForTest();
    platform::InitWindowThread();
    ResetAppForTest();
    DTTestKnobs().bFailCreate9 = true;
    ASSERT_TRUE(platform::CreateMainWindow(100, 100, 640, 480));
    platform::PresenterInit(platform::MainSdlWindow());
    g_AppWindow.m_hWnd = MainWindowHandle();

    EXPECT_TRUE(InitApplication(SW_SHOWNORMAL));
    EXPECT_EQ(g_SystemIni.m_nDirect3D, 0);
    EXPECT_EQ(lpDTCon, nullptr);
    EXPECT_NE(lpDDCon, nullptr);
    // The layout is counted afresh for DirectDraw, not added to the one the failed start read.
    EXPECT_EQ(PixelFormat.nRShift, 16);
    EXPECT_EQ(PixelFormat.nGShift, 8);
    EXPECT_EQ(PixelFormat.nBShift, 0);
    EXPECT_NE(SurfaceSlots[1].lpDDS, nullptr);
    EXPECT_NE(SurfaceSlots[45].lpDDS, nullptr);

    ExitApplication();
    EXPECT_EQ(lpDDCon, nullptr);
    platform::DestroyMainWindow();
    ResetDTTestKnobsForTest();
    g_bClosing = 0;
    platform::ResetWindowQueueForTest();
    std::filesystem::current_path(before);
}

}  // namespace

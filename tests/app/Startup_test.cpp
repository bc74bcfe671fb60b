#include <gtest/gtest.h>

#include <string>

#include "app/App.h"
#include "app/base/Log.h"
#include "platform/WindowQueue.h"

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

}  // namespace

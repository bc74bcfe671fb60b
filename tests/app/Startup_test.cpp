#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/AppWindow.h"
#include "app/SystemIni.h"
#include "base/Log.h"
#include "gfx/D3D9.h"
#include "gfx/DirectDraw.h"
#include "gfx/Display.h"
#include "gfx/Surface.h"
#include "platform/MessageBox.h"
#include "platform/Presenter.h"
#include "platform/Window.h"
#include "platform/WindowQueue.h"
#include "res/SampleProject.h"
#include "support/ChildProcess.h"
#include "support/SampleGame.h"
#include "support/ScratchFolder.h"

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
        // A single dash is no stage file either: "-h" must not start a test play of a file "-h".
        {{"-x"}, "", SW_SHOWNORMAL, "", true},
        {{"--game-dir", "g", "-"}, "", SW_SHOWNORMAL, "", true},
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

TEST(CommandLine, HelpWinsOverEverythingElse) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"-h"}, {"--help"}, {"--game-dir", "g", "-h"}, {"stage.lvd7", "--help"}}) {
        cLaunch launch = ParseCommandLine(args);
        EXPECT_TRUE(launch.help) << args.back();
        EXPECT_EQ(launch.commandLine, "");
    }
    EXPECT_FALSE(ParseCommandLine({"h"}).help);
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

// The sample game as the current folder, with its report log and a headless main window, for a
// start-up in this process; everything is put back afterwards.
class SampleGameStart {
public:
    explicit SampleGameStart(const char* systemIni) : m_before(std::filesystem::current_path()) {
        EXPECT_EQ(testsupport::MakeSampleGame(m_game.Path()), "");
        testsupport::WriteTextFile(m_game / "System.ini", systemIni);
        std::filesystem::current_path(m_game.Path());
        OpenReportLog((m_game / "Report_Game.txt").c_str());
        platform::ResetWindowQueueForTest();
        platform::InitWindowThread();
        ResetAppForTest();
        EXPECT_TRUE(platform::CreateMainWindow(100, 100, 640, 480));
        platform::PresenterInit(platform::MainSdlWindow());
        g_AppWindow.m_hWnd = MainWindowHandle();
    }
    ~SampleGameStart() {
        ExitApplication();
        platform::DestroyMainWindow();
        ResetDTTestKnobsForTest();
        g_nDDFailStepForTest = 0;
        platform::SetMessageBoxResponder(nullptr);
        g_bClosing = 0;
        platform::ResetWindowQueueForTest();
        std::filesystem::current_path(m_before);
    }
    std::string Report() const { return testsupport::ReadTextFile(m_game / "Report_Game.txt"); }

private:
    testsupport::TempFolder m_game;
    std::filesystem::path m_before;
};

TEST(InitApplication, DirectDrawTakesOverWhenDirect3DCannotStart) {
    SampleGameStart start("Direct3D=1\nWindowMode=1\nExit\n");
    DTTestKnobs().bFailCreate9 = true;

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
}

TEST(InitApplication, TheWindowShowsTheTitleTheGameSets) {
    SampleGameStart start("Direct3D=1\nWindowMode=1\nExit\n");
    ASSERT_TRUE(InitApplication(SW_SHOWNORMAL));
    // The sample's title, kept as Shift-JIS in its system data, shown as UTF-8.
    EXPECT_STREQ(SDL_GetWindowTitle(platform::MainSdlWindow()), testsupport::U8(u8"サンプルゲーム").c_str());
    EXPECT_EQ(std::string(res::SAMPLE_GAME_TITLE), "サンプルゲーム");
}

TEST(InitApplication, ADisplayThatCannotStartIsReportedAndShown) {
    SampleGameStart start("Direct3D=1\nWindowMode=1\nExit\n");
    DTTestKnobs().bFailCreate9 = true;
    g_nDDFailStepForTest = CREATEEX_ERR;
    std::vector<std::string> boxes;
    platform::SetMessageBoxResponder([&](const std::string& text, const std::string&, unsigned) {
        boxes.push_back(text);
        return IDOK;
    });

    EXPECT_FALSE(InitApplication(SW_SHOWNORMAL));
    EXPECT_NE(start.Report().find("DirectDrawCreateEx Err\r\nDDInit失敗\r\n"), std::string::npos) << start.Report();
    EXPECT_EQ(boxes, std::vector<std::string>{"DDInit失敗"});
}

}  // namespace

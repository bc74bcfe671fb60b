#include "app/AppWindow.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <atomic>
#include <thread>

#include "app/App.h"
#include "app/SceneManager.h"
#include "base/Log.h"
#include "base/Thread.h"
#include "gfx/Display.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Presenter.h"
#include "platform/Threads.h"
#include "platform/Window.h"
#include "platform/WindowQueue.h"
#include "scenes/ScenePlay.h"
#include "support/ChildProcess.h"
#include "support/GfxFixtures.h"

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenReportLog((folder / "Report_Game.txt").c_str()));
        platform::ResetWindowQueueForTest();
        platform::InitWindowThread();
        platform::SetWindowProc(MainWndProc);
        ResetAppForTest();
        ResetAppWindowForTest();
        g_AppWindow.m_hWnd = MainWindowHandle();
        g_hWnd = g_AppWindow.m_hWnd;
    }
    void TearDown() override {
        for (cThread* t : {&thGame, &thPause, &thRanking, &thLoad}) t->Exit();
        platform::ResetWindowQueueForTest();
        g_AppWindow.m_hWnd = nullptr;
        g_hWnd = nullptr;
    }

    // Runs the window thread's loop until WM_QUIT; the number of messages it handled.
    int PumpUntilQuit() {
        int handled = 0;
        for (;;) {
            platform::Msg msg;
            if (!platform::PeekWindowMessage(msg)) {
                platform::WaitWindowMessage(10);
                continue;
            }
            if (msg.message == WM_QUIT) return handled;
            MainWndProc(msg.message, msg.wParam, msg.lParam);
            ++handled;
        }
    }

    static void WaitUntil(const std::atomic<int>& flag) {
        while (!flag) std::this_thread::yield();
    }

    testsupport::TempFolder folder;
};

std::atomic<int> g_gameWaiting{0}, g_rankingSending{0}, g_loadWaiting{0}, g_pauseRunning{0};

// The game thread waits for a file dialog by polling its done flag.
unsigned WaitForDialog(void*) {
    g_gameWaiting = 1;
    while (!g_bDlgDone) {
        if (platform::QuitRequested()) return 0;
        platform::Sleep(1);
    }
    return 0;
}

// The ranking loop sends to the window thread, which is busy closing.
unsigned SendToWindow(void*) {
    g_rankingSending = 1;
    while (!platform::QuitRequested()) platform::SendWindowMessage(WM_USER_PLAY_SE, 0, 0);
    return 0;
}

// The loading thread waits in its mailbox.
unsigned WaitInMailbox(void*) {
    g_loadWaiting = 1;
    platform::Msg msg;
    while (!platform::QuitRequested()) {
        if (platform::CurrentThread()->WaitMessage(msg, 60000) && msg.message == WM_QUIT) break;
    }
    return 0;
}

// A modal loop of the play: ends on WM_QUIT.
unsigned ModalLoop(void*) {
    g_pauseRunning = 1;
    for (;;) {
        platform::Msg msg;
        if (platform::PeekMessage(msg) && msg.message == WM_QUIT) break;
        platform::Sleep(1);
    }
    return 0;
}

// The play runs the modal loop and waits for it; when the loop ended for a close request, the
// play asks to close again.
unsigned PlayWithModalLoop(void* arg) {
    if (!thPause.Start(ModalLoop, nullptr)) return 0;
    thPause.Wait();
    if (static_cast<cScenePlay*>(arg)->m_bCloseRequested) platform::PostWindowMessage(WM_CLOSE, 0, 0);
    while (!platform::QuitRequested()) platform::Sleep(1);
    return 0;
}

TEST_F(MainWindowTest, CloseEndsThreadsBlockedInWaitsWithoutForcing) {
    g_gameWaiting = g_rankingSending = g_loadWaiting = 0;
    ASSERT_TRUE(thGame.Start(WaitForDialog, nullptr));
    ASSERT_TRUE(thRanking.Start(SendToWindow, nullptr));
    ASSERT_TRUE(thLoad.Start(WaitInMailbox, nullptr));
    WaitUntil(g_gameWaiting);
    WaitUntil(g_rankingSending);
    WaitUntil(g_loadWaiting);

    MainWndProc(WM_CLOSE, 0, 0);

    for (cThread* t : {&thGame, &thPause, &thRanking, &thLoad}) EXPECT_FALSE(t->IsRunning());
    EXPECT_EQ(g_hWnd, nullptr);
    EXPECT_EQ(g_bClosing, 0);
    // Every thread ended by itself: none was given up on and left running. (A busy machine may
    // take longer than the 200 polls after which a slow thread is only noted.)
    std::string report = testsupport::ReadTextFile(folder / "Report_Game.txt");
    EXPECT_EQ(report.find("left running"), std::string::npos) << report;
    EXPECT_EQ(PumpUntilQuit(), 0);
}

TEST_F(MainWindowTest, CloseDuringAModalLoopEndsTheLoopFirst) {
    cScenePlay play;
    g_pScenePlay = &play;
    struct PlayBack {
        ~PlayBack() { g_pScenePlay = nullptr; }
    } playBack;
    g_pauseRunning = 0;
    ASSERT_TRUE(thGame.Start(PlayWithModalLoop, &play));
    WaitUntil(g_pauseRunning);
    while (!thPause.IsRunning()) std::this_thread::yield();

    MainWndProc(WM_CLOSE, 0, 0);
    EXPECT_TRUE(thGame.IsRunning());
    EXPECT_EQ(play.m_bCloseRequested, 1);

    // The loop ends, the play's second close request ends the game.
    EXPECT_EQ(PumpUntilQuit(), 1);
    for (cThread* t : {&thGame, &thPause, &thRanking, &thLoad}) EXPECT_FALSE(t->IsRunning());
}

// The moment a play is being ended: the game thread has freed it, and g_pScenePlay still names it.
// Its memory is a page that cannot be read, so a close that reaches the play through the pointer
// crashes here instead of reading freed memory unnoticed.
struct EndedPlay {
    EndedPlay() {
        size = (sizeof(cScenePlay) + 4095) / 4096 * 4096;
        page = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        g_pScenePlay = page == MAP_FAILED ? nullptr : static_cast<cScenePlay*>(page);
    }
    ~EndedPlay() {
        g_pScenePlay = nullptr;
        if (page != MAP_FAILED) munmap(page, size);
    }
    size_t size;
    void* page;
};

TEST_F(MainWindowTest, ACloseNeverReachesThePlayThroughThePointerTheGameThreadReplaces) {
    struct Restore {
        ~Restore() {
            platform::SetMessageBoxResponder(nullptr);
            g_nWindowMode = 0;
            g_SceneManager.m_nScene = 0;
        }
    } restore;
    g_SceneManager.m_nScene = SCENE_PLAY;
    g_nWindowMode = 1;
    int asked = 0, answer = IDNO;
    platform::SetMessageBoxResponder([&](const std::string&, const std::string&, unsigned) {
        ++asked;
        return answer;
    });
    {
        EndedPlay ended;
        ASSERT_NE(g_pScenePlay, nullptr);
        MainWndProc(WM_CLOSE, 0, 0);
        EXPECT_EQ(asked, 1);
    }
    // Quitting while a modal loop runs only notes the close, for the play to close again.
    answer = IDYES;
    {
        cScenePlay play;
        g_pauseRunning = 0;
        ASSERT_TRUE(thPause.Start(ModalLoop, nullptr));
        WaitUntil(g_pauseRunning);
        EndedPlay ended;
        MainWndProc(WM_CLOSE, 0, 0);
        EXPECT_EQ(asked, 2);
        thPause.Wait();
        EXPECT_EQ(play.m_bCloseRequested, 1);
    }
    EXPECT_NE(g_hWnd, nullptr);
}

// A play that costs little to make and end.
class QuickPlay : public cScenePlay {
public:
    int Update() override { return 1; }
};

class QuickScene : public cScene {};

constexpr int kSceneChanges = 20000;
std::atomic<int> g_scenesChanged{0};

// The game thread goes in and out of stage play.
unsigned ChangeScenes(void*) {
    for (int i = 0; i < kSceneChanges && !platform::QuitRequested(); ++i)
        g_SceneManager.ChangeScene(i % 2 ? SCENE_OPTION : SCENE_PLAY);
    g_scenesChanged = 1;
    return 0;
}

// Close clicks while the game thread makes and ends plays: each one asks (and is answered no),
// and none reaches a play that is being ended.
TEST_F(MainWindowTest, CloseClicksWhilePlaysBeginAndEndAskEveryTime) {
    struct Restore {
        ~Restore() {
            ResetSceneManagerForTest();
            platform::SetMessageBoxResponder(nullptr);
            g_nWindowMode = 0;
        }
    } restore;
    SetSceneFactory(SCENE_PLAY, [] { return std::make_unique<QuickPlay>(); });
    SetSceneFactory(SCENE_OPTION, [] { return std::make_unique<QuickScene>(); });
    g_SceneManager.m_nScene = SCENE_OPTION;
    g_nWindowMode = 1;
    int asked = 0;
    platform::SetMessageBoxResponder([&](const std::string&, const std::string&, unsigned) {
        ++asked;
        return IDNO;
    });
    g_scenesChanged = 0;
    ASSERT_TRUE(thGame.Start(ChangeScenes, nullptr));
    int closes = 0;
    do {
        MainWndProc(WM_CLOSE, 0, 0);
        ++closes;
    } while (!g_scenesChanged);
    EXPECT_EQ(asked, closes);
    EXPECT_NE(g_hWnd, nullptr) << "no close went through";
}

TEST_F(MainWindowTest, EscapeAsksToClose) {
    MainWndProc(WM_KEYDOWN, VK_ESCAPE, 0);
    MainWndProc(WM_KEYDOWN, 'A', 0);
    platform::Msg msg;
    ASSERT_TRUE(platform::PeekWindowMessage(msg));
    EXPECT_EQ(msg.message, WM_CLOSE);
    EXPECT_FALSE(platform::PeekWindowMessage(msg));
}

TEST_F(MainWindowTest, DialogRequestsAreServedInOrderAndAlwaysFinish) {
    // Until the dialogs exist every request ends as cancelled: done, and not ok.
    g_nDlgRequest[DLG_SAVE_REPLAY] = 1;
    g_nDlgRequest[DLG_OPEN_REPLAY] = 1;
    g_bDlgOk = 1;
    EXPECT_EQ(ProcessDialogRequests(), 1);
    EXPECT_EQ(g_nDlgRequest[DLG_OPEN_REPLAY], 0);
    EXPECT_EQ(g_nDlgRequest[DLG_SAVE_REPLAY], 1);  // one request per idle pass
    EXPECT_EQ(g_bDlgDone, 1);
    EXPECT_EQ(g_bDlgOk, 0);
    g_bDlgDone = 0;
    ProcessDialogRequests();
    EXPECT_EQ(g_nDlgRequest[DLG_SAVE_REPLAY], 0);
    EXPECT_EQ(g_bDlgDone, 1);
    EXPECT_EQ(g_bClosing, 0);

    platform::SendWindowMessage(WM_USER_NAME_ENTRY, 0, 0);
    platform::SendWindowMessage(WM_USER_REPLAY_SAVE, 0, 0);
    EXPECT_EQ(g_bNameEntryDone, 1);
    EXPECT_EQ(g_bReplaySaveDone, 1);
}

TEST_F(MainWindowTest, ActivationFollowsTheDesktop) {
    MainWndProc(WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(g_bAppActive, 1);
    MainWndProc(WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(g_bAppActive, 0);
}

// Runs the posted messages as the window thread's loop would.
void DispatchPosted() {
    platform::PumpWindowEvents();
    platform::Msg msg;
    while (platform::PeekWindowMessage(msg)) MainWndProc(msg.message, msg.wParam, msg.lParam);
}

TEST_F(MainWindowTest, ClientRectangleFollowsMovesAndZoom) {
    ASSERT_TRUE(platform::CreateMainWindow(100, 100, SCREEN_WIDTH, SCREEN_HEIGHT));
    g_nWindowMode = 1;
    g_rcDDClient = RECT{0, 0, 640, 480};
    MainWndProc(WM_MOVE, 0, 0);
    EXPECT_EQ(g_rcDDClient.left, 100);
    EXPECT_EQ(g_rcDDClient.top, 100);
    EXPECT_EQ(g_rcDDClient.right, 740);
    EXPECT_EQ(g_rcDDClient.bottom, 580);

    // The desktop moved the window.
    platform::SetMainWindowRect(300, 200, SCREEN_WIDTH, SCREEN_HEIGHT);
    MainWndProc(WM_MOVE, 0, MakeLParam(300, 200));
    EXPECT_EQ(g_rcDDClient.left, 300);
    EXPECT_EQ(g_rcDDClient.bottom, 680);

    // Zoom 2 from the system menu, then the right button back to the largest the desktop allows: the
    // window's own size report brings the new size, wherever the placement put the corner.
    for (bool menu : {true, false}) {
        if (menu) MainWndProc(WM_SYSCOMMAND, 2, 0);
        else MainWndProc(WM_RBUTTONDOWN, 0, 0);
        DispatchPosted();
        const int want = menu ? 2 : (3 <= g_AppWindow.MaxZoom() ? 3 : 1);
        int x = 0, y = 0;
        platform::GetMainWindowPos(x, y);
        EXPECT_EQ(g_rcDDClient.left, x) << want;
        EXPECT_EQ(g_rcDDClient.top, y) << want;
        EXPECT_EQ(g_rcDDClient.right - g_rcDDClient.left, want * SCREEN_WIDTH);
        EXPECT_EQ(g_rcDDClient.bottom - g_rcDDClient.top, want * SCREEN_HEIGHT);
    }
    platform::DestroyMainWindow();
}

// A DirectDraw window is sized between 100 x 100 and the logical screen; a Direct3D window can be
// zoomed, and a full screen covers the desktop.
TEST_F(MainWindowTest, ADirectDrawWindowKeepsItsSizeLimits) {
    struct Case {
        int direct3D, windowMode;
        bool limited;
    };
    const Case kCases[] = {{0, 1, true}, {1, 1, false}, {0, 0, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "Direct3D " << c.direct3D << ", window mode " << c.windowMode);
        ASSERT_TRUE(platform::CreateMainWindow(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT));
        g_AppWindow.Setup(SCREEN_WIDTH, SCREEN_HEIGHT, 100, 100, SCREEN_WIDTH, SCREEN_HEIGHT,
                          APP_WINDOW_STYLE, 0, 0, 0, 0, 0);
        testsupport::GfxFolder gfx;
        testsupport::DisplayRun run(c.direct3D, 32, c.windowMode);
        ASSERT_TRUE(run.Started());
        platform::SizeLimits limits;
        EXPECT_EQ(platform::SendWindowMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<platform::LPARAM>(&limits)), 0);
        EXPECT_EQ(limits.minWidth, c.limited ? 100 : 0);
        EXPECT_EQ(limits.minHeight, c.limited ? 100 : 0);
        EXPECT_EQ(limits.maxWidth, c.limited ? SCREEN_WIDTH : 0);
        EXPECT_EQ(limits.maxHeight, c.limited ? SCREEN_HEIGHT : 0);
        if (c.windowMode) {
            struct Size {
                int w, h, limitedW, limitedH;
            };
            for (const Size& s : {Size{1280, 960, SCREEN_WIDTH, SCREEN_HEIGHT}, Size{40, 30, 100, 100}}) {
                platform::SetMainWindowRect(0, 0, s.w, s.h);
                int w = 0, h = 0;
                platform::GetMainClientSize(w, h);
                EXPECT_EQ(w, c.limited ? s.limitedW : s.w);
                EXPECT_EQ(h, c.limited ? s.limitedH : s.h);
            }
        }
        platform::DestroyMainWindow();
    }
}

TEST_F(MainWindowTest, ReactivatingAFullScreenDirect3DDisplayRestoresTheDeviceOnce) {
    struct Case {
        int direct3D, windowMode, restores;
    };
    const Case kCases[] = {{1, 0, 2}, {1, 1, 0}, {0, 0, 0}};
    for (const Case& c : kCases) {
        testsupport::GfxFolder gfx;
        testsupport::DisplayRun run(c.direct3D, 32, c.windowMode);
        ASSERT_TRUE(run.Started());
        g_bAppActive = 0;
        // Started, active again, switched away, back.
        for (platform::WPARAM active : {1, 1, 0, 1}) MainWndProc(WM_ACTIVATEAPP, active, 0);
        EXPECT_EQ(g_bAppActive, 1);
        const std::string log = gfx.DebugLog();
        int restores = 0;
        for (size_t at = log.find("Restore In"); at != std::string::npos; at = log.find("Restore In", at + 1))
            ++restores;
        EXPECT_EQ(restores, c.restores) << c.direct3D << c.windowMode;
    }
}

TEST_F(MainWindowTest, AnEightBitPaletteIsSetAgainWhenTheWindowAsks) {
    testsupport::GfxFolder gfx;
    testsupport::DisplayRun run(0, 8, 0);
    ASSERT_TRUE(run.Started());
    const PALETTEENTRY game{0x10, 0x20, 0x30, 0};
    lpDDPalette->SetEntries(5, 1, &game);
    SDL_FillRect(BackBuffer.lpDDS->lpSurface, nullptr, 5);
    platform::PresenterInit(nullptr);
    DDSubmitFrame(false);
    platform::PresenterServe();
    auto shown = [] {
        std::vector<uint32_t> argb;
        int w = 0, h = 0;
        platform::PresenterServe();
        return platform::PresenterLastFrame(argb, w, h) ? argb[0] : 0u;
    };
    ASSERT_EQ(shown(), 0xFF102030u);

    struct Case {
        uint32_t message;
        platform::WPARAM wParam;
        uint32_t after;
    };
    const Case kCases[] = {
        {WM_QUERYNEWPALETTE, 0, 0xFF102030u},
        {WM_PALETTECHANGED, reinterpret_cast<platform::WPARAM>(MainWindowHandle()), 0xFF000000u},  // our own change
        {WM_PALETTECHANGED, 0, 0xFF102030u},
    };
    for (const Case& c : kCases) {
        // Another program took the display's colours.
        const uint32_t black[256] = {};
        platform::PresenterSetPalette(black);
        ASSERT_EQ(shown(), 0xFF000000u);
        MainWndProc(c.message, c.wParam, 0);
        EXPECT_EQ(shown(), c.after) << c.message;
    }
    platform::PresenterShutdown();
}

TEST(Zoom, LargestFactorAndPlacement) {
    EXPECT_EQ(MaxZoomFor(1920, 1080), 2);
    EXPECT_EQ(MaxZoomFor(1280, 1024), 2);
    EXPECT_EQ(MaxZoomFor(1024, 768), 1);
    EXPECT_EQ(MaxZoomFor(639, 2000), 0);

    struct Case {
        int zoom, windowX, windowY, clientWidth;
        cIntRect work;
        int x, y, width, height;
    };
    const Case kCases[] = {
        {2, 100, 100, 640, {0, 0, 1920, 1080}, 0, 100, 1280, 960},  // widened around the centre
        {1, 500, 200, 1280, {0, 0, 1920, 1080}, 820, 200, 640, 480},
        {1, 1500, 700, 640, {0, 0, 1920, 1080}, 1280, 600, 640, 480},      // kept inside the work area
    };
    for (const Case& c : kCases) {
        int x, y, w, h;
        ZoomPlacement(c.zoom, c.windowX, c.windowY, c.clientWidth, c.work, x, y, w, h);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(y, c.y);
    }
}

TEST(Volume, StepsFromTheOptionFileAreClampedToTheTables) {
    EXPECT_EQ(VolumeForBgmStep(0), 0);
    EXPECT_EQ(VolumeForBgmStep(3), 74);
    EXPECT_EQ(VolumeForBgmStep(7), 100);
    EXPECT_EQ(VolumeForBgmStep(8), 100);
    EXPECT_EQ(VolumeForBgmStep(-1), 0);
    EXPECT_EQ(VolumeForSeStep(10), 0);
    EXPECT_EQ(VolumeForSeStep(11), 0);
    EXPECT_EQ(VolumeForSeStep(1000000), 0);
    EXPECT_EQ(VolumeForSeStep(-5), -10000);
    EXPECT_EQ(VolumeForSeStep(4), -1000);
}

TEST(WindowSettings, KeepsThePlacementAndClampsItOnLoad) {
    testsupport::TempFolder folder;
    std::string path = folder / "Window.dat";
    nDataVersion = DATA_VERSION;
    cWindowSettings saved;
    saved.m_nLeft = -40;
    saved.m_nTop = 1000000;
    saved.m_nWidth = 1280;
    saved.m_nHeight = 960;
    saved.m_bMaximized = 1;
    ASSERT_EQ(saved.SaveToFile(path), 1);
    // The version word, five int32 members and no strings.
    const std::string expected("\xF2\x03\0\0" "\x05\0\0\0"
                               "\xD8\xFF\xFF\xFF" "\x40\x42\x0F\0" "\x00\x05\0\0" "\xC0\x03\0\0" "\x01\0\0\0"
                               "\0\0\0\0", 32);
    EXPECT_EQ(testsupport::ReadTextFile(path), expected);

    cWindowSettings loaded;
    ASSERT_EQ(loaded.LoadFromFile(path), 1);
    platform::Rect work = platform::WorkArea();
    EXPECT_EQ(loaded.m_nLeft, 0);
    EXPECT_EQ(loaded.m_nTop, work.bottom - work.top);
    EXPECT_EQ(loaded.m_nWidth, 1280);
    EXPECT_EQ(loaded.m_nHeight, 960);
    EXPECT_EQ(loaded.m_bMaximized, 1);
}

}  // namespace

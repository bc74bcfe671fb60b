#include "platform/Window.h"

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/DialogUi.h"
#include "platform/WindowQueue.h"
#include "support/ChildProcess.h"
#include "support/Progress.h"
#include "support/ShownWindow.h"
#include "support/SizeKeepingManager.h"
#include "support/VirtualDisplay.h"
// Last: Xlib's names, such as None, are macros.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

class WindowPumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ResetWindowQueueForTest();
        platform::InitWindowThread();
        ASSERT_TRUE(platform::CreateMainWindow(100, 100, 640, 480));
    }
    void TearDown() override {
        platform::DestroyMainWindow();
        platform::ResetWindowQueueForTest();
    }

    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    static SDL_Event WindowEvent(uint8_t kind, int data1 = 0, int data2 = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(platform::MainSdlWindow());
        e.window.event = kind;
        e.window.data1 = data1;
        e.window.data2 = data2;
        return e;
    }
    static platform::Msg Next() {
        platform::Msg msg;
        EXPECT_TRUE(platform::PeekWindowMessage(msg));
        return msg;
    }
};

TEST_F(WindowPumpTest, SdlEventsBecomeWindowMessages) {
    platform::Msg stale;
    while (platform::PeekWindowMessage(stale)) {
    }
    Push(WindowEvent(SDL_WINDOWEVENT_CLOSE));
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    Push(WindowEvent(SDL_WINDOWEVENT_MOVED, 30, 40));
    Push(WindowEvent(SDL_WINDOWEVENT_DISPLAY_CHANGED, 1));
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_2;
    key.key.keysym.mod = KMOD_LALT;
    Push(key);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_RIGHT;
    click.button.x = 12;
    click.button.y = 34;
    Push(click);
    platform::PumpWindowEvents();

    struct Expect {
        uint32_t message;
        platform::WPARAM wParam;
        platform::LPARAM lParam;
    };
    const Expect kExpected[] = {
        {WM_CLOSE, 0, 0},
        {WM_ACTIVATEAPP, 1, 0},
        {WM_QUERYNEWPALETTE, 0, 0},
        {WM_ACTIVATEAPP, 0, 0},
        {WM_MOVE, 0, MakeLParam(30, 40)},
        {WM_MOVE, 0, 0},  // another monitor: the client rectangle is taken again
        {WM_SYSKEYDOWN, '2', 0},
    };
    for (const Expect& e : kExpected) {
        platform::Msg msg = Next();
        EXPECT_EQ(msg.message, e.message);
        EXPECT_EQ(msg.wParam, e.wParam);
        EXPECT_EQ(msg.lParam, e.lParam);
    }
    platform::Msg msg = Next();
    EXPECT_EQ(msg.message, WM_RBUTTONDOWN);
    EXPECT_EQ(msg.lParam, MakeLParam(12, 34));
}

TEST_F(WindowPumpTest, TheFirstShowReportsActivationOnce) {
    platform::Msg msg;
    while (platform::PeekWindowMessage(msg)) {
    }
    platform::ShowMainWindow(platform::ShowMode::kMinimized);
    EXPECT_FALSE(platform::PeekWindowMessage(msg));  // a minimised window is not the active one
    platform::ShowMainWindow(platform::ShowMode::kNormal);
    platform::ShowMainWindow(platform::ShowMode::kNormal);
    int activations = 0;
    while (platform::PeekWindowMessage(msg)) activations += msg.message == WM_ACTIVATEAPP && msg.wParam == 1;
    EXPECT_EQ(activations, 1);
}

TEST_F(WindowPumpTest, APostFromAnotherThreadWakesTheWait) {
    std::thread poster([] { platform::PostWindowMessage(WM_USER + 50, 7, 0); });
    platform::Msg msg;
    // Without the wake this would wait a minute; the test program's time limit catches that.
    while (!platform::PeekWindowMessage(msg)) platform::WaitWindowEvents(60000);
    poster.join();
    EXPECT_EQ(msg.message, WM_USER + 50);
    EXPECT_EQ(msg.wParam, 7u);
}

// The environment a test runs the window on an X server of its own with, given back at its end.
long PeakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// What a call that reads memory it never wrote finds on the stack below its caller: a window size,
// 8192 wide and high, everywhere.
[[gnu::noinline]] void LeaveSizesOnTheStack() {
    volatile uint32_t sizes[64 * 1024];
    for (auto& size : sizes) size = 8192;
}

class OnScreen {
public:
    explicit OnScreen(const std::string& display) {
        for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION"}) {
            const char* was = std::getenv(name);
            m_was.push_back({name, was ? std::optional<std::string>(was) : std::nullopt});
        }
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("DISPLAY", display.c_str(), 1);
        // A dialog's renderer would make the window anew for OpenGL, and what the server sent the
        // old one would be lost.
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    }
    ~OnScreen() {
        for (const auto& [name, value] : m_was) {
            if (value) setenv(name, value->c_str(), 1);
            else unsetenv(name);
        }
    }
    OnScreen(const OnScreen&) = delete;
    OnScreen& operator=(const OnScreen&) = delete;

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> m_was;
};

// A dialog that the close ends, as the game's dialogs do.
// A new size asked while the window's close waits, wherever it waits, is not waited for (the
// manager holds it here for good): among the events Xlib holds, those SDL took from it, or the game's
// own messages. The wait's bound would only end it seconds later.
TEST(SizeWait, TheCloseEndsItWhereverTheCloseWaits) {
    testsupport::VirtualDisplay display(testsupport::ScreenOptions{1400, 1050, false});
    if (!display.Started()) GTEST_SKIP() << "no X server for the test: " << display.Why();
    testsupport::SizeKeepingManager manager(display.Name(), testsupport::SizeKeepingManager::Answer::kHolding);
    if (!manager.Started()) GTEST_SKIP() << "no window manager of the test's own: " << manager.Why();
    const OnScreen onScreen(display.Name());
    struct Case {
        const char* where;
        // Brings the close, already asked for, where it is to wait.
        std::function<bool()> bring;
    };
    const auto closeQueued = [] { return platform::MainWindowCloseQueued(); };
    const Case kCases[] = {
        {"among Xlib's events", [] { return true; }},
        {"among SDL's events",
         [&] {
             return testsupport::WaitWhileMoving(
                 [&] {
                     SDL_PumpEvents();
                     return closeQueued();
                 },
                 testsupport::ProgressWatch::ThisProgram());
         }},
        {"among the game's messages",
         [] {
             return testsupport::WaitWhileMoving(
                 [] {
                     platform::PumpWindowEvents();
                     return platform::PostedMessageWaits(WM_CLOSE);
                 },
                 testsupport::ProgressWatch::ThisProgram());
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.where);
        ASSERT_TRUE(testsupport::ShowMainWindowWithNothingQueued(100, 100));
        testsupport::ScreenWindow shown;
        ASSERT_TRUE(display.WaitForWindow([](const testsupport::ScreenWindow& w) { return w.pid == getpid(); }, 0,
                                          &shown));
        const unsigned long window = shown.id;
        ASSERT_TRUE(display.AskToClose(window));
        ASSERT_TRUE(c.bring()) << "the close did not come there";
        std::atomic<bool> answered{false};
        std::thread watch([&] {
            // The waiting thread stands still while it waits; the bound is 5 s.
            const testsupport::ShortHungTime shortHung(3);
            EXPECT_TRUE(testsupport::WaitWhileMoving([&] { return answered.load(); },
                                                     testsupport::ProgressWatch::ThisProgram()))
                << "the close " << c.where << " did not end the wait";
        });
        platform::SetMainWindowRect(100, 100, 1280, 960);
        answered = true;
        watch.join();
        EXPECT_TRUE(testsupport::WaitWhileMoving([&] { return manager.HoldsSize(window, 1280, 960); },
                                                 testsupport::ProgressWatch::ThisProgram()))
            << "the size was not asked, or not held: " << manager.Requests(window);
        platform::DestroyMainWindow();
        platform::ResetWindowQueueForTest();
    }
}

// A dialog that only the window's close ends; unanswered, it gives up after some hundred frames.
class EndedByTheClose : public platform::DialogClient {
public:
    EndedByTheClose() {
        m_view.width = 200;
        m_view.height = 80;
    }
    platform::DlgView& View() override { return m_view; }
    void OnCommand(int, int) override {}
    void OnEditChange(int) override {}
    void OnClose() override { m_closed = true; }
    bool Ended() const override { return m_closed || ++m_asked > 1000; }
    bool Closed() const { return m_closed; }

private:
    platform::DlgView m_view;
    mutable int m_asked = 0;  // Ended() is asked twice a frame
    bool m_closed = false;
};

// The focus went to another window and came back many times while a dialog was up, then the window
// manager's close came: the dialog ends on the close, and the game then reads where the focus ended
// once, not a message for every change ahead of the close.
TEST(HeldMessages, FocusRoundTripsWhileADialogIsUpReachTheGameOnceAheadOfTheClose) {
    testsupport::VirtualDisplay display(testsupport::ScreenOptions{1024, 768, true});
    if (!display.Started()) GTEST_SKIP() << "no X server with a window manager for the test: " << display.Why();
    const OnScreen onScreen(display.Name());
    platform::ResetWindowQueueForTest();
    platform::InitWindowThread();
    ASSERT_TRUE(platform::CreateMainWindow(300, 300, 640, 480));
    platform::ShowMainWindow(platform::ShowMode::kNormal);
    testsupport::ScreenWindow game;
    ASSERT_TRUE(display.WaitForWindow([](const testsupport::ScreenWindow& w) { return w.pid == getpid() && w.managed; },
                                      testsupport::kShortHungSeconds, &game));
    platform::PumpWindowEvents();
    for (platform::Msg m; platform::PeekWindowMessage(m);) continue;
    const unsigned long other = display.OpenWindow(0, 0, 100, 100, 0x336699);
    ASSERT_NE(other, 0u);
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_TRUE(display.Activate(other, testsupport::kShortHungSeconds));
        ASSERT_TRUE(display.Activate(game.id, testsupport::kShortHungSeconds));
    }
    ASSERT_TRUE(display.AskToClose(game.id));
    EndedByTheClose dialog;
    ASSERT_TRUE(platform::RunDialog(dialog));
    EXPECT_TRUE(dialog.Closed()) << "the close was not heard";
    platform::PumpWindowEvents();
    std::vector<std::pair<uint32_t, platform::WPARAM>> ahead;
    bool closed = false;
    for (platform::Msg m; !closed && platform::PeekWindowMessage(m);) {
        closed = m.message == WM_CLOSE;
        if (m.message == WM_ACTIVATEAPP || m.message == WM_QUERYNEWPALETTE) ahead.push_back({m.message, m.wParam});
    }
    EXPECT_TRUE(closed) << "the close never reached the game";
    const std::vector<std::pair<uint32_t, platform::WPARAM>> expected{
        {WM_ACTIVATEAPP, 0}, {WM_ACTIVATEAPP, 1}, {WM_QUERYNEWPALETTE, 0}};
    EXPECT_EQ(ahead, expected) << "the focus's messages ahead of the close";
    display.CloseWindow(other);
    platform::DestroyMainWindow();
    platform::ResetWindowQueueForTest();
}

TEST(Desktop, DepthIsBytesPerPixel) {
    // SDL's dummy desktop is a 32-bit one that SDL describes by its 24 colour bits.
    if (!platform::IsDummyVideo()) GTEST_SKIP() << "needs the dummy video driver";
    EXPECT_EQ(platform::DesktopDepth(), 32);
    platform::Rect work = platform::WorkArea();
    EXPECT_GT(work.right - work.left, 0);
}

// Another process that takes the single-instance lock in the current folder: a forked copy of this
// program, which lets go of the lock when told and lives on (as a process given the pid of a copy
// that ended would), and ends once its pipe closes.
class ForkedLockHolder {
public:
    ForkedLockHolder() {
        int toChild[2], toParent[2];
        if (pipe2(toChild, O_CLOEXEC) != 0) return;
        if (pipe2(toParent, O_CLOEXEC) != 0) {
            close(toChild[0]);
            close(toChild[1]);
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            // Only calls that are safe after a fork of a program with threads.
            close(toChild[1]);
            close(toParent[0]);
            struct sigaction byDefault{};
            byDefault.sa_handler = SIG_DFL;
            sigaction(SIGTERM, &byDefault, nullptr);
            sigset_t term;
            sigemptyset(&term);
            sigaddset(&term, SIGTERM);
            sigprocmask(SIG_UNBLOCK, &term, nullptr);
            const int fd = open("player.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            struct flock lock{};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            char c = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0 ? 'L' : 'E';
            if (write(toParent[1], &c, 1) != 1) _exit(1);
            while (read(toChild[0], &c, 1) == 1) {
                close(fd);  // the lock goes with it
                if (write(toParent[1], &c, 1) != 1) _exit(1);
            }
            _exit(0);
        }
        close(toChild[0]);
        close(toParent[1]);
        m_to = toChild[1];
        m_from = toParent[0];
        char c = 0;
        m_locked = m_pid > 0 && read(m_from, &c, 1) == 1 && c == 'L';
    }
    ~ForkedLockHolder() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_to >= 0) close(m_to);
        if (m_from >= 0) close(m_from);
    }
    ForkedLockHolder(const ForkedLockHolder&) = delete;
    ForkedLockHolder& operator=(const ForkedLockHolder&) = delete;

    bool Locked() const { return m_locked; }
    int Pid() const { return m_pid; }
    bool LetGo() {
        char c = 'U';
        return write(m_to, &c, 1) == 1 && read(m_from, &c, 1) == 1;
    }
    // Ends it: the signal that ended it, 0 when it ended by itself.
    int End() {
        close(m_to);
        m_to = -1;
        int status = 0;
        const bool reaped = waitpid(m_pid, &status, 0) == m_pid;
        m_pid = -1;
        return reaped && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

private:
    int m_pid = -1;
    int m_to = -1, m_from = -1;
    bool m_locked = false;
};

// The holder's pid is taken before the double-start question, which may stay up for long: by the
// answer, that copy may have ended and its pid gone to another process, which is never signalled.
TEST(InstanceLock, OnlyTheProcessHoldingTheLockIsAskedToClose) {
    struct Case {
        const char* name;
        bool letGoFirst;  // the holder lets go of the lock before it is asked
        int signal;       // the signal it gets
    };
    const Case kCases[] = {
        {"the holder", false, SIGTERM},
        {"a process that holds the lock no more", true, 0},
    };
    char here[PATH_MAX];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder game;
        ASSERT_EQ(chdir(game.Path().c_str()), 0);
        {
            ForkedLockHolder holder;
            ASSERT_TRUE(holder.Locked());
            int pid = 0;
            EXPECT_EQ(platform::AcquireInstanceLock(pid), platform::LockResult::kHeld);
            EXPECT_EQ(pid, holder.Pid());
            if (c.letGoFirst) {
                ASSERT_TRUE(holder.LetGo());
            }
            EXPECT_TRUE(platform::AskInstanceToClose(pid));
            if (c.letGoFirst) {
                // Free by now, it is taken at the first try.
                EXPECT_TRUE(platform::WaitInstanceLock(0));
            }
            EXPECT_EQ(holder.End(), c.signal);
        }
        platform::ReleaseInstanceLock();
        ASSERT_EQ(chdir(here), 0);
    }
}

// The server may end during any call the OpenGL renderer makes of it: asked to draw once the server
// is gone, Mesa's software renderer takes the window for one of nothing. It made and cleared a picture
// of whatever size its memory held instead, gigabytes for seconds, in the midst of the loss's close.
TEST(DisplayLoss, TheOpenGLRendererDrawsNothingOnceTheServerEnded) {
    testsupport::VirtualDisplay display;
    if (!display.Started()) GTEST_SKIP() << "no X server for the test: " << display.Why();
    const OnScreen onScreen(display.Name());
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "opengl", SDL_HINT_OVERRIDE);
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 640, 480, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || std::string(info.name) != "opengl")
        GTEST_SKIP() << "no OpenGL renderer: " << SDL_GetError();
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window, &wm));
    Display* x = wm.info.x11.display;
    // The loss is taken as the player takes it: Xlib's calls fail from then on, and return.
    static std::atomic<bool> lost{false};
    const XIOErrorHandler before = XSetIOErrorHandler([](Display*) {
        lost = true;
        return 0;
    });
    XSetIOErrorExitHandler(x, [](Display*, void*) {}, nullptr);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    display.EndServer();
    XSync(x, False);
    ASSERT_TRUE(lost) << "the server's end was not seen";
    const long peakBefore = PeakResidentKb();
    // A frame takes the window's size as it starts, and again after it is shown.
    for (int frame = 0; frame < 2; ++frame) {
        LeaveSizesOnTheStack();
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
    }
    EXPECT_LT(PeakResidentKb() - peakBefore, 64 * 1024) << "the renderer made a picture of another size";
    // The window and renderer are left to the process's end, as the player leaves them.
    XSetIOErrorHandler(before);
}

}  // namespace

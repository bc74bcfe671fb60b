#include "platform/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <thread>

#include "platform/WindowQueue.h"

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

TEST(Desktop, DepthIsBytesPerPixel) {
    // SDL's dummy desktop is a 32-bit one that SDL describes by its 24 colour bits.
    if (!platform::IsDummyVideo()) GTEST_SKIP() << "needs the dummy video driver";
    EXPECT_EQ(platform::DesktopDepth(), 32);
    platform::Rect work = platform::WorkArea();
    EXPECT_GT(work.right - work.left, 0);
}

}  // namespace

#include "base/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/Clock.h"
#include "platform/Threads.h"
#include "platform/WindowQueue.h"
#include "support/Progress.h"

namespace {

std::atomic<int> g_steps{0};
std::atomic<bool> g_neverSet{false};

// A frame loop as the game-side threads run it: read the own queue, end on WM_QUIT.
unsigned FrameLoop(void*) {
    for (;;) {
        platform::Msg msg;
        if (platform::PeekMessage(msg)) {
            if (msg.message == WM_QUIT) return 1;
            continue;  // the start post is dropped
        }
        ++g_steps;
        platform::Sleep(1);  // safe point: the pause gate
    }
}

// A thread that waits on a flag nobody sets: only the quit flag gets it out.
unsigned BlockedInWait(void*) {
    while (!g_neverSet && !platform::QuitRequested()) platform::Sleep(1);
    return 1;
}

unsigned Quick(void* arg) {
    static_cast<std::atomic<int>*>(arg)->fetch_add(1);
    return 1;
}

// Waits for as long as the thread under test moves (see Progress.h): slowed, it still gets there.
template <typename F>
bool Eventually(F f) {
    return testsupport::WaitWhileMoving(f, testsupport::ProgressWatch::ThisProgram());
}

}  // namespace

TEST(Thread, StartPostExitAndIdleExit) {
    cThread t;
    t.Exit();  // idle: returns at once
    ASSERT_EQ(t.Start(FrameLoop, nullptr), 1);
    EXPECT_TRUE(platform::PostThreadMessage(t.ThreadId(), WM_APP, 0, 0));  // the mailbox exists already
    EXPECT_TRUE(Eventually([] { return g_steps > 3; }));
    t.Exit();
    EXPECT_FALSE(t.IsRunning());
    EXPECT_FALSE(platform::PostThreadMessage(t.ThreadId(), WM_APP, 0, 0));
}

TEST(Thread, PauseGateHoldsTheThreadUntilResumed) {
    cThread t;
    g_steps = 0;
    ASSERT_EQ(t.Start(FrameLoop, nullptr), 1);
    ASSERT_TRUE(Eventually([] { return g_steps > 0; }));
    EXPECT_EQ(t.Suspend(), 1);
    ASSERT_TRUE(Eventually([&] { return t.IsParked(); }));
    int held = g_steps;
    EXPECT_TRUE(t.IsParked());
    EXPECT_EQ(g_steps, held);
    EXPECT_EQ(t.Resume(), 1);
    EXPECT_TRUE(Eventually([&] { return g_steps > held + 3; }));
    t.Suspend();
    t.Exit();  // a paused thread is resumed and ended
    EXPECT_FALSE(t.IsRunning());
}

TEST(Thread, ExitEndsAThreadBlockedInAWait) {
    cThread t;
    ASSERT_EQ(t.Start(BlockedInWait, nullptr), 1);
    t.Exit();
    EXPECT_FALSE(t.IsRunning());
}

TEST(Thread, WaitAndExitFromTwoThreadsAtOnce) {
    cThread t;
    ASSERT_EQ(t.Start(BlockedInWait, nullptr), 1);
    std::thread waiter([&] { t.Wait(); });
    t.Exit();
    waiter.join();
    t.Wait();  // again: nothing left to wait for
    t.Exit();
    EXPECT_FALSE(t.IsRunning());
}

TEST(Thread, FailedStartLeavesTheObjectIdleAndItCanStartAgain) {
    std::atomic<int> ran{0};
    cThread t;
    cThread::FailNextStartForTest();
    EXPECT_EQ(t.Start(Quick, &ran), 0);
    EXPECT_FALSE(t.IsRunning());
    ASSERT_EQ(t.Start(Quick, &ran), 1);
    t.Wait();
    ASSERT_EQ(t.Start(Quick, &ran), 1);  // a finished thread that was waited for starts again
    t.Wait();
    EXPECT_EQ(ran.load(), 2);
}

TEST(Thread, SuspendAndResumeWithoutAThreadSucceed) {
    cThread t;
    EXPECT_EQ(t.Suspend(), 1);
    EXPECT_EQ(t.Resume(), 1);
}

/*
 * Checks how messages from several threads reach the one that owns the window. A send from another
 * thread blocks until the window thread pumps, then returns the window procedure's result; a send
 * from the window thread itself runs at once. A post is only queued, to be read by peeking.
 * Closing the window or ending the sending thread releases a blocked send with 0, and its call is
 * dropped. The queue outlives a test, so it is reset before and after each one.
 */
#include "platform/WindowQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/Thread.h"
#include "platform/Threads.h"
#include "support/Progress.h"

namespace {

class WindowQueueTest : public ::testing::Test {
protected:
    // The test's own thread becomes the window thread. The procedure returns the sum of both
    // arguments, so a sender's result, such as 3 + 4 = 7, proves that both arrived.
    void SetUp() override {
        platform::ResetWindowQueueForTest();
        platform::InitWindowThread();
        platform::SetWindowProc([this](uint32_t message, platform::WPARAM w, platform::LPARAM l) -> platform::LRESULT {
            seen.push_back(message);
            return static_cast<platform::LRESULT>(w + static_cast<platform::WPARAM>(l));
        });
    }
    void TearDown() override { platform::ResetWindowQueueForTest(); }

    // Pumps like the window thread's loop until done(), or until the other threads stand still
    // (see Progress.h) without it.
    template <typename F>
    void PumpUntil(F done) {
        testsupport::ProgressWatch others = testsupport::ProgressWatch::ThisProgram();
        for (int i = 0; !done(); ++i) {
            // Giving up returns quietly, so callers must check their condition afterwards.
            if (i % 250 == 0 && !others.Moving()) return;
            platform::Msg msg;
            while (platform::PeekWindowMessage(msg)) posted.push_back(msg.message);
            platform::WaitWindowMessage(1);
        }
    }

    // Sent messages the procedure ran go here; peeked ones go to posted.
    std::vector<uint32_t> seen;
    std::vector<uint32_t> posted;
};

}  // namespace

TEST_F(WindowQueueTest, SendBlocksTheSenderUntilTheWindowThreadRanIt) {
    std::atomic<platform::LRESULT> result{-1};
    std::thread sender([&] { result = platform::SendWindowMessage(WM_USER + 5, 3, 4); });
    while (platform::PendingWindowSends() == 0) std::this_thread::yield();
    EXPECT_EQ(result.load(), -1);  // nobody pumped yet
    PumpUntil([&] { return result.load() != -1; });
    sender.join();
    EXPECT_EQ(result.load(), 7);
    EXPECT_EQ(seen, (std::vector<uint32_t>{WM_USER + 5}));
}

TEST_F(WindowQueueTest, SendFromTheWindowThreadRunsAtOnceAndPostsWait) {
    EXPECT_EQ(platform::SendWindowMessage(WM_USER + 6, 1, 1), 2);
    platform::PostWindowMessage(WM_CLOSE, 0, 0);
    EXPECT_EQ(seen.size(), 1u);
    PumpUntil([&] { return !posted.empty(); });
    EXPECT_EQ(posted, (std::vector<uint32_t>{WM_CLOSE}));
}

// A call that ran would return 5 + 5 = 10, so 0 can only mean release. Closing waits until all
// three sends are pending.
TEST_F(WindowQueueTest, ClosingReleasesPendingAndNewSendsWithZero) {
    std::atomic<int> released{0};
    std::vector<std::thread> senders;
    for (int i = 0; i < 3; ++i) {
        senders.emplace_back([&] {
            EXPECT_EQ(platform::SendWindowMessage(WM_USER + 1, 5, 5), 0);
            ++released;
        });
    }
    while (platform::PendingWindowSends() < 3) std::this_thread::yield();
    platform::SetWindowClosing();
    for (auto& t : senders) t.join();
    EXPECT_EQ(released.load(), 3);
    std::thread late([] { EXPECT_EQ(platform::SendWindowMessage(WM_USER + 1, 5, 5), 0); });
    late.join();
    EXPECT_TRUE(seen.empty());  // none of them ran
}

namespace {
// Tells three outcomes apart: -1 is unfinished, 0 released, 3 would mean the call ran.
std::atomic<platform::LRESULT> g_sendResult{-1};
unsigned SendingThread(void*) {
    g_sendResult = platform::SendWindowMessage(WM_USER + 9, 1, 2);
    return 1;
}
}  // namespace

TEST_F(WindowQueueTest, ExitReleasesAGameThreadBlockedInASend) {
    cThread t;
    g_sendResult = -1;
    ASSERT_EQ(t.Start(SendingThread, nullptr), 1);
    while (platform::PendingWindowSends() == 0) std::this_thread::yield();
    t.Exit();  // the window thread is busy ending threads and does not pump meanwhile
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(g_sendResult.load(), 0);
    platform::Msg msg;
    // Peeking would run a call still queued, which would then show in seen.
    while (platform::PeekWindowMessage(msg)) {
    }
    EXPECT_TRUE(seen.empty());  // the dropped call never runs later
}

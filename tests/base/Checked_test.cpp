/*
 * Covers the indexed access of CheckedVector and CheckedList: a bad index writes a log line, sets
 * g_bClosing and posts WM_CLOSE, yet still yields an element, so the caller runs on. InsertAt and
 * EraseAt accept an index outside the range without raising the flag. The fixture clears the queue
 * and the flag before each test, since both outlive a test.
 */
#include "base/Checked.h"

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "base/Log.h"
#include "platform/WindowQueue.h"

namespace {

class CheckedTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ResetWindowQueueForTest();
        g_bClosing = 0;
    }
    void TearDown() override { g_bClosing = 0; }
    // Empties the queue while counting, so a second call sees only newer posts, and messages of
    // other kinds are dropped.
    int ClosePosts() {
        int n = 0;
        platform::Msg msg;
        while (platform::PeekWindowMessage(msg)) n += msg.message == WM_CLOSE;
        return n;
    }
    LogCapture log;
};

}  // namespace

TEST_F(CheckedTest, VectorReportsBadIndexAndContinuesWithElementZero) {
    CheckedVector<int> v{7, 8, 9};
    EXPECT_EQ(v[2], 9);
    EXPECT_EQ(g_bClosing.load(), 0);
    EXPECT_EQ(v[5], 7);
    EXPECT_EQ(v[-1], 7);
    EXPECT_EQ(v[3], 7);  // the size itself is outside
    // The brackets hold the element count and the element size, here 3 ints of 4 bytes. Each bad
    // access logs and posts again, although the flag just stays 1.
    EXPECT_EQ(log.Contents(),
              "err V[5] ( 3 , 4 )\r\nerr V[-1] ( 3 , 4 )\r\nerr V[3] ( 3 , 4 )\r\n");
    EXPECT_EQ(g_bClosing.load(), 1);
    EXPECT_EQ(ClosePosts(), 3);
    EXPECT_EQ(v.size(), 3u);
}

TEST_F(CheckedTest, EmptyVectorHandsBackAUsableElement) {
    CheckedVector<double> v;
    // The write has to land in an element outside the vector, which stays empty.
    v[0] = 2.5;
    EXPECT_EQ(log.Contents(), "err V[0] ( 0 , 8 )\r\n");
    EXPECT_TRUE(v.empty());
}

TEST_F(CheckedTest, ListFallbackIsOneSharedElement) {
    struct Rec { int a; int b; };
    CheckedList<Rec> list;
    list.push_back({1, 2});
    list[4].a = 42;
    EXPECT_EQ(list[-3].a, 42);  // the same fallback object, with what was written into it
    // Unlike the vector, the list does not fall back to element zero, so the 42 leaves the real
    // element at 1.
    EXPECT_EQ(list[0].a, 1);
    EXPECT_EQ(log.Contents(), "err L[4] ( 1 , 8 )\r\nerr L[-3] ( 1 , 8 )\r\n");
    EXPECT_EQ(ClosePosts(), 2);
}

TEST_F(CheckedTest, ListInsertAndEraseByIndex) {
    struct Case { int index; std::vector<int> expected; };
    const Case kCases[] = {
        {0, {9, 1, 2, 3}},
        {1, {1, 9, 2, 3}},
        {3, {1, 2, 3, 9}},   // index == size appends
        {-1, {1, 2, 3, 9}},  // negative appends
        {7, {1, 2, 3, 9}},
    };
    for (const auto& c : kCases) {
        CheckedList<int> list{1, 2, 3};
        list.InsertAt(c.index, 9);
        EXPECT_EQ(std::vector<int>(list.begin(), list.end()), c.expected) << c.index;
    }
    CheckedList<int> empty;
    empty.InsertAt(0, 5);
    EXPECT_EQ(empty.size(), 1u);

    CheckedList<int> list{1, 2, 3};
    EXPECT_EQ(list.EraseAt(5), list.end());
    EXPECT_EQ(list.size(), 3u);
    // EraseAt returns the position after the erased element, here that of 2; a bad index erases
    // nothing and returns end().
    EXPECT_EQ(*list.EraseAt(0), 2);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(g_bClosing.load(), 0);
}

TEST_F(CheckedTest, VectorHelpers) {
    CheckedVector<int> v{1, 2};
    v.InsertAt(2, 3);
    v.InsertAt(0, 0);
    EXPECT_EQ(std::vector<int>(v.begin(), v.end()), (std::vector<int>{0, 1, 2, 3}));
    v.Fill(4);
    EXPECT_EQ(std::vector<int>(v.begin(), v.end()), (std::vector<int>{4, 4, 4, 4}));
    CheckedVector<std::pair<void*, int>> pairs{{nullptr, 1}, {&v, 2}};
    // Both halves of the pair must match; the same pointer with another number is not found.
    EXPECT_EQ(pairs.Contains(std::pair<void*, int>{&v, 2}), 1);
    EXPECT_EQ(pairs.Contains(std::pair<void*, int>{&v, 1}), 0);
}

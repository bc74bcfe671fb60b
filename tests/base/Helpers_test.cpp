/*
 * Checks small helpers with fixed inputs: random ranges, number conversion, rectangle overlap, the
 * frame-pattern player, menu cursors and sound requests. The random tests seed the generator, then
 * replay the same seed to compare two ways of drawing number by number. The menu cursor tests
 * share AnimTest with the pattern tests, because using a cursor with no menu open raises
 * g_bClosing. That flag and g_hWnd are globals, so the fixtures put them back in TearDown and one
 * test cannot disturb the next.
 */
#include "base/Helpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <vector>

#include "LogCapture.h"
#include "base/Log.h"
#include "base/Random.h"
#include "platform/WindowQueue.h"

namespace {

TEST(RandRange, ClosedRangeInEitherOrder) {
    Srand(12345);
    std::vector<int> forward;
    for (int i = 0; i < 200; ++i) {
        int r = RandRange(5, 2);
        EXPECT_GE(r, 2);
        EXPECT_LE(r, 5);
        forward.push_back(r);
    }
    // Replaying the seed with the bounds swapped must give the same 200 numbers: the result may
    // depend on the lower bound and the span, not on the argument order.
    Srand(12345);
    for (int r : forward) EXPECT_EQ(RandRange(2, 5), r);

    // The same numbers as the 32-bit form wherever it did not overflow.
    Srand(7);
    int expected[3];
    // The span is 10 - (-10) + 1 = 21, and each result costs one Rand() call.
    for (int& e : expected) e = -10 + Rand() % 21;
    Srand(7);
    for (int e : expected) EXPECT_EQ(RandRange(10, -10), e);

    // The widest ranges: no zero divisor, no overflow; a single value still uses up one number.
    Srand(99);
    // INT_MIN to INT_MAX spans 2^32 values, which would be 0 in 32 bits; in a wider type the
    // remainder leaves r1 unchanged. The third number is dropped here because RandRange(4, 4)
    // consumes it below.
    int r1 = Rand(), r2 = Rand();
    Rand();
    int r4 = Rand();
    Srand(99);
    EXPECT_EQ(RandRange(INT_MIN, INT_MAX), INT_MIN + r1);
    EXPECT_EQ(RandRange(INT_MAX, -1), -1 + r2);
    EXPECT_EQ(RandRange(4, 4), 4);
    EXPECT_EQ(Rand(), r4);
}

// The range is judged after truncation: 2147483647.9 still gives INT_MAX, while 2147483648.0 is
// outside. INT_MIN is both a real result and the answer for infinity, NaN and out-of-range input,
// so the return value alone does not tell these apart.
TEST(DoubleToInt, TruncatesTowardZeroAndGivesIntMinOutsideInt) {
    struct Case {
        double v;
        int32_t want;
    };
    const Case kCases[] = {
        {2.9, 2},
        {-2.9, -2},
        {-0.0, 0},
        {2147483647.9, 2147483647},
        {-2147483648.9, INT32_MIN},
        {2147483648.0, INT32_MIN},
        {-2147483649.0, INT32_MIN},
        {1e300, INT32_MIN},
        {std::numeric_limits<double>::infinity(), INT32_MIN},
        {-std::numeric_limits<double>::infinity(), INT32_MIN},
        {std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
    };
    for (const Case& c : kCases) EXPECT_EQ(DoubleToInt(c.v), c.want) << c.v;
}

// Coordinates run left, top, right, bottom. They are compared as fractions: a gap of 0.5 between
// 10 and 10.5 already separates two rectangles. Each pair is tried in both orders, since overlap
// must be symmetric.
TEST(HitRects, OverlapIncludesEdges) {
    struct Case {
        cHitRect a, b;
        int overlaps;
    };
    const Case kCases[] = {
        {{0, 0, 10, 10}, {10, 0, 20, 10}, 1},   // shared edge
        {{0, 0, 10, 10}, {10, 10, 20, 20}, 1},  // shared corner
        {{0, 0, 10, 10}, {10.5, 0, 20, 10}, 0},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, 1},      // inside
        {{0, 0, 10, 10}, {0, 11, 10, 20}, 0},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(RectOverlaps(c.a, c.b), c.overlaps);
        EXPECT_EQ(RectOverlaps(c.b, c.a), c.overlaps);
    }
    cHitBoxes boxes;
    EXPECT_EQ(boxes.m_Box[1].m_dBottom, 0.0);
}

// Gives each test an empty window queue, a cleared g_bClosing and a captured log, so an unwanted
// log line or closing request shows up in the checks.
class AnimTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ResetWindowQueueForTest();
        g_bClosing = 0;
    }
    void TearDown() override { g_bClosing = 0; }
    std::vector<int> Run(cAnimPattern& a, int n) {
        std::vector<int> v;
        for (int i = 0; i < n; ++i) v.push_back(a.Advance());
        return v;
    }
    LogCapture log;
};

TEST_F(AnimTest, StepsRestartsHoldsAndJumps) {
    // Frames are triples of value, duration in Advance calls and hold flag. A marker in the value
    // place ends the pattern, and ANIM_JUMP is followed by the number of the target pattern. The
    // pointer table ends with nullptr, which gives Build its count.
    const int restart[] = {10, 3, 0, 11, 2, 0, ANIM_RESTART, 0, 0};
    const int holdLast[] = {20, 1, 0, 21, 0, 0, ANIM_HOLD_LAST, 0, 0};
    const int jump[] = {30, 2, 0, ANIM_JUMP, 1, 0};
    const int* table[] = {restart, holdLast, jump, nullptr};
    cAnimPattern a;
    a.Build(table);
    EXPECT_EQ(a.PatternCount(), 3);
    // Build already counts as one call of the first frame, so 10 with duration 3 comes out only
    // twice at first. After the restart it gets its full three calls.
    EXPECT_EQ(Run(a, 10), (std::vector<int>{10, 10, 11, 11, 10, 10, 10, 11, 11, 10}));

    EXPECT_EQ(a.SetPattern(1, 0), 1);
    EXPECT_EQ(Run(a, 5), (std::vector<int>{21, 21, 21, 21, 21}));  // durations 0 and 1 are one call

    a.SetPattern(2, 1);
    // Selecting the pattern uses up one of the two calls of 30. The jump does not shorten its
    // target's first frame, so 20 is still returned once.
    EXPECT_EQ(Run(a, 4), (std::vector<int>{30, 20, 21, 21}));  // the jump lands on pattern 1
    EXPECT_EQ(a.CurrentPattern(), 1);
    EXPECT_EQ(log.Contents(), "");
}

TEST_F(AnimTest, HoldFlagAndChangePattern) {
    const int held[] = {1, 5, 1, ANIM_HOLD_LAST, 0, 0};
    const int free[] = {2, 5, 0, 3, 5, 0, ANIM_RESTART, 0, 0};
    const int* table[] = {held, free, nullptr};
    cAnimPattern a;
    a.Build(table);
    EXPECT_EQ(a.SetPattern(1, 0), 0);  // refused while the frame holds
    EXPECT_EQ(a.CurrentPattern(), 0);
    // The second argument 1 gets past the hold that made SetPattern(1, 0) return 0.
    EXPECT_EQ(a.ChangePattern(1, 1), 1);
    // Six calls return 2 four times and then 3 twice, so the pattern is in its second frame for
    // the next checks.
    Run(a, 6);
    EXPECT_EQ(a.CurrentValue(), 3);
    EXPECT_EQ(a.ChangePattern(1, 0), 1);  // already current: not restarted
    EXPECT_EQ(a.CurrentValue(), 3);
    // SetPattern does restart the pattern that is already current, which ChangePattern does not.
    EXPECT_EQ(a.SetPattern(1, 0), 1);
    EXPECT_EQ(a.CurrentValue(), 2);

    a.Build(nullptr);  // nothing happens
    EXPECT_EQ(a.PatternCount(), 2);
}

TEST_F(AnimTest, NeverStepsPastAnEndFrame) {
    const int noFrames[] = {ANIM_NO_FRAMES, 0, 0};
    const int restartOnly[] = {ANIM_RESTART, 0, 0};
    const int endsInOther[] = {40, 1, 0, ANIM_NO_FRAMES, 0, 0};
    const int* table[] = {noFrames, restartOnly, endsInOther, nullptr};
    cAnimPattern a;
    a.Build(table);
    // With no frame to show, Advance returns the end marker itself, here ANIM_NO_FRAMES as -4, and
    // stays on it however often it is called.
    EXPECT_EQ(Run(a, 3), (std::vector<int>{-4, -4, -4}));
    a.SetPattern(1, 1);
    EXPECT_EQ(Run(a, 2), (std::vector<int>{-2, -2}));
    a.SetPattern(2, 1);
    EXPECT_EQ(Run(a, 3), (std::vector<int>{-4, -4, -4}));
    EXPECT_EQ(log.Contents(), "");
    EXPECT_EQ(g_bClosing.load(), 0);

    cAnimPattern empty;
    EXPECT_EQ(empty.Advance(), 0);
}

TEST_F(AnimTest, MenuCursorStack) {
    cMenuCursor m;
    m.Push(0);
    EXPECT_EQ(m.Below(), nullptr);
    m.Current().m_nX = 2;
    m.Current().m_nY = 3;
    m.Push(1);  // copies the cursor below
    EXPECT_EQ(m.Current().m_nX, 2);
    m.Current().m_nX = 7;
    // The argument of Pop decides what the uncovered cursor holds: 2 hands down the removed
    // cursor's values, 1 keeps its own, 0 sets it to the start.
    m.Pop(2);  // takes the removed values
    EXPECT_EQ(m.Current().m_nX, 7);
    m.Push(0);
    EXPECT_EQ(m.Current().m_nX, 0);
    m.Pop(1);  // where it was
    EXPECT_EQ(m.Current().m_nX, 7);
    m.Push(0);
    m.Pop(0);  // back at 0
    EXPECT_EQ(m.Current().m_nX, 0);
    EXPECT_EQ(m.Current().m_nY, 0);
    m.Pop(0);  // fewer than two: nothing
    EXPECT_EQ(m.Depth(), 1);

    // The copy must own its entries: moving its cursor may not move the one in m.
    cMenuCursor copy = m;
    copy.Current().m_nX = 5;
    EXPECT_EQ(m.Current().m_nX, 0);
    EXPECT_EQ(log.Contents(), "");

    cMenuCursor none;
    none.Current().m_nX = 1;  // no menu open: the checked stack's fatal path
    EXPECT_EQ(g_bClosing.load(), 1);
}

TEST_F(AnimTest, MenuCursorGrid) {
    cMenuCursor m;
    m.Push(0);
    uint16_t keys = KEY_BIT_LEFT;
    m.MoveGrid(&keys, 100, 50, 20, 16, 4, 3);
    // Left from column 0 wraps to column 3, and the screen position follows as 100 + 3 * 20 = 160.
    EXPECT_EQ(m.Current().m_nX, 3);
    EXPECT_EQ(m.Current().m_nScreenX, 160);
    keys = KEY_BIT_UP | KEY_BIT_RIGHT;
    m.MoveGrid(&keys, 100, 50, 20, 16, 4, 3);
    // Both directions count in one call: right wraps column 3 to 0, up wraps row 0 to 2, giving y
    // = 50 + 2 * 16 = 82.
    EXPECT_EQ(m.Current().m_nX, 0);
    EXPECT_EQ(m.Current().m_nY, 2);
    EXPECT_EQ(m.Current().m_nScreenY, 82);
    // An empty grid behaves as a negative count: nothing moves.
    m.MoveGrid(&keys, 0, 0, 1, 1, 0, 3);
    m.MoveGrid(&keys, 0, 0, 1, 1, 4, 0);
    m.MoveGrid(&keys, 0, 0, 1, 1, -1, 3);
    EXPECT_EQ(m.Current().m_nX, 0);
    // The screen position is left alone too; the empty grids were given origin 0, which would show
    // here.
    EXPECT_EQ(m.Current().m_nScreenX, 100);
}

TEST_F(AnimTest, MenuCursorList) {
    cMenuCursor m;
    m.Push(0);
    int top = 0;
    uint16_t down = KEY_BIT_DOWN, up = KEY_BIT_UP, right = KEY_BIT_RIGHT, left = KEY_BIT_LEFT;
    // 10 items, 4 visible, along y.
    for (int i = 0; i < 4; ++i) m.MoveList(&down, 1, top, 40, 16, 8, 4, 10, 0, 0);
    // With four rows visible, index 4 forces the window down to rows 1 to 4, so the cursor sits on
    // the fourth visible row.
    EXPECT_EQ(m.Current().m_nY, 4);
    EXPECT_EQ(top, 1);
    EXPECT_EQ(m.Current().m_nScreenY, 40 + 3 * 16);
    EXPECT_EQ(m.Current().m_nScreenX, 8);
    m.MoveList(&right, 1, top, 40, 16, 8, 4, 10, 1, 0);  // page forward
    // A page moves the index and the top by one less than the visible rows, here 3, so one row
    // stays in view: 4 to 7 and 1 to 4.
    EXPECT_EQ(m.Current().m_nY, 7);
    EXPECT_EQ(top, 4);
    m.MoveList(&right, 1, top, 40, 16, 8, 4, 10, 1, 0);
    // 4 + 3 = 7 would show rows past the end, so the top stops at 10 - 4 = 6 and the index at 9.
    EXPECT_EQ(top, 6);  // clamped to the last page
    EXPECT_EQ(m.Current().m_nY, 9);
    m.MoveList(&down, 1, top, 40, 16, 8, 4, 10, 0, 1);  // wraps to the start
    EXPECT_EQ(m.Current().m_nY, 0);
    EXPECT_EQ(top, 0);
    m.MoveList(&up, 1, top, 40, 16, 8, 4, 10, 0, 1);  // and back to the end
    EXPECT_EQ(m.Current().m_nY, 9);
    EXPECT_EQ(top, 6);
    m.MoveList(&left, 1, top, 40, 16, 8, 4, 10, 1, 0);
    EXPECT_EQ(m.Current().m_nY, 6);
    EXPECT_EQ(top, 3);
    m.MoveList(&up, 1, top, 40, 16, 8, 4, 10, 0, 0);
    // The index goes from 6 to 5 while the top stays 3, so the cursor is on visible row 5 - 3 = 2.
    EXPECT_EQ(m.Current().m_nScreenY, 40 + 2 * 16);

    top = 0;
    m.MoveList(&down, 0, top, 0, 10, 5, 4, 0, 1, 1);  // no items: index 0, no fault
    EXPECT_EQ(m.Current().m_nX, 0);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(log.Contents(), "");
}

// Catches play-sound requests in a window procedure of its own and keeps their sound numbers in
// order of arrival.
class SoundRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ResetWindowQueueForTest();
        platform::InitWindowThread();
        platform::SetWindowProc([this](uint32_t message, platform::WPARAM w, platform::LPARAM) -> platform::LRESULT {
            // WM_USER + 5: the main window's play-sound request.
            if (message == WM_USER + 5) played.push_back(static_cast<int>(w));
            return 0;
        });
        // The handle only has to be non-null for requests to be made; it is cleared in TearDown
        // because the fixture it points to goes away.
        g_hWnd = reinterpret_cast<HWND>(this);
    }
    void TearDown() override {
        g_hWnd = nullptr;
        platform::ResetWindowQueueForTest();
    }
    std::vector<int> played;
};

TEST_F(SoundRequestTest, SystemAndDatabaseSounds) {
    PlaySe(3);
    PlayDbSe(0);      // no sound
    PlayDbSe(5);      // after the 17 system sounds
    PlayDbSe(0x10000);  // taken as 16 bits: 0
    // Database sound 5 arrives as 17 + 5 = 22, and the two zero requests add nothing.
    EXPECT_EQ(played, (std::vector<int>{3, 22}));
    g_hWnd = nullptr;
    PlaySe(1);
    // Without a main window the request is dropped, so the count stays at two.
    EXPECT_EQ(played.size(), 2u);
}

}  // namespace

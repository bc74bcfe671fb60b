#include <gtest/gtest.h>

#include <climits>

#include "actors/FlowRun.h"

namespace {

TEST(CompareByOp, EveryCode) {
    struct Case {
        int32_t a, b;
        int op, want;
    };
    const Case kCases[] = {
        {3, 3, 0, 1},   {3, 4, 0, 0},  {3, 4, 1, 1},  {4, 4, 1, 0},   {4, 4, 2, 1},  {3, 4, 2, 0},
        {4, 4, 3, 1},   {5, 4, 3, 0},  {5, 4, 4, 1},  {4, 4, 4, 0},   {3, 4, 5, 1},  {4, 4, 5, 0},
        {-9, 3, 6, 1},  {-7, 3, 6, 0}, {7, 0, 6, 1},  {-9, -3, 6, 1}, {-7, 3, 7, 1}, {9, 3, 7, 0},
        {7, 0, 7, 0},   {1, 1, 8, 0},  {1, 1, -1, 0},
        // The divisibility of INT_MIN by -1 (a common variable from a damaged save slot) must not trap.
        {INT_MIN, -1, 6, 1}, {INT_MIN, -1, 7, 0}, {INT_MIN, 3, 6, 0}, {INT_MIN, INT_MIN, 6, 1},
        {INT_MAX, -1, 7, 0},
    };
    for (const Case& c : kCases) EXPECT_EQ(CompareByOp(c.a, c.b, c.op), c.want) << c.a << " " << c.b << " " << c.op;
}

TEST(PercentOf, TruncatesOrRoundsHalfAwayFromZero) {
    struct Case {
        int32_t a, b;
        int rounding, want;
    };
    const Case kCases[] = {
        {150, 3, 0, 4},     {150, 3, 1, 5},   {-150, 3, 0, -4},  {-150, 3, 1, -5},
        {149, 3, 1, 4},     {0, 50, 1, 0},    {1000, 100, 0, 1000},
        // The product wraps at 32 bits before it is scaled: 100000 x 100000 is 1410065408.
        {100000, 100000, 0, 14100654}, {100000, 100000, 1, 14100654},
        {65536, 32768, 0, -21474836},  {65536, 32768, 1, -21474836},
    };
    for (const Case& c : kCases) EXPECT_EQ(PercentOf(c.a, c.b, c.rounding), c.want) << c.a << " " << c.b;
}

}  // namespace

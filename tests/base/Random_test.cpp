#include "base/Random.h"

#include <gtest/gtest.h>

#include <thread>

TEST(Random, ReproducesTheRuntimeSequenceWithAStatePerThread) {
    const int kSeed1[] = {41, 18467, 6334, 26500, 19169};
    std::thread([&] {
        for (int v : kSeed1) EXPECT_EQ(Rand(), v);  // a new thread starts at seed 1
    }).join();
    Srand(1);
    Rand();
    std::thread([&] { EXPECT_EQ(Rand(), 41); }).join();  // unaffected by this thread's state
    EXPECT_EQ(Rand(), 18467);
    Srand(12345);
    const int first = Rand();
    Srand(12345);
    EXPECT_EQ(Rand(), first);
}

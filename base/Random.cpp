/*
 * Steps a per-thread linear congruential state and returns bits 16 to 30 of it.
 */
#include "base/Random.h"

#include <cstdint>

namespace {
thread_local uint32_t t_state = 1;
}

void Srand(unsigned seed) { t_state = seed; }

int Rand() {
    t_state = t_state * 214013u + 2531011u;
    return static_cast<int>((t_state >> 16) & 0x7FFF);
}

unsigned RandState() { return t_state; }

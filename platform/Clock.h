// The millisecond clock and sleeping.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/Win.h"

namespace platform {

// Milliseconds of CLOCK_MONOTONIC as an unsigned 32-bit count: it wraps every 49.7 days, so every
// comparison of two readings goes through a signed difference.
uint32_t TimeGetTime();

// Tests replace the clock; an empty function restores the real one.
void SetClockForTest(std::function<uint32_t()> clock);

// Signed distance from a to b, correct across the wrap while the two are within 24.8 days.
inline int32_t TimeDiff(uint32_t later, uint32_t earlier) {
    return static_cast<int32_t>(later - earlier);
}

// The local wall clock, milliseconds included.
void GetLocalTime(SYSTEMTIME* out);

// Tests stamp a fixed date; an empty function restores the wall clock.
void SetLocalTimeForTest(std::function<SYSTEMTIME()> clock);

// A file time (UTC) as local time; false when it lies outside the years a SYSTEMTIME can hold.
bool FileTimeToLocalSystemTime(const FILETIME& fileTime, SYSTEMTIME* out);

// Sleeps, then passes the calling thread's pause gate (a game-side thread suspended meanwhile
// stays here until it is resumed or asked to quit).
void Sleep(uint32_t ms);

}  // namespace platform

/*
 * Reads the monotonic and wall clocks, turns file times into local calendar time, and puts threads
 * to sleep. Each clock reading first looks for a test function under one shared mutex and asks the
 * system only when none is set. Wall-clock readings and file times meet in one conversion, which
 * applies the local time zone and the year limits.
 */
#include "platform/Clock.h"

#include <time.h>

#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/Threads.h"

namespace platform {

namespace {
std::mutex g_clockMutex;
std::function<uint32_t()> g_testClock;
std::function<SYSTEMTIME()> g_testLocalTime;

// FILETIME counts 100 ns from 1601-01-01, the Unix clock seconds from 1970-01-01.
constexpr int64_t kFileTimeUnixEpoch = 116444736000000000LL;
constexpr int64_t kFileTimeTicksPerSecond = 10000000;
constexpr int64_t kFileTimeTicksPerMs = 10000;
constexpr int kFirstYear = 1601;
constexpr int kLastYear = 30827;

// On false, out is left untouched, so each caller decides what a failed conversion leaves behind.
bool ToSystemTime(time_t seconds, int milliseconds, SYSTEMTIME* out) {
    tm local{};
    if (!localtime_r(&seconds, &local)) return false;
    const long year = static_cast<long>(local.tm_year) + 1900;
    if (year < kFirstYear || year > kLastYear) return false;
    out->wYear = static_cast<uint16_t>(year);
    out->wMonth = static_cast<uint16_t>(local.tm_mon + 1);
    out->wDayOfWeek = static_cast<uint16_t>(local.tm_wday);
    out->wDay = static_cast<uint16_t>(local.tm_mday);
    out->wHour = static_cast<uint16_t>(local.tm_hour);
    out->wMinute = static_cast<uint16_t>(local.tm_min);
    // A leap second shows as the last second of its minute, as Windows never names second 60.
    out->wSecond = static_cast<uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    out->wMilliseconds = static_cast<uint16_t>(milliseconds);
    return true;
}

}  // namespace

uint32_t TimeGetTime() {
    {
        // The test function runs with this non-recursive mutex held, so it must not call
        // TimeGetTime or either setter itself.
        std::lock_guard lock(g_clockMutex);
        if (g_testClock) return g_testClock();
    }
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

void SetClockForTest(std::function<uint32_t()> clock) {
    std::lock_guard lock(g_clockMutex);
    g_testClock = std::move(clock);
}

void GetLocalTime(SYSTEMTIME* out) {
    if (!out) return;
    {
        std::lock_guard lock(g_clockMutex);
        if (g_testLocalTime) {
            *out = g_testLocalTime();
            return;
        }
    }
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // A failed conversion gives an all-zero time instead of leaving the caller's old contents.
    if (!ToSystemTime(ts.tv_sec, static_cast<int>(ts.tv_nsec / 1000000), out)) *out = SYSTEMTIME{};
}

void SetLocalTimeForTest(std::function<SYSTEMTIME()> clock) {
    std::lock_guard lock(g_clockMutex);
    g_testLocalTime = std::move(clock);
}

bool FileTimeToLocalSystemTime(const FILETIME& fileTime, SYSTEMTIME* out) {
    if (!out) return false;
    const uint64_t ticks = static_cast<uint64_t>(fileTime.dwHighDateTime) << 32 | fileTime.dwLowDateTime;
    // Beyond this the Windows conversion refuses too.
    if (ticks > static_cast<uint64_t>(INT64_MAX)) return false;
    // The check above keeps ticks non-negative as a signed value, so this subtraction cannot
    // overflow; dates before 1970 come out negative.
    const int64_t sinceUnix = static_cast<int64_t>(ticks) - kFileTimeUnixEpoch;
    int64_t seconds = sinceUnix / kFileTimeTicksPerSecond;
    int64_t rest = sinceUnix % kFileTimeTicksPerSecond;
    // Division truncates toward zero, so times before 1970 need a borrowed second to keep the
    // milliseconds non-negative: -15000 ticks give second 0, rest -15000, then second -1, rest
    // 9985000, which is 998 ms.
    if (rest < 0) {
        rest += kFileTimeTicksPerSecond;
        --seconds;
    }
    return ToSystemTime(static_cast<time_t>(seconds), static_cast<int>(rest / kFileTimeTicksPerMs), out);
}

void Sleep(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    PassPauseGate();
}

}  // namespace platform

#include "platform/Clock.h"

#include <time.h>

#include <mutex>
#include <thread>

#include "platform/Threads.h"

namespace platform {

namespace {
std::mutex g_clockMutex;
std::function<uint32_t()> g_testClock;
}  // namespace

uint32_t TimeGetTime() {
    {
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

void Sleep(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    PassPauseGate();
}

}  // namespace platform

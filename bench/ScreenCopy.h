// The yardstick of the drawing benchmarks: the fastest memcpy of one 640x480x32 screen.
#pragma once
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bench {

inline constexpr size_t kScreenBytes = size_t{640} * 480 * 4;

inline double NowNanos() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// The fastest of many memcpy calls of one screen's bytes, in nanoseconds, taken once per program.
inline double MemcpyNanos() {
    static const double nanos = [] {
        std::vector<uint8_t> a(kScreenBytes, 1), b(kScreenBytes, 2);
        double best = 1e18;
        for (int k = 0; k < 300; ++k) {
            const double t0 = NowNanos();
            std::memcpy(b.data(), a.data(), kScreenBytes);
            benchmark::DoNotOptimize(b.data());
            benchmark::ClobberMemory();
            best = std::min(best, NowNanos() - t0);
        }
        return best;
    }();
    return nanos;
}

}  // namespace bench

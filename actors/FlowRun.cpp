#include "actors/FlowRun.h"

#include <cstdlib>

#include "base/Helpers.h"

int CompareByOp(int32_t a, int32_t b, int op) {
    // 64 bits: |INT_MIN| and INT_MIN mod -1 trap in 32.
    const int64_t magnitude = std::llabs(static_cast<int64_t>(a));
    switch (op) {
    case 0: return a == b;
    case 1: return a != b;
    case 2: return a >= b;
    case 3: return a <= b;
    case 4: return a > b;
    case 5: return a < b;
    case 6: return b == 0 || magnitude % b == 0;
    case 7: return b != 0 && magnitude % b != 0;
    default: return 0;
    }
}

int32_t PercentOf(int32_t a, int32_t b, int rounding) {
    const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
    double v = product * 0.01;
    if (rounding) {
        if (product >= 0) v += 0.5;
        else v -= 0.5;
    }
    return DoubleToInt(v);
}

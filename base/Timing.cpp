/*
 * Measures elapsed milliseconds, counts frames per second and decides whether a frame may run now.
 * The limiters do not sleep: LimitFrameRate and PaceFrameD3D return false while a frame is not yet
 * due, and the caller has to ask again. The counters are file-level variables, so each function
 * has one state for the whole program.
 */
#include "base/Timing.h"

#include "platform/Clock.h"

using platform::TimeDiff;
using platform::TimeGetTime;

std::atomic<bool> g_bDirect3DPacing{false};

namespace {

uint32_t g_stopwatchStart = 0;
int g_lastFrameTime = 1;
int g_nthCounter = 0;
bool g_fpsStarted = false;
uint32_t g_fpsWindowStart = 0;
int g_fpsCounter = 0;
int g_lastFps = 0;
bool g_limitStarted = false;
uint32_t g_nextAllowed = 0;
bool g_paceStarted = false;
uint32_t g_secondStart = 0;
unsigned g_framesThisSecond = 0;

}  // namespace

// Restores the initial values of the counters; the switches g_bUnpaced and g_bDirect3DPacing keep
// their settings.
void ResetTimingForTest() {
    g_stopwatchStart = 0;
    g_lastFrameTime = 1;
    g_nthCounter = 0;
    g_fpsStarted = false;
    g_fpsWindowStart = 0;
    g_fpsCounter = 0;
    g_lastFps = 0;
    g_limitStarted = false;
    g_nextAllowed = 0;
    g_paceStarted = false;
    g_secondStart = 0;
    g_framesThisSecond = 0;
}

uint32_t StopwatchStart() {
    g_stopwatchStart = TimeGetTime();
    return g_stopwatchStart;
}

int StopwatchElapsed(int restart) {
    int elapsed = TimeDiff(TimeGetTime(), g_stopwatchStart);
    if (restart) g_stopwatchStart = TimeGetTime();
    return elapsed;
}

int MeasureFrameTime(int take) {
    // Counts from the start that StopwatchStart or a restarting StopwatchElapsed has set. Without
    // take the last measurement is repeated, 1 before the first.
    if (take) g_lastFrameTime = TimeDiff(TimeGetTime(), g_stopwatchStart);
    return g_lastFrameTime;
}

int CountFps(int count) {
    if (!g_fpsStarted) {
        g_fpsStarted = true;
        g_fpsWindowStart = TimeGetTime();
    }
    if (!count) return g_lastFps;
    uint32_t now = TimeGetTime();
    if (TimeDiff(now, g_fpsWindowStart) > 999) {
        g_lastFps = g_fpsCounter;
        g_fpsCounter = 0;
        g_fpsWindowStart = now;
        return g_lastFps;
    }
    ++g_fpsCounter;
    return g_lastFps;
}

int EveryNthCall(int mode, unsigned n) {
    if (mode == 0) {
        g_nthCounter = 0;
        return 0;
    }
    // Mode 2 asks without counting. With n = 3, three counting calls give 0, 0, 1, and mode 2 then
    // gives 1.
    if (mode == 2) return g_nthCounter == 0 ? 1 : 0;
    ++g_nthCounter;
    if (static_cast<unsigned>(g_nthCounter) >= n) {
        g_nthCounter = 0;
        return 1;
    }
    return 0;
}

namespace {
std::atomic<bool> g_bUnpaced{false};
}

void SetUnpaced(bool unpaced) { g_bUnpaced = unpaced; }

bool LimitFrameRate(unsigned fps) {
    if (g_bUnpaced) return true;
    uint32_t now = TimeGetTime();
    if (!g_limitStarted) {
        g_limitStarted = true;
        g_nextAllowed = now;
    }
    if (fps == 0) return true;
    if (TimeDiff(now, g_nextAllowed) < 0) return false;
    // Counted from now, not from the previous due time, so a late frame is not made up for. The
    // division drops the fraction: 60 fps gives 16 ms.
    g_nextAllowed = now + 1000 / fps;
    return true;
}

bool PaceFrameD3D(unsigned fps, int, int) {
    if (g_bUnpaced) return true;
    if (!g_bDirect3DPacing || fps == 0) return true;
    uint32_t now = TimeGetTime();
    if (!g_paceStarted) {
        g_paceStarted = true;
        g_secondStart = now;
    }
    // Reckoned from the start of the second, so rounding does not add up and late frames are
    // caught up: at 60 fps, with 3 frames done, the next is due at 50 ms.
    double due = g_framesThisSecond * (1000.0 / fps);
    if (due > static_cast<double>(TimeDiff(now, g_secondStart))) return false;
    ++g_framesThisSecond;
    if (g_framesThisSecond >= fps) {
        g_framesThisSecond = 0;
        g_secondStart = now;
    }
    return true;
}

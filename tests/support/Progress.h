// Waits on other processes and threads with no deadline on the clock, so that a busy machine, which
// slows them, never ends a wait early: a wait gives up only once what it waits on has stood still
// (stopped, or waiting for what never comes) or has used a budget of processor time without the
// awaited thing (running on without it). A thread that works, however slowly, wants a processor all
// the while: it runs, or waits in a processor's queue. One that waits for nothing it can get wants one
// only now and then (to look at its window's events), for a small share of the time.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// How long what a wait watches may stand still before the wait gives up: a time in which its threads
// together wanted a processor for less than kStandStillShare of it.
constexpr int kStandStillSeconds = 30;
constexpr double kStandStillShare = 1.0 / 30;
// Processor time far beyond what any awaited thing takes, also sanitized on a slow processor.
constexpr double kProcessorBudgetSeconds = 600;

class ProgressWatch {
public:
    // The processes this test program started, and those they started, but the X servers of its
    // screens, which the test's own looks at the screen keep busy.
    static ProgressWatch Children() { return ProgressWatch(true); }
    // The threads of this program but the one that makes the watch.
    static ProgressWatch ThisProgram();
    // These processes, whoever started them.
    static ProgressWatch Of(std::vector<int> pids) { return ProgressWatch(false, 0, std::move(pids)); }

    // Looks again. False once the watched threads stood still for the last standStillSeconds of the
    // clock, or ran for budgetSeconds of processor time since the first look; Why() then says which.
    bool Moving(int standStillSeconds = kStandStillSeconds, double budgetSeconds = kProcessorBudgetSeconds);
    const std::string& Why() const { return m_why; }

private:
    struct Thread {
        uint64_t ran = 0, queued = 0;  // nanoseconds on a processor, and waiting for one
        bool onDisk = false;           // blocked on a disk, which is no standstill
    };
    ProgressWatch(bool children, long except = 0, std::vector<int> pids = {})
        : m_children(children), m_except(except), m_pids(std::move(pids)) {}
    std::map<long, Thread> Look() const;

    bool m_children;
    long m_except;             // a thread of this program left out
    std::vector<int> m_pids;  // the processes watched, when not the children; this one when none
    bool m_looked = false;
    std::map<long, Thread> m_last;
    uint64_t m_ran = 0;
    int64_t m_firstLook = 0, m_lastLook = 0;  // milliseconds of the monotonic clock
    // The time wanted (run, queued, on a disk) between a look and the one before, in nanoseconds.
    std::deque<std::pair<int64_t, uint64_t>> m_wanted;
    std::string m_why;
};

// A process of this program's that Children() leaves out (an X server of the test's), and heeded again.
void IgnoreProgressOf(int pid);
void HeedProgressOf(int pid);

// Waits until done() holds, looking every 20 ms, for as long as the watch sees its threads move;
// false when they stopped first, and *why then says how. A standStillSeconds of 0 looks once.
bool WaitWhileMoving(const std::function<bool()>& done, ProgressWatch watch,
                     int standStillSeconds = kStandStillSeconds, std::string* why = nullptr);

}  // namespace testsupport

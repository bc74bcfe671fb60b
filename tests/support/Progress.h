// Waits on other processes and threads with no deadline on the clock, so that a busy machine, which
// slows them, never ends a wait early.
// A player that keeps the count of the frames it shows (PLAYER_FRAME_COUNT in its environment, as
// FrameCountPath() names one) is watched by that count: a wait gives up once the player showed a
// number of frames without the awaited thing, or once it showed no new frame for a time in which the
// machine did not keep it (or, while it waits on them, the server it draws on or a daemon it asked)
// waiting for a processor: it is then hung, be it stopped, deadlocked or running in circles,
// whatever its other threads, or other processes, do.
// Other programs are watched by their processor time: a wait gives up once what it waits on has
// stood still (stopped, or waiting for what never comes) or has used a budget of processor time
// without the awaited thing (running on without it). A thread that works, however slowly, wants a
// processor all the while: it runs, or waits in a processor's queue. One that waits for nothing it
// can get wants one only now and then (to look at its window's events), for a small share of the time.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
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
// The frames after which what a player should show has not come: half a minute of a paced player's.
// An unpaced player (PLAYER_UNPACED=1) counts no more frames than a paced one would have shown in the
// time the machine let it run: it spends its frames in seconds while a wait on another program (a
// window manager, the test's own hand) takes as long as that program takes.
constexpr long kWaitFrames = 1800;
constexpr int kPacedFramesPerSecond = 60;
// How long a player may show no new frame, in time the machine let it run, before it is hung: far
// beyond its start, a stage's load or its close, also sanitized.
constexpr int kHungSeconds = 30;
// The same for a test that holds what it watches for good, or waits for it to stand still: the times
// above would only be waited out there. Still far beyond a frame, or a look at a window's events.
constexpr int kShortHungSeconds = 5;

// While one lives, the waits of this program take what they watch for hung, or stood still, after
// kShortHungSeconds (or the seconds given). Made only once what the test watches is held, or meant
// to stand still: a start or a load may take longer without a frame.
class ShortHungTime {
public:
    explicit ShortHungTime(int seconds = kShortHungSeconds);
    ~ShortHungTime();
    ShortHungTime(const ShortHungTime&) = delete;
    ShortHungTime& operator=(const ShortHungTime&) = delete;
};

// A fresh path for a player's PLAYER_FRAME_COUNT, in a folder of this program's that goes with it.
std::string FrameCountPath();

class ProgressWatch {
public:
    // The processes this test program started, and those they started, also those that left for
    // another parent since (a daemon, such as the message bus a player's start may launch), but the X
    // servers of its screens, which the test's own looks at the screen keep busy.
    static ProgressWatch Children() { return ProgressWatch(true); }
    // The threads of this program but the one that makes the watch.
    static ProgressWatch ThisProgram();
    // These processes, whoever started them.
    static ProgressWatch Of(std::vector<int> pids) { return ProgressWatch(false, 0, std::move(pids)); }

    // Judges the watched threads, as a player by its frames, by a count of their own progress that
    // count() reads (any thread); what names what it counts, for Why().
    ProgressWatch& Counting(std::function<uint64_t()> count, std::string what) {
        m_count = std::move(count);
        m_counted = std::move(what);
        return *this;
    }
    // Frames the watched players may show from the first look on without the awaited thing.
    ProgressWatch& GiveUpAfterFrames(long frames) {
        m_frameBudget = frames;
        return *this;
    }

    // Looks again. While a player that counts its frames is among the watched, false once it showed
    // the frames given above since the first look, or is hung (see above). Else false once the
    // watched threads stood still for the last standStillSeconds of the clock, or ran for
    // budgetSeconds of processor time since the first look. Why() then says which.
    bool Moving(int standStillSeconds = kStandStillSeconds, double budgetSeconds = kProcessorBudgetSeconds);
    const std::string& Why() const { return m_why; }

private:
    struct Thread {
        uint64_t ran = 0, queued = 0;  // nanoseconds on a processor, and waiting for one
        bool onDisk = false;           // blocked on a disk, which is no standstill
        bool heeded = true;            // false: of an X server the watch leaves out, seen only as held back
        long process = 0;
        // Of a player; with none found, of a process started here that is still in this program's
        // tree. The times of the others (a daemon, a player's box helper, an X server) count only
        // while such a process waits on another program.
        bool own = true;
        bool stopped = false;         // by a signal or a tracer
        bool waitsOnAnother = false;  // asleep on a poll, a socket, a pipe or a child's end
    };
    // A player found, by its start (with its pid, it names the process for good).
    struct Player {
        unsigned long long start = 0;
        std::string countFile;
    };
    struct Sample {
        std::map<long, Thread> threads;
        bool players = false;  // a player that counts its frames is running
        uint64_t frames = 0;   // the frames of every such player seen, together
        uint64_t counted = 0;  // of them, Counting()'s
    };
    ProgressWatch(bool children, long except = 0, std::vector<int> pids = {})
        : m_children(children), m_except(except), m_pids(std::move(pids)) {}
    Sample Look();
    // The file a process keeps its frame count in, "" when none; *found takes it.
    std::string FrameCountFile(long pid, unsigned long long start, std::map<long, Player>& found);
    // Where the threads of the players found wait now, for Why(); "" when none runs.
    std::string WhereThePlayersWait() const;
    // The frames shown since the first look that a frame budget counts.
    uint64_t FramesCounted(const Sample& now) const;

    bool m_children;
    long m_except;             // a thread of this program left out
    std::vector<int> m_pids;  // the processes watched, when not the children; this one when none
    bool m_looked = false;
    std::map<long, Thread> m_last;
    uint64_t m_ran = 0;
    int64_t m_firstLook = 0, m_lastLook = 0;  // milliseconds of the monotonic clock
    // The time wanted (run, queued, on a disk) between a look and the one before, in nanoseconds.
    std::deque<std::pair<int64_t, uint64_t>> m_wanted;
    std::map<long, Player> m_players;          // the processes with a count file at the last look
    std::set<std::string> m_unpacedFiles;      // the count files of unpaced players
    std::map<std::string, uint64_t> m_shown;    // each count file's count, as last read
    std::map<std::string, uint64_t> m_firstShown;  // as read at the first look
    uint64_t m_firstCounted = 0, m_lastFrames = 0;
    int64_t m_letRunMs = 0;  // the time the machine let the players run since the first look
    long m_frameBudget = kWaitFrames;
    std::function<uint64_t()> m_count;
    std::string m_counted = "frames";
    int64_t m_stillMs = 0;      // the time the machine let the players run since their last new frame
    uint64_t m_stillRan = 0;    // the processor time they had meanwhile, in nanoseconds
    std::string m_why;
};

// The frames a player has shown so far, by the count file its environment names; 0 before its first.
uint64_t FramesShownBy(int pid);

// A process of this program's that Children() leaves out (an X server of the test's), and heeded again.
void IgnoreProgressOf(int pid);
void HeedProgressOf(int pid);

// Waits until done() holds, looking every 20 ms, for as long as the watch sees its threads move;
// false when they stopped first, and *why and standard error then say how. A standStillSeconds of 0
// looks once.
bool WaitWhileMoving(const std::function<bool()>& done, ProgressWatch watch,
                     int standStillSeconds = kStandStillSeconds, std::string* why = nullptr);

// Waits for a player this program started to end, by wait() (its ChildProcess's Wait or WaitForExit),
// watching the processes this program started meanwhile; a player hung or showing frameBudget frames
// without ending is killed, and *killedBecause then says which. look() runs at every look, 20 a second.
int WaitForEnd(int pid, const std::function<int()>& wait, long frameBudget, std::string* killedBecause,
               const std::function<void()>& look = {});

}  // namespace testsupport

#include "support/Progress.h"

#include <dirent.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>  // brings the clocks: <chrono> does not build with the Shift-JIS execution set
#include <vector>

namespace testsupport {

namespace {

// The hung time of the ShortHungTime that lives, 0 while none does.
std::atomic<int> g_shortHungSeconds{0};

std::mutex g_ignoredMutex;
std::set<int> g_ignored;

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string ReadSmallFile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return "";
    char buffer[1024];
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    return std::string(buffer, n);
}

std::vector<long> NumberedEntries(const std::string& folder) {
    std::vector<long> numbers;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return numbers;
    while (const dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0') numbers.push_back(number);
    }
    closedir(dir);
    return numbers;
}

// The fields of a /proc stat line after the program's name, which may hold spaces and parentheses.
std::string StatFields(const std::string& stat) {
    const size_t name = stat.rfind(')');
    return name == std::string::npos || name + 2 >= stat.size() ? "" : stat.substr(name + 2);
}

// A process's start, in clock ticks after the boot, from the fields of its stat line; with its pid it
// names the process for good (a pid is given again once its process ended).
unsigned long long StartOf(const std::string& fields) {
    unsigned long long start = 0;
    std::sscanf(fields.c_str(), "%*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu",
                &start);
    return start;
}

// A process's environment, a setting a string; none while it shows none (a process in the midst of
// starting another program, or ended). *another: the process is another user's, who keeps it hidden.
std::vector<std::string> EnvironmentOf(long pid, bool* another = nullptr) {
    std::vector<std::string> settings;
    FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/environ").c_str(), "r");
    if (another) *another = !file && (errno == EACCES || errno == EPERM);
    if (!file) return settings;
    std::string environment;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) environment.append(buffer, n);
    std::fclose(file);
    for (size_t at = 0; at < environment.size();) {
        const size_t end = std::min(environment.find('\0', at), environment.size());
        settings.push_back(environment.substr(at, end - at));
        at = end + 1;
    }
    return settings;
}

// Set in this program's environment, and so in that of every process it starts and they start: a
// process that left for another parent (a daemon, such as the message bus a player's start launches,
// which its launcher leaves to the system) is still known as this program's by it.
const char kStartedByVariable[] = "PLAYER_TESTS_STARTED_BY";

std::string OwnMark() {
    static const std::string mark = std::to_string(getpid()) + "." +
                                    std::to_string(StartOf(StatFields(ReadSmallFile("/proc/self/stat"))));
    return mark;
}

[[maybe_unused]] const bool g_marked = setenv(kStartedByVariable, OwnMark().c_str(), 1) == 0;

// What a process's environment says of this program's mark. Unread: it shows no environment, as a
// process in the midst of starting another program does for a moment.
enum class Mark { kCarried, kNotCarried, kUnread };

Mark MarkOf(long pid) {
    bool another = false;
    const std::vector<std::string> environment = EnvironmentOf(pid, &another);
    // Another user's process is none of this program's.
    if (another) return Mark::kNotCarried;
    if (environment.empty()) return Mark::kUnread;
    const std::string setting = std::string(kStartedByVariable) + "=" + OwnMark();
    return std::find(environment.begin(), environment.end(), setting) != environment.end() ? Mark::kCarried
                                                                                          : Mark::kNotCarried;
}

// Of these processes (pid and start), those whose environment carries this program's mark. What an
// environment says stays: it only changes as its process starts another program, which takes the
// mark along, and a process without the mark was started by none of this program's. A process older
// than this program is none of its; one that shows no environment yet is read again.
std::set<long> StartedHere(const std::vector<std::pair<long, unsigned long long>>& processes) {
    static std::mutex mutex;
    static std::map<long, std::pair<unsigned long long, Mark>> known;
    static const unsigned long long ownStart = StartOf(StatFields(ReadSmallFile("/proc/self/stat")));
    std::lock_guard lock(mutex);
    std::map<long, std::pair<unsigned long long, Mark>> now;
    std::set<long> marked;
    for (const auto& [pid, start] : processes) {
        const auto it = known.find(pid);
        Mark mark = it != known.end() && it->second.first == start ? it->second.second : Mark::kUnread;
        if (mark == Mark::kUnread) mark = start < ownStart ? Mark::kNotCarried : MarkOf(pid);
        now[pid] = {start, mark};
        if (mark == Mark::kCarried) marked.insert(pid);
    }
    // The ended are forgotten: their pids may be given again.
    known = std::move(now);
    return marked;
}

// This program's descendants, read from every process's parent (the kernel need not list children);
// *leftFor: the processes started here that another parent took over since.
std::vector<long> Descendants(std::vector<long>* leftFor = nullptr) {
    std::multimap<long, long> children;
    std::vector<std::pair<long, unsigned long long>> all;
    for (long pid : NumberedEntries("/proc")) {
        const std::string fields = StatFields(ReadSmallFile("/proc/" + std::to_string(pid) + "/stat"));
        char state = 0;
        long parent = 0;
        if (std::sscanf(fields.c_str(), "%c %ld", &state, &parent) != 2) continue;
        children.insert({parent, pid});
        all.push_back({pid, StartOf(fields)});
    }
    std::vector<long> found{getpid()};
    for (size_t i = 0; i < found.size(); ++i) {
        auto [from, to] = children.equal_range(found[i]);
        for (auto it = from; it != to; ++it) found.push_back(it->second);
    }
    found.erase(found.begin());
    if (leftFor) {
        const std::set<long> descendants(found.begin(), found.end());
        for (long pid : StartedHere(all))
            if (pid != getpid() && !descendants.count(pid)) leftFor->push_back(pid);
    }
    return found;
}

}  // namespace

void IgnoreProgressOf(int pid) {
    std::lock_guard lock(g_ignoredMutex);
    g_ignored.insert(pid);
}

void HeedProgressOf(int pid) {
    std::lock_guard lock(g_ignoredMutex);
    g_ignored.erase(pid);
}

ProgressWatch ProgressWatch::ThisProgram() { return ProgressWatch(false, static_cast<long>(syscall(SYS_gettid))); }

std::string FrameCountPath() {
    static std::mutex mutex;
    static std::string folder;
    static int made = 0;
    std::lock_guard lock(mutex);
    if (folder.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "playerframes.XXXXXX").string();
        if (!mkdtemp(pattern.data())) return "";
        folder = pattern;
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(folder, error);
        });
    }
    return folder + "/" + std::to_string(++made);
}

namespace {

// The count file named in a process's environment, "" when none; *unpaced says whether it is an
// unpaced player's.
std::string CountFileOf(long pid, bool* unpaced = nullptr) {
    const std::string key = "PLAYER_FRAME_COUNT=";
    std::string countFile;
    bool unpacedPlayer = false;
    for (const std::string& setting : EnvironmentOf(pid)) {
        if (setting.compare(0, key.size(), key) == 0 && setting.size() > key.size())
            countFile = setting.substr(key.size());
        if (setting == "PLAYER_UNPACED=1") unpacedPlayer = true;
    }
    if (unpaced) *unpaced = unpacedPlayer;
    return countFile;
}

// A player's frame count as its file holds it; false while it is being rewritten (two reads differ).
bool ReadFrameCount(const std::string& countFile, uint64_t& count) {
    const std::string text = ReadSmallFile(countFile);
    if (text != ReadSmallFile(countFile)) return false;
    count = std::strtoull(text.c_str(), nullptr, 10);
    return true;
}

}  // namespace

uint64_t FramesShownBy(int pid) {
    const std::string countFile = CountFileOf(pid);
    if (countFile.empty()) return 0;
    uint64_t count = 0;
    // A count being rewritten is read again.
    while (!ReadFrameCount(countFile, count)) continue;
    return count;
}

std::string ProgressWatch::FrameCountFile(long pid, unsigned long long start, std::map<long, Player>& found) {
    if (const auto known = m_players.find(pid); known != m_players.end() && known->second.start == start)
        return (found[pid] = known->second).countFile;
    // Read again until found: a process just forked still has this program's environment.
    bool unpacedPlayer = false;
    const std::string countFile = CountFileOf(pid, &unpacedPlayer);
    if (countFile.empty()) return "";
    if (unpacedPlayer) m_unpacedFiles.insert(countFile);
    found[pid] = {start, countFile};
    return countFile;
}

namespace {

// Whether a thread asleep in this kernel function waits on another program: a poll or select over
// descriptors, a read of a socket or a pipe, a child's end. Not a lock of its own process's, nor a
// sleep.
bool WaitsOnAnother(const std::string& wait) {
    for (const char* kind : {"poll", "select", "pipe", "unix_", "sk_wait", "sock", "tcp_", "do_wait", "wait4"})
        if (wait.find(kind) != std::string::npos) return true;
    return false;
}

}  // namespace

ProgressWatch::Sample ProgressWatch::Look() {
    struct Process {
        long pid;
        bool heeded;
        bool mayPlay;  // false: one that left for another parent, which may outlive a player it works for
    };
    std::vector<Process> processes;
    if (m_children) {
        std::set<int> ignored;
        {
            std::lock_guard lock(g_ignoredMutex);
            ignored = g_ignored;
        }
        std::vector<long> leftFor;
        for (long pid : Descendants(&leftFor)) processes.push_back({pid, !ignored.count(static_cast<int>(pid)), true});
        // A daemon a player waits on works for it: its times count as the player's own while it waits.
        for (long pid : leftFor) processes.push_back({pid, true, false});
    } else if (m_pids.empty()) {
        processes.push_back({getpid(), true, true});
    } else {
        for (int pid : m_pids) processes.push_back({pid, true, true});
    }
    struct Facts {
        long parent = 0;
        std::string countFile;
    };
    std::vector<Facts> facts(processes.size());
    std::map<long, Player> found;
    std::map<long, std::string> countFiles;
    for (size_t i = 0; i < processes.size(); ++i) {
        const Process& process = processes[i];
        const std::string fields = StatFields(ReadSmallFile("/proc/" + std::to_string(process.pid) + "/stat"));
        std::sscanf(fields.c_str(), "%*c %ld", &facts[i].parent);
        if (process.heeded && process.mayPlay && !fields.empty())
            facts[i].countFile = countFiles[process.pid] = FrameCountFile(process.pid, StartOf(fields), found);
    }
    // The ended are no longer described: their pids may be given again.
    m_players = std::move(found);
    // A player's own children (its box helper and boxes) keep its count file, but are no players.
    const auto isPlayer = [&](const Facts& of) {
        const auto parent = countFiles.find(of.parent);
        return !of.countFile.empty() && (parent == countFiles.end() || parent->second != of.countFile);
    };
    const bool playersFound = std::any_of(facts.begin(), facts.end(), isPlayer);
    Sample sample;
    for (size_t i = 0; i < processes.size(); ++i) {
        const Process& process = processes[i];
        const std::string& countFile = facts[i].countFile;
        const std::string tasks = "/proc/" + std::to_string(process.pid) + "/task/";
        const bool own = playersFound ? isPlayer(facts[i]) : process.heeded && process.mayPlay;
        for (long tid : NumberedEntries(tasks)) {
            if (tid == m_except) continue;
            const std::string task = tasks + std::to_string(tid);
            Thread t;
            unsigned long long ran = 0, queued = 0;
            if (std::sscanf(ReadSmallFile(task + "/schedstat").c_str(), "%llu %llu", &ran, &queued) != 2) continue;
            t.ran = ran;
            t.queued = queued;
            const char state = StatFields(ReadSmallFile(task + "/stat")).c_str()[0];
            t.onDisk = state == 'D';
            t.heeded = process.heeded;
            t.process = process.pid;
            t.own = own;
            t.stopped = state == 'T' || state == 't';
            t.waitsOnAnother = (state == 'S' || state == 'D') && own && WaitsOnAnother(ReadSmallFile(task + "/wchan"));
            sample.threads[tid] = t;
        }
        if (countFile.empty()) continue;
        sample.players = true;
        // A count being rewritten is read at the next look.
        if (uint64_t count = 0; ReadFrameCount(countFile, count)) {
            uint64_t& shown = m_shown[countFile];
            shown = std::max(shown, count);
        }
    }
    for (const auto& [file, shown] : m_shown) sample.frames += shown;
    if (m_count) {
        sample.players = true;
        sample.counted = m_count();
        sample.frames += sample.counted;
    }
    return sample;
}

std::string ProgressWatch::WhereThePlayersWait() const {
    // What each thread of a player waits in, as the kernel names it: a game that lost the focus
    // sleeps in short steps; a start blocked on another program waits on a socket or a pipe.
    std::map<std::string, int> waits;
    for (const auto& [pid, player] : m_players) {
        const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
        for (long tid : NumberedEntries(tasks)) {
            const std::string task = tasks + std::to_string(tid);
            std::string name = ReadSmallFile(task + "/comm"), wait = ReadSmallFile(task + "/wchan");
            if (!name.empty() && name.back() == '\n') name.pop_back();
            // Numbered threads of one kind (a pool's) together.
            while (!name.empty() && (std::isdigit(static_cast<unsigned char>(name.back())) || name.back() == '-'))
                name.pop_back();
            const std::string state = StatFields(ReadSmallFile(task + "/stat")).substr(0, 1);
            ++waits[name + " " + (state == "S" || state == "D" ? wait : state)];
        }
    }
    std::string told;
    for (const auto& [wait, threads] : waits)
        told += (told.empty() ? "; its threads are: " : ", ") + wait + (threads > 1 ? " x" + std::to_string(threads) : "");
    return told;
}

uint64_t ProgressWatch::FramesCounted(const Sample& now) const {
    uint64_t paced = now.counted - std::min(now.counted, m_firstCounted), unpaced = 0;
    for (const auto& [file, shown] : m_shown) {
        const auto first = m_firstShown.find(file);
        const uint64_t since = shown - std::min(shown, first == m_firstShown.end() ? 0 : first->second);
        (m_unpacedFiles.count(file) ? unpaced : paced) += since;
    }
    const uint64_t pacedInTheTime = static_cast<uint64_t>(m_letRunMs) * kPacedFramesPerSecond / 1000;
    return paced + std::min(unpaced, pacedInTheTime);
}

ShortHungTime::ShortHungTime(int seconds) { g_shortHungSeconds = seconds; }

ShortHungTime::~ShortHungTime() { g_shortHungSeconds = 0; }

bool ProgressWatch::Moving(int standStillSeconds, double budgetSeconds) {
    const int shortHung = g_shortHungSeconds;
    const int hungSeconds = shortHung ? shortHung : kHungSeconds;
    if (shortHung) standStillSeconds = std::min(standStillSeconds, shortHung);
    const Sample now = Look();
    const int64_t nowMs = NowMs();
    if (!m_looked) {
        m_looked = true;
        m_firstLook = m_lastLook = nowMs;
        m_last = now.threads;
        m_lastFrames = now.frames;
        m_firstShown = m_shown;
        m_firstCounted = now.counted;
        return true;
    }
    const int64_t sinceMs = nowMs - m_lastLook;
    struct Times {
        uint64_t ran = 0, queued = 0, onDisk = 0;
    };
    const auto timesOf = [&](long tid, const Thread& t) {
        const auto before = m_last.find(tid);
        const Thread was = before == m_last.end() ? Thread{} : before->second;
        return Times{t.ran - std::min(t.ran, was.ran), t.queued - std::min(t.queued, was.queued),
                     t.onDisk ? static_cast<uint64_t>(sinceMs) * 1000000 : 0};
    };
    // What works for a player (a daemon, its box helper, the X server it draws on) counts only while
    // the player waits on another program: asleep there, wanting a processor for less than half the
    // time, nothing of it stopped. A stopped player, or one running in circles, is hung whatever the
    // others do.
    struct Own {
        uint64_t wanted = 0;
        bool stopped = false, waits = false;
    };
    std::map<long, Own> own;
    for (const auto& [tid, t] : now.threads) {
        if (!t.own || !t.heeded) continue;
        const Times times = timesOf(tid, t);
        Own& process = own[t.process];
        process.wanted += times.ran + times.queued + times.onDisk;
        process.stopped = process.stopped || t.stopped;
        process.waits = process.waits || t.waitsOnAnother;
    }
    const bool waitsOnAnother = std::any_of(own.begin(), own.end(), [&](const auto& process) {
        const Own& o = process.second;
        return !o.stopped && o.waits && o.wanted * 2 < static_cast<uint64_t>(sinceMs) * 1000000;
    });
    uint64_t wanted = 0, ran = 0, heldBack = 0;
    for (const auto& [tid, t] : now.threads) {
        if (!t.own && !waitsOnAnother) continue;
        const Times times = timesOf(tid, t);
        heldBack += times.queued + times.onDisk;
        if (!t.heeded) continue;
        ran += times.ran;
        wanted += times.ran + times.queued + times.onDisk;
    }
    m_ran += ran;
    m_last = now.threads;
    m_lastLook = nowMs;
    m_wanted.push_back({nowMs, wanted});
    const int64_t windowMs = static_cast<int64_t>(standStillSeconds) * 1000;
    while (nowMs - m_wanted.front().first > windowMs) m_wanted.pop_front();
    if (now.players) {
        const int64_t letRunMs = sinceMs - std::min<int64_t>(sinceMs, static_cast<int64_t>(heldBack / 1000000));
        m_letRunMs += letRunMs;
        if (now.frames > m_lastFrames) {
            m_stillMs = 0;
            m_stillRan = 0;
        } else {
            m_stillMs += letRunMs;
            m_stillRan += ran;
        }
        m_lastFrames = now.frames;
        if (static_cast<long>(FramesCounted(now)) >= m_frameBudget) {
            m_why = "what was awaited did not come in " + std::to_string(m_frameBudget) + " " + m_counted;
            return false;
        }
        if (m_stillMs >= static_cast<int64_t>(hungSeconds) * 1000) {
            m_why = "it is hung: no new " + m_counted + " for " + std::to_string(hungSeconds) +
                    " s that the machine let it run (its threads ran for " + std::to_string(m_stillRan / 1000000) +
                    " ms of them)" + WhereThePlayersWait();
            return false;
        }
        return true;
    }
    uint64_t wantedInWindow = 0;
    for (const auto& [at, ns] : m_wanted) wantedInWindow += ns;
    if (nowMs - m_firstLook >= windowMs &&
        static_cast<double>(wantedInWindow) < kStandStillShare * static_cast<double>(windowMs) * 1e6) {
        m_why = "it stood still for " + std::to_string(standStillSeconds) + " s (its threads wanted a processor for " +
                std::to_string(wantedInWindow / 1000000) + " ms of it)";
        return false;
    }
    if (static_cast<double>(m_ran) * 1e-9 >= budgetSeconds) {
        m_why = "it ran for " + std::to_string(static_cast<int>(budgetSeconds)) + " s of processor time without it";
        return false;
    }
    return true;
}

bool WaitWhileMoving(const std::function<bool()>& done, ProgressWatch watch, int standStillSeconds,
                     std::string* why) {
    // The processes are read every quarter second: reading them all costs more than a look at done().
    constexpr auto kLookAgain = std::chrono::milliseconds(20);
    constexpr int kLooksAWatch = 12;
    for (int look = 0;; ++look) {
        if (done()) return true;
        if (standStillSeconds <= 0) break;
        if (look % kLooksAWatch == 0 && !watch.Moving(standStillSeconds)) break;
        std::this_thread::sleep_for(kLookAgain);
    }
    if (why) *why = standStillSeconds <= 0 ? "not there at the one look" : watch.Why();
    if (standStillSeconds > 0) std::fprintf(stderr, "a wait gave up: %s\n", watch.Why().c_str());
    return false;
}

int WaitForEnd(int pid, const std::function<int()>& wait, long frameBudget, std::string* killedBecause,
               const std::function<void()>& look) {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread watchdog([&] {
        ProgressWatch watch = ProgressWatch::Children();
        watch.GiveUpAfterFrames(frameBudget);
        std::unique_lock lock(mutex);
        for (int n = 0; !ended.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; }); ++n) {
            if (look) look();
            if (n % 5 != 0 || watch.Moving()) continue;
            kill(pid, SIGKILL);
            if (killedBecause) *killedBecause = watch.Why();
            return;
        }
    });
    const int code = wait();
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    ended.notify_all();
    watchdog.join();
    return code;
}

}  // namespace testsupport

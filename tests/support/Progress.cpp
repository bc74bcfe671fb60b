#include "support/Progress.h"

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>  // brings the clocks: <chrono> does not build with the Shift-JIS execution set
#include <vector>

namespace testsupport {

namespace {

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

// This program's descendants, read from every process's parent (the kernel need not list children).
std::vector<long> Descendants() {
    std::multimap<long, long> children;
    for (long pid : NumberedEntries("/proc")) {
        const std::string fields = StatFields(ReadSmallFile("/proc/" + std::to_string(pid) + "/stat"));
        char state = 0;
        long parent = 0;
        if (std::sscanf(fields.c_str(), "%c %ld", &state, &parent) == 2) children.insert({parent, pid});
    }
    std::vector<long> found{getpid()};
    for (size_t i = 0; i < found.size(); ++i) {
        auto [from, to] = children.equal_range(found[i]);
        for (auto it = from; it != to; ++it) found.push_back(it->second);
    }
    found.erase(found.begin());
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

std::map<long, ProgressWatch::Thread> ProgressWatch::Look() const {
    std::vector<long> processes;
    if (m_children) {
        std::set<int> ignored;
        {
            std::lock_guard lock(g_ignoredMutex);
            ignored = g_ignored;
        }
        for (long pid : Descendants())
            if (!ignored.count(static_cast<int>(pid))) processes.push_back(pid);
    } else if (m_pids.empty()) {
        processes.push_back(getpid());
    } else {
        processes.assign(m_pids.begin(), m_pids.end());
    }
    std::map<long, Thread> threads;
    for (long pid : processes) {
        const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
        for (long tid : NumberedEntries(tasks)) {
            if (tid == m_except) continue;
            const std::string task = tasks + std::to_string(tid);
            Thread t;
            unsigned long long ran = 0, queued = 0;
            if (std::sscanf(ReadSmallFile(task + "/schedstat").c_str(), "%llu %llu", &ran, &queued) != 2) continue;
            t.ran = ran;
            t.queued = queued;
            t.onDisk = StatFields(ReadSmallFile(task + "/stat")).rfind("D", 0) == 0;
            threads[tid] = t;
        }
    }
    return threads;
}

bool ProgressWatch::Moving(int standStillSeconds, double budgetSeconds) {
    const std::map<long, Thread> now = Look();
    const int64_t nowMs = NowMs();
    if (!m_looked) {
        m_looked = true;
        m_firstLook = m_lastLook = nowMs;
        m_last = now;
        return true;
    }
    uint64_t wanted = 0;
    for (const auto& [tid, t] : now) {
        const auto before = m_last.find(tid);
        const Thread was = before == m_last.end() ? Thread{} : before->second;
        const uint64_t ran = t.ran - std::min(t.ran, was.ran);
        m_ran += ran;
        wanted += ran + t.queued - std::min(t.queued, was.queued);
        if (t.onDisk) wanted += static_cast<uint64_t>(nowMs - m_lastLook) * 1000000;
    }
    m_last = now;
    m_lastLook = nowMs;
    m_wanted.push_back({nowMs, wanted});
    const int64_t windowMs = static_cast<int64_t>(standStillSeconds) * 1000;
    while (nowMs - m_wanted.front().first > windowMs) m_wanted.pop_front();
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
    return false;
}

}  // namespace testsupport

/*
 * Starts programs with posix_spawn and collects their output and exit code, and runs test bodies
 * in forked copies of the test program. A ChildProcess goes from Start through any number of
 * ReadLine calls to Wait or WaitForExit; bytes read ahead stay in m_buffer and are handed on by
 * the next reader. The forked copies send their result text back through a pipe, after a
 * preparation step has limited their memory or their rights. The rest are scratch folders and
 * whole-file reading and writing.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

extern char** environ;

namespace testsupport {

ChildProcess::~ChildProcess() {
    // Reap sets m_pid to -1, so only a child not yet waited for is killed here, never a process
    // that has since been given the same id. The waitpid keeps the killed child from staying a
    // zombie.
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_outFd >= 0) close(m_outFd);
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& env, const std::string& stderrPath,
                         const std::string& workingFolder) {
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq) vars[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
    }
    // The map holds one value for each name, so an entry given here replaces the inherited one
    // instead of standing beside it.
    for (const auto& [name, value] : env) vars[name] = value;
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : vars) envStrings.push_back(name + "=" + value);
    std::vector<char*> envp;
    // Pointers are taken only once the vector is complete, since a push_back may move the strings.
    // The same holds for argv below.
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    int fds[2];
    // Close-on-exec keeps both pipe ends out of the program; the copy made by dup2 as descriptor 1
    // stays open.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order added, so a relative stderrPath is opened in the test's own
    // folder, before the change.
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end, or reading would never reach the end of the output.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return false;
    }
    m_pid = pid;
    m_outFd = fds[0];
    return true;
}

// One read may bring several lines or part of one, so the buffer is searched before reading more.
// Output "ab\ncd" gives "ab", then "cd" although it lacks a line feed, then false.
bool ChildProcess::ReadLine(std::string& line) {
    for (;;) {
        size_t nl = m_buffer.find('\n');
        if (nl != std::string::npos) {
            line = m_buffer.substr(0, nl);
            m_buffer.erase(0, nl + 1);
            return true;
        }
        char chunk[256];
        ssize_t n = m_outFd >= 0 ? read(m_outFd, chunk, sizeof chunk) : 0;
        if (n <= 0) {
            if (m_buffer.empty()) return false;
            line = m_buffer;
            m_buffer.clear();
            return true;
        }
        m_buffer.append(chunk, static_cast<size_t>(n));
    }
}

void ChildProcess::TakeOutput(std::string* restOfOutput) {
    std::string rest = m_buffer;
    m_buffer.clear();
    if (m_outFd >= 0) {
        char chunk[256];
        // Stops at the end of the output or, once WaitForExit has made the pipe non-blocking, as
        // soon as it is empty.
        ssize_t n;
        while ((n = read(m_outFd, chunk, sizeof chunk)) > 0) rest.append(chunk, static_cast<size_t>(n));
        close(m_outFd);
        m_outFd = -1;
    }
    if (restOfOutput) *restOfOutput = rest;
}

int ChildProcess::Reap() {
    if (m_pid <= 0) return -1;
    int status = 0;
    // A signal handled in this process may interrupt the wait, which is then simply repeated.
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ChildProcess::Wait(std::string* restOfOutput) {
    // Output is drained before the wait: a program that fills the pipe blocks in its write and
    // would never exit.
    TakeOutput(restOfOutput);
    return Reap();
}

int ChildProcess::WaitForExit(std::string* restOfOutput) {
    // Here the exit comes first, so the program's unread output has to fit in the pipe.
    const int code = Reap();
    if (m_outFd >= 0) fcntl(m_outFd, F_SETFL, fcntl(m_outFd, F_GETFL) | O_NONBLOCK);
    TakeOutput(restOfOutput);
    return code;
}

TempFolder::TempFolder() {
    // mkdtemp replaces the six X in place, so the string then holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "playertest.XXXXXX").string();
    if (mkdtemp(pattern.data())) m_path = pattern;
}

TempFolder::~TempFolder() {
    if (m_path.empty()) return;
    // With an error code remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
}

namespace {

// Runs body in a forked copy of this test program once prepare, run in the copy first, returned
// nothing; what either returned comes back, followed by how the copy ended when it did not end
// normally.
std::string RunInForkedCopy(const std::function<std::string()>& prepare, const std::function<std::string()>& body) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return "no pipe";
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return "no fork";
    }
    if (pid == 0) {
        close(fds[0]);
        std::string result = prepare();
        if (result.empty()) result = body();
        // A write to a pipe may take only part of the bytes, so the loop goes on from where it
        // stopped.
        for (size_t done = 0; done < result.size();) {
            ssize_t n = write(fds[1], result.data() + done, result.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        // _exit skips the exit handlers and stdio flushing, which would otherwise repeat the
        // parent's work and buffered output.
        _exit(0);
    }
    close(fds[1]);
    std::string result;
    char chunk[256];
    ssize_t n;
    while ((n = read(fds[0], chunk, sizeof chunk)) > 0) result.append(chunk, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) result += "\nthe child ended by signal " + std::to_string(WTERMSIG(status));
    else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        result += "\nthe child ended with status " + std::to_string(WEXITSTATUS(status));
    return result;
}

}  // namespace

std::string RunUnderAddressSpaceLimit(uint64_t extraBytes, const std::function<std::string()>& body) {
    return RunInForkedCopy(
        [extraBytes] {
            unsigned long pages = 0;
            FILE* statm = std::fopen("/proc/self/statm", "r");
            const bool read = statm && std::fscanf(statm, "%lu", &pages) == 1;
            if (statm) std::fclose(statm);
            if (!read) return std::string("cannot read /proc/self/statm");
            // The first field of statm is the program's size in pages. With 25000 pages of 4096
            // bytes and 1000000 extra bytes the limit is 103400000.
            const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + extraBytes;
            const struct rlimit rl{limit, limit};
            return setrlimit(RLIMIT_AS, &rl) == 0 ? std::string() : std::string("cannot limit the address space");
        },
        body);
}

std::string RunAsOrdinaryUser(const std::function<std::string()>& body) {
    return RunInForkedCopy(
        [] {
            if (geteuid() != 0) return std::string();
            // Groups go first and the user id last, because without the super-user's id the groups
            // could no longer be changed. Setting real, effective and saved ids leaves no way
            // back.
            const bool dropped = setgroups(0, nullptr) == 0 && setresgid(kNobodyId, kNobodyId, kNobodyId) == 0 &&
                                 setresuid(kNobodyId, kNobodyId, kNobodyId) == 0;
            return dropped ? std::string() : std::string("cannot become an ordinary user");
        },
        body);
}

void HandToOrdinaryUser(const std::string& path) {
    if (geteuid() != 0) return;
    std::error_code error;
    // lchown changes a symbolic link itself and not the file it points to. The first failure ends
    // the work without a report.
    if (lchown(path.c_str(), kNobodyId, kNobodyId) != 0) return;
    if (!std::filesystem::is_directory(path, error)) return;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path, error))
        if (lchown(entry.path().c_str(), kNobodyId, kNobodyId) != 0) return;
}

void WriteTextFile(const std::string& path, const std::string& bytes) {
    // Binary mode keeps line ends as given, and an existing file is replaced.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace testsupport

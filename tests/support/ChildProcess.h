// Runs a program of the build as a child process: its standard output comes through a pipe (read
// line by line or to the end), its standard error goes to a file.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // env entries are added to (or replace in) the test's own environment. The program starts in
    // workingFolder, or in the test's own current folder when it is empty.
    bool Start(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::pair<std::string, std::string>>& env, const std::string& stderrPath,
               const std::string& workingFolder = "");
    // One line of standard output without its line feed; false at the end of the output.
    bool ReadLine(std::string& line);
    // Reads the rest of standard output, then waits; returns the exit code (-1 killed by a signal).
    int Wait(std::string* restOfOutput = nullptr);
    // Waits for the program to end, then takes the output it left without waiting for the output's
    // end: a process it started may hold that open still. Returns as Wait does.
    int WaitForExit(std::string* restOfOutput = nullptr);
    int Pid() const { return m_pid; }

private:
    // Reads the rest of standard output until its end (or, non-blocking, until none is left).
    void TakeOutput(std::string* restOfOutput);
    int Reap();

    int m_pid = -1;
    int m_outFd = -1;
    std::string m_buffer;
};

// A fresh folder under the system's temporary folder, removed with its contents on destruction.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Runs body in a forked copy of this test program whose address space may grow by at most
// extraBytes beyond its size at the fork, so that an allocation of gigabytes fails there instead of
// taking the machine's memory. Returns what body returned (empty: passed), or how the copy ended
// when it did not end normally.
std::string RunUnderAddressSpaceLimit(uint64_t extraBytes, const std::function<std::string()>& body);

// The user and group id of nobody, who owns nothing and may do only what anyone may.
constexpr unsigned kNobodyId = 65534;
// Runs body in a forked copy of this test program that, when this one is the super-user, runs as
// nobody, so that file permissions bind it as they bind a player's user; otherwise as
// RunUnderAddressSpaceLimit, without the limit.
std::string RunAsOrdinaryUser(const std::function<std::string()>& body);
// Gives a file, or a folder with everything in it, to nobody when this program is the super-user,
// so that such a copy may use it as its owner would.
void HandToOrdinaryUser(const std::string& path);

void WriteTextFile(const std::string& path, const std::string& bytes);
std::string ReadTextFile(const std::string& path);

}  // namespace testsupport

// A named pipe made in place of a file. Opening a pipe's read end waits until some writer comes,
// so a stand-in writer keeps trying to open the other end: it succeeds only while the read end is
// open, counts that, and lets such a read go on (to the end of the file) instead of waiting for ever.
#pragma once
#include <atomic>
#include <string>
#include <thread>

namespace testsupport {

class WatchedPipe {
public:
    explicit WatchedPipe(std::string realPath);
    ~WatchedPipe();
    WatchedPipe(const WatchedPipe&) = delete;
    WatchedPipe& operator=(const WatchedPipe&) = delete;

    bool Made() const { return m_bMade; }
    // Stops the writer; how often the pipe's read end was found open.
    int Opens();

private:
    std::string m_path;
    bool m_bMade = false;
    std::atomic<bool> m_bDone{false};
    std::atomic<int> m_nOpens{0};
    std::thread m_writer;
};

// A named pipe made in place of a file that a program writes. Opening a pipe's write end waits
// until some reader comes, so a stand-in reader keeps opening the read end: a writer that waits
// for one is let through, and whatever it writes is counted instead of filling the pipe.
class ListenedPipe {
public:
    explicit ListenedPipe(std::string realPath);
    ~ListenedPipe();
    ListenedPipe(const ListenedPipe&) = delete;
    ListenedPipe& operator=(const ListenedPipe&) = delete;

    bool Made() const { return m_bMade; }
    // Stops the reader; how many bytes came through the pipe.
    long long Bytes();

private:
    std::string m_path;
    bool m_bMade = false;
    std::atomic<bool> m_bDone{false};
    std::atomic<long long> m_nBytes{0};
    std::thread m_reader;
};

}  // namespace testsupport

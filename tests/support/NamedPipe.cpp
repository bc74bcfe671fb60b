/*
 * Each class makes a FIFO and runs one thread that keeps opening its own end without blocking
 * until m_bDone is set. Opens and Bytes set that flag, join the thread and return the total, so
 * they end the service for good; a second call just returns the same number.
 */
#include "NamedPipe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace testsupport {

WatchedPipe::WatchedPipe(std::string realPath) : m_path(std::move(realPath)) {
    m_bMade = mkfifo(m_path.c_str(), 0644) == 0;
    if (!m_bMade) return;
    m_writer = std::thread([this] {
        while (!m_bDone) {
            // Without a reader this open fails at once; it never waits.
            const int fd = open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ++m_nOpens;
                close(fd);
            }
            std::this_thread::yield();
        }
    });
}

// The thread uses members of this object and must be joined before they go.
WatchedPipe::~WatchedPipe() { Opens(); }

int WatchedPipe::Opens() {
    m_bDone = true;
    if (m_writer.joinable()) m_writer.join();
    return m_nOpens;
}

ListenedPipe::ListenedPipe(std::string realPath) : m_path(std::move(realPath)) {
    m_bMade = mkfifo(m_path.c_str(), 0644) == 0;
    if (!m_bMade) return;
    m_reader = std::thread([this] {
        while (!m_bDone) {
            // The read end opens at once, writer or not.
            const int fd = open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                char chunk[4096];
                ssize_t n;
                while ((n = read(fd, chunk, sizeof chunk)) > 0) m_nBytes += n;
                // Reached at end of file as well as when no data is ready; the next round opens
                // the pipe again.
                close(fd);
            }
            std::this_thread::yield();
        }
    });
}

ListenedPipe::~ListenedPipe() { Bytes(); }

long long ListenedPipe::Bytes() {
    m_bDone = true;
    if (m_reader.joinable()) m_reader.join();
    return m_nBytes;
}

}  // namespace testsupport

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

WatchedPipe::~WatchedPipe() { Opens(); }

int WatchedPipe::Opens() {
    m_bDone = true;
    if (m_writer.joinable()) m_writer.join();
    return m_nOpens;
}

}  // namespace testsupport

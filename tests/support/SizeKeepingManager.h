// A window manager of the test's own on a VirtualDisplay's server, for the answers openbox never
// gives: it shows every window where and as large as it was made, without a frame, gives it the
// keyboard, and answers a window's request for a new place or size as the test chooses.
// - kRefusing: at once, with the configure notice a manager sends to say the window keeps its place
//   and size (as a tiling manager does for its tiled windows);
// - kHolding: not until the test lets it through (a manager busy elsewhere), then as asked.
// With a tile, every window but a dialog is shown in it rather than as it was made, as a tiling
// manager shows its windows, and kept there.
// A window that asks to be shown maximised (_NET_WM_STATE) fills the screen; asked to be restored, it
// is given its state without the maximising first, then its old place and size, as openbox does,
// though only after a while.
// It runs on a thread of the test program with a connection of its own, and ends with the object.
#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct _XDisplay;

namespace testsupport {

class SizeKeepingManager {
public:
    enum class Answer { kRefusing, kHolding };

    struct Tile {
        int x = 0, y = 0, width = 0, height = 0;  // no tile while empty
    };

    SizeKeepingManager(const std::string& displayName, Answer answer);
    SizeKeepingManager(const std::string& displayName, Answer answer, Tile tile);
    ~SizeKeepingManager();
    SizeKeepingManager(const SizeKeepingManager&) = delete;
    SizeKeepingManager& operator=(const SizeKeepingManager&) = delete;

    // False where it could not take the server's windows (another manager has them); Why() says why.
    bool Started() const { return m_started; }
    const std::string& Why() const { return m_why; }

    // kHolding: whether a request of the window for that size waits for the test.
    bool HoldsSize(unsigned long window, int width, int height);
    // Lets the held requests through, in the order they came, and every later one.
    void Release();
    // The requests of the window so far, a letter each in the order they came: R for a new size
    // refused (kRefusing), P for a place alone.
    std::string Requests(unsigned long window);

private:
    struct Request {
        unsigned long window;
        unsigned long mask;
        int x, y, width, height;
    };
    void Run(_XDisplay* d);

    bool IsDialog(_XDisplay* d, unsigned long window);
    void Maximize(_XDisplay* d, unsigned long window, bool maximized);

    Answer m_answer;
    Tile m_tile;
    bool m_started = false;
    std::string m_why;
    int m_wake[2] = {-1, -1};  // a byte written here wakes the thread: the test changed its mind
    std::mutex m_mutex;
    std::vector<Request> m_held;  // guarded by m_mutex
    bool m_released = false;      // guarded by m_mutex
    bool m_ending = false;        // guarded by m_mutex
    std::vector<std::pair<unsigned long, char>> m_requests;  // each window's, as Requests tells; guarded by m_mutex
    std::vector<Request> m_restored;  // the places maximised windows go back to (manager thread)
    std::thread m_thread;
};

}  // namespace testsupport

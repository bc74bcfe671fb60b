// An X server of the test's own (Xvfb, no window manager) on a free display number, for tests that
// watch the player's real windows and boxes. The server goes with the object, whatever the test did.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct _XDisplay;

namespace testsupport {

// A mapped top-level window as a window manager would see it.
struct ScreenWindow {
    unsigned long id = 0;
    std::string name;     // _NET_WM_NAME, else WM_NAME
    bool dialog = false;  // _NET_WM_WINDOW_TYPE says dialog, as message boxes do
    long pid = 0;         // _NET_WM_PID, 0 when the window names none
};

class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // False where no server could be started; Why() says why (for the test's skip message).
    bool Started() const { return m_display != nullptr; }
    const std::string& Why() const { return m_why; }
    // ":N", the value of DISPLAY for a program shown on it.
    const std::string& Name() const { return m_name; }

    std::vector<ScreenWindow> Windows();
    // Waits until a mapped top-level window matches; false after timeoutSeconds.
    bool WaitForWindow(const std::function<bool(const ScreenWindow&)>& match, int timeoutSeconds,
                       ScreenWindow* found = nullptr);
    // Waits until no mapped top-level window matches; false after timeoutSeconds.
    bool WaitForNoWindow(const std::function<bool(const ScreenWindow&)>& match, int timeoutSeconds);
    // Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
    bool AskToClose(unsigned long window);
    // What the screen shows of the window, as 0xRRGGBB pixels a row after another (parts another
    // window covers show that window). False when it cannot be read.
    bool Capture(unsigned long window, std::vector<uint32_t>& rgb, int& width, int& height);

private:
    int m_serverPid = -1;
    _XDisplay* m_display = nullptr;
    std::string m_name, m_why;
};

}  // namespace testsupport

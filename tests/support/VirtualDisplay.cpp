#include "support/VirtualDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>  // brings the clocks: <chrono> does not build with the Shift-JIS execution set

extern char** environ;

namespace testsupport {

namespace {

// Generous: a busy two-core machine may take long to start a server.
constexpr int kServerStartSeconds = 60;
constexpr int kServerStopSeconds = 10;
// How often a wait looks at the screen again.
constexpr auto kLookAgain = std::chrono::milliseconds(20);

std::string FindProgram(const char* name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

// Windows come and go while they are read: a window gone meanwhile is no failure of the test.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

std::string TextProperty(Display* d, Window w, Atom property, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(d, w, property, 0, 1024, False, type, &actualType, &format, &count, &after, &data) ==
            Success &&
        data && format == 8)
        text.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return text;
}

std::vector<long> LongsProperty(Display* d, Window w, Atom property, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(d, w, property, 0, 64, False, type, &actualType, &format, &count, &after, &data) ==
            Success &&
        data && format == 32) {
        const long* longs = reinterpret_cast<const long*>(data);
        values.assign(longs, longs + count);
    }
    if (data) XFree(data);
    return values;
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kLookAgain);
    }
}

}  // namespace

VirtualDisplay::VirtualDisplay() {
    const std::string server = FindProgram("Xvfb");
    if (server.empty()) {
        m_why = "no Xvfb (scripts/setup installs it)";
        return;
    }
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        m_why = "no pipe";
        return;
    }
    // The server picks a free display number and writes it to fd 3 once it takes connections.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args{server, "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, server.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
    if (rc != 0) {
        close(ready[0]);
        m_why = "Xvfb did not start: " + std::string(std::strerror(rc));
        return;
    }
    m_serverPid = pid;
    std::string number;
    pollfd p{ready[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kServerStartSeconds);
    while (number.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char buffer[32];
        const ssize_t n = read(ready[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<size_t>(n));
    }
    close(ready[0]);
    if (number.find('\n') == std::string::npos) {
        m_why = "Xvfb gave no display number";
        return;
    }
    m_name = ":" + number.substr(0, number.find('\n'));
    XSetErrorHandler(IgnoreXError);
    m_display = XOpenDisplay(m_name.c_str());
    if (!m_display) m_why = "cannot open Xvfb's display " + m_name;
}

VirtualDisplay::~VirtualDisplay() {
    if (m_display) XCloseDisplay(m_display);
    if (m_serverPid <= 0) return;
    kill(m_serverPid, SIGTERM);
    const bool ended = WaitUntil([&] { return waitpid(m_serverPid, nullptr, WNOHANG) == m_serverPid; },
                                 kServerStopSeconds);
    if (!ended) {
        kill(m_serverPid, SIGKILL);
        waitpid(m_serverPid, nullptr, 0);
    }
}

std::vector<ScreenWindow> VirtualDisplay::Windows() {
    std::vector<ScreenWindow> windows;
    if (!m_display) return windows;
    Display* d = m_display;
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
    const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialog = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    const Atom pid = XInternAtom(d, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return windows;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(d, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        ScreenWindow w;
        w.id = children[i];
        w.name = TextProperty(d, children[i], netName, utf8);
        if (w.name.empty()) w.name = TextProperty(d, children[i], XA_WM_NAME, AnyPropertyType);
        for (long t : LongsProperty(d, children[i], type, XA_ATOM))
            if (static_cast<Atom>(t) == dialog) w.dialog = true;
        const std::vector<long> pids = LongsProperty(d, children[i], pid, XA_CARDINAL);
        if (!pids.empty()) w.pid = pids[0];
        windows.push_back(w);
    }
    if (children) XFree(children);
    return windows;
}

bool VirtualDisplay::WaitForWindow(const std::function<bool(const ScreenWindow&)>& match, int timeoutSeconds,
                                   ScreenWindow* found) {
    return WaitUntil(
        [&] {
            for (const ScreenWindow& w : Windows()) {
                if (!match(w)) continue;
                if (found) *found = w;
                return true;
            }
            return false;
        },
        timeoutSeconds);
}

bool VirtualDisplay::WaitForNoWindow(const std::function<bool(const ScreenWindow&)>& match, int timeoutSeconds) {
    return WaitUntil(
        [&] {
            for (const ScreenWindow& w : Windows())
                if (match(w)) return false;
            return true;
        },
        timeoutSeconds);
}

bool VirtualDisplay::AskToClose(unsigned long window) {
    if (!m_display) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(m_display, window, False, NoEventMask, &e) != 0;
    XFlush(m_display);
    return sent;
}

bool VirtualDisplay::Capture(unsigned long window, std::vector<uint32_t>& rgb, int& width, int& height) {
    XWindowAttributes attributes{};
    if (!m_display || !XGetWindowAttributes(m_display, window, &attributes)) return false;
    XImage* image = XGetImage(m_display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return false;
    width = attributes.width;
    height = attributes.height;
    rgb.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgb[static_cast<size_t>(y) * width + x] = static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return true;
}

}  // namespace testsupport

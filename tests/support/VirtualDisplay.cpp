/*
 * Gives a test its own X server, with or without a window manager, and the means to look at and
 * act on the windows shown there. The constructor starts the server, learns its display number,
 * connects and then starts the manager; what follows shares the one connection in m_display. Moves
 * and state changes are ordinary X requests and client messages, while mouse and keyboard are
 * faked through XTest and need m_hasHand. Calls that must see an effect look again and again
 * through WaitUntil, with the reason for giving up left in m_gaveUp. EndServer closes the
 * connection before it stops the manager and the server.
 */
#include "support/VirtualDisplay.h"

#include "support/Progress.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>  // brings the clocks: <chrono> does not build with the Shift-JIS execution set

// The process environment, copied by StartTied for each program it starts.
extern char** environ;

namespace testsupport {

namespace {

// A server asked to end that has not after this long is killed (no test waits on its end).
constexpr int kServerStopSeconds = 10;

// Waits for what the programs on the screen do for as long as they work (see Progress.h); *why says
// why when it gave up.
bool WaitUntil(const std::function<bool()>& condition, int standStillSeconds, std::string* why) {
    return WaitWhileMoving(condition, ProgressWatch::Children(), standStillSeconds, why);
}

// Searches PATH the way a shell does, because execve in StartTied takes a path and does no search
// of its own. An empty entry means the current folder: "/opt/bin::/bin" tries /opt/bin/Xvfb,
// ./Xvfb and /bin/Xvfb in that order. The result is empty when no folder has the program.
std::string FindProgram(const char* name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

// Starts a program with its output thrown away (fd 3 is readyFd when that is not -1) and DISPLAY set
// when display is not empty. The program ends with the test program, also when CTest's timeout kills
// that: nothing of the test's own is left running on the machine. (Strictly, with the thread that
// starts it: make the display on the test's own thread.)
pid_t StartTied(const std::string& program, std::vector<std::string> args, int readyFd, const std::string& display) {
    // Everything the child needs is made before the fork: a threaded program's child may not allocate.
    args.insert(args.begin(), program);
    // These pointers reach into the strings of args, so args must stay unchanged from here until
    // execve. The null at the end is how execve finds the end of the list.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // With a display given, the inherited DISPLAY is dropped first so that the new entry is the
    // only one; with none given the environment is copied whole. envText must be complete before
    // pointers into it are taken below, as a growing vector moves its strings.
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e)
        if (display.empty() || std::strncmp(*e, "DISPLAY=", 8) != 0) envText.push_back(*e);
    if (!display.empty()) envText.push_back("DISPLAY=" + display);
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    // Read before the fork so the child can compare it with getppid: an orphan gets another
    // parent, and the death signal asked for below does not come for a death that has already
    // happened.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    // The parent leaves here with the child's pid, or with -1 when the fork failed.
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);  // the test program ended before the line above
    // The pipe is close-on-exec, which would shut it at execve. A dup2 copy does not inherit that
    // flag, but dup2 of 3 onto itself changes nothing, so in that case the flag is cleared by
    // hand.
    if (readyFd == 3) fcntl(3, F_SETFD, 0);
    else if (readyFd >= 0) dup2(readyFd, 3);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execve(program.c_str(), argv.data(), envp.data());
    // Reached only when execve failed. _exit skips the exit handlers and stream buffers copied
    // from the test program, which would otherwise run or be written twice.
    _exit(127);
}

// Ends a program StartTied started: asked first, killed when it does not go.
void Stop(int pid) {
    // A pid of 0 or -1 must not reach kill, which would signal the whole process group or every
    // process it may signal.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    bool ended = false;
    // 10 seconds at 50 looks a second make 500 looks, 20 ms apart. A successful waitpid also reaps
    // the child, so no zombie stays behind.
    for (int look = 0; look < kServerStopSeconds * 50 && !ended; ++look) {
        ended = waitpid(pid, nullptr, WNOHANG) == pid;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended) {
        // SIGKILL cannot be caught or ignored, so the wait after it may block.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

// Asks for zero length, so no value is carried over; the type alone tells, being None when the
// window lacks the property.
bool HasProperty(Display* d, Window w, Atom property) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool has = XGetWindowProperty(d, w, property, 0, 0, False, AnyPropertyType, &actualType, &format, &count,
                                        &after, &data) == Success &&
                     actualType != None;
    if (data) XFree(data);
    return has;
}

// Under a window manager a top-level window is its frame; the program's own window, the one with
// WM_STATE, is inside it.
Window ClientWindowIn(Display* d, Window w, Atom wmState, int depth) {
    if (HasProperty(d, w, wmState)) return w;
    // Called with depth 2, the search covers the window, its children and its grandchildren. 0
    // means that none of them had the property.
    if (depth == 0) return 0;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &count))
        for (unsigned int i = 0; i < count && !found; ++i) found = ClientWindowIn(d, children[i], wmState, depth - 1);
    if (children) XFree(children);
    return found;
}

// Sends a client message about a window to target (the window itself, or the root for its manager).
bool SendClientMessage(Display* d, Window target, Window about, const char* type, const std::array<long, 4>& data,
                       long mask) {
    if (!d) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = about;
    e.xclient.message_type = XInternAtom(d, type, False);
    // With format 32 the data is read as longs. The event has room for five; the fifth stays 0
    // from the initialisation above.
    e.xclient.format = 32;
    for (size_t i = 0; i < data.size(); ++i) e.xclient.data.l[i] = data[i];
    // True means that the event was sent, not that the target acted on it. The flush is needed
    // because no reply is awaited that would push the request out of Xlib's buffer.
    const bool sent = XSendEvent(d, target, False, mask, &e) != 0;
    XFlush(d);
    return sent;
}

// Windows come and go while they are read: a window gone meanwhile is no failure of the test.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The length is counted in 32-bit units, so 1024 reads up to 4096 bytes. A property that is
// missing, of another type or not made of bytes gives an empty text.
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

// WM_NAME as a window manager reads it: decoded from the type it was stored as (STRING, COMPOUND_TEXT,
// UTF8_STRING) into UTF-8.
std::string WmName(Display* d, Window w) {
    XTextProperty property{};
    if (!XGetWMName(d, w, &property)) return "";
    std::string text;
    char** list = nullptr;
    int count = 0;
    // A positive result counts characters that could not be converted. The name is then left
    // empty, but the list may still be there and is freed below.
    if (Xutf8TextPropertyToTextList(d, &property, &list, &count) == Success && list) {
        for (int i = 0; i < count; ++i) text += list[i];
    }
    if (list) XFreeStringList(list);
    if (property.value) XFree(property.value);
    return text;
}

// Xlib hands out format 32 values as C longs, 8 bytes each on a 64-bit system, so they must be
// read as long and not as 32-bit integers. At most 64 values are read; a wrong type or format
// gives an empty vector.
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

}  // namespace

// A step that fails leaves its reason in m_why and returns without setting m_started, so an object
// always exists and the destructor cleans up as far as the start got.
VirtualDisplay::VirtualDisplay(const ScreenOptions& options) {
    const std::string server = FindProgram("Xvfb");
    if (server.empty()) {
        m_why = "no Xvfb (scripts/setup installs it)";
        return;
    }
    int ready[2];
    // Close-on-exec keeps the pipe's ends out of the started program, apart from the fd 3 that
    // StartTied prepares for it.
    if (pipe2(ready, O_CLOEXEC) != 0) {
        m_why = "no pipe";
        return;
    }
    // The server picks a free display number and writes it to fd 3 once it takes connections.
    const std::string size = std::to_string(options.width) + "x" + std::to_string(options.height) + "x24";
    // A width of 640 and a height of 480 ask for the screen "640x480x24".
    const pid_t pid = StartTied(server, {"-displayfd", "3", "-screen", "0", size, "-nolisten", "tcp"}, ready[1], "");
    // The test's own write end has to go: while it is open, the read end would not report end of
    // file if the server died.
    close(ready[1]);
    if (pid < 0) {
        close(ready[0]);
        m_why = "Xvfb did not start: " + std::string(std::strerror(errno));
        return;
    }
    // Kept before the steps below can fail, so that the destructor stops the server after an early
    // return too.
    m_serverPid = pid;
    std::string number;
    bool closed = false;
    // Here the server's own work is what counts as progress, so the wait names its pid; only
    // afterwards is that pid ignored.
    WaitWhileMoving(
        [&] {
            pollfd p{ready[0], POLLIN, 0};
            char buffer[32];
            // A poll with no timeout keeps read from blocking the wait. The number may come in
            // pieces, so it is gathered until the newline: "9" and then "9\n" give the display
            // ":99".
            while (!closed && poll(&p, 1, 0) > 0) {
                const ssize_t n = read(ready[0], buffer, sizeof buffer);
                // Zero is end of file, as when the server ended or could not be executed; an error
                // is treated alike.
                closed = n <= 0;
                if (!closed) number.append(buffer, static_cast<size_t>(n));
            }
            return closed || number.find('\n') != std::string::npos;
        },
        ProgressWatch::Of({pid}));
    close(ready[0]);
    // Its answers to the test's looks are no progress of the programs shown on it.
    IgnoreProgressOf(pid);
    // The wait may also have ended through a closed pipe or a standstill, so the newline decides
    // whether the number is whole.
    if (number.find('\n') == std::string::npos) {
        m_why = "Xvfb gave no display number";
        return;
    }
    m_name = ":" + number.substr(0, number.find('\n'));
    // Xlib's default handler ends the program on an error such as BadWindow. The handler belongs
    // to the whole process, not to this connection.
    XSetErrorHandler(IgnoreXError);
    m_display = XOpenDisplay(m_name.c_str());
    if (!m_display) {
        m_why = "cannot open Xvfb's display " + m_name;
        return;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // Without the XTest extension the display still serves for looking, but the mouse and key
    // calls return false.
    m_hasHand = XTestQueryExtension(m_display, &eventBase, &errorBase, &major, &minor) != 0;
    // Without a manager asked for, the display is ready at this point; otherwise it is ready once
    // the manager has framed a window.
    m_started = !options.windowManager || StartWindowManager();
}

// Runs last in the constructor, since it needs m_name for the manager's DISPLAY and m_display for
// the probe window.
bool VirtualDisplay::StartWindowManager() {
    const std::string manager = FindProgram("openbox");
    if (manager.empty()) {
        m_why = "no openbox (scripts/setup installs it)";
        return false;
    }
    m_managerPid = StartTied(manager, {"--sm-disable"}, -1, m_name);
    if (m_managerPid < 0) {
        m_why = "openbox did not start: " + std::string(std::strerror(errno));
        return false;
    }
    // It manages windows once it puts a frame around a new one.
    Display* d = m_display;
    const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(d, probe);
    XFlush(d);
    // A new window starts as a child of the root. Once its parent is another window, the manager
    // has put it into a frame and is at work.
    const bool framed = WaitUntil(
        [&] {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            const bool ok = XQueryTree(d, probe, &root, &parent, &children, &count);
            if (children) XFree(children);
            return ok && parent != root;
        },
        kStandStillSeconds, &m_gaveUp);
    // The probe goes whether or not it was framed, so that Windows() does not list it for the
    // test.
    XDestroyWindow(d, probe);
    XFlush(d);
    if (!framed) m_why = "openbox did not manage windows";
    return framed;
}

VirtualDisplay::~VirtualDisplay() { EndServer(); }

void VirtualDisplay::EndServer() {
    // The connection is closed while the server still runs, because Xlib ends the program when it
    // finds a connection broken.
    if (m_display) XCloseDisplay(m_display);
    m_display = nullptr;
    Stop(m_managerPid);
    Stop(m_serverPid);
    // Pairs with IgnoreProgressOf in the constructor. Once Stop has reaped the server, the system
    // may give its pid to another process.
    HeedProgressOf(m_serverPid);
    m_managerPid = m_serverPid = -1;
}

// Reads the screen afresh at each call. XQueryTree lists the children from the bottom of the stack
// to the top, so the result has the lowest window first, and WaitForWindow takes the lowest that
// matches.
std::vector<ScreenWindow> VirtualDisplay::Windows() {
    std::vector<ScreenWindow> windows;
    if (!m_display) return windows;
    Display* d = m_display;
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
    const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialog = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    const Atom pid = XInternAtom(d, "_NET_WM_PID", False);
    const Atom wmState = XInternAtom(d, "WM_STATE", False);
    const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
    const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
    const Atom maxVert = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    const Atom maxHorz = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return windows;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        // Leaves out windows that are not mapped and those that went away since the tree was read.
        if (!XGetWindowAttributes(d, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        ScreenWindow w;
        const Window client = ClientWindowIn(d, children[i], wmState, 2);
        // Without a manager no window need have WM_STATE, and the top-level window is then taken
        // as the program's own.
        w.id = client ? client : children[i];
        w.netWmName = TextProperty(d, w.id, netName, utf8);
        w.wmName = WmName(d, w.id);
        // The UTF-8 name wins. The fallback holds the raw bytes of WM_NAME, whereas wmName above
        // holds the same property decoded.
        w.name = w.netWmName.empty() ? TextProperty(d, w.id, XA_WM_NAME, AnyPropertyType) : w.netWmName;
        for (long t : LongsProperty(d, w.id, type, XA_ATOM))
            if (static_cast<Atom>(t) == dialog) w.dialog = true;
        const std::vector<long> pids = LongsProperty(d, w.id, pid, XA_CARDINAL);
        if (!pids.empty()) w.pid = pids[0];
        Window child = 0;
        XWindowAttributes inside{};
        // The attributes give a position relative to the parent, which may be the frame, so the
        // window's corner is translated to the root to get its place on the screen.
        if (XGetWindowAttributes(d, w.id, &inside) &&
            XTranslateCoordinates(d, w.id, DefaultRootWindow(d), 0, 0, &w.x, &w.y, &child)) {
            w.width = inside.width;
            w.height = inside.height;
        }
        // The manager sets this property in the order left, right, top, bottom. Its four values
        // are what marks a window as managed.
        const std::vector<long> frame = LongsProperty(d, w.id, extents, XA_CARDINAL);
        if (frame.size() == 4) {
            w.managed = true;
            w.frameLeft = static_cast<int>(frame[0]);
            w.frameRight = static_cast<int>(frame[1]);
            w.frameTop = static_cast<int>(frame[2]);
            w.frameBottom = static_cast<int>(frame[3]);
        }
        // Each direction is a state of its own. A window maximized only vertically counts 1 and is
        // not reported as maximized.
        int maximizedWays = 0;
        for (long s : LongsProperty(d, w.id, state, XA_ATOM))
            maximizedWays += static_cast<Atom>(s) == maxVert || static_cast<Atom>(s) == maxHorz;
        w.maximized = maximizedWays == 2;
        windows.push_back(w);
    }
    if (children) XFree(children);
    return windows;
}

// The match is copied to found as it was when seen; found may be null when only the waiting
// matters.
bool VirtualDisplay::WaitForWindow(const std::function<bool(const ScreenWindow&)>& match, int standStillSeconds,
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
        standStillSeconds, &m_gaveUp);
}

// True as soon as one whole pass over Windows() finds no match.
bool VirtualDisplay::WaitForNoWindow(const std::function<bool(const ScreenWindow&)>& match, int standStillSeconds) {
    return WaitUntil(
        [&] {
            for (const ScreenWindow& w : Windows())
                if (match(w)) return false;
            return true;
        },
        standStillSeconds, &m_gaveUp);
}

// Sends the request that a close button sends: the program may ask its user first or stay open.
// True means only that it was sent; WaitForNoWindow tells whether the window went.
bool VirtualDisplay::AskToClose(unsigned long window) {
    if (!m_display) return false;
    return SendClientMessage(m_display, window, window, "WM_PROTOCOLS",
                             {static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False)), CurrentTime, 0, 0},
                             NoEventMask);
}

// Pids that are not positive stand for programs that are not running and are left out.
std::vector<int> VirtualDisplay::Pids() const {
    std::vector<int> pids;
    for (int pid : {m_serverPid, m_managerPid})
        if (pid > 0) pids.push_back(pid);
    return pids;
}

// Returns once the request is sent. Under a manager the request goes to the manager, which decides
// on the final place.
bool VirtualDisplay::Move(unsigned long window, int x, int y) {
    if (!m_display) return false;
    XMoveWindow(m_display, window, x, y);
    XFlush(m_display);
    return true;
}

bool VirtualDisplay::Maximize(unsigned long window) {
    if (!m_display) return false;
    const long add = 1, byApplication = 1;
    // State changes of a shown window go to the root, where the manager listens for them. One
    // message carries both directions, and nothing here waits for the result.
    return SendClientMessage(m_display, DefaultRootWindow(m_display), window, "_NET_WM_STATE",
                             {add, static_cast<long>(XInternAtom(m_display, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
                              static_cast<long>(XInternAtom(m_display, "_NET_WM_STATE_MAXIMIZED_HORZ", False)),
                              byApplication},
                             SubstructureRedirectMask | SubstructureNotifyMask);
}

// The window belongs to the test's own connection. It is returned only when it is both framed and
// viewable, so this needs a window manager: without one the parent stays the root and the wait
// gives up with 0.
unsigned long VirtualDisplay::OpenWindow(int x, int y, int width, int height, uint32_t rgb) {
    if (!m_display) return 0;
    Display* d = m_display;
    // The screen is 24 bits deep (true colour): a pixel value is its colour.
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                                         static_cast<unsigned>(height), 0, 0, rgb);
    // Placed where asked, as a program that remembers its place is: not where the manager likes.
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = x;
    hints.y = y;
    hints.width = width;
    hints.height = height;
    XSetWMNormalHints(d, w, &hints);
    XStoreName(d, w, "test window");
    XMapWindow(d, w);
    XFlush(d);
    const bool shown = WaitUntil(
        [&] {
            XWindowAttributes attributes{};
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            const bool framed = XQueryTree(d, w, &root, &parent, &children, &count) && parent != root;
            if (children) XFree(children);
            return framed && XGetWindowAttributes(d, w, &attributes) && attributes.map_state == IsViewable;
        },
        kStandStillSeconds, &m_gaveUp);
    if (shown) return w;
    // A window that did not show in time is removed, so that it cannot turn up later in the test.
    CloseWindow(w);
    return 0;
}

// Destroys the window outright, without the say that AskToClose leaves to its program.
void VirtualDisplay::CloseWindow(unsigned long window) {
    if (!m_display || !window) return;
    XDestroyWindow(m_display, window);
    XFlush(m_display);
}

void VirtualDisplay::ChangeRootProperties(int count) {
    if (!m_display || count <= 0) return;
    // Properties of many names, as a desktop has: a client caches the few names it read last, and
    // asks the server for any other as its notice comes.
    std::vector<std::string> names(static_cast<size_t>(count));
    // names has its full size from the start, so the pointers into its strings stay valid while
    // the loop fills it.
    std::vector<char*> namePointers;
    for (int i = 0; i < count; ++i) {
        names[static_cast<size_t>(i)] = "PLAYER_TEST_ROOT_PROPERTY_" + std::to_string(i);
        namePointers.push_back(names[static_cast<size_t>(i)].data());
    }
    std::vector<Atom> properties(static_cast<size_t>(count));
    // Gets the atoms of all names at once instead of one round trip for each.
    XInternAtoms(m_display, namePointers.data(), count, False, properties.data());
    for (const Atom property : properties) {
        // A long, because Xlib takes format 32 values as longs whatever their size in memory.
        const long value = 1;
        XChangeProperty(m_display, DefaultRootWindow(m_display), property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&value), 1);
    }
    // Waits until the server has handled the changes, so their notices are already sent when this
    // returns.
    XSync(m_display, False);
}

// Returns the first window mapped directly under the root whose _NET_WM_PID is the pid that start
// gave. The window must carry that property by the time its map is read. A pid of 0 or less skips
// the wait and gives 0.
unsigned long VirtualDisplay::StartAndWaitForMap(const std::function<int()>& start, int standStillSeconds) {
    if (!m_display) return 0;
    Display* d = m_display;
    const Window root = DefaultRootWindow(d);
    const Atom pidProperty = XInternAtom(d, "_NET_WM_PID", False);
    // The maps of top-level windows are watched before the program can make one.
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);
    const int pid = start();
    Window mapped = 0;
    if (pid > 0)
        WaitUntil(
            [&] {
                // The connection is read as the events come, between the wait's looks too.
                for (int slice = 0; slice < 20 && !mapped; ++slice) {
                    while (!mapped && XPending(d)) {
                        XEvent e;
                        XNextEvent(d, &e);
                        // Other events are taken off the queue and dropped.
                        if (e.type != MapNotify || e.xmap.event != root) continue;
                        const std::vector<long> pids = LongsProperty(d, e.xmap.window, pidProperty, XA_CARDINAL);
                        if (!pids.empty() && pids[0] == pid) mapped = e.xmap.window;
                    }
                    pollfd connection{ConnectionNumber(d), POLLIN, 0};
                    if (!mapped) poll(&connection, 1, 1);
                }
                return mapped != 0;
            },
            standStillSeconds, &m_gaveUp);
    // Ends the watching, or the events of later windows would pile up unread on this connection.
    XSelectInput(d, root, NoEventMask);
    XFlush(d);
    return mapped;
}

bool VirtualDisplay::Activate(unsigned long window, int standStillSeconds) {
    if (!m_display) return false;
    const long fromPager = 2;  // a user's choice, which the manager does not second-guess
    if (!SendClientMessage(m_display, DefaultRootWindow(m_display), window, "_NET_ACTIVE_WINDOW",
                           {fromPager, CurrentTime, 0, 0}, SubstructureRedirectMask | SubstructureNotifyMask))
        return false;
    // The message only asks the manager; the input focus shows when it has complied.
    return WaitUntil(
        [&] {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(m_display, &focus, &revert);
            return focus == window;
        },
        standStillSeconds, &m_gaveUp);
}

namespace {

// Stores the rows from the top, so the pixel at x 1, y 2 of a picture 4 wide is at index 9.
// XGetPixel copes with the image's byte order and row padding, and the mask keeps the 24 colour
// bits.
void TakePixels(XImage* image, int width, int height, std::vector<uint32_t>& rgb) {
    rgb.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgb[static_cast<size_t>(y) * width + x] = static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
}

}  // namespace

// Reads the window itself. The server refuses when it is not viewable or reaches off the screen,
// and the result is then false with the outputs untouched.
bool VirtualDisplay::Capture(unsigned long window, std::vector<uint32_t>& rgb, int& width, int& height) {
    XWindowAttributes attributes{};
    if (!m_display || !XGetWindowAttributes(m_display, window, &attributes)) return false;
    XImage* image = XGetImage(m_display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return false;
    width = attributes.width;
    height = attributes.height;
    TakePixels(image, width, height, rgb);
    XDestroyImage(image);
    return true;
}

// Reads the window's area from the root, so whatever lies over the window is in the picture as
// well.
bool VirtualDisplay::CaptureScreen(unsigned long window, std::vector<uint32_t>& rgb, int& width, int& height) {
    XWindowAttributes attributes{};
    int x = 0, y = 0;
    Window child = 0;
    const Window root = m_display ? DefaultRootWindow(m_display) : 0;
    if (!m_display || !XGetWindowAttributes(m_display, window, &attributes) ||
        !XTranslateCoordinates(m_display, window, root, 0, 0, &x, &y, &child))
        return false;
    // The root's picture is the screen's: the part of the window off the screen is left out.
    const int left = std::max(x, 0), top = std::max(y, 0);
    // A window 100 wide at x -10 has left 0 and right 90, so the picture is 90 wide and its first
    // column is the window's column 10.
    const int right = std::min(x + attributes.width, DisplayWidth(m_display, DefaultScreen(m_display)));
    const int bottom = std::min(y + attributes.height, DisplayHeight(m_display, DefaultScreen(m_display)));
    if (right <= left || bottom <= top) return false;
    XImage* image = XGetImage(m_display, root, left, top, static_cast<unsigned>(right - left),
                              static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
    if (!image) return false;
    width = right - left;
    height = bottom - top;
    TakePixels(image, width, height, rgb);
    XDestroyImage(image);
    return true;
}

// Takes a new picture for each look. A capture that fails counts as no match, so the wait may
// begin before the window can be read.
bool VirtualDisplay::WaitForPicture(
    unsigned long window, const std::function<bool(const std::vector<uint32_t>&, int, int)>& match,
    int standStillSeconds, bool asShown) {
    return WaitUntil(
        [&] {
            std::vector<uint32_t> rgb;
            int width = 0, height = 0;
            const bool captured =
                asShown ? CaptureScreen(window, rgb, width, height) : Capture(window, rgb, width, height);
            return captured && match(rgb, width, height);
        },
        standStillSeconds, &m_gaveUp);
}

bool VirtualDisplay::Click(unsigned long window, int x, int y) { return PressButton(window, x, y) && ReleaseButton(); }

bool VirtualDisplay::RightClick(unsigned long window, int x, int y) {
    return PressButton(window, x, y, Button3) && ReleaseButton(Button3);
}

// Takes coordinates within the window and turns them into screen coordinates, as the faked motion
// needs. The sync makes sure the server has the motion before a button follows.
bool VirtualDisplay::MovePointer(unsigned long window, int x, int y) {
    if (!m_hasHand) return false;
    int screenX = 0, screenY = 0;
    Window child = 0;
    if (!XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), x, y, &screenX, &screenY, &child))
        return false;
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), screenX, screenY, CurrentTime);
    XSync(m_display, False);
    return true;
}

// Leaves the button down, so a MovePointer between this and ReleaseButton makes a drag.
bool VirtualDisplay::PressButton(unsigned long window, int x, int y, unsigned int button) {
    if (!MovePointer(window, x, y)) return false;
    XTestFakeButtonEvent(m_display, button, True, CurrentTime);
    XSync(m_display, False);
    return true;
}

bool VirtualDisplay::ReleaseButton(unsigned int button) {
    if (!m_hasHand) return false;
    XTestFakeButtonEvent(m_display, button, False, CurrentTime);
    XSync(m_display, False);
    return true;
}

// The wheel turns wherever the pointer stands, so MovePointer comes first when a certain window is
// meant.
bool VirtualDisplay::TurnWheelDown() {
    if (!m_hasHand) return false;
    // The server's buttons 4 and 5 are the wheel's notches up and down.
    XTestFakeButtonEvent(m_display, Button5, True, CurrentTime);
    XTestFakeButtonEvent(m_display, Button5, False, CurrentTime);
    XSync(m_display, False);
    return true;
}

// Presses the key that carries the keysym but not the Shift it may need, which is the caller's
// part. It does not sync either: callers send several and sync once. A code of 0 means that no key
// has this keysym.
bool VirtualDisplay::SendKey(unsigned long keysym, bool down) {
    const KeyCode code = XKeysymToKeycode(m_display, keysym);
    if (!m_hasHand || code == 0) return false;
    XTestFakeKeyEvent(m_display, code, down ? True : False, CurrentTime);
    return true;
}

bool VirtualDisplay::PressKey(unsigned long keysym, bool withCtrl) {
    bool sent = (!withCtrl || SendKey(XK_Control_L, true)) && SendKey(keysym, true) && SendKey(keysym, false);
    // Ctrl is let go even when the key failed, which is why SendKey stands before sent: the other
    // way round, a failure would skip it and leave Ctrl down.
    if (withCtrl) sent = SendKey(XK_Control_L, false) && sent;
    if (m_display) XSync(m_display, False);
    return sent;
}

bool VirtualDisplay::PressKeysApart(const std::vector<unsigned long>& keysyms, bool withShift) {
    constexpr auto kApart = std::chrono::milliseconds(5);
    if (!m_hasHand) return false;
    bool sent = !withShift || SendKey(XK_Shift_L, true);
    for (unsigned long keysym : keysyms) {
        if (!sent) break;
        // Sends the previous key on its way before the pause, so the gap lies between the keys at
        // the server and not just in this loop. Three keys take at least 15 ms.
        XSync(m_display, False);
        std::this_thread::sleep_for(kApart);
        sent = SendKey(keysym, true) && SendKey(keysym, false);
    }
    if (withShift) sent = SendKey(XK_Shift_L, false) && sent;
    if (m_display) XSync(m_display, False);
    return sent;
}

// The key stays down until ReleaseKey, so the server may repeat it at the rate SetKeyRepeat sets.
bool VirtualDisplay::HoldKey(unsigned long keysym) {
    const bool sent = SendKey(keysym, true);
    if (m_display) XSync(m_display, False);
    return sent;
}

bool VirtualDisplay::ReleaseKey(unsigned long keysym) {
    const bool sent = SendKey(keysym, false);
    if (m_display) XSync(m_display, False);
    return sent;
}

// The delay comes before the first repeat and the interval between later ones: an interval of 50
// ms gives 20 repeats a second.
bool VirtualDisplay::SetKeyRepeat(int delayMs, int intervalMs) {
    if (!m_display) return false;
    const bool set = XkbSetAutoRepeatRate(m_display, XkbUseCoreKbd, static_cast<unsigned>(delayMs),
                                          static_cast<unsigned>(intervalMs)) != 0;
    XSync(m_display, False);
    return set;
}

bool VirtualDisplay::Type(const std::string& text) {
    for (char c : text) {
        // Printable ASCII characters are their own keysyms.
        const KeySym keysym = static_cast<unsigned char>(c);
        const KeyCode code = m_hasHand ? XKeysymToKeycode(m_display, keysym) : 0;
        // Stops at the first character that no key has; those before it are already typed.
        if (code == 0) return false;
        // The key's symbol without Shift decides: "a" is that symbol and goes alone, while "A" is
        // on the same key but differs from it, so Shift is held around it.
        const bool shifted = XkbKeycodeToKeysym(m_display, code, 0, 0) != keysym;
        const bool sent = (!shifted || SendKey(XK_Shift_L, true)) && SendKey(keysym, true) && SendKey(keysym, false) &&
                          (!shifted || SendKey(XK_Shift_L, false));
        if (!sent) return false;
    }
    XSync(m_display, False);
    return true;
}

}  // namespace testsupport

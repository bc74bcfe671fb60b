/*
 * Plays the window manager on an X display from a thread that alone uses the connection once the
 * constructor has handed it over. The constructor claims the root window's redirected requests,
 * and Run answers them in a loop: it places and maps windows, gives them the focus, and refuses,
 * holds or grants their configure requests. HoldsSize, Release and Requests make no X calls; they
 * work on state under m_mutex. Release and the destructor then write a byte to a pipe so that the
 * poll in Run returns, and the destructor joins the thread before it closes that pipe.
 */
#include "support/SizeKeepingManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>

#include "platform/XProperty.h"

namespace testsupport {

namespace {

// A request's mask may also carry border, sibling and stacking bits; masking with this drops them,
// since Grant fills in just the four geometry values.
constexpr unsigned long kGeometry = CWX | CWY | CWWidth | CWHeight;

// ICCCM's notice of a manager to the window: its place and size.
void SendGeometry(Display* d, Window w, int x, int y, int width, int height) {
    XEvent e{};
    e.xconfigure.type = ConfigureNotify;
    e.xconfigure.event = w;
    e.xconfigure.window = w;
    e.xconfigure.x = x;
    e.xconfigure.y = y;
    e.xconfigure.width = width;
    e.xconfigure.height = height;
    e.xconfigure.border_width = 0;
    e.xconfigure.above = None;
    e.xconfigure.override_redirect = False;
    XSendEvent(d, w, False, StructureNotifyMask, &e);
}

// What a manager that keeps the window as it is tells it: its place and size now.
void SendKeptGeometry(Display* d, Window w) {
    XWindowAttributes now{};
    if (XGetWindowAttributes(d, w, &now)) SendGeometry(d, w, now.x, now.y, now.width, now.height);
}

void Grant(Display* d, Window w, unsigned long mask, int x, int y, int width, int height) {
    XWindowChanges changes{};
    changes.x = x;
    changes.y = y;
    changes.width = width;
    changes.height = height;
    XConfigureWindow(d, w, static_cast<unsigned>(mask & kGeometry), &changes);
}

}  // namespace

SizeKeepingManager::SizeKeepingManager(const std::string& displayName, Answer answer)
    : SizeKeepingManager(displayName, answer, Tile{}) {}

SizeKeepingManager::SizeKeepingManager(const std::string& displayName, Answer answer, Tile tile)
    : m_answer(answer), m_tile(tile) {
    Display* d = XOpenDisplay(displayName.c_str());
    if (!d) {
        m_why = "cannot open the display " + displayName;
        return;
    }
    const Window root = DefaultRootWindow(d);
    XWindowAttributes rootNow{};
    // One client at a time may select SubstructureRedirectMask on a root, and a second attempt is
    // an X error that by default ends the program, so the masks already selected are looked at
    // first.
    if (!XGetWindowAttributes(d, root, &rootNow) || (rootNow.all_event_masks & SubstructureRedirectMask)) {
        m_why = "another window manager has the display";
        XCloseDisplay(d);
        return;
    }
    XSelectInput(d, root, SubstructureRedirectMask | SubstructureNotifyMask);
    // Waits until the server has the selection, so a window that another client maps after the
    // constructor returns already comes here as a request.
    XSync(d, False);
    if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_why = "no pipe";
        XCloseDisplay(d);
        return;
    }
    m_started = true;
    m_thread = std::thread([this, d] {
        Run(d);
        XCloseDisplay(d);
    });
}

SizeKeepingManager::~SizeKeepingManager() {
    // The constructor sets m_started only once the display and the pipe are both open, so without
    // it there is no thread or descriptor to clean up.
    if (!m_started) return;
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    // If the thread looked at m_ending just before it was set and has not reached poll yet, the
    // byte waits in the pipe and poll returns at once.
    const char byte = 0;
    (void)write(m_wake[1], &byte, 1);
    m_thread.join();
    close(m_wake[0]);
    close(m_wake[1]);
}

bool SizeKeepingManager::HoldsSize(unsigned long window, int width, int height) {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_held.begin(), m_held.end(), [&](const Request& r) {
        return r.window == window && (r.mask & CWWidth) && (r.mask & CWHeight) && r.width == width &&
               r.height == height;
    });
}

// Only sets the flag and wakes the thread, which does the granting, so held requests may still be
// waiting when this returns.
void SizeKeepingManager::Release() {
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
    }
    const char byte = 0;
    (void)write(m_wake[1], &byte, 1);
}

std::string SizeKeepingManager::Requests(unsigned long window) {
    std::lock_guard lock(m_mutex);
    std::string letters;
    for (const auto& [w, letter] : m_requests)
        if (w == window) letters += letter;
    return letters;
}

// Message boxes say they are dialogs; a tiling manager floats them.
bool SizeKeepingManager::IsDialog(Display* d, unsigned long window) {
    return platform::PropertyHoldsAtom(d, window, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DIALOG"});
}

namespace {

Atom AtomOf(Display* d, const char* name) { return XInternAtom(d, name, False); }

bool HasMaximizedState(Display* d, Window w) {
    return platform::PropertyHoldsAtom(d, w, "_NET_WM_STATE", {"_NET_WM_STATE_MAXIMIZED_VERT"});
}

}  // namespace

void SizeKeepingManager::Maximize(Display* d, unsigned long window, bool maximized) {
    const Atom state = AtomOf(d, "_NET_WM_STATE");
    auto kept = std::find_if(m_restored.begin(), m_restored.end(), [&](const Request& r) { return r.window == window; });
    if (maximized) {
        XWindowAttributes now{};
        // An entry in m_restored marks the window as maximised; a second maximise must not
        // overwrite its old place with the size of the screen.
        if (kept != m_restored.end() || !XGetWindowAttributes(d, window, &now)) return;
        m_restored.push_back({window, kGeometry, now.x, now.y, now.width, now.height});
        const Atom atoms[] = {AtomOf(d, "_NET_WM_STATE_MAXIMIZED_VERT"), AtomOf(d, "_NET_WM_STATE_MAXIMIZED_HORZ")};
        // Xlib takes format 32 data as an array of longs, which Atom is, and not as 32-bit
        // integers.
        XChangeProperty(d, window, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(atoms),
                        2);
        const Screen* screen = DefaultScreenOfDisplay(d);
        XMoveResizeWindow(d, window, 0, 0, static_cast<unsigned>(WidthOfScreen(screen)),
                          static_cast<unsigned>(HeightOfScreen(screen)));
        return;
    }
    if (kept == m_restored.end()) return;
    // Busy elsewhere for a while, as a manager may be: a request the window sends right after the
    // restore reaches the server before the restore's answer does.
    for (int i = 0; i < 50; ++i) XSync(d, False);
    const Request old = *kept;
    m_restored.erase(kept);
    XChangeProperty(d, window, state, XA_ATOM, 32, PropModeReplace, nullptr, 0);
    // The configure and its notice in one go, as openbox sends them.
    XMoveResizeWindow(d, window, old.x, old.y, static_cast<unsigned>(old.width), static_cast<unsigned>(old.height));
    SendGeometry(d, window, old.x, old.y, old.width, old.height);
}

void SizeKeepingManager::Run(Display* d) {
    for (;;) {
        while (XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MapRequest) {
                const Window w = e.xmaprequest.window;
                if (m_tile.width > 0 && m_tile.height > 0 && !IsDialog(d, w))
                    XMoveResizeWindow(d, w, m_tile.x, m_tile.y, static_cast<unsigned>(m_tile.width),
                                      static_cast<unsigned>(m_tile.height));
                // Comes after the tiling, so Maximize reads the tile's geometry and keeps it as
                // the place to restore to.
                if (HasMaximizedState(d, w)) Maximize(d, w, true);
                XMapWindow(d, w);
            } else if (e.type == ClientMessage && e.xclient.message_type == AtomOf(d, "_NET_WM_STATE") &&
                       static_cast<Atom>(e.xclient.data.l[1]) == AtomOf(d, "_NET_WM_STATE_MAXIMIZED_VERT")) {
                // 0 takes the state away, 1 adds it, 2 turns it over.
                const long action = e.xclient.data.l[0];
                const bool now = HasMaximizedState(d, e.xclient.window);
                // Action 2 on a maximised window gives false and restores it; on a plain one it
                // gives true.
                Maximize(d, e.xclient.window, action == 1 || (action == 2 && !now));
            } else if (e.type == DestroyNotify) {
                // The server gives a gone client's window numbers to the next one.
                std::lock_guard lock(m_mutex);
                std::erase_if(m_held, [&](const Request& r) { return r.window == e.xdestroywindow.window; });
                std::erase_if(m_requests, [&](const auto& r) { return r.first == e.xdestroywindow.window; });
                std::erase_if(m_restored, [&](const Request& r) { return r.window == e.xdestroywindow.window; });
            } else if (e.type == MapNotify && !e.xmap.override_redirect) {
                // Focusing a window that is not yet viewable is an X error, so this waits for
                // MapNotify instead of following XMapWindow.
                XSetInputFocus(d, e.xmap.window, RevertToPointerRoot, CurrentTime);
            } else if (e.type == ConfigureRequest) {
                const XConfigureRequestEvent& r = e.xconfigurerequest;
                XWindowAttributes now{};
                // What counts is the effect, not the mask: a 640x480 window that asks for a new x
                // and 640x480 again is logged as P, while asking for 800x480 is a resize.
                const bool resized = XGetWindowAttributes(d, r.window, &now) &&
                                     (((r.value_mask & CWWidth) && r.width != now.width) ||
                                      ((r.value_mask & CWHeight) && r.height != now.height));
                std::lock_guard lock(m_mutex);
                if (!resized) m_requests.push_back({r.window, 'P'});
                if (m_answer == Answer::kRefusing) {
                    SendKeptGeometry(d, r.window);
                    if (resized) m_requests.push_back({r.window, 'R'});
                } else if (resized && !m_released) {
                    // Only resizes wait here; a change of place alone is granted at once, even
                    // while earlier resizes are held.
                    m_held.push_back({r.window, r.value_mask, r.x, r.y, r.width, r.height});
                } else {
                    Grant(d, r.window, r.value_mask, r.x, r.y, r.width, r.height);
                }
            }
        }
        {
            std::lock_guard lock(m_mutex);
            if (m_ending) return;
            if (m_released) {
                for (const Request& r : m_held) Grant(d, r.window, r.mask, r.x, r.y, r.width, r.height);
                m_held.clear();
            }
        }
        // Grants just made may still sit in Xlib's output buffer, and poll does not send them.
        XFlush(d);
        pollfd looks[2] = {{ConnectionNumber(d), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        poll(looks, 2, -1);
        char drained[16];
        // The pipe is non-blocking, so read fails once it is empty; a byte left behind would make
        // poll return at once every time.
        while (read(m_wake[0], drained, sizeof drained) > 0) {
        }
    }
}

}  // namespace testsupport

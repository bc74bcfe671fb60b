#include "platform/Window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "platform/Clock.h"
#include "platform/DialogUi.h"
#include "platform/Keyboard.h"
#include "platform/MessageBox.h"
#include "platform/Presenter.h"
#include "platform/Screen.h"
#include "platform/Text.h"
#include "platform/WindowQueue.h"
#include "platform/XProperty.h"

namespace platform {

namespace {

SDL_Window* g_mainWindow = nullptr;
bool g_videoStarted = false;
Uint32 g_wakeEvent = 0;
// One wake event in SDL's queue is enough however many posts arrive before the pump runs.
std::atomic<bool> g_wakePending{false};
// The first show of a window reports it active, whatever the driver tells about focus later.
bool g_activationReported = false;
// A part of the window was uncovered since the last pump: one paint covers all of them.
bool g_exposed = false;
volatile sig_atomic_t g_termSignal = 0;
int g_lockFd = -1;

const char kLockFileName[] = "player.lock";

// The display going away (see OnConnectionBroken). The main window's connection and window are
// watched once the window exists.
std::atomic<Display*> g_watchedDisplay{nullptr};
std::atomic<unsigned long> g_watchedWindow{0};
std::atomic<bool> g_lossTaken{false}, g_displayLost{false}, g_windowGone{false};
std::string g_lostDisplayName;  // written once, before g_displayLost
XErrorHandler g_nextErrorHandler = nullptr;
int g_glxFirstError = -1;  // the main connection's first GLX error code, -1 without GLX
// Set by the window thread once it took the loss and asks nothing more of the display or the window.
std::atomic<bool> g_lossSeen{false};
bool g_pumped = false;  // window thread: the message loop runs
// Standard error as it was while FindDisplay holds it in a file, else -1: the loss is said there.
std::atomic<int> g_heldStandardError{-1};

// The limits the window was last given; a window starts without any.
SizeLimits g_appliedLimits;
// The largest size SDL is told when there is no limit: beyond any desktop.
constexpr int kNoSizeLimit = 1 << 14;

void InstallDisplayLossHandlers();
int OnDisplayEvent(void*, SDL_Event* event);

bool EnsureVideo() {
    if (g_displayLost) return false;
    if (g_videoStarted) return true;
    // Termination is ours to handle (a close request that saves); SDL must not turn it into a quit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    InstallDisplayLossHandlers();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    g_videoStarted = true;
    // The window's destruction by another client is heard from the server, even where no request of
    // ours on it fails (a renderer may take those errors for itself): the X events come through a
    // filter that keeps none of them. Set before any event is queued, since setting it drops those.
    SDL_SetEventFilter(OnDisplayEvent, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    if (g_wakeEvent == 0) {
        Uint32 type = SDL_RegisterEvents(1);
        g_wakeEvent = type == static_cast<Uint32>(-1) ? static_cast<Uint32>(SDL_USEREVENT) : type;
    }
    return true;
}

void OnTermSignal(int) {
    g_termSignal = 1;
    // A box on the screen would hold the window thread: it is answered first.
    EndShownMessageBox();
}

// ---- the display going away ----------------------------------------------------------------
// Xlib ends the process when its connection breaks, and that exit's destructors race the game's
// threads. The loss is taken as a termination signal instead: the close saves and ends the threads,
// and asks nothing of the dead connection (Xlib would fail every call at once, but SDL would wait for
// a window's map notice for good). A window destroyed by another client is the signal's close too.

// Ends the player where Xlib would, without the exit's destructors and leaving no lock behind.
[[noreturn]] void EndAtOnce() {
    ReleaseInstanceLock();
    std::fflush(nullptr);
    _exit(1);
}

// What standard error says of the loss, made once the display is known (a crash handler says it too).
std::string g_lossLine;

void SayTheLoss() {
    // Where the user reads it, also while FindDisplay holds standard error in a file.
    const int held = g_heldStandardError;
    std::fflush(stderr);
    const ssize_t written = write(held >= 0 ? held : STDERR_FILENO, g_lossLine.data(), g_lossLine.size());
    (void)written;  // nowhere else to say it
}

std::string LossLine(const char* displayName) {
    return std::string("player: the display ") + displayName +
           " was lost; the game is closed as on a termination signal\n";
}

// Whether the server closed the connection, as the kernel tells without a word to the server.
bool ConnectionClosed(Display* display) {
    pollfd connection{ConnectionNumber(display), POLLRDHUP, 0};
    return poll(&connection, 1, 0) > 0 && (connection.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// A library that asks the server at the moment it goes away may take a missing answer for a window's
// size or a name (Mesa's OpenGL did before Xlib even noticed the loss, SDL did with a property's name),
// and crash on it: such a crash ends the player as the loss does, leaving no lock.
// Any other crash goes on as it would have.
struct sigaction g_previousSegv{}, g_previousBus{};

void OnCrash(int signal) {
    Display* display = g_watchedDisplay;
    const bool displayLost = g_displayLost || (display && ConnectionClosed(display));
    if (!displayLost && !g_windowGone) {
        // Handed back: the fault comes again at once, to the handler that was there before.
        sigaction(signal, signal == SIGBUS ? &g_previousBus : &g_previousSegv, nullptr);
        return;
    }
    if (displayLost && !g_lossTaken.exchange(true)) SayTheLoss();
    ReleaseInstanceLock();
    _exit(displayLost ? 1 : 0);
}

void EndACrashOfTheLossAsTheLoss() {
    struct sigaction action{};
    action.sa_handler = OnCrash;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &g_previousSegv);
    sigaction(SIGBUS, &action, &g_previousBus);
}

// A thread other than the window thread that met the loss first gives the window thread this long to
// take it (see OnConnectionBroken).
constexpr uint32_t kLossTakenWaitMs = 3000;

// Xlib calls this on the thread that found the connection broken: the window thread for the main
// window's connection, or any thread for the one SDL wakes a waiting window thread through.
int OnConnectionBroken(Display* display) {
    if (!g_lossTaken.exchange(true)) {
        g_lostDisplayName = DisplayString(display);
        if (!g_watchedDisplay) g_lossLine = LossLine(DisplayString(display));
        g_displayLost = true;
        SayTheLoss();
        OnTermSignal(0);
    }
    // Its exit handler ends the start, or returns, and the pump takes the loss from there.
    if (display == g_watchedDisplay) return 0;
    // Another connection, whose exit handler is Xlib's exit. Once the window exists, that is the one
    // other threads wake the window thread through, and an exit would race the threads: this thread
    // waits for the close to end the process instead. It may hold SDL's wake-up lock meanwhile, which
    // a window thread still waiting in SDL takes next: a window thread that has not taken the loss
    // within the bound is held there, and the process ends at once.
    if (g_watchedDisplay && !IsWindowThread()) {
        const uint32_t start = TimeGetTime();
        while (!g_lossSeen && TimeDiff(TimeGetTime(), start) < static_cast<int32_t>(kLossTakenWaitMs)) Sleep(10);
        while (g_lossSeen) pause();
    }
    EndAtOnce();
}

// The main connection's exit handler. Until the window thread pumps, nothing of the game is to be
// saved, and SDL may go on with requests of the dead connection long enough to overflow Xlib's
// buffer, or wait for the map notice of a window it shows, which never comes: the start ends at once.
// Afterwards it returns, and SDL's call returns to the pump.
void EndTheStartAtTheLoss(Display*, void*) {
    if (!g_pumped) EndAtOnce();
}

// The X window SDL made for the window, and its connection; false where the window is not X's.
bool X11WindowOf(SDL_Window* sdlWindow, Display*& display, ::Window& window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdlWindow || !SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    window = info.info.x11.window;
    return true;
}

// The main window's X connection and window, when it is shown through X.
bool MainX11Window(Display*& display, ::Window& window) { return X11WindowOf(g_mainWindow, display, window); }

// The main window's X window as it is now: SDL makes a new one where a renderer needs another kind.
// The last one is kept for the errors that come after the window, as its connection closes.
unsigned long WatchedWindow() {
    Display* display = nullptr;
    ::Window window = 0;
    if (g_mainWindow && MainX11Window(display, window)) g_watchedWindow = window;
    return g_watchedWindow;
}

void TakeWindowGone() {
    if (!g_windowGone.exchange(true)) OnTermSignal(0);
}

// Whether the error says the window is no more: the core's word, or the GLX renderer's.
bool IsGoneWindowError(const XErrorEvent& error) {
    constexpr int kGlxBadDrawable = 2, kGlxBadWindow = 12;  // GLX's own error numbers
    if (error.error_code == BadWindow || error.error_code == BadDrawable) return true;
    return g_glxFirstError >= 0 && (error.error_code == g_glxFirstError + kGlxBadDrawable ||
                                    error.error_code == g_glxFirstError + kGlxBadWindow);
}

int OnXError(Display* display, XErrorEvent* error) {
    // Libraries still tell errors of their own about a connection that is gone, or about what they
    // ask of a window that is gone (SDL's requests after the window's notices name whatever it read
    // of the dead window, another resource).
    if (g_displayLost || g_windowGone) return 0;
    const unsigned long window = WatchedWindow();
    if (window != 0 && error->resourceid == window && IsGoneWindowError(*error)) {
        TakeWindowGone();
        return 0;
    }
    return g_nextErrorHandler ? g_nextErrorHandler(display, error) : 0;
}

// SDL's event filter: the X events, which SDL hands over as its system events, are looked at for the
// window's destruction and kept by no one.
int OnDisplayEvent(void*, SDL_Event* event) {
    if (event->type != SDL_SYSWMEVENT) return 1;
    const SDL_SysWMmsg* message = event->syswm.msg;
    if (!message || message->subsystem != SDL_SYSWM_X11 || message->msg.x11.event.type != DestroyNotify) return 0;
    // Only the window as it is now: SDL destroys the one it replaces with one of another kind.
    Display* display = nullptr;
    ::Window window = 0;
    if (g_mainWindow && MainX11Window(display, window) && message->msg.x11.event.xdestroywindow.window == window)
        TakeWindowGone();
    return 0;
}

void IgnoreSignal(int) {}

// Before SDL opens its connections, so that its own error handler passes on to this one.
void InstallDisplayLossHandlers() {
    static bool installed = false;
    if (std::exchange(installed, true)) return;
    g_nextErrorHandler = XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnConnectionBroken);
    // A write to an ended server fails, rather than killing the player, and the loss is taken as
    // above. A handler rather than SIG_IGN: the programs the player starts get the default again.
    struct sigaction action{};
    action.sa_handler = IgnoreSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &action, nullptr);
}

// SDL watches the root window's properties for a colour profile that the player never uses, and asks
// the server for the name of each property whose change it is told of. A desktop that takes its leave
// of the root's properties at a logout, right before the server ends, leaves the game reading such
// notices after the loss: SDL takes the missing name for a text, and crashes in the midst of the
// close. SDL selects them anew with every X window it makes.
void UnwatchRootProperties(SDL_Window* sdlWindow) {
    Display* display = nullptr;
    ::Window window = 0;
    if (!X11WindowOf(sdlWindow, display, window)) return;
    const ::Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, root, &attributes) && (attributes.your_event_mask & PropertyChangeMask))
        XSelectInput(display, root, attributes.your_event_mask & ~PropertyChangeMask);
}

void WatchMainWindowDisplay() {
    Display* display = nullptr;
    ::Window window = 0;
    if (!MainX11Window(display, window)) return;
    UnwatchRootProperties(g_mainWindow);
    XSetIOErrorExitHandler(display, EndTheStartAtTheLoss, nullptr);
    int opcode = 0, firstEvent = 0, firstError = 0;
    if (XQueryExtension(display, "GLX", &opcode, &firstEvent, &firstError)) g_glxFirstError = firstError;
    g_watchedWindow = window;
    g_lossLine = LossLine(DisplayString(display));
    g_watchedDisplay = display;
    EndACrashOfTheLossAsTheLoss();
}

// Window thread: whether the display or the window is gone; the first time, the presenter lets go of
// it, and nothing is asked of either from then on.
bool DisplayOrWindowGone() {
    if (!g_displayLost && !g_windowGone) return false;
    if (!g_lossSeen) {
        PresenterAbandon();
        g_lossSeen = true;
    }
    return true;
}

int VirtualKeyOf(SDL_Keycode sym) {
    if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + (sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + (sym - SDLK_0);
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return 0x70 + (sym - SDLK_F1);
    switch (sym) {
    case SDLK_ESCAPE: return ::VK_ESCAPE;
    case SDLK_RETURN: return 0x0D;
    case SDLK_SPACE: return 0x20;
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_DOWN: return 0x28;
    default: return 0;
    }
}

WPARAM MouseKeys(Uint32 buttons) {
    WPARAM keys = 0;
    if (buttons & SDL_BUTTON_LMASK) keys |= 0x1;
    if (buttons & SDL_BUTTON_RMASK) keys |= 0x2;
    return keys;
}

// The main window asked to close, by its manager or its user.
bool IsMainWindowClose(const SDL_Event& e) {
    return e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE && g_mainWindow &&
           e.window.windowID == SDL_GetWindowID(g_mainWindow);
}

void Translate(const SDL_Event& e) {
    if (e.type == g_wakeEvent) {
        g_wakePending = false;
        return;
    }
    KeyboardHandleEvent(e);
    PresenterOnEvent(&e);
    switch (e.type) {
    case SDL_WINDOWEVENT: {
        if (!g_mainWindow || e.window.windowID != SDL_GetWindowID(g_mainWindow)) return;
        // Held while a dialog is up, until it is gone (WindowQueue.h).
        const bool held = IsDialogRunning();
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: PostStateMessage(WM_CLOSE, 0, 0, held); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            PostStateMessage(WM_ACTIVATEAPP, 1, 0, held);
            // As on Windows, a window about to take the focus may set its palette again.
            PostStateMessage(WM_QUERYNEWPALETTE, 0, 0, held);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST: PostStateMessage(WM_ACTIVATEAPP, 0, 0, held); break;
        case SDL_WINDOWEVENT_MOVED:
            PostStateMessage(WM_MOVE, 0, MakeLParam(e.window.data1, e.window.data2), held);
            break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: PostStateMessage(WM_MOVE, 0, 0, held); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            WPARAM kind = IsMainWindowMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
            PostStateMessage(WM_SIZE, kind, MakeLParam(e.window.data1, e.window.data2), held);
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED: PostStateMessage(WM_SIZE, SIZE_MINIMIZED, 0, held); break;
        case SDL_WINDOWEVENT_EXPOSED: g_exposed = true; break;
        default: break;
        }
        return;
    }
    case SDL_KEYDOWN: {
        int vk = VirtualKeyOf(e.key.keysym.sym);
        // Escape comes through the key table's close request, which the input script shares.
        if (vk == 0 || vk == ::VK_ESCAPE) return;
        // As on Windows, a key held with Alt arrives as a system key.
        uint32_t message = (e.key.keysym.mod & KMOD_ALT) ? WM_SYSKEYDOWN : WM_KEYDOWN;
        PostWindowMessage(message, static_cast<WPARAM>(vk), e.key.repeat ? 0x40000000 : 0);
        return;
    }
    case SDL_MOUSEMOTION:
        PostWindowMessage(WM_MOUSEMOVE, MouseKeys(e.motion.state), MakeLParam(e.motion.x, e.motion.y));
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        uint32_t message;
        if (e.button.button == SDL_BUTTON_LEFT) message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        else if (e.button.button == SDL_BUTTON_RIGHT) message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        else return;
        PostWindowMessage(message, MouseKeys(SDL_GetMouseState(nullptr, nullptr)),
                          MakeLParam(e.button.x, e.button.y));
        return;
    }
    default: return;
    }
}

void DeliverSignal() {
    if (g_termSignal) {
        g_termSignal = 0;
        PostWindowMessage(WM_CLOSE, CLOSE_BY_SIGNAL, 0);
    }
}

void DeliverEscape() {
    if (KeyboardTakeCloseRequest()) PostWindowMessage(WM_KEYDOWN, static_cast<WPARAM>(::VK_ESCAPE), 0);
}

bool HasEntryNoCase(const std::string& folder, const char* name) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    bool found = false;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name) != 0) continue;
        struct stat st{};
        std::string path = folder + "/" + entry->d_name;
        if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

bool IsFolder(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool TryLock(int fd) {
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return fcntl(fd, F_SETLK, &lock) == 0;
}

// A lock taken on a file that a closing copy has just removed keeps no one out: the lock counts
// only while its file is still the one in the folder.
bool IsCurrentLockFile(int fd) {
    struct stat own{}, named{};
    return fstat(fd, &own) == 0 && lstat(kLockFileName, &named) == 0 && own.st_dev == named.st_dev &&
           own.st_ino == named.st_ino;
}

bool g_lockHeld = false;

// Only a file is taken as the lock, anything else in its place is refused as a folder there is: the
// pid would go wherever a link leads, and a pipe, socket or device would be removed at close though
// the player never made it. Nothing else is opened, since opening a pipe or a device can wait or act;
// one put there between the look and the open is opened without waiting and refused all the same.
int OpenLockFile() {
    struct stat st{};
    if (lstat(kLockFileName, &st) == 0 && !S_ISREG(st.st_mode)) return -1;
    const int fd = open(kLockFileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        return -1;
    }
    return fd;
}

// Takes the lock when it is free; false with errno set by the lock call when it is not.
bool TakeLock() {
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (g_lockFd < 0) {
            g_lockFd = OpenLockFile();
            if (g_lockFd < 0) return false;
        }
        if (!TryLock(g_lockFd)) return false;
        if (IsCurrentLockFile(g_lockFd)) return g_lockHeld = true;
        close(g_lockFd);
        g_lockFd = -1;
    }
    errno = EAGAIN;
    return false;
}

// The holder's pid comes from the kernel, not from the file: a stale or edited file cannot make us
// signal some other process. 0 when the lock is free (or held where the kernel cannot name the pid).
int LockHolder() {
    struct flock query{};
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
    return fcntl(g_lockFd, F_GETLK, &query) == 0 && query.l_type != F_UNLCK ? query.l_pid : 0;
}

void WriteOwnPid(int fd) {
    std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) == 0) {
        ssize_t written = pwrite(fd, pid.data(), pid.size(), 0);
        (void)written;  // the pid is for people; the lock itself is what counts
    }
}

// Asks the window procedure for its size limits, as the desktop does before it sizes a window, and
// gives them to the window.
void ApplySizeLimits() {
    if (!g_mainWindow || !IsWindowThread()) return;
    SizeLimits limits;
    SendWindowMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    const SizeLimits& was = g_appliedLimits;
    if (limits.minWidth == was.minWidth && limits.minHeight == was.minHeight && limits.maxWidth == was.maxWidth &&
        limits.maxHeight == was.maxHeight)
        return;
    const int minW = std::max(limits.minWidth, 1), minH = std::max(limits.minHeight, 1);
    const int maxW = limits.maxWidth > 0 ? std::max(limits.maxWidth, minW) : kNoSizeLimit;
    const int maxH = limits.maxHeight > 0 ? std::max(limits.maxHeight, minH) : kNoSizeLimit;
    SDL_SetWindowMinimumSize(g_mainWindow, minW, minH);
    SDL_SetWindowMaximumSize(g_mainWindow, maxW, maxH);
    g_appliedLimits = limits;
}

// The left and top of the frame the window manager drew around the window; 0 while it has none.
void FrameExtents(int& left, int& top) {
    int bottom = 0, right = 0;
    left = top = 0;
    if (SDL_GetWindowBordersSize(g_mainWindow, &top, &left, &bottom, &right) != 0) left = top = 0;
}

// SDL writes WM_NAME in the process's locale, which the player leaves at "C": X reads that as
// Latin-1, and a UTF-8 title comes out as mojibake for every reader of WM_NAME. It is written again
// the standard way: STRING when Latin-1 holds it, else COMPOUND_TEXT (UTF8_STRING for characters
// no X character set has).
void SetX11WindowName(SDL_Window* window, const std::string& titleUtf8) {
    Display* display = nullptr;
    ::Window x11Window = 0;
    if (!X11WindowOf(window, display, x11Window)) return;
    char* list[] = {const_cast<char*>(titleUtf8.c_str())};
    XTextProperty property{};
    int result = Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &property);
    if (result > 0) {
        XFree(property.value);
        property = XTextProperty{};
        result = Xutf8TextListToTextProperty(display, list, 1, XUTF8StringStyle, &property);
    }
    if (result != Success) return;
    XSetWMName(display, x11Window, &property);
    XFree(property.value);
    XFlush(display);
}

// What ends a wait for the window manager's answer, found among the events Xlib holds, none of which
// it takes: a configure notice sent after the request was read (the server stamps every event with
// the last request of ours it read), or the close.
struct AnswerLook {
    ::Window window;
    unsigned long asked;  // the request's number
    Atom protocols, deleteWindow;
    bool answered = false, closed = false;
};

Bool LookForAnswer(Display*, XEvent* event, XPointer arg) {
    auto* look = reinterpret_cast<AnswerLook*>(arg);
    if (event->type == ConfigureNotify && event->xconfigure.window == look->window &&
        static_cast<long>(event->xconfigure.serial - look->asked) >= 0)
        look->answered = true;
    if (event->type == ClientMessage && event->xclient.window == look->window &&
        event->xclient.message_type == look->protocols &&
        static_cast<Atom>(event->xclient.data.l[0]) == look->deleteWindow)
        look->closed = true;
    return False;
}

// Waits for the window manager's answer to a request of ours (its number asked) until done() says it
// came, looking at the events Xlib holds without taking any. The close ends the wait wherever it waits:
// among Xlib's events, SDL's, or the game's own messages (taken in with the request's own key or
// click); so do the signals and the bound.
void WaitForManager(Display* display, ::Window window, unsigned long asked,
                    const std::function<bool(const AnswerLook&)>& done) {
    AnswerLook look{window, asked, XInternAtom(display, "WM_PROTOCOLS", False),
                    XInternAtom(display, "WM_DELETE_WINDOW", False)};
    const uint32_t start = TimeGetTime();
    XSync(display, False);
    for (;;) {
        XEventsQueued(display, QueuedAfterReading);
        XEvent unused;
        XCheckIfEvent(display, &unused, LookForAnswer, reinterpret_cast<XPointer>(&look));
        if (done(look) || look.closed || MainWindowCloseQueued() || PostedMessageWaits(WM_CLOSE) ||
            g_termSignal != 0 || IsWindowClosing() ||
            TimeDiff(TimeGetTime(), start) >= static_cast<int32_t>(kManagerAnswerWaitMs))
            return;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, 20);
    }
}

// A window manager answers a new size in its own time; SDL stops waiting for it after a moment and
// takes the size as given. A frame drawn before the answer would be drawn for the new size and shown
// in the old one. So the size of a shown window is waited for as a show is waited for: until the
// window has it, or the manager's answer to this request has come, whatever size it gives (a
// manager that keeps its own size says so at once, as often before SDL stops waiting as after). A
// hidden window's answer may wait for its showing.
void WaitForSizeAnswer(Display* display, ::Window window, unsigned long asked, int width, int height) {
    WaitForManager(display, window, asked, [&](const AnswerLook& look) {
        XWindowAttributes now{};
        return look.answered || !XGetWindowAttributes(display, window, &now) || now.map_state == IsUnmapped ||
               (now.width == width && now.height == height);
    });
}

// Whether the manager keeps the window maximised, by the state it gives the window.
bool ManagerKeepsMaximized(Display* display, ::Window window) {
    return PropertyHoldsAtom(display, window, "_NET_WM_STATE",
                                   {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"});
}

// A manager restores a maximised window in its own time, and gives the window its old size then: a
// new size asked meanwhile would take the restore's answer for its own. So the restore is waited for:
// until the window is no longer maximised and the manager's configure notice has come.
void WaitForRestore(Display* display, ::Window window, unsigned long asked) {
    WaitForManager(display, window, asked,
                   [&](const AnswerLook& look) { return look.answered && !ManagerKeepsMaximized(display, window); });
}

// SDL knows the window's size and place from the server's configure notices alone, and takes a
// request as granted when no notice came within a moment. A manager that keeps the window as it was
// says so with a notice that repeats what SDL read last, which SDL takes for no news: it would go on
// believing the size it asked for and lay every frame out for it. So the server's word is handed to
// SDL as two notices of its own kind: first what SDL believes, then what is.
void FollowServerGeometry(Display* display, ::Window window) {
    // What the server said so far goes first: the two notices must be the last SDL reads.
    SDL_PumpEvents();
    XWindowAttributes attributes{};
    int x = 0, y = 0;
    ::Window child = 0;
    if (!XGetWindowAttributes(display, window, &attributes) ||
        !XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child))
        return;
    int believedX = 0, believedY = 0, believedWidth = 0, believedHeight = 0;
    SDL_GetWindowPosition(g_mainWindow, &believedX, &believedY);
    SDL_GetWindowSize(g_mainWindow, &believedWidth, &believedHeight);
    if (x == believedX && y == believedY && attributes.width == believedWidth && attributes.height == believedHeight)
        return;
    XEvent is{};
    XConfigureEvent& notice = is.xconfigure;
    notice.type = ConfigureNotify;
    // Sent, as a manager's own notices are: the place is then read as the screen's, not the parent's.
    notice.send_event = True;
    notice.display = display;
    notice.event = notice.window = window;
    notice.x = x;
    notice.y = y;
    notice.width = attributes.width;
    notice.height = attributes.height;
    XEvent believed = is;
    believed.xconfigure.x = believedX;
    believed.xconfigure.y = believedY;
    believed.xconfigure.width = believedWidth;
    believed.xconfigure.height = believedHeight;
    // Each goes in front of the queue: the one put back last is read first.
    XPutBackEvent(display, &is);
    XPutBackEvent(display, &believed);
    SDL_PumpEvents();
}

}  // namespace

bool CreateMainWindow(int x, int y, int clientWidth, int clientHeight) {
    if (g_mainWindow) return true;
    if (!EnsureVideo()) return false;
    // Resizable: a window manager maximises only a window whose size may change, and the window has
    // a maximise box. Its size limits (WM_GETMINMAXINFO) still bound it.
    g_mainWindow = SDL_CreateWindow("", x, y, clientWidth, clientHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!g_mainWindow) return false;
    g_appliedLimits = SizeLimits{};
    g_activationReported = false;
    // SDL starts with text input on; an input method would then take the game's keys. The
    // dialogs turn it on while an edit box has the focus.
    SDL_StopTextInput();
    WatchMainWindowDisplay();
    SetWindowWake([] {
        // SDL wakes its waiting thread through the server.
        if (g_displayLost || g_wakePending.exchange(true)) return;
        SDL_Event e{};
        e.type = g_wakeEvent;
        if (SDL_PushEvent(&e) != 1) g_wakePending = false;
    });
    return true;
}

SDL_Renderer* CreateWindowRenderer(SDL_Window* window) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    // A renderer of another kind than the window had SDL make the X window anew.
    UnwatchRootProperties(window);
    return renderer;
}

void DestroyMainWindow() {
    // A lost display's window and connections are left to the process's end, and so is a window
    // another client destroyed: SDL would wait for its unmap notice, which never comes.
    const bool gone = DisplayOrWindowGone();
    // The renderer belongs to the window and goes first; no game-side thread waits on it after this.
    PresenterShutdown();
    SetWindowWake(nullptr);
    WatchedWindow();
    if (g_mainWindow) {
        if (!gone) SDL_DestroyWindow(g_mainWindow);
        g_mainWindow = nullptr;
    }
    DropHeldMessages();
    if (g_videoStarted) {
        if (!gone) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        g_videoStarted = false;
    }
    g_watchedWindow = 0;
    g_wakePending = false;
}

bool HasMainWindow() { return g_mainWindow != nullptr; }

SDL_Window* MainSdlWindow() { return g_mainWindow; }

void SetMainWindowTitle(const std::string& titleSjis) {
    if (!g_mainWindow) return;
    const std::string title = SjisToUtf8(titleSjis);
    SDL_SetWindowTitle(g_mainWindow, title.c_str());
    SetX11WindowName(g_mainWindow, title);
}

void ShowMainWindow(ShowMode mode) {
    if (!g_mainWindow || DisplayOrWindowGone()) return;
    ApplySizeLimits();
    switch (mode) {
    case ShowMode::kNormal: SDL_ShowWindow(g_mainWindow); break;
    case ShowMode::kMaximized:
        SDL_ShowWindow(g_mainWindow);
        SDL_MaximizeWindow(g_mainWindow);
        break;
    case ShowMode::kRestore: {
        Display* display = nullptr;
        ::Window window = 0;
        const bool x11 = MainX11Window(display, window) && ManagerKeepsMaximized(display, window);
        const unsigned long asked = x11 ? XNextRequest(display) : 0;
        SDL_RestoreWindow(g_mainWindow);
        if (x11) WaitForRestore(display, window, asked);
        break;
    }
    case ShowMode::kMinimized: SDL_MinimizeWindow(g_mainWindow); break;
    }
    if (mode != ShowMode::kMinimized) TakeScreenWithoutManager();
    // Without a display, or under a window manager that keeps the focus elsewhere, no focus event
    // may ever come: the game side would wait for activation for good. The first show counts as
    // activation; focus events take over from there.
    if (mode != ShowMode::kMinimized && !g_activationReported) {
        g_activationReported = true;
        PostWindowMessage(WM_ACTIVATEAPP, 1, 0);
    }
}

void TakeScreenWithoutManager() {
    Display* display = nullptr;
    ::Window window = 0;
    if (!g_mainWindow || DisplayOrWindowGone() || !(SDL_GetWindowFlags(g_mainWindow) & SDL_WINDOW_FULLSCREEN) ||
        !MainX11Window(display, window))
        return;
    // A manager is the one client that redirects the root window's children.
    XWindowAttributes root{};
    if (!XGetWindowAttributes(display, DefaultRootWindow(display), &root) ||
        (root.all_event_masks & SubstructureRedirectMask) != 0)
        return;
    SDL_Rect screen{};
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(g_mainWindow), 0), &screen) != 0) return;
    XMoveResizeWindow(display, window, screen.x, screen.y, static_cast<unsigned>(screen.w),
                      static_cast<unsigned>(screen.h));
    // SDL believes the screen's size already, or the size it had: it is told what the server says.
    FollowServerGeometry(display, window);
}

void SetMainWindowResizable(bool resizable) {
    if (g_mainWindow) SDL_SetWindowResizable(g_mainWindow, resizable ? SDL_TRUE : SDL_FALSE);
}

void GetMainWindowPos(int& x, int& y) {
    x = y = 0;
    if (g_mainWindow) SDL_GetWindowPosition(g_mainWindow, &x, &y);
}

void GetMainClientSize(int& width, int& height) {
    width = height = 0;
    if (g_mainWindow) SDL_GetWindowSize(g_mainWindow, &width, &height);
}

void GetMainWindowCorner(int& x, int& y) {
    GetMainWindowPos(x, y);
    int left, top;
    FrameExtents(left, top);
    x -= left;
    y -= top;
}

void SetMainWindowRect(int x, int y, int clientWidth, int clientHeight) {
    if (!g_mainWindow || DisplayOrWindowGone()) return;
    ApplySizeLimits();
    Display* display = nullptr;
    ::Window window = 0;
    const bool x11 = MainX11Window(display, window);
    const unsigned long asked = x11 ? XNextRequest(display) : 0;
    SDL_SetWindowSize(g_mainWindow, clientWidth, clientHeight);
    if (x11) WaitForSizeAnswer(display, window, asked, clientWidth, clientHeight);
    int left, top;
    FrameExtents(left, top);
    SDL_SetWindowPosition(g_mainWindow, x + left, y + top);
    if (x11) FollowServerGeometry(display, window);
}

bool IsMainWindowMinimized() { return g_mainWindow && (SDL_GetWindowFlags(g_mainWindow) & SDL_WINDOW_MINIMIZED); }

bool IsMainWindowMaximized() { return g_mainWindow && (SDL_GetWindowFlags(g_mainWindow) & SDL_WINDOW_MAXIMIZED); }

bool IsMainWindowOnDisplay() {
    // A lost display may have unmapped the window before it went, and a destroyed window may have
    // been unmapped first: where it was is not known for sure.
    if (!g_mainWindow || g_displayLost || g_windowGone) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

bool GetMouseInWindow(int& x, int& y, bool& left, bool& right) {
    x = y = 0;
    left = right = false;
    if (!g_mainWindow || SDL_GetMouseFocus() != g_mainWindow) return false;
    Uint32 buttons = SDL_GetMouseState(&x, &y);
    left = buttons & SDL_BUTTON_LMASK;
    right = buttons & SDL_BUTTON_RMASK;
    return true;
}

void PumpWindowEvents() {
    g_pumped = true;
    DeliverSignal();
    ReapEndedBoxHelper();
    if (!IsDialogRunning()) PostHeldMessages();
    if (g_videoStarted && !DisplayOrWindowGone()) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) Translate(e);
    }
    if (std::exchange(g_exposed, false)) PostWindowMessage(WM_PAINT, 0, 0);
    DeliverEscape();
}

bool PumpWindowStateEvents() {
    if (!g_videoStarted || DisplayOrWindowGone()) return false;
    SDL_PumpEvents();
    bool closed = false;
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) > 0) {
        closed = closed || IsMainWindowClose(e);
        Translate(e);
    }
    // Nothing else draws the window while the box is up.
    if (std::exchange(g_exposed, false)) SendWindowMessage(WM_PAINT, 0, 0);
    return closed;
}

bool MainWindowCloseQueued() {
    if (!g_mainWindow) return false;
    const int count = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    if (count <= 0) return false;
    std::vector<SDL_Event> queued(static_cast<size_t>(count));
    const int peeked = SDL_PeepEvents(queued.data(), count, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    return std::any_of(queued.begin(), queued.begin() + std::max(peeked, 0), IsMainWindowClose);
}

void PaintMainWindow() {
    if (!ShowDialogFrameAgain()) PresenterShowLastFrameAgain();
}

void WaitWindowEvents(uint32_t timeoutMs) {
    DeliverSignal();
    if (!g_videoStarted || DisplayOrWindowGone()) {
        WaitWindowMessage(timeoutMs);
        return;
    }
    SDL_Event e;
    const bool woken = SDL_WaitEventTimeout(&e, static_cast<int>(timeoutMs > INT_MAX ? INT_MAX : timeoutMs));
    // The event that ends the wait comes after what waited before it: a signal's close, and what the
    // window's events told while a dialog was up.
    DeliverSignal();
    if (!IsDialogRunning()) PostHeldMessages();
    if (woken) Translate(e);
    PumpWindowEvents();
}

Rect DesktopRect() {
    SDL_Rect r{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    if (EnsureVideo()) SDL_GetDisplayBounds(0, &r);
    return Rect{r.x, r.y, r.x + r.w, r.y + r.h};
}

Rect WorkArea() {
    SDL_Rect r{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    if (EnsureVideo() && SDL_GetDisplayUsableBounds(0, &r) != 0) SDL_GetDisplayBounds(0, &r);
    return Rect{r.x, r.y, r.x + r.w, r.y + r.h};
}

int DesktopDepth() {
    SDL_DisplayMode mode{};
    if (!EnsureVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 32;
    // SDL names a 32-bit desktop by its 24 colour bits; the depth the game compares is the storage.
    return SDL_BYTESPERPIXEL(mode.format) * 8;
}

bool IsDummyVideo() {
    if (g_videoStarted) {
        const char* driver = SDL_GetCurrentVideoDriver();
        return driver && std::strcmp(driver, "dummy") == 0;
    }
    return IsHeadless();
}

std::string ChooseGameFolder(const char* gameDirOption) {
    if (gameDirOption) return IsFolder(gameDirOption) ? std::string(gameDirOption) : std::string();
    char exe[PATH_MAX + 1];
    ssize_t n = readlink("/proc/self/exe", exe, PATH_MAX);
    if (n > 0) {
        std::string folder(exe, static_cast<size_t>(n));
        size_t slash = folder.rfind('/');
        folder = slash == 0 ? std::string("/") : folder.substr(0, slash);
        if (HasEntryNoCase(folder, "data") || HasEntryNoCase(folder, "default")) return folder;
    }
    return ".";
}

bool ChangeCurrentFolder(const std::string& folder) { return chdir(folder.c_str()) == 0; }

void AnchorPathVariables(const std::vector<const char*>& names) {
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here)) return;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (!value || !*value || value[0] == '/') continue;
        setenv(name, (std::string(here) + "/" + value).c_str(), 1);
    }
}

LockResult AcquireInstanceLock(int& holderPid) {
    holderPid = 0;
    if (TakeLock()) {
        WriteOwnPid(g_lockFd);
        return LockResult::kAcquired;
    }
    if (g_lockFd < 0) return LockResult::kFailed;
    if (errno != EACCES && errno != EAGAIN) return LockResult::kFailed;
    holderPid = LockHolder();
    return LockResult::kHeld;
}

void ReleaseInstanceLock() {
    if (g_lockFd < 0) return;
    // Removed while it is still locked, so that no other copy takes a lock on a file about to go.
    if (g_lockHeld && IsCurrentLockFile(g_lockFd)) unlink(kLockFileName);
    g_lockHeld = false;
    close(g_lockFd);  // closing drops the lock
    g_lockFd = -1;
}

bool AskInstanceToClose(int pid) {
    if (pid <= 0 || pid == getpid()) return false;
    // The copy may have ended while the question was up, and its pid gone to another process since:
    // only the lock's holder is signalled, through a handle taken before the look, so that the pid
    // cannot change hands between the look and the signal. (By number: Debian 12's C library
    // declares its wrappers for C alone.)
    const int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (process < 0 && errno == ESRCH) return true;
    bool asked = true;
    if (LockHolder() == pid) {
        // Without process handles (an older kernel) the pid is signalled right after the look.
        const long sent = process >= 0 ? syscall(SYS_pidfd_send_signal, process, SIGTERM, nullptr, 0)
                                       : kill(pid, SIGTERM);
        asked = sent == 0 || errno == ESRCH;
    }
    if (process >= 0) close(process);
    return asked;
}

bool WaitInstanceLock(uint32_t timeoutMs) {
    if (g_lockFd < 0) return false;
    uint32_t start = TimeGetTime();
    for (;;) {
        if (TakeLock()) {
            WriteOwnPid(g_lockFd);
            return true;
        }
        if (g_lockFd < 0) return false;
        if (TimeDiff(TimeGetTime(), start) >= static_cast<int32_t>(timeoutMs)) return false;
        Sleep(10);
    }
}

bool IsGameFolder(const std::string& folder) {
    return HasEntryNoCase(folder, "data") || HasEntryNoCase(folder, "default");
}

namespace {

// Standard error goes to a temporary file until Release, which passes the lines written meanwhile
// on or drops them.
class HeldStandardError {
public:
    HeldStandardError() {
        std::fflush(stderr);
        m_file = std::tmpfile();
        m_original = m_file ? dup(STDERR_FILENO) : -1;
        if (m_original >= 0) dup2(fileno(m_file), STDERR_FILENO);
        g_heldStandardError = m_original;
    }
    ~HeldStandardError() { Release(true); }
    HeldStandardError(const HeldStandardError&) = delete;
    HeldStandardError& operator=(const HeldStandardError&) = delete;

    void Release(bool passOn) {
        if (m_original >= 0) {
            g_heldStandardError = -1;
            std::fflush(stderr);
            dup2(m_original, STDERR_FILENO);
            close(m_original);
            m_original = -1;
        }
        if (!m_file) return;
        if (passOn) {
            std::rewind(m_file);
            char chunk[512];
            for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, m_file)) > 0;) std::fwrite(chunk, 1, n, stderr);
            std::fflush(stderr);
        }
        std::fclose(m_file);
        m_file = nullptr;
    }

private:
    FILE* m_file = nullptr;
    int m_original = -1;
};

}  // namespace

bool FindDisplay(std::string& why) {
    // Chosen on purpose (headless runs and tests): whatever it is, it is wanted.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && *driver) return true;
    // The display libraries may complain as they look (a missing runtime folder): without a display
    // the player's own word on it comes alone.
    HeldStandardError held;
    if (!EnsureVideo()) {
        why = SDL_GetError();
        held.Release(false);
        return false;
    }
    const char* current = SDL_GetCurrentVideoDriver();
    // SDL falls back to drawing off screen when it finds no display: nobody would see the game.
    if (!current || std::strcmp(current, "offscreen") == 0 || std::strcmp(current, "dummy") == 0) {
        why = std::string("only the ") + (current ? current : "no") + " video driver is available";
        held.Release(false);
        return false;
    }
    return true;
}

bool TermSignalPending() { return g_termSignal != 0; }

bool MainWindowLost() { return DisplayOrWindowGone(); }

bool MainWindowLostByNow() {
    Display* display = nullptr;
    ::Window window = 0;
    if (!DisplayOrWindowGone() && g_mainWindow && MainX11Window(display, window)) {
        // What the server sent so far, read without a round trip: a closed connection is the loss, an
        // error the handlers above take, and a notice of the window's destruction is taken here (SDL
        // has no use for it).
        XEventsQueued(display, QueuedAfterReading);
        XEvent destroyed;
        if (!g_displayLost && XCheckTypedWindowEvent(display, window, DestroyNotify, &destroyed)) TakeWindowGone();
    }
    return DisplayOrWindowGone();
}

std::string LostDisplay() { return g_displayLost ? g_lostDisplayName : std::string(); }

void InstallCloseSignal() {
    struct sigaction action{};
    action.sa_handler = OnTermSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    // Ctrl-C in the terminal closes the game the same way: it saves.
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace platform

// Mesa's software OpenGL asks the server for its window's size with this call and takes what it
// gets without a look at whether an answer came: a display that goes away during the call left it a
// size made of whatever its memory held, and the player then cleared a picture of that size for
// seconds, or crashed, in the midst of the loss's close. The call is the player's for the whole
// process: as Xlib's, but a failed one answers a window of nothing.
extern "C" Status XGetGeometry(Display* display, Drawable drawable, ::Window* root, int* x, int* y,
                               unsigned int* width, unsigned int* height, unsigned int* border,
                               unsigned int* depth) {
    using Call = Status (*)(Display*, Drawable, ::Window*, int*, int*, unsigned int*, unsigned int*, unsigned int*,
                            unsigned int*);
    static const Call xlibs = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "XGetGeometry"));
    const Status answered = xlibs ? xlibs(display, drawable, root, x, y, width, height, border, depth) : 0;
    if (!answered) {
        *root = 0;
        *x = *y = 0;
        *width = *height = *border = *depth = 0;
    }
    return answered;
}

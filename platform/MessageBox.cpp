#include "platform/MessageBox.h"

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <new>
#include <thread>
#include <vector>

#include "platform/DialogUi.h"
#include "platform/Presenter.h"
#include "platform/Text.h"
#include "platform/Win.h"
#include "platform/Window.h"
#include "platform/WindowQueue.h"

namespace platform {

namespace {

// How often a box up looks for a termination signal (and, on a screen, for the window's events).
constexpr Uint32 kBoxWaitPollMs = 10;

std::mutex g_responderMutex;
MessageBoxResponder g_responder;

struct Button {
    int id;
    const char* label;
};

std::vector<Button> ButtonsOf(unsigned type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
    }
}

// The answer as a reader of standard error knows it: the name of its button.
std::string ButtonName(unsigned type, int id) {
    for (const Button& b : ButtonsOf(type))
        if (b.id == id) return b.label;
    return std::to_string(id);
}

size_t DefaultIndex(unsigned type, size_t count) {
    size_t index = (type & MB_DEFMASK) >> 8;
    return index < count ? index : 0;
}

// A box nobody can see, one closed or one ended by a termination signal takes the answer that
// changes nothing (a second start's "restart?" must not close the copy someone is playing); Escape
// gives it too.
int UnseenAnswer(unsigned type) {
    for (int id : {IDCANCEL, IDNO, IDIGNORE})
        for (const Button& b : ButtonsOf(type))
            if (b.id == id) return id;
    return IDOK;
}

// SDL shows a box in a process of its own (a fork on X, a helper program on Wayland) and waits for
// it. That wait runs on a thread of its own while the window thread goes on taking the window's
// events, as the window of a game-side box does: a close of the game window ends the box's process,
// and so does a termination signal, so that the player can close. The process's id lives in a page
// shared with it, written by the child itself, where the signal handler can read it.
std::atomic<pid_t>* g_boxProcess = nullptr;
pid_t g_boxParent = 0;
thread_local bool t_showingBox = false;
std::atomic<bool> g_boxForked{false};
std::atomic<bool> g_windowClosedDuringBox{false};

// A process forked from the player copies the locks its other threads held at that moment, and the
// sanitizers' memory allocator takes no care of forks: a box forked while a thread of the game, the
// sound or the drawing held its lock hung before it showed, and the player with it. So SDL forks the
// boxes from a helper that the player forked at its start, while it had no other thread; the player
// asks it for each box over a socket. -1: no helper, SDL forks from the player.
int g_helperSocket = -1;

void OnForkChild() {
    if (!t_showingBox || !g_boxProcess) return;
    // The box is all this process does: Ctrl-C and the player's own signal end it.
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // Nor does it outlive a killed player over its frozen window. The thread that forked it waits
    // for it, so only the player's end sends this; a player already gone cannot.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != g_boxParent) _exit(1);
    // A box whose display goes away ends through exit(): the player's own clean-up, copied from a
    // process with other threads, would hang it.
    std::atexit([] { _exit(1); });
    g_boxProcess->store(getpid());
    // A signal that came before this process could be named: the box is answered already.
    if (TermSignalPending()) _exit(1);
}

void OnForkParent() {
    if (t_showingBox) g_boxForked = true;
}

void WatchBoxProcess() {
    static std::once_flag once;
    std::call_once(once, [] {
        void* page =
            mmap(nullptr, sizeof(std::atomic<pid_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) return;
        g_boxProcess = new (page) std::atomic<pid_t>(0);
        g_boxParent = getpid();
        pthread_atfork(nullptr, OnForkParent, OnForkChild);
    });
}

// ---- the box helper's requests and answers --------------------------------------------------

void PutNumber(std::string& out, int32_t value) { out.append(reinterpret_cast<const char*>(&value), sizeof value); }

void PutText(std::string& out, const std::string& text) {
    PutNumber(out, static_cast<int32_t>(text.size()));
    out += text;
}

bool TakeNumber(const std::string& in, size_t& at, int32_t& value) {
    if (in.size() - at < sizeof value) return false;
    std::memcpy(&value, in.data() + at, sizeof value);
    at += sizeof value;
    return true;
}

bool TakeText(const std::string& in, size_t& at, std::string& text) {
    int32_t size = 0;
    if (!TakeNumber(in, at, size) || size < 0 || in.size() - at < static_cast<size_t>(size)) return false;
    text.assign(in, at, static_cast<size_t>(size));
    at += static_cast<size_t>(size);
    return true;
}

bool SendAll(int socket, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = send(socket, bytes, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ReceiveAll(int socket, void* data, size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = recv(socket, bytes, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A box as the helper is asked for it: its kind, caption and text, and each button's flags, id and
// label, a request a frame of its own behind its length.
std::string BoxRequest(const SDL_MessageBoxData& box) {
    std::string body;
    PutNumber(body, static_cast<int32_t>(box.flags));
    PutText(body, box.title);
    PutText(body, box.message);
    PutNumber(body, box.numbuttons);
    for (int i = 0; i < box.numbuttons; ++i) {
        PutNumber(body, static_cast<int32_t>(box.buttons[i].flags));
        PutNumber(body, box.buttons[i].buttonid);
        PutText(body, box.buttons[i].text);
    }
    std::string frame;
    PutNumber(frame, static_cast<int32_t>(body.size()));
    return frame + body;
}

// A box of no more buttons than a box has and of a text a screen could show.
constexpr int32_t kMostRequestBytes = 1 << 20;
constexpr int32_t kMostButtons = 16;

[[noreturn]] void RunBoxHelper(int socket) {
    for (;;) {
        int32_t size = 0;
        std::string body;
        if (!ReceiveAll(socket, &size, sizeof size) || size < 0 || size > kMostRequestBytes) _exit(0);
        body.resize(static_cast<size_t>(size));
        if (!ReceiveAll(socket, body.data(), body.size())) _exit(0);
        size_t at = 0;
        int32_t flags = 0, count = 0;
        std::string caption, text;
        if (!TakeNumber(body, at, flags) || !TakeText(body, at, caption) || !TakeText(body, at, text) ||
            !TakeNumber(body, at, count) || count < 0 || count > kMostButtons)
            _exit(0);
        std::vector<std::string> labels(static_cast<size_t>(count));
        std::vector<SDL_MessageBoxButtonData> buttons(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            int32_t buttonFlags = 0, id = 0;
            if (!TakeNumber(body, at, buttonFlags) || !TakeNumber(body, at, id) || !TakeText(body, at, labels[i])) _exit(0);
            buttons[i] = {static_cast<Uint32>(buttonFlags), id, labels[i].c_str()};
        }
        const SDL_MessageBoxData box{static_cast<Uint32>(flags), nullptr, caption.c_str(), text.c_str(), count,
                                     buttons.data(), nullptr};
        int32_t answer[2] = {-1, -1};
        t_showingBox = true;
        answer[0] = SDL_ShowMessageBox(&box, &answer[1]);
        t_showingBox = false;
        if (!SendAll(socket, answer, sizeof answer)) _exit(0);
    }
}

// Shows the box through the helper; false when it is gone (the player then shows the box itself).
bool ShowThroughHelper(const SDL_MessageBoxData& box, int& shown, int& pressed) {
    const std::string request = BoxRequest(box);
    int32_t answer[2];
    if (!SendAll(g_helperSocket, request.data(), request.size())) return false;
    if (!ReceiveAll(g_helperSocket, answer, sizeof answer)) {
        // It was asked: a box that went with it was shown and closed.
        shown = -1;
        pressed = -1;
        return true;
    }
    shown = answer[0];
    pressed = answer[1];
    return true;
}

struct ShownBox {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    int shown = -1;
    int pressed = -1;
};

// Window thread: waits for the box that another thread shows, taking the window's events once SDL
// waits for the box's process (at once for a box the helper shows). Before that SDL is still readying
// pointer and keyboard on that thread; after it, SDL only raises the game window again, which its
// thread-safe X connection allows. Returns whether the game window was asked to close meanwhile.
bool WaitForShownBox(ShownBox& box) {
    bool closed = false, ended = false;
    std::unique_lock lock(box.mutex);
    while (!box.done) {
        lock.unlock();
        if (g_boxForked && PumpWindowStateEvents()) closed = true;
        if ((closed || TermSignalPending()) && !ended) ended = EndShownMessageBox();
        lock.lock();
        box.ended.wait_for(lock, std::chrono::milliseconds(kBoxWaitPollMs), [&] { return box.done; });
    }
    return closed;
}

int ShowWithSdl(const std::string& text, const std::string& caption, unsigned type) {
    auto buttons = ButtonsOf(type);
    size_t def = DefaultIndex(type, buttons.size());
    const int escapeId = UnseenAnswer(type);
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i) {
        Uint32 flags = 0;
        if (i == def) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (buttons[i].id == escapeId) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back({flags, buttons[i].id, buttons[i].label});
    }
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    unsigned icon = type & 0xF0;
    if (icon == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
    else if (icon == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
    SDL_MessageBoxData boxData{flags, nullptr, caption.c_str(), text.c_str(),
                               static_cast<int>(data.size()), data.data(), nullptr};
    if (TermSignalPending()) return UnseenAnswer(type);
    WatchBoxProcess();
    // Nothing of the player's own input state is readied for a box the helper shows: the window
    // thread takes the window's events from the start.
    const bool throughHelper = g_helperSocket >= 0;
    g_boxForked = throughHelper;
    SDL_Window* const focused = throughHelper ? SDL_GetKeyboardFocus() : nullptr;
    ShownBox box;
    std::thread shower([&] {
        int pressed = -1, shown = -1;
        if (!throughHelper || !ShowThroughHelper(boxData, shown, pressed)) {
            if (throughHelper) {
                close(g_helperSocket);
                g_helperSocket = -1;
                g_boxForked = false;
            }
            t_showingBox = true;
            shown = SDL_ShowMessageBox(&boxData, &pressed);
            t_showingBox = false;
        }
        // SDL keeps per-thread data (its error text) for a thread it did not make until told.
        SDL_TLSCleanup();
        std::lock_guard lock(box.mutex);
        box.shown = shown;
        box.pressed = pressed;
        box.done = true;
        box.ended.notify_all();
    });
    const bool closed = WaitForShownBox(box);
    g_windowClosedDuringBox = closed;
    shower.join();
    // The window that had the keyboard takes it back, as from a box of its own.
    if (focused) SDL_RaiseWindow(focused);
    const bool wasUp = g_boxProcess && g_boxProcess->exchange(0) > 0;
    const int answer = UnseenAnswer(type);
    if (closed || TermSignalPending()) return answer;
    if (box.shown != 0 && !wasUp) {
        std::fprintf(stderr, "[%s] %s -> %s (no display to show it)\n", caption.c_str(), text.c_str(),
                     ButtonName(type, answer).c_str());
        return answer;
    }
    // No button: its window was closed.
    return box.shown != 0 || box.pressed < 0 ? answer : box.pressed;
}

// A headless box is answered by the dialog script's next "box" block: "key Return" (the default
// button), "key Escape", "close" (its window's close button) or "wait" (it stays up until a
// termination signal). Without one it takes the answer that changes nothing.
int AnswerFromScript(const std::string& text, const std::string& caption, unsigned type) {
    std::vector<std::string> steps;
    if (!NextBoxScript(steps)) return UnseenAnswer(type);
    for (const std::string& step : steps) {
        if (step == "key Return") return DefaultButtonResult(type);
        if (step == "key Escape" || step == "close") return UnseenAnswer(type);
        if (step == "wait") {
            std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
            std::fflush(stderr);
            while (!TermSignalPending()) SDL_Delay(kBoxWaitPollMs);
            return UnseenAnswer(type);
        }
        std::fprintf(stderr, "dialog script: no box step %s\n", step.c_str());
    }
    return UnseenAnswer(type);
}

// Runs on the window thread, as a box on the screen does; a headless one only says what it showed.
int Answer(const std::string& textSjis, const std::string& captionSjis, unsigned type) {
    const std::string text = SjisToUtf8(textSjis);
    const std::string caption = SjisToUtf8(captionSjis);
    if (IsHeadless()) {
        int result = AnswerFromScript(text, caption, type);
        std::fprintf(stderr, "[%s] %s -> %s\n", caption.c_str(), text.c_str(), ButtonName(type, result).c_str());
        return result;
    }
    // The report log is Shift-JIS; a terminal reads the box here.
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    return ShowWithSdl(text, caption, type);
}

}  // namespace

void StartBoxHelper() {
    if (g_helperSocket >= 0 || IsHeadless()) return;
    WatchBoxProcess();
    int ends[2];
    if (!g_boxProcess || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    const pid_t player = getpid();
    const pid_t helper = fork();
    if (helper < 0) {
        close(ends[0]);
        close(ends[1]);
        return;
    }
    if (helper > 0) {
        close(ends[1]);
        g_helperSocket = ends[0];
        return;
    }
    close(ends[0]);
    // It ends with the player, and leaves the player's signals and output to the player: a reader of
    // the player's output waits for no helper.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != player) _exit(0);
    prctl(PR_SET_NAME, "player-box");
    for (int sig : {SIGINT, SIGTERM, SIGPIPE}) signal(sig, SIG_IGN);
    if (const int nothing = open("/dev/null", O_RDWR); nothing >= 0) {
        dup2(nothing, STDIN_FILENO);
        dup2(nothing, STDOUT_FILENO);
        if (nothing > STDERR_FILENO) close(nothing);
    }
    g_boxParent = getpid();
    RunBoxHelper(ends[1]);
}

bool TakeWindowClosedDuringBox() { return g_windowClosedDuringBox.exchange(false); }

bool EndShownMessageBox() {
    if (!g_boxProcess) return false;
    const pid_t pid = g_boxProcess->load();
    return pid > 0 && kill(pid, SIGTERM) == 0;
}

int DefaultButtonResult(unsigned type) {
    auto buttons = ButtonsOf(type);
    return buttons[DefaultIndex(type, buttons.size())].id;
}

void SetMessageBoxResponder(MessageBoxResponder responder) {
    std::lock_guard lock(g_responderMutex);
    g_responder = std::move(responder);
}

bool IsHeadless() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && std::strcmp(driver, "dummy") == 0;
}

int ShowMessageBox(const std::string& textSjis, const std::string& captionSjis, unsigned type) {
    g_windowClosedDuringBox = false;
    MessageBoxResponder responder;
    {
        std::lock_guard lock(g_responderMutex);
        responder = g_responder;
    }
    if (responder) return responder(textSjis, captionSjis, type);
    if (!IsWindowClosing()) {
        LRESULT r = CallOnWindowThread([&] {
            // A box asked for over a full screen brings the pointer with it.
            PresenterApplyPointer();
            PaintMainWindow();
            return static_cast<LRESULT>(Answer(textSjis, captionSjis, type));
        });
        if (r != 0) return static_cast<int>(r);
    }
    // The window is gone or going: nobody sees the box.
    int answer = UnseenAnswer(type);
    std::fprintf(stderr, "[%s] %s -> %s\n", SjisToUtf8(captionSjis).c_str(), SjisToUtf8(textSjis).c_str(),
                 ButtonName(type, answer).c_str());
    return answer;
}

}  // namespace platform

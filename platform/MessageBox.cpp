#include "platform/MessageBox.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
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
// it. A process forked from the player copies the locks its other threads held at that moment, and
// the sanitizers' memory allocator takes no care of forks: a box forked while a thread of the game,
// the sound or the drawing held its lock hung before it showed, and the player with it. So the boxes
// are forked by a helper, `player-box`, a process of one thread that the player asks for each box over
// a socket: forked at the player's start while it has no other thread, and, should it end, started
// again as a new program (the player's own, in the helper's part), which inherits nothing of the
// running player's memory. The window thread meanwhile goes on taking the window's events, as the
// window of a game-side box does: a close of the game window, or a termination signal, answers the
// box whatever the helper does, and ends the box's process and the helper. The box's process id
// lives in a page shared with it, written by the box itself, where the signal handler can read it.
std::atomic<pid_t>* g_boxProcess = nullptr;
int g_boxPageFd = -1;  // the page, for a helper started as a new program
std::atomic<bool> g_windowClosedDuringBox{false};

// The player's side, on the window thread (the pid is also read wherever the window's events are
// pumped): the helper and its end of the socket, 0 and -1 while there is none.
std::atomic<pid_t> g_helperPid{0};
int g_helperSocket = -1;
bool g_asking = false;
// Only the player's own program knows the helper's part: another program that shows boxes (a test)
// starts no helper, and its boxes are not shown.
bool g_helperProgram = false;

// The helper's side.
pid_t g_boxParent = 0;
int g_helperEnd = -1;
bool g_showingBox = false;

// A helper started as a new program is told so by its arguments, which no other start inherits, and
// finds its socket to the player, its parent, as descriptor 3 and the shared page as descriptor 4.
constexpr char kHelperName[] = "player-box";
constexpr char kHelperArgument[] = "--box-helper";
constexpr int kSpawnedSocket = 3, kSpawnedPage = 4;

// The player's own program, for a helper started again: /proc/self/exe, or where there is no /proc the
// file the player was started from, known by its path (taken while the start folder was current) and
// by the file itself, so that a program put in its place later is not started.
std::string g_ownProgramPath;
int g_ownProgram = -1;

void OnForkChild() {
    if (!g_showingBox || !g_boxProcess) return;
    // The box is all this process does: Ctrl-C and the player's own signal end it.
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // Nor does it outlive its helper, which ends with the player; a helper already gone cannot send this.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != g_boxParent) _exit(1);
    // Only the helper speaks to the player: the player learns of the helper's end at once.
    if (g_helperEnd >= 0) close(g_helperEnd);
    // A box whose display goes away ends through exit(): nothing of the helper's clean-up is its own.
    std::atexit([] { _exit(1); });
    g_boxProcess->store(getpid());
    // A signal that came before this process could be named: the box is answered already.
    if (TermSignalPending()) _exit(1);
}

void WatchBoxProcess() {
    static std::once_flag once;
    std::call_once(once, [] {
        const int page = memfd_create(kHelperName, MFD_CLOEXEC);
        if (page < 0) return;
        void* shared = ftruncate(page, sizeof(std::atomic<pid_t>)) == 0
                           ? mmap(nullptr, sizeof(std::atomic<pid_t>), PROT_READ | PROT_WRITE, MAP_SHARED, page, 0)
                           : MAP_FAILED;
        if (shared == MAP_FAILED) {
            close(page);
            return;
        }
        g_boxProcess = new (shared) std::atomic<pid_t>(0);
        g_boxPageFd = page;
        pthread_atfork(nullptr, nullptr, OnForkChild);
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
        g_showingBox = true;
        answer[0] = SDL_ShowMessageBox(&box, &answer[1]);
        g_showingBox = false;
        if (!SendAll(socket, answer, sizeof answer)) _exit(0);
    }
}

// The helper's part, in the helper: it ends with the player, and leaves the player's signals and
// output to the player (its standard descriptors and its boxes' are /dev/null): a reader of the
// player's output waits for no helper.
[[noreturn]] void BecomeBoxHelper(int socket, pid_t player) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != player) _exit(0);
    prctl(PR_SET_NAME, kHelperName);
    for (int sig : {SIGINT, SIGTERM, SIGPIPE}) signal(sig, SIG_IGN);
    if (const int nothing = open("/dev/null", O_RDWR); nothing >= 0) {
        for (int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(nothing, standard);
        if (nothing > STDERR_FILENO) close(nothing);
    }
    g_boxParent = getpid();
    g_helperEnd = socket;
    RunBoxHelper(socket);
}

// The player's side: forgets the helper, ending it and its box, and reaps it.
void EndBoxHelper() {
    if (g_helperSocket >= 0) close(g_helperSocket);
    g_helperSocket = -1;
    const pid_t helper = g_helperPid.exchange(0);
    if (helper <= 0) return;
    kill(helper, SIGKILL);
    while (waitpid(helper, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Notes, at the start, the file the player runs from, for a helper started when /proc is not there.
void NoteOwnProgram() {
    const char* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    char path[PATH_MAX];
    if (!started || !realpath(started, path)) return;
    g_ownProgram = open(path, O_PATH | O_CLOEXEC);
    if (g_ownProgram >= 0) g_ownProgramPath = path;
}

// Whether the path still names the file the player runs from.
bool OwnProgramIsAtItsPath() {
    struct stat own{}, named{};
    return g_ownProgram >= 0 && fstat(g_ownProgram, &own) == 0 && stat(g_ownProgramPath.c_str(), &named) == 0 &&
           own.st_dev == named.st_dev && own.st_ino == named.st_ino;
}

// Starts a helper as a new program, from a player that has other threads by now: only what is
// passed here goes over, none of the memory those threads were using.
bool SpawnBoxHelper() {
    if (!g_helperProgram) return false;
    WatchBoxProcess();
    int ends[2];
    if (g_boxPageFd < 0 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    char name[sizeof kHelperName], helperArgument[sizeof kHelperArgument];
    std::memcpy(name, kHelperName, sizeof kHelperName);
    std::memcpy(helperArgument, kHelperArgument, sizeof kHelperArgument);
    char* arguments[] = {name, helperArgument, nullptr};
    // Each goes first above both, so that neither is overwritten before it is moved.
    const int above = std::max({ends[1], g_boxPageFd, kSpawnedPage}) + 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], above);
    posix_spawn_file_actions_adddup2(&actions, g_boxPageFd, above + 1);
    posix_spawn_file_actions_adddup2(&actions, above, kSpawnedSocket);
    posix_spawn_file_actions_adddup2(&actions, above + 1, kSpawnedPage);
    posix_spawn_file_actions_addclosefrom_np(&actions, kSpawnedPage + 1);
    pid_t helper = 0;
    const bool started = posix_spawn(&helper, "/proc/self/exe", &actions, nullptr, arguments, environ) == 0 ||
                         (OwnProgramIsAtItsPath() &&
                          posix_spawn(&helper, g_ownProgramPath.c_str(), &actions, nullptr, arguments, environ) == 0);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (!started) {
        close(ends[0]);
        return false;
    }
    g_helperSocket = ends[0];
    g_helperPid = helper;
    return true;
}

// How an ask of the helper ended.
enum class Asked {
    kAnswered,  // by the helper, also for a box whose own process ended
    kGone,      // the helper ended without an answer: the box, if it was up, went with it unanswered
    kEnded,     // by a close of the game window or a termination signal
};

// Window thread: asks the running helper for the box and waits for its answer (shown, pressed),
// taking the window's events meanwhile; *closed says whether the game window was asked to close.
Asked AskHelper(const std::string& request, int32_t (&answer)[2], bool& closed) {
    size_t sent = 0, got = 0;
    char* const received = reinterpret_cast<char*>(answer);
    for (;;) {
        if (PumpWindowStateEvents()) closed = true;
        if (closed || TermSignalPending()) {
            EndShownMessageBox();
            // Nor does a box come later from a helper that took its time.
            EndBoxHelper();
            return Asked::kEnded;
        }
        const bool sending = sent < request.size();
        pollfd ready{g_helperSocket, static_cast<short>(sending ? POLLOUT : POLLIN), 0};
        if (poll(&ready, 1, static_cast<int>(kBoxWaitPollMs)) <= 0) continue;
        const ssize_t n = sending ? send(g_helperSocket, request.data() + sent, request.size() - sent,
                                         MSG_NOSIGNAL | MSG_DONTWAIT)
                                  : recv(g_helperSocket, received + got, sizeof answer - got, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // A box whose own process ended is answered by its helper; one that went with its helper was not.
        if (n <= 0) return Asked::kGone;
        (sending ? sent : got) += static_cast<size_t>(n);
        if (got == sizeof answer) return Asked::kAnswered;
    }
}

int ShowThroughHelper(const std::string& text, const std::string& caption, unsigned type) {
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
    const int answer = UnseenAnswer(type);
    if (TermSignalPending()) return answer;
    WatchBoxProcess();
    SDL_Window* const focused = SDL_GetKeyboardFocus();
    const std::string request = BoxRequest(boxData);
    int32_t shown[2] = {-1, -1};  // what SDL_ShowMessageBox gave, and the button pressed
    bool closed = false;
    Asked asked = Asked::kGone;
    g_asking = true;
    // A helper that ended without an answer leaves the box to a new one, whether or not it had shown
    // it: nobody answered it. (Its box, if up, ends with it.)
    for (int tries = 0; tries < 2 && g_boxProcess; ++tries) {
        if (g_helperSocket < 0 && !SpawnBoxHelper()) break;
        asked = AskHelper(request, shown, closed);
        if (asked != Asked::kGone) break;
        EndBoxHelper();
        g_boxProcess->store(0);
        shown[0] = shown[1] = -1;
    }
    g_asking = false;
    g_windowClosedDuringBox = closed;
    // The window that had the keyboard takes it back, as from a box of its own.
    if (focused) SDL_RaiseWindow(focused);
    const bool wasUp = g_boxProcess && g_boxProcess->exchange(0) > 0;
    if (closed || TermSignalPending()) return answer;
    if (asked == Asked::kGone || (shown[0] != 0 && !wasUp)) {
        std::fprintf(stderr, "[%s] %s -> %s (no display to show it)\n", caption.c_str(), text.c_str(),
                     ButtonName(type, answer).c_str());
        return answer;
    }
    // No button: its window was closed.
    return shown[0] != 0 || shown[1] < 0 ? answer : shown[1];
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
    return ShowThroughHelper(text, caption, type);
}

}  // namespace

void RunBoxHelperIfStartedAsOne(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[0], kHelperName) != 0 || std::strcmp(argv[1], kHelperArgument) != 0) return;
    // Started as a helper by a player that had lost its first one: its socket's other end is the
    // player's, which started this process, and the shared page is a page. Anything else is a start
    // by hand, which the command line then refuses.
    struct stat socketState{}, pageState{};
    ucred peer{};
    socklen_t peerSize = sizeof peer;
    if (fstat(kSpawnedSocket, &socketState) != 0 || !S_ISSOCK(socketState.st_mode) ||
        getsockopt(kSpawnedSocket, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) != 0 || peer.pid != getppid() ||
        fstat(kSpawnedPage, &pageState) != 0 || !S_ISREG(pageState.st_mode) ||
        pageState.st_size != static_cast<off_t>(sizeof(std::atomic<pid_t>)))
        return;
    void* shared = mmap(nullptr, sizeof(std::atomic<pid_t>), PROT_READ | PROT_WRITE, MAP_SHARED, kSpawnedPage, 0);
    if (shared == MAP_FAILED) _exit(0);
    close(kSpawnedPage);
    g_boxProcess = static_cast<std::atomic<pid_t>*>(shared);
    pthread_atfork(nullptr, nullptr, OnForkChild);
    BecomeBoxHelper(kSpawnedSocket, peer.pid);
}

void StartBoxHelper() {
    if (g_helperSocket >= 0 || IsHeadless()) return;
    g_helperProgram = true;
    NoteOwnProgram();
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
        g_helperPid = helper;
        return;
    }
    close(ends[0]);
    close(g_boxPageFd);
    BecomeBoxHelper(ends[1], player);
}

void ReapEndedBoxHelper() {
    const pid_t helper = g_helperPid.load();
    if (helper <= 0 || !IsWindowThread() || g_asking) return;
    if (waitpid(helper, nullptr, WNOHANG) != helper) return;
    g_helperPid = 0;
    EndBoxHelper();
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

#include "platform/MessageBox.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/DialogUi.h"
#include "platform/Presenter.h"
#include "platform/Text.h"
#include "platform/Win.h"
#include "platform/Window.h"
#include "platform/WindowQueue.h"

namespace platform {

namespace {

// How often a headless box held up by its script looks for a termination signal.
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
// it: a termination signal ends that process, so that the player can close. Its id lives in a page
// shared with it, written by the child itself, where the signal handler can read it.
std::atomic<pid_t>* g_boxProcess = nullptr;
thread_local bool t_showingBox = false;

void OnForkChild() {
    if (!t_showingBox || !g_boxProcess) return;
    // The box is all this process does: Ctrl-C and the player's own signal end it.
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    g_boxProcess->store(getpid());
    // A signal that came before this process could be named: the box is answered already.
    if (TermSignalPending()) _exit(1);
}

void WatchBoxProcess() {
    static std::once_flag once;
    std::call_once(once, [] {
        void* page =
            mmap(nullptr, sizeof(std::atomic<pid_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) return;
        g_boxProcess = new (page) std::atomic<pid_t>(0);
        pthread_atfork(nullptr, nullptr, OnForkChild);
    });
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
    SDL_MessageBoxData box{flags, nullptr, caption.c_str(), text.c_str(),
                           static_cast<int>(data.size()), data.data(), nullptr};
    if (TermSignalPending()) return UnseenAnswer(type);
    WatchBoxProcess();
    int pressed = -1;
    t_showingBox = true;
    const int shown = SDL_ShowMessageBox(&box, &pressed);
    t_showingBox = false;
    const bool wasUp = g_boxProcess && g_boxProcess->exchange(0) > 0;
    const int answer = UnseenAnswer(type);
    if (TermSignalPending()) return answer;
    if (shown != 0 && !wasUp) {
        std::fprintf(stderr, "[%s] %s -> %d (no display to show it)\n", caption.c_str(), text.c_str(), answer);
        return answer;
    }
    // No button: its window was closed.
    return shown != 0 || pressed < 0 ? answer : pressed;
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
        std::fprintf(stderr, "[%s] %s -> %d\n", caption.c_str(), text.c_str(), result);
        return result;
    }
    // The report log is Shift-JIS; a terminal reads the box here.
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    return ShowWithSdl(text, caption, type);
}

}  // namespace

void EndShownMessageBox() {
    if (!g_boxProcess) return;
    const pid_t pid = g_boxProcess->load();
    if (pid > 0) kill(pid, SIGTERM);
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
            PresenterShowLastFrameAgain();
            return static_cast<LRESULT>(Answer(textSjis, captionSjis, type));
        });
        if (r != 0) return static_cast<int>(r);
    }
    // The window is gone or going: nobody sees the box.
    int answer = UnseenAnswer(type);
    std::fprintf(stderr, "[%s] %s -> %d\n", SjisToUtf8(captionSjis).c_str(), SjisToUtf8(textSjis).c_str(), answer);
    return answer;
}

}  // namespace platform

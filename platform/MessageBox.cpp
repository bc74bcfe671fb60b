#include "platform/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/Presenter.h"
#include "platform/Text.h"
#include "platform/Win.h"
#include "platform/WindowQueue.h"

namespace platform {

namespace {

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

// A box nobody can see takes the answer that changes nothing (a second start's "restart?" must
// not close the copy someone is playing).
int UnseenAnswer(unsigned type) {
    for (int id : {IDCANCEL, IDNO, IDIGNORE})
        for (const Button& b : ButtonsOf(type))
            if (b.id == id) return id;
    return IDOK;
}

int ShowWithSdl(const std::string& text, const std::string& caption, unsigned type) {
    auto buttons = ButtonsOf(type);
    size_t def = DefaultIndex(type, buttons.size());
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i) {
        Uint32 flags = 0;
        if (i == def) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (buttons[i].id == IDCANCEL || buttons[i].id == IDNO) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back({flags, buttons[i].id, buttons[i].label});
    }
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    unsigned icon = type & 0xF0;
    if (icon == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
    else if (icon == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
    SDL_MessageBoxData box{flags, nullptr, caption.c_str(), text.c_str(),
                           static_cast<int>(data.size()), data.data(), nullptr};
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0 || pressed < 0) {
        int answer = UnseenAnswer(type);
        std::fprintf(stderr, "[%s] %s -> %d (no display to show it)\n", caption.c_str(), text.c_str(), answer);
        return answer;
    }
    return pressed;
}

// Runs on the window thread, as a box on the screen does; a headless one only says what it showed.
int Answer(const std::string& textSjis, const std::string& captionSjis, unsigned type) {
    const std::string text = SjisToUtf8(textSjis);
    const std::string caption = SjisToUtf8(captionSjis);
    if (IsHeadless()) {
        int result = DefaultButtonResult(type);
        std::fprintf(stderr, "[%s] %s -> %d\n", caption.c_str(), text.c_str(), result);
        return result;
    }
    // The report log is Shift-JIS; a terminal reads the box here.
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    return ShowWithSdl(text, caption, type);
}

}  // namespace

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

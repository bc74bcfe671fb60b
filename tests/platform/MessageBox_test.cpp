#include "platform/MessageBox.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/DialogUi.h"
#include "platform/Presenter.h"
#include "platform/Win.h"
#include "platform/WindowQueue.h"

namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old) setenv(m_name, m_old->c_str(), 1);
        else unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

}  // namespace

// A box that cannot be shown (no display and no headless driver chosen) must not take its default
// button: for a second start's "restart?" question that would close the game someone is playing.
TEST(MessageBox, ABoxNobodyCanSeeTakesTheAnswerThatChangesNothing) {
    platform::ResetWindowQueueForTest();
    ScopedEnv driver("SDL_VIDEODRIVER", nullptr), display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr);
    struct Case {
        unsigned type;
        int answer;
    };
    const Case kCases[] = {
        {MB_YESNO, IDNO},
        {MB_OKCANCEL, IDCANCEL},
        {MB_YESNOCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE, IDIGNORE},
        {MB_OK | MB_ICONERROR, IDOK},
    };
    for (const Case& c : kCases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(platform::ShowMessageBox("Restart?", "Start", c.type), c.answer) << c.type;
        const std::string err = testing::internal::GetCapturedStderr();
        // A terminal user still reads what the box said.
        EXPECT_NE(err.find("[Start] Restart?"), std::string::npos) << err;
    }
}

// A copy that shows no window must not close another copy: its boxes take the answer that changes
// nothing unless the dialog script answers them, where Return is the default button and Escape and
// the close button the answer that changes nothing.
TEST(MessageBox, HeadlessBoxesChangeNothingUnlessTheScriptAnswersThem) {
    platform::ResetWindowQueueForTest();
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy"), script("PLAYER_DIALOG_SCRIPT", nullptr);
    struct Case {
        const char* script;
        unsigned type;
        int answer;
        const char* button;  // the answer as standard error names it
    };
    const Case kCases[] = {
        {"", MB_YESNO, IDNO, "No"},
        {"", MB_OKCANCEL, IDCANCEL, "Cancel"},
        {"", MB_OK | MB_ICONERROR, IDOK, "OK"},
        {"box\nkey Return\n", MB_YESNO, IDYES, "Yes"},
        {"box\nkey Return\n", MB_YESNO | MB_DEFBUTTON2, IDNO, "No"},
        {"box\nkey Escape\n", MB_YESNO, IDNO, "No"},
        {"box\nkey Escape\n", MB_YESNOCANCEL, IDCANCEL, "Cancel"},
        {"box\nkey Escape\n", MB_ABORTRETRYIGNORE, IDIGNORE, "Ignore"},
        {"box\nkey Return\n", MB_RETRYCANCEL, IDRETRY, "Retry"},
        {"box\nkey Escape\n", MB_OK, IDOK, "OK"},
        {"box\nclose\n", MB_OKCANCEL, IDCANCEL, "Cancel"},
        {"box\nclose\n", MB_YESNO | MB_DEFBUTTON2, IDNO, "No"},
        // Blocks for the dialogs are not the boxes' to take.
        {"dialog\nkey Return\n", MB_YESNO, IDNO, "No"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.script);
        platform::SetDialogScriptForTest(c.script);
        testing::internal::CaptureStderr();
        EXPECT_EQ(platform::ShowMessageBox("Restart?", "Start", c.type), c.answer) << c.type;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("[Start] Restart? -> ") + c.button + "\n");
    }
    // One block a box, in order, whatever dialogs come between.
    platform::SetDialogScriptForTest("box\nkey Return\ndialog\nkey Escape\nbox\nkey Escape\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::ShowMessageBox("Restart?", "Start", MB_YESNO), IDYES);
    EXPECT_EQ(platform::ShowMessageBox("Restart?", "Start", MB_YESNO), IDNO);
    EXPECT_EQ(platform::ShowMessageBox("Restart?", "Start", MB_YESNO), IDNO);
    testing::internal::GetCapturedStderr();
    platform::SetDialogScriptForTest("");
}

TEST(MessageBox, HeadlessBoxesGoToStandardErrorInUtf8) {
    platform::ResetWindowQueueForTest();
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy"), script("PLAYER_DIALOG_SCRIPT", nullptr);
    testing::internal::CaptureStderr();
    // "読み込み" and "エラー" in Shift-JIS.
    EXPECT_EQ(platform::ShowMessageBox("\x93\xC7\x82\xDD\x8D\x9E\x82\xDD", "\x83\x47\x83\x89\x81\x5B", MB_YESNO), IDNO);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC] "
                                                      "\xE8\xAA\xAD\xE3\x81\xBF\xE8\xBE\xBC\xE3\x81\xBF -> No\n");
}

// The window was made twice as large, and the frame shown before the renderer heard of it filled the
// old size: the picture under a box fills the window as it is now.
TEST(MessageBox, ThePictureUnderABoxFillsTheWindowAsItIsNow) {
    platform::ResetWindowQueueForTest();
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy"), script("PLAYER_DIALOG_SCRIPT", nullptr);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("box", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    platform::PresenterInit(window);
    // Left half red, right half blue.
    std::vector<uint32_t> frame(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) frame[y * 640 + x] = x < 320 ? 0xFF0000u : 0x0000FFu;
    platform::PresenterSubmitFrame(platform::FrameFormat::Xrgb8888, 640, 480, frame.data(), 640 * 4, false);
    platform::PresenterServe();
    SDL_SetWindowSize(window, 1280, 960);

    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::ShowMessageBox("Title.bmp", "Error", MB_OK), IDOK);
    testing::internal::GetCapturedStderr();
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    ASSERT_NE(shown, nullptr) << SDL_GetError();
    ASSERT_EQ(shown->w, 1280);
    auto pixel = [&](int x, int y) {
        uint32_t value = 0;
        std::memcpy(&value, static_cast<const uint8_t*>(shown->pixels) + y * shown->pitch + x * 4, 4);
        Uint8 r, g, b;
        SDL_GetRGB(value, shown->format, &r, &g, &b);
        return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    };
    EXPECT_EQ(pixel(600, 100), 0xFF0000u);
    EXPECT_EQ(pixel(700, 100), 0x0000FFu);
    EXPECT_EQ(pixel(1279, 959), 0x0000FFu);
    platform::PresenterShutdown();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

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

TEST(MessageBox, HeadlessBoxesGoToStandardErrorInUtf8WithTheirDefaultButton) {
    platform::ResetWindowQueueForTest();
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    testing::internal::CaptureStderr();
    // "読み込み" and "エラー" in Shift-JIS.
    EXPECT_EQ(platform::ShowMessageBox("\x93\xC7\x82\xDD\x8D\x9E\x82\xDD", "\x83\x47\x83\x89\x81\x5B", MB_YESNO), IDYES);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC] "
                                                      "\xE8\xAA\xAD\xE3\x81\xBF\xE8\xBE\xBC\xE3\x81\xBF -> 6\n");
}

#include "platform/DialogUi.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/Keyboard.h"
#include "platform/Window.h"
#include "platform/WindowQueue.h"
#include "support/ShownWindow.h"

namespace {

constexpr int kIdOk = 1, kIdCancel = 2;

// A dialog with two buttons that ends on either.
class TwoButtons : public platform::DialogClient {
public:
    TwoButtons() {
        m_view.width = 200;
        m_view.height = 80;
        m_view.items.push_back(Button(kIdOk, platform::DlgItemKind::DefaultButton, "Save", 10));
        m_view.items.push_back(Button(kIdCancel, platform::DlgItemKind::Button, "Cancel", 110));
    }
    static platform::DlgItem Button(int id, platform::DlgItemKind kind, const char* text, int x) {
        platform::DlgItem item;
        item.id = id;
        item.kind = kind;
        item.textSjis = text;
        item.x = x;
        item.y = 40;
        item.w = 80;
        item.h = 24;
        return item;
    }
    platform::DlgView& View() override { return m_view; }
    void OnCommand(int id, int) override {
        if (id == kIdOk || id == kIdCancel) m_result = id;
    }
    void OnEditChange(int) override {}
    void OnClose() override { m_result = kIdCancel; }
    bool Ended() const override { return m_result != 0; }
    int m_result = 0;

private:
    platform::DlgView m_view;
};

void PushKey(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = SDL_GetWindowID(platform::MainSdlWindow());
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&e);
}

}  // namespace

// F1 opens the replay-save dialog; the user lets go of it while the dialog is up. When the dialog
// closes the game must see F1 released, else it asks again at once.
TEST(DialogUi, AKeyLetGoWhileTheDialogIsUpIsReleasedForTheGame) {
    struct Case {
        const char* script;
        int result;
    };
    // Nobody sees a headless dialog: what the script leaves unanswered takes Cancel, not Save.
    const Case kCases[] = {{"dialog\nkey Escape\n", kIdCancel},
                           {"dialog\nkey Return\n", kIdOk},
                           {"", kIdCancel},
                           {"dialog\nframes 2\n", kIdCancel}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.script);
        platform::ResetKeyboardForTest();
        platform::ResetWindowQueueForTest();
        platform::InitWindowThread();
        ASSERT_TRUE(platform::CreateMainWindow(0, 0, 640, 480));
        platform::PumpWindowEvents();
        PushKey(SDL_KEYDOWN, SDLK_F1);
        platform::PumpWindowEvents();
        ASSERT_TRUE(platform::IsKeyDown(platform::VK_F1));

        PushKey(SDL_KEYUP, SDLK_F1);
        platform::SetDialogScriptForTest(c.script);
        TwoButtons dialog;
        EXPECT_TRUE(platform::RunDialog(dialog));
        EXPECT_EQ(dialog.m_result, c.result);
        EXPECT_FALSE(platform::IsKeyDown(platform::VK_F1));

        platform::SetDialogScriptForTest("");
        platform::PumpWindowEvents();
        platform::DestroyMainWindow();
        platform::ResetWindowQueueForTest();
    }
}

// The window's focus came and went a hundred times while a dialog was up, then its close came: the
// dialog takes the close, and the game then reads where the focus ended, once, and the close right
// after it, not a message for every change ahead of the close.
TEST(DialogUi, TheWindowsEventsWhileADialogIsUpReachTheGameAsTheLastOfEachKind) {
    ASSERT_TRUE(testsupport::ShowMainWindowWithNothingQueued(0, 0));
    auto push = [](Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(platform::MainSdlWindow());
        e.window.event = event;
        SDL_PushEvent(&e);
    };
    for (int round = 0; round < 100; ++round) {
        push(SDL_WINDOWEVENT_FOCUS_LOST);
        push(SDL_WINDOWEVENT_FOCUS_GAINED);
    }
    push(SDL_WINDOWEVENT_CLOSE);
    platform::SetDialogScriptForTest("dialog\nframes 20\nkey Return\n");
    TwoButtons dialog;
    EXPECT_TRUE(platform::RunDialog(dialog));
    EXPECT_EQ(dialog.m_result, kIdCancel) << "the close was not heard";
    platform::PumpWindowEvents();
    std::vector<std::pair<uint32_t, platform::WPARAM>> posted;
    for (platform::Msg m; platform::PeekWindowMessage(m);)
        if (m.message != WM_PAINT) posted.push_back({m.message, m.wParam});
    const std::vector<std::pair<uint32_t, platform::WPARAM>> expected{
        {WM_ACTIVATEAPP, 0}, {WM_ACTIVATEAPP, 1}, {WM_QUERYNEWPALETTE, 0}, {WM_CLOSE, 0}};
    EXPECT_EQ(posted, expected);

    platform::SetDialogScriptForTest("");
    platform::DestroyMainWindow();
    platform::ResetWindowQueueForTest();
}

// The first key or click after a dialog comes after what the window's events told while the dialog
// was up, as it came after them: the game reads the focus and the close first, whatever the event that
// wakes its wait.
TEST(DialogUi, TheFirstInputAfterADialogReachesTheGameAfterTheWindowsEventsOfTheDialogsTime) {
    struct Case {
        const char* name;
        Uint32 type;
        uint32_t message;
    };
    const Case kCases[] = {{"a key", SDL_KEYDOWN, WM_KEYDOWN}, {"a click", SDL_MOUSEBUTTONDOWN, WM_LBUTTONDOWN}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testsupport::ShowMainWindowWithNothingQueued(0, 0));
        const Uint32 id = SDL_GetWindowID(platform::MainSdlWindow());
        for (Uint8 event : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_CLOSE}) {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.windowID = id;
            e.window.event = event;
            SDL_PushEvent(&e);
        }
        platform::SetDialogScriptForTest("dialog\nframes 2\nkey Return\n");
        TwoButtons dialog;
        EXPECT_TRUE(platform::RunDialog(dialog));
        ASSERT_EQ(dialog.m_result, kIdCancel) << "the close was not heard";

        SDL_Event input{};
        input.type = c.type;
        if (c.type == SDL_KEYDOWN) {
            input.key.windowID = id;
            input.key.state = SDL_PRESSED;
            input.key.keysym.sym = SDLK_a;
            input.key.keysym.scancode = SDL_SCANCODE_A;
        } else {
            input.button.windowID = id;
            input.button.state = SDL_PRESSED;
            input.button.button = SDL_BUTTON_LEFT;
        }
        SDL_PushEvent(&input);
        // As the game's loop waits for its next message.
        platform::WaitWindowEvents(0);
        std::vector<uint32_t> posted;
        for (platform::Msg m; platform::PeekWindowMessage(m);)
            if (m.message != WM_PAINT) posted.push_back(m.message);
        const std::vector<uint32_t> expected{WM_ACTIVATEAPP, WM_ACTIVATEAPP, WM_QUERYNEWPALETTE, WM_CLOSE, c.message};
        EXPECT_EQ(posted, expected);

        platform::SetDialogScriptForTest("");
        platform::DestroyMainWindow();
        platform::ResetWindowQueueForTest();
    }
}

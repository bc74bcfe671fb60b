/*
 * Checks how SDL events become the table of Windows virtual keys that the game polls. Small
 * builders make the events by hand and pass them straight to KeyboardHandleEvent, so neither a
 * window nor SDL's event queue is involved. The keyboard state is shared by the whole process, so
 * the fixture clears it around each test. BeginInputPoll marks where one poll ends and the next
 * begins, which decides how long a short tap reads as held, and InputScriptStep feeds the same
 * table from a text script, one poll per call.
 */
#include "platform/Keyboard.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Apart from its neighbours' helpers where the tests are built in batches.
namespace keyboard_test {

using namespace platform;

namespace {

// Fields not set here stay zero, the window id among them. `state` is derived from the type so
// that the two cannot disagree.
SDL_Event Key(Uint32 type, SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}
SDL_Event Down(SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    return Key(SDL_KEYDOWN, sc, sym, mod, repeat);
}
SDL_Event Up(SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = KMOD_NONE) { return Key(SDL_KEYUP, sc, sym, mod); }

SDL_Event Mouse(Uint32 type, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    return e;
}

SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// Runs from one below the table to one past it, so a code outside the range has to read as not
// held. The result is in ascending order, and expected lists must be written that way.
std::vector<int> DownKeys() {
    std::vector<int> keys;
    for (int vk = -1; vk <= KEY_TABLE_SIZE; ++vk) {
        if (IsKeyDown(vk)) keys.push_back(vk);
    }
    return keys;
}

// Clearing on both sides keeps a key left down by a failed test from reaching the next one, and
// from leaking in from tests outside this fixture.
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { ResetKeyboardForTest(); }
    void TearDown() override { ResetKeyboardForTest(); }
};

}  // namespace

TEST_F(KeyboardTest, EventsBecomeVirtualKeys) {
    // `vks` lists every code the press sets, lowest first: a left Shift gives the shared VK_SHIFT
    // and then VK_LSHIFT.
    struct Case { SDL_Scancode sc; SDL_Keycode sym; Uint16 mod; std::vector<int> vks; };
    const Case kCases[] = {
        {SDL_SCANCODE_A, SDLK_a, 0, {'A'}},
        {SDL_SCANCODE_Q, SDLK_a, 0, {'A'}},                  // AZERTY: the letter follows the layout
        {SDL_SCANCODE_Z, SDLK_y, 0, {'Y'}},                  // QWERTZ
        {SDL_SCANCODE_1, SDLK_AMPERSAND, 0, {'1'}},          // AZERTY digit row: by position
        {SDL_SCANCODE_F, 0x0430, 0, {'F'}},                  // a Cyrillic letter: by position
        {SDL_SCANCODE_7, SDLK_7, 0, {'7'}},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, 0, {37}},
        {SDL_SCANCODE_UP, SDLK_UP, 0, {38}},
        {SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, {39}},
        {SDL_SCANCODE_DOWN, SDLK_DOWN, 0, {40}},
        {SDL_SCANCODE_F1, SDLK_F1, 0, {112}},
        {SDL_SCANCODE_F12, SDLK_F12, 0, {123}},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, 0, {32}},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, 0, {13}},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, {13}},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, {27}},
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0, {VK_SHIFT, VK_LSHIFT}},
        {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 0, {VK_SHIFT, VK_RSHIFT}},
        {SDL_SCANCODE_LCTRL, SDLK_LCTRL, 0, {VK_CONTROL, VK_LCONTROL}},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0, {VK_CONTROL, VK_RCONTROL}},
        {SDL_SCANCODE_LALT, SDLK_LALT, 0, {VK_MENU, VK_LMENU}},
        {SDL_SCANCODE_RALT, SDLK_RALT, 0, {VK_MENU, VK_RMENU}},
        {SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NUM, {VK_NUMPAD0 + 4}},
        {SDL_SCANCODE_KP_4, SDLK_KP_4, 0, {VK_LEFT}},          // Num Lock off: the cursor key
        {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 0, {VK_ADD}},
        {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 0, {VK_OEM_1}},
        {SDL_SCANCODE_SLASH, SDLK_SLASH, 0, {VK_OEM_2}},
        {SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, 0, {VK_OEM_4}},
        {SDL_SCANCODE_INTERNATIONAL3, 0, 0, {VK_OEM_5}},
        {SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, 0, {VK_APPS}},
    };
    for (const Case& c : kCases) {
        KeyboardHandleEvent(Down(c.sc, c.sym, c.mod));
        EXPECT_EQ(DownKeys(), c.vks) << SDL_GetScancodeName(c.sc);
        // The release clears what the press set, even if the layout says otherwise by then.
        KeyboardHandleEvent(Up(c.sc, SDLK_UNKNOWN, c.mod ^ KMOD_NUM));
        // Keypad 4 pressed with Num Lock on sets VK_NUMPAD0 + 4, and its release arrives with Num
        // Lock off. Working the code out anew from the release would clear VK_LEFT and leave the
        // numpad code stuck, so the release has to go by what the scancode set.
        EXPECT_EQ(DownKeys(), std::vector<int>{}) << SDL_GetScancodeName(c.sc);
    }
}

TEST_F(KeyboardTest, SharedCodesStayDownWhileAnyKeyHoldsThem) {
    KeyboardHandleEvent(Down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT));
    KeyboardHandleEvent(Down(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT));
    KeyboardHandleEvent(Up(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT));
    // The left Shift's own code is cleared, while the shared one stays because the right Shift
    // still holds it.
    EXPECT_EQ(DownKeys(), (std::vector<int>{VK_SHIFT, VK_RSHIFT}));

    // Here two physical keys share their only code, so it must outlast the first release and go
    // with the second.
    KeyboardHandleEvent(Down(SDL_SCANCODE_RETURN, SDLK_RETURN));
    KeyboardHandleEvent(Down(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER));
    KeyboardHandleEvent(Up(SDL_SCANCODE_RETURN, SDLK_RETURN));
    EXPECT_TRUE(IsKeyDown(VK_RETURN));
    KeyboardHandleEvent(Up(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER));
    EXPECT_FALSE(IsKeyDown(VK_RETURN));
}

TEST_F(KeyboardTest, MouseButtonsAndFocusLoss) {
    const struct { Uint8 button; int vk; } kButtons[] = {
        {SDL_BUTTON_LEFT, VK_LBUTTON}, {SDL_BUTTON_RIGHT, VK_RBUTTON}, {SDL_BUTTON_MIDDLE, VK_MBUTTON},
        {SDL_BUTTON_X1, VK_XBUTTON1}, {SDL_BUTTON_X2, VK_XBUTTON2},
    };
    for (const auto& b : kButtons) {
        KeyboardHandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, b.button));
        EXPECT_TRUE(IsKeyDown(b.vk));
        KeyboardHandleEvent(Mouse(SDL_MOUSEBUTTONUP, b.button));
        EXPECT_FALSE(IsKeyDown(b.vk));
    }

    KeyboardHandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
    KeyboardHandleEvent(Down(SDL_SCANCODE_Z, SDLK_z));
    KeyboardHandleEvent(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    // Gaining the focus clears nothing; only losing it lets go of mouse buttons and keys together.
    EXPECT_EQ(DownKeys(), (std::vector<int>{VK_LBUTTON, 'Z'}));
    KeyboardHandleEvent(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_EQ(DownKeys(), std::vector<int>{});
    // A release that arrives after the focus came back finds nothing to clear.
    KeyboardHandleEvent(Up(SDL_SCANCODE_Z, SDLK_z));
    EXPECT_EQ(DownKeys(), std::vector<int>{});
}

TEST_F(KeyboardTest, EscapeWithoutRepeatIsTheCloseRequest) {
    KeyboardHandleEvent(Down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, 1));
    EXPECT_FALSE(KeyboardTakeCloseRequest()) << "an auto-repeat alone asks nothing";
    KeyboardHandleEvent(Down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE));
    // A repeat after the real press must neither withdraw the request nor add a second one.
    KeyboardHandleEvent(Down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, 1));
    EXPECT_TRUE(IsKeyDown(platform::VK_ESCAPE));
    EXPECT_TRUE(KeyboardTakeCloseRequest());
    EXPECT_FALSE(KeyboardTakeCloseRequest()) << "one press, one request";
    KeyboardHandleEvent(Up(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE));
    EXPECT_FALSE(IsKeyDown(platform::VK_ESCAPE));
}

// A press from the window that came and went between two polls, with no read seeing it held, reads
// as held from the next poll until the one after; every read in between agrees. Steps: '|' a poll
// and a read after it, '?' a read between polls, 'd'/'u'/'r' the arrow key Down pressed, let go and
// auto-repeated, 's'/'S' the left Shift pressed and let go, 'b'/'B' the left button pressed and let
// go, 'f' the window losing the focus. The reads give '1' held, '0' not.
TEST_F(KeyboardTest, APressThatCameAndWentUnseenReadsAsHeldUntilThePollAfterTheNext) {
    // `reads` holds one digit for each '|' and each '?' in `steps`, in order.
    struct Case {
        const char* name;
        const char* steps;
        int vk;
        const char* reads;
    };
    // In "|du?|?|" the first poll reads 0, and so does the read after the tap, as its poll has not
    // begun. The next poll and the read inside it give 1, the last poll 0: "00110". In "|d?u||"
    // the middle read has already seen the press, so the release takes effect at the next poll.
    const Case kCases[] = {
        {"a tap between polls", "|du|||", VK_DOWN, "0100"},
        {"a tap read twice in its poll", "|du|??|", VK_DOWN, "01110"},
        {"a tap read before its poll", "|du?|?|", VK_DOWN, "00110"},
        {"two taps between polls, one held poll", "|dudu||", VK_DOWN, "010"},
        {"a press held over a poll", "|d|u||", VK_DOWN, "0100"},
        {"a press a read saw held", "|d?u||", VK_DOWN, "0100"},
        {"a second tap after a press a read saw held", "|d?udu||", VK_DOWN, "0110"},
        {"an auto-repeat is no new press", "|d|ru||", VK_DOWN, "0100"},
        {"a tap the focus loss let go", "|duf||", VK_DOWN, "000"},
        {"the left Shift's tap holds the shared Shift", "|sS||", VK_SHIFT, "010"},
        {"a click between polls", "|bB||", VK_LBUTTON, "010"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The fixture clears the state only once per test, so each case has to start from an empty
        // table itself.
        ResetKeyboardForTest();
        std::string reads;
        for (const char* step = c.steps; *step; ++step) {
            switch (*step) {
            // A poll reads the key at once, which is why this case runs on into the next.
            case '|': BeginInputPoll(); [[fallthrough]];
            case '?': reads += IsKeyDown(c.vk) ? '1' : '0'; break;
            case 'd': KeyboardHandleEvent(Down(SDL_SCANCODE_DOWN, SDLK_DOWN)); break;
            case 'u': KeyboardHandleEvent(Up(SDL_SCANCODE_DOWN, SDLK_DOWN)); break;
            case 'r': KeyboardHandleEvent(Down(SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, 1)); break;
            case 's': KeyboardHandleEvent(Down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT)); break;
            case 'S': KeyboardHandleEvent(Up(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT)); break;
            case 'b': KeyboardHandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT)); break;
            case 'B': KeyboardHandleEvent(Mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT)); break;
            case 'f': KeyboardHandleEvent(Window(SDL_WINDOWEVENT_FOCUS_LOST)); break;
            // A mistyped step ends the test rather than being passed over.
            default: FAIL() << "no step " << *step;
            }
        }
        EXPECT_EQ(reads, c.reads);
    }
}

TEST_F(KeyboardTest, ScriptFeedsTheTablePerPoll) {
    // The lines are not in poll order: those for poll 3 stand after those for poll 12. Polls count
    // from 0, and lines for the same poll take effect in the order written.
    const char* script =
        "# press Escape from the 10th poll on\n"
        "10 down 27\n"
        "\n"
        "12 up 27   # let go\n"
        "3 down 90\n"
        "3 up 90\n"          // pressed and released within one poll: the order holds
        "5 down 37\n"
        "7 up 37\n";
    ASSERT_TRUE(SetInputScriptForTest(script));
    std::vector<int> escapeDown, leftDown, closes;
    for (int poll = 0; poll < 14; ++poll) {
        // The poll begins first, then its script lines apply, then the reads follow, so a key
        // pressed at poll 10 already reads as held in poll 10.
        BeginInputPoll();
        InputScriptStep();
        if (IsKeyDown(platform::VK_ESCAPE)) escapeDown.push_back(poll);
        if (IsKeyDown(VK_LEFT)) leftDown.push_back(poll);
        if (KeyboardTakeCloseRequest()) closes.push_back(poll);
        // Code 90 goes down and up within the step of poll 3, before the read. Taken in the other
        // order, the key would stay down from then on.
        EXPECT_FALSE(IsKeyDown('Z'));
    }
    // Down at 10 and up at 12 means held in polls 10 and 11, while the close request is taken
    // once, at 10.
    EXPECT_EQ(escapeDown, (std::vector<int>{10, 11}));
    EXPECT_EQ(leftDown, (std::vector<int>{5, 6}));
    EXPECT_EQ(closes, std::vector<int>{10});
}

TEST_F(KeyboardTest, ScriptLinesThatMakeNoSenseAreSkipped) {
    testing::internal::CaptureStderr();
    // Only the first and the last line are valid. One bad line makes the result false, yet the
    // good ones are kept: poll 0 releases 65, which is not held, and poll 1 presses it, leaving
    // 'A' down.
    EXPECT_FALSE(SetInputScriptForTest("1 down 65\n-1 down 66\n2 press 67\n2 down 256\n2 down x\n2 down 68 9\n"
                                       "99999999999999999999 down 69\n0 up 65\n"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
    // Three steps play polls 0 to 2, far enough for the bad lines meant for poll 2 to show up if
    // one had been accepted.
    for (int poll = 0; poll < 3; ++poll) InputScriptStep();
    EXPECT_EQ(DownKeys(), std::vector<int>{'A'});
}

TEST_F(KeyboardTest, ScriptComesFromTheEnvironment) {
    const std::string path = testing::TempDir() + "keyboard_script.txt";
    FILE* fp = std::fopen(path.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    std::fputs("1 down 32\n", fp);
    std::fclose(fp);
    // Set after the fixture's reset and before the first step, so the script has to be picked up
    // when stepping starts and not when the program does.
    setenv("PLAYER_INPUT_SCRIPT", path.c_str(), 1);
    // This step plays poll 0, for which the script has nothing; Space goes down with the second
    // step, poll 1.
    InputScriptStep();
    EXPECT_FALSE(IsKeyDown(VK_SPACE));
    InputScriptStep();
    EXPECT_TRUE(IsKeyDown(VK_SPACE));
    // The environment outlives the test, and a later one that steps without a script of its own
    // would otherwise look for this file.
    unsetenv("PLAYER_INPUT_SCRIPT");
    std::remove(path.c_str());
}

}  // namespace keyboard_test

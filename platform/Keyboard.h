// The key table: which Windows virtual keys (and mouse buttons) are down now. The window thread
// writes it from SDL events; the game side reads it at any time without locking. Headless runs
// can feed it from an input script, one step per input poll.
//
// The game reads a key as it is at the moment it asks, and a tap outlasts a frame; but the window
// thread may take both halves of a tap between two polls. So a press from the window that came and
// went unseen by any read reads as held from the next poll until the one after.
#pragma once
#include <cstdint>
#include <string>

union SDL_Event;

namespace platform {

// Windows virtual-key codes the game code names. In this namespace so that they never collide
// with a window header's own copy of a constant.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_XBUTTON1 = 0x05;
constexpr int VK_XBUTTON2 = 0x06;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_CLEAR = 0x0C;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_F13 = 0x7C;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;
constexpr int VK_OEM_1 = 0xBA;       // ;:
constexpr int VK_OEM_PLUS = 0xBB;    // =+
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;
constexpr int VK_OEM_2 = 0xBF;       // /?
constexpr int VK_OEM_3 = 0xC0;       // `~
constexpr int VK_OEM_4 = 0xDB;       // [{
constexpr int VK_OEM_5 = 0xDC;       // \|
constexpr int VK_OEM_6 = 0xDD;       // ]}
constexpr int VK_OEM_7 = 0xDE;       // '"
constexpr int VK_OEM_102 = 0xE2;     // the extra key beside left shift (ISO), ro on Japanese boards

constexpr int KEY_TABLE_SIZE = 256;

// True while the key is down (GetAsyncKeyState's high bit), and from a poll to the next after a
// press that came and went unseen. Codes outside 0..255 are never down.
bool IsKeyDown(int vk);

// Game side, at the start of every input poll (once a frame), before the keys are read.
void BeginInputPoll();

// Window thread, for every SDL event: key down/up (auto-repeat keeps the key down), mouse buttons,
// and focus loss (every key is let go).
void KeyboardHandleEvent(const SDL_Event& event);

// True once for every press of Escape that was not an auto-repeat (from SDL or the input script)
// since the last call: the window thread turns it into its close request.
bool KeyboardTakeCloseRequest();

// Input script (PLAYER_INPUT_SCRIPT): lines "FRAME down VK" / "FRAME up VK", '#' starts a
// comment; malformed lines are reported on standard error and skipped. Called once per input
// poll: applies the events of the current poll, then counts it. The first call reads the file
// the environment names; without one it does nothing.
void InputScriptStep();

// The number of the input poll last made (its script frame); -1 before the first.
long long InputScriptFrame();

// Tests.
void SetKeyDownForTest(int vk, bool down);
// Installs a script from its text (as the file would hold it); false when a line was malformed
// (such lines are reported on standard error and skipped). The poll count starts again at 0.
bool SetInputScriptForTest(const std::string& text);
void ResetKeyboardForTest();

}  // namespace platform

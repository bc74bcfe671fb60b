/*
 * Merges window keyboard events, mouse buttons and a scripted input source into one table of
 * Windows virtual keys that readers query without a lock. Window events and script steps change
 * per-source state under g_writeMutex, then Refresh recomputes the affected table entry from every
 * source, so one source letting go cannot release a key another still holds. Presses too short for
 * a reader to see are marked and turned by BeginInputPoll into a tap lasting until the next poll.
 * InputScriptStep counts its own calls, and that count is the clock script events are timed by.
 * Escape additionally raises a close request, which is collected separately.
 */
#include "platform/Keyboard.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace platform {

namespace {

// What the game side reads: one byte per virtual key, written whole under g_writeMutex.
std::array<std::atomic<uint8_t>, KEY_TABLE_SIZE> g_keyTable{};
constexpr uint8_t kHeldNow = 1;  // a source holds the key
constexpr uint8_t kTapped = 2;   // a tap read as held until the next poll
// A press from the window that no read has seen held yet: set under g_writeMutex, cleared by a
// read that sees the key held and by every poll.
std::array<std::atomic<bool>, KEY_TABLE_SIZE> g_unreadPress{};
std::atomic<bool> g_closeRequest{false};

// Guards the per-source arrays below and the recomputing of g_keyTable. Where g_scriptMutex is
// needed as well, that one is taken first; the opposite order could deadlock with InputScriptStep.
std::mutex g_writeMutex;
// Per physical key, the virtual keys its press set (a specific and a generic code at most), so the
// release clears what the press set even if the layout changed in between.
struct HeldKey {
    // 0 stands for no key, both in an idle entry and for a physical key without a virtual code.
    uint8_t vk = 0;
    uint8_t generic = 0;
};
std::array<HeldKey, SDL_NUM_SCANCODES> g_held{};
std::array<bool, KEY_TABLE_SIZE> g_mouseDown{};
// Set by the script and by SetKeyDownForTest. Losing the focus leaves it alone, so a scripted run
// keeps its keys in an unfocused window.
std::array<bool, KEY_TABLE_SIZE> g_scriptDown{};
std::array<bool, KEY_TABLE_SIZE> g_tapped{};

// Recomputes one virtual key from every source that can hold it (lock held).
void Refresh(int vk) {
    // Callers pass 0 for an unused code. Without this check 0 would match every idle entry of
    // g_held and read as held.
    if (vk <= 0 || vk >= KEY_TABLE_SIZE) return;
    bool down = g_mouseDown[vk] || g_scriptDown[vk];
    // Several physical keys can share a code: with both Shift keys down, releasing the left one
    // still finds VK_SHIFT in the right one's entry, so it stays down.
    for (size_t i = 0; i < g_held.size() && !down; ++i) {
        if (g_held[i].vk == vk || g_held[i].generic == vk) down = true;
    }
    g_keyTable[vk].store((down ? kHeldNow : 0) | (g_tapped[vk] ? kTapped : 0));
}

// A new press from the window, not an auto-repeat (lock held).
void NotePress(uint8_t vk) {
    if (vk) g_unreadPress[vk].store(true);
}

// Keys other than letters and digits, by position (what Windows reports on a US or Japanese board).
int VkFromScancode(SDL_Scancode sc, bool numLock) {
    // Reached for a letter key when the layout gives no Latin letter, as a Cyrillic one does; the
    // key then counts by its US position.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
    // SDL numbers 0 after 9, while the character '0' comes before '1', so it cannot join the range
    // above.
    if (sc == SDL_SCANCODE_0) return '0';
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return VK_F13 + (sc - SDL_SCANCODE_F13);
    // Number pad: digits with Num Lock on, the cursor block's codes with it off.
    static const struct { SDL_Scancode sc; int on; int off; } kPad[] = {
        {SDL_SCANCODE_KP_0, VK_NUMPAD0 + 0, VK_INSERT}, {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, VK_END},
        {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2, VK_DOWN},   {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3, VK_NEXT},
        {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4, VK_LEFT},   {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5, VK_CLEAR},
        {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6, VK_RIGHT},  {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7, VK_HOME},
        {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8, VK_UP},     {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9, VK_PRIOR},
        {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, VK_DELETE},
    };
    for (const auto& p : kPad) {
        // Num Lock matters at the press alone, since the release goes by what g_held recorded. Pad
        // 7 pressed with Num Lock on and let go with it off still releases VK_NUMPAD7, not
        // VK_HOME.
        if (p.sc == sc) return numLock ? p.on : p.off;
    }
    switch (sc) {
    case SDL_SCANCODE_RETURN: return VK_RETURN;
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_LSHIFT: return VK_LSHIFT;
    case SDL_SCANCODE_RSHIFT: return VK_RSHIFT;
    case SDL_SCANCODE_LCTRL: return VK_LCONTROL;
    case SDL_SCANCODE_RCTRL: return VK_RCONTROL;
    case SDL_SCANCODE_LALT: return VK_LMENU;
    case SDL_SCANCODE_RALT: return VK_RMENU;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    case SDL_SCANCODE_INTERNATIONAL1: return VK_OEM_102;  // Japanese ro
    case SDL_SCANCODE_INTERNATIONAL3: return VK_OEM_5;    // Japanese yen
    default: return 0;
    }
}

// The side-neutral code that goes down together with a left or right modifier, or 0 for keys that
// have none.
int GenericOf(int vk) {
    switch (vk) {
    case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU: case VK_RMENU: return VK_MENU;
    default: return 0;
    }
}

int VkFromKey(const SDL_Keysym& key) {
    // Letters and digits follow the layout, as Windows maps them.
    if (key.sym >= SDLK_a && key.sym <= SDLK_z) return 'A' + (key.sym - SDLK_a);
    if (key.sym >= SDLK_0 && key.sym <= SDLK_9) return '0' + (key.sym - SDLK_0);
    return VkFromScancode(key.scancode, (key.mod & KMOD_NUM) != 0);
}

int VkFromMouseButton(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return VK_LBUTTON;
    case SDL_BUTTON_RIGHT: return VK_RBUTTON;
    case SDL_BUTTON_MIDDLE: return VK_MBUTTON;
    case SDL_BUTTON_X1: return VK_XBUTTON1;
    case SDL_BUTTON_X2: return VK_XBUTTON2;
    default: return 0;
    }
}

// Forgets what the window reported, unread presses and taps included, so a press from before the
// focus loss cannot surface at a later poll. Refresh runs after all the sources are cleared; keys
// held by the script come out of it still down.
void ClearPhysicalKeys() {
    std::lock_guard lock(g_writeMutex);
    g_held.fill(HeldKey{});
    g_mouseDown.fill(false);
    g_tapped.fill(false);
    for (int vk = 0; vk < KEY_TABLE_SIZE; ++vk) {
        g_unreadPress[vk].store(false);
        Refresh(vk);
    }
}

// --- input script ---

struct ScriptEvent {
    // The InputScriptStep call, counted from 0 since the script was installed, at which the event
    // takes effect.
    long long frame = 0;
    bool down = false;
    int vk = 0;
};

// Guards the script state below.
std::mutex g_scriptMutex;
bool g_inputScriptLoaded = false;
std::vector<ScriptEvent> g_script;
// Index of the first event not yet applied; it only moves forward, which relies on g_script being
// sorted by frame.
size_t g_scriptNext = 0;
long long g_pollCount = 0;

// Parses the script; malformed lines are reported on standard error and skipped.
bool ParseScript(std::istream& in, std::vector<ScriptEvent>& out) {
    bool ok = true;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string frame, action, code, extra;
        if (!(words >> frame)) continue;  // blank or comment only
        words >> action >> code;
        ScriptEvent e;
        char* end = nullptr;
        errno = 0;
        e.frame = std::strtoll(frame.c_str(), &end, 10);
        // A word such as "12x" leaves end on the 'x' and is refused. errno is cleared beforehand
        // because strtoll reports overflow through it and does not reset it on success.
        bool good = !frame.empty() && *end == 0 && errno == 0 && e.frame >= 0;
        long vk = 0;
        if (good) {
            errno = 0;
            vk = std::strtol(code.c_str(), &end, 10);
            good = !code.empty() && *end == 0 && errno == 0 && vk > 0 && vk < KEY_TABLE_SIZE;
        }
        // A line is exactly three words: "30 down 13" presses key 13 at frame 30, while a fourth
        // word spoils it.
        good = good && (action == "down" || action == "up") && !(words >> extra);
        if (!good) {
            std::fprintf(stderr, "input script: line %d ignored: %s\n", lineNo, line.c_str());
            ok = false;
            continue;
        }
        e.down = action == "down";
        e.vk = static_cast<int>(vk);
        out.push_back(e);
    }
    // Events of one poll keep their written order.
    std::stable_sort(out.begin(), out.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return ok;
}

// The caller holds g_scriptMutex. An empty list also counts as loaded, so without a script the
// environment is looked at once and not at every step.
void InstallScript(std::vector<ScriptEvent> events) {
    g_script = std::move(events);
    g_scriptNext = 0;
    g_pollCount = 0;
    g_inputScriptLoaded = true;
}

void LoadScriptFromEnvironment() {
    std::vector<ScriptEvent> events;
    const char* path = std::getenv("PLAYER_INPUT_SCRIPT");
    if (path && *path) {
        std::ifstream in(path);
        if (!in) std::fprintf(stderr, "input script: cannot open %s\n", path);
        else ParseScript(in, events);
    }
    InstallScript(std::move(events));
}

}  // namespace

bool IsKeyDown(int vk) {
    if (vk < 0 || vk >= KEY_TABLE_SIZE) return false;
    const uint8_t state = g_keyTable[vk].load();
    // Seeing the key held uses up the press, so the next poll makes no tap of it. A read that sees
    // just the tap bit leaves the mark, which may belong to a newer press.
    if (state & kHeldNow) g_unreadPress[vk].store(false);
    return state != 0;
}

void BeginInputPoll() {
    std::lock_guard lock(g_writeMutex);
    for (int vk = 1; vk < KEY_TABLE_SIZE; ++vk) {
        // Example: a key goes down and up between two polls with no read. Its entry is back at 0
        // but the mark is set, so this poll stores kTapped and IsKeyDown says true; the next poll
        // finds no mark and returns the entry to 0. A key still held needs no tap, and its mark is
        // dropped.
        const bool tapped = g_unreadPress[vk].exchange(false) && !(g_keyTable[vk].load() & kHeldNow);
        // Skips the scan of all physical keys in Refresh for the many codes whose tap state is
        // unchanged.
        if (tapped == g_tapped[vk]) continue;
        g_tapped[vk] = tapped;
        Refresh(vk);
    }
}

void KeyboardHandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        SDL_Scancode sc = event.key.keysym.scancode;
        if (sc <= SDL_SCANCODE_UNKNOWN || sc >= SDL_NUM_SCANCODES) return;
        std::lock_guard lock(g_writeMutex);
        HeldKey& held = g_held[sc];
        // Copied because a release wipes the entry, and the codes it held must still be refreshed
        // below.
        HeldKey before = held;
        if (event.type == SDL_KEYDOWN) {
            // An auto-repeat finds the entry filled and keeps the codes of the first press, so it
            // neither translates again nor marks a new press.
            if (!held.vk) {
                int vk = VkFromKey(event.key.keysym);
                held.vk = static_cast<uint8_t>(vk);
                held.generic = static_cast<uint8_t>(GenericOf(vk));
                NotePress(held.vk);
                NotePress(held.generic);
            }
            // Holding Escape down asks for one close, not one per repeat.
            if (held.vk == VK_ESCAPE && !event.key.repeat) g_closeRequest.store(true);
        } else {
            held = HeldKey{};
        }
        for (int vk : {before.vk, before.generic, held.vk, held.generic}) Refresh(vk);
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int vk = VkFromMouseButton(event.button.button);
        if (!vk) return;
        std::lock_guard lock(g_writeMutex);
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        if (down && !g_mouseDown[vk]) NotePress(static_cast<uint8_t>(vk));
        g_mouseDown[vk] = down;
        Refresh(vk);
        return;
    }
    case SDL_WINDOWEVENT:
        // Keys released while another window has the focus never reach us.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ClearPhysicalKeys();
        return;
    default:
        return;
    }
}

// Taking clears the request; several made before one take count as one.
bool KeyboardTakeCloseRequest() { return g_closeRequest.exchange(false); }

void InputScriptStep() {
    std::lock_guard scriptLock(g_scriptMutex);
    if (!g_inputScriptLoaded) LoadScriptFromEnvironment();
    // Looked at first without g_writeMutex, so a step with nothing due does not hold up the
    // window's events.
    if (g_scriptNext < g_script.size() && g_script[g_scriptNext].frame <= g_pollCount) {
        std::lock_guard lock(g_writeMutex);
        // Applies everything due in written order. A down and an up of one key at the same frame
        // leave it released, and script presses set no unread mark, so a scripted tap needs its up
        // at a later frame.
        for (; g_scriptNext < g_script.size() && g_script[g_scriptNext].frame <= g_pollCount; ++g_scriptNext) {
            const ScriptEvent& e = g_script[g_scriptNext];
            if (e.down && !g_scriptDown[e.vk] && e.vk == VK_ESCAPE) g_closeRequest.store(true);
            g_scriptDown[e.vk] = e.down;
            Refresh(e.vk);
        }
    }
    ++g_pollCount;
}

long long InputScriptFrame() {
    std::lock_guard scriptLock(g_scriptMutex);
    // The frame the latest step handled; -1 before the first step.
    return g_pollCount - 1;
}

// Shares the script's array, so a script event for the same key overrides it and a focus loss does
// not. It raises no close request, even for Escape.
void SetKeyDownForTest(int vk, bool down) {
    if (vk <= 0 || vk >= KEY_TABLE_SIZE) return;
    std::lock_guard lock(g_writeMutex);
    g_scriptDown[vk] = down;
    Refresh(vk);
}

// The well-formed lines are installed even when the result is false.
bool SetInputScriptForTest(const std::string& text) {
    std::istringstream in(text);
    std::vector<ScriptEvent> events;
    bool ok = ParseScript(in, events);
    std::lock_guard scriptLock(g_scriptMutex);
    InstallScript(std::move(events));
    return ok;
}

void ResetKeyboardForTest() {
    {
        std::lock_guard scriptLock(g_scriptMutex);
        g_script.clear();
        g_scriptNext = 0;
        g_pollCount = 0;
        // The next InputScriptStep reads the environment again.
        g_inputScriptLoaded = false;
    }
    std::lock_guard lock(g_writeMutex);
    g_held.fill(HeldKey{});
    g_mouseDown.fill(false);
    g_scriptDown.fill(false);
    g_tapped.fill(false);
    // With every source emptied, zero is what Refresh would compute for each key.
    for (auto& k : g_keyTable) k.store(0);
    for (auto& p : g_unreadPress) p.store(false);
    g_closeRequest.store(false);
}

}  // namespace platform

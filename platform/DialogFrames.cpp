#include "platform/DialogFrames.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace platform {

namespace {

// Ctrl, Shift and Alt, either side: the toolkit knows no more.
uint16_t ShownMods(uint16_t mods) {
    uint16_t shown = 0;
    if (mods & KMOD_CTRL) shown |= KMOD_CTRL;
    if (mods & KMOD_SHIFT) shown |= KMOD_SHIFT;
    if (mods & KMOD_ALT) shown |= KMOD_ALT;
    return shown;
}

// Keys the toolkit reads only as modifiers.
bool IsModifierKey(int scancode) {
    return (scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI) || scancode == SDL_SCANCODE_MODE ||
           scancode == SDL_SCANCODE_CAPSLOCK;
}

// Return and Escape answer the dialog; the toolkit never sees them.
bool IsAnswerKey(const DlgInput& key) {
    return key.keycode == SDLK_RETURN || key.keycode == SDLK_KP_ENTER || key.keycode == SDLK_ESCAPE;
}

// What goes to the box with the keyboard.
bool IsTyped(const DlgInput& in) {
    return in.kind == DlgInputKind::KeyDown || in.kind == DlgInputKind::KeyUp || in.kind == DlgInputKind::Text ||
           in.kind == DlgInputKind::Composition;
}

// A key down followed by its character (SDL queues them together).
bool HasCharacter(const DlgInput* next) { return next && next->kind == DlgInputKind::Text; }

// What the frame has taken so far.
struct Taken {
    bool composing = false;         // a composition is in progress: it takes the keys
    bool drawn = false;             // a key, character or button that acts when the frame is drawn
    bool chars = false;             // characters for the edit box
    bool keyPress = false;          // a key the toolkit acts on itself, not through a character
    uint16_t pressMods = 0;         // Ctrl, Shift and Alt at that key's press
    std::vector<int> pressed;       // those keys
    std::vector<int> released;      // keys the toolkit saw go up
    bool button = false;            // a mouse button went down or up
};

bool Has(const std::vector<int>& keys, int scancode) {
    return std::find(keys.begin(), keys.end(), scancode) != keys.end();
}

// The keys the dialog acts on itself as they are read.
bool IsDialogKey(const Taken& f, const DlgInput& key, bool editFocused) {
    if (key.kind != DlgInputKind::KeyDown || f.composing) return false;
    if (IsAnswerKey(key)) return !key.repeat;
    switch (key.keycode) {
    case SDLK_TAB: return true;
    case SDLK_UP:
    case SDLK_DOWN:
    case SDLK_LEFT:
    case SDLK_RIGHT:
    case SDLK_SPACE: return !editFocused;  // an edit box's own caret keys and character
    default: return false;
    }
}

// A key the toolkit acts on by its press (Backspace, the caret keys, Ctrl+A ...), not by a character.
bool IsToolkitPress(const DlgInput& key, const DlgInput* next) {
    return key.kind == DlgInputKind::KeyDown && !key.repeat && !IsModifierKey(key.scancode) && !HasCharacter(next);
}

// Whether the frame takes the input after what it took, or ends before it: only where the toolkit
// would otherwise lose something or take it out of order.
bool Takes(const Taken& f, const DlgInput& in, const DlgInput* next, bool editFocused) {
    switch (in.kind) {
    case DlgInputKind::KeyDown:
    case DlgInputKind::KeyUp: {
        if (IsDialogKey(f, in, editFocused)) return !f.drawn;  // Return acts after the text before it
        if (IsAnswerKey(in) || f.composing) return true;        // nothing acts on it
        // The modifiers the toolkit is shown with this key, and keeps for the frame's keys and text.
        const uint16_t mods = ShownMods(in.mods);
        if (f.keyPress && mods != f.pressMods) return false;
        if (f.chars && (mods & KMOD_CTRL) && !(mods & KMOD_ALT)) return false;  // Ctrl would drop the text
        if (in.kind == DlgInputKind::KeyUp)  // a press let go in its own frame would not be seen
            return !Has(f.pressed, in.scancode);
        // A key's character goes with it; the toolkit would take it before the keys already taken.
        if (HasCharacter(next)) return !f.keyPress;
        if (!IsToolkitPress(in, next)) return true;
        // A key pressed again after its release in the frame would be seen held all along, and
        // pressed once. The toolkit takes a frame's keys after its characters, and each character is a
        // change of its own, checked before the next key acts.
        return !Has(f.released, in.scancode) && !f.chars;
    }
    case DlgInputKind::Text: return !f.keyPress;
    case DlgInputKind::PointerMove:
    case DlgInputKind::Wheel:
    case DlgInputKind::ButtonUp: return !f.button;  // a button is seen where it went down or up
    // A press on a control drawn before the edit box takes the focus from it before it reads what
    // was typed into it in that frame.
    case DlgInputKind::ButtonDown: return !f.button && !f.chars && !f.keyPress;
    default: return true;
    }
}

// Notes what the frame took; true when the frame ends after it.
bool Note(Taken& f, const DlgInput& in, const DlgInput* next, bool editFocused) {
    switch (in.kind) {
    case DlgInputKind::KeyDown:
    case DlgInputKind::KeyUp:
        if (IsDialogKey(f, in, editFocused)) return true;  // its answer or focus move is drawn before more is read
        if (IsAnswerKey(in) || f.composing) return false;
        if (in.kind == DlgInputKind::KeyUp) {
            f.released.push_back(in.scancode);
        } else if (IsToolkitPress(in, next)) {
            f.drawn = f.keyPress = true;
            f.pressMods = ShownMods(in.mods);
            f.pressed.push_back(in.scancode);
        }
        return false;
    case DlgInputKind::Text:
        f.drawn = f.chars = true;
        f.composing = false;
        return false;
    case DlgInputKind::Composition: f.composing = in.composing; return false;
    // A press off the box with the keyboard takes it from the box as it is drawn: what comes after
    // waits for the box to take it back.
    case DlgInputKind::ButtonDown: f.drawn = f.button = true; return editFocused && in.offEdit;
    case DlgInputKind::ButtonUp: f.drawn = f.button = true; return false;
    case DlgInputKind::Wheel: f.drawn = true; return false;
    default: return false;
    }
}

}  // namespace

DlgInput DlgInputOf(const SDL_Event& e) {
    DlgInput in;
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        in.kind = e.type == SDL_KEYDOWN ? DlgInputKind::KeyDown : DlgInputKind::KeyUp;
        in.scancode = e.key.keysym.scancode;
        in.keycode = e.key.keysym.sym;
        in.mods = e.key.keysym.mod;
        in.repeat = e.key.repeat != 0;
        break;
    case SDL_TEXTINPUT: in.kind = DlgInputKind::Text; break;
    case SDL_TEXTEDITING:
        in.kind = DlgInputKind::Composition;
        in.composing = e.edit.text[0] != '\0';
        break;
    case SDL_MOUSEMOTION: in.kind = DlgInputKind::PointerMove; break;
    case SDL_MOUSEBUTTONDOWN: in.kind = DlgInputKind::ButtonDown; break;
    case SDL_MOUSEBUTTONUP: in.kind = DlgInputKind::ButtonUp; break;
    case SDL_MOUSEWHEEL: in.kind = DlgInputKind::Wheel; break;
    default: break;
    }
    return in;
}

size_t DialogFrameLength(const std::vector<DlgInput>& queued, DlgFrameStart start) {
    // What was typed waits for the box to have the keyboard, and the rest for what was typed.
    if (start.editFocused && start.editAsked) return 0;
    Taken f;
    f.composing = start.composing;
    size_t n = 0;
    while (n < queued.size()) {
        const DlgInput* next = n + 1 < queued.size() ? &queued[n + 1] : nullptr;
        if (start.editAsks && IsTyped(queued[n])) break;
        // The first input always goes: a frame that took nothing would leave the queue as it was.
        if (n > 0 && !Takes(f, queued[n], next, start.editFocused)) break;
        const bool last = Note(f, queued[n], next, start.editFocused);
        ++n;
        if (last) break;
    }
    return n;
}

}  // namespace platform

// Where the keys, characters and clicks that wait between two dialog frames are split into frames.
// The toolkit sees once a frame where keys, buttons and the pointer stand, with one set of Ctrl,
// Shift and Alt, and takes a frame's characters before its keys; the dialog acts on its own keys
// (Return, Escape, Tab, the arrows and Space outside an edit box) as they are read. A frame takes
// as much of the queue as it can without the toolkit losing a key or taking one out of order: a
// burst typed while the dialog was busy shows within a few frames, and each key acts as it would
// have one at a time. The split depends on the queued input alone (and on where the frame starts),
// so it is a plain function.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

union SDL_Event;

namespace platform {

enum class DlgInputKind { KeyDown, KeyUp, Text, Composition, PointerMove, ButtonDown, ButtonUp, Wheel, Other };

// One queued input, as much of it as decides the split.
struct DlgInput {
    DlgInputKind kind = DlgInputKind::Other;
    int scancode = 0;        // keys: the key on the keyboard (the toolkit tracks keys by it)
    int keycode = 0;         // keys: what the key means (Return, Tab, a letter ...)
    uint16_t mods = 0;       // keys: the modifiers held with it
    bool repeat = false;     // keys: the keyboard repeating a held key
    bool composing = false;  // compositions: one in progress (false: it was dropped)
    bool offEdit = false;    // buttons: it went down off the edit box with the focus, which gives up the keyboard
};

DlgInput DlgInputOf(const SDL_Event& e);

// Where the frame starts: whether an edit box has the focus (it takes the arrows and Space), whether
// an input method's composition is in progress (it takes the keys), whether that box asked for the
// keyboard as the frame before was drawn (the toolkit gives it the keyboard in this frame and reads
// nothing into it before the next), and whether it lost the keyboard and asks for it again as this
// frame is drawn (what is typed is lost in this frame).
struct DlgFrameStart {
    bool editFocused = false;
    bool composing = false;
    bool editAsked = false;
    bool editAsks = false;
};

// How many inputs from the front of the queue the next frame takes: at least one when any waits,
// but none in a frame in which the edit box with the focus only takes the keyboard, nor one that
// would find a key or character first while the box asks for it.
size_t DialogFrameLength(const std::vector<DlgInput>& queued, DlgFrameStart start);

}  // namespace platform

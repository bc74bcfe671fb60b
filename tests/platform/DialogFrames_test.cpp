// How the input that waited between two dialog frames is split into frames, rule by rule.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "platform/DialogFrames.h"

namespace {

using platform::DialogFrameLength;
using platform::DlgInput;
using platform::DlgInputKind;

// Inputs written as a hand gives them, a word each:
//   +Key, -Key   a key goes down, up; *Key the keyboard repeats it (Key: BS, Left, Right, Down, Tab,
//                Space, Ret, Esc, Shift, Ctrl, or a letter); Shift and Ctrl are held with the keys
//                between their press and release, as SDL reports them
//   a            a letter typed: +a "a" -a
//   "text"       characters for the edit box (an input method's commit, or a key's own character)
//   compose, uncompose   an input method's composition goes on, is dropped
//   Mmove, Mdown, Mup    the mouse moves, its button goes down, up; Mdown>edit (>button, >list)
//                        goes down on the first control of that kind, which takes the focus, and a
//                        plain Mdown on the dialog beside its controls
// and in the frames given: wait  a frame that takes nothing
struct Key {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    Uint16 mod;  // the modifier it is
};
const Key kKeys[] = {
    {"BS", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0}, {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, 0},
    {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0},       {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, 0},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 0},             {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, 0},
    {"Ret", SDL_SCANCODE_RETURN, SDLK_RETURN, 0},       {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0},
    {"Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT}, {"Ctrl", SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL},
};

struct Written {
    std::vector<DlgInput> inputs;
    std::vector<std::string> words;  // each input as written, a typed letter's three included
    std::vector<std::string> clickedOn;  // for each input, the kind of control a click goes down on
};

Written Read(const std::string& text) {
    Written w;
    Uint16 held = 0;
    auto add = [&](DlgInput in, const std::string& word, const std::string& on = "") {
        w.inputs.push_back(in);
        w.words.push_back(word);
        w.clickedOn.push_back(on);
    };
    auto key = [&](char how, const std::string& name) {
        Key k{nullptr, SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0};
        for (const Key& known : kKeys)
            if (name == known.name) k = known;
        if (!k.name && name.size() == 1 && std::islower(static_cast<unsigned char>(name[0]))) {
            k.scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (name[0] - 'a'));
            k.keycode = name[0];
        }
        EXPECT_NE(k.scancode, SDL_SCANCODE_UNKNOWN) << name;
        if (how == '-') held = static_cast<Uint16>(held & ~k.mod);
        else held = static_cast<Uint16>(held | k.mod);
        DlgInput in;
        in.kind = how == '-' ? DlgInputKind::KeyUp : DlgInputKind::KeyDown;
        in.scancode = k.scancode;
        in.keycode = k.keycode;
        in.mods = held;
        in.repeat = how == '*';
        add(in, std::string(1, how) + name);
    };
    auto kind = [](DlgInputKind k, bool composing = false) {
        DlgInput in;
        in.kind = k;
        in.composing = composing;
        return in;
    };
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        if (word == "|") continue;
        if (word[0] == '+' || word[0] == '-' || word[0] == '*') {
            key(word[0], word.substr(1));
        } else if (word[0] == '"') {
            add(kind(DlgInputKind::Text), word);
        } else if (word == "compose" || word == "uncompose") {
            add(kind(DlgInputKind::Composition, word == "compose"), word);
        } else if (word == "Mmove" || word.rfind("Mdown", 0) == 0 || word == "Mup") {
            const bool down = word.rfind("Mdown", 0) == 0;
            const std::string on = down && word.size() > 6 ? word.substr(6) : "";
            DlgInput in = kind(word == "Mmove" ? DlgInputKind::PointerMove
                               : down          ? DlgInputKind::ButtonDown
                                               : DlgInputKind::ButtonUp);
            in.offEdit = down && on != "edit";
            add(in, word, on);
        } else {
            EXPECT_EQ(word.size(), 1u) << word;
            key('+', word);
            add(kind(DlgInputKind::Text), "\"" + word + "\"");
            key('-', word);
        }
    }
    return w;
}

// A dialog's controls in their Tab order, as the frames meet them: Tab and Shift+Tab step the focus
// round them, the arrows too from a button, and a click gives it to the control it goes down on. An
// edit box that the keyboard brought the focus to asks for the keyboard as its frame is drawn, and
// has it from the frame after; a click into it gives it the keyboard at once. A click beside the
// controls leaves the focus where it is but takes the keyboard from the box, which asks for it again
// as the next frame is drawn.
class Dialog {
public:
    explicit Dialog(const std::string& controls) {
        std::istringstream words(controls);
        for (std::string kind; words >> kind;) m_controls.push_back(kind);
        m_boxHasKeyboard = Kind() == "edit";
    }
    platform::DlgFrameStart Start() const {
        const bool edit = Kind() == "edit";
        return {edit, m_composing, m_asked, edit && !m_boxHasKeyboard && !m_asked};
    }
    // The frame took its inputs and was drawn.
    void Took(const Written& w, size_t from, size_t count) {
        m_asked = false;
        bool lost = false;
        for (size_t i = from; i < from + count; ++i) {
            const DlgInput& in = w.inputs[i];
            if (in.kind == DlgInputKind::Text) m_composing = false;
            if (in.kind == DlgInputKind::Composition) m_composing = in.composing;
            if (in.kind == DlgInputKind::ButtonDown && w.clickedOn[i].empty()) lost = Kind() == "edit";
            if (in.kind == DlgInputKind::ButtonDown && !w.clickedOn[i].empty()) {
                for (size_t c = 0; c < m_controls.size(); ++c)
                    if (m_controls[c] == w.clickedOn[i]) {
                        MoveTo(c);
                        m_boxHasKeyboard = Kind() == "edit";
                        break;
                    }
            }
            if (in.kind != DlgInputKind::KeyDown || m_composing) continue;
            const bool back = in.keycode == SDLK_LEFT || in.keycode == SDLK_UP || (in.mods & KMOD_SHIFT);
            const bool arrow = in.keycode == SDLK_LEFT || in.keycode == SDLK_UP || in.keycode == SDLK_RIGHT ||
                               in.keycode == SDLK_DOWN;
            if (in.keycode == SDLK_TAB || (arrow && Kind() == "button")) Step(back ? -1 : 1);
        }
        m_asked = Kind() == "edit" && !m_boxHasKeyboard;
        m_boxHasKeyboard = Kind() == "edit" && !lost;
    }

private:
    const std::string& Kind() const { return m_controls[m_focus]; }
    void Step(int step) {
        const size_t n = m_controls.size();
        MoveTo((m_focus + static_cast<size_t>(static_cast<int>(n) + step)) % n);
    }
    void MoveTo(size_t control) {
        if (control == m_focus) return;
        m_focus = control;
        m_boxHasKeyboard = false;
    }

    std::vector<std::string> m_controls;
    size_t m_focus = 0;
    bool m_boxHasKeyboard = false;
    bool m_asked = false;
    bool m_composing = false;
};

// The frames the inputs give in a dialog of those controls, written as above with each typed
// letter's three inputs, a " | " between two frames.
std::string Frames(const std::string& text, const std::string& controls) {
    const Written w = Read(text);
    Dialog dialog(controls);
    std::string shown;
    for (size_t at = 0; at < w.inputs.size();) {
        const std::vector<DlgInput> rest(w.inputs.begin() + static_cast<long>(at), w.inputs.end());
        const platform::DlgFrameStart start = dialog.Start();
        const size_t n = DialogFrameLength(rest, start);
        if (n == 0 && !start.editAsked && !start.editAsks) return shown + " | (nothing taken)";
        if (n == 0) shown += " | wait";
        for (size_t i = at; i < at + n; ++i) shown += (i == 0 ? "" : i == at ? " | " : " ") + w.words[i];
        dialog.Took(w, at, n);
        at += n;
    }
    return shown;
}

// The expected frames in the same words.
std::string AsWritten(const std::string& text) {
    std::istringstream frames(text);
    std::string frame, shown;
    while (std::getline(frames, frame, '|')) {
        if (frame.find("wait") != std::string::npos) {
            shown += " | wait";
            continue;
        }
        const auto words = Read(frame).words;
        for (size_t i = 0; i < words.size(); ++i) shown += (shown.empty() ? "" : i == 0 ? " | " : " ") + words[i];
    }
    return shown;
}

TEST(DialogFrames, AFrameEndsOnlyWhereTheToolkitWouldLoseAKeyOrTakeItOutOfOrder) {
    struct Case {
        const char* rule;
        const char* controls;  // in their Tab order; the first has the focus
        const char* queued;
        const char* frames;
    };
    const Case kCases[] = {
        {"a burst of letters is one frame", "edit", "a b c d", "a b c d"},
        {"a letter typed twice is two characters", "edit", "a a", "a a"},
        {"Return acts after the text before it", "edit", "a b +Ret -Ret", "a b | +Ret | -Ret"},
        {"Escape too", "edit", "a +Esc -Esc", "a | +Esc | -Esc"},
        {"a press let go in its own frame would not be seen", "edit", "+BS -BS", "+BS | -BS"},
        {"a key pressed again after its release would be seen held", "edit", "+BS -BS +BS -BS",
         "+BS | -BS | +BS | -BS"},
        {"the toolkit takes its keys after the characters, each a change of its own", "edit", "a b +BS -BS c",
         "a b | +BS | -BS c"},
        {"a key with its character waits for the next frame after a key", "edit", "+Left a", "+Left | a"},
        {"an input method's character too", "edit", "+Left compose \"x\"", "+Left compose | \"x\""},
        {"a key is shown the modifiers it went down with", "edit", "+Shift +Left -Shift -Left",
         "+Shift +Left | -Shift -Left"},
        {"Ctrl would drop the characters before it", "edit", "a +Ctrl +a -a -Ctrl b", "a | +Ctrl +a | -a -Ctrl b"},
        {"Shift+Left twice", "edit", "+Shift +Left -Left +Left -Left -Shift", "+Shift +Left | -Left | +Left | -Left -Shift"},
        {"a held key's repeats go with its press; its release comes at once", "edit", "+BS *BS *BS -BS",
         "+BS *BS *BS | -BS"},
        {"a key held from an earlier frame stops in the frame that reads its release", "edit", "*BS *BS -BS",
         "*BS *BS -BS"},
        {"a held letter's characters", "edit", "+x \"x\" *x \"x\" *x \"x\" -x", "+x \"x\" *x \"x\" *x \"x\" -x"},
        {"the dialog's own keys are drawn before more is read", "button", "+Tab -Tab +Space -Space +Down -Down +Down",
         "+Tab | -Tab +Space | -Space +Down | -Down +Down"},
        {"an edit box keeps the arrows and Space for itself", "edit", "+Right -Right +Space \"_\" -Space",
         "+Right | -Right +Space \"_\" -Space"},
        {"a composition takes the keys; its commit is text", "edit", "compose +a -a +Ret -Ret \"x\" +Ret",
         "compose +a -a +Ret -Ret \"x\" | +Ret"},
        {"a dropped composition gives the keys back", "edit", "compose uncompose a +Ret", "compose uncompose a | +Ret"},
        {"a button is seen where it went down or up", "edit", "Mmove Mdown Mmove Mup", "Mmove Mdown | Mmove Mup"},
        {"letters, two Backspaces, two Lefts and a letter", "edit",
         "a b c d e f +BS -BS +BS -BS +Left -Left +Left -Left z",
         "a b c d e f | +BS | -BS | +BS | -BS +Left | -Left | +Left | -Left z"},
        {"Backspace, two letters, two Backspaces and a letter", "edit", "+BS -BS a b +BS -BS +BS -BS x",
         "+BS | -BS a b | +BS | -BS | +BS | -BS x"},
        {"Tab and Shift+Tab bring the focus back to the box, which takes the keyboard a frame later: what "
         "was typed after them waits for it",
         "edit button", "+Tab -Tab +Shift +Tab -Tab -Shift x y", "+Tab | -Tab +Shift +Tab | wait | -Tab -Shift x y"},
        {"a name typed after Tab from the list, and Return", "list edit button button", "+Tab -Tab a b +Ret -Ret",
         "+Tab | wait | -Tab a b | +Ret | -Ret"},
        {"a click into the box gives it the keyboard at once", "button edit", "Mmove Mdown>edit a Mup b",
         "Mmove Mdown>edit a | Mup b"},
        {"what is typed before a click on another control goes in first", "edit list", "a Mmove Mdown>list Mup",
         "a Mmove | Mdown>list | Mup"},
        {"a click beside the controls takes the keyboard from the box, which asks for it as the next frame "
         "is drawn: what was typed after the click waits for it",
         "edit", "+Ctrl +a -a -Ctrl a Mmove Mdown Mup b c", "+Ctrl +a | -a -Ctrl a Mmove | Mdown | Mup | wait | b c"},
        {"a slow hand's letters too, typed before the button went up", "edit", "Mdown b Mup",
         "Mdown | wait | wait | b Mup"},
        {"a click beside the controls from a button", "button edit", "Mdown a", "Mdown a"},
    };
    for (const Case& c : kCases) EXPECT_EQ(Frames(c.queued, c.controls), AsWritten(c.frames)) << c.rule;
}

}  // namespace

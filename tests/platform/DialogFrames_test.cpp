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
//   Mmove, Mdown, Mup    the mouse moves, its button goes down, up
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
};

Written Read(const std::string& text) {
    Written w;
    Uint16 held = 0;
    auto add = [&](DlgInput in, const std::string& word) {
        w.inputs.push_back(in);
        w.words.push_back(word);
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
        } else if (word == "Mmove" || word == "Mdown" || word == "Mup") {
            add(kind(word == "Mmove" ? DlgInputKind::PointerMove
                                     : word == "Mdown" ? DlgInputKind::ButtonDown : DlgInputKind::ButtonUp),
                word);
        } else {
            EXPECT_EQ(word.size(), 1u) << word;
            key('+', word);
            add(kind(DlgInputKind::Text), "\"" + word + "\"");
            key('-', word);
        }
    }
    return w;
}

// The frames the inputs give, written as above with each typed letter's three inputs, a " | "
// between two frames.
std::string Frames(const std::string& text, bool editFocused) {
    const Written w = Read(text);
    std::string shown;
    bool composing = false;
    for (size_t at = 0; at < w.inputs.size();) {
        const std::vector<DlgInput> rest(w.inputs.begin() + static_cast<long>(at), w.inputs.end());
        const size_t n = DialogFrameLength(rest, {editFocused, composing});
        if (n == 0) return shown + " | (nothing taken)";
        for (size_t i = at; i < at + n; ++i) {
            if (w.inputs[i].kind == DlgInputKind::Text) composing = false;
            if (w.inputs[i].kind == DlgInputKind::Composition) composing = w.inputs[i].composing;
            shown += (i == 0 ? "" : i == at ? " | " : " ") + w.words[i];
        }
        at += n;
    }
    return shown;
}

// The expected frames in the same words.
std::string AsWritten(const std::string& text) {
    std::istringstream frames(text);
    std::string frame, shown;
    while (std::getline(frames, frame, '|')) {
        const auto words = Read(frame).words;
        for (size_t i = 0; i < words.size(); ++i) shown += (shown.empty() ? "" : i == 0 ? " | " : " ") + words[i];
    }
    return shown;
}

TEST(DialogFrames, AFrameEndsOnlyWhereTheToolkitWouldLoseAKeyOrTakeItOutOfOrder) {
    struct Case {
        const char* rule;
        bool editFocused;
        const char* queued;
        const char* frames;
    };
    const Case kCases[] = {
        {"a burst of letters is one frame", true, "a b c d", "a b c d"},
        {"a letter typed twice is two characters", true, "a a", "a a"},
        {"Return acts after the text before it", true, "a b +Ret -Ret", "a b | +Ret | -Ret"},
        {"Escape too", true, "a +Esc -Esc", "a | +Esc | -Esc"},
        {"a press let go in its own frame would not be seen", true, "+BS -BS", "+BS | -BS"},
        {"a key pressed again after its release would be seen held", true, "+BS -BS +BS -BS",
         "+BS | -BS | +BS | -BS"},
        {"the toolkit takes its keys after the characters, each a change of its own", true, "a b +BS -BS c",
         "a b | +BS | -BS c"},
        {"a key with its character waits for the next frame after a key", true, "+Left a", "+Left | a"},
        {"an input method's character too", true, "+Left compose \"x\"", "+Left compose | \"x\""},
        {"a key is shown the modifiers it went down with", true, "+Shift +Left -Shift -Left",
         "+Shift +Left | -Shift -Left"},
        {"Ctrl would drop the characters before it", true, "a +Ctrl +a -a -Ctrl b", "a | +Ctrl +a | -a -Ctrl b"},
        {"Shift+Left twice", true, "+Shift +Left -Left +Left -Left -Shift", "+Shift +Left | -Left | +Left | -Left -Shift"},
        {"a held key's repeats go with its press; its release comes at once", true, "+BS *BS *BS -BS",
         "+BS *BS *BS | -BS"},
        {"a key held from an earlier frame stops in the frame that reads its release", true, "*BS *BS -BS",
         "*BS *BS -BS"},
        {"a held letter's characters", true, "+x \"x\" *x \"x\" *x \"x\" -x", "+x \"x\" *x \"x\" *x \"x\" -x"},
        {"the dialog's own keys are drawn before more is read", false, "+Tab -Tab +Space -Space +Down -Down +Down",
         "+Tab | -Tab +Space | -Space +Down | -Down +Down"},
        {"an edit box keeps the arrows and Space for itself", true, "+Right -Right +Space \"_\" -Space",
         "+Right | -Right +Space \"_\" -Space"},
        {"a composition takes the keys; its commit is text", true, "compose +a -a +Ret -Ret \"x\" +Ret",
         "compose +a -a +Ret -Ret \"x\" | +Ret"},
        {"a dropped composition gives the keys back", true, "compose uncompose a +Ret", "compose uncompose a | +Ret"},
        {"a button is seen where it went down or up", true, "Mmove Mdown Mmove Mup", "Mmove Mdown | Mmove Mup"},
        {"letters, two Backspaces, two Lefts and a letter", true,
         "a b c d e f +BS -BS +BS -BS +Left -Left +Left -Left z",
         "a b c d e f | +BS | -BS | +BS | -BS +Left | -Left | +Left | -Left z"},
        {"Backspace, two letters, two Backspaces and a letter", true, "+BS -BS a b +BS -BS +BS -BS x",
         "+BS | -BS a b | +BS | -BS | +BS | -BS x"},
    };
    for (const Case& c : kCases) EXPECT_EQ(Frames(c.queued, c.editFocused), AsWritten(c.frames)) << c.rule;
}

}  // namespace

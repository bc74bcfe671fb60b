#include "platform/DialogUi.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <fontconfig/fontconfig.h>
#include <imgui.h>
#include <backends/imgui_impl_sdl.h>
#include <backends/imgui_impl_sdlrenderer.h>
#include <imgui_internal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

#include "platform/DialogFrames.h"
#include "platform/Files.h"
#include "platform/Keyboard.h"
#include "platform/MessageBox.h"
#include "platform/Presenter.h"
#include "platform/Screen.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "platform/WindowQueue.h"

extern char** environ;

namespace platform {

DlgItem* DlgView::Find(int id) {
    for (DlgItem& item : items)
        if (item.id == id) return &item;
    return nullptr;
}

namespace {

constexpr float kFontPixels = 12.0f;  // a 9-point dialog font
constexpr int kEditCapacity = 1024;
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
// A headless dialog that its script did not end is answered with Escape, then closed.
constexpr int kHeadlessGraceFrames = 8;
// A wait between frames while a user is at the dialog.
constexpr uint32_t kFrameWaitMs = 16;

struct EditState {
    char buf[kEditCapacity] = {};
    std::string shownSjis;  // the item text the buffer was last filled from
    int cursor = 0;
    bool selectAll = false;  // the keyboard brought the focus here: the whole text is selected
    bool setByProgram = false;  // the item's text was replaced by the program since the box showed it
    std::vector<ImWchar> typed;  // the characters typed this frame, as the box took them
};

struct Row {
    int listId;
    std::string utf8;
    ImVec2 min, max;
};

struct ScriptStep {
    std::string verb;
    std::string arg;
};

struct Session {
    DialogClient* client = nullptr;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool ownRenderer = false;
    std::map<int, EditState> edits;
    std::map<int, std::pair<ImVec2, ImVec2>> rects;
    std::vector<Row> rows;
    bool composing = false;
    std::string composeUtf8;
    float mouseX = -1, mouseY = -1;
    bool mouseHeld = false, mousePressed = false;
    bool scriptCtrlClick = false;  // the script's next row click counts as one with Ctrl held
    std::string scrollToRowUtf8;   // a row the script's next step clicks, scrolled into view
    struct Action {
        int id, notify;
        bool close;
    };
    std::vector<Action> actions;
    int frames = 0;
    bool firstFrame = true;
    int activeEdit = 0;
    int lastActiveEdit = 0;
    int focusId = 0;              // the control the keys go to
    int editFocusAskedAt = -100;  // the frame the edit box with the focus last asked for the keyboard
    bool typing = false;          // the frame took typed characters
};

Session* g_session = nullptr;
std::string g_scriptOverride;
bool g_scriptOverrideSet = false;
std::deque<std::deque<ScriptStep>> g_scriptBlocks;
// The blocks that begin with "box": message boxes take them in their own order.
std::deque<std::deque<ScriptStep>> g_boxBlocks;
bool g_scriptLoaded = false;
bool g_textInputWasOn = false;
int g_lastFrames = 0;
std::vector<uint32_t> g_lastFrame;
int g_lastWidth = 0, g_lastHeight = 0;
int g_dialogCount = 0;
std::function<bool(const std::vector<std::string>&)> g_spawn;

// The dialogs' font as fontconfig matches it: its file, and its family under its English name
// when it has one (the report log is no place for a UTF-8 family name).
struct DialogFontMatch {
    std::string file;
    std::string family;
    bool monospace = false;
};

DialogFontMatch MatchDialogFont() {
    DialogFontMatch font;
    if (!FcInit()) return font;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic:lang=ja"));
    if (!pattern) return font;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* text = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &text) == FcResultMatch && text)
            font.file = reinterpret_cast<const char*>(text);
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &text) == FcResultMatch; ++i) {
            FcChar8* lang = nullptr;
            bool english = FcPatternGetString(match, FC_FAMILYLANG, i, &lang) == FcResultMatch && lang &&
                           std::string(reinterpret_cast<const char*>(lang)) == "en";
            if (i == 0 || english) font.family = reinterpret_cast<const char*>(text);
            if (english) break;
        }
        int spacing = 0;
        font.monospace = FcPatternGetInteger(match, FC_SPACING, 0, &spacing) == FcResultMatch && spacing >= FC_DUAL;  // dual-width fonts count as fixed pitch, as on a Japanese desktop
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return font;
}

std::string FindDialogFont() { return MatchDialogFont().file; }

void ParseDialogScript(const std::string& text) {
    g_scriptBlocks.clear();
    g_boxBlocks.clear();
    std::istringstream in(text);
    std::string line;
    std::deque<ScriptStep>* block = nullptr;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        line.erase(0, start);
        size_t space = line.find(' ');
        ScriptStep step{line.substr(0, space), space == std::string::npos ? "" : line.substr(space + 1)};
        if (step.verb == "dialog" || step.verb == "box") {
            block = &(step.verb == "box" ? g_boxBlocks : g_scriptBlocks).emplace_back();
            continue;
        }
        if (!block) block = &g_scriptBlocks.emplace_back();
        block->push_back(step);
    }
}

void LoadScript() {
    if (g_scriptLoaded) return;
    g_scriptLoaded = true;
    if (g_scriptOverrideSet) {
        ParseDialogScript(g_scriptOverride);
        return;
    }
    const char* path = std::getenv("PLAYER_DIALOG_SCRIPT");
    if (!path || !*path) return;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "dialog script: cannot read %s\n", path);
        return;
    }
    std::stringstream text;
    text << file.rdbuf();
    ParseDialogScript(text.str());
}

// ---- the responder ----------------------------------------------------------------------------

class Responder {
public:
    Responder(Session& s, bool headless) : m_s(s), m_headless(headless) {
        LoadScript();
        if (!g_scriptBlocks.empty()) {
            m_steps = std::move(g_scriptBlocks.front());
            g_scriptBlocks.pop_front();
            m_active = true;
        } else {
            m_active = headless;
        }
    }
    ~Responder() {
        if (m_grace > 0 && m_grace <= kHeadlessGraceFrames) SayUnansweredTook("Escape (Cancel)");
    }
    bool Active() const { return m_active; }

    // Called once per frame before the events are read; pushes the next events of the script.
    void Tick() {
        if (!m_active) return;
        if (m_wait > 0) {
            --m_wait;
            return;
        }
        if (!m_pending.empty()) {
            SDL_Event e = m_pending.front();
            m_pending.pop_front();
            SDL_PushEvent(&e);
            m_wait = 1;
            return;
        }
        if (m_steps.empty()) {
            if (!m_headless) {
                m_active = false;
                return;
            }
            // Nobody sees the dialog and the script says no more: it takes the answer that changes
            // nothing, Escape (Cancel where the dialog has one), then the frame's close for a
            // dialog that Escape leaves up.
            if (m_grace == 0) {
                m_caption = m_s.client ? SjisToUtf8(m_s.client->View().captionSjis) : "";
                PushKey(SDLK_ESCAPE);
            }
            if (++m_grace > kHeadlessGraceFrames) {
                if (m_grace == kHeadlessGraceFrames + 1) SayUnansweredTook("its close button (Escape leaves it up)");
                m_s.actions.push_back({0, 0, true});
            }
            return;
        }
        ScriptStep step = m_steps.front();
        m_steps.pop_front();
        Run(step);
    }

private:
    // Said, since the answer can end the game (the drawing-mode dialog's Cancel).
    void SayUnansweredTook(const char* answer) const {
        std::fprintf(stderr, "player: [%s] no window shows this dialog and no dialog script answers it: %s\n",
                     m_caption.c_str(), answer);
    }
    // A step's Ctrl or Shift is let go with its key: the text after it is typed without them.
    void PushKey(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.windowID = SDL_GetWindowID(m_s.window);
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.sym = key;
            e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
            e.key.keysym.mod = type == SDL_KEYDOWN ? mod : Uint16{KMOD_NONE};
            m_pending.push_back(e);
        }
    }

    void PushMouse(float lx, float ly, int clicks) {
        int wx = 0, wy = 0;
        ScreenPointToWindow(lx, ly, wx, wy);
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(m_s.window);
        e.motion.x = wx;
        e.motion.y = wy;
        m_pending.push_back(e);
        for (int i = 0; i < clicks; ++i) {
            for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
                SDL_Event b{};
                b.type = type;
                b.button.windowID = SDL_GetWindowID(m_s.window);
                b.button.button = SDL_BUTTON_LEFT;
                b.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
                b.button.clicks = static_cast<Uint8>(i + 1);
                b.button.x = wx;
                b.button.y = wy;
                m_pending.push_back(b);
            }
        }
    }

    // A script's steps come faster than a hand's: clicks of two steps at one place are two clicks,
    // not a double click.
    static void ForgetEarlierClicks() { ImGui::GetIO().MouseClickedTime[0] = -1e9; }

    void PushText(Uint32 type, const std::string& utf8) {
        // SDL's text events carry at most 31 bytes; longer text comes in whole characters.
        size_t i = 0;
        do {
            size_t n = 0;
            while (i + n < utf8.size()) {
                size_t len = 1;
                unsigned char c = static_cast<unsigned char>(utf8[i + n]);
                if (c >= 0xF0) len = 4;
                else if (c >= 0xE0) len = 3;
                else if (c >= 0xC0) len = 2;
                if (n + len > 31) break;
                n += len;
            }
            SDL_Event e{};
            e.type = type;
            if (type == SDL_TEXTINPUT) {
                e.text.windowID = SDL_GetWindowID(m_s.window);
                std::memcpy(e.text.text, utf8.data() + i, n);
            } else {
                e.edit.windowID = SDL_GetWindowID(m_s.window);
                std::memcpy(e.edit.text, utf8.data() + i, n);
                e.edit.start = 0;
                e.edit.length = 0;
            }
            m_pending.push_back(e);
            i += n;
        } while (i < utf8.size());
    }

    void Run(const ScriptStep& step) {
        if (step.verb == "text") {
            PushText(SDL_TEXTINPUT, step.arg);
        } else if (step.verb == "compose") {
            PushText(SDL_TEXTEDITING, step.arg);
        } else if (step.verb == "key") {
            std::string name = step.arg;
            Uint16 mod = KMOD_NONE;
            for (auto [prefix, bit] : {std::pair<const char*, Uint16>{"Shift+", KMOD_LSHIFT}, {"Ctrl+", KMOD_LCTRL}}) {
                if (name.rfind(prefix, 0) != 0) continue;
                mod |= bit;
                name.erase(0, std::strlen(prefix));
            }
            SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
            if (key == SDLK_UNKNOWN) std::fprintf(stderr, "dialog script: no key %s\n", step.arg.c_str());
            else PushKey(key, mod);
        } else if (step.verb == "click") {
            ForgetEarlierClicks();
            auto it = m_s.rects.find(std::atoi(step.arg.c_str()));
            if (it == m_s.rects.end()) {
                std::fprintf(stderr, "dialog script: no control %s\n", step.arg.c_str());
                return;
            }
            PushMouse((it->second.first.x + it->second.second.x) / 2, (it->second.first.y + it->second.second.y) / 2,
                      1);
        } else if (step.verb == "pick" || step.verb == "open" || step.verb == "add") {
            ForgetEarlierClicks();
            for (const Row& row : m_s.rows) {
                if (row.utf8 != step.arg) continue;
                // A row out of the list's view is scrolled to first, as a hand would.
                auto list = m_s.rects.find(row.listId);
                if (!m_scrolled && list != m_s.rects.end() &&
                    (row.min.y < list->second.first.y || row.max.y > list->second.second.y)) {
                    m_s.scrollToRowUtf8 = row.utf8;
                    m_steps.push_front(step);
                    m_scrolled = true;
                    m_wait = 2;
                    return;
                }
                m_scrolled = false;
                PushMouse((row.min.x + row.max.x) / 2, (row.min.y + row.max.y) / 2, step.verb == "open" ? 2 : 1);
                m_s.scriptCtrlClick = step.verb == "add";
                return;
            }
            std::fprintf(stderr, "dialog script: no row %s\n", step.arg.c_str());
        } else if (step.verb == "close") {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.windowID = SDL_GetWindowID(m_s.window);
            e.window.event = SDL_WINDOWEVENT_CLOSE;
            m_pending.push_back(e);
        } else if (step.verb == "frames") {
            m_wait = std::max(0, std::atoi(step.arg.c_str()));
        } else {
            std::fprintf(stderr, "dialog script: unknown step %s\n", step.verb.c_str());
        }
    }

    Session& m_s;
    bool m_headless;
    bool m_active = false;
    std::deque<ScriptStep> m_steps;
    std::deque<SDL_Event> m_pending;
    int m_wait = 2;  // the first frames lay the controls out
    int m_grace = 0;
    bool m_scrolled = false;  // the row of the step being run was scrolled to once
    std::string m_caption;  // of a dialog nobody answers
};

// ---- events -----------------------------------------------------------------------------------

int DefaultButtonId(DlgView& view) {
    for (const DlgItem& item : view.items)
        if (item.kind == DlgItemKind::DefaultButton && item.visible) return item.id;
    return kIdOk;
}

bool IsPushButton(const DlgItem* item) {
    return item && (item->kind == DlgItemKind::Button || item->kind == DlgItemKind::DefaultButton);
}

bool TakesFocus(const DlgItem& item) {
    if (!item.visible || !item.enabled) return false;
    switch (item.kind) {
    case DlgItemKind::Button:
    case DlgItemKind::DefaultButton:
    case DlgItemKind::Edit:
    case DlgItemKind::CheckBox:
    case DlgItemKind::Radio:
    case DlgItemKind::List: return true;
    default: return false;
    }
}

// The run of radio buttons that item i belongs to: [first, end).
std::pair<size_t, size_t> RadioRun(const DlgView& view, size_t i) {
    size_t first = i, end = i + 1;
    while (first > 0 && view.items[first - 1].kind == DlgItemKind::Radio) --first;
    while (end < view.items.size() && view.items[end].kind == DlgItemKind::Radio) ++end;
    return {first, end};
}

// Tab stops at one radio button of a run: the checked one, else the first.
bool IsTabStop(const DlgView& view, size_t i) {
    const DlgItem& item = view.items[i];
    if (!TakesFocus(item)) return false;
    if (item.kind != DlgItemKind::Radio) return true;
    auto [first, end] = RadioRun(view, i);
    for (size_t j = first; j < end; ++j)
        if (view.items[j].checked && TakesFocus(view.items[j])) return j == i;
    for (size_t j = first; j < end; ++j)
        if (TakesFocus(view.items[j])) return j == i;
    return false;
}

// The next control from the one with the focus, forwards (step 1) or backwards (-1), round the
// dialog: Tab stops only, or every control that takes the focus.
int NextFocus(const DlgView& view, int fromId, int step, bool tabStops) {
    const int n = static_cast<int>(view.items.size());
    int at = step > 0 ? -1 : n;
    for (int i = 0; i < n; ++i)
        if (view.items[static_cast<size_t>(i)].id == fromId) at = i;
    for (int k = 1; k <= n; ++k) {
        int i = at + step * k;
        i = ((i % n) + n) % n;
        const size_t u = static_cast<size_t>(i);
        if (tabStops ? IsTabStop(view, u) : TakesFocus(view.items[u])) return view.items[u].id;
    }
    return fromId;
}

int FirstFocus(const DlgView& view) {
    for (const DlgItem& item : view.items)
        if (item.id == view.focusId && TakesFocus(item)) return item.id;
    return NextFocus(view, 0, 1, true);
}

// An automatic radio button: checking it clears the others of its run.
void CheckRadio(Session& s, DlgItem& item) {
    DlgView& view = s.client->View();
    const size_t i = static_cast<size_t>(&item - view.items.data());
    auto [first, end] = RadioRun(view, i);
    for (size_t j = first; j < end; ++j) view.items[j].checked = 0;
    item.checked = 1;
    s.actions.push_back({item.id, DLG_NOTIFY_CLICKED, false});
}

void MoveFocus(Session& s, int id) {
    if (id == s.focusId) return;
    s.focusId = id;
    if (DlgItem* item = s.client->View().Find(id); item && item->kind == DlgItemKind::Edit) {
        s.edits[id].selectAll = true;
        s.editFocusAskedAt = -100;
    }
}

// Return: the focused push button, the chosen row of a focused list, else the default button.
Session::Action ReturnAction(Session& s) {
    DlgView& view = s.client->View();
    DlgItem* focus = view.Find(s.focusId);
    if (IsPushButton(focus)) return {focus->id, DLG_NOTIFY_CLICKED, false};
    if (focus && focus->kind == DlgItemKind::List && focus->selected >= 0) return {focus->id, DLG_NOTIFY_DBLCLK, false};
    return {DefaultButtonId(view), DLG_NOTIFY_CLICKED, false};
}

// The button Return would press now: it is drawn with the heavy frame.
int ReturnButtonId(Session& s) {
    DlgView& view = s.client->View();
    DlgItem* focus = view.Find(s.focusId);
    return IsPushButton(focus) ? focus->id : DefaultButtonId(view);
}

// A list row chosen from the keyboard counts as a click on it.
void StepRow(Session& s, DlgItem& list, int step) {
    const int rows = static_cast<int>(list.rowsSjis.size());
    if (rows == 0) return;
    int row = list.selected < 0 ? (step > 0 ? 0 : rows - 1) : std::clamp(list.selected + step, 0, rows - 1);
    if (row == list.selected) return;
    list.selected = row;
    if (list.multiSelect) list.chosenRows.assign(1, row);
    s.actions.push_back({list.id, DLG_NOTIFY_CLICKED, false});
}

// The keys that move the focus or press a control; false when the key is the focused control's own
// (the caret keys and typing of an edit box).
bool HandleControlKey(Session& s, const SDL_KeyboardEvent& key) {
    DlgView& view = s.client->View();
    DlgItem* focus = view.Find(s.focusId);
    const DlgItemKind kind = focus ? focus->kind : DlgItemKind::Static;
    switch (key.keysym.sym) {
    case SDLK_TAB:
        MoveFocus(s, NextFocus(view, s.focusId, (key.keysym.mod & KMOD_SHIFT) ? -1 : 1, true));
        return true;
    case SDLK_UP:
    case SDLK_DOWN:
    case SDLK_LEFT:
    case SDLK_RIGHT: {
        const bool back = key.keysym.sym == SDLK_UP || key.keysym.sym == SDLK_LEFT;
        if (kind == DlgItemKind::Edit) return false;
        if (kind == DlgItemKind::List) {
            if (key.keysym.sym == SDLK_UP || key.keysym.sym == SDLK_DOWN) StepRow(s, *focus, back ? -1 : 1);
            return true;
        }
        MoveFocus(s, NextFocus(view, s.focusId, back ? -1 : 1, false));
        if (DlgItem* reached = view.Find(s.focusId); reached && reached->kind == DlgItemKind::Radio) CheckRadio(s, *reached);
        return true;
    }
    case SDLK_SPACE:
        if (kind == DlgItemKind::Edit) return false;
        if (key.repeat || !focus) return true;
        if (IsPushButton(focus)) {
            s.actions.push_back({focus->id, DLG_NOTIFY_CLICKED, false});
        } else if (kind == DlgItemKind::CheckBox) {
            focus->checked = focus->checked ? 0 : 1;
            s.actions.push_back({focus->id, DLG_NOTIFY_CLICKED, false});
        } else if (kind == DlgItemKind::Radio) {
            CheckRadio(s, *focus);
        }
        return true;
    default: return false;
    }
}

void HandleEvent(Session& s, SDL_Event& e) {
    switch (e.type) {
    case SDL_TEXTEDITING:
        s.composeUtf8 = e.edit.text;
        s.composing = !s.composeUtf8.empty();
        return;
    case SDL_TEXTINPUT:
        s.composing = false;
        s.composeUtf8.clear();
        s.typing = true;
        ImGui_ImplSDL2_ProcessEvent(&e);
        return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        SDL_Keycode key = e.key.keysym.sym;
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE) {
            // A composition in progress takes Return and Escape for itself.
            if (e.type == SDL_KEYDOWN && !s.composing && !e.key.repeat) {
                if (key == SDLK_ESCAPE) s.actions.push_back({kIdCancel, DLG_NOTIFY_CLICKED, false});
                else s.actions.push_back(ReturnAction(s));
            }
            return;
        }
        if (s.composing) return;
        if (e.type == SDL_KEYDOWN && HandleControlKey(s, e.key)) return;
        // The toolkit reads Ctrl, Shift and Alt from SDL's state, which is already that after every
        // key SDL read from the device, also those still queued: a key is shown them as they were
        // when it went down or up, as a shortcut is the keys held then.
        const SDL_Keymod now = SDL_GetModState();
        SDL_SetModState(static_cast<SDL_Keymod>(e.key.keysym.mod));
        ImGui_ImplSDL2_ProcessEvent(&e);
        SDL_SetModState(now);
        return;
    }
    case SDL_MOUSEMOTION:
        WindowPointToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), s.mouseX, s.mouseY);
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT) return;
        WindowPointToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y), s.mouseX, s.mouseY);
        s.mouseHeld = e.type == SDL_MOUSEBUTTONDOWN;
        if (s.mouseHeld) s.mousePressed = true;
        return;
    case SDL_MOUSEWHEEL: ImGui_ImplSDL2_ProcessEvent(&e); return;
    default: return;
    }
}

// Whether the edit box asks for the keyboard as this frame is drawn, the box with the keyboard in the
// frame before being `hadKeyboard`. The box takes the keyboard while it has the focus, and gives it up
// when Tab or the arrows moved the focus on; a request that got lost, or a click beside the box that
// took the keyboard from it, makes it ask again.
bool AsksForKeyboard(const Session& s, const DlgItem& item, int hadKeyboard) {
    return item.kind == DlgItemKind::Edit && item.visible && s.focusId == item.id && hadKeyboard != item.id &&
           s.frames - s.editFocusAskedAt > 2;
}

// Takes the dialog's events from SDL's queue, as many as the frame can take (DialogFrames.h), and the
// window's own events; the rest stays for the main pump.
void ReadEvents(Session& s) {
    SDL_PumpEvents();
    // A frame looks no further: the rest waits for the next.
    constexpr int kMostLookedAt = 1024;
    std::vector<SDL_Event> queued;
    if (const int count = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_MOUSEWHEEL); count > 0) {
        queued.resize(static_cast<size_t>(std::min(count, kMostLookedAt)));
        const int peeked =
            SDL_PeepEvents(queued.data(), static_cast<int>(queued.size()), SDL_PEEKEVENT, SDL_KEYDOWN, SDL_MOUSEWHEEL);
        queued.resize(static_cast<size_t>(std::max(peeked, 0)));
    }
    const DlgItem* focus = s.client->View().Find(s.focusId);
    const bool editFocused = focus && focus->kind == DlgItemKind::Edit;
    const auto drawn = s.rects.find(s.focusId);
    std::vector<DlgInput> inputs;
    for (const SDL_Event& e : queued) {
        DlgInput& in = inputs.emplace_back(DlgInputOf(e));
        if (e.type != SDL_MOUSEBUTTONDOWN || e.button.button != SDL_BUTTON_LEFT || !editFocused) continue;
        float x = 0, y = 0;
        WindowPointToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y), x, y);
        in.offEdit = drawn == s.rects.end() || x < drawn->second.first.x || y < drawn->second.first.y ||
                     x >= drawn->second.second.x || y >= drawn->second.second.y;
    }
    const bool editAsked = editFocused && s.activeEdit != s.focusId && s.editFocusAskedAt == s.frames - 1;
    const bool editAsks = focus && AsksForKeyboard(s, *focus, s.activeEdit);
    const size_t take = DialogFrameLength(inputs, {editFocused, s.composing, editAsked, editAsks});
    s.typing = false;
    for (auto& box : s.edits) box.second.typed.clear();
    SDL_Event e;
    for (size_t i = 0; i < take && SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_MOUSEWHEEL) > 0; ++i) {
        // A key let go while the dialog is up is let go for the game too: else the key that opened
        // the dialog stays down and opens it again. Presses stay the dialog's.
        if (e.type == SDL_KEYUP || e.type == SDL_MOUSEBUTTONUP) KeyboardHandleEvent(e);
        HandleEvent(s, e);
    }
    // The window's own events are taken as they come, however many: the close closes the window as
    // well once the dialog is gone.
    if (PumpWindowStateEvents()) s.actions.push_back({0, 0, true});
}

// ---- drawing ----------------------------------------------------------------------------------

// A byte offset into a Shift-JIS text as the offset into its UTF-8 form.
size_t Utf8Offset(const std::string& sjis, int at) {
    return SjisToUtf8(sjis.substr(0, static_cast<size_t>(std::clamp(at, 0, static_cast<int>(sjis.size()))))).size();
}

// The characters typed between two frames go into the box one at a time, each a change that the
// dialog checks, as each typed key is: a full box refuses those past its room, not the whole burst.
// The toolkit has put them all at once in place of the selection of the text the box had; false
// when its text is not that, and the change is then taken whole.
bool TakeTypedOneByOne(Session& s, DlgItem& item, ImGuiInputTextCallbackData* data, const std::vector<ImWchar>& typed) {
    std::vector<std::string> chars;
    std::string all;
    for (ImWchar c : typed) {
        char utf8[5];
        all += chars.emplace_back(ImTextCharToUtf8(utf8, c));
    }
    const std::string before = SjisToUtf8(item.textSjis);
    const std::string after(data->Buf, static_cast<size_t>(data->BufTextLen));
    const size_t caret = static_cast<size_t>(data->CursorPos);
    if (chars.empty() || caret < all.size() || caret > after.size()) return false;
    const size_t from = caret - all.size(), tail = after.size() - caret;
    if (tail > before.size() || before.size() - tail < from) return false;
    const size_t to = before.size() - tail;
    if (after.compare(0, from, before, 0, from) != 0 || after.compare(from, all.size(), all) != 0 ||
        after.compare(caret, tail, before, to, tail) != 0)
        return false;
    std::string text = before;
    size_t selFrom = from, selTo = to;
    for (const std::string& c : chars) {
        const std::string typedInto = text.substr(0, selFrom) + c + text.substr(selTo);
        std::string sjis, head;
        // Characters that Shift-JIS cannot hold are refused: the game could not store them.
        if (!Utf8ToSjis(typedInto, sjis)) continue;
        Utf8ToSjis(typedInto.substr(0, selFrom + c.size()), head);
        item.textSjis = sjis;
        item.selStart = item.selEnd = static_cast<int>(head.size());
        s.client->OnEditChange(item.id);
        const std::string now = SjisToUtf8(item.textSjis);
        if (now == text && now != typedInto) continue;  // refused: the caret stays where it was
        text = now;
        selFrom = Utf8Offset(item.textSjis, item.selStart);
        selTo = Utf8Offset(item.textSjis, item.selEnd);
    }
    std::string head;
    Utf8ToSjis(text.substr(0, selFrom), head);
    item.selStart = static_cast<int>(head.size());
    Utf8ToSjis(text.substr(0, selTo), head);
    item.selEnd = static_cast<int>(head.size());
    if (text != after) {
        data->DeleteChars(0, data->BufTextLen);
        data->InsertChars(0, text.c_str());
    }
    data->SelectionStart = static_cast<int>(selFrom);
    data->SelectionEnd = data->CursorPos = static_cast<int>(selTo);
    return true;
}

int EditCallback(ImGuiInputTextCallbackData* data) {
    Session& s = *g_session;
    int id = static_cast<int>(reinterpret_cast<intptr_t>(data->UserData));
    EditState& edit = s.edits[id];
    if (data->EventFlag == ImGuiInputTextFlags_CallbackCharFilter) {
        // A pasted text is one change, as on the desktop: only typed characters are noted.
        if (s.typing) edit.typed.push_back(data->EventChar);
        return 0;
    }
    std::vector<ImWchar> typed;
    typed.swap(edit.typed);
    if (data->EventFlag == ImGuiInputTextFlags_CallbackAlways) {
        // While the box has the keyboard it edits a copy of its own, which would keep the old text.
        if (edit.setByProgram) {
            edit.setByProgram = false;
            const DlgItem* item = s.client->View().Find(id);
            const std::string shown = item ? SjisToUtf8(item->textSjis) : std::string();
            if (item && shown != std::string(data->Buf, data->BufTextLen)) {
                data->DeleteChars(0, data->BufTextLen);
                data->InsertChars(0, shown.c_str());
                data->SelectionStart = data->SelectionEnd = data->CursorPos = data->BufTextLen;
            }
        }
        if (edit.selectAll) {
            data->SelectionStart = 0;
            data->SelectionEnd = data->CursorPos = data->BufTextLen;
            edit.selectAll = false;
        }
        edit.cursor = data->CursorPos;
        return 0;
    }
    DlgItem* item = s.client->View().Find(id);
    if (!item) return 0;
    if (TakeTypedOneByOne(s, *item, data, typed)) {
        edit.shownSjis = item->textSjis;
        edit.cursor = data->CursorPos;
        return 0;
    }
    std::string sjis;
    std::string oldUtf8 = SjisToUtf8(item->textSjis);
    // Characters that Shift-JIS cannot hold are refused: the game could not store them.
    bool ok = Utf8ToSjis(std::string(data->Buf, data->BufTextLen), sjis);
    if (ok) {
        std::string head;
        Utf8ToSjis(std::string(data->Buf, data->CursorPos), head);
        item->textSjis = sjis;
        item->selStart = item->selEnd = static_cast<int>(head.size());
        s.client->OnEditChange(id);
    }
    std::string shown = SjisToUtf8(item->textSjis);
    edit.shownSjis = item->textSjis;
    if (shown != std::string(data->Buf, data->BufTextLen)) {
        int keep = edit.cursor;
        data->DeleteChars(0, data->BufTextLen);
        data->InsertChars(0, shown.c_str());
        // A refused change leaves the caret where it was.
        data->CursorPos = shown == oldUtf8 ? std::min(keep, data->BufTextLen)
                                           : static_cast<int>(Utf8Offset(item->textSjis, item->selEnd));
        data->SelectionStart = data->SelectionEnd = data->CursorPos;
    }
    edit.cursor = data->CursorPos;
    return 0;
}

void Remember(Session& s, int id) { s.rects[id] = {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()}; }

// The focus shows as a thin frame inside the control, as on the desktop.
void DrawFocusFrame(Session& s, int id) {
    if (id != s.focusId) return;
    ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    ImGui::GetWindowDrawList()->AddRect(ImVec2(min.x + 3, min.y + 3), ImVec2(max.x - 3, max.y - 3),
                                        ImGui::GetColorU32(ImGuiCol_Text));
}

void DrawItems(Session& s, float top) {
    DlgView& view = s.client->View();
    ImVec2 origin = ImGui::GetWindowPos();
    s.rows.clear();
    s.lastActiveEdit = s.activeEdit;
    s.activeEdit = 0;
    const int returnId = ReturnButtonId(s);
    for (size_t i = 0; i < view.items.size(); ++i) {
        DlgItem& item = view.items[i];
        if (!item.visible) continue;
        ImGui::PushID(item.id);
        ImGui::SetCursorPos(ImVec2(static_cast<float>(item.x), top + item.y));
        if (!item.enabled) ImGui::BeginDisabled();
        const std::string label = SjisToUtf8(item.textSjis);
        ImVec2 size(static_cast<float>(item.w), static_cast<float>(item.h));
        switch (item.kind) {
        case DlgItemKind::Static:
            ImGui::PushTextWrapPos(static_cast<float>(item.x + item.w));
            ImGui::TextUnformatted(label.c_str());
            ImGui::PopTextWrapPos();
            Remember(s, item.id);
            break;
        case DlgItemKind::Button:
        case DlgItemKind::DefaultButton: {
            // The heavy frame marks the button that Return presses: the focused one, else the default.
            bool def = item.id == returnId;
            if (def) ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 2.0f);
            const bool clicked = ImGui::Button(label.c_str(), size);
            // The press takes the focus, as on the desktop: an edit box that had it must not take
            // the mouse back from the button before it is let go.
            if (ImGui::IsItemActivated() || clicked) MoveFocus(s, item.id);
            if (clicked) s.actions.push_back({item.id, DLG_NOTIFY_CLICKED, false});
            if (def) ImGui::PopStyleVar();
            DrawFocusFrame(s, item.id);
            Remember(s, item.id);
            break;
        }
        case DlgItemKind::CheckBox: {
            bool on = item.checked != 0;
            if (ImGui::Checkbox(label.c_str(), &on)) {
                MoveFocus(s, item.id);
                item.checked = on ? 1 : 0;
                s.actions.push_back({item.id, DLG_NOTIFY_CLICKED, false});
            }
            DrawFocusFrame(s, item.id);
            Remember(s, item.id);
            break;
        }
        case DlgItemKind::Radio:
            if (ImGui::RadioButton(label.c_str(), item.checked != 0)) {
                MoveFocus(s, item.id);
                CheckRadio(s, item);
            }
            DrawFocusFrame(s, item.id);
            Remember(s, item.id);
            break;
        case DlgItemKind::GroupBox: {
            ImDrawList* draw = ImGui::GetWindowDrawList();
            ImVec2 a(origin.x + item.x, origin.y + top + item.y + kFontPixels / 2);
            ImVec2 b(origin.x + item.x + item.w, origin.y + top + item.y + item.h);
            draw->AddRect(a, b, ImGui::GetColorU32(ImGuiCol_Border));
            ImVec2 textSize = ImGui::CalcTextSize(label.c_str());
            ImVec2 t(a.x + 6, origin.y + top + item.y);
            draw->AddRectFilled(ImVec2(t.x - 2, t.y), ImVec2(t.x + textSize.x + 2, t.y + textSize.y),
                                ImGui::GetColorU32(ImGuiCol_WindowBg));
            draw->AddText(t, ImGui::GetColorU32(ImGuiCol_Text), label.c_str());
            break;
        }
        case DlgItemKind::Picture: break;
        case DlgItemKind::Edit: {
            EditState& edit = s.edits[item.id];
            if (edit.shownSjis != item.textSjis || s.firstFrame) {
                std::string utf8 = SjisToUtf8(item.textSjis);
                std::snprintf(edit.buf, sizeof edit.buf, "%s", utf8.c_str());
                edit.shownSjis = item.textSjis;
                edit.setByProgram = true;
            }
            if (AsksForKeyboard(s, item, s.lastActiveEdit)) {
                ImGui::SetKeyboardFocusHere();
                s.editFocusAskedAt = s.frames;
            }
            ImGuiInputTextFlags flags = ImGuiInputTextFlags_CallbackEdit | ImGuiInputTextFlags_CallbackAlways |
                                        ImGuiInputTextFlags_CallbackCharFilter;
            if (item.selectAllOnFocus) flags |= ImGuiInputTextFlags_AutoSelectAll;
            ImGui::SetNextItemWidth(size.x);
            ImGui::InputText("##edit", edit.buf, sizeof edit.buf, flags, EditCallback,
                             reinterpret_cast<void*>(static_cast<intptr_t>(item.id)));
            Remember(s, item.id);
            if (ImGui::IsItemActivated() && ImGui::GetIO().MouseClicked[0] && s.focusId != item.id) {
                MoveFocus(s, item.id);  // a click into the box
                edit.selectAll = false;
            } else if (ImGui::IsItemActive() && s.focusId != item.id) {
                ImGui::ClearActiveID();
            }
            if (ImGui::IsItemActive()) {
                s.activeEdit = item.id;
                // The composition is shown under the box until it is committed.
                if (s.composing) {
                    ImVec2 at(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y + 1);
                    ImVec2 ts = ImGui::CalcTextSize(s.composeUtf8.c_str());
                    ImDrawList* draw = ImGui::GetForegroundDrawList();
                    draw->AddRectFilled(at, ImVec2(at.x + ts.x + 4, at.y + ts.y + 2), IM_COL32(255, 255, 224, 255));
                    draw->AddText(ImVec2(at.x + 2, at.y + 1), IM_COL32(0, 0, 0, 255), s.composeUtf8.c_str());
                    draw->AddLine(ImVec2(at.x + 2, at.y + ts.y + 1), ImVec2(at.x + 2 + ts.x, at.y + ts.y + 1),
                                  IM_COL32(0, 0, 0, 255));
                }
            }
            break;
        }
        case DlgItemKind::List:
            if (ImGui::BeginListBox("##list", size)) {
                for (size_t r = 0; r < item.rowsSjis.size(); ++r) {
                    std::string row = SjisToUtf8(item.rowsSjis[r]);
                    ImGui::PushID(static_cast<int>(r));
                    const int rowIndex = static_cast<int>(r);
                    auto marked = std::find(item.chosenRows.begin(), item.chosenRows.end(), rowIndex);
                    bool chosen = item.multiSelect ? marked != item.chosenRows.end() : rowIndex == item.selected;
                    const bool picked = ImGui::Selectable(row.c_str(), chosen, ImGuiSelectableFlags_AllowDoubleClick);
                    // The press takes the focus, as a button's does: else the name box takes the press back.
                    if (ImGui::IsItemActivated()) MoveFocus(s, item.id);
                    if (picked) {
                        item.selected = rowIndex;
                        // Ctrl with a click adds the row to the marked ones or takes it out; a plain
                        // click marks that row alone.
                        bool ctrl = s.scriptCtrlClick || (SDL_GetModState() & KMOD_CTRL) != 0;
                        s.scriptCtrlClick = false;
                        if (item.multiSelect && !ctrl) {
                            item.chosenRows.assign(1, rowIndex);
                        } else if (item.multiSelect && marked != item.chosenRows.end()) {
                            item.chosenRows.erase(marked);
                        } else if (item.multiSelect) {
                            auto at = std::upper_bound(item.chosenRows.begin(), item.chosenRows.end(), rowIndex);
                            item.chosenRows.insert(at, rowIndex);
                        }
                        bool twice = ImGui::IsMouseDoubleClicked(0);
                        MoveFocus(s, item.id);
                        s.actions.push_back({item.id, twice ? DLG_NOTIFY_DBLCLK : DLG_NOTIFY_CLICKED, false});
                    }
                    if ((chosen && s.firstFrame) || row == s.scrollToRowUtf8) {
                        ImGui::SetScrollHereY();
                        if (row == s.scrollToRowUtf8) s.scrollToRowUtf8.clear();
                    }
                    s.rows.push_back({item.id, row, ImGui::GetItemRectMin(), ImGui::GetItemRectMax()});
                    ImGui::PopID();
                }
                ImGui::EndListBox();
            }
            DrawFocusFrame(s, item.id);
            Remember(s, item.id);
            break;
        }
        if (!item.enabled) ImGui::EndDisabled();
        ImGui::PopID();
    }
}

void DrawDialog(Session& s) {
    DlgView& view = s.client->View();
    ImGuiStyle& style = ImGui::GetStyle();
    float titleHeight = view.hasCaption ? kFontPixels + style.FramePadding.y * 2 : 0.0f;
    float w = static_cast<float>(view.width), h = static_cast<float>(view.height) + titleHeight;
    float x = view.x >= 0 ? static_cast<float>(view.x) : (SCREEN_WIDTH - w) / 2;
    float y = view.y >= 0 ? static_cast<float>(view.y) : (SCREEN_HEIGHT - h) / 2;
    x = std::clamp(x, 0.0f, std::max(0.0f, SCREEN_WIDTH - w));
    y = std::clamp(y, 0.0f, std::max(0.0f, SCREEN_HEIGHT - h));
    ImGui::SetNextWindowPos(ImVec2(x, y));
    ImGui::SetNextWindowSize(ImVec2(w, h));
    if (s.firstFrame) ImGui::SetNextWindowFocus();
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                             ImGuiWindowFlags_NoScrollWithMouse;
    if (!view.hasCaption) flags |= ImGuiWindowFlags_NoTitleBar;
    std::string caption = SjisToUtf8(view.captionSjis) + "###dialog";
    ImGui::Begin(caption.c_str(), nullptr, flags);
    DrawItems(s, titleHeight);
    ImGui::End();
}

// The toolkit draws on the 640x480 game screen. Its lists are laid onto the picture's rectangle here,
// where the frame lies and through which the pointer is mapped: the toolkit's renderer sets the
// renderer's viewport to the whole window, so a viewport could not carry the picture's place.
void DrawOnPicture(Session& s) {
    ImDrawData* data = ImGui::GetDrawData();
    if (!data) return;
    const SDL_Rect picture = PictureRect();
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(s.renderer, &outW, &outH) != 0 || picture.w <= 0 || picture.h <= 0) return;
    const ImVec2 scale(static_cast<float>(picture.w) / SCREEN_WIDTH, static_cast<float>(picture.h) / SCREEN_HEIGHT);
    const ImVec2 offset(static_cast<float>(picture.x), static_cast<float>(picture.y));
    for (int n = 0; n < data->CmdListsCount; ++n)
        for (ImDrawVert& v : data->CmdLists[n]->VtxBuffer)
            v.pos = ImVec2(v.pos.x * scale.x + offset.x, v.pos.y * scale.y + offset.y);
    // The clip rectangles go through the display's place and the framebuffer's scale.
    data->DisplayPos = ImVec2(-offset.x / scale.x, -offset.y / scale.y);
    data->DisplaySize = ImVec2(outW / scale.x, outH / scale.y);
    data->FramebufferScale = scale;
    ImGui_ImplSDLRenderer_RenderDrawData(data);
}

void ReadFrame(Session& s) {
    SDL_Rect viewport;
    SDL_RenderGetViewport(s.renderer, &viewport);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(s.renderer, &sx, &sy);
    int w = static_cast<int>(viewport.w * sx), h = static_cast<int>(viewport.h * sy);
    if (w <= 0 || h <= 0) return;
    g_lastFrame.assign(static_cast<size_t>(w) * h, 0);
    if (SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, g_lastFrame.data(), w * 4) != 0) {
        g_lastFrame.clear();
        return;
    }
    g_lastWidth = w;
    g_lastHeight = h;
}

void DumpLastFrame() {
    const char* dir = std::getenv("PLAYER_FRAME_DUMP");
    if (!dir || !*dir || g_lastFrame.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(g_lastFrame.data(), g_lastWidth, g_lastHeight, 32,
                                                              g_lastWidth * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    char name[32];
    std::snprintf(name, sizeof name, "dialog_%03d.png", g_dialogCount);
    std::string path = (std::filesystem::path(dir) / name).string();
    if (IMG_SavePNG(surface, path.c_str()) != 0) std::fprintf(stderr, "dialog dump: %s: %s\n", path.c_str(), SDL_GetError());
    SDL_FreeSurface(surface);
}

// PLAYER_DIALOG_TRACE=FILE: a line a dialog frame, as drawn.
void TraceFrame(Session& s) {
    static FILE* trace = OpenTraceFile(std::getenv("PLAYER_DIALOG_TRACE"), "dialog trace");
    if (!trace) return;
    const DlgItem* box = s.activeEdit ? s.client->View().Find(s.activeEdit) : nullptr;
    std::fprintf(trace, "%d %d edit %d %s\n", g_dialogCount, s.frames, s.activeEdit,
                 box ? SjisToUtf8(box->textSjis).c_str() : "");
    std::fflush(trace);
}

bool StartImGui(Session& s, std::string& fontFile) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0;
    style.WindowPadding = ImVec2(0, 0);
    style.WindowBorderSize = 1;
    style.FrameBorderSize = 1;
    fontFile = FindDialogFont();
    ImFontConfig config;
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    io.Fonts->TexDesiredWidth = 2048;
    if (fontFile.empty() ||
        !io.Fonts->AddFontFromFileTTF(fontFile.c_str(), kFontPixels, &config, io.Fonts->GetGlyphRangesJapanese())) {
        std::fprintf(stderr, "dialogs: no Japanese font found, using the built-in one\n");
        io.Fonts->AddFontDefault();
    }
    ImGui_ImplSDL2_InitForSDLRenderer(s.window);
    ImGui_ImplSDLRenderer_Init(s.renderer);
    return true;
}

void StopImGui() {
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

// Text input is on while the dialog has an edit box that can take the focus, whichever control has
// it: keys that waited behind a busy frame are read all at once, and those typed after a Tab or a
// click into the box bring their characters only if it was on when they were read; turning it off
// would throw away those still waiting. It is off outside dialogs: an input method would eat the
// game's keys.
void TakeTextWhileABoxCanHaveIt(Session& s) {
    const std::vector<DlgItem>& items = s.client->View().items;
    const bool box = std::any_of(items.begin(), items.end(),
                                 [](const DlgItem& item) { return item.kind == DlgItemKind::Edit && TakesFocus(item); });
    if (box && !SDL_IsTextInputActive()) {
        SDL_StartTextInput();
    } else if (!box && SDL_IsTextInputActive()) {
        SDL_StopTextInput();
        s.composing = false;
    }
}

void Dispatch(Session& s) {
    std::vector<Session::Action> actions;
    actions.swap(s.actions);
    for (const Session::Action& a : actions) {
        if (s.client->Ended()) break;
        if (a.close) s.client->OnClose();
        else s.client->OnCommand(a.id, a.notify);
    }
}

}  // namespace

bool IsDialogRunning() { return g_session != nullptr; }

bool ShowDialogFrameAgain() {
    Session* s = g_session;
    ImDrawData* drawn = s && ImGui::GetCurrentContext() ? ImGui::GetDrawData() : nullptr;
    if (!drawn || !drawn->Valid || MainWindowLost()) return false;
    // The renderer learns a new window size from the window's events.
    SDL_PumpEvents();
    if (MainWindowLostByNow()) return true;
    if (s->ownRenderer) {
        SDL_SetRenderDrawColor(s->renderer, 0, 0, 0, 255);
        SDL_RenderClear(s->renderer);
    } else {
        PresenterDrawLastFrame();
    }
    ImGui_ImplSDLRenderer_RenderDrawData(drawn);
    SDL_RenderPresent(s->renderer);
    return true;
}

bool RunDialog(DialogClient& client) {
    SDL_Window* window = MainSdlWindow();
    if (!window || g_session || MainWindowLost()) {
        client.OnClose();
        return false;
    }
    Session s;
    s.client = &client;
    s.window = window;
    s.renderer = PresenterRenderer();
    if (!s.renderer) {
        s.renderer = CreateWindowRenderer(window);
        if (!s.renderer) {
            std::fprintf(stderr, "dialogs: no renderer: %s\n", SDL_GetError());
            client.OnClose();
            return false;
        }
        s.ownRenderer = true;
    }
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN) {
        // The dialog is all the desktop sees of the window: the window goes by the dialog's caption.
        if (client.View().hasCaption) SetMainWindowTitle(client.View().captionSjis);
        SDL_ShowWindow(window);
    }
    g_session = &s;
    ++g_dialogCount;
    std::string font;
    StartImGui(s, font);
    Responder responder(s, IsHeadless());
    s.focusId = FirstFocus(client.View());
    g_lastFrames = 0;
    SDL_StopTextInput();
    TakeTextWhileABoxCanHaveIt(s);

    bool signalled = false;
    while (!client.Ended()) {
        ServeWindowSends();
        // The display or the window gone is asked nothing more: the dialog, a script's too, closes as
        // on a termination signal, whose close of the game follows, and waits for its end undrawn.
        if (MainWindowLost()) {
            if (!std::exchange(signalled, true)) s.actions.push_back({0, 0, true});
            Dispatch(s);
            if (!client.Ended()) WaitWindowSends(kFrameWaitMs);
            continue;
        }
        responder.Tick();
        if (!responder.Active()) SDL_WaitEventTimeout(nullptr, static_cast<int>(kFrameWaitMs));
        ReadEvents(s);
        // A termination signal closes a dialog that someone is to answer as its close button does,
        // as it answers a box; the signal, still waiting, then closes the game. A script's dialog
        // goes on to its answer and the signal closes the game after it.
        if (TermSignalPending() && !signalled && !responder.Active()) {
            signalled = true;
            s.actions.push_back({0, 0, true});
        }
        Dispatch(s);  // Return, Escape and the frame's close act before the next frame is drawn
        if (client.Ended()) break;

        ImGui_ImplSDLRenderer_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGuiIO& io = ImGui::GetIO();
        // A script is timed in frames, not by the clock: its two clicks of an "open" are a double
        // click and its key one press however slowly the machine draws the frames between them.
        if (responder.Active()) io.DeltaTime = kFrameWaitMs / 1000.0f;
        // The dialog lives on the 640x480 game screen; it is laid onto the picture as it is drawn.
        io.DisplaySize = ImVec2(SCREEN_WIDTH, SCREEN_HEIGHT);
        io.DisplayFramebufferScale = ImVec2(1, 1);
        io.MousePos = ImVec2(s.mouseX, s.mouseY);
        io.MouseDown[0] = s.mouseHeld || s.mousePressed;
        s.mousePressed = false;
        ImGui::NewFrame();
        DrawDialog(s);
        ImGui::Render();
        // Looked at right before each step that may have the renderer ask the server for the window.
        if (MainWindowLostByNow()) continue;
        TraceFrame(s);

        if (s.ownRenderer) {
            SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
            SDL_RenderClear(s.renderer);
        } else {
            PresenterDrawLastFrame();
        }
        DrawOnPicture(s);
        if (MainWindowLostByNow()) continue;
        ReadFrame(s);
        if (MainWindowLostByNow()) continue;
        SDL_RenderPresent(s.renderer);
        TraceShownFrame();
        ++g_lastFrames;
        ++s.frames;
        s.firstFrame = false;

        if (s.activeEdit) {
            if (auto it = s.rects.find(s.activeEdit); it != s.rects.end()) {
                int left = 0, bottom = 0, right = 0, unused = 0;
                ScreenPointToWindow(it->second.first.x, it->second.second.y, left, bottom);
                ScreenPointToWindow(it->second.second.x, it->second.second.y, right, unused);
                SDL_Rect r{left, bottom, right - left, 0};
                SDL_SetTextInputRect(&r);
            }
        }
        TakeTextWhileABoxCanHaveIt(s);
        g_textInputWasOn = SDL_IsTextInputActive();
        Dispatch(s);
    }
    const bool lost = MainWindowLost();
    DumpLastFrame();
    if (lost) {
        // The renderer and what ImGui holds in it are left to the process's end, as the presenter
        // leaves its own: their release would ask the window.
        ImGui::DestroyContext();
    } else {
        SDL_StopTextInput();
        StopImGui();
        if (s.ownRenderer) {
            SDL_DestroyRenderer(s.renderer);
        } else {
            PresenterDrawLastFrame();
            SDL_RenderPresent(s.renderer);
        }
    }
    g_session = nullptr;
    return true;
}

void SetDialogScriptForTest(const std::string& script) {
    g_scriptOverride = script;
    g_scriptOverrideSet = !script.empty();
    g_scriptLoaded = false;
    g_scriptBlocks.clear();
    g_boxBlocks.clear();
}

bool NextBoxScript(std::vector<std::string>& steps) {
    LoadScript();
    steps.clear();
    if (g_boxBlocks.empty()) return false;
    for (const ScriptStep& step : g_boxBlocks.front())
        steps.push_back(step.arg.empty() ? step.verb : step.verb + " " + step.arg);
    g_boxBlocks.pop_front();
    return true;
}

bool DialogTextInputWasOn() { return g_textInputWasOn; }
int LastDialogFrames() { return g_lastFrames; }

bool LastDialogFrame(std::vector<uint32_t>& argb, int& width, int& height) {
    if (g_lastFrame.empty()) return false;
    argb = g_lastFrame;
    width = g_lastWidth;
    height = g_lastHeight;
    return true;
}

void SetCursorInScreen(int x, int y) {
    SDL_Window* window = MainSdlWindow();
    if (!window || IsHeadless()) return;
    int wx = x, wy = y;
    ScreenPointToWindow(static_cast<float>(x), static_cast<float>(y), wx, wy);
    SDL_WarpMouseInWindow(window, wx, wy);
}

namespace {

// A project path as an absolute file-system path (UTF-8), without a trailing separator.
std::string AbsolutePath(const std::string& sjisPath) {
    std::string folder = ResolveProjectPath(sjisPath);
    if (folder.empty()) return folder;
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(folder, ec).lexically_normal();
    if (!ec) folder = absolute.string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// How a helper program ended.
struct HelperRun {
    bool bStarted = false;  // false: it is not installed (or could not be started)
    int nStatus = -1;       // its exit status; -1 when it did not end normally
    std::string strError;   // the start of what it wrote on standard error, where asked for
};

// Runs a program from an argument vector (never through a shell) to its end. Its outputs stay off
// the player's terminal: the player says in its own words what failed.
HelperRun RunHelper(std::vector<std::string> argv, bool keepError) {
    HelperRun run;
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    // A file, not a pipe: a program that the helper starts and leaves running may keep it open.
    FILE* error = keepError ? std::tmpfile() : nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (error) posix_spawn_file_actions_adddup2(&actions, fileno(error), 2);
    else posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (started) {
        run.bStarted = true;
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.nStatus = WEXITSTATUS(status);
    }
    if (error) {
        char text[512];
        std::rewind(error);
        run.strError.assign(text, std::fread(text, 1, sizeof text, error));
        std::fclose(error);
    }
    return run;
}

std::string BusFailure(const HelperRun& run) {
    auto says = [&](const char* text) { return run.strError.find(text) != std::string::npos; };
    if (!run.bStarted) return "dbus-send is not installed";
    if (says("ServiceUnknown")) return "no file manager offers that service";
    if (says("NoReply") || says("Timeout")) return "the file manager did not answer";
    if (says("connection") || says("autolaunch")) return "there is no desktop session bus";
    return "the file manager refused it";
}

// xdg-open's exit statuses: 2 no such file, 3 no program for it, 4 that program failed.
std::string OpenerFailure(const HelperRun& run) {
    if (!run.bStarted) return "xdg-open is not installed: install xdg-utils";
    switch (run.nStatus) {
    case 2: return "the folder does not exist";
    case 3: return "it knows no program that opens folders";
    case 4: return "the program it chose failed";
    default: return "it ended with status " + std::to_string(run.nStatus);
    }
}

bool Succeeded(const HelperRun& run) { return run.bStarted && run.nStatus == 0; }

// A file URI: every byte but the unreserved ones and '/' is percent-encoded, so a name can never
// split the message's argument (dbus-send separates array items at commas).
std::string FileUri(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved || c == '/') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

// The requests run apart from the caller, which does not wait for a file manager; tests wait for
// them to end.
std::mutex g_helpersMutex;
std::condition_variable g_helpersDone;
int g_helpersRunning = 0;

void RunApart(std::function<void()> work) {
    {
        std::lock_guard lock(g_helpersMutex);
        ++g_helpersRunning;
    }
    std::thread([work = std::move(work)] {
        work();
        std::lock_guard lock(g_helpersMutex);
        --g_helpersRunning;
        g_helpersDone.notify_all();
    }).detach();
}

}  // namespace

void WaitForFileManagerForTest() {
    std::unique_lock lock(g_helpersMutex);
    g_helpersDone.wait(lock, [] { return g_helpersRunning == 0; });
}

bool OpenFolderInFileManager(const std::string& sjisFolder) {
    std::string folder = AbsolutePath(sjisFolder);
    if (folder.empty()) return false;
    std::vector<std::string> argv = {"xdg-open", folder};
    if (g_spawn) return g_spawn(argv);
    RunApart([argv, folder] {
        HelperRun open = RunHelper(argv, false);
        if (Succeeded(open)) return;
        std::fprintf(stderr, "player: cannot open %s in a file manager: opening it with xdg-open failed (%s)\n",
                     folder.c_str(), OpenerFailure(open).c_str());
    });
    return true;
}

bool ShowFileInFileManager(const std::string& sjisPath) {
    std::string file = AbsolutePath(sjisPath);
    if (file.empty()) return false;
    std::string folder = std::filesystem::path(file).parent_path().string();
    if (folder.empty()) folder = "/";
    std::vector<std::string> select = {"dbus-send", "--session", "--print-reply", "--reply-timeout=5000",
                                       "--dest=org.freedesktop.FileManager1", "--type=method_call",
                                       "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
                                       "array:string:" + FileUri(file), "string:"};
    std::vector<std::string> open = {"xdg-open", folder};
    if (g_spawn) return g_spawn(select) || g_spawn(open);
    RunApart([select, open, file] {
        HelperRun shown = RunHelper(select, true);
        if (Succeeded(shown)) return;
        HelperRun opened = RunHelper(open, false);
        if (Succeeded(opened)) return;
        std::fprintf(stderr,
                     "player: cannot show %s in a file manager: asking the desktop's file manager failed (%s), and "
                     "opening its folder with xdg-open failed (%s)\n",
                     file.c_str(), BusFailure(shown).c_str(), OpenerFailure(opened).c_str());
    });
    return true;
}

void SetSpawnForTest(std::function<bool(const std::vector<std::string>& argv)> spawn) { g_spawn = std::move(spawn); }

SystemFontFacts GetSystemFontFacts() {
    const DialogFontMatch font = MatchDialogFont();
    SystemFontFacts facts;
    facts.strFace = font.family;
    facts.nHeight = static_cast<int>(kFontPixels);
    facts.nPitchAndFamily = font.monospace ? FONT_FIXED_PITCH | FONT_FAMILY_MODERN : FONT_VARIABLE_PITCH | FONT_FAMILY_SWISS;
    return facts;
}

}  // namespace platform

#include "platform/Joystick.h"

#include <SDL.h>

#include <atomic>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr int kMaxButtons = 32;

// SDL's hat bits to hundredths of a degree clockwise from up.
uint32_t PovFromHat(uint8_t hat) {
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return JOY_POVCENTERED;
    }
}

uint32_t AxisValue(SDL_Joystick* joy, int axis) {
    if (axis >= SDL_JoystickNumAxes(joy)) return JOY_AXIS_MAX / 2;
    return static_cast<uint32_t>(static_cast<int>(SDL_JoystickGetAxis(joy, axis)) + 32768);
}

void ReadState(SDL_Joystick* joy, JoystickReading& out) {
    out.x = AxisValue(joy, 0);
    out.y = AxisValue(joy, 1);
    out.buttons = 0;
    int buttons = SDL_JoystickNumButtons(joy);
    for (int i = 0; i < buttons && i < kMaxButtons; ++i) {
        if (SDL_JoystickGetButton(joy, i)) out.buttons |= 1u << i;
    }
    out.pov = SDL_JoystickNumHats(joy) > 0 ? PovFromHat(SDL_JoystickGetHat(joy, 0)) : JOY_POVCENTERED;
}

// The events of a pad's changes.
constexpr SDL_EventType kChangeEvents[] = {SDL_JOYAXISMOTION, SDL_JOYHATMOTION, SDL_JOYBUTTONDOWN, SDL_JOYBUTTONUP};
constexpr SDL_EventType kFirstChangeEvent = SDL_JOYAXISMOTION, kLastChangeEvent = SDL_JOYBUTTONUP;

std::atomic<JoystickChangeHandler> g_changeHandler{nullptr};

class SdlJoysticks : public JoystickSource {
public:
    void Start() {
        std::lock_guard lock(m_mutex);
        if (m_started) return;
        // The game reads its pad every frame whether or not the window has the focus (its frames
        // stop anyway while it is inactive); SDL would otherwise drop every push away from centre
        // while no window of ours is focused, and a run without a window could read no pad.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // The game thread reads the pads at its poll, as they are then; the window thread's event
        // pump leaves them alone.
        SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
        m_started = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
        if (!m_started) return;
        // No joystick event is wanted in the window's queue but a pad's changes, which the watch
        // below hands to the game as SDL takes them (a press let go before the poll included);
        // the reading that made SDL take them removes them again.
        SDL_JoystickEventState(SDL_IGNORE);
        for (SDL_EventType type : kChangeEvents) SDL_EventState(type, SDL_ENABLE);
        SDL_AddEventWatch(&SdlJoysticks::WatchChange, this);
    }
    void Stop() {
        std::lock_guard lock(m_mutex);
        if (!m_started) return;
        SDL_DelEventWatch(&SdlJoysticks::WatchChange, this);
        for (auto& [id, joy] : m_open) SDL_JoystickClose(joy);
        m_open.clear();
        {
            std::lock_guard ids(m_idsMutex);
            m_ids.clear();
        }
        FlushChanges();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        m_started = false;
    }

    int Count() override {
        std::lock_guard lock(m_mutex);
        if (!m_started) return 0;
        // A pad plugged in since the last look is found here.
        Update();
        int n = SDL_NumJoysticks();
        return n > 0 ? n : 0;
    }

    bool Read(int id, JoystickReading& out) override {
        std::lock_guard lock(m_mutex);
        if (m_started) Update();
        SDL_Joystick* joy = Open(id);
        if (!joy) return false;
        ReadState(joy, out);
        return true;
    }

    bool Caps(int id, JoystickCaps& out) override {
        std::lock_guard lock(m_mutex);
        SDL_Joystick* joy = Open(id);
        if (!joy) return false;
        out = JoystickCaps{};
        out.hasPov = SDL_JoystickNumHats(joy) > 0;
        return true;
    }

private:
    // SDL takes the pads' changes from their devices; the game has been told of each (lock held).
    void Update() {
        SDL_JoystickUpdate();
        FlushChanges();
    }
    // Nobody else wants the change events: they leave the window's queue.
    static void FlushChanges() { SDL_FlushEvents(kFirstChangeEvent, kLastChangeEvent); }

    // The open joystick of an id; a detached one is closed and forgotten (lock held).
    SDL_Joystick* Open(int id) {
        if (!m_started || id < 0) return nullptr;
        auto it = m_open.find(id);
        if (it != m_open.end()) {
            if (SDL_JoystickGetAttached(it->second)) return it->second;
            Forget(id);
            SDL_JoystickClose(it->second);
            m_open.erase(it);
            return nullptr;  // this reading fails; a later scan opens whatever has this id now
        }
        if (id >= SDL_NumJoysticks()) return nullptr;
        SDL_Joystick* joy = SDL_JoystickOpen(id);
        if (!joy) return nullptr;
        m_open[id] = joy;
        const SDL_JoystickID instance = SDL_JoystickInstanceID(joy);
        {
            std::lock_guard ids(m_idsMutex);
            m_ids.emplace_back(instance, id);
        }
        // A pad just opened reads as it is now, not at rest.
        Update();
        return joy;
    }

    void Forget(int id) {
        std::lock_guard ids(m_idsMutex);
        std::erase_if(m_ids, [id](const auto& entry) { return entry.second == id; });
    }

    // On the thread that makes SDL update the pads (the game thread, in its reading), which holds
    // SDL's joystick lock: the event comes from there, and the pad is read as the change left it.
    static int WatchChange(void* self, SDL_Event* event) {
        SDL_JoystickID which;
        switch (event->type) {
        case SDL_JOYAXISMOTION: which = event->jaxis.which; break;
        case SDL_JOYHATMOTION: which = event->jhat.which; break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP: which = event->jbutton.which; break;
        default: return 1;
        }
        const JoystickChangeHandler handler = g_changeHandler.load();
        if (!handler) return 1;
        std::vector<int> ids;
        {
            auto* joysticks = static_cast<SdlJoysticks*>(self);
            std::lock_guard lock(joysticks->m_idsMutex);
            for (const auto& [instance, id] : joysticks->m_ids)
                if (instance == which) ids.push_back(id);
        }
        if (ids.empty()) return 1;
        SDL_Joystick* joy = SDL_JoystickFromInstanceID(which);
        if (!joy) return 1;
        JoystickReading now;
        ReadState(joy, now);
        for (int id : ids) handler(id, now);
        return 1;
    }

    std::mutex m_mutex;
    bool m_started = false;
    std::map<int, SDL_Joystick*> m_open;
    // The ids of the open pads by SDL's instance, for the watch of their changes, which may run while
    // m_mutex is held: its own lock, always taken last.
    std::mutex m_idsMutex;
    std::vector<std::pair<SDL_JoystickID, int>> m_ids;
};

SdlJoysticks g_sdlJoysticks;
std::atomic<JoystickSource*> g_testSource{nullptr};

JoystickSource& Source() {
    JoystickSource* test = g_testSource.load();
    return test ? *test : g_sdlJoysticks;
}

}  // namespace

void StartJoysticks() { g_sdlJoysticks.Start(); }
void StopJoysticks() { g_sdlJoysticks.Stop(); }

int JoystickCount() { return Source().Count(); }
bool ReadJoystick(int id, JoystickReading& out) { return Source().Read(id, out); }
bool GetJoystickCaps(int id, JoystickCaps& out) { return Source().Caps(id, out); }

void SetJoystickChangeHandler(JoystickChangeHandler handler) { g_changeHandler.store(handler); }

void SetJoystickSourceForTest(JoystickSource* source) { g_testSource.store(source); }

}  // namespace platform

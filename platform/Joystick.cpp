#include "platform/Joystick.h"

#include <SDL.h>

#include <atomic>
#include <map>
#include <mutex>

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
        // pump leaves them alone and no joystick event fills its queue.
        SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
        m_started = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
        if (m_started) SDL_JoystickEventState(SDL_IGNORE);
    }
    void Stop() {
        std::lock_guard lock(m_mutex);
        if (!m_started) return;
        for (auto& [id, joy] : m_open) SDL_JoystickClose(joy);
        m_open.clear();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        m_started = false;
    }

    int Count() override {
        std::lock_guard lock(m_mutex);
        if (!m_started) return 0;
        // A pad plugged in since the last look is found here.
        SDL_JoystickUpdate();
        int n = SDL_NumJoysticks();
        return n > 0 ? n : 0;
    }

    bool Read(int id, JoystickReading& out) override {
        std::lock_guard lock(m_mutex);
        if (m_started) SDL_JoystickUpdate();
        SDL_Joystick* joy = Open(id);
        if (!joy) return false;
        out.x = AxisValue(joy, 0);
        out.y = AxisValue(joy, 1);
        out.buttons = 0;
        int buttons = SDL_JoystickNumButtons(joy);
        for (int i = 0; i < buttons && i < kMaxButtons; ++i) {
            if (SDL_JoystickGetButton(joy, i)) out.buttons |= 1u << i;
        }
        out.pov = SDL_JoystickNumHats(joy) > 0 ? PovFromHat(SDL_JoystickGetHat(joy, 0)) : JOY_POVCENTERED;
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
    // The open joystick of an id; a detached one is closed and forgotten (lock held).
    SDL_Joystick* Open(int id) {
        if (!m_started || id < 0) return nullptr;
        auto it = m_open.find(id);
        if (it != m_open.end()) {
            if (SDL_JoystickGetAttached(it->second)) return it->second;
            SDL_JoystickClose(it->second);
            m_open.erase(it);
            return nullptr;  // this reading fails; a later scan opens whatever has this id now
        }
        if (id >= SDL_NumJoysticks()) return nullptr;
        SDL_Joystick* joy = SDL_JoystickOpen(id);
        if (!joy) return nullptr;
        m_open[id] = joy;
        // A pad just opened reads as it is now, not at rest.
        SDL_JoystickUpdate();
        return joy;
    }

    std::mutex m_mutex;
    bool m_started = false;
    std::map<int, SDL_Joystick*> m_open;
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

void SetJoystickSourceForTest(JoystickSource* source) { g_testSource.store(source); }

}  // namespace platform

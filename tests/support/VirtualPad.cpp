#include "VirtualPad.h"

#include <SDL.h>

namespace testsupport {

namespace {
constexpr int kAxes = 2, kButtons = 8, kHats = 1;
}

VirtualPad::~VirtualPad() { Detach(); }

bool VirtualPad::Attach() {
    Detach();
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, kAxes, kButtons, kHats);
    if (index < 0) return false;
    // The pad's values are set through a handle of its own; the player opens its own.
    m_pJoystick = SDL_JoystickOpen(index);
    if (!m_pJoystick) SDL_JoystickDetachVirtual(index);
    return m_pJoystick != nullptr;
}

void VirtualPad::Stick(int16_t x, int16_t y) {
    if (!m_pJoystick) return;
    SDL_JoystickSetVirtualAxis(m_pJoystick, 0, x);
    SDL_JoystickSetVirtualAxis(m_pJoystick, 1, y);
}

void VirtualPad::Hat(uint8_t bits) {
    if (m_pJoystick) SDL_JoystickSetVirtualHat(m_pJoystick, 0, bits);
}

void VirtualPad::Button(int button, bool down) {
    if (m_pJoystick) SDL_JoystickSetVirtualButton(m_pJoystick, button, down ? SDL_PRESSED : SDL_RELEASED);
}

void VirtualPad::Report() {
    if (m_pJoystick) SDL_JoystickUpdate();
}

void VirtualPad::Detach() {
    if (!m_pJoystick) return;
    // Stopping the joystick support has already unplugged it and closed the handle.
    if (SDL_WasInit(SDL_INIT_JOYSTICK)) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(m_pJoystick);
        SDL_JoystickClose(m_pJoystick);
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        }
    }
    m_pJoystick = nullptr;
}

}  // namespace testsupport

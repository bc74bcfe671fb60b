// A pad of SDL's own, plugged in while the player's joystick support runs: the player finds and
// reads it as it would a pad on a port. The test moves its stick and hat and presses its buttons;
// the player sees each change at its next poll, or as soon as the pad reports it.
#pragma once
#include <cstdint>

struct _SDL_Joystick;

namespace testsupport {

class VirtualPad {
public:
    VirtualPad() = default;
    // Unplugs the pad; destroy it before the player it was plugged into stops.
    ~VirtualPad();
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    // Plugs in a pad of two axes, eight buttons and one hat, all at rest; false when SDL refuses.
    bool Attach();
    // Axis positions, -32768 (left, up) to 32767 (right, down).
    void Stick(int16_t x, int16_t y);
    // SDL's hat bits (SDL_HAT_RIGHT and so on; 0 centred).
    void Hat(uint8_t bits);
    void Button(int button, bool down);
    // SDL takes the pad as it is now, as it takes every change of a pad on a port from its device
    // when the pads are next updated, one after another: a change undone before the player's next
    // reading has still passed through SDL.
    void Report();
    void Detach();

private:
    _SDL_Joystick* m_pJoystick = nullptr;
};

}  // namespace testsupport

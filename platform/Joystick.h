// Joysticks as the game reads them: numbered devices, two axes as 0..65535, 32 button bits and a
// point-of-view hat in hundredths of a degree. SDL's joystick API stays behind this header.
#pragma once
#include <cstdint>

namespace platform {

constexpr uint32_t JOY_AXIS_MAX = 65535;
constexpr uint32_t JOY_POVCENTERED = 65535;

struct JoystickReading {
    uint32_t x = JOY_AXIS_MAX / 2;
    uint32_t y = JOY_AXIS_MAX / 2;
    uint32_t buttons = 0;        // bit i: raw button i (0-31)
    uint32_t pov = JOY_POVCENTERED;
};

struct JoystickCaps {
    uint32_t xMin = 0, xMax = JOY_AXIS_MAX;
    uint32_t yMin = 0, yMax = JOY_AXIS_MAX;
    bool hasPov = false;
};

// Where the readings come from; tests install a fake.
class JoystickSource {
public:
    virtual ~JoystickSource() = default;
    virtual int Count() = 0;
    virtual bool Read(int id, JoystickReading& out) = 0;
    virtual bool Caps(int id, JoystickCaps& out) = 0;
};

// Window thread, at start-up and exit: opens and closes SDL's joystick subsystem. Until it is
// started no joystick exists.
void StartJoysticks();
void StopJoysticks();

// Any thread (the game thread polls). The number of joystick ids to try (0 .. count - 1), pads
// plugged in since the last call counted.
int JoystickCount();
// The pad as it is at the call. False when no joystick answers to this id (never attached, or
// detached since).
bool ReadJoystick(int id, JoystickReading& out);
bool GetJoystickCaps(int id, JoystickCaps& out);

// Told of every change of a pad (a stick or hat moved, a button pressed or let go) as SDL takes it
// from the device, with the pad as it is after the change: a press that comes and goes between two
// readings still reaches the game. Runs on the thread that reads the pads, inside its reading, so it
// must not read them itself. Null: nobody is told.
using JoystickChangeHandler = void (*)(int id, const JoystickReading& now);
void SetJoystickChangeHandler(JoystickChangeHandler handler);

// Tests: a null source brings SDL back.
void SetJoystickSourceForTest(JoystickSource* source);

}  // namespace platform

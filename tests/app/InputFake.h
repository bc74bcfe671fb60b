// A fake input back-end for the controller tests: keys go straight into the key table, joysticks
// are readings that a test sets or detaches.
#pragma once
#include <map>

#include "app/Input.h"
#include "platform/Joystick.h"
#include "platform/Keyboard.h"

class FakeJoysticks : public platform::JoystickSource {
public:
    int Count() override { return count; }
    bool Read(int id, platform::JoystickReading& out) override {
        auto it = attached.find(id);
        if (it == attached.end()) return false;
        out = it->second;
        return true;
    }
    bool Caps(int id, platform::JoystickCaps& out) override {
        if (!attached.count(id)) return false;
        out = platform::JoystickCaps{};
        out.hasPov = pov;
        return true;
    }

    int count = 4;
    bool pov = true;
    std::map<int, platform::JoystickReading> attached;
};

// Installs the fake and gives every test a clean key table and joystick scan.
class FakeInput {
public:
    FakeInput() {
        platform::ResetKeyboardForTest();
        platform::SetJoystickSourceForTest(&joysticks);
        ResetJoystickScanForTest();
    }
    ~FakeInput() {
        platform::SetJoystickSourceForTest(nullptr);
        platform::ResetKeyboardForTest();
        ResetJoystickScanForTest();
    }
    void Hold(int vk, bool down = true) { platform::SetKeyDownForTest(vk, down); }

    FakeJoysticks joysticks;
};

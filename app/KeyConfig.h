// The key configuration (user_data\KeyConfig.dat, 108 bytes read raw, never written): twelve
// bindings of the four directions and eight buttons to keys or joystick inputs.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "app/Input.h"

constexpr int KEYCONFIG_DEVICE_KEYBOARD = 8;
constexpr int KEYCONFIG_DIRECTIONS = 4;
constexpr int KEYCONFIG_BINDINGS = KEYCONFIG_DIRECTIONS + INPUT_BUTTONS;
constexpr size_t KEYCONFIG_FILE_SIZE = 108;
constexpr const char* KEYCONFIG_FILE = "user_data\\KeyConfig.dat";

struct cKeyBinding {
    int32_t nDevice = 0;   // 8 keyboard, else an index into InputStates
    int16_t nCode = 0;     // virtual-key code, or pad code for a joystick
};

struct cKeyConfig {
    std::array<cKeyBinding, KEYCONFIG_BINDINGS> Bindings{};
    int32_t nBindings = 0;   // 0-3 directions, 4 .. n - 1 buttons
    int32_t nPlayers = 0;
    int32_t bEnabled = 0;    // non-zero: poll through the bindings

    // The file's bytes (little-endian), and back.
    std::array<uint8_t, KEYCONFIG_FILE_SIZE> ToBytes() const;
    void FromBytes(const std::array<uint8_t, KEYCONFIG_FILE_SIZE>& bytes);
};

// The key configuration in use.
extern cKeyConfig g_KeyConfig;

// Arrows, then Z X C V A S D F; the bindings switched off.
cKeyConfig& KeyConfigDefaults(cKeyConfig& record);
// 1 when the file was opened (a short file leaves the rest of the record as it was), else 0.
int LoadKeyConfig(const char* fileName, cKeyConfig& record);
// Reads up to 108 bytes over the start of the record; the rest stays as it was.
void ReadKeyConfigBytes(const uint8_t* data, size_t size, cKeyConfig& record);

int IsBindingDown(CheckedVector<cInputState>& states, const cKeyBinding& binding);
int PollWithKeyConfig(CheckedVector<cInputState>& states);

// Tests: forget which bad bindings were already reported.
void ResetKeyConfigReportsForTest();

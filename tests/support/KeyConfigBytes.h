// KeyConfig.dat as the file holds it, written binding by binding.
#pragma once
#include <cstdint>

#include "RecordBytes.h"

namespace testsupport {

struct KeyBindingBytes {
    int32_t device;  // 8 the keyboard, else an input state's pad
    int16_t code;    // a virtual key, or a pad code (256 left, 512 right, 1024 up, 2048 down, else button bits)
};

// 12 bindings of {device, code, 2 unused bytes}, then the binding count, the number of players and
// the switch: 108 bytes.
RecordBytes KeyConfigFile(const KeyBindingBytes (&bindings)[12], int32_t count, int32_t players, int32_t enabled);

}  // namespace testsupport

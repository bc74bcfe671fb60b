#include "KeyConfigBytes.h"

namespace testsupport {

RecordBytes KeyConfigFile(const KeyBindingBytes (&bindings)[12], int32_t count, int32_t players, int32_t enabled) {
    RecordBytes b;
    // The unused bytes hold a pattern: nothing may read them.
    for (const KeyBindingBytes& k : bindings) b.I32(k.device).I16(k.code).U8(0xEE).U8(0xEE);
    b.I32(count).I32(players).I32(enabled);
    return b;
}

}  // namespace testsupport

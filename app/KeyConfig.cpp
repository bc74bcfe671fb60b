/*
 * Keeps the key bindings as a fixed 108-byte record and polls the controllers through them.
 * Loading lays the file's bytes over the record's own, so whatever a short file lacks keeps its
 * value. Once per poll the joystick words are refreshed first, then each binding is looked up on
 * the keyboard or in those words, and the result replaces the state's direction and buttons.
 * Values from the file are not checked on loading; the lookups check them, and a binding out of
 * range reads as released.
 */
#include "app/KeyConfig.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

#include "base/Log.h"
#include "platform/Files.h"
#include "platform/Keyboard.h"

cKeyConfig g_KeyConfig;

namespace {

// Four bytes of device, two of code and two that are written as 0 and skipped on reading; twelve
// of these fill bytes 0-95.
constexpr size_t BINDING_SIZE = 8;
constexpr size_t OFFSET_BINDINGS_COUNT = 96;
constexpr size_t OFFSET_PLAYERS = 100;
constexpr size_t OFFSET_SWITCH = 104;

// Each byte is widened to unsigned before its shift, since a top byte of 0x80 or more shifted as
// int would run into the sign bit.
int32_t GetInt32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
int16_t GetInt16(const uint8_t* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}
void PutInt32(uint8_t* p, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}
void PutInt16(uint8_t* p, int16_t v) {
    const uint16_t u = static_cast<uint16_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
}

// Bad bindings already written to the report log, so a broken file costs one line each.
std::mutex g_reportMutex;
std::set<std::pair<int32_t, int>> g_reported;

void ReportBadBinding(const cKeyBinding& binding, const char* what) {
    std::lock_guard lock(g_reportMutex);
    if (!g_reported.insert({binding.nDevice, binding.nCode}).second) return;
    ReportLog("KeyConfig.dat : 装置 %d コード %d の割り当ては使えません（%s）", binding.nDevice, binding.nCode, what);
}

}  // namespace

std::array<uint8_t, KEYCONFIG_FILE_SIZE> cKeyConfig::ToBytes() const {
    std::array<uint8_t, KEYCONFIG_FILE_SIZE> bytes{};
    for (int k = 0; k < KEYCONFIG_BINDINGS; ++k) {
        PutInt32(&bytes[BINDING_SIZE * k], Bindings[k].nDevice);
        PutInt16(&bytes[BINDING_SIZE * k + 4], Bindings[k].nCode);
    }
    PutInt32(&bytes[OFFSET_BINDINGS_COUNT], nBindings);
    PutInt32(&bytes[OFFSET_PLAYERS], nPlayers);
    PutInt32(&bytes[OFFSET_SWITCH], bEnabled);
    return bytes;
}

void cKeyConfig::FromBytes(const std::array<uint8_t, KEYCONFIG_FILE_SIZE>& bytes) {
    for (int k = 0; k < KEYCONFIG_BINDINGS; ++k) {
        Bindings[k].nDevice = GetInt32(&bytes[BINDING_SIZE * k]);
        Bindings[k].nCode = GetInt16(&bytes[BINDING_SIZE * k + 4]);
    }
    nBindings = GetInt32(&bytes[OFFSET_BINDINGS_COUNT]);
    nPlayers = GetInt32(&bytes[OFFSET_PLAYERS]);
    bEnabled = GetInt32(&bytes[OFFSET_SWITCH]);
}

cKeyConfig& KeyConfigDefaults(cKeyConfig& record) {
    // Left, right, up, down: the order in which PollWithKeyConfig reads bindings 0-3, not the
    // numeric order of the key codes.
    static const int16_t kCodes[KEYCONFIG_BINDINGS] = {37, 39, 38, 40, 'Z', 'X', 'C', 'V', 'A', 'S', 'D', 'F'};
    for (int k = 0; k < KEYCONFIG_BINDINGS; ++k) record.Bindings[k] = cKeyBinding{KEYCONFIG_DEVICE_KEYBOARD, kCodes[k]};
    record.nBindings = KEYCONFIG_BINDINGS;
    record.nPlayers = 1;
    record.bEnabled = 0;
    return record;
}

void ReadKeyConfigBytes(const uint8_t* data, size_t size, cKeyConfig& record) {
    std::array<uint8_t, KEYCONFIG_FILE_SIZE> bytes = record.ToBytes();
    // Input past 108 bytes is cut off. With 50 bytes, bindings 0-5 are replaced, and of binding 6
    // just the low two bytes of its device.
    std::memcpy(bytes.data(), data, std::min(size, bytes.size()));
    record.FromBytes(bytes);
    // A new record starts with nothing reported, so a binding that is still bad is logged again
    // after a reload.
    std::lock_guard lock(g_reportMutex);
    g_reported.clear();
}

int LoadKeyConfig(const char* fileName, cKeyConfig& record) {
    FILE* fp = platform::OpenProjectFile(fileName ? fileName : "", "rb");
    if (!fp) return 0;
    uint8_t data[KEYCONFIG_FILE_SIZE];
    const size_t got = std::fread(data, 1, sizeof data, fp);
    std::fclose(fp);
    ReadKeyConfigBytes(data, got, record);
    return 1;
}

int IsBindingDown(CheckedVector<cInputState>& states, const cKeyBinding& binding) {
    // Tested before the state index, because the keyboard's device number 8 would otherwise be
    // taken for input state 8.
    if (binding.nDevice == KEYCONFIG_DEVICE_KEYBOARD) {
        if (binding.nCode < 0 || binding.nCode >= platform::KEY_TABLE_SIZE) {
            ReportBadBinding(binding, "キーコードが範囲外");
            return 0;
        }
        return platform::IsKeyDown(binding.nCode) ? 1 : 0;
    }
    // A device that names no input state would stop the game at every start; it reads as released.
    if (binding.nDevice < 0 || static_cast<size_t>(binding.nDevice) >= states.size()) {
        ReportBadBinding(binding, "装置番号が範囲外");
        return 0;
    }
    // A code that is not one of the four directions is a mask: code 5 reads as down while button 1
    // or button 3 is held.
    return states[binding.nDevice].IsPadCodeDown(binding.nCode);
}

int PollWithKeyConfig(CheckedVector<cInputState>& states) {
    const cKeyConfig& config = g_KeyConfig;
    // Returning 0 leaves the states untouched and tells the caller to poll them itself.
    if (!config.bEnabled) return 0;
    // Must come before the bindings are read, as joystick bindings look at these words. The
    // keyboard is left out of the mask so that keys count through their bindings alone.
    for (cInputState& s : states) PollController(s, INPUT_DEVICE_JOYSTICK);

    // The record holds one player's block: more players or bindings would read past it.
    const int players = 1;
    // The four directions are read whatever the count is. A count of 6 adds bindings 4 and 5 as
    // button bits 0 and 1; 4 or less, negative too, gives no buttons.
    const int bindings = std::min<int32_t>(config.nBindings, KEYCONFIG_BINDINGS);
    for (int p = 0; p < players && static_cast<size_t>(p) < states.size(); ++p) {
        const auto& b = config.Bindings;
        uint16_t direction = 0;
        uint16_t buttons = 0;
        if (IsBindingDown(states, b[0])) direction |= KEY_BIT_LEFT;
        else if (IsBindingDown(states, b[1])) direction |= KEY_BIT_RIGHT;
        if (IsBindingDown(states, b[2])) direction |= KEY_BIT_UP;
        else if (IsBindingDown(states, b[3])) direction |= KEY_BIT_DOWN;
        for (int j = KEYCONFIG_DIRECTIONS; j < bindings; ++j) {
            if (IsBindingDown(states, b[j])) buttons |= static_cast<uint16_t>(1u << (j - KEYCONFIG_DIRECTIONS));
        }
        // Stored once all bindings are read: a joystick binding may name this same state, and an
        // earlier write would change the words it is tested against.
        cInputState& s = states[p];
        s.m_nDirectionCode = DirectionCode(direction);
        s.m_wDirection = direction;
        s.m_wButtons = buttons;
    }
    return 1;
}

void ResetKeyConfigReportsForTest() {
    std::lock_guard lock(g_reportMutex);
    g_reported.clear();
}

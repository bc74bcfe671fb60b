#include "app/Input.h"

#include <algorithm>
#include <climits>

#include "platform/Joystick.h"
#include "platform/Keyboard.h"

namespace {

constexpr uint16_t HORIZONTAL_BITS = KEY_BIT_LEFT | KEY_BIT_RIGHT;
constexpr uint16_t VERTICAL_BITS = KEY_BIT_UP | KEY_BIT_DOWN;
constexpr unsigned ALL_BUTTONS = 0xFF;
// Frames of quiet between joystick scans, per frame of the rate: about four seconds.
constexpr int JOYSTICK_SCAN_SECONDS = 4;

// The keys of buttons 1-8 without a key configuration.
constexpr int kButtonKeys[INPUT_BUTTONS] = {'Z', 'X', 'C', 'V', 'A', 'S', 'D', 'F'};

// The direction words the ten direction logs watch; the last one watches any direction.
constexpr int kDirectionLogWords[INPUT_DIRECTION_LOGS - 1] = {0, 1, 2, 4, 8, 5, 9, 6, 10};

void SaturatingIncrement(int32_t& n) {
    if (n < INT_MAX) ++n;
}

void LogEdge(InputEdgeLog& log, int condition) {
    if (log[0].nState == condition) {
        SaturatingIncrement(log[0].nFrames);
        return;
    }
    std::copy_backward(log.begin(), log.end() - 1, log.end());
    log[0] = InputEdgeEntry{condition, 1};
}

// Joystick scan memory: states with a joystick at the last scan check, and the quiet countdown.
int g_nJoystickStates = 0;
int g_nJoystickScanCountdown = 0;

// The pad's latch back to rest: nothing held, nothing pressed.
void ClearPadLatch(cInputState& s) {
    s.m_wPadDirection = s.m_wPadButtons = 0;
    s.m_wPadDirectionPressed = s.m_wPadButtonsPressed = 0;
}

}  // namespace

cInputState::cInputState() { SetDefaultPadMap(); }

int cInputState::IsPadCodeDown(int code) const {
    switch (code) {
    case PADCODE_LEFT: return (m_wDirection & KEY_BIT_LEFT) ? 1 : 0;
    case PADCODE_RIGHT: return (m_wDirection & KEY_BIT_RIGHT) ? 1 : 0;
    case PADCODE_UP: return (m_wDirection & KEY_BIT_UP) ? 1 : 0;
    case PADCODE_DOWN: return (m_wDirection & KEY_BIT_DOWN) ? 1 : 0;
    default: return (code & m_wButtons) ? 1 : 0;
    }
}

void cInputState::SetDefaultPadMap() {
    for (int b = 0; b < INPUT_BUTTONS; ++b) m_wPadMap[b] = static_cast<uint16_t>(1u << b);
}

void cInputState::SetRepeat(unsigned delay, unsigned interval) {
    m_nRepeatDelay = delay;
    m_nRepeatInterval = interval;
}

void cInputState::LatchButtons(unsigned mask) {
    if (mask == 0) mask = ALL_BUTTONS;
    const uint16_t held = m_wButtons;
    for (int b = 0; b < INPUT_BUTTONS; ++b) {
        const uint16_t bit = static_cast<uint16_t>(1u << b);
        if (!(mask & bit) || !(m_wButtons & bit)) continue;
        if (!m_bLatch) {
            // The first press is reported as read; from now on the masked buttons are held back.
            m_bLatch = 1;
            return;
        }
        m_wButtons &= static_cast<uint16_t>(~bit);
    }
    if (!(held & mask)) m_bLatch = 0;
    else m_wButtons &= static_cast<uint16_t>(~mask);
}

void cInputState::ResetAll() {
    ClearHistory();
    TrimEdgeLogs();
    ResetDirection();
    ClearButtons();
}

void cInputState::ResetDirection() {
    m_wDirection = 0;
    m_nDirectionCode = DIRECTION_NEUTRAL;
}

void cInputState::ClearButtons() { m_wButtons = 0; }

void cInputState::ClearHistory() {
    m_History.fill(InputHistoryEntry{});
    m_nHistoryHead.fill(0);
}

void cInputState::RecordHistory() {
    const uint16_t words[2] = {m_wDirection, m_wButtons};
    for (int k = 0; k < 2; ++k) {
        const int base = k * INPUT_HISTORY_RING;
        InputHistoryEntry& newest = m_History[base + m_nHistoryHead[k]];
        if (newest.nValue == words[k]) {
            SaturatingIncrement(newest.nFrames);
            continue;
        }
        m_nHistoryHead[k] = (m_nHistoryHead[k] + 1) % INPUT_HISTORY_RING;
        m_History[base + m_nHistoryHead[k]] = InputHistoryEntry{words[k], 1};
    }
}

uint16_t cInputState::HistoryAt(int word, int framesBack) const {
    const int k = word == 0 ? 0 : 1;
    const int base = k * INPUT_HISTORY_RING;
    long long n = static_cast<long long>(framesBack) + 1;
    int index = m_nHistoryHead[k];
    for (int i = 0; i < INPUT_HISTORY_RING; ++i) {
        const InputHistoryEntry& e = m_History[base + index];
        if (n <= e.nFrames) break;
        n -= e.nFrames;
        index = (index + INPUT_HISTORY_RING - 1) % INPUT_HISTORY_RING;
    }
    return m_History[base + index].nValue;
}

void cInputState::LogEdges() {
    for (int i = 0; i < INPUT_DIRECTION_LOGS - 1; ++i) {
        LogEdge(m_DirectionLogs[i], m_wDirection == kDirectionLogWords[i] ? 1 : 0);
    }
    LogEdge(m_DirectionLogs[INPUT_DIRECTION_LOGS - 1], (m_wDirection & 15) ? 1 : 0);
    LogEdge(m_ButtonLogs[0], m_wButtons == 0 ? 1 : 0);
    for (int b = 0; b < INPUT_BUTTONS; ++b) LogEdge(m_ButtonLogs[b + 1], (m_wButtons >> b) & 1);
}

// The logs are fixed arrays of the required length, so there is never anything to bring back.
void cInputState::TrimEdgeLogs() {}

void cInputState::Reset() {
    ClearHistory();
    m_wDirectionRegister = 0;
    m_nRepeatCount.fill(0);
    m_bLatch = 0;
    m_bJoystick = 0;
    m_nJoystickId = 0;
    m_bJoystickPov = 0;
    ClearPadLatch(*this);
}

void cInputState::CopyTo(cInputState& other) const {
    other.m_wDirection = m_wDirection;
    other.m_wButtons = m_wButtons;
    other.m_nDirectionCode = m_nDirectionCode;
    other.m_History = m_History;
    other.m_nHistoryHead = m_nHistoryHead;
    other.m_wDirectionRegister = m_wDirectionRegister;
    other.m_DirectionLogs = m_DirectionLogs;
    other.m_ButtonLogs = m_ButtonLogs;
    other.m_nRepeatCount = m_nRepeatCount;
    other.m_bLatch = m_bLatch;
}

void cInputState::CopyFrom(const cInputState& other) { other.CopyTo(*this); }

// Each bit counts on its own: left and right together are neutral. A replay stores the words only,
// so every poll and the playback take the code from this.
int DirectionCode(unsigned direction) {
    int code = DIRECTION_NEUTRAL;
    if (direction & KEY_BIT_LEFT) code -= 1;
    if (direction & KEY_BIT_RIGHT) code += 1;
    if (direction & KEY_BIT_UP) code -= 3;
    if (direction & KEY_BIT_DOWN) code += 3;
    return code;
}

namespace {

struct PadWords {
    uint16_t direction = 0;
    uint16_t buttons = 0;
};

// What a reading of the state's joystick gives: the axes, else the hat; the buttons through the
// pad map.
PadWords PadWordsOf(const cInputState& state, const platform::JoystickReading& r) {
    PadWords pad;
    if (r.x <= state.m_nXLow) pad.direction |= KEY_BIT_LEFT;
    else if (r.x >= state.m_nXHigh) pad.direction |= KEY_BIT_RIGHT;
    if (r.y <= state.m_nYLow) pad.direction |= KEY_BIT_UP;
    else if (r.y >= state.m_nYHigh) pad.direction |= KEY_BIT_DOWN;
    if (pad.direction == 0 && state.m_bJoystickPov) {
        static const struct { uint32_t pov; uint16_t direction; } kHat[] = {
            {0, KEY_BIT_UP},
            {4500, KEY_BIT_UP | KEY_BIT_RIGHT},
            {9000, KEY_BIT_RIGHT},
            {13500, KEY_BIT_DOWN | KEY_BIT_RIGHT},
            {18000, KEY_BIT_DOWN},
            {22500, KEY_BIT_DOWN | KEY_BIT_LEFT},
            {27000, KEY_BIT_LEFT},
            {31500, KEY_BIT_UP | KEY_BIT_LEFT},
        };
        for (const auto& h : kHat) {
            if (r.pov == h.pov) pad.direction = h.direction;
        }
    }
    for (int b = 0; b < INPUT_BUTTONS; ++b) {
        if (r.buttons & state.m_wPadMap[b]) pad.buttons |= static_cast<uint16_t>(1u << b);
    }
    return pad;
}

// Every change of a pad, as it comes: what it presses is kept for the next poll. On the thread that
// polls, inside its reading of the pad.
void NotePadChange(int id, const platform::JoystickReading& now) {
    for (cInputState& state : InputStates) {
        if (!state.m_bJoystick || state.m_nJoystickId != id) continue;
        const PadWords pad = PadWordsOf(state, now);
        state.m_wPadDirectionPressed |= pad.direction & ~state.m_wPadDirection;
        state.m_wPadButtonsPressed |= pad.buttons & ~state.m_wPadButtons;
        state.m_wPadDirection = pad.direction;
        state.m_wPadButtons = pad.buttons;
    }
}

// One axis or pair of bits of the auto-repeat: an unchanged direction is held back except at the
// repeat points; a change (press or release) always comes through.
void RepeatAxis(cInputState& s, uint16_t bits, int& counter) {
    const uint16_t now = s.m_wDirectionRegister & bits;
    const uint16_t before = (s.m_wDirectionRegister >> 4) & bits;
    if (now != before) {
        counter = 0;
        return;
    }
    ++counter;
    const unsigned n = static_cast<unsigned>(counter);
    // An interval of 0 would divide by zero: it repeats every frame after the delay.
    const bool repeat = n >= s.m_nRepeatDelay && (s.m_nRepeatInterval == 0 || n % s.m_nRepeatInterval == 0);
    if (!repeat) s.m_wDirection &= static_cast<uint16_t>(~bits);
}

}  // namespace

void UpdateKeyRepeat(cInputState& state) {
    state.m_wDirectionRegister = static_cast<uint16_t>((state.m_wDirectionRegister << 4) | state.m_wDirection);
    RepeatAxis(state, HORIZONTAL_BITS, state.m_nRepeatCount[0]);
    RepeatAxis(state, VERTICAL_BITS, state.m_nRepeatCount[1]);
}

int PollController(cInputState& state, int deviceMask) {
    uint16_t direction = 0;
    uint16_t buttons = 0;

    if ((deviceMask & INPUT_DEVICE_JOYSTICK) && state.m_bJoystick) {
        platform::JoystickReading r;
        if (!platform::ReadJoystick(state.m_nJoystickId, r)) {
            state.m_bJoystick = 0;
            ClearPadLatch(state);
        } else {
            const PadWords pad = PadWordsOf(state, r);
            // A press since the last poll counts as held, once, though let go before this reading:
            // a frame that took long loses no tap, as with the keys.
            direction = pad.direction | state.m_wPadDirectionPressed;
            buttons = pad.buttons | state.m_wPadButtonsPressed;
            state.m_wPadDirection = pad.direction;
            state.m_wPadButtons = pad.buttons;
            state.m_wPadDirectionPressed = state.m_wPadButtonsPressed = 0;
        }
    }

    if (deviceMask & INPUT_DEVICE_KEYBOARD) {
        if (direction == 0) {
            if (platform::IsKeyDown(platform::VK_LEFT)) direction |= KEY_BIT_LEFT;
            if (platform::IsKeyDown(platform::VK_RIGHT)) direction |= KEY_BIT_RIGHT;
            if (platform::IsKeyDown(platform::VK_UP)) direction |= KEY_BIT_UP;
            if (platform::IsKeyDown(platform::VK_DOWN)) direction |= KEY_BIT_DOWN;
        }
        if (buttons == 0) {
            for (int b = 0; b < INPUT_BUTTONS; ++b) {
                if (platform::IsKeyDown(kButtonKeys[b])) buttons |= static_cast<uint16_t>(1u << b);
            }
        }
    }

    state.m_nDirectionCode = DirectionCode(direction);
    state.m_wDirection = direction;
    state.m_wButtons = buttons;
    return 1;
}

void InitJoysticks(int frameRate, CheckedVector<cInputState>& states) {
    int withJoystick = 0;
    bool anyInput = false;
    for (const cInputState& s : states) {
        if (s.m_bJoystick) ++withJoystick;
        if (s.m_wDirection || s.m_wButtons) anyInput = true;
    }
    bool scan = withJoystick < g_nJoystickStates;
    g_nJoystickStates = withJoystick;
    if (withJoystick == 0) {
        if (g_nJoystickScanCountdown > 0) {
            // Input puts the scan off: it can stall a frame.
            if (anyInput) g_nJoystickScanCountdown = frameRate * JOYSTICK_SCAN_SECONDS;
            else --g_nJoystickScanCountdown;
        }
        if (g_nJoystickScanCountdown <= 0) {
            scan = true;
            g_nJoystickScanCountdown = frameRate * JOYSTICK_SCAN_SECONDS;
        }
    }
    if (!scan || states.empty()) return;

    // Only the first state ever receives a joystick: the first one that answers.
    cInputState& state = states[0];
    const int count = platform::JoystickCount();
    for (int id = 0; id < count; ++id) {
        platform::JoystickReading r;
        if (!platform::ReadJoystick(id, r)) {
            state.m_bJoystick = 0;
            continue;
        }
        platform::JoystickCaps caps;
        if (!platform::GetJoystickCaps(id, caps)) continue;
        // From now on the pad's changes reach its latch; none from before it was the state's.
        platform::SetJoystickChangeHandler(NotePadChange);
        ClearPadLatch(state);
        state.m_bJoystick = 1;
        state.m_nJoystickId = id;
        state.m_nXLow = caps.xMin + (caps.xMax - caps.xMin) / 3;
        state.m_nXHigh = caps.xMax - (caps.xMax - caps.xMin) / 3;
        state.m_nYLow = caps.yMin + (caps.yMax - caps.yMin) / 3;
        state.m_nYHigh = caps.yMax - (caps.yMax - caps.yMin) / 3;
        state.m_bJoystickPov = caps.hasPov ? 1 : 0;
        return;
    }
}

void ResetJoystickScanForTest() {
    g_nJoystickStates = 0;
    g_nJoystickScanCountdown = 0;
}

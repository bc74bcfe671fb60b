// The input of one controller per frame: direction word, button word and numpad-style direction
// code, with the filters and records the game logic reads (auto-repeat, button latch, run-length
// histories, per-key edge logs).
#pragma once
#include <array>
#include <cstdint>

#include "base/Checked.h"
#include "base/Helpers.h"

// The direction word's bits are KEY_BIT_LEFT, _RIGHT, _UP and _DOWN.
constexpr int DIRECTION_NEUTRAL = 5;

// PollController device mask.
constexpr int INPUT_DEVICE_JOYSTICK = 1;
constexpr int INPUT_DEVICE_KEYBOARD = 2;

// Pad codes of a key binding: the four directions; any other value is a button mask.
constexpr int PADCODE_LEFT = 256;
constexpr int PADCODE_RIGHT = 512;
constexpr int PADCODE_UP = 1024;
constexpr int PADCODE_DOWN = 2048;

constexpr int INPUT_HISTORY_RING = 32;
constexpr int INPUT_EDGE_LOG_LENGTH = 32;
constexpr int INPUT_DIRECTION_LOGS = 10;
constexpr int INPUT_BUTTON_LOGS = 9;
constexpr int INPUT_BUTTONS = 8;

struct InputHistoryEntry {
    uint16_t nValue = 0;
    int32_t nFrames = 0;
};

struct InputEdgeEntry {
    int nState = 0;   // 0 or 1
    int nFrames = 0;
};

// Newest entry first; always exactly INPUT_EDGE_LOG_LENGTH entries.
using InputEdgeLog = std::array<InputEdgeEntry, INPUT_EDGE_LOG_LENGTH>;

class cInputState {
public:
    cInputState();

    int IsPadCodeDown(int code) const;
    void SetDefaultPadMap();
    void SetRepeat(unsigned delay, unsigned interval);
    void LatchButtons(unsigned mask);
    void ResetDirection();
    void ClearButtons();
    void ClearHistory();
    void RecordHistory();
    uint16_t HistoryAt(int word, int framesBack) const;
    void LogEdges();
    void TrimEdgeLogs();
    void Reset();
    // Every record of the controller back to rest: history, edge logs, direction, buttons.
    void ResetAll();
    void CopyTo(cInputState& other) const;
    void CopyFrom(const cInputState& other);

    uint16_t m_wDirection = 0;
    uint16_t m_wButtons = 0;
    uint16_t m_wDirectionRegister = 0;
    std::array<InputHistoryEntry, 2 * INPUT_HISTORY_RING> m_History{};
    std::array<int, 2> m_nHistoryHead{};
    std::array<InputEdgeLog, INPUT_DIRECTION_LOGS> m_DirectionLogs{};
    std::array<InputEdgeLog, INPUT_BUTTON_LOGS> m_ButtonLogs{};
    int m_nDirectionCode = DIRECTION_NEUTRAL;
    std::array<int, 2> m_nRepeatCount{};   // horizontal, vertical
    unsigned m_nRepeatDelay = 0;
    unsigned m_nRepeatInterval = 0;
    int m_bLatch = 0;
    std::array<uint16_t, INPUT_BUTTONS> m_wPadMap{};
    int m_bJoystick = 0;
    int m_nJoystickId = 0;
    int m_bJoystickPov = 0;
    unsigned m_nXLow = 0, m_nXHigh = 0, m_nYLow = 0, m_nYHigh = 0;
    // The pad's latch, as the keys have one: its changes reach it as they come, and a direction or
    // button pressed since the last poll reads as held at the next, once, even if let go before.
    // The words the pad gave at its last change, and those pressed since the last poll.
    uint16_t m_wPadDirection = 0, m_wPadButtons = 0;
    uint16_t m_wPadDirectionPressed = 0, m_wPadButtonsPressed = 0;
};

// The input states of the controllers; one state, controller 0.
extern CheckedVector<cInputState> InputStates;

int DirectionCode(unsigned direction);
void UpdateKeyRepeat(cInputState& state);
int PollController(cInputState& state, int deviceMask);
void InitJoysticks(int frameRate, CheckedVector<cInputState>& states);

// Tests: the joystick scan's memory back to its state at load.
void ResetJoystickScanForTest();

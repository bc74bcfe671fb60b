#include "app/Input.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <climits>
#include <string>
#include <vector>

#include "InputFake.h"
#include "support/VirtualPad.h"

using platform::JoystickReading;

namespace {

constexpr uint32_t kCentre = 32768;

JoystickReading Stick(uint32_t x, uint32_t y, uint32_t buttons = 0, uint32_t pov = platform::JOY_POVCENTERED) {
    JoystickReading r;
    r.x = x;
    r.y = y;
    r.buttons = buttons;
    r.pov = pov;
    return r;
}

// A state with joystick id 0 assigned by a scan, as start-up leaves it.
cInputState ScannedState(FakeInput& input, const JoystickReading& reading) {
    input.joysticks.attached[0] = reading;
    CheckedVector<cInputState> states(1);
    InitJoysticks(60, states);
    return states[0];
}

}  // namespace

TEST(PollController, KeyboardAlone) {
    struct Case { std::vector<int> keys; int mask; uint16_t direction; uint16_t buttons; int code; };
    const Case kCases[] = {
        {{}, 3, 0, 0, 5},
        {{'Z', platform::VK_RIGHT}, 3, 2, 1, 6},
        {{platform::VK_LEFT, platform::VK_RIGHT}, 3, 3, 0, 5},    // both bits, the codes cancel
        {{platform::VK_UP, platform::VK_DOWN}, 3, 12, 0, 5},
        {{platform::VK_UP, platform::VK_LEFT}, 3, 5, 0, 1},
        {{platform::VK_DOWN, platform::VK_RIGHT}, 3, 10, 0, 9},
        {{'X', 'C', 'V', 'A', 'S', 'D', 'F'}, 3, 0, 0xFE, 5},
        {{'Z', platform::VK_LEFT}, 1, 0, 0, 5},                   // joystick only: keys are not read
        {{'Z', platform::VK_LEFT}, 2, 1, 1, 4},
    };
    for (const Case& c : kCases) {
        FakeInput input;
        for (int vk : c.keys) input.Hold(vk);
        cInputState s;
        s.m_wDirection = 15;  // whatever the last frame left is replaced
        s.m_wButtons = 0xFF;
        EXPECT_EQ(PollController(s, c.mask), 1);
        EXPECT_EQ(s.m_wDirection, c.direction) << c.keys.size() << " keys, mask " << c.mask;
        EXPECT_EQ(s.m_wButtons, c.buttons);
        EXPECT_EQ(s.m_nDirectionCode, c.code);
        // A replay keeps the words only: its playback must find the same code in them.
        EXPECT_EQ(DirectionCode(s.m_wDirection), c.code);
    }
}

TEST(PollController, JoystickAxesHatAndButtons) {
    using platform::JOY_POVCENTERED;
    struct Case { JoystickReading r; uint16_t direction; int code; uint16_t buttons; };
    const Case kCases[] = {
        {Stick(0, kCentre, 0, 0), 1, 4, 0},            // axis gives a direction: the hat is ignored
        {Stick(65535, 65535), 10, 9, 0},
        {Stick(21845, 43690), 9, 7, 0},                // thresholds themselves count
        {Stick(21846, 43689), 0, 5, 0},                // just inside the dead zone
        {Stick(kCentre, kCentre, 0, 0), 4, 2, 0},
        {Stick(kCentre, kCentre, 0, 4500), 6, 3, 0},
        {Stick(kCentre, kCentre, 0, 9000), 2, 6, 0},
        {Stick(kCentre, kCentre, 0, 13500), 10, 9, 0},
        {Stick(kCentre, kCentre, 0, 18000), 8, 8, 0},
        {Stick(kCentre, kCentre, 0, 22500), 9, 7, 0},
        {Stick(kCentre, kCentre, 0, 27000), 1, 4, 0},
        {Stick(kCentre, kCentre, 0, 31500), 5, 1, 0},
        {Stick(kCentre, kCentre, 0, 4000), 0, 5, 0},   // between the eight positions: nothing
        {Stick(kCentre, kCentre, 0b1000'0001), 0, 5, 0b1000'0001},
        {Stick(kCentre, kCentre, 1u << 31), 0, 5, 0},  // beyond the pad map
    };
    for (const Case& c : kCases) {
        FakeInput input;
        cInputState s = ScannedState(input, c.r);
        ASSERT_EQ(s.m_bJoystick, 1);
        PollController(s, 1);
        EXPECT_EQ(s.m_wDirection, c.direction) << "x " << c.r.x << " y " << c.r.y << " pov " << c.r.pov;
        EXPECT_EQ(s.m_nDirectionCode, c.code);
        EXPECT_EQ(DirectionCode(s.m_wDirection), c.code);
        EXPECT_EQ(s.m_wButtons, c.buttons);
    }
}

TEST(PollController, JoystickTakesPrecedenceOverKeysPerWord) {
    FakeInput input;
    cInputState s = ScannedState(input, Stick(0, kCentre));
    input.Hold(platform::VK_DOWN);
    input.Hold('X');
    PollController(s, 3);
    EXPECT_EQ(s.m_wDirection, 1);   // the stick's left, not the arrow
    EXPECT_EQ(s.m_nDirectionCode, 4);
    EXPECT_EQ(s.m_wButtons, 2);     // no pad button: the keys give the buttons

    s.m_wPadMap[0] = 0x300;         // a mapped pad button suppresses the keys' buttons
    input.joysticks.attached[0] = Stick(kCentre, kCentre, 0x100);
    PollController(s, 3);
    EXPECT_EQ(s.m_wDirection, 8);   // the stick at rest: the arrow
    EXPECT_EQ(s.m_nDirectionCode, 8);
    EXPECT_EQ(s.m_wButtons, 1);
}

TEST(PollController, DetachedJoystickIsDroppedAndKeysStillRead) {
    FakeInput input;
    cInputState s = ScannedState(input, Stick(0, 0));
    input.joysticks.attached.clear();
    input.Hold(platform::VK_RIGHT);
    PollController(s, 3);
    EXPECT_EQ(s.m_bJoystick, 0);
    EXPECT_EQ(s.m_wDirection, 2);
    EXPECT_EQ(s.m_nDirectionCode, 6);
}

// A press of the pad let go before the next poll, as when a frame takes long, reads as held at that
// poll and no more, as a key's tap does; a press a poll saw held is no tap when it is let go. The pad
// is SDL's own, found by the scan, and each change passes through SDL at once, as a pad on a port
// hands over each one. Steps: '|' a poll, 'b'/'B' the first button pressed and let go, 'v'/'n'/'c' the
// hat down, down-right and centred, 'l'/'r'/'w'/'o' the stick full left, full right, a little left
// (inside the dead zone) and at rest. Each poll gives the word the case reads, as a hex digit.
TEST(PollController, APadPressLetGoBetweenTwoPollsReadsAsHeldAtTheNextPollOnly) {
    enum Word { BUTTONS, DIRECTION };
    struct Case {
        const char* name;
        const char* steps;
        Word word;
        const char* reads;
    };
    const Case kCases[] = {
        {"a button tapped between polls", "|bB||", BUTTONS, "010"},
        {"a button held over a poll", "|b|B||", BUTTONS, "0100"},
        {"two taps between polls, one held poll", "|bBbB||", BUTTONS, "010"},
        {"a second tap after a press a poll saw held", "|b|BbB||", BUTTONS, "0110"},
        {"a tap of the hat", "|vc||", DIRECTION, "080"},
        {"a flick of the stick", "|lo||", DIRECTION, "010"},
        {"a push inside the dead zone is none", "|wo||", DIRECTION, "000"},
        {"flicks to both sides give both bits", "|loro||", DIRECTION, "030"},
        // Down was seen held; only the right that came and went is a tap.
        {"the hat rolled on from a press a poll saw", "|v|nc||", DIRECTION, "0820"},
        // At every moment the stick's direction hides the hat, as in a reading.
        {"a hat tapped while the stick gives a direction", "|l|vc|o|", DIRECTION, "0110"},
    };
    struct JoystickSupport {
        JoystickSupport() { platform::StartJoysticks(); }
        ~JoystickSupport() { platform::StopJoysticks(); }
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        JoystickSupport support;
        testsupport::VirtualPad pad;
        ASSERT_TRUE(pad.Attach()) << SDL_GetError();
        InputStates[0] = cInputState{};
        ResetJoystickScanForTest();
        InitJoysticks(60, InputStates);
        ASSERT_EQ(InputStates[0].m_bJoystick, 1);
        std::string reads;
        for (const char* step = c.steps; *step; ++step) {
            switch (*step) {
            case '|': {
                cInputState& s = InputStates[0];
                PollController(s, INPUT_DEVICE_JOYSTICK);
                EXPECT_EQ(s.m_nDirectionCode, DirectionCode(s.m_wDirection));
                reads += "0123456789ABCDEF"[(c.word == BUTTONS ? s.m_wButtons : s.m_wDirection) & 15];
                continue;
            }
            case 'b': pad.Button(0, true); break;
            case 'B': pad.Button(0, false); break;
            case 'v': pad.Hat(SDL_HAT_DOWN); break;
            case 'n': pad.Hat(SDL_HAT_RIGHTDOWN); break;
            case 'c': pad.Hat(SDL_HAT_CENTERED); break;
            case 'l': pad.Stick(-32768, 0); break;
            case 'r': pad.Stick(32767, 0); break;
            case 'w': pad.Stick(-8000, 0); break;
            case 'o': pad.Stick(0, 0); break;
            default: FAIL() << "no step " << *step;
            }
            pad.Report();
        }
        EXPECT_EQ(reads, c.reads);
    }
}

TEST(InitJoysticks, FirstAnsweringIdGoesToTheFirstStateWithTheMiddleThirdDead) {
    FakeInput input;
    input.joysticks.pov = false;
    input.joysticks.attached[2] = Stick(kCentre, kCentre);
    input.joysticks.attached[3] = Stick(kCentre, kCentre);
    CheckedVector<cInputState> states(2);
    InitJoysticks(60, states);
    EXPECT_EQ(states[0].m_bJoystick, 1);
    EXPECT_EQ(states[0].m_nJoystickId, 2);
    EXPECT_EQ(states[0].m_bJoystickPov, 0);
    EXPECT_EQ(states[0].m_nXLow, 21845u);
    EXPECT_EQ(states[0].m_nXHigh, 43690u);
    EXPECT_EQ(states[0].m_nYLow, 21845u);
    EXPECT_EQ(states[0].m_nYHigh, 43690u);
    EXPECT_EQ(states[1].m_bJoystick, 0);
}

TEST(InitJoysticks, RescanRules) {
    FakeInput input;
    CheckedVector<cInputState> states(1);
    InitJoysticks(10, states);  // no joystick: scanned, countdown 40
    EXPECT_EQ(states[0].m_bJoystick, 0);

    input.joysticks.attached[1] = Stick(kCentre, kCentre);
    for (int i = 0; i < 39; ++i) InitJoysticks(10, states);
    EXPECT_EQ(states[0].m_bJoystick, 0) << "a quiet countdown of rate x 4 frames comes first";
    InitJoysticks(10, states);
    EXPECT_EQ(states[0].m_bJoystick, 1);

    // Lost: the next call sees fewer joysticks than before and scans at once.
    states[0].m_bJoystick = 0;
    input.joysticks.attached.clear();
    InitJoysticks(10, states);
    input.joysticks.attached[0] = Stick(kCentre, kCentre);
    for (int i = 0; i < 39; ++i) {
        states[0].m_wButtons = (i == 20) ? 1 : 0;  // input restarts the countdown
        InitJoysticks(10, states);
    }
    EXPECT_EQ(states[0].m_bJoystick, 0);
    for (int i = 0; i < 21; ++i) InitJoysticks(10, states);
    EXPECT_EQ(states[0].m_bJoystick, 0);
    InitJoysticks(10, states);
    EXPECT_EQ(states[0].m_bJoystick, 1);
}

TEST(DirectionCode, EveryWord) {
    // Each bit counts on its own, as the keyboard's poll counts them: opposite bits cancel.
    const int kCodes[16] = {5, 4, 6, 5, 2, 1, 3, 2, 8, 7, 9, 8, 5, 4, 6, 5};
    for (unsigned word = 0; word < 16; ++word) EXPECT_EQ(DirectionCode(word), kCodes[word]) << word;
}

TEST(UpdateKeyRepeat, HeldDirectionRepeatsAfterTheDelay) {
    cInputState s;
    s.SetRepeat(18, 6);
    std::vector<int> reported;
    for (int frame = 0; frame < 40; ++frame) {
        s.m_wDirection = KEY_BIT_RIGHT | (frame < 3 ? KEY_BIT_UP : 0);
        s.m_nDirectionCode = 3;
        UpdateKeyRepeat(s);
        if (s.m_wDirection & KEY_BIT_RIGHT) reported.push_back(frame);
        if (frame == 1 || frame == 3) {
            // Frame 1: vertical has its own counter; frame 3: a release is an edge but carries no bit.
            EXPECT_EQ(s.m_wDirection & KEY_BIT_UP, 0) << frame;
        }
        EXPECT_EQ(s.m_nDirectionCode, 3);
    }
    EXPECT_EQ(reported, (std::vector<int>{0, 18, 24, 30, 36}));
    EXPECT_EQ(s.m_wDirectionRegister & 0xFF, 0x22);

    // Switching from right to left is a change: reported at once.
    s.m_wDirection = KEY_BIT_LEFT;
    UpdateKeyRepeat(s);
    EXPECT_EQ(s.m_wDirection, KEY_BIT_LEFT);

    // An interval of 0 repeats every frame after the delay instead of dividing by zero.
    cInputState z;
    z.SetRepeat(2, 0);
    std::vector<int> zr;
    for (int frame = 0; frame < 5; ++frame) {
        z.m_wDirection = KEY_BIT_DOWN;
        UpdateKeyRepeat(z);
        if (z.m_wDirection) zr.push_back(frame);
    }
    EXPECT_EQ(zr, (std::vector<int>{0, 2, 3, 4}));
}

TEST(LatchButtons, PressIsReportedOnceUntilAllAreReleased) {
    cInputState s;
    auto frame = [&](uint16_t held, unsigned mask) {
        s.m_wButtons = held;
        s.LatchButtons(mask);
        return s.m_wButtons;
    };
    EXPECT_EQ(frame(1, 0), 1);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(frame(1, 0), 0);
    EXPECT_EQ(frame(3, 0), 0) << "a second button while latched stays silent";
    EXPECT_EQ(frame(2, 0), 0);
    EXPECT_EQ(frame(0, 0), 0);
    EXPECT_EQ(s.m_bLatch, 0);
    EXPECT_EQ(frame(1, 0), 1);

    // Buttons outside the mask pass through untouched.
    cInputState t;
    s = t;
    EXPECT_EQ(frame(0x21, 1), 0x21);
    EXPECT_EQ(frame(0x21, 1), 0x20);
    EXPECT_EQ(frame(0x20, 1), 0x20);
    EXPECT_EQ(s.m_bLatch, 0);
}

TEST(History, RunLengthsAndLookBack) {
    cInputState s;
    s.ClearHistory();
    auto run = [&](uint16_t direction, uint16_t buttons, int frames) {
        for (int i = 0; i < frames; ++i) {
            s.m_wDirection = direction;
            s.m_wButtons = buttons;
            s.RecordHistory();
        }
    };
    run(0, 0, 2);
    run(1, 0, 3);
    run(1, 4, 5);
    EXPECT_EQ(s.m_History[s.m_nHistoryHead[0]].nValue, 1);
    EXPECT_EQ(s.m_History[s.m_nHistoryHead[0]].nFrames, 8);
    EXPECT_EQ(s.m_History[32 + s.m_nHistoryHead[1]].nFrames, 5);

    struct Case { int word; int back; uint16_t value; };
    const Case kCases[] = {
        {1, 0, 4}, {1, 4, 4}, {1, 5, 0}, {1, 9, 0},
        {0, 0, 1}, {0, 7, 1}, {0, 8, 0}, {0, 9, 0},
    };
    for (const Case& c : kCases) EXPECT_EQ(s.HistoryAt(c.word, c.back), c.value) << c.word << " " << c.back;

    // A run counts up to the largest int and stops there.
    s.m_History[s.m_nHistoryHead[0]].nFrames = INT_MAX;
    run(1, 4, 1);
    EXPECT_EQ(s.m_History[s.m_nHistoryHead[0]].nFrames, INT_MAX);
    EXPECT_EQ(s.HistoryAt(0, INT_MAX), 0);  // one frame beyond the longest run: no overflow

    // The ring holds 32 runs: the 33rd change overwrites the oldest and a request older than the
    // whole ring wraps round.
    s.ClearHistory();
    for (int i = 1; i <= 33; ++i) run(static_cast<uint16_t>(i), 0, 1);
    EXPECT_EQ(s.m_nHistoryHead[0], 1);
    EXPECT_EQ(s.HistoryAt(0, 31), 2);
    EXPECT_EQ(s.HistoryAt(0, 32), 33);
}

TEST(EdgeLogs, EveryLogWatchesItsCondition) {
    cInputState s;
    auto frames = [&](uint16_t direction, uint16_t buttons, int n) {
        for (int i = 0; i < n; ++i) {
            s.m_wDirection = direction;
            s.m_wButtons = buttons;
            s.LogEdges();
        }
    };
    frames(0, 0, 2);
    frames(5, 0x81, 3);  // up-left with buttons 1 and 8
    frames(0, 0, 1);

    // Direction logs: none, left, right, up, down, up-left, down-left, up-right, down-right, any.
    const int kPressed[INPUT_DIRECTION_LOGS] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < INPUT_DIRECTION_LOGS; ++i) {
        const InputEdgeLog& log = s.m_DirectionLogs[i];
        if (kPressed[i]) {
            EXPECT_EQ(log[0].nState, 0);
            EXPECT_EQ(log[0].nFrames, 1);
            EXPECT_EQ(log[1].nState, 1) << i;
            EXPECT_EQ(log[1].nFrames, 3);
            EXPECT_EQ(log[2].nFrames, 2);  // the quiet start
        } else if (i == 0) {
            EXPECT_EQ(log[0].nState, 1);
            EXPECT_EQ(log[1].nState, 0);
            EXPECT_EQ(log[1].nFrames, 3);
            EXPECT_EQ(log[2].nState, 1);
            EXPECT_EQ(log[2].nFrames, 2);
        } else {
            EXPECT_EQ(log[0].nState, 0) << i;
            EXPECT_EQ(log[0].nFrames, 6) << i;
            EXPECT_EQ(log[1].nFrames, 0) << i;
        }
    }
    for (int b = 0; b < INPUT_BUTTONS; ++b) {
        const bool pressed = b == 0 || b == 7;
        EXPECT_EQ(s.m_ButtonLogs[b + 1][1].nState, pressed ? 1 : 0) << b;
        EXPECT_EQ(s.m_ButtonLogs[b + 1][0].nFrames, pressed ? 1 : 6) << b;
    }
    EXPECT_EQ(s.m_ButtonLogs[0][1].nState, 0);

    // Every change pushes one entry; the oldest falls off the end.
    for (int i = 0; i < 40; ++i) frames(i % 2 ? 2 : 0, 0, 1);
    EXPECT_EQ(s.m_DirectionLogs[2][0].nState, 1);
    EXPECT_EQ(s.m_DirectionLogs[2][30].nState, 1);
    EXPECT_EQ(s.m_DirectionLogs[2][31].nState, 0);
    EXPECT_EQ(s.m_DirectionLogs[2][31].nFrames, 1);
}

TEST(InputState, CopyCarriesTheRecordsButNotTheSettings) {
    FakeInput input;
    cInputState a = ScannedState(input, Stick(kCentre, kCentre));
    a.SetRepeat(18, 6);
    a.m_wDirection = 6;
    a.m_wButtons = 3;
    a.m_nDirectionCode = 3;
    a.RecordHistory();
    a.LogEdges();
    UpdateKeyRepeat(a);
    a.m_nRepeatCount = {7, 8};
    a.m_bLatch = 1;

    cInputState b;
    b.m_wPadMap[0] = 0x100;
    a.CopyTo(b);
    EXPECT_EQ(b.m_wDirection, a.m_wDirection);
    EXPECT_EQ(b.m_wButtons, 3);
    EXPECT_EQ(b.m_nDirectionCode, 3);
    EXPECT_EQ(b.m_nHistoryHead, a.m_nHistoryHead);
    EXPECT_EQ(b.HistoryAt(1, 0), 3);
    EXPECT_EQ(b.m_wDirectionRegister, a.m_wDirectionRegister);
    EXPECT_EQ(b.m_DirectionLogs[7][0].nState, 1);
    EXPECT_EQ(b.m_nRepeatCount, a.m_nRepeatCount);
    EXPECT_EQ(b.m_bLatch, 1);
    EXPECT_EQ(b.m_nRepeatDelay, 0u);
    EXPECT_EQ(b.m_wPadMap[0], 0x100);
    EXPECT_EQ(b.m_bJoystick, 0);

    cInputState c;
    c.CopyFrom(a);
    EXPECT_EQ(c.m_bLatch, 1);
    EXPECT_EQ(c.m_bJoystick, 0);

    a.Reset();
    EXPECT_EQ(a.m_bJoystick, 0);
    EXPECT_EQ(a.m_bLatch, 0);
    EXPECT_EQ(a.m_wDirectionRegister, 0);
    EXPECT_EQ(a.m_nRepeatCount, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(a.m_History[a.m_nHistoryHead[1] + 32].nValue, 0);
    EXPECT_EQ(a.m_nRepeatDelay, 18u);
}

TEST(InputState, DefaultsAndPadCodes) {
    cInputState s;
    for (int b = 0; b < INPUT_BUTTONS; ++b) EXPECT_EQ(s.m_wPadMap[b], 1u << b);
    EXPECT_EQ(InputStates.size(), 1u);
    s.m_wDirection = KEY_BIT_LEFT | KEY_BIT_DOWN;
    s.m_wButtons = 0x12;
    struct Case { int code; int down; };
    const Case kCases[] = {{256, 1}, {512, 0}, {1024, 0}, {2048, 1}, {0x02, 1}, {0x30, 1}, {0x01, 0}, {0, 0}, {-1, 1}};
    for (const Case& c : kCases) EXPECT_EQ(s.IsPadCodeDown(c.code), c.down) << c.code;
}

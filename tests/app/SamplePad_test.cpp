// The sample stage played with a pad: a pad of SDL's own, found by the player's scan at its first
// poll and read in its frame loop, moves and jumps the hero as the keys do, alone, through the key
// configuration, and with the keyboard taking over when the pad is unplugged mid-stage. Its taps
// between two polls work the title's menu.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/AppWindow.h"
#include "app/Input.h"
#include "app/KeyConfig.h"
#include "app/SceneManager.h"
#include "base/Helpers.h"
#include "platform/Keyboard.h"
#include "scenes/MenuScene.h"
#include "scenes/ScenePlay.h"
#include "scenes/SceneTitle.h"
#include "support/KeyConfigBytes.h"
#include "support/PlayHarness.h"
#include "support/VirtualPad.h"
#include "sysdata/OptionData.h"

// Apart from its neighbours' helpers where the tests are built in batches.
namespace sample_pad_test {

using testsupport::Key;
using testsupport::KeyBindingBytes;
using testsupport::VirtualPad;

namespace {

constexpr unsigned kSeed = 7;
constexpr int kFrames = 320;
constexpr int VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_Z = 0x5A;
// After the ready banner: right for a second, the first button for half a second, left for half a
// second.
constexpr int kRightFrom = 150, kRightTo = 210, kJumpFrom = 220, kJumpTo = 250, kLeftFrom = 270, kLeftTo = 300;
const std::string kKeys = Key(kRightFrom, true, VK_RIGHT) + Key(kRightTo, false, VK_RIGHT) + Key(kJumpFrom, true, VK_Z) +
                          Key(kJumpTo, false, VK_Z) + Key(kLeftFrom, true, VK_LEFT) + Key(kLeftTo, false, VK_LEFT);

constexpr int16_t kFullLeft = -32768, kFullRight = 32767, kFullUp = -32768;

// What happens to the pad at the poll of a frame.
enum class Do { STICK_RIGHT, STICK_LEFT, STICK_UP, STICK_CENTRE, HAT_RIGHT, HAT_LEFT, HAT_DOWN, HAT_CENTRE, PRESS, RELEASE, UNPLUG };
struct PadStep {
    int frame;
    Do what;
    int button = 0;
};

constexpr int KB = KEYCONFIG_DEVICE_KEYBOARD;
constexpr int16_t PAD_LEFT = 256, PAD_RIGHT = 512;
// The key configuration on: left and right are the first state's pad directions, up and down the
// arrows, and button 1 is the pad's button bit 4, which the default pad map makes of its third raw
// button; buttons 2-8 stay on their keys.
constexpr KeyBindingBytes kPadBindings[12] = {{0, PAD_LEFT}, {0, PAD_RIGHT}, {KB, VK_UP}, {KB, VK_DOWN},
                                              {0, 4},        {KB, 'X'},      {KB, 'C'},   {KB, 'V'},
                                              {KB, 'A'},     {KB, 'S'},      {KB, 'D'},   {KB, 'F'}};

struct Case {
    const char* name;
    std::string keys;            // the keyboard's part of the play
    std::vector<PadStep> pad;    // the pad's part
    bool keyConfig = false;      // play through kPadBindings
};

const Case kCases[] = {
    {"stick and first button", "",
     {{kRightFrom, Do::STICK_RIGHT}, {kRightTo, Do::STICK_CENTRE}, {kJumpFrom, Do::PRESS, 0},
      {kJumpTo, Do::RELEASE, 0}, {kLeftFrom, Do::STICK_LEFT}, {kLeftTo, Do::STICK_CENTRE}}},
    {"hat and first button", "",
     {{kRightFrom, Do::HAT_RIGHT}, {kRightTo, Do::HAT_CENTRE}, {kJumpFrom, Do::PRESS, 0},
      {kJumpTo, Do::RELEASE, 0}, {kLeftFrom, Do::HAT_LEFT}, {kLeftTo, Do::HAT_CENTRE}}},
    {"key configuration binding the pad", "",
     {{kRightFrom, Do::STICK_RIGHT}, {kRightTo, Do::STICK_CENTRE}, {kJumpFrom, Do::PRESS, 2},
      {kJumpTo, Do::RELEASE, 2}, {kLeftFrom, Do::STICK_LEFT}, {kLeftTo, Do::STICK_CENTRE}},
     true},
    // Unplugged with the stick held right; the right arrow goes down in the same frame.
    {"pad unplugged mid-stage, keyboard after",
     Key(180, true, VK_RIGHT) + Key(kRightTo, false, VK_RIGHT) + Key(kJumpFrom, true, VK_Z) + Key(kJumpTo, false, VK_Z) +
         Key(kLeftFrom, true, VK_LEFT) + Key(kLeftTo, false, VK_LEFT),
     {{kRightFrom, Do::STICK_RIGHT}, {180, Do::UNPLUG}}},
};

void Apply(VirtualPad& pad, const PadStep& step) {
    switch (step.what) {
    case Do::STICK_RIGHT: pad.Stick(kFullRight, 0); break;
    case Do::STICK_LEFT: pad.Stick(kFullLeft, 0); break;
    case Do::STICK_UP: pad.Stick(0, kFullUp); break;
    case Do::STICK_CENTRE: pad.Stick(0, 0); break;
    case Do::HAT_RIGHT: pad.Hat(SDL_HAT_RIGHT); break;
    case Do::HAT_LEFT: pad.Hat(SDL_HAT_LEFT); break;
    case Do::HAT_DOWN: pad.Hat(SDL_HAT_DOWN); break;
    case Do::HAT_CENTRE: pad.Hat(SDL_HAT_CENTERED); break;
    case Do::PRESS: pad.Button(step.button, true); break;
    case Do::RELEASE: pad.Button(step.button, false); break;
    case Do::UNPLUG: pad.Detach(); break;
    }
}

struct Play {
    std::vector<std::string> hashes;
    std::vector<double> heroX, heroY;   // after each frame
};

// The sample stage played from the keys and, when a pad is given, with a pad plugged in before the
// first frame.
Play PlayStage(const std::string& keys, const std::vector<PadStep>* pad, bool keyConfig) {
    Play play;
    testsupport::PlayHarness harness;
    const bool started = harness.Start(kSeed, {}, "Direct3D=1\r\nWindowMode=1\r\n", [&] {
        if (keyConfig)
            harness.Folder().WriteFile("user_data/KeyConfig.dat",
                                       testsupport::KeyConfigFile(kPadBindings, 12, 1, 1).Bytes());
    });
    if (!started) {
        ADD_FAILURE() << "the harness did not start";
        return play;
    }
    VirtualPad device;
    if (pad && !device.Attach()) {
        ADD_FAILURE() << "SDL refused the pad: " << SDL_GetError();
        return play;
    }
    play.hashes = harness.Run(kFrames, keys, [&] {
        if (const cScenePlay* scene = g_pScenePlay; scene && !scene->m_Heroes.empty()) {
            play.heroX.push_back(scene->m_Heroes[0].m_dX);
            play.heroY.push_back(scene->m_Heroes[0].m_dY);
        }
        if (!pad) return;
        // The pad changes between two frames, as a hand moves it; the next poll reads it.
        const long long next = platform::InputScriptFrame() + 1;
        for (const PadStep& step : *pad)
            if (step.frame == next) Apply(device, step);
    });
    return play;
}

TEST(SamplePad, ThePadMovesAndJumpsTheHeroAsTheKeysDo) {
    const Play byKeys = PlayStage(kKeys, nullptr, false);
    ASSERT_EQ(static_cast<int>(byKeys.heroX.size()), kFrames);
    // Frame f of the play is entry f - 1 here.
    EXPECT_GT(byKeys.heroX[kRightTo - 1], byKeys.heroX[kRightFrom - 1] + 100) << "walked right";
    EXPECT_LT(byKeys.heroX[kLeftTo - 1], byKeys.heroX[kLeftFrom - 1] - 40) << "walked left";
    double top = byKeys.heroY[kJumpFrom - 1];
    for (int f = kJumpFrom; f < kLeftFrom; ++f) top = std::min(top, byKeys.heroY[f - 1]);
    EXPECT_LT(top, byKeys.heroY[kJumpFrom - 1] - 64) << "jumped";

    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Play byPad = PlayStage(c.keys, &c.pad, c.keyConfig);
        ASSERT_EQ(byPad.hashes.size(), byKeys.hashes.size());
        EXPECT_EQ(testsupport::FirstDifference(byPad.hashes, byKeys.hashes), -1) << "the first frame played otherwise";
        ASSERT_EQ(byPad.heroX.size(), byKeys.heroX.size());
        for (int f : {kRightTo, kJumpFrom + 15, kLeftTo}) {
            EXPECT_EQ(byPad.heroX[f - 1], byKeys.heroX[f - 1]) << "frame " << f;
            EXPECT_EQ(byPad.heroY[f - 1], byKeys.heroY[f - 1]) << "frame " << f;
        }
    }
}

// A pad plugged in after the first poll, at the title, with the stick held down. The first poll
// found no pad and put the next look four seconds (240 frames at 60) off; with the options' pad
// setting on, each quiet frame counts down and the look at poll 240 finds the pad, read in the same
// poll. With it off, the first poll was the only look.
TEST(SamplePad, APadPluggedInLaterIsFoundAfterFourQuietSecondsWhenTheOptionsRescan) {
    constexpr int kFoundAt = 240, kFrames = 300, kDown = 8;
    for (const int rescan : {1, 0}) {
        SCOPED_TRACE(rescan ? "re-scan on" : "re-scan off");
        testsupport::PlayHarness harness;
        ASSERT_TRUE(harness.StartAtTitle());
        // As the option screen's switch sets it.
        g_OptionData.m_bJoyScan = rescan;
        VirtualPad pad;
        std::vector<int> codes;
        harness.Run(kFrames, "", [&] {
            codes.push_back(InputStates[0].m_nDirectionCode);
            if (platform::InputScriptFrame() == 0) {
                ASSERT_TRUE(pad.Attach()) << SDL_GetError();
                pad.Stick(0, 32767);
            }
        });
        ASSERT_EQ(static_cast<int>(codes.size()), kFrames);
        int firstDown = -1;
        for (int poll = 0; poll < kFrames && firstDown < 0; ++poll)
            if (codes[poll] == kDown) firstDown = poll;
        EXPECT_EQ(firstDown, rescan ? kFoundAt : -1);
    }
}

int SoundCount(const testsupport::PlayHarness& harness, int slot) {
    int n = 0;
    for (const testsupport::PlayRequest& r : harness.m_Requests)
        n += r.nMessage == WM_USER_PLAY_SE && static_cast<int>(r.nParam) == slot;
    return n;
}

// A press of the pad let go before the next poll, as when a frame takes long, is read as held by that
// poll, as a key's tap is: a tap of the hat or a flick of the stick moves the title's cursor one row,
// down, or up round to the last row; a tap of the first button takes the row the cursor is on, and so
// does a tap of the button the key configuration makes button 1.
TEST(SamplePad, ATapBetweenTwoPollsMovesTheTitleCursorOneRowOrTakesTheRow) {
    constexpr int kFrames = 90;
    constexpr int kLastRow = -1;
    struct Case {
        const char* name;
        PadStep press, release;
        int row;         // where the cursor stands after, when the menu stays
        bool taken;      // the menu took the row
        bool keyConfig = false;  // play through kPadBindings
    };
    const Case kCases[] = {
        {"hat down", {0, Do::HAT_DOWN}, {0, Do::HAT_CENTRE}, 1, false},
        {"stick up", {0, Do::STICK_UP}, {0, Do::STICK_CENTRE}, kLastRow, false},
        {"first button", {0, Do::PRESS, 0}, {0, Do::RELEASE, 0}, 0, true},
        {"key configuration's button 1", {0, Do::PRESS, 2}, {0, Do::RELEASE, 2}, 0, true, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        testsupport::PlayHarness harness;
        ASSERT_TRUE(harness.StartAtTitle([&] {
            if (c.keyConfig)
                harness.Folder().WriteFile("user_data/KeyConfig.dat",
                                           testsupport::KeyConfigFile(kPadBindings, 12, 1, 1).Bytes());
        }));
        VirtualPad pad;
        ASSERT_TRUE(pad.Attach()) << SDL_GetError();
        bool tapped = false;
        int rows = 0;
        harness.Run(kFrames, "", [&] {
            const auto* title = dynamic_cast<const cSceneTitle*>(g_SceneManager.Scene(SCENE_TITLE));
            if (tapped || !title || title->m_nPhase != TITLE_PHASE_MENU) return;
            // Between two polls: pressed, passed through SDL, and let go before the next.
            Apply(pad, c.press);
            pad.Report();
            Apply(pad, c.release);
            tapped = true;
            rows = title->m_nEntryCount;
        });
        ASSERT_TRUE(tapped) << "the title's menu never came";
        const cScene* title = g_SceneManager.Scene(SCENE_TITLE);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(SoundCount(harness, SE_MENU_DECIDE), c.taken ? 1 : 0);
        if (c.taken) {
            EXPECT_NE(title->m_nPhase, TITLE_PHASE_MENU);
        } else {
            EXPECT_EQ(title->m_nPhase, TITLE_PHASE_MENU);
            EXPECT_EQ(g_MenuCursor.Current().m_nY, c.row == kLastRow ? rows - 1 : c.row);
        }
    }
}

}  // namespace

}  // namespace sample_pad_test

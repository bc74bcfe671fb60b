/*
 * Drives the scene manager, its per-frame helpers and the palette code with fakes and checks call
 * order, return values and globals. In the first fixture, factories give the manager fake scenes
 * that log to g_events, so comparing that list proves the order of creation, update and deletion.
 * In the second, a bitmap and tables written to a scratch folder are loaded through DDInit and
 * LoadHbtPalette. The manager, the closing flag and the input states are globals, so they are
 * reset around the tests that use them.
 */
#include "app/SceneManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InputFake.h"
#include "RecordBytes.h"
#include "ScratchFolder.h"
#include "app/AppWindow.h"
#include "app/KeyConfig.h"
#include "base/Log.h"
#include "base/Timing.h"
#include "gfx/Display.h"
#include "gfx/Palette.h"
#include "platform/MessageBox.h"
#include "platform/WindowQueue.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SystemData.h"

namespace {

std::vector<std::string> g_events;

class FakeScene : public cScene {
public:
    explicit FakeScene(int kind) : m_nKind(kind) { g_events.push_back("new " + std::to_string(kind)); }
    ~FakeScene() override { g_events.push_back("delete " + std::to_string(m_nKind)); }
    int Update() override {
        g_events.push_back("update " + std::to_string(m_nKind));
        return 1;
    }
    void SetFrameCounter(int fps) override { m_nFps = fps; }

    int m_nKind;
    int m_nFps = -1;
};

// The play's own object, so that the manager hands it out as the running play.
class FakePlay : public cScenePlay {
public:
    // Same entry format as FakeScene, with the number fixed because this class serves one kind
    // only.
    FakePlay() { g_events.push_back("new 6"); }
    ~FakePlay() override { g_events.push_back("delete 6"); }
    int Update() override {
        g_events.push_back("update 6");
        return 1;
    }
};

class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSceneManagerForTest();
        ResetTimingForTest();
        platform::ResetWindowQueueForTest();
        // Cleared after the manager's reset, so that a fake deleted there cannot leave an entry in
        // the list the test compares.
        g_events.clear();
        InputStates = CheckedVector<cInputState>(1);
        for (int kind = 0; kind < SCENE_KINDS; ++kind) {
            // The other factories capture kind by value, because they run after this loop variable
            // is gone.
            if (kind == SCENE_PLAY) SetSceneFactory(kind, [] { return std::make_unique<FakePlay>(); });
            else SetSceneFactory(kind, [kind] { return std::make_unique<FakeScene>(kind); });
        }
    }
    void TearDown() override {
        ResetSceneManagerForTest();
        platform::ResetWindowQueueForTest();
        // The test with the throwing factory leaves this flag at 1, which would otherwise carry
        // over into later tests.
        g_bClosing.store(0);
        InputStates = CheckedVector<cInputState>(1);
    }

    FakeInput input;
    cSceneManager& manager = g_SceneManager;
};

}  // namespace

// Writing m_nScene only asks for a kind. The next Update deletes the old scene, then builds the
// new one and runs it in the same call, hence "delete 0", "new 6", "update 6".
TEST_F(SceneManagerTest, NewKindIsCreatedAndUpdatedInTheFrameAfterTheChange) {
    manager.m_nScene = SCENE_TITLE;
    EXPECT_EQ(manager.Update(), 1);
    manager.m_nScene = SCENE_PLAY;  // what a leave step does
    EXPECT_EQ(manager.Update(), 1);
    ASSERT_NE(g_pScenePlay, nullptr);
    EXPECT_EQ(g_pScenePlay, manager.Scene(SCENE_PLAY));
    EXPECT_EQ(manager.Scene(SCENE_TITLE), nullptr);
    manager.m_nScene = SCENE_OPTION;
    manager.Update();
    EXPECT_EQ(g_pScenePlay, nullptr);
    EXPECT_EQ(g_events, (std::vector<std::string>{"new 0", "update 0", "delete 0", "new 6", "update 6",
                                                  "delete 6", "new 7", "update 7"}));
    // The second Destroy must add nothing: eight entries so far and one "delete 7" make nine.
    manager.Destroy();
    manager.Destroy();
    EXPECT_EQ(g_events.back(), "delete 7");
    EXPECT_EQ(g_events.size(), 9u);
}

TEST_F(SceneManagerTest, KindOutsideTheEightDeletesAllAndRunsNothing) {
    manager.m_nScene = SCENE_WORLDMAP;
    manager.Update();
    for (int kind : {8, -1}) {
        // Without this, the "update" entry of the world map would fail the check below.
        g_events.clear();
        manager.m_nScene = kind;
        manager.Update();
        // rfind from position 0 can match only at the start, so npos means the entry does not
        // begin with "update"; "delete" entries may occur.
        for (const std::string& e : g_events) EXPECT_EQ(e.rfind("update", 0), std::string::npos) << e;
    }
    for (int kind = 0; kind < SCENE_KINDS; ++kind) EXPECT_EQ(manager.Scene(kind), nullptr);
}

TEST_F(SceneManagerTest, ThrownTextClosesTheGameAndTheFrameGoesOn) {
    // The return type is written out because a lambda body that only throws would deduce void.
    SetSceneFactory(SCENE_SAVESLOT, []() -> std::unique_ptr<cScene> { throw "セーブデータが壊れています"; });
    manager.m_nScene = SCENE_SAVESLOT;
    EXPECT_EQ(manager.Update(), 1);
    EXPECT_EQ(g_bClosing.load(), 1);
    EXPECT_EQ(manager.Scene(SCENE_SAVESLOT), nullptr);
    // The loop empties the queue and the flag stays set once found, so WM_CLOSE may stand anywhere
    // among other messages.
    bool closePosted = false;
    platform::Msg msg;
    while (platform::PeekWindowMessage(msg)) closePosted |= msg.message == WM_CLOSE;
    EXPECT_TRUE(closePosted);
}

TEST_F(SceneManagerTest, StagePlayReceivesTheFrameCounter) {
    manager.m_nScene = SCENE_PLAY;
    manager.Update();
    cScenePlay* play = g_pScenePlay;
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->m_nFps, 0) << "nothing counted in the first second";
}

TEST(FpsAverage, ShownMeanIsRenewedEverySixteenFrames) {
    ResetSceneManagerForTest();
    for (int i = 0; i < 15; ++i) EXPECT_EQ(FpsAverageAdd(17), 0u) << i;
    EXPECT_EQ(FpsAverageAdd(33), 18u);  // (15 x 17 + 33) / 16 = 18.0
    // The mean moves only when a block of sixteen is full: fifteen 1s still show 18, and the
    // sixteenth gives 16 / 16 = 1, with nothing left of the earlier sum.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(FpsAverageAdd(1), 18u);
    EXPECT_EQ(FpsAverageAdd(1), 1u);
    ResetSceneManagerForTest();
}

TEST_F(SceneManagerTest, ScriptedEscapeAtFrameTenIsTheCloseRequest) {
    // Each script line holds a frame, down or up, and a Windows key code: 37 is the left arrow, 27
    // is Escape. Update polls once, so the loop index matches the script's frame, counted from 0.
    ASSERT_TRUE(platform::SetInputScriptForTest("2 down 37\n4 up 37\n10 down 27\n12 up 27\n"));
    manager.m_nScene = SCENE_TITLE;
    std::vector<int> closes, left;
    for (int frame = 0; frame < 15; ++frame) {
        manager.Update();
        // Escape is down in frames 10 and 11, but the request is taken once, at the press. The
        // left arrow is a held state, so it shows in both frames 2 and 3.
        if (platform::KeyboardTakeCloseRequest()) closes.push_back(frame);
        if (InputStates[0].m_wDirection == KEY_BIT_LEFT) left.push_back(frame);
    }
    EXPECT_EQ(closes, std::vector<int>{10});
    EXPECT_EQ(left, (std::vector<int>{2, 3}));

    // Modal loops poll through the same step, so they count too.
    ASSERT_TRUE(platform::SetInputScriptForTest("1 down 90\n"));
    // The new script counts from 0 again: the first poll is frame 0 without a key, the second is
    // frame 1 with key 90 (Z) down.
    manager.PollInput(InputStates);
    EXPECT_EQ(InputStates[0].m_wButtons, 0);
    manager.PollInput(InputStates);
    EXPECT_EQ(InputStates[0].m_wButtons, 1);
}

TEST_F(SceneManagerTest, KeyConfigurationReplacesTheFixedKeys) {
    // The checks below are EXPECT_, which carry on after a failure, so the line that restores this
    // copy is reached.
    const cKeyConfig saved = g_KeyConfig;
    KeyConfigDefaults(g_KeyConfig);
    g_KeyConfig.bEnabled = 1;
    g_KeyConfig.Bindings[4].nCode = platform::VK_SPACE;
    input.Hold(platform::VK_SPACE);
    manager.PollInput(InputStates);
    EXPECT_EQ(InputStates[0].m_wButtons, 1);
    g_KeyConfig.bEnabled = 0;
    manager.PollInput(InputStates);
    EXPECT_EQ(InputStates[0].m_wButtons, 0);
    g_KeyConfig = saved;
}

TEST_F(SceneManagerTest, JoysticksAreNotScannedWhileAStageIsBeingPlayed) {
    input.joysticks.attached[0] = platform::JoystickReading{};
    manager.m_nScene = SCENE_PLAY;
    // Builds the play without running it, so the test can set the phase itself before polling.
    manager.ChangeScene(SCENE_PLAY);
    g_pScenePlay->m_nPhase = SCENE_PLAY_PHASE_PLAYING;
    manager.PollInput(InputStates);
    EXPECT_EQ(InputStates[0].m_bJoystick, 0);
    // Only the phase differs between the two polls, so it alone decides whether the attached
    // joystick is noticed.
    g_pScenePlay->m_nPhase = 3;
    manager.PollInput(InputStates);
    EXPECT_EQ(InputStates[0].m_bJoystick, 1);
}

TEST_F(SceneManagerTest, ScreenMusicIsNotRestartedWhileTheSameLoopPlays) {
    std::vector<platform::WPARAM> sent;
    platform::InitWindowThread();
    // The third argument of RequestBgm arrives as w, so the values 2, 3 and 4 tell which requests
    // got through.
    platform::SetWindowProc([&](uint32_t message, platform::WPARAM w, platform::LPARAM) -> platform::LRESULT {
        if (message == WM_USER_BGM) sent.push_back(w);
        return 0;
    });
    RequestBgm(3, 1, 2, 0);
    RequestBgm(3, 1, 2, 0);  // same looping music: nothing
    RequestBgm(3, 1, 2, 1);  // forced
    RequestBgm(4, 0, 3, 0);
    RequestBgm(4, 0, 3, 0);  // not looping: every time
    RequestBgm(0, 1, 4, 0);  // "no music" is always sent
    RequestBgm(0, 1, 4, 0);
    EXPECT_EQ(sent, (std::vector<platform::WPARAM>{2, 2, 3, 3, 4, 4}));
    EXPECT_EQ(manager.m_nLastBgm, 0);
    EXPECT_EQ(manager.m_nLastBgmLoop, 1);
}

TEST(FlashColors, IntensitiesPulseBetweenTheEndsAndTheFourColoursTurn) {
    ResetSceneManagerForTest();
    std::vector<uint32_t> white, fourColours;
    for (int frame = 0; frame < 13; ++frame) {
        // With a step of 100 the intensity runs 0, 100, 200. The next step would pass 255, so 200
        // is held for one frame while the direction turns. The low end holds 100 in the same way,
        // which makes a cycle of four frames that does not return to 0.
        AnimateFlashColors(100);
        white.push_back(FlashColorTable[1].dwDiffuse);
        fourColours.push_back(FlashColorTable[9].dwDiffuse);
    }
    EXPECT_EQ(white, (std::vector<uint32_t>{0xFF000000, 0xFF646464, 0xFFC8C8C8, 0xFFC8C8C8, 0xFF646464,
                                             0xFF646464, 0xFFC8C8C8, 0xFFC8C8C8, 0xFF646464, 0xFF646464,
                                             0xFFC8C8C8, 0xFFC8C8C8, 0xFF646464}));
    // Red, then green from the 6th frame (the 5th turned up), blue from the 10th, yellow from the 14th.
    EXPECT_EQ(fourColours[4], 0xFF640000u);
    EXPECT_EQ(fourColours[5], 0xFF006400u);
    EXPECT_EQ(fourColours[9], 0xFF000064u);
    EXPECT_EQ(FlashColorTable[0].dwDiffuse, 0u);
    EXPECT_EQ(FlashColorTable[1].nColorOp, 7);
    EXPECT_EQ(FlashColorTable[2].nColorOp, 10);
    EXPECT_EQ(FlashColorTable[7].dwDiffuse, 0xFF640019u);  // red-purple: blue at a quarter
    EXPECT_EQ(FlashColorTable[8].dwDiffuse, 0xFF190064u);
    ResetSceneManagerForTest();
}

namespace {

// An 8-bit BMP of one pixel whose colour table is entry i = (i, 255 - i, i / 2).
std::string PaletteBitmap() {
    // 54 bytes of headers, 1024 of colours and one row padded to 4 bytes give a file of 1082 bytes
    // with its pixels at 1078. These sizes must agree with the bytes appended below.
    const int32_t kHeaders = 14 + 40, kTable = 256 * 4, kPixels = 4;
    RecordBytes b;
    b.U8('B').U8('M').I32(kHeaders + kTable + kPixels).I32(0).I32(kHeaders + kTable);
    b.I32(40).I32(1).I32(1).I16(1).I16(8).I32(0).I32(kPixels).I32(2835).I32(2835).I32(256).I32(0);
    // BMP colour entries are stored as blue, green, red, reserved, so the third byte is the red
    // that the tests read.
    for (int i = 0; i < 256; ++i) b.U8(static_cast<uint8_t>(i / 2)).U8(static_cast<uint8_t>(255 - i)).U8(static_cast<uint8_t>(i)).U8(0);
    b.U8(0).U8(0).U8(0).U8(0);  // the pixel and its row padding
    return b.Bytes();
}

// Red equals the entry number, so a red value read after loading tells which file entry it came
// from.
uint8_t FileRed(int i) { return static_cast<uint8_t>(i); }

class BlendTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.WriteFile("bmp/plt/Palette.bmp", PaletteBitmap());
        // Each table repeats one byte that differs from file to file, so a single byte of
        // BlendTable shows which file was loaded.
        folder.WriteFile("bmp/hbt/hbt03.dat", std::string(BLEND_TABLE_SIZE, '\x07'));
        folder.WriteFile("bmp/hbt/hbt12.dat", std::string(BLEND_TABLE_SIZE, '\x0C'));
        folder.WriteFile("bmp/hbt/hbt26.dat", std::string(BLEND_TABLE_SIZE, '\x1A'));
        folder.WriteFile("bmp/hbt/hbt99.dat", std::string(BLEND_TABLE_SIZE, '\x63'));
        // Keeps the text and answers OK. The lambda holds this, so TearDown has to remove it
        // before the fixture is destroyed.
        platform::SetMessageBoxResponder([this](const std::string& text, const std::string&, unsigned) {
            boxes.push_back(text);
            return IDOK;
        });
    }
    void TearDown() override {
        DDEnd();
        platform::SetMessageBoxResponder(nullptr);
        platform::ResetWindowQueueForTest();
        g_bClosing.store(0);
    }
    bool StartDirectDraw(int bpp) { return DDInit(0, nullptr, 640, 480, bpp, 0, 1, 0, 0, 0, nullptr, nullptr, 0); }

    testsupport::ScratchFolder folder;
    std::vector<std::string> boxes;
};

}  // namespace

TEST_F(BlendTableTest, GroupsOfSixteenAreRotatedOrCopied) {
    ASSERT_TRUE(StartDirectDraw(8));
    struct Case { int n; uint8_t tableByte; int entry; int fileEntry; };
    // Entries 16 to 207 are twelve groups of sixteen. Entry 64 comes from 16 (16 + 48), and entry
    // 16 from 160, as 160 + 48 = 208 wraps back by 192. For 26, entry 100 has offset (100 - 16) %
    // 16 = 4, so it comes from 240 + 4 = 244.
    const Case kCases[] = {
        {3, 7, 64, 16},      // rotated forward by 48 within 16-207
        {3, 7, 16, 160},
        {3, 7, 208, 208},    // outside the range: as in the file
        {12, 12, 16, 16},    // twelve copies of 16-31
        {12, 12, 207, 31},
        {26, 26, 100, 244},  // copies of 240-255
        {99, 99, 100, 244},  // past the last group: the last group
    };
    for (const Case& c : kCases) {
        // Loading 3 three times must not add up the shifts, so each load starts from the file's
        // colours. For 99 only the palette group is limited; the table still comes from hbt99.dat.
        EXPECT_EQ(LoadHbtPalette(c.n), 1) << c.n;
        EXPECT_EQ(BlendTable[12345], c.tableByte);
        EXPECT_EQ(PaletteEntries[c.entry].peRed, FileRed(c.fileEntry)) << c.n << " entry " << c.entry;
        EXPECT_EQ(PaletteBackup[c.entry].peRed, FileRed(c.fileEntry));
        PALETTEENTRY shown{};
        lpDDPalette->GetEntries(c.entry, 1, &shown);
        EXPECT_EQ(shown.peRed, FileRed(c.fileEntry));
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(BlendTableTest, MissingTableIsReportedAndOtherModesNeedNone) {
    ASSERT_TRUE(StartDirectDraw(8));
    EXPECT_EQ(LoadHbtPalette(5), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("bmp\\hbt\\hbt05.dat"), std::string::npos) << boxes[0];
    DDEnd();
    ASSERT_TRUE(StartDirectDraw(32));
    EXPECT_EQ(LoadHbtPalette(5), 1);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(BlendTableTest, EightBitCycleTurnsGroupsOfFourEverySixthFrame) {
    ASSERT_TRUE(StartDirectDraw(8));
    ResetSceneManagerForTest();
    // Numbering the reds shows where a turned colour came from.
    for (int i = 0; i < DD_PALETTE_SIZE; ++i) PaletteBackup[i].peRed = static_cast<uint8_t>(i);
    const int32_t savedSwitch = g_SystemData.m_bPaletteAnim;
    g_SystemData.m_bPaletteAnim = 0;
    for (int i = 0; i < 12; ++i) AnimatePalette();
    EXPECT_EQ(PaletteBackup[209].peRed, 209);
    g_SystemData.m_bPaletteAnim = 1;
    for (int i = 0; i < 5; ++i) AnimatePalette();
    EXPECT_EQ(PaletteBackup[209].peRed, 209);
    AnimatePalette();
    struct Case { int entry; int from; };
    // A turn moves each colour up one place within its group of four and the last wraps to the
    // first: 209 takes 208, and 208 takes 211. Entries 207 and 240 border the turning range and
    // stay.
    const Case kCases[] = {{208, 211}, {209, 208}, {211, 210}, {236, 239}, {239, 238}, {207, 207}, {240, 240}};
    for (const Case& c : kCases) {
        EXPECT_EQ(PaletteBackup[c.entry].peRed, c.from) << c.entry;
        PALETTEENTRY shown{};
        lpDDPalette->GetEntries(c.entry, 1, &shown);
        // The test numbered only PaletteBackup, so the DirectDraw palette is expected to match
        // just where the turn has passed colours on.
        if (c.entry >= 208 && c.entry <= 239) {
            EXPECT_EQ(shown.peRed, c.from) << c.entry;
        }
    }
    g_SystemData.m_bPaletteAnim = savedSwitch;
    ResetSceneManagerForTest();
}

// Message windows: the expansion of variables and choice markers, the placement modes with keep on
// screen and anchoring, the opening, the display time, the live update and the text surface after
// a lost DirectDraw display.
#include "scenes/MessageWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "actors/Hero.h"
#include "actors/MessageCmd.h"
#include "records/CmdRecord.h"
#include "app/AppWindow.h"
#include "app/SceneManager.h"
#include "base/Log.h"
#include "base/Timing.h"
#include "gfx/Display.h"
#include "gfx/Fill.h"
#include "gfx/Font.h"
#include "gfx/Palette.h"
#include "gfx/Restore.h"
#include "platform/Keyboard.h"
#include "scenes/ScenePlay.h"
#include "support/GfxFixtures.h"
#include "support/GoldenImage.h"
#include "sysdata/SaveData.h"

namespace testsupport::modes {

namespace {

// Expands message texts and draws the windows built from them. The plain tests hand strings to
// ParseText while a play scene holds known variables. The display tests build windows, update them
// onto the back buffer and read back their place, text and pixels. The window and command
// functions take no scene as an argument, so a test first publishes its own through g_pScenePlay
// and clears that pointer before destroying it. Each window's surface is listed in
// g_lstMessageSurfaces, so the scene is destroyed before the font and the display.
class MessageTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        play = std::make_unique<cScenePlay>();
        g_pScenePlay = play.get();
        // Each kind of variable gets its own value, so an expansion that reads the wrong store
        // shows at once: 42 and -42 for the owner, 55 for the stage, 7 for the save data, -3 and 9
        // for the flow.
        owner.m_vVars.assign(CHARA_VARS, 0);
        owner.m_vVars[1] = 42;
        owner.m_vVars[2] = -42;
        play->m_pCurOwner = &owner;
        play->m_pCurFlowVars = flowVars;
        play->m_StageVars[5] = 55;
        // 1001 entries make 1000 the highest index, which is why "#C1001" below must stay as it
        // is.
        g_SaveData.m_vVariables.assign(1001, 0);
        g_SaveData.m_vVariables[1] = 7;
    }
    // The global pointer is cleared before the scene goes, so nothing can reach a destroyed scene
    // through it. The save data and the closing flag outlive the fixture and are put back for the
    // next test.
    void TearDown() override {
        g_pScenePlay = nullptr;
        play.reset();
        g_SaveData.Reset(0);
        g_bClosing = 0;
    }
    std::unique_ptr<cScenePlay> play;
    // The scene holds a bare pointer to this member. Members are destroyed in reverse order, the
    // owner before the scene, so TearDown has to reset the scene first.
    cChara owner;
    int32_t flowVars[2] = {-3, 9};
};

// The number after '_' is the width of the digits without the sign: 42 at width 5 gives "   42",
// or "00042" with Z. P adds a plus sign, while a minus shows without it. The width never cuts a
// value, so 42 at width 1 is still "42".
TEST_F(MessageTextTest, VariablesExpandAndUnknownSequencesStay) {
    struct Case {
        const char* text;
        // With measuring set, V and F sequences turn into "?" while C and S are still read, as the
        // last row shows.
        int showVars, measuring;
        const char* shown;
    };
    const Case kCases[] = {
        {"[#V1_5P]", 1, 0, "[+   42]"},
        {"[#V1_5PZ]", 1, 0, "[+00042]"},
        {"[#V2_5Z]", 1, 0, "[-00042]"},
        {"[#v2_5z]", 1, 0, "[-00042]"},
        {"#V1_12", 1, 0, "42"},      // the later digit is the width
        {"#V1_1", 1, 0, "42"},       // the value's own digits win
        {"#C0 #C1", 1, 0, "#C0 7"},  // numbers start at 1
        {"#C1001", 1, 0, "#C1001"},  // beyond the variables
        {"#S5.end", 1, 0, "55end"},  // a point ends the sequence and goes
        {"#F1/#F2/#F3", 1, 0, "-3/9/#F3"},
        {"#V9", 1, 0, "#V9"},
        {"#X1 #C #", 1, 0, "#X1 #C #"},
        {"#SC1 #FV1", 1, 0, "7 42"},  // several kind letters: C, S, V, F in that order
        {"#C1", 0, 0, "#C1"},         // variables not shown
        {"#V1 #F1 #C1 #S5", 1, 1, "? ? 7 55"},  // the live update's re-expansion
    };
    for (const Case& c : kCases) {
        std::string text = c.text;
        // ParseText rewrites the string it is given, so each case works on a copy and keeps its
        // source for the failure message.
        cMessageWindow::ParseText(text, c.showVars, 0, nullptr, c.measuring);
        EXPECT_EQ(text, c.shown) << c.text;
    }
}

// A marker turns into one space, and its item records where that space stands on the 16-dot grid.
// In the first case the second marker is in column 2 of row 1, so its item lies at (32, 16).
// Numbers out of range are pulled to the nearest limit: -9999999 becomes -999999, and the
// variables S2000, F7 and V20 become 1000, 2 and 8. A marker without a number is no marker and
// stays in the text.
TEST_F(MessageTextTest, ChoiceMarkersBecomeItemsAtTheirPlaces) {
    struct Case {
        const char* text;
        const char* shown;
        std::vector<cChoiceItem> items;  // x, y, value, kind, variable
    };
    const Case kCases[] = {
        {"Yes or no?\n#R1 #R2_D", "Yes or no?\n   ", {{0, 16, 1, 0, 0}, {32, 16, 2, 1, 0}}},
        // A double-byte character and an unknown '#' take one place each.
        {"\x82\xa0#x#R5", "\x82\xa0#x ", {{48, 0, 5, 0, 0}}},
        // A variable ahead moves the item by its expanded width.
        {"#C1 #R3_C4", "7  ", {{32, 0, 3, 2, 4}}},
        {"#R-9999999_S2000#R9_F7#R1_V20#R0_SC2", "    ",
         {{0, 0, -999999, 3, 1000}, {16, 0, 9, 5, 2}, {32, 0, 1, 4, 8}, {48, 0, 0, 2, 2}}},
        {"#R", "#R", {}},
        // Several kind letters: C, S, V, F come before the default mark D.
        {"#R4_DC3#R5_D", "  ", {{0, 0, 4, 2, 3}, {16, 0, 5, 1, 0}}},
    };
    for (const Case& c : kCases) {
        std::string text = c.text;
        ChoiceList items;
        cMessageWindow::ParseText(text, 1, 1, &items, 0);
        EXPECT_EQ(text, c.shown) << c.text;
        EXPECT_EQ(std::vector<cChoiceItem>(items.begin(), items.end()), c.items) << c.text;
    }
    // Without choices the marker stays.
    std::string text = "#R1";
    cMessageWindow::ParseText(text, 1, 0, nullptr, 0);
    EXPECT_EQ(text, "#R1");
}

// With a display and the message font (a 16-dot grid: "ABC" is 50 × 18).
class MessageWindowTest : public ::testing::TestWithParam<testsupport::EffectMode> {
protected:
    // The camera at (100, 50), a border of 10 blocks (320 pixels) and a hero covering 300 to 331
    // by 200 to 231 are the numbers behind the positions expected below. The display must run
    // before the font is created on it.
    void SetUp() override {
        BuildFontTable();
        display = std::make_unique<DisplayRun>(GetParam());
        ASSERT_TRUE(display->Started());
        testsupport::CreateMainFontOverWindowColours();
        play = std::make_unique<cScenePlay>();
        g_pScenePlay = play.get();
        play->m_ScrollX.m_nBorder = 10;
        play->m_ScrollY.m_nBorder = 10;
        play->m_ScrollX.m_dPos = 100;
        play->m_ScrollY.m_dPos = 50;
        cHero hero;
        // Text() names this id as the window's character, so the modes that follow a character
        // find this hero.
        hero.m_nId = 7;
        hero.m_nBoxW = hero.m_nBoxH = 32;
        hero.m_rcScreen[0] = 300;
        hero.m_rcScreen[1] = 200;
        hero.m_rcScreen[2] = 331;
        hero.m_rcScreen[3] = 231;
        play->m_Heroes.assign(1, hero);
        g_SaveData.m_vVariables.assign(1001, 0);
    }
    // Destroying the scene destroys its windows, and each must take its surface off the global
    // list. This is checked before the font and the display go.
    void TearDown() override {
        g_pScenePlay = nullptr;
        play.reset();
        EXPECT_TRUE(g_lstMessageSurfaces.empty());
        Fonts[1].Release();
        display.reset();
        g_SaveData.Reset(0);
        g_bClosing = 0;
    }
    // Unit 1 gives x and y in pixels, unit 0 in blocks of 32. The window lasts until the stage
    // ends, so no key or timer removes it unless a test changes the display mode.
    static cMessageArgs Text(const char* text, int mode, int unit = 1, int x = 0, int y = 0) {
        cMessageArgs a;
        a.m_strText = text;
        a.m_nPosMode = mode;
        a.m_nUnit = unit;
        a.m_nX = x;
        a.m_nY = y;
        a.m_nDisplayMode = MESSAGE_UNTIL_STAGE_END;
        a.m_nCharaId = 7;
        return a;
    }
    // The list holds pointers to the windows, so the returned reference survives later additions.
    // It dies when the window is removed or the list is cleared.
    cMessageWindow& Add(const cMessageArgs& args) {
        play->m_MessageWindows.push_back(std::make_unique<cMessageWindow>(args));
        return *play->m_MessageWindows.back();
    }
    // Pixels of the screen that are not the cleared background.
    int Drawn() {
        const testsupport::Picture p = ReadSurface(&BackBuffer);
        // The bottom right pixel stands for the background, so a window counted this way must not
        // cover that corner.
        return p.Count(p.At(639, 479));
    }
    std::unique_ptr<DisplayRun> display;
    std::unique_ptr<cScenePlay> play;
    GfxFolder folder;
};

// A line of "ABC" is 50 × 18, so half of it is 25 × 9. Centred on the screen it starts at 320 - 25
// = 295 and 240 - 9 = 231. Above the hero it starts at 316 - 25 = 291 and 200 - 18 = 182. A stage
// position adds the border and subtracts the camera: 10 + 320 - 100 = 230.
TEST_P(MessageWindowTest, PlacesByModeKeepsOnScreenAndAnchors) {
    struct Case {
        const char* name;
        cMessageArgs args;
        int a, b;    // camera at (100, 50)
        int a2, b2;  // after the camera moved to (110, 40)
    };
    // Block (19, 14) starts at (608, 448), where a 50 × 34 window would run off the screen.
    // Keeping it on screen pulls it back to (590, 446).
    cMessageArgs corner = Text("ABC\nDEF", 8, 0, 19, 14);
    corner.m_bKeepOnScreen = 1;
    corner.m_bKeepPosition = 1;
    cMessageArgs top = Text("ABC", 7, 1, 10, 5);
    top.m_nOffsetX = 1;
    top.m_bKeepOnScreen = 1;
    top.m_bKeepPosition = 1;
    // Block 1 has its centre at 32 + 16. As the position is kept, the window stays at (243, 309)
    // when the camera moves, unlike the stage case without the flag, which shifts by 10.
    cMessageArgs kept = Text("ABC", 10, 0, 1, 1);
    kept.m_bKeepPosition = 1;
    cMessageArgs offset = Text("ABC", 1);
    offset.m_nOffsetY = -4;
    const Case kCases[] = {
        {"centre scrolls", Text("ABC", 0), 295, 231, 285, 241},
        {"corner", corner, 640 - 50, 480 - 34, 590, 446},
        {"top edge", top, 11, 20, 11, 20},
        {"stage", Text("ABC", 9, 1, 10, 20), 230, 290, 220, 300},
        {"stage centre kept", kept, 32 + 16 + 320 - 100 - 25, 32 + 16 + 320 - 50 - 9, 243, 309},
        {"above", offset, 291, 178, 291, 178},
        {"above the hero", Text("ABC", 4), 291, 182, 291, 182},
        {"below", Text("ABC", 5), 291, 232, 291, 232},
        {"below the owner", Text("ABC", 2), 291, 232, 291, 232},
        {"centred on", Text("ABC", 6), 291, 207, 291, 207},
        {"centred on the owner", Text("ABC", 3), 291, 207, 291, 207},
        {"beyond the modes", Text("ABC", 12), 291, 182, 291, 182},
    };
    for (const Case& c : kCases) {
        // The previous case left the camera moved, so it goes back before the first update fixes
        // the new window's place.
        play->m_ScrollX.m_dPos = 100;
        play->m_ScrollY.m_dPos = 50;
        cMessageWindow& w = Add(c.args);
        // Update gives 0 while the window goes on and 1 once it has ended.
        EXPECT_EQ(w.Update(&BackBuffer, 0), 0) << c.name;
        EXPECT_EQ(w.m_nScreenX, c.a) << c.name;
        EXPECT_EQ(w.m_nScreenY, c.b) << c.name;
        play->m_ScrollX.m_dPos = 110;
        play->m_ScrollY.m_dPos = 40;
        w.Update(&BackBuffer, 0);
        EXPECT_EQ(w.m_nScreenX, c.a2) << c.name;
        EXPECT_EQ(w.m_nScreenY, c.b2) << c.name;
        play->ClearMessageWindows();
    }
    // A text window whose character is gone ends; a notice stays where it was.
    cMessageArgs lost = Text("ABC", 1);
    // No character has id 99. Update reports the end but leaves the window in the list, which is
    // why the notice is taken from the back.
    lost.m_nCharaId = 99;
    EXPECT_EQ(Add(lost).Update(&BackBuffer, 0), 1);
    play->m_Heroes.front().ShowPickupText(0, 1, 0);
    cMessageWindow& notice = *play->m_MessageWindows.back();
    EXPECT_EQ(notice.Update(&BackBuffer, 0), 0);
    const int x = notice.m_nScreenX, y = notice.m_nScreenY;
    EXPECT_EQ(x, 300 + 16 - 8);
    EXPECT_EQ(y, 200 - 16);
    // With the hero gone the notice has nothing to follow, yet it must go on at its last position
    // instead of ending like the text window above.
    play->m_Heroes.clear();
    EXPECT_EQ(notice.Update(&BackBuffer, 0), 0);
    EXPECT_EQ(notice.m_nScreenX, x);
    EXPECT_EQ(notice.m_nScreenY, y);
    EXPECT_EQ(g_bClosing.load(), 0);
}

// The opening advances even though the updates are paused. Nothing of the text may show for 19
// frames; the 20th draws it.
TEST_P(MessageWindowTest, OpensOverTwentyFramesThenShowsItsText) {
    cMessageArgs args = Text("ABC", 0);
    args.m_nDisplayMode = MESSAGE_UNTIL_KEY;
    cMessageWindow& w = Add(args);
    for (int k = 1; k <= 20; ++k) {
        // The back buffer is cleared for every frame, so Drawn() counts this frame's pixels and no
        // leftovers.
        DDFillRect(&BackBuffer, 0, 0, 640, 480, 16);
        play->UpdateMessageWindows(&BackBuffer, 1);
        if (k < 20) EXPECT_EQ(Drawn(), 0) << k;
        else EXPECT_GT(Drawn(), 20) << k;
    }
    EXPECT_EQ(w.m_dOpening, MESSAGE_OPENING_FRAMES);
    ReadSurface(&BackBuffer).WritePng(std::string("message_opened_") + GetParam().szName);
    // Without the opening (the flow already holds a window) the text shows at once.
    play->ClearMessageWindows();
    args.m_bNoOpening = 1;
    Add(args);
    DDFillRect(&BackBuffer, 0, 0, 640, 480, 16);
    play->UpdateMessageWindows(&BackBuffer, 0);
    EXPECT_GT(Drawn(), 20);
}

// A display time of 3 ends the window on its fourth update. Paused, an ordinary window does not
// count, so the loop runs to its cap of 50. A window that stops the game itself counts through the
// pause and again ends on the fourth.
TEST_P(MessageWindowTest, TimedWindowCountsOnlyWhileItMay) {
    struct Case {
        int stops, pause, frames;
    };
    for (const Case& c : {Case{0, 0, 4}, Case{0, 1, 50}, Case{1, 1, 4}}) {
        cMessageArgs args = Text("ABC", 0);
        args.m_nDisplayMode = MESSAGE_FOR_TIME;
        args.m_nDisplayTime = 3;
        args.m_bStopsGame = c.stops;
        Add(args);
        int frames = 0;
        // Paused, an ended window stays listed until the next unpaused draw.
        while (!play->m_MessageWindows.empty() && !play->m_MessageWindows.front()->m_bEnded && frames < 50) {
            play->UpdateMessageWindows(&BackBuffer, c.pause);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << c.stops << " " << c.pause;
        // The paused window is still listed here and would otherwise be the front one in the next
        // case.
        play->ClearMessageWindows();
    }
}

// With an interval of 2, frame 1 keeps the old text and frame 2 expands it again. Going from "7"
// to "123" widens the window from 16 + 2 to 3 × 16 + 2 pixels. The surface is then 50 wide too,
// and the count of one shows that the narrower one was not left behind.
TEST_P(MessageWindowTest, LiveUpdateRedrawsAndResizesOnItsInterval) {
    g_SaveData.m_vVariables[1] = 7;
    cMessageArgs args = Text("#C1", 0);
    args.m_bShowVars = 1;
    args.m_bLiveUpdate = 1;
    args.m_nUpdateInterval = 2;
    cMessageWindow& w = Add(args);
    EXPECT_EQ(w.m_strShown, "7");
    EXPECT_EQ(w.m_nWidth, 18);
    g_SaveData.m_vVariables[1] = 123;
    // No play frame runs here, so the test moves the frame counter itself.
    play->m_nFrameCount = 1;
    w.Update(&BackBuffer, 0);
    EXPECT_EQ(w.m_strShown, "7");
    play->m_nFrameCount = 2;
    w.Update(&BackBuffer, 0);
    EXPECT_EQ(w.m_strShown, "123");
    EXPECT_EQ(w.m_nWidth, 50);
    ASSERT_NE(w.m_pSurface, nullptr);
    EXPECT_EQ(w.m_pSurface->nWidth, 50);
    EXPECT_EQ(g_lstMessageSurfaces.size(), 1u);
}

// "XYZ" takes as much room as "ABC", so the surface can be used again.
TEST_P(MessageWindowTest, ReinitKeepsTheSurface) {
    cMessageWindow& w = Add(Text("ABC", 0));
    DDSURFACEDATA* surface = w.m_pSurface;
    w.Reinit(Text("XYZ", 7));
    EXPECT_EQ(w.m_pSurface, surface);
    EXPECT_EQ(w.m_strShown, "XYZ");
    EXPECT_EQ(g_lstMessageSurfaces.size(), 1u);
    EXPECT_EQ(FindMessageWindowById(3), -1);
    cMessageArgs withId = Text("A", 0);
    withId.m_bIdFlag = 1;
    withId.m_nId = 3;
    Add(withId);
    // The result is a position in the list, here the second window, and CloseMessageWindow takes
    // that position and not the id.
    EXPECT_EQ(FindMessageWindowById(3), 1);
    CloseMessageWindow(1);
    EXPECT_EQ(play->m_MessageWindows.size(), 1u);
}

// Builds the record of a message command with every parameter zero except the display mode in slot
// 6. The pairs are index and value, applied last so that they can override that mode; an index
// must stay below 21.
cCmdRecord MessageCmd(const char* text, std::initializer_list<std::pair<int, int32_t>> params) {
    cCmdRecord c;
    c.m_nKind = 19;
    c.m_vParam.assign(21, 0);
    c.m_vParam[6] = MESSAGE_UNTIL_STAGE_END;
    for (const auto& [i, v] : params) c.m_vParam[i] = v;
    c.m_strText = text;
    return c;
}

TEST_P(MessageWindowTest, MessageCommandReusesReplacesAndClosesById) {
    // Slots of the command's parameters, as MessageCmd fills them.
    constexpr int USE_ID = 12, ID = 13, CLOSE = 15, STOP = 8, MODE = 6;
    cChara* owner = &play->m_Heroes.front();
    auto& list = play->m_MessageWindows;
    DoMessage(owner, MessageCmd("ABC", {{USE_ID, 1}, {ID, 3}}));
    DoMessage(owner, MessageCmd("DEF", {{USE_ID, 1}, {ID, 4}}));
    ASSERT_EQ(list.size(), 2u);
    // Kept to tell a window changed in place from one replaced by another of the same text.
    const cMessageWindow* first = list.front().get();
    const DDSURFACEDATA* surface = first->m_pSurface;
    // The same size: the window takes the new text in place, on its own surface.
    DoMessage(owner, MessageCmd("XYZ", {{USE_ID, 1}, {ID, 3}}));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front().get(), first);
    EXPECT_EQ(first->m_pSurface, surface);
    EXPECT_EQ(first->m_strShown, "XYZ");
    // Another size: a new window in its place.
    DoMessage(owner, MessageCmd("LONGER", {{USE_ID, 1}, {ID, 3}}));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front()->m_strShown, "LONGER");
    // Six characters need 98 pixels instead of 50, so the old surface does not fit. The
    // replacement keeps the first place in the list, with "DEF" still behind it.
    EXPECT_EQ(list.front()->m_nWidth, 6 * 16 + 2);
    EXPECT_EQ(list.back()->m_strShown, "DEF");
    EXPECT_EQ(g_lstMessageSurfaces.size(), 2u);
    // Closing by ID; an ID no window carries changes nothing.
    DoMessage(owner, MessageCmd("", {{USE_ID, 1}, {ID, 4}, {CLOSE, 1}}));
    ASSERT_EQ(list.size(), 1u);
    DoMessage(owner, MessageCmd("", {{USE_ID, 1}, {ID, 9}, {CLOSE, 1}}));
    EXPECT_EQ(list.size(), 1u);
    // A window that stops the game goes when its wait ends; so does the game wait's. The waits run
    // their frames here: OK comes as a new press after the input wait.
    g_bAppActive = 1;
    SetUnpaced(true);
    // Key 90 goes down at poll 25, after the 20 frames in which a waiting message ignores OK.
    platform::SetInputScriptForTest("25 down 90\n");
    DoMessage(owner, MessageCmd("WAIT", {{STOP, 1}, {MODE, MESSAGE_UNTIL_KEY}}));
    // The window that waited is gone, and the one left is "LONGER".
    EXPECT_EQ(list.size(), 1u);
    RunGameWait(30);
    SetUnpaced(false);
    g_bAppActive = 0;
    // The script and its held key are global and would reach into the next test.
    platform::ResetKeyboardForTest();
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(g_lstMessageSurfaces.size(), 1u);
    EXPECT_EQ(g_bClosing.load(), 0);
}

// A message that stops the game normally waits and then goes. One meant to last until the stage
// ends has no end to wait for, so the command returns at once and leaves the window listed.
TEST_P(MessageWindowTest, AStoppingMessageUntilTheStageEndsStaysWithoutAWait) {
    constexpr int STOP = 8, MODE = 6;
    cChara* owner = &play->m_Heroes.front();
    auto& list = play->m_MessageWindows;
    // A wait, were one to run, would end at once here and take the window with it.
    g_bAppActive = 1;
    SetUnpaced(true);
    DoMessage(owner, MessageCmd("STAY", {{STOP, 1}, {MODE, MESSAGE_UNTIL_STAGE_END}}));
    SetUnpaced(false);
    g_bAppActive = 0;
    ASSERT_EQ(list.size(), 1u) << "the window stays to be drawn until the stage ends";
    EXPECT_EQ(list.front()->m_strShown, "STAY");
    EXPECT_EQ(list.front()->m_Args.m_nDisplayMode, MESSAGE_UNTIL_STAGE_END);
}

TEST_P(MessageWindowTest, NoMessageOnceThePlayIsAskedToClose) {
    cChara* owner = &play->m_Heroes.front();
    // Both ways of showing a message must refuse now. ShowMessageWindow gives 0 and leaves the
    // caller's choice at 5.
    play->m_bCloseRequested = 1;
    DoMessage(owner, MessageCmd("ABC", {}));
    cMessageArgs args = Text("ABC", 0);
    int32_t chosen = 5;
    EXPECT_EQ(ShowMessageWindow(args, -1, &chosen), 0);
    play->m_bCloseRequested = 0;
    EXPECT_TRUE(play->m_MessageWindows.empty());
    EXPECT_EQ(chosen, 5);
}

// Every test of the fixture runs once per backend, named after it.
INSTANTIATE_TEST_SUITE_P(Backends, MessageWindowTest, ::testing::Values(kD3D32, kDD32),
                         [](const auto& info) { return std::string(info.param.szName); });

// A lost display while a stage shows a message: after the restore the text is drawn again.
class MessageWindowRestore : public ::testing::TestWithParam<testsupport::EffectMode> {};

TEST_P(MessageWindowRestore, TextComesBackAfterALostDisplay) {
    GfxFolder folder;
    BuildFontTable();
    DisplayRun display(GetParam());
    ASSERT_TRUE(display.Started());
    PaletteEntries[241] = {255, 255, 255, 0};
    // The backup gets the same colours, so both copies of the palette agree.
    std::memcpy(PaletteBackup, PaletteEntries, sizeof(PaletteEntries));
    const FONTTABLE& t = FontTable[1];
    Fonts[1].Create(t.szFace, t.nWidth, t.nHeight, t.nPitch, t.nLinePitch, t.nPalNum, t.bShadow, nullptr,
                    t.nFrameThickness, t.nFramePalNum, nullptr, 0);
    auto play = std::make_unique<cScenePlay>();
    g_pScenePlay = play.get();
    cMessageArgs args;
    args.m_strText = "ABC";
    args.m_nDisplayMode = MESSAGE_UNTIL_STAGE_END;
    play->m_MessageWindows.push_back(std::make_unique<cMessageWindow>(args));
    cMessageWindow& w = *play->m_MessageWindows.back();
    // Draws one frame on a cleared screen and counts the pixels that differ from the top left one,
    // which the window must leave free.
    auto shown = [&] {
        DDFillRect(&BackBuffer, 0, 0, 640, 480, 0);
        play->UpdateMessageWindows(&BackBuffer, 0);
        const testsupport::Picture p = ReadSurface(&BackBuffer);
        return p.Count(p.At(0, 0));
    };
    const int before = shown();
    // Without this floor, two empty screens would pass the comparison at the end.
    ASSERT_GT(before, 20);
    if (lpDTCon) {
        // A reset device gives its surfaces back empty.
        lpDevice->MarkLost();
        EXPECT_EQ(DDRestoreSurface(), 1);
    } else {
        // The loss takes the surface's pixels with it.
        PrimarySD.bLost = 1;
        w.m_pSurface->bLost = 1;
        DDClear(w.m_pSurface, 0);
        EXPECT_EQ(g_SceneManager.RestoreSurfaces(), 1);
        EXPECT_EQ(w.m_pSurface->bLost, 0);
    }
    EXPECT_EQ(shown(), before);
    // There is no fixture to clean up, so the order is kept here: pointer, scene with its windows,
    // then font, with the display leaving last at the end of the scope.
    g_pScenePlay = nullptr;
    play.reset();
    Fonts[1].Release();
}

INSTANTIATE_TEST_SUITE_P(Backends, MessageWindowRestore, ::testing::Values(kD3D32, kDD32),
                         [](const auto& info) { return std::string(info.param.szName); });

}  // namespace

}  // namespace testsupport::modes

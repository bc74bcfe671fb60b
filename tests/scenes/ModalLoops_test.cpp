// The modal loops on their threads: key waits, choices, timed waits, replay playback, the
// controller handed back, a close in the middle, and the score tally's extra lives.
#include "scenes/ModalRequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PlayHarness.h"
#include "PlayTestEnv.h"
#include "TestProject.h"
#include "actors/MessageCmd.h"
#include "base/Thread.h"
#include "base/Timing.h"
#include "platform/Clock.h"

namespace {

// Runs the play scene's modal loops on scripted keys and checks the frames they draw, the sounds
// they ask for and what they hand back. In the fixture a test installs a script, fills the scene's
// request and runs the loop, then compares the frame counter with its earlier value. Script frames
// advance with each poll, so a script is installed anew for every loop and the keyboard is reset
// where a key would stay down. The last tests start loops from inside a whole play, where loops
// and play frames share one numbering.
constexpr int kZButton = 0x5A, kLeftArrow = 0x25, kRightArrow = 0x27, kDownArrow = 0x28;
constexpr int SE_MESSAGE_CLOSED = 13;

using testsupport::Key;

// Copies a plain list into the container the request takes, so that cases can be written with
// braces.
CheckedVector<cChoiceItem> Items(std::vector<cChoiceItem> items) {
    CheckedVector<cChoiceItem> out;
    for (const cChoiceItem& item : items) out.push_back(item);
    return out;
}

// Mind the order: kind, variable, then the value the variable is compared with.
cChoiceItem Item(int kind, int var = 0, int value = 0) {
    cChoiceItem item;
    item.m_nKind = kind;
    item.m_nVar = var;
    item.m_nValue = value;
    return item;
}

class ModalLoopTest : public PlayTest {
protected:
    // The base fixture comes first, since it provides the scene. The loops then run as in an
    // active window, but without waiting for real time. The frame rate matters because the
    // playback waits are worked out from it.
    void SetUp() override {
        PlayTest::SetUp();
        g_bAppActive = 1;
        SetUnpaced(true);
        g_SceneManager.m_nFrameRate = 60;
        InputStates[0].SetRepeat(18, 6);  // as start-up sets it
    }
    // Both loop threads are ended before the base fixture takes away the scene they work on.
    void TearDown() override {
        thPause.Exit();
        thRanking.Exit();
        SetUnpaced(false);
        PlayTest::TearDown();
    }
    // Sets the request, runs its loop with the input script (frame n = the loop's poll n, from 0)
    // and gives the frames it drew.
    int Run(int mode, int waitKey, int frames, int noDelay, const std::string& script,
            const CheckedVector<cChoiceItem>* items = nullptr) {
        // The script goes in before the loop starts, so the loop's first poll reads script frame
        // 0.
        platform::SetInputScriptForTest(script);
        play->m_ModalRequest.Set(mode, waitKey, frames, noDelay, items);
        const int before = play->m_nFramesDrawn;
        // The loop's answer is kept apart from the frame count: 1 after a normal end, 0 when a
        // close ended it.
        result = play->RunModalLoop(1);
        return play->m_nFramesDrawn - before;
    }
    // Neither of the loop's answers, so a check made before the first Run cannot pass by chance.
    int result = -1;
};

// Polls 0 to 19 draw frames without listening to OK, so a press at poll 20 closes after exactly 20
// frames. A key that is already down does not count either: it has to be released, as at 40, and
// pressed again at 50.
TEST_F(ModalLoopTest, AKeyWaitIgnoresOkForTwentyFramesAndAnOkHeldFromBeforeAndClosesOnANewPress) {
    struct Case {
        const char* what;
        std::string script;
        int frames;  // drawn before OK closed the window
    };
    const Case kCases[] = {
        {"a press while the input waits does nothing; the next one closes",
         Key(5, true, kZButton) + Key(8, false, kZButton) + Key(30, true, kZButton), 30},
        {"pressed at the first frame after the wait", Key(20, true, kZButton), 20},
        {"held from before the window opened, then pressed anew",
         Key(0, true, kZButton) + Key(40, false, kZButton) + Key(50, true, kZButton), 50},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        requests.clear();
        // Closing with OK sets this flag, so it is cleared to show that each case sets it itself.
        play->m_bHoldButtons = 0;
        EXPECT_EQ(Run(MODAL_MESSAGE, 1, 0, 0, c.script), c.frames);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(Sounds(), std::vector<int>{SE_MESSAGE_CLOSED});
        EXPECT_EQ(play->m_bHoldButtons, 1) << "the play frame holds the buttons back until released";
        // The scripts end with the button down, and the next case would start with it held.
        platform::ResetKeyboardForTest();
    }
    // Without the input wait a new press closes the window at once.
    EXPECT_EQ(Run(MODAL_MESSAGE, 1, 0, 1, Key(1, true, kZButton)), 1);
}

// Down at poll 25 moves from row 0 to row 1, and OK at 30 takes it. The row must arrive in three
// places: the request, the window that offered the choice, and the replay.
TEST_F(ModalLoopTest, AChoiceMovesWithTheKeysAndIsRecordedInTheReplay) {
    const CheckedVector<cChoiceItem> items = Items({Item(CHOICE_PLAIN), Item(CHOICE_PLAIN)});
    // Emptied so that this answer is the first and only entry checked below.
    g_CurReplay.Clear();
    // The window that offers the choice, and one that does not.
    CheckedVector<cChoiceItem> offered;
    cMessageArgs args;
    args.m_strText = "#R0 A\n#R1 B";
    args.m_bChoices = 1;
    // This list ties the window to the choice. The second window gets none and keeps its selection
    // at -1, although its text is the same.
    args.m_pChoices = &offered;
    play->m_MessageWindows.push_back(std::make_unique<cMessageWindow>(args));
    const cMessageWindow& asking = *play->m_MessageWindows.back();
    args.m_pChoices = nullptr;
    play->m_MessageWindows.push_back(std::make_unique<cMessageWindow>(args));
    const cMessageWindow& other = *play->m_MessageWindows.back();
    EXPECT_EQ(Run(MODAL_MESSAGE, 1, 0, 0, Key(25, true, kDownArrow) + Key(27, false, kDownArrow) + Key(30, true, kZButton), &items),
              30);
    EXPECT_EQ(play->m_ModalRequest.m_nChoice, 1);
    EXPECT_EQ(asking.m_nSelected, 1) << "its cursor is drawn on the chosen row";
    EXPECT_EQ(other.m_nSelected, -1);
    // The windows were built with a pointer to a local list, so they go while that list still
    // exists.
    play->ClearMessageWindows();
    EXPECT_EQ(Sounds(), std::vector<int>{SE_DECIDE}) << "a choice closes with the decide sound";
    ASSERT_EQ(g_CurReplay.m_vChoices.size(), 1u);
    EXPECT_EQ(g_CurReplay.m_vChoices[0], 1);
}

// The request works with rows, but the caller of RunMessageModal gets the value of the chosen
// item: row 1 here means -20. The function returns 1 when a choice was made and 0 for a plain
// message.
TEST_F(ModalLoopTest, TheMessageWaitGivesTheChosenValue) {
    cChoiceItem yes = Item(CHOICE_PLAIN), no = Item(CHOICE_DEFAULT);
    yes.m_nValue = 10;
    no.m_nValue = -20;
    CheckedVector<cChoiceItem> items = Items({yes, no});
    int32_t chosen = 0;
    platform::SetInputScriptForTest(Key(21, true, kZButton));
    EXPECT_EQ(RunMessageModal(MODAL_MESSAGE, 1, 0, 0, &items, &chosen), 1);
    EXPECT_EQ(chosen, -20) << "the default item, taken at once";
    EXPECT_EQ(Sounds(), std::vector<int>{SE_DECIDE});

    // A plain message without the input wait: no choice to give.
    requests.clear();
    platform::ResetKeyboardForTest();
    platform::SetInputScriptForTest(Key(1, true, kZButton));
    EXPECT_EQ(RunMessageModal(MODAL_MESSAGE, 1, 0, 1, nullptr, &chosen), 0);
    EXPECT_EQ(Sounds(), std::vector<int>{SE_MESSAGE_CLOSED});

    // Timed.
    requests.clear();
    const int before = play->m_nFramesDrawn;
    // Without the key wait the message ends after its 12 frames, and no sound is asked for since
    // nobody pressed OK.
    RunMessageModal(MODAL_MESSAGE, 0, 12, 0, nullptr, &chosen);
    EXPECT_EQ(play->m_nFramesDrawn - before, 12);
    EXPECT_TRUE(Sounds().empty());
}

// The loops poll the same controller as the play. If their keys stayed in its history, a direction
// or button pressed during a wait would act in the play afterwards.
TEST_F(ModalLoopTest, ATimedWaitShowsItsFramesSilentlyAndGivesTheControllerBackAsItWas) {
    // Controller 0 as the play left it: right held for a while, the first button just pressed.
    cInputState& pad = InputStates[0];
    // Five recorded frames give the controller a past to lose: right held in all of them, the
    // first button in the last two.
    for (int i = 0; i < 5; ++i) {
        pad.m_wDirection = KEY_BIT_RIGHT;
        pad.m_wButtons = i >= 3 ? 1 : 0;
        pad.m_nDirectionCode = DirectionCode(pad.m_wDirection);
        pad.RecordHistory();
        pad.LogEdges();
    }
    const cInputState before = pad;
    // Compares the current state as well as the history, its write position, the edge logs and the
    // latch, since a change left in any of them could be read later as input.
    auto same = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(pad.m_wDirection, before.m_wDirection);
        EXPECT_EQ(pad.m_wButtons, before.m_wButtons);
        EXPECT_EQ(pad.m_nDirectionCode, before.m_nDirectionCode);
        EXPECT_EQ(pad.m_nHistoryHead, before.m_nHistoryHead);
        for (size_t i = 0; i < pad.m_History.size(); ++i) {
            EXPECT_EQ(pad.m_History[i].nValue, before.m_History[i].nValue) << i;
            EXPECT_EQ(pad.m_History[i].nFrames, before.m_History[i].nFrames) << i;
        }
        for (size_t i = 0; i < pad.m_DirectionLogs.size(); ++i)
            for (size_t j = 0; j < pad.m_DirectionLogs[i].size(); ++j) {
                EXPECT_EQ(pad.m_DirectionLogs[i][j].nState, before.m_DirectionLogs[i][j].nState);
                EXPECT_EQ(pad.m_DirectionLogs[i][j].nFrames, before.m_DirectionLogs[i][j].nFrames);
            }
        EXPECT_EQ(pad.m_bLatch, before.m_bLatch);
    };

    // A game wait of a second, keys held all through it.
    const std::string held = Key(0, true, kRightArrow) + Key(0, true, kZButton) + Key(10, false, kZButton) + Key(20, true, kDownArrow);
    EXPECT_EQ(Run(0, 0, 60, 0, held), 60);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(Sounds().empty());
    same("a game wait");
    platform::ResetKeyboardForTest();

    // A message closed by OK gives it back too.
    Run(MODAL_MESSAGE, 1, 0, 0, Key(0, true, kRightArrow) + Key(25, true, kZButton));
    same("a message closed by OK");
}

// Nobody presses OK in playback, so the message closes after the 20 frames of the input wait plus
// the option's own wait. Option 3 at 30 frames a second gives 20 + 30.
TEST_F(ModalLoopTest, InReplayPlaybackAMessageClosesByItselfAfterTheOptionsWait) {
    // Play mode 4 is the playback of a replay.
    g_SceneManager.m_nPlayMode = 4;
    struct Case {
        int option, rate;
        int frames;  // drawn: the 20 frames of the input wait, then the wait of the option
    };
    const Case kCases[] = {
        {0, 60, 20 + 6}, {1, 60, 20}, {3, 60, 20 + 60}, {0, 30, 20 + 3}, {3, 30, 20 + 30}, {4, 30, 20 + 60},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.option) + " at " + std::to_string(c.rate));
        g_OptionData.m_nMessageWait = c.option;
        g_SceneManager.m_nFrameRate = c.rate;
        requests.clear();
        EXPECT_EQ(Run(MODAL_MESSAGE, 1, 0, 0, ""), c.frames);
        EXPECT_EQ(Sounds(), std::vector<int>{SE_MESSAGE_CLOSED});
        EXPECT_EQ(play->m_bHoldButtons, 0) << "only OK holds the buttons";
    }
    // Switched off: it waits for OK.
    g_OptionData.m_nMessageWait = OPTION_WAIT_OFF;
    // With the option off there is no limit, and the message is still open when OK comes at poll
    // 300.
    EXPECT_EQ(Run(MODAL_MESSAGE, 1, 0, 0, Key(300, true, kZButton)), 300);

    // Columns are option, frame rate and limit in frames. The values fit half the option in whole
    // seconds: 3 gives 1 second, 20 gives 10 seconds or 600 frames at 60, and 1 gives none. Option
    // 0 is a tenth of a second, and -1 means no limit.
    const int kLimits[][3] = {{0, 60, 6}, {1, 60, 0}, {2, 60, 60}, {3, 60, 60}, {0, 30, 3}, {3, 30, 30},
                              {20, 60, 600}, {OPTION_WAIT_OFF, 60, -1}};
    for (const auto& l : kLimits) EXPECT_EQ(MessageWaitLimit(l[0], l[1]), l[2]) << l[0] << " at " << l[1];
}

// The scan goes from the first item to the last. A default item moves the row and the scan goes
// on, so the last default counts; the first variable that holds its item's value ends the scan.
// Hence a match placed after a default wins over it, and one placed before it is not undone by it.
TEST_F(ModalLoopTest, TheChoiceOpensOnTheDefaultOrTheFirstItemWhoseVariableHoldsItsValue) {
    // Each store gets a value of its own for the cases to match: 7 in the save data, 2 in the
    // stage, -4 in the hero, and 11 and 12 in the flow.
    g_SaveData.m_vVariables[5] = 7;
    play->m_StageVars[3] = 2;
    cHero* hero = play->Hero();
    ASSERT_NE(hero, nullptr);
    hero->m_vVars.resize(4);
    hero->m_vVars[2] = -4;
    int32_t flowVars[2] = {11, 12};
    play->m_pCurOwner = hero;
    play->m_pCurFlowVars = flowVars;
    struct Case {
        const char* what;
        std::vector<cChoiceItem> items;
        int row;
    };
    const Case kCases[] = {
        {"plain items", {Item(CHOICE_PLAIN), Item(CHOICE_PLAIN)}, 0},
        {"the default", {Item(CHOICE_PLAIN), Item(CHOICE_DEFAULT)}, 1},
        {"the last default", {Item(CHOICE_DEFAULT), Item(CHOICE_PLAIN), Item(CHOICE_DEFAULT)}, 2},
        {"a later match wins over the default", {Item(CHOICE_DEFAULT), Item(CHOICE_COMMON_VAR, 5, 7)}, 1},
        {"the first match ends the scan", {Item(CHOICE_STAGE_VAR, 3, 2), Item(CHOICE_DEFAULT)}, 0},
        {"no match keeps the default", {Item(CHOICE_DEFAULT), Item(CHOICE_COMMON_VAR, 5, 8)}, 0},
        {"the owner's variable", {Item(CHOICE_DEFAULT), Item(CHOICE_CHARA_VAR, 2, -4)}, 1},
        {"flow variable A", {Item(CHOICE_PLAIN), Item(CHOICE_FLOW_VAR, 1, 11)}, 1},
        {"flow variable B", {Item(CHOICE_FLOW_VAR, 2, 11), Item(CHOICE_FLOW_VAR, 2, 12)}, 1},
        {"another flow index reads 0", {Item(CHOICE_PLAIN), Item(CHOICE_FLOW_VAR, 3, 0)}, 1},
        {"an unknown kind never", {Item(CHOICE_PLAIN), Item(9, 5, 7)}, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const CheckedVector<cChoiceItem> items = Items(c.items);
        // Asked directly first, then through the loop, where OK at the first poll that listens
        // must take the same row.
        EXPECT_EQ(PreselectChoice(items, *play), c.row);
        // The loop opens on it: OK at once after the input wait.
        Run(MODAL_MESSAGE, 1, 0, 0, Key(20, true, kZButton), &items);
        EXPECT_EQ(play->m_ModalRequest.m_nChoice, c.row);
        platform::ResetKeyboardForTest();
    }
    // The flow variables are local to this test, so the scene must not keep pointing at them.
    play->m_pCurOwner = nullptr;
    play->m_pCurFlowVars = nullptr;
    EXPECT_EQ(g_bClosing, 0);
}

// The recorded answers 1, 5 and -3 meet two items, so they are held within rows 0 and 1 and give
// 1, 1 and 0. The fourth loop finds no answer left and gives row 0.
TEST_F(ModalLoopTest, InReplayPlaybackAChoiceTakesTheRecordedAnswerKeptWithinTheItems) {
    g_SceneManager.m_nPlayMode = 4;
    // Option 1 adds no wait, so each loop ends right after its 20 frames.
    g_OptionData.m_nMessageWait = 1;
    g_CurReplay.Clear();
    for (int answer : {1, 5, -3}) g_CurReplay.AddChoice(answer);
    const CheckedVector<cChoiceItem> items = Items({Item(CHOICE_DEFAULT), Item(CHOICE_PLAIN)});
    // The keys move nothing in playback.
    for (int want : {1, 1, 0, 0}) {
        Run(MODAL_MESSAGE, 1, 0, 0, Key(21, true, kDownArrow), &items);
        EXPECT_EQ(play->m_ModalRequest.m_nChoice, want);
        platform::ResetKeyboardForTest();
    }
    EXPECT_EQ(g_CurReplay.m_vChoices.size(), 3u) << "playback records nothing";
}

TEST_F(ModalLoopTest, ACloseDuringALoopEndsItAndAsksToCloseAgain) {
    // The window procedure's close while the loop waits for OK. The clock stands still, so the
    // loop can only end by the quit message the close posts, never by its fallback.
    platform::SetClockForTest([] { return 5000u; });
    // Gives the real clock back on every way out, including an ASSERT that leaves the test early.
    struct ClockBack {
        ~ClockBack() { platform::SetClockForTest({}); }
    } clockBack;
    // Lets the closing thread stop spinning if the loop ends before it could close it; otherwise
    // the join below would hang.
    std::atomic<bool> done{false};
    std::thread closer([&] {
        // The loop's script is installed before its thread starts: count its polls from then on.
        while (!done && !thPause.IsRunning()) std::this_thread::yield();
        while (!done && platform::InputScriptFrame() < 30) std::this_thread::yield();
        // The close is sent from the second thread, because this one is inside the loop until it
        // ends.
        if (!done) MainWndProc(WM_CLOSE, 0, 0);
    });
    const int drawn = Run(MODAL_MESSAGE, 1, 0, 0, "");
    done = true;
    closer.join();
    // The close came at poll 30 or later, so at least that many frames were drawn before it.
    EXPECT_GE(drawn, 30);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(play->m_bCloseRequested, 1);
    EXPECT_TRUE(Sounds().empty());
    platform::Msg msg;
    // The close that ended the loop did not close the window yet. It must be waiting in the queue
    // again.
    ASSERT_TRUE(platform::PeekWindowMessage(msg));
    EXPECT_EQ(msg.message, WM_CLOSE) << "asked again, now that no loop runs";

    // A loop started after the close does not run.
    EXPECT_EQ(Run(0, 0, 60, 0, ""), 0);
    // The request to close still stands, so the second loop draws no frame and gives 0 like the
    // first.
    EXPECT_EQ(result, 0);
}

// Lives come from the thresholds of 1000 passed between the score at setup and the new total. In
// the first case 1500 + 1600 = 3100 passes 2000 and 3000, which gives two lives. Since the score
// at setup is the start, the fifth case counts from 900 to 2100, also two. A total below its start
// passes none.
TEST_F(ModalLoopTest, TheTallyAddsTheStageResultsAndShowsEachExtraLife) {
    g_SystemData.m_bExtraLife = 1;
    g_SystemData.m_nExtraLifeScore = 1000;
    cHero* hero = play->Hero();
    ASSERT_NE(hero, nullptr);
    hero->m_nHp = 30;
    hero->m_nSp = 4;
    play->m_nTimeLeft = 50;
    play->m_nPlayTime = 1234;
    struct Case {
        const char* what;
        int lives, score, scoreAtSetup, stageScore, noTimeLimit;
        int wantLives, shows;
    };
    const Case kCases[] = {
        {"two thresholds at once", 3, 1500, 1500, 1600, 0, 5, 2},
        {"none crossed", 3, 1000, 1000, 999, 0, 3, 0},
        {"never above 99", 98, 0, 0, 2000, 1, 99, 2},
        {"unlimited lives show nothing", LIVES_UNLIMITED, 0, 0, 5000, 0, LIVES_UNLIMITED, 0},
        // What defeats added to the total during the stage counts as well.
        {"gains already in the total", 3, 2100, 900, 0, 0, 5, 2},
        {"a total lowered below its start", 3, 500, 1500, 0, 0, 3, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        g_SaveData.m_nLives = c.lives;
        g_SaveData.m_nScore = c.score;
        g_SaveData.m_nScoreSnapshot = c.scoreAtSetup;
        g_SaveData.m_nStageScore = c.stageScore;
        // Four different starting totals, so that a result added to the wrong one is noticed.
        g_SaveData.m_nTimeLeftTotal = 100;
        g_SaveData.m_nClearTimeTotal = 200;
        g_SaveData.m_nHpTotal = 300;
        g_SaveData.m_nSpTotal = 400;
        play->m_bNoTimeLimit = c.noTimeLimit;
        requests.clear();
        platform::SetInputScriptForTest("");
        const int before = play->m_nFramesDrawn;
        play->TallyScore();
        EXPECT_EQ(g_SaveData.m_nScore, c.score + c.stageScore);
        // The 50 left on the clock count only if the stage has a time limit.
        EXPECT_EQ(g_SaveData.m_nTimeLeftTotal, c.noTimeLimit ? 100 : 150);
        EXPECT_EQ(g_SaveData.m_nClearTimeTotal, 200 + 1234);
        EXPECT_EQ(g_SaveData.m_nHpTotal, 330);
        EXPECT_EQ(g_SaveData.m_nSpTotal, 404);
        EXPECT_EQ(g_SaveData.m_nLives, c.wantLives);
        // At 98 lives two thresholds still give two sounds and two displays, though only one life
        // fits below the limit of 99.
        EXPECT_EQ(Sounds(), std::vector<int>(c.shows, SE_EXTRA_LIFE));
        EXPECT_EQ(play->m_nFramesDrawn - before, c.shows * EXTRA_LIFE_FRAMES) << "each display shows 30 frames";
        // Without a display the request still holds whatever an earlier case left in it.
        if (c.shows) {
            EXPECT_EQ(play->m_ModalRequest.m_nMode, MODAL_EXTRA_LIFE);
        }
    }
}

// The starting list may be switched off, and the display then opens on one that is enabled. In the
// first case it moves from 1 to 2, and two steps go to 0 and back to 2.
TEST_F(ModalLoopTest, TheRankingDisplayStepsThroughTheEnabledListsUntilOk) {
    constexpr int VK_V = 0x56;  // the fourth button: the genre key
    constexpr int SE_RANK_GENRE = 6;
    // The play kind selects the ranking settings filled in below, entry 2.
    g_SceneManager.m_nPlayKind = 2;
    cRankConfig& config = g_SystemData.m_vRankConfigs[2];
    config.m_bEnable = 1;
    // The genre key is pressed at polls 2 and 5 and OK at 8, with releases between so that each
    // press is a new one.
    const std::string script =
        Key(2, true, VK_V) + Key(3, false, VK_V) + Key(5, true, VK_V) + Key(6, false, VK_V) + Key(8, true, kZButton);
    struct Case {
        const char* what;
        std::vector<uint8_t> lists;
        int kindBefore;
        std::vector<int> sounds;
        int kindAfter;
    };
    const Case kCases[] = {
        {"two lists: the genre key steps between them", {1, 0, 1, 0, 0}, 1, {SE_RANK_GENRE, SE_RANK_GENRE, SE_DECIDE}, 2},
        {"one list: the genre key does nothing", {0, 0, 0, 1, 0}, 0, {SE_DECIDE}, 3},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        for (size_t i = 0; i < c.lists.size(); ++i) config.m_vLists[static_cast<int>(i)] = c.lists[i];
        g_SaveData.m_nRankKind = c.kindBefore;
        requests.clear();
        platform::ResetKeyboardForTest();
        platform::SetInputScriptForTest(script);
        ASSERT_TRUE(thRanking.Start(RankingLoopThreadProc, play.get()));
        // The loop writes the sounds and the list number from its own thread, so they are read
        // after it has ended.
        thRanking.Wait();
        EXPECT_EQ(Sounds(), c.sounds);
        EXPECT_EQ(g_SaveData.m_nRankKind, c.kindAfter);
        EXPECT_EQ(platform::InputScriptFrame(), 8) << "OK ends it on its frame";
    }
}

// The harness plays the test stage and, after play updates 150, 200 and 250, runs a game wait of
// a second, a timed message and the tally of a score that crosses two extra-life thresholds. The
// script's frames count the loops' polls too: the game wait polls 150-210, the message 261-291,
// the two displays 342-372 and 373-403.
std::vector<std::string> PlayWithLoops(testsupport::PlayHarness& harness, const std::string& duringLoops) {
    // The second walk starts after the last display. The loops have used 154 polls by then, so
    // script frame 420 falls on the play's own frame 266, still within the 300 updates.
    const std::string script = Key(100, true, kRightArrow) + Key(140, false, kRightArrow) + duringLoops +
                               Key(420, true, kRightArrow) + Key(440, false, kRightArrow);
    int update = 0;
    // The callback runs after each play update. Starting the loops there puts them between play
    // frames, at the same updates in every run.
    return harness.Run(300, script, [&] {
        cScenePlay* play = g_pScenePlay;
        if (!play) return;
        switch (++update) {
        case 150:
            play->m_ModalRequest.Set(0, 0, 60, 0, nullptr);
            play->RunModalLoop(0);
            break;
        case 200:
            play->m_ModalRequest.Set(MODAL_MESSAGE, 0, 30, 0, nullptr);
            play->RunModalLoop(1);
            break;
        case 250:
            g_SystemData.m_bExtraLife = 1;
            g_SystemData.m_nExtraLifeScore = 100;
            // With a threshold of 100, a stage score of 250 earns the two displays that the
            // numbering above counts on.
            g_SaveData.m_nStageScore = 250;
            g_SaveData.m_nLives = 3;  // a start stage's lives are unlimited
            play->TallyScore();
            break;
        default: break;
        }
    });
}

// Plays the same stage twice with the same seed, once without keys during the loops and once with
// many, and compares the recorded play frames. A key that leaked out of a loop would change the
// hero's movement and so a frame.
TEST(ModalLoopPlay, KeysHeldDuringTheLoopsLeaveThePlayFramesAsTheyWere) {
    constexpr unsigned kSeed = 31;
    testsupport::PlayHarness harness;
    ASSERT_TRUE(harness.Start(kSeed));
    const std::vector<std::string> calm = PlayWithLoops(harness, "");
    ASSERT_EQ(calm.size(), 300u);
    std::vector<uintptr_t> sounds;
    // The sounds are taken from the first run, before the harness is started again.
    for (const testsupport::PlayRequest& r : harness.m_Requests)
        if (r.nMessage == WM_USER_PLAY_SE) sounds.push_back(r.nParam);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), SE_EXTRA_LIFE), 2) << "one sound per extra life";
    EXPECT_FALSE(harness.m_bCloseRequested);

    ASSERT_TRUE(harness.Start(kSeed));
    // Each key goes down and up inside the loops: left, down and the first button within the game
    // wait at 150 to 210, right within the message at 261 to 291, and the button again across the
    // two displays at 342 to 403.
    const std::string held = Key(152, true, kLeftArrow) + Key(160, true, kDownArrow) + Key(170, true, kZButton) +
                             Key(205, false, kLeftArrow) + Key(205, false, kDownArrow) + Key(205, false, kZButton) +
                             Key(265, true, kRightArrow) + Key(285, false, kRightArrow) + Key(345, true, kZButton) +
                             Key(400, false, kZButton);
    const std::vector<std::string> busy = PlayWithLoops(harness, held);
    // -1 means that no frame differs.
    EXPECT_EQ(testsupport::FirstDifference(calm, busy), -1);
}

TEST(ModalLoopPlay, AGameWaitOfASecondShowsSixtyFramesInsideItsPlayFrame) {
    constexpr uint8_t CMD_GAME_WAIT = 18;
    constexpr int VK_V = 0x56;
    testsupport::PlayHarness harness;
    // The command's 10 stands for a second, 60 frames at this rate, so it counts tenths of a
    // second.
    ASSERT_TRUE(harness.Start(5, [](cStageData& stage) { testsupport::GiveHeroButton4Command(stage, CMD_GAME_WAIT, {10}); }));
    std::vector<int> drawn;
    int last = 0;
    // The key is released at script frame 152, which already belongs to the polls of the wait
    // started at 150.
    harness.Run(200, Key(150, true, VK_V) + Key(152, false, VK_V), [&] {
        if (!g_pScenePlay) return;
        // The counter runs on through the whole play, so the difference gives the frames drawn by
        // this update alone.
        drawn.push_back(g_pScenePlay->m_nFramesDrawn - last);
        last = g_pScenePlay->m_nFramesDrawn;
    });
    ASSERT_EQ(drawn.size(), 200u);
    EXPECT_EQ(drawn[150], 61) << "the wait's 60 frames and the play frame's own";
    // The first sample is left out because it has no earlier one to be measured against. Of the
    // other 199, one holds the wait, which leaves 198.
    EXPECT_EQ(std::count(drawn.begin() + 1, drawn.end(), 1), 198) << "every other update draws once";
}

}  // namespace

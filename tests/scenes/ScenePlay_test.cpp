/*
 * Runs the play scene one frame at a time over a tiny stage and checks its phases, pause menu,
 * lives, timers, character lists and stage setup, and what a clear or a miss does to the progress.
 * The scene works on program-wide state such as g_StageData, g_SaveData, g_SystemData and
 * g_SceneManager, so the fixture gives that state known values before it builds the scene. A test
 * then sets a phase by hand, feeds input through Frame or calls a function directly, and reads
 * back the phase, the next scene and the sounds. Sounds and the close request travel as window
 * messages. The globals outlive the fixture, so several tests put back at their end the fields
 * they changed.
 */
#include "scenes/ScenePlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actors/CmdExec.h"
#include "app/App.h"
#include "app/AppWindow.h"
#include "app/Input.h"
#include "app/SceneManager.h"
#include "base/Log.h"
#include "platform/Keyboard.h"
#include "platform/WindowQueue.h"
#include "records/CharaTemplate.h"
#include "records/CmdRecord.h"
#include "records/StageData.h"
#include "scenes/Replay.h"
#include "platform/MessageBox.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/TestProject.h"
#include "sysdata/SaveData.h"
#include "sysdata/SystemData.h"
#include "sysdata/SystemDataDefaults.h"

namespace {

constexpr uint16_t OK = 1, CANCEL = 2;

// The play scene over a stage of one sub-step and no time limit, its hero standing, the window
// thread recording the sounds it is asked for.
class PlayScene : public ::testing::Test {
protected:
    // The order counts: the window queue and the globals are reset first, then the stage is filled
    // in, and only then is the scene built and SetupStage run, because setup works from the stage
    // as it stands at that moment. The phase is then forced to play, which skips the ready
    // banners, and the sounds are cleared last so that a test sees only those its own frames
    // cause.
    void SetUp() override {
        platform::ResetWindowQueueForTest();
        platform::InitWindowThread();
        // The message's first parameter is the sound slot, so the list holds slots in the order
        // they were asked for. Other messages are answered with 0 and leave no trace here.
        platform::SetWindowProc([this](uint32_t m, platform::WPARAM w, platform::LPARAM) -> platform::LRESULT {
            if (m == WM_USER_PLAY_SE) sounds.push_back(static_cast<int>(w));
            return 0;
        });
        g_hWnd = reinterpret_cast<HWND>(1);  // sounds are sent only while a main window exists
        ResetSceneManagerForTest();
        ResetAppForTest();
        platform::ResetKeyboardForTest();
        SetPlaySeedForTest(1, 5);
        InputStates = CheckedVector<cInputState>(1);
        SetSystemDataDefaults(g_SystemData);
        g_SaveData.Reset(0);
        g_SaveData.m_nLives = 3;
        // A stage another test loaded would place its characters here too.
        g_StageData.Init();
        g_StageSettings.Init();
        // The hero stands at the stage's first cell on a block: inside a stage of one screen, not
        // fallen out.
        g_StageData.m_nWidth = 20;
        g_StageData.m_nHeight = 15;
        g_StageData.m_vPlacedBlock.assign(1, cBlockData());
        g_StageData.m_vPlacedBlock[0].m_sPosY = 1;
        g_StageData.m_vPlacedBlock[0].m_cHitKind = 1;
        g_SceneManager.m_nPlayMode = 3;
        g_SceneManager.m_nPlayKind = 2;
        g_StageData.m_nHitLevel = 1;
        g_StageData.m_bTimeLimit = 0;
        g_StageData.m_bAutoEnd = 0;
        g_StageData.m_bClearDisp = 1;
        // The scene is also published through g_pScenePlay, since code outside the fixture reaches
        // the running scene by that global. The fixture keeps the ownership.
        play = std::make_unique<cScenePlay>();
        g_pScenePlay = play.get();
        play->m_RankPos.assign(PLAY_RANK_LISTS, -1);
        play->m_RankScore.assign(PLAY_RANK_LISTS, 0);
        play->SetupStage(0, 0);
        play->m_nPhase = PLAY_PHASE_PLAY;
        sounds.clear();
    }
    // The global pointer is cleared before the scene is destroyed, so it does not point at a dead
    // scene in between. The closing flag is lowered here because a test with a damaged stage
    // raises it.
    void TearDown() override {
        g_pScenePlay = nullptr;
        play.reset();
        g_hWnd = nullptr;
        SetPlaySeedForTest(0, 0);
        platform::ResetKeyboardForTest();
        ResetAppForTest();
        g_bClosing = 0;
        platform::ResetWindowQueueForTest();
    }

    // One frame with the buttons and keys as given (the frame step polls nothing here).
    void Frame(uint16_t buttons = 0, bool space = false) {
        InputStates[0].m_wButtons = buttons;
        platform::SetKeyDownForTest(platform::VK_SPACE, space);
        play->Update();
    }
    // These frames have no button and no space key down, so running them also counts as releasing
    // whatever the frame before held.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    bool Played(int slot) const { return std::find(sounds.begin(), sounds.end(), slot) != sounds.end(); }
    // Reads the queue until it is empty instead of stopping at the first close request. A call
    // therefore also discards what is waiting, and a second call straight after it finds nothing.
    bool ClosePosted() {
        bool posted = false;
        platform::Msg msg;
        while (platform::PeekWindowMessage(msg)) posted |= msg.message == WM_CLOSE;
        return posted;
    }

    std::unique_ptr<cScenePlay> play;
    std::vector<int> sounds;
};

// Two banners of 79 frames make 158 frames still in the ready phase, and the 159th enters play
// with the counter back at 0. In the second half both banner flags are still set, yet one frame is
// enough because test play began with this stage.
TEST_F(PlayScene, ReadyShowsEachBannerFor79FramesUnlessTestPlayStartedWithTheStage) {
    g_StageData.m_bStartDisp1 = 1;
    g_StageData.m_bStartDisp2 = 1;
    play->m_nPhase = PLAY_PHASE_READY;
    Frames(158);
    EXPECT_EQ(play->m_nPhase, PLAY_PHASE_READY);
    Frame();
    EXPECT_EQ(play->m_nPhase, PLAY_PHASE_PLAY);
    EXPECT_EQ(play->m_nPhaseCounter, 0);

    g_bTestPlay = 1;
    g_bStartStage = 1;
    play->m_nPhase = PLAY_PHASE_READY;
    Frame();
    EXPECT_EQ(play->m_nPhase, PLAY_PHASE_PLAY);
}

// Play mode 4 is replay playback, where space pauses although the option is off. The step is set
// to 7 before the last pause so that the saved resume step can be told from the 0 that the pause
// phase itself starts with.
TEST_F(PlayScene, SpacePausesOnlyWhenThePauseIsEnabledOrAReplayPlays) {
    Frame(0, true);
    EXPECT_EQ(play->m_nPhase, PLAY_PHASE_PLAY);
    g_SceneManager.m_nPlayMode = 4;
    Frame(0, true);
    EXPECT_EQ(play->m_nPhase, PLAY_PHASE_PAUSE);
    g_SceneManager.m_nPlayMode = 3;
    g_SystemData.m_bPauseEnabled = 1;
    play->m_nPhase = PLAY_PHASE_PLAY;
    play->m_nPhaseStep = 7;
    sounds.clear();
    Frame(0, true);
    EXPECT_EQ(play->m_nPhase, PLAY_PHASE_PAUSE);
    EXPECT_EQ(play->m_nResumePhase, PLAY_PHASE_PLAY);
    EXPECT_EQ(play->m_nResumeStep, 7);
    EXPECT_EQ(play->m_nPhaseStep, 0);
    EXPECT_EQ(sounds, std::vector<int>{SE_PAUSE});
}

TEST_F(PlayScene, PauseMenuContinueCancelRetryAndQuit) {
    g_SystemData.m_bPauseEnabled = 1;
    struct Case {
        const char* what;
        int row;          // cursor row chosen (free play: quit, continue, retry)
        uint16_t button;
        int startedWithStage;
        int wantPhase;
    };
    // The cancel case leaves the cursor on the retry row on purpose: play has to resume, so the
    // cancel button wins over the row chosen. The two quit cases differ only in whether the
    // program was started with the stage.
    const Case kCases[] = {
        {"continue", 1, OK, 0, PLAY_PHASE_PLAY},
        {"cancel", 2, CANCEL, 0, PLAY_PHASE_PLAY},
        {"retry", 2, OK, 0, PLAY_PHASE_READY},
        {"quit to the title", 0, OK, 0, PLAY_PHASE_LEAVE},
        {"quit a start stage", 0, OK, 1, PLAY_PHASE_LEAVE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        g_bStartStage = c.startedWithStage;
        play->m_nPhase = PLAY_PHASE_PLAY;
        play->m_nPhaseStep = 0;
        Frame(0, true);
        ASSERT_EQ(play->m_nPhase, PLAY_PHASE_PAUSE);
        Frame();  // the menu opens on "continue"
        EXPECT_EQ(g_MenuCursor.Current().m_nY, 1);
        g_MenuCursor.Current().m_nY = c.row;
        // The latch is cleared by hand so that the button given to the next frame is taken as a
        // new press.
        InputStates[0].m_bLatch = 0;
        // A known value is put in first so that an untouched next scene can be recognised.
        // Quitting a start stage posts a close request and leaves SCENE_PLAY standing, while an
        // ordinary quit replaces it with SCENE_TITLE.
        g_SceneManager.m_nNextScene = SCENE_PLAY;
        Frame(c.button);
        EXPECT_EQ(play->m_nPhase, c.wantPhase);
        if (c.wantPhase != PLAY_PHASE_LEAVE) {
            EXPECT_EQ(play->m_bHoldButtons, 1);
        }
        if (c.row == 0) {
            EXPECT_EQ(ClosePosted(), c.startedWithStage == 1);
            EXPECT_EQ(g_SceneManager.m_nNextScene, c.startedWithStage ? SCENE_PLAY : SCENE_TITLE);
        }
        // Empties the queue so that a close request from this case cannot be counted in the next
        // one.
        ClosePosted();
    }
}

TEST_F(PlayScene, PauseMenuEntriesByPlayKind) {
    struct Case {
        int kind;
        int retryStory, mapStory, cleared;
        std::vector<int> enabled;  // the seven entries
    };
    // Quit and continue are on in each row. For kind 0, retry and the map need both their project
    // setting and a stage already cleared: {0, 1, 1, 0} leaves them out and {0, 1, 1, 1} brings
    // them in. Kind 1 gets no retry here, while kinds 2 and 3 have it with both story settings
    // off.
    const Case kCases[] = {
        {0, 0, 0, 1, {1, 1, 0, 0, 0, 0, 0}},
        {0, 1, 1, 0, {1, 1, 0, 0, 0, 0, 0}},
        {0, 1, 1, 1, {1, 1, 1, 1, 0, 0, 0}},
        {1, 0, 0, 0, {1, 1, 0, 0, 0, 0, 0}},
        {2, 0, 0, 0, {1, 1, 1, 0, 0, 0, 0}},
        // An empty replay list leaves next, previous and the list out.
        {3, 0, 0, 0, {1, 1, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.kind);
        g_SceneManager.m_nPlayKind = c.kind;
        g_SystemData.m_bPauseRetryStory = c.retryStory;
        g_SystemData.m_bPauseMapStory = c.mapStory;
        g_SaveData.m_nStageNo = 4;
        g_SaveData.m_vStageCleared[4] = c.cleared;
        play->m_nPhase = PLAY_PHASE_PAUSE;
        // Step 0 makes the next frame open the menu again, so the entries are worked out from this
        // case's settings and not kept from the case before.
        play->m_nPhaseStep = 0;
        Frame();
        std::vector<int> enabled;
        for (int i = 0; i < PLAY_PAUSE_ENTRIES; ++i) enabled.push_back(play->m_PauseMenu[i].m_bEnable);
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(play->m_PauseMenu[0].m_strLabel, g_SystemData.m_vTexts[19]);
    }
}

// The press that chose "continue" must not reach the hero as well. While the button stays down,
// Update blanks the button word and keeps the hold flag; one frame with nothing pressed drops the
// flag, and the next press goes through unchanged.
TEST_F(PlayScene, ButtonsHeldWhenThePauseMenuIsLeftDoNothingUntilReleased) {
    g_SystemData.m_bPauseEnabled = 1;
    Frame(0, true);
    Frame();
    InputStates[0].m_bLatch = 0;
    Frame(OK);  // continue
    ASSERT_EQ(play->m_nPhase, PLAY_PHASE_PLAY);
    Frame(OK);
    EXPECT_EQ(InputStates[0].m_wButtons, 0) << "still held from the menu";
    EXPECT_EQ(play->m_bHoldButtons, 1);
    Frame(0);
    EXPECT_EQ(play->m_bHoldButtons, 0);
    Frame(OK);
    EXPECT_EQ(InputStates[0].m_wButtons, OK);
}

// A frame that changes the phase returns before drawing, so the counter stands still when the
// pause opens, when cancel closes it and when the stage end begins. The frame after such a change
// draws again.
TEST_F(PlayScene, AFrameThatEndsEarlyIsNotDrawn) {
    g_SystemData.m_bPauseEnabled = 1;
    int drawn = play->m_nFramesDrawn;
    Frame();
    EXPECT_EQ(play->m_nFramesDrawn, ++drawn);
    Frame(0, true);  // pause
    EXPECT_EQ(play->m_nFramesDrawn, drawn);
    Frame(CANCEL);
    EXPECT_EQ(play->m_nFramesDrawn, drawn);
    play->m_nStageEndRequest = 1;  // stage end from the hero pass
    Frame();
    EXPECT_EQ(play->m_nPhase, PLAY_PHASE_STAGE_END);
    EXPECT_EQ(play->m_nFramesDrawn, drawn);
    EXPECT_TRUE(Played(SE_STAGE_CLEAR));
    Frame();
    EXPECT_EQ(play->m_nFramesDrawn, drawn + 1) << "the new phase draws the still frame";
}

// The counter gains 4 a frame, so 200 counts take 50 frames, and OK is offered as a new press in
// each of them without effect. With the automatic end on and the banner off, the first frame stays
// in the phase and the second leaves with no button at all.
TEST_F(PlayScene, StageEndTakesOkOnlyAfter200CountsAndEndsByItselfWhenAutomatic) {
    play->m_nPhase = PLAY_PHASE_STAGE_END;
    play->m_nPhaseStep = 0;
    g_bStartStage = 1;  // free play of a start stage: the same stage again
    int frames = 0;
    // The limit of 100 frames ends the loop if the counter stops moving, so the test then fails on
    // the frame count and does not hang.
    while (play->m_nPhaseCounter < STAGE_END_COUNT && frames < 100) {
        Frame(OK);
        InputStates[0].m_bLatch = 0;
        ++frames;
        ASSERT_EQ(play->m_nPhase, PLAY_PHASE_STAGE_END);
    }
    EXPECT_EQ(frames, 50) << "4 counts a frame with the clear banner";
    Frame(OK);
    EXPECT_EQ(play->m_nPhase, PLAY_PHASE_LEAVE);
    EXPECT_EQ(g_SceneManager.m_nNextScene, SCENE_PLAY);

    g_StageData.m_bAutoEnd = 1;
    g_StageData.m_bClearDisp = 0;
    play->m_nPhase = PLAY_PHASE_STAGE_END;
    play->m_nPhaseStep = 0;
    Frame();
    EXPECT_EQ(play->m_nPhase, PLAY_PHASE_STAGE_END);
    Frame();
    EXPECT_EQ(play->m_nPhase, PLAY_PHASE_LEAVE);

    g_StageData.m_bAutoEnd = 0;
    g_SystemData.m_bPauseEnabled = 1;
    play->m_nPhase = PLAY_PHASE_STAGE_END;
    Frame(0, true);
    EXPECT_EQ(play->m_nPhase, PLAY_PHASE_PAUSE);
}

// The prompt's first row plays the stage again and its second row goes to the world map, with
// m_bBackToMap set in the progress. Game over can be paused like play, and OK there leads to the
// title.
TEST_F(PlayScene, MissPromptAndGameOver) {
    play->m_nPhase = PLAY_PHASE_MISS_PROMPT;
    play->m_nPhaseStep = 0;
    Frame(OK);
    EXPECT_EQ(play->m_nPhase, PLAY_PHASE_READY) << "row 0: try again";
    play->m_nPhase = PLAY_PHASE_MISS_PROMPT;
    play->m_nPhaseStep = 0;
    Frame();
    g_MenuCursor.Current().m_nY = 1;
    InputStates[0].m_bLatch = 0;
    Frame(OK);
    EXPECT_EQ(play->m_nPhase, PLAY_PHASE_LEAVE);
    EXPECT_EQ(g_SceneManager.m_nNextScene, SCENE_WORLDMAP);
    EXPECT_EQ(g_SaveData.m_bBackToMap, 1);

    g_SystemData.m_bPauseEnabled = 1;
    play->m_nPhase = PLAY_PHASE_GAME_OVER;
    Frame(0, true);
    EXPECT_EQ(play->m_nPhase, PLAY_PHASE_PAUSE);
    play->m_nPhase = PLAY_PHASE_GAME_OVER;
    InputStates[0].m_bLatch = 0;
    Frame(OK);
    EXPECT_EQ(play->m_nPhase, PLAY_PHASE_LEAVE);
    EXPECT_EQ(g_SceneManager.m_nNextScene, SCENE_TITLE);
}

TEST_F(PlayScene, MissLeadsByLivesModeAndPrompt) {
    struct Case {
        const char* what;
        int playMode, playKind, lives, startedWithStage, missPrompt;
        int wantPhase, wantLives;
    };
    // A life is taken before the choice of phase: with 3 lives the prompt case already shows 2.
    // The prompt counts in the story only, and a start stage or a replay goes on with 0 lives
    // where ordinary free play is over.
    const Case kCases[] = {
        {"a life left", 3, 2, 3, 0, 0, PLAY_PHASE_READY, 2},
        {"no life left", 3, 2, 0, 0, 0, PLAY_PHASE_GAME_OVER, 0},
        {"unlimited lives", 3, 2, LIVES_UNLIMITED, 0, 0, PLAY_PHASE_READY, LIVES_UNLIMITED},
        {"start stage", 3, 2, 0, 1, 0, PLAY_PHASE_READY, 0},
        {"story with the prompt", 0, 0, 3, 0, 1, PLAY_PHASE_MISS_PROMPT, 2},
        {"story without the prompt", 0, 0, 3, 0, 0, PLAY_PHASE_READY, 2},
        {"free play ignores the prompt", 3, 2, 3, 0, 1, PLAY_PHASE_READY, 2},
        {"replay playback", 4, 3, 0, 0, 1, PLAY_PHASE_READY, 0},
    };
    // The replay played back is read again from its file.
    testsupport::ScratchFolder folder;
    folder.MakeFolder("user_data/rcd7");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        g_SceneManager.m_nPlayMode = c.playMode;
        g_SceneManager.m_nPlayKind = c.playKind;
        g_SaveData.m_nLives = c.lives;
        // A replay that plays again puts the progress back whole, lives included.
        g_SaveData.m_nLivesSnapshot = c.lives;
        g_bStartStage = c.startedWithStage;
        g_SystemData.m_bMissPrompt = c.missPrompt;
        if (c.playMode == 4) {
            g_StageData.m_strPath = "user_data\\rcd7\\r.rcd7_1010";
            // Files are written at the program's data version, which start-up sets.
            nDataVersion = DATA_VERSION;
            ASSERT_EQ(WriteReplayFile(g_CurReplay, g_StageData.m_strPath, g_StageData, g_StageSettings, g_SaveData), 1);
        }
        play->m_nPhase = PLAY_PHASE_PLAY;
        play->MissOrGameOver();
        EXPECT_EQ(play->m_nPhase, c.wantPhase);
        EXPECT_EQ(g_SaveData.m_nLives, c.wantLives);
        // A failed replay read or stage setup would ask the program to close, so a flag still at 0
        // shows that the restart itself went through.
        EXPECT_EQ(g_bClosing, 0);
    }
}

TEST_F(PlayScene, ConsumeLife) {
    struct Case {
        int lives, startedWithStage;
        int want, wantLives;
    };
    // The result is 1 when the play may go on. The last life still allows it and leaves 0, so {1,
    // 0} gives 1 and the next miss at 0 gives 0. A count already below zero is refused and not
    // lowered further. Unlimited lives and a start stage go on without using anything up.
    const Case kCases[] = {{3, 0, 1, 2}, {1, 0, 1, 0}, {0, 0, 0, 0}, {-1, 0, 0, -1},
                           {LIVES_UNLIMITED, 0, 1, LIVES_UNLIMITED}, {3, 1, 1, 3}, {0, 1, 1, 0}};
    for (const Case& c : kCases) {
        g_SaveData.m_nLives = c.lives;
        g_bStartStage = c.startedWithStage;
        EXPECT_EQ(play->ConsumeLife(g_SaveData), c.want) << c.lives;
        EXPECT_EQ(g_SaveData.m_nLives, c.wantLives) << c.lives;
    }
}

// Only play frames count: 30 before the pause and 29 after it make 59, so the time is still 3, and
// one more makes 60 and brings it to 2. The frames that open, show and close the pause add
// nothing.
TEST_F(PlayScene, CountdownTicksOncePer60PlayFramesFromTheLastSetupAndAPauseDoesNotRestartIt) {
    g_StageData.m_bTimeLimit = 1;
    g_StageData.m_nTimeLimit = 3;
    g_SystemData.m_bPauseEnabled = 1;
    play->SetupStage(0, 0);
    EXPECT_EQ(play->m_nTimeLeft, 3);
    EXPECT_EQ(play->m_bNoTimeLimit, 0);
    Frames(30);
    Frame(0, true);  // paused for 20 frames
    Frames(20);
    Frame(CANCEL);
    ASSERT_EQ(play->m_nPhase, PLAY_PHASE_PLAY);
    Frames(29);
    EXPECT_EQ(play->m_nTimeLeft, 3);
    Frame();
    EXPECT_EQ(play->m_nTimeLeft, 2);

    play->m_nTimeLeft = 1500;  // raised by a status operation: cut at the next tick
    Frames(60);
    EXPECT_EQ(play->m_nTimeLeft, 999);

    play->m_nTimeLeft = 1;
    sounds.clear();
    // The step from 1 to 0 kills the hero and asks for the death sound once. The 60 frames that
    // follow stay at 0 and must not kill again.
    Frames(60);
    EXPECT_EQ(play->m_nTimeLeft, 0);
    EXPECT_TRUE(play->Hero()->m_bDead);
    EXPECT_EQ(sounds, std::vector<int>{SE_HERO_DIES});
    Frames(60);
    EXPECT_EQ(sounds, std::vector<int>{SE_HERO_DIES}) << "no second death";

    // Without a limit, setup shows 999 and the countdown leaves it alone, as two ticks' worth of
    // frames confirm.
    g_StageData.m_bTimeLimit = 0;
    play->SetupStage(0, 0);
    EXPECT_EQ(play->m_nTimeLeft, 999);
    Frames(120);
    EXPECT_EQ(play->m_nTimeLeft, 999);
}

// Time is worked out afresh from the frame count as hundredths of a second at 60 frames a second,
// rounded down: 6100 / 60 gives 101. Frame 360000 would give 600000, which is cut to 599999. A
// further call at that ceiling leaves the frame count at 360000 as well.
TEST_F(PlayScene, PlayTimeStopsAt599999) {
    play->m_nPlayFrames = 60;
    play->m_nPlayTime = 100;
    CountPlayTime(*play);
    EXPECT_EQ(play->m_nPlayTime, 101);  // 61 x 100 / 60
    play->m_nPlayFrames = 359999;
    play->m_nPlayTime = 599998;
    CountPlayTime(*play);
    EXPECT_EQ(play->m_nPlayTime, 599999);
    CountPlayTime(*play);
    EXPECT_EQ(play->m_nPlayTime, 599999);
    EXPECT_EQ(play->m_nPlayFrames, 360000);
}

TEST_F(PlayScene, RemovalTakesACharacterOutOfEveryListThatHoldsIt) {
    auto chara = std::make_unique<cStageChara>();
    cStageChara* p = chara.get();
    p->m_Def.m_cZ = 2;
    p->m_nSide = 3;
    play->m_Charas.push_back(std::move(chara));
    play->m_Charas.push_back(std::make_unique<cStageChara>());
    play->m_SideCharas[3].push_back(p);
    play->m_ZLayers[5].push_back(p);  // moved to another layer after it was listed
    // The character is destroyed here while the layer and side lists hold plain pointers to it, so
    // removal has to search all layers: m_cZ says 2, but the entry sits in layer 5. The returned
    // iterator stands at the following character, which lets a loop continue after an erase.
    auto next = play->RemoveStageChara(play->m_Charas.begin());
    EXPECT_EQ(next, play->m_Charas.begin());
    EXPECT_EQ(play->m_Charas.size(), 1u);
    EXPECT_TRUE(play->m_SideCharas[3].empty());
    EXPECT_TRUE(play->m_ZLayers[5].empty());
}

// A life of 1 lasts through the first frame and is gone in the second. LIFE_UNLIMITED is a special
// value, not a large count, so it reads the same after all the frames.
TEST_F(PlayScene, LifetimesRunOutWithoutDeathAndUnlimitedNeverAges) {
    auto shortLived = std::make_unique<cStageChara>();
    shortLived->m_nLife = 1;
    auto forever = std::make_unique<cStageChara>();
    forever->m_nLife = LIFE_UNLIMITED;
    // Kept for comparing addresses only: once the character is removed this pointer must not be
    // followed.
    const cChara* gone = shortLived.get();
    play->m_SideCharas[1].push_back(shortLived.get());
    play->m_Charas.push_back(std::move(shortLived));
    play->m_Charas.push_back(std::move(forever));
    Frame();
    EXPECT_EQ(play->m_Charas.size(), 2u);
    Frame();
    EXPECT_EQ(play->m_Charas.size(), 1u);
    // The hero of this stage is of side 1 too.
    EXPECT_EQ(std::count(play->m_SideCharas[1].begin(), play->m_SideCharas[1].end(), gone), 0);
    EXPECT_TRUE(sounds.empty()) << "no death processing";
    Frames(10);
    EXPECT_EQ(play->m_Charas.front()->m_nLife, LIFE_UNLIMITED);
}

}  // namespace

namespace {

TEST(HitSubSteps, MarksBySubStepsAndChecks) {
    struct Case {
        int n, h;
        std::vector<int> want;
    };
    // The checks are spread evenly and each position is rounded down to a sub-step. For {4, 3} the
    // spacing is 4 / 3, so the positions 0, 1.33 and 2.67 mark sub-steps 0, 1 and 2. A count of
    // zero or less marks them all, and no sub-steps give an empty list.
    const Case kCases[] = {
        {4, 4, {1, 1, 1, 1}},
        {4, 1, {1, 0, 0, 0}},
        {4, 3, {1, 1, 1, 0}},
        {4, 0, {1, 1, 1, 1}},
        {4, 9, {1, 1, 1, 1}},           // more checks than sub-steps: every one, once
        {4, -3, {1, 1, 1, 1}},          // a damaged count ends at once
        {4, 2147483647, {1, 1, 1, 1}},
        {3, 2, {1, 1, 0}},              // steps of 1.5: whole parts 0 and 1
        {1, 1, {1}},
        {0, 3, {}},
    };
    for (const Case& c : kCases) {
        const CheckedVector<int> marks = HitSubStepMarks(c.n, c.h);
        EXPECT_EQ(std::vector<int>(marks.begin(), marks.end()), c.want) << c.n << " " << c.h;
    }
}

}  // namespace

namespace {

TEST_F(PlayScene, RetryRestoresTheLiveStageAndItsMapFromThePlayCopy) {
    // The limit of 120 is written to g_StageSettings only. When the live stage's 5 turns back into
    // 120 after the retry, the value can only have come from there.
    g_StageSettings.m_nTimeLimit = 120;
    g_StageSettings.m_bTimeLimit = 1;
    g_StageSettings.m_nWidth = g_StageData.m_nWidth = 20;
    g_StageSettings.m_nHeight = g_StageData.m_nHeight = 15;
    g_StageData.m_vPlacedBlock.assign(1, cBlockData());
    g_StageData.m_vPlacedBlock[0].m_sPosX = 3;
    g_StageData.m_vPlacedBlock[0].m_sPosY = 4;
    g_StageData.m_vPlacedBlock[0].m_cHitKind = 2;
    play->SetupStage(0, 0);
    const int shift = play->m_ScrollX.m_nCellsShift;
    ASSERT_EQ(play->m_MapCells.size(), static_cast<size_t>((1 << shift) * 35));
    // The map has a margin of 10 cells on each side, so 15 rows become 35 and the block at (3, 4)
    // sits in column 13 of row 14. A row is a power of two long, which lets the row number be
    // shifted instead of multiplied: with a shift of 6 the index would be 13 + 14 x 64 = 909.
    cMapCell& cell = play->m_MapCells[(3 + 10) + ((4 + 10) << shift)];
    EXPECT_EQ(cell.m_cHitKind, 2);

    // Commands change the live stage and its map while it runs; a retry undoes both.
    g_StageData.m_nTimeLimit = 5;
    cell.m_cHitKind = 0;
    cell.m_bCondPassed = 1;
    // Cell 0 lies in the margin where the stage places nothing, so a retry must empty it and not
    // merely refill the cells that have blocks.
    play->m_MapCells[0].m_cHitKind = 2;
    play->SetupStage(1, 0);
    EXPECT_EQ(g_StageData.m_nTimeLimit, 120);
    EXPECT_EQ(play->m_nTimeLeft, 120);
    // The cell is looked up again because setup may have replaced the map's storage, which would
    // leave the earlier reference dangling.
    const cMapCell& again = play->m_MapCells[(3 + 10) + ((4 + 10) << shift)];
    EXPECT_EQ(again.m_cHitKind, 2);
    EXPECT_EQ(again.m_bCondPassed, 0);
    EXPECT_EQ(play->m_MapCells[0].m_cHitKind, 0) << "an unplaced cell holds no block";
    g_StageData.m_vPlacedBlock.clear();
}

TEST_F(PlayScene, ADamagedStageSizeAbandonsSetupWithTheMessage) {
    // Each side still fits in 32 bits, but their product does not, so the size has to be refused
    // before any cell count is used. Setup then raises the closing flag and leaves the map empty.
    g_StageData.m_nWidth = 2000000000;
    g_StageData.m_nHeight = 2000000000;
    play->SetupStage(0, 0);
    EXPECT_EQ(g_bClosing.load(), 1);
    EXPECT_TRUE(play->m_MapCells.empty());
    g_StageData.m_nWidth = g_StageData.m_nHeight = 0;
}

// RestoreLiveStage normally puts g_HeroTemplate over the stage's player character, which carries
// the hero from stage to stage. The three calls show the two exceptions around the normal case:
// replay playback keeps the stage's hero, mode 3 takes the 55, and m_bStageOwnHero keeps the 9.
TEST_F(PlayScene, ReplayPlaybackKeepsTheHeroOfTheReplaysStage) {
    g_StageData.m_vPlacedChara.assign(1, cCharaTemplate());
    g_StageData.m_vPlacedChara[0].m_sGraphic = 7;
    g_StageData.m_vPlacedChara[0].m_cOperator = OPERATOR_PLAYER;
    g_HeroTemplate = g_StageData.m_vPlacedChara[0];
    g_HeroTemplate.m_nMaxHp = 55;  // the hero of the stage loaded before
    g_StageSettings.m_nWidth = g_StageSettings.m_nHeight = 0;
    g_SceneManager.m_nPlayMode = 4;
    play->RestoreLiveStage();
    EXPECT_NE(g_StageData.m_vPlacedChara[0].m_nMaxHp, 55);
    g_SceneManager.m_nPlayMode = 3;
    play->RestoreLiveStage();
    EXPECT_EQ(g_StageData.m_vPlacedChara[0].m_nMaxHp, 55);
    g_SystemData.m_bStageOwnHero = 1;
    g_StageData.m_vPlacedChara[0].m_nMaxHp = 9;
    play->RestoreLiveStage();
    EXPECT_EQ(g_StageData.m_vPlacedChara[0].m_nMaxHp, 9);
    g_StageData.m_vPlacedChara.clear();
}

TEST_F(PlayScene, HeroThenCharactersFillTheLayerAndSideLists) {
    // The ids 10, 11 and 12 get layers 3, 6, 3 and sides 2, 2, 1. With the hero also on layer 3,
    // that list must read hero, 10, 12: the hero goes in first and the others follow in their
    // stored order.
    for (int i = 0; i < 3; ++i) {
        auto c = std::make_unique<cStageChara>();
        c->m_nId = 10 + i;
        c->m_Def.m_cZ = i == 1 ? 6 : 3;
        c->m_nSide = i == 2 ? 1 : 2;
        play->m_Charas.push_back(std::move(c));
    }
    play->Hero()->m_Def.m_cZ = 3;
    play->Hero()->m_nSide = 0;
    play->FillDrawLists();
    std::vector<int> layer3, side2;
    for (cChara* c : play->m_ZLayers[3]) layer3.push_back(c->m_nId);
    for (cChara* c : play->m_SideCharas[2]) side2.push_back(c->m_nId);
    EXPECT_EQ(layer3, (std::vector<int>{play->Hero()->m_nId, 10, 12}));
    EXPECT_EQ(play->m_ZLayers[6].size(), 1u);
    EXPECT_EQ(side2, (std::vector<int>{10, 11}));
    EXPECT_EQ(play->m_SideCharas[0].front(), play->Hero());
}

}  // namespace

namespace {

TEST_F(PlayScene, StageClearKeepsResultsChallengesAndCarriedState) {
    testsupport::ScratchFolder folder;
    folder.MakeFolder("user_data/challenge");
    const int32_t timeLimit = g_StageData.m_nTimeLimit;
    g_SystemData.m_vCarryGroups.assign(25, 0);
    // With just these two groups switched on, the hero's 7 hit points and the 42 left on the clock
    // pass to the next stage, where setup takes them in because m_bCarryIn is set.
    g_SystemData.m_vCarryGroups[11] = g_SystemData.m_vCarryGroups[22] = 1;
    g_StageData.m_bCarryOut = 1;

    // A story stage: its result, its clear flag and what the hero carries on.
    g_SceneManager.m_nPlayMode = 0;
    g_SceneManager.m_nPlayKind = 0;
    g_SaveData.SetStageName("data\\lvd7\\森.lvd7_1010", 0, 0, 0);
    g_SaveData.m_nStageNo = 3;
    g_SaveData.m_nScore = 500;
    play->m_Heroes[0].m_nHp = 7;
    play->m_nTimeLeft = 42;
    EXPECT_EQ(FinishStage(*play), SCENE_WORLDMAP);
    EXPECT_EQ(g_SaveData.m_vStageCleared[3], 1);
    // Results are filed under the stage's base name, which is the path up to and including the
    // dot, without the extension.
    EXPECT_EQ(g_SaveData.FindStageResult("data\\lvd7\\森."), 500);
    EXPECT_EQ(g_SaveData.m_nResultTotal, 500);
    EXPECT_EQ(g_SaveData.m_bCarryStored, 1);

    // The next stage takes them in.
    g_StageData.m_bCarryOut = 0;
    g_StageData.m_bCarryIn = 1;
    g_StageData.m_bTimeLimit = 1;
    play->SetupStage(0, 0);
    EXPECT_EQ(play->m_Heroes[0].m_nHp, 7);
    EXPECT_EQ(play->m_nTimeLeft, 42);

    // A challenge stage: the best score, the next stage opened and Challenge.dat written.
    g_SceneManager.m_nPlayMode = 2;
    g_SceneManager.m_nPlayKind = 1;
    g_SystemData.m_nChallengeStages = 5;
    g_SaveData.Reset(5);
    g_SaveData.m_nStageNo = 3;
    g_SaveData.m_nChallengeOpen = 3;
    // Stage numbers start at 1 and the challenge entries at 0, so stage 3 keeps its score in entry
    // 2. Clearing it moves the open mark from 3 to 4.
    g_SaveData.m_nScore = 700;
    EXPECT_EQ(FinishStage(*play), SCENE_STAGESELECT);
    EXPECT_EQ(g_SaveData.m_nChallengeOpen, 4);
    EXPECT_EQ(g_SaveData.m_vChallenge[2].m_nFirst, 1);
    EXPECT_EQ(g_SaveData.m_vChallenge[2].m_nSecond, 700);
    EXPECT_NE(folder.ReadFile("user_data/challenge/Challenge.dat"), "<missing>");

    // A progress without challenge entries still opens the next stage and writes the file.
    std::remove((folder.Path() + "/user_data/challenge/Challenge.dat").c_str());
    g_SaveData.Reset(0);
    g_SaveData.m_nStageNo = 3;
    g_SaveData.m_nChallengeOpen = 3;
    EXPECT_EQ(FinishStage(*play), SCENE_STAGESELECT);
    EXPECT_EQ(g_SaveData.m_nChallengeOpen, 4);
    EXPECT_NE(folder.ReadFile("user_data/challenge/Challenge.dat"), "<missing>");

    g_StageData.m_bCarryIn = 0;
    g_StageData.m_bTimeLimit = 0;
    g_StageData.m_nTimeLimit = timeLimit;
}

// The base name drops the "-1" and keeps the dot; the builder puts the wanted number before that
// dot and adds the extension again. It returns 1 for number 2, whose file exists, and 0 for number
// 3, which has none.
TEST_F(PlayScene, TheNextStageOfASeriesIsFoundFromTheStageName) {
    testsupport::ScratchFolder folder;
    folder.WriteFile("data/lvd7/base-2.lvd7_1010", "stage");
    g_SaveData.SetStageName("data\\lvd7\\base-1.lvd7_1010", 0, 0, 0);
    ASSERT_EQ(g_SaveData.m_strStageBase, "data\\lvd7\\base.");
    g_SaveData.m_nNextStageIndex = 2;
    std::string name;
    EXPECT_EQ(BuildStageFileName(name, 2, 0), 1);
    EXPECT_EQ(name, "data\\lvd7\\base-2.lvd7_1010");
    EXPECT_EQ(BuildStageFileName(name, 3, 0), 0);
    g_SaveData.m_nNextStageIndex = 0;
}

// A clear by path names a stage file in its own folder: story, challenge and free play enter it;
// a path to no file ends the stage as a clear with no stage after it.
TEST_F(PlayScene, AClearByPathEntersTheStageFileItNames) {
    testsupport::ScratchFolder folder;
    folder.MakeFolder("data/lvd7");
    folder.MakeFolder("user_data/challenge");
    ASSERT_TRUE(testsupport::WriteTestStage("data\\lvd7\\stage2.lvd7_1010"));
    g_SystemData.m_nChallengeStages = 5;
    struct Case {
        const char* name;
        int mode, kind;
        // The command leaves out the "_1010" at the end of the real file name. The lookup supplies
        // it, as the path expected after the clear shows.
        const char* path;  // the command's text
        int next;
    };
    const Case kCases[] = {
        {"story", 0, 0, "data\\lvd7\\stage2.lvd7", SCENE_PLAY},
        {"challenge", 2, 1, "data\\lvd7\\stage2.lvd7", SCENE_PLAY},
        {"free play", 3, 2, "data\\lvd7\\stage2.lvd7", SCENE_PLAY},
        {"story, no such file", 0, 0, "data\\lvd7\\missing.lvd7", SCENE_WORLDMAP},
        {"challenge, no such file", 2, 1, "data\\lvd7\\missing.lvd7", SCENE_STAGESELECT},
        {"free play, no such file", 3, 2, "data\\lvd7\\missing.lvd7", SCENE_TITLE},
    };
    const std::string playing = "data\\lvd7\\stage1.lvd7_1010";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        g_SceneManager.m_nPlayMode = c.mode;
        g_SceneManager.m_nPlayKind = c.kind;
        g_SaveData.Reset(5);
        g_SaveData.SetStageName(playing, 0, 0, 0);
        g_SaveData.m_nStageIndex = 1;
        g_SaveData.m_nStageNo = 1;
        g_StageData.m_strPath = playing;
        cCmdRecord clear;
        clear.m_nKind = 17;
        clear.m_vParam.assign(11, 0);
        clear.m_vParam[0] = 2;  // by path
        clear.m_strText = c.path;
        // The command has to run before the two checks below, since it records in the progress
        // which stage was asked for. Resetting the progress at the top of the loop keeps one
        // case's request from reaching the next.
        DoStageClear(nullptr, clear);
        const bool found = c.next == SCENE_PLAY;
        EXPECT_EQ(IsLastStage(*play, g_SaveData.m_nNextStageIndex), found ? 0 : 1);
        EXPECT_EQ(FinishStage(*play), c.next);
        // A clear that finds no file must leave the current stage path as it was.
        EXPECT_EQ(g_StageData.m_strPath, found ? "data\\lvd7\\stage2.lvd7_1010" : playing);
    }
    g_SaveData.Reset(0);
}

TEST_F(PlayScene, TheAutomaticSaveBeforeTheNextStageOfASeriesTellsWhenItFails) {
    testsupport::ScratchFolder folder;
    folder.MakeFolder("data/lvd7");
    ASSERT_TRUE(testsupport::WriteTestStage("data\\lvd7\\base-2.lvd7_1010"));
    // There is no story folder to write the slot into.
    std::vector<std::string> boxes;
    // The responder answers the box in place of a person and stores its text. It refers to the
    // local list, so it has to be removed before the test returns.
    platform::SetMessageBoxResponder([&](const std::string& text, const std::string&, unsigned) {
        boxes.push_back(text);
        return IDOK;
    });
    g_SceneManager.m_nPlayMode = 0;
    g_SceneManager.m_nPlayKind = 0;
    g_SaveData.SetStageName("data\\lvd7\\base-1.lvd7_1010", 0, 0, 0);
    g_SaveData.m_nNextStageIndex = 2;
    g_SaveData.m_bAutoSave = 1;
    // Slots count from 0 but the files from 1, so slot 0 is Story01.dat.
    g_SaveData.m_nSlot = 0;
    play->m_bAutoSaveRequested = 1;
    EXPECT_EQ(FinishStage(*play), SCENE_PLAY) << "the series goes on";
    EXPECT_EQ(folder.ReadFile("user_data/story/Story01.dat"), "<missing>");
    EXPECT_EQ(boxes, std::vector<std::string>{"user_data\\story\\Story01.dat の保存に失敗しました！"});
    platform::SetMessageBoxResponder(nullptr);
    g_SaveData.m_nNextStageIndex = 0;
}

// A cleared challenge stage that cannot be kept is told as the other saves are; the play goes on
// to the stage list with the clear still held in memory.
TEST_F(PlayScene, AChallengeClearThatCannotBeWrittenIsToldInABox) {
    // Folder permissions do not bind the super-user: something else in a path's place does.
    struct Case {
        const char* what;
        const char* folder;  // made as a folder
        const char* file;    // written as a file
    };
    // Both cases make the write fail by the kind of thing found at the path: a folder cannot be
    // opened as a file to write, and a plain file cannot contain Challenge.dat.
    const Case kCases[] = {
        {"a folder in the file's place", "user_data/challenge/Challenge.dat", nullptr},
        {"a file in the folder's place", "user_data", "user_data/challenge"},
    };
    g_SceneManager.m_nPlayMode = 2;
    g_SceneManager.m_nPlayKind = 1;
    g_SystemData.m_nChallengeStages = 5;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        testsupport::ScratchFolder folder;
        folder.MakeFolder(c.folder);
        if (c.file) folder.WriteFile(c.file, "not a folder");
        std::vector<std::string> boxes;
        platform::SetMessageBoxResponder([&](const std::string& text, const std::string&, unsigned) {
            boxes.push_back(text);
            return IDOK;
        });
        LogCapture log;
        g_SaveData.Reset(5);
        g_SaveData.m_nStageNo = 2;
        g_SaveData.m_nChallengeOpen = 2;
        g_SaveData.m_nScore = 300;
        EXPECT_EQ(FinishStage(*play), SCENE_STAGESELECT);
        // Removed inside the loop because the list it refers to ends with each case.
        platform::SetMessageBoxResponder(nullptr);
        EXPECT_EQ(g_SaveData.m_nChallengeOpen, 3) << "the clear is held for the rest of the run";
        EXPECT_EQ(g_bClosing, 0);
        const std::string text = "user_data\\challenge\\Challenge.dat の保存に失敗しました！";
        EXPECT_EQ(boxes, std::vector<std::string>{text});
        // The log must carry the same text as the box, closed by a carriage return and line feed.
        EXPECT_NE(log.Contents().find(text + "\r\n"), std::string::npos) << log.Contents();
    }
    g_SaveData.Reset(0);
}

TEST_F(PlayScene, AMissPutsTheProgressBackAsTheProjectSays) {
    g_SceneManager.m_nPlayMode = 0;
    g_SceneManager.m_nPlayKind = 0;
    g_SystemData.m_bMissPrompt = 0;
    g_SystemData.m_vCarryResetOnMiss.assign(25, 0);
    g_SystemData.m_vCarryResetOnMiss[11] = 1;
    // Setup notes the progress with a score of 10 and variable 5 at 1, and the play then changes
    // them to 99 and 2. A miss puts the score back in both rounds, but the variable only when
    // m_bRetryRestoreStory is set. Carry group 11 is dropped either way because it is marked for
    // reset, and group 12 stays held.
    for (int restore : {0, 1}) {
        SCOPED_TRACE(restore);
        g_StageData.m_bCarryOut = 1;  // the setup after a miss takes the stage back from its play copy
        g_SystemData.m_bRetryRestoreStory = restore;
        g_SaveData.m_vCarryHeld.assign(25, 1);
        g_SaveData.m_vVariables[5] = 1;
        g_SaveData.m_nScore = 10;
        play->SetupStage(0, 0);
        g_SaveData.m_vVariables[5] = 2;
        g_SaveData.m_nScore = 99;
        play->MissOrGameOver();
        EXPECT_EQ(play->m_nPhase, PLAY_PHASE_READY);
        EXPECT_EQ(g_SaveData.m_nScore, 10);
        EXPECT_EQ(g_SaveData.m_vVariables[5], restore ? 1 : 2);
        EXPECT_EQ(g_SaveData.m_vCarryHeld[11], 0);
        EXPECT_EQ(g_SaveData.m_vCarryHeld[12], 1);
    }
    g_StageData.m_bCarryOut = 0;
}

}  // namespace

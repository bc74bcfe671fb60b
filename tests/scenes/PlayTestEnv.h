// The play scene over the sample stage in a scratch game folder, set up and in its play phase. The
// test's thread is the window thread: its procedure records the requests it is sent and answers
// the dialogs at once (the name dialog types typedName), and message boxes are recorded.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "ScratchFolder.h"
#include "app/App.h"
#include "app/AppWindow.h"
#include "app/Input.h"
#include "app/SceneManager.h"
#include "app/SystemIni.h"
#include "base/Log.h"
#include "platform/Keyboard.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/WindowQueue.h"
#include "records/Database.h"
#include "records/StageData.h"
#include "records/StageLoad.h"
#include "res/SampleProject.h"
#include "scenes/Ranking.h"
#include "scenes/Replay.h"
#include "scenes/ScenePlay.h"
#include "sysdata/OptionData.h"
#include "sysdata/ReplaySettings.h"
#include "sysdata/SaveData.h"
#include "sysdata/SystemData.h"
#include "sysdata/SystemDataDefaults.h"

// Builds the global state a stage play needs, then hands each test a live scene along with a
// record of what that scene asked of its window. Set-up fills the globals first, creates the scene
// from them and empties the request list last; tear-down clears the scene pointer, destroys the
// scene and resets many of the shared globals. A request travels through the window procedure into
// a list that tests read whole or filtered down to sounds, while message box texts go into a list
// of their own.
struct SentRequest {
    uint32_t message;
    platform::WPARAM wParam;
};

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        nDataVersion = DATA_VERSION;
        g_Database.SetDefaults();
        for (const char* folder : {"user_data", "user_data/story", "user_data/challenge", "user_data/free",
                                   "user_data/rcd7", "data", "data/lvd7"})
            m_folder.MakeFolder(folder);
        platform::ResetWindowQueueForTest();
        platform::InitWindowThread();
        // The procedure holds this fixture's pointer, so it must not run once the fixture is gone.
        platform::SetWindowProc([this](uint32_t m, platform::WPARAM w, platform::LPARAM) -> platform::LRESULT {
            requests.push_back({m, w});
            if (m == WM_USER_REPLAY_SAVE) g_bReplaySaveDone = 1;
            if (m == WM_USER_SAVE_REPLAY_FILE) g_bDlgDone = 1;
            // The name goes in before the done flag, so whoever sees the flag set finds the text
            // in place. The scene pointer is null until late in set-up, hence the check.
            if (m == WM_USER_NAME_ENTRY) {
                if (g_pScenePlay) g_pScenePlay->m_strRankName = typedName;
                g_bNameEntryDone = 1;
            }
            return 0;
        });
        platform::SetMessageBoxResponder([this](const std::string& text, const std::string&, unsigned) {
            // Converted so that tests can compare boxes with UTF-8 literals.
            boxes.push_back(platform::SjisToUtf8(text));
            return IDOK;
        });
        g_hWnd = reinterpret_cast<HWND>(1);  // sounds are sent only while a main window exists
        ResetSceneManagerForTest();
        ResetAppForTest();
        ResetAppWindowForTest();
        platform::ResetKeyboardForTest();
        SetPlaySeedForTest(1, 5);
        InputStates = CheckedVector<cInputState>(1);
        SetSystemDataDefaults(g_SystemData);
        g_SystemIni = cSystemIni{};
        g_OptionData = cOptionData();
        g_ReplaySettings = cReplaySettings();
        g_SaveData.Reset(0);
        g_SaveData.m_nLives = 3;
        g_SceneManager.m_nPlayMode = 3;
        g_SceneManager.m_nPlayKind = 2;
        res::MakeSampleStage(g_StageData);
        g_StageData.m_nHitLevel = 1;
        g_StageData.m_strPath = "data\\lvd7\\stage.lvd7_1010";
        // Comes after the hit level and path are set, so the copy is made from the finished stage.
        CopyPlaySettings(g_StageSettings, g_StageData);
        ClearReplayRecords();
        g_CurReplayProgress.Reset(0);
        g_PrevReplayProgress.Reset(0);
        g_vReplayList.clear();
        g_RankSet.Reset();
        play = std::make_unique<cScenePlay>();
        g_pScenePlay = play.get();
        // -1 is what FindRankPos gives for a value that reaches no row, so the play starts with a
        // place in no list.
        play->m_RankPos.assign(PLAY_RANK_LISTS, -1);
        play->m_RankScore.assign(PLAY_RANK_LISTS, 0);
        play->SetupStage(0, 0);
        play->m_nPhase = PLAY_PHASE_PLAY;
        // Drops whatever set-up itself sent, so tests can compare the whole list. Boxes are not
        // cleared here, so one raised during set-up would still show.
        requests.clear();
    }
    void TearDown() override {
        // Cleared before the scene is destroyed, so the global never points at a dead object.
        g_pScenePlay = nullptr;
        play.reset();
        g_hWnd = nullptr;
        SetPlaySeedForTest(0, 0);
        SetReplayFreeSpaceForTest(nullptr);
        platform::SetMessageBoxResponder(nullptr);
        platform::ResetKeyboardForTest();
        ResetAppForTest();
        ResetAppWindowForTest();
        ClearReplayRecords();
        g_vReplayList.clear();
        g_StageData.Init();
        g_StageSettings.Init();
        g_Database.SetDefaults();
        g_bClosing = 0;
        platform::ResetWindowQueueForTest();
    }

    // Sound slots asked for, in order.
    std::vector<int> Sounds() const {
        std::vector<int> out;
        for (const SentRequest& r : requests)
            if (r.message == WM_USER_PLAY_SE) out.push_back(static_cast<int>(r.wParam));
        return out;
    }
    // Records n frames of the given words into the current replay.
    static void RecordFrames(int n, uint16_t direction = 0, uint16_t buttons = 0) {
        cInputState pad;
        pad.m_wDirection = direction;
        pad.m_wButtons = buttons;
        // The same input is recorded each time; a count of zero or less records nothing.
        for (int i = 0; i < n; ++i) g_CurReplay.RecordFrame(pad);
    }

    testsupport::ScratchFolder m_folder;
    std::unique_ptr<cScenePlay> play;
    std::vector<SentRequest> requests;
    std::vector<std::string> boxes;
    // Read when the request arrives, so a test may change it after set-up.
    std::string typedName = "NEW";
};

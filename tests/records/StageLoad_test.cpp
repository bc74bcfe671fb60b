#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "base/Log.h"
#include "base/Thread.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Threads.h"
#include "platform/WindowQueue.h"
#include "records/Database.h"
#include "records/StageLoad.h"
#include "res/SampleProject.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/StageBytes.h"
#include "tests/support/TestProject.h"

namespace {

using testsupport::WriteTestStage;

class StageLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        nDataVersion = DATA_VERSION;
        g_bClosing = 0;
        platform::ResetWindowQueueForTest();
        platform::InitWindowThread();
        platform::SetWindowProc([this](uint32_t message, platform::WPARAM, platform::LPARAM) -> platform::LRESULT {
            m_vHandled.push_back(message);
            return 7;
        });
        platform::SetMessageBoxResponder([this](const std::string& text, const std::string&, unsigned) {
            m_vBoxes.push_back(text);
            return IDOK;
        });
        g_StageData.Init();
    }
    void TearDown() override {
        platform::SetMessageBoxResponder({});
        platform::ResetWindowQueueForTest();
        g_bClosing = 0;
        g_StageData.Init();
        g_StageSettings.Init();
    }
    std::vector<std::string> Posted() {
        std::vector<std::string> names;
        platform::Msg msg;
        while (platform::PeekWindowMessage(msg)) names.push_back(msg.message == WM_CLOSE ? "close" : msg.message == WM_QUIT ? "quit" : "other");
        return names;
    }

    testsupport::ScratchFolder m_folder;
    std::vector<uint32_t> m_vHandled;
    std::vector<std::string> m_vBoxes;
};

TEST_F(StageLoadTest, LoadsTheNewestVersionNotAboveOurs) {
    ASSERT_TRUE(WriteTestStage("s.lvd7_1009"));
    ASSERT_TRUE(WriteTestStage("s.lvd7_900", [](cStageData& s) { s.m_strName = "old"; }));
    ASSERT_EQ(LoadStageFile("s.lvd7", 1, nullptr, nullptr), 1);
    EXPECT_EQ(g_StageData.m_strPath, "s.lvd7_1009");
    EXPECT_EQ(g_StageData.m_bVersioned, 1);

    ASSERT_TRUE(WriteTestStage("t.lvd7_007"));
    EXPECT_EQ(LoadStageFile("t.lvd7", 1, nullptr, nullptr), 1);

    // Only a newer file: no stage, and nothing said.
    m_folder.WriteFile("u.lvd7_1011", "x");
    EXPECT_EQ(LoadStageFile("u.lvd7", 1, nullptr, nullptr), 0);
    EXPECT_TRUE(m_vBoxes.empty());
    EXPECT_EQ(g_bClosing, 0);
}

TEST_F(StageLoadTest, TruncatedFileIsRefusedByItsEndMarker) {
    ASSERT_TRUE(WriteTestStage("cut.lvd7_1010"));
    std::string bytes = m_folder.ReadFile("cut.lvd7_1010");
    m_folder.WriteFile("cut.lvd7_1010", bytes.substr(0, bytes.size() - 1));
    EXPECT_EQ(LoadStageFile("cut.lvd7_1010", 0, nullptr, nullptr), 0);
    ASSERT_EQ(m_vBoxes.size(), 1u);
    EXPECT_EQ(m_vBoxes[0], "ステージファイル cut.lvd7_1010 が破損しています！");
    EXPECT_EQ(g_bClosing, 1);
    EXPECT_EQ(Posted(), std::vector<std::string>{"close"});
    EXPECT_EQ(g_StageData.m_strName, "");  // nothing of it was read
}

// Stage files as older editors wrote them: a version-173 file may lack its end marker (the test
// starts at 174), one of 172 has none at all, and a body with fewer field blocks than its version
// registers reads the first ones and leaves the rest as they were.
TEST_F(StageLoadTest, OldStageFilesLoadAsTheirVersionsWereWritten) {
    struct Case {
        const char* name;
        uint32_t version;
        bool trailer;
        int rows;  // rows of stage members written (negative: all)
        int loaded;
    };
    const Case kCases[] = {
        {"172, from before the end marker", 172, false, -1, 1},
        {"173 with its end marker", 173, true, -1, 1},
        {"173 without its end marker", 173, false, -1, 1},
        {"174 without its end marker", 174, false, -1, 0},
        {"1010 with twenty of its rows", DATA_VERSION, true, 20, 1},
        {"173 with forty rows and no end marker", 173, false, 40, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        g_StageData.Init();
        g_bClosing = 0;
        m_vBoxes.clear();
        Posted();
        stagebytes::Stage s;
        s.members = stagebytes::StageDefaults();
        s.members[1] = 30;     // width
        s.members[4] = 20;     // height
        s.members[20] = 3;     // vertical auto-scroll: the twentieth row
        s.members[21] = 0.8;   // gravity: the twenty-first
        s.name = "古い面";
        s.placed.charas = {stagebytes::CharaEntry(c.version, {{13, 1}, {26, 0}}, stagebytes::Head{"主人公", 2, 17}, -1)};
        s.trailer = c.trailer;
        s.rows = c.rows;
        m_folder.WriteFile("old.lvd7", stagebytes::StageFile(c.version, s));
        ASSERT_EQ(LoadStageFile("old.lvd7", 0, &g_StageSettings, &g_HeroTemplate), c.loaded);
        if (!c.loaded) {
            EXPECT_EQ(m_vBoxes, std::vector<std::string>{"ステージファイル old.lvd7 が破損しています！"});
            EXPECT_EQ(g_bClosing, 1);
            EXPECT_EQ(Posted(), std::vector<std::string>{"close"});
            continue;
        }
        EXPECT_TRUE(m_vBoxes.empty());
        EXPECT_EQ(g_bClosing, 0);
        EXPECT_EQ(g_StageData.m_strName, "古い面");
        EXPECT_EQ(g_StageData.m_nWidth, 30);
        EXPECT_EQ(g_StageData.m_nHeight, 20);
        EXPECT_EQ(g_StageData.m_nAutoScrollY, 3);
        EXPECT_EQ(g_StageData.m_dGravity, c.rows == 20 ? 0.4 : 0.8) << "a member the file lacks keeps its value";
        EXPECT_EQ(g_StageData.FindHero(), 0);
        EXPECT_EQ(g_HeroTemplate.m_sPosY, 17);
    }
}

TEST_F(StageLoadTest, AStageWithoutAPlayableHeroClosesWithTheHeroMessage) {
    ASSERT_TRUE(WriteTestStage("nohero.lvd7_1010", [](cStageData& s) { s.m_vPlacedChara[0].m_sGraphic = 0; }));
    EXPECT_EQ(LoadStageFile("nohero.lvd7_1010", 0, &g_StageSettings, &g_HeroTemplate), 0);
    ASSERT_EQ(m_vBoxes.size(), 1u);
    EXPECT_EQ(m_vBoxes[0], "主人公が配置されていないのでプレイできません！");
    EXPECT_EQ(g_bClosing, 1);
    EXPECT_EQ(g_StageData.m_bLoaded, 1);

    g_bClosing = 0;
    m_vBoxes.clear();
    EXPECT_EQ(LoadStageFile("missing.lvd7_1010", 0, nullptr, nullptr), 0);
    ASSERT_EQ(m_vBoxes.size(), 1u);
    EXPECT_EQ(m_vBoxes[0], "ステージファイル missing.lvd7_1010 の読み込みに失敗しました！");
    EXPECT_EQ(g_bClosing, 0);
}

TEST_F(StageLoadTest, SettingsCopyHoldsNoPaletteAndTheHeroIsCopied) {
    ASSERT_TRUE(WriteTestStage("ok.lvd7_1010"));
    ASSERT_EQ(LoadStageFile("ok.lvd7_1010", 0, &g_StageSettings, &g_HeroTemplate), 1);
    EXPECT_EQ(g_StageSettings.m_strName, g_StageData.m_strName);
    EXPECT_EQ(g_StageSettings.m_nWidth, res::SAMPLE_STAGE_WIDTH);
    EXPECT_EQ(g_StageSettings.m_vVarName.size(), g_StageData.m_vVarName.size());
    EXPECT_EQ(g_StageSettings.m_vBg.size(), g_StageData.m_vBg.size());
    EXPECT_TRUE(g_StageSettings.m_Palette.m_vBlock.empty());
    EXPECT_TRUE(g_StageSettings.m_vPlacedChara.empty());
    EXPECT_EQ(g_HeroTemplate.m_sPosX, res::SAMPLE_HERO_X);
    EXPECT_EQ(g_HeroTemplate.m_cOperator, OPERATOR_PLAYER);
}

TEST_F(StageLoadTest, WindowThreadServesSendsWhileLoadingAndKeepsACloseForAfter) {
    ASSERT_TRUE(WriteTestStage("ok.lvd7_1010"));
    cThread sender;
    static std::atomic<platform::LRESULT> result{0};
    result = 0;
    ASSERT_EQ(sender.Start([](void*) -> unsigned {
        result = platform::SendWindowMessage(WM_APP, 0, 0);
        return 0;
    }, nullptr), 1);
    while (platform::PendingWindowSends() == 0) platform::Sleep(0);
    platform::PostWindowMessage(WM_CLOSE, 0, 0);

    ASSERT_EQ(LoadStageFile("ok.lvd7_1010", 0, nullptr, nullptr), 1);
    sender.Wait();
    EXPECT_EQ(result, 7);
    // The send ran during the load; the close waited for it to end.
    EXPECT_EQ(m_vHandled, std::vector<uint32_t>{WM_APP});
    EXPECT_EQ(Posted(), std::vector<std::string>{"close"});
    EXPECT_FALSE(thLoad.IsRunning());
}

TEST_F(StageLoadTest, AQuitDuringTheLoadEndsItAndStaysQueued) {
    ASSERT_TRUE(WriteTestStage("ok.lvd7_1010"));
    platform::PostWindowMessage(WM_QUIT, 3, 0);
    EXPECT_EQ(LoadStageFile("ok.lvd7_1010", 0, nullptr, nullptr), 0);
    EXPECT_FALSE(thLoad.IsRunning());
    EXPECT_EQ(Posted(), std::vector<std::string>{"quit"});

    // On a game-side thread the quit stays in its own mailbox.
    cThread game;
    static std::atomic<int> loaded{-1}, quitKept{0};
    ASSERT_EQ(game.Start([](void*) -> unsigned {
        platform::PostThreadMessage(platform::CurrentThreadId(), WM_QUIT, 0, 0);
        loaded = LoadStageFile("ok.lvd7_1010", 0, nullptr, nullptr);
        platform::Msg msg;
        quitKept = platform::PeekMessage(msg) && msg.message == WM_QUIT;
        return 0;
    }, nullptr), 1);
    game.Wait();
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(quitKept, 1);
}

}  // namespace

/*
 * Runs LoadStageFile on files written to a scratch folder and checks its result, the message boxes
 * shown, the messages left in the queue and whether g_bClosing is set. A file can be refused with
 * the game going on, or refused with the game closing, and the tests keep these apart. The long
 * tests are tables of cases, in which a small change to the sample stage is written, loaded and
 * expected to pass or fail. Stage, settings, hero template, database and common palette are
 * globals, so whoever changes one has to put it back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <vector>

#include "base/Log.h"
#include "base/Thread.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Threads.h"
#include "platform/WindowQueue.h"
#include "records/CmdParamTable.h"
#include "records/Database.h"
#include "records/StageLoad.h"
#include "res/SampleProject.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/StageBytes.h"
#include "tests/support/TestProject.h"

namespace {

using testsupport::AddAlwaysFlow;
using testsupport::TestCommand;
using testsupport::TestMoveCommand;
using testsupport::TestShotCommand;
using testsupport::WriteTestStage;

// Gives each test a scratch folder, an empty window queue and recorders for handled messages and
// box texts. The box recorder answers at once, so a refused stage cannot stop the test at a
// dialog.
class StageLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        nDataVersion = DATA_VERSION;
        g_bClosing = 0;
        platform::ResetWindowQueueForTest();
        platform::InitWindowThread();
        platform::SetWindowProc([this](uint32_t message, platform::WPARAM, platform::LPARAM) -> platform::LRESULT {
            m_vHandled.push_back(message);
            // 7 is a value that the thread sending a message can recognise: the send test expects
            // to get it back from SendWindowMessage.
            return 7;
        });
        platform::SetMessageBoxResponder([this](const std::string& text, const std::string&, unsigned) {
            m_vBoxes.push_back(text);
            return IDOK;
        });
        g_StageData.Init();
    }
    void TearDown() override {
        // The responder captures this fixture, so it is taken away before the fixture and its
        // m_vBoxes go.
        platform::SetMessageBoxResponder({});
        platform::ResetWindowQueueForTest();
        g_bClosing = 0;
        g_StageData.Init();
        g_StageSettings.Init();
    }
    std::vector<std::string> Posted() {
        // Reading takes the messages out of the queue. A second call returns just what was posted
        // since the first, and a test can call this to empty the queue.
        std::vector<std::string> names;
        platform::Msg msg;
        while (platform::PeekWindowMessage(msg)) names.push_back(msg.message == WM_CLOSE ? "close" : msg.message == WM_QUIT ? "quit" : "other");
        return names;
    }

    // The sample stage changed by change, written and loaded: it loads, or it is refused with its
    // box and the game goes on.
    void ExpectLoadedOrRefused(const std::function<void(cStageData&)>& change, int loads) {
        m_vBoxes.clear();
        // A failed ASSERT leaves this helper and not the calling test, so a loop over cases goes
        // on to the next one and to its clean-up.
        ASSERT_TRUE(WriteTestStage("n.lvd7_1010", change));
        EXPECT_EQ(LoadStageFile("n.lvd7_1010", 0, &g_StageSettings, &g_HeroTemplate), loads);
        const std::vector<std::string> box{"ステージファイル n.lvd7_1010 の読み込みに失敗しました！"};
        // A stage that loads must show nothing, and a refused one exactly one box; a second
        // message would fail the comparison too.
        EXPECT_EQ(m_vBoxes, loads ? std::vector<std::string>{} : box);
        // A stage refused for its contents does not end the game. A damaged end marker or a stage
        // without a hero does, and those tests expect 1 here.
        EXPECT_EQ(g_bClosing, 0);
    }

    testsupport::ScratchFolder m_folder;
    std::vector<uint32_t> m_vHandled;
    std::vector<std::string> m_vBoxes;
};

TEST_F(StageLoadTest, LoadsTheNewestVersionNotAboveOurs) {
    // 1009 and 900 tell a numeric comparison from one of text: as text, 900 would sort after 1009
    // and the stage named old would load.
    ASSERT_TRUE(WriteTestStage("s.lvd7_1009"));
    ASSERT_TRUE(WriteTestStage("s.lvd7_900", [](cStageData& s) { s.m_strName = "old"; }));
    // The second argument makes the name a stem to which a version suffix is added; the tests that
    // pass 0 name the complete file.
    ASSERT_EQ(LoadStageFile("s.lvd7", 1, nullptr, nullptr), 1);
    EXPECT_EQ(g_StageData.m_strPath, "s.lvd7_1009");
    EXPECT_EQ(g_StageData.m_bVersioned, 1);

    // A suffix with leading zeros counts as a version as well.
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
    // The marker fills the last four bytes, so dropping a single byte is enough to spoil it.
    m_folder.WriteFile("cut.lvd7_1010", bytes.substr(0, bytes.size() - 1));
    EXPECT_EQ(LoadStageFile("cut.lvd7_1010", 0, nullptr, nullptr), 0);
    ASSERT_EQ(m_vBoxes.size(), 1u);
    EXPECT_EQ(m_vBoxes[0], "ステージファイル cut.lvd7_1010 が破損しています！");
    // Unlike a stage with a bad number in it, a damaged file closes the game: the flag is set and
    // a close message is posted.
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
    // The rows stand on both sides of the limit for the marker test: 173 loads with or without a
    // marker, and 174 without one is refused. The last two rows cut the body short, one with a
    // marker and one without, to show that a short body alone is no reason to refuse.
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
        // The reset matters for the case of twenty rows: it expects a gravity of 0.4, the initial
        // value, and would otherwise find the 0.8 that an earlier case loaded.
        g_StageData.Init();
        g_bClosing = 0;
        m_vBoxes.clear();
        // The result is dropped on purpose: the call empties the queue, so that a close found
        // later belongs to this case.
        Posted();
        stagebytes::Stage s;
        s.members = stagebytes::StageDefaults();
        s.members[1] = 30;     // width
        s.members[4] = 20;     // height
        // Members 20 and 21 lie on either side of the cut at twenty rows: the first is still read
        // as 3, while the second is not reached.
        s.members[20] = 3;     // vertical auto-scroll: the twentieth row
        s.members[21] = 0.8;   // gravity: the twenty-first
        s.name = "古い面";
        s.placed.charas = {stagebytes::CharaEntry(c.version, {{13, 1}, {26, 0}}, stagebytes::Head{"主人公", 2, 17}, -1)};
        s.trailer = c.trailer;
        // A negative count writes the whole set of rows, so only the cases with 20 and 40 shorten
        // the body.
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
        // 17 is the row given to the character entry above, so the template was filled from the
        // hero in the file.
        EXPECT_EQ(g_HeroTemplate.m_sPosY, 17);
    }
}

TEST_F(StageLoadTest, AStageWithoutAPlayableHeroClosesWithTheHeroMessage) {
    // The hero is still in the list of placed characters; graphic 0 alone makes him count as not
    // placed.
    ASSERT_TRUE(WriteTestStage("nohero.lvd7_1010", [](cStageData& s) { s.m_vPlacedChara[0].m_sGraphic = 0; }));
    EXPECT_EQ(LoadStageFile("nohero.lvd7_1010", 0, &g_StageSettings, &g_HeroTemplate), 0);
    ASSERT_EQ(m_vBoxes.size(), 1u);
    EXPECT_EQ(m_vBoxes[0], "主人公が配置されていないのでプレイできません！");
    EXPECT_EQ(g_bClosing, 1);
    // The file itself was read in full, and the search for a hero comes after that. The stage
    // therefore counts as loaded although the call returns 0.
    EXPECT_EQ(g_StageData.m_bLoaded, 1);

    g_bClosing = 0;
    m_vBoxes.clear();
    // A file that is not there takes the other way out: the general message, and the game is not
    // closed.
    EXPECT_EQ(LoadStageFile("missing.lvd7_1010", 0, nullptr, nullptr), 0);
    ASSERT_EQ(m_vBoxes.size(), 1u);
    EXPECT_EQ(m_vBoxes[0], "ステージファイル missing.lvd7_1010 の読み込みに失敗しました！");
    EXPECT_EQ(g_bClosing, 0);
}

// The numbers the play takes as indexes of its lists, each at the last value that names an entry
// and the first that names none, and where the play does not read it.
TEST_F(StageLoadTest, AStageHoldingANumberThatNamesNoEntryOfItsListIsRefused) {
    // Command kinds as a flow numbers them. An item numbers the same commands 15 lower, which is
    // why a case below writes VANISH - 15 for an item.
    constexpr uint8_t STRAIGHT_MOVE = 2, CHARGE_MOVE = 5, JUMP = 10, SHOT = 11, SWORD = 12, SUMMON_CHARA = 14,
                      FLOW_OP = 16, WARP = 20, SET_TARGET = 21, STATUS_OP = 22, STATUS_OP_2 = 23, VANISH = 24, ARRANGE = 38;
    auto family = [](cCmdRecord c, uint8_t f) {
        // Only the family is changed, on a command already made. This gives a flow a command whose
        // kind is read by the other family's numbering, and whose list of values may be shorter
        // than the flow needs.
        c.m_nFamily = f;
        return c;
    };
    // A condition by its members: kind, left source, scope, number, object, item, and the same on
    // the right.
    struct CondOf {
        // The zero defaults let a case name just the members it is about. Designated initialisers
        // must follow the order of declaration, so moving a member here breaks the cases that use
        // it.
        uint8_t kind = 0, leftSource = 0, leftScope = 0;
        int16_t leftVar = 0;
        uint8_t leftObj = 0, leftItem = 0, rightSource = 0, rightScope = 0;
        int16_t rightVar = 0;
        uint8_t rightObj = 0, rightItem = 0;
    };
    auto cond = [](CondOf o) {
        cCond c;
        c.m_nKind = o.kind;
        c.m_nLeftSource = o.leftSource;
        c.m_nLeftScope = o.leftScope;
        c.m_nLeftVar = o.leftVar;
        c.m_nLeftObj = o.leftObj;
        c.m_nLeftItem = o.leftItem;
        c.m_nRightSource = o.rightSource;
        c.m_nRightScope = o.rightScope;
        c.m_nRightVar = o.rightVar;
        c.m_nRightObj = o.rightObj;
        c.m_nRightItem = o.rightItem;
        return c;
    };
    // The hero's first flow runs the commands; an enemy present from the start is placed
    // character 1, the enemy of the stage palette entry 2.
    auto heroFlow = [](cStageData& s, const std::vector<cCmdRecord>& cmds) -> cFlow& {
        return AddAlwaysFlow(s.m_vPlacedChara[0], cmds);
    };
    // The hero's first flow holds the one condition.
    auto heroCond = [&](CondOf o) -> std::function<void(cStageData&)> {
        // The returned function runs long after this call has ended, so o is captured by copy. The
        // helpers are captured by reference, as they live until the end of the test.
        return [&, o](cStageData& s) { heroFlow(s, {}).m_vCond.assign(1, cond(o)); };
    };
    // The hero's first flow runs a flow operation whose tested condition reads character variable var.
    auto flowOpTesting = [&](int16_t var) -> std::function<void(cStageData&)> {
        // var is copied for the same reason: the parameter is gone by the time a case runs.
        return [&, var](cStageData& s) {
            cCmdRecord op = TestCommand(FLOW_OP, {});
            // The command holds its conditions through a pointer, so the list has to be created
            // before it can be filled.
            NewCondList(op.m_pCondList);
            op.m_pCondList->m_cOpt = 1;
            op.m_pCondList->m_vCond.assign(1, cond({.kind = 3, .leftVar = var}));
            heroFlow(s, {op});
        };
    };
    // The third argument makes it a command of the item family; left out, the same kind number
    // means a flow command.
    auto itemCommand = [](uint8_t kind, std::initializer_list<int32_t> params) { return TestCommand(kind, params, true); };
    auto itemCmd = [](cStageData& s, cCmdRecord c) { s.m_vPlacedItem[0].m_vItemCmd.push_back(c); };
    auto statusOp = [&](std::initializer_list<int32_t> params) { return TestCommand(STATUS_OP, params); };
    struct Case {
        // The text names the case in the failure trace, change edits the sample stage before it is
        // written, and loads is the result expected of LoadStageFile.
        const char* what;
        std::function<void(cStageData&)> change;
        int loads;
    };
    // Many cases come in pairs around a limit: sides run from 0 to 7, target slots from 0 to 3,
    // appear groups to 59 and flow groups to 26. Variables differ by scope: common ones run to
    // 1000, stage ones to 999 and character ones to 8, so 1000 passes as a common variable and
    // fails as a stage variable. A third case often switches the field off and expects the bad
    // number to be ignored.
    const Case kCases[] = {
        {"side 7", [](cStageData& s) { s.m_vPlacedChara[1].m_cSide = 7; }, 1},
        {"side 8", [](cStageData& s) { s.m_vPlacedChara[1].m_cSide = 8; }, 0},
        {"side -1 of the hero", [](cStageData& s) { s.m_vPlacedChara[0].m_cSide = -1; }, 0},
        {"side 8 of a summonable character", [](cStageData& s) { s.m_Palette.m_vChara[2].m_cSide = 8; }, 0},
        {"side 8 of a character never spawned",
         [](cStageData& s) {
             s.m_vPlacedChara[1].m_cSide = 8;
             // With this attribute at 0 the character is not brought into play, so its side of 8
             // is not read and the stage loads.
             s.m_vPlacedChara[1].m_cAttrI = 0;
         }, 1},
        {"appear group 59", [](cStageData& s) { s.m_vPlacedChara[1].m_cAppearGroupOn = 1; s.m_vPlacedChara[1].m_sAppearGroup = 59; }, 1},
        {"appear group 60", [](cStageData& s) { s.m_vPlacedChara[1].m_cAppearGroupOn = 1; s.m_vPlacedChara[1].m_sAppearGroup = 60; }, 0},
        {"appear group 60 switched off", [](cStageData& s) { s.m_vPlacedChara[1].m_sAppearGroup = 60; }, 1},
        {"flow group 26", [&](cStageData& s) { heroFlow(s, {}).m_nGroup = 26; }, 1},
        {"flow group 27", [&](cStageData& s) { heroFlow(s, {}).m_nGroup = 27; }, 0},
        {"flow target slot 3 taking the other party",
         [&](cStageData& s) {
             cFlow& f = heroFlow(s, {TestCommand(1, {})});
             // The slot is used only by a flow that takes the other party as its target. Without
             // this flag the case after these two loads with slot 4.
             f.m_bOtherAsTarget = 1;
             f.m_nTargetSlot = 3;
         }, 1},
        {"flow target slot 4 taking the other party",
         [&](cStageData& s) {
             cFlow& f = heroFlow(s, {TestCommand(1, {})});
             f.m_bOtherAsTarget = 1;
             f.m_nTargetSlot = 4;
         }, 0},
        {"flow target slot 4 unused", [&](cStageData& s) { heroFlow(s, {TestCommand(1, {})}).m_nTargetSlot = 4; }, 1},
        {"common variable 1000 in a condition", [&](cStageData& s) { heroFlow(s, {}).m_vCond.assign(1, cond({.kind = 1, .leftVar = 1000})); }, 1},
        {"common variable 1001 in a condition", [&](cStageData& s) { heroFlow(s, {}).m_vCond.assign(1, cond({.kind = 1, .leftVar = 1001})); }, 0},
        {"stage variable -1 in a condition", [&](cStageData& s) { heroFlow(s, {}).m_vCond.assign(1, cond({.kind = 2, .leftVar = -1})); }, 0},
        {"stage variable 999 in a condition", heroCond({.kind = 2, .leftVar = 999}), 1},
        {"character variable 8 in a condition", [&](cStageData& s) { heroFlow(s, {}).m_vCond.assign(1, cond({.kind = 3, .leftVar = 8})); }, 1},
        {"character variable 9 in an appear condition",
         [&](cStageData& s) { s.m_vPlacedChara[1].m_vCond.assign(1, cond({.kind = 3, .leftVar = 9})); }, 0},
        {"stage variable 1000 in a block's condition",
         [&](cStageData& s) { s.m_Palette.m_vBlock[1].m_vCond.assign(1, cond({.kind = 2, .leftVar = 1000})); }, 0},
        {"stage variable 1000 in an item's condition",
         [&](cStageData& s) { s.m_vPlacedItem[0].m_vCond.assign(1, cond({.kind = 2, .leftVar = 1000})); }, 0},
        {"a flag condition compares its number", [&](cStageData& s) { heroFlow(s, {}).m_vCond.assign(1, cond({.kind = 5, .leftVar = 5000})); }, 1},
        {"status condition: stage variable 999 on the left", heroCond({.kind = 4, .leftSource = 1, .leftScope = 1, .leftVar = 999}), 1},
        {"status condition: stage variable 1000 on the left",
         [&](cStageData& s) { heroFlow(s, {}).m_vCond.assign(1, cond({.kind = 4, .leftSource = 1, .leftScope = 1, .leftVar = 1000})); }, 0},
        {"status condition: common variable 1000 on the left", heroCond({.kind = 4, .leftSource = 1, .leftVar = 1000}), 1},
        {"status condition: common variable 1001 on the left", heroCond({.kind = 4, .leftSource = 1, .leftVar = 1001}), 0},
        {"status condition: character variable 8 of its own on the left", heroCond({.kind = 4, .leftVar = 8}), 1},
        {"status condition: character variable 9 of its own on the left", heroCond({.kind = 4, .leftVar = 9}), 0},
        {"status condition: stage variable 999 on the right", heroCond({.kind = 4, .rightSource = 3, .rightScope = 1, .rightVar = 999}), 1},
        {"status condition: stage variable 1000 on the right", heroCond({.kind = 4, .rightSource = 3, .rightScope = 1, .rightVar = 1000}), 0},
        {"status condition: common variable 1000 on the right", heroCond({.kind = 4, .rightSource = 3, .rightVar = 1000}), 1},
        {"status condition: common variable 1001 on the right", heroCond({.kind = 4, .rightSource = 3, .rightVar = 1001}), 0},
        {"status condition: character variable 8 of target 2 on the right",
         heroCond({.kind = 4, .rightSource = 2, .rightVar = 8, .rightObj = 2}), 1},
        {"status condition: character variable 9 of target 2 on the right",
         [&](cStageData& s) {
             // Right source 2 reads a character's variable, so the limit is 8. Source 3 in the
             // cases before reads a common or stage variable, with their larger limits.
             heroFlow(s, {}).m_vCond.assign(1, cond({.kind = 4, .rightSource = 2, .rightVar = 9, .rightObj = 2}));
         }, 0},
        {"status condition: a system value takes no variable",
         [&](cStageData& s) { heroFlow(s, {}).m_vCond.assign(1, cond({.kind = 4, .leftVar = 9, .leftObj = 5})); }, 1},
        {"status condition: HP takes no variable",
         [&](cStageData& s) { heroFlow(s, {}).m_vCond.assign(1, cond({.kind = 4, .leftVar = 9, .leftItem = 1})); }, 1},
        {"a flow operation's condition on character variable 8, tested", flowOpTesting(8), 1},
        {"a flow operation's condition, tested", flowOpTesting(9), 0},
        {"status operation on common variable 1000", [&](cStageData& s) { heroFlow(s, {statusOp({1, 0, 1000})}); }, 1},
        {"status operation on stage variable 1000", [&](cStageData& s) { heroFlow(s, {statusOp({1, 1, 1000})}); }, 0},
        {"status operation on common variable 1001", [&](cStageData& s) { heroFlow(s, {statusOp({1, 0, 1001})}); }, 0},
        {"status operation on stage variable 999", [&](cStageData& s) { heroFlow(s, {statusOp({1, 1, 999})}); }, 1},
        {"status operation on character variable 8 of the actor", [&](cStageData& s) { heroFlow(s, {statusOp({0, 0, 8, 0, 0})}); }, 1},
        {"status operation on character variable 9 of the actor", [&](cStageData& s) { heroFlow(s, {statusOp({0, 0, 9, 0, 0})}); }, 0},
        {"status operation on character variable 9 of target 4", [&](cStageData& s) { heroFlow(s, {statusOp({0, 0, 9, 4, 0})}); }, 0},
        {"status operation on the system takes no variable", [&](cStageData& s) { heroFlow(s, {statusOp({0, 0, 9, 5, 0})}); }, 1},
        {"status operation from stage variable 999",
         [&](cStageData& s) { heroFlow(s, {statusOp({2, 0, 0, 0, 0, 1, 0, 3, 0, 0, 0, 1, 999})}); }, 1},
        {"status operation from stage variable 1000",
         [&](cStageData& s) { heroFlow(s, {statusOp({2, 0, 0, 0, 0, 1, 0, 3, 0, 0, 0, 1, 1000})}); }, 0},
        {"status operation from character variable 8 of target 1",
         [&](cStageData& s) { heroFlow(s, {statusOp({2, 0, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 8, 1, 0})}); }, 1},
        {"status operation from character variable 9 of target 1",
         [&](cStageData& s) { heroFlow(s, {statusOp({2, 0, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 9, 1, 0})}); }, 0},
        {"target slot 3 set", [&](cStageData& s) { heroFlow(s, {TestCommand(SET_TARGET, {3})}); }, 1},
        {"target slot 4 set", [&](cStageData& s) { heroFlow(s, {TestCommand(SET_TARGET, {4})}); }, 0},
        {"the nearest of side 7", [&](cStageData& s) { heroFlow(s, {TestCommand(SET_TARGET, {0, 2, 7})}); }, 1},
        {"the nearest of side 8", [&](cStageData& s) { heroFlow(s, {TestCommand(SET_TARGET, {0, 2, 8})}); }, 0},
        {"the nearest of every side, side 8 unused", [&](cStageData& s) { heroFlow(s, {TestCommand(SET_TARGET, {0, 2, 8, 1})}); }, 1},
        {"the hero, side 8 unused", [&](cStageData& s) { heroFlow(s, {TestCommand(SET_TARGET, {0, 0, 8})}); }, 1},
        {"the nearest with character variable 8 filtered",
         [&](cStageData& s) { heroFlow(s, {TestCommand(SET_TARGET, {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 8})}); }, 1},
        {"the nearest with character variable 9 filtered",
         [&](cStageData& s) { heroFlow(s, {TestCommand(SET_TARGET, {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 9})}); }, 0},
        {"the nearest with the variable filter off",
         [&](cStageData& s) { heroFlow(s, {TestCommand(SET_TARGET, {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9})}); }, 1},
        {"vanish characters of side 7", [&](cStageData& s) { heroFlow(s, {TestCommand(VANISH, {0, 7})}); }, 1},
        {"vanish characters of side 8", [&](cStageData& s) { heroFlow(s, {TestCommand(VANISH, {0, 8})}); }, 0},
        {"vanish shots of side 8", [&](cStageData& s) { heroFlow(s, {TestCommand(VANISH, {1, 8})}); }, 1},
        {"charge move at target slot 3", [&](cStageData& s) { heroFlow(s, {TestMoveCommand(CHARGE_MOVE, 3)}); }, 1},
        {"charge move at target slot 4", [&](cStageData& s) { heroFlow(s, {TestMoveCommand(CHARGE_MOVE, 4)}); }, 0},
        {"straight move, target slot 4 unused", [&](cStageData& s) { heroFlow(s, {TestMoveCommand(STRAIGHT_MOVE, 4)}); }, 1},
        {"shot aim slot 3 and target slot 3",
         [&](cStageData& s) { heroFlow(s, {TestShotCommand(SHOT, [](cEdShot& d) { d.m_nAimSlot = d.m_nTargetSlot = 3; })}); }, 1},
        {"shot aim slot 4", [&](cStageData& s) { heroFlow(s, {TestShotCommand(SHOT, [](cEdShot& d) { d.m_nAimSlot = 4; })}); }, 0},
        {"shot target slot 4", [&](cStageData& s) { heroFlow(s, {TestShotCommand(SHOT, [](cEdShot& d) { d.m_nTargetSlot = 4; })}); }, 0},
        {"shot side 7",
         [&](cStageData& s) { heroFlow(s, {TestShotCommand(SHOT, [](cEdShot& d) { d.m_nSide = 7, d.m_bOwnerSide = 0; })}); }, 1},
        {"shot side 8",
         [&](cStageData& s) {
             heroFlow(s, {TestShotCommand(SHOT, [](cEdShot& d) {
                          d.m_nSide = 8;
                          // The shot uses its own side number only while this is 0, so side 8 is
                          // read and refused here.
                          d.m_bOwnerSide = 0;
                      })});
         }, 0},
        {"shot side 8 unused, the shooter's taken",
         [&](cStageData& s) {
             heroFlow(s, {TestShotCommand(SHOT, [](cEdShot& d) {
                          d.m_nSide = 8;
                          // With the shooter's side taken, the number 8 beside it has no effect.
                          d.m_bOwnerSide = 1;
                      })});
         }, 1},
        {"summon aiming with slot 3",
         [&](cStageData& s) { heroFlow(s, {TestShotCommand(SUMMON_CHARA, [](cEdShot& d) { d.m_nAimSlot = 3; })}); }, 1},
        {"summon aiming with slot 4",
         [&](cStageData& s) { heroFlow(s, {TestShotCommand(SUMMON_CHARA, [](cEdShot& d) { d.m_nAimSlot = 4; })}); }, 0},
        {"summon placed by the hero, aim slot 4 unused",
         [&](cStageData& s) {
             heroFlow(s, {TestShotCommand(SUMMON_CHARA, [](cEdShot& d) {
                          d.m_nAimSlot = 4;
                          // The summon is placed by the hero, so no slot is needed for aiming and
                          // the 4 is left unread. The case before has the same slot without this
                          // line and is refused.
                          d.m_nReference = 1;
                      })});
         }, 1},
        {"summon given side 7",
         [&](cStageData& s) { heroFlow(s, {TestShotCommand(SUMMON_CHARA, [](cEdShot& d) { d.m_nSide = 7, d.m_nSummonSide = 2; })}); }, 1},
        {"summon given side 8",
         [&](cStageData& s) {
             heroFlow(s, {TestShotCommand(SUMMON_CHARA, [](cEdShot& d) {
                          d.m_nSide = 8;
                          // 2 makes the summon take the side given in the command. Without it the
                          // summoned character keeps its own side, and the next case loads with
                          // the same 8.
                          d.m_nSummonSide = 2;
                      })});
         }, 0},
        {"summon keeping its own side, side 8 unused",
         [&](cStageData& s) { heroFlow(s, {TestShotCommand(SUMMON_CHARA, [](cEdShot& d) { d.m_nSide = 8; })}); }, 1},
        {"arrange of row 31, the shot's last parameter", [&](cStageData& s) { heroFlow(s, {TestCommand(ARRANGE, {SHOT, 31, 0, 3, 1})}); }, 1},
        {"arrange of row 32 of the shot's parameters", [&](cStageData& s) { heroFlow(s, {TestCommand(ARRANGE, {SHOT, 32, 0, 3, 1})}); }, 0},
        {"arrange of row 999 of the shot's parameters",
         [&](cStageData& s) { heroFlow(s, {TestCommand(ARRANGE, {SHOT, 999, 0, 3, 1})}); }, 0},
        {"arrange of row 999 with no operand", [&](cStageData& s) { heroFlow(s, {TestCommand(ARRANGE, {SHOT, 999, 0, 9, 1})}); }, 1},
        {"a flow's move of the item family", [&](cStageData& s) { heroFlow(s, {family(TestCommand(STRAIGHT_MOVE, {}), 1)}); }, 1},
        // The jump reads its values only where the list has them.
        {"a flow's jump of the item family", [&](cStageData& s) { heroFlow(s, {family(TestCommand(JUMP, {}), 1)}); }, 1},
        // A warp reads one value; the item family's kind 20 (the sound) holds one.
        {"a flow's warp of the item family", [&](cStageData& s) { heroFlow(s, {family(TestCommand(WARP, {}), 1)}); }, 1},
        // The second status operation reads six values; the item family's kind 23 (the arrange) holds five.
        {"a flow's second status operation of the item family",
         [&](cStageData& s) { heroFlow(s, {family(TestCommand(STATUS_OP_2, {}), 1)}); }, 0},
        {"a flow's status operation of the item family",
         [&](cStageData& s) { heroFlow(s, {family(TestCommand(STATUS_OP, {}), 1)}); }, 0},
        {"a flow's sword of the item family with sword type 0",
         [&](cStageData& s) { heroFlow(s, {family(TestShotCommand(SWORD, [](cEdShot&) {}), 1)}); }, 1},
        {"a flow's sword of the item family with sword type 1",
         [&](cStageData& s) { heroFlow(s, {family(TestShotCommand(SWORD, [](cEdShot& d) { d.m_nMoveKind = 1; }), 1)}); }, 0},
        {"an item's change of flows of the flow family", [&](cStageData& s) { itemCmd(s, TestCommand(1, {})); }, 0},
        {"an item's change of flows", [&](cStageData& s) { itemCmd(s, itemCommand(1, {})); }, 1},
        {"an item's change to a flow of group 27",
         [&](cStageData& s) {
             cCmdRecord change = itemCommand(1, {});
             cFlow f = DefaultTemplateFlow();
             // The flows that an item hands over are held to the same limit as the flows of a
             // character, although they sit inside a command.
             f.m_nGroup = 27;
             change.m_vFlow.assign(1, f);
             itemCmd(s, change);
         }, 0},
        {"an item's vanish of side 8", [&](cStageData& s) { itemCmd(s, itemCommand(VANISH - 15, {0, 8})); }, 0},
        {"an item's command of the flow family beyond the item kinds runs nothing",
         [&](cStageData& s) { itemCmd(s, TestCommand(39, {})); }, 1},
        {"the hero's controller 0, a carrier's item -1", [](cStageData& s) { s.m_vPlacedChara[1].m_nHeldItem = -1; }, 1},
        {"the hero's controller 1", [](cStageData& s) { s.m_vPlacedChara[0].m_cController = 1; }, 0},
        {"a carrier's item the last placed",
         [](cStageData& s) { s.m_vPlacedChara[1].m_nHeldItem = static_cast<int32_t>(s.m_vPlacedItem.size()) - 1; }, 1},
        {"a carrier's item one past the placed",
         [](cStageData& s) { s.m_vPlacedChara[1].m_nHeldItem = static_cast<int32_t>(s.m_vPlacedItem.size()); }, 0},
    };
    // With a single sword type, number 0 names the last entry and number 1 names none; the two
    // sword cases depend on this length.
    g_Database.m_vSwordType.resize(1);
    // The cases above only describe their changes: the commands are made when a change runs,
    // within the loop, and by then this table is built.
    BuildCmdParamTable();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ExpectLoadedOrRefused(c.change, c.loads);
    }
    // TearDown does not reset the database, so the list is emptied here for the tests that follow.
    g_Database.m_vSwordType.clear();
}

// The numbers of a command or an entry that the load's own clamp leaves naming nothing: in a
// database list of one entry (the clamp gives 1), a dedicated bitmap 0 (bitmap n is drawn from
// surfaces 4n - 4 on) or an item's bitmap past the list (the load clamps none), and an item's
// command of the flow family, clamped as the flow command of its kind while the item runs it as
// another (item kind k runs as flow kind k + 15).
TEST_F(StageLoadTest, ACommandNamingWhatTheLoadsClampLeavesOutsideItsListIsRefused) {
    // These are the flow's numbers. Subtracting 15 gives the item's: a graphic change is 26 for a
    // flow and 11 for an item.
    constexpr uint8_t GRAPHIC = 26, ANIME = 28, EFFECT = 29, CHARA_EFFECT = 30, SCR_EFFECT = 31, PICTURE = 32;
    // To the load a jump and a flow operation; to the item the item get and the screen effect.
    constexpr uint8_t ITEM_GET_ITEM = 10, ITEM_SCR_EFFECT = 16;
    constexpr int32_t CHARA_SHEET = 1, DEDICATED_BITMAP = 4, STAGE_PALETTE = 1, STOP = 1;
    auto heroRuns = [](cCmdRecord c) -> std::function<void(cStageData&)> {
        // The command is made while the table of cases is being built and copied into the
        // function, so it does not depend on the temporary it came from.
        return [c](cStageData& s) { AddAlwaysFlow(s.m_vPlacedChara[0], {c}); };
    };
    // Placed item 0 runs the command.
    auto itemRuns = [](cStageData& s, const cCmdRecord& c) { s.m_vPlacedItem[0].m_vItemCmd.push_back(c); };
    // Counted on the stage as the change runs, so that the case of the last item and the case one
    // past it follow whatever the sample holds.
    auto itemsOfStage = [](const cStageData& s) { return static_cast<int32_t>(s.m_Palette.m_vItem.size()); };
    // Taken while the list still has its full length; cases in the loop shrink it, but the two
    // that use this number leave the database alone.
    const auto scrEffects = static_cast<int32_t>(g_Database.m_vScrEffect.size());
    struct Case {
        const char* what;
        // Applied to the global database before the stage is written and loaded. It may be empty,
        // for a case that needs the database as it is.
        std::function<void(cDatabase&)> database;
        std::function<void(cStageData&)> change;
        int loads;
    };
    // A list of one entry is the smallest in which the clamp still lets 1 through although 0 is
    // the only valid index. The four helpers after it do the same for their own lists.
    const auto oneAnime = [](cDatabase& db) { db.m_vAnime.resize(1); };
    const auto oneEffect = [](cDatabase& db) { db.m_vEffect.resize(1); };
    const auto oneCharaEffect = [](cDatabase& db) { db.m_vCharaEffect.resize(1); };
    const auto oneScrEffect = [](cDatabase& db) { db.m_vScrEffect.resize(1); };
    const auto onePicture = [](cDatabase& db) { db.m_vPicture.resize(1); };
    // n is copied into the inner function, because the outer one has returned by the time a case
    // calls it.
    const auto bitmaps = [](size_t n) { return [n](cDatabase& db) { db.m_vBmpCharaExc.resize(n); }; };
    const auto enemyDrawnAs = [](int8_t kind, int16_t graphic) -> std::function<void(cStageData&)> {
        return [=](cStageData& s) {
            // This changes the placed enemy itself and not a command, so the graphic is already
            // wrong before a flow has run.
            s.m_vPlacedChara[1].m_cGraphicKind = kind;
            s.m_vPlacedChara[1].m_sGraphic = graphic;
        };
    };
    const auto itemDrawnAs = [](int8_t kind, int16_t graphic) -> std::function<void(cStageData&)> {
        return [=](cStageData& s) {
            s.m_vPlacedItem[0].m_cGraphicKind = kind;
            s.m_vPlacedItem[0].m_sGraphic = graphic;
        };
    };
    // The stage palette's blocks, which the placed ones take their graphic from.
    const auto blocksDrawnAs = [](int8_t kind, int16_t graphic) -> std::function<void(cStageData&)> {
        return [=](cStageData& s) {
            // The whole list is changed, so it does not matter which entry a placed block names.
            for (cBlockData& block : s.m_Palette.m_vBlock) {
                block.m_cGraphicKind = kind;
                block.m_sGraphic = graphic;
            }
        };
    };
    // Kinds are cut to their low byte: 260 is 256 + 4 and -252 is 4 - 256, so both end as 4, while
    // 257 ends as 1, a character sheet. Numbers are cut to 16 bits: 65537 is 65536 + 1 and ends as
    // 1, which is valid in a list of two. Cases with these kinds get past a clamp that looks for 4
    // itself, so they test the check made after it.
    const Case kCases[] = {
        {"animation 0 of a list of one", oneAnime, heroRuns(TestCommand(ANIME, {0})), 1},
        {"animation 1 of a list of one", oneAnime, heroRuns(TestCommand(ANIME, {1})), 0},
        {"animation 1 of a list of one, stopped", oneAnime, heroRuns(TestCommand(ANIME, {1, STOP})), 1},
        {"effect 0 (none) of a list of one", oneEffect, heroRuns(TestCommand(EFFECT, {0})), 1},
        {"effect 1 of a list of one", oneEffect, heroRuns(TestCommand(EFFECT, {1})), 0},
        {"character effect 0 of a list of one", oneCharaEffect, heroRuns(TestCommand(CHARA_EFFECT, {0})), 1},
        {"character effect 1 of a list of one", oneCharaEffect, heroRuns(TestCommand(CHARA_EFFECT, {1})), 0},
        {"screen effect 0 (none) of a list of one", oneScrEffect, heroRuns(TestCommand(SCR_EFFECT, {0})), 1},
        {"screen effect 1 of a list of one", oneScrEffect, heroRuns(TestCommand(SCR_EFFECT, {1})), 0},
        {"picture 0 (none) of a list of one", onePicture, heroRuns(TestCommand(PICTURE, {0})), 1},
        {"picture 1 of a list of one", onePicture, heroRuns(TestCommand(PICTURE, {1})), 0},
        {"dedicated bitmap 1 of two", bitmaps(2), heroRuns(TestCommand(GRAPHIC, {DEDICATED_BITMAP, 1})), 1},
        {"dedicated bitmap 0", bitmaps(2), heroRuns(TestCommand(GRAPHIC, {DEDICATED_BITMAP, 0})), 0},
        {"dedicated bitmap 1 of a list of one", bitmaps(1), heroRuns(TestCommand(GRAPHIC, {DEDICATED_BITMAP, 1})), 0},
        {"cell 0 of a character sheet", bitmaps(2), heroRuns(TestCommand(GRAPHIC, {CHARA_SHEET, 0})), 1},
        // The graphic a character or an item is drawn with from the start.
        {"an enemy drawn as dedicated bitmap 1 of two", bitmaps(2), enemyDrawnAs(DEDICATED_BITMAP, 1), 1},
        {"an enemy drawn as dedicated bitmap 0", bitmaps(2), enemyDrawnAs(DEDICATED_BITMAP, 0), 0},
        {"an enemy drawn as dedicated bitmap 1 of a list of one", bitmaps(1), enemyDrawnAs(DEDICATED_BITMAP, 1), 0},
        {"an enemy drawn as cell 0 of a character sheet", bitmaps(2), enemyDrawnAs(CHARA_SHEET, 0), 1},
        {"a placed item drawn as dedicated bitmap 1 of two", bitmaps(2), itemDrawnAs(DEDICATED_BITMAP, 1), 1},
        {"a placed item drawn as dedicated bitmap 0", bitmaps(2), itemDrawnAs(DEDICATED_BITMAP, 0), 0},
        {"a placed item drawn as dedicated bitmap 2 of two", bitmaps(2), itemDrawnAs(DEDICATED_BITMAP, 2), 0},
        {"blocks drawn as dedicated bitmap 1 of two", bitmaps(2), blocksDrawnAs(DEDICATED_BITMAP, 1), 1},
        {"blocks drawn as dedicated bitmap 2 of two", bitmaps(2), blocksDrawnAs(DEDICATED_BITMAP, 2), 0},
        // A block of graphic 0 has none, and is not drawn.
        {"blocks of dedicated bitmap 0", bitmaps(2), blocksDrawnAs(DEDICATED_BITMAP, 0), 1},
        // The graphic change keeps the kind's low byte and the number's low 16 bits: kinds 260 and
        // -252 are dedicated bitmaps, which the load's clamp (of kind 4 alone) leaves as they are.
        {"dedicated bitmap 0 by kind 260", bitmaps(2), heroRuns(TestCommand(GRAPHIC, {260, 0})), 0},
        {"dedicated bitmap -1 by kind -252", bitmaps(2), heroRuns(TestCommand(GRAPHIC, {-252, -1})), 0},
        {"dedicated bitmap 2 of two by kind 260", bitmaps(2), heroRuns(TestCommand(GRAPHIC, {260, 2})), 0},
        {"dedicated bitmap 32767 by kind -252", bitmaps(2), heroRuns(TestCommand(GRAPHIC, {-252, 32767})), 0},
        {"dedicated bitmap 1 of two by kind 260", bitmaps(2), heroRuns(TestCommand(GRAPHIC, {260, 1})), 1},
        {"dedicated bitmap 65537, kept as 1, of two by kind -252", bitmaps(2),
         heroRuns(TestCommand(GRAPHIC, {-252, 65537})), 1},
        {"cell 0 of a character sheet by kind 257", bitmaps(2), heroRuns(TestCommand(GRAPHIC, {CHARA_SHEET + 256, 0})), 1},
        {"an item's dedicated bitmap 0 by kind 260", bitmaps(2),
         [&](cStageData& s) { itemRuns(s, TestCommand(GRAPHIC - 15, {260, 0}, true)); }, 0},
        {"a summonable character's dedicated bitmap 2 of two by kind -252", bitmaps(2),
         [](cStageData& s) { AddAlwaysFlow(s.m_Palette.m_vChara[2], {TestCommand(GRAPHIC, {-252, 2})}); }, 0},
        {"an item's get of the stage palette's last item, of the flow family", {},
         [&](cStageData& s) { itemRuns(s, TestCommand(ITEM_GET_ITEM, {STAGE_PALETTE, itemsOfStage(s) - 1})); }, 1},
        {"an item's get of one past the stage palette's items, of the flow family", {},
         [&](cStageData& s) { itemRuns(s, TestCommand(ITEM_GET_ITEM, {STAGE_PALETTE, itemsOfStage(s)})); }, 0},
        {"an item's last screen effect, of the flow family", {},
         [&](cStageData& s) { itemRuns(s, TestCommand(ITEM_SCR_EFFECT, {scrEffects - 1})); }, 1},
        {"an item's screen effect one past the list, of the flow family", {},
         [&](cStageData& s) { itemRuns(s, TestCommand(ITEM_SCR_EFFECT, {scrEffects})); }, 0},
    };
    // A full copy, because the cases shrink different lists; putting it back each time lets every
    // case start from the same database.
    const cDatabase kept = g_Database;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        m_vBoxes.clear();
        // The shortened list has to be in place for the load, since the length it is checked
        // against is read from the global database.
        if (c.database) c.database(g_Database);
        // The result is kept and tested later. An ASSERT here would leave the test at once, with
        // the shortened database still in place for the tests after it.
        const bool written = WriteTestStage("d.lvd7_1010", c.change);
        const int loaded = LoadStageFile("d.lvd7_1010", 0, &g_StageSettings, &g_HeroTemplate);
        // From here on a failure can no longer leave a changed database behind.
        g_Database = kept;
        ASSERT_TRUE(written);
        EXPECT_EQ(loaded, c.loads);
        const std::vector<std::string> box{"ステージファイル d.lvd7_1010 の読み込みに失敗しました！"};
        EXPECT_EQ(m_vBoxes, c.loads ? std::vector<std::string>{} : box);
        // A number outside its list refuses the stage without closing the game, as in the cases of
        // the test before.
        EXPECT_EQ(g_bClosing, 0);
    }
}

TEST_F(StageLoadTest, SettingsCopyHoldsNoPaletteAndTheHeroIsCopied) {
    ASSERT_TRUE(WriteTestStage("ok.lvd7_1010"));
    ASSERT_EQ(LoadStageFile("ok.lvd7_1010", 0, &g_StageSettings, &g_HeroTemplate), 1);
    // Name, size, variable names and backgrounds are carried over to the settings, while the
    // palette and the placed characters stay out, as the two checks for empty lists show.
    EXPECT_EQ(g_StageSettings.m_strName, g_StageData.m_strName);
    EXPECT_EQ(g_StageSettings.m_nWidth, res::SAMPLE_STAGE_WIDTH);
    EXPECT_EQ(g_StageSettings.m_vVarName.size(), g_StageData.m_vVarName.size());
    EXPECT_EQ(g_StageSettings.m_vBg.size(), g_StageData.m_vBg.size());
    EXPECT_TRUE(g_StageSettings.m_Palette.m_vBlock.empty());
    EXPECT_TRUE(g_StageSettings.m_vPlacedChara.empty());
    EXPECT_EQ(g_HeroTemplate.m_sPosX, res::SAMPLE_HERO_X);
    // The template carries the player as its operator as well as the position, so it is the hero
    // and not another placed character.
    EXPECT_EQ(g_HeroTemplate.m_cOperator, OPERATOR_PLAYER);
}

TEST_F(StageLoadTest, WindowThreadServesSendsWhileLoadingAndKeepsACloseForAfter) {
    ASSERT_TRUE(WriteTestStage("ok.lvd7_1010"));
    cThread sender;
    // Static, because the thread function is a lambda without captures and could not reach a local
    // of the test otherwise. Atomic, because two threads use it.
    static std::atomic<platform::LRESULT> result{0};
    // A static keeps its value if the test is repeated in one process, and an old 7 would pass for
    // a new answer.
    result = 0;
    ASSERT_EQ(sender.Start([](void*) -> unsigned {
        // The sender waits inside this call until the window thread has handled the message. If
        // the load did not serve sends, the thread would still be waiting when the test waits for
        // it.
        result = platform::SendWindowMessage(WM_APP, 0, 0);
        return 0;
    }, nullptr), 1);
    while (platform::PendingWindowSends() == 0) platform::Sleep(0);
    // The close is posted once the send is known to be pending, so both are waiting when the load
    // begins and the test can tell how it treats each.
    platform::PostWindowMessage(WM_CLOSE, 0, 0);

    ASSERT_EQ(LoadStageFile("ok.lvd7_1010", 0, nullptr, nullptr), 1);
    // The sender stores its result after the send returns, perhaps later than the load ends, so
    // the thread is joined before the value is read.
    sender.Wait();
    EXPECT_EQ(result, 7);
    // The send ran during the load; the close waited for it to end.
    EXPECT_EQ(m_vHandled, std::vector<uint32_t>{WM_APP});
    // The close was neither handled nor dropped: it is still in the queue for the normal message
    // loop to take.
    EXPECT_EQ(Posted(), std::vector<std::string>{"close"});
    // LoadStageFile works with the thread thLoad; it must have ended by the time the call returns.
    EXPECT_FALSE(thLoad.IsRunning());
}

TEST_F(StageLoadTest, AQuitDuringTheLoadEndsItAndStaysQueued) {
    ASSERT_TRUE(WriteTestStage("ok.lvd7_1010"));
    // Posted before the load begins, so the call meets the quit while it waits. It returns 0
    // although the file itself is good.
    platform::PostWindowMessage(WM_QUIT, 3, 0);
    EXPECT_EQ(LoadStageFile("ok.lvd7_1010", 0, nullptr, nullptr), 0);
    EXPECT_FALSE(thLoad.IsRunning());
    // The quit has to remain in the queue, or the main loop would not learn that it should end.
    EXPECT_EQ(Posted(), std::vector<std::string>{"quit"});

    // On a game-side thread the quit stays in its own mailbox.
    cThread game;
    // -1 is a result the load does not give here, so the 0 expected below shows that the call
    // really returned on the other thread.
    static std::atomic<int> loaded{-1}, quitKept{0};
    ASSERT_EQ(game.Start([](void*) -> unsigned {
        // The thread posts to itself before loading, so the message is in its own queue and not in
        // that of the window thread.
        platform::PostThreadMessage(platform::CurrentThreadId(), WM_QUIT, 0, 0);
        loaded = LoadStageFile("ok.lvd7_1010", 0, nullptr, nullptr);
        platform::Msg msg;
        // Read on the same thread that posted it, after the load: the load noticed the quit
        // without taking it away.
        quitKept = platform::PeekMessage(msg) && msg.message == WM_QUIT;
        return 0;
    }, nullptr), 1);
    game.Wait();
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(quitKept, 1);
}

// The common palette's entries are held to the same rules where a stage can bring them into play:
// its summons, items got, shots' and blocks' items name them, and so on through what those name.
// An entry that no stage names is never read: the game's other stages load as before.
TEST_F(StageLoadTest, AStageThatCanBringADamagedCommonEntryIntoPlayIsRefused) {
    // Kinds in the flow's numbering. The cases mix flows and items, so the next constants give the
    // item's numbers for the same commands, 15 lower: 25 becomes 10, 24 becomes 9, 35 becomes 20
    // and 38 becomes 23.
    constexpr uint8_t WAIT = 1, SHOT = 11, SUMMON_BLOCK = 13, SUMMON_CHARA = 14, SUMMON_ITEM = 15, GET_ITEM = 25,
                      GRAPHIC = 26, SOUND = 35, ARRANGE = 38, LOOP = 39;
    constexpr uint8_t ITEM_CHANGE_FLOW = 1, ITEM_GET_ITEM = GET_ITEM - 15, ITEM_VANISH = 24 - 15,
                      ITEM_SOUND = SOUND - 15, ITEM_ARRANGE = ARRANGE - 15;
    constexpr uint8_t STAGE_START = 25;
    constexpr uint8_t COMMON_SUMMONS = 0, STAGE_SUMMONS = 1;
    constexpr int8_t COMMON_ITEMS = 1;
    // Common characters: 1 sound, 2 of side 127, 3 running a flow of group 127, 4 summoning 2, 5 of
    // side 127 moved by a player (no summon brings one), 6 summoning 1 with the entry arranged by a
    // variable first, 7 drawn as dedicated bitmap 0 by a graphic change of kind 260. Items: 1
    // vanishing the characters of side 8, 2 changing the taker's flows to one that summons character
    // 2. Blocks: 1 appearing on stage variable 1000, 2 running item 1.
    auto summon = [](uint8_t kind, uint8_t palette, int16_t entry) {
        // Palette and entry are captured by value for the function that fills in the shot data.
        return TestShotCommand(kind, [=](cEdShot& d) {
            d.m_nPalette = palette;
            d.m_nPaletteEntry = entry;
        });
    };
    // The next character summon takes its entry from stage variable 1.
    const cCmdRecord arrangeEntry = TestCommand(ARRANGE, {SUMMON_CHARA, 0, 0, 1, 1});
    struct CommonInPlace {
        // The copy is taken when inPlace is created, before the palette is changed, and the
        // destructor puts it back however the test ends. No reset by hand is needed after the
        // loop.
        cPalette saved = g_CommonPalette;
        ~CommonInPlace() { g_CommonPalette = saved; }
    } inPlace;
    cPalette& common = g_CommonPalette;
    // Starts from an empty palette, so that the entries set below are the only ones a case can
    // reach.
    common = cPalette();
    cCharaTemplate chara;
    // Eight copies of a plain character, numbers 0 to 7. Entries 0 and 1 stay unchanged and serve
    // as the good ones.
    common.m_vChara.assign(8, chara);
    common.m_vChara[2].m_cSide = 127;
    AddAlwaysFlow(common.m_vChara[3], {}).m_nGroup = 127;
    // Entry 4 has nothing wrong in itself; it fails through the character it summons, so the check
    // has to follow one entry to the next.
    AddAlwaysFlow(common.m_vChara[4], {summon(SUMMON_CHARA, COMMON_SUMMONS, 2)});
    common.m_vChara[5].m_cSide = 127;
    common.m_vChara[5].m_cOperator = OPERATOR_PLAYER;
    // The summon names the good entry 1, but the arrange before it can turn that into another
    // number at run time, including that of a damaged entry.
    AddAlwaysFlow(common.m_vChara[6], {arrangeEntry, summon(SUMMON_CHARA, COMMON_SUMMONS, 1)});
    AddAlwaysFlow(common.m_vChara[7], {TestCommand(GRAPHIC, {260, 0})});
    common.m_vItem.assign(3, cItemData());
    common.m_vItem[1].m_vItemCmd.assign(1, TestCommand(ITEM_VANISH, {0, 8}, true));
    cCmdRecord change = TestCommand(ITEM_CHANGE_FLOW, {}, true);
    // A template used only to build a flow; its flow list is copied into the item's command just
    // below.
    cCharaTemplate changed;
    AddAlwaysFlow(changed, {summon(SUMMON_CHARA, COMMON_SUMMONS, 2)});
    change.m_vFlow = changed.m_vFlow;
    common.m_vItem[2].m_vItemCmd.assign(1, change);
    common.m_vBlock.assign(3, cBlockData());
    cCond stageVar1000;
    stageVar1000.m_nKind = 2;
    // Stage variables end at 999, so this condition reads one past the last.
    stageVar1000.m_nLeftVar = 1000;
    common.m_vBlock[1].m_vCond.assign(1, stageVar1000);
    // The block itself is valid and fails only through its item, which makes two steps from the
    // summon to the damage.
    common.m_vBlock[2].m_cItemPalette = COMMON_ITEMS;
    common.m_vBlock[2].m_sItemNo = 1;

    auto heroFlow = [](cStageData& s, const std::vector<cCmdRecord>& cmds) {
        // A call adds one more flow and leaves the earlier ones. Cases that call it twice use this
        // to put an arrange and a summon into separate flows.
        AddAlwaysFlow(s.m_vPlacedChara[0], cmds);
    };
    // The next item command run on the hero that gets an item takes its entry from stage variable 1.
    const cCmdRecord itemArrangeGot = TestCommand(ITEM_ARRANGE, {GET_ITEM, 0, 0, 1, 1}, true);
    // The two commands after it run twice.
    const cCmdRecord twice = TestCommand(LOOP, {2, 2});
    const cCmdRecord commonSummon1 = summon(SUMMON_CHARA, COMMON_SUMMONS, 1);
    cCmdRecord tenthWait = TestCommand(WAIT);
    // Time is counted in tenths of a second: 1 here, and 10 for the arrange that goes on for a
    // second.
    tenthWait.m_nTimeBase = 1;
    // The arrange of the summon's entry, running beside the commands after it for a second.
    cCmdRecord arrangeRunningOn = arrangeEntry;
    // The mark lets the commands after it start while this one still runs, and it then goes on
    // changing commands. An arrange without the mark is used up by the first command that follows.
    arrangeRunningOn.m_bSimultaneous = 1;
    arrangeRunningOn.m_nTimeBase = 10;
    // The next command that gets an item takes its entry from stage variable 1.
    const cCmdRecord arrangeGot = TestCommand(ARRANGE, {GET_ITEM, 0, 0, 1, 1});
    const cCmdRecord getCommon0 = TestCommand(GET_ITEM, {0, 0});
    // A stage-start flow, which runs at once only its commands above kind 15 marked to run with the
    // next; with `atOnce` every command is marked.
    auto atStageStart = [](cStageData& s, std::vector<cCmdRecord> cmds, bool atOnce) {
        // Without atOnce the marks that the commands came with are kept. One case needs that: its
        // get is marked and its arrange is not.
        for (cCmdRecord& c : cmds) c.m_bSimultaneous = atOnce ? 1 : c.m_bSimultaneous;
        // The helper makes a flow that runs all the time; changing the trigger turns it into one
        // for the start of the stage.
        AddAlwaysFlow(s.m_vPlacedChara[0], cmds).m_nTrigger = STAGE_START;
    };
    auto simultaneous = [](cCmdRecord c) {
        c.m_bSimultaneous = 1;
        return c;
    };
    const cCmdRecord itemSound = TestCommand(ITEM_SOUND, {0}, true);
    const cCmdRecord itemGetCommon0 = TestCommand(ITEM_GET_ITEM, {0, 0}, true);
    auto placedItemRuns = [](cStageData& s, const std::vector<cCmdRecord>& cmds) {
        // Replaces the sample's own commands instead of adding to them, because these cases depend
        // on which command is first and which is last in the list.
        s.m_vPlacedItem[0].m_vItemCmd.assign(cmds.begin(), cmds.end());
    };
    struct Case {
        const char* what;
        std::function<void(cStageData&)> change;
        int loads;
    };
    // A case fails if a damaged common entry can be reached, even when the number written in the
    // command is a good one. An arrange of the entry therefore refuses a common summon of
    // character 1, since the variable could name character 2. The same arrange is harmless for a
    // stage summon, whose list holds no damaged entry. The cases after that settle which command
    // an arrange really changes.
    const Case kCases[] = {
        {"no command names a common entry", [](cStageData&) {}, 1},
        {"summons common character 1", [&](cStageData& s) { heroFlow(s, {summon(SUMMON_CHARA, COMMON_SUMMONS, 1)}); }, 1},
        {"summons common character 2, of side 127",
         [&](cStageData& s) { heroFlow(s, {summon(SUMMON_CHARA, COMMON_SUMMONS, 2)}); }, 0},
        {"summons common character 3, with a flow of group 127",
         [&](cStageData& s) { heroFlow(s, {summon(SUMMON_CHARA, COMMON_SUMMONS, 3)}); }, 0},
        // Any palette number but the stage's takes the common palette.
        {"summons character 2 of palette 2", [&](cStageData& s) { heroFlow(s, {summon(SUMMON_CHARA, 2, 2)}); }, 0},
        {"summons stage character 2", [&](cStageData& s) { heroFlow(s, {summon(SUMMON_CHARA, STAGE_SUMMONS, 2)}); }, 1},
        {"an enemy summons common character 2",
         [&](cStageData& s) { AddAlwaysFlow(s.m_vPlacedChara[1], {summon(SUMMON_CHARA, COMMON_SUMMONS, 2)}); }, 0},
        {"a stage palette character summons common character 2",
         [&](cStageData& s) { AddAlwaysFlow(s.m_Palette.m_vChara[2], {summon(SUMMON_CHARA, COMMON_SUMMONS, 2)}); }, 0},
        {"summons common character 4, which summons 2",
         [&](cStageData& s) { heroFlow(s, {summon(SUMMON_CHARA, COMMON_SUMMONS, 4)}); }, 0},
        {"summons common character 5, which no summon brings",
         [&](cStageData& s) { heroFlow(s, {summon(SUMMON_CHARA, COMMON_SUMMONS, 5)}); }, 1},
        {"summons common item 1", [&](cStageData& s) { heroFlow(s, {summon(SUMMON_ITEM, COMMON_SUMMONS, 1)}); }, 0},
        {"summons common block 1", [&](cStageData& s) { heroFlow(s, {summon(SUMMON_BLOCK, COMMON_SUMMONS, 1)}); }, 0},
        {"summons common block 2, whose item is 1",
         [&](cStageData& s) { heroFlow(s, {summon(SUMMON_BLOCK, COMMON_SUMMONS, 2)}); }, 0},
        {"gets common item 1", [&](cStageData& s) { heroFlow(s, {TestCommand(GET_ITEM, {0, 1})}); }, 0},
        {"gets stage item 1", [&](cStageData& s) { heroFlow(s, {TestCommand(GET_ITEM, {1, 1})}); }, 1},
        {"a placed item gets common item 2, which summons 2",
         [&](cStageData& s) { s.m_vPlacedItem[0].m_vItemCmd.push_back(TestCommand(ITEM_GET_ITEM, {0, 2}, true)); }, 0},
        {"a shot leaves common item 1",
         [&](cStageData& s) {
             heroFlow(s, {TestShotCommand(SHOT, [=](cEdShot& d) {
                          // The item a shot leaves is named by a source and a number, so it opens
                          // the same way to common item 1 as a summon or a get does.
                          d.m_nItemSource = COMMON_ITEMS;
                          d.m_nItemNo = 1;
                      })});
         }, 0},
        // The placed blocks take it from their stage palette entry.
        {"the stage's ground block runs common item 1",
         [&](cStageData& s) {
             // Block 1 is the ground entry of the stage palette: the bad item reaches the placed
             // blocks without any command naming it.
             s.m_Palette.m_vBlock[1].m_cItemPalette = COMMON_ITEMS;
             s.m_Palette.m_vBlock[1].m_sItemNo = 1;
         }, 0},
        {"a character not present from the start summons common character 2",
         [&](cStageData& s) {
             // The character does not enter the play, so the flow added below does not run and the
             // common entry it names is out of reach.
             s.m_vPlacedChara[1].m_cAttrI = 0;
             AddAlwaysFlow(s.m_vPlacedChara[1], {summon(SUMMON_CHARA, COMMON_SUMMONS, 2)});
         }, 1},
        // The arranged entry can be any of the list.
        {"an arrange of a common summon's entry",
         [&](cStageData& s) { heroFlow(s, {arrangeEntry, summon(SUMMON_CHARA, COMMON_SUMMONS, 1)}); }, 0},
        {"an arrange of a stage summon's entry",
         [&](cStageData& s) { heroFlow(s, {arrangeEntry, summon(SUMMON_CHARA, STAGE_SUMMONS, 1)}); }, 1},
        // An arrange reaches only the commands after it in its own flow, or after a loop that
        // repeats it; an item's, only item commands.
        {"an arrange after the common summon", [&](cStageData& s) { heroFlow(s, {commonSummon1, arrangeEntry}); }, 1},
        {"an arrange in another flow of the summoner",
         [&](cStageData& s) {
             heroFlow(s, {arrangeEntry});
             // The summon stands in a flow of its own, so the arrange in the flow above does not
             // change it and its entry stays 1.
             heroFlow(s, {commonSummon1});
         }, 1},
        {"an enemy's arrange, the hero's common summon",
         [&](cStageData& s) {
             // The same two commands again, now held by different characters.
             AddAlwaysFlow(s.m_vPlacedChara[1], {arrangeEntry});
             heroFlow(s, {commonSummon1});
         }, 1},
        {"a loop that repeats an arrange after the common summon",
         [&](cStageData& s) { heroFlow(s, {twice, commonSummon1, arrangeEntry}); }, 0},
        {"a loop before an arrange after the common summon",
         [&](cStageData& s) { heroFlow(s, {commonSummon1, twice, arrangeEntry, arrangeEntry}); }, 1},
        {"summons common character 6, which arranges its summon's entry first",
         [&](cStageData& s) { heroFlow(s, {summon(SUMMON_CHARA, COMMON_SUMMONS, 6)}); }, 0},
        {"an item's arrange of a summon's entry, the hero's common summon",
         [&](cStageData& s) {
             // The arrange names the summon's kind but is run by an item, whose arranges change
             // item commands alone. The hero's summon keeps its entry.
             s.m_vPlacedItem[0].m_vItemCmd.push_back(TestCommand(ITEM_ARRANGE, {SUMMON_CHARA, 0, 0, 1, 1}, true));
             heroFlow(s, {commonSummon1});
         }, 1},
        {"an item's arrange of a got item's entry, the hero's get of common item 0",
         [&](cStageData& s) {
             s.m_vPlacedItem[0].m_vItemCmd.push_back(itemArrangeGot);
             // This get is the hero's flow command; the arrange above waits for an item command,
             // so the two do not meet.
             heroFlow(s, {TestCommand(GET_ITEM, {0, 0})});
         }, 1},
        // The arrange waits with the hero for its next item command, of whichever item.
        {"an item's arrange of a got item's entry, another item's get of common item 0",
         [&](cStageData& s) {
             s.m_vPlacedItem[0].m_vItemCmd.push_back(itemArrangeGot);
             // Here both belong to items. The arrange stands last in its own list and is still
             // waiting with the hero when he takes this other item, whose first command then gets
             // an entry from the variable.
             s.m_Palette.m_vItem[1].m_vItemCmd.push_back(TestCommand(ITEM_GET_ITEM, {0, 0}, true));
         }, 0},
        {"summons common character 7, which changes its graphic to dedicated bitmap 0 by kind 260",
         [&](cStageData& s) { heroFlow(s, {summon(SUMMON_CHARA, COMMON_SUMMONS, 7)}); }, 0},
        // An arrange changes the next command that starts in its flow, and no other; the arranges
        // before that command all change it.
        {"an arrange, a wait of a tenth, then the common summon",
         [&](cStageData& s) { heroFlow(s, {arrangeEntry, tenthWait, commonSummon1}); }, 1},
        {"an arrange, an arrange of a shot, then the common summon",
         [&](cStageData& s) { heroFlow(s, {arrangeEntry, TestCommand(ARRANGE, {SHOT, 0, 0, 1, 1}), commonSummon1}); }, 0},
        {"an arrange running on beside a wait of a tenth, then the common summon",
         [&](cStageData& s) { heroFlow(s, {arrangeRunningOn, tenthWait, commonSummon1}); }, 0},
        {"a loop repeating a wait before an arrange, a wait, then the common summon",
         [&](cStageData& s) {
             // The loop runs one command twice, so the order is wait, wait, arrange, wait, summon:
             // the last wait uses up the change and the summon keeps entry 1. In the next case two
             // commands are repeated, which gives wait, arrange, wait, arrange, summon, and there
             // the second arrange changes the summon.
             heroFlow(s, {TestCommand(LOOP, {2, 1}), tenthWait, arrangeEntry, tenthWait, commonSummon1});
         }, 1},
        {"a loop repeating a wait and an arrange, then the common summon",
         [&](cStageData& s) { heroFlow(s, {twice, tenthWait, arrangeEntry, commonSummon1}); }, 0},
        {"an arrange, then a get of common item 0", [&](cStageData& s) { heroFlow(s, {arrangeGot, getCommon0}); }, 0},
        // A stage-start flow runs at once only the commands above kind 15 marked to run with the next.
        {"at the stage's start, an arrange, a wait, then a get of common item 0",
         [&](cStageData& s) { atStageStart(s, {arrangeGot, tenthWait, getCommon0}, true); }, 0},
        {"at the stage's start, an arrange, a sound, then a get of common item 0",
         [&](cStageData& s) { atStageStart(s, {arrangeGot, TestCommand(SOUND, {0}), getCommon0}, true); }, 1},
        {"at the stage's start, an arrange not run at once, then a get of common item 0",
         [&](cStageData& s) { atStageStart(s, {arrangeGot, simultaneous(getCommon0)}, false); }, 1},
        // An item's arrange changes the next command that its list runs; one left last in its list
        // (or first, on a hero whose HP is gone: the list ends after it) waits with the hero for the
        // first command of a list, or the first after a get of an item.
        {"an item's arrange of a got item's entry, then its get of common item 0",
         [&](cStageData& s) { placedItemRuns(s, {itemArrangeGot, itemGetCommon0}); }, 0},
        {"an item's arrange, a sound, then its get of common item 0",
         [&](cStageData& s) { placedItemRuns(s, {itemArrangeGot, itemSound, itemGetCommon0}); }, 1},
        {"an item's arrange before a sound, another item's get of common item 0 after a sound",
         [&](cStageData& s) {
             placedItemRuns(s, {itemArrangeGot, itemSound});
             // On a hero without HP the first list ends after its arrange, which then waits. This
             // list opens with a sound that takes the change, so the get behind it keeps its entry
             // 0.
             s.m_Palette.m_vItem[1].m_vItemCmd.assign({itemSound, itemGetCommon0});
         }, 1},
        {"an item's first arrange before a sound, another item's get of common item 0 first",
         [&](cStageData& s) {
             placedItemRuns(s, {itemArrangeGot, itemSound});
             // With the get in first place, nothing stands between it and the waiting arrange, and
             // its entry can become any of the list.
             s.m_Palette.m_vItem[1].m_vItemCmd.assign({itemGetCommon0});
         }, 0},
        {"an item's get of common item 0 after its get of an item whose arrange is left last",
         [&](cStageData& s) {
             // The order is sound, get of stage item 1, that item's own sound and arrange, and
             // then the get of common item 0. The arrange was left last in the inner list, so it
             // changes the first command after the return to this one.
             placedItemRuns(s, {itemSound, TestCommand(ITEM_GET_ITEM, {1, 1}, true), itemGetCommon0});
             s.m_Palette.m_vItem[1].m_vItemCmd.assign({itemSound, itemArrangeGot});
         }, 0},
        {"an arrange of a common summon's lifetime",
         [&](cStageData& s) {
             // Row 1 is the lifetime, where row 0 in the other arranges is the entry. The summon
             // still brings common character 1, which is a good one.
             heroFlow(s, {TestCommand(ARRANGE, {SUMMON_CHARA, 1, 0, 1, 1}), summon(SUMMON_CHARA, COMMON_SUMMONS, 1)});
         }, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // The common palette is the same for the whole loop; a case changes only the stage, which
        // is written and loaded anew.
        ExpectLoadedOrRefused(c.change, c.loads);
    }
}

}  // namespace

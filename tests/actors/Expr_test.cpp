/*
 * Runs short code texts through RunCode with m_actor as the acting character and checks what they
 * leave behind: character values, common, stage and flow variables, the message box and the
 * request to close. A large table covers the language itself, and separate tests cover gauges,
 * random numbers, system values, nesting depth and screen positions. The fixture's starting values
 * (v1 3, v2 8, v3 -1, HP 50 of 100) enter many expected results, so changing them there changes
 * the answers here.
 */
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "ExprTestEnv.h"
#include "actors/Status.h"

namespace {

// Every case starts from the fixture's state (ExprTest::ResetState).
struct Case {
    const char* code;
    int result;                 // RunCode's
    const char* message;        // the box shown, "" for none
    bool boundsReport;          // a bad index was reported (the close request)
    // Names that State() knows, with their expected values; an unknown name fails the test instead
    // of passing as 0.
    std::vector<std::pair<const char*, int32_t>> after;
};

// Right sides are worked out before anything is stored, so "v1 = 5 v2 = v1" gives v2 the old 3. An
// error while working them out, such as a division by 0, therefore stores nothing, whereas a bad
// target stops the storing midway and "v1 = 9 5 = 1" keeps the 9. Operators need blanks: "1+2"
// reads as 1. Literals saturate at 2147483647, products wrap in 32 bits, and variables are held
// within 999999 either way.
const Case kCases[] = {
    {"hp = hp - 10", 1, "", false, {{"hp", 40}}},
    {"hp = hp - 80", 1, "", false, {{"hp", 0}, {"checkHp", 0}}},
    {"tg1.hp = 0", 1, "", false, {{"tg.hp", 0}, {"checkHp", 1}}},
    {"tg.hp = tg.hp + 100", 1, "", false, {{"tg.hp", 30}, {"checkHp", 0}}},
    {"v1 = ( 3 + 4 ) * 2", 1, "", false, {{"v1", 14}}},
    {"v1 = (3) * (v2)", 1, "", false, {{"v1", 24}}},
    {"v1 = ( 0 - 5 ) * 2", 1, "", false, {{"v1", -10}}},
    {"v1 = ((( 2 )))", 1, "", false, {{"v1", 2}}},
    {"v1 = ( )", 1, "", false, {{"v1", 0}}},
    {"", 1, "", false, {{"v1", 3}}},
    {"v1 = rand(1)", 0, "関数 rand の引数が不正です！", false, {{"v1", 3}}},
    {"v1 = rand(1,,)", 0, "関数 rand の引数が不正です！", false, {{"v1", 3}}},
    {"v1 = rand(1,2,3)", 0, "関数 rand の引数が不正です！", false, {{"v1", 3}}},
    {"v1 = rand(4,4)", 1, "", false, {{"v1", 4}}},
    {"v1 = rand( ( 2 + 2 ) , rand(4,4) )", 1, "", false, {{"v1", 4}}},
    {"v1 = rand(1,2", 0, "関数 rand で\")\"が見つかりません！", false, {{"v1", 3}}},
    {"v1 = ( 1 + 2", 0, "\")\"が見つかりません！", false, {{"v1", 3}}},
    {"C3 = 1000000", 1, "", false, {{"C3", 999999}}},
    {"S5 = 0 - 7", 1, "", false, {{"S5", -7}}},
    {"fA = 3 fB = fA + 1", 1, "", false, {{"fA", 3}, {"fB", 1}}},
    {"rA = 5 v1 = rB", 1, "", false, {{"fA", 5}, {"v1", 0}}},
    {"v1 = 7 / 0", 0, "0除算が行われました！(v1 = 7 / 0)", false, {{"v1", 3}}},
    {"v1 = 7 % 0", 0, "0除算が行われました！(v1 = 7 % 0)", false, {{"v1", 3}}},
    {"v1 = foo.hp", 0, "オブジェクト \"foo.\" が認識できません！", false, {{"v1", 3}}},
    {"v1 = 1.5", 0, "オブジェクト \"1.\" が認識できません！", false, {{"v1", 3}}},
    {"v1 = 2 * 3 + 4", 1, "", false, {{"v1", 10}}},
    {"v1 = 5 v2 = v1", 1, "", false, {{"v1", 5}, {"v2", 3}}},
    {"v1 = v2 = 3", 0, "代入先が不正です！", false, {{"v1", 8}, {"v2", 8}}},
    {"v1 = 9 5 = 1", 0, "代入先が不正です！", false, {{"v1", 9}}},
    {"v1 = 4\r\n\tv2 = v1 + 1\n", 1, "", false, {{"v1", 4}, {"v2", 4}}},
    {"v1 = 1+2", 1, "", false, {{"v1", 1}}},
    {"v1 = -12abc", 1, "", false, {{"v1", -12}}},
    {"v1 = 99999999999 / 100000", 1, "", false, {{"v1", 21474}}},
    {"v1 = 1 + + 2", 0, "式が不正です！(v1 = 1 + + 2)", false, {{"v1", 3}}},
    {"v1 = sys.hp", 0, "式が不正です！(v1 = sys.hp)", false, {{"v1", 3}}},
    {"v1 = sys.C3 + sys.life + sys.5", 1, "", false, {{"v1", 8}}},
    {"tg3.hp = 1", 0, "", false, {{"v1", 3}}},
    {"v1 = 5 +", 1, "", true, {{"v1", 8}}},
    {"+ 5", 1, "", true, {{"v1", 3}}},
    {"v1 = 1073741824 * 2 / v3", 1, "", false, {{"v1", -999999}}},
    {"v1 = 1073741824 * 2 % v3", 1, "", false, {{"v1", 0}}},
    {"v1 = 1073741824 * 4", 1, "", false, {{"v1", 0}}},
    {"mhp = 10", 1, "", false, {{"mhp", 10}, {"hp", 10}}},
    {"mhp = 0", 1, "", false, {{"mhp", 1}, {"hp", 1}}},
    {"cid = 300", 1, "", false, {{"cid", 99}}},
    {"life = life + 1", 1, "", false, {{"life", 4}}},
    {"life = 200", 1, "", false, {{"life", 99}}},
    {"C2000 = 5", 1, "", true, {{"v1", 3}}},
};

TEST_F(ExprTest, TableOfTexts) {
    for (const Case& c : kCases) {
        // Texts change variables and may raise the close request, so each row needs the starting
        // state back.
        ResetState();
        EXPECT_EQ(RunCode(c.code, &m_actor), c.result) << c.code;
        EXPECT_EQ(Message(), c.message) << c.code;
        // Message() returns the last box only, so the count is what catches a text that shows
        // several.
        EXPECT_LE(m_messages.size(), 1u) << c.code;
        EXPECT_EQ(g_bClosing.load() != 0, c.boundsReport) << c.code;
        for (const auto& [name, value] : c.after) EXPECT_EQ(State(name), value) << c.code << " : " << name;
    }
}

TEST_F(ExprTest, HpAndSpChangesShowTheirGauge) {
    // HP falls from 50 to 40 of 100 on a scale of 50: length 20, change 5. SP rises from 10 to 15
    // of 20, giving -5 * 50 / 20 = -12.5, as a gain counts negative.
    ASSERT_EQ(RunCode("hp = hp - 10 sp = sp + 5", &m_actor), 1);
    EXPECT_EQ(m_actor.m_HpGauge.m_nTimer, 120);
    EXPECT_EQ(m_actor.m_HpGauge.m_nLength, 40 * 50 / 100);
    EXPECT_DOUBLE_EQ(m_actor.m_HpGauge.m_dChange, 10 * 50.0 / 100) << "positive after a loss";
    EXPECT_EQ(m_actor.m_SpGauge.m_nTimer, 120);
    EXPECT_DOUBLE_EQ(m_actor.m_SpGauge.m_dChange, -5 * 50.0 / 20) << "negative after a gain";

    // A change of the maximum shows nothing, nor does a code that fails.
    ResetState();
    // HP drops from 50 to 30 here as well, yet the change of the maximum in the same text keeps
    // the gauge hidden.
    ASSERT_EQ(RunCode("mhp = 40 hp = 30", &m_actor), 1);
    EXPECT_EQ(m_actor.m_HpGauge.m_nTimer, 0);
    ASSERT_EQ(RunCode("hp = 5 v1 = 1 / 0", &m_actor), 0);
    EXPECT_EQ(m_actor.m_HpGauge.m_nTimer, 0);
}

TEST_F(ExprTest, RandStaysWithinItsBoundsEitherWayRound) {
    // Index 0 is unused. If the six values are equally likely, missing a given one in 200 draws
    // has a chance of about 1 in 10 to the 15th or less. The range checks use ASSERT because v
    // then indexes the array.
    bool seen[7] = {};
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(RunCode(i % 2 ? "v1 = rand(1,6)" : "v1 = rand(6,1)", &m_actor), 1);
        const int32_t v = m_actor.m_vVars[1];
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        seen[v] = true;
    }
    for (int v = 1; v <= 6; ++v) EXPECT_TRUE(seen[v]) << v;
}

TEST_F(ExprTest, UnlimitedLivesReadAsOneHundredAndStayUnlimited) {
    g_SaveData.m_nLives = LIVES_UNLIMITED;
    // The assignment of 5 is accepted but has no effect, so the text still returns 1 and the
    // unlimited marker survives.
    ASSERT_EQ(RunCode("v1 = life life = 5", &m_actor), 1);
    EXPECT_EQ(m_actor.m_vVars[1], 100);
    EXPECT_EQ(g_SaveData.m_nLives, LIVES_UNLIMITED);
    g_SystemData.m_bSwitch819 = 1;
    ASSERT_EQ(RunCode("v1 = life", &m_actor), 1);
    g_SystemData.m_bSwitch819 = 0;
    EXPECT_EQ(m_actor.m_vVars[1], 0);
}

TEST_F(ExprTest, TheOldPrecedenceSwitchLeavesTheRightOperandBehind) {
    g_SystemData.m_bSwitch752 = 1;
    // With the switch on, 2 * 3 is stored as 6 and the 4 is not added; the table expects 10 for
    // the same text. EXPECT lets a failure go on to the line that turns the switch off.
    EXPECT_EQ(RunCode("v1 = 2 * 3 + 4", &m_actor), 1);
    g_SystemData.m_bSwitch752 = 0;
    EXPECT_EQ(m_actor.m_vVars[1], 6);
}

TEST_F(ExprTest, SystemValuesAndOtherCharacters) {
    Play().m_nTimeLeft = 100;
    g_SaveData.m_nScore = 10;
    ASSERT_EQ(RunCode("time = time + 2000 score = score - 50", &m_actor), 1);
    EXPECT_EQ(Play().m_nTimeLeft, 999);
    EXPECT_EQ(g_SaveData.m_nScore, 0);
    // Without a hero pl names nobody, like an empty target slot: the code stops without a message.
    EXPECT_EQ(RunCode("v1 = 1 pl.v1 = 1", &m_actor), 0);
    // The assignment to v1 comes first in the text but is not stored, because the missing
    // character stops the code before any storing begins.
    EXPECT_EQ(m_actor.m_vVars[1], 3);
    EXPECT_TRUE(m_messages.empty());

    const int32_t savedSpeed = g_StageData.m_nAutoScrollX;
    const int32_t savedMode = g_StageData.m_nScrollModeX;
    g_StageData.m_nScrollModeX = 1;
    // The speed is cut from 1000 to 480, and the running scroll gets a tenth of it, 48, along with
    // its automatic flag, so the change acts at once.
    ASSERT_EQ(RunCode("scrlx = 1000", &m_actor), 1);
    EXPECT_EQ(g_StageData.m_nAutoScrollX, 480);
    EXPECT_EQ(Play().m_ScrollX.m_bAutoScroll, 1);
    EXPECT_DOUBLE_EQ(Play().m_ScrollX.m_dAutoSpeed, 48.0);
    g_StageData.m_nAutoScrollX = savedSpeed;
    g_StageData.m_nScrollModeX = savedMode;
}

TEST_F(ExprTest, DeepGroupsAreAnErrorNotAnOverflow) {
    const auto nested = [](int depth) { return "v1 = " + std::string(depth, '(') + "7" + std::string(depth, ')'); };
    // The limit itself is still allowed and one level more is refused, so the boundary is tested
    // from both sides.
    EXPECT_EQ(RunCode(nested(EXPR_MAX_DEPTH), &m_actor), 1);
    EXPECT_EQ(m_actor.m_vVars[1], 7);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(RunCode(nested(EXPR_MAX_DEPTH + 1), &m_actor), 0);
    ASSERT_EQ(m_messages.size(), 1u);
    // Finding the text at position 0 checks the start of the message only, since the rest quotes
    // the long code.
    EXPECT_EQ(m_messages[0].rfind("式が不正です！(", 0), 0u);
}

TEST_F(ExprTest, MidStrCutsLikeTheSubstringOfTheGame) {
    struct Cut { int start, length; const char* out; };
    const Cut kCuts[] = {{0, 3, "abc"}, {2, -1, "cdef"}, {-2, 4, "ab"}, {-5, 3, ""},
                         {4, 10, "ef"}, {6, 1, ""}, {9, 2, ""}, {-1, -1, "abcdef"}};
    // A negative start still uses up length: -2 with length 4 covers positions -2 to 1, which
    // leaves "ab". A length of -1 runs to the end, and a start at or past the end gives an empty
    // text.
    for (const Cut& c : kCuts) EXPECT_EQ(MidStr("abcdef", c.start, c.length), c.out) << c.start << "," << c.length;
}

TEST_F(ExprTest, ScreenXMovesTheCharacterItsCentreThere) {
    // The camera stands 400 dots into the map, so screen X 320 lies inside the stage.
    Play().m_ScrollX.m_dPos = 400;
    // Screen 320 with the camera at 400 means 720 on the map. Reading the position back in screen
    // terms must return the 320 that was set.
    ASSERT_EQ(RunCode("x_scr = 320", &m_actor), 1);
    int32_t x = 0;
    ASSERT_TRUE(GetCharaPosX(x, &m_actor, 2, &m_actor));
    EXPECT_EQ(x, 320);
}

}  // namespace

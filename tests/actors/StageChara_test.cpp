// Stage characters: activation by range, group and rule; the jump command under the behaviour
// switches; block-character boxes; the carried item's marker; and the placed items' animation.
#include <gtest/gtest.h>

#include <vector>

#include "ActorTestEnv.h"
#include "actors/Hero.h"
#include "actors/StageChara.h"
#include "scenes/MapCell.h"

namespace {

// The two switches and the scroll position are globals that outlive a test, so SetUp saves the
// switches, then gives each test the same start with both at 0, and TearDown puts the saved values
// back.
class StageCharaTest : public ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        m_saved749 = g_SystemData.m_bSwitch749;
        m_saved845 = g_SystemData.m_bSwitch845B;
        g_SystemData.m_bSwitch749 = g_SystemData.m_bSwitch845B = 0;
        // The camera shows x 640..1279, y 640..1119.
        Play().m_ScrollX.m_dPos = 640;
        Play().m_ScrollY.m_dPos = 640;
    }
    void TearDown() override {
        g_SystemData.m_bSwitch749 = m_saved749;
        g_SystemData.m_bSwitch845B = m_saved845;
        ActorTest::TearDown();
    }

    // A standing walking character with the given range and rule, its top-left at (x, y).
    static void Make(cStageChara& c, int range, int rule, double x, double y, int group = -1) {
        cCharaTemplate def;
        def.m_cFlying = 0;
        // Ranges 0 to 3 stand for both axes, x alone, y alone and no axis, as the first test's
        // table shows.
        def.m_cAttrJ = static_cast<int8_t>(range);
        def.m_cAttrK = static_cast<int8_t>(rule);
        // A negative group leaves the group fields of the template at their defaults.
        if (group >= 0) {
            def.m_cAppearGroupOn = 1;
            def.m_sAppearGroup = static_cast<int16_t>(group);
        }
        c.InitFromTemplate(1, &def, nullptr, x, y, 0, nullptr);
        // A character that is awake and falling stays awake out of range, so one left in the air
        // would spoil the tests that move it out of the view.
        c.m_bFalling = 0;  // standing
        MoveTo(c, x, y);
    }
    // Writes the position straight into the fields, with no speed or move step involved, and then
    // runs both adjust calls.
    static void MoveTo(cStageChara& c, double x, double y) {
        c.m_dX = x;
        c.m_dY = y;
        c.AdjustX();
        c.AdjustY();
    }
    // Runs both phases of one sub-step for a single character and returns 1 if it is awake.
    // Characters that share a group can't be tested through it, since the range tests of the whole
    // group have to come before the first TryActivate.
    static int Wake(cStageChara& c, ActivationFlags& groups) {
        c.ActivateIfVisible(groups);
        return c.TryActivate(groups);
    }

    int32_t m_saved749 = 0, m_saved845 = 0;
};

// The four places cover each mix of axes: (900, 800) is in view on both, (900, 100) in x alone,
// (100, 800) in y alone and (100, 100) on neither. Range 3 therefore has to wake even at the last
// of them.
TEST_F(StageCharaTest, EachRangeSettingLeavesOutItsAxes) {
    struct Case {
        int range;
        double x, y;
        int inRange;
    };
    const Case kCases[] = {
        {0, 900, 800, 1},   {0, 900, 100, 0},  {0, 100, 800, 0},
        {1, 900, 100, 1},   {1, 100, 800, 0},   // x only: far above, within the screen's x span
        {2, 100, 800, 1},   {2, 900, 100, 0},
        {3, 100, 100, 1},
    };
    for (const Case& c : kCases) {
        cStageChara s;
        Make(s, c.range, 0, c.x, c.y);
        // Fresh flags for each case, so that nothing set by an earlier character can wake this
        // one.
        ActivationFlags groups{};
        EXPECT_EQ(Wake(s, groups), c.inRange) << c.range << " " << c.x << " " << c.y;
        EXPECT_EQ(s.m_bActivated, c.inRange);
    }
}

// Near and far share group 3 while just near is in view; alone has the same place as far but group
// 4, which nobody in view belongs to.
TEST_F(StageCharaTest, AGroupWakesTogetherAndRuleOneStaysAwake) {
    cStageChara near, far, alone;
    Make(near, 0, 0, 900, 800, 3);
    Make(far, 0, 0, 100, 100, 3);
    Make(alone, 0, 0, 100, 100, 4);
    ActivationFlags groups{};
    // Every range test of the sub-step runs before the first wake-up.
    for (cStageChara* c : {&far, &near, &alone}) c->ActivateIfVisible(groups);
    // The far one is asked first on purpose: it wakes through the flag its group got from near's
    // range test, not because near is already awake.
    EXPECT_EQ(far.TryActivate(groups), 1);
    EXPECT_EQ(near.TryActivate(groups), 1);
    EXPECT_EQ(alone.TryActivate(groups), 0);

    for (int rule : {0, 1, 2}) {
        cStageChara c;
        Make(c, 0, rule, 900, 800);
        ActivationFlags g{};
        ASSERT_EQ(Wake(c, g), 1);
        MoveTo(c, 100, 100);
        // The flags are emptied as for a new sub-step, so the second answer rests on the
        // character's own range and rule.
        g.fill(0);
        // Out of range again, rules 0 and 2 fall asleep and rule 1 stays awake.
        EXPECT_EQ(Wake(c, g), rule == 1 ? 1 : 0) << rule;
    }
}

// The steps build on one another: being awake carries over from call to call, and a rise or a fall
// merely prolongs it. At (900, 100) the character is above the view, which range 0 does not
// accept.
TEST_F(StageCharaTest, AJumpOutOfRangeActsUntilTheLanding) {
    cStageChara c;
    Make(c, 0, 0, 900, 800);
    ActivationFlags g{};
    ASSERT_EQ(Wake(c, g), 1);
    MoveTo(c, 900, 100);
    c.m_bJumpRise = 1;
    EXPECT_EQ(Wake(c, g), 1) << "rising";
    c.m_bJumpRise = 0;
    c.m_bFalling = 1;
    EXPECT_EQ(Wake(c, g), 1) << "falling after a wake-up";
    c.m_bFalling = 0;
    EXPECT_EQ(Wake(c, g), 0) << "landed out of range";

    cStageChara asleep;
    Make(asleep, 0, 0, 900, 100);
    asleep.m_bFalling = 1;
    EXPECT_EQ(Wake(asleep, g), 0) << "falling never woke a character that was not awake";
}

// Runs the jump command for up to 12 sub-steps per case and checks both outcomes: a jump that
// takes off, and one that is held back and either gives up or keeps waiting.
TEST_F(StageCharaTest, TheJumpCommandUnderEachSwitchCombination) {
    struct Case {
        int sw749, sw845B;
        int jumpRise, airSteps;
        bool jumps;
    };
    // With both switches at 0 a rise in progress blocks the jump. Either switch on its own lets a
    // rising character jump again. With 845B set, 3 steps spent in the air block it, whether 749
    // is set or not.
    const Case kCases[] = {
        {0, 0, 0, 0, true},  {0, 0, 1, 0, false}, {0, 1, 1, 0, true}, {0, 1, 0, 3, false},
        {1, 0, 1, 0, true},  {1, 1, 0, 3, false},
    };
    SetLevel(2);
    for (const Case& c : kCases) {
        g_SystemData.m_bSwitch749 = c.sw749;
        g_SystemData.m_bSwitch845B = c.sw845B;
        cStageChara s;
        Make(s, 0, 0, 900, 800);
        s.m_bJumpRise = c.jumpRise;
        s.m_nAirSteps = c.airSteps;
        // Riding starts at 1 to show that a take-off ends the ride while a blocked jump leaves it
        // alone.
        s.m_bRiding = 1;
        cCmdRecord cmd;
        cCmdRun run;
        run.m_pCmd = &cmd;
        run.m_dSpeed = -5;
        run.m_nRemaining = 100;
        // Sub-steps as the command runs them: its tick advances after each call.
        for (int tick = 0; tick < 12; ++tick) {
            run.m_nTick = tick;
            s.Jump(run);
            // Leaving the loop here keeps the tick of the deciding call in the run, which the
            // check for tick 8 below depends on.
            if (s.m_dSpeedY != 0 || run.m_nRemaining == 0) break;
        }
        const std::string label = std::to_string(c.sw749) + std::to_string(c.sw845B);
        EXPECT_EQ(s.m_dSpeedY, c.jumps ? -5 : 0) << label;
        EXPECT_EQ(s.m_bJumpState, c.jumps ? 1 : 0) << label;
        EXPECT_EQ(s.m_bRiding, c.jumps ? 0 : 1) << label;
        // Giving up also marks the command as started; it stays unstarted just where 749 keeps it
        // waiting.
        EXPECT_EQ(run.m_bStarted, c.jumps || !c.sw749 ? 1 : 0) << label;
        // Without a chance to jump the command gives up after four frames, unless 749 is set.
        if (!c.jumps) {
            EXPECT_EQ(run.m_nRemaining, c.sw749 ? 100 : 0) << label;
        }
        // Four frames end at tick 8, so there are two sub-steps to a frame here. The loop's 12
        // ticks go past that point, which shows that under 749 the command really goes on waiting.
        if (!c.jumps && !c.sw749) {
            EXPECT_EQ(run.m_nTick, 8) << label;
        }
    }
}

TEST_F(StageCharaTest, AStartedJumpEndsItsCommandOnLanding) {
    // Declared before the character, so the pointer to it in m_pFootBlock stays valid for as long
    // as the character lives.
    cMapCell floor;
    floor.m_cHitKind = 1;
    floor.m_cPassSide = 0xFF;
    cStageChara s;
    Make(s, 0, 0, 900, 800);
    s.m_nSide = 1;
    cCmdRecord cmd;
    cCmdRun run;
    run.m_pCmd = &cmd;
    run.m_dSpeed = -5;
    run.m_nRemaining = 100;
    s.Jump(run);
    ASSERT_EQ(run.m_bStarted, 1);
    // No movement step runs in this test, so the flags that the landing has to clear are set by
    // hand.
    s.m_bJumpCommand = s.m_bImpacted = 1;
    s.Jump(run);
    EXPECT_EQ(run.m_nRemaining, 100) << "in the air";
    // A block underfoot is what the next call takes as the landing; the call before it, without
    // one, left the command running.
    s.m_pFootBlock = &floor;
    s.Jump(run);
    EXPECT_EQ(run.m_nRemaining, 0);
    EXPECT_EQ(s.m_bJumpCommand, 0);
    EXPECT_EQ(s.m_bImpacted, 0);
}

// MoveX and MoveY each return a code for their own axis, and 0 when no edge was met. In the cases
// the speed carries the character over an edge: 2 - 5 = -3 is left of 0, and 1598 + 5 = 1603 is
// past 1600.
TEST_F(StageCharaTest, MovementReportsTheMapEdgesInItsOwnCodes) {
    struct Case {
        int flying;
        double x, y, vx, vy;
        int codeX, codeY;
    };
    // The map is 1920 x 1600 dots; the stage proper 320..1599 x 320..1279.
    const Case kCases[] = {
        {0, 2, 800, -5, 0, 4, 0},      // held at the map's left edge
        {1, 900, 2, 0, -5, 0, 8},      // flying, held at the map top
        {1, 900, 1598, 0, 5, 0, 8},    // flying, held at the map bottom
        {0, 900, 1290, 0, 1, 0, 7},    // walking, below the stage proper: fallen out
        {0, 900, 800, 0, 1, 0, 0},
    };
    for (const Case& c : kCases) {
        cStageChara s;
        Make(s, 0, 0, c.x, c.y);
        // Make builds a walking character, so flight has to be set after it.
        s.SetFlying(c.flying);
        s.m_dSpeedX = c.vx;
        s.m_dSpeedY = c.vy;
        EXPECT_EQ(s.MoveX(), c.codeX) << c.flying << " " << c.y;
        EXPECT_EQ(s.MoveY(), c.codeY) << c.flying << " " << c.y;
    }
}

// Unscaled, a block character has an empty body box and a shot box of 32 x 32. Scaled by 3, both
// boxes take the full 32 * 3 = 96 dots, the body box included.
TEST_F(StageCharaTest, ABlockCharactersBoxesFollowItsScale) {
    cCharaTemplate def;
    def.m_cBlockChara = 1;
    cStageChara c;
    c.InitFromTemplate(1, &def, nullptr, 900, 800, 0, nullptr);
    EXPECT_EQ(c.m_nWidth, 32);
    EXPECT_EQ(c.m_BodyBox.m_nWidth, 0);
    EXPECT_EQ(c.m_BodyBox.m_nHeight, 0);
    EXPECT_EQ(c.m_ShotBox.m_nWidth, 32);
    EXPECT_EQ(c.m_ShotBox.m_nHeight, 32);
    c.SetScale(3, 1, 1);
    for (const cHitBox* b : {&c.m_BodyBox, &c.m_ShotBox}) {
        EXPECT_EQ(b->m_nWidth, 96);
        EXPECT_EQ(b->m_nHeight, 96);
        EXPECT_EQ(b->m_nOffsetX, 0);
        // The edges lie on whole dots, with the position's fraction cut off, and the right edge is
        // inclusive: 96 dots end at left + 95.
        EXPECT_DOUBLE_EQ(b->m_dLeft, static_cast<int>(c.m_dX));
        EXPECT_DOUBLE_EQ(b->m_dRight, static_cast<int>(c.m_dX) + 95);
    }
}

// The blink is read from the counter, as there is no surface to draw on. It rises by one per draw
// and wraps to 0 at 96, and the marker shows from 64 to 95.
TEST_F(StageCharaTest, TheCarriedItemsMarkerBlinksAndHidesWithATransparentCarrier) {
    cStageChara c;
    Make(c, 0, 0, 900, 800);
    c.m_DropItem.m_bCarried = 1;
    c.m_bInView = 1;
    std::vector<int> shown;
    for (int draw = 1; draw <= 192; ++draw) {
        c.DrawMarker(nullptr);
        if (c.m_nMarkerCount >= 64) shown.push_back(draw);
    }
    // An assertion rather than an expectation, because the indexes 31 and 32 below need the list
    // to be filled.
    ASSERT_EQ(shown.size(), 64u) << "32 of every 96 draws";
    EXPECT_EQ(shown.front(), 64);
    EXPECT_EQ(shown[31], 95);
    EXPECT_EQ(shown[32], 64 + 96);
    // 192 draws are two full rounds of 96, so the counter is back at 0.
    EXPECT_EQ(c.m_nMarkerCount, 0);

    c.m_Def.m_cTransparent = 1;
    // 70 draws would bring a running counter past 64, so a 0 here means that it is held.
    for (int i = 0; i < 70; ++i) c.DrawMarker(nullptr);
    EXPECT_EQ(c.m_nMarkerCount, 0) << "never while transparent";
    c.m_Def.m_cTransparent = 0;
    c.m_DropItem.m_bCarried = 0;
    c.DrawMarker(nullptr);
    EXPECT_EQ(c.m_nMarkerCount, 0) << "nothing carried";
}

TEST_F(StageCharaTest, TheBehaviourStepCarriesWithTheAutomaticScrollByTheSwitch) {
    struct Case {
        bool hero;
        int noCarry, sync, flying;
        double vx, vy;   // with the scroll at 2 and 3 dots per sub-step; 9 = left alone
    };
    // A stage character is carried when its sync flag is set, unless the switch is on. For a hero
    // the switch turns the flag round: with it on, sync 0 is carried and sync 1 is not. A walking
    // character keeps its own y speed in each case, and an axis that is not carried is set to 0.
    const Case kCases[] = {
        {false, 0, 0, 1, 0, 0}, {false, 0, 1, 1, 2, 3}, {false, 0, 1, 0, 2, 9}, {false, 1, 1, 1, 0, 0},
        {true, 0, 0, 1, 0, 0},  {true, 0, 1, 1, 2, 3},  {true, 0, 1, 0, 2, 9},  {true, 1, 0, 1, 2, 3},
        {true, 1, 1, 0, 0, 9},
    };
    AutoScroll(Play().m_ScrollX, 2);
    AutoScroll(Play().m_ScrollY, 3);
    for (const Case& c : kCases) {
        g_SystemData.m_bNoScrollCarry = c.noCarry;
        cHero hero;
        cStageChara chara;
        // The cast gives both branches the common type cChara, so the result is a reference to one
        // of the two locals and no copy is made.
        cChara& ch = c.hero ? static_cast<cChara&>(hero) : chara;
        ch.m_bFlying = c.flying;
        ch.m_bScrollSync = c.sync;
        // 9 differs from 0 and from both scroll speeds, so a speed that Act did not touch can be
        // told apart.
        ch.m_dSpeedX = ch.m_dSpeedY = 9;
        ch.m_nHp = 1;
        ch.Act(0);
        const std::string label = std::to_string(c.hero) + std::to_string(c.noCarry) + std::to_string(c.sync) +
                                  std::to_string(c.flying);
        EXPECT_EQ(ch.m_dSpeedX, c.vx) << label;
        EXPECT_EQ(ch.m_dSpeedY, c.vy) << label;
    }
    Play().m_ScrollX.m_bAtLimit = 1;
    // The last case left the switch on, which would stop the carry by itself and hide the effect
    // of the limit.
    g_SystemData.m_bNoScrollCarry = 0;
    cStageChara held;
    held.m_bScrollSync = 1;
    held.Act(0);
    EXPECT_EQ(held.m_dSpeedX, 0) << "no carry while the axis is at its limit";
}

// The play starts with a flow and variables left over from elsewhere. Act has to drop these
// pointers, since here they lead to locals of the test, and has to answer 1 once HP is 0.
TEST_F(StageCharaTest, TheBehaviourStepLeavesNoFlowContextAndReportsHp) {
    cStageChara c;
    Make(c, 0, 0, 900, 800);
    c.m_nHp = 5;
    cFlowRun stale;
    int32_t vars[2] = {};
    Play().m_pCurFlow = &stale;
    Play().m_pCurFlowVars = vars;
    Play().m_bCheckHp = 1;
    // One stop step is left, and this call uses it up.
    c.m_nStopSteps = 1;
    c.m_bAnimeRequest = 1;
    EXPECT_EQ(c.Act(0), 0);
    EXPECT_EQ(Play().m_pCurOwner, nullptr);
    EXPECT_EQ(Play().m_pCurFlow, nullptr);
    EXPECT_EQ(Play().m_pCurFlowVars, nullptr);
    EXPECT_EQ(Play().m_bCheckHp, 0);
    EXPECT_EQ(c.m_nStopSteps, 0);
    EXPECT_EQ(c.m_bAnimeRequest, 0);
    c.m_nHp = 0;
    EXPECT_EQ(c.Act(0), 1);

    cHero hero;
    hero.m_nHp = 3;
    // Two commands wait in the queue; the hero's step has to empty it.
    hero.m_vQueuedItemCmds.resize(2);
    EXPECT_EQ(hero.Act(0), 0);
    EXPECT_TRUE(hero.m_vQueuedItemCmds.empty());
    EXPECT_EQ(hero.m_nBehaviourSteps, 1);
    EXPECT_EQ(hero.m_bJumpReady, 1) << "no jump command ran";
}

// The value is recorded after each draw, so the first change comes at f = 14, where (14 + 1) / 15
// is 1, and the next at f = 29, where 30 / 15 = 2 gives column 0 again.
TEST_F(StageCharaTest, PlacedItemsAlternateTheirColumnEvery15FramesAndKeepItWhileFrozen) {
    cItemData def;
    cPlacedObject o;
    o.InitFromPalette(1, def, 0);
    std::vector<int> columns;
    for (int f = 0; f < 32; ++f) {
        o.Draw(nullptr, 0);
        columns.push_back(o.m_Anim.CurrentValue());
    }
    for (int f = 0; f < 32; ++f) EXPECT_EQ(columns[f], (f + 1) / 15 % 2) << f;
    const int held = o.m_Anim.CurrentValue();
    for (int f = 0; f < 40; ++f) o.Draw(nullptr, 1);
    EXPECT_EQ(o.m_Anim.CurrentValue(), held);
    o.m_ItemData.m_cItemHidden = 1;
    o.Draw(nullptr, 0);
    EXPECT_EQ(o.m_Anim.CurrentValue(), held) << "a hidden item does not animate";
}

}  // namespace

// The hero's flying state and stop timer, the camera that follows it, its jump under a jump command
// with scripted key states, and key conditions tested against the keys held now.
#include <gtest/gtest.h>

#include <vector>

#include "ActorTestEnv.h"
#include "actors/Hero.h"
#include "app/Input.h"
#include "records/KeyCond.h"
#include "scenes/MapCell.h"

namespace {

constexpr int kJumpKind = 10;
constexpr int kButton1 = INPUT_DIRECTION_LOGS;   // key index of the first button

class HeroTest : public ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        m_saved818 = g_SystemData.m_bSwitch818B;
        m_saved845 = g_SystemData.m_bSwitch845A;
        g_SystemData.m_bSwitch818B = g_SystemData.m_bSwitch845A = 0;
        InputStates = CheckedVector<cInputState>(1);
    }
    void TearDown() override {
        g_SystemData.m_bSwitch818B = m_saved818;
        g_SystemData.m_bSwitch845A = m_saved845;
        ActorTest::TearDown();
    }

    // A walking hero at (x, y) with the stage's default boxes.
    void Place(cHero& hero, double x, double y) {
        hero.m_Def.m_cFlying = 0;
        hero.SetFlyState(0, 0, 0, 0);
        hero.m_nStopSteps = 0;
        hero.m_pInput = &InputStates[0];
        hero.m_dX = x;
        hero.m_dY = y;
        hero.m_dRight = x + hero.m_nWidth - 1;
        hero.m_dBottom = y + hero.m_nHeight - 1;
        hero.m_bJumpReady = 1;
    }

    int32_t m_saved818 = 0, m_saved845 = 0;
};

TEST_F(HeroTest, AChangedFlyingStateHoldsTheHeroForTwoStepsAndLandingStopsIt) {
    for (int sw : {0, 1}) {
        SetLevel(2);
        g_SystemData.m_bSwitch818B = sw;
        cHero hero;
        Place(hero, 800, 800);
        hero.SetFlyState(1, 0, 1, 1);
        EXPECT_EQ(hero.m_bFlying, 1);
        EXPECT_EQ(hero.m_nStopSteps, 2);
        EXPECT_EQ(hero.m_bFalling, sw ? 0 : 1) << sw;
        EXPECT_EQ(hero.m_nAirSteps, sw ? 0 : 16) << "8n air steps";

        // Moved while flying; the stop timer puts the saved rectangle back once.
        hero.m_dX = 900;
        EXPECT_EQ(hero.HoldIfStopped(), 1);
        EXPECT_DOUBLE_EQ(hero.m_dX, 800);
        hero.Act(0);
        hero.m_dX = 901;
        EXPECT_EQ(hero.HoldIfStopped(), 1);
        EXPECT_DOUBLE_EQ(hero.m_dX, 901) << "restored once only";
        hero.Act(0);
        EXPECT_EQ(hero.HoldIfStopped(), 0) << "two behaviour steps";
        EXPECT_EQ(hero.m_nBehaviourSteps, 2);

        hero.m_dSpeedX = hero.m_dSpeedY = hero.m_dAccelX = hero.m_dAccelY = 1.5;
        hero.SetFlyState(0, 0, 0, 0);
        EXPECT_EQ(hero.m_nStopSteps, 2);
        EXPECT_EQ(hero.m_dSpeedX, 0);
        EXPECT_EQ(hero.m_dSpeedY, 0);
        EXPECT_EQ(hero.m_dAccelX, 0);
        EXPECT_EQ(hero.m_dAccelY, 0);
        hero.SetFlyState(0, 0, 0, 0);
        hero.m_nStopSteps = 0;
        hero.SetFlyState(0, 0, 0, 0);
        EXPECT_EQ(hero.m_nStopSteps, 0) << "no stop without a change";
    }
}

TEST_F(HeroTest, TheCameraCentresTheHeroWithinTheScrollLimits) {
    cHero hero;
    Place(hero, 1000, 800);
    hero.m_nWidth = 32;
    cScrollAxis& x = Play().m_ScrollX;
    x.m_nMin = 320;
    x.m_nMax = 3000;
    hero.AdjustX();
    EXPECT_DOUBLE_EQ(x.m_dPos, 696);
    EXPECT_DOUBLE_EQ(hero.m_dRight, 1031);

    // Limits narrower than the view: the camera stays at the lower limit whichever side the
    // hero is on, so the frame drawn before the axis's next step shows no border.
    x.m_nMin = 320;
    x.m_nMax = 800;
    for (double heroX : {200.0, 500.0, 700.0, 1200.0}) {
        hero.m_dX = heroX;
        hero.AdjustX();
        EXPECT_DOUBLE_EQ(x.m_dPos, 320) << heroX;
        x.Step();
        EXPECT_DOUBLE_EQ(x.m_dPos, 320) << heroX;
    }
    cScrollAxis& y = Play().m_ScrollY;
    y.m_nMin = 320;
    y.m_nMax = 500;
    hero.m_dY = 900;
    hero.AdjustY();
    EXPECT_DOUBLE_EQ(y.m_dPos, 320);

    // An automatic scroll leaves the camera alone.
    AutoScroll(x, 1);
    x.m_dPos = 400;
    hero.AdjustX();
    EXPECT_DOUBLE_EQ(x.m_dPos, 400);
}

// A jump command of a flow with one key condition (the first button held), the play's current
// flow while the test steps it.
struct JumpRig {
    cCmdRecord cmd;
    cCmdRun run;
    cFlowRun flow;
    cKeyCond key;

    JumpRig(int duration, double speed, std::vector<int32_t> params) {
        cmd.m_nKind = kJumpKind;
        cmd.m_vParam.assign(params.begin(), params.end());
        run.m_pCmd = &cmd;
        run.m_nDuration = duration;
        run.m_dSpeed = speed;
        key.m_vKeyState[kButton1] = 1;
        flow.m_vKeyConds.push_back(&key);
        g_pScenePlay->m_pCurFlow = &flow;
    }
    ~JumpRig() { g_pScenePlay->m_pCurFlow = nullptr; }

    // One sub-step with the button held or not.
    void Step(cHero& hero, bool held, int subStep = 1) {
        InputStates[0].m_ButtonLogs[0][0].nState = held ? 1 : 0;
        g_pScenePlay->m_nSubStepIndex = subStep;
        hero.m_bJumpTried = 0;
        hero.Jump(run);
    }
};

TEST_F(HeroTest, AKeyedJumpIsCutByAnEarlyReleaseAndFullByAFullHold) {
    struct Case {
        int heldSteps;
        double speedAfter;
        int jumpState;
    };
    // Held for 3 of 12 sub-steps: the rising speed is cut to 30 %, once.
    const Case kCases[] = {{3, -8 * 0.3, 1}, {12, -8, 1}, {0, 0, 0}};
    for (const Case& c : kCases) {
        cHero hero;
        Place(hero, 800, 800);
        JumpRig rig(12, -8, {1});
        for (int i = 0; i < c.heldSteps; ++i) rig.Step(hero, true);
        if (c.heldSteps > 0) {
            EXPECT_EQ(rig.run.m_bStarted, 1);
        }
        if (c.heldSteps == 12) {
            EXPECT_EQ(hero.m_bJumpReady, 0) << "the press lasted the command";
        }
        rig.Step(hero, false);
        rig.Step(hero, false);
        EXPECT_DOUBLE_EQ(hero.m_dSpeedY, c.speedAfter) << c.heldSteps;
        EXPECT_EQ(hero.m_bJumpState, c.jumpState) << c.heldSteps;
        EXPECT_EQ(hero.m_bJumpReady, 1) << "ready again after the release";
        EXPECT_EQ(hero.m_nJumpSteps, 0);
    }
}

TEST_F(HeroTest, LandingWithTheKeyHeldEndsTheKeyedCommandAndStartsNoNewJump) {
    cMapCell floor;
    floor.m_cHitKind = 1;
    floor.m_cPassSide = 0xFF;
    cHero hero;
    Place(hero, 800, 800);
    hero.m_nSide = 0;
    JumpRig rig(4, -8, {1});
    for (int i = 0; i < 4; ++i) rig.Step(hero, true);
    EXPECT_EQ(hero.m_bJumpReady, 0);
    // Down on the floor with the key still held: the command runs on, no new jump.
    hero.m_pFootBlock = &floor;
    hero.m_dSpeedY = 0;
    hero.m_bJumpState = hero.m_bJumpRise = 0;
    rig.run.m_nRemaining = 50;
    rig.Step(hero, true);
    EXPECT_EQ(hero.m_dSpeedY, 0);
    EXPECT_EQ(hero.m_bJumpReady, 0);
    EXPECT_EQ(rig.run.m_nRemaining, 50);
    // Released on the floor: the command ends at once and keeps its started mark.
    rig.Step(hero, false);
    EXPECT_EQ(rig.run.m_nRemaining, 0);
    EXPECT_EQ(rig.run.m_bStarted, 1);
    EXPECT_EQ(hero.m_bJumpReady, 1);

    // A flow without key conditions: the landing makes the run ready to jump again.
    cHero free;
    Place(free, 800, 800);
    JumpRig plain(4, -8, {0});
    plain.flow.m_vKeyConds.clear();
    plain.Step(free, true);
    EXPECT_EQ(plain.run.m_bStarted, 1);
    free.m_pFootBlock = &floor;
    free.m_dSpeedY = 0;
    plain.run.m_nRemaining = 50;
    plain.Step(free, true);
    EXPECT_EQ(plain.run.m_bStarted, 0);
    EXPECT_EQ(plain.run.m_nRemaining, 50) << "the command runs on";
}

TEST_F(HeroTest, AKeyStillHeldStartsNoSecondJump) {
    cHero hero;
    Place(hero, 800, 800);
    JumpRig rig(4, -8, {1});
    for (int i = 0; i < 4; ++i) rig.Step(hero, true);
    EXPECT_EQ(hero.m_bJumpReady, 0);
    // A new command run of the same flow, the key never released.
    rig.run.m_bStarted = 0;
    hero.m_bJumpState = 0;
    hero.m_bJumpRise = 0;
    hero.m_dSpeedY = 0;
    for (int i = 0; i < 3; ++i) rig.Step(hero, true);
    EXPECT_EQ(hero.m_dSpeedY, 0);
    EXPECT_EQ(rig.run.m_bStarted, 0);
    rig.Step(hero, false);
    EXPECT_EQ(hero.m_bJumpReady, 1);
    rig.Step(hero, true);
    EXPECT_DOUBLE_EQ(hero.m_dSpeedY, -8) << "a new press jumps";
}

TEST_F(HeroTest, AJumpOffARiddenCharacterStartsInTheFramesLastSubStep) {
    struct Case {
        int sw845A;
        int firstSubStep;   // of the press, of n = 2
        double speed;
    };
    const Case kCases[] = {
        {0, 1, -8},                        // waits for the last sub-step
        {0, 2, -8},
        {1, 1, -8 * 1.0199999809265137},   // waits for the last sub-step
        {1, 2, -8 * 1.0199999809265137},
    };
    for (const Case& c : kCases) {
        SetLevel(2);
        g_SystemData.m_bSwitch845A = c.sw845A;
        cHero hero;
        Place(hero, 800, 800);
        hero.m_bRiding = 1;
        JumpRig rig(12, -8, {0});
        for (int k = c.firstSubStep; k <= 2; ++k) rig.Step(hero, true, k);
        EXPECT_DOUBLE_EQ(hero.m_dSpeedY, c.speed) << c.sw845A << " " << c.firstSubStep;
        EXPECT_EQ(hero.m_bRiding, 0);
    }
}

TEST_F(HeroTest, ModeTwoChoosesTheHeightByTheHorizontalAcceleration) {
    struct Case {
        double accel;
        int height;
    };
    // p1 = 30 and p3 = 10 at n = 1: 3 dots and 1 dot per frame².
    const Case kCases[] = {{3.5, 7}, {-4, 7}, {1, 2}, {0.5, 2}, {2, 5}};
    for (const Case& c : kCases) {
        cHero hero;
        Place(hero, 800, 800);
        hero.m_dAccelX = c.accel;
        JumpRig rig(12, 0, {2, 30, 7, 10, 2});
        rig.Step(hero, true);
        EXPECT_DOUBLE_EQ(rig.run.m_dSpeed, hero.JumpSpeedForDots(c.height * 16.0)) << c.accel;
    }
}

TEST_F(HeroTest, ShownBoxesSitOnTheHeroAndBlinkThroughFourColours) {
    cHero hero;
    Place(hero, 800, 800);
    // The drawing places the picture: the screen position is pinned where the boxes are expected.
    hero.m_bFixScreenX = hero.m_bFixScreenY = 1;
    hero.m_nFixScreenX = 100;
    hero.m_nFixScreenY = 50;
    hero.m_nBoxX = 6;
    hero.m_nBoxY = 4;
    hero.m_BodyBox.m_nOffsetX = 3;
    hero.m_BodyBox.m_nOffsetY = -2;
    hero.m_vBoxDisplay.clear();
    hero.m_vBoxDisplay.push_back({0, 1, 212, 0, 0, 20, 28, 0});
    hero.m_vBoxDisplay.push_back({1, 2, 216, 0, 0, 14, 26, 31});
    hero.m_vBoxDisplay.push_back({3, 0, 220, 0, 0, 12, 20, 5});
    hero.Draw(nullptr, 0);
    EXPECT_EQ(hero.m_vBoxDisplay[0].m_nX, 106);
    EXPECT_EQ(hero.m_vBoxDisplay[0].m_nY, 54);
    EXPECT_EQ(hero.m_vBoxDisplay[1].m_nX, 109) << "the body box's offset";
    EXPECT_EQ(hero.m_vBoxDisplay[1].m_nY, 52);
    EXPECT_EQ(hero.m_vBoxDisplay[0].m_nBlink, 1);
    EXPECT_EQ(hero.m_vBoxDisplay[1].m_nBlink, 0) << "wraps at 32";
    EXPECT_EQ(hero.m_vBoxDisplay[2].m_nBlink, 5) << "a hidden box is not drawn";
    EXPECT_EQ(hero.m_vBoxDisplay[2].m_nX, 0);
}

TEST(KeyCondNow, CombinationsOverTheKeysHeldNow) {
    cInputState input;
    input.m_DirectionLogs[2][0].nState = 1;          // right held
    input.m_ButtonLogs[1][0].nState = 1;             // second button held
    struct Case {
        int combination;
        std::vector<std::pair<int, int>> keys;       // key, 1 held / 2 released
        bool want;
    };
    const Case kCases[] = {
        {0, {}, true},
        {0, {{2, 1}, {kButton1 + 1, 1}}, true},
        {0, {{2, 1}, {kButton1, 1}}, false},
        {0, {{1, 2}}, true},
        {1, {{1, 1}, {kButton1 + 1, 1}}, true},
        {1, {{1, 1}}, false},
        {2, {{2, 1}, {1, 1}}, true},
        {2, {{2, 1}, {kButton1 + 1, 1}}, false},
    };
    for (const Case& c : kCases) {
        cKeyCond cond;
        cond.m_nCombination = static_cast<uint8_t>(c.combination);
        for (auto [k, s] : c.keys) cond.m_vKeyState[k] = static_cast<uint8_t>(s);
        EXPECT_EQ(cChara::EvalKeyCondNow(input, cond), c.want) << c.combination << " " << c.keys.size();
    }
}

}  // namespace

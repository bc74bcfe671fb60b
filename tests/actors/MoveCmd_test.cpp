#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "FlowTestEnv.h"
#include "actors/StageChara.h"
#include "app/AppWindow.h"
#include "app/SceneManager.h"
#include "platform/WindowQueue.h"
#include "records/EdMove.h"

namespace {

constexpr int kMoveStraight = 2, kGroundTurn = 3, kMoveCircle = 4, kCharge = 5, kMoveHoming = 6, kAvoid = 7, kTurn = 9,
              kShot = 11, kSword = 12;
const double kHalf = std::sqrt(0.5);

// A character of 32 x 32 dots whose only flow runs one movement command.
class MoveTest : public FlowTest {
protected:
    cEdMove& NewMove(cCmdRecord& c) {
        NewEdMove(c.m_pMove);
        cEdMove& m = *c.m_pMove;
        m.m_bTurnWithFacing = 0;
        m.m_bMirrorX = 0;
        m.m_bAngleMirror = 0;
        return m;
    }

    void Build(cStageChara& chara, const cCmdRecord& c, int flying = 0, int facing = 1) {
        chara.cChara::InitFromTemplate(nullptr, 0, 0, 0);
        chara.m_nWidth = chara.m_nHeight = chara.m_nBoxW = chara.m_nBoxH = 32;
        chara.m_bFlying = flying;
        chara.m_nDir = facing;
        chara.m_Def.m_cFixedDirection = 0;
        chara.m_Def.m_vFlow.assign(1, MakeFlow(FLOW_TRIGGER_NONE, {c}));
        chara.BuildFlows(chara.m_Def.m_vFlow, 0, -1);
        chara.m_vFlowRuns[0].Start(&chara);
    }

    cFlowRun& Run(cStageChara& chara) { return chara.m_vFlowRuns[0]; }
    cCmdRun& CmdRun(cStageChara& chara) { return chara.m_vFlowRuns[0].m_vCmdRuns[0]; }
};

TEST_F(MoveTest, DirectionCodesGiveVelocities) {
    struct Case {
        uint8_t code;
        int flying, facing;
        int16_t angle;
        double vx, vy;
        int dir;   // the facing afterwards
    };
    const double c30 = std::cos(30 * M_PI / 180), s30 = std::sin(30 * M_PI / 180);
    const Case kCases[] = {
        {0, 0, 1, 0, 1, 0, 1},          {0, 0, 0, 0, -1, 0, 0},       {1, 0, 1, 0, -1, 0, 0},
        {2, 0, 1, 0, -1, 0, 0},         {3, 0, 0, 0, 1, 0, 1},        {4, 1, 1, 0, 0, 1, 1},
        {4, 1, 0, 0, 0, -1, 0},         {5, 1, 1, 0, 0, -1, 1},       {6, 0, 1, 0, 0, 0, 1},
        {6, 1, 1, 0, 0, -1, 1},         {7, 1, 0, 0, 0, 1, 0},        {8, 1, 1, 0, -kHalf, -kHalf, 0},
        {8, 0, 1, 0, -kHalf, 0, 0},     {9, 1, 1, 0, -kHalf, kHalf, 0}, {10, 1, 0, 0, kHalf, -kHalf, 1},
        {11, 1, 0, 0, kHalf, kHalf, 1}, {2, 1, 1, 30, -c30, -s30, 0}, {2, 0, 1, 30, -c30, 0, 0},
        {6, 1, 0, 30, s30, -c30, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "code " << int(c.code) << " flying " << c.flying << " facing " << c.facing
                                        << " angle " << c.angle);
        cCmdRecord cmd = TaggedCmd('A', kMoveStraight);
        cEdMove& m = NewMove(cmd);
        m.m_nDirCode = c.code;
        m.m_nAngle = c.angle;
        m.m_nSpeed = 10;   // one dot per sub-step
        cStageChara chara;
        Build(chara, cmd, c.flying, c.facing);
        EXPECT_EQ(Run(chara).Step(&chara), 1);
        EXPECT_NEAR(chara.m_dSpeedX, c.vx, 1e-12);
        EXPECT_NEAR(chara.m_dSpeedY, c.vy, 1e-12);
        EXPECT_EQ(chara.m_nDir, c.dir);
        EXPECT_EQ(chara.m_nAnimeRequest, c.flying ? 3 : 1);
    }
}

TEST_F(MoveTest, PressedDirectionIsTheOneAtTheFlowsStart) {
    struct Case {
        int startDir;   // direction log index
        int flying, replayVersion;
        double vx, vy;
    };
    const Case kCases[] = {
        {0, 0, 0, 1, 0},            // nothing pressed: forward
        {1, 0, 0, -1, 0},           // left
        {5, 0, 0, -1, 0},           // up-left, walking: left
        {5, 1, 0, -kHalf, -kHalf},  // up-left, flying
        {9, 0, 0, 0, 0},            // no direction of its own: no movement
        {9, 0, 778, 1, 0},          // ... but forward in a replay of data version 778
        {9, 0, 780, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "start " << c.startDir << " flying " << c.flying << " replay "
                                        << c.replayVersion);
        g_SceneManager.m_nPlayMode = c.replayVersion ? 4 : 3;
        Play().m_nReplayDataVersion = c.replayVersion ? c.replayVersion : PLAY_DATA_VERSION_DEFAULT;
        cCmdRecord cmd = TaggedCmd('A', kMoveStraight);
        cEdMove& m = NewMove(cmd);
        m.m_nDirCode = DIR_INPUT;
        m.m_nSpeed = 10;
        cStageChara chara;
        Build(chara, cmd, c.flying, 1);
        Run(chara).m_nStartDir = c.startDir;
        Run(chara).Step(&chara);
        EXPECT_NEAR(chara.m_dSpeedX, c.vx, 1e-12);
        EXPECT_NEAR(chara.m_dSpeedY, c.vy, 1e-12);
    }
    g_SceneManager.m_nPlayMode = 0;
}

TEST_F(MoveTest, SpeedOrTimeFromTheDistance) {
    struct Case {
        uint8_t timeMode, distUnit;
        int16_t dist, speed, timeTenths;
        int32_t allowNegative;
        double wantSpeed;
        int wantDuration;
    };
    const Case kCases[] = {
        {1, 0, 10, 10, 1, 0, 160.0 / 6, 6},     // 10 half blocks in 6 sub-steps
        {1, 1, 12, 10, 2, 0, 1.0, 12},          // 12 dots in 12 sub-steps
        {1, 0, 10, 10, 0, 0, 0, 0},             // no time: no speed, one sub-step that moves nothing
        {2, 0, 4, 20, 1, 0, 2.0, 32},           // 64 dots at 2 dots per sub-step
        {2, 1, 64, 20, 1, 0, 2.0, 32},
        {2, 0, -4, 20, 1, 0, 2.0, 32},          // a negative distance takes as long
        {2, 0, -4, 20, 1, 1, 2.0, -32},         // unless the project allows a negative time
        {2, 0, 4, 0, 3, 0, 0, 18},              // no speed: the command's own time
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.timeMode) << " dist " << c.dist << " speed " << c.speed
                                        << " time " << c.timeTenths);
        g_SystemData.m_bMoveAllowNegativeTime = c.allowNegative;
        cCmdRecord cmd = TaggedCmd('A', kMoveStraight, c.timeTenths);
        cEdMove& m = NewMove(cmd);
        m.m_nDirCode = 3;
        m.m_nTimeMode = c.timeMode;
        m.m_nDistUnit = c.distUnit;
        m.m_nDist = c.dist;
        m.m_nSpeed = c.speed;
        cStageChara chara;
        Build(chara, cmd);
        EXPECT_DOUBLE_EQ(CmdRun(chara).m_dSpeed, c.wantSpeed);
        EXPECT_EQ(CmdRun(chara).m_nDuration, c.wantDuration);
        int steps = 1;
        while (!Run(chara).Step(&chara)) ++steps;
        EXPECT_EQ(steps, std::max(c.wantDuration, 1));
        EXPECT_TRUE(std::isfinite(chara.m_dSpeedX));
        EXPECT_DOUBLE_EQ(chara.m_dSpeedX, c.wantSpeed * steps);
    }
    g_SystemData.m_bMoveAllowNegativeTime = 0;
}

TEST_F(MoveTest, CircleOfNoTimeOrNoSpeedAndItsRadius) {
    struct Case {
        uint8_t timeMode;
        int16_t speed, timeTenths, radius;
        double wantSpeed;
        int wantDuration;
        double wantRadius;   // dots
    };
    const Case kCases[] = {
        {0, 10, 1, 4, 15.0, 6, 64},     // a quarter turn in 6 sub-steps
        {0, 10, 0, 4, 0, 0, 64},        // no time: no turn
        {1, 0, 10, 4, 0, 60, 64},       // no speed: the command's own time
        {0, 10, 1, 0, 15.0, 6, 0},      // no radius: no movement
        {0, 10, 1, 25, 15.0, 6, 320},   // 25 half blocks are held at 20
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.timeMode) << " speed " << c.speed << " time "
                                        << c.timeTenths << " radius " << c.radius);
        cCmdRecord cmd = TaggedCmd('A', kMoveCircle, c.timeTenths);
        cEdMove& m = NewMove(cmd);
        m.m_nTimeMode = c.timeMode;
        m.m_nSpeed = c.speed;
        m.m_nParam1 = c.radius;
        m.m_nAngle = 0;
        m.m_nDist = 90;
        cStageChara chara;
        Build(chara, cmd, 1);
        EXPECT_DOUBLE_EQ(CmdRun(chara).m_dSpeed, c.wantSpeed);
        EXPECT_EQ(CmdRun(chara).m_nDuration, c.wantDuration);
        Run(chara).Step(&chara);
        EXPECT_DOUBLE_EQ(chara.m_dSpeedX, -(M_PI / 180) * c.wantRadius * c.wantSpeed);
        EXPECT_NEAR(chara.m_dSpeedY, 0, 1e-9);
    }
}

TEST_F(MoveTest, AccelerationReversesByItsFactorAndStaysWithinItsLimit) {
    cCmdRecord cmd = TaggedCmd('A', kMoveStraight, 1);
    cEdMove& m = NewMove(cmd);
    m.m_nDirCode = 2;
    m.m_nSpeed = 3;
    m.m_bAccel = 1;
    m.m_nMaxSpeed = 10;
    m.m_dReverseFactor = 0.5;
    cStageChara chara;
    Build(chara, cmd);
    chara.m_dAccelX = 0.5;
    chara.m_bFreeX = chara.m_bFreeY = 1;
    Run(chara).Step(&chara);
    EXPECT_DOUBLE_EQ(chara.m_dAccelX, 0.5 - 0.3 * 0.5);   // against the motion: halved
    EXPECT_EQ(chara.m_bFreeX, 1);
    chara.m_dAccelX = -0.9;
    Run(chara).Step(&chara);
    EXPECT_DOUBLE_EQ(chara.m_dAccelX, -1.0);   // with it: -1.2 held at the limit
    EXPECT_EQ(chara.m_bFreeX, 0);
    EXPECT_EQ(chara.m_bFreeY, 0);   // the vertical push of 0 counts as a push
    EXPECT_EQ(chara.m_dSpeedX, 0);
}

// A ledge of map columns 15-19 on row 20; everything else is open.
class GroundTurnTest : public MoveTest {
protected:
    void SetUp() override {
        MoveTest::SetUp();
        const int cols = 1 << Play().m_ScrollX.m_nCellsShift;
        Play().m_MapCells.assign(cols * Play().m_ScrollY.m_nCells, cMapCell());
        for (cMapCell& cell : Play().m_MapCells) cell.m_cHitKind = 0;
        for (int col = 15; col <= 19; ++col) Play().m_MapCells[col + (20 << Play().m_ScrollX.m_nCellsShift)].m_cHitKind = 1;
    }

    // Walks for the given sub-steps from map x 544 on the ledge; the lowest and highest x.
    std::pair<double, double> Walk(int16_t speed, int flying, int steps) {
        cCmdRecord cmd = TaggedCmd('A', kGroundTurn, 100);
        cEdMove& m = NewMove(cmd);
        m.m_nSpeed = speed;
        cStageChara chara;
        Build(chara, cmd, flying, 1);
        chara.m_dX = 544;
        chara.m_dY = 20 * 32 - 32;
        chara.ClampToStageX(CLAMP_MAP);
        chara.ClampToStageY(CLAMP_MAP);
        double lo = chara.m_dX, hi = chara.m_dX;
        for (int i = 0; i < steps; ++i) {
            chara.m_dSpeedX = 0;
            Run(chara).Step(&chara);
            chara.StepX(CLAMP_MAP);
            lo = std::min(lo, chara.m_dX);
            hi = std::max(hi, chara.m_dX);
        }
        return {lo, hi};
    }
};

TEST_F(GroundTurnTest, TurnsBackAtBothEndsOfALedge) {
    // Four dots a sub-step: the right foot over the gap at x 612 turns it, after one more step.
    EXPECT_EQ(Walk(40, 0, 120), std::make_pair(472.0, 616.0));
    // A negative speed walks backwards and still turns at the edges.
    EXPECT_EQ(Walk(-40, 0, 120), std::make_pair(472.0, 616.0));
    g_SystemData.m_bGroundTurnIgnoreSign = 1;
    EXPECT_LT(Walk(-40, 0, 120).first, 400.0);
    g_SystemData.m_bGroundTurnIgnoreSign = 0;
    // A flying character is not moved at all.
    EXPECT_EQ(Walk(40, 1, 10), std::make_pair(544.0, 544.0));
}

TEST_F(GroundTurnTest, TurnsBackFromACharacterItBumpedInto) {
    auto other = std::make_unique<cStageChara>();
    other->m_nId = 7;
    other->m_dX = 600;
    Play().m_Charas.push_back(std::move(other));
    for (int id : {7, 8}) {
        cCmdRecord cmd = TaggedCmd('A', kGroundTurn, 10);
        NewMove(cmd).m_nSpeed = 40;
        cStageChara chara;
        Build(chara, cmd, 0, 1);
        chara.m_bPushedAside = 1;
        chara.m_nRideId = id;
        chara.m_dRideX = 610;   // it has moved 10 dots toward the walker since the bump
        Run(chara).Step(&chara);
        EXPECT_EQ(chara.m_nDir, 0);
        EXPECT_EQ(chara.m_bPushedAside, 0);
        EXPECT_DOUBLE_EQ(chara.m_dSpeedX, id == 7 ? -4 - 20 : -4) << id;
    }
}

TEST_F(MoveTest, DirectionChangeTowardsAndAwayFromATarget) {
    struct Case {
        int mode, fixed, facing, wallSide;
        bool target;
        int want;
    };
    const Case kCases[] = {
        {1, 1, 0, -1, false, 1},  {0, 1, 1, -1, false, 0}, {1, 0, 0, -1, false, 0},   // not fixed: nothing
        {2, 1, 0, -1, false, 0},  {2, 1, 1, -1, false, 1},                          // empty slot: kept
        {2, 1, 0, -1, true, 1},   {3, 1, 1, -1, true, 0},
        {10, 1, 0, 1, false, 1},  {11, 1, 1, 1, false, 0},  {10, 1, 1, 0, false, 0}, {10, 1, 0, -1, false, 0},
        {12, 1, 0, -1, true, 0},
    };
    cStageChara target;
    target.m_nBoxW = 32;
    target.m_rcScreen[0] = 500;
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " fixed " << c.fixed << " target " << c.target);
        cCmdRecord cmd = TaggedCmd('A', kTurn, 1);
        cmd.m_vParam.assign(1, c.mode);
        cStageChara chara;
        Build(chara, cmd, 0, c.facing);
        chara.m_Def.m_cFixedDirection = static_cast<int8_t>(c.fixed);
        chara.m_nWallSide = c.wallSide;
        chara.m_rcScreen[0] = 100;
        chara.m_vTargets[0] = c.target ? &target : nullptr;
        Run(chara).Step(&chara);
        EXPECT_EQ(chara.m_nDir, c.want);
        // Only once every tenth of a second.
        chara.m_nDir = 1 - chara.m_nDir;
        Run(chara).Step(&chara);
        EXPECT_EQ(chara.m_nDir, 1 - c.want);
    }
}

TEST_F(MoveTest, ShotsFireEveryTenthOfASecondSwordsOnce) {
    SetLevel(2);
    std::vector<int> sounds;
    int step = 0;
    platform::InitWindowThread();
    platform::SetWindowProc([&](uint32_t msg, platform::WPARAM, platform::LPARAM) -> platform::LRESULT {
        if (msg == WM_USER_PLAY_SE) sounds.push_back(step);
        return 0;
    });
    g_hWnd = reinterpret_cast<HWND>(1);
    for (int kind : {kShot, kSword}) {
        sounds.clear();
        cCmdRecord cmd = TaggedCmd(3, kind, 10);   // sound 3, one second
        cmd.m_bSeOnScreenOnly = 0;
        cmd.m_pShot.reset(new cEdShot());
        cStageChara chara;
        Build(chara, cmd);
        for (step = 0; !Run(chara).Step(&chara); ++step) {
        }
        EXPECT_EQ(step, 119);
        if (kind == kShot) EXPECT_EQ(sounds, (std::vector<int>{0, 12, 24, 36, 48, 60, 72, 84, 96, 108}));
        else EXPECT_EQ(sounds, std::vector<int>{0});
    }
    g_hWnd = nullptr;
}

TEST_F(MoveTest, DirectionChangeSoundsOnlyOnScreenWhenAskedTo) {
    struct Case {
        uint8_t onScreenOnly;
        int inView;
        bool sound;
    };
    const Case kCases[] = {{0, 0, true}, {0, 1, true}, {1, 1, true}, {1, 0, false}};
    int sounds = 0;
    platform::InitWindowThread();
    platform::SetWindowProc([&](uint32_t msg, platform::WPARAM, platform::LPARAM) -> platform::LRESULT {
        if (msg == WM_USER_PLAY_SE) ++sounds;
        return 0;
    });
    g_hWnd = reinterpret_cast<HWND>(1);
    for (const Case& c : kCases) {
        sounds = 0;
        cCmdRecord cmd = TaggedCmd(3, kTurn, 1);
        cmd.m_vParam.assign(1, 1);
        cmd.m_bSeOnScreenOnly = c.onScreenOnly;
        cStageChara chara;
        Build(chara, cmd, 0, 0);
        chara.m_Def.m_cFixedDirection = 1;
        chara.m_bInView = c.inView;
        Run(chara).Step(&chara);
        EXPECT_EQ(sounds, c.sound ? 1 : 0) << int(c.onScreenOnly) << " " << c.inView;
        EXPECT_EQ(chara.m_nDir, 1);   // the turn itself does not depend on the sound
    }
    g_hWnd = nullptr;
}

// Diagonal moves multiply by the literal √½; fleeing aims by 1 / √2, one ulp below it.
TEST_F(MoveTest, EachDiagonalTakesItsOwnRootHalf) {
    const double kLiteral = 0.7071067811865476;
    EXPECT_NE(kLiteral, 1.0 / std::sqrt(2.0));
    for (int16_t speed : {10, 30, 70}) {
        cCmdRecord cmd = TaggedCmd('A', kMoveStraight);
        cEdMove& m = NewMove(cmd);
        m.m_nDirCode = 9;
        m.m_nSpeed = speed;
        cStageChara chara;
        Build(chara, cmd, 1, 1);
        Run(chara).Step(&chara);
        const double s = CmdRun(chara).m_dSpeed;
        EXPECT_EQ(chara.m_dSpeedX, -(s * kLiteral)) << speed;
        EXPECT_EQ(chara.m_dSpeedY, s * kLiteral) << speed;
    }
    double vx = 0, vy = 0;
    int dir = 0;
    CalcAimVelocity(&vx, &vy, &dir, nullptr, 100, 100, 50, 50, -1, 0, 0, 0);
    EXPECT_EQ(vx, 1.0 / std::sqrt(2.0));
    EXPECT_EQ(vy, 1.0 / std::sqrt(2.0));
}

TEST_F(MoveTest, TowardATargetPointForTheTimeItTakes) {
    struct Case {
        int16_t offsetX;
        uint8_t stopAtTarget;
        int steps;
        double vx;
    };
    const Case kCases[] = {
        {64, 0, 32, 2.0},    // 64 dots at 2 a sub-step
        {1, 1, 1, 0},        // less than a step away: stopped on the axis that arrived
        {1, 0, 1, 2.0},
    };
    for (const Case& c : kCases) {
        cCmdRecord cmd = TaggedCmd('A', kMoveStraight, 100);
        cEdMove& m = NewMove(cmd);
        m.m_nDirMode = 1;
        m.m_nTargetRef = 1;   // an offset from the character itself
        m.m_nTargetUnit = 1;
        m.m_nTargetDotX = c.offsetX;
        m.m_bTimeFromDistance = 1;
        m.m_bStopAtTarget = c.stopAtTarget;
        m.m_nSpeed = 20;
        cStageChara chara;
        Build(chara, cmd, 0, 0);
        int steps = 1;
        while (!Run(chara).Step(&chara)) ++steps;
        EXPECT_EQ(steps, c.steps) << c.offsetX;
        EXPECT_DOUBLE_EQ(chara.m_dSpeedX, c.vx * c.steps) << c.offsetX;
        EXPECT_EQ(chara.m_nDir, c.vx > 0 ? 1 : 0) << c.offsetX;
    }
}

// A mover at the screen rectangle's left and top (x, y), 32 x 32 dots; the rectangle is what the
// movement commands aim from and at, taken as it stands.
void PutOnScreen(cChara& c, int x, int y) {
    c.m_nBoxW = c.m_nBoxH = 32;
    c.m_rcScreen[0] = x;
    c.m_rcScreen[1] = y;
    c.m_rcScreen[2] = x + 31;
    c.m_rcScreen[3] = y + 31;
}

TEST_F(MoveTest, ChargeAimsOnceFromTheRectanglesAsTheyStand) {
    // The aimed direction (vx, vy) turned by a degrees at speed s: the aimed angle is truncated to
    // whole degrees first, measured from the x axis or, with the switch, from the y axis.
    auto turned = [](double vx, double vy, int a, int fromY, int flying) {
        const double s = 5;
        double b;
        std::pair<double, double> v;
        if (!fromY) {
            b = std::trunc(std::atan2(vy, vx) * 180 / M_PI + 180) + a;
            v = {-s * std::cos(b * M_PI / 180), -s * std::sin(b * M_PI / 180)};
        } else {
            b = std::trunc(std::atan2(vx, vy) * 180 / M_PI + 90) + a;
            v = {s * std::cos(b * M_PI / 180), -s * std::sin(b * M_PI / 180)};
        }
        if (!flying) v.second = 0;
        return v;
    };
    struct Case {
        const char* what;
        int flying, targetX, targetY;   // the target's screen centre
        int16_t angle;
        int fromY;
        bool dead;
        double vx, vy;
        int dir;
    };
    // The mover's screen centre is (116, 116); speed 5.
    const Case kCases[] = {
        {"flying, 3-4-5 down right", 1, 416, 516, 0, 0, false, 3, 4, 1},
        {"flying, up left", 1, -184, -284, 0, 0, false, -3, -4, 0},
        {"walking: x only", 0, 416, 516, 0, 0, false, 5, 0, 1},
        {"walking, to the left", 0, 10, 516, 0, 0, false, -5, 0, 0},
        {"turned a quarter", 1, 416, 516, 90, 0, false, turned(3, 4, 90, 0, 1).first, turned(3, 4, 90, 0, 1).second, 1},
        {"turned back", 1, 416, 516, -90, 0, false, turned(3, 4, -90, 0, 1).first, turned(3, 4, -90, 0, 1).second, 1},
        {"turned, from y", 1, 416, 516, 90, 1, false, turned(3, 4, 90, 1, 1).first, turned(3, 4, 90, 1, 1).second, 1},
        {"a walker turned keeps to the ground", 0, 416, 516, 30, 0, false, turned(5, 0, 30, 0, 0).first, 0, 1},
        {"dead target", 1, 416, 516, 0, 0, true, 0, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        g_SystemData.m_bChargeAngleFromY = c.fromY;
        cCmdRecord cmd = TaggedCmd('A', kCharge, 10);
        cEdMove& m = NewMove(cmd);
        m.m_nSpeed = 50;
        m.m_nAngle = c.angle;
        cStageChara chara, target;
        Build(chara, cmd, c.flying, 0);
        PutOnScreen(chara, 100, 100);
        // The target's rectangle lies apart from its position: the aim takes the rectangle.
        target.m_dX = 5000;
        target.m_dY = 5000;
        PutOnScreen(target, c.targetX - 16, c.targetY - 16);
        target.m_bDead = c.dead;
        chara.m_vTargets[0] = &target;
        Run(chara).Step(&chara);
        EXPECT_NEAR(chara.m_dSpeedX, c.vx, 1e-12);
        EXPECT_NEAR(chara.m_dSpeedY, c.vy, 1e-12);
        EXPECT_EQ(chara.m_nDir, c.dir);
        EXPECT_EQ(target.m_rcScreen[0], c.targetX - 16);
        // Later calls keep the first aim wherever the target goes.
        PutOnScreen(target, 100, 1000);
        chara.m_dSpeedX = chara.m_dSpeedY = 0;
        Run(chara).Step(&chara);
        EXPECT_NEAR(chara.m_dSpeedX, c.vx, 1e-12);
        EXPECT_NEAR(chara.m_dSpeedY, c.vy, 1e-12);
    }
    g_SystemData.m_bChargeAngleFromY = 0;
}

TEST_F(MoveTest, ChargeAndHomingWithoutALivingTargetMoveNothing) {
    for (int kind : {kCharge, kMoveHoming}) {
        for (int dead : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " dead " << dead);
            cCmdRecord cmd = TaggedCmd('A', kind, 10);
            NewMove(cmd).m_nSpeed = 50;
            cStageChara chara, target;
            Build(chara, cmd, 1, 0);
            PutOnScreen(chara, 100, 100);
            PutOnScreen(target, 300, 100);
            target.m_bDead = 1;
            chara.m_vTargets[0] = dead ? &target : nullptr;
            Run(chara).Step(&chara);
            EXPECT_EQ(chara.m_dSpeedX, 0);
            EXPECT_EQ(chara.m_bAnimeRequest, 0);
            // A charge that found nothing at its start stays still when the target comes to life.
            if (kind == kCharge) {
                target.m_bDead = 0;
                chara.m_vTargets[0] = &target;
                Run(chara).Step(&chara);
                EXPECT_EQ(chara.m_dSpeedX, 0);
            }
        }
    }
}

TEST_F(MoveTest, HomingFollowsTheTargetPointsItQueued) {
    // The target's centre x on each call; the mover's centre stays at 116, speed 1, flying.
    const int kTargetX[] = {200, 50, 60, 70, 300, 80, 90};
    struct Case {
        int16_t badness;        // sub-steps between aims = badness x n
        int level;
        std::vector<double> vx; // the velocity of each call
    };
    const Case kCases[] = {
        {0, 1, {1, -1, -1, -1, 1, -1, -1}},       // aims every call at the target as it is
        {2, 1, {1, 1, 1, 1, -1, -1, 1}},          // every second call, at the point two calls old
        {1, 2, {1, 1, 1, 1, -1, -1, 1}},          // two sub-steps a frame: the same in sub-steps
        {3, 1, {1, 1, 1, 1, 1, 1, -1}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "badness " << c.badness << " level " << c.level);
        SetLevel(c.level);
        cCmdRecord cmd = TaggedCmd('A', kMoveHoming, 10);
        cEdMove& m = NewMove(cmd);
        m.m_nSpeed = static_cast<int16_t>(10 * c.level);
        m.m_nParam1 = c.badness;
        cStageChara chara, target;
        Build(chara, cmd, 1, 0);
        PutOnScreen(chara, 100, 100);
        chara.m_vTargets[0] = &target;
        for (size_t i = 0; i < c.vx.size(); ++i) {
            PutOnScreen(target, kTargetX[i] - 16, 100);
            chara.m_dSpeedX = chara.m_dSpeedY = 0;
            Run(chara).Step(&chara);
            EXPECT_NEAR(chara.m_dSpeedX, c.vx[i], 1e-12) << "call " << i;
            EXPECT_NEAR(chara.m_dSpeedY, 0, 1e-12) << "call " << i;
            EXPECT_EQ(target.m_rcScreen[0], kTargetX[i] - 16) << "call " << i;
        }
    }
}

TEST_F(MoveTest, HomingWalkerAimsOnXOnly) {
    cCmdRecord cmd = TaggedCmd('A', kMoveHoming, 10);
    NewMove(cmd).m_nSpeed = 20;
    cStageChara chara, target;
    Build(chara, cmd, 0, 1);
    PutOnScreen(chara, 100, 100);
    PutOnScreen(target, 20, 400);
    chara.m_vTargets[0] = &target;
    Run(chara).Step(&chara);
    EXPECT_DOUBLE_EQ(chara.m_dSpeedX, -2);
    EXPECT_EQ(chara.m_dSpeedY, 0);
    EXPECT_EQ(chara.m_nDir, 0);
}

TEST_F(MoveTest, AvoidingTheScreenEdgesWithAndWithoutScroll) {
    struct Case {
        const char* what;
        uint8_t code;
        int flying, left, top;      // the mover's screen rectangle
        double scrollX, camX;       // horizontal auto-scroll per sub-step (0: none) and the camera
        double scrollY, camY;
        double vx, vy;
    };
    // Speed 1; the stage's camera runs from 320 to 960 across and from 320 to 800 down.
    const Case kCases[] = {
        {"left, beyond 608", 2, 0, 609, 200, 0, 500, 0, 500, -1, 0},
        {"left, at 608", 2, 0, 608, 200, 0, 500, 0, 500, 0, 0},
        {"right, right edge below 32", 3, 0, 0, 200, 0, 500, 0, 500, 1, 0},
        {"right, right edge at 32", 3, 0, 1, 200, 0, 500, 0, 500, 0, 0},
        {"forward facing right is right", 0, 0, -10, 200, 0, 500, 0, 500, 1, 0},
        {"backward facing right is left", 1, 0, 620, 200, 0, 500, 0, 500, -1, 0},
        {"up, flying", 6, 1, 200, 449, 0, 500, 0, 500, 0, -1},
        {"down, flying", 7, 1, 200, 0, 0, 500, 0, 500, 0, 1},
        {"up, walking", 6, 0, 200, 449, 0, 500, 0, 500, 0, 0},
        {"up-left in a corner", 8, 1, 609, 449, 0, 500, 0, 500, -1, -1},
        {"down-right in a corner", 11, 1, -1, -1, 0, 500, 0, 500, 1, 1},
        {"up-left, left only", 8, 1, 609, 200, 0, 500, 0, 500, -1, 0},
        // With a scroll of 2 dots to the right the band widens by 3 and the push carries the scroll.
        {"scroll: inside the band", 2, 0, 606, 200, 2, 500, 0, 500, 1, 0},
        {"scroll: outside the band", 2, 0, 605, 200, 2, 500, 0, 500, 0, 0},
        {"scroll: right edge", 3, 0, -2, 200, 2, 500, 0, 500, 3, 0},
        // The scroll has stopped at the end of the stage: no push any more.
        {"scroll: a dot before the end", 2, 0, 620, 200, 2, 959, 0, 500, 1, 0},
        {"scroll: at the end", 2, 0, 620, 200, 2, 960, 0, 500, 0, 0},
        {"scroll back: a dot after the start", 3, 0, -10, 200, -2, 321, 0, 500, -1, 0},
        {"scroll back: at the start", 3, 0, -10, 200, -2, 320, 0, 500, 0, 0},
        {"scroll down: a dot before the end", 6, 1, 200, 460, 0, 500, 2, 799, 0, 1},
        {"scroll down: at the end", 6, 1, 200, 460, 0, 500, 2, 800, 0, 0},
        {"scroll up: at the start", 7, 1, 200, -10, 0, 500, -2, 320, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        AutoScroll(Play().m_ScrollX, c.scrollX);
        AutoScroll(Play().m_ScrollY, c.scrollY);
        Play().m_ScrollX.m_dPos = c.camX;
        Play().m_ScrollY.m_dPos = c.camY;
        cCmdRecord cmd = TaggedCmd('A', kAvoid, 10);
        cEdMove& m = NewMove(cmd);
        m.m_nDirCode = c.code;
        m.m_nSpeed = 10;
        cStageChara chara;
        Build(chara, cmd, c.flying, 1);
        PutOnScreen(chara, c.left, c.top);
        Run(chara).Step(&chara);
        EXPECT_DOUBLE_EQ(chara.m_dSpeedX, c.vx);
        EXPECT_DOUBLE_EQ(chara.m_dSpeedY, c.vy);
        EXPECT_EQ(chara.m_nDir, 1);
    }
}

TEST_F(MoveTest, ScreenOutAvoidanceStopsWithTheScrollAtANarrowedLimit) {
    // The right scroll limit set at column 24: the camera stops at 320 + 25 x 32 - 640 = 480.
    Play().m_ScrollX.SetLimits(0, 24, 0, 1);
    AutoScroll(Play().m_ScrollX, 2);
    for (double cam : {479.0, 480.0}) {
        cCmdRecord cmd = TaggedCmd('A', kAvoid, 10);
        cEdMove& m = NewMove(cmd);
        m.m_nDirCode = 2;
        m.m_nSpeed = 10;
        cStageChara chara;
        Build(chara, cmd, 0, 1);
        PutOnScreen(chara, 620, 200);
        Play().m_ScrollX.m_dPos = cam;
        Run(chara).Step(&chara);
        EXPECT_DOUBLE_EQ(chara.m_dSpeedX, cam < 480 ? 1 : 0) << cam;
    }
}

}  // namespace

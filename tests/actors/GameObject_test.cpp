/*
 * Checks how game objects move, clamp, scale, aim and map to the screen, against worked positions
 * and speeds. The fixture narrows the scroll limits of the play's two axes, and the tests then
 * drive objects or the free velocity functions and read the public fields or output pointers back.
 * Clamps and steps come before reads of edges and cells, because they are what fills those in.
 * Level, automatic scroll and system switches are shared state that the tests set before the call
 * they affect, so the order of lines inside a test matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ActorTestEnv.h"
#include "actors/CmdRun.h"
#include "actors/GameObject.h"

namespace {

// An object that counts the hit-box hooks the clamps and the scale call.
class CountingObject : public cGameObject {
public:
    // The overrides only count and do not call the base versions, so the box fields seen in a test
    // come from SetScale itself and not from these hooks.
    void ScaleHitBoxes(int scale) override {
        ++scaled;
        lastScale = scale;
    }
    void UpdateHitBoxesX() override { ++updatedX; }
    void UpdateHitBoxesY() override { ++updatedY; }
    int scaled = 0, lastScale = 0, updatedX = 0, updatedY = 0;
};

// Sets the corner and makes current and base sizes equal, as for an object at scale 1. The right
// and bottom edges and the cell numbers stay unset, so a clamp or a step must run before they are
// read.
cGameObject Box(double x, double y, int w, int h) {
    cGameObject o;
    o.m_dX = x;
    o.m_dY = y;
    o.m_nWidth = o.m_nBaseWidth = w;
    o.m_nHeight = o.m_nBaseHeight = h;
    return o;
}

class GameObjectTest : public ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        // Scroll limits inside the stage: x 480..1312, y 416..992.
        Play().m_ScrollX.SetLimits(5, 30, 1, 1);
        // Block numbers become dots by adding the 320-dot border, and the last block is included:
        // 3 * 32 + 320 = 416 and (20 + 1) * 32 + 320 = 992.
        Play().m_ScrollY.SetLimits(3, 20, 1, 1);
    }
};

TEST_F(GameObjectTest, ClampToStageXInEveryModeGivesEveryCode) {
    struct Case {
        int mode;
        double x, wantX;
        int code;
    };
    // The upper limits hold the right edge, so the wanted x is the limit less the width: 1312 - 32
    // = 1280 for the scroll, 1600 - 32 = 1568 for the stage, 1920 - 32 = 1888 for the map. Code 1
    // marks an object left free outside the scroll limits, 2 one out in the border and 3 one held
    // at the map's edge. At 1290 the right edge is 1321, past 1312, which gives 1. Being held in
    // the two narrower modes gives 0.
    const Case kCases[] = {
        {CLAMP_SCROLL, 100, 480, 0},  {CLAMP_SCROLL, 1300, 1280, 0}, {CLAMP_SCROLL, 600, 600, 0},
        {CLAMP_STAGE, 100, 320, 0},   {CLAMP_STAGE, 1590, 1568, 0},  {CLAMP_STAGE, 400, 400, 1},
        {CLAMP_STAGE, 1290, 1290, 1}, {CLAMP_STAGE, 600, 600, 0},    {CLAMP_MAP, -5, 0, 3},
        {CLAMP_MAP, 1900, 1888, 3},   {CLAMP_MAP, 100, 100, 2},      {CLAMP_MAP, 1580, 1580, 2},
        {CLAMP_MAP, 400, 400, 1},     {CLAMP_MAP, 1290, 1290, 1},    {CLAMP_MAP, 600.75, 600.75, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " x " << c.x);
        cGameObject o = Box(c.x, 500, 32, 32);
        EXPECT_EQ(o.ClampToStageX(c.mode), c.code);
        EXPECT_EQ(o.m_dX, c.wantX);
        // The right edge is the last dot covered, hence width - 1. Cells are taken from the
        // truncated edge: 600.75 gives column 600 >> 5 = 18, and its right edge 631.75 gives 631
        // >> 5 = 19.
        EXPECT_EQ(o.m_dRight, c.wantX + 31);
        EXPECT_EQ(o.m_nLeftCol, static_cast<int>(c.wantX) >> 5);
        EXPECT_EQ(o.m_nRightCol, static_cast<int>(c.wantX + 31) >> 5);
    }
}

TEST_F(GameObjectTest, ClampToStageYInEveryModeGivesEveryCode) {
    struct Case {
        int mode;
        double y, wantY;
        int height, code;
    };
    // Unlike x, the two ends have different codes: 1, 2 and 3 towards the top, 4, 5 and 6 towards
    // the bottom, in the same order of scroll limit, border and map edge. At 970 the bottom is
    // 1001, past the scroll limit 992, which gives 4.
    const Case kCases[] = {
        {CLAMP_SCROLL, 100, 416, 32, 0}, {CLAMP_SCROLL, 980, 960, 32, 0}, {CLAMP_STAGE, 100, 320, 32, 0},
        {CLAMP_STAGE, 1270, 1248, 32, 0}, {CLAMP_STAGE, 400, 400, 32, 1}, {CLAMP_STAGE, 970, 970, 32, 4},
        {CLAMP_STAGE, 500, 500, 32, 0},  {CLAMP_MAP, -3, 0, 32, 3},       {CLAMP_MAP, 1590, 1568, 32, 6},
        {CLAMP_MAP, 100, 100, 32, 2},    {CLAMP_MAP, 1270, 1270, 32, 5},  {CLAMP_MAP, 400, 400, 32, 1},
        {CLAMP_MAP, 970, 970, 32, 4},    {CLAMP_MAP, 500, 500, 32, 0},
        // As tall as the border: neither held at the map's top nor at its bottom.
        {CLAMP_MAP, -3, -3, 320, 0},     {CLAMP_MAP, 1590, 1590, 320, 0},
        {CLAMP_MAP, -3, 0, 319, 3},      {CLAMP_MAP, 1590, 1600 - 319, 319, 6},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " y " << c.y << " h " << c.height);
        cGameObject o = Box(600, c.y, 32, c.height);
        EXPECT_EQ(o.ClampToStageY(c.mode), c.code);
        EXPECT_EQ(o.m_dY, c.wantY);
        EXPECT_EQ(o.m_dBottom, c.wantY + c.height - 1);
        EXPECT_EQ(o.m_nTopRow, static_cast<int>(c.wantY) >> 5);
    }
}

TEST_F(GameObjectTest, StepsAreCutToTheSpeedLimitOfTheCollisionLevel) {
    struct Case {
        int level;
        double limit;
    };
    // Levels 1 and 10 share the limit 6. Above 10 the limit is 60 / (level - 10), so level 13
    // gives 60 / 3 = 20 and level 19 gives 60 / 9.
    const Case kCases[] = {{1, 6.0}, {10, 6.0}, {11, 60.0}, {13, 20.0}, {19, 60.0 / 9}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.level);
        SetLevel(c.level);
        for (double speed : {100.0, -100.0, 1.5}) {
            // The start leaves room for the largest step of 60 dots either way inside the scroll
            // limits, so no clamp changes the result and both steps return 0.
            cGameObject o = Box(800, 700, 32, 32);
            o.m_dSpeedX = o.m_dSpeedY = speed;
            const double want = speed > c.limit ? c.limit : speed < -c.limit ? -c.limit : speed;
            EXPECT_EQ(o.StepX(CLAMP_MAP), 0);
            EXPECT_EQ(o.StepY(CLAMP_MAP), 0);
            // The cut is written back to the stored speed and is not merely applied to this one
            // step.
            EXPECT_EQ(o.m_dSpeedX, want);
            EXPECT_EQ(o.m_dSpeedY, want);
            EXPECT_EQ(o.m_dX, 800 + want);
            EXPECT_EQ(o.m_dBottom, 700 + want + 31);
        }
    }
}

TEST_F(GameObjectTest, GravityOnlyForWalkingObjects) {
    SetLevel(12, 0.9);   // n = 2
    cGameObject o;
    o.SetFlying(0);
    o.ApplyGravity();
    // An acceleration per frame is divided by n twice, once for the speed gained per sub-step and
    // once for the distance per sub-step: 0.9 / 4 = 0.225.
    EXPECT_EQ(o.m_dSpeedY, 0.9 / 4);
    for (int setting : {1, 2, 3}) {
        cGameObject f;
        f.SetFlying(setting);
        f.ApplyGravity();
        EXPECT_EQ(f.m_dSpeedY, 0.0);
        // Flying settings 1 to 3 are stored as block modes 0 to 2, so the setting and the mode
        // must not be compared directly.
        EXPECT_EQ(f.m_cBlockMode, setting - 1);
    }
}

TEST_F(GameObjectTest, BrakeTakesOffTowardsZeroWithoutCrossingIt) {
    struct Case {
        double v, brake;
        int enabled;
        double want;
    };
    // The brake is subtracted from the size of the speed: 5 becomes 3 and -5 becomes -3. Where it
    // would overshoot, as 1 - 2 = -1, the result is exactly 0, so a braked object cannot start
    // moving backwards.
    const Case kCases[] = {{5, 2, 1, 3},  {1, 2, 1, 0},   {-5, 2, 1, -3}, {-1, 2, 1, 0},
                           {0, 2, 1, 0},  {5, 2, 0, 5},   {2, 2, 1, 0}};
    for (const Case& c : kCases) {
        cGameObject o;
        o.m_dBrake = c.brake;
        double v = c.v;
        o.BrakeToZero(v, c.enabled);
        EXPECT_EQ(v, c.want) << c.v << " " << c.enabled;
    }
}

TEST_F(GameObjectTest, SetScaleWithEqualScalesChangesNothing) {
    CountingObject o;
    o.m_dX = -50;   // a clamp would pull this back
    o.m_nWidth = o.m_nBaseWidth = 10;
    o.m_nBoxW = o.m_nBaseBoxW = 32;
    // With the new and the old scale equal the call must return before it touches sizes, position
    // or hooks; otherwise x = -50 would be clamped.
    o.SetScale(3, 3, 1);
    EXPECT_EQ(o.m_dX, -50);
    EXPECT_EQ(o.m_nWidth, 10);
    EXPECT_EQ(o.m_nBoxW, 32);
    EXPECT_EQ(o.scaled + o.updatedX + o.updatedY, 0);

    CountingObject g;
    g.m_dX = 800;
    g.m_nWidth = g.m_nBaseWidth = 10;
    g.m_nHeight = g.m_nBaseHeight = 20;
    g.m_nBaseBoxX = 2;
    g.m_nBaseBoxW = g.m_nBaseBoxH = 32;
    // Sizes are the base values times the new scale, not the current ones multiplied again:
    // m_nBoxW was never set here and still becomes 32 * 3 = 96. The width grows from 10 to 30, so
    // x moves left by half of the 20 dots gained.
    g.SetScale(3, 1, 1);
    EXPECT_EQ(g.m_nWidth, 30);
    EXPECT_EQ(g.m_nHeight, 60);
    EXPECT_EQ(g.m_nBoxX, 6);
    EXPECT_EQ(g.m_nBoxW, 96);
    EXPECT_EQ(g.m_dX, 800 - 5 * 2);   // the centre stays
    EXPECT_EQ(g.m_dRight, 790 + 29);
    EXPECT_EQ(g.updatedX, 1);
    EXPECT_EQ(g.scaled, 1);
    EXPECT_EQ(g.lastScale, 3);
}

// The distance a start speed travels when it falls by 1/n every sub-step until it would cross 0.
void Travel(double v, int n, double* distance, double* last) {
    *distance = 0;
    // The speed is added before it is reduced, so a start of 3 with n = 1 travels 3 + 2 + 1 = 6
    // and reports 1 as the last step. Callers pass a nonzero speed; the last step serves them as
    // the tolerance.
    for (;;) {
        *distance += v;
        *last = v;
        const double next = v > 0 ? v - 1.0 / n : v + 1.0 / n;
        if ((v > 0 && next <= 0) || (v < 0 && next >= 0)) return;
        v = next;
    }
}

TEST_F(GameObjectTest, ImpactTravelsSixteenDotsPerHalfBlock) {
    for (int n = 1; n <= 10; ++n) {
        SetLevel(n);
        for (int c = -20; c <= 20; ++c) {
            // A zero impact writes nothing, so sx would keep its 99; the next test covers that
            // case.
            if (c == 0) continue;
            SCOPED_TRACE(testing::Message() << "n " << n << " c " << c);
            double sx = 99, sy = 99;
            // Along x only, and along a diagonal whose x part is the whole impact's half.
            ImpactToSpeeds(&sx, &sy, static_cast<int8_t>(c), 1, 0, nullptr);
            EXPECT_EQ(sy, 0.0);
            double distance, last;
            Travel(sx, n, &distance, &last);
            // Whole sub-steps seldom add up to exactly 16 * c dots, so the miss may be as large as
            // the last step; 1e-9 only absorbs rounding.
            EXPECT_NEAR(distance, 16.0 * c, std::fabs(last) + 1e-9);
        }
    }
}

TEST_F(GameObjectTest, ImpactZeroLeavesTheOutputsAndNoDirectionGivesZero) {
    double sx = 7, sy = 8, reset = 5;
    ImpactToSpeeds(&sx, &sy, 0, 1, 1, &reset);
    EXPECT_EQ(sx, 7);
    EXPECT_EQ(sy, 8);
    EXPECT_EQ(reset, 5);
    // An impact without a direction does write: both speeds and the reset value become 0, unlike
    // the zero impact above, which leaves all three as they were.
    ImpactToSpeeds(&sx, &sy, 3, 0, 0, &reset);
    EXPECT_EQ(sx, 0);
    EXPECT_EQ(sy, 0);
    EXPECT_EQ(reset, 0);
    g_SystemData.m_bImpactYLimit = 1;
    reset = 5;
    // With the switch set, this upward impact leaves the reset value alone. The direction (1, -3)
    // is split by |1| + |-3| = 4, so an impact of 4 half blocks gives 1 along x and 3 upwards, 16
    // and 48 dots.
    ImpactToSpeeds(&sx, &sy, 4, 1, -3, &reset);
    EXPECT_EQ(reset, 5);
    EXPECT_GT(sx, 0);
    EXPECT_LT(sy, 0);
    // Manhattan shares: 1 and -3 of 4 hbl.
    double dx, lx, dy, ly;
    Travel(sx, 1, &dx, &lx);
    Travel(sy, 1, &dy, &ly);
    EXPECT_NEAR(dx, 16.0, std::fabs(lx));
    EXPECT_NEAR(dy, -48.0, std::fabs(ly));
}

TEST_F(GameObjectTest, AimAtTheMoversOwnCentreGivesNoVelocity) {
    double vx = 9, vy = 9;
    int dir = 7;
    // The offset has no length to divide by, so the velocity is 0 instead of a quotient, and the
    // call reports arrival. The values set beforehand show that all three outputs are written.
    EXPECT_EQ(CalcAimVelocity(&vx, &vy, &dir, nullptr, 100, 100, 100, 100, 4, 0, 0, 1), 1);
    EXPECT_EQ(vx, 0);
    EXPECT_EQ(vy, 0);
    EXPECT_EQ(dir, 0);
}

TEST_F(GameObjectTest, FleeingMovesDiagonallyAwayAtSpeedTimesRootHalf) {
    EXPECT_EQ(g_dSqrtHalf, 1.0 / std::sqrt(2.0));
    // The two constants differ in the last bit of the double. The exact comparisons below hold
    // only if the shared constant keeps the value of the division.
    EXPECT_NE(g_dSqrtHalf, 0.7071067811865476);
    struct Case {
        double toX, toY, signX, signY;
        int dir;
    };
    const Case kCases[] = {
        {100, 50, 1, 1, 2},     // on the mover's own column: x positive
        {150, 150, -1, -1, 1},
        {20, 300, 1, -1, 2},
    };
    for (const Case& c : kCases) {
        double vx, vy;
        int dir = 9;
        EXPECT_EQ(CalcAimVelocity(&vx, &vy, &dir, nullptr, 100, 100, c.toX, c.toY, -3, 0, 0, 1), 0);
        // Fleeing ignores the angle to the target and uses only the side it is on. Each axis gets
        // 3 * 0.7071, about 2.12, so the length of the velocity is still 3.
        EXPECT_EQ(vx, c.signX * 3 * g_dSqrtHalf);
        EXPECT_EQ(vy, c.signY * 3 * g_dSqrtHalf);
        EXPECT_EQ(dir, c.dir);
    }
    // The plain form never flees: a negative speed just points the other way.
    double vx, vy;
    int dir;
    // The offset (30, 40) is 50 long, so -5 gives -5 * 30 / 50 = -3 and -5 * 40 / 50 = -4. The
    // direction follows the sign of the x velocity: 1 for left, 2 for right.
    CalcAimVelocity(&vx, &vy, &dir, nullptr, 0, 0, 30, 40, -5, 0, 1, 0);
    EXPECT_EQ(vx, -3);
    EXPECT_EQ(vy, -4);
    EXPECT_EQ(dir, 1);
}

TEST_F(GameObjectTest, ScrollCorrectionFollowsTheTableWithOneAxisScrolling) {
    const double ux = 0.5;
    AutoScroll(Play().m_ScrollX, ux);
    struct Case {
        double speed;
        int inverse, synced;
        int correction;   // 0 none, -1 minus u, 2 intercept
    };
    const Case kCases[] = {
        {5, 0, 1, 2},  {5, 0, 0, -1},  {5, 1, 1, 0},  {5, 1, 0, -1},
        {-5, 0, 1, -1}, {-5, 0, 0, 0}, {-5, 1, 1, 0}, {-5, 1, 0, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " inverse " << c.inverse << " synced " << c.synced);
        cGameObject target;
        target.m_bScrollSync = c.synced;
        double bx, by, vx, vy;
        int dir = 0;
        // The call without a target gives the uncorrected velocity, so the difference from the
        // second call is the scroll correction alone.
        CalcAimVelocity(&bx, &by, &dir, nullptr, 0, 0, 30, 40, c.speed, c.inverse, 0, 0);
        CalcAimVelocity(&vx, &vy, &dir, &target, 0, 0, 30, 40, c.speed, c.inverse, 0, 0);
        if (c.correction == 0) {
            EXPECT_EQ(vx, bx);
            EXPECT_EQ(vy, by);
        } else if (c.correction == -1) {
            EXPECT_EQ(vx, bx - ux);
            EXPECT_EQ(vy, by);
        } else {
            EXPECT_NEAR(std::sqrt(vx * vx + vy * vy), 5, 1e-9);
            // The cross product with the offset (30, 40) is 0 only when the velocity, less the
            // scroll, points straight along the offset.
            EXPECT_NEAR((vx - ux) * 40 - vy * 30, 0, 1e-9);
        }
    }
    // With the scroll-sync switch, every aimed velocity takes the scroll velocity, target or not.
    double bx, by, vx, vy;
    int dir;
    cGameObject target;
    CalcAimVelocity(&bx, &by, &dir, nullptr, 0, 0, 30, 40, 5, 0, 0, 0);
    g_SystemData.m_bNoScrollCarry = 1;
    // The switch overrides the table: an unsynced target at speed 5 had the scroll subtracted
    // above, and here it is added.
    for (const cGameObject* t : {static_cast<const cGameObject*>(nullptr), static_cast<const cGameObject*>(&target)}) {
        CalcAimVelocity(&vx, &vy, &dir, t, 0, 0, 30, 40, 5, 0, 0, 0);
        EXPECT_EQ(vx, bx + ux);
        EXPECT_EQ(vy, by);
    }
}

TEST_F(GameObjectTest, InterceptKeepsTheSpeedAndMovesAlongTheOffset) {
    cGameObject target;
    target.m_bScrollSync = 1;
    struct Case {
        double ux, uy, dx, dy, s;
        bool exactSpeed;
    };
    const Case kCases[] = {
        {0.5, 0, 30, 40, 5, true},   {0.5, 0, 40, -30, 5, true}, {0, -0.75, -10, 60, 3, true},
        {0, 1.25, 80, 10, 4, true},  {-0.5, 0, 0, -41, 2, true}, {0, 0.5, -40, 0, 2, true},
        // Against its major axis the written root is only mirrored, not solved again: the speed
        // differs from |s| once the scroll has a part across the offset. Replays keep that.
        {-0.5, 0, -40, -41, 2, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        AutoScroll(Play().m_ScrollX, c.ux);
        AutoScroll(Play().m_ScrollY, c.uy);
        double vx, vy;
        int dir = 9;
        // For scroll (0.5, 0), offset (30, 40) and speed 5 the result is about (3.31, 3.75): its
        // length is 5, and without the scroll it is (2.81, 3.75), which is parallel to the offset.
        EXPECT_EQ(CalcAimVelocity(&vx, &vy, &dir, &target, 100, 100, 100 + c.dx, 100 + c.dy, c.s, 0, 0, 0), 0);
        if (c.exactSpeed) EXPECT_NEAR(std::sqrt(vx * vx + vy * vy), c.s, 1e-9);
        else EXPECT_GT(std::fabs(std::sqrt(vx * vx + vy * vy) - c.s), 0.1);
        const double wx = vx - c.ux, wy = vy - c.uy;
        EXPECT_NEAR(wx * c.dy - wy * c.dx, 0, 1e-9);
        // The cross product is also 0 for motion directly away from the target; the positive dot
        // product rules that out.
        EXPECT_GT(wx * c.dx + wy * c.dy, 0);
        // The direction comes from the final velocity, not from the offset: with the target
        // straight above and a scroll of -0.5, x carries only the scroll and the direction is 1.
        EXPECT_EQ(dir, vx < 0 ? 1 : 2);
    }
}

TEST_F(GameObjectTest, InterceptDegenerateCasesReturnAtOnce) {
    cGameObject target;
    target.m_bScrollSync = 1;
    double vx, vy;
    int dir = 7;
    // The target on the mover: no divisor; the straight form stands and the direction is not written.
    AutoScroll(Play().m_ScrollX, 0.5);
    EXPECT_EQ(CalcAimVelocity(&vx, &vy, &dir, &target, 10, 10, 10, 10, 3, 0, 0, 1), 0);
    EXPECT_EQ(vx, 0);
    EXPECT_EQ(vy, 0);
    EXPECT_EQ(dir, 7);
    // The scroll outruns the speed: no solution.
    AutoScroll(Play().m_ScrollX, 2);
    // Keeping level with a scroll of 2 would take an x velocity of 2, more than the whole speed of
    // 1, so the straight form (0, 1) stays.
    EXPECT_EQ(CalcAimVelocity(&vx, &vy, &dir, &target, 0, 0, 0, 10, 1, 0, 0, 1), 0);
    EXPECT_EQ(vx, 0);
    EXPECT_EQ(vy, 1);
    EXPECT_EQ(dir, 7);
    // The solved component equals the scroll on its axis: no time to meet, nothing divided by 0.
    AutoScroll(Play().m_ScrollX, 0);
    AutoScroll(Play().m_ScrollY, 1);
    EXPECT_EQ(CalcAimVelocity(&vx, &vy, &dir, &target, 0, 0, 0, 10, 1, 0, 0, 1), 0);
    EXPECT_EQ(vx, 0);
    EXPECT_EQ(vy, 1);
    EXPECT_EQ(dir, 7);
    // At its limit an axis does not scroll: no intercept, the straight form.
    Play().m_ScrollY.m_bAtLimit = 1;
    EXPECT_EQ(CalcAimVelocity(&vx, &vy, &dir, &target, 0, 0, 30, 40, 5, 0, 0, 0), 0);
    EXPECT_EQ(vx, 3);
    EXPECT_EQ(vy, 4);
    EXPECT_EQ(dir, 2);
}

TEST_F(GameObjectTest, ArrivalTests) {
    double vx, vy;
    int dir;
    // Arrival is tested per axis and includes equality: 3 and -3 are both within a step of 3,
    // although the straight distance is about 4.24. The last argument switches the test on.
    EXPECT_EQ(CalcAimVelocity(&vx, &vy, &dir, nullptr, 0, 0, 3, -3, 3, 0, 0, 1), 1);
    EXPECT_EQ(CalcAimVelocity(&vx, &vy, &dir, nullptr, 0, 0, 3, -3, 3, 0, 0, 0), 0);
    EXPECT_EQ(CalcAimVelocity(&vx, &vy, &dir, nullptr, 0, 0, 4, 0, 3, 0, 0, 1), 0);
    // The one-axis forms arrive strictly within one step.
    EXPECT_EQ(CalcAimVelocityX(&vx, &vy, &dir, nullptr, 10, 7, 3, 0, 1), 0);
    EXPECT_EQ(vx, -3);
    EXPECT_EQ(dir, 1);
    // The 2.5 dots left are less than the step of 3, so this arrives, while the exact 3 dots from
    // 10 to 7 did not. The velocity stays the full 3, not the distance left.
    EXPECT_EQ(CalcAimVelocityX(&vx, &vy, &dir, nullptr, 10, 12.5, 3, 0, 1), 1);
    EXPECT_EQ(vx, 3);
    EXPECT_EQ(dir, 2);
    // With no distance left the velocity still gets the full speed, on the negative side.
    EXPECT_EQ(CalcAimVelocityY(&vx, &vy, &dir, nullptr, 10, 10, 3, 0, 1), 1);
    EXPECT_EQ(vy, -3);
    EXPECT_EQ(dir, 0);
}

TEST_F(GameObjectTest, AimPointWritesTheAxesItsSwitchesAllow) {
    cCmdRecord cmd;
    NewEdMove(cmd.m_pMove);
    cCmdRun run;
    run.m_pCmd = &cmd;
    run.m_nOffsetX = 5;
    run.m_nOffsetY = -7;
    cGameObject o;
    o.m_rcScreen[0] = 100;
    o.m_rcScreen[1] = 200;
    o.m_nBoxW = o.m_nBoxH = 33;
    struct Case {
        uint8_t noX, noY;
        double x, y;
    };
    // The point is the screen corner plus half the box plus the offset: 100 + 33 / 2 + 5 = 121 and
    // 200 + 16 - 7 = 209, with the half cut to 16. A value of -1 means not written. With both
    // switches set x is still written, so the two are not independent.
    const Case kCases[] = {{0, 0, 121, 209}, {1, 0, -1, 209}, {0, 1, 121, -1}, {1, 1, 121, -1}};
    for (const Case& c : kCases) {
        cmd.m_pMove->m_bNoX = c.noX;
        cmd.m_pMove->m_bNoY = c.noY;
        double x = -1, y = -1;
        o.AimPoint(&x, &y, run);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST_F(GameObjectTest, ScreenRectangleAndViewTests) {
    Play().m_ScrollX.m_dPos = 400.7;
    Play().m_ScrollY.m_dPos = 350.2;
    cGameObject o = Box(500.9, 600.5, 32, 32);
    // The clamps run for their side effect of filling the edges and cells from the position; 500.9
    // and 600.5 lie inside the limits and stay.
    o.ClampToStageX(CLAMP_MAP);
    o.ClampToStageY(CLAMP_MAP);
    o.m_nBoxX = 2;
    o.m_nBoxY = 4;
    o.m_nBoxW = o.m_nBoxH = 36;
    o.UpdateScreenRect();
    EXPECT_EQ(o.m_rcScreen[0], 98);    // trunc(500.9 - 2 - 400)
    EXPECT_EQ(o.m_rcScreen[1], 246);   // trunc(600.5 - 4 - 350)
    // Right and bottom are the last dots covered: 98 + 36 - 1 = 133 and 246 + 36 - 1 = 281.
    EXPECT_EQ(o.m_rcScreen[2], 133);
    EXPECT_EQ(o.m_rcScreen[3], 281);
    o.SetFlying(1);
    AutoScroll(Play().m_ScrollY, 1);
    o.UpdateScreenRect();
    EXPECT_EQ(o.m_rcScreen[0], 500 - 400 - 2);
    EXPECT_EQ(o.m_rcScreen[1], 250 - 4 + 1);   // trunc(600.5 - 350.2) - 4 + 1
    EXPECT_EQ(o.IsInView(), 1);
    o.m_dX = 1110;
    o.ClampToStageX(CLAMP_MAP);
    // On the screen the object now starts near 1110 - 400 = 710, beyond the 640-dot view, while
    // its y is still inside; that is why the one-axis call below accepts it.
    EXPECT_EQ(o.IsInView(), 0);
    EXPECT_EQ(o.IsInViewAxes(1, 0), 1);
    EXPECT_EQ(o.IsWithinStage(0), 1);

    cScreenOutArea area;
    area.Set(1, 1, 1, 1, 2, 2, 2, 2);
    EXPECT_EQ(o.IsOutOfActiveArea(area), 1);   // 1110 >= trunc(400.7 + 64 + 640)
    // An object marked as in view is not reported as out, even past the edge of the area.
    o.m_bInView = 1;
    EXPECT_EQ(o.IsOutOfActiveArea(area), 0);
    o.m_bInView = 0;
    o.m_dX = 1000;
    o.ClampToStageX(CLAMP_MAP);
    EXPECT_EQ(o.IsOutOfActiveArea(area), 0);
    o.m_dY = 0;
    o.ClampToStageY(CLAMP_MAP);
    EXPECT_EQ(o.IsOutOfActiveArea(cScreenOutArea()), 1);   // at the map's top, whatever the switches
}

}  // namespace

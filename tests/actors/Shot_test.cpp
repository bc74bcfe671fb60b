#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "ShotTestEnv.h"
#include "actors/CmdExec.h"
#include "records/Database.h"

namespace {

// A shot of one element fired straight at (x, y) with a velocity in dots per frame.
cShotElement Element(int x, int y, double vx, double vy, double speed) {
    cShotElement e;
    e.m_nX = x;
    e.m_nY = y;
    e.m_dVX = vx;
    e.m_dVY = vy;
    e.m_dSpeed = speed;
    e.m_nWidth = e.m_nHeight = 16;
    return e;
}

class ShotMoveTest : public ShotTest {
protected:
    cShot& FireOne(const cShotElement& e) {
        std::unique_ptr<cShot> s = FireShot(Play().m_nNextShotId++, m_pShooter, SHOT_KIND_SHOT, Def(), e);
        cShot* p = s.get();
        Play().AddShotToStage(std::move(s));
        p->RegisterRefs(p->m_Def.m_nMoveKind == 3 || p->m_Def.m_nMoveKind == 6);
        return *p;
    }
    // One sub-step of a shot as the shot pass runs it; 1 when it ended.
    static int Step(cShot& s) {
        if (s.Update()) return 1;
        s.cGameObject::ApplyGravity();
        s.StepY();
        s.StepX();
        return 0;
    }
};

TEST_F(ShotMoveTest, RangeShorterThanAFrameIsCoveredInExactlyOneFrame) {
    SetLevel(4);
    cEdShot& d = Def();
    d.m_bRange = 1;
    struct Case {
        int range;
        double speed;        // dots a frame
        double travelled;    // dots in the frame it lives
    };
    const Case kCases[] = {
        {2, 20, 16},    // 16 dots to go at 5 a sub-step: exactly 16 in four sub-steps
        {1, 20, 0},     // no distance, faster than its width: it stands still for its frame
        {1, 8, 8},      // no distance, slower than its width: it flies on for one frame
        {4, 8, 32},     // 48 dots at 2 a sub-step: 24 sub-steps, longer than a frame
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "range " << c.range << " speed " << c.speed);
        ClearShots();
        cShotElement e = Element(500, 500, c.speed, 0, c.speed);
        e.m_nRange = c.range;
        cShot& s = FireOne(e);
        int steps = 0;
        while (!Step(s) && steps < 100) ++steps;
        if (c.range == 4) {
            EXPECT_EQ(steps, 24);
            EXPECT_DOUBLE_EQ(s.m_dX, 500 + 48);
        } else {
            EXPECT_EQ(steps, 4) << "one frame of four sub-steps";
            EXPECT_DOUBLE_EQ(s.m_dX, 500 + c.travelled);
        }
    }
}

TEST_F(ShotMoveTest, StoppedShotKeepsItsPlaceOrMovesWithTheScroll) {
    cEdShot& d = Def();
    d.m_bRange = 1;
    d.m_bStopAtRange = 1;
    d.m_bScrollCarry = 1;
    cShotElement e = Element(500, 500, 4, 0, 4);
    e.m_nRange = 2;   // 16 dots: four sub-steps
    cShot& s = FireOne(e);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(Step(s), 0);
    EXPECT_DOUBLE_EQ(s.m_dX, 516);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Step(s), 0);
    EXPECT_DOUBLE_EQ(s.m_dX, 516) << "stopped for good";
    AutoScroll(Play().m_ScrollX, 1.5);
    ASSERT_EQ(Step(s), 0);
    EXPECT_DOUBLE_EQ(s.m_dX, 517.5) << "carried by the scroll";
}

TEST_F(ShotMoveTest, LifetimeAndFacing) {
    cEdShot& d = Def();
    d.m_bLifetime = 1;
    cShotElement e = Element(500, 500, 0, 0, 0);
    e.m_nLifetime = 1;   // 6 sub-steps at level 1
    m_pShooter->m_nDir = 0;
    cShot& s = FireOne(e);
    EXPECT_EQ(s.m_nDir, 0) << "no speed: the shooter's facing";
    int steps = 0;
    while (!Step(s)) ++steps;
    EXPECT_EQ(steps, 6);
    EXPECT_EQ(s.m_nDir, 0);
}

TEST_F(ShotMoveTest, ClampHoldsAtBothEdgesUnlessAsWideAsTheBorder) {
    // The map is 60 cells (1920 dots) wide with a border of 320 dots.
    struct Case {
        int scale;
        double x, want;
        int code;
    };
    const Case kCases[] = {
        {1, -5, 0, 3}, {1, 1910, 1904, 3}, {1, 800, 800, 0}, {20, -5, -5, 0}, {20, 1900, 1900, 0}, {19, -5, 0, 3},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " x " << c.x);
        Def().m_nScale = static_cast<uint8_t>(c.scale);
        cShot& s = FireOne(Element(800, 500, 0, 0, 0));
        s.m_dX = c.x;
        EXPECT_EQ(s.ClampX(), c.code);
        EXPECT_DOUBLE_EQ(s.m_dX, c.want);
        EXPECT_DOUBLE_EQ(s.m_dRight, c.want + 16 * c.scale - 1);
        EXPECT_DOUBLE_EQ(s.m_dHitLeft, static_cast<int>(c.want) + s.m_nHitOffsetX);
    }
}

TEST_F(ShotMoveTest, BlockTestsByWidth) {
    // Blocks in map cells; the shot's top-left corner is at (640, 640), cell (20, 20).
    struct Case {
        int scale;
        int col, row;      // the block, -1 none
        int pass;
        double x;
        int want;
    };
    const Case kCases[] = {
        {1, 20, 20, 0, 640, 1},    // under a corner
        {1, 21, 20, 0, 640, 0},    // beside it
        {1, 21, 20, 0, 660, 1},    // the right corner reaches into it
        {1, 20, 20, 1, 640, 0},    // passes every block
        {6, 21, 20, 0, 640, 1},    // 96 dots wide: a cell between the corners counts too
        {6, 21, 21, 0, 640, 1},
        {6, 23, 20, 0, 640, 0},
        {3, 21, 21, 0, 640, 1},    // 48 dots: offsets 0, 32, 47
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " block " << c.col << "," << c.row);
        for (auto& cell : Play().m_MapCells) cell = cMapCell();
        Put(c.col, c.row, 1);
        Def().m_nScale = static_cast<uint8_t>(c.scale);
        Def().m_bPassBlocks = static_cast<uint8_t>(c.pass);
        cShot& s = FireOne(Element(640, 640, 0, 0, 0));
        s.m_dX = c.x;
        s.ClampX();
        EXPECT_EQ(s.HitsBlock(), c.want);
    }
    // A shot as wide as the border may stand partly outside the map: cells there are no blocks.
    for (auto& cell : Play().m_MapCells) cell = cMapCell();
    Put(0, 0, 1);
    Def().m_nScale = 21;
    Def().m_bPassBlocks = 0;
    cShot& wide = FireOne(Element(0, 0, 0, 0, 0));
    wide.m_dX = -200;
    wide.m_dY = -200;
    wide.ClampX();
    wide.ClampToStageY(CLAMP_MAP);
    EXPECT_EQ(wide.HitsBlock(), 1) << "the block at the map's corner";
    Play().m_MapCells[0] = cMapCell();
    EXPECT_EQ(wide.HitsBlock(), 0);
    EXPECT_EQ(g_bClosing, 0);
}

TEST_F(ShotMoveTest, OutOfAreaRemovalOnlyOnTheFirstSubStep) {
    cShot& s = FireOne(Element(0, 600, 0, 0, 0));
    s.m_dX = 0;   // at the map's edge: outside every area
    s.ClampX();
    Play().ShotPass(2);
    EXPECT_EQ(Play().m_Shots.size(), 1u);
    Play().ShotPass(1);
    EXPECT_TRUE(Play().m_Shots.empty());
}

TEST_F(ShotMoveTest, AimKindsTurnOnceAtTheirStep) {
    TestChara* hero = m_pShooter;   // the aim of kind 3 is the shooter's target slot
    TestChara target;
    SetUpChara(target, 7, KIND_CHARA, 1);
    PlaceOnScreen(target, 300, 200);
    hero->m_vTargets[0] = &target;
    cEdShot& d = Def();
    d.m_nMoveKind = 3;
    d.m_nMoveParam[0] = 1;   // turn after one half block
    d.m_nSpeed = 20;         // 2 dots a sub-step: the turn comes at sub-step 8
    cShot& s = FireOne(Element(500, 400, 0, -2, 2));
    s.UpdateScreenRect();
    for (int i = 0; i < 8; ++i) {
        Step(s);
        EXPECT_DOUBLE_EQ(s.m_dVX, 0) << i;
    }
    Step(s);
    EXPECT_EQ(s.m_bMoveDone, 1);
    EXPECT_GT(s.m_dVX, 0) << "turned toward the target on the right";
    const double vx = s.m_dVX, vy = s.m_dVY;
    EXPECT_NEAR(std::hypot(vx, vy), 2, 1e-9);
    PlaceOnScreen(target, 0, 0);
    Step(s);
    EXPECT_EQ(s.m_dVX, vx) << "aimed once only";
    EXPECT_EQ(s.m_dVY, vy);

    // Without a target it marks itself done and flies straight on.
    hero->m_vTargets[0] = nullptr;
    cShot& t = FireOne(Element(500, 400, 0, -2, 2));
    for (int i = 0; i < 9; ++i) Step(t);
    EXPECT_EQ(t.m_bMoveDone, 1);
    EXPECT_DOUBLE_EQ(t.m_dVX, 0);
    EXPECT_DOUBLE_EQ(t.m_dVY, -2);
}

TEST_F(ShotMoveTest, HomingStartsAndEndsByItsParameters) {
    TestChara prey;
    SetUpChara(prey, 7, KIND_CHARA, 1);
    prey.m_nSide = 3;
    prey.m_bInView = prey.m_bPresent = 1;
    PlaceOnScreen(prey, 300, 0);
    Play().m_SideCharas[3].push_back(&prey);
    cEdShot& d = Def();
    d.m_nSpeed = 20;
    struct Case {
        int kind, start, end;
        bool homesAtFirst;
        bool homesLater;
    };
    const Case kCases[] = {
        {5, 0, 0, false, false},     // 誘導終了 0: never
        {5, 0, 999, true, true},     // 誘導開始 0: from the first sub-step
        {7, 0, 999, true, true},
        {5, 1, 999, false, true},    // after half a block (8 sub-steps)
        {5, 0, 1, true, false},      // over after 8 sub-steps
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " start " << c.start << " end " << c.end);
        d.m_nMoveKind = static_cast<uint8_t>(c.kind);
        d.m_nMoveParam[0] = static_cast<int16_t>(c.start);
        d.m_nMoveParam[1] = static_cast<int16_t>(c.end);
        d.m_nMoveParam[2] = 3;
        cShot& s = FireOne(Element(500, 400, -2, 0, 2));
        s.UpdateScreenRect();
        Step(s);
        EXPECT_EQ(s.m_dVX != -2 / 1.0 || s.m_dVY != 0, c.homesAtFirst);
        for (int i = 0; i < 9; ++i) Step(s);
        s.m_dVX = -2;
        s.m_dVY = 0;
        Step(s);
        EXPECT_EQ(s.m_dVX != -2 || s.m_dVY != 0, c.homesLater);
    }
    // Kinds 5 and 7 both look for the nearest character anew at every step.
    for (int kind : {5, 7}) {
        d.m_nMoveKind = static_cast<uint8_t>(kind);
        d.m_nMoveParam[0] = 0;
        d.m_nMoveParam[1] = 999;
        TestChara other;
        SetUpChara(other, 8, KIND_CHARA, 1);
        other.m_bInView = other.m_bPresent = 1;
        PlaceOnScreen(other, 190, 120);
        cShot& s = FireOne(Element(500, 400, -2, 0, 2));
        s.UpdateScreenRect();
        Step(s);
        EXPECT_LT(s.m_dVY, 0) << kind << ": toward the prey above";
        Play().m_SideCharas[3].push_back(&other);
        Step(s);
        EXPECT_GT(s.m_dVY, 0) << kind << ": toward the nearer character below";
        Play().m_SideCharas[3].remove(&other);
    }
    Play().m_SideCharas[3].clear();
}

TEST_F(ShotMoveTest, WaveSwingsAcrossItsLineAndSpeedZeroFliesStraight) {
    cEdShot& d = Def();
    d.m_nMoveKind = 8;
    d.m_nMoveParam[0] = 4;
    d.m_nMoveParam[1] = 4;
    d.m_nMoveParam[2] = 0;
    cShot& s = FireOne(Element(500, 600, -2, 0, 2));
    std::vector<double> vy;
    for (int i = 0; i < 200; ++i) {
        const double before = s.m_dVY;
        Step(s);
        vy.push_back(s.m_dVY);
        EXPECT_FALSE((before < 0 && s.m_dVY > 0) || (before > 0 && s.m_dVY < 0)) << "a sign change becomes 0 first";
        EXPECT_TRUE(std::isfinite(s.m_dX) && std::isfinite(s.m_dY));
    }
    EXPECT_EQ(s.m_Def.m_nMoveParam[0], 64) << "the amplitude in dots";
    EXPECT_DOUBLE_EQ(s.m_dVX, -2) << "a horizontal shot swings vertically";
    EXPECT_NE(*std::max_element(vy.begin(), vy.end()), *std::min_element(vy.begin(), vy.end()));

    d.m_nMoveParam[0] = 4;
    d.m_nMoveParam[1] = 0;
    cShot& t = FireOne(Element(500, 600, -2, 0, 2));
    for (int i = 0; i < 50; ++i) Step(t);
    EXPECT_DOUBLE_EQ(t.m_dY, 600);
    EXPECT_DOUBLE_EQ(t.m_dX, 400);
    EXPECT_DOUBLE_EQ(t.m_dVY, 0);
}

TEST_F(ShotMoveTest, FallSwitchesGravityOnAtItsStep) {
    cEdShot& d = Def();
    d.m_nMoveKind = 9;
    d.m_nMoveParam[0] = 1;
    d.m_nSpeed = 20;
    cShot& s = FireOne(Element(500, 400, 2, 0, 2));
    for (int i = 0; i < 8; ++i) Step(s);
    EXPECT_EQ(s.m_bFlying, 1);
    EXPECT_DOUBLE_EQ(s.m_dY, 400);
    Step(s);
    EXPECT_EQ(s.m_bFlying, 0);
    Step(s);
    Step(s);
    EXPECT_GT(s.m_dY, 400) << "falling";
    EXPECT_DOUBLE_EQ(s.m_dSpeedX, 2) << "still moving on";
}

TEST_F(ShotMoveTest, MovementKindOutsideTheTableDoesNothing) {
    Def().m_nMoveKind = 10;
    cShot& s = FireOne(Element(500, 400, 2, 0, 2));
    Step(s);
    EXPECT_DOUBLE_EQ(s.m_dX, 502);
}

class SwordTest : public ShotMoveTest {
protected:
    void SetUp() override {
        ShotMoveTest::SetUp();
        m_savedTypes = g_Database.m_vSwordType;
        cDbSwordType type;
        cDbSwordFrame f;
        f.m_nWidth = 24;
        f.m_nHeight = 8;
        f.m_nTime = 1;   // 6 sub-steps at level 1
        f.m_nOffsetX = 4;
        f.m_nOffsetY = 2;
        f.m_nMirrorOffsetX = 1;
        f.m_nMirrorOffsetY = 0;
        type.m_vFrame.clear();
        for (int p = 0; p < 4; ++p) {
            f.m_nPosition = p;
            // Below, the flips the other way round.
            f.m_nMirrorOffsetX = p == 3 ? 0 : 1;
            f.m_nMirrorOffsetY = p == 3 ? 1 : 0;
            type.m_vFrame.push_back(f);
        }
        g_Database.m_vSwordType.assign(1, type);
        Def().m_nMoveKind = 0;
    }
    void TearDown() override {
        g_Database.m_vSwordType = m_savedTypes;
        ShotMoveTest::TearDown();
    }
    CheckedVector<cDbSwordType> m_savedTypes;
};

TEST_F(SwordTest, FramesPlaceTheSwordAroundItsOwnerAndEnd) {
    // The owner's screen rectangle is (100, 200)-(131, 231): stage (420, 520)-(451, 551).
    struct Placement {
        int x, y, dir;
    };
    const Placement kRight[] = {
        {452 - 4, 532 + 2, 1},    // in front, x offset mirrored
        {396 - 4, 532 + 2, 0},    // behind, facing away
        {424 - 4, 512 + 2, 1},    // above
        {424 + 4, 552 - 2, 1},    // below, the y offset mirrored instead
    };
    const Placement kLeft[] = {
        {396 + 4, 532 + 2, 0}, {452 + 4, 532 + 2, 1}, {424 + 4, 512 + 2, 0}, {424 + 4, 552 + 2, 0},
    };
    for (int facing : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "owner facing " << facing);
        m_pShooter->m_nDir = facing;
        ClearShots();
        FireSword(m_pShooter, &m_run, &Def(), g_Database.m_vSwordType[0].m_vFrame[0]);
        ASSERT_EQ(Play().m_Shots.size(), 1u);
        cShot& s = *Play().m_Shots.front();
        EXPECT_EQ(s.m_bIsShot, 0);
        EXPECT_EQ(s.m_pTarget, nullptr);
        EXPECT_EQ(s.IsRemovableOutside(), 0);
        for (int frame = 0; frame < 4; ++frame) {
            for (int i = 0; i < 6; ++i) {
                ASSERT_EQ(s.Update(), 0);
                const Placement& p = (facing ? kRight : kLeft)[frame];
                EXPECT_EQ(static_cast<int>(s.m_dX), p.x) << "frame " << frame;
                EXPECT_EQ(static_cast<int>(s.m_dY), p.y) << "frame " << frame;
                EXPECT_EQ(s.m_nDir, p.dir) << "frame " << frame;
                EXPECT_EQ(s.m_nWidth, 24);
            }
            EXPECT_EQ(s.m_nSwordFrame, frame);
            if (frame < 3) {
                // A frame lasts its time and one sub-step more.
                ASSERT_EQ(s.Update(), 0);
                EXPECT_EQ(s.m_nSwordFrame, frame + 1);
            }
        }
        EXPECT_EQ(s.Update(), 1) << "after the last frame";
    }
}

TEST_F(SwordTest, EndsWhenItsOwnerIsGoneAndWithoutFramesNothingIsSwung) {
    m_cmd.m_nKind = CMD_SWORD;
    const CheckedVector<cDbSwordFrame> frames = g_Database.m_vSwordType[0].m_vFrame;
    g_Database.m_vSwordType[0].m_vFrame.clear();
    ExecSword(m_pShooter, &m_run);
    EXPECT_TRUE(Play().m_Shots.empty());
    EXPECT_EQ(g_bClosing, 0);
    g_Database.m_vSwordType[0].m_vFrame = frames;
    FireSword(m_pShooter, &m_run, &Def(), g_Database.m_vSwordType[0].m_vFrame[0]);
    cShot& s = *Play().m_Shots.front();
    EXPECT_EQ(s.m_pOwner, m_pShooter);
    ASSERT_EQ(s.Update(), 0);
    Play().RemoveStageChara(Play().m_Charas.begin());
    EXPECT_EQ(s.m_pOwner, nullptr) << "the owner's death clears the pointer";
    EXPECT_EQ(s.Update(), 1);
}

// The draw skips a shot whose list entry says it is out of view without reading the shot: that
// must never skip one the shot's own test finds in view, whatever its edges.
TEST_F(ShotMoveTest, TheListsViewTestNeverLeavesOutAShotInView) {
    const double camX = Play().m_ScrollX.m_dPos, camY = Play().m_ScrollY.m_dPos;
    const double big = 1e300, nan = std::nan(""), inf = INFINITY;
    // Left or top edges, and the width or height added for the far edge.
    const double starts[] = {camX - 16, camX - 15.999999999, camX - 1e-12, camX, camX + 639.9999999, camX + 640 - 1e-13,
                             camX + 640, 16777217.5, -16777217.5, 3.4e38, -3.4e38, big, -big, nan, inf, -inf};
    const double sizes[] = {0, 15, 1e-9, 1e308, nan};
    ShotList list;
    int inView = 0;
    for (double x : starts) {
        for (double w : sizes) {
            for (bool alongX : {true, false}) {
                auto shot = std::make_unique<cShot>();
                cShot& s = *shot;
                s.m_dX = alongX ? x : camX + 10;
                s.m_dRight = alongX ? x + w : camX + 20;
                s.m_dY = alongX ? camY + 10 : x - camX + camY;
                s.m_dBottom = alongX ? camY + 20 : x - camX + camY + w;
                list.push_back(std::move(shot));
                const cShotEntry& e = list.back();
                if (s.IsInView()) {
                    ++inView;
                    EXPECT_TRUE(e.MayBeInView(camX, camY)) << x << " + " << w << (alongX ? " across" : " down");
                }
                // Far outside, the entry alone tells.
                if (std::isfinite(x) && std::isfinite(w) && (x > camX + 700 || x + w < camX - 60)) {
                    EXPECT_FALSE(e.MayBeInView(camX, camY)) << x << " + " << w;
                }
            }
        }
    }
    EXPECT_GT(inView, 10);
}

// Every live shot once in the shot list and once in its side list, every reference to a live shot,
// none to a removed one, after a seeded mix of firings and every way of leaving.
TEST_F(ShotMoveTest, ListsAndReferencesStayInStepThroughFiringsAndRemovals) {
    std::mt19937 rng(2026);
    std::vector<TestChara*> owners{m_pShooter};
    for (int i = 0; i < 4; ++i) {
        Play().m_Charas.push_back(std::make_unique<TestChara>());
        auto* c = static_cast<TestChara*>(Play().m_Charas.back().get());
        SetUpChara(*c, 10 + i, KIND_CHARA, 1);
        PlaceOnScreen(*c, 50 + 100 * i, 150);
        owners.push_back(c);
    }
    for (TestChara* c : owners) cChara::SetTargetSlot(c, 0, owners[(c->m_nId + 1) % owners.size()], 1);
    Put(25, 25, 1);
    auto check = [&] {
        std::set<const cShot*> live;
        for (const auto& s : Play().m_Shots) {
            live.insert(s.get());
            // The list's copy of the edges, which the draw tests first, lies at or outside them.
            ASSERT_EQ(s->m_Entry.m_p, &s);
            ASSERT_TRUE(s.m_fLeft <= s->m_dX && s.m_fTop <= s->m_dY && s.m_fRight >= s->m_dRight && s.m_fBottom >= s->m_dBottom);
            int listed = 0;
            for (const auto& side : Play().m_SideShots) listed += static_cast<int>(std::count(side.begin(), side.end(), s.get()));
            ASSERT_EQ(listed, 1);
            ASSERT_EQ(std::count(Play().m_SideShots[s->m_Def.m_nSide].begin(), Play().m_SideShots[s->m_Def.m_nSide].end(),
                                 s.get()),
                      1);
        }
        size_t sideTotal = 0;
        for (const auto& side : Play().m_SideShots) sideTotal += side.size();
        ASSERT_EQ(sideTotal, live.size());
        for (const auto& c : Play().m_Charas) {
            for (const ShotRef& r : c->m_vShotRefs) {
                ASSERT_TRUE(live.count(r.first)) << "a reference to a removed shot";
                ASSERT_EQ(r.second == 0 ? r.first->m_pTarget : r.first->m_pOwner, c.get());
            }
        }
        for (const auto& s : Play().m_Shots) {
            for (cChara* c : {s->m_pOwner, s->m_pTarget}) {
                if (!c) continue;
                ASSERT_EQ(std::count_if(c->m_vShotRefs.begin(), c->m_vShotRefs.end(),
                                        [&](const ShotRef& r) { return r.first == s.get(); }),
                          c == s->m_pOwner && c == s->m_pTarget ? 2 : 1);
            }
        }
    };
    for (int round = 0; round < 300; ++round) {
        const int what = static_cast<int>(rng() % 10);
        if (what < 5 && owners.size() > 0) {
            // A firing: some shots with lifetimes, ranges, the target kinds, sides.
            TestChara* owner = owners[rng() % owners.size()];
            cEdShot& d = Def();
            d.m_nFormation = static_cast<uint8_t>(rng() % 6);
            d.m_nReference = 2;
            d.m_nCount = static_cast<uint8_t>(1 + rng() % 4);
            d.m_nFormationParam[1] = 1;
            d.m_nDirection = static_cast<uint8_t>(rng() % 12);
            d.m_nSide = static_cast<uint8_t>(rng() % 8);
            d.m_nMoveKind = static_cast<uint8_t>(rng() % 10);
            d.m_bLifetime = static_cast<uint8_t>(rng() % 2);
            d.m_nLifetime = static_cast<int16_t>(rng() % 4);
            d.m_bRange = static_cast<uint8_t>(rng() % 2);
            d.m_nRange = static_cast<int16_t>(rng() % 6);
            d.m_nSpeed = static_cast<int16_t>(rng() % 60);
            d.m_nTargetSlot = 0;
            FireShotFormation(Play().m_Shots, owner, &m_run, &d);
        } else if (what < 8) {
            Play().ShotPass(1 + static_cast<int>(rng() % 2));
        } else if (what == 8 && !Play().m_Shots.empty()) {
            // Hit processing and shot-downs take shots out wherever they stand.
            auto it = Play().m_Shots.begin();
            std::advance(it, rng() % Play().m_Shots.size());
            Play().RemoveFromDrawLayer(it);
        } else if (owners.size() > 1) {
            // An owner or target dies.
            const size_t i = 1 + rng() % (owners.size() - 1);
            TestChara* gone = owners[i];
            owners.erase(owners.begin() + static_cast<long>(i));
            for (auto it = Play().m_Charas.begin(); it != Play().m_Charas.end(); ++it) {
                if (it->get() == gone) {
                    Play().RemoveStageChara(it);
                    break;
                }
            }
            for (TestChara* c : owners) {
                if (c->m_vTargets[0] == nullptr) cChara::SetTargetSlot(c, 0, m_pShooter, 1);
            }
        }
        check();
        if (HasFatalFailure()) return;
    }
}

}  // namespace

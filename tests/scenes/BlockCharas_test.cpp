/*
 * Checks what the play does when a character meets block characters, the solid movers it can land
 * on, ride, be pushed by or be crushed by. A test puts platforms into the play's list, moves its
 * subject by one sub-step and calls CollideBlockCharas, then compares the returned step result,
 * position, contact marks and ride state. The subject is handed over by pointer and does not join
 * that list. Platforms stay listed until cleared, so loops over cases clear the list first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actors/MapTestEnv.h"

namespace {

using Log = std::vector<std::string>;

// Block characters in the play's list; every object is placed where it was at the start of the
// sub-step, then where it has moved to with that velocity.
class BlockCharaTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        // The switches are globals, so they are saved before being zeroed and TearDown puts them
        // back; a test that turns one on need not undo it.
        for (int i = 0; i < kSwitches; ++i) m_saved[i] = *Switch(i);
        for (int i = 0; i < kSwitches; ++i) *Switch(i) = 0;
        SetUpChara(hero, 1, KIND_HERO);
        hero.m_bPresent = 1;
        m_rec.m_Names[&hero] = "hero";
    }
    void TearDown() override {
        Play().ClearLists();
        for (int i = 0; i < kSwitches; ++i) *Switch(i) = m_saved[i];
        MapTest::TearDown();
    }

    // A block character w x h at (x, y) that came there with velocity (vx, vy); flying setting 1.
    TestChara& Platform(const std::string& name, double x, double y, double vx, double vy, int w = 96, int h = 32) {
        auto c = std::make_unique<TestChara>();
        SetUpChara(*c, m_nextId++, KIND_CHARA, 1, w, h);
        c->m_Def.m_cBlockChara = 1;
        c->m_bPresent = 1;
        Move(*c, x, y, vx, vy);
        // The reference is taken before the pointer moves into the list. The object keeps its
        // address, which m_rec uses as the key for its name, so the reference holds until the list
        // is cleared.
        TestChara& ref = *c;
        m_rec.m_Names[&ref] = name;
        Play().m_Charas.push_back(std::move(c));
        return ref;
    }
    template <typename T>
    static void Move(T& c, double x, double y, double vx, double vy) {
        c.Place(x - vx, y - vy);
        // SavePrevRect has to see the start position, so it stands between the two Place calls.
        // Move(hero, 420, 571, 0, 6) takes the bottom from 596 to 602: an edge is the last dot
        // covered, y + 31 for a height of 32.
        c.SavePrevRect();
        c.Place(x, y);
        c.m_dSpeedX = vx;
        c.m_dSpeedY = vy;
    }

    TestHero hero;
    // Platforms count up from 10, clear of the hero's 1 and the 2 and 3 given to other characters,
    // because a ride is remembered by id in m_nRideId.
    int m_nextId = 10;

private:
    static constexpr int kSwitches = 5;
    static int32_t* Switch(int i) {
        int32_t* s[kSwitches] = {&g_SystemData.m_bBlockCharaTopRule, &g_SystemData.m_bPushDownKeepsImpact,
                                 &g_SystemData.m_bNudgeAllContacts, &g_SystemData.m_bRideFollowYLimited,
                                 &g_SystemData.m_bSimpleContact};
        return s[i];
    }
    int32_t m_saved[kSwitches] = {};
};

TEST_F(BlockCharaTest, AFallingHeroLandsOnAMovingPlatformRidesItAndIsCarried) {
    TestChara& p = Platform("p", 400, 600, 2, 0);
    Move(hero, 420, 571, 0, 6);   // bottom 596 -> 602, into the platform's top
    ASSERT_EQ(Play().CollideBlockCharas(&hero), STEP_GO_ON);
    EXPECT_EQ(hero.m_dBottom, 599);
    EXPECT_TRUE(hero.m_bRiding);
    EXPECT_EQ(hero.m_nRideId, p.m_nId);
    EXPECT_EQ(hero.m_dSpeedY, 0);
    EXPECT_EQ(m_rec.m_Log, (Log{"p 18 hero 0", "p 19 hero 0", "hero 7 - 0", "hero 8 - 0"}));

    // The platform goes on up and to the right; the rider follows it sub-step by sub-step.
    for (int step = 0; step < 5; ++step) {
        m_rec.m_Log.clear();
        hero.ClearContacts();
        hero.SavePrevRect();
        // Move takes the start rectangle from the target minus the velocity, which here is the
        // spot where the platform just stood: (400, 600) to (402, 599) in the first round. The
        // hero follows afterwards and ends that round at x 422 with its bottom at 598.
        Move(p, p.m_dX + 2, p.m_dY - 1, 2, -1);
        hero.m_dSpeedX = 0;   // the behaviour step starts every sub-step without a speed of its own
        Play().FollowRiddenChara(&hero);
        hero.Place(hero.m_dX + hero.m_dSpeedX, hero.m_dY + hero.m_dSpeedY);
        ASSERT_EQ(Play().CollideBlockCharas(&hero), STEP_GO_ON);
        EXPECT_EQ(hero.m_dX, p.m_dX + 20) << step;
        EXPECT_EQ(hero.m_dBottom, p.m_dY - 1) << step;
        EXPECT_TRUE(hero.m_bRiding) << step;
        EXPECT_EQ(m_rec.m_Log, (Log{"p 18 hero 0", "p 19 hero 0", "hero 7 - 0", "hero 8 - 0"})) << step;
    }
}

// Flush positions would be 496 on the right of the platform and 368 on its left; the push leaves
// half a dot more, 496.5 and 367.5.
TEST_F(BlockCharaTest, WalkingIntoAPlatformStopsAGapBesideIt) {
    struct Case {
        const char* name;
        double x, speedX;
        double wantX;
        int left, right;
    };
    const Case kCases[] = {
        {"walking left", 494, -2, 495 + 1.5, 1, 0},        // the platform's right edge is 495
        {"walking right", 370, 2, 400 - 32 - 0.5, 0, 1},   // its left edge is 400
    };
    for (const Case& c : kCases) {
        Play().ClearLists();
        Platform("p", 400, 600, 0, 0);
        TestChara walker;
        SetUpChara(walker, 2, KIND_CHARA);
        Move(walker, c.x, 600, c.speedX, 0);
        EXPECT_EQ(Play().CollideBlockCharas(&walker), STEP_GO_ON) << c.name;
        EXPECT_EQ(walker.m_dX, c.wantX) << c.name;
        EXPECT_EQ(walker.m_bContactLeft, c.left) << c.name;
        EXPECT_EQ(walker.m_bContactRight, c.right) << c.name;
        EXPECT_TRUE(walker.m_bPushedAside) << c.name;
        EXPECT_FALSE(walker.m_bRiding) << c.name;
    }
}

TEST_F(BlockCharaTest, PinnedAgainstAWallOrSwallowedACharacterIsSqueezed) {
    // A wall at map column 12 (dots 384..415) stops the walker on the left; a platform moving left
    // then closes in on its right.
    Put(12, 18, 1);
    Put(12, 19, 1);
    // With simple contact the wall puts the walker at exactly 416, right edge 447, so the platform
    // at 446 overlaps it by two dots. The left contact from CollideBlocksX is still set when the
    // right one is added, and the pair squeezes the walker.
    g_SystemData.m_bSimpleContact = 1;
    TestChara walker;
    SetUpChara(walker, 2, KIND_CHARA);
    Move(walker, 414, 600, -2, 0);
    ASSERT_EQ(Play().CollideBlocksX(&walker), STEP_GO_ON);
    ASSERT_TRUE(walker.m_bContactLeft);
    Platform("p", 446, 600, -2, 0);
    EXPECT_EQ(Play().CollideBlockCharas(&walker), STEP_HERO_DEATH);
    EXPECT_TRUE(walker.m_bContactRight);

    // Inside one large block character every corner of the start rectangle is covered, although
    // the push-out moves the character clear of it and only one side touches.
    Play().ClearLists();
    Platform("big", 400, 568, 0, 0, 96, 96);
    TestChara inside;
    SetUpChara(inside, 3, KIND_CHARA);
    Move(inside, 432, 600, 0, 0);
    EXPECT_EQ(Play().CollideBlockCharas(&inside), STEP_HERO_DEATH);
    EXPECT_EQ(inside.m_bContactLeft + inside.m_bContactRight + inside.m_bContactTop + inside.m_bContactBottom, 1);
    // The start rectangle is passed by hand, as left, top, right and bottom, because the push-out
    // has already moved the character. It lies wholly within the block's 400..495 by 568..663.
    EXPECT_EQ(Play().IsSqueezedByBlockCharas(&inside, {432, 600, 463, 631}), 1);
    EXPECT_EQ(Play().IsSqueezedByBlockCharas(&inside, {300, 600, 331, 631}), 0) << "one corner outside both";
}

TEST_F(BlockCharaTest, ARiderKnockedUpwardLeavesThePlatform) {
    for (double impact : {0.0, -3.0}) {
        Play().ClearLists();
        TestChara& p = Platform("p", 400, 600, 0, 0);
        Move(hero, 420, 568, 0, 0);
        // The hero is the same object in both rounds, so the marks are set anew. It rests exactly
        // on the platform, bottom 599 above top 600; only the impact differs between the rounds.
        hero.m_bRiding = 1;
        hero.m_nRideId = p.m_nId;
        hero.m_bPushedAside = 0;
        hero.m_dImpactY = impact;
        EXPECT_EQ(Play().CollideBlockCharas(&hero), STEP_GO_ON);
        EXPECT_EQ(hero.m_bRiding == 1, impact == 0) << impact;
        EXPECT_EQ(hero.m_bPushedAside == 1, impact != 0) << impact;
    }
}

// The flyer's right edge is at 401, two dots into the platform. Setting 3 returns the death result
// with the contact marked but the position untouched; setting 2 is pushed to 368, flush and
// without a walker's half-dot gap.
TEST_F(BlockCharaTest, FlyingCharactersDieOnTouchInSettingThreeAndArePushedOutInSettingTwo) {
    struct Case {
        int flying;
        double platformSpeed;
        int result;
        double x;
        int right;
    };
    const Case kCases[] = {
        {3, 0, STEP_HERO_DEATH, 370, 1},
        {2, 0, STEP_GO_ON, 400 - 32, 1},
        // A platform moving away from a flyer that does not follow it leaves it where it is.
        {2, 2, STEP_GO_ON, 370, 0},
    };
    for (const Case& c : kCases) {
        Play().ClearLists();
        m_rec.m_Log.clear();
        Platform("p", 400, 600, c.platformSpeed, 0);
        TestChara flyer;
        SetUpChara(flyer, 2, KIND_CHARA, c.flying);
        m_rec.m_Names[&flyer] = "flyer";
        Move(flyer, 370, 600, 0, 0);
        EXPECT_EQ(Play().CollideBlockCharas(&flyer), c.result) << c.flying << " " << c.platformSpeed;
        EXPECT_EQ(flyer.m_dX, c.x) << c.flying << " " << c.platformSpeed;
        EXPECT_EQ(flyer.m_bContactRight, c.right) << c.flying << " " << c.platformSpeed;
        EXPECT_FALSE(flyer.m_bRiding);
        EXPECT_EQ(m_rec.m_Log, Log{"flyer 7 - 0"});
    }
    // Flying setting 1 passes through.
    Play().ClearLists();
    Platform("p", 400, 600, 0, 0);
    TestChara ghost;
    SetUpChara(ghost, 2, KIND_CHARA, 1);
    Move(ghost, 420, 600, 0, 0);
    EXPECT_EQ(Play().CollideBlockCharas(&ghost), STEP_GO_ON);
    EXPECT_EQ(ghost.m_dX, 420);
    EXPECT_EQ(Play().OverlapsBlockChara(&ghost), 0);
}

TEST_F(BlockCharaTest, TheLandingTestOnAPlatformMovingDownLeavesTheCharactersLinksAlone) {
    for (bool blocked : {false, true}) {
        Play().ClearLists();
        // The hero would land at y 568, and its top rows 568..575 would then cross this cell. The
        // landing is refused as a whole: it stays at 571 and does not ride.
        Put(13, 17, blocked ? 1 : 0);   // dots 416..447 x 544..575, where the hero would stand
        Platform("p", 400, 600, 0, 2);
        TestChara watcher;
        SetUpChara(watcher, 2, KIND_CHARA);
        cChara::SetTargetSlot(&watcher, 0, &hero, 1);
        Move(hero, 420, 571, 0, 6);
        hero.m_bRiding = 0;
        EXPECT_EQ(Play().CollideBlockCharas(&hero), STEP_GO_ON);
        EXPECT_EQ(hero.m_bRiding == 1, !blocked);
        EXPECT_EQ(hero.m_dY, blocked ? 571 : 568);
        EXPECT_EQ(watcher.m_vTargets[0], &hero) << "the corner test works on a copy of the geometry";
        ASSERT_EQ(hero.m_vRefs.size(), 1u);
        EXPECT_EQ(hero.m_vRefs[0].first, &watcher);
        // The hero outlives the watcher, so the link is taken back before the watcher goes out of
        // scope at the end of the round.
        cChara::SetTargetSlot(&watcher, 0, nullptr, 1);
    }
}

TEST_F(BlockCharaTest, APlatformComingDownPushesACharacterBelowIt) {
    struct Case {
        const char* name;
        int keepImpact;
        bool floor;
        int result;
        double impactAfter;
    };
    const Case kCases[] = {
        {"in the air", 0, false, STEP_GO_ON, 0},
        {"keeping its impact", 1, false, STEP_GO_ON, -2},
        // A floor right under it: pressed between the platform and the floor.
        {"onto a floor", 0, true, STEP_HERO_DEATH, 0},
    };
    for (const Case& c : kCases) {
        Play().ClearLists();
        g_SystemData.m_bPushDownKeepsImpact = c.keepImpact;
        for (int col = 12; col <= 15; ++col) Put(col, 20, c.floor ? 1 : 0);   // dots 640..671
        Platform("p", 400, 600, 0, 3);
        TestChara under;
        SetUpChara(under, 2, KIND_CHARA);
        Move(under, 420, 620, 0, 0);
        under.m_dImpactY = under.m_dImpactYApplied = -2;
        EXPECT_EQ(Play().CollideBlockCharas(&under), c.result) << c.name;
        // The platform now covers 600..631, so the character is pushed to 632. With the floor its
        // bottom would be 663, past the floor's top at 640; it ends at 608 instead, still inside
        // the platform, and the death result follows.
        EXPECT_EQ(under.m_dY, c.floor ? 608 : 632) << c.name;
        EXPECT_TRUE(under.m_bContactTop) << c.name;
        EXPECT_EQ(under.m_dImpactY, c.impactAfter) << c.name;
        if (!c.floor) {
            EXPECT_EQ(under.m_dSpeedY, 3) << c.name << ": it goes down with the platform";
            EXPECT_TRUE(under.m_bJumpState && under.m_bJumpRise && under.m_bJumpCommand) << c.name;
        }
    }
}

TEST_F(BlockCharaTest, PushedIntoAWallACharacterStepsBackAtMostOneAndAHalfDots) {
    Put(11, 18, 1);   // dots 352..383
    Put(11, 19, 1);
    for (int all : {0, 1}) {
        Play().ClearLists();
        g_SystemData.m_bNudgeAllContacts = all;
        Platform("p", 400, 600, -4, 0);
        TestChara walker;
        SetUpChara(walker, 2, KIND_CHARA);
        Move(walker, 372, 600, 0, 0);
        EXPECT_EQ(Play().CollideBlockCharas(&walker), STEP_GO_ON);
        // The push to 367.5 leaves the walker in the wall, whose last dot is 383, so it is moved
        // back until the cap of 1.5 stops it at 369, still short of free.
        EXPECT_NEAR(walker.m_dX, 400 - 32 - 0.5 + 1.5, 1e-9) << all;
        EXPECT_TRUE(walker.m_bContactRight);
    }
}

TEST_F(BlockCharaTest, TheTopRuleLandsACharacterThatAThinRisingPlatformCaughtInTheMiddle) {
    for (int rule : {0, 1}) {
        Play().ClearLists();
        g_SystemData.m_bBlockCharaTopRule = rule;
        // Eight dots thick and rising ten a sub-step into a falling hero whose feet were already
        // below it.
        Platform("p", 400, 600, 0, -10, 96, 8);
        // In this sub-step the platform goes from 610..617 to 600..607 and the hero's bottom from
        // 621 to 627. The feet were past it from the start, so a landing under the rule lifts the
        // hero by 28 dots.
        Move(hero, 420, 596, 0, 6);
        hero.m_bRiding = 0;
        EXPECT_EQ(Play().CollideBlockCharas(&hero), STEP_GO_ON) << rule;
        EXPECT_EQ(hero.m_bRiding == 1, rule == 1) << rule;
        if (rule) {
            EXPECT_EQ(hero.m_dBottom, 599);
        } else {
            EXPECT_EQ(hero.m_dX, 400 - 32 - 0.5) << "without the rule it is pushed off sideways";
        }
    }
}

}  // namespace

/*
 * Checks how a hit turns into lost HP, knock-back, invincibility time, fired triggers and death.
 * The first tests call the arithmetic and state changes directly on a TestChara: CalcDamage and
 * CalcImpact read the victim's m_Def and the minimum settings in g_SystemData, and ChangeHp
 * applies a result. The HitTriggerTest cases go through the hit, collision and death calls and
 * compare the recorder's log, so the order of triggers counts as much as their numbers. The global
 * settings and Play() are written before the call under test, so a case has to set the values it
 * depends on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "MapTestEnv.h"

namespace {

using DamageTest = MapTest;

using Log = std::vector<std::string>;

// For a positive power the damage is the larger of power less defence and the floor, power *
// percent / 100 + add, with the floor capped at the power. With power 10, defence 15, 50 percent
// and add 20 the floor is 25, cut to 10, so 10 is dealt. In the last row the difference does not
// fit in 32 bits, so it must not wrap before the cap at 999999.
TEST_F(DamageTest, DamageIsPowerLessDefenceWithAMinimumFloor) {
    struct Case {
        int32_t power, defence, percent, add, damage;
    };
    const Case kCases[] = {
        {10, 15, 50, 0, 5},      // the floor: half the power
        {10, 0, 50, 0, 10},      // no defence
        {10, 3, 50, 0, 7},       // above the floor
        {10, 15, 50, 20, 10},    // a floor above the power gives the power
        {10, 15, 0, 0, 0},
        {10, -5, 50, 0, 15},     // a negative defence adds, without a floor
        {0, 15, 50, 0, 0},
        {-3, 15, 50, 0, -3},     // a negative power heals
        {2000000, 1, 0, 0, 999999},
        {2147483647, -2147483647, 0, 0, 999999},
    };
    TestChara victim;
    SetUpChara(victim, 2, KIND_CHARA);
    for (const Case& c : kCases) {
        victim.m_Def.m_nDefence = c.defence;
        g_SystemData.m_nMinDamagePercent = c.percent;
        g_SystemData.m_nMinDamageAdd = c.add;
        EXPECT_EQ(victim.CalcDamage(c.power), c.damage) << c.power << " " << c.defence << " " << c.percent;
    }

    // CalcDamage(-3) gives -3 and the caller negates it, so ChangeHp receives +3 and HP goes from
    // 5 to 8. The maximum of 10 leaves room for the whole gain.
    victim.m_Def.m_nMaxHp = 10;
    victim.m_nHp = 5;
    EXPECT_EQ(victim.ChangeHp(-victim.CalcDamage(-3), 0, 1), 0);
    EXPECT_EQ(victim.m_nHp, 8) << "healed";
}

// Sweeps the 256 by 256 pairs of impact and resistance under five settings and checks limits
// instead of exact values; the table after the sweep pins exact results.
TEST_F(DamageTest, ImpactAfterResistanceStaysWithinTwentyAndAboveItsFloors) {
    TestChara victim;
    SetUpChara(victim, 2, KIND_CHARA);
    struct Setting {
        int percent, add;
    };
    // The last two settings push past both ends: 300 percent plus 25 puts the raw floor above 20,
    // and -100 percent less 5 puts it on the wrong side of zero. The clamps have to hold for both.
    for (const Setting& s : {Setting{0, 0}, Setting{50, 0}, Setting{50, 3}, Setting{300, 25}, Setting{-100, -5}}) {
        g_SystemData.m_nMinImpactPercent = s.percent;
        g_SystemData.m_nMinImpactAdd = s.add;
        // The counters are int because an int8_t cannot pass 127, so the loop would not end.
        for (int r = -128; r <= 127; ++r) {
            victim.m_Def.m_cImpactDefence = static_cast<int8_t>(r);
            for (int k = -128; k <= 127; ++k) {
                const int v = victim.CalcImpact(static_cast<int8_t>(k));
                ASSERT_TRUE(v >= -20 && v <= 20) << k << " " << r;
                // A resistance of zero or less takes nothing off the impact, so there is no floor
                // to check.
                if (r <= 0) continue;
                // Resistance never takes an impact below the smaller of it and its floor.
                const int m = static_cast<int>(k * s.percent * 0.01);
                // With k 10, 50 percent and add 3 the floor is 5 + 3 = 8, so the result must be at
                // least 8 however strong the resistance. With k 2 the floor is 1 + 3 = 4, more
                // than the impact itself, and min lowers the demand to 2.
                if (k > 0) {
                    const int floor = std::clamp(m + s.add, 0, 20);
                    EXPECT_GE(v, std::min(k, floor)) << k << " " << r << " " << s.percent;
                } else if (k < 0) {
                    // The same rule mirrored: add is subtracted, so k -10 with 50 percent and add
                    // 3 gives a floor of -8, and the result must lie at or below it.
                    const int floor = std::clamp(m - s.add, -20, 0);
                    EXPECT_LE(v, std::max(k, floor)) << k << " " << r << " " << s.percent;
                }
            }
        }
    }

    struct Case {
        int k, r, percent, add, v;
    };
    // An impact of 3 with 200 percent has a floor of 6 but stays 3, and 20 against a resistance of
    // -5 would be 25 but stops at 20. An impact of 0 stays 0 even with an add of 3, so the floor
    // cannot create a knock from nothing.
    const Case kCases[] = {
        {10, 4, 0, 0, 6},    {10, 15, 50, 0, 5},   {3, 15, 200, 0, 3},  {20, -5, 0, 0, 20},
        {-10, 4, 0, 0, -6},  {-10, 15, 50, 0, -5}, {-20, -5, 0, 0, -20}, {0, 5, 50, 3, 0},
        {10, 15, 0, 0, 0},
    };
    for (const Case& c : kCases) {
        victim.m_Def.m_cImpactDefence = static_cast<int8_t>(c.r);
        g_SystemData.m_nMinImpactPercent = c.percent;
        g_SystemData.m_nMinImpactAdd = c.add;
        EXPECT_EQ(victim.CalcImpact(static_cast<int8_t>(c.k)), c.v) << c.k << " " << c.r;
    }
}

// Invincibility drops a loss unless it is forced, but lets a gain through: at HP 5, -3 leaves 5, a
// forced -3 leaves 2, and +3 gives 8. HP is held between 0 and the maximum of 10.
TEST_F(DamageTest, HpChangesClampAndInvincibilityIgnoresUnforcedLosses) {
    struct Case {
        int32_t hp, invincible, delta, forced;
        int32_t wantHp;
        // 1 when HP ends at 0, also when it stood at 0 before the loss, as in the last row.
        int result;
    };
    const Case kCases[] = {
        {5, 0, -3, 0, 2, 0}, {5, 1, -3, 0, 5, 0}, {5, 2, 0, 0, 5, 0}, {5, 1, -3, 1, 2, 0},
        {5, 1, 3, 0, 8, 0},  {5, 0, 9, 0, 10, 0}, {5, 0, -5, 0, 0, 1}, {5, 0, -9, 0, 0, 1},
        {0, 0, -1, 0, 0, 1},
    };
    TestChara c;
    SetUpChara(c, 2, KIND_CHARA);
    c.m_Def.m_nMaxHp = 10;
    for (const Case& k : kCases) {
        c.m_nHp = k.hp;
        c.m_Def.m_cInvincible = static_cast<int8_t>(k.invincible);
        EXPECT_EQ(c.ChangeHp(k.delta, k.forced, 0), k.result) << k.hp << " " << k.delta;
        EXPECT_EQ(c.m_nHp, k.wantHp) << k.hp << " " << k.delta;
    }

    c.m_Def.m_cInvincible = 0;
    c.m_nHp = 5;
    // The last argument asks for the gauge. HP falls from 5 to 2 of 10 on a scale of 50, so the
    // length is 2 * 50 / 10 = 10 and the change 3 * 50 / 10 = 15, worked off in sixtieths.
    c.ChangeHp(-3, 0, 1);
    EXPECT_EQ(c.m_HpGauge.m_nTimer, 120);
    EXPECT_EQ(c.m_HpGauge.m_nLength, 10);
    EXPECT_EQ(c.m_HpGauge.m_dChange, 15) << "positive after a loss";
    EXPECT_EQ(c.m_HpGauge.m_dChangePerFrame, 15 * (1.0 / 60));

    // A maximum of 0 clamps the gain away and must not start the gauge, whose scale depends on the
    // maximum. With a maximum of 4 the same gain of 5 stops at 4 and the gauge runs.
    c.m_Def.m_nMaxSp = 0;
    c.ChangeSp(5, 1);
    EXPECT_EQ(c.m_nSp, 0);
    EXPECT_EQ(c.m_SpGauge.m_nTimer, 0) << "no gauge without SP";
    c.m_Def.m_nMaxSp = 4;
    c.ChangeSp(5, 1);
    EXPECT_EQ(c.m_nSp, 4);
    EXPECT_EQ(c.m_SpGauge.m_nTimer, 120);
}

// The wall counts as standing still, so the block character's speed decides: -1 carries it left
// into the victim, 1 carries it away. With m_bSimpleContact set, contacts on both sides are enough
// even at speed 0.
TEST_F(DamageTest, ACrushNeedsBothSidesClosingIn) {
    struct Case {
        const char* name;
        double blockSpeed;  // of a block character on the right, the wall on the left
        int simple;
        bool crushed;
    };
    const Case kCases[] = {
        {"standing block character", 0, 0, false},
        {"standing block character, simple contact", 0, 1, true},
        {"block character moving in", -1, 0, true},
        {"block character moving away", 1, 0, false},
    };
    for (const Case& c : kCases) {
        g_SystemData.m_bSimpleContact = c.simple;
        // Each row gets new characters, so contacts from the row before cannot count.
        TestChara wallSide, block;
        SetUpChara(wallSide, 2, KIND_CHARA);
        SetUpChara(block, 3, KIND_CHARA);
        block.m_dSpeedX = c.blockSpeed;
        wallSide.m_bContactLeft = 1;  // a wall: push 0
        wallSide.SetContactRight(block);
        EXPECT_EQ(Play().IsCrushed(wallSide), c.crushed) << c.name;
    }

    // Between two block characters: closing in crushes, moving apart does not.
    g_SystemData.m_bSimpleContact = 0;
    // Y grows downwards, so a speed of 1 brings the upper character down onto c while the lower
    // one stands still.
    TestChara c, above, below;
    SetUpChara(c, 2, KIND_CHARA);
    above.m_dSpeedY = 1;
    below.m_dSpeedY = 0;
    c.SetContactTop(above);
    c.SetContactBottom(below);
    EXPECT_TRUE(c.IsCrushedY());
    above.m_dSpeedY = -1;
    // The contact is recorded again after the speed changes, so the result does not depend on
    // whether a contact keeps the speed or reads it later.
    c.SetContactTop(above);
    EXPECT_FALSE(c.IsCrushedY());
}

// Level 2 doubles the stage's times into steps: 1 becomes 2 for the general time, and 3 becomes 6
// for the time tied to attacker 7. Attacker 8 is held off by the general time alone, so it gets
// through from step 3 while 7 is still refused up to step 6.
TEST_F(DamageTest, InvincibilityAgainstOneAttackerOutlastsTheGeneralOne) {
    SetLevel(2);
    g_StageData.m_nInvB = 1;
    g_StageData.m_nAttackerInvB = 3;
    TestChara c;
    SetUpChara(c, 2, KIND_CHARA);
    c.StartInvincibilityFrom(7);
    EXPECT_EQ(c.m_nInvincibleSteps, 2);
    ASSERT_EQ(c.m_lstInvincibleTo.size(), 1u);
    EXPECT_EQ(c.m_lstInvincibleTo.front().second, 6);
    for (int step = 1; step <= 6; ++step) {
        EXPECT_TRUE(c.IsInvincibleTo(7)) << step;
        EXPECT_EQ(c.IsInvincibleTo(8), step <= 2) << step;
        // Ticking after the checks makes step 1 the state right after the hit. The sixth tick must
        // remove the list entry, not leave it there at 0.
        c.TickInvincibility();
    }
    EXPECT_FALSE(c.IsInvincibleTo(7));
    EXPECT_TRUE(c.m_lstInvincibleTo.empty());
    EXPECT_EQ(c.m_nInvincibleSteps, 0);

    // The hero takes the other pair of times.
    g_StageData.m_nInvA = 4;
    // The hero's 8 steps come from m_nInvA, 4 doubled by level 2; the m_nInvB used above would
    // give 2.
    TestHero h;
    SetUpChara(h, 1, KIND_HERO);
    h.StartInvincibility();
    EXPECT_EQ(h.m_nInvincibleSteps, 8);
}

// The impact points up and left, while the accelerations point right and down and the speed points
// down. These are set to 0, since otherwise they would work against the knock from the first step.
TEST_F(DamageTest, AnImpactClearsWhatOpposesItAndAWalkerKnocksOnlySideways) {
    TestChara victim, attacker;
    SetUpChara(victim, 2, KIND_CHARA);
    SetUpChara(attacker, 3, KIND_CHARA);
    victim.m_dAccelX = 0.5;
    victim.m_dAccelY = 0.5;
    victim.m_dSpeedY = 2;
    int applied = 0;
    victim.ApplyImpact(4, -1, -1, &applied);
    EXPECT_EQ(applied, 4);
    EXPECT_LT(victim.m_dImpactX, 0);
    EXPECT_LT(victim.m_dImpactY, 0);
    EXPECT_EQ(victim.m_dAccelX, 0);
    EXPECT_EQ(victim.m_dAccelY, 0);
    EXPECT_EQ(victim.m_dSpeedY, 0);
    EXPECT_EQ(victim.m_bImpacted, 1);

    struct Case {
        int flying;
        double speedY;
        bool vertical;
    };
    // A walking attacker needs at least this vertical speed to knock vertically. The limit itself
    // counts, while 0.01 less leaves the impact sideways only.
    const double fast = g_StageData.m_nSubSteps8 * g_StageData.m_dGravityStep;
    const Case kCases[] = {{0, fast - 0.01, false}, {0, fast, true}, {1, 0.5, true}};
    for (const Case& c : kCases) {
        TestChara v;
        SetUpChara(v, 2, KIND_CHARA);
        attacker.m_Def.m_cFlying = static_cast<int8_t>(c.flying);
        attacker.m_Def.m_cImpact = 3;
        attacker.m_dSpeedX = 1;
        attacker.m_dSpeedY = c.speedY;
        v.ImpactFromChara(attacker, &applied);
        EXPECT_EQ(v.m_dImpactY != 0, c.vertical) << c.flying << " " << c.speedY;
    }
}

// ApplyImpactY swaps the part of the speed it added last time for the present impact: speed -
// applied + impact, in the air 1 - 0.5 + 0.4 = 0.9. On a foot block a downward impact is dropped
// together with its part. Under the limit, a speed of -1, already turned against the impact, is
// kept, while 0 still becomes -0.1.
TEST_F(DamageTest, TheVerticalImpactIsAPartOfTheSpeedReplacedEachSubStep) {
    Put(12, 13, 1);
    struct Case {
        const char* name;
        int flying, standing, limit;
        double speedY, applied, impactY;
        double wantSpeedY, wantImpactY;
    };
    const Case kCases[] = {
        {"flying: added", 2, 0, 0, 0.5, 0, -2, -1.5, -2},
        {"standing: a downward impact ends", 0, 1, 0, 0, 0.5, 1, 0, 0},
        {"standing: an upward one lifts", 0, 1, 0, 0, -0.5, -1, -0.5, -1},
        {"in the air: the old part replaced", 0, 0, 0, 1, 0.5, 0.4, 0.9, 0.4},
        {"limited: kept once the speed fell away", 0, 0, 1, -1, 0.5, 0.4, -1, 0.4},
        {"limited, within a dot", 0, 0, 1, 0, 0.5, 0.4, -0.1, 0.4},
    };
    for (const Case& c : kCases) {
        g_SystemData.m_bImpactYLimit = c.limit;
        TestChara v;
        SetUpChara(v, 2, KIND_CHARA, c.flying);
        v.Place(384, 384);
        v.m_pFootBlock = c.standing ? &Cell(12, 13) : nullptr;
        v.m_dSpeedY = c.speedY;
        v.m_dImpactYApplied = c.applied;
        v.m_dImpactY = c.impactY;
        v.ApplyImpactY();
        // The speed is a sum of decimals and carries rounding error, so it gets a tolerance. The
        // impact is either kept or set to 0 and must match exactly.
        EXPECT_NEAR(v.m_dSpeedY, c.wantSpeedY, 1e-12) << c.name;
        EXPECT_EQ(v.m_dImpactY, c.wantImpactY) << c.name;
        EXPECT_EQ(v.m_dImpactYApplied, c.wantImpactY) << c.name;
    }

    // Impacts lose a dot per frame; the vertical one ends with its part of the speed.
    SetLevel(2);
    // At level 2 one call takes off half a dot, so the sideways impact runs 1.2, 0.7, 0.2 and then
    // 0, without crossing to the other side. The vertical -0.3 is less than one such step and ends
    // at once. Its applied part must go too, or the next ApplyImpactY would subtract something no
    // longer in the speed.
    TestChara v;
    SetUpChara(v, 2, KIND_CHARA);
    v.m_dImpactX = 1.2;
    v.m_dImpactY = -0.3;
    v.m_dImpactYApplied = -0.3;
    v.DecayImpactX();
    v.DecayImpactY();
    EXPECT_DOUBLE_EQ(v.m_dImpactX, 0.7);
    EXPECT_EQ(v.m_dImpactY, 0);
    EXPECT_EQ(v.m_dImpactYApplied, 0);
    v.DecayImpactX();
    v.DecayImpactX();
    EXPECT_EQ(v.m_dImpactX, 0);

    // Gravity pulls only a walker that is not riding, held, or knocked upwards.
    struct Gravity {
        int flying, riding, noGravity;
        double impactY;
        bool pulled;
    };
    for (const Gravity& g : {Gravity{0, 0, 0, 0, true}, Gravity{2, 0, 0, 0, false}, Gravity{0, 1, 0, 0, false},
                             Gravity{0, 0, 1, 0, false}, Gravity{0, 0, 0, -1, false}, Gravity{0, 0, 0, 1, true}}) {
        // The check relies on a new character starting with no vertical speed, so that a speed
        // other than 0 after one call comes from gravity.
        TestChara c;
        SetUpChara(c, 2, KIND_CHARA, g.flying);
        c.m_bRiding = g.riding;
        c.m_bNoGravity = g.noGravity;
        c.m_dImpactY = g.impactY;
        c.ApplyGravity();
        EXPECT_EQ(c.m_dSpeedY != 0, g.pulled) << g.flying << g.riding << g.noGravity << g.impactY;
    }
}

// The victim "v", the attacker "a", its owner "o".
class HitTriggerTest : public MapTest {
protected:
    // The names let the recorder write readable lines: the character whose trigger fires, the
    // trigger number, the other character and a number, as in "o 20 v 9". A "-" means there is no
    // other character.
    void SetUp() override {
        MapTest::SetUp();
        SetUpChara(victim, 2, KIND_CHARA);
        SetUpChara(attacker, 3, KIND_CHARA);
        SetUpChara(owner, 4, KIND_CHARA);
        m_rec.m_Names = {{&victim, "v"}, {&attacker, "a"}, {&owner, "o"}};
    }
    TestChara victim, attacker, owner;
};

// Trigger 1 answers an attack with power and 2 follows only if damage was dealt; 3 and 4 do the
// same for the impact. When the attacker reports to its owner, the victim's lines name the owner
// instead, and the owner gets 20 to 23 with the report number. The damage group, victim first and
// then owner, comes before the impact group.
TEST_F(HitTriggerTest, CharacterHitsFireInTheirOrder) {
    struct Case {
        int32_t power;
        int8_t impact;
        bool report;
        int32_t dealt;
        int applied;
        Log log;
    };
    const Case kCases[] = {
        {5, 0, false, 5, 0, {"v 1 a 0", "v 2 a 0"}},
        {5, 0, false, 0, 0, {"v 1 a 0"}},
        {0, 2, false, 0, 2, {"v 3 a 0", "v 4 a 0"}},
        {5, 2, false, 5, 0, {"v 1 a 0", "v 2 a 0", "v 3 a 0"}},
        {5, 2, true, 5, 2,
         {"v 1 o 0", "v 2 o 0", "o 20 v 9", "o 21 v 9", "v 3 o 0", "v 4 o 0", "o 22 v 9", "o 23 v 9"}},
        {5, 2, true, 0, 0, {"v 1 o 0", "o 20 v 9", "v 3 o 0", "o 22 v 9"}},
        {0, 0, true, 0, 0, {}},
    };
    for (const Case& c : kCases) {
        m_rec.m_Log.clear();
        attacker.m_Def.m_nPower = c.power;
        attacker.m_Def.m_cImpact = c.impact;
        attacker.m_pOwner = c.report ? &owner : nullptr;
        // The flag stays 1 in each row, so the owner pointer alone decides whether the owner is
        // told.
        attacker.m_bReportToOwner = 1;
        attacker.m_cReportNo = 9;
        victim.FireCharaHitTriggers(attacker, c.dealt, c.applied);
        EXPECT_EQ(m_rec.m_Log, c.log) << c.power << " " << int(c.impact) << " " << c.report;
    }
    // Members are destroyed in reverse order, owner before attacker, so the pointer is cleared
    // while its target still exists.
    attacker.m_pOwner = nullptr;
}

// The victim's triggers name the shot's owner even when the owner gets none of its own, and nobody
// when the shot has no owner. Triggers 20 to 23 need both an owner and m_bOwnerTriggers, and carry
// m_nAttackNo, here 6.
TEST_F(HitTriggerTest, ShotHitsFireInTheirOrder) {
    struct Case {
        int32_t power;
        uint8_t impact;
        bool owned, reports;
        int32_t dealt;
        int applied;
        Log log;
    };
    const Case kCases[] = {
        {5, 0, true, false, 5, 0, {"v 1 o 0", "v 2 o 0"}},
        {5, 0, false, true, 5, 0, {"v 1 - 0", "v 2 - 0"}},
        {5, 2, true, true, 5, 2,
         {"v 1 o 0", "v 2 o 0", "o 20 v 6", "o 21 v 6", "v 3 o 0", "v 4 o 0", "o 22 v 6", "o 23 v 6"}},
        {0, 2, true, true, 0, 0, {"v 3 o 0", "o 22 v 6"}},
    };
    for (const Case& c : kCases) {
        m_rec.m_Log.clear();
        cShot shot;
        shot.m_Def.m_nPower = c.power;
        shot.m_Def.m_nImpact = c.impact;
        shot.m_pOwner = c.owned ? &owner : nullptr;
        shot.m_bOwnerTriggers = c.reports;
        shot.m_nAttackNo = 6;
        victim.FireShotHitTriggers(shot, c.dealt, c.applied);
        EXPECT_EQ(m_rec.m_Log, c.log) << c.power << " " << int(c.impact) << " " << c.owned << c.reports;
    }
}

// The return value is 1 when the hit brings HP to 0. HP goes from 10 to 6 with power 4, stays at 6
// while invincible, and reaches 0 with power 6. The dealt amount reports what was really lost, so
// it is 0 for the invincible victim and not the attack's 4.
TEST_F(HitTriggerTest, ACharacterHitDealsNothingToTheInvincibleAndKnocksIt) {
    victim.m_Def.m_nMaxHp = 10;
    victim.m_nHp = 10;
    attacker.m_Def.m_nPower = 4;
    attacker.m_Def.m_cImpact = 2;
    attacker.m_dSpeedX = 1;
    int32_t dealt = -1;
    int applied = 0;
    EXPECT_EQ(victim.TakeCharaDamage(attacker, &dealt, &applied), 0);
    EXPECT_EQ(dealt, 4);
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(victim.m_nHp, 6);

    victim.m_Def.m_cInvincible = 1;
    EXPECT_EQ(victim.TakeCharaDamage(attacker, &dealt, &applied), 0);
    EXPECT_EQ(dealt, 0);
    EXPECT_EQ(victim.m_nHp, 6);

    victim.m_Def.m_cInvincible = 0;
    attacker.m_Def.m_nPower = 6;
    EXPECT_EQ(victim.TakeCharaDamage(attacker, &dealt, &applied), 1) << "HP reached 0";

    // A shot knocks along its flight, a sword along its facing.
    struct Case {
        int isShot, dir;
        double speedX, speedY;
        int signX, signY;
    };
    // The second row faces one way and flies the other, and the speed of -1 wins. In the two sword
    // rows the speed is ignored: direction 1 knocks right and 0 knocks left, with no vertical part
    // in spite of a speed of 5.
    for (const Case& c : {Case{1, 0, 0, 1, 0, 1}, Case{1, 1, -1, 0, -1, 0}, Case{0, 1, -5, 5, 1, 0}, Case{0, 0, 5, 5, -1, 0}}) {
        TestChara v;
        SetUpChara(v, 2, KIND_CHARA);
        v.m_Def.m_nMaxHp = v.m_nHp = 10;
        cShot shot;
        shot.m_bIsShot = c.isShot;
        shot.m_nDir = c.dir;
        shot.m_dSpeedX = c.speedX;
        shot.m_dSpeedY = c.speedY;
        shot.m_Def.m_nPower = 3;
        shot.m_Def.m_nImpact = 2;
        EXPECT_EQ(v.TakeShotDamage(shot, &dealt, &applied), 0);
        EXPECT_EQ(dealt, 3);
        EXPECT_EQ(applied, 2);
        // Reduces the impact to -1, 0 or 1, since the direction is what matters here and the
        // strength was checked through applied.
        EXPECT_EQ((v.m_dImpactX > 0) - (v.m_dImpactX < 0), c.signX) << c.isShot << c.dir;
        EXPECT_EQ((v.m_dImpactY > 0) - (v.m_dImpactY < 0), c.signY) << c.isShot << c.dir;
    }
}

// Each contact logs three triggers from general to particular: 11 for a block, then 15 for a
// vertical or 12 for a sideways contact, then the side: 17 landing, 16 ceiling, 13 left, 14 right.
TEST_F(HitTriggerTest, LandingCeilingAndWallsFireBlockTriggers) {
    Put(12, 12, 1);
    const struct {
        const char* name;
        double x, y, speedX, speedY;
        Log log;
    } kCases[] = {
        {"landing", 384, 360, 0, 1, {"v 11 - 0", "v 15 - 0", "v 17 - 0"}},
        {"ceiling", 384, 410, 0, -1, {"v 11 - 0", "v 15 - 0", "v 16 - 0"}},
        {"left wall", 410, 384, -1, 0, {"v 11 - 0", "v 12 - 0", "v 13 - 0"}},
        {"right wall", 360, 384, 1, 0, {"v 11 - 0", "v 12 - 0", "v 14 - 0"}},
    };
    for (const auto& c : kCases) {
        m_rec.m_Log.clear();
        victim.Place(c.x, c.y);
        victim.m_dSpeedX = c.speedX;
        victim.m_dSpeedY = c.speedY;
        // Each row moves along one axis, so a sideways speed selects the X pass and the other rows
        // take the Y pass.
        if (c.speedX != 0) Play().CollideBlocksX(&victim);
        else Play().CollideBlocksY(&victim);
        EXPECT_EQ(m_rec.m_Log, c.log) << c.name;
    }
}

// A completed death returns 0, fires trigger 5, adds the score, has the hero touch the carried
// item and marks the character dead. The score would be 999990 + 20 = 1000010 and stops at 999999.
TEST_F(HitTriggerTest, DeathFiresItsTriggerScoresAndHandsTheCarriedItemToTheHero) {
    Play().m_Heroes.assign(1, cHero());
    // The pointer leads into the hero list, so the list is filled first and must not be resized
    // while the pointer is in use.
    cHero* hero = Play().Hero();
    m_rec.m_Names[hero] = "hero";
    g_SaveData.m_nScore = 999990;
    victim.m_Def.m_nScore = 20;
    victim.m_DropItem.m_ItemData.m_sItemValueB = 42;
    EXPECT_EQ(victim.Die(), 0);
    EXPECT_EQ(m_rec.m_Log, Log{"v 5 - 0"});
    EXPECT_EQ(g_SaveData.m_nScore, 999999);
    ASSERT_EQ(m_rec.m_Touches.size(), 1u);
    EXPECT_EQ(m_rec.m_Touches[0].first.m_ItemData.m_sItemValueB, 42);
    EXPECT_EQ(m_rec.m_Touches[0].second, hero);
    EXPECT_EQ(victim.m_bDead, 1);

    // A stage end from the item, or requested before, leaves the character as it was.
    for (int byItem : {1, 0}) {
        // The first pass ends the stage through the item's touch result, the second through a
        // request already standing. In both, Die returns 1 and m_bDead stays 0.
        TestChara c;
        SetUpChara(c, 5, KIND_CHARA);
        m_rec.m_nTouchResult = byItem ? STEP_STAGE_END : STEP_GO_ON;
        Play().m_nStageEndRequest = byItem ? 0 : 1;
        EXPECT_EQ(c.Die(), 1) << byItem;
        EXPECT_EQ(c.m_bDead, 0) << byItem;
    }
    // The second pass leaves the request at 1, which would make a later Die stop early.
    Play().m_nStageEndRequest = 0;
}

}  // namespace

// HP and SP, the damage and impact a hit deals, invincibility, the triggers both sides of a hit
// fire, death, and the unlinking of a character from everything that points at it.
#include <cstdint>

#include "actors/Chara.h"
#include "actors/Shot.h"
#include "actors/Status.h"
#include "actors/TriggerSeam.h"
#include "records/StageData.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SaveData.h"
#include "sysdata/SystemData.h"

namespace {

constexpr int IMPACT_MAX = 20;
constexpr int GAUGE_FRAMES = 120;
constexpr int GAUGE_LENGTH = 50;
constexpr double GAUGE_STEP = 1.0 / 60;
constexpr double OPPOSE_EPSILON = 1e-8;

// Triggers of a hit: the victim's and, when the attacker acts for its owner, the owner's.
constexpr int TRIGGER_TOUCHED = 1, TRIGGER_DAMAGED = 2, TRIGGER_IMPACTED = 3, TRIGGER_KNOCKED = 4;
constexpr int TRIGGER_OWNER_TOUCHED = 20, TRIGGER_OWNER_DAMAGED = 21, TRIGGER_OWNER_IMPACTED = 22,
              TRIGGER_OWNER_KNOCKED = 23;

// Callers add or subtract in 64 bits and the result is limited before it is narrowed, so a sum
// past the 32-bit range ends at a bound instead of wrapping.
int32_t ClampValue(int64_t v, int64_t low, int64_t high) {
    return static_cast<int32_t>(v < low ? low : v > high ? high : v);
}

int ClampImpact(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

// The gauge's difference is what it lost: positive after a loss (the loss marker), negative after
// a gain (the gain marker).
void FillGauge(cGauge& g, int32_t value, int32_t max, int32_t delta) {
    g.m_nTimer = GAUGE_FRAMES;
    // max must not be 0. With 150 left of 200 after a loss of 50, the length is 37 (37.5 cut off),
    // the change 12.5 and the step per frame about 0.21.
    g.m_nLength = value * GAUGE_LENGTH / max;
    g.m_dChange = -static_cast<double>(delta) * GAUGE_LENGTH / max;
    g.m_dChangePerFrame = g.m_dChange * GAUGE_STEP;
}

// Opposite signs, both clear of zero.
bool Opposes(double a, double b) {
    return (a > OPPOSE_EPSILON && b < -OPPOSE_EPSILON) || (a < -OPPOSE_EPSILON && b > OPPOSE_EPSILON);
}

// The flag alone is not enough: UnlinkAll clears the owner pointer of a character whose owner
// goes, and the flag stays set.
bool ReportsToOwner(const cChara& c) { return c.m_pOwner && c.m_bReportToOwner; }

template <typename Ref>
void RemoveRef(CheckedVector<Ref>& refs, const Ref& ref) {
    // Every equal entry goes, not just the first. The iterator is taken from erase, since the old
    // one is no longer valid.
    for (auto it = refs.begin(); it != refs.end();) {
        if (PairEquals(*it, ref)) it = refs.erase(it);
        else ++it;
    }
}

}  // namespace

// Returns 1 when the HP is at 0 after the change; the caller then has to deal with the death.
// Invincibility turns away losses, and a change of 0, unless forced, but never a gain.
int cChara::ChangeHp(int32_t delta, int forced, int notice) {
    if (delta <= 0 && !forced && m_Def.m_cInvincible) return 0;
    const int32_t max = m_Def.m_nMaxHp;
    // A gain is cut to the room left, so the gauge shows what was really gained: 30 given at 90 of
    // 100 counts as 10.
    if (delta > 0 && delta > static_cast<int64_t>(max) - m_nHp) delta = max - m_nHp;
    m_nHp = ClampValue(static_cast<int64_t>(m_nHp) + delta, 0, max);
    if (m_nHp <= 0) {
        m_nHp = 0;
        return 1;
    }
    // HP above 0 after the limit means that max is above 0 too, so the gauge can divide by it. A
    // fatal loss has already returned and leaves the gauge alone.
    if (notice) FillGauge(m_HpGauge, m_nHp, max, delta);
    return 0;
}

void cChara::ChangeSp(int32_t delta, int notice) {
    const int32_t max = m_Def.m_nMaxSp;
    if (delta > 0 && delta > static_cast<int64_t>(max) - m_nSp) delta = max - m_nSp;
    m_nSp = ClampValue(static_cast<int64_t>(m_nSp) + delta, 0, max);
    // Here max has to be tested: unlike HP, an SP of 0 does not return early, and a character may
    // have no SP at all.
    if (notice && max > 0) FillGauge(m_SpGauge, m_nSp, max, delta);
}

// Only the gauge is set; the HP must already hold its new value, and delta is taken as given,
// without being cut to the limits.
void cChara::ShowHpChange(int32_t delta) {
    if (m_Def.m_nMaxHp > 0) FillGauge(m_HpGauge, m_nHp, m_Def.m_nMaxHp, delta);
}

void cChara::ShowSpChange(int32_t delta) {
    if (m_Def.m_nMaxSp > 0) FillGauge(m_SpGauge, m_nSp, m_Def.m_nMaxSp, delta);
}

// Defence never brings a hit below the smaller of its power and the minimum-damage floor.
int32_t cChara::CalcDamage(int32_t power) const {
    // A power of 0 or less passes unchanged, past defence and floor. The Take functions negate it,
    // so a negative power heals.
    if (power <= 0) return power;
    const int32_t defence = m_Def.m_nDefence;
    const int32_t damage = ClampValue(static_cast<int64_t>(power) - defence, 0, VALUE_MAX);
    // A negative defence adds to the damage: power 10 against -5 deals 15. The floor matters only
    // when defence takes something away.
    if (defence <= 0) return damage;
    const int64_t floor = static_cast<int64_t>(PercentOf(power, g_SystemData.m_nMinDamagePercent, 0)) +
                          g_SystemData.m_nMinDamageAdd;
    const int32_t minimum = ClampValue(floor, 0, VALUE_MAX);
    // With a floor of 10 % plus 4, power 30 against defence 28 would deal 2 but is raised to 7.
    // With 10 % plus 20, power 10 against defence 10 has a minimum of 21 and deals its own 10.
    if (damage < minimum) return power < minimum ? power : minimum;
    return damage;
}

// Resistance never brings an impact below the smaller of it and the minimum-impact floor.
int cChara::CalcImpact(int8_t impact) const {
    const int k = impact;
    const int r = m_Def.m_cImpactDefence;
    int v;
    // Resistance moves an impact of either sign towards 0 and never past it: against 4, an impact
    // of -10 becomes -6 and one of 10 becomes 6. A negative resistance strengthens it, up to
    // IMPACT_MAX.
    if (k < 0) v = ClampImpact(k + r, -IMPACT_MAX, 0);
    else v = k >= r ? (k - r > IMPACT_MAX ? IMPACT_MAX : k - r) : 0;
    if (r <= 0) return v;
    // With a floor of 50 % plus 0, an impact of 10 against resistance 8 would leave 2 but is
    // raised to 5. The negative branch mirrors this, so -10 ends at -5, with the comparisons
    // turned round.
    int m = DoubleToInt(k * g_SystemData.m_nMinImpactPercent * 0.01);
    if (k < 0) {
        m = ClampImpact(m - g_SystemData.m_nMinImpactAdd, -IMPACT_MAX, 0);
        if (m < v) return m > k ? m : k;
    } else {
        m = ClampImpact(m + g_SystemData.m_nMinImpactAdd, 0, IMPACT_MAX);
        if (v < m) return k < m ? k : m;
    }
    return v;
}

void cChara::ApplyImpact(int8_t impact, double dx, double dy, int* applied) {
    // applied is not written for an impact of 0, so the caller must set it beforehand.
    if (impact == 0) return;
    const int v = CalcImpact(impact);
    *applied = v;
    ImpactToSpeeds(&m_dImpactX, &m_dImpactY, static_cast<int8_t>(v), dx, dy, &m_dImpactYApplied);
    // These tests need the new impact values, so they follow ImpactToSpeeds. An acceleration or y
    // speed against the impact is dropped, as it would eat up the knock; one in the same direction
    // stays.
    if (Opposes(m_dAccelX, m_dImpactX)) m_dAccelX = 0;
    if (Opposes(m_dAccelY, m_dImpactY)) m_dAccelY = 0;
    if (Opposes(m_dSpeedY, m_dImpactY)) m_dSpeedY = 0;
    // Set even when resistance brought the impact down to 0.
    m_bImpacted = 1;
}

// A walking attacker knocks only sideways unless it falls faster than eight frames of gravity
// (one that lands on its victim).
void cChara::ImpactFromChara(const cChara& attacker, int* applied) {
    double dy = attacker.m_dSpeedY;
    // Gravity is added once per sub-step, so the limit is the speed gained over eight frames'
    // worth of them. A rising attacker has a negative y speed and falls under it too; a flying one
    // keeps its y speed.
    if (attacker.m_Def.m_cFlying == 0 && attacker.m_dSpeedY < g_StageData.m_nSubSteps8 * g_StageData.m_dGravityStep) {
        dy = 0;
    }
    ApplyImpact(attacker.m_Def.m_cImpact, attacker.m_dSpeedX, dy, applied);
}

// A sword knocks along its facing.
void cChara::ImpactFromShot(const cShot& shot, int* applied) {
    double dx, dy;
    if (shot.m_bIsShot) {
        dx = shot.m_dSpeedX;
        dy = shot.m_dSpeedY;
    } else {
        // Only the sign counts as a direction here: a non-zero m_nDir knocks towards positive x, 0
        // towards negative x.
        dx = shot.m_nDir != 0 ? 1 : -1;
        dy = 0;
    }
    ApplyImpact(static_cast<int8_t>(shot.m_Def.m_nImpact), dx, dy, applied);
}

void cChara::StartInvincibility() {
    const int frames = m_nKind == KIND_HERO ? g_StageData.m_nInvA : g_StageData.m_nInvB;
    // The length is given in frames and counted in sub-steps: 60 frames at 4 sub-steps make 240.
    // It replaces what was left of an earlier invincibility, even if that was longer.
    m_nInvincibleSteps = g_StageData.m_nSubSteps * frames;
}

void cChara::StartInvincibilityFrom(int32_t attacker) {
    StartInvincibility();
    const int frames = m_nKind == KIND_HERO ? g_StageData.m_nAttackerInvA : g_StageData.m_nAttackerInvB;
    // A second entry for the same attacker is simply added. IsInvincibleTo accepts any match, so
    // the one that lasts longest decides.
    m_lstInvincibleTo.emplace_back(attacker, g_StageData.m_nSubSteps * frames);
}

void cChara::TickInvincibility() {
    if (m_nInvincibleSteps > 0) --m_nInvincibleSteps;
    for (auto it = m_lstInvincibleTo.begin(); it != m_lstInvincibleTo.end();) {
        // The count is lowered inside the test, so an entry goes in the same call that brings it
        // to 0.
        if (--it->second <= 0) it = m_lstInvincibleTo.erase(it);
        else ++it;
    }
}

int cChara::IsInvincibleTo(int32_t attacker) const {
    if (IsInvincible()) return 1;
    for (const auto& pair : m_lstInvincibleTo) {
        if (pair.first == attacker) return 1;
    }
    return 0;
}

int cChara::TakeCharaDamage(cChara& attacker, int32_t* dealt, int* applied) {
    const int32_t d = CalcDamage(attacker.m_Def.m_nPower);
    *dealt = m_Def.m_cInvincible ? 0 : d;
    const int result = ChangeHp(-d, 0, 1);
    if (attacker.m_Def.m_sHitEffect != 0 && g_pScenePlay) {
        g_pScenePlay->AddHitEffect(attacker.m_Def.m_sHitEffect, m_BodyBox, attacker.m_BodyBox, attacker.m_Def.m_cSize);
    }
    // The impact is applied even when the damage was refused or fatal; the result still tells only
    // whether the HP reached 0.
    ImpactFromChara(attacker, applied);
    return result;
}

int cChara::TakeShotDamage(cShot& shot, int32_t* dealt, int* applied) {
    const int32_t d = CalcDamage(shot.m_Def.m_nPower);
    *dealt = m_Def.m_cInvincible ? 0 : d;
    const int result = ChangeHp(-d, 0, 1);
    if (shot.m_Def.m_nHitEffect != 0 && g_pScenePlay) {
        // The effect is placed between the victim's shot box and the shot's own hit edges, where a
        // character's hit uses the two body boxes.
        const cHitRect shotBox{shot.m_dHitLeft, shot.m_dHitTop, shot.m_dHitRight, shot.m_dHitBottom};
        g_pScenePlay->AddHitEffect(shot.m_Def.m_nHitEffect, m_ShotBox, shotBox, shot.m_Def.m_nScale);
    }
    ImpactFromShot(shot, applied);
    return result;
}

void cChara::FireCharaHitTriggers(cChara& attacker, int32_t dealt, int applied) {
    const bool report = ReportsToOwner(attacker);
    // When the attacker reports to its owner, the victim's triggers name the owner as the source,
    // not the attacker that touched it.
    cChara* source = report ? attacker.m_pOwner : &attacker;
    // The number is read as unsigned, so a stored -1 is reported as 255.
    const int no = static_cast<uint8_t>(attacker.m_cReportNo);
    if (attacker.m_Def.m_nPower != 0) {
        SeamFireTrigger(*this, TRIGGER_TOUCHED, source, 0);
        // An invincible victim, or a negative power, gives a touch without damage. The knock below
        // works alike: an impact that resistance absorbed fires only the impact trigger.
        if (dealt > 0) SeamFireTrigger(*this, TRIGGER_DAMAGED, source, 0);
        if (report) {
            SeamFireTrigger(*source, TRIGGER_OWNER_TOUCHED, this, no);
            if (dealt > 0) SeamFireTrigger(*source, TRIGGER_OWNER_DAMAGED, this, no);
        }
    }
    if (attacker.m_Def.m_cImpact != 0) {
        SeamFireTrigger(*this, TRIGGER_IMPACTED, source, 0);
        if (applied) SeamFireTrigger(*this, TRIGGER_KNOCKED, source, 0);
        if (report) {
            SeamFireTrigger(*source, TRIGGER_OWNER_IMPACTED, this, no);
            if (applied) SeamFireTrigger(*source, TRIGGER_OWNER_KNOCKED, this, no);
        }
    }
}

void cChara::FireShotHitTriggers(cShot& shot, int32_t dealt, int applied) {
    cChara* owner = shot.m_pOwner;
    const bool report = owner && shot.m_bOwnerTriggers;
    const int no = shot.m_nAttackNo;
    if (shot.m_Def.m_nPower != 0) {
        // The owner is the source even when the shot does not report to it, and it may be null;
        // the owner's own triggers need both the owner and the switch.
        SeamFireTrigger(*this, TRIGGER_TOUCHED, owner, 0);
        if (dealt > 0) SeamFireTrigger(*this, TRIGGER_DAMAGED, owner, 0);
        if (report) {
            SeamFireTrigger(*owner, TRIGGER_OWNER_TOUCHED, this, no);
            if (dealt > 0) SeamFireTrigger(*owner, TRIGGER_OWNER_DAMAGED, this, no);
        }
    }
    if (shot.m_Def.m_nImpact != 0) {
        SeamFireTrigger(*this, TRIGGER_IMPACTED, owner, 0);
        if (applied) SeamFireTrigger(*this, TRIGGER_KNOCKED, owner, 0);
        if (report) {
            SeamFireTrigger(*owner, TRIGGER_OWNER_IMPACTED, this, no);
            if (applied) SeamFireTrigger(*owner, TRIGGER_OWNER_KNOCKED, this, no);
        }
    }
}

int cChara::Die() {
    SeamFireTrigger(*this, TRIGGER_DEATH);
    // The death flows start at once.
    Act(1);
    // A negative score value takes points away, but the total stays within 0 and VALUE_MAX.
    g_SaveData.m_nScore = ClampValue(static_cast<int64_t>(g_SaveData.m_nScore) + m_Def.m_nScore, 0, VALUE_MAX);
    int itemResult = 0;
    if (cPlacedObject* item = GetDropItem()) {
        cHero* hero = g_pScenePlay ? g_pScenePlay->Hero() : nullptr;
        // The dropped item is handed straight to the hero as if touched; without a hero it gives
        // nothing.
        if (hero) itemResult = SeamTouchItem(item, hero);
    }
    // Returns 1 when the stage is cleared, by the death flows or by the item. The character is
    // then neither unlinked nor marked dead; an item result of 2 does not stop the death.
    if ((g_pScenePlay && g_pScenePlay->m_nStageEndRequest == 1) || itemResult == 1) return 1;
    UnlinkAll();
    m_bDead = 1;
    m_EffectInst.Start(m_Def.m_sDeathCharaEffect, m_Def.m_cDeathEffectParam, 0);
    return 0;
}

// Links are held at both ends: m_vRefs and m_vShotRefs list who points here and through which
// slot. Both ends have to be cleared together, or a pointer to this character would outlive it.
void cChara::UnlinkAll() {
    for (const CharaRef& ref : m_vRefs) {
        cChara* other = ref.first;
        if (!other) continue;
        // REF_OWNER stands for the other's owner pointer; any other number is an index into its
        // targets, tested because that list may be shorter.
        if (ref.second == REF_OWNER) other->m_pOwner = nullptr;
        else if (ref.second >= 0 && ref.second < static_cast<int>(other->m_vTargets.size())) {
            other->m_vTargets[ref.second] = nullptr;
        }
    }
    m_vRefs.clear();
    for (int j = 0; j < static_cast<int>(m_vTargets.size()); ++j) {
        if (cChara* target = m_vTargets[j]) {
            // The slot is part of the entry, so each slot removes just its own, even when several
            // aim at the same target.
            RemoveRef(target->m_vRefs, CharaRef(this, j));
            m_vTargets[j] = nullptr;
        }
    }
    if (m_pOwner) {
        RemoveRef(m_pOwner->m_vRefs, CharaRef(this, REF_OWNER));
        m_pOwner = nullptr;
    }
    for (const ShotRef& ref : m_vShotRefs) {
        cShot* shot = ref.first;
        if (!shot) continue;
        // For shots, 0 stands for the target and REF_OWNER for the owner. The shots themselves are
        // not removed, so their code has to cope with null in both.
        if (ref.second == 0) shot->m_pTarget = nullptr;
        else if (ref.second == REF_OWNER) shot->m_pOwner = nullptr;
    }
    m_vShotRefs.clear();
}

// Carrying hero state from one stage to the next: 25 groups, each switched on by the project,
// stored at a stage clear, applied at the next stage setup and forgotten after a miss when the
// project says so.
#include "records/StageData.h"
#include "sysdata/SaveData.h"
#include "sysdata/SystemData.h"

namespace {

// Groups that the switches below treat specially. Each number is also the group's position in
// kGroupMembers and in the project's switch lists.
constexpr int GROUP_GRAPHIC = 0;
constexpr int GROUP_CHARA_EFFECT = 4;
constexpr int GROUP_HP = 11;
constexpr int GROUP_SP = 12;
constexpr int GROUP_TIME = 22;
constexpr int GROUP_LIVES = 23;
constexpr int GROUP_BGM = 24;

// The definition members of one group, copied from source to target. Groups whose values live
// outside the definition copy nothing here.
using DefinitionCopy = void (*)(cCharaTemplate& target, const cCharaTemplate& source);
// Makes a lambda without captures, which converts to the plain function pointer the table holds.
#define GROUP(...) [](cCharaTemplate& d, const cCharaTemplate& s) { __VA_ARGS__; }
// Indexed by group number. Every null entry needs its own case in both switches below, because
// their default branch calls the entry without testing it.
const DefinitionCopy kGroupMembers[CARRY_GROUP_COUNT] = {
    GROUP(d.m_sGraphic = s.m_sGraphic; d.m_cGraphicKind = s.m_cGraphicKind; d.m_sGraphicColumn = s.m_sGraphicColumn),
    GROUP(d.m_sAnimeSet = s.m_sAnimeSet),
    GROUP(d.m_cZ = s.m_cZ),
    GROUP(d.m_cTransparent = s.m_cTransparent),
    GROUP(d.m_sStartCharaEffect = s.m_sStartCharaEffect; d.m_cStartEffectParamA = s.m_cStartEffectParamA;
          d.m_cStartEffectParamB = s.m_cStartEffectParamB),
    GROUP(d.m_cFixedDirection = s.m_cFixedDirection),
    GROUP(d.m_cFlying = s.m_cFlying),
    GROUP(d.m_cInvincible = s.m_cInvincible),
    GROUP(d.m_cSize = s.m_cSize),
    GROUP(d.m_cScrollSync = s.m_cScrollSync),
    GROUP(d.m_cSightShape = s.m_cSightShape; d.m_cSight = s.m_cSight),
    nullptr,  // HP
    nullptr,  // SP
    GROUP(d.m_nMaxHp = s.m_nMaxHp),
    GROUP(d.m_nMaxSp = s.m_nMaxSp),
    GROUP(d.m_cHitRange = s.m_cHitRange),
    GROUP(d.m_nPower = s.m_nPower),
    GROUP(d.m_cImpact = s.m_cImpact),
    GROUP(d.m_nDefence = s.m_nDefence),
    GROUP(d.m_cImpactDefence = s.m_cImpactDefence),
    GROUP(d.m_sStop = s.m_sStop),
    GROUP(d.m_vFlow = s.m_vFlow),
    nullptr,  // remaining time
    nullptr,  // lives
    nullptr,  // stage music
};
#undef GROUP

// A list shorter than the group count reads as off for the rest: with 10 switches, group 12 is
// off.
bool Switched(const CheckedVector<uint8_t>& switches, int group) {
    return group < static_cast<int>(switches.size()) && switches[group] != 0;
}

}  // namespace

// Stores the switched-on groups for one hero. Groups that are off keep both their earlier value
// and their mark. Values are kept per hero in m_vCarried, but the marks in m_vCarryHeld are one
// list shared by all heroes.
void cSaveData::StoreCarriedState(int hero, const cCharaTemplate& live, int hp, int sp, int charaEffect,
                                  int effectParamA, int effectParamB, int timeLeft, int lives, int bgm) {
    if (hero < 0) return;
    // Set even if no group is switched on; the marks then decide what is applied.
    m_bCarryStored = 1;
    // Grows only: storing hero 2 into an empty list makes three entries, and those of other heroes
    // are kept.
    if (m_vCarried.size() <= static_cast<size_t>(hero)) m_vCarried.resize(static_cast<size_t>(hero) + 1);
    // Adds missing marks as 0 without touching the ones already there.
    if (m_vCarryHeld.size() < static_cast<size_t>(CARRY_GROUP_COUNT)) m_vCarryHeld.resize(CARRY_GROUP_COUNT, 0);
    cCarriedChara& carried = m_vCarried[hero];
    const CheckedVector<uint8_t>& switches = g_SystemData.m_vCarryGroups;
    for (int group = 0; group < CARRY_GROUP_COUNT; ++group) {
        if (!Switched(switches, group)) continue;
        switch (group) {
        case GROUP_CHARA_EFFECT:
            // The effect running now, not the one the definition starts with.
            carried.m_Template.m_sStartCharaEffect = static_cast<int16_t>(charaEffect);
            carried.m_Template.m_cStartEffectParamA = static_cast<int8_t>(effectParamA);
            carried.m_Template.m_cStartEffectParamB = static_cast<int8_t>(effectParamB);
            break;
        case GROUP_HP: carried.m_nCarryHp = hp; break;
        case GROUP_SP: carried.m_nCarrySp = sp; break;
        case GROUP_TIME: carried.m_nCarryTime = timeLeft; break;
        case GROUP_LIVES: carried.m_nCarryLives = lives; break;
        case GROUP_BGM: carried.m_nCarryBgm = bgm; break;
        // Copies from the live template, so changes made during the stage are carried along.
        default: kGroupMembers[group](carried.m_Template, live); break;
        }
        m_vCarryHeld[group] = 1;
    }
}

// Applies a group only if something was stored, the project switches it on now and its mark is
// still set. Most groups go into the given definition, but time and music overwrite g_StageData
// and lives go into this save, so the stage's own values must already be in place.
void cSaveData::ApplyCarriedState(int hero, cCharaTemplate& definition) {
    if (!m_bCarryStored || hero < 0 || static_cast<size_t>(hero) >= m_vCarried.size()) return;
    const cCarriedChara& carried = m_vCarried[hero];
    const CheckedVector<uint8_t>& switches = g_SystemData.m_vCarryGroups;
    for (int group = 0; group < CARRY_GROUP_COUNT; ++group) {
        if (!Switched(switches, group)) continue;
        if (group >= static_cast<int>(m_vCarryHeld.size()) || m_vCarryHeld[group] != 1) continue;
        switch (group) {
        case GROUP_HP:
        case GROUP_SP:
            break;  // the hero takes them at its set-up (GetCarriedValues)
        case GROUP_TIME: g_StageData.m_nTimeLimit = carried.m_nCarryTime; break;
        case GROUP_LIVES: m_nLives = carried.m_nCarryLives; break;
        case GROUP_BGM: g_StageData.m_nBgm = carried.m_nCarryBgm; break;
        default:
            // The running effect was stored in the start-effect members, so this copy makes the
            // hero start the next stage with it.
            kGroupMembers[group](definition, carried.m_Template);
            // A carried graphic of 0 is replaced by 1, so this group does not leave the definition
            // with graphic 0.
            if (group == GROUP_GRAPHIC && definition.m_sGraphic == 0) definition.m_sGraphic = 1;
            break;
        }
    }
}

// Writes hp and sp only when their group is switched on and held. The caller must fill both with
// its normal start values first, since they otherwise come back unchanged.
void cSaveData::GetCarriedValues(int hero, int& hp, int& sp) const {
    if (!m_bCarryStored || hero < 0 || static_cast<size_t>(hero) >= m_vCarried.size()) return;
    const cCarriedChara& carried = m_vCarried[hero];
    const CheckedVector<uint8_t>& switches = g_SystemData.m_vCarryGroups;
    auto held = [&](int group) {
        return Switched(switches, group) && group < static_cast<int>(m_vCarryHeld.size()) && m_vCarryHeld[group] == 1;
    };
    if (held(GROUP_HP)) hp = carried.m_nCarryHp;
    if (held(GROUP_SP)) sp = carried.m_nCarrySp;
}

// Clears the marks only; the values stay in m_vCarried but are ignored until StoreCarriedState
// marks the group again. If group 11 is flagged, for example, GetCarriedValues leaves hp alone
// after a miss.
void cSaveData::ResetFlaggedValues() {
    const CheckedVector<uint8_t>& resets = g_SystemData.m_vCarryResetOnMiss;
    // Bounded by the marks as well, because that list may still be empty when nothing has been
    // stored.
    for (int group = 0; group < CARRY_GROUP_COUNT && group < static_cast<int>(m_vCarryHeld.size()); ++group) {
        if (Switched(resets, group)) m_vCarryHeld[group] = 0;
    }
}

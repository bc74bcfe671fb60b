/*
 * Stores the shot settings of a command, upgrades those of older files and computes the offset of
 * each volley. Load reads the fields a version holds, derives the newer ones and then validates;
 * Save validates before it writes. Validation compares the hit effect with the effect list of
 * g_Database, so the database has to be loaded before any shot is. New parts and copies go through
 * shared holders, and a copy never shares its part with the source.
 */
#include "records/EdShot.h"

#include "records/Database.h"
#include "records/DbVersions.h"

namespace {

// Data versions in which members were added or changed meaning.
constexpr uint32_t MIRROR_ANGLE_VERSION = 158;
constexpr uint32_t REFUSE_OVER_CHARA_VERSION = 197;
constexpr uint32_t SCROLL_CARRY_VERSION = 211;
// The field is stored from 211, but values from files below 212 are replaced in Load.
constexpr uint32_t SCROLL_CARRY_FIXED_VERSION = 212;
constexpr uint32_t ACCEL_VERSION = 213;
constexpr uint32_t PIERCE_BLOCK_CHARA_VERSION = 636;
constexpr uint32_t REFERENCE_VERSION = 671;
constexpr uint32_t OWNER_TRIGGERS_VERSION = 762;

// Movement kinds that home in on their target.
constexpr int FIRST_HOMING_KIND = 4;
// The range includes both ends: kinds 4, 5, 6 and 7.
constexpr int LAST_HOMING_KIND = 7;

}  // namespace

cEdShot::cEdShot() {
    RegisterFields(DATA_VERSION);
    ResetFields();
}

// Call order is file order. Members added later sit between older ones, each behind its version
// test; moving a line would shift whatever is read after it.
void cEdShot::RegisterFields(uint32_t version) {
    ClearFields();
    AddField(&m_nCount);
    AddField(&m_nFormation);
    AddField(m_nFormationParam, 3);
    if (version >= REFERENCE_VERSION) AddField(&m_nReference);
    AddField(&m_nDirection);
    AddField(&m_bAim);
    if (version >= TARGET_SLOT_VERSION) AddField(&m_nAimSlot);
    AddField(&m_nAngle);
    AddField(&m_nAngleStep);
    if (version >= MIRROR_ANGLE_VERSION) AddField(&m_bMirrorAngle);
    AddField(&m_nAngleRandom);
    AddField(&m_bRotateFormation);
    AddField(&m_nRepeat);
    AddField(&m_nOffsetX);
    AddField(&m_nOffsetXStep);
    AddField(&m_nOffsetY);
    AddField(&m_nOffsetYStep);
    AddField(&m_bMirrorOffsetX);
    AddField(&m_bMirrorOffsetY);
    AddField(&m_nGraphic);
    AddField(&m_nLayer);
    AddField(&m_bHidden);
    AddField(&m_bOwnerSide);
    AddField(&m_nSide);
    AddField(&m_cByte25);
    AddField(&m_nScale);
    AddField(&m_cByte27);
    AddField(&m_nMoveKind);
    AddField(m_nMoveParam, 3);
    if (version >= TARGET_SLOT_VERSION) AddField(&m_nTargetSlot);
    if (version >= SCROLL_CARRY_VERSION) AddField(&m_bScrollCarry);
    AddField(&m_nSpeed);
    AddField(&m_nSpeedStep);
    // These three fields arrived together, so one test covers them, and Load zeroes them as a
    // group for files below 213.
    if (version >= ACCEL_VERSION) {
        AddField(&m_bAccel);
        AddField(&m_nAccel);
        AddField(&m_nAccelStep);
    }
    AddField(&m_nRange);
    AddField(&m_bRange);
    AddField(&m_nRangeStep);
    AddField(&m_bStopAtRange);
    AddField(&m_bLifetime);
    AddField(&m_nLifetime);
    AddField(&m_nLifetimeStep);
    AddField(&m_bPassBlocks);
    AddField(&m_bPierce);
    if (version >= PIERCE_BLOCK_CHARA_VERSION) AddField(&m_bPierceBlockChara);
    AddField(&m_bShotDown);
    AddField(&m_nVanish);
    AddField(&m_nPower);
    AddField(&m_sValue50);
    AddField(&m_nImpact);
    AddField(&m_nHitEffect);
    AddField(&m_nItemSource);
    AddField(&m_nItemNo);
    AddField(&m_nBlockMode);
    AddField(&m_bRefuseOverHero);
    if (version >= REFUSE_OVER_CHARA_VERSION) AddField(&m_bRefuseOverChara);
    AddField(&m_nPalette);
    AddField(&m_nPaletteEntry);
    AddField(&m_nSummonSide);
    AddField(&m_bNoScore);
    AddField(&m_bSummonReverse);
    if (version >= OWNER_TRIGGERS_VERSION) {
        AddField(&m_bOwnerTriggers);
        AddField(&m_nAttackNo);
    }
}

int cEdShot::Load(FILE* fp) {
    if (!cDataRecord::Load(fp)) return 0;
    if (nFileVersion < DATA_VERSION) {
        if (nFileVersion < MIRROR_ANGLE_VERSION) m_bMirrorAngle = 0;
        // Files below 197 hold one setting, for the hero; other characters take it over. This
        // needs the fields to be loaded already.
        if (nFileVersion < REFUSE_OVER_CHARA_VERSION) m_bRefuseOverChara = m_bRefuseOverHero;
        // Derived from the movement kind instead of the file: in a version 211 file kind 5 gives 1
        // and kind 3 gives 0, whatever was stored.
        if (nFileVersion < SCROLL_CARRY_FIXED_VERSION)
            m_bScrollCarry = (m_nMoveKind >= FIRST_HOMING_KIND && m_nMoveKind <= LAST_HOMING_KIND) ? 1 : 0;
        if (nFileVersion < ACCEL_VERSION) {
            m_bAccel = 0;
            m_nAccel = 0;
            m_nAccelStep = 0;
        }
        // Like the refuse setting above, the newer flag starts as a copy of the older, general
        // one.
        if (nFileVersion < PIERCE_BLOCK_CHARA_VERSION) m_bPierceBlockChara = m_bPierce;
        if (nFileVersion < REFERENCE_VERSION) m_nReference = 0;
    }
    // Runs after the upgrades and for current files too, so that the limits hold for the final
    // values.
    Validate();
    return 1;
}

// Validation changes the part itself, so after saving the members in memory match what was
// written.
int cEdShot::Save(FILE* fp) {
    Validate();
    return cDataRecord::Save(fp);
}

// Out-of-range values are replaced, never reported. A scale byte of 200 reads as -56 and becomes
// 1.
void cEdShot::Validate() {
    // The scale is a signed byte: every value of 0 or less means 1.
    if (static_cast<int8_t>(m_nScale) <= 0) m_nScale = 1;
    // The casts let one comparison cover both ends: -1 would become 4294967295 and fail like a
    // number that is too large. With two effects in the list, 1 stays and 2 becomes 0.
    if (static_cast<uint32_t>(static_cast<int32_t>(m_nHitEffect)) >= g_Database.m_vEffect.size()) m_nHitEffect = 0;
    // Both index tables of the shot code; the editor never writes a value beyond them.
    if (m_nFormation >= SHOT_FORMATION_COUNT) m_nFormation = SHOT_FORMATION_COUNT - 1;
    // The last valid index is one below the count, and larger values fall back to it.
    if (m_nDirection >= DIRECTION_COUNT) m_nDirection = DIRECTION_COUNT - 1;
    // Each row multiplies the elements of every volley.
    if (m_nFormation == LIGHTNING_FORMATION && m_nFormationParam[1] > LIGHTNING_ROWS_MAX)
        m_nFormationParam[1] = LIGHTNING_ROWS_MAX;
}

// Volley 0 sits at the plain offset and each further one adds a step: offset 10, step 3 and volley
// 2 give 16, or -16 with facing 1 and the mirror flag set. Other facings leave the sign alone.
int32_t cEdShot::OffsetX(int volley, int facing) const {
    const int32_t v = volley * m_nOffsetXStep + m_nOffsetX;
    return facing == 1 && m_bMirrorOffsetX ? -v : v;
}

// Same calculation as OffsetX, but with its own mirror flag, so a shot can mirror one axis without
// the other.
int32_t cEdShot::OffsetY(int volley, int facing) const {
    const int32_t v = volley * m_nOffsetYStep + m_nOffsetY;
    return facing == 1 && m_bMirrorOffsetY ? -v : v;
}

// Gives a new shot its starting values on top of the reset members. The scale must be at least 1,
// the lowest value Validate accepts.
void NewEdShot(cEdShotPtr& holder) {
    cEdShotPtr part(new cEdShot());
    part->m_bMirrorAngle = 1;
    part->m_bMirrorOffsetX = 1;
    part->m_bOwnerSide = 1;
    part->m_nScale = 1;
    holder = part;
}

// Resetting comes first, so passing one holder as both arguments would lose the part. The copy
// replaces the starting values set by NewEdShot.
void AssignEdShotHolder(cEdShotPtr& target, const cEdShotPtr& source) {
    target.reset();
    if (!source) return;
    NewEdShot(target);
    *target = *source;
}

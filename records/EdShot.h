// The shot part of a command: what the shot and sword commands fire and how the three summon
// commands place what they summon. Members are stored in the order they are declared.
#pragma once
#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "records/DataRecord.h"
#include "records/LabelTables.h"

constexpr int DIRECTION_COUNT = 13;
// The most rows of 落雷 the editor offers; a damaged file cannot ask for more.
constexpr int LIGHTNING_ROWS_MAX = 50;
constexpr int LIGHTNING_FORMATION = 3;

class cEdShot : public cDataRecord {
public:
    cEdShot();
    // The base part re-registers and moves the descriptors; every member is copied.
    cEdShot(const cEdShot&) = default;
    cEdShot& operator=(const cEdShot&) = default;

    void RegisterFields(uint32_t version) override;
    int Load(FILE* fp) override;
    int Save(FILE* fp) override;
    // Scale at least 1, effect numbers inside the Effect list, formation and direction inside
    // their tables, 落雷 rows at most the editor's maximum.
    void Validate();
    // The formation's offset of volley i, mirrored for a shooter facing right (facing 1).
    int32_t OffsetX(int volley, int facing) const;
    int32_t OffsetY(int volley, int facing) const;

    uint8_t m_nCount = 0;              // elements per formation
    uint8_t m_nFormation = 0;          // 0-5
    int16_t m_nFormationParam[3] = {};
    uint8_t m_nReference = 0;          // from 671: 0 target, 1 hero, 2 self
    uint8_t m_nDirection = 0;          // 13-value direction list, 12 the input direction
    uint8_t m_bAim = 0;
    uint8_t m_nAimSlot = 0;            // from 767
    int16_t m_nAngle = 0;
    int16_t m_nAngleStep = 0;
    uint8_t m_bMirrorAngle = 0;        // from 158
    int16_t m_nAngleRandom = 0;
    uint8_t m_bRotateFormation = 0;
    uint8_t m_nRepeat = 0;             // volleys less one
    int16_t m_nOffsetX = 0;
    int16_t m_nOffsetXStep = 0;
    int16_t m_nOffsetY = 0;
    int16_t m_nOffsetYStep = 0;
    uint8_t m_bMirrorOffsetX = 0;
    uint8_t m_bMirrorOffsetY = 0;
    int16_t m_nGraphic = 0;            // 0-119 on the shot sheet
    uint8_t m_nLayer = 0;
    uint8_t m_bHidden = 0;
    uint8_t m_bOwnerSide = 0;          // the shot takes its shooter's side
    uint8_t m_nSide = 0;
    uint8_t m_cByte25 = 0;
    uint8_t m_nScale = 0;              // at least 1
    uint8_t m_cByte27 = 0;
    uint8_t m_nMoveKind = 0;           // shots: movement kind 0-9; swords: the sword type
    int16_t m_nMoveParam[3] = {};
    uint8_t m_nTargetSlot = 0;         // from 767
    uint8_t m_bScrollCarry = 0;        // from 211
    int16_t m_nSpeed = 0;              // tenths of a dot per frame
    int16_t m_nSpeedStep = 0;
    uint8_t m_bAccel = 0;              // from 213, as the next two
    int16_t m_nAccel = 0;
    int16_t m_nAccelStep = 0;
    int16_t m_nRange = 0;              // half blocks
    uint8_t m_bRange = 0;
    int16_t m_nRangeStep = 0;
    uint8_t m_bStopAtRange = 0;
    uint8_t m_bLifetime = 0;
    int16_t m_nLifetime = 0;           // tenths of a second
    int16_t m_nLifetimeStep = 0;
    uint8_t m_bPassBlocks = 0;
    uint8_t m_bPierce = 0;
    uint8_t m_bPierceBlockChara = 0;   // from 636
    uint8_t m_bShotDown = 0;           // other sides' shots can shoot it down
    uint8_t m_nVanish = 0;             // strength between two such shots, a signed byte
    int32_t m_nPower = 0;
    int16_t m_sValue50 = 0;
    uint8_t m_nImpact = 0;
    int16_t m_nHitEffect = 0;          // Effect list, 0 none
    uint8_t m_nItemSource = 0;         // 0 none, 1 common palette, 2 stage palette
    int16_t m_nItemNo = 0;
    uint8_t m_nBlockMode = 0;          // 0 write, 1 erase, 2 toggle
    uint8_t m_bRefuseOverHero = 0;
    uint8_t m_bRefuseOverChara = 0;    // from 197
    uint8_t m_nPalette = 0;            // summons: 0 common palette, 1 stage palette
    int16_t m_nPaletteEntry = 0;
    uint8_t m_nSummonSide = 0;
    uint8_t m_bNoScore = 0;
    uint8_t m_bSummonReverse = 0;
    uint8_t m_bOwnerTriggers = 0;      // from 762, as the attack number
    uint8_t m_nAttackNo = 0;
};

using cEdShotPtr = boost::shared_ptr<cEdShot>;

// A new part registered at the current version, reset, with its defaults; the holder lets go of
// what it held.
void NewEdShot(cEdShotPtr& holder);
// Never shares: the target gets its own copy of the source's part, or nothing.
void AssignEdShotHolder(cEdShotPtr& target, const cEdShotPtr& source);

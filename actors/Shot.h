// A shot or sword of the running stage, with its own copy of its shot definition.
#pragma once
#include <cstdint>
#include <list>

#include "actors/GameObject.h"
#include "records/EdShot.h"

class cChara;

class cShot : public cGameObject {
public:
    // Steps a sword through the frames of its sword type: placement, offsets and size times the
    // sword's scale; the next frame after time x 6 x sub-steps. 1 after the last frame.
    int StepSword();

    // The movement kind's step; non-zero when the shot ends.
    int Update();
    void StepX();
    void StepY();
    // 1 when a block stops the shot.
    int HitsBlock();
    // 1 when the shot may be removed outside its screen-out area.
    int IsRemovableOutside() const { return 1; }

    int32_t m_nOwnerId = 0;
    int32_t m_bIsShot = 0;          // 1 shot, 0 sword
    int32_t m_nRangeSteps = 0;
    int32_t m_nLifeSteps = 0;
    int32_t m_nStepCount = 0;
    int32_t m_nSwordFrame = 0;
    double m_dAccel = 0;
    double m_dAimSpeed = 0;
    double m_dVX = 0, m_dVY = 0;
    int32_t m_bAccel = 0;
    int32_t m_nTurnStep = 0;
    int32_t m_nHomingEnd = 0;
    int32_t m_bMoveDone = 0;
    double m_dWavePhase = 0;
    double m_dWaveSin = 0, m_dWaveCos = 0;
    double m_dHitLeft = 0, m_dHitTop = 0, m_dHitRight = 0, m_dHitBottom = 0;
    int32_t m_nHitOffsetX = 0, m_nHitOffsetY = 0, m_nHitWidth = 0, m_nHitHeight = 0;
    int32_t m_nBaseHitOffsetX = 0, m_nBaseHitOffsetY = 0, m_nBaseHitWidth = 0, m_nBaseHitHeight = 0;
    // Ids of the characters already hit: an id is never reused within a stage, an address may be.
    std::list<int32_t> m_lstHitCharas;
    cEdShot m_Def;
    cChara* m_pTarget = nullptr;
    cChara* m_pOwner = nullptr;
    int32_t m_bOwnerTriggers = 0;
    uint8_t m_nAttackNo = 0;
    // Marked for removal while hit processing walks the shot lists.
    int32_t m_bRemoveFlag = 0;
};

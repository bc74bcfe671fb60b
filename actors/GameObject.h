// The base of everything that lives on a running stage: characters, placed blocks and items, and
// shots. Position and edges are doubles in dots (edges inclusive), velocities and accelerations in
// dots per sub-step, sizes whole dots.
#pragma once
#include <cstdint>

#include "base/Helpers.h"

class cScreenOutArea;

constexpr int32_t LIFE_UNLIMITED = 2147483647;

class cGameObject {
public:
    cGameObject() = default;
    cGameObject(const cGameObject&) = default;
    cGameObject& operator=(const cGameObject&) = default;
    virtual ~cGameObject() = default;

    // The screen rectangle of the picture box from the position and the camera.
    void UpdateScreenRect();
    void CalcScreenRect();
    void ApplyGravity();
    // 1 when the object lies outside the stage's screen-out area (never while in view).
    int IsOutOfActiveArea(const cScreenOutArea& area) const;
    int IsInView() const;

    int32_t m_nId = 0;
    int32_t m_nLife = 0;
    int32_t m_nDir = 0;
    int16_t m_sCloneValue = 0;
    int32_t m_nGraphic = 0;
    cAnimPattern m_Anim;
    int32_t m_rcScreen[4] = {};
    int32_t m_nBoxX = 0, m_nBoxY = 0, m_nBoxW = 0, m_nBoxH = 0;
    int32_t m_nBaseBoxX = 0, m_nBaseBoxY = 0, m_nBaseBoxW = 0, m_nBaseBoxH = 0;
    int32_t m_nKind = 0;
    int32_t m_nPlayerNo = 0;
    int32_t m_nSide = 0;
    double m_dX = 0, m_dY = 0;
    double m_dRight = 0, m_dBottom = 0;
    int32_t m_nLeftCol = 0, m_nTopRow = 0, m_nRightCol = 0, m_nBottomRow = 0;
    double m_dSpeedX = 0, m_dSpeedY = 0;
    double m_dAccelX = 0, m_dAccelY = 0;
    double m_dBrake = 0;
    int32_t m_bFreeX = 0, m_bFreeY = 0;
    int32_t m_bScrollSync = 0;
    int32_t m_nWidth = 0, m_nHeight = 0;
    int32_t m_nBaseWidth = 0, m_nBaseHeight = 0;
    int32_t m_bFlying = 0;
    int8_t m_cBlockMode = 0;
    int32_t m_bPresent = 0;
    int32_t m_bInView = 0;
};

// What a character's sub-step records about what it touched, and its answers to gravity, blocks
// underneath and above, and the vertical part of an impact.
#include <cmath>

#include "actors/Chara.h"
#include "actors/FlowRun.h"
#include "actors/TriggerSeam.h"
#include "base/Helpers.h"
#include "records/BlockData.h"
#include "records/StageData.h"
#include "scenes/MapCell.h"
#include "sysdata/SystemData.h"

namespace {

constexpr double PUSH_EPSILON = 1e-8;
constexpr int TRIGGER_VERTICAL = 15;
constexpr int TRIGGER_UP = 16;
constexpr int TRIGGER_DOWN = 17;

}  // namespace

void cChara::ClearContacts() {
    m_bContactLeft = m_bContactRight = m_bContactTop = m_bContactBottom = 0;
    m_dPushLeft = m_dPushRight = m_dPushTop = m_dPushBottom = 0;
}

void cChara::SetContactLeft(const cGameObject& other) {
    m_bContactLeft = 1;
    if (!g_SystemData.m_bSimpleContact) m_dPushLeft = other.m_dSpeedX;
}

void cChara::SetContactRight(const cGameObject& other) {
    m_bContactRight = 1;
    if (!g_SystemData.m_bSimpleContact) m_dPushRight = other.m_dSpeedX;
}

void cChara::SetContactTop(const cGameObject& other) {
    m_bContactTop = 1;
    if (!g_SystemData.m_bSimpleContact) m_dPushTop = other.m_dSpeedY;
}

void cChara::SetContactBottom(const cGameObject& other) {
    m_bContactBottom = 1;
    if (!g_SystemData.m_bSimpleContact) m_dPushBottom = other.m_dSpeedY;
}

// Crushed when both sides touch, one pushes inward and the two close in: a wall (push 0) and a
// block character standing still squeeze nothing.
int cChara::IsCrushedX() const {
    if (!m_bContactLeft || !m_bContactRight) return 0;
    if (!(m_dPushLeft > PUSH_EPSILON || m_dPushRight < -PUSH_EPSILON)) return 0;
    return m_dPushLeft >= m_dPushRight;
}

int cChara::IsCrushedY() const {
    if (!m_bContactTop || !m_bContactBottom) return 0;
    if (!(m_dPushTop > PUSH_EPSILON || m_dPushBottom < -PUSH_EPSILON)) return 0;
    return m_dPushTop >= m_dPushBottom;
}

void cChara::SavePrevRect() {
    m_dPrevX = m_dX;
    m_dPrevY = m_dY;
    m_dPrevRight = m_dRight;
    m_dPrevBottom = m_dBottom;
}

void cChara::RestorePrevRect() {
    m_dX = m_dPrevX;
    m_dY = m_dPrevY;
    m_dRight = m_dPrevRight;
    m_dBottom = m_dPrevBottom;
}

void cChara::ApplyGravity() {
    if (m_bFlying || m_bRiding || m_bNoGravity || m_dImpactY < 0) return;
    m_dSpeedY += g_StageData.m_dGravityStep;
}

int cChara::IsOnGround() {
    if (m_bRiding) return 1;
    return m_pFootBlock && m_pFootBlock->GetHitKind(m_nSide) != 0;
}

void cChara::LandOnBlock() {
    m_dPushBottom = 0;
    m_dSpeedY = 0;
    m_dAccelY = 0;
    m_bContactBottom = 1;
    m_nAirSteps = 0;
    m_bFalling = 0;
    m_bJumpState = m_bJumpRise = 0;
    m_bImpacted = 0;
    if (m_nKind != KIND_HERO) m_bJumpCommand = 0;
    // The bottom edge comes to rest on the last dot above the block.
    m_dY -= (DoubleToInt(m_dBottom) & BLOCK_MASK) + 1;
    AdjustY();
    SeamFireTrigger(*this, TRIGGER_BLOCK);
    SeamFireTrigger(*this, TRIGGER_VERTICAL);
    SeamFireTrigger(*this, TRIGGER_DOWN);
}

void cChara::HitCeiling() {
    m_bJumpState = m_bJumpRise = 1;
    m_bContactTop = 1;
    m_bJumpCommand = 1;
    m_dSpeedY = 0;
    m_dAccelY = 0;
    if (!g_SystemData.m_bCeilingKeepsImpact) ClearImpactY();
    // The top edge comes to rest on the block's lower boundary.
    m_dY += BLOCK_DOTS - (DoubleToInt(m_dY) & BLOCK_MASK);
    AdjustY();
    SeamFireTrigger(*this, TRIGGER_BLOCK);
    SeamFireTrigger(*this, TRIGGER_VERTICAL);
    SeamFireTrigger(*this, TRIGGER_UP);
}

void cChara::StopRiding(int pushedAside) {
    m_bRiding = 0;
    if (m_dImpactY == 0) m_dSpeedY = 0;
    if (pushedAside) m_bPushedAside = 1;
}

// The vertical impact is a part of the y speed, replaced every sub-step by its decayed value.
void cChara::ApplyImpactY() {
    if (m_dImpactY != 0) {
        if (m_bFlying) {
            m_dSpeedY += m_dImpactY;
        } else if (m_dImpactY > 0 && IsOnGround()) {
            ClearImpactY();
        } else {
            const bool held = g_SystemData.m_bImpactYLimit && !g_SystemData.m_bImpactYForce &&
                              m_dImpactYApplied - m_dSpeedY > 1 / g_StageData.m_dSubSteps;
            if (!held) m_dSpeedY = m_dSpeedY - m_dImpactYApplied + m_dImpactY;
        }
    }
    m_dImpactYApplied = m_dImpactY;
}

void cChara::ClearImpactY() { m_dImpactY = m_dImpactYApplied = 0; }

// An impact loses one dot per frame.
void cChara::DecayImpactX() {
    const double d = 1 / g_StageData.m_dSubSteps;
    if (m_dImpactX > 0) {
        m_dImpactX -= d;
        if (m_dImpactX < 0) m_dImpactX = 0;
    } else if (m_dImpactX < 0) {
        m_dImpactX += d;
        if (m_dImpactX > 0) m_dImpactX = 0;
    }
}

void cChara::DecayImpactY() {
    const double d = 1 / g_StageData.m_dSubSteps;
    if (m_dImpactY > 0) {
        m_dImpactY -= d;
        if (m_dImpactY <= 0) ClearImpactY();
    } else if (m_dImpactY < 0) {
        m_dImpactY += d;
        if (m_dImpactY >= 0) ClearImpactY();
    }
}

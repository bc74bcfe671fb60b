/*
 * Sets up, wakes, moves and steps the characters placed on a stage, on top of cChara. Setup
 * derives the collision boxes from the stage's box table and the template, and keeps unscaled base
 * values from which every rescale starts. Waking takes two passes: ActivateIfVisible stores
 * whether the character is in range and raises its group's flag, then TryActivate reads both. Act
 * rebuilds the speed and runs the command flows, while MoveX and MoveY apply the speed and clamp
 * to the map.
 */
#include "actors/StageChara.h"

#include "actors/ActStep.h"
#include "actors/GraphicSource.h"
#include "base/Checked.h"
#include "gfx/Surface.h"
#include "records/StageData.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SystemData.h"

namespace {

constexpr int MARKER_SHOW_FROM = 64;
constexpr int MARKER_CYCLE = 96;
constexpr int GIVE_UP_FRAMES = 4;

enum ActivationRange { RANGE_VIEW = 0, RANGE_VIEW_X = 1, RANGE_VIEW_Y = 2, RANGE_ALL = 3 };
constexpr int RULE_ONCE_THEN_ALWAYS = 1;

// Fills the base and the current values alike, so the box is valid at scale 1 and ScaleHitBoxes
// has an unscaled original to multiply.
void SetBox(cHitBox& b, int x, int y, int w, int h) {
    b.m_nOffsetX = b.m_nBaseOffsetX = x;
    b.m_nOffsetY = b.m_nBaseOffsetY = y;
    b.m_nWidth = b.m_nBaseWidth = w;
    b.m_nHeight = b.m_nBaseHeight = h;
}

// The flag of an activation group; a damaged group number reads the first flag, as the bounds-tested
// vectors do.
uint8_t& GroupFlag(ActivationFlags& groups, int g) {
    if (g >= 0 && g < STAGE_ACTIVATION_GROUPS) return groups[static_cast<size_t>(g)];
    ReportBadIndex('V', g, STAGE_ACTIVATION_GROUPS, 1);
    return groups[0];
}

}  // namespace

void cStageChara::InitFromTemplate(int id, const cCharaTemplate* def, const cPlacedObject* item, double x, double y,
                                   int16_t k, cChara* owner) {
    cChara::InitFromTemplate(def, x, y, k, owner);
    // The size is used as a multiplier, so 0 would collapse the boxes; it counts as 1.
    if (m_Def.m_cSize == 0) m_Def.m_cSize = 1;
    const cStageData& s = g_StageData;
    const bool block = m_Def.m_cBlockChara != 0;
    const int fly = m_Def.m_cFlying != 0 ? 1 : 0;
    int w = CELL_DOTS, h = CELL_DOTS, bx = 0, by = 0;
    if (!block) {
        // The table holds a width and height pair for walkers at 0 and 1, and for flyers at 2 and
        // 3. The box is centred in its cell horizontally; for a cell of 32 and a width of 20, bx
        // is 6.
        w = s.m_nCharaBoxA[2 * fly];
        h = s.m_nCharaBoxA[2 * fly + 1];
        bx = (CELL_DOTS - w) >> 1;
        by = s.m_nCharaBoxAAlign[fly] ? CELL_DOTS - h : (CELL_DOTS - h) >> 1;
    }
    Init(id, m_Def.m_cOperator, m_Def.m_cController, m_Def.m_cSide, m_Def.m_sGraphic, nullptr, 0, bx, by, w, h, CELL_DOTS,
         CELL_DOTS, m_Def.m_cDirection, m_Def.m_cFlying, k);

    // The characters' box against shots is the stage's second attack box.
    const int sw = s.m_nAttackBox[4], sh = s.m_nAttackBox[5];
    if (block) {
        SetBox(m_BodyBox, 0, 0, 0, 0);
        SetBox(m_ShotBox, 0, 0, CELL_DOTS, CELL_DOTS);
    } else {
        switch (m_Def.m_cHitRange) {
        case HIT_RANGE_BODY: {
            const int32_t* body = fly ? s.m_nCharaBoxC : s.m_nCharaBoxB;
            SetBodyBox(s.m_nCharaBoxBCAlign[fly], body[0], body[1]);
            break;
        }
        case HIT_RANGE_SHOT: SetBodyBox(0, sw, sh); break;
        case HIT_RANGE_SHOT_AGAINST: SetBodyBox(0, s.m_nCharaBoxD[0], s.m_nCharaBoxD[1]); break;
        default: SetBodyBox(0, CELL_DOTS, CELL_DOTS); break;
        }
        // Offsets count from the character's own box, not from the cell, hence the subtraction of
        // bx and by. With a cell of 32, sw 8 and bx 6, the offset is 16 - 4 - 6 = 6, which is 12
        // dots into the cell and so centred.
        SetBox(m_ShotBox, CELL_DOTS / 2 - (sw >> 1) - bx, CELL_DOTS / 2 - (sh >> 1) - by, sw, sh);
    }
    SetScale(m_Def.m_cSize, 1, 1);
    m_nMarkerCount = 0;
    if (item) m_DropItem.Assign(*item);
    else m_DropItem.m_ItemData.m_sGraphic = 0;

    // A set flag drops that axis from the view test, so RANGE_VIEW_X ignores y. An unlisted value
    // behaves like RANGE_VIEW: both axes count.
    m_bIgnoreViewX = m_bIgnoreViewY = 0;
    switch (m_Def.m_cAttrJ) {
    case RANGE_VIEW_X: m_bIgnoreViewY = 1; break;
    case RANGE_VIEW_Y: m_bIgnoreViewX = 1; break;
    case RANGE_ALL: m_bIgnoreViewX = m_bIgnoreViewY = 1; break;
    default: break;
    }
    m_bActivated = 0;
    m_Anim.SetPattern(m_bFlying ? 0 : 1, 1);
    BuildFlows(m_Def.m_vFlow, 0, -1);
}

// The column and row count from inside the map border, so the border cells are added first: column
// 3 with a border of 2 is the sixth cell from the left.
void cStageChara::SetBlockPosition(int col, int row) {
    const cScenePlay& play = *g_pScenePlay;
    m_dX = (col + play.m_ScrollX.m_nBorder) * CELL_DOTS + m_nBaseBoxX + 0.5;
    m_dY = (row + play.m_ScrollY.m_nBorder) * CELL_DOTS + m_nBaseBoxY;
    KeepCentreOnScale(m_Def.m_cSize, 1, 1);
    AdjustX();
    AdjustY();
}

// Only ever raises the group's flag; a character out of range leaves it as another member set it.
int cStageChara::ActivateIfVisible(ActivationFlags& groups) {
    m_bInRange = IsInViewAxes(m_bIgnoreViewX, m_bIgnoreViewY);
    if (m_bInRange && m_Def.m_cAppearGroupOn) GroupFlag(groups, m_Def.m_sAppearGroup) = 1;
    return m_bInRange;
}

// Run this after ActivateIfVisible has been called for the whole group, or a member handled early
// misses a flag raised later. A walker in mid-jump, or falling after it was once activated, stays
// awake out of range, so it isn't left hanging in the air.
int cStageChara::TryActivate(ActivationFlags& groups) {
    const bool awake = m_bInRange ||
                       (m_Def.m_cAppearGroupOn && GroupFlag(groups, m_Def.m_sAppearGroup)) ||
                       (!m_bFlying && m_bJumpRise) || (!m_bFlying && m_bActivated && m_bFalling);
    if (!awake) return 0;
    m_bActivated = 1;
    // From the first activation on, neither axis limits the range test any more.
    if (m_Def.m_cAttrK == RULE_ONCE_THEN_ALWAYS) m_bIgnoreViewX = m_bIgnoreViewY = 1;
    UpdateScreenRect();
    return 1;
}

int cStageChara::AdjustX() { return ClampToStageX(CLAMP_MAP); }
int cStageChara::AdjustY() { return ClampToStageY(CLAMP_MAP); }

int cStageChara::MoveX() {
    // An impact replaces the speed outright, and acceleration is skipped for that step.
    if (m_dImpactX != 0) {
        m_dSpeedX = m_dImpactX;
    } else if (m_dAccelX != 0) {
        BrakeToZero(m_dAccelX, m_bFreeX);
        m_dSpeedX += m_dAccelX;
    }
    const int c = StepX(CLAMP_MAP);
    AdjustX();
    return c == 3 ? 4 : c;
}

int cStageChara::MoveY() {
    ApplyImpactY();
    if (m_dImpactY == 0 && m_bFlying && m_dAccelY != 0) {
        BrakeToZero(m_dAccelY, m_bFreeY);
        m_dSpeedY += m_dAccelY;
    }
    const int c = StepY(CLAMP_MAP);
    AdjustY();
    // Result 6 is folded by the way of moving: 8 for a flyer, 7 for a walker. A walker's 3 and a
    // flyer's 5 pass through unchanged.
    if (m_bFlying && (c == 3 || c == 6)) return 8;
    if (!m_bFlying && (c == 5 || c == 6)) return 7;
    return c;
}

void cStageChara::UpdateHitBoxesX() {
    const int x = DoubleToInt(m_dX);
    m_BodyBox.PlaceX(x);
    m_ShotBox.PlaceX(x);
}

void cStageChara::UpdateHitBoxesY() {
    const int y = DoubleToInt(m_dY);
    m_BodyBox.PlaceY(y);
    m_ShotBox.PlaceY(y);
}

// Multiplies the base values, not the current ones, so repeated calls don't compound: a base width
// of 20 gives 40 at scale 2 and 20 again at scale 1. Block characters take the object's present
// size instead, which must therefore be set beforehand.
void cStageChara::ScaleHitBoxes(int scale) {
    for (cHitBox* b : {&m_BodyBox, &m_ShotBox}) {
        if (IsBlockChara()) {
            b->m_nOffsetX = b->m_nOffsetY = 0;
            b->m_nWidth = m_nWidth;
            b->m_nHeight = m_nHeight;
        } else {
            b->m_nOffsetX = b->m_nBaseOffsetX * scale;
            b->m_nOffsetY = b->m_nBaseOffsetY * scale;
            b->m_nWidth = b->m_nBaseWidth * scale;
            b->m_nHeight = b->m_nBaseHeight * scale;
        }
    }
    AdjustX();
    AdjustY();
}

// Returns 1 when a flow ends the step early or no hit points are left, else 0.
int cStageChara::Act(int dying) {
    cScenePlay& play = *g_pScenePlay;
    play.m_pCurOwner = this;
    play.m_bCheckHp = 0;

    // Horizontal speed starts afresh each step, from zero or the scroll's carry. Vertical speed is
    // reset for flyers only, since a walker's jump or fall has to carry over.
    if (g_SystemData.m_bNoScrollCarry) {
        m_dSpeedX = 0;
        if (m_bFlying) m_dSpeedY = 0;
    } else {
        m_dSpeedX = m_bScrollSync ? ScrollCarrySpeed(0) : 0.0;
        if (m_bFlying) m_dSpeedY = m_bScrollSync ? ScrollCarrySpeed(1) : 0.0;
    }
    ResetActFlags(*this);
    if (m_nStopSteps > 0) --m_nStopSteps;

    const int early = StepFlows(*this, dying, 1);
    // Cleared before the early return, so the context is dropped on both paths.
    ClearFlowContext();
    if (early) return 1;

    ApplyFlowRemovals(*this);
    ChooseActAnimation(*this);
    return m_nHp <= 0 ? 1 : 0;
}

// Called again each step while the command runs. Until m_bStarted is set it looks for a chance to
// jump; afterwards it waits for the landing to end the command.
void cStageChara::Jump(cCmdRun& run) {
    const cCmdRecord& cmd = *run.m_pCmd;
    auto startJump = [this, &run]() {
        m_dSpeedY = run.m_dSpeed;
        m_bJumpRise = 1;
        m_bJumpState = 1;
        m_bRiding = 0;
    };
    // With this switch on, the command neither gives up nor waits for the landing here; it simply
    // tries again on the next call.
    if (g_SystemData.m_bSwitch749) {
        if (!m_bFalling && !m_bJumpCommand && !m_bImpacted && m_nAirSteps == 0) {
            run.m_bStarted = 1;
            PlayDbSe(cmd.m_nSe);
            startJump();
        }
        return;
    }
    if (!run.m_bStarted) {
        const bool free = g_SystemData.m_bSwitch845B ? m_nAirSteps == 0 : !m_bJumpRise;
        if (!m_bFalling && !m_bJumpCommand && !m_bImpacted && free) {
            run.m_bStarted = 1;
            if (!cmd.m_bSeOnScreenOnly || m_bInView) PlayDbSe(cmd.m_nSe);
            startJump();
            // With 2 sub-steps per frame, ticks below 8 keep waiting.
            return;
        }
        // Four frames without a chance to jump: the command gives up.
        if (run.m_nTick < GIVE_UP_FRAMES * g_StageData.m_nSubSteps) return;
        run.m_bStarted = 1;
        m_bJumpCommand = 0;
        m_bImpacted = 0;
        run.m_nRemaining = 0;
        return;
    }
    if (IsOnGround()) {
        m_bJumpCommand = 0;
        m_bImpacted = 0;
        run.m_nRemaining = 0;
    }
}

void cStageChara::DrawMarker(DDSURFACEDATA* target, int bCount) {
    const cItemData& item = m_DropItem.m_ItemData;
    if (!m_DropItem.m_bCarried || !m_bInView || m_Def.m_cTransparent != 0 || item.m_cItemHidden != 0) return;
    // The count wraps before the test, so the icon shows on 32 draws of each 96, not 33.
    if (bCount && ++m_nMarkerCount >= MARKER_CYCLE) m_nMarkerCount = 0;
    // Counts 0 to 63 hide the icon and 64 to 95 show it. Without bCount the count stands still, so
    // the icon keeps its present state.
    if (m_nMarkerCount >= MARKER_SHOW_FROM) {
        // The offsets treat the icon as half the size of the item's box: a quarter of the box
        // width centres it, and half the box height rests it on the character's top edge.
        DrawObjectGraphic(target, m_rcScreen[0] + (m_nBoxW >> 1) - (m_DropItem.m_nBoxW >> 2),
                          m_rcScreen[1] - (m_DropItem.m_nBoxH >> 1), item.m_cGraphicKind, item.m_sGraphic,
                          item.m_sGraphicColumn);
    }
}

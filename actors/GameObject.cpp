// The physics of every stage object. Replays depend on the last bit of every result, so the
// formulas keep their written order and every double-to-int conversion goes through DoubleToInt.
#include "actors/GameObject.h"

#include <cmath>

#include "actors/CmdRun.h"
#include "gfx/Display.h"
#include "records/BlockData.h"
#include "records/CmdRecord.h"
#include "records/StageData.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SystemData.h"

const double g_dSqrt2 = std::sqrt(2.0);
const double g_dSqrtHalf = 1.0 / std::sqrt(2.0);
// This literal is one last-place bit above the quotient 1.0 / std::sqrt(2.0) of g_dSqrtHalf, so
// swapping one constant for the other changes results and breaks replays.
const double g_dShotSqrtHalf = 0.7071067811865476;

namespace {

const cScrollAxis& AxisX() { return g_pScenePlay->m_ScrollX; }
const cScrollAxis& AxisY() { return g_pScenePlay->m_ScrollY; }

bool AutoScrollRuns(const cScrollAxis& a) { return a.m_dAutoSpeed != 0 && !a.m_bAtLimit; }
// The automatic-scroll velocity of an axis, 0 while it does not run.
double AutoVelocity(const cScrollAxis& a) { return AutoScrollRuns(a) ? a.m_dAutoSpeed : 0.0; }

// The start speed whose travel, falling by 1/n per sub-step, covers c hbl.
double ImpactSpeed(double c) {
    const double n = g_StageData.m_dSubSteps;
    if (c > 0) return (std::sqrt(128 * n * c + 1) - 1) / (2 * n);
    if (c < 0) return -(std::sqrt(1 - 128 * n * c) - 1) / (2 * n);
    return 0;
}

int DirFromVx(double vx) { return vx < 0 ? 1 : vx > 0 ? 2 : 0; }

}  // namespace

// The qualified call assigns the cGameObject part alone, even when the object is of a derived
// class.
void cGameObject::CopyFrom(const cGameObject& other) { cGameObject::operator=(other); }

// Base and current sizes start equal, so SetScale can later multiply from the base. Position,
// right and bottom edges and block cells are not set here; they become valid once a position is
// stored and both clamp methods have run. Null patterns leave the animation as it was.
void cGameObject::Init(int id, int kind, int playerNo, int side, int graphic, const int* const* patterns, int pattern,
                       int boxX, int boxY, int width, int height, int boxW, int boxH, int dir, int flying,
                       int16_t clone) {
    m_nId = id;
    m_nKind = kind;
    m_nPlayerNo = playerNo;
    m_nSide = side;
    m_nGraphic = graphic;
    m_nBoxX = m_nBaseBoxX = boxX;
    m_nBoxY = m_nBaseBoxY = boxY;
    m_nWidth = m_nBaseWidth = width;
    m_nHeight = m_nBaseHeight = height;
    m_nBoxW = m_nBaseBoxW = boxW;
    m_nBoxH = m_nBaseBoxH = boxH;
    m_nDir = dir;
    m_sCloneValue = clone;
    m_nLife = LIFE_UNLIMITED;
    m_dSpeedX = m_dSpeedY = 0;
    m_dAccelX = m_dAccelY = 0;
    m_bPresent = 0;
    m_bInView = 0;
    if (patterns) {
        m_Anim.Build(patterns);
        m_Anim.SetPattern(pattern, 1);
    }
    SetFlying(flying);
}

// One setting packs two properties: 0 is subject to gravity with block mode 1, while 1, 2 and 3
// fly with block modes 0, 1 and 2. Any other value keeps the current pair.
void cGameObject::SetFlying(int setting) {
    switch (setting) {
    case 0: m_bFlying = 0; m_cBlockMode = 1; break;
    case 1: m_bFlying = 1; m_cBlockMode = 0; break;
    case 2: m_bFlying = 1; m_cBlockMode = 1; break;
    case 3: m_bFlying = 1; m_cBlockMode = 2; break;
    default: break;
    }
}

// Sizes are multiplied from the base values, not from the current ones, so repeated scaling does
// not accumulate. They must change before KeepCentreOnScale, because the clamp it reaches works
// with the new width.
void cGameObject::SetScale(int nNew, int nOld, int bAnchor) {
    if (nNew == nOld) return;
    m_nWidth = m_nBaseWidth * nNew;
    m_nHeight = m_nBaseHeight * nNew;
    m_nBoxX = m_nBaseBoxX * nNew;
    m_nBoxY = m_nBaseBoxY * nNew;
    m_nBoxW = m_nBaseBoxW * nNew;
    m_nBoxH = m_nBaseBoxH * nNew;
    KeepCentreOnScale(nNew, nOld, bAnchor);
    ScaleHitBoxes(nNew);
}

void cGameObject::KeepCentreOnScale(int nNew, int nOld, int bAnchor) {
    KeepCentreX(nNew, nOld);
    OnScaleY(nNew, nOld, bAnchor);
}

void cGameObject::KeepCentreX(int nNew, int nOld) {
    // Half the base width times the scale change: a base width of 32 going from scale 1 to 2 moves
    // x from 100 to 84, and the centre stays at 116. The clamp that follows may still shift the
    // object at the map edge, and it refreshes the right edge and columns.
    m_dX -= (m_nBaseWidth >> 1) * (nNew - nOld);
    ClampToStageX(CLAMP_MAP);
}

// Holds the object inside the range picked by mode and reports where it stood: 0 inside, 1 outside
// the current scroll range, 2 outside the base range, 3 pushed back at the map edge. CLAMP_SCROLL
// reports 0 even when it moves the object, and CLAMP_STAGE reports nothing but 0 or 1. Any other
// mode just refreshes the derived values.
int cGameObject::ClampToStageX(int mode) {
    const cScrollAxis& a = AxisX();
    const int w = m_nWidth;
    // The last dot covered, so upper limits are exclusive: with width 32 and limit 640, x = 610
    // gives 641 and is set to 608, whose last dot is 639.
    const double r = m_dX + w - 1;
    int code = 0;
    const bool outsideScroll = m_dX < a.m_nMin || r >= a.m_nMax;
    if (mode == CLAMP_SCROLL) {
        if (m_dX < a.m_nMin) m_dX = a.m_nMin;
        else if (r >= a.m_nMax) m_dX = a.m_nMax - w;
    } else if (mode == CLAMP_STAGE) {
        if (m_dX < a.m_nBaseMin) m_dX = a.m_nBaseMin;
        else if (r >= a.m_nBaseMax) m_dX = a.m_nBaseMax - w;
        else if (outsideScroll) code = 1;
    } else if (mode == CLAMP_MAP) {
        if (m_dX < 0) {
            m_dX = 0;
            code = 3;
        } else if (r >= a.m_nExtent) {
            m_dX = a.m_nExtent - w;
            code = 3;
        } else if (m_dX < a.m_nBaseMin || r >= a.m_nBaseMax) {
            code = 2;
        } else if (outsideScroll) {
            code = 1;
        }
    }
    // The edge is computed again because the clamp may have moved m_dX. Hit boxes and block
    // columns follow from it, so code that changes m_dX directly has to come through here before
    // they are read.
    m_dRight = w + m_dX - 1;
    UpdateHitBoxesX();
    m_nLeftCol = DoubleToInt(m_dX) >> BLOCK_SHIFT;
    m_nRightCol = DoubleToInt(m_dRight) >> BLOCK_SHIFT;
    return code;
}

// Vertical counterpart of ClampToStageX, but the code also tells the side: 1 to 3 are above the
// scroll, base and map ranges, and 4 to 6 are below them in the same order.
int cGameObject::ClampToStageY(int mode) {
    const cScrollAxis& a = AxisY();
    const int h = m_nHeight;
    const double b = m_dY + h - 1;
    const int border = a.m_nBorder * BLOCK_DOTS;
    int code = 0;
    if (mode == CLAMP_SCROLL) {
        if (m_dY < a.m_nMin) m_dY = a.m_nMin;
        else if (b >= a.m_nMax) m_dY = a.m_nMax - h;
    } else if (mode == CLAMP_STAGE) {
        if (m_dY < a.m_nBaseMin) m_dY = a.m_nBaseMin;
        else if (b >= a.m_nBaseMax) m_dY = a.m_nBaseMax - h;
        else if (m_dY < a.m_nMin) code = 1;
        else if (b >= a.m_nMax) code = 4;
    } else if (mode == CLAMP_MAP) {
        if (m_dY < 0) {
            // An object as tall as the border may stand above the map.
            if (h < border) {
                m_dY = 0;
                code = 3;
            }
        } else if (b >= a.m_nExtent) {
            // The lower edge has the same exemption: an object at least as tall as the border
            // keeps its position and the code stays 0 instead of 6.
            if (h < border) {
                m_dY = a.m_nExtent - h;
                code = 6;
            }
        } else if (m_dY < a.m_nBaseMin) {
            code = 2;
        } else if (b >= a.m_nBaseMax) {
            code = 5;
        } else if (m_dY < a.m_nMin) {
            code = 1;
        } else if (b >= a.m_nMax) {
            code = 4;
        }
    }
    m_dBottom = h + m_dY - 1;
    UpdateHitBoxesY();
    m_nTopRow = DoubleToInt(m_dY) >> BLOCK_SHIFT;
    m_nBottomRow = DoubleToInt(m_dBottom) >> BLOCK_SHIFT;
    return code;
}

int cGameObject::StepX(int mode) {
    // The limited speed is stored back, so what exceeds the limit is not carried into later
    // sub-steps.
    m_dSpeedX = LimitSpeed(m_dSpeedX);
    m_dX += m_dSpeedX;
    return ClampToStageX(mode);
}

int cGameObject::StepY(int mode) {
    m_dSpeedY = LimitSpeed(m_dSpeedY);
    m_dY += m_dSpeedY;
    return ClampToStageY(mode);
}

void cGameObject::ApplyGravity() {
    // Changes the speed alone; the object moves when StepY adds that speed to its position.
    if (!m_bFlying) m_dSpeedY += g_StageData.m_dGravityStep;
}

void cGameObject::BrakeToZero(double& v, int enabled) {
    if (!enabled) return;
    if (v > 0) {
        v -= m_dBrake;
        if (v < 0) v = 0;
    } else if (v < 0) {
        v += m_dBrake;
        if (v > 0) v = 0;
    }
}

// Splits the impact between the axes by their share of |dx| + |dy|, then turns each share into a
// start speed: impact 4 with dx = 30 and dy = -10 gives shares 3 and -1. An impact of 0 leaves
// every output untouched, including resetPair.
void ImpactToSpeeds(double* sx, double* sy, int8_t impact, double dx, double dy, double* resetPair) {
    if (impact == 0) return;
    if (!g_SystemData.m_bImpactYLimit && resetPair) *resetPair = 0;
    const double s = std::fabs(dx) + std::fabs(dy);
    // With no offset there is no direction, and the divisions below would be 0 / 0, so both speeds
    // become 0. By this point resetPair may already have been cleared.
    if (s == 0) {
        *sx = 0;
        *sy = 0;
        return;
    }
    const double cx = impact * dx / s;
    const double cy = impact * dy / s;
    *sx = ImpactSpeed(cx);
    *sy = ImpactSpeed(cy);
}

void cGameObject::UpdateScreenRect() {
    const cScrollAxis& ax = AxisX();
    const cScrollAxis& ay = AxisY();
    const double camX = ax.m_dPos;
    const double camY = ay.m_dPos;
    int left, top;
    if (!m_bFlying) {
        left = DoubleToInt(m_dX - m_nBoxX - DoubleToInt(camX));
        top = DoubleToInt(m_dY - m_nBoxY - DoubleToInt(camY));
    } else {
        if (AutoScrollRuns(ax)) {
            // An object synced to the scroll gains the same fraction as the camera, so converting
            // the difference once keeps it on a steady screen dot. Converting the two values
            // separately could make it jitter by a dot.
            left = m_bScrollSync ? DoubleToInt(m_dX - camX) - m_nBoxX : DoubleToInt(m_dX - m_nBoxX - DoubleToInt(camX));
        } else {
            left = DoubleToInt(m_dX) - DoubleToInt(camX) - m_nBoxX;
        }
        if (AutoScrollRuns(ay)) top = DoubleToInt(m_dY - camY) - m_nBoxY + 1;
        else top = DoubleToInt(m_dY) - DoubleToInt(camY) - m_nBoxY;
    }
    m_rcScreen[0] = left;
    m_rcScreen[1] = top;
    // Right and bottom are inclusive, hence the -1.
    m_rcScreen[2] = left + m_nBoxW - 1;
    m_rcScreen[3] = top + m_nBoxH - 1;
}

// Writes the same m_rcScreen as UpdateScreenRect but picks the conversion by the axis's
// auto-scroll flag, not by flying or sync state. The two can differ by a dot, and the last one
// called stands.
void cGameObject::CalcScreenRect() {
    const cScrollAxis& ax = AxisX();
    const cScrollAxis& ay = AxisY();
    const int left = ax.m_bAutoScroll ? DoubleToInt(m_dX) - DoubleToInt(ax.m_dPos) - m_nBoxX : DoubleToInt(m_dX - ax.m_dPos - m_nBoxX);
    const int top = ay.m_bAutoScroll ? DoubleToInt(m_dY) - DoubleToInt(ay.m_dPos) - m_nBoxY : DoubleToInt(m_dY - ay.m_dPos - m_nBoxY);
    m_rcScreen[0] = left;
    m_rcScreen[1] = top;
    m_rcScreen[2] = left + m_nBoxW - 1;
    m_rcScreen[3] = top + m_nBoxH - 1;
}

int cGameObject::IsInView() const { return IsInViewAxes(0, 0); }

// One shared dot is enough to be in view: a right edge equal to camX counts, while a left edge at
// camX + SCREEN_WIDTH is already outside. An ignored axis passes.
int cGameObject::IsInViewAxes(int ignoreX, int ignoreY) const {
    const double camX = AxisX().m_dPos;
    const double camY = AxisY().m_dPos;
    if (!ignoreX && !(m_dRight >= camX && camX + SCREEN_WIDTH > m_dX)) return 0;
    if (!ignoreY && !(m_dBottom >= camY && camY + SCREEN_HEIGHT > m_dY)) return 0;
    return 1;
}

// The whole rectangle has to fit, unlike the view test, where an overlap is enough.
int cGameObject::IsWithinStage(int wholeMap) const {
    const cScrollAxis& ax = AxisX();
    const cScrollAxis& ay = AxisY();
    if (wholeMap) return m_dX >= 0 && m_dRight < ax.m_nExtent && m_dY >= 0 && m_dBottom < ay.m_nExtent;
    return m_dX >= ax.m_nBaseMin && m_dRight < ax.m_nBaseMax && m_dY >= ay.m_nBaseMin && m_dBottom < ay.m_nBaseMax;
}

// Depends on m_bInView being up to date, since an object in view is rejected at once. Each side
// counts when its switch is set, with margins given in blocks.
int cGameObject::IsOutOfActiveArea(const cScreenOutArea& area) const {
    if (m_bInView) return 0;
    const cScrollAxis& ax = AxisX();
    const cScrollAxis& ay = AxisY();
    const double camX = ax.m_dPos;
    const double camY = ay.m_dPos;
    if (area.m_bLeft && m_dRight <= DoubleToInt(camX - area.m_nLeft * BLOCK_DOTS)) return 1;
    if (area.m_bRight && DoubleToInt(camX + area.m_nRight * BLOCK_DOTS + SCREEN_WIDTH) <= m_dX) return 1;
    if (area.m_bBottom && DoubleToInt(camY + area.m_nBottom * BLOCK_DOTS + SCREEN_HEIGHT) <= m_dY) return 1;
    if (area.m_bTop && m_dBottom <= DoubleToInt(camY - area.m_nTop * BLOCK_DOTS)) return 1;
    // Touching the map edge counts as out whatever the switches say. An object held there by
    // CLAMP_MAP has x = 0 or a right edge of extent - 1, so it matches while it is out of view.
    if (m_dX <= 0 || m_dRight >= ax.m_nExtent - 1 || m_dY <= 0 || m_dBottom >= ay.m_nExtent - 1) return 1;
    return 0;
}

// Looks up just the four corner cells, from the rows and columns stored by the clamp methods, so
// those must have run since the last move. A map row is a power of two long: with shift 5, column
// 3 of row 2 is cell 67.
int cGameObject::TouchesBlockAtCorners() const {
    const int cols[4] = {m_nLeftCol, m_nLeftCol, m_nRightCol, m_nRightCol};
    const int rows[4] = {m_nTopRow, m_nBottomRow, m_nTopRow, m_nBottomRow};
    const int shift = AxisX().m_nCellsShift;
    for (int i = 0; i < 4; ++i) {
        if (g_pScenePlay->HitKindAt(cols[i] + (rows[i] << shift), m_nSide) != 0) return 1;
    }
    return 0;
}

int cGameObject::OverlapsRect(double left, double top, double right, double bottom) const {
    return m_dX <= right && left <= m_dRight && m_dY <= bottom && top <= m_dBottom;
}

// Fills velocity and facing for a move from one point to another, and returns 1 when arrival is
// asked for and the point is within one step. A negative speed means fleeing unless plain is set;
// with plain it just reverses the straight line.
int CalcAimVelocity(double* vx, double* vy, int* dir, const cGameObject* target, double fromX, double fromY,
                    double toX, double toY, double speed, int inverse, int plain, int arrival) {
    const double dx = toX - fromX;
    const double dy = toY - fromY;
    const double s = speed;
    *vx = *vy = 0;
    const double ux = AutoVelocity(AxisX());
    const double uy = AutoVelocity(AxisY());
    const bool sync = g_SystemData.m_bNoScrollCarry != 0;
    const bool fleeing = !plain && s < 0;

    if (fleeing) {
        // Fleeing takes the diagonal away from the point, whatever the exact angle. Each axis gets
        // |s| times the root of one half, so the total stays |s|: speed -4 gives about 2.83 per
        // axis.
        const double d = -s * g_dSqrtHalf;
        *vx = fromX >= toX ? d : -d;
        *vy = fromY >= toY ? d : -d;
        *dir = DirFromVx(*vx);
    } else {
        double r = std::sqrt(dx * dx + dy * dy);
        // Both offsets are 0 here, so any nonzero divisor yields a zero velocity instead of NaN.
        if (r == 0) r = 1;
        *vx = dx / r * s;
        *vy = dy / r * s;
    }

    // Chooses how automatic scroll enters the velocity. With m_bNoScrollCarry it is added, target
    // or not. Otherwise a missing target leaves the velocity alone, and with a target its scroll
    // sync, the inverse flag and fleeing decide between subtracting, intercepting and doing
    // nothing.
    bool subtract = false;
    bool intercept = false;
    if (sync) {
        *vx += ux;
        *vy += uy;
    } else if (target) {
        const bool synced = target->m_bScrollSync != 0;
        if (!fleeing) {
            if (!inverse) {
                if (synced) intercept = AutoScrollRuns(AxisX()) || AutoScrollRuns(AxisY());
                else subtract = true;
            } else {
                subtract = !synced;
            }
        } else {
            subtract = inverse ? !synced : synced;
        }
    }
    if (subtract) {
        *vx -= ux;
        *vy -= uy;
    }
    // A fleeing mover keeps the facing taken before any scroll correction and does not report
    // arrival.
    if (fleeing) return 0;

    if (intercept) {
        // v with |v| = |s| whose difference from the scroll velocity u points along (dx, dy).
        const double dx2 = dx * dx;
        const double dy2 = dy * dy;
        const double ux2 = ux * ux;
        const double uy2 = uy * uy;
        // Dividing by the larger offset keeps the quotients at 1 or below and the divisor nonzero
        // unless both offsets are 0. Example: dx = 0, dy = 100, scroll (3, 0) and s = 5 give A =
        // 1, B = 0, C = -16, so w = 4, t = 25 and the velocity is (3, 4), of length 5.
        if (std::fabs(dx) <= std::fabs(dy)) {
            if (dy2 == 0) return 0;
            const double A = dx2 / dy2 + 1;
            const double B = (2 * dx2 * uy - 2 * ux * dy * dx) / dy2;
            const double C = (ux2 * dy2 + uy2 * dx2 - 2 * uy * ux * dy * dx) / dy2 - s * s;
            const double disc = B * B - 4 * A * C;
            // A negative discriminant means no velocity of this length can meet the target. The
            // straight-line velocity from above stands, *dir keeps the caller's value and arrival
            // is not reported.
            if (A == 0 || disc < 0) return 0;
            const double w = (B + std::sqrt(disc)) / (2 * A);
            *vy = dy < 0 ? -w : w;
            if (uy == *vy) return 0;
            // The number of sub-steps until the vertical gap closes; the other axis then has to
            // cover its own gap plus the scroll travel in the same time.
            const double t = -dy / (uy - *vy);
            *vx = (t * ux + dx) / t;
        } else {
            if (dx2 == 0) return 0;
            const double A = dy2 / dx2 + 1;
            const double B = (2 * dy2 * ux - 2 * uy * dx * dy) / dx2;
            const double C = (uy2 * dx2 + ux2 * dy2 - 2 * ux * uy * dx * dy) / dx2 - s * s;
            const double disc = B * B - 4 * A * C;
            if (A == 0 || disc < 0) return 0;
            const double w = (B + std::sqrt(disc)) / (2 * A);
            *vx = dx < 0 ? -w : w;
            if (ux == *vx) return 0;
            const double t = -dx / (ux - *vx);
            *vy = (t * uy + dy) / t;
        }
    }

    *dir = DirFromVx(*vx);
    // Arrival is tested per axis, not by distance: dx = 3 and dy = 4 count as reached at speed 4
    // although the point is 5 away.
    if (arrival && std::fabs(dx) <= std::fabs(s) && std::fabs(dy) <= std::fabs(s)) return 1;
    return 0;
}

// Single-axis aim. The facing points toward the target even when a negative speed moves the object
// away. Arrival uses a strict comparison, so a gap of 4 at speed 4 is not yet reached here, while
// CalcAimVelocity would accept it.
int CalcAimVelocityX(double* vx, double* vy, int* dir, const cGameObject* target, double fromX, double toX,
                     double speed, int plain, int arrival) {
    if (fromX >= toX) {
        *dir = 1;
        *vx = -speed;
    } else {
        *dir = 2;
        *vx = speed;
    }
    if (!plain && target && target->m_bScrollSync && g_SystemData.m_bNoScrollCarry && AutoScrollRuns(AxisX())) {
        *vx += AxisX().m_dAutoSpeed;
    }
    *vy = 0;
    if (arrival && std::fabs(toX - fromX) < std::fabs(speed)) return 1;
    return 0;
}

// Vertical form of CalcAimVelocityX; it clears the horizontal velocity and the facing, as a purely
// vertical move gives no side to face.
int CalcAimVelocityY(double* vx, double* vy, int* dir, const cGameObject* target, double fromY, double toY,
                     double speed, int plain, int arrival) {
    *vy = fromY >= toY ? -speed : speed;
    if (!plain && target && target->m_bScrollSync && g_SystemData.m_bNoScrollCarry && AutoScrollRuns(AxisY())) {
        *vy += AxisY().m_dAutoSpeed;
    }
    *vx = 0;
    *dir = 0;
    if (arrival && std::fabs(toY - fromY) < std::fabs(speed)) return 1;
    return 0;
}

namespace {

// A run without a command, or a command without a movement part, does not stop at its target.
bool StopsAtTarget(const cCmdRun& run) {
    return run.m_pCmd && run.m_pCmd->m_pMove && run.m_pCmd->m_pMove->m_bStopAtTarget;
}

// Before an arriving mover is set on its point, its own and its target's screen rectangles are
// recomputed, always: the movement part carries no switch to keep the old ones.
void RecomputeRects(cGameObject& mover, cGameObject* target) {
    mover.UpdateScreenRect();
    if (target) target->UpdateScreenRect();
}

}  // namespace

// The velocity goes into the run on every call. The object is set onto the point when arrival is
// reported and the command asks to stop there. Passing plain as 0 makes a negative speed flee, and
// that case returns 0, so it is not snapped.
void cGameObject::AimAt(cCmdRun& run, cGameObject* target, double toX, double toY, int inverse, int arrival) {
    if (!CalcAimVelocity(&run.m_dVelX, &run.m_dVelY, &run.m_nFacingReq, target, ScreenCentreX(), ScreenCentreY(),
                         toX, toY, run.m_dSpeed, inverse, 0, arrival)) {
        return;
    }
    if (!StopsAtTarget(run)) return;
    RecomputeRects(*this, target);
    SnapCentre(DoubleToInt(toX), DoubleToInt(toY), run);
}

void cGameObject::AimAtX(cCmdRun& run, cGameObject* target, double toX, int plain, int arrival) {
    if (!CalcAimVelocityX(&run.m_dVelX, &run.m_dVelY, &run.m_nFacingReq, target, ScreenCentreX(), toX, run.m_dSpeed,
                          plain, arrival)) {
        return;
    }
    if (!StopsAtTarget(run)) return;
    RecomputeRects(*this, target);
    SnapCentreX(DoubleToInt(toX), run);
}

void cGameObject::AimAtY(cCmdRun& run, cGameObject* target, double toY, int plain, int arrival) {
    if (!CalcAimVelocityY(&run.m_dVelX, &run.m_dVelY, &run.m_nFacingReq, target, ScreenCentreY(), toY, run.m_dSpeed,
                          plain, arrival)) {
        return;
    }
    if (!StopsAtTarget(run)) return;
    RecomputeRects(*this, target);
    SnapCentreY(DoubleToInt(toY), run);
}

// The aim point is the object's own centre plus the run's offset. An axis switched off is not
// written, so the caller must have set it beforehand. If both switches are set, m_bNoY wins and x
// is written.
void cGameObject::AimPoint(double* x, double* y, const cCmdRun& run) const {
    const cEdMove* move = run.m_pCmd ? run.m_pCmd->m_pMove.get() : nullptr;
    const bool onlyY = move && move->m_bNoX;
    const bool onlyX = move && move->m_bNoY;
    if (onlyX) {
        *x = ScreenCentreX() + run.m_nOffsetX;
    } else if (onlyY) {
        *y = ScreenCentreY() + run.m_nOffsetY;
    } else {
        *x = ScreenCentreX() + run.m_nOffsetX;
        *y = ScreenCentreY() + run.m_nOffsetY;
    }
}

// Gives the per-sub-step velocity of a sine path, its derivative, rather than a position. With
// period 90, amplitude 32, 4 sub-steps and phase and offset 0, it returns about 12.57. The value
// is taken before the phase advances.
double WaveOffsetCos(double amplitude, double period, double& phase, double step, double offset) {
    const double n = g_StageData.m_dSubSteps;
    const double rho = period * DEG_TO_RAD;
    const double v = rho * std::cos(rho * (phase / n + offset)) * amplitude / n;
    phase += step;
    // The wrap lowers the angle by 360 times period degrees, which is a whole number of turns when
    // period is whole, so the wave continues without a jump.
    if (phase >= 360 * n) phase -= 360 * n;
    return v;
}

// The derivative of WaveOffsetCos: the change of that velocity per sub-step, hence the second
// factor rho / n.
double WaveOffsetSin(double amplitude, double period, double& phase, double step, double offset) {
    const double n = g_StageData.m_dSubSteps;
    const double rho = period * DEG_TO_RAD;
    const double v = -rho * std::sin(rho * (phase / n + offset)) * (rho / n) * amplitude / n;
    phase += step;
    if (phase >= 360 * n) phase -= 360 * n;
    return v;
}

double ToSubStepRate(double x) { return x / g_StageData.m_dSubSteps / 60; }

// Builds a span around the box's centre. A nonzero extension stretches that side to the box edge
// and then beyond: start 100, length 32 and extendLow 8 give 92 to 116. With no extension the span
// is the point 116, or 100 to 132 when whole is set.
void SpanFromBox(double* low, double* high, double start, int length, int extendLow, int extendHigh, int whole) {
    const int h = length >> 1;
    const double c = start + h;
    *low = *high = c;
    if (extendLow) *low = start;
    if (extendHigh) *high = c + h;
    if (whole && !extendLow && !extendHigh) {
        *low = start;
        *high = c + h;
    }
    *low -= extendLow;
    *high += extendHigh;
}

int SpanOverlaps(double start, int length, double otherLow, double otherHigh, int margin, int extendLow,
                 int extendHigh, int whole, int limit, const cGameObject& other) {
    double low, high;
    SpanFromBox(&low, &high, start, length, extendLow, extendHigh, whole);
    const int m = margin;
    // A positive margin narrows the other span at both ends: 100 to 131 with margin 4 acts as 104
    // to 127. At its far end the margin is dropped when limit is set, m_bContactMargin is off and
    // the other's height plus margin reaches its picture height: height 30 with margin 4 keeps it
    // for a picture of 40 but not of 32.
    if (g_SystemData.m_bContactMargin || !limit ||
        DoubleToInt(other.m_dBottom - other.m_dY) + m + 1 < other.m_nBoxH) {
        if (otherHigh - m < low) return 0;
    } else if (otherHigh < low) {
        return 0;
    }
    return high >= otherLow + m ? 1 : 0;
}

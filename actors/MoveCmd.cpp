// Movement, direction, jump, shot and sword commands (kinds 2-12). A movement command turns its
// movement part into a velocity that is added to the character every sub-step while the command
// runs; the character's own physics step then moves it with the block collisions.
#include <cmath>

#include "actors/CmdExec.h"
#include "actors/Chara.h"
#include "base/Helpers.h"
#include "gfx/Display.h"
#include "records/BlockData.h"
#include "records/Database.h"
#include "records/EdMove.h"
#include "records/StageData.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SystemData.h"

namespace {

// Requests sit one above the m_nDir values they stand for (1 becomes 0, 2 becomes 1), so that 0 is
// free to mean "leave the facing alone".
constexpr int FACE_NONE = 0, FACE_LEFT = 1, FACE_RIGHT = 2;
constexpr int DIR_MODE_TARGET = 1;
constexpr int TARGET_UNIT_BLOCKS = 0;
constexpr int FULL_TURN = 360;
// A horizontal speed this small is rounding residue of the aim and must not turn the character.
constexpr double FACING_EPSILON = 1e-8;
constexpr int MOVE_ANIME_WALK = 0, MOVE_ANIME_STAND = 1;
constexpr int ANIME_MOVE_PRIORITY = 2, ANIME_STAND_PRIORITY = 1;
// How far the screen edges reach in for the screen-out avoidance.
constexpr int SCREEN_MARGIN = 32;
// Codes 2 to 9 are pairs, one pair per target slot: even is toward, odd is away. Code 5 gives slot
// (5 - 2) / 2 = 1 and remainder 1, so away from the target in slot 1.
constexpr int TURN_TOWARD_FIRST = 2, TURN_AWAY_LAST = 9, TURN_TOWARD_WALL = 10, TURN_AWAY_FROM_WALL = 11;
constexpr double FOOT_PROBE = 1.1;

// The pointer is borrowed from the command record. Null covers a missing run, command or movement
// part alike, and the executors then do nothing.
const cEdMove* MoveOf(const cCmdRun* run) { return run && run->m_pCmd ? run->m_pCmd->m_pMove.get() : nullptr; }

// The base angle of a direction code when an angle turns it.
bool BaseAngle(int code, int* angle) {
    // The callers use -cos for x and -sin for y, and y grows downward, so 0 points left, 90 up,
    // 180 right and 270 down. Growing angles turn clockwise on the screen.
    switch (code) {
    case DIR_LEFT: *angle = 0; return true;
    case DIR_RIGHT: *angle = 180; return true;
    case DIR_UP: *angle = 90; return true;
    case DIR_DOWN: *angle = 270; return true;
    case DIR_UP_LEFT: *angle = 45; return true;
    case DIR_DOWN_LEFT: *angle = 315; return true;
    case DIR_UP_RIGHT: *angle = 135; return true;
    case DIR_DOWN_RIGHT: *angle = 225; return true;
    // Facing-relative codes end up here too, so they must have gone through ResolveMoveDir first.
    default: return false;
    }
}

// Straight up and down give no request, so a vertical move keeps the facing the character had.
int FacingRequestOf(int code) {
    switch (code) {
    case DIR_LEFT:
    case DIR_UP_LEFT:
    case DIR_DOWN_LEFT: return FACE_LEFT;
    case DIR_RIGHT:
    case DIR_UP_RIGHT:
    case DIR_DOWN_RIGHT: return FACE_RIGHT;
    default: return FACE_NONE;
    }
}

// A target slot may be empty, so null counts as not alive.
bool IsAlive(const cChara* c) { return c && !c->m_bDead; }

// The movement, disable and jump executors clear both flags before they touch the speed; turn,
// shot and sword leave them as they are.
void FixScreenOff(cChara& c) { c.m_bFixScreenX = c.m_bFixScreenY = 0; }

void SetFacing(cChara& c, int request) {
    if (request == FACE_LEFT) c.m_nDir = 0;
    else if (request == FACE_RIGHT) c.m_nDir = 1;
}

// One axis of the acceleration mode: an opposing push is scaled by the reverse factor, any other
// one marks the axis as driven; the sum stays within the speed limit.
void Accelerate(double& accel, double v, double reverse, double limit, int32_t& free) {
    // With accel 3, v -1 and a reverse factor of 2, the push becomes -2 and the result is 1; free
    // stays as it was, since the axis is braking rather than driven.
    if ((accel < 0 && v > 0) || (accel > 0 && v < 0)) v *= reverse;
    else free = 0;
    accel += v;
    if (accel > limit) accel = limit;
    if (accel < -limit) accel = -limit;
}

// A stage character by id, as remembered at a collision.
cChara* FindStageChara(int id) {
    if (!g_pScenePlay) return nullptr;
    // The play owns the characters, so the result must not be kept beyond the sub-step. An id that
    // is no longer in the list gives null.
    for (const auto& c : g_pScenePlay->m_Charas) {
        if (c->m_nId == id) return c.get();
    }
    return nullptr;
}

// Cells lie row after row, each row 1 << shift cells long: with a shift of 5, column 3 of row 2 is
// cell 3 + 64 = 67. Needs a running play and a column and row inside the map.
int CellHitKind(int col, int row, int side) {
    cScenePlay& play = *g_pScenePlay;
    const int index = col + (row << play.m_ScrollX.m_nCellsShift);
    return play.m_MapCells[index].GetHitKind(side);
}

// The command's sound, unless it is only for characters on the screen and this one is not.
void PlayCommandSound(const cChara& c, const cCmdRecord& cmd) {
    if (cmd.m_bSeOnScreenOnly && !c.m_bInView) return;
    PlayDbSe(cmd.m_nSe);
}

// Screen-out avoidance on one axis: low is the screen position of the leading edge toward the
// start of the axis, high the one toward its end.
double AvoidAxis(const cScrollAxis& axis, int view, bool toLow, bool toHigh, int low, int high, double s) {
    double v = 0;
    const int farEdge = view - SCREEN_MARGIN;
    if (!axis.m_bAutoScroll || axis.m_dAutoSpeed == 0) {
        // The direction names the way back: a leftward command acts on a character beyond the
        // right side. With a view of 640 the edge lies at 608, so a left edge at 610 is pushed by
        // -s and one at 600 is left alone.
        if (toLow && low > farEdge) v = -s;
        if (toHigh && high < SCREEN_MARGIN) v = s;
        return v;
    }
    const double c = axis.m_dAutoSpeed;
    // The zone widens with the scroll speed: at speed 2 the band is 3, so the push toward the
    // start already begins at 605 instead of 608.
    const double band = std::fabs(c + 1);
    // Only while the camera can still scroll: once the scroll rests at a limit there is nothing
    // to keep up with, and a push by the scroll speed would carry the character on alone.
    const bool canScroll = axis.m_dPos > axis.m_nMin && axis.m_dPos < axis.m_nMax - view;
    if (!canScroll) return v;
    // The scroll speed is added so that the character moves by -s relative to the moving camera,
    // not to the map.
    if (toLow && low > farEdge - band) v = c - s;
    if (toHigh && high < SCREEN_MARGIN + band) v = c + s;
    return v;
}

}  // namespace

// Solves distance = speed * time for the missing part: time mode 1 derives the speed from the
// duration, mode 2 the duration from the speed, and other modes leave both as they are.
void MoveSpeedFromTime(cCmdRun& run, cChara& chara) {
    const cEdMove* m = MoveOf(&run);
    if (!m) return;
    const int k = chara.m_sCloneValue;
    // Each clone gets its own distance: with 10 and a step of 5, clone value 2 travels 20 units.
    double d = m->m_nDist + m->m_nDistStep * k;
    if (m->m_nDistUnit != 1) d *= HALF_BLOCK_DOTS;
    if (m->m_nTimeMode == 1) {
        // A command of no time runs once; it is given no speed rather than an endless one.
        run.m_dSpeed = run.m_nDuration != 0 ? d / run.m_nDuration : 0;
    } else if (m->m_nTimeMode == 2) {
        // Without a speed the time cannot follow from the distance: it stays as the command gives it.
        if (run.m_dSpeed == 0) return;
        int32_t t = DoubleToInt(d / run.m_dSpeed);
        // Distance and speed of opposite signs give a negative time, such as 96 / -4 = -24, which
        // becomes 24 unless the setting keeps it. The negation is done unsigned because the
        // smallest int has no positive counterpart and would overflow.
        if (t < 0 && !g_SystemData.m_bMoveAllowNegativeTime) t = static_cast<int32_t>(0u - static_cast<uint32_t>(t));
        run.m_nDuration = t;
    }
}

int cChara::CalcMoveAngle(const cEdMove& m) const {
    int angle = m.m_nAngle + m.m_nAngleStep * m_sCloneValue;
    // Mirroring goes by the definition's direction, not by the current m_nDir. 30 becomes 330, and
    // 0 becomes 360, which the loop below brings back to 0; the executors rely on that, as they
    // treat 0 as "no angle".
    if (m.m_bAngleMirror && m_Def.m_cDirection == FACING_RIGHT) angle = FULL_TURN - angle;
    while (angle >= FULL_TURN) angle -= FULL_TURN;
    // Only the upper end is wrapped. A negative angle stays negative, which sine and cosine accept
    // just as well.
    return angle;
}

void cChara::CalcTargetOffset(const cEdMove& m, int* x, int* y) const {
    if (m.m_nTargetUnit == TARGET_UNIT_BLOCKS) {
        *x = m.m_nTargetDotX + BLOCK_DOTS * m.m_nTargetBlX;
        *y = m.m_nTargetDotY + BLOCK_DOTS * m.m_nTargetBlY;
    } else {
        *x = m.m_nTargetDotX + m.m_nTargetBlX;
        *y = m.m_nTargetDotY + m.m_nTargetBlY;
    }
    // The mirroring comes after blocks and dots are added up, so both parts of the offset flip
    // together.
    if (m_Def.m_cDirection == FACING_RIGHT) {
        if (m.m_bMirrorX) *x = -*x;
        if (m.m_bMirrorY) *y = -*y;
    }
}

// Turns codes that depend on the facing or on the input into absolute ones, which is what
// DirVelocity, DirAngleVelocity and AvoidOffscreen compare against. Absolute codes pass through
// unchanged.
int cChara::ResolveMoveDir(int code) const {
    const bool right = m_nDir == FACING_RIGHT;
    switch (code) {
    case DIR_FORWARD: return right ? DIR_RIGHT : DIR_LEFT;
    case DIR_BACKWARD: return right ? DIR_LEFT : DIR_RIGHT;
    case DIR_DOWN_FACING: return right ? DIR_DOWN : DIR_UP;
    case DIR_UP_FACING: return right ? DIR_UP : DIR_DOWN;
    case DIR_INPUT: {
        int d = FlowStartDirCode(1, m_nDir);
        // On the ground a diagonal input counts as plain left or right. Left as a diagonal, it
        // would walk at the reduced diagonal speed, because the vertical share is dropped.
        if (!m_bFlying) {
            if (d == DIR_UP_LEFT || d == DIR_DOWN_LEFT) d = DIR_LEFT;
            else if (d == DIR_UP_RIGHT || d == DIR_DOWN_RIGHT) d = DIR_RIGHT;
        }
        return d;
    }
    default: return code;
    }
}

void cChara::DirVelocity(int code, double s, double* vx, double* vy, int* facingReq) const {
    // Both axes of a diagonal get this share, so a diagonal covers the same distance as a straight
    // move: speed 10 gives about 7.07 on each axis.
    const double d = s * g_dShotSqrtHalf;
    double x = 0, y = 0;
    switch (code) {
    case DIR_LEFT: x = -s; break;
    case DIR_RIGHT: x = s; break;
    case DIR_UP: y = -s; break;
    case DIR_DOWN: y = s; break;
    case DIR_UP_LEFT: x = -d; y = -d; break;
    case DIR_DOWN_LEFT: x = -d; y = d; break;
    case DIR_UP_RIGHT: x = d; y = -d; break;
    case DIR_DOWN_RIGHT: x = d; y = d; break;
    default: break;
    }
    *vx = x;
    *vy = m_bFlying ? y : 0;
    *facingReq = FacingRequestOf(code);
}

void cChara::DirAngleVelocity(int code, int angle, double s, double* vx, double* vy, int* facingReq) const {
    int base = 0;
    *vx = *vy = 0;
    *facingReq = FacingRequestOf(code);
    // Without a base angle the velocity stays zero, as set above.
    if (!BaseAngle(code, &base)) return;
    // Up with an angle of 30 gives 120: vx = 0.5 * s and vy = -0.87 * s, so up and leaning right.
    // The facing request still comes from the code, not from the turned angle.
    const double a = (base + angle) * DEG_TO_RAD;
    *vx = -s * std::cos(a);
    *vy = m_bFlying ? -s * std::sin(a) : 0;
}

// Works out the velocity from the character's centre to a fixed point and stores it in the run.
// CalcTargetOffset must have filled the run's offsets before.
void cChara::TargetVelocity(cCmdRun& run, const cEdMove& m, double s) {
    const double cx = m_dX + m_nWidth / 2.0;
    const double cy = m_dY + m_nHeight / 2.0;
    double tx = run.m_nOffsetX, ty = run.m_nOffsetY;
    // An offset given in blocks names a cell, so the aim goes to the middle of that cell; one
    // given in dots is already exact.
    const double centre = m.m_nTargetUnit == TARGET_UNIT_BLOCKS ? HALF_BLOCK_DOTS : 0;
    switch (m.m_nTargetRef) {
    case MOVE_TARGET_ORIGIN:
        tx += m_dOriginX;
        ty += m_dOriginY;
        break;
    case MOVE_TARGET_SELF:
        tx += cx;
        ty += cy;
        break;
    case MOVE_TARGET_STAGE:
        tx += SCROLL_BORDER_DOTS + centre;
        ty += SCROLL_BORDER_DOTS + centre;
        break;
    default:
        // Any other reference is relative to the camera, taken at its position at this moment; the
        // point does not follow later scrolling.
        if (g_pScenePlay) {
            tx += g_pScenePlay->m_ScrollX.m_dPos;
            ty += g_pScenePlay->m_ScrollY.m_dPos;
        }
        tx += centre;
        ty += centre;
        break;
    }
    // An axis that is not used adds no distance, so the whole speed goes to the other one.
    const double dx = m.m_bUseX ? tx - cx : 0;
    const double dy = m.m_bUseY ? ty - cy : 0;
    const double l = std::sqrt(dx * dx + dy * dy);
    double vx = 0, vy = 0;
    if (l != 0) {
        // The barred axis is dropped after the division, so the other keeps only its share: with
        // dx 30, dy 40 and s 10 the length is 50 and vy stays 8 even when x is barred. A length of
        // zero skips this, as it would divide by zero.
        vx = m.m_bNoX ? 0 : dx / l * s;
        vy = m.m_bNoY ? 0 : dy / l * s;
    }
    int req = FACE_NONE;
    if (!m_Def.m_cFixedDirection) {
        if (vx < -FACING_EPSILON) req = FACE_LEFT;
        else if (vx > FACING_EPSILON) req = FACE_RIGHT;
    }
    if (m.m_bTimeFromDistance && s != 0) {
        // The run lasts as many sub-steps as the distance needs: 50 dots at speed 10 give 5. If
        // less than one step is left and the move stops at the target, the velocity is cleared,
        // since a full step would overshoot.
        run.m_nRemaining = DoubleToInt(std::fabs(l) / std::fabs(s));
        if (run.m_nRemaining < 1 && m.m_bStopAtTarget) {
            if (m.m_bUseX && !m.m_bNoX) vx = 0;
            if (m.m_bUseY && !m.m_bNoY) vy = 0;
            req = FACE_NONE;
        }
    }
    run.m_dVelX = vx;
    run.m_dVelY = vy;
    run.m_nFacingReq = req;
}

// Common last step of the movement executors. Without acceleration the velocity is added to the
// speed, so several commands running at once sum up.
void cChara::ApplyMoveVelocity(double vx, double vy, int facingReq, cCmdRun& run, const cEdMove& m, int force) {
    // force lets the ground-turn move turn even a character of fixed direction; m_bKeepFacing
    // overrides both.
    if ((!m_Def.m_cFixedDirection || force) && !m.m_bKeepFacing) SetFacing(*this, facingReq);
    if (m.m_bAccel) {
        Accelerate(m_dAccelX, vx, m.m_dReverseFactor, run.m_dSpeed2, m_bFreeX);
        Accelerate(m_dAccelY, vy, m.m_dReverseFactor, run.m_dSpeed2, m_bFreeY);
    } else {
        m_dSpeedX += vx;
        m_dSpeedY += vy;
    }
    int anime = -1, priority = 0;
    if (m.m_nAnimeMode == MOVE_ANIME_WALK) {
        anime = m_bFlying ? ANIME_FLY_MOVE : ANIME_STAND_MOVE;
        priority = ANIME_MOVE_PRIORITY;
    } else if (m.m_nAnimeMode == MOVE_ANIME_STAND) {
        anime = m_bFlying ? ANIME_FLY : ANIME_STAND;
        priority = ANIME_STAND_PRIORITY;
    }
    if (anime < 0) return;
    // The request flag is raised even when a higher priority keeps its own animation. At equal
    // priority the later command wins.
    m_bAnimeRequest = 1;
    if (m_nAnimePriority > priority) return;
    m_nAnimeRequest = anime;
    m_nAnimePriority = priority;
}

void cChara::GroundTurnStep(cCmdRun& run, double* vx, double* vy, int* facingReq) {
    const bool right = m_nDir == FACING_RIGHT;
    *vx = run.m_dSpeed * (right ? 1 : -1);
    *vy = 0;
    *facingReq = FACE_NONE;
    if (m_bPushedAside) {
        // Bumped into a character: back the other way, following its own move since the bump.
        *facingReq = right ? FACE_LEFT : FACE_RIGHT;
        *vx = -*vx;
        const cChara* other = FindStageChara(m_nRideId);
        if (!other) {
            m_bPushedAside = 0;
            return;
        }
        // With speed 2 facing right the way back is -2. If the other character moved by -1 since
        // the bump, it goes the same way and counts twice, giving -4; if it moved by +1, the
        // result is -1.
        const double d = other->m_dX - m_dRideX;
        if ((right && d < 0) || (!right && d > 0)) *vx += 2 * d;
        else *vx += d;
        m_bPushedAside = 0;
        return;
    }
    if (!g_pScenePlay) return;
    const cScrollAxis& ay = g_pScenePlay->m_ScrollY;
    int row = DoubleToInt((m_dBottom + FOOT_PROBE) / BLOCK_DOTS);
    // The row is held inside the map because CellHitKind indexes the cell array directly.
    if (row > ay.m_nCells - 1) row = ay.m_nCells - 1;
    if (row < 0) row = 0;
    const bool leftCarries = CellHitKind(m_nLeftCol, row, m_nSide) != 0;
    const bool rightCarries = CellHitKind(m_nRightCol, row, m_nSide) != 0;
    int left = FACE_NONE, rightReq = FACE_NONE;
    // Ground under just one of the two columns means an edge, and the character turns to the side
    // that still carries. Both or neither leave the facing alone. The turn shows in vx from the
    // next call on, as vx was set from the old facing.
    if (leftCarries && !rightCarries) left = FACE_LEFT;
    if (rightCarries && !leftCarries) rightReq = FACE_RIGHT;
    *facingReq = left ? left : rightReq;
    // A negative speed walks against the facing: facing right at -2 it moves left and ends with
    // ground only on the right. The request is swapped to left, which makes the next vx +2, back
    // onto the ground.
    if (run.m_dSpeed < 0 && !g_SystemData.m_bGroundTurnIgnoreSign) {
        if (*facingReq == FACE_LEFT) *facingReq = FACE_RIGHT;
        else if (*facingReq == FACE_RIGHT) *facingReq = FACE_LEFT;
    }
}

void cChara::AimAtChara(cCmdRun& run, const cEdMove& m, cChara* target) {
    // Aimed at the target's rectangle as it stands: the play refreshes it on its own schedule (a
    // project switch can stop that), and aiming must not overrule it.
    const double x = target->ScreenCentreX() + run.m_nOffsetX;
    const double y = target->ScreenCentreY() + run.m_nOffsetY;
    const int arrival = m.m_bStopAtTarget;
    // On the ground the aim is horizontal only, and any vertical speed left in the run is cleared.
    if (!m_bFlying) {
        AimAtX(run, target, x, 0, arrival);
        if (m.m_bNoX) run.m_dVelX = 0;
        run.m_dVelY = 0;
        return;
    }
    if (m.m_bNoY) AimAtX(run, target, x, 0, arrival);
    else if (m.m_bNoX) AimAtY(run, target, y, 0, arrival);
    else AimAt(run, target, x, y, 0, arrival);
}

// The command's direction decides which screen sides are watched; a diagonal watches one on each
// axis.
void cChara::AvoidOffscreen(cCmdRun& run, double* vx, double* vy) {
    const int code = ResolveMoveDir(run.m_nMoveDir);
    const double s = run.m_dSpeed;
    const bool toLeft = code == DIR_LEFT || code == DIR_UP_LEFT || code == DIR_DOWN_LEFT;
    const bool toRight = code == DIR_RIGHT || code == DIR_UP_RIGHT || code == DIR_DOWN_RIGHT;
    const bool toUp = code == DIR_UP || code == DIR_UP_LEFT || code == DIR_UP_RIGHT;
    const bool toDown = code == DIR_DOWN || code == DIR_DOWN_LEFT || code == DIR_DOWN_RIGHT;
    *vx = *vy = 0;
    if (!g_pScenePlay) return;
    *vx = AvoidAxis(g_pScenePlay->m_ScrollX, SCREEN_WIDTH, toLeft, toRight, m_rcScreen[0], m_rcScreen[2], s);
    *vy = AvoidAxis(g_pScenePlay->m_ScrollY, SCREEN_HEIGHT, toUp, toDown, m_rcScreen[1], m_rcScreen[3], s);
}

int ExecStraightMove(cChara* owner, cCmdRun* run) {
    const cEdMove* m = MoveOf(run);
    if (!m) return 0;
    cChara& c = *owner;
    FixScreenOff(c);
    // The velocity is worked out on the first sub-step and reused afterwards, so a later change of
    // the target point or the input does not bend the path.
    if (!run->m_bStarted) {
        run->m_bStarted = 1;
        run->m_nAngle = c.CalcMoveAngle(*m);
        if (m->m_nDirMode == DIR_MODE_TARGET) {
            // The offsets come first because TargetVelocity reads them from the run.
            c.CalcTargetOffset(*m, &run->m_nOffsetX, &run->m_nOffsetY);
            c.TargetVelocity(*run, *m, run->m_dSpeed);
        } else {
            const int code = c.ResolveMoveDir(run->m_nMoveDir);
            if (run->m_nAngle != 0) {
                c.DirAngleVelocity(code, run->m_nAngle, run->m_dSpeed, &run->m_dVelX, &run->m_dVelY, &run->m_nFacingReq);
            } else {
                c.DirVelocity(code, run->m_dSpeed, &run->m_dVelX, &run->m_dVelY, &run->m_nFacingReq);
            }
        }
    } else if (m->m_bTurnWithFacing && c.m_Def.m_cFixedDirection && c.m_nDir != run->m_nSavedFacing &&
               (g_SystemData.m_bStraightTurnAllModes || m->m_nDirMode == 0)) {
        // The facing changed since the last sub-step, so the stored velocity itself is reversed
        // and stays so until the next turn.
        run->m_dVelX = -run->m_dVelX;
        run->m_dVelY = -run->m_dVelY;
    }
    double vx = run->m_dVelX;
    double vy = c.m_bFlying ? run->m_dVelY : 0;
    if (!g_SystemData.m_bStraightIgnoreNoAxis) {
        if (m->m_bNoX) vx = 0;
        if (m->m_bNoY) vy = 0;
    }
    c.ApplyMoveVelocity(vx, vy, run->m_nFacingReq, *run, *m, 0);
    // Saved after ApplyMoveVelocity, which may turn the character itself; otherwise that turn
    // would be taken for one from outside on the next sub-step.
    run->m_nSavedFacing = c.m_nDir;
    return 0;
}

int ExecGroundTurnMove(cChara* owner, cCmdRun* run) {
    const cEdMove* m = MoveOf(run);
    if (!m) return 0;
    cChara& c = *owner;
    FixScreenOff(c);
    if (c.m_bFlying) return 0;
    double vx = 0, vy = 0;
    int req = FACE_NONE;
    // While an impact acts, the character just keeps its walking speed; edges are not probed and a
    // pending bump stays pending.
    if (c.m_dImpactX != 0 || c.m_dImpactY != 0) vx = run->m_dSpeed * (c.m_nDir == FACING_RIGHT ? 1 : -1);
    else c.GroundTurnStep(*run, &vx, &vy, &req);
    c.ApplyMoveVelocity(vx, vy, req, *run, *m, 1);
    return 0;
}

int ExecCircleMove(cChara* owner, cCmdRun* run) {
    const cEdMove* m = MoveOf(run);
    if (!m) return 0;
    cChara& c = *owner;
    FixScreenOff(c);
    if (run->m_nRadius == 0) return 0;
    // The run keeps radius and angles multiplied by n; the circle itself is in dots and degrees.
    const double n = g_StageData.m_dSubSteps;
    if (!run->m_bStarted) {
        run->m_bStarted = 1;
        run->m_dAngleX = run->m_dAngleY = run->m_nStartAngle / n;
    }
    const double r = run->m_nRadius / n;
    const double s = run->m_dSpeed;
    const int sense = run->m_nMoveDir == 1 || (run->m_nMoveDir == DIR_LEFT && c.m_nDir == FACING_RIGHT) ||
                      (run->m_nMoveDir == DIR_RIGHT && c.m_nDir != FACING_RIGHT);
    // The speed is in degrees per sub-step, and one degree of arc is r * pi / 180 dots: radius 90
    // at 2 degrees peaks at about 3.14 dots.
    double vx = m->m_bNoX ? 0 : -DEG_TO_RAD * r * std::cos(run->m_dAngleX * DEG_TO_RAD) * s;
    double vy = 0;
    if (c.m_bFlying && !m->m_bNoY) {
        // The phase picks the sense of rotation. At angle 0 and positive speed both move left;
        // with 90 the path then bends down (counter-clockwise), with 270 up (clockwise).
        const double phi = sense ? 90 : 270;
        vy = -DEG_TO_RAD * r * std::cos((run->m_dAngleY + phi) * DEG_TO_RAD) * s;
    }
    // The angles advance after the velocity is taken, so the first sub-step uses the start angle.
    // At most one full turn is corrected per sub-step.
    for (double* a : {&run->m_dAngleX, &run->m_dAngleY}) {
        *a += s;
        if (*a >= FULL_TURN) *a -= FULL_TURN;
        else if (*a < 0) *a += FULL_TURN;
    }
    c.ApplyMoveVelocity(vx, vy, FACE_NONE, *run, *m, 0);
    return 0;
}

int ExecChargeMove(cChara* owner, cCmdRun* run) {
    const cEdMove* m = MoveOf(run);
    if (!m) return 0;
    cChara& c = *owner;
    FixScreenOff(c);
    cChara* target = c.m_vTargets[m->m_nTargetSlot];
    if (!run->m_bStarted) {
        run->m_bStarted = 1;
        run->m_nAngle = c.CalcMoveAngle(*m);
        c.CalcTargetOffset(*m, &run->m_nOffsetX, &run->m_nOffsetY);
        // Cleared first, because a target that is not alive now is never aimed at later:
        // m_bStarted is already set, and the run keeps a zero velocity.
        run->m_dVelX = run->m_dVelY = 0;
        if (IsAlive(target)) {
            c.AimAtChara(*run, *m, target);
            if (run->m_nAngle != 0) {
                const double s = run->m_dSpeed;
                double b;
                if (!g_SystemData.m_bChargeAngleFromY) {
                    // The aim is taken back to whole degrees, turned and rebuilt at full speed.
                    // Aiming right gives 180; with 30 added it is 210, so vx = 0.87 * s and, in
                    // flight, vy = 0.5 * s: right and slightly down.
                    b = DoubleToInt(std::atan2(run->m_dVelY, run->m_dVelX) / DEG_TO_RAD + 180) + run->m_nAngle;
                    run->m_dVelX = -s * std::cos(b * DEG_TO_RAD);
                } else {
                    b = DoubleToInt(std::atan2(run->m_dVelX, run->m_dVelY) / DEG_TO_RAD + 90) + run->m_nAngle;
                    run->m_dVelX = s * std::cos(b * DEG_TO_RAD);
                }
                run->m_dVelY = c.m_bFlying ? -s * std::sin(b * DEG_TO_RAD) : 0;
            }
        }
    }
    if (!IsAlive(target)) return 0;
    const double vy = c.m_bFlying ? run->m_dVelY : 0;
    c.ApplyMoveVelocity(run->m_dVelX, vy, run->m_nFacingReq, *run, *m, 0);
    return 0;
}

int ExecHomingMove(cChara* owner, cCmdRun* run) {
    const cEdMove* m = MoveOf(run);
    if (!m) return 0;
    cChara& c = *owner;
    FixScreenOff(c);
    cChara* target = c.m_vTargets[m->m_nTargetSlot];
    // While the target is missing or dead nothing moves and m_nCount stands still, so the interval
    // resumes where it stopped.
    if (!IsAlive(target)) return 0;
    auto aimAt = [&](double x, double y) {
        if (!c.m_bFlying) c.AimAtX(*run, target, x, 0, m->m_bStopAtTarget);
        else c.AimAt(*run, target, x, y, 0, m->m_bStopAtTarget);
    };
    const bool first = !run->m_bStarted;
    if (first) {
        run->m_bStarted = 1;
        c.CalcTargetOffset(*m, &run->m_nOffsetX, &run->m_nOffsetY);
    }
    // The offset is fixed at the start, but the target's position is read anew on every sub-step.
    const int32_t x = target->ScreenCentreX() + run->m_nOffsetX;
    const int32_t y = target->ScreenCentreY() + run->m_nOffsetY;
    const int b = run->m_nInterval;
    if (b <= 0) {
        aimAt(x, y);
    } else if (first) {
        run->m_qTargetPoints.emplace_back(x, y);
        aimAt(x, y);
    } else if (run->m_nCount % b == 0) {
        // The aim lags one interval behind: with an interval of 10, sub-step 10 aims at the point
        // stored at 0, and sub-step 20 at the one stored at 10. In between, the last velocity goes
        // on.
        const auto oldest = run->m_qTargetPoints.empty() ? std::make_pair(x, y) : run->m_qTargetPoints.front();
        aimAt(oldest.first, oldest.second);
        run->m_qTargetPoints.emplace_back(x, y);
        if (!run->m_qTargetPoints.empty()) run->m_qTargetPoints.pop_front();
    }
    const double vy = c.m_bFlying ? run->m_dVelY : 0;
    c.ApplyMoveVelocity(run->m_dVelX, vy, run->m_nFacingReq, *run, *m, 0);
    ++run->m_nCount;
    return 0;
}

int ExecAvoidOffscreenMove(cChara* owner, cCmdRun* run) {
    const cEdMove* m = MoveOf(run);
    if (!m) return 0;
    cChara& c = *owner;
    FixScreenOff(c);
    double vx = 0, vy = 0;
    // Recomputed on every sub-step from the current screen position, so the push ends by itself
    // once the character is inside the margin.
    c.AvoidOffscreen(*run, &vx, &vy);
    if (!c.m_bFlying) vy = 0;
    c.ApplyMoveVelocity(vx, vy, FACE_NONE, *run, *m, 0);
    ++run->m_nTick;
    return 0;
}

int ExecDisableMove(cChara* owner, cCmdRun*) {
    cChara& c = *owner;
    FixScreenOff(c);
    // Wipes what commands before it added in this sub-step; one that runs after it can add speed
    // again.
    c.m_dSpeedX = c.m_dSpeedY = 0;
    c.m_dAccelX = c.m_dAccelY = 0;
    c.m_dImpactX = c.m_dImpactY = 0;
    c.m_bNoGravity = 1;
    c.ClearImpactY();
    return 0;
}

int ExecTurn(cChara* owner, cCmdRun* run) {
    cChara& c = *owner;
    // Other characters take their facing from their movement in ApplyMoveVelocity.
    if (!c.m_Def.m_cFixedDirection) return 0;
    if (run->m_nTick == 0) {
        PlayCommandSound(c, *run->m_pCmd);
        // A command without parameters gets -1, which matches no mode, so only its sound plays.
        const int mode = run->m_pCmd->m_vParam.empty() ? -1 : run->m_pCmd->m_vParam[0];
        if (mode == 0) {
            c.m_nDir = 0;
        } else if (mode == 1) {
            c.m_nDir = 1;
        } else if (mode >= TURN_TOWARD_FIRST && mode <= TURN_AWAY_LAST) {
            const cChara* t = c.m_vTargets[(mode - TURN_TOWARD_FIRST) / 2];
            if (t) {
                const bool toward = (mode - TURN_TOWARD_FIRST) % 2 == 0;
                // Equal centres count as "not right", so toward then faces left and away faces
                // right.
                const bool right = t->ScreenCentreX() > c.ScreenCentreX();
                c.m_nDir = (right == toward) ? 1 : 0;
            }
        } else if ((mode == TURN_TOWARD_WALL || mode == TURN_AWAY_FROM_WALL) && c.m_nWallSide >= 0) {
            const bool toward = mode == TURN_TOWARD_WALL;
            c.m_nDir = (c.m_nWallSide == 1) == toward ? 1 : 0;
        }
    }
    // The counter wraps, so the turn and its sound repeat once every tenth for as long as the
    // command runs.
    if (++run->m_nTick >= g_StageData.m_nSubStepsPerTenth) run->m_nTick = 0;
    return 0;
}

int ExecJump(cChara* owner, cCmdRun* run) {
    FixScreenOff(*owner);
    owner->Jump(*run);
    ++run->m_nTick;
    return 0;
}

int ExecShot(cChara* owner, cCmdRun* run) {
    // One volley per tenth: the counter below returns to 0 after m_nSubStepsPerTenth sub-steps.
    // The sound does not depend on there being a shot to fire.
    if (run->m_nTick == 0) {
        PlayCommandSound(*owner, *run->m_pCmd);
        if (g_pScenePlay && run->m_pCmd->m_pShot) {
            FireShotFormation(g_pScenePlay->m_Shots, owner, run, run->m_pCmd->m_pShot.get());
        }
    }
    if (++run->m_nTick >= g_StageData.m_nSubStepsPerTenth) run->m_nTick = 0;
    return 0;
}

int ExecSword(cChara* owner, cCmdRun* run) {
    // The counter never wraps here, so a run swings its sword once, unlike the repeating shot.
    if (run->m_nTick++ != 0) return 0;
    PlayCommandSound(*owner, *run->m_pCmd);
    cEdShot* def = run->m_pCmd->m_pShot.get();
    if (!def) return 0;
    // For a sword the definition's m_nMoveKind is the index of the sword type, so it must lie
    // inside the database list.
    const cDbSwordType& type = g_Database.m_vSwordType[def->m_nMoveKind];
    // A sword without frames has nothing to swing.
    if (type.m_vFrame.empty()) return 0;
    FireSword(owner, run, def, type.m_vFrame[0]);
    return 0;
}

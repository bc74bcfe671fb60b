/*
 * Gives the hero its boxes, movement, jump, camera and on-screen extras on top of cChara.
 * InitAtStageStart must run first; it and later changes of flying go through SetFlyState, which
 * rebuilds the boxes from the stage record. In a sub-step, Act resets the velocity and runs the
 * flows, and Jump tells Act through m_bJumpTried that a jump command ran. MoveX and MoveY then
 * turn velocity into position and pull the camera along, with clamps to finish, while a pending
 * stop is reported by HoldIfStopped.
 */
#include "actors/Hero.h"

#include <algorithm>
#include <cstdlib>

#include "actors/ActStep.h"
#include "app/Input.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Fill.h"
#include "base/Log.h"
#include "gfx/Surface.h"
#include "records/StageData.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SystemData.h"

cHero g_HeroPrototype;

namespace {

constexpr int AIR_STEPS_PER_SUBSTEP = 8;
constexpr int STOP_STEPS_ON_FLY_CHANGE = 2;
constexpr double EARLY_RELEASE_RATE = 0.3;
// This is 1.02 at single precision; writing 1.02 instead would change the jump speed slightly.
constexpr double RIDE_JUMP_BOOST = 1.0199999809265137;
constexpr int FLOOR_SLIDE = 3;
// Box colour choice c is palette entry 208 + 4c; the blink steps through those four entries.
constexpr int BOX_PALETTE_BASE = 208;
constexpr int BOX_PALETTE_STEP = 4;

constexpr int BOX_BLINK_CYCLE = 32;
constexpr int BOX_BLINK_STEP = 8;
constexpr int SIGHT_FORWARD_A = 2;
constexpr int SIGHT_FORWARD_B = 4;

// Centres a box in the hero's cell, with offsets counted from the collision box because that is
// where m_dX and m_dY point. In a 32-dot cell, w = 24 and boxX = 6 give 16 - 12 - 6 = -2, two dots
// left of the collision box.
void CentreBox(cHitBox& b, int w, int h, int boxX, int boxY) {
    b.m_nWidth = b.m_nBaseWidth = w;
    b.m_nHeight = b.m_nBaseHeight = h;
    b.m_nOffsetX = b.m_nBaseOffsetX = CELL_DOTS / 2 - (w >> 1) - boxX;
    b.m_nOffsetY = b.m_nBaseOffsetY = CELL_DOTS / 2 - (h >> 1) - boxY;
}

// Starts from the base values, so repeated scaling does not build on the previous scale.
void ScaleBox(cHitBox& b, int s) {
    b.m_nWidth = b.m_nBaseWidth * s;
    b.m_nHeight = b.m_nBaseHeight * s;
    b.m_nOffsetX = b.m_nBaseOffsetX * s;
    b.m_nOffsetY = b.m_nBaseOffsetY * s;
}

// The camera's position along an axis so that the hero's centre sits at the view's centre,
// stopped by the scroll limits. Limits narrower than the view keep it at the lower limit here, not
// only at the axis's next step: the frame drawn in between would show the border.
void FollowAxis(cScrollAxis& a, double pos, int size, int centre, int view) {
    // An automatically scrolling axis keeps its own position, and the hero does not drag it.
    if (a.m_bAutoScroll) return;
    // At pos 500 with size 20 and a view centre of 320, the camera goes to 500 - (320 - 10) = 190.
    double cam = pos - (centre - (size >> 1));
    if (cam < a.m_nMin) cam = a.m_nMin;
    else if (!(cam + view < a.m_nMax)) cam = a.m_nMax - view;
    // For limits 0 to 500 and a view of 640, the upper limit has just given -140, and this brings
    // it back to 0.
    if (cam < a.m_nMin) cam = a.m_nMin;
    a.m_dPos = cam;
}

}  // namespace

// Returns unscaled sizes and reads m_bFlying, which must therefore be set beforehand. In a 32-dot
// cell a box 28 high starts at 4 when aligned to the bottom and at 2 when centred.
void cHero::HeroBoxSizes(int* boxX, int* boxY, int* width, int* height) const {
    const cStageData& s = g_StageData;
    const int k = m_bFlying ? 1 : 0;
    *width = s.m_nHeroBoxA[2 * k];
    *height = s.m_nHeroBoxA[2 * k + 1];
    *boxX = (CELL_DOTS - *width) >> 1;
    *boxY = s.m_nHeroBoxAAlign[k] ? CELL_DOTS - *height : (CELL_DOTS - *height) >> 1;
}

void cHero::InitAtStageStart(int id, const cCharaTemplate* def, double ox, double oy) {
    cChara::InitFromTemplate(def, ox, oy, 0);
    // Sizes are multiplied by this value, so 0 would leave boxes without any extent.
    if (m_Def.m_cSize == 0) m_Def.m_cSize = 1;
    int bx = 0, by = 0, w = 0, h = 0;
    // The hero is set up as walking first; SetFlyState below then applies the real setting and its
    // boxes.
    m_bFlying = 0;
    HeroBoxSizes(&bx, &by, &w, &h);
    Init(id, m_Def.m_cOperator, m_Def.m_cController, m_Def.m_cSide, m_Def.m_sGraphic, nullptr, 0, bx, by, w, h, CELL_DOTS,
         CELL_DOTS, 1, 0, 0);
    m_pInput = &InputStates[m_Def.m_cController];
    // The definition's flying setting is compared with itself: the stage starts without a stop.
    SetFlyState(m_Def.m_cFlying, 0, 0, 0);
    // SetFlyState was called without rescaling, so the boxes are still at scale 1, which is the
    // old scale passed here.
    SetScale(m_Def.m_cSize, 1, 1);
    m_nDir = m_nPrevDir = m_Def.m_cDirection;
    m_bRectSaved = m_bRestoreRect = 0;
    m_bJumpCommand = 0;
    m_dFloorRate = 4.0 / g_StageData.m_nSubSteps;
    m_dFloorValue = 0;
    m_bNoJump = m_nJumpSteps = m_nFloorKind = m_nFloorSteps = m_nFloorItemSteps = m_nBehaviourSteps = 0;
    m_bJumpReady = 1;
    // The display entries hold copies of the box sizes, so they are built again after scaling.
    BuildBoxDisplay();
    m_lstTouched.clear();
    BuildFlows(m_Def.m_vFlow, 0, -1);
}

// Switches the flying setting and rebuilds the boxes for it. With save the current position and
// edges are kept; with restore a real change also asks HoldIfStopped to put the hero back there.
void cHero::SetFlyState(int flying, int rescale, int save, int restore) {
    const cStageData& s = g_StageData;
    const int wasFlying = m_bFlying;
    // Must be compared before the definition is overwritten on the next line.
    const bool changed = m_Def.m_cFlying != flying;
    m_Def.m_cFlying = static_cast<int8_t>(flying);
    SetFlying(flying);
    if (save) {
        m_bRectSaved = 1;
        m_dSavedX = m_dX;
        m_dSavedY = m_dY;
        m_dSavedRight = m_dRight;
        m_dSavedBottom = m_dBottom;
    }
    if (changed) {
        m_nStopSteps = STOP_STEPS_ON_FLY_CHANGE;
        if (restore) m_bRestoreRect = 1;
    }
    // A hero that stops flying drops its whole motion; one that takes off keeps its speed.
    if (wasFlying && !m_bFlying) m_dSpeedX = m_dSpeedY = m_dAccelX = m_dAccelY = 0;
    if (m_bFlying && !g_SystemData.m_bSwitch818B) {
        m_bFalling = 1;
        // With 4 sub-steps this sets 32 air steps, the count for 8 frames.
        m_nAirSteps = AIR_STEPS_PER_SUBSTEP * g_StageData.m_nSubSteps;
    }

    int bx = 0, by = 0, w = 0, h = 0;
    HeroBoxSizes(&bx, &by, &w, &h);
    // Current and base sizes both start unscaled here; a caller that passes no rescale has to
    // scale them itself.
    m_nWidth = m_nBaseWidth = w;
    m_nHeight = m_nBaseHeight = h;
    m_nBoxW = m_nBaseBoxW = CELL_DOTS;
    m_nBoxH = m_nBaseBoxH = CELL_DOTS;
    m_nBoxX = m_nBaseBoxX = bx;
    m_nBoxY = m_nBaseBoxY = by;

    const int k = m_bFlying ? 1 : 0;
    // The body box follows the definition's hit range: the stage's walking or flying body size
    // with its own alignment, one of two smaller-purpose sizes, or the whole cell for other
    // values.
    switch (m_Def.m_cHitRange) {
    case HIT_RANGE_BODY: {
        const int32_t* body = m_bFlying ? s.m_nHeroBoxC : s.m_nHeroBoxB;
        SetBodyBox(s.m_nHeroBoxBCAlign[k], body[0], body[1]);
        break;
    }
    case HIT_RANGE_SHOT: SetBodyBox(0, s.m_nAttackBox[0], s.m_nAttackBox[1]); break;
    case HIT_RANGE_SHOT_AGAINST: SetBodyBox(0, s.m_nHeroBoxD[0], s.m_nHeroBoxD[1]); break;
    default: SetBodyBox(0, CELL_DOTS, CELL_DOTS); break;
    }
    CentreBox(m_ShotBox, s.m_nAttackBox[0], s.m_nAttackBox[1], bx, by);
    CentreBox(m_ItemBox, s.m_nHeroBoxD[2], s.m_nHeroBoxD[3], bx, by);

    // Only the current values are multiplied. The bases stay unscaled because ScaleBox multiplies
    // them again on a later change of scale.
    if (rescale) {
        const int sc = m_Def.m_cSize;
        m_nWidth *= sc;
        m_nHeight *= sc;
        m_nBoxW *= sc;
        m_nBoxH *= sc;
        m_nBoxX *= sc;
        m_nBoxY *= sc;
        for (cHitBox* b : {&m_BodyBox, &m_ShotBox, &m_ItemBox}) {
            b->m_nWidth *= sc;
            b->m_nHeight *= sc;
            b->m_nOffsetX *= sc;
            b->m_nOffsetY *= sc;
        }
    }
    BuildBoxDisplay();
}

void cHero::BuildBoxDisplay() {
    const cStageData& s = g_StageData;
    m_vBoxDisplay.clear();
    // The kind numbers are 0 collision, 1 body, 2 item and 3 attack; Draw uses them to find the
    // box again.
    auto add = [this](int kind, int style, int colour, int w, int h) {
        cBoxDisplay d;
        d.m_nKind = kind;
        d.m_nStyle = style;
        d.m_nColour = BOX_PALETTE_BASE + BOX_PALETTE_STEP * colour;
        d.m_nWidth = w;
        d.m_nHeight = h;
        m_vBoxDisplay.push_back(d);
    };
    // The stage stores the settings in the order collision, item, body, attack.
    add(0, s.m_nBoxDisp1, s.m_nBoxColour1, m_nWidth, m_nHeight);
    add(2, s.m_nBoxDisp[0], s.m_nBoxColour[0], m_ItemBox.m_nWidth, m_ItemBox.m_nHeight);
    add(1, s.m_nBoxDisp[1], s.m_nBoxColour[1], m_BodyBox.m_nWidth, m_BodyBox.m_nHeight);
    add(3, s.m_nBoxDisp[2], s.m_nBoxColour[2], m_ShotBox.m_nWidth, m_ShotBox.m_nHeight);
    // Stable, so that boxes of equal area keep one drawing order everywhere.
    std::stable_sort(m_vBoxDisplay.begin(), m_vBoxDisplay.end(), [](const cBoxDisplay& a, const cBoxDisplay& b) {
        // Larger areas come first, so smaller boxes are drawn over them and stay visible. The
        // product is taken in 64 bits so that large sizes cannot overflow.
        return static_cast<int64_t>(a.m_nWidth) * a.m_nHeight > static_cast<int64_t>(b.m_nWidth) * b.m_nHeight;
    });
}

// New sizes and offsets do not move the boxes by themselves; the two adjustments at the end place
// them again.
void cHero::ScaleHitBoxes(int scale) {
    ScaleBox(m_BodyBox, scale);
    ScaleBox(m_ShotBox, scale);
    ScaleBox(m_ItemBox, scale);
    AdjustX();
    AdjustY();
}

void cHero::UpdateHitBoxesX() {
    const int x = DoubleToInt(m_dX);
    m_BodyBox.PlaceX(x);
    m_ShotBox.PlaceX(x);
    m_ItemBox.PlaceX(x);
}

void cHero::UpdateHitBoxesY() {
    const int y = DoubleToInt(m_dY);
    m_BodyBox.PlaceY(y);
    m_ShotBox.PlaceY(y);
    m_ItemBox.PlaceY(y);
}

// Moves the camera first, then clamps the hero: to the scroll limits when flying, to the stage
// proper when walking.
int cHero::FollowCameraX() {
    FollowAxis(g_pScenePlay->m_ScrollX, m_dX, m_nWidth, SCREEN_CENTRE_X, SCREEN_WIDTH);
    const int code = ClampToStageX(m_bFlying ? CLAMP_SCROLL : CLAMP_STAGE);
    // The edge is inclusive: at x 100 and width 20 it is 119.
    m_dRight = m_nWidth + m_dX - 1;
    return code;
}

int cHero::FollowCameraY() {
    FollowAxis(g_pScenePlay->m_ScrollY, m_dY, m_nHeight, SCREEN_CENTRE_Y, SCREEN_HEIGHT);
    return ClampToStageY(m_bFlying ? CLAMP_SCROLL : CLAMP_STAGE);
}

// An impact replaces the speed outright; otherwise the braked acceleration is added to it. The
// result is 0 even when the clamp reports an edge.
int cHero::MoveX() {
    if (m_dImpactX != 0) {
        m_dSpeedX = m_dImpactX;
        DebugLog("MoveX() m_dSpeedX = %lf, m_dImpactX = %lf", m_dSpeedX, m_dImpactX);
    } else if (m_dAccelX != 0) {
        BrakeToZero(m_dAccelX, m_bFreeX);
        if (m_nFloorKind == FLOOR_SLIDE && m_nFloorSteps > 0) {
            // On a sliding floor a value above 1 strengthens the acceleration and one below 1
            // weakens it. The bounds at 0 keep a weakened acceleration from turning round.
            const double d = (m_dFloorValue - 1.0) * ToSubStepRate(m_dFloorRate);
            if (m_dAccelX > 0) m_dAccelX = std::max(0.0, m_dAccelX + d);
            else if (m_dAccelX < 0) m_dAccelX = std::min(0.0, m_dAccelX - d);
        }
        m_dSpeedX += m_dAccelX;
    }
    const double limit = g_StageData.m_dSpeedLimitStep;
    // Applied after both branches, so an impact cannot exceed the stage's limit either.
    m_dSpeedX = std::clamp(m_dSpeedX, -limit, limit);
    m_dX += m_dSpeedX;
    FollowCameraX();
    return 0;
}

int cHero::MoveY() {
    ApplyImpactY();
    if (m_dImpactY != 0) {
        DebugLog("MoveY() m_dSpeedY = %lf, m_dImpactY = %lf", m_dSpeedY, m_dImpactY);
    } else if (m_bFlying && m_dAccelY != 0) {
        BrakeToZero(m_dAccelY, m_bFreeY);
        m_dSpeedY += m_dAccelY;
    }
    // A walking hero is clamped to the whole map so that a fall below the stage can be noticed.
    // The code is kept from this step because FollowCameraY clamps again, to the stage proper, and
    // its own code is dropped.
    const int code = StepY(m_bFlying ? CLAMP_SCROLL : CLAMP_MAP);
    FollowCameraY();
    // Codes 5 and 6 mean below the stage or at the map's bottom; for a walking hero both become 7,
    // a value the clamps do not use.
    if (!m_bFlying && (code == 5 || code == 6)) return 7;
    return code;
}

// Runs one sub-step of the hero's flows. Returns 1 when the flows end it early or no hit points
// remain.
int cHero::Act(int dying) {
    cScenePlay& play = *g_pScenePlay;
    play.m_pCurOwner = this;
    play.m_bCheckHp = 0;

    if (!g_SystemData.m_bNoScrollCarry) {
        // Horizontal speed starts afresh in each sub-step, from the scroll's carry or from 0. A
        // walking hero keeps its vertical speed, which holds its jump or fall.
        m_dSpeedX = m_bScrollSync ? ScrollCarrySpeed(0) : 0.0;
        if (m_bFlying) m_dSpeedY = m_bScrollSync ? ScrollCarrySpeed(1) : 0.0;
    } else if (!m_bFlying) {
        m_dSpeedX = 0;
    } else {
        // In this mode a flying hero takes the carry without regard to m_bScrollSync.
        m_dSpeedX = ScrollCarrySpeed(0);
        m_dSpeedY = ScrollCarrySpeed(1);
    }
    ResetActFlags(*this);
    m_bJumpTried = 0;
    // When the stop runs out, a restore that was never carried out is dropped, so it cannot pull
    // the hero back later.
    if (m_nStopSteps > 0 && --m_nStopSteps == 0) m_bRestoreRect = 0;

    const int early = StepFlows(*this, dying, 0);
    // Comes before the early return so that the flow context is cleared on both paths.
    ClearFlowContext();
    if (early) return 1;

    RunQueuedItemCommands();
    ApplyFlowRemovals(*this);
    ++m_nBehaviourSteps;
    ChooseActAnimation(*this);
    // Without a jump command in this sub-step the press count starts over, and the next press may
    // jump.
    if (!m_bJumpTried) {
        m_nJumpSteps = 0;
        m_bJumpReady = 1;
        m_bJumpCommand = 0;
    }
    return m_nHp <= 0 ? 1 : 0;
}

// Handles a jump command at most once per Act and not while flying. A held key counts up and may
// start the jump; a released one cuts it short and gets ready for the next press. Upward speeds
// are negative.
void cHero::Jump(cCmdRun& run) {
    if (m_bFlying || m_bJumpTried) return;
    cScenePlay& play = *g_pScenePlay;
    const cCmdRecord& cmd = *run.m_pCmd;
    // A parameter the command does not have reads as 0.
    auto param = [&cmd](size_t i) { return i < cmd.m_vParam.size() ? cmd.m_vParam[i] : 0; };
    const int mode = param(0);
    const int n = g_StageData.m_nSubSteps;

    const cFlowRun* flow = play.m_pCurFlow;
    const bool keyed = flow && !flow->m_vKeyConds.empty();
    bool held = mode == 0;
    // Mode 0 counts as held without a key. In other modes the flow's last key condition decides,
    // and without one the command takes the release path.
    if (!held && keyed && m_pInput) held = EvalKeyCondNow(*m_pInput, *flow->m_vKeyConds.back());

    // The jump height follows the horizontal acceleration, in units of 16 dots. With 4 sub-steps,
    // a threshold parameter of 20 gives hi = 0.5; for heights 8 and 4 and an acceleration of 0.25
    // between the thresholds, h = 4 * 0.25 / 0.5 + 4 = 6, or 96 dots. A hi of 0 is taken by the
    // first test, so it never divides.
    if (mode == 2) {
        const double a = std::abs(m_dAccelX);
        const double hi = param(1) * 0.1 / n;
        const double lo = param(3) * 0.1 / n;
        int h;
        if (a >= hi) h = param(2);
        else if (a <= lo) h = param(4);
        else h = DoubleToInt((param(2) - param(4)) * a / hi + param(4));
        run.m_dSpeed = JumpSpeedForDots(h * 16.0);
    }

    if (held && !m_bNoJump) {
        const int c = ++m_nJumpSteps;
        const bool free = !m_bJumpState || m_bRiding;
        if (c >= run.m_nDuration && free && m_bJumpReady && !m_bJumpCommand && (m_dSpeedY < 0 || m_bRiding)) {
            // The press lasted the whole command.
            m_bJumpState = 1;
            // Holding on does not start another jump until the key is released or the hero lands.
            m_bJumpReady = 0;
        } else if (!m_bFalling && c <= n && free && m_bJumpReady && !m_bJumpCommand && !m_bImpacted &&
                   !run.m_bStarted) {
            // A start is possible only while the press is no older than one frame's sub-steps:
            // counts 1 to 4 when n is 4.
            const bool lastSubStep = play.m_nSubStepIndex == n;
            bool start = false;
            double speed = run.m_dSpeed;
            if (!g_SystemData.m_bSwitch845A) {
                if (!m_bJumpRise) {
                    m_bJumpRise = 1;
                    if (!m_bRiding) start = true;
                }
                // A rider's press waits for the frame's last sub-step, its rise marked when it began.
                if (m_bRiding && lastSubStep) start = true, m_bRiding = 0;
            } else {
                // Here an earlier rise mark does not prevent a start; run.m_bStarted alone stops a
                // repeat. A rider again waits for the last sub-step but leaves slightly faster: -6
                // becomes about -6.12.
                m_bJumpRise = 1;
                if (!m_bRiding) start = true;
                else if (lastSubStep) start = true, speed *= RIDE_JUMP_BOOST, m_bRiding = 0;
            }
            if (start) {
                m_dSpeedY = speed;
                run.m_bStarted = 1;
                PlayDbSe(cmd.m_nSe);
            }
        }
    } else {
        if (m_nJumpSteps > 0 && m_nJumpSteps < run.m_nDuration && !m_bJumpState && !m_bJumpCommand && !m_bNoJump &&
            !m_bImpacted) {
            // Released early: a low jump.
            m_bRiding = 0;
            // A rise of -6 drops to -1.8, while a falling speed is left alone. The jump state set
            // next keeps the cut from being applied twice.
            if (m_dSpeedY < 0) m_dSpeedY *= EARLY_RELEASE_RATE;
            m_bJumpState = 1;
        }
        m_nJumpSteps = 0;
        m_bJumpReady = 1;
        m_bJumpCommand = 0;
    }

    // Landing gets the next jump ready, but a keyed command has to see its key released first, so
    // holding it through the landing does not jump again.
    if (IsOnGround() && m_dSpeedY >= 0 && (!keyed || !held)) {
        m_nJumpSteps = 0;
        m_bJumpReady = 1;
        m_bJumpCommand = 0;
        m_bImpacted = 0;
        if (!keyed) run.m_bStarted = 0;
        else run.m_nRemaining = 0;
    }
    m_bJumpTried = 1;
}

// Returns 1 while a stop is running. The saved position is put back once, together with its edges,
// since no clamp runs here to work them out.
int cHero::HoldIfStopped() {
    if (m_nStopSteps < 1) return 0;
    if (m_bRestoreRect && m_bRectSaved) {
        m_bRestoreRect = 0;
        m_dX = m_dSavedX;
        m_dY = m_dSavedY;
        m_dRight = m_dSavedRight;
        m_dBottom = m_dSavedBottom;
    }
    return 1;
}

void cHero::SavePrevFacing() { m_nPrevDir = m_nDir; }
void cHero::SavePrevFootState() { m_pPrevLandBlock = m_pLandBlock; }

// The sense is inverted: 1 means the id is not in the touched list.
int cHero::IsNotTouching(int id) const {
    return std::find(m_lstTouched.begin(), m_lstTouched.end(), id) == m_lstTouched.end() ? 1 : 0;
}

// Removes every entry with this id and does nothing if there is none.
void cHero::ForgetTouch(int id) { m_lstTouched.remove(id); }

void cHero::Draw(DDSURFACEDATA* target, int paused) {
    cChara::Draw(target, paused);
    // In this case the colour index stays on the choice's first entry; otherwise the blink steps
    // the index itself.
    const bool steady = g_nDDBpp == 8 && g_SystemData.m_bPaletteAnim;
    for (cBoxDisplay& d : m_vBoxDisplay) {
        if (d.m_nStyle == 0) continue;
        int x = m_rcScreen[0] + m_nBoxX, y = m_rcScreen[1] + m_nBoxY;
        // Kind 0 has no hit box of its own: the collision box already lies at the position
        // computed above.
        const cHitBox* box = d.m_nKind == 1 ? &m_BodyBox : d.m_nKind == 2 ? &m_ItemBox : d.m_nKind == 3 ? &m_ShotBox
                                                                                             : nullptr;
        if (box) {
            x += box->m_nOffsetX;
            y += box->m_nOffsetY;
        }
        d.m_nX = x;
        d.m_nY = y;
        // A blink count of 19 gives 19 / 8 = 2, the third of the four entries.
        const uint32_t colour = steady ? d.m_nColour : d.m_nColour + d.m_nBlink / BOX_BLINK_STEP;
        if (d.m_nStyle == 1) DDFillRect(target, x, y, d.m_nWidth, d.m_nHeight, colour);
        else DDFrameRect(target, x, y, d.m_nWidth, d.m_nHeight, 1, colour);
        // Counts draws, not sub-steps, and hidden boxes skip it.
        d.m_nBlink = (d.m_nBlink + 1) % BOX_BLINK_CYCLE;
    }
}

void cHero::DrawOverlay(DDSURFACEDATA* target) {
    if (!target || m_Def.m_cSightShape == 0) return;
    DDSURFACEDATA& mask = g_pScenePlay->m_SightMask;
    const int w = mask.nWidth, h = mask.nHeight;
    // Chooses the part of the mask whose centre falls on the hero. With a mask 1280 wide, a 32-dot
    // box and the hero at 300, sx = 640 - 16 - 300 = 324, so the mask's centre appears at 316, the
    // hero's centre.
    int sx = w / 2 - m_nBoxW / 2 - m_rcScreen[0];
    int sy = h / 2 - m_nBoxH / 2 - m_rcScreen[1];
    // The forward shapes move the centre ahead in the facing direction. In the same example,
    // facing right with 100 sight dots, sx becomes 240 and the centre appears at 400.
    if (m_Def.m_cSightShape == SIGHT_FORWARD_A || m_Def.m_cSightShape == SIGHT_FORWARD_B)
        sx += DirSign() * (m_nBoxW / 2) - DirSign() * m_nSightDots;
    // Keeps the copied area inside the mask. The inner maximum matters for a mask smaller than the
    // screen, where the upper bound would fall below the lower one, which std::clamp does not
    // allow.
    sx = std::clamp(sx, 0, std::max(0, w - SCREEN_WIDTH));
    sy = std::clamp(sy, 0, std::max(0, h - SCREEN_HEIGHT));
    DDBltFast(target, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &mask, sx, sy, DDBLT_FLAG_KEY);
}

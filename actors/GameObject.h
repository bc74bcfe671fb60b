// The base of everything that lives on a running stage: characters, placed blocks and items, and
// shots. Position and edges are doubles in dots (edges inclusive), velocities and accelerations in
// dots per sub-step, sizes whole dots, the scale a whole multiplier. Everything here runs on the
// game thread and reads the running play (g_pScenePlay) and the live stage record without locks.
//
// Every writer of m_dX or m_dY ends with a clamp (or AdjustX / AdjustY): only the clamps refresh
// the edges, the hit boxes and the edge columns and rows.
#pragma once
#include <cstdint>
#include <list>
#include <memory>

#include "base/Helpers.h"
#include "records/StageData.h"

class cChara;
class cCmdRun;
class cScreenOutArea;
class cStageChara;

constexpr int32_t LIFE_UNLIMITED = 2147483647;

// A speed held within the stage's limit per sub-step.
inline double LimitSpeed(double v) {
    const double limit = g_StageData.m_dSpeedLimitStep;
    if (v > limit) return limit;
    if (v < -limit) return -limit;
    return v;
}

// m_nKind of the hero and of every other character (their definition's operator byte).
constexpr int KIND_HERO = 0, KIND_CHARA = 1;
// m_nDir of a character that faces right.
constexpr int FACING_RIGHT = 1;

// Clamp modes: inside the scroll limits, inside the stage proper, inside the whole map.
constexpr int CLAMP_SCROLL = 0;
constexpr int CLAMP_STAGE = 1;
constexpr int CLAMP_MAP = 2;

// Set when the program starts. The aim's √½ is 1 / √2; the movement commands' diagonals multiply
// by the literal 0.7071067811865476, one ulp above it (the shot formations keep their own copy of
// that literal). Replays depend on each keeping its own.
extern const double g_dSqrt2;
extern const double g_dSqrtHalf;
extern const double g_dShotSqrtHalf;

class cGameObject {
public:
    cGameObject() = default;
    cGameObject(const cGameObject&) = default;
    cGameObject& operator=(const cGameObject&) = default;

    // Virtual operations in their fixed order.
    virtual ~cGameObject() = default;
    virtual void CopyFrom(const cGameObject& other);
    virtual void SetScale(int nNew, int nOld, int bAnchor);
    virtual void ScaleHitBoxes(int) {}
    virtual void OnScaleY(int, int, int) {}
    virtual void UpdateHitBoxesX() {}
    virtual void UpdateHitBoxesY() {}
    // Centre placing in screen coordinates; the Snap forms also stop the command's velocity.
    virtual void SetCentre(int, int) {}
    virtual void SnapCentre(int, int, cCmdRun&) {}
    virtual void SetCentreX(int) {}
    virtual void SnapCentreX(int, cCmdRun&) {}
    virtual void SetCentreY(int) {}
    virtual void SnapCentreY(int, cCmdRun&) {}

    // pattern tables: null or a null-terminated list for cAnimPattern::Build; flying 0-3.
    void Init(int id, int kind, int playerNo, int side, int graphic, const int* const* patterns, int pattern,
              int boxX, int boxY, int width, int height, int boxW, int boxH, int dir, int flying, int16_t clone);
    void SetFlying(int setting);
    // The flying setting 0-3 that SetFlying stored: 0 walks, 1 passes blocks, 2 hits them, 3 dies on them.
    static constexpr int FLY_PASSES = 1, FLY_HITS = 2, FLY_DIES = 3;
    int FlyingSetting() const { return !m_bFlying ? 0 : m_cBlockMode == 0 ? 1 : m_cBlockMode == 1 ? 2 : 3; }

    // Each returns the edge code of the clamp it ends with: x 0 inside, 1 outside the scroll
    // limits, 2 outside the stage proper, 3 held at the map edge; y 0 inside, 1 above / 4 below the
    // scroll limits, 2 above / 5 below the stage proper, 3 held at the map top, 6 at its bottom.
    int StepX(int mode);
    int StepY(int mode);
    int ClampToStageX(int mode);
    int ClampToStageY(int mode);
    void ApplyGravity();
    // Takes m_dBrake off v towards 0.
    void BrakeToZero(double& v, int enabled);
    void KeepCentreOnScale(int nNew, int nOld, int bAnchor);
    void KeepCentreX(int nNew, int nOld);

    void UpdateScreenRect();
    void CalcScreenRect();
    int IsInView() const;
    int IsInViewAxes(int ignoreX, int ignoreY) const;
    int IsWithinStage(int wholeMap) const;
    // 1 when the object lies outside the stage's screen-out area (never while in view).
    int IsOutOfActiveArea(const cScreenOutArea& area) const;
    int OverlapsRect(double left, double top, double right, double bottom) const;
    int DirSign() const { return m_nDir ? 1 : -1; }
    // 1 when a map cell at a corner (by the edge columns and rows of the last clamp) hits the object.
    int TouchesBlockAtCorners() const;
    int OverlapsBlockAtCorners(int) const { return TouchesBlockAtCorners(); }

    // Aiming from the object's screen centre with the command's speed into its velocity pair. On
    // arrival, when the command stops at its target, both screen rectangles are recomputed and the
    // object is set on the point (the movement part has no switch that keeps the old rectangles).
    void AimAt(cCmdRun& run, cGameObject* target, double toX, double toY, int inverse, int arrival);
    void AimAtX(cCmdRun& run, cGameObject* target, double toX, int plain, int arrival);
    void AimAtY(cCmdRun& run, cGameObject* target, double toY, int plain, int arrival);
    void AimPoint(double* x, double* y, const cCmdRun& run) const;
    int ScreenCentreX() const { return m_rcScreen[0] + (m_nBoxW >> 1); }
    int ScreenCentreY() const { return m_rcScreen[1] + (m_nBoxH >> 1); }
    // The nearest character to the screen centre, as FindNearestToPoint.
    cChara* FindNearestToMe(const std::list<std::unique_ptr<cStageChara>>& list) const;
    cChara* FindNearestToMe(const std::list<cChara*>& list) const;

    // Thousands of shots are walked every sub-step and every draw, so what those walks read comes
    // first, in as few cache lines as it fits: the edges the view test reads, then the movement, the
    // flags, and what the draw reads. The rest, which they never read, follows; the in-view flag
    // comes last, in the cache line of the shot's own members that hit processing reads with it.
    double m_dX = 0, m_dY = 0;
    double m_dRight = 0, m_dBottom = 0;
    double m_dSpeedX = 0, m_dSpeedY = 0;
    int32_t m_nWidth = 0, m_nHeight = 0;
    double m_dAccelX = 0, m_dAccelY = 0;
    int32_t m_nLeftCol = 0, m_nTopRow = 0, m_nRightCol = 0, m_nBottomRow = 0;
    int32_t m_bFlying = 0;
    int32_t m_bScrollSync = 0;
    int32_t m_nDir = 0;             // 0 left, 1 right
    int32_t m_nKind = 0;
    int32_t m_nSide = 0;
    int32_t m_nGraphic = 0;
    int32_t m_nId = 0;
    int32_t m_nLife = 0;
    int32_t m_rcScreen[4] = {};     // left, top, right, bottom (inclusive)
    int32_t m_nBoxX = 0, m_nBoxY = 0, m_nBoxW = 0, m_nBoxH = 0;
    int32_t m_nBaseBoxX = 0, m_nBaseBoxY = 0, m_nBaseBoxW = 0, m_nBaseBoxH = 0;
    int32_t m_nPlayerNo = 0;
    int16_t m_sCloneValue = 0;
    int8_t m_cBlockMode = 0;        // 0 passes blocks, 1 collides, 2 dies on them
    int32_t m_bPresent = 0;
    int32_t m_bFreeX = 0, m_bFreeY = 0;
    double m_dBrake = 0;
    int32_t m_nBaseWidth = 0, m_nBaseHeight = 0;
    cAnimPattern m_Anim;
    int32_t m_bInView = 0;
};

// Splits an impact (hbl) along (dx, dy) into the two start speeds whose braked travel (the speed
// falling by 1/n per sub-step) covers it; nothing for impact 0.
void ImpactToSpeeds(double* sx, double* sy, int8_t impact, double dx, double dy, double* resetPair);

// The velocity toward (or, with a negative speed and plain clear, away from) a point in screen
// coordinates, corrected for the automatic scroll; dir 0 none, 1 left, 2 right. 1 when the arrival
// test is asked for and the point lies within one step.
int CalcAimVelocity(double* vx, double* vy, int* dir, const cGameObject* target, double fromX, double fromY,
                    double toX, double toY, double speed, int inverse, int plain, int arrival);
int CalcAimVelocityX(double* vx, double* vy, int* dir, const cGameObject* target, double fromX, double toX,
                     double speed, int plain, int arrival);
int CalcAimVelocityY(double* vx, double* vy, int* dir, const cGameObject* target, double fromY, double toY,
                     double speed, int plain, int arrival);

// The per-sub-step change of a cosine and a sine wave; phase advances by step and wraps at 360n.
double WaveOffsetCos(double amplitude, double period, double& phase, double step, double offset);
double WaveOffsetSin(double amplitude, double period, double& phase, double step, double offset);
// A rate per second as a rate per sub-step.
double ToSubStepRate(double x);

void SpanFromBox(double* low, double* high, double start, int length, int extendLow, int extendHigh, int whole);
int SpanOverlaps(double start, int length, double otherLow, double otherHigh, int margin, int extendLow,
                 int extendHigh, int whole, int limit, const cGameObject& other);

// Formations, summon formations and movement kinds. Positions are truncated toward zero wherever
// a formula mixes the camera or √½ into whole dots; every formula keeps its written order, since
// replays depend on the last bit.
#include "actors/Formation.h"

#include <cmath>

#include "actors/Chara.h"
#include "actors/CmdExec.h"
#include "actors/CmdRun.h"
#include "actors/FlowRun.h"
#include "actors/Shot.h"
#include "base/Helpers.h"
#include "gfx/Display.h"
#include "records/BlockData.h"
#include "records/Database.h"
#include "records/EdMove.h"
#include "records/Palette.h"
#include "records/PaletteEntry.h"
#include "records/StageData.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SystemData.h"

namespace {

// Places and launches the elements of shot and summon formations, and steers flying shots.
// FireShotFormation and Summon fill a cShotElement with size, direction and offsets and dispatch
// through FormationMoveTable. The chosen spawner calls a Place function for base, steps and
// usually velocity, then SpawnFormationElement for each element, where the running command's kind
// decides what is created. Placement reads screen rectangles, so these must be refreshed first.
// RunShotMove dispatches separately through ShotMoveTable, whose functions keep their progress in
// the shot itself.
constexpr double PI = 3.141592653589793;
constexpr int PALETTE_CHOICE_STAGE = 1;
constexpr int BLOCK_MODE_TOGGLE = 2;
// Whose side a summoned character takes: its template's, the shooter's, or the number in the
// definition. Any other value acts like the template's.
constexpr int SUMMON_SIDE_OWN = 0, SUMMON_SIDE_SHOOTER = 1, SUMMON_SIDE_NUMBER = 2;
constexpr int REFERENCE_TARGET = 0, REFERENCE_HERO = 1, REFERENCE_SELF = 2;

// Direction codes.
constexpr int D_LEFT = 2, D_RIGHT = 3, D_UP = 6, D_DOWN = 7, D_UP_LEFT = 8, D_DOWN_LEFT = 9, D_UP_RIGHT = 10,
              D_DOWN_RIGHT = 11;
// Direction modes of the definition.
constexpr int MODE_FORWARD = 0, MODE_BACKWARD = 1, MODE_FORWARD_Y = 4, MODE_BACKWARD_Y = 5, MODE_INPUT = 12;

// Angle of each direction code (0 moves left, 90 up); codes without a direction have 0.
const int kAngleInt[DIRECTION_COUNT] = {0, 0, 0, 180, 0, 0, 90, 270, 45, 315, 135, 225, 0};
const double kAngleDouble[DIRECTION_COUNT] = {0, 0, 0, 180, 0, 0, 90, 270, 45, 315, 135, 225, 0};

const double k = 0.7071067811865476;   // √½, the formations' own copy

double Rad(double degrees) { return degrees * PI / 180; }
// A code outside the table counts as angle 0, which is left.
int TableAngle(int d) { return d >= 0 && d < DIRECTION_COUNT ? kAngleInt[d] : 0; }
double TableAngleD(int d) { return d >= 0 && d < DIRECTION_COUNT ? kAngleDouble[d] : 0; }

// A character's screen rectangle and picture box, with the camera.
struct View {
    // R and B are the last dots inside the rectangle, so the first dot beyond is R + 1 or B + 1.
    int L, T, R, B, W, H;
    // The camera is kept both exact and truncated. Formulas differ in which one they use, and
    // swapping them can move a result by a dot.
    double cX, cY;
    int cXi, cYi;
};

View ViewOf(const cChara& c) {
    // Needs a running play, and c's screen rectangle must already be up to date.
    const cScenePlay& play = *g_pScenePlay;
    View v;
    v.L = c.m_rcScreen[0];
    v.T = c.m_rcScreen[1];
    v.R = c.m_rcScreen[2];
    v.B = c.m_rcScreen[3];
    v.W = c.m_nBoxW;
    v.H = c.m_nBoxH;
    v.cX = play.m_ScrollX.m_dPos;
    v.cY = play.m_ScrollY.m_dPos;
    v.cXi = DoubleToInt(v.cX);
    v.cYi = DoubleToInt(v.cY);
    return v;
}

// The point beside the shooter in direction d.
void SidePoint(const View& s, int d, int w, int h, int* x, int* y) {
    // The result is the top-left corner of a w by h element in stage coordinates. For the
    // diagonals this switch sets only x; y follows below.
    switch (d) {
    case D_RIGHT:
        *x = s.cXi + s.R + 1;
        *y = s.cYi + s.T + (s.H >> 1) - (h >> 1);
        break;
    case D_UP:
        *x = s.cXi + s.L + (s.W >> 1) - (w >> 1);
        *y = s.cYi + s.T - h;
        break;
    case D_DOWN:
        *x = s.cXi + s.L + (s.W >> 1) - (w >> 1);
        *y = s.cYi + s.B + 1;
        break;
    // With no scroll, L = 100, W = 32 and w = 16 this is 116 - 0.7071 x 23 - 8 = 91.7, so x is 91.
    case D_UP_LEFT:
    case D_DOWN_LEFT:
        *x = DoubleToInt(s.cXi + s.L + (s.W >> 1) + k * (1 - (s.W >> 1) - (w >> 1)) - (w >> 1));
        break;
    case D_UP_RIGHT:
    case D_DOWN_RIGHT:
        *x = DoubleToInt(s.cXi + s.L + (s.W >> 1) + k * (s.R - s.L - (s.W >> 1) + (w >> 1) + 1) - (w >> 1));
        break;
    default:  // left
        *x = s.cXi + s.L - w + 1;
        *y = s.cYi + s.T + (s.H >> 1) - (h >> 1);
        break;
    }
    // With no scroll, T = 100, H = 32 and h = 16 an upward diagonal gives 116 - 0.7071 x 24 - 8 =
    // 91.03, so y is 91.
    if (d == D_UP_LEFT || d == D_UP_RIGHT) {
        *y = DoubleToInt(s.cYi + s.T + (s.H >> 1) - k * ((s.H >> 1) + (h >> 1)) - (h >> 1));
    } else if (d == D_DOWN_LEFT || d == D_DOWN_RIGHT) {
        *y = DoubleToInt(s.cYi + s.T + (s.H >> 1) + k * (s.B - s.T - (s.H >> 1) + (h >> 1) + 1) - (h >> 1));
    }
}

// The axis velocity of direction d at speed v.
void AxisVelocity(cShotElement& e, int d) {
    const double v = e.m_dSpeed;
    const double kv = k * v;
    // Starts as the velocity for left, which is also what an unknown direction gets. Up is
    // negative because y grows downward.
    double vx = -v, vy = 0;
    switch (d) {
    case D_RIGHT: vx = v; break;
    case D_UP: vx = 0; vy = -v; break;
    case D_DOWN: vx = 0; vy = v; break;
    case D_UP_LEFT: vx = -kv; vy = -kv; break;
    case D_DOWN_LEFT: vx = -kv; vy = kv; break;
    case D_UP_RIGHT: vx = kv; vy = -kv; break;
    case D_DOWN_RIGHT: vx = kv; vy = kv; break;
    default: break;
    }
    e.m_dVX = vx;
    e.m_dVY = vy;
}

// Velocity at angle θ degrees: 0 moves left, 90 up.
void AngleVelocity(cShotElement& e, double theta) {
    const double r = Rad(theta);
    // Both signs are negative because angle 0 points left and 90 points up: 180 degrees gives
    // +speed in x.
    e.m_dVX = -std::cos(r) * e.m_dSpeed;
    e.m_dVY = -std::sin(r) * e.m_dSpeed;
}

// To be called once per placement, after the base is final; a second call would shift the
// formation twice.
void AddOffsets(cShotElement& e) {
    e.m_nBaseX += e.m_nOffsetX;
    e.m_nBaseY += e.m_nOffsetY;
}

// Without an angle or aim the plain placement runs and uses the direct axis velocities instead of
// sines and cosines.
bool Turned(const cShotElement& e, const cEdShot& def) { return e.m_nAngle != 0 || def.m_bAim; }

// The reference character of 落雷 and 包囲; null when there is none.
cChara* Reference(cChara* shooter, const cEdShot& def) {
    // An empty target slot or an unknown reference gives null, and the callers then spawn nothing.
    switch (def.m_nReference) {
    case REFERENCE_TARGET: return shooter->m_vTargets[def.m_nAimSlot];
    case REFERENCE_HERO: return g_pScenePlay->Hero();
    case REFERENCE_SELF: return shooter;
    default: return nullptr;
    }
}

int FirstSpawn(cShotElement& e) {
    e.m_nX = e.m_nBaseX;
    e.m_nY = e.m_nBaseY;
    return 0;
}

// All elements of the row share the velocity already in e; only the position moves on. A count of
// 0 spawns nothing.
void SpawnRow(ShotListRef* shots, cChara* shooter, cCmdRun* run, cEdShot& def, cShotElement& e) {
    FirstSpawn(e);
    for (int i = 0; i < def.m_nCount; ++i) {
        SpawnFormationElement(shots, e, shooter, run, def);
        e.m_nX += e.m_nStepX;
        e.m_nY += e.m_nStepY;
    }
}

void SpawnStraightA(ShotListRef* shots, cChara* shooter, cCmdRun* run, cEdShot& def, cShotElement& e) {
    if (Turned(e, def)) PlaceStraightARotated(e, def, *shooter);
    else PlaceStraightA(e, def, *shooter);
    SpawnRow(shots, shooter, run, def, e);
}

void SpawnStraightB(ShotListRef* shots, cChara* shooter, cCmdRun* run, cEdShot& def, cShotElement& e) {
    if (Turned(e, def)) PlaceStraightBRotated(e, def, *shooter);
    else PlaceStraightB(e, def, *shooter);
    SpawnRow(shots, shooter, run, def, e);
}

void SpawnSpread(ShotListRef* shots, cChara* shooter, cCmdRun* run, cEdShot& def, cShotElement& e) {
    const int b = def.m_nFormationParam[0];
    const int N = def.m_nCount;
    // Placement must come first, since the aim below is measured from the centre of the placed
    // element.
    if (Turned(e, def)) PlaceSpreadRotated(e, def, *shooter);
    else PlaceSpread(e, def, *shooter);
    const int w = e.m_nWidth, h = e.m_nHeight;
    // The aim angle is cut to whole degrees. CalcAimAngle may also change e.m_dSpeed, which
    // AngleVelocity then uses for the whole fan.
    const double base = def.m_bAim ? DoubleToInt(CalcAimAngle(e.m_nBaseX + (w >> 1), e.m_nBaseY + (h >> 1), shooter, def, e))
                                   : TableAngleD(e.m_nDirection);
    double theta = base + e.m_nAngle;
    // Centres the fan on theta. With b = 20, three elements fly at -20, 0 and +20 degrees from it,
    // and four at -30, -10, 10 and 30.
    if (N % 2 != 0) theta -= b * (N >> 1);
    else theta -= b * ((N >> 1) - 0.5);
    FirstSpawn(e);
    for (int i = 0; i < N; ++i) {
        AngleVelocity(e, theta);
        SpawnFormationElement(shots, e, shooter, run, def);
        theta += b;
    }
}

// Spawns m_nCount groups of m_nFormationParam[1] elements each: the groups follow one another
// along the flight, and the elements of a group lie side by side.
void SpawnLightning(ShotListRef* shots, cChara* shooter, cCmdRun* run, cEdShot& def, cShotElement& e) {
    cChara* ref = Reference(shooter, def);
    if (!ref) return;
    // Only an angle selects the rotated placement here; m_bAim has no part in it.
    if (e.m_nAngle != 0) PlaceLightningRotated(e, def, *shooter, *ref);
    else PlaceLightning(e, def, *shooter, *ref);
    FirstSpawn(e);
    const int rows = def.m_nFormationParam[1];
    for (int i = 0; i < def.m_nCount; ++i) {
        const int x = e.m_nX, y = e.m_nY;
        for (int r = 0; r < rows; ++r) {
            SpawnFormationElement(shots, e, shooter, run, def);
            e.m_nX += e.m_nRowStepX;
            e.m_nY += e.m_nRowStepY;
        }
        // Goes back to the start of the group before stepping, so the row steps do not build up
        // from group to group.
        e.m_nX = x + e.m_nStepX;
        e.m_nY = y + e.m_nStepY;
    }
}

void SpawnExplosion(ShotListRef* shots, cChara* shooter, cCmdRun* run, cEdShot& def, cShotElement& e) {
    PlaceCentre(e, def, *shooter);
    FirstSpawn(e);
    const int N = def.m_nCount;
    double theta = TableAngleD(e.m_nDirection) + e.m_nAngle;
    for (int i = 0; i < N; ++i) {
        AngleVelocity(e, theta);
        SpawnFormationElement(shots, e, shooter, run, def);
        // Eight elements fly 45 degrees apart, the first along the formation's own direction. The
        // angle is summed step by step, and computing it from i could change the last bit.
        theta += 360.0 / N;
    }
}

void SpawnSurround(ShotListRef* shots, cChara* shooter, cCmdRun* run, cEdShot& def, cShotElement& e) {
    cChara* ref = Reference(shooter, def);
    if (!ref) return;
    const View r = ViewOf(*ref);
    const int w = e.m_nWidth, h = e.m_nHeight;
    // The radius is given in units of 16 dots.
    const int rho = def.m_nFormationParam[0] * 16;
    const int x0 = DoubleToInt(r.L + (r.W >> 1) + r.cX - (w >> 1) + e.m_nOffsetX);
    const int y0 = DoubleToInt(r.T + (r.H >> 1) + r.cY - (h >> 1) + e.m_nOffsetY);
    e.m_nBaseX = x0;
    e.m_nBaseY = y0;
    const int N = def.m_nCount;
    double theta = TableAngleD(e.m_nDirection) + e.m_nAngle;
    for (int i = 0; i < N; ++i) {
        const double a = Rad(theta);
        // Position uses +cos and +sin while AngleVelocity uses the negatives, so a positive speed
        // carries each element toward the centre. Adding 0.5 before truncating is not symmetric:
        // with radius 32 the offset is 32 at angle 0 but -31 at 180.
        e.m_nX = DoubleToInt(rho * std::cos(a) + 0.5) + x0;
        e.m_nY = DoubleToInt(rho * std::sin(a) + 0.5) + y0;
        AngleVelocity(e, theta);
        SpawnFormationElement(shots, e, shooter, run, def);
        theta += 360.0 / N;
    }
}

// The volley's angle: mirrored for a shooter facing right, then randomised.
int VolleyAngle(const cEdShot& def, int angle, int facing) {
    // An angle of 30 becomes 330. An angle of 0 becomes 360, which Turned counts as turned.
    if (def.m_bMirrorAngle && facing == 1) angle = 360 - angle;
    // The random number is drawn only when a range is set.
    if (def.m_nAngleRandom != 0) angle += RandRange(-def.m_nAngleRandom, def.m_nAngleRandom);
    return angle;
}

void RefreshIfOther(cChara* c) {
    // Accepts null. Characters of another kind keep the rectangle they have.
    if (c && c->m_nKind == KIND_CHARA) c->UpdateScreenRect();
}

// The summon formations share everything but the list and the element's size.
template <typename T>
void Summon(cChara* shooter, cCmdRun* run, cEdShot* def, CheckedVector<T>& (*list)(cPalette&),
            int (*size)(const T&)) {
    if (!shooter || !def || !g_pScenePlay) return;
    cPalette& palette = def->m_nPalette == PALETTE_CHOICE_STAGE ? StagePaletteInUse() : CommonPaletteInUse();
    CheckedVector<T>& entries = list(palette);
    // Checked before the entry is read, here and again in SpawnFormationElement, which indexes the
    // palette without a test of its own.
    if (EntryOutside(def->m_nPaletteEntry, entries.size())) return;
    const int s = size(entries[def->m_nPaletteEntry]);
    // A negative size marks an entry that must not be summoned.
    if (s < 0) return;
    cShotElement e;
    e.m_nWidth = e.m_nHeight = s;
    e.m_nDirection = FormationDirection(*def, *shooter);
    e.m_nIndex = 0;
    // The placement functions compute a velocity from this speed even for summons, so it needs a
    // value.
    e.m_dSpeed = 1.0;
    e.m_nAngle = 0;
    e.m_nRange = 0;
    shooter->UpdateScreenRect();
    // Each formation starts with an empty list of toggled cells; clearing it per element would
    // lose what the earlier elements of the same formation recorded.
    if (def->m_nBlockMode == BLOCK_MODE_TOGGLE) g_pScenePlay->m_vToggledCells.clear();
    e.m_nOffsetX = def->OffsetX(0, shooter->m_nDir);
    // A summon is a single volley, so the offsets are those of index 0 and m_nRepeat is not read.
    e.m_nOffsetY = def->OffsetY(0, shooter->m_nDir);
    // The shot list may be null because SpawnFormationElement does not use it.
    if (def->m_nFormation < SHOT_FORMATION_COUNT) FormationMoveTable[def->m_nFormation](nullptr, shooter, run, *def, e);
}

// Movement kinds. The common start on the first sub-step: the aim speed and the sub-steps of the
// turn and of the homing end.
void CommonStart(cShot& s, bool homing) {
    // Relies on the movement functions raising m_nStepCount every sub-step, so that the values
    // below are computed once.
    if (s.m_nStepCount != 0) return;
    const cEdShot& d = s.m_Def;
    // Speeds are stored in tenths: 40 with 4 sub-steps gives 1.0 dot per sub-step.
    s.m_dAimSpeed = (d.m_nSpeed + d.m_nSpeedStep * s.m_sCloneValue) * 0.1 / g_StageData.m_dSubSteps;
    // Turns a distance in units of 16 dots into sub-steps: a parameter of 3 at 1.0 dot per
    // sub-step gives 48. At speed 0 the step is 0, so the shot turns at once instead of dividing
    // by zero.
    if (d.m_nMoveParam[0] != 0) s.m_nTurnStep = s.m_dAimSpeed == 0 ? 0 : DoubleToInt(d.m_nMoveParam[0] * 16 / s.m_dAimSpeed);
    if (homing && d.m_nMoveParam[1] != 0) {
        s.m_nHomingEnd = s.m_dAimSpeed == 0 ? 0 : DoubleToInt(d.m_nMoveParam[1] * 16 / s.m_dAimSpeed);
    }
}

cChara* NearestOfSide(const cShot& s, int side) {
    // The side comes from a movement parameter, so it is checked before it indexes m_SideCharas.
    if (side < 0 || side >= PLAY_SIDES) return nullptr;
    return s.FindNearestToMe(g_pScenePlay->m_SideCharas[side]);
}

// A dead target counts as none, and the shot then keeps its course.
cChara* LivingTarget(const cShot& s) { return s.m_pTarget && !s.m_pTarget->m_bDead ? s.m_pTarget : nullptr; }

void AimVelocity(cShot& s, cChara* target, double* vx, double* vy) {
    int dir = 0;
    CalcAimVelocity(vx, vy, &dir, target, s.ScreenCentreX(), s.ScreenCentreY(), target->ScreenCentreX(),
                    target->ScreenCentreY(), s.m_dAimSpeed, s.m_bScrollSync, 1, 0);
}

int MoveStraight(cShot&) { return 0; }

int MoveAim(cShot& s, int kind) {
    if (s.m_bMoveDone) return 0;
    CommonStart(s, false);
    // The shot keeps its launch velocity up to this sub-step, then aims a single time.
    if (s.m_nStepCount == s.m_nTurnStep) {
        // AimVelocity works from screen centres, so the shot's own rectangle is brought up to date
        // first.
        s.UpdateScreenRect();
        cChara* target = kind == 1 ? g_pScenePlay->Hero()
                         : kind == 2 ? NearestOfSide(s, s.m_Def.m_nMoveParam[1])
                                     : LivingTarget(s);
        if (target) {
            AimVelocity(s, target, &s.m_dVX, &s.m_dVY);
            if (s.m_bAccel) s.SetAccelToward(&s.m_dAccelX, &s.m_dAccelY, s.m_dVX, s.m_dVY);
        }
        // Set even when no target was found: the chance to turn is used up and the shot flies on
        // as it was.
        s.m_bMoveDone = 1;
    }
    s.m_nStepCount += 1;
    return 0;
}

int MoveAimHero(cShot& s) { return MoveAim(s, 1); }
int MoveAimNearest(cShot& s) { return MoveAim(s, 2); }
int MoveAimTarget(cShot& s) { return MoveAim(s, 3); }

int MoveHome(cShot& s, int kind) {
    if (s.m_bMoveDone) return 0;
    CommonStart(s, true);
    // Homing covers the sub-steps from m_nTurnStep up to but not including m_nHomingEnd: with 48
    // and 96 the shot steers on 48 to 95. The end is tested first, so an end at or before the turn
    // means no homing.
    if (s.m_nStepCount >= s.m_nHomingEnd) {
        s.m_bMoveDone = 1;
        return 0;
    }
    if (s.m_nStepCount >= s.m_nTurnStep) {
        // The side to search is parameter 2 here, not 1 as in MoveAim, because parameter 1 holds
        // the homing distance.
        cChara* target = kind == 4 ? g_pScenePlay->Hero()
                         : kind == 6 ? LivingTarget(s)
                                     : NearestOfSide(s, s.m_Def.m_nMoveParam[2]);
        if (target) HomingStep(s, target);
    }
    s.m_nStepCount += 1;
    return 0;
}

int MoveHomeHero(cShot& s) { return MoveHome(s, 4); }
int MoveHomeNearest(cShot& s) { return MoveHome(s, 5); }
int MoveHomeTarget(cShot& s) { return MoveHome(s, 6); }

// Bends the flight by adding a sideways amount to the velocity on every sub-step. m_nStepCount
// serves only to tell the first sub-step from the later ones.
int MoveWave(cShot& s) {
    if (s.m_bMoveDone) return 0;
    cEdShot& d = s.m_Def;
    const double n = g_StageData.m_dSubSteps;
    const int sigma = d.m_nMoveParam[1];
    if (s.m_nStepCount == 0) {
        // Scaled in place from units of 16 dots. It must happen once only, which setting
        // m_nStepCount to 1 ensures even when the wave speed is 0.
        d.m_nMoveParam[0] = static_cast<int16_t>(d.m_nMoveParam[0] * 16);
        s.m_nStepCount = 1;
        // A wave of speed 0 would divide by it: the shot flies straight.
        if (sigma == 0) return 0;
        // A shot facing left starts half a turn later in the wave.
        const int angle = s.m_nDir == 1 ? d.m_nMoveParam[2] : d.m_nMoveParam[2] + 180;
        // Converts the starting angle into sub-steps: 4 sub-steps, 90 degrees and speed 6 give 60.
        s.m_dWavePhase = n * angle / sigma;
        double psi = std::atan2(s.m_dVY, s.m_dVX);
        if (psi < 0) psi += 2 * PI;
        // Turning the flight direction by -90 degrees gives the axis of the wave. A shot flying
        // right gets cos 0 and sin -1, so a positive offset pushes it up.
        psi = (psi * 180 / PI - 90) * PI / 180;
        s.m_dWaveCos = std::cos(psi);
        s.m_dWaveSin = std::sin(psi);
        const double g = WaveOffsetCos(d.m_nMoveParam[0], sigma, s.m_dWavePhase, 1, 0);
        s.m_dVX += g * s.m_dWaveCos;
        s.m_dVY += g * s.m_dWaveSin;
    } else {
        if (sigma == 0) return 0;
        // Later sub-steps change the velocity left by the one before, so a skipped or repeated
        // call would alter the rest of the path.
        const double g = WaveOffsetSin(d.m_nMoveParam[0], sigma, s.m_dWavePhase, 1, 0);
        const double bx = s.m_dVX, by = s.m_dVY;
        s.m_dVX += g * s.m_dWaveCos;
        s.m_dVY += g * s.m_dWaveSin;
        // An axis may slow to a stop but not reverse within one sub-step: 0.3 with -0.5 added
        // becomes 0, not -0.2.
        if ((bx < 0 && s.m_dVX > 0) || (bx > 0 && s.m_dVX < 0)) s.m_dVX = 0;
        if ((by < 0 && s.m_dVY > 0) || (by > 0 && s.m_dVY < 0)) s.m_dVY = 0;
    }
    if (s.m_bAccel) s.SetAccelToward(&s.m_dAccelX, &s.m_dAccelY, s.m_dVX, s.m_dVY);
    return 0;
}

int MoveFall(cShot& s) {
    if (s.m_bMoveDone) return 0;
    CommonStart(s, false);
    // Until this sub-step the shot flies straight. Then its vertical velocity is handed to
    // m_dSpeedY, m_bFlying is cleared, and the movement is finished.
    if (s.m_nStepCount >= s.m_nTurnStep) {
        s.m_dSpeedY = s.m_dVY;
        s.m_bFlying = 0;
        s.m_bMoveDone = 1;
    }
    s.m_nStepCount += 1;
    return 0;
}

}  // namespace

// Indexed by m_nFormation from the definition, so the order is part of the data's meaning. Shots
// and summons share this table.
const FormationFunc FormationMoveTable[SHOT_FORMATION_COUNT] = {SpawnStraightA, SpawnStraightB,  SpawnSpread,
                                                                 SpawnLightning, SpawnExplosion, SpawnSurround};

// Indexed by m_nMoveKind. Entries 5 and 7 are the same function, and SpawnFormationElement refers
// to kinds 3 and 6 by number, so reordering must keep them in step.
const ShotMoveFunc ShotMoveTable[SHOT_MOVE_KIND_COUNT] = {
    MoveStraight, MoveAimHero,  MoveAimNearest,  MoveAimTarget, MoveHomeHero,
    MoveHomeNearest, MoveHomeTarget, MoveHomeNearest, MoveWave,  MoveFall};

void RunShotMove(cShot& shot) {
    const int kind = shot.m_Def.m_nMoveKind;
    // A kind at or past the end of the table does nothing, and the shot keeps its velocity.
    if (kind < SHOT_MOVE_KIND_COUNT) ShotMoveTable[kind](shot);
}

void HomingStep(cShot& s, cChara* target) {
    double dvx = 0, dvy = 0;
    AimVelocity(s, target, &dvx, &dvy);
    // Without acceleration the velocity is replaced on each homing sub-step, so the shot always
    // points at the target.
    if (!s.m_bAccel) {
        s.m_dVX = dvx;
        s.m_dVY = dvy;
        return;
    }
    // With acceleration the velocity is set only on the first homing sub-step. After that only the
    // acceleration turns toward the target, and the shot swings round in a curve.
    if (s.m_nStepCount == s.m_nTurnStep) {
        s.m_dVX = dvx;
        s.m_dVY = dvy;
    }
    s.SetAccelToward(&s.m_dAccelX, &s.m_dAccelY, dvx, dvy);
}

int FormationDirection(const cEdShot& def, const cChara& shooter) {
    const bool right = shooter.m_nDir == 1;
    int d;
    // Values 0, 1, 4, 5 and 12 are modes resolved against facing or input. The others are
    // direction codes taken as they stand.
    switch (def.m_nDirection) {
    case MODE_FORWARD: d = right ? D_RIGHT : D_LEFT; break;
    case MODE_BACKWARD: d = right ? D_LEFT : D_RIGHT; break;
    case MODE_FORWARD_Y: d = right ? D_DOWN : D_UP; break;
    case MODE_BACKWARD_Y: d = right ? D_UP : D_DOWN; break;
    case MODE_INPUT: {
        // Uses the direction stored when the flow started, so changing keys during the flow does
        // not turn its later formations.
        d = FlowStartDirCode(0, shooter.m_nDir);
        break;
    }
    default: d = def.m_nDirection; break;
    }
    // Code 0 (input 9 of an old replay) has no placement rule of its own.
    if (d < D_LEFT || d == 4 || d == 5 || d > D_DOWN_RIGHT) d = D_LEFT;
    return d;
}

// Returns degrees in the formations' sense, 0 left and 90 up, for a start point x, y in stage
// coordinates. It can also overwrite e.m_dSpeed, so callers must compute velocities after it.
double CalcAimAngle(double x, double y, cChara* shooter, const cEdShot& def, cShotElement& e) {
    cChara* target = shooter->m_vTargets[def.m_nAimSlot];
    // Without a target the shot goes the way the shooter faces.
    if (!target) return shooter->m_nDir == 1 ? 180 : 0;
    const cScenePlay& play = *g_pScenePlay;
    const int cXi = DoubleToInt(play.m_ScrollX.m_dPos), cYi = DoubleToInt(play.m_ScrollY.m_dPos);
    const int tx = target->m_rcScreen[0] + (target->m_nBoxW >> 1);
    const int ty = target->m_rcScreen[1] + (target->m_nBoxH >> 1);
    // An axis counts as running while it scrolls by itself and has not reached its limit.
    auto runs = [](const cScrollAxis& a) { return a.m_dAutoSpeed != 0 && !a.m_bAtLimit; };
    // Applies when the target moves with the running scroll but the shot is not carried by it. The
    // velocity is then taken from CalcAimVelocity, which is told of neither by the plain angle
    // below.
    if (!def.m_bScrollCarry && target->m_bScrollSync && (runs(play.m_ScrollX) || runs(play.m_ScrollY))) {
        const double n = g_StageData.m_dSubSteps;
        const double speed = (def.m_nSpeed + def.m_nSpeedStep * e.m_nIndex) * 0.1 / n;
        double vx = 0, vy = 0;
        int dir = 0;
        CalcAimVelocity(&vx, &vy, &dir, target, x - cXi, y - cYi, tx, ty, speed, 0, 1, 0);
        // The velocity was computed per sub-step; multiplying by n brings it back to the scale of
        // the element's speed.
        e.m_dSpeed = std::sqrt(vx * vx + vy * vy) * n;
        return std::atan2(vy, vx) * 180 / PI + 180;
    }
    const double dx = cXi + tx - x;
    const double dy = cYi + ty - y;
    // atan2 gives 0 for right, so 180 is added to make left 0. The extra 0.5 makes the callers'
    // truncation round: a target straight to the right gives 180.5, hence 180.
    return std::atan2(dy, dx) * 180 / PI + 180 + 0.5;
}

void PlaceStraightA(cShotElement& e, const cEdShot& def, const cChara& shooter) {
    const View v = ViewOf(shooter);
    const int d = e.m_nDirection, w = e.m_nWidth, h = e.m_nHeight, N = def.m_nCount;
    // hs is half of s, taken from the parameter itself so that the centring shift matches the
    // spacing.
    const int s = def.m_nFormationParam[0] * 16, hs = def.m_nFormationParam[0] * 8;
    int px = 0, py = 0;
    SidePoint(v, d, w, h, &px, &py);
    int x = px, y = py;
    switch (d) {
    case D_UP:
    case D_DOWN:
        // A row flying up or down lies across the flight, from left to right.
        x = px - (N - 1) * (hs + (w >> 1));
        e.m_nStepX = s + w;
        e.m_nStepY = 0;
        break;
    case D_UP_LEFT:
    case D_DOWN_RIGHT:
        // The row runs from lower left to upper right, at right angles to a flight toward upper
        // left or lower right.
        x = DoubleToInt(px - k * (N - 1) * (hs + (w >> 1)));
        y = DoubleToInt(py + k * (N - 1) * (hs + (h >> 1)));
        e.m_nStepX = s + w;
        e.m_nStepY = -(s + h);
        break;
    case D_DOWN_LEFT:
    case D_UP_RIGHT:
        x = DoubleToInt(px - k * (N - 1) * (hs + (w >> 1)));
        y = DoubleToInt(py - k * (N - 1) * (hs + (h >> 1)));
        e.m_nStepX = s + w;
        e.m_nStepY = s + h;
        break;
    default:  // left and right
        // Centres the row on the side point. With 3 elements, h = 16 and a gap parameter of 1 it
        // starts 32 dots above and steps by 32, so the middle one sits on the point.
        y = py - (N - 1) * (hs + (h >> 1));
        e.m_nStepX = 0;
        e.m_nStepY = s + h;
        break;
    }
    e.m_nBaseX = x;
    e.m_nBaseY = y;
    AddOffsets(e);
    AxisVelocity(e, d);
}

// Stacks the elements upward from the shooter's feet, whatever direction they fly in.
void PlaceStraightB(cShotElement& e, const cEdShot& def, const cChara& shooter) {
    const View v = ViewOf(shooter);
    const int d = e.m_nDirection, w = e.m_nWidth, h = e.m_nHeight;
    const int s = def.m_nFormationParam[0] * 16;
    bool right = d == D_RIGHT || d == D_UP_RIGHT || d == D_DOWN_RIGHT;
    // Up and down name no side, so the facing decides where the column stands.
    if (d == D_UP || d == D_DOWN) right = shooter.m_nDir == 1;
    e.m_nBaseX = right ? v.cXi + v.R + 1 : v.cXi + v.L - w + 1;
    // Puts the element's bottom row on the shooter's: B = 131 and h = 16 give y = 116.
    e.m_nBaseY = v.cYi + v.B - h + 1;
    e.m_nStepX = 0;
    e.m_nStepY = -(s + h);
    AddOffsets(e);
    AxisVelocity(e, d);
}

void PlaceSpread(cShotElement& e, const cEdShot&, const cChara& shooter) {
    const View v = ViewOf(shooter);
    SidePoint(v, e.m_nDirection, e.m_nWidth, e.m_nHeight, &e.m_nBaseX, &e.m_nBaseY);
    // All elements leave from one point. No velocity is set here, since SpawnSpread gives each
    // element its own.
    e.m_nStepX = e.m_nStepY = 0;
    AddOffsets(e);
}

// Puts the element's centre on the shooter's centre; the velocity is left to the caller.
void PlaceCentre(cShotElement& e, const cEdShot&, const cChara& shooter) {
    const View v = ViewOf(shooter);
    e.m_nBaseX = DoubleToInt(v.L + (v.W >> 1) + v.cX - (e.m_nWidth >> 1));
    e.m_nBaseY = DoubleToInt(v.T + (v.H >> 1) + v.cY - (e.m_nHeight >> 1));
    e.m_nStepX = e.m_nStepY = 0;
    AddOffsets(e);
}

// Lines elements up from the screen edge the flight comes from, on a path through the reference's
// centre. The step runs along the flight and the row step across it.
void PlaceLightning(cShotElement& e, const cEdShot& def, const cChara&, const cChara& reference) {
    const View r = ViewOf(reference);
    const int d = e.m_nDirection, w = e.m_nWidth, h = e.m_nHeight;
    const int u = def.m_nFormationParam[0] * 16;
    const int a = def.m_nFormationParam[1];
    const int c = def.m_nFormationParam[2] * 16;
    const int ee = ((a - 1) >> 1) * c;
    // f is how far the first row lies from the middle. With c = 32, three rows give f = 32 (-32,
    // 0, 32) and four give 48 (-48, -16, 16, 48).
    const int f = a % 2 != 0 ? ee : ee + def.m_nFormationParam[2] * 8;
    const int z = g_SystemData.m_bLightningNoGap ? 0 : u;
    const double cX = r.cX, cY = r.cY;
    const int Lr = r.L, Tr = r.T, Wr = r.W, Hr = r.H;
    int x = 0, y = 0;
    int rowX = 0, rowY = 0, shiftX = 0, shiftY = 0;
    const int kc = DoubleToInt(k * c), kf = DoubleToInt(k * f);
    switch (d) {
    case D_RIGHT:
    case D_LEFT:
    default:
        // A flight to the right starts at the left edge of the screen and a flight to the left at
        // the right edge.
        x = d == D_RIGHT ? r.cXi : DoubleToInt(cX + SCREEN_WIDTH - w);
        y = r.cYi + Tr + (Hr >> 1) - (h >> 1);
        e.m_nStepX = d == D_RIGHT ? w + z : -w - z;
        e.m_nStepY = 0;
        rowY = c;
        shiftY = -f;
        break;
    case D_UP:
    case D_DOWN:
        x = r.cXi + Lr + (Wr >> 1) - (w >> 1);
        y = d == D_DOWN ? r.cYi : DoubleToInt(cY + SCREEN_HEIGHT - h);
        e.m_nStepX = 0;
        e.m_nStepY = d == D_DOWN ? h + z : -h - z;
        rowX = c;
        shiftX = -f;
        break;
    case D_UP_LEFT: {
        const int Dx = SCREEN_WIDTH - Lr - (Wr >> 1), Dy = SCREEN_HEIGHT - Tr - (Hr >> 1);
        // Follows the diagonal back from the reference's centre to the edge it meets first. With
        // 100 dots to the right edge and 200 to the bottom it starts at the right edge, 100 dots
        // below the centre less the element's height.
        if (Dx < Dy) {
            x = DoubleToInt(cX + SCREEN_WIDTH - w);
            y = DoubleToInt(cY + Tr + (Hr >> 1) + Dx - h);
        } else {
            x = DoubleToInt(cX + Lr + (Wr >> 1) + Dy - w);
            y = DoubleToInt(cY + SCREEN_HEIGHT - h);
        }
        // Each step is cut to whole dots, so a 16-dot element without a gap steps by 11 on each
        // axis, not 11.3.
        e.m_nStepX = DoubleToInt(-k * (w + z));
        e.m_nStepY = DoubleToInt(-k * (h + z));
        rowX = kc;
        rowY = -kc;
        shiftX = -kf;
        shiftY = kf;
        break;
    }
    case D_DOWN_LEFT: {
        const int Dx = SCREEN_WIDTH - Lr - (Wr >> 1), Dy = Tr + (Hr >> 1);
        // Here the path back leads to the right or the top edge.
        if (Dx < Dy) {
            x = DoubleToInt(cX + SCREEN_WIDTH - w);
            y = DoubleToInt(cY + Tr + (Hr >> 1) - Dx);
        } else {
            x = DoubleToInt(cX + Lr + (Wr >> 1) + Dy - w);
            y = DoubleToInt(cY);
        }
        e.m_nStepX = DoubleToInt(-k * (w + z));
        e.m_nStepY = DoubleToInt(k * (h + z));
        rowX = kc;
        rowY = kc;
        shiftX = -kf;
        shiftY = -kf;
        break;
    }
    case D_UP_RIGHT: {
        const int Dx = Lr + (Wr >> 1), Dy = SCREEN_HEIGHT - Tr - (Hr >> 1);
        // Here the path back leads to the left or the bottom edge.
        if (Dx < Dy) {
            x = DoubleToInt(cX);
            y = DoubleToInt(cY + Tr + (Hr >> 1) + Dx - h);
        } else {
            x = DoubleToInt(cX + Dx - Dy);
            y = DoubleToInt(cY + SCREEN_HEIGHT - h);
        }
        e.m_nStepX = DoubleToInt(k * (w + z));
        e.m_nStepY = DoubleToInt(-k * (h + z));
        rowX = kc;
        rowY = kc;
        shiftX = -kf;
        shiftY = -kf;
        break;
    }
    case D_DOWN_RIGHT: {
        const int Dx = Lr + (Wr >> 1), Dy = Tr + (Hr >> 1);
        // Here the path back leads to the left or the top edge.
        if (Dx < Dy) {
            x = DoubleToInt(cX);
            y = DoubleToInt(cY + Tr + (Hr >> 1) - Dx);
        } else {
            x = DoubleToInt(cX + Dx - Dy);
            y = DoubleToInt(cY);
        }
        e.m_nStepX = DoubleToInt(k * (w + z));
        e.m_nStepY = DoubleToInt(k * (h + z));
        rowX = kc;
        rowY = -kc;
        shiftX = -kf;
        shiftY = kf;
        break;
    }
    }
    // With fewer than two rows there is no sideways shift, and the line passes through the
    // reference itself.
    if (a >= 2) {
        x += shiftX;
        y += shiftY;
        e.m_nRowStepX = rowX;
        e.m_nRowStepY = rowY;
    } else {
        e.m_nRowStepX = e.m_nRowStepY = 0;
    }
    e.m_nBaseX = x;
    e.m_nBaseY = y;
    AddOffsets(e);
    AxisVelocity(e, d);
}

void PlaceOnCircle(cShotElement& e, const cChara& shooter, int angle) {
    const View v = ViewOf(shooter);
    const int w = e.m_nWidth, h = e.m_nHeight;
    const double t = k * ((w >> 1) + v.R - v.L - (v.W >> 1) + 1);
    const double r = k * (v.B + (h >> 1) - v.T - (v.H >> 1) + 1);
    // The offset t, r already points along a diagonal, and the 225 degrees turn it so that angle 0
    // is left. For a 32-dot box and a 16-dot element, angle 0 gives 24 dots to the left of the
    // centre and angle 90 gives 24 dots above.
    const double phi = Rad(angle + 225);
    // Offsets and steps are not applied here; the callers add them.
    e.m_nBaseX = DoubleToInt(v.L + (v.W >> 1) + v.cX + r * std::sin(phi) + t * std::cos(phi) - (w >> 1));
    e.m_nBaseY = DoubleToInt(v.T + (v.H >> 1) + v.cY + t * std::sin(phi) - r * std::cos(phi) - (h >> 1));
}

void PlaceStraightBRotated(cShotElement& e, const cEdShot& def, cChara& shooter) {
    // Supplies the base position that the aim reads. The column itself is not turned, only its
    // velocity, and all elements fly in parallel.
    PlaceStraightB(e, def, shooter);
    const int w = e.m_nWidth, h = e.m_nHeight;
    const int base = def.m_bAim ? DoubleToInt(CalcAimAngle(e.m_nBaseX + (w >> 1), e.m_nBaseY + (h >> 1), &shooter, def, e))
                                : TableAngle(e.m_nDirection);
    AngleVelocity(e, base + e.m_nAngle);
}

void PlaceLightningRotated(cShotElement& e, const cEdShot& def, const cChara& shooter, const cChara& reference) {
    PlaceLightning(e, def, shooter, reference);
    // Replaces the axis velocity set by PlaceLightning; the line of elements keeps its unturned
    // layout.
    AngleVelocity(e, TableAngle(e.m_nDirection) + e.m_nAngle);
}

void PlaceSpreadRotated(cShotElement& e, const cEdShot& def, cChara& shooter) {
    // Without m_bRotateFormation the start point stays at the side of the shooter, and SpawnSpread
    // turns only the flight.
    if (!def.m_bRotateFormation) {
        PlaceSpread(e, def, shooter);
        return;
    }
    const View v = ViewOf(shooter);
    // The element has no position yet, so the aim is taken from the shooter's centre with the
    // offsets added.
    const int base = def.m_bAim ? DoubleToInt(CalcAimAngle(v.cXi + v.L + (v.W >> 1) + e.m_nOffsetX,
                                                     v.cYi + v.T + (v.H >> 1) + e.m_nOffsetY, &shooter, def, e))
                                : TableAngle(e.m_nDirection);
    PlaceOnCircle(e, shooter, base + e.m_nAngle);
    e.m_nStepX = e.m_nStepY = 0;
    AddOffsets(e);
}

void PlaceStraightARotated(cShotElement& e, const cEdShot& def, cChara& shooter) {
    const int w = e.m_nWidth, h = e.m_nHeight;
    if (!def.m_bRotateFormation) {
        PlaceStraightA(e, def, shooter);
        const int base = def.m_bAim
                             ? DoubleToInt(CalcAimAngle(e.m_nBaseX + (w >> 1), e.m_nBaseY + (h >> 1), &shooter, def, e))
                             : TableAngle(e.m_nDirection);
        // Only the flight turns here; the row keeps the layout for its direction code.
        AngleVelocity(e, base + e.m_nAngle);
        return;
    }
    const View v = ViewOf(shooter);
    const int N = def.m_nCount;
    const int s = def.m_nFormationParam[0] * 16, hs = def.m_nFormationParam[0] * 8;
    int a = def.m_bAim ? DoubleToInt(CalcAimAngle(v.cXi + v.L + (v.W >> 1) + e.m_nOffsetX,
                                            v.cYi + v.T + (v.H >> 1) + e.m_nOffsetY, &shooter, def, e)) +
                             e.m_nAngle
                       : e.m_nAngle + TableAngle(e.m_nDirection);
    PlaceOnCircle(e, shooter, a);
    const int x = e.m_nBaseX, y = e.m_nBaseY;
    if (def.m_bAim) {
        // Aims a second time, now from the point on the circle. The first angle chose where the
        // row stands, this one gives its slant and flight.
        a = DoubleToInt(CalcAimAngle(x + (w >> 1) + e.m_nOffsetX, y + (h >> 1) + e.m_nOffsetY, &shooter, def, e)) +
            e.m_nAngle;
    }
    const double sn = std::sin(Rad(a)), cs = std::cos(Rad(a));
    // Both branches lay the same centred row across the flight and differ in the end they start
    // from: the lower end when the flight goes up or level, the upper end when it goes down. At
    // angle 0 with 3 elements, h = 16 and a gap parameter of 1, it starts 32 below and steps by
    // -32.
    if ((sn >= 0 && cs >= 0) || (sn < 0 && cs < 0)) {
        e.m_nBaseX = DoubleToInt(x - sn * (hs + (w >> 1)) * (N - 1));
        e.m_nStepX = DoubleToInt(sn * (s + w));
        e.m_nBaseY = DoubleToInt(y + cs * (hs + (h >> 1)) * (N - 1));
        e.m_nStepY = DoubleToInt(-cs * (s + h));
    } else {
        e.m_nBaseX = DoubleToInt(x + sn * (hs + (w >> 1)) * (N - 1));
        e.m_nStepX = DoubleToInt(-sn * (s + w));
        e.m_nBaseY = DoubleToInt(y - cs * (hs + (h >> 1)) * (N - 1));
        e.m_nStepY = DoubleToInt(cs * (s + h));
    }
    AddOffsets(e);
    e.m_dVX = -cs * e.m_dSpeed;
    e.m_dVY = -sn * e.m_dSpeed;
}

void SpawnFormationElement(ShotListRef*, cShotElement& e, cChara* shooter, cCmdRun* run, cEdShot& def) {
    cScenePlay* play = g_pScenePlay;
    // The element's kind comes from the running command, so without a run and its command nothing
    // is created.
    if (!play || !run || !run->m_pCmd) return;
    const int kind = run->m_pCmd->m_nKind;
    cPalette& palette = def.m_nPalette == PALETTE_CHOICE_STAGE ? StagePaletteInUse() : CommonPaletteInUse();
    switch (kind) {
    case CMD_SHOT: {
        std::unique_ptr<cShot> shot = FireShot(play->m_nNextShotId, shooter, SHOT_KIND_SHOT, def, e);
        // The pointer is taken before the move, because ownership passes to the stage while the
        // shot is still needed below.
        cShot* p = shot.get();
        play->AddShotToStage(std::move(shot));
        ++play->m_nNextShotId;
        const int move = p->m_Def.m_nMoveKind;
        // Kinds 3 and 6 are the movements that follow the shot's own m_pTarget.
        p->RegisterRefs(move == 3 || move == 6);
        break;
    }
    case CMD_SUMMON_BLOCK:
        play->SummonBlock(e.m_nX, e.m_nY, def, palette.m_vBlock[def.m_nPaletteEntry]);
        break;
    case CMD_SUMMON_CHARA: {
        // Facing is 0 or 1, and the reverse flag swaps the two.
        const int facing = def.m_bSummonReverse ? (shooter->m_nDir ? 0 : 1) : shooter->m_nDir;
        const cCharaTemplate& chara = palette.m_vChara[def.m_nPaletteEntry];
        int side = chara.m_cSide;
        if (def.m_nSummonSide == SUMMON_SIDE_SHOOTER) side = shooter->m_nSide;
        else if (def.m_nSummonSide == SUMMON_SIDE_NUMBER) side = def.m_nSide;
        // The id counter is handed over with the call and is not raised here, unlike the one for
        // shots.
        play->SummonChara(play->m_Charas, e.m_nX, e.m_nY, static_cast<uint8_t>(side), static_cast<uint8_t>(facing), def,
                          chara, play->m_nNextCharaId, shooter);
        break;
    }
    case CMD_SUMMON_ITEM:
        play->SummonItem(play->m_Placed, e.m_nX, e.m_nY, def, palette.m_vItem[def.m_nPaletteEntry],
                         play->m_nNextItemId);
        break;
    default:
        break;
    }
}

void FireShotFormation(ShotList& shots, cChara* shooter, cCmdRun* run, cEdShot* def) {
    if (!shooter || !def || !g_pScenePlay) return;
    cShotElement e;
    e.m_nWidth = e.m_nHeight = def->m_nScale * SHOT_DOTS;
    e.m_nDirection = FormationDirection(*def, *shooter);
    // Refreshes the rectangles of the shooter and both target slots before placement reads them. A
    // slot used for both purposes is refreshed once.
    RefreshIfOther(shooter);
    cChara* aim = shooter->m_vTargets[def->m_nAimSlot];
    RefreshIfOther(aim);
    if (def->m_nTargetSlot != def->m_nAimSlot) RefreshIfOther(shooter->m_vTargets[def->m_nTargetSlot]);
    if (def->m_nFormation >= SHOT_FORMATION_COUNT) return;
    const int facing = shooter->m_nDir;
    double speed = def->m_nSpeed * 0.1;
    int angle = VolleyAngle(*def, def->m_nAngle, facing);
    int range = def->m_nRange;
    int lifetime = def->m_nLifetime;
    // Fires m_nRepeat + 1 volleys, so a repeat of 0 still fires one.
    for (int i = 0; i <= def->m_nRepeat; ++i) {
        e.m_nIndex = static_cast<int16_t>(i);
        // Set anew for each volley because aiming may have overwritten the element's speed in the
        // one before.
        e.m_dSpeed = speed;
        e.m_nAngle = angle;
        e.m_nRange = range;
        e.m_nLifetime = lifetime;
        e.m_nOffsetX = def->OffsetX(i, facing);
        e.m_nOffsetY = def->OffsetY(i, facing);
        FormationMoveTable[def->m_nFormation](&shots, shooter, run, *def, e);
        speed += def->m_nSpeedStep * 0.1;
        // Built from the definition's angle rather than the previous result, so mirroring and
        // randomness do not pile up. It also runs after the last volley, so with a random range
        // one more number is drawn than there are volleys.
        angle = VolleyAngle(*def, def->m_nAngle + def->m_nAngleStep * (i + 1), facing);
        range += def->m_nRangeStep;
        lifetime += def->m_nLifetimeStep;
    }
}

void FireSword(cChara* owner, cCmdRun*, cEdShot* def, const cDbSwordFrame&) {
    cScenePlay* play = g_pScenePlay;
    if (!owner || !def || !play) return;
    // The sword step places the sword before anything reads its position.
    const cShotElement e;
    std::unique_ptr<cShot> sword = FireShot(play->m_nNextShotId, owner, SHOT_KIND_SWORD, *def, e);
    // The stage takes ownership in the next call, so the pointer is kept for registering the
    // references.
    cShot* p = sword.get();
    play->AddShotToStage(std::move(sword));
    ++play->m_nNextShotId;
    p->RegisterRefs(0);
}

namespace {

// The list and size functions are handed to Summon in pairs; both must name the same entry type,
// from which T is deduced.
CheckedVector<cBlockData>& Blocks(cPalette& p) { return p.m_vBlock; }
CheckedVector<cCharaTemplate>& Charas(cPalette& p) { return p.m_vChara; }
CheckedVector<cItemData>& Items(cPalette& p) { return p.m_vItem; }
int BlockSize(const cBlockData&) { return BLOCK_DOTS; }
// Only a character other than the hero can be summoned.
int CharaSize(const cCharaTemplate& c) { return c.m_cOperator == OPERATOR_COMPUTER ? c.m_cSize * BLOCK_DOTS : -1; }
int ItemSize(const cItemData& i) { return i.m_cSize * BLOCK_DOTS; }

}  // namespace

// The wrapper chooses the palette list and size, but the command's kind chooses what
// SpawnFormationElement creates, so the two must agree.
void SummonBlockFormation(cChara* shooter, cCmdRun* run, cEdShot* def) { Summon(shooter, run, def, Blocks, BlockSize); }
void SummonCharaFormation(cChara* shooter, cCmdRun* run, cEdShot* def) { Summon(shooter, run, def, Charas, CharaSize); }
void SummonItemFormation(cChara* shooter, cCmdRun* run, cEdShot* def) { Summon(shooter, run, def, Items, ItemSize); }

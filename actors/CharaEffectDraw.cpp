/*
 * Draws a character's cell with the effect of its kind and moves that effect on by one step. A
 * table lookup gives the routine, which picks what to read (the sheet itself or a copy on a work
 * surface), sets the blend colours and calls a replaceable primitive for the final blit. Most
 * routines draw first and step afterwards, so the current value is the one shown; the blinking
 * ones update their visibility before drawing. Copies, rotation squares and the lens share one
 * work surface, so a prepared picture must be used before the next is made.
 */
#include "actors/CharaEffectDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "actors/Chara.h"
#include "actors/GraphicSource.h"
#include "base/Helpers.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Fill.h"
#include "gfx/Palette.h"
#include "gfx/SpriteBatch.h"
#include "sysdata/SystemData.h"

cEffectPrimitives g_EffectPrimitives;

namespace {

// The work sheets when the play has not chosen one: system memory under Direct3D, so that the
// pixel effects can read what was copied there.
constexpr int SLOT_WORK_D3D = 71;
constexpr int SLOT_WORK_DD = 69;
constexpr int TRANSPARENT = 0;
constexpr int BLUR_TINT_COLOUR = 31;
constexpr int WAVE_DEGREES = 360;

bool D3D() { return lpDTCon != nullptr; }
// Compares the wanted scale with the one the sheet was prepared for. Scale 2 on a cell prepared
// for 2 needs no stretching, while scale 3 on the same cell does.
bool Scaled(const cCellDraw& c) { return c.m_nScale != c.m_nPrepared; }
int Current(const cChara& ch) { return DoubleToInt(ch.m_EffectInst.m_dValue); }
int Param(const cChara& ch, int i) { return ch.m_EffectInst.m_nParam[i]; }
// The effect advances once per call, never while paused.
int Finish(cChara& ch, int paused) { return paused ? 0 : ch.m_EffectInst.Step(); }

// The invincibility blend pair around the final blit of a routine.
class FinalBlend {
public:
    explicit FinalBlend(const cCellDraw& c) : m_bOn(c.m_bBlend && D3D()) {
        if (!m_bOn) return;
        DDSetDiffuse(c.m_dwDiffuse);
        DDSetColorOp(c.m_nColorOp);
    }
    ~FinalBlend() {
        // Only an object that set the blend resets it, so a plain draw leaves the device's colours
        // alone.
        if (!m_bOn) return;
        DDResetDiffuse();
        DDResetColorOp();
    }
    // A copy would run the destructor twice and reset the blend while the first object is still in
    // use.
    FinalBlend(const FinalBlend&) = delete;
    FinalBlend& operator=(const FinalBlend&) = delete;

private:
    bool m_bOn;
};

// What an effect reads: a surface, the cell's top-left on it, and the factor of amounts in dots.
struct Source {
    DDSURFACEDATA* s;
    int x, y;
    // On a stretched copy one original dot covers several, so amounts grow with it: 4 dots at
    // scale 3 become 12. A source already at box size uses 1.
    int k;
};

// The cell copied to the top-left of the cleared work surface, stretched to the box.
Source CopyToWork(const cCellDraw& c) {
    DDSURFACEDATA* work = CellWorkSurface();
    DDPauseSpriteBatch();
    // The copy is keyed and leaves transparent dots unwritten, so without this fill the previous
    // picture would show through them.
    DDFillRect(work, 0, 0, c.m_nW, c.m_nH, TRANSPARENT);
    // The two sizes differ here: a 32-dot cell prepared for scale 1 fills a 96-dot box at scale 3.
    // The other branch can use the box size for both because they are equal.
    if (Scaled(c)) DDBlt(work, 0, 0, c.m_nW, c.m_nH, c.m_pSurface, c.m_nSrcX, c.m_nSrcY, c.m_nCellW, c.m_nCellH, DDBLT_FLAG_KEY);
    else DDBltFast(work, 0, 0, c.m_nW, c.m_nH, c.m_pSurface, c.m_nSrcX, c.m_nSrcY, DDBLT_FLAG_KEY);
    DDResumeSpriteBatch();
    // An unscaled cell may be copied as well, only to make it readable; its amounts must then stay
    // as they are.
    return {work, 0, 0, Scaled(c) ? c.m_nScale : 1};
}

// The cell at the box size: the sheet's own cell, or its stretched copy when the scale differs.
Source BoxSource(const cCellDraw& c) {
    // Either way the result has the box size, which lets the primitives use one width and height
    // for source and target.
    if (Scaled(c)) return CopyToWork(c);
    return {c.m_pSurface, c.m_nSrcX, c.m_nSrcY, 1};
}

// The kinds that read pixels work from a copy under the hardware path (a circle always does there).
Source PixelSource(const cCellDraw& c, int kind) {
    // The kind matters only as a test for 10, the circle's place in the routine table; moving the
    // circle there means changing this number too.
    const bool copy = D3D() && (!g_SystemData.m_bSoftCharaDraw || kind == 10);
    if (copy || Scaled(c)) return CopyToWork(c);
    return {c.m_pSurface, c.m_nSrcX, c.m_nSrcY, 1};
}

void DrawPlain(DDSURFACEDATA* dst, const cCellDraw& c) {
    FinalBlend blend(c);
    if (!Scaled(c)) {
        DDBltFast(dst, c.m_nX, c.m_nY, c.m_nW, c.m_nH, c.m_pSurface, c.m_nSrcX, c.m_nSrcY, DDBLT_FLAG_KEY);
    } else {
        DDBlt(dst, c.m_nX, c.m_nY, c.m_nW, c.m_nH, c.m_pSurface, c.m_nSrcX, c.m_nSrcY, c.m_nCellW, c.m_nCellH,
              DDBLT_FLAG_KEY);
    }
}

// Blinks: the visibility flips whenever the frame counter reaches the interval; it starts hidden.
void StepBlink(cChara& ch, int paused) {
    cCharaEffectInst& e = ch.m_EffectInst;
    if (paused) return;
    // An interval of 3 flips on every third unpaused call. The lower limit makes an interval of
    // zero or less flip on each call.
    if (++e.m_nPhase >= std::max(1, Param(ch, 1))) {
        e.m_bVisible ^= 1;
        e.m_nPhase = 0;
    }
}

int KindNone(cChara&, DDSURFACEDATA* dst, const cCellDraw& c, int, int draw) {
    if (draw) DrawPlain(dst, c);
    // Never reports an end, so the plain draw leaves the effect instance as it is.
    return 0;
}

int KindSplit(cChara& ch, DDSURFACEDATA* dst, const cCellDraw& c, int paused, int draw) {
    if (draw) {
        const Source s = BoxSource(c);
        FinalBlend blend(c);
        // The value is scaled before it becomes an integer, so fractions count at larger scales:
        // 1.5 at factor 2 moves 3 dots.
        g_EffectPrimitives.split(dst, c.m_nX, c.m_nY, c.m_nW, c.m_nH, s.s, s.x, s.y,
                                 DoubleToInt(ch.m_EffectInst.m_dValue * s.k), DDBLT_FLAG_KEY);
    }
    return Finish(ch, paused);
}

int KindShutter(cChara& ch, DDSURFACEDATA* dst, const cCellDraw& c, int paused, int draw, int vertical) {
    if (draw) {
        const Source s = BoxSource(c);
        // At least one band, since the height is divided by it. The division rounds up so that the
        // strips cover the whole box: height 50 in 4 bands gives 13, and 4 times 13 reaches 52.
        const int bands = std::max(1, Param(ch, 3));
        // Both directions take the band width from the box height.
        const int strip = (c.m_nH + bands - 1) / bands;
        FinalBlend blend(c);
        g_EffectPrimitives.shutter(dst, c.m_nX, c.m_nY, c.m_nW, c.m_nH, strip,
                                   DoubleToInt(ch.m_EffectInst.m_dValue * s.k), s.s, s.x, s.y, DDBLT_FLAG_KEY,
                                   vertical);
    }
    return Finish(ch, paused);
}
int KindShutterH(cChara& ch, DDSURFACEDATA* d, const cCellDraw& c, int p, int w) { return KindShutter(ch, d, c, p, w, 0); }
int KindShutterV(cChara& ch, DDSURFACEDATA* d, const cCellDraw& c, int p, int w) { return KindShutter(ch, d, c, p, w, 1); }

int KindWave(cChara& ch, DDSURFACEDATA* dst, const cCellDraw& c, int paused, int draw, int columns) {
    cCharaEffectInst& e = ch.m_EffectInst;
    if (draw) {
        const Source s = BoxSource(c);
        FinalBlend blend(c);
        // The value and parameter 4 are amounts in dots and follow the scale of the source;
        // parameter 3 and the phase are passed on unscaled.
        g_EffectPrimitives.wave(dst, c.m_nX, c.m_nY, c.m_nW, c.m_nH, Param(ch, 3), e.m_dValue * s.k, e.m_nPhase,
                                Param(ch, 4) * s.k, s.s, s.x, s.y, DDBLT_FLAG_KEY, columns);
    }
    // The phase goes from 359 back to 0. It advances with draw clear as well, so a hidden
    // character's wave is not behind when it reappears.
    if (!paused) e.m_nPhase = (e.m_nPhase + 1) % WAVE_DEGREES;
    return Finish(ch, paused);
}
int KindWaveH(cChara& ch, DDSURFACEDATA* d, const cCellDraw& c, int p, int w) { return KindWave(ch, d, c, p, w, 0); }
int KindWaveV(cChara& ch, DDSURFACEDATA* d, const cCellDraw& c, int p, int w) { return KindWave(ch, d, c, p, w, 1); }

int KindBlink(cChara& ch, DDSURFACEDATA* dst, const cCellDraw& c, int paused, int draw) {
    // Stepping first makes a flip visible in the same call. The effect's own progress continues in
    // the hidden half too.
    StepBlink(ch, paused);
    if (draw && ch.m_EffectInst.m_bVisible) DrawPlain(dst, c);
    return Finish(ch, paused);
}

int KindRotateB(cChara& ch, DDSURFACEDATA* dst, const cCellDraw& c, int paused, int draw) {
    if (draw) {
        const Source s = BoxSource(c);
        FinalBlend blend(c);
        // The primitive takes the target by its centre and the source by its corner, with half
        // sizes as the turning point, so the picture turns about the middle of the box.
        g_EffectPrimitives.rotate(dst, c.m_nX + c.m_nW / 2, c.m_nY + c.m_nH / 2, c.m_nW, c.m_nH, c.m_nW / 2,
                                  c.m_nH / 2, Current(ch), s.s, s.x, s.y, DDBLT_FLAG_KEY);
    }
    return Finish(ch, paused);
}

int KindRotateA(cChara& ch, DDSURFACEDATA* dst, const cCellDraw& c, int paused, int draw) {
    // Only a stretched cell without Direct3D takes the longer way below; otherwise both rotation
    // kinds give the same result.
    if (D3D() || !Scaled(c)) return KindRotateB(ch, dst, c, paused, draw);
    if (draw) {
        // Turned at the prepared size, then the turned square stretched to the box's scale.
        DDSURFACEDATA* square = SquareWorkSurface();
        // A square cell that turns needs room for its diagonal: 32 dots give a side of 45, and a
        // 96-dot box gives 135.
        const int from = static_cast<int>(g_dSqrt2 * c.m_nCellW);
        const int to = static_cast<int>(g_dSqrt2 * c.m_nW);
        DDFillRect(square, 0, 0, from, from, TRANSPARENT);
        g_EffectPrimitives.rotate(square, from / 2, from / 2, c.m_nCellW, c.m_nCellH, c.m_nCellW / 2, c.m_nCellH / 2,
                                  Current(ch), c.m_pSurface, c.m_nSrcX, c.m_nSrcY, DDBLT_FLAG_KEY);
        // Both squares are centred on the box: x 100, width 96 and a side of 135 put the left edge
        // at 148 - 67 = 81.
        DDBlt(dst, c.m_nX + c.m_nW / 2 - to / 2, c.m_nY + c.m_nH / 2 - to / 2, to, to, square, 0, 0, from, from,
              DDBLT_FLAG_KEY);
    }
    return Finish(ch, paused);
}

int KindTurn(cChara& ch, DDSURFACEDATA* dst, const cCellDraw& c, int paused, int draw) {
    // A box narrower than two dots is not drawn, yet the effect steps on and can end.
    if (draw && c.m_nW >= 2) {
        FinalBlend blend(c);
        // No stretched copy is made here: the primitive receives both the box size and the
        // prepared cell size. Without a sheet for the opposite facing, the same picture serves
        // both sides.
        g_EffectPrimitives.turn(dst, c.m_nX, c.m_nY, c.m_nW, c.m_nH, c.m_pSurface, c.m_nSrcX, c.m_nSrcY,
                                c.m_pOther ? c.m_pOther : c.m_pSurface, c.m_nSrcX, c.m_nSrcY,
                                c.m_nPrepared * c.m_nBaseW, c.m_nPrepared * c.m_nBaseH, DDBLT_FLAG_KEY, Current(ch), 0);
    }
    return Finish(ch, paused);
}

int KindCircle(cChara& ch, DDSURFACEDATA* dst, const cCellDraw& c, int paused, int draw) {
    if (draw) {
        const Source s = PixelSource(c, 10);
        FinalBlend blend(c);
        // Target and source are both given by their centres with half sizes, so the source corner
        // is shifted by half the box.
        g_EffectPrimitives.circle(dst, c.m_nX + c.m_nW / 2, c.m_nY + c.m_nH / 2, c.m_nW / 2, c.m_nH / 2,
                                  DoubleToInt(ch.m_EffectInst.m_dValue * s.k), Param(ch, 3) * s.k, s.s,
                                  s.x + c.m_nW / 2, s.y + c.m_nH / 2, DDBLT_FLAG_KEY);
    }
    return Finish(ch, paused);
}

int KindEnlarge(cChara& ch, DDSURFACEDATA* dst, const cCellDraw& c, int paused, int draw) {
    if (draw) {
        const Source s = BoxSource(c);
        // A value of 32 means the normal size. At 48 an unscaled 32-dot box is drawn 48 dots wide
        // and starts 8 dots further left; a value below 32 shrinks it about the same centre.
        const double grow = ch.m_EffectInst.m_dValue - 32;
        // The stretched case takes half of the growth times the scale: a growth of 16 at scale 3
        // adds 24 dots.
        const int e = Scaled(c) ? DoubleToInt(grow * c.m_nScale) / 2 : DoubleToInt(grow);
        FinalBlend blend(c);
        DDBlt(dst, c.m_nX - e / 2, c.m_nY - e / 2, c.m_nW + e, c.m_nH + e, s.s, s.x, s.y, c.m_nW, c.m_nH,
              DDBLT_FLAG_KEY);
    }
    return Finish(ch, paused);
}

int KindLens(cChara& ch, DDSURFACEDATA* dst, const cCellDraw& c, int paused, int draw) {
    if (draw) {
        const int ox = Param(ch, 3) * c.m_nScale, oy = Param(ch, 4) * c.m_nScale;
        // Reaches from the shifted lens centre past the far corner of a square box: a 32-dot box
        // with offsets 10 and 0 gives 1.414 times 26, so 36.
        const int radius = static_cast<int>(g_dSqrt2 * (std::max(std::abs(ox), std::abs(oy)) + c.m_nW / 2));
        const int side = !D3D() && g_nDDBpp != 16 ? 2 * radius : 4 * radius;
        DDSURFACEDATA* square = SquareWorkSurface();
        // The cell sits in the middle of a cleared square, so the lens finds transparent dots, not
        // leftovers, where it reads outside the cell.
        const int left = side / 2 - c.m_nW / 2, top = side / 2 - c.m_nH / 2;
        DDPauseSpriteBatch();
        DDFillRect(square, 0, 0, side, side, TRANSPARENT);
        if (Scaled(c)) DDBlt(square, left, top, c.m_nW, c.m_nH, c.m_pSurface, c.m_nSrcX, c.m_nSrcY, c.m_nCellW, c.m_nCellH, DDBLT_FLAG_KEY);
        else DDBltFast(square, left, top, c.m_nW, c.m_nH, c.m_pSurface, c.m_nSrcX, c.m_nSrcY, DDBLT_FLAG_KEY);
        DDResumeSpriteBatch();
        const int k = Scaled(c) ? c.m_nScale : 1;
        FinalBlend blend(c);
        // The same offset is added to the centre on the target and on the square, which keeps the
        // lens over the matching part of the picture.
        g_EffectPrimitives.lens(dst, c.m_nX + c.m_nW / 2 + ox, c.m_nY + c.m_nH / 2 + oy, radius,
                                DoubleToInt(ch.m_EffectInst.m_dValue * k), square, side / 2 + ox, side / 2 + oy,
                                DDBLT_FLAG_KEY, 0, nullptr);
    }
    return Finish(ch, paused);
}

int KindTint(cChara& ch, DDSURFACEDATA* dst, const cCellDraw& c, int paused, int draw) {
    if (draw) {
        const Source s = PixelSource(c, 13);
        FinalBlend blend(c);
        // Parameter 3 selects the tint and the current value its amount; the palette and blend
        // table go along for the primitive's use.
        g_EffectPrimitives.tint(dst, c.m_nX, c.m_nY, c.m_nW, c.m_nH, s.s, s.x, s.y, DDBLT_FLAG_KEY, PaletteEntries,
                                BlendTable, Param(ch, 3), Current(ch), nullptr);
    }
    return Finish(ch, paused);
}

int KindTranslucent(cChara& ch, DDSURFACEDATA* dst, const cCellDraw& c, int paused, int draw) {
    StepBlink(ch, paused);
    // Draws in the opposite half of the cycle from the blink: half blended while the flag is
    // clear, nothing while it is set. It therefore starts out drawn.
    if (draw && !ch.m_EffectInst.m_bVisible) {
        const Source s = PixelSource(c, 14);
        FinalBlend blend(c);
        g_EffectPrimitives.blend50(dst, c.m_nX, c.m_nY, c.m_nW, c.m_nH, s.s, s.x, s.y, DDBLT_FLAG_KEY, BlendTable);
    }
    return Finish(ch, paused);
}

int KindMosaic(cChara& ch, DDSURFACEDATA* dst, const cCellDraw& c, int paused, int draw) {
    if (draw) {
        const Source s = PixelSource(c, 15);
        FinalBlend blend(c);
        g_EffectPrimitives.mosaic(dst, c.m_nX, c.m_nY, c.m_nW, c.m_nH, Current(ch), s.s, s.x, s.y, DDBLT_FLAG_KEY,
                                  nullptr);
    }
    return Finish(ch, paused);
}

int KindBlur(cChara& ch, DDSURFACEDATA* dst, const cCellDraw& c, int paused, int draw) {
    if (draw) {
        const Source s = PixelSource(c, 16);
        FinalBlend blend(c);
        // An 8-bit display has no colours to average: the picture is tinted instead.
        if (!D3D() && g_nDDBpp == 8) {
            g_EffectPrimitives.tint(dst, c.m_nX, c.m_nY, c.m_nW, c.m_nH, s.s, s.x, s.y, DDBLT_FLAG_KEY, PaletteEntries,
                                    BlendTable, BLUR_TINT_COLOUR, Current(ch), nullptr);
        } else {
            g_EffectPrimitives.mosaicAvg(dst, c.m_nX, c.m_nY, c.m_nW, c.m_nH, Current(ch), s.s, s.x, s.y,
                                         DDBLT_FLAG_KEY, nullptr);
        }
    }
    return Finish(ch, paused);
}

}  // namespace

// The position is the kind number held by the effect instance, so the order must not change. A new
// kind needs both an entry and a larger count; a count without its entry would leave a null
// routine to be called.
const CharaEffectRoutine CharaEffectDrawTable[CHARA_EFFECT_KINDS_DRAWN] = {
    KindNone,   KindSplit,   KindShutterH, KindShutterV, KindWaveH, KindWaveV,       KindBlink,  KindRotateA, KindRotateB,
    KindTurn,   KindCircle,  KindEnlarge,  KindLens,     KindTint,  KindTranslucent, KindMosaic, KindBlur,
};

CharaEffectRoutine CharaEffectRoutineOf(int kind) {
    // Checked before the table is read, so a negative or too large kind from the data draws the
    // plain cell.
    if (kind < 0 || kind >= CHARA_EFFECT_KINDS_DRAWN) return KindNone;
    return CharaEffectDrawTable[kind];
}

DDSURFACEDATA* CellWorkSurface() {
    // The play's own work sheet comes first, the fixed slots only stand in when it is null.
    // Callers share the surface returned, so its contents last only until the next one prepares a
    // picture.
    return g_pWorkSheet ? g_pWorkSheet : &SurfaceSlots[D3D() ? SLOT_WORK_D3D : SLOT_WORK_DD];
}
// The square of a turn or a lens is drawn while no cell copy is needed: one work sheet serves both.
DDSURFACEDATA* SquareWorkSurface() { return CellWorkSurface(); }

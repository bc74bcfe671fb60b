/*
 * Redraws the finished play screen transformed, with a handler chosen by the effect's kind. Init
 * turns database records into prepared instances, forward ones for ScrEffectTable and reversed
 * ones for ScrEffectTableRev; Start copies one of them into the play scene's m_ScrEffect, and with
 * an empty table it just clears the effect. RunScreenEffect then calls the handler, which draws
 * from the current state first and afterwards lets Advance and Step move that state on. Handlers
 * that transform the picture copy the back buffer to a work slot and draw it back from there. A
 * number of 0 marks that nothing runs.
 */
#include "scenes/ScreenEffect.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "actors/CharaEffectInst.h"
#include "base/Timing.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Effects.h"
#include "gfx/Fade.h"
#include "gfx/Fill.h"
#include "gfx/SpriteBatch.h"
#include "records/Database.h"
#include "scenes/ScenePlay.h"

CheckedVector<cScrEffectInst> ScrEffectTable;
CheckedVector<cScrEffectInst> ScrEffectTableRev;

namespace {

constexpr int ALPHA_OP_OPAQUE = 1;  // the copy's alpha must not thin the redrawn screen
constexpr double SQRT2 = 1.4142135623730951;

// The order matters in three places: a record's kind number indexes ScreenEffectTable, and Init
// tests the ranges BANDS_X to WAVE_Y and ROTATE to MOSAIC.
enum Kind { NONE, MOVE, SHAKE_X, SHAKE_Y, BANDS_X, BANDS_Y, WAVE_X, WAVE_Y, BLINK, ROTATE, CIRCLE, ZOOM, LENS, MOSAIC };

// For these kinds m_dValue is the time run so far, from 0 to m_nDuration; for the other drawing
// kinds it is the value that is drawn.
bool IsTimeBased(int kind) { return kind == MOVE || kind == SHAKE_X || kind == SHAKE_Y || kind == BLINK; }

// The work slot is made the first time an effect needs it; the scenes' slot loads leave it alone.
DDSURFACEDATA* ScreenCopy() {
    DDSURFACEDATA* sd = &SurfaceSlots[SLOT_SCREEN_COPY];
    // With lpDTCon the copy lives in a texture, otherwise in a DirectDraw surface, so the test
    // looks at the one in use.
    const bool made = lpDTCon ? sd->lpDT && sd->lpDT->lpTexture : sd->lpDDS && sd->lpDDS->lpSurface;
    if (!made) {
        static const int kSlot[] = {SLOT_SCREEN_COPY};
        DDReloadSurfaces(SurfaceSlots, kSlot, 1);
    }
    return sd;
}

// The first hero's centre on the screen; the screen's centre without a hero.
void HeroCentre(int* x, int* y) {
    const cHero* hero = g_pScenePlay ? g_pScenePlay->Hero() : nullptr;
    *x = hero ? hero->ScreenCentreX() : SCREEN_CENTRE_X;
    *y = hero ? hero->ScreenCentreY() : SCREEN_CENTRE_Y;
}

void CopyScreen() { DDBltFast(ScreenCopy(), 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &BackBuffer, 0, 0, 0); }

// The common start: the screen kept aside, the back buffer filled with the colour behind.
void BeginRedraw() {
    // The copy has to come before the fill, which wipes the back buffer. A caller must finish with
    // DDResetAlphaOp, or the opaque setting would stay on for later drawing.
    CopyScreen();
    DDFillRect(&BackBuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BEHIND_COLOR);
    DDSetAlphaOp(ALPHA_OP_OPAQUE);
}

// The common end: nothing advances while paused; the value kinds step between the record's values.
int Advance(cScrEffectInst& e, int pause) {
    if (pause) return 0;
    if (IsTimeBased(e.m_nKind)) return e.Step(0, e.m_nDuration, e.m_dStep);
    return e.Step(e.m_nParam[1], e.m_nParam[2], e.m_dStep);
}

int Value(const cScrEffectInst& e) { return DoubleToInt(e.m_dValue); }

// Returning 0 keeps the instance, so an effect of this kind has no end of its own and stays until
// it is replaced or stopped.
int RunNone(cScrEffectInst&, int) {
    if (lpDTCon && lpDTCon->bVirtualBackBuffer) DDSetVirtualBackBuffer(0);
    return 0;
}

int RunMove(cScrEffectInst& e, int pause) {
    // The position runs from parameters 1 and 2 to parameters 3 and 4. With X from 0 to 100 and a
    // duration of 10, the value 5 gives t = 0.5 and X = 50.
    const double t = e.m_dValue / e.m_nDuration;
    e.m_nWork[0] = DoubleToInt(e.m_nParam[1] + (e.m_nParam[3] - e.m_nParam[1]) * t);
    e.m_nWork[1] = DoubleToInt(e.m_nParam[2] + (e.m_nParam[4] - e.m_nParam[2]) * t);
    BeginRedraw();
    DDBltFast(&BackBuffer, e.m_nWork[0], e.m_nWork[1], SCREEN_WIDTH, SCREEN_HEIGHT, ScreenCopy(), 0, 0, 0);
    DDResetAlphaOp();
    return Advance(e, pause);
}

int RunShake(cScrEffectInst& e, int pause) {
    const int offset = DoubleToInt(e.m_dValue2);
    BeginRedraw();
    if (e.m_nKind == SHAKE_X) DDBltFast(&BackBuffer, offset, 0, SCREEN_WIDTH, SCREEN_HEIGHT, ScreenCopy(), 0, 0, 0);
    else DDBltFast(&BackBuffer, 0, offset, SCREEN_WIDTH, SCREEN_HEIGHT, ScreenCopy(), 0, 0, 0);
    DDResetAlphaOp();
    if (pause) return 0;
    const double amplitude = e.m_nParam[1];
    // A full swing, from 0 to +amplitude, to -amplitude and back to 0, covers four amplitudes, and
    // parameter 2 counts the swings in the duration. Amplitude 8 with 3 swings makes a path of 96
    // dots, spread evenly over the frames.
    const double speed = 4.0 * amplitude * e.m_nParam[2] / (e.m_nDuration * static_cast<double>(FRAMES_PER_TENTH));
    if (e.m_nWork[0] == 0) {
        e.m_dValue2 += speed;
        // The offset is cut to the amplitude before it turns round, so a large step can't push the
        // picture further out.
        if (e.m_dValue2 > amplitude) {
            e.m_dValue2 = amplitude;
            e.m_nWork[0] = 1;
        }
    } else {
        e.m_dValue2 -= speed;
        if (e.m_dValue2 < -amplitude) {
            e.m_dValue2 = -amplitude;
            e.m_nWork[0] = 0;
        }
    }
    return Advance(e, pause);
}

int RunBands(cScrEffectInst& e, int pause) {
    const bool vertical = e.m_nKind == BANDS_Y;
    // A damaged record can hold no division count at all: one band then.
    const int count = std::max(1, e.m_nParam[3]);
    const int length = vertical ? SCREEN_WIDTH : SCREEN_HEIGHT;
    // Rounded up so that the bands cover the whole length: 100 dots in 3 bands give (100 + 2) / 3
    // = 34, where 33 would leave one dot over.
    const int band = (length + count - 1) / count;
    BeginRedraw();
    DDShutterBlt(&BackBuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, band, Value(e), ScreenCopy(), 0, 0, 0, vertical ? 1 : 0);
    DDResetAlphaOp();
    return Advance(e, pause);
}

int RunWave(cScrEffectInst& e, int pause) {
    BeginRedraw();
    DDWaveBlt(&BackBuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, e.m_nParam[3], e.m_dValue, e.m_nWork[0], e.m_nParam[4], ScreenCopy(), 0, 0, 0,
              e.m_nKind == WAVE_Y ? 1 : 0);
    DDResetAlphaOp();
    // The phase goes round from 0 to 359, one per unpaused frame, independently of m_dValue, which
    // Advance moves between the record's values.
    if (!pause) e.m_nWork[0] = (e.m_nWork[0] + 1) % 360;
    return Advance(e, pause);
}

int RunBlink(cScrEffectInst& e, int pause) {
    int& counter = e.m_nWork[0];
    int& shown = e.m_nWork[1];
    // Hiding is done by drawing both backgrounds over the finished picture. The work values start
    // at 0, so the effect begins hidden.
    if (!shown && g_pScenePlay) {
        g_pScenePlay->DrawBackgrounds(&BackBuffer, 0);
        g_pScenePlay->DrawBackgrounds(&BackBuffer, 1);
    }
    // The switch comes after the drawing, so it shows from the next frame on.
    if (counter >= e.m_nParam[1]) {
        counter = 0;
        shown = !shown;
    }
    if (!pause) ++counter;
    return Advance(e, pause);
}

int RunRotate(cScrEffectInst& e, int pause) {
    BeginRedraw();
    DDRotateBlt(&BackBuffer, SCREEN_CENTRE_X, SCREEN_CENTRE_Y, SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_CENTRE_X, SCREEN_CENTRE_Y,
                Value(e), ScreenCopy(), 0, 0, 0);
    DDResetAlphaOp();
    return Advance(e, pause);
}

int RunCircle(cScrEffectInst& e, int pause) {
    int cx, cy;
    HeroCentre(&cx, &cy);
    BeginRedraw();
    DDCircleBlt(&BackBuffer, cx, cy, SCREEN_WIDTH, SCREEN_HEIGHT, Value(e), e.m_nParam[3], ScreenCopy(), cx, cy, 0);
    DDResetAlphaOp();
    return Advance(e, pause);
}

int RunZoom(cScrEffectInst& e, int pause) {
    // The value is the width the whole picture would take: SCREEN_WIDTH gives z = 1, and twice
    // that gives z = 2, where half the width and half the height fill the screen.
    const double z = e.m_dValue / SCREEN_WIDTH;
    CopyScreen();
    DDSetAlphaOp(ALPHA_OP_OPAQUE);
    if (z >= 1) {
        int cx, cy;
        HeroCentre(&cx, &cy);
        const int sw = DoubleToInt(SCREEN_WIDTH / z), sh = DoubleToInt(SCREEN_HEIGHT / z);
        // The source rectangle is kept inside the copy, so near a screen edge the hero is no
        // longer in the middle of the zoomed picture.
        const int sx = std::clamp(cx - sw / 2, 0, SCREEN_WIDTH - sw);
        const int sy = std::clamp(cy - sh / 2, 0, SCREEN_HEIGHT - sh);
        DDBlt(&BackBuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, ScreenCopy(), sx, sy, sw, sh, 0);
    } else {
        DDFillRect(&BackBuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BEHIND_COLOR);
        const int dw = DoubleToInt(SCREEN_WIDTH * z), dh = DoubleToInt(SCREEN_HEIGHT * z);
        // A value close to 0 can round to an empty rectangle; then just the colour behind is left.
        if (dw > 0 && dh > 0) DDBlt(&BackBuffer, (SCREEN_WIDTH - dw) / 2, (SCREEN_HEIGHT - dh) / 2, dw, dh, ScreenCopy(), 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0);
    }
    DDResetAlphaOp();
    return Advance(e, pause);
}

int RunLens(cScrEffectInst& e, int pause) {
    int cx, cy;
    HeroCentre(&cx, &cy);
    cx += e.m_nParam[3];
    cy += e.m_nParam[4];
    // The distance to the farthest edge times the root of 2 reaches at least to the farthest
    // corner. On a 640 × 480 screen the centre (320, 240) gives 320 and a radius of about 452,
    // while the corners are 400 away.
    const int far = std::max(std::max(cx, SCREEN_WIDTH - cx), std::max(cy, SCREEN_HEIGHT - cy));
    const int radius = DoubleToInt(SQRT2 * far);
    BeginRedraw();
    DDLensBlt(&BackBuffer, cx, cy, radius, Value(e), ScreenCopy(), cx, cy, 0, 0, nullptr);
    DDResetAlphaOp();
    return Advance(e, pause);
}

int RunMosaic(cScrEffectInst& e, int pause) {
    BeginRedraw();
    DDMosaicBlt(&BackBuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, Value(e), ScreenCopy(), 0, 0, 0, nullptr);
    DDResetAlphaOp();
    return Advance(e, pause);
}

using ScreenEffectHandler = int (*)(cScrEffectInst&, int);
// Indexed by Kind. The shake, band and wave handlers stand for two kinds each and read m_nKind to
// tell the axis.
const ScreenEffectHandler ScreenEffectTable[SCR_EFFECT_KIND_COUNT] = {
    RunNone, RunMove, RunShake, RunShake, RunBands, RunBands, RunWave,
    RunWave, RunBlink, RunRotate, RunCircle, RunZoom, RunLens, RunMosaic,
};

}  // namespace

void cScrEffectInst::Init(int index, int variant) {
    // The record is held by reference and the swaps stay in the database, so a second Init with
    // variant 1 for the same index would turn its values forward again.
    cDbScrEffect& record = variant ? g_Database.m_vScrEffectRev[index] : g_Database.m_vScrEffect[index];
    int* p = record.m_nParam;
    if (variant) {
        if (record.m_nKind == MOVE) {
            std::swap(p[1], p[3]);
            std::swap(p[2], p[4]);
        } else if ((record.m_nKind >= BANDS_X && record.m_nKind <= WAVE_Y) ||
                   (record.m_nKind >= ROTATE && record.m_nKind <= MOSAIC)) {
            std::swap(p[1], p[2]);
        }
    }
    *this = cScrEffectInst();
    m_nNumber = static_cast<int16_t>(index);
    m_nKind = record.m_nKind;
    for (int i = 0; i < 5; ++i) m_nParam[i] = p[i];
    m_nDirection = variant ? 1 : 0;
    m_nDuration = EffectDuration(p[0]);
    if (m_nKind == NONE) return;
    if (IsTimeBased(m_nKind)) {
        if (m_nKind == MOVE) {
            m_nWork[0] = p[1];
            m_nWork[1] = p[2];
        }
        m_dStep = 1.0 / FRAMES_PER_TENTH;
        return;
    }
    m_dValue = p[1];
    // The distance is spread over the frames of the duration and is kept positive, since Step
    // finds the direction from the two ends. From 0 to 60 in 5 tenths, each tenth adds 12.
    m_dStep = std::fabs(static_cast<double>(p[2]) - p[1]) / (m_nDuration * static_cast<double>(FRAMES_PER_TENTH));
    // Equal ends would give a step of 0 and a value that never passes the end, so such an effect
    // counts elapsed time instead.
    if (p[1] == p[2]) {
        m_bTimeOnly = 1;
        m_dStep = 1.0 / FRAMES_PER_TENTH;
    }
}

void cScrEffectInst::Start(int index, int mode, int repeat) {
    // Mode 2 also begins with the forward table; Step changes over to the reversed one later.
    const CheckedVector<cScrEffectInst>& table = mode == 1 ? ScrEffectTableRev : ScrEffectTable;
    if (index == 0 || table.empty()) {
        Clear();
        return;
    }
    *this = table[static_cast<int16_t>(index)];
    m_nMode = mode;
    m_bLoop = repeat;
}

void cScrEffectInst::Restart() {
    // The table copy below overwrites all fields and so resets the progress; what must survive is
    // saved first.
    const int16_t number = m_nNumber;
    const int mode = m_nMode, loop = m_bLoop, direction = m_nDirection;
    *this = (direction ? ScrEffectTableRev : ScrEffectTable)[number];
    m_nMode = mode;
    m_bLoop = loop;
    m_nDirection = direction;
}

int cScrEffectInst::Step(double start, double end, double step) {
    bool running;
    if (m_bTimeOnly) {
        m_dElapsed += step;
        running = m_dElapsed <= m_nDuration;
    } else if (end < start) {
        m_dValue -= step;
        running = m_dValue >= end;
    } else {
        m_dValue += step;
        running = m_dValue <= end;
    }
    if (running) return 0;
    // Mode 2 gets its backward pass even without a loop: the forward pass ends with direction 0
    // and restarts reversed, and the next end has direction 1 and returns 1. With a loop the two
    // passes alternate.
    if (!m_bLoop && !(m_nMode == 2 && m_nDirection == 0)) return 1;
    if (m_nMode == 2) m_nDirection = 1 - m_nDirection;
    Restart();
    return 0;
}

void RunScreenEffect(int pause) {
    if (!g_pScenePlay) return;
    cScrEffectInst& e = g_pScenePlay->m_ScrEffect;
    if (e.m_nNumber == 0) return;
    // A damaged record's kind outside the table changes nothing on the screen, like kind 0.
    const int kind = e.m_nKind >= 0 && e.m_nKind < SCR_EFFECT_KIND_COUNT ? e.m_nKind : NONE;
    if (ScreenEffectTable[kind](e, pause) != 1) return;
    // Clearing the number is enough to end the run, because RunScreenEffect and
    // ScreenEffectRunning test just that.
    e.m_nNumber = 0;
    DDSetVirtualBackBuffer(0);
}

void StartScreenEffect(int n, int mode, int repeat) {
    if (!g_pScenePlay) return;
    g_pScenePlay->m_ScrEffect.Start(n, mode, repeat);
    if (g_pScenePlay->m_ScrEffect.m_nNumber == 0 && lpDTCon && lpDTCon->bVirtualBackBuffer) DDSetVirtualBackBuffer(0);
}

void StopScreenEffect(cScrEffectInst& effect) {
    effect.Clear();
    if (lpDTCon && lpDTCon->bVirtualBackBuffer) DDSetVirtualBackBuffer(0);
}

int ScreenEffectRunning() { return g_pScenePlay && g_pScenePlay->m_ScrEffect.m_nNumber != 0; }

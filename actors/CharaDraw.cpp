// Drawing of one character for one frame: the anime list picks the cell, the character effect draws
// it, the mark and the gauges go over it; and the range display of distance conditions.
#include "actors/CharaDraw.h"

#include <climits>

#include "actors/Chara.h"
#include "actors/CharaEffectDraw.h"
#include "actors/GraphicSource.h"
#include "app/App.h"
#include "app/SceneManager.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Fill.h"
#include "records/BlockData.h"
#include "records/Cond.h"
#include "records/Database.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SystemData.h"

namespace {

constexpr int GAUGE_WIDTH = 50;
constexpr int GAUGE_HEIGHT = 2;
constexpr int GAUGE_TALL_SHEET = 208;
constexpr int GAUGE_LAST_FRAMES = 60;
constexpr int RANGE_COLOUR_FIRST = 208;
constexpr int RANGE_COLOURS = 8;
constexpr int RANGE_COUNTER_WRAP = 32;
constexpr int RANGE_CIRCLE_LIMIT = 64;

// True when colour cycling is left to the palette: an 8-bit display without Direct3D and with
// palette animation switched on. Range drawing then neither advances its counter nor adds it to
// the colour.
bool SteadyPalette() { return !lpDTCon && g_nDDBpp == 8 && g_SystemData.m_bPaletteAnim; }

// A pattern without entries yields cell 0 and its current value is not asked for.
int PatternValue(const cAnimPattern& a) { return a.PatternCount() ? a.CurrentValue() : 0; }

// The cell, its sheets and the screen rectangle of the character as drawn now.
cCellDraw CellOf(cChara& c) {
    cCellDraw d;
    cGraphicSource src;
    MakeGraphicSource(src, SOURCE_FACING, c.m_Def.m_cGraphicKind, c.m_nGraphic, c.m_Def.m_sGraphicColumn, &c,
                      c.GetCell());
    d.m_pSurface = src.m_pSurface;
    d.m_pOther = src.m_pOtherSurface;
    d.m_nSrcX = src.m_nX;
    d.m_nSrcY = src.m_nY;
    // A source cell measures the base box times this factor. With a 32-dot base box, a cell
    // prepared for scale 2 is read as 64 dots; a graphic that is not animated is always read at
    // scale 1.
    d.m_nPrepared = src.m_bAnimated ? src.m_nFrames : 1;
    d.m_nScale = c.m_Def.m_cSize < 1 ? 1 : c.m_Def.m_cSize;
    d.m_nBaseW = c.m_nBaseBoxW;
    d.m_nBaseH = c.m_nBaseBoxH;
    d.m_nCellW = c.m_nBaseBoxW * d.m_nPrepared;
    d.m_nCellH = c.m_nBaseBoxH * d.m_nPrepared;
    // The rectangle is taken as it stands, so the caller must have updated it, and applied any
    // fixed position, before the cell is built.
    d.m_nX = c.m_rcScreen[0];
    d.m_nY = c.m_rcScreen[1];
    d.m_nW = c.m_nBoxW;
    d.m_nH = c.m_nBoxH;
    const int style = c.m_Def.m_cInvincible;
    // The upper bound keeps the index inside the colour table, and style 0 means no blend. With
    // the switch off the defaults stay, so the character is drawn in its own colours.
    if (style > 0 && style < FLASH_COLORS && g_SystemData.m_bSwitch287) {
        d.m_bBlend = 1;
        d.m_dwDiffuse = FlashColorTable[style].dwDiffuse;
        d.m_nColorOp = FlashColorTable[style].nColorOp;
    }
    return d;
}

// The character's effect through its routine; the effect number is cleared when it ends.
int RunEffect(cChara& c, DDSURFACEDATA* target, int paused, int draw) {
    cCharaEffectInst& e = c.m_EffectInst;
    // Without an effect number the kind falls to 0, the plain draw, so a character with no effect
    // takes the same path.
    const int kind = e.m_nNumber ? e.m_nKind : 0;
    // A call that only steps passes an empty cell and saves the graphic lookup.
    const cCellDraw cell = draw ? CellOf(c) : cCellDraw();
    if (!CharaEffectRoutineOf(kind)(c, target, cell, paused, draw)) return 0;
    // Clearing waits until the routine has reported its end, so the last step is still drawn with
    // the effect; the next call draws plainly.
    e.Clear();
    return 1;
}

// Paints three strips over each other: the empty gauge, the filled length, then the part that is
// changing. With count clear the gauge is drawn but its timer and change stand still, as a pause
// needs.
void DrawGauge(cChara& c, DDSURFACEDATA* target, cGauge& g, int sp, int count) {
    if (g.m_nTimer <= 0 || c.m_bDead) return;
    DDSURFACEDATA* sheet = &SurfaceSlots[SLOT_ACCESSORY];
    int base, step;
    GaugeRows(sheet->nHeight, &base, &step);
    const int sx = sp ? 64 : 0;
    // Centres the gauge on the box: a 32-dot box at x 100 gives 100 + 16 - 25 = 91. The HP gauge
    // starts 3 dots above the box and the SP gauge 7, which leaves two free rows between them.
    const int x = c.m_rcScreen[0] + c.m_nBoxW / 2 - GAUGE_WIDTH / 2;
    const int y = c.m_rcScreen[1] - (sp ? 7 : 3);
    const int value = sp ? c.m_nSp : c.m_nHp;
    const int maximum = sp ? c.m_Def.m_nMaxSp : c.m_Def.m_nMaxHp;
    const int low = g_SystemData.IsStatusLow(sp ? STATUS_ITEM_SP : STATUS_ITEM_HP, value, maximum);
    DDBltFast(target, x, y, GAUGE_WIDTH, GAUGE_HEIGHT, sheet, sx, base, DDBLT_FLAG_KEY);
    DDBltFast(target, x, y, g.m_nLength, GAUGE_HEIGHT, sheet, sx, base + (low ? 2 : 1) * step, DDBLT_FLAG_KEY);
    const int change = static_cast<int>(g.m_dChange);
    const int width = change < 0 ? -change : change;
    // The changing part lies on either side of the bar's end. With a length of 30, a change of 10
    // covers dots 20 to 29 of the bar, while a change of -10 covers dots 30 to 39 beyond it.
    if (g.m_dChange >= 0) {
        DDBltFast(target, x + g.m_nLength - width, y, width, GAUGE_HEIGHT, sheet, sx, base + 4 * step, DDBLT_FLAG_KEY);
    } else {
        DDBltFast(target, x + g.m_nLength, y, width, GAUGE_HEIGHT, sheet, sx, base + 3 * step, DDBLT_FLAG_KEY);
    }
    if (!count) return;
    // The change moves by its per-frame amount until the timer falls below 60, then is set to
    // exactly 0, so the last frames show the settled bar and no rounding remainder is left over.
    if (--g.m_nTimer < GAUGE_LAST_FRAMES) g.m_dChange = 0;
    else g.m_dChange -= g.m_dChangePerFrame;
}

void DrawRangeConds(DDSURFACEDATA* target, cChara& c, const CheckedVector<cCond>& conds, int counter) {
    for (const cCond& cond : conds) {
        if (cond.m_nKind != COND_DISTANCE) continue;
        const int display = RangeDisplay(cond);
        if (!(display == 1 || (display == 2 && g_bTestPlay))) continue;
        // The rectangle of a character that is not present is recomputed before lines are placed
        // from it. Without the refresh switch its condition is skipped.
        if (!c.m_bPresent) {
            if (!RangeRefresh(cond)) continue;
            c.UpdateScreenRect();
        }
        if ((c.m_bHidden || c.m_Def.m_cTransparent) && !RangeWhileHidden(cond)) continue;
        DrawDistanceRange(target, c, cond, counter);
    }
}

}  // namespace

void GaugeRows(int sheetHeight, int* base, int* step) {
    // A sheet of exactly 208 rows still counts as the short one. The tall layout puts its five
    // strips at rows 208, 210, 212, 214 and 216, the short one at 128, 144, 160, 176 and 192.
    const bool tall = sheetHeight > GAUGE_TALL_SHEET;
    *base = tall ? GAUGE_TALL_SHEET : 128;
    *step = tall ? 2 : 16;
}

// Advances the character's own pattern and the listed ones, then chooses whose value becomes the
// base cell. The choice is made while paused too, so entries added or removed during a pause still
// take effect.
int cChara::UpdateAnimes(int pause) {
    if (!pause) {
        // The character's own pattern runs on even while a listed one covers it.
        m_Anim.Advance();
        for (auto it = m_lstAnimes.begin(); it != m_lstAnimes.end();) {
            if (it->m_bPaused) {
                ++it;
                continue;
            }
            // A pattern without frames cannot give a cell, so its entry is dropped. The iterator
            // then already stands on the next entry and must not be advanced again.
            if (it->m_Anim.Advance() == ANIM_NO_FRAMES) {
                it = m_lstAnimes.erase(it);
                continue;
            }
            // The count goes on below zero and the entry stays in the list; the choice below
            // relies on these negative values to tell how long ago a cue ran out.
            --it->m_nRemaining;
            ++it;
        }
    }
    // The newest cue that still runs wins; once cues have run out, the one nearest its end.
    int best = INT_MAX;
    const cAnimeEntry* chosen = nullptr;
    bool expired = false;
    for (const cAnimeEntry& e : m_lstAnimes) {
        if (e.m_bPaused) continue;
        const int t = e.m_nRemaining;
        if (expired) {
            if (t <= 0 && best <= 0 && t > best) {
                chosen = &e;
                best = t;
            }
        } else if (e.m_bCue) {
            // Running cues compete for the smallest count, so 8 followed by 5 picks 5. Once the
            // chosen count is zero or less, a second run-out cue turns the comparison round: -4
            // followed by -1 picks -1.
            if (t <= 0 && best <= 0) {
                chosen = &e;
                expired = true;
                best = t;
            } else if (t < best) {
                chosen = &e;
                best = t;
            }
        } else if (!chosen) {
            // An entry that is not a cue is only a stopgap: the first one is kept, and because the
            // best count is untouched a later cue still replaces it.
            chosen = &e;
        }
    }
    m_nBaseCell = chosen ? PatternValue(chosen->m_Anim) : PatternValue(m_Anim);
    return m_nBaseCell;
}

// Builds on the base cell left by the last UpdateAnimes. The offsets add up: base cell 3 with
// offset A of 8 and offset C of 16 gives 27 when both flags are set.
int cChara::GetCell() {
    const auto& sets = g_Database.m_vAnimeSet;
    int cell = m_nBaseCell;
    // A damaged set number was reported when the set was taken; it adds nothing here.
    if (m_Def.m_sAnimeSet < 0 || m_Def.m_sAnimeSet >= static_cast<int>(sets.size())) return cell;
    const cDbAnimeSet& set = sets[m_Def.m_sAnimeSet];
    if (m_Def.m_cFlying) cell += set.m_nCellOffsetA;
    if (m_Def.m_cBlockChara) cell += set.m_nCellOffsetB;
    if (m_Def.m_cInvincible) cell += set.m_nCellOffsetC;
    return cell;
}

void cChara::Draw(DDSURFACEDATA* target, int paused) {
    // Must come first, since the cell drawn below is derived from the base cell set here. It also
    // keeps the patterns of hidden characters moving.
    UpdateAnimes(paused);
    if (m_bHidden || m_Def.m_cTransparent) {
        // The effect of a hidden character still runs out in its normal time.
        StepCharaEffect(paused);
        return;
    }
    UpdateScreenRect();
    // A fixed position replaces the computed one on its own axis and has to be in place before the
    // effect reads the rectangle. The far edge is inclusive: x 100 with a 32-dot box ends at 131.
    if (m_bFixScreenX) {
        m_rcScreen[0] = m_nFixScreenX;
        m_rcScreen[2] = m_nFixScreenX + m_nBoxW - 1;
    }
    if (m_bFixScreenY) {
        m_rcScreen[1] = m_nFixScreenY;
        m_rcScreen[3] = m_nFixScreenY + m_nBoxH - 1;
    }
    RunEffect(*this, target, paused, 1);
    if (m_Def.m_cAttrE != 1) return;
    const int n = m_Def.m_sEmblemNo;
    // Cells are numbered down each column, so the quotient gives the column and the remainder the
    // row. The mark goes on after the effect, unaltered by it.
    const int mx = (n / CELLS_PER_COLUMN) * CELL_DOTS, my = (n % CELLS_PER_COLUMN) * CELL_DOTS;
    if (m_Def.m_cSize <= 1) {
        DDBltFast(target, m_rcScreen[0], m_rcScreen[1], CELL_DOTS, CELL_DOTS, &SurfaceSlots[SLOT_MARK], mx, my, DDBLT_FLAG_KEY);
    } else {
        // The sheets are selected before the mark sheet pointer is read; if it is null the mark is
        // left out.
        SelectObjectSheets();
        if (g_pMarkSheet) {
            DDBlt(target, m_rcScreen[0], m_rcScreen[1], m_nBoxW, m_nBoxH, g_pMarkSheet, mx, my, m_nBaseBoxW,
                  m_nBaseBoxH, DDBLT_FLAG_KEY);
        }
    }
}

// Returns 1 when nothing more is to be shown. Other kinds finish at once without an effect, or
// when theirs ends. The hero returns 0 even on the call that ends the effect, and then waits while
// unpaused frames are counted: at a rate of 60, counting from 0, the 61st returns 1.
int cChara::DrawCharaEffect(DDSURFACEDATA* target, int paused) {
    const int draw = !(m_bHidden || m_Def.m_cTransparent);
    if (m_nKind != KIND_HERO) {
        if (!m_EffectInst.m_nNumber) return 1;
        return RunEffect(*this, target, paused, draw);
    }
    if (m_EffectInst.m_nNumber) {
        RunEffect(*this, target, paused, draw);
        return 0;
    }
    if (!paused) ++m_nDeathFrame;
    return m_nDeathFrame > g_SceneManager.m_nFrameRate ? 1 : 0;
}

int cChara::StepCharaEffect(int paused) {
    if (!m_EffectInst.m_nNumber) return 0;
    // The null target is never touched, because the routines draw nothing with draw clear.
    return RunEffect(*this, nullptr, paused, 0);
}

void cChara::DrawHpGauge(DDSURFACEDATA* target, int bCount) { DrawGauge(*this, target, m_HpGauge, 0, bCount); }
void cChara::DrawSpGauge(DDSURFACEDATA* target, int bCount) { DrawGauge(*this, target, m_SpGauge, 1, bCount); }

uint8_t RangeDisplay(const cCond& cond) { return cond.m_nLeftItem; }
uint8_t RangeColour(const cCond& cond) { return cond.m_nLeftSource; }
uint8_t RangeRefresh(const cCond& cond) { return cond.m_nRightSource; }
uint8_t RangeWhileHidden(const cCond& cond) { return cond.m_nRightObj; }

void DrawDistanceRanges(DDSURFACEDATA* target, int& counter) {
    // The counter runs from 0 to 31 and moves on once per call, even when there is no play to
    // draw.
    if (!SteadyPalette()) counter = (counter + 1) % RANGE_COUNTER_WRAP;
    if (!g_pScenePlay) return;
    DDBeginRectBatch();
    for (auto& layer : g_pScenePlay->m_ZLayers) {
        for (cChara* c : layer) {
            if (!c || c->m_bDead || !c->IsInView()) continue;
            const cCharaTemplate& d = c->m_Def;
            // Conditions that count only once stop being shown after they have passed; the
            // character and each of its flows carry their own switch for this.
            if (!(d.m_cCondOnce && c->m_bCondPassed)) DrawRangeConds(target, *c, d.m_vCond, counter);
            for (const cFlowRun& run : c->m_vFlowRuns) {
                if (!run.m_pFlow || (run.m_pFlow->m_bCondOnce && c->m_bCondPassed)) continue;
                DrawRangeConds(target, *c, run.m_pFlow->m_vCond, counter);
            }
        }
    }
    DDFlushRectBatch();
}

void DrawDistanceRange(DDSURFACEDATA* target, cChara& c, const cCond& cond, int counter) {
    // The distance is kept as 16-dot units plus single dots: 3 and 5 give 53.
    const int r = cond.m_nConst * 16 + cond.m_nRightVar;
    // Each colour index owns four neighbouring palette entries, and the counter moves through them
    // every eight frames. Index 2 at counter 17 gives 208 + 8 + 2 = 218; the highest result is
    // 239.
    int colour = RANGE_COLOUR_FIRST + 4 * (RangeColour(cond) % RANGE_COLOURS);
    if (!SteadyPalette()) colour += counter / 8;
    const int left = c.m_rcScreen[0], top = c.m_rcScreen[1], right = c.m_rcScreen[2], bottom = c.m_rcScreen[3];
    const int cx = left + c.m_nBoxW / 2, cy = top + c.m_nBoxH / 2;
    const bool facingLeft = c.m_nDir == 0;
    // A side that is reached gets its line r dots from the box edge; the other line stays at the
    // box centre. Shape 1 facing left therefore draws at left - r and at the centre.
    auto vertical = [&](bool reachLeft, bool reachRight) {
        DDFillRect(target, reachLeft ? left - r : cx, 0, 1, SCREEN_HEIGHT, colour);
        DDFillRect(target, reachRight ? right + r : cx, 0, 1, SCREEN_HEIGHT, colour);
    };
    auto horizontal = [&](bool reachUp, bool reachDown) {
        DDFillRect(target, 0, reachUp ? top - r : cy, SCREEN_WIDTH, 1, colour);
        DDFillRect(target, 0, reachDown ? bottom + r : cy, SCREEN_WIDTH, 1, colour);
    };
    switch (cond.m_nDistShape) {
    case 0: vertical(true, true); break;
    case 1: vertical(facingLeft, !facingLeft); break;
    case 2: vertical(!facingLeft, facingLeft); break;
    case 3: horizontal(true, true); break;
    case 4: horizontal(facingLeft, !facingLeft); break;
    case 5: horizontal(!facingLeft, facingLeft); break;
    case 6:
        if (r > RANGE_CIRCLE_LIMIT && !lpDTCon) {
            // The software circle would be slow at that size: drawn small and stretched.
            DDSURFACEDATA* work = CellWorkSurface();
            const int side = 2 * RANGE_CIRCLE_LIMIT + 1;
            // The work surface is shared with the character effects, so the square is cleared of
            // earlier pixels before the circle is drawn.
            DDFillRect(work, 0, 0, side, side, 0);
            DDCircle(work, RANGE_CIRCLE_LIMIT, RANGE_CIRCLE_LIMIT, RANGE_CIRCLE_LIMIT, colour);
            DDBlt(target, cx - r, cy - r, 2 * r, 2 * r, work, 0, 0, side, side, DDBLT_FLAG_KEY);
        } else {
            DDCircle(target, cx, cy, r, colour);
        }
        break;
    default:
        break;
    }
}

void cBlockData::DrawTile(DDSURFACEDATA* target, int x, int y) const {
    cGraphicSource src;
    MakeGraphicSource(src, 0, m_cGraphicKind, m_sGraphic, m_sGraphicColumn, nullptr, 0);
    // A tile without a surface is skipped, but its overlay is still drawn.
    if (src.m_pSurface) DDBltFast(target, x, y, CELL_DOTS, CELL_DOTS, src.m_pSurface, src.m_nX, src.m_nY, DDBLT_FLAG_KEY);
    if (m_cOverlay != 1) return;
    const int n = m_sOverlayCell;
    DDBltFast(target, x, y, CELL_DOTS, CELL_DOTS, &SurfaceSlots[SLOT_MARK], (n / CELLS_PER_COLUMN) * CELL_DOTS,
              (n % CELLS_PER_COLUMN) * CELL_DOTS, DDBLT_FLAG_KEY);
}

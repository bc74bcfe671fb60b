// One frame of the running stage on the back buffer, back to front: background layers, map blocks,
// pictures and effects, the hero, placed objects, characters and shots by Z layer, the front
// layers, message windows, the screen effect, the status bar, the time, the hint and the screen
// colour. Drawing also ends the death displays: the hero's (the miss) and each character's.
#include "scenes/PlayDraw.h"

#include <algorithm>

#include "actors/CharaDraw.h"
#include "app/App.h"
#include "app/SceneManager.h"
#include "base/Helpers.h"
#include "base/StrUtil.h"
#include "base/Timing.h"
#include "gfx/Blit.h"
#include "gfx/DirectDraw.h"
#include "gfx/Display.h"
#include "gfx/Effects.h"
#include "gfx/Fill.h"
#include "gfx/Font.h"
#include "gfx/Palette.h"
#include "gfx/SpriteBatch.h"
#include "records/BlockData.h"
#include "records/StageData.h"
#include "scenes/ScenePlay.h"
#include "scenes/StageImages.h"
#include "scenes/StatusBar.h"
#include "sysdata/SystemData.h"

namespace {

// A view that does not start on a block boundary shows part of one more block.
constexpr int VIEW_ROWS = VIEW_BLOCKS_Y + 1, VIEW_COLS = VIEW_BLOCKS_X + 1;
constexpr int NO_LAYER_COLOUR = 16;
constexpr int MAX_TILES = 1000;
// The object sheets: blocks, characters and their copies, shots, items, marks; the block work sheets.
constexpr int SLOT_LAST_SHEET = 44;
constexpr int TIME_X = 272, TIME_Y = 24, TIME_DIGIT = 32, TIME_DIGITS_Y = 160, TIME_DIGITS = 3;
constexpr int SE_TIME_WARNING = 14;
constexpr int TEXT_TEST_PLAY_HINT = 29, TEXT_STAGE_START_HINT = 30;
constexpr int HINT_Y = 456;
// The 640x480 render-target capture sheet, a texture the device can draw from.
constexpr int SLOT_COLOUR_LAYER = 68;
constexpr uint32_t OPAQUE = 0xFF000000u;

// Wraps v into [0, size) by one size at most, as the layer's scroll offset moves one step at a time.
double WrapOnce(double v, int size) {
    if (v < 0) return v + size;
    if (v >= size) return v - size;
    return v;
}

int PositiveMod(int v, int m) { return ((v % m) + m) % m; }

// The screen colour over the finished frame. The recolour reads the back buffer as a texture, which
// only the virtual back buffer is; the device's own back buffer gets a colour surface blended over it.
void DrawColourLayer(int alpha, uint8_t r, uint8_t g, uint8_t b) {
    if (lpDTCon->bVirtualBackBuffer) {
        DDChangeColor(&BackBuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, alpha, r, g, b);
        return;
    }
    DDSURFACEDATA* colour = &SurfaceSlots[SLOT_COLOUR_LAYER];
    DDClearColor(colour, OPAQUE | uint32_t{r} << 16 | uint32_t{g} << 8 | b);
    DDBlendBlt(&BackBuffer, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, colour, 0, 0, 0, BlendTable, alpha);
}

void DrawHint(DDSURFACEDATA* s) {
    int text = -1;
    if (g_bStartStage && !g_bStartStageToTitle) text = TEXT_STAGE_START_HINT;
    else if (g_bTestPlay) text = TEXT_TEST_PLAY_HINT;
    if (text < 0 || text >= static_cast<int>(g_SystemData.m_vTexts.size())) return;
    const std::string& hint = g_SystemData.m_vTexts[text];
    DrawTextF(&Fonts[1], s, SCREEN_CENTRE_X - 8 * SjisCharCount(hint.c_str()), HINT_Y, "%s", hint.c_str());
}

// The character pass's batch declares every sheet a character can be drawn from first, so the
// sorted batch keeps one run per sheet.
void DeclareCharaSheets() {
    for (int slot = SLOT_BLOCK; slot <= SLOT_LAST_SHEET; ++slot) DDAddBatchTexture(&SurfaceSlots[slot]);
    for (int slot : {SLOT_BLOCK_WORK, SLOT_BLOCK_WORK + 1}) DDAddBatchTexture(&SurfaceSlots[slot]);
    for (int i = 0; i + 1 < static_cast<int>(g_vDedicatedSurfaces.size()); i += 4) {
        DDAddBatchTexture(&g_vDedicatedSurfaces[i]);
        DDAddBatchTexture(&g_vDedicatedSurfaces[i + 1]);
    }
}

}  // namespace

int ZLayerOf(int z) { return std::clamp(z, 0, PLAY_LAYERS - 1); }

// Whether an object of Z value z is drawn in this pass of the Z layers (of passes in all).
bool InPass(int z, int pass, int passes) { return passes == 1 || ZLayerOf(z) == pass; }

// The lines of a shot that its view test, its layer and its drawing read, by a member of each:
// fetched a few shots ahead, they arrive while the shots before them are drawn.
constexpr size_t SHOT_DRAW_PREFETCH_AHEAD = 4;
void PrefetchShotForDraw(const cShot* s) {
    __builtin_prefetch(&s->m_dX);
    __builtin_prefetch(&s->m_nLeftCol);
    __builtin_prefetch(&s->m_rcScreen);
    __builtin_prefetch(&s->m_nAnimFrame);
    __builtin_prefetch(&s->m_Def.m_bHidden);
}

void BackgroundOrigin(const cStageBg& bg, double camX, double camY, int w, int h, int* x, int* y) {
    const int sx = static_cast<int>(camX + 0.5) - SCROLL_BORDER_DOTS;
    const int sy = static_cast<int>(camY) - SCROLL_BORDER_DOTS;
    double dx = sx * bg.m_dFollowX, dy = sy * bg.m_dFollowY;
    if (bg.m_bAutoScrollX) dx += bg.m_dRunScroll[0];
    if (bg.m_bAutoScrollY) dy += bg.m_dRunScroll[1];
    *x = PositiveMod(DoubleToInt(dx), w);
    *y = PositiveMod(DoubleToInt(dy), h);
}

void cScenePlay::DrawFrame(int still) {
    if (still) DrawFrame(0, 1, 0, 1);
    else DrawFrame(1, 0, 1, 1);
}

void cScenePlay::DrawFrameWithoutHint() { DrawFrame(0, 1, 0, 0); }

void cScenePlay::DrawFrame(int bPlay, int bFreeze, int bTimeSound, int bHint) {
    ++m_nFramesDrawn;
    DDSURFACEDATA* s = &BackBuffer;
    if (m_bTileSheetDirty[0] || m_bTileSheetDirty[1]) {
        BuildTileSheets();
        m_bTileSheetDirty[0] = m_bTileSheetDirty[1] = 0;
    }
    if (::ScreenEffectRunning()) DDSetVirtualBackBuffer(1);
    ScrollBackgrounds();
    DrawBackgrounds(s, 0);
    if (!bPlay && m_nPhase == PLAY_PHASE_PAUSE && g_SystemData.m_bHideWhilePaused) {
        DrawBackgrounds(s, 1);
    } else {
        DrawPictures(s, 0, bFreeze);
        DrawEffects(s, 0, bFreeze);
        DrawMapBlocks(s, 0);
        DrawZLayers(s, bFreeze);
        DrawMapBlocks(s, 1);
        DrawBackgrounds(s, 1);
        int rangeCounter = m_nRangeCounter;
        DrawDistanceRanges(s, rangeCounter);
        if (DrawsCount()) m_nRangeCounter = rangeCounter;
        if (cHero* hero = Hero()) hero->DrawOverlay(s);
        DrawPictures(s, 1, bFreeze);
        DrawEffects(s, 1, bFreeze);
        UpdateMessageWindows(s, bFreeze);
        ::RunScreenEffect(bFreeze);
        DrawStatusBar(s);
        DrawTimeLeft(s, bTimeSound);
        if (bHint) DrawHint(s);
        AnimatePalette();
    }
    DrawScreenColor(bFreeze);
}

void cScenePlay::DrawZLayers(DDSURFACEDATA* s, int bFreeze) {
    const int passes = g_StageData.m_bDrawLayers ? PLAY_LAYERS : 1;
    auto inPass = [passes](int z, int pass) { return InPass(z, pass, passes); };
    const bool charaBatch = lpDTCon && !g_SystemData.m_bSoftCharaDraw;
    for (int pass = 0; pass < passes; ++pass) {
        cHero* hero = Hero();
        if (hero && inPass(hero->m_Def.m_cZ, pass)) DrawHeroOrDeath(bFreeze);

        if (inPass(PLACED_OBJECT_LAYER, pass)) {
            DDBeginSpriteBatch(0);
            for (auto& o : m_Placed) {
                // The sub-step's reset decides: an item whose conditions fail is neither drawn nor taken.
                if (o->m_ItemData.m_cItemHidden || !o->m_bPresent || !o->m_bInView) continue;
                o->UpdateScreenRect();
                o->Draw(s, bFreeze);
            }
            DDFlushSpriteBatch();
        }

        // Each character is drawn in the pass of its layer now: a status change may have moved it
        // since it was listed.
        if (charaBatch) {
            DDBeginSpriteBatch(1);
            DeclareCharaSheets();
        }
        for (auto it = m_Charas.begin(); it != m_Charas.end();) {
            cStageChara* c = it->get();
            if (!inPass(c->m_Def.m_cZ, pass)) {
                ++it;
                continue;
            }
            // A frozen draw runs while the game thread may hold this node: removal waits for the next
            // unfrozen draw.
            const int ended = c->m_bDrawEnded || DrawChara(c, bFreeze);
            if (!ended) {
                ++it;
            } else if (bFreeze) {
                c->m_bDrawEnded = 1;
                ++it;
            } else {
                it = RemoveStageChara(it);
            }
        }
        if (charaBatch) DDFlushSpriteBatch();

        DrawShots(s, bFreeze, pass, passes);
    }
}

int cScenePlay::DrawShots(DDSURFACEDATA* s, int bFreeze, int pass, int passes) {
    // Most shots are out of view: the list's own copy of their edges tells without reading them.
    const double camX = g_pScenePlay->m_ScrollX.m_dPos, camY = g_pScenePlay->m_ScrollY.m_dPos;
    std::vector<cShot*>& near = m_vShotsNearView;
    near.clear();
    for (const cShotEntry& shot : m_Shots) {
        if (shot.MayBeInView(camX, camY)) near.push_back(shot.get());
    }
    int drawn = 0;
    DDBeginSpriteBatch(0);
    for (size_t i = 0; i < near.size(); ++i) {
        if (i + SHOT_DRAW_PREFETCH_AHEAD < near.size()) PrefetchShotForDraw(near[i + SHOT_DRAW_PREFETCH_AHEAD]);
        cShot* shot = near[i];
        if (!shot->IsInView() || !InPass(shot->m_Def.m_nLayer, pass, passes)) continue;
        shot->UpdateScreenRect();
        shot->Draw(s, bFreeze);
        ++drawn;
    }
    DDFlushSpriteBatch();
    return drawn;
}

void cScenePlay::DrawHeroOrDeath(int bFreeze) {
    cHero* hero = Hero();
    if (!hero) return;
    hero->CalcScreenRect();
    if (!hero->m_bDead) {
        hero->Draw(&BackBuffer, bFreeze);
        hero->DrawHpGauge(&BackBuffer, DrawsCount());
        hero->DrawSpGauge(&BackBuffer, DrawsCount());
        return;
    }
    // The miss changes the stage, so it waits for the end of the frame's draw: the next try must
    // start from its setup, not from the rest of this draw. Never from a frozen draw.
    if (hero->DrawCharaEffect(&BackBuffer, bFreeze) && !bFreeze) m_bMissPending = 1;
}

int cScenePlay::DrawChara(cChara* c, int bFreeze) {
    if (c->m_bDead) {
        c->UpdateScreenRect();
        return c->DrawCharaEffect(&BackBuffer, bFreeze);
    }
    if (!c->m_bInView) return 0;
    c->UpdateScreenRect();
    const int count = DrawsCount();
    if (c->m_Def.m_cTransparent) {
        c->UpdateAnimes(!count);
        c->StepCharaEffect(!count);
    } else {
        c->Draw(&BackBuffer, bFreeze);
    }
    c->DrawHpGauge(&BackBuffer, count);
    c->DrawSpGauge(&BackBuffer, count);
    if (!c->m_Def.m_cTransparent) static_cast<cStageChara*>(c)->DrawMarker(&BackBuffer, count);
    return 0;
}

void cScenePlay::ScrollBackgrounds() {
    if (!DrawsCount()) return;
    CheckedVector<cStageBg>& layers = g_StageData.m_vBg;
    for (int i = 0; i < static_cast<int>(layers.size()) && i < BACKGROUND_LAYERS; ++i) {
        cStageBg& bg = layers[i];
        const DDSURFACEDATA& pic = SurfaceSlots[SLOT_BACKGROUND + i];
        if (pic.nWidth <= 0 || pic.nHeight <= 0) continue;
        if (bg.m_bAutoScrollX) bg.m_dRunScroll[0] = WrapOnce(bg.m_dRunScroll[0] - bg.m_dAutoSpeedX, pic.nWidth);
        if (bg.m_bAutoScrollY) bg.m_dRunScroll[1] = WrapOnce(bg.m_dRunScroll[1] - bg.m_dAutoSpeedY, pic.nHeight);
    }
}

void cScenePlay::DrawBackgrounds(DDSURFACEDATA* s, int front) {
    CheckedVector<cStageBg>& layers = g_StageData.m_vBg;
    if (!front && std::none_of(layers.begin(), layers.end(), [](const cStageBg& b) { return b.m_bShown != 0; })) {
        DDClear(s, NO_LAYER_COLOUR);
        return;
    }
    bool drawn = false;
    for (int i = 0; i < static_cast<int>(layers.size()); ++i) {
        cStageBg& bg = layers[i];
        if (!bg.m_bShown || (bg.m_nPlane != 0) != (front != 0)) continue;
        if (bg.m_bColourFill) {
            DDClear(s, static_cast<uint32_t>(bg.m_nColour));
            drawn = true;
            continue;
        }
        if (i >= BACKGROUND_LAYERS) continue;
        DDSURFACEDATA* pic = &SurfaceSlots[SLOT_BACKGROUND + i];
        const int w = pic->nWidth, h = pic->nHeight;
        if (w <= 0 || h <= 0) continue;
        int x, y;
        BackgroundOrigin(bg, m_ScrollX.m_dPos, m_ScrollY.m_dPos, w, h, &x, &y);
        bg.m_dRunScroll[2] = x;
        bg.m_dRunScroll[3] = y;
        // The first back layer covers the screen; every later one lets it show through.
        const int flags = front || drawn ? DDBLT_FLAG_KEY : 0;
        int rows = 0;
        for (int ty = -y; ty < SCREEN_HEIGHT && rows < MAX_TILES; ty += h, ++rows) {
            int tiles = 0;
            for (int tx = -x; tx < SCREEN_WIDTH && tiles < MAX_TILES; tx += w, ++tiles) DDBltFast(s, tx, ty, w, h, pic, 0, 0, flags);
        }
        drawn = true;
    }
    if (!front && !drawn) DDClear(s, NO_LAYER_COLOUR);
}

void cScenePlay::DrawMapBlocks(DDSURFACEDATA* s, int front) {
    if (m_MapCells.empty()) return;
    const int camX = static_cast<int>(m_ScrollX.m_dPos), camY = static_cast<int>(m_ScrollY.m_dPos);
    const int col0 = camX >> BLOCK_SHIFT, row0 = camY >> BLOCK_SHIFT;
    const int cols = m_ScrollX.m_nCells, rows = m_ScrollY.m_nCells, shift = m_ScrollX.m_nCellsShift;
    DDBeginSpriteBatch(0);
    for (int r = 0; r < VIEW_ROWS; ++r) {
        const int row = row0 + r;
        if (row < 0 || row >= rows) continue;
        for (int c = 0; c < VIEW_COLS; ++c) {
            const int col = col0 + c;
            if (col < 0 || col >= cols) continue;
            cMapCell* cell = CellAt(col + (row << shift));
            if (!cell || !HoldsBlock(*cell) || (cell->m_cLayer != 0) != (front != 0) || cell->m_cHidden) continue;
            if (!CheckCellConds(cell)) continue;
            cell->DrawTile(s, c * BLOCK_DOTS - (camX & BLOCK_MASK), r * BLOCK_DOTS - (camY & BLOCK_MASK));
        }
    }
    DDFlushSpriteBatch();
}

void cScenePlay::DrawTimeLeft(DDSURFACEDATA* s, int bSound) {
    if (m_bNoTimeLimit) return;
    DDDrawNumber(s, TIME_X, TIME_Y, TIME_DIGIT, TIME_DIGIT, &SurfaceSlots[SLOT_WORD], 0, TIME_DIGITS_Y,
                 DDBLT_FLAG_KEY, m_nTimeLeft, TIME_DIGITS, 0);
    if (bSound && m_nTimeLeft > 0 && m_nTimeLeft <= g_StageData.m_nTimeWarning && EveryNthCall(2, 60))
        PlaySe(SE_TIME_WARNING);
}

void cScenePlay::DrawScreenColor(int bFreeze) {
    cScreenColor& sc = m_ScreenColor;
    if (!sc.m_bActive) return;
    const bool display8 = !lpDTCon && g_nDDBpp == 8;
    if (!lpDTCon && !display8) {
        sc.m_bActive = 0;
        return;
    }
    int passEnded = 0;
    const int alpha = sc.NextAlpha(bFreeze, &passEnded);
    if (!display8) {
        if (alpha < 255) DrawColourLayer(alpha, sc.m_byR, sc.m_byG, sc.m_byB);
        return;
    }
    if (passEnded) std::copy_n(PaletteBackup, DD_PALETTE_SIZE, PaletteEntries);
    else DDBlendPalette(PaletteEntries, 0, DD_PALETTE_SIZE - 1, alpha, sc.m_byR, sc.m_byG, sc.m_byB, PaletteBackup);
    if (lpDDPalette) lpDDPalette->SetEntries(0, DD_PALETTE_SIZE, PaletteEntries);
}

void cScreenColor::Reset() { *this = cScreenColor(); }

void cScreenColor::Start(const int32_t* p, int display8) {
    const int shown = display8 ? m_bApplied : m_bActive;
    // A fade needs a colour to fade from.
    if (p[4] != 0 && !shown) return;
    m_byPrevR = m_byR;
    m_byPrevG = m_byG;
    m_byPrevB = m_byB;
    m_nPrevStrength = m_nStrength;
    m_nPrevAlpha = m_nAlpha;
    m_byR = static_cast<uint8_t>(p[0]);
    m_byG = static_cast<uint8_t>(p[1]);
    m_byB = static_cast<uint8_t>(p[2]);
    m_nStrength = p[3];
    m_nFadeTime = p[4];
    m_nFrames = p[5] * FRAMES_PER_TENTH;
    m_bPulse = p[6];
    m_nRepeats = p[7];
    m_bActive = 1;
    m_nCount = m_nPulseCount = 0;
    if (m_nFadeTime == 0) {
        m_nAlpha = 0;
        m_bApplied = 1;
    } else {
        m_byR = m_byPrevR;
        m_byG = m_byPrevG;
        m_byB = m_byPrevB;
        m_nStrength = m_nPrevStrength;
        m_nAlpha = m_nPrevAlpha;
    }
}

int cScreenColor::NextAlpha(int bFreeze, int* passEnded) {
    *passEnded = 0;
    const double ratio = m_nFrames > 0 ? static_cast<double>(m_nCount) / m_nFrames : 1.0;
    double alpha;
    if (m_bPulse || !m_nFadeTime) alpha = 255 - ratio * m_nStrength * 2.55;
    else alpha = m_nFrames > 0 ? ratio * (255 - m_nPrevAlpha) + m_nPrevAlpha : 255;
    m_nAlpha = static_cast<int>(alpha);
    if (bFreeze) return m_nAlpha;
    if (m_nCount < m_nFrames) {
        ++m_nCount;
        return m_nAlpha;
    }
    if (m_bPulse) {
        m_nCount = 0;
        *passEnded = 1;
        if (++m_nPulseCount >= m_nRepeats) m_bActive = 0;
    } else if (m_nFadeTime || m_nStrength == 0) {
        m_bActive = 0;
        m_bApplied = 0;
    }
    return m_nAlpha;
}

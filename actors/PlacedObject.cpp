/*
 * Sets up, places and draws stage items, each from its own copy of an item definition.
 * InitFromPalette comes first, as it fills the definition and the base box that placing and
 * drawing read. SetBlockPosition then needs a running play for the map borders, and Draw uses the
 * screen rectangle kept by the base object.
 */
#include "actors/PlacedObject.h"

#include "actors/Chara.h"
#include "actors/GraphicSource.h"
#include "gfx/Blit.h"
#include "gfx/Surface.h"
#include "records/BlockData.h"
#include "records/StageData.h"
#include "scenes/ScenePlay.h"

namespace {

constexpr int FRAMES_PER_PICTURE = 15;

// Every item alternates between the two pictures of its frame column.
const int kItemFrames[] = {0, FRAMES_PER_PICTURE, 0, 1, FRAMES_PER_PICTURE, 0, ANIM_RESTART, 0, 0};
const int* const kItemPatterns[] = {kItemFrames, nullptr};

}  // namespace

void cPlacedObject::InitFromPalette(int id, const cItemData& def, int carried) {
    m_ItemData = def;
    // The size multiplies the box, so 0 would leave nothing to draw or touch.
    if (m_ItemData.m_cSize == 0) m_ItemData.m_cSize = 1;
    const int w = g_StageData.m_nObjectBox[0];
    const int h = g_StageData.m_nObjectBox[1];
    // Flying setting 1: an item never falls.
    Init(id, 0, 0, 0, m_ItemData.m_sGraphic, kItemPatterns, 0, CELL_DOTS / 2 - (w >> 1), CELL_DOTS / 2 - (h >> 1), w, h,
         CELL_DOTS, CELL_DOTS, 0, 1, 0);
    m_bScrollSync = 0;
    m_bCarried = carried;
    if (!carried) SetScale(m_ItemData.m_cSize, 1, 1);
    else m_bPresent = 1;
    ExpandLoops(m_ItemData.m_vItemCmd);
}

int cPlacedObject::SetBlockPosition(int col, int row, int bAnchor) {
    const cScenePlay& play = *g_pScenePlay;
    // Cells count from inside the border, so the border's blocks are added before converting to
    // dots.
    m_dX = (col + play.m_ScrollX.m_nBorder) * BLOCK_DOTS + m_nBaseBoxX + 0.5;
    m_dY = (row + play.m_ScrollY.m_nBorder) * BLOCK_DOTS + m_nBaseBoxY;
    KeepCentreOnScale(m_ItemData.m_cSize, 1, bAnchor);
    ClampToStageX(CLAMP_MAP);
    return ClampToStageY(CLAMP_MAP);
}

void cPlacedObject::OnScaleY(int nNew, int nOld, int) {
    if (nNew == nOld) return;
    // Growth goes upward: from scale 1 to 3 with a base height of 20 and offset 6, the item rises
    // by 2 * 26 = 52 dots.
    m_dY -= (nNew - nOld) * (m_nBaseHeight + m_nBaseBoxY);
    ClampToStageY(CLAMP_MAP);
}

void cPlacedObject::Draw(DDSURFACEDATA* target, int freeze) {
    const cItemData& item = m_ItemData;
    if (item.m_cItemHidden) return;
    // Advance moves the animation on with each drawing, so a frozen picture only reads the current
    // value.
    const int e = freeze ? m_Anim.CurrentValue() : m_Anim.Advance();
    cGraphicSource src;
    MakeGraphicSource(src, SOURCE_ITEM_ANIME, item.m_cGraphicKind, m_nGraphic, item.m_sGraphicColumn, this, e);
    const int s = item.m_cSize;
    const int x = m_rcScreen[0], y = m_rcScreen[1];
    if (src.m_pSurface) {
        if (item.m_cGraphicKind == GRAPHIC_DATABASE && src.m_bAnimated) {
            // The source is m_nFrames times the base box. At an equal size no stretching is needed
            // and the plain copy does.
            if (s != src.m_nFrames) {
                DDBlt(target, x, y, m_nBoxW, m_nBoxH, src.m_pSurface, src.m_nX, src.m_nY, m_nBaseBoxW * src.m_nFrames,
                      m_nBaseBoxH * src.m_nFrames, DDBLT_FLAG_KEY);
            } else {
                DDBltFast(target, x, y, m_nBoxW, m_nBoxH, src.m_pSurface, src.m_nX, src.m_nY, DDBLT_FLAG_KEY);
            }
        } else if (s > 1) {
            DDBlt(target, x, y, m_nBoxW, m_nBoxH, src.m_pSurface, src.m_nX, src.m_nY, m_nBaseBoxW, m_nBaseBoxH,
                  DDBLT_FLAG_KEY);
        } else {
            DDBltFast(target, x, y, m_nBoxW, m_nBoxH, src.m_pSurface, src.m_nX, src.m_nY, DDBLT_FLAG_KEY);
        }
    }
    if (item.m_cOverlay != 1) return;
    const int m = item.m_sOverlayCell;
    // The sheet runs down its columns: with 10 cells to a column, cell 23 is column 2, row 3.
    const int mx = (m / CELLS_PER_COLUMN) * CELL_DOTS, my = (m % CELLS_PER_COLUMN) * CELL_DOTS;
    if (s <= 1) {
        DDBltFast(target, x, y, CELL_DOTS, CELL_DOTS, &SurfaceSlots[SLOT_MARK], mx, my, DDBLT_FLAG_KEY);
    } else {
        SelectObjectSheets();
        if (g_pMarkSheet) {
            DDBlt(target, x, y, m_nBoxW, m_nBoxH, g_pMarkSheet, mx, my, m_nBaseBoxW, m_nBaseBoxH, DDBLT_FLAG_KEY);
        }
    }
}

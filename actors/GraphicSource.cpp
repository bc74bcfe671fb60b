/*
 * Turns a graphic kind, number and frame into a cell position on a sheet and the surfaces that
 * hold it. MakeGraphicSource records this for later drawing, with the opposite facing beside it,
 * while DrawObjectGraphic works out a cell and draws it at once as a small icon. Both take cells
 * of database graphics from DbCellAt, so the two agree on their layout. Which copy of a surface is
 * used depends on whether DirectDraw is running and on its stretch setting, read anew on each
 * call; SelectObjectSheets instead stores its choice in three shared pointers.
 */
#include "actors/GraphicSource.h"

#include "actors/GameObject.h"
#include "app/SystemIni.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Surface.h"
#include "records/Database.h"
#include "scenes/StageImages.h"
#include "sysdata/SystemData.h"

DDSURFACEDATA* g_pMarkSheet = nullptr;
DDSURFACEDATA* g_pCaptureSheet = nullptr;
DDSURFACEDATA* g_pWorkSheet = nullptr;

namespace {

constexpr int SLOT_BLOCK_COPY = 3;
constexpr int SLOT_CHARA = 4;            // sheet i at 4 + 2i, its mirrored copy at 5 + 2i
constexpr int SLOT_SYSTEM_COPY = 18;     // the system-memory copy of slot s is s + 18
constexpr int SLOT_ITEM = 40;
constexpr int SLOT_ITEM_COPY = 41;
constexpr int SLOT_SMALL_ITEM = 42;
constexpr int SLOT_MARK_COPY = 44;
constexpr int SLOT_WORK_SHEET = 64;
constexpr int SLOT_CAPTURE = 68;
constexpr int SLOT_CAPTURE_COPY = 69;
constexpr int SLOT_WORK = 71;
constexpr int WORK_CELLS_PER_COLUMN = 30;
constexpr int MIRROR_COLUMN = 20;        // frame columns from 20 on read the mirrored sheet
constexpr int ICON = 16;
constexpr int ROW16_CELLS = 16;

bool DirectDrawMode() { return lpDDCon != nullptr; }
bool DrawsFromNormals() { return DirectDrawMode() && g_SystemIni.m_nDDVideoStretch; }

// A slot of the table, or null for a number outside it (a damaged graphic number).
DDSURFACEDATA* Slot(int s) { return s >= 0 && s < DD_SLOT_COUNT ? &SurfaceSlots[s] : nullptr; }

// A slot number outside the table counts as having no surface, so callers can pass a computed
// number unchecked.
bool HasSurface(int s) {
    const DDSURFACEDATA* sd = Slot(s);
    return sd && sd->lpDDS && sd->lpDDS->lpSurface;
}

// A number outside the table leaves a null pointer in its pair.
void SetPairs(cGraphicSource& out, int normal, int normalCopy, int other, int otherCopy) {
    out.m_pNormal = Slot(normal);
    out.m_pNormalCopy = Slot(normalCopy);
    out.m_pOther = Slot(other);
    out.m_pOtherCopy = Slot(otherCopy);
}

struct DbCell {
    int x = 0, y = 0, size = CELL_DOTS, frames = 1, animated = 0;
};

// Cell c of a database graphic whose surface is width dots wide. A cell size below one block, or a
// picture narrower than one cell, counts as one cell per row instead of dividing by zero.
DbCell DbCellAt(const cDbBmpCharaExc& entry, int width, int c) {
    DbCell cell;
    const bool row16 = g_SystemData.m_bDbGraphicRow16 != 0;
    if (entry.m_nWide) {
        // With 16 blocks per row and a width of 3 blocks, a row holds 16 / 3 = 5 cells, so c = 7
        // lands in column 2 of row 1, counted in cells of 3 blocks.
        const int s = entry.m_nWidthBlocks < 1 ? 1 : entry.m_nWidthBlocks;
        cell.animated = 1;
        cell.frames = s;
        cell.size = CELL_DOTS * s;
        int perRow = row16 ? ROW16_CELLS / s : width / cell.size;
        if (perRow < 1) perRow = 1;
        cell.x = (c % perRow) * cell.size;
        cell.y = (c / perRow) * cell.size;
    } else if (!row16) {
        int perRow = width / CELL_DOTS;
        if (perRow < 1) perRow = 1;
        cell.x = (c % perRow) * CELL_DOTS;
        cell.y = (c / perRow) * CELL_DOTS;
    } else {
        // The row length is fixed here whatever the surface's width: c = 35 gives column 3, row 2.
        cell.x = (c % ROW16_CELLS) * CELL_DOTS;
        cell.y = (c / ROW16_CELLS) * CELL_DOTS;
    }
    return cell;
}

}  // namespace

// Fills in the cell and both surface pairs, then picks the pair to draw from. An unknown kind
// leaves the pointers and position that out already held, with only the animation fields reset. A
// null owner counts as facing left.
void MakeGraphicSource(cGraphicSource& out, int mode, int kind, int n, int f, const cGameObject* owner, int e) {
    out.m_bAnimated = 0;
    out.m_nFrames = 1;
    const int dir = owner && owner->m_nDir ? 1 : 0;
    switch (kind) {
    case GRAPHIC_BLOCK:
        SetPairs(out, SLOT_BLOCK, SLOT_BLOCK_COPY, SLOT_BLOCK, SLOT_BLOCK_COPY);
        // Numbers run down a column before moving to the next one. Both pairs are the same because
        // blocks have no mirrored sheet.
        out.m_nX = (n / CELLS_PER_COLUMN) * CELL_DOTS;
        out.m_nY = (n % CELLS_PER_COLUMN) * CELL_DOTS;
        break;
    case GRAPHIC_CHARA: {
        // Every CELLS_PER_COLUMN numbers move on to the next plain and mirrored pair of sheets.
        const int sheet = SLOT_CHARA + 2 * (n / CELLS_PER_COLUMN);
        int main, other;
        // The facing selects the sheet: right takes the mirrored one as main and the plain one as
        // other, left the reverse.
        if (mode == SOURCE_FACING) {
            main = sheet + dir;
            other = sheet + (1 - dir);
            out.m_nX = (f + e) * CELL_DOTS;
        } else {
            // Without a facing the frame itself selects the sheet: frame 23 reads column 3 of the
            // mirrored one.
            if (f >= MIRROR_COLUMN) {
                main = sheet + 1;
                f -= MIRROR_COLUMN;
            } else {
                main = sheet;
            }
            other = main;
            out.m_nX = f * CELL_DOTS;
        }
        out.m_nY = (n % CELLS_PER_COLUMN) * CELL_DOTS;
        const DDSURFACEDATA* sd = Slot(main);
        // A cell past the sheet's right or bottom edge, or a sheet number outside the table, falls
        // back to the first cell of the first sheet. The null test must come first, as the others
        // read the surface's size.
        if (!sd || out.m_nX >= sd->nWidth || out.m_nY >= sd->nHeight) {
            main = other = SLOT_CHARA;
            out.m_nX = out.m_nY = 0;
        }
        SetPairs(out, main, main + SLOT_SYSTEM_COPY, other, other + SLOT_SYSTEM_COPY);
        break;
    }
    case GRAPHIC_ITEM:
        SetPairs(out, SLOT_ITEM, SLOT_ITEM_COPY, SLOT_ITEM, SLOT_ITEM_COPY);
        // An item number owns two adjacent columns, hence the factor 2; in the animation mode e =
        // 1 selects the second.
        out.m_nX = (n / CELLS_PER_COLUMN) * 2 * CELL_DOTS;
        if (mode == SOURCE_ITEM_ANIME) out.m_nX += e * CELL_DOTS;
        out.m_nY = (n % CELLS_PER_COLUMN) * CELL_DOTS;
        break;
    case GRAPHIC_WORK: {
        const int main = mode == SOURCE_FACING ? SLOT_WORK_SHEET + dir : SLOT_WORK_SHEET;
        const int other = mode == SOURCE_FACING ? SLOT_WORK_SHEET + (1 - dir) : SLOT_WORK_SHEET;
        // The same slot serves as normal and copy, so the drawing mode makes no difference for
        // this kind.
        SetPairs(out, main, main, other, other);
        out.m_nX = (n / WORK_CELLS_PER_COLUMN) * 2 * CELL_DOTS;
        out.m_nY = (n % WORK_CELLS_PER_COLUMN) * CELL_DOTS;
        break;
    }
    case GRAPHIC_DATABASE: {
        // A graphic owns four surfaces in a row: left, right, and the copies of both. Numbers
        // start at 1, so n = 3 facing right gives base 9, its copy 11, the opposite facing 8 and
        // its copy 10. The database record is indexed by n itself.
        const int base = 4 * n - 4 + (mode == SOURCE_FACING ? dir : 0);
        const int otherBase = mode == SOURCE_FACING ? base + (dir ? -1 : 1) : base;
        out.m_pNormal = &g_vDedicatedSurfaces[base];
        out.m_pNormalCopy = &g_vDedicatedSurfaces[base + 2];
        out.m_pOther = &g_vDedicatedSurfaces[otherBase];
        out.m_pOtherCopy = &g_vDedicatedSurfaces[otherBase + 2];
        const int c = mode == SOURCE_FACING ? f + e : f;
        const DbCell cell = DbCellAt(g_Database.m_vBmpCharaExc[n], out.m_pNormal->nWidth, c);
        out.m_bAnimated = cell.animated;
        out.m_nFrames = cell.frames;
        out.m_nX = cell.x;
        out.m_nY = cell.y;
        break;
    }
    default:
        break;
    }
    if (DrawsFromNormals()) {
        out.m_pSurface = out.m_pNormal;
        out.m_pOtherSurface = out.m_pOther;
    } else {
        out.m_pSurface = out.m_pNormalCopy;
        out.m_pOtherSurface = out.m_pOtherCopy;
    }
}

// Reads the system-memory copies where the sheet has one, whatever the drawing mode. An unknown
// kind draws nothing.
void DrawObjectGraphic(DDSURFACEDATA* target, int x, int y, int kind, int n, int f) {
    DDSURFACEDATA* src = nullptr;
    int sx = 0, sy = 0, size = CELL_DOTS;
    switch (kind) {
    case GRAPHIC_BLOCK:
        src = Slot(SLOT_BLOCK_COPY);
        sx = (n / CELLS_PER_COLUMN) * 2 * CELL_DOTS;
        sy = (n % CELLS_PER_COLUMN) * CELL_DOTS;
        break;
    case GRAPHIC_CHARA:
        src = Slot(SLOT_CHARA + SLOT_SYSTEM_COPY + 2 * (n / CELLS_PER_COLUMN));
        sx = f * CELL_DOTS;
        sy = (n % CELLS_PER_COLUMN) * CELL_DOTS;
        break;
    // Returns early because nothing needs shrinking; columns lie a full cell apart but rows only
    // 16 dots.
    case GRAPHIC_ITEM:
        // The small item sheet already holds 16x16 icons.
        DDBltFast(target, x, y, ICON, ICON, Slot(SLOT_SMALL_ITEM), (n / CELLS_PER_COLUMN) * CELL_DOTS,
                  (n % CELLS_PER_COLUMN) * ICON, DDBLT_FLAG_KEY);
        return;
    case GRAPHIC_WORK:
        src = Slot(SLOT_WORK_SHEET);
        sx = (n / WORK_CELLS_PER_COLUMN) * 2 * CELL_DOTS;
        sy = (n % WORK_CELLS_PER_COLUMN) * CELL_DOTS;
        break;
    case GRAPHIC_DATABASE: {
        src = &g_vDedicatedSurfaces[4 * n - 4 + 2];
        const DbCell cell = DbCellAt(g_Database.m_vBmpCharaExc[n], src->nWidth, f);
        sx = cell.x;
        sy = cell.y;
        // A wide cell is shrunk as a whole, so an icon shows the full picture and not just its
        // first block.
        size = cell.size;
        break;
    }
    default:
        return;
    }
    if (!src) return;
    DDBlt(target, x, y, ICON, ICON, src, sx, sy, size, size, DDBLT_FLAG_KEY);
}

// The choice is stored, so this must run again after a change of drawing mode. With DirectDraw on
// and stretching off, the capture and work pointers name the same slot, 69.
void SelectObjectSheets() {
    g_pMarkSheet = Slot(DrawsFromNormals() ? SLOT_MARK : SLOT_MARK_COPY);
    g_pCaptureSheet = Slot(DrawsFromNormals() ? SLOT_CAPTURE : SLOT_CAPTURE_COPY);
    g_pWorkSheet = Slot(DirectDrawMode() ? SLOT_CAPTURE_COPY : SLOT_WORK);
}

// Prefers the wanted surface but settles for the other: a wanted copy that is absent gives the
// slot itself, and an absent original gives the copy's number, even if that is empty too. Slot 4
// has its copy at 22.
int ChooseSheetSlot(int slot, int wantCopy) {
    if (!DirectDrawMode()) return slot;
    const int copy = slot + SLOT_SYSTEM_COPY;
    if ((wantCopy && HasSurface(copy)) || (!wantCopy && !HasSurface(slot))) return copy;
    return slot;
}

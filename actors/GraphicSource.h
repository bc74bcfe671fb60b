// Where an object's picture comes from: a cell of a sheet (a surface slot of the graphics layer) or
// of a database graphic, and which surfaces the current drawing mode draws from.
#pragma once
#include <cstdint>

#include "base/Checked.h"
#include "gfx/Surface.h"

class cGameObject;

// Graphic kinds of palette entries and their sheets.
constexpr int GRAPHIC_BLOCK = 0;
constexpr int GRAPHIC_CHARA = 1;
constexpr int GRAPHIC_ITEM = 2;
constexpr int GRAPHIC_WORK = 3;
constexpr int GRAPHIC_DATABASE = 4;
// Modes of MakeGraphicSource: a character drawn by its facing, an item with its animation column.
constexpr int SOURCE_FACING = 1;
constexpr int SOURCE_ITEM_ANIME = 2;

struct cGraphicSource {
    DDSURFACEDATA* m_pNormal = nullptr;         // the facing's surface
    DDSURFACEDATA* m_pNormalCopy = nullptr;     // its system-memory copy
    DDSURFACEDATA* m_pOther = nullptr;          // the opposite facing's surface
    DDSURFACEDATA* m_pOtherCopy = nullptr;
    DDSURFACEDATA* m_pSurface = nullptr;        // the pair the current drawing mode draws from
    DDSURFACEDATA* m_pOtherSurface = nullptr;
    int32_t m_bAnimated = 0;
    int32_t m_nFrames = 1;
    int32_t m_nX = 0;
    int32_t m_nY = 0;
};

// The sheets the drawing of marks and captures uses, chosen at stage-play entry.
extern DDSURFACEDATA* g_pMarkSheet;
extern DDSURFACEDATA* g_pCaptureSheet;
extern DDSURFACEDATA* g_pWorkSheet;

void MakeGraphicSource(cGraphicSource& out, int mode, int kind, int n, int f, const cGameObject* owner, int e);
// One 32x32 cell shrunk to a 16x16 icon at (x, y).
void DrawObjectGraphic(DDSURFACEDATA* target, int x, int y, int kind, int n, int f);
void SelectObjectSheets();
// A sheet slot, or its system-memory copy where DirectDraw draws from that.
int ChooseSheetSlot(int slot, int wantCopy);

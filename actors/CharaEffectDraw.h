// The draw routines of the character effects: one per effect kind, each drawing a character's cell
// with its effect at the effect instance's current value and stepping the instance once per call.
#pragma once
#include <cstdint>

#include "gfx/Effects.h"
#include "gfx/Fade.h"

class cChara;

// Where a character's cell is and where it goes.
struct cCellDraw {
    DDSURFACEDATA* m_pSurface = nullptr;   // the sheet of the cell, drawn for the facing
    DDSURFACEDATA* m_pOther = nullptr;     // the opposite facing's sheet
    int m_nSrcX = 0, m_nSrcY = 0;          // the cell on both sheets
    int m_nCellW = 0, m_nCellH = 0;        // the cell at the scale it was prepared for
    int m_nX = 0, m_nY = 0;                // the screen rectangle's top-left
    int m_nW = 0, m_nH = 0;                // the box at the character's scale
    int m_nBaseW = 0, m_nBaseH = 0;        // the box at scale 1
    int m_nScale = 1;                      // 巨大化
    int m_nPrepared = 1;                   // the scale the cell was prepared for
    int m_bBlend = 0;                      // the invincibility blend pair applies to the final blit
    uint32_t m_dwDiffuse = 0;
    int m_nColorOp = 0;
};

// A routine: (character, destination, cell, paused, draw) -> 1 when the effect has ended. With draw
// clear it only steps.
using CharaEffectRoutine = int (*)(cChara&, DDSURFACEDATA*, const cCellDraw&, int, int);
constexpr int CHARA_EFFECT_KINDS_DRAWN = 17;
extern const CharaEffectRoutine CharaEffectDrawTable[CHARA_EFFECT_KINDS_DRAWN];
// The routine of a kind; kinds outside the table draw as kind 0.
CharaEffectRoutine CharaEffectRoutineOf(int kind);

// The primitives the routines call, replaceable so that tests can record their arguments.
struct cEffectPrimitives {
    decltype(&DDSplitBlt) split = DDSplitBlt;
    decltype(&DDShutterBlt) shutter = DDShutterBlt;
    decltype(&DDWaveBlt) wave = DDWaveBlt;
    decltype(&DDTurnBlt) turn = DDTurnBlt;
    decltype(&DDRotateBlt) rotate = DDRotateBlt;
    decltype(&DDCircleBlt) circle = DDCircleBlt;
    decltype(&DDLensBlt) lens = DDLensBlt;
    decltype(&DDTintBlt) tint = DDTintBlt;
    decltype(&DDBlendBlt50) blend50 = DDBlendBlt50;
    decltype(&DDMosaicBlt) mosaic = DDMosaicBlt;
    decltype(&DDMosaicAvgBlt) mosaicAvg = DDMosaicAvgBlt;
};
extern cEffectPrimitives g_EffectPrimitives;

// The work surfaces of the effects: the cell copy, and the square of rotations and the lens (the
// play's work sheet).
DDSURFACEDATA* CellWorkSurface();
DDSURFACEDATA* SquareWorkSurface();

// One camera axis of the running stage: the view's position along it, the limits it may move in,
// the automatic scroll, and the map geometry along the axis that cell lookups use (a border of 10
// cells around the stage; on the x axis a power-of-two row length for the cell table).
#pragma once
#include "gfx/Display.h"
#include "records/BlockData.h"

constexpr int SCROLL_BORDER_CELLS = 10;
constexpr int SCROLL_BORDER_DOTS = SCROLL_BORDER_CELLS * BLOCK_DOTS;

class cScrollAxis {
public:
    // Keeps the view inside [m_nMin, m_nMax]; the argument has no effect.
    void Clamp(int unused = 0);
    // Once per sub-step, also while the automatic scroll is off (it then only clamps).
    void Step();
    // nSpeed in tenths of a dot per frame, spread over subSteps sub-steps.
    void SetAutoScroll(int bOn, int nSpeed, double subSteps);
    // Both ends counted in cells from the stage's first cell.
    void SetLimits(int nMinCells, int nMaxCells, int bMin, int bMax);
    // Stage setup: the geometry of axis (0 x, 1 y) for a stage of cells cells and dots dots.
    void Fill(int axis, int cells, int dots);

    double m_dPos = 0;
    int m_bAtLimit = 0;
    int m_nAxis = 0;
    int m_nView = 0;
    int m_nMin = 0;
    int m_nMax = 0;
    int m_nBaseMin = 0;
    int m_nBaseMax = 0;
    int m_nBorder = 0;
    int m_nExtent = 0;
    int m_nCells = 0;
    int m_nCellsPow2 = 0;
    int m_nCellsShift = 0;
    double m_dAutoSpeed = 0;
    int m_bAutoScroll = 0;
};

// The number of significant bits of v (0 for 0 and below).
int SignificantBits(int v);

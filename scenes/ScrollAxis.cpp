/*
 * Moves one camera axis and keeps it within its limits. Fill sets the base range, which SetLimits
 * then narrows, so Fill must run first; Step adds the automatic speed and clamps the result.
 */
#include "scenes/ScrollAxis.h"

void cScrollAxis::Clamp(int) {
    if (m_nMin >= m_dPos) {
        m_dPos = m_nMin;
        m_bAtLimit = 1;
    } else if (m_dPos + m_nView < m_nMax) {
        m_bAtLimit = 0;
    } else {
        m_dPos = m_nMax - m_nView;
        // A limit range narrower than the view holds it at the lower limit.
        if (m_dPos < m_nMin) m_dPos = m_nMin;
        m_bAtLimit = 1;
    }
}

void cScrollAxis::Step() {
    m_dPos += m_dAutoSpeed;
    Clamp(0);
}

void cScrollAxis::SetAutoScroll(int bOn, int nSpeed, double subSteps) {
    if (!bOn) {
        m_dAutoSpeed = 0;
        m_bAutoScroll = 0;
        return;
    }
    m_dAutoSpeed = nSpeed * 0.1 / subSteps;
    m_bAutoScroll = 1;
}

void cScrollAxis::SetLimits(int nMinCells, int nMaxCells, int bMin, int bMax) {
    m_nMin = bMin ? m_nBaseMin + nMinCells * BLOCK_DOTS : m_nBaseMin;
    if (bMax) {
        // The last cell is included: a maximum of 19 ends after 20 blocks.
        m_nMax = m_nBaseMin + (nMaxCells + 1) * BLOCK_DOTS;
        if (m_nMax < m_nMin) m_nMax = m_nMin;
    } else {
        m_nMax = m_nBaseMax;
    }
}

void cScrollAxis::Fill(int axis, int cells, int dots) {
    m_nAxis = axis;
    m_nView = axis == 0 ? SCREEN_WIDTH : SCREEN_HEIGHT;
    m_nBorder = SCROLL_BORDER_CELLS;
    m_nExtent = dots + 2 * SCROLL_BORDER_DOTS;
    m_nCells = cells + 2 * SCROLL_BORDER_CELLS;
    m_nBaseMin = SCROLL_BORDER_DOTS;
    m_nBaseMax = (m_nCells - SCROLL_BORDER_CELLS) * BLOCK_DOTS;
    if (m_nBaseMax < 0) m_nBaseMax = 0;
    if (axis == 0) {
        // The row has cells + 20 entries, and the bits of one less give the smallest sufficient
        // power of two: 44 cells give 63, 6 bits and a row of 64; 45 give 64, 7 bits and 128.
        m_nCellsShift = SignificantBits(cells + 19);
        m_nCellsPow2 = 1 << m_nCellsShift;
    }
}

int SignificantBits(int v) {
    int bits = 0;
    for (unsigned u = v > 0 ? static_cast<unsigned>(v) : 0u; u; u >>= 1) ++bits;
    return bits;
}

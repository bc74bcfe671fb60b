// The blocks a block summon counts before and after it writes the map.
#include "scenes/ScenePlay.h"

int cScenePlay::CountActiveBlocks() {
    const int x0 = m_ScrollX.m_nBorder, y0 = m_ScrollY.m_nBorder;
    int n = 0;
    for (int row = y0; row < m_ScrollY.m_nCells - y0; ++row) {
        for (int col = x0; col < m_ScrollX.m_nCells - x0; ++col) {
            cMapCell* cell = CellAt(col + (row << m_ScrollX.m_nCellsShift));
            if (cell && cell->m_sGraphic != 0 && CheckCellConds(cell)) ++n;
        }
    }
    return n;
}

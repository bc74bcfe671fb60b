#include "scenes/MapCell.h"

#include "scenes/ScenePlay.h"

int cMapCell::GetHitKind(int side) {
    // Cells exist only in a running play, which evaluates their conditions against its hero.
    if (!m_vCond.empty() && !(g_pScenePlay && g_pScenePlay->CheckCellConds(this))) return 0;
    if (static_cast<int8_t>(m_cPassSide) == side) return 0;
    return static_cast<uint8_t>(m_cHitKind);
}

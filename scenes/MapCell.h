// One cell of the running stage's map: a copy of a block definition with its run-time state. The
// map is one vector addressed by column + (row << the x axis's row shift), with a border of 10
// cells around the stage.
#pragma once
#include <cstdint>

#include "records/BlockData.h"

class cMapCell : public cBlockData {
public:
    // A cell that no placed block fills holds no block: the default definition has no graphic,
    // and a block without a graphic is never solid (as validation makes every stored one).
    cMapCell() {
        m_cHitKind = 0;
        m_cNoOverlap = 0;
    }
    cMapCell& operator=(const cBlockData& block) {
        cBlockData::operator=(block);
        return *this;
    }

    // The hit kind for an object of that side (0 none, 1 solid, 2 deadly but to stage characters):
    // 0 while the cell's appear conditions fail or the side passes through the block. Reads and
    // keeps the once-passed state of the cell's conditions.
    int GetHitKind(int side);

    // Run-time values, zeroed at every setup.
    uint8_t m_bCondPassed = 0;  // the appear conditions passed once (for a list that passes once)
    uint8_t m_cState[2] = {};
};

// A cell with a block in it.
inline bool HoldsBlock(const cMapCell& cell) { return cell.m_sGraphic != 0; }

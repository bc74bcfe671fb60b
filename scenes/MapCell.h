// One cell of the running stage's map: a copy of a block definition with its run-time state. The
// map is one vector addressed by column + (row << the x axis's row shift), with a border of 10
// cells around the stage.
#pragma once
#include <cstdint>

#include "records/BlockData.h"

class cMapCell : public cBlockData {
public:
    cMapCell() = default;
    cMapCell& operator=(const cBlockData& block) {
        cBlockData::operator=(block);
        return *this;
    }

    // Run-time values, zeroed at every setup.
    uint8_t m_bCondPassed = 0;  // the appear conditions passed once (for a list that passes once)
    uint8_t m_cState[2] = {};
};

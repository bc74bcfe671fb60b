// The hero: the character driven by controller input.
#pragma once

#include "actors/Chara.h"

class cHero : public cChara {
public:
    void SavePrevFacing();
    void SavePrevFootState();
    // Squeezed between blocks: non-zero while the stop timer still holds the hero (it survives).
    int HoldIfStopped();
};

// A placed or summoned character of the stage, carrying the item it drops.
#pragma once

#include "actors/Chara.h"
#include "actors/PlacedObject.h"

class cStageChara : public cChara {
public:
    cPlacedObject m_DropItem;
    int32_t m_bAwake = 0;   // woken in this sub-step
};

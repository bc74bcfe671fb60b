// A placed or summoned character of the stage, carrying the item it drops.
#pragma once
#include <cstdint>

#include "actors/Chara.h"
#include "actors/PlacedObject.h"

class cStageChara : public cChara {
public:
    cPlacedObject* GetDropItem() override { return &m_DropItem; }

    int32_t m_bInRange = 0;
    cPlacedObject m_DropItem;
    int32_t m_nMarkerCount = 0;     // 0-95, blink of the carried item's icon
    int32_t m_bIgnoreViewX = 0, m_bIgnoreViewY = 0;
    int32_t m_bActivated = 0;
    int32_t m_bAwake = 0;           // woken in this sub-step
};

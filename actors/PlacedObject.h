// A placed block or item of the stage, built from a palette entry, with its own copy of the item
// definition.
#pragma once
#include <cstdint>

#include "actors/GameObject.h"
#include "records/ItemData.h"

class cPlacedObject : public cGameObject {
public:
    cItemData m_ItemData;
    int32_t m_bCarried = 0;         // a stage character's carried item, not in the placed list
};

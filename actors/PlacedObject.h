// A placed item of the stage, built from an item definition, with its own copy of that definition:
// the items placed on the map, summoned items, the temporary items through which floors and shots
// run item commands, and the item a stage character carries until it is defeated.
#pragma once
#include <cstdint>

#include "actors/GameObject.h"
#include "records/ItemData.h"

struct DDSURFACEDATA;

class cPlacedObject : public cGameObject {
public:
    // Scaling keeps the picture's bottom where it was; the anchor does not matter for items.
    void OnScaleY(int nNew, int nOld, int bAnchor) override;

    // Set-up from an item definition with id as its id. carried: the item handed to a stage
    // character at stage setup, which is present without being placed and keeps scale 1.
    void InitFromPalette(int id, const cItemData& def, int carried);
    // Onto cell (col, row) of the stage; the code of the vertical clamp.
    int SetBlockPosition(int col, int row, int bAnchor);
    // The picture with its animation column (held while frozen) and its mark.
    void Draw(DDSURFACEDATA* target, int freeze);
    // The object base, the whole item-data copy and the carried flag.
    void Assign(const cPlacedObject& other) { *this = other; }

    cItemData m_ItemData;
    int32_t m_bCarried = 0;         // a stage character's carried item, not in the placed list
    uint8_t m_bCondPassed = 0;      // the appear conditions passed once (for a list that passes once)
    // The flow variables A and B of the item's commands.
    int32_t m_anFlowVar[2] = {0, 0};
};

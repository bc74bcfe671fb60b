// A placed or summoned character of the stage, carrying the item it drops.
#pragma once
#include <array>
#include <cstdint>

#include "actors/Chara.h"
#include "actors/PlacedObject.h"

// The activation groups: one flag each, cleared every sub-step.
using ActivationFlags = std::array<uint8_t, STAGE_ACTIVATION_GROUPS>;

struct DDSURFACEDATA;

class cStageChara : public cChara {
public:
    void ScaleHitBoxes(int scale) override;
    void UpdateHitBoxesX() override;
    void UpdateHitBoxesY() override;
    cPlacedObject* GetDropItem() override { return &m_DropItem; }
    // The whole map.
    int AdjustX() override;
    int AdjustY() override;
    int MoveX() override;
    int MoveY() override;
    int Act(int dying) override;
    void Jump(cCmdRun& run) override;

    // Set-up from a definition with the item it carries (none: null), centred on (x, y) as its
    // creation point, with clone value k and its owner; the flows are built last.
    void InitFromTemplate(int id, const cCharaTemplate* def, const cPlacedObject* item, double x, double y,
                          int16_t k, cChara* owner);
    // Onto cell (col, row) of the stage.
    void SetBlockPosition(int col, int row);
    // The range test of this sub-step; in range, the character's activation group is marked.
    int ActivateIfVisible(ActivationFlags& groups);
    // 1 when the character acts in this sub-step.
    int TryActivate(ActivationFlags& groups);
    // The carried item's icon above the character, on 32 of every 96 draws; a draw that does not
    // count (bCount 0) shows it as the last one left it.
    void DrawMarker(DDSURFACEDATA* target, int bCount = 1);

    int32_t m_bInRange = 0;
    cPlacedObject m_DropItem;
    int32_t m_nMarkerCount = 0;     // 0-95, blink of the carried item's icon
    int32_t m_bIgnoreViewX = 0, m_bIgnoreViewY = 0;
    int32_t m_bActivated = 0;
    int32_t m_bAwake = 0;           // woken in this sub-step
};

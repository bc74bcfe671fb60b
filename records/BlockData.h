// A block definition of a palette, or a block placed on a stage map (a full copy with its position).
#pragma once
#include <cstdint>
#include <string>

#include "platform/Screen.h"
#include "records/Cond.h"
#include "records/PaletteEntry.h"

// The map's blocks are 32 dots square; a dot position shifted right by BLOCK_SHIFT is its column
// or row, and masked with BLOCK_MASK its place within the block.
constexpr int BLOCK_DOTS = 32;
constexpr int HALF_BLOCK_DOTS = 16;
constexpr int BLOCK_SHIFT = 5;
constexpr int BLOCK_MASK = 31;
// The screen shows this many whole blocks across and down.
constexpr int VIEW_BLOCKS_X = SCREEN_WIDTH / BLOCK_DOTS, VIEW_BLOCKS_Y = SCREEN_HEIGHT / BLOCK_DOTS;

constexpr int BLOCK_INHERIT_GROUPS = 11;
constexpr uint8_t PASS_SIDE_NONE = 255;

// Floor effects of a block, as the editor labels them.
enum BlockEffect : int8_t {
    BLOCK_EFFECT_NONE = 0,
    BLOCK_EFFECT_JUMP = 1,
    BLOCK_EFFECT_NO_JUMP = 2,
    BLOCK_EFFECT_SPEED = 3,
    BLOCK_EFFECT_MOVE_LEFT = 4,
    BLOCK_EFFECT_MOVE_RIGHT = 5,
};

struct DDSURFACEDATA;

class cBlockData : public cPaletteEntry<cBlockData> {
public:
    // The list of this kind of entry in a palette.
    static CheckedVector<cBlockData>& PaletteList(cPalette& palette);

    cBlockData();
    cBlockData(const cBlockData& source);
    cBlockData& operator=(const cBlockData& source);

    void RegisterFields(uint32_t version) override;
    int Load(FILE* fp) override;
    int Save(FILE* fp) override;

    // Reset and the constructor's defaults; conditions are left alone.
    void Init();
    void Validate();
    void ValidateItemLink();
    void Inherit();
    // The entry as a 32x32 tile at (x, y) with its mark (drawn by the actors' drawing).
    void DrawTile(DDSURFACEDATA* target, int x, int y) const;

    int16_t m_sGraphic = 0;
    int8_t m_cGraphicKind = 0;
    int16_t m_sGraphicColumn = 0;
    int8_t m_cLayer = 0;
    int8_t m_cHidden = 0;
    int8_t m_cOverlay = 0;
    int16_t m_sOverlayCell = 0;
    int8_t m_cHitKind = 1;           // 0 not solid, 1 solid, 2 solid and deadly to the hero
    uint8_t m_cPassSide = PASS_SIDE_NONE;
    int8_t m_cEffect = 0;            // BlockEffect
    int32_t m_nEffectValue = 0;
    int8_t m_cItemPalette = 0;
    int16_t m_sItemNo = 0;
    int8_t m_cNoOverlap = 0;
};

// Graphic kind 3 (shot sheet) gained a cell before version 219.
constexpr uint32_t SHOT_GRAPHIC_SHIFT_VERSION = 219;
constexpr int16_t LAST_GRAPHIC_CELL = 119;
void MigrateShotGraphic(int8_t graphicKind, int16_t& graphic);

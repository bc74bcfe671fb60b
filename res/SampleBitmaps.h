// The sample game's pictures, drawn from code: the palette picture and a plain but recognisable
// picture for every bitmap the surface table names, all 8-bit with the sample palette (entry 0 is
// the transparent colour and the top-left pixel of the palette picture). Every sheet has its
// cells where the game looks for them; the constants below name the cells that project data
// refers to by number.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "res/BmpFile.h"

namespace res {

struct SampleFile {
    std::string path;             // project path (Shift-JIS, backslashes)
    std::vector<uint8_t> bytes;
};

// Block graphic numbers (bmp\Block.bmp, 32-dot cells, 15 a column). Numbers 30-59 are the same
// blocks in other colours; the floors below follow them.
enum SampleBlockGraphic : int16_t {
    SAMPLE_BLOCK_STONE, SAMPLE_BLOCK_GROUND, SAMPLE_BLOCK_PLATFORM, SAMPLE_BLOCK_BRICK, SAMPLE_BLOCK_SPIKES,
    SAMPLE_BLOCK_ICE, SAMPLE_BLOCK_QUESTION, SAMPLE_BLOCK_METAL, SAMPLE_BLOCK_DIRT, SAMPLE_BLOCK_WATER,
    SAMPLE_BLOCK_LAVA, SAMPLE_BLOCK_SPRING, SAMPLE_BLOCK_STICKY, SAMPLE_BLOCK_SPEED, SAMPLE_BLOCK_CONVEYOR_LEFT,
    SAMPLE_BLOCK_CONVEYOR_RIGHT, SAMPLE_BLOCK_CLOUD, SAMPLE_BLOCK_LADDER, SAMPLE_BLOCK_CRATE, SAMPLE_BLOCK_DOOR,
    SAMPLE_BLOCK_GRASS, SAMPLE_BLOCK_BUSH, SAMPLE_BLOCK_FENCE, SAMPLE_BLOCK_SIGN, SAMPLE_BLOCK_PIPE,
    SAMPLE_BLOCK_CASTLE, SAMPLE_BLOCK_DARK_STONE, SAMPLE_BLOCK_SAND, SAMPLE_BLOCK_SNOW, SAMPLE_BLOCK_GOAL,
    SAMPLE_BLOCK_KINDS
};
// Floors drawn for what they do to whoever stands on them, in the column after the recoloured
// blocks: mud with a snail crawling over it slows, a soft pad with a heart heals.
enum SampleFloorGraphic : int16_t { SAMPLE_BLOCK_SLOW = 2 * SAMPLE_BLOCK_KINDS, SAMPLE_BLOCK_HEAL, SAMPLE_BLOCK_END };

// Character looks. Character graphic n lies on sheet n / 15 (bmp\Character1.bmp ..
// Character8.bmp), row n mod 15; each sheet has every look once, in its own colours (1 blue,
// 2 red, 3 green, 4 yellow, 5 purple, 6 cyan, 7 orange, 8 grey). Columns: 0-3 standing and
// walking, 4-7 the same flying (the anime sets' flying offset 4), 8-11 as a block character
// (offset 8), 12-15 as a floating block character (both offsets). Figures face left on the sheet;
// the mirrored copy faces right.
enum SampleCharaLook : int16_t {
    SAMPLE_LOOK_KNIGHT, SAMPLE_LOOK_HERO, SAMPLE_LOOK_BIRD, SAMPLE_LOOK_WALKER, SAMPLE_LOOK_SLIME,
    SAMPLE_LOOK_GHOST, SAMPLE_LOOK_ROBOT, SAMPLE_LOOK_FISH, SAMPLE_LOOK_BAT, SAMPLE_LOOK_MUSHROOM,
    SAMPLE_LOOK_MOVING_BLOCK, SAMPLE_LOOK_CANNON, SAMPLE_LOOK_FLOWER, SAMPLE_LOOK_BOMB, SAMPLE_LOOK_EYE,
    SAMPLE_LOOK_KINDS
};
constexpr int SAMPLE_CHARA_SHEETS = 8;
constexpr int SAMPLE_CHARA_COLUMNS = 16;
// The graphic number of a look in the colours of a sheet (0-7).
constexpr int16_t SampleCharaGraphic(int look, int sheet) {
    return static_cast<int16_t>(sheet * 15 + ((look - 2 * sheet) % 15 + 15) % 15);
}

// Item graphic numbers (bmp\Item.bmp: two 32-dot frames side by side, 15 items a column pair;
// bmp\Item_Mini.bmp the same at 16 dots). Numbers 15-29 are the same items in other colours; the
// items after them follow.
enum SampleItemGraphic : int16_t {
    SAMPLE_ITEM_APPLE, SAMPLE_ITEM_COIN, SAMPLE_ITEM_HEART, SAMPLE_ITEM_GEM, SAMPLE_ITEM_EXTRA_LIFE,
    SAMPLE_ITEM_GOAL, SAMPLE_ITEM_KEY, SAMPLE_ITEM_STAR, SAMPLE_ITEM_POTION, SAMPLE_ITEM_CLOCK, SAMPLE_ITEM_BOMB,
    SAMPLE_ITEM_SHOES, SAMPLE_ITEM_CHEST, SAMPLE_ITEM_BELL, SAMPLE_ITEM_CROWN, SAMPLE_ITEM_KINDS
};
// Items drawn in the column pair after the recoloured ones: a spring.
enum SampleMoreItemGraphic : int16_t { SAMPLE_ITEM_SPRING = 2 * SAMPLE_ITEM_KINDS, SAMPLE_ITEM_END };

// Shot graphic numbers (bmp\Shot.bmp: two 16-dot frames side by side, 30 shots a column pair,
// flying left). Numbers 15-59 are the same shots in other colours.
enum SampleShotGraphic : int16_t {
    SAMPLE_SHOT_BULLET, SAMPLE_SHOT_FIREBALL, SAMPLE_SHOT_ARROW, SAMPLE_SHOT_ENERGY, SAMPLE_SHOT_STAR,
    SAMPLE_SHOT_ICE, SAMPLE_SHOT_LASER, SAMPLE_SHOT_BUBBLE, SAMPLE_SHOT_LEAF, SAMPLE_SHOT_GREEN_ORB,
    SAMPLE_SHOT_RED_ORB, SAMPLE_SHOT_PURPLE_ORB, SAMPLE_SHOT_SPARK, SAMPLE_SHOT_BOMB, SAMPLE_SHOT_RING,
    SAMPLE_SHOT_KINDS
};

// Mark numbers (bmp\Mark.bmp, 32-dot cells, 15 a column): symbols, then from 15 on a badge with
// the mark's number.
enum SampleMark : int16_t {
    SAMPLE_MARK_EXCLAIM, SAMPLE_MARK_QUESTION, SAMPLE_MARK_HEART, SAMPLE_MARK_STAR, SAMPLE_MARK_UP,
    SAMPLE_MARK_DOWN, SAMPLE_MARK_LEFT, SAMPLE_MARK_RIGHT, SAMPLE_MARK_SLEEP, SAMPLE_MARK_SKULL,
    SAMPLE_MARK_CROWN, SAMPLE_MARK_SWEAT, SAMPLE_MARK_ANGER, SAMPLE_MARK_NOTE, SAMPLE_MARK_KEY, SAMPLE_MARK_SYMBOLS
};
constexpr int SAMPLE_MARK_COUNT = 120;

// World-map terrain chips (bmp\WorldMapChip.bmp, 5 chips a row of 32 dots).
enum SampleMapChip : int32_t {
    SAMPLE_CHIP_MOUNTAIN, SAMPLE_CHIP_WATER, SAMPLE_CHIP_FOREST, SAMPLE_CHIP_SAND, SAMPLE_CHIP_ROAD_CROSS,
    SAMPLE_CHIP_GRASS, SAMPLE_CHIP_FLOWERS, SAMPLE_CHIP_SNOW, SAMPLE_CHIP_BRIDGE, SAMPLE_CHIP_WALL,
    SAMPLE_CHIP_LAVA, SAMPLE_CHIP_SWAMP, SAMPLE_CHIP_CAVE, SAMPLE_CHIP_TOWN, SAMPLE_CHIP_ROCKS,
    SAMPLE_CHIP_ROAD_H, SAMPLE_CHIP_ROAD_V, SAMPLE_CHIP_SHORE_TOP, SAMPLE_CHIP_SHORE_BOTTOM, SAMPLE_CHIP_DARK_GRASS,
    SAMPLE_CHIP_TALL_GRASS, SAMPLE_CHIP_ICE, SAMPLE_CHIP_DIRT, SAMPLE_CHIP_HILL, SAMPLE_CHIP_VOID,
    SAMPLE_CHIP_ROAD_WEST_SOUTH, SAMPLE_CHIP_KINDS
};

// World-map icon rows (bmp\WorldEvent.bmp: 32-dot icons, uncleared at x 0, cleared at x 32). The
// gate and the sealed tower mark entries that are not open yet; such entries have clear flag 0, which
// always reads as cleared, so both of their cells show them closed.
enum SampleMapIcon : int32_t {
    SAMPLE_ICON_STAGE, SAMPLE_ICON_CASTLE, SAMPLE_ICON_TOWN, SAMPLE_ICON_TOWER, SAMPLE_ICON_CAVE,
    SAMPLE_ICON_STAR, SAMPLE_ICON_GATE, SAMPLE_ICON_BOSS, SAMPLE_ICON_SEALED_TOWER, SAMPLE_ICON_KINDS
};

// The 256 colours of the sample palette as 0xRRGGBB.
std::vector<uint32_t> SamplePalette();
// bmp\plt\Palette.bmp: 16×24, top-left pixel 0, the 16×16 grid of every palette number below row 8.
BmpImage SamplePalettePicture();
// Every picture of the sample game, the palette picture first.
std::vector<SampleFile> MakeSampleBitmaps();
// The 8-bit half-blend table of the sample palette (bmp\hbt\hbt00.dat).
SampleFile MakeSampleBlendTable();
// The game folder's tree as start-up makes it, parents first.
std::vector<std::string> SampleGameFolders();

}  // namespace res

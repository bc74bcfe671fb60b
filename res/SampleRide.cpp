/*
 * Builds one stage record in two passes: first a palette of block, character and item templates,
 * then placements that refer to it. Mover is Platform plus a single flow of two opposite walks,
 * and because that flow runs again whenever it ends, the ferry, the pusher and the lift keep going
 * without further control. The placement calls name a template by its number in the palette, so
 * the order of the push_back calls decides what each number puts on the stage.
 */
#include "res/SampleRide.h"

#include "records/StageData.h"
#include "res/SampleBitmaps.h"
#include "res/SampleDraw.h"
#include "res/SampleKit.h"
#include "res/SampleSounds.h"
#include "res/SampleStory.h"

namespace res {

namespace {

using namespace res::kit;

constexpr int32_t HIGH_JUMP_HEIGHT_HBL = 8;
constexpr int16_t WALK_SPEED = 20;       // tenths of a dot per frame
constexpr int16_t PLATFORM_SPEED = 10;
// At one dot a frame and six frames a tenth, 21 tenths carry the pusher 126 dots. The four free
// cells between its column 20 and the wall's column 25 are 128 dots wide, so two dots remain; one
// more tenth would run into the wall.
constexpr int16_t PUSHER_TENTHS = 21;    // stops short of the wall by less than three dots
constexpr int8_t TAKE_AGAIN = 1;

constexpr uint8_t DIRECTION_UP = 6, DIRECTION_DOWN = 7;

// The platforms that move are blue moving blocks, the one that stands still a grey one, the pusher
// a red one.
constexpr int16_t MOVING_GRAPHIC = SampleCharaGraphic(SAMPLE_LOOK_MOVING_BLOCK, 0);
constexpr int16_t STILL_GRAPHIC = SampleCharaGraphic(SAMPLE_LOOK_MOVING_BLOCK, 7);
constexpr int16_t PUSHER_GRAPHIC = SampleCharaGraphic(SAMPLE_LOOK_MOVING_BLOCK, 1);

// A block character that floats where it is placed.
cCharaTemplate Platform(const char* name, int16_t graphic) {
    cCharaTemplate c = Chara(name, graphic, OPERATOR_COMPUTER, 10);
    c.m_cFlying = 1;
    c.m_cBlockChara = 1;
    return c;
}

// A floating block character that moves one way for the given time, then back for as long, over
// and over.
cCharaTemplate Mover(const char* name, int16_t graphic, int16_t speed, int16_t tenths, uint8_t there = DIRECTION_RIGHT,
                     uint8_t back = DIRECTION_LEFT) {
    cCharaTemplate c = Platform(name, graphic);
    // Both walks share one speed and one time, so they cancel out and the next round starts from
    // the placed cell. Unequal legs would shift the platform a little further with every round.
    c.m_vFlow.assign(1, Flow(TRIGGER_ALWAYS, {Walk(KIND_STRAIGHT, there, speed, tenths),
                                              Walk(KIND_STRAIGHT, back, speed, tenths)}));
    return c;
}

}  // namespace

void MakeSampleRideStage(cStageData& stage) {
    BeginStage(stage, "うごく足場", RIDE_STAGE_WIDTH, RIDE_STAGE_HEIGHT);
    GiveStorySkyAndMusic(stage, SAMPLE_BGM_STAGE1);
    cStageBg hills;
    hills.m_bShown = 1;
    hills.m_strBitmap = SAMPLE_BACK_HILLS;
    stage.m_vBg.push_back(hills);
    cPalette& p = stage.m_Palette;
    p.m_vBlock.push_back(Block("地面", SAMPLE_BLOCK_GROUND));   // 1
    p.m_vBlock.push_back(Block("壁", SAMPLE_BLOCK_BRICK));      // 2
    p.m_vChara.push_back(Chara("主人公", SampleCharaGraphic(SAMPLE_LOOK_HERO, 0), OPERATOR_PLAYER, 10));  // 1
    // Index 1 is the hero just added, since BeginStage leaves an entry 0 in the list. Each walk
    // lasts one tenth at two dots a frame, 12 dots in all.
    p.m_vChara[1].m_vFlow = {KeyFlow(KEY_LEFT, 1, Walk(KIND_STRAIGHT, DIRECTION_LEFT, WALK_SPEED, 1)),
                             KeyFlow(KEY_RIGHT, 1, Walk(KIND_STRAIGHT, DIRECTION_RIGHT, WALK_SPEED, 1)),
                             KeyFlow(KEY_BUTTON1, 0, Jump(JUMP_WHILE_HELD, HIGH_JUMP_HEIGHT_HBL))};
    p.m_vChara.push_back(Mover("足場", MOVING_GRAPHIC, PLATFORM_SPEED, RIDE_PLATFORM_TENTHS));   // 2
    p.m_vChara.push_back(Mover("押し壁", PUSHER_GRAPHIC, PLATFORM_SPEED, PUSHER_TENTHS));        // 3
    p.m_vChara.push_back(Platform("止まった足場", STILL_GRAPHIC));                               // 4
    p.m_vChara.push_back(Mover("上下する足場", MOVING_GRAPHIC, PLATFORM_SPEED, RIDE_LIFT_TENTHS, DIRECTION_UP,
                               DIRECTION_DOWN));                                                // 5
    cItemData spring;
    spring.m_strName = "ばね";
    spring.m_sGraphic = SAMPLE_ITEM_SPRING;
    spring.m_cTakeMode = TAKE_AGAIN;
    spring.m_sSound = RIDE_ITEM_SOUND;
    p.m_vItem.push_back(spring);                                                     // 1

    PlaceBlocks(stage, 1, 0, RIDE_STAGE_WIDTH - 1, RIDE_GROUND_ROW);
    // With the ground in row 14 this fills rows 12 and 13, so the wall stands directly on the
    // ground.
    for (int y = RIDE_GROUND_ROW - RIDE_WALL_HEIGHT; y < RIDE_GROUND_ROW; ++y) PlaceBlock(stage, 2, RIDE_WALL_X, y);

    PlaceChara(stage, 1, RIDE_HERO_X, RIDE_GROUND_ROW - 1);
    PlaceChara(stage, 2, RIDE_PLATFORM_X, RIDE_PLATFORM_ROW);
    PlaceChara(stage, 3, RIDE_PUSHER_X, RIDE_GROUND_ROW - 1);
    PlaceItem(stage, 1, RIDE_ITEM_X, RIDE_GROUND_ROW - 1);
    PlaceChara(stage, 4, RIDE_STILL_X, RIDE_STILL_ROW);
    // The lift climbs 15 tenths at six dots each, 90 dots, which is a little under three cells.
    PlaceChara(stage, 5, RIDE_LIFT_X, RIDE_LIFT_ROW);
}

}  // namespace res

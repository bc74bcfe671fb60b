/*
 * Builds one playable stage in which a row of special floors acts on the hero. The stage palette
 * is filled first with blocks, characters and items; the ground, the figures and the goal are then
 * placed by their palette numbers. Those numbers follow from the order of the pushes, counted from
 * 1, so a new entry belongs at the end of its list or the constants, the floor table and the
 * placements must change with it. Positions and strengths come from the header's constants.
 */
#include "res/SampleFloors.h"

#include <utility>

#include "records/EdMove.h"
#include "records/StageData.h"
#include "res/SampleBitmaps.h"
#include "res/SampleKit.h"
#include "res/SampleSounds.h"
#include "res/SampleStory.h"

namespace res {

namespace {

using namespace res::kit;

// Flow commands and item commands are numbered separately: a warp is 20 in a character's flow but
// 5 in an item.
constexpr uint8_t KIND_WARP = 20, KIND_GET_ITEM = 25;
constexpr uint8_t ITEM_WARP = 5;
constexpr uint8_t DIRECTION_PRESSED = 12;
constexpr int8_t SIDE_HERO = 0, SIDE_ENEMY = 1;
// The get-item command names the stage palette 1 (the common one 0).
constexpr int32_t GET_FROM_STAGE = 1;
// Stage palette item numbers.
constexpr int16_t ITEM_HEAL = 1, ITEM_SCROLL = 2, ITEM_GOAL = 3;

// A relative warp of the distance the way pressed when it runs; a flow command or an item command.
cCmdRecord PressedWarp(cCmdRecord c) {
    // The move data has to exist before its fields are set through the pointer.
    NewEdMove(c.m_pMove);
    c.m_pMove->m_nDirMode = 0;
    c.m_pMove->m_nDirCode = DIRECTION_PRESSED;
    c.m_pMove->m_nDist = FLOORS_WARP_HBL;
    return c;
}

// The item command that adds to the taker's HP and shows the change on its gauge.
cCmdRecord HealCommand() {
    // Slot 18 lies beyond the values AddTo is given, so it is set by hand; the command's parameter
    // list must hold at least 19 values.
    constexpr int SHOW_CHANGE = 18;
    constexpr int32_t TAKER = 0, STATUS_HP = 1;
    cCmdRecord c = AddTo(ItemCommand(ITEM_STATUS_OP), TAKER, STATUS_HP, FLOORS_HEAL_HP);
    c.m_vParam[SHOW_CHANGE] = 1;
    return c;
}

// The stage clear that names the next stage file by its path.
cCmdRecord ClearByPath() {
    // The text is the path of the next stage only together with BY_PATH in slot 0, so the two are
    // set as a pair.
    constexpr int TARGET = 0;
    constexpr int32_t BY_PATH = 2;
    cCmdRecord c = ItemCommand(ITEM_STAGE_CLEAR);
    c.m_vParam[TARGET] = BY_PATH;
    c.m_strText = FLOORS_NEXT_STAGE;
    return c;
}

cItemData ItemWithCommand(const char* name, int16_t graphic, cCmdRecord command) {
    cItemData i;
    i.m_strName = name;
    i.m_sGraphic = graphic;
    // Leaves the item with exactly this one command.
    i.m_vItemCmd.assign(1, command);
    return i;
}

}  // namespace

void MakeSampleFloorsStage(cStageData& stage) {
    BeginStage(stage, "ふしぎな床", FLOORS_STAGE_WIDTH, FLOORS_STAGE_HEIGHT);
    GiveStorySkyAndMusic(stage, SAMPLE_BGM_STAGE2);
    // The next stage is entered from the goal: no ranking name is asked for in between.
    stage.m_vRanking.assign(stage.m_vRanking.size(), 0);
    cPalette& p = stage.m_Palette;
    p.m_vBlock.push_back(Block("地面", SAMPLE_BLOCK_GROUND));                                        // 1
    p.m_vBlock.push_back(Block("ジャンプ禁止", SAMPLE_BLOCK_STICKY, 1, BLOCK_EFFECT_NO_JUMP));         // 2
    p.m_vBlock.push_back(Block("右へ流れる床", SAMPLE_BLOCK_CONVEYOR_RIGHT, 1, BLOCK_EFFECT_MOVE_RIGHT,
                               FLOORS_CONVEYOR_RIGHT.value));                                         // 3
    p.m_vBlock.push_back(Block("左へ流れる床", SAMPLE_BLOCK_CONVEYOR_LEFT, 1, BLOCK_EFFECT_MOVE_LEFT,
                               FLOORS_CONVEYOR_LEFT.value));                                          // 4
    p.m_vBlock.push_back(Block("ゆっくり床", SAMPLE_BLOCK_SLOW, 1, BLOCK_EFFECT_SPEED, FLOORS_SLOW.value));  // 5
    p.m_vBlock.push_back(Block("ジャンプ台", SAMPLE_BLOCK_SPRING, 1, BLOCK_EFFECT_JUMP, FLOORS_JUMP.value));  // 6
    // This floor has no block effect of its own; it works through the item it carries. Only the
    // item's number is stored, so the item itself can be pushed later, as long as it becomes
    // number 1 of the stage palette.
    cBlockData heal = Block("いやしの床", SAMPLE_BLOCK_HEAL);                                         // 7
    heal.m_cItemPalette = PALETTE_STAGE;
    heal.m_sItemNo = ITEM_HEAL;
    p.m_vBlock.push_back(heal);

    cCharaTemplate hero = Chara("主人公", SampleCharaGraphic(SAMPLE_LOOK_HERO, 0), OPERATOR_PLAYER, FLOORS_HERO_HP);
    hero.m_cSide = SIDE_HERO;
    hero.m_nPower = 1;
    // Both warp buttons begin with this same wait. The direction is read only when the warp runs,
    // so a key pressed during the wait still counts.
    cCmdRecord wait = Command(KIND_WAIT, FLOORS_WARP_WAIT_TENTHS);
    // Slot 0 names the palette and slot 1 the item in it. Button 2 thus warps by way of the
    // scroll's own command, while button 3 warps straight from the flow.
    cCmdRecord getScroll = Command(KIND_GET_ITEM, 0);
    getScroll.m_vParam[0] = GET_FROM_STAGE;
    getScroll.m_vParam[1] = ITEM_SCROLL;
    hero.m_vFlow = {KeyFlow(KEY_LEFT, 1, Walk(KIND_STRAIGHT, DIRECTION_LEFT, FLOORS_WALK_TENTHS, 1)),
                    KeyFlow(KEY_RIGHT, 1, Walk(KIND_STRAIGHT, DIRECTION_RIGHT, FLOORS_WALK_TENTHS, 1)),
                    KeyFlow(KEY_BUTTON1, 0, Jump(JUMP_WHILE_HELD, FLOORS_HERO_JUMP_HBL)),
                    ButtonFlow(KEY_BUTTON2, {wait, getScroll}),
                    ButtonFlow(KEY_BUTTON3, {wait, PressedWarp(Command(KIND_WARP, 0))})};
    p.m_vChara.push_back(hero);                                                                       // 1
    // With 1 HP the enemy falls to the hero's power of 1. Its own power of 4 takes the hero from
    // 10 HP to 6, which two heals of 2 on the later floor make good.
    cCharaTemplate enemy = Chara("とげとげ", SampleCharaGraphic(SAMPLE_LOOK_SLIME, 1), OPERATOR_COMPUTER, 1);
    enemy.m_cSide = SIDE_ENEMY;
    enemy.m_nPower = FLOORS_ENEMY_POWER;
    p.m_vChara.push_back(enemy);                                                                      // 2

    // The floor heals without showing the item over the hero: its gauge shows the gain.
    p.m_vItem.push_back(ItemWithCommand("いやしの草", SAMPLE_ITEM_HEART, HealCommand()));                       // 1
    // Changes the item just pushed, so it must come before the next push.
    p.m_vItem.back().m_cTakeGraphic = 0;
    p.m_vItem.push_back(ItemWithCommand("ワープの巻物", SAMPLE_ITEM_KEY, PressedWarp(ItemCommand(ITEM_WARP))));  // 2
    p.m_vItem.push_back(ItemWithCommand("ゴール", SAMPLE_ITEM_GOAL, ClearByPath()));                            // 3

    // Block numbers with the columns they cover. The effect values already went into the blocks
    // above, so only x0 and x1 are read here; the 0 in the one-column healing span is a filler.
    const std::pair<int16_t, FloorSpan> floors[] = {{2, FLOORS_NO_JUMP}, {3, FLOORS_CONVEYOR_RIGHT},
                                                    {4, FLOORS_CONVEYOR_LEFT}, {5, FLOORS_SLOW},
                                                    {6, FLOORS_JUMP}, {7, {FLOORS_HEAL_X, FLOORS_HEAL_X, 0}}};
    // Every column gets one block, so the ground has no gaps. Plain ground is the default and a
    // span covering the column replaces it: column 7 lies in 6 to 9 and becomes block 3, column 10
    // stays block 1. If spans overlapped, the later table entry would win.
    for (int x = 0; x < FLOORS_STAGE_WIDTH; ++x) {
        int16_t number = 1;
        for (const auto& [floor, span] : floors)
            if (x >= span.x0 && x <= span.x1) number = floor;
        PlaceBlock(stage, number, x, FLOORS_GROUND_ROW);
    }

    // Everything stands one row above the ground, in row 13. The hero starts in column 1, on the
    // floor that refuses jumps, and can first jump from column 4.
    PlaceChara(stage, 1, FLOORS_HERO_X, FLOORS_GROUND_ROW - 1);
    PlaceChara(stage, 2, FLOORS_ENEMY_X, FLOORS_GROUND_ROW - 1);
    PlaceItem(stage, ITEM_GOAL, FLOORS_GOAL_X, FLOORS_GROUND_ROW - 1);
}

}  // namespace res

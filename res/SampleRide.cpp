#include "res/SampleRide.h"

#include <tuple>

#include "records/EdMove.h"
#include "records/LabelTables.h"
#include "records/StageData.h"

namespace res {

namespace {

constexpr uint8_t TRIGGER_ALWAYS_ON = 0;
constexpr int KEY_LEFT = 1, KEY_RIGHT = 2, KEY_BUTTON1 = 11;
constexpr uint8_t KEY_HELD = 1;
constexpr uint8_t CMD_KIND_STRAIGHT = 2, CMD_KIND_JUMP = 10;
constexpr uint8_t DIRECTION_LEFT = 2, DIRECTION_RIGHT = 3;
constexpr int32_t JUMP_WHILE_HELD = 1;
constexpr int32_t JUMP_HEIGHT_HBL = 8;
constexpr int16_t WALK_SPEED = 20;       // tenths of a dot per frame
constexpr int16_t PLATFORM_SPEED = 10;
constexpr int16_t PUSHER_TENTHS = 21;    // stops short of the wall by less than three dots
constexpr int8_t TAKE_AGAIN = 1;

cBlockData Block(const char* name, int16_t graphic) {
    cBlockData b;
    b.m_strName = name;
    b.m_sGraphic = graphic;
    b.m_cHitKind = 1;
    return b;
}

cBlockData PlacedBlock(const cBlockData& def, int16_t number, int x, int y) {
    cBlockData b = def;
    b.m_cInheritPalette = PALETTE_STAGE;
    b.m_sInheritNo = number;
    b.m_vInherit.assign(BLOCK_INHERIT_GROUPS, 1);
    b.m_sPosX = static_cast<int16_t>(x);
    b.m_sPosY = static_cast<int16_t>(y);
    return b;
}

cCharaTemplate Chara(const char* name, int16_t graphic, int8_t op) {
    cCharaTemplate c;
    c.m_strName = name;
    c.m_sGraphic = graphic;
    c.m_cOperator = op;
    c.m_nMaxHp = 10;
    c.m_cFixedDirection = op == OPERATOR_PLAYER ? 0 : 1;
    c.m_vFlow.clear();
    return c;
}

cCmdRecord Command(uint8_t kind, int16_t timeTenths) {
    cCmdRecord c;
    c.Init();
    c.m_nKind = kind;
    c.m_nTimeBase = timeTenths;
    c.m_bSeOnScreenOnly = 0;
    c.m_vParam.assign(static_cast<size_t>(CmdKindTable[kind].count), 0);
    return c;
}

cCmdRecord Walk(uint8_t direction, int16_t speed, int16_t timeTenths) {
    cCmdRecord c = Command(CMD_KIND_STRAIGHT, timeTenths);
    NewEdMove(c.m_pMove);
    c.m_pMove->m_nDirCode = direction;
    c.m_pMove->m_nSpeed = speed;
    c.m_pMove->m_bTurnWithFacing = 0;
    return c;
}

cFlow KeyFlow(int key, uint8_t level, cCmdRecord command) {
    cFlow f = DefaultTemplateFlow();
    f.m_nTrigger = TRIGGER_ALWAYS_ON;
    cKeyCond k;
    k.Init();
    k.m_bAnyHold = 1;
    k.m_vKeyState[key] = KEY_HELD;
    f.m_vKeyCond.assign(1, k);
    f.m_bKeyLevel = level;
    f.m_vCmd.assign(1, command);
    return f;
}

// Right for the given time, then left for as long, over and over.
cFlow ShuttleFlow(int16_t speed, int16_t tenths) {
    cFlow f = DefaultTemplateFlow();
    f.m_nTrigger = TRIGGER_ALWAYS_ON;
    f.m_vCmd.clear();
    f.m_vCmd.push_back(Walk(DIRECTION_RIGHT, speed, tenths));
    f.m_vCmd.push_back(Walk(DIRECTION_LEFT, speed, tenths));
    return f;
}

// A block character that floats and moves by its flow.
cCharaTemplate Mover(const char* name, int16_t graphic, int16_t speed, int16_t tenths) {
    cCharaTemplate c = Chara(name, graphic, OPERATOR_COMPUTER);
    c.m_cFlying = 1;
    c.m_cBlockChara = 1;
    c.m_vFlow.assign(1, ShuttleFlow(speed, tenths));
    return c;
}

template <typename T>
T Placed(const T& def, int x, int y) {
    T placed = def;
    placed.m_sPosX = static_cast<int16_t>(x);
    placed.m_sPosY = static_cast<int16_t>(y);
    return placed;
}

}  // namespace

void MakeSampleRideStage(cStageData& stage) {
    stage.Init();
    stage.m_strName = "うごく足場";
    stage.m_nWidth = RIDE_STAGE_WIDTH;
    stage.m_nHeight = RIDE_STAGE_HEIGHT;
    stage.m_nRightLimit = RIDE_STAGE_WIDTH - 1;
    stage.m_nBottomLimit = RIDE_STAGE_HEIGHT - 1;
    stage.m_vVarName.assign(STAGE_VAR_NAMES, cVarName());

    cPalette& p = stage.m_Palette;
    p.m_vBlock.assign(1, cBlockData());
    p.m_vChara.assign(1, cCharaTemplate());
    p.m_vItem.assign(1, cItemData());
    p.m_vBlock.push_back(Block("地面", 1));                 // 1
    p.m_vBlock.push_back(Block("壁", 3));                   // 2
    p.m_vChara.push_back(Chara("主人公", 1, OPERATOR_PLAYER));   // 1
    cCmdRecord jump = Command(CMD_KIND_JUMP, 0);
    jump.m_vParam[0] = JUMP_WHILE_HELD;
    jump.m_vParam[2] = JUMP_HEIGHT_HBL;
    p.m_vChara[1].m_vFlow = {KeyFlow(KEY_LEFT, 1, Walk(DIRECTION_LEFT, WALK_SPEED, 1)),
                             KeyFlow(KEY_RIGHT, 1, Walk(DIRECTION_RIGHT, WALK_SPEED, 1)), KeyFlow(KEY_BUTTON1, 0, jump)};
    p.m_vChara.push_back(Mover("足場", 2, PLATFORM_SPEED, RIDE_PLATFORM_TENTHS));   // 2
    p.m_vChara.push_back(Mover("押し壁", 3, PLATFORM_SPEED, PUSHER_TENTHS));        // 3
    cItemData spring;
    spring.m_strName = "ばね";
    spring.m_sGraphic = 1;
    spring.m_cTakeMode = TAKE_AGAIN;
    spring.m_sSound = RIDE_ITEM_SOUND;
    p.m_vItem.push_back(spring);                                                     // 1

    for (int x = 0; x < RIDE_STAGE_WIDTH; ++x) stage.m_vPlacedBlock.push_back(PlacedBlock(p.m_vBlock[1], 1, x, RIDE_GROUND_ROW));
    for (int y = RIDE_GROUND_ROW - 3; y < RIDE_GROUND_ROW; ++y)
        stage.m_vPlacedBlock.push_back(PlacedBlock(p.m_vBlock[2], 2, RIDE_WALL_X, y));

    for (const auto& [number, x, y] : {std::tuple{1, RIDE_HERO_X, RIDE_GROUND_ROW - 1},
                                       std::tuple{2, RIDE_PLATFORM_X, RIDE_PLATFORM_ROW},
                                       std::tuple{3, RIDE_PUSHER_X, RIDE_GROUND_ROW - 1}}) {
        stage.m_vPlacedChara.push_back(Placed(p.m_vChara[number], x, y));
        stage.m_vPlacedChara.back().m_nHeldItem = -1;
    }
    stage.m_vPlacedItem.push_back(Placed(p.m_vItem[1], RIDE_ITEM_X, RIDE_GROUND_ROW - 1));
}

}  // namespace res

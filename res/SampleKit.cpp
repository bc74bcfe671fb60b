/*
 * Builds the records of sample stages in memory and saves a stage once its maker has filled it.
 * Small builders nest: a command goes into a flow, a flow into a character template, and templates
 * and blocks into the stage's palette. BeginStage comes first because it resets the stage and lays
 * down palette entry 0; the maker then appends entries and places copies by their index. Placing
 * copies an entry as it stands, so an entry has to be finished before it is placed.
 */
#include "res/SampleKit.h"

#include <memory>
#include <utility>

#include "platform/Files.h"
#include "records/Arrange.h"
#include "records/EdMove.h"
#include "records/LabelTables.h"

namespace res::kit {

cBlockData Block(const char* name, int16_t graphic, int8_t hitKind, int8_t effect, int32_t effectValue) {
    cBlockData b;
    b.m_strName = name;
    b.m_sGraphic = graphic;
    b.m_cHitKind = hitKind;
    b.m_cEffect = effect;
    b.m_nEffectValue = effectValue;
    return b;
}

cCharaTemplate Chara(const char* name, int16_t graphic, int8_t op, int32_t hp) {
    cCharaTemplate c;
    c.m_strName = name;
    c.m_sGraphic = graphic;
    c.m_cOperator = op;
    c.m_nMaxHp = hp;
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
    // The kind's table row decides how many parameters exist, so kind must be a valid index there
    // and callers may write only below that count.
    c.m_vParam.assign(static_cast<size_t>(CmdKindTable[kind].count), 0);
    return c;
}

cCmdRecord ItemCommand(uint8_t kind) {
    cCmdRecord c;
    c.Init();
    // Family 1 goes with kinds counted by the item table; the same number in Command would size
    // the parameters from another row.
    c.m_nFamily = 1;
    c.m_nKind = kind;
    c.m_bSeOnScreenOnly = 0;
    c.m_vParam.assign(static_cast<size_t>(ItemCmdKindTable[kind].count), 0);
    return c;
}

cCmdRecord Walk(uint8_t kind, uint8_t direction, int16_t speed, int16_t timeTenths) {
    cCmdRecord c = Command(kind, timeTenths);
    // The move record is attached before anything is written through the pointer.
    NewEdMove(c.m_pMove);
    c.m_pMove->m_nDirCode = direction;
    c.m_pMove->m_nSpeed = speed;
    c.m_pMove->m_bTurnWithFacing = 0;
    return c;
}

cCmdRecord Jump(int32_t mode, int32_t heightHalfBlocks) {
    cCmdRecord c = Command(KIND_JUMP, 0);
    c.m_vParam[0] = mode;
    c.m_vParam[2] = heightHalfBlocks;
    return c;
}

// Works on its own copy of either a flow or an item command, which must already have at least 9
// parameters, since index 8 is written.
cCmdRecord AddTo(cCmdRecord c, int32_t target, int32_t status, int32_t value) {
    enum : int { LEFT_KIND = 0, LEFT_TARGET = 3, LEFT_STATUS = 4, CODE = 6, RIGHT_KIND = 7, CONST = 8 };
    constexpr int32_t LEFT_IS_STATUS = 0, RIGHT_IS_CONSTANT = 0;
    c.m_vParam[LEFT_KIND] = LEFT_IS_STATUS;
    c.m_vParam[LEFT_TARGET] = target;
    c.m_vParam[LEFT_STATUS] = status;
    c.m_vParam[CODE] = VALUE_OP_ADD;
    c.m_vParam[RIGHT_KIND] = RIGHT_IS_CONSTANT;
    c.m_vParam[CONST] = value;
    return c;
}

cCmdRecord KeepAInStageVar(int32_t var) {
    enum : int { LEFT_KIND = 0, LEFT_SCOPE = 1, LEFT_VAR = 2, CODE = 6, RIGHT_KIND = 7, RIGHT_FLOW_VAR = 15 };
    constexpr uint8_t KIND_STATUS_OP = 22;
    constexpr int32_t LEFT_VARIABLE = 1, SCOPE_STAGE = 1, RIGHT_IS_FLOW_VAR = 4, FLOW_VAR_A = 1;
    cCmdRecord c = Command(KIND_STATUS_OP, 0);
    c.m_vParam[LEFT_KIND] = LEFT_VARIABLE;
    c.m_vParam[LEFT_SCOPE] = SCOPE_STAGE;
    c.m_vParam[LEFT_VAR] = var;
    c.m_vParam[CODE] = VALUE_OP_SET;
    c.m_vParam[RIGHT_KIND] = RIGHT_IS_FLOW_VAR;
    // The highest index written, so the kind's row must give at least 16 parameters. For var 1 the
    // result holds 1, 1, 1 at 0 to 2, 4 at 7 and 1 here.
    c.m_vParam[RIGHT_FLOW_VAR] = FLOW_VAR_A;
    return c;
}

cFlow Flow(uint8_t trigger, std::initializer_list<cCmdRecord> commands) {
    cFlow f = DefaultTemplateFlow();
    f.m_nTrigger = trigger;
    f.m_vCmd.assign(commands.begin(), commands.end());
    return f;
}

cFlow KeyFlow(int key, uint8_t level, cCmdRecord command) {
    // The trigger lets the flow through at any time, leaving the key condition below to decide
    // when it fires.
    cFlow f = Flow(TRIGGER_ALWAYS, {std::move(command)});
    cKeyCond k;
    k.Init();
    k.m_bAnyHold = 1;
    // The key number is the index itself: KEY_BUTTON1 sets element 11.
    k.m_vKeyState[key] = KEY_HELD;
    f.m_vKeyCond.assign(1, k);
    f.m_bKeyLevel = level;
    return f;
}

cFlow ButtonFlow(int key, std::initializer_list<cCmdRecord> commands) {
    // The wait only fills KeyFlow's single command slot and is replaced on the next line; the key
    // condition and level 0 are what remain.
    cFlow f = KeyFlow(key, 0, Command(KIND_WAIT, 0));
    f.m_vCmd.assign(commands.begin(), commands.end());
    return f;
}

cBlockData PlacedBlock(const cBlockData& def, int16_t number, int x, int y) {
    cBlockData b = Placed(def, x, y);
    b.m_cInheritPalette = PALETTE_STAGE;
    // Must be the palette index def was taken from, as the copy refers back to that entry by
    // number.
    b.m_sInheritNo = number;
    b.m_vInherit.assign(BLOCK_INHERIT_GROUPS, 1);
    return b;
}

void StartPalette(cPalette& palette) {
    // Earlier entries are dropped and a default one takes index 0, so the first entry pushed
    // afterwards is number 1.
    palette.m_vBlock.assign(1, cBlockData());
    palette.m_vChara.assign(1, cCharaTemplate());
    palette.m_vItem.assign(1, cItemData());
}

void BeginStage(cStageData& stage, const char* name, int width, int height) {
    stage.Init();
    stage.m_strName = name;
    stage.m_nWidth = width;
    stage.m_nHeight = height;
    // Limits are the last cell inside the stage: a width of 20 gives 19.
    stage.m_nRightLimit = width - 1;
    stage.m_nBottomLimit = height - 1;
    stage.m_vVarName.assign(STAGE_VAR_NAMES, cVarName());
    StartPalette(stage.m_Palette);
}

void PlaceBlock(cStageData& stage, int16_t number, int x, int y) {
    stage.m_vPlacedBlock.push_back(PlacedBlock(stage.m_Palette.m_vBlock[number], number, x, y));
}

void PlaceBlocks(cStageData& stage, int16_t number, int x0, int x1, int y) {
    // Both ends are included, so 8 to 11 places four blocks; x0 greater than x1 places none.
    for (int x = x0; x <= x1; ++x) PlaceBlock(stage, number, x, y);
}

void PlaceChara(cStageData& stage, int16_t number, int x, int y) {
    PlaceChara(stage, stage.m_Palette.m_vChara[number], x, y);
}

void PlaceChara(cStageData& stage, cCharaTemplate chara, int x, int y) {
    chara.m_sPosX = static_cast<int16_t>(x);
    chara.m_sPosY = static_cast<int16_t>(y);
    // Clears whatever the template held. A caller that wants an item carried sets its index on the
    // last placed character after this call.
    chara.m_nHeldItem = -1;
    stage.m_vPlacedChara.push_back(std::move(chara));
}

void PlaceItem(cStageData& stage, int16_t number, int x, int y) {
    stage.m_vPlacedItem.push_back(Placed(stage.m_Palette.m_vItem[number], x, y));
}

bool WriteStageOnce(const char* file, const std::function<void(cStageData&)>& make) {
    // An existing file counts as success and make is not called, so changes to a maker show up
    // only once the old file is gone.
    if (platform::ProjectPathExists(file)) return true;
    auto stage = std::make_unique<cStageData>();
    make(*stage);
    return stage->SaveToFile(file) != 0;
}

}  // namespace res::kit

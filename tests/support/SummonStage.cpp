/*
 * Builds the summoning stage with the sample kit: a palette, a strip of ground, the hero and one
 * eye for each row of kSummonLanes. MakeSummonStage fills the palette first, and the eyes' summons
 * then name the bat and the gem by their positions in it. Eye joins the small command makers into
 * a single flow that waits, arranges the lifetimes where its lane asks for it, summons, and waits
 * again. Each lane has a stage variable number of its own, so one eye's lifetime can't overwrite
 * another's.
 */
#include "SummonStage.h"

#include <iterator>

#include "records/Arrange.h"
#include "records/CmdRecord.h"
#include "records/EdShot.h"
#include "records/StageData.h"
#include "res/SampleBitmaps.h"
#include "res/SampleKit.h"

namespace testsupport {

namespace {

using namespace res::kit;
using res::SampleCharaGraphic;
using res::SAMPLE_LOOK_BAT;
using res::SAMPLE_LOOK_EYE;
using res::SAMPLE_LOOK_HERO;
using res::SAMPLE_ITEM_GEM;

constexpr uint8_t KIND_STATUS_OP = 22;
// Positions in the stage palette's lists, counted from 1. They hold only while MakeSummonStage
// pushes the hero before the bat.
constexpr int16_t CHARA_HERO = 1, CHARA_BAT = 2, ITEM_GEM = 1;
constexpr uint8_t SUMMON_LEFT = 2, SUMMON_UP = 6;
constexpr uint8_t STAGE_PALETTE = 1;
// The rows of the summons' lifetime ("存在時間").
constexpr int32_t LIFETIME_ROW = 1;
constexpr int32_t SOURCE_STAGE_VAR = 1;
// Long past any test's end: the flow runs once.
constexpr int16_t WAIT_AFTER_SUMMONS = 3000;

// Stage variable var = value.
cCmdRecord SetStageVar(int32_t var, int32_t value) {
    // Indexes into the command's parameters; 3 to 5 aren't set here and keep what Command gave
    // them.
    enum : int { LEFT_KIND = 0, LEFT_SCOPE = 1, LEFT_VAR = 2, CODE = 6, RIGHT_KIND = 7, CONST = 8 };
    constexpr int32_t LEFT_VARIABLE = 1, SCOPE_STAGE = 1, RIGHT_IS_CONSTANT = 0;
    cCmdRecord c = Command(KIND_STATUS_OP, 0);
    c.m_vParam[LEFT_KIND] = LEFT_VARIABLE;
    c.m_vParam[LEFT_SCOPE] = SCOPE_STAGE;
    c.m_vParam[LEFT_VAR] = var;
    c.m_vParam[CODE] = VALUE_OP_SET;
    c.m_vParam[RIGHT_KIND] = RIGHT_IS_CONSTANT;
    c.m_vParam[CONST] = value;
    return c;
}

// The next command of the kind takes the row's value from stage variable var.
cCmdRecord ArrangeFromStageVar(int32_t kind, int32_t row, int32_t var) {
    cCmdRecord c = Command(CMD_ARRANGE, 0);
    // The order is the arrange command's parameter order; the loop copies it from slot 0 on.
    const int32_t params[] = {kind, row, VALUE_OP_SET, SOURCE_STAGE_VAR, var};
    for (int i = 0; i < static_cast<int>(std::size(params)); ++i) c.m_vParam[i] = params[i];
    return c;
}

// One summon of the stage palette's entry in the direction, living the stored two seconds; a
// summon acts once a tenth of a second while it runs.
cCmdRecord Summon(uint8_t kind, int16_t entry, uint8_t direction) {
    cCmdRecord c = Command(kind, 1);
    // The shot must exist before s is bound to it.
    NewEdShot(c.m_pShot);
    cEdShot& s = *c.m_pShot;
    s.m_nCount = 1;
    s.m_nDirection = direction;
    s.m_nPalette = STAGE_PALETTE;
    s.m_nPaletteEntry = entry;
    s.m_bLifetime = 1;
    s.m_nLifetime = SUMMON_STORED_TENTHS;
    return c;
}

cCharaTemplate Eye(const SummonLane& lane, int32_t var) {
    cCharaTemplate eye = Chara("目玉", SampleCharaGraphic(SAMPLE_LOOK_EYE, 4), OPERATOR_COMPUTER, 10);
    cFlow flow = Flow(TRIGGER_ALWAYS, {Command(KIND_WAIT, SUMMON_START_TENTHS)});
    // The variable is set before the arranges read it, and each arrange stands directly before the
    // summon it changes. Bat and gem need one each, since an arrange names a single command kind.
    // Lane {4, 5} stores 5 and gives both half a second; lane {10, 0} skips all three commands.
    if (lane.arrangedTenths) flow.m_vCmd.push_back(SetStageVar(var, lane.arrangedTenths));
    if (lane.arrangedTenths) flow.m_vCmd.push_back(ArrangeFromStageVar(CMD_SUMMON_CHARA, LIFETIME_ROW, var));
    flow.m_vCmd.push_back(Summon(CMD_SUMMON_CHARA, CHARA_BAT, SUMMON_LEFT));
    if (lane.arrangedTenths) flow.m_vCmd.push_back(ArrangeFromStageVar(CMD_SUMMON_ITEM, LIFETIME_ROW, var));
    flow.m_vCmd.push_back(Summon(CMD_SUMMON_ITEM, ITEM_GEM, SUMMON_UP));
    flow.m_vCmd.push_back(Command(KIND_WAIT, WAIT_AFTER_SUMMONS));
    eye.m_vFlow = {flow};
    return eye;
}

}  // namespace

void MakeSummonStage(cStageData& stage) {
    constexpr int kWidth = 20, kHeight = SUMMON_GROUND_ROW + 1;
    BeginStage(stage, "召喚", kWidth, kHeight);
    cPalette& p = stage.m_Palette;
    p.m_vBlock.push_back(Block("地面", 1));
    p.m_vChara.push_back(Chara("主人公", SampleCharaGraphic(SAMPLE_LOOK_HERO, 0), OPERATOR_PLAYER, 10));  // 1
    p.m_vChara.push_back(Chara("コウモリ", SampleCharaGraphic(SAMPLE_LOOK_BAT, 3), OPERATOR_COMPUTER, 1));  // 2
    cItemData gem;
    gem.m_strName = "宝石";
    gem.m_sGraphic = SAMPLE_ITEM_GEM;
    p.m_vItem.push_back(gem);  // 1
    PlaceBlocks(stage, 1, 0, kWidth - 1, SUMMON_GROUND_ROW);
    PlaceChara(stage, CHARA_HERO, 1, SUMMON_GROUND_ROW - 1);
    // Counts every lane, also the one that sets nothing: the eyes at columns 4, 10 and 16 get
    // variables 1, 2 and 3, and 2 stays unused.
    int32_t var = 1;
    for (const SummonLane& lane : kSummonLanes) PlaceChara(stage, Eye(lane, var++), lane.eyeColumn, SUMMON_GROUND_ROW - 1);
}

}  // namespace testsupport

// The pieces every sample stage is built from: palette entries, flow commands and flows, placed
// copies of palette entries, and an empty stage to start from. Each returns a fresh record with
// only the named fields set; the rest keep the record's own defaults. A sample writer takes them in
// with `using namespace res::kit;` inside its own unnamed namespace.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "records/CharaTemplate.h"
#include "records/CmdRecord.h"
#include "records/StageData.h"

namespace res::kit {

// Keys of a key condition: arrows 1-4, buttons 11-18.
constexpr int KEY_LEFT = 1, KEY_RIGHT = 2, KEY_BUTTON1 = 11, KEY_BUTTON2 = 12, KEY_BUTTON3 = 13;
constexpr uint8_t KEY_HELD = 1;

// Flow triggers.
constexpr uint8_t TRIGGER_ALWAYS = 0;
constexpr uint8_t TRIGGER_TOUCH_CHARA = 6;

// Flow command kinds.
constexpr uint8_t KIND_WAIT = 1, KIND_STRAIGHT = 2, KIND_GROUND_TURN = 3, KIND_TURN = 9, KIND_JUMP = 10;
constexpr uint8_t KIND_GAME_WAIT = 18, KIND_MESSAGE = 19, KIND_PICTURE = 32;

// Item command kinds.
constexpr uint8_t ITEM_STAGE_CLEAR = 2, ITEM_STATUS_OP = 7;

// Message parameters and their values.
enum : int { MSG_POSITION = 0, MSG_X = 1, MSG_Y = 2, MSG_MODE = 6, MSG_TIME = 7, MSG_STOP = 8, MSG_SHOW_VARS = 9,
             MSG_KEEP_POSITION = 10, MSG_USE_ID = 12, MSG_ID = 13, MSG_FRAMED = 14, MSG_UNIT = 18, MSG_CHOICES = 19,
             MSG_CHOICE_TO_A = 20 };
constexpr int32_t MSG_SCREEN_CENTRE = 0, MSG_ABOVE_HERO = 4, MSG_UNTIL_KEY = 0, MSG_FOR_A_TIME = 2;
// Picture parameters.
enum : int { PIC_NUMBER = 0, PIC_POSITION = 1, PIC_X = 2, PIC_Y = 3, PIC_LAYER = 6, PIC_STRETCH = 7, PIC_STRETCH_Y = 9,
             PIC_MODE = 12, PIC_TIME = 13, PIC_STOP = 14 };

// Movement directions, and the jump that goes higher while its key is held.
constexpr uint8_t DIRECTION_FORWARD = 0, DIRECTION_LEFT = 2, DIRECTION_RIGHT = 3;
constexpr int32_t JUMP_WHILE_HELD = 1;
// The sample hero's jump, in half blocks.
constexpr int32_t HERO_JUMP_HEIGHT_HBL = 6;

cBlockData Block(const char* name, int16_t graphic, int8_t hitKind = 1, int8_t effect = 0, int32_t effectValue = 0);
// Only the player's character turns to face the way it moves; the others keep their facing.
cCharaTemplate Chara(const char* name, int16_t graphic, int8_t op, int32_t hp);

// A flow command of the kind with all its values 0, lasting timeTenths tenths of a second.
cCmdRecord Command(uint8_t kind, int16_t timeTenths);
// An item command of the item-command kind with all its values 0.
cCmdRecord ItemCommand(uint8_t kind);
// A movement of the kind the given way; speed in tenths of a dot a frame.
cCmdRecord Walk(uint8_t kind, uint8_t direction, int16_t speed, int16_t timeTenths);
cCmdRecord Jump(int32_t mode, int32_t heightHalfBlocks);
// A status operation that adds value to a system value (target 5) or to a status of the character
// it runs on (target 0) or of a target slot.
cCmdRecord AddTo(cCmdRecord c, int32_t target, int32_t status, int32_t value);
// A status operation: stage variable var = the flow's variable A (where a choice puts its answer).
cCmdRecord KeepAInStageVar(int32_t var);
cFlow Flow(uint8_t trigger, std::initializer_list<cCmdRecord> commands);
// A flow fired while (level 1) or when (level 0) the key is held.
cFlow KeyFlow(int key, uint8_t level, cCmdRecord command);
// A flow fired once when the button is pressed.
cFlow ButtonFlow(int key, std::initializer_list<cCmdRecord> commands);

// A copy of a palette entry at a cell.
template <typename T>
T Placed(const T& def, int x, int y) {
    T placed = def;
    placed.m_sPosX = static_cast<int16_t>(x);
    placed.m_sPosY = static_cast<int16_t>(y);
    return placed;
}
// A copy at a cell of stage palette block number that takes every group from it.
cBlockData PlacedBlock(const cBlockData& def, int16_t number, int x, int y);

// A palette of only the fixed entries 0.
void StartPalette(cPalette& palette);
// An empty stage of the size, its limits at its edges, with a palette of only the entries 0.
void BeginStage(cStageData& stage, const char* name, int width, int height);
// Placed copies of the stage palette's entries; blocks x0 to x1 along row y; characters hold no item.
void PlaceBlock(cStageData& stage, int16_t number, int x, int y);
void PlaceBlocks(cStageData& stage, int16_t number, int x0, int x1, int y);
void PlaceChara(cStageData& stage, int16_t number, int x, int y);
void PlaceChara(cStageData& stage, cCharaTemplate chara, int x, int y);
void PlaceItem(cStageData& stage, int16_t number, int x, int y);

// Makes and saves the stage unless the game already has the file; false if saving failed.
bool WriteStageOnce(const char* file, const std::function<void(cStageData&)>& make);

}  // namespace res::kit

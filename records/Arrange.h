// Arranges: the arrange command's change of one parameter of a later command, and the value
// operations it shares with the status operation.
#pragma once
#include <cstdint>

#include "base/Checked.h"
#include "records/CmdRecord.h"
#include "records/LabelTables.h"

// The arrange command's five parameters: target kind, row, operation, operand source, operand
// number.
using ArrangeParams = CheckedVector<int32_t>;
using ArrangeList = CheckedList<ArrangeParams>;

enum : int32_t {
    VALUE_OP_SET = 0,
    VALUE_OP_ADD = 1,
    VALUE_OP_SUB = 2,
    VALUE_OP_MUL = 3,
    VALUE_OP_DIV = 4,
    VALUE_OP_MOD = 5,
    VALUE_OP_PERCENT = 6,
};

constexpr int FORMATION_RANGE_ROWS = 18;   // three per formation
constexpr int SHOT_MOVE_RANGE_ROWS = 30;   // three per movement kind

// What an arrange reads besides the command: its operands and the lists its new value must name.
// A missing operand list makes every arrange on that source stop.
struct cArrangeEnv {
    const CheckedVector<int32_t>* pCommonVar = nullptr;  // the player's progress
    const CheckedVector<int32_t>* pStageVar = nullptr;   // the running play
    const CheckedVector<int32_t>* pCharaVar = nullptr;   // the character whose arranges these are
    const int32_t* pFlowA = nullptr;                     // of the flow or item-command list being run
    const int32_t* pFlowB = nullptr;
    const LabelRange* pFormationRanges = nullptr;        // FORMATION_RANGE_ROWS rows
    const LabelRange* pShotMoveRanges = nullptr;         // SHOT_MOVE_RANGE_ROWS rows
    PaletteCounts palettes;
};

// Applies one arrange to one command; an arrange that does not fit the command, has no operand or
// would name something that does not exist leaves the command unchanged.
void ApplyArrange(cCmdRecord& cmd, const ArrangeParams& arrange, const cArrangeEnv& env);
// Whether an arrange of a kind that has accessors, with an operand source that can give a value,
// names a row beyond its kind's parameter table: applied, it would index the table out of range.
bool ArrangeNamesNoRow(const ArrangeParams& arrange);
// Nothing without a running flow's list.
void ApplyFlowArranges(cCmdRecord& cmd, const cArrangeEnv& env, const ArrangeList* flowArranges);
void ApplyCharaArranges(cCmdRecord& cmd, const cArrangeEnv& env, const ArrangeList& charaArranges);

// The value operation, computed without overflow and then clamped to [min, max]; divide and
// remainder by 0 leave the value. Returns the value before the clamp, held within the width.
int32_t ApplyValueOp(int32_t* value, int32_t operand, int32_t op, int32_t min, int32_t max);
int16_t ShortArith(int16_t* value, int16_t operand, int32_t op, int16_t min, int16_t max);
int8_t ByteArith(int8_t* value, int8_t operand, int32_t op, int8_t min, int8_t max);

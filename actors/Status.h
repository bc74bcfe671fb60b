// The status vocabulary that status conditions, the status operation and code texts share: reading
// and writing a character's position in the three coordinate kinds, reading and writing its
// statuses and the play-wide system values, and the status operation.
#pragma once
#include <cstdint>

class cChara;
class cCmdRecord;

// Coordinate kinds of positions.
constexpr int COORD_RELATIVE = 0;
constexpr int COORD_STAGE = 1;
constexpr int COORD_SCREEN = 2;
// Positions are written within this range.
constexpr int32_t POS_LIMIT = 16384;
// Statuses, variables and the score are written within ±VALUE_MAX, the auto-scroll speeds within
// ±SCROLL_SPEED_MAX, the lives within 0 to LIVES_MAX; unlimited lives read LIVES_UNLIMITED_READS.
constexpr int32_t VALUE_MAX = 999999;
constexpr int32_t SCROLL_SPEED_MAX = 480;
constexpr int32_t LIVES_MAX = 99;
constexpr int32_t LIVES_UNLIMITED_READS = 100;

// Character statuses (index) and system values (index with target 5).
constexpr int STATUS_VAR = 0, STATUS_HP = 1, STATUS_SP = 2, STATUS_MAX_HP = 3, STATUS_MAX_SP = 4, STATUS_ID = 5,
              STATUS_X = 6, STATUS_Y = 7, STATUS_Z = 8, STATUS_MARK = 9, STATUS_SIGHT = 10, STATUS_POWER = 11,
              STATUS_IMPACT = 12, STATUS_DEFENCE = 13, STATUS_IMPACT_DEF = 14, STATUS_STOP = 15, STATUS_SCORE = 16;
constexpr int STATUS_COUNT = 17;
constexpr int SYSVAL_TIME = 0, SYSVAL_SCROLL_X = 1, SYSVAL_SCROLL_Y = 2, SYSVAL_SCORE = 3, SYSVAL_LIVES = 4;
constexpr int SYSVAL_COUNT = 5;
constexpr int TARGET_SELF = 0, TARGET_SYSTEM = 5;

// A character's centre in coordinate kind 0 (relative to ref), 1 (stage) or 2 (screen), read from its
// screen rectangle; Y at the foot when UsesFootY says so. 0 when the character (or, relative, the
// reference) is missing.
int GetCharaPosX(int32_t& out, cChara* chara, int coordKind, cChara* ref);
int GetCharaPosY(int32_t& out, cChara* chara, int coordKind, int yRef, cChara* ref);
// Moves the character there through a one-off warp (value clamped to +-16384): 1 when it moved, 2
// when the new place was refused and it stayed, 0 without a character.
int SetCharaPosX(int32_t value, cChara* chara, int coordKind);
int SetCharaPosY(int32_t value, cChara* chara, int coordKind, int yRef);
int UsesFootY(int yRef, int flying);

// Status `status` of a character (variable varNo for status 0); X and Y in coordinate kind 2. 0 when
// the status cannot be read: sight of a character that is not a hero, or an index outside 0-16.
// Reading the stop value also refreshes the braking value.
int ReadCharaStatus(cChara& chara, int status, int varNo, int32_t& out);
// System value `index` (0-4). asOperand: the time reads 0 without a time limit. Unlimited lives read
// 100, or 0 under the switch that says so. 0 for an index outside 0-4.
int ReadSystemValue(int index, int asOperand, int32_t& out);
// The range a status or system value is written within.
void StatusRange(int status, int32_t& min, int32_t& max);
void SystemValueRange(int index, int32_t& min, int32_t& max);

// Common variable index (scope 0) or stage variable index (any other scope); a bad index takes the
// checked path of its list.
int32_t& ScopeVariable(int scope, int index);

// The status-operation command (flow command and item command); flowVars is the running flow's
// A/B pair or null.
void DoStatusOperation(cChara* actor, const cCmdRecord& cmd, int32_t* flowVars);
// With the command's report switch: A = 2, B = 0.
void ReportStatusOpFailure(const cCmdRecord& cmd, int32_t* flowVars);

// The comparison codes on 8-bit and 16-bit operands.
int CompareByte(int8_t a, int8_t b, int op);
int CompareShort(int16_t a, int16_t b, int op);
// x x base x 0.01 (rounded half away from zero when asked), the base narrowed to 8 or 16 bits.
int32_t PercentOfByte(int32_t x, int32_t base, int rounding);
int32_t PercentOfShort(int32_t x, int32_t base, int rounding);
int16_t ClampShort(int32_t v, int16_t min, int16_t max);

/*
 * Changes one parameter of a command in place. ApplyArrange turns a kind and row into a Slot that
 * points at the member, reads it, combines it with an operand from the variables or flow values,
 * clamps it to the row's range and writes it back only if Accepted finds that it names something
 * that exists. The row numbers in the slot functions, Accepted and DefinitionRange count along the
 * same lists, so moving an entry in one means changing the others. The arithmetic is shared with
 * ApplyValueOp, ShortArith and ByteArith.
 */
#include "records/Arrange.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "base/Checked.h"
#include "records/CharaTemplate.h"
#include "records/CmdParamTable.h"
#include "records/Database.h"

namespace {

// The percent operation multiplies before it scales, so 30 at 150 is 4500 * 0.01 = 45.
constexpr double PERCENT = 0.01;
// The element size that a bad row of the range table reports.
constexpr int PARAM_ROW_REPORT_SIZE = 24;

// The operation in 64 bits: no product or quotient of two 32-bit values can overflow it.
int64_t ValueOp64(int64_t v, int64_t x, int32_t op) {
    switch (op) {
    case VALUE_OP_SET: return x;
    case VALUE_OP_ADD: return v + x;
    case VALUE_OP_SUB: return v - x;
    case VALUE_OP_MUL: return v * x;
    // Integer division drops the fraction toward zero and the remainder keeps the sign of v: -7 by
    // 2 gives -3 here and -1 below.
    case VALUE_OP_DIV: return x != 0 ? v / x : v;
    case VALUE_OP_MOD: return x != 0 ? v % x : v;
    // std::llround rounds halves away from zero.
    case VALUE_OP_PERCENT: return std::llround(static_cast<double>(v * x) * PERCENT);
    // An unknown operation leaves the value as it was, though ValueOp still clamps it afterwards.
    default: return v;
    }
}

// Limits before narrowing, since a bare cast would wrap: 300 as an int8_t becomes 127 here, not
// 44.
template <typename T>
T Saturate(int64_t v) {
    if (v < std::numeric_limits<T>::min()) return std::numeric_limits<T>::min();
    if (v > std::numeric_limits<T>::max()) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

// The result before the limits is kept for the caller, and the limited one is stored. For an
// int8_t of 100 with 100 added and a range of 0 to 50, v is 200, 127 is returned and 50 stored.
// The upper limit is tested last, so it wins if min is above max.
template <typename T>
T ValueOp(T* value, T operand, int32_t op, T min, T max) {
    int64_t v = ValueOp64(*value, operand, op);
    T before = Saturate<T>(v);
    if (v < min) v = min;
    if (v > max) v = max;
    *value = Saturate<T>(v);
    return before;
}

// Where a row of a kind keeps its value: a member of the command or of one of its parts.
struct Slot {
    // Null means that there is nothing to read or write. Otherwise it points into the command
    // itself, so a slot must not outlive the command or a resize of its parameters.
    void* member = nullptr;
    int width = 0;  // bytes: 1, 2 or 4
};

template <typename T>
Slot At(T& member) {
    return {&member, static_cast<int>(sizeof(T))};
}

// One-byte members are read as signed whatever their declared type: a stored 255 reads as -1.
int32_t ReadSlot(const Slot& s) {
    switch (s.width) {
    case 1: return static_cast<int8_t>(*static_cast<uint8_t*>(s.member));
    case 2: return *static_cast<int16_t*>(s.member);
    default: return *static_cast<int32_t*>(s.member);
    }
}

// Narrows by a plain cast, so the limits applied before must fit the member: 200 written to one
// byte would read back as -56.
void WriteSlot(const Slot& s, int32_t value) {
    switch (s.width) {
    case 1: *static_cast<uint8_t*>(s.member) = static_cast<uint8_t>(value); break;
    case 2: *static_cast<int16_t*>(s.member) = static_cast<int16_t>(value); break;
    default: *static_cast<int32_t*>(s.member) = value; break;
    }
}

// The cast turns a negative index into a huge one, so one test refuses both ends; a command with
// too few parameters gets an empty slot.
Slot ParamSlot(cCmdRecord& c, int index) {
    if (static_cast<size_t>(index) >= c.m_vParam.size()) return {};
    return At(c.m_vParam[index]);
}

// The position in each array is the row number, and the order differs by kind: m_nTargetBlX is row
// 0 for kinds 2 and 5 but row 2 for kinds 6 and 20. Row 3 is m_nTargetDotX for kind 6 and
// m_nTargetBlY for kind 20.
Slot MoveSlot(cCmdRecord& c, int kind, int row) {
    if (!c.m_pMove) return {};
    cEdMove& m = *c.m_pMove;
    switch (kind) {
    case 2:
    case 5: {
        Slot rows[] = {At(m.m_nTargetBlX), At(m.m_nTargetDotX), At(m.m_nTargetBlY),
                       At(m.m_nTargetDotY), At(m.m_nAngle), At(m.m_nAngleStep)};
        return row < 6 ? rows[row] : Slot{};
    }
    case 6: {
        Slot rows[] = {At(m.m_nParam1), At(m.m_nParam1Step), At(m.m_nTargetBlX),
                       At(m.m_nTargetDotX), At(m.m_nTargetBlY), At(m.m_nTargetDotY)};
        return row < 6 ? rows[row] : Slot{};
    }
    default: {  // 20, the warp
        Slot rows[] = {At(m.m_nDist), At(m.m_nDistStep), At(m.m_nTargetBlX),
                       At(m.m_nTargetBlY), At(m.m_nTargetDotX), At(m.m_nTargetDotY)};
        return row < 6 ? rows[row] : Slot{};
    }
    }
}

Slot ShotSlot(cCmdRecord& c, int kind, int row) {
    if (!c.m_pShot) return {};
    cEdShot& s = *c.m_pShot;
    // This member belongs to the command, not to its shot part, so its slot is made once here and
    // placed at a different row by each kind.
    Slot se = At(c.m_nSe);
    switch (kind) {
    // Rows 2 to 4 and 16 to 18 get their limits from DefinitionRange; rows 14, 30 and 31 are
    // checked by Accepted. Inserting an entry shifts all rows after it.
    case 11: {
        Slot rows[] = {At(s.m_nGraphic), At(s.m_nLayer), At(s.m_nFormationParam[0]), At(s.m_nFormationParam[1]),
                       At(s.m_nFormationParam[2]), At(s.m_nCount), At(s.m_nRepeat), At(s.m_nAngle),
                       At(s.m_nAngleStep), At(s.m_nAngleRandom), At(s.m_nOffsetX), At(s.m_nOffsetXStep),
                       At(s.m_nOffsetY), At(s.m_nOffsetYStep), se, At(s.m_nSide),
                       At(s.m_nMoveParam[0]), At(s.m_nMoveParam[1]), At(s.m_nMoveParam[2]), At(s.m_nSpeed),
                       At(s.m_nSpeedStep), At(s.m_nAccel), At(s.m_nAccelStep), At(s.m_nRange),
                       At(s.m_nRangeStep), At(s.m_nLifetime), At(s.m_nLifetimeStep), At(s.m_nVanish),
                       At(s.m_nPower), At(s.m_nImpact), At(s.m_nHitEffect), At(s.m_nItemNo)};
        return row < 32 ? rows[row] : Slot{};
    }
    case 12: {
        Slot rows[] = {At(s.m_nSide),   At(s.m_nLayer),     At(s.m_nPower), At(s.m_nImpact),
                       At(s.m_nHitEffect), At(s.m_nItemNo), se};
        return row < 7 ? rows[row] : Slot{};
    }
    case 13: {
        Slot rows[] = {At(s.m_nPaletteEntry),     At(s.m_nFormationParam[0]), At(s.m_nFormationParam[1]),
                       At(s.m_nFormationParam[2]), At(s.m_nCount),            At(s.m_nOffsetX),
                       At(s.m_nOffsetY),          se};
        return row < 8 ? rows[row] : Slot{};
    }
    // A summon's "存在時間" row is its lifetime: a summon never reads the range.
    case 14: {
        Slot rows[] = {At(s.m_nPaletteEntry),     At(s.m_nLifetime), At(s.m_nSide),
                       At(s.m_nFormationParam[0]), At(s.m_nFormationParam[1]), At(s.m_nFormationParam[2]),
                       At(s.m_nCount),            At(s.m_nOffsetX), At(s.m_nOffsetY), se};
        return row < 10 ? rows[row] : Slot{};
    }
    default: {  // 15, the item summon
        Slot rows[] = {At(s.m_nPaletteEntry),     At(s.m_nLifetime),         At(s.m_nFormationParam[0]),
                       At(s.m_nFormationParam[1]), At(s.m_nFormationParam[2]), At(s.m_nCount),
                       At(s.m_nOffsetX),          At(s.m_nOffsetY),          se};
        return row < 9 ? rows[row] : Slot{};
    }
    }
}

// Each list gives, by row, the index into m_vParam: row 1 of kind 17 is parameter 6. A negative
// row would read before the list, so RowSlot refuses it first.
Slot ParamSlot(cCmdRecord& c, int kind, int row) {
    auto pick = [&](std::initializer_list<int> params) -> Slot {
        if (row >= static_cast<int>(params.size())) return {};
        return ParamSlot(c, *(params.begin() + row));
    };
    switch (kind) {
    case 17: return pick({1, 6, 7, 3, 4});
    case 19: return pick({13, 1, 2, 3, 4});
    case 21: return pick({2, 10, 13});
    // The first and last rows follow the command's own choices: row 0 is parameter 5 when
    // parameter 0 is 2, else parameter 2; row 4 is parameter 15 when parameter 7 is 4, else
    // parameter 12.
    case 22: {
        const int32_t p0 = c.m_vParam.size() > 0 ? c.m_vParam[0] : 0;
        const int32_t p7 = c.m_vParam.size() > 7 ? c.m_vParam[7] : 0;
        return pick({p0 == 2 ? 5 : 2, 8, 9, 10, p7 == 4 ? 15 : 12});
    }
    case 24:
    case 25: return pick({1});
    case 26: return pick({1, 2});
    case 29: return pick({0, 2, 3, 4, 5, 7});
    case 30:
    case 31:
    case 34:
    case 35:
    case 36: return pick({0});
    case 32: return pick({0, 17, 2, 3, 4, 5, 7, 9});
    case 33: return pick({0, 1, 2, 3});
    default: return {};
    }
}

// Has to agree with the kinds that RowSlot serves: ApplyArrange gives up on a kind not listed here
// before it looks for a slot.
bool HasAccessors(int kind) {
    switch (kind) {
    case 2: case 5: case 6: case 20:
    case 9: case 10:
    case 11: case 12: case 13: case 14: case 15:
    case 17: case 19: case 21: case 22: case 24: case 25: case 26:
    case 29: case 30: case 31: case 32: case 33: case 34: case 35: case 36:
        return true;
    default:
        return false;
    }
}

// The accessors of each kind; kinds without accessors and rows they do not list have no slot.
Slot RowSlot(cCmdRecord& c, int kind, int row) {
    // The slot functions test only the upper end of a row, so a negative one has to stop here.
    if (row < 0) return {};
    switch (kind) {
    case 2:
    case 5:
    case 6:
    case 20: return MoveSlot(c, kind, row);
    case 9:
    case 10: return row == 0 ? At(c.m_nSe) : Slot{};
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return ShotSlot(c, kind, row);
    default: return ParamSlot(c, kind, row);
    }
}

// A negative value becomes at least 2147483648 as unsigned and so fails against any ordinary
// count.
bool Below(int32_t value, size_t count) { return static_cast<uint32_t>(value) < count; }

// Numbers start at 1 and index the list directly, so entry 0 is never an operand: a list of 10
// entries offers 1 to 9.
bool OperandOf(const CheckedVector<int32_t>* vars, int32_t n, int32_t& operand) {
    if (!vars || n < 1 || static_cast<size_t>(n) >= vars->size()) return false;
    operand = (*vars)[n];
    return true;
}

// Sources 0 to 2 are variable lists and 3 is the pair of flow values, numbered 1 and 2. On false
// the operand is not set, so the caller must not use it.
bool Operand(const cArrangeEnv& env, int32_t source, int32_t n, int32_t& operand) {
    switch (source) {
    case 0: return OperandOf(env.pCommonVar, n, operand);
    case 1: return OperandOf(env.pStageVar, n, operand);
    case 2: return OperandOf(env.pCharaVar, n, operand);
    case 3: {
        const int32_t* flowVar = n == 1 ? env.pFlowA : n == 2 ? env.pFlowB : nullptr;
        if (!flowVar) return false;
        operand = *flowVar;
        return true;
    }
    default: return false;
    }
}

// A missing list counts as empty, which makes Below refuse every number.
size_t VarCount(const CheckedVector<int32_t>* vars) { return vars ? vars->size() : 0; }

// The variable a status operation's operand names: by its kind (0 character variable, 1 common or
// stage variable, 2 flow variable).
bool VariableExists(const cArrangeEnv& env, const cCmdRecord& c, int32_t value, int kindParam, int scopeParam,
                    int sourceParam, int objectParam, int32_t charaKind, int32_t varKind, int32_t flowKind) {
    // A parameter that the command lacks reads as 0, which can itself match a kind or scope.
    auto p = [&](int i) { return static_cast<size_t>(i) < c.m_vParam.size() ? c.m_vParam[i] : 0; };
    const int32_t k = p(kindParam);
    if (k == charaKind) {
        // In these cases the number is accepted without a look at pCharaVar.
        if (p(sourceParam) == 5 || p(objectParam) != 0) return true;
        return Below(value, VarCount(env.pCharaVar));
    }
    if (k == varKind) {
        if (p(scopeParam) == 0) return Below(value, VarCount(env.pCommonVar));
        if (p(scopeParam) == 1) return Below(value, VarCount(env.pStageVar));
        return true;
    }
    if (k == flowKind) return static_cast<uint32_t>(value) <= 2;
    return true;
}

// The new value must name something that exists.
bool Accepted(const cCmdRecord& c, int kind, int row, int32_t value, const cArrangeEnv& env) {
    const cDatabase& db = g_Database;
    const PaletteCounts& pal = env.palettes;
    // These are the rows at which the slot functions place m_nSe, and row 0 of kind 35, which is
    // parameter 0.
    const bool soundRow = (row == 0 && (kind == 9 || kind == 10 || kind == 35)) || (kind == 11 && row == 14) ||
                          (kind == 12 && row == 6) || (kind == 13 && row == 7) || (kind == 14 && row == 9) ||
                          (kind == 15 && row == 8);
    if (soundRow) return Below(value, db.m_vSound.size());
    if ((kind == 11 && row == 30) || (kind == 12 && row == 4) || (kind == 29 && row == 0))
        return Below(value, db.m_vEffect.size());
    if (row == 0) {
        switch (kind) {
        case 30: return Below(value, db.m_vCharaEffect.size());
        case 31: return Below(value, db.m_vScrEffect.size());
        case 32: return Below(value, db.m_vPicture.size());
        case 36: return Below(value, db.m_vBgm.size());
        default: break;
        }
    }
    if ((kind == 11 && row == 31) || (kind == 12 && row == 5)) {
        // The shot part is there: ApplyArrange comes here only with a slot, and ShotSlot gives
        // none without that part.
        switch (c.m_pShot->m_nItemSource) {
        case 0: return false;
        case 1: return Below(value, pal.nItems[0]);
        case 2: return Below(value, pal.nItems[1]);
        default: return true;
        }
    }
    if (kind >= CMD_SUMMON_BLOCK && kind <= CMD_SUMMON_ITEM && row == 0) {
        const uint8_t palette = c.m_pShot->m_nPalette;
        // Only palettes 0 and 1 have counts, so this test also keeps the index below in range.
        if (palette > 1) return true;
        const uint32_t* counts = kind == CMD_SUMMON_BLOCK ? pal.nBlocks : kind == CMD_SUMMON_CHARA ? pal.nCharas : pal.nItems;
        return Below(value, counts[palette]);
    }
    if (kind == CMD_GET_ITEM && row == 0) {
        const int32_t which = c.m_vParam.empty() ? -1 : c.m_vParam[0];
        if (which == 0 || which == 1) return Below(value, pal.nItems[which]);
        return true;
    }
    if (kind == CMD_GRAPHIC && row == 0) {
        if (!c.m_vParam.empty() && c.m_vParam[0] == GRAPHIC_KIND_CHARA_BITMAP)
            return Below(value, db.m_vBmpCharaExc.size());
        return static_cast<uint32_t>(value) <= 119;
    }
    // Row 0 is judged by parameter 0 with kinds 0, 1 and 2, row 4 by parameter 7 with kinds 2, 3
    // and 4. The flow kinds, 2 and 4, are the same values that make ParamSlot switch to parameters
    // 5 and 15.
    if (kind == 22 && row == 0) return VariableExists(env, c, value, 0, 1, 3, 4, 0, 1, 2);
    if (kind == 22 && row == 4) return VariableExists(env, c, value, 7, 11, 13, 14, 2, 3, 4);
    return true;
}

// Rows whose range depends on the definition's formation or movement kind.
bool DefinitionRange(const cCmdRecord& c, int kind, int row, const cArrangeEnv& env, int32_t& min, int32_t& max,
                     bool& stop) {
    // The row at which the kind's three formation parameters start, or -1 if this row is not one
    // of them.
    int first = -1;
    if ((kind == 11 || kind == 15) && row >= 2 && row <= 4) first = 2;
    else if (kind == 13 && row >= 1 && row <= 3) first = 1;
    else if (kind == 14 && row >= 3 && row <= 5) first = 3;
    if (first >= 0) {
        // Each formation has three rows in a line: row 3 of kind 11 with formation 2 gives (3 - 2)
        // + 3 * 2 = 7.
        const int index = (row - first) + 3 * c.m_pShot->m_nFormation;
        // Without a range for the definition the arrange is abandoned, rather than falling back on
        // the limits of the general table.
        if (!env.pFormationRanges || index >= FORMATION_RANGE_ROWS) return stop = true;
        min = env.pFormationRanges[index].min;
        max = env.pFormationRanges[index].max;
        return true;
    }
    if (kind == 11 && row >= 16 && row <= 18) {
        // Laid out the same way by movement kind: row 17 with movement kind 4 gives 1 + 3 * 4 =
        // 13.
        const int index = (row - 16) + 3 * c.m_pShot->m_nMoveKind;
        if (!env.pShotMoveRanges || index >= SHOT_MOVE_RANGE_ROWS) return stop = true;
        min = env.pShotMoveRanges[index].min;
        max = env.pShotMoveRanges[index].max;
        return true;
    }
    return false;
}

}  // namespace

int32_t ApplyValueOp(int32_t* value, int32_t operand, int32_t op, int32_t min, int32_t max) {
    return ValueOp(value, operand, op, min, max);
}

int16_t ShortArith(int16_t* value, int16_t operand, int32_t op, int16_t min, int16_t max) {
    return ValueOp(value, operand, op, min, max);
}

int8_t ByteArith(int8_t* value, int8_t operand, int32_t op, int8_t min, int8_t max) {
    return ValueOp(value, operand, op, min, max);
}

bool ArrangeNamesNoRow(const ArrangeParams& a) {
    if (a.size() < 5 || !HasAccessors(a[0]) || a[3] < 0 || a[3] > 3) return false;
    // ApplyArrange returns before its row check for such kinds, so no bad index would arise.
    if (static_cast<size_t>(a[0]) >= cCmdParamTable.size() || cCmdParamTable[a[0]].empty()) return false;
    return a[1] < 0 || static_cast<size_t>(a[1]) >= cCmdParamTable[a[0]].size();
}

void ApplyArrange(cCmdRecord& c, const ArrangeParams& a, const cArrangeEnv& env) {
    if (a.size() < 5) return;
    const int kind = c.FlowKind();
    // An arrange is meant for one kind of command, so a list can be run over any command and those
    // for other kinds pass by.
    if (kind < 0 || a[0] != kind || !HasAccessors(kind)) return;
    const int row = a[1];
    // A row the accessors do not know, or a part the command does not have, reads and writes nothing.
    const Slot slot = RowSlot(c, kind, row);
    int32_t value = slot.member ? ReadSlot(slot) : 0;
    int32_t operand;
    if (!Operand(env, a[3], a[4], operand)) return;
    if (static_cast<size_t>(kind) >= cCmdParamTable.size()) return;
    const CheckedVector<CmdParamRow>& rows = cCmdParamTable[kind];
    if (rows.empty()) return;
    // A row beyond the list is a bad index of the checked table, fatal as any other; its first row
    // stands in.
    const bool inList = row >= 0 && static_cast<size_t>(row) < rows.size();
    if (!inList) ReportBadIndex('V', row, static_cast<int>(rows.size()), PARAM_ROW_REPORT_SIZE);
    const CmdParamRow& range = inList ? rows[row] : rows[0];
    // Tested only after the row check, so that a row beyond the list is reported even though it
    // has no slot.
    if (!slot.member) return;
    int32_t min = range.min;
    int32_t max = range.max;
    bool stop = false;
    // Replaces min and max for rows that depend on the definition; for others the table's limits
    // stand. The result is not needed, as stop alone ends the arrange.
    DefinitionRange(c, kind, row, env, min, max, stop);
    if (stop) return;
    // Works on the local copy, so a value that Accepted refuses never reaches the command.
    ApplyValueOp(&value, operand, a[2], min, max);
    if (!Accepted(c, kind, row, value, env)) return;
    WriteSlot(slot, value);
}

void ApplyFlowArranges(cCmdRecord& cmd, const cArrangeEnv& env, const ArrangeList* flowArranges) {
    if (!flowArranges) return;
    ApplyCharaArranges(cmd, env, *flowArranges);
}

// Order matters, since each arrange starts from what the one before left: within range, 10 plus 5
// and then times 2 gives 30, the other way round 25.
void ApplyCharaArranges(cCmdRecord& cmd, const cArrangeEnv& env, const ArrangeList& charaArranges) {
    for (const ArrangeParams& a : charaArranges) ApplyArrange(cmd, a, env);
}

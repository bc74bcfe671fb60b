// The history of the command parameters: every change of a kind's parameter list since the
// earliest files, replayed in order on a command of an older file. Kind numbers are those of the
// version of each step; the renumbering at 734 moves the later ones.
#include "records/CmdRecord.h"

namespace {

// Fills the side of a step that has no counterpart in the other family.
constexpr int NONE = -1;
constexpr int32_t MAX_MARKER = 119;

}  // namespace

// Each step expects the parameter layout left by the steps before it, so new steps belong at the
// end and old ones must keep their place. Load calls this before Validate, which would cut the
// list to today's length.
void cCmdRecord::MigrateParams(uint32_t v) {
    // Whether the step's row names this command: flowKind for family 0, itemKind for the others.
    auto is = [this](int flowKind, int itemKind) {
        return IsItemCommand() ? (itemKind != NONE && m_nKind == itemKind) : m_nKind == flowKind;
    };
    // Cuts a longer list and pads a shorter one with zeros.
    auto resize = [this](size_t n) { m_vParam.resize(n, 0); };
    // The list keeps its length, so its last value is lost; steps resize first to make room. The
    // opened slot still holds its old value until the step assigns one.
    auto openSlot = [this](int i) { ShiftIntVectorUp(m_vParam, i); };
    // The status-number shift of the status operation's two operands.
    auto shiftStatusOperands = [this](int32_t limit) {
        // P4 and P13 are the shifted numbers, and the other slots tell whether they are in use.
        // With limit 9, a 10 becomes 11 and a 9 stays.
        if (P(0) == 0 && P(3) != 2 && P(4) > limit) P(4) += 1;
        if (P(6) == 2 && P(12) != 2 && P(13) > limit) P(13) += 1;
    };

    if (v < 145 && is(17, 2)) resize(11);
    if (v < 166 && is(35, 20)) {
        resize(2);
        P(1) = 1;
    }
    if (v < 168 && is(22, 7)) shiftStatusOperands(9);
    if (v < 189 && is(21, 6)) {
        resize(17);
        openSlot(2);
        P(2) = 0;
    }
    if (v < 194 && is(31, 16)) {
        resize(20);
        openSlot(6);
        P(6) = 1;
    }
    if (v < 195 && (is(29, 14) || is(30, 15))) {
        resize(3);
        openSlot(1);
        P(1) = 0;
    }
    if (v < 203 && (is(14, NONE) || is(15, NONE))) resize(0);
    if (v < 203 && is(16, NONE)) resize(5);
    if (v < 203 && is(22, 7)) shiftStatusOperands(4);
    if (v < 210 && is(23, 8) && P(0) != 2 && P(1) > 5) P(1) += 1;
    // The same shift MigrateShotGraphic is declared for: 118 becomes 119, and 119 stays at the
    // last cell.
    if (v < 219 && is(25, 10) && P(0) == 3) {
        P(1) += 1;
        if (P(1) > 119) P(1) = 119;
    }
    if (v < 220 && is(11, NONE) && m_pShot) {
        // Added and capped in 32 bits before narrowing, so the sum cannot wrap in the 16-bit
        // member.
        int32_t marker = m_pShot->m_nGraphic + 1;
        m_pShot->m_nGraphic = static_cast<int16_t>(marker > MAX_MARKER ? MAX_MARKER : marker);
    }
    if (v < 514 && is(5, NONE) && m_pMove) {
        m_pMove->m_nAngle = 0;
        m_pMove->m_nAngleStep = 0;
        m_pMove->m_bAngleMirror = 1;
    }
    if (v < 545 && is(19, 4)) {
        resize(21);
        P(10) = 1;
    }
    if (v < 545 && is(31, 16)) {
        resize(20);
        P(11) = 0;
    }
    // Replaces the 1 that the 545 step has just set, so P10 ends up depending on P0 alone.
    if (v < 546 && is(19, 4)) P(10) = (P(0) == 0 || P(0) == 7) ? 1 : 0;
    if (v < 547 && is(19, 4)) {
        resize(21);
        P(11) = 0;
        P(12) = 0;
        P(13) = 0;
        P(14) = 1;
        P(15) = 0;
    }
    if (v < 547 && is(31, 16)) {
        resize(20);
        P(12) = 0;
        P(13) = 0;
    }
    if (v < 556 && is(19, 4)) {
        resize(21);
        P(16) = 1;
    }
    if (v < 722 && is(17, 2) && P(0) > 1) P(0) += 1;
    if (v < 723 && is(19, 4)) {
        resize(21);
        P(17) = 0;
    }
    if (v < 723 && is(31, 16)) {
        resize(20);
        P(14) = 0;
    }
    // Files before 726 always enter the next step too, since P0 is now 11.
    if (v < 726 && is(37, 22)) {
        resize(5);
        P(0) = 11;
    }
    if (v < 727 && is(37, 22) && P(0) == 11) {
        // Each comparison sees the value already raised by the ones before, so the list must stay
        // ascending. 1 stays 1, 2 becomes 5, 10 becomes 13 and 11 becomes 18.
        for (int32_t above : {1, 2, 3, 13, 14, 15, 16}) {
            if (P(1) > above) P(1) += 1;
        }
    }
    // From here on the rows use the new numbers, so the same pair can name another kind than
    // above: 29 and 14 in the 195 step are 30 and 15 by now, and the 891 step's 29 and 14 were 28
    // and 13 before.
    if (v < 734) {
        // A kind was inserted before the arrange's target kinds.
        if (IsItemCommand()) {
            if (m_nKind > 8) m_nKind += 1;
        } else if (m_nKind > 23) {
            m_nKind += 1;
        }
        if (is(38, 23) && P(0) > 23) P(0) += 1;
    }
    if (v < 747 && is(21, 6)) {
        resize(17);
        P(10) = 0;
        P(11) = 1;
        P(14) = 0;
    }
    if (v < 760 && is(16, NONE)) {
        resize(5);
        P(3) = 0;
    }
    // Load reads a condition list only from version 764 on, so older commands of this kind receive
    // a new one here.
    if (v < 764 && is(16, NONE)) NewCondList(m_pCondList);
    if (v < 767 && is(9, NONE) && P(0) > 3) P(0) += 6;
    if (v < 767 && is(20, 5) && m_pMove && m_pMove->m_nDirMode > 1) m_pMove->m_nDirMode += 3;
    if (v < 767 && is(21, 6)) {
        resize(17);
        openSlot(0);
        P(0) = 0;
    }
    // Selector values above 1 move up by 3, so the 2 that shiftStatusOperands tests for is the 5
    // tested in the 882 step.
    if (v < 767 && is(22, 7)) {
        if (P(0) == 0 && P(3) > 1) P(3) += 3;
        if (P(6) == 2 && P(12) > 1) P(12) += 3;
    }
    if (v < 767 && is(23, 8) && P(0) > 1) P(0) += 3;
    if (v < 820 && is(23, 8)) resize(6);
    if (v < 879 && is(28, 13)) {
        resize(2);
        P(1) = 0;
    }
    if (v < 882 && is(20, 5) && m_pMove) {
        m_pMove->m_bUseX = 1;
        m_pMove->m_bUseY = 1;
    }
    if (v < 882 && is(22, 7)) {
        resize(25);
        P(18) = 0;
        P(19) = 0;
        if (P(0) == 0 && P(3) != 5 && P(4) > 5) P(4) += 2;
        if (P(6) == 2 && P(12) != 5 && P(13) > 5) P(13) += 2;
    }
    if (v < 891 && is(19, 4)) {
        resize(21);
        if (P(0) == 8) P(0) = 9;
    }
    if (v < 891 && is(29, 14)) {
        resize(10);
        if (P(1) == 4) P(1) = 5;
    }
    if (v < 891 && is(32, 17)) {
        resize(20);
        if (P(1) == 4) P(1) = 5;
    }
    if (v < 892 && is(20, 5) && m_pMove) m_pMove->m_nYRef = 2;
    if (v < 892 && is(22, 7)) {
        resize(25);
        P(20) = 2;
        P(21) = 0;
    }
    if (v < 898 && is(38, 23) && P(0) == 32 && P(1) >= 0) P(1) += 1;
    if (v < 899 && is(38, 23)) {
        switch (P(0)) {
        case 11:
            if (P(1) >= 14) P(1) += 1;
            break;
        case 13:
        case 14:
        case 15:
        case 29:
            if (P(1) >= 0) P(1) += 1;
            break;
        // Any value from 0 up rises by 2, because the first addition makes it positive: 0 becomes
        // 2. Negative values stay.
        case 22:
            if (P(1) >= 0) P(1) += 1;
            if (P(1) > 0) P(1) += 1;
            break;
        default: break;
        }
    }
    if (v < 915 && is(17, 2)) resize(11);
    if (v < 944 && is(17, 2)) {
        resize(11);
        P(10) = 1;
    }
    if (v < 965 && is(29, 14)) {
        resize(10);
        openSlot(6);
        P(6) = 1;
    }
    if (v < 969 && is(19, 4)) {
        resize(21);
        P(19) = 0;
    }
    if (v < 969 && is(22, 7)) {
        resize(25);
        openSlot(14);
        P(14) = 0;
    }
    if (v < 971) {
        struct Row { int flowKind, itemKind; size_t size; int cleared; };
        static constexpr Row kRows[] = {
            {16, 1, 5, 4}, {19, 4, 21, 20}, {20, 5, 1, 0}, {21, 6, 17, 16},
            {22, 7, 25, 23}, {23, 8, 6, 5}, {24, 9, 4, 3},
        };
        // No kind occurs in two rows, so at most one slot is cleared for a command.
        for (const Row& row : kRows) {
            if (is(row.flowKind, row.itemKind)) {
                resize(row.size);
                P(row.cleared) = 0;
            }
        }
    }
    if (v < 972 && is(NONE, ITEM_CMD_CHANGE_FLOW)) resize(2);
    // Slot 5 opens without a value of its own: P5 and P6 hold the same value.
    if (v < 973 && is(22, 7)) {
        resize(25);
        openSlot(5);
    }
    if (v < 983 && (is(13, NONE) || is(14, NONE))) {
        resize(1);
        P(0) = 0;
    }
    // P15 is the slot opened at 14 by the 969 step and moved on when slot 5 opened. In files
    // before 969 it starts at 0 and ends at 1, either here or in the 985 step.
    if (v < 984 && is(22, 7)) {
        if (P(0) == 2) P(5) += 1;
        if (P(7) == 4) P(15) += 1;
    }
    if (v < 985 && is(22, 7)) {
        if (P(5) == 0) P(5) = 1;
        if (P(15) == 0) P(15) = 1;
    }
    // Four slots open in a row, so the old P8 ends at P12 and the last four of the 20 values drop
    // out.
    if (v < 998 && is(32, 17)) {
        resize(20);
        openSlot(8);
        P(8) = 0;
        openSlot(9);
        P(9) = 100;
        openSlot(10);
        P(10) = 0;
        openSlot(11);
        P(11) = 0;
    }
}

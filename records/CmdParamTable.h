// The parameters of each flow-command kind that an arrange can change, with their ranges.
#pragma once
#include <cstdint>
#include <string>

#include "base/Checked.h"

struct CmdParamRow {
    std::string label;
    int32_t min = 0;
    int32_t max = 0;
};

constexpr int CMD_PARAM_TABLE_KINDS = 40;

// Indexed by flow-command kind, then by row.
extern CheckedVector<CheckedVector<CmdParamRow>> cCmdParamTable;

// Fills the table; building it again gives the same table.
void BuildCmdParamTable();

// Writes the bodies of commands and their parts as a file of a given data version holds them,
// member by member from the stored layouts, so a fixture shows each byte's meaning.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "RecordBytes.h"

namespace flowbytes {

// Values by member number (1-based, in stored order); members not named are 0. Array members
// take their elements from consecutive keys: number * 100 + element, e.g. 300 .. 302 for member 3.
using Members = std::map<int, double>;

RecordBytes EdMoveBody(uint32_t version, const Members& members);
RecordBytes EdShotBody(uint32_t version, const Members& members);
RecordBytes CondBody(uint32_t version, const Members& members);
RecordBytes CondListBody(uint32_t version, uint8_t mode, const std::vector<RecordBytes>& conds);

struct Cmd {
    uint8_t family = 0;
    uint8_t kind = 0;
    int16_t timeBase = 0;
    int16_t se = 0;
    int16_t anime = 0;
    std::vector<int32_t> params;
    std::optional<RecordBytes> move;
    std::optional<RecordBytes> shot;
    std::optional<RecordBytes> condList;  // written only from version 764
    std::vector<RecordBytes> flows;
};
RecordBytes CmdBody(uint32_t version, const Cmd& cmd);

struct Flow {
    uint8_t id = 0;
    uint8_t group = 0;
    uint8_t testPlay = 0;
    uint8_t trigger = 0;
    const char* name = "";
    std::vector<RecordBytes> cmds;
};
RecordBytes FlowBody(uint32_t version, const Flow& flow);

}  // namespace flowbytes

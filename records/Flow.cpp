/*
 * Loads and saves flows, and works out which commands run and in what order. A flow's own fields
 * come first in the file, then its conditions, key conditions and commands, and Load and Save must
 * agree on that order. Load then lifts old trigger numbers to the current numbering and validates
 * the commands. Loop expansion works on indexes and leaves the command list itself untouched.
 */
#include "records/Flow.h"

#include <algorithm>
#include <deque>

#include "records/DbVersions.h"

std::atomic<int> bKeepTestFlows{0};

namespace {

constexpr uint32_t OTHER_AS_TARGET_VERSION = 762;
constexpr uint32_t NAME_VERSION = 676;
// Commands of a stage-start flow up to this kind never run.
constexpr int STAGE_START_LAST_SKIPPED_KIND = CMD_SUMMON_ITEM;

}  // namespace

cFlow::cFlow() {
    RegisterFields(DATA_VERSION);
    ResetFields();
}

// The order of the calls is the order in the file. The version gates are independent: a version
// 700 layout has the name but not m_bOtherAsTarget, which starts at 762.
void cFlow::RegisterFields(uint32_t version) {
    ClearFields();
    AddField(&m_nFlowId);
    AddField(&m_nGroup);
    AddField(&m_bTestPlay);
    AddField(&m_nCondMode);
    AddField(&m_bCondOnce);
    AddField(&m_nTrigger);
    if (version >= OTHER_AS_TARGET_VERSION) AddField(&m_bOtherAsTarget);
    if (version >= TARGET_SLOT_VERSION) AddField(&m_nTargetSlot);
    AddField(&m_nKeyGap);
    AddField(&m_bKeyLevel);
    if (version >= NAME_VERSION) AddStringField(&m_strName);
}

int cFlow::Load(FILE* fp) {
    if (!cDataRecord::Load(fp) || !ReadCondVector(m_vCond, fp) || !ReadKeyCondVector(m_vKeyCond, fp) ||
        !ReadCmdVector(m_vCmd, fp))
        return 0;
    const uint32_t v = nFileVersion;
    if (v < DATA_VERSION) {
        // Every step renumbers the triggers for the kinds inserted at that version.
        if (v < 132 && m_nTrigger > 10) m_nTrigger += 1;
        // Before 163 a group survives only with trigger 0, a number that no renumbering step
        // moves.
        if (v < 163 && m_nTrigger != 0) m_nGroup = 0;
        if (v < 164 && m_nTrigger > 4) m_nTrigger += 2;
        if (v < 762 && m_nTrigger > 17) m_nTrigger += 3;
        if (v < 900) {
            // Each test sees the number the line above left, so the order matters: 21 from a
            // version 800 file goes 22, 23, 24, 25, the stage-start trigger, while 2 becomes 3 and
            // stays there.
            if (m_nTrigger > 1) m_nTrigger += 1;
            if (m_nTrigger > 3) m_nTrigger += 1;
            if (m_nTrigger > 20) m_nTrigger += 1;
            if (m_nTrigger > 22) m_nTrigger += 1;
        }
    }
    m_strName.clear();
    Validate();
    return 1;
}

int cFlow::Save(FILE* fp) {
    Validate();
    return cDataRecord::Save(fp) && WriteList(fp, m_vCond) && WriteList(fp, m_vKeyCond) && WriteList(fp, m_vCmd);
}

void cFlow::Validate() {
    for (cCmdRecord& cmd : m_vCmd) cmd.Validate();
}

void cFlow::FixupParams(const PaletteCounts& palettes) {
    for (cCmdRecord& cmd : m_vCmd) cmd.FixupParams(palettes);
}

cFlow DefaultFlow() {
    cFlow flow;
    flow.m_nKeyGap = DEFAULT_FLOW_KEY_GAP;
    return flow;
}

bool RunsAtStageStart(const cCmdRecord& c) {
    // The family is tested first because item kinds have their own numbering, so the limit of 15
    // means nothing for them.
    return !c.IsItemCommand() && c.m_nKind > STAGE_START_LAST_SKIPPED_KIND && c.m_bSimultaneous;
}

bool IsLoopCommand(const cCmdRecord& c) { return c.IsItemCommand() ? c.m_nKind == ITEM_CMD_LOOP : c.m_nKind == CMD_LOOP; }

std::vector<int> ExpandedLoopOrder(const CheckedVector<cCmdRecord>& commands, bool* bounded) {
    if (bounded) *bounded = false;
    // One pass over a queue of the commands still to place: the first loop of what remains takes
    // its block from the front of the queue and puts it back as often as it repeats, so nested
    // loops expand from the outside in.
    std::vector<int> done;
    std::deque<int> pending;
    for (int i = 0; i < static_cast<int>(commands.size()); ++i) pending.push_back(i);
    while (!pending.empty()) {
        const int i = pending.front();
        pending.pop_front();
        const cCmdRecord& c = commands[i];
        if (!IsLoopCommand(c)) {
            done.push_back(i);
            continue;
        }
        const int64_t repeats = c.m_vParam[0];
        int64_t length = c.m_vParam[1];
        if (length > static_cast<int64_t>(pending.size())) length = static_cast<int64_t>(pending.size());
        // The block is still pending, so with a repeat count of 1 or less it runs once and just
        // the loop command goes.
        if (length <= 0 || repeats <= 1) continue;
        const int64_t size = static_cast<int64_t>(done.size() + pending.size());
        int64_t copies = repeats - 1;
        // With 65000 commands and a block of 100, room is 536 / 100, so 5 more copies fit.
        const int64_t room = size < FLOW_COMMANDS_MAX ? (FLOW_COMMANDS_MAX - size) / length : 0;
        const bool cut = copies > room;
        if (cut) copies = room;
        // Copied out first, since inserting into the deque invalidates iterators into it. Repeats
        // 3 and length 2 before commands 1 2 3 leave 1 2 1 2 1 2 3 pending.
        const std::vector<int> block(pending.begin(), pending.begin() + length);
        for (int64_t k = 0; k < copies; ++k) pending.insert(pending.begin(), block.begin(), block.end());
        if (cut) {
            if (bounded) *bounded = true;
            done.insert(done.end(), pending.begin(), pending.end());
            break;
        }
    }
    return done;
}

bool ReadFlowVector(CheckedVector<cFlow>& list, FILE* fp) { return ReadRecordVector(fp, list, DefaultFlow()); }

void RemoveTestFlows(CheckedVector<cFlow>& list) {
    std::erase_if(list, [](const cFlow& flow) { return flow.m_bTestPlay != 0; });
}

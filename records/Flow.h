// A flow: a trigger, status and key conditions, and the commands that run when they hold.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "records/CmdRecord.h"
#include "records/Cond.h"
#include "records/KeyCond.h"

constexpr uint8_t TRIGGER_STAGE_START = 25;
constexpr uint8_t FLOW_TRIGGER_NONE = 26;
// Loop expansion stops at this many commands in one list: no hand-made flow comes near it.
constexpr int FLOW_COMMANDS_MAX = 65536;

class cFlow : public cDataRecord {
public:
    cFlow();
    cFlow(const cFlow&) = default;
    cFlow& operator=(const cFlow&) = default;

    void RegisterFields(uint32_t version) override;
    int Load(FILE* fp) override;
    int Save(FILE* fp) override;

    void Validate();
    void FixupParams(const PaletteCounts& palettes);

    uint8_t m_nFlowId = 0;
    uint8_t m_nGroup = 0;        // 0 none
    uint8_t m_bTestPlay = 0;     // dropped on load outside test play
    uint8_t m_nCondMode = 0;
    uint8_t m_bCondOnce = 0;
    uint8_t m_nTrigger = 0;      // FlowTriggerNames
    uint8_t m_bOtherAsTarget = 0;  // from 762
    uint8_t m_nTargetSlot = 0;     // from 767
    uint8_t m_nKeyGap = 0;
    uint8_t m_bKeyLevel = 0;
    std::string m_strName;       // from 676; never kept on load
    CheckedVector<cCond> m_vCond;
    CheckedVector<cKeyCond> m_vKeyCond;
    CheckedVector<cCmdRecord> m_vCmd;
};

// Set while flows marked for test play are to stay on load: in a test play, or when the system
// data keeps them.
extern std::atomic<int> bKeepTestFlows;

// The key window of a default flow: one a template adds on its own, or a flow list starts from.
constexpr uint8_t DEFAULT_FLOW_KEY_GAP = 3;
cFlow DefaultFlow();

// The commands a stage-start flow runs, at once and in order, when it starts: those of the flow
// family above kind 15 marked to run with the next, the flow operation (kind 16) among them. Its
// movements, shots and summons (kinds 15 and below) and the commands not so marked never run.
bool RunsAtStageStart(const cCmdRecord& c);

// A loop command of either family (a flow's or an item's).
bool IsLoopCommand(const cCmdRecord& c);
// The order in which a list's commands run once its loops are expanded, as indexes into the list:
// each loop command goes, and the block of commands after it comes as often as it repeats (nested
// loops from the outside in). Past FLOW_COMMANDS_MAX commands the rest stays as it stands, loop
// commands and all, and *bounded is set.
std::vector<int> ExpandedLoopOrder(const CheckedVector<cCmdRecord>& commands, bool* bounded = nullptr);

bool ReadFlowVector(CheckedVector<cFlow>& list, FILE* fp);
// Erases the flows marked for test play; the others keep their order.
void RemoveTestFlows(CheckedVector<cFlow>& list);

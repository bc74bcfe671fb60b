// A flow: a trigger, status and key conditions, and the commands that run when they hold.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "records/CmdRecord.h"
#include "records/Cond.h"
#include "records/KeyCond.h"

constexpr uint8_t FLOW_TRIGGER_NONE = 26;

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

bool ReadFlowVector(CheckedVector<cFlow>& list, FILE* fp);
// Erases the flows marked for test play; the others keep their order.
void RemoveTestFlows(CheckedVector<cFlow>& list);

#include "records/Flow.h"

#include <algorithm>

#include "records/DbVersions.h"

std::atomic<int> bKeepTestFlows{0};

namespace {

constexpr uint32_t OTHER_AS_TARGET_VERSION = 762;
constexpr uint32_t NAME_VERSION = 676;

}  // namespace

cFlow::cFlow() {
    RegisterFields(DATA_VERSION);
    ResetFields();
}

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
        if (v < 163 && m_nTrigger != 0) m_nGroup = 0;
        if (v < 164 && m_nTrigger > 4) m_nTrigger += 2;
        if (v < 762 && m_nTrigger > 17) m_nTrigger += 3;
        if (v < 900) {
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

bool ReadFlowVector(CheckedVector<cFlow>& list, FILE* fp) { return ReadRecordVector(fp, list, DefaultFlow()); }

void RemoveTestFlows(CheckedVector<cFlow>& list) {
    std::erase_if(list, [](const cFlow& flow) { return flow.m_bTestPlay != 0; });
}

/*
 * Lays out a condition's stored members for a given file version and brings conditions of older
 * files up to the current numbering. The base Load registers the file's layout, matches stored
 * blocks to members by position, and then the steps in Load rewrite values whose meaning changed.
 * Those steps run from the oldest version to the newest, and later ones rely on the numbering that
 * earlier ones leave.
 */
#include "records/Cond.h"

namespace {

constexpr uint32_t VALUE_MODE_VERSION = 43;
constexpr uint32_t OPERANDS_VERSION = 110;
constexpr uint32_t OPTIONS_AB_VERSION = 883;
constexpr uint32_t OPTIONS_CD_VERSION = 893;
constexpr uint32_t RIGHT_FLOW_VAR_VERSION = 970;
constexpr uint32_t LEFT_FLOW_VAR_VERSION = 973;

// A status number above limit moves up by step, except for the object that had no such status.
void ShiftStatusItems(cCond& c, uint8_t skipObj, uint8_t limit, uint8_t step) {
    if (c.m_nLeftSource == LEFT_STATUS && c.m_nLeftObj != skipObj && c.m_nLeftItem > limit) c.m_nLeftItem += step;
    if (c.m_nRightSource == RIGHT_STATUS && c.m_nRightObj != skipObj && c.m_nRightItem > limit)
        c.m_nRightItem += step;
}

}  // namespace

cCond::cCond() {
    RegisterFields(DATA_VERSION);
    ResetFields();
}

void cCond::RegisterFields(uint32_t version) {
    ClearFields();
    AddField(&m_nKind);
    AddField(&m_nConst);
    if (version >= OPERANDS_VERSION) {
        AddField(&m_nRandLow);
        AddField(&m_nRandHigh);
        AddField(&m_nLeftObj);
        AddField(&m_nLeftItem);
        AddField(&m_nLeftSource);
        AddField(&m_nLeftScope);
        AddField(&m_nLeftVar);
        if (version >= LEFT_FLOW_VAR_VERSION) AddField(&m_nLeftFlowVar);
        AddField(&m_nRightSource);
        AddField(&m_nRightObj);
        AddField(&m_nRightItem);
        AddField(&m_nRightScope);
        AddField(&m_nRightVar);
        if (version >= RIGHT_FLOW_VAR_VERSION) AddField(&m_nRightFlowVar);
    } else {
        // Both words land in the same member; registering it twice keeps the block count right and
        // m_nCompare and its followers at their places.
        AddField(&m_nDiscarded);
        AddField(&m_nDiscarded);
    }
    AddField(&m_nCompare);
    if (version >= VALUE_MODE_VERSION) AddField(&m_nValueMode);
    if (version >= OPTIONS_AB_VERSION) {
        AddField(&m_nOptA);
        AddField(&m_nOptB);
    }
    if (version >= OPTIONS_CD_VERSION) {
        AddField(&m_nOptC);
        AddField(&m_nOptD);
    }
    AddField(&m_nDistShape);
}

int cCond::Load(FILE* fp) {
    if (!cDataRecord::Load(fp)) return 0;
    const uint32_t v = nFileVersion;
    if (v >= DATA_VERSION) return 1;
    // Has to come first, since the tests below use the new kind numbers: a stored 5 becomes 7,
    // COND_DISTANCE.
    if (v < 160 && m_nKind > 4) m_nKind += 2;
    if (v < 161 && m_nKind == COND_STATE && m_nLeftItem == 2) m_nCompare ^= 1;
    // In a version 150 file, left status item 10 of object 1 becomes 11 here, 12 in the next step
    // and 14 in the one for 883.
    if (v < 168 && m_nKind == COND_STATUS) ShiftStatusItems(*this, 2, 9, 1);
    if (v < 203 && m_nKind == COND_STATUS) ShiftStatusItems(*this, 2, 4, 1);
    if (v < 210 && m_nKind == COND_STATUS2 && m_nLeftObj != 2 && m_nLeftItem > 5) m_nLeftItem += 1;
    if (v < 657 && m_nKind == COND_DISTANCE) m_nLeftObj = 0;
    if (v < 745 && m_nKind == COND_DISTANCE) m_nLeftSource = 0;
    if (v < 746 && m_nKind == COND_DISTANCE) {
        m_nRightSource = 1;
        m_nRightObj = 1;
    }
    if (v < 767 && (m_nKind == COND_STATUS || m_nKind == COND_STATUS2)) {
        // Object 2 becomes 5, which is why the shifts above skip object 2 and the one below skips
        // object 5.
        if (m_nLeftObj > 1) m_nLeftObj += 3;
        if (m_nRightObj > 1) m_nRightObj += 3;
    }
    if (v < 883 && m_nKind == COND_STATUS) {
        m_nOptA = 0;
        m_nOptB = 0;
        ShiftStatusItems(*this, 5, 5, 2);
    }
    if (v < 892 && m_nKind == COND_STATUS) {
        m_nOptC = 0;
        m_nOptD = 0;
    }
    if (v < 984 && m_nKind == COND_STATUS) {
        if (m_nLeftSource == LEFT_FLOW_VAR) m_nLeftFlowVar += 1;
        if (m_nRightSource == RIGHT_FLOW_VAR) m_nRightFlowVar += 1;
    }
    if (v < 985 && m_nKind == COND_STATUS) {
        // Lifts what is still 0, such as a side with another source, which the step above passes
        // over.
        if (m_nLeftFlowVar == 0) m_nLeftFlowVar = 1;
        if (m_nRightFlowVar == 0) m_nRightFlowVar = 1;
    }
    return 1;
}

bool ReadCondVector(CheckedVector<cCond>& list, FILE* fp) { return ReadRecordVector(fp, list, cCond()); }

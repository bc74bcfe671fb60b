/*
 * Stores a key step as its registered fields, then a count and one byte for each key state.
 */
#include "records/KeyCond.h"

#include "records/Cond.h"

cKeyCond::cKeyCond() { Init(); }

void cKeyCond::Init() {
    RegisterFields(DATA_VERSION);
    ResetFields();
    m_vKeyState.assign(KEY_STATE_COUNT, 0);
}

void cKeyCond::RegisterFields(uint32_t) {
    ClearFields();
    AddField(&m_bMirror);
    AddField(&m_nMinHold);
    AddField(&m_nMaxHold);
    AddField(&m_bAnyHold);
    AddField(&m_nCombination);
}

int cKeyCond::Load(FILE* fp) {
    if (!cDataRecord::Load(fp)) return 0;
    int32_t n;
    if (!ReadI32(fp, n)) return 0;
    // Keeps the key states already there, 19 untested ones in a fresh record.
    if (n <= 0) return 1;
    // Checked before the resize, so a damaged count cannot ask for a huge buffer.
    if (n > DataBytesLeft(fp)) return 0;
    // Read into a copy, so a failed read leaves m_vKeyState as it was.
    CheckedVector<uint8_t> states(m_vKeyState);
    states.resize(static_cast<size_t>(n), 0);
    if (!ReadData(fp, states.data(), states.size())) return 0;
    m_vKeyState.swap(states);
    return 1;
}

int cKeyCond::Save(FILE* fp) {
    if (!cDataRecord::Save(fp)) return 0;
    if (!WriteI32(fp, static_cast<int32_t>(m_vKeyState.size()))) return 0;
    return WriteData(fp, m_vKeyState.data(), m_vKeyState.size()) ? 1 : 0;
}

bool ReadKeyCondVector(CheckedVector<cKeyCond>& list, FILE* fp) { return ReadRecordVector(fp, list, cKeyCond()); }

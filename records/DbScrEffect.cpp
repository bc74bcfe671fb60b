/*
 * Describes a screen effect by kind and five parameters, and completes the parameters of older
 * files from the table.
 */
#include "records/DbScrEffect.h"

#include "records/DbVersions.h"
#include "records/LabelTables.h"

namespace {

// A parameter's default, for files (up to PARAM_DEFAULTS_VERSION) that lack the later ones.
int32_t ScrEffectParamDefault(int kind, int param) { return ScrEffectParamTable[kind * EFFECT_PARAMS + param].def; }

}  // namespace

cDbScrEffect::cDbScrEffect() {
    RegisterFields(DATA_VERSION);
    ResetFields();
    m_nKind = 1;
}

void cDbScrEffect::RegisterFields(uint32_t) {
    ClearFields();
    AddField(&m_nKind);
    AddField(m_nParam, 5);
    AddStringField(&m_strName);
}

int cDbScrEffect::Load(FILE* fp) {
    if (!cDataRecord::Load(fp)) return 0;
    // Version 510 itself is included. The kind must already be loaded, since it picks the table
    // row: kind 6 takes the default at 6 * EFFECT_PARAMS + 4, kind 10 the one at 10 *
    // EFFECT_PARAMS + 3.
    if (nFileVersion <= PARAM_DEFAULTS_VERSION) {
        if (m_nKind == 6 || m_nKind == 7) m_nParam[4] = ScrEffectParamDefault(m_nKind, 4);
        else if (m_nKind == 10) m_nParam[3] = ScrEffectParamDefault(m_nKind, 3);
    }
    return 1;
}

#include "records/DbScrEffect.h"

#include "records/LabelTables.h"

namespace {

// Files up to this version lack the later parameters of some kinds: they get their defaults.
constexpr uint32_t DB_SCR_EFFECT_PARAM_DEFAULTS_VERSION = 510;

int32_t DbScrEffectParamDefault(int kind, int param) { return ScrEffectParamTable[kind * EFFECT_PARAMS + param].def; }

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
    if (nFileVersion <= DB_SCR_EFFECT_PARAM_DEFAULTS_VERSION) {
        if (m_nKind == 6 || m_nKind == 7) m_nParam[4] = DbScrEffectParamDefault(m_nKind, 4);
        else if (m_nKind == 10) m_nParam[3] = DbScrEffectParamDefault(m_nKind, 3);
    }
    return 1;
}

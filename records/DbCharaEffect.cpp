#include "records/DbCharaEffect.h"

#include "records/LabelTables.h"

namespace {

// Files up to this version lack the later parameters of some kinds: they get their defaults.
constexpr uint32_t PARAM_DEFAULTS_VERSION = 510;

int32_t ParamDefault(int kind, int param) { return CharaEffectParamTable[kind * EFFECT_PARAMS + param].def; }

}  // namespace

cDbCharaEffect::cDbCharaEffect() {
    RegisterFields(DATA_VERSION);
    ResetFields();
    m_nKind = 1;
}

void cDbCharaEffect::RegisterFields(uint32_t) {
    ClearFields();
    AddField(&m_nKind);
    AddField(m_nParam, 5);
    AddStringField(&m_strName);
}

int cDbCharaEffect::Load(FILE* fp) {
    if (!cDataRecord::Load(fp)) return 0;
    if (nFileVersion <= PARAM_DEFAULTS_VERSION) {
        if (m_nKind == 4 || m_nKind == 5) m_nParam[4] = ParamDefault(m_nKind, 4);
        else if (m_nKind == 10) m_nParam[3] = ParamDefault(m_nKind, 3);
    }
    return 1;
}

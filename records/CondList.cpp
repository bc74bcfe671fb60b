/*
 * Loads, saves and copies a command's condition part: two mode bytes as the base body, followed by
 * the list of conditions.
 */
#include "records/CondList.h"

namespace {

// Files of versions 764 and 765 hold the two mode bytes only.
constexpr uint32_t COND_LIST_CONDS_VERSION = 766;

}  // namespace

cCondList::cCondList() {
    RegisterFields(DATA_VERSION);
    ResetFields();
}

void cCondList::RegisterFields(uint32_t) {
    ClearFields();
    AddField(&m_nMode);
    AddField(&m_cOpt);
}

int cCondList::Load(FILE* fp) {
    if (!cDataRecord::Load(fp)) return 0;
    // A version 765 part ends after its mode bytes; reading a count there would take bytes of
    // whatever follows, so m_vCond stays unchanged.
    if (nFileVersion >= COND_LIST_CONDS_VERSION && !ReadCondVector(m_vCond, fp)) return 0;
    return 1;
}

int cCondList::Save(FILE* fp) { return cDataRecord::Save(fp) && WriteList(fp, m_vCond); }

void NewCondList(cCondListPtr& holder) { holder.reset(new cCondList()); }

void AssignCondListHolder(cCondListPtr& target, const cCondListPtr& source) {
    target.reset();
    if (!source) return;
    NewCondList(target);
    *target = *source;
}

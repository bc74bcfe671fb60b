// The condition part of a command: a mode and a list of conditions.
#pragma once
#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "records/Cond.h"

class cCondList : public cDataRecord {
public:
    cCondList();
    cCondList(const cCondList&) = default;
    cCondList& operator=(const cCondList&) = default;

    void RegisterFields(uint32_t version) override;
    int Load(FILE* fp) override;
    int Save(FILE* fp) override;

    uint8_t m_nMode = 0;   // 0 every condition must hold, 1 one or more
    uint8_t m_cOpt = 0;
    CheckedVector<cCond> m_vCond;
};

using cCondListPtr = boost::shared_ptr<cCondList>;

// A new part with mode 0 and no condition; the holder lets go of what it held.
void NewCondList(cCondListPtr& holder);
// Never shares: the target gets its own copy of the source's part, or nothing.
void AssignCondListHolder(cCondListPtr& target, const cCondListPtr& source);

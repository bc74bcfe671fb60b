// A screen effect (ScrEffect.dat): an effect on the whole screen.
#pragma once
#include <string>

#include "records/DataRecord.h"

class cDbScrEffect : public cDataRecord {
public:
    cDbScrEffect();
    void RegisterFields(uint32_t version) override;
    int Load(FILE* fp) override;

    int32_t m_nKind = 1;  // 0 none; kind k has effect name k - 1
    int32_t m_nParam[5] = {};  // 0 is the running time in tenths of a second
    std::string m_strName;
};

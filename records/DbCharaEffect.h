// A character effect (CharaEffect.dat): a distortion or colour effect on one character's picture.
#pragma once
#include <string>

#include "records/DataRecord.h"

class cDbCharaEffect : public cDataRecord {
public:
    cDbCharaEffect();
    void RegisterFields(uint32_t version) override;
    int Load(FILE* fp) override;

    int32_t m_nKind = 1;  // 0 none; kind k has effect name k - 1
    int32_t m_nParam[5] = {};  // 0 is the running time in tenths of a second
    std::string m_strName;
};

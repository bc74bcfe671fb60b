// A piece of music (Bgm.dat).
#pragma once
#include <string>

#include "records/DataRecord.h"

class cDbBgm : public cDataRecord {
public:
    cDbBgm();
    void RegisterFields(uint32_t version) override;
    int Load(FILE* fp) override;

    int32_t m_nOption = 0;
    int32_t m_nVolume = 100;  // percent of the option volume
    std::string m_strName;
    std::string m_strFile;
};

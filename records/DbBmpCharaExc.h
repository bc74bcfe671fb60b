// A dedicated character bitmap (Bmp_CharaExc.dat).
#pragma once
#include <string>

#include "records/DataRecord.h"

class cDbBmpCharaExc : public cDataRecord {
public:
    cDbBmpCharaExc();
    void RegisterFields(uint32_t version) override;
    int Load(FILE* fp) override;

    int32_t m_nOption = 0;
    int32_t m_nWide = 0;         // the mirrored copy is cut into cells of m_nWidthBlocks blocks
    int32_t m_nWidthBlocks = 2;
    std::string m_strName;
    std::string m_strFile;
};

// A picture that the picture command shows (Picture.dat).
#pragma once
#include <string>

#include "records/DataRecord.h"

class cDbPicture : public cDataRecord {
public:
    cDbPicture();
    void RegisterFields(uint32_t version) override;
    int Load(FILE* fp) override;

    int32_t m_nOption = 0;
    std::string m_strName;
    std::string m_strFile;
};

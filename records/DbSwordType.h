// A sword (SwordType.dat): two pictures and the frames it is drawn in next to its owner.
#pragma once
#include <string>

#include "records/DataRecord.h"
#include "records/DbSwordFrame.h"

class cDbSwordType : public cDataRecord {
public:
    cDbSwordType();
    void RegisterFields(uint32_t version) override;
    int Load(FILE* fp) override;
    int Save(FILE* fp) override;
    // All members cleared, one frame of time 1.
    void Init();

    int32_t m_nOption = 0;
    std::string m_strName;
    std::string m_strFile;
    std::string m_strFileB;
    CheckedVector<cDbSwordFrame> m_vFrame;
};

bool ReadSwordFrames(CheckedVector<cDbSwordFrame>& list, FILE* fp);

// An animated effect picture (Effect.dat); each frame is a cell number and a time in tenths.
#pragma once
#include <string>

#include "records/DataRecord.h"
#include "records/IntPairRecord.h"

class cDbEffect : public cDataRecord {
public:
    cDbEffect();
    void RegisterFields(uint32_t version) override;
    int Load(FILE* fp) override;
    int Save(FILE* fp) override;
    // Cells of 32 x 32, no scaling, one frame (cell 0, time 1).
    void Init();

    int32_t m_nOption = 0;
    int32_t m_nCellWidth = 32;
    int32_t m_nCellHeight = 32;
    int32_t m_nScaleWithOwner = 0;
    std::string m_strName;
    std::string m_strFile;
    CheckedVector<cIntPairRecord> m_vFrame;  // first: cell, second: time in tenths of a second
};

bool ReadEffectFrames(CheckedVector<cIntPairRecord>& list, FILE* fp);

// One frame of a sword type: where it is placed next to its owner and which part of the picture.
#pragma once
#include "records/DataRecord.h"

class cDbSwordFrame : public cDataRecord {
public:
    cDbSwordFrame();
    void RegisterFields(uint32_t version) override;

    int32_t m_nOffsetX = 0;
    int32_t m_nOffsetY = 0;
    int32_t m_nMirrorOffsetX = 1;  // subtract the x offset while the owner's facing flag is set
    int32_t m_nMirrorOffsetY = 0;
    int32_t m_nPosition = 0;       // 0 front, 1 back, 2 above, 3 below
    int32_t m_nSrcX = 0;
    int32_t m_nSrcY = 0;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nTime = 0;           // tenths of a second
};

// One frame of a database animation.
#pragma once
#include "records/DataRecord.h"

class cAnimeFrame : public cDataRecord {
public:
    cAnimeFrame();
    void RegisterFields(uint32_t version) override;

    int32_t m_nCell = 0;
    int32_t m_nTime = 1;  // tenths of a second
    int32_t m_nHold = 0;  // the first frame with it starts the held part, which runs to the end
};

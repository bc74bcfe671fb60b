/*
 * Registers a frame's three fields and starts its time at 1.
 */
#include "records/AnimeFrame.h"

cAnimeFrame::cAnimeFrame() {
    RegisterFields(DATA_VERSION);
    ResetFields();
    m_nTime = 1;
}

void cAnimeFrame::RegisterFields(uint32_t) {
    ClearFields();
    AddField(&m_nCell);
    AddField(&m_nTime);
    AddField(&m_nHold);
}

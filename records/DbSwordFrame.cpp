#include "records/DbSwordFrame.h"

namespace {
constexpr uint32_t MIRROR_VERSION = 138;
}

cDbSwordFrame::cDbSwordFrame() {
    RegisterFields(DATA_VERSION);
    ResetFields();
    m_nMirrorOffsetX = 1;
}

void cDbSwordFrame::RegisterFields(uint32_t version) {
    ClearFields();
    AddField(&m_nOffsetX);
    AddField(&m_nOffsetY);
    // Added in the middle of the stored order, not at its end.
    if (version >= MIRROR_VERSION) {
        AddField(&m_nMirrorOffsetX);
        AddField(&m_nMirrorOffsetY);
    }
    AddField(&m_nPosition);
    AddField(&m_nSrcX);
    AddField(&m_nSrcY);
    AddField(&m_nWidth);
    AddField(&m_nHeight);
    AddField(&m_nTime);
}

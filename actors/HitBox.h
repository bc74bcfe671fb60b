// A box of a character in stage coordinates: the rectangle that hit tests compare (inclusive
// edges), placed by its offset from the object's position, with the size it has at the current
// scale and at scale 1.
#pragma once
#include <cstdint>

#include "base/Helpers.h"

struct cHitBox : cHitRect {
    int32_t m_nOffsetX = 0;
    int32_t m_nOffsetY = 0;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nBaseOffsetX = 0;
    int32_t m_nBaseOffsetY = 0;
    int32_t m_nBaseWidth = 0;
    int32_t m_nBaseHeight = 0;

    // The edges along one axis for the object at position x (or y).
    void PlaceX(int x) {
        m_dLeft = x + m_nOffsetX;
        m_dRight = m_dLeft + m_nWidth - 1;
    }
    void PlaceY(int y) {
        m_dTop = y + m_nOffsetY;
        m_dBottom = m_dTop + m_nHeight - 1;
    }
};

/*
 * Divides one surface into equal cells and copies single cells from it to a destination. Add only
 * assigns the next free cell and records its place; the glyph's pixels have to be put on the
 * surface separately before DrawCached can show them. DrawCode bypasses the records and works out
 * the cell from the byte itself.
 */
#include "gfx/GlyphCache.h"

#include <cstring>

#include "gfx/Blit.h"

cGlyphCache::cGlyphCache(int kind, int cellWidth, int cellHeight, int columns, int rows)
    : m_nKind(kind), m_nCellWidth(cellWidth), m_nCellHeight(cellHeight), m_nColumns(columns), m_nRows(rows),
      m_nCapacity(columns * rows) {
    DDCreateSurface(&m_sd, columns * cellWidth, rows * cellHeight, 1, DDMEMORY_VIDEO, DTMEMORYTYPE_VIDEO_RT, 0, 0);
    m_glyphs.reserve(static_cast<size_t>(m_nCapacity > 0 ? m_nCapacity : 0));
}

cGlyphCache::~cGlyphCache() { DDReleaseSurface(&m_sd); }

int cGlyphCache::Add(const char* code) {
    if (m_nCount >= m_nCapacity || m_nColumns <= 0) return 0;
    GLYPHRECORD r{};
    r.szCode[0] = code[0];
    r.szCode[1] = code[1];
    r.nIndex = m_nCount;
    // Cells fill row by row: with 10 columns, glyph 23 goes to column 3 of row 2, both counted
    // from 0.
    r.nX = (m_nCount % m_nColumns) * m_nCellWidth;
    r.nY = (m_nCount / m_nColumns) * m_nCellHeight;
    m_glyphs.push_back(r);
    ++m_nCount;
    return 1;
}

const GLYPHRECORD* cGlyphCache::Find(const char* code) const {
    // Add does not look for duplicates, so of two records for one character the earlier is found.
    for (const GLYPHRECORD& r : m_glyphs)
        if (r.szCode[0] == code[0] && r.szCode[1] == code[1]) return &r;
    return nullptr;
}

int cGlyphCache::DrawCached(DDSURFACEDATA* dst, int x, int y, const char* code) {
    const GLYPHRECORD* r = Find(code);
    if (!r) return 0;
    DDBltFast(dst, x, y, m_nCellWidth, m_nCellHeight, &m_sd, r->nX, r->nY, 1);
    return 1;
}

void cGlyphCache::DrawCode(DDSURFACEDATA* dst, int x, int y, unsigned char code) {
    if (m_nColumns <= 0) return;
    DDBltFast(dst, x, y, m_nCellWidth, m_nCellHeight, &m_sd, (code % m_nColumns) * m_nCellWidth,
              (code / m_nColumns) * m_nCellHeight, 1);
}

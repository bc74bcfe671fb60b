// A glyph cache: a surface on which glyphs are pre-drawn once in a grid of cells, so that drawing
// a character is one colour-keyed blit. The half-width cache holds byte c in cell c; the
// full-width cache registers characters in order of first use and never forgets one.
#pragma once
#include <cstdint>
#include <vector>

#include "gfx/Surface.h"

constexpr int GLYPHCACHE_HALF = 0;
constexpr int GLYPHCACHE_FULL = 1;

struct GLYPHRECORD {
    char szCode[4];  // the character's two bytes and a terminating zero
    int nIndex;
    int nX;
    int nY;
};

class cGlyphCache {
public:
    cGlyphCache(int kind, int cellWidth, int cellHeight, int columns, int rows);
    ~cGlyphCache();
    cGlyphCache(const cGlyphCache&) = delete;
    cGlyphCache& operator=(const cGlyphCache&) = delete;

    // 0 when full; otherwise registers the character (two bytes) in the next cell.
    int Add(const char* code);
    // Blits the cell of the character to (x, y) of the destination; 0 when it is not registered.
    int DrawCached(DDSURFACEDATA* dst, int x, int y, const char* code);
    // Blits the cell of a byte value (half-width cache).
    void DrawCode(DDSURFACEDATA* dst, int x, int y, unsigned char code);
    // The record of the character, or null.
    const GLYPHRECORD* Find(const char* code) const;

    int Kind() const { return m_nKind; }
    int CellWidth() const { return m_nCellWidth; }
    int CellHeight() const { return m_nCellHeight; }
    int Columns() const { return m_nColumns; }
    int Rows() const { return m_nRows; }
    int Capacity() const { return m_nCapacity; }
    int Count() const { return m_nCount; }
    DDSURFACEDATA* Surface() { return &m_sd; }
    const std::vector<GLYPHRECORD>& Glyphs() const { return m_glyphs; }

private:
    int m_nKind;
    int m_nCellWidth;
    int m_nCellHeight;
    int m_nColumns;
    int m_nRows;
    int m_nCapacity;
    DDSURFACEDATA m_sd{};
    std::vector<GLYPHRECORD> m_glyphs;
    int m_nCount = 0;
};

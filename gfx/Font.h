// The game's three grid fonts: every character, half- or full-width, takes one cell of the font's
// pitch by its line pitch. Text is composed on a work surface (or blitted cell by cell from the
// glyph caches), with symbol pictures for a-z, boxes and windows with the frame picture, and the
// digit sheets that numbers are blitted from.
#pragma once
#include <cstdint>
#include <list>
#include <memory>

#include "gfx/FontDevice.h"
#include "gfx/GlyphCache.h"
#include "gfx/Surface.h"

constexpr int FONT_COUNT = 3;
constexpr int FONT_FACE_BYTES = 256;
// An x or y of this value centres a box on the frame picture.
constexpr int FONT_CENTER = 10000;
constexpr int DRAWTEXTF_BUFFER = 256;
constexpr int DRAWTEXTBOXF_BUFFER = 512;

struct FONTTABLE {
    char szFace[FONT_FACE_BYTES];
    int nWidth;
    int nHeight;
    int nPitch;
    int nLinePitch;
    int nPalNum;
    int bShadow;
    int nFrameSlot;
    int nFrameThickness;
    int nFramePalNum;
    int nSymbolSlot;
    int nGlyphCacheMode;  // 0 off, 2: System.ini decides for the running back-end, other: on
};

class cFont {
public:
    cFont() = default;
    ~cFont() { Release(); }
    cFont(const cFont&) = delete;
    cFont& operator=(const cFont&) = delete;

    void Create(const char* faceName, int width, int height, int pitch, int linePitch, int palNum, int shadow,
                DDSURFACEDATA* frame, int frameThickness, int framePalNum, DDSURFACEDATA* symbols, int glyphCache);
    int DrawText(DDSURFACEDATA* dst, int x, int y, const char* text, int noSymbols);
    void DrawWindow(DDSURFACEDATA* dst, int x, int y, int width, int height);
    void DrawWindowFrame(DDSURFACEDATA* dst, int x, int y, int width, int height);
    void DrawTextBox(DDSURFACEDATA* dst, int x, int y, int width, int height, const char* text, int margin);
    // Grid extent of a text: the longest line's characters × pitch, lines × line pitch.
    SIZE MeasureLines(const char* text) const;
    // The text's extent without a surface to measure on: the grid extent for a font with a pitch,
    // else the widest line by the face's advances, lines × line pitch. Any drawing thread may ask.
    SIZE MeasureExtent(const char* text);
    void Restore();
    void Release();

    // Fields in the order the font keeps them.
    int m_nFontId = 0;
    HFONT m_hFont = nullptr;
    ID3DXFont* m_lpD3DXFont = nullptr;
    ID3DXSprite* m_lpSprite = nullptr;
    const char* m_lpFaceName = nullptr;
    int m_nCharWidth = 0;
    int m_nCharHeight = 0;
    int m_nPitch = 0;
    int m_nLinePitch = 0;
    int m_nPalNum = 0;
    uint32_t m_dwColor = 0;
    int m_bShadow = 0;
    int m_bOutline = 0;
    uint32_t m_dwShadowColor = 0;
    int m_bCenter = 0;
    DDSURFACEDATA m_WorkSD{};
    DDSURFACEDATA* m_lpFrameSD = nullptr;
    int m_nFrameThickness = 0;
    int m_nFramePalNum = 0;
    DDSURFACEDATA* m_lpSymbolSD = nullptr;
    int m_bSymbol = 0;
    int m_bGlyphCache = 0;
    cGlyphCache* m_lpFastFont_Half = nullptr;
    cGlyphCache* m_lpFastFont_Full = nullptr;

private:
    void RenderHalfGlyphs();
    void RenderFullGlyphs(bool restoring);
    void DrawGlyphs(DDSURFACEDATA* target, HDC dc, int x, int y, DDSURFACEDATA* cacheDst, int cacheX, int cacheY,
                    const char* text, int symbols);
    void DrawChar(DDSURFACEDATA* target, HDC dc, int x, int y, const char* bytes, int n);
    void DrawTextD3D(int x, int y, const char* text, int bytes);
    void DrawSymbols(DDSURFACEDATA* dst, int x, int y, const char* text);
    SIZE MeasureGdi(HDC dc, const char* text);
    SIZE MeasureText(DDSURFACEDATA* dcSurface, const char* text);
    void DrawNewFullGlyph(const GLYPHRECORD& r, const char* bytes);
    void ComputeColors();
    void DeleteCaches();
    void ResolveCentre(int* x, int* y, int width, int height) const;
};

// The fonts the game draws with: the small one (lists, counters), the normal one with 16-dot
// characters and the large one with 32-dot characters (titles).
constexpr int SMALL_FONT = 0, NORMAL_FONT = 1, LARGE_FONT = 2;
constexpr int NORMAL_CELL = 16, LARGE_CELL = 32;

extern FONTTABLE FontTable[FONT_COUNT];
extern cFont Fonts[FONT_COUNT];
// Every created font, in order of creation (the device-loss code walks it).
extern std::list<cFont*> FontList;
extern DDSURFACEDATA DigitSheets[FONT_COUNT];
extern DDSURFACEINFO DigitSheetInfo[FONT_COUNT];

// Fills FontTable with the three entries (done at program start; tests call it again).
void BuildFontTable();
int InitFonts(cFont* fonts, FONTTABLE* table, int count);
int InitDigitSheets(DDSURFACEDATA* sheets, DDSURFACEINFO* info, int count, cFont* fonts, FONTTABLE* table);
void DrawDigitSheet(DDSURFACEDATA* sheet, cFont* font);
int DrawTextF(cFont* font, DDSURFACEDATA* dst, int x, int y, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
void DrawTextBoxF(cFont* font, DDSURFACEDATA* dst, int x, int y, int width, int height, const char* format, ...)
    __attribute__((format(printf, 7, 8)));
// Bytes before the first newline or the end.
int LineLength(const char* text);

// The text calls the fonts are written against, over FreeType faces with monochrome glyphs, so
// keyed surfaces get no fringes: the "DirectDraw" side's font and surface device context (glyphs in
// a solid colour) and the "Direct3D" side's font and sprite (the glyph as alpha, blended into the
// device's render target as the fixed source-alpha blend does).
#pragma once
#include <cstdint>
#include <memory>

#include "gfx/D3D9.h"
#include "gfx/FontFace.h"
#include "gfx/Surface.h"

using COLORREF = uint32_t;  // 0x00BBGGRR
constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<COLORREF>(r) | static_cast<COLORREF>(g) << 8 | static_cast<COLORREF>(b) << 16;
}

struct SIZE {
    int cx;
    int cy;
};

constexpr int SHIFTJIS_CHARSET = 128;
constexpr int FW_NORMAL = 400;
constexpr int TRANSPARENT = 1;
constexpr uint32_t DT_NOCLIP = 0x100;
constexpr uint32_t DT_CALCRECT = 0x400;
constexpr uint32_t D3DXSPRITE_ALPHABLEND = 16;
constexpr uint32_t D3DXSPRITE_SORT_TEXTURE = 32;

// A font as the DirectDraw side creates it: monochrome glyphs.
class cGdiFont {
public:
    explicit cGdiFont(std::unique_ptr<cFontFace> face) : m_face(std::move(face)) {}
    cFontFace& Face() { return *m_face; }

private:
    std::unique_ptr<cFontFace> m_face;
};
using HFONT = cGdiFont*;

// Null when no font file exists. Only the height, width and face name matter.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, int italic, int underline,
                  int strikeOut, int charSet, int outPrecision, int clipPrecision, int quality, int pitchAndFamily,
                  const char* faceName);
void DeleteObject(HFONT font);

// The device context of a DirectDraw surface: holds the surface locked while it lives.
class cSurfaceDC {
public:
    explicit cSurfaceDC(DDSURFACEDATA* sd);
    cSurfaceDC(const cSurfaceDC&) = delete;
    cSurfaceDC& operator=(const cSurfaceDC&) = delete;

    bool Valid() const { return m_lock.IsLocked(); }
    // Returns the font selected before.
    HFONT SelectObject(HFONT font);
    void SetBkMode(int) {}
    void SetTextColor(COLORREF color);
    // One line of text with its cell's top-left at (x, y); glyphs advance by their own widths.
    void TextOutA(int x, int y, const char* text, int bytes);
    bool GetTextExtentPoint32A(const char* text, int bytes, SIZE* size);

private:
    cSurfaceLock m_lock;
    int m_nWidth = 0, m_nHeight = 0;
    HFONT m_hFont = nullptr;
    uint32_t m_dwPixel = 0;
};
using HDC = cSurfaceDC*;

struct D3DXFONT_DESCA {
    int Height;
    uint32_t Width;
    uint32_t Weight;
    uint32_t MipLevels;
    int Italic;
    uint8_t CharSet;
    uint8_t OutputPrecision;
    uint8_t Quality;
    uint8_t PitchAndFamily;
    char FaceName[32];
};

class ID3DXSprite : public cD3DUnknown {
public:
    HRESULT Begin(uint32_t flags);
    HRESULT End();
    HRESULT OnLostDevice() { return D3D_OK; }
    HRESULT OnResetDevice() { return D3D_OK; }
    bool InBegin() const { return m_bBegun; }

private:
    bool m_bBegun = false;
};

class ID3DXFont : public cD3DUnknown {
public:
    ID3DXFont(IDirect3DDevice9* device, std::unique_ptr<cFontFace> face) : m_lpDevice(device), m_face(std::move(face)) {}
    // Draws one line into the device's render target with its top-left at the rectangle's top-left
    // (DT_CALCRECT only measures it into the rectangle). A count of -1 takes the whole text. Returns
    // the height drawn.
    int DrawTextA(ID3DXSprite* sprite, const char* text, int count, RECT* rect, uint32_t format, uint32_t color);
    HRESULT OnLostDevice() { return D3D_OK; }
    HRESULT OnResetDevice() { return D3D_OK; }
    cFontFace& Face() { return *m_face; }

private:
    IDirect3DDevice9* m_lpDevice;
    std::unique_ptr<cFontFace> m_face;
};

HRESULT D3DXCreateFontIndirectA(IDirect3DDevice9* device, const D3DXFONT_DESCA* desc, ID3DXFont** font);
HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite);

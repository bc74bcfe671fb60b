/*
 * Draws Shift-JIS text by writing pixels straight into memory, for two kinds of target. Both text
 * calls go through WalkLine, which fetches each glyph from the face, clips it to the target and
 * passes its covered pixels to a callback. The callback of cSurfaceDC stores one ready-made pixel
 * value in the locked surface; that of ID3DXFont blends an ARGB colour into the current render
 * target. A context needs a font selected before it draws or measures, and its text colour is
 * converted to the display format when it is set, not while drawing.
 */
#include "gfx/FontDevice.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "gfx/Display.h"
#include "gfx/DirectDraw.h"
#include "gfx/PixelConvert.h"

namespace {

// Where the glyphs of one line land: every covered pixel inside the surface is handed to put.
template <typename Put>
void WalkLine(cFontFace& face, int x, int y, const char* text, int bytes, int width, int height, Put put) {
    int pen = x;
    const int baseline = y + face.Ascent();
    for (int i = 0; i < bytes;) {
        int n = 1;
        const cGlyphBitmap& g = face.Glyph(SjisCodeAt(text + i, bytes - i, &n));
        i += n;
        const int left = pen + g.nLeft, top = baseline - g.nTop;
        // The pen moves on even when clipping leaves nothing of the glyph, so text that starts
        // left of the surface still comes into view at the right place.
        pen += g.nAdvance;
        // Clips in glyph coordinates: with left = -3 the columns start at 3, and with left = 636
        // on a surface 640 wide an 8-pixel glyph stops at 4. A glyph wholly outside gives an empty
        // range, so put never gets a pixel off the surface.
        const int x0 = std::max(0, -left), x1 = std::min(g.nWidth, width - left);
        const int y0 = std::max(0, -top), y1 = std::min(g.nHeight, height - top);
        for (int gy = y0; gy < y1; ++gy) {
            const uint8_t* cov = g.coverage.data() + static_cast<size_t>(gy) * g.nWidth;
            for (int gx = x0; gx < x1; ++gx) {
                const uint8_t c = cov[gx];
                if (c == 0) continue;
                put(left + gx, top + gy, c);
            }
        }
    }
}

// Counts the bits of a channel whose maximum is all ones, such as 31 for 5 bits or 63 for 6.
int ChannelBits(int max) { return std::popcount(static_cast<unsigned>(max)); }

// The pixel a solid colour gets on a DirectDraw surface of the display depth.
uint32_t GdiPixel(COLORREF color) {
    const int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    switch (g_nDDBpp) {
    case 8: {
        // An 8-bit device context shows the nearest colour of the display palette.
        PALETTEENTRY entries[256]{};
        // Without a palette the entries stay black, so index 0 is chosen whatever the colour: on
        // equal distances the lowest index wins.
        if (lpDDPalette) lpDDPalette->GetEntries(0, 256, entries);
        int best = 0, bestDist = 1 << 30;
        for (int i = 0; i < 256; ++i) {
            const int dr = entries[i].peRed - r, dg = entries[i].peGreen - g, db = entries[i].peBlue - b;
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDist) {
                bestDist = d;
                best = i;
            }
        }
        return static_cast<uint32_t>(best);
    }
    case 16: {
        const PIXELFORMAT& f = PixelFormat;
        // Drops the low bits a channel cannot hold: with a maximum of 31, red 255 becomes 255 >> 3
        // = 31 before it is shifted into place.
        return static_cast<uint32_t>((r >> (8 - ChannelBits(f.nRMax))) << f.nRShift |
                                     (g >> (8 - ChannelBits(f.nGMax))) << f.nGShift |
                                     (b >> (8 - ChannelBits(f.nBMax))) << f.nBShift);
    }
    // COLORREF has red in its low byte, this pixel has blue there, so 0x000000FF becomes
    // 0x00FF0000.
    default: return static_cast<uint32_t>(r << 16 | g << 8 | b);
    }
}

}  // namespace

HFONT CreateFontA(int height, int width, int, int, int, int, int, int, int, int, int, int, int, const char* faceName) {
    auto face = cFontFace::Create(faceName, height, width);
    if (!face) return nullptr;
    return new cGdiFont(std::move(face));
}

// A context holds only the bare pointer, so it must not draw or measure with this font afterwards.
void DeleteObject(HFONT font) { delete font; }

cSurfaceDC::cSurfaceDC(DDSURFACEDATA* sd) : m_lock(sd, g_nDDBpp) {
    if (m_lock.IsLocked()) {
        m_nWidth = sd->nWidth;
        m_nHeight = sd->nHeight;
    }
}

HFONT cSurfaceDC::SelectObject(HFONT font) {
    HFONT old = m_hFont;
    m_hFont = font;
    return old;
}

void cSurfaceDC::SetTextColor(COLORREF color) { m_dwPixel = GdiPixel(color); }

void cSurfaceDC::TextOutA(int x, int y, const char* text, int bytes) {
    if (!Valid() || !m_hFont || !text || bytes <= 0) return;
    const int bpp = m_lock.BytesPerPixel();
    const uint32_t pixel = m_dwPixel;
    WalkLine(m_hFont->Face(), x, y, text, bytes, m_nWidth, m_nHeight, [&](int px, int py, uint8_t) {
        uint8_t* row = m_lock.Row<uint8_t>(py) + static_cast<size_t>(px) * bpp;
        switch (bpp) {
        case 1: row[0] = static_cast<uint8_t>(pixel); break;
        case 2: *reinterpret_cast<uint16_t*>(row) = static_cast<uint16_t>(pixel); break;
        case 3:
            row[0] = static_cast<uint8_t>(pixel);
            row[1] = static_cast<uint8_t>(pixel >> 8);
            row[2] = static_cast<uint8_t>(pixel >> 16);
            break;
        default: *reinterpret_cast<uint32_t*>(row) = pixel; break;
        }
    });
}

bool cSurfaceDC::GetTextExtentPoint32A(const char* text, int bytes, SIZE* size) {
    if (!m_hFont || !size) return false;
    size->cx = text && bytes > 0 ? m_hFont->Face().Extent(text, bytes) : 0;
    size->cy = m_hFont->Face().Height();
    return true;
}

HRESULT ID3DXSprite::Begin(uint32_t) {
    m_bBegun = true;
    return D3D_OK;
}

HRESULT ID3DXSprite::End() {
    m_bBegun = false;
    return D3D_OK;
}

int ID3DXFont::DrawTextA(ID3DXSprite*, const char* text, int count, RECT* rect, uint32_t format, uint32_t color) {
    if (!text || !rect) return 0;
    const int bytes = count < 0 ? static_cast<int>(std::strlen(text)) : count;
    // Measuring comes before the device is looked up, so it works without a render target.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + m_face->Extent(text, bytes);
        rect->bottom = rect->top + m_face->Height();
        return m_face->Height();
    }
    IDirect3DSurface9* target = m_lpDevice ? m_lpDevice->CurrentRenderTarget() : nullptr;
    if (!target) return 0;
    const D3DSURFACE_DESC& d = target->Desc();
    const int bytesPerPixel = D3DFormatBytes(d.Format);
    if (bytesPerPixel != 2 && bytesPerPixel != 4) return 0;
    const uint32_t colorAlpha = color >> 24;
    const uint32_t cr = (color >> 16) & 0xFF, cg = (color >> 8) & 0xFF, cb = color & 0xFF;
    uint8_t* bits = target->Bits();
    const int pitch = target->Pitch();
    // Source-alpha blending applied to all four channels, as the device's fixed blend does.
    auto blend = [&](uint32_t dst, uint32_t a) {
        const uint32_t ia = 255 - a;
        const uint32_t da = dst >> 24, dr = (dst >> 16) & 0xFF, dg = (dst >> 8) & 0xFF, db = dst & 0xFF;
        // Alpha is weighted by itself too: a = 128 over an opaque pixel gives (16384 + 32385 +
        // 127) / 255 = 191, not 255. Adding 127 rounds to the nearest value.
        const uint32_t oa = (a * a + da * ia + 127) / 255;
        const uint32_t orr = (cr * a + dr * ia + 127) / 255;
        const uint32_t og = (cg * a + dg * ia + 127) / 255;
        const uint32_t ob = (cb * a + db * ia + 127) / 255;
        return oa << 24 | orr << 16 | og << 8 | ob;
    };
    // Only the rectangle's left and top are used; the text is cut at the target's edges.
    WalkLine(*m_face, rect->left, rect->top, text, bytes, static_cast<int>(d.Width), static_cast<int>(d.Height),
             [&](int px, int py, uint8_t c) {
                 const uint32_t a = c * colorAlpha / 255;
                 uint8_t* p = bits + static_cast<size_t>(py) * pitch + static_cast<size_t>(px) * bytesPerPixel;
                 if (bytesPerPixel == 4) {
                     uint32_t* q = reinterpret_cast<uint32_t*>(p);
                     *q = blend(*q, a);
                 } else {
                     uint16_t* q = reinterpret_cast<uint16_t*>(p);
                     *q = PackArgb16(d.Format, blend(UnpackArgb16(d.Format, *q), a));
                 }
             });
    return m_face->Height();
}

HRESULT D3DXCreateFontIndirectA(IDirect3DDevice9* device, const D3DXFONT_DESCA* desc, ID3DXFont** font) {
    if (!desc || !font) return D3DERR_INVALIDCALL;
    // The name may fill all 32 bytes with no terminator, so a 33rd byte is there to end it.
    char face[33];
    std::memcpy(face, desc->FaceName, 32);
    face[32] = '\0';
    // Width 0 keeps the face's own proportion; of the description only the name and height are
    // read.
    auto f = cFontFace::Create(face, desc->Height, 0);
    if (!f) return E_FAIL;
    *font = new ID3DXFont(device, std::move(f));
    return D3D_OK;
}

HRESULT D3DXCreateSprite(IDirect3DDevice9*, ID3DXSprite** sprite) {
    if (!sprite) return D3DERR_INVALIDCALL;
    *sprite = new ID3DXSprite();
    return D3D_OK;
}

/*
 * Draws Shift-JIS text on either back-end, Direct3D when lpDTCon is set and DirectDraw otherwise.
 * A font is created with its device objects, a work surface and optional glyph caches. DrawText
 * then walks the string in pitch-wide cells and either draws each character with the face or blits
 * its cached cell, and a-z can become pictures from a symbol sheet. A target that cannot be drawn
 * to directly gets its text composed on the work surface and then blitted with a colour key. Fonts
 * have to be created before the digit sheets, which are drawn with them, and a created font stays
 * in FontList until it is released.
 */
#include "gfx/Font.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>

#include "base/Log.h"
#include "base/StrFormat.h"
#include "base/StrUtil.h"
#include "gfx/Blit.h"
#include "gfx/DirectDraw.h"
#include "gfx/Display.h"
#include "gfx/Fill.h"
#include "gfx/Palette.h"
#include "gfx/SpriteBatch.h"

namespace {

constexpr uint32_t kSpriteFlags = D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE;  // 48
constexpr int kHalfCacheColumns = 16;
constexpr int kHalfCacheRows = 16;
constexpr int kFullCacheMaxColumns = 32;
constexpr int kD3DFullCacheMaxRows = 32;
constexpr int kDDFullCacheMaxRows = 30;
constexpr int kD3DCacheTextureSize = 1024;
// The product is cut to a whole number, so a channel of 200 gives a shadow of 80.
constexpr float kShadowFactor = 0.4f;
// DrawGlyphs compares the whole name with this one, so a font with another face keeps its brackets
// where they are.
constexpr const char* kBracketShiftFace = "ＭＳ Ｐゴシック";

// The common full-width characters every full-width cache starts with, in this order.
constexpr const char* kCommonFullGlyphs[] = {
    "０１２３４５６７８９",
    "ー～、。．！？「」（）｛｝・…※→↑↓←＋－＝○●×",
    "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ",
    "ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ",
    "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん"
    "がぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽぁぃぅぇぉっゃゅょ",
    "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン"
    "ガギグゲゴザジズゼゾダヂヅデドバビブベボヴパピプペポァィゥェォッャュョ",
    "□■☆★％＆＜＞：",
};

// A lead byte just before the terminator is no pair, so loops that step two bytes for a pair
// cannot jump over the end of the string.
bool IsPair(const char* p) {
    return IsSjisLeadByte(static_cast<unsigned char>(p[0])) && p[1] != '\0' &&
           IsSjisTrailByte(static_cast<unsigned char>(p[1]));
}

bool HasPicture(const DDSURFACEDATA* sd) {
    return sd && ((sd->lpDT && sd->lpDT->lpTexture) || (sd->lpDDS && sd->lpDDS->lpSurface));
}

// The palette entry's channels as 8-bit values (DirectDraw 16-bit palettes hold display values).
void EntryRgb(int palNum, uint32_t* r, uint32_t* g, uint32_t* b) {
    const PALETTEENTRY& e = PaletteEntries[palNum & 0xFF];
    *r = e.peRed;
    *g = e.peGreen;
    *b = e.peBlue;
    // Here the entries run from 0 to the channel's maximum, so they are stretched to 0..255: with
    // a maximum of 31, 16 becomes 16 * 255 / 31 = 131. A maximum of 0 leaves the value as it is
    // and avoids dividing by zero.
    if (!lpDTCon && g_nDDBpp == 16) {
        const PIXELFORMAT& f = PixelFormat;
        if (f.nRMax > 0) *r = *r * 255 / static_cast<uint32_t>(f.nRMax);
        if (f.nGMax > 0) *g = *g * 255 / static_cast<uint32_t>(f.nGMax);
        if (f.nBMax > 0) *b = *b * 255 / static_cast<uint32_t>(f.nBMax);
    }
}

// Each back-end context numbers its own fonts; with neither context there is no counter and Create
// leaves the id unchanged.
int* FontIdCounter() {
    if (lpDTCon) return &lpDTCon->nNextFontId;
    if (lpDDCon) return &lpDDCon->nNextFontId;
    return nullptr;
}

}  // namespace

void BuildFontTable() {
    for (int i = 0; i < FONT_COUNT; ++i) {
        static const int kHeight[FONT_COUNT] = {10, 16, 30};
        static const int kPitch[FONT_COUNT] = {10, 16, 32};
        static const int kCacheMode[FONT_COUNT] = {2, 2, 0};
        FONTTABLE& t = FontTable[i];
        t = FONTTABLE{};
        // The entry was zeroed just before and the copy stops one byte short of the array, so the
        // name always ends in a terminator.
        std::strncpy(t.szFace, "ＭＳ ゴシック", FONT_FACE_BYTES - 1);
        t.nWidth = 0;
        t.nHeight = kHeight[i];
        t.nPitch = kPitch[i];
        t.nLinePitch = kPitch[i];
        t.nPalNum = 241;
        t.bShadow = 0;
        t.nFrameSlot = 46;
        t.nFrameThickness = 1;
        t.nFramePalNum = 240;
        t.nSymbolSlot = 51;
        t.nGlyphCacheMode = kCacheMode[i];
    }
    for (DDSURFACEINFO& info : DigitSheetInfo) info.Set("", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// Looking at single bytes is enough even in Shift-JIS, because a trail byte is 0x40 or higher and
// can never be mistaken for a newline.
int LineLength(const char* text) {
    int n = 0;
    while (text[n] != '\0' && text[n] != '\n') ++n;
    return n;
}

// Create is the one caller, so a later change of the palette entry does not reach the text colour
// until the font is created again.
void cFont::ComputeColors() {
    uint32_t r, g, b;
    EntryRgb(m_nPalNum, &r, &g, &b);
    if (lpDTCon) {
        // Direct3D takes the colour as alpha, red, green, blue from the top byte down, with alpha
        // full; GDI's RGB in the other branch keeps red in the lowest byte.
        m_dwColor = 0xFF000000u | r << 16 | g << 8 | b;
        const auto shade = [](uint32_t c) { return static_cast<uint32_t>(static_cast<float>(c) * kShadowFactor); };
        m_dwShadowColor = 0xFF000000u | shade(r) << 16 | shade(g) << 8 | shade(b);
    } else {
        m_dwColor = RGB(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
        // The GDI path draws each character once and has no shadow pass, so this value is not used
        // there.
        m_dwShadowColor = 0;
    }
}

// The pointers are cleared as well as deleted, since drawing, Restore and Release decide by them
// whether a cache exists.
void cFont::DeleteCaches() {
    delete m_lpFastFont_Half;
    m_lpFastFont_Half = nullptr;
    delete m_lpFastFont_Full;
    m_lpFastFont_Full = nullptr;
}

void cFont::Create(const char* faceName, int width, int height, int pitch, int linePitch, int palNum, int shadow,
                   DDSURFACEDATA* frame, int frameThickness, int framePalNum, DDSURFACEDATA* symbols,
                   int glyphCache) {
    // Rendering the caches below calls DrawText, which takes the same lock again, so the mutex
    // must let one thread nest it.
    DDGuard guard(DDMutex());
    // Only the pointer is kept, as with the frame and symbol surfaces below: what they point to
    // has to outlive the font.
    m_lpFaceName = faceName;
    m_nCharWidth = width;
    m_nCharHeight = height;
    m_nPitch = pitch;
    m_nLinePitch = linePitch;
    m_nPalNum = palNum;
    m_bShadow = shadow;
    m_lpFrameSD = frame;
    m_nFrameThickness = frameThickness;
    m_nFramePalNum = framePalNum;
    m_lpSymbolSD = symbols;
    // The flag records only that a sheet was passed in. Whether it has a picture is tested at each
    // draw, so the picture may be loaded after the font is created.
    m_bSymbol = symbols ? 1 : 0;
    ComputeColors();

    if (lpDTCon) {
        if (m_lpD3DXFont) m_lpD3DXFont->Release();
        if (m_lpSprite) m_lpSprite->Release();
        m_lpD3DXFont = nullptr;
        m_lpSprite = nullptr;
        D3DXFONT_DESCA desc{};
        desc.Height = height;
        desc.Weight = FW_NORMAL;
        desc.CharSet = SHIFTJIS_CHARSET;
        std::strncpy(desc.FaceName, faceName ? faceName : "", sizeof(desc.FaceName));
        D3DXCreateFontIndirectA(lpDevice, &desc, &m_lpD3DXFont);
        D3DXCreateSprite(lpDevice, &m_lpSprite);
    } else {
        if (m_hFont) DeleteObject(m_hFont);
        m_hFont = CreateFontA(height, width, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, faceName);
    }

    // The work surface is as large as the back buffer and is made once; creating the font again
    // keeps it.
    if (!m_WorkSD.lpDT && !m_WorkSD.lpDDS) {
        const bool ok = DDCreateSurface(&m_WorkSD, BackBuffer.nWidth, BackBuffer.nHeight, 1, DDMEMORY_VIDEO,
                                        DTMEMORYTYPE_VIDEO_RT, 0, 0);
        // On DirectDraw every text passes through the work surface, so the program cannot go on
        // without it. Direct3D can still draw straight to render targets.
        if (!ok && !lpDTCon) {
            DebugLog("DDCreateSurface Font::Work");
            RequestClose();
            return;
        }
    }

    if (int* counter = FontIdCounter()) m_nFontId = (*counter)++;
    // A font created again stays in the list once, so a restore draws it once.
    if (std::find(FontList.begin(), FontList.end(), this) == FontList.end()) FontList.push_back(this);

    // Any value but 0 turns the caches on here; the modes are not told apart any further.
    m_bGlyphCache = glyphCache;
    if (!glyphCache) {
        DeleteCaches();
        return;
    }
    // Both values divide the surface sizes below, so a zero has to stop here.
    if (pitch == 0 || linePitch == 0) {
        DebugLog("※フォントクラスで文字間が未設定！");
        return;
    }
    DeleteCaches();
    // With 16 by 16 cells the byte value is the cell number: 'A' is 65, so it sits in row 4,
    // column 1.
    m_lpFastFont_Half = new cGlyphCache(GLYPHCACHE_HALF, pitch, linePitch, kHalfCacheColumns, kHalfCacheRows);
    int columns, rows;
    if (lpDTCon) {
        // A pitch of 16 would fit 1024 / 16 = 64 columns and is capped at 32; a pitch of 32 gives
        // exactly 32.
        columns = std::min(kD3DCacheTextureSize / pitch, kFullCacheMaxColumns);
        rows = std::min(kD3DCacheTextureSize / linePitch, kD3DFullCacheMaxRows);
    } else {
        // The cache is filled through DrawText, which composes on the work surface, so the grid
        // must not be larger than the back buffer. At 640 by 480 and a pitch of 16 this gives 32
        // columns (40 before the cap) and 30 rows.
        columns = std::min(BackBuffer.nWidth / pitch, kFullCacheMaxColumns);
        rows = std::min(BackBuffer.nHeight / linePitch, kDDFullCacheMaxRows);
    }
    m_lpFastFont_Full = new cGlyphCache(GLYPHCACHE_FULL, pitch, linePitch, columns, rows);
    RenderHalfGlyphs();
    RenderFullGlyphs(false);
}

void cFont::Release() {
    // Also run by the destructor at exit: a font released before takes no lock.
    if (!m_lpD3DXFont && !m_lpSprite && !m_hFont && !m_lpFastFont_Half && !m_lpFastFont_Full && !m_WorkSD.lpDT &&
        !m_WorkSD.lpDDS) {
        FontList.remove(this);
        return;
    }
    DDGuard guard(DDMutex());
    if (m_lpD3DXFont) m_lpD3DXFont->Release();
    if (m_lpSprite) m_lpSprite->Release();
    m_lpD3DXFont = nullptr;
    m_lpSprite = nullptr;
    if (m_hFont) DeleteObject(m_hFont);
    m_hFont = nullptr;
    DeleteCaches();
    DDReleaseSurface(&m_WorkSD);
    // The list holds plain pointers, so a font left in it after its destruction would be reached
    // through a dangling one.
    FontList.remove(this);
}

// Fills the cache by drawing one text whose line and column positions match the cells: row 0 is an
// empty line, and rows 1 to 15 hold the bytes 16 to 255.
void cFont::RenderHalfGlyphs() {
    if (!m_lpFastFont_Half) return;
    std::string text;
    for (int row = 0; row < kHalfCacheRows; ++row) {
        // Row 0 holds the control bytes: only its newline, so they are never drawn.
        if (row > 0)
            for (int col = 0; col < kHalfCacheColumns; ++col) text += static_cast<char>(row * kHalfCacheColumns + col);
        // The newline puts the next row back at column 0, whatever cells the row before it took
        // up.
        text += '\n';
    }
    DDSURFACEDATA* sd = m_lpFastFont_Half->Surface();
    DDFillRect(sd, 0, 0, sd->nWidth, sd->nHeight, 0);
    // Both flags must be off while the cache is drawn. With the cache on, DrawText would copy from
    // the very cells it should fill, and with symbols on it would leave a-z out. They are put back
    // afterwards.
    const int symbols = m_bSymbol, cache = m_bGlyphCache;
    m_bSymbol = m_bGlyphCache = 0;
    DrawText(sd, 0, 0, text.c_str(), 0);
    m_bSymbol = symbols;
    m_bGlyphCache = cache;
}

// Draws all recorded glyphs in one text. When restoring, the existing records are kept, so glyphs
// added during play return to the cells they had.
void cFont::RenderFullGlyphs(bool restoring) {
    cGlyphCache* cache = m_lpFastFont_Full;
    if (!cache) return;
    if (!restoring) {
        // The step of two relies on the literals being two-byte Shift-JIS at run time. A refused
        // Add ends only its own group.
        for (const char* group : kCommonFullGlyphs)
            for (const char* p = group; p[0] && p[1]; p += 2)
                if (!cache->Add(p)) break;
    }
    std::string text;
    int column = 0;
    // The text follows the order of the records, so record i must own column i % columns of row i
    // / columns: with 32 columns, record 33 is in row 1, column 1.
    for (const GLYPHRECORD& r : cache->Glyphs()) {
        text += r.szCode[0];
        text += r.szCode[1];
        if (++column == cache->Columns()) {
            text += '\n';
            column = 0;
        }
    }
    DDSURFACEDATA* sd = cache->Surface();
    DDFillRect(sd, 0, 0, sd->nWidth, sd->nHeight, 0);
    const int symbols = m_bSymbol, glyphCache = m_bGlyphCache;
    m_bSymbol = m_bGlyphCache = 0;
    DrawText(sd, 0, 0, text.c_str(), 0);
    m_bSymbol = symbols;
    m_bGlyphCache = glyphCache;
}

void cFont::Restore() {
    DDGuard guard(DDMutex());
    if (lpDTCon) {
        // The flag is cleared only after the redraw, and a cache that was not lost keeps its
        // contents untouched.
        if (m_lpFastFont_Half && m_lpFastFont_Half->Surface()->bLost) {
            RenderHalfGlyphs();
            m_lpFastFont_Half->Surface()->bLost = 0;
        }
        if (m_lpFastFont_Full && m_lpFastFont_Full->Surface()->bLost) {
            RenderFullGlyphs(true);
            m_lpFastFont_Full->Surface()->bLost = 0;
        }
        return;
    }
    // DirectDraw surfaces over memory keep their pixels; the lost flags are all there is to clear.
    m_WorkSD.bLost = 0;
    if (m_lpFastFont_Half) m_lpFastFont_Half->Surface()->bLost = 0;
    if (m_lpFastFont_Full) m_lpFastFont_Full->Surface()->bLost = 0;
    RenderHalfGlyphs();
    RenderFullGlyphs(true);
}

// A pair counts as one character and a trailing newline as one more line. With pitch 10 and line
// pitch 10, "ab\ncde" measures 30 by 20, and an empty text 0 by 10.
SIZE cFont::MeasureLines(const char* text) const {
    int lines = 1, widest = 0, chars = 0;
    for (const char* p = text; *p;) {
        if (*p == '\n') {
            widest = std::max(widest, chars);
            chars = 0;
            ++lines;
            ++p;
            continue;
        }
        p += IsPair(p) ? 2 : 1;
        ++chars;
    }
    widest = std::max(widest, chars);
    return SIZE{widest * m_nPitch, lines * m_nLinePitch};
}

// Widths come from the device context if there is one, else from the face of the running back-end;
// the height is always lines times line pitch, whatever height the face reports.
SIZE cFont::MeasureGdi(HDC dc, const char* text) {
    int lines = 0, widest = 0;
    const char* p = text;
    while (true) {
        const int n = LineLength(p);
        SIZE s{0, 0};
        if (dc) {
            dc->GetTextExtentPoint32A(p, n, &s);
        } else if (m_lpD3DXFont) {
            s.cx = m_lpD3DXFont->Face().Extent(p, n);
        } else if (m_hFont) {
            s.cx = m_hFont->Face().Extent(p, n);
        }
        if (s.cx > 0) widest = std::max(widest, static_cast<int>(s.cx));
        ++lines;
        if (p[n] == '\0') break;
        p += n + 1;
    }
    return SIZE{widest, lines * m_nLinePitch};
}

SIZE cFont::MeasureExtent(const char* text) {
    if (!text) return SIZE{0, 0};
    DDGuard guard(DDMutex());
    if (m_nPitch != 0) return MeasureLines(text);
    return MeasureGdi(nullptr, text);
}

// Takes no lock itself, as its callers DrawText and DrawTextBox already hold it. The surface is
// needed only for a font without a pitch on DirectDraw.
SIZE cFont::MeasureText(DDSURFACEDATA* dcSurface, const char* text) {
    if (m_nPitch != 0) return MeasureLines(text);
    if (lpDTCon || !m_hFont) return MeasureGdi(nullptr, text);
    cSurfaceDC dc(dcSurface);
    HFONT old = dc.SelectObject(m_hFont);
    const SIZE s = MeasureGdi(dc.Valid() ? &dc : nullptr, text);
    dc.SelectObject(old);
    return s;
}

void cFont::DrawTextD3D(int x, int y, const char* text, int bytes) {
    if (!m_lpD3DXFont) return;
    // The offset grows with the font: 1 for a line pitch of 16, 2 for 32, and at least 1 for the
    // small one, where 10 / 16 would give 0.
    const int d = std::max(1, m_nLinePitch / 16);
    auto draw = [&](int px, int py, uint32_t color) {
        // With DT_NOCLIP only the corner of the rectangle counts, so its empty extent cuts nothing
        // off.
        RECT rc{px, py, 0, 0};
        m_lpD3DXFont->DrawTextA(m_lpSprite, text, bytes, &rc, DT_NOCLIP, color);
    };
    // An outline takes precedence over a shadow. Both are drawn before the text itself, which then
    // covers their overlap.
    if (m_bOutline) {
        draw(x - d, y, m_dwShadowColor);
        draw(x + d, y, m_dwShadowColor);
        draw(x, y - d, m_dwShadowColor);
        draw(x, y + d, m_dwShadowColor);
    } else if (m_bShadow) {
        draw(x + d, y + d, m_dwShadowColor);
    }
    draw(x, y, m_dwColor);
}

void cFont::DrawChar(DDSURFACEDATA* target, HDC dc, int x, int y, const char* bytes, int n) {
    // With the cache on, DrawText opens no scene and sets no target, so each character drawn
    // directly has to do it here. With the cache off this is already done for the whole text.
    const bool ownScene = lpDTCon && m_bGlyphCache;
    if (ownScene) {
        if (!DDBeginScene()) return;
        DDSetRenderTarget(0, target);
        if (m_lpSprite) m_lpSprite->Begin(kSpriteFlags);
    }
    int px, py;
    if (m_bCenter) {
        int w = 0, h = 0;
        if (lpDTCon) {
            RECT rc{0, 0, 0, 0};
            // DT_CALCRECT only fills in the rectangle and draws nothing.
            if (m_lpD3DXFont) m_lpD3DXFont->DrawTextA(nullptr, bytes, n, &rc, DT_CALCRECT, m_dwColor);
            w = rc.right - rc.left;
            h = rc.bottom - rc.top;
        } else if (dc) {
            SIZE s{0, 0};
            dc->GetTextExtentPoint32A(bytes, n, &s);
            w = s.cx;
            h = s.cy;
        }
        // Half the cell minus half the glyph: a glyph 8 wide in a cell of 16 starts 4 to the
        // right.
        px = x + (m_nPitch >> 1) - (w >> 1);
        py = y + (m_nLinePitch >> 1) - (h >> 1);
    } else if (n == 1) {
        // Half-width characters get a fixed nudge instead of a measurement: pitches of 16 move
        // them by 2 and 0, pitches of 32 by 4 and 1, and pitches of 10 by 1 and -1.
        px = x + (m_nPitch >> 3);
        py = y + (m_nLinePitch >> 4) - 1;
    } else {
        px = x;
        py = y;
    }
    if (lpDTCon) {
        DrawTextD3D(px, py, bytes, n);
    } else if (dc) {
        dc->TextOutA(px, py, bytes, n);
    }
    if (ownScene) {
        // The sprite submits its collected characters in End, so this has to come before the
        // target is switched back.
        if (m_lpSprite) m_lpSprite->End();
        DDRestoreRenderTarget();
    }
}

void cFont::DrawNewFullGlyph(const GLYPHRECORD& r, const char* bytes) {
    DDSURFACEDATA* sd = m_lpFastFont_Full->Surface();
    if (lpDTCon) {
        if (!DDBeginScene()) return;
        DDSetRenderTarget(0, sd);
        if (m_lpSprite) m_lpSprite->Begin(kSpriteFlags);
        DrawChar(sd, nullptr, r.nX, r.nY, bytes, 2);
        if (m_lpSprite) m_lpSprite->End();
        DDRestoreRenderTarget();
        return;
    }
    // An 8-bit device context draws the nearest colour of the display palette, which a fade
    // darkens (fades start from PaletteBackup): the text colour's entry shows its unfaded colour
    // while the glyph is drawn, or the cache would keep the glyph in a faded colour for good.
    const bool paletted = g_nDDBpp == 8 && lpDDPalette;
    const int n = m_nPalNum & 0xFF;
    PALETTEENTRY shown{};
    if (paletted) {
        lpDDPalette->GetEntries(n, 1, &shown);
        lpDDPalette->SetEntries(n, 1, &PaletteBackup[n]);
    }
    {
        cSurfaceDC dc(sd);
        HFONT old = dc.SelectObject(m_hFont);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(m_dwColor);
        if (dc.Valid()) DrawChar(sd, &dc, r.nX, r.nY, bytes, 2);
        dc.SelectObject(old);
    }
    // The display gets its faded entry back only after the glyph is drawn and the device context
    // is closed.
    if (paletted) lpDDPalette->SetEntries(n, 1, &shown);
}

// Works with two destinations at once: characters drawn with the face go to target at x, y, while
// cached cells go to cacheDst at cacheX, cacheY. When target is the work surface, the cells
// therefore skip it and land on the final surface directly.
void cFont::DrawGlyphs(DDSURFACEDATA* target, HDC dc, int x, int y, DDSURFACEDATA* cacheDst, int cacheX, int cacheY,
                       const char* text, int symbols) {
    if (lpDTCon) DDBeginSpriteBatch(1);
    // Without a pitch there is no grid: each line goes to the face whole, with neither caches nor
    // symbol gaps.
    if (m_nPitch == 0) {
        int k = 0;
        for (const char* p = text;; ++k) {
            const int n = LineLength(p);
            if (lpDTCon) {
                DrawTextD3D(x, y + k * m_nLinePitch, p, n);
            } else if (dc) {
                dc->TextOutA(x, y + k * m_nLinePitch, p, n);
            }
            if (p[n] == '\0') break;
            p += n + 1;
        }
        if (lpDTCon) DDFlushSpriteBatch();
        return;
    }
    const bool useCache = m_bGlyphCache && cacheDst && m_lpFastFont_Half && m_lpFastFont_Full;
    const bool shiftFace = !m_bCenter && m_lpFaceName && std::strcmp(m_lpFaceName, kBracketShiftFace) == 0;
    const bool symbolSheet = symbols && HasPicture(m_lpSymbolSD);
    int cx = 0, cy = 0;
    for (const char* p = text; *p;) {
        if (IsPair(p)) {
            const auto lead = static_cast<unsigned char>(p[0]), trail = static_cast<unsigned char>(p[1]);
            if (!(lead == 0x81 && trail == 0x40)) {  // the full-width space draws nothing
                // （ ） ｛ ｝
                const bool bracket = lead == 0x81 && (trail == 0x69 || trail == 0x6A || trail == 0x6F || trail == 0x70);
                // With a pitch of 16 a bracket moves 4 to the right; the advance stays one full
                // cell.
                const int s = shiftFace && bracket ? m_nPitch >> 2 : 0;
                if (useCache) {
                    // A glyph not yet cached is added, drawn into its new cell and then blitted
                    // from there, which relies on Add putting the new record last. If Add refuses,
                    // the character is drawn directly on target, so the text stays complete with a
                    // full cache.
                    if (!m_lpFastFont_Full->DrawCached(cacheDst, cacheX + cx, cacheY + cy, p)) {
                        if (m_lpFastFont_Full->Add(p)) {
                            DrawNewFullGlyph(m_lpFastFont_Full->Glyphs().back(), p);
                            m_lpFastFont_Full->DrawCached(cacheDst, cacheX + cx, cacheY + cy, p);
                        } else {
                            DrawChar(target, dc, x + cx, y + cy, p, 2);
                        }
                    }
                } else {
                    DrawChar(target, dc, x + cx + s, y + cy, p, 2);
                }
            }
            cx += m_nPitch;
            p += 2;
            continue;
        }
        const auto c = static_cast<unsigned char>(*p);
        // Letters that have a symbol picture are left blank but still take their cell, so
        // DrawSymbols finds the gap at the same place.
        if (c == ' ' || (symbolSheet && c >= 'a' && c <= 'z')) {
            cx += m_nPitch;
        } else if (c == '\n') {
            cy += m_nLinePitch;
            cx = 0;
        } else {
            const int s = shiftFace && (c == '(' || c == ')' || c == '{' || c == '}') ? m_nPitch >> 2 : 0;
            if (useCache) {
                m_lpFastFont_Half->DrawCode(cacheDst, cacheX + cx, cacheY + cy, c);
            } else {
                DrawChar(target, dc, x + cx + s, y + cy, p, 1);
            }
            cx += m_nPitch;
        }
        ++p;
    }
    // The batched cells must be out before the caller changes the render target or blits the work
    // surface.
    if (lpDTCon) DDFlushSpriteBatch();
}

// Walks the text a second time with the same advances as DrawGlyphs; a change to the cell rules in
// one has to be made in the other.
void cFont::DrawSymbols(DDSURFACEDATA* dst, int x, int y, const char* text) {
    if (!m_bSymbol || !HasPicture(m_lpSymbolSD) || m_nPitch == 0) return;
    DDBeginSpriteBatch(0);
    int cx = 0, cy = 0;
    for (const char* p = text; *p;) {
        if (IsPair(p)) {
            cx += m_nPitch;
            p += 2;
            continue;
        }
        const auto c = static_cast<unsigned char>(*p++);
        if (c >= 'a' && c <= 'z') {
            // The sheet is one row of cells from a to z: with a pitch of 16, 'c' is read from x =
            // 2 * 16 = 32.
            DDBltFast(dst, x + cx, y + cy, m_nPitch, m_nLinePitch, m_lpSymbolSD, (c - 'a') * m_nPitch, 0,
                      DDBLT_FLAG_KEY);
            cx += m_nPitch;
        } else if (c == '\n') {
            cy += m_nLinePitch;
            cx = 0;
        } else {
            cx += m_nPitch;
        }
    }
    DDFlushSpriteBatch();
}

// Returns 1 once the text was drawn, and 0 for a missing surface or text or when the scene cannot
// be opened.
int cFont::DrawText(DDSURFACEDATA* dst, int x, int y, const char* text, int noSymbols) {
    if (!dst || !text) return 0;
    DDGuard guard(DDMutex());
    const int symbols = noSymbols ? 0 : m_bSymbol;
    const bool cacheOn = m_bGlyphCache != 0;
    if (lpDTCon) {
        // Both calls may replace dst, so they have to run before its memory type is tested.
        DDResolveAlias(&dst);
        DDRedirectBackBuffer(&dst);
        if (dst->lpDT && dst->lpDT->nMemoryType == DTMEMORYTYPE_VIDEO_RT) {
            if (!cacheOn) {
                if (!DDBeginScene()) return 0;
                DDSetRenderTarget(0, dst);
                if (m_lpSprite) m_lpSprite->Begin(kSpriteFlags);
            }
            DrawGlyphs(dst, nullptr, x, y, dst, x, y, text, symbols);
            if (!cacheOn && m_lpSprite) m_lpSprite->End();
            DrawSymbols(dst, x, y, text);
            if (!cacheOn) DDRestoreRenderTarget();
            return 1;
        }
        // This destination is not a video render target, so the text is composed on the work
        // surface at 0, 0 and then blitted to x, y.
        const SIZE s = MeasureText(&m_WorkSD, text);
        DDFillRect(&m_WorkSD, 0, 0, s.cx, s.cy, 0);
        if (!cacheOn) {
            if (!DDBeginScene()) return 0;
            DDSetRenderTarget(0, &m_WorkSD);
            if (m_lpSprite) m_lpSprite->Begin(kSpriteFlags);
        }
        DrawGlyphs(&m_WorkSD, nullptr, 0, 0, dst, x, y, text, symbols);
        if (!cacheOn && m_lpSprite) m_lpSprite->End();
        DrawSymbols(&m_WorkSD, 0, 0, text);
        if (!cacheOn) DDRestoreRenderTarget();
        // Only the measured area was cleared and drawn: older texts elsewhere on the work surface stay out.
        DDBltFast(dst, x, y, s.cx, s.cy, &m_WorkSD, 0, 0, DDBLT_FLAG_KEY);
        return 1;
    }
    const SIZE s = MeasureText(&m_WorkSD, text);
    DDFillRect(&m_WorkSD, 0, 0, s.cx, s.cy, 0);
    {
        cSurfaceDC dc(&m_WorkSD);
        HFONT old = dc.SelectObject(m_hFont);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(m_dwColor);
        DrawGlyphs(&m_WorkSD, dc.Valid() ? &dc : nullptr, 0, 0, dst, x, y, text, symbols);
        dc.SelectObject(old);
    }
    DDBltFast(dst, x, y, s.cx, s.cy, &m_WorkSD, 0, 0, DDBLT_FLAG_KEY);
    // The pictures go straight onto the destination, after the blit, into the gaps the text left.
    DrawSymbols(dst, x, y, text);
    return 1;
}

// Each axis is centred on its own. A box 200 wide on a frame picture 640 wide gets x = 320 - 100 =
// 220; without a frame picture the size counts as 0 and x becomes -100.
void cFont::ResolveCentre(int* x, int* y, int width, int height) const {
    const int frameWidth = m_lpFrameSD ? m_lpFrameSD->nWidth : 0;
    const int frameHeight = m_lpFrameSD ? m_lpFrameSD->nHeight : 0;
    if (*x == FONT_CENTER) *x = (frameWidth >> 1) - (width >> 1);
    if (*y == FONT_CENTER) *y = (frameHeight >> 1) - (height >> 1);
}

void cFont::DrawWindow(DDSURFACEDATA* dst, int x, int y, int width, int height) {
    DDGuard guard(DDMutex());
    ResolveCentre(&x, &y, width, height);
    DDBltFramed(dst, x, y, width, height, m_lpFrameSD, m_nFrameThickness, static_cast<uint32_t>(m_nFramePalNum));
}

// Draws the border alone, without the frame picture. The same position and size as for DrawWindow
// give the same centred place.
void cFont::DrawWindowFrame(DDSURFACEDATA* dst, int x, int y, int width, int height) {
    DDGuard guard(DDMutex());
    ResolveCentre(&x, &y, width, height);
    DDFrameRectOutset(dst, x, y, width, height, m_nFrameThickness, static_cast<uint32_t>(m_nFramePalNum));
}

void cFont::DrawTextBox(DDSURFACEDATA* dst, int x, int y, int width, int height, const char* text, int margin) {
    if (!text) return;
    DDGuard guard(DDMutex());
    // A zero width or height means fit to the text; the margin is added on the left side only.
    if (width == 0 || height == 0) {
        const SIZE s = MeasureText(dst, text);
        if (width == 0) width = margin + s.cx;
        if (height == 0) height = s.cy;
    }
    // Centring needs the final size, so it has to follow the measuring above.
    ResolveCentre(&x, &y, width, height);
    DDBltFast(dst, x, y, width, height, m_lpFrameSD, 0, 0, DDBLT_FLAG_KEY);
    DrawText(dst, x + margin, y, text, 0);
    const int t = m_nFrameThickness;
    // The frame lies outside the box: with thickness 1, a box of 100 by 16 at 10, 10 gets a frame
    // of 102 by 18 at 9, 9.
    DDFrameRect(dst, x - t, y - t, width + 2 * t, height + 2 * t, t, static_cast<uint32_t>(m_nFramePalNum));
}

// The table must be filled before this call and stay in place afterwards, because each font keeps
// a pointer to the face name in its entry.
int InitFonts(cFont* fonts, FONTTABLE* table, int count) {
    for (int i = 0; i < count; ++i) {
        const FONTTABLE& t = table[i];
        fonts[i].Create(t.szFace, t.nWidth, t.nHeight, t.nPitch, t.nLinePitch, t.nPalNum, t.bShadow,
                        &SurfaceSlots[t.nFrameSlot], t.nFrameThickness, t.nFramePalNum, &SurfaceSlots[t.nSymbolSlot],
                        t.nGlyphCacheMode);
    }
    return 1;
}

void DrawDigitSheet(DDSURFACEDATA* sheet, cFont* font) {
    if (!sheet || !font) return;
    DDFillRect(sheet, 0, 0, sheet->nWidth, sheet->nHeight, 0);
    // One cell per digit puts digit d at d * pitch, so with a pitch of 16 the 7 starts at x = 112.
    font->DrawText(sheet, 0, 0, "0123456789", 0);
}

// Sheet, info, table entry and font belong together by index, and the fonts must already be
// created. A pitch of 32 gives a sheet 320 wide.
int InitDigitSheets(DDSURFACEDATA* sheets, DDSURFACEINFO* info, int count, cFont* fonts, FONTTABLE* table) {
    for (int i = 0; i < count; ++i) {
        DDCreateSurface(&sheets[i], 10 * table[i].nPitch, table[i].nLinePitch, info[i].nColorKey, info[i].nDDMemory,
                        info[i].nD3DMemory, info[i].bAlias, 0);
        DrawDigitSheet(&sheets[i], &fonts[i]);
    }
    return 1;
}

int DrawTextF(cFont* font, DDSURFACEDATA* dst, int x, int y, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The length is bounded by DRAWTEXTF_BUFFER, and the text is formatted even when the font
    // turns out to be null, which then returns 0.
    const std::string text = FormatBounded(DRAWTEXTF_BUFFER, format, args);
    va_end(args);
    return font ? font->DrawText(dst, x, y, text.c_str(), 0) : 0;
}

void DrawTextBoxF(cFont* font, DDSURFACEDATA* dst, int x, int y, int width, int height, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatBounded(DRAWTEXTBOXF_BUFFER, format, args);
    va_end(args);
    // The margin is fixed at 0 here, so the text starts at the left edge of the box.
    if (font) font->DrawTextBox(dst, x, y, width, height, text.c_str(), 0);
}

/*
 * Fills rectangles and builds frames, circles, pixels and sheet-drawn text out of small fills and
 * blits. Palette numbers are turned into colours first, then lpDTCon picks FillD3D or FillDD.
 * FillD3D draws a quad, clears, writes locked memory, or queues the rectangle while a batch is on;
 * the queue is one shared object that DDBeginRectBatch opens and DDFlushRectBatch draws and
 * closes. Public functions take the DDMutex guard and call one another while holding it, so the
 * mutex has to let the same thread in again.
 */
#include "gfx/Fill.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "base/Log.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Palette.h"
#include "gfx/SpriteBatch.h"

namespace {

// A fill as FillD3D leaves it: destination already resolved, rectangle already clipped. Only the
// pointer is kept, so the surface must live until the flush.
struct RectRecord {
    DDSURFACEDATA* lpDst;
    int x, y, w, h;
    uint32_t dwColor;
};

// Records stay in call order, since a later rectangle has to cover an earlier one.
struct RectBatch {
    bool bOn = false;
    std::vector<RectRecord> records;
};

RectBatch& TheRectBatch() {
    static RectBatch batch;
    return batch;
}

// Cuts a rectangle at the four edges of the logical surface; false when nothing is left.
bool ClipToSurface(const DDSURFACEDATA* sd, int& x, int& y, int& w, int& h) {
    // 64 bits keep x + w from overflowing. A rectangle at x -5 with width 20 becomes x 0, width
    // 15; a zero or negative size ends up with r <= l or b <= t and is refused, leaving the
    // arguments untouched.
    int64_t l = x, t = y, r = int64_t(x) + w, b = int64_t(y) + h;
    l = std::max<int64_t>(l, 0);
    t = std::max<int64_t>(t, 0);
    r = std::min<int64_t>(r, sd->nWidth);
    b = std::min<int64_t>(b, sd->nHeight);
    if (r <= l || b <= t) return false;
    x = static_cast<int>(l);
    y = static_cast<int>(t);
    w = static_cast<int>(r - l);
    h = static_cast<int>(b - t);
    return true;
}

// A solid quad in the stage setup the fills use: colour and alpha taken from arg2.
void DrawSolid(int x, int y, int w, int h, uint32_t color, uint32_t arg2, uint32_t alphaOp) {
    // The colour goes out both as texture factor and as the quad's diffuse value, so arg2 may name
    // either. The stage states are not put back here.
    lpDevice->SetRenderState(D3DRS_TEXTUREFACTOR, color);
    lpDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    lpDevice->SetTextureStageState(0, D3DTSS_COLORARG2, arg2);
    lpDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp);
    lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, arg2);
    DTDrawRect(lpDevice, nullptr, x, y, w, h, 0, 0, w, h, color);
}

// The locked fill of a texture that is no render target.
void FillLocked(DDSURFACEDATA* dst, int x, int y, int w, int h, uint32_t color) {
    // Writes straight to memory with no bounds check, so the rectangle must have been through
    // ClipToSurface.
    cSurfaceLock lock(dst, g_nDDBpp);
    if (!lock.IsLocked()) {
        DebugLog("Lock 失敗！");
        return;
    }
    if (lock.BytesPerPixel() == 4) {
        for (int row = y; row < y + h; ++row) std::fill_n(lock.Row<uint32_t>(row) + x, w, color);
        return;
    }
    if (lock.BytesPerPixel() != 2) return;
    // The full-screen back buffer can have a 16-bit layout of its own.
    const PIXELFORMAT& f = DDIsFullScreenBackBuffer(dst) ? BackPixelFormat : PixelFormat;
    // Scales 0..255 down to the channel's range: 128 with max 31 gives 15. A channel with max 0
    // adds nothing.
    auto channel = [](uint32_t v, int max, int shift) { return (v * static_cast<uint32_t>(max) / 255) << shift; };
    const uint16_t v = static_cast<uint16_t>(
        channel((color >> 16) & 255, f.nRMax, f.nRShift) | channel((color >> 8) & 255, f.nGMax, f.nGShift) |
        channel(color & 255, f.nBMax, f.nBShift) | channel(color >> 24, f.nAMax, f.nAShift));
    for (int row = y; row < y + h; ++row) std::fill_n(lock.Row<uint16_t>(row) + x, w, v);
}

void FillD3D(DDSURFACEDATA* dst, int x, int y, int w, int h, uint32_t color) {
    // Both calls may swap dst for another surface, so they come before the checks and before
    // clipping to its size.
    DDResolveAlias(&dst);
    DDRedirectBackBuffer(&dst);
    if (!dst->lpDT || !dst->lpDT->lpSurface || !lpDevice) return;
    if (!ClipToSurface(dst, x, y, w, h)) return;
    // Locked fills and the clear below run at once even while a batch is on, so they land ahead of
    // records still waiting.
    if (!dst->lpDT->bRenderTarget) {
        FillLocked(dst, x, y, w, h, color);
        return;
    }
    // Filling with the key colour means making the area transparent, so the pixels are set to 0,
    // alpha included.
    if (dst->lpDT->bColorKey && (g_nDDBpp == 16 || g_nDDBpp == 32) && color == lpDTCon->dwTransmitClear) {
        // A blended quad of alpha 0 would leave the rectangle as it was.
        if (!DDBeginScene() || !DDSetRenderTarget(0, dst)) return;
        const RECT r{x, y, x + w, y + h};
        lpDevice->Clear(1, &r, D3DCLEAR_TARGET, 0, 1.0f, 0);
        DDRestoreRenderTarget();
        return;
    }
    RectBatch& batch = TheRectBatch();
    if (batch.bOn) {
        batch.records.push_back({dst, x, y, w, h, color});
        return;
    }
    if (!DDBeginScene() || !DDSetRenderTarget(0, dst)) return;
    DrawSolid(x, y, w, h, color, D3DTA_TFACTOR, D3DTOP_SELECTARG2);
    DDRestoreRenderTarget();
}

void FillDD(DDSURFACEDATA* dst, int x, int y, int w, int h, uint32_t value) {
    if (!dst || !dst->lpDDS || !dst->lpDDS->lpSurface) return;
    if (!ClipToSurface(dst, x, y, w, h)) return;
    // The value reaches SDL unchanged, so it must already be a pixel in the surface's own format.
    SDL_Rect r{x, y, w, h};
    SDL_FillRect(dst->lpDDS->lpSurface, &r, value);
}

}  // namespace

void DDFillRect(DDSURFACEDATA* dst, int x, int y, int w, int h, uint32_t palNum) {
    DDGuard guard(DDMutex());
    if (!dst) return;
    // PalNumToRGB logs a number past the palette and gives colour 0.
    const uint32_t color = PalNumToRGB(palNum);
    if (lpDTCon) DDFillRectColor(dst, x, y, w, h, color);
    else FillDD(dst, x, y, w, h, color);
}

void DDClear(DDSURFACEDATA* dst, uint32_t palNum) {
    if (dst) DDFillRect(dst, 0, 0, dst->nWidth, dst->nHeight, palNum);
}

void DDFillRectColor(DDSURFACEDATA* dst, int x, int y, int w, int h, uint32_t color) {
    DDGuard guard(DDMutex());
    if (!dst) return;
    if (lpDTCon) FillD3D(dst, x, y, w, h, color);
    else FillDD(dst, x, y, w, h, color);
}

void DDClearColor(DDSURFACEDATA* dst, uint32_t color) {
    if (dst) DDFillRectColor(dst, 0, 0, dst->nWidth, dst->nHeight, color);
}

// Batches do not nest: opening one drops the records still waiting, and DDFrameRect opens and
// flushes its own. Without lpDTCon nothing is queued and fills are drawn directly.
void DDBeginRectBatch() {
    DDGuard guard(DDMutex());
    if (!lpDTCon) return;
    RectBatch& batch = TheRectBatch();
    batch.bOn = true;
    batch.records.clear();
}

void DDFlushRectBatch() {
    DDGuard guard(DDMutex());
    RectBatch& batch = TheRectBatch();
    // With no device the records cannot be drawn, so they are dropped and the batch is switched
    // off.
    if (!lpDTCon || !lpDevice) {
        batch = RectBatch{};
        return;
    }
    // The queue is emptied and switched off before drawing, so the shared batch is ready for new
    // use whatever happens below.
    const std::vector<RectRecord> records = std::move(batch.records);
    batch.records.clear();
    batch.bOn = false;
    for (size_t first = 0; first < records.size();) {
        // Only neighbouring records with the same destination share one target switch.
        // Destinations A, A, B, A make three groups, which keeps the drawing order. A group whose
        // target cannot be set is skipped.
        size_t last = first + 1;
        while (last < records.size() && records[last].lpDst == records[first].lpDst) ++last;
        if (DDBeginScene() && DDSetRenderTarget(0, records[first].lpDst)) {
            lpDevice->SetTexture(0, WorkSD.lpDT ? WorkSD.lpDT->lpTexture : nullptr);
            for (size_t i = first; i < last; ++i) {
                const RectRecord& r = records[i];
                DrawSolid(r.x, r.y, r.w, r.h, r.dwColor, D3DTA_DIFFUSE, D3DTOP_DISABLE);
            }
            DDRestoreRenderTarget();
        }
        first = last;
    }
}

bool DDRectBatchOn() { return TheRectBatch().bOn; }

// The four bars lie inside the rectangle and overlap at its corners. With x 10, w 100 and
// thickness 3, the right bar starts at 107 and ends on the last column, 109.
void DDFrameRect(DDSURFACEDATA* dst, int x, int y, int w, int h, int thickness, uint32_t palNum) {
    DDGuard guard(DDMutex());
    const int t = thickness;
    DDBeginRectBatch();
    DDFillRect(dst, x, y, w, t, palNum);
    DDFillRect(dst, x, y + h - t, w, t, palNum);
    DDFillRect(dst, x, y, t, h, palNum);
    DDFillRect(dst, x + w - t, y, t, h, palNum);
    DDFlushRectBatch();
}

// Grows the rectangle so that the frame lies just outside it: 100 by 50 at 10,10 with thickness 2
// becomes 104 by 54 at 8,8, and the inside stays uncovered.
void DDFrameRectOutset(DDSURFACEDATA* dst, int x, int y, int w, int h, int thickness, uint32_t palNum) {
    DDFrameRect(dst, x - thickness, y - thickness, w + 2 * thickness, h + 2 * thickness, thickness, palNum);
}

void DDBltFramed(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int thickness, uint32_t palNum) {
    DDGuard guard(DDMutex());
    DDBltFast(dst, x, y, w, h, src, 0, 0, 1);
    DDFrameRectOutset(dst, x, y, w, h, thickness, palNum);
}

// Takes the digits off lowest first and draws them in reverse from a sheet row holding 0 to 9 side
// by side. Missing digits leave a gap, not zeros: 42 with minDigits 5 and 8-pixel cells starts 24
// pixels in, or 12 when centred.
void DDDrawNumber(DDSURFACEDATA* dst, int x, int y, int cellWidth, int cellHeight, DDSURFACEDATA* sheet, int sheetX,
                  int sheetY, int flags, int number, int minDigits, int centre) {
    DDGuard guard(DDMutex());
    // The sheet has no minus sign: a negative number shows as 0.
    const uint32_t value = number < 0 ? 0u : static_cast<uint32_t>(number);
    int digits[DD_NUMBER_MAX_DIGITS];
    int count = 0;
    uint32_t v = value;
    // Runs at least once so that 0 still gives a digit; the count limit keeps the array in bounds.
    do {
        digits[count++] = static_cast<int>(v % 10);
        v /= 10;
    } while (v != 0 && count < DD_NUMBER_MAX_DIGITS);
    int px = x;
    if (count < minDigits) {
        const int pad = cellWidth * (minDigits - count);
        px += centre ? pad / 2 : pad;
    }
    for (int i = count - 1; i >= 0; --i) {
        DDBltFast(dst, px, y, cellWidth, cellHeight, sheet, sheetX + cellWidth * digits[i], sheetY, flags);
        px += cellWidth;
    }
}

void DDDrawAsciiText(DDSURFACEDATA* dst, int x, int y, int cellWidth, int cellHeight, DDSURFACEDATA* sheet,
                     const char* text) {
    DDGuard guard(DDMutex());
    if (!text) return;
    DDBeginSpriteBatch(0);
    int offset = 0, py = y;
    // Read as unsigned, or bytes from 0x80 up would be negative and miss the ranges below.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const int c = *p;
        if (c == 0x0A) {
            py += cellHeight;
            offset = 0;
            continue;
        }
        // The sheet has 16 cells a row: the low four bits pick the column, the high four the row.
        const int col = c & 0x0F;
        int row = (c >> 4) & 0x0F;
        // These two ranges sit elsewhere on the sheet: 0xA6 to 0xBF in rows 0 and 1, 0xC0 to 0xDD
        // in rows 8 and 9. So 0xB1 is column 1 of row 1.
        if (c >= 0xA6 && c <= 0xBF) row -= 10;
        else if (c >= 0xC0 && c <= 0xDD) row -= 4;
        DDBltFast(dst, x + offset, py, cellWidth, cellHeight, sheet, col * cellWidth, row * cellHeight, 1);
        offset += cellWidth;
        // Counted from x: with g_nDDWidth 640 and 8-pixel cells, a line wraps after 80 characters.
        if (offset >= g_nDDWidth) {
            offset = 0;
            py += cellHeight;
        }
    }
    DDFlushSpriteBatch();
}

void DDDrawAsciiTextF(DDSURFACEDATA* dst, int x, int y, int cellWidth, int cellHeight, DDSURFACEDATA* sheet,
                      const char* format, ...) {
    if (!format) return;
    char buffer[DD_ASCII_TEXT_BUFFER];
    va_list args;
    va_start(args, format);
    // Text longer than the buffer is cut off, still with its closing zero.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    DDDrawAsciiText(dst, x, y, cellWidth, cellHeight, sheet, buffer);
}

// Walks one eighth of the circle with integers only and mirrors each point into the other seven.
// Radius 3 steps through 0,3 then 1,3 then 2,2. With lpDTCon each point is a fill of its own,
// which an open rectangle batch can gather.
void DDCircle(DDSURFACEDATA* dst, int cx, int cy, int radius, uint32_t palNum) {
    DDGuard guard(DDMutex());
    if (!dst || radius < 1) return;
    const uint32_t color = lpDTCon ? 0 : PalNumToRGB(palNum);
    auto point = [&](int px, int py) {
        if (lpDTCon) {
            DDFillRect(dst, px, py, 1, 1, palNum);
        } else if (px >= 0 && py >= 0 && px < dst->nWidth && py < dst->nHeight) {
            FillDD(dst, px, py, 1, 1, color);
        }
    };
    int x = 0, y = radius, d = 3 - 2 * radius;
    while (x <= y) {
        point(cx + x, cy + y);
        point(cx - x, cy + y);
        point(cx + x, cy - y);
        point(cx - x, cy - y);
        point(cx + y, cy + x);
        point(cx - y, cy + x);
        point(cx + y, cy - x);
        point(cx - y, cy - x);
        // The sign of d tells whether the next point stays at the same y or moves one in.
        if (d < 0) {
            d += 4 * x + 6;
        } else {
            d += 4 * (x - y) + 10;
            --y;
        }
        ++x;
    }
}

void DDPutPixel(DDSURFACEDATA* dst, int x, int y, uint32_t palNum) {
    DDGuard guard(DDMutex());
    // Points off the surface leave before the palette lookup.
    if (!dst || x < 0 || y < 0 || x >= dst->nWidth || y >= dst->nHeight) return;
    if (lpDTCon) DDFillRect(dst, x, y, 1, 1, palNum);
    else FillDD(dst, x, y, 1, 1, PalNumToRGB(palNum));
}

// Compares addresses, so a surface that FillD3D was redirected to does not count as the back
// buffer and gets PixelFormat in FillLocked.
bool DDIsFullScreenBackBuffer(const DDSURFACEDATA* sd) { return sd == &BackBuffer && g_nDDWindowMode == 0; }

/*
 * Runs screen fades as an angle moving between 0 and 90 degrees, and cuts pictures into strips or
 * quarters for transitions. DDFadeOut and DDFadeIn draw the current angle first and move it
 * afterwards. With lpDTCon set they go through DrawFadeQuad; otherwise FadeDD blends the palette
 * at 8 bits, or has DDFade_UnPal blend a saved copy of the screen. The angles are shared
 * file-wide, one per direction and drawing path, so two fades of the same kind cannot run side by
 * side. The transition blits keep no state here and work out their offsets from their arguments.
 */
#include "gfx/Fade.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "base/Log.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Palette.h"
#include "gfx/SpriteBatch.h"

namespace {

// 90 is the full picture, 0 the full fade colour; kept from call to call for the whole run.
double g_fadeOutD3D = 90, g_fadeOutDD = 90, g_fadeInD3D = 0, g_fadeInDD = 0;

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Copied byte for byte into the vertex buffer, so field order and size are fixed: seven fields of
// 4 bytes, 28 in all.
struct Vertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(Vertex) == DT_VERTEX_SIZE);

// Draws black at the angle's alpha over the whole (redirected) back buffer. 0 when the scene or
// render target could not be had.
int DrawFadeQuad(double angle) {
    // The sine eases the fade: angle 90 gives s 255 and alpha 0, angle 30 gives 127 and 128, angle
    // 0 gives alpha 255, which hides the picture.
    const int s = static_cast<int>(255.0 * std::sin(Radians(angle)));
    const uint32_t alpha = static_cast<uint32_t>(255 - s);
    DDSURFACEDATA* target = &BackBuffer;
    // May point target at another surface, so its sizes and vertex buffer are read only
    // afterwards.
    DDRedirectBackBuffer(&target);
    const int w = target->nWidth, h = target->nHeight;
    const float tu = target->nTexWidth ? static_cast<float>(w) / target->nTexWidth : 0.f;
    const float tv = target->nTexHeight ? static_cast<float>(h) / target->nTexHeight : 0.f;
    // Only the alpha bits are set. The colour bits stay 0, so the red, green and blue given to the
    // fades have no effect on this path.
    const uint32_t diffuse = alpha << 24;
    bool drawable = true;
    if (target->lpDT && target->lpDT->lpVertexBuffer) {
        void* data = nullptr;
        IDirect3DVertexBuffer9* vb = target->lpDT->lpVertexBuffer;
        if (Failed(vb->Lock(0, DT_QUAD_VERTICES * DT_VERTEX_SIZE, &data, 0)) || !data) {
            drawable = false;
        } else {
            // Direct3D 9 puts pixel centres on whole coordinates; moving the corners by half a
            // pixel lines texels up with pixels.
            const float l = -0.5f, t = -0.5f, r = w - 0.5f, b = h - 0.5f;
            const Vertex quad[4] = {{l, t, 0, 1, diffuse, 0, 0},
                                    {l, b, 0, 1, diffuse, 0, tv},
                                    {r, t, 0, 1, diffuse, tu, 0},
                                    {r, b, 0, 1, diffuse, tu, tv}};
            std::memcpy(data, quad, sizeof(quad));
            vb->Unlock();
        }
    }
    // A failed lock skips the drawing but returns 1, so the caller's angle moves on. The 0
    // returned below makes the caller stay at the same angle and try again on its next call.
    if (!drawable) return 1;
    if (!DDBeginScene()) return 0;
    if (!DDSetRenderTarget(0, target)) return 0;
    // Stage 0 must take colour and alpha from the diffuse value alone. The old setup is kept and
    // put back, or later draws would inherit this one.
    const uint32_t saved[4] = {lpDevice->GetTextureStageState(0, D3DTSS_COLOROP),
                               lpDevice->GetTextureStageState(0, D3DTSS_COLORARG2),
                               lpDevice->GetTextureStageState(0, D3DTSS_ALPHAOP),
                               lpDevice->GetTextureStageState(0, D3DTSS_ALPHAARG2)};
    lpDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    lpDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    lpDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    DTDrawRect(lpDevice, nullptr, 0, 0, w, h, 0, 0, w, h, diffuse);
    lpDevice->SetTextureStageState(0, D3DTSS_COLOROP, saved[0]);
    lpDevice->SetTextureStageState(0, D3DTSS_COLORARG2, saved[1]);
    lpDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, saved[2]);
    lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, saved[3]);
    DDRestoreRenderTarget();
    return 1;
}

void FadeDD(PALETTEENTRY* dst, int first, int last, int red, int green, int blue, const PALETTEENTRY* src,
            double angle) {
    // Full weight is 256 rather than 255 because DDFade_UnPal divides by shifting 8 bits: angle 90
    // gives 256, angle 0 gives 0.
    const int f = static_cast<int>(256.0 * std::sin(Radians(angle)));
    if (g_nDDBpp == 8) {
        DDBlendPalette(dst, first, last, f, static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                       static_cast<uint8_t>(blue), src);
        // SetEntries takes a start and a count, so entries 10 to 19 are passed as 10 and 10. The
        // checks keep the range within the 256 palette entries.
        if (lpDDPalette && dst && first >= 0 && last < 256 && first <= last)
            lpDDPalette->SetEntries(first, last - first + 1, dst + first);
        return;
    }
    // Reads the saved copy rather than the back buffer, so each step blends the untouched picture
    // and the steps do not pile up.
    DDFade_UnPal(&BackBuffer, f, red, green, blue, &ScreenCopySD);
}

// At 8 bits only palette entries change, so the pixels need no copy.
void SaveScreen() {
    if (g_nDDBpp != 8) DDBltFast(&ScreenCopySD, 0, 0, g_nDDWidth, g_nDDHeight, &BackBuffer, 0, 0, 0);
}

}  // namespace

void DDResetFadesForTest() {
    g_fadeOutD3D = g_fadeOutDD = 90;
    g_fadeInD3D = g_fadeInDD = 0;
}

uint8_t DDFadeOut(PALETTEENTRY* dst, int first, int last, int red, int green, int blue, double step,
                  const PALETTEENTRY* src, uint8_t finish) {
    DDGuard guard(DDMutex());
    double& a = lpDTCon ? g_fadeOutD3D : g_fadeOutDD;
    if (lpDTCon) {
        if (finish) a = 0;
        if (!DrawFadeQuad(a)) return 0;
    } else {
        // Comes before finish changes the angle; otherwise a fade finished on its first call would
        // blend from an old copy.
        if (a == 90) SaveScreen();
        if (finish) a = 0;
        FadeDD(dst, first, last, red, green, blue, src, a);
    }
    // The angle moves only after drawing, so 0 is drawn before the end is reported. A step of 30
    // draws 90, 60, 30 and 0, and the fourth call returns 1. Without finish, a step of 0 never
    // gets there.
    if (a > 0) {
        a -= step;
        if (a < 0) a = 0;
        return 0;
    }
    a = 90;
    return 1;
}

// Mirrors DDFadeOut from 0 up to 90: a step of 45 draws 0, 45 and 90, and the third call returns
// 1. Where a screen copy is used, the back buffer must already hold the new picture on the first
// call, as that is when it is saved.
uint8_t DDFadeIn(PALETTEENTRY* dst, int first, int last, int red, int green, int blue, double step,
                 const PALETTEENTRY* src, uint8_t finish) {
    DDGuard guard(DDMutex());
    double& b = lpDTCon ? g_fadeInD3D : g_fadeInDD;
    if (lpDTCon) {
        if (finish) b = 90;
        if (!DrawFadeQuad(b)) return 0;
    } else {
        if (b == 0) SaveScreen();
        if (finish) b = 90;
        FadeDD(dst, first, last, red, green, blue, src, b);
    }
    if (b < 90) {
        b += step;
        if (b > 90) b = 90;
        return 0;
    }
    b = 0;
    return 1;
}

int DDFade_UnPal(DDSURFACEDATA* dst, int factor, int red, int green, int blue, DDSURFACEDATA* src) {
    if (lpDTCon) {
        DebugLog("D3DではDDFade_UnPalは未対応");
        return 1;
    }
    if (!dst || !src) return 0;
    // The fades already hold this guard when they get here, so the mutex must let the same thread
    // in again.
    DDGuard guard(DDMutex());
    cSurfaceLock d(dst, g_nDDBpp);
    if (!d.IsLocked()) return 0;
    cSurfaceLock s(src, g_nDDBpp);
    if (!s.IsLocked()) return 0;
    const int f = factor, u = 256 - factor;
    // The smaller of both sizes keeps the loops inside either surface.
    const int w = std::min(dst->nWidth, src->nWidth), h = std::min(dst->nHeight, src->nHeight);
    if (g_nDDBpp == 32) {
        // Bytes lie in memory as blue, green, red; the fourth byte of the destination pixel is
        // left as it was.
        const int colour[3] = {blue, green, red};
        for (int y = 0; y < h; ++y) {
            uint8_t* dp = d.Row<uint8_t>(y);
            const uint8_t* sp = s.Row<uint8_t>(y);
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    dp[4 * x + c] = static_cast<uint8_t>((colour[c] * u + f * sp[4 * x + c]) >> 8);
        }
    } else if (g_nDDBpp == 16) {
        const PIXELFORMAT& pf = PixelFormat;
        const int shift[3] = {pf.nRShift, pf.nGShift, pf.nBShift};
        const int max[3] = {pf.nRMax, pf.nGMax, pf.nBMax};
        const int colour[3] = {red, green, blue};
        for (int y = 0; y < h; ++y) {
            uint16_t* dp = d.Row<uint16_t>(y);
            const uint16_t* sp = s.Row<uint16_t>(y);
            for (int x = 0; x < w; ++x) {
                uint32_t out = 0;
                for (int c = 0; c < 3; ++c) {
                    // A channel without bits would divide by zero below.
                    if (max[c] <= 0) continue;
                    // Widened to 0..255 to blend with the colour, then narrowed again. With max
                    // 31, a full sample is 255; at factor 128 over colour 0 it becomes 127, stored
                    // as 15.
                    const int wide = ((sp[x] >> shift[c]) & max[c]) * 255 / max[c];
                    const int v = (colour[c] * u + f * wide) >> 8;
                    out |= static_cast<uint32_t>(v * max[c] / 255) << shift[c];
                }
                dp[x] = static_cast<uint16_t>(out);
            }
        }
    }
    return 1;
}

void DDWaveBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, int frequency, double amplitude, int phase,
               int band, DDSURFACEDATA* src, int sx, int sy, int flags, int columns) {
    // Both checks return before the batch is opened, so none is left waiting for its flush.
    if (band <= 0) return;
    const int n = columns ? width : height;
    if (n <= 0) return;
    DDBeginSpriteBatch(0);
    // The strips together span 360 degrees, so frequency is the number of waves across the
    // picture. A length of 100 with band 10 gives 36 degrees a strip.
    const double stepAngle = band * 360.0 / n;
    double along = 0;
    for (int k = 0, pos = 0; pos < n; ++k, pos += band) {
        along += stepAngle;
        // The last strip may be short: length 25 with band 10 gives 10, 10 and 5.
        const int size = std::min(band, n - pos);
        const int d = static_cast<int>(amplitude * std::sin(Radians(frequency * (phase + along))) + 0.5);
        if (columns)
            DDBltFast(dst, x + pos, y + d, size, height, src, sx + pos, sy, flags);
        else
            DDBltFast(dst, x + d, y + pos, width, size, src, sx, sy + pos, flags);
    }
    DDFlushSpriteBatch();
}

void DDShutterBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, int strip, int offset, DDSURFACEDATA* src,
                  int sx, int sy, int flags, int vertical) {
    if (strip == 0) {
        DDBltFast(dst, x, y, width, height, src, sx, sy, flags);
        return;
    }
    if (strip < 0) return;
    DDBeginSpriteBatch(0);
    // Rounds down, so only whole strips are drawn: 100 with strip 30 gives 3 strips covering 90.
    // Even strips move by offset, odd ones the opposite way.
    const int count = (vertical ? width : height) / strip;
    for (int i = 0; i < count; ++i) {
        const int shift = (i & 1) ? -offset : offset;
        const int pos = i * strip;
        if (vertical)
            DDBltFast(dst, x + pos, y + shift, strip, height, src, sx + pos, sy, flags);
        else
            DDBltFast(dst, x + shift, y + pos, width, strip, src, sx, sy + pos, flags);
    }
    DDFlushSpriteBatch();
}

void DDTurnBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* front, int fx, int fy,
               DDSURFACEDATA* back, int bx, int by, int srcWidth, int srcHeight, int flags, int step, int direction) {
    if (direction != 0 && direction != 1) return;
    const int length = direction == 0 ? width : height;
    // Half the length is the number of steps in a quarter turn. A length below 2 has none and
    // would divide by zero.
    const int u = length >> 1;
    if (u <= 0 || step < 0) return;
    // Inset from both edges, growing to the middle of a half turn and shrinking again. For length
    // 100, steps 0 to 49 give 0 to 49, and steps 50 to 99 give 49 back to 0.
    const int v = (step / u) % 2 == 0 ? step % u : u - step % u - 1;
    // The side changes where the picture is narrowest: for length 100, the back shows from step 50
    // to 149, then the front again.
    const bool showBack = ((step + u) / length) % 2 == 1;
    DDSURFACEDATA* pic = showBack ? back : front;
    const int px = showBack ? bx : fx, py = showBack ? by : fy;
    if (direction == 0)
        DDBlt(dst, x + v, y, width - 2 * v, height, pic, px, py, srcWidth, srcHeight, flags);
    else
        DDBlt(dst, x, y + v, width, height - 2 * v, pic, px, py, srcWidth, srcHeight, flags);
}

// Moves the four quarters apart diagonally by offset; at 0 they meet as the plain picture. Halves
// round down, so an odd width or height loses its last column or row.
void DDSplitBlt(DDSURFACEDATA* dst, int x, int y, int width, int height, DDSURFACEDATA* src, int sx, int sy,
                int offset, int flags) {
    const int hw = width >> 1, hh = height >> 1;
    DDBeginSpriteBatch(0);
    DDBltFast(dst, x - offset, y - offset, hw, hh, src, sx, sy, flags);
    DDBltFast(dst, x + hw + offset, y - offset, hw, hh, src, sx + hw, sy, flags);
    DDBltFast(dst, x - offset, y + hh + offset, hw, hh, src, sx, sy + hh, flags);
    DDBltFast(dst, x + hw + offset, y + hh + offset, hw, hh, src, sx + hw, sy + hh, flags);
    DDFlushSpriteBatch();
}

#include "gfx/EffectsCore.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstring>

#include "gfx/Blit.h"
#include "gfx/PixelConvert.h"
#include "gfx/SpriteBatch.h"

namespace fx {

namespace {

constexpr uint32_t kOpSelectArg2 = 3;
constexpr uint32_t kOpAdd = 7;
constexpr uint32_t kOpSubtract = 10;

int64_t Lo3(int64_t a, int64_t b, int64_t c) { return std::max(a, std::max(b, c)); }
int64_t Hi3(int64_t a, int64_t b, int64_t c) { return std::min(a, std::min(b, c)); }

View ViewOf(DDSURFACEDATA* sd, const cSurfaceLock& lock) {
    View v;
    v.bits = static_cast<uint8_t*>(lock.Bits());
    v.pitch = static_cast<ptrdiff_t>(lock.PitchPixels()) * lock.BytesPerPixel();
    v.width = sd->nWidth;
    v.height = sd->nHeight;
    if (lpDTCon && sd->lpDT) {
        v.width = std::min(v.width, static_cast<int>(sd->lpDT->desc.Width));
        v.height = std::min(v.height, static_cast<int>(sd->lpDT->desc.Height));
        v.back565 = sd->lpDT->desc.Format == D3DFMT_R5G6B5;
    } else if (sd->lpDDS && sd->lpDDS->lpSurface) {
        v.width = std::min(v.width, sd->lpDDS->lpSurface->w);
        v.height = std::min(v.height, sd->lpDDS->lpSurface->h);
    }
    v.width = std::max(v.width, 0);
    v.height = std::max(v.height, 0);
    return v;
}

uint32_t Div255(uint32_t v) { return v / 255; }

uint32_t Channel(uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }

uint32_t ApplyOp(QuadShade::Op op, uint32_t arg1, uint32_t arg2, uint32_t factorAlpha) {
    switch (op) {
    case QuadShade::Op::Modulate: return Div255(arg1 * arg2);
    case QuadShade::Op::SelectTexture: return arg1;
    case QuadShade::Op::SelectDiffuse: return arg2;
    case QuadShade::Op::BlendFactorAlpha: return Div255(arg1 * factorAlpha + arg2 * (255 - factorAlpha));
    case QuadShade::Op::Add: return std::min<uint32_t>(arg1 + arg2, 255);
    case QuadShade::Op::Subtract: return arg1 > arg2 ? arg1 - arg2 : 0;
    }
    return arg1;
}

// The colour a quad pixel gets from its texel, before the blend with the target.
uint32_t ShadeTexel(uint32_t texel, const QuadShade& s) {
    const bool factorColour = s.colorOp == QuadShade::Op::BlendFactorAlpha;
    const uint32_t arg2c = factorColour ? s.factor : s.diffuse;
    const uint32_t la = s.factor >> 24;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ApplyOp(s.colorOp, Channel(texel, shift), Channel(arg2c, shift), la) << shift;
    const uint32_t arg2a = s.alphaOp == QuadShade::Op::BlendFactorAlpha ? s.factor : s.diffuse;
    out |= ApplyOp(s.alphaOp, texel >> 24, arg2a >> 24, la) << 24;
    return out;
}





}  // namespace

Mode CurrentMode() {
    if (lpDTCon) {
        if (g_nDDBpp == 32) return Mode::D3D32;
        if (g_nDDBpp == 16) return Mode::D3D16;
        return Mode::None;
    }
    if (!lpDD) return Mode::None;
    switch (g_nDDBpp) {
    case 8: return Mode::DD8;
    case 16: return Mode::DD16;
    case 24: return Mode::DD24;
    case 32: return Mode::DD32;
    default: return Mode::None;
    }
}

DDSURFACEDATA* Resolve(DDSURFACEDATA* sd) {
    if (!sd || !lpDTCon) return sd;
    DDResolveAlias(&sd);
    DDRedirectBackBuffer(&sd);
    return sd;
}

Locks::Locks(DDSURFACEDATA* dst, DDSURFACEDATA* src) {
    dst = Resolve(dst);
    src = Resolve(src);
    if (!dst || !src) return;
    m_dstLock = std::make_unique<cSurfaceLock>(dst, g_nDDBpp);
    if (!m_dstLock->IsLocked()) return;
    this->dst = ViewOf(dst, *m_dstLock);
    if (src == dst) {
        const size_t bytes = static_cast<size_t>(this->dst.pitch) * static_cast<size_t>(this->dst.height);
        m_snapshot.assign(this->dst.bits, this->dst.bits + bytes);
        this->src = this->dst;
        this->src.bits = m_snapshot.data();
    } else {
        m_srcLock = std::make_unique<cSurfaceLock>(src, g_nDDBpp);
        if (!m_srcLock->IsLocked()) return;
        this->src = ViewOf(src, *m_srcLock);
        if (m_srcLock->BytesPerPixel() != m_dstLock->BytesPerPixel()) return;
    }
    m_ok = this->dst.bits && this->src.bits;
}

void CutRange(int offset, int extent, int limit, int* lo, int* hi) {
    *lo = static_cast<int>(std::max<int64_t>(0, -static_cast<int64_t>(offset)));
    *hi = static_cast<int>(std::min<int64_t>(extent, static_cast<int64_t>(limit) - offset));
    if (*hi < *lo) *hi = *lo;
}

Clip ClipBoth(int x, int y, int width, int height, const View& dst, int sx, int sy, const View& src) {
    Clip c;
    c.i0 = static_cast<int>(Lo3(0, -static_cast<int64_t>(x), -static_cast<int64_t>(sx)));
    c.i1 = static_cast<int>(Hi3(width, static_cast<int64_t>(dst.width) - x, static_cast<int64_t>(src.width) - sx));
    c.j0 = static_cast<int>(Lo3(0, -static_cast<int64_t>(y), -static_cast<int64_t>(sy)));
    c.j1 = static_cast<int>(Hi3(height, static_cast<int64_t>(dst.height) - y, static_cast<int64_t>(src.height) - sy));
    return c;
}

Layout16 LayoutOf(const View& v) {
    if (lpDTCon) {
        if (v.back565) return {11, 5, 0, 31, 63, 31, 0};
        return {10, 5, 0, 31, 31, 31, 0x8000};
    }
    const PIXELFORMAT& f = PixelFormat;
    return {static_cast<uint32_t>(f.nRShift), static_cast<uint32_t>(f.nGShift), static_cast<uint32_t>(f.nBShift),
            static_cast<uint32_t>(f.nRMax),   static_cast<uint32_t>(f.nGMax),   static_cast<uint32_t>(f.nBMax), 0};
}

bool QuadPath(DDSURFACEDATA* dst, DDSURFACEDATA* src) {
    if (!lpDTCon || !lpDevice) return false;
    dst = Resolve(dst);
    src = Resolve(src);
    if (!dst || !src || !dst->lpDT || !src->lpDT) return false;
    return dst->lpDT->bRenderTarget && src->lpDT->nMemoryType != DTMEMORYTYPE_SYSTEM;
}

bool QuadSurfaces(DDSURFACEDATA* dst, DDSURFACEDATA* src, QuadTarget* out) {
    dst = Resolve(dst);
    src = Resolve(src);
    if (!lpDevice || !dst || !src || !dst->lpDT || !src->lpDT) return false;
    IDirect3DSurface9* target = dst->lpDT->lpSurface;
    // The quad samples a texture: a back buffer is no texture, so it cannot be drawn from.
    if (!target || !(target->Desc().Usage & D3DUSAGE_RENDERTARGET) || !src->lpDT->lpTexture) return false;
    if (lpDevice->State() != DeviceState::Ok) return false;
    out->surface = target;
    out->texture = src->lpDT->lpTexture->Level0();
    return out->texture != nullptr;
}

namespace {

// A quad's stage operations have a constant second argument, so each channel of the shaded
// colour is a function of the same texel channel alone: four tables of 256 entries.
struct ShadeTables {
    uint32_t b[256], g[256], r[256], a[256];
    bool opaque = false;  // every shaded alpha is 255: the blend is a copy
    explicit ShadeTables(const QuadShade& s) {
        uint32_t minAlpha = 255;
        for (uint32_t v = 0; v < 256; ++v) {
            const uint32_t texel = v << 24 | v << 16 | v << 8 | v;
            const uint32_t out = ShadeTexel(texel, s);
            b[v] = out & 0xFF;
            g[v] = out & 0xFF00;
            r[v] = out & 0xFF0000;
            a[v] = out & 0xFF000000u;
            minAlpha = std::min(minAlpha, out >> 24);
        }
        opaque = minAlpha == 255;
    }
    uint32_t operator()(uint32_t t) const { return b[t & 0xFF] | g[(t >> 8) & 0xFF] | r[(t >> 16) & 0xFF] | a[t >> 24]; }
};

// floor for the small values of a quad's texel steps, without a library call per pixel.
inline int FloorToInt(double v) {
    const int t = static_cast<int>(v);
    return t - (v < t ? 1 : 0);
}

// x / 255 in each 16-bit lane, exact up to 65280.
inline uint64_t Div255Lanes(uint64_t x) {
    return ((x + 0x0001000100010001ull + ((x >> 8) & 0x00FF00FF00FF00FFull)) >> 8) & 0x00FF00FF00FF00FFull;
}
inline uint64_t Spread(uint32_t p) {
    const uint64_t v = p;
    return (v & 0xFF) | (v & 0xFF00) << 8 | (v & 0xFF0000) << 16 | (v & 0xFF000000u) << 24;
}
inline uint32_t Gather(uint64_t v) {
    return static_cast<uint32_t>((v & 0xFF) | ((v >> 8) & 0xFF00) | ((v >> 16) & 0xFF0000) | ((v >> 24) & 0xFF000000u));
}

// The device's SRCALPHA / INVSRCALPHA blend of a row of shaded pixels over the target row.
void BlendRow(const uint32_t* src, uint32_t* dst, int count, bool blending) {
    if (!blending) {
        std::memcpy(dst, src, static_cast<size_t>(count) * 4);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const uint32_t s = src[i], a = s >> 24;
        if (a == 255) {
            dst[i] = s;
            continue;
        }
        if (a == 0) continue;
        dst[i] = Gather(Div255Lanes(Spread(s) * a + Spread(dst[i]) * (255 - a)));
    }
}

void ReadTargetRow(const IDirect3DSurface9* s, const uint8_t* row, int x, int count, uint32_t* out) {
    const D3DFORMAT f = s->Desc().Format;
    if (D3DFormatBytes(f) == 4) {
        std::memcpy(out, reinterpret_cast<const uint32_t*>(row) + x, static_cast<size_t>(count) * 4);
        return;
    }
    const uint16_t* p = reinterpret_cast<const uint16_t*>(row) + x;
    for (int i = 0; i < count; ++i) out[i] = UnpackArgb16(f, p[i]);
}

void WriteTargetRow(IDirect3DSurface9* s, uint8_t* row, int x, int count, const uint32_t* in) {
    const D3DFORMAT f = s->Desc().Format;
    StoreArgbRow(in, row + static_cast<ptrdiff_t>(x) * D3DFormatBytes(f), count, f);
}

uint32_t TexelAt(const IDirect3DSurface9* tex, const uint8_t* bits, int u, int v) {
    const int w = static_cast<int>(tex->Desc().Width), h = static_cast<int>(tex->Desc().Height);
    if (static_cast<unsigned>(u) >= static_cast<unsigned>(w)) {
        u %= w;
        if (u < 0) u += w;
    }
    if (static_cast<unsigned>(v) >= static_cast<unsigned>(h)) {
        v %= h;
        if (v < 0) v += h;
    }
    const uint8_t* row = bits + static_cast<ptrdiff_t>(v) * tex->Pitch();
    const D3DFORMAT f = tex->Desc().Format;
    if (D3DFormatBytes(f) == 4) {
        const uint32_t p = reinterpret_cast<const uint32_t*>(row)[u];
        return f == D3DFMT_X8R8G8B8 ? (p | 0xFF000000u) : p;
    }
    return UnpackArgb16(f, reinterpret_cast<const uint16_t*>(row)[u]);
}

}  // namespace

bool DeviceQuad(DDSURFACEDATA* dst, DDSURFACEDATA* src, int x, int y, int width, int height, int u, int v, int du,
                int dv, const DeviceStage& stage) {
    QuadTarget t;
    if (!QuadSurfaces(dst, src, &t) || !DDBeginScene()) return false;
    if (!DDSetRenderTarget(0, Resolve(dst))) return false;
    static constexpr uint32_t kStates[] = {D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2,
                                           D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2};
    uint32_t saved[6];
    for (int k = 0; k < 6; ++k) saved[k] = lpDevice->GetTextureStageState(0, kStates[k]);
    const uint32_t savedFactor = lpDevice->GetRenderState(D3DRS_TEXTUREFACTOR);
    const uint32_t set[6] = {stage.colorOp, D3DTA_TEXTURE, stage.colorArg2, stage.alphaOp, D3DTA_TEXTURE, D3DTA_DIFFUSE};
    for (int k = 0; k < 6; ++k) lpDevice->SetTextureStageState(0, kStates[k], set[k]);
    lpDevice->SetRenderState(D3DRS_TEXTUREFACTOR, stage.factor);
    IDirect3DTexture9* texture = Resolve(src)->lpDT->lpTexture;
    lpDevice->SetTexture(0, texture);
    DTDrawRect(lpDevice, texture, x, y, width, height, u, v, du, dv, stage.diffuse);
    for (int k = 0; k < 6; ++k) lpDevice->SetTextureStageState(0, kStates[k], saved[k]);
    lpDevice->SetRenderState(D3DRS_TEXTUREFACTOR, savedFactor);
    DDRestoreRenderTarget();
    return true;
}

void DrawQuadCorners(const QuadTarget& t, const float cornerX[4], const float cornerY[4], int u0, int v0, int du,
                     int dv, const QuadShade& shade) {
    const bool blending = lpDevice->GetRenderState(D3DRS_ALPHABLENDENABLE) != 0;
    const double p0x = cornerX[0], p0y = cornerY[0];
    const double e1x = double(cornerX[1]) - p0x, e1y = double(cornerY[1]) - p0y;
    const double e2x = double(cornerX[2]) - p0x, e2y = double(cornerY[2]) - p0y;
    const double det = e1x * e2y - e1y * e2x;
    if (det == 0.0 || du == 0 || dv == 0) return;
    double minX = cornerX[0], maxX = cornerX[0], minY = cornerY[0], maxY = cornerY[0];
    for (int k = 1; k < 4; ++k) {
        minX = std::min(minX, double(cornerX[k]));
        maxX = std::max(maxX, double(cornerX[k]));
        minY = std::min(minY, double(cornerY[k]));
        maxY = std::max(maxY, double(cornerY[k]));
    }
    const int tw = static_cast<int>(t.surface->Desc().Width), th = static_cast<int>(t.surface->Desc().Height);
    const int x0 = static_cast<int>(std::max(0.0, std::floor(minX)));
    const int x1 = static_cast<int>(std::min(double(tw - 1), std::ceil(maxX)));
    const int y0 = static_cast<int>(std::max(0.0, std::floor(minY)));
    const int y1 = static_cast<int>(std::min(double(th - 1), std::ceil(maxY)));
    if (x0 > x1 || y0 > y1) return;
    const ShadeTables tables(shade);
    const bool copy = !blending || tables.opaque;
    const int n = x1 - x0 + 1;
    std::vector<uint32_t> texels(static_cast<size_t>(n)), target(static_cast<size_t>(n));
    // a and b, the quad's own coordinates of a pixel centre, are affine in the column.
    const double ax = e2y / det, bx = -e1y / det;
    for (int py = y0; py <= y1; ++py) {
        const double ry = py - p0y;
        const double a0 = ((x0 - p0x) * e2y - ry * e2x) / det;
        const double b0 = (e1x * ry - e1y * (x0 - p0x)) / det;
        // The columns whose centre lies inside, from the affine forms (one pixel of slack each way).
        double lo = 0, hi = n - 1;
        auto narrow = [&](double v0, double slope) {
            if (slope == 0.0) {
                if (v0 < 0.0 || v0 >= 1.0) hi = -1;
                return;
            }
            double k0 = (0.0 - v0) / slope, k1 = (1.0 - v0) / slope;
            if (k0 > k1) std::swap(k0, k1);
            lo = std::max(lo, std::floor(k0) - 1);
            hi = std::min(hi, std::ceil(k1) + 1);
        };
        narrow(a0, ax);
        narrow(b0, bx);
        if (lo > hi) continue;
        const int k0 = static_cast<int>(lo), k1 = static_cast<int>(hi);
        uint8_t* row = t.surface->Bits() + static_cast<ptrdiff_t>(py) * t.surface->Pitch();
        int first = -1, last = -1;
        for (int k = k0; k <= k1; ++k) {
            const double a = a0 + k * ax;
            const double b = b0 + k * bx;
            if (a < 0.0 || a >= 1.0 || b < 0.0 || b >= 1.0) {
                if (first >= 0) break;
                continue;
            }
            if (first < 0) first = k;
            last = k;
            const int tu = u0 + FloorToInt(a * du);
            const int tv = v0 + FloorToInt(b * dv);
            texels[static_cast<size_t>(k - first)] = tables(TexelAt(t.texture, t.texture->Bits(), tu, tv));
        }
        if (first < 0) continue;
        const int count = last - first + 1;
        if (!copy) ReadTargetRow(t.surface, row, x0 + first, count, target.data());
        BlendRow(texels.data(), target.data(), count, !copy);
        WriteTargetRow(t.surface, row, x0 + first, count, copy ? texels.data() : target.data());
    }
}

QuadShade::Op OpOf(uint32_t d3dop) {
    switch (d3dop) {
    case D3DTOP_SELECTARG1: return QuadShade::Op::SelectTexture;
    case kOpSelectArg2: return QuadShade::Op::SelectDiffuse;
    case kOpAdd: return QuadShade::Op::Add;
    case kOpSubtract: return QuadShade::Op::Subtract;
    default: return QuadShade::Op::Modulate;
    }
}

}  // namespace fx

/*
 * Gives the effects their common ground: which display mode is active, locked and clipped pixels
 * of two surfaces, and two ways to draw a textured quad. A direct pixel effect locks through
 * Locks, then cuts its rectangle with ClipBoth or CutToSource against the resulting views. A quad
 * effect asks QuadPath first; QuadSurfaces then supplies the surfaces, and either DeviceQuad lets
 * the device draw or DrawQuadCorners rasterises on the CPU. DrawQuadCorners works row by row: find
 * the covered columns, gather texels, shade them through tables, then copy or blend. All of it
 * depends on the global display state, such as lpDTCon, lpDevice and g_nDDBpp.
 */
#include "gfx/EffectsCore.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstring>

#include "gfx/Blit.h"
#include "gfx/PixelConvert.h"
#include "gfx/SpriteBatch.h"

namespace fx {

namespace {

// Codes in Direct3D's texture operation numbering; OpOf matches them beside D3DTOP_SELECTARG1.
constexpr uint32_t kOpSelectArg2 = 3;
constexpr uint32_t kOpAdd = 7;
constexpr uint32_t kOpSubtract = 10;

// The start of an intersection of ranges is the largest of their starts, so the lower bound takes
// a maximum; Hi3 takes the minimum of the ends for the same reason.
int64_t Lo3(int64_t a, int64_t b, int64_t c) { return std::max(a, std::max(b, c)); }
int64_t Hi3(int64_t a, int64_t b, int64_t c) { return std::min(a, std::min(b, c)); }

View ViewOf(DDSURFACEDATA* sd, const cSurfaceLock& lock) {
    View v;
    v.bits = static_cast<uint8_t*>(lock.Bits());
    // The lock reports its pitch in pixels, while View::Row steps in bytes.
    v.pitch = static_cast<ptrdiff_t>(lock.PitchPixels()) * lock.BytesPerPixel();
    v.width = sd->nWidth;
    v.height = sd->nHeight;
    // The size is the smaller of what the descriptor declares and what the backing surface really
    // has, so clipping against the view keeps accesses inside the real pixels.
    if (lpDTCon && sd->lpDT) {
        v.width = std::min(v.width, static_cast<int>(sd->lpDT->desc.Width));
        v.height = std::min(v.height, static_cast<int>(sd->lpDT->desc.Height));
        v.back565 = sd->lpDT->desc.Format == D3DFMT_R5G6B5;
    } else if (sd->lpDDS && sd->lpDDS->lpSurface) {
        v.width = std::min(v.width, sd->lpDDS->lpSurface->w);
        v.height = std::min(v.height, sd->lpDDS->lpSurface->h);
    }
    // A negative size becomes 0, which makes later clips against this view empty.
    v.width = std::max(v.width, 0);
    v.height = std::max(v.height, 0);
    return v;
}

// Rounds down. The products passed in stay at or below 255 · 255 = 65025, and the weighted sum in
// ApplyOp has the same ceiling because its weights add up to 255.
uint32_t Div255(uint32_t v) { return v / 255; }

uint32_t Channel(uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }

// Works on one channel in 0..255: arg1 comes from the texel, arg2 from the vertex colour or the
// factor. Modulate of 128 and 128 gives 16384 / 255 = 64. BlendFactorAlpha with arg1 200, arg2 100
// and factor alpha 64 gives (12800 + 19100) / 255 = 125.
uint32_t ApplyOp(QuadShade::Op op, uint32_t arg1, uint32_t arg2, uint32_t factorAlpha) {
    switch (op) {
    case QuadShade::Op::Modulate: return Div255(arg1 * arg2);
    case QuadShade::Op::SelectTexture: return arg1;
    case QuadShade::Op::SelectDiffuse: return arg2;
    case QuadShade::Op::BlendFactorAlpha: return Div255(arg1 * factorAlpha + arg2 * (255 - factorAlpha));
    case QuadShade::Op::Add: return std::min<uint32_t>(arg1 + arg2, 255);
    // The values are unsigned, so a plain difference below zero would wrap to a huge number; it
    // stops at 0 instead.
    case QuadShade::Op::Subtract: return arg1 > arg2 ? arg1 - arg2 : 0;
    }
    return arg1;
}

// The colour a quad pixel gets from its texel, before the blend with the target.
uint32_t ShadeTexel(uint32_t texel, const QuadShade& s) {
    // The factor is the second argument only for BlendFactorAlpha; the other operations use the
    // vertex colour. Colour and alpha make this choice separately because their operations can
    // differ.
    const bool factorColour = s.colorOp == QuadShade::Op::BlendFactorAlpha;
    const uint32_t arg2c = factorColour ? s.factor : s.diffuse;
    const uint32_t la = s.factor >> 24;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ApplyOp(s.colorOp, Channel(texel, shift), Channel(arg2c, shift), la) << shift;
    // With BlendFactorAlpha the factor's alpha serves twice, as the second argument and as the
    // weight.
    const uint32_t arg2a = s.alphaOp == QuadShade::Op::BlendFactorAlpha ? s.factor : s.diffuse;
    out |= ApplyOp(s.alphaOp, texel >> 24, arg2a >> 24, la) << 24;
    return out;
}





}  // namespace

// A Direct3D context takes precedence over DirectDraw and supports only 16 and 32 bits here. None
// covers both a missing display and a depth without an effect path.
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

// The alias is followed first, so the back-buffer redirection sees the base surface. Both calls
// take the pointer's address and may replace it. Null, and any surface outside Direct3D, comes
// back unchanged.
DDSURFACEDATA* Resolve(DDSURFACEDATA* sd) {
    if (!sd || !lpDTCon) return sd;
    DDResolveAlias(&sd);
    DDRedirectBackBuffer(&sd);
    return sd;
}

// Each early return leaves m_ok false, so callers must test Ok() before they touch the views. A
// lock already taken is held until the object is destroyed. The parameters hide the members of the
// same name, hence the explicit this->.
Locks::Locks(DDSURFACEDATA* dst, DDSURFACEDATA* src) {
    // Both surfaces are resolved before they are compared, so two aliases of one surface count as
    // the same and get the snapshot.
    dst = Resolve(dst);
    src = Resolve(src);
    if (!dst || !src) return;
    m_dstLock = std::make_unique<cSurfaceLock>(dst, g_nDDBpp);
    if (!m_dstLock->IsLocked()) return;
    this->dst = ViewOf(dst, *m_dstLock);
    if (src == dst) {
        // The copy takes whole rows including their padding, so the snapshot keeps the
        // destination's pitch: a pitch of 2560 bytes and 480 rows copy 1228800 bytes.
        const size_t bytes = static_cast<size_t>(this->dst.pitch) * static_cast<size_t>(this->dst.height);
        m_snapshot.assign(this->dst.bits, this->dst.bits + bytes);
        this->src = this->dst;
        // Only the pointer differs from the destination view. It points into m_snapshot, so it is
        // valid no longer than this object.
        this->src.bits = m_snapshot.data();
    } else {
        m_srcLock = std::make_unique<cSurfaceLock>(src, g_nDDBpp);
        if (!m_srcLock->IsLocked()) return;
        this->src = ViewOf(src, *m_srcLock);
        // The effects copy or mix pixels of one size, so surfaces of different depth are refused.
        if (m_srcLock->BytesPerPixel() != m_dstLock->BytesPerPixel()) return;
    }
    m_ok = this->dst.bits && this->src.bits;
}

namespace {
// Cut of [0, extent) to the positions whose offset position lies in [0, limit).
void CutRange(int offset, int extent, int limit, int* lo, int* hi) {
    *lo = static_cast<int>(std::max<int64_t>(0, -static_cast<int64_t>(offset)));
    *hi = static_cast<int>(std::min<int64_t>(extent, static_cast<int64_t>(limit) - offset));
    // A rectangle wholly outside becomes an empty range instead of a reversed one. Offset -3,
    // extent 10, limit 5 gives [3, 8); offset 20, extent 10, limit 16 gives first [0, -4), then
    // [0, 0).
    if (*hi < *lo) *hi = *lo;
}
}  // namespace

// Cuts against the source alone, so the destination still needs its own clip. Both ranges satisfy
// c0 <= c1 and r0 <= r1.
InSource CutToSource(int width, int height, int sx, int sy, const View& src) {
    InSource in;
    CutRange(sx, width, src.width, &in.c0, &in.c1);
    CutRange(sy, height, src.height, &in.r0, &in.r1);
    return in;
}

// Differences are taken in 64 bits so that extreme coordinates cannot overflow. With x = -4, width
// 20, a destination 100 wide, sx = 2 and a source 10 wide, i0 = max(0, 4, -2) = 4 and i1 = min(20,
// 104, 8) = 8: columns 4 to 7 go from source 6..9 to destination 0..3. The range can come out
// reversed, which Clip::Empty also reports as empty.
Clip ClipBoth(int x, int y, int width, int height, const View& dst, int sx, int sy, const View& src) {
    Clip c;
    c.i0 = static_cast<int>(Lo3(0, -static_cast<int64_t>(x), -static_cast<int64_t>(sx)));
    c.i1 = static_cast<int>(Hi3(width, static_cast<int64_t>(dst.width) - x, static_cast<int64_t>(src.width) - sx));
    c.j0 = static_cast<int>(Lo3(0, -static_cast<int64_t>(y), -static_cast<int64_t>(sy)));
    c.j1 = static_cast<int>(Hi3(height, static_cast<int64_t>(dst.height) - y, static_cast<int64_t>(src.height) - sy));
    return c;
}

// The initialisers follow Layout16's field order: three shifts, three maxima, alpha. Under
// Direct3D the view decides between 5-6-5 without alpha and 1-5-5-5 with bit 15 set, as
// Transparent16 would otherwise see dark written texels as transparent. DirectDraw takes the
// layout from the global PixelFormat.
Layout16 LayoutOf(const View& v) {
    if (lpDTCon) {
        if (v.back565) return {11, 5, 0, 31, 63, 31, 0};
        return {10, 5, 0, 31, 31, 31, 0x8000};
    }
    const PIXELFORMAT& f = PixelFormat;
    return {static_cast<uint32_t>(f.nRShift), static_cast<uint32_t>(f.nGShift), static_cast<uint32_t>(f.nBShift),
            static_cast<uint32_t>(f.nRMax),   static_cast<uint32_t>(f.nGMax),   static_cast<uint32_t>(f.nBMax), 0};
}

// Chooses the path without touching the device. QuadSurfaces checks more, including the device
// state, so it can still refuse a pair accepted here.
bool QuadPath(DDSURFACEDATA* dst, DDSURFACEDATA* src) {
    if (!lpDTCon || !lpDevice) return false;
    dst = Resolve(dst);
    src = Resolve(src);
    if (!dst || !src || !dst->lpDT || !src->lpDT) return false;
    return dst->lpDT->bRenderTarget && src->lpDT->nMemoryType != DTMEMORYTYPE_SYSTEM;
}

// The caller may use *out only after a true result: a missing texture level is noticed after the
// surface has been stored.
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
    // Entries are stored already shifted to their channel's place, so shading a texel is four
    // lookups joined by OR.
    uint32_t b[256], g[256], r[256], a[256];
    bool opaque = false;    // every shaded alpha is 255: the blend is a copy
    bool identity = true;   // every texel comes out as it went in
    explicit ShadeTables(const QuadShade& s) {
        uint32_t minAlpha = 255;
        for (uint32_t v = 0; v < 256; ++v) {
            // The same value goes into all four channels, so one ShadeTexel call fills one entry
            // of each table: v = 0x80 shades 0x80808080. These 256 greys also suffice to prove
            // identity, because channels do not influence each other.
            const uint32_t texel = v << 24 | v << 16 | v << 8 | v;
            const uint32_t out = ShadeTexel(texel, s);
            b[v] = out & 0xFF;
            g[v] = out & 0xFF00;
            r[v] = out & 0xFF0000;
            a[v] = out & 0xFF000000u;
            minAlpha = std::min(minAlpha, out >> 24);
            // Modulate with a white, opaque vertex colour gives v · 255 / 255 = v everywhere, so
            // identity holds; opaque does not, as alpha 0 stays 0.
            identity = identity && out == texel;
        }
        opaque = minAlpha == 255;
    }
    uint32_t operator()(uint32_t t) const { return b[t & 0xFF] | g[(t >> 8) & 0xFF] | r[(t >> 16) & 0xFF] | a[t >> 24]; }
};

// floor for the small values of a quad's texel steps, without a library call per pixel.
inline int FloorToInt(double v) {
    // The cast truncates towards zero, so a negative fraction needs one less: -0.25 truncates to 0
    // and becomes -1, while -2.0 stays -2. The value must fit in an int.
    const int t = static_cast<int>(v);
    return t - (v < t ? 1 : 0);
}

// The quad's coordinates of the pixel centres of a row, affine in the column k: a = a0 + k·ax.
// Every per-pixel loop below evaluates these very expressions, so all agree on each pixel.
struct RowMap {
    // a runs from 0 to 1 along the quad's top edge and b along its left edge; u0, du, v0 and dv
    // turn them into texels.
    double a0, ax, b0, bx;
    int u0, du, v0, dv;
    double A(int k) const { return a0 + k * ax; }
    double B(int k) const { return b0 + k * bx; }
    // The upper bound is excluded because a = 1 would give texel u0 + du, one past the span.
    bool Inside(int k) const {
        const double a = A(k), b = B(k);
        return !(a < 0.0 || a >= 1.0 || b < 0.0 || b >= 1.0);
    }
    // The floor is taken before u0 is added, which also serves a backward span: u0 = 8, du = -8
    // and a = 0.95 give 8 + floor(-7.6) = 0.
    int U(int k) const { return u0 + FloorToInt(A(k) * du); }
    int V(int k) const { return v0 + FloorToInt(B(k) * dv); }
};

// The texels of the columns [first, first + count) whose coordinates all lie in the texture.
// The coordinates are computed per pixel as in RowMap, so the compiler can vectorise the row.
template <typename Texel>
inline __attribute__((always_inline)) void GatherRun(const Texel* __restrict bits, int pitch, const RowMap& m,
                                                     int first, int count, int* __restrict index,
                                                     Texel* __restrict out) {
    // Local copies cannot be changed by the writes to index and out, so the loops can treat them
    // as constants.
    const double a0 = m.a0, ax = m.ax, b0 = m.b0, bx = m.bx;
    const int u0 = m.u0, du = m.du, v0 = m.v0, dv = m.dv;
    if (du > 0 && dv > 0) {
        // a and b of an inside pixel are not negative, so neither are a·du and b·dv: floor is truncation.
        for (int i = 0; i < count; ++i) {
            const int k = first + i;
            const double a = a0 + k * ax, b = b0 + k * bx;
            // pitch counts texels, not bytes: with a pitch of 64, row 2 and column 5 give index
            // 133.
            index[i] = (v0 + static_cast<int>(b * dv)) * pitch + u0 + static_cast<int>(a * du);
        }
    } else {
        for (int i = 0; i < count; ++i) {
            const int k = first + i;
            const double a = a0 + k * ax, b = b0 + k * bx;
            index[i] = (v0 + FloorToInt(b * dv)) * pitch + u0 + FloorToInt(a * du);
        }
    }
    // Loading is a pass of its own, which separates the arithmetic from the scattered memory
    // reads.
    for (int i = 0; i < count; ++i) out[i] = bits[index[i]];
}

// One clone per listed instruction set is built and the fitting one is picked at run time.
// GatherRun must be inlined for this to help, since its loops are then compiled inside each clone.
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
void GatherRun32(const uint32_t* bits, int pitch, const RowMap& m, int first, int count, int* index, uint32_t* out) {
    GatherRun(bits, pitch, m, first, count, index, out);
}

__attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
void GatherRun16(const uint16_t* bits, int pitch, const RowMap& m, int first, int count, int* index, uint16_t* out) {
    GatherRun(bits, pitch, m, first, count, index, out);
}

// The same for a run whose coordinates leave the texture: they wrap.
template <typename Texel>
void GatherWrapped(const Texel* bits, int pitch, int w, int h, const RowMap& m, int first, int count, Texel* out) {
    for (int i = 0; i < count; ++i) {
        int u = m.U(first + i), v = m.V(first + i);
        // The unsigned comparison catches negative and too large values in one test. % keeps the
        // sign of its left side, so with w = 64, -3 stays -3 and needs 64 added to become 61,
        // while 130 becomes 2.
        if (static_cast<unsigned>(u) >= static_cast<unsigned>(w)) {
            u %= w;
            if (u < 0) u += w;
        }
        if (static_cast<unsigned>(v) >= static_cast<unsigned>(h)) {
            v %= h;
            if (v < 0) v += h;
        }
        // The offset is computed in ptrdiff_t, so this path also serves textures too large for the
        // int index of GatherRun.
        out[i] = bits[static_cast<ptrdiff_t>(v) * pitch + u];
    }
}

__attribute__((target_clones("avx2", "default")))
void UnpackRun(D3DFORMAT f, const uint16_t* __restrict in, uint32_t* __restrict out, int count) {
    // The format is tested once, outside the loops, so each loop converts with a constant format.
    // Any format other than the first two is read as A1R5G5B5.
    if (f == D3DFMT_R5G6B5) {
        for (int i = 0; i < count; ++i) out[i] = UnpackArgb16(D3DFMT_R5G6B5, in[i]);
    } else if (f == D3DFMT_X1R5G5B5) {
        for (int i = 0; i < count; ++i) out[i] = UnpackArgb16(D3DFMT_X1R5G5B5, in[i]);
    } else {
        for (int i = 0; i < count; ++i) out[i] = UnpackArgb16(D3DFMT_A1R5G5B5, in[i]);
    }
}

// The device's SRCALPHA / INVSRCALPHA blend of shaded pixels onto the target: each channel
// (s·a + d·(255 − a)) / 255 rounded down, two channels per 32-bit lane. Alpha 255 gives the
// source and alpha 0 the target exactly, so no pixel needs a test; an opaque run is a copy.
__attribute__((target_clones("avx2", "default")))
void BlendOnto(const uint32_t* __restrict src, uint32_t* __restrict dst, int count) {
    // The AND of all alphas remains 0xFF only if each one is 0xFF; a single 0xFE clears a bit for
    // good. An empty run also takes the copy, of 0 bytes.
    uint32_t alphas = 0xFF;
    for (int i = 0; i < count; ++i) alphas &= src[i] >> 24;
    if (alphas == 0xFF) {
        std::memcpy(dst, src, static_cast<size_t>(count) * 4);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const uint32_t s = src[i], d = dst[i], a = s >> 24, ia = 255 - a;
        // Each lane reaches at most 255 · 255 = 65025, so nothing carries into its neighbour. For
        // s = 200, d = 100 and a = 128 a lane holds 25600 + 12700 = 38300; the division below
        // forms (38300 + 1 + 149) >> 8 = 150.
        uint32_t rb = (s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * ia;
        uint32_t ag = ((s >> 8) & 0x00FF00FFu) * a + ((d >> 8) & 0x00FF00FFu) * ia;
        // x / 255 in each 16-bit lane, exact up to 65280.
        rb = ((rb + 0x00010001u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        // Alpha and green belong in the high byte of each lane, so the quotient is masked in place
        // instead of shifted down.
        ag = (ag + 0x00010001u + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
        dst[i] = rb | ag;
    }
}

// row is the start of the whole target row and x counts pixels. Four-byte pixels are copied as
// they are; others are read as 16-bit and widened to ARGB for BlendOnto.
void ReadTargetRow(const IDirect3DSurface9* s, const uint8_t* row, int x, int count, uint32_t* out) {
    const D3DFORMAT f = s->Desc().Format;
    if (D3DFormatBytes(f) == 4) {
        std::memcpy(out, reinterpret_cast<const uint32_t*>(row) + x, static_cast<size_t>(count) * 4);
        return;
    }
    UnpackRun(f, reinterpret_cast<const uint16_t*>(row) + x, out, count);
}

void WriteTargetRow(IDirect3DSurface9* s, uint8_t* row, int x, int count, const uint32_t* in) {
    const D3DFORMAT f = s->Desc().Format;
    StoreArgbRow(in, row + static_cast<ptrdiff_t>(x) * D3DFormatBytes(f), count, f);
}

}  // namespace

// Nothing in the texture stage is changed until the scene and the render target are ready, so the
// false results need no stage restore. After that the order is save, set, draw, restore.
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
    // The order must match kStates, since both arrays are walked with the same index. The texture
    // is the first argument of both operations, as in ApplyOp.
    const uint32_t set[6] = {stage.colorOp, D3DTA_TEXTURE, stage.colorArg2, stage.alphaOp, D3DTA_TEXTURE, D3DTA_DIFFUSE};
    for (int k = 0; k < 6; ++k) lpDevice->SetTextureStageState(0, kStates[k], set[k]);
    lpDevice->SetRenderState(D3DRS_TEXTUREFACTOR, stage.factor);
    IDirect3DTexture9* texture = Resolve(src)->lpDT->lpTexture;
    lpDevice->SetTexture(0, texture);
    DTDrawRect(lpDevice, texture, x, y, width, height, u, v, du, dv, stage.diffuse);
    // The saved values go back only after the draw, which depends on the effect's settings.
    for (int k = 0; k < 6; ++k) lpDevice->SetTextureStageState(0, kStates[k], saved[k]);
    lpDevice->SetRenderState(D3DRS_TEXTUREFACTOR, savedFactor);
    DDRestoreRenderTarget();
    return true;
}

// Solves for each pixel p the equation p - p0 = a · e1 + b · e2, where e1 is the top edge and e2
// the left edge. Corners 0 to 2 fix this map; corner 3 only widens the bounding box, so the four
// must form a parallelogram. Pixel centres are taken at whole coordinates.
void DrawQuadCorners(const QuadTarget& t, const float cornerX[4], const float cornerY[4], int u0, int v0, int du,
                     int dv, const QuadShade& shade) {
    const bool blending = lpDevice->GetRenderState(D3DRS_ALPHABLENDENABLE) != 0;
    const double p0x = cornerX[0], p0y = cornerY[0];
    const double e1x = double(cornerX[1]) - p0x, e1y = double(cornerY[1]) - p0y;
    const double e2x = double(cornerX[2]) - p0x, e2y = double(cornerY[2]) - p0y;
    const double det = e1x * e2y - e1y * e2x;
    // A zero determinant means the edges are parallel or have no length, and the divisions below
    // would fail. A zero du or dv spans no texels.
    if (det == 0.0 || du == 0 || dv == 0) return;
    double minX = cornerX[0], maxX = cornerX[0], minY = cornerY[0], maxY = cornerY[0];
    for (int k = 1; k < 4; ++k) {
        minX = std::min(minX, double(cornerX[k]));
        maxX = std::max(maxX, double(cornerX[k]));
        minY = std::min(minY, double(cornerY[k]));
        maxY = std::max(maxY, double(cornerY[k]));
    }
    const int tw = static_cast<int>(t.surface->Desc().Width), th = static_cast<int>(t.surface->Desc().Height);
    // The box is rounded outwards and cut to the target, with x1 and y1 inclusive. Surplus columns
    // do no harm, as RowMap::Inside decides in the end.
    const int x0 = static_cast<int>(std::max(0.0, std::floor(minX)));
    const int x1 = static_cast<int>(std::min(double(tw - 1), std::ceil(maxX)));
    const int y0 = static_cast<int>(std::max(0.0, std::floor(minY)));
    const int y1 = static_cast<int>(std::min(double(th - 1), std::ceil(maxY)));
    if (x0 > x1 || y0 > y1) return;
    const ShadeTables tables(shade);
    // A copy never has to read the target, so it is also chosen with blending on when the tables
    // make each alpha 255.
    const bool copy = !blending || tables.opaque;
    const int n = x1 - x0 + 1;

    const IDirect3DSurface9* tex = t.texture;
    const D3DFORMAT texFormat = tex->Desc().Format, targetFormat = t.surface->Desc().Format;
    const bool tex32 = D3DFormatBytes(texFormat) == 4, target32 = D3DFormatBytes(targetFormat) == 4;
    const int texW = static_cast<int>(tex->Desc().Width), texH = static_cast<int>(tex->Desc().Height);
    const int texPitch = tex->Pitch() / (tex32 ? 4 : 2);
    // The straight gather indexes the texture with int arithmetic.
    const bool gatherFits = static_cast<int64_t>(texPitch) * texH <= INT32_MAX;
    const uint32_t* texels32 = reinterpret_cast<const uint32_t*>(tex->Bits());
    const uint16_t* texels16 = reinterpret_cast<const uint16_t*>(tex->Bits());
    // The row buffers are allocated once at the widest possible run. The two for 16-bit data stay
    // empty when the texture or the target is 32-bit.
    std::vector<uint32_t> texels(static_cast<size_t>(n)), target(target32 ? 0 : static_cast<size_t>(n));
    std::vector<uint16_t> raw16(tex32 ? 0 : static_cast<size_t>(n));
    std::vector<int> index(static_cast<size_t>(n));

    // The steps per column come from Cramer's rule and are the same in each row. Corners (10, 20),
    // (14, 20), (10, 24) give e1 = (4, 0), e2 = (0, 4), det = 16 and ax = 0.25: columns 10 to 13
    // get a = 0, 0.25, 0.5, 0.75, and column 14 gets 1 and is left out. With u0 = 0 and du = 8
    // they read texels 0, 2, 4, 6.
    RowMap m{0, e2y / det, 0, -e1y / det, u0, du, v0, dv};
    for (int py = y0; py <= y1; ++py) {
        const double ry = py - p0y;
        m.a0 = ((x0 - p0x) * e2y - ry * e2x) / det;
        m.b0 = (e1x * ry - e1y * (x0 - p0x)) / det;
        // The columns whose centre lies inside, from the affine forms (one pixel of slack each way).
        double lo = 0, hi = n - 1;
        auto narrow = [&](double c0, double slope) {
            // The coordinate is constant along the row, so the row is either unrestricted by it or
            // wholly outside; hi = -1 makes it empty.
            if (slope == 0.0) {
                if (c0 < 0.0 || c0 >= 1.0) hi = -1;
                return;
            }
            // k0 and k1 are where the coordinate crosses 0 and 1. A negative slope meets 1 first,
            // hence the swap.
            double k0 = (0.0 - c0) / slope, k1 = (1.0 - c0) / slope;
            if (k0 > k1) std::swap(k0, k1);
            lo = std::max(lo, std::floor(k0) - 1);
            hi = std::min(hi, std::ceil(k1) + 1);
        };
        narrow(m.a0, m.ax);
        narrow(m.b0, m.bx);
        if (lo > hi) continue;
        // a and b, and so the texel coordinates, are monotonic in k even as rounded doubles: the
        // inside columns are one run, found from its two ends.
        int first = static_cast<int>(lo), last = static_cast<int>(hi);
        while (first <= last && !m.Inside(first)) ++first;
        if (first > last) continue;
        while (!m.Inside(last)) --last;
        const int count = last - first + 1;
        // Being monotonic, the texel coordinates have their extremes at the two ends of the run,
        // so these four values decide whether any column needs wrapping.
        const int uA = m.U(first), uB = m.U(last), vA = m.V(first), vB = m.V(last);
        const bool within = gatherFits && std::min(uA, uB) >= 0 && std::max(uA, uB) < texW && std::min(vA, vB) >= 0 &&
                            std::max(vA, vB) < texH;
        if (tex32) {
            if (within) GatherRun32(texels32, texPitch, m, first, count, index.data(), texels.data());
            else GatherWrapped(texels32, texPitch, texW, texH, m, first, count, texels.data());
            // The top byte of X8R8G8B8 carries no alpha; setting it to 255 keeps shading and
            // blending from using stray bits.
            if (texFormat == D3DFMT_X8R8G8B8)
                for (int i = 0; i < count; ++i) texels[static_cast<size_t>(i)] |= 0xFF000000u;
        } else {
            if (within) GatherRun16(texels16, texPitch, m, first, count, index.data(), raw16.data());
            else GatherWrapped(texels16, texPitch, texW, texH, m, first, count, raw16.data());
            UnpackRun(texFormat, raw16.data(), texels.data(), count);
        }
        if (!tables.identity)
            for (int i = 0; i < count; ++i) texels[static_cast<size_t>(i)] = tables(texels[static_cast<size_t>(i)]);
        uint8_t* row = t.surface->Bits() + static_cast<ptrdiff_t>(py) * t.surface->Pitch();
        const int x = x0 + first;
        if (copy) {
            WriteTargetRow(t.surface, row, x, count, texels.data());
        } else if (target32) {
            // A 32-bit target is blended in place, without the intermediate row a 16-bit one
            // needs.
            uint32_t* out = reinterpret_cast<uint32_t*>(row) + x;
            BlendOnto(texels.data(), out, count);
            // BlendOnto blends the top byte like a colour channel, so it can fall below 255:
            // source alpha 128 over 255 gives 191. The unused byte is set back to 255.
            if (targetFormat == D3DFMT_X8R8G8B8)
                for (int i = 0; i < count; ++i) out[i] |= 0xFF000000u;
        } else {
            // The 16-bit target is widened, blended at 8 bits per channel and packed again, over
            // the covered columns only.
            ReadTargetRow(t.surface, row, x, count, target.data());
            BlendOnto(texels.data(), target.data(), count);
            WriteTargetRow(t.surface, row, x, count, target.data());
        }
    }
}

// SELECTARG1 maps to the texture because the texture is the first argument throughout. Unlisted
// codes fall back to Modulate, and BlendFactorAlpha is not produced here, so a caller who wants it
// sets it directly.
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

// Row loops here are written for the vectoriser: per row the clipping and the texel columns are
// settled first, then each stage is one plain loop over the row.
#pragma GCC optimize("tree-vectorize", "vect-cost-model=dynamic", "unswitch-loops")
#include "gfx/Blit.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/Log.h"
#include "gfx/Display.h"
#include "gfx/PixelConvert.h"
#include "gfx/SpriteBatch.h"

namespace {

// ---- per-channel arithmetic of the texture stage and the blend ----

// a·b/255 rounded, exact for all 8-bit a and b.
inline uint32_t Mul255(uint32_t a, uint32_t b) {
    // Adding the high byte back stands in for the division by 255. For 200 and 100, t is 20128, t
    // >> 8 is 78, and 20206 >> 8 gives 78, the rounded value of 78.43.
    const uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

inline uint32_t Min255(uint32_t v) { return v > 255 ? 255 : v; }

// Op is fixed at compile time, so the row loops carry no test for it. MODULATE2X doubles the
// rounded product and caps it: 200 by 200 gives 157, doubled 314, stored 255. BLENDFACTORALPHA
// needs no cap, because even two channels of 255 give f + (255 - f).
template <uint32_t Op>
inline uint32_t Channel(uint32_t a, uint32_t b, uint32_t f) {
    if constexpr (Op == D3DTOP_SELECTARG2) return b;
    else if constexpr (Op == D3DTOP_MODULATE) return Mul255(a, b);
    else if constexpr (Op == D3DTOP_MODULATE2X) return Min255(2 * Mul255(a, b));
    else if constexpr (Op == D3DTOP_MODULATE4X) return Min255(4 * Mul255(a, b));
    else if constexpr (Op == D3DTOP_ADD) return Min255(a + b);
    else if constexpr (Op == D3DTOP_SUBTRACT) return a > b ? a - b : 0;
    else if constexpr (Op == D3DTOP_BLENDFACTORALPHA) return Mul255(a, f) + Mul255(b, 255 - f);
    else return a;  // D3DTOP_SELECTARG1 and anything the device does not know
}

// The channels of mask only; the others come out 0.
template <uint32_t Op, uint32_t Mask>
inline uint32_t Combine(uint32_t a, uint32_t b, uint32_t f) {
    uint32_t r = 0;
    if constexpr ((Mask & 0xFF000000u) != 0) r |= Channel<Op>(a >> 24, b >> 24, f) << 24;
    if constexpr ((Mask & 0x00FFFFFFu) != 0) {
        r |= Channel<Op>((a >> 16) & 255, (b >> 16) & 255, f) << 16 | Channel<Op>((a >> 8) & 255, (b >> 8) & 255, f) << 8 |
             Channel<Op>(a & 255, b & 255, f);
    }
    return r;
}

// out = base outside mask, op(a, b) inside it; a is a row, b a row or a constant.
template <uint32_t Op, uint32_t Mask>
inline __attribute__((always_inline)) void OpRow(const uint32_t* a, const uint32_t* bRow, uint32_t bConst, uint32_t f,
                                                 const uint32_t* base, uint32_t* out, int n) {
    // Combine leaves the channels outside Mask at 0, so an OR is enough to join them with base.
    // Each pixel is read before it is written, which lets out be the same row as a or base.
    if (bRow) {
        for (int k = 0; k < n; ++k) out[k] = (base[k] & ~Mask) | Combine<Op, Mask>(a[k], bRow[k], f);
    } else {
        for (int k = 0; k < n; ++k) out[k] = (base[k] & ~Mask) | Combine<Op, Mask>(a[k], bConst, f);
    }
}

// Turns the run-time mask into a template argument. Just three cases exist: alpha only, colour
// only, and any other value, which is treated as all four channels.
template <uint32_t Op>
inline __attribute__((always_inline)) void OpRowMasked(const uint32_t* a, const uint32_t* bRow, uint32_t bConst,
                                                       uint32_t f, const uint32_t* base, uint32_t* out, int n,
                                                       uint32_t mask) {
    if (mask == 0xFF000000u) OpRow<Op, 0xFF000000u>(a, bRow, bConst, f, base, out, n);
    else if (mask == 0x00FFFFFFu) OpRow<Op, 0x00FFFFFFu>(a, bRow, bConst, f, base, out, n);
    else OpRow<Op, 0xFFFFFFFFu>(a, bRow, bConst, f, base, out, n);
}

// Built once for AVX2 and once for plain processors, with the choice made at load time. The
// helpers are forced inline so that their loops are compiled inside each of the two builds. The
// switch stands outside the loops and runs once per row.
__attribute__((target_clones("avx2", "default")))
void ApplyOp(uint32_t op, const uint32_t* a, const uint32_t* bRow, uint32_t bConst, uint32_t f,
             const uint32_t* base, uint32_t* out, int n, uint32_t mask) {
    switch (op) {
    case D3DTOP_SELECTARG2: OpRowMasked<D3DTOP_SELECTARG2>(a, bRow, bConst, f, base, out, n, mask); break;
    case D3DTOP_MODULATE: OpRowMasked<D3DTOP_MODULATE>(a, bRow, bConst, f, base, out, n, mask); break;
    case D3DTOP_MODULATE2X: OpRowMasked<D3DTOP_MODULATE2X>(a, bRow, bConst, f, base, out, n, mask); break;
    case D3DTOP_MODULATE4X: OpRowMasked<D3DTOP_MODULATE4X>(a, bRow, bConst, f, base, out, n, mask); break;
    case D3DTOP_ADD: OpRowMasked<D3DTOP_ADD>(a, bRow, bConst, f, base, out, n, mask); break;
    case D3DTOP_SUBTRACT: OpRowMasked<D3DTOP_SUBTRACT>(a, bRow, bConst, f, base, out, n, mask); break;
    case D3DTOP_BLENDFACTORALPHA: OpRowMasked<D3DTOP_BLENDFACTORALPHA>(a, bRow, bConst, f, base, out, n, mask); break;
    // Operations not listed act as SELECTARG1. D3DTOP_DISABLE should not arrive here, since
    // RunStageOp handles it first.
    default: OpRowMasked<D3DTOP_SELECTARG1>(a, bRow, bConst, f, base, out, n, mask); break;
    }
}

// The single-pixel form of the same, for stages that read no texel.
uint32_t OpPixel(uint32_t op, uint32_t a, uint32_t b, uint32_t f) {
    uint32_t out;
    // Passing the value as a row of one pixel reuses the row arithmetic, so constants and rows
    // round alike. The full mask keeps base out of the result.
    ApplyOp(op, &a, nullptr, b, f, &a, &out, 1, 0xFFFFFFFFu);
    return out;
}

// Source-alpha blend of every channel, alpha included: (s·a + d·(255 − a)) / 255 rounded.
inline uint32_t BlendPixel(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24, ia = 255 - a;
    // Red and blue are blended in one multiplication, 16 bits apart. Each sum is at most 255 * 255
    // + 128 = 65153, below 65536, so blue never carries into red.
    uint32_t rb = (s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * ia + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((s >> 8) & 0x00FF00FFu) * a + ((d >> 8) & 0x00FF00FFu) * ia + 0x00800080u;
    // Alpha and green are wanted in the high byte of each half, where the sum already has them, so
    // they are masked in place and not shifted down.
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

// Blends a row of stage results onto the target row. Keyed pictures hold only alpha 0 and 255,
// for which the blend is a plain choice between the two pixels.
__attribute__((target_clones("avx2", "default")))
void BlendRow(const uint32_t* __restrict s, uint32_t* __restrict d, int n) {
    // Stays 0 only if each alpha is 0 or 255: 0 + 1 = 1 and 255 + 1 = 256 both vanish under 0xFE,
    // while 128 + 1 = 129 leaves 128.
    uint32_t partial = 0;
    for (int k = 0; k < n; ++k) partial |= ((s[k] >> 24) + 1) & 0xFEu;
    if (partial == 0) {
        for (int k = 0; k < n; ++k) d[k] = (s[k] >> 24) ? s[k] : d[k];
        return;
    }
    for (int k = 0; k < n; ++k) d[k] = BlendPixel(s[k], d[k]);
}

// The same with the texel's alpha first scaled by a constant (alpha modulated by the diffuse
// alpha, colour handed through): one pass instead of a stage pass and a blend pass.
__attribute__((target_clones("avx2", "default")))
void BlendRowScaled(const uint32_t* __restrict s, uint32_t* __restrict d, int n, uint32_t scale) {
    for (int k = 0; k < n; ++k) {
        const uint32_t p = s[k], q = d[k];
        // The scaled alpha takes the place of the texel's alpha throughout. A texel alpha of 255
        // with scale 128 blends at 128 against 127 for the target.
        const uint32_t a = Mul255(p >> 24, scale), ia = 255 - a;
        uint32_t rb = (p & 0x00FF00FFu) * a + (q & 0x00FF00FFu) * ia + 0x00800080u;
        rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        // The texel's own alpha is swapped for the scaled one before blending, so the stored alpha
        // matches what a stage pass followed by BlendRow would give.
        uint32_t ag = (((p >> 8) & 0xFFu) | a << 16) * a + ((q >> 8) & 0x00FF00FFu) * ia + 0x00800080u;
        ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
        d[k] = rb | ag;
    }
}

// Widens 16-bit pixels to ARGB by repeating each field's top bits in the freed low bits, so full
// scale stays full: 31 becomes 255, and 16 becomes 128 + 4 = 132.
__attribute__((target_clones("avx2", "default")))
void UnpackRow(D3DFORMAT format, const uint16_t* __restrict src, uint32_t* __restrict dst, int n) {
    if (format == D3DFMT_R5G6B5) {
        for (int k = 0; k < n; ++k) {
            const uint32_t v = src[k];
            const uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
            dst[k] = 0xFF000000u | ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 | ((b << 3) | (b >> 2));
        }
        return;
    }
    // X1R5G5B5 has no alpha, so its pixels are made opaque whatever the top bit holds. A format
    // other than this one and R5G6B5 is read as 1-5-5-5 with a real alpha bit.
    const uint32_t forceAlpha = format == D3DFMT_X1R5G5B5 ? 0xFF000000u : 0u;
    for (int k = 0; k < n; ++k) {
        const uint32_t v = src[k];
        const uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        // Subtracting the alpha bit from 0 gives either 0 or all ones, and the shift leaves alpha
        // 0 or 255 without a branch.
        const uint32_t a = (0u - (v >> 15)) << 24;
        dst[k] = (a | forceAlpha) | ((r << 3) | (r >> 2)) << 16 | ((g << 3) | (g >> 2)) << 8 | ((b << 3) | (b >> 2));
    }
}

// Scratch rows that only grow. The four vectors are resized together, so checking the size of
// texels speaks for the others. Contents are left over from earlier use and must be written before
// they are read.
struct RowBuffers {
    std::vector<uint32_t> texels, stage, dest;
    std::vector<int> cols;
    void Reserve(int n) {
        if (static_cast<int>(texels.size()) < n) {
            texels.resize(n);
            stage.resize(n);
            dest.resize(n);
            cols.resize(n);
        }
    }
};

// One set per thread, shared by DTDrawRect, DDCopyRows and DDCopy24. A later Reserve may move the
// memory, so none of them may call another while holding pointers into it.
RowBuffers& Buffers() {
    thread_local RowBuffers buffers;
    return buffers;
}

// C++ division rounds towards zero, which would shift texels left of the start by one: -7 / 2
// gives -3, while the floor needed here is -4.
inline int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Repeats the texture beyond its edges. The common case avoids the division; a negative remainder
// is moved up, so -1 in a size of 64 becomes 63. The size must be above 0.
inline int Wrap(int64_t v, int size) {
    if (v >= 0 && v < size) return static_cast<int>(v);
    int64_t r = v % size;
    return static_cast<int>(r < 0 ? r + size : r);
}

// Texel of destination offset j for a quad of size d reading s texels from start: point sampling at
// the pixel centre, floor(start + (j + 0.5)·s/d).
inline int64_t SampleAt(int64_t start, int64_t j, int64_t s, int64_t d) {
    // The two unscaled cases are the general formula worked out. A mirrored quad starting at 64
    // reads 63 at offset 0, so start is the right edge and is itself not read.
    if (s == d) return start + j;
    if (s == -d) return start - j - 1;
    // Doubling both sides keeps the half pixel in whole numbers. With 4 texels over 8 pixels,
    // offset 3 gives 7 * 4 / 16, so texel 1.
    return start + FloorDiv((2 * j + 1) * s, 2 * d);
}

// Keyed 16-bit texels (alpha bit set or clear) onto a 16-bit target, converted to its layout.
__attribute__((target_clones("avx2", "default")))
void SelectRow16(const uint16_t* __restrict s, uint16_t* __restrict d, int n, bool toRgb565) {
    // The layouts agree, so the stored pixel is copied with its alpha bit.
    if (!toRgb565) {
        for (int k = 0; k < n; ++k) d[k] = (s[k] & 0x8000) ? s[k] : d[k];
        return;
    }
    for (int k = 0; k < n; ++k) {
        const uint32_t v = s[k];
        // Green has 5 bits in the picture and 6 in the target, so its top bit is repeated at the
        // bottom: 31 becomes 63 and 16 becomes 33.
        const uint32_t g5 = (v >> 5) & 31;
        const uint16_t c = static_cast<uint16_t>(((v >> 10) & 31) << 11 | ((g5 << 1) | (g5 >> 4)) << 5 | (v & 31));
        d[k] = (v & 0x8000) ? c : d[k];
    }
}

// Stage 0 as it stood when the draw began. It is read from the device once, so the row loop and
// its helpers work from the same fixed values.
struct StageSetup {
    uint32_t colorOp, alphaOp;
    uint32_t cArg1, cArg2, aArg1, aArg2;
    uint32_t diffuse, factor;
};

// Decides whether a draw needs a texture. SELECTARG1 ignores the second argument and SELECTARG2
// the first, so a texture named only in the ignored one does not count, nor does one in a disabled
// stage.
bool ReadsTexture(const StageSetup& st) {
    auto tex = [](uint32_t arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
    const bool c = st.colorOp != D3DTOP_DISABLE &&
                   ((tex(st.cArg1) && st.colorOp != D3DTOP_SELECTARG2) || (tex(st.cArg2) && st.colorOp != D3DTOP_SELECTARG1));
    const bool a = st.alphaOp != D3DTOP_DISABLE &&
                   ((tex(st.aArg1) && st.alphaOp != D3DTOP_SELECTARG2) || (tex(st.aArg2) && st.alphaOp != D3DTOP_SELECTARG1));
    return c || a;
}

// One argument: the texel row or a constant (the diffuse colour also stands for "current" at stage 0).
struct ArgValue {
    bool bRow;
    uint32_t c;
};

// Only the source part of the argument is looked at; its modifier bits play no part. The constant
// is meaningless when bRow is true.
ArgValue ResolveArg(uint32_t arg, const StageSetup& st) {
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_TEXTURE: return {true, 0};
    case D3DTA_TFACTOR: return {false, st.factor};
    default: return {false, st.diffuse};
    }
}

// Runs one operation over the channels in mask: out = base outside, op(arg1, arg2) inside.
void RunStageOp(uint32_t op, uint32_t arg1, uint32_t arg2, const StageSetup& st, const uint32_t* texels,
                const uint32_t* base, uint32_t* out, uint32_t* scratch, int n, uint32_t mask) {
    const uint32_t f = st.factor >> 24;
    // A disabled stage yields the diffuse colour in the masked channels. SELECTARG2 ignores its
    // first row, so base is passed there merely to supply a valid pointer.
    if (op == D3DTOP_DISABLE) {
        ApplyOp(D3DTOP_SELECTARG2, base, nullptr, st.diffuse, f, base, out, n, mask);
        return;
    }
    const ArgValue a = ResolveArg(arg1, st), b = ResolveArg(arg2, st);
    const uint32_t* aRow = texels;
    if (!a.bRow) {
        // With two constants the result is the same for the whole row, so it is worked out once
        // and then filled in.
        if (!b.bRow) {
            const uint32_t v = OpPixel(op, a.c, b.c, f);
            ApplyOp(D3DTOP_SELECTARG2, base, nullptr, v, f, base, out, n, mask);
            return;
        }
        // ApplyOp takes its first operand only as a row, so a constant first argument is spread
        // over scratch. Swapping the operands instead would break SUBTRACT and the factor blend.
        std::fill(scratch, scratch + n, a.c);
        aRow = scratch;
    }
    ApplyOp(op, aRow, b.bRow ? texels : nullptr, b.c, f, base, out, n, mask);
}

// Whether the stage hands the texel through unchanged in the channels of mask.
bool StageIsIdentity(uint32_t op, uint32_t arg1, uint32_t arg2, const StageSetup& st, uint32_t mask) {
    const ArgValue a = ResolveArg(arg1, st), b = ResolveArg(arg2, st);
    if (op == D3DTOP_SELECTARG1) return a.bRow;
    if (op == D3DTOP_SELECTARG2) return b.bRow;
    // Multiplying by 255 returns the channel unchanged, so MODULATE with a constant that is 255 in
    // each masked channel hands the texel through.
    if (op == D3DTOP_MODULATE) return (a.bRow && !b.bRow && (b.c & mask) == mask) || (b.bRow && !a.bRow && (a.c & mask) == mask);
    return false;
}

}  // namespace

// Draws one rectangle in software onto the device's current render target, using the stage 0 and
// blend states set beforehand. The setup picks the cheapest way to read texels and combine them,
// and the row loop then follows that choice. A negative source width or height mirrors the
// picture.
void DTDrawRect(IDirect3DDevice9* device, IDirect3DTexture9* texture, int dx, int dy, int dw, int dh, int sx, int sy,
                int sw, int sh, uint32_t diffuse) {
    if (!device || dw <= 0 || dh <= 0) return;
    IDirect3DSurface9* target = device->CurrentRenderTarget();
    if (!target) return;
    const D3DSURFACE_DESC& td = target->Desc();
    // The sums are made in 64 bits so that a large position plus size cannot overflow before it is
    // clipped.
    const int64_t x0 = std::max<int64_t>(dx, 0), x1 = std::min<int64_t>(int64_t(dx) + dw, td.Width);
    const int64_t y0 = std::max<int64_t>(dy, 0), y1 = std::min<int64_t>(int64_t(dy) + dh, td.Height);
    if (x1 <= x0 || y1 <= y0) return;
    const int n = static_cast<int>(x1 - x0);

    StageSetup st{device->GetTextureStageState(0, D3DTSS_COLOROP), device->GetTextureStageState(0, D3DTSS_ALPHAOP),
                  device->GetTextureStageState(0, D3DTSS_COLORARG1), device->GetTextureStageState(0, D3DTSS_COLORARG2),
                  device->GetTextureStageState(0, D3DTSS_ALPHAARG1), device->GetTextureStageState(0, D3DTSS_ALPHAARG2),
                  diffuse, device->GetRenderState(D3DRS_TEXTUREFACTOR)};
    const bool needTexture = ReadsTexture(st);
    IDirect3DSurface9* tex = texture ? texture->Level0() : nullptr;
    if (needTexture && (!tex || sw == 0 || sh == 0)) return;
    const bool blend = device->GetRenderState(D3DRS_ALPHABLENDENABLE) != 0;

    const bool colorIdentity = StageIsIdentity(st.colorOp, st.cArg1, st.cArg2, st, 0x00FFFFFFu);
    const bool alphaIdentity = StageIsIdentity(st.alphaOp, st.aArg1, st.aArg2, st, 0xFF000000u);

    RowBuffers& buf = Buffers();
    buf.Reserve(n);
    uint32_t* const texels = buf.texels.data();
    uint32_t* const stage = buf.stage.data();
    uint32_t* const dest = buf.dest.data();
    int* const cols = buf.cols.data();

    // Texel columns, and whether they run forwards or backwards without wrapping.
    int texW = 0, texH = 0, texBytes = 0;
    D3DFORMAT texFormat = D3DFMT_UNKNOWN;
    bool forward = false, backward = false;
    if (needTexture) {
        texW = static_cast<int>(tex->Desc().Width);
        texH = static_cast<int>(tex->Desc().Height);
        texFormat = tex->Desc().Format;
        texBytes = D3DFormatBytes(texFormat);
        // Sampling starts from the clipped column but keeps the offset from the unclipped edge, so
        // cutting the left side does not shift or rescale the picture.
        const int64_t first = SampleAt(sx, x0 - dx, sw, dw);
        forward = sw == dw && first >= 0 && first + n <= texW;
        backward = sw == -dw && first - (n - 1) >= 0 && first < texW;
        // For a straight run only cols[0] is filled, so later code may use the other entries only
        // when neither flag is set.
        if (forward || backward) cols[0] = static_cast<int>(first);
        else
            for (int k = 0; k < n; ++k) cols[k] = Wrap(SampleAt(sx, x0 - dx + k, sw, dw), texW);
    }
    // A texture drawn onto itself is read through a copy of each row.
    const bool copyRow = forward && tex == target;
    const int dstBytes = D3DFormatBytes(td.Format);
    // Colour handed through, alpha modulated by a constant: folded into the blend.
    int alphaScale = -1;
    if (needTexture && blend && colorIdentity && !alphaIdentity && st.alphaOp == D3DTOP_MODULATE && dstBytes == 4) {
        const ArgValue a = ResolveArg(st.aArg1, st), b = ResolveArg(st.aArg2, st);
        // Exactly one argument must be the texture. A value of -1 keeps the shortcut off, because
        // 0 is a valid scale.
        if (a.bRow != b.bRow) alphaScale = static_cast<int>((a.bRow ? b.c : a.c) >> 24);
    }
    // Keyed 16-bit pictures onto a 16-bit target: the blend is a choice, made on the stored pixels.
    const bool select16 = needTexture && blend && colorIdentity && alphaIdentity && texFormat == D3DFMT_A1R5G5B5 &&
                          dstBytes == 2 && (td.Format == D3DFMT_A1R5G5B5 || td.Format == D3DFMT_R5G6B5);

    // A constant stage result (no texel read) is computed once.
    if (!needTexture) {
        // The colour pass fills the low three bytes and the alpha pass then adds the top one,
        // keeping the colour through base. Here texels serves as scratch space for a single pixel.
        uint32_t one = 0;
        StageSetup s1 = st;
        RunStageOp(st.colorOp, st.cArg1, st.cArg2, s1, &one, &one, &one, texels, 1, 0x00FFFFFFu);
        RunStageOp(st.alphaOp, st.aArg1, st.aArg2, s1, &one, &one, &one, texels, 1, 0xFF000000u);
        std::fill(stage, stage + n, one);
    }

    for (int64_t y = y0; y < y1; ++y) {
        const uint32_t* s = stage;
        uint8_t* drow = target->Bits() + static_cast<size_t>(y) * target->Pitch();
        if (select16) {
            // Rows wrap like columns, measured from the unclipped top edge.
            const int row = Wrap(SampleAt(sy, y - dy, sh, dh), texH);
            const uint16_t* src = reinterpret_cast<const uint16_t*>(tex->Bits() + static_cast<size_t>(row) * tex->Pitch());
            const uint16_t* t = src + cols[0];
            if (copyRow) {
                // The texel buffer is borrowed for 16-bit pixels; its n entries of 4 bytes hold
                // twice what is needed.
                std::memcpy(texels, t, static_cast<size_t>(n) * 2);
                t = reinterpret_cast<const uint16_t*>(texels);
            } else if (!forward) {
                uint16_t* tmp = reinterpret_cast<uint16_t*>(texels);
                if (backward) {
                    // The pointer stands on the rightmost texel of the run, so negative steps walk
                    // through it from right to left.
                    for (int k = 0; k < n; ++k) tmp[k] = t[-k];
                } else {
                    for (int k = 0; k < n; ++k) tmp[k] = src[cols[k]];
                }
                t = tmp;
            }
            SelectRow16(t, reinterpret_cast<uint16_t*>(drow) + x0, n, td.Format == D3DFMT_R5G6B5);
            continue;
        }
        if (needTexture) {
            const int row = Wrap(SampleAt(sy, y - dy, sh, dh), texH);
            const uint8_t* trow = tex->Bits() + static_cast<size_t>(row) * tex->Pitch();
            const uint32_t* t = texels;
            if (texBytes == 4) {
                const uint32_t* src = reinterpret_cast<const uint32_t*>(trow);
                if (copyRow) {
                    std::memcpy(texels, src + cols[0], static_cast<size_t>(n) * 4);
                } else if (forward) {
                    // Nothing is copied here: the later stages read straight from the texture's
                    // memory and must not write through this pointer.
                    t = src + cols[0];
                } else if (backward) {
                    const uint32_t* p = src + cols[0];
                    for (int k = 0; k < n; ++k) texels[k] = p[-k];
                } else {
                    for (int k = 0; k < n; ++k) texels[k] = src[cols[k]];
                }
            } else {
                const uint16_t* src = reinterpret_cast<const uint16_t*>(trow);
                if (forward) {
                    UnpackRow(texFormat, src + cols[0], texels, n);
                } else if (backward) {
                    uint16_t* tmp = reinterpret_cast<uint16_t*>(dest);  // dest is refilled below
                    for (int k = 0; k < n; ++k) tmp[k] = src[cols[0] - k];
                    UnpackRow(texFormat, tmp, texels, n);
                } else {
                    uint16_t* tmp = reinterpret_cast<uint16_t*>(dest);  // dest is refilled below
                    for (int k = 0; k < n; ++k) tmp[k] = src[cols[k]];
                    UnpackRow(texFormat, tmp, texels, n);
                }
            }
            if (alphaScale >= 0) {
                // Stage and blend happen in this one call, which writes the target directly, so
                // the rest of the row's work is skipped.
                BlendRowScaled(t, reinterpret_cast<uint32_t*>(drow) + x0, n, static_cast<uint32_t>(alphaScale));
                continue;
            }
            if (colorIdentity && alphaIdentity) {
                s = t;
            } else {
                if (colorIdentity) {
                    // Colour already equals the texel, so only alpha is computed, with the texel
                    // row as the base. The dest row is free as scratch until the target is loaded
                    // into it.
                    RunStageOp(st.alphaOp, st.aArg1, st.aArg2, st, t, t, stage, dest, n, 0xFF000000u);
                } else {
                    // The colour pass comes first and carries the texel's alpha over from its
                    // base. The alpha pass then works on top of that result, and an unchanged
                    // alpha needs no second pass.
                    RunStageOp(st.colorOp, st.cArg1, st.cArg2, st, t, t, stage, dest, n, 0x00FFFFFFu);
                    if (!alphaIdentity) RunStageOp(st.alphaOp, st.aArg1, st.aArg2, st, t, stage, stage, dest, n, 0xFF000000u);
                }
                s = stage;
            }
        }
        if (dstBytes == 4) {
            uint32_t* d = reinterpret_cast<uint32_t*>(drow) + x0;
            if (blend) BlendRow(s, d, n);
            else std::memcpy(d, s, static_cast<size_t>(n) * 4);
        } else {
            uint16_t* d = reinterpret_cast<uint16_t*>(drow) + x0;
            if (blend) {
                // A 16-bit target cannot be blended in place, so its row is widened, blended at 8
                // bits a channel and packed again.
                UnpackRow(td.Format, d, dest, n);
                BlendRow(s, dest, n);
                StoreArgbRow(dest, reinterpret_cast<uint8_t*>(d), n, td.Format);
            } else {
                StoreArgbRow(s, reinterpret_cast<uint8_t*>(d), n, td.Format);
            }
        }
    }
}

namespace {

// Writes the blit's four vertices as a triangle strip: top-left, bottom-left, top-right,
// bottom-right, on pixel edges.
bool WriteQuadVertices(DDSURFACEDATA* src, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh,
                       uint32_t diffuse) {
    IDirect3DVertexBuffer9* vb = src->lpDT->lpVertexBuffer;
    if (!vb) return true;  // the device draws from the rectangle itself
    void* data = nullptr;
    // If the buffer cannot be locked, the caller gives up the whole blit.
    if (Failed(vb->Lock(0, DT_QUAD_VERTICES * DT_VERTEX_SIZE, &data, 0))) return false;
    struct Vertex {
        float x, y, z, rhw;
        uint32_t diffuse;
        float u, v;
    };
    // The buffer was created with DT_VERTEX_SIZE bytes per vertex, so any padding or extra field
    // here would misplace the vertices after the first.
    static_assert(sizeof(Vertex) == DT_VERTEX_SIZE);
    // Texture coordinates are fractions of the texture, not of the picture, which may be smaller.
    // A size of 0 is replaced by 1 to keep the division defined.
    const float tw = static_cast<float>(src->nTexWidth ? src->nTexWidth : 1);
    const float th = static_cast<float>(src->nTexHeight ? src->nTexHeight : 1);
    // Direct3D 9 puts pixel centres on whole coordinates, so the edges lie half a pixel earlier:
    // dx 10 with dw 4 runs from 9.5 to 13.5 and covers pixels 10 to 13.
    const float l = dx - 0.5f, t = dy - 0.5f, r = dx + dw - 0.5f, b = dy + dh - 0.5f;
    const float u0 = sx / tw, v0 = sy / th, u1 = (sx + sw) / tw, v1 = (sy + sh) / th;
    const Vertex quad[4] = {{l, t, 0, 1, diffuse, u0, v0}, {l, b, 0, 1, diffuse, u0, v1},
                            {r, t, 0, 1, diffuse, u1, v0}, {r, b, 0, 1, diffuse, u1, v1}};
    std::memcpy(data, quad, sizeof quad);
    vb->Unlock();
    return true;
}

// The surface the quad reads: the base texture of a descriptor.
IDirect3DTexture9* TextureOf(DDSURFACEDATA* sd) { return sd && sd->lpDT ? sd->lpDT->lpTexture : nullptr; }

// ---- Direct3D pixel copy on locked surfaces ----

uint16_t ToBackLayout16(uint16_t p) {
    const PIXELFORMAT& f = PixelFormat;
    const PIXELFORMAT& b = BackPixelFormat;
    uint32_t r = (p >> f.nRShift) & f.nRMax, g = (p >> f.nGShift) & f.nGMax, bl = (p >> f.nBShift) & f.nBMax;
    // When the back buffer has the wider green field the value is doubled, so 31 becomes 62. The
    // alpha bit is dropped, because only the three colour fields are moved.
    if (b.nGMax > f.nGMax) g *= 2;
    return static_cast<uint16_t>(r << b.nRShift | g << b.nGShift | bl << b.nBShift);
}

// Copies an unscaled area. The ranges i0 to i1 and j0 to j1 are offsets into both rectangles and
// must already lie on both surfaces, since nothing is checked here.
template <typename T>
void CopyEqual(const cSurfaceLock& ld, const cSurfaceLock& ls, int i0, int i1, int j0, int j1, int dx, int dy,
               int sx, int sy, bool keyed, bool toBack16) {
    const int n = j1 - j0;
    for (int i = i0; i < i1; ++i) {
        T* d = ld.Row<T>(dy + i) + dx + j0;
        const T* s = ls.Row<T>(sy + i) + sx + j0;
        if constexpr (sizeof(T) == 4) {
            if (keyed) {
                for (int j = 0; j < n; ++j) d[j] = (s[j] >> 24) ? s[j] : d[j];
            } else {
                std::memcpy(d, s, static_cast<size_t>(n) * 4);
            }
        } else {
            if (toBack16) {
                for (int j = 0; j < n; ++j)
                    if (!keyed || (s[j] & 0xA000)) d[j] = ToBackLayout16(s[j]);
            } else if (keyed) {
                for (int j = 0; j < n; ++j) d[j] = (s[j] & 0xA000) ? s[j] : d[j];
            } else {
                std::memcpy(d, s, static_cast<size_t>(n) * 2);
            }
        }
    }
}

template <typename T>
void CopyScaled(const cSurfaceLock& ld, const cSurfaceLock& ls, int DW, int DH, int SW, int SH, int dx, int dy,
                int dw, int dh, int sx, int sy, int sw, int sh, bool keyed, bool toBack16) {
    // Offsets as the copy computes them: trunc(j·sw/dw) in floats; a backwards offset c counts as c − 1.
    auto offset = [](int j, int s, int d) {
        // Sampling is at the pixel's left edge, unlike SampleAt: with 3 texels on 2 pixels, pixel
        // 1 reads texel 1 here and texel 2 there. For a mirrored copy from 64, j = 1 gives -1,
        // then -2, so column 62.
        const int c = static_cast<int>(static_cast<float>(j) * static_cast<float>(s) / static_cast<float>(d));
        return s < 0 ? c - 1 : c;
    };
    for (int i = 0; i < dh; ++i) {
        const int ty = dy + i;
        const int ry = sy + offset(i, sh, dh);
        // Rows and columns are checked one by one, because a stretched or mirrored rectangle may
        // leave either surface at any side.
        if (ty < 0 || ty >= DH || ry < 0 || ry >= SH) continue;
        T* d = ld.Row<T>(ty);
        const T* s = ls.Row<T>(ry);
        for (int j = 0; j < dw; ++j) {
            const int tx = dx + j;
            const int rx = sx + offset(j, sw, dw);
            if (tx < 0 || tx >= DW || rx < 0 || rx >= SW) continue;
            const T p = s[rx];
            if constexpr (sizeof(T) == 4) {
                if (!keyed || (p >> 24)) d[tx] = p;
            } else {
                if (!keyed || (p & 0xA000)) d[tx] = toBack16 ? ToBackLayout16(p) : p;
            }
        }
    }
}

// Copies on the processor for surfaces the device path does not take. It receives unclipped
// rectangles and clips them itself, against the picture sizes in the descriptors, so padding
// beyond the picture is neither read nor written.
void PixelCopy(DDSURFACEDATA* dst, int dx, int dy, int dw, int dh, DDSURFACEDATA* src, int sx, int sy, int sw,
               int sh, int flags) {
    if (dw <= 0 || dh <= 0 || sw == 0 || sh == 0) return;
    cSurfaceLock ld(dst, g_nDDBpp);
    if (!ld.IsLocked()) {
        DebugLog("Lock 失敗！");
        return;
    }
    cSurfaceLock ls(src, g_nDDBpp);
    if (!ls.IsLocked()) {
        DebugLog("Lock 失敗！");
        return;
    }
    const int bytes = ld.BytesPerPixel();
    // Both surfaces must have the same pixel size of 2 or 4 bytes; other pairs are left undrawn.
    if (bytes != ls.BytesPerPixel() || (bytes != 2 && bytes != 4)) return;
    const bool keyed = flags == DDBLT_FLAG_KEY;
    // Pixels are converted to the back buffer's layout only for 16-bit copies onto BackBuffer
    // itself while g_nDDWindowMode is 0.
    const bool toBack16 = bytes == 2 && dst == &BackBuffer && g_nDDWindowMode == 0;
    const int DW = dst->nWidth, DH = dst->nHeight, SW = src->nWidth, SH = src->nHeight;
    // A mirrored copy has sw = -dw, so it never counts as equal and goes to CopyScaled, which
    // handles negative sizes.
    if (sw == dw && sh == dh) {
        // One offset range serves both rectangles. With dx = -5 and sx = 0 the copy starts at
        // offset 5, drawing source row or column 5 at position 0, so the picture stays aligned.
        const int i0 = std::max({0, -dy, -sy}), i1 = std::min({dh, DH - dy, SH - sy});
        const int j0 = std::max({0, -dx, -sx}), j1 = std::min({dw, DW - dx, SW - sx});
        if (i1 <= i0 || j1 <= j0) return;
        if (bytes == 4) CopyEqual<uint32_t>(ld, ls, i0, i1, j0, j1, dx, dy, sx, sy, keyed, false);
        else CopyEqual<uint16_t>(ld, ls, i0, i1, j0, j1, dx, dy, sx, sy, keyed, toBack16);
        return;
    }
    if (bytes == 4) CopyScaled<uint32_t>(ld, ls, DW, DH, SW, SH, dx, dy, dw, dh, sx, sy, sw, sh, keyed, false);
    else CopyScaled<uint16_t>(ld, ls, DW, DH, SW, SH, dx, dy, dw, dh, sx, sy, sw, sh, keyed, toBack16);
}

void BltD3D(DDSURFACEDATA* dst, int dx, int dy, int dw, int dh, DDSURFACEDATA* src, int sx, int sy, int sw, int sh,
            int flags) {
    DDResolveAlias(&dst);
    DDResolveAlias(&src);
    // A flush always copies VirBackBuffer to BackBuffer, whatever was passed in. The redirection
    // is left out here so that the real back buffer can be reached.
    if (lpDTCon->bFlushing) {
        dst = &BackBuffer;
        src = &VirBackBuffer;
    } else {
        DDRedirectBackBuffer(&dst);
        DDRedirectBackBuffer(&src);
    }
    if (!dst->lpDT || !src->lpDT || !dst->lpDT->lpSurface || !src->lpDT->lpSurface) return;
    // The device path can draw only onto a render target and from a texture outside system memory;
    // other pairs are copied pixel by pixel.
    if (!dst->lpDT->bRenderTarget || src->lpDT->nMemoryType == DTMEMORYTYPE_SYSTEM) {
        PixelCopy(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, flags);
        return;
    }
    if (!src->lpDT->lpTexture) return;
    if (!DDClipBlt(dst, &dx, &dy, &dw, &dh, src, &sx, &sy, &sw, &sh)) return;
    // An open sprite batch takes the already clipped rectangle and nothing is drawn now.
    if (DDCurrentSpriteBatch()) {
        DDQueueBatchBlit(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, flags);
        return;
    }
    if (!WriteQuadVertices(src, dx, dy, dw, dh, sx, sy, sw, sh, lpDTCon->dwDiffuse)) return;
    if (!DDBeginScene()) return;
    if (!DDSetRenderTarget(0, dst)) return;
    // A plain blit of a keyed texture would let the old target show through its transparent
    // texels. Clearing the rectangle to the key colour first makes those places come out as the
    // key, as a straight copy would.
    if (flags == 0 && src->lpDT->bColorKey) DTClearBeforeKeyedCopy(dst, dx, dy, dw, dh);
    DTDrawBltQuad(src, dx, dy, dw, dh, sx, sy, sw, sh, lpDTCon->dwDiffuse, lpDTCon->nColorOp, lpDTCon->nAlphaOp);
    DDRestoreRenderTarget();
}

// ---- DirectDraw: copies between SDL surfaces ----

struct DDRect {
    int dx, dy, dw, dh, sx, sy, sw, sh;
};

// Copies or stretches between surfaces with pixels of type T. The key is compared with the whole
// stored pixel, cut to the width of T.
template <typename T>
void DDCopyRows(SDL_Surface* d, SDL_Surface* s, const DDRect& r, bool keyed, uint32_t key) {
    const int DW = d->w, DH = d->h, SW = s->w, SH = s->h;
    auto drow = [&](int y) { return reinterpret_cast<T*>(static_cast<uint8_t*>(d->pixels) + static_cast<size_t>(y) * d->pitch); };
    auto srow = [&](int y) { return reinterpret_cast<const T*>(static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch); };
    const T k = static_cast<T>(key);
    if (r.sw == r.dw && r.sh == r.dh) {
        // Bounded by both surfaces whatever the clip left.
        const int i0 = std::max({0, -r.dy, -r.sy}), i1 = std::min({r.dh, DH - r.dy, SH - r.sy});
        const int j0 = std::max({0, -r.dx, -r.sx}), j1 = std::min({r.dw, DW - r.dx, SW - r.sx});
        if (i1 <= i0 || j1 <= j0) return;
        const int n = j1 - j0;
        const bool sameSurface = d == s;
        if (sameSurface && r.dy > r.sy) {
            // Overlapping rows on one surface: copy bottom-up.
            for (int i = i1 - 1; i >= i0; --i) {
                T* dp = drow(r.dy + i) + r.dx + j0;
                const T* sp = srow(r.sy + i) + r.sx + j0;
                if (keyed) {
                    for (int j = 0; j < n; ++j) if (sp[j] != k) dp[j] = sp[j];
                } else {
                    std::memmove(dp, sp, static_cast<size_t>(n) * sizeof(T));
                }
            }
            return;
        }
        for (int i = i0; i < i1; ++i) {
            T* dp = drow(r.dy + i) + r.dx + j0;
            const T* sp = srow(r.sy + i) + r.sx + j0;
            if (keyed) {
                // The old pixel is written back where the key matches, so the loop stores on each
                // step and has no branch to stop it from being vectorised.
                for (int j = 0; j < n; ++j) dp[j] = sp[j] == k ? dp[j] : sp[j];
            } else {
                // With one surface and equal row positions the two spans can overlap, which
                // memmove allows and memcpy does not.
                std::memmove(dp, sp, static_cast<size_t>(n) * sizeof(T));
            }
        }
        return;
    }
    // Nearest stretch: source column floor(j·sw/dw), row floor(i·sh/dh).
    RowBuffers& buf = Buffers();
    buf.Reserve(r.dw);
    int* cols = buf.cols.data();
    // Source columns never decrease from left to right, so trimming both ends is enough and the
    // columns between need no check.
    int j0 = 0, j1 = r.dw;
    for (int j = 0; j < r.dw; ++j) cols[j] = r.sx + static_cast<int>(int64_t(j) * r.sw / r.dw);
    while (j0 < j1 && (r.dx + j0 < 0 || cols[j0] < 0)) ++j0;
    while (j1 > j0 && (r.dx + j1 - 1 >= DW || cols[j1 - 1] >= SW)) --j1;
    for (int i = 0; i < r.dh; ++i) {
        const int ty = r.dy + i, ry = r.sy + static_cast<int>(int64_t(i) * r.sh / r.dh);
        if (ty < 0 || ty >= DH || ry < 0 || ry >= SH) continue;
        // With a negative position this points left of the row, but only offsets from j0 to j1 are
        // used, and those lie on the surface.
        T* dp = drow(ty) + r.dx;
        const T* sp = srow(ry);
        if (keyed) {
            for (int j = j0; j < j1; ++j) {
                const T p = sp[cols[j]];
                dp[j] = p == k ? dp[j] : p;
            }
        } else {
            for (int j = j0; j < j1; ++j) dp[j] = sp[cols[j]];
        }
    }
}

// 24-bit pixels are three bytes: blue, green, red.
struct Pixel24 {
    // A plain byte array keeps the struct at 3 bytes without padding, so it can be laid over a row
    // of pixels.
    uint8_t b[3];
    bool operator==(const Pixel24& o) const { return b[0] == o.b[0] && b[1] == o.b[1] && b[2] == o.b[2]; }
    bool operator!=(const Pixel24& o) const { return !(*this == o); }
};

void DDCopy24(SDL_Surface* d, SDL_Surface* s, const DDRect& r, bool keyed, uint32_t key) {
    // The key's lowest byte is compared with blue, following the byte order in memory.
    const Pixel24 k{{static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key >> 16)}};
    // Source columns, and the destination columns that lie on both surfaces.
    RowBuffers& buf = Buffers();
    buf.Reserve(r.dw);
    int* cols = buf.cols.data();
    // Column and row steps are chosen separately, so a copy stretched in one direction still steps
    // evenly in the other.
    for (int j = 0; j < r.dw; ++j) cols[j] = r.sx + (r.sw == r.dw ? j : static_cast<int>(int64_t(j) * r.sw / r.dw));
    int j0 = 0, j1 = r.dw;
    while (j0 < j1 && (r.dx + j0 < 0 || cols[j0] < 0)) ++j0;
    while (j1 > j0 && (r.dx + j1 - 1 >= d->w || cols[j1 - 1] >= s->w)) --j1;
    for (int i = 0; i < r.dh; ++i) {
        const int ty = r.dy + i, ry = r.sy + (r.sh == r.dh ? i : static_cast<int>(int64_t(i) * r.sh / r.dh));
        if (ty < 0 || ty >= d->h || ry < 0 || ry >= s->h) continue;
        Pixel24* dp = reinterpret_cast<Pixel24*>(static_cast<uint8_t*>(d->pixels) + static_cast<size_t>(ty) * d->pitch) + r.dx;
        const Pixel24* sp = reinterpret_cast<const Pixel24*>(static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(ry) * s->pitch);
        // The bulk copy needs consecutive columns and no key test. It is also kept off a single
        // surface, where the spans might overlap and memcpy would be undefined.
        if (!keyed && r.sw == r.dw && d != s) {
            std::memcpy(dp + j0, sp + cols[j0], static_cast<size_t>(j1 - j0) * 3);
            continue;
        }
        for (int j = j0; j < j1; ++j) {
            const Pixel24 p = sp[cols[j]];
            if (!keyed || p != k) dp[j] = p;
        }
    }
}

// Checks, locks and then picks the copy for the pixel size. Negative source sizes are refused, so
// DirectDraw copies are never mirrored here, and surfaces with different pixel sizes are not
// converted.
void DDCopyRect(SDL_Surface* d, SDL_Surface* s, const DDRect& r, int flags) {
    if (!d || !s || r.dw <= 0 || r.dh <= 0 || r.sw <= 0 || r.sh <= 0) return;
    if (d->format->BytesPerPixel != s->format->BytesPerPixel) return;
    uint32_t key = 0;
    // The key is used only when the caller asks for it and the source has one; otherwise the copy
    // is plain.
    const bool keyed = flags == DDBLT_FLAG_KEY && SDL_GetColorKey(s, &key) == 0;
    // When source and destination are the same surface it is locked once, and so unlocked once.
    const bool lockD = SDL_MUSTLOCK(d), lockS = SDL_MUSTLOCK(s) && s != d;
    if (lockD && SDL_LockSurface(d) != 0) return;
    if (lockS && SDL_LockSurface(s) != 0) {
        if (lockD) SDL_UnlockSurface(d);
        return;
    }
    switch (d->format->BytesPerPixel) {
    case 1: DDCopyRows<uint8_t>(d, s, r, keyed, key); break;
    case 2: DDCopyRows<uint16_t>(d, s, r, keyed, key); break;
    case 3: DDCopy24(d, s, r, keyed, key); break;
    case 4: DDCopyRows<uint32_t>(d, s, r, keyed, key); break;
    default: break;
    }
    if (lockS) SDL_UnlockSurface(s);
    if (lockD) SDL_UnlockSurface(d);
}

SDL_Surface* DDSurfaceOf(DDSURFACEDATA* sd) { return sd && sd->lpDDS ? sd->lpDDS->lpSurface : nullptr; }

}  // namespace

// Sets stage 0 to combine the texture with the diffuse colour and then draws. DTDrawRect reads
// these states back from the device, so they must be set before the call; they stay set
// afterwards.
void DTDrawBltQuad(DDSURFACEDATA* src, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh,
                   uint32_t diffuse, int colorOp, int alphaOp) {
    lpDevice->SetTextureStageState(0, D3DTSS_COLOROP, static_cast<uint32_t>(colorOp));
    lpDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    lpDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    lpDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, static_cast<uint32_t>(alphaOp));
    lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    IDirect3DTexture9* texture = TextureOf(src);
    lpDevice->SetTexture(0, texture);
    DTDrawRect(lpDevice, texture, dx, dy, dw, dh, sx, sy, sw, sh, diffuse);
}

// Fills the rectangle with the transparent colour that a following plain copy of a keyed texture
// should leave behind. The back buffer takes the opaque form of that colour, other targets the
// transparent one.
void DTClearBeforeKeyedCopy(DDSURFACEDATA* dst, int dx, int dy, int dw, int dh) {
    // The clear takes a colour: the 16-bit forms go through the texture layout they are stored in.
    uint32_t color;
    if (dst == &BackBuffer)
        color = g_nDDBpp == 16 ? UnpackArgb16(D3DFMT_A1R5G5B5, lpDTCon->wTransmitOpaque16) : lpDTCon->dwTransmitOpaque;
    else
        color = g_nDDBpp == 16 ? UnpackArgb16(D3DFMT_A1R5G5B5, lpDTCon->wTransmit_16) : 0u;
    const RECT r{dx, dy, dx + dw, dy + dh};
    lpDevice->Clear(1, &r, D3DCLEAR_TARGET, color, 1.0f, 0);
}

// Cuts both rectangles in place and returns 1 if something is left to draw. After a 0 the values
// may be partly changed and must not be used.
int DDClipBlt(DDSURFACEDATA* dst, int* dx, int* dy, int* dw, int* dh, DDSURFACEDATA* src, int* sx, int* sy, int* sw,
              int* sh) {
    if (!dst || !src || !dx || !dy || !dw || !dh || !sx || !sy || !sw || !sh) return 0;
    if (*dw <= 0 || *dh <= 0 || *sw == 0 || *sh == 0) return 0;
    // The signs are kept because a cut can push a size past zero, which would otherwise look like
    // a mirrored blit at the end.
    const int swSign = *sw < 0 ? -1 : 1, shSign = *sh < 0 ? -1 : 1;
    const bool d3d = lpDTCon != nullptr;
    if (*sw == *dw && *sh == *dh) {
        // One axis: the source is cut to its surface, then the destination to its own.
        auto cutEqual = [](int* d, int* s, int* size, int srcLimit, int dstLimit) {
            // A source starting left of its surface shrinks, but the destination does not move:
            // with sx = -4 and width 32, texel 0 is drawn at dx and 28 columns remain.
            if (*s < 0) {
                *size += *s;
                *s = 0;
            }
            if (*s + *size > srcLimit) *size = srcLimit - *s;
            // Cutting the destination moves the source along: dx = -10 with width 32 leaves 22
            // columns, read from 10 further right.
            if (*d < 0) {
                *s -= *d;
                *size += *d;
                *d = 0;
            }
            // Both edges are cut, so a picture wider than the screen still draws its visible part.
            if (*d + *size > dstLimit) *size = dstLimit - *d;
        };
        int w = *sw, h = *sh;
        cutEqual(dx, sx, &w, src->nWidth, dst->nWidth);
        cutEqual(dy, sy, &h, src->nHeight, dst->nHeight);
        *sw = *dw = w;
        *sh = *dh = h;
    } else {
        if (!d3d && (*sw < 0 || *sh < 0)) return 0;
        // The source is cut on its normalised rectangle; the destination keeps its position and
        // shrinks by the kept fraction.
        auto cutSource = [](int* s, int* size, int* dsize, int limit) {
            // A start of 64 with size -32 covers 32 to 64. Cutting works on these ordered bounds,
            // and the direction is put back afterwards.
            const int64_t lo = *size < 0 ? int64_t(*s) + *size : *s;
            const int64_t hi = *size < 0 ? *s : int64_t(*s) + *size;
            // If 100 source columns meet a limit of 80, 80 are kept and a destination width of 50
            // becomes 50 * 80 / 100 = 40.
            const int64_t nlo = std::max<int64_t>(lo, 0), nhi = std::min<int64_t>(hi, limit);
            const int64_t kept = nhi - nlo, whole = hi - lo;
            if (kept <= 0) {
                *size = 0;
                return;
            }
            *dsize = static_cast<int>(int64_t(*dsize) * kept / whole);
            if (*size < 0) {
                *s = static_cast<int>(nhi);
                *size = static_cast<int>(-kept);
            } else {
                *s = static_cast<int>(nlo);
                *size = static_cast<int>(kept);
            }
        };
        cutSource(sx, sw, dw, src->nWidth);
        cutSource(sy, sh, dh, src->nHeight);
        if (*sw == 0 || *sh == 0 || *dw <= 0 || *dh <= 0) return 0;
        // Direct3D leaves the destination uncut, since DTDrawRect clips it to the target without
        // changing the scale. DirectDraw has to cut here, in proportion.
        if (!d3d) {
            auto cutDest = [](int* d, int* dsize, int* s, int* ssize, int limit) {
                if (*d < 0) {
                    // With d = -10, dsize 40 and ssize 20, a quarter of the width is hidden: 5
                    // source columns are skipped, leaving 15 for 30 pixels.
                    const int skip = static_cast<int>((static_cast<double>(-*d) / *dsize) * *ssize);
                    *s += skip;
                    *ssize -= skip;
                    *dsize += *d;
                    *d = 0;
                }
                if (*dsize > 0 && *d + *dsize > limit) {
                    // A destination wholly beyond the limit makes this 0 or negative, and the
                    // final test then rejects the blit.
                    const int keep = limit - *d;
                    *ssize = static_cast<int>(int64_t(*ssize) * keep / *dsize);
                    *dsize = keep;
                }
            };
            cutDest(dx, dw, sx, sw, dst->nWidth);
            cutDest(dy, dh, sy, sh, dst->nHeight);
        }
    }
    // A rectangle entirely off a surface ends with a zero or reversed size. Comparing with the
    // first signs catches that and still lets real mirrored sizes through.
    const bool signsKept = *sw != 0 && *sh != 0 && (*sw < 0 ? -1 : 1) == swSign && (*sh < 0 ? -1 : 1) == shSign;
    return signsKept && *dw > 0 && *dh > 0 ? 1 : 0;
}

// Entry point for stretched blits on both back-ends. Direct3D gets the rectangles unclipped,
// because BltD3D may first swap the surfaces and must clip against the ones it really uses.
void DDBlt(DDSURFACEDATA* dst, int dx, int dy, int dw, int dh, DDSURFACEDATA* src, int sx, int sy, int sw, int sh,
           int flags) {
    DDGuard guard(DDMutex());
    if (g_bClosing) return;
    if (!dst || !src) return;
    // The source rectangle is translated for mirrored sheets before any clipping, so the cuts
    // apply to the place actually read.
    DDMapMirrorRect(src, &sx, &sy, &sw, &sh);
    if (lpDTCon) {
        if (lpDevice) BltD3D(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, flags);
        return;
    }
    SDL_Surface* d = DDSurfaceOf(dst);
    SDL_Surface* s = DDSurfaceOf(src);
    if (!d || !s) return;
    if (!DDClipBlt(dst, &dx, &dy, &dw, &dh, src, &sx, &sy, &sw, &sh)) return;
    DDCopyRect(d, s, {dx, dy, dw, dh, sx, sy, sw, sh}, flags);
}

// Blit without stretching: the one size given serves for source and destination. In Direct3D it is
// an ordinary DDBlt.
void DDBltFast(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int flags) {
    if (lpDTCon) {
        DDBlt(dst, x, y, w, h, src, sx, sy, w, h, flags);
        return;
    }
    DDGuard guard(DDMutex());
    SDL_Surface* d = DDSurfaceOf(dst);
    SDL_Surface* s = DDSurfaceOf(src);
    if (!d || !s) return;
    // Clipping adjusts source and destination sizes through separate pointers, so each needs its
    // own variable.
    int sw = w, sh = h;
    if (!DDClipBlt(dst, &x, &y, &w, &h, src, &sx, &sy, &sw, &sh)) return;
    DDCopyRect(d, s, {x, y, w, h, sx, sy, sw, sh}, flags);
}

// Draws with a diffuse colour from blend[0] and a colour operation from blend[1], so blend must
// hold at least two values. Without blend, or in DirectDraw, it is a plain DDBlt.
void DDBltEx(DDSURFACEDATA* dst, int dx, int dy, int dw, int dh, DDSURFACEDATA* src, int sx, int sy, int sw, int sh,
             int flags, const int* blend) {
    // Held from setting the colour until it is reset, so a blit from another thread cannot pick up
    // the changed state. DDBlt takes the same lock again inside.
    DDGuard guard(DDMutex());
    if (!lpDTCon || !blend) {
        DDBlt(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, flags);
        return;
    }
    DDSetDiffuse(static_cast<uint32_t>(blend[0]));
    DDSetColorOp(blend[1]);
    DDBlt(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, flags);
    // Diffuse and colour operation are shared by later blits, so both are reset once this one is
    // done.
    DDResetDiffuse();
    DDResetColorOp();
}

// Unstretched form of DDBltEx; in DirectDraw the blend values are ignored.
void DDBltFastEx(DDSURFACEDATA* dst, int x, int y, int w, int h, DDSURFACEDATA* src, int sx, int sy, int flags,
                 const int* blend) {
    if (lpDTCon) DDBltEx(dst, x, y, w, h, src, sx, sy, w, h, flags, blend);
    else DDBltFast(dst, x, y, w, h, src, sx, sy, flags);
}

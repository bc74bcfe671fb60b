// Effects that move or mix pixels by position: box blur, mosaic, circular window, lens, rotation.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>
#include <type_traits>
#include <vector>

#include "base/Log.h"
#include "gfx/Blit.h"
#include "gfx/Effects.h"
#include "gfx/EffectsCore.h"
#include "gfx/SpriteBatch.h"

using namespace fx;

namespace {

constexpr double kDegreesToRadians = 0.017453292519943278;
constexpr int kFixedShift = 10;
constexpr double kFixedOne = 1024.0;
constexpr int kRotateMargin = 2;

template <Mode M>
using PixelOf = std::conditional_t<M == Mode::D3D32 || M == Mode::DD32, uint32_t,
                                   std::conditional_t<M == Mode::DD8, uint8_t, uint16_t>>;

// Calls fn with the running depth as a compile-time value, so no loop asks for it per pixel.
template <typename Fn>
void Dispatch(Mode mode, Fn&& fn) {
    switch (mode) {
    case Mode::D3D32: fn(std::integral_constant<Mode, Mode::D3D32>{}); break;
    case Mode::D3D16: fn(std::integral_constant<Mode, Mode::D3D16>{}); break;
    case Mode::DD8: fn(std::integral_constant<Mode, Mode::DD8>{}); break;
    case Mode::DD16: fn(std::integral_constant<Mode, Mode::DD16>{}); break;
    case Mode::DD32: fn(std::integral_constant<Mode, Mode::DD32>{}); break;
    default: break;
    }
}

// Reads and writes the pixels of one depth: transparency, colour channels, copies.
template <Mode M>
struct Px {
    using P = PixelOf<M>;
    static constexpr bool k32 = M == Mode::D3D32 || M == Mode::DD32;
    bool key;
    uint32_t colorKey;
    Layout16 srcLay{}, dstLay{};
    bool src565, dst565;

    Px(bool useKey, const View& dst, const View& src)
        : key(useKey), colorKey(g_dwDDColorKey), src565(src.back565), dst565(dst.back565) {
        if constexpr (!k32 && M != Mode::DD8) {
            srcLay = LayoutOf(src);
            dstLay = LayoutOf(dst);
        }
    }
    bool Transparent(uint32_t p) const {
        if constexpr (M == Mode::D3D32) return key && Transparent32(p);
        else if constexpr (M == Mode::D3D16) return key && Transparent16(p);
        else return key && p == colorKey;
    }
    void Decode(uint32_t p, uint32_t* r, uint32_t* g, uint32_t* b) const {
        if constexpr (k32) {
            *r = (p >> 16) & 0xFF;
            *g = (p >> 8) & 0xFF;
            *b = p & 0xFF;
        } else {
            *r = Field(p, srcLay.rs, srcLay.rm);
            *g = Field(p, srcLay.gs, srcLay.gm);
            *b = Field(p, srcLay.bs, srcLay.bm);
        }
    }
    // An average in the source's channel widths, written in the destination's layout.
    P Encode(uint32_t r, uint32_t g, uint32_t b, uint32_t old) const {
        if constexpr (M == Mode::D3D32) return 0xFF000000u | r << 16 | g << 8 | b;
        else if constexpr (M == Mode::DD32) return (old & 0xFF000000u) | r << 16 | g << 8 | b;
        else if constexpr (M == Mode::D3D16) {
            const uint16_t v = static_cast<uint16_t>(Pack16(srcLay, r, g, b) | (src565 ? 0u : 0x8000u));
            return CopyTexel16(v, src565, dst565);
        } else {
            return static_cast<P>(Pack16(dstLay, r, g, b));
        }
    }
    P Copy(uint32_t p) const {
        if constexpr (M == Mode::D3D16) return CopyTexel16(static_cast<uint16_t>(p), src565, dst565);
        else return static_cast<P>(p);
    }
};

// Column sums of the vertical window are kept as running sums and each row's horizontal window
// comes from a prefix over them, so a pixel costs the same whatever the window size.
template <Mode M>
void BlurLoop(const Px<M>& px, const View& dst, const View& src, int x, int y, int width, int height, int hw, int hh,
              int sx, int sy) {
    using P = PixelOf<M>;
    const Clip c = ClipBoth(x, y, width, height, dst, sx, sy, src);
    if (c.Empty()) return;
    const auto [c0, c1, r0, r1] = CutToSource(width, height, sx, sy, src);
    const int cols = c1 - c0;
    std::vector<int32_t> col(static_cast<size_t>(cols) * 4, 0);
    std::vector<int32_t> prefix(static_cast<size_t>(cols + 1) * 4, 0);
    int32_t* cr = col.data();
    int32_t* cg = cr + cols;
    int32_t* cb = cg + cols;
    int32_t* cn = cb + cols;
    auto addRow = [&](int j, int32_t sign) {
        const P* s = src.Row<P>(sy + j) + sx + c0;
        for (int k = 0; k < cols; ++k) {
            const uint32_t p = s[k];
            uint32_t r, g, b;
            px.Decode(p, &r, &g, &b);
            const int32_t on = px.Transparent(p) ? 0 : sign;
            cr[k] += on * static_cast<int32_t>(r);
            cg[k] += on * static_cast<int32_t>(g);
            cb[k] += on * static_cast<int32_t>(b);
            cn[k] += on;
        }
    };
    for (int j = std::max(c.j0 - hh, r0); j < std::min(c.j0 + hh, r1); ++j) addRow(j, 1);
    int32_t* pr = prefix.data();
    int32_t* pg = pr + cols + 1;
    int32_t* pb = pg + cols + 1;
    int32_t* pn = pb + cols + 1;
    int32_t lastN = 0;
    double inv = 0.0;
    auto quotient = [](int32_t sum, int32_t n, double inverse) {
        // The reciprocal can fall short of an exact quotient by a hair, never past the next one.
        uint32_t q = static_cast<uint32_t>(sum * inverse);
        if (static_cast<int64_t>(q + 1) * n <= sum) ++q;
        return q;
    };
    for (int j = c.j0; j < c.j1; ++j) {
        if (j > c.j0) {
            const int enter = j + hh - 1, leave = j - hh - 1;
            if (enter >= r0 && enter < r1) addRow(enter, 1);
            if (leave >= r0 && leave < r1) addRow(leave, -1);
        }
        for (int k = 0; k < cols; ++k) {
            pr[k + 1] = pr[k] + cr[k];
            pg[k + 1] = pg[k] + cg[k];
            pb[k + 1] = pb[k] + cb[k];
            pn[k + 1] = pn[k] + cn[k];
        }
        const P* s = src.Row<P>(sy + j) + sx;
        P* d = dst.Row<P>(y + j) + x;
        for (int i = c.i0; i < c.i1; ++i) {
            if (px.Transparent(s[i])) continue;
            const int lo = std::max(i - hw, c0) - c0, hi = std::min(i + hw, c1) - c0;
            const int32_t n = pn[hi] - pn[lo];
            if (n <= 0) continue;
            if (n != lastN) {
                lastN = n;
                inv = 1.0 / n;
            }
            const uint32_t r = quotient(pr[hi] - pr[lo], n, inv);
            const uint32_t g = quotient(pg[hi] - pg[lo], n, inv);
            const uint32_t b = quotient(pb[hi] - pb[lo], n, inv);
            d[i] = px.Encode(r, g, b, d[i]);
        }
    }
}

template <Mode M>
void MosaicLoop(const Px<M>& px, const View& dst, const View& src, int x, int y, int width, int height, int n, int sx,
                int sy) {
    using P = PixelOf<M>;
    const Clip c = ClipBoth(x, y, width, height, dst, sx, sy, src);
    if (c.Empty()) return;
    for (int bj = (c.j0 / n) * n; bj < c.j1; bj += n) {
        const int rowLo = std::max(bj, c.j0), rowHi = std::min(bj + n, c.j1);
        for (int bi = (c.i0 / n) * n; bi < c.i1; bi += n) {
            // The block's colour is its top-left source pixel, which must itself lie in the source.
            if (!src.Inside(sx + bi, sy + bj)) continue;
            const uint32_t p = src.Row<P>(sy + bj)[sx + bi];
            if (px.Transparent(p)) continue;
            const P value = px.Copy(p);
            const int colLo = std::max(bi, c.i0), colHi = std::min(bi + n, c.i1);
            for (int j = rowLo; j < rowHi; ++j) {
                P* d = dst.Row<P>(y + j) + x;
                std::fill(d + colLo, d + colHi, value);
            }
        }
    }
}

template <Mode M>
void MosaicAvgLoop(const Px<M>& px, const View& dst, const View& src, int x, int y, int width, int height, int n,
                   int sx, int sy) {
    using P = PixelOf<M>;
    const Clip c = ClipBoth(x, y, width, height, dst, sx, sy, src);
    if (c.Empty()) return;
    for (int bj = (c.j0 / n) * n; bj < c.j1; bj += n) {
        const int rowLo = std::max(bj, c.j0), rowHi = std::min(bj + n, c.j1);
        // Every pixel of the block that lies in the source counts, drawn or not.
        const int sRowLo = std::max(bj, -sy), sRowHi = std::min({bj + n, height, src.height - sy});
        for (int bi = (c.i0 / n) * n; bi < c.i1; bi += n) {
            const int colLo = std::max(bi, c.i0), colHi = std::min(bi + n, c.i1);
            const int sColLo = std::max(bi, -sx), sColHi = std::min({bi + n, width, src.width - sx});
            uint32_t sr = 0, sg = 0, sb = 0, count = 0;
            for (int j = sRowLo; j < sRowHi; ++j) {
                const P* s = src.Row<P>(sy + j) + sx;
                if (!px.key) {
                    for (int i = sColLo; i < sColHi; ++i) {
                        uint32_t r, g, b;
                        px.Decode(s[i], &r, &g, &b);
                        sr += r;
                        sg += g;
                        sb += b;
                    }
                    count += static_cast<uint32_t>(std::max(sColHi - sColLo, 0));
                    continue;
                }
                for (int i = sColLo; i < sColHi; ++i) {
                    const uint32_t p = s[i];
                    uint32_t r, g, b;
                    px.Decode(p, &r, &g, &b);
                    const uint32_t on = px.Transparent(p) ? 0 : 1;
                    sr += on * r;
                    sg += on * g;
                    sb += on * b;
                    count += on;
                }
            }
            if (count == 0) continue;
            const uint32_t r = sr / count, g = sg / count, b = sb / count;
            for (int j = rowLo; j < rowHi; ++j) {
                P* d = dst.Row<P>(y + j) + x;
                if constexpr (M == Mode::DD32) {
                    for (int i = colLo; i < colHi; ++i) d[i] = px.Encode(r, g, b, d[i]);
                } else {
                    std::fill(d + colLo, d + colHi, px.Encode(r, g, b, 0));
                }
            }
        }
    }
}

// Source offsets of the lens at one row distance v, by column distance u from a first u0: the four
// sign cases of a pixel share one square root and one pair of divisions.
struct LensOffset {
    std::vector<int32_t> xPos, xNeg, yPos, yNeg;  // column offset for +dj and -dj, row offset for +di and -di
    explicit LensOffset(size_t n) : xPos(n), xNeg(n), yPos(n), yNeg(n) {}
};

// Offsets this far reach no surface; the cap keeps them in the range of an int.
constexpr double kLensFar = 1073741824.0;
// Marks a source column or row outside the source; the sum of two marks is still negative.
constexpr int32_t kLensOutside = -(1 << 30);

// One offset, u and v being the column and row distance and rest R² − v²: s = √(rest − u²), then
// trunc(±distance · depth / s + 0.5) for each sign; where s is 0 (on the rim) the distance itself.
void LensOffsetAt(int64_t rest, int64_t u, int64_t v, int64_t depth, LensOffset& o, size_t k) {
    const double s = std::sqrt(static_cast<double>(rest - u * u));
    if (!(s > 0.0)) {
        o.xPos[k] = static_cast<int32_t>(u);
        o.xNeg[k] = static_cast<int32_t>(-u);
        o.yPos[k] = static_cast<int32_t>(v);
        o.yNeg[k] = static_cast<int32_t>(-v);
        return;
    }
    const double fa = std::min(static_cast<double>(u * depth) / s, kLensFar);
    const double fb = std::min(static_cast<double>(v * depth) / s, kLensFar);
    o.xPos[k] = static_cast<int32_t>(fa + 0.5);
    o.xNeg[k] = static_cast<int32_t>(-fa + 0.5);
    o.yPos[k] = static_cast<int32_t>(fb + 0.5);
    o.yNeg[k] = static_cast<int32_t>(-fb + 0.5);
}

// Four offsets at a time with the same roundings, from index at on. Only where every product and R²
// is exact in a double, every quotient stays below 2³¹ and no u lies on the rim.
__attribute__((target("avx2"))) void LensOffsetsAvx2(int64_t rest, int u0, int n, int v, int depth, LensOffset& o,
                                                      size_t at = 0) {
    const __m256d vRest = _mm256_set1_pd(static_cast<double>(rest));
    const __m256d vDepth = _mm256_set1_pd(depth);
    const __m256d vAcross = _mm256_set1_pd(static_cast<double>(static_cast<int64_t>(v) * depth));
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d step = _mm256_set_pd(3.0, 2.0, 1.0, 0.0);
    auto* xp = reinterpret_cast<__m128i*>(o.xPos.data() + at);
    auto* xn = reinterpret_cast<__m128i*>(o.xNeg.data() + at);
    auto* yp = reinterpret_cast<__m128i*>(o.yPos.data() + at);
    auto* yn = reinterpret_cast<__m128i*>(o.yNeg.data() + at);
    int k = 0;
    for (; k + 4 <= n; k += 4, ++xp, ++xn, ++yp, ++yn) {
        const __m256d u = _mm256_add_pd(_mm256_set1_pd(u0 + k), step);
        const __m256d s = _mm256_sqrt_pd(_mm256_sub_pd(vRest, _mm256_mul_pd(u, u)));
        const __m256d fa = _mm256_div_pd(_mm256_mul_pd(u, vDepth), s);
        const __m256d fb = _mm256_div_pd(vAcross, s);
        // 0.5 − f is −f + 0.5 exactly.
        _mm_storeu_si128(xp, _mm256_cvttpd_epi32(_mm256_add_pd(fa, half)));
        _mm_storeu_si128(xn, _mm256_cvttpd_epi32(_mm256_sub_pd(half, fa)));
        _mm_storeu_si128(yp, _mm256_cvttpd_epi32(_mm256_add_pd(fb, half)));
        _mm_storeu_si128(yn, _mm256_cvttpd_epi32(_mm256_sub_pd(half, fb)));
    }
    for (; k < n; ++k) LensOffsetAt(rest, u0 + k, v, depth, o, at + static_cast<size_t>(k));
}

// Eight at a time, the rest as above.
__attribute__((target("avx512f"))) void LensOffsetsAvx512(int64_t rest, int u0, int n, int v, int depth,
                                                          LensOffset& o) {
    const __m512d vRest = _mm512_set1_pd(static_cast<double>(rest));
    const __m512d vDepth = _mm512_set1_pd(depth);
    const __m512d vAcross = _mm512_set1_pd(static_cast<double>(static_cast<int64_t>(v) * depth));
    const __m512d half = _mm512_set1_pd(0.5);
    const __m512d step = _mm512_set_pd(7.0, 6.0, 5.0, 4.0, 3.0, 2.0, 1.0, 0.0);
    const __mmask8 all = 0xFF;  // the masked forms: the plain ones trip a false warning in the headers
    auto* xp = reinterpret_cast<__m256i*>(o.xPos.data());
    auto* xn = reinterpret_cast<__m256i*>(o.xNeg.data());
    auto* yp = reinterpret_cast<__m256i*>(o.yPos.data());
    auto* yn = reinterpret_cast<__m256i*>(o.yNeg.data());
    int k = 0;
    for (; k + 8 <= n; k += 8, ++xp, ++xn, ++yp, ++yn) {
        const __m512d u = _mm512_add_pd(_mm512_set1_pd(u0 + k), step);
        const __m512d s = _mm512_maskz_sqrt_pd(all, _mm512_sub_pd(vRest, _mm512_mul_pd(u, u)));
        const __m512d fa = _mm512_div_pd(_mm512_mul_pd(u, vDepth), s);
        const __m512d fb = _mm512_div_pd(vAcross, s);
        _mm256_storeu_si256(xp, _mm512_maskz_cvttpd_epi32(all, _mm512_add_pd(fa, half)));
        _mm256_storeu_si256(xn, _mm512_maskz_cvttpd_epi32(all, _mm512_sub_pd(half, fa)));
        _mm256_storeu_si256(yp, _mm512_maskz_cvttpd_epi32(all, _mm512_add_pd(fb, half)));
        _mm256_storeu_si256(yn, _mm512_maskz_cvttpd_epi32(all, _mm512_sub_pd(half, fb)));
    }
    LensOffsetsAvx2(rest, u0 + k, n - k, v, depth, o, static_cast<size_t>(k));
}

enum class Simd { None, Avx2, Avx512 };
Simd SimdLevel() {
    static const Simd level = [] {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512f")) return Simd::Avx512;
        return __builtin_cpu_supports("avx2") ? Simd::Avx2 : Simd::None;
    }();
    return level;
}

// Source columns or rows from offsets, in place: base + offset when it lies in [0, limit), times
// scale, else kLensOutside. Base and offsets must keep the sum in the range of an int.
__attribute__((target_clones("avx2", "default"))) void LensPlace(int32_t* __restrict off, int n, int32_t base,
                                                                 int32_t limit, int32_t scale) {
    for (int k = 0; k < n; ++k) {
        const int32_t q = base + off[k];
        off[k] = static_cast<uint32_t>(q) < static_cast<uint32_t>(limit) ? q * scale : kLensOutside;
    }
}

// The same for any base and offsets.
void LensPlaceWide(int32_t* off, int n, int64_t base, int limit, int64_t scale) {
    for (int k = 0; k < n; ++k) {
        const int64_t q = base + off[k];
        off[k] = q >= 0 && q < limit ? static_cast<int32_t>(q * scale) : kLensOutside;
    }
}

// One run of a destination row of the lens at 32 bits: col[k·step] + row[k·step] indexes the
// source pixel of d[k], negative when it lies outside the source (step −1 walks the offsets of
// the left half backwards). DirectDraw: the key colour is not written.
template <int Step>
inline __attribute__((always_inline)) void LensRunKeyed(const uint32_t* __restrict src, const int32_t* __restrict col,
                                                        const int32_t* __restrict row, uint32_t* __restrict d, int n,
                                                        uint32_t key) {
    for (int k = 0; k < n; ++k) {
        const int32_t q = col[Step * k] + row[Step * k];
        const uint32_t p = src[q >= 0 ? q : 0];
        d[k] = (q >= 0 && p != key) ? p : d[k];
    }
}
__attribute__((target_clones("avx2", "default"))) void LensRowKeyed(const uint32_t* src, const int32_t* col,
                                                                    const int32_t* row, uint32_t* d, int n,
                                                                    uint32_t key, bool backwards) {
    if (backwards) LensRunKeyed<-1>(src, col, row, d, n, key);
    else LensRunKeyed<1>(src, col, row, d, n, key);
}

// Direct3D: a transparent texel is not written; keep 0 clears where nothing is drawn.
template <int Step>
inline __attribute__((always_inline)) void LensRunTexels(const uint32_t* __restrict src, const int32_t* __restrict col,
                                                         const int32_t* __restrict row, uint32_t* __restrict d, int n,
                                                         uint32_t keep) {
    for (int k = 0; k < n; ++k) {
        const int32_t q = col[Step * k] + row[Step * k];
        const uint32_t p = src[q >= 0 ? q : 0];
        d[k] = (q >= 0 && (p >> 24) != 0) ? p : (d[k] & keep);
    }
}
__attribute__((target_clones("avx2", "default"))) void LensRowTexels(const uint32_t* src, const int32_t* col,
                                                                     const int32_t* row, uint32_t* d, int n,
                                                                     uint32_t keep, bool backwards) {
    if (backwards) LensRunTexels<-1>(src, col, row, d, n, keep);
    else LensRunTexels<1>(src, col, row, d, n, keep);
}

// The same for every depth, col and row being the source column and row.
template <Mode M>
void LensRowAny(const Px<M>& px, const View& src, const int32_t* col, const int32_t* row, PixelOf<M>* d, int n,
                bool clear, int step) {
    using P = PixelOf<M>;
    for (int k = 0; k < n; ++k) {
        const int32_t x = col[step * k], y = row[step * k];
        if (x < 0 || y < 0) {
            if (clear) d[k] = 0;
            continue;
        }
        const uint32_t p = src.Row<P>(y)[x];
        if (px.Transparent(p)) {
            if (clear) d[k] = 0;
            continue;
        }
        d[k] = px.Copy(p);
    }
}

// The two rows at distance v from the centre share their offsets; each offset is computed once
// for every pixel that uses it and the pixel loops test nothing but the marks.
template <Mode M>
void LensLoop(const Px<M>& px, bool clearOutside, const View& dst, const View& src, int cx, int cy, int r, int depth,
              int scx, int scy) {
    using P = PixelOf<M>;
    const int64_t bigR =
        static_cast<int64_t>(std::sqrt(static_cast<double>(depth) * depth + static_cast<double>(r) * r));
    const int64_t bigR2 = bigR * bigR;
    const int64_t r2 = static_cast<int64_t>(r) * r;
    const bool clear = clearOutside && M == Mode::D3D32;
    // Destination columns cx + dj inside the destination.
    const int64_t loWide = std::max<int64_t>(-r, -static_cast<int64_t>(cx));
    const int64_t hiWide = std::min<int64_t>(r, static_cast<int64_t>(dst.width) - 1 - cx);
    if (loWide > hiWide) return;
    const int lo = static_cast<int>(loWide), hi = static_cast<int>(hiWide);
    // Row distances v whose row below (cy + v) or above (cy − v) lies inside the destination.
    const int64_t belowLo = std::max<int64_t>(0, -static_cast<int64_t>(cy));
    const int64_t belowHi = std::min<int64_t>(r, static_cast<int64_t>(dst.height) - 1 - cy);
    const int64_t aboveLo = std::max<int64_t>(1, static_cast<int64_t>(cy) - dst.height + 1);
    const int64_t aboveHi = std::min<int64_t>(r, cy);
    int64_t vLo = INT64_MAX, vHi = INT64_MIN;
    if (belowLo <= belowHi) {
        vLo = belowLo;
        vHi = belowHi;
    }
    if (aboveLo <= aboveHi) {
        vLo = std::min(vLo, aboveLo);
        vHi = std::max(vHi, aboveHi);
    }
    if (vLo > vHi) return;

    // Offsets four or eight at a time where every product and R² is exact in a double and every
    // quotient and source position stays in the range of an int.
    const bool fast = bigR2 < (int64_t{1} << 53) && static_cast<int64_t>(r) * depth < (int64_t{1} << 30) &&
                      std::abs(static_cast<int64_t>(scx)) < (int64_t{1} << 30) &&
                      std::abs(static_cast<int64_t>(scy)) < (int64_t{1} << 30) && SimdLevel() != Simd::None;
    // At 32 bits a source pixel is one index into the source, when every index fits.
    const ptrdiff_t pitchPx = src.pitch / static_cast<ptrdiff_t>(sizeof(P));
    bool flat = false;
    if constexpr (Px<M>::k32)
        flat = px.key && src.width > 0 && src.height > 0 && src.pitch % static_cast<ptrdiff_t>(sizeof(P)) == 0 &&
               pitchPx > 0 && static_cast<int64_t>(src.height - 1) * pitchPx + src.width <= (int64_t{1} << 30);
    const int32_t rowScale = flat ? static_cast<int32_t>(pitchPx) : 1;
    LensOffset o(static_cast<size_t>(hi - lo) + 1);
    // A run of n pixels from column cx + dj of row py, its offsets from index i (backwards: down).
    auto drawRun = [&](int py, int dj, int n, size_t i, const std::vector<int32_t>& cols,
                       const std::vector<int32_t>& rows, bool backwards) {
        if (n <= 0) return;
        P* d = dst.Row<P>(py) + (cx + dj);
        const int32_t* c = cols.data() + i;
        const int32_t* w = rows.data() + i;
        if constexpr (M == Mode::DD32) {
            if (flat) return LensRowKeyed(src.Row<uint32_t>(0), c, w, d, n, px.colorKey, backwards);
        } else if constexpr (M == Mode::D3D32) {
            if (flat) return LensRowTexels(src.Row<uint32_t>(0), c, w, d, n, clear ? 0u : ~0u, backwards);
        }
        LensRowAny<M>(px, src, c, w, d, n, clear, backwards ? -1 : 1);
    };
    for (int64_t vWide = vLo; vWide <= vHi; ++vWide) {
        const int v = static_cast<int>(vWide);
        const bool below = vWide >= belowLo && vWide <= belowHi;
        const bool above = vWide >= aboveLo && vWide <= aboveHi;
        if (!below && !above) continue;
        int m = static_cast<int>(std::sqrt(static_cast<double>(r2 - static_cast<int64_t>(v) * v)));
        while (static_cast<int64_t>(m) * m + static_cast<int64_t>(v) * v > r2) --m;
        while (static_cast<int64_t>(m + 1) * (m + 1) + static_cast<int64_t>(v) * v <= r2) ++m;
        if (clear) {
            for (const int py : {below ? cy + v : -1, above ? cy - v : -1}) {
                if (py < 0) continue;
                P* d = dst.Row<P>(py);
                if (lo <= -m - 1) std::fill(d + (cx + lo), d + (cx + std::min(hi, -m - 1) + 1), P{0});
                if (m + 1 <= hi) std::fill(d + (cx + std::max(lo, m + 1)), d + (cx + hi + 1), P{0});
            }
        }
        const int a = std::max(lo, -m), b = std::min(hi, m);
        if (a > b) continue;
        // Column distances u = |dj| met in the row.
        const int uLo = a > 0 ? a : (b < 0 ? -b : 0), uHi = std::max(-a, b);
        const int64_t rest = bigR2 - static_cast<int64_t>(v) * v;
        const bool rim = static_cast<int64_t>(uHi) * uHi == rest;
        const int count = uHi - uLo + 1 - (rim ? 1 : 0);
        if (fast && SimdLevel() == Simd::Avx512) {
            LensOffsetsAvx512(rest, uLo, count, v, depth, o);
        } else if (fast) {
            LensOffsetsAvx2(rest, uLo, count, v, depth, o);
        } else {
            for (int k = 0; k < count; ++k) LensOffsetAt(rest, uLo + k, v, depth, o, static_cast<size_t>(k));
        }
        if (rim) LensOffsetAt(rest, uHi, v, depth, o, static_cast<size_t>(uHi - uLo));
        const int nu = uHi - uLo + 1;
        auto place = [&](std::vector<int32_t>& off, int base, int limit, int32_t scale) {
            if (fast) LensPlace(off.data(), nu, base, limit, scale);
            else LensPlaceWide(off.data(), nu, base, limit, scale);
        };
        const bool left = a < 0, right = b >= 0;
        if (left) place(o.xNeg, scx, src.width, 1);
        if (right) place(o.xPos, scx, src.width, 1);
        if (below) place(o.yPos, scy, src.height, rowScale);
        if (above) place(o.yNeg, scy, src.height, rowScale);
        // Left half: dj from a up to −1 is u from −a down; right half: dj from max(a, 0) up to b.
        const int nLeft = std::min(b, -1) - a + 1, rightFrom = std::max(a, 0);
        const size_t iLeft = left ? static_cast<size_t>(-a - uLo) : 0, iRight = static_cast<size_t>(rightFrom - uLo);
        for (const bool lower : {true, false}) {
            if (lower ? !below : !above) continue;
            const int py = lower ? cy + v : cy - v;
            const std::vector<int32_t>& rows = lower ? o.yPos : o.yNeg;
            if (left) drawRun(py, a, nLeft, iLeft, o.xNeg, rows, true);
            if (right) drawRun(py, rightFrom, b - rightFrom + 1, iRight, o.xPos, rows, false);
        }
    }
}

// The first k in [0, n) from which ((a0 + step·k) >> 10) stays at or above lo (rising) or the
// last k up to which it does (falling); monotone, so found by halving.
struct Span {
    int64_t k0, k1;  // [k0, k1)
};
Span FixedRange(int64_t a0, int64_t step, int64_t lo, int64_t hi, int64_t n) {
    auto value = [&](int64_t k) { return (a0 + step * k) >> kFixedShift; };
    auto ok = [&](int64_t k) {
        const int64_t q = value(k);
        return q >= lo && q <= hi;
    };
    if (n <= 0) return {0, 0};
    if (step == 0) return ok(0) ? Span{0, n} : Span{0, 0};
    // The values rise (or fall) with k: the inside is one run. Find a point inside first.
    const bool rising = step > 0;
    // First k with value >= lo (rising) or value <= hi (falling).
    auto firstAtLeast = [&](auto pred) {
        int64_t a = 0, b = n;  // pred false before, true from the answer on
        while (a < b) {
            const int64_t mid = a + (b - a) / 2;
            if (pred(mid)) b = mid;
            else a = mid + 1;
        }
        return a;
    };
    int64_t k0, k1;
    if (rising) {
        k0 = firstAtLeast([&](int64_t k) { return value(k) >= lo; });
        k1 = firstAtLeast([&](int64_t k) { return value(k) > hi; });
    } else {
        k0 = firstAtLeast([&](int64_t k) { return value(k) <= hi; });
        k1 = firstAtLeast([&](int64_t k) { return value(k) < lo; });
    }
    if (k0 >= k1) return {0, 0};
    return {k0, k1};
}

// One row of a 32-bit rotation in 32-bit arithmetic: the source point (a, b) in 10-bit fixed point
// steps by (da, db); its pixel is base[offset + (b >> 10) · stride + (a >> 10)].
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
void RotateRow32(const uint32_t* base, int32_t offset, int32_t stride, int32_t a, int32_t b, int32_t da, int32_t db,
                 uint32_t* __restrict d, int count, bool key, uint32_t colorKey) {
    for (int k = 0; k < count; ++k) {
        const int32_t ak = a + da * k, bk = b + db * k;
        const uint32_t p = base[offset + (bk >> kFixedShift) * stride + (ak >> kFixedShift)];
        d[k] = key & (p == colorKey) ? d[k] : p;
    }
}

// Whether a row of RotateRow32 stays inside 32-bit values: the ends of the steps and every partial
// sum of the source index.
bool FitsRotateRow32(int64_t offset, int64_t stride, int64_t a0, int64_t b0, int64_t da, int64_t db, int64_t count) {
    constexpr int64_t kLimit = INT32_MAX;
    const int64_t a1 = a0 + da * (count - 1), b1 = b0 + db * (count - 1);
    const int64_t aMost = std::max(std::abs(a0), std::abs(a1)), bMost = std::max(std::abs(b0), std::abs(b1));
    const int64_t steps = std::max(std::abs(da), std::abs(db)) * count;
    return aMost < kLimit && bMost < kLimit && steps < kLimit &&
           std::abs(offset) + ((bMost >> kFixedShift) + 1) * stride + (aMost >> kFixedShift) + 1 < kLimit;
}

template <Mode M>
void RotateLoop(bool key, const View& dst, const View& src, const Px<M>& px, int x, int y, int width, int height,
                int pvx, int pvy, int angle, int sx, int sy) {
    using P = PixelOf<M>;
    const double theta = angle * kDegreesToRadians;
    const int64_t s = static_cast<int64_t>(kFixedOne * std::sin(theta));
    const int64_t c = static_cast<int64_t>(kFixedOne * std::cos(theta));
    const int64_t s2 = static_cast<int64_t>(kFixedOne * std::sin(-theta));
    const int64_t c2 = static_cast<int64_t>(kFixedOne * std::cos(-theta));
    const int64_t cornerX[4] = {-pvx, width - 1 - pvx, -pvx, width - 1 - pvx};
    const int64_t cornerY[4] = {-pvy, -pvy, height - 1 - pvy, height - 1 - pvy};
    int64_t minU = INT64_MAX, maxU = INT64_MIN, minV = INT64_MAX, maxV = INT64_MIN;
    for (int k = 0; k < 4; ++k) {
        const int64_t u = ((c * cornerX[k] - s * cornerY[k]) >> kFixedShift) + pvx;
        const int64_t v = ((s * cornerX[k] + c * cornerY[k]) >> kFixedShift) + pvy;
        minU = std::min(minU, u);
        maxU = std::max(maxU, u);
        minV = std::min(minV, v);
        maxV = std::max(maxV, v);
    }
    minU -= kRotateMargin;
    maxU += kRotateMargin;
    minV -= kRotateMargin;
    maxV += kRotateMargin;
    // Destination pixel (x + u - pvx, y + v - pvy) must lie inside the destination.
    minU = std::max<int64_t>(minU, static_cast<int64_t>(pvx) - x);
    maxU = std::min<int64_t>(maxU, static_cast<int64_t>(pvx) - x + dst.width - 1);
    minV = std::max<int64_t>(minV, static_cast<int64_t>(pvy) - y);
    maxV = std::min<int64_t>(maxV, static_cast<int64_t>(pvy) - y + dst.height - 1);
    if (minU > maxU) return;
    // The source point must lie in the rectangle and its pixel in the source surface.
    const int64_t qxLo = std::max<int64_t>(0, -static_cast<int64_t>(sx)) - pvx;
    const int64_t qxHi = std::min<int64_t>(width - 1, static_cast<int64_t>(src.width) - 1 - sx) - pvx;
    const int64_t qyLo = std::max<int64_t>(0, -static_cast<int64_t>(sy)) - pvy;
    const int64_t qyHi = std::min<int64_t>(height - 1, static_cast<int64_t>(src.height) - 1 - sy) - pvy;
    if (qxLo > qxHi || qyLo > qyHi) return;
    const uint32_t colorKey = (M == Mode::D3D32 || M == Mode::D3D16) ? 0 : g_dwDDColorKey;
    const int64_t n = maxU - minU + 1;
    for (int64_t v = minV; v <= maxV; ++v) {
        P* d = dst.Row<P>(static_cast<int>(y + v - pvy)) + (x - pvx);
        const int64_t a0 = c2 * (minU - pvx) - s2 * (v - pvy);
        const int64_t b0 = s2 * (minU - pvx) + c2 * (v - pvy);
        const Span sa = FixedRange(a0, c2, qxLo, qxHi, n);
        const Span sb = FixedRange(b0, s2, qyLo, qyHi, n);
        const int64_t k0 = std::max(sa.k0, sb.k0), k1 = std::min(sa.k1, sb.k1);
        int64_t a = a0 + c2 * k0, b = b0 + s2 * k0;
        if constexpr (Px<M>::k32) {
            const int64_t stride = src.pitch / 4;
            const int64_t offset = (static_cast<int64_t>(sy) + pvy) * stride + sx + pvx;
            if (k1 > k0 && FitsRotateRow32(offset, stride, a, b, c2, s2, k1 - k0)) {
                RotateRow32(src.Row<uint32_t>(0), static_cast<int32_t>(offset), static_cast<int32_t>(stride),
                            static_cast<int32_t>(a), static_cast<int32_t>(b), static_cast<int32_t>(c2),
                            static_cast<int32_t>(s2), d + minU + k0, static_cast<int>(k1 - k0), key, colorKey);
                continue;
            }
        }
        for (int64_t k = k0; k < k1; ++k, a += c2, b += s2) {
            const int64_t qx = sx + pvx + (a >> kFixedShift), qy = sy + pvy + (b >> kFixedShift);
            const uint32_t p = src.Row<P>(static_cast<int>(qy))[qx];
            if (key && p == colorKey) continue;
            d[minU + k] = px.Copy(p);
        }
    }
}

}  // namespace

uint8_t DDBlurBlt(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, int nHalfWidth, int nHalfHeight,
                  DDSURFACEDATA* lpSrcSD, int nSrcX, int nSrcY, int nFlags, void*) {
    DDGuard guard(DDMutex());
    if (!lpDstSD || !lpSrcSD || nHalfWidth <= 0 || nHalfHeight <= 0 || nWidth <= 0 || nHeight <= 0) return 1;
    Locks l(lpDstSD, lpSrcSD);
    if (!l.Ok()) return 0;
    const Mode mode = CurrentMode();
    const bool key = (nFlags & DDEFFECT_COLORKEY) != 0;
    Dispatch(mode, [&](auto depth) {
        constexpr Mode M = decltype(depth)::value;
        // An 8-bit surface has no channels to average.
        if constexpr (M == Mode::D3D32)
            Blur32(l.dst, l.src, x, y, nWidth, nHeight, nHalfWidth, nHalfHeight, nSrcX, nSrcY, key ? 0xFF000000u : 0,
                   key ? 0 : 1, 0, 0xFF000000u);
        else if constexpr (M == Mode::DD32)
            Blur32(l.dst, l.src, x, y, nWidth, nHeight, nHalfWidth, nHalfHeight, nSrcX, nSrcY, key ? 0xFFFFFFFFu : 0,
                   key ? g_dwDDColorKey : 1, 0xFF000000u, 0);
        else if constexpr (M != Mode::DD8)
            BlurLoop<M>(Px<M>(key, l.dst, l.src), l.dst, l.src, x, y, nWidth, nHeight, nHalfWidth, nHalfHeight, nSrcX,
                        nSrcY);
    });
    return 1;
}

uint8_t DDMosaicBlt(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, int nSize, DDSURFACEDATA* lpSrcSD,
                    int nSrcX, int nSrcY, int nFlags, void*) {
    DDGuard guard(DDMutex());
    if (!lpDstSD || !lpSrcSD || nSize <= 0 || nWidth <= 0 || nHeight <= 0) return 1;
    Locks l(lpDstSD, lpSrcSD);
    if (!l.Ok()) return 0;
    const Mode mode = CurrentMode();
    const bool key = (nFlags & DDEFFECT_COLORKEY) != 0;
    Dispatch(mode, [&](auto depth) {
        constexpr Mode M = decltype(depth)::value;
        MosaicLoop<M>(Px<M>(key, l.dst, l.src), l.dst, l.src, x, y, nWidth, nHeight, nSize, nSrcX, nSrcY);
    });
    return 1;
}

uint8_t DDMosaicAvgBlt(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, int nSize,
                       DDSURFACEDATA* lpSrcSD, int nSrcX, int nSrcY, int nFlags, void*) {
    DDGuard guard(DDMutex());
    if (!lpDstSD || !lpSrcSD || nSize <= 0 || nWidth <= 0 || nHeight <= 0) return 1;
    Locks l(lpDstSD, lpSrcSD);
    if (!l.Ok()) return 0;
    const Mode mode = CurrentMode();
    const bool key = (nFlags & DDEFFECT_COLORKEY) != 0;
    Dispatch(mode, [&](auto depth) {
        constexpr Mode M = decltype(depth)::value;
        // 8-bit screens take the tint instead.
        if constexpr (M == Mode::D3D32)
            MosaicAvg32(l.dst, l.src, x, y, nWidth, nHeight, nSize, nSrcX, nSrcY, key ? 0xFF000000u : 0, key ? 0 : 1, 0,
                        0xFF000000u);
        else if constexpr (M == Mode::DD32)
            MosaicAvg32(l.dst, l.src, x, y, nWidth, nHeight, nSize, nSrcX, nSrcY, key ? 0xFFFFFFFFu : 0,
                        key ? g_dwDDColorKey : 1, 0xFF000000u, 0);
        else if constexpr (M != Mode::DD8)
            MosaicAvgLoop<M>(Px<M>(key, l.dst, l.src), l.dst, l.src, x, y, nWidth, nHeight, nSize, nSrcX, nSrcY);
    });
    return 1;
}

int DDCircleStrips(int nCenterX, int nCenterY, int nLimitW, int nLimitH, int nRadius, int nBand, int nSrcWidth,
                   int nSrcCenterX, int nSrcCenterY, DDCIRCLESTRIP* lpStrips, int nMax) {
    if (nRadius <= 0 || nBand <= 0) return 0;
    const int usableLo = std::max(nSrcCenterX - nLimitW, 0);
    const int usableHi = std::min(nSrcCenterX + nLimitW, nSrcWidth);
    const int64_t r2 = static_cast<int64_t>(nRadius) * nRadius;
    int count = 0;
    auto emit = [&](int top, int height, int chordRow) {
        const int64_t left = std::max<int64_t>(r2 - static_cast<int64_t>(chordRow) * chordRow, 0);
        int q = static_cast<int>(-std::sqrt(static_cast<double>(left)));
        if (-q >= nRadius) q += 1;
        DDCIRCLESTRIP st{nSrcCenterX + q, nSrcCenterY + top, -2 * q, height, nCenterX + q, nCenterY + top};
        if (st.nSrcX < usableLo) {
            const int cut = usableLo - st.nSrcX;
            st.nSrcX += cut;
            st.nWidth -= cut;
            st.nDstX += cut;
        }
        if (st.nSrcX + st.nWidth > usableHi) st.nWidth = usableHi - st.nSrcX;
        if (count < nMax && lpStrips) lpStrips[count] = st;
        ++count;
    };
    if (nBand == 1) {
        for (int k = nRadius - 1; k >= -nRadius; --k) {
            if (k >= nLimitH) continue;
            if (k < -nLimitH) break;
            emit(k, 1, k);
        }
        return count;
    }
    for (int64_t top = static_cast<int64_t>(nRadius) - nBand; top >= -nRadius; top -= nBand) {
        int t = static_cast<int>(top);
        if (t >= nLimitH) continue;
        if (static_cast<int64_t>(t) + nBand <= -static_cast<int64_t>(nLimitH)) break;
        if (static_cast<int64_t>(t) + nBand > nLimitH) t = nLimitH - nBand;
        if (t < -nLimitH) t = -nLimitH;
        emit(t, nBand, t + (nBand >> 1));
    }
    return count;
}

void DDCircleBlt(DDSURFACEDATA* lpDstSD, int nCenterX, int nCenterY, int nLimitW, int nLimitH, int nRadius, int nBand,
                 DDSURFACEDATA* lpSrcSD, int nSrcCenterX, int nSrcCenterY, int nBltFlags) {
    DDGuard guard(DDMutex());
    if (!lpDstSD || !lpSrcSD || nRadius <= 0 || nBand <= 0) return;
    const int count = DDCircleStrips(nCenterX, nCenterY, nLimitW, nLimitH, nRadius, nBand, lpSrcSD->nWidth,
                                     nSrcCenterX, nSrcCenterY, nullptr, 0);
    std::vector<DDCIRCLESTRIP> strips(static_cast<size_t>(count));
    DDCircleStrips(nCenterX, nCenterY, nLimitW, nLimitH, nRadius, nBand, lpSrcSD->nWidth, nSrcCenterX, nSrcCenterY,
                   strips.data(), count);
    // Direct3D draws the strips as one unordered batch.
    const bool direct3D = lpDTCon != nullptr;
    const int openBefore = DDSpriteBatchCount();
    if (direct3D) DDBeginSpriteBatch(0);
    const bool opened = direct3D && DDSpriteBatchCount() > openBefore;
    for (const DDCIRCLESTRIP& st : strips) {
        if (st.nWidth <= 0) continue;
        if (direct3D)
            DDBlt(lpDstSD, st.nDstX, st.nDstY, st.nWidth, st.nHeight, lpSrcSD, st.nSrcX, st.nSrcY, st.nWidth, st.nHeight,
                  nBltFlags);
        else
            DDBltFast(lpDstSD, st.nDstX, st.nDstY, st.nWidth, st.nHeight, lpSrcSD, st.nSrcX, st.nSrcY, nBltFlags);
    }
    if (opened) DDFlushSpriteBatch();
}

uint8_t DDLensBlt(DDSURFACEDATA* lpDstSD, int nCenterX, int nCenterY, int nRadius, int nDepth, DDSURFACEDATA* lpSrcSD,
                  int nSrcCenterX, int nSrcCenterY, int nFlags, int bClearOutside, void*) {
    DDGuard guard(DDMutex());
    if (nRadius < 0 || nDepth < 0) return 0;
    const int64_t bigR =
        static_cast<int64_t>(std::sqrt(static_cast<double>(nDepth) * nDepth + static_cast<double>(nRadius) * nRadius));
    if (nDepth >= bigR) return 0;
    if (!lpDstSD || !lpSrcSD) return 1;
    Locks l(lpDstSD, lpSrcSD);
    if (!l.Ok()) return 0;
    const Mode mode = CurrentMode();
    const bool key = (nFlags & DDEFFECT_COLORKEY) != 0;
    const bool clear = bClearOutside != 0;
    // DirectDraw never writes a key-coloured pixel, Direct3D 32-bit never a transparent texel.
    const bool skip = mode == Mode::D3D16 ? key : true;
    Dispatch(mode, [&](auto depth) {
        constexpr Mode M = decltype(depth)::value;
        LensLoop<M>(Px<M>(skip, l.dst, l.src), clear, l.dst, l.src, nCenterX, nCenterY, nRadius, nDepth, nSrcCenterX,
                    nSrcCenterY);
    });
    return 1;
}

uint8_t DDRotateBlt(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, int nPivotX, int nPivotY,
                    int nAngle, DDSURFACEDATA* lpSrcSD, int nSrcX, int nSrcY, int nFlags) {
    DDGuard guard(DDMutex());
    if (!lpDstSD || !lpSrcSD || nWidth <= 0 || nHeight <= 0) return 1;
    if (QuadPath(lpDstSD, lpSrcSD)) {
        QuadTarget t;
        if (!QuadSurfaces(lpDstSD, lpSrcSD, &t)) return 1;
        const double theta = nAngle * kDegreesToRadians;
        const float sn = static_cast<float>(std::sin(theta)), cs = static_cast<float>(std::cos(theta));
        const float dxs[4] = {static_cast<float>(-nPivotX), static_cast<float>(nWidth - nPivotX),
                              static_cast<float>(-nPivotX), static_cast<float>(nWidth - nPivotX)};
        const float dys[4] = {static_cast<float>(-nPivotY), static_cast<float>(-nPivotY),
                              static_cast<float>(nHeight - nPivotY), static_cast<float>(nHeight - nPivotY)};
        float cornerX[4], cornerY[4];
        for (int k = 0; k < 4; ++k) {
            const float rx = dxs[k] * cs - dys[k] * sn;
            const float ry = dxs[k] * sn + dys[k] * cs;
            cornerX[k] = static_cast<float>(x) + rx - 0.5f;
            cornerY[k] = static_cast<float>(y) + ry - 0.5f;
        }
        int sx = nSrcX, sy = nSrcY, w = nWidth, h = nHeight;
        DDMapMirrorRect(lpSrcSD, &sx, &sy, &w, &h);
        QuadShade shade;
        shade.diffuse = lpDTCon->dwDiffuse;
        shade.colorOp = OpOf(static_cast<uint32_t>(lpDTCon->nColorOp));
        shade.alphaOp = OpOf(static_cast<uint32_t>(lpDTCon->nAlphaOp));
        DrawQuadCorners(t, cornerX, cornerY, sx, sy, w, h, shade);
        return 1;
    }
    Locks l(lpDstSD, lpSrcSD);
    if (!l.Ok()) return 0;
    const Mode mode = CurrentMode();
    const bool key = (nFlags & DDEFFECT_COLORKEY) != 0;
    Dispatch(mode, [&](auto depth) {
        constexpr Mode M = decltype(depth)::value;
        RotateLoop<M>(key, l.dst, l.src, Px<M>(key, l.dst, l.src), x, y, nWidth, nHeight, nPivotX, nPivotY, nAngle,
                      nSrcX, nSrcY);
    });
    return 1;
}

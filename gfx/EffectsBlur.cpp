// Box blur and averaged mosaic of 32-bit pixels. The column sums of the vertical window are running sums, and a row's horizontal
// windows are differences of prefix sums over them, so a pixel costs the same whatever the window size. The
// loops over columns are kept plain so that they vectorise.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "gfx/EffectsCore.h"

namespace fx {

namespace {

// Sums are kept modulo 2^32: a window's sum is the difference of two prefixes and stays exact while the
// window itself holds less than 2^32. Without transparent pixels the count n is left out (null): it is
// then the window's area.
struct Channels {
    uint32_t* r;
    uint32_t* g;
    uint32_t* b;
    uint32_t* n;
};

// A pixel is transparent when (p & mask) == value; a mask of 0 with a value of 1 never is.
template <bool Enter, bool Leave, bool Count>
inline __attribute__((always_inline)) void UpdateColumnsT(const uint32_t* __restrict in, const uint32_t* __restrict out,
                                                          uint32_t* __restrict r, uint32_t* __restrict g,
                                                          uint32_t* __restrict b, uint32_t* __restrict n, int count,
                                                          uint32_t mask, uint32_t value) {
    for (int k = 0; k < count; ++k) {
        uint32_t dr = 0, dg = 0, db = 0, dn = 0;
        if constexpr (Enter) {
            const uint32_t p = in[k];
            const bool on = (p & mask) != value;
            dr += on ? (p >> 16) & 0xFF : 0;
            dg += on ? (p >> 8) & 0xFF : 0;
            db += on ? p & 0xFF : 0;
            dn += on ? 1 : 0;
        }
        if constexpr (Leave) {
            const uint32_t p = out[k];
            const bool on = (p & mask) != value;
            dr -= on ? (p >> 16) & 0xFF : 0;
            dg -= on ? (p >> 8) & 0xFF : 0;
            db -= on ? p & 0xFF : 0;
            dn -= on ? 1 : 0;
        }
        r[k] += dr;
        g[k] += dg;
        b[k] += db;
        if constexpr (Count) n[k] += dn;
    }
}

// Adds the row entering the vertical window and takes away the one leaving it (either may be absent).
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default"))) void UpdateColumns(const uint32_t* in,
                                                                                       const uint32_t* out, Channels c,
                                                                                       int count, uint32_t mask,
                                                                                       uint32_t value) {
    if (!c.n) {
        if (in && out) UpdateColumnsT<true, true, false>(in, out, c.r, c.g, c.b, c.n, count, mask, value);
        else if (in) UpdateColumnsT<true, false, false>(in, out, c.r, c.g, c.b, c.n, count, mask, value);
        else if (out) UpdateColumnsT<false, true, false>(in, out, c.r, c.g, c.b, c.n, count, mask, value);
    } else if (in && out) {
        UpdateColumnsT<true, true, true>(in, out, c.r, c.g, c.b, c.n, count, mask, value);
    } else if (in) {
        UpdateColumnsT<true, false, true>(in, out, c.r, c.g, c.b, c.n, count, mask, value);
    } else if (out) {
        UpdateColumnsT<false, true, true>(in, out, c.r, c.g, c.b, c.n, count, mask, value);
    }
}

// Whether any of count pixels is transparent.
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default"))) bool AnyTransparent(const uint32_t* p, int count,
                                                                                        uint32_t mask, uint32_t value) {
    uint32_t any = 0;
    for (int k = 0; k < count; ++k) any |= (p[k] & mask) == value;
    return any != 0;
}

using Lanes = uint32_t __attribute__((vector_size(32)));
using LaneIndex = int32_t __attribute__((vector_size(32)));

constexpr LaneIndex kBy1 = {8, 0, 1, 2, 3, 4, 5, 6};
constexpr LaneIndex kBy2 = {8, 8, 0, 1, 2, 3, 4, 5};
constexpr LaneIndex kBy4 = {8, 8, 8, 8, 0, 1, 2, 3};
constexpr LaneIndex kLast = {7, 7, 7, 7, 7, 7, 7, 7};

// Running sums of eight columns from the total before them; the total moves on by their sum.
inline __attribute__((always_inline)) void ScanEight(const uint32_t* c, uint32_t* p, Lanes& total) {
    const Lanes zero = {};
    Lanes v;
    __builtin_memcpy(&v, c, sizeof v);
    v += __builtin_shuffle(v, zero, kBy1);
    v += __builtin_shuffle(v, zero, kBy2);
    v += __builtin_shuffle(v, zero, kBy4);
    const Lanes out = v + total;
    __builtin_memcpy(p, &out, sizeof out);
    total += __builtin_shuffle(v, kLast);
}

// The four channels side by side, so that their running totals overlap in time.
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default"))) void PrefixSums(const Channels& col,
                                                                                    const Channels& pre, int count) {
    Lanes tr = {}, tg = {}, tb = {}, tn = {};
    pre.r[0] = pre.g[0] = pre.b[0] = 0;
    const bool counted = col.n != nullptr;
    if (counted) pre.n[0] = 0;
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        ScanEight(col.r + k, pre.r + k + 1, tr);
        ScanEight(col.g + k, pre.g + k + 1, tg);
        ScanEight(col.b + k, pre.b + k + 1, tb);
        if (counted) ScanEight(col.n + k, pre.n + k + 1, tn);
    }
    uint32_t r = tr[0], g = tg[0], b = tb[0], n = tn[0];
    for (; k < count; ++k) {
        pre.r[k + 1] = r += col.r[k];
        pre.g[k + 1] = g += col.g[k];
        pre.b[k + 1] = b += col.b[k];
        if (counted) pre.n[k + 1] = n += col.n[k];
    }
}

// A reciprocal a hair above 1/n: the truncated product with a sum S <= 255·n is then exactly S / n in
// integers. In float the hair (2^-21) outweighs the roundings and stays below 1/n of a unit for n up to 4096;
// in double (2^-45) for every n a surface can hold.
constexpr int kFloatCountLimit = 4096;
constexpr float kFloatHair = 1.0f + 1.0f / (1 << 21);
constexpr double kDoubleHair = 1.0 + 1.0 / (1ull << 45);

struct Row {
    // Prefixes at the windows' left and right ends, the row's source and destination pixels. Without
    // counts (nl null) every pixel is drawn, and invF or invD holds each window's reciprocal.
    const uint32_t *rl, *rh, *gl, *gh, *bl, *bh, *nl, *nh;
    const float* invF;
    const double* invD;
    const uint32_t* s;
    uint32_t* d;
};

template <typename F>
inline F Hair() {
    return sizeof(F) == 4 ? F(kFloatHair) : F(kDoubleHair);
}

template <typename F>
inline __attribute__((always_inline)) uint32_t Quotient(uint32_t hi, uint32_t lo, F inv) {
    return static_cast<uint32_t>(static_cast<int32_t>(F(static_cast<int32_t>(hi - lo)) * inv));
}

template <typename F>
inline __attribute__((always_inline)) void AverageCounted(const Row& w, int count, uint32_t mask, uint32_t value,
                                                          uint32_t keep, uint32_t set) {
    const uint32_t *__restrict rl = w.rl, *__restrict rh = w.rh, *__restrict gl = w.gl, *__restrict gh = w.gh;
    const uint32_t *__restrict bl = w.bl, *__restrict bh = w.bh, *__restrict nl = w.nl, *__restrict nh = w.nh;
    const uint32_t* __restrict s = w.s;
    uint32_t* __restrict d = w.d;
    for (int k = 0; k < count; ++k) {
        const int32_t n = static_cast<int32_t>(nh[k] - nl[k]);
        const F inv = F(1) / F(n > 0 ? n : 1) * Hair<F>();
        const uint32_t r = Quotient(rh[k], rl[k], inv), g = Quotient(gh[k], gl[k], inv), b = Quotient(bh[k], bl[k], inv);
        const uint32_t p = s[k], old = d[k];
        const uint32_t draw = 0u - (static_cast<uint32_t>(n > 0) & static_cast<uint32_t>((p & mask) != value));
        d[k] = (((old & keep) | set | r << 16 | g << 8 | b) & draw) | (old & ~draw);
    }
}

template <typename F>
inline __attribute__((always_inline)) void AverageArea(const Row& w, const F* __restrict inv, int count, uint32_t keep,
                                                       uint32_t set) {
    const uint32_t *__restrict rl = w.rl, *__restrict rh = w.rh, *__restrict gl = w.gl, *__restrict gh = w.gh;
    const uint32_t *__restrict bl = w.bl, *__restrict bh = w.bh;
    uint32_t* __restrict d = w.d;
    for (int k = 0; k < count; ++k) {
        const uint32_t r = Quotient(rh[k], rl[k], inv[k]), g = Quotient(gh[k], gl[k], inv[k]),
                       b = Quotient(bh[k], bl[k], inv[k]);
        d[k] = (d[k] & keep) | set | r << 16 | g << 8 | b;
    }
}

// Writes the window averages of count pixels; keep is the part of the destination pixel that stays, set the
// bits every written pixel gets.
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default"))) void Average(const Row& w, int count,
                                                                                 bool inFloat, uint32_t mask,
                                                                                 uint32_t value, uint32_t keep,
                                                                                 uint32_t set) {
    if (w.nl) {
        if (inFloat) AverageCounted<float>(w, count, mask, value, keep, set);
        else AverageCounted<double>(w, count, mask, value, keep, set);
    } else if (inFloat) {
        AverageArea<float>(w, w.invF, count, keep, set);
    } else {
        AverageArea<double>(w, w.invD, count, keep, set);
    }
}

}  // namespace

void Blur32(const View& dst, const View& src, int x, int y, int width, int height, int hw, int hh, int sx, int sy,
            uint32_t mask, uint32_t value, uint32_t keep, uint32_t set) {
    const Clip c = ClipBoth(x, y, width, height, dst, sx, sy, src);
    if (c.Empty()) return;
    // Columns c0..c1 and rows r0..r1 of the rectangle lie in the source; only they are summed.
    const auto [c0, c1, r0, r1] = CutToSource(width, height, sx, sy, src);
    const int cols = c1 - c0;
    // A half width beyond the columns gives the same windows as one of exactly the columns. The prefixes are
    // padded by it on both sides (0 before, the row's total after), so that every pixel reads its window's
    // ends at fixed offsets, with no cut at the edges.
    const int pad = static_cast<int>(std::min<int64_t>(hw, cols));
    const size_t span = static_cast<size_t>(cols) + 1 + 2 * static_cast<size_t>(pad);
    auto sourceRow = [&](int j) { return src.Row<const uint32_t>(sy + j) + sx + c0; };
    // Counting pixels is needed only when some pixel any window reaches is transparent.
    bool counted = false;
    const int64_t reachTo = std::min<int64_t>(static_cast<int64_t>(c.j1) - 1 + hh, r1);
    for (int64_t j = std::max<int64_t>(static_cast<int64_t>(c.j0) - hh, r0); j < reachTo && !counted; ++j)
        counted = AnyTransparent(sourceRow(static_cast<int>(j)), cols, mask, value);
    const int columns = c.i1 - c.i0;
    std::vector<uint32_t> store(static_cast<size_t>(cols) * 4 + span * 4, 0);
    const Channels col{store.data(), store.data() + cols, store.data() + 2 * cols,
                       counted ? store.data() + 3 * cols : nullptr};
    uint32_t* p0 = store.data() + 4 * static_cast<size_t>(cols) + pad;
    const Channels pre{p0, p0 + span, p0 + 2 * span, counted ? p0 + 3 * span : nullptr};
    // Without counts a window holds (its rows) × (its columns) pixels; the reciprocals change only with the rows.
    std::vector<uint32_t> area(static_cast<size_t>(columns));
    for (int i = c.i0; i < c.i1; ++i)
        area[static_cast<size_t>(i - c.i0)] = static_cast<uint32_t>(
            std::min<int64_t>(static_cast<int64_t>(i) + hw, c1) - std::max<int64_t>(static_cast<int64_t>(i) - hw, c0));
    std::vector<float> invF;
    std::vector<double> invD;
    int64_t invRows = -1;
    const int64_t first = std::max<int64_t>(static_cast<int64_t>(c.j0) - hh, r0);
    const int64_t last = std::min<int64_t>(static_cast<int64_t>(c.j0) + hh, r1);
    for (int64_t j = first; j < last; ++j)
        UpdateColumns(sourceRow(static_cast<int>(j)), nullptr, col, cols, mask, value);

    const int64_t most = static_cast<int64_t>(2 * pad) * std::min<int64_t>(2 * static_cast<int64_t>(hh), r1 - r0);
    const bool inFloat = most <= kFloatCountLimit;
    const int lo = c.i0 - c0 - pad, hi = c.i0 - c0 + pad;
    for (int j = c.j0; j < c.j1; ++j) {
        if (j > c.j0) {
            const int64_t enter = static_cast<int64_t>(j) + hh - 1, leave = static_cast<int64_t>(j) - hh - 1;
            const bool in = enter >= r0 && enter < r1, out = leave >= r0 && leave < r1;
            if (in || out)
                UpdateColumns(in ? sourceRow(static_cast<int>(enter)) : nullptr,
                              out ? sourceRow(static_cast<int>(leave)) : nullptr, col, cols, mask, value);
        }
        PrefixSums(col, pre, cols);
        for (uint32_t* channel : {pre.r, pre.g, pre.b, pre.n})
            if (channel) std::fill_n(channel + cols + 1, pad, channel[cols]);
        Row w{pre.r + lo, pre.r + hi, pre.g + lo, pre.g + hi, pre.b + lo, pre.b + hi, nullptr, nullptr, nullptr,
              nullptr, src.Row<const uint32_t>(sy + j) + sx + c.i0, dst.Row<uint32_t>(y + j) + x + c.i0};
        if (counted) {
            w.nl = pre.n + lo;
            w.nh = pre.n + hi;
        } else {
            const int64_t rows = std::min<int64_t>(static_cast<int64_t>(j) + hh, r1) -
                                 std::max<int64_t>(static_cast<int64_t>(j) - hh, r0);
            if (rows <= 0) continue;
            if (rows != invRows) {
                invRows = rows;
                if (inFloat) {
                    invF.resize(area.size());
                    for (size_t k = 0; k < area.size(); ++k)
                        invF[k] = 1.0f / static_cast<float>(rows * area[k]) * kFloatHair;
                } else {
                    invD.resize(area.size());
                    for (size_t k = 0; k < area.size(); ++k)
                        invD[k] = 1.0 / static_cast<double>(rows * area[k]) * kDoubleHair;
                }
            }
            w.invF = invF.data();
            w.invD = invD.data();
        }
        Average(w, c.i1 - c.i0, inFloat, mask, value, keep, set);
    }
}

void MosaicAvg32(const View& dst, const View& src, int x, int y, int width, int height, int size, int sx, int sy,
                 uint32_t mask, uint32_t value, uint32_t keep, uint32_t set) {
    const Clip c = ClipBoth(x, y, width, height, dst, sx, sy, src);
    if (c.Empty()) return;
    const auto [c0, c1, r0, r1] = CutToSource(width, height, sx, sy, src);
    const int64_t n = size;
    // A block counts every pixel of it inside the source, drawn or not: the sums run from the first
    // drawn block's left edge to the last one's right edge.
    const int64_t firstI = c.i0 / n * n, firstJ = c.j0 / n * n;
    const int ca = static_cast<int>(std::max<int64_t>(firstI, c0));
    const int cb = static_cast<int>(std::min<int64_t>((c.i1 - 1) / n * n + n, c1));
    if (cb <= ca) return;
    const int cols = cb - ca;
    std::vector<uint32_t> store(static_cast<size_t>(cols) * 4);
    const Channels col{store.data(), store.data() + cols, store.data() + 2 * cols, store.data() + 3 * cols};
    for (int64_t bj = firstJ; bj < c.j1; bj += n) {
        std::fill(store.begin(), store.end(), 0u);
        const int64_t sumTo = std::min<int64_t>(bj + n, r1);
        for (int64_t j = std::max<int64_t>(bj, r0); j < sumTo; ++j)
            UpdateColumns(src.Row<const uint32_t>(sy + static_cast<int>(j)) + sx + ca, nullptr, col, cols, mask, value);
        const int rowLo = static_cast<int>(std::max<int64_t>(bj, c.j0));
        const int rowHi = static_cast<int>(std::min<int64_t>(bj + n, c.j1));
        for (int64_t bi = firstI; bi < c.i1; bi += n) {
            const int kHi = static_cast<int>(std::min<int64_t>(bi + n, cb)) - ca;
            uint32_t r = 0, g = 0, b = 0, count = 0;
            for (int k = static_cast<int>(std::max<int64_t>(bi, ca)) - ca; k < kHi; ++k) {
                r += col.r[k];
                g += col.g[k];
                b += col.b[k];
                count += col.n[k];
            }
            if (count == 0) continue;
            const double inv = 1.0 / count * kDoubleHair;
            const uint32_t average = set | static_cast<uint32_t>(r * inv) << 16 | static_cast<uint32_t>(g * inv) << 8 |
                                     static_cast<uint32_t>(b * inv);
            const int colLo = static_cast<int>(std::max<int64_t>(bi, c.i0));
            const int colHi = static_cast<int>(std::min<int64_t>(bi + n, c.i1));
            for (int j = rowLo; j < rowHi; ++j) {
                uint32_t* d = dst.Row<uint32_t>(y + j) + x;
                for (int i = colLo; i < colHi; ++i) d[i] = (d[i] & keep) | average;
            }
        }
    }
}

}  // namespace fx

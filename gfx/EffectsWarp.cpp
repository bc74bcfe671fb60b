// Effects that move or mix pixels by position: box blur, mosaic, circular window, lens, rotation.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/base/Log.h"
#include "gfx/Effects.h"
#include "gfx/EffectsCore.h"

using namespace fx;

namespace {

constexpr double kDegreesToRadians = 0.017453292519943278;
constexpr int kFixedShift = 10;
constexpr double kFixedOne = 1024.0;
constexpr int kRotateMargin = 2;

// Reads and writes colour channels of the current depth for the averaging effects.
struct Channels {
    Mode mode;
    bool key;
    uint32_t colorKey;
    Layout16 srcLay{}, dstLay{};
    bool src565 = false, dst565 = false;

    Channels(Mode m, bool useKey, const View& dst, const View& src) : mode(m), key(useKey), colorKey(g_dwDDColorKey) {
        if (mode == Mode::D3D16 || mode == Mode::DD16) {
            srcLay = LayoutOf(src);
            dstLay = LayoutOf(dst);
            src565 = src.back565;
            dst565 = dst.back565;
        }
    }
    bool Is32() const { return mode == Mode::D3D32 || mode == Mode::DD32; }
    bool Transparent(uint32_t p) const {
        if (!key) return false;
        if (mode == Mode::D3D32) return Transparent32(p);
        if (mode == Mode::D3D16) return Transparent16(p);
        return p == colorKey;
    }
    void Decode(uint32_t p, uint32_t* r, uint32_t* g, uint32_t* b) const {
        if (Is32()) {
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
    uint32_t Encode(uint32_t r, uint32_t g, uint32_t b, uint32_t old) const {
        switch (mode) {
        case Mode::D3D32: return 0xFF000000u | r << 16 | g << 8 | b;
        case Mode::DD32: return (old & 0xFF000000u) | r << 16 | g << 8 | b;
        case Mode::D3D16: {
            const uint16_t v = static_cast<uint16_t>(Pack16(srcLay, r, g, b) | (src565 ? 0u : 0x8000u));
            return CopyTexel16(v, src565, dst565);
        }
        default: return Pack16(dstLay, r, g, b);
        }
    }
};

template <typename P>
uint32_t At(const View& v, int px, int py) {
    return v.Row<P>(py)[px];
}
template <typename P>
void Put(const View& v, int px, int py, uint32_t value) {
    v.Row<P>(py)[px] = static_cast<P>(value);
}

// Column sums of the vertical window kept as running sums; each row's horizontal window comes from
// a prefix over them, so a pixel costs the same whatever the window size.
template <typename P>
void BlurLoop(const Channels& ch, const View& dst, const View& src, int x, int y, int width, int height, int hw, int hh,
              int sx, int sy) {
    const Clip c = ClipBoth(x, y, width, height, dst, sx, sy, src);
    if (c.Empty()) return;
    int c0, c1, r0, r1;
    CutRange(sx, width, src.width, &c0, &c1);
    CutRange(sy, height, src.height, &r0, &r1);
    const int cols = c1 - c0;
    std::vector<int32_t> col(static_cast<size_t>(cols) * 4, 0);
    std::vector<int64_t> prefix(static_cast<size_t>(cols + 1) * 4, 0);
    int32_t* cr = col.data();
    int32_t* cg = cr + cols;
    int32_t* cb = cg + cols;
    int32_t* cn = cb + cols;
    auto addRow = [&](int j, int32_t sign) {
        const P* s = src.Row<P>(sy + j) + sx + c0;
        for (int k = 0; k < cols; ++k) {
            const uint32_t p = s[k];
            if (ch.Transparent(p)) continue;
            uint32_t r, g, b;
            ch.Decode(p, &r, &g, &b);
            cr[k] += sign * static_cast<int32_t>(r);
            cg[k] += sign * static_cast<int32_t>(g);
            cb[k] += sign * static_cast<int32_t>(b);
            cn[k] += sign;
        }
    };
    const int winTop0 = std::max(c.j0 - hh, r0), winEnd0 = std::min(c.j0 + hh, r1);
    for (int j = winTop0; j < winEnd0; ++j) addRow(j, 1);
    int64_t* pr = prefix.data();
    int64_t* pg = pr + cols + 1;
    int64_t* pb = pg + cols + 1;
    int64_t* pn = pb + cols + 1;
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
            if (ch.Transparent(s[i])) continue;
            const int lo = std::max(i - hw, c0) - c0, hi = std::min(i + hw, c1) - c0;
            const int64_t n = pn[hi] - pn[lo];
            if (n <= 0) continue;
            const uint32_t r = static_cast<uint32_t>((pr[hi] - pr[lo]) / n);
            const uint32_t g = static_cast<uint32_t>((pg[hi] - pg[lo]) / n);
            const uint32_t b = static_cast<uint32_t>((pb[hi] - pb[lo]) / n);
            d[i] = static_cast<P>(ch.Encode(r, g, b, d[i]));
        }
    }
}

template <typename P>
uint32_t CopyValue(Mode mode, uint32_t p, const View& src, const View& dst) {
    if (mode == Mode::D3D16) return CopyTexel16(static_cast<uint16_t>(p), src.back565, dst.back565);
    return p;
}

template <typename P>
bool KeyedOut(Mode mode, bool key, uint32_t p) {
    if (!key) return false;
    if (mode == Mode::D3D32) return Transparent32(p);
    if (mode == Mode::D3D16) return Transparent16(p);
    return p == g_dwDDColorKey;
}

template <typename P>
void MosaicLoop(Mode mode, bool key, const View& dst, const View& src, int x, int y, int width, int height, int n, int sx,
                int sy) {
    const Clip c = ClipBoth(x, y, width, height, dst, sx, sy, src);
    if (c.Empty()) return;
    for (int bj = (c.j0 / n) * n; bj < c.j1; bj += n) {
        const int rowLo = std::max(bj, c.j0), rowHi = std::min(bj + n, c.j1);
        for (int bi = (c.i0 / n) * n; bi < c.i1; bi += n) {
            // The block's colour is its top-left source pixel, which must itself lie in the source.
            if (!src.Inside(sx + bi, sy + bj)) continue;
            const uint32_t p = At<P>(src, sx + bi, sy + bj);
            if (KeyedOut<P>(mode, key, p)) continue;
            const P value = static_cast<P>(CopyValue<P>(mode, p, src, dst));
            const int colLo = std::max(bi, c.i0), colHi = std::min(bi + n, c.i1);
            for (int j = rowLo; j < rowHi; ++j) {
                P* d = dst.Row<P>(y + j) + x;
                std::fill(d + colLo, d + colHi, value);
            }
        }
    }
}

template <typename P>
void MosaicAvgLoop(const Channels& ch, const View& dst, const View& src, int x, int y, int width, int height, int n,
                   int sx, int sy) {
    const Clip c = ClipBoth(x, y, width, height, dst, sx, sy, src);
    if (c.Empty()) return;
    for (int bj = (c.j0 / n) * n; bj < c.j1; bj += n) {
        const int rowLo = std::max(bj, c.j0), rowHi = std::min(bj + n, c.j1);
        for (int bi = (c.i0 / n) * n; bi < c.i1; bi += n) {
            const int colLo = std::max(bi, c.i0), colHi = std::min(bi + n, c.i1);
            uint64_t sr = 0, sg = 0, sb = 0, count = 0;
            // Every pixel of the block that lies in the source counts, drawn or not.
            const int sRowLo = std::max(bj, -sy), sRowHi = std::min({bj + n, height, src.height - sy});
            const int sColLo = std::max(bi, -sx), sColHi = std::min({bi + n, width, src.width - sx});
            for (int j = sRowLo; j < sRowHi; ++j) {
                const P* s = src.Row<P>(sy + j) + sx;
                for (int i = sColLo; i < sColHi; ++i) {
                    const uint32_t p = s[i];
                    if (ch.Transparent(p)) continue;
                    uint32_t r, g, b;
                    ch.Decode(p, &r, &g, &b);
                    sr += r;
                    sg += g;
                    sb += b;
                    ++count;
                }
            }
            if (count == 0) continue;
            const uint32_t r = static_cast<uint32_t>(sr / count), g = static_cast<uint32_t>(sg / count),
                           b = static_cast<uint32_t>(sb / count);
            for (int j = rowLo; j < rowHi; ++j) {
                P* d = dst.Row<P>(y + j) + x;
                for (int i = colLo; i < colHi; ++i) d[i] = static_cast<P>(ch.Encode(r, g, b, d[i]));
            }
        }
    }
}

// Source offsets of the lens for one quarter: the other three follow by sign, so each square root
// and pair of divisions serves up to four pixels.
struct LensOffset {
    int posX, negX, posY, negY;  // for dj = +u, -u and di = +v, -v
};

template <typename P>
void LensLoop(Mode mode, bool key, bool clearOutside, const View& dst, const View& src, int cx, int cy, int r, int depth,
              int scx, int scy) {
    const int64_t bigR = static_cast<int64_t>(std::sqrt(static_cast<double>(depth) * depth + static_cast<double>(r) * r));
    const size_t side = static_cast<size_t>(r) + 1;
    std::vector<LensOffset> table(side * side);
    const int64_t r2 = static_cast<int64_t>(r) * r;
    for (int v = 0; v <= r; ++v) {
        for (int u = 0; u <= r; ++u) {
            const int64_t d2 = static_cast<int64_t>(u) * u + static_cast<int64_t>(v) * v;
            if (d2 > r2) break;
            const double s = std::sqrt(static_cast<double>(bigR * bigR - d2));
            LensOffset& o = table[static_cast<size_t>(v) * side + static_cast<size_t>(u)];
            if (s != 0.0) {
                const double fx = static_cast<double>(u) * depth / s;
                const double fy = static_cast<double>(v) * depth / s;
                o = {static_cast<int>(fx + 0.5), static_cast<int>(-fx + 0.5), static_cast<int>(fy + 0.5),
                     static_cast<int>(-fy + 0.5)};
            } else {
                o = {u, -u, v, -v};
            }
        }
    }
    const bool dd = mode == Mode::DD8 || mode == Mode::DD16 || mode == Mode::DD32;
    const uint32_t colorKey = g_dwDDColorKey;
    for (int di = -r; di <= r; ++di) {
        const int py = cy + di;
        if (py < 0 || py >= dst.height) continue;
        const int v = di < 0 ? -di : di;
        P* d = dst.Row<P>(py);
        const int64_t rest = r2 - static_cast<int64_t>(v) * v;
        for (int dj = -r; dj <= r; ++dj) {
            const int px = cx + dj;
            if (px < 0 || px >= dst.width) continue;
            const int u = dj < 0 ? -dj : dj;
            if (static_cast<int64_t>(u) * u > rest) {
                if (clearOutside && mode == Mode::D3D32) d[px] = 0;
                continue;
            }
            const LensOffset& o = table[static_cast<size_t>(v) * side + static_cast<size_t>(u)];
            const int qx = scx + (dj < 0 ? o.negX : o.posX);
            const int qy = scy + (di < 0 ? o.negY : o.posY);
            if (!src.Inside(qx, qy)) {
                if (clearOutside && mode == Mode::D3D32) d[px] = 0;
                continue;
            }
            const uint32_t p = src.Row<P>(qy)[qx];
            if (dd) {
                if (p == colorKey) continue;
            } else if (mode == Mode::D3D32) {
                if (Transparent32(p)) {
                    if (clearOutside) d[px] = 0;
                    continue;
                }
            } else if (key && Transparent16(p)) {
                continue;
            }
            d[px] = static_cast<P>(CopyValue<P>(mode, p, src, dst));
        }
    }
}

template <typename P>
void RotateLoop(Mode mode, bool key, const View& dst, const View& src, int x, int y, int width, int height, int px,
                int py, int angle, int sx, int sy) {
    const double theta = angle * kDegreesToRadians;
    const int64_t s = static_cast<int64_t>(kFixedOne * std::sin(theta));
    const int64_t c = static_cast<int64_t>(kFixedOne * std::cos(theta));
    const int64_t s2 = static_cast<int64_t>(kFixedOne * std::sin(-theta));
    const int64_t c2 = static_cast<int64_t>(kFixedOne * std::cos(-theta));
    const int64_t cornerX[4] = {-px, width - 1 - px, -px, width - 1 - px};
    const int64_t cornerY[4] = {-py, -py, height - 1 - py, height - 1 - py};
    int64_t minU = INT64_MAX, maxU = INT64_MIN, minV = INT64_MAX, maxV = INT64_MIN;
    for (int k = 0; k < 4; ++k) {
        const int64_t u = ((c * cornerX[k] - s * cornerY[k]) >> kFixedShift) + px;
        const int64_t v = ((s * cornerX[k] + c * cornerY[k]) >> kFixedShift) + py;
        minU = std::min(minU, u);
        maxU = std::max(maxU, u);
        minV = std::min(minV, v);
        maxV = std::max(maxV, v);
    }
    minU -= kRotateMargin;
    maxU += kRotateMargin;
    minV -= kRotateMargin;
    maxV += kRotateMargin;
    // Destination pixel (x + u - px, y + v - py) must lie inside the destination.
    minU = std::max<int64_t>(minU, static_cast<int64_t>(px) - x);
    maxU = std::min<int64_t>(maxU, static_cast<int64_t>(px) - x + dst.width - 1);
    minV = std::max<int64_t>(minV, static_cast<int64_t>(py) - y);
    maxV = std::min<int64_t>(maxV, static_cast<int64_t>(py) - y + dst.height - 1);
    const bool dd = mode == Mode::DD8 || mode == Mode::DD16 || mode == Mode::DD32;
    const uint32_t colorKey = dd ? g_dwDDColorKey : 0;
    for (int64_t v = minV; v <= maxV; ++v) {
        P* d = dst.Row<P>(static_cast<int>(y + v - py));
        int64_t a = c2 * (minU - px) - s2 * (v - py);
        int64_t b = s2 * (minU - px) + c2 * (v - py);
        for (int64_t u = minU; u <= maxU; ++u, a += c2, b += s2) {
            const int64_t qx = px + (a >> kFixedShift), qy = py + (b >> kFixedShift);
            if (qx < 0 || qy < 0 || qx >= width || qy >= height) continue;
            const int64_t tx = sx + qx, ty = sy + qy;
            if (tx < 0 || ty < 0 || tx >= src.width || ty >= src.height) continue;
            const uint32_t p = src.Row<P>(static_cast<int>(ty))[tx];
            if (key && p == colorKey) continue;
            d[x + u - px] = static_cast<P>(CopyValue<P>(mode, p, src, dst));
        }
    }
}

// A plain copy of one circle strip.
template <typename P>
void StripLoop(Mode mode, bool key, const View& dst, const View& src, const DDCIRCLESTRIP& st) {
    const Clip c = ClipBoth(st.nDstX, st.nDstY, st.nWidth, st.nHeight, dst, st.nSrcX, st.nSrcY, src);
    if (c.Empty()) return;
    const bool d3d = mode == Mode::D3D16 || mode == Mode::D3D32;
    for (int j = c.j0; j < c.j1; ++j) {
        const P* s = src.Row<P>(st.nSrcY + j) + st.nSrcX;
        P* d = dst.Row<P>(st.nDstY + j) + st.nDstX;
        for (int i = c.i0; i < c.i1; ++i) {
            const uint32_t p = s[i];
            if (d3d ? KeyedOut<P>(mode, true, p) : (key && p == g_dwDDColorKey)) continue;
            d[i] = static_cast<P>(CopyValue<P>(mode, p, src, dst));
        }
    }
}

// 24-bit surfaces are copied as byte triples: the circular window is made of blits, which serve
// every depth.
void StripLoop24(bool key, const View& dst, const View& src, const DDCIRCLESTRIP& st) {
    const Clip c = ClipBoth(st.nDstX, st.nDstY, st.nWidth, st.nHeight, dst, st.nSrcX, st.nSrcY, src);
    if (c.Empty()) return;
    const uint32_t colorKey = g_dwDDColorKey;
    for (int j = c.j0; j < c.j1; ++j) {
        const uint8_t* s = src.Row<uint8_t>(st.nSrcY + j) + 3 * st.nSrcX;
        uint8_t* d = dst.Row<uint8_t>(st.nDstY + j) + 3 * st.nDstX;
        for (int i = c.i0; i < c.i1; ++i) {
            const uint8_t* p = s + 3 * i;
            if (key && (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16) == colorKey) continue;
            std::memcpy(d + 3 * i, p, 3);
        }
    }
}

int BytesOf(Mode mode) {
    switch (mode) {
    case Mode::DD8: return 1;
    case Mode::D3D16:
    case Mode::DD16: return 2;
    case Mode::D3D32:
    case Mode::DD32: return 4;
    default: return 0;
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
    const Channels ch(mode, (nFlags & DDEFFECT_COLORKEY) != 0, l.dst, l.src);
    if (BytesOf(mode) == 4)
        BlurLoop<uint32_t>(ch, l.dst, l.src, x, y, nWidth, nHeight, nHalfWidth, nHalfHeight, nSrcX, nSrcY);
    else if (BytesOf(mode) == 2)
        BlurLoop<uint16_t>(ch, l.dst, l.src, x, y, nWidth, nHeight, nHalfWidth, nHalfHeight, nSrcX, nSrcY);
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
    switch (BytesOf(mode)) {
    case 4: MosaicLoop<uint32_t>(mode, key, l.dst, l.src, x, y, nWidth, nHeight, nSize, nSrcX, nSrcY); break;
    case 2: MosaicLoop<uint16_t>(mode, key, l.dst, l.src, x, y, nWidth, nHeight, nSize, nSrcX, nSrcY); break;
    case 1: MosaicLoop<uint8_t>(mode, key, l.dst, l.src, x, y, nWidth, nHeight, nSize, nSrcX, nSrcY); break;
    default: break;
    }
    return 1;
}

uint8_t DDMosaicAvgBlt(DDSURFACEDATA* lpDstSD, int x, int y, int nWidth, int nHeight, int nSize,
                       DDSURFACEDATA* lpSrcSD, int nSrcX, int nSrcY, int nFlags, void*) {
    DDGuard guard(DDMutex());
    if (!lpDstSD || !lpSrcSD || nSize <= 0 || nWidth <= 0 || nHeight <= 0) return 1;
    Locks l(lpDstSD, lpSrcSD);
    if (!l.Ok()) return 0;
    const Mode mode = CurrentMode();
    const Channels ch(mode, (nFlags & DDEFFECT_COLORKEY) != 0, l.dst, l.src);
    if (BytesOf(mode) == 4)
        MosaicAvgLoop<uint32_t>(ch, l.dst, l.src, x, y, nWidth, nHeight, nSize, nSrcX, nSrcY);
    else if (BytesOf(mode) == 2)
        MosaicAvgLoop<uint16_t>(ch, l.dst, l.src, x, y, nWidth, nHeight, nSize, nSrcX, nSrcY);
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
    Locks l(lpDstSD, lpSrcSD);
    if (!l.Ok()) return;
    const Mode mode = CurrentMode();
    const bool key = (nBltFlags & DDEFFECT_COLORKEY) != 0;
    for (const DDCIRCLESTRIP& st : strips) {
        if (st.nWidth <= 0) continue;
        switch (mode) {
        case Mode::D3D32:
        case Mode::DD32: StripLoop<uint32_t>(mode, key, l.dst, l.src, st); break;
        case Mode::D3D16:
        case Mode::DD16: StripLoop<uint16_t>(mode, key, l.dst, l.src, st); break;
        case Mode::DD8: StripLoop<uint8_t>(mode, key, l.dst, l.src, st); break;
        case Mode::DD24: StripLoop24(key, l.dst, l.src, st); break;
        default: break;
        }
    }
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
    switch (mode) {
    case Mode::D3D32:
    case Mode::DD32:
        LensLoop<uint32_t>(mode, key, clear, l.dst, l.src, nCenterX, nCenterY, nRadius, nDepth, nSrcCenterX, nSrcCenterY);
        break;
    case Mode::D3D16:
    case Mode::DD16:
        LensLoop<uint16_t>(mode, key, clear, l.dst, l.src, nCenterX, nCenterY, nRadius, nDepth, nSrcCenterX, nSrcCenterY);
        break;
    case Mode::DD8:
        LensLoop<uint8_t>(mode, key, clear, l.dst, l.src, nCenterX, nCenterY, nRadius, nDepth, nSrcCenterX, nSrcCenterY);
        break;
    default: break;
    }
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
    switch (BytesOf(mode)) {
    case 4: RotateLoop<uint32_t>(mode, key, l.dst, l.src, x, y, nWidth, nHeight, nPivotX, nPivotY, nAngle, nSrcX, nSrcY); break;
    case 2: RotateLoop<uint16_t>(mode, key, l.dst, l.src, x, y, nWidth, nHeight, nPivotX, nPivotY, nAngle, nSrcX, nSrcY); break;
    case 1: RotateLoop<uint8_t>(mode, key, l.dst, l.src, x, y, nWidth, nHeight, nPivotX, nPivotY, nAngle, nSrcX, nSrcY); break;
    default: break;
    }
    return 1;
}

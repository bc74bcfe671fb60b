// What every software effect shares: the depth family it runs in, the locked pixels of its
// destination and source, the rectangle clipped against both, and the 16-bit layouts.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/Display.h"
#include "gfx/Palette.h"
#include "gfx/Surface.h"

namespace fx {

enum class Mode { None, D3D16, D3D32, DD8, DD16, DD24, DD32 };

Mode CurrentMode();

// Direct3D: the surface its pixels really live in (alias base, virtual back buffer).
DDSURFACEDATA* Resolve(DDSURFACEDATA* sd);

// Locked pixels of one surface.
struct View {
    uint8_t* bits = nullptr;
    ptrdiff_t pitch = 0;  // bytes
    int width = 0;
    int height = 0;
    bool back565 = false;  // Direct3D 16-bit surface in the full-screen back-buffer layout
    template <typename T>
    T* Row(int y) const {
        return reinterpret_cast<T*>(bits + y * pitch);
    }
    bool Inside(int px, int py) const { return px >= 0 && py >= 0 && px < width && py < height; }
};

// Locks the destination and then the source; the source unlocks first. A source that is the
// destination itself is read from a snapshot, so no effect reads pixels it has already written.
class Locks {
public:
    Locks(DDSURFACEDATA* dst, DDSURFACEDATA* src);
    bool Ok() const { return m_ok; }
    View dst, src;

private:
    std::unique_ptr<cSurfaceLock> m_dstLock;
    std::unique_ptr<cSurfaceLock> m_srcLock;
    std::vector<uint8_t> m_snapshot;
    bool m_ok = false;
};

// The columns [i0, i1) and rows [j0, j1) of a width × height rectangle whose destination pixel
// (x + i, y + j) and source pixel (sx + i, sy + j) both lie inside their surfaces.
struct Clip {
    int i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    bool Empty() const { return i0 >= i1 || j0 >= j1; }
};
Clip ClipBoth(int x, int y, int width, int height, const View& dst, int sx, int sy, const View& src);
// The columns [c0, c1) and rows [r0, r1) of a width × height rectangle read at (sx, sy) that lie in
// the source.
struct InSource {
    int c0, c1, r0, r1;
};
InSource CutToSource(int width, int height, int sx, int sy, const View& src);

// Field positions of a 16-bit layout; alpha is the bit a written texel gets.
struct Layout16 {
    uint32_t rs, gs, bs;
    uint32_t rm, gm, bm;
    uint32_t alpha;
};
Layout16 LayoutOf(const View& v);

inline uint32_t Field(uint32_t p, uint32_t shift, uint32_t max) { return (p >> shift) & max; }
inline uint32_t Pack16(const Layout16& l, uint32_t r, uint32_t g, uint32_t b) {
    return r << l.rs | g << l.gs | b << l.bs | l.alpha;
}

// Direct3D 16-bit: a texel is transparent when neither bit 15 nor bit 13 is set.
inline bool Transparent16(uint32_t p) { return (p & 0xA000u) == 0; }
inline bool Transparent32(uint32_t p) { return (p >> 24) == 0; }

// A 16-bit texel from the texture layout to the destination's (green doubled for the back buffer).
inline uint16_t TexelToDest(uint16_t p, bool dst565) {
    if (!dst565) return p;
    const uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
    return static_cast<uint16_t>(r << 11 | (g << 1) << 5 | b);
}
// And back, for a source read from the back buffer.
inline uint16_t BackToTexel(uint16_t p) {
    const uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    return static_cast<uint16_t>(0x8000u | r << 10 | (g >> 1) << 5 | b);
}
inline uint16_t CopyTexel16(uint16_t p, bool src565, bool dst565) {
    if (src565 == dst565) return p;
    return src565 ? BackToTexel(p) : TexelToDest(p, true);
}

// Box blur of 32-bit pixels with half window hw × hh: a source pixel is transparent when
// (p & mask) == value (mask 0 and value 1: never); a written pixel is (old & keep) | set | average.
void Blur32(const View& dst, const View& src, int x, int y, int width, int height, int hw, int hh, int sx, int sy,
            uint32_t mask, uint32_t value, uint32_t keep, uint32_t set);

// The mosaic whose blocks take the average of their opaque source pixels, in the same terms.
void MosaicAvg32(const View& dst, const View& src, int x, int y, int width, int height, int size, int sx, int sy,
                 uint32_t mask, uint32_t value, uint32_t keep, uint32_t set);

// ---- the Direct3D quad paths ----

// A render-target destination and a source texture in video memory: the effect is one quad.
bool QuadPath(DDSURFACEDATA* dst, DDSURFACEDATA* src);

// What a quad's texture stage and the device's SRCALPHA/INVSRCALPHA blend do to one pixel.
struct QuadShade {
    enum class Op { Modulate, SelectTexture, BlendFactorAlpha, SelectDiffuse, Add, Subtract };
    Op colorOp = Op::Modulate;
    Op alphaOp = Op::Modulate;
    uint32_t diffuse = 0xFFFFFFFFu;  // ARGB vertex colour
    uint32_t factor = 0;             // ARGB texture factor
};

// The stage operation of a device operation code (the blend state's colour and alpha operations).
QuadShade::Op OpOf(uint32_t d3dop);

struct QuadTarget {
    IDirect3DSurface9* surface = nullptr;
    IDirect3DSurface9* texture = nullptr;
};
bool QuadSurfaces(DDSURFACEDATA* dst, DDSURFACEDATA* src, QuadTarget* out);

// One axis-aligned quad drawn by the device on the destination with texture stage 0 set for the
// effect: texels (u, v) over (du, dv) (negative: read backwards), the second argument of the colour
// operation the vertex colour or the texture factor, the alpha operation on texture and vertex
// colour. The stage and target are as before afterwards. False when it could not be drawn.
struct DeviceStage {
    uint32_t colorOp;
    uint32_t colorArg2;
    uint32_t alphaOp;
    uint32_t diffuse;
    uint32_t factor;
};
bool DeviceQuad(DDSURFACEDATA* dst, DDSURFACEDATA* src, int x, int y, int width, int height, int u, int v, int du,
                int dv, const DeviceStage& stage);
// A quad with four corner positions (top-left, top-right, bottom-left, bottom-right, a parallelogram)
// spanning texels [u0, u0 + du) × [v0, v0 + dv).
void DrawQuadCorners(const QuadTarget& t, const float cornerX[4], const float cornerY[4], int u0, int v0, int du,
                     int dv, const QuadShade& shade);

}  // namespace fx

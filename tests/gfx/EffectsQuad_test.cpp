// The device's rotated-quad rasteriser against a plain per-pixel rendition of the same rules:
// pixel centres inside the parallelogram, point-sampled wrapped texels, the texture stage with the
// vertex colour as second argument, and the SRCALPHA/INVSRCALPHA blend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "gfx/D3D9.h"
#include "gfx/Display.h"
#include "gfx/Effects.h"
#include "gfx/EffectsCore.h"
#include "gfx/PixelConvert.h"
#include "support/GfxFixtures.h"

namespace testsupport::modes {

namespace {

// The two ops are D3DTOP codes, one for red, green and blue and one for alpha. The diffuse colour
// is ARGB and serves as the second argument of both.
struct Stage {
    int colorOp;
    int alphaOp;
    uint32_t diffuse;
};

// ---- the plain rendition ----

uint32_t StageOp(int op, uint32_t texel, uint32_t vertex) {
    // Arguments and results are channels from 0 to 255. Adding stops at 255, so 200 + 100 gives
    // 255, and subtracting stops at 0, since the unsigned difference would otherwise wrap to a
    // huge value.
    switch (op) {
    case D3DTOP_SELECTARG1: return texel;
    case D3DTOP_SELECTARG2: return vertex;
    case D3DTOP_ADD: return std::min<uint32_t>(texel + vertex, 255);
    case D3DTOP_SUBTRACT: return texel > vertex ? texel - vertex : 0;
    default: return texel * vertex / 255;  // modulate, and what the quad takes any other code for
    }
}

uint32_t Channel(uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }

// The X byte of X8R8G8B8 carries no alpha, so it is read as fully opaque whatever is stored there.
uint32_t ToArgb(D3DFORMAT f, uint32_t raw) {
    if (D3DFormatBytes(f) == 4) return f == D3DFMT_X8R8G8B8 ? raw | 0xFF000000u : raw;
    return UnpackArgb16(f, static_cast<uint16_t>(raw));
}

// The X byte is expected to be written as 0xFF. The tests compare raw pixels, so that byte counts
// too.
uint32_t FromArgb(D3DFORMAT f, uint32_t argb) {
    if (D3DFormatBytes(f) == 4) return f == D3DFMT_X8R8G8B8 ? argb | 0xFF000000u : argb;
    return PackArgb16(f, argb);
}

// The row is found in bytes through the pitch, then x counts whole pixels. Any format that is not
// four bytes wide is read as two, and x and y must lie inside the surface.
uint32_t RawAt(const IDirect3DSurface9* s, int x, int y) {
    const uint8_t* row = s->Bits() + static_cast<ptrdiff_t>(y) * s->Pitch();
    if (D3DFormatBytes(s->Desc().Format) == 4) return reinterpret_cast<const uint32_t*>(row)[x];
    return reinterpret_cast<const uint16_t*>(row)[x];
}

// Every raw pixel of a device surface, row by row.
std::vector<uint32_t> Raw(const IDirect3DSurface9* s) {
    std::vector<uint32_t> out;
    for (uint32_t y = 0; y < s->Desc().Height; ++y)
        for (uint32_t x = 0; x < s->Desc().Width; ++x) out.push_back(RawAt(s, static_cast<int>(x), static_cast<int>(y)));
    return out;
}

// The target after the quad, worked out pixel by pixel over the whole bounding box.
std::vector<uint32_t> Expected(const IDirect3DSurface9* target, const IDirect3DSurface9* tex, const float cx[4],
                               const float cy[4], int u0, int v0, int du, int dv, const Stage& stage, bool blending) {
    // Starting from a copy of the target means that pixels the quad does not cover are expected
    // unchanged. This has to run before the real draw, while the target still holds its old
    // pixels.
    std::vector<uint32_t> out = Raw(target);
    const D3DFORMAT tf = target->Desc().Format, xf = tex->Desc().Format;
    const int tw = static_cast<int>(target->Desc().Width), th = static_cast<int>(target->Desc().Height);
    const int xw = static_cast<int>(tex->Desc().Width), xh = static_cast<int>(tex->Desc().Height);
    const double p0x = cx[0], p0y = cy[0];
    // Corner 0 is the origin, corner 1 the end of the u edge and corner 2 the end of the v edge.
    // Corner 3 merely widens the bounding box, since the shape is taken to be a parallelogram.
    const double e1x = double(cx[1]) - p0x, e1y = double(cy[1]) - p0y;
    const double e2x = double(cx[2]) - p0x, e2y = double(cy[2]) - p0y;
    // This is the signed area. A negative value means the corners run the other way round;
    // dividing by it below puts the signs right, so such quads are still drawn.
    const double det = e1x * e2y - e1y * e2x;
    if (det == 0.0 || du == 0 || dv == 0) return out;
    const double minX = std::min({double(cx[0]), double(cx[1]), double(cx[2]), double(cx[3])});
    const double maxX = std::max({double(cx[0]), double(cx[1]), double(cx[2]), double(cx[3])});
    const double minY = std::min({double(cy[0]), double(cy[1]), double(cy[2]), double(cy[3])});
    const double maxY = std::max({double(cy[0]), double(cy[1]), double(cy[2]), double(cy[3])});
    // The pixel centres' quad coordinates are affine along a row from the box's left edge.
    const int x0 = static_cast<int>(std::max(0.0, std::floor(minX)));
    const int x1 = static_cast<int>(std::min(double(tw - 1), std::ceil(maxX)));
    const int y0 = static_cast<int>(std::max(0.0, std::floor(minY)));
    const int y1 = static_cast<int>(std::min(double(th - 1), std::ceil(maxY)));
    // These are the changes in a and b for one pixel to the right.
    const double ax = e2y / det, bx = -e1y / det;
    for (int py = y0; py <= y1; ++py) {
        const double ry = py - p0y;
        // Solving p - p0 = a * e1 + b * e2 gives the position of the pixel in the quad, with a
        // running along the u edge and b along the v edge.
        const double a0 = ((x0 - p0x) * e2y - ry * e2x) / det;
        const double b0 = (e1x * ry - e1y * (x0 - p0x)) / det;
        for (int k = 0; x0 + k <= x1; ++k) {
            // Multiplying by k rather than adding a step each time keeps rounding errors from
            // building up along a wide row.
            const double a = a0 + k * ax, b = b0 + k * bx;
            // The near edges are inside and the far edges outside, so quads that share an edge do
            // not draw its pixels twice.
            if (a < 0.0 || a >= 1.0 || b < 0.0 || b >= 1.0) continue;
            // Rounding must go down, not towards zero, for mirrored quads. With u0 = 20 and du =
            // -20, a small a gives -0.33, which floors to -1 and reads texel 19; a plain cast
            // would read 20, one outside the strip.
            int tu = u0 + static_cast<int>(std::floor(a * du)), tv = v0 + static_cast<int>(std::floor(b * dv));
            // The remainder of a negative number is negative in C++, so the width is added and the
            // remainder taken again: for a width of 37, -1 becomes 36.
            tu = (tu % xw + xw) % xw;
            tv = (tv % xh + xh) % xh;
            const uint32_t t = ToArgb(xf, RawAt(tex, tu, tv));
            uint32_t s = StageOp(stage.alphaOp, t >> 24, stage.diffuse >> 24) << 24;
            for (int shift = 0; shift < 24; shift += 8)
                s |= StageOp(stage.colorOp, Channel(t, shift), Channel(stage.diffuse, shift)) << shift;
            uint32_t& pixel = out[static_cast<size_t>(py) * tw + x0 + k];
            if (blending) {
                // The weight is the alpha that came out of the stage, not the texel's own. It
                // applies to all four channels, alpha included, so a source alpha of 128 over 0
                // leaves 128 * 128 / 255 = 64.
                const uint32_t d = ToArgb(tf, pixel), alpha = s >> 24;
                uint32_t mixed = 0;
                for (int shift = 0; shift < 32; shift += 8)
                    mixed |= (Channel(s, shift) * alpha + Channel(d, shift) * (255 - alpha)) / 255 << shift;
                s = mixed;
            }
            pixel = FromArgb(tf, s);
        }
    }
    return out;
}

// Corners of the rotated rectangle as the rotation places them.
void RotatedCorners(int x, int y, int w, int h, int pivotX, int pivotY, int angle, float cx[4], float cy[4]) {
    // The factor turns degrees into radians. The sine and cosine are narrowed to float and the
    // corners worked out in float, so a corner carries float rounding into the edge tests.
    const double theta = angle * 0.017453292519943278;
    const float sn = static_cast<float>(std::sin(theta)), cs = static_cast<float>(std::cos(theta));
    const float dxs[4] = {float(-pivotX), float(w - pivotX), float(-pivotX), float(w - pivotX)};
    const float dys[4] = {float(-pivotY), float(-pivotY), float(h - pivotY), float(h - pivotY)};
    for (int k = 0; k < 4; ++k) {
        const float rx = dxs[k] * cs - dys[k] * sn;
        const float ry = dxs[k] * sn + dys[k] * cs;
        // Pixel centres sit on whole numbers, hence the half pixel. Unrotated, x = 32 with pivot
        // 10 and width 21 runs from 21.5 to 42.5 and covers pixels 22 to 42, which is 21 of them.
        cx[k] = static_cast<float>(x) + rx - 0.5f;
        cy[k] = static_cast<float>(y) + ry - 0.5f;
    }
}

// ---- fixtures ----

// Raw values of the running depth with every kind of alpha: none, full and partial.
std::vector<uint32_t> Pixels(int count, uint32_t seed, int depth) {
    // The same seed gives the same picture on each run, so a failure repeats. The shift by 4 drops
    // the lowest bits, which vary least in this kind of generator.
    std::vector<uint32_t> out(static_cast<size_t>(count));
    uint32_t state = seed;
    for (auto& p : out) {
        state = state * 1103515245u + 12345u;
        const uint32_t bits = state >> 4;
        if (depth == 16) {
            p = bits & 0xFFFF;
            continue;
        }
        // Of the four kinds, 0 gives a clear pixel, 1 a partial alpha, and 2 and 3 an opaque one,
        // so about half the pixels are opaque.
        const uint32_t kind = (state >> 28) & 3;
        const uint32_t alpha = kind == 0 ? 0 : kind == 1 ? (bits >> 3) & 0xFF : 0xFF;
        p = alpha << 24 | (bits & 0xFFFFFF);
    }
    return out;
}

// The colour ops cover all five codes StageOp names. The first row multiplies by white and so
// passes the texel through unchanged.
const Stage kStages[] = {
    {D3DTOP_MODULATE, D3DTOP_SELECTARG1, 0xFFFFFFFFu},  // the device's start state
    {D3DTOP_MODULATE, D3DTOP_MODULATE, 0x80FF8040u},
    {D3DTOP_SELECTARG2, D3DTOP_SELECTARG1, 0xFF336699u},
    {D3DTOP_ADD, D3DTOP_MODULATE, 0xC0402010u},
    {D3DTOP_SUBTRACT, D3DTOP_SELECTARG2, 0xFF204080u},
    {D3DTOP_SELECTARG1, D3DTOP_ADD, 0x40000000u},
};

// Holds a texture and a target of fixed content for many draws in a row. The constructor leaves
// the target at 0 and just stores its picture, so Reset must come before each draw; without it the
// result of one case would become the background of the next.
class QuadScene {
public:
    QuadScene(int texW, int texH, int targetW, int targetH, int depth)
        : src(texW, texH, 0, SurfaceKind::RenderTarget), dst(targetW, targetH, 0, SurfaceKind::RenderTarget) {
        src.SetPixels(Pixels(texW * texH, 7, depth));
        m_target = Pixels(targetW * targetH, 11, depth);
        // t gives the device surfaces behind dst and src, which the tests read directly, so it is
        // of use only while both live.
        EXPECT_TRUE(fx::QuadSurfaces(dst.Sd(), src.Sd(), &t));
    }
    void Reset() { dst.SetPixels(m_target); }
    TestSurface src, dst;
    fx::QuadTarget t;

private:
    std::vector<uint32_t> m_target;
};

// DDRotateBlt takes no stage argument, so the stage must be set here before it is called. Blending
// is a device state and applies to quads drawn through DrawQuadCorners as well.
void SetStage(const Stage& s, bool blending) {
    lpDTCon->dwDiffuse = s.diffuse;
    lpDTCon->nColorOp = s.colorOp;
    lpDTCon->nAlphaOp = s.alphaOp;
    lpDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, blending ? 1 : 0);
}

// ---- tests ----

TEST(EffectsQuad, RotationMatchesThePlainRendition) {
    struct Place {
        int x, y, pivotX, pivotY;
    };
    const Place kPlaces[] = {
        {32, 24, 10, 6},   // inside
        {3, 2, 0, 0},      // hanging off the top left
        {60, 45, 21, 13},  // off the bottom right, pivot on the far corner
        {-4, 30, -6, 20},  // pivot outside the rectangle, mostly off the left
    };
    struct Rect {
        int sx, sy, w, h;
    };
    const Rect kRects[] = {
        {0, 0, 21, 13},
        {5, 3, 9, 7},
        {30, 15, 17, 11},  // reaches past the texture: texels wrap
    };
    // The right angles put edges exactly halfway between pixel centres, and the others slant them.
    // The list also has a negative angle and one beyond 180.
    const int kAngles[] = {0, 90, 45, 30, -17, 200, 180, 271};
    for (const EffectMode& mode : {kD3D32, kD3D16}) {
        DisplayRun display(mode);
        ASSERT_TRUE(display.Started()) << mode.szName;
        // The texture is 37 by 23, neither a power of two, so wrapping needs a true remainder and
        // a bit mask would fail.
        QuadScene scene(37, 23, 64, 48, mode.nBpp);
        for (const Stage& stage : kStages)
            for (const bool blending : {false, true})
                for (const Place& p : kPlaces)
                    for (const Rect& r : kRects)
                        for (const int angle : kAngles) {
                            SetStage(stage, blending);
                            scene.Reset();
                            float cx[4], cy[4];
                            RotatedCorners(p.x, p.y, r.w, r.h, p.pivotX, p.pivotY, angle, cx, cy);
                            // The expected picture reads the target, so it must come after Reset
                            // and before DDRotateBlt.
                            const std::vector<uint32_t> want = Expected(scene.t.surface, scene.t.texture, cx, cy,
                                                                        r.sx, r.sy, r.w, r.h, stage, blending);
                            DDRotateBlt(scene.dst.Sd(), p.x, p.y, r.w, r.h, p.pivotX, p.pivotY, angle, scene.src.Sd(),
                                        r.sx, r.sy, 0);
                            ASSERT_EQ(Raw(scene.t.surface), want)
                                << mode.szName << " op " << stage.colorOp << "/" << stage.alphaOp << " blend "
                                << blending << " at " << p.x << "," << p.y << " rect " << r.sx << "," << r.sy
                                << " angle " << angle;
                        }
    }
}

TEST(EffectsQuad, MirroredAndSkewedQuadsMatchThePlainRendition) {
    // Here the corners and the texel span are given directly, so du and dv can be negative, which
    // the width and height of a rotated rectangle in the test above are not.
    struct Case {
        float cx[4], cy[4];
        int u0, v0, du, dv;
    };
    // In the flipped case the edges are (-38, 6) and (4.5, 38), so the area is -1471 and the quad
    // must still appear. The tiled case uses whole-number corners: column 0 gives a = 0 and is in,
    // and column 64 would give 1 and be out.
    const Case kCases[] = {
        {{10.5f, 40.5f, 10.5f, 40.5f}, {5.5f, 5.5f, 25.5f, 25.5f}, 20, 0, -20, 13},    // mirrored across
        {{10.5f, 40.5f, 10.5f, 40.5f}, {5.5f, 5.5f, 25.5f, 25.5f}, 0, 22, 21, -22},    // upside down
        {{-7.25f, 30.f, 5.f, 42.25f}, {3.f, 9.5f, 40.f, 46.5f}, 35, 20, -40, -30},     // skewed, wrapping back
        {{2.f, 61.f, -3.f, 56.f}, {-2.f, 1.f, 50.f, 53.f}, -11, -9, 70, 60},           // wider than the target
        {{50.5f, 12.5f, 55.f, 17.f}, {2.f, 8.f, 40.f, 46.f}, 3, 2, 30, 20},            // corners flipped over
        {{20.f, 20.f, 20.f, 20.f}, {3.f, 3.f, 30.f, 30.f}, 0, 0, 10, 10},              // no area: nothing
        {{0.f, 64.f, 0.f, 64.f}, {0.f, 0.f, 48.f, 48.f}, 0, 0, 37 * 3, 23 * 2},        // tiled over the target
    };
    for (const EffectMode& mode : {kD3D32, kD3D16}) {
        DisplayRun display(mode);
        ASSERT_TRUE(display.Started()) << mode.szName;
        QuadScene scene(37, 23, 64, 48, mode.nBpp);
        for (const Stage& stage : kStages)
            for (const bool blending : {false, true})
                for (const Case& c : kCases) {
                    SetStage(stage, blending);
                    scene.Reset();
                    const std::vector<uint32_t> want =
                        Expected(scene.t.surface, scene.t.texture, c.cx, c.cy, c.u0, c.v0, c.du, c.dv, stage, blending);
                    // The shade carries the ops and the colour straight to DrawQuadCorners, after
                    // OpOf has turned each D3DTOP code into the quad's own. Blending is not set in
                    // it and comes from SetStage.
                    fx::QuadShade shade;
                    shade.colorOp = fx::OpOf(static_cast<uint32_t>(stage.colorOp));
                    shade.alphaOp = fx::OpOf(static_cast<uint32_t>(stage.alphaOp));
                    shade.diffuse = stage.diffuse;
                    fx::DrawQuadCorners(scene.t, c.cx, c.cy, c.u0, c.v0, c.du, c.dv, shade);
                    ASSERT_EQ(Raw(scene.t.surface), want) << mode.szName << " op " << stage.colorOp << "/"
                                                          << stage.alphaOp << " blend " << blending << " texels "
                                                          << c.u0 << "," << c.v0 << " " << c.du << "x" << c.dv;
                }
    }
}

TEST(EffectsQuad, WholeScreenTurnMatchesThePlainRendition) {
    DisplayRun display(kD3D32);
    ASSERT_TRUE(display.Started());
    QuadScene scene(640, 480, 640, 480, 32);
    // The mixed picture has to go first, because the opaque one overwrites the source and nothing
    // puts it back. With alpha 255 everywhere the blend gives (s * 255 + d * 0) / 255 = s, so both
    // blending passes expect the same picture.
    for (const bool opaque : {false, true}) {
        if (opaque) {
            std::vector<uint32_t> picture = Pixels(640 * 480, 5, 32);
            for (uint32_t& p : picture) p |= 0xFF000000u;
            scene.src.SetPixels(picture);
        }
        for (const bool blending : {false, true}) {
            SetStage(kStages[0], blending);
            scene.Reset();
            float cx[4], cy[4];
            // Turned 30 degrees about the centre, the rectangle reaches past the screen on all
            // sides and leaves the screen's corners bare, so both the clipping and the untouched
            // pixels are tested at full size.
            RotatedCorners(320, 240, 640, 480, 320, 240, 30, cx, cy);
            const std::vector<uint32_t> want =
                Expected(scene.t.surface, scene.t.texture, cx, cy, 0, 0, 640, 480, kStages[0], blending);
            DDRotateBlt(scene.dst.Sd(), 320, 240, 640, 480, 320, 240, 30, scene.src.Sd(), 0, 0, 1);
            EXPECT_EQ(Raw(scene.t.surface), want) << "opaque " << opaque << " blend " << blending;
        }
    }
}

}  // namespace

}  // namespace testsupport::modes

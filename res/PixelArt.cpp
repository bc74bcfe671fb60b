/*
 * Draws pictures in 8-bit palette numbers: shapes, gradients, bitmap text and copies between
 * images. Most drawing ends in Put or Fill, which clip to the image, so shapes may hang over an
 * edge; the functions that write dots directly clip their own ranges. Colour changes work on a
 * block of 216 palette numbers arranged as a cube of six levels each of red, green and blue. KEY
 * is the number treated as transparent, and numbers outside the cube pass through shading and
 * recolouring unchanged.
 */
#include "res/PixelArt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace res::art {
namespace {

// A letter of 5 by 7 dots, one byte per row. The row 0x11 is 10001 in binary and sets the leftmost
// and rightmost dots.
struct Glyph {
    char c;
    uint8_t rows[7];  // bit 4 is the leftmost dot
};
constexpr Glyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}}, {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}}, {'\'', {0x04, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00}},
    {'x', {0x00, 0x00, 0x11, 0x0A, 0x04, 0x0A, 0x11}},
};

// Lower case letters share the capitals' shapes, except x, which has a smaller glyph of its own.
// Characters without a glyph, the space among them, give null.
const Glyph* FindGlyph(char c) {
    if (c >= 'a' && c <= 'z' && c != 'x') c = static_cast<char>(c - 'a' + 'A');
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return &g;
    return nullptr;
}

bool Inside(const BmpImage& img, int x, int y) { return x >= 0 && y >= 0 && x < img.width && y < img.height; }

// Reads without a bounds check; callers test Inside first or walk a clipped range.
uint8_t At(const BmpImage& img, int x, int y) {
    return static_cast<uint8_t>(img.pixels[static_cast<size_t>(y) * img.width + x]);
}

// Splits a cube number into its levels 0-5, red counting 36, green 6 and blue 1. An offset of 100
// gives red 2, green 4 and blue 4. The colour must be in the cube, as nothing is checked here.
void CubeParts(uint8_t colour, int& r, int& g, int& b) {
    const int v = colour - CUBE_FIRST;
    r = v / 36;
    g = v / 6 % 6;
    b = v % 6;
}

bool IsCube(uint8_t colour) { return colour >= CUBE_FIRST && colour < CUBE_FIRST + 216; }

}  // namespace

// Moves all three levels by the same step and stops each at 0 or 5. Levels 4, 5, 0 with step 1
// become 5, 5, 1, so the hue shifts slightly once a level hits its limit.
uint8_t Shade(uint8_t colour, int step) {
    if (!IsCube(colour)) return colour;
    int r, g, b;
    CubeParts(colour, r, g, b);
    return Rgb(std::clamp(r + step, 0, 5), std::clamp(g + step, 0, 5), std::clamp(b + step, 0, 5));
}

// The palette stays empty. EncodeBmp writes only as many colours as the palette holds, so it has
// to be filled before the image is saved.
BmpImage Blank(int w, int h, uint8_t fill) {
    BmpImage img;
    img.width = w;
    img.height = h;
    img.bitCount = 8;
    img.pixels.assign(static_cast<size_t>(w) * h, fill);
    return img;
}

void Put(BmpImage& img, int x, int y, uint8_t c) {
    if (Inside(img, x, y)) img.At(x, y) = c;
}

// The loop bounds do the clipping: x = -2 with w = 5 fills columns 0 to 2. A width or height of
// zero or less draws nothing.
void Fill(BmpImage& img, int x, int y, int w, int h, uint8_t c) {
    for (int yy = std::max(0, y); yy < std::min(img.height, y + h); ++yy)
        for (int xx = std::max(0, x); xx < std::min(img.width, x + w); ++xx) img.At(xx, yy) = c;
}

void Frame(BmpImage& img, int x, int y, int w, int h, uint8_t c) {
    Fill(img, x, y, w, 1, c);
    Fill(img, x, y + h - 1, w, 1, c);
    Fill(img, x, y, 1, h, c);
    Fill(img, x + w - 1, y, 1, h, c);
}

// The order of the strips decides the corners: the bottom strip covers the lower end of the left
// one, so that corner is dark, while the right strip starts one row down and leaves the top right
// corner light.
void Bevel(BmpImage& img, int x, int y, int w, int h, uint8_t light, uint8_t dark) {
    Fill(img, x, y, w, 1, light);
    Fill(img, x, y, 1, h, light);
    Fill(img, x, y + h - 1, w, 1, dark);
    Fill(img, x + w - 1, y + 1, 1, h - 1, dark);
}

void Oval(BmpImage& img, int x, int y, int w, int h, uint8_t c) {
    // Dot centres tested against the ellipse, in doubled coordinates to stay in integers.
    const long long a = w, b = h;
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            // Twice the distance from the dot's centre to the middle of the box. For w = 4 the
            // values are -3, -1, 1 and 3, so even widths stay symmetrical.
            const long long dx = 2 * i + 1 - a, dy = 2 * j + 1 - b;
            // The ellipse equation multiplied through by both squared sizes, which avoids
            // division. The products grow with the fourth power of the size, hence the 64-bit
            // type.
            if (dx * dx * b * b + dy * dy * a * a <= a * a * b * b) Put(img, x + i, y + j, c);
        }
    }
}

// The odd size 2r + 1 puts the middle dot exactly on cx, cy; a radius of 0 gives a single dot.
void Disc(BmpImage& img, int cx, int cy, int r, uint8_t c) { Oval(img, cx - r, cy - r, 2 * r + 1, 2 * r + 1, c); }

// Bresenham's algorithm with one error term for all directions, drawing both end points. From
// (0,0) to (3,1) it sets (0,0), (1,0), (2,1) and (3,1).
void Line(BmpImage& img, int x0, int y0, int x1, int y1, uint8_t c) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        Put(img, x0, y0, c);
        if (x0 == x1 && y0 == y1) break;
        // Taken once before either step, so that both tests see the same error; when both pass,
        // the line moves diagonally.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// Tests every dot of the bounding box against the three edges. Accepting all signs positive or all
// negative makes the order of the corners irrelevant, and dots exactly on an edge count as inside,
// so neighbouring triangles leave no gap.
void Triangle(BmpImage& img, int x0, int y0, int x1, int y1, int x2, int y2, uint8_t c) {
    const int minX = std::min({x0, x1, x2}), maxX = std::max({x0, x1, x2});
    const int minY = std::min({y0, y1, y2}), maxY = std::max({y0, y1, y2});
    // A cross product whose sign tells on which side of the line from a to b the point lies.
    auto edge = [](int ax, int ay, int bx, int by, int px, int py) {
        return (long long)(bx - ax) * (py - ay) - (long long)(by - ay) * (px - ax);
    };
    for (int y = minY; y <= maxY; ++y) {
        for (int x = minX; x <= maxX; ++x) {
            const long long e0 = edge(x0, y0, x1, y1, x, y), e1 = edge(x1, y1, x2, y2, x, y),
                            e2 = edge(x2, y2, x0, y0, x, y);
            if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)) Put(img, x, y, c);
        }
    }
}

void Star(BmpImage& img, int cx, int cy, int outer, int inner, uint8_t c) {
    constexpr double kPi = 3.14159265358979323846;
    auto point = [&](double degrees, int radius, int& px, int& py) {
        const double a = degrees * kPi / 180.0;
        px = cx + static_cast<int>(std::lround(radius * std::cos(a)));
        py = cy + static_cast<int>(std::lround(radius * std::sin(a)));
    };
    for (int k = 0; k < 5; ++k) {
        int ox, oy, ax, ay, bx, by;
        // Rows grow downwards, so -90 degrees points up. The tips are 72 degrees apart, with an
        // inner corner 36 degrees to either side of each. Two triangles from the centre fill each
        // tip, and adjacent tips share an inner corner.
        point(-90.0 + 72.0 * k, outer, ox, oy);
        point(-90.0 + 72.0 * k - 36.0, inner, ax, ay);
        point(-90.0 + 72.0 * k + 36.0, inner, bx, by);
        Triangle(img, cx, cy, ax, ay, ox, oy, c);
        Triangle(img, cx, cy, ox, oy, bx, by, c);
    }
}

// Each turn passes the levels on by one place, the last to the front: pure red 5, 0, 0 becomes
// green 0, 5, 0. Three turns restore the colour, so only the remainder counts; a negative count
// changes nothing.
void Recolour(BmpImage& img, int x, int y, int w, int h, int turns) {
    for (int yy = std::max(0, y); yy < std::min(img.height, y + h); ++yy) {
        for (int xx = std::max(0, x); xx < std::min(img.width, x + w); ++xx) {
            const uint8_t c = At(img, xx, yy);
            if (!IsCube(c)) continue;
            int p[3];
            CubeParts(c, p[0], p[1], p[2]);
            for (int t = 0; t < turns % 3; ++t) std::rotate(p, p + 2, p + 3);
            img.At(xx, yy) = Rgb(p[0], p[1], p[2]);
        }
    }
}

// Recolours the outermost dots of the shape itself, so the shape does not grow. A dot belongs to
// the edge when one of its four direct neighbours is KEY; diagonal neighbours do not count.
void OutlineShape(BmpImage& img, int x, int y, int w, int h, uint8_t edge) {
    // Dots are marked first and painted afterwards, so each test sees the untouched shape.
    // Painting at once with KEY as the edge colour would eat further into it.
    std::vector<bool> mark(static_cast<size_t>(w) * h, false);
    // Anything outside the rectangle or the image counts as KEY, so a shape that touches the
    // border is outlined there too.
    auto keyAt = [&](int xx, int yy) {
        if (xx < x || yy < y || xx >= x + w || yy >= y + h || !Inside(img, xx, yy)) return true;
        return At(img, xx, yy) == KEY;
    };
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (!keyAt(x + i, y + j) &&
                (keyAt(x + i - 1, y + j) || keyAt(x + i + 1, y + j) || keyAt(x + i, y + j - 1) || keyAt(x + i, y + j + 1)))
                mark[static_cast<size_t>(j) * w + i] = true;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (mark[static_cast<size_t>(j) * w + i]) Put(img, x + i, y + j, edge);
}

// Both colours must be cube numbers, as they are split without a check.
void VerticalGradient(BmpImage& img, int x, int y, int w, int h, uint8_t top, uint8_t bottom) {
    int r0, g0, b0, r1, g1, b1;
    CubeParts(top, r0, g0, b0);
    CubeParts(bottom, r1, g1, b1);
    for (int j = 0; j < h; ++j) {
        // Weights the two levels by the row and rounds to the nearest. Going from level 0 to 5
        // over 5 rows gives 0, 1, 3, 4 and 5.
        auto mix = [&](int a, int b) { return (a * (h - 1 - j) + b * j + (h - 1) / 2) / std::max(1, h - 1); };
        Fill(img, x, y + j, w, 1, Rgb(mix(r0, r1), mix(g0, g1), mix(b0, b1)));
    }
}

// The gap follows every letter but the last. Two letters at s = 2 with the default gap, which
// equals s, take 2 * 12 - 2 = 22 dots.
int TextWidth(std::string_view text, int s, int gap) {
    if (gap < 0) gap = s;
    return text.empty() ? 0 : static_cast<int>(text.size()) * (5 * s + gap) - gap;
}

void Text(BmpImage& img, int x, int y, std::string_view text, int s, uint8_t c, int gap) {
    if (gap < 0) gap = s;
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph* g = FindGlyph(text[i]);
        // An unknown character draws nothing but still takes its place, because the position comes
        // from the index. This is how spaces work.
        if (!g) continue;
        const int left = x + static_cast<int>(i) * (5 * s + gap);
        for (int r = 0; r < 7; ++r)
            for (int b = 0; b < 5; ++b)
                if (g->rows[r] & (0x10 >> b)) Fill(img, left + b * s, y + r * s, s, s, c);
    }
}

void BannerText(BmpImage& img, int x, int y, std::string_view text, int s, uint8_t c, uint8_t outline, int gap) {
    // The outline is the text repeated at every offset up to t dots: s = 4 gives t = 2 and 25
    // copies. It must be drawn before the letter faces, which it would otherwise cover.
    const int t = std::max(1, s / 2);
    for (int dy = -t; dy <= t; ++dy)
        for (int dx = -t; dx <= t; ++dx) Text(img, x + dx, y + dy, text, s, outline, gap);
    Text(img, x, y, text, s, Shade(c, 1), gap);
    // The lower half in the plain colour: the letters look lit from above.
    BmpImage lower = Blank(img.width, img.height, KEY);
    // The scratch image has the size of the target, so the same coordinates serve both. Drawing
    // the text there tells the letters' own dots from the outline and background.
    Text(lower, x, y, text, s, c, gap);
    // Glyph rows 4 to 6 of the 7, scaled by s.
    for (int yy = std::max(0, y + 4 * s); yy < std::min(img.height, y + 7 * s); ++yy)
        for (int xx = std::max(0, x); xx < img.width; ++xx)
            if (At(lower, xx, yy) != KEY) img.At(xx, yy) = c;
}

void CentredBanner(BmpImage& img, int x, int y, int w, int h, std::string_view text, int s, uint8_t c,
                   uint8_t outline, int gap) {
    // Centres the bare letters; the outline reaches beyond them equally on all sides. Text wider
    // than the box sticks out left and right.
    BannerText(img, x + (w - TextWidth(text, s, gap)) / 2, y + (h - 7 * s) / 2, text, s, c, outline, gap);
}

// Each source dot becomes a square of scale by scale dots. Dots outside the source are skipped and
// leave the target as it was, as do KEY dots when keyed is set.
void Copy(BmpImage& dst, int x, int y, const BmpImage& src, int sx, int sy, int w, int h, int scale, bool keyed) {
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            if (!Inside(src, sx + i, sy + j)) continue;
            const uint8_t c = At(src, sx + i, sy + j);
            if (keyed && c == KEY) continue;
            Fill(dst, x + i * scale, y + j * scale, scale, scale, c);
        }
    }
}

// Halves the size by taking one dot from each block of 2 by 2. An odd last row or column is
// dropped.
void CopyHalf(BmpImage& dst, int x, int y, const BmpImage& src, int sx, int sy, int w, int h) {
    for (int j = 0; j < h / 2; ++j) {
        for (int i = 0; i < w / 2; ++i) {
            uint8_t c = KEY;
            // Takes the first dot that is not KEY, in the order top left, top right, bottom left,
            // bottom right, so lines one dot thin survive the halving. A block with none writes
            // KEY over the target.
            for (int k = 0; k < 4 && c == KEY; ++k) {
                const int px = sx + 2 * i + (k & 1), py = sy + 2 * j + (k >> 1);
                if (Inside(src, px, py)) c = At(src, px, py);
            }
            Put(dst, x + i, y + j, c);
        }
    }
}

}  // namespace res::art

// Drawing plain pictures into 8-bit images with the sample palette: filled shapes, outlines,
// block letters and copies between images. Everything clips at the image's edges.
#pragma once
#include <cstdint>
#include <string_view>

#include "res/BmpFile.h"

namespace res::art {

// Sample palette numbers.
constexpr uint8_t KEY = 0;      // the transparent colour (magenta), never shown
constexpr uint8_t BLACK = 1;
constexpr uint8_t WHITE = 255;
constexpr int CUBE_FIRST = 16;  // 6×6×6 colour cube at 16..231
constexpr int GREY_FIRST = 232;  // 23 greys at 232..254, darkest first, but for the two below
// The fonts draw box frames in palette colour 240 and texts in 241: the greys whose places they
// are live at 14 and 15, so that no picture changes with the texts' colours.
constexpr uint8_t FRAME_COLOUR = 240, TEXT_COLOUR = 241;
constexpr uint8_t GREY_8 = 14, GREY_9 = 15;

// Cube colour with components 0..5.
constexpr uint8_t Rgb(int r, int g, int b) { return static_cast<uint8_t>(CUBE_FIRST + 36 * r + 6 * g + b); }
// The gold of coins, crowns and stars.
constexpr uint8_t GOLD = Rgb(5, 4, 0);
// Grey 0 (near black) .. 22 (near white).
constexpr uint8_t Grey(int level) {
    return level == 8 ? GREY_8 : level == 9 ? GREY_9 : static_cast<uint8_t>(GREY_FIRST + level);
}

// A shade of a cube colour: each component moved by step, kept in 0..5; other colours unchanged.
uint8_t Shade(uint8_t colour, int step);

BmpImage Blank(int w, int h, uint8_t fill);
void Put(BmpImage& img, int x, int y, uint8_t c);
void Fill(BmpImage& img, int x, int y, int w, int h, uint8_t c);
void Frame(BmpImage& img, int x, int y, int w, int h, uint8_t c);
// Light top and left edges, dark bottom and right edges, one dot wide.
void Bevel(BmpImage& img, int x, int y, int w, int h, uint8_t light, uint8_t dark);
// Filled ellipse inside the box.
void Oval(BmpImage& img, int x, int y, int w, int h, uint8_t c);
void Disc(BmpImage& img, int cx, int cy, int r, uint8_t c);
void Line(BmpImage& img, int x0, int y0, int x1, int y1, uint8_t c);
void Triangle(BmpImage& img, int x0, int y0, int x1, int y1, int x2, int y2, uint8_t c);
// A five-pointed star, one point up; inner = the radius of the notches.
void Star(BmpImage& img, int cx, int cy, int outer, int inner, uint8_t c);
// Cube colours in the box with their red, green and blue turned by turns (1: r→g→b→r), for the
// same picture in other colours.
void Recolour(BmpImage& img, int x, int y, int w, int h, int turns);
// Within the box, every shape dot (not KEY) beside a KEY dot or the box's edge becomes edge: an
// outline just inside every shape.
void OutlineShape(BmpImage& img, int x, int y, int w, int h, uint8_t edge);
// Horizontal bands from top colour to bottom colour, stepping through the cube.
void VerticalGradient(BmpImage& img, int x, int y, int w, int h, uint8_t top, uint8_t bottom);

// Block letters, 5×7 dots scaled by s, gap dots apart (-1: s dots): A-Z, 0-9, space and
// ! ? - . : + / ' x. Lower case draws as upper case.
int TextWidth(std::string_view text, int s, int gap = -1);
void Text(BmpImage& img, int x, int y, std::string_view text, int s, uint8_t c, int gap = -1);
// Text with an outline s / 2 dots thick (at least 1) around each letter and a lighter top half.
void BannerText(BmpImage& img, int x, int y, std::string_view text, int s, uint8_t c, uint8_t outline,
                int gap = -1);
// Banner text centred in the box.
void CentredBanner(BmpImage& img, int x, int y, int w, int h, std::string_view text, int s, uint8_t c,
                   uint8_t outline, int gap = -1);

// Copies a box of src to (x, y) of dst, scaled by a whole factor; KEY dots are skipped when keyed.
void Copy(BmpImage& dst, int x, int y, const BmpImage& src, int sx, int sy, int w, int h, int scale = 1,
          bool keyed = true);
// Copies a box of src halved: a dot of the result is the first non-KEY dot of its 2×2 block.
void CopyHalf(BmpImage& dst, int x, int y, const BmpImage& src, int sx, int sy, int w, int h);

}  // namespace res::art

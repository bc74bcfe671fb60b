#include "res/SampleBitmaps.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace res {
namespace {

// Sample palette layout.
constexpr uint8_t kTransparent = 0;  // magenta, never drawn
constexpr uint8_t kBlack = 1;
constexpr uint8_t kWhite = 255;
constexpr int kCubeFirst = 16;       // 6×6×6 colour cube at 16..231
constexpr int kGreyFirst = 232;      // 23 greys at 232..254

uint8_t Cube(int r, int g, int b) { return static_cast<uint8_t>(kCubeFirst + 36 * r + 6 * g + b); }

// 3×5 capital letters and digits, one row of three bits per line.
struct Glyph {
    char c;
    uint8_t rows[5];
};
constexpr Glyph kGlyphs[] = {
    {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}}, {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}},
    {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}}, {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}},
    {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}}, {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}},
    {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}}, {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}},
    {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}}, {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}},
    {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}}, {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}},
    {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}}, {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}},
    {'2', {6, 1, 2, 4, 7}}, {'3', {6, 1, 2, 1, 6}}, {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 6, 1, 6}},
    {'6', {3, 4, 7, 5, 7}}, {'7', {7, 1, 2, 2, 2}}, {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 6}},
};

BmpImage Blank(int w, int h, uint8_t fill) {
    BmpImage img;
    img.width = w;
    img.height = h;
    img.bitCount = 8;
    img.palette = SamplePalette();
    img.pixels.assign(static_cast<size_t>(w) * h, fill);
    return img;
}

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

// Text in 3×5 letters scaled by s, one letter every 4·s pixels.
void Text(BmpImage& img, int x, int y, const char* text, int s, uint8_t c) {
    for (int i = 0; text[i]; ++i) {
        for (const Glyph& g : kGlyphs) {
            if (g.c != text[i]) continue;
            for (int r = 0; r < 5; ++r)
                for (int b = 0; b < 3; ++b)
                    if (g.rows[r] & (4 >> b)) Fill(img, x + (4 * i + b) * s, y + r * s, s, s, c);
        }
    }
}

// A sheet of cells, each framed and numbered, with a figure facing right so mirroring shows.
BmpImage CellSheet(int w, int h, int cell, uint8_t body, bool figure) {
    BmpImage img = Blank(w, h, kTransparent);
    int n = 0;
    for (int y = 0; y + cell <= h; y += cell) {
        for (int x = 0; x + cell <= w; x += cell, ++n) {
            const uint8_t shade = body;
            if (figure) {
                Fill(img, x + cell / 4, y + cell / 4, cell / 2, cell * 3 / 4, shade);
                Fill(img, x + cell * 3 / 4, y + cell / 3, cell / 4, cell / 6, kWhite);  // the nose points right
            } else {
                Fill(img, x + 1, y + 1, cell - 2, cell - 2, shade);
            }
            Frame(img, x, y, cell, cell, kBlack);
            char label[8];
            std::snprintf(label, sizeof label, "%d", n % 100);
            if (cell >= 16) Text(img, x + 2, y + 2, label, 1, kWhite);
        }
    }
    return img;
}

// A full picture with a border, a colour band and its name in large letters.
BmpImage Board(int w, int h, uint8_t back, const char* name) {
    BmpImage img = Blank(w, h, back);
    Frame(img, 0, 0, w, h, kWhite);
    Frame(img, 2, 2, w - 4, h - 4, kBlack);
    const int band = std::max(1, w / 24);
    for (int i = 0; i < 24; ++i) Fill(img, i * band, h - 12, band, 8, Cube(i % 6, (i / 6) % 6, 5 - i % 6));
    const int scale = std::max(1, std::min(w / (4 * 14), h / 20));
    Text(img, 8, std::max(8, h / 3 - 5 * scale / 2), name, scale, kWhite);
    return img;
}

SampleFile Encode(const char* path, const BmpImage& img) { return SampleFile{path, EncodeBmp(img)}; }

int Nearest(const std::vector<uint32_t>& pal, int r, int g, int b) {
    int best = 1, bestDist = 1 << 30;
    for (int i = 1; i < 256; ++i) {
        const int dr = int(pal[i] >> 16 & 0xFF) - r, dg = int(pal[i] >> 8 & 0xFF) - g, db = int(pal[i] & 0xFF) - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

}  // namespace

std::vector<uint32_t> SamplePalette() {
    std::vector<uint32_t> pal(256, 0);
    pal[kTransparent] = 0xFF00FF;
    pal[kBlack] = 0x000000;
    // 2-15: a few named colours for texts and frames.
    const uint32_t named[14] = {0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0x00FFFF, 0x808080, 0xFF8000};
    for (int i = 0; i < 14; ++i) pal[2 + i] = named[i];
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) pal[Cube(r, g, b)] = uint32_t(r * 51) << 16 | uint32_t(g * 51) << 8 | (b * 51);
    for (int i = 0; i < 23; ++i) {
        const uint32_t v = static_cast<uint32_t>(10 + i * 10);
        pal[kGreyFirst + i] = v << 16 | v << 8 | v;
    }
    pal[kWhite] = 0xFFFFFF;
    return pal;
}

BmpImage SamplePalettePicture() {
    BmpImage img = Blank(16, 24, kTransparent);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) img.At(c, 8 + r) = static_cast<uint32_t>(16 * r + c);
    return img;
}

std::vector<SampleFile> MakeSampleBitmaps() {
    std::vector<SampleFile> files;
    files.push_back(Encode("bmp\\plt\\Palette.bmp", SamplePalettePicture()));
    files.push_back(Encode("bmp\\Debug.bmp", CellSheet(128, 16, 16, Cube(5, 0, 0), false)));
    files.push_back(Encode("bmp\\Block.bmp", CellSheet(320, 320, 32, Cube(2, 1, 0), false)));
    const uint8_t bodies[8] = {Cube(0, 2, 5), Cube(5, 1, 1), Cube(1, 4, 1), Cube(4, 4, 0),
                               Cube(3, 0, 4), Cube(0, 4, 4), Cube(5, 3, 0), Cube(3, 3, 3)};
    for (int c = 1; c <= 8; ++c) {
        char path[40];
        std::snprintf(path, sizeof path, "bmp\\Character%d.bmp", c);
        files.push_back(Encode(path, CellSheet(256, 256, 32, bodies[c - 1], true)));
    }
    files.push_back(Encode("bmp\\Shot.bmp", CellSheet(128, 64, 16, Cube(5, 5, 0), true)));
    files.push_back(Encode("bmp\\Item.bmp", CellSheet(320, 64, 32, Cube(0, 5, 2), false)));
    files.push_back(Encode("bmp\\Item_Mini.bmp", CellSheet(160, 32, 16, Cube(0, 5, 2), false)));
    files.push_back(Encode("bmp\\Mark.bmp", CellSheet(128, 32, 16, Cube(5, 2, 4), false)));
    files.push_back(Encode("bmp\\Loading.bmp", Board(640, 480, Cube(0, 0, 1), "NOW LOADING")));
    files.push_back(Encode("bmp\\Window.bmp", Board(256, 128, Cube(0, 0, 2), "WINDOW")));
    files.push_back(Encode("bmp\\StatusWindow.bmp", Board(640, 64, Cube(0, 1, 2), "STATUS")));
    files.push_back(Encode("bmp\\Title.bmp", Board(640, 480, Cube(1, 0, 2), "SAMPLE GAME")));
    files.push_back(Encode("bmp\\GameMode.bmp", Board(256, 256, Cube(0, 2, 1), "MODE")));
    files.push_back(Encode("bmp\\Accessory.bmp", CellSheet(128, 128, 32, Cube(4, 2, 0), false)));
    {
        // One 16×16 picture per letter a-z.
        BmpImage img = Blank(26 * 16, 16, kTransparent);
        for (int i = 0; i < 26; ++i) {
            Fill(img, 16 * i + 1, 1, 14, 14, Cube(1, 1, 4));
            const char letter[2] = {static_cast<char>('A' + i), 0};
            Text(img, 16 * i + 2, 1, letter, 2, kWhite);
        }
        files.push_back(Encode("bmp\\Symbol.bmp", img));
    }
    files.push_back(Encode("bmp\\Word.bmp", Board(256, 128, Cube(2, 0, 0), "WORD")));
    files.push_back(Encode("bmp\\WorldMapChip.bmp", CellSheet(256, 256, 32, Cube(1, 3, 1), false)));
    files.push_back(Encode("bmp\\WorldEvent.bmp", CellSheet(256, 128, 32, Cube(4, 1, 1), true)));
    files.push_back(Encode("bmp\\WorldBack.bmp", Board(640, 480, Cube(0, 2, 3), "WORLD")));
    return files;
}

SampleFile MakeSampleBlendTable() {
    const std::vector<uint32_t> pal = SamplePalette();
    SampleFile file{"bmp\\hbt\\hbt00.dat", std::vector<uint8_t>(65536)};
    // Entry a·256 + b: the palette colour nearest to the half-way mix of colours a and b.
    std::vector<uint8_t> half(65536);
    for (int a = 0; a < 256; ++a) {
        for (int b = a; b < 256; ++b) {
            const int r = (int(pal[a] >> 16 & 0xFF) + int(pal[b] >> 16 & 0xFF)) / 2;
            const int g = (int(pal[a] >> 8 & 0xFF) + int(pal[b] >> 8 & 0xFF)) / 2;
            const int bl = (int(pal[a] & 0xFF) + int(pal[b] & 0xFF)) / 2;
            const uint8_t n = static_cast<uint8_t>(Nearest(pal, r, g, bl));
            file.bytes[a * 256 + b] = n;
            file.bytes[b * 256 + a] = n;
        }
    }
    return file;
}

std::vector<std::string> SampleGameFolders() {
    return {"user_data", "user_data\\story", "user_data\\challenge", "user_data\\free", "user_data\\rcd7", "data",
            "data\\database", "data\\lvd7", "data\\lvd7\\old_ver", "data\\work", "data\\pal7", "bmp", "bmp\\back",
            "bmp\\chara_sp", "bmp\\effect", "bmp\\picture", "bmp\\sword", "bmp\\convert", "bmp\\plt", "bmp\\hbt",
            "wave", "bgm"};
}

}  // namespace res

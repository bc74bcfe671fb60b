/*
 * Draws the whole set of sample pictures in memory and returns them as project paths with their
 * BMP bytes. Each sheet comes from a drawing function as palette numbers and passes through one
 * encoding step, which attaches the shared palette. That palette is computed afresh on each
 * request, so no state is kept between calls. The blend table is worked out from the same palette,
 * so a changed colour alters both the pictures and the table.
 */
#include "res/SampleBitmaps.h"

#include "res/PixelArt.h"
#include "res/SampleSprites.h"

namespace res {
namespace {

using namespace res::art;

// Takes the image by value, so the caller's copy keeps its own palette and dots. The replacement
// turns number 201 into 165, both from the cube.
SampleFile Encode(const char* path, BmpImage img) {
    img.palette = SamplePalette();
    // The cube's pure magenta is the transparent colour's own value: on a display deeper than
    // 8 bits it would vanish, so nothing is drawn in it.
    for (uint32_t& p : img.pixels)
        if (p == Rgb(5, 0, 5)) p = Rgb(4, 0, 5);
    return SampleFile{path, EncodeBmp(img)};
}

// Smallest squared distance over red, green and blue. The search starts at 1, so the transparent
// entry is never the answer, and the strict comparison keeps the lowest number among equal
// colours: pure white gives 231, not 241 or 255. The palette must hold 256 entries.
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
    pal[KEY] = 0xFF00FF;
    pal[BLACK] = 0x000000;
    // 2-13: a few named colours.
    const uint32_t named[12] = {0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
                                0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0x00FFFF};
    for (int i = 0; i < 12; ++i) pal[2 + i] = named[i];
    // Steps of 51 take component 5 to exactly 255. Rgb(2, 4, 5) is number 16 + 72 + 24 + 5 = 117
    // and gets 0x66CCFF.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) pal[Rgb(r, g, b)] = uint32_t(r * 51) << 16 | uint32_t(g * 51) << 8 | (b * 51);
    // Levels 0 to 22 give brightness 10 to 230. Grey() sends levels 8 and 9 to entries 14 and 15,
    // so this loop leaves 240 and 241 free for the frame and text colours.
    for (int i = 0; i < 23; ++i) {
        const uint32_t v = static_cast<uint32_t>(10 + i * 10);
        pal[Grey(i)] = v << 16 | v << 8 | v;
    }
    // White texts and light blue frames stand out on the dark blue windows and status bar.
    pal[TEXT_COLOUR] = 0xFFFFFF;
    pal[FRAME_COLOUR] = 0x99CCFF;
    pal[WHITE] = 0xFFFFFF;
    return pal;
}

BmpImage SamplePalettePicture() {
    BmpImage img = Blank(16, 24, KEY);
    img.palette = SamplePalette();
    // The eight rows above the grid stay KEY, which makes the top-left pixel 0. Number 117 = 7 *
    // 16 + 5 lands at column 5, row 15.
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) img.At(c, 8 + r) = static_cast<uint32_t>(16 * r + c);
    return img;
}

std::vector<SampleFile> MakeSampleBitmaps() {
    using namespace res::sprites;
    std::vector<SampleFile> files;
    files.push_back(Encode("bmp\\plt\\Palette.bmp", SamplePalettePicture()));
    files.push_back(Encode("bmp\\Debug.bmp", DebugSheet()));
    files.push_back(Encode("bmp\\Block.bmp", BlockSheet()));
    for (int c = 0; c < SAMPLE_CHARA_SHEETS; ++c) {
        const std::string path = "bmp\\Character" + std::to_string(c + 1) + ".bmp";
        files.push_back(Encode(path.c_str(), CharacterSheet(c)));
    }
    files.push_back(Encode("bmp\\Shot.bmp", ShotSheet()));
    // Kept unencoded because the small sheet is made from the same dots.
    const BmpImage items = ItemSheet();
    files.push_back(Encode("bmp\\Item.bmp", items));
    files.push_back(Encode("bmp\\Item_Mini.bmp", ItemMiniSheet(items)));
    files.push_back(Encode("bmp\\Mark.bmp", MarkSheet()));
    files.push_back(Encode("bmp\\Loading.bmp", LoadingPicture()));
    files.push_back(Encode("bmp\\Window.bmp", WindowPicture()));
    files.push_back(Encode("bmp\\StatusWindow.bmp", StatusBarPicture()));
    files.push_back(Encode("bmp\\Title.bmp", TitlePicture()));
    files.push_back(Encode("bmp\\GameMode.bmp", GameModePicture()));
    files.push_back(Encode("bmp\\Accessory.bmp", AccessorySheet()));
    files.push_back(Encode("bmp\\Symbol.bmp", SymbolSheet()));
    files.push_back(Encode("bmp\\Word.bmp", WordSheet()));
    files.push_back(Encode("bmp\\WorldMapChip.bmp", MapChipSheet()));
    files.push_back(Encode("bmp\\WorldEvent.bmp", MapIconSheet()));
    files.push_back(Encode("bmp\\WorldBack.bmp", MapBackPicture()));
    return files;
}

SampleFile MakeSampleBlendTable() {
    const std::vector<uint32_t> pal = SamplePalette();
    SampleFile file{"bmp\\hbt\\hbt00.dat", std::vector<uint8_t>(65536)};
    // Entry a·256 + b: the palette colour nearest to the half-way mix of colours a and b.
    std::vector<uint8_t> half(65536);
    // Mixing is symmetric, so each pair is searched once and stored both ways round. Halves round
    // down: black 1 with white 255 mixes to 127, 127, 127, whose nearest colour is the grey 130 at
    // number 244, stored at 511 and 65281.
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
    // A folder must stay behind its parent, so that creating them one by one in this order works.
    return {"user_data", "user_data\\story", "user_data\\challenge", "user_data\\free", "user_data\\rcd7", "data",
            "data\\database", "data\\lvd7", "data\\lvd7\\old_ver", "data\\work", "data\\pal7", "bmp", "bmp\\back",
            "bmp\\chara_sp", "bmp\\effect", "bmp\\picture", "bmp\\sword", "bmp\\convert", "bmp\\plt", "bmp\\hbt",
            "wave", "bgm"};
}

}  // namespace res

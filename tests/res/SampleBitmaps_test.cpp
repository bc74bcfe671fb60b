// The sample pictures have a picture in every cell the game reads, at the place it reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gfx/Surface.h"
#include "records/StageData.h"
#include "res/SampleBitmaps.h"
#include "res/SampleFloors.h"
#include "res/SampleProject.h"
#include "support/ScratchFolder.h"

namespace {

constexpr uint8_t KEY = 0;            // the transparent palette number
constexpr uint8_t CUBE_MAGENTA = 16 + 36 * 5 + 5;

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> palette;
    std::vector<uint8_t> pixels;  // top row first
    uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

uint32_t LE(const std::vector<uint8_t>& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
}

// An 8-bit bottom-up Windows bitmap.
Picture Decode(const std::vector<uint8_t>& b) {
    Picture p;
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || LE(b, 28, 2) != 8) return p;
    p.width = static_cast<int>(LE(b, 18, 4));
    p.height = static_cast<int>(LE(b, 22, 4));
    const uint32_t colours = LE(b, 46, 4), offset = LE(b, 10, 4);
    for (uint32_t i = 0; i < colours; ++i) p.palette.push_back(LE(b, 54 + 4 * i, 4) & 0xFFFFFF);
    const size_t row = (static_cast<size_t>(p.width) + 3) / 4 * 4;
    if (offset + row * p.height > b.size()) return Picture{};
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) p.pixels.push_back(b[offset + (p.height - 1 - y) * row + x]);
    return p;
}

std::map<std::string, Picture> Pictures() {
    std::map<std::string, Picture> pictures;
    for (const res::SampleFile& f : res::MakeSampleBitmaps()) pictures[f.path] = Decode(f.bytes);
    return pictures;
}

// Dots of the box that are not transparent, and the colours used.
struct BoxCount {
    int drawn = 0;
    std::set<uint8_t> colours;
};
BoxCount Count(const Picture& p, int x, int y, int w, int h) {
    BoxCount c;
    for (int yy = y; yy < y + h && yy < p.height; ++yy)
        for (int xx = x; xx < x + w && xx < p.width; ++xx) {
            c.drawn += p.At(xx, yy) != KEY;
            c.colours.insert(p.At(xx, yy));
        }
    return c;
}

TEST(SampleBitmaps, EveryPictureIsEightBitWithTheSampleColoursAndNothingInTheKeysOwnColour) {
    const auto pictures = Pictures();
    // Every picture the surface table loads, but the stage's own backgrounds.
    for (int slot = 0; slot < DD_SLOT_COUNT; ++slot) {
        const std::string file = SurfaceTable[slot].szFile;
        if (file.empty() || file == "E" || file.rfind("bmp\\", 0) != 0) continue;
        EXPECT_EQ(pictures.count(file), 1u) << slot << " " << file;
    }
    for (const auto& [path, p] : pictures) {
        SCOPED_TRACE(path);
        ASSERT_GT(p.width, 0);
        ASSERT_EQ(p.palette.size(), 256u);
        EXPECT_EQ(p.palette[KEY], 0xFF00FFu);
        EXPECT_EQ(p.palette[CUBE_MAGENTA], 0xFF00FFu);
        // On a display deeper than 8 bits the key is a colour: a dot drawn in it would vanish.
        EXPECT_EQ(Count(p, 0, 0, p.width, p.height).colours.count(CUBE_MAGENTA), 0u);
    }
}

TEST(SampleBitmaps, ScreensAndSystemSheetsHaveTheirSizesAndCells) {
    const auto pictures = Pictures();
    struct Size {
        const char* path;
        int width, height;
    };
    const Size kSizes[] = {
        {"bmp\\Title.bmp", 640, 480},       {"bmp\\Loading.bmp", 640, 480},
        {"bmp\\Window.bmp", 640, 480},      // boxes are drawn from its top-left part at their own size
        {"bmp\\WorldBack.bmp", 640, 480},   {"bmp\\StatusWindow.bmp", 640, 20},
        {"bmp\\GameMode.bmp", 192, 7 * 32},  // a row per title menu entry
        {"bmp\\Word.bmp", 320, 192},        {"bmp\\Accessory.bmp", 128, 224},
        {"bmp\\WorldMapChip.bmp", 160, 6 * 32}, {"bmp\\WorldEvent.bmp", 64, res::SAMPLE_ICON_KINDS * 32},
        {"bmp\\Symbol.bmp", 26 * 16, 16},
    };
    for (const Size& s : kSizes) {
        SCOPED_TRACE(s.path);
        const Picture& p = pictures.at(s.path);
        EXPECT_EQ(p.width, s.width);
        EXPECT_EQ(p.height, s.height);
    }
    // Full-screen pictures and bars are opaque and more than one colour.
    for (const char* path : {"bmp\\Title.bmp", "bmp\\Loading.bmp", "bmp\\Window.bmp", "bmp\\WorldBack.bmp",
                             "bmp\\StatusWindow.bmp"}) {
        const Picture& p = pictures.at(path);
        const BoxCount c = Count(p, 0, 0, p.width, p.height);
        EXPECT_EQ(c.drawn, p.width * p.height) << path;
        EXPECT_GT(c.colours.size(), 1u) << path;
    }

    struct Cell {
        const char* path;
        int x, y, w, h;
        const char* what;
    };
    std::vector<Cell> cells = {
        {"bmp\\Word.bmp", 0, 0, 128, 32, "stage banner"},       {"bmp\\Word.bmp", 0, 32, 128, 32, "replay banner"},
        {"bmp\\Word.bmp", 0, 64, 128, 32, "clear banner"},      {"bmp\\Word.bmp", 0, 96, 144, 32, "game-over banner"},
        {"bmp\\Word.bmp", 160, 0, 80, 32, "ready banner"},
        {"bmp\\Accessory.bmp", 0, 0, 32, 32, "menu cursor"},    {"bmp\\Accessory.bmp", 64, 0, 16, 16, "list cursor"},
        {"bmp\\Accessory.bmp", 80, 0, 16, 16, "remembered row"}, {"bmp\\Accessory.bmp", 96, 0, 32, 32, "cleared badge"},
        {"bmp\\Accessory.bmp", 64, 16, 16, 16, "scroll thumb"}, {"bmp\\Accessory.bmp", 80, 16, 16, 16, "scroll track"},
        {"bmp\\Accessory.bmp", 0, 48, 16, 16, "map lives icon"}, {"bmp\\Accessory.bmp", 16, 48, 16, 16, "ranking marker"},
    };
    for (int d = 0; d < 10; ++d) {
        cells.push_back({"bmp\\Word.bmp", 32 * d, 128, 32, 32, "stage digit"});
        cells.push_back({"bmp\\Word.bmp", 32 * d, 160, 32, 32, "time digit"});
    }
    for (int i = 0; i < 5; ++i) cells.push_back({"bmp\\Accessory.bmp", 16 * i, 32, 16, 16, "status icon"});
    for (int i = 0; i < 8; ++i) cells.push_back({"bmp\\Accessory.bmp", i % 4 * 32, 64 + i / 4 * 32, 32, 32, "map walker"});
    for (int x : {0, 64}) {
        for (int y : {128, 144, 160}) cells.push_back({"bmp\\Accessory.bmp", x, y, 50, 16, "status gauge"});
        // The characters' gauges: background, fill, low fill, gain and loss, 2 dots each, full width.
        for (int y = 208; y < 218; y += 2) cells.push_back({"bmp\\Accessory.bmp", x, y, 50, 2, "character gauge"});
    }
    for (int i = 0; i < 7; ++i) cells.push_back({"bmp\\GameMode.bmp", 0, 32 * i, 192, 32, "title menu label"});
    for (int i = 0; i < res::SAMPLE_ICON_KINDS; ++i)
        for (int x : {0, 32}) cells.push_back({"bmp\\WorldEvent.bmp", x, 32 * i, 32, 32, "map icon"});
    for (int i = 0; i < 26; ++i) cells.push_back({"bmp\\Symbol.bmp", 16 * i, 0, 16, 16, "symbol"});
    for (const Cell& c : cells) {
        const BoxCount n = Count(pictures.at(c.path), c.x, c.y, c.w, c.h);
        EXPECT_GT(n.drawn, c.w * c.h / 20) << c.what << " at " << c.x << "," << c.y;
        if (std::string(c.what) == "character gauge") {
            EXPECT_EQ(n.drawn, c.w * c.h) << c.what << " at " << c.y;
        }
    }
    // Terrain chips cover their whole cell.
    const Picture& chips = pictures.at("bmp\\WorldMapChip.bmp");
    for (int n = 0; n < res::SAMPLE_CHIP_KINDS; ++n)
        EXPECT_EQ(Count(chips, n % 5 * 32, n / 5 * 32, 32, 32).drawn, 32 * 32) << "chip " << n;
    // The two digit rows show ten different digits.
    const Picture& word = pictures.at("bmp\\Word.bmp");
    std::set<std::string> digits;  // each cell's palette numbers as bytes
    for (int d = 0; d < 10; ++d) {
        std::string cell;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) cell.push_back(static_cast<char>(word.At(32 * d + x, 128 + y)));
        digits.insert(cell);
    }
    EXPECT_EQ(digits.size(), 10u);
}

TEST(SampleBitmaps, SpriteSheetsHaveAPictureInEveryCellTheyNumber) {
    const auto pictures = Pictures();
    struct Sheet {
        std::string path;
        int cell;        // dots
        int perColumn;   // cells a column
        int frames;      // cells side by side for one number
        int count;       // numbers drawn
    };
    std::vector<Sheet> sheets = {
        {"bmp\\Block.bmp", 32, 15, 1, res::SAMPLE_BLOCK_END},
        {"bmp\\Item.bmp", 32, 15, 2, 30},
        {"bmp\\Item_Mini.bmp", 16, 15, 2, 30},
        {"bmp\\Shot.bmp", 16, 30, 2, 60},
        {"bmp\\Mark.bmp", 32, 15, 1, res::SAMPLE_MARK_COUNT},
    };
    for (int s = 0; s < res::SAMPLE_CHARA_SHEETS; ++s)
        sheets.push_back({"bmp\\Character" + std::to_string(s + 1) + ".bmp", 32, 15, res::SAMPLE_CHARA_COLUMNS, 15});
    for (const Sheet& s : sheets) {
        SCOPED_TRACE(s.path);
        const Picture& p = pictures.at(s.path);
        // Wide enough for every column it numbers, and a mirror cell width that divides it.
        EXPECT_EQ(p.height, s.perColumn * s.cell);
        EXPECT_GE(p.width, (s.count + s.perColumn - 1) / s.perColumn * s.frames * s.cell);
        EXPECT_EQ(p.width % s.cell, 0);
        for (int n = 0; n < s.count; ++n)
            for (int f = 0; f < s.frames; ++f) {
                const int x = (n / s.perColumn * s.frames + f) * s.cell, y = n % s.perColumn * s.cell;
                EXPECT_GT(Count(p, x, y, s.cell, s.cell).drawn, s.cell * s.cell / 40) << n << " frame " << f;
            }
    }
    // The figures face left on the sheet: the hero's eye lies in the left half of its cell.
    const Picture& heroes = pictures.at("bmp\\Character1.bmp");
    const int row = res::SampleCharaGraphic(res::SAMPLE_LOOK_HERO, 0) * 32;
    int leftEye = 0, rightEye = 0;
    for (int y = row + 9; y < row + 12; ++y)      // the eye's rows, inside the outline of the head
        for (int x = 10; x < 21; ++x)
            if (heroes.At(x, y) == 1) (x < 15 ? leftEye : rightEye) += 1;
    EXPECT_GT(leftEye, rightEye);
}

// Whether two boxes of a picture are one picture in other colours: each colour of the first box
// stands for one colour of the second everywhere.
bool SameShapes(const Picture& p, int ax, int ay, int bx, int by, int w, int h) {
    std::map<uint8_t, uint8_t> aToB, bToA;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t a = p.At(ax + x, ay + y), b = p.At(bx + x, by + y);
            if (aToB.emplace(a, b).first->second != b || bToA.emplace(b, a).first->second != a) return false;
        }
    return true;
}

// The floors of the floors stage, as the game the writer makes has them: each shows a picture of
// its own, which covers its whole cell as ground does (no floor looks like a hole), is not another
// floor's picture in other colours, and the slow floor shows none of the arrows that carry the hero
// forward on the conveyor.
TEST(SampleBitmaps, EveryFloorOfTheFloorsStageShowsAPictureOfItsOwn) {
    testsupport::ScratchFolder folder;
    nDataVersion = DATA_VERSION;
    ASSERT_EQ(res::WriteSampleGame(), "");
    auto stage = std::make_unique<cStageData>();
    ASSERT_EQ(stage->LoadFromFile(res::SAMPLE_FLOORS_STAGE_FILE), 1);
    const std::string file = folder.ReadFile("bmp/Block.bmp");
    const Picture sheet = Decode(std::vector<uint8_t>(file.begin(), file.end()));
    ASSERT_GT(sheet.width, 0);

    struct Floor {
        std::string name;
        int x, y;  // the cell on the sheet
        int effect, value;
    };
    std::vector<Floor> floors;
    const CheckedVector<cBlockData>& blocks = stage->m_Palette.m_vBlock;
    for (size_t i = 1; i < blocks.size(); ++i) {
        const cBlockData& b = blocks[i];
        ASSERT_EQ(b.m_cGraphicKind, 0) << b.m_strName << ": a cell of the block sheet";
        floors.push_back({b.m_strName, b.m_sGraphic / 15 * 32, b.m_sGraphic % 15 * 32, b.m_cEffect,
                          static_cast<int>(b.m_nEffectValue)});
    }
    ASSERT_EQ(floors.size(), 7u) << "the ground and six floors";
    for (size_t i = 0; i < floors.size(); ++i) {
        const Floor& f = floors[i];
        EXPECT_EQ(Count(sheet, f.x, f.y, 32, 32).drawn, 32 * 32) << f.name << " lets the sky through";
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(SameShapes(sheet, f.x, f.y, floors[j].x, floors[j].y, 32, 32))
                << f.name << " looks like " << floors[j].name;
    }
    auto find = [&](int effect) {
        return std::find_if(floors.begin(), floors.end(), [&](const Floor& f) { return f.effect == effect; });
    };
    const auto slow = find(BLOCK_EFFECT_SPEED), conveyor = find(BLOCK_EFFECT_MOVE_RIGHT);
    ASSERT_NE(slow, floors.end());
    ASSERT_NE(conveyor, floors.end());
    ASSERT_LT(slow->value, 100) << "the slow floor";
    // The conveyor's arrows lie in its upper two thirds, inside its one-dot rim.
    EXPECT_FALSE(SameShapes(sheet, slow->x + 1, slow->y + 1, conveyor->x + 1, conveyor->y + 1, 30, 20))
        << "the slow floor shows the conveyor's arrows";
}

// Relative luminance of a 0xRRGGBB colour and the contrast ratio of two, as the usual readability
// guideline counts them (1 to 21).
double Luminance(uint32_t rgb) {
    auto channel = [](uint32_t v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb >> 16 & 0xFF) + 0.7152 * channel(rgb >> 8 & 0xFF) + 0.0722 * channel(rgb & 0xFF);
}
double Contrast(uint32_t a, uint32_t b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(SampleBitmaps, MenuAndStatusTextsStandOutOnEveryColourBehindThem) {
    // The fonts draw texts in palette colour 241 and box frames in 240 of the game's palette.
    constexpr uint8_t TEXT = 241, FRAME = 240;
    const auto pictures = Pictures();
    const std::vector<uint32_t>& palette = pictures.at("bmp\\plt\\Palette.bmp").palette;
    ASSERT_EQ(palette.size(), 256u);
    // Menus, lists, panels and text boxes lie on the window picture; the status texts on the bar
    // between its top and bottom lines and between the ornaments at its ends.
    const Picture& window = pictures.at("bmp\\Window.bmp");
    const Picture& bar = pictures.at("bmp\\StatusWindow.bmp");
    std::set<uint8_t> behind = Count(window, 0, 0, window.width, window.height).colours;
    for (uint8_t c : Count(bar, 12, 1, bar.width - 24, bar.height - 2).colours) behind.insert(c);
    for (uint8_t c : behind)
        EXPECT_GE(Contrast(palette[TEXT], palette[c]), 4.5) << "behind: colour " << int(c) << std::hex << " " << palette[c];
    EXPECT_GE(Contrast(palette[FRAME], palette[window.At(0, 0)]), 3.0);
    // The two colours are the fonts' alone: no picture changes with them.
    for (const auto& [path, p] : pictures) {
        if (path == "bmp\\plt\\Palette.bmp") continue;
        const std::set<uint8_t> used = Count(p, 0, 0, p.width, p.height).colours;
        EXPECT_EQ(used.count(TEXT) + used.count(FRAME), 0u) << path;
    }
}

TEST(SampleBitmaps, CharacterGraphicNumbersOfTheSampleDataShowTheirLooks) {
    // The sample stage's hero, its enemy and the common palette's slime.
    EXPECT_EQ(res::SampleCharaGraphic(res::SAMPLE_LOOK_HERO, 0), 1);
    EXPECT_EQ(res::SampleCharaGraphic(res::SAMPLE_LOOK_WALKER, 1), 16);
    EXPECT_EQ(res::SampleCharaGraphic(res::SAMPLE_LOOK_SLIME, 2), 30);
    std::set<int> numbers;
    for (int sheet = 0; sheet < res::SAMPLE_CHARA_SHEETS; ++sheet)
        for (int look = 0; look < res::SAMPLE_LOOK_KINDS; ++look) {
            const int n = res::SampleCharaGraphic(look, sheet);
            EXPECT_EQ(n / 15, sheet);
            numbers.insert(n);
        }
    EXPECT_EQ(numbers.size(), static_cast<size_t>(res::SAMPLE_CHARA_SHEETS * res::SAMPLE_LOOK_KINDS));
}

}  // namespace

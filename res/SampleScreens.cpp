// Pictures of the sample game's screens and system sheets: title, loading, windows, status bar,
// menu labels, cursors and gauges, banners and digits, and the world map's chips and icons.
#include <string>

#include "res/PixelArt.h"
#include "gfx/Surface.h"
#include "platform/Screen.h"
#include "res/SampleBitmaps.h"
#include "res/SampleSprites.h"

namespace res::sprites {

using namespace res::art;

namespace {

const uint8_t NAVY = Rgb(0, 0, 2);

// A figure of the character sheets, scaled up.
void BigChara(BmpImage& img, int x, int y, int look, int sheet, int frame, int scale) {
    // The figure is drawn at its own size into a cell of its own and enlarged only by the copy, so
    // every dot becomes a square of scale by scale dots.
    BmpImage c = Blank(CELL_DOTS, CELL_DOTS, KEY);
    DrawChara(c, 0, 0, look, sheet, frame, 0);
    Copy(img, x, y, c, 0, 0, CELL_DOTS, CELL_DOTS, scale);
}

// Enlarges an item picture the same way as BigChara, using the item's frame 0.
void BigItem(BmpImage& img, int x, int y, int kind, int scale) {
    BmpImage c = Blank(CELL_DOTS, CELL_DOTS, KEY);
    DrawItem(c, 0, 0, kind, 0);
    Copy(img, x, y, c, 0, 0, CELL_DOTS, CELL_DOTS, scale);
}

// A small arrow pointing right (menu cursors).
void ArrowRight(BmpImage& img, int x, int y, int w, int h, uint8_t c) {
    // The tip sits on the last column at half the height. For the menu cursor, 20 by 20 at (6, 6),
    // the corners are (6, 6), (25, 16) and (6, 25).
    Triangle(img, x, y, x + w - 1, y + h / 2, x, y + h - 1, c);
}

// The map walker: a small hero seen from above, by facing (0 down, 1 up, 2 left, 3 right).
void MapWalker(BmpImage& img, int x, int y, int facing, int frame) {
    // Everything is drawn in a separate cell at the origin, so the outline and the mirroring below
    // cannot touch neighbouring figures on the sheet.
    BmpImage c = Blank(CELL_DOTS, CELL_DOTS, KEY);
    const uint8_t shirt = Rgb(1, 2, 5), cap = Rgb(0, 1, 3), skin = Rgb(5, 4, 3);
    if (facing < 2) {
        // Seen from the front or the back: one leg lifted, then the other.
        Fill(c, 11, 23, 4, frame ? 5 : 7, cap);
        // Frame 0 makes the left leg 7 dots long and the right one 5, and frame 1 swaps them. Both
        // start at row 23, so the step shows at the feet.
        Fill(c, 17, 23, 4, frame ? 7 : 5, cap);
        Fill(c, 9, 14, 14, 10, shirt);
        // Seen from the back, the head takes the cap's colour, which leaves no face.
        Disc(c, 16, 9, 7, facing == 0 ? skin : cap);
        Oval(c, 9, 1, 15, 7, cap);
    } else {
        // From the side: legs apart, then together.
        if (frame) {
            Fill(c, 13, 23, 6, 7, cap);
        } else {
            Fill(c, 9, 23, 4, 7, cap);
            Fill(c, 19, 23, 4, 7, cap);
        }
        Fill(c, 10, 14, 12, 10, shirt);
        Disc(c, 16, 9, 7, skin);
        Oval(c, 9, 1, 15, 7, cap);
        Fill(c, 5, 5, 7, 2, cap);  // the cap's peak shows the way
    }
    OutlineShape(c, 0, 0, CELL_DOTS, CELL_DOTS, BLACK);
    // The front view gets two eyes and the side view one, left of centre; the back view gets none.
    if (facing == 0) {
        Fill(c, 12, 9, 2, 3, BLACK);
        Fill(c, 18, 9, 2, 3, BLACK);
    } else if (facing >= 2) {
        Fill(c, 11, 9, 2, 3, BLACK);
    }
    // The sheet's figure looks left: the right-facing walker is its mirror image.
    if (facing == 3) {
        // Column i goes to column 31 - i, so the eye in columns 11 and 12 ends up in 19 and 20.
        // This needs a second image, since writing into c would overwrite columns not yet read,
        // and it comes last so that the outline and the eye are mirrored too.
        BmpImage m = Blank(CELL_DOTS, CELL_DOTS, KEY);
        for (int j = 0; j < CELL_DOTS; ++j)
            for (int i = 0; i < CELL_DOTS; ++i) m.At(CELL_DOTS - 1 - i, j) = c.At(i, j);
        c = m;
    }
    Copy(img, x, y, c, 0, 0, CELL_DOTS, CELL_DOTS);
}

// A gauge picture 50×16: the frame, or a fill that leaves the frame's border visible.
void GaugeFrame(BmpImage& img, int x, int y) {
    // The body takes rows 2 to 13 of the 16. Two nested one-dot frames leave an inside of 46 by 8
    // dots at (x + 2, y + 4), the area GaugeFill paints; the two have to change together.
    Fill(img, x, y + 2, 50, 12, Grey(3));
    Frame(img, x, y + 2, 50, 12, Grey(18));
    Frame(img, x + 1, y + 3, 48, 10, Grey(8));
}

void GaugeFill(BmpImage& img, int x, int y, uint8_t colour) {
    VerticalGradient(img, x + 2, y + 4, 46, 8, Shade(colour, 2), Shade(colour, -1));
    // The bright line lies one row below the fill's top edge, so it must follow the gradient.
    Fill(img, x + 2, y + 5, 46, 1, Shade(colour, 3));
}

void DrawChip(BmpImage& img, int x, int y, int kind) {
    // The cell starts as plain grass. Kinds that add only tufts, roads or objects keep it as their
    // ground, and the others paint over it first.
    BmpImage c = Blank(CELL_DOTS, CELL_DOTS, Rgb(1, 4, 1));
    const uint8_t dark = Rgb(0, 3, 0), water = Rgb(0, 2, 5), sand = Rgb(5, 4, 2);
    auto tufts = [&](uint8_t colour) {
        for (int i = 0; i < 5; ++i) {
            // Fixed arithmetic scatters the tufts, so the sheet comes out the same on each run.
            // For i = 1 the tuft is at (20, 13). The remainders keep tx within 2 to 29, so the
            // second blade, two dots to the right, still fits in the cell.
            const int tx = (i * 13 + 5) % 28 + 2, ty = (i * 7 + 3) % 26 + 3;
            Fill(c, tx, ty, 1, 2, colour);
            Fill(c, tx + 2, ty, 1, 2, colour);
        }
    };
    auto road = [&](bool h, bool v) {
        // Both bands are 10 dots wide and start at dot 11, which makes roads in neighbouring cells
        // join without a step. The bend uses the same offsets for that reason.
        if (h) Fill(c, 0, 11, CELL_DOTS, 10, sand);
        if (v) Fill(c, 11, 0, 10, CELL_DOTS, sand);
    };
    // A road from the cell's left edge turning down to its bottom edge.
    auto bend = [&] {
        Fill(c, 0, 11, 21, 10, sand);
        Fill(c, 11, 11, 10, CELL_DOTS - 11, sand);
    };
    // There is no default case: a kind not listed here comes out as the bare grass cell.
    switch (kind) {
    case SAMPLE_CHIP_MOUNTAIN:
        tufts(dark);
        Triangle(c, 0, 31, 13, 4, 27, 31, Rgb(3, 2, 1));
        Triangle(c, 10, 31, 22, 10, 31, 31, Rgb(2, 1, 1));
        // The snow cap shares its peak, (13, 4), with the first triangle, so moving the mountain
        // means moving both.
        Triangle(c, 10, 10, 13, 4, 16, 10, WHITE);
        break;
    case SAMPLE_CHIP_WATER:
        Fill(c, 0, 0, CELL_DOTS, CELL_DOTS, water);
        for (int i = 0; i < 3; ++i) Fill(c, 4 + (i % 2) * 12, 6 + i * 10, 8, 1, Rgb(2, 4, 5));
        break;
    case SAMPLE_CHIP_FOREST:
        for (int i = 0; i < 4; ++i) {
            // Four trees in two rows of two, with centres at columns 8 and 24 and tops at rows 2
            // and 18. A crown reaches 7 dots to each side, so the right-hand trees end exactly on
            // column 31.
            const int tx = (i % 2) * 16 + 8, ty = (i / 2) * 16 + 2;
            Fill(c, tx - 1, ty + 10, 3, 4, Rgb(2, 1, 0));
            Triangle(c, tx - 7, ty + 11, tx + 7, ty + 11, tx, ty, Rgb(0, 2, 0));
        }
        break;
    case SAMPLE_CHIP_SAND:
        Fill(c, 0, 0, CELL_DOTS, CELL_DOTS, sand);
        tufts(Rgb(4, 3, 1));
        break;
    case SAMPLE_CHIP_ROAD_CROSS:
        road(true, true);
        break;
    case SAMPLE_CHIP_GRASS:
        tufts(dark);
        break;
    case SAMPLE_CHIP_FLOWERS:
        tufts(dark);
        for (int i = 0; i < 4; ++i) Disc(c, (i * 9 + 5) % 28 + 2, (i * 11 + 6) % 26 + 3, 1, i % 2 ? Rgb(5, 1, 3) : Rgb(5, 5, 1));
        break;
    case SAMPLE_CHIP_SNOW:
        Fill(c, 0, 0, CELL_DOTS, CELL_DOTS, WHITE);
        tufts(Rgb(3, 4, 5));
        break;
    case SAMPLE_CHIP_BRIDGE:
        Fill(c, 0, 0, CELL_DOTS, CELL_DOTS, water);
        Fill(c, 0, 6, CELL_DOTS, 20, Rgb(4, 3, 1));
        // Plank joints fall on columns 0, 6, 12 and so on up to 30. The deck covers rows 6 to 25,
        // wider than the road's rows 11 to 20, with water left above and below.
        for (int i = 0; i < CELL_DOTS; i += 6) Fill(c, i, 6, 1, 20, Rgb(2, 1, 0));
        break;
    case SAMPLE_CHIP_WALL:
        Fill(c, 0, 0, CELL_DOTS, CELL_DOTS, Grey(12));
        // Each course is 7 dots of stone and one of mortar, so four fill the cell. Odd courses
        // shift their upright joints by 6 dots, half a stone: columns 6, 18 and 30 instead of 0,
        // 12 and 24.
        for (int row = 0; row < 4; ++row) {
            Fill(c, 0, row * 8 + 7, CELL_DOTS, 1, Grey(6));
            for (int col = 0; col < 3; ++col) Fill(c, col * 12 + (row % 2) * 6, row * 8, 1, 7, Grey(6));
        }
        break;
    case SAMPLE_CHIP_LAVA:
        Fill(c, 0, 0, CELL_DOTS, CELL_DOTS, Rgb(5, 1, 0));
        Disc(c, 10, 12, 3, Rgb(5, 4, 0));
        Disc(c, 22, 22, 2, Rgb(5, 4, 0));
        break;
    case SAMPLE_CHIP_SWAMP:
        Fill(c, 0, 0, CELL_DOTS, CELL_DOTS, Rgb(1, 2, 1));
        Oval(c, 4, 6, 12, 6, Rgb(0, 2, 2));
        Oval(c, 16, 20, 12, 6, Rgb(0, 2, 2));
        break;
    case SAMPLE_CHIP_CAVE:
        Triangle(c, 0, 31, 16, 2, 31, 31, Grey(9));
        // The oval is 20 dots high from row 16 and so runs past the cell's last row; what remains
        // visible is an arch open at the bottom.
        Oval(c, 10, 16, 12, 20, BLACK);
        break;
    case SAMPLE_CHIP_TOWN:
        tufts(dark);
        Fill(c, 6, 14, 20, 14, Rgb(5, 5, 4));
        Triangle(c, 3, 15, 28, 15, 16, 3, Rgb(4, 1, 0));
        Fill(c, 14, 20, 5, 8, Rgb(2, 1, 0));
        break;
    case SAMPLE_CHIP_ROCKS:
        tufts(dark);
        Oval(c, 3, 14, 14, 12, Grey(11));
        Oval(c, 15, 6, 13, 11, Grey(13));
        break;
    case SAMPLE_CHIP_ROAD_H:
        road(true, false);
        break;
    case SAMPLE_CHIP_ROAD_V:
        road(false, true);
        break;
    case SAMPLE_CHIP_SHORE_TOP:
    case SAMPLE_CHIP_SHORE_BOTTOM: {
        const bool top = kind == SAMPLE_CHIP_SHORE_TOP;
        // Water fills the upper or the lower half. The sand in rows 14 to 17 covers the water's
        // edge at row 16 either way, so it has to be drawn second.
        Fill(c, 0, top ? 0 : 16, CELL_DOTS, 16, water);
        Fill(c, 0, top ? 14 : 14, CELL_DOTS, 4, sand);
        break;
    }
    case SAMPLE_CHIP_DARK_GRASS:
        Fill(c, 0, 0, CELL_DOTS, CELL_DOTS, dark);
        tufts(Rgb(0, 2, 0));
        break;
    case SAMPLE_CHIP_TALL_GRASS:
        // The tips cycle through rows 8, 12 and 16, which keeps the blades uneven.
        for (int i = 0; i < 6; ++i) Triangle(c, i * 6, 30, i * 6 + 4, 30, i * 6 + 2, 8 + (i % 3) * 4, dark);
        break;
    case SAMPLE_CHIP_ICE:
        Fill(c, 0, 0, CELL_DOTS, CELL_DOTS, Rgb(3, 5, 5));
        Line(c, 4, 26, 26, 4, WHITE);
        break;
    case SAMPLE_CHIP_DIRT:
        Fill(c, 0, 0, CELL_DOTS, CELL_DOTS, Rgb(3, 2, 1));
        tufts(Rgb(2, 1, 0));
        break;
    case SAMPLE_CHIP_HILL:
        Oval(c, 0, 6, CELL_DOTS, 40, Rgb(2, 5, 1));
        tufts(dark);
        break;
    case SAMPLE_CHIP_VOID:
        Fill(c, 0, 0, CELL_DOTS, CELL_DOTS, BLACK);
        break;
    case SAMPLE_CHIP_ROAD_WEST_SOUTH:
        tufts(dark);
        bend();
        break;
    }
    Copy(img, x, y, c, 0, 0, CELL_DOTS, CELL_DOTS);
}

void DrawMapIcon(BmpImage& img, int x, int y, int kind, bool cleared) {
    // Unlike a map chip, an icon starts on KEY instead of grass, so it brings no ground of its
    // own.
    BmpImage c = Blank(CELL_DOTS, CELL_DOTS, KEY);
    // Clearing a stage turns its red parts blue. Icons without a flag use this colour elsewhere,
    // such as the town for its roofs.
    const uint8_t flag = cleared ? Rgb(0, 2, 5) : Rgb(5, 0, 0);
    switch (kind) {
    case SAMPLE_ICON_STAGE:
        Oval(c, 4, 18, 24, 12, Grey(6));
        Disc(c, 16, 22, 8, cleared ? Rgb(0, 3, 5) : Rgb(5, 1, 0));
        Fill(c, 15, 2, 2, 20, Grey(16));
        Triangle(c, 17, 2, 28, 6, 17, 10, flag);
        break;
    case SAMPLE_ICON_CASTLE:
        Fill(c, 4, 12, 24, 18, Grey(14));
        // Battlements 4 dots wide at columns 4, 10, 16 and 22, standing on the wall that begins at
        // row 12.
        for (int i = 0; i < 4; ++i) Fill(c, 4 + i * 6, 9, 4, 3, Grey(14));
        Oval(c, 12, 18, 8, 14, BLACK);
        Fill(c, 15, 0, 2, 9, Grey(8));
        Triangle(c, 17, 0, 26, 3, 17, 6, flag);
        break;
    case SAMPLE_ICON_TOWN:
        Fill(c, 3, 16, 12, 12, Rgb(5, 5, 4));
        Triangle(c, 1, 17, 17, 17, 9, 8, flag);
        Fill(c, 17, 12, 12, 16, Rgb(5, 5, 4));
        Triangle(c, 15, 13, 31, 13, 23, 4, flag);
        break;
    case SAMPLE_ICON_TOWER:
        Fill(c, 10, 8, 12, 22, Grey(12));
        Triangle(c, 8, 9, 24, 9, 16, 0, flag);
        Fill(c, 14, 14, 4, 5, BLACK);
        break;
    case SAMPLE_ICON_CAVE:
        Triangle(c, 1, 30, 16, 4, 31, 30, Grey(9));
        Oval(c, 10, 16, 12, 20, cleared ? Rgb(0, 1, 3) : BLACK);
        break;
    case SAMPLE_ICON_STAR:
        Star(c, 16, 17, 14, 6, cleared ? Rgb(3, 4, 5) : GOLD);
        break;
    case SAMPLE_ICON_GATE:
        // A stone gate barred shut.
        Fill(c, 2, 6, 28, 24, Grey(10));
        Fill(c, 8, 12, 16, 18, Rgb(3, 2, 0));
        for (int i = 0; i < 3; ++i) Fill(c, 10 + i * 5, 12, 2, 18, Grey(5));
        Fill(c, 8, 19, 16, 2, Grey(5));
        break;
    case SAMPLE_ICON_SEALED_TOWER:
        // The tower in grey, without its flag, its door boarded across.
        Fill(c, 10, 8, 12, 22, Grey(8));
        Triangle(c, 8, 9, 24, 9, 16, 0, Grey(6));
        Fill(c, 13, 20, 6, 10, Rgb(2, 1, 0));
        Line(c, 12, 21, 19, 28, Rgb(4, 3, 1));
        Line(c, 12, 28, 19, 21, Rgb(4, 3, 1));
        break;
    case SAMPLE_ICON_BOSS:
        Disc(c, 16, 14, 11, cleared ? Grey(14) : WHITE);
        Fill(c, 10, 22, 12, 8, cleared ? Grey(14) : WHITE);
        Oval(c, 9, 10, 6, 7, cleared ? Rgb(0, 2, 5) : Rgb(5, 0, 0));
        Oval(c, 18, 10, 6, 7, cleared ? Rgb(0, 2, 5) : Rgb(5, 0, 0));
        break;
    }
    OutlineShape(c, 0, 0, CELL_DOTS, CELL_DOTS, BLACK);
    // The two barred places get no check mark. The mark is drawn after the outline, so it has no
    // black edge, and each stroke is drawn twice, one row apart, to make it thicker.
    if (cleared && kind != SAMPLE_ICON_GATE && kind != SAMPLE_ICON_SEALED_TOWER) {
        // A check mark: the stage is done.
        Line(c, 20, 25, 24, 29, Rgb(0, 5, 0));
        Line(c, 24, 29, 31, 19, Rgb(0, 5, 0));
        Line(c, 20, 24, 24, 28, Rgb(0, 5, 0));
        Line(c, 24, 28, 31, 18, Rgb(0, 5, 0));
    }
    Copy(img, x, y, c, 0, 0, CELL_DOTS, CELL_DOTS);
}

}  // namespace

BmpImage TitlePicture() {
    BmpImage img = Blank(SCREEN_WIDTH, SCREEN_HEIGHT, NAVY);
    // The picture is painted from back to front, so the order of the steps decides what covers
    // what. The sky ends at row 416, where the ground tiles begin.
    VerticalGradient(img, 0, 0, SCREEN_WIDTH, 416, Rgb(0, 0, 2), Rgb(2, 4, 5));
    // Forty stars at fixed places within the top 90 rows; star 0 is at (31, 7) and star 5 at (176,
    // 42).
    for (int i = 0; i < 40; ++i) Put(img, (i * 157 + 31) % SCREEN_WIDTH, (i * 61 + 7) % 90, WHITE);
    struct Cloud {
        int x, y, w;
    };
    for (const Cloud& cl : {Cloud{70, 170, 90}, Cloud{470, 150, 110}, Cloud{300, 215, 70}}) {
        // A cloud is a wide oval with a puff half as wide, set a quarter in and a sixth of the
        // width up. For a width of 90 that is 90 by 30 at (70, 170) and 45 by 30 at (92, 155).
        Oval(img, cl.x, cl.y, cl.w, cl.w / 3, WHITE);
        Oval(img, cl.x + cl.w / 4, cl.y - cl.w / 6, cl.w / 2, cl.w / 3, WHITE);
    }
    Triangle(img, -60, 360, 150, 190, 360, 360, Rgb(2, 2, 3));
    Triangle(img, 120, 190, 150, 190, 135, 177, WHITE);
    Triangle(img, 250, 360, 490, 175, 730, 360, Rgb(2, 1, 3));
    Oval(img, -120, 320, 460, 220, Rgb(1, 3, 1));
    Oval(img, 280, 330, 480, 220, Rgb(1, 4, 1));
    // The block sheet is built once, outside the loop, because each call draws the whole sheet.
    BmpImage tiles = BlockSheet();
    for (int x = 0; x < SCREEN_WIDTH; x += CELL_DOTS) {
        // Ground tiles at row 416 and dirt at row 448, 32 dots each, reach the bottom edge at 480.
        // A block's number times CELL_DOTS is its row on the sheet.
        Copy(img, x, 416, tiles, 0, SAMPLE_BLOCK_GROUND * CELL_DOTS, CELL_DOTS, CELL_DOTS, 1, false);
        Copy(img, x, 448, tiles, 0, SAMPLE_BLOCK_DIRT * CELL_DOTS, CELL_DOTS, CELL_DOTS, 1, false);
    }
    CentredBanner(img, 0, 36, SCREEN_WIDTH, 70, "SAMPLE GAME", 7, GOLD, Rgb(1, 0, 0));
    CentredBanner(img, 0, 112, SCREEN_WIDTH, 24, "A 2D ACTION ADVENTURE", 2, WHITE, NAVY);
    // Position and scale belong together: the hero is 4 * 32 = 128 dots high from row 288 and the
    // slime 3 * 32 = 96 from row 320, so both cells end at 416, on the ground.
    BigChara(img, 28, 288, SAMPLE_LOOK_HERO, 0, 1, 4);
    BigChara(img, 500, 320, SAMPLE_LOOK_SLIME, 2, 0, 3);
    BigChara(img, 530, 178, SAMPLE_LOOK_BIRD, 3, 0, 2);
    BigItem(img, 150, 240, SAMPLE_ITEM_COIN, 1);
    BigItem(img, 186, 226, SAMPLE_ITEM_COIN, 1);
    BigItem(img, 440, 250, SAMPLE_ITEM_STAR, 2);
    return img;
}

BmpImage LoadingPicture() {
    BmpImage img = Blank(SCREEN_WIDTH, SCREEN_HEIGHT, Rgb(0, 0, 1));
    CentredBanner(img, 0, 380, SCREEN_WIDTH, 40, "NOW LOADING...", 3, WHITE, Rgb(0, 1, 3));
    // Walking frames 1 to 3 stand side by side at columns 256, 304 and 352, centred as a group:
    // 256 dots stay free on each side.
    for (int i = 0; i < 3; ++i) BigChara(img, 256 + i * 48, 320, SAMPLE_LOOK_HERO, 0, i + 1, 1);
    return img;
}

BmpImage WindowPicture() {
    // Boxes show the top-left part of this picture at their own size, so the shading sits at the top.
    BmpImage img = Blank(SCREEN_WIDTH, SCREEN_HEIGHT, NAVY);
    VerticalGradient(img, 0, 0, SCREEN_WIDTH, 48, Rgb(0, 1, 4), NAVY);
    for (int y = 0; y < SCREEN_HEIGHT; y += 4)
        for (int x = (y / 4) % 2 * 2; x < SCREEN_WIDTH; x += 4) Put(img, x, y, Rgb(0, 0, 3));
    return img;
}

BmpImage StatusBarPicture() {
    BmpImage img = Blank(SCREEN_WIDTH, 20, NAVY);
    VerticalGradient(img, 0, 0, SCREEN_WIDTH, 20, Rgb(0, 1, 3), Rgb(0, 0, 1));
    Fill(img, 0, 0, SCREEN_WIDTH, 1, Grey(18));
    Fill(img, 0, 19, SCREEN_WIDTH, 1, Grey(3));
    for (int x : {2, SCREEN_WIDTH - 10}) {
        // Two triangles sharing the upright line at x + 4 make a diamond 8 dots wide.
        Triangle(img, x + 4, 5, x, 10, x + 4, 15, GOLD);
        Triangle(img, x + 4, 5, x + 8, 10, x + 4, 15, GOLD);
    }
    return img;
}

BmpImage GameModePicture() {
    // One 32-dot row per title menu entry number.
    static const char* const kLabels[] = {"NEW GAME", "CONTINUE", "CHALLENGE", "FREE PLAY", "REPLAY", "OPTIONS", "QUIT"};
    BmpImage img = Blank(192, 7 * CELL_DOTS, KEY);
    for (int i = 0; i < 7; ++i) BannerText(img, 2, i * CELL_DOTS + 6, kLabels[i], 3, i == 6 ? Rgb(5, 3, 3) : WHITE, Rgb(0, 0, 2));
    return img;
}

BmpImage AccessorySheet() {
    // Taller than 208 dots: the characters' gauges use the 2-dot rows from y 208.
    BmpImage img = Blank(128, 224, KEY);
    // Menu cursor (0, 0) and list cursor (64, 0).
    ArrowRight(img, 6, 6, 20, 20, GOLD);
    Fill(img, 6, 14, 8, 4, Rgb(5, 5, 3));
    // OutlineShape works on the given rectangle only, which lets each picture on the sheet have
    // its own outline.
    OutlineShape(img, 0, 0, 32, 32, BLACK);
    ArrowRight(img, 66, 2, 11, 12, GOLD);
    OutlineShape(img, 64, 0, 16, 16, BLACK);
    // Remembered-row marker (80, 0), cleared badge (96, 0).
    Disc(img, 88, 8, 4, Rgb(0, 5, 5));
    OutlineShape(img, 80, 0, 16, 16, BLACK);
    Disc(img, 112, 16, 14, GOLD);
    Disc(img, 112, 16, 11, Rgb(5, 5, 2));
    OutlineShape(img, 96, 0, 32, 32, Rgb(3, 2, 0));
    // The check mark follows the outline so that it gets no edge of its own.
    Line(img, 104, 16, 110, 22, Rgb(0, 3, 0));
    Line(img, 110, 22, 121, 9, Rgb(0, 3, 0));
    Line(img, 104, 15, 110, 21, Rgb(0, 3, 0));
    Line(img, 110, 21, 121, 8, Rgb(0, 3, 0));
    // Scroll thumb (64, 16) and track (80, 16): the track is stretched upright, so its columns are even.
    Fill(img, 66, 16, 12, 16, Grey(18));
    Fill(img, 66, 16, 1, 16, WHITE);
    Fill(img, 77, 16, 1, 16, Grey(10));
    Fill(img, 82, 16, 12, 16, Grey(5));
    Fill(img, 82, 16, 1, 16, Grey(2));
    Fill(img, 93, 16, 1, 16, Grey(9));
    // Status icons (0..64, 32): total score, stage score, HP, SP, lives.
    Star(img, 8, 40, 7, 3, GOLD);
    Oval(img, 19, 33, 10, 14, GOLD);
    Fill(img, 23, 36, 2, 8, Rgb(5, 5, 2));
    // Two discs and a triangle pointing down form a heart.
    Disc(img, 36, 38, 3, Rgb(5, 0, 1));
    Disc(img, 43, 38, 3, Rgb(5, 0, 1));
    Triangle(img, 33, 39, 46, 39, 40, 46, Rgb(5, 0, 1));
    Triangle(img, 56, 33, 52, 41, 60, 41, Rgb(1, 3, 5));
    Disc(img, 56, 42, 4, Rgb(1, 3, 5));
    // Lives: the hero's head; once in the status row and once for the world map at (0, 48).
    for (int ix : {64, 0}) {
        // The head at column 64 goes to row 32 with the status icons, the one at column 0 to row
        // 48.
        const int iy = ix ? 32 : 48;
        Disc(img, ix + 8, iy + 9, 6, Rgb(5, 4, 3));
        Oval(img, ix + 2, iy + 1, 13, 7, Rgb(1, 2, 5));
        Fill(img, ix + 1, iy + 6, 6, 2, Rgb(0, 1, 3));
    }
    // Ranking marker (16, 48): a small crown.
    Fill(img, 17, 56, 14, 6, GOLD);
    for (int i = 0; i < 3; ++i) Triangle(img, 17 + i * 5, 57, 21 + i * 5, 57, 19 + i * 5, 50, GOLD);
    // One call outlines rows 32 to 63 together: the status icons, both heads and the crown. The
    // eyes follow, each at offset (5, 8) from its head's corner.
    OutlineShape(img, 0, 32, 128, 32, BLACK);
    Fill(img, 69, 40, 2, 2, BLACK);
    Fill(img, 5, 56, 2, 2, BLACK);
    // The map walker by facing: down (0, 64), up (64, 64), left (64, 96), right (0, 96); two steps each.
    static const int kWalker[4][2] = {{0, 64}, {64, 64}, {64, 96}, {0, 96}};
    for (int facing = 0; facing < 4; ++facing)
        for (int f = 0; f < 2; ++f) MapWalker(img, kWalker[facing][0] + f * CELL_DOTS, kWalker[facing][1], facing, f);
    // Status-bar gauges: frames (x, 128), fills (x, 144), low fills (x, 160); gain and loss (x, 176/192).
    const uint8_t hp = Rgb(1, 4, 1), sp = Rgb(1, 2, 5), low = Rgb(5, 1, 0), spLow = Rgb(4, 1, 4);
    // Pass 0 draws the HP gauges at column 0 and pass 1 the SP gauges at column 64; both share the
    // gain and loss colours.
    for (int k = 0; k < 2; ++k) {
        const int x = k * 64;
        GaugeFrame(img, x, 128);
        GaugeFill(img, x, 144, k ? sp : hp);
        GaugeFill(img, x, 160, k ? spLow : low);
        GaugeFill(img, x, 176, Rgb(5, 5, 2));
        GaugeFill(img, x, 192, Rgb(5, 0, 0));
        // The characters' gauges: 2-dot rows of background, fill, low fill, gain and loss.
        const uint8_t rows[5] = {Grey(3), k ? sp : hp, k ? spLow : low, Rgb(5, 5, 2), Rgb(5, 0, 0)};
        // The five rows run from 208 to 217, inside the sheet's 224.
        for (int r = 0; r < 5; ++r) Fill(img, x, 208 + 2 * r, 50, 2, rows[r]);
    }
    return img;
}

BmpImage WordSheet() {
    BmpImage img = Blank(320, 192, KEY);
    const uint8_t outline = Rgb(0, 0, 1);
    CentredBanner(img, 0, 0, 128, 32, "STAGE", 4, WHITE, outline);
    CentredBanner(img, 160, 0, 80, 32, "READY", 3, Rgb(5, 5, 1), outline, 1);
    CentredBanner(img, 0, 32, 128, 32, "REPLAY", 3, Rgb(2, 5, 5), outline);
    CentredBanner(img, 0, 64, 128, 32, "CLEAR!", 4, GOLD, Rgb(2, 0, 0), 1);
    CentredBanner(img, 0, 96, 144, 32, "GAME OVER", 3, Rgb(5, 0, 0), BLACK, 1);
    // Two rows of 32×32 digits: the stage number (0, 128) and the time left (0, 160).
    for (int d = 0; d < 10; ++d) {
        // The digits' character codes are consecutive, so '0' + d gives the right one. Digit d
        // sits at column d * 32, and ten of them fill the sheet's width of 320.
        const std::string digit(1, static_cast<char>('0' + d));
        CentredBanner(img, d * CELL_DOTS, 128, CELL_DOTS, CELL_DOTS, digit, 4, WHITE, outline);
        CentredBanner(img, d * CELL_DOTS, 160, CELL_DOTS, CELL_DOTS, digit, 4, Rgb(5, 5, 1), Rgb(2, 0, 0));
    }
    return img;
}

BmpImage SymbolSheet() {
    // One 16×16 picture per letter a-z.
    BmpImage img = Blank(26 * 16, 16, KEY);
    // Letter i of the alphabet sits at column 16 * i, drawn as a capital on a blue disc.
    for (int i = 0; i < 26; ++i) {
        Oval(img, 16 * i, 0, 16, 16, Rgb(1, 1, 4));
        const std::string letter(1, static_cast<char>('A' + i));
        Text(img, 16 * i + 3, 1, letter, 2, WHITE);
    }
    return img;
}

BmpImage DebugSheet() {
    BmpImage img = Blank(160, 16, KEY);
    for (int d = 0; d < 10; ++d) Text(img, d * 16 + 3, 1, std::string(1, static_cast<char>('0' + d)), 2, Rgb(5, 5, 0));
    return img;
}

BmpImage MapChipSheet() {
    // Adding 4 before dividing rounds the row count up: 26 kinds would need (26 + 4) / 5 = 6 rows,
    // and cells left over stay KEY.
    BmpImage img = Blank(5 * CELL_DOTS, (SAMPLE_CHIP_KINDS + 4) / 5 * CELL_DOTS, KEY);
    // Five chips to a row: chip 7 goes to column 2 of row 1.
    for (int n = 0; n < SAMPLE_CHIP_KINDS; ++n) DrawChip(img, n % 5 * CELL_DOTS, n / 5 * CELL_DOTS, n);
    return img;
}

BmpImage MapIconSheet() {
    BmpImage img = Blank(2 * CELL_DOTS, SAMPLE_ICON_KINDS * CELL_DOTS, KEY);
    for (int row = 0; row < SAMPLE_ICON_KINDS; ++row)
        for (int cleared = 0; cleared < 2; ++cleared) DrawMapIcon(img, cleared * CELL_DOTS, row * CELL_DOTS, row, cleared != 0);
    return img;
}

BmpImage MapBackPicture() {
    // The sea around the map, with its waves.
    BmpImage img = Blank(SCREEN_WIDTH, SCREEN_HEIGHT, Rgb(0, 1, 4));
    for (int y = 8; y < SCREEN_HEIGHT; y += 16)
        for (int x = (y / 16) % 2 * 24; x < SCREEN_WIDTH; x += 48) {
            Line(img, x, y, x + 4, y - 3, Rgb(1, 3, 5));
            Line(img, x + 4, y - 3, x + 8, y, Rgb(1, 3, 5));
        }
    return img;
}

}  // namespace res::sprites

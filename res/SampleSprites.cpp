// Sprite sheets of the sample game: figures are drawn as plain filled shapes, outlined in black,
// then given their eyes and small details.
#include "res/SampleSprites.h"

#include <string>
#include <utility>

#include "gfx/Surface.h"
#include "res/PixelArt.h"
#include "res/SampleBitmaps.h"

namespace res::sprites {

using namespace res::art;

namespace {

// Builds the sprite sheets in memory out of filled shapes. Characters, items, shots and marks are
// drawn into a small cell filled with KEY: pass 0 lays down the shapes, OutlineShape runs round
// them, and pass 1 adds details that must stay free of an outline, after which the cell is copied
// to its place. Blocks are drawn in one go without an outline step. The sheet functions turn a
// number into a column and row, and reuse earlier drawings through Recolour for the repeated
// ranges. No mutable state is shared, but ItemMiniSheet needs the finished item sheet as its
// input.
constexpr int SMALL = 16;
// Numbers run down a column before moving right, so cell n is at column n / 15, row n % 15: number
// 17 lands in column 1, row 2. The shot sheet is the exception and has its own count of 30.
constexpr int PER_COLUMN = 15;

const uint8_t SKIN = Rgb(5, 4, 3);
const uint8_t BROWN = Rgb(2, 1, 0);
const uint8_t ORANGE = Rgb(5, 3, 0);
const uint8_t LEAF = Rgb(1, 4, 0);

// The three colours that tell one character sheet from another. Looks take them as parameters,
// while colours such as SKIN and BROWN stay the same on whichever sheet the look is drawn.
struct Theme {
    uint8_t body, dark, light;
};

Theme SheetTheme(int sheet) {
    // The array is sized by the constant and not by its rows: raising SAMPLE_CHARA_SHEETS without
    // adding a row leaves zero-filled themes at the end, and lowering it below eight stops the
    // build.
    static const Theme kThemes[SAMPLE_CHARA_SHEETS] = {
        {Rgb(1, 2, 5), Rgb(0, 1, 3), Rgb(3, 4, 5)}, {Rgb(5, 1, 1), Rgb(3, 0, 0), Rgb(5, 3, 3)},
        {Rgb(1, 4, 1), Rgb(0, 2, 0), Rgb(3, 5, 2)}, {Rgb(5, 4, 0), Rgb(3, 2, 0), Rgb(5, 5, 2)},
        {Rgb(3, 1, 4), Rgb(2, 0, 2), Rgb(4, 3, 5)}, {Rgb(0, 4, 4), Rgb(0, 2, 3), Rgb(3, 5, 5)},
        {Rgb(5, 2, 0), Rgb(3, 1, 0), Rgb(5, 4, 2)}, {Grey(13), Grey(7), Grey(19)},
    };
    // Wraps a sheet number of either sign into the table. C++ gives a negative remainder for a
    // negative number, so the count is added before the second remainder: with eight sheets, -1
    // becomes -1, then 7, then 7, and 9 becomes 1.
    return kThemes[((sheet % SAMPLE_CHARA_SHEETS) + SAMPLE_CHARA_SHEETS) % SAMPLE_CHARA_SHEETS];
}

// A pair of eyes looking left: whites with the pupils at their left edge.
void Eyes(BmpImage& c, int x, int y, int gap, int h) {
    // The gap is measured from left edge to left edge, and a white is 3 dots wide, so the gap must
    // be above 3 for the eyes to stay apart. The bomb's call with x 9 and gap 6 gives whites at 9
    // to 11 and 15 to 17.
    for (int i = 0; i < 2; ++i) {
        Fill(c, x + i * gap, y, 3, h, WHITE);
        // The pupil is one dot narrower and one row shorter than the white, which leaves white
        // showing on the right and along the top. A height of 5 gives a pupil of 4 rows.
        Fill(c, x + i * gap, y + 1, 2, h - 1, BLACK);
    }
}

// One look in a 32×32 image: pass 0 the shapes (outlined afterwards), pass 1 the details.
// step: -1, 0, 1 the legs' swing; bob: 0 or 1 dots down.
void Look(BmpImage& c, int look, const Theme& t, int frame, int pass) {
    // Over frames 0 to 3 the step runs 0, 1, 0, -1 and the bob 0, 1, 0, 1, so the body drops
    // whenever the legs are apart or crossed. Both passes compute the same values from the frame,
    // which is what keeps the details on top of their shapes.
    const int step = frame == 1 ? 1 : frame == 3 ? -1 : 0;
    const int bob = frame & 1;
    const bool up = (frame & 1) == 0;
    // There is no default case: a look without a case draws nothing in either pass and its figure
    // stays blank.
    switch (look) {
    case SAMPLE_LOOK_HERO:
    case SAMPLE_LOOK_KNIGHT: {
        const bool knight = look == SAMPLE_LOOK_KNIGHT;
        if (pass == 0) {
            // The legs move in opposite directions, 2 dots per step: they start at columns 9 and
            // 19 on frame 1, 11 and 17 at rest, 13 and 15 on frame 3. Legs and feet leave out the
            // bob, so the feet stay on the bottom rows while the body sinks onto them.
            Fill(c, 11 - 2 * step, 24, 4, 6, t.dark);
            Fill(c, 17 + 2 * step, 24, 4, 6, t.dark);
            Fill(c, 10 - 2 * step, 29, 6, 3, BROWN);
            Fill(c, 16 + 2 * step, 29, 6, 3, BROWN);
            // Painted before the body on purpose: the body covers columns 10 to 21 and so hides
            // this strip's first column, which makes it look tucked behind.
            Fill(c, 21, 16 + bob, 3, 7, Shade(t.body, -1));
            Fill(c, 10, 15 + bob, 12, 10, knight ? Grey(15) : t.body);
            Disc(c, 15, 9 + bob, 6, knight ? Grey(15) : SKIN);
            if (knight) {
                Triangle(c, 15, 0, 22, 3 + bob, 15, 5 + bob, t.body);  // plume
                Oval(c, 3, 14 + bob, 9, 13, t.body);                   // shield
            } else {
                Oval(c, 8, 1 + bob, 15, 8, t.body);  // cap
                Fill(c, 6, 6 + bob, 9, 2, t.dark);   // its peak points the way the hero looks
                // Bob and step cancel on frame 1, so the arm starts at row 16 on frames 0 to 2 and
                // drops to row 18 on frame 3.
                Fill(c, 7, 16 + bob - step, 4, 7, t.body);  // front arm
            }
        } else {
            Fill(c, 11, 23 + bob, 10, 2, knight ? Grey(8) : t.dark);  // belt
            if (knight) {
                Fill(c, 10, 8 + bob, 8, 2, BLACK);  // visor slit
                Frame(c, 5, 17 + bob, 5, 7, t.light);
            } else {
                Fill(c, 11, 9 + bob, 2, 3, BLACK);
                Put(c, 10, 13 + bob, Rgb(3, 1, 1));
                // Uses the arm's own offset, so the hand stays on its end. On frame 3 the arm
                // fills rows 18 to 24 and the hand starts at row 24; changing one formula without
                // the other would detach them.
                Fill(c, 7, 22 + bob - step, 4, 2, SKIN);
            }
        }
        break;
    }
    case SAMPLE_LOOK_BIRD:
        if (pass == 0) {
            Triangle(c, 24, 15 + bob, 31, 10 + bob, 31, 20 + bob, t.dark);  // tail
            Oval(c, 8, 11 + bob, 19, 13, t.body);
            Disc(c, 10, 11 + bob, 6, t.body);
            Triangle(c, 1, 12 + bob, 6, 9 + bob, 6, 15 + bob, ORANGE);  // beak
            // The wing's root already includes the bob, as row 15 on even frames and 16 on odd
            // ones. Only the tip swings far, from row 2 when raised to row 27 when lowered.
            if (up)
                Triangle(c, 13, 15, 25, 15, 23, 2, t.dark);
            else
                Triangle(c, 13, 16, 25, 16, 23, 27, t.dark);
            // The legs start at the bobbing body but end at the fixed row 30, so they shorten by a
            // dot on odd frames instead of pushing the feet down.
            Line(c, 15, 24 + bob, 14, 30, ORANGE);
            Line(c, 19, 24 + bob, 20, 30, ORANGE);
        } else {
            Oval(c, 12, 17 + bob, 11, 5, t.light);
            Fill(c, 8, 9 + bob, 2, 2, BLACK);
        }
        break;
    case SAMPLE_LOOK_WALKER:
        if (pass == 0) {
            Oval(c, 4 - 2 * step, 25, 10, 7, BROWN);
            Oval(c, 18 + 2 * step, 25, 10, 7, BROWN);
            Oval(c, 2, 4 + bob, 28, 21, t.body);
        } else {
            Fill(c, 8, 19 + bob, 16, 5, SKIN);
            Oval(c, 6, 10 + bob, 5, 7, WHITE);
            Oval(c, 13, 10 + bob, 5, 7, WHITE);
            Fill(c, 6, 12 + bob, 2, 4, BLACK);
            Fill(c, 13, 12 + bob, 2, 4, BLACK);
            // The brows slope down towards the middle of the face, from row 8 at the outside to
            // row 10 at the inside, which gives the scowl.
            Line(c, 5, 8 + bob, 10, 10 + bob, BLACK);
            Line(c, 18, 8 + bob, 13, 10 + bob, BLACK);
        }
        break;
    case SAMPLE_LOOK_SLIME: {
        const int squash = (frame & 1) * 2;
        // The slime gets wider as it gets lower: 26 by 22 dots on even frames and 30 by 18 on odd
        // ones. Deriving x0 and y0 from the size keeps it centred and resting on the bottom edge,
        // at (3, 10) and (1, 14).
        const int w = 26 + 2 * squash, h = 22 - 2 * squash, x0 = 16 - w / 2, y0 = 32 - h;
        if (pass == 0) {
            // The oval is twice as tall as the visible slime, so its lower half falls below the
            // 32-dot image and a flat-bottomed dome remains. This depends on drawing being cut off
            // at the image edge.
            Oval(c, x0, y0, w, 2 * h, t.body);
        } else {
            Oval(c, x0 + 14, y0 + 3, 6, 4, t.light);
            Fill(c, x0 + 5, y0 + 7, 2, 5, BLACK);
            Fill(c, x0 + 10, y0 + 7, 2, 5, BLACK);
            Fill(c, x0 + 6, y0 + 14, 5, 1, t.dark);
        }
        break;
    }
    case SAMPLE_LOOK_GHOST:
        if (pass == 0) {
            Disc(c, 16, 11 + bob, 10, t.light);
            Fill(c, 6, 11 + bob, 21, 13, t.light);
            // Four overlapping discs make the scalloped hem. They sit at columns 8, 13, 18 and 23
            // and move 2 dots right on odd frames, so the hem ripples while the body above only
            // bobs.
            for (int i = 0; i < 4; ++i) Disc(c, 8 + i * 5 + (frame & 1) * 2, 24 + bob, 3, t.light);
            Oval(c, 2, 14 + bob, 6, 5, t.light);  // a hand reaching forward
        } else {
            Oval(c, 9, 8 + bob, 4, 7, BLACK);
            Oval(c, 15, 8 + bob, 4, 7, BLACK);
            Oval(c, 11, 17 + bob, 5, 3, t.dark);
        }
        break;
    case SAMPLE_LOOK_ROBOT:
        if (pass == 0) {
            // The antenna does not bob. It reaches down to row 3, so it still touches the head
            // when that drops from row 3 to row 4, and its lamp in pass 1 can stay at a fixed
            // place too.
            Line(c, 16, 0, 16, 3, Grey(8));
            Fill(c, 8, 3 + bob, 16, 11, Grey(15));
            Fill(c, 7, 14 + bob, 18, 11, t.body);
            Fill(c, 5, 25, 22, 7, Grey(6));
        } else {
            Disc(c, 16, 1, 1, Rgb(5, 1, 1));
            Fill(c, 9, 6 + bob, 9, 4, t.dark);
            Fill(c, 10, 7 + bob, 3, 2, WHITE);
            Fill(c, 11, 17 + bob, 9, 5, t.light);
            // The light plates are 5 dots apart and move 2 dots on odd frames, so the alternation
            // reads as a running track. They lie inside the dark base, whose position is fixed.
            for (int i = 0; i < 4; ++i) Fill(c, 7 + i * 5 + (frame & 1) * 2, 27, 2, 3, Grey(14));
        }
        break;
    case SAMPLE_LOOK_FISH:
        if (pass == 0) {
            // On odd frames the upper corner moves down and the lower one up by 3 dots, on top of
            // the bob. The tail edge then spans rows 12 to 22 instead of 8 to 24, which looks like
            // a beat of the fin.
            Triangle(c, 22, 16 + bob, 31, 8 + bob + (frame & 1) * 3, 31, 24 + bob - (frame & 1) * 3, t.dark);
            Triangle(c, 11, 10 + bob, 20, 10 + bob, 18, 3 + bob, t.dark);
            Oval(c, 3, 8 + bob, 23, 16, t.body);
        } else {
            Oval(c, 8, 17 + bob, 14, 5, t.light);
            Disc(c, 9, 13 + bob, 2, WHITE);
            Fill(c, 8, 13 + bob, 2, 2, BLACK);
            Line(c, 4, 18 + bob, 7, 18 + bob, t.dark);
        }
        break;
    case SAMPLE_LOOK_BAT:
        if (pass == 0) {
            // Unlike the other walking looks, the bat's body and face ignore the bob; the motion
            // is in the wings alone, so the eyes and teeth need no offset.
            if (up) {
                Triangle(c, 12, 15, 0, 4, 5, 21, t.dark);
                Triangle(c, 20, 15, 31, 4, 26, 21, t.dark);
            } else {
                Triangle(c, 12, 13, 0, 24, 7, 27, t.dark);
                Triangle(c, 20, 13, 31, 24, 24, 27, t.dark);
            }
            Triangle(c, 12, 10, 13, 4, 16, 10, t.body);
            Triangle(c, 17, 10, 19, 4, 21, 10, t.body);
            Oval(c, 10, 9, 13, 14, t.body);
        } else {
            Fill(c, 12, 13, 2, 2, Rgb(5, 5, 0));
            Fill(c, 16, 13, 2, 2, Rgb(5, 5, 0));
            Put(c, 13, 19, WHITE);
            Put(c, 15, 19, WHITE);
        }
        break;
    case SAMPLE_LOOK_MUSHROOM:
        if (pass == 0) {
            Oval(c, 7 - 2 * step, 26, 8, 6, BROWN);
            Oval(c, 17 + 2 * step, 26, 8, 6, BROWN);
            Fill(c, 10, 16 + bob, 12, 11, Rgb(5, 5, 4));
            Oval(c, 2, 2 + bob, 28, 18, t.body);
        } else {
            Disc(c, 9, 8 + bob, 2, WHITE);
            Disc(c, 20, 7 + bob, 3, WHITE);
            Disc(c, 15, 14 + bob, 2, WHITE);
            Fill(c, 12, 20 + bob, 2, 3, BLACK);
            Fill(c, 17, 20 + bob, 2, 3, BLACK);
        }
        break;
    case SAMPLE_LOOK_MOVING_BLOCK:
        if (pass == 0) {
            Fill(c, 0, 0, CELL_DOTS, CELL_DOTS, t.body);
        } else {
            Bevel(c, 1, 1, CELL_DOTS - 2, CELL_DOTS - 2, t.light, t.dark);
            // The two low bits of i choose the side and the row, so i from 0 to 3 visits (4, 4),
            // (27, 4), (4, 27) and (27, 27). Other corner details below use the same trick.
            for (int i = 0; i < 4; ++i) Put(c, i & 1 ? 27 : 4, i & 2 ? 27 : 4, t.dark);
            const int s = step;
            // Both arrows move the same way by the step, one dot right on frame 1 and one dot left
            // on frame 3, while the eyes stay still.
            Triangle(c, 3 + s, 16, 8 + s, 11, 8 + s, 21, t.light);
            Triangle(c, 28 + s, 16, 23 + s, 11, 23 + s, 21, t.light);
            Fill(c, 12, 11, 3, 6, BLACK);
            Fill(c, 18, 11, 3, 6, BLACK);
        }
        break;
    case SAMPLE_LOOK_CANNON: {
        // Recoil happens on frame 1 alone, not on both odd frames: the barrel starts 2 dots
        // further right and the flash in pass 1 fills the room this leaves at the muzzle. The two
        // conditions have to name the same frame.
        const int recoil = frame == 1 ? 2 : 0;
        if (pass == 0) {
            Fill(c, recoil, 10 + bob, 20, 9, Grey(6));
            Fill(c, recoil, 9 + bob, 3, 11, Grey(10));
            Fill(c, 9, 16 + bob, 19, 9, t.body);
            Disc(c, 12, 26, 5, BROWN);
            Disc(c, 23, 26, 5, BROWN);
        } else {
            Disc(c, 12, 26, 1, GOLD);
            Disc(c, 23, 26, 1, GOLD);
            Fill(c, 19, 18 + bob, 3, 3, WHITE);
            Fill(c, 19, 19 + bob, 2, 2, BLACK);
            if (frame == 1) Disc(c, 1, 14, 2, Rgb(5, 5, 1));
        }
        break;
    }
    case SAMPLE_LOOK_FLOWER:
        if (pass == 0) {
            Fill(c, 15, 16, 3, 16, Rgb(1, 3, 0));
            // The leaves lean opposite ways, one with the step and one against it, while the stem
            // stands still and the blossom sways with the step.
            Oval(c, 6 + step, 21, 9, 5, LEAF);
            Oval(c, 18 - step, 24, 9, 5, LEAF);
            for (int i = 0; i < 6; ++i) {
                // Petal offsets from the blossom's centre at (16, 11), going round in six steps.
                // The centre disc comes in pass 1, so it covers the petals' inner edges and the
                // outline does not run round it.
                static const int kDx[6] = {0, 7, 7, 0, -7, -7}, kDy[6] = {-8, -4, 4, 8, 4, -4};
                Disc(c, 16 + kDx[i] + step, 11 + kDy[i], 4, t.body);
            }
        } else {
            Disc(c, 16 + step, 11, 5, Rgb(5, 5, 1));
            Fill(c, 13 + step, 9, 2, 3, BLACK);
            Fill(c, 17 + step, 9, 2, 3, BLACK);
        }
        break;
    case SAMPLE_LOOK_BOMB:
        if (pass == 0) {
            Oval(c, 6 - 2 * step, 26, 9, 6, t.body);
            Oval(c, 17 + 2 * step, 26, 9, 6, t.body);
            Line(c, 21, 7, 25, 2, BROWN);
            Disc(c, 16, 17 + bob, 11, Grey(3));
        } else {
            Disc(c, 11, 11 + bob, 2, Grey(15));
            // The spark flickers between radius 2 and 1. As a detail of pass 1 it gets no black
            // rim, which would swallow something this small.
            Disc(c, 26, 1, 2 - (frame & 1), Rgb(5, 4, 0));
            Eyes(c, 9, 15 + bob, 6, 5);
        }
        break;
    case SAMPLE_LOOK_EYE:
        if (pass == 0) {
            for (int i = 0; i < 3; ++i) Line(c, 12 + i * 4, 24, 11 + i * 4 + step, 31, t.dark);
            Disc(c, 16, 13 + bob, 11, WHITE);
        } else {
            Disc(c, 11, 13 + bob, 6, t.body);
            Disc(c, 10, 13 + bob, 3, BLACK);
            Put(c, 9, 11 + bob, WHITE);
            Line(c, 22, 7 + bob, 25, 9 + bob, Rgb(5, 1, 1));
            Line(c, 23, 18 + bob, 26, 16 + bob, Rgb(5, 1, 1));
            // The lid must come last in this pass because it paints over the upper part of the
            // iris and the glint. With the bob of frame 3 it covers rows 4 to 12, and the glint is
            // at row 12.
            if (frame == 3) Fill(c, 5, 3 + bob, 22, 9, t.dark);  // a blink
        }
        break;
    }
}

void DrawBlockCell(BmpImage& b, int x, int y, int kind) {
    // Drawing into a private cell lets shapes run past the edges, as the bricks and waves do,
    // without marking the neighbouring block on the sheet. A kind with no case leaves the cell
    // filled with KEY.
    BmpImage c = Blank(CELL_DOTS, CELL_DOTS, KEY);
    auto speckle = [&](uint8_t colour, int seed) {
        for (int i = 0; i < 12; ++i) {
            // Scatters specks by arithmetic instead of random numbers, so a kind looks the same on
            // every run. The remainders keep px in 1 to 29 and py in 6 to 30, which holds the
            // 2-dot specks inside the cell and below the top layer's six rows. With seed 0, i = 3
            // gives (5, 7).
            const int px = (i * 11 + seed * 7) % 29 + 1, py = (i * 17 + seed * 5) % 25 + 6;
            Fill(c, px, py, 2, 1, colour);
        }
    };
    switch (kind) {
    case SAMPLE_BLOCK_STONE:
    case SAMPLE_BLOCK_CASTLE:
    case SAMPLE_BLOCK_DARK_STONE: {
        const uint8_t face = kind == SAMPLE_BLOCK_DARK_STONE ? Rgb(1, 1, 2) : Grey(kind == SAMPLE_BLOCK_STONE ? 12 : 15);
        Fill(c, 0, 0, CELL_DOTS, CELL_DOTS, face);
        if (kind == SAMPLE_BLOCK_STONE) {
            Bevel(c, 0, 0, CELL_DOTS, CELL_DOTS, Grey(19), Grey(5));
            Line(c, 8, 6, 12, 12, Grey(7));
            Line(c, 12, 12, 10, 17, Grey(7));
            Line(c, 22, 20, 26, 25, Grey(7));
        } else {
            for (int row = 0; row < 2; ++row) {
                // Shade may hand back the colour it was given, and a joint in the face's own
                // colour would be invisible. The comparison catches that case and uses a fixed
                // grey; the bevel two lines down does the same for its light edge.
                Fill(c, 0, row * 16 + 15, CELL_DOTS, 1, Shade(face, -1) == face ? Grey(7) : Shade(face, -1));
                Fill(c, row ? 0 : 16, row * 16, 1, 16, Grey(7));
                Bevel(c, 0, row * 16, CELL_DOTS, 15, Shade(face, 1) == face ? Grey(19) : Shade(face, 1), face);
            }
        }
        break;
    }
    case SAMPLE_BLOCK_GROUND:
    case SAMPLE_BLOCK_DIRT:
    case SAMPLE_BLOCK_SAND:
    case SAMPLE_BLOCK_SNOW: {
        const uint8_t soil = kind == SAMPLE_BLOCK_SAND ? Rgb(5, 4, 2) : kind == SAMPLE_BLOCK_SNOW ? Rgb(3, 4, 5) : Rgb(3, 2, 1);
        Fill(c, 0, 0, CELL_DOTS, CELL_DOTS, soil);
        // Specks go down before the grass or snow, so the fringe drawn next lies over them.
        speckle(Shade(soil, -1), kind);
        if (kind == SAMPLE_BLOCK_GROUND || kind == SAMPLE_BLOCK_SNOW) {
            const uint8_t top = kind == SAMPLE_BLOCK_GROUND ? Rgb(1, 4, 1) : WHITE;
            Fill(c, 0, 0, CELL_DOTS, 6, top);
            // Fringe below the top layer: a tooth 2 dots wide every 4 dots, alternately 2 and 3
            // rows long, so the edge does not look ruled.
            for (int i = 0; i < CELL_DOTS; i += 4) Fill(c, i, 6, 2, (i / 4) % 2 ? 3 : 2, top);
            Fill(c, 0, 0, CELL_DOTS, 1, kind == SAMPLE_BLOCK_GROUND ? Rgb(3, 5, 2) : Grey(22));
        }
        break;
    }
    case SAMPLE_BLOCK_PLATFORM:
        // The plank and its two brackets use the upper 16 rows only; the rows below keep the KEY
        // colour.
        Fill(c, 0, 0, CELL_DOTS, 10, Rgb(4, 3, 1));
        Bevel(c, 0, 0, CELL_DOTS, 10, Rgb(5, 4, 2), Rgb(2, 1, 0));
        Fill(c, 15, 1, 1, 8, Rgb(2, 1, 0));
        Put(c, 4, 4, Grey(16));
        Put(c, 27, 4, Grey(16));
        Fill(c, 6, 10, 3, 6, Rgb(2, 1, 0));
        Fill(c, 23, 10, 3, 6, Rgb(2, 1, 0));
        break;
    case SAMPLE_BLOCK_BRICK:
        Fill(c, 0, 0, CELL_DOTS, CELL_DOTS, Grey(14));
        for (int row = 0; row < 4; ++row)
            for (int col = -1; col < 2; ++col) {
                // Odd rows are shifted by half a brick. Column -1 is needed for them: it puts bx
                // at -8, and the part of that brick inside the cell fills columns 0 to 7. On even
                // rows the same column falls wholly outside. Bricks are 15 by 7 in a 16 by 8 grid,
                // so a one-dot line of grey mortar remains.
                const int bx = col * 16 + (row % 2) * 8;
                Fill(c, bx + 1, row * 8 + 1, 15, 7, Rgb(4, 1, 0));
                Fill(c, bx + 1, row * 8 + 1, 15, 1, Rgb(5, 2, 1));
            }
        break;
    case SAMPLE_BLOCK_SPIKES:
        Fill(c, 0, 26, CELL_DOTS, 6, Grey(8));
        for (int i = 0; i < 4; ++i) {
            Triangle(c, i * 8, 26, i * 8 + 7, 26, i * 8 + 3, 6, Grey(18));
            // A darker sliver over the right half of the spike just drawn gives it a shaded side,
            // so it has to follow the light triangle.
            Triangle(c, i * 8 + 4, 26, i * 8 + 7, 26, i * 8 + 4, 8, Grey(10));
        }
        break;
    case SAMPLE_BLOCK_ICE:
        Fill(c, 0, 0, CELL_DOTS, CELL_DOTS, Rgb(3, 5, 5));
        Bevel(c, 0, 0, CELL_DOTS, CELL_DOTS, WHITE, Rgb(1, 3, 4));
        Line(c, 5, 20, 18, 5, WHITE);
        Line(c, 9, 24, 22, 9, WHITE);
        break;
    case SAMPLE_BLOCK_QUESTION:
        Fill(c, 0, 0, CELL_DOTS, CELL_DOTS, GOLD);
        Bevel(c, 0, 0, CELL_DOTS, CELL_DOTS, Rgb(5, 5, 3), Rgb(3, 2, 0));
        for (int i = 0; i < 4; ++i) Put(c, i & 1 ? 28 : 3, i & 2 ? 28 : 3, Rgb(3, 2, 0));
        Text(c, 11, 6, "?", 2, Rgb(3, 1, 0));
        break;
    case SAMPLE_BLOCK_METAL:
        Fill(c, 0, 0, CELL_DOTS, CELL_DOTS, Grey(14));
        Bevel(c, 0, 0, CELL_DOTS, CELL_DOTS, Grey(20), Grey(6));
        Bevel(c, 4, 4, 24, 24, Grey(8), Grey(19));
        for (int i = 0; i < 4; ++i) Disc(c, i & 1 ? 28 : 3, i & 2 ? 28 : 3, 1, Grey(6));
        break;
    case SAMPLE_BLOCK_WATER:
    case SAMPLE_BLOCK_LAVA: {
        const bool lava = kind == SAMPLE_BLOCK_LAVA;
        Fill(c, 0, 0, CELL_DOTS, CELL_DOTS, lava ? Rgb(5, 1, 0) : Rgb(0, 2, 5));
        // Each of the three rows of ripples starts 3 dots further right than the one above, which
        // staggers them. In the last row the final dash starts at column 30 and is cut off by the
        // cell.
        for (int row = 0; row < 3; ++row)
            for (int i = 0; i < CELL_DOTS; i += 8) Fill(c, i + row * 3, 4 + row * 10, 5, 1, lava ? Rgb(5, 4, 0) : Rgb(2, 4, 5));
        if (lava) {
            Disc(c, 9, 20, 2, Rgb(5, 5, 1));
            Disc(c, 23, 12, 1, Rgb(5, 5, 1));
        }
        break;
    }
    case SAMPLE_BLOCK_SPRING:
        Fill(c, 0, 0, CELL_DOTS, CELL_DOTS, Grey(5));
        Bevel(c, 0, 0, CELL_DOTS, CELL_DOTS, Grey(10), Grey(2));
        for (int i = 0; i < 4; ++i) {
            // The coil is one continuous zigzag: a turn ends at row 15 + i * 5, which is where the
            // next begins, since 10 + (i + 1) * 5 is the same number. Four turns run from row 10
            // to row 30, below the red pad.
            Line(c, 6, 10 + i * 5, 25, 12 + i * 5, Grey(19));
            Line(c, 25, 12 + i * 5, 6, 15 + i * 5, Grey(15));
        }
        Fill(c, 1, 1, 30, 7, Rgb(5, 1, 1));
        Fill(c, 1, 1, 30, 2, Rgb(5, 3, 3));
        break;
    case SAMPLE_BLOCK_STICKY:
        Fill(c, 0, 0, CELL_DOTS, CELL_DOTS, Rgb(2, 0, 2));
        Fill(c, 0, 0, CELL_DOTS, 4, Rgb(4, 1, 3));
        // Drips hang from the band at the top, 8 dots apart and alternately 7 and 12 rows long.
        // They start at row 3, inside the 4-row band, so no gap shows.
        for (int i = 0; i < 4; ++i) Oval(c, 3 + i * 8, 3, 5, 7 + (i % 2) * 5, Rgb(4, 1, 3));
        Disc(c, 9, 22, 2, Rgb(3, 0, 2));
        Disc(c, 22, 25, 1, Rgb(3, 0, 2));
        break;
    case SAMPLE_BLOCK_SPEED:
    case SAMPLE_BLOCK_CONVEYOR_LEFT:
    case SAMPLE_BLOCK_CONVEYOR_RIGHT: {
        Fill(c, 0, 0, CELL_DOTS, CELL_DOTS, Grey(6));
        Bevel(c, 0, 0, CELL_DOTS, CELL_DOTS, Grey(12), Grey(2));
        const bool left = kind == SAMPLE_BLOCK_CONVEYOR_LEFT;
        const uint8_t arrow = kind == SAMPLE_BLOCK_SPEED ? GOLD : Grey(18);
        for (int i = 0; i < 2; ++i) {
            // The two arrows start at columns 6 and 17. The speed floor shares the right-pointing
            // shape with the right conveyor and differs by its gold colour and by having no
            // rollers.
            const int ax = 6 + i * 11;
            if (left)
                Triangle(c, ax, 12, ax + 8, 5, ax + 8, 19, arrow);
            else
                Triangle(c, ax + 8, 12, ax, 5, ax, 19, arrow);
        }
        if (kind != SAMPLE_BLOCK_SPEED)
            for (int i = 0; i < 4; ++i) Disc(c, 4 + i * 8, 26, 3, Grey(12));
        break;
    }
    case SAMPLE_BLOCK_CLOUD:
        Oval(c, 0, 8, 16, 14, WHITE);
        Oval(c, 9, 2, 16, 16, WHITE);
        Oval(c, 17, 8, 15, 14, WHITE);
        Fill(c, 4, 16, 24, 6, Grey(19));
        break;
    case SAMPLE_BLOCK_LADDER:
        Fill(c, 5, 0, 3, CELL_DOTS, Rgb(3, 2, 0));
        Fill(c, 24, 0, 3, CELL_DOTS, Rgb(3, 2, 0));
        for (int i = 0; i < 4; ++i) Fill(c, 8, 3 + i * 8, 16, 2, Rgb(4, 3, 1));
        break;
    case SAMPLE_BLOCK_CRATE:
        Fill(c, 0, 0, CELL_DOTS, CELL_DOTS, Rgb(4, 2, 1));
        Frame(c, 0, 0, CELL_DOTS, CELL_DOTS, Rgb(2, 1, 0));
        Frame(c, 3, 3, 26, 26, Rgb(2, 1, 0));
        Line(c, 3, 3, 28, 28, Rgb(2, 1, 0));
        Line(c, 28, 3, 3, 28, Rgb(2, 1, 0));
        break;
    case SAMPLE_BLOCK_DOOR:
        Fill(c, 0, 0, CELL_DOTS, CELL_DOTS, Grey(10));
        Oval(c, 5, 2, 22, 16, Rgb(3, 1, 0));
        Fill(c, 5, 10, 22, 22, Rgb(3, 1, 0));
        Fill(c, 15, 4, 2, 28, Rgb(2, 0, 0));
        Disc(c, 21, 19, 1, GOLD);
        break;
    case SAMPLE_BLOCK_GRASS:
        // The blades share a base line but vary in two rhythms: the tip leans 2 dots more on odd
        // blades, and its height cycles through rows 16, 19 and 22. The last base ends exactly at
        // column 31.
        for (int i = 0; i < 6; ++i) Triangle(c, 2 + i * 5, 31, 6 + i * 5, 31, 3 + i * 5 + (i % 2) * 2, 16 + (i % 3) * 3, LEAF);
        break;
    case SAMPLE_BLOCK_BUSH:
        Oval(c, 0, 12, 14, 20, Rgb(0, 3, 0));
        Oval(c, 8, 6, 16, 26, Rgb(0, 3, 0));
        Oval(c, 18, 12, 14, 20, Rgb(0, 3, 0));
        Disc(c, 12, 14, 2, Rgb(1, 4, 1));
        Disc(c, 21, 19, 2, Rgb(1, 4, 1));
        break;
    case SAMPLE_BLOCK_FENCE:
        for (int i = 0; i < 2; ++i) {
            Fill(c, 5 + i * 16, 8, 6, 24, WHITE);
            Triangle(c, 5 + i * 16, 8, 10 + i * 16, 8, 8 + i * 16, 4, WHITE);
        }
        Fill(c, 0, 14, CELL_DOTS, 3, Grey(19));
        Fill(c, 0, 24, CELL_DOTS, 3, Grey(19));
        break;
    case SAMPLE_BLOCK_SIGN:
        Fill(c, 14, 16, 4, 16, Rgb(3, 2, 0));
        Fill(c, 3, 3, 26, 15, Rgb(4, 3, 1));
        Frame(c, 3, 3, 26, 15, Rgb(2, 1, 0));
        Text(c, 14, 7, "!", 1, BLACK);
        break;
    case SAMPLE_BLOCK_PIPE:
        Fill(c, 3, 0, 26, CELL_DOTS, Rgb(0, 3, 0));
        Fill(c, 7, 0, 4, CELL_DOTS, Rgb(2, 5, 2));
        Fill(c, 23, 0, 3, CELL_DOTS, Rgb(0, 1, 0));
        break;
    case SAMPLE_BLOCK_GOAL:
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) Fill(c, i * 8, j * 8, 8, 8, (i + j) % 2 ? BLACK : WHITE);
        break;
    case SAMPLE_BLOCK_SLOW: {
        // Deep mud, lumpy on top, with a snail crawling over it.
        const uint8_t mud = Rgb(2, 1, 0), wet = Rgb(3, 2, 1), snail = Rgb(5, 5, 3);
        Fill(c, 0, 0, CELL_DOTS, CELL_DOTS, mud);
        Fill(c, 0, 0, CELL_DOTS, 3, wet);
        // The lumps are 9 dots wide at a spacing of 8, so neighbours overlap by a dot and the
        // surface has no breaks.
        for (int i = 0; i < CELL_DOTS; i += 8) Oval(c, i, 1, 9, 5, wet);
        Disc(c, 5, 28, 1, Rgb(1, 0, 0));
        Disc(c, 27, 29, 1, Rgb(1, 0, 0));
        Fill(c, 3, 22, 24, 4, snail);
        Oval(c, 2, 13, 7, 12, snail);
        Line(c, 3, 14, 1, 8, snail);
        Line(c, 7, 14, 8, 8, snail);
        Put(c, 1, 8, BLACK);
        Put(c, 8, 8, BLACK);
        // The shell, a spiral of shrinking rings.
        Disc(c, 18, 15, 8, Rgb(4, 2, 0));
        // The rings must go from large to small, since each disc covers the middle of the one
        // before. Moving the centre by a dot between them makes the bands uneven, and that is what
        // suggests a spiral.
        Disc(c, 19, 15, 6, Rgb(5, 4, 1));
        Disc(c, 18, 16, 4, Rgb(4, 2, 0));
        Disc(c, 19, 16, 2, Rgb(5, 4, 1));
        break;
    }
    case SAMPLE_BLOCK_HEAL:
        // A soft pink pad with a heart on it and sparks of healing light.
        Fill(c, 0, 0, CELL_DOTS, CELL_DOTS, Rgb(5, 3, 4));
        Bevel(c, 0, 0, CELL_DOTS, CELL_DOTS, Rgb(5, 4, 5), Rgb(3, 1, 2));
        Disc(c, 11, 12, 5, Rgb(5, 0, 1));
        Disc(c, 20, 12, 5, Rgb(5, 0, 1));
        Triangle(c, 6, 14, 25, 14, 16, 25, Rgb(5, 0, 1));
        Fill(c, 9, 10, 2, 2, Rgb(5, 4, 4));
        // The pairs are the centres of plus signs 5 dots across: for (4, 5) the bar covers columns
        // 2 to 6 of row 5 and the upright rows 3 to 7 of column 4.
        for (const auto& [sx, sy] : {std::pair{4, 5}, std::pair{27, 6}, std::pair{26, 25}, std::pair{5, 26}}) {
            Fill(c, sx - 2, sy, 5, 1, WHITE);
            Fill(c, sx, sy - 2, 1, 5, WHITE);
        }
        break;
    }
    Copy(b, x, y, c, 0, 0, CELL_DOTS, CELL_DOTS);
}

// Draws one pass of an item with its top left corner at (x, y). The frame goes straight into the
// arithmetic as an offset or size, so it is expected to be 0 or 1. Outlining is the caller's job,
// between the two passes; an unknown kind draws nothing.
void DrawItemCell(BmpImage& img, int x, int y, int kind, int frame, int pass) {
    BmpImage& c = img;
    const int f = frame;
    switch (kind) {
    case SAMPLE_ITEM_APPLE:
        if (pass == 0) {
            Disc(c, x + 16, y + 18, 10, Rgb(5, 0, 0));
            Oval(c, x + 17, y + 3, 8, 5, LEAF);
        } else {
            Fill(c, x + 15, y + 4, 2, 5, BROWN);
            Disc(c, x + 11 + f * 2, y + 14, 2, Rgb(5, 3, 3));
        }
        break;
    case SAMPLE_ITEM_COIN: {
        // Halving the width makes the coin seem to turn. The left edge is derived from the width,
        // so it stays centred: columns 6 to 25 when broad, 11 to 20 when narrow. The inner face
        // follows with a 3-dot rim, 14 or 4 dots wide.
        const int w = f ? 10 : 20;
        if (pass == 0) {
            Oval(c, x + 16 - w / 2, y + 4, w, 24, GOLD);
        } else {
            Oval(c, x + 16 - w / 2 + 3, y + 7, w - 6, 18, Rgb(4, 3, 0));
            Fill(c, x + 15, y + 10, 2, 12, Rgb(5, 5, 2));
        }
        break;
    }
    case SAMPLE_ITEM_HEART: {
        const int g = f;  // beats: one dot larger on the second frame
        if (pass == 0) {
            Disc(c, x + 10, y + 11, 6 + g, Rgb(5, 0, 1));
            Disc(c, x + 21, y + 11, 6 + g, Rgb(5, 0, 1));
            Triangle(c, x + 3 - g, y + 13, x + 28 + g, y + 13, x + 16, y + 28 + g, Rgb(5, 0, 1));
        } else {
            Disc(c, x + 9, y + 9, 2, Rgb(5, 4, 4));
        }
        break;
    }
    case SAMPLE_ITEM_GEM:
        if (pass == 0) {
            Triangle(c, x + 4, y + 12, x + 27, y + 12, x + 16, y + 29, Rgb(0, 4, 5));
            // This triangle and the next share a diagonal and together form the gem's flat-topped
            // upper part, with corners at (4, 12), (10, 4), (21, 4) and (27, 12).
            Triangle(c, x + 4, y + 12, x + 10, y + 4, x + 21, y + 4, Rgb(2, 5, 5));
            Triangle(c, x + 4, y + 12, x + 21, y + 4, x + 27, y + 12, Rgb(2, 5, 5));
        } else {
            Line(c, x + 10, y + 12, x + 16, y + 27, Rgb(0, 2, 4));
            if (f) Star(c, x + 24, y + 6, 5, 2, WHITE);
        }
        break;
    case SAMPLE_ITEM_EXTRA_LIFE:
        if (pass == 0) {
            Fill(c, x + 9, y + 16, 14, 12, Rgb(5, 5, 4));
            Oval(c, x + 3, y + 3, 26, 17, Rgb(0, 4, 0));
        } else {
            Disc(c, x + 10, y + 10, 3, WHITE);
            Disc(c, x + 21, y + 9, 2, WHITE);
            Fill(c, x + 12, y + 19, 2, 4, BLACK);
            Fill(c, x + 18, y + 19, 2, 4, BLACK);
            if (f) Star(c, x + 27, y + 4, 4, 2, WHITE);
        }
        break;
    case SAMPLE_ITEM_GOAL:
        if (pass == 0) {
            Fill(c, x + 6, y + 2, 3, 28, Grey(16));
            Disc(c, x + 7, y + 2, 2, GOLD);
            if (f)
                Triangle(c, x + 9, y + 4, x + 29, y + 11, x + 9, y + 17, Rgb(5, 1, 1));
            else
                Triangle(c, x + 9, y + 3, x + 28, y + 8, x + 9, y + 16, Rgb(5, 1, 1));
            Fill(c, x + 2, y + 28, 12, 4, Grey(8));
        } else {
            Star(c, x + 15, y + 9 + f, 3, 1, GOLD);
        }
        break;
    case SAMPLE_ITEM_KEY:
        if (pass == 0) {
            Disc(c, x + 9, y + 16, 6, GOLD);
            Fill(c, x + 14, y + 14, 15, 4, GOLD);
            Fill(c, x + 22, y + 18, 3, 5, GOLD);
            Fill(c, x + 27, y + 18, 3, 4, GOLD);
        } else {
            // Painting with KEY cuts the hole in the key's bow. It waits for pass 1 because the
            // outline step has then already run, so the hole gets no black edge that would close
            // it up.
            Disc(c, x + 9, y + 16, 2, KEY);
            if (f) Put(c, x + 7, y + 12, WHITE);
        }
        break;
    case SAMPLE_ITEM_STAR:
        if (pass == 0) {
            Star(c, x + 16, y + 17, 15, 6, Rgb(5, 5, 0));
        } else {
            Fill(c, x + 12, y + 14, 2, 4, BLACK);
            Fill(c, x + 18, y + 14, 2, 4, BLACK);
            if (f) Star(c, x + 16, y + 17, 6, 2, WHITE);
        }
        break;
    case SAMPLE_ITEM_POTION:
        if (pass == 0) {
            Fill(c, x + 13, y + 2, 6, 5, BROWN);
            Fill(c, x + 12, y + 7, 8, 6, Grey(18));
            Disc(c, x + 16, y + 20, 10, Grey(18));
        } else {
            Disc(c, x + 16, y + 21, 8, Rgb(1, 2, 5));
            Disc(c, x + 12 + f * 2, y + 18, 2, Rgb(3, 4, 5));
        }
        break;
    case SAMPLE_ITEM_CLOCK:
        if (pass == 0) {
            Disc(c, x + 16, y + 17, 13, Rgb(5, 1, 1));
            Disc(c, x + 9, y + 4, 3, GOLD);
            Disc(c, x + 23, y + 4, 3, GOLD);
        } else {
            Disc(c, x + 16, y + 17, 10, WHITE);
            Line(c, x + 16, y + 17, x + 16, y + 9, BLACK);
            // The upright hand stays put and only the short one jumps, from lower right to lower
            // left.
            if (f)
                Line(c, x + 16, y + 17, x + 10, y + 21, BLACK);
            else
                Line(c, x + 16, y + 17, x + 22, y + 21, BLACK);
        }
        break;
    case SAMPLE_ITEM_BOMB:
        if (pass == 0) {
            Line(c, x + 20, y + 8, x + 24, y + 3, BROWN);
            Disc(c, x + 15, y + 18, 11, Grey(3));
        } else {
            Disc(c, x + 10, y + 13, 2, Grey(15));
            Disc(c, x + 25, y + 2, 2 - f, Rgb(5, 4, 0));
        }
        break;
    case SAMPLE_ITEM_SHOES:
        if (pass == 0) {
            Fill(c, x + 10, y + 6, 10, 18, Rgb(5, 1, 1));
            Oval(c, x + 3, y + 18, 22, 10, Rgb(5, 1, 1));
            Triangle(c, x + 20, y + 8, x + 31, y + 4 + f * 4, x + 24, y + 16, WHITE);
        } else {
            Fill(c, x + 4, y + 25, 20, 2, WHITE);
        }
        break;
    case SAMPLE_ITEM_CHEST:
        if (pass == 0) {
            // On the second frame the lid rises 3 dots and fills rows 5 to 12, leaving rows 13 and
            // 14 open above the box. When closed it reaches row 15, which the box then paints
            // over.
            Fill(c, x + 3, y + 8 - f * 3, 26, 8, Rgb(3, 1, 0));
            Fill(c, x + 3, y + 15, 26, 14, Rgb(4, 2, 0));
        } else {
            Fill(c, x + 3, y + 15, 26, 2, GOLD);
            Fill(c, x + 14, y + 13, 4, 6, GOLD);
            if (f) Star(c, x + 16, y + 5, 4, 2, GOLD);
        }
        break;
    case SAMPLE_ITEM_BELL:
        if (pass == 0) {
            Oval(c, x + 7 + f, y + 4, 18, 22, GOLD);
            Fill(c, x + 4 + f, y + 20, 24, 5, GOLD);
            Disc(c, x + 16 + f, y + 27, 3, Rgb(4, 3, 0));
        } else {
            Fill(c, x + 11 + f, y + 8, 3, 9, Rgb(5, 5, 3));
        }
        break;
    case SAMPLE_ITEM_CROWN:
        if (pass == 0) {
            Fill(c, x + 4, y + 16, 24, 11, GOLD);
            for (int i = 0; i < 3; ++i) Triangle(c, x + 4 + i * 9, y + 17, x + 14 + i * 9, y + 17, x + 8 + i * 9 + (i == 2), y + 4, GOLD);
        } else {
            Disc(c, x + 10, y + 21, 2, Rgb(5, 0, 1));
            Disc(c, x + 16, y + 21, 2, Rgb(0, 2, 5));
            Disc(c, x + 22, y + 21, 2, Rgb(0, 4, 1));
            if (f) Star(c, x + 27, y + 7, 4, 2, WHITE);
        }
        break;
    case SAMPLE_ITEM_SPRING: {
        // A coil between a red pad and a base; the second frame is pressed down.
        const int top = y + 4 + f * 6, turns = 4, base = y + 26;
        // Fits the turns between pad and base with whole-number division. Relaxed, the pad is at
        // row 4 and a turn is (26 - 4 - 4) / 4 = 4 rows; pressed, it is at row 10 and a turn is 12
        // / 4 = 3. The remainder of 2 in the first case is simply left as slack above the base.
        const int rise = (base - top - 4) / turns;
        if (pass == 0) {
            Fill(c, x + 5, top, 22, 4, Rgb(5, 1, 1));
            Fill(c, x + 3, base, 26, 4, Grey(6));
            for (int i = 0; i < turns; ++i) {
                const int y0 = top + 4 + i * rise;
                // Draws the zigzag twice, one row apart, to make the wire two dots thick.
                for (int t = 0; t < 2; ++t) {
                    Line(c, x + 8, y0 + t, x + 24, y0 + rise / 2 + t, Grey(14));
                    Line(c, x + 24, y0 + rise / 2 + t, x + 8, y0 + rise + t, Grey(14));
                }
            }
        } else {
            Fill(c, x + 6, top + 1, 20, 1, Rgb(5, 3, 3));
            Fill(c, x + 4, base + 1, 24, 1, Grey(12));
        }
        break;
    }
    }
}

// Like DrawItemCell, but for cells of 16 dots. Shots are drawn pointing left, with the tip or head
// near x and the tail to the right, and the frame is again 0 or 1.
void DrawShotCell(BmpImage& c, int x, int y, int kind, int frame, int pass) {
    const int f = frame;
    switch (kind) {
    case SAMPLE_SHOT_BULLET:
        if (pass == 0) Disc(c, x + 8, y + 8, 5, Rgb(5, 5, 0));
        else Fill(c, x + 5 + f, y + 5, 2, 2, WHITE);
        break;
    case SAMPLE_SHOT_FIREBALL:
        if (pass == 0) {
            // The two trailing discs swing in opposite directions between frames. They are drawn
            // from the tail forwards so that the larger head ends up on top.
            Disc(c, x + 13, y + 8 - f, 2, Rgb(5, 2, 0));
            Disc(c, x + 10, y + 8 + f, 3, Rgb(5, 2, 0));
            Disc(c, x + 6, y + 8, 5, Rgb(5, 1, 0));
        } else {
            Disc(c, x + 5, y + 8, 2 + f, Rgb(5, 5, 1));
        }
        break;
    case SAMPLE_SHOT_ARROW:
        if (pass == 0) {
            Fill(c, x + 3, y + 7, 12, 2, Rgb(3, 2, 1));
            Triangle(c, x, y + 8, x + 5, y + 4, x + 5, y + 12, Grey(16));
            Triangle(c, x + 12, y + 8, x + 15, y + 4 + f, x + 15, y + 12 - f, Rgb(5, 1, 1));
        }
        break;
    case SAMPLE_SHOT_ENERGY:
        if (pass == 0) Disc(c, x + 8, y + 8, 5 + f, Rgb(0, 4, 5));
        else Disc(c, x + 8, y + 8, 2, WHITE);
        break;
    case SAMPLE_SHOT_STAR:
        if (pass == 0) Star(c, x + 8, y + 8, 7, 3, Rgb(5, 5, 0));
        else Put(c, x + 8, y + 8 - f, WHITE);
        break;
    case SAMPLE_SHOT_ICE:
        if (pass == 0) {
            Triangle(c, x, y + 8, x + 8, y + 4, x + 8, y + 12, Rgb(3, 5, 5));
            Triangle(c, x + 15, y + 8, x + 8, y + 4, x + 8, y + 12, Rgb(2, 4, 5));
        } else {
            Line(c, x + 3, y + 8, x + 12, y + 8, f ? WHITE : Rgb(4, 5, 5));
        }
        break;
    case SAMPLE_SHOT_LASER:
        // The beam loses a row at the top and one at the bottom on the second frame, from rows 5
        // to 10 down to 6 to 9, so it pulses around the white core on rows 7 and 8.
        if (pass == 0) Fill(c, x, y + 5 + f, 16, 6 - 2 * f, Rgb(5, 0, 0));
        else Fill(c, x + 1, y + 7, 14, 2, WHITE);
        break;
    case SAMPLE_SHOT_BUBBLE:
        if (pass == 0) Disc(c, x + 8, y + 8, 6 - f, Rgb(2, 4, 5));
        else {
            // Hollows the bubble out with KEY after the outline. Both radii shrink together, 6 and
            // 4 on the first frame, 5 and 3 on the second, so the wall keeps its thickness.
            Disc(c, x + 8, y + 8, 4 - f, KEY);
            Fill(c, x + 5, y + 5, 2, 2, WHITE);
        }
        break;
    case SAMPLE_SHOT_LEAF:
        if (pass == 0) Oval(c, x + 1, y + 4 + f, 14, 8 - 2 * f, LEAF);
        else Line(c, x + 2, y + 8, x + 13, y + 8, Rgb(0, 2, 0));
        break;
    case SAMPLE_SHOT_GREEN_ORB:
    case SAMPLE_SHOT_RED_ORB:
    case SAMPLE_SHOT_PURPLE_ORB: {
        const uint8_t colour = kind == SAMPLE_SHOT_GREEN_ORB ? Rgb(0, 5, 1) : kind == SAMPLE_SHOT_RED_ORB ? Rgb(5, 0, 1) : Rgb(4, 0, 5);
        if (pass == 0) Disc(c, x + 8, y + 8, 6, colour);
        else Disc(c, x + 7 - f, y + 7, 2, Shade(colour, 2));
        break;
    }
    case SAMPLE_SHOT_SPARK:
        if (pass == 0) {
            // Alternates between a diagonal cross and an upright one, which makes the spark
            // twinkle as if turning.
            if (f) {
                Line(c, x + 2, y + 2, x + 13, y + 13, Rgb(5, 5, 2));
                Line(c, x + 13, y + 2, x + 2, y + 13, Rgb(5, 5, 2));
            } else {
                Fill(c, x + 7, y + 1, 2, 14, Rgb(5, 5, 2));
                Fill(c, x + 1, y + 7, 14, 2, Rgb(5, 5, 2));
            }
        } else {
            Fill(c, x + 7, y + 7, 2, 2, WHITE);
        }
        break;
    case SAMPLE_SHOT_BOMB:
        if (pass == 0) {
            Line(c, x + 10, y + 4, x + 13, y + 1, BROWN);
            Disc(c, x + 7, y + 9, 5, Grey(3));
        } else {
            Put(c, x + 13 + f, y + 1 - f, Rgb(5, 4, 0));
            Put(c, x + 5, y + 7, Grey(15));
        }
        break;
    case SAMPLE_SHOT_RING:
        if (pass == 0) Disc(c, x + 8, y + 8, 6, ORANGE);
        else Disc(c, x + 8, y + 8, 3 - f, KEY);
        break;
    }
}

void DrawMarkCell(BmpImage& c, int x, int y, int n, int pass) {
    // The mark sits at the top right of the cell, over a character's head.
    const int mx = x + 18, my = y + 1;
    // Symbols are complete after pass 0, their lettering included; just the numbers have a second
    // pass. A symbol's case therefore runs with pass 0 alone, and a detail placed there under pass
    // 1 would not appear.
    if (pass == 1 && n < SAMPLE_MARK_SYMBOLS) return;
    switch (n) {
    case SAMPLE_MARK_EXCLAIM:
    case SAMPLE_MARK_QUESTION:
        // The balloon covers columns 17 to 30 and rows 1 to 14 of the cell, which leaves a dot
        // free at the top and the right for the outline.
        Oval(c, mx - 1, my, 14, 14, WHITE);
        Text(c, mx + 4, my + 3, n == SAMPLE_MARK_EXCLAIM ? "!" : "?", 1, n == SAMPLE_MARK_EXCLAIM ? Rgb(5, 0, 0) : Rgb(0, 1, 5));
        break;
    case SAMPLE_MARK_HEART:
        Disc(c, mx + 3, my + 4, 3, Rgb(5, 0, 1));
        Disc(c, mx + 9, my + 4, 3, Rgb(5, 0, 1));
        Triangle(c, mx, my + 5, mx + 12, my + 5, mx + 6, my + 12, Rgb(5, 0, 1));
        break;
    case SAMPLE_MARK_STAR:
        Star(c, mx + 6, my + 7, 7, 3, Rgb(5, 5, 0));
        break;
    case SAMPLE_MARK_UP:
    case SAMPLE_MARK_DOWN:
    case SAMPLE_MARK_LEFT:
    case SAMPLE_MARK_RIGHT: {
        const uint8_t g = Rgb(0, 5, 1);
        if (n == SAMPLE_MARK_UP) Triangle(c, mx, my + 12, mx + 12, my + 12, mx + 6, my, g);
        if (n == SAMPLE_MARK_DOWN) Triangle(c, mx, my, mx + 12, my, mx + 6, my + 12, g);
        if (n == SAMPLE_MARK_LEFT) Triangle(c, mx + 12, my, mx + 12, my + 12, mx, my + 6, g);
        if (n == SAMPLE_MARK_RIGHT) Triangle(c, mx, my, mx, my + 12, mx + 12, my + 6, g);
        break;
    }
    case SAMPLE_MARK_SLEEP:
        Text(c, mx, my + 5, "Z", 1, Rgb(2, 4, 5));
        Text(c, mx + 6, my, "Z", 1, Rgb(2, 4, 5));
        break;
    case SAMPLE_MARK_SKULL:
        Disc(c, mx + 6, my + 5, 5, WHITE);
        Fill(c, mx + 3, my + 9, 7, 4, WHITE);
        Fill(c, mx + 3, my + 4, 2, 3, BLACK);
        Fill(c, mx + 8, my + 4, 2, 3, BLACK);
        break;
    case SAMPLE_MARK_CROWN:
        Fill(c, mx, my + 6, 13, 6, GOLD);
        for (int i = 0; i < 3; ++i) Triangle(c, mx + i * 5, my + 7, mx + 4 + i * 5, my + 7, mx + 2 + i * 5, my, GOLD);
        break;
    case SAMPLE_MARK_SWEAT:
        Triangle(c, mx + 6, my, mx + 2, my + 7, mx + 10, my + 7, Rgb(2, 4, 5));
        Disc(c, mx + 6, my + 8, 4, Rgb(2, 4, 5));
        break;
    case SAMPLE_MARK_ANGER:
        for (int i = 0; i < 4; ++i) {
            // Bit 0 of i picks the column and bit 1 the row, so the four small crosses stand 8
            // dots apart in a square.
            const int ax = mx + (i & 1) * 8, ay = my + (i >> 1) * 8;
            Fill(c, ax + 1, ay, 2, 5, Rgb(5, 0, 0));
            Fill(c, ax, ay + 1, 5, 2, Rgb(5, 0, 0));
        }
        break;
    case SAMPLE_MARK_NOTE:
        Fill(c, mx + 8, my, 2, 10, BLACK);
        Oval(c, mx + 3, my + 8, 7, 5, BLACK);
        Fill(c, mx + 8, my, 5, 2, BLACK);
        break;
    case SAMPLE_MARK_KEY:
        Disc(c, mx + 3, my + 6, 3, GOLD);
        Fill(c, mx + 5, my + 5, 8, 2, GOLD);
        Fill(c, mx + 10, my + 7, 2, 3, GOLD);
        break;
    // Any mark number without a symbol of its own is shown as that number on a badge. Here the
    // passes do differ: the badge is outlined, then the digits go on top without a rim.
    default: {
        const std::string number = std::to_string(n);
        // The badge grows leftwards from a fixed right edge at column 30, with 4 dots before the
        // text and 3 after. For a text 10 dots wide, w is 17, the badge covers columns 14 to 30
        // and the text starts at column 18.
        const int w = TextWidth(number, 1) + 7;
        if (pass == 0)
            Oval(c, x + CELL_DOTS - w - 1, my, w, 13, Rgb(0, 1, 4));
        else
            Text(c, x + CELL_DOTS - w + 3, my + 3, number, 1, WHITE);
        break;
    }
    }
}

}  // namespace

// Draws one character cell: the figure is built and outlined by itself, then laid over a backdrop
// chosen by the variant. Variant 0 has no backdrop, 1 has wings, and 2 or more a block.
void DrawChara(BmpImage& img, int x, int y, int look, int sheet, int frame, int variant) {
    const Theme t = SheetTheme(sheet);
    // The figure needs its own image because its black outline must follow its shape alone. Drawn
    // straight onto the wings or the block, it would merge with them before the outline step.
    BmpImage figure = Blank(CELL_DOTS, CELL_DOTS, KEY);
    Look(figure, look, t, frame, 0);
    OutlineShape(figure, 0, 0, CELL_DOTS, CELL_DOTS, BLACK);
    Look(figure, look, t, frame, 1);
    BmpImage c = Blank(CELL_DOTS, CELL_DOTS, KEY);
    int lift = 0;
    if (variant == 1) {
        // Wings on the back, flapping with the walk.
        if (frame & 1)
            Triangle(c, 18, 13, 31, 20, 24, 6, WHITE);
        else
            Triangle(c, 18, 13, 31, 1, 27, 17, WHITE);
        // The wings are outlined here, before the figure arrives, in grey rather than black so
        // that they stay behind it visually.
        OutlineShape(c, 0, 0, CELL_DOTS, CELL_DOTS, Grey(8));
        lift = 2;
    } else if (variant >= 2) {
        // A block character, floating or not: a block stands still in the air without wings.
        Fill(c, 0, 0, CELL_DOTS, CELL_DOTS, Grey(10));
        Bevel(c, 1, 1, CELL_DOTS - 2, CELL_DOTS - 2, Grey(17), Grey(4));
        Frame(c, 0, 0, CELL_DOTS, CELL_DOTS, BLACK);
    }
    // The lift raises a winged figure by 2 dots while the wings stay, so its top two rows fall
    // outside the cell and Copy has to cut them off. For wings or block to remain visible around
    // the figure, Copy also has to pass over the figure's KEY dots.
    Copy(c, 0, -lift, figure, 0, 0, CELL_DOTS, CELL_DOTS);
    Copy(img, x, y, c, 0, 0, CELL_DOTS, CELL_DOTS);
}

void DrawItem(BmpImage& img, int x, int y, int kind, int frame) {
    BmpImage c = Blank(CELL_DOTS, CELL_DOTS, KEY);
    // The three steps cannot be swapped: outlining must see the bare shapes, and the details must
    // come after it to stay clear of the black edge. The cell is private, so the outline cannot
    // touch an item already on the sheet.
    DrawItemCell(c, 0, 0, kind, frame, 0);
    OutlineShape(c, 0, 0, CELL_DOTS, CELL_DOTS, BLACK);
    DrawItemCell(c, 0, 0, kind, frame, 1);
    Copy(img, x, y, c, 0, 0, CELL_DOTS, CELL_DOTS);
}

BmpImage CharacterSheet(int sheet) {
    BmpImage img = Blank(SAMPLE_CHARA_COLUMNS * CELL_DOTS, PER_COLUMN * CELL_DOTS, KEY);
    for (int look = 0; look < SAMPLE_LOOK_KINDS; ++look) {
        // The row comes from the graphic number and not from the look itself, so the picture sits
        // where that number points. Two looks whose numbers agree modulo 15 on one sheet would be
        // drawn over each other. Columns count frames first, then variants: column 6 is frame 2 of
        // variant 1.
        const int row = SampleCharaGraphic(look, sheet) % PER_COLUMN;
        for (int col = 0; col < SAMPLE_CHARA_COLUMNS; ++col)
            DrawChara(img, col * CELL_DOTS, row * CELL_DOTS, look, sheet, col % 4, col / 4);
    }
    return img;
}

BmpImage BlockSheet() {
    // Column-major, 15 blocks a column; the second pair of columns repeats the first in other
    // colours, the fifth holds the floors.
    BmpImage img = Blank(5 * CELL_DOTS, PER_COLUMN * CELL_DOTS, KEY);
    for (int n = 0; n < SAMPLE_BLOCK_END; ++n) {
        const int x = n / PER_COLUMN * CELL_DOTS, y = n % PER_COLUMN * CELL_DOTS;
        // Numbers from SAMPLE_BLOCK_KINDS up to SAMPLE_BLOCK_SLOW reuse the drawing of the kind
        // SAMPLE_BLOCK_KINDS below them; numbers from SAMPLE_BLOCK_SLOW on have their own. The
        // sheet has 5 columns of 15, so SAMPLE_BLOCK_END may not pass 75.
        const bool recoloured = n >= SAMPLE_BLOCK_KINDS && n < SAMPLE_BLOCK_SLOW;
        DrawBlockCell(img, x, y, recoloured ? n - SAMPLE_BLOCK_KINDS : n);
        if (recoloured) Recolour(img, x, y, CELL_DOTS, CELL_DOTS, 1);
    }
    return img;
}

BmpImage ItemSheet() {
    // Item n: frames at ((n / 15) × 64 + frame × 32, (n mod 15) × 32); the second pair of columns
    // repeats the first in other colours, the third holds the items after them.
    BmpImage img = Blank(6 * CELL_DOTS, PER_COLUMN * CELL_DOTS, KEY);
    for (int n = 0; n < SAMPLE_ITEM_END; ++n) {
        // An item takes two cells side by side. Dividing first and doubling afterwards is
        // essential: item 17 gives 17 / 15 = 1, so x is 64 and y is 64, and its second frame is at
        // x 96.
        const int x = n / PER_COLUMN * 2 * CELL_DOTS, y = n % PER_COLUMN * CELL_DOTS;
        const bool recoloured = n >= SAMPLE_ITEM_KINDS && n < SAMPLE_ITEM_SPRING;
        for (int f = 0; f < 2; ++f) DrawItem(img, x + f * CELL_DOTS, y, recoloured ? n - SAMPLE_ITEM_KINDS : n, f);
        // Runs once both frames are on the sheet and covers them in a single call of double width,
        // so they get the same colours.
        if (recoloured) Recolour(img, x, y, 2 * CELL_DOTS, CELL_DOTS, 2);
    }
    return img;
}

// Shrinks the finished item sheet to half size instead of drawing again, so outlines and
// recoloured items carry over. The input must have ItemSheet's layout: frame 1 of item 17 is read
// at (96, 64) and written at (48, 32).
BmpImage ItemMiniSheet(const BmpImage& items) {
    // Item n at ((n / 15) × 32 + frame × 16, (n mod 15) × 16).
    BmpImage img = Blank(6 * SMALL, PER_COLUMN * SMALL, KEY);
    for (int n = 0; n < SAMPLE_ITEM_END; ++n)
        for (int f = 0; f < 2; ++f)
            CopyHalf(img, n / PER_COLUMN * 2 * SMALL + f * SMALL, n % PER_COLUMN * SMALL, items,
                     n / PER_COLUMN * 2 * CELL_DOTS + f * CELL_DOTS, n % PER_COLUMN * CELL_DOTS, CELL_DOTS, CELL_DOTS);
    return img;
}

BmpImage ShotSheet() {
    // Shot n: frames at ((n / 30) × 32 + frame × 16, (n mod 30) × 16).
    constexpr int ROWS = 30;
    BmpImage img = Blank(4 * SMALL, ROWS * SMALL, KEY);
    // Fills both pairs of columns, 60 shots, by cycling through the available kinds, so no number
    // is left without a picture even though there are fewer drawings.
    for (int n = 0; n < 2 * ROWS; ++n) {
        const int x = n / ROWS * 2 * SMALL, y = n % ROWS * SMALL;
        for (int f = 0; f < 2; ++f) {
            BmpImage c = Blank(SMALL, SMALL, KEY);
            DrawShotCell(c, 0, 0, n % SAMPLE_SHOT_KINDS, f, 0);
            // Shots are rimmed in dark grey, not in black like the characters and items.
            OutlineShape(c, 0, 0, SMALL, SMALL, Grey(4));
            DrawShotCell(c, 0, 0, n % SAMPLE_SHOT_KINDS, f, 1);
            Copy(img, x + f * SMALL, y, c, 0, 0, SMALL, SMALL);
        }
        // The first round of kinds keeps its colours. Later rounds alternate the last argument:
        // round 1 gives 1 + 2 % 2 = 1, round 2 gives 1 + 3 % 2 = 2, and round 3 is back at 1.
        if (n >= SAMPLE_SHOT_KINDS) Recolour(img, x, y, 2 * SMALL, SMALL, 1 + (n / SAMPLE_SHOT_KINDS + 1) % 2);
    }
    return img;
}

BmpImage MarkSheet() {
    // Mark n at ((n / 15) × 32, (n mod 15) × 32).
    BmpImage img = Blank(SAMPLE_MARK_COUNT / PER_COLUMN * CELL_DOTS, PER_COLUMN * CELL_DOTS, KEY);
    // The sheet's width above comes from a whole-number division, so SAMPLE_MARK_COUNT has to be a
    // multiple of 15; otherwise the marks of the last, partly filled column would lie beyond the
    // right edge.
    for (int n = 0; n < SAMPLE_MARK_COUNT; ++n) {
        BmpImage c = Blank(CELL_DOTS, CELL_DOTS, KEY);
        DrawMarkCell(c, 0, 0, n, 0);
        OutlineShape(c, 0, 0, CELL_DOTS, CELL_DOTS, BLACK);
        DrawMarkCell(c, 0, 0, n, 1);
        Copy(img, n / PER_COLUMN * CELL_DOTS, n % PER_COLUMN * CELL_DOTS, c, 0, 0, CELL_DOTS, CELL_DOTS);
    }
    return img;
}

}  // namespace res::sprites

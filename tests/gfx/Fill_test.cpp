// Fills, frames, numbers, the single-byte text sheet, circles and points on both back-ends.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Fill.h"
#include "gfx/Palette.h"
#include "support/BlitSurfaces.h"

using testsupport::BlitDisplay;
using testsupport::FillPixels;
using testsupport::MakeSurface;
using testsupport::ReadPixel;
using testsupport::ReadRow;
using testsupport::WritePixels;

namespace {

constexpr uint32_t kRedNumber = 5;

// Palette entry 5 is red; the device colour of a palette number per back-end.
void SetRedEntry() { PaletteEntries[kRedNumber] = {255, 0, 0, 0}; }

// Asked for anew on each display, since the same palette number stands for a different value in
// each back-end and depth. SetRedEntry has to run first.
uint32_t Red() { return PalNumToRGB(kRedNumber); }

// Columns of row y that hold value, as "first-last" ranges.
std::string Spans(DDSURFACEDATA* sd, int y, uint32_t value) {
    std::string s;
    const std::vector<uint32_t> row = ReadRow(sd, y);
    // The loop has no step of its own: x moves on by one over other values and jumps past the end
    // of each run. Both ends of a range are inclusive, so a lone pixel in column 1 reads "1-1",
    // and a row without the value gives an empty string.
    for (size_t x = 0; x < row.size();) {
        if (row[x] != value) {
            ++x;
            continue;
        }
        size_t end = x;
        while (end + 1 < row.size() && row[end + 1] == value) ++end;
        s += (s.empty() ? "" : ",") + std::to_string(x) + "-" + std::to_string(end);
        x = end + 1;
    }
    return s;
}

struct Mode {
    int direct3d, bpp;
};
const Mode kModes[] = {{1, 32}, {1, 16}, {0, 8}, {0, 16}, {0, 24}, {0, 32}};

}  // namespace

TEST(Fill, RectanglesAreCutAtTheSurfaceEdges) {
    for (const Mode& m : kModes) {
        BlitDisplay display(m.direct3d, m.bpp);
        ASSERT_TRUE(display.Started()) << m.bpp;
        SetRedEntry();
        FillPixels(&BackBuffer, 0);
        // Each rectangle has its own row, so every cut can be read separately. Here columns -10 to
        // 39 leave 0 to 39: the part outside is cut from the width and not shifted in.
        DDFillRect(&BackBuffer, -10, 0, 50, 1, kRedNumber);
        DDFillRect(&BackBuffer, -10, 1, 700, 1, kRedNumber);
        DDFillRect(&BackBuffer, 630, 2, 20, 1, kRedNumber);
        DDFillRect(&BackBuffer, 0, -5, 3, 6, kRedNumber);  // only row 0 of it is on the surface
        const uint32_t red = testsupport::StoredArgb(Red());
        // In Direct3D the pixels are compared with the colour as the surface stores it, in
        // DirectDraw directly with the device value of the palette number.
        const uint32_t expected = m.direct3d ? red : Red();
        EXPECT_EQ(Spans(&BackBuffer, 0, expected), "0-39") << m.direct3d << m.bpp;
        EXPECT_EQ(Spans(&BackBuffer, 1, expected), "0-639") << m.direct3d << m.bpp;
        EXPECT_EQ(Spans(&BackBuffer, 2, expected), "630-639") << m.direct3d << m.bpp;
        EXPECT_EQ(Spans(&BackBuffer, 479, expected), "") << m.direct3d << m.bpp;
    }
}

TEST(Fill, PaletteZeroInDirect3DLeavesTheBackBufferAndClearsKeyedTextures) {
    for (int bpp : {32, 16}) {
        BlitDisplay display(1, bpp);
        ASSERT_TRUE(display.Started());
        FillPixels(&BackBuffer, 0xFF848484u);
        // Palette number 0 does nothing to the back buffer in Direct3D, so the grey stays. On the
        // keyed surfaces below the same call writes 0, which is fully transparent.
        DDClear(&BackBuffer, 0);
        EXPECT_EQ(ReadPixel(&BackBuffer, 5, 5), 0xFF848484u) << bpp;
        DDSURFACEDATA keyed, system;
        ASSERT_TRUE(MakeSurface(&keyed, 4, 4, 1));
        ASSERT_TRUE(MakeSurface(&system, 4, 4, 1, DTMEMORYTYPE_SYSTEM));
        for (DDSURFACEDATA* sd : {&keyed, &system}) {
            FillPixels(sd, 0xFF848484u);
            DDClear(sd, 0);
            EXPECT_EQ(ReadPixel(sd, 3, 3), 0u) << bpp;
        }
        // A translucent device colour is blended on render targets, written on the others.
        FillPixels(&keyed, 0xFF0000FFu);
        FillPixels(&system, 0xFF0000FFu);
        DDFillRectColor(&keyed, 0, 0, 1, 1, 0x80FF0000u);
        DDFillRectColor(&system, 0, 0, 1, 1, 0x80FF0000u);
        // Alpha is blended like the colours. Over opaque blue, 128 · 128 / 255 + 255 · 127 / 255
        // is about 191 = 0xBF, red becomes 0x80 and blue keeps 0x7F.
        EXPECT_EQ(ReadPixel(&keyed, 0, 0), testsupport::StoredArgb(0xBF80007Fu)) << bpp;
        // Written channel by channel: alpha 128 · 1 / 255 is 0 in the one-bit alpha of 16 bits.
        EXPECT_EQ(ReadPixel(&system, 0, 0), bpp == 32 ? 0x80FF0000u : 0x00FF0000u) << bpp;
        DDReleaseSurface(&keyed);
        DDReleaseSurface(&system);
    }
}

TEST(Fill, FramesDrawFourSidesInside) {
    for (const Mode& m : kModes) {
        BlitDisplay display(m.direct3d, m.bpp);
        ASSERT_TRUE(display.Started());
        SetRedEntry();
        const uint32_t red = m.direct3d ? testsupport::StoredArgb(Red()) : Red();
        FillPixels(&BackBuffer, 0);
        // The frame lies inside its rectangle: columns 1 to 6 and rows 1 to 5, with row 6 already
        // outside.
        DDFrameRect(&BackBuffer, 1, 1, 6, 5, 1, kRedNumber);
        // Drawing a frame must not leave rectangle batching switched on for whatever is drawn
        // next.
        EXPECT_FALSE(DDRectBatchOn());
        EXPECT_EQ(Spans(&BackBuffer, 1, red), "1-6");
        EXPECT_EQ(Spans(&BackBuffer, 3, red), "1-1,6-6");
        EXPECT_EQ(Spans(&BackBuffer, 5, red), "1-6");
        EXPECT_EQ(Spans(&BackBuffer, 6, red), "");
        // The outset frame lies around its rectangle instead. Two pixels on each side of columns
        // 20 and 21 make 18 to 23, and the inside stays free.
        DDFrameRectOutset(&BackBuffer, 20, 20, 2, 2, 2, kRedNumber);
        EXPECT_EQ(Spans(&BackBuffer, 18, red), "18-23");
        EXPECT_EQ(Spans(&BackBuffer, 20, red), "18-19,22-23");
    }
}

TEST(Fill, NumbersFromADigitSheet) {
    struct Case {
        int number, minDigits, centre;
        const char* row;  // digit of each 2-pixel cell, '.' for none
    };
    // The minimum count reserves cells but prints no leading zeros: 7 in three cells lands in the
    // third, pixels 4 and 5, or in the middle one when centred. A zero within a number is drawn,
    // as 305 shows, and a negative number comes out as 0.
    const Case kCases[] = {
        {7, 3, 0, "....77......"},
        {7, 3, 1, "..77........"},
        {305, 1, 0, "330055......"},
        {-4, 2, 0, "..00........"},  // no minus sign on the sheet
    };
    for (int direct3d : {1, 0}) {
        BlitDisplay display(direct3d, 32);
        ASSERT_TRUE(display.Started());
        // Ten 2×1 cells; digit d has the value 0xFF000010 + d.
        DDSURFACEDATA sheet, dst;
        ASSERT_TRUE(MakeSurface(&sheet, 20, 1, 1));
        ASSERT_TRUE(MakeSurface(&dst, 12, 1, 0));
        std::vector<uint32_t> cells;
        for (int d = 0; d < 10; ++d) cells.insert(cells.end(), 2, 0xFF000010u + d);
        WritePixels(&sheet, 20, 1, cells);
        for (const Case& c : kCases) {
            FillPixels(&dst, 0xFF000000u);
            DDDrawNumber(&dst, 0, 0, 2, 1, &sheet, 0, 0, 1, c.number, c.minDigits, c.centre);
            std::string row;
            // The low four bits of a pixel are the digit it came from. Digit 0 is 0xFF000010, so
            // it cannot be mistaken for the background.
            for (uint32_t p : ReadRow(&dst, 0)) row += p == 0xFF000000u ? '.' : static_cast<char>('0' + (p & 0xF));
            EXPECT_EQ(row, c.row) << direct3d << " " << c.number;
        }
        DDReleaseSurface(&sheet);
        DDReleaseSurface(&dst);
    }
}

TEST(Fill, AsciiTextTakesCellsFromTheCharacterSheet) {
    for (int direct3d : {1, 0}) {
        BlitDisplay display(direct3d, 32);
        ASSERT_TRUE(display.Started());
        // A 16×10 sheet of 1×1 cells: cell (column, row) holds 0xFF00CCRR.
        DDSURFACEDATA sheet;
        ASSERT_TRUE(MakeSurface(&sheet, 16, 10, 1));
        std::vector<uint32_t> cells;
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 16; ++c) cells.push_back(0xFF000000u | c << 8 | r);
        WritePixels(&sheet, 16, 10, cells);
        FillPixels(&BackBuffer, 0xFF00FFFFu);
        // Gives the value written into the sheet above, so a pixel on the screen names the cell it
        // came from. The low half of a character code is the column and the high half leads to the
        // row: 'A' is 0x41, column 1 and row 4.
        auto cell = [](int c, int r) { return 0xFF000000u | c << 8 | r; };
        DDDrawAsciiText(&BackBuffer, 10, 20, 1, 1, &sheet, "A\nB\xB1\xC0");
        EXPECT_EQ(ReadPixel(&BackBuffer, 10, 20), cell(1, 4));  // 'A'
        EXPECT_EQ(ReadPixel(&BackBuffer, 10, 21), cell(2, 4));  // 'B' one line down, back at x
        EXPECT_EQ(ReadPixel(&BackBuffer, 11, 21), cell(1, 1));  // 0xB1: row 11 − 10
        EXPECT_EQ(ReadPixel(&BackBuffer, 12, 21), cell(0, 8));  // 0xC0: row 12 − 4
        // The formatted text goes through the same sheet: "42" is 0x34 and 0x32, so columns 4 and
        // 2 of row 3.
        DDDrawAsciiTextF(&BackBuffer, 0, 30, 1, 1, &sheet, "%d", 42);
        EXPECT_EQ(ReadPixel(&BackBuffer, 0, 30), cell(4, 3));
        EXPECT_EQ(ReadPixel(&BackBuffer, 1, 30), cell(2, 3));
        DDReleaseSurface(&sheet);
    }
}

TEST(Fill, CirclesAndPoints) {
    for (const Mode& m : kModes) {
        BlitDisplay display(m.direct3d, m.bpp);
        ASSERT_TRUE(display.Started());
        SetRedEntry();
        const uint32_t red = m.direct3d ? testsupport::StoredArgb(Red()) : Red();
        FillPixels(&BackBuffer, 0);
        DDCircle(&BackBuffer, 10, 10, 1, kRedNumber);
        std::set<std::pair<int, int>> points;
        // The window reaches two pixels beyond the circle on each side, so stray points near it
        // would turn up in the set too. Radius 1 gives just the four direct neighbours, without
        // the centre.
        for (int y = 7; y <= 13; ++y)
            for (int x = 7; x <= 13; ++x)
                if (ReadPixel(&BackBuffer, x, y) == red) points.insert({x, y});
        const std::set<std::pair<int, int>> expected = {{10, 9}, {10, 11}, {9, 10}, {11, 10}};
        EXPECT_EQ(points, expected) << m.direct3d << m.bpp;
        DDCircle(&BackBuffer, 0, 0, 3, kRedNumber);  // partly outside: clipped, no crash
        // Radius 0 draws nothing, not even the centre point.
        DDCircle(&BackBuffer, 50, 50, 0, kRedNumber);
        EXPECT_NE(ReadPixel(&BackBuffer, 50, 50), red);
        // A point outside the surface is dropped, while (639, 479) is the last valid one and must
        // be drawn.
        DDPutPixel(&BackBuffer, -1, 0, kRedNumber);
        DDPutPixel(&BackBuffer, 639, 479, kRedNumber);
        EXPECT_EQ(ReadPixel(&BackBuffer, 639, 479), red);
        EXPECT_NE(ReadPixel(&BackBuffer, 0, 479), red);
        EXPECT_TRUE(DDIsFullScreenBackBuffer(&BackBuffer) == false);
    }
}

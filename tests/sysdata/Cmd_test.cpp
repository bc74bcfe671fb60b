/*
 * Checks how a menu is counted, mapped, measured and drawn when some of its entries are disabled.
 * A small builder makes the entry lists, and the static and free functions are asked for counts,
 * entry numbers, widths and left edges worked out by hand. The last test draws on a real 32-bit
 * back buffer and finds the painted box by comparing pixels with an untouched one.
 */
#include "sysdata/Cmd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "gfx/Display.h"
#include "gfx/Fill.h"
#include "gfx/Font.h"
#include "gfx/Palette.h"
#include "gfx/Surface.h"
#include "sysdata/SystemData.h"
#include "tests/support/BlitSurfaces.h"

namespace {

// Each pair is the enable flag and the label, so a disabled entry keeps its index in the list.
CheckedVector<cCmd> Menu(std::initializer_list<std::pair<int, const char*>> entries) {
    CheckedVector<cCmd> menu;
    for (const auto& [enable, label] : entries) {
        cCmd c;
        c.m_bEnable = enable;
        c.m_strLabel = label;
        menu.push_back(c);
    }
    return menu;
}

TEST(Cmd, NewEntryIsEnabledAndEmpty) {
    cCmd c;
    EXPECT_EQ(c.m_bEnable, 1);
    EXPECT_EQ(c.m_strLabel, "");
}

TEST(Cmd, RowsMapToTheEnabledEntries) {
    // A title menu without "new game" and "challenge".
    CheckedVector<cCmd> title = Menu({{0, "はじめから"}, {1, "つづきから"}, {0, "チャレンジ"}, {1, "フリー"},
                                      {1, "リプレイ"}, {1, "オプション"}, {1, "しゅうりょう"}});
    EXPECT_EQ(cCmd::CountEnabled(title), 5);
    // The enabled entries are 1, 3, 4, 5 and 6, so row 1 gives entry 3. Rows 5 and -1 lie outside
    // the five rows and give 0, which is also the index of a real entry.
    const int kRowToEntry[][2] = {{0, 1}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 0}, {-1, 0}};
    for (const auto& [row, entry] : kRowToEntry) EXPECT_EQ(cCmd::GetCmdNum(row, title), entry) << row;
}

TEST(Cmd, MenuIsCentredOnItsWidestEnabledLabel) {
    // Two double-byte characters are as wide as "SE".
    EXPECT_EQ(CmdMenuWidthChars(Menu({{1, "SE"}})), 2);
    EXPECT_EQ(CmdMenuWidthChars(Menu({{1, "音量"}})), 2);
    CheckedVector<cCmd> pause = Menu({{1, "しゅうりょう"}, {1, "つづける"}, {0, "リプレイの選択へ"}, {0, "マップへ戻る"}});
    // The widest enabled label has 6 characters; the disabled one of 8 does not count.
    EXPECT_EQ(CmdMenuWidthChars(pause), 6);
    // One column is added to the 6: 7 * 16 = 112 dots, half of it left of 320, so the menu starts
    // at 264. With nothing enabled not even that column is added and the centre comes back.
    EXPECT_EQ(CmdMenuLeft(320, pause), 320 - 7 * 16 / 2);
    EXPECT_EQ(CmdMenuLeft(320, Menu({{0, "隠し"}})), 320);
    EXPECT_EQ(CmdMenuLeft(320, CheckedVector<cCmd>()), 320);
}

TEST(Cmd, TextMenuOfTheMissPrompt) {
    TextMenuLayout layout = LayoutTextMenu(26, 2, 1);
    // The longer line has a leading blank and 6 characters, which makes 7 columns.
    EXPECT_EQ(layout.nWidth, 7 * 16);
    EXPECT_EQ(layout.nHeight, 2 * 16);
    EXPECT_EQ(layout.text, " リトライ\n マップへ戻る\n");
    EXPECT_EQ(MenuTextLeft(320, 26, 2, 1), 320 - 7 * 16 / 2);
    EXPECT_EQ(MenuTextLeft(304, 16, 1, 0), 304 - 23 * 16 / 2);
    EXPECT_EQ(LayoutTextMenu(26, 0, 1).nWidth, 0);
}

}  // namespace

// A 32-bit DirectDraw screen and the menu font over a solid frame picture: the menu covers its
// box, one column more than its longest enabled label, and nothing else.
TEST(CmdMenuDrawing, WindowCoversTheEnabledRowsOnly) {
    BuildFontTable();
    ASSERT_TRUE(DDInit(0, nullptr, 640, 480, 32, 0, 1, 1, 60, 0, nullptr, nullptr, 0));
    PaletteEntries[241] = {255, 255, 255, 0};
    PaletteEntries[240] = {255, 0, 0, 0};
    PaletteEntries[13] = {40, 60, 90, 0};
    std::memcpy(PaletteBackup, PaletteEntries, sizeof(PaletteEntries));
    DDSURFACEDATA frame{};
    InitSurfaceData(&frame);
    DDCreateSurface(&frame, 640, 480, 1, DDMEMORY_SYSTEM, DTMEMORYTYPE_VIDEO_RT, 0, 0);
    DDFillRect(&frame, 0, 0, 640, 480, 13);
    const FONTTABLE& t = FontTable[1];
    Fonts[1].Create(t.szFace, t.nWidth, t.nHeight, t.nPitch, t.nLinePitch, t.nPalNum, t.bShadow, &frame,
                    t.nFrameThickness, t.nFramePalNum, nullptr, 0);
    DDFillRect(&BackBuffer, 0, 0, 640, 480, 0);
    // The reference is read back from the cleared buffer, so the checks do not depend on how the
    // screen stores a colour.
    const uint32_t blank = testsupport::ReadPixel(&BackBuffer, 0, 0);

    DrawCmdMenu(&BackBuffer, 100, 100, Menu({{0, "ABCDEFGH"}}));
    for (int y = 0; y < 480; y += 4) {
        for (int x = 0; x < 640; x += 4) {
            ASSERT_EQ(testsupport::ReadPixel(&BackBuffer, x, y), blank);
        }
    }

    // Two enabled labels of at most two characters: 3 columns by 2 rows of 16 dots, the border
    // within one cell around them; the disabled long label does not widen it.
    DrawCmdMenu(&BackBuffer, 100, 100, Menu({{1, "AB"}, {0, "ABCDEFGH"}, {1, "あ"}}));
    // The box starts inside out, so the first painted pixel sets all four sides. If nothing is
    // painted, right stays -1 and the checks below fail.
    int left = 640, right = -1, top = 480, bottom = -1;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (testsupport::ReadPixel(&BackBuffer, x, y) == blank) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // 3 columns of 16 dots cover x 100 to 147, and 2 rows cover y 100 to 131. Paint must reach
    // these edges and may pass them by at most one cell.
    EXPECT_LE(left, 100);
    EXPECT_GE(left, 100 - MENU_CELL);
    EXPECT_GE(right, 147);
    EXPECT_LT(right, 148 + MENU_CELL);
    EXPECT_LE(top, 100);
    EXPECT_GE(top, 100 - MENU_CELL);
    EXPECT_GE(bottom, 131);
    EXPECT_LT(bottom, 132 + MENU_CELL);
    Fonts[1].Release();
    DDReleaseSD(&frame);
    DDEnd();
}

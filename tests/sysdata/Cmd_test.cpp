#include "sysdata/Cmd.h"

#include <gtest/gtest.h>

#include "sysdata/SystemData.h"

namespace {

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
    const int kRowToEntry[][2] = {{0, 1}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 0}, {-1, 0}};
    for (const auto& [row, entry] : kRowToEntry) EXPECT_EQ(cCmd::GetCmdNum(row, title), entry) << row;
}

TEST(Cmd, MenuIsCentredOnItsWidestEnabledLabel) {
    // Two double-byte characters are as wide as "SE".
    EXPECT_EQ(CmdMenuWidthChars(Menu({{1, "SE"}})), 2);
    EXPECT_EQ(CmdMenuWidthChars(Menu({{1, "音量"}})), 2);
    CheckedVector<cCmd> pause = Menu({{1, "しゅうりょう"}, {1, "つづける"}, {0, "リプレイの選択へ"}, {0, "マップへ戻る"}});
    EXPECT_EQ(CmdMenuWidthChars(pause), 6);
    EXPECT_EQ(CmdMenuLeft(320, pause), 320 - 7 * 16 / 2);
    EXPECT_EQ(CmdMenuLeft(320, Menu({{0, "隠し"}})), 320);
    EXPECT_EQ(CmdMenuLeft(320, CheckedVector<cCmd>()), 320);
}

TEST(Cmd, TextMenuOfTheMissPrompt) {
    TextMenuLayout layout = LayoutTextMenu(26, 2, 1);
    EXPECT_EQ(layout.nWidth, 7 * 16);
    EXPECT_EQ(layout.nHeight, 2 * 16);
    EXPECT_EQ(layout.text, " リトライ\n マップへ戻る\n");
    EXPECT_EQ(MenuTextLeft(320, 26, 2, 1), 320 - 7 * 16 / 2);
    EXPECT_EQ(MenuTextLeft(304, 16, 1, 0), 304 - 23 * 16 / 2);
    EXPECT_EQ(LayoutTextMenu(26, 0, 1).nWidth, 0);
}

}  // namespace

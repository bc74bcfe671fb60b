// File-name rules of the file dialogs and the shell helpers.
#include "DialogTestEnv.h"
#include "app/FileDialog.h"

namespace {

TEST(FileDialogNames, PatternsAndPlainNames) {
    EXPECT_TRUE(MatchFilePattern("a.lvd7_1010", "*.lvd7_*"));
    EXPECT_TRUE(MatchFilePattern("A.LVD7_1010", "*.lvd7_*"));
    EXPECT_FALSE(MatchFilePattern("a.rcd7_1010", "*.lvd7_*"));
    EXPECT_FALSE(MatchFilePattern("a.lvd7", "*.lvd7_*"));
    EXPECT_TRUE(MatchFilePattern("x.rcd7_1010", "*.rcd7_1010"));
    EXPECT_TRUE(IsPlainFileName("\x8b\x4c\x98\x5e"));   // a kanji pair
    EXPECT_TRUE(IsPlainFileName("\x95\x5c.txt"));       // its trail byte is a backslash
    for (const char* bad : {"", ".", "..", "a\\b", "../x", "a/b", "c:x", "a*", "a?"})
        EXPECT_FALSE(IsPlainFileName(bad)) << bad;
}

using ShellHelpers = DialogTest;

TEST_F(ShellHelpers, ShowInExplorerOpensTheFolderWithAnArgumentVector) {
    m_folder.MakeFolder(U8(u8"user_data/rcd7"));
    std::vector<std::string> seen;
    platform::SetSpawnForTest([&](const std::vector<std::string>& argv) { return seen = argv, true; });
    ShowInExplorer("user_data\\rcd7\\a; rm -rf x.rcd7_1010", nullptr);
    platform::SetSpawnForTest(nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "xdg-open");
    EXPECT_EQ(seen[1], m_folder.Path() + "/user_data/rcd7");
}

TEST_F(ShellHelpers, ConfirmQuitInBothLanguages) {
    m_boxAnswer = IDYES;
    EXPECT_EQ(ConfirmQuit(nullptr, 0), 1);
    m_boxAnswer = IDNO;
    EXPECT_EQ(ConfirmQuit(nullptr, 1), 0);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0], U8(u8"終了しますか？\n"));
    EXPECT_EQ(m_boxes[1], "Would you like to quit?\n");
}

}  // namespace

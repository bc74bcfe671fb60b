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

TEST_F(ShellHelpers, ShowInExplorerSelectsTheFileOrOpensItsFolder) {
    m_folder.MakeFolder(U8(u8"user_data/rcd7"));
    const std::string folder = m_folder.Path() + "/user_data/rcd7";
    const std::vector<std::string> selectStart = {
        "dbus-send", "--session", "--print-reply", "--reply-timeout=5000", "--dest=org.freedesktop.FileManager1",
        "--type=method_call", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems"};
    // The scratch folder's own name is plain: letters, digits, '-', '_', '.' and '/'.
    ASSERT_EQ(folder.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_./"),
              std::string::npos);
    const std::string folderUri = "file://" + folder;
    struct Case {
        const char* name;
        std::string path;            // Shift-JIS project path
        bool managerAnswers;         // the file-manager service takes the request
        std::string selected;        // the file URI asked for, empty when none
        bool folderOpened;
    };
    const Case kCases[] = {
        {"the file manager selects the file", "user_data\\rcd7\\a.rcd7_1010", true, folderUri + "/a.rcd7_1010",
         false},
        {"no file manager answers: the folder opens", "user_data\\rcd7\\a.rcd7_1010", false,
         folderUri + "/a.rcd7_1010", true},
        // Shell and message syntax in a name stays inside the one argument.
        {"a name with separators", "user_data\\rcd7\\a; rm -rf x,y 'z'.rcd7_1010", true,
         folderUri + "/a%3B%20rm%20-rf%20x%2Cy%20%27z%27.rcd7_1010", false},
        {"a Japanese name", Sjis(U8(u8"user_data\\rcd7\\表.rcd7_1010")), true, folderUri + "/%E8%A1%A8.rcd7_1010", false},
        {"a folder only", "user_data\\rcd7\\", true, "", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<std::string>> runs;
        platform::SetSpawnForTest([&](const std::vector<std::string>& argv) {
            runs.push_back(argv);
            return argv[0] == "xdg-open" || c.managerAnswers;
        });
        ShowInExplorer(c.path, nullptr);
        platform::SetSpawnForTest(nullptr);
        size_t next = 0;
        if (!c.selected.empty()) {
            ASSERT_GT(runs.size(), next);
            std::vector<std::string> expect = selectStart;
            expect.push_back("array:string:" + c.selected);
            expect.push_back("string:");
            EXPECT_EQ(runs[next++], expect);
        }
        if (c.folderOpened) {
            ASSERT_GT(runs.size(), next);
            EXPECT_EQ(runs[next++], (std::vector<std::string>{"xdg-open", folder}));
        }
        EXPECT_EQ(runs.size(), next);
    }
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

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

using FileDialogs = DialogTest;

TEST_F(FileDialogs, MultiSelectGivesTheFolderAndEveryMarkedFile) {
    for (const char* name : {"a.rcd7_1", "b.rcd7_1", "c.rcd7_1"}) m_folder.WriteFile(std::string("user_data/rcd7/") + name, "x");
    struct Case {
        const char* name;
        int multiSelect;
        const char* script;
        std::string path;                 // what the path holds afterwards
        std::vector<std::string> added;  // what the list gains
    };
    const Case kCases[] = {
        {"two marked files", 1, "dialog\npick a.rcd7_1\nadd c.rcd7_1\nclick 1\n", "user_data\\rcd7",
         {"user_data\\rcd7\\a.rcd7_1", "user_data\\rcd7\\c.rcd7_1"}},
        {"marks are kept in list order", 1, "dialog\npick c.rcd7_1\nadd b.rcd7_1\nadd a.rcd7_1\nclick 1\n",
         "user_data\\rcd7",
         {"user_data\\rcd7\\a.rcd7_1", "user_data\\rcd7\\b.rcd7_1", "user_data\\rcd7\\c.rcd7_1"}},
        {"a second Ctrl-click takes the mark off", 1, "dialog\npick a.rcd7_1\nadd c.rcd7_1\nadd a.rcd7_1\nclick 1\n",
         "user_data\\rcd7\\a.rcd7_1", {"user_data\\rcd7\\a.rcd7_1"}},
        {"a plain click marks one file only", 1, "dialog\nadd a.rcd7_1\npick b.rcd7_1\nclick 1\n",
         "user_data\\rcd7\\b.rcd7_1", {"user_data\\rcd7\\b.rcd7_1"}},
        {"without multi-select one file is chosen", 0, "dialog\npick a.rcd7_1\nadd c.rcd7_1\nclick 1\n",
         "user_data\\rcd7\\c.rcd7_1", {"user_data\\rcd7\\c.rcd7_1"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Script(c.script);
        std::string path;
        std::vector<std::string> list = {"kept"};
        ASSERT_EQ(OpenFileDialog(nullptr, path, "user_data\\rcd7\\", "open", FileFilter{"Replay", "*.rcd7_*"},
                                 "rcd7_*", c.multiSelect, &list),
                  1);
        EXPECT_EQ(path, c.path);
        std::vector<std::string> expect = {"kept"};
        expect.insert(expect.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(list, expect);
    }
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

// File-name rules of the file dialogs and the shell helpers.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "DialogTestEnv.h"
#include "app/FileDialog.h"

namespace {

TEST(FileDialogNames, PatternsAndPlainNames) {
    EXPECT_TRUE(MatchFilePattern("a.lvd7_1010", "*.lvd7_*"));
    EXPECT_TRUE(MatchFilePattern("A.LVD7_1010", "*.lvd7_*"));
    EXPECT_FALSE(MatchFilePattern("a.rcd7_1010", "*.lvd7_*"));
    EXPECT_FALSE(MatchFilePattern("a.lvd7", "*.lvd7_*"));
    EXPECT_TRUE(MatchFilePattern("x.rcd7_1010", "*.rcd7_1010"));
    // Folders are parted with either slash, "." and ".." go where they say.
    for (const char* good : {"\x8b\x4c\x98\x5e",  // a kanji pair
                             "\x95\x5c.txt",        // its trail byte is a backslash
                             "a\\b", "../x", "a/b", ".", "..", "\\tmp\\x", "/tmp/x"})
        EXPECT_TRUE(IsUsableTypedPath(good)) << good;
    for (const char* bad : {"", "c:x", "a*", "a?", "a\"b", "a<b", "a|b", "a\tb"})
        EXPECT_FALSE(IsUsableTypedPath(bad)) << bad;
}

class FileDialogs : public DialogTest {
protected:
    // The stage browser (open) or the replay browser (save, its proposal "proposal" kept) as the
    // game asks for them, answered by the steps after "dialog": the path chosen, empty when cancelled.
    std::string Browse(bool save, const std::string& steps) {
        m_boxes.clear();
        Script("dialog\n" + steps);
        std::string path = "proposal";
        const int chosen =
            save ? SaveFileDialog(nullptr, path, "user_data\\rcd7\\", "save", FileFilter{"Replay", "*.rcd7_1010"},
                                  "rcd7_1010", 1)
                 : OpenFileDialog(nullptr, path, "data\\lvd7\\", "open", FileFilter{"Stage", "*.lvd7_*"}, "lvd7_*", 0,
                                  nullptr);
        return chosen ? path : "";
    }
};

TEST_F(FileDialogs, MultiSelectGivesTheFolderAndEveryMarkedFile) {
    for (const char* name : {"a.rcd7_1", "b.rcd7_1", "c.rcd7_1"})
        m_folder.WriteFile(std::string("user_data/rcd7/") + name, name);
    // In the game folder itself, which [..] leads to.
    for (const char* name : {"top1.rcd7_1", "top2.rcd7_1"}) m_folder.WriteFile(name, name);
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
        // The game folder is shown as ".\\", and its files are named from there.
        {"files marked in the game folder", 1,
         "dialog\nopen [..]\nopen [..]\npick top1.rcd7_1\nadd top2.rcd7_1\nclick 1\n", ".",
         {".\\top1.rcd7_1", ".\\top2.rcd7_1"}},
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
        // Each name leads to the file marked.
        for (size_t i = 1; i < list.size(); ++i) {
            std::string name = list[i].substr(list[i].rfind('\\') + 1);
            std::ifstream file(platform::ResolveProjectPath(list[i]));
            std::string contents((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            EXPECT_EQ(contents, name) << list[i];
        }
    }
}

// The browser is not held in its first folder: its [..] row and a typed path (from the folder
// shown, or from the top; either slash) reach any folder, and the chosen file is named where it is,
// relative while it lies in the game folder. Here the game folder is "game" in the scratch folder,
// beside "outside".
TEST_F(FileDialogs, TheBrowserReachesFilesOutsideItsFirstFolder) {
    m_folder.WriteFile("game/data/lvd7/s.lvd7_1010", "s");
    m_folder.WriteFile("game/data/extra/e.lvd7_1010", "e");
    m_folder.MakeFolder("game/user_data/rcd7");
    for (char c = 'a'; c <= 't'; ++c) m_folder.WriteFile(std::string("game/data/lvd7/z") + c + ".lvd7_1010", "z");
    m_folder.WriteFile("outside/o.lvd7_1010", "o");
    m_folder.WriteFile("outside/old.rcd7_1010", "old");
    const std::string top = std::filesystem::canonical(m_folder.Path()).string();
    std::string outside = top + "/outside", outsideSjis = outside;
    std::replace(outsideSjis.begin(), outsideSjis.end(), '/', '\\');
    std::filesystem::current_path(top + "/game");
    struct Case {
        const char* name;
        bool save;
        std::string steps;   // after "dialog"
        std::string chosen;  // empty: cancelled
        size_t boxes;
    };
    const std::string typed = "click 1152\ntext ";
    const Case kCases[] = {
        {"[..] leads beside the first folder", false, "open [..]\nopen [extra]\nopen e.lvd7_1010\n",
         "data\\extra\\e.lvd7_1010", 0},
        {"[..] leads out of the game folder", false, "open [..]\nopen [..]\nopen [..]\nopen [outside]\nopen o.lvd7_1010\n",
         outsideSjis + "\\o.lvd7_1010", 0},
        {"a row below the list's view", false, "open zt.lvd7_1010\n", "data\\lvd7\\zt.lvd7_1010", 0},
        {"a relative path back into the first folder", false, typed + "..\\lvd7\\s.lvd7_1010\nkey Return\n",
         "data\\lvd7\\s.lvd7_1010", 0},
        {"a relative path with slashes", false, typed + "../extra/e.lvd7_1010\nkey Return\n",
         "data\\extra\\e.lvd7_1010", 0},
        {"an absolute path with slashes", false, typed + outside + "/o.lvd7_1010\nkey Return\n",
         outsideSjis + "\\o.lvd7_1010", 0},
        {"an absolute path with backslashes", false, typed + outsideSjis + "\\o.lvd7_1010\nkey Return\n",
         outsideSjis + "\\o.lvd7_1010", 0},
        {"an absolute path into the game folder", false, typed + top + "/game/data/extra/e.lvd7_1010\nkey Return\n",
         "data\\extra\\e.lvd7_1010", 0},
        {"a typed folder is shown", false, typed + "../../../outside\nkey Return\nopen o.lvd7_1010\n",
         outsideSjis + "\\o.lvd7_1010", 0},
        {"a wildcard is refused", false, typed + "../*\nkey Return\nkey Escape\n", "", 1},
        {"saved beside the first folder with the extension", true, "key Ctrl+a\ntext ../r\nkey Return\n",
         "user_data\\r.rcd7_1010", 0},
        {"saved by a click on Save", true, "key Ctrl+a\ntext ../c\nclick 1\n", "user_data\\c.rcd7_1010", 0},
        {"saved in the folder [..] leads to", true, "open [..]\nkey Tab\ntext k\nclick 1\n",
         "user_data\\k.rcd7_1010", 0},
        {"saved outside, asked before replacing", true, "key Ctrl+a\ntext " + outside + "/old\nkey Return\n",
         outsideSjis + "\\old.rcd7_1010", 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Browse(c.save, c.steps), c.chosen);
        EXPECT_EQ(m_boxes.size(), c.boxes);
    }
}

// The name box behaves as a desktop text box, and a listed row is taken by its own name, whatever
// characters the file system lets it hold. One click on a row picks it, and a double click opens or
// saves it, also while the name box has the keyboard (the save dialog opens with it there).
TEST_F(FileDialogs, TheNameBoxAndTheRowsGiveWhatTheUserMeant) {
    m_folder.WriteFile("data/lvd7/s.lvd7_1010", "s");
    m_folder.WriteFile("data/lvd7/t:1.lvd7_1010", "t");
    m_folder.WriteFile("data/lvd7/w*?.lvd7_1010", "w");
    m_folder.WriteFile("data/extra/e.lvd7_1010", "e");
    m_folder.WriteFile("user_data/rcd7/x:y.rcd7_1010", "x");
    m_folder.WriteFile("user_data/rcd7/old.rcd7_1010", "old");
    struct Case {
        const char* name;
        bool save;
        std::string steps;   // after "dialog"
        std::string chosen;  // empty: cancelled
        std::vector<std::string> boxes;  // the texts of the boxes shown
    };
    const std::string kReplace = U8(u8"x:y.rcd7_1010 は既に存在します。\n上書きしますか？");
    const std::string kRefused = U8(u8"このファイル名は使えません。");
    const std::string kReplaceOld = U8(u8"old.rcd7_1010 は既に存在します。\n上書きしますか？");
    const Case kCases[] = {
        {"a name typed after a typed folder opened", false,
         "click 1152\ntext ../extra\nkey Return\ntext e.lvd7_1010\nkey Return\n", "data\\extra\\e.lvd7_1010", {}},
        {"a name typed for saving after a typed folder opened", true,
         "key Ctrl+a\ntext ..\nkey Return\ntext n\nkey Return\n", "user_data\\n.rcd7_1010", {}},
        {"Ctrl+A after a click into the box", false,
         "click 1152\ntext zz\nclick 1152\nkey Ctrl+a\ntext s.lvd7_1010\nkey Return\n", "data\\lvd7\\s.lvd7_1010", {}},
        {"Ctrl+A after a click into the proposed name", true, "click 1152\nkey Ctrl+a\ntext c\nkey Return\n",
         "user_data\\rcd7\\c.rcd7_1010", {}},
        {"a row with a colon, double-clicked", false, "open t:1.lvd7_1010\n", "data\\lvd7\\t:1.lvd7_1010", {}},
        {"a row with wildcards, double-clicked", false, "open w*?.lvd7_1010\n", "data\\lvd7\\w*?.lvd7_1010", {}},
        {"a row with a colon, then Open", false, "pick t:1.lvd7_1010\nclick 1\n", "data\\lvd7\\t:1.lvd7_1010", {}},
        // Shift+Tab takes the keyboard from the name box, where the save dialog opens, to the list.
        {"a row with a colon saved over", true, "key Shift+Tab\npick x:y.rcd7_1010\nclick 1\n",
         "user_data\\rcd7\\x:y.rcd7_1010", {kReplace}},
        {"a row's name once edited is a typed one", false,
         "pick t:1.lvd7_1010\nclick 1152\ntext x\nkey Return\nkey Escape\n", "", {kRefused}},
        {"a replay picked to save over", true, "pick old.rcd7_1010\nclick 1\n", "user_data\\rcd7\\old.rcd7_1010",
         {kReplaceOld}},
        {"a replay picked after typing in the box", true, "text zz\npick old.rcd7_1010\nclick 1\n",
         "user_data\\rcd7\\old.rcd7_1010", {kReplaceOld}},
        {"a replay double-clicked to save over", true, "open old.rcd7_1010\n", "user_data\\rcd7\\old.rcd7_1010",
         {kReplaceOld}},
        {"a stage double-clicked after a click into the box", false, "click 1152\nopen s.lvd7_1010\n",
         "data\\lvd7\\s.lvd7_1010", {}},
        {"a stage picked after typing in the box", false, "click 1152\ntext zz\npick s.lvd7_1010\nclick 1\n",
         "data\\lvd7\\s.lvd7_1010", {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Browse(c.save, c.steps), c.chosen);
        EXPECT_EQ(m_boxes, c.boxes);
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

// Where no file manager runs, one line on standard error says what was tried and why it failed;
// what the helper programs print themselves stays off the terminal.
TEST_F(ShellHelpers, AFailedShowIsSaidInOneLine) {
    m_folder.MakeFolder("user_data/rcd7");
    m_folder.MakeFolder("bin");
    const std::string folder = m_folder.Path() + "/user_data/rcd7";
    const std::string file = folder + "/a.rcd7_1010";
    const char* kNoService =
        "Error org.freedesktop.DBus.Error.ServiceUnknown: The name org.freedesktop.FileManager1 was not provided by "
        "any .service files";
    const char* kNoBus = "Failed to open connection to \"session\" message bus: Unable to autolaunch a dbus-daemon";
    const std::string tried = "asking the desktop's file manager failed (";
    struct Case {
        const char* name;
        const char* busSays;  // null: dbus-send is not installed
        int busStatus;
        int openStatus;       // -1: xdg-open is not installed
        bool folderOnly;
        std::string said;
    };
    const Case kCases[] = {
        {"no file manager, no xdg-open", kNoService, 1, -1, false,
         "player: cannot show " + file + " in a file manager: " + tried +
             "no file manager offers that service), and opening its folder with xdg-open failed (xdg-open is not "
             "installed: install xdg-utils)\n"},
        {"no session bus, xdg-open knows no program", kNoBus, 1, 3, false,
         "player: cannot show " + file + " in a file manager: " + tried +
             "there is no desktop session bus), and opening its folder with xdg-open failed (it knows no program "
             "that opens folders)\n"},
        {"no dbus-send, the opener fails", nullptr, 0, 4, false,
         "player: cannot show " + file + " in a file manager: " + tried +
             "dbus-send is not installed), and opening its folder with xdg-open failed (the program it chose "
             "failed)\n"},
        {"the file manager shows it", "method return", 0, -1, false, ""},
        {"the folder opens", kNoService, 1, 0, false, ""},
        {"a folder, no xdg-open", nullptr, 0, -1, true,
         "player: cannot open " + folder + " in a file manager: opening it with xdg-open failed (xdg-open is not "
             "installed: install xdg-utils)\n"},
    };
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each helper says what it says on both outputs, then ends with its status.
        std::remove((m_folder.Path() + "/bin/dbus-send").c_str());
        std::remove((m_folder.Path() + "/bin/xdg-open").c_str());
        auto fake = [&](const char* name, const std::string& says, int status) {
            m_folder.WriteFile(std::string("bin/") + name, "#!/bin/sh\necho '" + says + "'\necho '" + says +
                                                               "' >&2\nexit " + std::to_string(status) + "\n");
            chmod((m_folder.Path() + "/bin/" + name).c_str(), 0755);
        };
        if (c.busSays) fake("dbus-send", c.busSays, c.busStatus);
        if (c.openStatus >= 0) fake("xdg-open", "xdg-open: no method available for opening it", c.openStatus);
        setenv("PATH", (m_folder.Path() + "/bin").c_str(), 1);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ShowInExplorer(c.folderOnly ? "user_data\\rcd7\\" : "user_data\\rcd7\\a.rcd7_1010", nullptr);
        platform::WaitForFileManagerForTest();
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string out = testing::internal::GetCapturedStdout();
        setenv("PATH", path.c_str(), 1);
        EXPECT_EQ(err, c.said);
        EXPECT_EQ(out, "");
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

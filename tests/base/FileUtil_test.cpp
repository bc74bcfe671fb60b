/*
 * Exercises the path and file helpers, which take backslash paths in Shift-JIS. There 表 and ソ end
 * in the byte 0x5C, the code of the backslash, so a helper that looked at single bytes would cut
 * such names in half. The files are made in a ScratchFolder under UTF-8 names with slashes, then
 * looked up through the backslash form.
 */
#include "base/FileUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/Files.h"
#include "support/ScratchFolder.h"

using testsupport::ScratchFolder;
using testsupport::U8;

namespace {

// The functions edit in place, so the literal is copied into a writable buffer first; path and its
// terminator have to fit in MAX_PATH.
std::string Stripped(void (*fn)(char*), const char* path) {
    char buf[MAX_PATH];
    std::strcpy(buf, path);
    fn(buf);
    return buf;
}

TEST(PathNames, StripFolderAndFileName) {
    struct Case {
        const char* path;
        const char* folderStripped;
        const char* nameStripped;
    };
    const Case kCases[] = {
        {"a\\b\\c.txt", "c.txt", "a\\b\\"},
        {"dir\\ソ.txt", "ソ.txt", "dir\\"},
        {"表示\\ソフト", "ソフト", "表示\\"},     // trail-byte 0x5C in folder and file name
        {"ソ", "ソ", ""},
        {"メ\\x", "x", "メ\\"},                   // a separator after a pair ending in a lead-range byte
        {"abc\\", "abc\\", "abc\\"},              // a backslash in the last place is not taken
        {"a", "a", ""},
        {"file.txt", "file.txt", ""},
        {"", "", ""},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Stripped(StripFolder, c.path), c.folderStripped) << c.path;
        EXPECT_EQ(Stripped(StripFileName, c.path), c.nameStripped) << c.path;
        std::string s = c.path;
        StripFolder(s);
        EXPECT_EQ(s, c.folderStripped);
    }
}

TEST(PathNames, Extensions) {
    char out[MAX_PATH];
    EXPECT_EQ(ReplaceExtension(out, "data.old\\file", "txt"), 1);
    EXPECT_STREQ(out, "data.txt");  // the last dot lies in the folder name
    EXPECT_EQ(ReplaceExtension(out, "stage.lvd7", nullptr), 1);
    EXPECT_STREQ(out, "stage");
    // Without a dot the result is 0, but the path is still copied to out, unlike GetExtension
    // below, which then leaves out alone.
    EXPECT_EQ(ReplaceExtension(out, "表\\noext", "txt"), 0);
    EXPECT_STREQ(out, "表\\noext");

    char path[MAX_PATH] = "name.";
    // A lone dot at the end counts as an extension, so the first call removes it and returns 1;
    // the second finds no dot.
    EXPECT_EQ(RemoveExtension(path), 1);
    EXPECT_STREQ(path, "name");
    EXPECT_EQ(RemoveExtension(path), 0);
    std::string s = "a.b.c";
    EXPECT_EQ(RemoveExtension(s), 1);
    EXPECT_EQ(s, "a.b");

    std::strcpy(out, "untouched");
    EXPECT_EQ(GetExtension(out, "user_data\\rcd7\\x"), 0);
    EXPECT_STREQ(out, "untouched");
    EXPECT_EQ(GetExtension(out, "data\\lvd7\\表.lvd7_1010"), 1);
    EXPECT_STREQ(out, "lvd7_1010");

    // The number goes before the last dot, after a space and in brackets, and may be negative.
    EXPECT_EQ(MakeNumberedName(out, "replay.dat", 2), 1);
    EXPECT_STREQ(out, "replay (2).dat");
    EXPECT_EQ(MakeNumberedName(out, "ソ\\a.b.dat", -1), 1);
    EXPECT_STREQ(out, "ソ\\a.b (-1).dat");
    std::strcpy(out, "untouched");
    // Refused names leave out as it was: no dot, an extension of 32 characters, and a result of
    // 250 + 6 + 4 = 260 characters, which with its terminator needs one byte more than MAX_PATH.
    EXPECT_EQ(MakeNumberedName(out, "replay", 2), 0);
    EXPECT_EQ(MakeNumberedName(out, ("x." + std::string(32, 'e')).c_str(), 2), 0);
    EXPECT_EQ(MakeNumberedName(out, (std::string(250, 'n') + ".dat").c_str(), 100), 0);  // would not fit
    EXPECT_STREQ(out, "untouched");
}

TEST(PathNames, FullAndRelativePaths) {
    ScratchFolder game;
    std::string cwd;
    ASSERT_TRUE(platform::GetCurrentProjectFolder(cwd));

    std::string p = "data\\..\\save\\.\\Slot.dat";
    EXPECT_EQ(MakeFullPath(p), 1);
    EXPECT_EQ(p, cwd + "\\save\\Slot.dat");
    EXPECT_EQ(MakeRelativePath(p), 1);
    EXPECT_EQ(p, ".\\save\\Slot.dat");
    EXPECT_EQ(MakeRelativePath(p), 1);  // relative stays
    EXPECT_EQ(p, ".\\save\\Slot.dat");

    // The current folder is matched without regard to letter case, so its upper-case spelling
    // still gives a path relative to it.
    std::string upper = cwd;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
    p = upper + "\\表\\x.dat";
    EXPECT_EQ(MakeRelativePath(p), 1);
    EXPECT_EQ(p, ".\\表\\x.dat");

    std::string parent = cwd.substr(0, cwd.rfind('\\'));
    p = parent + "\\Other\\y.dat";
    EXPECT_EQ(MakeRelativePath(p), 1);
    EXPECT_EQ(p, "..\\Other\\y.dat");

    p = "\\abs\\path";
    EXPECT_EQ(MakeFullPath(p), 1);
    EXPECT_EQ(p, "\\abs\\path");
    // The clean form resolves "." and ".." and slashes in an absolute path too, never above the top.
    for (auto [in, out] : {std::pair<std::string, std::string>{"/abs/./x/../path/", "\\abs\\path\\"},
                           {"\\abs\\..\\..\\y", "\\y"},
                           {"data/../save", cwd + "\\save"},
                           {"\\\x95\\\\x", "\\\x95\\\\x"}}) {  // a trail byte 0x5C is no separator
        p = in;
        EXPECT_EQ(MakeCleanFullPath(p), 1);
        EXPECT_EQ(p, out) << in;
    }
    p = "C:\\game\\x.dat";
    EXPECT_EQ(MakeRelativePath(p), 0);  // another drive

    char buf[MAX_PATH];
    // 258 characters fit the buffer on their own but not with the folder in front, and the failed
    // call must leave the name at its old length.
    std::strcpy(buf, std::string(MAX_PATH - 2, 'n').c_str());
    EXPECT_EQ(MakeFullPath(buf), 0);  // the full path would not fit
    EXPECT_EQ(std::strlen(buf), MAX_PATH - 2u);
    std::strcpy(buf, "a\\b");
    EXPECT_EQ(MakeFullPath(buf), 1);
    EXPECT_EQ(std::string(buf), cwd + "\\a\\b");
}

TEST(ProjectFilesUtil, FindVersionedFile) {
    ScratchFolder game;
    game.WriteFile("data/lvd7/Stage.lvd7_1009", "");
    game.WriteFile("data/lvd7/Stage.lvd7_1011", "");
    game.WriteFile(U8(u8"data/lvd7/表.lvd7_007"), "");
    game.WriteFile(U8(u8"data/lvd7/表_003"), "");

    char out[MAX_PATH] = "untouched";
    // Of 1009 and 1011 only the first is not above the wanted 1010. The result keeps the caller's
    // spelling, stage, though the file was made as Stage.
    EXPECT_EQ(FindVersionedFile(out, "data\\lvd7\\stage.dat", "lvd7", 1010), 1);
    EXPECT_STREQ(out, "data\\lvd7\\stage.lvd7_1009");
    std::string found;
    EXPECT_EQ(FindVersionedFile(found, "data\\lvd7\\表", "lvd7", 10), 1);  // no dot: the path stays
    EXPECT_EQ(found, "data\\lvd7\\表_003");
    // With a dot in the name the extension is replaced, so x gives way to lvd7_007 and the 表_003
    // beside it is not taken.
    EXPECT_EQ(FindVersionedFile(found, "data\\lvd7\\表.x", "lvd7", 10), 1);
    EXPECT_EQ(found, "data\\lvd7\\表.lvd7_007");

    std::strcpy(out, "untouched");
    EXPECT_EQ(FindVersionedFile(out, "data\\lvd7\\missing.lvd7", "lvd7", 1010), 0);
    EXPECT_EQ(FindVersionedFile(out, "data\\lvd7\\stage.lvd7", "lvd7", -1), 0);
    EXPECT_STREQ(out, "untouched");
}

TEST(ProjectFilesUtil, ListFiles) {
    ScratchFolder game;
    game.WriteFile(U8(u8"data/表/a.lvd7_1010"), "");
    game.WriteFile(U8(u8"data/表/B.LVD7_1009"), "");
    game.WriteFile(U8(u8"data/表/c.txt"), "");
    game.MakeFolder(U8(u8"data/表/d.lvd7"));

    // The entry already there shows that ListFiles appends to the vector instead of replacing its
    // contents.
    std::vector<std::string> files{"kept"};
    // The folder name ends in the byte 0x5C of 表: it still gets its separator.
    EXPECT_EQ(ListFiles(files, "DATA\\表", "lvd7*"), 1);
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0], "kept");
    // The order of the listing is not relied on, so the new entries are sorted; capital B comes
    // before small a by byte value.
    std::sort(files.begin() + 1, files.end());
    EXPECT_EQ(files[1], "DATA\\表\\B.LVD7_1009");
    EXPECT_EQ(files[2], "DATA\\表\\a.lvd7_1010");
    EXPECT_EQ(files[3], "DATA\\表\\d.lvd7");  // a matching folder is listed too

    files.clear();
    // A folder that already ends in a separator gets no second one, and a pattern without * does
    // not pick up the lvd7 entries.
    EXPECT_EQ(ListFiles(files, "data\\表\\", "txt"), 1);
    EXPECT_EQ(files, std::vector<std::string>{"data\\表\\c.txt"});
    files.clear();
    EXPECT_EQ(ListFiles(files, "data\\表", "rcd7*"), 0);
    EXPECT_EQ(ListFiles(files, "missing", "*"), 0);
    EXPECT_TRUE(files.empty());
}

TEST(ProjectFilesUtil, ExistsTimesAndFolderTree) {
    ScratchFolder game;
    game.WriteFile(U8(u8"user_data/ソ/Replay.dat"), "r");
    game.WriteFile("user_data/tree/sub/x.dat", "x");
    game.WriteFile("user_data/tree/Locked.rcd7", "l");

    EXPECT_EQ(FileExists("USER_DATA\\ソ\\replay.dat"), 1);
    EXPECT_EQ(FileExists("user_data\\ソ"), 1);
    EXPECT_EQ(FileExists("user_data\\ソ\\none.dat"), 0);
    FILETIME write{};
    EXPECT_EQ(GetFileTimes("user_data\\ソ\\Replay.dat", nullptr, nullptr, &write), 1);
    EXPECT_NE(write.dwHighDateTime, 0u);
    EXPECT_EQ(GetFileTimes("user_data\\ソ", nullptr, nullptr, &write), 0);  // a folder is no file

    // One read-only file makes the deletion fail with the top folder still there; the flag has to
    // come off before the next try can succeed.
    ASSERT_TRUE(platform::SetProjectFileReadOnly("user_data\\tree\\Locked.rcd7", true));
    EXPECT_EQ(DeleteFolderTree("user_data\\tree"), 0);
    EXPECT_EQ(FileExists("user_data\\tree"), 1);
    ASSERT_TRUE(platform::SetProjectFileReadOnly("user_data\\tree\\Locked.rcd7", false));
    EXPECT_EQ(DeleteFolderTree("user_data\\tree\\"), 1);
    EXPECT_EQ(FileExists("user_data\\tree"), 0);
    // Neither a plain file nor null is a folder to delete, so both give 0.
    EXPECT_EQ(DeleteFolderTree("user_data\\ソ\\Replay.dat"), 0);
    EXPECT_EQ(DeleteFolderTree(nullptr), 0);
}

}  // namespace

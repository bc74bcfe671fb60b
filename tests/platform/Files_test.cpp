/*
 * Exercises the project file layer on real folders: a CP932 path with either separator and any
 * letter case is matched to the name that exists on disk, and the reads, safe writes, listings and
 * deletions go through that match. A test builds its own ScratchFolder, against which relative
 * project paths resolve, lays out files by their real UTF-8 names, calls the platform functions
 * with game-style names, and checks the outcome by real name again. The safe-writer tests force
 * failures with a refusing or throwing callback, a file-size limit, folder permissions or a killed
 * child process, then look for the old bytes and for stray temporary files.
 */
#include "platform/Files.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/NamedPipe.h"
#include "support/ScratchFolder.h"

using testsupport::ScratchFolder;
using testsupport::U8;

namespace {

// Narrow literals are CP932: these are the bytes the game data holds.
static_assert(sizeof("表") == 3 && "表"[1] == '\x5C', "表 ends in the backslash byte");
// In a UTF-8 build each of these literals would take four bytes with its terminator, so
// compilation stops here instead of letting the path cases run on bytes that hold no 0x5C.
static_assert(sizeof("ソ") == 3 && "ソ"[1] == '\x5C', "ソ ends in the backslash byte");

// Looks only at the names directly in the folder, and accepts ".tmp" anywhere in a name because a
// process id and a counter follow the mark.
bool HasTempFiles(const std::string& folder) {
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().find(".tmp") != std::string::npos) return true;
    return false;
}

TEST(ProjectPath, ResolvesShiftJisPathsCaseInsensitively) {
    ScratchFolder game;
    game.WriteFile(U8(u8"Data/表示/ソフト.dat"), "x");
    game.WriteFile("Save/Replay.DAT", "x");
    game.WriteFile(U8(u8"ｶﾅ/ＡＢＣ.txt"), "x");
    game.WriteFile("bmp/Chara.bmp", "x");

    // `sjis` is the path as the game would pass it, `real` the UTF-8 path expected back, with the
    // case found on disk.
    struct Case {
        const char* sjis;
        std::string real;
    };
    // Each part is matched on its own. In "save\\NewFile.dat" the first part finds "Save" and the
    // second finds nothing, so it stays as typed: "Save/NewFile.dat". Parts below a missing folder
    // are still converted to UTF-8, and "." and ".." are kept rather than folded away.
    const Case kCases[] = {
        {"Data\\表示\\ソフト.dat", U8(u8"Data/表示/ソフト.dat")},
        {"DATA/表示/ソフト.DAT", U8(u8"Data/表示/ソフト.dat")},  // trail 0x5C bytes are no separators
        {"save\\replay.dat", "Save/Replay.DAT"},
        {"ｶﾅ\\ａｂｃ.TXT", U8(u8"ｶﾅ/ＡＢＣ.txt")},                  // half-width kana, full-width letters
        {"save\\NewFile.dat", "Save/NewFile.dat"},               // a new name keeps its case
        {"nothing\\表.dat", U8(u8"nothing/表.dat")},             // a missing folder stays missing
        {"bmp\\\\chara.bmp", "bmp/Chara.bmp"},                   // doubled separator
        {"bmp\\chara.bmp\\x", "bmp/Chara.bmp/x"},                // below a file
        {".\\BMP\\..\\bmp\\CHARA.BMP", "./bmp/../bmp/Chara.bmp"},
        {"bmp\\", "bmp"},
        {"", ""},
    };
    for (const Case& c : kCases) EXPECT_EQ(platform::ResolveProjectPath(c.sjis), c.real) << c.sjis;

    // The current folder comes back in the game's form, absolute and with backslashes. Joined with
    // a game-style tail it must resolve to the real absolute path again.
    std::string cwd;
    ASSERT_TRUE(platform::GetCurrentProjectFolder(cwd));
    EXPECT_EQ(cwd[0], '\\');
    EXPECT_EQ(platform::ResolveProjectPath(cwd + "\\SAVE\\replay.dat"), game.Path() + "/Save/Replay.DAT");
    EXPECT_TRUE(platform::ProjectPathExists("DATA\\表示"));
    // "表" is only the beginning of the existing name "表示"; a part has to match a whole name.
    EXPECT_FALSE(platform::ProjectPathExists("Data\\表"));
}

TEST(ProjectPath, ExactNameWinsOverOtherCase) {
    // Needs a file system that tells case apart, as both names must exist side by side. "FILE.TXT"
    // equals neither, so name order decides: 'F' (0x46) sorts before 'f' (0x66), which gives
    // "File.txt".
    ScratchFolder game;
    game.WriteFile("a/File.txt", "upper");
    game.WriteFile("a/file.txt", "lower");
    EXPECT_EQ(platform::ResolveProjectPath("a\\file.txt"), "a/file.txt");
    EXPECT_EQ(platform::ResolveProjectPath("a\\File.txt"), "a/File.txt");
    EXPECT_EQ(platform::ResolveProjectPath("a\\FILE.TXT"), "a/File.txt");  // the first in name order
}

TEST(ProjectPath, ListingCacheSeesCreatedAndRemovedEntries) {
    ScratchFolder game;
    game.MakeFolder("Save");
    // Looks into "Save" before the subfolder exists. A listing remembered from this lookup must
    // not hide the folder created next.
    EXPECT_EQ(platform::ResolveProjectPath("save\\sub\\x.dat"), "Save/sub/x.dat");

    ASSERT_TRUE(platform::CreateProjectFolder("save\\SUB"));
    EXPECT_FALSE(platform::CreateProjectFolder("save\\sub"));  // exists, whatever the case
    EXPECT_EQ(platform::ResolveProjectPath("save\\sub\\x.dat"), "Save/SUB/x.dat");

    // Opening for writing creates the file under the case given here, inside a folder that is
    // itself found in another case.
    FILE* f = platform::OpenProjectFile("save\\sub\\Slot1.DAT", "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(platform::ResolveProjectPath("SAVE\\SUB\\slot1.dat"), "Save/SUB/Slot1.DAT");

    // The file goes first so that the folder is empty when it is removed. Afterwards the name is
    // unknown again and resolves as typed, "sub" and not the former "SUB".
    ASSERT_TRUE(platform::DeleteProjectFile("save\\sub\\slot1.dat"));
    ASSERT_TRUE(platform::RemoveProjectFolder("save\\sub"));
    EXPECT_EQ(platform::ResolveProjectPath("save\\sub\\x.dat"), "Save/sub/x.dat");

    // Made by someone else: seen through the folder's change time.
    game.MakeFolder("Save/Other");
    EXPECT_EQ(platform::ResolveProjectPath("save\\other"), "Save/Other");
}

TEST(ProjectPath, ReverseConversionAndListing) {
    std::string sjis;
    ASSERT_TRUE(platform::RealNameToSjis(U8(u8"表示ソ.dat"), sjis));
    EXPECT_EQ(sjis, "表示ソ.dat");
    EXPECT_FALSE(platform::RealNameToSjis(U8(u8"caf\u00e9"), sjis));  // no CP932 form

    ScratchFolder game;
    game.WriteFile(U8(u8"d/表.txt"), "abc");
    game.WriteFile(U8(u8"d/caf\u00e9.txt"), "");
    game.MakeFolder("d/Sub");
    std::vector<platform::FolderEntry> entries;
    ASSERT_TRUE(platform::ListProjectFolder("D", entries));
    // The listing order is not relied on. Strings compare as unsigned bytes, so 'S' (0x53) comes
    // before the lead byte of "表" (0x95).
    std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.sjisName < b.sjisName; });
    // Three entries lie in the folder, but the one with no CP932 form is left out, since the game
    // could not name it.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].sjisName, "Sub");
    EXPECT_TRUE(entries[0].bFolder);
    EXPECT_EQ(entries[1].sjisName, "表.txt");
    EXPECT_EQ(entries[1].size, 3u);
    EXPECT_FALSE(platform::ListProjectFolder("missing", entries));
}

TEST(SafeWriter, ReplacesTheFileAndKeepsTheGivenCase) {
    ScratchFolder game;
    game.WriteFile("user_data/Save.dat", "old");
    // The file is found in another case and keeps its name on disk, so no second file appears
    // beside it. The new file further down has nothing to match and takes the case it is given.
    ASSERT_TRUE(platform::WriteFileSafely("USER_DATA\\save.dat", "new data", 8));
    EXPECT_EQ(game.ReadFile("user_data/Save.dat"), "new data");
    ASSERT_TRUE(platform::WriteFileSafely("user_data\\Replay表.dat", "r", 1));
    EXPECT_EQ(game.ReadFile(U8(u8"user_data/Replay表.dat")), "r");
    EXPECT_FALSE(HasTempFiles(game.Path() + "/user_data"));
}

TEST(SafeWriter, FailureLeavesThePreviousFileByteIdentical) {
    ScratchFolder game;
    // The length is passed because the first byte is zero: without it the string would end there
    // and be empty. One zero, one 0x01, four letters and 0xFF make 7.
    const std::string old("\x00\x01save\xFF", 7);
    game.WriteFile("Save.dat", old);
    game.MakeFolder("Folder.dat");

    // The writer gives up half-way.
    EXPECT_FALSE(platform::WriteFileSafely("save.dat", [](FILE* f) {
        // Bytes have already gone to `f` when the callback returns false, so the old content
        // survives only if `f` is not the target itself.
        std::fputs("partial", f);
        return false;
    }));
    // The target is a folder: the final rename fails.
    EXPECT_FALSE(platform::WriteFileSafely("Folder.dat", "x", 1));
    // A read-only target is refused, as on Windows.
    ASSERT_TRUE(platform::SetProjectFileReadOnly("save.dat", true));
    EXPECT_TRUE(platform::IsProjectFileReadOnly("SAVE.DAT"));
    EXPECT_FALSE(platform::WriteFileSafely("save.dat", "x", 1));
    // Opening for update counts as writing and is refused on a read-only file, while the plain
    // read below still works.
    EXPECT_EQ(platform::OpenProjectFile("save.dat", "r+b"), nullptr);
    FILE* reader = platform::OpenProjectFile("save.dat", "rb");
    ASSERT_NE(reader, nullptr);
    std::fclose(reader);
    // The mark has to come off before the throwing case, or that call could be turned down for
    // being read-only without the writer ever running.
    ASSERT_TRUE(platform::SetProjectFileReadOnly("save.dat", false));
    // A throwing writer removes its temporary file too.
    EXPECT_THROW(platform::WriteFileSafely("save.dat", [](FILE*) -> bool { throw 1; }), int);

    // Checked once at the end, so it covers each failed attempt above.
    EXPECT_EQ(game.ReadFile("Save.dat"), old);
    EXPECT_FALSE(HasTempFiles(game.Path()));
}

TEST(SafeWriter, FullDiskLeavesThePreviousFileByteIdentical) {
    ScratchFolder game;
    const std::string old(100, 'o');
    game.WriteFile("Save.dat", old);
    // A file-size limit makes writes fail the way a full disk does.
    struct sigaction ignore {}, previousAction{};
    // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with an
    // error that the writer can report.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previousAction);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be
    // restored without privileges.
    rlimit small = previous;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // 65536 bytes against a limit of 4096, so the content cannot fit however the writes are
    // buffered.
    const std::string big(64 * 1024, 'n');
    bool ok = platform::WriteFileSafely("save.dat", big.data(), big.size());
    // The limit and the signal action belong to the whole process, so both are put back before the
    // checks and before any other test writes a file.
    setrlimit(RLIMIT_FSIZE, &previous);
    sigaction(SIGXFSZ, &previousAction, nullptr);

    EXPECT_FALSE(ok);
    EXPECT_EQ(game.ReadFile("Save.dat"), old);
    EXPECT_FALSE(HasTempFiles(game.Path()));
}

TEST(SafeWriter, ReadOnlyFolderLeavesThePreviousFile) {
    if (geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind the super-user";
    ScratchFolder game;
    game.WriteFile("ro/Save.dat", "old");
    // Without write permission on the folder nothing can be created or renamed in it, although the
    // file keeps its own mode.
    ASSERT_EQ(chmod((game.Path() + "/ro").c_str(), 0555), 0);
    EXPECT_FALSE(platform::WriteFileSafely("ro\\save.dat", "new", 3));
    EXPECT_EQ(game.ReadFile("ro/Save.dat"), "old");
}

// A copy of this program that saves over the file and is killed after writing, before the rename.
void SaveKilledBeforeTheRename(const char* path) {
    // The save runs in a child so that the kill ends only that process. The child inherits the
    // current folder, so a relative path leads to the same file.
    pid_t pid = fork();
    if (pid == 0) {
        platform::WriteFileSafely(path, [](FILE* f) {
            std::fputs("new and never renamed", f);
            // SIGKILL throws away what stdio still buffers; flushing first leaves the bytes in the
            // temporary file.
            std::fflush(f);
            kill(getpid(), SIGKILL);
            return true;
        });
        // Reached only if the callback never ran. `_exit` keeps the child from running the test
        // program's exit handlers and from flushing buffers copied from the parent.
        _exit(0);
    }
    // Until it is waited for, an ended child still occupies its process id and could pass for a
    // running writer.
    waitpid(pid, nullptr, 0);
}

TEST(SafeWriter, LeftoversOfKilledWritersAreRemovedAndNothingElse) {
    ScratchFolder game;
    game.WriteFile("Save.dat", "old");
    std::vector<std::string> leftovers;
    // Each child has a process id of its own, so the three saves leave three differently named
    // files.
    for (int i = 0; i < 3; ++i) SaveKilledBeforeTheRename("save.dat");
    for (const auto& e : std::filesystem::directory_iterator(game.Path()))
        if (e.path().filename() != "Save.dat") leftovers.push_back(e.path().filename().string());
    ASSERT_EQ(leftovers.size(), 3u);
    // The id of a process that has ended.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string own = std::to_string(getpid()), dead = std::to_string(gone);
    // A leftover's name is a dot, the file name, ".tmp", a process id, "_" and a counter. With an
    // ended process 4321, ".Save.dat.tmp4321_1" would be removed; each name here departs from that
    // in one part and must stay.
    const std::vector<std::string> kept = {
        ".Save.dat.tmp",                       // no process id
        "Save.dat.tmp" + dead + "_1",          // no leading dot
        ".Save.dat.tmp" + dead + "_x",         // no counter
        ".Save.dat.tmp" + own + "_99",         // this process may be writing it
        ".Save.dat.tmp1_7",                    // a process that runs
        ".Save.dat.bak" + dead + "_1",         // another mark
    };
    for (const std::string& name : kept) game.WriteFile(name, "keep");
    // The name fits the pattern in full and its process has ended; only being a folder keeps it
    // from removal.
    game.MakeFolder(".Folder.tmp" + dead + "_0");

    EXPECT_EQ(platform::RemoveLeftoverTempFiles(""), 3);
    EXPECT_EQ(game.ReadFile("Save.dat"), "old");
    for (const std::string& name : leftovers) EXPECT_FALSE(std::filesystem::exists(game.Path() + "/" + name)) << name;
    for (const std::string& name : kept) EXPECT_EQ(game.ReadFile(name), "keep") << name;
    EXPECT_TRUE(std::filesystem::is_directory(game.Path() + "/.Folder.tmp" + dead + "_0"));
    EXPECT_EQ(platform::RemoveLeftoverTempFiles("no such folder"), 0);
}

TEST(ProjectFiles, OnlyAFileThatCanBeReadIsReadable) {
    ScratchFolder game;
    game.WriteFile("stage.lvd7_1010", "s");
    game.MakeFolder("folder.lvd7_1010");
    EXPECT_TRUE(platform::IsReadableProjectFile("STAGE.lvd7_1010"));
    EXPECT_FALSE(platform::IsReadableProjectFile("folder.lvd7_1010"));
    EXPECT_FALSE(platform::IsReadableProjectFile("missing.lvd7_1010"));
    if (geteuid() != 0) {
        // Mode 0200 lets the owner write but not read. The super-user reads regardless of the
        // mode, hence the condition around this.
        ASSERT_EQ(chmod((game.Path() + "/stage.lvd7_1010").c_str(), 0200), 0);
        EXPECT_FALSE(platform::IsReadableProjectFile("stage.lvd7_1010"));
    }
}

// A named pipe in a file's place: every read of it is refused at once, without opening it.
TEST(ProjectFiles, APipeInAFilesPlaceIsRefusedWithoutBeingOpened) {
    ScratchFolder game;
    const std::string pipe = game.Path() + "/Option.dat";
    // Set up before the first call so that it sees every open. A blocking open of a pipe for
    // reading waits for a writer, so an attempt could also hang the test.
    testsupport::WatchedPipe watch(pipe);
    ASSERT_TRUE(watch.Made());
    FILE* f = platform::OpenProjectFile("option.dat", "rb");
    EXPECT_EQ(f, nullptr);
    if (f) std::fclose(f);
    EXPECT_FALSE(platform::IsReadableProjectFile("Option.dat"));
    platform::ProjectFileTimes times;
    EXPECT_FALSE(platform::GetProjectFileTimes("Option.dat", times));
    // This function and the stream one below take the real path, not a game-style one, and have to
    // refuse the pipe as well.
    FILE* real = platform::OpenRealFileForRead(pipe);
    EXPECT_EQ(real, nullptr);
    if (real) std::fclose(real);
    SDL_RWops* stream = platform::OpenRealFileStream(pipe);
    EXPECT_EQ(stream, nullptr);
    if (stream) SDL_RWclose(stream);
    EXPECT_EQ(watch.Opens(), 0) << "the pipe was opened for reading";

    // A regular file beside it reads as ever.
    game.WriteFile("Key.dat", "k");
    FILE* key = platform::OpenProjectFile("KEY.DAT", "rb");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(std::fgetc(key), 'k');
    std::fclose(key);
}

// A file opened to be added to: a missing one is made, a file is added to and never emptied; a
// link (to a file or to nothing), a folder or a named pipe in its place is refused, and nothing is
// written where it leads.
TEST(ProjectFiles, AddingToAFileRefusesAnythingButAFile) {
    ScratchFolder folder;
    folder.WriteFile("old.txt", "old\n");
    folder.WriteFile("outside/precious.txt", "p");
    folder.MakeFolder("folder.txt");
    std::filesystem::create_symlink(folder.Path() + "/outside/precious.txt", folder.Path() + "/to-file.txt");
    // The target does not exist, so an open that followed the link would create it; the check
    // after the loop looks for exactly that.
    std::filesystem::create_symlink(folder.Path() + "/outside/none.txt", folder.Path() + "/to-nothing.txt");
    testsupport::ListenedPipe pipe(folder.Path() + "/pipe.txt");
    ASSERT_TRUE(pipe.Made());
    struct Case {
        const char* name;
        const char* after;  // null: refused
    };
    // `after` is the whole content expected once "line\n" is added: "old\n" becomes "old\nline\n",
    // which shows that the file was not emptied.
    const Case kCases[] = {
        {"new.txt", "line\n"},   {"old.txt", "old\nline\n"}, {"to-file.txt", nullptr},
        {"to-nothing.txt", nullptr}, {"folder.txt", nullptr},     {"pipe.txt", nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FILE* f = platform::OpenRealFileForAppend(folder.Path() + "/" + c.name);
        EXPECT_EQ(f != nullptr, c.after != nullptr);
        if (!f) continue;
        std::fputs("line\n", f);
        std::fclose(f);
        EXPECT_EQ(folder.ReadFile(c.name), c.after);
    }
    EXPECT_EQ(folder.ReadFile("outside/precious.txt"), "p");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/outside/none.txt"));
    EXPECT_EQ(pipe.Bytes(), 0);
}

TEST(FolderTree, DeletesWithoutFollowingLinks) {
    ScratchFolder game;
    game.WriteFile("keep/Precious.dat", "p");
    game.WriteFile(U8(u8"tree/表/a.txt"), "a");
    // A project listing leaves this name out, so the deletion has to walk the real names;
    // otherwise the file would remain and its folder could not be removed.
    game.WriteFile(U8(u8"tree/caf\u00e9.txt"), "no CP932 name");
    game.WriteFile("tree/b/c/d.txt", "d");
    // One link to a folder and one to a file, both leading out of the tree. Following the first
    // would delete the file in "keep".
    std::filesystem::create_directory_symlink(game.Path() + "/keep", game.Path() + "/tree/b/link");
    std::filesystem::create_symlink(game.Path() + "/keep/Precious.dat", game.Path() + "/tree/file-link");

    EXPECT_TRUE(platform::DeleteProjectFolderTree("TREE"));
    EXPECT_FALSE(platform::ProjectPathExists("tree"));
    EXPECT_EQ(game.ReadFile("keep/Precious.dat"), "p");

    // A link named as the tree itself: the link goes, the folder it names stays.
    std::filesystem::create_directory_symlink(game.Path() + "/keep", game.Path() + "/alias");
    EXPECT_TRUE(platform::DeleteProjectFolderTree("alias"));
    EXPECT_EQ(game.ReadFile("keep/Precious.dat"), "p");
}

TEST(FolderTree, ReadOnlyFileStopsTheWalk) {
    ScratchFolder game;
    game.WriteFile("tree/Locked.dat", "l");
    ASSERT_TRUE(platform::SetProjectFileReadOnly("tree\\locked.dat", true));
    // A tree that cannot be deleted whole reports false, and the locked file is still there. A
    // missing tree reports false too.
    EXPECT_FALSE(platform::DeleteProjectFolderTree("tree"));
    EXPECT_TRUE(platform::ProjectPathExists("tree\\Locked.dat"));
    EXPECT_FALSE(platform::DeleteProjectFile("tree\\Locked.dat"));
    EXPECT_FALSE(platform::DeleteProjectFolderTree("missing"));
}

TEST(ProjectFiles, TimesAndRename) {
    ScratchFolder game;
    game.WriteFile("a.dat", "a");
    platform::ProjectFileTimes t;
    ASSERT_TRUE(platform::GetProjectFileTimes("A.DAT", t));
    // 2000-01-01 in FILETIME units: any file made now is later.
    EXPECT_GT(t.lastWrite, 125911584000000000ULL);
    // FILETIME counts steps of 100 ns from 1601-01-01. The 145731 days up to 2000, at 864000000000
    // steps each, give this number; a present-day time counted from 1970 by mistake would fall
    // below it.
    EXPECT_GT(t.creation, 125911584000000000ULL);
    EXPECT_FALSE(platform::GetProjectFileTimes("missing.dat", t));

    game.WriteFile("b.dat", "b");
    // "B.DAT" names the existing "b.dat" in another case. A plain POSIX rename would replace an
    // existing target silently, so the refusal has to come from the platform function.
    EXPECT_FALSE(platform::RenameProjectPath("a.dat", "B.DAT"));  // target exists
    EXPECT_TRUE(platform::RenameProjectPath("A.dat", "C.dat"));
    EXPECT_EQ(game.ReadFile("C.dat"), "a");
    // The path given is a file, not a folder. Only success is checked, as the amount depends on
    // the machine.
    uint64_t freeBytes = 0;
    EXPECT_TRUE(platform::GetProjectFreeSpace("C.dat", freeBytes));
}

}  // namespace

#include "sysdata/Paths.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/Log.h"
#include "platform/Files.h"

// Entries are found by position, so their order must match PathIndex; inserting or dropping one
// shifts all that follow. Database file 8, for example, is entry 20 + 2 * 8 = 36, Sound.dat, with
// its default twin at 37.
const char* const PathTable[PATH_COUNT] = {
    "data\\",
    "default\\",
    "data\\lvd7\\",
    "data\\lvd7\\old_ver\\",
    "data\\work\\",
    "data_backup\\",
    "e_data\\",
    "e_data\\SheetSize.dat",
    "e_data\\EditConfig.dat",
    "e_data_backup\\",
    "data\\PrjOption.dat",
    "default\\PrjOption.dat",
    "data\\CommonPalette.cpal7",
    "default\\CommonPalette.cpal7",
    "data\\GValInfo.dat",
    "default\\GValInfo.dat",
    "data\\lvd7\\Default.lvd7_***",
    "default\\lvd7\\Default.lvd7_***",
    "data\\WorldMap.dat",
    "default\\WorldMap.dat",
    "data\\database\\AnimeSet.dat",
    "default\\database\\AnimeSet.dat",
    "data\\database\\Anime.dat",
    "default\\database\\Anime.dat",
    "data\\database\\Bmp_CharaExc.dat",
    "default\\database\\Bmp_CharaExc.dat",
    "data\\database\\SwordType.dat",
    "default\\database\\SwordType.dat",
    "data\\database\\Effect.dat",
    "default\\database\\Effect.dat",
    "data\\database\\CharaEffect.dat",
    "default\\database\\CharaEffect.dat",
    "data\\database\\ScrEffect.dat",
    "default\\database\\ScrEffect.dat",
    "data\\database\\Picture.dat",
    "default\\database\\Picture.dat",
    "data\\database\\Sound.dat",
    "default\\database\\Sound.dat",
    "data\\database\\Bgm.dat",
    "default\\database\\Bgm.dat",
    "data\\System.dat",
    "default\\System.dat",
    "data\\lvd7\\c",
    "user_data\\story\\",
    "user_data\\challenge\\",
    "user_data\\free\\",
    "user_data\\rcd7\\",
    "user_data\\story\\Story",
    "user_data\\challenge\\Challenge.dat",
    "user_data\\Free.dat",
    "user_data\\Replay.dat",
    "user_data\\Option.dat",
    "user_data\\",
    "user_data\\KeyConfig.dat",
    "user_data\\Boot.dat",
    "user_data\\Window.dat",
};

const char* const ExtensionTable[EXT_COUNT] = {"cpal7", "lvd7", "pal7", "rcd7", "rkg"};

const char* const DataFolders[DATA_FOLDER_COUNT + 1] = {
    "user_data",
    "user_data\\story",
    "user_data\\challenge",
    "user_data\\free",
    "user_data\\rcd7",
    "data",
    "data\\database",
    "data\\lvd7",
    "data\\lvd7\\old_ver",
    "data\\work",
    "data\\pal7",
    "bmp",
    "bmp\\back",
    "bmp\\chara_sp",
    "bmp\\effect",
    "bmp\\picture",
    "bmp\\sword",
    "bmp\\convert",
    "bmp\\plt",
    "bmp\\hbt",
    "wave",
    "bgm",
    nullptr,
};

const char* const DATA_COPY_FOLDER = "data_copying\\";

namespace {

// Deeper than any project goes; a folder link that leads back into itself ends here.
constexpr int kMaxCopyDepth = 32;
constexpr size_t kCopyChunk = 64 * 1024;

// Negative means no limit. With 2, two files are copied and the third call fails.
int g_nCopyFailAfter = -1;
int g_nFilesCopied = 0;

// True only when every byte was read, written, synced and closed without error. A failure can
// leave a partial target behind; CheckDataFolder removes it with the whole temporary tree.
bool CopyOneFile(const std::string& from, const std::string& to) {
    if (g_nCopyFailAfter >= 0 && g_nFilesCopied >= g_nCopyFailAfter) return false;
    FILE* in = platform::OpenProjectFile(from, "rb");
    if (!in) return false;
    FILE* out = platform::OpenProjectFile(to, "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    std::vector<char> buffer(kCopyChunk);
    bool ok = true;
    for (;;) {
        size_t n = std::fread(buffer.data(), 1, buffer.size(), in);
        // A short write, as on a full disk, ends the copy as failed.
        if (n > 0 && std::fwrite(buffer.data(), 1, n, out) != n) {
            ok = false;
            break;
        }
        // A short read means either the end or an error, and ferror tells them apart. A file of
        // exactly 65536 bytes needs a second read, which returns 0 and ends the loop.
        if (n < buffer.size()) {
            ok = !std::ferror(in);
            break;
        }
    }
    std::fclose(in);
    // The copy is trusted from the next start on: its bytes must be on the disk before its name is.
    if (!platform::SyncFileToDisk(out)) ok = false;
    // Closing can still report a failed write, so its result counts too.
    if (std::fclose(out) != 0) ok = false;
    ++g_nFilesCopied;
    return ok;
}

// Both folders end with a backslash; the destination exists.
bool CopyFolderContents(const std::string& from, const std::string& to, int depth) {
    // The top folder is depth 0, so 32 levels below it are allowed. Going deeper fails the whole
    // copy instead of leaving folders out unnoticed.
    if (depth > kMaxCopyDepth) return false;
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListProjectFolder(from, entries)) return false;
    for (const platform::FolderEntry& e : entries) {
        std::string source = from + e.sjisName;
        std::string target = to + e.sjisName;
        if (e.bFolder) {
            // The folder must exist before the recursive call, which only fills it.
            if (!platform::CreateProjectFolder(target)) return false;
            if (!CopyFolderContents(source + "\\", target + "\\", depth + 1)) return false;
        } else if (!CopyOneFile(source, target)) {
            return false;
        }
    }
    // Synced after its entries are made, so that the new names reach the disk as well as the
    // contents. Subfolders have already done the same by then.
    return platform::SyncProjectFolder(to);
}

// A copy that never finished (the player was stopped during it) is not project data.
void RemoveUnfinishedCopy() {
    if (platform::ProjectPathExists(DATA_COPY_FOLDER)) platform::DeleteProjectFolderTree(DATA_COPY_FOLDER);
}

}  // namespace

void SetDataCopyFailureForTest(int filesBeforeFailure) { g_nCopyFailAfter = filesBeforeFailure; }

int CheckDataFolder(HWND) {
    // Comes before the test for data\, so a leftover copy is removed even when the project data is
    // present.
    RemoveUnfinishedCopy();
    if (platform::IsProjectFolder(PathTable[PATH_DATA])) return 1;
    if (!platform::IsProjectFolder(PathTable[PATH_DEFAULT])) return 0;
    int answer = ShowMesBox("データが存在しません！デフォルトデータを作成しますか？\n", "デフォルトデータ作成の確認",
                            MB_YESNO);
    if (answer != IDYES) return 0;
    // The copy is assembled beside data\ and takes its name only when complete, so a copy cut
    // short never leaves a data\ that the next start would trust.
    g_nFilesCopied = 0;
    // Each step runs only if the one before succeeded, so the rename cannot give the name data to
    // an incomplete copy.
    bool ok = platform::CreateProjectFolder(DATA_COPY_FOLDER) &&
              CopyFolderContents(PathTable[PATH_DEFAULT], DATA_COPY_FOLDER, 0) &&
              platform::RenameProjectPath("data_copying", "data");
    if (!ok) {
        // Covers a failure at any of the three steps, including a rename that did not go through.
        platform::DeleteProjectFolderTree(DATA_COPY_FOLDER);
        return 0;
    }
    // The new name itself lives in the game folder.
    platform::SyncProjectFolder("");
    return 1;
}

void CreateDataFolders() {
    // Stops at the null entry. Parents precede their children in the list, so each folder's parent
    // has had its turn first.
    for (int i = 0; DataFolders[i]; ++i) platform::CreateProjectFolder(DataFolders[i]);
}

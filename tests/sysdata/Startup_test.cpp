// The player's start-up with the project's system data: the data folder made from the factory
// copy, data\System.dat, and the settings files saved at exit. The built player runs headless.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/PlayerRun.h"
#include "support/RecordBytes.h"
#include "support/SampleGame.h"
#include "support/SystemDatBytes.h"

namespace {

namespace fs = std::filesystem;
using testsupport::BuildDir;
using testsupport::ChildProcess;
using testsupport::ReadTextFile;
using testsupport::TempFolder;
using testsupport::WriteTextFile;

struct PlayerRun {
    int exitCode = -1;
    std::string err;
    std::string report;
};

std::string PlayerPath() { return BuildDir() + "/player"; }

// The sample game (pictures, database, system data) as the tool makes it.
void MakeSampleGame(const TempFolder& game) {
    ASSERT_EQ(testsupport::MakeSampleGame(game.Path()), "");
}

// dialogs: the answers of the dialog script, if any.
PlayerRun RunPlayer(const TempFolder& game, const std::string& dialogs = "") {
    PlayerRun run;
    std::vector<std::pair<std::string, std::string>> env{{"SDL_VIDEODRIVER", "dummy"}};
    if (!dialogs.empty()) {
        WriteTextFile(game / "dialogs.txt", dialogs);
        env.push_back({"PLAYER_DIALOG_SCRIPT", game / "dialogs.txt"});
    }
    run.exitCode = testsupport::RunPlayerToItsEnd({"--game-dir", game.Path()}, env, 5, game / "stderr.txt");
    run.err = ReadTextFile(game / "stderr.txt");
    run.report = ReadTextFile(game / "Report_Game.txt");
    return run;
}

std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// A dialog script that answers the question of making the data with its default button, Yes.
const char* const kYes = "box\nkey Return\n";

const char* const kDataFailure = "「data」フォルダの作成に失敗…";

TEST(StartupWithSystemData, FactoryCopyBecomesTheDataFolder) {
    TempFolder game;
    MakeSampleGame(game);
    // The game's own data folder becomes its only factory copy.
    fs::remove_all(game / "default");
    fs::rename(game / "data", game / "default");
    WriteTextFile(game / "default/System.dat", NewProjectSystemDat("テスト"));
    const std::string bgm = ReadTextFile(game / "default/database/Bgm.dat");
    WriteTextFile(game / "System.ini", "Direct3D=1\nWindowMode=1\nExit\n");
    // Without the options the sample starts with: a player's own are written only by the options
    // screen.
    fs::remove(game / "user_data/Option.dat");
    // Yes, the default button.
    PlayerRun run = RunPlayer(game, kYes);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find(U8(u8"デフォルトデータ作成の確認")), std::string::npos) << run.err;
    EXPECT_EQ(run.report.find(kDataFailure), std::string::npos) << run.report;
    EXPECT_EQ(ReadTextFile(game / "data/database/Bgm.dat"), bgm);
    for (const char* folder : {"user_data/rcd7", "data/lvd7/old_ver", "bmp/hbt", "bgm", "wave"})
        EXPECT_TRUE(fs::is_directory(game / folder)) << folder;
    EXPECT_FALSE(fs::exists(game / "data_copying"));
    // Shutdown after a clean run keeps where the two lists stood; the options stay unwritten.
    const std::string empty = RecordBytes().U32(1010).I32(2).I32(0).I32(0).I32(1).Str("").Bytes();
    EXPECT_EQ(ReadTextFile(game / "user_data/Replay.dat"), empty);
    EXPECT_EQ(ReadTextFile(game / "user_data/Free.dat"), empty);
    EXPECT_FALSE(fs::exists(game / "user_data/Option.dat"));
}

TEST(StartupWithSystemData, CopyThatFailsHalfWayLeavesNoDataFolder) {
    TempFolder game;
    fs::create_directories(game / "default");
    WriteTextFile(game / "default/System.dat", NewProjectSystemDat());
    // A file that cannot be read stops the copy after others were copied.
    fs::create_symlink(game / "nowhere", game / "default/zz_broken.dat");
    WriteTextFile(game / "System.ini", "WindowMode=1\nExit\n");
    PlayerRun run = RunPlayer(game, kYes);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.report.find(kDataFailure), std::string::npos) << run.report;
    EXPECT_FALSE(fs::exists(game / "data"));
    EXPECT_FALSE(fs::exists(game / "data_copying"));
    EXPECT_TRUE(fs::exists(game / "default/System.dat"));
}

// Every file under a folder with its bytes.
std::map<std::string, std::string> FolderContents(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = ReadTextFile(entry.path());
    }
    return files;
}

TEST(StartupWithSystemData, DamagedSystemDataEndsTheStart) {
    TempFolder game;
    MakeSampleGame(game);
    std::string bytes = NewProjectSystemDat();
    WriteTextFile(game / "data/System.dat", bytes.substr(0, bytes.size() - 3));
    WriteTextFile(game / "System.ini", "WindowMode=1\nExit\n");
    // The player's own files from an earlier run: none of them may change.
    fs::create_directories(game / "user_data/story");
    fs::create_directories(game / "user_data/challenge");
    for (const char* file : {"user_data/story/Story01.dat", "user_data/story/Story99.dat",
                             "user_data/challenge/Challenge.dat", "user_data/Option.dat", "user_data/Free.dat"})
        WriteTextFile(game / file, std::string("kept ") + file);
    const auto before = FolderContents(game / "user_data");

    // Every global of the player is built, then destroyed at exit: under the sanitizers any fault
    // there is a report on standard error.
    PlayerRun run = RunPlayer(game);
    // A failed start ends with a failing status of its own; a sanitizer report would show here.
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;
    EXPECT_NE(run.report.find("data\\System.dat の読み込みに失敗…"), std::string::npos) << run.report;
    EXPECT_FALSE(fs::exists(game / "user_data/Replay.dat"));
    EXPECT_EQ(FolderContents(game / "user_data"), before);
}

// Names the safe writer gives its temporary files, anywhere under the folder.
std::vector<std::string> WriterTempFiles(const std::string& folder) {
    static const std::regex kTempName(R"(\..+\.tmp[0-9]+_[0-9]+)");
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (std::regex_match(e.path().filename().string(), kTempName)) found.push_back(e.path().string());
    return found;
}

TEST(StartupWithSystemData, SavesCutShortByKillsLeaveNoTemporaryFilesAfterTheNextStart) {
    TempFolder game;
    MakeSampleGame(game);
    // The drawing mode is given: the start-up dialog's Cancel would end every start before any save.
    WriteTextFile(game / "System.ini", "Direct3D=1\nWindowMode=1\nExit\n");
    ASSERT_EQ(RunPlayer(game).exitCode, 0);
    // What every close writes (a run without a window leaves Window.dat alone). A file missing here
    // would make the comparisons below hold for nothing.
    const std::vector<std::string> saved = {"user_data/Replay.dat", "user_data/Free.dat"};
    std::vector<std::string> whole;
    for (const std::string& file : saved) {
        whole.push_back(ReadTextFile(game / file));
        ASSERT_NE(whole.back(), "") << file << " was not written";
    }

    // Asked to close and killed at once, again and again.
    for (int i = 0; i < 10; ++i) {
        ChildProcess player;
        ASSERT_TRUE(player.Start(PlayerPath(), {"--game-dir", game.Path(), "stage.lvd7"},
                                 {{"SDL_VIDEODRIVER", "dummy"}, {"PLAYER_EXIT_AFTER_FRAMES", "0"}}, game / "err.txt"));
        std::string line;
        ASSERT_TRUE(player.ReadLine(line));
        kill(player.Pid(), SIGTERM);
        kill(player.Pid(), SIGKILL);
        player.Wait();
    }
    // What a kill between a save's write and its rename leaves, made by a process that has ended.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    for (const char* folder : {"user_data/", "user_data/rcd7/", "user_data/free/"})
        WriteTextFile(game / (folder + std::string(".Replay.dat.tmp") + std::to_string(gone) + "_3"), "half");

    PlayerRun next = RunPlayer(game);
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(WriterTempFiles(game / "user_data"), std::vector<std::string>{});
    for (size_t i = 0; i < saved.size(); ++i) EXPECT_EQ(ReadTextFile(game / saved[i]), whole[i]) << saved[i];
}

}  // namespace

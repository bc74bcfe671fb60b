// The built player, run headless in a temporary game folder.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <initializer_list>
#include <set>
#include <sstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/AppWindow.h"
#include "app/BootDialog.h"
#include "platform/Clock.h"
#include "platform/Screen.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "records/DataRecord.h"
#include "res/SampleProject.h"
#include "scenes/Scene.h"
#include "scenes/SceneTitle.h"
#include "support/ChildProcess.h"
#include "support/GoldenImage.h"
#include "support/NamedPipe.h"
#include "support/PictureBytes.h"
#include "support/PlayerRun.h"
#include "support/Progress.h"
#include "support/SampleGame.h"
#include "support/SizeKeepingManager.h"
#include "support/ScratchFolder.h"
#include "support/SystemDatBytes.h"
#include "support/TestProject.h"
#include "support/VirtualDisplay.h"
#include "sysdata/SystemData.h"
#include "sysdata/SystemData.h"

#include <X11/keysym.h>

// Apart from its neighbours' helpers where the tests are built in batches.
namespace player_test {

using testsupport::BuildDir;
using testsupport::ChildProcess;
using testsupport::ScreenWindow;
using testsupport::ReadTextFile;
using testsupport::TempFolder;
using testsupport::VirtualDisplay;
using testsupport::WriteTextFile;

namespace {

std::string PlayerPath() { return BuildDir() + "/player"; }

struct PlayerRun {
    int exitCode = -1;
    std::string out;
    std::string err;
    uint64_t peakResident = 0;  // the player's own largest resident memory, when watched
};

PlayerRun RunPlayer(const TempFolder& game, std::vector<std::string> args, const char* frames = "30",
                    const std::string& inputScript = "", const std::string& frameDump = "",
                    const std::vector<std::pair<std::string, std::string>>& extraEnv = {}) {
    std::vector<std::string> all{"--game-dir", game.Path()};
    all.insert(all.end(), args.begin(), args.end());
    ChildProcess child;
    PlayerRun run;
    std::vector<std::pair<std::string, std::string>> env{{"SDL_VIDEODRIVER", "dummy"},
                                                         {"PLAYER_EXIT_AFTER_FRAMES", frames}};
    if (!inputScript.empty()) env.push_back({"PLAYER_INPUT_SCRIPT", inputScript});
    if (!frameDump.empty()) env.push_back({"PLAYER_FRAME_DUMP", frameDump});
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    env.push_back({"PLAYER_FRAME_COUNT", testsupport::FrameCountPath()});
    if (!child.Start(PlayerPath(), all, env, game / "stderr.txt")) {
        ADD_FAILURE() << "cannot start " << PlayerPath();
        return run;
    }
    std::string killedBecause;
    run.exitCode = testsupport::WaitForEnd(
        child.Pid(), [&] { return child.Wait(&run.out); }, std::atol(frames) + testsupport::kWaitFrames,
        &killedBecause);
    run.err = ReadTextFile(game / "stderr.txt");
    if (!killedBecause.empty()) ADD_FAILURE() << "the player was killed: " << killedBecause << "\n" << run.err;
    return run;
}

// The sample game as the tool makes it, with the given System.ini.
void MakeGameFolder(const TempFolder& game, const std::string& systemIni) {
    ASSERT_EQ(testsupport::MakeSampleGame(game.Path()), "");
    WriteTextFile(game / "System.ini", systemIni);
}

// Width and height from a PNG file's header; 0 x 0 when it is no PNG.
std::pair<int, int> PngSize(const std::string& path) {
    const std::string bytes = ReadTextFile(path);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    auto be32 = [&](size_t at) {
        return static_cast<int>(static_cast<uint8_t>(bytes[at]) << 24 | static_cast<uint8_t>(bytes[at + 1]) << 16 |
                                static_cast<uint8_t>(bytes[at + 2]) << 8 | static_cast<uint8_t>(bytes[at + 3]));
    };
    return {be32(16), be32(20)};
}

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// What a start that cannot have its lock file says, in the report log (Shift-JIS) and on standard error.
const char kNoLockText[] = "player.lock の作成に失敗しました！二重起動の確認なしで続けます";
std::string NoLockTold() { return "player: " + platform::SjisToUtf8(kNoLockText) + "\n"; }

TEST(Player, RunsHeadlessAndClosesAfterTheGivenFrames) {
    TempFolder game;
    MakeGameFolder(game, "Direct3D=1\r\nWindowMode=1\r\nExit\r\n");
    PlayerRun run = RunPlayer(game, {});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::string report = ReadTextFile(game / "Report_Game.txt");
    EXPECT_TRUE(StartsWith(report, "App : ver 1010\r\n")) << report;
    EXPECT_EQ(report.find("System.ini"), std::string::npos) << report;
    EXPECT_EQ(run.err, "");
}

TEST(Player, SampleGameStartsInEveryDrawingModeAndShowsFrames) {
    struct Case {
        const char* name;
        const char* systemIni;
    };
    const Case kCases[] = {
        {"Direct3D window", "Direct3D=1\nWindowMode=1\nExit\n"},
        {"Direct3D full screen 16 bits", "Direct3D=1\nWindowMode=0\nBpp=16\nExit\n"},
        {"DirectDraw window", "Direct3D=0\nWindowMode=1\nExit\n"},
        {"DirectDraw full screen 16 bits", "Direct3D=0\nWindowMode=0\nBpp=16\nExit\n"},
        {"DirectDraw full screen 8 bits", "Direct3D=0\nWindowMode=0\nBpp=8\nExit\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempFolder game;
        MakeGameFolder(game, c.systemIni);
        const std::string frames = game / "frames";
        PlayerRun run = RunPlayer(game, {}, "30", "", frames);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        std::string report = ReadTextFile(game / "Report_Game.txt");
        // The machine's description follows the version line; the display's comes once it runs.
        EXPECT_TRUE(StartsWith(report, "App : ver 1010\r\nOS : ")) << report;
        EXPECT_NE(report.find("\r\nBpp : "), std::string::npos) << report;
        EXPECT_EQ(report.find("Err"), std::string::npos) << report;
        int pngs = 0;
        if (std::filesystem::is_directory(frames)) {
            for (const auto& entry : std::filesystem::directory_iterator(frames)) {
                ++pngs;
                EXPECT_EQ(PngSize(entry.path().string()), std::make_pair(640, 480)) << entry.path();
            }
        }
        EXPECT_GT(pngs, 0);
    }
}

TEST(Player, EscapeClosesTheGame) {
    TempFolder game;
    MakeGameFolder(game, "Direct3D=1\nWindowMode=1\nExit\n");
    WriteTextFile(game / "input.txt", "10 down 27\n");
    PlayerRun run = RunPlayer(game, {}, "0", game / "input.txt");
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

// A run without a window (the dummy video driver) has no place of its own to keep: the place the
// last run in a window left in Window.dat stays as it was, byte for byte, in both drawings.
TEST(Player, AHeadlessRunLeavesTheWindowsPlaceAlone) {
    nDataVersion = DATA_VERSION;
    TempFolder sample;
    MakeGameFolder(sample, "");
    for (const char* ini : {"Direct3D=1\nWindowMode=1\nExit\n", "Direct3D=0\nWindowMode=1\nExit\n"}) {
        SCOPED_TRACE(ini);
        TempFolder game;
        std::filesystem::copy(sample.Path(), game.Path(), std::filesystem::copy_options::recursive);
        WriteTextFile(game / "System.ini", ini);
        const std::string windowDat = game / "user_data/Window.dat";
        std::filesystem::create_directories(game / "user_data");
        cWindowSettings stored;
        stored.m_nLeft = 300;
        stored.m_nTop = 200;
        stored.m_nWidth = 1280;
        stored.m_nHeight = 960;
        stored.m_bMaximized = 1;
        ASSERT_EQ(stored.SaveToFile(windowDat), 1);
        const std::string before = ReadTextFile(windowDat);
        PlayerRun run = RunPlayer(game, {});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(ReadTextFile(windowDat), before);
        // The run closed as usual: the other settings a close keeps were saved.
        EXPECT_TRUE(std::filesystem::is_regular_file(game / "user_data/Replay.dat"));
    }
}

TEST(Player, ErrorsAreShownAndAFailedStartEndsWithAFailureStatus) {
    struct Case {
        const char* name;
        bool dataFolder;
        const char* systemIni;
        bool damagedPalette;
        const char* reportText;  // expected in the report log (Shift-JIS)
        std::string boxText;     // expected in the error box (UTF-8)
        bool startFails;
        const char* dialogs = "";  // the dialog script, if any
    };
    const Case kCases[] = {
        {"no data folder", false, "Exit\n", false, "「data」フォルダの作成に失敗…", "", true},
        // Without a readable System.ini the start asks for the drawing mode: the script starts the game.
        {"System.ini without Exit: the game goes on", true, "WindowMode=1\n", false,
         "System.ini の読み込みに失敗しました！", "", false, "dialog\nkey Return\n"},
        {"window depth not the desktop's", true, "Direct3D=1\nWindowMode=1\nBpp=16\nExit\n", false, nullptr, "", true},
        {"damaged palette file", true, "Direct3D=1\nWindowMode=1\nExit\n", true, "DDLoadPaletteFromFile失敗",
         Utf8(u8"bmp\\plt\\Palette.bmp の読み込みに失敗しました！"), true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempFolder game;
        if (c.dataFolder) {
            MakeGameFolder(game, c.systemIni);
        } else {
            // A game folder whose data cannot be made from its default: a file is in the way.
            WriteTextFile(game / "System.ini", c.systemIni);
            std::filesystem::create_directory(game / "default");
            WriteTextFile(game / "data", "");
        }
        if (c.damagedPalette) {
            // Three bytes of the picture's width and height inverted.
            const std::string palette = game / "bmp/plt/Palette.bmp";
            WriteTextFile(palette, testsupport::FlipBytes(ReadTextFile(palette), {19, 23, 25}));
        }
        std::vector<std::pair<std::string, std::string>> env;
        if (*c.dialogs) {
            WriteTextFile(game / "dialogs.txt", c.dialogs);
            env.push_back({"PLAYER_DIALOG_SCRIPT", game / "dialogs.txt"});
        }
        PlayerRun run = RunPlayer(game, {}, "30", "", "", env);
        if (c.startFails) {
            EXPECT_NE(run.exitCode, 0);
        } else {
            EXPECT_EQ(run.exitCode, 0);
        }
        std::string report = ReadTextFile(game / "Report_Game.txt");
        EXPECT_TRUE(StartsWith(report, "App : ver 1010\r\n"));
        if (c.reportText) {
            EXPECT_NE(report.find(c.reportText), std::string::npos) << report;
        }
        // Headless boxes go to standard error with the caption.
        EXPECT_NE(run.err.find(Utf8(u8"[エラー] ") + c.boxText), std::string::npos) << run.err;
    }
}

// A damaged data\\System.dat, one whose lists are too short for the numbers the game reads them by,
// is refused as a System.dat that cannot be read is: its box, and the start ends.
TEST(Player, ASystemDatWithListsTooShortEndsTheStartWithItsBox) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case kCases[] = {
        {"zeros after the version word", ZeroedSystemDat(DATA_VERSION, 256)},
        {"six option items", ChangedProjectSystemDat([](cSystemData& sd) { sd.m_vOptionMenu.resize(6); })},
        {"one ranking list of a play kind",
         ChangedProjectSystemDat([](cSystemData& sd) { sd.m_vRankConfigs[2].m_vLists.resize(1); })},
    };
    TempFolder sample;
    // The key that enables option item 6 at start-up.
    MakeGameFolder(sample, "Direct3D=1\nWindowMode=1\nReplay_AutomaticSave=1\nExit\n");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        TempFolder game;
        std::filesystem::copy(sample.Path(), game.Path(), std::filesystem::copy_options::recursive);
        WriteTextFile(game / "data/System.dat", c.bytes);
        PlayerRun run = RunPlayer(game, {});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(Utf8(u8"[エラー] data\\System.dat の読み込みに失敗…")), std::string::npos) << run.err;
        const std::string report = ReadTextFile(game / "Report_Game.txt");
        EXPECT_NE(report.find("data\\System.dat の読み込みに失敗…\r\n"), std::string::npos) << report;
        EXPECT_EQ(report.find("err V"), std::string::npos) << report;
    }
}

// The sample game in a window, and a first copy playing a test stage in it until it is asked to
// close; as a test play it reports when it is up.
void StartRunningCopy(const TempFolder& game, ChildProcess& first) {
    ASSERT_NO_FATAL_FAILURE(MakeGameFolder(game, "Direct3D=1\nWindowMode=1\nExit\n"));
    ASSERT_TRUE(first.Start(PlayerPath(), {"--game-dir", game.Path(), "stage.lvd7"},
                            {{"SDL_VIDEODRIVER", "dummy"}, {"PLAYER_EXIT_AFTER_FRAMES", "0"}}, game / "first.txt"));
    std::string line;
    ASSERT_TRUE(first.ReadLine(line));
    EXPECT_EQ(line, "testplay start 1");
}

// The player's largest resident memory so far, its own; 0 before it runs the player. (The kernel's
// count of a child's peak also holds the size this test program had when it started the child.)
uint64_t OwnPeakResident(int pid) {
    const std::string status = ReadTextFile("/proc/" + std::to_string(pid) + "/status");
    const size_t at = status.find("\nVmHWM:");
    if (!StartsWith(status, "Name:\tplayer\n") || at == std::string::npos) return 0;
    return std::strtoull(status.c_str() + at + 7, nullptr, 10) * 1024;
}

// Waits for the player to end; one that is hung, or runs on without ending (as Progress.h tells), is
// killed. Meanwhile *peakResident follows its own largest resident memory.
int WaitOrKill(ChildProcess& child, bool& killed, std::string* rest = nullptr, uint64_t* peakResident = nullptr) {
    const int pid = child.Pid();
    std::string killedBecause;
    const int code = testsupport::WaitForEnd(
        pid,
        // A box left up by a killed player would hold its output open.
        [&] { return child.WaitForExit(rest); }, testsupport::kWaitFrames, &killedBecause,
        [&] {
            if (peakResident) *peakResident = std::max(*peakResident, OwnPeakResident(pid));
        });
    killed = !killedBecause.empty();
    if (killed) std::fprintf(stderr, "the player was killed: %s\n", killedBecause.c_str());
    return code;
}

// Waits for the player to end as WaitOrKill does: one that had to be killed fails the test.
int WaitForItsEnd(ChildProcess& child, std::string* rest = nullptr) {
    bool killed = false;
    const int code = WaitOrKill(child, killed, rest);
    EXPECT_FALSE(killed) << "the player did not end";
    return code;
}

// A picture missing at start-up or on the way to the title ends the start with its box, also while
// the window thread is taking palette and activation messages; a hung player is killed and fails.
TEST(Player, AMissingStartUpOrTitlePictureEndsWithItsErrorWithinSeconds) {
    const char* kPictures[] = {"plt/Palette.bmp", "Debug.bmp", "Symbol.bmp",
                               "Window.bmp",      "Title.bmp", "Accessory.bmp"};
    TempFolder sample;
    MakeGameFolder(sample, "Direct3D=1\nWindowMode=1\nExit\n");
    for (const char* picture : kPictures) {
        SCOPED_TRACE(picture);
        TempFolder game;
        std::filesystem::copy(sample.Path(), game.Path(), std::filesystem::copy_options::recursive);
        ASSERT_TRUE(std::filesystem::remove(game / (std::string("bmp/") + picture)));
        ChildProcess child;
        ASSERT_TRUE(child.Start(PlayerPath(), {"--game-dir", game.Path()},
                                {{"SDL_VIDEODRIVER", "dummy"}, {"PLAYER_EXIT_AFTER_FRAMES", "0"}}, game / "err.txt"));
        bool killed = false;
        const int code = WaitOrKill(child, killed);
        EXPECT_FALSE(killed) << "the player hung";
        EXPECT_EQ(code, 1);
        std::string name = std::string("bmp\\") + picture;
        std::replace(name.begin(), name.end(), '/', '\\');
        const std::string err = ReadTextFile(game / "err.txt");
        EXPECT_NE(err.find(Utf8(u8"[エラー] ") + name + Utf8(u8" の読み込みに失敗")), std::string::npos) << err;
    }
}

// One processor of this program's kept busy by threads of its own, which the watchdog does not
// watch, that never wait: a process given that processor alone gets a quarter of it at most.
class BusyProcessor {
public:
    BusyProcessor() {
        sched_getaffinity(0, sizeof m_all, &m_all);
        while (m_cpu < CPU_SETSIZE - 1 && !CPU_ISSET(m_cpu, &m_all)) ++m_cpu;
        CPU_ZERO(&m_one);
        CPU_SET(m_cpu, &m_one);
        for (int i = 0; i < 3; ++i)
            m_busy.emplace_back([this] {
                sched_setaffinity(0, sizeof m_one, &m_one);
                while (!m_stop.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyProcessor() {
        m_stop = true;
        for (std::thread& t : m_busy) t.join();
    }
    BusyProcessor(const BusyProcessor&) = delete;
    BusyProcessor& operator=(const BusyProcessor&) = delete;

    int Cpu() const { return m_cpu; }
    // The calling thread, and what it starts, on that processor alone; Leave() brings it back.
    bool Take() const { return sched_setaffinity(0, sizeof m_one, &m_one) == 0; }
    void Leave() const { sched_setaffinity(0, sizeof m_all, &m_all); }

private:
    cpu_set_t m_all{}, m_one{};
    int m_cpu = 0;
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_busy;
};

// Daemons of this program's that spin on one processor: started here, they leave for another parent
// at once (as a message bus a player's start launches does), and each ends once it ran for the given
// seconds of its own processor time; killed with this.
class SpinningDaemons {
public:
    SpinningDaemons(const TempFolder& folder, int cpu, int count, int seconds) : m_folder(folder) {
        // Each says its pid as it starts, and leaves a word in a file once it spun its time.
        const std::string daemon = "echo $$ >> '" + (folder / "spinners") + "'; exec taskset -c " +
                                   std::to_string(cpu) + " perl -e '1 while (times)[0] + (times)[1] < " +
                                   std::to_string(seconds) + "; open my $f, \">>\", \"" + (folder / "spun") + "\"'";
        const std::string launch = "for i in $(seq " + std::to_string(count) + "); do (sh -c \"$0\" &); done";
        ChildProcess launcher;
        m_started = launcher.Start("/bin/sh", {"-c", launch, daemon}, {}, folder / "spinners_err.txt") &&
                    launcher.WaitForExit() == 0 &&
                    testsupport::WaitWhileMoving([&] { return Pids().size() == static_cast<size_t>(count); },
                                                 testsupport::ProgressWatch::Children());
    }
    ~SpinningDaemons() {
        for (int pid : Pids()) kill(pid, SIGKILL);
    }
    SpinningDaemons(const SpinningDaemons&) = delete;
    SpinningDaemons& operator=(const SpinningDaemons&) = delete;

    bool Started() const { return m_started; }
    // None of them has spun its time yet.
    bool Spinning() const { return !std::filesystem::exists(m_folder / "spun"); }

private:
    std::vector<int> Pids() const {
        std::vector<int> pids;
        std::istringstream lines(ReadTextFile(m_folder / "spinners"));
        for (int pid; lines >> pid;) pids.push_back(pid);
        return pids;
    }
    const TempFolder& m_folder;
    bool m_started = false;
};

// The watchdog tells a slow player from a hung one by what it does, not by the clock: a player that
// waits for a processor kept busy beside it shows its frames on past the half minute of a hung one
// and ends after them, and one that stands still (stopped by a signal) is killed, be it watched by
// its frames or, without a count of them, by its threads; so it is while daemons of the test's spin
// beside it on a processor they keep busy, which the stopped player waits on for nothing, and none of
// their time is its own.
TEST(Player, TheWatchdogWaitsForAPlayerABusyProcessorSlowsAndKillsOneThatStandsStill) {
    TempFolder game;
    MakeGameFolder(game, "Direct3D=1\nWindowMode=1\nExit\n");
    const std::vector<std::pair<std::string, std::string>> env{{"SDL_VIDEODRIVER", "dummy"},
                                                               {"SDL_AUDIODRIVER", "dummy"}};
    {
        SCOPED_TRACE("slowed");
        std::optional<BusyProcessor> busy(std::in_place);
        // Forty seconds of a paced player's frames.
        constexpr long kFrames = 2400;
        std::vector<std::pair<std::string, std::string>> slowed = env;
        slowed.push_back({"PLAYER_EXIT_AFTER_FRAMES", std::to_string(kFrames)});
        slowed.push_back({"PLAYER_FRAME_COUNT", testsupport::FrameCountPath()});
        // The player takes the processor of the thread that starts it.
        ASSERT_TRUE(busy->Take());
        ChildProcess player;
        const bool started = player.Start(PlayerPath(), {"--game-dir", game.Path()}, slowed, game / "stderr.txt");
        busy->Leave();
        std::string killedBecause;
        const int code = started ? testsupport::WaitForEnd(
                                       player.Pid(), [&] { return player.WaitForExit(); },
                                       kFrames + testsupport::kWaitFrames, &killedBecause)
                                 : 0;
        busy.reset();
        ASSERT_TRUE(started);
        EXPECT_EQ(killedBecause, "") << "a slow player was taken for a hung one";
        EXPECT_EQ(code, 0) << ReadTextFile(game / "stderr.txt");
    }
    for (const bool daemons : {false, true}) {
        for (const bool counted : {true, false}) {
            SCOPED_TRACE(std::string(counted ? "stopped, its frames counted" : "stopped, its frames not counted") +
                         (daemons ? ", daemons spinning beside it" : ""));
            TempFolder folder;
            std::optional<SpinningDaemons> spinning;
            if (daemons) {
                cpu_set_t all;
                sched_getaffinity(0, sizeof all, &all);
                int cpu = 0;
                while (cpu < CPU_SETSIZE - 1 && !CPU_ISSET(cpu, &all)) ++cpu;
                // Each wants five seconds of the one processor: they spin for a quarter of a minute
                // at least, as long as a hung player's three seconds five times over.
                spinning.emplace(folder, cpu, 3, 5);
                ASSERT_TRUE(spinning->Started()) << ReadTextFile(folder / "spinners_err.txt");
            }
            const testsupport::ShortHungTime shortHung(daemons ? 3 : testsupport::kShortHungSeconds);
            std::vector<std::pair<std::string, std::string>> stopped = env;
            stopped.push_back({"PLAYER_EXIT_AFTER_FRAMES", "1000000"});
            if (counted) stopped.push_back({"PLAYER_FRAME_COUNT", testsupport::FrameCountPath()});
            ChildProcess player;
            ASSERT_TRUE(player.Start(PlayerPath(), {"--game-dir", game.Path()}, stopped, game / "stderr.txt"));
            ASSERT_EQ(kill(player.Pid(), SIGSTOP), 0);
            std::string killedBecause;
            EXPECT_EQ(testsupport::WaitForEnd(
                          player.Pid(), [&] { return player.WaitForExit(); }, testsupport::kWaitFrames, &killedBecause),
                      -1);
            EXPECT_NE(killedBecause, "");
            if (!daemons) continue;
            EXPECT_TRUE(spinning->Spinning()) << "the stopped player was called hung only once the daemons ended: "
                                              << killedBecause;
            // The daemons' time is not the stopped player's.
            const std::string itsOwn = counted ? "its threads ran for 0 ms" : "wanted a processor for 0 ms";
            EXPECT_NE(killedBecause.find(itsOwn), std::string::npos) << killedBecause;
        }
    }
}

// What a player waits on may have left the test's processes: a daemon, such as the message bus that a
// player's start launches where none runs, goes to the system as its launcher ends. It works for the
// player all the same: while a busy processor slows it, the player waiting on it (here a process of
// the test's reading what the daemon writes) is not hung; stopped, it holds the player for good, and
// the player is hung. The daemon here works for a second of its own processor time, where the player
// would be hung after three seconds of the time the machine let it run: a quarter of a processor
// makes the daemon take four at least.
TEST(Player, TheWatchdogCountsADaemonThePlayerWaitsOnAsThePlayersOwnWork) {
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "the daemon stopped" : "the daemon slowed");
        TempFolder folder;
        BusyProcessor busy;
        // It says its pid as it starts, and leaves a file once it worked a second.
        const std::string daemon = "echo $$ > '" + (folder / "pid") + "'; exec taskset -c " +
                                   std::to_string(busy.Cpu()) +
                                   " perl -e '1 while (times)[0] + (times)[1] < 1; open my $f, \">\", \"" +
                                   (folder / "worked") + "\"'";
        // The daemon's output is a pipe that the launcher's cat reads to its end, the daemon's.
        ChildProcess launcher;
        ASSERT_TRUE(launcher.Start("/bin/sh", {"-c", "(sh -c \"$0\" &) | cat", daemon}, {}, folder / "err.txt"));
        int pid = 0;
        ASSERT_TRUE(testsupport::WaitWhileMoving(
            [&] { return (pid = std::atoi(ReadTextFile(folder / "pid").c_str())) > 0; },
            testsupport::ProgressWatch::Children()));
        if (stopped) {
            ASSERT_EQ(kill(pid, SIGSTOP), 0);
        }
        const testsupport::ShortHungTime shortHung(3);
        std::string why;
        const bool worked = testsupport::WaitWhileMoving(
            [&] { return std::filesystem::exists(folder / "worked"); },
            testsupport::ProgressWatch::Children().Counting([] { return uint64_t{0}; }, "steps"),
            testsupport::kStandStillSeconds, &why);
        EXPECT_EQ(worked, !stopped) << why;
        if (stopped) {
            EXPECT_NE(why.find("it is hung"), std::string::npos) << why;
        }
        if (!worked) kill(pid, SIGKILL);
        EXPECT_EQ(launcher.WaitForExit(), 0) << ReadTextFile(folder / "err.txt");
    }
}

// The game thread of a player this program started held stopped, as a deadlock holds it, while its
// window and sound threads run on: a tracer stops that one thread alone, and keeps it so until the
// player ends. The game thread is the one of the player's own threads (SDL names those it starts)
// that has run longest once one has run a while.
class GameThreadHold {
public:
    // A player still held is killed with the hold.
    ~GameThreadHold() {
        if (!m_tracer.joinable()) return;
        if (!m_ended) kill(m_pid, SIGKILL);
        m_tracer.join();
    }
    // False, and why, when no game thread was found or it could not be held.
    bool Hold(int pid, std::string& why) {
        long tid = 0;
        // However many frames it shows meanwhile.
        if (!testsupport::WaitWhileMoving([&] { return (tid = GameThread(pid)) != 0; },
                                          testsupport::ProgressWatch::Of({pid}).GiveUpAfterFrames(LONG_MAX),
                                          testsupport::kStandStillSeconds, &why))
            return false;
        std::promise<std::string> held;
        std::future<std::string> told = held.get_future();
        m_pid = pid;
        m_tracer = std::thread([this, tid, &held] {
            // Only the thread that took hold of another may wait for it.
            if (ptrace(PTRACE_SEIZE, tid, nullptr, nullptr) != 0 || ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr) != 0) {
                held.set_value(std::string("ptrace: ") + std::strerror(errno));
                m_ended = true;
                return;
            }
            int status = 0;
            waitpid(static_cast<pid_t>(tid), &status, __WALL);
            held.set_value("");
            // Left stopped at every stop; its end is taken here, or the player's could not be.
            while (waitpid(static_cast<pid_t>(tid), &status, __WALL) == static_cast<pid_t>(tid) && !WIFEXITED(status) &&
                   !WIFSIGNALED(status)) {
            }
            m_ended = true;
        });
        why = told.get();
        return why.empty();
    }

private:
    static long GameThread(int pid) {
        const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
        const std::string name = ReadTextFile("/proc/" + std::to_string(pid) + "/comm");
        long longest = 0;
        unsigned long long longestRan = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(tasks, error)) {
            const long tid = std::atol(entry.path().filename().c_str());
            if (tid == pid || ReadTextFile(entry.path() / "comm") != name) continue;
            const unsigned long long ran = std::strtoull(ReadTextFile(entry.path() / "schedstat").c_str(), nullptr, 10);
            if (ran > longestRan) longest = tid, longestRan = ran;
        }
        constexpr unsigned long long kAWhileNs = 300'000'000;
        return longestRan >= kAWhileNs ? longest : 0;
    }

    int m_pid = 0;
    std::atomic<bool> m_ended{false};
    std::thread m_tracer;
};

// A process's child by its name as the system keeps it (a process started or forked keeps the name
// of its program, or of the process it was forked from, until it names itself).
struct NamedChild {
    int pid = 0;
    bool ended = false;  // ended, and not yet reaped
};

std::vector<NamedChild> ChildrenNamed(int parent, const std::string& name) {
    std::vector<NamedChild> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const int pid = std::atoi(entry.path().filename().c_str());
        if (pid <= 0 || ReadTextFile(entry.path() / "comm") != name + "\n") continue;
        // "pid (name) S ppid ...": the state follows the name, the parent the state.
        const std::string stat = ReadTextFile(entry.path() / "stat");
        const size_t named = stat.rfind(')');
        if (named != std::string::npos && stat.size() > named + 4 && std::atoi(stat.c_str() + named + 4) == parent)
            children.push_back({pid, stat[named + 2] == 'Z'});
    }
    return children;
}

// The player of this program's that runs now, 0 while none.
int RunningPlayer() {
    const std::vector<NamedChild> players = ChildrenNamed(getpid(), "player");
    return players.empty() ? 0 : players.front().pid;
}

// A headless run whose player's game thread hangs while the player's other threads run on is ended
// and fails, telling the player hung once it showed no new frame for the hung time (a short one once
// it is held).
TEST(Player, AHeadlessRunEndsAndFailsWhenThePlayersGameThreadHangs) {
    testsupport::ScratchFolder game;
    ASSERT_EQ(testsupport::MakeSampleGame(game.Path()), "");
    WriteTextFile(game.Path() + "/System.ini", "Direct3D=1\nWindowMode=1\nExit\n");
    GameThreadHold hold;
    std::string notHeld = "no player started";
    std::optional<testsupport::ShortHungTime> shortHung;
    std::thread holder([&] {
        int pid = 0;
        testsupport::WaitWhileMoving([&] { return (pid = RunningPlayer()) != 0; },
                                     testsupport::ProgressWatch::Children());
        if (pid && hold.Hold(pid, notHeld)) {
            notHeld.clear();
            shortHung.emplace();
        }
    });
    testing::TestPartResultArray failures;
    testsupport::PlayerRun run;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        run = testsupport::RunPlayer(game, 1000000, {});
    }
    holder.join();
    if (notHeld.rfind("ptrace: ", 0) == 0) GTEST_SKIP() << "a thread cannot be held here: " << notHeld;
    ASSERT_EQ(notHeld, "");
    EXPECT_EQ(run.exitCode, -1) << run.err;
    ASSERT_EQ(failures.size(), 1);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("it is hung"), std::string::npos)
        << failures.GetTestPartResult(0).message();
}

// Pictures whose failure the start tolerates (the title's menu, the loading screen) are each named
// once on standard error, also when the title loads them again, and the game plays on; a tolerated
// picture no scene has asked for yet (a character sheet) is not named. Direct3D and DirectDraw alike.
TEST(Player, ATolerablePictureFailureIsNamedOnceAndTheGamePlaysOn) {
    const char* kMissing[] = {"GameMode.bmp", "Loading.bmp"};
    TempFolder sample;
    MakeGameFolder(sample, "Direct3D=1\nWindowMode=1\nExit\n");
    for (const char* direct3D : {"1", "0"}) {
        SCOPED_TRACE(std::string("Direct3D=") + direct3D);
        TempFolder game;
        std::filesystem::copy(sample.Path(), game.Path(), std::filesystem::copy_options::recursive);
        WriteTextFile(game / "System.ini", std::string("Direct3D=") + direct3D + "\nWindowMode=1\nExit\n");
        for (const char* picture : kMissing) ASSERT_TRUE(std::filesystem::remove(game / (std::string("bmp/") + picture)));
        ASSERT_TRUE(std::filesystem::remove(game / "bmp/Character2.bmp"));
        // To the options and back: the title loads its pictures a second time.
        testsupport::KeyScript keys;
        keys.Repeat(20, testsupport::VK_DOWN_KEY, 5, 10).Press(75, testsupport::KEY_OK).Press(150, testsupport::KEY_CANCEL);
        WriteTextFile(game / "input.txt", keys.Text());
        PlayerRun run = RunPlayer(game, {}, "260", game / "input.txt", "",
                                  {{"PLAYER_UNPACED", "1"}, {"PLAYER_SCENE_TRACE", game / "scenes.txt"}});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const std::string scenes = ReadTextFile(game / "scenes.txt");
        const size_t options = scenes.find(" scene 7 ");
        ASSERT_NE(options, std::string::npos) << scenes;
        ASSERT_NE(scenes.find(" scene 0 ", options), std::string::npos) << scenes;
        for (const char* picture : kMissing) {
            const std::string line =
                std::string("player: bmp\\") + picture + Utf8(u8" の読み込みに失敗！この画像なしで続けます\n");
            const size_t at = run.err.find(line);
            ASSERT_NE(at, std::string::npos) << run.err;
            EXPECT_EQ(run.err.find(line, at + 1), std::string::npos) << run.err;
        }
        // Only the missing ones, and no box: nothing waits for an answer.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
    }
}

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Player, HelpPrintsTheUsageAndOtherDashArgumentsAreUsageErrors) {
    TempFolder game;
    MakeGameFolder(game, "Direct3D=1\nWindowMode=1\nExit\n");
    for (const char* help : {"-h", "--help"}) {
        PlayerRun run = RunPlayer(game, {help});
        EXPECT_EQ(run.exitCode, 0) << help;
        EXPECT_TRUE(StartsWith(run.out, "usage: player [--game-dir DIR] [STAGE_FILE]\n")) << run.out;
        for (const char* line : {"STAGE_FILE", "PLAYER_INPUT_SCRIPT", "SDL_VIDEODRIVER=dummy", "iconv -f CP932",
                                 "2 for a command line it cannot use or a folder that holds no game"})
            EXPECT_NE(run.out.find(line), std::string::npos) << line;
    }
    EXPECT_FALSE(std::filesystem::exists(game / "Report_Game.txt"));
    PlayerRun unknown = RunPlayer(game, {"-q"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("unknown option -q"), std::string::npos) << unknown.err;
    EXPECT_EQ(unknown.out, "");
    EXPECT_FALSE(std::filesystem::exists(game / "Report_Game.txt"));
}

// Nothing is left in a folder that holds no game, and a game folder keeps no lock file after a close.
TEST(Player, AFolderThatIsNoGameIsRefusedAndTheLockFileGoesAtClose) {
    TempFolder notGame;
    WriteTextFile(notGame / "notes.txt", "mine");
    ChildProcess child;
    ASSERT_TRUE(child.Start(PlayerPath(), {"--game-dir", notGame.Path()},
                            {{"SDL_VIDEODRIVER", "dummy"}, {"PLAYER_EXIT_AFTER_FRAMES", "30"}}, "/dev/null"));
    EXPECT_EQ(WaitForItsEnd(child), 2);
    EXPECT_EQ(FolderNames(notGame.Path()), std::vector<std::string>{"notes.txt"});
    PlayerRun run = RunPlayer(notGame, {});
    EXPECT_NE(run.err.find("is not a game folder: it has neither data nor default in it"), std::string::npos) << run.err;

    TempFolder game;
    MakeGameFolder(game, "Direct3D=1\nWindowMode=1\nExit\n");
    EXPECT_EQ(RunPlayer(game, {}).exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(game / "player.lock"));
    EXPECT_TRUE(std::filesystem::exists(game / "Report_Game.txt"));
}

// Ctrl-C in the terminal closes the game as the desktop's close does: it saves and ends normally.
TEST(Player, InterruptClosesTheGameTheNormalWay) {
    TempFolder game;
    MakeGameFolder(game, "Direct3D=1\nWindowMode=1\nExit\n");
    std::filesystem::remove(game / "user_data/Replay.dat");
    ChildProcess player;
    ASSERT_TRUE(player.Start(PlayerPath(), {"--game-dir", game.Path(), "stage.lvd7"},
                             {{"SDL_VIDEODRIVER", "dummy"}, {"PLAYER_EXIT_AFTER_FRAMES", "0"}}, game / "err.txt"));
    std::string line;
    ASSERT_TRUE(player.ReadLine(line));
    EXPECT_EQ(line, "testplay start 1");
    ASSERT_EQ(kill(player.Pid(), SIGINT), 0);
    std::string rest;
    EXPECT_EQ(WaitForItsEnd(player, &rest), 0) << ReadTextFile(game / "err.txt");
    EXPECT_EQ(rest, "testplay end 1\n");
    EXPECT_TRUE(std::filesystem::exists(game / "user_data/Replay.dat"));
}

// Without a display nobody would see the game: the start says so and ends, and a second start
// without one leaves the copy that is running alone.
TEST(Player, WithoutADisplayTheStartSaysSoAndLeavesTheRunningCopyAlone) {
    TempFolder game;
    ChildProcess first;
    ASSERT_NO_FATAL_FAILURE(StartRunningCopy(game, first));

    // Without a runtime folder the display libraries complain as they look; the player's own word
    // comes first all the same.
    const std::vector<std::pair<std::string, std::string>> noDisplay{
        {"SDL_VIDEODRIVER", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"XDG_RUNTIME_DIR", ""}};
    PlayerRun second = RunPlayer(game, {}, "30", "", "", noDisplay);
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(StartsWith(second.err, "player: no display to show the game on")) << second.err;
    EXPECT_NE(second.err.find("SDL_VIDEODRIVER=dummy"), std::string::npos) << second.err;

    // The first copy is still running: it ends only when asked now.
    ASSERT_EQ(kill(first.Pid(), SIGTERM), 0);
    std::string rest;
    EXPECT_EQ(WaitForItsEnd(first, &rest), 0);
    EXPECT_EQ(rest, "testplay end 1\n");
}

// A Wayland compositor's socket as far as a client's connect goes: it listens.
class ListeningSocket {
public:
    explicit ListeningSocket(const std::filesystem::path& path) {
        m_fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        m_listening = m_fd >= 0 && bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                      listen(m_fd, 4) == 0;
    }
    ~ListeningSocket() {
        if (m_fd >= 0) close(m_fd);
    }
    bool Listening() const { return m_listening; }

private:
    int m_fd = -1;
    bool m_listening = false;
};

// An X server reached over TCP as far as a client's connect goes: it listens on the loopback address
// of the given family, at a port the system picks; its display number is the port less 6000.
class ListeningPort {
public:
    explicit ListeningPort(int family) {
        m_fd = socket(family, SOCK_STREAM, 0);
        sockaddr_storage address{};
        socklen_t size = 0;
        if (family == AF_INET6) {
            auto& in6 = reinterpret_cast<sockaddr_in6&>(address);
            in6.sin6_family = AF_INET6;
            in6.sin6_addr = in6addr_loopback;
            size = sizeof in6;
        } else {
            auto& in = reinterpret_cast<sockaddr_in&>(address);
            in.sin_family = AF_INET;
            in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            size = sizeof in;
        }
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<const sockaddr*>(&address), size) != 0 || listen(m_fd, 4) != 0 ||
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        const uint16_t port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                                                       : reinterpret_cast<sockaddr_in&>(address).sin_port);
        if (port > 6000) m_number = port - 6000;
    }
    ~ListeningPort() {
        if (m_fd >= 0) close(m_fd);
    }
    // 0 when it does not listen.
    int DisplayNumber() const { return m_number; }

private:
    int m_fd = -1;
    int m_number = 0;
};

// Without a display, or with one that does not answer, the play script says so at once, in the
// player's words, before it installs or builds anything. A display that answers lets it go on, and so
// does a video driver that needs none; a driver chosen for one kind of display needs that one.
TEST(Player, ThePlayScriptWithoutADisplaySaysSoBeforeBuilding) {
    VirtualDisplay screen;
    TempFolder runtime;
    ListeningSocket compositor(runtime / "wayland-7");
    ASSERT_TRUE(compositor.Listening());
    // A display number no server here has: neither its socket file nor its abstract name is taken.
    const std::string gone = ":4247";
    ASSERT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X4247"));
    // X servers that listen on TCP only, at the loopback addresses.
    ListeningPort overIp4(AF_INET), overIp6(AF_INET6);
    ASSERT_NE(overIp4.DisplayNumber(), 0);
    const std::string x = screen.Name();
    // Why a case cannot run here: the test's X server or the IPv6 loopback is missing.
    const std::string noScreen = screen.Started() ? "" : "no X server for the test: " + screen.Why();
    const std::string noIp6 = overIp6.DisplayNumber() ? "" : "no IPv6 loopback address";
    const std::pair<std::string, std::string> here{"XDG_RUNTIME_DIR", runtime.Path()};
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> env;
        const char* why;  // null: the script goes on to set up and build
        std::string cannotRun = "";  // empty: the case runs
    };
    const Case kCases[] = {
        {"no display", {}, "(neither DISPLAY nor WAYLAND_DISPLAY is set)"},
        {"an X display that answers", {{"DISPLAY", x}}, nullptr, noScreen},
        {"an X display whose server is gone", {{"DISPLAY", gone}}, "(the X display :4247 does not answer)"},
        {"the same over the network", {{"DISPLAY", "127.0.0.1" + gone + ".0"}},
         "(the X display 127.0.0.1:4247.0 does not answer)"},
        {"an X display over IPv6 that answers", {{"DISPLAY", "[::1]:" + std::to_string(overIp6.DisplayNumber())}},
         nullptr, noIp6},
        {"a local X display that answers over TCP only", {{"DISPLAY", ":" + std::to_string(overIp4.DisplayNumber())}},
         nullptr},
        {"an X display name it cannot read", {{"DISPLAY", "garbage"}}, "(DISPLAY=garbage names no X display)"},
        {"a screen that is no number", {{"DISPLAY", gone + ".x"}}, "(DISPLAY=:4247.x names no X display)"},
        {"a Wayland display that answers", {{"WAYLAND_DISPLAY", "wayland-7"}, here}, nullptr},
        {"a Wayland display where none runs", {{"WAYLAND_DISPLAY", "wayland-8"}, here},
         "(the Wayland display wayland-8 does not answer)"},
        {"an X display that is gone beside a Wayland one that answers",
         {{"DISPLAY", gone}, {"WAYLAND_DISPLAY", "wayland-7"}, here}, nullptr},
        {"the X driver with an X display that answers", {{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", x}}, nullptr,
         noScreen},
        {"the X driver with an X display whose server is gone", {{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", gone}},
         "(the X display :4247 does not answer)"},
        {"the X driver with only a Wayland display",
         {{"SDL_VIDEODRIVER", "x11"}, {"WAYLAND_DISPLAY", "wayland-7"}, here},
         "(DISPLAY is not set)"},
        {"the Wayland driver with only an X display", {{"SDL_VIDEODRIVER", "Wayland"}, {"DISPLAY", x}, here},
         "(the Wayland display wayland-0 does not answer)", noScreen},
        {"the X or the Wayland driver",
         {{"SDL_VIDEODRIVER", "x11,wayland"}, {"DISPLAY", gone}, {"WAYLAND_DISPLAY", "wayland-7"}, here},
         nullptr},
        {"a driver SDL does not have", {{"SDL_VIDEODRIVER", "nosuch"}, {"DISPLAY", gone}},
         "(the X display :4247 does not answer)"},
        {"the dummy video driver", {{"SDL_VIDEODRIVER", "dummy"}, {"DISPLAY", gone}}, nullptr},
        {"the off-screen video driver", {{"SDL_VIDEODRIVER", "offscreen"}, {"DISPLAY", gone}}, nullptr},
        {"the console's video driver", {{"SDL_VIDEODRIVER", "KMSDRM"}, {"DISPLAY", gone}}, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        if (!c.cannotRun.empty()) {
            std::printf("[  SKIPPED ] %s: %s\n", c.name, c.cannotRun.c_str());
            continue;
        }
        // The script in a tree of its own, with steps that only note that they ran.
        TempFolder tree;
        std::filesystem::create_directories(tree / "scripts");
        std::filesystem::copy_file(testsupport::SourceDir() + "/scripts/play", tree / "scripts/play");
        for (const char* step : {"setup", "build"}) {
            WriteTextFile(tree / (std::string("scripts/") + step),
                          std::string("#!/bin/sh\necho ") + step + " >> \"$(dirname \"$0\")/../ran.txt\"\n");
        }
        for (const char* script : {"play", "setup", "build"}) {
            std::filesystem::permissions(tree / (std::string("scripts/") + script), std::filesystem::perms::owner_exec,
                                         std::filesystem::perm_options::add);
        }
        std::vector<std::pair<std::string, std::string>> env{
            {"SDL_VIDEODRIVER", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
        env.insert(env.end(), c.env.begin(), c.env.end());
        ChildProcess play;
        ASSERT_TRUE(play.Start(tree / "scripts/play", {}, env, tree / "err.txt"));
        const int code = play.Wait();
        const std::string err = ReadTextFile(tree / "err.txt");
        if (c.why) {
            EXPECT_EQ(code, 1) << err;
            EXPECT_TRUE(StartsWith(err, std::string("player: no display to show the game on ") + c.why)) << err;
            EXPECT_NE(err.find("SDL_VIDEODRIVER=dummy"), std::string::npos) << err;
            EXPECT_FALSE(std::filesystem::exists(tree / "ran.txt"));
        } else {
            EXPECT_EQ(ReadTextFile(tree / "ran.txt"), "setup\nbuild\n") << err;
        }
    }
}

// Test programs run the player and the sample writer of their build folder, so each builds them
// first: built alone, it must not pass against a player left over from an earlier build.
TEST(Player, EveryTestProgramBuildsThePlayerAndTheSampleWriterFirst) {
    if (!std::filesystem::exists(BuildDir() + "/build.ninja")) GTEST_SKIP() << "the build folder is no Ninja one";
    TempFolder scratch;
    for (const char* program : {"tests_base", "tests_app", "tests_platform", "tests_records", "tests_gfx", "tests_actors",
                                "tests_sysdata", "tests_scenes", "tests_sound", "tests_res", "tests_expr_fuzz"}) {
        SCOPED_TRACE(program);
        // Every command a build of the program alone runs, as if nothing were built yet.
        ChildProcess ninja;
        ASSERT_TRUE(ninja.Start("/bin/sh", {"-c", std::string("ninja -t commands ") + program}, {},
                                scratch / "err.txt", BuildDir()));
        std::string commands;
        ASSERT_EQ(ninja.Wait(&commands), 0) << ReadTextFile(scratch / "err.txt");
        EXPECT_NE(commands.find(" -o player "), std::string::npos);
        EXPECT_NE(commands.find(" -o tools/make_sample_game "), std::string::npos);
    }
}

// The default generator orders whole targets: each test program must come after the player and the
// sample writer, or `cmake --build` reaches a test's link before the programs it needs exist.
TEST(Player, WithMakefilesEveryTestProgramComesAfterThePlayerAndTheSampleWriter) {
    TempFolder scratch;
    ChildProcess cmake;
    ASSERT_TRUE(cmake.Start("/bin/sh", {"-c", "exec cmake -G 'Unix Makefiles' -S \"$0\" -B \"$1\"",
                                        testsupport::SourceDir(), scratch / "b"},
                            {}, scratch / "out.txt"));
    ASSERT_EQ(cmake.Wait(), 0) << ReadTextFile(scratch / "out.txt");
    // The order make follows between targets.
    const std::string order = ReadTextFile(scratch / "b/CMakeFiles/Makefile2");
    for (const char* program : {"tests_base", "tests_app", "tests_platform", "tests_records", "tests_gfx", "tests_actors",
                                "tests_sysdata", "tests_scenes", "tests_sound", "tests_res", "tests_expr_fuzz"}) {
        SCOPED_TRACE(program);
        const std::string rule = std::string("\ntests/CMakeFiles/") + program + ".dir/all: ";
        for (const char* needed : {"CMakeFiles/player.dir/all", "tools/CMakeFiles/make_sample_game.dir/all"}) {
            EXPECT_NE(order.find(rule + needed + "\n"), std::string::npos)
                << program << " may be built before " << needed;
        }
    }
}

// A start stage that is no file is told in a box naming it, and the game goes on at the title.
TEST(Player, AStageNameThatIsAFolderStartsAtTheTitle) {
    struct Case {
        const char* name;
        const char* systemIni;
        std::vector<std::string> args;
        std::string reportText;
        std::string boxText;
    };
    // Too long for the start stage's field: refused before any look-up, with the same box.
    const std::string longName = "data/lvd7/" + std::string(250, 'x');
    const Case kCases[] = {
        {"FreeStage", "Direct3D=1\nWindowMode=1\nFreeStage=data\\lvd7\nExit\n", {}, "「data\\lvd7」の読み込みに失敗しました！",
         Utf8(u8"[エラー] 「data\\lvd7」の読み込みに失敗しました！")},
        {"test play", "Direct3D=1\nWindowMode=1\nExit\n", {"data/lvd7"}, "「data/lvd7」の読み込みに失敗しました！",
         Utf8(u8"[エラー] 「data/lvd7」の読み込みに失敗しました！")},
        {"test play of 260 characters", "Direct3D=1\nWindowMode=1\nExit\n", {longName},
         "「" + longName + "」の読み込みに失敗しました！",
         Utf8(u8"[エラー] 「") + longName + Utf8(u8"」の読み込みに失敗しました！")},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempFolder game;
        MakeGameFolder(game, c.systemIni);
        PlayerRun run = RunPlayer(game, c.args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        if (!c.args.empty()) {
            EXPECT_EQ(run.out, "testplay start 1\ntestplay end 1\n");
        }
        const std::string report = ReadTextFile(game / "Report_Game.txt");
        EXPECT_NE(report.find(c.reportText), std::string::npos) << report;
        EXPECT_NE(run.err.find(c.boxText), std::string::npos) << run.err;
    }
}

// Named pipes in place of the options file and of the test-play stage: the start reads neither and
// goes on as for files it cannot read.
TEST(Player, PipesInPlaceOfFilesDoNotHoldUpTheStart) {
    TempFolder game;
    MakeGameFolder(game, "Direct3D=1\nWindowMode=1\nExit\n");
    std::filesystem::create_directories(game / "user_data");
    std::filesystem::remove(game / "user_data/Option.dat");
    testsupport::WatchedPipe options(game / "user_data/Option.dat");
    testsupport::WatchedPipe stage(game / "data/lvd7/pipe.lvd7_1010");
    ASSERT_TRUE(options.Made() && stage.Made());
    PlayerRun run = RunPlayer(game, {"data/lvd7/pipe.lvd7_1010"});
    EXPECT_EQ(options.Opens(), 0) << "the options file was opened";
    EXPECT_EQ(stage.Opens(), 0) << "the stage was opened";
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "testplay start 1\ntestplay end 1\n");
    EXPECT_NE(run.err.find(Utf8(u8"[エラー] 「data/lvd7/pipe.lvd7_1010」の読み込みに失敗しました！")), std::string::npos)
        << run.err;
}

// Something in the report log's place that is no file is never opened: the start is refused with a
// message, as a report log that cannot be made at all is, and holds up nothing.
TEST(Player, AReportLogThatIsNoFileRefusesTheStartWithAMessage) {
    struct Case {
        const char* name;
        std::function<void(const TempFolder&)> make;
    };
    std::unique_ptr<testsupport::ListenedPipe> pipe;
    const Case kCases[] = {
        {"a named pipe",
         [&](const TempFolder& game) { pipe = std::make_unique<testsupport::ListenedPipe>(game / "Report_Game.txt"); }},
        {"a folder", [](const TempFolder& game) { std::filesystem::create_directory(game / "Report_Game.txt"); }},
        {"a device", [](const TempFolder& game) { std::filesystem::create_symlink("/dev/null", game / "Report_Game.txt"); }},
    };
    TempFolder sample;
    MakeGameFolder(sample, "Direct3D=1\nWindowMode=1\nExit\n");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempFolder game;
        std::filesystem::copy(sample.Path(), game.Path(), std::filesystem::copy_options::recursive);
        pipe.reset();
        c.make(game);
        if (pipe) {
            ASSERT_TRUE(pipe->Made());
        }
        PlayerRun run = RunPlayer(game, {});
        if (pipe) {
            EXPECT_EQ(pipe->Bytes(), 0) << "the report went into the pipe";
        }
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(Utf8(u8"[エラー] Report_Game.txt の作成に失敗しました！")), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::is_regular_file(game / "Report_Game.txt"));
        EXPECT_FALSE(std::filesystem::exists(game / "player.lock"));
    }
}

// A pipe or a folder in the lock file's place holds up nothing, even with a reader waiting at the
// pipe: it is told as no lock, and the game runs.
TEST(Player, APipeOrFolderAsTheLockFileDoesNotHoldUpTheStart) {
    TempFolder sample;
    MakeGameFolder(sample, "Direct3D=1\nWindowMode=1\nExit\n");
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "a named pipe" : "a folder");
        TempFolder game;
        std::filesystem::copy(sample.Path(), game.Path(), std::filesystem::copy_options::recursive);
        std::unique_ptr<testsupport::ListenedPipe> listened;
        if (pipe) {
            listened = std::make_unique<testsupport::ListenedPipe>(game / "player.lock");
            ASSERT_TRUE(listened->Made());
        } else {
            std::filesystem::create_directory(game / "player.lock");
        }
        PlayerRun run = RunPlayer(game, {});
        if (listened) {
            EXPECT_EQ(listened->Bytes(), 0) << "the pid went into the pipe";
        }
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, NoLockTold());
        EXPECT_TRUE(StartsWith(ReadTextFile(game / "Report_Game.txt"), "App : ver 1010\r\n"));
        EXPECT_EQ(std::filesystem::symlink_status(game / "player.lock").type(),
                  pipe ? std::filesystem::file_type::fifo : std::filesystem::file_type::directory);
    }
}

// Anything but a file in the lock's place (a link, a folder, a named pipe, a socket, a device) is
// refused without being opened, and said once on standard error and in the report log; the game runs
// without its lock and leaves what was there as it was.
TEST(Player, AnythingButAFileInPlaceOfTheLockIsToldOnceAndTheGameRunsWithoutIt) {
    enum class Kind { kLinkToAFile, kDanglingLink, kFolder, kPipe, kSocket, kDevice };
    const struct {
        const char* name;
        Kind kind;
    } kCases[] = {
        {"a link to a file", Kind::kLinkToAFile}, {"a link to nothing", Kind::kDanglingLink},
        {"a folder", Kind::kFolder},              {"a named pipe", Kind::kPipe},
        {"a socket", Kind::kSocket},              {"a device", Kind::kDevice},
    };
    const std::string line = std::string("\r\n") + kNoLockText + "\r\n";
    TempFolder sample;
    MakeGameFolder(sample, "Direct3D=1\nWindowMode=1\nExit\n");
    const std::string precious(540, 'p');
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        TempFolder game, outside;
        std::filesystem::copy(sample.Path(), game.Path(), std::filesystem::copy_options::recursive);
        const std::string target = outside / "mine.txt";
        const std::string lock = game / "player.lock";
        std::unique_ptr<testsupport::WatchedPipe> pipe;
        std::unique_ptr<ListeningSocket> socket;
        std::filesystem::file_type kept = std::filesystem::file_type::symlink;
        switch (c.kind) {
        case Kind::kLinkToAFile: WriteTextFile(target, precious); [[fallthrough]];
        case Kind::kDanglingLink: std::filesystem::create_symlink(target, lock); break;
        case Kind::kFolder:
            std::filesystem::create_directory(lock);
            kept = std::filesystem::file_type::directory;
            break;
        case Kind::kPipe:
            pipe = std::make_unique<testsupport::WatchedPipe>(lock);
            ASSERT_TRUE(pipe->Made());
            kept = std::filesystem::file_type::fifo;
            break;
        case Kind::kSocket:
            socket = std::make_unique<ListeningSocket>(lock);
            ASSERT_TRUE(socket->Listening());
            kept = std::filesystem::file_type::socket;
            break;
        case Kind::kDevice:
            // The null device's numbers: a device node of the game folder's own.
            if (mknod(lock.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
                std::printf("[  SKIPPED ] %s: no device node can be made here\n", c.name);
                continue;
            }
            kept = std::filesystem::file_type::character;
            break;
        }
        PlayerRun run = RunPlayer(game, {});
        if (pipe) {
            EXPECT_EQ(pipe->Opens(), 0) << "the pipe was opened";
        }
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, NoLockTold());
        const std::string report = ReadTextFile(game / "Report_Game.txt");
        const size_t at = report.find(line);
        EXPECT_NE(at, std::string::npos) << report;
        EXPECT_EQ(at, report.rfind(line)) << "told twice: " << report;
        EXPECT_EQ(std::filesystem::symlink_status(lock).type(), kept) << "what was in the lock's place went";
        if (c.kind == Kind::kLinkToAFile) {
            EXPECT_EQ(ReadTextFile(target), precious);
        } else {
            EXPECT_FALSE(std::filesystem::exists(target)) << "the link's target was made";
        }
    }
}

// A symbolic link where the player writes (its lock, its report log, a save) is never followed,
// whether it names a file outside the game folder, a named pipe or nothing: it is treated as the
// other things that are no file are there, with the same message, and it stays as it was.
TEST(Player, LinksInPlaceOfTheFilesItWritesAreNeverFollowed) {
    enum class Target { kFile, kPipe, kNothing };
    struct Case {
        const char* place;
        Target target;
        int exitCode;
        std::string told;  // on standard error
    };
    const std::string refused = Utf8(u8"[エラー] Report_Game.txt の作成に失敗しました！");
    const std::string notSaved = Utf8(u8"player: user_data\\Replay.dat の保存に失敗しました！\n");
    const std::string noLock = NoLockTold();
    const Case kCases[] = {
        {"player.lock", Target::kFile, 0, noLock},
        {"player.lock", Target::kPipe, 0, noLock},
        {"player.lock", Target::kNothing, 0, noLock},
        {"Report_Game.txt", Target::kFile, 1, refused},
        {"Report_Game.txt", Target::kPipe, 1, refused},
        {"Report_Game.txt", Target::kNothing, 1, refused},
        {"user_data/Replay.dat", Target::kFile, 0, notSaved},
        {"user_data/Replay.dat", Target::kPipe, 0, notSaved},
        {"user_data/Replay.dat", Target::kNothing, 0, notSaved},
    };
    TempFolder sample;
    MakeGameFolder(sample, "Direct3D=1\nWindowMode=1\nExit\n");
    const std::string precious(540, 'p');
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.place) + (c.target == Target::kFile   ? ", a link to a file"
                                             : c.target == Target::kPipe ? ", a link to a named pipe"
                                                                         : ", a link to nothing"));
        TempFolder game, outside;
        std::filesystem::copy(sample.Path(), game.Path(), std::filesystem::copy_options::recursive);
        const std::string target = outside / "mine.txt";
        std::unique_ptr<testsupport::WatchedPipe> pipe;
        if (c.target == Target::kFile) WriteTextFile(target, precious);
        if (c.target == Target::kPipe) {
            pipe = std::make_unique<testsupport::WatchedPipe>(target);
            ASSERT_TRUE(pipe->Made());
        }
        std::filesystem::remove(game / c.place);
        std::filesystem::create_directories(std::filesystem::path(game / c.place).parent_path());
        std::filesystem::create_symlink(target, game / c.place);
        PlayerRun run = RunPlayer(game, {});
        if (pipe) {
            EXPECT_EQ(pipe->Opens(), 0) << "the pipe was opened";
        }
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        if (c.told.empty()) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
        }
        switch (c.target) {
        case Target::kFile: EXPECT_EQ(ReadTextFile(target), precious); break;
        case Target::kPipe: EXPECT_TRUE(std::filesystem::is_fifo(target)) << "the pipe went"; break;
        case Target::kNothing: EXPECT_FALSE(std::filesystem::exists(target)) << "the link's target was made"; break;
        }
        EXPECT_TRUE(std::filesystem::is_symlink(game / c.place)) << "the link went";
    }
}

TEST(Player, TestPlayReportsStartAndEndOnStandardOutput) {
    TempFolder game;
    MakeGameFolder(game, "Direct3D=1\nWindowMode=1\nExit\n");
    PlayerRun run = RunPlayer(game, {"stage.lvd7"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "testplay start 1\ntestplay end 1\n");
    // The stage does not exist: the game starts at the title instead.
    std::string report = ReadTextFile(game / "Report_Game.txt");
    EXPECT_NE(report.find("「stage.lvd7」の読み込みに失敗しました！"), std::string::npos) << report;
    EXPECT_NE(run.err.find(Utf8(u8"[エラー] 「stage.lvd7」の読み込みに失敗しました！")), std::string::npos) << run.err;

    TempFolder broken;  // data cannot be made from default (a file is in the way): start-up fails
    std::filesystem::create_directory(broken / "default");
    WriteTextFile(broken / "data", "");
    PlayerRun failed = RunPlayer(broken, {"stage.lvd7"});
    EXPECT_EQ(failed.out, "testplay start 1\ntestplay end 0\n");
}

TEST(Player, SecondStartAsksTheRunningCopyToCloseAndTakesOver) {
    TempFolder game;
    ChildProcess first;
    ASSERT_NO_FATAL_FAILURE(StartRunningCopy(game, first));

    // Yes, the default button.
    WriteTextFile(game / "dialogs.txt", "box\nkey Return\n");
    PlayerRun second = RunPlayer(game, {}, "30", "", "", {{"PLAYER_DIALOG_SCRIPT", game / "dialogs.txt"}});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_NE(second.err.find(Utf8(u8"[二重起動]")), std::string::npos) << second.err;

    std::string rest;
    EXPECT_EQ(WaitForItsEnd(first, &rest), 0);
    // It closed the normal way: the window was destroyed and the end was reported.
    EXPECT_EQ(rest, "testplay end 1\n");
}

// A copy that shows no window must not close the one someone is playing: unasked, it says no.
TEST(Player, AHeadlessSecondStartLeavesTheRunningCopyAlone) {
    TempFolder game;
    ChildProcess first;
    ASSERT_NO_FATAL_FAILURE(StartRunningCopy(game, first));

    PlayerRun second = RunPlayer(game, {});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_NE(second.err.find(Utf8(u8"Would you like to restart the game? -> No")), std::string::npos) << second.err;
    // The first copy still holds the game.
    EXPECT_EQ(ReadTextFile(game / "player.lock"), std::to_string(first.Pid()) + "\n");
    ASSERT_EQ(kill(first.Pid(), SIGTERM), 0);
    std::string rest;
    EXPECT_EQ(WaitForItsEnd(first, &rest), 0);
    EXPECT_EQ(rest, "testplay end 1\n");
}

// The lock of a killed copy went with it: the next start neither waits nor asks.
TEST(Player, ALockFileLeftByAKilledCopyIsNoObstacle) {
    TempFolder game;
    ChildProcess first;
    ASSERT_NO_FATAL_FAILURE(StartRunningCopy(game, first));
    ASSERT_EQ(kill(first.Pid(), SIGKILL), 0);
    EXPECT_EQ(first.Wait(), -1);
    ASSERT_TRUE(std::filesystem::exists(game / "player.lock"));

    PlayerRun next = RunPlayer(game, {});
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(next.err.find(Utf8(u8"[二重起動]")), std::string::npos) << next.err;
    EXPECT_FALSE(std::filesystem::exists(game / "player.lock"));
}

// A close can take seconds on a busy machine: a copy that ended while the second start asked leaves
// nothing to close, and Yes starts the game.
TEST(Player, YesStartsTheGameWhenTheCopyToCloseEndedWhileItWasAsked) {
    TempFolder game;
    ChildProcess first;
    ASSERT_NO_FATAL_FAILURE(StartRunningCopy(game, first));
    // Held where it is: it neither ends nor lets go of its lock by itself.
    ASSERT_EQ(kill(first.Pid(), SIGSTOP), 0);

    // The answer comes through a named pipe, which the second start opens once it asks: the question
    // stays up until the test writes Yes, after the first copy has ended.
    const std::string dialogs = game / "dialogs.fifo";
    ASSERT_EQ(mkfifo(dialogs.c_str(), 0600), 0);
    ChildProcess second;
    ASSERT_TRUE(second.Start(PlayerPath(), {"--game-dir", game.Path()},
                             {{"SDL_VIDEODRIVER", "dummy"},
                              {"PLAYER_EXIT_AFTER_FRAMES", "30"},
                              {"PLAYER_DIALOG_SCRIPT", dialogs},
                              {"PLAYER_SCENE_TRACE", game / "scenes.txt"},
                              {"PLAYER_FRAME_COUNT", testsupport::FrameCountPath()}},
                             game / "second.txt"));
    // A pipe's write end opens without waiting only while its read end is open.
    int answer = -1;
    ASSERT_TRUE(testsupport::WaitWhileMoving(
        [&] { return (answer = open(dialogs.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; },
        testsupport::ProgressWatch::Of({second.Pid()})))
        << "the second start did not ask: " << ReadTextFile(game / "second.txt");

    ASSERT_EQ(kill(first.Pid(), SIGKILL), 0);
    bool killed = false;
    EXPECT_EQ(WaitOrKill(first, killed), -1);  // reaped: nothing is left of it, not even its pid
    const std::string yes = "box\nkey Return\n";
    EXPECT_EQ(write(answer, yes.data(), yes.size()), static_cast<ssize_t>(yes.size()));
    close(answer);

    const int code = WaitOrKill(second, killed);
    const std::string err = ReadTextFile(game / "second.txt");
    EXPECT_FALSE(killed) << err;
    EXPECT_EQ(code, 0) << err;
    EXPECT_NE(err.find(Utf8(u8"Would you like to restart the game? -> Yes")), std::string::npos) << err;
    EXPECT_EQ(err.find(Utf8(u8"プログラムの終了に失敗しました。")), std::string::npos) << err;
    // It started as a first start does: the title came, and its lock went with its close.
    const testsupport::PlayerRun traces = testsupport::ReadTraces(game.Path());
    EXPECT_TRUE(std::any_of(traces.scenes.begin(), traces.scenes.end(),
                            [](const auto& s) { return s.second.kind == SCENE_TITLE; }))
        << traces.sceneText;
    EXPECT_FALSE(std::filesystem::exists(game / "player.lock"));
}

// A new game from the title, in the first slot, starts the first stage, where Escape asks to quit.
constexpr const char* kEscapeInTheFirstStage = "20 down 90\n22 up 90\n40 down 90\n42 up 90\n200 down 27\n202 up 27\n";
// The game stands still while the question is up: this Escape comes after the first answer.
constexpr const char* kEscapeAgain = "300 down 27\n302 up 27\n";

// The quit question answered no by Escape or by its own close button leaves the game running: the
// next close asks again, and its yes ends the game before the frame limit would.
TEST(Player, TheQuitQuestionAnsweredNoIsAskedAgainAtTheNextClose) {
    for (const char* answer : {"key Escape", "close"}) {
        SCOPED_TRACE(answer);
        TempFolder game;
        MakeGameFolder(game, "Direct3D=1\nWindowMode=1\nExit\n");
        WriteTextFile(game / "input.txt", std::string(kEscapeInTheFirstStage) + kEscapeAgain);
        WriteTextFile(game / "dialogs.txt", std::string("box\n") + answer + "\nbox\nkey Return\n");
        PlayerRun run = RunPlayer(game, {}, "1000", game / "input.txt", "",
                                  {{"PLAYER_DIALOG_SCRIPT", game / "dialogs.txt"}, {"PLAYER_UNPACED", "1"}});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // The question's text ends in a line feed.
        const std::string asked = Utf8(u8"[終了確認] 終了しますか？\n -> ");
        EXPECT_EQ(run.err, asked + "No\n" + asked + "Yes\n");
    }
}

// A box up blocks no way out: a termination signal, Ctrl-C, Escape or its close button answers it
// with the answer that changes nothing, and the player ends as that answer makes it, at once.
TEST(Player, ABoxUpIsAnsweredBySignalsEscapeAndItsCloseButton) {
    struct Case {
        const char* name;
        const char* script;
        int signal;  // sent once the box is up; 0: the script answers
    };
    const Case kCases[] = {
        {"SIGTERM", "box\nwait\n", SIGTERM},
        {"Ctrl-C", "box\nwait\n", SIGINT},
        {"Escape", "box\nkey Escape\n", 0},
        {"close button", "box\nclose\n", 0},
    };
    TempFolder sample;
    MakeGameFolder(sample, "Direct3D=1\nWindowMode=1\nExit\n");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempFolder game;
        std::filesystem::copy(sample.Path(), game.Path(), std::filesystem::copy_options::recursive);
        ASSERT_TRUE(std::filesystem::remove(game / "bmp/Title.bmp"));
        WriteTextFile(game / "dialogs.txt", c.script);
        ChildProcess child;
        // Standard error comes through the output pipe: the test sees the box come up.
        ASSERT_TRUE(child.Start(PlayerPath(), {"--game-dir", game.Path()},
                                {{"SDL_VIDEODRIVER", "dummy"},
                                 {"PLAYER_EXIT_AFTER_FRAMES", "0"},
                                 {"PLAYER_DIALOG_SCRIPT", game / "dialogs.txt"}},
                                "/dev/stdout"));
        const std::string box = Utf8(u8"[エラー] bmp\\Title.bmp の読み込みに失敗");
        std::string line, seen;
        while (child.ReadLine(line) && line.find(box) == std::string::npos) seen += line + "\n";
        ASSERT_NE(line.find(box), std::string::npos) << seen;
        if (c.signal) {
            ASSERT_EQ(kill(child.Pid(), c.signal), 0);
        }
        bool killed = false;
        std::string rest;
        const int code = WaitOrKill(child, killed, &rest);
        EXPECT_FALSE(killed) << "the box held the player";
        // The failed start's status, and no lock left behind.
        EXPECT_EQ(code, 1) << rest;
        EXPECT_NE((line + "\n" + rest).find(" -> OK"), std::string::npos) << rest;
        EXPECT_FALSE(std::filesystem::exists(game / "player.lock"));
    }
}

// ---- the player on a screen: an X server of the test's own, without a window manager ----------

// A wait for the screen gives up only once the programs on it stood still that long, or the player
// on it is hung or showed its frames without the awaited thing (Progress.h): a busy machine slows
// them without stopping them.
constexpr int kScreenWaitSeconds = testsupport::kStandStillSeconds;

// Skips the test where no X server can be started.
#define SKIP_WITHOUT_SCREEN(display)                                                         \
    if (!(display).Started()) GTEST_SKIP() << "no X server for the test: " << (display).Why()

// The player on the test's X server, its standard error in err.txt; no frame limit. A launcher, when
// given, is a program and its arguments that end by running the player's command line in the same
// process.
void StartOnScreen(const VirtualDisplay& display, const TempFolder& game, const std::vector<std::string>& args,
                   ChildProcess& player, const std::vector<std::pair<std::string, std::string>>& extraEnv = {},
                   const std::vector<std::string>& launcher = {}) {
    std::vector<std::string> all(launcher.empty() ? launcher.begin() : launcher.begin() + 1, launcher.end());
    if (!launcher.empty()) all.push_back(PlayerPath());
    all.insert(all.end(), {"--game-dir", game.Path()});
    all.insert(all.end(), args.begin(), args.end());
    // Under the leak checker: SDL's X11 driver and the D-Bus connection it opens keep allocations
    // until the process ends, which the checker reports with no frame of ours to tell them apart by.
    // These tests are about ending the player; the headless runs keep checking its leaks.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string asanOptions = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
    std::vector<std::pair<std::string, std::string>> env{{"DISPLAY", display.Name()},
                                                         {"SDL_VIDEODRIVER", "x11"},
                                                         {"SDL_RENDER_DRIVER", "software"},
                                                         {"PLAYER_EXIT_AFTER_FRAMES", "0"},
                                                         {"PLAYER_FRAME_COUNT", testsupport::FrameCountPath()},
                                                         {"ASAN_OPTIONS", asanOptions}};
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    ASSERT_TRUE(player.Start(launcher.empty() ? PlayerPath() : launcher[0], all, env, game / "err.txt"));
}

bool IsErrorBox(const ScreenWindow& w) { return w.dialog && w.name == Utf8(u8"エラー"); }
bool IsQuitQuestion(const ScreenWindow& w) { return w.dialog && w.name == Utf8(u8"終了確認"); }

// A game folder whose title picture is missing: the start stops at its error box.
void MakeGameWithoutTitlePicture(const TempFolder& sample, const TempFolder& game) {
    std::filesystem::copy(sample.Path(), game.Path(), std::filesystem::copy_options::recursive);
    ASSERT_TRUE(std::filesystem::remove(game / "bmp/Title.bmp"));
}

using WindowMatch = std::function<bool(const ScreenWindow&)>;

WindowMatch GameWindowOf(const ChildProcess& player) {
    const int pid = player.Pid();
    return [pid](const ScreenWindow& w) { return !w.dialog && w.pid == pid; };
}

// Starts the player on the screen, waits for the window that holds it up (a box, its dialog), then
// signals it: the player ends with the code, leaving no lock and that window gone.
void SignalWhileHeld(VirtualDisplay& display, const TempFolder& game, int signal,
                     const std::function<WindowMatch(const ChildProcess&)>& holder, int code) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
    ChildProcess player;
    ASSERT_NO_FATAL_FAILURE(StartOnScreen(display, game, {}, player));
    const WindowMatch held = holder(player);
    ASSERT_TRUE(display.WaitForWindow(held, kScreenWaitSeconds)) << ReadTextFile(game / "err.txt");
    ASSERT_EQ(kill(player.Pid(), signal), 0);
    bool killed = false;
    const int exitCode = WaitOrKill(player, killed);
    EXPECT_FALSE(killed) << "the player stayed held";
    EXPECT_EQ(exitCode, code) << ReadTextFile(game / "err.txt");
    EXPECT_FALSE(std::filesystem::exists(game / "player.lock"));
    EXPECT_TRUE(display.WaitForNoWindow(held, kScreenWaitSeconds)) << "it stayed on the screen";
}

// On the screen, as headless: a termination signal or Ctrl-C answers the error box and the failed
// start ends the game, leaving no lock and no box behind.
TEST(Player, OnScreenSignalsAnswerTheErrorBoxAndEndTheGame) {
    VirtualDisplay display;
    SKIP_WITHOUT_SCREEN(display);
    TempFolder sample;
    MakeGameFolder(sample, "Direct3D=1\nWindowMode=1\nExit\n");
    for (int signal : {SIGTERM, SIGINT}) {
        TempFolder game;
        ASSERT_NO_FATAL_FAILURE(MakeGameWithoutTitlePicture(sample, game));
        SignalWhileHeld(display, game, signal, [](const ChildProcess&) { return WindowMatch(IsErrorBox); }, 1);
    }
}

// A game that closes on an error keeps to its frame rate until the close reaches its game thread:
// the frames it shows meanwhile are paced like any others, at most 60 in any second.
TEST(Player, OnScreenAGameClosingOnAnErrorShowsItsFramesNoFasterThanItsFrameRate) {
    VirtualDisplay display;
    SKIP_WITHOUT_SCREEN(display);
    TempFolder sample, game;
    MakeGameFolder(sample, "Direct3D=1\nWindowMode=1\nExit\n");
    ASSERT_NO_FATAL_FAILURE(MakeGameWithoutTitlePicture(sample, game));
    const std::string countFile = testsupport::FrameCountPath();
    timespec started{}, ended{};
    clock_gettime(CLOCK_MONOTONIC, &started);
    ChildProcess player;
    ASSERT_NO_FATAL_FAILURE(StartOnScreen(display, game, {}, player, {{"PLAYER_FRAME_COUNT", countFile}}));
    ASSERT_TRUE(display.WaitForWindow(IsErrorBox, kScreenWaitSeconds)) << ReadTextFile(game / "err.txt");
    // The desktop's ask to end answers the box; the failed start then closes.
    ASSERT_EQ(kill(player.Pid(), SIGTERM), 0);
    bool killed = false;
    EXPECT_EQ(WaitOrKill(player, killed), 1) << ReadTextFile(game / "err.txt");
    clock_gettime(CLOCK_MONOTONIC, &ended);
    EXPECT_FALSE(killed) << "the player ran on";
    const double seconds =
        static_cast<double>(ended.tv_sec - started.tv_sec) + static_cast<double>(ended.tv_nsec - started.tv_nsec) * 1e-9;
    // A slower machine only shows fewer frames in the time.
    const long frames = std::atol(ReadTextFile(countFile).c_str());
    EXPECT_LE(frames, static_cast<long>(60 * (seconds + 1))) << "in " << seconds << " s";
}

// A test play whose stage does not exist, held by that error box: the game window's close, or a
// termination signal, answers the box and ends the test play at once, leaving no lock and no box.
void CloseATestPlayHeldByItsBox(VirtualDisplay& display, const TempFolder& game, ChildProcess& player, bool bySignal,
                                const char* heldBy) {
    ScreenWindow window;
    ASSERT_TRUE(display.WaitForWindow(GameWindowOf(player), kScreenWaitSeconds, &window));
    if (bySignal) ASSERT_EQ(kill(player.Pid(), SIGTERM), 0);
    else ASSERT_TRUE(display.AskToClose(window.id));
    bool killed = false;
    std::string out;
    const int code = WaitOrKill(player, killed, &out);
    EXPECT_FALSE(killed) << heldBy;
    EXPECT_EQ(code, 0) << ReadTextFile(game / "err.txt");
    EXPECT_EQ(out, "testplay start 1\ntestplay end 1\n");
    EXPECT_FALSE(std::filesystem::exists(game / "player.lock"));
    EXPECT_TRUE(display.WaitForNoWindow(IsErrorBox, kScreenWaitSeconds)) << "the box stayed up";
}

// The game window's close button, pressed while a box is up, answers the box with the answer that
// changes nothing and then closes the game as it always does: a test play ends without asking.
TEST(Player, OnScreenClosingTheWindowAnswersTheBoxAndClosesTheGame) {
    VirtualDisplay display;
    SKIP_WITHOUT_SCREEN(display);
    TempFolder game;
    MakeGameFolder(game, "Direct3D=1\nWindowMode=1\nExit\n");
    ChildProcess player;
    // The stage does not exist: its box comes up over the shown window.
    ASSERT_NO_FATAL_FAILURE(StartOnScreen(display, game, {"stage.lvd7"}, player));
    ASSERT_TRUE(display.WaitForWindow(IsErrorBox, kScreenWaitSeconds)) << ReadTextFile(game / "err.txt");
    CloseATestPlayHeldByItsBox(display, game, player, false, "the close waited for the box");
}

// Presses the game window's close button while the quit question is up: that ends the game at once,
// without asking again. err is the player's standard error.
void CloseTheGameWindowWhileAsked(VirtualDisplay& display, const TempFolder& game, ChildProcess& player,
                                  std::string& err) {
    ScreenWindow window;
    ASSERT_TRUE(display.WaitForWindow(GameWindowOf(player), kScreenWaitSeconds, &window));
    ASSERT_TRUE(display.AskToClose(window.id));
    bool killed = false;
    const int code = WaitOrKill(player, killed);
    err = ReadTextFile(game / "err.txt");
    EXPECT_FALSE(killed) << "the question came back: " << err;
    EXPECT_EQ(code, 0) << err;
}

// The game window's close button, pressed while the quit question is up, ends the game at once:
// the question is not asked again.
TEST(Player, OnScreenClosingTheWindowWhileTheQuitQuestionIsUpEndsTheGame) {
    VirtualDisplay display;
    SKIP_WITHOUT_SCREEN(display);
    TempFolder game;
    MakeGameFolder(game, "Direct3D=1\nWindowMode=1\nExit\n");
    WriteTextFile(game / "input.txt", kEscapeInTheFirstStage);
    ChildProcess player;
    ASSERT_NO_FATAL_FAILURE(StartOnScreen(display, game, {}, player, {{"PLAYER_INPUT_SCRIPT", game / "input.txt"}}));
    const WindowMatch question = IsQuitQuestion;
    ASSERT_TRUE(display.WaitForWindow(question, kScreenWaitSeconds)) << ReadTextFile(game / "err.txt");
    std::string err;
    ASSERT_NO_FATAL_FAILURE(CloseTheGameWindowWhileAsked(display, game, player, err));
    const std::string asked = Utf8(u8"[終了確認] 終了しますか？");
    EXPECT_NE(err.find(asked), std::string::npos) << err;
    EXPECT_EQ(err.find(asked), err.rfind(asked)) << "asked twice: " << err;
    EXPECT_FALSE(std::filesystem::exists(game / "player.lock"));
    EXPECT_TRUE(display.WaitForNoWindow(question, kScreenWaitSeconds)) << "the question stayed up";
}

// The quit question closed by its own close button is answered no and the game goes on: the next
// close asks again, and the close of the game window that answers it ends the game.
TEST(Player, OnScreenTheQuitQuestionClosedByItsOwnCloseButtonIsAskedAgainAtTheNextClose) {
    VirtualDisplay display;
    SKIP_WITHOUT_SCREEN(display);
    TempFolder game;
    MakeGameFolder(game, "Direct3D=1\nWindowMode=1\nExit\n");
    WriteTextFile(game / "input.txt", std::string(kEscapeInTheFirstStage) + kEscapeAgain);
    ChildProcess player;
    ASSERT_NO_FATAL_FAILURE(StartOnScreen(display, game, {}, player, {{"PLAYER_INPUT_SCRIPT", game / "input.txt"}}));
    const WindowMatch question = IsQuitQuestion;
    ScreenWindow box;
    ASSERT_TRUE(display.WaitForWindow(question, kScreenWaitSeconds, &box)) << ReadTextFile(game / "err.txt");
    ASSERT_TRUE(display.AskToClose(box.id));
    ASSERT_TRUE(display.WaitForNoWindow(question, kScreenWaitSeconds)) << "the question stayed up";
    // Asked again: this time the game window's close answers it.
    ASSERT_TRUE(display.WaitForWindow(question, kScreenWaitSeconds))
        << "the second close was not asked: " << ReadTextFile(game / "err.txt");
    std::string err;
    ASSERT_NO_FATAL_FAILURE(CloseTheGameWindowWhileAsked(display, game, player, err));
    const std::string asked = Utf8(u8"[終了確認] 終了しますか？");
    const size_t first = err.find(asked);
    ASSERT_NE(first, std::string::npos) << err;
    EXPECT_NE(err.find(asked, first + 1), std::string::npos) << "asked once: " << err;
}

// A killed player takes its box with it: no box stays up over a window nobody runs.
TEST(Player, OnScreenABoxEndsWithAKilledPlayer) {
    VirtualDisplay display;
    SKIP_WITHOUT_SCREEN(display);
    TempFolder sample, game;
    MakeGameFolder(sample, "Direct3D=1\nWindowMode=1\nExit\n");
    ASSERT_NO_FATAL_FAILURE(MakeGameWithoutTitlePicture(sample, game));
    ChildProcess player;
    ASSERT_NO_FATAL_FAILURE(StartOnScreen(display, game, {}, player));
    ASSERT_TRUE(display.WaitForWindow(IsErrorBox, kScreenWaitSeconds)) << ReadTextFile(game / "err.txt");
    ASSERT_EQ(kill(player.Pid(), SIGKILL), 0);
    EXPECT_EQ(player.WaitForExit(), -1);
    EXPECT_TRUE(display.WaitForNoWindow(IsErrorBox, kScreenWaitSeconds)) << "the box outlived the player";
}

// ---- the box helper: player-box, the player's child that shows its boxes ----------------------

// The player's running box helper, once there is one; 0 when none came.
int RunningBoxHelperOf(const ChildProcess& player) {
    int helper = 0;
    testsupport::WaitWhileMoving(
        [&] {
            for (const NamedChild& child : ChildrenNamed(player.Pid(), "player-box"))
                if (!child.ended) helper = child.pid;
            return helper != 0;
        },
        testsupport::ProgressWatch::Children());
    return helper;
}

// The sample game in a window on the screen, once the window is shown.
void ShowTheSampleOnScreen(VirtualDisplay& display, const TempFolder& game, ChildProcess& player) {
    ASSERT_NO_FATAL_FAILURE(MakeGameFolder(game, "Direct3D=1\nWindowMode=1\nExit\n"));
    ASSERT_NO_FATAL_FAILURE(StartOnScreen(display, game, {}, player));
    ASSERT_TRUE(display.WaitForWindow(GameWindowOf(player), kScreenWaitSeconds)) << ReadTextFile(game / "err.txt");
}

// Waits until the player has said on standard error that it asks the box.
bool WaitUntilAsked(const TempFolder& game, const std::string& box) {
    return testsupport::WaitWhileMoving([&] { return ReadTextFile(game / "err.txt").find(box) != std::string::npos; },
                                        testsupport::ProgressWatch::Children());
}

// A windowed player has its box helper from its start, before any box, so that no box is forked from
// the player once it runs threads; the helper holds none of the player's standard descriptors, which
// a reader of its output waits on.
TEST(Player, OnScreenTheBoxHelperRunsFromTheStartApartFromThePlayersOutput) {
    VirtualDisplay display;
    SKIP_WITHOUT_SCREEN(display);
    TempFolder game;
    ChildProcess player;
    ASSERT_NO_FATAL_FAILURE(ShowTheSampleOnScreen(display, game, player));
    const std::vector<NamedChild> helpers = ChildrenNamed(player.Pid(), "player-box");
    ASSERT_EQ(helpers.size(), 1u) << "no box helper at the title";
    EXPECT_FALSE(helpers[0].ended);
    const std::string helperFds = "/proc/" + std::to_string(helpers[0].pid) + "/fd/";
    for (const char* fd : {"0", "1", "2"}) {
        std::error_code error;
        EXPECT_EQ(std::filesystem::read_symlink(helperFds + fd, error).string(), "/dev/null") << "descriptor " << fd;
    }
    ASSERT_EQ(kill(player.Pid(), SIGTERM), 0);
    EXPECT_EQ(WaitForItsEnd(player), 0) << ReadTextFile(game / "err.txt");
}

// A helper that does not answer holds neither the game window's close nor a termination signal:
// stopped before the box is asked, or while it is up, the box is answered as those answer a box up
// and the game ends at once, leaving no box behind.
TEST(Player, OnScreenAStoppedBoxHelperHoldsNeitherTheCloseNorASignal) {
    VirtualDisplay display;
    SKIP_WITHOUT_SCREEN(display);
    struct Case {
        const char* name;
        bool stoppedBeforeTheBox;
        bool bySignal;
    };
    const Case kCases[] = {
        {"stopped before the box, SIGTERM", true, true},
        {"stopped before the box, the close", true, false},
        {"stopped with the box up, SIGTERM", false, true},
        {"stopped with the box up, the close", false, false},
    };
    TempFolder sample;
    MakeGameFolder(sample, "Direct3D=1\nWindowMode=1\nExit\n");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempFolder game;
        std::filesystem::copy(sample.Path(), game.Path(), std::filesystem::copy_options::recursive);
        ChildProcess player;
        // The stage does not exist: its box comes up over the shown window.
        ASSERT_NO_FATAL_FAILURE(StartOnScreen(display, game, {"stage.lvd7"}, player));
        const int helper = RunningBoxHelperOf(player);
        ASSERT_NE(helper, 0) << "no box helper: " << ReadTextFile(game / "err.txt");
        if (c.stoppedBeforeTheBox) {
            ASSERT_EQ(kill(helper, SIGSTOP), 0);
            ASSERT_TRUE(WaitUntilAsked(game, Utf8(u8"[エラー]"))) << ReadTextFile(game / "err.txt");
        } else {
            ASSERT_TRUE(display.WaitForWindow(IsErrorBox, kScreenWaitSeconds)) << ReadTextFile(game / "err.txt");
            ASSERT_EQ(kill(helper, SIGSTOP), 0);
        }
        // The player stands still from here: it ends, or it is held.
        const testsupport::ShortHungTime shortHung;
        CloseATestPlayHeldByItsBox(display, game, player, c.bySignal, "the stopped helper held the player");
    }
}

// A launcher that runs the player in a mount namespace of its own whose /proc has no self/exe, as where
// the player cannot find its program there: the rest of /proc stays reachable through links (the
// sanitizers read the process's maps there). mountPoint is an empty folder for the real /proc.
std::vector<std::string> WithoutItsOwnProgramInProc(const std::string& mountPoint) {
    static const char kScript[] = R"(set -e
real=$1; shift
mount --rbind /proc "$real"
mount -t tmpfs none /proc
for entry in "$real"/*; do
    name=${entry##*/}
    case $name in self|thread-self|[0-9]*) ;; *) ln -s "$entry" "/proc/$name" ;; esac
done
mkdir /proc/self
for entry in "$real"/self/*; do
    [ "${entry##*/}" = exe ] || ln -s "$entry" "/proc/self/${entry##*/}"
done
exec "$@")";
    return {"/usr/bin/unshare", "--user", "--map-root-user", "--mount", "/bin/sh", "-c", kScript, "sh", mountPoint};
}

// Stops the player while the hand acts (defined with the dialog tests below).
void ActWhileStopped(const ChildProcess& player, const std::function<bool()>& hand,
                     const std::function<void()>& stopped);

// A helper that ended without an answer, before the box, once it was asked, or with the box up, leaves
// the box to a new helper, which shows it for the player to answer: the quit question answered Yes
// ends the game. So also where /proc does not show the player its own program, and with
// PLAYER_BOX_HELPER_OF in the user's environment: only what the player gives its helper tells it one.
// The ended helper is reaped, and no box is forked from the player, which runs threads. A box whose own process was ended while its helper lives was
// answered, as a box closed: no, and the next Escape asks again.
TEST(Player, OnScreenABoxWhoseHelperEndedIsShownByANewOneAndAnswered) {
    // A window manager gives the box the keyboard, as a desktop does.
    VirtualDisplay display(testsupport::ScreenOptions{1024, 768, true});
    if (!display.Started()) GTEST_SKIP() << "no X server with a window manager for the test: " << display.Why();
    if (!display.HasHand()) GTEST_SKIP() << "the test's X server cannot press keys (no XTEST)";
    enum class Ended { kHelperBeforeTheBox, kHelperOnceAsked, kHelperWithTheBoxUp, kTheBoxItself };
    struct Case {
        const char* name;
        Ended ended;
        bool ownProgramHidden;
        std::vector<std::pair<std::string, std::string>> env;
        int asked;  // how often the question was asked, by the player's standard error
    };
    const Case kCases[] = {
        {"helper killed before the box", Ended::kHelperBeforeTheBox, false, {}, 1},
        {"helper killed once the box was asked", Ended::kHelperOnceAsked, false, {}, 1},
        {"helper killed with the box up", Ended::kHelperWithTheBoxUp, false, {}, 1},
        {"the box's own process killed", Ended::kTheBoxItself, false, {}, 2},
        {"helper killed before the box, no /proc/self/exe", Ended::kHelperBeforeTheBox, true, {}, 1},
        {"helper killed with the box up, no /proc/self/exe", Ended::kHelperWithTheBoxUp, true, {}, 1},
        {"helper killed before the box, PLAYER_BOX_HELPER_OF set", Ended::kHelperBeforeTheBox, false,
         {{"PLAYER_BOX_HELPER_OF", std::to_string(getpid())}}, 1},
    };
    TempFolder sample;
    MakeGameFolder(sample, "Direct3D=1\nWindowMode=1\nExit\n");
    const std::string asked = Utf8(u8"[終了確認] 終了しますか？");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempFolder game, realProc;
        std::vector<std::string> launcher;
        if (c.ownProgramHidden) {
            launcher = WithoutItsOwnProgramInProc(realProc.Path());
            ChildProcess probe;
            std::vector<std::string> args(launcher.begin() + 1, launcher.end());
            args.push_back("/bin/true");
            ASSERT_TRUE(probe.Start(launcher[0], args, {}, game / "probe.txt"));
            if (probe.WaitForExit() != 0) {
                std::printf("[  SKIPPED ] %s: no mount namespace of its own here: %s\n", c.name,
                            ReadTextFile(game / "probe.txt").c_str());
                continue;
            }
        }
        std::filesystem::copy(sample.Path(), game.Path(), std::filesystem::copy_options::recursive);
        WriteTextFile(game / "input.txt", std::string(kEscapeInTheFirstStage) +
                                              (c.ended == Ended::kTheBoxItself ? kEscapeAgain : ""));
        std::vector<std::pair<std::string, std::string>> env = c.env;
        env.push_back({"PLAYER_INPUT_SCRIPT", game / "input.txt"});
        ChildProcess player;
        ASSERT_NO_FATAL_FAILURE(StartOnScreen(display, game, {}, player, env, launcher));
        const int helper = RunningBoxHelperOf(player);
        ASSERT_NE(helper, 0) << "no box helper: " << ReadTextFile(game / "err.txt");
        switch (c.ended) {
        case Ended::kHelperBeforeTheBox: ASSERT_EQ(kill(helper, SIGKILL), 0); break;
        case Ended::kHelperOnceAsked:
            // Held until the question has been asked of it.
            ASSERT_EQ(kill(helper, SIGSTOP), 0);
            ASSERT_TRUE(WaitUntilAsked(game, asked)) << ReadTextFile(game / "err.txt");
            ASSERT_EQ(kill(helper, SIGKILL), 0);
            break;
        case Ended::kHelperWithTheBoxUp:
        case Ended::kTheBoxItself: {
            ASSERT_TRUE(display.WaitForWindow(IsQuitQuestion, kScreenWaitSeconds)) << ReadTextFile(game / "err.txt");
            const std::vector<NamedChild> boxes = ChildrenNamed(helper, "player-box");
            ASSERT_EQ(boxes.size(), 1u) << "no box process";
            const int ended = c.ended == Ended::kTheBoxItself ? boxes[0].pid : helper;
            // The player, stopped, asks nothing meanwhile: the question on the screen after is a new one.
            ActWhileStopped(
                player,
                [&] { return kill(ended, SIGKILL) == 0 && display.WaitForNoWindow(IsQuitQuestion, kScreenWaitSeconds); },
                [] {});
            break;
        }
        }
        ScreenWindow box;
        ASSERT_TRUE(display.WaitForWindow(IsQuitQuestion, kScreenWaitSeconds, &box))
            << "the question was not shown: " << ReadTextFile(game / "err.txt");
        const std::vector<NamedChild> helpers = ChildrenNamed(player.Pid(), "player-box");
        if (c.ended != Ended::kTheBoxItself) {
            EXPECT_TRUE(std::none_of(helpers.begin(), helpers.end(), [&](const NamedChild& h) { return h.pid == helper; }))
                << "the ended helper was not reaped";
        }
        EXPECT_TRUE(std::any_of(helpers.begin(), helpers.end(), [](const NamedChild& h) { return !h.ended; }))
            << "no helper shows the box";
        // A fork of the player keeps its name.
        EXPECT_EQ(ChildrenNamed(player.Pid(), "player").size(), 0u) << "the box was forked from the player";
        ASSERT_TRUE(display.Activate(box.id, kScreenWaitSeconds)) << display.GaveUp();
        ASSERT_TRUE(display.PressKey(XK_Return));
        bool killed = false;
        const int code = WaitOrKill(player, killed);
        const std::string err = ReadTextFile(game / "err.txt");
        EXPECT_FALSE(killed) << "the question was not answered Yes: " << err;
        EXPECT_EQ(code, 0) << err;
        EXPECT_EQ(err.find("(no display to show it)"), std::string::npos) << err;
        size_t times = 0;
        for (size_t at = err.find(asked); at != std::string::npos; at = err.find(asked, at + 1)) ++times;
        EXPECT_EQ(times, static_cast<size_t>(c.asked)) << err;
        EXPECT_FALSE(std::filesystem::exists(game / "player.lock"));
    }
}

// A wait on the screen for what never comes ends with the test's message: once a player at its title
// showed its frames without it, and once a player whose game thread hangs, its window thread serving
// the screen on, showed no new frame for the hung time (a short one once it is held).
TEST(Player, OnScreenAWaitForWhatNeverComesEndsAlsoWhenTheGameThreadHangs) {
    VirtualDisplay display;
    SKIP_WITHOUT_SCREEN(display);
    TempFolder game;
    ChildProcess player;
    ASSERT_NO_FATAL_FAILURE(ShowTheSampleOnScreen(display, game, player));
    // Five seconds of the title's frames, not the half minute of any wait: the box never comes.
    constexpr long kTitleFrames = 300;
    std::string why;
    EXPECT_FALSE(testsupport::WaitWhileMoving([&] { return display.WaitForWindow(IsErrorBox, 0); },
                                              testsupport::ProgressWatch::Children().GiveUpAfterFrames(kTitleFrames),
                                              kScreenWaitSeconds, &why))
        << "the title showed a box";
    EXPECT_NE(why.find("did not come in"), std::string::npos) << why;
    GameThreadHold hold;
    std::string notHeld;
    if (!hold.Hold(player.Pid(), notHeld) && notHeld.rfind("ptrace: ", 0) == 0)
        GTEST_SKIP() << "a thread cannot be held here: " << notHeld;
    ASSERT_EQ(notHeld, "");
    const testsupport::ShortHungTime shortHung;
    EXPECT_FALSE(display.WaitForWindow(IsErrorBox, kScreenWaitSeconds)) << "the held player showed a box";
    EXPECT_NE(display.GaveUp().find("it is hung"), std::string::npos) << display.GaveUp();
}

// The window's title is the game's title from its System.dat, in both names a desktop reads: tools
// and window managers that know only WM_NAME show it as the game wrote it, not as mojibake. The
// start-up drawing-mode dialog, all the desktop sees of the window while it is up, gives the window
// its caption, which is that title too: no window manager shows a window without a name.
TEST(Player, OnScreenTheWindowIsNamedByTheGamesTitle) {
    VirtualDisplay display;
    SKIP_WITHOUT_SCREEN(display);
    const std::string title = platform::SjisToUtf8(res::SAMPLE_GAME_TITLE);
    ASSERT_EQ(title, Utf8(u8"サンプルゲーム"));
    for (const char* ini : {"Direct3D=1\nWindowMode=1\nExit\n", "Direct3D=2\nWindowMode=1\nExit\n"}) {
        SCOPED_TRACE(ini);
        TempFolder game;
        MakeGameFolder(game, ini);
        ChildProcess player;
        ASSERT_NO_FATAL_FAILURE(StartOnScreen(display, game, {}, player));
        // The title is given before the window is first shown, for the game or for the dialog.
        ScreenWindow window;
        ASSERT_TRUE(display.WaitForWindow(GameWindowOf(player), kScreenWaitSeconds, &window))
            << ReadTextFile(game / "err.txt");
        EXPECT_EQ(window.wmName, title);
        EXPECT_EQ(window.netWmName, title);
        ASSERT_EQ(kill(player.Pid(), SIGTERM), 0);
        bool killed = false;
        EXPECT_EQ(WaitOrKill(player, killed), 0) << ReadTextFile(game / "err.txt");
        EXPECT_FALSE(killed);
        // A dialog no one answers was still up: the signal cancelled it, and nothing was chosen.
        EXPECT_FALSE(std::filesystem::exists(game / "user_data/Boot.dat"));
    }
}

// A termination signal or Ctrl-C while the start-up drawing-mode dialog is up cancels it, as its
// Cancel button does: the start ends and nothing is chosen or kept.
TEST(Player, OnScreenSignalsCancelTheDrawingModeDialog) {
    VirtualDisplay display;
    SKIP_WITHOUT_SCREEN(display);
    TempFolder sample;
    MakeGameFolder(sample, "Direct3D=2\nWindowMode=1\nExit\n");
    for (int signal : {SIGTERM, SIGINT}) {
        TempFolder game;
        std::filesystem::copy(sample.Path(), game.Path(), std::filesystem::copy_options::recursive);
        // The window is first shown for the dialog: the display starts after it.
        SignalWhileHeld(display, game, signal, GameWindowOf, 0);
        EXPECT_FALSE(std::filesystem::exists(game / "user_data/Boot.dat"));
    }
}

// The player on the test's X server until it has shown the given frames, as RunPlayer runs it
// without a window; a hung player is killed.
PlayerRun RunOnScreen(const VirtualDisplay& display, const TempFolder& game, const char* frames = "30") {
    PlayerRun run;
    ChildProcess player;
    StartOnScreen(display, game, {}, player, {{"PLAYER_EXIT_AFTER_FRAMES", frames}});
    if (testing::Test::HasFatalFailure()) return run;
    bool killed = false;
    run.exitCode = WaitOrKill(player, killed, &run.out, &run.peakResident);
    EXPECT_FALSE(killed) << "the player hung";
    run.err = ReadTextFile(game / "err.txt");
    return run;
}

// A close in a window keeps its place in Window.dat; a start takes it back when its size is a whole
// zoom, and opens at the largest zoom centred on the desktop when the size is another or there is
// no file.
TEST(Player, OnScreenWindowPlacementIsKeptInWindowDat) {
    nDataVersion = DATA_VERSION;
    VirtualDisplay display;
    SKIP_WITHOUT_SCREEN(display);
    const testsupport::ScreenOptions screen;
    TempFolder game;
    MakeGameFolder(game, "Direct3D=1\nWindowMode=1\nExit\n");
    const std::string windowDat = game / "user_data/Window.dat";
    struct Case {
        const char* name;
        bool file;
        int left, top, width, height;
        int savedLeft, savedTop;  // -1: centred on the desktop
    };
    const Case kCases[] = {
        {"no file: largest zoom, centred", false, 0, 0, 0, 0, -1, -1},
        {"a whole multiple is used", true, 50, 60, 640, 480, 50, 60},
        {"another size is not used", true, 50, 60, 1000, 700, -1, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(windowDat);
        if (c.file) {
            std::filesystem::create_directories(game / "user_data");
            cWindowSettings stored;
            stored.m_nLeft = c.left;
            stored.m_nTop = c.top;
            stored.m_nWidth = c.width;
            stored.m_nHeight = c.height;
            ASSERT_EQ(stored.SaveToFile(windowDat), 1);
        }
        PlayerRun run = RunOnScreen(display, game);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        cWindowSettings saved;
        ASSERT_EQ(saved.LoadFromFile(windowDat), 1);
        EXPECT_EQ(saved.m_nWidth, 640);
        EXPECT_EQ(saved.m_nHeight, 480);
        EXPECT_EQ(saved.m_nLeft, c.savedLeft >= 0 ? c.savedLeft : (screen.width - 640) / 2);
        EXPECT_EQ(saved.m_nTop, c.savedTop >= 0 ? c.savedTop : (screen.height - 480) / 2);
        EXPECT_EQ(saved.m_bMaximized, 0);
    }
}

TEST(Player, OnScreenHugeStoredWindowSizesAreBroughtIntoTheZoomRange) {
    nDataVersion = DATA_VERSION;
    VirtualDisplay display;
    SKIP_WITHOUT_SCREEN(display);
    const testsupport::ScreenOptions screen;
    TempFolder game;
    MakeGameFolder(game, "Direct3D=1\nWindowMode=1\nExit\n");
    PlayerRun usual = RunOnScreen(display, game);
    ASSERT_EQ(usual.exitCode, 0) << usual.err;
    ASSERT_GT(usual.peakResident, 0u);

    const int zoom = MaxZoomFor(screen.width, screen.height);
    struct Case {
        int windowMode, width, height;
        int savedWidth, savedHeight;
    };
    const Case kCases[] = {
        // Mode 1: the clamped size is no whole multiple, so the largest zoom that fits is taken.
        {1, 100000, 100000, zoom * 640, zoom * 480},
        {1, 64000, 48000, zoom * 640, zoom * 480},
        {2, 100000, 100000, std::min(screen.width, 5760), std::min(screen.height, 4320)},
        {2, 64000, 48000, std::min(screen.width, 5760), std::min(screen.height, 4320)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " in window mode " +
                     std::to_string(c.windowMode));
        WriteTextFile(game / "System.ini", "Direct3D=1\nWindowMode=" + std::to_string(c.windowMode) + "\nExit\n");
        cWindowSettings stored;
        stored.m_nLeft = 10;
        stored.m_nTop = 10;
        stored.m_nWidth = c.width;
        stored.m_nHeight = c.height;
        ASSERT_EQ(stored.SaveToFile(game / "user_data/Window.dat"), 1);
        PlayerRun run = RunOnScreen(display, game);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        cWindowSettings saved;
        ASSERT_EQ(saved.LoadFromFile(game / "user_data/Window.dat"), 1);
        EXPECT_EQ(saved.m_nWidth, c.savedWidth);
        EXPECT_EQ(saved.m_nHeight, c.savedHeight);
        EXPECT_GT(run.peakResident, 0u);
        EXPECT_LT(run.peakResident, usual.peakResident + (64ull << 20));
    }
}

// The settings saved as the player closes: one that cannot be written is told on standard error
// and in the report log, and the player still ends normally. A run without a window keeps no
// window place, so it has none to tell.
TEST(Player, SettingsThatCannotBeSavedAtTheEndAreTold) {
    TempFolder sample;
    MakeGameFolder(sample, "Direct3D=1\nWindowMode=1\nExit\n");
    const char* const kFiles[] = {"Window.dat", "Replay.dat", "Free.dat"};
    VirtualDisplay display;
    for (bool onScreen : {false, true}) {
        SCOPED_TRACE(onScreen ? "in a window" : "without a window");
        if (onScreen) SKIP_WITHOUT_SCREEN(display);
        TempFolder game;
        std::filesystem::copy(sample.Path(), game.Path(), std::filesystem::copy_options::recursive);
        // Folders in the files' places stop the super-user's writes too.
        for (const char* file : kFiles) {
            std::filesystem::remove(game / (std::string("user_data/") + file));
            std::filesystem::create_directories(game / (std::string("user_data/") + file));
        }
        PlayerRun run = onScreen ? RunOnScreen(display, game) : RunPlayer(game, {});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const std::string report = ReadTextFile(game / "Report_Game.txt");
        for (const char* file : kFiles) {
            SCOPED_TRACE(file);
            const bool kept = onScreen || std::string(file) != "Window.dat";
            const std::string text = std::string("user_data\\") + file + " の保存に失敗しました！";
            EXPECT_EQ(report.find("\r\n" + text + "\r\n") != std::string::npos, kept) << report;
            const std::string told = "player: user_data\\" + std::string(file) + Utf8(u8" の保存に失敗しました！\n");
            EXPECT_EQ(run.err.find(told) != std::string::npos, kept) << run.err;
        }
    }
}

// ---- the player under a window manager: openbox on the test's X server ------------------------

// The screen of the play-testers' report: the largest zoom of a Direct3D window is 2 there.
constexpr testsupport::ScreenOptions kManagedScreen{1280, 1024, true};

// Starts the player under the window manager and waits until its window is framed and the game runs
// (its first scene is traced): a close then saves the window's place.
ScreenWindow StartManaged(VirtualDisplay& display, const TempFolder& game, ChildProcess& player) {
    std::filesystem::remove(game / "scenes.txt");
    StartOnScreen(display, game, {}, player, {{"PLAYER_SCENE_TRACE", game / "scenes.txt"}});
    const WindowMatch own = GameWindowOf(player);
    ScreenWindow window;
    EXPECT_TRUE(display.WaitForWindow(
        [&](const ScreenWindow& w) { return own(w) && w.managed && !ReadTextFile(game / "scenes.txt").empty(); },
        kScreenWaitSeconds, &window))
        << ReadTextFile(game / "err.txt");
    return window;
}

// Closes the player with the window manager's close button; the window's place is then saved.
void CloseManaged(VirtualDisplay& display, ChildProcess& player, const ScreenWindow& window, const TempFolder& game) {
    ASSERT_TRUE(display.AskToClose(window.id));
    bool killed = false;
    const int code = WaitOrKill(player, killed);
    EXPECT_FALSE(killed) << "the close was not taken";
    EXPECT_EQ(code, 0) << ReadTextFile(game / "err.txt");
}

// A zoom's keys as a hand presses them: a digit with Alt held.
bool PressWithAlt(VirtualDisplay& display, unsigned long keysym) {
    return display.HoldKey(XK_Alt_L) && display.PressKey(keysym) && display.ReleaseKey(XK_Alt_L);
}

#define SKIP_WITHOUT_WINDOW_MANAGER(display) \
    if (!(display).Started()) GTEST_SKIP() << "no X server with a window manager for the test: " << (display).Why()

// A first start opens the window at the largest zoom its drawing allows, centred on the screen; the
// window manager's frame, added when the window is shown, may tip it by the frame's own size.
TEST(Player, OnScreenUnderAWindowManagerAFirstStartIsCentred) {
    VirtualDisplay display(kManagedScreen);
    SKIP_WITHOUT_WINDOW_MANAGER(display);
    struct Case {
        const char* ini;
        int width, height;
    };
    const Case kCases[] = {
        {"Direct3D=1\nWindowMode=1\nExit\n", 1280, 960},
        // DirectDraw keeps a window at the game's own size.
        {"Direct3D=0\nWindowMode=1\nExit\n", 640, 480},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.ini);
        TempFolder game;
        MakeGameFolder(game, c.ini);
        ChildProcess player;
        const ScreenWindow window = StartManaged(display, game, player);
        EXPECT_EQ(window.width, c.width);
        EXPECT_EQ(window.height, c.height);
        EXPECT_NEAR(window.x, (kManagedScreen.width - c.width) / 2, window.frameLeft + window.frameRight);
        EXPECT_NEAR(window.y, (kManagedScreen.height - c.height) / 2, window.frameTop + window.frameBottom);
        CloseManaged(display, player, window, game);
    }
}

// The window opens where the last close found it, start after start, wherever the user put it.
TEST(Player, OnScreenUnderAWindowManagerTheWindowStartsWhereItWasClosed) {
    VirtualDisplay display(kManagedScreen);
    SKIP_WITHOUT_WINDOW_MANAGER(display);
    TempFolder game;
    MakeGameFolder(game, "Direct3D=0\nWindowMode=1\nExit\n");
    ChildProcess first;
    const ScreenWindow opened = StartManaged(display, game, first);
    // The user drags it elsewhere by its title bar.
    ASSERT_TRUE(display.Move(opened.id, 200, 100));
    ScreenWindow moved;
    ASSERT_TRUE(display.WaitForWindow(
        [&](const ScreenWindow& w) { return w.id == opened.id && (w.x != opened.x || w.y != opened.y); },
        kScreenWaitSeconds, &moved));
    CloseManaged(display, first, moved, game);
    for (int start = 2; start <= 4; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        ChildProcess player;
        const ScreenWindow window = StartManaged(display, game, player);
        EXPECT_EQ(window.x, moved.x);
        EXPECT_EQ(window.y, moved.y);
        EXPECT_EQ(window.width, moved.width);
        EXPECT_EQ(window.height, moved.height);
        CloseManaged(display, player, window, game);
    }
}

// A window closed while maximised opens maximised again, and is saved so.
TEST(Player, OnScreenUnderAWindowManagerAMaximisedCloseStartsMaximised) {
    nDataVersion = DATA_VERSION;
    VirtualDisplay display(kManagedScreen);
    SKIP_WITHOUT_WINDOW_MANAGER(display);
    TempFolder game;
    MakeGameFolder(game, "Direct3D=1\nWindowMode=1\nExit\n");
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        ChildProcess player;
        ScreenWindow window = StartManaged(display, game, player);
        // The first is maximised by the window manager's button; the second opens so.
        if (start == 1) {
            EXPECT_FALSE(window.maximized);
            ASSERT_TRUE(display.Maximize(window.id));
        }
        EXPECT_TRUE(display.WaitForWindow([&](const ScreenWindow& w) { return w.id == window.id && w.maximized; },
                                          kScreenWaitSeconds, &window))
            << "not maximised";
        CloseManaged(display, player, window, game);
        cWindowSettings saved;
        ASSERT_EQ(saved.LoadFromFile(game / "user_data/Window.dat"), 1);
        EXPECT_EQ(saved.m_bMaximized, 1);
    }
}

// A game whose frames are always due (unpaced here, as on a machine too slow for its frame rate)
// still answers its window: the focus, whose palette waits for the drawing between two frames, and
// then the close.
TEST(Player, OnScreenUnderAWindowManagerAGameBehindItsFramesTakesTheFocusAndTheClose) {
    VirtualDisplay display(kManagedScreen);
    SKIP_WITHOUT_WINDOW_MANAGER(display);
    TempFolder game;
    MakeGameFolder(game, "Direct3D=1\nWindowMode=1\nExit\n");
    ChildProcess player;
    StartOnScreen(display, game, {}, player, {{"PLAYER_SCENE_TRACE", game / "scenes.txt"}, {"PLAYER_UNPACED", "1"}});
    ScreenWindow window;
    ASSERT_TRUE(display.WaitForWindow(
        [&](const ScreenWindow& w) {
            return GameWindowOf(player)(w) && w.managed && !ReadTextFile(game / "scenes.txt").empty();
        },
        kScreenWaitSeconds, &window))
        << ReadTextFile(game / "err.txt");
    // Another window takes the focus, and a click gives it back: again and again, so that a wait
    // for the drawing meets the frames at all their points.
    const unsigned long other = display.OpenWindow(0, 0, 100, 100, 0x336699);
    ASSERT_NE(other, 0u);
    for (int round = 0; round < 12; ++round) {
        ASSERT_TRUE(display.Activate(other, kScreenWaitSeconds));
        ASSERT_TRUE(display.Activate(window.id, kScreenWaitSeconds));
    }
    CloseManaged(display, player, window, game);
    display.CloseWindow(other);
}

// A picture the window shows, as the server reads it.
struct WindowPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    bool operator==(const WindowPicture&) const = default;
};

// Whether the picture is the game's whole frame (as the player dumped it) at the picture's own zoom:
// each screen pixel a zoom x zoom block of the window.
bool IsFrameAtZoom(const WindowPicture& shown, const testsupport::Picture& frame) {
    if (frame.nWidth <= 0 || shown.width % frame.nWidth != 0) return false;
    const int zoom = shown.width / frame.nWidth;
    if (zoom < 1 || shown.height != frame.nHeight * zoom) return false;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            if (shown.rgb[static_cast<size_t>(y) * shown.width + x] != (frame.At(x / zoom, y / zoom) & 0xFFFFFF))
                return false;
    return true;
}

std::vector<testsupport::Picture> DumpedFrames(const std::string& folder) {
    std::vector<testsupport::Picture> frames;
    for (const auto& file : std::filesystem::directory_iterator(folder))
        frames.push_back(testsupport::ReadPng(file.path().string()));
    return frames;
}

// Whether the picture is one of the frames at its zoom; one that is not is kept for a person to see.
bool ShowsAFrame(const WindowPicture& shown, const std::vector<testsupport::Picture>& frames, const std::string& name) {
    for (const testsupport::Picture& f : frames)
        if (IsFrameAtZoom(shown, f)) return true;
    testsupport::Picture seen{shown.width, shown.height, shown.rgb};
    for (uint32_t& v : seen.argb) v |= 0xFF000000u;
    seen.WritePng(name);
    return false;
}

// The dialogs' light grey between their controls.
constexpr uint32_t kDialogFace = 0xF0F0F0;

// Whether the window shows nothing new since the earlier picture: where it differs from it (or lies
// beyond it), at most the colours of a place nothing was drawn on, the server's black and the
// screen's two-colour weave.
bool ShowsNothingNew(const WindowPicture& shown, const WindowPicture& earlier) {
    std::set<uint32_t> undrawn;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            const uint32_t v = shown.rgb[static_cast<size_t>(y) * shown.width + x];
            if (x < earlier.width && y < earlier.height && v == earlier.rgb[static_cast<size_t>(y) * earlier.width + x])
                continue;
            if (undrawn.insert(v).second && undrawn.size() > 3) return false;
        }
    return true;
}

// Wide enough that a 1280 x 960 window and its frame are wholly on it (the server reads a window
// only there), and the largest zoom is 2.
constexpr testsupport::ScreenOptions kZoom2Screen{1400, 1050, true};

// The game's frames dumped so far (the dialogs' own are dumped beside them).
size_t FramesDumped(const std::string& folder) {
    std::error_code ec;
    size_t count = 0;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        count += StartsWith(it->path().filename().string(), "frame_");
    return count;
}

// Looks at the window a picture after another until the title comes, then closes the game with the
// manager's close; every picture shown is a whole frame at the window's zoom, or what the window held
// before its first frame (the question, if any). It ends at the zoom's width.
void ExpectFramesAtZoomUntilTheTitle(VirtualDisplay& display, const ScreenWindow& window, ChildProcess& player,
                                     const TempFolder& game, const std::string& frames, const WindowPicture& question,
                                     const std::string& name, int width) {
    std::vector<WindowPicture> shown;
    const bool title = testsupport::WaitWhileMoving(
        [&] {
            WindowPicture p;
            if (display.Capture(window.id, p.rgb, p.width, p.height) && (shown.empty() || !(shown.back() == p)))
                shown.push_back(std::move(p));
            const std::string scenes = ReadTextFile(game / "scenes.txt");
            return std::count(scenes.begin(), scenes.end(), '\n') >= 2;
        },
        testsupport::ProgressWatch::Children());
    EXPECT_TRUE(title) << "no title" << ReadTextFile(game / "err.txt");
    ScreenWindow last;
    ASSERT_TRUE(display.WaitForWindow([&](const ScreenWindow& w) { return w.id == window.id; }, kScreenWaitSeconds,
                                      &last));
    CloseManaged(display, player, last, game);
    const std::vector<testsupport::Picture> dumped = DumpedFrames(frames);
    for (size_t i = 0; i < shown.size(); ++i) {
        const WindowPicture& p = shown[i];
        if (ShowsNothingNew(p, question)) continue;
        EXPECT_TRUE(ShowsAFrame(p, dumped, name + std::to_string(i)))
            << "picture " << i << " of " << shown.size() << " (" << p.width << " x " << p.height
            << ") is no whole frame at the window's zoom";
    }
    EXPECT_EQ(last.width, width);
}

// The loading screen and the frames after it fill the window at its zoom, start after start and with
// either renderer: none is drawn for one size of the window and shown in another. The window opens at
// 640 x 480 and takes its zoom of 2 before its first frame.
TEST(Player, OnScreenUnderAWindowManagerEveryFrameFillsTheWindowAtItsZoom) {
    VirtualDisplay display(kZoom2Screen);
    SKIP_WITHOUT_WINDOW_MANAGER(display);
    TempFolder game;
    MakeGameFolder(game, "Direct3D=1\nWindowMode=1\nExit\n");
    const std::string frames = game / "frames";
    int start = 0;
    for (const char* renderer : {"software", "opengl"}) {
        SCOPED_TRACE(renderer);
        ++start;
        std::filesystem::remove_all(frames);
        std::filesystem::remove(game / "scenes.txt");
        ChildProcess player;
        StartOnScreen(display, game, {}, player,
                      {{"PLAYER_SCENE_TRACE", game / "scenes.txt"},
                       {"PLAYER_FRAME_DUMP", frames},
                       {"SDL_RENDER_DRIVER", renderer}});
        ScreenWindow window;
        ASSERT_TRUE(display.WaitForWindow(GameWindowOf(player), kScreenWaitSeconds, &window))
            << ReadTextFile(game / "err.txt");
        ExpectFramesAtZoomUntilTheTitle(display, window, player, game, frames, WindowPicture{},
                                        "zoom_start" + std::to_string(start) + "_", 1280);
    }
}

// The screen above without openbox, for a manager of the test's own.
constexpr testsupport::ScreenOptions kZoom2ScreenForOwnManager{1400, 1050, false};

// Where the window is shown before it takes its zoom (the drawing-mode question is up), the window
// manager answers the new size in its own time: the game shows no frame until the window has the size,
// the window keeping the question meanwhile; then every frame fills it at its zoom.
TEST(Player, OnScreenUnderAManagerSlowToAnswerTheFirstFrameWaitsForTheZoomsSize) {
    VirtualDisplay display(kZoom2ScreenForOwnManager);
    SKIP_WITHOUT_SCREEN(display);
    if (!display.HasHand()) GTEST_SKIP() << "the test's X server cannot press keys (no XTEST)";
    testsupport::SizeKeepingManager manager(display.Name(), testsupport::SizeKeepingManager::Answer::kHolding);
    if (!manager.Started()) GTEST_SKIP() << "no window manager of the test's own: " << manager.Why();
    TempFolder game;
    MakeGameFolder(game, "Direct3D=2\nWindowMode=1\nExit\n");
    const std::string frames = game / "frames";
    ChildProcess player;
    StartOnScreen(display, game, {}, player,
                  {{"PLAYER_SCENE_TRACE", game / "scenes.txt"},
                   {"PLAYER_DIALOG_TRACE", game / "dialogs.txt"},
                   {"PLAYER_FRAME_DUMP", frames},
                   {"SDL_RENDER_DRIVER", "opengl"}});
    ScreenWindow window;
    ASSERT_TRUE(display.WaitForWindow(
        [&](const ScreenWindow& w) { return GameWindowOf(player)(w) && !ReadTextFile(game / "dialogs.txt").empty(); },
        kScreenWaitSeconds, &window))
        << ReadTextFile(game / "err.txt");
    WindowPicture question;
    ASSERT_TRUE(display.WaitForPicture(
        window.id,
        [&](const std::vector<uint32_t>& rgb, int width, int height) {
            question = {width, height, rgb};
            return std::count(rgb.begin(), rgb.end(), kDialogFace) > 0;
        },
        kScreenWaitSeconds));
    // Start: the player asks for its zoom, which the manager holds.
    ASSERT_TRUE(display.PressKey(XK_Return));
    ASSERT_TRUE(display.WaitForWindow([&](const ScreenWindow&) { return manager.HoldsSize(window.id, 1280, 960); },
                                      kScreenWaitSeconds))
        << "the zoom's size was never asked: " << ReadTextFile(game / "err.txt");
    {
        // A player that does not wait shows its frames at once.
        const testsupport::ShortHungTime shortHung(1);
        testsupport::WaitWhileMoving([&] { return FramesDumped(frames) > 0; }, testsupport::ProgressWatch::Children());
    }
    WindowPicture held;
    ASSERT_TRUE(display.Capture(window.id, held.rgb, held.width, held.height));
    EXPECT_EQ(FramesDumped(frames), 0u) << "a frame was shown before the window had its size";
    EXPECT_EQ(held.width, 640);
    EXPECT_TRUE(ShowsNothingNew(held, question) || ShowsAFrame(held, DumpedFrames(frames), "zoom_held"))
        << "drawn for another size";
    manager.Release();
    ExpectFramesAtZoomUntilTheTitle(display, window, player, game, frames, question, "zoom_held_", 1280);
}

// A manager that never answers the zoom's size holds the game no longer than the close: the manager's
// close, or a termination signal, ends it.
TEST(Player, OnScreenUnderAManagerThatNeverAnswersTheCloseEndsTheGame) {
    VirtualDisplay display(kZoom2ScreenForOwnManager);
    SKIP_WITHOUT_SCREEN(display);
    testsupport::SizeKeepingManager manager(display.Name(), testsupport::SizeKeepingManager::Answer::kHolding);
    if (!manager.Started()) GTEST_SKIP() << "no window manager of the test's own: " << manager.Why();
    for (const bool bySignal : {false, true}) {
        SCOPED_TRACE(bySignal ? "a termination signal" : "the manager's close");
        TempFolder game;
        MakeGameFolder(game, "Direct3D=2\nWindowMode=1\nExit\n");
        ChildProcess player;
        StartOnScreen(display, game, {}, player, {{"PLAYER_DIALOG_TRACE", game / "dialogs.txt"}});
        ScreenWindow window;
        ASSERT_TRUE(display.WaitForWindow(
            [&](const ScreenWindow& w) { return GameWindowOf(player)(w) && !ReadTextFile(game / "dialogs.txt").empty(); },
            kScreenWaitSeconds, &window))
            << ReadTextFile(game / "err.txt");
        ASSERT_TRUE(display.PressKey(XK_Return));
        ASSERT_TRUE(display.WaitForWindow([&](const ScreenWindow&) { return manager.HoldsSize(window.id, 1280, 960); },
                                          kScreenWaitSeconds))
            << "the zoom's size was never asked: " << ReadTextFile(game / "err.txt");
        if (bySignal) ASSERT_EQ(kill(player.Pid(), SIGTERM), 0);
        else ASSERT_TRUE(display.AskToClose(window.id));
        // Taken at once: the wait's 5 s bound would pass first.
        const testsupport::ShortHungTime shortHung(4);
        bool killed = false;
        const int code = WaitOrKill(player, killed);
        EXPECT_FALSE(killed) << "the close was not taken";
        EXPECT_EQ(code, 0) << ReadTextFile(game / "err.txt");
    }
}

// Whether a process still runs; one that ended and waits to be reaped does not.
bool IsRunning(int pid) {
    const std::string stat = ReadTextFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t name = stat.rfind(')');
    return name != std::string::npos && name + 2 < stat.size() && stat[name + 2] != 'Z' && stat[name + 2] != 'X';
}

// A test program killed midway, as CTest's timeout kills one, leaves no X server or window manager
// of its own running.
TEST(Player, OnScreenTheTestsServerAndWindowManagerEndWithAKilledTestProgram) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t copy = fork();
    ASSERT_GE(copy, 0);
    if (copy == 0) {
        close(report[0]);
        VirtualDisplay display(kManagedScreen);
        std::string pids = display.Started() ? "" : "-";
        for (int pid : display.Pids()) pids += std::to_string(pid) + " ";
        pids += "\n";
        if (write(report[1], pids.data(), pids.size()) < 0) _exit(1);
        for (;;) pause();  // until killed
    }
    close(report[1]);
    std::string pids;
    char buffer[64];
    for (ssize_t n; pids.find('\n') == std::string::npos && (n = read(report[0], buffer, sizeof buffer)) > 0;)
        pids.append(buffer, static_cast<size_t>(n));
    close(report[0]);
    kill(copy, SIGKILL);
    waitpid(copy, nullptr, 0);
    std::istringstream started(pids);
    std::vector<int> programs;
    for (int pid; started >> pid;) programs.push_back(pid);
    if (pids.empty() || pids[0] == '-') {
        GTEST_SKIP() << "no X server with a window manager for the test";
    }
    ASSERT_EQ(programs.size(), 2u) << pids;
    for (int pid : programs) {
        testsupport::WaitWhileMoving([&] { return !IsRunning(pid); }, testsupport::ProgressWatch::Of({pid}));
        EXPECT_FALSE(IsRunning(pid)) << "process " << pid << " outlived the test program";
        if (IsRunning(pid)) kill(pid, SIGKILL);
    }
}

TEST(Player, PausedAndQuitTestPlayLeavesTheSameHashesTwice) {
    TempFolder game;
    MakeGameFolder(game, "Direct3D=1\nWindowMode=1\nExit\n");
    // Pause, continue with the first button, pause again, up to "quit" and choose it.
    WriteTextFile(game / "input.txt",
                  "40 down 32\n45 up 32\n60 down 90\n63 up 90\n"
                  "80 down 32\n85 up 32\n100 down 38\n103 up 38\n110 down 90\n113 up 90\n");
    std::string hashes[2];
    for (int i = 0; i < 2; ++i) {
        const std::string file = game / ("hash" + std::to_string(i) + ".txt");
        PlayerRun run = RunPlayer(game, {"data\\lvd7\\stage1.lvd7_1010"}, "400", game / "input.txt", "",
                                  {{"PLAYER_SEED", "77"}, {"PLAYER_STATE_HASH", file}, {"PLAYER_UNPACED", "1"}});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "testplay start 1\ntestplay end 1\n");
        // The game thread may run a few frames of the fade-out before the close reaches it: the
        // play ends at the first line of the leave phase.
        const std::string all = ReadTextFile(file);
        const size_t leave = all.find(" 7 ");
        ASSERT_NE(leave, std::string::npos) << all;
        hashes[i] = all.substr(0, all.find('\n', leave) + 1);
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    std::vector<int> phases;
    std::istringstream lines(hashes[0]);
    long long frame = 0, lastFrame = -1;
    int phase = 0;
    std::string hash;
    while (lines >> frame >> phase >> hash) {
        if (phases.empty() || phases.back() != phase) phases.push_back(phase);
        lastFrame = frame;
    }
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 2, 3, 2, 3, 7}));
    EXPECT_LT(lastFrame, 150) << "closed by the quit, long before the frame limit";
}

TEST(Player, AFrameLimitEndsTheRunAfterExactlyThatManyFrames) {
    TempFolder game;
    MakeGameFolder(game, "Direct3D=1\nWindowMode=1\nExit\n");
    // Unpaced, the game thread would run on for as long as the close takes to reach the window
    // thread; on a busy machine that is any number of frames.
    for (const char* frames : {"90", "150"}) {
        const std::string file = game / (std::string("hash") + frames + ".txt");
        PlayerRun run = RunPlayer(game, {"data\\lvd7\\stage1.lvd7_1010"}, frames, "", "",
                                  {{"PLAYER_SEED", "5"}, {"PLAYER_STATE_HASH", file}, {"PLAYER_UNPACED", "1"}});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const std::string hashes = ReadTextFile(file);
        EXPECT_EQ(std::count(hashes.begin(), hashes.end(), '\n'), std::atoi(frames)) << hashes;
    }
}

// A run told to close after n frames shows n frames after the start's picture, and its dump holds
// every one of them, the last too, however the window thread and the game's come round to it: the
// same files at every run. On one processor the two threads take turns, as on a busy machine.
TEST(Player, ARunThatClosesAfterItsFramesDumpsEveryOneOfThemAtEveryRun) {
    TempFolder game;
    cpu_set_t all, one;
    sched_getaffinity(0, sizeof all, &all);
    int cpu = 0;
    while (cpu < CPU_SETSIZE - 1 && !CPU_ISSET(cpu, &all)) ++cpu;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    for (const char* systemIni : {"Direct3D=1\nWindowMode=1\nExit\n", "Direct3D=0\nWindowMode=1\nExit\n"}) {
        MakeGameFolder(game, systemIni);
        for (const int frames : {1, 2, 5}) {
            std::vector<std::string> expected;
            // The start's picture, then the n frames.
            for (int i = 1; i <= 1 + frames; ++i) {
                char name[32];
                std::snprintf(name, sizeof name, "frame_%06d.png", i);
                expected.push_back(name);
            }
            for (int run = 0; run < 4; ++run) {
                SCOPED_TRACE(std::string(systemIni, 10) + ", " + std::to_string(frames) + " frames, run " +
                             std::to_string(run));
                const std::string dump = game / ("frames" + std::to_string(frames) + "_" + std::to_string(run));
                // The player takes the processor of the thread that starts it.
                ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
                const PlayerRun played = RunPlayer(game, {}, std::to_string(frames).c_str(), "", dump);
                sched_setaffinity(0, sizeof all, &all);
                EXPECT_EQ(played.exitCode, 0) << played.err;
                std::vector<std::string> dumped;
                std::error_code error;
                for (const auto& entry : std::filesystem::directory_iterator(dump, error))
                    dumped.push_back(entry.path().filename());
                std::sort(dumped.begin(), dumped.end());
                EXPECT_EQ(dumped, expected);
            }
        }
    }
}

TEST(Player, ASecondStartWithoutTheLockLeavesTheRunningCopysReportLog) {
    TempFolder game;
    ChildProcess first;
    ASSERT_NO_FATAL_FAILURE(StartRunningCopy(game, first));
    // Stopped, the first copy can neither close nor let go of its lock.
    ASSERT_EQ(kill(first.Pid(), SIGSTOP), 0);
    const std::string log = game / "Report_Game.txt";
    const std::string report = ReadTextFile(log);
    const auto written = std::filesystem::last_write_time(log);

    // Told to say yes, the second start waits in vain for the first copy, and gives up.
    WriteTextFile(game / "dialogs.txt", "box\nkey Return\n");
    PlayerRun second = RunPlayer(game, {}, "30", "", "", {{"PLAYER_DIALOG_SCRIPT", game / "dialogs.txt"}});
    EXPECT_NE(second.exitCode, 0);
    EXPECT_NE(second.err.find(Utf8(u8"プログラムの終了に失敗しました。")), std::string::npos) << second.err;
    EXPECT_EQ(ReadTextFile(log), report);
    EXPECT_EQ(std::filesystem::last_write_time(log), written);

    // Going on, the first copy finds the close request and closes the normal way.
    ASSERT_EQ(kill(first.Pid(), SIGCONT), 0);
    std::string rest;
    EXPECT_EQ(WaitForItsEnd(first, &rest), 0);
    EXPECT_EQ(rest, "testplay end 1\n");
}

// A test play of the sample's first stage with F1 held for two frames once the play runs: the
// replay-save dialog opens twice.
constexpr const char* kStageOne = "data\\lvd7\\stage1.lvd7";
constexpr const char* kReplaysEverywhere = "Direct3D=1\nWindowMode=1\nReplay_On=2\nExit\n";
constexpr const char* kF1TwoFrames = "300 down 112\n302 up 112\n";
constexpr const char* kF1Frames = "330";

std::vector<std::string> ReplayFiles(const TempFolder& game) {
    const std::string folder = game / "user_data/rcd7";
    if (!std::filesystem::is_directory(folder)) return {};
    return FolderNames(folder);
}

// Nobody sees a dialog of a run without a window: unless the dialog script answers it, it takes
// the answer that changes nothing, and no replay is written.
TEST(Player, AHeadlessReplayHotKeySavesOnlyWhatTheDialogScriptSays) {
    struct Case {
        const char* dialogs;
        size_t replays;
    };
    const Case kCases[] = {{"", 0}, {"dialog\nkey Return\n", 1}, {"dialog\nframes 3\n", 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.dialogs);
        TempFolder game;
        MakeGameFolder(game, kReplaysEverywhere);
        WriteTextFile(game / "keys.txt", kF1TwoFrames);
        std::vector<std::pair<std::string, std::string>> env{{"SDL_AUDIODRIVER", "dummy"}, {"PLAYER_UNPACED", "1"}};
        if (*c.dialogs) {
            WriteTextFile(game / "dialogs.txt", c.dialogs);
            env.push_back({"PLAYER_DIALOG_SCRIPT", game / "dialogs.txt"});
        }
        PlayerRun run = RunPlayer(game, {kStageOne}, kF1Frames, game / "keys.txt", "", env);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const std::vector<std::string> replays = ReplayFiles(game);
        ASSERT_EQ(replays.size(), c.replays) << run.err;
        for (const std::string& name : replays) EXPECT_NE(name.find("_CLEAR_.rcd7_1010"), std::string::npos) << name;
    }
}

// The game's system data with a change.
void ChangeGameSystemData(const TempFolder& game, const std::function<void(cSystemData&)>& change) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(game.Path());
    const bool changed = testsupport::ChangeTestSystemData(change);
    std::filesystem::current_path(previous);
    ASSERT_TRUE(changed);
}

// The game's system data with replays saved from the play by F1 and F2 through the file dialogs.
void UseFileDialogsForReplays(const TempFolder& game) {
    ChangeGameSystemData(game, [](cSystemData& sd) {
        sd.m_bReplayOn = 1;
        sd.m_bReplayManualSave = 1;
        sd.m_bFileDialogLists = 1;
    });
}

// The save dialog's question whether to replace a file comes up over the browser, which stays drawn
// in the game window under it; No leaves the file as it was.
TEST(Player, OnScreenTheBrowserStaysDrawnUnderTheOverwriteQuestion) {
    VirtualDisplay display;
    SKIP_WITHOUT_SCREEN(display);
    TempFolder game;
    MakeGameFolder(game, "Direct3D=1\nWindowMode=1\nExit\n");
    ASSERT_NO_FATAL_FAILURE(UseFileDialogsForReplays(game));
    WriteTextFile(game / "user_data/rcd7/old.rcd7_1010", "old");
    WriteTextFile(game / "keys.txt", "300 down 112\n301 up 112\n");
    WriteTextFile(game / "dialogs.txt", "dialog\nkey Ctrl+a\ntext old\nkey Return\n");
    ChildProcess player;
    // A story stage: its plays may be saved as replays.
    ASSERT_NO_FATAL_FAILURE(StartOnScreen(display, game, {"data\\lvd7\\meadow.lvd7_1010"}, player,
                                          {{"PLAYER_INPUT_SCRIPT", game / "keys.txt"},
                                           {"PLAYER_DIALOG_SCRIPT", game / "dialogs.txt"}}));
    const WindowMatch question = [](const ScreenWindow& w) { return w.dialog && w.name == Utf8(u8"リプレイファイルの保存"); };
    ASSERT_TRUE(display.WaitForWindow(question, kScreenWaitSeconds)) << ReadTextFile(game / "err.txt");
    ScreenWindow window;
    ASSERT_TRUE(display.WaitForWindow(GameWindowOf(player), kScreenWaitSeconds, &window));
    std::vector<uint32_t> shown;
    int width = 0, height = 0;
    ASSERT_TRUE(display.Capture(window.id, shown, width, height));
    // The browser's face (420 x 300 at zoom 1) is the dialogs' light grey between its controls; the
    // stage's frame has none of it.
    const long face = std::count(shown.begin(), shown.end(), kDialogFace);
    EXPECT_GT(face, 420 * 300 / 8) << "the game window shows no browser under the question";

    ScreenWindow box;
    ASSERT_TRUE(display.WaitForWindow(question, kScreenWaitSeconds, &box));
    ASSERT_TRUE(display.AskToClose(box.id));
    ASSERT_TRUE(display.WaitForNoWindow(question, kScreenWaitSeconds));
    // The browser is up again, waiting for its user; the signal closes it and the test play.
    ASSERT_EQ(kill(player.Pid(), SIGTERM), 0);
    bool killed = false;
    const int code = WaitOrKill(player, killed);
    EXPECT_FALSE(killed);
    EXPECT_EQ(code, 0) << ReadTextFile(game / "err.txt");
    EXPECT_EQ(ReadTextFile(game / "user_data/rcd7/old.rcd7_1010"), "old");
}

// ---- the file dialog under a hand: real clicks and keys from the X server (XTEST) --------------

#define SKIP_WITHOUT_HAND(display)                                                                        \
    SKIP_WITHOUT_SCREEN(display);                                                                          \
    if (!(display).HasHand()) GTEST_SKIP() << "the test's X server cannot press keys or buttons (no XTEST)"

// Where the replay browser's controls are on the 640 x 480 game screen: its 420 x 300 face and its
// caption bar (18 pixels) are centred, its controls laid out from the face's top left.
constexpr uint32_t kBrowserFace = 0xF0F0F0;
constexpr int kFaceLeft = (640 - 420) / 2, kFaceTop = (480 - 300 - 18) / 2 + 18;
struct ScreenPoint {
    int x, y;
};
constexpr ScreenPoint kNameBox{kFaceLeft + 90 + 160, kFaceTop + 226 + 10};
constexpr int kNameBoxLeft = kFaceLeft + 90, kNameBoxTop = kFaceTop + 226, kNameBoxWidth = 320, kNameBoxHeight = 20;
constexpr ScreenPoint kSaveButton{kFaceLeft + 230 + 42, kFaceTop + 262 + 13};
// The middle of the list's first row, [..], and of its second, the first file after it (16 pixels a row
// below a 3-pixel margin).
constexpr ScreenPoint kUpRow{kFaceLeft + 10 + 100, kFaceTop + 28 + 3 + 6};
constexpr ScreenPoint kFirstFileRow{kUpRow.x, kUpRow.y + 16};
constexpr int kFileNameEditId = 1152;

// A click at a point of the game screen; the window shows it at zoom 1 on the test's screen.
bool ClickOnGameScreen(VirtualDisplay& display, const ScreenWindow& window, ScreenPoint at) {
    return display.Click(window.id, at.x, at.y);
}

// A dialog frame as the player's dialog trace tells it: the edit box with the keyboard and its text.
struct DialogFrame {
    int dialog = 0, frame = -1, edit = 0;
    std::string text;
};

// The dialog trace read as the player writes it.
class DialogTrace {
public:
    explicit DialogTrace(std::string path) : m_path(std::move(path)) {}

    // The frames written so far.
    const std::vector<DialogFrame>& Frames() {
        std::ifstream file(m_path, std::ios::binary);
        file.seekg(static_cast<std::streamoff>(m_read));
        std::string line;
        // A line is taken once whole; one the player is still writing waits for the next look.
        while (std::getline(file, line) && !file.eof()) {
            m_read += line.size() + 1;
            DialogFrame f;
            std::istringstream in(line);
            std::string word;
            in >> f.dialog >> f.frame >> word >> f.edit;
            if (in.get() == ' ') std::getline(in, f.text);
            m_frames.push_back(f);
        }
        return m_frames;
    }
    DialogFrame Last() { return Frames().empty() ? DialogFrame{} : m_frames.back(); }
    // Waits until a frame written matches and gives the first that does; false once the player is
    // hung or showed its frames without it (Progress.h). It looks every millisecond: a hand that acts
    // at a frame acts at once.
    bool WaitFor(const std::function<bool(const DialogFrame&)>& match, DialogFrame* found = nullptr) {
        testsupport::ProgressWatch watch = testsupport::ProgressWatch::Children();
        size_t looked = 0;
        for (int look = 0;; ++look) {
            const std::vector<DialogFrame>& frames = Frames();
            for (; looked < frames.size(); ++looked) {
                if (!match(frames[looked])) continue;
                if (found) *found = frames[looked];
                return true;
            }
            // The players are read every quarter second: reading them costs more than a look.
            if (look % 250 == 0 && !watch.Moving(kScreenWaitSeconds)) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Waits until the dialog of `from` has drawn `count` frames after it; false when it did not.
    bool WaitForFramesAfter(const DialogFrame& from, int count, DialogFrame* found = nullptr) {
        return WaitFor([&](const DialogFrame& f) { return f.dialog == from.dialog && f.frame >= from.frame + count; },
                       found);
    }
    // The texts of the edit box in the frames of `from`'s dialog that came `count` or more after it.
    std::vector<std::string> TextsFrom(const DialogFrame& from, int count) {
        std::vector<std::string> texts;
        for (const DialogFrame& f : Frames())
            if (f.dialog == from.dialog && f.frame >= from.frame + count) texts.push_back(f.text);
        return texts;
    }

private:
    std::string m_path;
    size_t m_read = 0;
    std::vector<DialogFrame> m_frames;
};

// A file browser on the test's screen, its dialog frames traced: the replay browser of a play,
// brought up by the play's F1, or the stage file dialog.
struct BrowserOnScreen {
    TempFolder game;
    ChildProcess player;
    ScreenWindow window;
    DialogTrace trace{game / "dialogs-trace.txt"};
};

void StartBrowserOnScreen(VirtualDisplay& display, BrowserOnScreen& run) {
    TempFolder& game = run.game;
    MakeGameFolder(game, "Direct3D=1\nWindowMode=1\nExit\n");
    ASSERT_NO_FATAL_FAILURE(UseFileDialogsForReplays(game));
    WriteTextFile(game / "user_data/rcd7/old.rcd7_1010", "old");
    WriteTextFile(game / "keys.txt", "300 down 112\n301 up 112\n");
    ASSERT_NO_FATAL_FAILURE(StartOnScreen(display, game, {"data\\lvd7\\meadow.lvd7_1010"}, run.player,
                                          {{"PLAYER_INPUT_SCRIPT", game / "keys.txt"},
                                           {"PLAYER_DIALOG_TRACE", game / "dialogs-trace.txt"}}));
    ASSERT_TRUE(display.WaitForWindow(GameWindowOf(run.player), kScreenWaitSeconds, &run.window))
        << ReadTextFile(game / "err.txt");
}

// Waits until the browser is up, its light grey face shown, with the proposed name selected (blue)
// in the name box, which has the keyboard.
void WaitForBrowserReady(VirtualDisplay& display, BrowserOnScreen& run) {
    ASSERT_TRUE(display.WaitForPicture(
        run.window.id,
        [](const std::vector<uint32_t>& rgb, int width, int height) {
            if (width != 640 || height != 480) return false;
            int selected = 0;
            for (int y = kNameBoxTop; y < kNameBoxTop + kNameBoxHeight; ++y)
                for (int x = kNameBoxLeft; x < kNameBoxLeft + kNameBoxWidth; ++x) {
                    const uint32_t p = rgb[static_cast<size_t>(y) * width + x];
                    selected += static_cast<int>(p & 0xFF) > static_cast<int>(p >> 16) + 40;
                }
            return std::count(rgb.begin(), rgb.end(), kBrowserFace) > 420 * 300 / 8 && selected > 100;
        },
        kScreenWaitSeconds))
        << "no browser with its name selected: " << ReadTextFile(run.game / "err.txt");
}

// A termination signal closes the dialog that is up as its close button does, and ends the game.
void EndDialogRun(ChildProcess& player, const TempFolder& game) {
    ASSERT_EQ(kill(player.Pid(), SIGTERM), 0);
    bool killed = false;
    const int code = WaitOrKill(player, killed);
    EXPECT_FALSE(killed);
    EXPECT_EQ(code, 0) << ReadTextFile(game / "err.txt");
}

// The browser, so closed, saves nothing.
void EndBrowserRun(BrowserOnScreen& run) { EndDialogRun(run.player, run.game); }

// The play's F1 brings up the replay's save dialog in the game window; a hand then clicks and types
// in it through the X server as a user does, and the name the dialog takes shows in its question
// whether to replace old.rcd7_1010. Ctrl+A after a click into the name box selects its whole text,
// and one click on a listed file picks it while the name box has the keyboard.
TEST(Player, OnScreenTheReplayBrowserTakesRealClicksAndKeys) {
    VirtualDisplay display;
    SKIP_WITHOUT_HAND(display);
    struct Case {
        const char* name;
        std::function<bool(VirtualDisplay&, const ScreenWindow&, DialogTrace&)> hand;
    };
    const Case kCases[] = {
        {"typed text replaced after Ctrl+A",
         [](VirtualDisplay& d, const ScreenWindow& w, DialogTrace&) {
             // One click: a second one on the same spot would be a double click, which selects all.
             return ClickOnGameScreen(d, w, kNameBox) && d.Type("zq") && d.PressKey(XK_a, true) && d.Type("old") &&
                    d.PressKey(XK_Return);
         }},
        {"a listed file clicked once, then Save",
         [](VirtualDisplay& d, const ScreenWindow& w, DialogTrace&) {
             return ClickOnGameScreen(d, w, kFirstFileRow) && ClickOnGameScreen(d, w, kSaveButton);
         }},
        // A slow hand's click: the name box, which had the keyboard, must not take the press back.
        {"a listed file held down for frames, then Save",
         [](VirtualDisplay& d, const ScreenWindow& w, DialogTrace& trace) {
             if (!d.PressButton(w.id, kFirstFileRow.x, kFirstFileRow.y)) return false;
             const bool held = trace.WaitForFramesAfter(trace.Last(), 10);
             return d.ReleaseButton() && held && ClickOnGameScreen(d, w, kSaveButton);
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        BrowserOnScreen run;
        const TempFolder& game = run.game;
        ASSERT_NO_FATAL_FAILURE(StartBrowserOnScreen(display, run));
        ASSERT_NO_FATAL_FAILURE(WaitForBrowserReady(display, run));
        ASSERT_TRUE(c.hand(display, run.window, run.trace));
        // The name taken is old.rcd7_1010's, which is asked about; any other is saved at once.
        const WindowMatch question = [](const ScreenWindow& w) {
            return w.dialog && w.name == Utf8(u8"リプレイファイルの保存");
        };
        const bool asked = display.WaitForWindow(
            [&](const ScreenWindow& w) { return question(w) || ReplayFiles(game).size() > 1; }, kScreenWaitSeconds);
        EXPECT_TRUE(asked) << "no answer to the hand: " << ReadTextFile(game / "err.txt");
        ScreenWindow box;
        if (display.WaitForWindow(question, 0, &box)) {
            ASSERT_TRUE(display.AskToClose(box.id));
            ASSERT_TRUE(display.WaitForNoWindow(question, kScreenWaitSeconds));
        }
        ASSERT_NO_FATAL_FAILURE(EndBrowserRun(run));
        const std::string err = ReadTextFile(game / "err.txt");
        EXPECT_NE(err.find(Utf8(u8"old.rcd7_1010 は既に存在します。")), std::string::npos) << err;
        EXPECT_EQ(ReplayFiles(game), std::vector<std::string>{"old.rcd7_1010"});
        EXPECT_EQ(ReadTextFile(game / "user_data/rcd7/old.rcd7_1010"), "old");
    }
}

// ---- a window uncovered on a desktop without a compositor: the game draws it again -------------

// Tall enough that a box, which comes up a third down the screen, stays clear of a game window in the
// top-left corner; narrow enough that a Direct3D window's largest zoom is 1, as a DirectDraw one's is.
constexpr testsupport::ScreenOptions kTallScreen{1024, 1800, true};
// Where another window is dragged to over the game window, and off it again.
constexpr int kOverX = 60, kOverY = 60, kOffX = 700, kOffY = 1300;
const char* const kBothDrawings[] = {"Direct3D=1\nWindowMode=1\nExit\n", "Direct3D=0\nWindowMode=1\nExit\n"};

// The game window opens in the screen's top-left corner at the game's own size, as a close there left it.
void PlaceGameWindowInTheCorner(const TempFolder& game) {
    nDataVersion = DATA_VERSION;
    cWindowSettings place;
    place.m_nWidth = 640;
    place.m_nHeight = 480;
    std::filesystem::create_directories(game / "user_data");
    ASSERT_EQ(place.SaveToFile(game / "user_data/Window.dat"), 1);
}

// Whether two windows' frames share a pixel of the screen.
bool Overlap(const ScreenWindow& a, const ScreenWindow& b) {
    auto left = [](const ScreenWindow& w) { return w.x - w.frameLeft; };
    auto top = [](const ScreenWindow& w) { return w.y - w.frameTop; };
    auto right = [](const ScreenWindow& w) { return w.x + w.width + w.frameRight; };
    auto bottom = [](const ScreenWindow& w) { return w.y + w.height + w.frameBottom; };
    return left(a) < right(b) && left(b) < right(a) && top(a) < bottom(b) && top(b) < bottom(a);
}

// How many pixels of a picture of the game window show another window.
using OtherWindowPixels = std::function<long(const std::vector<uint32_t>& rgb)>;

// Drags another window over the game window and off it again, as a user does. Returns how many
// pixels of the game window still show it once the screen settles (-1 when the drag failed).
long DragOverTheGameAndOff(VirtualDisplay& display, const ScreenWindow& game, unsigned long other,
                           const OtherWindowPixels& pixelsOf) {
    auto showing = [&](bool shown) {
        return [&, shown](const std::vector<uint32_t>& rgb, int, int) { return (pixelsOf(rgb) > 0) == shown; };
    };
    auto over = [&](bool is) {
        return [&, is](const ScreenWindow& w) { return w.id == other && Overlap(w, game) == is; };
    };
    if (!display.Move(other, kOverX, kOverY) || !display.WaitForWindow(over(true), kScreenWaitSeconds) ||
        !display.WaitForPicture(game.id, showing(true), kScreenWaitSeconds, true)) {
        ADD_FAILURE() << "it was never seen over the game window";
        return -1;
    }
    if (!display.Move(other, kOffX, kOffY) || !display.WaitForWindow(over(false), kScreenWaitSeconds)) {
        ADD_FAILURE() << "it did not leave the game window";
        return -1;
    }
    display.WaitForPicture(game.id, showing(false), kScreenWaitSeconds, true);
    std::vector<uint32_t> shown;
    int width = 0, height = 0;
    if (!display.CaptureScreen(game.id, shown, width, height)) return -1;
    return pixelsOf(shown);
}

// Frames the game window has shown so far: each is written to the frame folder as it is shown.
size_t ShownFrames(const TempFolder& game) {
    std::error_code error;
    auto frames = std::filesystem::directory_iterator(game / "frames", error);
    return error ? 0 : static_cast<size_t>(std::distance(frames, std::filesystem::directory_iterator()));
}

// A window of another program dragged over the game window while the game is inactive, and off it
// again, leaves nothing of itself on the game: the game, which draws no frames then, shows its last
// one again where it was uncovered.
TEST(Player, OnScreenAWindowDraggedOverTheInactiveGameLeavesNothingOfItself) {
    VirtualDisplay display(kTallScreen);
    SKIP_WITHOUT_WINDOW_MANAGER(display);
    constexpr uint32_t kOtherColour = 0x2E8B57;
    // The game's picture has none of the other window's colour: each pixel of it is the other window's.
    const OtherWindowPixels pixelsOf = [&](const std::vector<uint32_t>& rgb) {
        return static_cast<long>(std::count(rgb.begin(), rgb.end(), kOtherColour));
    };
    for (const char* ini : kBothDrawings) {
        SCOPED_TRACE(ini);
        TempFolder game;
        MakeGameFolder(game, ini);
        ASSERT_NO_FATAL_FAILURE(PlaceGameWindowInTheCorner(game));
        ChildProcess player;
        ASSERT_NO_FATAL_FAILURE(
            StartOnScreen(display, game, {kStageOne}, player, {{"PLAYER_FRAME_DUMP", game / "frames"}}));
        const WindowMatch own = GameWindowOf(player);
        ScreenWindow window;
        ASSERT_TRUE(display.WaitForWindow(
            [&](const ScreenWindow& w) { return own(w) && w.managed && ShownFrames(game) > 0; }, kScreenWaitSeconds,
            &window))
            << ReadTextFile(game / "err.txt");
        ASSERT_EQ(window.width, 640);
        ASSERT_EQ(window.height, 480);
        // The game has the keyboard; the other window takes it, and the game is inactive.
        ASSERT_TRUE(display.Activate(window.id, kScreenWaitSeconds));
        const unsigned long other = display.OpenWindow(kOffX, kOffY, 300, 200, kOtherColour);
        ASSERT_NE(other, 0u);
        ASSERT_TRUE(display.Activate(other, kScreenWaitSeconds));
        std::vector<uint32_t> before;
        int width = 0, height = 0;
        ASSERT_TRUE(display.CaptureScreen(window.id, before, width, height));
        ASSERT_EQ(pixelsOf(before), 0);
        // The game stops a moment after it loses the keyboard, and a frame it shows meanwhile draws
        // the window anew: a drag counts once no frame was shown during it.
        size_t frames = ShownFrames(game);
        bool stoodStill = false;
        long left = 0;
        for (int drag = 0; drag < 10 && !stoodStill && left == 0; ++drag) {
            left = DragOverTheGameAndOff(display, window, other, pixelsOf);
            const size_t now = ShownFrames(game);
            stoodStill = now == frames;
            frames = now;
        }
        EXPECT_EQ(left, 0) << "pixels of the game window still show the other window";
        EXPECT_TRUE(stoodStill || left != 0) << "the game never stood still";
        display.CloseWindow(other);
        CloseManaged(display, player, window, game);
    }
}

// A box dragged over the game window while it is asked, and off it again, leaves nothing of itself on
// the game, which stands still under it: neither on the frame nor on a dialog the box was asked from.
TEST(Player, OnScreenABoxDraggedOverTheGameLeavesNothingOfItself) {
    VirtualDisplay display(kTallScreen);
    SKIP_WITHOUT_WINDOW_MANAGER(display);
    struct Case {
        const char* name;
        const char* ini;
        bool overBrowser;  // the replay's overwrite question over the file browser, else the quit question
    };
    const Case kCases[] = {
        {"the quit question, Direct3D", kBothDrawings[0], false},
        {"the quit question, DirectDraw", kBothDrawings[1], false},
        {"the overwrite question over the browser", kBothDrawings[0], true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempFolder game;
        MakeGameFolder(game, c.ini);
        ASSERT_NO_FATAL_FAILURE(PlaceGameWindowInTheCorner(game));
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> env{{"PLAYER_INPUT_SCRIPT", game / "input.txt"}};
        WindowMatch question = IsQuitQuestion;
        if (c.overBrowser) {
            ASSERT_NO_FATAL_FAILURE(UseFileDialogsForReplays(game));
            WriteTextFile(game / "user_data/rcd7/old.rcd7_1010", "old");
            WriteTextFile(game / "input.txt", "300 down 112\n301 up 112\n");
            WriteTextFile(game / "dialogs.txt", "dialog\nkey Ctrl+a\ntext old\nkey Return\n");
            env.push_back({"PLAYER_DIALOG_SCRIPT", game / "dialogs.txt"});
            args = {"data\\lvd7\\meadow.lvd7_1010"};
            question = [](const ScreenWindow& w) {
                return w.dialog && w.name == Utf8(u8"リプレイファイルの保存");
            };
        } else {
            WriteTextFile(game / "input.txt", kEscapeInTheFirstStage);
        }
        ChildProcess player;
        ASSERT_NO_FATAL_FAILURE(StartOnScreen(display, game, args, player, env));
        ScreenWindow box, window;
        ASSERT_TRUE(display.WaitForWindow(question, kScreenWaitSeconds, &box)) << ReadTextFile(game / "err.txt");
        ASSERT_TRUE(display.WaitForWindow(GameWindowOf(player), kScreenWaitSeconds, &window));
        ASSERT_FALSE(Overlap(box, window)) << "the box came up over the game window";
        std::vector<uint32_t> before;
        int width = 0, height = 0;
        ASSERT_TRUE(display.CaptureScreen(window.id, before, width, height));
        if (c.overBrowser) {
            EXPECT_GT(std::count(before.begin(), before.end(), kBrowserFace), 420 * 300 / 8)
                << "no browser under the box";
        }
        // The game stands still: every pixel that changes is the box's.
        const OtherWindowPixels changed = [&](const std::vector<uint32_t>& rgb) {
            if (rgb.size() != before.size()) return static_cast<long>(std::max(rgb.size(), before.size()));
            long n = 0;
            for (size_t i = 0; i < rgb.size(); ++i) n += rgb[i] != before[i];
            return n;
        };
        EXPECT_EQ(DragOverTheGameAndOff(display, window, box.id, changed), 0)
            << "pixels of the game window still show the box";
        // A termination signal answers the box and closes the game.
        ASSERT_EQ(kill(player.Pid(), SIGTERM), 0);
        bool killed = false;
        EXPECT_EQ(WaitOrKill(player, killed), 0) << ReadTextFile(game / "err.txt");
        EXPECT_FALSE(killed);
    }
}

// The browser's name box keeps up with a hand at the keyboard, counted in the dialog's frames so that
// no machine is too slow for it: a burst of keys and characters shows a few frames after its last key
// came; a held key, which the server repeats faster than frames are drawn, stops changing the box a
// frame or two after it is let go; and characters typed as soon as the box has the keyboard are
// not lost.
TEST(Player, OnScreenTheReplayBrowserKeepsUpWithTheKeyboard) {
    VirtualDisplay display;
    SKIP_WITHOUT_HAND(display);
    // A key that came after frame F is read by frame F + 2 at the latest (the frame being drawn when
    // it came ends first).
    constexpr int kKeysRead = 2;
    const std::string kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
    // Lets 40 frames pass after the hand's last key, then gives the box's texts from `count` frames
    // after that key on. (A held Backspace deletes a character every 50 ms: the frames that take no
    // key last 16 ms.)
    auto textsAfter = [](DialogTrace& trace, const DialogFrame& lastKey, int count) {
        EXPECT_TRUE(trace.WaitForFramesAfter(lastKey, count + 40)) << "the dialog drew no more frames";
        return trace.TextsFrom(lastKey, count);
    };
    // The first of the texts that is not the expected one; none when they all are.
    auto firstOther = [](const std::vector<std::string>& texts, const std::string& expected) {
        auto other = std::find_if(texts.begin(), texts.end(), [&](const std::string& t) { return t != expected; });
        return other == texts.end() ? std::string("none") : "\"" + *other + "\"";
    };
    // Holds a key until the box's text matches, lets it go, and expects no change from the frame
    // that reads the release on.
    auto holdUntil = [&](VirtualDisplay& d, DialogTrace& trace, unsigned long key,
                         const std::function<bool(const std::string&)>& enough) {
        const DialogFrame before = trace.Last();
        ASSERT_TRUE(d.HoldKey(key));
        const bool repeated = trace.WaitFor([&](const DialogFrame& f) {
            return f.dialog == before.dialog && f.frame > before.frame && enough(f.text);
        });
        ASSERT_TRUE(d.ReleaseKey(key));
        ASSERT_TRUE(repeated) << "the held key did not repeat";
        const DialogFrame released = trace.Last();
        const std::vector<std::string> texts = textsAfter(trace, released, kKeysRead + 1);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(firstOther(texts, texts.back()), "none") << "the box changed after the release";
    };
    struct Case {
        const char* name;
        std::function<void(VirtualDisplay&, BrowserOnScreen&)> hand;
    };
    const Case kCases[] = {
        {"a burst of keys and characters",
         [&](VirtualDisplay& d, BrowserOnScreen& run) {
             ASSERT_NO_FATAL_FAILURE(WaitForBrowserReady(d, run));
             ASSERT_TRUE(d.Type("zq") && d.PressKey(XK_a, true) && d.Type(kLetters) && d.PressKey(XK_BackSpace) &&
                         d.Type("xy"));
             const DialogFrame lastKey = run.trace.Last();
             // Ctrl+A, the letters with the Backspace after them, and the last two letters: frames
             // of their own only where the dialog must show one before the next.
             const std::vector<std::string> texts = textsAfter(run.trace, lastKey, kKeysRead + 4);
             ASSERT_FALSE(texts.empty());
             const std::string typed = kLetters.substr(0, kLetters.size() - 1) + "xy";
             EXPECT_EQ(firstOther(texts, typed), "none");
         }},
        {"a held letter let go",
         [&](VirtualDisplay& d, BrowserOnScreen& run) {
             ASSERT_NO_FATAL_FAILURE(WaitForBrowserReady(d, run));
             ASSERT_NO_FATAL_FAILURE(holdUntil(d, run.trace, XK_x, [](const std::string& text) {
                 return text.size() >= 20 && text.find_first_not_of('x') == std::string::npos;
             }));
         }},
        {"a held Backspace let go",
         [&](VirtualDisplay& d, BrowserOnScreen& run) {
             ASSERT_NO_FATAL_FAILURE(WaitForBrowserReady(d, run));
             ASSERT_TRUE(d.Type(kLetters));
             ASSERT_TRUE(run.trace.WaitFor([&](const DialogFrame& f) { return f.text == kLetters; }))
                 << "the letters were not taken";
             ASSERT_NO_FATAL_FAILURE(holdUntil(d, run.trace, XK_BackSpace, [&](const std::string& text) {
                 return text.size() <= kLetters.size() - 6;
             }));
         }},
        {"letters typed at the first frame the box has the keyboard",
         [&](VirtualDisplay& d, BrowserOnScreen& run) {
             ASSERT_TRUE(run.trace.WaitFor([](const DialogFrame& f) { return f.edit != 0; }))
                 << "the name box never had the keyboard";
             ASSERT_TRUE(d.Type("abc"));
             const std::vector<std::string> texts = textsAfter(run.trace, run.trace.Last(), kKeysRead + 1);
             ASSERT_FALSE(texts.empty());
             EXPECT_EQ(texts.back(), "abc");
         }},
    };
    // The server repeats a held key every 2 ms after 100 ms, faster than any frame is drawn.
    ASSERT_TRUE(display.SetKeyRepeat(100, 2));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        BrowserOnScreen run;
        ASSERT_NO_FATAL_FAILURE(StartBrowserOnScreen(display, run));
        c.hand(display, run);
        ASSERT_NO_FATAL_FAILURE(EndBrowserRun(run));
        EXPECT_EQ(ReplayFiles(run.game), std::vector<std::string>{"old.rcd7_1010"});
    }
}

// ---- keys that wait behind a busy dialog frame ------------------------------------------------

// Stops the player while the hand acts, as a frame that takes long: every key the hand sends waits
// in the queue, and the player reads them all at once when it goes on. `stopped` runs first.
void ActWhileStopped(const ChildProcess& player, const std::function<bool()>& hand,
                     const std::function<void()>& stopped = [] {}) {
    EXPECT_EQ(kill(player.Pid(), SIGSTOP), 0);
    int status = 0;
    EXPECT_EQ(waitpid(player.Pid(), &status, WUNTRACED), player.Pid());
    EXPECT_TRUE(WIFSTOPPED(status)) << "the player did not stop";
    stopped();
    EXPECT_TRUE(hand()) << "the hand could not press the keys";
    EXPECT_EQ(kill(player.Pid(), SIGCONT), 0);
}

// The same in a dialog: gives the last dialog frame drawn before the stop.
DialogFrame ActWhileStopped(const ChildProcess& player, DialogTrace& trace, const std::function<bool()>& hand) {
    DialogFrame last;
    ActWhileStopped(player, hand, [&] { last = trace.Last(); });
    return last;
}

// The text the dialog's edit box shows once what came after `from` is taken: its last frame of the
// 40 after `from` (a key is read by the second frame after it came, and a frame lasts a moment).
std::string SettledText(DialogTrace& trace, const DialogFrame& from) {
    DialogFrame settled;
    EXPECT_TRUE(trace.WaitForFramesAfter(from, 40, &settled)) << "the dialog drew no more frames";
    return settled.text;
}

// The keys that choose a row of the sample game's menus from its title on, as an input script: for
// each menu, so many Downs and OK. Its title menu takes keys from frame 9.
std::string KeysToMenuRows(std::initializer_list<int> downs) {
    std::string keys;
    int frame = 60;
    auto press = [&](int vk) {
        keys += std::to_string(frame) + " down " + std::to_string(vk) + "\n" + std::to_string(frame + 1) + " up " +
                std::to_string(vk) + "\n";
        frame += 10;
    };
    constexpr int kDown = 40, kOk = 90;
    for (int rows : downs) {
        for (int i = 0; i < rows; ++i) press(kDown);
        press(kOk);
        frame += 30;
    }
    return keys;
}

// The ranking name box, OPTIONS' ランキング登録名 in the sample game: OPTIONS is the title menu's
// sixth entry, ランキング登録名 the sixth row of the options.
constexpr int kNameEditId = 1003;
std::string KeysToTheNameBox() { return KeysToMenuRows({5, 5}); }

// A point of the name entry dialog (192x97 pixels in the middle of the screen, no caption) on no
// control: right of its OK button, below the name box.
constexpr ScreenPoint kBesideNameEntryBox{(640 - 192) / 2 + 165, (480 - 97) / 2 + 75};

// The ranking name box takes keys that waited behind a busy frame as it takes them one at a time:
// each typed character is a change of its own, which the full box refuses alone (the fourth of
// "abcd" over the selected "aaa"), a key pressed twice acts twice, what is typed after Tab and
// Shift+Tab bring the focus back to the box goes into it, letters typed before Ctrl+Left go in
// before the caret moves, and what is typed after a click beside the box, which takes the keyboard
// from it until it asks for it again with its whole name selected, goes into it. Each case after the
// first selects the whole name again, with Ctrl+A or by bringing the focus back.
TEST(Player, OnScreenTheNameBoxTakesKeysThatWaitedOneAtATime) {
    VirtualDisplay display;
    SKIP_WITHOUT_HAND(display);
    ScreenWindow window;
    struct Case {
        const char* name;
        std::function<bool(VirtualDisplay&)> hand;
        const char* text;
    };
    const Case kCases[] = {
        {"a burst longer than the room left", [](VirtualDisplay& d) { return d.Type("abcd"); }, "abc"},
        {"the same burst and Backspace",
         [](VirtualDisplay& d) { return d.PressKey(XK_a, true) && d.Type("abcd") && d.PressKeysApart({XK_BackSpace}); },
         "ab"},
        {"Backspace, two letters, two Backspaces and a letter",
         [](VirtualDisplay& d) {
             return d.PressKey(XK_a, true) &&
                    d.PressKeysApart({XK_BackSpace, XK_a, XK_b, XK_BackSpace, XK_BackSpace, XK_x});
         },
         "x"},
        {"Tab, Shift+Tab and two letters",
         [](VirtualDisplay& d) { return d.PressKeysApart({XK_Tab}) && d.PressKeysApart({XK_Tab}, true) && d.Type("xy"); },
         "xy"},
        {"Tab, Shift+Tab, two letters, Ctrl+Left and a letter",
         [](VirtualDisplay& d) {
             return d.PressKeysApart({XK_Tab}) && d.PressKeysApart({XK_Tab}, true) && d.Type("xa") &&
                    d.PressKey(XK_Left, true) && d.Type("b");
         },
         "bxa"},
        {"the whole name, a letter, a click beside the box and two letters",
         [&](VirtualDisplay& d) {
             return d.PressKey(XK_a, true) && d.Type("a") && ClickOnGameScreen(d, window, kBesideNameEntryBox) &&
                    d.Type("bc");
         },
         "bc"},
    };
    TempFolder game;
    MakeGameFolder(game, "Direct3D=1\nWindowMode=1\nExit\n");
    WriteTextFile(game / "keys.txt", KeysToTheNameBox());
    ChildProcess player;
    DialogTrace trace(game / "dialogs-trace.txt");
    ASSERT_NO_FATAL_FAILURE(StartOnScreen(display, game, {}, player,
                                          {{"PLAYER_INPUT_SCRIPT", game / "keys.txt"},
                                           {"PLAYER_DIALOG_TRACE", game / "dialogs-trace.txt"}}));
    ASSERT_TRUE(display.WaitForWindow(GameWindowOf(player), kScreenWaitSeconds, &window))
        << ReadTextFile(game / "err.txt");
    // The box has the keyboard with its whole name selected from its first frame on.
    ASSERT_TRUE(trace.WaitFor([](const DialogFrame& f) { return f.edit == kNameEditId && f.text == "aaa"; }))
        << "no name box: " << ReadTextFile(game / "err.txt");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const DialogFrame stopped = ActWhileStopped(player, trace, [&] { return c.hand(display); });
        EXPECT_EQ(SettledText(trace, stopped), c.text);
    }
    ASSERT_NO_FATAL_FAILURE(EndDialogRun(player, game));
}

// The stage file dialog of the title's free play (the file-dialog switch on) on the test's screen,
// its dialog frames and scenes traced, once its controls are laid out (its third frame). It opens
// with its file list focused.
void StartStageFileDialogOnScreen(VirtualDisplay& display, BrowserOnScreen& run) {
    TempFolder& game = run.game;
    MakeGameFolder(game, "Direct3D=1\nWindowMode=1\nExit\n");
    ASSERT_NO_FATAL_FAILURE(ChangeGameSystemData(game, [](cSystemData& sd) { sd.m_bFileDialogLists = 1; }));
    // FREE is the title menu's fourth entry.
    WriteTextFile(game / "keys.txt", KeysToMenuRows({3}));
    ASSERT_NO_FATAL_FAILURE(StartOnScreen(display, game, {}, run.player,
                                          {{"PLAYER_INPUT_SCRIPT", game / "keys.txt"},
                                           {"PLAYER_DIALOG_TRACE", game / "dialogs-trace.txt"},
                                           {"PLAYER_SCENE_TRACE", game / "scenes.txt"}}));
    ASSERT_TRUE(display.WaitForWindow(GameWindowOf(run.player), kScreenWaitSeconds, &run.window))
        << ReadTextFile(game / "err.txt");
    ASSERT_TRUE(run.trace.WaitFor([](const DialogFrame& f) { return f.frame >= 2; }))
        << "no stage file dialog: " << ReadTextFile(game / "err.txt");
}

// A dialog up in the game window hears the window manager's close however often another window took
// the focus and gave it back meanwhile: the dialog ends, and the close then closes the game as it
// does without the dialog. So for the ranking name box of the options, where the game asks whether
// to quit, and the stage file dialog of the title, where it quits at once. The answer comes within
// the player's frames of a second or two, however many round trips came first: what the window's
// events told while the dialog was up does not wait for the game to take it one message at a time
// ahead of the close.
TEST(Player, OnScreenADialogHearsTheCloseAfterTheFocusCameAndWentOften) {
    VirtualDisplay display(kManagedScreen);
    SKIP_WITHOUT_WINDOW_MANAGER(display);
    struct Case {
        const char* name;
        std::function<void(TempFolder&)> make;
        std::string keys;
        bool asks;
        int rounds;
    };
    const auto nameBox = [](TempFolder&) {};
    const auto fileDialog = [](TempFolder& game) {
        ChangeGameSystemData(game, [](cSystemData& sd) { sd.m_bFileDialogLists = 1; });
    };
    const Case kCases[] = {
        {"the name box, 10 round trips", nameBox, KeysToTheNameBox(), true, 10},
        {"the stage file dialog, 10 round trips", fileDialog, KeysToMenuRows({3}), false, 10},
        {"the name box, 128 round trips", nameBox, KeysToTheNameBox(), true, 128},
        {"the stage file dialog, 128 round trips", fileDialog, KeysToMenuRows({3}), false, 128},
    };
    // The game's frames after a dialog make up at once for the rest of the second the dialog held
    // it; a second of frames more is time enough for the answer.
    constexpr long kAnswerFrames = 2 * testsupport::kPacedFramesPerSecond;
    const unsigned long other = display.OpenWindow(0, 0, 100, 100, 0x336699);
    ASSERT_NE(other, 0u);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempFolder game;
        MakeGameFolder(game, "Direct3D=1\nWindowMode=1\nExit\n");
        ASSERT_NO_FATAL_FAILURE(c.make(game));
        WriteTextFile(game / "keys.txt", c.keys);
        ChildProcess player;
        DialogTrace trace(game / "dialogs-trace.txt");
        ASSERT_NO_FATAL_FAILURE(StartOnScreen(display, game, {}, player,
                                              {{"PLAYER_INPUT_SCRIPT", game / "keys.txt"},
                                               {"PLAYER_DIALOG_TRACE", game / "dialogs-trace.txt"}}));
        ScreenWindow window;
        ASSERT_TRUE(display.WaitForWindow([&](const ScreenWindow& w) { return GameWindowOf(player)(w) && w.managed; },
                                          kScreenWaitSeconds, &window))
            << ReadTextFile(game / "err.txt");
        ASSERT_TRUE(trace.WaitFor([](const DialogFrame& f) { return f.frame >= 2; }))
            << "no dialog: " << ReadTextFile(game / "err.txt");
        for (int round = 0; round < c.rounds; ++round) {
            ASSERT_TRUE(display.Activate(other, kScreenWaitSeconds));
            ASSERT_TRUE(display.Activate(window.id, kScreenWaitSeconds));
        }
        ASSERT_TRUE(display.AskToClose(window.id));
        std::string late;
        if (c.asks) {
            // The game asks as it takes the close; the box then takes its own time to show.
            const std::string asked = Utf8(u8"[終了確認] 終了しますか？");
            EXPECT_TRUE(testsupport::WaitWhileMoving(
                [&] { return ReadTextFile(game / "err.txt").find(asked) != std::string::npos; },
                testsupport::ProgressWatch::Children().GiveUpAfterFrames(kAnswerFrames), kScreenWaitSeconds, &late))
                << "the close was not heard in time: " << late << "\n" << ReadTextFile(game / "err.txt");
            EXPECT_TRUE(display.WaitForWindow(IsQuitQuestion, kScreenWaitSeconds))
                << "the close was not heard: " << ReadTextFile(game / "err.txt");
            ASSERT_NO_FATAL_FAILURE(EndDialogRun(player, game));
        } else {
            const int code =
                testsupport::WaitForEnd(player.Pid(), [&] { return player.WaitForExit(); }, kAnswerFrames, &late);
            EXPECT_EQ(late, "") << "the close was not heard in time";
            EXPECT_EQ(code, 0) << ReadTextFile(game / "err.txt");
        }
    }
    display.CloseWindow(other);
}

// A stage's name typed into the stage file dialog while the player was stopped plays that stage, as
// it does typed one at a time, after Tab brought the focus from the list to the name box: with
// Return, or with a click on Open, which takes the focus from the box after the name went in.
TEST(Player, OnScreenTheStageFileDialogTakesANameTypedWhileItWaited) {
    VirtualDisplay display;
    SKIP_WITHOUT_HAND(display);
    constexpr char kStage[] = "ride.lvd7_1010";
    struct Case {
        const char* name;
        std::function<bool(VirtualDisplay&, const ScreenWindow&)> hand;
    };
    const Case kCases[] = {
        {"Tab, the name and Return",
         [&](VirtualDisplay& d, const ScreenWindow&) {
             return d.PressKeysApart({XK_Tab}) && d.Type(kStage) && d.PressKeysApart({XK_Return});
         }},
        {"Tab, the name and a click on Open",
         [&](VirtualDisplay& d, const ScreenWindow& window) {
             return d.PressKeysApart({XK_Tab}) && d.Type(kStage) && ClickOnGameScreen(d, window, kSaveButton);
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        BrowserOnScreen run;
        ASSERT_NO_FATAL_FAILURE(StartStageFileDialogOnScreen(display, run));
        ActWhileStopped(run.player, run.trace, [&] { return c.hand(display, run.window); });
        // The stage is played, or the dialog tells that the name cannot be used.
        const std::string kRefused = Utf8(u8"このファイル名は使えません。");
        auto played = [&] { return ReadTextFile(run.game / "scenes.txt").find(" scene 6 ") != std::string::npos; };
        auto refused = [&] { return ReadTextFile(run.game / "err.txt").find(kRefused) != std::string::npos; };
        ASSERT_TRUE(
            display.WaitForWindow([&](const ScreenWindow&) { return played() || refused(); }, kScreenWaitSeconds))
            << ReadTextFile(run.game / "err.txt");
        EXPECT_FALSE(refused()) << ReadTextFile(run.game / "err.txt");
        EXPECT_TRUE(played());
        ASSERT_NO_FATAL_FAILURE(EndDialogRun(run.player, run.game));
    }
}

// A point of the file dialogs on no control: below the name box, left of the Open button.
constexpr ScreenPoint kBesideFileNameBox{kFaceLeft + 100, kFaceTop + 275};

// The stage file dialog's name box takes keys that waited behind a busy frame as it takes them one at
// a time: what is typed after a click beside the box, which takes the keyboard from it until it asks
// for it again, goes into it, and what is typed before a click on the list, which is drawn before the
// box, goes in before the list takes the focus (Tab brings it back to the box).
TEST(Player, OnScreenTheStageFileDialogsNameBoxTakesKeysThatWaitedOneAtATime) {
    VirtualDisplay display;
    SKIP_WITHOUT_HAND(display);
    BrowserOnScreen run;
    ASSERT_NO_FATAL_FAILURE(StartStageFileDialogOnScreen(display, run));
    struct Case {
        const char* name;
        std::function<bool(VirtualDisplay&)> hand;
        const char* text;
    };
    const Case kCases[] = {
        {"Tab from the list, a letter, a click beside the box and two letters",
         [&](VirtualDisplay& d) {
             return d.PressKeysApart({XK_Tab}) && d.Type("a") && ClickOnGameScreen(d, run.window, kBesideFileNameBox) &&
                    d.Type("bc");
         },
         "abc"},
        {"the whole name, letters, a click on the list's [..] row and Tab",
         [&](VirtualDisplay& d) {
             return d.PressKey(XK_a, true) && d.Type("xyz") && ClickOnGameScreen(d, run.window, kUpRow) &&
                    d.PressKeysApart({XK_Tab});
         },
         "xyz"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const DialogFrame stopped = ActWhileStopped(run.player, run.trace, [&] { return c.hand(display); });
        EXPECT_EQ(SettledText(run.trace, stopped), c.text);
    }
    ASSERT_NO_FATAL_FAILURE(EndDialogRun(run.player, run.game));
}

// The toolkit reads Ctrl, Shift and Alt once a frame, as the last key of the frame left them; each
// key read is shown them as they were when it went down or up. So a wheel turned over the stage
// file list after a key was let go and before Shift went down scrolls the list, though Shift is
// down by the time the player reads them all: a click then picks the row it picks one at a time.
TEST(Player, OnScreenTheWheelTurnedBeforeShiftScrollsTheFileListThoughItWaited) {
    VirtualDisplay display;
    SKIP_WITHOUT_HAND(display);
    std::string picked[2];
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "while the player was stopped" : "one at a time");
        BrowserOnScreen run;
        ASSERT_NO_FATAL_FAILURE(StartStageFileDialogOnScreen(display, run));
        // Each step one at a time is read and drawn before the next. The pointer comes onto the list
        // from outside it: the server tells a window of a move only.
        auto drawn = [&] { return run.trace.WaitForFramesAfter(run.trace.Last(), 3); };
        ASSERT_TRUE(display.MovePointer(run.window.id, 0, 0) && drawn());
        ASSERT_TRUE(display.MovePointer(run.window.id, kFirstFileRow.x, kFirstFileRow.y) && drawn());
        const std::vector<std::function<bool()>> steps = {
            [&] { return display.PressKeysApart({XK_Down}); }, [&] { return display.TurnWheelDown(); },
            [&] { return display.PressKeysApart({XK_Down}); }, [&] { return display.HoldKey(XK_Shift_L); }};
        if (stopped) {
            const DialogFrame before = ActWhileStopped(run.player, run.trace, [&] {
                return std::all_of(steps.begin(), steps.end(), [](const auto& step) { return step(); });
            });
            ASSERT_TRUE(run.trace.WaitForFramesAfter(before, 10));
        } else {
            for (const auto& step : steps) ASSERT_TRUE(step() && drawn());
        }
        ASSERT_TRUE(display.ReleaseKey(XK_Shift_L) && drawn());
        ASSERT_TRUE(ClickOnGameScreen(display, run.window, kFirstFileRow) && drawn());
        // Tab takes the focus to the name box, which shows the row's name.
        ASSERT_TRUE(display.PressKeysApart({XK_Tab}));
        DialogFrame named;
        ASSERT_TRUE(run.trace.WaitFor([](const DialogFrame& f) { return f.edit == kFileNameEditId; }, &named));
        picked[stopped ? 1 : 0] = named.text;
        ASSERT_NO_FATAL_FAILURE(EndDialogRun(run.player, run.game));
    }
    // The list's second row is a folder (the stages of older versions) until the wheel scrolls it.
    EXPECT_FALSE(picked[0].empty()) << "the wheel did not scroll the list";
    EXPECT_EQ(picked[1], picked[0]);
}

// So does the replay browser's name box: a key pressed twice, Shift held or not, acts twice; what is
// typed goes in before a click on the list takes the focus from the box; and a key acts with Shift
// as it was when the key went down or up. Each case types its text over the whole name (Ctrl+A)
// first, at the browser's pace, or in its keys.
TEST(Player, OnScreenTheReplayBrowserTakesKeysThatWaitedOneAtATime) {
    VirtualDisplay display;
    SKIP_WITHOUT_HAND(display);
    BrowserOnScreen run;
    ASSERT_NO_FATAL_FAILURE(StartBrowserOnScreen(display, run));
    struct Case {
        const char* name;
        const char* typedBefore;
        std::function<bool(VirtualDisplay&)> hand;
        const char* text;
    };
    const Case kCases[] = {
        {"two Backspaces", "abcdef", [](VirtualDisplay& d) { return d.PressKeysApart({XK_BackSpace, XK_BackSpace}); },
         "abcd"},
        {"two Lefts and a letter", "abcdef",
         [](VirtualDisplay& d) { return d.PressKeysApart({XK_Left, XK_Left, XK_z}); }, "abcdzef"},
        {"two Shift+Lefts and a letter", "abcdef",
         [](VirtualDisplay& d) { return d.PressKeysApart({XK_Left, XK_Left}, true) && d.PressKeysApart({XK_z}); },
         "abcdz"},
        {"the whole name, letters, two Backspaces, two Lefts and a letter", "",
         [](VirtualDisplay& d) {
             return d.PressKey(XK_a, true) && d.Type("abcdef") &&
                    d.PressKeysApart({XK_BackSpace, XK_BackSpace, XK_Left, XK_Left, XK_z});
         },
         "abzcd"},
        // A single click on a folder's row leaves the name as it is: Tab shows it in the box again.
        {"the whole name, letters, a click on the list's [..] row and Tab", "",
         [&](VirtualDisplay& d) {
             return d.PressKey(XK_a, true) && d.Type("abc") && ClickOnGameScreen(d, run.window, kUpRow) &&
                    d.PressKeysApart({XK_Tab});
         },
         "abc"},
        // Shift is down again when the player reads the keys: the Left went down with it all the same.
        {"Shift let go before the Left it went down with, a letter, and Shift down again", "abcdef",
         [](VirtualDisplay& d) {
             return d.HoldKey(XK_Shift_L) && d.HoldKey(XK_Left) && d.ReleaseKey(XK_Shift_L) && d.ReleaseKey(XK_Left) &&
                    d.PressKeysApart({XK_z}) && d.HoldKey(XK_Shift_L);
         },
         "abcdez"},
    };
    ASSERT_NO_FATAL_FAILURE(WaitForBrowserReady(display, run));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        if (*c.typedBefore) {
            const DialogFrame before = run.trace.Last();
            ASSERT_TRUE(display.PressKey(XK_a, true) && display.Type(c.typedBefore));
            ASSERT_TRUE(run.trace.WaitFor(
                [&](const DialogFrame& f) { return f.frame > before.frame && f.text == c.typedBefore; }))
                << "the letters were not taken";
        }
        const DialogFrame stopped = ActWhileStopped(run.player, run.trace, [&] { return c.hand(display); });
        EXPECT_EQ(SettledText(run.trace, stopped), c.text);
    }
    ASSERT_NO_FATAL_FAILURE(EndBrowserRun(run));
    EXPECT_EQ(ReplayFiles(run.game), std::vector<std::string>{"old.rcd7_1010"});
}

// ---- the game's own keys from the X server ----------------------------------------------------

// The sample game's title on the test's screen, its scenes and sounds traced, once its menu takes
// keys. Its QUIT row is switched off, so that no count of moves brings OK onto it.
struct TitleOnScreen {
    TempFolder game;
    ChildProcess player;
    testsupport::PlayerRun Traces() const { return testsupport::ReadTraces(game.Path()); }
};

constexpr testsupport::SceneState kTitleMenu{SCENE_TITLE, TITLE_PHASE_MENU};
constexpr testsupport::SceneState kTitleLeaving{SCENE_TITLE, TITLE_PHASE_LEAVE};

void StartTitleOnScreen(VirtualDisplay& display, TitleOnScreen& run) {
    TempFolder& game = run.game;
    MakeGameFolder(game, "Direct3D=1\nWindowMode=1\nExit\n");
    ASSERT_NO_FATAL_FAILURE(ChangeGameSystemData(game, [](cSystemData& sd) { sd.m_vTitleMenu[TITLE_ENTRY_QUIT].m_bEnable = 0; }));
    ASSERT_NO_FATAL_FAILURE(StartOnScreen(display, game, {}, run.player,
                                          {{"SDL_AUDIODRIVER", "dummy"},
                                           {"PLAYER_SCENE_TRACE", game / "scenes.txt"},
                                           {"PLAYER_SOUND_TRACE", game / "sounds.txt"}}));
    ASSERT_TRUE(display.WaitForWindow(GameWindowOf(run.player), kScreenWaitSeconds)) << ReadTextFile(game / "err.txt");
    ASSERT_TRUE(display.WaitForWindow([&](const ScreenWindow&) { return run.Traces().At(LLONG_MAX) == kTitleMenu; },
                                      kScreenWaitSeconds))
        << "the title's menu never came: " << ReadTextFile(game / "err.txt");
}

// Where the title's menu led: the first scene state after the menu that runs a scene, but the
// title's leaving; and the frames of the menu, up to the one that left it (LLONG_MAX while it runs).
struct TitleMenuRun {
    testsupport::SceneState led;
    long long first = LLONG_MAX, last = LLONG_MAX;
};

TitleMenuRun ReadTitleMenu(const testsupport::PlayerRun& traces) {
    TitleMenuRun menu;
    const auto& scenes = traces.scenes;
    const auto start = std::find_if(scenes.begin(), scenes.end(), [](const auto& s) { return s.second == kTitleMenu; });
    if (start == scenes.end()) return menu;
    menu.first = start->first;
    const auto left = std::find_if(start, scenes.end(), [](const auto& s) { return s.second != kTitleMenu; });
    if (left != scenes.end()) menu.last = left->first;
    const auto led = std::find_if(left, scenes.end(), [](const auto& s) {
        constexpr int kNotEntered = -1;
        return s.second != kTitleLeaving && s.second.phase != kNotEntered;
    });
    if (led != scenes.end()) menu.led = led->second;
    return menu;
}

// The input frames at which the title's menu played its cursor sound, one a frame the cursor moved.
std::vector<long long> CursorMoves(const testsupport::PlayerRun& traces) {
    const TitleMenuRun menu = ReadTitleMenu(traces);
    std::vector<long long> frames;
    for (const auto& [frame, line] : traces.sounds) {
        if (line == "se 0" && frame >= menu.first && frame <= menu.last) frames.push_back(frame);
    }
    return frames;
}

// Holds OK until the title's menu has taken it and the scene it chose runs, then gives that scene.
testsupport::SceneState ChooseTitleRow(VirtualDisplay& display, TitleOnScreen& run) {
    testsupport::SceneState led;
    auto chosen = [&] {
        led = ReadTitleMenu(run.Traces()).led;
        return led.kind >= 0;
    };
    EXPECT_TRUE(display.HoldKey(XK_z));
    EXPECT_TRUE(display.WaitForWindow([&](const ScreenWindow&) { return chosen(); }, kScreenWaitSeconds))
        << "OK was never taken: " << ReadTextFile(run.game / "err.txt");
    EXPECT_TRUE(display.ReleaseKey(XK_z));
    return led;
}

// A key pressed and let go while a frame took long, so that both reach the player before its next
// read of the keys, is read as held by that read and let go by the next, as a key is read where the
// game reads it as it is at that moment and a press lasts longer than a frame: it moves the title's
// cursor one row, down to CONTINUE or up round to OPTIONS.
TEST(Player, OnScreenAKeyTappedWhileAFrameTookLongMovesTheMenuCursorOneRow) {
    VirtualDisplay display;
    SKIP_WITHOUT_HAND(display);
    struct Case {
        const char* name;
        unsigned long key;
        testsupport::SceneState led;
    };
    const Case kCases[] = {{"Down", XK_Down, {SCENE_TITLE, TITLE_PHASE_CONTINUE}}, {"Up", XK_Up, {SCENE_OPTION, 0}}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TitleOnScreen run;
        ASSERT_NO_FATAL_FAILURE(StartTitleOnScreen(display, run));
        ActWhileStopped(run.player, [&] { return display.PressKey(c.key); });
        EXPECT_EQ(ChooseTitleRow(display, run), c.led) << run.Traces().sceneText;
        EXPECT_EQ(CursorMoves(run.Traces()).size(), 1u) << run.Traces().soundText;
        ASSERT_NO_FATAL_FAILURE(EndDialogRun(run.player, run.game));
    }
}

// A key held on the title's menu moves its cursor at once, again after 18 frames and then every 6
// frames, as the menus' key repeat has it, until it is let go.
TEST(Player, OnScreenAKeyHeldOnAMenuRepeatsItsMoveAfter18FramesThenEvery6) {
    VirtualDisplay display;
    SKIP_WITHOUT_HAND(display);
    TitleOnScreen run;
    ASSERT_NO_FATAL_FAILURE(StartTitleOnScreen(display, run));
    constexpr size_t kMoves = 3;
    ASSERT_TRUE(display.HoldKey(XK_Down));
    const bool moved = display.WaitForWindow(
        [&](const ScreenWindow&) { return CursorMoves(run.Traces()).size() >= kMoves; }, kScreenWaitSeconds);
    ASSERT_TRUE(display.ReleaseKey(XK_Down));
    ASSERT_TRUE(moved) << "the held key moved the cursor fewer than " << kMoves << " times";
    ChooseTitleRow(display, run);
    const std::vector<long long> moves = CursorMoves(run.Traces());
    ASSERT_GE(moves.size(), kMoves);
    std::vector<long long> expected{moves[0]};
    for (size_t i = 1; i < moves.size(); ++i) expected.push_back(moves[0] + 18 + 6 * static_cast<long long>(i - 1));
    EXPECT_EQ(moves, expected);
    ASSERT_NO_FATAL_FAILURE(EndDialogRun(run.player, run.game));
}

// ---- the display going away under the game ---------------------------------------------------

// The game in a window under a window manager loses its display: the X server ends, as at a logout
// (right after the desktop took its leave of the root window's properties), or another client destroys the game's window, as `xdotool windowclose` does. Either closes the game
// as a termination signal does, wherever it is, on its title or with a dialog up that someone is to
// answer (the drawing-mode question of the start, the ranking name box, a stage-file dialog) or an
// error box, and with either renderer: nothing crashes or spins, the lock file goes within the few
// frames of a close, and the server's end is a failure that standard error tells in one line, with
// nothing of Xlib's. A game that got past its start saves the replay and free-play settings; a start
// that its error box ends fails as it does with the box answered. The window's place, which the
// server may have unmapped before it went, stays as it was kept (there was none).
TEST(Player, OnScreenALostDisplayOrADestroyedWindowClosesTheGameAsASignalDoes) {
    enum class Up { kTitle, kDialog, kErrorBox };
    struct Place {
        const char* name;
        const char* ini;
        bool fileDialogs;
        std::string keys;
        Up up;
        bool started;
        int closeCode;  // with the window destroyed: a start its box ends fails whatever the window does
    };
    const char* kIni = "Direct3D=1\nWindowMode=1\nExit\n";
    // A server ends at a logout right after the desktop took its leave of the root window's
    // properties: the game may still be reading their notices as the server goes.
    constexpr int kRootChangesAtALogout = 5000;
    const Place kPlaces[] = {
        {"the title", kIni, false, "", Up::kTitle, true, 0},
        {"the drawing-mode question", "WindowMode=1\nExit\n", false, "", Up::kDialog, false, 0},
        {"the name box", kIni, false, KeysToTheNameBox(), Up::kDialog, true, 0},
        {"a stage-file dialog", kIni, true, KeysToMenuRows({3}), Up::kDialog, true, 0},
        {"an error box (no title picture)", kIni, false, "", Up::kErrorBox, false, 1},
    };
    for (const Place& place : kPlaces)
        for (const char* renderer : {"software", "opengl"})
            for (const bool serverEnds : {true, false}) {
                SCOPED_TRACE(std::string(place.name) + ", " + renderer +
                             (serverEnds ? ", the server ends" : ", the window is destroyed"));
                VirtualDisplay display(kManagedScreen);
                SKIP_WITHOUT_WINDOW_MANAGER(display);
                TempFolder game;
                MakeGameFolder(game, place.ini);
                if (place.fileDialogs) {
                    ASSERT_NO_FATAL_FAILURE(
                        ChangeGameSystemData(game, [](cSystemData& sd) { sd.m_bFileDialogLists = 1; }));
                }
                if (place.up == Up::kErrorBox) {
                    ASSERT_TRUE(std::filesystem::remove(game / "bmp/Title.bmp"));
                }
                WriteTextFile(game / "keys.txt", place.keys);
                ChildProcess player;
                DialogTrace trace(game / "dialogs-trace.txt");
                ASSERT_NO_FATAL_FAILURE(StartOnScreen(display, game, {}, player,
                                                      {{"SDL_AUDIODRIVER", "dummy"},
                                                       {"SDL_RENDER_DRIVER", renderer},
                                                       {"PLAYER_INPUT_SCRIPT", game / "keys.txt"},
                                                       {"PLAYER_SCENE_TRACE", game / "scenes.txt"},
                                                       {"PLAYER_DIALOG_TRACE", game / "dialogs-trace.txt"}}));
                ScreenWindow window;
                ASSERT_TRUE(display.WaitForWindow(GameWindowOf(player), kScreenWaitSeconds, &window))
                    << ReadTextFile(game / "err.txt");
                if (place.up == Up::kDialog) {
                    ASSERT_TRUE(trace.WaitFor([](const DialogFrame& f) { return f.frame >= 2; }))
                        << "no dialog: " << ReadTextFile(game / "err.txt");
                } else if (place.up == Up::kErrorBox) {
                    ASSERT_TRUE(display.WaitForWindow(IsErrorBox, kScreenWaitSeconds))
                        << "no error box: " << ReadTextFile(game / "err.txt");
                } else {
                    ASSERT_TRUE(display.WaitForWindow(
                        [&](const ScreenWindow&) {
                            return testsupport::ReadTraces(game.Path()).At(LLONG_MAX) == kTitleMenu;
                        },
                        kScreenWaitSeconds))
                        << "the title's menu never came: " << ReadTextFile(game / "err.txt");
                }
                for (const char* saved : {"Window.dat", "Replay.dat", "Free.dat"})
                    ASSERT_FALSE(std::filesystem::exists(game / (std::string("user_data/") + saved))) << saved;
                const std::string name = display.Name();
                const size_t toldBefore = ReadTextFile(game / "err.txt").size();
                if (serverEnds) {
                    display.ChangeRootProperties(kRootChangesAtALogout);
                    display.EndServer();
                } else {
                    display.CloseWindow(window.id);
                }
                // Nothing is left to wait for: a player that shows no frame for a few seconds of its
                // run from here on is hung.
                const testsupport::ShortHungTime closing;
                bool killed = false;
                const int code = WaitOrKill(player, killed);
                const std::string err = ReadTextFile(game / "err.txt");
                EXPECT_FALSE(killed) << "the player did not end: " << err;
                EXPECT_EQ(code, serverEnds ? 1 : place.closeCode) << "(-1: ended by a signal)\n" << err;
                const std::string told = err.substr(std::min(toldBefore, err.size()));
                EXPECT_EQ(told, serverEnds ? "player: the display " + name +
                                                 " was lost; the game is closed as on a termination signal\n"
                                           : "");
                EXPECT_FALSE(std::filesystem::exists(game / "player.lock"));
                EXPECT_EQ(std::filesystem::exists(game / "user_data/Replay.dat"), place.started);
                EXPECT_EQ(std::filesystem::exists(game / "user_data/Free.dat"), place.started);
                EXPECT_FALSE(std::filesystem::exists(game / "user_data/Window.dat"));
            }
}

// The display lost, or the window destroyed by another client, the moment the window is mapped, in
// the midst of the start (the window shown by the drawing-mode question, or by the game itself): the
// same close, at once, with nothing of Xlib's and no lock left.
TEST(Player, OnScreenALossAsTheWindowIsMappedClosesTheGameAsASignalDoes) {
    for (const char* ini : {"WindowMode=1\nExit\n", "Direct3D=1\nWindowMode=1\nExit\n"})
        for (const char* renderer : {"software", "opengl"})
            for (const bool serverEnds : {true, false}) {
                SCOPED_TRACE(std::string(ini[0] == 'D' ? "no question, " : "the question, ") + renderer +
                             (serverEnds ? ", the server ends" : ", the window is destroyed"));
                VirtualDisplay display;
                SKIP_WITHOUT_SCREEN(display);
                TempFolder game;
                MakeGameFolder(game, ini);
                ChildProcess player;
                const unsigned long mapped = display.StartAndWaitForMap(
                    [&] {
                        StartOnScreen(display, game, {}, player,
                                      {{"SDL_AUDIODRIVER", "dummy"}, {"SDL_RENDER_DRIVER", renderer}});
                        return player.Pid();
                    },
                    kScreenWaitSeconds);
                ASSERT_NE(mapped, 0u) << "no window was mapped: " << ReadTextFile(game / "err.txt");
                const std::string name = display.Name();
                if (serverEnds) display.EndServer();
                else display.CloseWindow(mapped);
                const testsupport::ShortHungTime closing;
                bool killed = false;
                const int code = WaitOrKill(player, killed);
                const std::string err = ReadTextFile(game / "err.txt");
                EXPECT_FALSE(killed) << "the player did not end: " << err;
                EXPECT_EQ(code, serverEnds ? 1 : 0) << "(-1: ended by a signal)\n" << err;
                EXPECT_EQ(err.find("X Error"), std::string::npos) << err;
                const std::string line =
                    "player: the display " + name + " was lost; the game is closed as on a termination signal\n";
                EXPECT_EQ(err.find(line) != std::string::npos, serverEnds) << err;
                EXPECT_FALSE(std::filesystem::exists(game / "player.lock"));
            }
}

// ---- under a window manager that keeps the window's size -------------------------------------

// The screen of the report of a tiling manager, where the largest zoom is 2.
constexpr testsupport::ScreenOptions kKeepingScreen{1280, 1024, false};

// Under a manager that refuses every new size at once, as a tiling manager does (the window keeps
// the size it was shown at), the game goes on after each request for its zoom: at the start, once
// the drawing-mode question is answered, and on the title after Alt+2 and a right click, where the
// menu's cursor still moves. Then the manager's close ends it.
TEST(Player, OnScreenUnderAManagerThatKeepsTheSizeTheGameGoesOnAndTakesTheClose) {
    VirtualDisplay display(kKeepingScreen);
    SKIP_WITHOUT_HAND(display);
    testsupport::SizeKeepingManager manager(display.Name(), testsupport::SizeKeepingManager::Answer::kRefusing);
    if (!manager.Started()) GTEST_SKIP() << "no window manager of the test's own: " << manager.Why();
    TitleOnScreen run;
    TempFolder& game = run.game;
    // No drawing mode named: the question is asked.
    MakeGameFolder(game, "WindowMode=1\nExit\n");
    ASSERT_NO_FATAL_FAILURE(StartOnScreen(display, game, {}, run.player,
                                          {{"SDL_AUDIODRIVER", "dummy"},
                                           {"PLAYER_SCENE_TRACE", game / "scenes.txt"},
                                           {"PLAYER_SOUND_TRACE", game / "sounds.txt"},
                                           {"PLAYER_DIALOG_TRACE", game / "dialogs.txt"}}));
    ScreenWindow window;
    ASSERT_TRUE(display.WaitForWindow(
        [&](const ScreenWindow& w) { return GameWindowOf(run.player)(w) && !ReadTextFile(game / "dialogs.txt").empty(); },
        kScreenWaitSeconds, &window))
        << "no question: " << ReadTextFile(game / "err.txt");
    ASSERT_TRUE(display.PressKey(XK_Return));
    auto title = [&] { return run.Traces().At(LLONG_MAX) == kTitleMenu; };
    ASSERT_TRUE(display.WaitForWindow([&](const ScreenWindow&) { return title(); }, kScreenWaitSeconds))
        << "the title's menu never came: " << ReadTextFile(game / "err.txt");
    struct Step {
        const char* name;
        std::function<bool()> zoom;
    };
    const Step kSteps[] = {
        {"Alt+2", [&] { return PressWithAlt(display, XK_2); }},
        {"a right click", [&] { return display.RightClick(window.id, 320, 240); }},
    };
    size_t moves = 0;
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(step.zoom());
        ASSERT_TRUE(display.PressKey(XK_Down));
        ++moves;
        EXPECT_TRUE(display.WaitForWindow(
            [&](const ScreenWindow&) { return CursorMoves(run.Traces()).size() >= moves; }, kScreenWaitSeconds))
            << "the cursor did not move";
        // Down pressed again in the frame after the one that moved would be read as held on: the
        // next press waits for a frame that read it let go. The count may lag the moving frame by one.
        const uint64_t shown = testsupport::FramesShownBy(run.player.Pid());
        EXPECT_TRUE(display.WaitForWindow(
            [&](const ScreenWindow&) { return testsupport::FramesShownBy(run.player.Pid()) >= shown + 2; },
            kScreenWaitSeconds))
            << "no frame after the move";
    }
    CloseManaged(display, run.player, window, game);
}

// The title on screen under the tests' manager, which holds every new size it is asked for, the
// window closed last at the zoom of 1 (maximised when asked): the start asks for no new size. Frames
// are dumped so that each frame counted was shown (a dump's frames wait for the window).
void StartAtTheTitleUnderAHoldingManager(VirtualDisplay& display, TitleOnScreen& run, bool maximized,
                                         ScreenWindow& window) {
    MakeGameFolder(run.game, "Direct3D=1\nWindowMode=1\nExit\n");
    cWindowSettings stored;
    stored.m_nLeft = 60;
    stored.m_nTop = 45;
    stored.m_nWidth = 640;
    stored.m_nHeight = 480;
    stored.m_bMaximized = maximized ? 1 : 0;
    ASSERT_EQ(stored.SaveToFile(run.game / "user_data/Window.dat"), 1);
    ASSERT_NO_FATAL_FAILURE(StartOnScreen(display, run.game, {}, run.player,
                                          {{"SDL_AUDIODRIVER", "dummy"},
                                           {"PLAYER_SCENE_TRACE", run.game / "scenes.txt"},
                                           {"PLAYER_FRAME_DUMP", run.game / "frames"},
                                           {"PLAYER_FRAME_DUMP_EVERY", "1000000"}}));
    ASSERT_TRUE(display.WaitForWindow(
        [&](const ScreenWindow& w) { return GameWindowOf(run.player)(w) && run.Traces().At(LLONG_MAX) == kTitleMenu; },
        kScreenWaitSeconds, &window))
        << "the title's menu never came: " << ReadTextFile(run.game / "err.txt");
}

// Alt+2 on a maximised window restores it, then asks for the zoom's size: the game waits for the
// manager's answer to that request, not to the restore that went before it, and shows no frame while
// the manager holds the size. A manager that never answers holds it no longer than the wait's bound.
TEST(Player, OnScreenAZoomOfAMaximisedWindowWaitsForItsOwnAnswerAndNoLongerThanTheBound) {
    nDataVersion = DATA_VERSION;
    VirtualDisplay display(kZoom2ScreenForOwnManager);
    SKIP_WITHOUT_HAND(display);
    testsupport::SizeKeepingManager manager(display.Name(), testsupport::SizeKeepingManager::Answer::kHolding);
    if (!manager.Started()) GTEST_SKIP() << "no window manager of the test's own: " << manager.Why();
    TitleOnScreen run;
    TempFolder& game = run.game;
    // Closed maximised at the zoom of 1: it starts maximised.
    ScreenWindow window;
    ASSERT_NO_FATAL_FAILURE(StartAtTheTitleUnderAHoldingManager(display, run, true, window));
    const int pid = run.player.Pid();
    ASSERT_TRUE(window.maximized) << window.width << " x " << window.height;
    // The player's bound is on the clock, from a wait that starts after the key: whatever the machine
    // lets the player run, no frame may come within the bound's time of the key.
    const uint32_t pressed = platform::TimeGetTime();
    ASSERT_TRUE(PressWithAlt(display, XK_2));
    ASSERT_TRUE(display.WaitForWindow([&](const ScreenWindow&) { return manager.HoldsSize(window.id, 1280, 960); },
                                      kScreenWaitSeconds))
        << "the zoom's size was never asked: " << ReadTextFile(game / "err.txt");
    // The count may lag the frame shown by one.
    const uint64_t held = testsupport::FramesShownBy(pid) + 1;
    {
        const testsupport::ShortHungTime shortHung(1);
        testsupport::WaitWhileMoving([&] { return testsupport::FramesShownBy(pid) > held; },
                                     testsupport::ProgressWatch::Children());
    }
    // Read before the clock: a frame counted now was shown before the clock's reading.
    const uint64_t shown = testsupport::FramesShownBy(pid);
    if (platform::TimeDiff(platform::TimeGetTime(), pressed) < static_cast<int32_t>(platform::kManagerAnswerWaitMs))
        EXPECT_LE(shown, held) << "frames were shown while the zoom's size was held";
    else
        // A player kept from the processor that long may have waited out its bound: its frames tell
        // nothing of the wait's end.
        std::fprintf(stderr, "the machine kept the player waiting past the bound: its frames were not judged\n");
    {
        // The bound is 5 s; a wait without one would be called hung here.
        const testsupport::ShortHungTime bound(15);
        EXPECT_TRUE(testsupport::WaitWhileMoving([&] { return testsupport::FramesShownBy(pid) > held + 2; },
                                                 testsupport::ProgressWatch::Children()))
            << "the game never went on while the manager held the size";
    }
    manager.Release();
    EXPECT_TRUE(display.WaitForWindow(
        [&](const ScreenWindow& w) { return w.id == window.id && w.width == 1280 && w.height == 960; },
        kScreenWaitSeconds))
        << "the zoom's size never came";
    CloseManaged(display, run.player, window, game);
}

// A close that came with the zoom's click, both read at once while the player was busy, is in the
// game's own queue when the zoom waits for the manager, which holds its size for good: the game is
// closed at once all the same, not after the wait's bound.
TEST(Player, OnScreenACloseThatCameWithAZoomsClickEndsTheGameWithoutWaitingForTheManager) {
    VirtualDisplay display(kZoom2ScreenForOwnManager);
    SKIP_WITHOUT_HAND(display);
    testsupport::SizeKeepingManager manager(display.Name(), testsupport::SizeKeepingManager::Answer::kHolding);
    if (!manager.Started()) GTEST_SKIP() << "no window manager of the test's own: " << manager.Why();
    TitleOnScreen run;
    TempFolder& game = run.game;
    ScreenWindow window;
    ASSERT_NO_FATAL_FAILURE(StartAtTheTitleUnderAHoldingManager(display, run, false, window));
    // A right click zooms to 2.
    ActWhileStopped(run.player, [&] { return display.RightClick(window.id, 320, 240) && display.AskToClose(window.id); });
    // Taken at once: a player that waits out the bound shows no frame for 5 s.
    const testsupport::ShortHungTime shortHung(3);
    bool killed = false;
    const int code = WaitOrKill(run.player, killed);
    EXPECT_FALSE(killed) << "the close was not taken";
    EXPECT_EQ(code, 0) << ReadTextFile(game / "err.txt");
}

// Where a picture lies in a window: the smallest rectangle that holds every pixel that is not black.
struct PictureBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PictureBox&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PictureBox& b) {
    return out << b.width << " x " << b.height << " at (" << b.x << ", " << b.y << ")";
}

PictureBox BoxOfPicture(const std::vector<uint32_t>& rgb, int width, int height) {
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if ((rgb[static_cast<size_t>(y) * width + x] & 0xFFFFFF) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

// The 640 x 480 picture scaled to fit a window of the size, and centred in it.
PictureBox FittedPicture(int width, int height) {
    if (width * SCREEN_HEIGHT > height * SCREEN_WIDTH) {
        const int w = height * SCREEN_WIDTH / SCREEN_HEIGHT;
        return {(width - w) / 2, 0, w, height};
    }
    const int h = width * SCREEN_HEIGHT / SCREEN_WIDTH;
    return {0, (height - h) / 2, width, h};
}

// Each side of the box within a pixel of the one expected (the scaling rounds).
bool NearlyTheBox(const PictureBox& shown, const PictureBox& expected) {
    return std::abs(shown.x - expected.x) <= 1 && std::abs(shown.y - expected.y) <= 1 &&
           std::abs(shown.x + shown.width - expected.x - expected.width) <= 1 &&
           std::abs(shown.y + shown.height - expected.y - expected.height) <= 1;
}

// Starts the player on the sample with the System.ini and the renderer given, its scenes and dialogs
// traced; each frame it counts was shown (a dump's frames wait for the window).
void StartCountingFrames(const VirtualDisplay& display, TitleOnScreen& run, const char* systemIni,
                         const char* renderer) {
    TempFolder& game = run.game;
    MakeGameFolder(game, systemIni);
    ASSERT_NO_FATAL_FAILURE(StartOnScreen(display, game, {}, run.player,
                                          {{"SDL_AUDIODRIVER", "dummy"},
                                           {"SDL_RENDER_DRIVER", renderer},
                                           {"PLAYER_SCENE_TRACE", game / "scenes.txt"},
                                           {"PLAYER_DIALOG_TRACE", game / "dialogs.txt"},
                                           {"PLAYER_FRAME_DUMP", game / "frames"},
                                           {"PLAYER_FRAME_DUMP_EVERY", "1000000"}}));
}

// Under a manager that shows the window in its tile and keeps it there, as a tiling manager does, the
// window never takes a zoom's size; what is drawn is laid out for the tile all the same: the
// drawing-mode question centred on the game screen scaled to the tile, then the picture whole and
// centred at the title and after Alt+1, Alt+2 and a right click, with either renderer. The window's
// place and size kept at the close are the tile's.
TEST(Player, OnScreenUnderAManagerThatTilesTheWindowEveryZoomLeavesThePictureWholeAndCentred) {
    VirtualDisplay display(kKeepingScreen);
    SKIP_WITHOUT_HAND(display);
    // The tile of a 1280 x 1024 screen under a tiling manager with a one-line bar.
    const testsupport::SizeKeepingManager::Tile tile{2, 18, 1276, 980};
    testsupport::SizeKeepingManager manager(display.Name(), testsupport::SizeKeepingManager::Answer::kRefusing, tile);
    if (!manager.Started()) GTEST_SKIP() << "no window manager of the test's own: " << manager.Why();
    const PictureBox expected = FittedPicture(tile.width, tile.height);
    for (const char* renderer : {"software", "opengl"}) {
        SCOPED_TRACE(renderer);
        TitleOnScreen run;
        TempFolder& game = run.game;
        // No drawing mode named: the question is asked.
        ASSERT_NO_FATAL_FAILURE(StartCountingFrames(display, run, "WindowMode=1\nExit\n", renderer));
        const int pid = run.player.Pid();
        ScreenWindow window;
        ASSERT_TRUE(display.WaitForWindow(
            [&](const ScreenWindow& w) {
                return GameWindowOf(run.player)(w) && !ReadTextFile(game / "dialogs.txt").empty() &&
                       testsupport::FramesShownBy(pid) >= 3;
            },
            kScreenWaitSeconds, &window))
            << "no question: " << ReadTextFile(game / "err.txt");
        ASSERT_EQ(window.width, tile.width);
        ASSERT_EQ(window.height, tile.height);
        {
            std::vector<uint32_t> rgb;
            int width = 0, height = 0;
            ASSERT_TRUE(display.Capture(window.id, rgb, width, height));
            const PictureBox box = BoxOfPicture(rgb, width, height);
            // The question stands in the middle of the game screen's width.
            EXPECT_TRUE(std::abs(2 * box.x + box.width - width) <= 2 && box.y >= expected.y &&
                        box.y + box.height <= expected.y + expected.height)
                << "the question is " << box << " in the " << width << " x " << height << " window";
        }
        ASSERT_TRUE(display.PressKey(XK_Return));
        ASSERT_TRUE(display.WaitForWindow([&](const ScreenWindow&) { return run.Traces().At(LLONG_MAX) == kTitleMenu; },
                                          kScreenWaitSeconds))
            << "the title's menu never came: " << ReadTextFile(game / "err.txt");
        struct Step {
            const char* name;
            std::function<bool()> zoom;
        };
        const Step kSteps[] = {
            {"the title", [] { return true; }},
            {"Alt+1", [&] { return PressWithAlt(display, XK_1); }},
            {"Alt+2", [&] { return PressWithAlt(display, XK_2); }},
            {"a right click", [&] { return display.RightClick(window.id, 320, 240); }},
        };
        for (const Step& step : kSteps) {
            SCOPED_TRACE(step.name);
            const size_t before = manager.Requests(window.id).size();
            ASSERT_TRUE(step.zoom());
            // Every zoom asks for a size the tile does not have, then for its place: once the manager
            // has the place too, the frames shown after it are laid out for the window as it is.
            if (&step != &kSteps[0]) {
                ASSERT_TRUE(display.WaitForWindow(
                    [&](const ScreenWindow&) {
                        return manager.Requests(window.id).find("RP", before) != std::string::npos;
                    },
                    kScreenWaitSeconds))
                    << "the zoom's size was never asked: " << ReadTextFile(game / "err.txt");
            }
            const uint64_t shown = testsupport::FramesShownBy(pid);
            ASSERT_TRUE(display.WaitForWindow(
                [&](const ScreenWindow&) { return testsupport::FramesShownBy(pid) >= shown + 3; }, kScreenWaitSeconds))
                << "no frame after the zoom";
            std::vector<uint32_t> rgb;
            int width = 0, height = 0;
            ASSERT_TRUE(display.Capture(window.id, rgb, width, height));
            const PictureBox box = BoxOfPicture(rgb, width, height);
            EXPECT_TRUE(NearlyTheBox(box, expected)) << "the picture is " << box << " in the " << width << " x "
                                                     << height << " window, not " << expected;
        }
        CloseManaged(display, run.player, window, game);
        // The place and size the window had: the tile's inside, the manager having drawn no frame.
        cWindowSettings kept;
        nDataVersion = DATA_VERSION;
        ASSERT_EQ(kept.LoadFromFile(game / "user_data/Window.dat"), 1);
        EXPECT_EQ(std::vector<int>({kept.m_nLeft, kept.m_nTop, kept.m_nWidth, kept.m_nHeight}),
                  std::vector<int>({tile.x, tile.y, tile.width, tile.height}));
    }
}

// Where a face of one colour, about width x height pixels, is drawn: the rows and columns that hold
// at least half its width or height of that colour (a picture under it may hold a few).
PictureBox BoxOfFace(const std::vector<uint32_t>& rgb, int width, int height, uint32_t colour, int faceWidth,
                     int faceHeight) {
    std::vector<int> inRow(static_cast<size_t>(height)), inColumn(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((rgb[static_cast<size_t>(y) * width + x] & 0xFFFFFF) == colour) ++inRow[y], ++inColumn[x];
    PictureBox box;
    int right = -1, bottom = -1;
    box.x = width;
    box.y = height;
    for (int y = 0; y < height; ++y)
        if (inRow[y] >= faceWidth / 2) box.y = std::min(box.y, y), bottom = y;
    for (int x = 0; x < width; ++x)
        if (inColumn[x] >= faceHeight / 2) box.x = std::min(box.x, x), right = x;
    if (right < 0 || bottom < 0) return {};
    box.width = right - box.x + 1;
    box.height = bottom - box.y + 1;
    return box;
}

// Under a manager that keeps the window in a tile of another shape than the picture's, a dialog is
// drawn on the picture, scaled and banded with it, and a click takes what is drawn where it lands:
// on the drawing-mode question's DirectDraw choice it takes DirectDraw, on a row of the stage file
// dialog's list it picks that row. Where each is drawn comes from the picture the server shows: the
// question stands alone on black before the first frame, its choice laid out in dialog units (1.75 x
// 1.5 pixels each) from its face's bottom left; the stage file dialog's light grey face is found over
// the title, its rows laid out from the face's bottom left; both scaled as the picture is. A tall tile
// bands the picture above and below, a wide one left and right; either renderer.
TEST(Player, OnScreenInATileOfAnotherShapeAClickInADialogTakesWhatIsDrawnThere) {
    VirtualDisplay display(kKeepingScreen);
    SKIP_WITHOUT_HAND(display);
    const testsupport::SizeKeepingManager::Tile kTiles[] = {{2, 18, 1276, 1002}, {2, 18, 1276, 700}};
    for (const testsupport::SizeKeepingManager::Tile& tile : kTiles) {
        testsupport::SizeKeepingManager manager(display.Name(), testsupport::SizeKeepingManager::Answer::kRefusing,
                                                tile);
        if (!manager.Started()) GTEST_SKIP() << "no window manager of the test's own: " << manager.Why();
        const PictureBox picture = FittedPicture(tile.width, tile.height);
        const double scale = static_cast<double>(picture.width) / SCREEN_WIDTH;
        for (const char* renderer : {"software", "opengl"}) {
            SCOPED_TRACE(std::string(renderer) + " in a " + std::to_string(tile.width) + " x " +
                         std::to_string(tile.height) + " tile");
            {
                TitleOnScreen run;
                TempFolder& game = run.game;
                // No drawing mode named: the question is asked.
                ASSERT_NO_FATAL_FAILURE(StartCountingFrames(display, run, "WindowMode=1\nExit\n", renderer));
                DialogTrace trace(game / "dialogs.txt");
                ScreenWindow window;
                ASSERT_TRUE(display.WaitForWindow(GameWindowOf(run.player), kScreenWaitSeconds, &window))
                    << ReadTextFile(game / "err.txt");
                ASSERT_TRUE(trace.WaitFor([](const DialogFrame& f) { return f.frame >= 2; }))
                    << "no question: " << ReadTextFile(game / "err.txt");
                // The question once it is drawn for the tile: as wide as the dialog scaled as the picture.
                const double wide = 222 * 1.75 * scale;
                PictureBox face;
                ASSERT_TRUE(display.WaitForPicture(
                    window.id,
                    [&](const std::vector<uint32_t>& rgb, int width, int height) {
                        face = BoxOfPicture(rgb, width, height);
                        return width == tile.width && std::abs(face.width - wide) <= wide / 30;
                    },
                    kScreenWaitSeconds))
                    << "the question is " << face << " in the tile";
                // The question's face is 222 x 171 units, its DirectDraw choice 45 x 10 at (80, 30).
                const int faceBottom = face.y + face.height;
                const ScreenPoint choice{face.x + static_cast<int>((80 + 45 / 2.0) * 1.75 * scale),
                                         faceBottom - static_cast<int>((171 - 30 - 10 / 2.0) * 1.5 * scale)};
                // The pointer comes onto the choice from outside it: the server tells a window of a move only.
                ASSERT_TRUE(display.MovePointer(window.id, 0, 0) && trace.WaitForFramesAfter(trace.Last(), 3));
                ASSERT_TRUE(display.Click(window.id, choice.x, choice.y) && trace.WaitForFramesAfter(trace.Last(), 3));
                ASSERT_TRUE(display.PressKey(XK_Return));
                ASSERT_TRUE(display.WaitForWindow(
                    [&](const ScreenWindow&) { return run.Traces().At(LLONG_MAX) == kTitleMenu; }, kScreenWaitSeconds))
                    << "the title's menu never came: " << ReadTextFile(game / "err.txt");
                cBootSettings chosen;
                nDataVersion = DATA_VERSION;
                ASSERT_EQ(chosen.LoadFromFile(game / "user_data/Boot.dat"), 1);
                EXPECT_EQ(chosen.m_nDrawMode, BOOT_DRAW_DIRECTDRAW)
                    << "a click at (" << choice.x << ", " << choice.y << ") on the question " << face
                    << " left Direct3D chosen";
                CloseManaged(display, run.player, window, game);
            }
            {
                BrowserOnScreen run;
                TempFolder& game = run.game;
                MakeGameFolder(game, "Direct3D=1\nWindowMode=1\nExit\n");
                ASSERT_NO_FATAL_FAILURE(
                    ChangeGameSystemData(game, [](cSystemData& sd) { sd.m_bFileDialogLists = 1; }));
                // FREE is the title menu's fourth entry.
                WriteTextFile(game / "keys.txt", KeysToMenuRows({3}));
                ASSERT_NO_FATAL_FAILURE(StartOnScreen(display, game, {}, run.player,
                                                      {{"SDL_RENDER_DRIVER", renderer},
                                                       {"PLAYER_INPUT_SCRIPT", game / "keys.txt"},
                                                       {"PLAYER_DIALOG_TRACE", game / "dialogs-trace.txt"}}));
                ASSERT_TRUE(display.WaitForWindow(
                    [&](const ScreenWindow& w) { return GameWindowOf(run.player)(w) && w.width == tile.width; },
                    kScreenWaitSeconds, &run.window))
                    << ReadTextFile(game / "err.txt");
                ASSERT_TRUE(run.trace.WaitFor([](const DialogFrame& f) { return f.frame >= 2; }))
                    << "no stage file dialog: " << ReadTextFile(game / "err.txt");
                auto drawn = [&] { return run.trace.WaitForFramesAfter(run.trace.Last(), 3); };
                // The face once it is drawn for the tile: as wide as the dialog scaled as the picture.
                const double wide = 420 * scale;
                PictureBox face;
                ASSERT_TRUE(display.WaitForPicture(
                    run.window.id,
                    [&](const std::vector<uint32_t>& rgb, int width, int height) {
                        face = BoxOfFace(rgb, width, height, kBrowserFace, static_cast<int>(wide),
                                         static_cast<int>(300 * scale));
                        return width == tile.width && std::abs(face.width - wide) <= wide / 30;
                    },
                    kScreenWaitSeconds))
                    << "the stage file dialog's face is " << face << " in the tile";
                // The list's third row: [..], the folder of the stages of older versions, then the first stage.
                const ScreenPoint row{face.x + static_cast<int>((kFirstFileRow.x - kFaceLeft) * scale),
                                      face.y + face.height -
                                          static_cast<int>((kFaceTop + 300 - kFirstFileRow.y - 16) * scale)};
                ASSERT_TRUE(display.MovePointer(run.window.id, 0, 0) && drawn());
                ASSERT_TRUE(display.Click(run.window.id, row.x, row.y) && drawn());
                // Tab takes the focus to the name box, which shows the row's name.
                ASSERT_TRUE(display.PressKeysApart({XK_Tab}));
                DialogFrame named;
                ASSERT_TRUE(run.trace.WaitFor([](const DialogFrame& f) { return f.edit == kFileNameEditId; }, &named));
                EXPECT_EQ(named.text, "c01-1.lvd7_1010")
                    << "a click at (" << row.x << ", " << row.y << ") on the dialog's face " << face;
                ASSERT_NO_FATAL_FAILURE(EndDialogRun(run.player, run.game));
            }
        }
    }
}

// With no window manager, a full-screen start covers the screen itself: the picture is whole, as large
// as the screen lets it be and centred on it, with either renderer.
TEST(Player, OnScreenAFullScreenStartWithoutAManagerShowsTheWholePictureCentred) {
    VirtualDisplay display(kKeepingScreen);
    SKIP_WITHOUT_SCREEN(display);
    const PictureBox expected = FittedPicture(kKeepingScreen.width, kKeepingScreen.height);
    for (const char* renderer : {"software", "opengl"}) {
        SCOPED_TRACE(renderer);
        TitleOnScreen run;
        ASSERT_NO_FATAL_FAILURE(StartCountingFrames(display, run, "Direct3D=1\nWindowMode=0\nExit\n", renderer));
        ASSERT_TRUE(display.WaitForWindow([&](const ScreenWindow&) { return run.Traces().At(LLONG_MAX) == kTitleMenu; },
                                          kScreenWaitSeconds))
            << "the title's menu never came: " << ReadTextFile(run.game / "err.txt");
        // The window as it is once a few frames more were shown at the title.
        ScreenWindow window;
        const uint64_t shown = testsupport::FramesShownBy(run.player.Pid());
        ASSERT_TRUE(display.WaitForWindow(
            [&](const ScreenWindow& w) {
                return GameWindowOf(run.player)(w) && testsupport::FramesShownBy(run.player.Pid()) >= shown + 3;
            },
            kScreenWaitSeconds, &window))
            << "no frames at the title";
        std::vector<uint32_t> rgb;
        int width = 0, height = 0;
        ASSERT_TRUE(display.Capture(window.id, rgb, width, height));
        PictureBox box = BoxOfPicture(rgb, width, height);
        box.x += window.x;
        box.y += window.y;
        EXPECT_TRUE(NearlyTheBox(box, expected)) << "the picture is " << box << " on the screen (the window "
                                                 << width << " x " << height << " at (" << window.x << ", "
                                                 << window.y << ")), not " << expected;
        ASSERT_EQ(kill(run.player.Pid(), SIGTERM), 0);
        bool killed = false;
        WaitOrKill(run.player, killed);
        EXPECT_FALSE(killed);
    }
}

// The files named in the environment are those of the folder the player was started in, as with
// any program; the game folder only holds the game.
TEST(Player, RelativeFileNamesInTheEnvironmentAreTakenFromTheStartFolder) {
    TempFolder game, start;
    MakeGameFolder(game, kReplaysEverywhere);
    WriteTextFile(start / "keys.txt", kF1TwoFrames);
    WriteTextFile(start / "dialogs.txt", "dialog\nkey Return\n");
    ChildProcess child;
    ASSERT_TRUE(child.Start(PlayerPath(), {"--game-dir", game.Path(), kStageOne},
                            {{"SDL_VIDEODRIVER", "dummy"},
                             {"SDL_AUDIODRIVER", "dummy"},
                             {"PLAYER_UNPACED", "1"},
                             {"PLAYER_EXIT_AFTER_FRAMES", kF1Frames},
                             {"PLAYER_INPUT_SCRIPT", "keys.txt"},
                             {"PLAYER_DIALOG_SCRIPT", "./dialogs.txt"},
                             {"PLAYER_SCENE_TRACE", "scenes.txt"},
                             {"PLAYER_DIALOG_TRACE", "dialogs-trace.txt"},
                             {"PLAYER_SOUND_TRACE", "sounds.txt"},
                             {"PLAYER_STATE_HASH", "hashes.txt"},
                             {"PLAYER_FRAME_DUMP", "frames"},
                             {"PLAYER_FRAME_DUMP_EVERY", "100"},
                             {"PLAYER_FRAME_COUNT", testsupport::FrameCountPath()}},
                            start / "stderr.txt", start.Path()));
    EXPECT_EQ(WaitForItsEnd(child), 0);
    const std::string err = ReadTextFile(start / "stderr.txt");
    EXPECT_EQ(err.find("cannot"), std::string::npos) << err;
    // The keys pressed F1 and the dialog script saved the play.
    EXPECT_EQ(ReplayFiles(game).size(), 1u) << err;
    for (const char* name : {"scenes.txt", "dialogs-trace.txt", "sounds.txt", "hashes.txt"}) {
        EXPECT_NE(ReadTextFile(start / name), "") << name;
        EXPECT_FALSE(std::filesystem::exists(game / name)) << name;
    }
    ASSERT_TRUE(std::filesystem::is_directory(start / "frames"));
    EXPECT_FALSE(FolderNames(start / "frames").empty());
    EXPECT_FALSE(std::filesystem::exists(game / "frames"));
}

// A trace named in the environment is written only where a file or nothing is, as every file the
// player writes: a symbolic link in its place, whether it names a file, a named pipe or nothing, is
// not written through and stays as it was; the trace is told unwritten and the game plays on.
TEST(Player, LinksInPlaceOfTheTraceFilesAreNeverFollowed) {
    enum class Target { kFile, kPipe, kNothing };
    struct Trace {
        const char* variable;
        const char* told;  // on standard error, before ": cannot write FILE"
    };
    const Trace kTraces[] = {{"PLAYER_SCENE_TRACE", "scene trace"},
                             {"PLAYER_SOUND_TRACE", "sound trace"},
                             {"PLAYER_DIALOG_TRACE", "dialog trace"},
                             {"PLAYER_STATE_HASH", "state hash"}};
    TempFolder sample;
    MakeGameFolder(sample, kReplaysEverywhere);
    const std::string precious(540, 'p');
    for (Target target : {Target::kFile, Target::kPipe, Target::kNothing}) {
        SCOPED_TRACE(target == Target::kFile   ? "links to files"
                     : target == Target::kPipe ? "links to named pipes"
                                               : "links to nothing");
        TempFolder game, outside;
        std::filesystem::copy(sample.Path(), game.Path(), std::filesystem::copy_options::recursive);
        WriteTextFile(game / "keys.txt", kF1TwoFrames);
        WriteTextFile(game / "dialogs.txt", "dialog\nkey Return\n");
        std::vector<std::pair<std::string, std::string>> env{
            {"SDL_AUDIODRIVER", "dummy"}, {"PLAYER_UNPACED", "1"}, {"PLAYER_DIALOG_SCRIPT", game / "dialogs.txt"}};
        std::vector<std::unique_ptr<testsupport::ListenedPipe>> pipes;
        for (const Trace& trace : kTraces) {
            const std::string aim = outside / trace.variable;
            if (target == Target::kFile) WriteTextFile(aim, precious);
            if (target == Target::kPipe) {
                pipes.push_back(std::make_unique<testsupport::ListenedPipe>(aim));
                ASSERT_TRUE(pipes.back()->Made());
            }
            std::filesystem::create_symlink(aim, game / trace.variable);
            env.push_back({trace.variable, game / trace.variable});
        }
        PlayerRun run = RunPlayer(game, {kStageOne}, kF1Frames, game / "keys.txt", "", env);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // The game went on: F1 and the dialog script saved the play.
        EXPECT_EQ(ReplayFiles(game).size(), 1u) << run.err;
        for (size_t i = 0; i < std::size(kTraces); ++i) {
            const Trace& trace = kTraces[i];
            SCOPED_TRACE(trace.variable);
            const std::string aim = outside / trace.variable;
            const std::string told = std::string(trace.told) + ": cannot write " + (game / trace.variable) + "\n";
            EXPECT_NE(run.err.find(told), std::string::npos) << run.err;
            switch (target) {
            case Target::kFile: EXPECT_TRUE(ReadTextFile(aim) == precious) << "written through the link"; break;
            case Target::kPipe: EXPECT_EQ(pipes[i]->Bytes(), 0) << "written into the pipe"; break;
            case Target::kNothing: EXPECT_FALSE(std::filesystem::exists(aim)) << "the link's target was made"; break;
            }
            EXPECT_TRUE(std::filesystem::is_symlink(game / trace.variable)) << "the link went";
        }
    }
}

}  // namespace

}  // namespace player_test

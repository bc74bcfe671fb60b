// Summons whose lifetime an arrange sets, played by the whole player headless and read back from
// the frames it dumps: each eye's bat and gem show for as long as its arrange says (half a second,
// ten seconds), and for the stored two seconds where no arrange ran.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "res/SampleProject.h"
#include "support/ChildProcess.h"
#include "support/GoldenImage.h"
#include "support/PlayerRun.h"
#include "support/SampleGame.h"
#include "support/ScratchFolder.h"
#include "support/SummonStage.h"
#include "support/TestProject.h"

// Apart from its neighbours' helpers where the tests are built in batches.
namespace summon_play_test {

namespace {

using namespace testsupport;

constexpr const char* kStage = "data\\lvd7\\summon.lvd7_1010";
constexpr int kFramesPerTenth = 6;
constexpr int kDumpEvery = 3;
// The eyes' wait, the longest lifetime and a second more, so the last frame shows none of them.
constexpr int kFrames = (SUMMON_START_TENTHS + SUMMON_LONG_TENTHS + 10) * kFramesPerTenth;
constexpr int kCell = 32, kInset = 4;

// Whether the cell of the screen shows anything other than it does in the other frame (its edges
// left out: a summon may stand a dot off its cell).
bool Differs(const Picture& a, const Picture& b, int column, int row) {
    for (int y = row * kCell + kInset; y < (row + 1) * kCell - kInset; ++y)
        for (int x = column * kCell + kInset; x < (column + 1) * kCell - kInset; ++x)
            if (a.At(x, y) != b.At(x, y)) return true;
    return false;
}

TEST(SummonPlay, BatsAndGemsLiveAsLongAsTheirArrangeSays) {
    ScratchFolder game;
    ASSERT_EQ(testsupport::WriteSampleGame(), "");
    game.WriteFile("System.ini", "Direct3D=1\r\nWindowMode=1\r\nShowFps=0\r\nExit\r\n");
    ASSERT_TRUE(WriteTestStage(kStage, MakeSummonStage));
    // PLAYER_SUMMON_DUMP keeps the frames for a look.
    const char* keep = std::getenv("PLAYER_SUMMON_DUMP");
    const std::string frames = keep ? keep : game.Path() + "/frames";
    std::filesystem::remove_all(frames);
    std::string out;
    ASSERT_EQ(testsupport::RunPlayerToItsEnd({"--game-dir", game.Path(), kStage},
                                             {{"SDL_VIDEODRIVER", "dummy"},
                                              {"SDL_AUDIODRIVER", "dummy"},
                                              {"PLAYER_UNPACED", "1"},
                                              {"PLAYER_FRAME_DUMP", frames},
                                              {"PLAYER_FRAME_DUMP_EVERY", std::to_string(kDumpEvery)}},
                                             kFrames, game.Path() + "/stderr.txt", &out),
              0)
        << ReadTextFile(game.Path() + "/stderr.txt");
    EXPECT_EQ(out.rfind("testplay start 1\n", 0), 0u) << out;

    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(frames)) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    ASSERT_GE(names.size(), static_cast<size_t>(kFrames / kDumpEvery));
    const Picture last = ReadPng(names.back());
    ASSERT_EQ(last.nWidth, 640);

    // Per lane, the bat's and the gem's cells; the dumps of the last stretch in which each showed.
    struct Watch {
        const char* what;
        int column, row, tenths;
        int shown = 0;
        bool showing = false;
    };
    std::vector<Watch> watches;
    for (const SummonLane& lane : kSummonLanes) {
        const int tenths = lane.arrangedTenths ? lane.arrangedTenths : SUMMON_STORED_TENTHS;
        watches.push_back({"bat", lane.eyeColumn - 1, SUMMON_GROUND_ROW - 1, tenths});
        watches.push_back({"gem", lane.eyeColumn, SUMMON_GROUND_ROW - 2, tenths});
    }
    for (const std::string& name : names) {
        const Picture p = ReadPng(name);
        ASSERT_EQ(p.nWidth, 640) << name;
        for (Watch& w : watches) {
            const bool now = Differs(p, last, w.column, w.row);
            if (now && !w.showing) w.shown = 0;
            w.shown += now;
            w.showing = now;
        }
    }
    for (const Watch& w : watches) {
        SCOPED_TRACE(std::string(w.what) + " of the eye in column " + std::to_string(w.column));
        EXPECT_FALSE(w.showing) << "still there at the end";
        EXPECT_NEAR(w.shown * kDumpEvery, w.tenths * kFramesPerTenth, 2 * kDumpEvery);
    }
}

}  // namespace

}  // namespace summon_play_test

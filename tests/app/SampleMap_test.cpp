// The sample's world map as the real player shows it, continued from a slot with the cursor on the
// road east: an entry that is not open yet must not wear the mark of a done stage, and the road is
// one band where it turns south.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "res/SampleProject.h"
#include "support/GoldenImage.h"
#include "support/PlayerRun.h"
#include "support/SampleGame.h"
#include "support/ScratchFolder.h"
#include "support/TestProject.h"
#include "sysdata/SaveData.h"

// Apart from its neighbours' helpers where the tests are built in batches.
namespace sample_map_test {

namespace {

using namespace testsupport;

constexpr int CELL = 32;
// On the road, with every world the test looks at and the road's bend in the view.
constexpr int kCursorX = res::SAMPLE_WORLD_FIRST_X + 9, kCursorY = res::SAMPLE_MAP_START_Y;
constexpr int kFlagMeadow = 1;

// The view's top-left cell is the cursor less (9, 7).
struct MapFrame {
    Picture picture;

    // The colours of a part of a map cell (dots from the cell's top-left).
    std::set<uint32_t> Colours(int cellX, int cellY, int left = 0, int top = 0, int size = CELL) const {
        std::set<uint32_t> colours;
        const int x0 = (cellX - kCursorX + 9) * CELL + left, y0 = (cellY - kCursorY + 7) * CELL + top;
        for (int y = y0; y < y0 + size; ++y)
            for (int x = x0; x < x0 + size; ++x) colours.insert(picture.At(x, y));
        return colours;
    }
    // Whether the centre of cell `to` is reached from the centre of cell `from` through dots of the
    // colour there.
    bool Joined(int fromX, int fromY, int toX, int toY) const {
        auto screen = [](int cx, int cy) {
            return std::pair{(cx - kCursorX + 9) * CELL + CELL / 2, (cy - kCursorY + 7) * CELL + CELL / 2};
        };
        const auto [sx, sy] = screen(fromX, fromY);
        const auto [tx, ty] = screen(toX, toY);
        const uint32_t colour = picture.At(sx, sy);
        std::vector<char> seen(picture.argb.size(), 0);
        std::vector<std::pair<int, int>> todo{{sx, sy}};
        while (!todo.empty()) {
            const auto [x, y] = todo.back();
            todo.pop_back();
            if (x < 0 || y < 0 || x >= picture.nWidth || y >= picture.nHeight) continue;
            char& s = seen[static_cast<size_t>(y) * picture.nWidth + x];
            if (s || picture.At(x, y) != colour) continue;
            s = 1;
            if (x == tx && y == ty) return true;
            todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
        }
        return false;
    }
};

// "continue", the slot: the map, its fade-in over; the last frame shown.
MapFrame ShowMap(const std::function<void(cSaveData&)>& progress) {
    ScratchFolder game;
    EXPECT_EQ(testsupport::WriteSampleGame(), "");
    EXPECT_TRUE(WriteTestStorySlot(0, [&](cSaveData& s) {
        s.m_nMapX = kCursorX;
        s.m_nMapY = kCursorY;
        progress(s);
    }));
    KeyScript keys;
    keys.Press(20, VK_DOWN_KEY).Press(35, KEY_OK).Press(55, KEY_OK);
    PlayerRunOptions options;
    options.frameDumpEvery = 10;
    const PlayerRun run = RunPlayer(game, 200, keys, options);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.At(199), (SceneState{1, 1})) << run.sceneText;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(game.Path() + "/frames")) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    MapFrame frame;
    if (!names.empty()) frame.picture = ReadPng(names.back());
    EXPECT_EQ(frame.picture.nWidth, 640);
    return frame;
}

TEST(SampleMap, ClosedEntriesDoNotLookDoneAndTheRoadTurnsSouthUnbroken) {
    struct Closed {
        const char* what;
        int x, y;
    };
    const Closed gate{"the gate before the meadow's clear", res::SAMPLE_WORLD_GATE_X, res::SAMPLE_WORLD_GATE_Y};
    const Closed tower{"the tower before the cave", res::SAMPLE_WORLD_TOWER_X, res::SAMPLE_WORLD_TOWER_Y};
    const Closed castle{"the castle before 100 points", res::SAMPLE_WORLD_BOSS_X, res::SAMPLE_WORLD_BOSS_Y};

    const MapFrame fresh = ShowMap([](cSaveData&) {});
    const MapFrame meadowDone = ShowMap([](cSaveData& s) { s.m_vStageCleared[kFlagMeadow] = 1; });
    if (fresh.picture.nWidth != 640 || meadowDone.picture.nWidth != 640) return;
    // For a person to look at.
    fresh.picture.WritePng("sample_map_closed");
    meadowDone.picture.WritePng("sample_map_meadow_done");

    // The done mark: what the meadow's cell shows in its lower right once cleared and nowhere before.
    std::set<uint32_t> mark;
    const std::set<uint32_t> before = fresh.Colours(res::SAMPLE_WORLD_FIRST_X, res::SAMPLE_WORLD_FIRST_Y);
    for (uint32_t c : meadowDone.Colours(res::SAMPLE_WORLD_FIRST_X, res::SAMPLE_WORLD_FIRST_Y, 16, 16, 16))
        if (!before.count(c)) mark.insert(c);
    ASSERT_FALSE(mark.empty()) << "a cleared stage shows that it is done";

    for (const auto& [frame, closed] :
         {std::pair{&fresh, std::vector{gate, tower, castle}}, std::pair{&meadowDone, std::vector{tower, castle}}}) {
        for (const Closed& c : closed) {
            std::set<uint32_t> shared;
            for (uint32_t colour : frame->Colours(c.x, c.y))
                if (mark.count(colour)) shared.insert(colour);
            EXPECT_TRUE(shared.empty()) << c.what << " wears " << shared.size() << " colours of the done mark";
        }
    }
    // The road east runs along the start's row to the far east's column and down it.
    EXPECT_TRUE(fresh.Joined(res::SAMPLE_WORLD_FAR_X - 1, res::SAMPLE_MAP_START_Y, res::SAMPLE_WORLD_FAR_X,
                             res::SAMPLE_MAP_START_Y + 1));
}

}  // namespace

}  // namespace sample_map_test

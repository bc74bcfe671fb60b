// A warp by the pressed direction played through the whole play frame, in a flow (a key pressed
// after the flow started), as the command of an item picked up and from a flow's item-get command:
// it goes the way held on the first controller when it runs, and a replay of the play, played back
// with other keys held, warps the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "PlayHarness.h"
#include "records/EdMove.h"
#include "records/LabelTables.h"
#include "records/StageData.h"
#include "res/SampleKit.h"
#include "scenes/Replay.h"
#include "scenes/ScenePlay.h"

// Apart from its neighbours' helpers where the tests are built in batches.
namespace warp_play_test {

namespace {

using namespace res::kit;

constexpr int kWarpCols = 40, kWarpRows = 12, kWarpGroundRow = kWarpRows - 1;
constexpr int kWarpHeroCol = 10;
constexpr int16_t kWarpHalfBlocks = 4;   // 64 dots
constexpr double kWarpDots = 64;
constexpr int kWaitTenths = 5;           // from the flow's key to its warp
constexpr int KEY_BUTTON3 = 13, KEY_BUTTON4 = 14;
constexpr uint8_t KIND_WARP = 20, KIND_GET_ITEM = 25;
constexpr uint8_t ITEM_KIND_WARP = KIND_WARP - ITEM_KIND_TO_FLOW_KIND;
constexpr int32_t GET_FROM_STAGE_PALETTE = 1;

enum class Way { FLOW, PICKUP, GET_ITEM };

cCmdRecord WarpByPressedDirection(bool asItemCommand) {
    cCmdRecord c;
    c.Init();
    c.m_nFamily = asItemCommand ? 1 : 0;
    c.m_nKind = asItemCommand ? ITEM_KIND_WARP : KIND_WARP;
    c.m_vParam.assign(static_cast<size_t>(asItemCommand ? ItemCmdKindTable[ITEM_KIND_WARP].count : CmdKindTable[KIND_WARP].count), 0);
    NewEdMove(c.m_pMove);
    c.m_pMove->m_nDirMode = 0;
    c.m_pMove->m_nDirCode = DIR_INPUT;
    c.m_pMove->m_nDist = kWarpHalfBlocks;
    c.m_pMove->m_nDistUnit = 0;
    return c;
}

// The hero faces right and has no walking of its own: arrows only choose a direction. Button 4
// runs a warp after a wait, button 3 gets item 1 after a wait; item 1 warps.
void MakeWarpStage(cStageData& s, Way way) {
    BeginStage(s, "ワープ", kWarpCols, kWarpRows);
    cPalette& p = s.m_Palette;
    p.m_vBlock.push_back(Block("地面", 1));   // 1
    cItemData warp;
    warp.m_strName = "ワープ";
    warp.m_sGraphic = 1;
    warp.m_vItemCmd.assign(1, WarpByPressedDirection(true));
    p.m_vItem.push_back(warp);                // 1

    cCharaTemplate hero = Chara("主人公", 1, OPERATOR_PLAYER, 10);
    hero.m_cDirection = 1;
    cFlow byFlow = KeyFlow(KEY_BUTTON4, 0, Command(KIND_WAIT, kWaitTenths));
    byFlow.m_vCmd.push_back(WarpByPressedDirection(false));
    cFlow byGetItem = KeyFlow(KEY_BUTTON3, 0, Command(KIND_WAIT, kWaitTenths));
    cCmdRecord get = Command(KIND_GET_ITEM, 0);
    get.m_vParam[0] = GET_FROM_STAGE_PALETTE;
    get.m_vParam[1] = 1;
    byGetItem.m_vCmd.push_back(get);
    hero.m_vFlow = {byFlow, byGetItem};
    p.m_vChara.push_back(hero);               // 1

    PlaceBlocks(s, 1, 0, kWarpCols - 1, kWarpGroundRow);
    // For the pickup the hero falls onto the item from three blocks up.
    PlaceChara(s, 1, kWarpHeroCol, way == Way::PICKUP ? kWarpGroundRow - 4 : kWarpGroundRow - 1);
    if (way == Way::PICKUP) PlaceItem(s, 1, kWarpHeroCol, kWarpGroundRow - 1);
}

struct WarpPlayed {
    std::vector<std::string> hashes;   // of the play frames
    std::vector<double> heroX;         // after each play frame
    std::string replay;                // the replay file of the play
};

// The hero's x after each frame that ran the play (the update before was in play), first attempt only.
std::function<void()> WatchHero(std::vector<double>& xs) {
    return [&xs, last = -1, attempts = 0]() mutable {
        const cScenePlay* play = g_pScenePlay;
        const int phase = play ? play->m_nPhase : -1;
        if (phase == PLAY_PHASE_READY && last == PLAY_PHASE_PLAY) ++attempts;
        if (attempts == 0 && last == PLAY_PHASE_PLAY && (phase == PLAY_PHASE_PLAY || phase == PLAY_PHASE_STAGE_END))
            xs.push_back(play->m_Heroes[0].m_dX);
        last = phase;
    };
}

WarpPlayed PlayLive(Way way, const std::string& script, int frames) {
    WarpPlayed out;
    testsupport::PlayHarness harness;
    if (!harness.Start(11, [way](cStageData& s) { MakeWarpStage(s, way); })) return out;
    const auto runs = testsupport::PlayFrames(harness.Run(frames, script, WatchHero(out.heroX)));
    if (runs.size() != 1) return out;
    out.hashes = runs[0];
    const std::string path = "user_data\\rcd7\\warp.rcd7_1010";
    if (!WriteReplayFile(g_CurReplay, path, g_StageData, g_StageSettings, g_CurReplayProgress)) return out;
    out.replay = harness.Folder().ReadFile("user_data/rcd7/warp.rcd7_1010");
    return out;
}

// The replay played back while the right arrow and every button are held.
WarpPlayed WarpPlayBack(Way way, const std::string& replay, int frames) {
    WarpPlayed out;
    testsupport::PlayHarness harness;
    if (!harness.Start(3, [way](cStageData& s) { MakeWarpStage(s, way); }) ||
        !harness.LoadReplaysForPlayback(replay, replay))
        return out;
    const std::string everything = "0 down 39\n0 down 90\n0 down 88\n0 down 67\n0 down 86\n0 down 65\n";
    const auto runs = testsupport::PlayFrames(harness.Run(frames, everything, WatchHero(out.heroX)));
    if (!runs.empty()) out.hashes = runs[0];
    return out;
}

template <typename T>
std::vector<T> Prefix(const std::vector<T>& v, size_t n) {
    return std::vector<T>(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min(n, v.size())));
}

TEST(WarpPlay, AWarpByThePressedDirectionGoesTheWayHeldWhenItRunsLiveAndInItsReplay) {
    struct Case {
        const char* name;
        Way way;
        const char* script;   // the left arrow (37) goes down after the flow's key
    };
    const Case kCases[] = {
        {"a flow's warp", Way::FLOW, "120 down 86\n123 up 86\n130 down 37\n"},
        {"an item's warp from a flow's item-get", Way::GET_ITEM, "120 down 67\n123 up 67\n130 down 37\n"},
        {"a picked-up item's warp", Way::PICKUP, "0 down 37\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const WarpPlayed live = PlayLive(c.way, c.script, 240);
        ASSERT_GE(live.heroX.size(), 100u);
        ASSERT_FALSE(live.replay.empty());
        // Facing right, nothing else moves the hero sideways: the one change is the warp, to the left.
        std::vector<double> steps;
        for (size_t f = 1; f < live.heroX.size(); ++f) {
            if (live.heroX[f] != live.heroX[f - 1]) steps.push_back(live.heroX[f] - live.heroX[f - 1]);
        }
        EXPECT_EQ(steps, std::vector<double>{-kWarpDots});

        // The playback ends with the recording; it may stop a frame or two short of the live run.
        const WarpPlayed back = WarpPlayBack(c.way, live.replay, 240);
        ASSERT_GE(back.heroX.size() + 2, live.heroX.size());
        EXPECT_EQ(Prefix(back.heroX, live.heroX.size() - 2), Prefix(live.heroX, live.heroX.size() - 2));
        ASSERT_GE(back.hashes.size() + 2, live.hashes.size());
        EXPECT_EQ(testsupport::FirstDifference(Prefix(back.hashes, live.hashes.size() - 2),
                                               Prefix(live.hashes, live.hashes.size() - 2)),
                  -1);
    }
}

}  // namespace

}  // namespace warp_play_test

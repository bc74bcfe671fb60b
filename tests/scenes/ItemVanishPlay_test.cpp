// An item whose command makes a side's characters vanish, taken in play through the whole play
// frame: every character of that side leaves the stage in the sub-step after the pickup, whether it
// runs a flow or not, and the characters of other sides stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PlayHarness.h"
#include "records/StageData.h"
#include "res/SampleKit.h"
#include "scenes/ScenePlay.h"

// Apart from its neighbours' helpers where the tests are built in batches.
namespace item_vanish_play_test {

namespace {

using namespace res::kit;

constexpr int kVanishCols = 24, kVanishRows = 12, kVanishGroundRow = kVanishRows - 1;
constexpr int kVanishHeroCol = 3;
constexpr int8_t SIDE_HERO = 0, SIDE_TARGET = 2, SIDE_OTHER = 3;
constexpr uint8_t ITEM_KIND_VANISH = 9;
enum : int { VANISH_WHAT = 0, VANISH_SIDE, VANISH_RANGE };
constexpr int32_t VANISH_CHARAS = 0, RANGE_WHOLE_STAGE = 1;
constexpr int kFrames = 90;

// The characters, by name: what each does and whether the bomb is meant for it.
struct Placed {
    const char* name;
    int8_t side;
    bool flying, blockChara, waitLoop;
    int col, row;
};
const Placed kCharas[] = {
    {"こうもり", SIDE_TARGET, true, false, false, 8, 5},       // flies, runs no flow
    {"いし", SIDE_TARGET, false, false, false, 10, kVanishGroundRow - 1},   // stands, runs no flow
    {"足場", SIDE_TARGET, true, true, false, 13, 7},           // a block character without a flow
    {"番兵", SIDE_TARGET, false, false, true, 16, kVanishGroundRow - 1},    // waits over and over
    {"よそ者", SIDE_OTHER, false, false, false, 19, kVanishGroundRow - 1},  // of another side
};

// The hero falls onto the bomb from three blocks up.
void MakeVanishStage(cStageData& s) {
    BeginStage(s, "爆弾", kVanishCols, kVanishRows);
    cPalette& p = s.m_Palette;
    p.m_vBlock.push_back(Block("地面", 1));   // 1
    cItemData bomb;
    bomb.m_strName = "爆弾";
    bomb.m_sGraphic = 1;
    cCmdRecord vanish = ItemCommand(ITEM_KIND_VANISH);
    vanish.m_vParam[VANISH_WHAT] = VANISH_CHARAS;
    vanish.m_vParam[VANISH_SIDE] = SIDE_TARGET;
    vanish.m_vParam[VANISH_RANGE] = RANGE_WHOLE_STAGE;
    bomb.m_vItemCmd.assign(1, vanish);
    p.m_vItem.push_back(bomb);                // 1

    cCharaTemplate hero = Chara("主人公", 1, OPERATOR_PLAYER, 10);
    hero.m_cSide = SIDE_HERO;
    p.m_vChara.push_back(hero);               // 1
    for (const Placed& c : kCharas) {
        cCharaTemplate t = Chara(c.name, 2, OPERATOR_COMPUTER, 3);
        t.m_cSide = c.side;
        t.m_cFlying = c.flying ? 1 : 0;
        t.m_cBlockChara = c.blockChara ? 1 : 0;
        if (c.waitLoop) t.m_vFlow.assign(1, Flow(res::kit::TRIGGER_ALWAYS, {Command(KIND_WAIT, 5)}));
        p.m_vChara.push_back(t);
    }

    PlaceBlocks(s, 1, 0, kVanishCols - 1, kVanishGroundRow);
    PlaceChara(s, 1, kVanishHeroCol, kVanishGroundRow - 4);
    for (size_t i = 0; i < std::size(kCharas); ++i)
        PlaceChara(s, static_cast<int16_t>(i + 2), kCharas[i].col, kCharas[i].row);
    PlaceItem(s, 1, kVanishHeroCol, kVanishGroundRow - 1);
}

struct Frame {
    bool bombThere = false;
    std::vector<std::string> names;   // the stage characters in the play's list
};

TEST(ItemVanishPlay, TheSideAnItemMakesVanishLeavesAtOnceWithOrWithoutAFlow) {
    testsupport::PlayHarness harness;
    ASSERT_TRUE(harness.Start(11, MakeVanishStage));
    testsupport::TestPlayScope testPlay;
    std::vector<Frame> frames;
    harness.Run(kFrames, "", [&] {
        const cScenePlay* play = g_pScenePlay;
        if (!play || play->m_nPhase != PLAY_PHASE_PLAY) return;
        Frame f;
        f.bombThere = !play->m_Placed.empty();
        for (const auto& c : play->m_Charas) f.names.push_back(c->m_Def.m_strName);
        frames.push_back(f);
    });
    ASSERT_FALSE(frames.empty());
    ASSERT_TRUE(frames.front().bombThere);
    ASSERT_EQ(frames.front().names.size(), std::size(kCharas)) << "every character is on the stage at first";
    const auto taken = std::find_if(frames.begin(), frames.end(), [](const Frame& f) { return !f.bombThere; });
    ASSERT_NE(taken, frames.end()) << "the hero took the bomb";
    ASSERT_NE(taken + 1, frames.end());
    // Taken in one of the frame's sub-steps: gone by the end of the next frame at the latest, and
    // for good.
    for (auto f = taken + 1; f != frames.end(); ++f)
        EXPECT_EQ(f->names, std::vector<std::string>{"よそ者"}) << "frame " << (f - frames.begin()) + 1;
}

}  // namespace

}  // namespace item_vanish_play_test

// Floors under the hero, and stage characters on the ground, played through the whole play frame:
// conveyors and speed floors carry the hero, a jump floor launches it, a no-jump floor refuses its
// jump, a floor's item runs once a second, and a stage character stands on the block it landed on,
// so its jump command ends there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PlayHarness.h"
#include "app/AppWindow.h"
#include "records/Arrange.h"
#include "records/LabelTables.h"
#include "records/PaletteEntry.h"
#include "records/StageData.h"
#include "res/SampleKit.h"
#include "scenes/ScenePlay.h"

// Apart from its neighbours' helpers where the tests are built in batches.
namespace floor_play_test {

namespace {

using namespace res::kit;

constexpr int kCols = 40, kRows = 12, kGroundRow = kRows - 1;
constexpr int kHeroCol = 10, kCharaCol = 16;
constexpr int kHeroJumpHbl = 4;              // 64 dots
constexpr int16_t kLongTenths = 600;         // a walk that outlasts every run here
constexpr unsigned kSeed = 7;
constexpr int SE_JUMP_FLOOR = 11;
constexpr uint8_t KIND_STATUS_OPERATION = 22;
constexpr uint8_t ITEM_KIND_STATUS_OPERATION = KIND_STATUS_OPERATION - ITEM_KIND_TO_FLOW_KIND;

enum class Other { NONE, STANDS, JUMPS_UNDER_A_BLOCK };

struct FloorSetup {
    int level = 4;               // collision level: sub-steps a frame
    int8_t effect = 0;           // the ground's floor effect
    int32_t value = 0;           // and its X
    bool item = false;           // the ground runs stage palette item 1
    int16_t heroWalk = 0;        // tenths of a dot a frame to the right, always
    Other other = Other::NONE;   // a stage character at kCharaCol
};

// Item command: stage variable 0 += 1.
cCmdRecord CountInStageVar0() {
    enum : int { LEFT_KIND = 0, LEFT_SCOPE = 1, LEFT_VAR = 2, CODE = 6, RIGHT_KIND = 7, CONSTANT = 8 };
    constexpr int32_t LEFT_VARIABLE = 1, SCOPE_STAGE = 1, RIGHT_CONSTANT = 0;
    cCmdRecord c;
    c.Init();
    c.m_nFamily = 1;
    c.m_nKind = ITEM_KIND_STATUS_OPERATION;
    c.m_vParam.assign(static_cast<size_t>(ItemCmdKindTable[ITEM_KIND_STATUS_OPERATION].count), 0);
    c.m_vParam[LEFT_KIND] = LEFT_VARIABLE;
    c.m_vParam[LEFT_SCOPE] = SCOPE_STAGE;
    c.m_vParam[LEFT_VAR] = 0;
    c.m_vParam[CODE] = VALUE_OP_ADD;
    c.m_vParam[RIGHT_KIND] = RIGHT_CONSTANT;
    c.m_vParam[CONSTANT] = 1;
    return c;
}

void MakeStage(cStageData& s, const FloorSetup& u) {
    BeginStage(s, "床", kCols, kRows);
    s.SetHitLevel(u.level);
    cPalette& p = s.m_Palette;
    cBlockData ground = Block("床", 1, 1, u.effect, u.value);
    if (u.item) {
        ground.m_cItemPalette = PALETTE_STAGE;
        ground.m_sItemNo = 1;
    }
    p.m_vBlock.push_back(ground);           // 1
    p.m_vBlock.push_back(Block("天井", 3));  // 2
    cItemData counter;
    counter.m_strName = "かぞえる";
    counter.m_vItemCmd.assign(1, CountInStageVar0());
    p.m_vItem.push_back(counter);            // 1

    cCharaTemplate hero = Chara("主人公", 1, OPERATOR_PLAYER, 10);
    hero.m_cDirection = 1;
    hero.m_vFlow.push_back(KeyFlow(KEY_BUTTON1, 0, Jump(0, kHeroJumpHbl)));
    if (u.heroWalk) hero.m_vFlow.push_back(Flow(res::kit::TRIGGER_ALWAYS, {Walk(KIND_STRAIGHT, DIRECTION_RIGHT, u.heroWalk, kLongTenths)}));
    p.m_vChara.push_back(hero);              // 1
    cCharaTemplate other = Chara("通行人", 2, OPERATOR_COMPUTER, 10);
    // It jumps at once, bumps the block over its head, falls back, and then walks.
    if (u.other == Other::JUMPS_UNDER_A_BLOCK)
        other.m_vFlow.assign(1, Flow(res::kit::TRIGGER_ALWAYS, {Jump(0, kHeroJumpHbl), Walk(KIND_STRAIGHT, DIRECTION_RIGHT, 10, kLongTenths)}));
    p.m_vChara.push_back(other);             // 2

    PlaceBlocks(s, 1, 0, kCols - 1, kGroundRow);
    PlaceChara(s, 1, kHeroCol, kGroundRow - 1);
    if (u.other != Other::NONE) PlaceChara(s, 2, kCharaCol, kGroundRow - 1);
    if (u.other == Other::JUMPS_UNDER_A_BLOCK) PlaceBlocks(s, 2, kCharaCol - 1, kCharaCol + 6, kGroundRow - 2);
}

// What one play frame left behind.
struct Seen {
    double heroX, heroBottom;
    int stageVar0;
    double otherX, otherBottom;
    int otherLanded, otherOnGround;
    bool otherOnGroundCell;
};

struct Played {
    std::vector<Seen> frames;   // play frames only
    int floorJumpSounds = 0;
};

// Plays the stage as the editor's test play (no banners) for the frames with the key script.
Played PlayStage(const FloorSetup& u, int frames, const std::string& script = "") {
    Played out;
    testsupport::PlayHarness harness;
    if (!harness.Start(kSeed, [&](cStageData& s) { MakeStage(s, u); })) {
        ADD_FAILURE() << "the harness did not start";
        return out;
    }
    testsupport::TestPlayScope testPlay;
    harness.Run(frames, script, [&] {
        const cScenePlay* play = g_pScenePlay;
        if (!play || play->m_nPhase != PLAY_PHASE_PLAY || play->m_Heroes.empty()) return;
        const cHero& hero = play->m_Heroes[0];
        Seen s{hero.m_dX, hero.m_dBottom, play->m_StageVars[0], 0, 0, 0, 0, false};
        if (!play->m_Charas.empty()) {
            cStageChara& c = *play->m_Charas.front();
            const int border = play->m_ScrollX.m_nBorder;
            const int under = (kCharaCol + border) + ((kGroundRow + border) << play->m_ScrollX.m_nCellsShift);
            s.otherX = c.m_dX;
            s.otherBottom = c.m_dBottom;
            s.otherLanded = c.m_bContactBottom;
            s.otherOnGround = c.IsOnGround();
            s.otherOnGroundCell = c.m_pFootBlock == &play->m_MapCells[under];
        }
        out.frames.push_back(s);
    });
    for (const testsupport::PlayRequest& r : harness.m_Requests)
        out.floorJumpSounds += r.nMessage == WM_USER_PLAY_SE && r.nParam == SE_JUMP_FLOOR;
    return out;
}

// The last dot above the ground row, where a hero standing on it keeps its bottom edge.
constexpr double kStandingBottom = (kGroundRow + 10) * 32 - 1;

TEST(FloorPlay, ConveyorsAndSpeedFloorsMoveTheHeroStandingOnThemEveryFrame) {
    struct Case {
        const char* name;
        int8_t effect;
        int32_t value;
        int16_t walk;
        double perFrame;   // dots the hero moves each frame once it stands
    };
    const Case kCases[] = {
        {"plain floor, walking", 0, 0, 20, 2},
        {"right, 1 dot a frame", 5, 10, 0, 1},
        {"left, 2.5 dots a frame", 4, 25, 0, -2.5},
        {"right under a walking hero", 5, 10, 20, 3},
        {"speed 50 %, walking", 3, 50, 20, 1},
        {"speed 150 %, walking", 3, 150, 20, 3},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FloorSetup u;
        u.effect = c.effect;
        u.value = c.value;
        u.heroWalk = c.walk;
        const Played play = PlayStage(u, 40);
        ASSERT_GE(play.frames.size(), 30u);
        // Once it stands, every frame's step; the first one that differs is reported.
        for (size_t f = 10; f < play.frames.size(); ++f) {
            const double step = play.frames[f].heroX - play.frames[f - 1].heroX;
            if (std::abs(step - c.perFrame) > 1e-9) {
                ADD_FAILURE() << "play frame " << f << " moved " << step << ", not " << c.perFrame;
                break;
            }
        }
    }
}

TEST(FloorPlay, AJumpFloorLaunchesTheHeroAndANoJumpFloorRefusesItsJump) {
    struct Case {
        const char* name;
        int8_t effect;
        int32_t value;
        const char* script;
        double rise;        // dots the hero's bottom rises above the floor at most
        int launches;       // jump-floor sounds at least
    };
    const Case kCases[] = {
        {"jump floor, 4 half blocks", 1, 4, "", 64, 2},
        {"jump floor, only the low byte counts", 1, 0x103, "", 48, 2},
        {"plain floor, the jump key", 0, 0, "30 down 90\n34 up 90\n", 64, 0},
        {"no-jump floor, the jump key", 2, 0, "30 down 90\n34 up 90\n", 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FloorSetup u;
        u.effect = c.effect;
        u.value = c.value;
        const Played play = PlayStage(u, 120, c.script);
        ASSERT_GE(play.frames.size(), 100u);
        double highest = kStandingBottom;
        for (const Seen& s : play.frames) highest = std::min(highest, s.heroBottom);
        // The bottom rests within a dot above the floor, and the jump's apex is its height.
        EXPECT_NEAR(kStandingBottom - highest, c.rise, 1.0);
        EXPECT_GE(play.floorJumpSounds, c.launches);
        if (c.launches == 0) {
            EXPECT_EQ(play.floorJumpSounds, 0);
        }
    }
}

TEST(FloorPlay, AFloorsItemRunsWhenTheHeroLandsAndOnceASecondWhileItStays) {
    FloorSetup u;
    u.item = true;
    const Played play = PlayStage(u, 200);
    ASSERT_GE(play.frames.size(), 190u);
    std::vector<int> runs;   // play frames in which the count went up
    int count = 0;
    for (size_t f = 0; f < play.frames.size(); ++f) {
        for (; count < play.frames[f].stageVar0; ++count) runs.push_back(static_cast<int>(f));
    }
    // A hero resting on a block is pulled onto it again every nine sub-steps or fewer (a dot of
    // gravity at 0.025 dots a sub-step): the item runs at the first of these, then at the first one
    // a second (240 sub-steps) after the last run.
    ASSERT_GE(runs.size(), 3u);
    EXPECT_LE(runs[0], 3);
    for (size_t i = 1; i < runs.size(); ++i) {
        EXPECT_GE(runs[i] - runs[i - 1], 60) << i;
        EXPECT_LE(runs[i] - runs[i - 1], 62) << i;
    }
}

// A second with the stage character, at one sub-step a frame: a frame's end is the end of its pass.
Played PlayOther(Other other) {
    FloorSetup u;
    u.level = 1;
    u.other = other;
    return PlayStage(u, 60);
}

TEST(FloorPlay, AStageCharacterThatLandsStandsOnTheBlockAfterItsPass) {
    const Played play = PlayOther(Other::STANDS);
    ASSERT_GE(play.frames.size(), 50u);
    int landings = 0, standing = 0;
    for (const Seen& s : play.frames) {
        if (!s.otherLanded) continue;
        ++landings;
        standing += s.otherOnGround == 1 && s.otherOnGroundCell;
    }
    EXPECT_GE(landings, 20) << "gravity keeps pressing it onto the ground";
    EXPECT_EQ(standing, landings) << "after each pass it landed in, it stands on the cell below it";
}

TEST(FloorPlay, AStageCharactersJumpEndsWhenItLands) {
    const Played play = PlayOther(Other::JUMPS_UNDER_A_BLOCK);
    ASSERT_GE(play.frames.size(), 50u);
    // It jumps once it has settled on the ground, bumps the block above and falls back; in the frame
    // after the one it lands in, the landing ends the jump command, and the walk moves it. The
    // command's own time would be four tenths of a second (24 frames).
    const std::vector<Seen>& f = play.frames;
    size_t jumped = 1;
    while (jumped < f.size() && f[jumped].otherBottom >= f[jumped - 1].otherBottom - 1) ++jumped;
    ASSERT_LT(jumped, f.size()) << "it never jumped";
    size_t landed = jumped;
    while (landed < f.size() && !f[landed].otherLanded) ++landed;
    ASSERT_LT(landed + 2, f.size()) << "it never landed";
    EXPECT_GT(f[landed + 2].otherX, f[jumped].otherX) << "landed in play frame " << landed;
}

}  // namespace

}  // namespace floor_play_test

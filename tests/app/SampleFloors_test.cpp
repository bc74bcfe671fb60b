// The sample stage of floors, chosen in free play and walked through from a key script: what the
// floors do to the hero, the HP gauge after the enemy's hit and after the healing floor, the warps
// the way pressed, the goal's clear into the stage its path names, and the sky and music of both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "actors/Hero.h"
#include "app/AppWindow.h"
#include "app/SceneManager.h"
#include "gfx/Display.h"
#include "gfx/Surface.h"
#include "records/StageData.h"
#include "res/SampleBitmaps.h"
#include "res/SampleFloors.h"
#include "res/SampleProject.h"
#include "res/SampleSounds.h"
#include "res/SampleStory.h"
#include "scenes/ScenePlay.h"
#include "support/GoldenImage.h"
#include "support/PlayHarness.h"

// Apart from its neighbours' helpers where the tests are built in batches.
namespace sample_floors_test {

namespace {

using testsupport::Key;

constexpr int VK_UP_KEY = 0x26, VK_RIGHT_KEY = 0x27;
constexpr int VK_Z = 0x5A, VK_X = 0x58, VK_C = 0x43;
constexpr int CELL = 32;
// The map's border of cells left of the stage's first column.
constexpr int MAP_BORDER_CELLS = 10;
// The accessory sheet's surface slot.
constexpr int SLOT_ACCESSORY = 50;
// Frames the hero stands on a floor before its steps are measured.
constexpr int kSettle = 8;

// Frames of the script, counted from the first frame of play. The hero walks right from the start
// to past the healing floor, jumping once on the floor that refuses it; stands; warps with button
// 3, then with the item that button 2 gets, holding up while each waits; then walks to the goal
// and, once the stage is cleared, confirms.
constexpr int kJumpPress = 10;
constexpr int kStand = 800;
constexpr int kWarpPress = 820, kItemWarpPress = 900, kUpHeld = 36;
constexpr int kToGoal = 980, kConfirm = 1400;
constexpr int kFrames = 1900;

std::string Script() {
    std::string s = Key(1, true, VK_RIGHT_KEY) + Key(kJumpPress, true, VK_Z) + Key(kJumpPress + 4, false, VK_Z) +
                    Key(kStand, false, VK_RIGHT_KEY);
    for (const auto& [frame, vk] : {std::pair{kWarpPress, VK_C}, std::pair{kItemWarpPress, VK_X}}) {
        s += Key(frame, true, vk) + Key(frame + 2, false, vk);
        s += Key(frame + 4, true, VK_UP_KEY) + Key(frame + 4 + kUpHeld, false, VK_UP_KEY);
    }
    s += Key(kToGoal, true, VK_RIGHT_KEY);
    // The cleared stage waits for OK.
    return s + Key(kConfirm, true, VK_Z) + Key(kConfirm + 2, false, VK_Z);
}

// Down three times to free play; up from the first file wraps to the last, which is the stage.
constexpr const char* kToStageFiles =
    "20 down 40\n22 up 40\n30 down 40\n32 up 40\n40 down 40\n42 up 40\n50 down 90\n52 up 90\n";
constexpr const char* kPickLastFile = "1 down 38\n3 up 38\n10 down 90\n12 up 90\n";

// The gauge's five two-dot rows in the accessory sheet, from y 208: background, fill, low fill,
// gain marker, loss marker.
constexpr int GAUGE_WIDTH = 50, GAUGE_ROWS_Y = 208;

struct Seen {
    double x = 0, y = 0, bottom = 0;
    int hp = 0, noJump = 0, jumpState = 0, jumpRise = 0;
    std::vector<uint32_t> gauge;  // the gauge's top row of dots, from its left end
};

struct Play {
    std::vector<Seen> frames;      // frame f of the script at index f - 1
    uint32_t sheetRows[5] = {};    // the colour of each gauge row
    int scene = -1;
    std::string stagePath, stageName;
    bool started = false;
    // The colour most of the frame shows (0xRRGGBB) in the floors stage's first frame of play and
    // in the last frame, in the stage the goal entered; the stage music each asked for (-1 none).
    uint32_t floorsColour = 0, nextColour = 0;
    intptr_t floorsMusic = -1, nextMusic = -1;
};

uint32_t MostDotsColour(const testsupport::Picture& frame) {
    std::map<uint32_t, int> dots;
    for (uint32_t argb : frame.argb) ++dots[argb & 0xFFFFFF];
    return std::max_element(dots.begin(), dots.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

// The music number of the last request for the stage's music from the index on; -1 when none.
constexpr uintptr_t STAGE_MUSIC_SLOT = 6;
intptr_t StageMusic(const std::vector<testsupport::PlayRequest>& requests, size_t from) {
    intptr_t music = -1;
    for (size_t i = from; i < requests.size(); ++i)
        if (requests[i].nMessage == WM_USER_BGM && requests[i].nParam == STAGE_MUSIC_SLOT) music = requests[i].nNumber;
    return music;
}

const Play& ThePlay() {
    static Play play = [] {
        Play p;
        testsupport::PlayHarness h;
        if (!h.StartAtTitle()) return p;
        h.Run(90, kToStageFiles);
        h.Run(30, kPickLastFile);
        for (int i = 0; i < 600 && !(g_pScenePlay && g_pScenePlay->m_nPhase == PLAY_PHASE_PLAY); ++i) h.Run(1, "");
        if (!g_pScenePlay || g_StageData.m_strName != "ふしぎな床") return p;
        p.started = true;
        const testsupport::Picture sheet = testsupport::ReadSurface(&SurfaceSlots[SLOT_ACCESSORY]);
        for (int r = 0; r < 5; ++r) p.sheetRows[r] = sheet.At(0, GAUGE_ROWS_Y + 2 * r);
        p.floorsMusic = StageMusic(h.m_Requests, 0);
        const size_t requestsBefore = h.m_Requests.size();
        h.Run(kFrames, Script(), [&] {
            Seen s;
            const cScenePlay* play = g_pScenePlay;
            if (play && !play->m_Heroes.empty()) {
                const cHero& hero = play->m_Heroes[0];
                s = Seen{hero.m_dX, hero.m_dY, hero.m_dBottom, hero.m_nHp, hero.m_bNoJump, hero.m_bJumpState,
                         hero.m_bJumpRise, {}};
                if (p.frames.empty()) p.floorsColour = MostDotsColour(testsupport::ReadSurface(&BackBuffer));
                if (p.frames.size() + 1 == kFrames) p.nextColour = MostDotsColour(testsupport::ReadSurface(&BackBuffer));
                const int gx = hero.m_rcScreen[0] + hero.m_nBoxW / 2 - GAUGE_WIDTH / 2, gy = hero.m_rcScreen[1] - 3;
                // The gauge's row alone: a whole frame read every frame made up most of the play's time.
                const testsupport::Picture row = testsupport::ReadSurfaceRows(&BackBuffer, gy, 1);
                for (int i = 0; i < GAUGE_WIDTH; ++i) {
                    const bool inside = row.nHeight == 1 && gx + i >= 0 && gx + i < row.nWidth;
                    s.gauge.push_back(inside ? row.At(gx + i, 0) : 0);
                }
            }
            p.frames.push_back(s);
        });
        p.nextMusic = StageMusic(h.m_Requests, requestsBefore);
        p.scene = g_SceneManager.m_nScene;
        p.stagePath = g_StageData.m_strPath;
        p.stageName = g_StageData.m_strName;
        return p;
    }();
    return play;
}

const Seen& At(const Play& p, int frame) { return p.frames.at(static_cast<size_t>(frame - 1)); }

// The hero's bottom edge as a row of dots: between landings gravity moves it within the dot.
int Row(const Seen& s) { return static_cast<int>(s.bottom); }

// The cell column under the hero's middle probe: the block whose floor acts on it.
int FootColumn(const Seen& s) { return (static_cast<int>(s.x) + CELL / 2) / CELL - MAP_BORDER_CELLS; }

class SampleFloors : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ThePlay().started) << "free play did not start the floors stage";
        ASSERT_GE(ThePlay().frames.size(), static_cast<size_t>(kToGoal));
    }
    const Play& p = ThePlay();
};

// Walking right at 2 dots a frame: a conveyor to the right of 1 dot a frame (X 10) carries the hero
// 3 dots a frame, one to the left of X 5 1.5, the slow floor (50%) halves the walk; the floor that
// refuses jumps keeps it down when button 1 is pressed on it; the jump floor (X 4) throws it up
// 4 half blocks, 64 dots.
TEST_F(SampleFloors, FloorsCarrySlowStopAndThrowTheWalkingHero) {
    struct Case {
        const char* floor;
        res::FloorSpan span;
        double perFrame;
    };
    const Case kCases[] = {{"conveyor right", res::FLOORS_CONVEYOR_RIGHT, 3.0},
                           {"conveyor left", res::FLOORS_CONVEYOR_LEFT, 1.5},
                           {"slow floor", res::FLOORS_SLOW, 1.0},
                           {"ground before the jump floor", {res::FLOORS_SLOW.x1 + 1, res::FLOORS_JUMP.x0 - 1, 0}, 2.0}};
    for (const Case& c : kCases) {
        // Frames that began well inside the floor: the hero has stood on it for a while.
        int frames = 0;
        double moved = 0;
        for (int f = kSettle + 1; f < kStand; ++f) {
            bool on = true;
            for (int k = f - kSettle; k <= f; ++k) {
                const int column = FootColumn(At(p, k));
                on &= column >= c.span.x0 && column <= c.span.x1;
            }
            if (!on) continue;
            ++frames;
            moved += At(p, f).x - At(p, f - 1).x;
        }
        ASSERT_GE(frames, 10) << c.floor;
        // A floor's effect is armed anew from the block under the feet: a sub-step between two
        // armings may go without it, a tenth of a frame's effect.
        EXPECT_NEAR(moved / frames, c.perFrame, 0.1) << c.floor << " over " << frames << " frames";
    }

    // Pressed on the no-jump floor: the hero stays on it.
    const Seen& before = At(p, kJumpPress - 1);
    ASSERT_LE(FootColumn(At(p, kJumpPress + 20)), res::FLOORS_NO_JUMP.x1);
    EXPECT_EQ(before.noJump, 1) << "standing on the floor that refuses jumps";
    int highest = Row(before);
    for (int f = kJumpPress; f <= kJumpPress + 20; ++f) highest = std::min(highest, Row(At(p, f)));
    EXPECT_EQ(highest, Row(before)) << "the hero jumped on the floor that refuses jumps";

    // The jump floor: the first frame on it throws the hero; the top of the throw is 64 dots up, and
    // it comes down on the ground again.
    int thrown = 0;
    for (int f = kJumpPress + 20; f < kStand && !thrown; ++f)
        if (Row(At(p, f)) < Row(before)) thrown = f;
    ASSERT_GT(thrown, 0) << "the jump floor never threw the hero";
    EXPECT_EQ(FootColumn(At(p, thrown - 1)), res::FLOORS_JUMP.x0);
    EXPECT_EQ(At(p, thrown).jumpState, 1);
    EXPECT_EQ(At(p, thrown).jumpRise, 1);
    int top = Row(before), landed = 0;
    for (int f = thrown; f < kStand && !landed; ++f) {
        top = std::min(top, Row(At(p, f)));
        if (Row(At(p, f)) == Row(before)) landed = f;
    }
    EXPECT_GE(Row(before) - top, 63);
    EXPECT_LE(Row(before) - top, 64);
    EXPECT_GT(landed, 0) << "the hero came down";
}

// Each warp waits 3 tenths, while up is held: it goes 4 half blocks up, not forward.
TEST_F(SampleFloors, WarpsGoTheWayPressedWhenTheyRun) {
    for (const auto& [what, press] : {std::pair{"the warp command", kWarpPress}, std::pair{"the item's warp", kItemWarpPress}}) {
        int warped = 0;
        for (int f = press; f < press + 60 && !warped; ++f) {
            const double dx = At(p, f).x - At(p, f - 1).x, dy = At(p, f).y - At(p, f - 1).y;
            if (std::fabs(dx) >= CELL || dy <= -CELL) warped = f;
        }
        ASSERT_GT(warped, 0) << what << " did not move the hero";
        EXPECT_EQ(At(p, warped).x, At(p, warped - 1).x) << what;
        // 64 dots up, less what it falls in the rest of that frame.
        const double dy = At(p, warped).y - At(p, warped - 1).y;
        EXPECT_GE(dy, -64.0) << what;
        EXPECT_LE(dy, -60.0) << what;
    }
}

// The gauge above the hero, 50 dots for 10 HP: after the hit (4) 30 dots are filled and the loss
// marker covers the last of them, 20 dots shrinking by a third of a dot a frame; after the heal (2)
// 40 dots are filled and the gain marker of 10 dots follows the fill, shrinking by a sixth.
TEST_F(SampleFloors, TheHpGaugeShowsTheLossAfterAHitAndTheGainAfterAHeal) {
    const int hp0 = static_cast<int>(res::FLOORS_HERO_HP);
    int hit = 0, healed = 0;
    for (int f = 2; f < kStand; ++f) {
        if (!hit && At(p, f).hp == hp0 - res::FLOORS_ENEMY_POWER && At(p, f - 1).hp == hp0) hit = f;
        if (hit && !healed && At(p, f).hp == hp0 - res::FLOORS_ENEMY_POWER + res::FLOORS_HEAL_HP) healed = f;
    }
    ASSERT_GT(hit, 0) << "the enemy never hit the hero";

    // The gauge's top row as letters, one a dot: F fill (f while low, as 6 of 10 may be), L loss
    // marker, G gain marker, B background, ? anything else.
    auto seen = [&](int frame) {
        std::string text;
        for (uint32_t dot : At(p, frame).gauge) {
            const char* letters = "BFfGL";
            char c = '?';
            for (int r = 0; r < 5; ++r)
                if (dot == p.sheetRows[r]) c = letters[r];
            text += c == 'f' ? 'F' : c;
        }
        return text;
    };
    // Fill up to fillEnd, the marker over [m0, m1), background after.
    auto gauge = [](int fillEnd, int m0, int m1, char marker) {
        std::string text;
        for (int i = 0; i < GAUGE_WIDTH; ++i) text += i >= m0 && i < m1 ? marker : i < fillEnd ? 'F' : 'B';
        return text;
    };
    // Drawn on the frame of the hit with 20; one frame later trunc(20 - 1/3) = 19, 31 frames later
    // trunc(20 - 31/3) = 9; from 60 frames on no marker.
    EXPECT_EQ(seen(hit + 1), gauge(30, 30 - 19, 30, 'L')) << "frame " << hit + 1;
    EXPECT_EQ(seen(hit + 31), gauge(30, 30 - 9, 30, 'L')) << "frame " << hit + 31;
    EXPECT_EQ(seen(hit + 61), gauge(30, 0, 0, 'L')) << "frame " << hit + 61;
    ASSERT_GT(healed, hit + 61) << "the healing floor never healed the hero";
    // trunc(10 - 1/6) = 9, trunc(10 - 31/6) = 4.
    EXPECT_EQ(seen(healed + 1), gauge(40, 40, 40 + 9, 'G')) << "frame " << healed + 1;
    EXPECT_EQ(seen(healed + 31), gauge(40, 40, 40 + 4, 'G')) << "frame " << healed + 31;
}

// The goal clears the stage by the path data\lvd7\stage2.lvd7: free play goes on in that stage.
TEST_F(SampleFloors, TheGoalEntersTheStageItsPathNames) {
    EXPECT_EQ(p.scene, SCENE_PLAY);
    EXPECT_EQ(p.stagePath, std::string(res::SAMPLE_STAGE2_FILE));
    EXPECT_EQ(p.stageName, "ふたつめの丘");
}

// Neither stage is black and silent: behind both maps lies the story stages' sky, and each asks for
// a stage music of the story stages.
TEST_F(SampleFloors, BothStagesShowTheStorySkyAndPlayStageMusic) {
    auto story = std::make_unique<cStageData>();
    res::MakeStoryStage(*story);
    ASSERT_FALSE(story->m_vBg.empty());
    const uint32_t sky = res::SamplePalette().at(static_cast<size_t>(story->m_vBg[0].m_nColour));
    EXPECT_EQ(p.floorsColour, sky) << std::hex << p.floorsColour << " in the floors stage";
    EXPECT_EQ(p.nextColour, sky) << std::hex << p.nextColour << " in the stage the goal entered";
    for (const auto& [where, music] : {std::pair{"the floors stage", p.floorsMusic}, std::pair{"the next stage", p.nextMusic}})
        EXPECT_TRUE(music == res::SAMPLE_BGM_STAGE1 || music == res::SAMPLE_BGM_STAGE2) << where << ": " << music;
}

}  // namespace

}  // namespace sample_floors_test

// The sample stage of block characters played from an input script: the hero jumps onto the moving
// platform and rides it, in this process without pacing and as the whole player in a test play; and
// it jumps off each platform as high as it jumps from the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/AppWindow.h"
#include "gfx/Display.h"
#include "records/StageData.h"
#include "res/SampleBitmaps.h"
#include "res/SampleRide.h"
#include "res/SampleSprites.h"
#include "res/SampleStory.h"
#include "scenes/ScenePlay.h"
#include "support/ChildProcess.h"
#include "support/GoldenImage.h"
#include "support/PlayHarness.h"
#include "support/PlayerRun.h"
#include "support/SampleGame.h"
#include "sysdata/SystemData.h"

// Apart from its neighbours' helpers where the tests are built in batches.
namespace sample_ride_test {

using testsupport::BuildDir;
using testsupport::Key;
using testsupport::ChildProcess;
using testsupport::ReadTextFile;
using testsupport::TempFolder;
using testsupport::WriteTextFile;

namespace {

constexpr unsigned kSeed = 11;
constexpr int kFrames = 400;
// A test play starts without the banners: the hero walks right, jumps while it runs after the
// platform, lands on it and lets go of every key (virtual keys 0x27 right, 0x5A Z).
constexpr const char* kScript = "20 down 39\n115 down 90\n135 up 90\n155 up 39\n";
constexpr int kJumpFrame = 115;
constexpr int kLastKeyFrame = 155;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct Seen {
    double heroX, heroBottom, platformX, platformY;
    int riding;
};

// One test play of the stage in the harness: the hash lines, and the hero and the platform per
// frame.
std::vector<std::string> RunRide(std::vector<Seen>* seen) {
    testsupport::PlayHarness harness;
    if (!harness.Start(kSeed, [](cStageData& s) { res::MakeSampleRideStage(s); })) {
        ADD_FAILURE() << "the harness did not start";
        return {};
    }
    // The editor's test play, as a stage path on the command line makes it.
    testsupport::TestPlayScope testPlay;
    return harness.Run(kFrames, kScript, [&] {
        const cScenePlay* play = g_pScenePlay;
        if (!seen || !play || play->m_Heroes.empty()) return;
        const cHero& hero = play->m_Heroes[0];
        Seen s{hero.m_dX, hero.m_dBottom, 0, 0, hero.m_bRiding};
        for (const auto& c : play->m_Charas) {
            if (c->IsBlockChara() && c->m_nId == hero.m_nRideId) {
                s.platformX = c->m_dX;
                s.platformY = c->m_dY;
            }
        }
        seen->push_back(s);
    });
}

TEST(SampleRide, TheHeroJumpsOntoThePlatformAndRidesItAndThePlayerPlaysAsTheHarness) {
    std::vector<Seen> seen;
    const std::vector<std::string> hashes = RunRide(&seen);
    ASSERT_EQ(static_cast<int>(seen.size()), kFrames);
    // Riding frames in which the platform moved: the hero's bottom stays on its top and the hero
    // moves with it.
    int carried = 0;
    // A walk command lasts a tenth of a second past the key.
    for (size_t i = kLastKeyFrame + 6; i < seen.size(); ++i) {
        const Seen& a = seen[i - 1];
        const Seen& b = seen[i];
        if (!a.riding || !b.riding || a.platformX == b.platformX) continue;
        EXPECT_EQ(b.heroBottom, b.platformY - 1) << "frame " << i + 1;
        EXPECT_DOUBLE_EQ(b.heroX - a.heroX, b.platformX - a.platformX) << "frame " << i + 1;
        ++carried;
    }
    EXPECT_GE(carried, 200) << "the hero rode the platform there and back";
    EXPECT_FALSE(seen[kJumpFrame - 1].riding) << "it jumped on: it did not start there";

    // The same seed and script give the same play.
    EXPECT_EQ(testsupport::FirstDifference(RunRide(nullptr), hashes), -1);

    // The whole player in a test play of the stage, paced, from the same script and seed.
    TempFolder game;
    ASSERT_EQ(testsupport::MakeSampleGame(game.Path()), "");
    WriteTextFile(game / "System.ini", "Direct3D=1\r\nWindowMode=1\r\nExit\r\n");
    WriteTextFile(game / "input.txt", kScript);
    std::string out;
    EXPECT_EQ(testsupport::RunPlayerToItsEnd({"--game-dir", game.Path(), res::SAMPLE_RIDE_STAGE_FILE},
                                             {{"SDL_VIDEODRIVER", "dummy"},
                                              {"PLAYER_INPUT_SCRIPT", game / "input.txt"},
                                              {"PLAYER_SEED", std::to_string(kSeed)},
                                              {"PLAYER_STATE_HASH", game / "hash.txt"}},
                                             kFrames, game / "stderr.txt", &out),
              0)
        << ReadTextFile(game / "stderr.txt");
    EXPECT_EQ(out.rfind("testplay start 1\n", 0), 0u) << out;
    const std::vector<std::string> playerHashes = Lines(ReadTextFile(game / "hash.txt"));
    const size_t common = std::min(playerHashes.size(), hashes.size());
    ASSERT_GE(common, static_cast<size_t>(kFrames - 5));
    EXPECT_EQ(testsupport::FirstDifference(std::vector<std::string>(playerHashes.begin(), playerHashes.begin() + common),
                                           std::vector<std::string>(hashes.begin(), hashes.begin() + common)),
              -1);
}

// Where the hero starts: on the ground at its place, or dropped onto one of the platforms.
enum class Start { GROUND, SIDEWAYS, STILL, LIFT };

const char* Name(Start s) {
    switch (s) {
    case Start::GROUND: return "ground";
    case Start::SIDEWAYS: return "sideways platform";
    case Start::STILL: return "still platform";
    case Start::LIFT: return "platform going up and down";
    }
    return "";
}

struct JumpSeen {
    double bottom;
    int riding;
};

constexpr int VK_Z = 0x5A;
// The hero has long stood or ridden when Z goes down; it is held past the jump's whole rise.
constexpr int kPress = 40, kHeld = 45, kJumpFrames = kPress + kHeld + 30;
// The hero's jump: eight half blocks, where the speed limit of a sub-step does not cut it short.
constexpr int kJumpDots = 128;

// The hero's bottom edge and riding flag after each frame of play, with Z pressed at kPress, on the
// sample stage at the collision level with the hero starting as told.
std::vector<JumpSeen> PlayJump(Start start, int level, int jumpStyle) {
    std::vector<JumpSeen> seen;
    testsupport::PlayHarness harness;
    const bool started = harness.Start(kSeed, [start, level](cStageData& s) {
        res::MakeSampleRideStage(s);
        s.m_nHitLevel = level;
        cCharaTemplate& hero = s.m_vPlacedChara[0];
        switch (start) {
        case Start::GROUND: break;
        case Start::SIDEWAYS: hero.m_sPosX = res::RIDE_PLATFORM_X, hero.m_sPosY = res::RIDE_PLATFORM_ROW - 1; break;
        case Start::STILL: hero.m_sPosX = res::RIDE_STILL_X, hero.m_sPosY = res::RIDE_STILL_ROW - 1; break;
        case Start::LIFT: hero.m_sPosX = res::RIDE_LIFT_X, hero.m_sPosY = res::RIDE_LIFT_ROW - 1; break;
        }
    });
    if (!started) {
        ADD_FAILURE() << "the harness did not start";
        return seen;
    }
    // The project's jump style, as its system data would carry it.
    const int32_t projectStyle = g_SystemData.m_bSwitch845A;
    g_SystemData.m_bSwitch845A = jumpStyle;
    testsupport::TestPlayScope testPlay;
    harness.Run(kJumpFrames, Key(kPress, true, VK_Z) + Key(kPress + kHeld, false, VK_Z), [&] {
        const cScenePlay* play = g_pScenePlay;
        if (!play || play->m_Heroes.empty()) return;
        seen.push_back({play->m_Heroes[0].m_dBottom, play->m_Heroes[0].m_bRiding});
    });
    g_SystemData.m_bSwitch845A = projectStyle;
    return seen;
}

// How far the hero's bottom rose above where it stood in the frame before the press, until it
// rides again: a platform going up would carry it on.
double Rise(const std::vector<JumpSeen>& seen) {
    double top = seen[kPress - 1].bottom;
    for (size_t i = kPress; i < seen.size() && !(i > kPress && seen[i].riding); ++i) top = std::min(top, seen[i].bottom);
    return seen[kPress - 1].bottom - top;
}

TEST(SampleRide, TheHeroJumpsOffEveryPlatformAsHighAsFromTheGround) {
    // The jump style that starts a jump off a ridden character a little faster.
    constexpr double kFaster = 1.0199999809265137 * 1.0199999809265137;
    for (int level : {10, 1}) {
        for (int style : {0, 1}) {
            const std::vector<JumpSeen> ground = PlayJump(Start::GROUND, level, style);
            ASSERT_EQ(static_cast<int>(ground.size()), kJumpFrames);
            const double groundRise = Rise(ground);
            if (level == 10) {
                EXPECT_NEAR(groundRise, kJumpDots, 3) << "style " << style;
            }
            for (Start start : {Start::SIDEWAYS, Start::STILL, Start::LIFT}) {
                const std::string what =
                    std::string(Name(start)) + ", level " + std::to_string(level) + ", style " + std::to_string(style);
                const std::vector<JumpSeen> seen = PlayJump(start, level, style);
                ASSERT_EQ(static_cast<int>(seen.size()), kJumpFrames) << what;
                EXPECT_TRUE(seen[kPress - 1].riding) << what << ": it rode before the press";
                const double rise = Rise(seen);
                if (style == 0) {
                    EXPECT_NEAR(rise, groundRise, 2) << what;
                } else {
                    EXPECT_GE(rise, groundRise - 1) << what;
                    EXPECT_LE(rise, groundRise * kFaster + 2) << what;
                }
                EXPECT_FALSE(seen[kPress + 2].riding) << what << ": it left the platform";
            }
        }
    }
}

}  // namespace


namespace {

// A test play of the ride stage from a script: the farthest stage column the hero's left edge
// reached, the frame of its first death (0 none), the frame the next try began, and the frames in
// which the game asked for the sound of a hero's death.
struct RideRun {
    int farthestColumn = 0, deathFrame = 0, nextTryFrame = 0;
    std::vector<int> heroDownSounds;
};

// Cells of the map's border left of the stage's first column.
constexpr int MAP_BORDER_CELLS = 10;
constexpr int CELL = 32;
constexpr int SE_HERO_DIES = 9;

RideRun PlayRide(const std::function<void(cStageData&)>& make, const std::string& script, int frames) {
    RideRun run;
    testsupport::PlayHarness harness;
    if (!harness.Start(kSeed, make)) {
        ADD_FAILURE() << "the harness did not start";
        return run;
    }
    testsupport::TestPlayScope testPlay;
    int frame = 0, phase = -1;
    size_t requests = 0;
    harness.Run(frames, script, [&] {
        ++frame;
        for (; requests < harness.m_Requests.size(); ++requests) {
            const testsupport::PlayRequest& r = harness.m_Requests[requests];
            if (r.nMessage == WM_USER_PLAY_SE && r.nParam == SE_HERO_DIES) run.heroDownSounds.push_back(frame);
        }
        const cScenePlay* play = g_pScenePlay;
        if (!play || play->m_Heroes.empty()) return;
        if (run.deathFrame && !run.nextTryFrame && play->m_nPhase == PLAY_PHASE_READY && phase != PLAY_PHASE_READY)
            run.nextTryFrame = frame;
        phase = play->m_nPhase;
        const cHero& hero = play->m_Heroes[0];
        if (hero.m_bDead && !run.deathFrame) run.deathFrame = frame;
        if (!run.deathFrame)
            run.farthestColumn = std::max(run.farthestColumn, static_cast<int>(hero.m_dX) / CELL - MAP_BORDER_CELLS);
    });
    return run;
}

// Right held from the start; a short press of Z (a sixth of a second) hops over the pusher as it
// draws back, and another over the wall from between the two.
constexpr int kHopOverPusher = 315, kHopOverWall = kHopOverPusher + 65, kHopFrames = 10, kRideFrames = 700;

std::string Hop(int frame) { return Key(frame, true, VK_Z) + Key(frame + kHopFrames, false, VK_Z); }

TEST(SampleRide, TwoShortHopsTakeTheHeroPastThePusherAndTheWallToTheStillAndTheRisingPlatforms) {
    const RideRun run = PlayRide([](cStageData& s) { res::MakeSampleRideStage(s); },
                                 "20 down 39\n" + Hop(kHopOverPusher) + Hop(kHopOverWall), kRideFrames);
    EXPECT_EQ(run.deathFrame, 0) << "squeezed between the pusher and the wall";
    EXPECT_GT(run.farthestColumn, res::RIDE_WALL_X);
    EXPECT_GE(run.farthestColumn, res::RIDE_STILL_X);
    EXPECT_GE(run.farthestColumn, res::RIDE_LIFT_X);
}

// A hero that stays between the pusher and the wall is squeezed: the miss sounds and lasts as a
// fall into the first story stage's gap does.
TEST(SampleRide, AMissBetweenThePusherAndTheWallSoundsAndLastsAsAStoryStageMiss) {
    const RideRun squeezed =
        PlayRide([](cStageData& s) { res::MakeSampleRideStage(s); }, "20 down 39\n" + Hop(kHopOverPusher), kRideFrames);
    const RideRun fall = PlayRide([](cStageData& s) { res::MakeStoryStage(s); }, "20 down 39\n", kRideFrames);
    for (const auto& [what, run] : {std::pair{"squeezed", squeezed}, std::pair{"story fall", fall}}) {
        ASSERT_GT(run.deathFrame, 0) << what;
        ASSERT_FALSE(run.heroDownSounds.empty()) << what;
        EXPECT_EQ(run.heroDownSounds[0], run.deathFrame) << what;
    }
    EXPECT_EQ(squeezed.nextTryFrame - squeezed.deathFrame, fall.nextTryFrame - fall.deathFrame);
}

// The share of a cell's drawn dots (palette numbers, 0 transparent) that the frame shows at its
// place, as drawn or mirrored, whichever matches more.
double Likeness(const testsupport::Picture& frame, int left, int top, res::BmpImage& sheet, int cellX, int cellY) {
    const std::vector<uint32_t> palette = res::SamplePalette();
    double best = 0;
    for (bool mirrored : {false, true}) {
        int drawn = 0, same = 0;
        for (int y = 0; y < CELL; ++y)
            for (int x = 0; x < CELL; ++x) {
                const uint32_t dot = sheet.At(cellX + (mirrored ? CELL - 1 - x : x), cellY + y);
                if (dot == 0 || left + x < 0 || left + x >= frame.nWidth || top + y < 0 || top + y >= frame.nHeight) continue;
                ++drawn;
                same += (frame.At(left + x, top + y) & 0xFFFFFF) == palette[dot];
            }
        if (drawn) best = std::max(best, static_cast<double>(same) / drawn);
    }
    return best;
}

// The platforms, the pusher and the spring, each the first time it is wholly on the screen: how
// much it looks like the knight (characters) or the coin (the item), in either of its frames.
TEST(SampleRide, ItsPlatformsPusherAndSpringAreNotDrawnAsTheKnightOrTheCoin) {
    res::BmpImage knights = res::sprites::CharacterSheet(0), items = res::sprites::ItemSheet();
    const int knightRow = res::SampleCharaGraphic(res::SAMPLE_LOOK_KNIGHT, 0) * CELL;
    std::map<int, double> charas;   // by character id
    double spring = -1;
    testsupport::PlayHarness harness;
    ASSERT_TRUE(harness.Start(kSeed, [](cStageData& s) { res::MakeSampleRideStage(s); }));
    testsupport::TestPlayScope testPlay;
    auto inside = [](const int* r) { return r[0] >= 0 && r[1] >= 0 && r[0] + CELL <= 640 && r[1] + CELL <= 480; };
    harness.Run(kRideFrames, "20 down 39\n" + Hop(kHopOverPusher) + Hop(kHopOverWall), [&] {
        const cScenePlay* play = g_pScenePlay;
        if (!play || play->m_nPhase != PLAY_PHASE_PLAY) return;
        const testsupport::Picture frame = testsupport::ReadSurface(&BackBuffer);
        for (const auto& c : play->m_Charas) {
            if (!c->IsBlockChara() || !c->m_bInView || !inside(c->m_rcScreen) || charas.count(c->m_nId)) continue;
            double looks = 0;
            for (int f = 0; f < 2; ++f)
                looks = std::max(looks, Likeness(frame, c->m_rcScreen[0], c->m_rcScreen[1], knights, f * CELL, knightRow));
            charas[c->m_nId] = looks;
        }
        for (const auto& item : play->m_Placed) {
            if (spring >= 0 || !inside(item->m_rcScreen)) continue;
            for (int f = 0; f < 2; ++f)
                spring = std::max(spring, Likeness(frame, item->m_rcScreen[0], item->m_rcScreen[1], items, f * CELL,
                                                   res::SAMPLE_ITEM_COIN * CELL));
        }
    });
    EXPECT_EQ(charas.size(), 4u) << "the sideways, the pushing, the still and the rising platform";
    for (const auto& [id, looks] : charas) EXPECT_LT(looks, 0.5) << "character " << id << " looks like the knight";
    ASSERT_GE(spring, 0) << "the spring was never on the screen";
    EXPECT_LT(spring, 0.5) << "the spring looks like the coin";
}

}  // namespace

}  // namespace sample_ride_test

// The series' first stage, the only road east, played as a first-time player plays it: continued on
// the gate after the meadow, right held with the shot pressed now and then, let go somewhere before
// the spikes or never, a jump onto the lift (early or late, short or long, right held on or not, at
// once or after a long wait beside it), right held again on the far side. Every such play must
// reach the series' second stage on its first try.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "res/SampleProject.h"
#include "support/PlayerRun.h"
#include "support/SampleGame.h"
#include "support/ScratchFolder.h"
#include "support/TestProject.h"
#include "sysdata/SaveData.h"

// Apart from its neighbours' helpers where the tests are built in batches.
namespace sample_gate_test {

namespace {

using namespace testsupport;

constexpr int kFlagMeadow = 1;
const SceneState kPlayEnter{6, -1}, kPlaying{6, 2}, kMissPrompt{6, 5};
// Right held from leaving the lift to the goal, shooting.
constexpr int kToTheGoal = 600;

// Frames from the gate's first play frame; each choice a player could make differently. Right held
// from the start brings the hero up against the lift at about frame 520; the lift waits there until
// he stands on it, crosses in half a second and waits beside the far edge for a second and a half.
struct Sloppy {
    const char* name;
    int letGo;      // right let go on the way, before the spikes (the approach itself: never)
    int approach;   // right held again, toward the lift
    int jumpAfter;  // frames from then to the jump onto the lift
    int jumpHeld;   // how long the jump button stays down
    int rightHeld;  // how long right stays down from the approach on (0: on until the walk off)
    int walkOff;    // frames from the jump to right held again, off the lift and on to the goal
};
void PrintTo(const Sloppy& s, std::ostream* os) { *os << s.name; }

const Sloppy kPlayers[] = {
    {"StraightOnIntoTheWaitingLift", 550, 550, 10, 20, 35, 100},
    {"LateJumpAgainstTheLift", 560, 560, 5, 15, 25, 90},
    {"StopsAtTheConveyorsEndWalksOnLater", 520, 880, 20, 15, 45, 120},
    {"StopsMidwayLongHop", 535, 950, 10, 20, 40, 110},
    {"CarriedBackByTheConveyorWalksUpAgain", 500, 900, 90, 18, 110, 100},
    {"StopsAtTheEdgeShortHop", 545, 1000, 5, 12, 30, 100},
    {"RightHeldAllTheWayJumpAsItComes", 510, 510, 20, 20, 0, 100},
    {"RightHeldAllTheWayLateJump", 550, 550, 100, 15, 0, 100},
    {"RightHeldAllTheWayLongJumpMuchLater", 550, 550, 300, 40, 0, 100},
    {"StandsAtTheLiftTenSecondsThenJumpsOn", 560, 1200, 0, 20, 0, 100},
};
// The sample in the current folder, with a slot continued on the gate after the meadow's clear: the
// gate starts at once.
void WriteGameOnTheGate() {
    EXPECT_EQ(testsupport::WriteSampleGame(), "");
    EXPECT_TRUE(WriteTestStorySlot(0, [](cSaveData& s) {
        s.m_vStageCleared[kFlagMeadow] = 1;
        s.m_nMapX = res::SAMPLE_WORLD_GATE_X;
        s.m_nMapY = res::SAMPLE_WORLD_GATE_Y;
    }));
}

// The frame of the gate's first play frame when the title is left by "continue" on the slot.
long long GateStart(const KeyScript& keys) {
    ScratchFolder game;
    WriteGameOnTheGate();
    PlayerRunOptions options;
    options.frameDumpEvery = 0;
    const PlayerRun run = RunPlayer(game, 400, keys, options);
    for (const auto& [frame, s] : run.scenes)
        if (s == kPlaying) return frame;
    ADD_FAILURE() << "the gate did not start\n" << run.sceneText;
    return 0;
}

KeyScript Continue() {
    KeyScript keys;
    keys.Press(20, VK_DOWN_KEY).Press(35, KEY_OK).Press(55, KEY_OK);  // "continue", the slot
    return keys;
}

class SampleGateTest : public ::testing::TestWithParam<Sloppy> {
protected:
    static void SetUpTestSuite() { s_start = GateStart(Continue()); }
    static long long s_start;
};
long long SampleGateTest::s_start = 0;

TEST_P(SampleGateTest, AFirstTimePlayerReachesTheSecondStage) {
    const Sloppy p = GetParam();
    ASSERT_GT(s_start, 0);
    ScratchFolder game;
    WriteGameOnTheGate();
    if (HasFailure()) return;
    KeyScript keys = Continue();
    auto at = [&](int frame) { return s_start + frame; };
    const int jump = p.approach + p.jumpAfter, walkOff = jump + p.walkOff;
    // Holds that meet leave right down throughout.
    keys.Hold(at(0), VK_RIGHT_KEY, p.letGo).Repeat(at(0), KEY_CANCEL, p.letGo / 15, 15);
    keys.Hold(at(p.approach), VK_RIGHT_KEY, p.rightHeld > 0 ? p.rightHeld : walkOff - p.approach);
    keys.Hold(at(jump), KEY_OK, p.jumpHeld);
    keys.Hold(at(walkOff), VK_RIGHT_KEY, kToTheGoal).Repeat(at(walkOff), KEY_CANCEL, kToTheGoal / 15, 15);
    // OK now and then on the clear, until the next stage shows.
    keys.Repeat(at(walkOff + kToTheGoal), KEY_OK, 10, 20);
    PlayerRunOptions options;
    options.frameDumpEvery = 0;
    options.env.push_back({"PLAYER_SEED", "12345"});
    const int frames = static_cast<int>(at(walkOff + kToTheGoal + 300));
    const PlayerRun run = RunPlayer(game, frames, keys, options);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    int plays = 0;
    bool missed = false;
    for (const auto& [frame, s] : run.scenes) {
        plays += s == kPlayEnter;
        missed = missed || (plays == 1 && s == kMissPrompt);
    }
    constexpr int kHeroDown = 9;
    const std::vector<int> effects = run.Effects(s_start, frames);
    EXPECT_EQ(std::count(effects.begin(), effects.end(), kHeroDown), 0) << "the hero was lost on the way";
    EXPECT_FALSE(missed) << run.sceneText;
    EXPECT_GE(plays, 2) << "the second stage never began\n" << run.sceneText;
    const std::vector<std::string> music = run.Lines("bgm", s_start, frames);
    EXPECT_NE(std::find(music.begin(), music.end(), "bgm 6 bgm\\Stage2.mid"), music.end());
}

INSTANTIATE_TEST_SUITE_P(Players, SampleGateTest, ::testing::ValuesIn(kPlayers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace sample_gate_test

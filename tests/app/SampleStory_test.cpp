// The sample game's story played to its ends through the real player, headless, from keys a player
// could press: a new game clears the meadow, the gate's two stages, the town and the far east; a
// fall in the cave leads back to the map through the miss prompt, the tower that the cave opened is
// cleared, then the cave itself, whose clear returns to the title. Continued from the slot, the
// castle's clear begins a new run, whose map starts the meadow at once. Checked by the scene trace
// and by the slot file each part leaves.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "res/SampleProject.h"
#include "support/PlayerRun.h"
#include "support/ScratchFolder.h"
#include "support/TestProject.h"
#include "sysdata/SaveData.h"

namespace {

using namespace testsupport;

const SceneState kTitleEnter{0, -1}, kTitleFadeIn{0, 0}, kTitleMenu{0, 1}, kTitleNewGame{0, 2}, kTitleContinue{0, 3},
    kTitleLeave{0, 4};
const SceneState kMapEnter{1, -1}, kMapFadeIn{1, 0}, kMapCursor{1, 1}, kMapPrompt{1, 2}, kMapLeave{1, 3};
const SceneState kPlayEnter{6, -1}, kPlayFadeIn{6, 0}, kPlayReady{6, 1}, kPlaying{6, 2}, kStageEnd{6, 4},
    kMissPrompt{6, 5}, kPlayLeave{6, 7};

// Clear flags of the map's entries.
enum : int { FLAG_MEADOW = 1, FLAG_GATE, FLAG_TOWER, FLAG_TOWN, FLAG_CASTLE, FLAG_CAVE, FLAG_EAST };
// The variable that the cave gives its value while it is played; the tower shows from 1 on.
constexpr int kCaveVariable = 1, kCaveValue = 2;

// Map steps, one key every 15 frames from the first frame.
void Steps(KeyScript& keys, long long frame, const std::string& arrows) {
    for (char c : arrows) {
        const int vk = c == 'L' ? VK_LEFT_KEY : c == 'R' ? VK_RIGHT_KEY : c == 'U' ? VK_UP_KEY : c == 'D' ? VK_DOWN_KEY : KEY_OK;
        keys.Press(frame, vk);
        frame += 15;
    }
}

// The prompt of a stage opens on its second row: up to "ステージに挑む", OK.
constexpr const char* kTakeUp = "UZ";

// From a new game to the cave's return to the title. The plays' frames were found by playing.
KeyScript FirstSession() {
    KeyScript keys;
    keys.Press(20, KEY_OK).Press(40, KEY_OK);  // "new game", the first free slot: the meadow at once
    // The meadow: right past its gap, the flower's question answered yes, to the goal.
    keys.Hold(245, VK_RIGHT_KEY, 500).Hold(378, KEY_OK, 20).Press(575, KEY_OK).Press(900, KEY_OK);
    // The gate opens its prompt on arrival.
    keys.Press(930, VK_RIGHT_KEY).Press(945, VK_RIGHT_KEY).Press(965, VK_UP_KEY).Press(980, KEY_OK);
    // Its first stage: past the walker, shot, up against the lift waiting at the spikes and onto it,
    // a jump off it to the far side on the way.
    keys.Hold(1080, VK_RIGHT_KEY, 585).Hold(1645, KEY_OK, 15).Hold(1700, VK_RIGHT_KEY, 410).Hold(1705, KEY_OK, 20);
    keys.Repeat(1080, KEY_CANCEL, 35, 12);
    // Its second stage, shooting all the way to the goal, and back to the map.
    keys.Press(2130, KEY_OK).Hold(2240, VK_RIGHT_KEY, 900).Repeat(2240, KEY_CANCEL, 74, 12).Press(3210, KEY_OK);
    // The town, taken up on OK, walked through.
    Steps(keys, 3250, std::string("LLLLDDZ") + kTakeUp);
    keys.Hold(3500, VK_RIGHT_KEY, 450).Press(4000, KEY_OK);
    // The far east along the road; its ice, spring and hopper.
    Steps(keys, 4030, std::string("UU") + std::string(20, 'R') + "DDDDD" + kTakeUp);
    keys.Hold(4590, VK_RIGHT_KEY, 330).Press(4980, KEY_OK);
    // The cave: a walk into its pit, and the miss prompt's "マップへ戻る".
    Steps(keys, 5010, std::string(5, 'U') + std::string(16, 'L') + "DD" + kTakeUp);
    keys.Hold(5510, VK_RIGHT_KEY, 150).Press(5700, VK_DOWN_KEY).Press(5715, KEY_OK);
    // The tower, now a stage: over its steps to the goal.
    Steps(keys, 5760, std::string("URR") + kTakeUp);
    keys.Hold(5910, VK_RIGHT_KEY, 450).Press(6340, KEY_OK);
    for (int i = 0; i < 8; ++i) keys.Hold(5910 + 25 * i, KEY_OK, 15);
    // The cave again, its pit jumped, to the goal; OK to the title.
    Steps(keys, 6380, std::string("LLDD") + kTakeUp);
    keys.Hold(6550, VK_RIGHT_KEY, 500).Hold(6656, KEY_OK, 20).Press(6960, KEY_OK);
    return keys;
}
constexpr int kFirstFrames = 7000;

// "continue", the slot; from the tower to the castle, shot through; OK.
KeyScript SecondSession() {
    KeyScript keys;
    keys.Press(20, VK_DOWN_KEY).Press(35, KEY_OK).Press(55, KEY_OK);
    Steps(keys, 120, std::string("LLLLDD") + kTakeUp);
    keys.Hold(320, VK_RIGHT_KEY, 450).Repeat(320, KEY_CANCEL, 37, 12).Press(800, KEY_OK);
    return keys;
}
constexpr int kSecondFrames = 1000;

std::vector<SceneState> Sequence(const PlayerRun& run) {
    std::vector<SceneState> states;
    for (const auto& [frame, s] : run.scenes) states.push_back(s);
    return states;
}

// A stage played from the map's prompt (or on from the stage before) to its clear.
void AddPrompt(std::vector<SceneState>& s) { s.insert(s.end(), {kMapPrompt, kMapLeave}); }
void AddClearedPlay(std::vector<SceneState>& s) {
    s.insert(s.end(), {kPlayEnter, kPlayFadeIn, kPlayReady, kPlaying, kStageEnd, kPlayLeave});
}
void AddMap(std::vector<SceneState>& s) { s.insert(s.end(), {kMapEnter, kMapFadeIn, kMapCursor}); }

TEST(SampleStory, EveryWorldIsClearedTheCaveEndsAtTheTitleAndTheCastleBeginsANewRun) {
    ScratchFolder game;
    ASSERT_EQ(res::WriteSampleGame(), "");
    PlayerRunOptions options;
    options.frameDumpEvery = 0;
    options.env.push_back({"PLAYER_SEED", "12345"});

    const PlayerRun first = RunPlayer(game, kFirstFrames, FirstSession(), options);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    {
        SCOPED_TRACE(first.sceneText);
        std::vector<SceneState> expected{kTitleFadeIn, kTitleMenu, kTitleNewGame, kTitleLeave,
                                         kMapEnter, kMapFadeIn, kMapLeave};  // the meadow at once
        AddClearedPlay(expected);
        AddMap(expected);
        AddPrompt(expected);  // the gate's two stages, the second on from the first
        AddClearedPlay(expected);
        AddClearedPlay(expected);
        AddMap(expected);
        for (int i = 0; i < 2; ++i) {  // the town, the far east
            AddPrompt(expected);
            AddClearedPlay(expected);
            AddMap(expected);
        }
        // The cave left through the miss prompt.
        AddPrompt(expected);
        expected.insert(expected.end(), {kPlayEnter, kPlayFadeIn, kPlayReady, kPlaying, kMissPrompt, kPlayLeave});
        AddMap(expected);
        AddPrompt(expected);  // the tower
        AddClearedPlay(expected);
        AddMap(expected);
        AddPrompt(expected);  // the cave, to the title
        AddClearedPlay(expected);
        expected.insert(expected.end(), {kTitleEnter, kTitleFadeIn, kTitleMenu});
        EXPECT_EQ(Sequence(first), expected);
    }
    // The slot as the map last saved it, after the tower: every world but the castle and the cave,
    // whose clear went to the title, and the variable the cave gave.
    cSaveData slot;
    ASSERT_TRUE(ReadTestStorySlot(0, slot));
    for (int flag : {FLAG_MEADOW, FLAG_GATE, FLAG_TOWER, FLAG_TOWN, FLAG_EAST})
        EXPECT_EQ(slot.m_vStageCleared[flag], 1) << "flag " << flag;
    EXPECT_EQ(slot.m_vStageCleared[FLAG_CASTLE], 0);
    EXPECT_EQ(slot.m_vStageCleared[FLAG_CAVE], 0);
    EXPECT_EQ(slot.m_vVariables[kCaveVariable], kCaveValue);
    EXPECT_EQ(slot.m_nRunCount, 0);

    const PlayerRun second = RunPlayer(game, kSecondFrames, SecondSession(), options);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    {
        SCOPED_TRACE(second.sceneText);
        std::vector<SceneState> expected{kTitleFadeIn, kTitleMenu, kTitleContinue, kTitleLeave};
        AddMap(expected);
        AddPrompt(expected);  // the castle
        AddClearedPlay(expected);
        // The new run's map starts the meadow at once.
        expected.insert(expected.end(), {kMapEnter, kMapFadeIn, kMapLeave, kPlayEnter, kPlayFadeIn, kPlayReady,
                                         kPlaying});
        EXPECT_EQ(Sequence(second), expected);
    }
    // Saved as the map came back: a new run, every world uncleared, the cursor on the start; the
    // variables and the best results stay.
    ASSERT_TRUE(ReadTestStorySlot(0, slot));
    EXPECT_EQ(slot.m_nRunCount, 1);
    for (int flag = FLAG_MEADOW; flag <= FLAG_EAST; ++flag) EXPECT_EQ(slot.m_vStageCleared[flag], 0) << "flag " << flag;
    EXPECT_EQ(slot.m_vStageCleared[0], 1);
    EXPECT_EQ(std::make_pair(slot.m_nMapX, slot.m_nMapY), std::make_pair(res::SAMPLE_MAP_START_X, res::SAMPLE_MAP_START_Y));
    EXPECT_EQ(slot.m_vVariables[kCaveVariable], kCaveValue);
    EXPECT_GE(slot.m_nResultTotal, 100);
}

}  // namespace

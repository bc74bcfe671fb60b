// The sample game's story played to its ends through the real player, headless, from keys a player
// could press: a new game clears the meadow and the gate's two stages, whose goal says that the
// tower beyond the gate has risen; the tower, next on the road, the town and the far east are
// cleared; a fall in the cave leads back to the map through the miss prompt, then the cave is
// cleared, its exit saying where it leads before its clear returns to the title. Continued from
// the slot, the castle's lord greets the hero, is shot down hit by hit and shatters; the crown it
// leaves, taken, says its fall before the clear begins a new run, whose meadow greets it. The castle
// played with the right arrow alone is never cleared. Checked by the scene and sound traces, by the
// slot file each part leaves and by frames of the castle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "actors/MessageCmd.h"
#include "res/PixelArt.h"
#include "res/SampleBitmaps.h"
#include "res/SampleProject.h"
#include "res/SampleSounds.h"
#include "res/SampleStory.h"
#include "scenes/ScenePlay.h"
#include "support/GoldenImage.h"
#include "support/PlayHarness.h"
#include "support/PlayerRun.h"
#include "support/SampleCastle.h"
#include "support/SampleGame.h"
#include "support/ScratchFolder.h"
#include "support/TestProject.h"
#include "sysdata/OptionData.h"
#include "sysdata/SaveData.h"

// Apart from its neighbours' helpers where the tests are built in batches.
namespace sample_story_test {

namespace {

using namespace testsupport;

const SceneState kTitleEnter{0, -1}, kTitleFadeIn{0, 0}, kTitleMenu{0, 1}, kTitleNewGame{0, 2}, kTitleContinue{0, 3},
    kTitleLeave{0, 4};
const SceneState kMapEnter{1, -1}, kMapFadeIn{1, 0}, kMapCursor{1, 1}, kMapPrompt{1, 2}, kMapLeave{1, 3};
const SceneState kPlayEnter{6, -1}, kPlayFadeIn{6, 0}, kPlayReady{6, 1}, kPlaying{6, 2}, kStageEnd{6, 4},
    kMissPrompt{6, 5}, kPlayLeave{6, 7};
const SceneState kOptions{7, 1}, kOptionsLeave{7, 2};

// Clear flags of the map's entries.
enum : int { FLAG_MEADOW = 1, FLAG_GATE, FLAG_TOWER, FLAG_TOWN, FLAG_CASTLE, FLAG_CAVE, FLAG_EAST };
// The sound a word that waits for OK opens with, and that of a shot that deals damage.
constexpr int kWordOpens = SE_MESSAGE_OPEN, kShotHits = 7;
// The value the cave, played as a variation, gives the tower's variable.
constexpr int kCaveValue = 2;
// Where the words open, found by playing: the gate's goal and the cave's exit in the first session,
// the lord's greeting and fall in the second.
constexpr long long kTowerWord = 3109, kCaveWord = 6876, kLordWord = 281, kLordFalls = 725, kAloneWord = 266;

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

// "new game", the first free slot: the meadow at once, right past its gap, the flower's question
// answered yes, to the goal; OK on its CLEAR, back to the map.
constexpr long long kMeadowCleared = 900;
void NewGameThroughTheMeadow(KeyScript& keys) {
    keys.Press(20, KEY_OK).Press(40, KEY_OK);
    keys.Hold(245, VK_RIGHT_KEY, 500).Hold(378, KEY_OK, 20).Press(575, KEY_OK).Press(kMeadowCleared, KEY_OK);
}

// On from the meadow's clear to the gate, whose two stages are played one after the other; OK on
// the second's CLEAR, back to the map. The plays' frames were found by playing.
constexpr long long kGateCleared = 3240;
void OnThroughTheGate(KeyScript& keys) {
    // The gate opens its prompt on arrival.
    keys.Press(930, VK_RIGHT_KEY).Press(945, VK_RIGHT_KEY).Press(965, VK_UP_KEY).Press(980, KEY_OK);
    // Its first stage: past the walker, shot, up against the lift waiting at the spikes and onto it,
    // a jump off it to the far side on the way.
    keys.Hold(1080, VK_RIGHT_KEY, 585).Hold(1645, KEY_OK, 15).Hold(1700, VK_RIGHT_KEY, 410).Hold(1705, KEY_OK, 20);
    keys.Repeat(1080, KEY_CANCEL, 35, 12);
    // Its second stage, shooting all the way to the goal, whose word (the tower has risen) OK
    // closes; back to the map.
    keys.Press(2130, KEY_OK).Hold(2240, VK_RIGHT_KEY, 900).Repeat(2240, KEY_CANCEL, 74, 12);
    keys.Press(kTowerWord + 30, KEY_OK).Press(kGateCleared, KEY_OK);
}

// From a new game to the cave's return to the title. The plays' frames were found by playing.
KeyScript FirstSession() {
    KeyScript keys;
    NewGameThroughTheMeadow(keys);
    OnThroughTheGate(keys);
    // The tower, next on the road, opens its prompt on arrival: over its steps to the goal.
    Steps(keys, 3280, std::string("RR") + kTakeUp);
    keys.Hold(3415, VK_RIGHT_KEY, 450).Press(3845, KEY_OK);
    for (int i = 0; i < 8; ++i) keys.Hold(3415 + 25 * i, KEY_OK, 15);
    // The town, taken up on OK, walked through.
    Steps(keys, 3880, std::string("LLLLLLDDZ") + kTakeUp);
    keys.Hold(4160, VK_RIGHT_KEY, 450).Press(4660, KEY_OK);
    // The far east along the road, past the cleared tower; its ice, spring and hopper.
    Steps(keys, 4690, std::string("UU") + std::string(20, 'R') + "DDDDD" + kTakeUp);
    keys.Hold(5250, VK_RIGHT_KEY, 330).Press(5640, KEY_OK);
    // The cave: a walk into its pit, and the miss prompt's "マップへ戻る".
    Steps(keys, 5670, std::string(5, 'U') + std::string(16, 'L') + "DD" + kTakeUp);
    keys.Hold(6170, VK_RIGHT_KEY, 150).Press(6360, VK_DOWN_KEY).Press(6375, KEY_OK);
    // The cave again, its pit jumped, to the exit's word; OK to the title.
    Steps(keys, 6420, std::string("D") + kTakeUp);
    keys.Hold(6545, VK_RIGHT_KEY, 500).Hold(6651, KEY_OK, 20).Press(kCaveWord + 34, KEY_OK).Press(7010, KEY_OK);
    return keys;
}
constexpr int kFirstFrames = 7120;

// The castle's lord falls at kLordFalls and shatters for a second and a half; the crown it leaves,
// reached by the hero, says the fall. Its plume and shield are of its purple. Frames of the second
// session are dumped every kDumpEvery.
constexpr long long kCrownWord = 958, kShatterFrames = 90;
const uint32_t kLordPurple = 0xFF000000u | res::SamplePalette()[res::art::Rgb(3, 1, 4)];
constexpr int kDumpEvery = 25;

// "continue", the slot; from beside the cave to the castle. Its lord's word closed, the hero turns to
// it and shoots; the lord fallen, the hero walks to its crown; the word of its fall closed, OK to the
// new run, whose meadow is played again to its clear, back to the map.
KeyScript SecondSession() {
    KeyScript keys;
    keys.Press(20, VK_DOWN_KEY).Press(35, KEY_OK).Press(55, KEY_OK);
    Steps(keys, 120, std::string("LLD") + kTakeUp);
    keys.Press(kLordWord + 49, KEY_OK).Hold(kLordWord + 53, VK_RIGHT_KEY, 4).Repeat(kLordWord + 59, KEY_CANCEL, 40, 15);
    keys.Hold(kLordFalls + 10, VK_RIGHT_KEY, 240).Press(kCrownWord + 45, KEY_OK).Press(kCrownWord + 245, KEY_OK);
    keys.Hold(kCrownWord + 450, VK_RIGHT_KEY, 500).Hold(kCrownWord + 583, KEY_OK, 20);
    keys.Press(kCrownWord + 780, KEY_OK).Press(kCrownWord + 1105, KEY_OK);
    return keys;
}
constexpr int kSecondFrames = kCrownWord + 1245;

// The dumped frame of the run shown within [from, from + every).
Picture DumpedFrame(const ScratchFolder& game, long long from, int every = kDumpEvery) {
    const long long shown = (from + every - 2) / every * every + 1;
    char name[32];
    std::snprintf(name, sizeof name, "/frames/frame_%06lld.png", shown);
    return ReadPng(game.Path() + name);
}

// Whether the picture shows a word at the screen's centre, over the hall's own colour, and how much
// of the lord's purple it shows.
bool ShowsWord(const Picture& p) {
    return p.nWidth == 640 && p.At(320, 240) != (0xFF000000u | res::SamplePalette()[res::art::Rgb(1, 0, 1)]);
}
long LordPurple(const Picture& p) { return std::count(p.argb.begin(), p.argb.end(), kLordPurple); }

// The pixels of the meadow's sky, within the left part of the box the new run's note (two lines at
// the screen's centre) stands in, left of the READY banner; -1 for a frame that was not dumped.
long SkyUnderTheNote(const Picture& p) {
    if (p.nWidth != 640) return -1;
    const uint32_t sky = 0xFF000000u | res::SamplePalette()[res::art::Rgb(2, 4, 5)];
    long n = 0;
    for (int y = 230; y < 250; ++y)
        for (int x = 210; x < 270; ++x) n += p.At(x, y) == sky;
    return n;
}
constexpr long kNoteArea = 20 * 60;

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

// The hero's shot (database sound k sounds in slot k + 17) and the frames within which it reaches the
// lord; frames dumped meanwhile.
constexpr int kHeroShot = 17 + res::SAMPLE_SOUND_SHOT;
constexpr long long kBeforeTheLordThrows = 75;
constexpr int kShotDumpEvery = 5;

// The pixels of the hero's shot (its cyan ring) at the hero's height, left of the hero's start cell
// and right of it.
struct RingPixels {
    long left = 0, right = 0;
};
RingPixels ShotRing(const Picture& p) {
    RingPixels n;
    if (p.nWidth != 640) return n;
    const uint32_t ring = 0xFF000000u | res::SamplePalette()[res::art::Rgb(0, 4, 5)];
    constexpr int kHeroLeft = 2 * 32, kHeroRight = 3 * 32;
    for (int y = 400; y < 448; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (p.At(x, y) != ring) continue;
            if (x < kHeroLeft) ++n.left;
            if (x >= kHeroRight) ++n.right;
        }
    }
    return n;
}

TEST(SampleStory, EveryWorldIsClearedTheCaveEndsAtTheTitleAndTheCastleBeginsANewRun) {
    ScratchFolder game;
    ASSERT_EQ(testsupport::WriteSampleGame(), "");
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
        for (int i = 0; i < 3; ++i) {  // the tower the gate opened, the town, the far east
            AddPrompt(expected);
            AddClearedPlay(expected);
            AddMap(expected);
        }
        // The cave left through the miss prompt, then cleared, to the title.
        AddPrompt(expected);
        expected.insert(expected.end(), {kPlayEnter, kPlayFadeIn, kPlayReady, kPlaying, kMissPrompt, kPlayLeave});
        AddMap(expected);
        AddPrompt(expected);
        AddClearedPlay(expected);
        expected.insert(expected.end(), {kTitleEnter, kTitleFadeIn, kTitleMenu});
        EXPECT_EQ(Sequence(first), expected);
    }
    // The gate's goal and the cave's exit say what their clear does before it comes: each word
    // opens with its sound and holds the play until OK.
    for (long long word : {kTowerWord, kCaveWord}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(first.Effects(word, word), std::vector<int>{kWordOpens});
        EXPECT_EQ(first.At(word + 29), kPlaying);
        EXPECT_TRUE(first.Reached(kStageEnd, word + 30, word + 90));
    }
    // The slot as the map last saved it, after the miss in the cave: every world but the castle and
    // the cave, whose clear went to the title; the variable that the gate's clear set to open the
    // tower holds the value the cave gives it while it is played.
    cSaveData slot;
    ASSERT_TRUE(ReadTestStorySlot(0, slot));
    for (int flag : {FLAG_MEADOW, FLAG_GATE, FLAG_TOWER, FLAG_TOWN, FLAG_EAST})
        EXPECT_EQ(slot.m_vStageCleared[flag], 1) << "flag " << flag;
    EXPECT_EQ(slot.m_vStageCleared[FLAG_CASTLE], 0);
    EXPECT_EQ(slot.m_vStageCleared[FLAG_CAVE], 0);
    EXPECT_EQ(slot.m_vVariables[res::SAMPLE_TOWER_VAR], kCaveValue);
    EXPECT_EQ(slot.m_nRunCount, 0);

    PlayerRunOptions dumped = options;
    dumped.frameDumpEvery = kDumpEvery;
    const PlayerRun second = RunPlayer(game, kSecondFrames, SecondSession(), dumped);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    {
        SCOPED_TRACE(second.sceneText);
        std::vector<SceneState> expected{kTitleFadeIn, kTitleMenu, kTitleContinue, kTitleLeave};
        AddMap(expected);
        AddPrompt(expected);  // the castle
        AddClearedPlay(expected);
        // The new run's map starts the meadow at once.
        expected.insert(expected.end(), {kMapEnter, kMapFadeIn, kMapLeave});
        AddClearedPlay(expected);
        AddMap(expected);
        EXPECT_EQ(Sequence(second), expected);
    }
    // The lord greets the hero and is hit until its HP is gone (the last hit fells it); it shatters
    // while the hero walks to the crown it leaves, which says its fall (the word holding the play),
    // and only then is the castle cleared.
    EXPECT_EQ(second.Effects(kLordWord, kLordWord), std::vector<int>{kWordOpens});
    const std::vector<int> fight = second.Effects(kLordWord + 1, kLordFalls - 1);
    EXPECT_GE(std::count(fight.begin(), fight.end(), kShotHits), res::SAMPLE_LORD_HP - 1);
    EXPECT_EQ(second.Effects(kLordFalls, kLordFalls), std::vector<int>{SE_CHARA_DIES});
    const auto fallWord = std::find_if(second.sounds.upper_bound(kLordWord), second.sounds.end(), [](const auto& line) {
        return line.second == "se " + std::to_string(kWordOpens);
    });
    ASSERT_NE(fallWord, second.sounds.end());
    EXPECT_GE(fallWord->first, kLordFalls + kShatterFrames);
    EXPECT_EQ(fallWord->first, kCrownWord);
    EXPECT_EQ(second.At(kCrownWord + 44), kPlaying);
    EXPECT_TRUE(second.Reached(kStageEnd, kCrownWord + 45, kCrownWord + 140));
    // The lord in its purple under its greeting; under the word of its fall, none of it.
    const Picture greeting = DumpedFrame(game, kLordWord + 20), fall = DumpedFrame(game, fallWord->first + 20);
    EXPECT_TRUE(ShowsWord(greeting));
    EXPECT_GT(LordPurple(greeting), 0);
    EXPECT_TRUE(ShowsWord(fall));
    EXPECT_EQ(LordPurple(fall), 0);
    fall.WritePng("sample_story_lord_fallen");
    // The new run's meadow: its note over the sky from the first frames of play for its four
    // seconds, not while READY shows nor once they are over.
    long long newRunReady = -1, newRunPlays = -1;
    for (const auto& [frame, s] : second.scenes) {
        if (frame <= kCrownWord) continue;
        if (s == kPlayReady) newRunReady = frame;
        if (s == kPlaying && newRunPlays < 0) newRunPlays = frame;
    }
    ASSERT_GT(newRunReady, 0);
    ASSERT_GT(newRunPlays, newRunReady + kDumpEvery);
    constexpr long long kNoteFrames = 240;
    EXPECT_EQ(SkyUnderTheNote(DumpedFrame(game, newRunReady)), kNoteArea);
    const Picture note = DumpedFrame(game, newRunPlays);
    EXPECT_EQ(SkyUnderTheNote(note), 0) << "at " << newRunPlays;
    EXPECT_EQ(SkyUnderTheNote(DumpedFrame(game, newRunPlays + kNoteFrames - kDumpEvery)), 0);
    EXPECT_EQ(SkyUnderTheNote(DumpedFrame(game, newRunPlays + kNoteFrames + 10)), kNoteArea);
    note.WritePng("sample_story_new_run_note");
    // Saved as the map came back from the new run's meadow: a new run in which only the meadow is
    // cleared, the cursor on it; the tower's variable and the best results stay, the castle's with
    // the lord's score; the meadow greeted the new run.
    ASSERT_TRUE(ReadTestStorySlot(0, slot));
    EXPECT_EQ(slot.m_nRunCount, 1);
    EXPECT_EQ(slot.m_vStageCleared[FLAG_MEADOW], 1);
    for (int flag = FLAG_GATE; flag <= FLAG_EAST; ++flag) EXPECT_EQ(slot.m_vStageCleared[flag], 0) << "flag " << flag;
    EXPECT_EQ(std::make_pair(slot.m_nMapX, slot.m_nMapY), std::make_pair(res::SAMPLE_MAP_START_X, res::SAMPLE_MAP_START_Y));
    EXPECT_EQ(slot.m_vVariables[res::SAMPLE_TOWER_VAR], kCaveValue);
    EXPECT_EQ(slot.m_vVariables[res::SAMPLE_NEW_RUN_VAR], 0);
    const std::string castle = res::SAMPLE_MAP_STAGE_NAMES[res::SAMPLE_MAP_CASTLE];
    const auto castleResult = std::find_if(slot.m_vResults.begin(), slot.m_vResults.end(), [&](const cStageResult& r) {
        return castle.compare(0, r.m_strStageFile.size(), r.m_strStageFile) == 0;
    });
    ASSERT_NE(castleResult, slot.m_vResults.end());
    EXPECT_GE(castleResult->m_nValue, res::SAMPLE_LORD_SCORE);

    // The castle again, open in the new run by the best results: right held alone walks the hero
    // into the lord and behind it, and nothing is cleared.
    KeyScript alone;
    alone.Press(20, VK_DOWN_KEY).Press(35, KEY_OK).Press(55, KEY_OK);
    Steps(alone, 120, std::string("DD") + kTakeUp);
    alone.Press(kAloneWord + 49, KEY_OK).Hold(kAloneWord + 59, VK_RIGHT_KEY, 1100);
    const PlayerRun third = RunPlayer(game, kAloneWord + 1200, alone, options);
    ASSERT_EQ(third.exitCode, 0) << third.err;
    SCOPED_TRACE(third.sceneText);
    EXPECT_EQ(third.At(kAloneWord), kPlaying);
    EXPECT_EQ(third.Effects(kAloneWord, kAloneWord), std::vector<int>{kWordOpens});
    EXPECT_FALSE(third.Reached(kStageEnd, 0, kAloneWord + 1200));
}

// The hero enters the castle facing its lord, which its greeting asks to shoot: a shot fired before
// any arrow is pressed flies toward the lord (its cyan ring right of the hero's cell, none left of it)
// and hits it before the lord, which waits a second and a half, has thrown anything.
TEST(SampleStory, TheHeroEntersTheCastleFacingItsLordSoItsFirstShotHitsIt) {
    ScratchFolder game;
    ASSERT_EQ(testsupport::WriteSampleGame(), "");
    ASSERT_TRUE(WriteTestCastleSlot(0));
    KeyScript keys;
    ContinueToTheCastle(keys);
    keys.Press(CASTLE_GREETING + 49, KEY_OK).Press(CASTLE_GREETING + 60, KEY_CANCEL);
    PlayerRunOptions options;
    options.frameDumpEvery = kShotDumpEvery;
    options.env.push_back({"PLAYER_SEED", "12345"});
    const PlayerRun run = RunPlayer(game, CASTLE_GREETING + 200, keys, options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SCOPED_TRACE(run.soundText);
    ASSERT_EQ(run.Effects(CASTLE_GREETING, CASTLE_GREETING), std::vector<int>{kWordOpens});
    const auto shot = std::find_if(run.sounds.upper_bound(CASTLE_GREETING), run.sounds.end(), [](const auto& line) {
        return line.second == "se " + std::to_string(kHeroShot);
    });
    ASSERT_NE(shot, run.sounds.end());
    const RingPixels ring = ShotRing(DumpedFrame(game, shot->first + 2, kShotDumpEvery));
    EXPECT_GT(ring.right, 0);
    EXPECT_EQ(ring.left, 0);
    const std::vector<int> after = run.Effects(shot->first + 1, shot->first + kBeforeTheLordThrows);
    EXPECT_GE(std::count(after.begin(), after.end(), kShotHits), 1);
}

// A player's castle and the new run's meadow after it, each saved as a replay by itself as the
// sample does with cleared plays, each played back from the replay list with no key pressed once it
// is chosen: the lord's greeting, the crown's word and the flower's question close by themselves,
// and each replay plays to its end, its CLEAR.
TEST(SampleStory, ItsReplaysPlayToTheirEndWithNoKeyPressed) {
    ScratchFolder game;
    ASSERT_EQ(testsupport::WriteSampleGame(), "");
    ASSERT_TRUE(WriteTestCastleSlot(0));
    // Found by playing: the lord falls, the crown's word opens.
    // The castle to its CLEAR, OK; the new run's meadow, its gap jumped, the flower answered, to its
    // CLEAR, OK.
    constexpr long long kCrown = CASTLE_CROWN_WORD;
    KeyScript keys;
    FellTheCastlesLord(keys);
    keys.Press(kCrown + 245, KEY_OK);
    keys.Hold(kCrown + 450, VK_RIGHT_KEY, 500).Hold(kCrown + 583, KEY_OK, 20).Press(kCrown + 780, KEY_OK);
    keys.Press(kCrown + 1105, KEY_OK);
    PlayerRunOptions options;
    options.frameDumpEvery = 0;
    options.env.push_back({"PLAYER_SEED", "12345"});
    const PlayerRun played = RunPlayer(game, kCrown + 1200, keys, options);
    ASSERT_EQ(played.exitCode, 0) << played.err;
    ASSERT_TRUE(played.Reached(kStageEnd, kCrown, kCrown + 1200)) << played.sceneText;

    // Each replay by the stage its name carries, with the words that wait for OK in it.
    struct Replayed {
        std::string stage;
        long words;
        std::string file;
    };
    std::vector<Replayed> replays{{U8(u8"魔王の城"), 2, ""}, {U8(u8"草原のこみち"), 1, ""}};
    const std::string folder = game.Path() + "/user_data/rcd7", aside = game.Path() + "/aside";
    std::filesystem::create_directory(aside);
    for (Replayed& r : replays) {
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().filename().string().find(r.stage) != std::string::npos) r.file = e.path().filename().string();
        ASSERT_FALSE(r.file.empty()) << r.stage;
        std::filesystem::rename(folder + "/" + r.file, aside + "/" + r.file);
    }
    constexpr long long kChosen = 110, kPlaybackFrames = 1600;
    for (const Replayed& r : replays) {
        SCOPED_TRACE(r.file);
        // The list holds this replay alone: "replay" on the title, OK on it, then nothing.
        std::filesystem::rename(aside + "/" + r.file, folder + "/" + r.file);
        KeyScript chosen;
        chosen.Repeat(20, VK_DOWN_KEY, 4, 10).Press(65, KEY_OK).Press(kChosen, KEY_OK);
        const PlayerRun run = RunPlayer(game, kPlaybackFrames, chosen, options);
        std::filesystem::rename(folder + "/" + r.file, aside + "/" + r.file);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        SCOPED_TRACE(run.sceneText + run.soundText);
        EXPECT_TRUE(run.Reached(kPlaying, kChosen, kChosen + 200));
        const std::vector<int> heard = run.Effects(kChosen + 1, kPlaybackFrames);
        EXPECT_EQ(std::count(heard.begin(), heard.end(), kWordOpens), r.words);
        EXPECT_TRUE(run.Reached(kStageEnd, kChosen, kPlaybackFrames));
    }
}

// The replay files the game keeps.
long ReplayFiles(const ScratchFolder& game) {
    const std::filesystem::path folder = game.Path() + "/user_data/rcd7";
    if (!std::filesystem::is_directory(folder)) return 0;
    return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
}

// The hash lines of a PLAYER_STATE_HASH file.
std::vector<std::string> HashLines(const ScratchFolder& game, const std::string& name) {
    std::istringstream in(game.ReadFile(name));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The gate's second stage is played on from its first, the score won there carried into it. Its
// replay, played back from the replay list with no key pressed, plays as it was played: every play
// frame's state as its play had it, from the first frame on.
TEST(SampleStory, TheReplayOfAStagePlayedOnFromTheOneBeforePlaysAsItWasPlayed) {
    ScratchFolder game;
    ASSERT_EQ(testsupport::WriteSampleGame(), "");
    PlayerRunOptions options;
    options.frameDumpEvery = 0;
    options.env = {{"PLAYER_SEED", "12345"}, {"PLAYER_STATE_HASH", game.Path() + "/played.txt"}};
    KeyScript keys;
    NewGameThroughTheMeadow(keys);
    OnThroughTheGate(keys);
    const PlayerRun played = RunPlayer(game, kGateCleared + 20, keys, options);
    ASSERT_EQ(played.exitCode, 0) << played.err;
    // The meadow, the gate's first stage and its second, each cleared.
    const std::vector<std::vector<std::string>> stages = PlayFrames(HashLines(game, "played.txt"));
    ASSERT_EQ(stages.size(), 3u) << played.sceneText;

    // The list holds the second stage's replay alone: "replay" on the title, OK on it, then nothing.
    const std::string folder = game.Path() + "/user_data/rcd7", second = U8(u8"石の門　おく");
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().find(second) == std::string::npos) std::filesystem::remove(e.path());
    ASSERT_EQ(ReplayFiles(game), 1);
    KeyScript chosen;
    chosen.Repeat(20, VK_DOWN_KEY, 4, 10).Press(65, KEY_OK).Press(110, KEY_OK);
    options.env = {{"PLAYER_STATE_HASH", game.Path() + "/replayed.txt"}};
    const PlayerRun replayed = RunPlayer(game, 1500, chosen, options);
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    const std::vector<std::vector<std::string>> playback = PlayFrames(HashLines(game, "replayed.txt"));
    ASSERT_FALSE(playback.empty()) << replayed.sceneText;
    EXPECT_EQ(FirstDifference(playback[0], stages[2]), -1);
}

// A cleared play of the sample keeps its replay from the first start on. A player who chooses
// "自動保存しない" in the options finds it still chosen at the next start (the sample made again
// before it, as every start of scripts/play does): the meadow cleared then leaves no replay. A sample
// of version 19, whose System.ini turned the saving on, keeps saving them once upgraded.
TEST(SampleStory, ClearedPlaysKeepTheirReplaysUntilThePlayerTurnsThatOffInTheOptions) {
    struct Case {
        const char* name;
        bool turnedOff;
        bool fromVersion19;
        long replays;
    };
    const Case kCases[] = {{"a fresh sample", false, false, 1},
                           {"turned off, then started again", true, false, 0},
                           {"a sample of version 19, upgraded", false, true, 1}};
    PlayerRunOptions options;
    options.frameDumpEvery = 0;
    options.env.push_back({"PLAYER_SEED", "12345"});
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ScratchFolder game;
        ASSERT_EQ(testsupport::WriteSampleGame(), "");
        if (c.fromVersion19) {
            // That writer's options file: a fresh record's but for the replays' words; its System.ini
            // turned the saving of cleared plays on at every start. Upgraded as scripts/play does.
            cOptionData written;
            written.m_nMessageWait = 8;
            ASSERT_TRUE(testsupport::MakeEarlierSample(19, testsupport::kVersion19SystemIni, written));
            ASSERT_EQ(testsupport::MakeSampleGame(game.Path()), "");
        }
        if (c.turnedOff) {
            // "options" on the title; its seventh row, "リプレイ自動保存", from "ステージクリア時のみ" down
            // to "自動保存しない", decided; left with cancel, which saves the options.
            KeyScript keys;
            keys.Repeat(20, VK_DOWN_KEY, 5, 10).Press(75, KEY_OK);
            keys.Repeat(110, VK_DOWN_KEY, 6, 10).Press(175, KEY_OK).Press(190, VK_DOWN_KEY).Press(205, KEY_OK);
            keys.Press(220, KEY_CANCEL);
            const PlayerRun chose = RunPlayer(game, 300, keys, options);
            ASSERT_EQ(chose.exitCode, 0) << chose.err;
            SCOPED_TRACE(chose.sceneText);
            EXPECT_EQ(chose.At(100), kOptions);
            EXPECT_TRUE(chose.Reached(kOptionsLeave, 220, 230));
            cOptionData saved;
            ASSERT_TRUE(saved.LoadFromFile("user_data\\Option.dat"));
            EXPECT_EQ(saved.m_nReplayAutoSave, 0);
            ASSERT_EQ(testsupport::WriteSampleGame(), "");
        }
        KeyScript meadow;
        NewGameThroughTheMeadow(meadow);
        const PlayerRun run = RunPlayer(game, kMeadowCleared + 60, meadow, options);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        SCOPED_TRACE(run.sceneText);
        EXPECT_TRUE(run.Reached(kStageEnd, 0, kMeadowCleared));
        EXPECT_EQ(run.At(kMeadowCleared + 59), kMapCursor);
        EXPECT_EQ(ReplayFiles(game), c.replays);
    }
}

}  // namespace

}  // namespace sample_story_test

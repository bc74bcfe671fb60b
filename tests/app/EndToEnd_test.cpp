// The whole sample game played through the real player, headless, in one story session: from the
// title through a new game and a free save slot into the first world's stage, walked and jumped to
// its goal past the hopping enemy and the flower's question; the clear registered in the ranking
// under a name typed into the name dialog; the map's automatic save, a save into slot 2 and back to
// the title; the replay saved at the clear played back to the same clear with every live key held;
// the pause menu's quit and the title's "しゅうりょう". Checked by the scene and sound traces, the
// play-state hashes, the files the session leaves, the audio written to disk and the report log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "records/WorldMapData.h"
#include "res/SampleProject.h"
#include "res/SampleSounds.h"
#include "res/SampleStory.h"
#include "scenes/MenuScene.h"
#include "scenes/ModalRequest.h"
#include "scenes/Ranking.h"
#include "scenes/ScenePlay.h"
#include "support/ChildProcess.h"
#include "support/PlayerRun.h"
#include "support/SampleGame.h"
#include "support/ScratchFolder.h"
#include "sysdata/ReplaySettings.h"
#include "sysdata/SaveData.h"

namespace testsupport {

namespace {

namespace fs = std::filesystem;

const SceneState kTitleEnter{0, -1}, kTitleFadeIn{0, 0}, kTitleMenu{0, 1}, kTitleNewGame{0, 2}, kTitleContinue{0, 3},
    kTitleLeave{0, 4};
const SceneState kMapEnter{1, -1}, kMapFadeIn{1, 0}, kMapCursor{1, 1}, kMapLeave{1, 3};
const SceneState kSaveEnter{2, -1}, kSaveFadeIn{2, 0}, kSaveMenu{2, 1}, kSaveToSlot{2, 2}, kSaveToTitle{2, 5},
    kSaveLeave{2, 6};
const SceneState kListEnter{5, -1}, kListFadeIn{5, 0}, kListSelect{5, 1}, kListLeave{5, 2};
const SceneState kPlayEnter{6, -1}, kPlayFadeIn{6, 0}, kPlayReady{6, 1}, kPlaying{6, 2}, kPaused{6, 3},
    kStageEnd{6, 4}, kPlayLeave{6, 7};

constexpr unsigned kSeed = 12345;
constexpr int VK_F3_KEY = 114;
// The five buttons of the default key configuration.
const int kButtons[] = {KEY_OK, KEY_CANCEL, KEY_THIRD, KEY_FOURTH, KEY_FIFTH};
const int kArrows[] = {VK_LEFT_KEY, VK_RIGHT_KEY, VK_UP_KEY, VK_DOWN_KEY};

// The stage's score: its four coins and the hopping enemy, which falls as the hero bumps into it.
constexpr int kHopperScore = 50;
constexpr int kStageScore = 4 * res::SAMPLE_COIN_SCORE + kHopperScore;

// The story session's key script, step by step. Each step comes a few frames after the scene it
// needs has settled; the frames are input frames of the script. The frames of the play follow the
// stage: the hero walks two dots a frame from cell 2, so it stands at the gap's edge at kJump.
struct StorySession {
    // 1. Title: "new game", the first free slot; the map starts on the first world, whose stage
    //    starts at once.
    static constexpr long long kNewGame = 20, kSlot = 40;
    // 2. Right from when the start banner is gone, a jump at the gap's edge over the gap, where the
    //    hopping enemy falls as the hero bumps into it; the flower's question answered with its
    //    first choice once its input delay is over, the game wait, on to the goal.
    static constexpr long long kWalk = 245, kJump = 378, kAnswer = 575, kWalkEnd = 745;
    static constexpr long long kClear = 744;  // the goal reached: the frame of the clear
    // The clear's tally passes one extra-life step: its display's frames come within the clear's
    // update, in the play and again in the playback.
    static constexpr long long kTally = EXTRA_LIFE_FRAMES;
    // 3. F3 in the stage-end phase: the name dialog and the ranking display, closed by OK; OK once
    //    the clear banner is in, back to the map.
    static constexpr long long kRankKey = 830 + kTally, kRankOk = 860 + kTally, kStageEndOk = 890 + kTally;
    // 4. The map (saved into the new game's slot as it comes back from the stage): cancel to the
    //    save menu; "save", down to slot 2, OK, the prompt's first choice; cancel back to the menu,
    //    down to "title", OK, the prompt's first choice.
    static constexpr long long kMapCancel = 930 + kTally, kSave = 970 + kTally, kSlot2 = 985 + kTally,
                               kSlot2Ok = 1000 + kTally, kSaveYes = 1015 + kTally, kSaveYesOk = 1030 + kTally,
                               kSlotsCancel = 1045 + kTally, kToTitle = 1075 + kTally, kToTitleOk = 1110 + kTally,
                               kToTitleYes = 1125 + kTally, kToTitleYesOk = 1140 + kTally;
    // 5. Title: down to "replay", OK; the one replay, OK; every arrow and button held through the
    //    playback but for the moment the flower's question needs a new OK press, let go at the clear.
    static constexpr long long kToReplay = 1175 + kTally, kReplayOk = 1220 + kTally, kPlayback = 1260 + kTally,
                               kHoldAll = 1300 + kTally, kQuestionLetGo = 1765 + kTally, kQuestionOk = 1768 + kTally,
                               kQuestionHoldAgain = 1775 + kTally, kPlaybackClear = 1937 + kTally,
                               kLetGoAll = kPlaybackClear + 2 + kTally;
    // The traces log a clear as its update ends, after the display's frames.
    static constexpr long long kClearLogged = kClear + kTally + 1, kPlaybackClearLogged = kPlaybackClear + kTally + 1;
    // 6. Space pauses the stage-end phase of the playback; up to "quit", OK; on the title down twice
    //    to "しゅうりょう", OK.
    static constexpr long long kPause = 1950 + 2 * kTally, kPauseUp = 1965 + 2 * kTally, kQuit = 1980 + 2 * kTally,
                               kToEnd = 2015 + 2 * kTally, kEnd = 2040 + 2 * kTally;
    // A run gone astray ends itself a little after the script's end.
    static constexpr long long kExitFrames = 2300;

    static KeyScript Keys() {
        KeyScript keys;
        keys.Press(kNewGame, KEY_OK).Press(kSlot, KEY_OK);
        keys.Hold(kWalk, VK_RIGHT_KEY, static_cast<int>(kWalkEnd - kWalk)).Hold(kJump, KEY_OK, 20);
        keys.Press(kAnswer, KEY_OK);
        keys.Press(kRankKey, VK_F3_KEY).Press(kRankOk, KEY_OK).Press(kStageEndOk, KEY_OK);
        keys.Press(kMapCancel, KEY_CANCEL).Press(kSave, KEY_OK).Press(kSlot2, VK_DOWN_KEY).Press(kSlot2Ok, KEY_OK);
        keys.Press(kSaveYes, VK_UP_KEY).Press(kSaveYesOk, KEY_OK).Press(kSlotsCancel, KEY_CANCEL);
        keys.Repeat(kToTitle, VK_DOWN_KEY, 3, 10).Press(kToTitleOk, KEY_OK);
        keys.Press(kToTitleYes, VK_UP_KEY).Press(kToTitleYesOk, KEY_OK);
        keys.Repeat(kToReplay, VK_DOWN_KEY, 4, 10).Press(kReplayOk, KEY_OK).Press(kPlayback, KEY_OK);
        for (int vk : kArrows) keys.Hold(kHoldAll, vk, static_cast<int>(kLetGoAll - kHoldAll));
        for (int vk : kButtons) {
            keys.Hold(kHoldAll, vk, static_cast<int>(kQuestionLetGo - kHoldAll));
            keys.Hold(kQuestionHoldAgain, vk, static_cast<int>(kLetGoAll - kQuestionHoldAgain));
        }
        keys.Press(kQuestionOk, KEY_OK);
        keys.Press(kPause, VK_SPACE_KEY).Press(kPauseUp, VK_UP_KEY).Press(kQuit, KEY_OK);
        keys.Repeat(kToEnd, VK_DOWN_KEY, 2, 10).Press(kEnd, KEY_OK);
        return keys;
    }
};

// The name typed into the name dialog, as the dialog gets it and as the ranking file keeps it.
const std::string kRankNameUtf8 = U8(u8"たろう");
const std::string kRankNameSjis = "たろう";

struct HashLine {
    long long frame;
    int phase;
    std::string hash;
};

std::vector<HashLine> ReadHashes(const std::string& path) {
    std::vector<HashLine> lines;
    std::istringstream in(ReadTextFile(path));
    HashLine h;
    while (in >> h.frame >> h.phase >> h.hash) lines.push_back(h);
    return lines;
}

// The play frames of one play within [from, to): the updates that began in the play phase, each
// line written after its update. The last one is the frame of the clear when it ended in the
// stage-end phase.
std::vector<HashLine> PlayFrames(const std::vector<HashLine>& lines, long long from, long long to) {
    std::vector<HashLine> frames;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].frame < from || lines[i].frame >= to) continue;
        if (lines[i - 1].phase == kPlaying.phase && lines[i - 1].frame >= from) frames.push_back(lines[i]);
    }
    return frames;
}

bool HasLine(const PlayerRun& run, const std::string& text) {
    return std::any_of(run.sounds.begin(), run.sounds.end(), [&](const auto& e) { return e.second == text; });
}

// The scene states in the order the trace went through them.
std::vector<SceneState> Sequence(const PlayerRun& run) {
    std::vector<SceneState> states;
    for (const auto& [frame, s] : run.scenes) states.push_back(s);
    return states;
}

// Whether the raw audio written by SDL's disk driver holds anything but silence.
bool AudioIsHeard(const std::string& path) {
    const std::string bytes = ReadTextFile(path);
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return c != 0; });
}

int PngCount(const std::string& folder) {
    int n = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) n += entry.path().extension() == ".png";
    return n;
}

std::vector<fs::path> FilesIn(const std::string& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) files.push_back(entry.path());
    return files;
}

std::unique_ptr<cSaveData> ReadSlot(const char* path) {
    auto progress = std::make_unique<cSaveData>();
    if (!progress->LoadFromFile(path)) return nullptr;
    return progress;
}

// A slot file holds the cleared first-world stage, its result and the total.
void ExpectClearedStage(const char* path) {
    SCOPED_TRACE(path);
    const std::unique_ptr<cSaveData> slot = ReadSlot(path);
    ASSERT_TRUE(slot);
    const int clearFlag = res::StoryMapEntry().m_nClearFlag;
    EXPECT_EQ(slot->m_vStageCleared[clearFlag], 1);
    EXPECT_EQ(slot->m_nScore, kStageScore);
    ASSERT_EQ(slot->m_vResults.size(), 1u);
    EXPECT_EQ(slot->m_vResults[0].m_nValue, kStageScore);
    EXPECT_EQ(slot->m_vResults[0].m_strName, slot->m_strResultName);
    EXPECT_EQ(slot->m_nResultTotal, kStageScore);
}

PlayerRunOptions DiskAudioOptions(const ScratchFolder& game) {
    PlayerRunOptions options;
    options.frameDumpEvery = 30;
    options.env = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", game.Path() + "/audio.raw"}};
    return options;
}

TEST(EndToEnd, StorySessionThroughTheRealPlayer) {
    using S = StorySession;
    ScratchFolder game;
    ASSERT_EQ(testsupport::WriteSampleGame(), "");
    PlayerRunOptions options = DiskAudioOptions(game);
    options.env.push_back({"PLAYER_SEED", std::to_string(kSeed)});
    options.env.push_back({"PLAYER_STATE_HASH", game.Path() + "/hash.txt"});
    options.dialogs = "dialog\ntext " + kRankNameUtf8 + "\nkey Return\n";
    const PlayerRun run = RunPlayer(game, static_cast<int>(S::kExitFrames), S::Keys(), options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SCOPED_TRACE(run.sceneText);
    SCOPED_TRACE(run.soundText);

    // The scenes and their phases, in order: the new game into the stage, its clear, the map, the
    // save menu, the title, the replay list, the playback to its clear, the pause, the title.
    const std::vector<SceneState> expected{
        kTitleFadeIn, kTitleMenu, kTitleNewGame, kTitleLeave,                           // 1.
        kMapEnter, kMapFadeIn, kMapLeave,                                                // the stage at once
        kPlayEnter, kPlayFadeIn, kPlayReady, kPlaying, kStageEnd, kPlayLeave,            // 2., 3.
        kMapEnter, kMapFadeIn, kMapCursor, kMapLeave,                                    // 4.
        kSaveEnter, kSaveFadeIn, kSaveMenu, kSaveToSlot, kSaveMenu, kSaveToTitle, kSaveLeave,
        kTitleEnter, kTitleFadeIn, kTitleMenu, kTitleLeave,                              // 5.
        kListEnter, kListFadeIn, kListSelect, kListLeave,
        kPlayEnter, kPlayFadeIn, kPlayReady, kPlaying, kStageEnd, kPaused, kPlayLeave,   // 6.
        kTitleEnter, kTitleFadeIn, kTitleMenu};
    EXPECT_EQ(Sequence(run), expected);
    EXPECT_EQ(run.scenes.front(), std::make_pair(0LL, kTitleFadeIn));
    EXPECT_TRUE(run.Reached(kStageEnd, S::kClear, S::kClearLogged));
    EXPECT_EQ(run.At(S::kClear - 1), kPlaying);
    EXPECT_TRUE(run.Reached(kStageEnd, S::kPlaybackClear, S::kPlaybackClearLogged));
    EXPECT_EQ(run.At(S::kPlaybackClear - 1), kPlaying);
    EXPECT_TRUE(run.Reached(kTitleMenu, S::kQuit, S::kToEnd));
    // OK on the title's last row chose "しゅうりょう": it sounded, and the menu led nowhere else.
    EXPECT_EQ(run.Effects(S::kEnd, S::kEnd), std::vector<int>{SE_DECIDE});
    EXPECT_EQ(run.scenes.back().second, kTitleMenu);
    EXPECT_LT(run.scenes.back().first, S::kEnd);

    // The sounds of the way: the menus' choices, the jump, the flower's question, the clear, the
    // registration, the save into slot 2; the title, map and stage music.
    EXPECT_EQ(run.Effects(S::kNewGame, S::kNewGame), std::vector<int>{SE_DECIDE});
    const int jumpSlot = res::SAMPLE_SOUND_JUMP + 17;
    const std::vector<int> jumpSounds = run.Effects(S::kJump, S::kJump + 2);
    EXPECT_NE(std::find(jumpSounds.begin(), jumpSounds.end(), jumpSlot), jumpSounds.end());
    EXPECT_EQ(run.Effects(S::kAnswer, S::kAnswer), std::vector<int>{SE_DECIDE});
    EXPECT_EQ(run.Effects(S::kClear, S::kClear), (std::vector<int>{SE_STAGE_CLEAR, SE_EXTRA_LIFE}));
    EXPECT_EQ(run.Effects(S::kRankKey, S::kRankKey), std::vector<int>{SE_RANK_ENTRY});
    EXPECT_EQ(run.Effects(S::kSaveYesOk, S::kSaveYesOk), std::vector<int>{SE_MENU_SAVED});
    EXPECT_EQ(run.Effects(S::kPlaybackClear, S::kPlaybackClear), (std::vector<int>{SE_STAGE_CLEAR, SE_EXTRA_LIFE}));
    EXPECT_EQ(run.Lines("bgm", 0, S::kNewGame),
              std::vector<std::string>{"bgm 0 " + res::SampleMusicList()[res::SAMPLE_BGM_TITLE].file});
    EXPECT_TRUE(HasLine(run, "bgm 1 " + res::SampleMusicList()[res::SAMPLE_BGM_WORLD_MAP].file));
    EXPECT_TRUE(HasLine(run, "bgm 6 " + res::SampleMusicList()[res::SAMPLE_BGM_STAGE1].file));

    // The playback reaches the clear on the same play frame as the play, through the same states:
    // the keys held meanwhile change nothing.
    const std::vector<HashLine> hashes = ReadHashes(game.Path() + "/hash.txt");
    const std::vector<HashLine> played = PlayFrames(hashes, 0, S::kReplayOk);
    const std::vector<HashLine> replayed = PlayFrames(hashes, S::kReplayOk, S::kExitFrames);
    ASSERT_FALSE(played.empty());
    ASSERT_FALSE(replayed.empty());
    EXPECT_EQ(played.back().frame, S::kClearLogged);
    EXPECT_EQ(played.back().phase, kStageEnd.phase);
    EXPECT_EQ(replayed.back().frame, S::kPlaybackClearLogged);
    EXPECT_EQ(replayed.back().phase, kStageEnd.phase);
    ASSERT_EQ(played.size(), replayed.size());
    for (size_t i = 0; i < played.size(); ++i)
        ASSERT_EQ(played[i].hash, replayed[i].hash) << "play frame " << i << " at input frames " << played[i].frame
                                                    << " and " << replayed[i].frame;
    std::set<std::string> distinct;
    for (const HashLine& h : played) distinct.insert(h.hash);
    EXPECT_GT(distinct.size(), played.size() / 2) << "the play moves";

    // Both slots hold the clear: the new game's, saved as the map came back, and slot 2.
    ExpectClearedStage("user_data\\story\\Story01.dat");
    ExpectClearedStage("user_data\\story\\Story02.dat");

    // The ranking keeps the typed name at the top of the score list.
    cRankSet ranking;
    ASSERT_EQ(ranking.LoadFromFile("user_data\\story\\meadow.rkg"), 1);
    const cRankEntry& top = ranking.m_vRankLists[0].m_vEntries[0];
    EXPECT_EQ(top.m_bValid, 1);
    EXPECT_EQ(top.m_strName, kRankNameSjis);
    EXPECT_EQ(top.m_nScore, kStageScore);

    // One replay, of the cleared play, read-only, named by its date and time and the stage's name.
    const std::vector<fs::path> replays = FilesIn(game.Path() + "/user_data/rcd7");
    ASSERT_EQ(replays.size(), 1u);
    const std::string replayName = replays[0].filename().string();
    const std::regex named("[0-9]{4}_[0-9]{4}_[0-9]{6}_" + platform::SjisToUtf8(res::SAMPLE_STORY_STAGE_TITLE) +
                           "_CLEAR_\\.rcd7_1010");
    EXPECT_TRUE(std::regex_match(replayName, named)) << replayName;
    const fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    EXPECT_EQ(fs::status(replays[0]).permissions() & writable, fs::perms::none);

    // The settings written at exit: the replay settings name the replay played last.
    EXPECT_TRUE(fs::exists(game.Path() + "/user_data/Free.dat"));
    cReplaySettings replaySettings;
    ASSERT_EQ(replaySettings.LoadFromFile("user_data\\Replay.dat"), 1);
    EXPECT_EQ(platform::SjisToUtf8(replaySettings.m_strReplayFile), replayName);

    // No error lines; frames dumped; the music and sounds reached the audio device.
    EXPECT_EQ(run.report.find("err V["), std::string::npos) << run.report;
    EXPECT_EQ(run.report.find("err L["), std::string::npos) << run.report;
    EXPECT_GT(PngCount(game.Path() + "/frames"), 0);
    EXPECT_TRUE(AudioIsHeard(game.Path() + "/audio.raw"));

    // The writer of a later version over this folder, as scripts/play runs it: the sample is made
    // anew, the saves stay, and "continue" from slot 1 comes back to the map with the stage cleared.
    const std::string slot1 = game.ReadFile("user_data/story/Story01.dat");
    const std::string rankFile = game.ReadFile("user_data/story/meadow.rkg");
    game.WriteFile(res::SAMPLE_VERSION_FILE, "1\r\n");
    game.WriteFile("bmp/Title.bmp", "an older writer's title");
    ASSERT_EQ(testsupport::WriteSampleGame(), "");
    EXPECT_NE(game.ReadFile("bmp/Title.bmp"), "an older writer's title");
    EXPECT_EQ(game.ReadFile("user_data/story/Story01.dat"), slot1);
    EXPECT_EQ(game.ReadFile("user_data/story/meadow.rkg"), rankFile);
    EXPECT_EQ(FilesIn(game.Path() + "/user_data/rcd7"), replays);

    constexpr long long kContinue = 20, kContinueOk = 30, kSlot1 = 45, kOnMap = 120;
    KeyScript keys;
    keys.Press(kContinue, VK_DOWN_KEY).Press(kContinueOk, KEY_OK).Press(kSlot1, KEY_OK);
    PlayerRunOptions again;
    again.frameDumpEvery = 0;
    const PlayerRun continued = RunPlayer(game, static_cast<int>(kOnMap), keys, again);
    ASSERT_EQ(continued.exitCode, 0) << continued.err;
    EXPECT_TRUE(continued.Reached(kTitleContinue, kContinueOk, kSlot1)) << "the cleared stage does not start again";
    EXPECT_TRUE(continued.Reached(kMapCursor, kSlot1, kOnMap)) << "the cleared stage does not start again";
    EXPECT_FALSE(continued.Reached(kPlayEnter, kSlot1, kOnMap)) << "the cleared stage does not start again";
    EXPECT_EQ(continued.report.find("err V["), std::string::npos) << continued.report;
}

// The same way onto the map with the built-in MIDI player: the map's MIDI music is played through
// it and heard, before the map starts the first world's stage.
TEST(EndToEnd, BuiltInMidiPlayerOnTheWorldMap) {
    ScratchFolder game;
    ASSERT_EQ(testsupport::WriteSampleGame(), "");
    constexpr long long kOnMap = 200;
    KeyScript keys;
    keys.Press(StorySession::kNewGame, KEY_OK).Press(StorySession::kSlot, KEY_OK);
    PlayerRunOptions options = DiskAudioOptions(game);
    options.env.push_back({"PLAYER_BUILTIN_MIDI", "1"});
    const PlayerRun run = RunPlayer(game, static_cast<int>(kOnMap), keys, options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SCOPED_TRACE(run.sceneText);
    SCOPED_TRACE(run.soundText);
    EXPECT_TRUE(run.Reached(kMapFadeIn, StorySession::kSlot, kOnMap));
    EXPECT_TRUE(run.Reached(kPlayEnter, StorySession::kSlot, kOnMap));
    EXPECT_TRUE(HasLine(run, "bgm 1 " + res::SampleMusicList()[res::SAMPLE_BGM_WORLD_MAP].file));
    EXPECT_EQ(run.report.find("err V["), std::string::npos) << run.report;
    EXPECT_TRUE(AudioIsHeard(game.Path() + "/audio.raw"));
}

}  // namespace

}  // namespace testsupport

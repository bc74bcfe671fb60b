// The whole sample game played through the real player, headless, in one story session: from the
// title through a new game and a free save slot onto the world map and into the first world's
// stage, walked and jumped. Checked by the scene and sound traces, the play-state hashes, the
// frames dumped on the way, the audio written to disk and the report log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "res/SampleProject.h"
#include "res/SampleSounds.h"
#include "res/SampleStory.h"
#include "support/ChildProcess.h"
#include "support/PlayerRun.h"
#include "support/ScratchFolder.h"

namespace {

using namespace testsupport;

const SceneState kTitleMenu{0, 1}, kTitleNewGame{0, 2}, kTitleLeave{0, 4};
const SceneState kMapFadeIn{1, 0}, kMapCursor{1, 1}, kMapPrompt{1, 2}, kMapLeave{1, 3};
const SceneState kPlayEnter{6, -1}, kPlaying{6, 2};

constexpr unsigned kSeed = 12345;

// The story session's key script, step by step. Each step starts a few frames after the scene it
// needs has settled; the frames are input frames of the script.
struct StorySession {
    // 1. Title: "new game", the first free slot; the map starts on the first world, whose stage
    //    starts at once.
    static constexpr long long kNewGame = 20, kSlot = 40;
    // 2. In the stage, once its start banner is gone: right to the gap, a jump over it while still
    //    walking right, on towards the flower and the goal.
    static constexpr long long kWalk = 245, kJump = 365, kWalkEnd = 555;
    static constexpr long long kEnd = 615;

    static KeyScript Keys() {
        KeyScript keys;
        keys.Press(kNewGame, KEY_OK).Press(kSlot, KEY_OK);
        keys.Hold(kWalk, VK_RIGHT_KEY, static_cast<int>(kWalkEnd - kWalk)).Hold(kJump, KEY_OK, 20);
        return keys;
    }
};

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

bool HasLine(const PlayerRun& run, const std::string& text) {
    return std::any_of(run.sounds.begin(), run.sounds.end(), [&](const auto& e) { return e.second == text; });
}

// Whether the raw audio written by SDL's disk driver holds anything but silence.
bool AudioIsHeard(const std::string& path) {
    const std::string bytes = ReadTextFile(path);
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return c != 0; });
}

int PngCount(const std::string& folder) {
    int n = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) n += entry.path().extension() == ".png";
    return n;
}

TEST(EndToEnd, StorySessionThroughTheRealPlayer) {
    ScratchFolder game;
    ASSERT_EQ(res::WriteSampleGame(), "");
    PlayerRunOptions options;
    options.frameDumpEvery = 30;
    options.env = {{"SDL_AUDIODRIVER", "disk"},
                   {"SDL_DISKAUDIOFILE", game.Path() + "/audio.raw"},
                   {"PLAYER_SEED", std::to_string(kSeed)},
                   {"PLAYER_STATE_HASH", game.Path() + "/hash.txt"}};
    const PlayerRun run = RunPlayer(game, static_cast<int>(StorySession::kEnd), StorySession::Keys(), options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SCOPED_TRACE(run.sceneText);
    SCOPED_TRACE(run.soundText);

    // 1. Title, new game, a slot, the map; the first world's stage starts without a prompt.
    EXPECT_EQ(run.At(StorySession::kNewGame - 1), kTitleMenu);
    EXPECT_TRUE(run.Reached(kTitleNewGame, StorySession::kNewGame, StorySession::kSlot));
    EXPECT_TRUE(run.Reached(kTitleLeave, StorySession::kSlot, StorySession::kSlot + 5));
    EXPECT_TRUE(run.Reached(kMapFadeIn, StorySession::kSlot, StorySession::kWalk));
    EXPECT_FALSE(run.Reached(kMapCursor, StorySession::kSlot, StorySession::kWalk));
    EXPECT_FALSE(run.Reached(kMapPrompt, StorySession::kSlot, StorySession::kWalk));
    EXPECT_TRUE(run.Reached(kMapLeave, StorySession::kSlot, StorySession::kWalk));
    EXPECT_TRUE(run.Reached(kPlayEnter, StorySession::kSlot, StorySession::kWalk));
    EXPECT_EQ(run.At(StorySession::kWalk), kPlaying);
    EXPECT_EQ(run.Effects(StorySession::kNewGame, StorySession::kNewGame), std::vector<int>{1});
    EXPECT_EQ(run.Effects(StorySession::kSlot, StorySession::kSlot), std::vector<int>{1});
    EXPECT_EQ(run.Effects(StorySession::kSlot + 1, StorySession::kWalk - 1), std::vector<int>{});
    EXPECT_EQ(run.Lines("bgm", 0, StorySession::kNewGame),
              std::vector<std::string>{"bgm 0 " + res::SampleMusicList()[res::SAMPLE_BGM_TITLE].file});
    EXPECT_TRUE(HasLine(run, "bgm 1 " + res::SampleMusicList()[res::SAMPLE_BGM_WORLD_MAP].file));
    EXPECT_TRUE(HasLine(run, "bgm 6 " + res::SampleMusicList()[res::SAMPLE_BGM_STAGE1].file)) << run.soundText;

    // 2. Walked and jumped: the hero's jump sound at the button, and a play frame hashed for every
    //    frame of the walk, the state changing while the hero moves.
    const int jumpSlot = res::SAMPLE_SOUND_JUMP + 17;
    const std::vector<int> jumpSounds = run.Effects(StorySession::kJump, StorySession::kJump + 2);
    EXPECT_NE(std::find(jumpSounds.begin(), jumpSounds.end(), jumpSlot), jumpSounds.end());
    const std::vector<HashLine> hashes = ReadHashes(game.Path() + "/hash.txt");
    std::vector<std::string> walking;
    for (const HashLine& h : hashes) {
        if (h.phase == kPlaying.phase && h.frame >= StorySession::kWalk && h.frame < StorySession::kWalkEnd)
            walking.push_back(h.hash);
    }
    // A hero that dies on the way leaves the play phase once its death display has run.
    long long walkEnd = StorySession::kWalkEnd;
    for (long long f = StorySession::kWalk; f < StorySession::kWalkEnd; ++f) {
        if (!(run.At(f) == kPlaying)) {
            walkEnd = f;
            break;
        }
    }
    EXPECT_GE(walking.size(), static_cast<size_t>(walkEnd - StorySession::kWalk - 2));
    EXPECT_GT(std::set<std::string>(walking.begin(), walking.end()).size(), walking.size() / 2);

    // The settings files are written at exit; the run left no error lines, frames were dumped, and
    // the music and sounds reached the audio device.
    EXPECT_TRUE(std::filesystem::exists(game.Path() + "/user_data/Replay.dat"));
    EXPECT_TRUE(std::filesystem::exists(game.Path() + "/user_data/Free.dat"));
    EXPECT_EQ(run.report.find("err V["), std::string::npos) << run.report;
    EXPECT_EQ(run.report.find("err L["), std::string::npos) << run.report;
    EXPECT_GT(PngCount(game.Path() + "/frames"), 0);
    EXPECT_TRUE(AudioIsHeard(game.Path() + "/audio.raw"));

    // Still to come as the play lands: 3. the goal, the clear, F3, the name from the dialog script
    // and the ranking; 4. the map's automatic save, the save-slot scene, slot 2, the title; 5. the
    // replay list and the playback to the same clear with the same hashes; 6. the pause menu's quit
    // and "しゅうりょう"; then the slot files, the ranking file, the replay file and the settings
    // files written at exit.
}

// The same way onto the map with the built-in MIDI player: the map's MIDI music is played through
// it and heard, before the map starts the first world's stage.
TEST(EndToEnd, BuiltInMidiPlayerOnTheWorldMap) {
    ScratchFolder game;
    ASSERT_EQ(res::WriteSampleGame(), "");
    constexpr long long kOnMap = 200;
    KeyScript keys;
    keys.Press(StorySession::kNewGame, KEY_OK).Press(StorySession::kSlot, KEY_OK);
    PlayerRunOptions options;
    options.frameDumpEvery = 30;
    options.env = {{"SDL_AUDIODRIVER", "disk"},
                   {"SDL_DISKAUDIOFILE", game.Path() + "/audio.raw"},
                   {"PLAYER_BUILTIN_MIDI", "1"}};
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

// The whole player records attempts of a stage that stops the game (a message, a question, a game
// wait) from a seeded stream of random keys, saving each attempt's replay itself; a second run plays
// every saved replay from the replay list while other random keys are pressed, and each playback has
// the play-state hashes of its attempt, frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/Input.h"
#include "records/CmdRecord.h"
#include "records/Database.h"
#include "records/DbEffect.h"
#include "records/StageData.h"
#include "res/SampleKit.h"
#include "res/SampleModal.h"
#include "res/SampleProject.h"
#include "support/PlayHarness.h"
#include "support/PlayerRun.h"
#include "support/ReplayBytes.h"
#include "support/SampleGame.h"
#include "support/ScratchFolder.h"
#include "support/TestProject.h"
#include "sysdata/SystemData.h"

// Apart from its neighbours' helpers where the tests are built in batches.
namespace player_replays_test {

using namespace testsupport;

namespace {

constexpr const char* kStage = "data\\lvd7\\timed.lvd7_1010";
constexpr int PHASE_READY = 1, PHASE_PLAY = 2, PHASE_PAUSE = 3, PHASE_STAGE_END = 4;
// The arrows (opposite ones held together included) and buttons 1-5, 7 and 8; button 6 would
// clear the stage.
const std::vector<int> kKeys = {VK_LEFT_KEY, VK_UP_KEY, VK_RIGHT_KEY, VK_DOWN_KEY, 'Z', 'X', 'C', 'V', 'A', 'D', 'F'};
const std::string kReplayIni = "Replay_On=2\r\nReplay_AutomaticSave=2\r\nReplay_AutomaticMessageProgress=0\r\n";

// From `from` on, chosen by the seed: about every sixth frame an arrow is pressed or let go, so that
// arrows stay held for a while (opposite ones together too); about every fortieth a button is
// tapped for two to six frames, so that between taps every button is up and OK can close a message.
KeyScript RandomKeys(KeyScript keys, unsigned seed, long long from, long long to) {
    constexpr size_t kArrows = 4;
    std::vector<long long> since(kKeys.size(), -1);  // an arrow held since, or a button's tap end
    unsigned x = seed;
    auto next = [&x] {
        x = x * 214013u + 2531011u;
        return (x >> 16) & 0x7FFF;
    };
    for (long long f = from; f < to; ++f) {
        if (next() % 6 == 0) {
            const size_t k = next() % kArrows;
            if (since[k] < 0) {
                since[k] = f;
            } else {
                keys.Hold(since[k], kKeys[k], static_cast<int>(f - since[k]));
                since[k] = -1;
            }
        }
        if (next() % 40 == 0) {
            const size_t k = kArrows + next() % (kKeys.size() - kArrows);
            if (since[k] > f) continue;
            const int frames = 2 + static_cast<int>(next() % 5);
            keys.Hold(f, kKeys[k], frames);
            since[k] = f + frames + 1;
        }
    }
    for (size_t k = 0; k < kArrows; ++k)
        if (since[k] >= 0) keys.Hold(since[k], kKeys[k], static_cast<int>(to - since[k]));
    return keys;
}

// The hashes of the updates that ran a play frame, one list per stretch of play between two setups.
std::vector<std::vector<std::string>> PlayFrames(const std::string& text) {
    std::vector<std::vector<std::string>> runs;
    std::istringstream in(text);
    int lastPhase = -1;
    bool open = false;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        long long frame;
        int phase;
        std::string hash;
        words >> frame >> phase >> hash;
        if (lastPhase == PHASE_PLAY && (phase == PHASE_PLAY || phase == PHASE_STAGE_END)) {
            if (!open) runs.emplace_back();
            runs.back().push_back(hash);
            open = true;
        } else if (phase == PHASE_READY) {
            open = false;
        }
        lastPhase = phase;
    }
    return runs;
}

// The lengths in updates of the pauses of a hash file, in order.
std::vector<int> Pauses(const std::string& text) {
    std::vector<int> pauses;
    std::istringstream in(text);
    int lastPhase = -1;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        long long frame;
        int phase;
        words >> frame >> phase;
        if (phase == PHASE_PAUSE && lastPhase != PHASE_PAUSE) pauses.push_back(0);
        if (phase == PHASE_PAUSE) ++pauses.back();
        lastPhase = phase;
    }
    return pauses;
}

TEST(PlayerReplays, EveryAttemptOfRandomKeysPlaysBackFromTheReplayList) {
    ScratchFolder game;
    ASSERT_EQ(testsupport::WriteSampleGame(), "");
    // The stage of the things that stop the game, with a time limit that ends each attempt.
    ASSERT_TRUE(WriteTestStage(kStage, [](cStageData& stage) {
        res::MakeSampleModalStage(stage);
        stage.m_bTimeLimit = 1;
        stage.m_nTimeLimit = 3;
    }));

    constexpr int kRecordFrames = 1800;
    game.WriteFile("System.ini", std::string("Direct3D=1\r\nWindowMode=1\r\nFreeStage=") + kStage + "\r\n" + kReplayIni +
                                     "Exit\r\n");
    PlayerRunOptions options;
    options.frameDumpEvery = 0;
    options.env = {{"PLAYER_SEED", "2027"}, {"PLAYER_STATE_HASH", game.Path() + "/recorded.txt"}};
    const PlayerRun recording = RunPlayer(game, kRecordFrames, RandomKeys({}, 31, 0, kRecordFrames), options);
    ASSERT_EQ(recording.exitCode, 0) << recording.err;
    const std::vector<std::vector<std::string>> attempts = PlayFrames(game.ReadFile("recorded.txt"));
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(game.Path() + "/user_data/rcd7")) files.push_back(e.path());
    // Every attempt but the one the run's end cut short was saved.
    ASSERT_GE(attempts.size(), 3u);
    ASSERT_EQ(files.size(), attempts.size() - 1);

    // From the title: down to "replay", OK; OK on the list's first replay. The list then plays the
    // others in turn, and starts over.
    constexpr int kPlayFrames = 2600;
    game.WriteFile("System.ini", "Direct3D=1\r\nWindowMode=1\r\n" + kReplayIni + "Exit\r\n");
    KeyScript keys;
    keys.Repeat(20, VK_DOWN_KEY, 4, 10).Press(65, KEY_OK).Press(110, KEY_OK);
    options.env = {{"PLAYER_STATE_HASH", game.Path() + "/played.txt"}};
    const PlayerRun playback = RunPlayer(game, kPlayFrames, RandomKeys(keys, 97, 130, kPlayFrames), options);
    ASSERT_EQ(playback.exitCode, 0) << playback.err;
    const std::vector<std::vector<std::string>> played = PlayFrames(game.ReadFile("played.txt"));
    // Every saved replay played to its end: the list started over after them.
    ASSERT_GT(played.size(), files.size());

    // The list's order need not be the order of play: each saved attempt is one of the playbacks.
    for (size_t i = 0; i + 1 < attempts.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_GT(attempts[i].size(), 200u);
        int closest = -1;
        for (size_t j = 0; j < files.size(); ++j) {
            const int d = FirstDifference(played[j], attempts[i]);
            if (d == -1) {
                closest = -1;
                break;
            }
            closest = std::max(closest, d);
        }
        EXPECT_EQ(closest, -1) << "the longest playback that agreed with the attempt parted at its frame " << closest;
    }
}

// The hash files of two runs: one plays the stage freely from the live keys, seeded, saving its
// replays; the other goes from the title to the replay list and plays its first replay, with the
// playback keys pressed as well.
struct HashFiles {
    std::string recorded, played;
};
void RecordAndPlayBack(const ScratchFolder& game, const char* stage, int liveFrames, const KeyScript& live,
                       int playFrames, KeyScript playback, HashFiles* out) {
    game.WriteFile("System.ini", std::string("Direct3D=1\r\nWindowMode=1\r\nFreeStage=") + stage + "\r\n" +
                                     kReplayIni + "Exit\r\n");
    PlayerRunOptions options;
    options.frameDumpEvery = 0;
    options.env = {{"PLAYER_SEED", "2027"}, {"PLAYER_STATE_HASH", game.Path() + "/recorded.txt"}};
    const PlayerRun recording = RunPlayer(game, liveFrames, live, options);
    ASSERT_EQ(recording.exitCode, 0) << recording.err;

    // From the title: down to "replay", OK; OK on the list's first replay.
    game.WriteFile("System.ini", "Direct3D=1\r\nWindowMode=1\r\n" + kReplayIni + "Exit\r\n");
    playback.Repeat(20, VK_DOWN_KEY, 4, 10).Press(65, KEY_OK).Press(110, KEY_OK);
    options.env = {{"PLAYER_STATE_HASH", game.Path() + "/played.txt"}};
    const PlayerRun played = RunPlayer(game, playFrames, playback, options);
    ASSERT_EQ(played.exitCode, 0) << played.err;
    out->recorded = game.ReadFile("recorded.txt");
    out->played = game.ReadFile("played.txt");
}

TEST(PlayerReplays, ThePauseStagePlaysBackAcrossItsLoopsClosedByOk) {
    // The sample game's own stage of the things that stop the game, under the blinking jewel its
    // carrier holds: a message and a question closed by OK long after they opened, the answer's
    // timed message, a game wait, a picture and the stage clear. The playback closes the message
    // and the question by itself after a tenth of a second.
    ScratchFolder game;
    ASSERT_EQ(testsupport::WriteSampleGame(), "");
    constexpr int KEY_SIXTH = 'S';
    KeyScript live;
    live.Press(100, KEY_FOURTH)
        .Press(300, KEY_OK)
        .Press(400, KEY_THIRD)
        .Press(480, VK_DOWN_KEY)
        .Press(560, KEY_OK)
        .Press(700, KEY_FIFTH)
        .Press(800, KEY_CANCEL)
        .Press(900, KEY_SIXTH);
    HashFiles hashes;
    ASSERT_NO_FATAL_FAILURE(RecordAndPlayBack(game, res::SAMPLE_MODAL_STAGE_FILE, 1000, live, 1100, {}, &hashes));
    const std::vector<std::vector<std::string>> attempts = PlayFrames(hashes.recorded);
    ASSERT_EQ(attempts.size(), 1u);
    ASSERT_GT(attempts[0].size(), 200u) << "play updates from the start to the stage clear";
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(game.Path() + "/user_data/rcd7"),
                            std::filesystem::directory_iterator()),
              1);
    const std::vector<std::vector<std::string>> played = PlayFrames(hashes.played);
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(FirstDifference(played[0], attempts[0]), -1);
}

// A stage entered from the one before by a clear that names it with a start place and facing for
// its hero: its replay, chosen on the replay list, whose entry clears that request, starts its hero
// there as the attempt did (the stage it keeps holds the hero as set up) and plays as it was played.
TEST(PlayerReplays, AStageEnteredWithAStartPlaceFromTheOneBeforePlaysBackFromTheReplayList) {
    ScratchFolder game;
    ASSERT_EQ(testsupport::WriteSampleGame(), "");
    KeepOnlyFirstSampleStages();
    constexpr uint8_t KIND_STAGE_CLEAR = 17;
    constexpr int32_t CLEAR_BY_PATH = 2;
    constexpr const char* kFirst = "data\\lvd7\\first.lvd7_1010";
    // The second stage: its hero two blocks right of its own place and turned about; a time limit
    // ends each attempt, and its replay is saved.
    ASSERT_TRUE(WriteTestStage("data\\lvd7\\second.lvd7_1010", [](cStageData& stage) {
        stage.m_strName = "second";
        stage.m_bTimeLimit = 1;
        stage.m_nTimeLimit = 3;
    }));
    ASSERT_TRUE(WriteTestStage(kFirst, [](cStageData& stage) {
        stage.m_strName = "first";
        stage.m_bClearDisp = 0;
        const cCharaTemplate& hero = stage.m_vPlacedChara[stage.FindHero()];
        cCmdRecord clear = TestCommand(KIND_STAGE_CLEAR, {CLEAR_BY_PATH, 0, 0, 0, 0, 1, hero.m_sPosX + 2, hero.m_sPosY,
                                                          hero.m_cDirection == 0 ? 1 : 0});
        clear.m_strText = "data\\lvd7\\second.lvd7_1010";
        AddAlwaysFlow(stage.m_vPlacedChara[stage.FindHero()], {clear});
    }));
    // From the title: down to free play, OK; OK on the stage-file list's first file, the first stage.
    KeyScript live;
    live.Repeat(20, VK_DOWN_KEY, 3, 15).Press(80, KEY_OK).Press(200, KEY_OK);
    live.Repeat(300, KEY_OK, 60, 20).Hold(340, VK_RIGHT_KEY, 60);
    game.WriteFile("System.ini", "Direct3D=1\r\nWindowMode=1\r\n" + kReplayIni + "Exit\r\n");
    PlayerRunOptions options;
    options.frameDumpEvery = 0;
    options.env = {{"PLAYER_SEED", "2027"}, {"PLAYER_STATE_HASH", game.Path() + "/recorded.txt"}};
    const PlayerRun recording = RunPlayer(game, 1500, live, options);
    ASSERT_EQ(recording.exitCode, 0) << recording.err;
    // The first stage's play, ended by its clear at once, then the second's attempts, each ended by
    // its time limit.
    const std::vector<std::vector<std::string>> attempts = PlayFrames(game.ReadFile("recorded.txt"));
    ASSERT_GE(attempts.size(), 3u) << recording.sceneText;

    // The list holds the second stage's first replay alone, the first by its name's time (a later
    // one of the same second is "second (2)"): "replay" on the title, OK on it.
    const std::string folder = game.Path() + "/user_data/rcd7";
    std::vector<std::filesystem::path> ofSecond;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        if (e.path().filename().string().find("_second.") != std::string::npos) ofSecond.push_back(e.path());
        else std::filesystem::remove(e.path());
    }
    ASSERT_FALSE(ofSecond.empty());
    std::sort(ofSecond.begin(), ofSecond.end());
    for (size_t i = 1; i < ofSecond.size(); ++i) std::filesystem::remove(ofSecond[i]);
    KeyScript chosen;
    chosen.Repeat(20, VK_DOWN_KEY, 4, 10).Press(65, KEY_OK).Press(110, KEY_OK);
    options.env = {{"PLAYER_STATE_HASH", game.Path() + "/played.txt"}};
    const PlayerRun played = RunPlayer(game, 500, chosen, options);
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const std::vector<std::vector<std::string>> playback = PlayFrames(game.ReadFile("played.txt"));
    ASSERT_FALSE(playback.empty()) << played.sceneText;
    EXPECT_EQ(FirstDifference(playback[0], attempts[1]), -1);
}

// A replay saved by a player of data version 173, written field by field: the stage body ends with
// its end marker, the record follows it, then the progress at the stage's start. Chosen on the
// replay list it plays its recorded frames to their end, and then, as the list's only replay, once
// more from its start the same way.
TEST(PlayerReplays, AVersion173ReplayPlaysBackFromTheReplayList) {
    ScratchFolder game;
    ASSERT_EQ(testsupport::WriteSampleGame(), "");
    constexpr uint32_t kVersion = 173;
    stagebytes::Stage stage;
    stage.members = stagebytes::StageDefaults();
    stage.members[1] = 30;  // width
    stage.members[4] = 20;  // height
    stage.name = "古い記録";
    // A floor of solid blocks (graphic 1) along the bottom row, the hero standing on it.
    for (int16_t x = 0; x < 30; ++x)
        stage.placed.blocks.push_back(stagebytes::BlockEntry({{5, 1}}, stagebytes::Head{"", x, 19}));
    stage.placed.charas = {stagebytes::CharaEntry(kVersion, {{13, 1}, {26, 0}}, stagebytes::Head{"主人公", 2, 18}, -1)};
    // 120 frames: right held for the first 40; the first button down for 10 from frame 50.
    const RecordFields record{kVersion, 2027, 0, {KEY_BIT_RIGHT, 0}, {0, 1, 0}, {}, {40, 80}, {50, 10, 60}};
    constexpr size_t kRecordedFrames = 120;
    SaveFile progress(kVersion);
    progress.Set("m_nLivesStart", 3).Set("m_nLives", 3);
    game.WriteFile("user_data/rcd7/old.rcd7_173", ReplayFileBytes(kVersion, stage, record, progress));

    // From the title: down to "replay", OK; OK on the list's only replay.
    game.WriteFile("System.ini", "Direct3D=1\r\nWindowMode=1\r\n" + kReplayIni + "Exit\r\n");
    KeyScript keys;
    keys.Repeat(20, VK_DOWN_KEY, 4, 10).Press(65, KEY_OK).Press(110, KEY_OK);
    PlayerRunOptions options;
    options.frameDumpEvery = 0;
    options.env = {{"PLAYER_STATE_HASH", game.Path() + "/played.txt"}};
    const PlayerRun run = RunPlayer(game, 600, keys, options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SCOPED_TRACE(run.sceneText);
    // No error box (standard error holds each box as UTF-8).
    EXPECT_EQ(run.err.find(reinterpret_cast<const char*>(u8"[エラー]")), std::string::npos) << run.err;
    const std::vector<std::vector<std::string>> played = PlayFrames(game.ReadFile("played.txt"));
    ASSERT_GE(played.size(), 2u) << "the replay played and started over";
    EXPECT_EQ(played[0].size(), kRecordedFrames);
    EXPECT_EQ(FirstDifference(played[1], played[0]), -1);
}

// A pause is not in the replay: whatever its frames show, the play must go on from where it stood.
// The stages draw something that counts: the jewel's marker over its carrier on the second stage,
// the carrier's blinking jewel on the pause stage.
struct PauseCase {
    const char* name;
    const char* stage;
    int hideWhilePaused;  // the system data's switch: the pause shows the backgrounds only
};

class PlayerReplaysAcrossPauses : public ::testing::TestWithParam<PauseCase> {};

TEST_P(PlayerReplaysAcrossPauses, TwoPausesOfDifferentLengthsPlayBackHashForHash) {
    const PauseCase& c = GetParam();
    ScratchFolder game;
    ASSERT_EQ(testsupport::WriteSampleGame(), "");
    ASSERT_TRUE(ChangeTestSystemData([&c](cSystemData& system) { system.m_bHideWhilePaused = c.hideWhilePaused; }));
    // A second's pause left by Cancel, three seconds' left by OK on "continue", walking between
    // them; a last pause quits, which saves the attempt. The playback is paused once itself, for
    // two seconds.
    KeyScript live;
    live.Hold(150, VK_RIGHT_KEY, 40)
        .Press(200, VK_SPACE_KEY)
        .Press(260, KEY_CANCEL)
        .Hold(290, VK_RIGHT_KEY, 30)
        .Press(340, VK_SPACE_KEY)
        .Press(520, KEY_OK)
        .Hold(550, VK_LEFT_KEY, 20)
        .Press(600, VK_SPACE_KEY)
        .Press(620, VK_UP_KEY)
        .Press(640, KEY_OK);
    KeyScript playback;
    playback.Press(300, VK_SPACE_KEY).Press(420, KEY_CANCEL);
    HashFiles hashes;
    ASSERT_NO_FATAL_FAILURE(RecordAndPlayBack(game, c.stage, 700, live, 900, playback, &hashes));
    const std::vector<std::vector<std::string>> attempts = PlayFrames(hashes.recorded);
    ASSERT_EQ(attempts.size(), 1u);
    ASSERT_GT(attempts[0].size(), 200u) << "play updates from the start to the quit";
    const std::vector<int> livePauses = Pauses(hashes.recorded);
    ASSERT_EQ(livePauses.size(), 3u);
    ASSERT_NE(livePauses[0], livePauses[1]);
    const std::vector<std::vector<std::string>> played = PlayFrames(hashes.played);
    ASSERT_FALSE(played.empty());
    ASSERT_EQ(Pauses(hashes.played).size(), 1u);
    EXPECT_EQ(FirstDifference(played[0], attempts[0]), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, PlayerReplaysAcrossPauses,
    ::testing::Values(PauseCase{"SecondStagePlayShown", res::SAMPLE_STAGE2_FILE, 0},
                      PauseCase{"PauseStagePlayShown", res::SAMPLE_MODAL_STAGE_FILE, 0},
                      PauseCase{"SecondStagePlayHidden", res::SAMPLE_STAGE2_FILE, 1}),
    [](const ::testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.name); });

// The most input frames in a row, before frame `before`, that ran no update of the play: a modal
// loop's.
int LongestModalLoop(const std::string& text, long long before) {
    int longest = 0;
    long long last = -1;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        long long frame = 0;
        std::istringstream(line) >> frame;
        if (frame >= before) break;
        if (last >= 0) longest = std::max(longest, static_cast<int>(frame - last - 1));
        last = frame;
    }
    return longest;
}

// The sample game with a long effect at the end of its effect list, and the pause stage whose hero
// starts it with "stop the game" on the seventh button. Its first frame lasts a tenth of a second,
// which is all the game waits; then the sparkle's cells follow for a frame each, 240 frames of no
// time that add nothing to the wait, so it runs on for four seconds after it.
constexpr const char* kEffectStage = "data\\lvd7\\effect.lvd7_1010";
constexpr int KEY_SEVENTH = 'D';
void WriteLongEffectGame() {
    constexpr int kLongEffect = 2;  // after the sample's own
    constexpr int kCells = 4, kTimelessFrames = 240;
    constexpr int KEY_BUTTON7 = 17;
    enum : int { EFFECT_NUMBER = 0, EFFECT_POSITION = 1, EFFECT_LAYER = 6, EFFECT_SCALE = 7, EFFECT_STOP = 8 };
    constexpr int32_t EFFECT_SCREEN_CENTRE = 0, EFFECT_FRONT = 1;
    ASSERT_EQ(testsupport::WriteSampleGame(), "");
    ASSERT_TRUE(ChangeTestSystemData([](cSystemData& system) { system.m_bHideWhilePaused = 0; }));
    ASSERT_TRUE(ChangeTestEffects([](CheckedVector<cDbEffect>& effects) {
        ASSERT_EQ(effects.size(), static_cast<size_t>(kLongEffect));
        cDbEffect spin;
        spin.m_strName = "ながいきらきら";
        spin.m_strFile = "bmp\\effect\\Sparkle.bmp";
        spin.m_vFrame.assign(1, cIntPairRecord(0, 1));
        for (int i = 1; i <= kTimelessFrames; ++i) spin.m_vFrame.push_back(cIntPairRecord(i % kCells, 0));
        effects.push_back(spin);
    }));
    // A stage's commands are checked against the effect list as it is saved: the game's, meanwhile.
    struct GameEffectsInPlace {
        CheckedVector<cDbEffect> saved = g_Database.m_vEffect;
        ~GameEffectsInPlace() { g_Database.m_vEffect = saved; }
    } effectsInPlace;
    ASSERT_TRUE(LoadDbList(g_Database.m_vEffect, "data\\database\\Effect.dat"));
    ASSERT_TRUE(WriteTestStage(kEffectStage, [&](cStageData& stage) {
        res::MakeSampleModalStage(stage);
        cCmdRecord effect = res::kit::Command(CMD_EFFECT, 0);
        effect.m_vParam[EFFECT_NUMBER] = kLongEffect;
        effect.m_vParam[EFFECT_POSITION] = EFFECT_SCREEN_CENTRE;
        effect.m_vParam[EFFECT_LAYER] = EFFECT_FRONT;
        effect.m_vParam[EFFECT_SCALE] = 100;
        effect.m_vParam[EFFECT_STOP] = 1;
        stage.m_vPlacedChara[0].m_vFlow.push_back(res::kit::ButtonFlow(KEY_BUTTON7, {effect}));
    }));
}

// The game waited the long effect's tenth of a second, not the sparkle's four, before `before`.
void ExpectTheLongEffectsWait(const std::string& recorded, long long before) {
    constexpr int kWaitFrames = 6, kSparkleWaitFrames = 24;
    const int waited = LongestModalLoop(recorded, before);
    ASSERT_GE(waited, kWaitFrames);
    ASSERT_LT(waited, kSparkleWaitFrames);
}

// The effect is started at 120 and its game wait is over by 130; the game is stopped at 150.
constexpr long long kLongEffectStart = 120, kGameStop = 150;

// One attempt on the long effect's stage, recorded and played back: `opener` at 150 stops the game
// (a pause, a window) until `closer` at `closed`; the play then stands for `stand` frames and quits
// from a last pause. The attempt's play frames, which its playback must have too.
void RecordTheLongEffectThroughAStop(int opener, int closer, long long closed, int stand, HashFiles* hashes,
                                     std::vector<std::string>* attempt) {
    ScratchFolder game;
    ASSERT_NO_FATAL_FAILURE(WriteLongEffectGame());
    KeyScript live;
    live.Press(kLongEffectStart, KEY_SEVENTH)
        .Press(kGameStop, opener)
        .Press(closed, closer)
        .Press(closed + stand, VK_SPACE_KEY)
        .Press(closed + stand + 20, VK_UP_KEY)
        .Press(closed + stand + 40, KEY_OK);
    ASSERT_NO_FATAL_FAILURE(
        RecordAndPlayBack(game, kEffectStage, static_cast<int>(closed) + stand + 100, live, 800, {}, hashes));
    const std::vector<std::vector<std::string>> recorded = PlayFrames(hashes->recorded);
    ASSERT_EQ(recorded.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(ExpectTheLongEffectsWait(hashes->recorded, kGameStop));
    const std::vector<std::vector<std::string>> played = PlayFrames(hashes->played);
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(FirstDifference(played[0], recorded[0]), -1) << "the playback parted from its attempt there";
    *attempt = recorded[0];
}

// The pause is not in the replay: the long effect must stand there as the rest of the play does,
// or the playback parts from the attempt, and a longer pause leaves the play somewhere else than a
// shorter one.
TEST(PlayerReplays, AnEffectThatStoppedTheGameStandsStillThroughAShownPause) {
    // Each pause is left by Cancel; the play then stands for a second.
    const int kPauseLengths[] = {30, 300};
    std::vector<std::string> attempts[2];
    std::vector<int> pauseUpdates;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(kPauseLengths[i]);
        HashFiles hashes;
        ASSERT_NO_FATAL_FAILURE(RecordTheLongEffectThroughAStop(VK_SPACE_KEY, KEY_CANCEL, kGameStop + kPauseLengths[i],
                                                                60, &hashes, &attempts[i]));
        const std::vector<int> pauses = Pauses(hashes.recorded);
        ASSERT_EQ(pauses.size(), 2u);
        pauseUpdates.push_back(pauses[0]);
    }
    ASSERT_LT(pauseUpdates[0], pauseUpdates[1]);
    EXPECT_EQ(FirstDifference(attempts[1], attempts[0]), -1) << "the longer pause's play parted there";
}

// A window that waits for OK lasts as long as the player leaves it in the attempt, and a tenth of a
// second in the playback, which closes it by itself: neither is in the replay. The long effect,
// still running when the window opens, must stand through it as through a pause, while the window's
// own frames draw. The question's answer (its first, the default) is in the replay, and so is its
// timed message, which lasts the same in both.
struct KeyWaitCase {
    const char* name;
    int key;         // the hero's button that opens the window
    int timedAfter;  // frames of a timed message that follows it at once
};

class PlayerReplaysThroughKeyWaits : public ::testing::TestWithParam<KeyWaitCase> {};

TEST_P(PlayerReplaysThroughKeyWaits, AnEffectThatStoppedTheGameStandsStillWhileAWindowWaitsForOk) {
    const KeyWaitCase& c = GetParam();
    // Each window is closed by OK; the play then stands for two seconds (the answer's message among
    // them).
    const int kWindowLengths[] = {200, 40};
    std::vector<std::string> attempts[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(kWindowLengths[i]);
        const long long closed = kGameStop + kWindowLengths[i];
        HashFiles hashes;
        ASSERT_NO_FATAL_FAILURE(RecordTheLongEffectThroughAStop(c.key, KEY_OK, closed, 120, &hashes, &attempts[i]));
        // The window stood as long as the player left it (and the answer's message after it).
        ASSERT_NEAR(LongestModalLoop(hashes.recorded, closed + 120), kWindowLengths[i] + c.timedAfter, 2);
    }
    EXPECT_EQ(FirstDifference(attempts[1], attempts[0]), -1) << "the shorter window's play parted there";
}

INSTANTIATE_TEST_SUITE_P(Windows, PlayerReplaysThroughKeyWaits,
                         ::testing::Values(KeyWaitCase{"Message", KEY_FOURTH, 0},
                                           KeyWaitCase{"Question", KEY_THIRD, res::MODAL_WAIT_TENTHS * 6}),
                         [](const ::testing::TestParamInfo<KeyWaitCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace player_replays_test

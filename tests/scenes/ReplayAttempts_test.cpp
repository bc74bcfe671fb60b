// Attempts of a stage played from the keys in this process, each attempt's replay saved by the game
// itself at its end and then played back from the replay list: every play frame of a playback has
// the state hash of the same frame of its attempt, whatever keys are held during the playback.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "PlayHarness.h"
#include "app/App.h"
#include "records/StageData.h"
#include "res/SampleDraw.h"
#include "res/SampleModal.h"
#include "res/SampleProject.h"
#include "res/SampleStory.h"
#include "scenes/Replay.h"
#include "scenes/ScenePlay.h"
#include "sysdata/OptionData.h"
#include "sysdata/SaveData.h"
#include "support/TestProject.h"

namespace {

using testsupport::Key;
using testsupport::PlayFrames;

constexpr int VK_SPACE = 0x20, VK_LEFT_ARROW = 0x25, VK_RIGHT_ARROW = 0x27, VK_DOWN_ARROW = 0x28, VK_OK = 'Z';
// The arrows and the keys of buttons 1-8.
constexpr int kPadKeys[] = {0x25, 0x26, 0x27, 0x28, 'Z', 'X', 'C', 'V', 'A', 'S', 'D', 'F'};

// Every arrow and every button held from the first poll to the last.
const std::string kEverything = [] {
    std::string s;
    for (int vk : kPadKeys) s += Key(0, true, vk);
    return s;
}();

struct Recording {
    std::vector<std::vector<std::string>> attempts;  // play-frame hashes
    std::vector<std::string> files;                  // the replay files' bytes, in the order saved
};

// Plays from the script with the lives given, chosen from a list rather than started with the stage,
// every attempt's replay saved as it ends; the attempt the run's end cuts short is written too.
Recording Record(const std::function<void(cStageData&)>& change, unsigned seed, int lives, const std::string& script,
                 int updates) {
    testsupport::PlayHarness harness;
    Recording r;
    if (!harness.Start(seed, change)) return r;
    g_bStartStage = 0;
    g_SaveData.m_nLivesStart = lives;
    g_SaveData.m_nLives = lives - 1;
    g_OptionData.m_nReplayAutoSave = 2;
    const std::string folder = harness.Folder().Path() + "/user_data/rcd7";
    std::filesystem::create_directories(folder);
    std::set<std::string> seen;
    auto collect = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (seen.insert(name).second) r.files.push_back(harness.Folder().ReadFile("user_data/rcd7/" + name));
        }
    };
    const std::vector<std::string> lines = harness.Run(updates, script, collect);
    r.attempts = PlayFrames(lines);
    if (r.files.size() < r.attempts.size() &&
        WriteReplayFile(g_CurReplay, "user_data\\rcd7\\~cut.rcd7_1010", g_StageData, g_StageSettings,
                        g_CurReplayProgress))
        collect();
    return r;
}

// The play frames of a replay played first from the replay list, while the script's keys are held.
std::vector<std::string> PlayBack(const std::function<void(cStageData&)>& change, const std::string& file,
                                  int updates, const std::string& script) {
    testsupport::PlayHarness harness;
    // A seed and lives of its own: playback must take the recorded ones.
    if (!harness.Start(1, change) || !harness.LoadReplaysForPlayback(file, file)) return {};
    const std::vector<std::vector<std::string>> runs = PlayFrames(harness.Run(updates, script));
    return runs.empty() ? std::vector<std::string>{} : runs[0];
}

// The stage clear leaves by itself: the keys held in playback could never press OK anew.
void Meadow(cStageData& stage) {
    res::MakeStoryStage(stage);
    stage.m_bAutoEnd = 1;
}

TEST(ReplayAttempts, LeftAndRightHeldTogetherPlayBackAsTheyWerePlayed) {
    // Right held for 150 play frames, left for 10 of them.
    const std::string script = Key(100, true, VK_RIGHT_ARROW) + Key(150, true, VK_LEFT_ARROW) +
                               Key(160, false, VK_LEFT_ARROW) + Key(250, false, VK_RIGHT_ARROW);
    const Recording r = Record(Meadow, 4242, 3, script, 280);
    ASSERT_EQ(r.attempts.size(), 1u);
    ASSERT_EQ(r.files.size(), 1u);
    ASSERT_GT(r.attempts[0].size(), 150u);
    EXPECT_EQ(testsupport::FirstDifference(PlayBack(Meadow, r.files[0], 280, kEverything), r.attempts[0]), -1);
}

TEST(ReplayAttempts, AnAttemptAfterAMissPlaysBackFromTheStageAsLoaded) {
    // Right held into the gap, twice: the second attempt starts with a life less, after the draw
    // of the frame in which the first one's death display ended.
    const Recording r = Record(Meadow, 4242, 5, Key(100, true, VK_RIGHT_ARROW), 560);
    ASSERT_GE(r.attempts.size(), 2u);
    ASSERT_GE(r.files.size(), 2u);
    ASSERT_GT(r.attempts[1].size(), 100u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const int updates = static_cast<int>(r.attempts[i].size()) + 100;
        EXPECT_EQ(testsupport::FirstDifference(PlayBack(Meadow, r.files[i], updates, kEverything), r.attempts[i]), -1);
    }
}

// The stage of the things that stop the game, under the drawing stage's drifting clouds.
void CloudyModal(cStageData& stage) {
    cStageData draw;
    res::MakeSampleDrawStage(draw);
    res::MakeSampleModalStage(stage);
    stage.m_vBg = draw.m_vBg;
    stage.m_bReplaySave = 1;
}

TEST(ReplayAttempts, AMessageClosedByOkPlaysBackUnderDriftingBackgrounds) {
    // Button 4 opens the message that waits for OK; OK comes some 200 polls later, while the
    // playback closes it by itself after a tenth of a second.
    constexpr int VK_BUTTON4 = 'V';
    const std::string script = Key(100, true, VK_BUTTON4) + Key(103, false, VK_BUTTON4) + Key(300, true, VK_OK) +
                               Key(303, false, VK_OK);
    const Recording r = Record(CloudyModal, 4242, 3, script, 200);
    ASSERT_EQ(r.attempts.size(), 1u);
    ASSERT_EQ(r.files.size(), 1u);
    ASSERT_GT(r.attempts[0].size(), 50u);
    EXPECT_EQ(testsupport::FirstDifference(PlayBack(CloudyModal, r.files[0], 250, ""), r.attempts[0]), -1);
}

TEST(ReplayAttempts, AnAttemptUnderDriftingBackgroundsPlaysBackWhateverBannersTheStageShows) {
    // The backgrounds drift while the start banners show: however many the stage shows, the
    // playback starts its play frames with the clouds where the attempt had them.
    struct Case {
        int32_t stageNumber, startText;
    };
    const Case kCases[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.stageNumber) + " " + std::to_string(c.startText));
        const auto stage = [&](cStageData& s) {
            CloudyModal(s);
            s.m_bStartDisp1 = c.stageNumber;
            s.m_bStartDisp2 = c.startText;
        };
        const Recording r = Record(stage, 4242, 3, Key(100, true, VK_RIGHT_ARROW), 200);
        ASSERT_EQ(r.files.size(), 1u);
        ASSERT_GT(r.attempts.at(0).size(), 20u);
        EXPECT_EQ(testsupport::FirstDifference(PlayBack(stage, r.files[0], 250, ""), r.attempts[0]), -1);
    }
}

// Stages whose draws count something of their own: the drawing stage's clouds drift and its
// characters run their effects on every draw; the second stage's jewel carrier blinks its marker.
void DrawingStage(cStageData& stage) {
    res::MakeSampleDrawStage(stage);
    stage.m_bReplaySave = 1;
}

void CarrierStage(cStageData& stage) {
    res::MakeSampleStage2(stage);
    stage.m_bReplaySave = 1;
}

// OK, the jump, pressed every period polls from poll from until poll to.
std::string Jumps(int from, int to, int period) {
    std::string s;
    for (int t = from; t < to; t += period) s += Key(t, true, VK_OK) + Key(t + 10, false, VK_OK);
    return s;
}

// Retry: right held, the pause menu's retry some 200 polls in, then right with jumps. Miss: a time
// limit of four seconds ends each attempt while right is held with jumps. The attempts after the
// first start from a setup in play, with no fade-in; every playback starts with one. Each case is a
// test of its own: one records and plays back several attempts, which takes a while under the
// sanitizers.
struct DrawsCountCase {
    const char* name;
    void (*stage)(cStageData&);
    bool miss;
};

class ReplayAttemptsWhereDrawsCount : public ::testing::TestWithParam<DrawsCountCase> {};

TEST_P(ReplayAttemptsWhereDrawsCount, AnAttemptAfterARetryOrAMissPlaysBackHashForHash) {
    const std::string retry = Key(0, true, VK_RIGHT_ARROW) + Key(200, true, VK_SPACE) + Key(204, false, VK_SPACE) +
                              Key(215, true, VK_DOWN_ARROW) + Key(219, false, VK_DOWN_ARROW) + Key(230, true, VK_OK) +
                              Key(234, false, VK_OK) + Jumps(260, 560, 40);
    const std::string timeOut = Key(0, true, VK_RIGHT_ARROW) + Jumps(20, 900, 40);
    const DrawsCountCase& c = GetParam();
    const auto stage = [&](cStageData& s) {
        c.stage(s);
        if (c.miss) s.m_nTimeLimit = 4;
    };
    const Recording r = c.miss ? Record(stage, 4242, 9, timeOut, 900) : Record(stage, 4242, 9, retry, 560);
    ASSERT_GE(r.attempts.size(), 2u);
    ASSERT_EQ(r.files.size(), r.attempts.size());
    ASSERT_GT(r.attempts[1].size(), 100u);
    for (size_t i = 0; i < r.attempts.size(); ++i) {
        SCOPED_TRACE(i);
        const int updates = static_cast<int>(r.attempts[i].size()) + 250;
        EXPECT_EQ(testsupport::FirstDifference(PlayBack(stage, r.files[i], updates, kEverything), r.attempts[i]), -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, ReplayAttemptsWhereDrawsCount,
                         ::testing::Values(DrawsCountCase{"DrawingStageRetry", DrawingStage, false},
                                           DrawsCountCase{"DrawingStageMiss", DrawingStage, true},
                                           DrawsCountCase{"CarrierStageRetry", CarrierStage, false},
                                           DrawsCountCase{"CarrierStageMiss", CarrierStage, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Button 4 of the hero (the first placed character) stops the game with a command of the kind:
// parameters by number, the rest 0.
constexpr uint8_t KIND_GAME_WAIT = 18, KIND_MESSAGE = 19, KIND_PICTURE = 32;
void GiveButton4(cStageData& stage, uint8_t kind, std::initializer_list<std::pair<int, int32_t>> params) {
    testsupport::GiveHeroButton4Command(stage, kind, {});
    cCmdRecord& cmd = stage.m_vPlacedChara[0].m_vFlow.back().m_vCmd[0];
    for (const auto& [index, value] : params) cmd.m_vParam[static_cast<size_t>(index)] = value;
    if (kind == KIND_MESSAGE) cmd.m_strText = "ボタンを押してね";
}

// A framed message above the hero that stops the game until OK; a picture of the common palette
// at the screen's centre that stops it until OK; a game wait of a second.
void MessageUntilOk(cStageData& s) { GiveButton4(s, KIND_MESSAGE, {{0, 4}, {7, 10}, {8, 1}, {14, 1}}); }
void PictureUntilOk(cStageData& s) { GiveButton4(s, KIND_PICTURE, {{0, 1}, {7, 100}, {14, 1}}); }
void GameWait(cStageData& s) { GiveButton4(s, KIND_GAME_WAIT, {{0, 10}}); }

// Stages whose draws count something, with a command on button 4 that stops the game: the jewel
// carrier's marker and the drawing stage's ghost, a character without a graphic. OK closes what waits for it some 200 polls after button 4; the playback closes it by
// itself after a tenth of a second, or waits the same second.
struct ModalCase {
    const char* name;
    void (*stage)(cStageData&);
    void (*command)(cStageData&);
};

void PrintTo(const ModalCase& c, std::ostream* out) { *out << c.name; }

class ReplayAttemptsAcrossAModalLoop : public ::testing::TestWithParam<ModalCase> {};

TEST_P(ReplayAttemptsAcrossAModalLoop, PlayBackHashForHash) {
    constexpr int VK_BUTTON4 = 'V';
    const std::string script = Key(100, true, VK_BUTTON4) + Key(103, false, VK_BUTTON4) + Key(300, true, VK_OK) +
                               Key(303, false, VK_OK) + Key(320, true, VK_RIGHT_ARROW);
    const ModalCase& c = GetParam();
    const auto stage = [&](cStageData& s) {
        c.stage(s);
        c.command(s);
    };
    const Recording r = Record(stage, 4242, 3, script, 450);
    ASSERT_EQ(r.attempts.size(), 1u);
    ASSERT_EQ(r.files.size(), 1u);
    ASSERT_GT(r.attempts[0].size(), 150u) << "play frames after the stop";
    EXPECT_EQ(testsupport::FirstDifference(PlayBack(stage, r.files[0], 500, ""), r.attempts[0]), -1);
}

INSTANTIATE_TEST_SUITE_P(Stages, ReplayAttemptsAcrossAModalLoop,
                         ::testing::Values(ModalCase{"CarrierStageMessage", CarrierStage, MessageUntilOk},
                                           ModalCase{"CarrierStagePicture", CarrierStage, PictureUntilOk},
                                           ModalCase{"CarrierStageGameWait", CarrierStage, GameWait},
                                           ModalCase{"DrawingStageMessage", DrawingStage, MessageUntilOk}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReplayAttempts, AModalLoopLeavesWhatDrawsCountWhereItWas) {
    // The jewel carrier's marker counts the draws of the play updates only: the update that runs
    // a message until OK or a game wait moves it by one, however many still frames the loop drew.
    constexpr int kMarkerCycle = 96;
    for (void (*command)(cStageData&) : {MessageUntilOk, GameWait}) {
        const auto stage = [&](cStageData& s) {
            CarrierStage(s);
            command(s);
        };
        testsupport::PlayHarness harness;
        ASSERT_TRUE(harness.Start(4242, stage));
        constexpr int VK_BUTTON4 = 'V';
        int lastDrawn = 0, lastCount = -1, loopUpdates = 0;
        harness.Run(250, Key(100, true, VK_BUTTON4) + Key(103, false, VK_BUTTON4) + Key(180, true, VK_OK) +
                             Key(183, false, VK_OK),
                    [&] {
                        const cScenePlay& play = *g_pScenePlay;
                        const cStageChara* carrier = nullptr;
                        for (const auto& ch : play.m_Charas)
                            if (ch->m_DropItem.m_bCarried) carrier = ch.get();
                        ASSERT_NE(carrier, nullptr);
                        const int drawn = play.m_nFramesDrawn - lastDrawn;
                        lastDrawn = play.m_nFramesDrawn;
                        if (play.m_nPhase == PLAY_PHASE_PLAY && lastCount >= 0) {
                            if (drawn > 1) ++loopUpdates;
                            EXPECT_EQ(carrier->m_nMarkerCount, (lastCount + 1) % kMarkerCycle) << drawn << " drawn";
                        }
                        lastCount = play.m_nPhase == PLAY_PHASE_PLAY ? carrier->m_nMarkerCount : -1;
                    });
        EXPECT_EQ(loopUpdates, 1);
    }
}

TEST(ReplayAttempts, TheFadeInLeavesWhatDrawsCountWhereSetupPutIt) {
    // The jewel carrier's marker under the drawing stage's clouds, which drift a dot a draw across
    // their 320-dot picture: through the fade-in both stay as set up, then each ready frame's draw
    // moves both by one.
    constexpr int kCloudLayer = 1, kCloudWidth = 320;
    const auto stage = [](cStageData& s) {
        cStageData draw;
        res::MakeSampleDrawStage(draw);
        CarrierStage(s);
        s.m_vBg = draw.m_vBg;
    };
    testsupport::PlayHarness harness;
    ASSERT_TRUE(harness.Start(4242, stage));
    int lastPhase = -1, fadeDraws = 0, readyDraws = 0;
    harness.Run(60, "", [&] {
        if (lastPhase > PLAY_PHASE_READY) return;
        const cScenePlay& play = *g_pScenePlay;
        if (lastPhase == PLAY_PHASE_FADE_IN) ++fadeDraws;
        if (lastPhase == PLAY_PHASE_READY) ++readyDraws;
        lastPhase = play.m_nPhase;
        const cStageChara* carrier = nullptr;
        for (const auto& c : play.m_Charas)
            if (c->m_DropItem.m_bCarried) carrier = c.get();
        ASSERT_NE(carrier, nullptr);
        SCOPED_TRACE(std::to_string(fadeDraws) + " " + std::to_string(readyDraws));
        EXPECT_EQ(g_StageData.m_vBg[kCloudLayer].m_dRunScroll[0], readyDraws ? kCloudWidth - readyDraws : 0.0);
        EXPECT_EQ(carrier->m_nMarkerCount, readyDraws);
    });
    EXPECT_GE(fadeDraws, 2);
    EXPECT_GT(readyDraws, 20);
}

}  // namespace

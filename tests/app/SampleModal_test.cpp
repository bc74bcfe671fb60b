// The sample stage of the things that stop the game, played from one key script: a message that
// waits for OK, a two-way question, a game wait, a picture shown with a wait and the stage clear's
// extra lives; in this process without pacing (with its sound requests) and as the whole player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/App.h"
#include "app/AppWindow.h"
#include "platform/Keyboard.h"
#include "records/StageData.h"
#include "res/SampleModal.h"
#include "scenes/EffectInst.h"
#include "scenes/MessageWindow.h"
#include "scenes/ScenePlay.h"
#include "support/ChildProcess.h"
#include "support/PlayHarness.h"
#include "support/PlayerRun.h"
#include "support/SampleGame.h"
#include "sysdata/SaveData.h"

// Apart from its neighbours' helpers where the tests are built in batches.
namespace sample_modal_test {

using testsupport::BuildDir;
using testsupport::ChildProcess;
using testsupport::KeyScript;
using testsupport::ReadTextFile;
using testsupport::TempFolder;
using testsupport::WriteTextFile;

namespace {

constexpr unsigned kSeed = 17;
constexpr int VK_DOWN_ARROW = 40;
constexpr int KEY_SIXTH = 'S';
constexpr int SE_CURSOR_MOVED = 0, SE_DECIDED = 1, SE_MESSAGE_OPENED = 12, SE_MESSAGE_CLOSED = 13,
              SE_EXTRA_LIFE = 16;

// Input frames of the script. Every poll counts, the loops' too, so a loop that opens at frame f
// reads frame f + 1 + k on its frame k.
constexpr int kMessageOpen = 20;      // button 4
constexpr int kEarlyOk = 30;          // a new press while the message ignores input
constexpr int kMessageOk = 45;        // a new press after its twenty frames: closes it
constexpr int kHeldOkDown = 100;      // OK held from before the second message opens ...
constexpr int kSecondOpen = 105;
constexpr int kHeldOkUp = 150;        // ... until long after its twenty frames
constexpr int kSecondOk = 160;
constexpr int kQuestionOpen = 200;    // button 3
constexpr int kQuestionDown = 230;
constexpr int kQuestionOk = 240;
constexpr int kGameWait = 400;        // button 5
constexpr int kPicture = 500;         // button 2
constexpr int kScorePoke = 590;       // the in-process run gives the stage a score and finite lives
constexpr int kClear = 600;           // button 6
constexpr int kFrames = 800;

KeyScript Script() {
    KeyScript keys;
    keys.Press(kMessageOpen, testsupport::KEY_FOURTH)
        .Press(kEarlyOk, testsupport::KEY_OK)
        .Press(kMessageOk, testsupport::KEY_OK)
        .Hold(kHeldOkDown, testsupport::KEY_OK, kHeldOkUp - kHeldOkDown)
        .Press(kSecondOpen, testsupport::KEY_FOURTH)
        .Press(kSecondOk, testsupport::KEY_OK)
        .Press(kQuestionOpen, testsupport::KEY_THIRD)
        .Press(kQuestionDown, VK_DOWN_ARROW)
        .Press(kQuestionOk, testsupport::KEY_OK)
        .Press(kGameWait, testsupport::KEY_FIFTH)
        .Press(kPicture, testsupport::KEY_CANCEL);
    return keys;
}

// The input frame of each play update, read from its hash line ("FRAME PHASE HASH").
std::vector<long long> UpdateFrames(const std::vector<std::string>& hashes) {
    std::vector<long long> frames;
    for (const std::string& line : hashes) frames.push_back(std::atoll(line.c_str()));
    return frames;
}

// The input frame at which the play update before frame f ended (the last one below f).
long long UpdateBefore(const std::vector<long long>& frames, long long f) {
    long long last = -1;
    for (long long u : frames)
        if (u < f) last = u;
    return last;
}

// The first play update at or after f.
long long UpdateFrom(const std::vector<long long>& frames, long long f) {
    for (long long u : frames)
        if (u >= f) return u;
    return -1;
}

using Sounds = std::vector<std::pair<long long, int>>;

std::vector<int> EffectsIn(const Sounds& sounds, long long from, long long to) {
    std::vector<int> out;
    for (const auto& [frame, se] : sounds)
        if (frame >= from && frame <= to) out.push_back(se);
    return out;
}

// What both runs show: each loop ran for its frames within one play update and closed on the
// frame it should.
void ExpectTheLoops(const std::vector<long long>& frames) {
    SCOPED_TRACE("the loops");
    // The first message ignores the early press and closes on the later one, in the update that opened it.
    EXPECT_EQ(UpdateFrom(frames, kMessageOpen + 2), kMessageOk);
    EXPECT_LE(UpdateBefore(frames, kMessageOk), kMessageOpen + 1);
    // The second stays open while the OK held from before it is held, and closes on the new press.
    EXPECT_EQ(UpdateFrom(frames, kSecondOpen + 2), kSecondOk);
    EXPECT_LE(UpdateBefore(frames, kSecondOk), kSecondOpen + 1);
    // The question closes on OK; the answer's timed message then shows a second in the same update.
    EXPECT_EQ(UpdateFrom(frames, kQuestionOpen + 2), kQuestionOk + 61)
        << "the answer's message: 60 frames and the poll that ends it";
    // A game wait of a second and a picture of a second: 60 frames each, between the poll of the
    // update that starts them and the poll that ends them.
    for (int start : {kGameWait, kPicture})
        EXPECT_EQ(UpdateFrom(frames, start + 1) - UpdateBefore(frames, start + 1), 62) << start;
}

struct HarnessPlay {
    std::vector<std::string> hashes;
    Sounds sounds;
    std::vector<std::pair<long long, int>> drawn;  // input frame after each update, frames drawn in it
    int answer = 0, livesAfterClear = -1;
    // After the picture's wait: the pictures and their surfaces left, and whether the one shown
    // before it is the one left, as it was.
    int picturesAfterWait = -1, surfacesAfterWait = -1;
    bool earlierPictureKept = false;
    // After a timed message whose reference character is gone: the windows left, and whether the
    // one opened before it is the one left.
    int windowsAfterLostMessage = -1;
    bool earlierWindowKept = false;
};

constexpr int kRemovalChecks = 430;  // the in-process run's own picture and windows, after the game wait

HarnessPlay PlayInProcess(bool pokeScore) {
    HarnessPlay out;
    testsupport::PlayHarness harness;
    if (!harness.Start(kSeed, [](cStageData& s) { res::MakeSampleModalStage(s); })) {
        ADD_FAILURE() << "the harness did not start";
        return out;
    }
    testsupport::TestPlayScope testPlay;
    KeyScript keys = Script();
    if (pokeScore) keys.Press(kClear, KEY_SIXTH);
    size_t seen = 0;
    int last = 0;
    bool poked = false;
    const cPictureInst* earlier = nullptr;
    int seenExtraLife = -1;
    out.hashes = harness.Run(kFrames, keys.Text(), [&] {
        const long long frame = platform::InputScriptFrame();
        for (; seen < harness.m_Requests.size(); ++seen)
            if (harness.m_Requests[seen].nMessage == WM_USER_PLAY_SE)
                out.sounds.push_back({frame, static_cast<int>(harness.m_Requests[seen].nParam)});
        cScenePlay* play = g_pScenePlay;
        if (!play) return;
        out.drawn.push_back({frame, play->m_nFramesDrawn - last});
        last = play->m_nFramesDrawn;
        out.answer = play->m_StageVars[res::MODAL_ANSWER_VAR];
        if (pokeScore && !earlier && frame >= kRemovalChecks) {
            // A picture and a window that stay, then a message that stops the game for 30 frames
            // but ends on its first frame: its reference character is not there.
            play->ShowPicture(cPictureInst(res::MODAL_PICTURE, 0, 0, 40, 40, 0, 0, 0, 0, 0, 0, 100, 0, 100, 0, 0,
                                           0, 0, 0, 0, 0, 0));
            earlier = &play->m_lstPictures.back();
            cMessageArgs stay;
            stay.m_strText = "STAY";
            stay.m_nDisplayMode = MESSAGE_UNTIL_STAGE_END;
            play->m_MessageWindows.push_back(std::make_unique<cMessageWindow>(stay));
            const cMessageWindow* stayWindow = play->m_MessageWindows.back().get();
            cMessageArgs lost;
            lost.m_strText = "LOST";
            lost.m_nPosMode = 1;
            lost.m_nCharaId = 9999;
            lost.m_nDisplayMode = MESSAGE_FOR_TIME;
            lost.m_nDisplayTime = 30;
            lost.m_bStopsGame = lost.m_bModal = 1;
            lost.m_nModalFrames = 30;
            ShowMessageWindow(lost, -1, nullptr);
            out.windowsAfterLostMessage = static_cast<int>(play->m_MessageWindows.size());
            out.earlierWindowKept = out.windowsAfterLostMessage == 1 && play->m_MessageWindows.front().get() == stayWindow;
        }
        if (frame > kPicture && out.picturesAfterWait < 0) {
            out.picturesAfterWait = static_cast<int>(play->m_lstPictures.size());
            out.surfacesAfterWait = static_cast<int>(g_lstPictureSurfaces.size());
            out.earlierPictureKept = earlier && out.picturesAfterWait == 1 && &play->m_lstPictures.front() == earlier &&
                                     earlier->m_nX == 40 && earlier->m_nNumber == res::MODAL_PICTURE;
        }
        if (pokeScore && !poked && frame >= kScorePoke) {
            // A stage started by its file has unlimited lives, and the play adds defeats to the
            // total: the stage's own score is set here, two thresholds of 300 above the total.
            poked = true;
            g_SaveData.m_nLives = 98;
            g_SaveData.m_nStageScore = 650;
        }
        if (seenExtraLife < 0 && std::count(out.sounds.begin(), out.sounds.end(), std::pair{frame, SE_EXTRA_LIFE})) {
            seenExtraLife = static_cast<int>(frame);
            out.livesAfterClear = g_SaveData.m_nLives;
        }
    });
    return out;
}

TEST(SampleModal, TheLoopsOfTheStageRunInTheirPlayUpdatesWithTheirSounds) {
    const HarnessPlay run = PlayInProcess(true);
    ASSERT_GT(run.hashes.size(), 400u);
    const std::vector<long long> frames = UpdateFrames(run.hashes);
    ExpectTheLoops(frames);
    // The sounds each update asked of the window: the messages' opening and closing, the question's
    // opening and decision (its cursor sound plays at once, without a request), nothing for the
    // timed waits.
    EXPECT_EQ(EffectsIn(run.sounds, kMessageOk, kMessageOk), (std::vector<int>{SE_MESSAGE_OPENED, SE_MESSAGE_CLOSED}));
    EXPECT_EQ(EffectsIn(run.sounds, kSecondOk, kSecondOk), (std::vector<int>{SE_MESSAGE_OPENED, SE_MESSAGE_CLOSED}));
    EXPECT_EQ(EffectsIn(run.sounds, kQuestionOk + 61, kQuestionOk + 61),
              (std::vector<int>{SE_MESSAGE_OPENED, SE_DECIDED}));
    EXPECT_EQ(EffectsIn(run.sounds, kQuestionOk + 62, kClear), std::vector<int>{});
    EXPECT_EQ(run.answer, res::MODAL_ANSWER_SECOND) << "the second item's value, through the flow's A";
    // The loops' own window and picture went, once each, and nothing else.
    EXPECT_EQ(run.windowsAfterLostMessage, 1);
    EXPECT_TRUE(run.earlierWindowKept);
    EXPECT_EQ(run.picturesAfterWait, 1) << "the picture went with its wait";
    EXPECT_EQ(run.surfacesAfterWait, 1);
    EXPECT_TRUE(run.earlierPictureKept);
    for (const auto& [frame, drawn] : run.drawn) {
        if (frame == UpdateFrom(frames, kGameWait + 1)) {
            EXPECT_EQ(drawn, 61) << "the wait's 60 and the update's own";
        }
        if (frame == UpdateFrom(frames, kPicture + 1)) {
            EXPECT_EQ(drawn, 61) << "the picture's 60 and the update's own";
        }
    }
    // The stage clear's tally crosses 300 and 600: two displays of 30 frames in one update, two
    // sounds, and the lives stop at 99.
    const auto extra = std::find_if(run.sounds.begin(), run.sounds.end(),
                                    [](const auto& s) { return s.second == SE_EXTRA_LIFE; });
    ASSERT_NE(extra, run.sounds.end());
    const long long clear = extra->first;
    EXPECT_GT(clear, kClear);
    EXPECT_EQ(std::count(run.sounds.begin(), run.sounds.end(), std::pair<long long, int>{clear, SE_EXTRA_LIFE}), 2);
    EXPECT_EQ(std::count_if(run.sounds.begin(), run.sounds.end(), [](const auto& s) { return s.second == SE_EXTRA_LIFE; }),
              2);
    for (const auto& [frame, drawn] : run.drawn) {
        if (frame == clear) {
            EXPECT_EQ(drawn, 60) << "two displays of 30 frames";
        }
    }
    EXPECT_EQ(run.livesAfterClear, 99);
}

TEST(SampleModal, TheWholePlayerPlaysTheStageAsThisProcessDoes) {
    const HarnessPlay inProcess = PlayInProcess(false);
    ASSERT_GT(inProcess.hashes.size(), 400u);

    TempFolder game;
    ASSERT_EQ(testsupport::MakeSampleGame(game.Path()), "");
    WriteTextFile(game / "System.ini", "Direct3D=1\r\nWindowMode=1\r\nExit\r\n");
    WriteTextFile(game / "input.txt", Script().Text());
    std::string out;
    EXPECT_EQ(testsupport::RunPlayerToItsEnd({"--game-dir", game.Path(), res::SAMPLE_MODAL_STAGE_FILE},
                                             {{"SDL_VIDEODRIVER", "dummy"},
                                              {"SDL_AUDIODRIVER", "dummy"},
                                              {"PLAYER_UNPACED", "1"},
                                              {"PLAYER_INPUT_SCRIPT", game / "input.txt"},
                                              {"PLAYER_SEED", std::to_string(kSeed)},
                                              {"PLAYER_STATE_HASH", game / "hash.txt"},
                                              {"PLAYER_SOUND_TRACE", game / "sounds.txt"}},
                                             kFrames, game / "stderr.txt", &out),
              0)
        << ReadTextFile(game / "stderr.txt");
    EXPECT_EQ(out, "testplay start 1\ntestplay end 1\n");

    std::vector<std::string> hashes;
    std::istringstream hashText(ReadTextFile(game / "hash.txt"));
    for (std::string line; std::getline(hashText, line);) hashes.push_back(line);
    Sounds sounds;
    std::istringstream soundText(ReadTextFile(game / "sounds.txt"));
    for (std::string line; std::getline(soundText, line);) {
        std::istringstream words(line);
        long long frame = 0;
        std::string kind;
        int se = 0;
        if (words >> frame >> kind >> se && kind == "se") sounds.push_back({frame, se});
    }
    ExpectTheLoops(UpdateFrames(hashes));
    // The sound trace gives each sound its own frame.
    EXPECT_EQ(EffectsIn(sounds, kMessageOpen, kMessageOk), (std::vector<int>{SE_MESSAGE_OPENED, SE_MESSAGE_CLOSED}));
    EXPECT_EQ(EffectsIn(sounds, kMessageOk, kMessageOk), std::vector<int>{SE_MESSAGE_CLOSED});
    EXPECT_EQ(EffectsIn(sounds, kSecondOpen + 2, kSecondOk - 1), std::vector<int>{});
    EXPECT_EQ(EffectsIn(sounds, kSecondOk, kSecondOk), std::vector<int>{SE_MESSAGE_CLOSED});
    EXPECT_EQ(EffectsIn(sounds, kQuestionOpen, kQuestionOk),
              (std::vector<int>{SE_MESSAGE_OPENED, SE_CURSOR_MOVED, SE_DECIDED}));
    EXPECT_EQ(EffectsIn(sounds, kQuestionDown, kQuestionDown), std::vector<int>{SE_CURSOR_MOVED});
    EXPECT_EQ(EffectsIn(sounds, kQuestionOk, kQuestionOk), std::vector<int>{SE_DECIDED});
    EXPECT_EQ(EffectsIn(sounds, kQuestionOk + 1, kFrames), std::vector<int>{});
    // The same seed and keys give the same play, the answer kept included.
    const size_t common = std::min(hashes.size(), inProcess.hashes.size());
    ASSERT_GT(common, 400u);
    EXPECT_EQ(testsupport::FirstDifference(std::vector<std::string>(hashes.begin(), hashes.begin() + common),
                                           std::vector<std::string>(inProcess.hashes.begin(),
                                                                    inProcess.hashes.begin() + common)),
              -1);
}

}  // namespace

}  // namespace sample_modal_test

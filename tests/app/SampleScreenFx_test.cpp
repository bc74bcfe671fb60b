// The sample stage of screen effects played by the whole player headless on every back-end, its
// frames dumped and read back: the picture pushed out to the right, the turn, the blink that hides
// the stage behind its backgrounds, frame by frame. And the same stage in this process on
// DirectDraw, whose display is lost while its message shows: after the restore the window shows
// its text again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/Display.h"
#include "gfx/Fill.h"
#include "records/Database.h"
#include "records/StageData.h"
#include "res/PixelArt.h"
#include "res/SampleBitmaps.h"
#include "res/SampleScreenFx.h"
#include "res/SampleStory.h"
#include "scenes/Scene.h"
#include "scenes/ScenePlay.h"
#include "support/ChildProcess.h"
#include "support/GoldenImage.h"
#include "support/PlayHarness.h"
#include "support/PlayerRun.h"
#include "support/SampleGame.h"

// Apart from its neighbours' helpers where the tests are built in batches.
namespace sample_screen_fx_test {

using testsupport::BuildDir;
using testsupport::ChildProcess;
using testsupport::Picture;
using testsupport::ReadPng;
using testsupport::ReadTextFile;
using testsupport::TempFolder;
using testsupport::WriteTextFile;

namespace {

constexpr int kFrames = 240;
constexpr uint8_t kScreenEffectKind = 31;
// A row through the sky, and a dot of the ground's bottom row left of the hero.
constexpr int kSkyRow = 250;
constexpr int kGroundX = 10, kGroundY = 465;

uint32_t PaletteColour(int index) { return 0xFF000000u | res::SamplePalette()[static_cast<size_t>(index)]; }

// With a frame dump the frame step waits until the window thread has shown (and dumped) each
// frame, so every back-end gives every frame.
struct DisplayCase {
    const char* name;
    const char* ini;
};

class SampleScreenFxPlayer : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(SampleScreenFxPlayer, MoveTurnAndBlinkThroughTheFrameDump) {
    TempFolder game;
    ASSERT_EQ(testsupport::MakeSampleGame(game.Path()), "");
    WriteTextFile(game / "System.ini", std::string(GetParam().ini) + "Exit\r\n");
    // PLAYER_SCREENFX_DUMP keeps the frames for a look.
    const char* keep = std::getenv("PLAYER_SCREENFX_DUMP");
    const std::string frames = keep ? std::string(keep) + "/" + GetParam().name : game / "frames";
    std::filesystem::remove_all(frames);
    std::string out;
    ASSERT_EQ(testsupport::RunPlayerToItsEnd({"--game-dir", game.Path(), res::SAMPLE_SCREENFX_STAGE_FILE},
                                             {{"SDL_VIDEODRIVER", "dummy"},
                                              {"SDL_AUDIODRIVER", "dummy"},
                                              {"PLAYER_FRAME_DUMP", frames},
                                              {"PLAYER_FRAME_DUMP_EVERY", "1"}},
                                             kFrames, game / "stderr.txt", &out),
              0)
        << ReadTextFile(game / "stderr.txt");
    EXPECT_EQ(out.rfind("testplay start 1\n", 0), 0u) << out;

    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(frames)) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    // Every frame of the run, however busy the machine (a palette change alone adds one more).
    ASSERT_GE(names.size(), static_cast<size_t>(kFrames));

    const uint32_t behind = PaletteColour(16);
    const uint32_t sky = PaletteColour(res::art::Rgb(2, 4, 5));
    const uint32_t hills = PaletteColour(res::art::Rgb(1, 3, 1));
    struct Seen {
        int moved;   // the move: where the picture, pushed right, begins (0 when not moved)
        bool turned; // corners uncovered around a screen that still shows at its centre
        bool hidden; // the blink: the ground hidden behind the backgrounds' hills
    };
    std::vector<Seen> seen;
    for (const std::string& name : names) {
        const Picture p = ReadPng(name);
        ASSERT_EQ(p.nWidth, 640) << name;
        int x = 0;
        while (x < p.nWidth && p.At(x, kSkyRow) == behind) ++x;
        const bool corner = p.At(2, 30) == behind || p.At(637, 30) == behind || p.At(2, 440) == behind ||
                            p.At(637, 440) == behind;
        seen.push_back({x > 0 && x < p.nWidth && p.At(x, kSkyRow) == sky ? x : 0,
                        corner && p.At(320, 240) != behind, p.At(kGroundX, kGroundY) == hills});
    }
    // Frames 1-60 of the move, each 640/60 dots further right (in its 61st and last frame, a sixth of
    // a tenth added up sixty times falls just short of its ten tenths: the picture shows at 639).
    auto it = std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.moved > 0; });
    ASSERT_NE(it, seen.end());
    std::vector<int> moved;
    for (; it != seen.end() && it->moved > 0; ++it) moved.push_back(it->moved);
    ASSERT_EQ(moved.size(), 60u);
    for (int k = 1; k <= 60; ++k) EXPECT_NEAR(moved[k - 1], 640 * k / 60, 1) << k;
    // Then the turn, which uncovers the corners in most of its sixty frames.
    const auto turnEnd = std::find_if(std::make_reverse_iterator(seen.end()), std::make_reverse_iterator(it),
                                      [](const Seen& s) { return s.turned; }).base();
    EXPECT_GE(std::count_if(it, turnEnd, [](const Seen& s) { return s.turned; }), 45);
    EXPECT_LE(turnEnd - it, 12 + 60);
    // Then the blink: hidden for seven frames, then shown and hidden by turns of six, sixty frames.
    std::vector<int> runs;
    for (auto s = turnEnd; s != seen.end(); ++s) {
        if (s == turnEnd || s->hidden != (s - 1)->hidden) runs.push_back(0);
        ++runs.back();
        if (s->hidden && runs.size() == 2 && runs.back() == 2)
            ReadPng(names[static_cast<size_t>(s - seen.begin())]).WritePng(std::string("sample_screenfx_blink_") +
                                                                          GetParam().name);
    }
    ASSERT_GE(runs.size(), 11u);
    EXPECT_EQ(std::vector<int>(runs.begin() + 1, runs.begin() + 10), (std::vector<int>{7, 6, 6, 6, 6, 6, 6, 6, 6}));
}

INSTANTIATE_TEST_SUITE_P(Backends, SampleScreenFxPlayer,
                         ::testing::Values(DisplayCase{"d3d", "Direct3D=1\r\nWindowMode=0\r\nBpp=32\r\nVSync=1\r\n"},
                                           DisplayCase{"dd32", "Direct3D=0\r\nWindowMode=1\r\n"},
                                           DisplayCase{"dd8", "Direct3D=0\r\nWindowMode=0\r\nBpp=8\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The stage without its screen effects, so that the window stays where it opened.
void StillStage(cStageData& stage) {
    res::MakeSampleScreenFxStage(stage);
    for (cCharaTemplate& c : stage.m_Palette.m_vChara)
        for (cFlow& f : c.m_vFlow)
            std::erase_if(f.m_vCmd, [](const cCmdRecord& cmd) { return cmd.m_nKind == kScreenEffectKind; });
    for (cCharaTemplate& c : stage.m_vPlacedChara)
        for (cFlow& f : c.m_vFlow)
            std::erase_if(f.m_vCmd, [](const cCmdRecord& cmd) { return cmd.m_nKind == kScreenEffectKind; });
}

Picture Crop(const Picture& p, int left, int top, int width, int height) {
    Picture c;
    c.nWidth = width;
    c.nHeight = height;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) c.argb.push_back(p.At(x, y));
    return c;
}

TEST(SampleScreenFxLoss, ALostDisplayWhileTheStageShowsItsMessageDrawsTheTextAgain) {
    constexpr int kMaxFrames = 400;
    // The stage is written by this process, which keeps only the database numbers it holds.
    const cDatabase saved = g_Database;
    res::AddStoryDatabase(g_Database);
    res::AddSampleScreenFxDatabase(g_Database);
    testsupport::PlayHarness harness;
    const bool started = harness.Start(5, StillStage, "Direct3D=0\r\nWindowMode=0\r\nBpp=32\r\n");
    ASSERT_TRUE(started);
    int frame = 0, lossFrame = -1;
    Picture before;
    int left = 0, top = 0, width = 0, height = 0;
    bool checked = false;
    harness.Run(kMaxFrames, "", [&] {
        ++frame;
        cScenePlay* play = g_pScenePlay;
        if (!play || play->m_nPhase != SCENE_PLAY_PHASE_PLAYING || play->m_MessageWindows.size() != 1 || checked) return;
        const cMessageWindow& w = *play->m_MessageWindows.front();
        // A few frames after the window opened.
        if (lossFrame < 0) lossFrame = frame + 3;
        if (frame == lossFrame) {
            EXPECT_EQ(w.m_strShown, res::SAMPLE_SCREENFX_MESSAGE);
            left = w.m_nScreenX;
            top = w.m_nScreenY;
            width = w.m_nWidth;
            height = w.m_nHeight;
            EXPECT_EQ(left, res::SAMPLE_SCREENFX_MESSAGE_X);
            EXPECT_EQ(top, res::SAMPLE_SCREENFX_MESSAGE_Y);
            before = Crop(testsupport::ReadSurface(&BackBuffer), left, top, width, height);
            // The loss takes the text surface's pixels with it.
            PrimarySD.bLost = 1;
            w.m_pSurface->bLost = 1;
            DDClear(w.m_pSurface, 0);
            const Picture cleared = testsupport::ReadSurface(w.m_pSurface);
            EXPECT_EQ(cleared.Count(cleared.At(0, 0)), 0);
        } else if (frame == lossFrame + 1) {
            EXPECT_EQ(PrimarySD.bLost, 0);
            EXPECT_EQ(w.m_pSurface->bLost, 0);
            const Picture after = Crop(testsupport::ReadSurface(&BackBuffer), left, top, width, height);
            EXPECT_EQ(after.Checksum(), before.Checksum());
            // The text itself: more than the window's plain background.
            EXPECT_GT(before.Count(before.At(width / 2, 0)), width);
            testsupport::ReadSurface(&BackBuffer).WritePng("sample_screenfx_restored_dd32");
            checked = true;
        }
    });
    harness.Stop();
    g_Database = saved;
    EXPECT_TRUE(checked);
}

}  // namespace

}  // namespace sample_screen_fx_test

// The sample game's drawing stage played headless on the Direct3D back-end and on DirectDraw at 32
// and 8 bits, its frames written as pictures: two characters are defeated, one with a death effect
// and one without, a third is hurt so that its gauge shows, the time runs into its warning and a
// screen colour pulses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

#include <unistd.h>

#include "app/AppWindow.h"
#include "gfx/Display.h"
#include "records/Database.h"
#include "res/SampleDraw.h"
#include "scenes/ScenePlay.h"
#include "support/PlayHarness.h"

// Apart from its neighbours' helpers where the tests are built in batches.
namespace sample_draw_play_test {

namespace {

constexpr unsigned kSeed = 3;
constexpr int kDefeatFrame = 200;
constexpr int kFrames = 560;
constexpr int kColourFrame = 300;

cStageChara* CharaAt(int index) {
    if (!g_pScenePlay || index >= static_cast<int>(g_pScenePlay->m_Charas.size())) return nullptr;
    return std::next(g_pScenePlay->m_Charas.begin(), index)->get();
}

struct DisplayCase {
    const char* name;
    const char* ini;
};

class SampleDrawPlay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(SampleDrawPlay, DeathDisplaysGaugesAndTheTimeWarningOnEveryBackEnd) {
    const DisplayCase& mode = GetParam();
    // PLAYER_DRAW_DUMP keeps the frames for a look; otherwise they go to a scratch folder.
    const char* keep = std::getenv("PLAYER_DRAW_DUMP");
    std::filesystem::path dump = keep ? std::filesystem::path(keep) / mode.name
                                      : std::filesystem::temp_directory_path() / ("draw_dump_" + std::to_string(getpid()));
    std::filesystem::remove_all(dump);
    setenv("PLAYER_FRAME_DUMP", dump.c_str(), 1);
    setenv("PLAYER_FRAME_DUMP_EVERY", "20", 1);
    testsupport::PlayHarness harness;
    // The stage is written by this process, which checks its effect numbers against the database.
    const CheckedVector<cDbCharaEffect> savedEffects = g_Database.m_vCharaEffect;
    res::AddSampleDrawDatabase(g_Database);
    const bool started = harness.Start(kSeed, [](cStageData& stage) { res::MakeSampleDrawStage(stage); }, mode.ini);
    unsetenv("PLAYER_FRAME_DUMP");
    unsetenv("PLAYER_FRAME_DUMP_EVERY");
    ASSERT_TRUE(started) << mode.name;

    int frame = 0;
    cStageChara* withEffect = nullptr;
    cStageChara* without = nullptr;
    bool withoutGone = false;
    int withEffectGoneAt = -1;
    harness.Run(kFrames, "", [&] {
        ++frame;
        cScenePlay* play = g_pScenePlay;
        if (!play) return;
        if (frame == kDefeatFrame) {
            withEffect = CharaAt(res::SAMPLE_DRAW_DIES_WITH_EFFECT);
            without = CharaAt(res::SAMPLE_DRAW_DIES_WITHOUT);
            ASSERT_TRUE(withEffect && without);
            EXPECT_EQ(withEffect->m_Def.m_sDeathCharaEffect, res::SAMPLE_DEATH_EFFECT);
            play->DefeatChara(withEffect);
            play->DefeatChara(without);
            if (cStageChara* hurt = CharaAt(res::SAMPLE_DRAW_MARKED)) hurt->ChangeHp(-4, 1, 1);
            return;
        }
        if (frame == kColourFrame) {
            // A blue pulse over the frames that follow, through the palette on an 8-bit display.
            const int32_t pulse[8] = {0, 0, 255, 60, 0, 10, 1, 2};
            play->m_ScreenColor.Start(pulse, !lpDTCon && g_nDDBpp == 8);
        }
        if (frame < kDefeatFrame || !withEffect) return;
        bool hasWith = false, hasWithout = false;
        for (const auto& c : play->m_Charas) {
            hasWith = hasWith || c.get() == withEffect;
            hasWithout = hasWithout || c.get() == without;
        }
        if (frame == kDefeatFrame + 1) {
            EXPECT_FALSE(hasWithout) << "no death effect: gone with the next draw";
            EXPECT_TRUE(hasWith) << "the death effect runs first";
            withoutGone = !hasWithout;
        }
        if (!hasWith && withEffectGoneAt < 0) withEffectGoneAt = frame;
    });
    EXPECT_TRUE(withoutGone) << mode.name;
    // A death effect of one second: 60 drawn frames and the one that reports its end.
    EXPECT_GE(withEffectGoneAt, kDefeatFrame + 60) << mode.name;
    EXPECT_LE(withEffectGoneAt, kDefeatFrame + 62) << mode.name;
    int beeps = 0;
    for (const testsupport::PlayRequest& r : harness.m_Requests) beeps += r.nMessage == WM_USER_PLAY_SE && r.nParam == 14;
    EXPECT_GE(beeps, 1) << mode.name << ": the warning from 25 seconds left";
    harness.Stop();
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dump)) pictures += entry.path().extension() == ".png";
    EXPECT_GE(pictures, kFrames / 20 - 2) << mode.name;
    if (!keep) std::filesystem::remove_all(dump);
    g_Database.m_vCharaEffect = savedEffects;
}

INSTANTIATE_TEST_SUITE_P(Backends, SampleDrawPlay,
                         ::testing::Values(DisplayCase{"d3d", "Direct3D=1\r\nWindowMode=1\r\n"},
                                           DisplayCase{"dd32", "Direct3D=0\r\nWindowMode=0\r\nBpp=32\r\n"},
                                           DisplayCase{"dd8", "Direct3D=0\r\nWindowMode=0\r\nBpp=8\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace sample_draw_play_test

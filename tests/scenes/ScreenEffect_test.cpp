// Screen effects: the prepared instances, and short golden sequences of the redrawn screen on both
// back-ends (the pictures are written under build/golden for a person to look at).
#include "scenes/ScreenEffect.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Log.h"
#include "gfx/Display.h"
#include "gfx/Fill.h"
#include "gfx/Palette.h"
#include "gfx/SpriteBatch.h"
#include "platform/Presenter.h"
#include "records/Database.h"
#include "records/RuntimeTables.h"
#include "records/StageData.h"
#include "scenes/ScenePlay.h"
#include "support/GfxFixtures.h"
#include "support/GoldenImage.h"

namespace testsupport::modes {

namespace {

constexpr int kMarker = 200;  // rows 200-215 of the test picture
constexpr int kBehind = static_cast<int>(SCREEN_BEHIND_COLOR);

cDbScrEffect Effect(int kind, int time, int p1, int p2, int p3 = 0, int p4 = 0) {
    cDbScrEffect e;
    e.m_nKind = kind;
    e.m_nParam[0] = time;
    e.m_nParam[1] = p1;
    e.m_nParam[2] = p2;
    e.m_nParam[3] = p3;
    e.m_nParam[4] = p4;
    return e;
}

// The effects as start-up prepares them: the reversed list starts as a copy of the list.
void Prepare(const std::vector<cDbScrEffect>& effects) {
    g_Database.m_vScrEffect.clear();
    g_Database.m_vScrEffectRev.clear();
    for (const auto& e : effects) {
        g_Database.m_vScrEffect.push_back(e);
        g_Database.m_vScrEffectRev.push_back(e);
    }
    BuildScrEffectTable(ScrEffectTable, ScrEffectTableRev);
}

class ScrEffectTableTest : public ::testing::Test {
protected:
    void TearDown() override {
        g_Database.SetDefaults();
        ScrEffectTable.clear();
        ScrEffectTableRev.clear();
        g_bClosing = 0;
    }
};

TEST_F(ScrEffectTableTest, ReversedCopiesSwapTheirValuesByKind) {
    Prepare({Effect(0, 1, 0, 0), Effect(1, 10, 1, 2, 3, 4), Effect(2, 10, 4, 5), Effect(3, 10, 4, 5),
             Effect(8, 10, 3, 0), Effect(4, 10, 0, 640, 15), Effect(13, 10, 1, 60)});
    const auto& rev = g_Database.m_vScrEffectRev;
    EXPECT_EQ(std::vector<int>(rev[1].m_nParam + 1, rev[1].m_nParam + 5), (std::vector<int>{3, 4, 1, 2}));
    EXPECT_EQ(ScrEffectTableRev[1].m_nWork[0], 3);
    EXPECT_EQ(ScrEffectTableRev[1].m_nWork[1], 4);
    for (int n : {2, 3, 4}) EXPECT_EQ(rev[n].m_nParam[1], g_Database.m_vScrEffect[n].m_nParam[1]) << n;
    EXPECT_EQ(rev[5].m_nParam[1], 640);
    EXPECT_EQ(ScrEffectTableRev[5].m_dValue, 640);
    EXPECT_EQ(ScrEffectTableRev[6].m_dValue, 60);
    EXPECT_DOUBLE_EQ(ScrEffectTable[6].m_dStep, 59.0 / 60);
    // The list itself keeps the record's order.
    EXPECT_EQ(g_Database.m_vScrEffect[1].m_nParam[1], 1);
    EXPECT_EQ(g_Database.m_vScrEffect[5].m_nParam[2], 640);
    // Equal values: time only.
    Prepare({Effect(0, 1, 0, 0), Effect(11, 10, 640, 640), Effect(4, 0, 0, 60, 0)});
    EXPECT_EQ(ScrEffectTable[1].m_bTimeOnly, 1);
    EXPECT_DOUBLE_EQ(ScrEffectTable[1].m_dStep, 1.0 / 6);
    // A damaged running time counts as one tenth of a second.
    EXPECT_EQ(ScrEffectTable[2].m_nDuration, 1);
    EXPECT_DOUBLE_EQ(ScrEffectTable[2].m_dStep, 10.0);
}

// ---- golden sequences ----

uint32_t Colour(int n) {
    if (n == 0) return 0;
    return 0xFF000000u | uint32_t(n) << 16 | uint32_t(255 - n) << 8 | uint32_t((n * 7) & 0xFF);
}

// The test picture: ten stripes of 64 dots (colours 32-41) crossed by a marker band.
int Source(int x, int y) {
    if (y >= kMarker && y < kMarker + 16) return kMarker;
    return 32 + x / 64;
}

class ScreenEffectGolden : public ::testing::TestWithParam<EffectMode> {
protected:
    void SetUp() override {
        display = std::make_unique<DisplayRun>(GetParam());
        ASSERT_TRUE(display->Started());
        for (int i = 0; i < 256; ++i) {
            const uint32_t c = Colour(i);
            PaletteEntries[i] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0};
        }
        if (lpDDPalette) lpDDPalette->SetEntries(0, 256, PaletteEntries);
        play = std::make_unique<cScenePlay>();
        g_pScenePlay = play.get();
    }
    void TearDown() override {
        g_pScenePlay = nullptr;
        play.reset();
        display.reset();
        g_Database.SetDefaults();
        ScrEffectTable.clear();
        ScrEffectTableRev.clear();
        g_bClosing = 0;
    }
    // One frame as the play draws it: into the virtual back buffer while an effect runs.
    void Frame(int pause = 0) {
        if (ScreenEffectRunning()) DDSetVirtualBackBuffer(1);
        for (int s = 0; s < 10; ++s) DDFillRect(&BackBuffer, 64 * s, 0, 64, 480, 32 + s);
        DDFillRect(&BackBuffer, 0, kMarker, 640, 16, kMarker);
        RunScreenEffect(pause);
    }
    Picture Shown() {
        return ReadSurface(lpDTCon && lpDTCon->bVirtualBackBuffer ? &VirBackBuffer : &BackBuffer);
    }
    void Dump(const Picture& p, const std::string& what, int frame) {
        p.WritePng(std::string("screen_effect_") + what + "_" + GetParam().szName + "_" + std::to_string(frame));
    }
    // The first column of row y that does not show the colour behind.
    static int FirstCovered(const Picture& p, int y) {
        for (int x = 0; x < p.nWidth; ++x)
            if (p.At(x, y) != Colour(kBehind)) return x;
        return p.nWidth;
    }

    std::unique_ptr<DisplayRun> display;
    std::unique_ptr<cScenePlay> play;
    GfxFolder folder;
};

TEST_P(ScreenEffectGolden, MovePushesThePictureOutToTheRightInSixtyFrames) {
    Prepare({Effect(0, 1, 0, 0), Effect(1, 10, 0, 0, 640, 0)});
    StartScreenEffect(1, 0, 0);
    for (int k = 0; k <= 61; ++k) {
        Frame();
        const Picture p = Shown();
        if (k % 15 == 0 || k >= 60) Dump(p, "move", k);
        if (k <= 60) {
            const int x = FirstCovered(p, 100);
            EXPECT_NEAR(x, 640 * k / 60, 1) << k;
            if (x < 630) {
                EXPECT_EQ(p.At(x + 5, 100), Colour(Source(5, 100))) << k;
            }
            EXPECT_EQ(p.At(x, kMarker + 3), Colour(kMarker)) << k;
        } else {
            EXPECT_EQ(p.At(0, 100), Colour(32));  // the effect has ended: the picture as drawn
        }
        EXPECT_EQ(ScreenEffectRunning(), k < 60 ? 1 : 0) << k;
    }
    if (lpDTCon) {
        EXPECT_EQ(lpDTCon->bVirtualBackBuffer, 0);
    }
}

TEST_P(ScreenEffectGolden, ZoomOfTheScreenWidthOnlyTakesItsTime) {
    Prepare({Effect(0, 1, 0, 0), Effect(11, 10, 640, 640)});
    Frame();
    const uint64_t plain = Shown().Checksum();
    StartScreenEffect(1, 0, 0);
    for (int k = 0; k <= 60; ++k) {
        Frame();
        const Picture p = Shown();
        if (k == 30) Dump(p, "zoom_same", k);
        EXPECT_EQ(p.Checksum(), plain) << k;
        EXPECT_EQ(ScreenEffectRunning(), k < 60 ? 1 : 0) << k;
    }
}

TEST_P(ScreenEffectGolden, BlinkWithIntervalOneTogglesEveryFrame) {
    // While hidden, the stage's backgrounds (one sky colour here) cover everything drawn before.
    constexpr int kSky = 60;
    const CheckedVector<cStageBg> saved = g_StageData.m_vBg;
    g_StageData.m_vBg.assign(1, cStageBg());
    g_StageData.m_vBg[0].m_bShown = 1;
    g_StageData.m_vBg[0].m_bColourFill = 1;
    g_StageData.m_vBg[0].m_nColour = kSky;
    Prepare({Effect(0, 1, 0, 0), Effect(8, 10, 1, 0)});
    StartScreenEffect(1, 0, 0);
    std::vector<int> shown, seen;
    for (int k = 0; k < 7; ++k) {
        shown.push_back(play->m_ScrEffect.m_nWork[1]);
        Frame();
        const Picture p = Shown();
        if (k < 3) Dump(p, "blink", k);
        const uint32_t colour = p.At(5, 100);
        seen.push_back(colour == Colour(32) ? 1 : colour == Colour(kSky) ? 0 : -1);
        EXPECT_EQ(p.At(600, kMarker + 3), colour == Colour(32) ? Colour(kMarker) : Colour(kSky)) << k;
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(seen, shown);
    // Paused, the counter stops: the flip already due at the first paused frame still comes, then
    // the blink holds what it shows and keeps drawing it.
    std::vector<int> paused;
    for (int k = 0; k < 4; ++k) {
        Frame(1);
        paused.push_back(Shown().At(5, 100) == Colour(32));
    }
    EXPECT_EQ(paused, (std::vector<int>{0, 1, 1, 1}));
    g_StageData.m_vBg = saved;
}

TEST_P(ScreenEffectGolden, TransformsAtAFewSteps) {
    Prepare({Effect(0, 1, 0, 0), Effect(2, 10, 4, 4), Effect(4, 10, 0, 60, 15), Effect(9, 10, 180, 180),
             Effect(10, 10, 100, 100, 8), Effect(11, 10, 1280, 1280), Effect(11, 10, 320, 320),
             Effect(13, 10, 16, 16), Effect(6, 10, 10, 10, 4, 8), Effect(12, 10, 1500, 1500), Effect(5, 10, 0, 0, 0),
             Effect(3, 10, 4, 4), Effect(5, 10, 0, 60, 15), Effect(7, 10, 10, 10, 4, 8), Effect(9, 10, 0, 180),
             Effect(10, 10, 300, 0, 8), Effect(13, 10, 1, 61), Effect(11, 10, 640, 1280)});
    const int behind = kBehind;
    struct Check {
        int x, y, colour;  // -1: not the colour behind
    };
    struct Case {
        int effect, frames;
        const char* name;
        std::vector<Check> checks;
    };
    const Case kCases[] = {
        // Shake: 4.27 dots a frame to the right, turning at +4: offsets 0, 1, 2, 3, 4, 2.
        {1, 6, "shake", {{0, 50, behind}, {1, 50, behind}, {2, 50, 32}}},
        // Bands of 32 rows moved by 10 after ten frames: even bands right, odd bands left.
        {2, 11, "bands", {{5, 16, behind}, {12, 16, 32}, {635, 48, behind}, {625, 48, 41}}},
        {3, 1, "rotate", {{10, 100, 41}, {630, 100, 32}, {10, 272, kMarker}}},
        {4, 1, "circle", {{320, 240, 37}, {0, 0, behind}, {639, 479, behind}, {360, 240, 37}}},
        {5, 1, "zoom_in", {{0, 0, 34}, {400, 170, kMarker}, {639, 0, 39}}},
        {6, 1, "zoom_out", {{10, 10, behind}, {170, 165, 32}, {470, 130, 41}, {500, 130, behind}}},
        {7, 1, "mosaic", {{48, 5, 32}, {63, 5, 32}}},
        // Rows 0-7 of the wave move 4 dots right in its first frame.
        {8, 1, "wave", {{2, 3, behind}, {70, 3, 33}}},
        {9, 1, "lens", {{320, 240, 37}, {100, 100, -1}}},
        // A damaged division count of 0 makes one band.
        {10, 1, "bands_damaged", {{320, 240, 37}}},
        // The same shake downwards: at rest in its first frame, two dots down in its sixth.
        {11, 1, "shake_y_start", {{5, 0, 32}, {5, 200, kMarker}}},
        {11, 6, "shake_y", {{5, 0, behind}, {5, 1, behind}, {5, 2, 32}, {5, 201, 32}, {5, 202, kMarker}}},
        // Columns of 43 dots moved by 10 after ten frames: even columns down, odd columns up.
        {12, 1, "bands_y_start", {{5, 0, 32}, {50, 479, 32}}},
        {12, 11, "bands_y", {{5, 5, behind}, {5, 12, 32}, {50, 475, behind}, {50, 465, 32}}},
        {13, 1, "wave_y", {{3, 2, behind}, {3, 70, 32}}},
        // A quarter turn halfway: the picture stands upright, its sides uncovered.
        {14, 1, "rotate_start", {{10, 100, 32}, {630, 100, 41}}},
        {14, 31, "rotate_quarter", {{10, 240, behind}, {630, 240, behind}, {320, 240, 37}}},
        // The circle closes from 300 dots to nothing: 150 halfway.
        {15, 1, "circle_start", {{320, 10, 37}, {0, 0, behind}}},
        {15, 31, "circle_half", {{320, 240, 37}, {320, 130, 37}, {320, 60, behind}, {100, 240, behind}}},
        {15, 60, "circle_end", {{320, 240, 37}, {330, 240, behind}}},
        // Mosaic blocks grow by a dot a frame: 16 dots in the sixteenth frame, each block the colour of
        // its top-left dot.
        {16, 1, "mosaic_start", {{63, 5, 32}, {64, 5, 33}}},
        {16, 16, "mosaic_16", {{48, 5, 32}, {63, 5, 32}, {64, 5, 33}, {5, 207, 32}, {5, 208, kMarker}}},
        // Zoom from the screen's width to twice it: one and a half halfway (427 dots of the picture
        // from x 107), about the centre.
        {17, 1, "zoom_grow_start", {{0, 0, 32}, {639, 0, 41}}},
        {17, 31, "zoom_grow", {{0, 0, 33}, {639, 0, 40}, {320, 240, 37}}},
    };
    for (const Case& c : kCases) {
        StartScreenEffect(c.effect, 0, 0);
        for (int k = 0; k < c.frames; ++k) Frame();
        const Picture p = Shown();
        Dump(p, c.name, c.frames);
        for (const Check& ch : c.checks) {
            if (ch.colour < 0) EXPECT_NE(p.At(ch.x, ch.y), Colour(behind)) << c.name << " " << ch.x << "," << ch.y;
            else EXPECT_EQ(p.At(ch.x, ch.y), Colour(ch.colour)) << c.name << " " << ch.x << "," << ch.y;
        }
        StartScreenEffect(0, 0, 0);
    }
    if (lpDTCon) {
        EXPECT_EQ(lpDTCon->bVirtualBackBuffer, 0);
    }
    EXPECT_EQ(g_bClosing.load(), 0);
}

TEST_P(ScreenEffectGolden, PauseFreezesTheEffectButKeepsDrawingIt) {
    Prepare({Effect(0, 1, 0, 0), Effect(1, 10, 0, 0, 640, 0)});
    StartScreenEffect(1, 0, 0);
    for (int k = 0; k < 12; ++k) Frame();
    const double value = play->m_ScrEffect.m_dValue;
    for (int k = 0; k < 5; ++k) {
        Frame(1);
        const Picture p = Shown();
        if (k == 4) Dump(p, "move_paused", k);
        EXPECT_NEAR(FirstCovered(p, 100), 128, 1) << k;
        EXPECT_EQ(play->m_ScrEffect.m_dValue, value);
    }
    Frame();
    EXPECT_NEAR(FirstCovered(Shown(), 100), 128, 1);
    Frame();
    EXPECT_NEAR(FirstCovered(Shown(), 100), 138, 1);
}

// The same move as the player shows it: every frame presented and written by the frame dump.
TEST_P(ScreenEffectGolden, MoveThroughTheFrameDump) {
    const std::string dump = folder.Folder().Path() + "/frames";
    setenv("PLAYER_FRAME_DUMP", dump.c_str(), 1);
    setenv("PLAYER_FRAME_DUMP_EVERY", "1", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("frames", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    platform::PresenterInit(window);
    DDSetPrimaryPalette();
    Prepare({Effect(0, 1, 0, 0), Effect(1, 10, 0, 0, 640, 0)});
    StartScreenEffect(1, 0, 0);
    constexpr int kFrames = 62;
    for (int k = 0; k < kFrames; ++k) {
        Frame();
        // The present of the frame step, without its pacing.
        if (lpDTCon && lpDTCon->bVirtualBackBuffer) DDFlushVirtualBackBuffer(&BackBuffer, &VirBackBuffer);
        DDEndScene();
        DDSubmitFrame(false);
        platform::PresenterServe();
    }
    platform::PresenterShutdown();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    unsetenv("PLAYER_FRAME_DUMP");
    unsetenv("PLAYER_FRAME_DUMP_EVERY");

    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dump)) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), static_cast<size_t>(kFrames));
    for (int k : {0, 15, 30, 45, 59, 60, 61}) {
        SDL_Surface* png = IMG_Load(names[static_cast<size_t>(k)].c_str());
        ASSERT_NE(png, nullptr) << IMG_GetError();
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0);
        Picture p;
        p.nWidth = argb->w;
        p.nHeight = argb->h;
        for (int y = 0; y < argb->h; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(argb->pixels) + y * argb->pitch);
            p.argb.insert(p.argb.end(), row, row + argb->w);
        }
        SDL_FreeSurface(argb);
        SDL_FreeSurface(png);
        if (k <= 60) EXPECT_NEAR(FirstCovered(p, 100), 640 * k / 60, 1) << k;
        else EXPECT_EQ(FirstCovered(p, 100), 0) << k;
        if (k == 30) {
            EXPECT_EQ(p.At(0, 100), Colour(kBehind));
            Dump(p, "move_dumped", k);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ScreenEffectGolden, ::testing::Values(kD3D32, kDD32, kDD8),
                         [](const auto& info) { return std::string(info.param.szName); });

}  // namespace

}  // namespace testsupport::modes

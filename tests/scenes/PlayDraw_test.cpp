// The play frame's drawing on the sample stage: the order of the Z-layer passes, what a frozen draw
// leaves for the next one, the time warning, the status bar's spacing, the background tiles, the
// screen colour's alpha and the count of blocks that appear.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PlayTestEnv.h"
#include "gfx/Palette.h"
#include "gfx/DirectDraw.h"
#include "gfx/Display.h"
#include "gfx/Fill.h"
#include "gfx/SpriteBatch.h"
#include "support/GfxFixtures.h"
#include "support/GoldenImage.h"
#include "actors/CharaEffectDraw.h"
#include "base/Timing.h"
#include "records/RuntimeTables.h"
#include "scenes/EffectInst.h"
#include "scenes/MessageWindow.h"
#include "scenes/PlayDraw.h"
#include "scenes/StatusBar.h"

namespace {

using PlayDrawTest = PlayTest;

// The x of every split blit, in the order the characters were drawn.
std::vector<int> g_splitX;
void RecordSplit(DDSURFACEDATA*, int x, int, int, int, DDSURFACEDATA*, int, int, int, int) { g_splitX.push_back(x); }

class PrimitiveSeam {
public:
    PrimitiveSeam() : m_saved(g_EffectPrimitives) {
        g_EffectPrimitives.split = RecordSplit;
        g_splitX.clear();
    }
    ~PrimitiveSeam() { g_EffectPrimitives = m_saved; }

private:
    cEffectPrimitives m_saved;
};

// A running split effect that never ends, so the character draws through the recorded primitive.
void GiveSplit(cChara& c) {
    c.m_EffectInst.Clear();
    c.m_EffectInst.m_nNumber = 1;
    c.m_EffectInst.m_nKind = 1;
}

TEST_F(PlayDrawTest, EachCharacterIsDrawnInThePassOfItsLayerNowInCharacterListOrder) {
    PrimitiveSeam seam;
    cHero& hero = *play->Hero();
    std::vector<cStageChara*> shown;
    for (auto& c : play->m_Charas)
        if (c->m_bInView) shown.push_back(c.get());
    ASSERT_GE(shown.size(), 2u);
    GiveSplit(hero);
    for (cStageChara* c : shown) GiveSplit(*c);
    // The second character's layer changes after setup listed it in layer 3, as a status change does.
    shown[1]->m_Def.m_cZ = 0;
    hero.m_Def.m_cZ = 3;
    shown[0]->m_Def.m_cZ = 3;
    play->DrawFrame(1, 0, 1, 1);
    ASSERT_EQ(g_splitX.size(), 3u);
    EXPECT_EQ(g_splitX[0], shown[1]->m_rcScreen[0]) << "layer 0 first, though it is listed in layer 3";
    EXPECT_EQ(g_splitX[1], hero.m_rcScreen[0]) << "then the hero of layer 3";
    EXPECT_EQ(g_splitX[2], shown[0]->m_rcScreen[0]);

    // Z layers off: one pass in the order hero, characters.
    g_StageData.m_bDrawLayers = 0;
    g_splitX.clear();
    play->DrawFrame(1, 0, 1, 1);
    ASSERT_EQ(g_splitX.size(), 3u);
    EXPECT_EQ(g_splitX[0], hero.m_rcScreen[0]);
    EXPECT_EQ(g_splitX[1], shown[0]->m_rcScreen[0]);
    EXPECT_EQ(g_splitX[2], shown[1]->m_rcScreen[0]);
}

TEST_F(PlayDrawTest, AFrozenDrawRemovesNothingAndTheNextPlayDrawRemovesTheEnded) {
    PrimitiveSeam seam;
    cStageChara* plain = play->m_Charas.front().get();
    cStageChara* withEffect = std::next(play->m_Charas.begin())->get();
    ASSERT_TRUE(plain->m_bInView && withEffect->m_bInView);
    // Dead without a death effect: its display ends at once. Dead with one: it runs first.
    plain->m_bDead = 1;
    plain->m_EffectInst.Clear();
    withEffect->m_bDead = 1;
    GiveSplit(*withEffect);
    const size_t count = play->m_Charas.size();

    for (int i = 0; i < 3; ++i) play->DrawFrame(0, 1, 0, 1);
    EXPECT_EQ(play->m_Charas.size(), count) << "frozen draws keep every node";
    EXPECT_EQ(plain->m_bDrawEnded, 1);
    const size_t drawnFrozen = g_splitX.size();
    EXPECT_EQ(drawnFrozen, 3u) << "the dying one with an effect is drawn, the ended one is not";

    play->DrawFrame(1, 0, 1, 1);
    EXPECT_EQ(play->m_Charas.size(), count - 1);
    EXPECT_TRUE(std::none_of(play->m_Charas.begin(), play->m_Charas.end(),
                             [&](const auto& c) { return c.get() == plain; }));
    for (const auto& layer : play->m_ZLayers) EXPECT_EQ(std::count(layer.begin(), layer.end(), plain), 0);

    // The effect that never ends keeps its character in the list.
    for (int i = 0; i < 5; ++i) play->DrawFrame(1, 0, 1, 1);
    EXPECT_EQ(play->m_Charas.size(), count - 1);
}

// What a modal wait leaves on the lists while the game thread holds their positions: a timed window
// and a timed picture that count even frozen, an effect that runs on through the wait.
TEST_F(PlayDrawTest, AFrozenDrawKeepsEndedWindowsPicturesAndEffectsListedAndDrawsThemNoMore) {
    const auto savedEffects = g_Database.m_vEffect;
    cDbEffect once;
    once.m_nCellWidth = once.m_nCellHeight = 32;
    once.m_vFrame.clear();
    once.m_vFrame.push_back(cIntPairRecord(0, 1));   // one frame of a tenth: ends on the sixth draw
    g_Database.m_vEffect = {once, once};
    BuildEffectTable(EffectTable);

    cMessageArgs notice;
    notice.m_nKind = MESSAGE_KIND_ICON;
    notice.m_nDisplayMode = MESSAGE_FOR_TIME;
    notice.m_nDisplayTime = 0;
    notice.m_bStopsGame = 1;
    play->m_MessageWindows.push_back(std::make_unique<cMessageWindow>(notice));
    const cMessageWindow* window = play->m_MessageWindows.back().get();
    play->m_lstEffects.emplace_back(1, 0, 0, 32, 32, 0, 1);
    play->m_lstEffects.emplace_back(1, 0, 0, 32, 32, 1, 1);
    for (int layer : {0, 1}) {
        // Timed (mode 2) for no frame, holding the game: it counts in a frozen draw too.
        play->m_lstPictures.push_back(
            cPictureInst(1, 0, 0, 0, 0, 0, 0, 8, 8, 0, layer, 100, 0, 100, 0, 0, 2, 0, 1, 0, 0, 0));
    }

    for (int i = 0; i < 8; ++i) play->DrawFrame(0, 1, 0, 1);
    ASSERT_EQ(play->m_MessageWindows.size(), 1u);
    EXPECT_EQ(play->m_MessageWindows.front().get(), window);
    EXPECT_EQ(window->m_bEnded, 1);
    EXPECT_EQ(window->m_Args.m_nDisplayTime, -1) << "counted down once, then never updated again";
    ASSERT_EQ(play->m_lstEffects.size(), 2u);
    for (const cEffectInst& e : play->m_lstEffects) {
        EXPECT_EQ(e.m_bEnded, 1);
        EXPECT_EQ(e.m_nDraws, 5) << "its frame, nothing after the end";
    }
    ASSERT_EQ(play->m_lstPictures.size(), 2u);
    for (const cPictureInst& p : play->m_lstPictures) {
        EXPECT_EQ(p.m_bEnded, 1);
        EXPECT_EQ(p.m_nDisplayTime, -1);
    }

    play->DrawFrame(1, 0, 1, 1);
    EXPECT_TRUE(play->m_MessageWindows.empty());
    EXPECT_TRUE(play->m_lstEffects.empty());
    EXPECT_TRUE(play->m_lstPictures.empty());

    // Unfrozen, an ended object goes in the draw that ends it.
    play->m_lstEffects.emplace_back(1, 0, 0, 32, 32, 0, 0);
    for (int i = 0; i < 5; ++i) play->DrawFrame(1, 0, 1, 1);
    EXPECT_EQ(play->m_lstEffects.size(), 1u);
    play->DrawFrame(1, 0, 1, 1);
    EXPECT_TRUE(play->m_lstEffects.empty());

    g_Database.m_vEffect = savedEffects;
    BuildEffectTable(EffectTable);
}

TEST_F(PlayDrawTest, ADeadHerosMissWaitsForItsDeathDisplayAndNeverRunsFrozen) {
    cHero& hero = *play->Hero();
    hero.m_bDead = 1;
    hero.m_EffectInst.Clear();
    g_SceneManager.m_nFrameRate = 3;
    const int lives = g_SaveData.m_nLives;
    for (int i = 0; i < 10; ++i) play->DrawFrame(0, 1, 0, 1);
    EXPECT_EQ(hero.m_nDeathFrame, 0) << "the death display stands while frozen";
    for (int i = 0; i < 3; ++i) play->DrawFrame(1, 0, 1, 1);
    EXPECT_EQ(hero.m_nDeathFrame, 3);
    EXPECT_EQ(play->m_bMissPending, 0);
    play->DrawFrame(1, 0, 1, 1);
    EXPECT_EQ(play->m_bMissPending, 1) << "the frame rate passed: the miss follows the draw";
    EXPECT_EQ(g_SaveData.m_nLives, lives) << "the draw itself ends on the stage it began with";
}

TEST_F(PlayDrawTest, TheTimeWarningBeepsEachSecondFromTheWarningTimeToOneNeverAtZeroNorFrozen) {
    play->m_bNoTimeLimit = 0;
    play->m_nTimeLeft = 3;
    g_StageData.m_nTimeWarning = 2;
    EveryNthCall(0, 60);
    std::vector<int> beepsAt;
    for (int frame = 1; frame <= 240; ++frame) {
        play->CountdownTime(-1);
        const size_t before = Sounds().size();
        play->DrawTimeLeft(nullptr, 0);   // a frozen draw in between never beeps
        EXPECT_EQ(Sounds().size(), before);
        play->DrawTimeLeft(nullptr, 1);
        if (Sounds().size() > before) beepsAt.push_back(frame);
    }
    EXPECT_EQ(beepsAt, (std::vector<int>{60, 120})) << "at 2 and 1 left, not at 3 nor at 0";
    for (int s : Sounds()) EXPECT_EQ(s, 14);
    EXPECT_EQ(play->m_nTimeLeft, 0);
}

// A placed item is drawn (its animation steps) only in the sub-steps whose reset found its appear
// conditions passing; it cannot be taken before then either, so it must not be seen.
TEST_F(PlayDrawTest, APlacedItemIsDrawnOnlyOnceItsAppearConditionsPass) {
    cPlacedObject* item = nullptr;
    for (auto& o : play->m_Placed)
        if (!item && o->m_bInView && !o->m_ItemData.m_cItemHidden) item = o.get();
    ASSERT_NE(item, nullptr);
    const int frames[] = {0, 100, 0, ANIM_RESTART, 0, 0};
    const int* const table[] = {frames, nullptr};
    item->m_Anim.Build(table);
    cCond variable;
    variable.m_nKind = 2;      // stage variable 0 is 1
    variable.m_nConst = 1;
    item->m_ItemData.m_vCond.push_back(variable);

    play->ResetSubStep();
    EXPECT_EQ(item->m_bInView, 0);
    play->DrawFrame(1, 0, 1, 1);
    play->DrawFrame(1, 0, 1, 1);
    EXPECT_EQ(item->m_Anim.CurrentTicks(), 0) << "not drawn while its condition fails";

    play->m_StageVars[0] = 1;
    play->ResetSubStep();
    play->DrawFrame(1, 0, 1, 1);
    EXPECT_EQ(item->m_Anim.CurrentTicks(), 1) << "drawn once the condition holds";
}

TEST_F(PlayDrawTest, TheStatusBarSpreadsItsShownItemsEvenly) {
    auto& items = g_SystemData.m_vStatusItems;
    struct Case {
        const char* name;
        int show[5];
        int icon[5];
        int gap;
    };
    // Widths with icons: score 16 + 4 x 16, stage score 16 + 3 x 16, HP and SP 16 + 50, lives 16 + 2 x 16.
    const Case kCases[] = {
        {"all with icons", {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, (638 - (80 + 64 + 66 + 66 + 48)) / 6},
        {"HP alone", {0, 0, 1, 0, 0}, {1, 1, 1, 1, 1}, (638 - 66) / 2},
        {"labels", {1, 0, 1, 0, 1}, {0, 0, 0, 0, 0}, (638 - (48 + 64 + 32 + 50 + 16 + 32)) / 4},
        {"none", {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}, 638},
    };
    for (const Case& c : kCases) {
        for (int i = 0; i < 5; ++i) {
            items[i].m_bShow = c.show[i];
            items[i].m_bIcon = c.icon[i];
        }
        EXPECT_EQ(StatusBarGap(), c.gap) << c.name;
    }
}

TEST_F(PlayDrawTest, BackgroundTilesStartAtTheRoundedXAndTruncatedYOfTheCamera) {
    cStageBg bg;
    bg.m_dFollowX = 0.5;
    bg.m_dFollowY = 0.5;
    struct Case {
        double camX, camY;
        int autoX;
        double offsetX;
        int x, y;
    };
    const Case kCases[] = {
        {1000.5, 1000.9, 0, 0, (681 / 2) % 300, (680 / 2) % 240},   // x rounds up, y does not
        {1000.4, 1000.0, 0, 0, (680 / 2) % 300, (680 / 2) % 240},
        {0, 0, 0, 0, 300 - 160, 240 - 160},                         // left of the stage: wrapped
        {1000.5, 1000.9, 1, 25.0, (681 / 2 + 25) % 300, (680 / 2) % 240},
    };
    for (const Case& c : kCases) {
        bg.m_bAutoScrollX = c.autoX;
        bg.m_dRunScroll[0] = c.offsetX;
        int x = -1, y = -1;
        BackgroundOrigin(bg, c.camX, c.camY, 300, 240, &x, &y);
        EXPECT_EQ(x, c.x) << c.camX;
        EXPECT_EQ(y, c.y) << c.camY;
    }
}

TEST_F(PlayDrawTest, ActiveBlocksCountTheStageAreaWhoseConditionsPass) {
    const int all = static_cast<int>(g_StageData.m_vPlacedBlock.size());
    EXPECT_EQ(play->CountActiveBlocks(), all);
    cMapCell* first = nullptr;
    for (cMapCell& cell : play->m_MapCells)
        if (cell.m_sGraphic != 0 && !first) first = &cell;
    ASSERT_NE(first, nullptr);
    cCond fails;
    fails.m_nKind = 2;      // stage variable 0 is 1
    fails.m_nConst = 1;
    first->m_vCond.push_back(fails);
    EXPECT_EQ(play->CountActiveBlocks(), all - 1);
    // A block in the border around the stage does not count.
    cMapCell border = *first;
    border.m_vCond.clear();
    play->StoreCell(0, border);
    EXPECT_EQ(play->CountActiveBlocks(), all - 1);
}

TEST(ScreenColour, AlphaPerFrameInPulseFadeAndPlainMode) {
    struct Case {
        const char* name;
        int32_t params[8];     // red, green, blue, strength, fade, tenths, pulse, repeats
        int frames;
        std::vector<int> alphas;
        int activeAfter;
    };
    const Case kCases[] = {
        // One tenth: six frames a pass, 42.5 alpha a frame at full strength.
        {"pulse, no repeats: one pass", {255, 0, 0, 100, 0, 1, 1, 0}, 8, {255, 212, 170, 127, 85, 42, 0}, 0},
        {"pulse twice", {255, 0, 0, 100, 0, 1, 1, 2}, 14, {255, 212, 170, 127, 85, 42, 0, 255, 212, 170, 127, 85, 42, 0}, 0},
        {"plain, half strength: the colour stays", {0, 0, 255, 50, 0, 1, 0, 0}, 9,
         {255, 233, 212, 191, 170, 148, 127, 127, 127}, 1},
        {"plain at strength 0 stops", {0, 0, 255, 0, 0, 1, 0, 0}, 8, {255, 255, 255, 255, 255, 255, 255}, 0},
    };
    for (const Case& c : kCases) {
        cScreenColor sc;
        sc.Reset();
        sc.Start(c.params, 0);
        std::vector<int> seen;
        for (int i = 0; i < c.frames && sc.m_bActive; ++i) {
            int ended = 0;
            seen.push_back(sc.NextAlpha(0, &ended));
        }
        EXPECT_EQ(seen, c.alphas) << c.name;
        EXPECT_EQ(sc.m_bActive, c.activeAfter) << c.name;
    }

    // A fade needs a colour to fade from; it fades the previous alpha back to none.
    cScreenColor sc;
    sc.Reset();
    const int32_t fade[8] = {0, 255, 0, 100, 5, 1, 0, 0};
    sc.Start(fade, 0);
    EXPECT_EQ(sc.m_bActive, 0) << "no colour to fade";
    const int32_t set[8] = {0, 255, 0, 100, 0, 1, 0, 0};
    sc.Start(set, 0);
    int ended = 0;
    for (int i = 0; i < 7; ++i) sc.NextAlpha(0, &ended);
    EXPECT_EQ(sc.m_nAlpha, 0);
    sc.Start(fade, 0);
    std::vector<int> seen;
    while (sc.m_bActive) seen.push_back(sc.NextAlpha(0, &ended));
    EXPECT_EQ(seen, (std::vector<int>{0, 42, 85, 127, 170, 212, 255}));
    // Frozen: the same alpha again, nothing advances.
    sc.Start(set, 0);
    EXPECT_EQ(sc.NextAlpha(1, &ended), 255);
    EXPECT_EQ(sc.NextAlpha(1, &ended), 255);
    EXPECT_EQ(sc.m_nCount, 0);
}

}  // namespace

namespace {

// The colour layer as shown: a white screen under a red colour keeps its red, and its green and blue
// fall to the frame's alpha. Direct3D draws the layer over the back buffer; an 8-bit display blends
// its palette, and the end of a pulse's pass puts the palette back.
TEST(ScreenColour, EachFramesAlphaShowsOnDirect3DAndThroughTheEightBitPalette) {
    constexpr int WHITE = 200;
    struct Case {
        const char* name;
        int32_t params[8];
        std::vector<int> d3d, dd8;   // green per frame; 255 no colour
    };
    const Case kCases[] = {
        {"pulse, no repeats: one pass", {255, 0, 0, 100, 0, 1, 1, 0},
         {255, 212, 170, 127, 85, 42, 0, 255, 255}, {255, 212, 170, 127, 85, 42, 255, 255, 255}},
        {"plain, half strength", {255, 0, 0, 50, 0, 1, 0, 0},
         {255, 233, 212, 191, 170, 148, 127, 127, 127}, {255, 233, 212, 191, 170, 148, 127, 127, 127}},
    };
    struct Display {
        testsupport::EffectMode mode;
        int virtualBack;   // a screen effect runs: the frame is drawn into the virtual back buffer
    };
    for (const Display& display : {Display{testsupport::modes::kD3D32, 0}, Display{testsupport::modes::kD3D32, 1},
                                   Display{testsupport::modes::kD3D16, 0}, Display{testsupport::modes::kDD8, 0}}) {
        const testsupport::EffectMode& mode = display.mode;
        testsupport::DisplayRun run(mode);
        ASSERT_TRUE(run.Started()) << mode.szName;
        const bool d3d = mode.nDirect3D != 0;
        if (display.virtualBack) DDSetVirtualBackBuffer(1);
        for (const Case& c : kCases) {
            cScenePlay play;
            const int colourSheet[] = {68};   // a work sheet the play loads with the stage
            ASSERT_TRUE(DDReloadSurfaces(SurfaceSlots, colourSheet, 1));
            PaletteBackup[WHITE] = PaletteEntries[WHITE] = {255, 255, 255, 0};
            if (lpDDPalette) lpDDPalette->SetEntries(0, DD_PALETTE_SIZE, PaletteEntries);
            play.m_ScreenColor.Start(c.params, !d3d);
            const std::vector<int>& expected = d3d ? c.d3d : c.dd8;
            std::vector<int> red, green;
            for (size_t frame = 0; frame < expected.size(); ++frame) {
                DDClear(&BackBuffer, WHITE);
                play.DrawScreenColor(0);
                const uint32_t pixel = testsupport::ReadSurface(&BackBuffer).At(320, 240);
                red.push_back(static_cast<int>(pixel >> 16 & 0xFF));
                green.push_back(static_cast<int>(pixel >> 8 & 0xFF));
            }
            ASSERT_EQ(green.size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i) {
                const std::string what = std::string(mode.szName) + (display.virtualBack ? " virtual" : "") + ", " +
                                         c.name + ", frame " + std::to_string(i);
                // 16-bit texels keep 6 bits of green.
                EXPECT_NEAR(green[i], expected[i], mode.nBpp == 16 ? 8 : 2) << what;
                EXPECT_GE(red[i], 253) << what;
            }
        }
        if (display.virtualBack) DDSetVirtualBackBuffer(0);
    }
}

// On an 8-bit display the colour goes through the palette; other DirectDraw depths have no way to
// show it and switch it off.
TEST(ScreenColour, EightBitDisplaysBlendThePaletteOtherDirectDrawDepthsDropIt) {
    const int32_t red[8] = {255, 0, 0, 100, 0, 0, 0, 0};   // at once, full strength
    {
        testsupport::DisplayRun run(testsupport::modes::kDD8);
        ASSERT_TRUE(run.Started());
        cScenePlay play;
        PaletteBackup[40] = {10, 20, 30, 0};
        play.m_ScreenColor.Start(red, 1);
        play.DrawScreenColor(0);
        EXPECT_EQ(PaletteEntries[40].peRed, 255);
        EXPECT_EQ(PaletteEntries[40].peGreen, 0);
        EXPECT_EQ(play.m_ScreenColor.m_bActive, 1) << "the colour stays";
    }
    {
        testsupport::DisplayRun run(testsupport::modes::kDD32);
        ASSERT_TRUE(run.Started());
        cScenePlay play;
        play.m_ScreenColor.Start(red, 0);
        play.DrawScreenColor(0);
        EXPECT_EQ(play.m_ScreenColor.m_bActive, 0);
    }
}

}  // namespace

// The hero of a test-project stage set up from the stage's box settings: its collision box and its
// body, attack and item boxes for every hit-box kind, walking and flying, with and without bottom
// alignment, and the box displays drawn over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "PlayHarness.h"
#include "records/StageData.h"
#include "scenes/ScenePlay.h"

namespace {

struct HeroBox {
    int x, y, w, h;   // offset from the hero's position, size
};

struct Case {
    int hitKind;
    int flying;
    int align;        // bottom alignment of the collision and body sizes
    HeroBox collision;    // picture offset of the collision box, its size
    HeroBox body;
};

// Collision sizes 20 x 28 walking and 24 x 16 flying; body sizes 14 x 26 and 18 x 12; the hero's
// box against shots 12 x 20; the shot-against-hero size 10 x 6; the item size 22 x 18.
void BoxSettings(cStageData& s, int align) {
    const int32_t a[4] = {20, 28, 24, 16};
    std::copy(a, a + 4, s.m_nHeroBoxA);
    s.m_nHeroBoxB[0] = 14;
    s.m_nHeroBoxB[1] = 26;
    s.m_nHeroBoxC[0] = 18;
    s.m_nHeroBoxC[1] = 12;
    const int32_t d[4] = {10, 6, 22, 18};
    std::copy(d, d + 4, s.m_nHeroBoxD);
    s.m_nAttackBox[0] = 12;
    s.m_nAttackBox[1] = 20;
    s.m_nHeroBoxAAlign[0] = s.m_nHeroBoxAAlign[1] = align;
    s.m_nHeroBoxBCAlign[0] = s.m_nHeroBoxBCAlign[1] = align;
    // Styles and colours are stored in the order collision, item, body, attack.
    s.m_nBoxDisp1 = 1;
    s.m_nBoxDisp[0] = 2;
    s.m_nBoxDisp[1] = 0;
    s.m_nBoxDisp[2] = 1;
    s.m_nBoxColour1 = 1;
    s.m_nBoxColour[0] = 2;
    s.m_nBoxColour[1] = 3;
    s.m_nBoxColour[2] = 7;
}

TEST(HeroSetup, BoxesComeFromTheStagesSettingsByHitKindAndFlyingState) {
    // Walking: box x = (32 - 20) / 2 = 6, box y 4 on the bottom or 2 centred; flying: 4, 16 or 8.
    const Case kCases[] = {
        {0, 0, 1, {6, 4, 20, 28}, {3, 2, 14, 26}},   // body on the cell's bottom
        {0, 0, 0, {6, 2, 20, 28}, {3, 1, 14, 26}},
        {0, 1, 0, {4, 8, 24, 16}, {3, 2, 18, 12}},
        {0, 1, 1, {4, 16, 24, 16}, {3, 4, 18, 12}},
        {1, 0, 1, {6, 4, 20, 28}, {4, 2, 12, 20}},   // the box against shots, centred
        {2, 1, 1, {4, 16, 24, 16}, {7, -3, 10, 6}},  // the shot-against-hero size
        {3, 0, 0, {6, 2, 20, 28}, {-6, -2, 32, 32}},
        {3, 1, 1, {4, 16, 24, 16}, {-4, -16, 32, 32}},
    };
    for (const Case& c : kCases) {
        const std::string label = std::to_string(c.hitKind) + "/" + std::to_string(c.flying) + "/" +
                                  std::to_string(c.align);
        testsupport::PlayHarness harness;
        ASSERT_TRUE(harness.Start(77, [&](cStageData& stage) {
            BoxSettings(stage, c.align);
            cCharaTemplate& hero = stage.m_vPlacedChara[stage.FindHero()];
            hero.m_cHitRange = static_cast<int8_t>(c.hitKind);
            hero.m_cFlying = static_cast<int8_t>(c.flying);
            hero.m_cSize = 1;
        }));
        harness.Run(1, "");
        ASSERT_NE(g_pScenePlay, nullptr);
        const cHero& hero = *g_pScenePlay->Hero();
        EXPECT_EQ(hero.m_bFlying, c.flying) << label;
        EXPECT_EQ(hero.m_nStopSteps, 0) << label << ": the start's flying state is no change";
        EXPECT_EQ(hero.m_nBoxX, c.collision.x) << label;
        EXPECT_EQ(hero.m_nBoxY, c.collision.y) << label;
        EXPECT_EQ(hero.m_nWidth, c.collision.w) << label;
        EXPECT_EQ(hero.m_nHeight, c.collision.h) << label;
        EXPECT_EQ(hero.m_BodyBox.m_nOffsetX, c.body.x) << label;
        EXPECT_EQ(hero.m_BodyBox.m_nOffsetY, c.body.y) << label;
        EXPECT_EQ(hero.m_BodyBox.m_nWidth, c.body.w) << label;
        EXPECT_EQ(hero.m_BodyBox.m_nHeight, c.body.h) << label;
        // The attack and item boxes are centred in the cell whatever the kind.
        EXPECT_EQ(hero.m_ShotBox.m_nOffsetX, 16 - 6 - c.collision.x) << label;
        EXPECT_EQ(hero.m_ShotBox.m_nOffsetY, 16 - 10 - c.collision.y) << label;
        EXPECT_EQ(hero.m_ShotBox.m_nWidth, 12) << label;
        EXPECT_EQ(hero.m_ItemBox.m_nOffsetX, 16 - 11 - c.collision.x) << label;
        EXPECT_EQ(hero.m_ItemBox.m_nOffsetY, 16 - 9 - c.collision.y) << label;
        EXPECT_EQ(hero.m_ItemBox.m_nHeight, 18) << label;
        // The boxes sit on the hero's position.
        EXPECT_DOUBLE_EQ(hero.m_BodyBox.m_dLeft, static_cast<int>(hero.m_dX) + c.body.x) << label;
        EXPECT_DOUBLE_EQ(hero.m_BodyBox.m_dBottom, static_cast<int>(hero.m_dY) + c.body.y + c.body.h - 1) << label;
        harness.Stop();
    }
}

TEST(HeroSetup, BoxDisplaysAreSortedLargestFirstKeepingTheOrderOfEqualAreas) {
    testsupport::PlayHarness harness;
    ASSERT_TRUE(harness.Start(77, [](cStageData& stage) {
        BoxSettings(stage, 1);
        // The body box as large as the collision box: equal areas keep their append order.
        stage.m_nHeroBoxB[0] = 28;
        stage.m_nHeroBoxB[1] = 20;
        cCharaTemplate& hero = stage.m_vPlacedChara[stage.FindHero()];
        hero.m_cHitRange = 0;
        hero.m_cFlying = 0;
    }));
    harness.Run(1, "");
    const cHero& hero = *g_pScenePlay->Hero();
    ASSERT_EQ(hero.m_vBoxDisplay.size(), 4u);
    struct Want {
        int kind, style, colour, w, h;
    };
    // Colour choice c is palette entry 208 + 4c: the item box takes the second stored setting
    // (style 2, colour 2), the body box the third (style 0, colour 3).
    const Want kWant[] = {{0, 1, 212, 20, 28}, {1, 0, 220, 28, 20}, {2, 2, 216, 22, 18}, {3, 1, 236, 12, 20}};
    for (int i = 0; i < 4; ++i) {
        const cBoxDisplay& d = hero.m_vBoxDisplay[i];
        EXPECT_EQ(d.m_nKind, kWant[i].kind) << i;
        EXPECT_EQ(d.m_nStyle, kWant[i].style) << i;
        EXPECT_EQ(d.m_nColour, kWant[i].colour) << i;
        EXPECT_EQ(d.m_nWidth, kWant[i].w) << i;
        EXPECT_EQ(d.m_nHeight, kWant[i].h) << i;
    }
    harness.Stop();
}

}  // namespace

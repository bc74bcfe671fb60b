// The hero pass of a sub-step: the stop timer that a flying or size change starts.
#include <gtest/gtest.h>

#include "actors/Hero.h"
#include "actors/MapTestEnv.h"

namespace {

class HeroPassTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        Play().m_Heroes.assign(1, cHero());
        hero = Play().Hero();
        SetUpChara(*hero, 0, KIND_HERO);
        hero->m_Def.m_nMaxHp = hero->m_nHp = 5;
    }
    void TearDown() override {
        Play().ClearLists();
        MapTest::TearDown();
    }
    void Put(double x, double y) {
        hero->m_dX = x;
        hero->m_dY = y;
        hero->AdjustX();
        hero->AdjustY();
    }

    cHero* hero = nullptr;
};

TEST_F(HeroPassTest, AStopTimerHoldsTheHeroForTwoPassesAndPutsTheSavedRectangleBackOnce) {
    Put(800, 800);
    // A flying change as a command makes it: the rectangle saved, restored once, the timer at 2.
    hero->SetFlyState(1, 0, 1, 1);
    ASSERT_EQ(hero->m_nStopSteps, 2);
    Put(805, 790);  // moved after the change, in the same step
    hero->m_dImpactX = 6;
    hero->m_dImpactY = 6;
    for (int pass = 1; pass <= 2; ++pass) {
        EXPECT_EQ(Play().HeroPass(), STEP_GO_ON) << pass;
        EXPECT_DOUBLE_EQ(hero->m_dX, 800) << pass;
        EXPECT_DOUBLE_EQ(hero->m_dY, 800) << pass;
        EXPECT_DOUBLE_EQ(hero->m_dRight, 831) << pass;
    }
    EXPECT_EQ(hero->m_nStopSteps, 0);
    EXPECT_EQ(Play().HeroPass(), STEP_GO_ON);
    EXPECT_GT(hero->m_dX, 800) << "the impact moves the hero once the timer has run out";
    EXPECT_GT(hero->m_dY, 800);
}

}  // namespace

// The sample game's characters run their flows: the hero's keys start its walks and its jump, and
// the enemy on the ledge walks from one end to the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "ActorTestEnv.h"
#include "actors/Hero.h"
#include "actors/StageChara.h"
#include "app/Input.h"
#include "records/StageData.h"
#include "res/SampleProject.h"

namespace {

// Indices into the sample palette's character list, so they depend on the order in which
// MakeSampleStage fills it.
constexpr int kHeroTemplate = 1, kEnemyTemplate = 2;

// Runs sample characters without the full game loop. SetUp builds the sample stage and marks its
// blocks on the play's map, Place puts a character on a cell with its flows built, Hold feeds the
// pad, and SubStep advances one frame. Callers reset the flow trigger flags before each SubStep,
// since SubStep does not do it.
class SampleFlowsTest : public ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        // Hold writes to the global pad states, so they are copied here and put back in TearDown.
        m_savedInputs = InputStates;
        m_stage = std::make_unique<cStageData>();
        res::MakeSampleStage(*m_stage);
        // The sample's blocks on the play's map.
        cScenePlay& play = Play();
        const int shift = play.m_ScrollX.m_nCellsShift;
        // A map row is 1 << shift cells long, so a cell's index is its column plus its row shifted
        // left by shift.
        play.m_MapCells.assign((1 << shift) * play.m_ScrollY.m_nCells, cMapCell());
        // Every cell starts with hit kind 0, so only the sample's blocks, marked below, carry kind
        // 1.
        for (cMapCell& cell : play.m_MapCells) cell.m_cHitKind = 0;
        for (const cBlockData& b : m_stage->m_vPlacedBlock) {
            // Block positions count from the stage's corner, while the map has a border before it,
            // so both coordinates are moved by the border first.
            const int index = (b.m_sPosX + SCROLL_BORDER_CELLS) + ((b.m_sPosY + SCROLL_BORDER_CELLS) << shift);
            play.m_MapCells[index].m_cHitKind = 1;
        }
    }
    void TearDown() override {
        InputStates = m_savedInputs;
        ActorTest::TearDown();
    }

    void Place(cChara& c, int templateNo, int col, int row) {
        c.InitFromTemplate(&m_stage->m_Palette.m_vChara[templateNo], 0, 0, 0);
        // Overrides the size after InitFromTemplate with exactly one cell, which the 32s in the
        // ledge checks rely on.
        c.m_nWidth = c.m_nHeight = c.m_nBoxW = c.m_nBoxH = 32;
        c.m_nDir = c.m_Def.m_cDirection;
        // Flows are built from m_Def, so this has to follow InitFromTemplate.
        c.BuildFlows(c.m_Def.m_vFlow, 0, -1);
        c.m_dX = (col + SCROLL_BORDER_CELLS) * 32;
        c.m_dY = (row + SCROLL_BORDER_CELLS) * 32;
        c.ClampToStageX(CLAMP_MAP);
        c.ClampToStageY(CLAMP_MAP);
    }

    // What a behaviour step does with the flows, then the horizontal move.
    void SubStep(cChara& c) {
        // Speed is cleared each frame, so a character moves only as far as the flows run in this
        // frame ask for.
        c.m_dSpeedX = 0;
        c.FireTrigger(TRIGGER_ALWAYS);
        c.StartFlowAnimes();
        for (cFlowRun& r : c.m_vFlowRuns) {
            // Step returning true means the flow is done, and it is stopped at once. Paused flows
            // are passed over but stay running.
            if (r.m_bRunning && !r.m_bPaused && r.Step(&c)) r.Stop(&c);
        }
        c.StepX(CLAMP_MAP);
    }

    void Hold(uint16_t direction, uint16_t buttons) {
        cInputState& pad = InputStates[0];
        pad.m_wDirection = direction;
        pad.m_wButtons = buttons;
        // The new state must be written before the history and edges are recorded, or they would
        // describe the previous frame's keys.
        pad.RecordHistory();
        pad.LogEdges();
    }

    std::unique_ptr<cStageData> m_stage;
    CheckedVector<cInputState> m_savedInputs;
};

TEST_F(SampleFlowsTest, TheHeroWalksWithTheArrowsAndJumpsOnTheFirstButton) {
    cHero hero;
    Play().m_Heroes.resize(1);
    Place(hero, kHeroTemplate, res::SAMPLE_HERO_X, res::SAMPLE_HERO_Y);
    hero.m_pInput = &InputStates[0];
    const double x0 = hero.m_dX;
    Hold(KEY_BIT_RIGHT, 0);
    hero.ResetFlowTriggerFlags();
    SubStep(hero);
    EXPECT_GT(hero.m_dX, x0);
    EXPECT_EQ(hero.m_nDir, 1);
    // One step right is followed by ten to the left, enough to end up left of the start and not
    // merely back at it.
    for (int frame = 0; frame < 10; ++frame) {
        Hold(KEY_BIT_LEFT, 0);
        hero.ResetFlowTriggerFlags();
        SubStep(hero);
    }
    EXPECT_LT(hero.m_dX, x0);
    EXPECT_EQ(hero.m_nDir, 0);

    // The jump flow fires once per press of the first button.
    const cFlowRun& jump = hero.m_vFlowRuns[2];
    // Every earlier Hold had buttons at 0, so bit 0 going to 1 here is a fresh press.
    Hold(0, 1);
    hero.ResetFlowTriggerFlags();
    hero.FireTrigger(TRIGGER_ALWAYS);
    // No SubStep runs here: firing the trigger alone must start the flow and give its first
    // command the jump speed.
    EXPECT_EQ(jump.m_bRunning, 1);
    EXPECT_EQ(jump.m_vCmdRuns[0].m_dSpeed, hero.JumpSpeedForHbl(6));
}

TEST_F(SampleFlowsTest, TheEnemyWalksItsLedgeFromEndToEnd) {
    cStageChara enemy;
    Place(enemy, kEnemyTemplate, res::SAMPLE_ENEMY_X, res::SAMPLE_ENEMY_Y);
    double lo = enemy.m_dX, hi = enemy.m_dX;
    for (int frame = 0; frame < 600; ++frame) {
        enemy.ResetFlowTriggerFlags();
        SubStep(enemy);
        lo = std::min(lo, enemy.m_dX);
        hi = std::max(hi, enemy.m_dX);
    }
    // The ledge covers columns 8-11: the enemy turns with one foot over either end.
    const double ledgeLeft = (8 + SCROLL_BORDER_CELLS) * 32, ledgeRight = (12 + SCROLL_BORDER_CELLS) * 32;
    EXPECT_GT(lo, ledgeLeft - 32);
    EXPECT_LT(lo, ledgeLeft);
    EXPECT_GT(hi + 32, ledgeRight);
    EXPECT_LT(hi, ledgeRight);

    // Touched by the hero, it turns its back on the hero.
    for (int heroSide : {0, 1}) {
        cHero hero;
        Place(hero, kHeroTemplate, res::SAMPLE_ENEMY_X + (heroSide ? 1 : -1), res::SAMPLE_ENEMY_Y);
        hero.UpdateScreenRect();
        enemy.UpdateScreenRect();
        cChara::SetTargetSlot(&enemy, 0, &hero, 1);
        // Direction 0 is left and 1 is right. Setting it before the trigger makes the turn
        // visible: 0 must become 1, and 1 must become 0.
        enemy.m_nDir = heroSide;
        enemy.ResetFlowTriggerFlags();
        enemy.FireTriggerWith(6, &hero, 0);
        cFlowRun& touched = enemy.m_vFlowRuns[1];
        EXPECT_EQ(touched.m_bRunning, 1);
        if (touched.Step(&enemy)) touched.Stop(&enemy);
        EXPECT_EQ(enemy.m_nDir, 1 - heroSide);
        // The hero lives for one pass of the loop only, so the enemy's target slot is emptied
        // before the hero is destroyed.
        cChara::SetTargetSlot(&enemy, 0, nullptr, 1);
    }
}

}  // namespace

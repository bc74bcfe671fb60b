// A running play for actor tests: the live stage at a collision level, both scroll axes filled for
// a stage of 40 x 30 cells, and the system-data switches the actors read, put back afterwards.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "base/Log.h"
#include "platform/WindowQueue.h"
#include "records/StageData.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SystemData.h"

class ActorTest : public ::testing::Test {
protected:
    static constexpr int kCols = 40;   // x: stage 320..1600, map 0..1920
    static constexpr int kRows = 30;   // y: stage 320..1280, map 0..1600

    void SetUp() override {
        // Globals outlive a test, so the closing flag and the window queue are reset here and
        // again in TearDown.
        g_bClosing = 0;
        platform::ResetWindowQueueForTest();
        m_savedGravity = g_StageData.m_dGravity;
        m_savedLevel = g_StageData.m_nHitLevel;
        m_savedHitFilter = g_StageData.m_bHitFilter;
        // Every switch is saved before the next loop zeroes it, so a test starts with all of them
        // at 0 and turns on just what it needs.
        for (int i = 0; i < kSwitchCount; ++i) m_savedSwitches[i] = *Switch(i);
        for (int i = 0; i < kSwitchCount; ++i) *Switch(i) = 0;
        SetLevel(1);
        m_play = std::make_unique<cScenePlay>();
        g_pScenePlay = m_play.get();
        // A cell is 32 dots: 40 columns give 1280, the span from 320 to 1600, and 30 rows give
        // 960, from 320 to 1280.
        m_play->m_ScrollX.Fill(0, kCols, kCols * 32);
        m_play->m_ScrollX.SetLimits(0, 0, 0, 0);
        m_play->m_ScrollY.Fill(1, kRows, kRows * 32);
        m_play->m_ScrollY.SetLimits(0, 0, 0, 0);
    }

    void TearDown() override {
        // The global is a plain pointer to the object m_play owns, so it is cleared first and
        // never points to a destroyed play.
        g_pScenePlay = nullptr;
        m_play.reset();
        for (int i = 0; i < kSwitchCount; ++i) *Switch(i) = m_savedSwitches[i];
        g_StageData.m_dGravity = m_savedGravity;
        g_StageData.m_bHitFilter = m_savedHitFilter;
        g_StageData.SetHitLevel(m_savedLevel);
        g_bClosing = 0;
        platform::ResetWindowQueueForTest();
    }

    // A test may call this again for another level; leaving out the gravity sets it back to 0.4.
    // TearDown restores what SetUp saved, however often it was changed.
    static void SetLevel(int level, double gravity = 0.4) {
        g_StageData.m_dGravity = gravity;
        g_StageData.SetHitLevel(level);
    }

    // The x axis scrolling automatically at speed dots per sub-step (0: off), free of its limits.
    void AutoScroll(cScrollAxis& axis, double speed) {
        axis.m_dAutoSpeed = speed;
        // A negative speed also turns scrolling on; only 0 turns it off.
        axis.m_bAutoScroll = speed != 0;
        axis.m_bAtLimit = 0;
    }

    cScenePlay& Play() { return *m_play; }

    std::unique_ptr<cScenePlay> m_play;

private:
    static constexpr int kSwitchCount = 18;
    // Gives the address of switch i, so saving, zeroing and restoring share one list. A new switch
    // needs its entry here and a higher kSwitchCount; a count above the entries would leave null
    // pointers that the loops dereference.
    static int32_t* Switch(int i) {
        int32_t* switches[kSwitchCount] = {
            &g_SystemData.m_bImpactYLimit,       &g_SystemData.m_bNoScrollCarry,
            &g_SystemData.m_bContactMargin,      &g_SystemData.m_bGiantNoStop,
            &g_SystemData.m_bScaleKeepsFeet,     &g_SystemData.m_bJumpDamping,
            &g_SystemData.m_bDbGraphicRow16,     &g_SystemData.m_bSimpleContact,
            &g_SystemData.m_bLandWhileRising,    &g_SystemData.m_bGroundStickByGravity,
            &g_SystemData.m_bKeepDefeated,       &g_SystemData.m_bDistanceNoRefresh,
            &g_SystemData.m_bCeilingKeepsImpact, &g_SystemData.m_bImpactYForce,
            &g_SystemData.m_nMinDamagePercent,   &g_SystemData.m_nMinDamageAdd,
            &g_SystemData.m_nMinImpactPercent,   &g_SystemData.m_nMinImpactAdd};
        return switches[i];
    }
    int32_t m_savedSwitches[kSwitchCount] = {};
    double m_savedGravity = 0;
    int m_savedLevel = 10;
    int32_t m_savedHitFilter = 0;
};

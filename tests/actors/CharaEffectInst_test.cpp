// Character effects: the instances prepared at start-up (forwards and reversed) and their stepping
// frame by frame, with the play modes and the repeat switch.
#include "actors/CharaEffectInst.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/Log.h"
#include "records/Database.h"
#include "records/RuntimeTables.h"

namespace {

cDbCharaEffect Effect(int kind, int time, int start, int end, int extra = 0) {
    cDbCharaEffect e;
    e.m_nKind = kind;
    e.m_nParam[0] = time;
    e.m_nParam[1] = start;
    e.m_nParam[2] = end;
    e.m_nParam[3] = extra;
    return e;
}

class CharaEffectInstTest : public ::testing::Test {
protected:
    void SetUp() override { g_Database.SetDefaults(); }
    void TearDown() override {
        g_Database.SetDefaults();
        CharaEffectTable.clear();
        CharaEffectTableRev.clear();
        g_bClosing = 0;
    }
    // The effects as start-up prepares them: the reversed list is a copy of the list.
    void Prepare(const std::vector<cDbCharaEffect>& effects) {
        g_Database.m_vCharaEffect.clear();
        for (const auto& e : effects) g_Database.m_vCharaEffect.push_back(e);
        g_Database.m_vCharaEffectRev.clear();
        for (const auto& e : effects) g_Database.m_vCharaEffectRev.push_back(e);
        BuildCharaEffectTable(CharaEffectTable, CharaEffectTableRev);
    }
    // Steps until the effect reports its end (at most limit); the values after each running step.
    static std::vector<double> Run(cCharaEffectInst& e, int limit, int* steps) {
        std::vector<double> values;
        for (*steps = 1; *steps <= limit; ++*steps) {
            if (e.Step()) return values;
            values.push_back(e.m_dValue);
        }
        return values;
    }
};

TEST_F(CharaEffectInstTest, TablesRunReversedEffectsBackAndLeaveTheListAlone) {
    Prepare({Effect(0, 1, 0, 0), Effect(4, 10, 0, 32, 2), Effect(6, 10, 3, 0), Effect(14, 10, 5, 0)});
    const cCharaEffectInst& wave = CharaEffectTable[1];
    const cCharaEffectInst& waveBack = CharaEffectTableRev[1];
    EXPECT_EQ(wave.m_nStart, 0);
    EXPECT_EQ(wave.m_nEnd, 32);
    EXPECT_EQ(wave.m_dValue, 0);
    EXPECT_DOUBLE_EQ(wave.m_dStep, 32.0 / 60);
    EXPECT_EQ(waveBack.m_nStart, 32);
    EXPECT_EQ(waveBack.m_nEnd, 0);
    EXPECT_EQ(waveBack.m_dValue, 32);
    EXPECT_EQ(waveBack.m_nDirection, 1);
    EXPECT_EQ(g_Database.m_vCharaEffectRev[1].m_nParam[1], 32);
    EXPECT_EQ(g_Database.m_vCharaEffectRev[1].m_nParam[2], 0);
    EXPECT_EQ(g_Database.m_vCharaEffect[1].m_nParam[1], 0);
    EXPECT_EQ(g_Database.m_vCharaEffect[1].m_nParam[2], 32);
    // The blinks hold an interval in their first value: never swapped, timed by their duration.
    for (int n : {2, 3}) {
        EXPECT_EQ(g_Database.m_vCharaEffectRev[n].m_nParam[1], g_Database.m_vCharaEffect[n].m_nParam[1]) << n;
        EXPECT_EQ(CharaEffectTableRev[n].m_nStart, 0) << n;
        EXPECT_EQ(CharaEffectTableRev[n].m_nEnd, 10) << n;
        EXPECT_DOUBLE_EQ(CharaEffectTableRev[n].m_dStep, 1.0 / 6) << n;
    }
}

TEST_F(CharaEffectInstTest, EqualStartAndEndRunsForTheDurationOnly) {
    Prepare({Effect(0, 1, 0, 0), Effect(15, 10, 4, 4)});
    cCharaEffectInst e;
    e.Start(1, 0, 0);
    EXPECT_EQ(e.m_bTimeOnly, 1);
    int steps = 0;
    Run(e, 100, &steps);
    EXPECT_EQ(steps, 61);  // 60 frames shown, the 61st reports the end
    EXPECT_EQ(e.m_dValue, 4);
}

TEST_F(CharaEffectInstTest, ModesAndRepeat) {
    // Step 1 a frame: 0 to 6 in one tenth of a second.
    Prepare({Effect(0, 1, 0, 0), Effect(1, 1, 0, 6)});
    int steps = 0;
    cCharaEffectInst forward;
    forward.Start(1, 0, 0);
    EXPECT_EQ(Run(forward, 100, &steps), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(steps, 7);

    cCharaEffectInst backward;
    backward.Start(1, 1, 0);
    EXPECT_EQ(Run(backward, 100, &steps), (std::vector<double>{5, 4, 3, 2, 1, 0}));

    // Mode 2 turns once at the end, starting the reversed run from its own start value.
    cCharaEffectInst there;
    there.Start(1, 2, 0);
    EXPECT_EQ(Run(there, 100, &steps), (std::vector<double>{1, 2, 3, 4, 5, 6, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(steps, 14);
    EXPECT_EQ(there.m_nDirection, 1);

    // With repeat it alternates until replaced; mode 0 starts over.
    cCharaEffectInst again;
    again.Start(1, 2, 1);
    std::vector<double> values = Run(again, 28, &steps);
    EXPECT_EQ(steps, 29);
    ASSERT_EQ(values.size(), 28u);
    EXPECT_EQ(values[13], 0);  // the turn back to the forward copy
    EXPECT_EQ(values[20], 6);
    cCharaEffectInst loop;
    loop.Start(1, 0, 1);
    values = Run(loop, 14, &steps);
    EXPECT_EQ(values[6], 0);
    EXPECT_EQ(loop.m_nDirection, 0);
}

TEST_F(CharaEffectInstTest, DamagedDurationCountsAsOneTenth) {
    Prepare({Effect(0, 1, 0, 0), Effect(1, 0, 0, 6), Effect(6, -3, 2, 0)});
    for (int n : {1, 2}) {
        cCharaEffectInst e;
        e.Start(n, 0, 0);
        EXPECT_TRUE(std::isfinite(e.m_dStep)) << n;
        EXPECT_EQ(e.m_nDuration, 1) << n;
        int steps = 0;
        Run(e, 100, &steps);
        EXPECT_EQ(steps, 7) << n;
    }
}

TEST_F(CharaEffectInstTest, StartWithoutRecordsLeavesNoEffect) {
    g_Database.m_vCharaEffect.clear();
    g_Database.m_vCharaEffectRev.clear();
    BuildCharaEffectTable(CharaEffectTable, CharaEffectTableRev);
    cCharaEffectInst e;
    e.Start(3, 0, 1);
    EXPECT_EQ(e.m_nNumber, 0);
    EXPECT_EQ(g_bClosing.load(), 0);
}

}  // namespace

/*
 * Checks how the runtime tables are built from the database lists: animations and effects become
 * tick patterns closed by an end code, and effect instances are prepared in a forward and a
 * reversed list. A test fills the global g_Database, calls a Build function and compares the table
 * it leaves. Anime makes database records from plain triples and Of turns finished patterns back
 * into triples, so both sides read alike. Since the database is shared, the fixture sets its
 * defaults before and after each test.
 */
#include "records/RuntimeTables.h"

#include <gtest/gtest.h>

#include <tuple>

#include "base/Log.h"
#include "records/Database.h"

namespace {

using Frames = std::vector<std::tuple<int, int, int>>;

Frames Of(const CheckedVector<AnimFrame>& pattern) {
    Frames out;
    for (const AnimFrame& f : pattern) out.emplace_back(f.nValue, f.nDuration, f.bHold);
    return out;
}

cDbAnime Anime(const Frames& frames) {
    cDbAnime a;
    // A default record may start with frames of its own; without the clear, Anime({}) would not
    // surely give an animation without frames.
    a.m_vFrame.clear();
    for (auto [cell, time, hold] : frames) {
        cAnimeFrame f;
        f.m_nCell = cell;
        f.m_nTime = time;
        f.m_nHold = hold;
        a.m_vFrame.push_back(f);
    }
    return a;
}

class RuntimeTablesTest : public ::testing::Test {
protected:
    void SetUp() override { g_Database.SetDefaults(); }
    void TearDown() override {
        g_Database.SetDefaults();
        g_bClosing = 0;
    }
};

TEST_F(RuntimeTablesTest, AnimationsBecomeTickPatternsWithTerminators) {
    const Frames frames = {{5, 2, 0}, {6, 1, 1}, {7, 3, 0}};
    g_Database.m_vAnime = {Anime(frames), Anime(frames), Anime({})};
    BuildAnimeTable(AnimeTable);
    ASSERT_EQ(AnimeTable.size(), 3u);
    // Entry 0 differs from entry 1 though both have the same frames: durations are 0, hold is on
    // throughout and the end code is -2 instead of -4.
    EXPECT_EQ(Of(AnimeTable[0]), (Frames{{5, 0, 1}, {6, 0, 1}, {7, 0, 1}, {-2, 0, 1}}));
    // One unit of time is 6 ticks, so 2, 1 and 3 become 12, 6 and 18. The hold of the second frame
    // stays on for the third, which sets none itself.
    EXPECT_EQ(Of(AnimeTable[1]), (Frames{{5, 12, 0}, {6, 6, 1}, {7, 18, 1}, {-4, 0, 0}}));
    EXPECT_EQ(Of(AnimeTable[2]), (Frames{{-4, 0, 0}}));
    // Rebuilding replaces the table whole.
    g_Database.m_vAnime.resize(1);
    g_Database.m_vAnime[0] = Anime({});
    BuildAnimeTable(AnimeTable);
    ASSERT_EQ(AnimeTable.size(), 1u);
    EXPECT_EQ(Of(AnimeTable[0]), (Frames{{-2, 0, 1}}));
}

TEST_F(RuntimeTablesTest, EffectsBecomeTickPatternsWithoutHold) {
    auto effect = [](std::vector<std::pair<int, int>> pairs) {
        cDbEffect e;
        e.m_vFrame.clear();
        for (auto [cell, time] : pairs) e.m_vFrame.push_back(cIntPairRecord(cell, time));
        return e;
    };
    g_Database.m_vEffect = {effect({{3, 1}, {4, 1}}), effect({{3, 1}, {4, 1}}), effect({})};
    BuildEffectTable(EffectTable);
    ASSERT_EQ(EffectTable.size(), 3u);
    EXPECT_EQ(Of(EffectTable[0]), (Frames{{3, 0, 1}, {4, 0, 1}, {-2, 0, 1}}));
    EXPECT_EQ(Of(EffectTable[1]), (Frames{{3, 6, 0}, {4, 6, 0}, {-4, 0, 0}}));
    EXPECT_EQ(Of(EffectTable[2]), (Frames{{-4, 0, 0}}));
}

// A pattern copied from the table into a sequencer runs once, then stays on its end code; an
// animation without frames yields the end code at once and never leaves it.
TEST_F(RuntimeTablesTest, PatternsEndOnTheirTerminator) {
    g_Database.m_vAnime = {Anime({}), Anime({{5, 1, 0}}), Anime({})};
    BuildAnimeTable(AnimeTable);
    for (int n : {1, 2}) {
        std::vector<int> triples;
        for (const AnimFrame& f : AnimeTable[n]) triples.insert(triples.end(), {f.nValue, f.nDuration, f.bHold});
        const int* table[] = {triples.data(), nullptr};
        cAnimPattern pattern;
        pattern.Build(table);
        std::vector<int> values;
        for (int i = 0; i < 9; ++i) values.push_back(pattern.Advance());
        // Time 1 gives a duration of 6, yet the cell shows for five calls of Advance: the sixth
        // already returns the end code.
        const std::vector<int> expected = n == 1 ? std::vector<int>{5, 5, 5, 5, 5, -4, -4, -4, -4}
                                                 : std::vector<int>(9, -4);
        EXPECT_EQ(values, expected) << n;
    }
    EXPECT_EQ(g_bClosing.load(), 0);
}

}  // namespace

namespace {

// Stands in for the play's effect instance: notes how it was prepared.
struct cNotedInst {
    int index = -1, variant = -1, calls = 0;
    void Init(int i, int v) {
        index = i;
        variant = v;
        ++calls;
    }
};

TEST_F(RuntimeTablesTest, EffectInstancesArePreparedOncePerEntryAndVariant) {
    g_Database.m_vCharaEffect.resize(3);
    CheckedVector<cNotedInst> forward(5), reversed;
    BuildCharaEffectTable(forward, reversed);
    // The lists went in with 5 and 0 entries; both must come out with the database's 3.
    ASSERT_EQ(forward.size(), 3u);
    ASSERT_EQ(reversed.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(forward[i].index, i);
        EXPECT_EQ(forward[i].variant, 0);
        EXPECT_EQ(forward[i].calls, 1);
        EXPECT_EQ(reversed[i].variant, 1);
        EXPECT_EQ(reversed[i].calls, 1);
    }
    BuildScrEffectTable(forward, reversed);
    // The screen effects still have their default length, so the reused list shrinks from 3 to 2.
    EXPECT_EQ(forward.size(), 2u);
}

}  // namespace

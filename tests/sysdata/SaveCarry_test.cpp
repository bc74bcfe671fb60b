// Carrying hero state between stages, group by group.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "records/StageData.h"
#include "sysdata/SaveData.h"
#include "sysdata/SystemData.h"

namespace {

// The definition members each group carries, as the carry-over table names them. Groups 11, 12
// and 22-24 carry values outside the definition.
using Members = std::function<std::vector<const void*>(const cCharaTemplate&)>;
// The place in the table is the group number. Each entry gives addresses inside the definition
// passed to it, so they can be compared with those ChangedMembers finds in the same object. A
// group that carries nothing in the definition gives an empty list.
const Members kGroupMembers[25] = {
    [](const cCharaTemplate& t) -> std::vector<const void*> { return {&t.m_sGraphic, &t.m_cGraphicKind, &t.m_sGraphicColumn}; },
    [](const cCharaTemplate& t) -> std::vector<const void*> { return {&t.m_sAnimeSet}; },
    [](const cCharaTemplate& t) -> std::vector<const void*> { return {&t.m_cZ}; },
    [](const cCharaTemplate& t) -> std::vector<const void*> { return {&t.m_cTransparent}; },
    [](const cCharaTemplate& t) -> std::vector<const void*> {
        return {&t.m_sStartCharaEffect, &t.m_cStartEffectParamA, &t.m_cStartEffectParamB};
    },
    [](const cCharaTemplate& t) -> std::vector<const void*> { return {&t.m_cFixedDirection}; },
    [](const cCharaTemplate& t) -> std::vector<const void*> { return {&t.m_cFlying}; },
    [](const cCharaTemplate& t) -> std::vector<const void*> { return {&t.m_cInvincible}; },
    [](const cCharaTemplate& t) -> std::vector<const void*> { return {&t.m_cSize}; },
    [](const cCharaTemplate& t) -> std::vector<const void*> { return {&t.m_cScrollSync}; },
    [](const cCharaTemplate& t) -> std::vector<const void*> { return {&t.m_cSightShape, &t.m_cSight}; },
    [](const cCharaTemplate&) -> std::vector<const void*> { return {}; },
    [](const cCharaTemplate&) -> std::vector<const void*> { return {}; },
    [](const cCharaTemplate& t) -> std::vector<const void*> { return {&t.m_nMaxHp}; },
    [](const cCharaTemplate& t) -> std::vector<const void*> { return {&t.m_nMaxSp}; },
    [](const cCharaTemplate& t) -> std::vector<const void*> { return {&t.m_cHitRange}; },
    [](const cCharaTemplate& t) -> std::vector<const void*> { return {&t.m_nPower}; },
    [](const cCharaTemplate& t) -> std::vector<const void*> { return {&t.m_cImpact}; },
    [](const cCharaTemplate& t) -> std::vector<const void*> { return {&t.m_nDefence}; },
    [](const cCharaTemplate& t) -> std::vector<const void*> { return {&t.m_cImpactDefence}; },
    [](const cCharaTemplate& t) -> std::vector<const void*> { return {&t.m_sStop}; },
    [](const cCharaTemplate& t) -> std::vector<const void*> { return {&t.m_vFlow}; },
    [](const cCharaTemplate&) -> std::vector<const void*> { return {}; },
    [](const cCharaTemplate&) -> std::vector<const void*> { return {}; },
    [](const cCharaTemplate&) -> std::vector<const void*> { return {}; },
};

// The values differ from one another and from what the tests preset (200, 2, 1 and -1), so a value
// put in the wrong place shows.
constexpr int kHp = 41, kSp = 42, kEffect = 3, kParamA = 4, kParamB = 5, kTime = 77, kLives = 6, kBgm = 9;

// A definition whose every stored member differs from a fresh one, with two flows.
cCharaTemplate LiveDefinition() {
    cCharaTemplate live;
    live.RegisterFields(DATA_VERSION);
    int n = 0;
    // Adds 0x21 plus the field's number to each byte, so the first field's bytes go up by 33 and
    // the second's by 34. A byte wraps past 255 but still changes, as long as the sum added is not
    // a multiple of 256. Different steps also help to tell one field's value from another's.
    for (const FieldDesc& f : live.Fields()) {
        auto* bytes = static_cast<unsigned char*>(f.member);
        for (size_t i = 0; i < static_cast<size_t>(f.count) * f.size; ++i) bytes[i] = static_cast<unsigned char>(bytes[i] + 0x21 + n);
        ++n;
    }
    // The name and the flows are set through their own members, since changing the raw bytes of a
    // string or a vector would destroy it.
    live.m_strName = "live";
    live.m_vFlow.assign(2, DefaultTemplateFlow());
    live.m_vFlow[0].m_nFlowId = 4;  // flows without anything in them are dropped on save
    live.m_vFlow[1].m_nFlowId = 5;
    return live;
}

// The addresses of every stored member (and the flows) of t that differ from a fresh definition.
std::set<const void*> ChangedMembers(cCharaTemplate& t) {
    cCharaTemplate fresh;
    // Both are registered for the same version, so a field has the same index in both lists.
    // Registering t here makes the addresses point into t itself, even if it was copied from
    // another definition.
    fresh.RegisterFields(DATA_VERSION);
    t.RegisterFields(DATA_VERSION);
    std::set<const void*> changed;
    for (size_t i = 0; i < t.Fields().size(); ++i) {
        const FieldDesc& a = t.Fields()[static_cast<int>(i)];
        const FieldDesc& b = fresh.Fields()[static_cast<int>(i)];
        // Compares the whole field, count times size bytes, and notes the address in t, which is
        // what kGroupMembers gives for the same object.
        if (std::memcmp(a.member, b.member, static_cast<size_t>(a.count) * a.size) != 0) changed.insert(a.member);
    }
    // Flows count as changed when their number differs from a fresh definition's; what is in them
    // is checked by the tests that carry them.
    if (t.m_vFlow.size() != fresh.m_vFlow.size()) changed.insert(&t.m_vFlow);
    if (t.m_strName != fresh.m_strName) changed.insert(&t.m_strName);
    return changed;
}

// Applying a carried state reads the group switches in g_SystemData and writes the time limit and
// music of g_StageData. The fixture therefore keeps copies of these globals, starts each test with
// the groups and their resets off, and puts the copies back afterwards.
class CarryOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        nDataVersion = DATA_VERSION;
        m_groups = g_SystemData.m_vCarryGroups;
        m_resets = g_SystemData.m_vCarryResetOnMiss;
        m_timeLimit = g_StageData.m_nTimeLimit;
        m_bgm = g_StageData.m_nBgm;
        SwitchOnly({});
        g_SystemData.m_vCarryResetOnMiss.assign(25, 0);
    }
    void TearDown() override {
        g_SystemData.m_vCarryGroups = m_groups;
        g_SystemData.m_vCarryResetOnMiss = m_resets;
        g_StageData.m_nTimeLimit = m_timeLimit;
        g_StageData.m_nBgm = m_bgm;
    }
    // Switches on the listed groups and switches off the rest. The numbers must lie in 0 to 24, as
    // they index the table directly.
    static void SwitchOnly(const std::vector<int>& groups) {
        g_SystemData.m_vCarryGroups.assign(25, 0);
        for (int g : groups) g_SystemData.m_vCarryGroups[g] = 1;
    }
    // Stores with the fixed values above, so a test chooses only the hero and the definition.
    static void Store(cSaveData& s, int hero, const cCharaTemplate& live) {
        s.StoreCarriedState(hero, live, kHp, kSp, kEffect, kParamA, kParamB, kTime, kLives, kBgm);
    }

    CheckedVector<uint8_t> m_groups, m_resets;
    int32_t m_timeLimit = 0, m_bgm = 0;
};

TEST_F(CarryOverTest, EachGroupCarriesOnlyItsOwnValues) {
    const cCharaTemplate live = LiveDefinition();
    for (int group = 0; group < 25; ++group) {
        SCOPED_TRACE(::testing::Message() << "group " << group);
        SwitchOnly({group});
        // Set anew in each round, because the rounds for groups 22 and 24 overwrite them.
        g_StageData.m_nTimeLimit = 200;
        g_StageData.m_nBgm = 1;
        cSaveData s;
        s.m_nLives = 2;
        Store(s, 0, live);
        EXPECT_EQ(s.m_bCarryStored, 1);
        // Storing marks as held just the group that is switched on.
        for (int k = 0; k < 25; ++k) EXPECT_EQ(s.m_vCarryHeld[k], k == group ? 1 : 0) << k;

        cCharaTemplate applied;
        s.ApplyCarriedState(0, applied);
        std::set<const void*> expected;
        for (const void* m : kGroupMembers[group](applied)) expected.insert(m);
        // The sets must be equal, so the test fails both when a member of the group is missing and
        // when one of another group came along.
        EXPECT_EQ(ChangedMembers(applied), expected);
        // GetCarriedValues leaves its arguments alone when there is nothing to give, so -1 means
        // not carried.
        int hp = -1, sp = -1;
        s.GetCarriedValues(0, hp, sp);
        EXPECT_EQ(hp, group == 11 ? kHp : -1);
        EXPECT_EQ(sp, group == 12 ? kSp : -1);
        EXPECT_EQ(g_StageData.m_nTimeLimit, group == 22 ? kTime : 200);
        EXPECT_EQ(s.m_nLives, group == 23 ? kLives : 2);
        EXPECT_EQ(g_StageData.m_nBgm, group == 24 ? kBgm : 1);
        // The values come from where the table says.
        if (group == 4) {
            EXPECT_EQ(applied.m_sStartCharaEffect, kEffect);  // the running effect, not the definition's
            EXPECT_EQ(applied.m_cStartEffectParamA, kParamA);
            EXPECT_EQ(applied.m_cStartEffectParamB, kParamB);
        }
        if (group == 13) {
            EXPECT_EQ(applied.m_nMaxHp, live.m_nMaxHp);
        }
        if (group == 21) {
            ASSERT_EQ(applied.m_vFlow.size(), 2u);
            // The comparison above sees only the number of flows; this shows that their contents
            // and order came along too.
            EXPECT_EQ(applied.m_vFlow[1].m_nFlowId, 5);
        }
    }
}

TEST_F(CarryOverTest, StoredGraphicZeroBecomesOne) {
    SwitchOnly({0});
    cCharaTemplate live;
    live.m_sGraphic = 0;
    live.m_cGraphicKind = 3;
    cSaveData s;
    Store(s, 0, live);
    cCharaTemplate applied;
    // Neither 0 nor 1, so the 1 found below must come from the carried state.
    applied.m_sGraphic = 9;
    s.ApplyCarriedState(0, applied);
    // Only the graphic's number is raised from 0 to 1; its kind, carried by the same group, stays
    // as stored.
    EXPECT_EQ(applied.m_sGraphic, 1);
    EXPECT_EQ(applied.m_cGraphicKind, 3);
}

// A value is applied only when a state was stored, its group is marked held and switched on, and,
// for the hero's own values, the hero has an entry. The steps below take these conditions away one
// at a time.
TEST_F(CarryOverTest, NothingIsAppliedWithoutAStoredHeldValue) {
    SwitchOnly({2, 11, 23});
    g_SystemData.m_vCarryResetOnMiss[2] = 1;
    g_SystemData.m_vCarryResetOnMiss[11] = 1;
    cCharaTemplate live;
    live.m_cZ = 6;

    cSaveData notStored;
    cCharaTemplate untouched;
    // The value and the held marks are put in by hand without a call to StoreCarriedState. The
    // fresh definition's 3 must stay.
    notStored.m_vCarried[0].m_Template.m_cZ = 6;
    notStored.m_vCarryHeld.assign(25, 1);
    notStored.ApplyCarriedState(0, untouched);
    EXPECT_EQ(untouched.m_cZ, 3);

    cSaveData s;
    s.m_nLives = 2;
    Store(s, 2, live);
    ASSERT_EQ(s.m_vCarried.size(), 3u);  // grown to the hero's index
    EXPECT_EQ(s.m_vCarried[2].m_Template.m_cZ, 6);
    // A hero without a stored entry gets nothing.
    cCharaTemplate other;
    // The entries end at hero 2. For hero 3 even the lives stay as they were, although they do not
    // belong to a hero's definition. An index of -1 is accepted and gives nothing.
    s.ApplyCarriedState(3, other);
    int hp = -1, sp = -1;
    s.GetCarriedValues(3, hp, sp);
    s.GetCarriedValues(-1, hp, sp);
    EXPECT_EQ(other.m_cZ, 3);
    EXPECT_EQ(hp, -1);
    EXPECT_EQ(s.m_nLives, 2);

    // After a miss the groups marked for reset no longer apply; the others still do.
    s.ResetFlaggedValues();
    EXPECT_EQ(s.m_vCarryHeld[2], 0);
    EXPECT_EQ(s.m_vCarryHeld[11], 0);
    EXPECT_EQ(s.m_vCarryHeld[23], 1);
    cCharaTemplate applied;
    s.ApplyCarriedState(2, applied);
    s.GetCarriedValues(2, hp, sp);
    EXPECT_EQ(applied.m_cZ, 3);
    EXPECT_EQ(hp, -1);
    EXPECT_EQ(s.m_nLives, kLives);

    // A group switched off after the store is not applied either.
    SwitchOnly({2});
    // The mark is set again by hand and the 6 is applied, so the reset cleared only the mark and
    // kept the stored value. Group 23 is still held but now switched off, so the lives stay at 2.
    s.m_vCarryHeld[2] = 1;
    s.m_nLives = 2;
    s.ApplyCarriedState(2, applied);
    EXPECT_EQ(applied.m_cZ, 6);
    EXPECT_EQ(s.m_nLives, 2);
}

TEST_F(CarryOverTest, CarriedStateSurvivesASave) {
    // One group of each sort: 8 a plain member, 12 a value outside the definition and 21 the
    // flows, whose number varies.
    SwitchOnly({8, 12, 21});
    cCharaTemplate live = LiveDefinition();
    cSaveData s;
    Store(s, 0, live);
    FILE* fp = std::tmpfile();
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(s.Save(fp), 1);
    // The same stream is read next, so it must go back to the start after the writing.
    std::rewind(fp);
    // The version being read is a global, and the save is loaded here on its own, so the test sets
    // it first.
    nFileVersion = DATA_VERSION;
    cSaveData loaded;
    ASSERT_EQ(loaded.Load(fp), 1);
    std::fclose(fp);
    cCharaTemplate applied;
    loaded.ApplyCarriedState(0, applied);
    int hp = -1, sp = -1;
    loaded.GetCarriedValues(0, hp, sp);
    EXPECT_EQ(applied.m_cSize, live.m_cSize);
    EXPECT_EQ(applied.m_vFlow.size(), 2u);
    EXPECT_EQ(sp, kSp);
    // The hit points were passed to the store, but group 11 was off, so they must not come back
    // from the file as carried.
    EXPECT_EQ(hp, -1);
}

}  // namespace

/*
 * Builds condition records by hand and checks what the play makes of them: single comparisons,
 * lists joined by a mode, and the lists held by map cells, characters, items and flows. The
 * fixture gives each test a fresh set of save variables and one hero. Stage and character
 * variables are written directly, then the same condition is evaluated again to see its result
 * change. The last test compares distances, where the geometry of two characters replaces the
 * variables.
 */
#include <gtest/gtest.h>

#include <vector>

#include "actors/MapTestEnv.h"
#include "records/Flow.h"

namespace {

constexpr int COMMON = 1, STAGE = 2, CHARA = 3, DISTANCE = 7;

// Fills only the left variable, the comparison and the constant. A distance condition also needs
// its target, shape and extra dots, which its test sets afterwards.
cCond Cond(int kind, int var, int compare, int32_t value) {
    cCond c;
    c.m_nKind = static_cast<uint8_t>(kind);
    c.m_nLeftVar = static_cast<int16_t>(var);
    c.m_nCompare = static_cast<uint8_t>(compare);
    c.m_nConst = value;
    return c;
}

CheckedVector<cCond> CondList(std::vector<cCond> conds) { return CheckedVector<cCond>(conds.begin(), conds.end()); }

class ConditionTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        m_savedVars = g_SaveData.m_vVariables;
        // 1001 entries make index 1000, which the comparison test writes, the last valid one. The
        // save data is global, so TearDown puts the old variables back.
        g_SaveData.m_vVariables.assign(1001, 0);
        Play().m_Heroes.assign(1, cHero());
        SetUpChara(*Play().Hero(), 0, KIND_HERO);
    }
    void TearDown() override {
        g_SaveData.m_vVariables = m_savedVars;
        MapTest::TearDown();
    }
    CheckedVector<int32_t> m_savedVars;
};

TEST_F(ConditionTest, ListsCombineByModeAndConditionsCompareByKind) {
    const cCond yes = Cond(STAGE, 0, 0, 0), no = Cond(STAGE, 0, 0, 1);
    struct Case {
        int mode;
        std::vector<cCond> list;
        int result;
    };
    // Mode 0 needs every condition and mode 1 needs one, so an empty list passes in mode 0 and
    // fails in mode 1. Mode 2 fails even with a condition that holds.
    const Case kCases[] = {
        {0, {}, 1},         {0, {yes, yes}, 1}, {0, {yes, no}, 0},
        {1, {}, 0},         {1, {no, yes}, 1},  {1, {no, no}, 0},
        {2, {yes}, 0},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(EvalCondList(CondList(c.list), c.mode, nullptr, nullptr), c.result) << c.mode << " " << c.list.size();
    }

    TestChara chara;
    SetUpChara(chara, 2, KIND_CHARA);
    g_SaveData.m_vVariables[1000] = -7;
    Play().m_StageVars[999] = -7;
    chara.m_vVars[8] = -7;
    struct Compare {
        int code;
        int32_t value;
        int result;
    };
    // All rows test a variable holding -7. Codes 6 and 7 are opposites: -7 is a multiple of 7 but
    // not of 2, and a constant of 0 passes code 6 instead of dividing by zero.
    const Compare kCompares[] = {
        {0, -7, 1}, {1, -7, 0}, {2, -7, 1}, {3, -8, 0}, {4, -8, 1}, {5, -7, 0},
        {6, 7, 1},  {6, 0, 1},  {6, 2, 0},  {7, 2, 1},  {7, 0, 0},  {8, -7, 0},
    };
    for (const Compare& k : kCompares) {
        EXPECT_EQ(EvalCond(Cond(COMMON, 1000, k.code, k.value), &chara, nullptr), k.result) << k.code << " " << k.value;
        EXPECT_EQ(EvalCond(Cond(STAGE, 999, k.code, k.value), &chara, nullptr), k.result) << k.code << " " << k.value;
        EXPECT_EQ(EvalCond(Cond(CHARA, 8, k.code, k.value), &chara, nullptr), k.result) << k.code << " " << k.value;
    }
    // Kinds 0 and 8 fail although comparing 0 with 0 would hold.
    EXPECT_EQ(EvalCond(Cond(0, 0, 0, 0), &chara, nullptr), 0);
    EXPECT_EQ(EvalCond(Cond(8, 0, 0, 0), &chara, nullptr), 0);
}

TEST_F(ConditionTest, ACellsConditionsDecideItsHitKindAndAOnceListStaysPassed) {
    cMapCell& cell = Put(12, 12, 1);
    cell.m_vCond = CondList({Cond(STAGE, 5, 0, 1)});
    for (int once : {0, 1}) {
        cell.m_cCondOnce = static_cast<int8_t>(once);
        // Without this reset, a pass remembered from the round before would hide the first failing
        // check.
        cell.m_bCondPassed = 0;
        Play().m_StageVars[5] = 0;
        EXPECT_EQ(cell.GetHitKind(0), 0) << "conditions fail";
        Play().m_StageVars[5] = 1;
        EXPECT_EQ(cell.GetHitKind(0), 1);
        EXPECT_EQ(cell.m_bCondPassed, 1);
        Play().m_StageVars[5] = 0;
        EXPECT_EQ(cell.GetHitKind(0), once) << "once " << once;
    }
    // The once list is still passed here, so only the side decides: side 3 gives 0 while side 2
    // still hits.
    cell.m_cPassSide = 3;
    EXPECT_EQ(cell.GetHitKind(3), 0) << "its side passes through";
    EXPECT_EQ(cell.GetHitKind(2), 1);
}

TEST_F(ConditionTest, CharactersItemsAndFlowsEvaluateTheirOwnLists) {
    TestChara chara;
    SetUpChara(chara, 2, KIND_CHARA);
    chara.m_Def.m_vCond = CondList({Cond(CHARA, 1, 0, 4)});
    EXPECT_EQ(Play().CheckCharaConds(&chara), 0);
    chara.m_vVars[1] = 4;
    EXPECT_EQ(Play().CheckCharaConds(&chara), 1) << "with its own variables";
    EXPECT_EQ(chara.m_bCondPassed, 1);

    // Items are evaluated against the hero.
    cPlacedObject item;
    item.m_ItemData.m_vCond = CondList({Cond(CHARA, 1, 0, 4)});
    EXPECT_EQ(Play().CheckItemConds(&item), 0);
    // The other character's variable 1 is already 4, yet the item failed above; only the hero's
    // own variable makes it pass.
    Play().Hero()->m_vVars[1] = 4;
    EXPECT_EQ(Play().CheckItemConds(&item), 1);

    cFlow flow;
    flow.m_vCond = CondList({Cond(CHARA, 1, 0, 9), Cond(CHARA, 1, 0, 4)});
    flow.m_nCondMode = 1;
    flow.m_bCondOnce = 1;
    cFlowRun run;
    run.m_pFlow = &flow;
    EXPECT_EQ(Play().CheckFlowConds(&run, &chara), 1);
    EXPECT_EQ(run.m_bCondsPassed, 1);
    // Neither condition holds any more (0 is not 9 or 4), so the result 1 can come only from the
    // pass kept in the run.
    chara.m_vVars[1] = 0;
    EXPECT_EQ(Play().CheckFlowConds(&run, &chara), 1) << "once passed";
}

TEST_F(ConditionTest, DistanceToTheHeroOrATargetByShape) {
    cHero& hero = *Play().Hero();
    hero.m_dX = hero.m_dY = 400;  // screen 400..431 with the camera at 0
    hero.ClampToStageX(CLAMP_MAP);
    hero.ClampToStageY(CLAMP_MAP);
    TestChara chara;
    SetUpChara(chara, 2, KIND_CHARA);
    chara.Place(500, 400);  // screen 500..531: centres 100 apart
    struct Case {
        const char* name;
        int target, shape, dir, hbl, dots;
        int inRange;  // -1: the condition fails whatever it compares
    };
    // A half block is 16 dots: the circle reaches 6 * 16 + 4 = 100 dots, exactly the distance
    // between centres, and 99 falls short. The side shapes measure the gap between the boxes,
    // about 68 dots, so 5 half blocks (80) reach and 4 (64) do not.
    const Case kCases[] = {
        {"circle at the range", 0, 6, 1, 6, 4, 1},
        {"circle a dot short", 0, 6, 1, 6, 3, 0},
        {"both sides, reaching", 0, 0, 1, 5, 0, 1},
        {"both sides, short", 0, 0, 1, 4, 0, 0},
        {"ahead, facing away", 0, 1, 1, 5, 0, 0},
        {"ahead, facing the hero", 0, 1, 0, 5, 0, 1},
        {"behind", 0, 2, 1, 5, 0, 1},
        {"vertical, level", 0, 3, 1, 0, 0, 1},
        {"another shape", 0, 9, 1, 50, 0, 0},
        {"empty slot", 2, 6, 1, 50, 0, -1},
        {"no such slot", 5, 6, 1, 50, 0, -1},
    };
    for (const Case& c : kCases) {
        chara.m_nDir = c.dir;
        cCond cond = Cond(DISTANCE, 0, 0, c.hbl);
        cond.m_nLeftObj = static_cast<uint8_t>(c.target);
        cond.m_nDistShape = static_cast<uint8_t>(c.shape);
        cond.m_nRightVar = static_cast<int16_t>(c.dots);
        for (int compare : {0, 1}) {
            cond.m_nCompare = static_cast<uint8_t>(compare);
            // Compare 1 inverts the answer, so out of range gives 1 there. A missing target gives
            // 0 for both.
            const int want = c.inRange < 0 ? 0 : (c.inRange == 1) == (compare == 0);
            EXPECT_EQ(EvalCond(cond, &chara, nullptr), want) << c.name << " compare " << compare;
        }
    }
}

}  // namespace

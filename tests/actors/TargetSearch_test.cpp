/*
 * Checks the searches that pick one character out of a list: by distance, by list order, from the
 * end of a reference list and by id. The tests fill the play's character list through the fixture,
 * run a search on it and compare the id of the result. Insertion order matters, because it settles
 * ties and decides which match comes first or last. Filters start from their defaults, and a test
 * sets just the fields it needs.
 */
#include <gtest/gtest.h>

#include "ActorTestEnv.h"
#include "actors/Hero.h"
#include "actors/StageChara.h"
#include "actors/TargetSearch.h"

namespace {

class TargetSearchTest : public ActorTest {
protected:
    // A present, in-view stage character whose screen centre is (x, y).
    cStageChara& Add(int id, int x, int y) {
        auto c = std::make_unique<cStageChara>();
        c->m_nId = id;
        // The box is 32 wide and high, so its corner lies 16 before the centre: x = 110 gives 94,
        // and 94 + 32 / 2 is 110 again.
        c->m_rcScreen[0] = x - 16;
        c->m_rcScreen[1] = y - 16;
        c->m_nBoxW = c->m_nBoxH = 32;
        c->m_bPresent = c->m_bInView = 1;
        // The filter cases index this vector directly, up to 8, so it needs its full size first.
        // The zeros also let the untouched second character pass the variable filters.
        c->m_vVars.assign(CHARA_VARS, 0);
        Play().m_Charas.push_back(std::move(c));
        // The move left c empty, so the character is reached through the list, which now owns it.
        // The reference stays good while later calls add more characters.
        return *Play().m_Charas.back();
    }
    // Turns "nobody found" into -1, which no character here has as its id.
    int Id(const cChara* c) { return c ? c->m_nId : -1; }
};

TEST_F(TargetSearchTest, NearestByManhattanDistanceWithTiesByListOrder) {
    Add(1, 110, 100);    // distance 15 from (100, 95)
    Add(2, 100, 110);    // 15 too: later in the list
    Add(3, 120, 120);
    cCharaFilter none;
    EXPECT_EQ(Id(FindNearestChara(100, 95, Play().m_Charas, NEAREST_ALL, none)), 1);
    // The same characters in reverse order: 2 now comes before 1 at the equal distance 15, so 2
    // wins.
    std::list<cChara*> side;
    for (auto it = Play().m_Charas.rbegin(); it != Play().m_Charas.rend(); ++it) side.push_back(it->get());
    EXPECT_EQ(Id(FindNearestChara(100, 95, side, NEAREST_ALL, none)), 2);
}

TEST_F(TargetSearchTest, ModesChooseByPresenceAndView) {
    cStageChara& nearOut = Add(1, 100, 100);
    nearOut.m_bInView = 0;
    Add(2, 300, 300);
    cStageChara& absent = Add(3, 100, 101);
    absent.m_bPresent = 0;
    cCharaFilter none;
    const CharaList& list = Play().m_Charas;
    // Character 1 is at distance 0 but out of view, and 3 is absent, so the far character 2 wins
    // at 400.
    EXPECT_EQ(Id(FindNearestChara(100, 100, list, NEAREST_VIEW_FIRST, none)), 2);
    EXPECT_EQ(Id(FindNearestChara(100, 100, list, NEAREST_ALL, none)), 1);
    EXPECT_EQ(Id(FindNearestChara(100, 100, list, NEAREST_IN_VIEW, none)), 2);
    // An unknown mode finds nobody, even with candidates in the list.
    EXPECT_EQ(Id(FindNearestChara(100, 100, list, 3, none)), -1);
    list.back()->m_bPresent = 0;
    Play().m_Charas.front()->m_bPresent = 1;
    (*std::next(Play().m_Charas.begin()))->m_bInView = 0;
    // Nothing in view: the view-first mode falls back to those out of view.
    EXPECT_EQ(Id(FindNearestChara(100, 100, list, NEAREST_VIEW_FIRST, none)), 1);
    // Character 3 still has its view flag set, but being absent rules it out.
    EXPECT_EQ(Id(FindNearestChara(100, 100, list, NEAREST_IN_VIEW, none)), -1);
    // The common form: in view only when the stage asks for it.
    g_StageData.m_bHitFilter = 0;
    EXPECT_EQ(Id(FindNearestToPoint(100, 100, list)), 1);
    g_StageData.m_bHitFilter = 1;
    EXPECT_EQ(Id(FindNearestToPoint(100, 100, list)), -1);
}

TEST_F(TargetSearchTest, EachFilterLeavesOutWhatItNames) {
    struct Case {
        const char* name;
        void (*setup)(cStageChara& c, cCharaFilter& f);
    };
    // Each setup spoils only the nearer character, so the search must move on to 2. For example,
    // -7 leaves a remainder when divided by 3 and is rejected, while the other character's 0
    // passes. The dead case sets no filter field at all.
    const Case kCases[] = {
        {"character id", [](cStageChara& c, cCharaFilter& f) { f.bIdFilter = 1; f.nId = 0; c.m_Def.m_cCharaId = 5; }},
        {"dead", [](cStageChara& c, cCharaFilter&) { c.m_bDead = 1; }},
        {"excluded id", [](cStageChara& c, cCharaFilter& f) { f.bExcludeId = 1; f.nExcludeId = c.m_nId; }},
        {"invincible 1", [](cStageChara& c, cCharaFilter& f) { f.bExcludeInvincible1 = 1; c.m_Def.m_cInvincible = 1; }},
        {"invincible 2", [](cStageChara& c, cCharaFilter& f) { f.bExcludeInvincible2 = 1; c.m_Def.m_cInvincible = 2; }},
        {"block character", [](cStageChara& c, cCharaFilter& f) { f.bExcludeBlockCharas = 1; c.m_Def.m_cBlockChara = 1; }},
        {"variable =", [](cStageChara& c, cCharaFilter& f) { f.bVarFilter = 1; f.nVarNo = 3; c.m_vVars[3] = 1; }},
        {"variable <", [](cStageChara& c, cCharaFilter& f) { f.bVarFilter = 1; f.nVarNo = 8; f.nValue = 1; f.nCompare = 5; c.m_vVars[8] = 3; }},
        {"divisible by 3", [](cStageChara& c, cCharaFilter& f) { f.bVarFilter = 1; f.nVarNo = 1; f.nValue = 3; f.nCompare = 6; c.m_vVars[1] = -7; }},
        {"unknown comparison", [](cStageChara&, cCharaFilter& f) { f.bVarFilter = 1; f.nVarNo = 1; f.nCompare = 8; }},
    };
    for (const Case& c : kCases) {
        Play().m_Charas.clear();
        cStageChara& near = Add(1, 100, 100);
        Add(2, 200, 200);
        cCharaFilter filter;
        c.setup(near, filter);
        // An unknown comparison code rejects both characters, so nobody is left. The std::string
        // makes == compare the text and not the pointers.
        const int want = std::string(c.name) == "unknown comparison" ? -1 : 2;
        EXPECT_EQ(Id(FindNearestChara(100, 100, Play().m_Charas, NEAREST_ALL, filter)), want) << c.name;
        EXPECT_EQ(Id(FindFirstChara(Play().m_Charas, filter)), want) << c.name;
    }
    // Codes 6 and 7 with value 0: every value counts as divisible.
    Play().m_Charas.clear();
    Add(1, 100, 100).m_vVars[2] = 9;
    cCharaFilter divisible;
    divisible.bVarFilter = 1;
    divisible.nVarNo = 2;
    divisible.nCompare = 6;
    EXPECT_EQ(Id(FindFirstChara(Play().m_Charas, divisible)), 1);
    // Code 7 is the opposite test: as 9 counts as divisible by 0, it now rejects the character
    // that code 6 accepted.
    divisible.nCompare = 7;
    EXPECT_EQ(Id(FindFirstChara(Play().m_Charas, divisible)), -1);
}

TEST_F(TargetSearchTest, LastInReferencesSearchesFromTheEnd) {
    cStageChara& a = Add(1, 0, 0);
    cStageChara& b = Add(2, 0, 0);
    cStageChara& c = Add(3, 0, 0);
    a.m_nSide = 1;
    b.m_nSide = 2;
    c.m_nSide = 1;
    // The null entry lies behind a and b, so a search for 4 from the end has to step over it, and
    // over c with its 2, before reaching them.
    CheckedVector<CharaRef> refs{{&a, 4}, {&b, 4}, {nullptr, 4}, {&c, 2}};
    cCharaFilter none;
    EXPECT_EQ(Id(FindLastInRefs(refs, 4, 1, 0, none)), 1);
    EXPECT_EQ(Id(FindLastInRefs(refs, 4, 0, 1, none)), 2);
    EXPECT_EQ(Id(FindLastInRefs(refs, 2, 1, 0, none)), 3);
    EXPECT_EQ(Id(FindLastInRefs(refs, 0, 1, 1, none)), -1);
    b.m_bDead = 1;
    // Both sides are allowed with these arguments: b won above for being later, and once it is
    // dead the search goes on to a.
    EXPECT_EQ(Id(FindLastInRefs(refs, 4, 0, 1, none)), 1);
}

TEST_F(TargetSearchTest, FindCharaByIdPrefersAHero) {
    Add(5, 0, 0);
    Add(7, 0, 0);
    Play().m_Heroes.assign(1, cHero());
    Play().m_Heroes.front().m_nId = 7;
    // Compares addresses, since the hero and a stage character share id 7 and the id alone could
    // not tell them apart.
    EXPECT_EQ(FindCharaById(7), &Play().m_Heroes.front());
    EXPECT_EQ(FindCharaById(5), Play().m_Charas.front().get());
    EXPECT_EQ(FindCharaById(6), nullptr);
}

}  // namespace

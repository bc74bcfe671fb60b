/*
 * Checks how characters die and leave the play: killing, defeating, resolving a whole list of
 * defeats, and removing a character that others still point to. Each added character is owned by
 * one list and pointed to by a side list and a drawing layer, so these have to shrink together. A
 * recorder logs deaths under the names given here, and its touch result can make a death end the
 * stage. The later tests follow the links between owners, targets and shots, which must be cut on
 * both sides before the object is freed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "actors/MapTestEnv.h"
#include "app/AppWindow.h"
#include "platform/WindowQueue.h"
#include "sysdata/SaveData.h"

namespace {

using Log = std::vector<std::string>;

// A play with its hero and stage characters named for the recorder.
class DefeatTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        Play().m_Heroes.assign(1, cHero());
        // Taken after the assign, since refilling the hero list could leave an earlier pointer
        // dangling.
        hero = Play().Hero();
        SetUpChara(*hero, 0, KIND_HERO);
        hero->m_Def.m_nMaxHp = hero->m_nHp = 5;
        m_rec.m_Names[hero] = "hero";
    }
    void TearDown() override {
        Play().ClearLists();
        MapTest::TearDown();
    }

    // The character is owned by m_Charas, while the side and layer lists hold plain pointers.
    // Moving the unique_ptr does not move the object, so the returned reference stays valid until
    // the character is removed or the lists are cleared. IDs start at 11, clear of the hero's 0.
    TestChara& Add(const std::string& name, int hp) {
        auto c = std::make_unique<TestChara>();
        SetUpChara(*c, ++m_nextId, KIND_CHARA);
        c->m_Def.m_nMaxHp = 10;
        c->m_nHp = hp;
        TestChara& ref = *c;
        m_rec.m_Names[&ref] = name;
        Play().m_SideCharas[0].push_back(&ref);
        Play().m_ZLayers[0].push_back(&ref);
        Play().m_Charas.push_back(std::move(c));
        return ref;
    }
    std::string Names() const {
        std::string s;
        for (const auto& c : Play().m_Charas) s += m_rec.Name(c.get());
        return s;
    }
    cScenePlay& Play() const { return *m_play; }

    cHero* hero = nullptr;
    int m_nextId = 10;
};

TEST_F(DefeatTest, KillingTheHeroIsItsDeathPathAndADeadCharacterDiesOnce) {
    EXPECT_EQ(Play().KillChara(hero), STEP_HERO_DEATH);
    EXPECT_FALSE(hero->m_bDead) << "the caller takes the hero's death path";
    TestChara& a = Add("a", 0);
    EXPECT_EQ(Play().KillChara(&a), STEP_GO_ON);
    EXPECT_TRUE(a.m_bDead);
    EXPECT_EQ(Play().KillChara(&a), STEP_GO_ON);
    // Two kills leave one log entry: the second call returns early in effect because the character
    // is already dead.
    EXPECT_EQ(m_rec.m_Log, Log{"a 5 - 0"});

    // Defeating the hero kills it; a death that ends the stage begins the stage end.
    EXPECT_EQ(Play().DefeatChara(hero), STEP_HERO_DEATH);
    EXPECT_TRUE(hero->m_bDead);
    // A hero's death is reported by the return value alone; it does not start the stage end phase
    // as b's death does below.
    EXPECT_NE(Play().m_nPhase, PLAY_PHASE_STAGE_END);
    TestChara& b = Add("b", 0);
    m_rec.m_nTouchResult = STEP_STAGE_END;  // its carried item clears the stage
    EXPECT_EQ(Play().DefeatChara(&b), STEP_STAGE_END);
    EXPECT_EQ(Play().m_nPhase, PLAY_PHASE_STAGE_END);
}

TEST_F(DefeatTest, DefeatsAreResolvedInListOrderAndKeptOnlyUnderTheSwitch) {
    for (int keep : {0, 1}) {
        g_SystemData.m_bKeepDefeated = keep;
        Play().ClearLists();
        m_rec.m_Log.clear();
        Add("a", 5);
        Add("b", 0);
        // With 3 HP left, this one goes only because of the kill request. It is removed under both
        // settings and never logged as a death.
        Add("c", 3).m_bKillRequest = 1;
        Add("d", -2);
        EXPECT_EQ(Play().ResolveDefeats(), STEP_GO_ON) << keep;
        EXPECT_EQ(m_rec.m_Log, (Log{"b 5 - 0", "d 5 - 0"})) << "a vanishing character does not die";
        EXPECT_EQ(Names(), keep ? "abd" : "a");
        for (const auto& c : Play().m_Charas) EXPECT_EQ(c->m_bDead, c->m_nHp <= 0);
        EXPECT_EQ(Play().m_SideCharas[0].size(), Play().m_Charas.size());
        EXPECT_EQ(Play().m_ZLayers[0].size(), Play().m_Charas.size());
    }

    // A defeat that ends the stage removes the character and ends the resolving.
    for (int keep : {0, 1}) {
        g_SystemData.m_bKeepDefeated = keep;
        Play().ClearLists();
        // Put back to play, because the round before left the stage end phase set and the check
        // below would then pass by itself.
        Play().m_nPhase = PLAY_PHASE_PLAY;
        m_rec.m_nTouchResult = STEP_STAGE_END;
        Add("a", 0);
        Add("b", 0);
        EXPECT_EQ(Play().ResolveDefeats(), STEP_STAGE_END);
        // Here a goes even when defeated characters are kept, and b stays unresolved although its
        // HP is 0.
        EXPECT_EQ(Names(), "b");
        EXPECT_EQ(Play().m_nPhase, PLAY_PHASE_STAGE_END);
        m_rec.m_nTouchResult = STEP_GO_ON;
    }

    // The hero out of HP dies first and ends the sub-step.
    Play().ClearLists();
    Add("a", 0);
    hero->m_nHp = 0;
    // DefeatChara reports the hero's death as STEP_HERO_DEATH, but ResolveDefeats hands
    // STEP_STAGE_END to its caller.
    EXPECT_EQ(Play().ResolveDefeats(), STEP_STAGE_END);
    EXPECT_TRUE(hero->m_bDead);
    EXPECT_EQ(Names(), "a");
}

// A kept defeated character stays in the list, dead, through the later HP checks: it is defeated
// once, with one sound 10 and one score.
TEST_F(DefeatTest, AKeptDefeatedCharacterIsDefeatedOnlyOnce) {
    std::vector<int> sounds;
    platform::InitWindowThread();
    platform::SetWindowProc([&](uint32_t msg, platform::WPARAM w, platform::LPARAM) -> platform::LRESULT {
        if (msg == WM_USER_PLAY_SE) sounds.push_back(static_cast<int>(w));
        return 0;
    });
    g_hWnd = reinterpret_cast<HWND>(1);
    g_SystemData.m_bKeepDefeated = 1;
    g_SaveData.m_nScore = 0;
    TestChara& a = Add("a", 0);
    a.m_Def.m_nScore = 50;
    // Defeating it again at each check would give a score of 150 and three sounds.
    for (int check = 0; check < 3; ++check) EXPECT_EQ(Play().ResolveDefeats(), STEP_GO_ON) << check;
    g_hWnd = nullptr;
    // The callback holds a reference to the local sounds, so it has to be taken out before the
    // test returns.
    platform::SetWindowProc(nullptr);
    EXPECT_EQ(Names(), "a");
    EXPECT_EQ(m_rec.m_Log, Log{"a 5 - 0"});
    EXPECT_EQ(sounds, std::vector<int>{10});
    EXPECT_EQ(g_SaveData.m_nScore, 50);
}

TEST_F(DefeatTest, AnOwnerThatDiesLeavesItsChildrenWithoutOwner) {
    TestChara& owner = Add("owner", 0);
    TestChara& child = Add("child", 5);
    child.LinkOwner(&owner);
    ASSERT_EQ(child.m_pOwner, &owner);
    // The single entry belongs to the child, whose target slot 0 holds the hero.
    ASSERT_EQ(hero->m_vRefs.size(), 1u);
    owner.Die();
    EXPECT_EQ(child.m_pOwner, nullptr);
    EXPECT_TRUE(owner.m_vRefs.empty());
    // Die cut the links but left the owner in the list, so it is still the first entry; once it is
    // gone, the child is first.
    Play().RemoveStageChara(Play().m_Charas.begin());
    EXPECT_EQ(child.m_pOwner, nullptr);
    EXPECT_EQ(child.m_vTargets[0], hero);

    Play().RemoveStageChara(Play().m_Charas.begin());
    EXPECT_TRUE(hero->m_vRefs.empty()) << "the hero no longer lists the removed child";
}

TEST_F(DefeatTest, RemovingACharacterLeavesNoSlotListOrReferenceHoldingIt) {
    TestChara& a = Add("a", 5);
    TestChara& t = Add("t", 5);
    TestChara& b = Add("b", 5);
    // Kept for comparing addresses only, as the object is freed by the removal below.
    cChara* gone = &t;
    // Writes both halves of a link: the slot that points at the target, and the target's back
    // reference naming the holder and slot. Both are needed for the removal to find and clear the
    // slot.
    auto target = [](cChara& who, int slot, cChara& whom) {
        who.m_vTargets[slot] = &whom;
        whom.m_vRefs.push_back(CharaRef(&who, slot));
    };
    target(a, 1, t);
    target(b, 0, t);
    target(b, 3, t);
    target(t, 2, a);
    t.LinkOwner(&b);
    // The shot is in no list of the play, so the removal can reach it only through t's shot
    // references: slot 0 for the target and REF_OWNER for the owner.
    cShot shot;
    shot.m_pTarget = shot.m_pOwner = &t;
    t.m_vShotRefs.push_back(ShotRef(&shot, 0));
    t.m_vShotRefs.push_back(ShotRef(&shot, REF_OWNER));

    Play().RemoveStageChara(std::next(Play().m_Charas.begin()));
    EXPECT_EQ(Names(), "ab");
    EXPECT_EQ(a.m_vTargets[1], nullptr);
    EXPECT_EQ(b.m_vTargets[0], nullptr);
    EXPECT_EQ(b.m_vTargets[3], nullptr);
    EXPECT_EQ(shot.m_pTarget, nullptr);
    EXPECT_EQ(shot.m_pOwner, nullptr);
    for (cChara* c : {static_cast<cChara*>(hero), static_cast<cChara*>(&a), static_cast<cChara*>(&b)}) {
        for (const CharaRef& r : c->m_vRefs) EXPECT_NE(r.first, gone) << m_rec.Name(c);
        for (cChara* slot : c->m_vTargets) EXPECT_NE(slot, gone) << m_rec.Name(c);
        EXPECT_NE(c->m_pOwner, gone);
    }
    // Every side and layer is searched, not just index 0 where Add put the character.
    for (const auto& side : Play().m_SideCharas) EXPECT_EQ(std::count(side.begin(), side.end(), gone), 0);
    for (const auto& layer : Play().m_ZLayers) EXPECT_EQ(std::count(layer.begin(), layer.end(), gone), 0);
}

}  // namespace

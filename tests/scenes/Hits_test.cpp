/*
 * Runs the play's hit pass and item pass over objects placed by hand, then checks the triggers and
 * sounds, the hit points and which shots remain. The fixture puts characters and shots straight
 * into the play's owning and by-side lists; a recorder on the trigger seam and a window procedure
 * for sound messages write to one log, so the order between the two can be compared. Tests that
 * loop over cases clear the lists at each turn and put the hero back where they need it. The last
 * two tests compare the pass with a plain walk of every pair over seeded layouts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "actors/MapTestEnv.h"
#include "app/App.h"
#include "app/AppWindow.h"
#include "platform/WindowQueue.h"

namespace {

using Log = std::vector<std::string>;

// Triggers, with what the seam sees of the play at that moment, and sounds, in one log.
class HitRecorder : public Recorder {
public:
    // The base call must come first: it appends the line that the HP text is added to. The test's
    // callback runs last, so it can extend that same line or change the play before the pass goes
    // on.
    void FireTrigger(cChara& chara, int trigger, cChara* other, int id) override {
        Recorder::FireTrigger(chara, trigger, other, id);
        if (m_bShowHp) m_Log.back() += " hp " + std::to_string(chara.m_nHp);
        if (m_OnTrigger) m_OnTrigger(chara, trigger);
    }
    bool m_bShowHp = false;
    // Lets a test act in the middle of the pass. The tests' lambdas capture locals by reference,
    // so each test sets this back to null before those locals go out of scope.
    std::function<void(cChara&, int)> m_OnTrigger;
};

// A hero on side 0 and characters and shots placed in the play's lists by side; every object is a
// 32 x 32 box at (x, y), in view.
class HitTest : public MapTest {
protected:
    // The base set-up runs first because it provides the play used below. The two global switches
    // are saved here since tests overwrite them, and TearDown puts them back.
    void SetUp() override {
        MapTest::SetUp();
        SetTriggerSeamForTest(&rec);
        m_savedSwitches[0] = g_SystemData.m_bEmptyShotsPass;
        m_savedSwitches[1] = g_SystemData.m_bHitTriggersAtOnce;
        platform::InitWindowThread();
        // The lambda captures this fixture, so TearDown takes the procedure away before the
        // fixture is destroyed. Sound 7 becomes the line "se 7".
        platform::SetWindowProc([this](uint32_t m, platform::WPARAM w, platform::LPARAM) -> platform::LRESULT {
            if (m == WM_USER_PLAY_SE) rec.m_Log.push_back("se " + std::to_string(w));
            return 0;
        });
        // A bare non-null number with no window object behind it; TearDown sets the handle back to
        // null.
        g_hWnd = reinterpret_cast<HWND>(1);
        Play().m_Heroes.assign(1, cHero());
        // Fetched after the assign, which replaces the heroes and would leave an earlier pointer
        // dangling.
        hero = Play().Hero();
        SetUpChara(*hero, 1, KIND_HERO);
        // The hero's boxes span 900 to 931 both ways, well away from the characters that most
        // tests put at 100, so it takes part only where a test places something near 900.
        Ready(*hero, "hero", 0, 900, 900, 10);
    }
    void TearDown() override {
        g_hWnd = nullptr;
        platform::SetWindowProc(nullptr);
        Play().ClearLists();
        g_SystemData.m_bEmptyShotsPass = m_savedSwitches[0];
        g_SystemData.m_bHitTriggersAtOnce = m_savedSwitches[1];
        MapTest::TearDown();
    }

    // Enters an object in its side's list and gives it a name for the log. The list holds a bare
    // pointer, so the object has to stay alive until the list is cleared.
    void Ready(cChara& c, const std::string& name, int side, double x, double y, int hp) {
        c.m_nSide = side;
        c.m_bPresent = 1;
        c.m_bInView = 1;
        c.m_Def.m_nMaxHp = c.m_nHp = hp;
        // Only the four edges are assigned, through the base rectangle; the rest of each box is
        // left alone. The edges are inclusive: x to x + 31 is 32 wide.
        for (cHitBox* b : {&c.m_BodyBox, &c.m_ShotBox}) *static_cast<cHitRect*>(b) = {x, y, x + 31, y + 31};
        Play().m_SideCharas[side].push_back(&c);
        rec.m_Names[&c] = name;
    }
    // The play owns the character on the heap, so the returned reference stays good while more are
    // added, until the owning list drops it.
    TestChara& Chara(const std::string& name, int side, double x, double y, int hp = 10) {
        auto c = std::make_unique<TestChara>();
        SetUpChara(*c, m_nextId++, KIND_CHARA);
        TestChara& ref = *c;
        Play().m_Charas.push_back(std::move(c));
        Ready(ref, name, side, x, y, hp);
        return ref;
    }
    // Makes a 16 x 16 shot with inclusive edges and no owner. The play takes ownership, so once a
    // pass may have removed the shot the returned pointer is fit for Gone() but not for
    // dereferencing.
    cShot* Shot(int side, double x, double y, int power) {
        auto s = std::make_unique<cShot>();
        s->m_nId = m_nextId++;
        s->m_nSide = side;
        s->m_bIsShot = 1;
        s->m_bInView = 1;
        s->m_dHitLeft = x;
        s->m_dHitTop = y;
        s->m_dHitRight = x + 15;
        s->m_dHitBottom = y + 15;
        s->m_Def.m_nPower = power;
        // Taken before the move, which leaves s null.
        cShot* p = s.get();
        Play().AddShotToStage(std::move(s));
        return p;
    }
    // 1 when the shot is in neither the shot list nor any side's list.
    bool Gone(const cShot* s) const {
        // Compares addresses without following s, so it can be asked about a shot that has already
        // been destroyed.
        for (const auto& node : Play().m_Shots)
            if (node.get() == s) return false;
        for (const auto& side : Play().m_SideShots)
            if (std::find(side.begin(), side.end(), s) != side.end()) return false;
        return true;
    }
    cScenePlay& Play() const { return *m_play; }

    HitRecorder rec;
    cHero* hero = nullptr;
    // Shared by characters, shots and placed objects. It starts at 10 to stay clear of the hero's
    // id 1.
    int m_nextId = 10;

private:
    int32_t m_savedSwitches[2] = {};
};

// A power 0 shot over two characters in the same place. With the switch off, the first one's
// trigger 9 fires and the shot goes; with it on, both triggers fire and the shot stays. Neither
// way makes a character invincible.
TEST_F(HitTest, AnEmptyShotStopsAtTheFirstCharacterUnlessEmptyShotsPass) {
    for (int pass : {0, 1}) {
        Play().ClearLists();
        Play().m_SideCharas[0].push_back(hero);
        rec.m_Log.clear();
        g_SystemData.m_bEmptyShotsPass = pass;
        Chara("a", 1, 100, 100);
        Chara("b", 1, 100, 100);
        cShot* shot = Shot(0, 110, 110, 0);
        ASSERT_EQ(Play().ProcessHits(), STEP_GO_ON);
        if (!pass) {
            EXPECT_EQ(rec.m_Log, Log{"a 9 - 0"});
            EXPECT_TRUE(Gone(shot));
        } else {
            EXPECT_EQ(rec.m_Log, (Log{"a 9 - 0", "b 9 - 0"}));
            ASSERT_FALSE(Gone(shot));
            EXPECT_TRUE(shot->m_lstHitCharas.empty()) << "it passes on and hits nobody";
        }
        for (const auto& c : Play().m_Charas) EXPECT_EQ(c->m_nInvincibleSteps, 0);
    }
}

TEST_F(HitTest, ShotsThatCanBeShotDownMeetByStrength) {
    struct Case {
        int downA, strengthA, downB, strengthB;
        bool goneA, goneB;
    };
    // When both can be shot down the lower strength goes and equal strengths both go. When just
    // one can, it goes whatever the strengths: in the fifth case b goes with 9 against 0.
    const Case kCases[] = {
        {1, 3, 1, 5, true, false},
        {1, 5, 1, 3, false, true},
        {1, 4, 1, 4, true, true},
        {1, -1, 0, 0, true, false},    // only the one that can be shot down goes
        {0, 0, 1, 9, false, true},
        {0, 0, 0, 0, false, false},
    };
    for (const Case& c : kCases) {
        Play().ClearLists();
        cShot* a = Shot(2, 100, 100, 1);
        cShot* b = Shot(5, 108, 108, 1);
        Shot(6, 300, 300, 1)->m_Def.m_bShotDown = 1;   // far away: untouched
        a->m_Def.m_bShotDown = static_cast<uint8_t>(c.downA);
        a->m_Def.m_nVanish = static_cast<uint8_t>(c.strengthA);
        b->m_Def.m_bShotDown = static_cast<uint8_t>(c.downB);
        b->m_Def.m_nVanish = static_cast<uint8_t>(c.strengthB);
        ASSERT_EQ(Play().ProcessHits(), STEP_GO_ON);
        const std::string what = std::to_string(c.strengthA) + " against " + std::to_string(c.strengthB);
        EXPECT_EQ(Gone(a), c.goneA) << what;
        EXPECT_EQ(Gone(b), c.goneB) << what;
        // The far shot counts too, and each true flag takes one off: the first case leaves 3 - 1 -
        // 0 = 2 shots.
        EXPECT_EQ(Play().m_Shots.size(), 3u - c.goneA - c.goneB) << what;
    }
}

TEST_F(HitTest, TwoCharactersHitEachOtherAndTheSwitchOrdersTheirTriggers) {
    rec.m_bShowHp = true;
    for (int atOnce : {1, 0}) {
        Play().ClearLists();
        rec.m_Log.clear();
        g_SystemData.m_bHitTriggersAtOnce = atOnce;
        TestChara& e = Chara("e", 2, 100, 100);
        TestChara& f = Chara("f", 3, 120, 110);
        e.m_Def.m_nPower = 1;
        f.m_Def.m_nPower = 2;
        ASSERT_EQ(Play().ProcessHits(), STEP_GO_ON);
        // Each loses the other's power: e 10 - 2 = 8, f 10 - 1 = 9.
        EXPECT_EQ(e.m_nHp, 8);
        EXPECT_EQ(f.m_nHp, 9);
        // Touches first, then e's hit triggers and f's, then one sound.
        EXPECT_EQ(rec.m_Log, (Log{"e 6 f 0 hp 10", "f 6 e 0 hp 10", "e 1 f 0 hp 8", "e 2 f 0 hp 8", "f 1 e 0 hp 9",
                                  "f 2 e 0 hp 9", "se 7"}))
            << atOnce;
        // Once more: with the switch on, e's triggers fire before f is hit; off, after both hits.
        rec.m_Log.clear();
        // The first pass made each invincible against the other. Without clearing both the steps
        // and the lists, the second pass would not hit at all.
        e.m_nInvincibleSteps = f.m_nInvincibleSteps = 0;
        e.m_lstInvincibleTo.clear();
        f.m_lstInvincibleTo.clear();
        rec.m_OnTrigger = [&](cChara& c, int trigger) {
            // The line was just appended by the recorder, so this adds f's HP at the moment e's
            // trigger 1 fires.
            if (&c == &e && trigger == 1) rec.m_Log.back() += " f at " + std::to_string(f.m_nHp);
        };
        Play().ProcessHits();
        rec.m_OnTrigger = nullptr;
        ASSERT_GE(rec.m_Log.size(), 3u);
        // Entries 0 and 1 are the touches, so entry 2 is e's first hit trigger. By then e has 8 -
        // 2 = 6; f still has 9 if the triggers fire at once, or 9 - 1 = 8 if they wait for both
        // hits.
        EXPECT_EQ(rec.m_Log[2], atOnce ? "e 1 f 0 hp 6 f at 9" : "e 1 f 0 hp 6 f at 8");
        // Each is now invincible against the other and the touch fires nothing more.
        rec.m_Log.clear();
        EXPECT_TRUE(e.IsInvincibleTo(f.m_nId));
        Play().ProcessHits();
        EXPECT_TRUE(rec.m_Log.empty());
    }
}

TEST_F(HitTest, InvincibleSettingTwoLetsShotsPassWithoutATrigger) {
    for (int setting : {0, 1, 2}) {
        Play().ClearLists();
        rec.m_Log.clear();
        TestChara& a = Chara("a", 1, 100, 100);
        a.m_Def.m_cInvincible = static_cast<int8_t>(setting);
        cShot* shot = Shot(0, 110, 110, 3);
        ASSERT_EQ(Play().ProcessHits(), STEP_GO_ON);
        if (setting == 2) {
            EXPECT_TRUE(rec.m_Log.empty());
            EXPECT_FALSE(Gone(shot));
        } else {
            EXPECT_EQ(rec.m_Log.front(), "a 9 - 0") << setting;
            EXPECT_TRUE(Gone(shot));
            // With setting 0 the power 3 shot takes 10 to 7.
            EXPECT_EQ(a.m_nHp, setting == 1 ? 10 : 7) << "setting 1 is hit without losing HP";
        }
    }
}

TEST_F(HitTest, ThePierceSwitchesOfBlockCharactersAndOthers) {
    struct Case {
        int pierce, pierceBlock;
        bool hitsSecond, shotStays;
    };
    // The shot meets a character, then a block character.
    const Case kCases[] = {
        {0, 0, false, false},
        {1, 0, true, false},
        {1, 1, true, true},
        {0, 1, false, false},
    };
    // Both characters stand in the same place, so list order decides that the plain one is met
    // first. Piercing block characters has no effect without piercing itself: the last case ends
    // at the first character, just like the one with both switches off.
    for (const Case& c : kCases) {
        Play().ClearLists();
        rec.m_Log.clear();
        TestChara& a = Chara("a", 1, 100, 100);
        TestChara& wall = Chara("wall", 1, 100, 100);
        wall.m_Def.m_cBlockChara = 1;
        cShot* shot = Shot(0, 110, 110, 1);
        shot->m_Def.m_bPierce = static_cast<uint8_t>(c.pierce);
        shot->m_Def.m_bPierceBlockChara = static_cast<uint8_t>(c.pierceBlock);
        ASSERT_EQ(Play().ProcessHits(), STEP_GO_ON);
        EXPECT_EQ(a.m_nHp, 9);
        EXPECT_EQ(wall.m_nHp, c.hitsSecond ? 9 : 10) << c.pierce << c.pierceBlock;
        EXPECT_EQ(Gone(shot), !c.shotStays) << c.pierce << c.pierceBlock;
        if (c.shotStays) {
            // The shot remembers whom it hit by id, in the order of the hits.
            EXPECT_EQ(shot->m_lstHitCharas, (std::list<int32_t>{a.m_nId, wall.m_nId}));
        }
    }
}

TEST_F(HitTest, APiercingShotHitsACharacterMadeAfterOneItHitWasDestroyed) {
    TestChara& a = Chara("a", 1, 100, 100);
    cShot* shot = Shot(0, 110, 110, 1);
    shot->m_Def.m_bPierce = 1;
    ASSERT_EQ(Play().ProcessHits(), STEP_GO_ON);
    ASSERT_EQ(a.m_nHp, 9);
    // The character goes; the next one may well take its place in memory.
    Play().m_SideCharas[1].clear();
    // The side list was emptied first because it points into this one; a must not be used from
    // here on. The shot stores ids, and the next character gets a fresh one, so it counts as new
    // even at the same address.
    Play().m_Charas.clear();
    TestChara& b = Chara("b", 1, 100, 100);
    ASSERT_EQ(Play().ProcessHits(), STEP_GO_ON);
    EXPECT_EQ(b.m_nHp, 9);
    ASSERT_EQ(Play().ProcessHits(), STEP_GO_ON);
    EXPECT_EQ(b.m_nHp, 9) << "and once only";
}

TEST_F(HitTest, ShotsFlaggedDuringThePassLeaveEveryListAlsoAfterAnEarlyEnd) {
    for (bool early : {false, true}) {
        Play().ClearLists();
        Play().m_SideCharas[0].push_back(hero);
        hero->m_nHp = 10;
        Chara("a", 1, 100, 100);
        cShot* first = Shot(0, 110, 110, 1);
        first->m_Def.m_bPierce = 1;
        cShot* flagged = Shot(0, 500, 500, 1);
        cShot* other = Shot(2, 700, 700, 1);
        // The hero stands in a shot of side 1 that kills it when the pass is to end early.
        Shot(1, 905, 905, early ? 50 : 0)->m_Def.m_bPierce = 1;
        std::vector<int> passFlags;
        // A flow of a hit character removes its owner's shots: during the pass that only flags them.
        rec.m_OnTrigger = [&](cChara&, int trigger) {
            // Notes the pass flag at every trigger. It has to be 1 while triggers run and 0 again
            // after ProcessHits returns, also when the hero's death ends the pass.
            passFlags.push_back(Play().m_bHitPass);
            if (trigger == 9) {
                flagged->m_bRemoveFlag = 1;
                other->m_bRemoveFlag = 1;
            }
        };
        const int r = Play().ProcessHits();
        rec.m_OnTrigger = nullptr;
        // In the early case the side 1 shot's power of 50 is far above the hero's 10 HP.
        EXPECT_EQ(r, early ? STEP_HERO_DEATH : STEP_GO_ON);
        EXPECT_EQ(Play().m_bHitPass, 0);
        ASSERT_FALSE(passFlags.empty());
        EXPECT_EQ(passFlags.front(), 1);
        EXPECT_TRUE(Gone(flagged));
        EXPECT_TRUE(Gone(other));
        // The piercing shot hit a character but was not flagged, so the clean-up must leave it in
        // place.
        EXPECT_FALSE(Gone(first));
        for (const auto& side : Play().m_SideShots)
            for (const cShot* s : side) EXPECT_FALSE(s->m_bRemoveFlag);
    }
}

TEST_F(HitTest, ItemsOfEachTouchKind) {
    // Places an object with a 32 x 32 touch area at height 100, of the given touch kind.
    auto place = [&](int kind, double x) {
        auto o = std::make_unique<cPlacedObject>();
        o->m_nId = m_nextId++;
        o->m_bPresent = 1;
        o->m_ItemData.m_cTakeMode = static_cast<int8_t>(kind);
        o->m_ItemData.m_cTakeGraphic = 0;
        o->m_ItemData.m_sSound = static_cast<int16_t>(kind + 1);   // tells which item ran
        o->m_dX = x;
        o->m_dY = 100;
        o->m_dRight = x + 31;
        o->m_dBottom = 131;
        Play().m_Placed.push_back(std::move(o));
    };
    // Puts the hero's item box at x, empties the log and runs one item pass, so the log afterwards
    // belongs to that pass alone.
    auto stand = [&](double x) {
        *static_cast<cHitRect*>(&hero->m_ItemBox) = {x, 100, x + 31, 131};
        rec.m_Log.clear();
        return Play().TouchItems();
    };
    // The logged sound is the item's own number plus 17: kind 0 has sound 1 and gives "se 18",
    // kind 1 has sound 2 and gives "se 19".
    const std::string kind0 = "se " + std::to_string(1 + 17), kind1 = "se " + std::to_string(2 + 17);
    place(0, 100);
    place(1, 300);
    place(2, 500);
    // Kind 0 is taken once and removed.
    EXPECT_EQ(stand(100), STEP_GO_ON);
    EXPECT_EQ(rec.m_Log, (Log{"hero 10 - 0", kind0}));
    EXPECT_EQ(Play().m_Placed.size(), 2u);
    EXPECT_EQ(stand(100), STEP_GO_ON);
    EXPECT_TRUE(rec.m_Log.empty());
    // Kind 1 runs once per touch: again only after the hero stepped off.
    stand(300);
    EXPECT_EQ(rec.m_Log, (Log{"hero 10 - 0", kind1}));
    EXPECT_EQ(hero->m_lstTouched.size(), 1u);
    stand(300);
    // While the hero stays on the object its touch trigger still fires at each pass; just the item
    // itself waits for a new touch.
    EXPECT_EQ(rec.m_Log, Log{"hero 10 - 0"});
    // The box now spans 0 to 31 and reaches no object, so the touched list empties and the next
    // step onto 300 runs the item again.
    stand(0);
    EXPECT_TRUE(hero->m_lstTouched.empty());
    stand(300);
    EXPECT_EQ(rec.m_Log, (Log{"hero 10 - 0", kind1}));
    // Kind 2 is never touched.
    stand(500);
    EXPECT_TRUE(rec.m_Log.empty());
    EXPECT_EQ(Play().m_Placed.size(), 2u);
    // An inactive object runs nothing, even when handed over directly.
    Play().m_Placed.back()->m_ItemData.m_cTakeMode = 1;
    // With kind 0 gone, the last object is the kind 2 one at 500. It was just given kind 1, so
    // being absent is all that keeps its item from running.
    Play().m_Placed.back()->m_bPresent = 0;
    EXPECT_EQ(stand(500), STEP_GO_ON);
    EXPECT_TRUE(rec.m_Log.empty());
    EXPECT_EQ(Play().TouchItem(Play().m_Placed.back().get(), hero), STEP_GO_ON);
    EXPECT_EQ(Play().TouchItem(nullptr, hero), STEP_GO_ON);
    EXPECT_TRUE(rec.m_Log.empty());
}

TEST_F(HitTest, OwnersHearOfTheHitsTheirShotsAndReportingCharactersMake) {
    TestChara& boss = Chara("boss", 3, 600, 600);
    TestChara& a = Chara("a", 1, 100, 100);
    cShot* shot = Shot(2, 110, 110, 0);
    shot->m_pOwner = &boss;
    shot->m_bOwnerTriggers = 1;
    shot->m_nAttackNo = 5;
    // A servant of the boss touching the hero: the hero is touched by the boss, which hears of it.
    TestChara& servant = Chara("servant", 3, 905, 905);
    servant.m_pOwner = &boss;
    servant.m_bReportToOwner = 1;
    servant.m_cReportNo = 7;
    ASSERT_EQ(Play().ProcessHits(), STEP_GO_ON);
    // The character hit by the shot sees the boss as the other party, and the boss gets trigger 24
    // with the shot's attack number 5. The servant's touch does the same with its report number 7,
    // while the servant's own trigger 6 names the hero.
    EXPECT_EQ(rec.m_Log, (Log{"a 9 boss 0", "boss 24 a 5", "hero 6 boss 0", "boss 24 hero 7", "servant 6 hero 0"}));
    EXPECT_EQ(a.m_nHp, 10);
    servant.m_pOwner = nullptr;
}

TEST_F(HitTest, TheInViewRuleAndTheThinnedSubStepsLeaveShotsOut) {
    struct Case {
        const char* name;
        int filter, shotInView, charaInView, checks, subStep;
        bool shotHits, touchHits;
    };
    const Case kCases[] = {
        {"everything in view", 1, 1, 1, 0, 1, true, true},
        {"shot out of view", 1, 0, 1, 0, 1, false, true},
        {"character out of view", 1, 1, 0, 0, 1, false, false},
        {"out of view without the rule", 0, 0, 0, 0, 1, true, true},
        {"a sub-step without hit checks", 1, 1, 1, 1, 2, false, true},
        {"the sub-step with the check", 1, 1, 1, 1, 1, true, true},
    };
    const int32_t savedChecks = g_StageData.m_nHitChecks;
    for (const Case& c : kCases) {
        Play().ClearLists();
        Play().m_SideCharas[0].push_back(hero);
        rec.m_Log.clear();
        g_StageData.m_bHitFilter = c.filter;
        g_StageData.m_nHitChecks = c.checks;
        // One check over two sub-steps falls on sub-step 1, so at sub-step 2 shots are left out
        // while touches still count.
        Play().m_HitSubSteps = HitSubStepMarks(2, c.checks);
        Play().m_nSubStepIndex = c.subStep;
        TestChara& a = Chara("a", 1, 900, 900);
        a.m_bInView = c.charaInView;
        // The shot also lies over the hero, but both are on side 0, so it can hit only the
        // character.
        Shot(0, 910, 910, 1)->m_bInView = c.shotInView;
        ASSERT_EQ(Play().ProcessHits(), STEP_GO_ON) << c.name;
        const bool shot = std::find(rec.m_Log.begin(), rec.m_Log.end(), "a 9 - 0") != rec.m_Log.end();
        const bool touch = std::find(rec.m_Log.begin(), rec.m_Log.end(), "hero 6 a 0") != rec.m_Log.end();
        EXPECT_EQ(shot, c.shotHits) << c.name;
        EXPECT_EQ(touch, c.touchHits) << c.name;
    }
    g_StageData.m_nHitChecks = savedChecks;
}

TEST_F(HitTest, AShotsItemRunsOnTheHeroWhenItHits) {
    CheckedVector<cItemData>& items = g_StageData.m_Palette.m_vItem;
    // The palette is global, so a copy is kept and put back at the end of the test.
    const CheckedVector<cItemData> saved = items;
    items.assign(2, cItemData());
    items[1].m_sSound = 3;
    items[1].m_cTakeGraphic = 0;
    Chara("a", 1, 100, 100);
    cShot* shot = Shot(0, 110, 110, 0);
    shot->m_Def.m_nItemSource = PALETTE_STAGE;
    shot->m_Def.m_nItemNo = 1;
    ASSERT_EQ(Play().ProcessHits(), STEP_GO_ON);
    // A shot with an item counts as a hit that does something, and takes its item along.
    EXPECT_EQ(rec.m_Log, (Log{"a 9 - 0", "se 7", "se " + std::to_string(3 + 17)}));
    items = saved;
}

// Shots of every side over a seeded field of characters of every size (one wider than the map, one
// with its edges swapped, some off the map): the pairs found, and their order, are those of trying
// every shot against every character of the other sides in list order. A trigger that pulls a
// character onto the one being hit changes the later pairs just as it does for that walk.
TEST_F(HitTest, TheGridFindsThePairsOfTheWalkOfEveryPairInTheSameOrder) {
    // Empty shots that pass on are needed here: a shot that stopped at its first character would
    // hide its later pairs.
    g_SystemData.m_bEmptyShotsPass = 1;
    std::mt19937 rng(28);
    auto coord = [&] { return -300.0 + static_cast<double>(rng() % 3000); };
    const int sizes[] = {1, 8, 32, 100, 700};
    std::vector<TestChara*> charas;
    for (int i = 0; i < 60; ++i) {
        TestChara& c = Chara("c" + std::to_string(i), 1 + static_cast<int>(rng() % (PLAY_SIDES - 1)), 0, 0);
        const double x = coord(), y = coord();
        const int w = sizes[rng() % 5], h = sizes[rng() % 5];
        *static_cast<cHitRect*>(&c.m_ShotBox) = {x, y, x + w - 1, y + h - 1};
        charas.push_back(&c);
    }
    *static_cast<cHitRect*>(&charas[0]->m_ShotBox) = {-5000, 100, 9000, 130};
    *static_cast<cHitRect*>(&charas[1]->m_ShotBox) = {900, 700, 600, 400};
    // When the puller is hit, the pulled one, after it in the same list, is moved onto it.
    TestChara& puller = Chara("puller", 3, 0, 0);
    TestChara& pulled = Chara("pulled", 3, -9000, -9000);
    *static_cast<cHitRect*>(&puller.m_ShotBox) = {1000, 1000, 1400, 1400};
    // Kept because the plain walk moves this box too, and the pass must start from the same
    // layout.
    const cHitBox pulledAt = pulled.m_ShotBox;
    for (int i = 0; i < 200; ++i) {
        // Every tenth shot lies inside the puller's box, at x 1000 to 1190, so that the pull is
        // sure to be tried.
        const bool atPuller = i % 10 == 0;
        // The compiler may draw the random arguments in any order, so layouts can differ between
        // builds. The comparison still holds, as the expected list is worked out from the shots
        // actually placed.
        cShot* s = Shot(static_cast<int>(rng() % PLAY_SIDES), atPuller ? 1000 + i : coord(), atPuller ? 1100 : coord(), 0);
        s->m_pOwner = hero;
        s->m_bOwnerTriggers = 1;
        // With 200 shots each number fits in 8 bits and is unique, so a log line tells which shot
        // made the hit.
        s->m_nAttackNo = static_cast<uint8_t>(i);
    }
    auto pull = [&] { *static_cast<cHitRect*>(&pulled.m_ShotBox) = puller.m_ShotBox; };

    // The walk of every pair.
    Log expected;
    for (int s = 0; s < PLAY_SIDES; ++s) {
        for (int side = 0; side < PLAY_SIDES; ++side) {
            if (side == s || Play().m_SideCharas[side].empty()) continue;
            for (cShot* shot : Play().m_SideShots[s]) {
                const cHitRect rect{shot->m_dHitLeft, shot->m_dHitTop, shot->m_dHitRight, shot->m_dHitBottom};
                for (cChara* c : Play().m_SideCharas[side]) {
                    if (!RectOverlaps(c->m_ShotBox, rect)) continue;
                    expected.push_back(rec.Name(c) + " 9 hero 0");
                    // The pull comes between the character's trigger and the owner's, as it does
                    // in the pass. The pulled character is later in the same list, so this very
                    // shot can already meet it.
                    if (c == &puller) pull();
                    expected.push_back("hero 24 " + rec.Name(c) + " " + std::to_string(shot->m_nAttackNo));
                }
            }
        }
    }
    // These two checks keep the comparison from passing on an empty list or without the pull
    // having led to a hit.
    ASSERT_GT(expected.size(), 100u);
    ASSERT_NE(std::find(expected.begin(), expected.end(), "pulled 9 hero 0"), expected.end());

    // The pass, from the same layout.
    pulled.m_ShotBox = pulledAt;
    rec.m_Log.clear();
    rec.m_OnTrigger = [&](cChara& c, int trigger) {
        if (&c == &puller && trigger == 9) pull();
    };
    ASSERT_EQ(Play().ProcessHits(), STEP_GO_ON);
    rec.m_OnTrigger = nullptr;
    Log pairs;
    for (const std::string& line : rec.m_Log) {
        // Touches between characters also write to the log; only the hit lines and the owner's
        // lines are compared.
        if (line.find(" 9 ") != std::string::npos || line.rfind("hero 24 ", 0) == 0) pairs.push_back(line);
    }
    EXPECT_EQ(pairs, expected);
}

// Shots of every side, some of which can be shot down, at seeded places and strengths: the shots
// that go are those that trying every pair of shots of two sides, removing as it goes, takes away.
TEST_F(HitTest, ShotsDownAreThoseOfTheWalkOfEveryPair) {
    std::mt19937 rng(280);
    std::vector<cShot*> shots;
    // The shots reach at most 399 + 15 = 414, so the hero at 900 is not hit and shots go only by
    // meeting each other.
    for (int i = 0; i < 300; ++i) {
        cShot* s = Shot(static_cast<int>(rng() % PLAY_SIDES), static_cast<double>(rng() % 400),
                        static_cast<double>(rng() % 400), 1);
        s->m_Def.m_bShotDown = static_cast<uint8_t>(rng() % 3 == 0);
        s->m_Def.m_nVanish = static_cast<uint8_t>(rng() % 5);
        shots.push_back(s);
    }
    std::set<const cShot*> gone;
    for (int j = 0; j < PLAY_SIDES; ++j) {
        for (int k = j + 1; k < PLAY_SIDES; ++k) {
            for (cShot* a : Play().m_SideShots[j]) {
                if (gone.count(a)) continue;
                const cHitRect ra{a->m_dHitLeft, a->m_dHitTop, a->m_dHitRight, a->m_dHitBottom};
                bool removeA = false;
                for (cShot* b : Play().m_SideShots[k]) {
                    const cHitRect rb{b->m_dHitLeft, b->m_dHitTop, b->m_dHitRight, b->m_dHitBottom};
                    if (gone.count(b) || !(a->m_Def.m_bShotDown || b->m_Def.m_bShotDown) || !RectOverlaps(ra, rb)) continue;
                    // Strengths are stored unsigned but compared as signed bytes, so a stored 255
                    // counts as -1.
                    const int8_t sa = static_cast<int8_t>(a->m_Def.m_nVanish), sb = static_cast<int8_t>(b->m_Def.m_nVanish);
                    const bool both = a->m_Def.m_bShotDown && b->m_Def.m_bShotDown;
                    // The loser a is only marked here and goes after the walk of side k. Until
                    // then it still meets the rest of that side: with strength 2 it loses to a 4
                    // and can still take away a 1 that comes later.
                    if (a->m_Def.m_bShotDown && (!both || sa <= sb)) removeA = true;
                    if (b->m_Def.m_bShotDown && (!both || sb <= sa)) gone.insert(b);
                }
                if (removeA) gone.insert(a);
            }
        }
    }
    // The layout must take away a fair number of shots and leave some, or the checks below would
    // prove little.
    ASSERT_GT(gone.size(), 20u);
    ASSERT_LT(gone.size(), shots.size());
    ASSERT_EQ(Play().ProcessHits(), STEP_GO_ON);
    for (const cShot* s : shots) {
        if (gone.count(s)) {
            EXPECT_TRUE(Gone(s));
        }
    }
    std::set<const cShot*> left;
    for (const auto& node : Play().m_Shots) left.insert(node.get());
    for (const cShot* s : shots) {
        if (!gone.count(s)) {
            EXPECT_TRUE(left.count(s));
        }
    }
    // With every expected survivor found, equal counts show that nothing else was left in the
    // list.
    EXPECT_EQ(left.size(), shots.size() - gone.size());
}

}  // namespace

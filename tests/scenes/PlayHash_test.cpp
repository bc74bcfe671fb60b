/*
 * Checks that the play-state hash reacts to the state it is meant to cover. Each test builds a
 * small scene by hand, without running a step, and walks a table whose rows change one piece of
 * state through a function pointer, then expects StateHash to give a different value. Rows are
 * kept apart in one of three ways: the change is undone and the hash must return to its base, a
 * fresh scene is built for the row, or changes pile up and each hash must be new. In the piling
 * tests the order of the rows matters. The shot and drawing tests also alter globals, which they
 * put back at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "records/StageData.h"
#include "scenes/ScenePlay.h"

namespace {

// Every character value the hash promises to take in moves it; putting it back restores it.
TEST(PlayHash, TakesInTheHeroAndTheStageCharacters) {
    cScenePlay play;
    play.m_Heroes.assign(1, cHero());
    play.m_Charas.push_back(std::make_unique<cStageChara>());
    // These references stay valid for the whole test because neither list grows or shrinks after
    // this point; the hero is later restored by assigning into the same object.
    cHero& hero = play.m_Heroes.front();
    cStageChara& chara = *play.m_Charas.front();
    // The variable row writes m_vVars[8], so the vector must have its full length first. Sizing it
    // before the base hash also keeps the length itself from counting as a change.
    chara.m_vVars.assign(CHARA_VARS, 0);
    const uint64_t base = play.StateHash();

    // The lambdas capture nothing, which is what lets them convert to plain function pointers.
    // Whatever a row needs has to come in through the parameters; the name is printed when an
    // expectation fails.
    struct Change {
        const char* name;
        void (*apply)(cHero& h, cStageChara& c);
    };
    // The bottom edge row writes -0.0, which compares equal to 0.0 and differs only in its sign
    // bit. It passes only if the hash works on the stored bits of a double; a hash that compared
    // or rounded values would miss it.
    const Change kChanges[] = {
        {"id", [](cHero& h, cStageChara&) { h.m_nId = 4; }},
        {"position", [](cHero&, cStageChara& c) { c.m_dX = 1.5; }},
        {"bottom edge", [](cHero&, cStageChara& c) { c.m_dBottom = -0.0; }},
        {"speed", [](cHero& h, cStageChara&) { h.m_dSpeedY = 0.25; }},
        {"acceleration", [](cHero&, cStageChara& c) { c.m_dAccelX = 1; }},
        {"brake", [](cHero& h, cStageChara&) { h.m_dBrake = 0.1; }},
        {"impact", [](cHero&, cStageChara& c) { c.m_dImpactY = 2; }},
        {"HP", [](cHero& h, cStageChara&) { h.m_nHp = 3; }},
        {"SP", [](cHero&, cStageChara& c) { c.m_nSp = 3; }},
        {"dead", [](cHero&, cStageChara& c) { c.m_bDead = 1; }},
        {"life left", [](cHero&, cStageChara& c) { c.m_nLife = 30; }},
        {"falling", [](cHero& h, cStageChara&) { h.m_bFalling = 1; }},
        {"jump", [](cHero& h, cStageChara&) { h.m_bJumpCommand = 1; }},
        {"target", [](cHero& h, cStageChara& c) { c.m_vTargets[2] = &h; }},
        {"owner", [](cHero& h, cStageChara& c) { c.m_pOwner = &h; }},
        {"clone value", [](cHero&, cStageChara& c) { c.m_sCloneValue = 1; }},
        {"variable", [](cHero&, cStageChara& c) { c.m_vVars[8] = -1; }},
    };
    for (const Change& change : kChanges) {
        // The hero is saved and restored as a whole, so a new row may change any copied hero field
        // without further work. The stage character is put back field by field below.
        cHero savedHero = hero;
        const int savedId = chara.m_nId;
        // The life count is saved rather than reset to 0, so the test does not depend on the value
        // a new character starts with.
        const int32_t savedLife = chara.m_nLife;
        change.apply(hero, chara);
        EXPECT_NE(play.StateHash(), base) << change.name;
        hero = savedHero;
        chara.m_nId = savedId;
        // A new row that changes another field of the stage character needs its reset in this
        // block. Otherwise the check against base fails for that row and the change leaks into the
        // later ones. Assigning 0 also turns the -0.0 of the bottom edge row back into +0.0.
        chara.m_dX = chara.m_dBottom = chara.m_dAccelX = chara.m_dImpactY = 0;
        chara.m_nSp = chara.m_bDead = chara.m_sCloneValue = 0;
        chara.m_nLife = savedLife;
        chara.m_vTargets[2] = nullptr;
        chara.m_pOwner = nullptr;
        chara.m_vVars[8] = 0;
        // Returning to the base shows that the hash depends on the present state alone and that
        // the row left nothing behind, so the next row again differs from base by its own change.
        EXPECT_EQ(play.StateHash(), base) << change.name;
    }
}

// The contact, floor and invincibility state of the characters and the cells' passed flags.
TEST(PlayHash, TakesInContactFloorAndInvincibilityStateAndTheCellsPassedFlags) {
    cScenePlay play;
    play.m_Heroes.assign(1, cHero());
    play.m_Charas.push_back(std::make_unique<cStageChara>());
    // The cells must exist before the rows run, since some store pointers into this vector.
    // Resizing it later could move the cells and leave those pointers dangling.
    play.m_MapCells.resize(4);
    struct Change {
        const char* name;
        void (*apply)(cScenePlay& p, cHero& h, cStageChara& c);
    };
    // Nothing is undone between these rows, so their order counts. The foot pointer first goes to
    // cell 2 and then to cell 3: the second row passes only if the hash tells which cell it is,
    // not merely that there is one.
    const Change kChanges[] = {
        {"invincibility", [](cScenePlay&, cHero&, cStageChara& c) { c.m_nInvincibleSteps = 2; }},
        {"per-attacker invincibility", [](cScenePlay&, cHero& h, cStageChara&) { h.m_lstInvincibleTo.emplace_back(3, 4); }},
        {"air steps", [](cScenePlay&, cHero&, cStageChara& c) { c.m_nAirSteps = 1; }},
        {"wall side", [](cScenePlay&, cHero& h, cStageChara&) { h.m_nWallSide = 1; }},
        {"riding", [](cScenePlay&, cHero&, cStageChara& c) { c.m_bRiding = 1; }},
        {"ridden id", [](cScenePlay&, cHero& h, cStageChara&) { h.m_nRideId = 5; }},
        {"foot cell", [](cScenePlay& p, cHero& h, cStageChara&) { h.m_pFootBlock = &p.m_MapCells[2]; }},
        {"another foot cell", [](cScenePlay& p, cHero& h, cStageChara&) { h.m_pFootBlock = &p.m_MapCells[3]; }},
        {"landed cell", [](cScenePlay& p, cHero&, cStageChara& c) { c.m_pLandBlock = &p.m_MapCells[0]; }},
        {"floor kind", [](cScenePlay&, cHero& h, cStageChara&) { h.m_nFloorKind = 5; }},
        {"floor value", [](cScenePlay&, cHero& h, cStageChara&) { h.m_dFloorValue = 0.5; }},
        {"floor steps", [](cScenePlay&, cHero& h, cStageChara&) { h.m_nFloorSteps = 1; }},
        {"floor item wait", [](cScenePlay&, cHero& h, cStageChara&) { h.m_nFloorItemSteps = 60; }},
        {"conditions passed", [](cScenePlay&, cHero&, cStageChara& c) { c.m_bCondPassed = 1; }},
        {"cell passed", [](cScenePlay& p, cHero&, cStageChara&) { p.m_MapCells[1].m_bCondPassed = 1; }},
    };
    // The starting hash goes in first, so the first row is compared with the untouched scene.
    std::vector<uint64_t> seen{play.StateHash()};
    for (const Change& change : kChanges) {
        change.apply(play, play.m_Heroes.front(), *play.m_Charas.front());
        const uint64_t h = play.StateHash();
        // The new hash must differ from all earlier ones, not just the last. If the hash took in
        // only whether a foot cell is set, the eighth row would repeat the value of the seventh,
        // and the count would be 1 instead of 0.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), h), 0) << change.name;
        seen.push_back(h);
    }
}

// Every piece of flow state the hash promises to take in moves it.
TEST(PlayHash, TakesInEveryFlowRunAndTheGroups) {
    using Apply = void (*)(cStageChara& c, cFlowRun& r);
    // Builds a whole scene for each call, so a row cannot affect another and nothing has to be
    // restored. A null apply gives the hash of the unchanged scene.
    auto hashWith = [](Apply apply) {
        cScenePlay play;
        auto chara = std::make_unique<cStageChara>();
        // The qualified name calls the base class version on the stage character, whatever the
        // derived class declares under the same name.
        chara->cChara::InitFromTemplate(nullptr, 0, 0, 0);
        cFlow f;
        // Two commands are needed because the rows below write to m_vCmdRuns[0] and m_vCmdRuns[1].
        f.m_vCmd.resize(2);
        chara->m_Def.m_vFlow.assign(1, f);
        // This must come before apply, which is handed m_vFlowRuns[0]; the run has to exist by
        // then. The group rows likewise index up to 26, so the group vectors need at least 27
        // entries at that point.
        chara->BuildFlows(chara->m_Def.m_vFlow, 0, -1);
        if (apply) apply(*chara, chara->m_vFlowRuns[0]);
        play.m_Charas.push_back(std::move(chara));
        return play.StateHash();
    };
    const uint64_t base = hashWith(nullptr);
    // Two scenes built separately must hash alike. If addresses or uninitialised memory got into
    // the hash, this would be liable to fail, and the differences expected below would prove
    // nothing about the changed fields.
    EXPECT_EQ(hashWith(nullptr), base);
    struct Change {
        const char* name;
        Apply apply;
    };
    const Change kChanges[] = {
        {"facing", [](cStageChara& c, cFlowRun&) { c.m_nDir = 1; }},
        {"running", [](cStageChara&, cFlowRun& r) { r.m_bRunning = 1; }},
        {"paused", [](cStageChara&, cFlowRun& r) { r.m_bPaused = 1; }},
        {"stopped for ever", [](cStageChara&, cFlowRun& r) { r.m_bStoppedForever = 1; }},
        {"current command", [](cStageChara&, cFlowRun& r) { r.m_nCurCmd = 1; }},
        {"step count", [](cStageChara&, cFlowRun& r) { r.m_nStepCount = 5; }},
        {"start direction", [](cStageChara&, cFlowRun& r) { r.m_nStartDir = 2; }},
        {"flow variable A", [](cStageChara&, cFlowRun& r) { r.m_anFlowVar[0] = 1; }},
        {"flow variable B", [](cStageChara&, cFlowRun& r) { r.m_anFlowVar[1] = 1; }},
        {"key latch", [](cStageChara&, cFlowRun& r) { r.m_bKeyLatched = 1; }},
        {"key level result", [](cStageChara&, cFlowRun& r) { r.m_bKeyLevelPassed = 1; }},
        {"tried", [](cStageChara&, cFlowRun& r) { r.m_bTriedThisFrame = 1; }},
        {"started", [](cStageChara&, cFlowRun& r) { r.m_bStartedThisFrame = 1; }},
        {"command done", [](cStageChara&, cFlowRun& r) { r.m_vCmdRuns[1].m_bDone = 1; }},
        {"command time", [](cStageChara&, cFlowRun& r) { r.m_vCmdRuns[1].m_nRemaining = 3; }},
        {"command tick", [](cStageChara&, cFlowRun& r) { r.m_vCmdRuns[0].m_nTick = 1; }},
        {"group busy", [](cStageChara& c, cFlowRun&) { c.m_vGroupBusy[26] = 1; }},
        {"group ended", [](cStageChara& c, cFlowRun&) { c.m_vGroupEnded[1] = 1; }},
        {"group started", [](cStageChara& c, cFlowRun&) { c.m_vGroupStartedThisFrame[2] = 1; }},
        {"some group ended", [](cStageChara& c, cFlowRun&) { c.m_bGroupEnded = 1; }},
    };
    // Each row is compared with base only, so two different rows may share a hash without failing
    // here.
    for (const Change& change : kChanges) EXPECT_NE(hashWith(change.apply), base) << change.name;
}

}  // namespace

namespace {

// The hero's jump and stop state, the stage characters' activation and marker, and the placed
// items' animation step.
TEST(PlayHash, TakesInJumpStopActivationAndItemAnimationState) {
    cScenePlay play;
    play.m_Heroes.assign(1, cHero());
    play.m_Charas.push_back(std::make_unique<cStageChara>());
    play.m_Placed.push_back(std::make_unique<cPlacedObject>());
    cItemData item;
    // The placed object is set up from item data before the base hash is taken, so the last row
    // differs from it by the animation step alone.
    play.m_Placed.front()->InitFromPalette(1, item, 1);
    struct Change {
        const char* name;
        void (*apply)(cHero& h, cStageChara& c, cPlacedObject& o);
    };
    // The touched row adds an element instead of changing a number, so the contents or the length
    // of that list must reach the hash. The last row changes state through Advance rather than by
    // writing a field.
    const Change kChanges[] = {
        {"jump steps", [](cHero& h, cStageChara&, cPlacedObject&) { h.m_nJumpSteps = 2; }},
        {"jump ready", [](cHero& h, cStageChara&, cPlacedObject&) { h.m_bJumpReady = 1; }},
        {"no jump", [](cHero& h, cStageChara&, cPlacedObject&) { h.m_bNoJump = 1; }},
        {"jump tried", [](cHero& h, cStageChara&, cPlacedObject&) { h.m_bJumpTried = 1; }},
        {"stop timer", [](cHero& h, cStageChara&, cPlacedObject&) { h.m_nStopSteps = 2; }},
        {"saved rectangle", [](cHero& h, cStageChara&, cPlacedObject&) { h.m_dSavedBottom = 3.5; }},
        {"restore", [](cHero& h, cStageChara&, cPlacedObject&) { h.m_bRestoreRect = 1; }},
        {"touched", [](cHero& h, cStageChara&, cPlacedObject&) { h.m_lstTouched.push_back(7); }},
        {"behaviour steps", [](cHero& h, cStageChara&, cPlacedObject&) { h.m_nBehaviourSteps = 9; }},
        {"in range", [](cHero&, cStageChara& c, cPlacedObject&) { c.m_bInRange = 1; }},
        {"activated", [](cHero&, cStageChara& c, cPlacedObject&) { c.m_bActivated = 1; }},
        {"ignored axis", [](cHero&, cStageChara& c, cPlacedObject&) { c.m_bIgnoreViewY = 1; }},
        {"marker", [](cHero&, cStageChara& c, cPlacedObject&) { c.m_nMarkerCount = 64; }},
        {"item animation", [](cHero&, cStageChara&, cPlacedObject& o) { o.m_Anim.Advance(); }},
    };
    for (const Change& change : kChanges) {
        cHero& hero = play.m_Heroes.front();
        cStageChara& chara = *play.m_Charas.front();
        cPlacedObject& placed = *play.m_Placed.front();
        // Whole copies are taken of all three objects, so a row may change any copied member of
        // them. Assigning the copies back writes into the same objects, so the lists keep owning
        // them at the same addresses.
        const cHero savedHero = hero;
        const cStageChara savedChara = chara;
        const cPlacedObject savedPlaced = placed;
        // The base is taken anew for each row, but the check at the end of the loop ties it to the
        // state before the change, so it stays the same from row to row as long as the test
        // passes.
        const uint64_t base = play.StateHash();
        change.apply(hero, chara, placed);
        EXPECT_NE(play.StateHash(), base) << change.name;
        hero = savedHero;
        chara = savedChara;
        placed = savedPlaced;
        EXPECT_EQ(play.StateHash(), base) << change.name;
    }
}

}  // namespace

namespace {

// The anime lists and the statuses that conditions, status operations and commands change.
TEST(PlayHash, TakesInTheAnimeListsAndTheWrittenStatuses) {
    cScenePlay play;
    play.m_Charas.push_back(std::make_unique<cStageChara>());
    cStageChara& chara = *play.m_Charas.front();
    // Three rows change the front entry, and calling front() on an empty list is undefined, so one
    // entry has to be there before the loop.
    chara.m_lstAnimes.push_back(MakeAnimeEntry(3, 1, 0, 0, 0, 0));
    const uint64_t base = play.StateHash();
    struct Change {
        const char* name;
        void (*apply)(cStageChara& c);
    };
    const Change kChanges[] = {
        {"anime paused", [](cStageChara& c) { c.m_lstAnimes.front().m_bPaused = 1; }},
        {"anime time", [](cStageChara& c) { c.m_lstAnimes.front().m_nRemaining = -1; }},
        {"anime run id", [](cStageChara& c) { c.m_lstAnimes.front().m_nRunId = 2; }},
        {"anime entries", [](cStageChara& c) { c.m_lstAnimes.clear(); }},
        {"max HP", [](cStageChara& c) { c.m_Def.m_nMaxHp = 1; }},
        {"character ID", [](cStageChara& c) { c.m_Def.m_cCharaId = 44; }},
        {"mark", [](cStageChara& c) { c.m_Def.m_sEmblemNo = 5; }},
        {"stop", [](cStageChara& c) { c.m_Def.m_sStop = 200; }},
        {"score", [](cStageChara& c) { c.m_Def.m_nScore = 9; }},
        {"scale", [](cStageChara& c) { c.m_Def.m_cSize = 3; }},
        {"invincible", [](cStageChara& c) { c.m_Def.m_cInvincible = 2; }},
        {"vanished", [](cStageChara& c) { c.m_bKillRequest = 1; }},
    };
    for (const Change& change : kChanges) {
        // The copy includes the anime list. That is what brings the entry back after the row that
        // clears the list, so the rows here can stand in any order.
        const cStageChara saved = chara;
        change.apply(chara);
        EXPECT_NE(play.StateHash(), base) << change.name;
        chara = saved;
        EXPECT_EQ(play.StateHash(), base) << change.name;
    }
}

// Every shot in list order: who fired it and at whom, where it is and how it moves.
TEST(PlayHash, TakesInEveryShot) {
    cScenePlay play;
    play.m_Heroes.assign(1, cHero());
    // The hero's id is set before the base hash, because the owner and target rows point a shot at
    // this hero and must differ from base by that pointer alone.
    play.m_Heroes.front().m_nId = 3;
    // With two shots, the rows change the back one while the front one stays as built. A hash that
    // stopped after the first shot would fail nearly every row.
    play.m_Shots.push_back(std::make_unique<cShot>());
    play.m_Shots.push_back(std::make_unique<cShot>());
    const uint64_t base = play.StateHash();
    struct Change {
        const char* name;
        void (*apply)(cShot& s, cHero& h);
    };
    // The counter row changes the scene, not a shot. Its lambda cannot capture the local scene, so
    // it reaches it through g_pScenePlay, which has to point at this scene while the loop runs.
    const Change kChanges[] = {
        {"id", [](cShot& s, cHero&) { s.m_nId = 9; }},
        {"owner", [](cShot& s, cHero& h) { s.m_pOwner = &h; }},
        {"target", [](cShot& s, cHero& h) { s.m_pTarget = &h; }},
        {"side", [](cShot& s, cHero&) { s.m_nSide = 2; }},
        {"position", [](cShot& s, cHero&) { s.m_dY = 0.5; }},
        {"speed", [](cShot& s, cHero&) { s.m_dSpeedX = -1; }},
        {"own velocity", [](cShot& s, cHero&) { s.m_dVY = 2; }},
        {"acceleration", [](cShot& s, cHero&) { s.m_dAccelX = 0.01; }},
        {"range", [](cShot& s, cHero&) { s.m_nRangeSteps = 4; }},
        {"life", [](cShot& s, cHero&) { s.m_nLifeSteps = 4; }},
        {"step count", [](cShot& s, cHero&) { s.m_nStepCount = 1; }},
        {"sword frame", [](cShot& s, cHero&) { s.m_nSwordFrame = 1; }},
        {"homing", [](cShot& s, cHero&) { s.m_nHomingEnd = 7; }},
        {"done", [](cShot& s, cHero&) { s.m_bMoveDone = 1; }},
        {"wave phase", [](cShot& s, cHero&) { s.m_dWavePhase = 3; }},
        {"falling", [](cShot& s, cHero&) { s.m_bFlying = 1; }},
        {"shot id counter", [](cShot&, cHero&) { g_pScenePlay->m_nNextShotId = 1; }},
    };
    // The global must be put back before the local scene is destroyed, or it would dangle for
    // later tests. The checks in between are EXPECT, which carry on after a failure; an ASSERT
    // could return early and skip the restore.
    cScenePlay* saved = g_pScenePlay;
    g_pScenePlay = &play;
    for (const Change& change : kChanges) {
        change.apply(*play.m_Shots.back(), play.m_Heroes.front());
        EXPECT_NE(play.StateHash(), base) << change.name;
        // Replacing the back shot resets all its fields at once, so a new row for a shot field
        // needs no reset of its own. The id counter belongs to the scene and is reset separately.
        play.m_Shots.pop_back();
        play.m_Shots.push_back(std::make_unique<cShot>());
        play.m_nNextShotId = 0;
        EXPECT_EQ(play.StateHash(), base) << change.name;
    }
    // The order of the list counts.
    play.m_Shots.front()->m_nId = 1;
    // The two shots must differ before the list is reversed. With identical shots, the reversed
    // list would hold the same sequence and the hash would rightly stay the same.
    const uint64_t ordered = play.StateHash();
    play.m_Shots.reverse();
    EXPECT_NE(play.StateHash(), ordered);
    g_pScenePlay = saved;
}

// What the commands of kinds 25-39 and the item commands leave behind.
TEST(PlayHash, TakesInArrangesGraphicsQueuedFlowChangesAndItemVariables) {
    using Apply = void (*)(cScenePlay& play);
    // As with the flow runs, each row gets its own scene, but here apply receives the whole scene,
    // since the rows reach heroes, stage characters and placed objects alike.
    auto hashWith = [](Apply apply) {
        cScenePlay play;
        play.m_Heroes.assign(1, cHero());
        auto chara = std::make_unique<cStageChara>();
        chara->cChara::InitFromTemplate(nullptr, 0, 0, 0);
        chara->m_Def.m_vFlow.assign(1, cFlow());
        // The flow arrange row adds to m_vFlowRuns[0], so the run must be built first. No row
        // touches a command run, so the flow is left without added commands.
        chara->BuildFlows(chara->m_Def.m_vFlow, 0, -1);
        play.m_Charas.push_back(std::move(chara));
        play.m_Placed.push_back(std::make_unique<cPlacedObject>());
        if (apply) apply(play);
        return play.StateHash();
    };
    const uint64_t base = hashWith(nullptr);
    EXPECT_EQ(hashWith(nullptr), base);
    struct Change {
        const char* name;
        Apply apply;
    };
    // The queued flow change row only makes the vector one element long and leaves that element at
    // its defaults, so a default entry must already move the hash.
    const Change kChanges[] = {
        {"flow arrange", [](cScenePlay& p) { p.m_Charas.front()->m_vFlowRuns[0].m_lstArranges.push_back({11, 0, 1, 0, 3}); }},
        {"character arrange", [](cScenePlay& p) { p.m_Heroes[0].m_lstArranges.push_back({19, 0, 0, 0, 3}); }},
        {"graphic", [](cScenePlay& p) { p.m_Charas.front()->m_nGraphic = 7; }},
        {"graphic kind", [](cScenePlay& p) { p.m_Heroes[0].m_Def.m_cGraphicKind = 3; }},
        {"anime set", [](cScenePlay& p) { p.m_Charas.front()->m_Def.m_sAnimeSet = 2; }},
        {"queued flow change", [](cScenePlay& p) { p.m_Heroes[0].m_vQueuedItemCmds.resize(1); }},
        {"item flow variable", [](cScenePlay& p) { p.m_Placed.front()->m_anFlowVar[1] = 1; }},
    };
    for (const Change& change : kChanges) EXPECT_NE(hashWith(change.apply), base) << change.name;
}

}  // namespace

namespace {

// What hits and rides keep between sub-steps: the ride base, a shot's hit list and its removal flag.
TEST(PlayHash, TakesInRideBaseAndShotHitState) {
    cScenePlay play;
    play.m_Heroes.assign(1, cHero());
    play.m_Charas.push_back(std::make_unique<cStageChara>());
    play.m_Shots.push_back(std::make_unique<cShot>());
    struct Change {
        const char* name;
        void (*apply)(cHero& h, cStageChara& c, cShot& s);
    };
    const Change kChanges[] = {
        {"hero's ride base", [](cHero& h, cStageChara&, cShot&) { h.m_dRideX = 1.5; }},
        {"character's ride base", [](cHero&, cStageChara& c, cShot&) { c.m_dRideY = -2; }},
        {"pushed aside", [](cHero&, cStageChara& c, cShot&) { c.m_bPushedAside = 1; }},
        {"hit list", [](cHero&, cStageChara&, cShot& s) { s.m_lstHitCharas.push_back(4); }},
        {"removal flag", [](cHero&, cStageChara&, cShot& s) { s.m_bRemoveFlag = 1; }},
    };
    // The rows are undone by hand at the end of each pass, so a new row needs its own reset there.
    // The base is read again each time, before the change.
    for (const Change& change : kChanges) {
        cHero& hero = play.m_Heroes.front();
        cStageChara& chara = *play.m_Charas.front();
        cShot& shot = *play.m_Shots.front();
        const uint64_t base = play.StateHash();
        change.apply(hero, chara, shot);
        EXPECT_NE(play.StateHash(), base) << change.name;
        // All five fields are reset after each row, whichever one was changed. This works because
        // they start out as 0 or empty; the closing comparison would fail if one did not.
        hero.m_dRideX = 0;
        chara.m_dRideY = 0;
        chara.m_bPushedAside = 0;
        shot.m_lstHitCharas.clear();
        shot.m_bRemoveFlag = 0;
        EXPECT_EQ(play.StateHash(), base) << change.name;
    }
}

}  // namespace

// What drawing advances: animations and their list, the character effect, the death display, the
// gauges, the screen colour and the backgrounds' scroll values.
TEST(PlayHash, TakesInWhatDrawingAdvances) {
    cScenePlay play;
    play.m_Heroes.assign(1, cHero());
    play.m_Charas.push_back(std::make_unique<cStageChara>());
    // The backgrounds live in global stage data rather than in the scene, so the list is copied
    // here and put back at the end to keep other tests unaffected.
    const CheckedVector<cStageBg> savedBg = g_StageData.m_vBg;
    // The last row writes to m_vBg[0], so one background must exist before the first hash is
    // taken.
    g_StageData.m_vBg.assign(1, cStageBg());
    struct Change {
        const char* name;
        void (*apply)(cScenePlay& p, cHero& h, cStageChara& c);
    };
    // The changes pile up, and the first row must stay ahead of the next two: it adds the anime
    // entry whose time and paused flag they change through front().
    const Change kChanges[] = {
        {"anime entry", [](cScenePlay&, cHero&, cStageChara& c) { c.m_lstAnimes.push_back(cAnimeEntry()); }},
        {"entry time", [](cScenePlay&, cHero&, cStageChara& c) { c.m_lstAnimes.front().m_nRemaining = -1; }},
        {"entry paused", [](cScenePlay&, cHero&, cStageChara& c) { c.m_lstAnimes.front().m_bPaused = 1; }},
        {"cell", [](cScenePlay&, cHero& h, cStageChara&) { h.m_nBaseCell = 3; }},
        {"death frames", [](cScenePlay&, cHero& h, cStageChara&) { h.m_nDeathFrame = 2; }},
        {"ended display", [](cScenePlay&, cHero&, cStageChara& c) { c.m_bDrawEnded = 1; }},
        {"effect", [](cScenePlay&, cHero&, cStageChara& c) { c.m_EffectInst.m_nNumber = 2; }},
        {"effect value", [](cScenePlay&, cHero&, cStageChara& c) { c.m_EffectInst.m_dValue = 0.5; }},
        {"effect phase", [](cScenePlay&, cHero&, cStageChara& c) { c.m_EffectInst.m_nPhase = 7; }},
        {"effect shown", [](cScenePlay&, cHero&, cStageChara& c) { c.m_EffectInst.m_bVisible = 1; }},
        {"HP gauge", [](cScenePlay&, cHero& h, cStageChara&) { h.m_HpGauge.m_nTimer = 9; }},
        {"SP gauge", [](cScenePlay&, cHero&, cStageChara& c) { c.m_SpGauge.m_dChange = 1.5; }},
        {"screen colour", [](cScenePlay& p, cHero&, cStageChara&) { p.m_ScreenColor.m_nCount = 4; }},
        {"screen colour red", [](cScenePlay& p, cHero&, cStageChara&) { p.m_ScreenColor.m_byR = 9; }},
        {"background scroll", [](cScenePlay&, cHero&, cStageChara&) { g_StageData.m_vBg[0].m_dRunScroll[0] = 0.25; }},
    };
    // Keeping all hashes, the starting one included, means a row also fails if its change brings
    // back the value of any earlier state.
    std::vector<uint64_t> seen{play.StateHash()};
    for (const Change& change : kChanges) {
        change.apply(play, play.m_Heroes.front(), *play.m_Charas.front());
        const uint64_t h = play.StateHash();
        EXPECT_EQ(std::count(seen.begin(), seen.end(), h), 0) << change.name;
        seen.push_back(h);
    }
    // Reached even when a row fails, since the expectations above do not end the test. An ASSERT
    // added before this line could leave the altered background list to later tests.
    g_StageData.m_vBg = savedBg;
}

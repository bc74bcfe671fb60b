#include <gtest/gtest.h>

#include <memory>

#include "scenes/ScenePlay.h"

namespace {

// Every character value the hash promises to take in moves it; putting it back restores it.
TEST(PlayHash, TakesInTheHeroAndTheStageCharacters) {
    cScenePlay play;
    play.m_Heroes.assign(1, cHero());
    play.m_Charas.push_back(std::make_unique<cStageChara>());
    cHero& hero = play.m_Heroes.front();
    cStageChara& chara = *play.m_Charas.front();
    chara.m_vVars.assign(CHARA_VARS, 0);
    const uint64_t base = play.StateHash();

    struct Change {
        const char* name;
        void (*apply)(cHero& h, cStageChara& c);
    };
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
        {"falling", [](cHero& h, cStageChara&) { h.m_bFalling = 1; }},
        {"jump", [](cHero& h, cStageChara&) { h.m_bJumpCommand = 1; }},
        {"target", [](cHero& h, cStageChara& c) { c.m_vTargets[2] = &h; }},
        {"owner", [](cHero& h, cStageChara& c) { c.m_pOwner = &h; }},
        {"clone value", [](cHero&, cStageChara& c) { c.m_sCloneValue = 1; }},
        {"variable", [](cHero&, cStageChara& c) { c.m_vVars[8] = -1; }},
    };
    for (const Change& change : kChanges) {
        cHero savedHero = hero;
        const int savedId = chara.m_nId;
        change.apply(hero, chara);
        EXPECT_NE(play.StateHash(), base) << change.name;
        hero = savedHero;
        chara.m_nId = savedId;
        chara.m_dX = chara.m_dBottom = chara.m_dAccelX = chara.m_dImpactY = 0;
        chara.m_nSp = chara.m_bDead = chara.m_sCloneValue = 0;
        chara.m_vTargets[2] = nullptr;
        chara.m_pOwner = nullptr;
        chara.m_vVars[8] = 0;
        EXPECT_EQ(play.StateHash(), base) << change.name;
    }
}

}  // namespace

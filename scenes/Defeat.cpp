// Defeated characters: their death, what it sets off (the stage end, the hero's death), and their
// removal from the play.
#include "base/Helpers.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SystemData.h"

namespace {

}  // namespace

int cScenePlay::KillChara(cChara* chara) {
    if (chara->m_nKind == KIND_HERO) return STEP_HERO_DEATH;
    if (chara->m_bDead) return STEP_GO_ON;
    return chara->Die();
}

int cScenePlay::DefeatChara(cChara* chara) {
    const int r = KillChara(chara);
    if (r == STEP_STAGE_END) {
        BeginStageEnd();
        m_nPhase = PLAY_PHASE_STAGE_END;
    } else if (r == STEP_HERO_DEATH) {
        PlaySe(SE_HERO_DIES);
        if (cHero* hero = Hero(); hero && hero->Die() == STEP_STAGE_END) {
            BeginStageEnd();
            m_nPhase = PLAY_PHASE_STAGE_END;
        }
    }
    return r;
}

int cScenePlay::ResolveDefeats() {
    cHero* hero = Hero();
    if (hero && hero->m_nHp <= 0) {
        PlaySe(SE_HERO_DIES);
        if (hero->Die() == STEP_STAGE_END) {
            BeginStageEnd();
            m_nPhase = PLAY_PHASE_STAGE_END;
        }
        return STEP_STAGE_END;
    }
    for (auto it = m_Charas.begin(); it != m_Charas.end();) {
        cStageChara& c = **it;
        if (c.m_bKillRequest) {
            it = RemoveStageChara(it);
            continue;
        }
        // A kept defeated character has had its defeat: later checks leave it to its death effect.
        if (c.m_nHp > 0 || (c.m_bDead && g_SystemData.m_bKeepDefeated)) {
            ++it;
            continue;
        }
        const int r = DefeatChara(&c);
        if (g_SystemData.m_bKeepDefeated) {
            // The defeated character stays, dead, while its death effect runs out.
            if (r == STEP_STAGE_END) {
                RemoveStageChara(it);
                return STEP_STAGE_END;
            }
            PlaySe(SE_CHARA_DIES);
            ++it;
        } else {
            it = RemoveStageChara(it);
            if (r != STEP_GO_ON) return STEP_STAGE_END;
        }
    }
    return STEP_GO_ON;
}

// The hits of a sub-step, resolved in one pass after everything has moved: shots against the
// characters of other sides, characters against characters of other sides, shots against shots;
// then the hero's item pickup, and the ride that carries a character along with its platform.
//
// The order of the walks (sides, then list order) decides the order of triggers, sounds and the
// random jitter of hit effects, which a replay reproduces: keep it.
#include <algorithm>
#include <iterator>

#include "actors/CmdExec.h"
#include "actors/TriggerSeam.h"
#include "records/ItemData.h"
#include "records/StageData.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SystemData.h"

namespace {

constexpr int KIND_HERO = 0;
constexpr int TRIGGER_TOUCHED = 6;
constexpr int TRIGGER_SHOT = 9;
constexpr int TRIGGER_ITEM = 10;
constexpr int TRIGGER_RIDDEN_BY_HERO = 18;
constexpr int TRIGGER_RIDDEN = 19;
constexpr int TRIGGER_ATTACK_HIT = 24;
constexpr int SE_HIT = 7;
constexpr int SE_GUARDED = 8;
constexpr int INVINCIBLE_SHOTS_PASS = 2;
constexpr int TAKE_ONCE = 0;
constexpr int TAKE_AGAIN = 1;
constexpr int TAKE_NEVER = 2;

bool InView(const cGameObject& o) { return !g_StageData.m_bHitFilter || o.m_bInView; }

bool Alive(const cChara& c) { return c.m_bPresent && !c.m_bDead; }

cHitRect HitRectOf(const cShot& s) { return {s.m_dHitLeft, s.m_dHitTop, s.m_dHitRight, s.m_dHitBottom}; }

bool HasItem(const cShot& s) { return s.m_Def.m_nItemSource != 0; }

// A shot taken out during the pass, from its side's list and the shot list; the shot knows its node.
void RemoveShot(cScenePlay& play, cShot* shot) {
    if (shot->m_Places.m_nSide < 0) return;
    play.RemoveFromDrawLayer(shot->m_Places.m_itShot);
}

int ShotsAgainstCharas(cScenePlay& play) {
    for (int s = 0; s < PLAY_SIDES; ++s) {
        for (int side = 0; side < PLAY_SIDES; ++side) {
            // A side without characters has no pair to find, and only a pair found can change that.
            if (side == s || play.m_SideCharas[side].empty()) continue;
            SideShotList& shots = play.m_SideShots[s];
            for (auto it = shots.begin(); it != shots.end();) {
                cShot* shot = *it;
                if (shot->m_bRemoveFlag || !InView(*shot)) {
                    ++it;
                    continue;
                }
                const cHitRect rect = HitRectOf(*shot);
                const cEdShot& def = shot->m_Def;
                const bool effective = def.m_nPower != 0 || def.m_nImpact != 0 || HasItem(*shot);
                bool remove = false;
                std::list<cChara*>& charas = play.m_SideCharas[side];
                for (auto ct = charas.begin(); ct != charas.end();) {
                    cChara* c = *ct;
                    // A trigger may move the character to another side's list.
                    ++ct;
                    if (!Alive(*c) || !InView(*c) || c->m_Def.m_cInvincible == INVINCIBLE_SHOTS_PASS ||
                        !RectOverlaps(c->m_ShotBox, rect)) {
                        continue;
                    }
                    const auto& hit = shot->m_lstHitCharas;
                    if (std::find(hit.begin(), hit.end(), c->m_nId) != hit.end()) continue;
                    if (effective && c->IsInvincible()) continue;

                    SeamFireTrigger(*c, TRIGGER_SHOT, shot->m_pOwner, 0);
                    if (shot->m_pOwner && shot->m_bOwnerTriggers) {
                        SeamFireTrigger(*shot->m_pOwner, TRIGGER_ATTACK_HIT, c, shot->m_nAttackNo);
                    }
                    if (!effective && g_SystemData.m_bEmptyShotsPass) continue;

                    int32_t dealt = 0;
                    int applied = 0;
                    const int down = c->TakeShotDamage(*shot, &dealt, &applied);
                    c->FireShotHitTriggers(*shot, dealt, applied);
                    if (down) {
                        if (c->m_nKind != KIND_HERO) PlaySe(SE_CHARA_DIES);
                        if (const int r = play.KillChara(c)) return r;
                    } else {
                        if (dealt > 0 || applied != 0 || HasItem(*shot)) PlaySe(SE_HIT);
                        else if (def.m_nPower > 0 || def.m_nImpact != 0) PlaySe(SE_GUARDED);
                        if (effective || g_SystemData.m_bEmptyShotsPass) c->StartInvincibility();
                    }

                    const uint8_t pierce = c->IsBlockChara() ? def.m_bPierceBlockChara : def.m_bPierce;
                    if (!shot->m_bIsShot || pierce == 1) shot->m_lstHitCharas.push_back(c->m_nId);
                    else remove = true;

                    if (const cItemData* item = PaletteEntryByKind(def.m_nItemSource, def.m_nItemNo)) {
                        cPlacedObject carried;
                        carried.InitFromPalette(0, *item, 0);
                        // A new object is not yet active, and the pickup refuses inactive objects.
                        carried.m_bPresent = 1;
                        if (const int r = play.TouchItem(&carried, play.Hero())) return r;
                    }
                    // A shot that does not pass through stops at the first character it hits.
                    if (remove) break;
                }
                auto next = std::next(it);
                if (remove && !shot->m_bRemoveFlag) RemoveShot(play, shot);
                it = next;
            }
        }
    }
    play.RemoveFlaggedShots();
    return STEP_GO_ON;
}

bool HitsWithBody(const cChara& c) { return c.m_Def.m_nPower != 0 || c.m_Def.m_cImpact != 0; }

// The touch triggers of victim when attacker touches it: the attacker's owner hears of it when the
// attacker reports to it.
void FireTouch(cChara& victim, cChara& attacker) {
    if (attacker.m_pOwner && attacker.m_bReportToOwner) {
        cChara& owner = *attacker.m_pOwner;
        SeamFireTrigger(victim, TRIGGER_TOUCHED, &owner, 0);
        SeamFireTrigger(owner, TRIGGER_ATTACK_HIT, &victim, static_cast<uint8_t>(attacker.m_cReportNo));
    } else {
        SeamFireTrigger(victim, TRIGGER_TOUCHED, &attacker, 0);
    }
}

// One character of a pair after the hit: its death, or invincibility against the other.
int AfterCharaHit(cScenePlay& play, cChara& victim, const cChara& attacker, int down) {
    if (down) {
        if (victim.m_nKind != KIND_HERO) PlaySe(SE_CHARA_DIES);
        return play.KillChara(&victim);
    }
    victim.StartInvincibilityFrom(attacker.m_nId);
    return STEP_GO_ON;
}

int CharasAgainstCharas(cScenePlay& play) {
    auto takesPart = [](const cChara& c) { return Alive(c) && !c.IsBlockChara() && InView(c); };
    for (int i = 0; i < PLAY_SIDES; ++i) {
        for (int j = i + 1; j < PLAY_SIDES; ++j) {
            std::list<cChara*>& first = play.m_SideCharas[i];
            std::list<cChara*>& second = play.m_SideCharas[j];
            for (auto et = first.begin(); et != first.end();) {
                cChara* e = *et;
                ++et;
                for (auto ft = second.begin(); ft != second.end();) {
                    cChara* f = *ft;
                    ++ft;
                    if (!takesPart(*e) || !takesPart(*f) || !RectOverlaps(e->m_BodyBox, f->m_BodyBox)) continue;
                    const bool eOpen = !e->IsInvincibleTo(f->m_nId);
                    const bool fOpen = !f->IsInvincibleTo(e->m_nId);
                    if (eOpen) FireTouch(*e, *f);
                    if (fOpen) FireTouch(*f, *e);

                    const bool atOnce = g_SystemData.m_bHitTriggersAtOnce != 0;
                    const bool eHit = eOpen && HitsWithBody(*f);
                    const bool fHit = fOpen && HitsWithBody(*e);
                    int32_t eDealt = 0, fDealt = 0;
                    int eApplied = 0, fApplied = 0, eDown = 0, fDown = 0;
                    if (eHit) {
                        eDown = e->TakeCharaDamage(*f, &eDealt, &eApplied);
                        if (atOnce) e->FireCharaHitTriggers(*f, eDealt, eApplied);
                    }
                    if (fHit) {
                        fDown = f->TakeCharaDamage(*e, &fDealt, &fApplied);
                        if (atOnce) f->FireCharaHitTriggers(*e, fDealt, fApplied);
                    }
                    if (!atOnce) {
                        if (eHit) e->FireCharaHitTriggers(*f, eDealt, eApplied);
                        if (fHit) f->FireCharaHitTriggers(*e, fDealt, fApplied);
                    }
                    if ((eHit && (eDealt > 0 || eApplied != 0)) || (fHit && (fDealt > 0 || fApplied != 0))) {
                        PlaySe(SE_HIT);
                    } else if (eHit || fHit) {
                        PlaySe(SE_GUARDED);
                    }
                    if (eHit) {
                        if (const int r = AfterCharaHit(play, *e, *f, eDown)) return r;
                    }
                    if (fHit) {
                        if (const int r = AfterCharaHit(play, *f, *e, fDown)) return r;
                    }
                }
            }
        }
    }
    return STEP_GO_ON;
}

// A shot that can be shot down disappears when a shot of another side meets it; two such shots
// leave the stronger one flying, or neither at equal strength.
void ShotsAgainstShots(cScenePlay& play) {
    for (int j = 0; j < PLAY_SIDES; ++j) {
        for (int k = j + 1; k < PLAY_SIDES; ++k) {
            SideShotList& first = play.m_SideShots[j];
            SideShotList& second = play.m_SideShots[k];
            for (auto it = first.begin(); it != first.end();) {
                cShot* a = *it;
                bool removeA = false;
                if (!a->m_bRemoveFlag) {
                    const cHitRect ra = HitRectOf(*a);
                    for (auto jt = second.begin(); jt != second.end();) {
                        cShot* b = *jt;
                        auto next = std::next(jt);
                        if (!b->m_bRemoveFlag && (a->m_Def.m_bShotDown || b->m_Def.m_bShotDown) &&
                            RectOverlaps(ra, HitRectOf(*b))) {
                            bool removeB = false;
                            if (a->m_Def.m_bShotDown && b->m_Def.m_bShotDown) {
                                const int8_t sa = static_cast<int8_t>(a->m_Def.m_nVanish);
                                const int8_t sb = static_cast<int8_t>(b->m_Def.m_nVanish);
                                removeA = removeA || sa <= sb;
                                removeB = sb <= sa;
                            } else if (a->m_Def.m_bShotDown) {
                                removeA = true;
                            } else {
                                removeB = true;
                            }
                            if (removeB) RemoveShot(play, b);
                        }
                        jt = next;
                    }
                }
                auto next = std::next(it);
                if (removeA) RemoveShot(play, a);
                it = next;
            }
        }
    }
}

}  // namespace

void cScenePlay::RemoveFlaggedShots() {
    for (auto it = m_Shots.begin(); it != m_Shots.end();) {
        if ((*it)->m_bRemoveFlag) it = RemoveFromDrawLayer(it);
        else ++it;
    }
}

int cScenePlay::ProcessHits() {
    m_bHitPass = 1;
    int result = STEP_GO_ON;
    const int k = m_nSubStepIndex - 1;
    const bool thinned = g_StageData.m_nHitChecks != 0 && k >= 0 && k < static_cast<int>(m_HitSubSteps.size()) &&
                         m_HitSubSteps[k] == 0;
    if (!thinned) result = ShotsAgainstCharas(*this);
    if (result == STEP_GO_ON) result = CharasAgainstCharas(*this);
    if (result == STEP_GO_ON) ShotsAgainstShots(*this);
    // Whatever ended the pass, no shot flagged during it may stay in a list.
    m_bHitPass = 0;
    RemoveFlaggedShots();
    return result;
}

void cScenePlay::FollowRiddenChara(cChara* rider) {
    if (rider->m_bFlying) return;
    cStageChara* ridden = nullptr;
    for (auto& node : m_Charas) {
        if (node->m_nId == rider->m_nRideId) {
            ridden = node.get();
            break;
        }
    }
    if (!ridden) return;
    rider->m_dSpeedX += ridden->m_dX - rider->m_dRideX;
    if (!(g_SystemData.m_bRideFollowYLimited && !ridden->m_bFlying && !ridden->m_bFalling)) {
        rider->m_dSpeedY = ridden->m_dY - rider->m_dRideY;
    }
    if (rider->m_nKind == KIND_HERO) SeamFireTrigger(*ridden, TRIGGER_RIDDEN_BY_HERO, rider);
    SeamFireTrigger(*ridden, TRIGGER_RIDDEN, rider);
}

int cScenePlay::TouchItems() {
    cHero* hero = Hero();
    if (!hero) return STEP_GO_ON;
    for (auto it = m_Placed.begin(); it != m_Placed.end();) {
        cPlacedObject& o = **it;
        const int kind = o.m_ItemData.m_cTakeMode;
        if (!o.m_bPresent || o.m_bCarried || (kind != TAKE_ONCE && kind != TAKE_AGAIN)) {
            ++it;
            continue;
        }
        if (!o.OverlapsRect(hero->m_ItemBox.m_dLeft, hero->m_ItemBox.m_dTop, hero->m_ItemBox.m_dRight,
                            hero->m_ItemBox.m_dBottom)) {
            // Stepping off an item taken again lets the next touch take it.
            if (kind == TAKE_AGAIN) hero->ForgetTouch(o.m_nId);
            ++it;
            continue;
        }
        SeamFireTrigger(*hero, TRIGGER_ITEM);
        if (kind == TAKE_AGAIN) {
            if (!hero->IsNotTouching(o.m_nId)) {
                ++it;
                continue;
            }
            hero->m_lstTouched.push_back(o.m_nId);
        }
        const int r = TouchItem(&o, hero);
        if (kind == TAKE_ONCE) it = m_Placed.erase(it);
        else ++it;
        if (r) return r;
    }
    return STEP_GO_ON;
}

int cScenePlay::TouchItem(cPlacedObject* item, cChara* chara) {
    if (!item || !chara || item->m_ItemData.m_cTakeMode == TAKE_NEVER || !item->m_bPresent) return STEP_GO_ON;
    const cItemData& def = item->m_ItemData;
    if (def.m_cTakeGraphic) chara->ShowPickupText(def.m_cGraphicKind, def.m_sGraphic, def.m_sGraphicColumn);
    PlayDbSe(def.m_sSound);
    return RunItemCommands(chara, item);
}

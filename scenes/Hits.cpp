// The hits of a sub-step, resolved in one pass after everything has moved: shots against the
// characters of other sides, characters against characters of other sides, shots against shots;
// then the hero's item pickup, and the ride that carries a character along with its platform.
//
// The order of the walks (sides, then list order) decides the order of triggers, sounds and the
// random jitter of hit effects, which a replay reproduces: keep it.
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <list>
#include <vector>

#include "actors/CmdExec.h"
#include "actors/FlowRun.h"
#include "actors/TriggerSeam.h"
#include "records/ItemData.h"
#include "records/StageData.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SystemData.h"

namespace {

constexpr int TRIGGER_TOUCHED = 6;
constexpr int TRIGGER_SHOT = 9;
constexpr int TRIGGER_ITEM = 10;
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

// The meeting of a shot and a character of another side: -1 (PAIR_NONE) when nothing happens,
// else STEP_GO_ON or what ends the pass, triggers and damage having run; remove is set when the shot
// stops at the character.
constexpr int PAIR_NONE = -1;

int ShotMeetsChara(cScenePlay& play, cShot* shot, cChara* c, const cHitRect& rect, bool effective, bool& remove) {
    if (!Alive(*c) || !InView(*c) || c->m_Def.m_cInvincible == INVINCIBLE_SHOTS_PASS ||
        !RectOverlaps(c->m_ShotBox, rect)) {
        return PAIR_NONE;
    }
    const auto& hit = shot->m_lstHitCharas;
    if (std::find(hit.begin(), hit.end(), c->m_nId) != hit.end()) return PAIR_NONE;
    if (effective && c->IsInvincible()) return PAIR_NONE;
    const cEdShot& def = shot->m_Def;

    SeamFireTrigger(*c, TRIGGER_SHOT, shot->m_pOwner, 0);
    if (shot->m_pOwner && shot->m_bOwnerTriggers) {
        SeamFireTrigger(*shot->m_pOwner, TRIGGER_ATTACK_HIT, c, shot->m_nAttackNo);
    }
    if (!effective && g_SystemData.m_bEmptyShotsPass) return STEP_GO_ON;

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
    return STEP_GO_ON;
}


// Which characters of one side a shot's rectangle can meet: a grid of cells over the map, each
// listing by list position the characters whose shot box reaches into it.
class cCharaGrid {
public:
    // Cells are at least this wide, and a map has at most so many of them along each axis.
    static constexpr int MIN_CELL_DOTS = 64;
    static constexpr int CELLS_PER_AXIS = 64;

    void Build(std::list<cChara*>& charas, int extentX, int extentY) {
        for (int cell : m_Used) m_Cells[cell].clear();
        m_Used.clear();
        m_Nodes.clear();
        m_X = Axis(extentX);
        m_Y = Axis(extentY);
        m_Cells.resize(static_cast<size_t>(m_X.cells) * m_Y.cells);
        for (auto it = charas.begin(); it != charas.end(); ++it) {
            const int index = static_cast<int>(m_Nodes.size());
            m_Nodes.push_back(it);
            int c0, c1, r0, r1;
            // A box with a coordinate that is not a number overlaps nothing.
            if (!m_X.Span((*it)->m_ShotBox.m_dLeft, (*it)->m_ShotBox.m_dRight, &c0, &c1) ||
                !m_Y.Span((*it)->m_ShotBox.m_dTop, (*it)->m_ShotBox.m_dBottom, &r0, &r1)) {
                continue;
            }
            for (int r = r0; r <= r1; ++r) {
                for (int c = c0; c <= c1; ++c) {
                    std::vector<int>& cell = m_Cells[static_cast<size_t>(r) * m_X.cells + c];
                    if (cell.empty()) m_Used.push_back(r * m_X.cells + c);
                    cell.push_back(index);
                }
            }
        }
    }

    void Query(const cHitRect& rect, std::vector<int>* out) const {
        out->clear();
        int c0, c1, r0, r1;
        if (!m_X.Span(rect.m_dLeft, rect.m_dRight, &c0, &c1) || !m_Y.Span(rect.m_dTop, rect.m_dBottom, &r0, &r1)) {
            return;
        }
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                const std::vector<int>& cell = m_Cells[static_cast<size_t>(r) * m_X.cells + c];
                out->insert(out->end(), cell.begin(), cell.end());
            }
        }
        std::sort(out->begin(), out->end());
        out->erase(std::unique(out->begin(), out->end()), out->end());
    }

    // The side list's nodes by position, as they stood when the grid was built.
    std::vector<std::list<cChara*>::iterator> m_Nodes;

private:
    struct Axis {
        Axis() = default;
        explicit Axis(int extent)
            : cells(std::clamp(extent / MIN_CELL_DOTS + 1, 1, CELLS_PER_AXIS)),
              size(std::max(static_cast<double>(MIN_CELL_DOTS), static_cast<double>(extent) / cells + 1)) {}
        // The cells from the lower to the higher of two edges, clamped into the grid: clamping and
        // flooring keep the order of coordinates, so two overlapping spans always share a cell. A
        // coordinate that is not a number overlaps nothing.
        bool Span(double a, double b, int* first, int* last) const {
            if (std::isnan(a) || std::isnan(b)) return false;
            *first = Cell(std::min(a, b));
            *last = Cell(std::max(a, b));
            return true;
        }
        int Cell(double v) const {
            const double k = std::floor(v / size);
            return k < 0 ? 0 : k >= cells - 1 ? cells - 1 : static_cast<int>(k);
        }
        int cells = 1;
        double size = MIN_CELL_DOTS;
    };

    Axis m_X, m_Y;
    std::vector<std::vector<int>> m_Cells;
    std::vector<int> m_Used;     // the cells holding something
};

// Every shot against the characters of every other side, sides in order and each list in its order.
// The characters a shot can touch are looked up in a grid of the side's shot boxes, and met in list
// order: the characters in between overlap nothing, so the walk of the whole list would pass them
// by. Once a pair has run triggers, anything may have moved or changed lists: the rest of that
// shot's walk goes through the list itself, and the grids are built afresh for the next shot.
int ShotsAgainstCharas(cScenePlay& play) {
    // Kept between passes so that their cells are not allocated again; hits run on one thread.
    static std::array<cCharaGrid, PLAY_SIDES> grids;
    static std::vector<int> candidates;
    std::array<bool, PLAY_SIDES> built{};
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
                std::list<cChara*>& charas = play.m_SideCharas[side];
                if (!built[side]) {
                    grids[side].Build(charas, play.m_ScrollX.m_nExtent, play.m_ScrollY.m_nExtent);
                    built[side] = true;
                }
                grids[side].Query(rect, &candidates);
                if (candidates.empty()) {
                    ++it;
                    continue;
                }
                const cEdShot& def = shot->m_Def;
                const bool effective = def.m_nPower != 0 || def.m_nImpact != 0 || HasItem(*shot);
                bool remove = false;
                // Where the walk of the list goes on after a pair that ran, or the end when none did.
                auto ct = charas.end();
                for (int index : candidates) {
                    const auto node = grids[side].m_Nodes[index];
                    // A trigger may move the character to another side's list.
                    const auto after = std::next(node);
                    const int r = ShotMeetsChara(play, shot, *node, rect, effective, remove);
                    if (r == PAIR_NONE) continue;
                    built.fill(false);
                    if (r != STEP_GO_ON) return r;
                    if (!remove) ct = after;
                    break;
                }
                while (!remove && ct != charas.end()) {
                    cChara* c = *ct;
                    // A trigger may move the character to another side's list.
                    ++ct;
                    const int r = ShotMeetsChara(play, shot, c, rect, effective, remove);
                    if (r == PAIR_NONE) continue;
                    built.fill(false);
                    if (r != STEP_GO_ON) return r;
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
// leave the stronger one flying, or neither at equal strength. Only pairs with a shot that can be
// shot down can meet, so the shots of each side that can are gathered first, in list order: where
// the second side has none, only the first side's that can are walked. A shot that goes is flagged
// and leaves the lists with the other flagged shots at the end of the pass: a flagged shot is passed
// over exactly as a removed one would be.
void ShotsAgainstShots(cScenePlay& play) {
    static std::array<std::vector<cShot*>, PLAY_SIDES> downable;
    for (int side = 0; side < PLAY_SIDES; ++side) {
        downable[side].clear();
        for (cShot* s : play.m_SideShots[side]) {
            if (s->m_Def.m_bShotDown) downable[side].push_back(s);
        }
    }
    auto meet = [](cShot* a, const cHitRect& ra, cShot* b, bool& removeA) {
        if (b->m_bRemoveFlag || !(a->m_Def.m_bShotDown || b->m_Def.m_bShotDown) || !RectOverlaps(ra, HitRectOf(*b))) {
            return;
        }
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
        if (removeB) b->m_bRemoveFlag = 1;
    };
    auto walk = [&](cShot* a, const SideShotList& second, const std::vector<cShot*>& secondDownable) {
        if (a->m_bRemoveFlag) return;
        const cHitRect ra = HitRectOf(*a);
        bool removeA = false;
        if (a->m_Def.m_bShotDown) {
            for (cShot* b : second) meet(a, ra, b, removeA);
        } else {
            for (cShot* b : secondDownable) meet(a, ra, b, removeA);
        }
        if (removeA) a->m_bRemoveFlag = 1;
    };
    for (int j = 0; j < PLAY_SIDES; ++j) {
        for (int k = j + 1; k < PLAY_SIDES; ++k) {
            const SideShotList& second = play.m_SideShots[k];
            if (downable[k].empty()) {
                for (cShot* a : downable[j]) walk(a, second, downable[k]);
            } else {
                for (cShot* a : play.m_SideShots[j]) walk(a, second, downable[k]);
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

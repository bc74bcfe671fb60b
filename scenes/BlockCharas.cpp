// One character's sub-step against the block characters (moving platforms, pushers, walls that
// move): pushed out sideways or down, landing on and riding one, their triggers, and the squeeze
// that kills. Block characters are never resolved against each other.
//
// The probes "as if the character stood at y" work on a copy of the character's geometry only: a
// copy of the character itself would, when destroyed, cut the links other characters hold on it.
#include <algorithm>

#include "actors/TriggerSeam.h"
#include "actors/FlowRun.h"
#include "actors/Hero.h"
#include "records/StageData.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SystemData.h"

namespace {

constexpr int TRIGGER_BLOCK_CHARA = 7;
constexpr int TRIGGER_RIDING = 8;
// A landing needs more than this y speed per frame; a push from above an overlap this much wider
// than tall.
constexpr double LANDING_SPEED = 2;
constexpr double FLAT_MARGIN = 0.4;
// Walking into a block character leaves this gap behind on the left and on the right.
constexpr double GAP_LEFT = 1.5;
constexpr double GAP_RIGHT = 0.5;
// A rider still stands on a block character this far below its feet.
constexpr int RIDE_REACH = 5;

struct Rect {
    double l, t, r, b;
};

Rect RectOf(const cGameObject& o) { return {o.m_dX, o.m_dY, o.m_dRight, o.m_dBottom}; }
Rect PrevOf(const cChara& c) { return {c.m_dPrevX, c.m_dPrevY, c.m_dPrevRight, c.m_dPrevBottom}; }

bool Overlaps(const Rect& a, const Rect& b) { return a.l <= b.r && b.l <= a.r && a.t <= b.b && b.t <= a.b; }

// Width and height of the covered part, each + 1; 0 and 0 apart.
void OverlapSize(const Rect& a, const Rect& b, double* w, double* h) {
    if (!Overlaps(a, b)) {
        *w = *h = 0;
        return;
    }
    *w = std::min(a.r, b.r) - std::max(a.l, b.l) + 1;
    *h = std::min(a.b, b.b) - std::max(a.t, b.t) + 1;
}

// A vertical line at x from y0 to y1, or a horizontal one at y from x0 to x1, touches the rectangle.
bool TouchesColumn(const Rect& r, double x, double y0, double y1) { return r.l <= x && x <= r.r && r.t <= y1 && y0 <= r.b; }
bool TouchesRow(const Rect& r, double y, double x0, double x1) { return r.t <= y && y <= r.b && r.l <= x1 && x0 <= r.r; }
bool Contains(const Rect& r, double x, double y) { return r.l <= x && x <= r.r && r.t <= y && y <= r.b; }

bool TakesPart(const cStageChara& b, int selfId) {
    return b.m_bPresent && !b.m_bDead && b.IsBlockChara() && b.m_nId != selfId;
}

// A candidate position and the block character that gave it.
struct Candidate {
    bool set = false;
    double value = 0;
    double speed = 0;   // the block character's speed on the candidate's axis
    int id = 0;
    void TakeLargest(double v, double s, int who) {
        if (set && v <= value) return;
        *this = {true, v, s, who};
    }
    void TakeSmallest(double v, double s, int who) {
        if (set && v >= value) return;
        *this = {true, v, s, who};
    }
};

// The character's geometry at another y, clamped the way the character's own clamp does.
cGameObject GeometryAt(const cChara& c, double y) {
    cGameObject g = c;
    g.m_dY = y;
    g.ClampToStageY(c.m_nKind == KIND_HERO ? (c.m_bFlying ? CLAMP_SCROLL : CLAMP_STAGE) : CLAMP_MAP);
    return g;
}

void ClearSideContacts(cChara* c) {
    c->m_bContactLeft = c->m_bContactRight = 0;
    c->m_dPushLeft = c->m_dPushRight = 0;
}

void SetRideBase(cChara* c, const cChara& b) {
    c->m_nRideId = b.m_nId;
    c->m_dRideX = b.m_dX;
    c->m_dRideY = b.m_dY;
    c->m_dRideRight = b.m_dRight;
    c->m_dRideBottom = b.m_dBottom;
}

// Pushed below a block character: the jump state of a bump into a ceiling, and its y speed.
void PushBelow(cChara* c, const cChara& b) {
    c->m_dAccelY = 0;
    c->m_bJumpState = c->m_bJumpRise = c->m_bJumpCommand = 1;
    if (!g_SystemData.m_bPushDownKeepsImpact) c->ClearImpactY();
    c->m_dSpeedY = b.m_dSpeedY;
    c->m_dY = b.m_dBottom + 1;
    c->AdjustY();
}

// Up to 1.5 dots in tenths while a corner cell of the map still hits the character.
void NudgeX(cChara* c, double step) {
    for (int i = 0; i < NUDGES_MAX && c->OverlapsBlockAtCorners(0); ++i) {
        c->m_dX += step;
        c->AdjustX();
    }
}

void NudgeY(cChara* c, double step) {
    for (int i = 0; i < NUDGES_MAX && c->OverlapsBlockAtCorners(0); ++i) {
        c->m_dY += step;
        c->AdjustY();
    }
}

}  // namespace

int cScenePlay::CollideBlockCharas(cChara* c) {
    const int setting = c->FlyingSetting();
    if (setting == cGameObject::FLY_PASSES) return STEP_GO_ON;
    const double n = g_StageData.m_dSubSteps;
    const Rect start = RectOf(*c);
    Candidate t, u, v, w;
    bool touched = false;

    if (setting == cGameObject::FLY_HITS || setting == cGameObject::FLY_DIES) {
        const Rect r = start;
        for (auto& node : m_Charas) {
            const cStageChara& b = *node;
            if (!TakesPart(b, c->m_nId)) continue;
            const Rect br = RectOf(b);
            if (!Overlaps(r, br)) continue;
            touched = true;
            double ow, oh;
            OverlapSize(r, br, &ow, &oh);
            if (ow > oh) {
                if (TouchesRow(br, r.t, r.l + 1, r.r - 1)) {
                    c->SetContactTop(b);
                    v.TakeLargest(b.m_dBottom + 1, b.m_dSpeedY, b.m_nId);
                }
                if (TouchesRow(br, r.b, r.l + 1, r.r - 1)) {
                    c->SetContactBottom(b);
                    w.TakeSmallest(b.m_dY - c->m_nHeight, b.m_dSpeedY, b.m_nId);
                }
            } else {
                if (TouchesColumn(br, r.l, r.t + 1, r.b - 1)) {
                    c->SetContactLeft(b);
                    t.TakeLargest(b.m_dRight + 1, b.m_dSpeedX, b.m_nId);
                }
                if (TouchesColumn(br, r.r, r.t + 1, r.b - 1)) {
                    c->SetContactRight(b);
                    u.TakeSmallest(b.m_dX - c->m_nWidth, b.m_dSpeedX, b.m_nId);
                }
            }
        }
        const bool any = t.set || u.set || v.set || w.set;
        if (setting == cGameObject::FLY_DIES) {
            if (touched) SeamFireTrigger(*c, TRIGGER_BLOCK_CHARA);
            return any ? STEP_HERO_DEATH : STEP_GO_ON;
        }
        // A block character that moves away from a character not following it only resolves the
        // other axis.
        if (t.set) {
            if (t.speed < 0 && c->m_dSpeedX >= 0) {
                c->m_bContactLeft = 0;
                c->m_dPushLeft = 0;
                PushOutOfBlockCharas(c, 1);
            } else {
                c->m_dAccelX = 0;
                c->m_dX = t.value;
                c->AdjustX();
                c->m_bPushedAside = 1;
            }
        }
        if (u.set) {
            if (u.speed > 0 && c->m_dSpeedX <= 0) {
                c->m_bContactRight = 0;
                c->m_dPushRight = 0;
                PushOutOfBlockCharas(c, 1);
            } else {
                c->m_dAccelX = 0;
                c->m_dX = u.value;
                c->AdjustX();
                c->m_bPushedAside = 1;
            }
        }
        if (v.set) {
            if (v.speed < 0 && c->m_dSpeedY >= 0) {
                c->m_bContactTop = 0;
                c->m_dPushTop = 0;
                PushOutOfBlockCharas(c, 0);
            } else {
                c->m_dAccelY = 0;
                c->m_dY = v.value;
                c->AdjustY();
            }
        }
        if (w.set) {
            if (w.speed > 0 && c->m_dSpeedY <= 0) {
                c->m_bContactBottom = 0;
                c->m_dPushBottom = 0;
                PushOutOfBlockCharas(c, 0);
                return STEP_GO_ON;
            }
            c->m_dAccelY = 0;
            c->m_dY = w.value;
            c->AdjustY();
        }
        if (touched) SeamFireTrigger(*c, TRIGGER_BLOCK_CHARA);
        return STEP_GO_ON;
    }

    // 1. The candidates of every block character the character overlaps.
    const int width = c->m_nWidth, height = c->m_nHeight;
    const Rect prev = PrevOf(*c);
    cStageChara* rideCandidate = nullptr;
    for (auto& node : m_Charas) {
        cStageChara& b = *node;
        if (!TakesPart(b, c->m_nId)) continue;
        const Rect r = RectOf(*c);
        const Rect br = RectOf(b);
        if (!Overlaps(r, br)) continue;
        touched = true;
        const Rect upper{r.l, r.t, r.r, r.t + height / 2};
        const Rect mixed{prev.l, r.t, prev.r, r.b};
        const Rect bprev = PrevOf(b);
        auto land = [&] {
            if (b.m_dSpeedY < 0) c->SetContactBottom(b);
            if (!w.set || b.m_dY - height < w.value) {
                w.TakeSmallest(b.m_dY - height, b.m_dSpeedY, b.m_nId);
                rideCandidate = &b;
                SetRideBase(c, b);
            }
        };
        auto side = [&](bool left, double y0, double y1) {
            if (left) {
                if (!TouchesColumn(br, r.l, y0, y1)) return false;
                c->SetContactLeft(b);
                t.TakeLargest(b.m_dRight + GAP_LEFT, b.m_dSpeedX, b.m_nId);
            } else {
                if (!TouchesColumn(br, r.r, y0, y1)) return false;
                c->SetContactRight(b);
                u.TakeSmallest(b.m_dX - width - GAP_RIGHT, b.m_dSpeedX, b.m_nId);
            }
            return true;
        };
        double ow, oh;
        if (Overlaps(upper, br)) {
            OverlapSize(upper, br, &ow, &oh);
            const bool topRule = g_SystemData.m_bBlockCharaTopRule != 0;
            if (c->m_dSpeedY > LANDING_SPEED / n && Overlaps(mixed, bprev) && prev.t < bprev.t &&
                (topRule || prev.b < bprev.b)) {
                land();
            } else if ((ow - oh > FLAT_MARGIN / n && r.b > br.b && (topRule || r.t > br.t)) ||
                       (Overlaps(mixed, bprev) && prev.t > bprev.t && !Overlaps(prev, br))) {
                if (b.m_dSpeedY > 0) c->SetContactTop(b);
                v.TakeLargest(b.m_dBottom + 1, b.m_dSpeedY, b.m_nId);
                if (c->m_bRiding && c->m_dSpeedY < 0) c->SetContactBottom(b);
            } else if (c->m_dSpeedX < 0) {
                if (!side(true, upper.t, upper.b)) side(false, upper.t, upper.b);
            } else {
                if (!side(false, upper.t, upper.b)) side(true, upper.t, upper.b);
            }
        } else {
            OverlapSize(r, br, &ow, &oh);
            if (oh > ow) {
                side(false, r.t, r.b);
                side(true, r.t, r.b);
            } else {
                const Rect feet{r.l + 1, r.b - height / 3, r.r - 1, r.b};
                if (Overlaps(feet, br)) land();
            }
        }
    }

    // 2. Landing on top of one, unless the map leaves no room there.
    bool landed = false, landingDropped = false;
    if (w.set) {
        const bool squeezedSideways = t.set && u.set;
        if (!squeezedSideways && rideCandidate && rideCandidate->m_dSpeedY > 0 &&
            GeometryAt(*c, w.value).OverlapsBlockAtCorners(0)) {
            c->m_bRiding = 0;
            w.set = false;
            landingDropped = true;
        } else {
            landed = true;
            c->m_dAccelY = 0;
            if (!c->m_bRiding) {
                c->m_bRiding = 1;
                if (rideCandidate) {
                    if (c->m_nKind == KIND_HERO) SeamFireTrigger(*rideCandidate, TRIGGER_RIDDEN_BY_HERO, c);
                    SeamFireTrigger(*rideCandidate, TRIGGER_RIDDEN, c);
                }
            }
            c->m_dY = w.value;
            c->AdjustY();
            c->m_dSpeedY = 0;
            c->m_nAirSteps = 0;
            c->m_bJumpState = c->m_bJumpRise = 0;
            c->m_bFalling = 0;
            c->m_bImpacted = 0;
            if (cHero* hero = AsHero(c)) hero->m_bNoJump = 0;
            else c->m_bJumpCommand = 0;
        }
    }

    // 3. Pushed down by one above; or squeezed from both sides in the air.
    const cStageChara* first = nullptr;
    auto firstOverUpperHalf = [&]() -> const cStageChara* {
        const Rect r = RectOf(*c);
        const Rect upper{r.l, r.t, r.r, r.t + height / 2};
        for (auto& node : m_Charas) {
            if (TakesPart(*node, c->m_nId) && Overlaps(upper, RectOf(*node))) return node.get();
        }
        return nullptr;
    };
    bool skipSideways = false;
    if (landingDropped) {
        // Straight on to the sideways push.
    } else if (!landed && v.set) {
        bool dropped = false;
        if (v.speed < 0) {
            const cGameObject there = GeometryAt(*c, v.value);
            dropped = there.TouchesBlockAtCorners() || OverlapsOtherBlockChara(there, c->m_nId, v.id);
        }
        if (dropped) {
            v.set = false;
        } else {
            c->m_dAccelY = 0;
            c->m_bJumpState = c->m_bJumpRise = c->m_bJumpCommand = 1;
            if (!g_SystemData.m_bPushDownKeepsImpact) c->ClearImpactY();
            c->m_dSpeedY = v.speed;
            c->m_dY = v.value;
            c->AdjustY();
            CollideBlocksYAgain(c);
        }
    } else if (t.set && u.set && !w.set && !v.set) {
        if ((first = firstOverUpperHalf())) PushBelow(c, *first);
        ClearSideContacts(c);
        t.set = u.set = false;
        skipSideways = true;
    }

    // 4. Sideways; squeezed from both sides, the character goes back and below the first one.
    if (!skipSideways) {
        if (t.set) {
            c->m_dAccelX = 0;
            if (!(t.id == c->m_nRideId && c->m_bRiding)) c->m_bPushedAside = 1;
            c->m_dX = t.value;
            c->AdjustX();
        }
        if (u.set) {
            c->m_dAccelX = 0;
            if (!(u.id == c->m_nRideId && c->m_bRiding)) c->m_bPushedAside = 1;
            c->m_dX = u.value;
            c->AdjustX();
        }
        if (t.set && u.set && !w.set) {
            c->m_dX = start.l;
            c->AdjustX();
            if ((first = firstOverUpperHalf())) {
                PushBelow(c, *first);
                if (first->m_dSpeedY > 0) c->SetContactTop(*first);
            }
            ClearSideContacts(c);
        }
    }

    // 5. Triggers.
    if (touched || c->m_bRiding) SeamFireTrigger(*c, TRIGGER_BLOCK_CHARA);
    if (c->m_bRiding) {
        SeamFireTrigger(*c, TRIGGER_RIDING);
        if (cHero* hero = AsHero(c)) hero->m_bNoJump = 0;
    }

    // 6. Squeezed.
    int result = STEP_GO_ON;
    if ((c->m_bContactLeft && c->m_bContactRight) || (c->m_bContactTop && c->m_bContactBottom) ||
        IsSqueezedByBlockCharas(c, {start.l, start.t, start.r, start.b})) {
        result = STEP_HERO_DEATH;
    }

    // 7. Out of the wall the block character pushed the character into, back toward the pusher.
    if (g_SystemData.m_bNudgeAllContacts) {
        if (c->m_bContactLeft) NudgeX(c, -NUDGE_DOTS);
        if (c->m_bContactRight) NudgeX(c, NUDGE_DOTS);
        if (c->m_bContactTop) NudgeY(c, -NUDGE_DOTS);
        if (c->m_bContactBottom) NudgeY(c, NUDGE_DOTS);
    } else {
        if (t.set) NudgeX(c, -NUDGE_DOTS);
        if (u.set) NudgeX(c, NUDGE_DOTS);
        if (v.set) NudgeY(c, -NUDGE_DOTS);
        if (w.set) NudgeY(c, NUDGE_DOTS);
    }

    // 8. A rider keeps riding while a block character stays under its feet.
    if (c->m_bRiding && !landed) {
        if (c->m_dImpactY >= 0) {
            const cChara* under = nullptr;
            if (IsOnRiddenBlockChara(c)) under = FindCharaById(c->m_nRideId);
            else under = FindBlockCharaBelow(c);
            if (!under) {
                c->StopRiding(1);
                return STEP_GO_ON;
            }
            c->m_nAirSteps = 0;
            c->m_bImpacted = 0;
            SetRideBase(c, *under);
        } else {
            c->StopRiding(1);
        }
    }
    return result;
}

// A block character touches on the side where it reaches beyond the character's own edge.
void cScenePlay::PushOutOfBlockCharas(cChara* c, int vertical) {
    if (c->FlyingSetting() == cGameObject::FLY_PASSES) return;
    const Rect r = RectOf(*c);
    Candidate low, high;   // the larger and the smaller coordinate
    for (auto& node : m_Charas) {
        const cStageChara& b = *node;
        if (!TakesPart(b, c->m_nId)) continue;
        const Rect br = RectOf(b);
        if (!Overlaps(r, br)) continue;
        if (vertical) {
            if (br.t < r.t) {
                c->SetContactTop(b);
                low.TakeLargest(b.m_dBottom + 1, b.m_dSpeedY, b.m_nId);
            }
            if (br.b > r.b) {
                c->SetContactBottom(b);
                high.TakeSmallest(b.m_dY - c->m_nHeight, b.m_dSpeedY, b.m_nId);
            }
        } else {
            if (br.l < r.l) {
                c->SetContactLeft(b);
                low.TakeLargest(b.m_dRight + 1, b.m_dSpeedX, b.m_nId);
            }
            if (br.r > r.r) {
                c->SetContactRight(b);
                high.TakeSmallest(b.m_dX - c->m_nWidth, b.m_dSpeedX, b.m_nId);
            }
        }
    }
    for (const Candidate* k : {&low, &high}) {
        if (!k->set) continue;
        if (vertical) {
            c->m_dY = k->value;
            c->AdjustY();
        } else {
            c->m_dX = k->value;
            c->AdjustX();
            if (!(c->m_bRiding && k->id == c->m_nRideId)) c->m_bPushedAside = 1;
        }
    }
}

int cScenePlay::IsOnRiddenBlockChara(cChara* c) {
    if (c->FlyingSetting() == cGameObject::FLY_PASSES) return 0;
    const Rect reach{c->m_dX, c->m_dY, c->m_dRight, c->m_dBottom + RIDE_REACH};
    for (auto& node : m_Charas) {
        const cStageChara& b = *node;
        if (b.m_nId == c->m_nRideId && TakesPart(b, c->m_nId)) return Overlaps(reach, RectOf(b)) ? 1 : 0;
    }
    return 0;
}

cStageChara* cScenePlay::FindBlockCharaBelow(cChara* c) {
    if (c->FlyingSetting() == cGameObject::FLY_PASSES) return nullptr;
    const Rect reach{c->m_dX, c->m_dY, c->m_dRight, c->m_dBottom + RIDE_REACH};
    for (auto& node : m_Charas) {
        if (TakesPart(*node, c->m_nId) && Overlaps(reach, RectOf(*node))) return node.get();
    }
    return nullptr;
}

int cScenePlay::OverlapsOtherBlockChara(const cGameObject& body, int selfId, int excludedId) {
    if (body.FlyingSetting() == cGameObject::FLY_PASSES) return 0;
    const Rect r = RectOf(body);
    for (auto& node : m_Charas) {
        if (node->m_nId != excludedId && TakesPart(*node, selfId) && Overlaps(r, RectOf(*node))) return 1;
    }
    return 0;
}

int cScenePlay::OverlapsBlockChara(cChara* c) {
    if (c->FlyingSetting() == cGameObject::FLY_PASSES) return 0;
    const Rect r = RectOf(*c);
    for (auto& node : m_Charas) {
        if (TakesPart(*node, c->m_nId) && Overlaps(r, RectOf(*node))) return 1;
    }
    return 0;
}

int cScenePlay::IsSqueezedByBlockCharas(cChara* c, const cHitRect& start) {
    if (c->FlyingSetting() == cGameObject::FLY_PASSES) return 0;
    // The right corners lie one dot inside the right edge, or on it under the simple contacts.
    const double inset = g_SystemData.m_bSimpleContact ? 0 : 1;
    const Rect now = RectOf(*c);
    const Rect then{start.m_dLeft, start.m_dTop, start.m_dRight, start.m_dBottom};
    auto inside = [&](double x, double y) {
        for (auto& node : m_Charas) {
            if (TakesPart(*node, c->m_nId) && Contains(RectOf(*node), x, y)) return true;
        }
        return false;
    };
    for (int corner = 0; corner < 4; ++corner) {
        const bool right = corner & 1, bottom = corner & 2;
        bool covered = false;
        for (const Rect* r : {&now, &then}) {
            const double x = right ? r->r - inset : r->l;
            const double y = bottom ? r->b - 1 : r->t;
            if (inside(x, y)) {
                covered = true;
                break;
            }
        }
        if (!covered) return 0;
    }
    return 1;
}

/*
 * Picks one character out of a list, either the nearest to a point, the first in list order, or
 * the last in a reference list. The public overloads for the owning and the plain pointer list
 * forward to shared templates, which read both through Ptr. Each candidate goes through
 * PassesCharaFilter, and the nearest searches also test presence and view. A null result means
 * that nobody qualified. The returned pointer owns nothing, so it is good only as long as the
 * character lives.
 */
#include "actors/TargetSearch.h"

#include <cmath>

#include "actors/StageChara.h"
#include "records/StageData.h"

namespace {

cChara* Ptr(cChara* c) { return c; }
cChara* Ptr(const std::unique_ptr<cStageChara>& c) { return c.get(); }

template <typename List, typename Accept>
cChara* Nearest(double x, double y, const List& list, const cCharaFilter& filter, Accept accept) {
    cChara* best = nullptr;
    double bestDistance = 0;
    for (const auto& entry : list) {
        cChara* c = Ptr(entry);
        if (!c || !accept(*c) || !PassesCharaFilter(*c, filter)) continue;
        // Horizontal and vertical gaps are added: from (0, 0), a centre at (30, 40) is 70 away and
        // loses to one at (60, 0), although its straight-line distance of 50 is shorter.
        const double d = std::fabs(c->ScreenCentreX() - x) + std::fabs(c->ScreenCentreY() - y);
        // The strict comparison keeps the earlier entry on a tie, so list order decides the
        // result.
        if (!best || d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

template <typename List>
cChara* NearestByMode(double x, double y, const List& list, int mode, const cCharaFilter& filter) {
    auto presentInView = [](const cChara& c) { return c.m_bPresent && c.m_bInView; };
    switch (mode) {
    case NEAREST_VIEW_FIRST:
        // Distance counts only within a group: a far character in view wins over a close one out
        // of view, and the second pass runs only when the first finds nobody.
        if (cChara* c = Nearest(x, y, list, filter, presentInView)) return c;
        return Nearest(x, y, list, filter, [](const cChara& c) { return c.m_bPresent && !c.m_bInView; });
    case NEAREST_ALL:
        return Nearest(x, y, list, filter, [](const cChara& c) { return c.m_bPresent != 0; });
    case NEAREST_IN_VIEW:
        return Nearest(x, y, list, filter, presentInView);
    default:
        return nullptr;
    }
}

template <typename List>
cChara* NearestToPoint(double x, double y, const List& list) {
    cCharaFilter filter;
    filter.bExcludeInvincible2 = 1;
    // With m_bHitFilter set there is no fallback to characters out of view, so the result can be
    // null although some are present.
    return NearestByMode(x, y, list, g_StageData.m_bHitFilter ? NEAREST_IN_VIEW : NEAREST_VIEW_FIRST, filter);
}

// Unlike the nearest searches, this one looks at neither m_bPresent nor m_bInView; the filter
// alone decides.
template <typename List>
cChara* First(const List& list, const cCharaFilter& filter) {
    for (const auto& entry : list) {
        cChara* c = Ptr(entry);
        if (c && PassesCharaFilter(*c, filter)) return c;
    }
    return nullptr;
}

}  // namespace

int PassesCharaFilter(const cChara& c, const cCharaFilter& filter) {
    if (filter.bIdFilter && c.m_Def.m_cCharaId != filter.nId) return 0;
    // Dead characters are rejected even by a filter with all its switches at 0.
    if (c.m_bDead) return 0;
    if (filter.bExcludeRemoved && c.m_bKillRequest) return 0;
    if (filter.bExcludeId && c.m_nId == filter.nExcludeId) return 0;
    if (filter.bExcludeInvincible1 && c.m_Def.m_cInvincible == 1) return 0;
    if (filter.bExcludeInvincible2 && c.m_Def.m_cInvincible == 2) return 0;
    if (filter.bExcludeBlockCharas && c.IsBlockChara()) return 0;
    // nVarNo is used as an index as it stands, so whoever sets bVarFilter must supply a valid one.
    if (filter.bVarFilter && !CompareByOp(c.m_vVars[filter.nVarNo], filter.nValue, filter.nCompare)) return 0;
    return 1;
}

cChara* FindNearestChara(double x, double y, const StageCharaList& list, int mode, const cCharaFilter& filter) {
    return NearestByMode(x, y, list, mode, filter);
}

cChara* FindNearestChara(double x, double y, const CharaPtrList& list, int mode, const cCharaFilter& filter) {
    return NearestByMode(x, y, list, mode, filter);
}

cChara* FindNearestToPoint(double x, double y, const StageCharaList& list) { return NearestToPoint(x, y, list); }
cChara* FindNearestToPoint(double x, double y, const CharaPtrList& list) { return NearestToPoint(x, y, list); }

cChara* cGameObject::FindNearestToMe(const StageCharaList& list) const {
    return NearestToPoint(ScreenCentreX(), ScreenCentreY(), list);
}

cChara* cGameObject::FindNearestToMe(const CharaPtrList& list) const {
    return NearestToPoint(ScreenCentreX(), ScreenCentreY(), list);
}

cChara* FindFirstChara(const StageCharaList& list, const cCharaFilter& filter) { return First(list, filter); }
cChara* FindFirstChara(const CharaPtrList& list, const cCharaFilter& filter) { return First(list, filter); }

cChara* FindLastInRefs(const CheckedVector<CharaRef>& refs, int slot, int side, int anySide,
                       const cCharaFilter& filter) {
    // Walking backwards makes the latest matching entry win; when it fails the filter, the search
    // goes on to earlier ones.
    for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
        cChara* c = it->first;
        if (it->second != slot || !c) continue;
        if (!anySide && c->m_nSide != side) continue;
        if (PassesCharaFilter(*c, filter)) return c;
    }
    return nullptr;
}

// The searches for a character that commands, shots and conditions aim at. The lists are the play's
// character list or one of its side lists, searched in list order.
#pragma once
#include <list>
#include <memory>

#include "actors/Chara.h"

class cStageChara;

using StageCharaList = std::list<std::unique_ptr<cStageChara>>;
using CharaPtrList = std::list<cChara*>;

// The filters every search applies, in this order; a switch that is 0 filters nothing.
struct cCharaFilter {
    int bIdFilter = 0;       // キャラID must equal nId
    int nId = 0;
    int bVarFilter = 0;      // character variable nVarNo compared with nValue by nCompare must hold
    int nVarNo = 0;
    int nValue = 0;
    int nCompare = 0;
    int bExcludeId = 0;      // m_nId must differ from nExcludeId
    int bExcludeInvincible1 = 0;
    int bExcludeInvincible2 = 0;
    int bExcludeBlockCharas = 0;
    int nExcludeId = 0;
    int bExcludeRemoved = 0; // leaves out characters whose removal is requested but not yet done
};

// Search modes of the nearest character: in view first, then out of view; all present; in view.
constexpr int NEAREST_VIEW_FIRST = 0;
constexpr int NEAREST_ALL = 1;
constexpr int NEAREST_IN_VIEW = 2;

int PassesCharaFilter(const cChara& c, const cCharaFilter& filter);
// The nearest present character to (x, y) by the Manhattan distance of its screen centre; the
// first of equals in list order.
cChara* FindNearestChara(double x, double y, const StageCharaList& list, int mode, const cCharaFilter& filter);
cChara* FindNearestChara(double x, double y, const CharaPtrList& list, int mode, const cCharaFilter& filter);
cChara* FindNearestToPoint(double x, double y, const StageCharaList& list);
cChara* FindNearestToPoint(double x, double y, const CharaPtrList& list);
cChara* FindFirstChara(const StageCharaList& list, const cCharaFilter& filter);
cChara* FindFirstChara(const CharaPtrList& list, const cCharaFilter& filter);
// From the end of a reference list: the first character held in that slot, of that side unless
// anySide is set, that passes the filters.
cChara* FindLastInRefs(const CheckedVector<CharaRef>& refs, int slot, int side, int anySide,
                       const cCharaFilter& filter);

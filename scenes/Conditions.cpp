// Condition lists of cells, characters, placed objects and flows: the variable conditions and the
// distance condition here; the status conditions belong to the characters.
#include <cmath>

#include "actors/FlowRun.h"
#include "app/SceneManager.h"
#include "base/Checked.h"
#include "records/BlockData.h"
#include "records/Cond.h"
#include "records/Flow.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SaveData.h"
#include "sysdata/SystemData.h"

namespace {

// A mode other than these two makes EvalCondList fail the list, whatever its conditions say.
constexpr int MODE_ALL = 0;
constexpr int MODE_ANY = 1;
// Replays recorded before this version measured distances from the reference's old rectangle.
constexpr int DISTANCE_REFRESH_VERSION = 782;
// SpanInRange relies on this order: 0 to 2 work along x, 3 to 5 repeat the same three kinds along
// y, and the circle stays above them.
constexpr int SHAPE_X_BOTH = 0, SHAPE_X_FACING = 1, SHAPE_X_BEHIND = 2, SHAPE_Y_BOTH = 3, SHAPE_Y_FACING = 4,
              SHAPE_Y_BEHIND = 5, SHAPE_CIRCLE = 6;
constexpr int COMPARE_IN_RANGE = 0;
constexpr int COMPARE_OUT_OF_RANGE = 1;

// A bad index is reported and then reads variable 0, so the condition is still evaluated.
int StageVar(cScenePlay& play, int index) {
    if (index < 0 || index >= PLAY_STAGE_VARS) {
        ReportBadIndex('V', index, PLAY_STAGE_VARS, static_cast<int>(sizeof(int)));
        index = 0;
    }
    return play.m_StageVars[static_cast<size_t>(index)];
}

// The list passes at once when empty or already passed under its once flag; a pass is remembered.
int CheckList(const CheckedVector<cCond>& list, int mode, int once, uint8_t& passed, cChara* chara,
              int32_t* flowVars) {
    // An empty list passes without setting the flag, and it never reaches EvalCondList, where an
    // empty list in the any mode would fail.
    if (list.empty()) return 1;
    if (once && passed) return 1;
    if (!EvalCondList(list, mode, chara, flowVars)) return 0;
    // The flag is set on a pass even without once; the test above reads it only when once is set.
    passed = 1;
    return 1;
}

// Whether the reference's screen rectangle reaches the character's, widened by range along one
// axis on the sides the shape names.
bool SpanInRange(const cChara& self, const cChara& ref, int range, int shape) {
    const bool alongX = shape <= SHAPE_X_BEHIND;
    // Brings the y shapes down to the x kinds: shape 4 becomes 4 - 3 = 1, the facing kind.
    const int kind = alongX ? shape : shape - SHAPE_Y_BOTH;
    int low = range, high = range;
    if (kind != SHAPE_X_BOTH) {
        // With m_nDir nonzero, facing widens the high side and behind the low side; with m_nDir
        // zero the two swap. The other side gets no widening.
        const bool ahead = (self.m_nDir != 0) == (kind == SHAPE_X_FACING);
        low = ahead ? 0 : range;
        high = ahead ? range : 0;
    }
    if (alongX) {
        return SpanOverlaps(self.m_rcScreen[0], self.m_nBoxW, ref.m_rcScreen[0], ref.m_rcScreen[2], 0, low, high, 1, 0,
                            ref) != 0;
    }
    return SpanOverlaps(self.m_rcScreen[1], self.m_nBoxH, ref.m_rcScreen[1], ref.m_rcScreen[3], 0, low, high, 1, 0,
                        ref) != 0;
}

}  // namespace

// Stops at the first condition that decides the result, so later ones are not evaluated. That
// matters for distance conditions, which refresh screen rectangles as they run.
int EvalCondList(const CheckedVector<cCond>& list, int mode, cChara* chara, int32_t* flowVars) {
    if (mode == MODE_ALL) {
        for (const cCond& c : list) {
            if (!EvalCond(c, chara, flowVars)) return 0;
        }
        return 1;
    }
    if (mode == MODE_ANY) {
        for (const cCond& c : list) {
            if (EvalCond(c, chara, flowVars)) return 1;
        }
        return 0;
    }
    return 0;
}

// The variable kinds leave the switch with a value for the common comparison at the end; the other
// kinds return their own result. A missing play or character fails the condition.
int EvalCond(const cCond& cond, cChara* chara, int32_t* flowVars) {
    int32_t v;
    switch (cond.m_nKind) {
    case COND_COMMON_VAR:
        v = g_SaveData.m_vVariables[cond.m_nLeftVar];
        break;
    case COND_STAGE_VAR:
        if (!g_pScenePlay) return 0;
        v = StageVar(*g_pScenePlay, cond.m_nLeftVar);
        break;
    case COND_CHARA_VAR:
        if (!chara) return 0;
        v = chara->m_vVars[cond.m_nLeftVar];
        break;
    case COND_STATUS:
        return chara ? EvalStatusCond(cond, chara, flowVars) : 0;
    case COND_STATUS2:
        return chara ? chara->EvalCondRecord(cond) : 0;
    case COND_STATE:
        return chara ? chara->EvalStateCond(cond) : 0;
    case COND_DISTANCE:
        return chara ? chara->EvalDistanceCond(cond) : 0;
    default:
        return 0;
    }
    return CompareByOp(v, cond.m_nConst, cond.m_nCompare);
}

// Cells have no character of their own, so their character conditions look at the hero.
int cScenePlay::CheckCellConds(cMapCell* cell) {
    return CheckList(cell->m_vCond, cell->m_cCondMode, cell->m_cCondOnce, cell->m_bCondPassed, Hero(), nullptr);
}

// The list comes from the character's template, but the pass is remembered on the character
// itself.
int cScenePlay::CheckCharaConds(cChara* chara) {
    const cCharaTemplate& d = chara->m_Def;
    return CheckList(d.m_vCond, d.m_cCondMode, d.m_cCondOnce, chara->m_bCondPassed, chara, nullptr);
}

int cScenePlay::CheckItemConds(cPlacedObject* object) {
    const cItemData& d = object->m_ItemData;
    return CheckList(d.m_vCond, d.m_cCondMode, d.m_cCondOnce, object->m_bCondPassed, Hero(), nullptr);
}

// A run without a flow has nothing to check and passes. Flow conditions are the ones that get the
// run's own variables.
int cScenePlay::CheckFlowConds(cFlowRun* run, cChara* chara) {
    if (!run->m_pFlow) return 1;
    const cFlow& f = *run->m_pFlow;
    return CheckList(f.m_vCond, f.m_nCondMode, f.m_bCondOnce, run->m_bCondsPassed, chara, run->m_anFlowVar);
}

int cChara::EvalDistanceCond(const cCond& cond) {
    if (!g_pScenePlay) return 0;
    // The hero or a target slot; a slot outside 1-4 fails like an empty one.
    const int target = cond.m_nLeftObj;
    cChara* ref = nullptr;
    if (target == 0) ref = g_pScenePlay->Hero();
    else if (target <= CHARA_TARGET_SLOTS && target - 1 < static_cast<int>(m_vTargets.size())) ref = m_vTargets[target - 1];
    // Without a reference the condition fails even when it asks for out of range.
    if (!ref) return 0;
    // The constant counts half blocks and m_nRightVar adds single dots: 3 and 5 give 3 *
    // HALF_BLOCK_DOTS + 5.
    const int range = cond.m_nConst * HALF_BLOCK_DOTS + cond.m_nRightVar;
    UpdateScreenRect();
    const bool oldReplay = IsReplayPlayback() && g_pScenePlay->m_nReplayDataVersion < DISTANCE_REFRESH_VERSION;
    // The character's own rectangle is always refreshed, the reference's only here. Refreshing it
    // for an older replay could change the result and let the playback drift from the recording.
    if (!g_SystemData.m_bDistanceNoRefresh && !oldReplay) ref->UpdateScreenRect();
    bool inRange = false;
    const int shape = cond.m_nDistShape;
    if (shape <= SHAPE_Y_BEHIND) {
        inRange = SpanInRange(*this, *ref, range, shape);
    } else if (shape == SHAPE_CIRCLE) {
        // Measured between centres, with the limit included: 30 and 40 dots apart make 50, which a
        // range of 50 still reaches.
        const double dx = ScreenCentreX() - ref->ScreenCentreX();
        const double dy = ScreenCentreY() - ref->ScreenCentreY();
        inRange = range >= std::sqrt(dx * dx + dy * dy);
    }
    // An unknown shape leaves inRange false and so counts as out of range. A comparison other than
    // the two fails either way.
    return inRange ? cond.m_nCompare == COMPARE_IN_RANGE : cond.m_nCompare == COMPARE_OUT_OF_RANGE;
}

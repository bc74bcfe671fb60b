// The status conditions of a condition list: a status or variable compared with a value (kind 4),
// a flag byte of a character or the stage (kind 5), and a state of a character (kind 6).
#include "actors/Chara.h"
#include "actors/Status.h"
#include "base/Helpers.h"
#include "records/Cond.h"
#include "records/StageData.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SaveData.h"
#include "sysdata/SystemData.h"

namespace {

// Item numbers that EvalCondRecord finds in m_nLeftItem when the left object is a character. They
// start at 1, so item 0 of a character matches no case and the condition fails.
constexpr int FLAG_TRANSPARENT = 1, FLAG_FACING_FIXED = 2, FLAG_FLYING = 3, FLAG_INVINCIBLE = 4, FLAG_SCALE = 5,
              FLAG_SCROLL_SYNC = 6;
constexpr int STATE_LEFT = 0, STATE_RIGHT = 1, STATE_ON_BLOCK = 2, STATE_IN_VIEW = 3, STATE_EXISTS = 4;
// The one m_nCompare value that turns a state test round; EvalStateCond takes any other value as
// the plain test.
constexpr int STATE_HOLDS_NOT = 1;

// A slot 1-4 (null when empty), else the evaluating character.
cChara* CondChara(cChara* chara, int target) {
    if (target >= 1 && target <= CHARA_TARGET_SLOTS) return chara->m_vTargets[target - 1];
    return chara;
}

// The bounds are tested in 64 bits before the cast, so a value too large for 32 bits lands on a
// limit instead of wrapping: 3000000000 with a max of 100 gives 100.
int32_t Clamp(int64_t v, int32_t min, int32_t max) { return v < min ? min : v > max ? max : static_cast<int32_t>(v); }

// EvalCharaLeft cuts both sides of these statuses to a signed byte before comparing, so 200 takes
// part as -56 and 256 equals 0.
bool IsWidth8(int status) {
    return status == STATUS_ID || status == STATUS_Z || status == STATUS_SIGHT || status == STATUS_IMPACT ||
           status == STATUS_IMPACT_DEF;
}

bool IsWidth16(int status) { return status == STATUS_MARK || status == STATUS_STOP; }

// The right side; false when the condition fails already there.
bool RightValue(const cCond& c, cChara* chara, int32_t* flowVars, int32_t& r) {
    switch (c.m_nRightSource) {
    case RIGHT_CONST: r = c.m_nConst; return true;
    case RIGHT_RANDOM: r = RandRange(c.m_nRandLow, c.m_nRandHigh); return true;
    case RIGHT_STATUS: {
        const int status = c.m_nRightItem;
        if (c.m_nRightObj == TARGET_SYSTEM) {
            // An unreadable system value counts as 0 on this side, while on the left side it makes
            // the whole condition hold.
            if (!ReadSystemValue(status, 1, r)) r = 0;
            return true;
        }
        cChara* other = CondChara(chara, c.m_nRightObj);
        if (!other) return false;
        // The right side takes its position options from m_nOptB and m_nOptD, the left side from
        // m_nOptA and m_nOptC. A position that can't be had fails the condition.
        if (status == STATUS_X) return GetCharaPosX(r, other, c.m_nOptB, chara) != 0;
        if (status == STATUS_Y) return GetCharaPosY(r, other, c.m_nOptB, c.m_nOptD, chara) != 0;
        if (status == STATUS_SIGHT && other->m_nKind != KIND_HERO) return false;
        // An index the editor never writes reads 0.
        if (!ReadCharaStatus(*other, status, c.m_nRightVar, r)) r = 0;
        return true;
    }
    case RIGHT_VARIABLE: r = ScopeVariable(c.m_nRightScope, c.m_nRightVar); return true;
    case RIGHT_FLOW_VAR:
        // Flow variables are numbered 1 and 2 and sit at indexes 0 and 1, so a non-null flowVars
        // must have room for two values.
        if (!flowVars || (c.m_nRightFlowVar != 1 && c.m_nRightFlowVar != 2)) return false;
        r = flowVars[c.m_nRightFlowVar - 1];
        return true;
    default: r = 0; return true;
    }
}

int EvalSystemLeft(const cCond& c, int32_t r) {
    const int index = c.m_nLeftItem;
    int32_t l;
    if (!ReadSystemValue(index, 0, l)) return 1;
    // With unlimited lives and this switch on, the condition fails whatever the comparison and the
    // right value are.
    if (index == SYSVAL_LIVES && g_SaveData.m_nLives == LIVES_UNLIMITED && g_SystemData.m_bSwitch819) return 0;
    if (c.m_nValueMode) {
        int32_t min, max;
        SystemValueRange(index, min, max);
        r = Clamp(PercentOf(0, r, 1), min, max);
    }
    return CompareByOp(l, r, c.m_nCompare);
}

int EvalCharaLeft(const cCond& c, cChara* chara, int32_t r) {
    cChara* target = CondChara(chara, c.m_nLeftObj);
    if (!target) return 0;
    const int status = c.m_nLeftItem;
    // An unknown status holds, but only after the target was found: an empty slot has already
    // failed above.
    if (status >= STATUS_COUNT) return 1;
    int32_t l;
    if (status == STATUS_X) {
        if (!GetCharaPosX(l, target, c.m_nOptA, chara)) return 0;
    } else if (status == STATUS_Y) {
        if (!GetCharaPosY(l, target, c.m_nOptA, c.m_nOptC, chara)) return 0;
    } else if (!ReadCharaStatus(*target, status, c.m_nLeftVar, l)) {
        return 0;
    }
    int32_t min, max;
    StatusRange(status, min, max);
    if (c.m_nValueMode) {
        // Only HP and SP have a maximum to serve as the base of the percentage; every other status
        // passes 0. The result is then held within the status's own range.
        const int32_t base = status == STATUS_HP ? target->m_Def.m_nMaxHp
                             : status == STATUS_SP ? target->m_Def.m_nMaxSp
                                                   : 0;
        r = Clamp(PercentOf(base, r, 1), min, max);
    }
    if (IsWidth8(status)) return CompareByte(static_cast<int8_t>(l), static_cast<int8_t>(r), c.m_nCompare);
    if (IsWidth16(status)) return CompareShort(static_cast<int16_t>(l), static_cast<int16_t>(r), c.m_nCompare);
    return CompareByOp(l, r, c.m_nCompare);
}

}  // namespace

int EvalStatusCond(const cCond& c, cChara* chara, int32_t* flowVars) {
    // The right side first: a random one draws its number even when the left side then fails.
    int32_t r = 0;
    if (!RightValue(c, chara, flowVars, r)) return 0;
    switch (c.m_nLeftSource) {
    case LEFT_VARIABLE: {
        const int32_t l = ScopeVariable(c.m_nLeftScope, c.m_nLeftVar);
        // A variable has no base for a percentage, so in value mode the right side becomes 0: a
        // variable of 7 against 50 is compared as 7 against 0. The flow variables below follow the
        // same rule.
        if (c.m_nValueMode) r = 0;
        return CompareByOp(l, r, c.m_nCompare);
    }
    case LEFT_FLOW_VAR:
        if (!flowVars || (c.m_nLeftFlowVar != 1 && c.m_nLeftFlowVar != 2)) return 0;
        if (c.m_nValueMode) r = 0;
        return CompareByOp(flowVars[c.m_nLeftFlowVar - 1], r, c.m_nCompare);
    case LEFT_STATUS:
        if (c.m_nLeftObj == TARGET_SYSTEM) return EvalSystemLeft(c, r);
        return EvalCharaLeft(c, chara, r);
    default: return 0;
    }
}

// The right side is always the constant in m_nLeftVar; RightValue plays no part here, so no random
// number is drawn.
int cChara::EvalCondRecord(const cCond& c) {
    int32_t l;
    if (c.m_nLeftObj == TARGET_SYSTEM) {
        if (c.m_nLeftItem == 0) l = g_StageData.m_nScrollModeX;
        else if (c.m_nLeftItem == 1) l = g_StageData.m_nScrollModeY;
        else return 0;
        return CompareByOp(l, c.m_nLeftVar, c.m_nCompare);
    }
    const cChara* chara = CondChara(this, c.m_nLeftObj);
    if (!chara) return 0;
    const cCharaTemplate& d = chara->m_Def;
    switch (c.m_nLeftItem) {
    // The cast reads the byte as 0 to 255, so a stored 0xFF compares as 255 and not as -1.
    case FLAG_TRANSPARENT: l = static_cast<uint8_t>(d.m_cTransparent); break;
    case FLAG_FACING_FIXED: l = d.m_cFixedDirection; break;
    case FLAG_FLYING: l = d.m_cFlying; break;
    case FLAG_INVINCIBLE: l = d.m_cInvincible; break;
    case FLAG_SCALE: l = d.m_cSize; break;
    case FLAG_SCROLL_SYNC: l = static_cast<uint8_t>(chara->m_bScrollSync); break;
    default: return 0;
    }
    return CompareByOp(l, c.m_nLeftVar, c.m_nCompare);
}

int cChara::EvalStateCond(const cCond& c) {
    const int test = c.m_nLeftItem;
    const bool invert = c.m_nCompare == STATE_HOLDS_NOT;
    const bool slot = c.m_nLeftObj >= 1 && c.m_nLeftObj <= CHARA_TARGET_SLOTS;
    // Existence is settled before CondChara because an empty slot is an answer here, not a
    // failure: it gives exists = false, which the inverted test turns into 1. Without a slot the
    // evaluating character counts as existing, whatever its own death flags say.
    if (test == STATE_EXISTS) {
        bool exists = true;
        if (slot) {
            const cChara* t = m_vTargets[c.m_nLeftObj - 1];
            exists = t && !t->m_bDead && !t->m_bKillRequest;
        }
        return exists != invert;
    }
    cChara* chara = CondChara(this, c.m_nLeftObj);
    // For the remaining tests an empty slot fails in both directions, so "not facing left" does
    // not hold for a missing character.
    if (!chara) return 0;
    bool holds;
    switch (test) {
    case STATE_LEFT: holds = chara->m_nDir == 0; break;
    case STATE_RIGHT: holds = chara->m_nDir == 1; break;
    case STATE_ON_BLOCK:
        // Riding is enough by itself, even while a falling or jump flag is set; otherwise both
        // flags must be clear. A flying character never passes.
        holds = chara->m_Def.m_cFlying == 0 && (chara->m_bRiding || (!chara->m_bFalling && !chara->m_bJumpRise));
        break;
    // The hero's view test is worked out at the moment of the call, while other characters answer
    // from their stored m_bInView.
    case STATE_IN_VIEW: holds = chara->m_nKind == KIND_HERO ? chara->IsInView() != 0 : chara->m_bInView != 0; break;
    default: return 0;
    }
    // Unequal means the test holds plainly or fails under inversion: true with invert gives 0,
    // false with invert gives 1.
    return holds != invert;
}

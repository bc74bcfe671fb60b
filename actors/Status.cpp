// The status vocabulary: positions, statuses and system values read and written by status
// conditions, the status operation and code texts, and the status operation itself.
#include "actors/Status.h"

#include "actors/Chara.h"
#include "actors/CmdExec.h"
#include "actors/Hero.h"
#include "base/Helpers.h"
#include "records/Arrange.h"
#include "records/BlockData.h"
#include "records/Cond.h"
#include "records/StageData.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SaveData.h"
#include "sysdata/SystemData.h"

namespace {

// The ceiling for a written time value: SystemValueRange hands it out, so a time operation ends
// between 0 and 999.
constexpr int32_t TIME_MAX = 999;
// The foot point lies this far above the bottom edge of the screen rectangle: a bottom of 400 puts
// the foot at 385.
constexpr int FOOT_ABOVE_BOTTOM = 15;
constexpr int CMD_WARP = 20;

// Parameters of the status operation.
enum {
    // The order is the layout of m_vParam: P_OP is entry 6, P_CONST entry 8, P_REPORT entry 24. A
    // name inserted in the middle would shift the ones behind it and make stored commands read
    // wrongly.
    P_LEFT_KIND = 0, P_LEFT_SCOPE, P_LEFT_VAR, P_LEFT_TARGET, P_LEFT_STATUS, P_LEFT_FLOW_VAR, P_OP,
    P_RIGHT_KIND, P_CONST, P_RAND_A, P_RAND_B, P_RIGHT_SCOPE, P_RIGHT_VAR, P_RIGHT_TARGET, P_RIGHT_STATUS,
    P_RIGHT_FLOW_VAR, P_PERCENT, P_HP_MODE, P_SHOW_CHANGE, P_SKIP_INVINCIBLE, P_LEFT_COORD, P_RIGHT_COORD,
    P_LEFT_YREF, P_RIGHT_YREF, P_REPORT,
};
constexpr int KIND_STATUS = 0, KIND_VARIABLE = 1, KIND_FLOW_VAR = 2;
// How the operand of an HP or SP operation is taken. With a maximum of 200, a current value of 50
// and an operand of 10, the three modes give 10, 20 and 5.
constexpr int HP_PLAIN = 0, HP_OF_MAX = 1, HP_OF_CURRENT = 2;

bool IsHero(const cChara& c) { return c.m_nKind == KIND_HERO; }

// The unlimited marker is swapped for a readable number here, so conditions and operands do not
// see the raw marker.
int32_t LivesRead() {
    if (g_SaveData.m_nLives != LIVES_UNLIMITED) return g_SaveData.m_nLives;
    return g_SystemData.m_bSwitch819 ? 0 : LIVES_UNLIMITED_READS;
}

// The character of a target number: the actor, a target slot (null when empty); null for the
// system target, which the callers handle first.
cChara* TargetChara(cChara* actor, int target) {
    if (!actor) return nullptr;
    // Slots count from 1 in commands and from 0 in the array, so target 1 reads m_vTargets[0].
    if (target >= 1 && target <= CHARA_TARGET_SLOTS) return actor->m_vTargets[target - 1];
    // A number outside the slots, 0 included, gives the actor itself. OperateChara rejects
    // out-of-range targets before it calls this.
    return actor;
}

// Returns a reference into the pair, so writes land in the flow's own variables. 1 is A and
// anything else is B; callers check for 1 or 2 and for a null pair first.
int32_t& FlowVar(int32_t* flowVars, int which) { return flowVars[which == 1 ? 0 : 1]; }

// Success sets A to 1 and B to the signed change: HP going from 50 to 30 leaves A = 1, B = -20.
// Both variables are overwritten, so this must run after the operand has been read and the value
// written.
void ReportChange(const cCmdRecord& cmd, int32_t* flowVars, int64_t before, int64_t after) {
    if (!cmd.m_vParam[P_REPORT] || !flowVars) return;
    flowVars[0] = 1;
    flowVars[1] = static_cast<int32_t>(after - before);
}

// The operand of the operation; false on a failure path.
bool ReadOperand(cChara* actor, const CheckedVector<int32_t>& p, int32_t* flowVars, int32_t& x) {
    switch (p[P_RIGHT_KIND]) {
    case RIGHT_CONST: x = p[P_CONST]; return true;
    case RIGHT_RANDOM: x = RandRange(p[P_RAND_A], p[P_RAND_B]); return true;
    case RIGHT_STATUS: {
        const int target = p[P_RIGHT_TARGET];
        const int status = p[P_RIGHT_STATUS];
        if (target == TARGET_SYSTEM) {
            // An unknown system value counts as 0 and the operation goes on, while a missing
            // character below makes it fail.
            if (!ReadSystemValue(status, 1, x)) x = 0;
            return true;
        }
        cChara* c = TargetChara(actor, target);
        if (!c) return false;
        // Position is handled ahead of ReadCharaStatus, which knows only the screen centre; here
        // the coordinate kind and foot reference apply, and relative positions are measured from
        // the actor.
        if (status == STATUS_X) return GetCharaPosX(x, c, p[P_RIGHT_COORD], actor) != 0;
        if (status == STATUS_Y) return GetCharaPosY(x, c, p[P_RIGHT_COORD], p[P_RIGHT_YREF], actor) != 0;
        // Without this test the 0 returned by ReadCharaStatus would turn into an operand of 0;
        // sight of a non-hero has to fail the operation instead.
        if (status == STATUS_SIGHT && !IsHero(*c)) return false;
        if (!ReadCharaStatus(*c, status, p[P_RIGHT_VAR], x)) x = 0;
        return true;
    }
    case RIGHT_VARIABLE: x = ScopeVariable(p[P_RIGHT_SCOPE], p[P_RIGHT_VAR]); return true;
    case RIGHT_FLOW_VAR: {
        const int which = p[P_RIGHT_FLOW_VAR];
        if (!flowVars || (which != 1 && which != 2)) return false;
        x = FlowVar(flowVars, which);
        return true;
    }
    // An unknown operand kind is not a failure: the operation runs with 0.
    default: x = 0; return true;
    }
}

// One int32 status written through the value operation; the operand a percentage of the current
// value with the percentage switch.
int32_t OperateInt(int32_t& field, int32_t x, const CheckedVector<int32_t>& p, int32_t min, int32_t max) {
    // The percentage is taken from the value before the operation: a field of 200 with x = 50
    // gives an operand of 100, so an addition ends at 300 if the range allows it.
    if (p[P_PERCENT]) x = PercentOf(field, x, 1);
    ApplyValueOp(&field, x, p[P_OP], min, max);
    return field;
}

// The operand is cut to 8 bits before the percentage and the arithmetic, so 300 enters as 44. The
// bounds are cut too, which fits the byte statuses because their ranges in StatusRange stay within
// -20 to 99.
void OperateByte(int8_t& field, int32_t x, const CheckedVector<int32_t>& p, int32_t min, int32_t max) {
    int8_t operand = static_cast<int8_t>(x);
    if (p[P_PERCENT]) operand = static_cast<int8_t>(PercentOfByte(operand, field, 1));
    ByteArith(&field, operand, p[P_OP], static_cast<int8_t>(min), static_cast<int8_t>(max));
}

// The 16-bit counterpart of OperateByte: an operand of 70000 enters as 4464. The ranges of the two
// statuses that use it end at 119 and 200.
void OperateShort(int16_t& field, int32_t x, const CheckedVector<int32_t>& p, int32_t min, int32_t max) {
    int16_t operand = static_cast<int16_t>(x);
    if (p[P_PERCENT]) operand = static_cast<int16_t>(PercentOfShort(operand, field, 1));
    ShortArith(&field, operand, p[P_OP], static_cast<int16_t>(min), static_cast<int16_t>(max));
}

// Left kind 0, target 5: a system value. false on a failure path.
bool OperateSystem(const cCmdRecord& cmd, int32_t x, int32_t* flowVars) {
    const CheckedVector<int32_t>& p = cmd.m_vParam;
    const int index = p[P_LEFT_STATUS];
    if (index < 0 || index >= SYSVAL_COUNT) return false;
    // Unlimited lives are a marker value, not a count; arithmetic on it would turn them into a
    // finite number, so the operation is refused.
    if (index == SYSVAL_LIVES && g_SaveData.m_nLives == LIVES_UNLIMITED) return false;
    cScenePlay* play = g_pScenePlay;
    // Score and lives sit in the save data and can change without a play scene. The time belongs
    // to the scene, and the scroll speeds must reach the scene's axes.
    if (!play && index != SYSVAL_SCORE && index != SYSVAL_LIVES) return false;
    int32_t min, max;
    SystemValueRange(index, min, max);
    cStageData& stage = g_StageData;
    int32_t* field = nullptr;
    switch (index) {
    case SYSVAL_TIME: field = &play->m_nTimeLeft; break;
    case SYSVAL_SCROLL_X: field = &stage.m_nAutoScrollX; break;
    case SYSVAL_SCROLL_Y: field = &stage.m_nAutoScrollY; break;
    case SYSVAL_SCORE: field = &g_SaveData.m_nScore; break;
    default: field = &g_SaveData.m_nLives; break;
    }
    const int32_t before = *field;
    OperateInt(*field, x, p, min, max);
    // The stage data holds the speed, but the axis has to be told as well. The scene cannot be
    // null here, since the scroll indexes were refused above without one.
    if (index == SYSVAL_SCROLL_X) play->m_ScrollX.SetAutoScroll(stage.m_nScrollModeX, *field, stage.m_dSubSteps);
    if (index == SYSVAL_SCROLL_Y) play->m_ScrollY.SetAutoScroll(stage.m_nScrollModeY, *field, stage.m_dSubSteps);
    ReportChange(cmd, flowVars, before, *field);
    return true;
}

// A character whose HP another one brought to 0 is defeated later in the same sub-step.
void CheckDefeat(cChara& c, cChara* actor) {
    // This only raises a flag for the scene and defeats nobody itself. An actor that lowers its
    // own HP does not raise it here.
    if (&c != actor && c.m_nHp < 1 && g_pScenePlay) g_pScenePlay->m_bCheckHp = 1;
}

// Left kind 0 on a character. false on a failure path.
bool OperateChara(cChara* actor, const cCmdRecord& cmd, int32_t x, int32_t* flowVars) {
    const CheckedVector<int32_t>& p = cmd.m_vParam;
    const int target = p[P_LEFT_TARGET];
    if (target < 0 || target > CHARA_TARGET_SLOTS) return false;
    cChara* c = TargetChara(actor, target);
    if (!c) return false;
    // Counts as a failure, so with the report switch on the flow sees A = 2 and B = 0.
    if (p[P_SKIP_INVINCIBLE] && c->m_Def.m_cInvincible != 0) return false;
    cCharaTemplate& d = c->m_Def;
    const int status = p[P_LEFT_STATUS];
    int32_t min = 0, max = 0;
    StatusRange(status, min, max);
    int64_t before = 0, after = 0;
    switch (status) {
    case STATUS_VAR: {
        int32_t& v = c->m_vVars[p[P_LEFT_VAR]];
        before = v;
        after = OperateInt(v, x, p, min, max);
        break;
    }
    case STATUS_HP:
    case STATUS_SP: {
        const bool hp = status == STATUS_HP;
        const int32_t cur = hp ? c->m_nHp : c->m_nSp;
        const int32_t full = hp ? d.m_nMaxHp : d.m_nMaxSp;
        int32_t operand = x;
        if (p[P_HP_MODE] == HP_OF_MAX) operand = PercentOf(full, x, 1);
        else if (p[P_HP_MODE] == HP_OF_CURRENT) operand = PercentOf(cur, x, 1);
        int32_t v = cur;
        // The operation runs on a copy. The character's HP or SP changes only through ChangeHp or
        // ChangeSp, which receive the difference: 50 reduced to 30 is passed as -20.
        ApplyValueOp(&v, operand, p[P_OP], 0, VALUE_MAX);
        before = cur;
        if (hp) {
            c->ChangeHp(v - cur, 1, p[P_SHOW_CHANGE]);
            CheckDefeat(*c, actor);
            // Read back from the character instead of taken from v, so the report gives the change
            // that really took effect.
            after = c->m_nHp;
        } else {
            c->ChangeSp(v - cur, p[P_SHOW_CHANGE]);
            after = c->m_nSp;
        }
        break;
    }
    case STATUS_MAX_HP:
        before = d.m_nMaxHp;
        after = OperateInt(d.m_nMaxHp, x, p, min, max);
        // Current HP may not exceed the maximum: 80 HP under a maximum lowered to 50 becomes 50. A
        // maximum of 0 takes HP to 0 as well, hence the defeat check that follows.
        if (c->m_nHp > d.m_nMaxHp) c->m_nHp = d.m_nMaxHp;
        CheckDefeat(*c, actor);
        break;
    case STATUS_MAX_SP:
        before = d.m_nMaxSp;
        after = OperateInt(d.m_nMaxSp, x, p, min, max);
        if (c->m_nSp > d.m_nMaxSp) c->m_nSp = d.m_nMaxSp;
        break;
    case STATUS_ID:
    case STATUS_Z:
    case STATUS_SIGHT:
    case STATUS_IMPACT:
    case STATUS_IMPACT_DEF: {
        if (status == STATUS_SIGHT && !IsHero(*c)) return false;
        int8_t& f = status == STATUS_ID ? d.m_cCharaId
                    : status == STATUS_Z ? d.m_cZ
                    : status == STATUS_SIGHT ? d.m_cSight
                    : status == STATUS_IMPACT ? d.m_cImpact
                                              : d.m_cImpactDefence;
        before = f;
        OperateByte(f, x, p, min, max);
        after = f;
        if (status == STATUS_SIGHT) {
            // The dot radius is derived from the sight value and must follow each write. The
            // scene's mask is rebuilt only for a non-zero sight shape.
            c->m_nSightDots = SightToDots(f);
            cScenePlay* play = g_pScenePlay;
            if (play && d.m_cSightShape != 0) play->BuildSightMask(&play->m_SightMask, &play->m_SightWindow);
        }
        break;
    }
    case STATUS_MARK:
    case STATUS_STOP: {
        int16_t& f = status == STATUS_MARK ? d.m_sEmblemNo : d.m_sStop;
        before = f;
        OperateShort(f, x, p, min, max);
        after = f;
        // The brake is the stop value converted to a per-sub-step figure; it would stay at the old
        // strength if only the template field changed.
        if (status == STATUS_STOP) c->m_dBrake = ToAccelPerSubStep(f);
        break;
    }
    case STATUS_X:
    case STATUS_Y: {
        // The current value is the screen centre, whatever coordinate kind the write uses.
        int32_t v = status == STATUS_X ? c->ScreenCentreX() : c->ScreenCentreY();
        before = v;
        OperateInt(v, x, p, min, max);
        after = v;
        const int r = status == STATUS_X ? SetCharaPosX(v, c, p[P_LEFT_COORD])
                                         : SetCharaPosY(v, c, p[P_LEFT_COORD], p[P_LEFT_YREF]);
        // A move that did not happen sets A to 2 whatever the report switch says and leaves B
        // alone. Returning true keeps the caller from also running ReportStatusOpFailure, which
        // would clear B.
        if (r != 1) {
            if (flowVars) flowVars[0] = 2;
            return true;
        }
        break;
    }
    case STATUS_POWER:
    case STATUS_DEFENCE:
    case STATUS_SCORE: {
        int32_t& f = status == STATUS_POWER ? d.m_nPower : status == STATUS_DEFENCE ? d.m_nDefence : d.m_nScore;
        before = f;
        after = OperateInt(f, x, p, min, max);
        break;
    }
    default: return false;
    }
    ReportChange(cmd, flowVars, before, after);
    return true;
}

}  // namespace

int32_t& ScopeVariable(int scope, int index) {
    // Stage variables exist only while a play scene does; without one, a stage scope falls back to
    // the common variables in the save data.
    if (scope == 0 || !g_pScenePlay) return g_SaveData.m_vVariables[index];
    if (index < 0 || index >= PLAY_STAGE_VARS) {
        // The bad index is reported and slot 0 is used in its place, so the caller still gets a
        // valid reference, and a write through it changes stage variable 0.
        ReportBadIndex('V', index, PLAY_STAGE_VARS, static_cast<int>(sizeof(int32_t)));
        index = 0;
    }
    return g_pScenePlay->m_StageVars[static_cast<size_t>(index)];
}

// 1 picks the foot in any case, 2 only while the character is not flying; other values pick the
// centre.
int UsesFootY(int yRef, int flying) { return yRef == 1 || (yRef == 2 && !flying); }

int GetCharaPosX(int32_t& out, cChara* chara, int coordKind, cChara* ref) {
    if (!chara || !g_pScenePlay) return 0;
    switch (coordKind) {
    case COORD_RELATIVE:
        if (!ref) return 0;
        out = chara->ScreenCentreX() - ref->ScreenCentreX();
        return 1;
    case COORD_STAGE: {
        const cScrollAxis& a = g_pScenePlay->m_ScrollX;
        // Screen to stage: add the scroll position, then take off the border blocks. A centre of
        // 100 with a scroll of 640 and a border of 2 gives 740 - 2 * BLOCK_DOTS.
        out = chara->ScreenCentreX() + DoubleToInt(a.m_dPos) - BLOCK_DOTS * a.m_nBorder;
        return 1;
    }
    case COORD_SCREEN: out = chara->ScreenCentreX(); return 1;
    default: return 0;
    }
}

int GetCharaPosY(int32_t& out, cChara* chara, int coordKind, int yRef, cChara* ref) {
    if (!chara || !g_pScenePlay) return 0;
    const int screen = UsesFootY(yRef, chara->m_bFlying) ? chara->m_rcScreen[3] - FOOT_ABOVE_BOTTOM
                                                          : chara->ScreenCentreY();
    switch (coordKind) {
    case COORD_RELATIVE:
        if (!ref) return 0;
        // Relative height compares centre with centre; the foot reference has no effect in this
        // kind.
        out = chara->ScreenCentreY() - ref->ScreenCentreY();
        return 1;
    case COORD_STAGE: {
        const cScrollAxis& a = g_pScenePlay->m_ScrollY;
        out = screen + DoubleToInt(a.m_dPos) - BLOCK_DOTS * a.m_nBorder;
        return 1;
    }
    case COORD_SCREEN: out = screen; return 1;
    default: return 0;
    }
}

namespace {

// The one-off warp of a position write: to the target point on one axis, in the coordinate kind.
int WarpTo(int32_t value, cChara* chara, int coordKind, bool xAxis, int yRef) {
    if (!chara) return 0;
    // The clamp also guarantees that the value fits the 16-bit target fields below, with room for
    // the 16 subtracted in one branch.
    if (value < -POS_LIMIT) value = -POS_LIMIT;
    if (value > POS_LIMIT) value = POS_LIMIT;
    // A temporary warp command is filled in and run through DoWarp, so a position write obeys the
    // same rules as a warp, including being refused.
    cCmdRecord cmd;
    cmd.m_nKind = CMD_WARP;
    cmd.m_vParam.assign(1, 0);
    NewEdMove(cmd.m_pMove);
    cEdMove& m = *cmd.m_pMove;
    m.m_nDirMode = WARP_TO_POINT;
    m.m_nTargetRef = static_cast<uint8_t>(coordKind);
    m.m_bMirrorX = m.m_bMirrorY = 0;
    // Only one axis is switched on, so the other coordinate plays no part in the warp.
    m.m_bUseX = xAxis ? 1 : 0;
    m.m_bUseY = xAxis ? 0 : 1;
    m.m_nTargetBlX = m.m_nTargetBlY = m.m_nTargetDotX = m.m_nTargetDotY = 0;
    const int16_t v = static_cast<int16_t>(value);
    if (!g_SystemData.m_bWarpStageBlocksStatus) {
        (xAxis ? m.m_nTargetBlX : m.m_nTargetBlY) = v;
        m.m_nTargetUnit = 1;
        m.m_nYRef = static_cast<uint8_t>(xAxis ? 0 : yRef);
    } else {
        // In this mode the value goes into the dot fields, and stage and screen positions are
        // lowered by 16: 320 is stored as 304. A relative value is an offset and stays as it is.
        const int16_t lowered = coordKind == COORD_STAGE || coordKind == COORD_SCREEN ? v - 16 : v;
        (xAxis ? m.m_nTargetDotX : m.m_nTargetDotY) = lowered;
        if (xAxis) m.m_nTargetUnit = 1;
        m.m_nYRef = 0;
    }
    return DoWarp(chara, cmd, 1);
}

}  // namespace

int SetCharaPosX(int32_t value, cChara* chara, int coordKind) { return WarpTo(value, chara, coordKind, true, 0); }

int SetCharaPosY(int32_t value, cChara* chara, int coordKind, int yRef) {
    return WarpTo(value, chara, coordKind, false, yRef);
}

// Where 0 is returned, out is left untouched, so callers must supply their own fallback, as
// ReadOperand does with 0.
int ReadCharaStatus(cChara& c, int status, int varNo, int32_t& out) {
    cCharaTemplate& d = c.m_Def;
    switch (status) {
    case STATUS_VAR: out = c.m_vVars[varNo]; return 1;
    case STATUS_HP: out = c.m_nHp; return 1;
    case STATUS_SP: out = c.m_nSp; return 1;
    case STATUS_MAX_HP: out = d.m_nMaxHp; return 1;
    case STATUS_MAX_SP: out = d.m_nMaxSp; return 1;
    case STATUS_ID: out = d.m_cCharaId; return 1;
    case STATUS_X: out = c.ScreenCentreX(); return 1;
    case STATUS_Y: out = c.ScreenCentreY(); return 1;
    case STATUS_Z: out = d.m_cZ; return 1;
    case STATUS_MARK: out = d.m_sEmblemNo; return 1;
    case STATUS_SIGHT:
        if (!IsHero(c)) return 0;
        out = d.m_cSight;
        return 1;
    case STATUS_POWER: out = d.m_nPower; return 1;
    case STATUS_IMPACT: out = d.m_cImpact; return 1;
    case STATUS_DEFENCE: out = d.m_nDefence; return 1;
    case STATUS_IMPACT_DEF: out = d.m_cImpactDefence; return 1;
    case STATUS_STOP:
        // Reading this status has a side effect: even a plain condition on it rewrites m_dBrake
        // from the template.
        c.m_dBrake = ToAccelPerSubStep(d.m_sStop);
        out = d.m_sStop;
        return 1;
    case STATUS_SCORE: out = d.m_nScore; return 1;
    default: return 0;
    }
}

int ReadSystemValue(int index, int asOperand, int32_t& out) {
    const cScenePlay* play = g_pScenePlay;
    switch (index) {
    case SYSVAL_TIME:
        // Without a scene the time reads 0. With no time limit it reads 0 only as an operand;
        // other readers still get the stored m_nTimeLeft.
        out = !play || (asOperand && play->m_bNoTimeLimit) ? 0 : play->m_nTimeLeft;
        return 1;
    case SYSVAL_SCROLL_X: out = g_StageData.m_nAutoScrollX; return 1;
    case SYSVAL_SCROLL_Y: out = g_StageData.m_nAutoScrollY; return 1;
    case SYSVAL_SCORE: out = g_SaveData.m_nScore; return 1;
    case SYSVAL_LIVES: out = LivesRead(); return 1;
    default: return 0;
    }
}

void StatusRange(int status, int32_t& min, int32_t& max) {
    switch (status) {
    case STATUS_HP:
    case STATUS_SP:
    case STATUS_MAX_HP:
    case STATUS_MAX_SP:
    case STATUS_DEFENCE: min = 0; max = VALUE_MAX; return;
    case STATUS_ID: min = 0; max = 99; return;
    case STATUS_X:
    case STATUS_Y: min = -POS_LIMIT; max = POS_LIMIT; return;
    case STATUS_Z: min = 0; max = 7; return;
    case STATUS_MARK: min = 0; max = 119; return;
    case STATUS_SIGHT: min = 0; max = 40; return;
    case STATUS_IMPACT: min = -20; max = 20; return;
    case STATUS_IMPACT_DEF: min = 0; max = 20; return;
    case STATUS_STOP: min = 0; max = 200; return;
    // Variables, power and score end up here and may go negative, unlike defence and the maxima
    // above.
    default: min = -VALUE_MAX; max = VALUE_MAX; return;
    }
}

void SystemValueRange(int index, int32_t& min, int32_t& max) {
    switch (index) {
    case SYSVAL_TIME: min = 0; max = TIME_MAX; return;
    case SYSVAL_SCROLL_X:
    case SYSVAL_SCROLL_Y: min = -SCROLL_SPEED_MAX; max = SCROLL_SPEED_MAX; return;
    case SYSVAL_SCORE: min = 0; max = VALUE_MAX; return;
    default: min = 0; max = LIVES_MAX; return;
    }
}

void ReportStatusOpFailure(const cCmdRecord& cmd, int32_t* flowVars) {
    if (!cmd.m_vParam[P_REPORT] || !flowVars) return;
    flowVars[0] = 2;
    flowVars[1] = 0;
}

// The operand is read completely before the left side is touched, so one variable can serve as
// both, and a failed read changes nothing but the report.
void DoStatusOperation(cChara* actor, const cCmdRecord& cmd, int32_t* flowVars) {
    const CheckedVector<int32_t>& p = cmd.m_vParam;
    int32_t x = 0;
    if (!ReadOperand(actor, p, flowVars, x)) {
        ReportStatusOpFailure(cmd, flowVars);
        return;
    }
    switch (p[P_LEFT_KIND]) {
    case KIND_VARIABLE: {
        int32_t& v = ScopeVariable(p[P_LEFT_SCOPE], p[P_LEFT_VAR]);
        const int32_t before = v;
        OperateInt(v, x, p, -VALUE_MAX, VALUE_MAX);
        ReportChange(cmd, flowVars, before, v);
        return;
    }
    case KIND_FLOW_VAR: {
        const int which = p[P_LEFT_FLOW_VAR];
        if (!flowVars) {
            ReportStatusOpFailure(cmd, flowVars);
            return;
        }
        // Another variable number ends the command without a report, even with the switch on.
        if (which != 1 && which != 2) return;
        int32_t& v = FlowVar(flowVars, which);
        const int32_t before = v;
        OperateInt(v, x, p, -VALUE_MAX, VALUE_MAX);
        if (!p[P_REPORT]) return;
        // The order of the two writes shows when the operated variable is A itself.
        if (!g_SystemData.m_bResultClearsB) {
            // v may be flowVars[0] itself. With A at 5 and 3 added, A is 8, then becomes 1 here,
            // and B is computed from that: 1 - 5 = -4.
            flowVars[0] = 1;
            flowVars[1] = v - before;
        } else {
            // In this order B is computed while A still holds its result: 8 - 5 = 3, and only then
            // does A become 1. When B is the operated variable, both orders give the same pair.
            flowVars[1] = v - before;
            flowVars[0] = 1;
        }
        return;
    }
    case KIND_STATUS:
        if (p[P_LEFT_TARGET] == TARGET_SYSTEM) {
            if (!OperateSystem(cmd, x, flowVars)) ReportStatusOpFailure(cmd, flowVars);
            return;
        }
        if (!OperateChara(actor, cmd, x, flowVars)) ReportStatusOpFailure(cmd, flowVars);
        return;
    default: return;
    }
}

int CompareByte(int8_t a, int8_t b, int op) { return CompareByOp(a, b, op); }
int CompareShort(int16_t a, int16_t b, int op) { return CompareByOp(a, b, op); }

int32_t PercentOfByte(int32_t x, int32_t base, int rounding) {
    return PercentOf(x, static_cast<int8_t>(base), rounding);
}

int32_t PercentOfShort(int32_t x, int32_t base, int rounding) {
    return PercentOf(x, static_cast<int16_t>(base), rounding);
}

// The comparison is done in 32 bits before the cast, so 40000 with a maximum of 32767 yields 32767
// and does not wrap to a negative number.
int16_t ClampShort(int32_t v, int16_t min, int16_t max) {
    if (v < min) return min;
    if (v > max) return max;
    return static_cast<int16_t>(v);
}

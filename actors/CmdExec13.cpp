// Command executors of kinds 13-24: the three summons, the flow operation, stage clear, warp,
// target setting, the two status operations and vanish (game wait and message: MessageCmd.cpp).
// Kinds 17-24 also run as item commands through the same bodies.
#include <algorithm>
#include <cmath>
#include <vector>

#include "actors/CmdExec.h"
#include "actors/Chara.h"
#include "actors/Hero.h"
#include "actors/Status.h"
#include "actors/TargetSearch.h"
#include "app/SceneManager.h"
#include "base/FileUtil.h"
#include "base/Helpers.h"
#include "base/Log.h"
#include "records/BlockData.h"
#include "records/EdMove.h"
#include "records/StageData.h"
#include "records/WorldMapData.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SaveData.h"
#include "sysdata/SystemData.h"

namespace {

// Descendants deeper than this are left alone: no summoning chain of a real stage comes near it.
constexpr int DESCENDANT_DEPTH_MAX = 1000;
constexpr int STOP_STEPS_ON_SCALE = 2;
constexpr int SCALE_MIN = 1;
constexpr int FLOW_START_NESTING_MAX = 16;

// Flow operation.
enum { FO_OP = 0, FO_WHICH, FO_ID, FO_WHOSE, FO_RESULT };
// The enumerators of each command are positions in its m_vParam, and constants such as these are
// the values found there. Both must match the stored records, so reordering them would change what
// existing commands do.
constexpr int FLOW_START = 0, FLOW_STOP = 1, FLOW_PAUSE = 2, FLOW_RESUME = 3, FLOW_DELETE = 4, FLOW_STOP_FOREVER = 5;
constexpr int FLOWS_THIS = 0, FLOWS_OTHERS = 1, FLOWS_BY_ID = 2;

// Stage clear.
enum {
    SC_TARGET = 0, SC_NUMBER, SC_MAP_POS, SC_MAP_X, SC_MAP_Y, SC_START_POS, SC_START_X, SC_START_Y, SC_START_DIR,
    SC_AUTOSAVE, SC_CLEAR_FLAG,
};
constexpr int CLEAR_NEXT = 0, CLEAR_BY_NUMBER = 1, CLEAR_BY_PATH = 2, CLEAR_WORLD = 3;
constexpr int START_DIR_AS_NOW = 2;

// Target setting.
enum {
    ST_SLOT = 0, ST_WHAT, ST_SIDE, ST_ALL_SIDES, ST_RANGE, ST_NOT_SELF, ST_NOT_INV1, ST_NOT_INV2, ST_NOT_BLOCK,
    ST_ID_FILTER, ST_ID, ST_VAR_FILTER, ST_VAR_NO, ST_VAR_VALUE, ST_VAR_OP, ST_KEEP, ST_RESULT,
};
constexpr int FIND_HERO = 0, FIND_SELF = 1, FIND_NEAREST = 2, FIND_BY_ID = 3, FIND_PARENT = 4, FIND_LAST_CHILD = 5,
              FIND_CHILD_FILTERED = 6, FIND_TARGET_FIRST = 7, FIND_TARGET_LAST = 10;

// Status operation 2.
enum { S2_WHOSE = 0, S2_WHAT, S2_VALUE, S2_EXTRA1, S2_EXTRA2, S2_RESULT };
constexpr int S2_SYSTEM = 5;
constexpr int S2_VANISH = 0, S2_TRANSPARENT = 1, S2_FACING_FIXED = 2, S2_FLYING = 3, S2_INVINCIBLE = 4, S2_SCALE = 5,
              S2_SCROLL_SYNC = 6;

// Vanish.
enum { VA_WHAT = 0, VA_SIDE, VA_RANGE, VA_RESULT };
constexpr int VANISH_CHARAS = 0, VANISH_SHOTS = 1, VANISH_DESCENDANTS = 2, VANISH_OWN_SHOTS = 3,
              VANISH_ALL_BELOW = 4, VANISH_DESCENDANTS_WITH_SHOTS = 5;
constexpr int RANGE_WHOLE = 1;

// A hero killed by a command only loses its HP and is not gone by this test, so code that looks
// for living characters checks m_nHp as well.
bool IsGone(const cChara* c) { return !c || c->m_bDead || c->m_bKillRequest; }

void PlaySummonSound(const cChara& c, const cCmdRecord& cmd) {
    if (cmd.m_bSeOnScreenOnly && !c.m_bInView) return;
    PlayDbSe(cmd.m_nSe);
}

// The running flows of a character that a flow operation reaches.
void ApplyFlowOp(cChara* chara, cChara* owner, int index, int op) {
    cFlowRun& r = chara->m_vFlowRuns[index];
    switch (op) {
    case FLOW_START: {
        r.Stop(chara);
        chara->RemoveAnimes(r.m_nRunId);
        // A stage-start flow runs its instant commands inside Start; one that starts itself (or two
        // that start each other) would never return.
        static thread_local int nesting = 0;
        // At the limit the flow has already been stopped and its animes removed, so it stays
        // stopped. The count is shared by every flow started on this thread, not kept for each
        // flow.
        if (nesting >= FLOW_START_NESTING_MAX) break;
        ++nesting;
        r.Start(chara);
        --nesting;
        break;
    }
    case FLOW_STOP:
        r.Stop(chara);
        chara->RemoveAnimes(r.m_nRunId);
        r.m_bBreakStep = 1;
        break;
    case FLOW_PAUSE:
        r.Pause();
        chara->StopAnimes(r.m_nRunId);
        r.m_bBreakStep = 1;
        break;
    case FLOW_RESUME:
        r.Resume();
        chara->ResumeAnimes(r.m_nRunId);
        break;
    case FLOW_STOP_FOREVER:
        r.StopAndReset(chara);
        chara->RemoveAnimes(r.m_nRunId);
        r.m_bBreakStep = 1;
        break;
    case FLOW_DELETE:
        // The owner's flows are being stepped: its entries go at the end of its behaviour step.
        if (chara == owner) {
            r.m_bRemoveRequest = 1;
            r.m_bBreakStep = 1;
            owner->m_bFlowRemoval = 1;
        } else {
            // This shortens the list at once, and r must not be used afterwards. A caller walking
            // the flows has to notice the changed size.
            chara->RemoveFlow(index);
        }
        break;
    default: break;
    }
}

// The map dot of a character's left on block column col, or its top on row row, placed the way a
// placement on a cell places it.
double BlockColumnX(const cChara& c, int col) {
    // Growth is shared between both sides so that the character stays centred on the column. With
    // a base width of 32 at scale 3 it grows by 64 dots, and the left edge moves 16 * 2 = 32 dots
    // to the left. At scale 1 the term is 0.
    const int scale = c.m_Def.m_cSize;
    return (g_pScenePlay->m_ScrollX.m_nBorder + col) * BLOCK_DOTS + c.m_nBaseBoxX + 0.5 -
           (c.m_nBaseWidth >> 1) * (scale - 1);
}

// When the feet are kept, all the growth goes upwards: a base height of 32 at scale 3 raises the
// top by 64 dots. Otherwise the shift comes from the base box instead of the full height. Both are
// 0 at scale 1.
double BlockRowY(const cChara& c, int row) {
    const int d = c.m_Def.m_cSize - 1;
    double y = (g_pScenePlay->m_ScrollY.m_nBorder + row) * BLOCK_DOTS + c.m_nBaseBoxY;
    const bool keepFeet = g_SystemData.m_bGiantNoStop && g_SystemData.m_bScaleKeepsFeet;
    if (keepFeet) y -= c.m_nBaseHeight * d;
    else y += c.m_nBaseBoxY * d - c.m_nBaseBoxH * d;
    return y;
}

// The step of a warp by direction: the code resolved with facer's facing. Unlike the movement
// commands, a warp takes the direction pressed when it runs, not the one its flow started with: it
// also runs from item commands, which have no flow.
void WarpStep(const cChara& mover, const cChara& facer, int code, double dist, double& dx, double& dy) {
    const int d = code == DIR_INPUT ? PressedDirCode(0, facer.m_nDir) : facer.ResolveMoveDir(code);
    // Dividing by the root of 2 keeps a diagonal warp as long as a straight one: 100 dots become
    // about 70.7 on each axis.
    const double diag = dist / g_dSqrt2;
    dx = dy = 0;
    switch (d) {
    case DIR_LEFT: dx = -dist; break;
    case DIR_RIGHT: dx = dist; break;
    case DIR_UP: dy = -dist; break;
    case DIR_DOWN: dy = dist; break;
    case DIR_UP_LEFT: dx = -diag; dy = -diag; break;
    case DIR_DOWN_LEFT: dx = -diag; dy = diag; break;
    case DIR_UP_RIGHT: dx = diag; dy = -diag; break;
    case DIR_DOWN_RIGHT: dx = diag; dy = diag; break;
    default: break;
    }
    // It is the mover's flying state that counts, even when another character's facing chose the
    // direction. On the ground an upward warp becomes no step at all, and a diagonal one keeps
    // only its sideways part.
    if (g_SystemData.m_bWarpFlyOnly && !mover.m_bFlying) dy = 0;
}

// The target point of warp mode 5 into (x, y); the axes not used keep their values.
void WarpPoint(const cChara& c, const cEdMove& m, int fromStatus, double& x, double& y) {
    const cScenePlay& play = *g_pScenePlay;
    // In unit 0 the target is a block plus dots, and u moves the point half a block in from the
    // block's corner. In the other units the two fields are simply added together. The relative
    // target is an offset, not a point, so it leaves u out.
    const int u = m.m_nTargetUnit == 0 ? HALF_BLOCK_DOTS : 0;
    int ox, oy;
    if (m.m_nTargetUnit == 0) {
        ox = m.m_nTargetDotX + BLOCK_DOTS * m.m_nTargetBlX;
        oy = m.m_nTargetDotY + BLOCK_DOTS * m.m_nTargetBlY;
    } else {
        ox = m.m_nTargetDotX + m.m_nTargetBlX;
        oy = m.m_nTargetDotY + m.m_nTargetBlY;
    }
    const bool stageBlocks = fromStatus ? g_SystemData.m_bWarpStageBlocksStatus : g_SystemData.m_bWarpStageBlocks;
    const bool foot = UsesFootY(m.m_nYRef, c.m_bFlying) != 0;
    const int w = c.m_nWidth, h = c.m_nHeight;
    switch (m.m_nTargetRef) {
    case WARP_TARGET_RELATIVE:
        if (c.m_nDir == 1) {
            if (m.m_bMirrorX) ox = -ox;
            if (m.m_bMirrorY) oy = -oy;
        }
        if (m.m_bUseX) x += ox;
        if (m.m_bUseY) y += oy;
        break;
    case WARP_TARGET_STAGE: {
        // This branch takes the block fields as a column and row whatever the unit is, and adds
        // the dots on top. It places the character by its base box and scale, where the branch
        // below uses its current width and height.
        if (stageBlocks) {
            if (m.m_bUseX) x = DoubleToInt(BlockColumnX(c, m.m_nTargetBlX) + m.m_nTargetDotX);
            if (m.m_bUseY) y = DoubleToInt(BlockRowY(c, m.m_nTargetBlY) + m.m_nTargetDotY);
            break;
        }
        const int sx = BLOCK_DOTS * play.m_ScrollX.m_nBorder;
        const int sy = BLOCK_DOTS * play.m_ScrollY.m_nBorder;
        // The point becomes the character's middle, so half the width is taken off to get the left
        // edge.
        if (m.m_bUseX) x = DoubleToInt(u + sx + ox - w / 2 + 0.5);
        // With foot placement the bottom edge lies HALF_BLOCK_DOTS below the point, whatever the
        // height, so a taller character reaches further up. For a height of exactly two half
        // blocks both forms give the same top.
        if (m.m_bUseY) y = DoubleToInt(foot ? u + sy + oy - h + HALF_BLOCK_DOTS + 0.5 : u + sy + oy - h / 2 + 0.5);
        break;
    }
    case WARP_TARGET_SCREEN: {
        // The scroll position turns a point on the screen into one on the map, so the same command
        // lands elsewhere once the view has scrolled.
        const double cx = play.m_ScrollX.m_dPos;
        const double cy = play.m_ScrollY.m_dPos;
        if (stageBlocks) {
            if (m.m_bUseX) x = DoubleToInt(ox + c.m_nBoxX + cx);
            if (m.m_bUseY) y = DoubleToInt(oy + c.m_nBoxY + cy);
            break;
        }
        if (m.m_bUseX) x = DoubleToInt(ox + cx - w / 2 + u + 0.5);
        if (m.m_bUseY) {
            if (!foot) y = DoubleToInt(u + cy + oy - h / 2 + 0.5);
            else if (g_SystemData.m_bWarpFeetOffset) y = DoubleToInt(u + oy + cy - (h - BLOCK_DOTS) + 0.5);
            else y = DoubleToInt(u + cy + oy - h + HALF_BLOCK_DOTS + 0.5);
        }
        break;
    }
    default: break;
    }
}

void ClampBoth(cChara& c) {
    c.ClampToStageX(CLAMP_MAP);
    c.ClampToStageY(CLAMP_MAP);
}

// The filters of a target setting: the owner, the invincible ones, block characters, an ID and a
// character variable test.
cCharaFilter FilterOf(const CheckedVector<int32_t>& p, const cChara& owner) {
    cCharaFilter f;
    f.bExcludeId = p[ST_NOT_SELF];
    f.nExcludeId = owner.m_nId;
    f.bExcludeInvincible1 = p[ST_NOT_INV1];
    f.bExcludeInvincible2 = p[ST_NOT_INV2];
    f.bExcludeBlockCharas = p[ST_NOT_BLOCK];
    f.bIdFilter = p[ST_ID_FILTER];
    f.nId = p[ST_ID];
    f.bVarFilter = p[ST_VAR_FILTER];
    f.nVarNo = p[ST_VAR_NO];
    f.nValue = p[ST_VAR_VALUE];
    f.nCompare = p[ST_VAR_OP];
    // One made to vanish earlier in this sub-step is as good as dead: the next candidate is found.
    f.bExcludeRemoved = 1;
    return f;
}

// Needs a running play. A side out of range is reported and replaced by side 0, so callers get a
// usable list in either case.
std::list<cChara*>& SideList(int side) {
    cScenePlay& play = *g_pScenePlay;
    if (side < 0 || side >= PLAY_SIDES) {
        ReportBadIndex('V', side, PLAY_SIDES, static_cast<int>(sizeof(play.m_SideCharas[0])));
        side = 0;
    }
    return play.m_SideCharas[static_cast<size_t>(side)];
}

// The filters apply only to the nearest, by-ID and filtered-child searches; the hero, the owner,
// its parent and its target slots come back unfiltered. The result can be null or a character
// already gone, which DoSetTarget sorts out.
cChara* FindTarget(cChara* owner, const CheckedVector<int32_t>& p) {
    cScenePlay& play = *g_pScenePlay;
    const int what = p[ST_WHAT];
    const cCharaFilter filter = FilterOf(p, *owner);
    const bool allSides = p[ST_ALL_SIDES] != 0;
    switch (what) {
    case FIND_HERO: return play.Hero();
    case FIND_SELF: return owner;
    case FIND_NEAREST: {
        const double x = owner->ScreenCentreX(), y = owner->ScreenCentreY();
        if (!allSides) return FindNearestChara(x, y, SideList(p[ST_SIDE]), p[ST_RANGE], filter);
        cChara* best = nullptr;
        double bestDistance = 0;
        for (const auto& side : play.m_SideCharas) {
            cChara* c = FindNearestChara(x, y, side, p[ST_RANGE], filter);
            if (!c) continue;
            // The winners of the sides are compared by the sum of both axis distances: offsets of
            // 3 and 4 count as 7 and lose to 6 and 0. On a tie the earlier side keeps its
            // candidate.
            const double d = std::fabs(c->ScreenCentreX() - x) + std::fabs(c->ScreenCentreY() - y);
            if (!best || d < bestDistance) {
                best = c;
                bestDistance = d;
            }
        }
        return best;
    }
    case FIND_BY_ID:
        if (!allSides) return FindFirstChara(SideList(p[ST_SIDE]), filter);
        for (const auto& side : play.m_SideCharas) {
            if (cChara* c = FindFirstChara(side, filter)) return c;
        }
        return nullptr;
    case FIND_PARENT: return owner->m_pOwner;
    case FIND_LAST_CHILD:
        // Entries marked REF_OWNER are the characters this one owns. The walk starts at the back,
        // so the last one in the list that is not gone is taken.
        for (auto it = owner->m_vRefs.rbegin(); it != owner->m_vRefs.rend(); ++it) {
            if (it->second == REF_OWNER && !IsGone(it->first)) return it->first;
        }
        return nullptr;
    case FIND_CHILD_FILTERED: return FindLastInRefs(owner->m_vRefs, REF_OWNER, p[ST_SIDE], allSides, filter);
    default:
        // Values 7 to 10 copy another target slot: 8 reads m_vTargets[1].
        if (what >= FIND_TARGET_FIRST && what <= FIND_TARGET_LAST) return owner->m_vTargets[what - FIND_TARGET_FIRST];
        return nullptr;
    }
}

// A shot leaves the stage, or is only marked while the hit pass walks the shot list.
ShotList::iterator DropShot(cScenePlay& play, ShotList::iterator it) {
    if (play.m_bHitPass) {
        (*it)->m_bRemoveFlag = 1;
        return std::next(it);
    }
    // Either way the caller receives the iterator to go on with, so a loop must not advance it
    // again after a drop.
    return play.RemoveFromDrawLayer(it);
}

// The current flow's variables when the command's result switch at index is set.
int32_t* ResultVars(const cCmdRecord& cmd, int index) {
    // Null tells the callers to leave the flow variables alone: the switch is off, no play is
    // running or no flow variables are current.
    if (!cmd.m_vParam[index] || !g_pScenePlay) return nullptr;
    return g_pScenePlay->m_pCurFlowVars;
}

}  // namespace

void WriteCmdResult(const cCmdRecord& cmd, int index, int32_t a) {
    int32_t* vars = ResultVars(cmd, index);
    if (!vars) return;
    vars[0] = a;
    if (g_SystemData.m_bResultClearsB) vars[1] = 0;
}

// A second result is written whatever the switch: under it alone, as new projects have it off, no
// flow could ever read one.
void WriteCmdResults(const cCmdRecord& cmd, int index, int32_t a, int32_t b) {
    int32_t* vars = ResultVars(cmd, index);
    if (!vars) return;
    vars[0] = a;
    vars[1] = b;
}

int CountLivingCharas() {
    cScenePlay* play = g_pScenePlay;
    if (!play) return 0;
    int n = 0;
    for (const auto& side : play->m_SideCharas) {
        for (cChara* c : side) {
            // The gone test and the HP test are both needed, because KillByCommand marks most
            // characters but only empties the hero's HP. Together they drop either one from the
            // count at once, which the before and after counts of DoVanish rely on.
            if (!play->CheckCharaConds(c) || IsGone(c) || c->m_nHp <= 0) continue;
            ++n;
        }
    }
    return n;
}

int CountLiveShots() {
    if (!g_pScenePlay) return 0;
    int n = 0;
    for (const auto& s : g_pScenePlay->m_Shots) {
        if (!s->m_bRemoveFlag) ++n;
    }
    return n;
}

// Nothing is freed or taken out of a side list here; the character is only put in a state that
// counts as dead. The play is asked to check HP only when the victim is not the character running
// the command.
void KillByCommand(cChara* chara, cChara* owner) {
    if (chara->m_nKind == KIND_HERO) chara->m_nHp = 0;
    else chara->m_bKillRequest = 1;
    if (chara != owner && g_pScenePlay) g_pScenePlay->m_bCheckHp = 1;
}

void RemoveOwnShots(cChara* chara) {
    cScenePlay* play = g_pScenePlay;
    if (!play) return;
    for (auto it = play->m_Shots.begin(); it != play->m_Shots.end();) {
        if ((*it)->m_pOwner == chara && !(*it)->m_bRemoveFlag) it = DropShot(*play, it);
        else ++it;
    }
}

void KillDescendants(cChara* chara, cChara* owner, int removeShots, int depth) {
    if (depth > DESCENDANT_DEPTH_MAX) return;
    // The walk must not follow a list that a removal below changes.
    const std::vector<CharaRef> refs(chara->m_vRefs.begin(), chara->m_vRefs.end());
    for (const CharaRef& r : refs) {
        cChara* child = r.first;
        // A child that is already dead is passed over together with everything below it. If A owns
        // B and B owns C, and B has no HP left, C survives a call on A. The character the call
        // starts from is not killed either.
        if (r.second != REF_OWNER || IsGone(child) || child->m_nHp <= 0) continue;
        if (removeShots) RemoveOwnShots(child);
        KillDescendants(child, owner, removeShots, depth + 1);
        KillByCommand(child, owner);
    }
}

int RunSummon(cChara* owner, cCmdRun* run, SummonFormationFunc summon) {
    const cCmdRecord& cmd = *run->m_pCmd;
    // Fires on the first call and then once every m_nSubStepsPerTenth calls: with 5 sub-steps per
    // tenth, on calls 1, 6 and 11. cCmdRun::Start sets the tick to 0, so each new run fires at
    // once.
    if (run->m_nTick == 0) {
        PlaySummonSound(*owner, cmd);
        const int kind = cmd.m_nKind;
        // Item summons never write a result, so the counting is skipped for them, as it is when
        // the result switch is off.
        const bool counted = kind != CMD_SUMMON_ITEM && cmd.m_vParam[0] != 0 && g_pScenePlay;
        auto count = [kind]() {
            return kind == CMD_SUMMON_BLOCK ? g_pScenePlay->CountActiveBlocks() : CountLivingCharas();
        };
        const int before = counted ? count() : 0;
        if (cmd.m_pShot) summon(owner, run, cmd.m_pShot.get());
        // The result is the change in the count, not the number asked for: 12 before and 15 after
        // gives 3. Anything the formation did not manage to place is therefore left out.
        if (counted) WriteCmdResult(cmd, 0, count() - before);
    }
    if (++run->m_nTick >= g_StageData.m_nSubStepsPerTenth) run->m_nTick = 0;
    return 0;
}

int ExecBlockSummon(cChara* owner, cCmdRun* run) { return RunSummon(owner, run, SummonBlockFormation); }
int ExecCharaSummon(cChara* owner, cCmdRun* run) { return RunSummon(owner, run, SummonCharaFormation); }
int ExecItemSummon(cChara* owner, cCmdRun* run) { return RunSummon(owner, run, SummonItemFormation); }

// Returns 2 when the conditions fail or the chosen target slot is empty, otherwise 1, even if no
// flow matched. The slot only matters for the choice by ID; the other two choices work on the
// owner's flows, yet an empty slot still refuses them.
int DoFlowOperation(cChara* owner, const cCmdRecord& cmd) {
    cScenePlay* play = g_pScenePlay;
    const CheckedVector<int32_t>& p = cmd.m_vParam;
    int32_t* flowVars = play ? play->m_pCurFlowVars : nullptr;
    if (cmd.m_pCondList && cmd.m_pCondList->m_cOpt &&
        !EvalCondList(cmd.m_pCondList->m_vCond, cmd.m_pCondList->m_nMode, owner, flowVars)) {
        return 2;
    }
    cChara* chosen = owner;
    const int whose = p[FO_WHOSE];
    if (whose >= 1 && whose <= CHARA_TARGET_SLOTS) {
        chosen = owner->m_vTargets[whose - 1];
        if (!chosen) return 2;
    }
    const int op = p[FO_OP];
    switch (p[FO_WHICH]) {
    case FLOWS_THIS: {
        cFlowRun* current = play ? play->m_pCurFlow : nullptr;
        for (int i = 0; current && i < static_cast<int>(owner->m_vFlowRuns.size()); ++i) {
            // The current flow is known only by its address, so its index is found by comparing
            // addresses.
            if (&owner->m_vFlowRuns[i] == current) {
                ApplyFlowOp(owner, owner, i, op);
                break;
            }
        }
        break;
    }
    case FLOWS_OTHERS: {
        const cFlowRun* current = play ? play->m_pCurFlow : nullptr;
        // Counting straight up works with a delete because the owner's own flows are only flagged
        // by ApplyFlowOp, so no entry moves during the walk.
        for (int i = 0; i < static_cast<int>(owner->m_vFlowRuns.size()); ++i) {
            if (&owner->m_vFlowRuns[i] != current) ApplyFlowOp(owner, owner, i, op);
        }
        break;
    }
    case FLOWS_BY_ID: {
        const int id = p[FO_ID];
        // ID 0 selects nothing, so flows that carry 0 cannot be reached this way.
        if (id == 0) break;
        for (int i = 0; i < static_cast<int>(chosen->m_vFlowRuns.size());) {
            const cFlow* f = chosen->m_vFlowRuns[i].m_pFlow;
            if (!f || f->m_nFlowId != id) {
                ++i;
                continue;
            }
            // Deleting ID 7 from another character's flows 7, 7, 3 takes the size from 3 to 2, and
            // index 0 is looked at again, so the second 7 is found. On the owner the size stays
            // the same and the index moves on.
            const size_t before = chosen->m_vFlowRuns.size();
            ApplyFlowOp(chosen, owner, i, op);
            // A removal at once moves the next flow into this place.
            if (chosen->m_vFlowRuns.size() == before) ++i;
        }
        break;
    }
    default: break;
    }
    return 1;
}

int ExecFlowOperation(cChara* owner, cCmdRun* run) {
    const cCmdRecord& cmd = *run->m_pCmd;
    WriteCmdResult(cmd, FO_RESULT, DoFlowOperation(owner, cmd));
    return 0;
}

// Only records in the save data where play continues. The stage ends through the returned 1, which
// ExecStageClear hands to the play as its request.
int DoStageClear(cChara*, cCmdRecord& cmd) {
    const CheckedVector<int32_t>& p = cmd.m_vParam;
    cSaveData& sd = g_SaveData;
    switch (p[SC_TARGET]) {
    case CLEAR_NEXT:
        sd.m_nNextStageIndex = sd.m_nStageIndex + 1;
        // Each target clears the file name, so that a path set by an earlier clear cannot outlive
        // it.
        sd.m_strNextStageFile.clear();
        break;
    case CLEAR_BY_NUMBER:
        sd.m_nNextStageIndex = p[SC_NUMBER];
        sd.m_strNextStageFile.clear();
        break;
    case CLEAR_BY_PATH:
        sd.m_nNextStageIndex = sd.m_nStageIndex;
        sd.m_strNextStageFile.clear();
        // An empty path is reported, but the clear goes on with the current stage index and no
        // file name.
        if (cmd.m_strText.empty()) {
            ErrorBox("ステージファイル %s が不正です。\nステージファイルとして認識できません。", "");
        } else {
            // The extension is cut and a bare dot put in its place: "s1.abc" becomes "s1.". This
            // changes the command itself, so a later run starts from the shortened text.
            RemoveExtension(cmd.m_strText);
            cmd.m_strText += ".";
            sd.m_strNextStageFile = cmd.m_strText;
        }
        break;
    case CLEAR_WORLD:
        sd.m_nNextStageIndex = 0;
        sd.m_strNextStageFile.clear();
        break;
    default: break;
    }
    if (IsStoryMode()) {
        if (g_pScenePlay) g_pScenePlay->m_bAutoSaveRequested = g_SystemData.m_bStageClearResultOne ? 1 : p[SC_AUTOSAVE];
        if (p[SC_MAP_POS]) {
            const cWorldMapData& map = g_WorldMapData;
            // A map 20 wide allows 0 to 19. The inner max keeps the upper bound from falling below
            // 0 on an empty map, since std::clamp needs its bounds in order.
            sd.m_nMapX = std::clamp(p[SC_MAP_X], 0, std::max(map.m_nWidth - 1, 0));
            sd.m_nMapY = std::clamp(p[SC_MAP_Y], 0, std::max(map.m_nHeight - 1, 0));
        }
    }
    if (p[SC_START_POS]) {
        sd.m_bStartPos = 1;
        sd.m_nStartX = p[SC_START_X];
        sd.m_nStartY = p[SC_START_Y];
        int dir = p[SC_START_DIR];
        if (dir == START_DIR_AS_NOW) {
            const cHero* hero = g_pScenePlay ? g_pScenePlay->Hero() : nullptr;
            dir = hero ? hero->m_nDir : 0;
        }
        sd.m_nStartDir = dir;
    } else {
        // Cleared explicitly, or a start position from an earlier stage clear would still apply.
        sd.m_bStartPos = 0;
    }
    sd.m_bClearFlag = p[SC_CLEAR_FLAG] != 0;
    return 1;
}

int ExecStageClear(cChara* owner, cCmdRun* run) {
    const int r = DoStageClear(owner, *run->m_pCmd);
    if (g_pScenePlay) g_pScenePlay->m_nStageEndRequest = r;
    return 0;
}

int DoWarp(cChara* c, const cCmdRecord& cmd, int fromStatus) {
    cScenePlay* play = g_pScenePlay;
    const cEdMove* m = cmd.m_pMove.get();
    if (!c || !m || !play) return 2;
    double x = c->m_dX, y = c->m_dY;
    // Distances are in half blocks and grow with the clone value: distance 4, step 2 and clone
    // value 3 give 4 + 2 * 3 = 10 half blocks.
    const double dist = (m->m_nDist + m->m_nDistStep * c->m_sCloneValue) * static_cast<double>(HALF_BLOCK_DOTS);
    const int mode = m->m_nDirMode;
    if (mode == 0) {
        double dx, dy;
        WarpStep(*c, *c, m->m_nDirCode, dist, dx, dy);
        x += dx;
        y += dy;
    } else if (mode <= CHARA_TARGET_SLOTS) {
        // Modes from 1 up to the number of slots start from that target instead of the character's
        // own position, and an empty slot refuses the warp.
        const cChara* t = c->m_vTargets[mode - 1];
        if (!t) return 2;
        double dx, dy;
        WarpStep(*c, *t, m->m_nDirCode, dist, dx, dy);
        // Lines up the two centres before the step is added. A target at 100 with width 40 and a
        // mover of width 20 give 100 + 20 - 10 = 110, so both centres lie at 120.
        x = t->m_dX + t->m_nWidth / 2.0 + dx - c->m_nWidth / 2.0;
        y = t->m_dY + t->m_nHeight / 2.0 + dy - c->m_nHeight / 2.0;
    } else if (mode == WARP_TO_POINT) {
        WarpPoint(*c, *m, fromStatus, x, y);
    } else {
        return 2;
    }
    const double oldX = c->m_dX, oldY = c->m_dY;
    // The new position is written before it is tested, because the clamps and both checks work on
    // the character itself. That is why the old one is kept and put back on a refusal.
    c->m_dX = x;
    c->m_dY = y;
    ClampBoth(*c);
    if (!c->IsWithinStage(0) || play->IsPositionBlocked(c)) {
        c->m_dX = oldX;
        c->m_dY = oldY;
        ClampBoth(*c);
        c->UpdateScreenRect();
        return 2;
    }
    // Falling or jumping speed from the old place must not carry on at the new one; a flying
    // character keeps its speed.
    if (!c->m_bFlying) c->m_dSpeedY = 0;
    c->AdjustX();
    c->AdjustY();
    c->UpdateScreenRect();
    return 1;
}

int ExecWarp(cChara* owner, cCmdRun* run) {
    const cCmdRecord& cmd = *run->m_pCmd;
    WriteCmdResult(cmd, 0, DoWarp(owner, cmd, 0));
    return 0;
}

void DoSetTarget(cChara* owner, const cCmdRecord& cmd) {
    if (!g_pScenePlay) return;
    const CheckedVector<int32_t>& p = cmd.m_vParam;
    const int slot = p[ST_SLOT];
    cChara* old = owner->m_vTargets[slot];
    cChara* found = FindTarget(owner, p);
    // A gone character counts as not found, so the keep switch then decides whether the slot holds
    // on to its old target or is emptied.
    if (IsGone(found)) found = nullptr;
    if (found) cChara::SetTargetSlot(owner, slot, found, 1);
    else if (!p[ST_KEEP]) cChara::SetTargetSlot(owner, slot, nullptr, 1);
    cChara* now = owner->m_vTargets[slot];
    // A is 1 when the slot is filled and 2 when it is empty; B is 1 when it changed and 2 when it
    // did not. Finding the same target again gives 1 and 2, emptying a filled slot gives 2 and 1.
    WriteCmdResults(cmd, ST_RESULT, now ? 1 : 2, now != old ? 1 : 2);
}

int ExecSetTarget(cChara* owner, cCmdRun* run) {
    DoSetTarget(owner, *run->m_pCmd);
    return 0;
}

int ExecStatusOperation(cChara* owner, cCmdRun* run) {
    DoStatusOperation(owner, *run->m_pCmd, g_pScenePlay ? g_pScenePlay->m_pCurFlowVars : nullptr);
    return 0;
}

void DoStatusOperation2(cChara* owner, const cCmdRecord& cmd) {
    cScenePlay* play = g_pScenePlay;
    const CheckedVector<int32_t>& p = cmd.m_vParam;
    const int whose = p[S2_WHOSE];
    const int what = p[S2_WHAT];
    const int value = p[S2_VALUE];
    // For the system, the value picks an axis to scroll and not a character's state: 0 is X, 1 is
    // Y, and anything else is refused with result 2.
    if (whose == S2_SYSTEM) {
        if (!play || (what != 0 && what != 1)) {
            WriteCmdResult(cmd, S2_RESULT, 2);
            return;
        }
        cStageData& stage = g_StageData;
        if (what == 0) {
            // The stage data and the running scroll each hold the speed, so both are set together.
            stage.m_nAutoScrollX = value;
            play->m_ScrollX.SetAutoScroll(stage.m_nScrollModeX, value, stage.m_dSubSteps);
        } else {
            stage.m_nAutoScrollY = value;
            play->m_ScrollY.SetAutoScroll(stage.m_nScrollModeY, value, stage.m_dSubSteps);
        }
        WriteCmdResult(cmd, S2_RESULT, 1);
        return;
    }
    cChara* c = owner;
    if (whose >= 1 && whose <= CHARA_TARGET_SLOTS) c = owner->m_vTargets[whose - 1];
    if (!c) {
        WriteCmdResult(cmd, S2_RESULT, 2);
        return;
    }
    cCharaTemplate& d = c->m_Def;
    switch (what) {
    case S2_VANISH: KillByCommand(c, owner); break;
    case S2_TRANSPARENT: d.m_cTransparent = static_cast<int8_t>(value); break;
    case S2_FACING_FIXED: d.m_cFixedDirection = static_cast<int8_t>(value); break;
    case S2_FLYING: {
        // Only the hero has a fly state to set; any other character gives result 2 and is left
        // unchanged.
        cHero* hero = c->m_nKind == KIND_HERO ? dynamic_cast<cHero*>(c) : nullptr;
        if (!hero) {
            WriteCmdResult(cmd, S2_RESULT, 2);
            return;
        }
        hero->SetFlyState(value, 1, p[S2_EXTRA1], p[S2_EXTRA2]);
        break;
    }
    case S2_INVINCIBLE: d.m_cInvincible = static_cast<int8_t>(value); break;
    case S2_SCALE: {
        // A damaged file's scale of 0 or below would reach the sizes that probes and blits divide by.
        int8_t scale = static_cast<int8_t>(value);
        // The limit comes after the narrowing to 8 bits, so a value that turns negative there is
        // raised to 1 too.
        if (scale < SCALE_MIN) scale = SCALE_MIN;
        const int old = d.m_cSize;
        // SetScale is given both scales, and m_cSize takes the new one only after the call.
        c->SetScale(scale, old, 0);
        d.m_cSize = scale;
        // Setting the scale the character already has causes no pause.
        if (scale != old && !g_SystemData.m_bGiantNoStop) c->m_nStopSteps = STOP_STEPS_ON_SCALE;
        if (c->m_nKind == KIND_HERO) {
            c->AdjustX();
            c->AdjustY();
        }
        break;
    }
    case S2_SCROLL_SYNC:
        // The flag is held in two places, in m_Def and on the character, and they must agree.
        d.m_cScrollSync = static_cast<int8_t>(value);
        c->m_bScrollSync = static_cast<uint8_t>(value);
        break;
    default: WriteCmdResult(cmd, S2_RESULT, 2); return;
    }
    WriteCmdResult(cmd, S2_RESULT, 1);
}

int ExecStatusOperation2(cChara* owner, cCmdRun* run) {
    DoStatusOperation2(owner, *run->m_pCmd);
    return 0;
}

void DoVanish(cChara* owner, const cCmdRecord& cmd) {
    cScenePlay* play = g_pScenePlay;
    if (!play) return;
    const CheckedVector<int32_t>& p = cmd.m_vParam;
    // Both counts are taken before anything vanishes, since the results are differences.
    const int charasBefore = CountLivingCharas();
    const int shotsBefore = CountLiveShots();
    const bool whole = p[VA_RANGE] == RANGE_WHOLE;
    switch (p[VA_WHAT]) {
    case VANISH_CHARAS: {
        const std::vector<cChara*> list(SideList(p[VA_SIDE]).begin(), SideList(p[VA_SIDE]).end());
        for (cChara* c : list) {
            if (IsGone(c) || c->m_nHp <= 0 || (!whole && !c->m_bInView)) continue;
            KillByCommand(c, owner);
        }
        break;
    }
    case VANISH_SHOTS: {
        const int side = p[VA_SIDE];
        for (auto it = play->m_Shots.begin(); it != play->m_Shots.end();) {
            const cShot& s = **it;
            // The side is compared as it stands, so one out of range removes no shots, whereas the
            // character case falls back to side 0.
            if (s.m_nSide == side && !s.m_bRemoveFlag && (whole || s.m_bInView)) it = DropShot(*play, it);
            else ++it;
        }
        break;
    }
    case VANISH_DESCENDANTS: KillDescendants(owner, owner, 0); break;
    case VANISH_OWN_SHOTS: RemoveOwnShots(owner); break;
    case VANISH_ALL_BELOW:
        // The owner's shots go here because KillDescendants clears only those of the children it
        // kills. The owner itself stays.
        RemoveOwnShots(owner);
        KillDescendants(owner, owner, 1);
        break;
    case VANISH_DESCENDANTS_WITH_SHOTS: KillDescendants(owner, owner, 1); break;
    default: break;
    }
    // A is the number of characters lost and B the number of shots: 8 living before and 5 after
    // give A = 3. Shots that are only marked already count as lost, so B is also right during the
    // hit pass.
    WriteCmdResults(cmd, VA_RESULT, charasBefore - CountLivingCharas(), shotsBefore - CountLiveShots());
}

int ExecVanish(cChara* owner, cCmdRun* run) {
    DoVanish(owner, *run->m_pCmd);
    return 0;
}

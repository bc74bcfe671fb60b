/*
 * Sets up, copies and rebuilds a character's state, and places, links and measures it.
 * InitFromTemplate takes the definition copy and clone value first; BuildFlows then turns each
 * command's recorded time and speed into sub-step values. A run and its flow share one position in
 * m_vFlowRuns and m_Def.m_vFlow, so code that inserts or erases single flows does it in both lists
 * and then calls RelinkFlowRuns to renew the pointers. Placement changes the stored position first
 * and calls AdjustX or AdjustY last. The jump helpers turn a height into a launch speed and a rise
 * time, which the jump command's set-up stores.
 */
#include "actors/Chara.h"

#include <cmath>
#include <vector>

#include "actors/CmdExec.h"
#include "actors/Hero.h"
#include "base/Log.h"
#include "base/Timing.h"
#include "gfx/Surface.h"
#include "records/BlockData.h"
#include "records/Database.h"
#include "records/StageData.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SystemData.h"

namespace {

constexpr int CMD_STRAIGHT_MOVE = 2;
constexpr int CMD_GROUND_TURN_MOVE = 3;
constexpr int CMD_CIRCLE_MOVE = 4;
constexpr int CMD_CHARGE_MOVE = 5;
constexpr int CMD_HOMING_MOVE = 6;
constexpr int CMD_AVOID_MOVE = 7;
constexpr int CIRCLE_RADIUS_MAX = 20;   // half blocks
constexpr int HALF_TURN = 180;

// The circle's sense code swaps between 0 and 1 for a mirrored character; the facing-relative
// codes already follow the facing.
void ToggleSense(uint8_t& code) {
    if (code == 0) code = 1;
    else if (code == 1) code = 0;
}

// -INT_MIN stays INT_MIN, as the processor negates it.
int32_t NegateWrapping(int32_t v) { return static_cast<int32_t>(0u - static_cast<uint32_t>(v)); }

// Fills in the radius, the angles and either speed or duration for clone k. Angles are scaled by
// the sub-step count: with 2 sub-steps, 0 to 90 becomes 0 to 180, and a duration of 60 gives a
// speed of 180 / 60 / 2 = 1.5. In time mode 1 that speed gives back 180 / 1.5 / 2 = 60.
void SetupCircle(cCmdRun& run, const cEdMove& m, const cChara& chara, int k) {
    const int n = g_StageData.m_nSubSteps;
    int a = 0;
    // Mirroring applies only when facing right. Mirror X turns both angles by 180 and swaps the
    // sense; mirror Y swaps the sense alone. With both set the two swaps cancel and just the half
    // turn remains.
    if (chara.m_Def.m_cDirection == FACING_RIGHT) {
        if (m.m_bMirrorX) {
            a = HALF_TURN;
            ToggleSense(run.m_nMoveDir);
        }
        if (m.m_bMirrorY) ToggleSense(run.m_nMoveDir);
    }
    // Clamped after the clone step is added: a base of 5 with a step of -3 gives 5, 2, then -1,
    // which becomes 0.
    int r = m.m_nParam1Step * k + m.m_nParam1;
    if (r < 0) r = 0;
    if (r > CIRCLE_RADIUS_MAX) r = CIRCLE_RADIUS_MAX;
    run.m_nRadius = r * HALF_BLOCK_DOTS * n;
    run.m_nStartAngle = (m.m_nAngle + a + m.m_nAngleStep * k) * n;
    run.m_nEndAngle = (m.m_nDist + a + m.m_nDistStep * k) * n;
    // The unstepped angles pick the order of subtraction, so a clone's steps can still make the
    // span negative: 10 to 20 with an end step of -15 spans -5 for clone 1, before scaling. Time
    // mode 0 keeps that sign in the speed; mode 1 drops it from the duration.
    const int span = m.m_nAngle < m.m_nDist ? run.m_nEndAngle - run.m_nStartAngle : run.m_nStartAngle - run.m_nEndAngle;
    const double dn = g_StageData.m_dSubSteps;
    // A circle of no time turns by nothing; one of no speed keeps the time the command gives it.
    if (m.m_nTimeMode == 0) {
        run.m_dSpeed = run.m_nDuration != 0 ? static_cast<double>(span) / run.m_nDuration / dn : 0;
    } else if (m.m_nTimeMode == 1 && run.m_dSpeed != 0) {
        const int32_t d = DoubleToInt(span / run.m_dSpeed / dn);
        run.m_nDuration = d < 0 ? NegateWrapping(d) : d;
    }
}

// The per-kind preparation of a command run when its flow is built.
void RunSetupHook(cCmdRun& run, cCmdRecord& c, cChara& chara, int k) {
    if (c.IsItemCommand()) return;
    const cEdMove* m = c.m_pMove.get();
    switch (c.m_nKind) {
    case CMD_STRAIGHT_MOVE:
    case CMD_GROUND_TURN_MOVE:
    case CMD_CHARGE_MOVE:
    case CMD_AVOID_MOVE:
        if (m && m->m_nTimeMode != 0) MoveSpeedFromTime(run, chara);
        break;
    case CMD_HOMING_MOVE:
        if (!m) break;
        run.m_nInterval = (m->m_nParam1Step * k + m->m_nParam1) * g_StageData.m_nSubSteps;
        if (m->m_nTimeMode != 0) MoveSpeedFromTime(run, chara);
        break;
    case CMD_CIRCLE_MOVE:
        if (m) SetupCircle(run, *m, chara, k);
        break;
    case CMD_JUMP: {
        const int8_t height = static_cast<int8_t>(c.m_vParam[2]);
        run.m_dSpeed = chara.JumpSpeedForHbl(height);
        // Written back into the command record, so the definition copy changes too. The duration
        // BuildFlows computed earlier is replaced below, which means that m_nTimeStep has no
        // effect on a jump.
        c.m_nTimeBase = static_cast<int16_t>(chara.JumpRiseTenths(height));
        run.m_nDuration = c.m_nTimeBase * g_StageData.m_nSubSteps * FRAMES_PER_TENTH;
        break;
    }
    default:
        break;
    }
}

// Keeps a back-reference list free of duplicates, so linking the same pair again adds nothing. One
// character may still appear several times under different slot numbers.
template <typename Ref>
void AddRef(CheckedVector<Ref>& refs, const Ref& ref) {
    for (const Ref& r : refs) {
        if (PairEquals(r, ref)) return;
    }
    refs.push_back(ref);
}

}  // namespace

cAnimeEntry MakeAnimeEntry(int anime, int runId, int skip, int show, int hold, int holdSwitch) {
    cAnimeEntry e;
    e.m_nAnime = static_cast<int16_t>(anime);
    e.m_nRunId = runId;
    e.m_nSkip = static_cast<int16_t>(skip);
    e.m_nShow = static_cast<int16_t>(show);
    e.m_nHold = static_cast<int16_t>(hold);
    e.m_bHoldSwitch = holdSwitch;
    return e;
}

cEdShot MakeShotDefCopy(uint32_t version) {
    cEdShot def;
    def.ResetFields();
    def.RegisterFields(version);
    return def;
}

int PairEquals(const CharaRef& a, const CharaRef& b) { return a.first == b.first && a.second == b.second; }
int PairEquals(const ShotRef& a, const ShotRef& b) { return a.first == b.first && a.second == b.second; }

// Multiplying before halving keeps the half block of an odd sight: 3 gives one and a half blocks,
// not one.
int SightToDots(int8_t sight) { return sight * BLOCK_DOTS / 2; }

// The value is in hundredths, and an acceleration scales with the square of the sub-step count:
// 100 with m_dSubStepsSq at 4 gives 1.0 / 4 = 0.25.
double ToAccelPerSubStep(int16_t value) { return value * 0.01 / g_StageData.m_dSubStepsSq; }

// Four empty slots from the start, so that a character that was never set up can still be linked.
cChara::cChara() { m_vTargets.assign(CHARA_TARGET_SLOTS, nullptr); }

cChara::cChara(const cChara& other) : cGameObject(other) { cChara::Assign(other); }

cChara& cChara::operator=(const cChara& other) {
    // The qualified call bypasses virtual dispatch, so plain assignment copies the cChara part
    // even when a derived class overrides Assign.
    if (this != &other) cChara::Assign(other);
    return *this;
}

// Other characters and shots hold raw pointers to this one; they have to be taken back before the
// memory goes.
cChara::~cChara() { UnlinkAll(); }

void cChara::Assign(const cChara& other) {
    cGameObject::CopyFrom(other);
    // Targets, owner and back-references are copied as plain pointers. The characters they name
    // are not told about the copy, so their own lists still mention only the source.
    m_vTargets = other.m_vTargets;
    m_pOwner = other.m_pOwner;
    m_vRefs = other.m_vRefs;
    m_vShotRefs = other.m_vShotRefs;
    m_bReportToOwner = other.m_bReportToOwner;
    m_cReportNo = other.m_cReportNo;
    // Must precede CopyFlowRuns, which relinks the copied runs to the flows now standing in this
    // m_Def.
    m_Def = other.m_Def;
    m_nNextRunId = other.m_nNextRunId;
    CopyFlowRuns(other);
    m_vGroupBusy = other.m_vGroupBusy;
    m_vGroupEnded = other.m_vGroupEnded;
    m_vGroupStartedThisFrame = other.m_vGroupStartedThisFrame;
    m_bGroupEnded = other.m_bGroupEnded;
    m_bFlowRemoval = other.m_bFlowRemoval;
    m_dOriginX = other.m_dOriginX;
    m_dOriginY = other.m_dOriginY;
    m_bAnimeRequest = other.m_bAnimeRequest;
    m_nAnimeRequest = other.m_nAnimeRequest;
    m_nAnimePriority = other.m_nAnimePriority;
    m_dImpactX = other.m_dImpactX;
    m_dImpactY = other.m_dImpactY;
    m_bImpacted = other.m_bImpacted;
    m_dImpactYApplied = other.m_dImpactYApplied;
    m_bNoGravity = other.m_bNoGravity;
    m_nWallSide = other.m_nWallSide;
    m_bFalling = other.m_bFalling;
    m_bJumpState = other.m_bJumpState;
    m_bJumpRise = other.m_bJumpRise;
    m_bJumpCommand = other.m_bJumpCommand;
    m_nAirSteps = other.m_nAirSteps;
    m_pFootBlock = other.m_pFootBlock;
    m_pLandBlock = other.m_pLandBlock;
    m_pPrevLandBlock = other.m_pPrevLandBlock;
    m_nStopSteps = other.m_nStopSteps;
    m_bFixScreenX = other.m_bFixScreenX;
    m_bFixScreenY = other.m_bFixScreenY;
    m_nFixScreenX = other.m_nFixScreenX;
    m_nFixScreenY = other.m_nFixScreenY;
    m_bDead = other.m_bDead;
    m_nDeathFrame = other.m_nDeathFrame;
    m_bContactLeft = other.m_bContactLeft;
    m_bContactRight = other.m_bContactRight;
    m_bContactTop = other.m_bContactTop;
    m_bContactBottom = other.m_bContactBottom;
    m_dPushLeft = other.m_dPushLeft;
    m_dPushRight = other.m_dPushRight;
    m_dPushTop = other.m_dPushTop;
    m_dPushBottom = other.m_dPushBottom;
    m_bPushedAside = other.m_bPushedAside;
    m_bRiding = other.m_bRiding;
    m_nRideId = other.m_nRideId;
    m_dRideX = other.m_dRideX;
    m_dRideY = other.m_dRideY;
    m_dRideRight = other.m_dRideRight;
    m_dRideBottom = other.m_dRideBottom;
    m_dPrevX = other.m_dPrevX;
    m_dPrevY = other.m_dPrevY;
    m_dPrevRight = other.m_dPrevRight;
    m_dPrevBottom = other.m_dPrevBottom;
    m_nHp = other.m_nHp;
    m_HpGauge = other.m_HpGauge;
    m_nSp = other.m_nSp;
    m_SpGauge = other.m_SpGauge;
    m_vVars = other.m_vVars;
    m_nInvincibleSteps = other.m_nInvincibleSteps;
    m_lstInvincibleTo = other.m_lstInvincibleTo;
    m_lstAnimes = other.m_lstAnimes;
    m_EffectInst = other.m_EffectInst;
    m_lstArranges = other.m_lstArranges;
    m_bKillRequest = other.m_bKillRequest;
    m_bCondPassed = other.m_bCondPassed;
    m_nSightDots = other.m_nSightDots;
    m_bHidden = other.m_bHidden;
    m_BodyBox = other.m_BodyBox;
    m_ShotBox = other.m_ShotBox;
}

// Resets the play state but leaves m_vFlowRuns alone. Once a new definition replaces m_Def,
// pointers in old runs can no longer be relied on, so BuildFlows with rebuild 0 has to follow
// before any run is used.
void cChara::InitFromTemplate(const cCharaTemplate* def, double originX, double originY, int16_t clone, cChara*) {
    m_sCloneValue = clone;
    m_vRefs.clear();
    m_vShotRefs.clear();
    m_vTargets.assign(CHARA_TARGET_SLOTS, nullptr);
    m_pOwner = nullptr;
    m_nNextRunId = 0;
    m_vGroupBusy.assign(CHARA_FLOW_GROUPS, 0);
    m_vGroupEnded.assign(CHARA_FLOW_GROUPS, 0);
    m_vGroupStartedThisFrame.assign(CHARA_FLOW_GROUPS, 0);
    m_bGroupEnded = m_bFlowRemoval = 0;
    m_dOriginX = originX;
    m_dOriginY = originY;
    m_dImpactX = m_dImpactY = 0;
    m_bImpacted = 0;
    m_dImpactYApplied = 0;
    m_bNoGravity = 0;
    m_nWallSide = -1;
    m_bFalling = 1;
    m_bJumpState = m_bJumpRise = m_bJumpCommand = 0;
    m_nAirSteps = 0;
    m_pFootBlock = m_pLandBlock = m_pPrevLandBlock = nullptr;
    m_nStopSteps = 0;
    m_bFixScreenX = m_bFixScreenY = m_nFixScreenX = m_nFixScreenY = 0;
    m_bDead = 0;
    m_nDeathFrame = 0;
    m_bContactLeft = m_bContactRight = m_bContactTop = m_bContactBottom = 0;
    m_dPushLeft = m_dPushRight = m_dPushTop = m_dPushBottom = 0;
    m_bPushedAside = m_bRiding = m_nRideId = 0;
    m_dRideX = m_dRideY = m_dRideRight = m_dRideBottom = 0;
    m_nHp = m_nSp = 0;
    m_HpGauge = cGauge();
    m_SpGauge = cGauge();
    m_vVars.assign(CHARA_VARS, 0);
    // Without a definition the current m_Def stays, but HP and SP remain at the 0 set above. The
    // values derived below read m_Def, so they must come after this copy.
    if (def) {
        m_Def = *def;
        m_nHp = m_Def.m_nMaxHp;
        m_nSp = m_Def.m_nMaxSp;
    }
    m_bScrollSync = static_cast<uint8_t>(m_Def.m_cScrollSync);
    m_bKillRequest = 0;
    m_bCondPassed = 0;
    m_bHidden = 0;
    m_nSightDots = SightToDots(m_Def.m_cSight);
    m_dBrake = ToAccelPerSubStep(m_Def.m_sStop);
    m_EffectInst.Clear();
    if (m_Def.m_sStartCharaEffect != 0) {
        m_EffectInst.Start(m_Def.m_sStartCharaEffect, m_Def.m_cStartEffectParamA,
                           static_cast<uint8_t>(m_Def.m_cStartEffectParamB));
    }
    m_nInvincibleSteps = 0;
    m_lstInvincibleTo.clear();
    // Forced, because the number passed is m_Def's own and SetAnimeSet would otherwise see no
    // change and build nothing.
    SetAnimeSet(m_Def.m_sAnimeSet, 1);
    m_lstAnimes.clear();
    m_bReportToOwner = 0;
    m_cReportNo = 0;
}

// Loops are expanded first, in the caller's own list, because each command run is matched to its
// command by position and the counts must be final.
int cChara::BuildFlows(CheckedVector<cFlow>& flows, int rebuild, int index) {
    for (cFlow& f : flows) ExpandLoops(f.m_vCmd);
    CheckedVector<cFlow>& list = m_Def.m_vFlow;
    const int count = static_cast<int>(flows.size());
    int start = 0;
    if (!rebuild) {
        // The runs point into the definition copy, so the flows must stand there.
        if (&flows != &list) list = flows;
        m_vFlowRuns.clear();
        m_vFlowRuns.resize(count);
    } else {
        // Inserting a vector's own elements into itself through its iterators is not allowed, so a
        // separate copy is the source.
        const CheckedVector<cFlow> added = flows;   // flows may be the copy's own list
        // Both lists get the same gap at the same index. Appending takes the start from the runs
        // and the flows go to the end of the list, which pairs up only while the two lists are
        // equally long.
        if (index != -1 && index >= 0 && index < static_cast<int>(list.size())) {
            start = index;
            list.insert(list.begin() + index, added.begin(), added.end());
            m_vFlowRuns.insert(m_vFlowRuns.begin() + index, count, cFlowRun());
        } else {
            start = static_cast<int>(m_vFlowRuns.size());
            list.insert(list.end(), added.begin(), added.end());
            m_vFlowRuns.resize(m_vFlowRuns.size() + count);
        }
    }

    const int n = g_StageData.m_nSubSteps;
    const double dn = g_StageData.m_dSubSteps;
    const int k = m_sCloneValue;
    for (int b = 0; b < count; ++b) {
        cFlowRun& r = m_vFlowRuns[start + b];
        cFlow& f = list[start + b];
        r.m_nIndex = start + b;
        r.m_pFlow = &f;
        // The id comes from a counter, not from the position, so animations started by this flow
        // still match it after insertions or removals shift the indices.
        r.m_nRunId = m_nNextRunId++;
        r.m_vKeyConds.clear();
        for (cKeyCond& kc : f.m_vKeyCond) r.m_vKeyConds.push_back(&kc);
        r.m_vCmdRuns.clear();
        r.m_vCmdRuns.resize(f.m_vCmd.size());
        for (int i = 0; i < static_cast<int>(f.m_vCmd.size()); ++i) {
            cCmdRecord& c = f.m_vCmd[i];
            cCmdRun& run = r.m_vCmdRuns[i];
            run.m_pCmd = &c;
            // Tenths of a second become sub-steps: base 10, step 5 and clone 2 give 20 tenths, and
            // with 2 sub-steps per frame 20 * 2 * 6 = 240.
            run.m_nDuration = (c.m_nTimeBase + c.m_nTimeStep * k) * n * FRAMES_PER_TENTH;
            if (const cEdMove* m = c.m_pMove.get()) {
                // Speeds are recorded in tenths per frame: speed 30, step 5 and clone 2 give 40,
                // so 4.0 per frame, or 2.0 per sub-step when there are 2. The maximum speed below
                // takes no clone step.
                run.m_dSpeed = (m->m_nSpeedStep * k + m->m_nSpeed) * 0.1 / dn;
                if (m->m_bAccel) run.m_dSpeed2 = m->m_nMaxSpeed * 0.1 / dn;
                run.m_nMoveDir = m->m_nDirCode;
            }
            // Comes after the general values because some kinds overwrite the duration, the speed
            // or the direction just set.
            RunSetupHook(run, c, *this, k);
        }
        if (rebuild) r.m_bKeyLatched = f.m_bKeyLevel ? 0 : 1;
    }
    if (rebuild) IsCrushedX();
    for (int b = 0; b < count; ++b) BuildAnimeCues(m_vFlowRuns[start + b]);
    // Covers all runs, not just the new ones: an insertion can move older flows in memory and
    // shift their indices.
    RelinkFlowRuns();
    return count;
}

void ExpandLoops(CheckedVector<cCmdRecord>& commands) {
    bool hasLoop = false;
    for (const cCmdRecord& c : commands) hasLoop = hasLoop || IsLoopCommand(c);
    if (!hasLoop) return;
    bool bounded = false;
    // The order lists source indices with repeats; 0, 1, 0, 1 would yield four records, two copies
    // each of the first two. If the limit cut it short, the shortened order is logged and still
    // used.
    const std::vector<int> order = ExpandedLoopOrder(commands, &bounded);
    if (bounded) ReportLog("フローのループを %d コマンドで打ち切りました", FLOW_COMMANDS_MAX);
    // Records are copied once, at the end.
    CheckedVector<cCmdRecord> expanded;
    expanded.reserve(order.size());
    for (int i : order) expanded.push_back(commands[i]);
    commands = std::move(expanded);
}

// Relies on m_Def.m_vFlow having a flow for every run, and each flow a command for every command
// run.
void cChara::RelinkFlowRuns() {
    for (int i = 0; i < static_cast<int>(m_vFlowRuns.size()); ++i) {
        cFlowRun& r = m_vFlowRuns[i];
        cFlow& f = m_Def.m_vFlow[i];
        r.m_nIndex = i;
        r.m_pFlow = &f;
        r.m_vKeyConds.clear();
        for (cKeyCond& kc : f.m_vKeyCond) r.m_vKeyConds.push_back(&kc);
        for (int j = 0; j < static_cast<int>(r.m_vCmdRuns.size()); ++j) r.m_vCmdRuns[j].m_pCmd = &f.m_vCmd[j];
    }
}

void cChara::RemoveFlow(int index) {
    cFlowRun& r = m_vFlowRuns[index];
    r.Stop(this);
    RemoveAnimes(r.m_nRunId);
    // Saved now because the erase below destroys or overwrites what r refers to. Stopping the run
    // and removing its animations also need the run in place, so they come first.
    const int at = r.m_nIndex;
    CheckedVector<cFlow>& list = m_Def.m_vFlow;
    if (at >= 0 && at < static_cast<int>(list.size())) list.erase(list.begin() + at);
    if (at >= 0 && at < static_cast<int>(m_vFlowRuns.size())) m_vFlowRuns.erase(m_vFlowRuns.begin() + at);
    RelinkFlowRuns();
}

int cChara::ChangeFlow(uint8_t id) {
    if (id == 0) {
        // Every run is stopped while its flow still exists; only then are both lists emptied. The
        // animation list is cleared whole, including entries started outside a flow.
        for (cFlowRun& r : m_vFlowRuns) r.Stop(this);
        m_vFlowRuns.clear();
        m_Def.m_vFlow.clear();
        m_lstAnimes.clear();
        return 0;
    }
    for (int i = 0; i < static_cast<int>(m_vFlowRuns.size());) {
        const cFlow* f = m_vFlowRuns[i].m_pFlow;
        // RemoveFlow acts at once and moves later runs down, so i stays put after a removal. Flows
        // with id 0 are never matched here.
        if (f && f->m_nFlowId != 0 && f->m_nFlowId == id) RemoveFlow(i);
        else ++i;
    }
    return -1;
}

void cChara::CopyFlowRuns(const cChara& other) {
    m_vFlowRuns = other.m_vFlowRuns;
    RelinkFlowRuns();
}

void cChara::SetAnimeSet(int n, int force) {
    if (!force && n == m_Def.m_sAnimeSet) return;
    m_Def.m_sAnimeSet = static_cast<int16_t>(n);
    const cDbAnimeSet& set = g_Database.m_vAnimeSet[n];
    std::vector<std::vector<int>> tables;
    for (const cDbAnime& anime : set.m_vStateAnime) {
        std::vector<int>& t = tables.emplace_back();
        // Each frame becomes three ints in one flat table: cell 7 with time 2 is stored as 7, 12,
        // 1.
        for (const cAnimeFrame& frame : anime.m_vFrame) {
            t.insert(t.end(), {frame.m_nCell, frame.m_nTime * FRAMES_PER_TENTH, 1});
        }
        t.insert(t.end(), {ANIM_RESTART, 0, 1});
    }
    // Collected only after all tables are filled, since a growing table may move its data. The
    // pointers, ended by a null, are valid only until this function returns.
    std::vector<const int*> pointers;
    for (const std::vector<int>& t : tables) pointers.push_back(t.data());
    pointers.push_back(nullptr);
    m_Anim.Build(pointers.data());
}

// The same choice as the behaviour step's rest picture: the flying picture for a flying hero.
void cChara::SetStartPattern() { m_Anim.SetPattern(m_bFlying ? 2 : 0, 1); }

void cChara::OnScaleY(int nNew, int nOld, int bAnchor) {
    if (nNew == nOld) return;
    const int d = nNew - nOld;
    // With m_bGiantNoStop set, bAnchor is ignored and m_bScaleKeepsFeet decides instead. Going
    // from scale 1 to 2 with base box Y 8 and height 24 shifts Y by 8 - 24 = -16 in the first
    // case; the other case moves it up by one m_nBaseHeight.
    const bool keepPicture = g_SystemData.m_bGiantNoStop ? !g_SystemData.m_bScaleKeepsFeet : bAnchor != 0;
    if (keepPicture) m_dY += m_nBaseBoxY * d - m_nBaseBoxH * d;
    else m_dY -= m_nBaseHeight * d;
    AdjustY();
}

// Moves by the difference to the present centre, which keeps the fraction of m_dX: screen left
// 100, box width 20 and target 130 add 20, so 100.5 becomes 120.5. m_rcScreen must match the
// current position.
void cChara::SetCentreX(int x) {
    const int c = m_rcScreen[0] + (m_nBoxW >> 1);
    m_dX += x - c;
    AdjustX();
}

void cChara::SetCentreY(int y) {
    const int c = m_rcScreen[1] + (m_nBoxH >> 1);
    m_dY += y - c;
    AdjustY();
}

void cChara::SetCentre(int x, int y) {
    SetCentreX(x);
    SetCentreY(y);
}

void cChara::SnapCentre(int x, int y, cCmdRun& run) {
    SetCentre(x, y);
    run.m_dVelX = run.m_dVelY = 0;
}

// Only X moves, yet both velocity components are cleared, so the command adds no leftover motion
// on Y either.
void cChara::SnapCentreX(int x, cCmdRun& run) {
    SetCentreX(x);
    run.m_dVelX = run.m_dVelY = 0;
}

void cChara::SnapCentreY(int y, cCmdRun& run) {
    SetCentreY(y);
    run.m_dVelX = run.m_dVelY = 0;
}

// Overwrites slot 0 and the owner without withdrawing back-references from earlier ones, so it
// fits a character whose links InitFromTemplate has just emptied. A hero that is also the owner
// gets two entries, under 0 and REF_OWNER.
void cChara::LinkOwner(cChara* owner) {
    cChara* hero = g_pScenePlay && !g_pScenePlay->m_Heroes.empty() ? &g_pScenePlay->m_Heroes.front() : nullptr;
    m_vTargets[0] = hero;
    if (hero) AddRef(hero->m_vRefs, CharaRef(this, 0));
    m_pOwner = owner;
    if (owner) AddRef(owner->m_vRefs, CharaRef(this, REF_OWNER));
}

cChara* FindCharaById(int id) {
    if (!g_pScenePlay) return nullptr;
    for (cHero& h : g_pScenePlay->m_Heroes) {
        if (h.m_nId == id) return &h;
    }
    for (const auto& c : g_pScenePlay->m_Charas) {
        if (c->m_nId == id) return c.get();
    }
    return nullptr;
}

void cChara::SetBodyBox(int bottom, int width, int height) {
    cHitBox& b = m_BodyBox;
    b.m_nWidth = b.m_nBaseWidth = width;
    b.m_nHeight = b.m_nBaseHeight = height;
    // Offsets count from the character's box, not from the cell. For a 64-dot cell, box X 16 and
    // width 20 give 32 - 16 - 10 = 6; with box Y 8 and height 40, a bottom box gets 64 - 8 - 40 =
    // 16 and a centred one 32 - 8 - 20 = 4.
    b.m_nOffsetX = b.m_nBaseOffsetX = CELL_DOTS / 2 - m_nBoxX - (width >> 1);
    b.m_nOffsetY = b.m_nBaseOffsetY = bottom ? CELL_DOTS - m_nBoxY - height : CELL_DOTS / 2 - m_nBoxY - (height >> 1);
}

void cChara::SetBlockPosition(int col, int row, int bAnchor) {
    const int scale = m_Def.m_cSize;
    // Position is first worked out for scale 1; KeepCentreX and OnScaleY then correct it from 1 to
    // the real scale.
    m_dX = (SCROLL_BORDER_CELLS + col) * BLOCK_DOTS + m_nBaseBoxX + 0.5;
    KeepCentreX(scale, 1);
    AdjustX();
    m_dY = (SCROLL_BORDER_CELLS + row) * BLOCK_DOTS + m_nBaseBoxY;
    OnScaleY(scale, 1, bAnchor);
    // Still needed after OnScaleY, which returns without adjusting when the scale is 1.
    AdjustY();
}

// Solves for the upward, hence negative, speed whose rise adds up to height when gravity is
// applied before each move. With g = 1 and height 10, the root is 9 and v = -5, so the steps rise
// 4 + 3 + 2 + 1 = 10. Gravity must be positive and 8 * height + g not negative.
double cChara::JumpSpeedForDots(double height) const {
    const double g = g_StageData.m_dGravityStep;
    double v = (-g - std::sqrt((8 * height + g) * g)) / 2;
    // Only the hero is damped: a gravity of 2 gives the factor 0.99 - 0.05 = 0.94, so the real
    // rise falls short of height.
    if (g_SystemData.m_bJumpDamping && m_nKind == KIND_HERO) v *= 0.99 - g_StageData.m_dGravity * 0.025;
    return v;
}

double cChara::JumpSpeedForHbl(int8_t height) const { return JumpSpeedForDots(height * 16); }

// Adds one frame's worth of sub-steps to the rise itself: speed -36 with g = 1 and 2 sub-steps
// gives 2 + 36 = 38.
int cChara::JumpApexSteps(double speed) const {
    return DoubleToInt(g_StageData.m_dSubSteps - speed / g_StageData.m_dGravityStep);
}

int cChara::JumpRiseTenths(int8_t height) const {
    const int n = g_StageData.m_nSubSteps;
    // Both divisions truncate, and the final 1 keeps the time from falling short: 38 sub-steps at
    // 2 per frame are 19 frames, 3 whole tenths, so 4, which lasts 48 sub-steps.
    return JumpApexSteps(JumpSpeedForHbl(height)) / n / FRAMES_PER_TENTH + 1;
}

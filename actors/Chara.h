// A character of the running stage: the hero or a stage character. It owns a full copy of its
// definition (whose fields are also its changeable statuses), its run-time flows, its target slots
// and the lists of what refers to it, HP and SP, the contact, impact, jump and riding state, its
// variables, invincibility, animations, character effect and hit boxes.
//
// Characters live in the play's list nodes and in the heroes vector and are never moved while
// anything points at them. The flow runs point into the character's own definition copy: a copy
// of a character relinks them (Assign), so a copy never points into its source.
#pragma once
#include <cstdint>
#include <list>
#include <utility>

#include "actors/CharaEffectInst.h"
#include "actors/FlowRun.h"
#include "actors/GameObject.h"
#include "actors/HitBox.h"
#include "base/Checked.h"
#include "records/CharaTemplate.h"
#include "records/PlayLimits.h"

class cChara;
struct DDSURFACEDATA;
class cEdMove;
class cInputState;
class cKeyCond;
class cMapCell;
class cPlacedObject;
class cShot;

// A character that points at this one and how: target slot 0-3, or 4 = this one is its owner.
using CharaRef = std::pair<cChara*, int32_t>;
// A shot that points at this character: 0 its target, 4 its owner.
using ShotRef = std::pair<cShot*, int32_t>;

constexpr int REF_OWNER = 4;

// The animated gauge after an HP or SP change.
struct cGauge {
    int32_t m_nTimer = 0;          // frames left
    int32_t m_nLength = 0;         // filled width
    double m_dChange = 0;          // gauge pixels still animating
    double m_dChangePerFrame = 0;
};

// One animation running on a character, newest first in its list.
struct cAnimeEntry {
    cAnimPattern m_Anim;
    int16_t m_nAnime = 0;
    int32_t m_bCue = 0;            // started by a flow's command cue
    int32_t m_nRunId = -1;         // the flow that started it; -1 outside a flow
    int16_t m_nSkip = 0;
    int16_t m_nShow = 0;
    int16_t m_nHold = 0;
    int32_t m_bHoldSwitch = 0;
    int32_t m_nRemaining = 0;      // frames
    int32_t m_nExtraHold = 0;
    int32_t m_bPaused = 0;
};

// An entry with the given values, no sequence yet and its counters at 0.
cAnimeEntry MakeAnimeEntry(int anime, int runId, int skip, int show, int hold, int holdSwitch);
// An empty shot definition registered at a data version, for the copies shots and swords keep.
cEdShot MakeShotDefCopy(uint32_t version);
int PairEquals(const CharaRef& a, const CharaRef& b);
int PairEquals(const ShotRef& a, const ShotRef& b);

class cChara : public cGameObject {
public:
    cChara();
    cChara(const cChara& other);
    cChara& operator=(const cChara& other);
    ~cChara() override;

    void OnScaleY(int nNew, int nOld, int bAnchor) override;
    void SetCentre(int x, int y) override;
    void SnapCentre(int x, int y, cCmdRun& run) override;
    void SetCentreX(int x) override;
    void SnapCentreX(int x, cCmdRun& run) override;
    void SetCentreY(int y) override;
    void SnapCentreY(int y, cCmdRun& run) override;

    // Virtual operations added by characters, in their fixed order.
    virtual void Assign(const cChara& other);
    virtual cPlacedObject* GetDropItem() { return nullptr; }
    virtual int AdjustX() { return 0; }
    virtual int AdjustY() { return 0; }
    // Movement along an axis with its result code (4: remove silently; y: 7 killed, 8 removed).
    virtual int MoveX() { return 0; }
    virtual int MoveY() { return 0; }
    // Behaviour of one sub-step; non-zero when the character died during it.
    virtual int Act(int) { return 0; }
    virtual void Jump(cCmdRun&) {}

    // Set-up from a definition (none keeps the current copy); the flows are built afterwards.
    void InitFromTemplate(const cCharaTemplate* def, double originX, double originY, int16_t clone,
                          cChara* unused = nullptr);
    // Expands the loops of flows, then places their runs: rebuild 0 replaces every run (flows must be
    // the definition copy's own list); rebuild 1 inserts the flows before index, or appends them when
    // index is -1 or outside the list. The number of flows given.
    int BuildFlows(CheckedVector<cFlow>& flows, int rebuild, int index);
    void RemoveFlow(int index);
    // 0 after removing every flow (id 0), else -1 after removing the flows with that id.
    int ChangeFlow(uint8_t id);
    void CopyFlowRuns(const cChara& other);
    // Points every run at its flow and commands in the definition copy, by position.
    void RelinkFlowRuns();
    // The cues that let the commands' animations lead into them.
    void BuildAnimeCues(cFlowRun& run);
    // Builds the character's own patterns from animation set n of the database: one per state
    // animation, every frame {cell, time x 6, held}, ended by a held restart.
    void SetAnimeSet(int n, int force);
    // The base cell plus each offset of the animation set whose state flag is set.
    int GetCell();
    // Steps the running animations (copies of AnimeTable patterns); one that yields the end code is
    // removed. Returns the cell to show.
    int UpdateAnimes(int pause);
    // The anime entries a flow started (by its run id): removed, paused (stopped), or running again.
    void RemoveAnimes(int runId);
    void StopAnimes(int runId);
    void ResumeAnimes(int runId);
    // Every entry of that anime number.
    void RemoveAnimeEntries(int anime);
    // Target slot 1 = the first hero; the owner as given; both told of the link.
    void LinkOwner(cChara* owner);
    void SetBodyBox(int bottom, int width, int height);
    void SetBlockPosition(int col, int row, int bAnchor);
    double JumpSpeedForDots(double height) const;
    double JumpSpeedForHbl(int8_t height) const;
    int JumpApexSteps(double speed) const;
    int JumpRiseTenths(int8_t height) const;

    // Flows and their triggers.
    void FireTrigger(int trigger);
    // Tries the flows of that trigger; other is what caused it (or null), id >= 1 picks flows by id.
    void FireTriggerWith(int trigger, cChara* other, int id);
    // 1 when the flow's key sequence is satisfied now (in edge mode once per press).
    int CheckFlowKeyCond(cFlowRun& run);
    // Starts the command animations of the running flows that are due in this step; each entry
    // starts with its skipped frames already behind it.
    void StartFlowAnimes();
    // Runs the executor of the command's kind.
    int ExecCommand(cCmdRun& run);
    // The first of the ten direction logs whose newest run is pressed; 0 when none.
    static int InputSlotIndex(const cInputState& input);
    // Puts other into the character's target slot (clearWhenNone: also when other is null),
    // keeping the back-references of the old and the new target paired with the slot.
    static void SetTargetSlot(cChara* chara, int slot, cChara* other, int clearWhenNone);
    // The controller whose direction a flow remembers when it starts.
    const cInputState& Controller() const;

    // Movement commands: the pieces their executors share.
    int CalcMoveAngle(const cEdMove& m) const;
    void CalcTargetOffset(const cEdMove& m, int* x, int* y) const;
    // A direction code made absolute: forward, backward and the facing-relative codes resolved by
    // the facing, the pressed direction by the running flow's start.
    int ResolveMoveDir(int code) const;
    void DirVelocity(int code, double s, double* vx, double* vy, int* facingReq) const;
    void DirAngleVelocity(int code, int angle, double s, double* vx, double* vy, int* facingReq) const;
    void TargetVelocity(cCmdRun& run, const cEdMove& m, double s);
    void GroundTurnStep(cCmdRun& run, double* vx, double* vy, int* facingReq);
    void AimAtChara(cCmdRun& run, const cEdMove& m, cChara* target);
    void AvoidOffscreen(cCmdRun& run, double* vx, double* vy);
    void ApplyMoveVelocity(double vx, double vy, int facingReq, cCmdRun& run, const cEdMove& m, int force);

    // 1 when the death itself ended the stage.
    int Die();
    void ResetFlowTriggerFlags();
    // Takes every reference to and from the character out of the stage.
    void UnlinkAll();

    // Contacts with blocks, block characters and the screen edge; they live for one sub-step.
    void ClearContacts();
    void SetContactLeft(const cGameObject& other);
    void SetContactRight(const cGameObject& other);
    void SetContactTop(const cGameObject& other);
    void SetContactBottom(const cGameObject& other);
    int IsCrushedX() const;
    int IsCrushedY() const;
    void SavePrevRect();
    void RestorePrevRect();
    void ApplyGravity();
    // 1 when the cell under the feet hits the character or it rides.
    int IsOnGround();
    void LandOnBlock();
    void HitCeiling();
    void StopRiding(int pushedAside);

    // HP and SP; ChangeHp gives 1 when HP reached 0.
    int ChangeHp(int32_t delta, int forced, int notice);
    void ChangeSp(int32_t delta, int notice);
    // The gauge notice of a change made elsewhere (code texts write HP and SP directly).
    void ShowHpChange(int32_t delta);
    void ShowSpChange(int32_t delta);
    int32_t CalcDamage(int32_t power) const;
    int CalcImpact(int8_t impact) const;
    // Knock-back of impact (hbl) along (dx, dy); applied gets the impact after resistance.
    void ApplyImpact(int8_t impact, double dx, double dy, int* applied);
    void ImpactFromChara(const cChara& attacker, int* applied);
    void ImpactFromShot(const cShot& shot, int* applied);
    void ApplyImpactY();
    void ClearImpactY();
    void DecayImpactX();
    void DecayImpactY();

    void StartInvincibility();
    void StartInvincibilityFrom(int32_t attacker);
    void TickInvincibility();
    int IsInvincible() const { return m_nInvincibleSteps > 0; }
    int IsInvincibleTo(int32_t attacker) const;
    // Both give 1 when HP reached 0; dealt and applied are what the hit did.
    int TakeCharaDamage(cChara& attacker, int32_t* dealt, int* applied);
    int TakeShotDamage(cShot& shot, int32_t* dealt, int* applied);
    void FireCharaHitTriggers(cChara& attacker, int32_t dealt, int applied);
    void FireShotHitTriggers(cShot& shot, int32_t dealt, int applied);

    // Conditions of a condition list that read the character.
    int EvalDistanceCond(const cCond& cond);
    int EvalCondRecord(const cCond& cond);
    int EvalStateCond(const cCond& cond);
    // The pickup notice of a taken item above the character: its graphic kind, number and column.
    void ShowPickupText(int kind, int16_t graphic, int16_t column);
    // The stage-start picture: pattern 2 for a character whose definition asks for it, else 0.
    void SetStartPattern();
    // The main drawing of a living character; paused: the animations hold.
    void Draw(DDSURFACEDATA* target, int paused);
    // Drawing of a dying character through its death effect; 1 when its display has ended.
    int DrawCharaEffect(DDSURFACEDATA* target, int paused);
    // The character effect stepped without drawing; 1 when it ended.
    int StepCharaEffect(int paused);
    // The gauges shown after a change of HP or SP; a draw that does not count (bCount 0) leaves
    // their time and their shrinking change where they are.
    void DrawHpGauge(DDSURFACEDATA* target, int bCount = 1);
    void DrawSpGauge(DDSURFACEDATA* target, int bCount = 1);
    // A key condition against the keys held at this moment.
    static bool EvalKeyCondNow(const cInputState& input, const cKeyCond& cond);
    int IsBlockChara() const { return m_Def.m_cBlockChara; }

    CheckedVector<cChara*> m_vTargets;
    cChara* m_pOwner = nullptr;
    CheckedVector<CharaRef> m_vRefs;
    CheckedVector<ShotRef> m_vShotRefs;
    int32_t m_bReportToOwner = 0;
    int8_t m_cReportNo = 0;
    cCharaTemplate m_Def;
    int32_t m_nNextRunId = 0;
    CheckedVector<cFlowRun> m_vFlowRuns;
    CheckedVector<uint8_t> m_vGroupBusy;
    CheckedVector<uint8_t> m_vGroupEnded;
    CheckedVector<uint8_t> m_vGroupStartedThisFrame;
    int32_t m_bGroupEnded = 0;
    int32_t m_bFlowRemoval = 0;
    double m_dOriginX = 0, m_dOriginY = 0;
    int32_t m_bAnimeRequest = 0, m_nAnimeRequest = 0, m_nAnimePriority = 0;
    double m_dImpactX = 0, m_dImpactY = 0;
    int32_t m_bImpacted = 0;
    double m_dImpactYApplied = 0;
    int32_t m_bNoGravity = 0;
    int32_t m_nWallSide = -1;      // -1 none, 0 left, 1 right
    int32_t m_bFalling = 0;
    int32_t m_bJumpState = 0, m_bJumpRise = 0;
    int32_t m_bJumpCommand = 0;
    int32_t m_nAirSteps = 0;
    cMapCell* m_pFootBlock = nullptr;
    cMapCell* m_pLandBlock = nullptr;
    cMapCell* m_pPrevLandBlock = nullptr;
    int32_t m_nStopSteps = 0;
    int32_t m_bFixScreenX = 0, m_bFixScreenY = 0, m_nFixScreenX = 0, m_nFixScreenY = 0;
    int32_t m_bDead = 0;
    int32_t m_nDeathFrame = 0;
    int32_t m_bContactLeft = 0, m_bContactRight = 0, m_bContactTop = 0, m_bContactBottom = 0;
    double m_dPushLeft = 0, m_dPushRight = 0, m_dPushTop = 0, m_dPushBottom = 0;
    int32_t m_bPushedAside = 0, m_bRiding = 0, m_nRideId = 0;
    double m_dRideX = 0, m_dRideY = 0, m_dRideRight = 0, m_dRideBottom = 0;
    double m_dPrevX = 0, m_dPrevY = 0, m_dPrevRight = 0, m_dPrevBottom = 0;
    int32_t m_nHp = 0;
    cGauge m_HpGauge;
    int32_t m_nSp = 0;
    cGauge m_SpGauge;
    CheckedVector<int32_t> m_vVars;
    int32_t m_nInvincibleSteps = 0;
    std::list<std::pair<int32_t, int32_t>> m_lstInvincibleTo;   // (attacker id, sub-steps)
    CheckedList<cAnimeEntry> m_lstAnimes;
    cCharaEffectInst m_EffectInst;
    // Arranges queued by item commands for the next item command run on this character.
    ArrangeList m_lstArranges;
    int32_t m_nBaseCell = 0;       // the cell UpdateAnimes chose last
    int32_t m_bDrawEnded = 0;      // its death display ended in a frozen draw: removed by the next one
    int32_t m_bKillRequest = 0;
    uint8_t m_bCondPassed = 0;     // the appear conditions passed once (for a list that passes once)
    int32_t m_nSightDots = 0;
    int32_t m_bHidden = 0;
    cHitBox m_BodyBox;
    cHitBox m_ShotBox;
};

// A status condition (kind 4) evaluated for chara; flowVars is the running flow's A/B pair or null.
int EvalStatusCond(const cCond& cond, cChara* chara, int32_t* flowVars);

// The first hero with that id, else the first stage character with it, else null.
cChara* FindCharaById(int id);
int SightToDots(int8_t sight);
double ToAccelPerSubStep(int16_t value);
// Removes every loop command of the list, repeating the blocks they name.
void ExpandLoops(CheckedVector<cCmdRecord>& commands);

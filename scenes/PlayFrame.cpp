// One play frame: input, time, the physics sub-steps of every actor in their fixed order, hits and
// pickups, then the draw. Every operation of a sub-step reports go on, stage end or hero death,
// and the frame stops at the first report.
#include <iterator>

#include "app/App.h"
#include "app/AppWindow.h"
#include "app/Input.h"
#include "app/SceneManager.h"
#include "base/Helpers.h"
#include "platform/WindowQueue.h"
#include "records/StageData.h"
#include "scenes/Ranking.h"
#include "scenes/Replay.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SaveData.h"
#include "sysdata/SystemData.h"

namespace {

// Indices into g_StageData.m_ScreenOut: RemoveOutOfArea uses the first three, ShotPass the last
// two. They must match the order of that array.
constexpr int SCREEN_OUT_CHARA = 0, SCREEN_OUT_BLOCK_CHARA = 1, SCREEN_OUT_ITEM = 2, SCREEN_OUT_HERO_SHOT = 3,
              SCREEN_OUT_SHOT = 4;
// Results of MoveX and MoveY that CharaPass acts on. HeroPass looks only for MOVE_Y_KILLED, so the
// remove results never take the hero off the stage.
constexpr int MOVE_X_REMOVE = 4;
constexpr int MOVE_Y_KILLED = 7, MOVE_Y_REMOVE = 8;

constexpr int SHOT_PREFETCH_AHEAD = 8;

// The cache lines a sub-step reads of every shot, by a member of each; fetching the whole shot would
// spend the memory bandwidth the walk is bound by on lines it never reads. The first three it also
// writes, so they are fetched ready for writing.
void PrefetchShot(const cShot* s) {
    __builtin_prefetch(&s->m_dX, 1);
    __builtin_prefetch(&s->m_nLeftCol, 1);
    __builtin_prefetch(&s->m_dHitLeft, 1);
    __builtin_prefetch(&s->m_nHitOffsetX);
    __builtin_prefetch(&s->m_Def.m_nMoveKind);
}

// A missing hero counts as dead, so code behind a false result may use Hero() without a null test.
bool HeroDead(cScenePlay& play) {
    cHero* hero = play.Hero();
    return !hero || hero->m_bDead;
}

}  // namespace

// Null while m_Heroes is empty. HeroPass and HeroDeath dereference the result untested and rely on
// their callers having checked HeroDead first.
cHero* cScenePlay::Hero() { return m_Heroes.empty() ? nullptr : &m_Heroes.front(); }

// Drops the character from the side and layer lists before erasing its node, so neither keeps a
// pointer to it. The node is invalid afterwards: a loop must go on from the returned iterator.
CharaList::iterator cScenePlay::RemoveStageChara(CharaList::iterator node) {
    cStageChara* chara = node->get();
    chara->UnlinkAll();
    // A status change may have moved the character to another layer or side after it was listed:
    // look for it everywhere, and tolerate a list that does not hold it.
    for (auto& side : m_SideCharas) side.remove(chara);
    for (auto& layer : m_ZLayers) layer.remove(chara);
    return m_Charas.erase(node);
}

// Takes ownership of the shot and files it in m_Shots and in one side list. A side outside 0 to
// PLAY_SIDES - 1 is reported and filed under side 0.
void cScenePlay::AddShotToStage(std::unique_ptr<cShot> shot) {
    // Taken before the move below, which leaves the unique_ptr empty.
    cShot* p = shot.get();
    int side = p->m_nSide;
    if (side < 0 || side >= PLAY_SIDES) {
        ReportBadIndex('V', side, PLAY_SIDES, static_cast<int>(sizeof(m_SideShots[0])));
        side = 0;
    }
    m_Shots.push_back(std::move(shot));
    // The shot keeps its places in both lists, so that leaving them needs no search.
    p->m_Places.m_itShot = std::prev(m_Shots.end());
    // Stores the side actually used, not m_nSide, so that RemoveFromDrawLayer erases from the list
    // that holds m_itSide.
    p->m_Places.m_nSide = side;
    p->m_Places.m_itSide = m_SideShots[side].insert(m_SideShots[side].end(), p);
}

// Takes the shot off the stage altogether: first its side list entry, through the saved iterator,
// then its node in m_Shots. Returns the node after it for the walk in ShotPass.
ShotList::iterator cScenePlay::RemoveFromDrawLayer(ShotList::iterator node) {
    cShot* shot = node->get();
    cShotPlaces& places = shot->m_Places;
    if (places.m_nSide >= 0 && places.m_nSide < PLAY_SIDES) {
        m_SideShots[places.m_nSide].erase(places.m_itSide);
        // The erase has made m_itSide invalid; -1 fails the range test above, so it cannot be used
        // again.
        places.m_nSide = -1;
    }
    return m_Shots.erase(node);
}

// The side lists are emptied first, which invalidates each shot's m_itSide, so the shots are
// cleared directly and not through RemoveFromDrawLayer. Characters go one at a time because each
// needs its UnlinkAll.
void cScenePlay::ClearLists() {
    for (auto& side : m_SideCharas) side.clear();
    for (auto& side : m_SideShots) side.clear();
    for (auto& layer : m_ZLayers) layer.clear();
    m_Shots.clear();
    while (!m_Charas.empty()) RemoveStageChara(m_Charas.begin());
    m_Placed.clear();
}

// Runs one frame in the play phase. Every early return skips the draw at the end, and those before
// the frame counter also leave the frame uncounted.
void cScenePlay::PhasePlay() {
    if (m_bCloseRequested) {
        platform::PostWindowMessage(WM_CLOSE, 0, 0);
        return;
    }
    if (CheckPauseKey()) {
        m_nPhaseStep = 0;
        m_nPhase = PLAY_PHASE_PAUSE;
        return;
    }
    if (HandleReplayHotKeys()) return;
    ++m_nFrameCount;

    cInputState& pad = InputStates[0];
    // In playback the live directions and buttons are wiped before the replay fills the pad, so
    // the player's own input cannot mix with the recording.
    if (IsReplayPlayback()) {
        pad.ResetDirection();
        pad.ClearButtons();
        // A nonzero result means the replay has no frame to play: the replay list is stepped and a
        // stage set up, and the phase changes only if that setup succeeds.
        if (g_CurReplay.PlayFrame(pad)) {
            StepReplayList(0, 0);
            if (SetupStage(1, 1)) m_nPhase = PLAY_PHASE_READY;
            return;
        }
        pad.m_nDirectionCode = DirectionCode(pad.m_wDirection);
        pad.RecordHistory();
        pad.LogEdges();
    } else {
        // While m_bHoldButtons is set, buttons read as zero until a frame arrives with none
        // pressed. A button held for five frames is ignored for all five, the release clears the
        // flag, and the next press counts. This comes before RecordFrame, so the replay stores the
        // masked buttons.
        if (pad.m_wButtons == 0) m_bHoldButtons = 0;
        else if (m_bHoldButtons) pad.m_wButtons = 0;
        // The code by the rule its playback uses, whatever source gave the words.
        pad.m_nDirectionCode = DirectionCode(pad.m_wDirection);
        pad.RecordHistory();
        pad.LogEdges();
        if (g_SystemData.m_bReplayOn) g_CurReplay.RecordFrame(pad);
    }

    CountPlayTime(*this);
    // Running out of time kills the hero before any sub-step. A nonzero Die ends the stage at
    // once; either way this frame neither moves nor draws anything.
    if (CountdownTime(-1) && !HeroDead(*this)) {
        PlaySe(SE_HERO_DIES);
        if (Hero()->Die()) {
            BeginStageEnd();
            m_nPhase = PLAY_PHASE_STAGE_END;
        }
        return;
    }

    // Cleared once per frame, not per sub-step, so a flag set in the first sub-step is still there
    // for the later ones.
    if (cHero* hero = Hero()) {
        hero->ResetFlowTriggerFlags();
        hero->m_bFixScreenX = hero->m_bFixScreenY = 0;
    }
    for (auto& chara : m_Charas) {
        if (!chara->m_bDead) chara->ResetFlowTriggerFlags();
        chara->m_bFixScreenX = chara->m_bFixScreenY = 0;
    }

    // With 2 sub-steps k runs 1, 2, and work tied to k == 1 is done once per frame. Any result but
    // go on leaves before DrawFrame.
    const int n = g_StageData.m_nSubSteps;
    for (int k = 1; k <= n; ++k) {
        if (RunSubStep(k) != STEP_GO_ON) return;
    }
    DrawFrame(0);
    // DrawHeroOrDeath sets this during the draw above when the death display ends. It is cleared
    // first so that one request is handled once.
    if (m_bMissPending) {
        m_bMissPending = 0;
        MissOrGameOver();
    }
}

// Block characters move first, then the hero, then the other characters, then shots, so the hero
// meets block characters where they now stand. The hero is tested again before each stage because
// the one before may have killed him; shots move on even when he is dead.
int cScenePlay::RunSubStep(int k) {
    m_nSubStepIndex = k;
    ++m_nSubStepCount;
    ResetSubStep();

    if (!HeroDead(*this)) {
        for (auto it = m_Charas.begin(); it != m_Charas.end();) {
            cStageChara& c = **it;
            // The order of the tests matters: dead and unlimited characters never reach the
            // decrement. A life of 2 counts 1, 0, -1 and the character goes in the third sub-step.
            if (c.m_bDead || c.m_nLife == LIFE_UNLIMITED || --c.m_nLife >= 0) {
                ++it;
                continue;
            }
            it = RemoveStageChara(it);
        }
        for (auto it = m_Placed.begin(); it != m_Placed.end();) {
            cPlacedObject& o = **it;
            if (o.m_nLife == LIFE_UNLIMITED || --o.m_nLife >= 0) ++it;
            else it = m_Placed.erase(it);
        }
    }
    for (auto& chara : m_Charas) {
        chara->TickInvincibility();
        chara->ClearContacts();
        // Saved before anything moves in this sub-step.
        chara->SavePrevRect();
        if (!g_SystemData.m_bNoScreenRectUpdate) chara->UpdateScreenRect();
    }
    if (cHero* hero = Hero()) {
        hero->TickInvincibility();
        hero->ClearContacts();
        hero->SavePrevRect();
        hero->SavePrevFacing();
        hero->SavePrevFootState();
    }
    m_ScrollX.Step();
    m_ScrollY.Step();

    if (!HeroDead(*this)) {
        if (const int r = CharaPass(true)) return r;
    }
    if (!HeroDead(*this)) {
        if (const int r = HeroPass()) {
            // HeroPass only reports a death; the hero dies here. It has already begun a stage end
            // itself, so passing its result to EndOfStep would tally the score twice.
            if (r == STEP_HERO_DEATH) HeroDeath();
            return r;
        }
    }
    if (!HeroDead(*this)) {
        if (const int r = CharaPass(false)) return r;
    }
    ShotPass(k);
    if (k == 1 && !HeroDead(*this)) RemoveOutOfArea();
    if (!HeroDead(*this)) {
        if (const int r = EndOfStep(RunFloorItem(Hero()))) return r;
        if (const int r = EndOfStep(ProcessHits())) return r;
        if (!HeroDead(*this)) {
            if (const int r = EndOfStep(TouchItems())) return r;
        }
    }
    // Must be zero, since callers here test step results as plain true or false.
    return STEP_GO_ON;
}

// Carries out the stage end or hero death that a result asks for, then hands the result back
// unchanged so the caller can stop the frame.
int cScenePlay::EndOfStep(int result) {
    if (result == STEP_STAGE_END) {
        BeginStageEnd();
        m_nPhase = PLAY_PHASE_STAGE_END;
    } else if (result == STEP_HERO_DEATH) {
        HeroDeath();
    }
    return result;
}

// If Die returns zero the phase stays as it is, and the miss follows later, when drawing finds the
// death display finished.
void cScenePlay::HeroDeath() {
    PlaySe(SE_HERO_DIES);
    if (Hero()->Die()) {
        BeginStageEnd();
        m_nPhase = PLAY_PHASE_STAGE_END;
    }
}

// Called twice per sub-step: true moves the block characters, false all others. Dead, absent and
// sleeping characters are passed over.
int cScenePlay::CharaPass(bool blockCharas) {
    for (auto it = m_Charas.begin(); it != m_Charas.end();) {
        cStageChara& c = **it;
        if (c.IsBlockChara() != (blockCharas ? 1 : 0) || c.m_bDead || !c.m_bPresent || !c.m_bAwake) {
            ++it;
            continue;
        }
        // Made to vanish since its last pass, by an item or by another character: it leaves now,
        // whether or not a flow step of its own would notice.
        if (c.m_bKillRequest) {
            it = RemoveStageChara(it);
            continue;
        }
        c.FireTrigger(TRIGGER_ALWAYS);
        if (c.Act(0)) {
            // A kill request raised during its own Act removes the character without DefeatChara;
            // a block character goes through DefeatChara instead.
            if (!blockCharas && c.m_bKillRequest) {
                it = RemoveStageChara(it);
                continue;
            }
            const int r = DefeatChara(&c);
            // A kept character stays listed with its death sound, and DrawZLayers removes it when
            // its display ends. Otherwise it vanishes here silently.
            if (!g_SystemData.m_bKeepDefeated || r == STEP_STAGE_END) {
                it = RemoveStageChara(it);
            } else {
                PlaySe(SE_CHARA_DIES);
                ++it;
            }
            if (r) return r;
            continue;
        }
        if (m_bCheckHp && ResolveDefeats() == STEP_STAGE_END) return STEP_STAGE_END;
        if (!blockCharas && c.m_bRiding) FollowRiddenChara(&c);
        // Both are collected over all the moves and judged afterwards; killed wins when both are
        // set.
        bool killed = false, remove = false;
        if (c.MoveX() == MOVE_X_REMOVE) remove = true;
        // STEP_HERO_DEATH from a collision call means that the character passed in dies, here a
        // stage character and not the hero.
        if (CollideBlocksX(&c) == STEP_HERO_DEATH) killed = true;
        c.ApplyGravity();
        const int y = c.MoveY();
        if (y == MOVE_Y_KILLED) killed = true;
        else if (y == MOVE_Y_REMOVE) remove = true;
        if (CollideBlocksY(&c) == STEP_HERO_DEATH) killed = true;
        if (!blockCharas) {
            if (CollideBlockCharas(&c) == STEP_HERO_DEATH) killed = true;
            CollideBlocksXAgain(&c);
            CollideBlocksYAgain(&c);
            if (IsCrushed(c)) killed = true;
        }
        if (killed) {
            PlaySe(SE_CHARA_DIES);
            const int r = DefeatChara(&c);
            if (r == STEP_STAGE_END) {
                RemoveStageChara(it);
                return r;
            }
            if (r == STEP_HERO_DEATH) return r;
            // The defeated character stays in the list whatever m_bKeepDefeated says, unlike after
            // Act.
            ++it;
        } else if (remove) {
            it = RemoveStageChara(it);
        } else {
            c.DecayImpactX();
            c.DecayImpactY();
            ++it;
        }
    }
    return STEP_GO_ON;
}

// Simple contact needs touches on opposite sides: left with right crushes, left with top does not.
// Otherwise each axis has its own test.
bool cScenePlay::IsCrushed(const cChara& c) const {
    if (!g_SystemData.m_bSimpleContact) return c.IsCrushedX() || c.IsCrushedY();
    return (c.m_bContactLeft && c.m_bContactRight) || (c.m_bContactTop && c.m_bContactBottom);
}

int cScenePlay::HeroPass() {
    cHero& h = *Hero();
    // Read before the behaviour step counts the timer down: a change made in this step holds the
    // hero from the next pass on, for two passes, and puts back the rectangle it had at the change.
    const bool held = h.HoldIfStopped() != 0;
    h.FireTrigger(TRIGGER_ALWAYS);
    if (h.Act(0)) return STEP_HERO_DEATH;
    // Request 1 ends the stage and 2 kills the hero, both before he moves.
    if (m_nStageEndRequest == 1) {
        BeginStageEnd();
        m_nPhase = PLAY_PHASE_STAGE_END;
        return STEP_STAGE_END;
    }
    if (m_nStageEndRequest == 2) return STEP_HERO_DEATH;
    if (m_bCheckHp && ResolveDefeats() == STEP_STAGE_END) return STEP_STAGE_END;
    if (const int r = ApplyFloorEffect(&h)) {
        if (r == STEP_STAGE_END) {
            BeginStageEnd();
            m_nPhase = PLAY_PHASE_STAGE_END;
        }
        return r;
    }
    // A held hero has still acted and taken the floor's effect, but skips movement and collisions;
    // only his impacts decay.
    if (held) {
        h.DecayImpactX();
        h.DecayImpactY();
        return STEP_GO_ON;
    }
    if (h.m_bRiding) FollowRiddenChara(&h);
    h.MoveX();
    KeepInScreenX(&h);
    if (CollideBlocksX(&h) == STEP_HERO_DEATH) return STEP_HERO_DEATH;
    KeepInScreenX(&h);
    h.ApplyGravity();
    if (h.MoveY() == MOVE_Y_KILLED) return STEP_HERO_DEATH;
    if (KeepInScreenY(&h) == STEP_HERO_DEATH) return STEP_HERO_DEATH;
    if (CollideBlocksY(&h) == STEP_HERO_DEATH) return STEP_HERO_DEATH;
    if (KeepInScreenY(&h) == STEP_HERO_DEATH) return STEP_HERO_DEATH;
    // Judged before block characters add their contacts. Unless HoldIfStopped rescues him, he dies
    // at the rectangle saved when the sub-step began.
    if ((h.m_bContactLeft && h.m_bContactRight) || (h.m_bContactTop && h.m_bContactBottom)) {
        if (!h.HoldIfStopped()) {
            h.RestorePrevRect();
            return STEP_HERO_DEATH;
        }
    }
    // A hero already dead is not reported again, which would run Die a second time.
    if (CollideBlockCharas(&h) == STEP_HERO_DEATH && !h.m_bDead && !h.HoldIfStopped()) return STEP_HERO_DEATH;
    if (h.m_bContactLeft || h.m_bContactRight) {
        if (CollideBlocksXAgain(&h) == STEP_HERO_DEATH && !h.m_bDead) {
            // Unlike the other squeeze tests, a rescue here still ends the frame.
            return h.HoldIfStopped() ? STEP_FRAME_ENDS : STEP_HERO_DEATH;
        }
    }
    if (h.m_bContactTop || h.m_bContactBottom) {
        if (CollideBlocksYAgain(&h) == STEP_HERO_DEATH && !h.m_bDead && !h.HoldIfStopped()) return STEP_HERO_DEATH;
    }
    if (IsCrushed(h) && !h.HoldIfStopped()) {
        h.RestorePrevRect();
        return STEP_HERO_DEATH;
    }
    h.DecayImpactX();
    h.DecayImpactY();
    return STEP_GO_ON;
}

void cScenePlay::ShotPass(int k) {
    // Thousands of shots lie far apart in memory: those a few places ahead are fetched while this one
    // moves.
    auto ahead = m_Shots.begin();
    // With 20 shots, shot 8 is fetched while shot 0 moves, and fetching stops after shot 11. Both
    // iterators advance one node per turn, so the one ahead never points at a node being erased.
    for (int i = 0; i < SHOT_PREFETCH_AHEAD && ahead != m_Shots.end(); ++i) ++ahead;
    for (auto it = m_Shots.begin(); it != m_Shots.end();) {
        cShot& s = **it;
        if (ahead != m_Shots.end()) {
            PrefetchShot(ahead->get());
            ++ahead;
        }
        if (s.Update()) {
            it = RemoveFromDrawLayer(it);
            continue;
        }
        // The qualified name calls cGameObject's own version, whatever cShot may define.
        s.cGameObject::ApplyGravity();
        s.StepY();
        s.StepX();
        // Tested once per frame. No stage-wide switch applies as in RemoveOutOfArea; each shot
        // answers for itself, and its owner's kind picks the area.
        if (k == 1 && s.IsRemovableOutside()) {
            const bool byHero = s.m_nKind == KIND_HERO;
            const cScreenOutArea& area = g_StageData.m_ScreenOut[byHero ? SCREEN_OUT_HERO_SHOT : SCREEN_OUT_SHOT];
            if (s.IsOutOfActiveArea(area)) {
                it = RemoveFromDrawLayer(it);
                continue;
            }
        }
        if (s.HitsBlock()) {
            it = RemoveFromDrawLayer(it);
            continue;
        }
        ++it;
    }
}

void cScenePlay::RemoveOutOfArea() {
    for (auto it = m_Charas.begin(); it != m_Charas.end();) {
        cStageChara& c = **it;
        const bool block = c.IsBlockChara() != 0;
        const bool enabled = block ? m_bRemoveOutBlockChara : m_bRemoveOutChara;
        const cScreenOutArea& area = g_StageData.m_ScreenOut[block ? SCREEN_OUT_BLOCK_CHARA : SCREEN_OUT_CHARA];
        // Dead characters are left alone so that their death display can finish.
        if (enabled && !c.m_bDead && c.m_bPresent && c.IsOutOfActiveArea(area)) it = RemoveStageChara(it);
        else ++it;
    }
    if (!m_bRemoveOutItem) return;
    for (auto it = m_Placed.begin(); it != m_Placed.end();) {
        if ((*it)->IsOutOfActiveArea(g_StageData.m_ScreenOut[SCREEN_OUT_ITEM])) it = m_Placed.erase(it);
        else ++it;
    }
}

// Tallies the score, then finds the ranking places if the stage was started directly, or if
// rankings are kept and this was the last stage.
void cScenePlay::BeginStageEnd() {
    PlaySe(SE_STAGE_CLEAR);
    if (g_SaveData.m_bClearFlag) g_CurReplay.m_bCleared = 1;
    TallyScore();
    m_bRanked = 0;
    m_bRankQualified = 0;
    // Reset before the returns below, so places from an earlier stage end cannot remain; -1 means
    // no place.
    for (int i = 0; i < PLAY_RANK_LISTS; ++i) m_RankPos[i] = -1;
    const bool keeps = g_SceneManager.m_bRanking != 0;
    if (!(g_bStartStage || (keeps && IsLastStage(*this, g_SaveData.m_nNextStageIndex)))) return;
    const cSaveData& sd = g_SaveData;
    // The order fixes which value goes to which ranking list, as the same index picks the list
    // below. Read after TallyScore, so that its changes to the totals count.
    const int values[PLAY_RANK_LISTS] = {sd.m_nScore, sd.m_nTimeLeftTotal, sd.m_nClearTimeTotal, sd.m_nHpTotal,
                                         sd.m_nSpTotal};
    for (int i = 0; i < PLAY_RANK_LISTS; ++i) m_RankScore[i] = values[i];
    // A test play keeps its scores but gets no places.
    if (g_bTestPlay) return;
    const cRankConfig& config = g_SystemData.m_vRankConfigs[g_SceneManager.m_nPlayKind];
    for (int i = 0; i < PLAY_RANK_LISTS; ++i) {
        // A stage started directly ranks every list it has, whatever the play kind enables.
        if (!g_StageData.m_vRanking[i] || !(config.m_vLists[i] || g_bStartStage)) continue;
        m_RankPos[i] = FindRankPos(g_RankSet.m_vRankLists[i], m_RankScore[i]);
        if (m_RankPos[i] != -1) m_bRankQualified = 1;
    }
}

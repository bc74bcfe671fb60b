// The play-state hash that proves runs and replays reproduce, and the two environment seams of
// scripted runs: PLAYER_SEED (the seed of every stage setup outside replay playback) and
// PLAYER_STATE_HASH (a file with one line per play update).
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "app/Input.h"
#include "base/Random.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Keyboard.h"
#include "records/StageData.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SaveData.h"

namespace {

// Guards the seam variables below. PlaySeed, WriteStateHashLine and the two test setters take it;
// ReadSeams takes no lock itself and relies on its caller holding this one.
std::mutex g_seamMutex;
// Set by the first read of the environment or by either test setter. After that the environment is
// not consulted again, so it cannot overwrite what a test has set.
bool g_bSeamsRead = false;
// Kept apart from the seed so that 0 can be a chosen seed.
bool g_bSeedSet = false;
unsigned g_nSeed = 0;
// Empty means that no lines are written. It starts empty and is emptied again when the file cannot
// be opened.
std::string g_strHashPath;
// Opened by the first line written and then kept open from update to update;
// SetStateHashFileForTest closes it.
FILE* g_pHashFile = nullptr;

void ReadSeams() {
    if (g_bSeamsRead) return;
    g_bSeamsRead = true;
    // An unset variable and an empty one count the same: the seed then comes from the clock.
    if (const char* seed = std::getenv("PLAYER_SEED"); seed && *seed) {
        g_bSeedSet = true;
        // Base 10 only. Text without leading digits gives 0, and that still counts as a set seed.
        g_nSeed = static_cast<unsigned>(std::strtoul(seed, nullptr, 10));
    }
    if (const char* path = std::getenv("PLAYER_STATE_HASH"); path && *path) g_strHashPath = path;
}

// FNV-1a over the bytes of each value, in the order they are added.
class cHasher {
public:
    // Feeds the sizeof(T) bytes of the value in memory order, so changing a field's type changes
    // the hash even when its number stays the same. T must be trivially copyable. Padding inside a
    // struct would bring in bytes of no defined value, which is why callers add fields one at a
    // time. Doubles go in by their bits: 0.0 and -0.0 compare equal but hash differently.
    template <typename T>
    void Add(const T& v) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        // The XOR comes before the multiplication; the other order would be plain FNV-1. The
        // product wraps at 64 bits, which is well defined for unsigned values.
        for (unsigned char b : bytes) m_nHash = (m_nHash ^ b) * 0x100000001B3ull;
    }
    uint64_t Value() const { return m_nHash; }

private:
    // The 64-bit FNV offset basis, and so the value of a hasher to which nothing was added.
    uint64_t m_nHash = 0xCBF29CE484222325ull;
};

// Characters are hashed by id because an address can differ between two runs of the same play. A
// null pointer becomes -1.
int IdOf(const cChara* c) { return c ? c->m_nId : -1; }

void AddCharaEffect(cHasher& h, const cCharaEffectInst& e) {
    h.Add(e.m_nNumber);
    h.Add(e.m_nMode);
    h.Add(e.m_bLoop);
    h.Add(e.m_nDirection);
    h.Add(e.m_dValue);
    h.Add(e.m_dElapsed);
    h.Add(e.m_nPhase);
    h.Add(e.m_bVisible);
}

// Effects, pictures, the screen effect, the message windows and the characters' effects.
void AddVisuals(cHasher& h, const cScenePlay& play) {
    // The size goes in ahead of the elements so that neighbouring lists cannot run together:
    // without it {1, 2} followed by {3} would feed the same bytes as {1} followed by {2, 3}. The
    // cast fixes the width at four bytes, whatever size_t is on the platform. The other lists that
    // are counted here follow the same pattern.
    h.Add(static_cast<int32_t>(play.m_lstEffects.size()));
    for (const cEffectInst& e : play.m_lstEffects) {
        h.Add(e.m_nNumber);
        h.Add(e.m_dX);
        h.Add(e.m_dY);
        h.Add(e.m_Anim.CurrentFrame());
        h.Add(e.m_Anim.CurrentTicks());
        h.Add(e.m_bEnded);
    }
    h.Add(static_cast<int32_t>(play.m_lstPictures.size()));
    for (const cPictureInst& p : play.m_lstPictures) {
        h.Add(p.m_nNumber);
        h.Add(p.m_nX);
        h.Add(p.m_nY);
        h.Add(p.m_nStoredX);
        h.Add(p.m_nStoredY);
        h.Add(p.m_nDisplayTime);
        h.Add(p.m_bEnded);
    }
    const cScrEffectInst& s = play.m_ScrEffect;
    h.Add(s.m_nNumber);
    h.Add(s.m_nMode);
    h.Add(s.m_bLoop);
    h.Add(s.m_nDirection);
    h.Add(s.m_dValue);
    h.Add(s.m_dValue2);
    h.Add(s.m_nWork[0]);
    h.Add(s.m_nWork[1]);
    h.Add(s.m_dElapsed);
    h.Add(static_cast<int32_t>(play.m_MessageWindows.size()));
    for (const auto& w : play.m_MessageWindows) {
        h.Add(w->m_Args.m_nKind);
        h.Add(w->m_nScreenX);
        h.Add(w->m_nScreenY);
        h.Add(w->m_Args.m_nDisplayTime);
        h.Add(w->m_bEnded);
        h.Add(static_cast<int32_t>(w->m_strShown.size()));
        for (char c : w->m_strShown) h.Add(c);
    }
    for (const cHero& hero : play.m_Heroes) AddCharaEffect(h, hero.m_EffectInst);
    for (const auto& c : play.m_Charas) AddCharaEffect(h, c->m_EffectInst);
}

void AddFlows(cHasher& h, const cChara& c) {
    h.Add(static_cast<int32_t>(c.m_vFlowRuns.size()));
    for (const cFlowRun& r : c.m_vFlowRuns) {
        h.Add(r.m_bRunning);
        h.Add(r.m_bPaused);
        h.Add(r.m_bStoppedForever);
        h.Add(r.m_nCurCmd);
        h.Add(r.m_nStepCount);
        h.Add(r.m_nStartDir);
        h.Add(r.m_anFlowVar[0]);
        h.Add(r.m_anFlowVar[1]);
        h.Add(r.m_bKeyLatched);
        h.Add(r.m_bKeyLevelPassed);
        h.Add(r.m_bTriedThisFrame);
        h.Add(r.m_bStartedThisFrame);
        h.Add(static_cast<int32_t>(r.m_vCmdRuns.size()));
        for (const cCmdRun& cmd : r.m_vCmdRuns) {
            h.Add(cmd.m_bDone);
            h.Add(cmd.m_nRemaining);
            h.Add(cmd.m_nTick);
        }
    }
    // The three per-group byte lists are walked alike, each with its own size in front.
    for (const CheckedVector<uint8_t>* groups : {&c.m_vGroupBusy, &c.m_vGroupEnded, &c.m_vGroupStartedThisFrame}) {
        h.Add(static_cast<int32_t>(groups->size()));
        for (uint8_t g : *groups) h.Add(g);
    }
    h.Add(c.m_bGroupEnded);
}

// The scene is passed in only to turn the two block pointers into cell indices.
void AddChara(cHasher& h, const cChara& c, const cScenePlay& play) {
    h.Add(c.m_nId);
    h.Add(c.m_dX);
    h.Add(c.m_dY);
    h.Add(c.m_dRight);
    h.Add(c.m_dBottom);
    h.Add(c.m_dSpeedX);
    h.Add(c.m_dSpeedY);
    h.Add(c.m_dAccelX);
    h.Add(c.m_dAccelY);
    h.Add(c.m_dBrake);
    h.Add(c.m_dImpactX);
    h.Add(c.m_dImpactY);
    h.Add(c.m_nHp);
    h.Add(c.m_nSp);
    h.Add(c.m_bDead);
    // A summon's lifetime counts down in play like an item's.
    h.Add(c.m_nLife);
    h.Add(c.m_bFalling);
    h.Add(c.m_bJumpState);
    h.Add(c.m_bJumpRise);
    h.Add(c.m_bJumpCommand);
    // Targets go in by id and in vector order, so the same targets in another order give another
    // hash.
    h.Add(static_cast<int32_t>(c.m_vTargets.size()));
    for (const cChara* t : c.m_vTargets) h.Add(IdOf(t));
    h.Add(IdOf(c.m_pOwner));
    h.Add(c.m_sCloneValue);
    h.Add(static_cast<int32_t>(c.m_vVars.size()));
    for (int32_t v : c.m_vVars) h.Add(v);
    h.Add(c.m_nInvincibleSteps);
    h.Add(static_cast<int32_t>(c.m_lstInvincibleTo.size()));
    for (const auto& [attacker, steps] : c.m_lstInvincibleTo) {
        h.Add(attacker);
        h.Add(steps);
    }
    h.Add(c.m_nAirSteps);
    h.Add(c.m_nWallSide);
    h.Add(c.m_bRiding);
    h.Add(c.m_nRideId);
    // Like IdOf for characters, the index stands in for an address that need not repeat from run
    // to run.
    h.Add(play.CellIndexOf(c.m_pFootBlock));
    h.Add(play.CellIndexOf(c.m_pLandBlock));
    h.Add(c.m_bCondPassed);
    h.Add(c.m_nDir);
    AddFlows(h, c);
}

// The anime list and the statuses that conditions, status operations and commands read and write.
void AddStatusState(cHasher& h, const cChara& c) {
    // Only the current frame of each anime goes in here. AddDrawnState walks the same list later
    // and adds the pattern, the ticks, the cue and the extra hold.
    h.Add(static_cast<int32_t>(c.m_lstAnimes.size()));
    for (const cAnimeEntry& e : c.m_lstAnimes) {
        h.Add(e.m_nAnime);
        h.Add(e.m_nRunId);
        h.Add(e.m_nRemaining);
        h.Add(e.m_bPaused);
        h.Add(e.m_Anim.CurrentFrame());
    }
    const cCharaTemplate& d = c.m_Def;
    h.Add(d.m_nMaxHp);
    h.Add(d.m_nMaxSp);
    h.Add(d.m_cCharaId);
    h.Add(d.m_cZ);
    h.Add(d.m_sEmblemNo);
    h.Add(d.m_cSight);
    h.Add(d.m_nPower);
    h.Add(d.m_cImpact);
    h.Add(d.m_nDefence);
    h.Add(d.m_cImpactDefence);
    h.Add(d.m_sStop);
    h.Add(d.m_nScore);
    h.Add(d.m_cTransparent);
    h.Add(d.m_cFixedDirection);
    h.Add(d.m_cFlying);
    h.Add(d.m_cInvincible);
    h.Add(d.m_cSize);
    h.Add(c.m_bScrollSync);
    h.Add(c.m_bKillRequest);
    h.Add(c.m_nStopSteps);
    h.Add(c.m_nSightDots);
}

void AddFloorState(cHasher& h, const cHero& hero) {
    h.Add(hero.m_nFloorKind);
    h.Add(hero.m_dFloorValue);
    h.Add(hero.m_nFloorSteps);
    h.Add(hero.m_nFloorItemSteps);
}

void AddHero(cHasher& h, const cHero& c) {
    h.Add(c.m_nJumpSteps);
    h.Add(c.m_bJumpReady);
    h.Add(c.m_bNoJump);
    h.Add(c.m_bJumpTried);
    h.Add(c.m_nStopSteps);
    h.Add(c.m_bRectSaved);
    h.Add(c.m_bRestoreRect);
    h.Add(c.m_dSavedX);
    h.Add(c.m_dSavedY);
    h.Add(c.m_dSavedRight);
    h.Add(c.m_dSavedBottom);
    h.Add(static_cast<int32_t>(c.m_lstTouched.size()));
    for (int32_t id : c.m_lstTouched) h.Add(id);
    h.Add(c.m_nBehaviourSteps);
}

void AddStageChara(cHasher& h, const cStageChara& c) {
    h.Add(c.m_bInRange);
    h.Add(c.m_bActivated);
    h.Add(c.m_bIgnoreViewX);
    h.Add(c.m_bIgnoreViewY);
    h.Add(c.m_nMarkerCount);
}

// The ids of a side or layer list in their order.
void AddOrder(cHasher& h, const std::list<cChara*>& list) {
    h.Add(static_cast<int32_t>(list.size()));
    for (const cChara* c : list) h.Add(c->m_nId);
}

// Every shot in list order, with the movement state its kind keeps.
void AddShots(cHasher& h, const cScenePlay& play) {
    // The next id counts as well as the shots alive: two runs with the same shots on screen still
    // differ if one of them has handed out more ids.
    h.Add(play.m_nNextShotId);
    h.Add(static_cast<int32_t>(play.m_Shots.size()));
    for (const auto& p : play.m_Shots) {
        const cShot& s = *p;
        h.Add(s.m_nId);
        // The stored owner id and the id reached through the pointer are both added, so the hash
        // also changes when the pointer becomes null while the number stays.
        h.Add(s.m_nOwnerId);
        h.Add(IdOf(s.m_pOwner));
        h.Add(IdOf(s.m_pTarget));
        h.Add(s.m_nSide);
        h.Add(s.m_nDir);
        h.Add(s.m_dX);
        h.Add(s.m_dY);
        h.Add(s.m_dSpeedX);
        h.Add(s.m_dSpeedY);
        h.Add(s.m_dVX);
        h.Add(s.m_dVY);
        h.Add(s.m_dAccelX);
        h.Add(s.m_dAccelY);
        h.Add(s.m_nRangeSteps);
        h.Add(s.m_nLifeSteps);
        h.Add(s.m_nStepCount);
        h.Add(s.m_nSwordFrame);
        h.Add(s.m_dAimSpeed);
        h.Add(s.m_nTurnStep);
        h.Add(s.m_nHomingEnd);
        h.Add(s.m_bMoveDone);
        h.Add(s.m_dWavePhase);
        h.Add(s.m_bFlying);
        h.Add(s.m_Def.m_nMoveKind);
        h.Add(s.m_Def.m_nMoveParam[0]);
    }
}

void AddAxis(cHasher& h, const cScrollAxis& a) {
    h.Add(a.m_dPos);
    h.Add(a.m_bAtLimit);
    h.Add(a.m_nMin);
    h.Add(a.m_nMax);
    h.Add(a.m_dAutoSpeed);
    h.Add(a.m_bAutoScroll);
}

// What hits and rides keep between sub-steps: each character's ride base, and each shot's hit
// list and removal flag in the order of the shot list.
void AddHitState(cHasher& h, const cScenePlay& play) {
    // Heroes are stored as objects and the other characters behind pointers; the lambda takes the
    // common base, so both add the same fields in the same order.
    auto addRide = [&h](const cChara& c) {
        h.Add(c.m_dRideX);
        h.Add(c.m_dRideY);
        h.Add(c.m_dRideRight);
        h.Add(c.m_dRideBottom);
        h.Add(c.m_bPushedAside);
    };
    for (const cHero& hero : play.m_Heroes) addRide(hero);
    for (const auto& c : play.m_Charas) addRide(*c);
    h.Add(static_cast<int32_t>(play.m_Shots.size()));
    for (const auto& s : play.m_Shots) {
        h.Add(s->m_bRemoveFlag);
        h.Add(static_cast<int32_t>(s->m_lstHitCharas.size()));
        for (int32_t id : s->m_lstHitCharas) h.Add(id);
    }
}

// What the commands of kinds 25-39 and the item commands leave behind: pending arranges, the
// graphic and anime set a character shows, the hero's queued flow changes, the items' own flow
// variables and the backgrounds shown.
void AddArranges(cHasher& h, const ArrangeList& list) {
    // The outer and the inner sizes both go in, which keeps {{1, 2}, {3}} apart from {{1}, {2,
    // 3}}.
    h.Add(static_cast<int32_t>(list.size()));
    for (const ArrangeParams& a : list) {
        h.Add(static_cast<int32_t>(a.size()));
        for (int32_t v : a) h.Add(v);
    }
}

void AddCommandResults(cHasher& h, const cChara& c) {
    h.Add(c.m_nGraphic);
    h.Add(c.m_Def.m_cGraphicKind);
    h.Add(c.m_Def.m_sGraphicColumn);
    h.Add(c.m_Def.m_sAnimeSet);
    AddArranges(h, c.m_lstArranges);
    for (const cFlowRun& r : c.m_vFlowRuns) AddArranges(h, r.m_lstArranges);
}

void AddItemCommandState(cHasher& h, const cScenePlay& play) {
    for (const cHero& hero : play.m_Heroes) {
        AddCommandResults(h, hero);
        h.Add(static_cast<int32_t>(hero.m_vQueuedItemCmds.size()));
        for (const cCmdRecord& cmd : hero.m_vQueuedItemCmds) {
            h.Add(cmd.m_nKind);
            h.Add(static_cast<int32_t>(cmd.m_vParam.size()));
            for (int32_t v : cmd.m_vParam) h.Add(v);
            // The nested flow enters by its size alone, so commands that differ only inside it
            // hash alike.
            h.Add(static_cast<int32_t>(cmd.m_vFlow.size()));
        }
    }
    for (const auto& c : play.m_Charas) AddCommandResults(h, *c);
    for (const auto& o : play.m_Placed) {
        h.Add(o->m_anFlowVar[0]);
        h.Add(o->m_anFlowVar[1]);
    }
    // The shown flags live in the global stage data rather than in the scene, so g_StageData must
    // be that of the stage in play.
    for (const cStageBg& bg : g_StageData.m_vBg) h.Add(bg.m_bShown);
}
void AddAnimPattern(cHasher& h, const cAnimPattern& a) {
    h.Add(a.CurrentPattern());
    h.Add(a.CurrentFrame());
    h.Add(a.CurrentTicks());
}

void AddGauge(cHasher& h, const cGauge& g) {
    h.Add(g.m_nTimer);
    h.Add(g.m_nLength);
    h.Add(g.m_dChange);
    h.Add(g.m_dChangePerFrame);
}

// What drawing advances: animations, the death display and the gauges.
void AddDrawnState(cHasher& h, const cChara& c) {
    AddAnimPattern(h, c.m_Anim);
    // The entries' numbers, times and pause flags are the status state's.
    for (const cAnimeEntry& e : c.m_lstAnimes) {
        AddAnimPattern(h, e.m_Anim);
        h.Add(e.m_bCue);
        h.Add(e.m_nExtraHold);
    }
    h.Add(c.m_nBaseCell);
    h.Add(c.m_nDeathFrame);
    h.Add(c.m_bDrawEnded);
    // The character effect is the visuals' share.
    AddGauge(h, c.m_HpGauge);
    AddGauge(h, c.m_SpGauge);
}

void AddDrawing(cHasher& h, const cScenePlay& play) {
    for (const cHero& hero : play.m_Heroes) AddDrawnState(h, hero);
    for (const auto& c : play.m_Charas) AddDrawnState(h, *c);
    const cScreenColor& sc = play.m_ScreenColor;
    // A braced list in a range loop deduces a single element type, so its fields must all share
    // one type. The colour bytes therefore have a loop of their own.
    for (int32_t v : {sc.m_bApplied, sc.m_nStrength, sc.m_nFadeTime, sc.m_nFrames, sc.m_bPulse, sc.m_nRepeats,
                      sc.m_bActive, sc.m_nCount, sc.m_nPulseCount, sc.m_nAlpha, sc.m_nPrevStrength, sc.m_nPrevAlpha})
        h.Add(v);
    for (uint8_t v : {sc.m_byR, sc.m_byG, sc.m_byB, sc.m_byPrevR, sc.m_byPrevG, sc.m_byPrevB}) h.Add(v);
    for (const cStageBg& bg : g_StageData.m_vBg)
        for (double v : bg.m_dRunScroll) h.Add(v);
}

}  // namespace

// One hasher passes through all the helpers, and the order of the calls is part of the result:
// adding, dropping or moving a single field changes the values, so hash files compare only between
// builds with the same sequence. Besides the scene it reads g_StageData, g_SaveData,
// InputStates[0] and the random generator, so the value describes the moment of the call. It
// changes none of the scene's own members.
uint64_t cScenePlay::StateHash() const {
    cHasher h;
    h.Add(m_nPhase);
    h.Add(m_nPhaseStep);
    h.Add(m_nFrameCount);
    h.Add(m_nSubStepIndex);
    h.Add(m_nSubStepCount);
    h.Add(m_nPlayFrames);
    h.Add(m_nPlayTime);
    h.Add(m_nTimeLeft);
    h.Add(m_nStageEndRequest);
    AddAxis(h, m_ScrollX);
    AddAxis(h, m_ScrollY);
    h.Add(m_nRandSeed);
    h.Add(m_nReplayDataVersion);
    // The generator's state goes in beside the seed, so an extra draw in one run shows here even
    // before it has moved anything on the stage.
    h.Add(RandState());
    const cInputState& pad = InputStates[0];
    h.Add(pad.m_wDirection);
    h.Add(pad.m_wButtons);
    h.Add(pad.m_nDirectionCode);
    // Past input counts too: two runs with the same keys down now still differ if their histories
    // do.
    for (const InputHistoryEntry& e : pad.m_History) {
        h.Add(e.nValue);
        h.Add(e.nFrames);
    }
    for (const cHero& hero : m_Heroes) {
        AddChara(h, hero, *this);
        AddFloorState(h, hero);
    }
    for (const auto& c : m_Charas) AddChara(h, *c, *this);
    // Of each cell only the condition flag is read directly; m_nCellHash, added further down,
    // speaks for the rest.
    for (const cMapCell& cell : m_MapCells) h.Add(cell.m_bCondPassed);
    for (const cHero& hero : m_Heroes) AddHero(h, hero);
    for (const auto& c : m_Charas) AddStageChara(h, *c);
    // The progress the play changes: retries and carried values put these back.
    const cSaveData& sd = g_SaveData;
    h.Add(sd.m_nLives);
    h.Add(sd.m_nScore);
    h.Add(sd.m_nStageScore);
    for (int32_t v : sd.m_vVariables) h.Add(v);
    for (int32_t v : m_StageVars) h.Add(v);
    h.Add(m_nNextCharaId);
    h.Add(m_nNextItemId);
    h.Add(static_cast<int32_t>(m_HitSubSteps.size()));
    for (int v : m_HitSubSteps) h.Add(v);
    h.Add(static_cast<int32_t>(m_Placed.size()));
    for (const auto& o : m_Placed) {
        h.Add(o->m_nId);
        h.Add(o->m_dX);
        h.Add(o->m_dY);
        h.Add(o->m_nLife);
        h.Add(o->m_Anim.CurrentPattern());
        h.Add(o->m_Anim.CurrentFrame());
        h.Add(o->m_Anim.CurrentTicks());
    }
    // Membership and order both count here. The same characters listed in a different order give a
    // different hash, although AddChara has already covered their fields.
    for (const auto& side : m_SideCharas) AddOrder(h, side);
    for (const auto& layer : m_ZLayers) AddOrder(h, layer);
    AddVisuals(h, *this);
    // Taken as it stands and not recomputed here, so a change to a cell's other fields shows only
    // if this value has been brought up to date.
    h.Add(m_nCellHash);
    for (const cHero& hero : m_Heroes) AddStatusState(h, hero);
    for (const auto& c : m_Charas) AddStatusState(h, *c);
    h.Add(g_StageData.m_nAutoScrollX);
    h.Add(g_StageData.m_nAutoScrollY);
    h.Add(m_bCheckHp);
    AddHitState(h, *this);
    AddShots(h, *this);
    AddItemCommandState(h, *this);
    AddDrawing(h, *this);
    // The modal request the last loop ran. The button hold is left out: live menus that a playback
    // does not repeat set it, and what it does is already in controller 0's words.
    h.Add(m_ModalRequest.m_nMode);
    h.Add(m_ModalRequest.m_nFrames);
    h.Add(m_ModalRequest.m_nChoice);
    return h.Value();
}

// The index goes in first, so two cells of equal content at different places get different
// digests. The conditions enter by their number only, and m_bCondPassed is left to StateHash,
// which adds it for each cell.
uint64_t MapCellDigest(int index, const cMapCell& c) {
    cHasher h;
    h.Add(index);
    h.Add(c.m_sGraphic);
    h.Add(c.m_cGraphicKind);
    h.Add(c.m_sGraphicColumn);
    h.Add(c.m_cLayer);
    h.Add(c.m_cHidden);
    h.Add(c.m_cOverlay);
    h.Add(c.m_sOverlayCell);
    h.Add(c.m_cHitKind);
    h.Add(c.m_cPassSide);
    h.Add(c.m_cEffect);
    h.Add(c.m_nEffectValue);
    h.Add(c.m_cItemPalette);
    h.Add(c.m_sItemNo);
    h.Add(c.m_cNoOverlap);
    h.Add(c.m_cCondMode);
    h.Add(c.m_cCondOnce);
    h.Add(static_cast<int32_t>(c.m_vCond.size()));
    return h.Value();
}

// A set seed is returned unchanged on every call, so each stage setup starts from the same number;
// otherwise the platform clock supplies one. The lock also covers the first read of the
// environment.
unsigned PlaySeed() {
    std::lock_guard lock(g_seamMutex);
    ReadSeams();
    return g_bSeedSet ? g_nSeed : platform::TimeGetTime();
}

// The lock is held while the hash is computed and written, which keeps lines whole if several
// threads call. std::mutex is not recursive, so nothing under StateHash may call PlaySeed or the
// test setters.
void WriteStateHashLine(const cScenePlay& play) {
    std::lock_guard lock(g_seamMutex);
    ReadSeams();
    // Leaves before the hash is computed, so a run without a hash file pays only for the lock and
    // this test.
    if (g_strHashPath.empty()) return;
    if (!g_pHashFile) {
        g_pHashFile = platform::OpenRealFileForWrite(g_strHashPath, true);
        if (!g_pHashFile) {
            std::fprintf(stderr, "state hash: cannot write %s\n", g_strHashPath.c_str());
            // Forgetting the path makes the failure a single message: later updates stop at the
            // empty test above instead of trying to open the file again.
            g_strHashPath.clear();
            return;
        }
    }
    // The script frame, the phase and the hash padded to 16 hex digits, so a hash of 255 ends the
    // line as 00000000000000ff. The argument types must match the format exactly.
    std::fprintf(g_pHashFile, "%lld %d %016" PRIx64 "\n", platform::InputScriptFrame(), play.m_nPhase,
                 play.StateHash());
    // Flushed after each line so that a run that crashes still leaves every line up to its last
    // finished update.
    std::fflush(g_pHashFile);
}

// With bSet 0 the seed comes from the clock again and the second argument has no effect. Marking
// the seams as read also switches off PLAYER_STATE_HASH if the environment was not read before.
void SetPlaySeedForTest(int bSet, unsigned seed) {
    std::lock_guard lock(g_seamMutex);
    g_bSeamsRead = true;
    g_bSeedSet = bSet != 0;
    g_nSeed = seed;
}

void SetStateHashFileForTest(const std::string& path) {
    std::lock_guard lock(g_seamMutex);
    g_bSeamsRead = true;
    // The old file must be closed and its pointer cleared here, because WriteStateHashLine opens a
    // file only when the pointer is null; otherwise lines would go on into the old one. An empty
    // path ends the writing.
    if (g_pHashFile) std::fclose(g_pHashFile);
    g_pHashFile = nullptr;
    g_strHashPath = path;
}

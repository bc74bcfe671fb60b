// The stage-play scene: one running stage from its first frame to clear, miss, game over or quit.
// Its one instance is also the running play that characters, commands and the window thread reach
// through g_pScenePlay. Everything here runs on the game thread, or on the pause and ranking
// threads while the game thread waits for them.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "actors/Hero.h"
#include "actors/PlacedObject.h"
#include "actors/Shot.h"
#include "actors/StageChara.h"
#include "base/Checked.h"
#include "gfx/Surface.h"
#include "scenes/EffectInst.h"
#include "scenes/MapCell.h"
#include "scenes/MessageWindow.h"
#include "scenes/ModalRequest.h"
#include "scenes/Scene.h"
#include "scenes/ScreenColor.h"
#include "scenes/ScreenEffect.h"
#include "scenes/ScrollAxis.h"
#include "sysdata/Cmd.h"
#include "sysdata/SaveData.h"

// Phases of the play scene.
constexpr int PLAY_PHASE_FADE_IN = 0;
constexpr int PLAY_PHASE_READY = 1;
constexpr int PLAY_PHASE_PLAY = 2;
constexpr int PLAY_PHASE_PAUSE = 3;
constexpr int PLAY_PHASE_STAGE_END = 4;
constexpr int PLAY_PHASE_MISS_PROMPT = 5;
constexpr int PLAY_PHASE_GAME_OVER = 6;
constexpr int PLAY_PHASE_LEAVE = 7;

// Results of the operations of a sub-step: go on, the stage has ended, the hero dies.
constexpr int STEP_GO_ON = 0;
constexpr int STEP_STAGE_END = 1;
constexpr int STEP_HERO_DEATH = 2;
// The frame ends without a stage end or a death.
constexpr int STEP_FRAME_ENDS = 3;

constexpr int PLAY_LAYERS = 8;
constexpr int PLAY_ACTIVATION_GROUPS = STAGE_ACTIVATION_GROUPS;
constexpr int PLAY_RANK_LISTS = 5;
constexpr int PLAY_PAUSE_ENTRIES = 7;
constexpr int TIME_LEFT_MAX = 999;
constexpr int PLAY_TIME_MAX = 599999;
constexpr int STAGE_END_COUNT = 200;
// The data version a replay plays under before any replay file was read.
constexpr int PLAY_DATA_VERSION_DEFAULT = 1010;

// The surface slots of each stage's own pictures (its backgrounds).
constexpr int PLAY_PER_STAGE_SLOTS[] = {56, 57, 58, 59, 60, 61, 62, 63};
constexpr int PLAY_PER_STAGE_SLOT_COUNT = 8;

// Sound slots of the play.
constexpr int SE_CURSOR = 0;
constexpr int SE_DECIDE = 1;
constexpr int SE_CANCEL = 2;
constexpr int SE_REFUSED = 3;
constexpr int SE_PAUSE = 4;
constexpr int SE_HERO_DIES = 9;
constexpr int SE_CHARA_DIES = 10;
constexpr int SE_STAGE_CLEAR = 15;
constexpr int SE_RANK_ENTRY = 17;

// The lists own their objects; every other list of the play holds pointers into them.
using CharaList = std::list<std::unique_ptr<cStageChara>>;
using PlacedList = std::list<std::unique_ptr<cPlacedObject>>;

// A character pushed out of blocks moves at most NUDGES_MAX steps of NUDGE_DOTS.
constexpr int NUDGES_MAX = 15;
constexpr double NUDGE_DOTS = 0.1;

class cScenePlay : public cScene {
public:
    cScenePlay();
    ~cScenePlay() override;

    int Update() override;
    void Enter() override;
    void FadeIn() override;
    void Leave() override;
    void SetFrameCounter(int fps) override { m_nFps = fps; }

    void PhaseReady();
    void PhasePlay();
    void PhasePause();
    void PhaseStageEnd();
    void PhaseMissPrompt();
    void PhaseGameOver();

    int CheckPauseKey();
    int CountdownTime(int delta);
    int ConsumeLife(cSaveData& progress);
    void BeginStageEnd();
    // Run when the dead hero's death display has ended: the next try, the prompt or game over.
    void MissOrGameOver();
    void StepReplayList(int bManual, int nStep);

    // Stage setup and the per-sub-step reset. 0 when the replay to play can no longer be read:
    // the box told so, and the scene leaves for where replays are chosen, nothing else changed.
    int SetupStage(int bRestart, int bMusic);
    void ResetStageState();
    void ResetSubStep();
    void LoadBackgrounds();
    void BuildTileSheets();
    // Setup's pieces: the live stage from the play copy, the map, the layer and side lists.
    void RestoreLiveStage();
    void LeaveForUnreadableReplay();
    bool BuildMapCells();
    void FillDrawLists();
    void SetupHero(cHero& hero, int templateIndex);
    void FireStageStartTriggers();
    void ClearPictures();
    void ClearEffects();
    // The limited-sight overlay of the hero's sight, rebuilt into the two surfaces.
    void BuildSightMask(DDSURFACEDATA* mask, DDSURFACEDATA* window);

    // Spawning: each object takes counter as its id and raises it once per object created.
    // The stage's placed characters: the template's group on cell (col, row); item is the item each
    // carries (null: none). Copies outside the stage are dropped.
    void SpawnStageChara(CharaList& list, int col, int row, int& counter, const cCharaTemplate& def,
                         const cPlacedObject* item);
    void SpawnPlacedObject(PlacedList& list, int col, int row, int& counter, const cItemData& item);
    // Summons at a formation element's point (x, y) in stage dots, by the summon definition def.
    void SummonChara(CharaList& list, double x, double y, uint8_t side, uint8_t facing, const cEdShot& def,
                     const cCharaTemplate& chara, int& counter, cChara* owner);
    void SummonItem(PlacedList& list, double x, double y, const cEdShot& def, const cItemData& item, int& counter);
    void SummonBlock(double x, double y, const cEdShot& def, const cBlockData& block);
    // Stops the characters that the new block of cell (col, row) catches; 1 when one of them makes
    // the block refuse to appear.
    int MarkCharasInCell(int cell, int col, int row, const cEdShot& def);
    // Every write into the map goes through here, so the map's hash stays current.
    void StoreCell(int index, const cMapCell& cell);
    // Adds a character to the layer list of its layer and the side list of its side.
    void AddToDrawLists(cChara* c);

    // Appear conditions: 1 when the list passes; a list with its once flag stays passed.
    int CheckCellConds(cMapCell* cell);
    int CheckCharaConds(cChara* chara);
    int CheckItemConds(cPlacedObject* object);
    int CheckFlowConds(cFlowRun* run, cChara* chara);
    // 1 when a block or a block character stands where the character is (summons, warps).
    int IsPositionBlocked(cChara* chara);

    // Drawing of the frame. bPlay: the play phase draws; bFreeze: nothing advances and nothing is
    // removed (an object whose display ends meanwhile goes with the next unfrozen draw); bTimeSound:
    // the time display may beep; bHint: the bottom hint line.
    void DrawFrame(int bPlay, int bFreeze, int bTimeSound, int bHint);
    // The play form (still 0: which may take the miss) and the still form of the other phases.
    void DrawFrame(int still);
    // The still frame without the bottom hint line.
    void DrawFrameWithoutHint();
    // Frames drawn since the scene was made.
    int m_nFramesDrawn = 0;
    // What draws count (drifting backgrounds, markers, gauges, the animations and effects of
    // characters shown without a graphic) stands still through the fade-in, through the still
    // frames of a modal loop and through a pause: an attempt after a retry or a miss, and a replay
    // played after another, start without a fade-in, a message closed by OK in play closes by
    // itself in its replay, and a pause is not in the replay at all, yet the replay must go on
    // where its attempt did.
    bool DrawsCount() const {
        return m_nPhase != PLAY_PHASE_FADE_IN && m_nPhase != PLAY_PHASE_PAUSE && !m_bInModalLoop;
    }
    // The frame's pieces, in the order the frame draws them.
    void ScrollBackgrounds();
    void DrawMapBlocks(DDSURFACEDATA* surface, int front);
    void DrawZLayers(DDSURFACEDATA* surface, int bFreeze);
    // The shots of one pass of the Z layers (of passes in all), in list order, in one sprite batch;
    // the number drawn.
    int DrawShots(DDSURFACEDATA* surface, int bFreeze, int pass, int passes);
    std::vector<cShot*> m_vShotsNearView;   // DrawShots' own, kept for its memory
    void DrawHeroOrDeath(int bFreeze);
    // 1 when the character's death display has ended.
    int DrawChara(cChara* chara, int bFreeze);
    void DrawTimeLeft(DDSURFACEDATA* surface, int bSound);
    void DrawScreenColor(int bFreeze);
    cScreenColor m_ScreenColor;
    // A command changed a block work sheet's source: the next frame rebuilds the sheets.
    int m_bTileSheetDirty[2] = {};
    // The blink of the distance ranges' colours.
    int m_nRangeCounter = 0;

    // Operations of a sub-step; each returns a STEP_ code.
    // The hero gives STEP_HERO_DEATH, a character already dead STEP_GO_ON, any other its death.
    int KillChara(cChara* chara);
    // KillChara with its consequences carried out (stage end, the hero's death).
    int DefeatChara(cChara* chara);
    int ResolveDefeats();
    void FollowRiddenChara(cChara* chara);
    // Block collisions of one character's sub-step: STEP_HERO_DEATH when the character dies on them.
    int CollideBlocksX(cChara* chara);
    int CollideBlocksY(cChara* chara);
    int CollideLeftEdge(cChara* chara);
    int CollideRightEdge(cChara* chara);
    int CollideTopEdge(cChara* chara);
    int CollideBottomEdge(cChara* chara);
    int CollideBlockCharas(cChara* chara);
    int CollideBlocksXAgain(cChara* chara);
    int CollideBlocksYAgain(cChara* chara);
    // The hero against the screen edges while the axis scrolls by itself or the hero flies.
    void KeepInScreenX(cHero* hero);
    int KeepInScreenY(cHero* hero);
    // The floor under the hero: its effect, its linked item, following a step down.
    int ApplyFloorEffect(cHero* hero);
    int RunFloorItem(cHero* hero);
    void StickToGround(cHero* hero);
    int OverlapsBlockChara(cChara* chara);
    // The item's commands run on the character: 0, 1 stage end, 2 the hero dies.
    int TouchItem(cPlacedObject* item, cChara* chara);
    // An effect where an attack hit, over the overlap of the two boxes.
    void AddHitEffect(int effect, const cHitRect& a, const cHitRect& b, int scale);
    int ProcessHits();
    int TouchItems();
    // Block characters against one character; the flying setting 1 passes them all.
    void PushOutOfBlockCharas(cChara* chara, int vertical);
    int IsOnRiddenBlockChara(cChara* chara);
    cStageChara* FindBlockCharaBelow(cChara* chara);
    int OverlapsOtherBlockChara(const cGameObject& body, int selfId, int excludedId);
    int IsSqueezedByBlockCharas(cChara* chara, const cHitRect& start);
    // The shots flagged while the hit pass ran leave both the shot list and their side's list.
    void RemoveFlaggedShots();
    void TallyScore();
    // Runs the modal loop of the request just set on thPause and waits for it (bPostStart: post the
    // start message, as the message command and the tally do); a choice is then recorded in the
    // replay. 0 when the play was asked to close meanwhile (the close is asked for again), else 1.
    int RunModalLoop(int bPostStart);
    // F1 saves the current play, F2 the previous one, through the window thread's dialog; 1 when
    // a dialog was shown this frame.
    int HandleReplayHotKeys();
    // The automatic save at the stage's end, on quitting and after a miss; 1 when a file was written.
    int SaveReplayAtStageEnd();

    // The passes of one sub-step k; non-zero ends the frame.
    int RunSubStep(int k);
    int CharaPass(bool blockCharas);
    int HeroPass();
    void ShotPass(int k);
    void RemoveOutOfArea();
    // A stage end or hero death reported by an operation of the sub-step, carried out.
    int EndOfStep(int result);
    void HeroDeath();
    bool IsCrushed(const cChara& c) const;

    // Map probes: the index of the decisive cell (the highest hit kind for the character) on a
    // vertical or horizontal line, under the feet, or among four corner cells.
    int FindBlockOnLine(cChara* chara, int x0, int y0, int x1, int y1);
    int FindFootBlock(cChara* chara);
    int FindCornerBlock(int col0, int row0, int col1, int row1, int side);
    // The cell of an index, null outside the map; the hit kind of a cell index for a side.
    cMapCell* CellAt(int index);
    int HitKindAt(int index, int side);
    int CellIndexOf(const cMapCell* cell) const;


    // The hero driven by the play (hero 0), or null before setup.
    cHero* Hero();
    // Takes a stage character out of every list of the play and destroys it; the next node.
    CharaList::iterator RemoveStageChara(CharaList::iterator node);
    // A shot enters the stage here, at the end of the shot list and of its side's list, and leaves
    // through RemoveFromDrawLayer, which destroys it; the next node.
    void AddShotToStage(std::unique_ptr<cShot> shot);
    ShotList::iterator RemoveFromDrawLayer(ShotList::iterator node);
    void ClearLists();

    // The play-state hash over a fixed order (doubles by their bits), taken after the frame's draw.
    uint64_t StateHash() const;

    int m_nResumePhase = 0;
    int m_nResumeStep = 0;
    int m_nStageEndRequest = 0;
    cScrollAxis m_ScrollX;
    cScrollAxis m_ScrollY;
    std::vector<cHero> m_Heroes;
    CharaList m_Charas;
    PlacedList m_Placed;
    ShotList m_Shots;
    std::array<std::list<cChara*>, PLAY_LAYERS> m_ZLayers;
    std::array<std::list<cChara*>, PLAY_SIDES> m_SideCharas;
    std::array<SideShotList, PLAY_SIDES> m_SideShots;
    int m_nSubStepIndex = 0;
    int m_nSubStepCount = 0;
    int m_nTimeLeft = 0;
    int m_bNoTimeLimit = 0;
    int m_nPlayFrames = 0;
    int m_nPlayTime = 0;
    int m_nPhaseCounter = 0;
    int m_nPhaseCounter2 = 0;
    int m_bHoldButtons = 0;
    // While a modal loop runs: its still frames count no draw.
    int m_bInModalLoop = 0;
    int m_bCheckHp = 0;
    int m_bRemoveOutChara = 0;
    int m_bRemoveOutBlockChara = 0;
    int m_bRemoveOutItem = 0;
    int m_nFrameCount = 0;
    int m_bAutoSaveRequested = 0;
    int m_bRankQualified = 0;
    CheckedVector<int> m_RankPos;
    CheckedVector<int> m_RankScore;
    std::string m_strRankName;
    // Set by the window thread when a close arrives while a modal loop runs, once the player has
    // confirmed quitting: the loop ends, the play closes again and is not asked twice. One play runs
    // at a time, and the flag lives outside it: the window thread reads and sets it without going
    // through g_pScenePlay, which the game thread may be ending that moment. A play starts and
    // ends with it clear.
    static inline std::atomic<int> m_bCloseRequested{0};
    int m_bRanked = 0;
    CheckedVector<cCmd> m_PauseMenu;
    cModalRequest m_ModalRequest;
    std::array<int, PLAY_STAGE_VARS> m_StageVars{};
    int m_nNextCharaId = 0;
    int m_nNextItemId = 0;
    // Ids of shots and swords, counted apart from the characters'.
    int m_nNextShotId = 0;
    CheckedVector<int> m_HitSubSteps;
    std::array<uint8_t, PLAY_ACTIVATION_GROUPS> m_ActivationGroups{};
    int m_nRandSeed = 0;
    // The running stage's map; only setup resizes it, so cell pointers stay valid during play.
    CheckedVector<cMapCell> m_MapCells;
    // The map's share of the play-state hash: the cells' digests combined, kept as cells are written.
    uint64_t m_nCellHash = 0;
    // The cells the current toggle summon has written.
    CheckedVector<int> m_vToggledCells;
    // The limited-sight overlay and its circular window.
    DDSURFACEDATA m_SightMask{};
    DDSURFACEDATA m_SightWindow{};
    // The data version of the replay being played; rules tied to the last file read follow it.
    int m_nReplayDataVersion = PLAY_DATA_VERSION_DEFAULT;
    // The replay list chose a file that the next setup reads (the stage path names it).
    int m_bReplayReadPending = 0;
    // Enter found the replay to play unreadable: the scene leaves instead of fading in.
    int m_bLeaveOnEntry = 0;
    // This stage play's replay was saved automatically.
    int m_bReplaySaved = 0;
    // The hero's death display ended in this frame's draw: the miss follows the whole draw.
    int m_bMissPending = 0;
    // Frames until a hot key with nothing to save may sound its buzzer again.
    int m_nHotKeyCooldown = 0;
    int m_nFps = 0;
    // The flow context while triggers are tested and flows are stepped: executors, conditions and
    // expressions read it; null outside.
    cChara* m_pCurOwner = nullptr;
    cFlowRun* m_pCurFlow = nullptr;
    int32_t* m_pCurFlowVars = nullptr;
    cCmdRun* m_pCurCmd = nullptr;
    // Set while hit processing walks the shot lists: commands then only mark shots for removal.
    int m_bHitPass = 0;
    // Blocks of the stage area whose appear conditions pass.
    int CountActiveBlocks();

    // Effects, pictures, the screen effect and the message windows of the stage. Picture i owns
    // element i of the picture surface and name lists.
    std::list<cEffectInst> m_lstEffects;
    std::list<cPictureInst> m_lstPictures;
    cScrEffectInst m_ScrEffect;
    std::list<std::unique_ptr<cMessageWindow>> m_MessageWindows;
    // The instances of one layer (0 behind, 1 in front of the characters) drawn and advanced; those
    // that end leave their lists.
    void DrawPictures(DDSURFACEDATA* target, int front, int bFreeze);
    void DrawEffects(DDSURFACEDATA* target, int front, int bFreeze);
    // Every message window updated and drawn in list order; those that end are removed.
    void UpdateMessageWindows(DDSURFACEDATA* target, int bFreeze);
    void ClearMessageWindows();
    // The index of the picture carrying that ID, else -1.
    int FindPictureById(int id);
    // The picture command's showing: a picture with the ID of one shown takes its place and its
    // surface; any other gets a surface made from its file and is appended. Its index, or -1 when
    // the file cannot be read (reported; the program closes).
    int ShowPicture(cPictureInst picture);
    // Takes picture index out of the list with its surface and name.
    void RemovePictureAt(int index);
    // The stage's background layers of one pass (the blinking screen effect draws them again).
    void DrawBackgrounds(DDSURFACEDATA* target, int front);
    // The item-command list being run has opened a message: the next opens as its continuation.
    int m_bItemMessageHold = 0;
};

// The running play while the stage-play scene exists, else null.
extern cScenePlay* g_pScenePlay;

// The camera's place in whole dots, 0 outside a stage.
inline int CameraX() { return g_pScenePlay ? DoubleToInt(g_pScenePlay->m_ScrollX.m_dPos) : 0; }
inline int CameraY() { return g_pScenePlay ? DoubleToInt(g_pScenePlay->m_ScrollY.m_dPos) : 0; }

// A condition list: mode 0 every condition, 1 any condition, other modes fail. flowVars is the
// running flow's A/B pair, or null outside a flow.
int EvalCondList(const CheckedVector<cCond>& list, int mode, cChara* chara, int32_t* flowVars);
int EvalCond(const cCond& cond, cChara* chara, int32_t* flowVars);

// Advances the play time by one frame (1/100 s, at most 99:59.99).
void CountPlayTime(cScenePlay& play);
// Stage-clear bookkeeping; the next scene kind.
int FinishStage(cScenePlay& play);
// 1 when no stage file of that number can be named.
int IsLastStage(cScenePlay& play, int stage);
void EnterRanking(cScenePlay& play);
// The path of numbered stage file n into out; 0 when none can be named.
int BuildStageFileName(std::string& out, int n, int bQuiet);
// One cell's share of the map hash: its place and the block it holds.
uint64_t MapCellDigest(int index, const cMapCell& cell);
// The sub-steps of a frame on which hit processing runs (1), for n sub-steps and h checks a frame.
CheckedVector<int> HitSubStepMarks(int n, int h);
// Loads a stage for free play or as the start stage; 1 on success.
int LoadFreeStage(const std::string& path, int bQuiet);

// The seed every stage setup outside replay playback takes (PLAYER_SEED); the clock when unset.
unsigned PlaySeed();
// PLAYER_STATE_HASH: one line per play update, "FRAME PHASE HASH".
void WriteStateHashLine(const cScenePlay& play);
// Tests: forget the environment's seed and hash file, or set them.
void SetPlaySeedForTest(int bSet, unsigned seed);
void SetStateHashFileForTest(const std::string& path);

// The player's progress, which is also the running state of the current play: world-map position,
// stage numbers, lives, scores and totals, the game variables, best results, challenge progress,
// what a stage hands on to the next one, and the save slot in use. g_SaveData is what story slots
// and Challenge.dat keep; the two replay copies hold it as it stood when the current and the
// previous stage began. Everything here runs on the game thread (or before any thread exists).
#pragma once
#include <cstdint>
#include <string>

#include "base/Checked.h"
#include "platform/Win.h"
#include "records/CharaTemplate.h"
#include "records/DataRecord.h"
#include "records/IntPairRecord.h"
#include "records/PlayLimits.h"

// Lives (start and stock) that are never counted down.
constexpr int32_t LIVES_UNLIMITED = 999999;
constexpr int STORY_SLOT_COUNT = 99;
// Entries of the stage-cleared list, indexed by world-map stage number.
constexpr int STAGE_CLEARED_COUNT = 1000;

// The best result of one stage (or stage variation); looked up by m_strName.
class cStageResult : public cDataRecord {
public:
    cStageResult();
    void RegisterFields(uint32_t version) override;
    // Results of files before variations existed are keyed by their stage file.
    int Load(FILE* fp) override;

    std::string m_strStageFile;
    std::string m_strName;
    int32_t m_nVariation = 0;
    int32_t m_nVariationVar = 0;
    int32_t m_nVariationValue = 0;
    int32_t m_nValue = 0;
};

// One hero's state stored at a stage clear for the next stage. Its body is its own values
// followed by the carried definition's body.
class cCarriedChara : public cDataRecord {
public:
    cCarriedChara();
    void RegisterFields(uint32_t version) override;
    int Load(FILE* fp) override;
    int Save(FILE* fp) override;

    cCharaTemplate m_Template;
    int32_t m_nCarryHp = 0;
    int32_t m_nCarrySp = 0;
    int32_t m_nCarryTime = 0;
    int32_t m_nCarryLives = 0;
    int32_t m_nCarryBgm = 0;
};

// One entry of the story slot list, filled from the slot files; never written.
class SlotHeader : public cDataRecord {
public:
    SlotHeader();
    void RegisterFields(uint32_t version) override;

    int32_t m_bExists = 0;
    // A slot file that is there but cannot be read: in use, so a new game does not take it.
    int32_t m_bDamaged = 0;
    SYSTEMTIME m_stSaved;
};

class cSaveData : public cDataRecord {
public:
    // A new game without challenge stages.
    cSaveData();

    void RegisterFields(uint32_t version) override;
    // The body, the saved time and the lists present at the file's version, the migrations of
    // older files, then PrepareSave. 0 on a damaged file: the lists are then as they were.
    int Load(FILE* fp) override;
    // PrepareSave, then the body, the saved time and every list.
    int Save(FILE* fp) override;

    // New-game state; m_vVarSnapshot and m_stSaved are left as they are.
    void Reset(int challengeStages);
    // Brings the map position inside the world map and the challenge list to the project's count.
    void PrepareSave();

    // The stage being started: its base name (cut before "-1" of a numbered series, else after the
    // last '.'), the result name with the variation suffix, and the series flag.
    void SetStageName(const std::string& file, int variation, int variationVar, int variationValue);

    // Keeps the better of the stored and the given value under name; the total follows.
    void RecordStageResult(const std::string& stageFile, const std::string& name, int variation, int variationVar,
                           int variationValue, int value);
    // The best value stored under name; 0 when there is none.
    int FindStageResult(const std::string& name) const;
    // The total of the results whose stage the world map still holds.
    void RecomputeTotal();
    // Challenge stage `stage` (1-based) cleared with m_nScore: its entry, the best-score total and
    // the next stage opened. Writing Challenge.dat is the caller's (SaveChallenge).
    void RecordChallengeClear(int stage);

    // Stage setup keeps what a retry puts back.
    void SnapshotProgress();
    // bFull: variables, score and lives. Otherwise (retry after a miss) the score, and the
    // variables when the project restores them for the play kind; a play started directly with a
    // stage file follows the project's switch for that.
    void RestoreProgress(int bFull, int playKind, int bStartedWithStage);

    // At a stage clear: hero `hero`'s values of every group the project carries over.
    void StoreCarriedState(int hero, const cCharaTemplate& live, int hp, int sp, int charaEffect, int effectParamA,
                           int effectParamB, int timeLeft, int lives, int bgm);
    // At stage setup: the held values onto the hero's definition, and time, lives and music into
    // the play (g_StageData and this progress). Nothing without a stored entry for the hero.
    void ApplyCarriedState(int hero, cCharaTemplate& definition);
    // HP and SP carried for the hero; each is left alone unless its group holds a value.
    void GetCarriedValues(int hero, int& hp, int& sp) const;
    // After a miss: the groups the project resets on a miss no longer hold their values.
    void ResetFlaggedValues();

    // A new run after the last stage: every world-map stage open again, the cursor at the start.
    void NextRun();
    // Moves m_nRankKind by steps over the ranking lists enabled for the play kind (0: onto the
    // nearest enabled one).
    void StepEnabledChoice(int playKind, int steps);
    // The five play totals of the rankings; the result total stays.
    void ClearPlayTotals();

    int32_t m_bCarryStored = 0;
    int32_t m_nMapX = 0;
    int32_t m_nMapY = 0;
    int32_t m_nAfterClear = 0;     // 1 new run and back to the map, 2 back to the title, else the map
    int32_t m_nRunCount = 0;
    int32_t m_bInStage = 0;
    std::string m_strStageBase;    // stage file name cut after its last '.' (or before "-1")
    std::string m_strResultName;   // m_strStageBase with the variation suffix
    int32_t m_nVariation = 0;
    int32_t m_nVariationVar = 0;
    int32_t m_nVariationValue = 0;
    int32_t m_nStageNo = 0;        // world-map or challenge stage number (1-based); 1 in free play
    int32_t m_nStageIndex = 0;     // position of the stage file in its numbered series (1 = first)
    int32_t m_nLivesStart = 0;     // LIVES_UNLIMITED = unlimited
    int32_t m_nLives = 0;          // LIVES_UNLIMITED = unlimited
    int32_t m_nStageScore = 0;     // 0..999999
    int32_t m_nScore = 0;
    int32_t m_nResultTotal = 0;
    int32_t m_nTimeLeftTotal = 0;
    int32_t m_nClearTimeTotal = 0;
    int32_t m_nHpTotal = 0;
    int32_t m_nSpTotal = 0;
    int32_t m_bNumbered = 0;
    int32_t m_nNextStageIndex = 0;  // set by the stage-clear command; 0 none
    std::string m_strNextStageFile;
    int32_t m_nBgm = 0;            // Bgm database number of the stage music playing; 0 none
    int32_t m_nBgmOption = 0;
    int32_t m_nWorld = 0;
    int32_t m_bBackToMap = 0;
    int32_t m_nReturnX = 0;
    int32_t m_nReturnY = 0;
    int32_t m_nChallengeOpen = 1;
    int32_t m_nLivesSnapshot = 0;
    int32_t m_nScoreSnapshot = 0;
    int32_t m_nSlot = -1;          // story slot in use (0-based); -1 none
    int32_t m_bAutoSave = 0;
    std::string m_strRankName = "aaa";
    int32_t m_bRankPanel = 0;
    int32_t m_nRankKind = 0;
    int32_t m_bStartPos = 0;
    int32_t m_nStartX = 0;
    int32_t m_nStartY = 0;
    int32_t m_nStartDir = 0;
    int32_t m_bClearFlag = 0;

    SYSTEMTIME m_stSaved;
    CheckedVector<int32_t> m_vCarryHeld;        // per carry-over group: 1 while it holds a value
    CheckedVector<cCarriedChara> m_vCarried;    // per hero
    CheckedVector<cStageResult> m_vResults;
    CheckedVector<cIntPairRecord> m_vChallenge;  // per challenge stage: cleared flag, best score
    CheckedVector<int32_t> m_vStageCleared;
    CheckedVector<int32_t> m_vVariables;
    CheckedVector<int32_t> m_vVarSnapshot;

private:
    void ApplyMigrations(uint32_t fileVersion);
    // Values the play uses as indexes, brought into range after a load.
    void BringIntoRange();

    // Files before the after-clear action kept another value in its place: read and dropped.
    int32_t m_nDroppedAfterClear = 0;
};

// With a non-zero flag: "_c", the variable number in three digits, "_" and the value go before a
// final '.' (or at the end). With 0 the name stays.
void BuildVariationName(std::string& name, int variation, int variationVar, int variationValue);

// Construction order: current progress, then the stage-start copies of the current and the
// previous play.
extern cSaveData g_SaveData;
extern cSaveData g_CurReplayProgress;
extern cSaveData g_PrevReplayProgress;
// One entry per story slot.
extern CheckedVector<SlotHeader> g_vSlotHeaders;
inline int SlotCount() { return static_cast<int>(g_vSlotHeaders.size()); }

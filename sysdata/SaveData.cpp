#include "sysdata/SaveData.h"

#include <algorithm>
#include <cstring>

#include "records/WorldMapData.h"
#include "sysdata/SystemData.h"

namespace {

// Data versions at which the progress gained members and lists.
constexpr uint32_t kBgmOptionFrom = 166;
constexpr uint32_t kAutoSaveFrom = 169;
constexpr uint32_t kHpSpTotalsFrom = 182;
constexpr uint32_t kBackToMapFrom = 190;
constexpr uint32_t kReturnPosFrom = 191;
constexpr uint32_t kWorldFrom = 194;
constexpr uint32_t kCarryHeldFrom = 501;
constexpr uint32_t kStartPosFrom = 678;
constexpr uint32_t kStartDirFrom = 679;
constexpr uint32_t kResultNameFrom = 724;
constexpr uint32_t kThousandVariablesBefore = 754;
constexpr uint32_t kVariationFrom = 758;
constexpr uint32_t kStageResultVariationFrom = 759;
constexpr uint32_t kStageZeroClearedFrom = 804;
constexpr uint32_t kInStageFrom = 915;  // also the next stage, the snapshots and the variable snapshot
constexpr uint32_t kAfterClearFrom = 916;
constexpr uint32_t kClearFlagFrom = 944;

constexpr int kOldVariableCount = 1000;
constexpr int32_t kOldBgmOption = 1;

// Integer lists take exactly the file's count; a negative count is damage.
bool ReadIntList(FILE* fp, CheckedVector<int32_t>& list) {
    int32_t count;
    if (!ReadI32(fp, count) || count < 0) return false;
    const size_t bytes = static_cast<size_t>(count) * sizeof(int32_t);
    if (bytes > static_cast<size_t>(SMALL_READ_BYTES) && bytes > static_cast<size_t>(DataBytesLeft(fp))) return false;
    CheckedVector<int32_t> values(static_cast<size_t>(count), 0);
    if (!ReadData(fp, values.data(), bytes)) return false;
    list.swap(values);
    return true;
}

bool WriteIntList(FILE* fp, const CheckedVector<int32_t>& list) {
    return WriteI32(fp, static_cast<int32_t>(list.size())) && WriteData(fp, list.data(), list.size() * sizeof(int32_t));
}

}  // namespace

cStageResult::cStageResult() {
    RegisterFields(DATA_VERSION);
    ResetFields();
}

void cStageResult::RegisterFields(uint32_t version) {
    ClearFields();
    AddStringField(&m_strStageFile);
    if (version >= kStageResultVariationFrom) {
        AddStringField(&m_strName);
        AddField(&m_nVariation);
        AddField(&m_nVariationVar);
        AddField(&m_nVariationValue);
    }
    AddField(&m_nValue);
}

int cStageResult::Load(FILE* fp) {
    if (!cDataRecord::Load(fp)) return 0;
    if (nFileVersion < kStageResultVariationFrom) {
        m_strName = m_strStageFile;
        m_nVariation = 0;
    }
    return 1;
}

cCarriedChara::cCarriedChara() {
    RegisterFields(DATA_VERSION);
    ResetFields();
}

void cCarriedChara::RegisterFields(uint32_t) {
    ClearFields();
    AddField(&m_nCarryHp);
    AddField(&m_nCarrySp);
    AddField(&m_nCarryTime);
    AddField(&m_nCarryLives);
    AddField(&m_nCarryBgm);
}

int cCarriedChara::Load(FILE* fp) { return cDataRecord::Load(fp) && m_Template.Load(fp) ? 1 : 0; }

int cCarriedChara::Save(FILE* fp) { return cDataRecord::Save(fp) && m_Template.Save(fp) ? 1 : 0; }

SlotHeader::SlotHeader() {
    RegisterFields(DATA_VERSION);
    ResetFields();
}

void SlotHeader::RegisterFields(uint32_t) {
    ClearFields();
    AddField(&m_bExists);
}

cSaveData::cSaveData() { Reset(0); }

void cSaveData::RegisterFields(uint32_t version) {
    ClearFields();
    auto field = [&](int32_t* member, uint32_t from) {
        if (version >= from) AddField(member);
    };
    auto text = [&](std::string* member, uint32_t from) {
        if (version >= from) AddStringField(member);
    };
    field(&m_bCarryStored, 0);
    field(&m_nMapX, 0);
    field(&m_nMapY, 0);
    AddField(version >= kAfterClearFrom ? &m_nAfterClear : &m_nDroppedAfterClear);
    field(&m_nRunCount, 0);
    field(&m_bInStage, kInStageFrom);
    text(&m_strStageBase, 0);
    text(&m_strResultName, kResultNameFrom);
    field(&m_nVariation, kVariationFrom);
    field(&m_nVariationVar, kVariationFrom);
    field(&m_nVariationValue, kVariationFrom);
    field(&m_nStageNo, 0);
    field(&m_nStageIndex, 0);
    field(&m_nLivesStart, 0);
    field(&m_nLives, 0);
    field(&m_nStageScore, 0);
    field(&m_nScore, 0);
    field(&m_nResultTotal, 0);
    field(&m_nTimeLeftTotal, 0);
    field(&m_nClearTimeTotal, 0);
    field(&m_nHpTotal, kHpSpTotalsFrom);
    field(&m_nSpTotal, kHpSpTotalsFrom);
    field(&m_bNumbered, 0);
    field(&m_nNextStageIndex, kInStageFrom);
    text(&m_strNextStageFile, kInStageFrom);
    field(&m_nBgm, 0);
    field(&m_nBgmOption, kBgmOptionFrom);
    field(&m_nWorld, kWorldFrom);
    field(&m_bBackToMap, kBackToMapFrom);
    field(&m_nReturnX, kReturnPosFrom);
    field(&m_nReturnY, kReturnPosFrom);
    field(&m_nChallengeOpen, 0);
    field(&m_nLivesSnapshot, kInStageFrom);
    field(&m_nScoreSnapshot, kInStageFrom);
    field(&m_nSlot, 0);
    field(&m_bAutoSave, kAutoSaveFrom);
    text(&m_strRankName, 0);
    field(&m_bRankPanel, 0);
    field(&m_nRankKind, 0);
    field(&m_bStartPos, kStartPosFrom);
    field(&m_nStartX, kStartPosFrom);
    field(&m_nStartY, kStartPosFrom);
    field(&m_nStartDir, kStartDirFrom);
    field(&m_bClearFlag, kClearFlagFrom);
}

void cSaveData::Reset(int challengeStages) {
    // Every member, whatever version the registration of the moment stands at.
    RegisterFields(DATA_VERSION);
    for (const FieldDesc& f : Fields()) std::memset(f.member, 0, static_cast<size_t>(f.count) * f.size);
    for (const StringDesc& s : Strings()) s.string->clear();
    m_vCarryHeld.assign(CARRY_GROUP_COUNT, 0);
    m_vCarried.assign(1, cCarriedChara());
    m_vStageCleared.assign(STAGE_CLEARED_COUNT, 0);
    m_vStageCleared[0] = 1;
    m_vVariables.assign(GAME_VARIABLE_COUNT, 0);
    m_vResults.clear();
    m_vChallenge.assign(static_cast<size_t>(std::max(challengeStages, 0)), cIntPairRecord());
    m_nChallengeOpen = 1;
    m_nSlot = -1;
    m_strRankName = "aaa";
}

void cSaveData::PrepareSave() {
    // A position outside the map (an older map, or a damaged file) would index past its cells.
    const cWorldMapData& map = g_WorldMapData;
    if (m_nMapX < 0 || m_nMapX >= map.m_nWidth) m_nMapX = map.m_nStartX;
    if (m_nMapY < 0 || m_nMapY >= map.m_nHeight) m_nMapY = map.m_nStartY;
    const int32_t stages = std::max(g_SystemData.m_nChallengeStages, 0);
    m_vChallenge.resize(static_cast<size_t>(stages), cIntPairRecord());
    if (m_nChallengeOpen > stages) m_nChallengeOpen = stages;
}

int cSaveData::Load(FILE* fp) {
    const uint32_t v = nFileVersion;
    if (!cDataRecord::Load(fp)) return 0;
    // Lists absent from older files keep what they held.
    SavedTime saved;
    CheckedVector<int32_t> carryHeld = m_vCarryHeld;
    CheckedVector<cCarriedChara> carried;
    CheckedVector<cStageResult> results;
    CheckedVector<cIntPairRecord> challenge;
    CheckedVector<int32_t> stageCleared;
    CheckedVector<int32_t> variables;
    CheckedVector<int32_t> varSnapshot = m_vVarSnapshot;
    const bool ok = ReadData(fp, &saved, sizeof saved) && (v < kCarryHeldFrom || ReadIntList(fp, carryHeld)) &&
                    ReadListReplace(fp, carried, cCarriedChara()) && ReadListReplace(fp, results, cStageResult()) &&
                    ReadListReplace(fp, challenge, cIntPairRecord()) && ReadIntList(fp, stageCleared) &&
                    ReadIntList(fp, variables) && (v < kInStageFrom || ReadIntList(fp, varSnapshot));
    if (!ok) return 0;
    m_stSaved = saved;
    m_vCarryHeld.swap(carryHeld);
    m_vCarried.swap(carried);
    m_vResults.swap(results);
    m_vChallenge.swap(challenge);
    m_vStageCleared.swap(stageCleared);
    m_vVariables.swap(variables);
    m_vVarSnapshot.swap(varSnapshot);
    if (v < DATA_VERSION) ApplyMigrations(v);
    PrepareSave();
    return 1;
}

int cSaveData::Save(FILE* fp) {
    PrepareSave();
    const bool ok = cDataRecord::Save(fp) && WriteData(fp, &m_stSaved, sizeof m_stSaved) &&
                    WriteIntList(fp, m_vCarryHeld) && WriteList(fp, m_vCarried) && WriteList(fp, m_vResults) &&
                    WriteList(fp, m_vChallenge) && WriteIntList(fp, m_vStageCleared) &&
                    WriteIntList(fp, m_vVariables) && WriteIntList(fp, m_vVarSnapshot);
    return ok ? 1 : 0;
}

void cSaveData::ApplyMigrations(uint32_t v) {
    if (v < kBgmOptionFrom) m_nBgmOption = kOldBgmOption;
    if (v < kAutoSaveFrom) m_bAutoSave = 0;
    if (v < kHpSpTotalsFrom) m_nHpTotal = m_nSpTotal = 0;
    if (v < kBackToMapFrom) m_bBackToMap = 0;
    if (v < kReturnPosFrom) m_nReturnX = m_nReturnY = 0;
    if (v < kWorldFrom) m_nWorld = 0;
    if (v < kCarryHeldFrom) m_vCarryHeld.assign(CARRY_GROUP_COUNT, 1);
    if (v < kThousandVariablesBefore) {
        m_vVariables.resize(kOldVariableCount, 0);
        m_vVarSnapshot.assign(kOldVariableCount, 0);
    }
    if (v < kStageZeroClearedFrom) {
        // A damaged file may bring no entries at all: entry 0 must still exist to be set.
        if (m_vStageCleared.empty()) m_vStageCleared.resize(1, 0);
        m_vStageCleared[0] = 1;
    }
}

/*
 * Keeps the progress of a play in memory and turns it into a file body and back. Registration
 * decides which scalar and string members belong to a given data version. Load reads them, then
 * the saved time and the lists, and passes the result through migrations, range checks and
 * PrepareSave, so play code can index the lists directly. During play the stage name, best
 * results, totals and retry snapshot change in the same object. PrepareSave, RecomputeTotal,
 * NextRun and others read g_WorldMapData or g_SystemData, so those must hold the current project
 * first.
 */
#include "sysdata/SaveData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "records/WorldMapData.h"
#include "sysdata/SystemData.h"

namespace {

// Data versions at which the progress gained members and lists.
constexpr uint32_t kBgmOptionFrom = 166;
// Each From value is the first version that has the member: a file of 168 lacks m_bAutoSave, one
// of 169 holds it. Registration and ApplyMigrations test the same constant, so a member is either
// read or given a default.
constexpr uint32_t kAutoSaveFrom = 169;
constexpr uint32_t kHpSpTotalsFrom = 182;
constexpr uint32_t kBackToMapFrom = 190;
constexpr uint32_t kReturnPosFrom = 191;
constexpr uint32_t kWorldFrom = 194;
constexpr uint32_t kCarryHeldFrom = 501;
constexpr uint32_t kStartPosFrom = 678;
constexpr uint32_t kStartDirFrom = 679;
constexpr uint32_t kResultNameFrom = 724;
// An upper bound, unlike its neighbours: version 753 still gets its variable list resized, 754
// does not.
constexpr uint32_t kThousandVariablesBefore = 754;
constexpr uint32_t kVariationFrom = 758;
constexpr uint32_t kStageResultVariationFrom = 759;
constexpr uint32_t kStageZeroClearedFrom = 804;
constexpr uint32_t kInStageFrom = 915;  // also the next stage, the snapshots and the variable snapshot
constexpr uint32_t kAfterClearFrom = 916;
constexpr uint32_t kClearFlagFrom = 944;

constexpr int32_t kOldBgmOption = 1;
// The slot values a loaded file may name; outside them no slot is in use.
constexpr int32_t kNoSlot = -1;
constexpr int kPlayKindStory = 0;
constexpr int kPlayKindChallenge = 1;
constexpr int kPlayKindFree = 2;

// Integer lists take exactly the file's count; a negative count is damage.
bool ReadIntList(FILE* fp, CheckedVector<int32_t>& list) {
    // The list is replaced only after the whole read succeeds; a failure leaves the caller's
    // values alone.
    int32_t count;
    if (!ReadI32(fp, count) || count < 0) return false;
    const size_t bytes = static_cast<size_t>(count) * sizeof(int32_t);
    // Checked before allocating, so a damaged count cannot ask for far more memory than the file
    // could fill. Small lists skip the check, as ReadData fails by itself when the bytes are not
    // there.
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
    // The name and variation members sit between the stage file and the value, so an older file
    // must be read without them or m_nValue would come from the wrong place.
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
    // Results are looked up by m_strName, so an older entry takes its stage file as the key. The
    // variation flag is cleared because RecomputeTotal passes it to the map search.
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

// The version is ignored: these five values are registered alike for every file. The template is a
// record of its own and follows them in Load and Save, in that same order.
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

// Only m_bExists is registered. The damaged flag and the saved time are set by the code that fills
// the slot list.
void SlotHeader::RegisterFields(uint32_t) {
    ClearFields();
    AddField(&m_bExists);
}

// The variable snapshot stays empty here, since Reset does not touch it; RestoreProgress pads a
// short one for that reason.
cSaveData::cSaveData() { Reset(0); }

// The order of these calls is the order of the values in the body. A new member needs its own
// first version and a matching default in ApplyMigrations, otherwise older files are read out of
// step or leave the member at its previous value.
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
    // Both cases register one integer, which keeps the following members in place. For files
    // before 916 the value lands in the dropped member and m_nAfterClear keeps what it held.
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

// Everything registered is cleared first and the defaults that are not zero are set afterwards, so
// a new default belongs below the two loops. A negative stage count gives an empty challenge list.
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
    // Each axis is corrected by itself: on a map 20 wide, x = 20 goes to the start column while a
    // valid y stays.
    if (m_nMapX < 0 || m_nMapX >= map.m_nWidth) m_nMapX = map.m_nStartX;
    if (m_nMapY < 0 || m_nMapY >= map.m_nHeight) m_nMapY = map.m_nStartY;
    const int32_t stages = std::max(g_SystemData.m_nChallengeStages, 0);
    // Growing adds blank entries behind the existing ones; shrinking drops the entries of stages
    // beyond the project's count, and their best scores with them.
    m_vChallenge.resize(static_cast<size_t>(stages), cIntPairRecord());
    if (m_nChallengeOpen > stages) m_nChallengeOpen = stages;
}

// The lists and the saved time go through locals, so a failed read leaves them unchanged. The
// scalar members have no such copy, which is why a caller that must keep its progress loads into a
// scratch object, as LoadProgress does.
int cSaveData::Load(FILE* fp) {
    const uint32_t v = nFileVersion;
    if (!cDataRecord::Load(fp)) return 0;
    // Lists absent from older files keep what they held.
    SYSTEMTIME saved;
    CheckedVector<int32_t> carryHeld = m_vCarryHeld;
    CheckedVector<cCarriedChara> carried;
    CheckedVector<cStageResult> results;
    CheckedVector<cIntPairRecord> challenge;
    CheckedVector<int32_t> stageCleared;
    CheckedVector<int32_t> variables;
    CheckedVector<int32_t> varSnapshot = m_vVarSnapshot;
    // The && chain reads strictly in file order and stops at the first failure. Save writes the
    // same sequence, so a list added to one must be added at the same place in the other.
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
    // Migrations come first because they tell old files by version; the range checks then apply to
    // files of every version, and PrepareSave fits the result to the current map and challenge
    // count.
    if (v < DATA_VERSION) ApplyMigrations(v);
    BringIntoRange();
    PrepareSave();
    return 1;
}

// Saving can change the live progress, since PrepareSave may move the map position or resize the
// challenge list. Every list is written without a version test.
int cSaveData::Save(FILE* fp) {
    PrepareSave();
    const bool ok = cDataRecord::Save(fp) && WriteData(fp, &m_stSaved, sizeof m_stSaved) &&
                    WriteIntList(fp, m_vCarryHeld) && WriteList(fp, m_vCarried) && WriteList(fp, m_vResults) &&
                    WriteList(fp, m_vChallenge) && WriteIntList(fp, m_vStageCleared) &&
                    WriteIntList(fp, m_vVariables) && WriteIntList(fp, m_vVarSnapshot);
    return ok ? 1 : 0;
}

// The tests are independent, not a chain: a file of version 190 skips the back-to-map default but
// still gets the return position, world and all later ones.
void cSaveData::ApplyMigrations(uint32_t v) {
    if (v < kBgmOptionFrom) m_nBgmOption = kOldBgmOption;
    if (v < kAutoSaveFrom) m_bAutoSave = 0;
    if (v < kHpSpTotalsFrom) m_nHpTotal = m_nSpTotal = 0;
    if (v < kBackToMapFrom) m_bBackToMap = 0;
    if (v < kReturnPosFrom) m_nReturnX = m_nReturnY = 0;
    if (v < kWorldFrom) m_nWorld = 0;
    // Older files have no flags per group, so every group counts as holding a value.
    if (v < kCarryHeldFrom) m_vCarryHeld.assign(CARRY_GROUP_COUNT, 1);
    if (v < kThousandVariablesBefore) {
        // These files held variables 0-999 only, but the game addresses 0-1000: variable 1000
        // starts at 0 like any other unset variable.
        m_vVariables.resize(GAME_VARIABLE_COUNT, 0);
        m_vVarSnapshot.assign(GAME_VARIABLE_COUNT, 0);
    }
    if (v < kStageZeroClearedFrom) {
        // A damaged file may bring no entries at all: entry 0 must still exist to be set.
        if (m_vStageCleared.empty()) m_vStageCleared.resize(1, 0);
        m_vStageCleared[0] = 1;
    }
}

void cSaveData::BringIntoRange() {
    // Unlike the two lists below, this one is set to the exact group count, so extra entries are
    // cut.
    m_vCarryHeld.resize(CARRY_GROUP_COUNT, 0);
    // Padded, never cut: whatever lies beyond the ends survives the next save.
    if (m_vStageCleared.size() < static_cast<size_t>(STAGE_CLEARED_COUNT)) m_vStageCleared.resize(STAGE_CLEARED_COUNT, 0);
    if (m_vVariables.size() < static_cast<size_t>(GAME_VARIABLE_COUNT)) m_vVariables.resize(GAME_VARIABLE_COUNT, 0);
    // Slots run from 0 to 98; a stored 99 or -5 becomes -1, no slot in use.
    if (m_nSlot < kNoSlot || m_nSlot >= STORY_SLOT_COUNT) m_nSlot = kNoSlot;
    if (m_nRankKind < 0 || m_nRankKind >= RANK_LIST_COUNT) m_nRankKind = 0;
}

// With variable 5 and value 2, "boss." becomes "boss_c005_2.", and "boss" becomes "boss_c005_2".
// Three digits are a minimum: variable 1000 gives "_c1000_2". The longest suffix of two ints is 25
// characters, so the buffer holds it.
void BuildVariationName(std::string& name, int variation, int variationVar, int variationValue) {
    if (!variation) return;
    const bool dot = !name.empty() && name.back() == '.';
    if (dot) name.pop_back();
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "_c%03d_%d", variationVar, variationValue);
    name += suffix;
    if (dot) name += '.';
}

void cSaveData::SetStageName(const std::string& file, int variation, int variationVar, int variationValue) {
    m_strStageBase = file;
    m_nVariation = variation;
    m_nVariationVar = variationVar;
    m_nVariationValue = variationValue;
    m_bNumbered = 0;
    // Only the character after the '-' is tested: "a-12" counts as a series too. Neither '-' nor
    // '.' can be the second byte of a Shift-JIS character, so a byte scan is safe.
    size_t cut = std::string::npos;
    // The scan runs from the end, so the last "-1" decides: "a-1-2.x" skips "-2" and is cut to
    // "a.".
    for (size_t i = file.size(); i-- > 0;) {
        if (file[i] == '-' && i + 1 < file.size() && file[i + 1] == '1') {
            cut = i;
            break;
        }
    }
    if (cut != std::string::npos) {
        m_bNumbered = 1;
        m_strStageBase = file.substr(0, cut) + ".";
    } else if (const size_t dot = file.rfind('.'); dot != std::string::npos) {
        m_strStageBase = file.substr(0, dot + 1);
    } else {
        // Stage files carry an extension; a bare name still ends in '.' like every other base.
        m_strStageBase = file + ".";
    }
    // The base is kept without the suffix and the result name gets it, so variations of one stage
    // share a base but have separate results.
    m_strResultName = m_strStageBase;
    BuildVariationName(m_strResultName, m_nVariation, m_nVariationVar, m_nVariationValue);
}

void cSaveData::RecordStageResult(const std::string& stageFile, const std::string& name, int variation,
                                  int variationVar, int variationValue, int value) {
    // The total moves by the difference only: with 300 stored and a total of 1000, a value of 450
    // gives 450 and 1150. An equal or lower value changes nothing.
    for (cStageResult& r : m_vResults) {
        if (r.m_strName != name) continue;
        if (r.m_nValue >= value) return;
        m_nResultTotal += value - r.m_nValue;
        r.m_nValue = value;
        return;
    }
    cStageResult r;
    r.m_strStageFile = stageFile;
    r.m_strName = name;
    r.m_nVariation = variation;
    r.m_nVariationVar = variationVar;
    r.m_nVariationValue = variationValue;
    r.m_nValue = value;
    // A first result is stored even when it is 0, so that the stage has an entry.
    m_vResults.push_back(r);
    m_nResultTotal += value;
}

int cSaveData::FindStageResult(const std::string& name) const {
    for (const cStageResult& r : m_vResults) {
        if (r.m_strName == name) return r.m_nValue;
    }
    return 0;
}

// Results of stages no longer on the map stay in the list but are not counted, so they count again
// if the stage returns. SaveStorySlot calls this before writing, which replaces the running sum
// kept by RecordStageResult.
void cSaveData::RecomputeTotal() {
    int32_t total = 0;
    for (const cStageResult& r : m_vResults) {
        if (g_WorldMapData.FindStage(r.m_strStageFile, r.m_nVariation, r.m_nVariationVar, r.m_nVariationValue))
            total += r.m_nValue;
    }
    m_nResultTotal = total;
}

void cSaveData::RecordChallengeClear(int stage) {
    // A progress without challenge entries keeps no scores but still opens the next stage.
    if (!m_vChallenge.empty()) {
        // stage counts from 1, so it must be at least 1 and within the list whenever the list has
        // entries.
        cIntPairRecord& entry = m_vChallenge[stage - 1];
        entry.m_nFirst = 1;
        if (m_nScore > entry.m_nSecond) {
            m_nResultTotal += m_nScore - entry.m_nSecond;
            entry.m_nSecond = m_nScore;
        }
    }
    // With five stages, clearing stage 3 while 3 is open opens 4; clearing 2 again leaves 4;
    // clearing 5 stays at 5. Clearing an early stage never closes later ones.
    if (m_nChallengeOpen <= stage) m_nChallengeOpen = std::min(stage + 1, static_cast<int>(g_SystemData.m_nChallengeStages));
}

void cSaveData::SnapshotProgress() {
    m_vVarSnapshot = m_vVariables;
    m_nLivesSnapshot = m_nLives;
    m_nScoreSnapshot = m_nScore;
}

// The start with a stage file is tested before the play kind and overrides it. A full restore
// skips the switches, and a kind outside the three restores the variables.
void cSaveData::RestoreProgress(int bFull, int playKind, int bStartedWithStage) {
    bool variables = true;
    if (!bFull) {
        const cSystemData& sd = g_SystemData;
        if (bStartedWithStage) variables = sd.m_bRetryRestoreDirect != 0;
        else if (playKind == kPlayKindStory) variables = sd.m_bRetryRestoreStory != 0;
        else if (playKind == kPlayKindChallenge) variables = sd.m_bRetryRestoreChallenge != 0;
        else if (playKind == kPlayKindFree) variables = sd.m_bRetryRestoreFree != 0;
    }
    if (variables) {
        m_vVariables = m_vVarSnapshot;
        // A snapshot from an older file may be short: every variable must stay addressable.
        if (m_vVariables.size() < static_cast<size_t>(GAME_VARIABLE_COUNT)) m_vVariables.resize(GAME_VARIABLE_COUNT, 0);
    }
    m_nScore = m_nScoreSnapshot;
    // After a miss the lives stay as they are now; putting back the snapshot would return the life
    // just lost.
    if (bFull) m_nLives = m_nLivesSnapshot;
}

void cSaveData::NextRun() {
    ++m_nRunCount;
    // Clearing keeps the list's length, and entry 0 is set again as in Reset. Variables, results
    // and scores carry on into the new run.
    std::fill(m_vStageCleared.begin(), m_vStageCleared.end(), 0);
    if (m_vStageCleared.empty()) m_vStageCleared.resize(STAGE_CLEARED_COUNT, 0);
    m_vStageCleared[0] = 1;
    m_nMapX = g_WorldMapData.m_nStartX;
    m_nMapY = g_WorldMapData.m_nStartY;
}

// playKind indexes the project's ranking settings directly and must be valid. A kind beyond the
// end of the list counts as disabled.
void cSaveData::StepEnabledChoice(int playKind, int steps) {
    const CheckedVector<uint8_t>& lists = g_SystemData.m_vRankConfigs[playKind].m_vLists;
    auto enabled = [&](int kind) { return kind < static_cast<int>(lists.size()) && lists[kind] != 0; };
    int count = 0;
    for (int kind = 0; kind < RANK_LIST_COUNT; ++kind) count += enabled(kind) ? 1 : 0;
    // With nothing enabled the loops below would never end.
    if (count == 0) return;
    int kind = m_nRankKind >= 0 && m_nRankKind < RANK_LIST_COUNT ? m_nRankKind : 0;
    auto forward = [&] {
        do kind = (kind + 1) % RANK_LIST_COUNT;
        while (!enabled(kind));
    };
    auto backward = [&] {
        do kind = (kind + RANK_LIST_COUNT - 1) % RANK_LIST_COUNT;
        while (!enabled(kind));
    };
    // Zero steps keeps an enabled kind; from a disabled one it searches upwards and wraps round to
    // 0.
    if (steps == 0) {
        while (!enabled(kind)) kind = (kind + 1) % RANK_LIST_COUNT;
    } else {
        // Moves over the enabled kinds repeat every `count` steps.
        int moves = static_cast<int>(static_cast<int64_t>(steps < 0 ? -static_cast<int64_t>(steps) : steps) % count);
        // A full round instead of no move: from an enabled kind it ends where it began, but from a
        // disabled one it reaches an enabled kind. With three enabled, 7 steps make one move and 6
        // make three.
        if (moves == 0) moves = count;
        for (int i = 0; i < moves; ++i) steps > 0 ? forward() : backward();
    }
    m_nRankKind = kind;
}

// The score snapshot is not cleared, so a RestoreProgress before the next SnapshotProgress brings
// the old score back.
void cSaveData::ClearPlayTotals() {
    m_nScore = 0;
    m_nTimeLeftTotal = 0;
    m_nClearTimeTotal = 0;
    m_nHpTotal = 0;
    m_nSpTotal = 0;
}

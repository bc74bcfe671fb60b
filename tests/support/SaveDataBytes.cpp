/*
 * Builds the bytes of a progress file for one data version from two tables and a set of lists. Set
 * and SetString check a member's name against the tables and keep its value by name; Bytes then
 * walks the tables in order, skips the rows the version does not hold and writes 0 or an empty
 * string for members that were not set. The lists follow in a fixed order, each behind its count,
 * and some of them only from a certain version on.
 */
#include "support/SaveDataBytes.h"

#include <stdexcept>

#include "support/RecordBytes.h"

// Row order is byte order, so moving a row changes every file that holds it. The from values need
// not rise down the table, because a member stands where the file holds it: m_bInStage (915) comes
// before m_nStageNo (0).
const std::vector<SaveFileInt> SaveFileInts = {
    {"m_bCarryStored", 0, &cSaveData::m_bCarryStored},
    {"m_nMapX", 0, &cSaveData::m_nMapX},
    {"m_nMapY", 0, &cSaveData::m_nMapY},
    {"m_nAfterClear", 0, &cSaveData::m_nAfterClear},
    {"m_nRunCount", 0, &cSaveData::m_nRunCount},
    {"m_bInStage", 915, &cSaveData::m_bInStage},
    {"m_nVariation", 758, &cSaveData::m_nVariation},
    {"m_nVariationVar", 758, &cSaveData::m_nVariationVar},
    {"m_nVariationValue", 758, &cSaveData::m_nVariationValue},
    {"m_nStageNo", 0, &cSaveData::m_nStageNo},
    {"m_nStageIndex", 0, &cSaveData::m_nStageIndex},
    {"m_nLivesStart", 0, &cSaveData::m_nLivesStart},
    {"m_nLives", 0, &cSaveData::m_nLives},
    {"m_nStageScore", 0, &cSaveData::m_nStageScore},
    {"m_nScore", 0, &cSaveData::m_nScore},
    {"m_nResultTotal", 0, &cSaveData::m_nResultTotal},
    {"m_nTimeLeftTotal", 0, &cSaveData::m_nTimeLeftTotal},
    {"m_nClearTimeTotal", 0, &cSaveData::m_nClearTimeTotal},
    {"m_nHpTotal", 182, &cSaveData::m_nHpTotal},
    {"m_nSpTotal", 182, &cSaveData::m_nSpTotal},
    {"m_bNumbered", 0, &cSaveData::m_bNumbered},
    {"m_nNextStageIndex", 915, &cSaveData::m_nNextStageIndex},
    {"m_nBgm", 0, &cSaveData::m_nBgm},
    {"m_nBgmOption", 166, &cSaveData::m_nBgmOption},
    {"m_nWorld", 194, &cSaveData::m_nWorld},
    {"m_bBackToMap", 190, &cSaveData::m_bBackToMap},
    {"m_nReturnX", 191, &cSaveData::m_nReturnX},
    {"m_nReturnY", 191, &cSaveData::m_nReturnY},
    {"m_nChallengeOpen", 0, &cSaveData::m_nChallengeOpen},
    {"m_nLivesSnapshot", 915, &cSaveData::m_nLivesSnapshot},
    {"m_nScoreSnapshot", 915, &cSaveData::m_nScoreSnapshot},
    {"m_nSlot", 0, &cSaveData::m_nSlot},
    {"m_bAutoSave", 169, &cSaveData::m_bAutoSave},
    {"m_bRankPanel", 0, &cSaveData::m_bRankPanel},
    {"m_nRankKind", 0, &cSaveData::m_nRankKind},
    {"m_bStartPos", 678, &cSaveData::m_bStartPos},
    {"m_nStartX", 678, &cSaveData::m_nStartX},
    {"m_nStartY", 678, &cSaveData::m_nStartY},
    {"m_nStartDir", 679, &cSaveData::m_nStartDir},
    {"m_bClearFlag", 944, &cSaveData::m_bClearFlag},
};

const std::vector<SaveFileString> SaveFileStrings = {
    {"m_strStageBase", 0, &cSaveData::m_strStageBase},
    {"m_strResultName", 724, &cSaveData::m_strResultName},
    {"m_strNextStageFile", 915, &cSaveData::m_strNextStageFile},
    {"m_strRankName", 0, &cSaveData::m_strRankName},
};

// A known member that the version does not store is accepted here and then left out by Bytes; only
// a name missing from the table throws. Setting a member again replaces its value.
SaveFile& SaveFile::Set(const std::string& member, int32_t value) {
    for (const SaveFileInt& i : SaveFileInts) {
        if (member == i.name) {
            m_ints[member] = value;
            return *this;
        }
    }
    throw std::invalid_argument("no progress integer " + member);
}

SaveFile& SaveFile::SetString(const std::string& member, const std::string& text) {
    for (const SaveFileString& s : SaveFileStrings) {
        if (member == s.name) {
            m_strings[member] = text;
            return *this;
        }
    }
    throw std::invalid_argument("no progress string " + member);
}

namespace {

// An empty list still writes its count, 0.
void IntList(RecordBytes& b, const std::vector<int32_t>& list) {
    b.I32(static_cast<int32_t>(list.size()));
    for (int32_t v : list) b.I32(v);
}

}  // namespace

std::string SaveFile::Bytes() const {
    RecordBytes b;
    // The version is exactly the first four bytes; ReplayFileBytes relies on this when it cuts
    // them off to embed the progress in a replay.
    b.U32(m_version);
    // The count goes ahead of the values, so the table is walked twice, and both walks must apply
    // the same version test or the count would not match what follows.
    int ints = 0;
    for (const SaveFileInt& i : SaveFileInts) ints += m_version >= i.from ? 1 : 0;
    b.I32(ints);
    for (const SaveFileInt& i : SaveFileInts) {
        if (m_version < i.from) continue;
        auto it = m_ints.find(i.name);
        b.I32(it == m_ints.end() ? 0 : it->second);
    }
    // Version 700 counts 2 strings, 724 counts 3 and 915 counts all 4.
    int strings = 0;
    for (const SaveFileString& s : SaveFileStrings) strings += m_version >= s.from ? 1 : 0;
    b.I32(strings);
    for (const SaveFileString& s : SaveFileStrings) {
        if (m_version < s.from) continue;
        auto it = m_strings.find(s.name);
        b.Str(it == m_strings.end() ? std::string() : it->second);
    }
    // Eight 16-bit words with no count before them, low byte first: 0x07EA is written as EA 07.
    for (uint16_t word : saved) b.U8(static_cast<uint8_t>(word & 0xFF)).U8(static_cast<uint8_t>(word >> 8));
    // Before 501 even the count is absent, so the carried heroes follow the saved time directly.
    if (m_version >= 501) IntList(b, carryHeld);
    b.I32(static_cast<int32_t>(carried.size()));
    for (const SaveFileCarried& c : carried) {
        // The 5 counts the integers that follow; the closing 0 stands where a result has its count
        // of strings.
        b.I32(5).I32(c.hp).I32(c.sp).I32(c.time).I32(c.lives).I32(c.bgm).I32(0);
        b.Append(stagebytes::CharaEntry(m_version, c.chara, stagebytes::Head(c.name)));
    }
    b.I32(static_cast<int32_t>(results.size()));
    for (const SaveFileResult& r : results) {
        // From 759 a result has four integers, with value last, and two strings; before that just
        // value and stageFile. Both counts must change together with the fields they announce.
        const bool named = m_version >= 759;
        b.I32(named ? 4 : 1);
        if (named) b.I32(r.variation).I32(r.variationVar).I32(r.variationValue);
        b.I32(r.value);
        b.I32(named ? 2 : 1).Str(r.stageFile);
        if (named) b.Str(r.name);
    }
    b.I32(static_cast<int32_t>(challenge.size()));
    for (const auto& [cleared, best] : challenge) b.I32(2).I32(cleared).I32(best).I32(0);
    IntList(b, stageCleared);
    IntList(b, variables);
    if (m_version >= 915) IntList(b, varSnapshot);
    return b.Bytes();
}

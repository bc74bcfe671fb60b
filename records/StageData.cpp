/*
 * Reads, upgrades, checks and writes a stage record and the small records it owns. Each record
 * registers pointers to its members in file order for a given version, and the base class moves
 * those fields; the code here adds the lists around them. Load works out how the rows were
 * written, reads the body and the lists, then runs Migrate on older data and Fixup on the result.
 * Save runs Fixup first and writes the same sequence, so a change to one side needs the same
 * change to the other.
 */
#include "records/StageData.h"

#include <algorithm>
#include <cstring>

#include "base/Timing.h"
#include "records/BlockData.h"
#include "records/Database.h"

namespace {

// The first three constants are the last version with the older layout (tested as v > N), while
// BG_SPEED_VERSION is the first with the newer one (tested as v >= N).
constexpr uint32_t SCREEN_OUT_SIDES_VERSION = 124;
constexpr uint32_t BG_SHOWN_VERSION = 61;
constexpr uint32_t BG_SCROLL_VERSION = 60;
constexpr uint32_t BG_SPEED_VERSION = 876;
constexpr int HIT_LEVEL_HIGH = 11;   // levels 11-19 keep the full speed limit
constexpr double FULL_SPEED_LIMIT = 60.0;

// Each entry is preceded by one word, which is read and dropped. A count of zero or less gives an
// empty list and counts as success; a read that fails midway leaves the list at full size with
// default entries at its end.
template <typename T>
bool ReadPlacedList(FILE* fp, CheckedVector<T>& list) {
    int32_t count;
    if (!ReadListCount(fp, count)) return false;
    list.clear();
    if (count <= 0) return true;
    list.assign(static_cast<size_t>(count), T());
    for (int32_t i = 0; i < count; ++i) {
        int32_t reserved;
        if (!ReadI32(fp, reserved) || !list[i].Load(fp)) return false;
    }
    return true;
}

// Mirrors ReadPlacedList: the count, then a zero word before each element.
template <typename T>
bool WritePlacedList(FILE* fp, CheckedVector<T>& list) {
    if (!WriteI32(fp, static_cast<int32_t>(list.size()))) return false;
    for (T& element : list) {
        if (!WriteI32(fp, 0) || !element.Save(fp)) return false;
    }
    return true;
}

// Reads into a temporary vector, so a short read leaves the list as it was. Unlike ReadPlacedList,
// a count of zero or less also keeps the old contents, which is how rankings preset by the caller
// survive an empty stored list.
bool ReadIntList(FILE* fp, CheckedVector<int32_t>& list) {
    int32_t n;
    if (!ReadListCount(fp, n)) return false;
    if (n <= 0) return true;
    std::vector<int32_t> values(static_cast<size_t>(n));
    for (int32_t& value : values) {
        if (!ReadI32(fp, value)) return false;
    }
    list.assign(values.begin(), values.end());
    return true;
}

bool WriteIntList(FILE* fp, const CheckedVector<int32_t>& list) {
    if (!WriteI32(fp, static_cast<int32_t>(list.size()))) return false;
    for (int32_t value : list) {
        if (!WriteI32(fp, value)) return false;
    }
    return true;
}

// The value list must not be longer than the array, since nothing stops the copy at N; a shorter
// one leaves the remaining elements unchanged.
template <size_t N>
void SetInts(int32_t (&target)[N], std::initializer_list<int32_t> values) {
    std::copy(values.begin(), values.end(), target);
}

}  // namespace

// ---- screen-out areas ------------------------------------------------------------------------

cScreenOutArea::cScreenOutArea() {
    RegisterFields(DATA_VERSION);
    ResetFields();
}

cScreenOutArea& cScreenOutArea::operator=(const cScreenOutArea& s) {
    if (this == &s) return *this;
    cDataRecord::operator=(s);
    Set(s.m_bLeft, s.m_bRight, s.m_bTop, s.m_bBottom, s.m_nLeft, s.m_nRight, s.m_nTop, s.m_nBottom);
    return *this;
}

// Up to version 124 a file holds five values, the left switch and four distances; from 125 it
// holds eight. The switches for the other three sides are then simply not registered, so they come
// from what was set before the load.
void cScreenOutArea::RegisterFields(uint32_t v) {
    ClearFields();
    AddField(&m_bLeft);
    if (v > SCREEN_OUT_SIDES_VERSION) {
        AddField(&m_bRight);
        AddField(&m_bTop);
        AddField(&m_bBottom);
    }
    AddField(&m_nLeft);
    AddField(&m_nRight);
    AddField(&m_nTop);
    AddField(&m_nBottom);
}

void cScreenOutArea::Set(int left, int right, int top, int bottom, int distLeft, int distRight, int distTop,
                         int distBottom) {
    m_bLeft = left;
    m_bRight = right;
    m_bTop = top;
    m_bBottom = bottom;
    m_nLeft = distLeft;
    m_nRight = distRight;
    m_nTop = distTop;
    m_nBottom = distBottom;
}

// ---- backgrounds -----------------------------------------------------------------------------

cStageBg::cStageBg() {
    RegisterFields(DATA_VERSION);
    Init();
}

cStageBg& cStageBg::operator=(const cStageBg& s) {
    if (this == &s) return *this;
    cDataRecord::operator=(s);
    m_bShown = s.m_bShown;
    m_bColourFill = s.m_bColourFill;
    m_nColour = s.m_nColour;
    m_nPlane = s.m_nPlane;
    m_dFollowX = s.m_dFollowX;
    m_dFollowY = s.m_dFollowY;
    m_bAutoScrollX = s.m_bAutoScrollX;
    m_bAutoScrollY = s.m_bAutoScrollY;
    m_dAutoSpeedX = s.m_dAutoSpeedX;
    m_dAutoSpeedY = s.m_dAutoSpeedY;
    m_strBitmap = s.m_strBitmap;
    m_dOffsetX = s.m_dOffsetX;
    m_dOffsetY = s.m_dOffsetY;
    // The running scroll values are not registered as fields, but a copy still takes them along.
    std::copy(std::begin(s.m_dRunScroll), std::end(s.m_dRunScroll), m_dRunScroll);
    return *this;
}

// The order of the calls is the order in the file. Version 61, for example, has no shown flag, has
// the follow and auto-scroll values, and then two unused words; version 62 has the flag and
// replaces those words with the offsets; 876 puts the two speeds before the offsets.
void cStageBg::RegisterFields(uint32_t v) {
    ClearFields();
    if (v > BG_SHOWN_VERSION) AddField(&m_bShown);
    AddField(&m_bColourFill);
    AddField(&m_nColour);
    AddField(&m_nPlane);
    if (v > BG_SCROLL_VERSION) {
        AddField(&m_dFollowX);
        AddField(&m_dFollowY);
        AddField(&m_bAutoScrollX);
        AddField(&m_bAutoScrollY);
    }
    if (v <= BG_SHOWN_VERSION) {
        // Both words go to the same member: only their place in the sequence matters, so that the
        // bitmap name after them is read from the right position.
        AddField(&m_nPlaceholder);
        AddField(&m_nPlaceholder);
    } else {
        if (v >= BG_SPEED_VERSION) {
            AddField(&m_dAutoSpeedX);
            AddField(&m_dAutoSpeedY);
        }
        AddField(&m_dOffsetX);
        AddField(&m_dOffsetY);
    }
    AddStringField(&m_strBitmap);
}

// Restores the stored members only; the running scroll values are left alone.
void cStageBg::Init() {
    m_bShown = 1;
    m_bColourFill = 0;
    m_nColour = 16;
    m_nPlane = 0;
    m_dFollowX = 0.1;
    m_dFollowY = 0.1;
    m_bAutoScrollX = m_bAutoScrollY = 0;
    m_dAutoSpeedX = m_dAutoSpeedY = 0;
    m_strBitmap.clear();
    m_dOffsetX = m_dOffsetY = 0;
}

bool ReadStageBgList(CheckedVector<cStageBg>& list, FILE* fp) { return ReadEntryList(fp, list, cStageBg()); }
bool ReadVarNameList(CheckedVector<cVarName>& list, FILE* fp) { return ReadEntryList(fp, list, cVarName()); }

// ---- stage -----------------------------------------------------------------------------------

cStageData::cStageData() {
    RegisterFields(DATA_VERSION);
    Init();
}

// The registration order is the file layout, so a new field needs a version test at its own place.
// Each test here has its counterpart in Migrate: a member registered for v > 154 gets its value
// there when v < 155.
void cStageData::RegisterFields(uint32_t v) {
    ClearFields();
    // A row of several values is one block, or one block per value in files written that way.
    auto row = [&](int32_t* values, int32_t n) {
        if (m_bSplitRows) {
            for (int32_t i = 0; i < n; ++i) AddField(values + i);
        } else {
            AddField(values, n);
        }
    };
    AddStringField(&m_strName);
    AddField(&m_nWidth);
    AddField(&m_nStored2);
    AddField(&m_nStored3);
    AddField(&m_nHeight);
    AddField(&m_bLeftLimit);
    AddField(&m_bRightLimit);
    AddField(&m_bTopLimit);
    AddField(&m_bBottomLimit);
    AddField(&m_nLeftLimit);
    AddField(&m_nRightLimit);
    AddField(&m_nTopLimit);
    AddField(&m_nBottomLimit);
    AddField(&m_nFrameRate);
    AddField(&m_bTimeLimit);
    AddField(&m_nTimeLimit);
    AddField(&m_nTimeWarning);
    AddField(&m_nScrollModeX);
    AddField(&m_nScrollModeY);
    AddField(&m_nAutoScrollX);
    AddField(&m_nAutoScrollY);
    AddField(&m_dGravity);
    AddField(&m_nHitLevel);
    AddField(&m_nHitChecks);
    AddField(&m_nBgm);
    if (v > 165) AddField(&m_nBgmOption);
    if (v > 198) AddField(&m_bBgmContinue);
    AddField(&m_bDrawLayers);
    AddField(&m_bCarryIn);
    AddField(&m_bCarryOut);
    if (v > 182) AddField(&m_bStatusBar);
    if (v > 183) AddField(&m_bAutoEnd);
    if (v > 967) AddField(&m_bReplaySave);
    AddField(&m_bStartDisp1);
    if (v > 224) AddField(&m_bStartDisp2);
    AddField(&m_bClearDisp);
    AddField(&m_bGameOverDisp);
    if (v > 199) row(m_nHeroBoxA, 4);
    row(m_nHeroBoxB, 2);
    if (v > 154) row(m_nHeroBoxC, 2);
    row(m_nHeroBoxD, 4);
    if (v > 199) row(m_nHeroBoxAAlign, 2);
    if (v > 154) row(m_nHeroBoxBCAlign, 2);
    if (v > 199) AddField(&m_nBoxDisp1);
    row(m_nBoxDisp, 3);
    if (v > 199) AddField(&m_nBoxColour1);
    row(m_nBoxColour, 3);
    if (v > 199) row(m_nCharaBoxA, 4);
    row(m_nCharaBoxB, 2);
    if (v > 154) row(m_nCharaBoxC, 2);
    row(m_nCharaBoxD, 2);
    if (v > 199) row(m_nCharaBoxAAlign, 2);
    if (v > 154) row(m_nCharaBoxBCAlign, 2);
    row(m_nObjectBox, 2);
    row(m_nAttackBox, 8);
    AddField(&m_nStored85);
    AddField(&m_nExtentX);
    AddField(&m_nExtentY);
    // These seven values follow from the hit level and the gravity. Fixup has SetHitLevel work
    // them out again after a load and before a save, so what a file holds for them has no lasting
    // effect.
    AddField(&m_nSubSteps);
    AddField(&m_dSubSteps);
    AddField(&m_dSubStepsSq);
    AddField(&m_dSpeedLimit);
    AddField(&m_dGravityStep);
    AddField(&m_dSpeedLimitStep);
    AddField(&m_nSubSteps8);
    AddField(&m_bHitFilter);
    AddField(&m_nAttackerInvA);
    AddField(&m_nInvA);
    AddField(&m_nAttackerInvB);
    AddField(&m_nInvB);
}

// Counts by really registering the fields in the requested form, then puts the list back. The
// split flag is restored before the last registration, which would otherwise keep the form that
// was only being counted. Afterwards the list is that of nDataVersion, whatever it was before.
int cStageData::FieldBlockCount(uint32_t version, bool split) {
    const bool before = m_bSplitRows;
    m_bSplitRows = split;
    RegisterFields(version);
    const int count = static_cast<int>(Fields().size());
    m_bSplitRows = before;
    RegisterFields(nDataVersion);
    return count;
}

// Defaults for a new stage. They are not the values given to files older than 200: Migrate sets
// character box A to {16, 30, 16, 30} there, against {16, 24, 16, 16} here, and the first box
// colour to 5 instead of 0.
void cStageData::InitBoxSettings() {
    SetInts(m_nHeroBoxA, {16, 24, 16, 16});
    SetInts(m_nHeroBoxB, {16, 24});
    SetInts(m_nHeroBoxC, {16, 16});
    SetInts(m_nHeroBoxD, {12, 8, 16, 16});
    SetInts(m_nHeroBoxAAlign, {1, 0});
    SetInts(m_nHeroBoxBCAlign, {1, 0});
    m_nBoxDisp1 = 0;
    SetInts(m_nBoxDisp, {0, 0, 0});
    m_nBoxColour1 = 0;
    SetInts(m_nBoxColour, {0, 0, 0});
    SetInts(m_nCharaBoxA, {16, 24, 16, 16});
    SetInts(m_nCharaBoxB, {12, 24});
    SetInts(m_nCharaBoxC, {12, 16});
    SetInts(m_nCharaBoxD, {30, 30});
    SetInts(m_nCharaBoxAAlign, {1, 0});
    SetInts(m_nCharaBoxBCAlign, {1, 0});
    SetInts(m_nObjectBox, {28, 28});
    std::fill(std::begin(m_nAttackBox), std::end(m_nAttackBox), 16);
}

// Presets what a file may leave out: rankings stay on when the stored list is empty, and areas of
// version 124 or older store no right, top or bottom switch, so the last two areas keep these on
// and the first three keep them off.
void cStageData::ResetSwitchesBeforeLoad() {
    m_vRanking.assign(STAGE_RANKINGS, 1);
    m_ScreenOut[0].Set(0, 0, 0, 0, 0, 0, 0, 0);
    m_ScreenOut[1].Set(0, 0, 0, 0, 0, 0, 0, 0);
    m_ScreenOut[2].Set(0, 0, 0, 0, 0, 0, 0, 0);
    m_ScreenOut[3].Set(1, 1, 1, 1, 0, 0, 0, 0);
    m_ScreenOut[4].Set(1, 1, 1, 1, 10, 10, 10, 10);
}

void cStageData::Init() {
    m_bSplitRows = false;
    RegisterFields(DATA_VERSION);
    // Clears through the field list, which is why the registration comes first. Zero bytes mean 0
    // for the integers and the doubles alike; the defaults that are not zero follow below.
    for (const FieldDesc& f : Fields()) std::memset(f.member, 0, static_cast<size_t>(f.count) * f.size);
    m_strName.clear();
    m_vPlacedBlock.clear();
    m_vPlacedChara.clear();
    m_vPlacedItem.clear();
    // Each palette list starts with one default entry, so that index 0 exists even in an empty
    // stage.
    m_Palette.m_vBlock.assign(1, cBlockData());
    m_Palette.m_vChara.assign(1, cCharaTemplate());
    m_Palette.m_vItem.assign(1, cItemData());
    m_nFrameRate = 60;
    m_nTimeLimit = 200;
    m_nTimeWarning = 20;
    m_dGravity = 0.4;
    m_nBgmOption = 0;
    m_bDrawLayers = 1;
    m_bStatusBar = 1;
    m_bStartDisp2 = 1;
    m_bClearDisp = 1;
    m_bGameOverDisp = 1;
    m_nStored85 = 1;
    m_bHitFilter = 1;
    m_nAttackerInvA = 30;
    m_nAttackerInvB = 30;
    InitBoxSettings();
    // Must come after the gravity is set, because the gravity per step is derived from it: level
    // 10 gives 0.4 / 100 = 0.004.
    SetHitLevel(10);
    cStageBg bg;
    bg.m_bColourFill = 1;
    m_vBg.assign(1, bg);
    ResetSwitchesBeforeLoad();
}

// Levels 1-10 use as many sub-steps as the level, with a speed limit of 6 per sub-step; levels
// 11-19 reuse 1-9 sub-steps with the full limit. Level 5 gives 5 sub-steps, limit 30 and 6 per
// sub-step; level 15 gives 5 sub-steps, limit 60 and 12 per sub-step. The level must already be in
// range, and a later change of m_dGravity needs another call.
void cStageData::SetHitLevel(int level) {
    m_nHitLevel = level;
    const bool high = level >= HIT_LEVEL_HIGH && level <= HIT_LEVEL_MAX;
    const int n = high ? level - 10 : level;
    m_nSubSteps = n;
    m_dSubSteps = n;
    m_nSubStepsPerTenth = FRAMES_PER_TENTH * n;
    m_dSubStepsSq = static_cast<double>(n) * n;
    m_nSubSteps8 = 8 * n;
    m_dSpeedLimit = high ? FULL_SPEED_LIMIT : 6.0 * n;
    m_dSpeedLimitStep = m_dSpeedLimit / n;
    // Divided by n twice, as the speed itself is per sub-step and grows on each one. With n = 10,
    // ten additions of 0.004 make 0.04 per sub-step, which is 0.4 per frame.
    m_dGravityStep = m_dGravity / (static_cast<double>(n) * n);
}

// Returns 1 on success and 0 on failure. A failure after the body has begun to load leaves the
// record partly overwritten, so the caller must not use it then.
int cStageData::Load(FILE* fp) {
    // References of palette 2 name this record's palette while it is read, whatever stage is loaded.
    PaletteScope scope(nullptr, &m_Palette);
    // The version is a global, so it has to be that of this file before the call.
    const uint32_t v = nFileVersion;
    // The base body's block count tells whether its rows were written one block per row or per value.
    int32_t blocks = 0;
    const long start = std::ftell(fp);
    // The count is only peeked at: the position is put back because the base Load reads it again
    // as part of the body.
    if (start < 0 || !ReadI32(fp, blocks) || std::fseek(fp, start, SEEK_SET) != 0) return 0;
    // The two counts are far enough apart to tell the forms from each other: above version 199 the
    // split form has 30 blocks more (a row of eight counts as eight instead of one), and up to 154
    // it has 18 more.
    const int grouped = FieldBlockCount(v, false);
    const int split = FieldBlockCount(v, true);
    // Fewer blocks than either form are the first members of the grouped form; the rest keep their values.
    if (blocks > grouped && blocks != split) return 0;
    // Comes after the block count is accepted, so a refused count leaves the stage's values as
    // they were, and before the reads that may leave these presets standing.
    ResetSwitchesBeforeLoad();
    m_bSplitRows = blocks > grouped;
    const bool bodyRead = cDataRecord::Load(fp) != 0;
    // Done before the result is tested, so that a failed read also leaves the record registered in
    // the grouped form that Save writes.
    m_bSplitRows = false;
    RegisterFields(nDataVersion);
    if (!bodyRead || !ReadIntList(fp, m_vRanking)) return 0;
    for (cScreenOutArea& area : m_ScreenOut) {
        if (!area.Load(fp)) return 0;
    }
    if (!m_Palette.ReadLists(fp)) return 0;
    m_Palette.ResetEntryZero();
    if (!ReadPlacedList(fp, m_vPlacedBlock) || !ReadPlacedList(fp, m_vPlacedChara) ||
        !ReadPlacedList(fp, m_vPlacedItem) || !ReadStageBgList(m_vBg, fp) || !ReadVarNameList(m_vVarName, fp))
        return 0;
    // Two tests, not one: a replay's record follows the marker from 173 on, so it must be read there,
    // but 173's stage files do not always have it and only from 174 is its absence damage.
    uint32_t trailer;
    const bool trailerRead = v >= STAGE_TRAILER_VERSION && ReadU32(fp, trailer);
    if (v >= STAGE_TRAILER_TEST_VERSION && !trailerRead) return 0;
    // Migration goes first, so that Fixup and the final check see values in their present meaning.
    if (v < DATA_VERSION) Migrate(v);
    Fixup();
    // The play would index its lists by these numbers: a file that holds one naming nothing is damaged.
    return StoredNumbersHold() ? 1 : 0;
}

// The tests are independent and run from old to new, so a version 190 file skips those up to 184
// and takes each one from 199 on. Load does not call Init, so a member the file lacks must be set
// here or it keeps the value of the stage loaded before.
void cStageData::Migrate(uint32_t v) {
    if (v < 155) {
        std::copy(std::begin(m_nHeroBoxB), std::end(m_nHeroBoxB), m_nHeroBoxC);
        std::copy(std::begin(m_nCharaBoxB), std::end(m_nCharaBoxB), m_nCharaBoxC);
        SetInts(m_nHeroBoxBCAlign, {0, 0});
        SetInts(m_nCharaBoxBCAlign, {0, 0});
    }
    if (v < 166) m_nBgmOption = 1;
    if (v < 181) {
        // The resize guarantees that entries 3 and 4 exist before they are switched off; they may
        // still be on from the preset.
        m_vRanking.resize(STAGE_RANKINGS, 0);
        m_vRanking[3] = 0;
        m_vRanking[4] = 0;
    }
    if (v < 183) m_bStatusBar = 1;
    if (v < 184) m_bAutoEnd = 0;
    if (v < 199) m_bBgmContinue = 0;
    if (v < 200) {
        SetInts(m_nHeroBoxA, {16, 24, 16, 16});
        SetInts(m_nHeroBoxAAlign, {1, 0});
        m_nBoxDisp1 = 0;
        m_nBoxColour1 = 5;
        SetInts(m_nCharaBoxA, {16, 30, 16, 30});
        SetInts(m_nCharaBoxAAlign, {1, 1});
    }
    if (v < 225) m_bStartDisp2 = 0;
    // Only grows the list, so names already read are kept and the added ones are empty.
    if (v < 754 && m_vVarName.size() < STAGE_VAR_NAMES) m_vVarName.resize(STAGE_VAR_NAMES);
    if (v < BG_SPEED_VERSION) {
        for (cStageBg& bg : m_vBg) {
            // Before 876 the follow factor doubled as the auto-scroll speed. A layer with
            // auto-scroll on and a factor of 0.5 becomes speed 0.5 with factor 1.0; an axis
            // without auto-scroll keeps its factor.
            if (bg.m_bAutoScrollX) {
                bg.m_dAutoSpeedX = bg.m_dFollowX;
                bg.m_dFollowX = 1.0;
            }
            if (bg.m_bAutoScrollY) {
                bg.m_dAutoSpeedY = bg.m_dFollowY;
                bg.m_dFollowY = 1.0;
            }
        }
    }
    if (v < 968) m_bReplaySave = 1;
}

void cStageData::Fixup() {
    // Opened here as well because Save and WriteToReplay call Fixup before they open their own
    // scope.
    PaletteScope scope(nullptr, &m_Palette);
    // Limits are block indexes and are only capped from above: in a stage 100 blocks wide the
    // right limit is at most 99, and the left one stops where a full view still fits beside it.
    m_nLeftLimit = std::min(m_nLeftLimit, m_nWidth - VIEW_BLOCKS_X);
    m_nRightLimit = std::min(m_nRightLimit, m_nWidth - 1);
    m_nTopLimit = std::min(m_nTopLimit, m_nHeight - VIEW_BLOCKS_Y);
    m_nBottomLimit = std::min(m_nBottomLimit, m_nHeight - 1);
    // A level of 0 or below would divide by zero, a frame rate of 0 in the pacing.
    SetHitLevel(std::clamp(m_nHitLevel, HIT_LEVEL_MIN, HIT_LEVEL_MAX));
    m_nFrameRate = std::max(m_nFrameRate, 1);
    // A list cut short leaves the rankings past its end off, as files older than them have them.
    if (m_vRanking.size() < STAGE_RANKINGS) m_vRanking.resize(STAGE_RANKINGS, 0);
    // A number that names no entry of the music list falls back to 0 instead of failing the load.
    if (EntryOutside(m_nBgm, g_Database.m_vBgm.size())) m_nBgm = 0;
    m_Palette.Fixup();
    for (cBlockData& e : m_vPlacedBlock) {
        e.Validate();
        e.ValidateItemLink();
    }
    for (cCharaTemplate& e : m_vPlacedChara) {
        e.Validate();
        e.FixupFlows();
    }
    for (cItemData& e : m_vPlacedItem) {
        e.Validate();
        e.FixCommands();
    }
}

// Head and tail are separate from the palette and the placed objects between them, so that
// WriteToReplay can take them from another record.
bool cStageData::WriteHead(FILE* fp) {
    if (!cDataRecord::Save(fp) || !WriteIntList(fp, m_vRanking)) return false;
    for (cScreenOutArea& area : m_ScreenOut) {
        if (!area.Save(fp)) return false;
    }
    return true;
}

bool cStageData::WriteTail(FILE* fp) { return WriteList(fp, m_vBg) && WriteList(fp, m_vVarName); }

// The chain stops at the first write that fails and returns 0, leaving an incomplete file. The end
// marker goes last, so its presence shows that the writes before it went through.
int cStageData::Save(FILE* fp) {
    Fixup();
    PaletteScope scope(nullptr, &m_Palette);
    return WriteHead(fp) && m_Palette.WriteLists(fp) && WritePlacedList(fp, m_vPlacedBlock) &&
           WritePlacedList(fp, m_vPlacedChara) && WritePlacedList(fp, m_vPlacedItem) && WriteTail(fp) &&
           WriteU32(fp, STAGEFILE_TRAILER);
}

// Keeps Save's order, so Load can read the result. The palette and placements must come from this
// record, since CopyPlaySettings empties those lists in a play copy. Fixup runs on this record
// only; settings is written as it stands.
int cStageData::WriteToReplay(FILE* fp, cStageData& settings) {
    Fixup();
    PaletteScope scope(nullptr, &m_Palette);
    return settings.WriteHead(fp) && m_Palette.WriteLists(fp) && WritePlacedList(fp, m_vPlacedBlock) &&
           WritePlacedList(fp, m_vPlacedChara) && WritePlacedList(fp, m_vPlacedItem) && settings.WriteTail(fp) &&
           WriteU32(fp, STAGEFILE_TRAILER);
}

int WriteStageToReplay(FILE* fp, cStageData& stage, cStageData& settings) { return stage.WriteToReplay(fp, settings); }

// Returns the first match in placement order, so later player characters are ignored. One whose
// graphic is 0 does not count. Callers must test for -1 before using the result as an index.
int cStageData::FindHero() const {
    for (size_t i = 0; i < m_vPlacedChara.size(); ++i) {
        const cCharaTemplate& chara = m_vPlacedChara[static_cast<int>(i)];
        if (chara.m_sGraphic != 0 && chara.m_cOperator == OPERATOR_PLAYER) return static_cast<int>(i);
    }
    return -1;
}

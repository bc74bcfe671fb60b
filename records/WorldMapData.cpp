/*
 * Loads, saves and edits a world map: a grid of terrain cells, a terrain table, and nodes and
 * groups that each hold a list of stage entries. The record classes register their own fields by
 * version and the base class reads and writes them, while the containers append their lists after
 * those fields in a fixed order that loading and saving share. A loaded map passes the grid check
 * and the progress check before its contents are repaired; saving makes the same grid check and
 * repair before it writes. A cell is found from its row shifted by the pitch shift, so size, shift
 * and grid length must agree.
 */
#include "records/WorldMapData.h"

#include <algorithm>

#include "base/FileUtil.h"
#include "base/Log.h"
#include "records/PaletteEntry.h"

namespace {

constexpr uint32_t REQUIRED_TOTAL_VERSION = 208;
constexpr uint32_t VARIATION_VERSION = 757;
constexpr uint32_t TERRAIN_TABLE_VERSION = 812;
constexpr int OLD_TERRAIN_KINDS = 10;
constexpr int OLD_IMPASSABLE_KINDS = 5;

}  // namespace

// Members are copied by hand, so one added to the class must be added here too, or copies will
// lack it.
cWorldTerrain& cWorldTerrain::operator=(const cWorldTerrain& s) {
    if (this == &s) return *this;
    cDataRecord::operator=(s);
    m_nStored = s.m_nStored;
    m_bImpassable = s.m_bImpassable;
    m_nTile = s.m_nTile;
    m_strName = s.m_strName;
    m_strText = s.m_strText;
    return *this;
}

void cWorldTerrain::RegisterFields(uint32_t) {
    ClearFields();
    AddField(&m_nStored);
    AddField(&m_bImpassable);
    AddField(&m_nTile);
    AddStringField(&m_strName);
    AddStringField(&m_strText);
}

cWorldStage::cWorldStage() { RegisterFields(DATA_VERSION); }

cWorldStage& cWorldStage::operator=(const cWorldStage& s) {
    if (this == &s) return *this;
    cDataRecord::operator=(s);
    m_nKind = s.m_nKind;
    m_nIcon = s.m_nIcon;
    m_nClearFlag = s.m_nClearFlag;
    m_bConfirmOnKey = s.m_bConfirmOnKey;
    m_bReplayable = s.m_bReplayable;
    m_nStored = s.m_nStored;
    m_nRequiredFlag = s.m_nRequiredFlag;
    m_nVariable = s.m_nVariable;
    m_nValue = s.m_nValue;
    m_nOperator = s.m_nOperator;
    m_nRequiredTotal = s.m_nRequiredTotal;
    m_bVariation = s.m_bVariation;
    m_nVariationKey1 = s.m_nVariationKey1;
    m_nVariationKey2 = s.m_nVariationKey2;
    m_strText = s.m_strText;
    m_strStageFile = s.m_strStageFile;
    return *this;
}

// Both version tests are strict: a record of version 208 has no required total and one of 209 has
// it; the variation fields start at 758. The tests decide which fields the record has, so moving
// one changes how existing files are read.
void cWorldStage::RegisterFields(uint32_t v) {
    ClearFields();
    AddField(&m_nKind);
    AddField(&m_nIcon);
    AddField(&m_nClearFlag);
    AddField(&m_bConfirmOnKey);
    AddField(&m_bReplayable);
    AddField(&m_nStored);
    AddField(&m_nRequiredFlag);
    AddField(&m_nVariable);
    AddField(&m_nValue);
    AddField(&m_nOperator);
    if (v > REQUIRED_TOTAL_VERSION) AddField(&m_nRequiredTotal);
    if (v > VARIATION_VERSION) {
        AddField(&m_bVariation);
        AddField(&m_nVariationKey1);
        AddField(&m_nVariationKey2);
    }
    AddStringField(&m_strText);
    AddStringField(&m_strStageFile);
}

int cWorldStage::Load(FILE* fp) {
    if (!cDataRecord::Load(fp)) return 0;
    // Uses the same bound as the field's registration: a file too old to hold the total gets 0
    // rather than a value left in the object.
    if (nFileVersion <= REQUIRED_TOTAL_VERSION) m_nRequiredTotal = 0;
    return 1;
}

bool cWorldStage::PointsIntoProgress() const {
    // A variation's first key is the game variable the stage start sets; off, the key is not used.
    const bool variationFits = !m_bVariation || (m_nVariationKey1 >= 0 && m_nVariationKey1 < WORLD_VARIABLES);
    // The clear flag and the variable need both bounds, since each is used as an index. The
    // required flag is held only to the upper one, so a negative value passes.
    return m_nClearFlag >= 0 && m_nClearFlag < WORLD_CLEAR_FLAGS && m_nRequiredFlag < WORLD_CLEAR_FLAGS &&
           m_nVariable >= 0 && m_nVariable < WORLD_VARIABLES && variationFits;
}

cWorld::cWorld() {
    RegisterFields(DATA_VERSION);
    Init();
}

// A new world starts with one default stage entry, not an empty list.
void cWorld::Init() { m_vStage.assign(1, cWorldStage()); }

cWorld& cWorld::operator=(const cWorld& s) {
    if (this == &s) return *this;
    cDataRecord::operator=(s);
    m_nX = s.m_nX;
    m_nY = s.m_nY;
    m_strName = s.m_strName;
    m_vStage = s.m_vStage;
    return *this;
}

void cWorld::RegisterFields(uint32_t) {
    ClearFields();
    AddField(&m_nX);
    AddField(&m_nY);
    AddStringField(&m_strName);
}

int cWorld::Load(FILE* fp) { return cDataRecord::Load(fp) && ReadEntryList(fp, m_vStage, cWorldStage()); }

int cWorld::Save(FILE* fp) { return cDataRecord::Save(fp) && WriteList(fp, m_vStage); }

cWorldMapData::cWorldMapData() {
    RegisterFields(DATA_VERSION);
    SetDefaults();
}

void cWorldMapData::RegisterFields(uint32_t) {
    ClearFields();
    AddField(&m_nWidth);
    AddField(&m_nHeight);
    AddField(&m_nPitch);
    AddField(&m_nPitchShift);
    AddField(&m_nStartX);
    AddField(&m_nStartY);
    AddField(&m_nBgColour);
    AddField(&m_bPictureShown);
    AddStringField(&m_strName);
    AddStringField(&m_strPicture);
}

void cWorldMapData::SetDefaults() {
    m_vGrid.clear();
    m_vNode.clear();
    m_strName = "ワールド";
    m_strPicture.clear();
    m_nStartX = 9;
    m_nStartY = 7;
    m_nBgColour = 16;
    m_bPictureShown = 0;
    // With the grid emptied and the sizes zeroed, SetSize finds no old cells to keep and builds a
    // blank map.
    m_nWidth = m_nHeight = m_nPitch = m_nPitchShift = 0;
    SetSize(20, 15);
    cWorld group;
    group.m_strName = "デフォルト";
    m_vGroup.assign(1, group);
}

// Resizes the grid and keeps the cells that both sizes share; new cells are 0. Returns 0 and
// changes nothing when either size is zero or negative.
int cWorldMapData::SetSize(int32_t w, int32_t h) {
    if (w == 0 || h == 0) {
        DebugErrorBox("SetSize()で 0 を指定しました！");
        return 0;
    }
    // A negative size would make the grid unbounded: treated like a zero one.
    if (w < 0 || h < 0) return 0;
    CheckedVector<int32_t> oldGrid;
    const int32_t oldWidth = m_nWidth, oldHeight = m_nHeight, oldShift = m_nPitchShift;
    const bool keep = !m_vGrid.empty();
    if (keep) {
        DebugErrorBox("nBeforeWidth = %d,nBeforePitch = %d,nBeforePitch_Shift = %d", m_nWidth, m_nPitch,
                      m_nPitchShift);
        oldGrid.swap(m_vGrid);
    }
    m_nWidth = w;
    m_nHeight = h;
    int32_t shift = 0;
    // Counts the halvings of w - 1 to get the smallest power of two that holds a row. A width of
    // 20 goes 19, 9, 4, 2, 1: shift 5, pitch 32, so 15 rows take 480 cells. A width of 16 gives
    // shift 4, and a width of 1 gives shift 0.
    for (int32_t rest = w - 1; rest > 0; rest /= 2) ++shift;
    m_nPitchShift = shift;
    m_nPitch = 1 << shift;
    m_vGrid.assign(static_cast<size_t>(h) << shift, 0);
    if (keep) {
        for (int32_t y = 0; y < std::min(oldHeight, h); ++y) {
            for (int32_t x = 0; x < std::min(oldWidth, w); ++x) {
                // The old index needs the old shift, because rows move when the pitch changes.
                // Going from width 20 to 40, cell (3, 2) is read at 2 * 32 + 3 = 67 and belongs at
                // 2 * 64 + 3 = 131. The size test skips cells that a short old grid never had.
                const size_t from = static_cast<size_t>(x) + (static_cast<size_t>(y) << oldShift);
                if (from < oldGrid.size()) Cell(x, y) = oldGrid[static_cast<int>(from)];
            }
        }
    }
    return 1;
}

bool cWorldMapData::GridFits() const {
    // The shift's range is tested first, because the lines below shift by it.
    if (m_nPitchShift < 0 || m_nPitchShift > WORLD_MAX_PITCH_SHIFT) return false;
    if (m_nWidth < 0 || m_nHeight < 0 || m_nWidth > (int64_t{1} << m_nPitchShift)) return false;
    // Counted in 64 bits so that a large height cannot wrap. Cells beyond the need are accepted.
    return static_cast<uint64_t>(m_vGrid.size()) >= static_cast<uint64_t>(m_nHeight) << m_nPitchShift;
}

int cWorldMapData::Load(FILE* fp) {
    if (!cDataRecord::Load(fp) || !ReadEntryList(fp, m_vTerrain, cWorldTerrain())) return 0;
    // The grid's cells are bare int32, not record bodies: a count is measured against them.
    int32_t n;
    if (!ReadI32(fp, n)) return 0;
    constexpr long kCellBytes = 4;
    // Only a count above the small-read limit is compared with the bytes left, before memory is
    // taken for it. A smaller one that runs past the end fails at the cell reads.
    if (n > SMALL_READ_BYTES / kCellBytes && n > DataBytesLeft(fp) / kCellBytes) return 0;
    if (n > 0) {
        // Cells go to a temporary list first, so a read that fails midway leaves m_vGrid as it
        // was.
        std::vector<int32_t> cells(static_cast<size_t>(n));
        for (int32_t& cell : cells) {
            if (!ReadI32(fp, cell)) return 0;
        }
        m_vGrid.assign(cells.begin(), cells.end());
    }
    if (!ReadEntryList(fp, m_vNode, cWorld()) || !ReadEntryList(fp, m_vGroup, cWorld())) return 0;
    if (nFileVersion < TERRAIN_TABLE_VERSION) {
        // Older maps get a fixed table of ten kinds: tiles 0 to 4 impassable, 5 to 9 passable. It
        // must be in place before Fixup, which resets cells whose number is past the table.
        m_vTerrain.resize(OLD_TERRAIN_KINDS);
        for (int i = 0; i < OLD_TERRAIN_KINDS; ++i) {
            cWorldTerrain& t = m_vTerrain[i];
            t.m_nTile = i;
            t.m_bImpassable = i < OLD_IMPASSABLE_KINDS ? 1 : 0;
            t.m_strName = i < OLD_IMPASSABLE_KINDS ? "移動不可" : "移動可";
            t.m_strText.clear();
        }
    }
    // Every cell index rests on the pitch: a map whose grid does not hold its rows is damaged.
    if (!GridFits()) return 0;
    // The map screen looks these numbers up in the progress on every frame: a number past it is damage.
    for (const cWorld& node : m_vNode) {
        for (const cWorldStage& entry : node.m_vStage) {
            if (!entry.PointsIntoProgress()) return 0;
        }
    }
    // Runs after the checks, so a bad stage entry fails the load even on a node that this would
    // drop.
    Fixup();
    return 1;
}

int cWorldMapData::Save(FILE* fp) {
    if (!GridFits()) return 0;
    // Saving can change the map in memory too: the start, the cells and the nodes are repaired
    // before the first byte is written.
    Fixup();
    if (!cDataRecord::Save(fp) || !WriteList(fp, m_vTerrain) || !WriteI32(fp, static_cast<int32_t>(m_vGrid.size())))
        return 0;
    for (int32_t cell : m_vGrid) {
        if (!WriteI32(fp, cell)) return 0;
    }
    return WriteList(fp, m_vNode) && WriteList(fp, m_vGroup);
}

void cWorldMapData::Fixup() {
    // The last valid column is width - 1: on a map 20 wide, a start of 25 becomes 19.
    m_nStartX = std::min(m_nStartX, m_nWidth - 1);
    m_nStartY = std::min(m_nStartY, m_nHeight - 1);
    if (GridFits()) {
        const uint32_t kinds = static_cast<uint32_t>(m_vTerrain.size());
        for (int32_t y = 0; y < m_nHeight; ++y) {
            for (int32_t x = 0; x < m_nWidth; ++x) {
                // The unsigned cast catches negative cells with the same test: -1 becomes
                // 4294967295, past any table, and is set to 0. Padding cells between the width and
                // the pitch are not visited.
                if (static_cast<uint32_t>(Cell(x, y)) >= kinds) Cell(x, y) = 0;
            }
        }
    }
    // Erasing shifts the nodes that follow, so pointers from FindEntry must not be kept across a
    // load, a save or this call.
    std::erase_if(m_vNode, [&](const cWorld& node) { return node.m_nX >= m_nWidth || node.m_nY >= m_nHeight; });
}

// Gives the first node at the position, or null if there is none. The pointer leads into m_vNode
// and lasts only while that list is unchanged.
cWorld* cWorldMapData::FindEntry(int32_t x, int32_t y) {
    for (cWorld& node : m_vNode) {
        if (node.m_nX == x && node.m_nY == y) return &node;
    }
    return nullptr;
}

// Tells whether a node lists the stage, returning 1 or 0; groups are not searched. The name must
// end with a dot and have no extension, as the comparison builds it.
int cWorldMapData::FindStage(const std::string& name, int variation, int32_t key1, int32_t key2) const {
    for (const cWorld& node : m_vNode) {
        for (const cWorldStage& entry : node.m_vStage) {
            if (entry.m_nKind != 0) continue;
            std::string file = entry.m_strStageFile;
            RemoveExtension(file);
            // Cuts at the last "-1" and drops all that follows: "cave-1" becomes "cave.",
            // "cave-1-1" becomes "cave-1.", and "cave" just gains the dot.
            const size_t at = file.rfind("-1");
            if (at != std::string::npos) file = file.substr(0, at) + ".";
            else file += ".";
            if (file != name) continue;
            // A variation matches only an entry that has it on with both keys equal; without one,
            // only entries that have it off match, whatever their keys.
            const bool matches = variation ? entry.m_bVariation && entry.m_nVariationKey1 == key1 &&
                                                 entry.m_nVariationKey2 == key2
                                           : !entry.m_bVariation;
            if (matches) return 1;
        }
    }
    return 0;
}

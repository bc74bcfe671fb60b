/*
 * Sets up, copies, reads, writes and repairs the data of one palette block. Load reads the record,
 * adjusts graphic numbers from older files, takes over inherited groups and validates last, so
 * that the rule for blocks without a graphic judges the inherited graphic. Save validates before
 * it writes. The members are listed in operator=, RegisterFields and the inherit table, so a new
 * one has to be considered in all three.
 */
#include "records/BlockData.h"

#include "records/ItemData.h"
#include "records/Palette.h"

cBlockData::cBlockData() {
    RegisterFields(DATA_VERSION);
    ResetFields();
    Init();
}

// Copies through the assignment, so a member left out there is missed by both.
cBlockData::cBlockData(const cBlockData& source) : cPaletteEntry() { *this = source; }

cBlockData& cBlockData::operator=(const cBlockData& source) {
    if (this == &source) return *this;
    cPaletteEntry::operator=(source);
    m_sGraphic = source.m_sGraphic;
    m_cGraphicKind = source.m_cGraphicKind;
    m_sGraphicColumn = source.m_sGraphicColumn;
    m_cLayer = source.m_cLayer;
    m_cHidden = source.m_cHidden;
    m_cOverlay = source.m_cOverlay;
    m_sOverlayCell = source.m_sOverlayCell;
    m_cHitKind = source.m_cHitKind;
    m_cPassSide = source.m_cPassSide;
    m_cEffect = source.m_cEffect;
    m_nEffectValue = source.m_nEffectValue;
    m_cItemPalette = source.m_cItemPalette;
    m_sItemNo = source.m_sItemNo;
    m_cNoOverlap = source.m_cNoOverlap;
    return *this;
}

void cBlockData::RegisterFields(uint32_t) {
    ClearFields();
    RegisterHead();
    AddField(&m_sGraphic);
    AddField(&m_cGraphicKind);
    AddField(&m_sGraphicColumn);
    AddField(&m_cLayer);
    AddField(&m_cHidden);
    AddField(&m_cOverlay);
    AddField(&m_sOverlayCell);
    AddField(&m_cHitKind);
    AddField(&m_cPassSide);
    AddField(&m_cEffect);
    AddField(&m_nEffectValue);
    AddField(&m_cItemPalette);
    AddField(&m_sItemNo);
    AddField(&m_cNoOverlap);
}

// Hit kind 1 goes with graphic 0 here, so Validate sets the hit kind to 0 unless a graphic is
// chosen first.
void cBlockData::Init() {
    ResetFields();
    m_vInherit.assign(BLOCK_INHERIT_GROUPS, 0);
    m_cHitKind = 1;
    m_cPassSide = PASS_SIDE_NONE;
    m_sGraphic = 0;
}

// For files before the shift, graphics of kind 3 move up by one, so 5 becomes 6, and the last cell
// is the limit. It depends on nFileVersion being that of the file the number came from.
void MigrateShotGraphic(int8_t graphicKind, int16_t& graphic) {
    if (nFileVersion >= SHOT_GRAPHIC_SHIFT_VERSION || graphicKind != 3) return;
    graphic = static_cast<int16_t>(graphic + 1);
    if (graphic > LAST_GRAPHIC_CELL) graphic = LAST_GRAPHIC_CELL;
}

int cBlockData::Load(FILE* fp) {
    if (!LoadHead(fp)) return 0;
    MigrateShotGraphic(m_cGraphicKind, m_sGraphic);
    Inherit();
    Validate();
    return 1;
}

int cBlockData::Save(FILE* fp) {
    Validate();
    return SaveHead(fp);
}

void cBlockData::Validate() {
    ValidateInheritLink();
    if (m_sGraphic == 0) {
        // A block without a graphic is never solid.
        m_cHitKind = 0;
        m_cNoOverlap = 0;
    }
}

// An item number outside the palette's list clears both halves of the link; if no palette is
// found, the link stays as it is.
void cBlockData::ValidateItemLink() {
    if (cPalette* palette = PaletteByNumber(m_cItemPalette)) {
        if (EntryOutside(m_sItemNo, palette->m_vItem.size())) {
            m_cItemPalette = 0;
            m_sItemNo = 0;
        }
    }
}

namespace {

using BlockGroupCopy = void (*)(cBlockData&, const cBlockData&);
// Members that belong together share a group, such as graphic kind, number and column, so that one
// is not inherited without the others. The table has as many entries as Init gives m_vInherit.
const BlockGroupCopy BlockInheritTable[BLOCK_INHERIT_GROUPS] = {
    [](cBlockData& d, const cBlockData& s) { d.m_strName = s.m_strName; },
    [](cBlockData& d, const cBlockData& s) {
        d.m_vCond = s.m_vCond;
        d.m_cCondMode = s.m_cCondMode;
        d.m_cCondOnce = s.m_cCondOnce;
    },
    [](cBlockData& d, const cBlockData& s) {
        d.m_cGraphicKind = s.m_cGraphicKind;
        d.m_sGraphic = s.m_sGraphic;
        d.m_sGraphicColumn = s.m_sGraphicColumn;
    },
    [](cBlockData& d, const cBlockData& s) { d.m_cLayer = s.m_cLayer; },
    [](cBlockData& d, const cBlockData& s) { d.m_cHidden = s.m_cHidden; },
    [](cBlockData& d, const cBlockData& s) {
        d.m_cOverlay = s.m_cOverlay;
        d.m_sOverlayCell = s.m_sOverlayCell;
    },
    [](cBlockData& d, const cBlockData& s) { d.m_cHitKind = s.m_cHitKind; },
    [](cBlockData& d, const cBlockData& s) { d.m_cPassSide = s.m_cPassSide; },
    [](cBlockData& d, const cBlockData& s) {
        d.m_cEffect = s.m_cEffect;
        d.m_nEffectValue = s.m_nEffectValue;
    },
    [](cBlockData& d, const cBlockData& s) {
        d.m_cItemPalette = s.m_cItemPalette;
        d.m_sItemNo = s.m_sItemNo;
    },
    [](cBlockData& d, const cBlockData& s) { d.m_cNoOverlap = s.m_cNoOverlap; },
};

}  // namespace

void cBlockData::Inherit() { InheritGroups(BlockInheritTable); }

CheckedVector<cBlockData>& cBlockData::PaletteList(cPalette& palette) { return palette.m_vBlock; }

/*
 * Builds, copies, loads and saves palette items and lets them take over groups of fields from
 * another entry. Load reads the head and the commands, migrates the graphic, inherits and
 * validates last, so inherited values are checked too. Copying, file layout and inheritance each
 * list the members by hand, so a new member has to be added in all the places that apply to it.
 */
#include "records/ItemData.h"

#include "records/BlockData.h"
#include "records/Database.h"
#include "records/Palette.h"

cItemData::cItemData() {
    RegisterFields(DATA_VERSION);
    ResetFields();
    Init();
}

// Starts from an empty base and leaves the copying to operator=, so the member list exists once.
cItemData::cItemData(const cItemData& source) : cPaletteEntry() { *this = source; }

cItemData& cItemData::operator=(const cItemData& source) {
    if (this == &source) return *this;
    cPaletteEntry::operator=(source);
    m_sItemValueA = source.m_sItemValueA;
    m_sItemValueB = source.m_sItemValueB;
    m_sGraphic = source.m_sGraphic;
    m_cGraphicKind = source.m_cGraphicKind;
    m_sGraphicColumn = source.m_sGraphicColumn;
    m_cItemValueC = source.m_cItemValueC;
    m_cItemHidden = source.m_cItemHidden;
    m_cOverlay = source.m_cOverlay;
    m_sOverlayCell = source.m_sOverlayCell;
    m_cTakeMode = source.m_cTakeMode;
    m_cTakeGraphic = source.m_cTakeGraphic;
    m_cSize = source.m_cSize;
    m_sSound = source.m_sSound;
    m_vItemCmd = source.m_vItemCmd;
    return *this;
}

// The order of the calls is the file layout, with the shared head in front; the version makes no
// difference here.
void cItemData::RegisterFields(uint32_t) {
    ClearFields();
    RegisterHead();
    AddField(&m_sItemValueA);
    AddField(&m_sItemValueB);
    AddField(&m_sGraphic);
    AddField(&m_cGraphicKind);
    AddField(&m_sGraphicColumn);
    AddField(&m_cItemValueC);
    AddField(&m_cItemHidden);
    AddField(&m_cOverlay);
    AddField(&m_sOverlayCell);
    // Stored before the take mode, unlike their order in memory.
    AddField(&m_cTakeGraphic);
    AddField(&m_cTakeMode);
    AddField(&m_cSize);
    AddField(&m_sSound);
}

void cItemData::Init() {
    ResetFields();
    // One entry for each row of ItemInheritTable, in the same order.
    m_vInherit.assign(ITEM_INHERIT_GROUPS, 0);
    m_cGraphicKind = 2;
    m_sGraphic = 0;
    m_cTakeGraphic = 1;
    m_cSize = 1;
    m_cItemValueC = 6;
}

int cItemData::Load(FILE* fp) {
    if (!LoadHead(fp) || !ReadCmdVector(m_vItemCmd, fp)) return 0;
    // Done before Inherit, so the migration touches the item's own graphic and not one taken over
    // from another entry.
    MigrateShotGraphic(m_cGraphicKind, m_sGraphic);
    Inherit();
    Validate();
    return 1;
}

int cItemData::Save(FILE* fp) {
    Validate();
    return SaveHead(fp) && WriteList(fp, m_vItemCmd);
}

void cItemData::Validate() {
    ValidateInheritLink();
    if (m_cSize <= 0) m_cSize = 1;
    // Depends on the Sound list being loaded already: against an empty list an item's sound number
    // counts as outside and is reset to 0, no sound.
    if (EntryOutside(m_sSound, g_Database.m_vSound.size())) m_sSound = 0;
    for (cCmdRecord& cmd : m_vItemCmd) cmd.Validate();
}

void cItemData::FixCommands() {
    // Counted once for the whole list, from the palettes in use at the time of the call. Load does
    // not run this step.
    const PaletteCounts counts = PaletteCountsInUse();
    for (cCmdRecord& cmd : m_vItemCmd) cmd.FixupParams(counts);
}

namespace {

using ItemGroupCopy = void (*)(cItemData&, const cItemData&);
// Row n copies the fields of inherit group n, so swapping rows makes items take over the wrong
// fields. The array size is fixed: a row left out still compiles and leaves a null function
// pointer at the end.
const ItemGroupCopy ItemInheritTable[ITEM_INHERIT_GROUPS] = {
    [](cItemData& d, const cItemData& s) { d.m_strName = s.m_strName; },
    [](cItemData& d, const cItemData& s) {
        d.m_vCond = s.m_vCond;
        d.m_cCondMode = s.m_cCondMode;
        d.m_cCondOnce = s.m_cCondOnce;
    },
    [](cItemData& d, const cItemData& s) { d.m_sItemValueA = s.m_sItemValueA; },
    [](cItemData& d, const cItemData& s) { d.m_sItemValueB = s.m_sItemValueB; },
    [](cItemData& d, const cItemData& s) {
        d.m_sGraphic = s.m_sGraphic;
        d.m_cGraphicKind = s.m_cGraphicKind;
        d.m_sGraphicColumn = s.m_sGraphicColumn;
    },
    [](cItemData& d, const cItemData& s) { d.m_cItemValueC = s.m_cItemValueC; },
    [](cItemData& d, const cItemData& s) { d.m_cItemHidden = s.m_cItemHidden; },
    [](cItemData& d, const cItemData& s) {
        d.m_cOverlay = s.m_cOverlay;
        d.m_sOverlayCell = s.m_sOverlayCell;
    },
    [](cItemData& d, const cItemData& s) { d.m_cSize = s.m_cSize; },
    [](cItemData& d, const cItemData& s) { d.m_cTakeMode = s.m_cTakeMode; },
    [](cItemData& d, const cItemData& s) { d.m_cTakeGraphic = s.m_cTakeGraphic; },
    [](cItemData& d, const cItemData& s) { d.m_sSound = s.m_sSound; },
    [](cItemData& d, const cItemData& s) { d.m_vItemCmd = s.m_vItemCmd; },
};

}  // namespace

void cItemData::Inherit() { InheritGroups(ItemInheritTable); }

CheckedVector<cItemData>& cItemData::PaletteList(cPalette& palette) { return palette.m_vItem; }

const cItemData* PaletteEntryByKind(int palette, int number) {
    cPalette* p = PaletteByNumber(palette);
    if (!p) return nullptr;
    CheckedVector<cItemData>& list = cItemData::PaletteList(*p);
    if (EntryOutside(number, list.size())) return nullptr;
    // Points into the palette's own list, so the pointer goes stale when that list is resized or
    // replaced.
    return &list[number];
}

/*
 * Reads, repairs and writes palettes, and decides which palette objects the numbers 1 and 2 stand
 * for on the current thread. Lookups go through two per-thread override pointers, falling back to
 * the global common palette and the loaded stage's palette. Load and Save open a scope that makes
 * the palette being handled number 1, so entries resolved meanwhile see its lists. Both also run
 * the fixup pass under that scope, after reading and before writing.
 */
#include "records/Palette.h"

#include <algorithm>

#include "records/StageData.h"

namespace {

thread_local cPalette* t_pCommonOverride = nullptr;
thread_local cPalette* t_pStageOverride = nullptr;

}  // namespace

cPalette& CommonPaletteInUse() { return t_pCommonOverride ? *t_pCommonOverride : g_CommonPalette; }

cPalette& StagePaletteInUse() {
    return t_pStageOverride ? *t_pStageOverride : g_StageData.m_Palette;
}

cPalette* PaletteByNumber(int number) {
    if (number == PALETTE_COMMON) return &CommonPaletteInUse();
    if (number == PALETTE_STAGE) return &StagePaletteInUse();
    return nullptr;
}

// Slot 0 holds the common palette's sizes and slot 1 the stage's, so a slot is the palette number
// less one.
PaletteCounts PaletteCountsInUse() {
    PaletteCounts counts;
    const cPalette* palettes[2] = {&CommonPaletteInUse(), &StagePaletteInUse()};
    for (int i = 0; i < 2; ++i) {
        counts.nBlocks[i] = static_cast<uint32_t>(palettes[i]->m_vBlock.size());
        counts.nCharas[i] = static_cast<uint32_t>(palettes[i]->m_vChara.size());
        counts.nItems[i] = static_cast<uint32_t>(palettes[i]->m_vItem.size());
    }
    return counts;
}

// The initializers save the current overrides before the body replaces them, which lets scopes
// nest. They must end in reverse order, on the thread that opened them.
PaletteScope::PaletteScope(cPalette* common, cPalette* stage)
    : m_pCommon(t_pCommonOverride), m_pStage(t_pStageOverride) {
    if (common) t_pCommonOverride = common;
    if (stage) t_pStageOverride = stage;
}

PaletteScope::~PaletteScope() {
    t_pCommonOverride = m_pCommon;
    t_pStageOverride = m_pStage;
}

bool ReadI16(FILE* fp, int16_t& value) {
    unsigned char b[2];
    if (!ReadData(fp, b, 2)) return false;
    // Low byte first, with the sign restored by the final cast: bytes FE FF give 0xFFFE, which is
    // -2.
    value = static_cast<int16_t>(static_cast<uint16_t>(b[0] | b[1] << 8));
    return true;
}

bool WriteI16(FILE* fp, int16_t value) {
    const uint16_t v = static_cast<uint16_t>(value);
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    return WriteData(fp, b, 2);
}

bool ReadInheritFlags(FILE* fp, CheckedVector<uint8_t>& flags) {
    int32_t n;
    if (!ReadI32(fp, n)) return false;
    if (n <= 0) return true;
    // A large count is checked against the bytes left before the buffer is allocated, so a damaged
    // count cannot demand a huge one.
    if (n > SMALL_READ_BYTES && n > DataBytesLeft(fp)) return false;
    // Filled aside, so a failed read leaves the caller's flags unchanged.
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    if (!ReadData(fp, bytes.data(), bytes.size())) return false;
    flags.assign(bytes.begin(), bytes.end());
    return true;
}

bool WriteInheritFlags(FILE* fp, const CheckedVector<uint8_t>& flags) {
    return WriteI32(fp, static_cast<int32_t>(flags.size())) && WriteData(fp, flags.data(), flags.size());
}

bool ReadBlockVector(CheckedVector<cBlockData>& list, FILE* fp) { return ReadEntryList(fp, list, cBlockData()); }
bool ReadCharaVector(CheckedVector<cCharaTemplate>& list, FILE* fp) {
    return ReadEntryList(fp, list, cCharaTemplate());
}
bool ReadItemVector(CheckedVector<cItemData>& list, FILE* fp) { return ReadEntryList(fp, list, cItemData()); }

cPalette::cPalette() {
    RegisterFields(DATA_VERSION);
    m_vBlock.push_back(cBlockData());
    m_vChara.push_back(cCharaTemplate());
    m_vItem.push_back(cItemData());
}

bool cPalette::ReadLists(FILE* fp) {
    return ReadBlockVector(m_vBlock, fp) && ReadCharaVector(m_vChara, fp) && ReadItemVector(m_vItem, fp);
}

bool cPalette::WriteLists(FILE* fp) {
    return WriteList(fp, m_vBlock) && WriteList(fp, m_vChara) && WriteList(fp, m_vItem);
}

void cPalette::ResetEntryZero() {
    // Only the stored members and flags: the entry's conditions, flows and commands stay.
    if (!m_vBlock.empty()) m_vBlock[0].Init();
    // The emptiness checks matter because Load calls this before Fixup pads the lists, and a
    // stored count of 0 leaves a list empty.
    if (!m_vChara.empty()) m_vChara[0].Init();
    if (!m_vItem.empty()) m_vItem[0].Init();
}

// Returns 1 on success. On 0 nothing is rolled back: lists read before the failure stay replaced.
int cPalette::Load(FILE* fp) {
    // A palette file is a common palette: its references of palette 1 name itself.
    PaletteScope scope(this, nullptr);
    if (!cDataRecord::Load(fp) || !ReadLists(fp)) return 0;
    ResetEntryZero();
    // Common entries keep what their loads inherited and never inherit again.
    for (cBlockData& e : m_vBlock) std::fill(e.m_vInherit.begin(), e.m_vInherit.end(), 0);
    for (cCharaTemplate& e : m_vChara) std::fill(e.m_vInherit.begin(), e.m_vInherit.end(), 0);
    for (cItemData& e : m_vItem) std::fill(e.m_vInherit.begin(), e.m_vInherit.end(), 0);
    Fixup();
    return 1;
}

int cPalette::Save(FILE* fp) {
    PaletteScope scope(this, nullptr);
    // Saving can change the palette in memory, since the repairs are made on the live entries.
    Fixup();
    return cDataRecord::Save(fp) && WriteLists(fp);
}

// Opens no scope of its own, so a direct caller gets palette references resolved against the
// palettes then in use. Padding comes first: an empty list gains entries 0 and 1 before any entry
// is validated.
void cPalette::Fixup() {
    while (m_vBlock.size() < PALETTE_MIN_ENTRIES) m_vBlock.push_back(cBlockData());
    while (m_vChara.size() < PALETTE_MIN_ENTRIES) m_vChara.push_back(cCharaTemplate());
    while (m_vItem.size() < PALETTE_MIN_ENTRIES) m_vItem.push_back(cItemData());
    for (cBlockData& e : m_vBlock) {
        e.Validate();
        e.ValidateItemLink();
    }
    for (cCharaTemplate& e : m_vChara) {
        e.Validate();
        e.FixupFlows();
    }
    for (cItemData& e : m_vItem) {
        e.Validate();
        e.FixCommands();
    }
}

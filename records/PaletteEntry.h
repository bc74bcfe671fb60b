// What the three palette entry classes share: palette numbers, the palettes that references are
// resolved against, the stored pieces that follow an entry's record body, and the list reader.
#pragma once
#include <cstdint>
#include <cstdio>

#include "base/Checked.h"
#include "records/CmdRecord.h"
#include "records/DataRecord.h"

class cPalette;

constexpr int8_t PALETTE_NONE = 0;
constexpr int8_t PALETTE_COMMON = 1;
constexpr int8_t PALETTE_STAGE = 2;

// The palettes that references of palette 1 and 2 name. By default the common palette and the
// loaded stage's palette; a palette or stage record that is being loaded, fixed or saved names
// itself for the calling thread, so a record read aside (a replay's stage) neither changes nor
// borrows from the loaded stage.
cPalette& CommonPaletteInUse();
cPalette& StagePaletteInUse();
// Null for any palette number but 1 and 2.
cPalette* PaletteByNumber(int number);
PaletteCounts PaletteCountsInUse();

class PaletteScope {
public:
    // Either pointer may be null: that palette stays as it was.
    PaletteScope(cPalette* common, cPalette* stage);
    ~PaletteScope();
    PaletteScope(const PaletteScope&) = delete;
    PaletteScope& operator=(const PaletteScope&) = delete;

private:
    cPalette* m_pCommon;
    cPalette* m_pStage;
};

// An entry number names no element of a list of this size; numbers are compared unsigned on the
// sign-extended value, so negative numbers are out too.
inline bool EntryOutside(int32_t number, size_t size) {
    return static_cast<uint64_t>(static_cast<uint32_t>(number)) >= size;
}

// Inherit flags: a count, then one byte per flag. A count of 0 or less keeps the flags.
bool ReadInheritFlags(FILE* fp, CheckedVector<uint8_t>& flags);
bool WriteInheritFlags(FILE* fp, const CheckedVector<uint8_t>& flags);
bool ReadI16(FILE* fp, int16_t& value);
bool WriteI16(FILE* fp, int16_t value);

// Replace form, filled in place: the list first holds count default entries, then each is loaded
// in index order, so an entry inheriting from a later entry of its own list sees default content.
// A negative count gives an empty list.
template <typename List, typename T>
bool ReadEntryList(FILE* fp, List& list, const T& defaultEntry) {
    int32_t count;
    if (!ReadListCount(fp, count)) return false;
    list.clear();
    if (count <= 0) return true;
    list.assign(static_cast<size_t>(count), defaultEntry);
    for (int32_t i = 0; i < count; ++i) {
        if (!list[i].Load(fp)) return false;
    }
    return true;
}

// What the three palette entry classes (blocks, items, character templates) share: palette
// numbers, the palettes that references are resolved against, the head of every entry with its
// inheritance, and the list reader.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/Checked.h"
#include "records/CmdRecord.h"
#include "records/Cond.h"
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

// The head of a block, item or character entry: the link to the entry it inherits from, its name
// and conditions, its place on a stage map and one inherit flag per group of members. Entry is the
// derived class; its static PaletteList names its list in a palette.
template <typename Entry>
class cPaletteEntry : public cDataRecord {
public:
    int16_t m_sPosX = 0;
    int16_t m_sPosY = 0;
    int8_t m_cInheritPalette = 0;
    int16_t m_sInheritNo = 0;
    CheckedVector<uint8_t> m_vInherit;
    std::string m_strName;
    CheckedVector<cCond> m_vCond;
    int8_t m_cCondMode = 0;
    int8_t m_cCondOnce = 0;

protected:
    // Copies one inheritable group of members from the base entry.
    using GroupCopy = void (*)(Entry&, const Entry&);

    cPaletteEntry() = default;
    cPaletteEntry(const cPaletteEntry&) = default;
    cPaletteEntry& operator=(const cPaletteEntry&) = default;

    // The fields that open every entry's field block.
    void RegisterHead() {
        AddField(&m_cInheritPalette);
        AddField(&m_sInheritNo);
        AddStringField(&m_strName);
        AddField(&m_cCondMode);
        AddField(&m_cCondOnce);
    }

    // The field block, the position, a character's carried item (null for blocks and items), the
    // inherit flags and the conditions; the entry's own lists follow.
    bool LoadHead(FILE* fp, int32_t* heldItem = nullptr) {
        return cDataRecord::Load(fp) && ReadI16(fp, m_sPosX) && ReadI16(fp, m_sPosY) &&
               (!heldItem || ReadI32(fp, *heldItem)) && ReadInheritFlags(fp, m_vInherit) &&
               ReadCondVector(m_vCond, fp);
    }
    bool SaveHead(FILE* fp, const int32_t* heldItem = nullptr) {
        return cDataRecord::Save(fp) && WriteI16(fp, m_sPosX) && WriteI16(fp, m_sPosY) &&
               (!heldItem || WriteI32(fp, *heldItem)) && WriteInheritFlags(fp, m_vInherit) &&
               WriteList(fp, m_vCond);
    }

    // A link to an entry that its palette does not have is dropped.
    void ValidateInheritLink() {
        if (cPalette* palette = PaletteByNumber(m_cInheritPalette)) {
            if (EntryOutside(m_sInheritNo, Entry::PaletteList(*palette).size())) {
                m_cInheritPalette = 0;
                m_sInheritNo = 0;
            }
        }
    }

    // Takes every group whose flag is set from the linked entry; table[i] copies group i.
    template <size_t N>
    void InheritGroups(const GroupCopy (&table)[N]) {
        if (m_sInheritNo == 0 || m_cInheritPalette == 0) return;
        cPalette* palette = PaletteByNumber(m_cInheritPalette);
        if (!palette) return;
        const CheckedVector<Entry>& list = Entry::PaletteList(*palette);
        if (EntryOutside(m_sInheritNo, list.size())) {
            m_cInheritPalette = 0;
            return;
        }
        // A copy: the base may be this very entry, or move when its list grows.
        const Entry base = list[m_sInheritNo];
        for (int i = 0; i < static_cast<int>(N) && i < static_cast<int>(m_vInherit.size()); ++i) {
            if (m_vInherit[i]) table[i](static_cast<Entry&>(*this), base);
        }
    }
};

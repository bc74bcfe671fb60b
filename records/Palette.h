// A palette: the block, character-template and item lists that stages are built from. The
// project's common palette lives in its own file; each stage holds a palette of its own.
#pragma once
#include <string_view>

#include "records/BlockData.h"
#include "records/CharaTemplate.h"
#include "records/ItemData.h"

// Entry 0 of every list is the fixed default entry; entry 1 is the first of the user's.
constexpr size_t PALETTE_MIN_ENTRIES = 2;

class cPalette : public cDataRecord {
public:
    cPalette();
    void RegisterFields(uint32_t) override { ClearFields(); }
    int Load(FILE* fp) override;
    int Save(FILE* fp) override;

    void Fixup();
    // Entry 0 of each non-empty list back to the fixed default contents (stored members and flags).
    void ResetEntryZero();
    // The three lists in their stored order.
    bool ReadLists(FILE* fp);
    bool WriteLists(FILE* fp);

    CheckedVector<cBlockData> m_vBlock;
    CheckedVector<cCharaTemplate> m_vChara;
    CheckedVector<cItemData> m_vItem;
};

extern cPalette g_CommonPalette;

// Replace form; every entry loaded in place with its inheritance and validation.
bool ReadBlockVector(CheckedVector<cBlockData>& list, FILE* fp);
bool ReadCharaVector(CheckedVector<cCharaTemplate>& list, FILE* fp);
bool ReadItemVector(CheckedVector<cItemData>& list, FILE* fp);

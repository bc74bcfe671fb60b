// An item definition of a palette, or an item placed on a stage map (a full copy with its position).
#pragma once
#include <cstdint>
#include <string>

#include "records/CmdRecord.h"
#include "records/Cond.h"
#include "records/PaletteEntry.h"

constexpr int ITEM_INHERIT_GROUPS = 13;

class cItemData : public cPaletteEntry<cItemData> {
public:
    // The list of this kind of entry in a palette.
    static CheckedVector<cItemData>& PaletteList(cPalette& palette);

    cItemData();
    cItemData(const cItemData& source);
    cItemData& operator=(const cItemData& source);

    void RegisterFields(uint32_t version) override;
    int Load(FILE* fp) override;
    int Save(FILE* fp) override;

    // Reset and the constructor's defaults; conditions and commands are left alone.
    void Init();
    void Validate();
    void FixCommands();
    void Inherit();

    int16_t m_sItemValueA = 0;
    int16_t m_sItemValueB = 0;
    int16_t m_sGraphic = 0;
    int8_t m_cGraphicKind = 2;
    int16_t m_sGraphicColumn = 0;
    int8_t m_cItemValueC = 6;
    int8_t m_cItemHidden = 0;
    int8_t m_cOverlay = 0;
    int16_t m_sOverlayCell = 0;
    int8_t m_cTakeMode = 0;       // 0 once, 1 any number of times, 2 never
    int8_t m_cTakeGraphic = 1;
    int8_t m_cSize = 1;
    int16_t m_sSound = 0;         // Sound list, 0 none
    CheckedVector<cCmdRecord> m_vItemCmd;
};

// The item entry of that number in the common palette (PALETTE_COMMON) or the stage palette
// (PALETTE_STAGE) in use; null for any other palette or a number outside the list.
const cItemData* PaletteEntryByKind(int palette, int number);

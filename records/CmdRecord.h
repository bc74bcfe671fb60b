// A command of a flow (family 0) or of an item (any other family), with its optional movement,
// shot and condition parts, each owned alone.
#pragma once
#include <cstdint>
#include <string>

#include "records/CondList.h"
#include "records/EdMove.h"
#include "records/EdShot.h"

class cFlow;

// Entry counts of the palettes' definition lists that commands refer to; index 0 the common
// palette, 1 the stage palette.
struct PaletteCounts {
    uint32_t nBlocks[2] = {};
    uint32_t nCharas[2] = {};
    uint32_t nItems[2] = {};
};

enum : int {
    CMD_JUMP = 10,
    CMD_SHOT = 11,
    CMD_SWORD = 12,
    CMD_SUMMON_BLOCK = 13,
    CMD_SUMMON_CHARA = 14,
    CMD_SUMMON_ITEM = 15,
    CMD_FLOW_OP = 16,
    CMD_GET_ITEM = 25,
    CMD_GRAPHIC = 26,
    CMD_ANIME_SET = 27,
    CMD_ANIME = 28,
    CMD_EFFECT = 29,
    CMD_CHARA_EFFECT = 30,
    CMD_SCR_EFFECT = 31,
    CMD_PICTURE = 32,
    CMD_SOUND = 35,
    CMD_BGM = 36,
    CMD_ARRANGE = 38,
    CMD_LOOP = 39,
};
// Item kinds 2 and up are the flow kinds 17 and up.
constexpr int ITEM_KIND_TO_FLOW_KIND = 15;
constexpr int ITEM_CMD_CHANGE_FLOW = 1;
constexpr int ITEM_CMD_LOOP = 24;

class cCmdRecord : public cDataRecord {
public:
    cCmdRecord();
    cCmdRecord(const cCmdRecord& source);
    cCmdRecord& operator=(const cCmdRecord& source);
    ~cCmdRecord() override;

    void RegisterFields(uint32_t version) override;
    int Load(FILE* fp) override;
    int Save(FILE* fp) override;

    // Reset, parts released, on-screen-only sound switch on.
    void Init();
    // Database references inside their lists, the parameter list at its kind's length.
    void Validate();
    // Palette references inside the palettes' lists.
    void FixupParams(const PaletteCounts& palettes);

    bool IsItemCommand() const { return m_nFamily != 0; }
    // The flow kind a command counts as for its checks and arranges: an item kind plus 15 (item
    // kinds 2 and up are the flow kinds 17 and up that they run as).
    int FlowKind() const;

    uint8_t m_nFamily = 0;
    uint8_t m_nKind = 0;
    int16_t m_nTimeBase = 0;    // tenths of a second
    int16_t m_nTimeStep = 0;
    uint8_t m_bSimultaneous = 0;
    int16_t m_nSe = 0;          // Sound list, 0 none
    uint8_t m_bSeOnScreenOnly = 0;
    int16_t m_nAnime = 0;       // Anime list, 0 none
    std::string m_strText;      // the program of the code-execution command
    CheckedVector<int32_t> m_vParam;
    cEdMovePtr m_pMove;
    cEdShotPtr m_pShot;
    cCondListPtr m_pCondList;
    CheckedVector<cFlow> m_vFlow;

private:
    // Brings a command of an older file up to the current layout of its kind.
    void MigrateParams(uint32_t fileVersion);
    int32_t& P(int index);
};

bool ReadCmdVector(CheckedVector<cCmdRecord>& list, FILE* fp);

// Opens a slot at index: the entries from index on move one place up, the last value is lost.
void ShiftIntVectorUp(CheckedVector<int32_t>& list, int index);

// The numbers of a stage that the running stage takes as indexes into its lists. A stage holding
// one that names no entry is damaged: it is refused at load with its box, instead of closing the
// game at the number's first use.
//
// Only what the play reaches is checked: the hero and the characters present from the start, the
// stage palette (summons, items got or dropped), the placed blocks and items, and the common
// palette's entries that these bring into play; each number only where the run-time code reads it
// (a command's kind as the list that holds it runs it, a field only under the switches that make
// it read).
#include <array>
#include <bitset>
#include <utility>
#include <vector>

#include "base/Checked.h"
#include "records/Arrange.h"
#include "records/CharaTemplate.h"
#include "records/Database.h"
#include "records/Flow.h"
#include "records/LabelTables.h"
#include "records/PlayLimits.h"
#include "records/StageData.h"

namespace {

// Condition kinds, and the operands of a status condition.
// The status that reads a character variable, and the object that is the system, not a character.
constexpr int STATUS_CHARA_VAR = 0;
constexpr int OBJECT_SYSTEM = 5;

// Flow-command kinds whose numbers are checked here; the others are in CmdRecord.h.
constexpr int KIND_CHARGE_MOVE = 5, KIND_HOMING_MOVE = 6, KIND_TURN = 9, KIND_JUMP = 10, KIND_SET_TARGET = 21,
              KIND_STATUS_OP = 22, KIND_VANISH = 24;
constexpr int ITEM_KIND_GET_ITEM = CMD_GET_ITEM - ITEM_KIND_TO_FLOW_KIND, ITEM_KIND_ARRANGE = 23;

// Status operation.
enum { SO_LEFT_KIND = 0, SO_LEFT_SCOPE, SO_LEFT_VAR, SO_LEFT_TARGET, SO_LEFT_STATUS, SO_RIGHT_KIND = 7,
       SO_RIGHT_SCOPE = 11, SO_RIGHT_VAR, SO_RIGHT_TARGET, SO_RIGHT_STATUS };
constexpr int SO_KIND_STATUS = 0, SO_KIND_VARIABLE = 1;
constexpr int SO_RIGHT_IS_STATUS = 2, SO_RIGHT_IS_VARIABLE = 3;
// Target setting.
enum { ST_SLOT = 0, ST_WHAT, ST_SIDE, ST_ALL_SIDES, ST_VAR_FILTER = 11, ST_VAR_NO };
constexpr int FIND_NEAREST = 2, FIND_BY_ID = 3, FIND_CHILD_FILTERED = 6;
// Vanish: what, side.
constexpr int VANISH_CHARAS = 0;
// Get item: the palette of its item, 0 common or 1 stage.
constexpr int GET_ITEM_COMMON = 0, GET_ITEM_STAGE = 1;
// Shot parts.
constexpr uint8_t SUMMON_SIDE_NUMBER = 2;
constexpr uint8_t REFERENCE_TARGET = 0;

int32_t Param(const cCmdRecord& c, int i) { return static_cast<size_t>(i) < c.m_vParam.size() ? c.m_vParam[i] : 0; }

// A common variable (scope 0) or a stage variable (any other scope), as the play reads them.
bool VariableOutside(int scope, int32_t number) {
    return EntryOutside(number, scope == 0 ? GAME_VARIABLE_COUNT : PLAY_STAGE_VARS);
}

// A status read of a character: only its variable status takes a number.
bool StatusVariableOutside(int object, int status, int32_t number) {
    return object != OBJECT_SYSTEM && status == STATUS_CHARA_VAR && EntryOutside(number, CHARA_VARS);
}

// A graphic a character, an item or a block is drawn with. Bitmap n is drawn from surfaces 4n - 4
// on: 0 names none.
bool GraphicHolds(int32_t kind, int32_t number) {
    return kind != GRAPHIC_KIND_CHARA_BITMAP ||
           (number != 0 && !EntryOutside(number, g_Database.m_vBmpCharaExc.size()));
}

bool CondHolds(const cCond& c) {
    switch (c.m_nKind) {
    case COND_COMMON_VAR: return !EntryOutside(c.m_nLeftVar, GAME_VARIABLE_COUNT);
    case COND_STAGE_VAR: return !EntryOutside(c.m_nLeftVar, PLAY_STAGE_VARS);
    case COND_CHARA_VAR: return !EntryOutside(c.m_nLeftVar, CHARA_VARS);
    case COND_STATUS:
        if (c.m_nRightSource == RIGHT_STATUS && StatusVariableOutside(c.m_nRightObj, c.m_nRightItem, c.m_nRightVar))
            return false;
        if (c.m_nRightSource == RIGHT_VARIABLE && VariableOutside(c.m_nRightScope, c.m_nRightVar)) return false;
        if (c.m_nLeftSource == LEFT_VARIABLE && VariableOutside(c.m_nLeftScope, c.m_nLeftVar)) return false;
        return !(c.m_nLeftSource == LEFT_STATUS && StatusVariableOutside(c.m_nLeftObj, c.m_nLeftItem, c.m_nLeftVar));
    default: return true;
    }
}

bool CondsHold(const CheckedVector<cCond>& conds) {
    for (const cCond& c : conds) {
        if (!CondHolds(c)) return false;
    }
    return true;
}

bool FlowHolds(const cFlow& f);

// The parameters the executor of a flow kind reads: its table's count, but for the turn and the
// jump, which read a value only where the list has them.
size_t ParamsRead(int flowKind) {
    if (flowKind == KIND_TURN || flowKind == KIND_JUMP) return 0;
    return static_cast<size_t>(CmdKindTable[flowKind].count);
}

// Checks a command as the flow engine or the item runner runs it: flowKind is the executor's kind,
// whatever the command's family says.
bool CmdHolds(const cCmdRecord& c, int flowKind) {
    if (c.m_vParam.size() < ParamsRead(flowKind)) return false;
    const cDatabase& db = g_Database;
    const cEdShot* shot = c.m_pShot.get();
    switch (flowKind) {
    case KIND_CHARGE_MOVE:
    case KIND_HOMING_MOVE: return !c.m_pMove || !EntryOutside(c.m_pMove->m_nTargetSlot, CHARA_TARGET_SLOTS);
    case CMD_SHOT:
    case CMD_SWORD:
        if (!shot) return true;
        if (flowKind == CMD_SWORD && EntryOutside(shot->m_nMoveKind, db.m_vSwordType.size())) return false;
        // A shot's formation aims with its aim slot, whatever it aims at.
        if (flowKind == CMD_SHOT && EntryOutside(shot->m_nAimSlot, CHARA_TARGET_SLOTS)) return false;
        if (!shot->m_bOwnerSide && EntryOutside(shot->m_nSide, PLAY_SIDES)) return false;
        return !EntryOutside(shot->m_nTargetSlot, CHARA_TARGET_SLOTS);
    case CMD_SUMMON_BLOCK:
    case CMD_SUMMON_CHARA:
    case CMD_SUMMON_ITEM:
        if (!shot) return true;
        if ((shot->m_bAim || shot->m_nReference == REFERENCE_TARGET) && EntryOutside(shot->m_nAimSlot, CHARA_TARGET_SLOTS))
            return false;
        return !(flowKind == CMD_SUMMON_CHARA && shot->m_nSummonSide == SUMMON_SIDE_NUMBER &&
                 EntryOutside(shot->m_nSide, PLAY_SIDES));
    case CMD_FLOW_OP: return !c.m_pCondList || !c.m_pCondList->m_cOpt || CondsHold(c.m_pCondList->m_vCond);
    case KIND_SET_TARGET: {
        if (EntryOutside(Param(c, ST_SLOT), CHARA_TARGET_SLOTS)) return false;
        const int what = Param(c, ST_WHAT);
        const bool oneSide = Param(c, ST_ALL_SIDES) == 0 && (what == FIND_NEAREST || what == FIND_BY_ID);
        if (oneSide && EntryOutside(Param(c, ST_SIDE), PLAY_SIDES)) return false;
        const bool filtered = what == FIND_NEAREST || what == FIND_BY_ID || what == FIND_CHILD_FILTERED;
        return !(filtered && Param(c, ST_VAR_FILTER) && EntryOutside(Param(c, ST_VAR_NO), CHARA_VARS));
    }
    case KIND_STATUS_OP:
        if (Param(c, SO_RIGHT_KIND) == SO_RIGHT_IS_STATUS &&
            StatusVariableOutside(Param(c, SO_RIGHT_TARGET), Param(c, SO_RIGHT_STATUS), Param(c, SO_RIGHT_VAR)))
            return false;
        if (Param(c, SO_RIGHT_KIND) == SO_RIGHT_IS_VARIABLE &&
            VariableOutside(Param(c, SO_RIGHT_SCOPE), Param(c, SO_RIGHT_VAR)))
            return false;
        if (Param(c, SO_LEFT_KIND) == SO_KIND_VARIABLE &&
            VariableOutside(Param(c, SO_LEFT_SCOPE), Param(c, SO_LEFT_VAR)))
            return false;
        // The operated character is the actor or a target slot; the operation refuses the others.
        return !(Param(c, SO_LEFT_KIND) == SO_KIND_STATUS &&
                 !EntryOutside(Param(c, SO_LEFT_TARGET), CHARA_TARGET_SLOTS + 1) &&
                 StatusVariableOutside(Param(c, SO_LEFT_TARGET), Param(c, SO_LEFT_STATUS), Param(c, SO_LEFT_VAR)));
    case KIND_VANISH: return !(Param(c, 0) == VANISH_CHARAS && EntryOutside(Param(c, 1), PLAY_SIDES));
    // The load clamps the numbers below by the command's own kind: one names nothing only where the
    // clamp's 1 is past a list of one entry, or where an item runs a command of the flow family as
    // another kind. The anime set needs no check: its clamp gives 0, which every list has, and the
    // flow command an item would run as one holds too few values.
    case CMD_GET_ITEM: {
        const int source = Param(c, 0);
        if (source != GET_ITEM_COMMON && source != GET_ITEM_STAGE) return true;
        const cPalette& palette = source == GET_ITEM_COMMON ? CommonPaletteInUse() : StagePaletteInUse();
        return !EntryOutside(Param(c, 1), palette.m_vItem.size());
    }
    // The change keeps the kind's low byte and the number's low 16 bits, as the template holds them.
    case CMD_GRAPHIC:
        return GraphicHolds(static_cast<decltype(cCharaTemplate::m_cGraphicKind)>(Param(c, 0)),
                            static_cast<decltype(cCharaTemplate::m_sGraphic)>(Param(c, 1)));
    // A run of an animation with its stop switch only stops it.
    case CMD_ANIME: return Param(c, 1) != 0 || !EntryOutside(Param(c, 0), db.m_vAnime.size());
    case CMD_EFFECT: return !EntryOutside(Param(c, 0), db.m_vEffect.size());
    case CMD_CHARA_EFFECT: return !EntryOutside(Param(c, 0), db.m_vCharaEffect.size());
    case CMD_SCR_EFFECT: return !EntryOutside(Param(c, 0), db.m_vScrEffect.size());
    case CMD_PICTURE: return !EntryOutside(Param(c, 0), db.m_vPicture.size());
    case CMD_ARRANGE: return !ArrangeNamesNoRow(c.m_vParam);
    default: return true;
    }
}

// A command of a flow runs by the flow table; a loop (of either family) is expanded away first.
bool FlowCmdHolds(const cCmdRecord& c) {
    if (IsLoopCommand(c)) return c.m_vParam.size() >= ParamsRead(CMD_LOOP);
    return c.m_nKind >= CMD_KIND_COUNT || CmdHolds(c, c.m_nKind);
}

// A command of an item runs by the item table, most kinds through a flow kind's executor.
bool ItemCmdHolds(const cCmdRecord& c) {
    if (c.m_nKind == ITEM_CMD_CHANGE_FLOW) {
        if (c.m_vParam.size() < static_cast<size_t>(ItemCmdKindTable[ITEM_CMD_CHANGE_FLOW].count)) return false;
        for (const cFlow& f : c.m_vFlow) {
            if (!FlowHolds(f)) return false;
        }
        return true;
    }
    if (c.m_nKind <= ITEM_CMD_CHANGE_FLOW || c.m_nKind > ITEM_KIND_ARRANGE) return true;
    return CmdHolds(c, c.m_nKind + ITEM_KIND_TO_FLOW_KIND);
}

bool FlowHolds(const cFlow& f) {
    // Any flow can be started (by its trigger or by a flow operation), and its group is marked
    // when it stops.
    if (EntryOutside(f.m_nGroup, CHARA_FLOW_GROUPS)) return false;
    if (f.m_bOtherAsTarget && EntryOutside(f.m_nTargetSlot, CHARA_TARGET_SLOTS)) return false;
    if (!CondsHold(f.m_vCond)) return false;
    for (const cCmdRecord& c : f.m_vCmd) {
        if (!FlowCmdHolds(c)) return false;
    }
    return true;
}

// A character as it plays: the hero or a stage character (placed, summoned).
bool CharaHolds(const cCharaTemplate& t, bool hero) {
    if (EntryOutside(t.m_cSide, PLAY_SIDES) || !GraphicHolds(t.m_cGraphicKind, t.m_sGraphic)) return false;
    if (!hero && t.m_cAppearGroupOn && EntryOutside(t.m_sAppearGroup, STAGE_ACTIVATION_GROUPS)) return false;
    if (!CondsHold(t.m_vCond)) return false;
    for (const cFlow& f : t.m_vFlow) {
        if (!FlowHolds(f)) return false;
    }
    return true;
}

bool ItemHolds(const cItemData& item) {
    if (!GraphicHolds(item.m_cGraphicKind, item.m_sGraphic) || !CondsHold(item.m_vCond)) return false;
    for (const cCmdRecord& c : item.m_vItemCmd) {
        if (!ItemCmdHolds(c)) return false;
    }
    return true;
}

// A block of graphic 0 has none, and is never drawn.
bool BlockHolds(const cBlockData& block) {
    return (block.m_sGraphic == 0 || GraphicHolds(block.m_cGraphicKind, block.m_sGraphic)) && CondsHold(block.m_vCond);
}

bool AllBlocksHold(const CheckedVector<cBlockData>& blocks) {
    for (const cBlockData& block : blocks) {
        if (!BlockHolds(block)) return false;
    }
    return true;
}

template <typename T>
bool AllItemsHold(const CheckedVector<T>& items) {
    for (const T& e : items) {
        if (!ItemHolds(e)) return false;
    }
    return true;
}

// The common palette's entries that a stage can bring into play: those its summons, items got,
// shots' and blocks' items name, and on through what each of those names in turn. They are held
// to the stage's own rules; an entry no stage names is never read, and a game keeps playing with it.
// A command whose entry number an arrange reaching it can change may name any entry of its list.
class cCommonReach {
public:
    explicit cCommonReach(const cPalette& common) : m_Common(common) {
        m_vReached[LIST_BLOCKS].assign(common.m_vBlock.size(), 0);
        m_vReached[LIST_CHARAS].assign(common.m_vChara.size(), 0);
        m_vReached[LIST_ITEMS].assign(common.m_vItem.size(), 0);
    }

    void Chara(const cCharaTemplate& chara) {
        for (const cFlow& f : chara.m_vFlow) Flow(f);
    }
    void Item(const cItemData& item) { ItemCmds(item.m_vItemCmd); }
    // A floor runs its item's commands.
    void Block(const cBlockData& block) {
        if (block.m_cItemPalette == PALETTE_COMMON) Reach(LIST_ITEMS, block.m_sItemNo);
    }

    // Checks each entry reached, and follows what it names.
    bool Holds() {
        while (!m_vPending.empty()) {
            const auto [list, number] = m_vPending.back();
            m_vPending.pop_back();
            if (list == LIST_CHARAS) {
                const cCharaTemplate& chara = m_Common.m_vChara[number];
                if (!CharaHolds(chara, false)) return false;
                Chara(chara);
            } else if (list == LIST_ITEMS) {
                const cItemData& item = m_Common.m_vItem[number];
                if (!ItemHolds(item)) return false;
                Item(item);
            } else {
                const cBlockData& block = m_Common.m_vBlock[number];
                if (!BlockHolds(block)) return false;
                Block(block);
            }
        }
        return true;
    }

private:
    enum { LIST_BLOCKS, LIST_CHARAS, LIST_ITEMS, LIST_COUNT };
    using KindSet = std::bitset<CMD_KIND_COUNT>;
    // Summons take the stage palette's entry only when they name it; any other value, the common one.
    static constexpr uint8_t SUMMON_STAGE_PALETTE = 1;
    static constexpr int ARRANGE_KIND = 0, ARRANGE_ROW = 1, ARRANGE_SOURCE = 3;
    static constexpr int ARRANGE_SOURCES = 4;
    // The arrange rows of the entry numbers: a shot's or a sword's item, a summon's or got item's entry.
    static constexpr int SHOT_ITEM_ROW = 31, SWORD_ITEM_ROW = 5, ENTRY_ROW = 0;

    static int ListOf(int kind) {
        return kind == CMD_SUMMON_BLOCK ? LIST_BLOCKS : kind == CMD_SUMMON_CHARA ? LIST_CHARAS : LIST_ITEMS;
    }
    // The arrange row that holds the entry number of a command of the kind; -1: none.
    static int EntryRow(int kind) {
        switch (kind) {
        case CMD_SHOT: return SHOT_ITEM_ROW;
        case CMD_SWORD: return SWORD_ITEM_ROW;
        case CMD_SUMMON_BLOCK:
        case CMD_SUMMON_CHARA:
        case CMD_SUMMON_ITEM:
        case CMD_GET_ITEM: return ENTRY_ROW;
        default: return -1;
        }
    }
    // The kind whose entry number an arrange command changes; -1: none. Its operand is a variable:
    // the entry it makes can be any of the list.
    static int EntryArranged(const cCmdRecord& arrange) {
        if (EntryOutside(Param(arrange, ARRANGE_SOURCE), ARRANGE_SOURCES)) return -1;
        const int target = Param(arrange, ARRANGE_KIND);
        if (EntryOutside(target, CMD_KIND_COUNT) || EntryRow(target) < 0) return -1;
        return Param(arrange, ARRANGE_ROW) == EntryRow(target) ? target : -1;
    }
    static bool HasArrange(const CheckedVector<cCmdRecord>& flowCmds) {
        for (const cCmdRecord& c : flowCmds) {
            if (c.m_nKind == CMD_ARRANGE) return true;
        }
        return false;
    }
    // An arrange that may run on past the sub-step it starts in, beside the commands after it: it
    // runs with the next, for a time above none (a time step gives one for some clone value).
    static bool RunsOn(const cCmdRecord& arrange) {
        return arrange.m_bSimultaneous && (arrange.m_nTimeBase > 0 || arrange.m_nTimeStep != 0);
    }

    // A flow's arranges apply to the next command that starts in the same run of the flow, and a run
    // starts with none. Its commands start in their order with the loops expanded (a stage-start
    // flow's, only those it runs at once); an arrange that runs on adds itself again each sub-step,
    // for whichever command starts next. An arrange changes only a command of the kind it names,
    // an item command's kind counting as its flow kind.
    void Flow(const cFlow& f) {
        const CheckedVector<cCmdRecord>& cmds = f.m_vCmd;
        std::vector<KindSet> arranged(cmds.size());
        const bool atStageStart = f.m_nTrigger == TRIGGER_STAGE_START;
        if (HasArrange(cmds)) {
            KindSet next, runningOn;
            for (const int i : ExpandedLoopOrder(cmds)) {
                const cCmdRecord& c = cmds[i];
                if (atStageStart && !RunsAtStageStart(c)) continue;
                if (c.m_nKind != CMD_ARRANGE) {
                    arranged[i] |= next | runningOn;
                    next.reset();
                } else if (const int target = EntryArranged(c); target >= 0) {
                    (!atStageStart && RunsOn(c) ? runningOn : next).set(target);
                }
            }
        }
        for (int i = 0; i < static_cast<int>(cmds.size()); ++i) {
            const cCmdRecord& c = cmds[i];
            if (c.m_nKind >= CMD_KIND_COUNT) continue;
            Cmd(c, c.m_nKind, !c.IsItemCommand() && arranged[i][c.m_nKind]);
        }
    }
    // An item's arranges wait with the hero for the next item command run on it. In its list that is
    // the next command after them. One left last in its list, or first (a hero whose HP is gone ends
    // the list after its first command), waits for the next list: its first command, or the first
    // after a get of an item, whose list may leave its own. They reach no command of a flow.
    void ItemCmds(const CheckedVector<cCmdRecord>& cmds) {
        std::vector<KindSet> arranged(cmds.size());
        std::vector<uint8_t> waits(cmds.size(), 0);
        const std::vector<int> order = ExpandedLoopOrder(cmds);
        int lastRun = -1;
        for (int p = 0; p < static_cast<int>(order.size()); ++p) {
            if (cmds[order[p]].m_nKind != ITEM_KIND_ARRANGE) lastRun = p;
        }
        KindSet next;
        bool first = true;
        for (int p = 0; p < static_cast<int>(order.size()); ++p) {
            const int i = order[p];
            const cCmdRecord& c = cmds[i];
            if (c.m_nKind == ITEM_KIND_ARRANGE) {
                if (const int target = EntryArranged(c); target >= 0) {
                    next.set(target);
                    if (p == 0 || p > lastRun) LeaveWithHero(target);
                }
                continue;
            }
            arranged[i] |= next;
            waits[i] |= first;
            next.reset();
            first = c.m_nKind == ITEM_KIND_GET_ITEM;
        }
        for (int i = 0; i < static_cast<int>(cmds.size()); ++i) ItemCmd(cmds[i], arranged[i], waits[i]);
    }
    void ItemCmd(const cCmdRecord& c, const KindSet& arranged, bool waits) {
        if (c.m_nKind == ITEM_CMD_CHANGE_FLOW) {
            for (const cFlow& f : c.m_vFlow) Flow(f);
            return;
        }
        if (c.m_nKind <= ITEM_CMD_CHANGE_FLOW || c.m_nKind > ITEM_KIND_ARRANGE) return;
        const int kind = c.m_nKind + ITEM_KIND_TO_FLOW_KIND;
        const bool own = c.IsItemCommand();
        const bool named = Cmd(c, kind, own && (arranged[kind] || (waits && m_ItemLeft[kind])));
        if (named && own && waits) m_WaitingNamesCommon.set(kind);
    }
    // An arrange left with the hero: the waiting item commands met before it may take it too.
    void LeaveWithHero(int target) {
        if (m_ItemLeft[target]) return;
        m_ItemLeft.set(target);
        if (m_WaitingNamesCommon[target]) ReachAll(ListOf(target));
    }
    // A command as its executor of the kind reads it: whether it names the common palette.
    bool Cmd(const cCmdRecord& c, int kind, bool arranged) {
        const cEdShot* shot = c.m_pShot.get();
        switch (kind) {
        case CMD_SHOT:
        case CMD_SWORD:
            return shot && shot->m_nItemSource == PALETTE_COMMON && NamesCommon(kind, shot->m_nItemNo, arranged);
        case CMD_SUMMON_BLOCK:
        case CMD_SUMMON_CHARA:
        case CMD_SUMMON_ITEM:
            return shot && shot->m_nPalette != SUMMON_STAGE_PALETTE && NamesCommon(kind, shot->m_nPaletteEntry, arranged);
        case CMD_GET_ITEM: return Param(c, 0) == GET_ITEM_COMMON && NamesCommon(kind, Param(c, 1), arranged);
        default: return false;
        }
    }
    bool NamesCommon(int kind, int32_t number, bool arranged) {
        if (arranged) ReachAll(ListOf(kind));
        else Reach(ListOf(kind), number);
        return true;
    }
    void Reach(int list, int32_t number) {
        std::vector<uint8_t>& reached = m_vReached[list];
        if (EntryOutside(number, reached.size()) || reached[number]) return;
        reached[number] = 1;
        // Only a character the computer moves is summoned; nothing else brings one from this palette.
        if (list == LIST_CHARAS && m_Common.m_vChara[number].m_cOperator != OPERATOR_COMPUTER) return;
        m_vPending.emplace_back(list, number);
    }
    void ReachAll(int list) {
        for (size_t i = 0; i < m_vReached[list].size(); ++i) Reach(list, static_cast<int32_t>(i));
    }

    const cPalette& m_Common;
    std::array<std::vector<uint8_t>, LIST_COUNT> m_vReached;
    std::vector<std::pair<int, int32_t>> m_vPending;
    // By command kind: an item command that may take an arrange left with the hero names the common
    // palette; an arrange of its entry number is left with the hero.
    KindSet m_WaitingNamesCommon, m_ItemLeft;
};

// Starts from what the stage itself plays: its hero and characters present from the start, its
// palette, its placed items and blocks.
bool CommonEntriesHold(const cStageData& stage) {
    cCommonReach reach(CommonPaletteInUse());
    const int hero = stage.FindHero();
    for (int i = 0; i < static_cast<int>(stage.m_vPlacedChara.size()); ++i) {
        const cCharaTemplate& chara = stage.m_vPlacedChara[i];
        if (i == hero || chara.m_cAttrI == APPEAR_AT_START) reach.Chara(chara);
    }
    for (const cCharaTemplate& chara : stage.m_Palette.m_vChara) reach.Chara(chara);
    for (const cItemData& item : stage.m_vPlacedItem) reach.Item(item);
    for (const cItemData& item : stage.m_Palette.m_vItem) reach.Item(item);
    for (const cBlockData& block : stage.m_vPlacedBlock) reach.Block(block);
    for (const cBlockData& block : stage.m_Palette.m_vBlock) reach.Block(block);
    return reach.Holds();
}

}  // namespace

bool cStageData::StoredNumbersHold() {
    // The commands that get an item name the stage palette of this record.
    PaletteScope scope(nullptr, &m_Palette);
    const int hero = FindHero();
    if (hero >= 0 && EntryOutside(m_vPlacedChara[hero].m_cController, PLAYER_CONTROLLERS)) return false;
    for (int i = 0; i < static_cast<int>(m_vPlacedChara.size()); ++i) {
        const cCharaTemplate& chara = m_vPlacedChara[i];
        // Setup spawns the hero and the characters present from the start, and no other.
        if (i != hero && chara.m_cAttrI != APPEAR_AT_START) continue;
        if (!CharaHolds(chara, i == hero)) return false;
        if (i == hero || chara.m_nHeldItem == HELD_ITEM_NONE) continue;
        if (EntryOutside(chara.m_nHeldItem, m_vPlacedItem.size())) return false;
    }
    for (const cCharaTemplate& chara : m_Palette.m_vChara) {
        if (!CharaHolds(chara, false)) return false;
    }
    return AllItemsHold(m_vPlacedItem) && AllItemsHold(m_Palette.m_vItem) && AllBlocksHold(m_vPlacedBlock) &&
           AllBlocksHold(m_Palette.m_vBlock) && CommonEntriesHold(*this);
}

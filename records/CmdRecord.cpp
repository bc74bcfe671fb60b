/*
 * Stores one command of a flow or of an item: plain fields, optional move, shot and condition-list
 * parts, nested flows and a list of integer parameters. Loading reads them in that order, migrates
 * the parameters of older files and then validates; saving validates first and writes the same
 * order. Validation fits the parameter list to the command's kind and resets references that fall
 * outside the lists of g_Database, while references into palettes are checked by a separate call
 * that is given the palette counts. Flows hold commands and commands can hold flows, so loading,
 * validating and fixing up all recurse.
 */
#include "records/CmdRecord.h"

#include <cstdint>

#include "records/CharaTemplate.h"
#include "records/Database.h"
#include "records/Flow.h"
#include "records/LabelTables.h"

namespace {

// Files before this version hold no flag for the condition-list part.
constexpr uint32_t COND_LIST_PART_VERSION = 764;
constexpr int16_t MAX_SWORD_TIME = 9999;
// Only the change-flow item command holds flows, whose commands hold none; a file nesting deeper
// is damaged, and reading it on would only use up the stack.
constexpr int MAX_FLOW_NESTING = 8;
// Counts the Load calls now reading nested flows on this thread.
thread_local int nFlowNesting = 0;

// Lowers the count on the early returns of Load as well, so a failed read does not leave later
// loads with less depth.
struct NestingGuard {
    NestingGuard() { ++nFlowNesting; }
    ~NestingGuard() { --nFlowNesting; }
};

// A stored reference counts as outside a list when it is not below the list's length; negative
// values are outside too.
bool Outside(int32_t value, size_t count) { return static_cast<uint32_t>(value) >= count; }

// A flag of 0 drops the part the record had; any other value loads into the existing part, or into
// a new one if there is none.
bool ReadPart(FILE* fp, auto& holder, auto create) {
    int32_t flag;
    if (!ReadI32(fp, flag)) return false;
    if (flag == 0) {
        holder.reset();
        return true;
    }
    if (!holder) create(holder);
    return holder->Load(fp) != 0;
}

bool WritePart(FILE* fp, const auto& holder) {
    if (!holder) return WriteI32(fp, 0);
    return WriteI32(fp, 1) && holder->Save(fp);
}

}  // namespace

cCmdRecord::cCmdRecord() { Init(); }

cCmdRecord::cCmdRecord(const cCmdRecord& source) : cDataRecord() { *this = source; }

cCmdRecord::~cCmdRecord() = default;

// The holders are copied through helpers because each part belongs to one command; the rest are
// plain member copies, and a new member must be added here.
cCmdRecord& cCmdRecord::operator=(const cCmdRecord& source) {
    if (this == &source) return *this;
    cDataRecord::operator=(source);
    // Parts are never shared: each copy owns its own.
    AssignEdMoveHolder(m_pMove, source.m_pMove);
    AssignEdShotHolder(m_pShot, source.m_pShot);
    AssignCondListHolder(m_pCondList, source.m_pCondList);
    m_nFamily = source.m_nFamily;
    m_nKind = source.m_nKind;
    m_vParam = source.m_vParam;
    m_strText = source.m_strText;
    m_nTimeBase = source.m_nTimeBase;
    m_nTimeStep = source.m_nTimeStep;
    m_bSimultaneous = source.m_bSimultaneous;
    m_nSe = source.m_nSe;
    m_bSeOnScreenOnly = source.m_bSeOnScreenOnly;
    m_nAnime = source.m_nAnime;
    m_vFlow = source.m_vFlow;
    return *this;
}

void cCmdRecord::Init() {
    RegisterFields(DATA_VERSION);
    ResetFields();
    m_pMove.reset();
    m_pShot.reset();
    m_pCondList.reset();
    // Has to follow ResetFields, since the member is a registered field.
    m_bSeOnScreenOnly = 1;
}

// The version is ignored: the fields are the same for every file version. Parts, flows and
// parameters are not registered, and Load and Save handle them after the fields.
void cCmdRecord::RegisterFields(uint32_t) {
    ClearFields();
    AddField(&m_nFamily);
    AddField(&m_nKind);
    AddField(&m_nTimeBase);
    AddField(&m_nTimeStep);
    AddField(&m_bSimultaneous);
    AddField(&m_nSe);
    AddField(&m_bSeOnScreenOnly);
    AddField(&m_nAnime);
    AddStringField(&m_strText);
}

int cCmdRecord::Load(FILE* fp) {
    if (!cDataRecord::Load(fp)) return 0;
    if (!ReadPart(fp, m_pMove, [](cEdMovePtr& h) { NewEdMove(h); })) return 0;
    if (!ReadPart(fp, m_pShot, [](cEdShotPtr& h) { NewEdShot(h); })) return 0;
    if (nFileVersion >= COND_LIST_PART_VERSION &&
        !ReadPart(fp, m_pCondList, [](cCondListPtr& h) { NewCondList(h); }))
        return 0;
    {
        // The guard covers only the flow read, which comes back to this function for the commands
        // inside. Eight levels are accepted; the ninth makes the load fail.
        NestingGuard nested;
        if (nFlowNesting > MAX_FLOW_NESTING || !ReadFlowVector(m_vFlow, fp)) return 0;
    }
    int32_t count;
    if (!ReadI32(fp, count)) return 0;
    if (count > 0) {
        // Each parameter takes four bytes, so with 40 bytes left a count above 10 is refused
        // before any memory is taken for it.
        if (count > DataBytesLeft(fp) / 4) return 0;
        // Values are read into a copy and swapped in once complete, so a failed read leaves
        // m_vParam as it was.
        CheckedVector<int32_t> params(m_vParam);
        params.resize(static_cast<size_t>(count), 0);
        for (int32_t& p : params) {
            if (!ReadI32(fp, p)) return 0;
        }
        m_vParam.swap(params);
    }
    // Migration must see the list as the file had it; Validate resizes it to the present length
    // for the kind.
    if (nFileVersion < DATA_VERSION) MigrateParams(nFileVersion);
    if (!bKeepTestFlows) RemoveTestFlows(m_vFlow);
    Validate();
    return 1;
}

// The condition-list flag is written without a version test, because saved records are in the
// current layout.
int cCmdRecord::Save(FILE* fp) {
    Validate();
    if (!cDataRecord::Save(fp) || !WritePart(fp, m_pMove) || !WritePart(fp, m_pShot) ||
        !WritePart(fp, m_pCondList) || !WriteList(fp, m_vFlow))
        return 0;
    if (!WriteI32(fp, static_cast<int32_t>(m_vParam.size()))) return 0;
    for (int32_t p : m_vParam) {
        if (!WriteI32(fp, p)) return 0;
    }
    return 1;
}

// Maps an item command to the flow command with the same effect, so Validate and FixupParams need
// only one set of cases.
int cCmdRecord::FlowKind() const {
    if (!IsItemCommand()) return m_nKind;
    return m_nKind + ITEM_KIND_TO_FLOW_KIND;
}

// The index must not be negative. The returned reference is good only until the list grows again,
// so don't hold one across another call with a higher index.
int32_t& cCmdRecord::P(int index) {
    // A short list from a damaged file grows instead of reaching past its end.
    if (static_cast<size_t>(index) >= m_vParam.size()) m_vParam.resize(static_cast<size_t>(index) + 1, 0);
    return m_vParam[index];
}

void cCmdRecord::Validate() {
    const cDatabase& db = g_Database;
    if (Outside(m_nAnime, db.m_vAnime.size())) m_nAnime = 0;
    if (Outside(m_nSe, db.m_vSound.size())) m_nSe = 0;

    // A kind beyond its table names no command; it becomes the empty kind so that nothing indexes
    // a table with it.
    const int tableSize = IsItemCommand() ? ITEM_CMD_KIND_COUNT : CMD_KIND_COUNT;
    if (m_nKind >= tableSize) m_nKind = 0;
    const LabelNum& entry = IsItemCommand() ? ItemCmdKindTable[m_nKind] : CmdKindTable[m_nKind];
    // The list gets exactly the length its kind has in the label table: surplus values are cut and
    // absent ones become 0. The cases below still test the size, since some kinds have few
    // parameters or none.
    m_vParam.resize(static_cast<size_t>(entry.count), 0);

    const int kind = FlowKind();
    if ((kind == CMD_SHOT || kind == CMD_SWORD) && m_pShot) {
        cEdShot& shot = *m_pShot;
        if (kind == CMD_SHOT) {
            // The movement kind indexes the shot code's tables.
            if (shot.m_nMoveKind >= SHOT_MOVE_KIND_COUNT) shot.m_nMoveKind = SHOT_MOVE_KIND_COUNT - 1;
        } else {
            // Reset before the lookup below, so that the index is valid whenever the list is not
            // empty.
            if (Outside(shot.m_nMoveKind, db.m_vSwordType.size())) shot.m_nMoveKind = 0;
            if (!db.m_vSwordType.empty()) {
                // A sword's base time is derived from its frames and replaces the stored one. The
                // sum is capped at every frame: 6000 and 5000 give 9999.
                int64_t time = 0;
                for (const cDbSwordFrame& frame : db.m_vSwordType[shot.m_nMoveKind].m_vFrame) {
                    time += frame.m_nTime;
                    if (time > MAX_SWORD_TIME) time = MAX_SWORD_TIME;
                    // Only a damaged database has negative frame times; keep the sum in the member.
                    if (time < INT16_MIN) time = INT16_MIN;
                }
                m_nTimeBase = static_cast<int16_t>(time);
            }
        }
    }
    // Bad references in these kinds fall back to entry 1, unlike the anime set, which falls back
    // to 0.
    auto clampP0 = [this](size_t count) {
        if (!m_vParam.empty() && Outside(m_vParam[0], count)) m_vParam[0] = 1;
    };
    switch (kind) {
    case CMD_GRAPHIC:
        if (m_vParam.size() > 1 && m_vParam[0] == GRAPHIC_KIND_CHARA_BITMAP &&
            Outside(m_vParam[1], db.m_vBmpCharaExc.size()))
            m_vParam[1] = 1;
        break;
    case CMD_ANIME_SET:
        if (!m_vParam.empty() && Outside(m_vParam[0], db.m_vAnimeSet.size())) m_vParam[0] = 0;
        break;
    case CMD_ANIME: clampP0(db.m_vAnime.size()); break;
    case CMD_EFFECT: clampP0(db.m_vEffect.size()); break;
    case CMD_CHARA_EFFECT: clampP0(db.m_vCharaEffect.size()); break;
    case CMD_SCR_EFFECT: clampP0(db.m_vScrEffect.size()); break;
    case CMD_PICTURE: clampP0(db.m_vPicture.size()); break;
    case CMD_SOUND: clampP0(db.m_vSound.size()); break;
    case CMD_BGM: clampP0(db.m_vBgm.size()); break;
    default: break;
    }
    for (cFlow& flow : m_vFlow) flow.Validate();
}

void cCmdRecord::FixupParams(const PaletteCounts& palettes) {
    const int kind = FlowKind();
    if ((kind == CMD_SHOT || kind == CMD_SWORD) && m_pShot) {
        cEdShot& shot = *m_pShot;
        // Sources 1 and 2 stand for palettes 0 and 1, hence the minus one; other sources are left
        // alone.
        if (shot.m_nItemSource == 1 || shot.m_nItemSource == 2) {
            if (Outside(shot.m_nItemNo, palettes.nItems[shot.m_nItemSource - 1])) {
                shot.m_nItemSource = 0;
                shot.m_nItemNo = 0;
            }
        }
    }
    // Relies on the three summon kinds being consecutive numbers; a kind added between them would
    // be checked against the item counts.
    if (kind >= CMD_SUMMON_BLOCK && kind <= CMD_SUMMON_ITEM && m_pShot) {
        cEdShot& shot = *m_pShot;
        if (shot.m_nPalette <= 1) {
            const uint32_t* counts = kind == CMD_SUMMON_BLOCK   ? palettes.nBlocks
                                     : kind == CMD_SUMMON_CHARA ? palettes.nCharas
                                                                : palettes.nItems;
            if (Outside(shot.m_nPaletteEntry, counts[shot.m_nPalette])) shot.m_nPaletteEntry = 1;
        }
    }
    // P0 is used directly as the palette index here, so only 0 and 1 may reach the lookup.
    if (kind == CMD_GET_ITEM && m_vParam.size() > 1 && (m_vParam[0] == 0 || m_vParam[0] == 1)) {
        if (Outside(m_vParam[1], palettes.nItems[m_vParam[0]])) m_vParam[1] = 1;
    }
    for (cFlow& flow : m_vFlow) flow.FixupParams(palettes);
}

bool ReadCmdVector(CheckedVector<cCmdRecord>& list, FILE* fp) { return ReadRecordVector(fp, list, cCmdRecord()); }

// Walks down from the end so that each value is copied before it is overwritten: index 0 turns 1,
// 2, 3 into 1, 1, 2. An index at or past the last element changes nothing.
void ShiftIntVectorUp(CheckedVector<int32_t>& list, int index) {
    if (index < 0) return;
    for (int i = static_cast<int>(list.size()) - 1; i > index; --i) list[i] = list[i - 1];
}

/*
 * Copies, resets, loads, saves and checks a character definition, and hands the palette link the
 * table that says which members travel together when it inherits. Loading reads the head and the
 * flows, brings older data up to the present layout, copies the inherited groups, and validates
 * last. The inherit flags tie these steps together: a flag's index is its group's index in the
 * table, so the migration must put old flags in their new places before anything is inherited.
 * Validation compares stored numbers with the lists of g_Database, which therefore have to be
 * filled before a record is loaded or saved.
 */
#include "records/CharaTemplate.h"

#include <cstring>

#include "records/Database.h"
#include "records/Palette.h"

namespace {

// A record from a file older than one of these lacks the member or value that came with it.
// RegisterFields then leaves the member out and Load supplies a value; 206 adds no member but
// renumbers one.
constexpr uint32_t DEFENCE_VERSION = 168;
constexpr uint32_t EFFECT_PARAM_VERSION = 196;
constexpr uint32_t HIT_RANGE_VERSION = 201;
constexpr uint32_t HIT_RANGE_RENUMBER_VERSION = 206;
constexpr uint32_t SCROLL_SYNC_VERSION = 210;
constexpr uint32_t ATTR_G_VERSION = 285;
// Group positions the members of those versions took when they came.
constexpr int DEFENCE_GROUP = 27;
// These are not today's table indexes: a group moves on when a later version inserts one before
// it. Leave them alone when the table grows, and give the new group a constant of its own.
constexpr int HIT_RANGE_GROUP = 24;
constexpr int SCROLL_SYNC_GROUP = 21;

// A flow with just one condition, key condition, command or nonzero number still counts as filled,
// so Validate keeps it.
bool FlowIsEmpty(const cFlow& flow) {
    return flow.m_nFlowId == 0 && flow.m_nGroup == 0 && flow.m_nTrigger == 0 && flow.m_vCond.empty() &&
           flow.m_vKeyCond.empty() && flow.m_vCmd.empty();
}

}  // namespace

cFlow DefaultTemplateFlow() { return DefaultFlow(); }

bool ReadTemplateFlows(CheckedVector<cFlow>& list, FILE* fp) {
    return ReadRecordVector(fp, list, DefaultTemplateFlow());
}

// The flags are first padded to the full length, so the value that drops off the end is only
// padding when the list came in shorter. The loop runs from the end down; going up, it would copy
// one flag over all those behind it.
void InsertInheritFlag(CheckedVector<uint8_t>& flags, int position) {
    flags.resize(TEMPLATE_INHERIT_GROUPS, 0);
    for (int i = TEMPLATE_INHERIT_GROUPS - 1; i > position; --i) flags[i] = flags[i - 1];
    flags[position] = 1;
}

cCharaTemplate::cCharaTemplate() {
    RegisterFields(DATA_VERSION);
    Init();
}

cCharaTemplate::cCharaTemplate(const cCharaTemplate& source) : cPaletteEntry() { *this = source; }

// Copies member by member, so a new member has to be added here too, or copies silently lose it.
// The copy constructor relies on this list as well.
cCharaTemplate& cCharaTemplate::operator=(const cCharaTemplate& source) {
    if (this == &source) return *this;
    cPaletteEntry::operator=(source);
    m_nHeldItem = source.m_nHeldItem;
    m_cDirection = source.m_cDirection;
    m_cCloneCount = source.m_cCloneCount;
    m_sOffsetX = source.m_sOffsetX;
    m_sOffsetStepX = source.m_sOffsetStepX;
    m_sOffsetY = source.m_sOffsetY;
    m_sOffsetStepY = source.m_sOffsetStepY;
    m_cMirrorOffsetX = source.m_cMirrorOffsetX;
    m_cMirrorOffsetY = source.m_cMirrorOffsetY;
    m_sGraphic = source.m_sGraphic;
    m_cGraphicKind = source.m_cGraphicKind;
    m_sGraphicColumn = source.m_sGraphicColumn;
    m_sAnimeSet = source.m_sAnimeSet;
    m_cZ = source.m_cZ;
    m_cTransparent = source.m_cTransparent;
    m_sStartCharaEffect = source.m_sStartCharaEffect;
    m_cStartEffectParamA = source.m_cStartEffectParamA;
    m_cStartEffectParamB = source.m_cStartEffectParamB;
    m_sDeathCharaEffect = source.m_sDeathCharaEffect;
    m_cDeathEffectParam = source.m_cDeathEffectParam;
    m_cAttrE = source.m_cAttrE;
    m_sEmblemNo = source.m_sEmblemNo;
    m_cOperator = source.m_cOperator;
    m_cController = source.m_cController;
    m_cSide = source.m_cSide;
    m_cCharaId = source.m_cCharaId;
    m_cFlying = source.m_cFlying;
    m_cFixedDirection = source.m_cFixedDirection;
    m_cInvincible = source.m_cInvincible;
    m_cAttrG = source.m_cAttrG;
    m_cBlockChara = source.m_cBlockChara;
    m_cSize = source.m_cSize;
    m_cScrollSync = source.m_cScrollSync;
    m_cSightShape = source.m_cSightShape;
    m_cSight = source.m_cSight;
    m_nMaxHp = source.m_nMaxHp;
    m_nMaxSp = source.m_nMaxSp;
    m_sStop = source.m_sStop;
    m_cHitRange = source.m_cHitRange;
    m_nPower = source.m_nPower;
    m_cImpact = source.m_cImpact;
    m_sHitEffect = source.m_sHitEffect;
    m_nDefence = source.m_nDefence;
    m_cImpactDefence = source.m_cImpactDefence;
    m_nScore = source.m_nScore;
    m_cAttrI = source.m_cAttrI;
    m_cAppearGroupOn = source.m_cAppearGroupOn;
    m_sAppearGroup = source.m_sAppearGroup;
    m_cAttrJ = source.m_cAttrJ;
    m_cAttrK = source.m_cAttrK;
    m_vFlow = source.m_vFlow;
    return *this;
}

// Builds the field list for a record of version v, holding the addresses of this object's own
// members. The held item and the flows are not in it: Load and Save pass the one to the head
// functions and handle the other as a list after it.
void cCharaTemplate::RegisterFields(uint32_t v) {
    ClearFields();
    RegisterHead();
    AddField(&m_cDirection);
    AddField(&m_cCloneCount);
    AddField(&m_sOffsetX);
    AddField(&m_sOffsetStepX);
    AddField(&m_sOffsetY);
    AddField(&m_sOffsetStepY);
    AddField(&m_cMirrorOffsetX);
    AddField(&m_cMirrorOffsetY);
    AddField(&m_sGraphic);
    AddField(&m_cGraphicKind);
    AddField(&m_sGraphicColumn);
    AddField(&m_sAnimeSet);
    AddField(&m_cZ);
    AddField(&m_cTransparent);
    AddField(&m_sStartCharaEffect);
    if (v >= EFFECT_PARAM_VERSION) AddField(&m_cStartEffectParamA);
    AddField(&m_cStartEffectParamB);
    AddField(&m_sDeathCharaEffect);
    if (v >= EFFECT_PARAM_VERSION) AddField(&m_cDeathEffectParam);
    AddField(&m_cAttrE);
    AddField(&m_sEmblemNo);
    AddField(&m_cOperator);
    AddField(&m_cController);
    AddField(&m_cSide);
    AddField(&m_cCharaId);
    AddField(&m_cFlying);
    AddField(&m_cFixedDirection);
    AddField(&m_cInvincible);
    if (v >= ATTR_G_VERSION) AddField(&m_cAttrG);
    AddField(&m_cBlockChara);
    AddField(&m_cSize);
    if (v >= SCROLL_SYNC_VERSION) AddField(&m_cScrollSync);
    AddField(&m_cSightShape);
    AddField(&m_cSight);
    AddField(&m_nMaxHp);
    AddField(&m_nMaxSp);
    AddField(&m_sStop);
    if (v >= HIT_RANGE_VERSION) AddField(&m_cHitRange);
    AddField(&m_nPower);
    AddField(&m_cImpact);
    AddField(&m_sHitEffect);
    if (v >= DEFENCE_VERSION) AddField(&m_nDefence);
    AddField(&m_cImpactDefence);
    AddField(&m_nScore);
    AddField(&m_cAttrI);
    AddField(&m_cAppearGroupOn);
    AddField(&m_sAppearGroup);
    AddField(&m_cAttrJ);
    AddField(&m_cAttrK);
}

// Holds mainly the defaults that differ from zero; Init calls it after clearing the fields, which
// would otherwise wipe them.
void cCharaTemplate::SetDefaults() {
    m_cOperator = OPERATOR_COMPUTER;
    m_cSide = 1;
    m_cZ = 3;
    m_cStartEffectParamB = 1;
    m_nMaxHp = 10;
    m_nDefence = 0;
    m_cGraphicKind = 1;
    m_sGraphic = 0;
    m_cSize = 1;
    m_sStop = 10;
    m_cFixedDirection = 1;
    m_cAttrI = 1;
}

void cCharaTemplate::Init() {
    m_nHeldItem = 0;
    // Every member, whatever the registration of the moment holds.
    RegisterFields(DATA_VERSION);
    // Clearing raw bytes works because the fields registered here are plain integers. The name and
    // the inherit flags are objects and are reset by their own calls below.
    for (const FieldDesc& f : Fields()) std::memset(f.member, 0, static_cast<size_t>(f.count) * f.size);
    m_strName.clear();
    m_vInherit.assign(TEMPLATE_INHERIT_GROUPS, 0);
    SetDefaults();
}

int cCharaTemplate::Load(FILE* fp) {
    // On a failed read the record may be partly filled, and no migration, inheriting or validation
    // has run on it.
    if (!LoadHead(fp, &m_nHeldItem) || !ReadTemplateFlows(m_vFlow, fp)) return 0;
    // Done before Inherit, so it filters the flows read from this record and not those copied from
    // the palette afterwards.
    if (!bKeepTestFlows) RemoveTestFlows(m_vFlow);
    const uint32_t v = nFileVersion;
    if (v < DATA_VERSION) {
        // The three insertions must run from the oldest version to the newest. For a file before
        // 168 the defence flag goes in at 27, is pushed to 28 by the hit range at 24, and to 29 by
        // the scroll sync at 21, which is its index in TemplateInheritTable. The hit range
        // likewise ends at 25.
        if (v < DEFENCE_VERSION) {
            m_nDefence = 0;
            InsertInheritFlag(m_vInherit, DEFENCE_GROUP);
        }
        if (v < EFFECT_PARAM_VERSION) {
            m_cStartEffectParamA = 0;
            m_cDeathEffectParam = 0;
        }
        // The zero set here also keeps the renumbering below from acting on a leftover value. That
        // step matters for files from 201 to 205, where a stored 2 becomes 3, HIT_RANGE_CELL.
        if (v < HIT_RANGE_VERSION) {
            m_cHitRange = 0;
            InsertInheritFlag(m_vInherit, HIT_RANGE_GROUP);
        }
        // The box of shots against characters came in at 206, ahead of the whole cell.
        if (v < HIT_RANGE_RENUMBER_VERSION && m_cHitRange >= HIT_RANGE_SHOT_AGAINST) ++m_cHitRange;
        if (v < SCROLL_SYNC_VERSION) {
            m_cScrollSync = 0;
            InsertInheritFlag(m_vInherit, SCROLL_SYNC_GROUP);
        }
        MigrateShotGraphic(m_cGraphicKind, m_sGraphic);
        // Older files get 1 here, although a newly made template starts with 0.
        if (v < ATTR_G_VERSION) m_cAttrG = 1;
    }
    // Inheriting needs the flags in their final places, and validation comes after it so that
    // values copied from the palette are checked too.
    Inherit();
    Validate();
    return 1;
}

int cCharaTemplate::Save(FILE* fp) {
    // Also changes the record in memory: references that no longer fit are reset and empty flows
    // disappear on saving.
    Validate();
    return SaveHead(fp, &m_nHeldItem) && WriteList(fp, m_vFlow);
}

void cCharaTemplate::Validate() {
    ValidateInheritLink();
    const cDatabase& db = g_Database;
    // The graphic is a database reference only for this kind, so other kinds keep their number
    // unchecked. A bad one falls back to 1, while the references below fall back to 0.
    if (m_cGraphicKind == GRAPHIC_KIND_CHARA_BITMAP && EntryOutside(m_sGraphic, db.m_vBmpCharaExc.size()))
        m_sGraphic = 1;
    if (m_cSize <= 0) m_cSize = 1;
    if (EntryOutside(m_sAnimeSet, db.m_vAnimeSet.size())) m_sAnimeSet = 0;
    if (EntryOutside(m_sStartCharaEffect, db.m_vCharaEffect.size())) m_sStartCharaEffect = 0;
    if (EntryOutside(m_sDeathCharaEffect, db.m_vCharaEffect.size())) m_sDeathCharaEffect = 0;
    if (EntryOutside(m_sHitEffect, db.m_vEffect.size())) m_sHitEffect = 0;
    // A player's character is neither a block nor cloned, whatever the record says.
    if (m_cOperator == OPERATOR_PLAYER) {
        m_cBlockChara = 0;
        m_cCloneCount = 0;
    }
    // After an erase the next flow slides into position i, so the index advances only when the
    // flow is kept. The reference to the flow must not be used after the erase.
    for (size_t i = 0; i < m_vFlow.size();) {
        cFlow& flow = m_vFlow[static_cast<int>(i)];
        flow.Validate();
        if (FlowIsEmpty(flow)) m_vFlow.erase(m_vFlow.begin() + static_cast<std::ptrdiff_t>(i));
        else ++i;
    }
}

// Palette references are checked apart from Validate because they need the entry counts of the
// palettes in use; these are fetched once for the whole list.
void cCharaTemplate::FixupFlows() {
    const PaletteCounts counts = PaletteCountsInUse();
    for (cFlow& flow : m_vFlow) flow.FixupParams(counts);
}

// Mirroring negates the whole sum and not just the step: with offset 10 and step 5, index 2 lies
// at 20, or at -20 when facing is 1 and the mirror flag is set.
double cCharaTemplate::GroupOffsetX(int index, int facing) const {
    double offset = m_sOffsetX + static_cast<double>(index) * m_sOffsetStepX;
    return facing == 1 && m_cMirrorOffsetX ? -offset : offset;
}

double cCharaTemplate::GroupOffsetY(int index, int facing) const {
    double offset = m_sOffsetY + static_cast<double>(index) * m_sOffsetStepY;
    return facing == 1 && m_cMirrorOffsetY ? -offset : offset;
}

namespace {

using TemplateGroupCopy = void (*)(cCharaTemplate&, const cCharaTemplate&);
#define GROUP(...) [](cCharaTemplate& d, const cCharaTemplate& s) { __VA_ARGS__; }
// The order is the order of the inherit flags, so inserting a row needs an InsertInheritFlag step
// in Load for older files. Members that only make sense together share a row, such as a graphic
// and its kind. The held item is in no row, so a placed character keeps its own. The last row adds
// a default flow when the source has none, so inheriting flows never leaves the list empty.
const TemplateGroupCopy TemplateInheritTable[TEMPLATE_INHERIT_GROUPS] = {
    GROUP(d.m_strName = s.m_strName),
    GROUP(d.m_cOperator = s.m_cOperator; d.m_cController = s.m_cController),
    GROUP(d.m_cSide = s.m_cSide),
    GROUP(d.m_cCharaId = s.m_cCharaId),
    GROUP(d.m_vCond = s.m_vCond; d.m_cCondMode = s.m_cCondMode; d.m_cCondOnce = s.m_cCondOnce),
    GROUP(d.m_cDirection = s.m_cDirection),
    GROUP(d.m_cCloneCount = s.m_cCloneCount),
    GROUP(d.m_sOffsetX = s.m_sOffsetX; d.m_sOffsetStepX = s.m_sOffsetStepX; d.m_cMirrorOffsetX = s.m_cMirrorOffsetX),
    GROUP(d.m_sOffsetY = s.m_sOffsetY; d.m_sOffsetStepY = s.m_sOffsetStepY; d.m_cMirrorOffsetY = s.m_cMirrorOffsetY),
    GROUP(d.m_sGraphic = s.m_sGraphic; d.m_cGraphicKind = s.m_cGraphicKind; d.m_sGraphicColumn = s.m_sGraphicColumn),
    GROUP(d.m_sAnimeSet = s.m_sAnimeSet),
    GROUP(d.m_cZ = s.m_cZ),
    GROUP(d.m_cTransparent = s.m_cTransparent),
    GROUP(d.m_sStartCharaEffect = s.m_sStartCharaEffect; d.m_cStartEffectParamA = s.m_cStartEffectParamA;
          d.m_cStartEffectParamB = s.m_cStartEffectParamB),
    GROUP(d.m_sDeathCharaEffect = s.m_sDeathCharaEffect; d.m_cDeathEffectParam = s.m_cDeathEffectParam),
    GROUP(d.m_cAttrE = s.m_cAttrE; d.m_sEmblemNo = s.m_sEmblemNo),
    GROUP(d.m_cFixedDirection = s.m_cFixedDirection),
    GROUP(d.m_cFlying = s.m_cFlying),
    GROUP(d.m_cInvincible = s.m_cInvincible; d.m_cAttrG = s.m_cAttrG),
    GROUP(d.m_cBlockChara = s.m_cBlockChara),
    GROUP(d.m_cSize = s.m_cSize),
    GROUP(d.m_cScrollSync = s.m_cScrollSync),
    GROUP(d.m_cSightShape = s.m_cSightShape; d.m_cSight = s.m_cSight),
    GROUP(d.m_nMaxHp = s.m_nMaxHp),
    GROUP(d.m_nMaxSp = s.m_nMaxSp),
    GROUP(d.m_cHitRange = s.m_cHitRange),
    GROUP(d.m_nPower = s.m_nPower),
    GROUP(d.m_cImpact = s.m_cImpact),
    GROUP(d.m_sHitEffect = s.m_sHitEffect),
    GROUP(d.m_nDefence = s.m_nDefence),
    GROUP(d.m_cImpactDefence = s.m_cImpactDefence),
    GROUP(d.m_sStop = s.m_sStop),
    GROUP(d.m_cAttrJ = s.m_cAttrJ; d.m_cAttrK = s.m_cAttrK),
    GROUP(d.m_cAppearGroupOn = s.m_cAppearGroupOn; d.m_sAppearGroup = s.m_sAppearGroup),
    GROUP(d.m_nScore = s.m_nScore),
    GROUP(d.m_cAttrI = s.m_cAttrI),
    GROUP(d.m_vFlow = s.m_vFlow; if (d.m_vFlow.empty()) d.m_vFlow.push_back(DefaultTemplateFlow())),
};
#undef GROUP

}  // namespace

void cCharaTemplate::Inherit() { InheritGroups(TemplateInheritTable); }

CheckedVector<cCharaTemplate>& cCharaTemplate::PaletteList(cPalette& palette) { return palette.m_vChara; }

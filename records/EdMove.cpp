/*
 * Stores the movement settings of a command, creates and copies them, and resolves input
 * directions. RegisterFields picks the members a data version holds; Load then gives values to
 * members that older files lack and limits the direction code. Parts live in shared holders, but
 * the assign function gives the target a part of its own.
 */
#include "records/EdMove.h"

#include "records/DbVersions.h"
namespace {

// Data versions in which members were added or changed meaning.
constexpr uint32_t ANGLE_MIRROR_VERSION = 158;
constexpr uint32_t DIST_UNIT_VERSION = 159;
constexpr uint32_t KEEP_FACING_VERSION = 162;
constexpr uint32_t ANIME_OTHER_VERSION = 830;
constexpr uint32_t TARGET_UNIT_VERSION = 891;
constexpr uint32_t Y_REF_VERSION = 892;

// Valid direction values are therefore 0 to 12, DIR_INPUT being the last.
constexpr int MOVE_DIRECTION_COUNT = 13;

// Input direction code -> direction value.
constexpr int DirectionTable[10] = {0, 2, 3, 6, 7, 8, 9, 10, 11, 0};
// Replays recorded before these versions resolved the input direction differently.
constexpr uint32_t REPLAY_TABLE_ALWAYS_VERSION = 778;
constexpr uint32_t REPLAY_FLAG_IGNORED_END_VERSION = 780;

}  // namespace

cEdMove::cEdMove() {
    RegisterFields(DATA_VERSION);
    ResetFields();
}

// The order of these calls is the order in the file, so a new member needs a version test at its
// place, or older files would be read out of step.
void cEdMove::RegisterFields(uint32_t version) {
    ClearFields();
    AddField(&m_nDirMode);
    AddField(&m_nDirCode);
    AddField(&m_nAngle);
    AddField(&m_nAngleStep);
    if (version >= ANGLE_MIRROR_VERSION) AddField(&m_bAngleMirror);
    AddField(&m_bUseX);
    AddField(&m_bUseY);
    AddField(&m_nTargetBlX);
    AddField(&m_nTargetBlY);
    AddField(&m_nTargetDotX);
    AddField(&m_nTargetDotY);
    AddField(&m_nTargetRef);
    if (version >= TARGET_UNIT_VERSION) AddField(&m_nTargetUnit);
    if (version >= Y_REF_VERSION) AddField(&m_nYRef);
    AddField(&m_bTimeFromDistance);
    AddField(&m_bNoX);
    AddField(&m_bNoY);
    AddField(&m_bMirrorX);
    AddField(&m_bMirrorY);
    AddField(&m_bTurnWithFacing);
    AddField(&m_bStopAtTarget);
    if (version >= KEEP_FACING_VERSION) AddField(&m_bKeepFacing);
    AddField(&m_nTimeMode);
    AddField(&m_nSpeed);
    AddField(&m_nSpeedStep);
    AddField(&m_nDist);
    AddField(&m_nDistStep);
    if (version >= DIST_UNIT_VERSION) AddField(&m_nDistUnit);
    AddField(&m_nParam1);
    AddField(&m_nParam1Step);
    AddField(&m_bAccel);
    AddField(&m_nMaxSpeed);
    AddField(&m_dReverseFactor);
    if (version >= KEEP_FACING_VERSION) AddField(&m_nAnimeMode);
    if (version >= TARGET_SLOT_VERSION) AddField(&m_nTargetSlot);
}

int cEdMove::Load(FILE* fp) {
    if (!cDataRecord::Load(fp)) return 0;
    // Files of the current version skip these steps. Below 162 the animation mode is zeroed first,
    // so the later change from 1 to 2 affects files from 162 to 829.
    if (nFileVersion < DATA_VERSION) {
        if (nFileVersion < ANGLE_MIRROR_VERSION) m_bAngleMirror = 0;
        if (nFileVersion < DIST_UNIT_VERSION) m_nDistUnit = 0;
        if (nFileVersion < KEEP_FACING_VERSION) {
            m_bKeepFacing = 0;
            m_nAnimeMode = 0;
        }
        // The standing animation moved to mode 2 when "other" took its place.
        if (nFileVersion < ANIME_OTHER_VERSION && m_nAnimeMode == 1) m_nAnimeMode = 2;
    }
    // The direction indexes the executors' tables; the editor never writes a value beyond them.
    if (m_nDirCode >= MOVE_DIRECTION_COUNT) m_nDirCode = MOVE_DIRECTION_COUNT - 1;
    return 1;
}

// The constructor leaves the members reset; the starting values of a new command are set here. The
// holder is changed last, once the part is complete.
void NewEdMove(cEdMovePtr& holder) {
    cEdMovePtr part(new cEdMove());
    part->m_bAngleMirror = 1;
    part->m_bUseX = 1;
    part->m_bUseY = 1;
    part->m_bTimeFromDistance = 1;
    part->m_bMirrorX = 1;
    part->m_bTurnWithFacing = 1;
    part->m_nSpeed = 10;
    part->m_dReverseFactor = 1.0;
    holder = part;
}

// The target is emptied before the source is looked at, so the two must be different holders. An
// empty source leaves the target empty.
void AssignEdMoveHolder(cEdMovePtr& target, const cEdMovePtr& source) {
    target.reset();
    if (!source) return;
    NewEdMove(target);
    *target = *source;
}

int MapDirectionIndex(int code, int flag, int facing, bool replayPlayback, uint32_t version) {
    if (code < 0 || code > 9) code = 0;
    // Facing 0 gives DIR_LEFT (2), any other facing DIR_RIGHT (3).
    const int facingValue = DIR_LEFT + (facing != 0);
    bool useTableForNine;
    // The flag matters just for code 9. Replays below 778 act as if it were set, those of 778 and
    // 779 as if it were not; live play and later replays use it as given.
    if (replayPlayback && version < REPLAY_TABLE_ALWAYS_VERSION) useTableForNine = true;
    else if (replayPlayback && version < REPLAY_FLAG_IGNORED_END_VERSION) useTableForNine = false;
    else useTableForNine = flag != 0;
    // Out-of-range codes were turned into 0 above and so end here too, as the facing direction.
    if (code == 0) return facingValue;
    if (code == 9 && !useTableForNine) return facingValue;
    // Code 4 gives 7, DIR_DOWN. Code 9 gets here only with the table in use and gives 0,
    // DIR_FORWARD.
    return DirectionTable[code];
}

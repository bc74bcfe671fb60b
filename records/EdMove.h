// The movement part of a command: how the movement commands, the jump and the warp move a
// character. Members are stored in the order they are declared.
#pragma once
#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "records/DataRecord.h"

class cEdMove : public cDataRecord {
public:
    cEdMove();
    // The base part re-registers and moves the descriptors; every member is copied.
    cEdMove(const cEdMove&) = default;
    cEdMove& operator=(const cEdMove&) = default;

    void RegisterFields(uint32_t version) override;
    int Load(FILE* fp) override;

    uint8_t m_nDirMode = 0;       // straight move: 0 by direction, 1 by target; warp: 0-5
    uint8_t m_nDirCode = 0;       // a value of the 13-value direction list
    int16_t m_nAngle = 0;
    int16_t m_nAngleStep = 0;
    uint8_t m_bAngleMirror = 0;   // from 158
    uint8_t m_bUseX = 0;
    uint8_t m_bUseY = 0;
    int16_t m_nTargetBlX = 0;     // in blocks or dots by m_nTargetUnit
    int16_t m_nTargetBlY = 0;
    int16_t m_nTargetDotX = 0;    // offsets in dots
    int16_t m_nTargetDotY = 0;
    uint8_t m_nTargetRef = 0;     // coordinate system of the target: MOVE_TARGET_... or WARP_TARGET_...
    uint8_t m_nTargetUnit = 0;    // from 891: 0 blocks, 1 dots
    uint8_t m_nYRef = 0;          // from 892: point placed on the target
    uint8_t m_bTimeFromDistance = 0;
    uint8_t m_bNoX = 0;
    uint8_t m_bNoY = 0;
    uint8_t m_bMirrorX = 0;
    uint8_t m_bMirrorY = 0;
    uint8_t m_bTurnWithFacing = 0;
    uint8_t m_bStopAtTarget = 0;
    uint8_t m_bKeepFacing = 0;    // from 162
    uint8_t m_nTimeMode = 0;      // 0 time and speed, 1 time and distance, 2 speed and distance
    int16_t m_nSpeed = 0;         // tenths of a dot per frame
    int16_t m_nSpeedStep = 0;
    int16_t m_nDist = 0;
    int16_t m_nDistStep = 0;
    uint8_t m_nDistUnit = 0;      // from 159: 0 half blocks, 1 dots
    int16_t m_nParam1 = 0;
    int16_t m_nParam1Step = 0;
    uint8_t m_bAccel = 0;         // m_nMaxSpeed gives a second speed
    int16_t m_nMaxSpeed = 0;
    double m_dReverseFactor = 0.0;
    uint8_t m_nAnimeMode = 0;     // from 162: 0 movement, 1 standing, 2 the command's own animation
    uint8_t m_nTargetSlot = 0;    // from 767
};

using cEdMovePtr = boost::shared_ptr<cEdMove>;

// A new part registered at the current version, reset, with its defaults; the holder lets go of
// what it held.
void NewEdMove(cEdMovePtr& holder);
// Never shares: the target gets its own copy of the source's part, or nothing.
void AssignEdMoveHolder(cEdMovePtr& target, const cEdMovePtr& source);

// Direction values of the 13-value direction list.
// m_nTargetRef of a movement: the target is an offset from the character's origin, from itself,
// or from the stage's corner.
constexpr int MOVE_TARGET_ORIGIN = 0, MOVE_TARGET_SELF = 1, MOVE_TARGET_STAGE = 2;
// m_nTargetRef of a warp: the place is an offset from the character, a place on the stage, or on
// the screen.
constexpr int WARP_TARGET_RELATIVE = 0, WARP_TARGET_STAGE = 1, WARP_TARGET_SCREEN = 2;
constexpr int DIR_FORWARD = 0, DIR_BACKWARD = 1, DIR_LEFT = 2, DIR_RIGHT = 3, DIR_DOWN_FACING = 4, DIR_UP_FACING = 5;
constexpr int DIR_UP = 6, DIR_DOWN = 7, DIR_UP_LEFT = 8, DIR_DOWN_LEFT = 9, DIR_UP_RIGHT = 10, DIR_DOWN_RIGHT = 11;
constexpr int DIR_INPUT = 12;

// Resolves the input-direction setting from the input direction code (0-9). version is the data
// version the running play was recorded with when replaying (the caller's, not the last file read).
int MapDirectionIndex(int code, int flag, int facing, bool replayPlayback, uint32_t version);

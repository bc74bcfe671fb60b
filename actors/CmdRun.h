// The run-time state of one command of a running flow: its time and the work values its executor
// keeps from one sub-step to the next.
#pragma once
#include <cstdint>
#include <deque>
#include <utility>

class cChara;
class cCmdRecord;
class cFlowRun;

class cCmdRun {
public:
    // Starts the command's time; the pending arranges of its flow (null outside a flow) change it
    // first, unless it is an arrange command itself.
    void Start(cFlowRun* flow, cChara* owner);
    // One sub-step: the executor runs, the time counts down. 1 when the time has run out.
    int Step(cChara* owner);

    cCmdRecord* m_pCmd = nullptr;   // the character's own copy of the command
    int32_t m_bDone = 0;
    int32_t m_nDuration = 0;        // sub-steps
    int32_t m_nRemaining = 0;       // sub-steps left; 0 not started
    uint8_t m_nMoveDir = 0;         // the movement part's direction code
    int32_t m_nOffsetX = 0;         // target offsets, dots
    int32_t m_nOffsetY = 0;
    double m_dSpeed = 0;            // dots per sub-step
    int32_t m_nAngle = 0;
    // Circle: radius in dots x n, start and end angles x n, the two running angles.
    int32_t m_nRadius = 0;
    int32_t m_nStartAngle = 0;
    int32_t m_nEndAngle = 0;
    double m_dAngleX = 0;
    double m_dAngleY = 0;
    // Homing: sub-steps between re-aims and the target points remembered meanwhile.
    int32_t m_nInterval = 0;
    int32_t m_nCount = 0;
    std::deque<std::pair<int32_t, int32_t>> m_qTargetPoints;
    double m_dVelX = 0;
    double m_dVelY = 0;
    int32_t m_nFacingReq = 0;       // 0 none, 1 face left, 2 face right
    int32_t m_nTick = 0;
    int32_t m_bStarted = 0;
    int32_t m_anWork[4] = {};       // the other executors' counters
    double m_dSpeed2 = 0;
    int32_t m_nSavedFacing = 0;
};

// The command a run executes.
inline const cCmdRecord& Cmd(const cCmdRun* run) { return *run->m_pCmd; }

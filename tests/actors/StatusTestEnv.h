// A small play for the status vocabulary and the executors of kinds 13-24: an acting stage
// character with two targets in its first two slots, a running flow's A/B pair as the play's
// current flow variables, and the progress values and switches the tests change, put back after.
#pragma once
#include <initializer_list>
#include <memory>
#include <utility>

#include "MapTestEnv.h"
#include "actors/CmdExec.h"
#include "actors/Status.h"
#include "sysdata/SaveData.h"
#include "sysdata/SystemData.h"

class StatusTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        for (int i = 0; i < kSwitches; ++i) m_savedSwitch[i] = *Switch(i);
        for (int i = 0; i < kSwitches; ++i) *Switch(i) = 0;
        m_savedProgress = g_SaveData;
        g_SaveData.m_vVariables.assign(GAME_VARIABLE_COUNT, 0);
        g_SaveData.m_nLives = 3;
        g_SaveData.m_nScore = 0;
        actor = &Add(1, 640, 640);
        t1 = &Add(2, 720, 640);
        t2 = &Add(3, 800, 640, 2);
        cChara::SetTargetSlot(actor, 0, t1, 1);
        cChara::SetTargetSlot(actor, 1, t2, 1);
        Play().m_pCurFlowVars = vars;
        Play().m_nTimeLeft = 500;
    }

    void TearDown() override {
        Play().m_pCurFlowVars = nullptr;
        g_SaveData = m_savedProgress;
        for (int i = 0; i < kSwitches; ++i) *Switch(i) = m_savedSwitch[i];
        MapTest::TearDown();
    }

    // A present, in-view stage character of 32 x 32 dots at map dots (x, y), listed in its side.
    TestChara& Add(int id, double x, double y, int side = 1) {
        auto c = std::make_unique<TestChara>();
        TestChara& r = *c;
        SetUpChara(r, id, KIND_CHARA);
        r.m_nSide = side;
        r.m_Def.m_nMaxHp = 100;
        r.m_nHp = 100;
        r.Place(x, y);
        r.m_bPresent = r.m_bInView = 1;
        r.UpdateScreenRect();
        Play().m_Charas.push_back(std::move(c));
        Play().m_SideCharas[static_cast<size_t>(side)].push_back(&r);
        return r;
    }

    // A command of that kind with n parameters, those given set by index.
    static cCmdRecord Cmd(int kind, int n, std::initializer_list<std::pair<int, int32_t>> params) {
        cCmdRecord c;
        c.m_nKind = static_cast<uint8_t>(kind);
        c.m_vParam.assign(static_cast<size_t>(n), 0);
        for (const auto& [i, v] : params) c.m_vParam[i] = v;
        return c;
    }
    static cCmdRecord StatusOp(std::initializer_list<std::pair<int, int32_t>> params) { return Cmd(22, 25, params); }

    void Run(const cCmdRecord& c) { DoStatusOperation(actor, c, vars); }

    TestChara* actor = nullptr;
    TestChara* t1 = nullptr;
    TestChara* t2 = nullptr;
    int32_t vars[2] = {};

private:
    static constexpr int kSwitches = 10;
    static int32_t* Switch(int i) {
        int32_t* switches[kSwitches] = {
            &g_SystemData.m_bResultClearsB,       &g_SystemData.m_bSwitch819,       &g_SystemData.m_bSwitch904,
            &g_SystemData.m_bWarpStageBlocks,     &g_SystemData.m_bWarpStageBlocksStatus,
            &g_SystemData.m_bWarpFlyOnly,         &g_SystemData.m_bWarpFeetOffset,  &g_SystemData.m_bStageClearResultOne,
            &g_SystemData.m_bKeyLatchSurvivesStop, &g_SystemData.m_bStraightTurnAllModes};
        return switches[i];
    }
    int32_t m_savedSwitch[kSwitches] = {};
    cSaveData m_savedProgress;
};

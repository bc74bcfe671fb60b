// A running play for shot tests: the empty map of MapTest with the camera at the stage's top-left
// corner (320, 320), a flying shooter of 32 x 32 dots on the play's character list whose screen
// rectangle starts at (100, 200), facing right, and a shot command run that fires into the play's
// shot list.
#pragma once
#include <vector>

#include "MapTestEnv.h"
#include "actors/CmdExec.h"
#include "actors/CmdRun.h"
#include "actors/Formation.h"
#include "records/CmdRecord.h"

class ShotTest : public MapTest {
public:
    struct Seen {
        int x, y;
        double vx, vy;   // per frame
    };

protected:
    void SetUp() override {
        MapTest::SetUp();
        Play().m_ScrollX.m_dPos = 320;
        Play().m_ScrollY.m_dPos = 320;
        m_savedBox[0] = g_StageData.m_nAttackBox[0];
        m_savedBox[1] = g_StageData.m_nAttackBox[1];
        g_StageData.m_nAttackBox[0] = g_StageData.m_nAttackBox[1] = 16;
        g_StageData.m_nAttackBox[4] = g_StageData.m_nAttackBox[5] = 16;
        m_savedNoGap = g_SystemData.m_bLightningNoGap;
        g_SystemData.m_bLightningNoGap = 0;
        Play().m_Charas.push_back(std::make_unique<TestChara>());
        m_pShooter = static_cast<TestChara*>(Play().m_Charas.back().get());
        SetUpChara(*m_pShooter, 1, KIND_CHARA, 1);
        PlaceOnScreen(*m_pShooter, 100, 200);
        m_pShooter->m_nDir = 1;
        m_cmd.m_nKind = CMD_SHOT;
        NewEdShot(m_cmd.m_pShot);
        cEdShot& d = Def();
        d.m_nCount = 1;
        d.m_nSpeed = 30;          // 3 dots a frame
        d.m_bMirrorAngle = 0;
        d.m_bMirrorOffsetX = 0;
        d.m_bOwnerSide = 0;
        m_run.m_pCmd = &m_cmd;
    }
    void TearDown() override {
        ClearShots();
        g_StageData.m_nAttackBox[0] = m_savedBox[0];
        g_StageData.m_nAttackBox[1] = m_savedBox[1];
        g_SystemData.m_bLightningNoGap = m_savedNoGap;
        MapTest::TearDown();
    }

    // A character whose screen rectangle starts at (left, top) under the camera.
    template <typename T>
    void PlaceOnScreen(T& c, int left, int top) {
        c.Place(320 + left, 320 + top);
        c.m_rcScreen[0] = left;
        c.m_rcScreen[1] = top;
        c.m_rcScreen[2] = left + c.m_nBoxW - 1;
        c.m_rcScreen[3] = top + c.m_nBoxH - 1;
    }

    cEdShot& Def() { return *m_cmd.m_pShot; }
    void ClearShots() {
        Play().m_Shots.clear();
        for (auto& side : Play().m_SideShots) side.clear();
    }
    void Fire() { FireShotFormation(Play().m_Shots, m_pShooter, &m_run, &Def()); }

    // The shots on the stage in list order.
    std::vector<Seen> Shots() {
        std::vector<Seen> out;
        const double n = g_StageData.m_dSubSteps;
        for (const auto& s : Play().m_Shots) {
            out.push_back({static_cast<int>(s->m_dX), static_cast<int>(s->m_dY), s->m_dVX * n, s->m_dVY * n});
        }
        return out;
    }

    TestChara* m_pShooter = nullptr;
    cCmdRecord m_cmd;
    cCmdRun m_run;

private:
    int32_t m_savedBox[2] = {};
    int32_t m_savedNoGap = 0;
};

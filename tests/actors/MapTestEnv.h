// A running play with an empty block map of 40 x 30 stage cells (60 x 50 with the border), test
// characters that clamp themselves to the map, and a recorder in the trigger seam.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ActorTestEnv.h"
#include "actors/Hero.h"
#include "actors/Shot.h"
#include "actors/StageChara.h"
#include "actors/TriggerSeam.h"
#include "sysdata/SaveData.h"

// The hero's and the stage character's own clamps come with their classes; these clamp to the
// whole map, which refreshes the edges and edge columns the probes read, as theirs do.
template <typename Base>
class Placed : public Base {
public:
    int AdjustX() override { return this->ClampToStageX(CLAMP_MAP); }
    int AdjustY() override { return this->ClampToStageY(CLAMP_MAP); }
    void Place(double x, double y) {
        this->m_dX = x;
        this->m_dY = y;
        AdjustX();
        AdjustY();
    }
};
using TestHero = Placed<cHero>;
using TestChara = Placed<cStageChara>;

// A character of kind 0 (hero) or 1, w x h dots, in a flying setting, side 0, facing right.
template <typename T>
void SetUpChara(T& c, int id, int kind, int flying = 0, int w = 32, int h = 32) {
    c.Init(id, kind, 0, 0, 0, nullptr, 0, 0, 0, w, h, w, h, 1, flying, 0);
    c.m_Def.m_cSize = 1;
    c.m_Def.m_cFlying = static_cast<int8_t>(flying);
    c.m_vVars.assign(CHARA_VARS, 0);
}

// Every trigger and item touch, as "name trigger other id" and "touch item chara".
class Recorder : public cTriggerSeam {
public:
    void FireTrigger(cChara& chara, int trigger, cChara* other, int id) override {
        m_Log.push_back(Name(&chara) + " " + std::to_string(trigger) + " " + Name(other) + " " + std::to_string(id));
    }
    int TouchItem(cPlacedObject* item, cChara* chara) override {
        m_Touches.emplace_back(item ? *item : cPlacedObject(), chara);
        return m_nTouchResult;
    }
    std::string Name(const cChara* c) const {
        if (!c) return "-";
        auto it = m_Names.find(c);
        return it == m_Names.end() ? "?" : it->second;
    }

    std::map<const cChara*, std::string> m_Names;
    std::vector<std::string> m_Log;
    std::vector<std::pair<cPlacedObject, cChara*>> m_Touches;
    int m_nTouchResult = 0;
};

class MapTest : public ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        m_savedInv[0] = g_StageData.m_nInvA;
        m_savedInv[1] = g_StageData.m_nInvB;
        m_savedInv[2] = g_StageData.m_nAttackerInvA;
        m_savedInv[3] = g_StageData.m_nAttackerInvB;
        m_savedScore = g_SaveData.m_nScore;
        Play().m_MapCells.assign(static_cast<size_t>(Play().m_ScrollX.m_nCellsPow2 * Play().m_ScrollY.m_nCells),
                                 cMapCell());
        Play().m_RankPos.assign(PLAY_RANK_LISTS, -1);
        Play().m_RankScore.assign(PLAY_RANK_LISTS, 0);
        SetTriggerSeamForTest(&m_rec);
    }

    void TearDown() override {
        SetTriggerSeamForTest(nullptr);
        g_StageData.m_nInvA = m_savedInv[0];
        g_StageData.m_nInvB = m_savedInv[1];
        g_StageData.m_nAttackerInvA = m_savedInv[2];
        g_StageData.m_nAttackerInvB = m_savedInv[3];
        g_SaveData.m_nScore = m_savedScore;
        ActorTest::TearDown();
    }

    // Map cell (col, row) covers dots (col x 32, row x 32); the stage starts at cell 10.
    int Index(int col, int row) { return col + (row << Play().m_ScrollX.m_nCellsShift); }
    cMapCell& Cell(int col, int row) { return Play().m_MapCells[Index(col, row)]; }
    cMapCell& Put(int col, int row, int hitKind) {
        cMapCell& c = Cell(col, row);
        c.m_cHitKind = static_cast<int8_t>(hitKind);
        c.m_sGraphic = 1;
        return c;
    }

    Recorder m_rec;

private:
    int32_t m_savedInv[4] = {};
    int32_t m_savedScore = 0;
};

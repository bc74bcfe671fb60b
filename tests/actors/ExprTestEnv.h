// A play context for code texts: an acting character with one target, common and stage variables,
// a flow-variable pair, and every message box caught.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "MapTestEnv.h"
#include "actors/Expr.h"
#include "platform/MessageBox.h"

class ExprTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        m_savedVars = g_SaveData.m_vVariables;
        m_savedLives = g_SaveData.m_nLives;
        ResetState();
        platform::SetMessageBoxResponder([this](const std::string& text, const std::string&, unsigned) {
            m_messages.push_back(text);
            return 1;
        });
    }
    // The starting state of every case: the acting character with v1 3, v2 8, v3 -1, HP 50 of 100,
    // SP 10 of 20; its target (tg1) with HP 20 of 30; three lives; every variable 0; no message.
    void ResetState() {
        g_bClosing = 0;
        platform::ResetWindowQueueForTest();
        m_messages.clear();
        Play().m_StageVars.fill(0);
        Play().m_bCheckHp = 0;
        m_flow[0] = m_flow[1] = 0;
        g_SaveData.m_vVariables.assign(1001, 0);
        g_SaveData.m_nLives = 3;
        for (TestChara* c : {&m_actor, &m_target}) {
            SetUpChara(*c, c == &m_actor ? 1 : 2, KIND_CHARA);
            c->Place(400, 400);
            c->m_HpGauge = cGauge();
            c->m_SpGauge = cGauge();
        }
        m_actor.m_Def.m_nMaxHp = 100;
        m_actor.m_nHp = 50;
        m_actor.m_Def.m_nMaxSp = 20;
        m_actor.m_nSp = 10;
        m_actor.m_vVars[1] = 3;
        m_actor.m_vVars[2] = 8;
        m_actor.m_vVars[3] = -1;
        m_target.m_Def.m_nMaxHp = 30;
        m_target.m_nHp = 20;
        cChara::SetTargetSlot(&m_actor, 0, &m_target, 1);
        Play().m_pCurFlowVars = m_flow;
    }

    void TearDown() override {
        platform::SetMessageBoxResponder({});
        g_SaveData.m_vVariables = m_savedVars;
        g_SaveData.m_nLives = m_savedLives;
        MapTest::TearDown();
    }

    // The message shown, or "" when none was.
    std::string Message() const { return m_messages.empty() ? "" : m_messages.back(); }

    // A value by the name the cases use.
    int32_t State(const std::string& name) {
        static const std::map<std::string, int> vars = {{"v1", 1}, {"v2", 2}, {"v3", 3}};
        if (vars.count(name)) return m_actor.m_vVars[vars.at(name)];
        if (name == "hp") return m_actor.m_nHp;
        if (name == "sp") return m_actor.m_nSp;
        if (name == "mhp") return m_actor.m_Def.m_nMaxHp;
        if (name == "cid") return m_actor.m_Def.m_cCharaId;
        if (name == "tg.hp") return m_target.m_nHp;
        if (name == "C3") return g_SaveData.m_vVariables[3];
        if (name == "S5") return Play().m_StageVars[5];
        if (name == "fA") return m_flow[0];
        if (name == "fB") return m_flow[1];
        if (name == "life") return g_SaveData.m_nLives;
        if (name == "checkHp") return Play().m_bCheckHp;
        ADD_FAILURE() << "no state named " << name;
        return 0;
    }

    TestChara m_actor;
    TestChara m_target;
    int32_t m_flow[2] = {0, 0};
    std::vector<std::string> m_messages;

private:
    CheckedVector<int32_t> m_savedVars;
    int32_t m_savedLives = 0;
};

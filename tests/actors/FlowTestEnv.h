// Flows for actor tests: commands tagged with a letter (in their sound number) and executors that
// write the tags of the commands they run into a trace, installed over the kinds a test names.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "ActorTestEnv.h"
#include "actors/Chara.h"
#include "actors/CmdExec.h"

constexpr int kWaitKind = 1;
constexpr int kFlowOpKind = 16;
constexpr int kMessageKind = 19;

inline std::string g_flowTrace;

// A command of that kind and time (tenths of a second), its tag in the sound number.
inline cCmdRecord TaggedCmd(char tag, int kind = kWaitKind, int16_t time = 0, bool simultaneous = false) {
    cCmdRecord c;
    c.m_nKind = static_cast<uint8_t>(kind);
    c.m_nSe = tag;
    c.m_nTimeBase = time;
    c.m_bSimultaneous = simultaneous ? 1 : 0;
    return c;
}

inline cFlow MakeFlow(uint8_t trigger, std::vector<cCmdRecord> commands) {
    cFlow f;
    f.m_nTrigger = trigger;
    f.m_vCmd.assign(commands.begin(), commands.end());
    return f;
}

class FlowTest : public ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        for (int k = 0; k < CMD_KIND_COUNT; ++k) m_saved[k] = CmdExecTable[k];
        g_flowTrace.clear();
    }
    void TearDown() override {
        for (int k = 0; k < CMD_KIND_COUNT; ++k) CmdExecTable[k] = m_saved[k];
        ActorTest::TearDown();
    }

    // Runs f on kinds: it appends the command's tag to the trace, then does its own part.
    template <typename F>
    void Spy(std::initializer_list<int> kinds) {
        for (int k : kinds) {
            CmdExecTable[k] = [](cChara* owner, cCmdRun* run) -> int {
                g_flowTrace += static_cast<char>(run->m_pCmd->m_nSe);
                return F::Run(owner, run);
            };
        }
    }

    struct Plain {
        static int Run(cChara*, cCmdRun*) { return 0; }
    };

private:
    CmdExecFunc m_saved[CMD_KIND_COUNT] = {};
};

#include "app/SceneManager.h"

#include <exception>
#include <new>
#include <string>

#include "app/KeyConfig.h"
#include "app/base/Log.h"
#include "app/base/Timing.h"
#include "platform/Clock.h"
#include "platform/Keyboard.h"
#include "platform/Threads.h"

cSceneManager g_SceneManager;
cScene* g_pScenePlay = nullptr;

namespace {

std::array<SceneFactory, SCENE_KINDS> g_sceneFactories;

// Frame counter: the last 16 frame times and their mean.
std::array<unsigned, FPS_AVERAGE_FRAMES> g_frameTimes{};
int g_nFrameTimeIndex = 0;
unsigned g_nFrameTimeAverage = 0;

bool IsSceneKind(int kind) { return kind >= 0 && kind < SCENE_KINDS; }

// A text thrown while a scene is built or run ends the game the fatal way; the frame goes on.
template <typename F>
void RunClosingOnThrow(F&& step) {
    try {
        step();
    } catch (const char* text) {
        DebugLogAndClose(g_hWnd, text ? text : "");
    } catch (const std::string& text) {
        DebugLogAndClose(g_hWnd, text.c_str());
    } catch (const std::bad_alloc&) {
        OutOfMemory();
    } catch (const std::exception& e) {
        DebugLogAndClose(g_hWnd, e.what());
    }
}

}  // namespace

void SetSceneFactory(int kind, SceneFactory factory) {
    if (IsSceneKind(kind)) g_sceneFactories[kind] = std::move(factory);
}

cSceneManager::~cSceneManager() { Destroy(); }

cScene* cSceneManager::Scene(int kind) const { return IsSceneKind(kind) ? m_pScene[kind].get() : nullptr; }

void cSceneManager::DeleteScene(int kind) {
    if (!m_pScene[kind]) return;
    if (kind == SCENE_PLAY) g_pScenePlay = nullptr;
    m_pScene[kind].reset();
}

int cSceneManager::Update() {
    WaitFrameTimer();
    StopwatchStart();
    PollInput(InputStates);
    RunClosingOnThrow([this] { ChangeScene(m_nScene); });
    if (cScene* scene = Scene(m_nScene)) RunClosingOnThrow([scene] { scene->Update(); });
    const int fps = CountFps(1);
    MeasureFrameTime(1);
    if (g_pScenePlay) g_pScenePlay->SetFrameCounter(fps);
    Present();
    return 1;
}

void cSceneManager::ChangeScene(int kind) {
    static const int kDeleteOrder[SCENE_KINDS] = {0, 2, 1, 3, 4, 5, 6, 7};
    for (int k : kDeleteOrder) {
        if (k != kind) DeleteScene(k);
    }
    if (!IsSceneKind(kind) || m_pScene[kind]) return;
    const SceneFactory& factory = g_sceneFactories[kind];
    if (!factory) return;
    try {
        m_pScene[kind] = factory();
    } catch (const std::bad_alloc&) {
        OutOfMemory();
        return;
    }
    if (kind == SCENE_PLAY) g_pScenePlay = m_pScene[kind].get();
}

void cSceneManager::Destroy() {
    static const int kMemberOrder[SCENE_KINDS] = {0, 1, 2, 3, 4, 5, 7, 6};
    for (int k : kMemberOrder) DeleteScene(k);
}

void cSceneManager::Present() {}

int cSceneManager::RestoreSurfaces() { return 1; }

void cSceneManager::PollInput(CheckedVector<cInputState>& states) {
    platform::InputScriptStep();
    const bool playing = m_nScene == SCENE_PLAY && g_pScenePlay && g_pScenePlay->m_nPhase == SCENE_PLAY_PHASE_PLAYING;
    if (!m_bJoysticksScanned && !playing) {
        m_bJoysticksScanned = true;
        InitJoysticks(m_nFrameRate, states);
    }
    if (PollWithKeyConfig(states)) return;
    for (int i = 0; i < static_cast<int>(states.size()); ++i) {
        PollController(states[i], i == 0 ? INPUT_DEVICE_JOYSTICK | INPUT_DEVICE_KEYBOARD : INPUT_DEVICE_JOYSTICK);
    }
}

void WaitFrameTimer() {
    // The Direct3D back-end paces inside its present.
    if (g_bDirect3DPacing) return;
    const unsigned rate = g_SceneManager.m_nFrameRate > 0 ? static_cast<unsigned>(g_SceneManager.m_nFrameRate) : 0;
    while (!LimitFrameRate(rate)) {
        if (platform::QuitRequested()) return;
        platform::Sleep(1);
    }
}

unsigned FpsAverageAdd(unsigned frameTime) {
    g_frameTimes[g_nFrameTimeIndex] = frameTime;
    if (++g_nFrameTimeIndex >= FPS_AVERAGE_FRAMES) {
        g_nFrameTimeIndex = 0;
        unsigned sum = 0;
        for (unsigned t : g_frameTimes) sum += t;
        g_nFrameTimeAverage = sum >> 4;
    }
    return g_nFrameTimeAverage;
}

void ResetSceneManagerForTest() {
    cSceneManager& m = g_SceneManager;
    m.Destroy();
    m.m_nScene = m.m_nNextScene = m.m_nReturnScene = m.m_nPlayMode = m.m_nPlayKind = 0;
    m.m_nSelectRow = m.m_nSelectTopRow = m.m_bRanking = m.m_nFrameRate = m.m_nFadeSpeed = 0;
    m.m_nLastBgm = m.m_nLastBgmLoop = 0;
    m.m_bJoysticksScanned = false;
    g_sceneFactories = {};
    g_frameTimes = {};
    g_nFrameTimeIndex = 0;
    g_nFrameTimeAverage = 0;
}

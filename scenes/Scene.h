// The scene interface: every screen of the game (title, world map, menus, stage play) is a scene
// object that the scene manager creates when its kind becomes current and deletes when another
// kind does. A scene runs one function of its phase table per frame.
#pragma once
#include <exception>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "base/Log.h"

constexpr int SCENE_TITLE = 0;
constexpr int SCENE_WORLDMAP = 1;
constexpr int SCENE_SAVESLOT = 2;
constexpr int SCENE_STAGESELECT = 3;
constexpr int SCENE_STAGEFILES = 4;
constexpr int SCENE_REPLAYLIST = 5;
constexpr int SCENE_PLAY = 6;
constexpr int SCENE_OPTION = 7;
constexpr int SCENE_KINDS = 8;

// The stage play's phase in which a frame of the stage is played.
constexpr int SCENE_PLAY_PHASE_PLAYING = 2;

class cScene {
public:
    cScene() = default;
    cScene(const cScene&) = delete;
    cScene& operator=(const cScene&) = delete;
    virtual ~cScene() = default;

    // Once per frame; the result is not used. Returns at once while the game is closing.
    virtual int Update() { return 0; }
    virtual void Enter() {}
    virtual void FadeIn() {}
    virtual void Leave() {}

    // The frames counted in the last second, handed over every frame; only the stage play keeps it.
    virtual void SetFrameCounter(int) {}

    int m_nPhase = -1;     // current phase; -1 until Enter has run
    int m_nPhaseStep = 0;  // a phase's own step; 0 when the phase is entered
    // The scene's phase functions; the first fades in, the last leaves.
    std::vector<std::function<void()>> m_pPhaseFuncs;

protected:
    // The shape every scene's Update shares: nothing while closing; Enter once (a thrown text
    // closes the game), then phase 0; then the current phase's function.
    void RunPhases();
    // Its two halves, for a scene whose Update looks in between: Enter and phase 0 when the scene
    // is new (false when the game is closing afterwards), and the current phase's function.
    bool EnterIfNew();
    void RunPhase();

    friend void SceneStep(cScene& scene, unsigned latchMask);
};

// The frame of a menu scene: nothing while closing; controller 0's auto-repeat and its buttons
// latched by the scene's mask (each masked button reads pressed for one frame only); then the
// phases as RunPhases runs them.
void SceneStep(cScene& scene, unsigned latchMask);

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

// One step of the screen's fade at the scene manager's fade speed; 1 when the fade has ended.
int SceneFadeIn();
int SceneFadeOut();

// The scene manager: owns the scene objects and runs one frame of the game per Update (pacing,
// input, scene change, the scene's update, presentation).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/Input.h"
#include "scenes/Scene.h"

// Builds the scene object of one kind; may throw a text. The scenes register theirs at start-up.
using SceneFactory = std::function<std::unique_ptr<cScene>()>;
void SetSceneFactory(int kind, SceneFactory factory);

// m_nPlayMode: what the title (or the play's end) chose.
constexpr int PLAY_MODE_NEW = 0, PLAY_MODE_CONTINUE = 1, PLAY_MODE_CHALLENGE = 2, PLAY_MODE_FREE = 3,
              PLAY_MODE_REPLAY = 4, PLAY_MODE_OPTIONS = 5, PLAY_MODE_QUIT = 6;
// m_nPlayKind: the kind of play, which also chooses its ranking.
constexpr int PLAY_KIND_STORY = 0, PLAY_KIND_CHALLENGE = 1, PLAY_KIND_FREE = 2, PLAY_KIND_REPLAY = 3;

class cSceneManager {
public:
    ~cSceneManager();

    int Update();
    void ChangeScene(int kind);
    void Present();
    int RestoreSurfaces();
    void PollInput(CheckedVector<cInputState>& states);
    void Destroy();

    cScene* Scene(int kind) const;

    int m_nScene = 0;        // current kind
    int m_nNextScene = 0;    // the kind the running scene has chosen
    int m_nReturnScene = 0;  // where stage play returns to
    int m_nPlayMode = 0;     // PLAY_MODE_...
    int m_nPlayKind = 0;     // PLAY_KIND_...
    int m_nSelectRow = 0;    // stage-select position: the row and the first visible row
    int m_nSelectTopRow = 0;
    int m_bRanking = 0;
    int m_nFrameRate = 0;
    int m_nFadeSpeed = 0;
    int m_nLastBgm = 0;
    int m_nLastBgmLoop = 0;

private:
    friend void ResetSceneManagerForTest();
    void DeleteScene(int kind);

    std::array<std::unique_ptr<cScene>, SCENE_KINDS> m_pScene;  // by kind
    bool m_bJoysticksScanned = false;
};

extern cSceneManager g_SceneManager;

inline bool IsReplayPlayback() { return g_SceneManager.m_nPlayMode == PLAY_MODE_REPLAY; }
// A new story or a continued one: the play whose progress the save slots keep.
inline bool IsStoryMode() {
    return g_SceneManager.m_nPlayMode == PLAY_MODE_NEW || g_SceneManager.m_nPlayMode == PLAY_MODE_CONTINUE;
}

// The scenes of the game, registered with the scene manager at start-up.
void RegisterScenes();

constexpr int FRAME_RATE_DEFAULT = 60;
constexpr int FADE_SPEED_DEFAULT = 10;
constexpr int FPS_AVERAGE_FRAMES = 16;

void WaitFrameTimer();
// Asks the window thread for the screen music of a slot, unless the same looping music plays.
void RequestBgm(int number, uint8_t loop, int slot, int force);

// 8-bit DirectDraw only: loads blend table n and shifts the palette's colour groups by it.
// 1 done or not needed, 0 failed (reported).
int LoadHbtPalette(int n);
constexpr int HBT_NUMBER_MAX = 26;

// The character flash colours: {diffuse colour (ARGB), Direct3D colour operation}. Entry 0 (no
// flash) never changes; entries 1-9 pulse.
struct FlashColor {
    uint32_t dwDiffuse = 0;
    int nColorOp = 0;
};
constexpr int FLASH_COLORS = 10;
extern std::array<FlashColor, FLASH_COLORS> FlashColorTable;
// The Direct3D half of the palette animation: writes entries 1-9 from their intensities, then
// moves each intensity by step between 0 and 255.
void AnimateFlashColors(int step);

// Once per drawn frame: the flash colours pulse (Direct3D), or the 8-bit palette cycles.
void AnimatePalette();
// Shows the loading picture at once, when it exists.
void RedrawScreen();

// The frame counter's average: adds one frame time; every 16th frame the shown mean is renewed.
unsigned FpsAverageAdd(unsigned frameTime);

// Tests: the frame counter's ring and average, and the registered factories, as at load.
void ResetSceneManagerForTest();

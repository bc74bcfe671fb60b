// The scene interface: every screen of the game (title, world map, menus, stage play) is a scene
// object that the scene manager creates when its kind becomes current and deletes when another
// kind does.
#pragma once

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
};

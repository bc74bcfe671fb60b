// The stage-select scene (kind 3), the challenge list: the numbered challenge stages that are open,
// the cleared ones marked, their best scores and, on request, the ranking of the highlighted stage;
// a chosen stage is loaded and played. The scene manager keeps the row and the first visible row
// between visits. Game thread.
#pragma once
#include <string>

#include "scenes/Scene.h"

constexpr int STAGESELECT_PHASE_FADE_IN = 0;
constexpr int STAGESELECT_PHASE_SELECT = 1;
constexpr int STAGESELECT_PHASE_LEAVE = 2;

class cSceneStageSelect : public cScene {
public:
    cSceneStageSelect();
    ~cSceneStageSelect() override;

    int Update() override;
    void Enter() override;
    void FadeIn() override;
    void Leave() override;
    void PhaseSelect();

    // Challenge stage n (1-based) as the stage loader is asked for it: "data\lvd7\c07-1.lvd7".
    static std::string ChallengeStageFile(int n);
    // The stages listed: every challenge stage when the project opens them all, else those opened.
    static int ListedStages();

    int m_nListTop = 0;
    int m_nStageCount = 0;
    int m_nListRows = 0;

private:
    // The stage of row n - 1 becomes the progress's stage; its ranking is read when kept.
    void SelectStage(int n);
    void DrawList();
    void DrawFrame();
    bool RanksChallenges() const;

    int m_nWorkSurface = -1;

public:
    // The screen's layout and steps (its helpers read them too).
    static constexpr int LIST_X = 32, LIST_Y = 160, ROW = 32, LIST_ROWS_MAX = 10;
    static constexpr int LABEL_X = 64;
    static constexpr int TITLE_Y = 32, TOTAL_Y = 88;
    static constexpr int PANEL_X = 352, PANEL_Y = 108;
    static constexpr int BEST_OFFSET_X = 192;
    static constexpr int BADGE_X = 96;
    static constexpr int TEXT_STAGE = 0, TEXT_BEST = 3, TEXT_TOTAL = 4;
};

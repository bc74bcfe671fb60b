// The stage-file list scene (kind 4), free play of any stage file: every stage file of the stage
// folder in the order of its name's bytes, opened on the file last started (Free.dat); a chosen file
// is loaded and played, and the play comes back here. Game thread.
#pragma once
#include <string>

#include "base/Checked.h"
#include "scenes/Scene.h"

constexpr int STAGEFILES_PHASE_FADE_IN = 0;
constexpr int STAGEFILES_PHASE_SELECT = 1;
constexpr int STAGEFILES_PHASE_LEAVE = 2;

struct cStageFileEntry {
    std::string m_strPath;  // folder and name, as found
    std::string m_strName;  // without the folder
};

// Rebuilt at every entry of the scene; it outlives the scene until then.
extern CheckedVector<cStageFileEntry> g_vStageFileList;

// Lists every versioned stage file of the stage folder, any letter case of the extension, sorted by
// the Shift-JIS bytes of the path.
void ScanStageFolder();

class cSceneStageFiles : public cScene {
public:
    cSceneStageFiles();
    ~cSceneStageFiles() override;

    int Update() override;
    void Enter() override;
    void FadeIn() override;
    void Leave() override;
    void PhaseSelect();

    int m_nListTop = 0;
    int m_nEntryCount = 0;
    int m_nListRows = 0;

private:
    void DrawList();
    void DrawFrame();

    int m_nWorkSurface = -1;

public:
    // The screen's layout and steps (its helpers read them too).
    static constexpr int CURSOR_X = 16, NAME_X = 32, LIST_Y = 160, ROW = 16, LIST_ROWS_MAX = 20;
    static constexpr int BAR_X = 620;
    static constexpr int TITLE_Y = 32;
    static constexpr const char* EMPTY_ROW = "----------------";
};

// The replay-list scene (kind 5): the replay files of the replay folder in one of four orders,
// from which a replay is played back; the list reopens on the replay last played. The list
// (g_vReplayList, scenes/Replay.h) is what playback then steps through. Game thread.
#pragma once
#include <string>

#include "scenes/Scene.h"

constexpr int REPLAYLIST_PHASE_FADE_IN = 0;
constexpr int REPLAYLIST_PHASE_SELECT = 1;
constexpr int REPLAYLIST_PHASE_LEAVE = 2;

// Orders of the list (the replay settings' m_nReplaySort).
constexpr int REPLAY_SORT_OLDEST_FIRST = 0;
constexpr int REPLAY_SORT_NEWEST_FIRST = 1;
constexpr int REPLAY_SORT_NAME_UP = 2;
constexpr int REPLAY_SORT_NAME_DOWN = 3;

// The playback order that plays cleared replays only (the options' m_nReplayOrder).
constexpr int REPLAY_ORDER_CLEARED_ONLY = 1;

// Rebuilds g_vReplayList: every replay file of every data version, only those whose name ends in
// "_CLEAR_" in the cleared-only playback order, with their last-write times in local time, sorted
// by the replay settings' order (entries that compare equal keep the folder's order).
void ScanReplayFolder();

// Paths compared with ASCII letters folded to lower case (the second byte of a double-byte
// character is never folded), then by their bytes; < 0, 0 or > 0.
int CompareReplayPaths(const std::string& a, const std::string& b);

class cSceneReplayList : public cScene {
public:
    cSceneReplayList();
    ~cSceneReplayList() override;

    int Update() override;
    void Enter() override;
    void FadeIn() override;
    void Leave() override;
    void PhaseSelect();

    // The list picture on the scene's work surface, and that picture on the frame with the cursor.
    void DrawList();
    void Present();

    int m_nListTop = 0;
    int m_nEntryCount = 0;
    int m_nListRows = 0;

private:
    // Scans again; cursor and first row back to the top.
    void Rescan();
    // The cursor's entry when the list has one and its file is still there.
    const struct cReplayListEntry* ChosenEntry() const;

    int m_nWorkSurface = -1;

public:
    // The screen's layout and steps (its helpers read them too).
    static constexpr int CURSOR_X = 16, NAME_X = 32, LIST_Y = 160, NAME_Y = 163, ROW = 16, LIST_ROWS_MAX = 20;
    static constexpr int BAR_X = 620;
    static constexpr int TITLE_Y = 32;
    static constexpr int HINT_X = 50, SORT_HINT_Y = 88, HINT_Y = 104, SECOND_HINT_Y = 120;
    static constexpr const char* EMPTY_ROW = "----------------";
};

// The three dialogs the game side asks the window thread for: the ranking name entry, the file
// selection (open a stage file, open a replay file, save a replay file) and the replay-save
// question; and the window thread's handling of those requests.
#pragma once
#include <functional>
#include <string>

#include "app/Dlg.h"

constexpr int FILESEL_OPEN_STAGE = 0;
constexpr int FILESEL_OPEN_REPLAY = 1;
constexpr int FILESEL_SAVE_REPLAY = 2;
constexpr int REPLAY_PATH_LENGTH = 260;

// What the scenes give the dialogs. Until a hook is set the dialogs work without it: no name to
// bind, no proposed replay name, nothing loaded or written.
struct GameDialogHooks {
    // The running play's ranking-entry name (null when no play exists).
    std::function<std::string*()> playRankingName;
    // The current stage file's path.
    std::function<std::string()> stageFilePath;
    // The replay file name for a stage path and a cleared flag; false when none can be made.
    std::function<bool(const std::string& stagePath, int cleared, std::string& out)> makeReplayFileName;
    // The cleared flag of a play's replay record (0 the current play, 1 the previous one).
    std::function<int(int which)> replayCleared;
    std::function<bool(int which, const std::string& path)> writeReplayFile;
    std::function<bool(const std::string& path)> loadFreeStage;
    std::function<bool(const std::string& path)> readReplayFile;
};
extern GameDialogHooks g_GameDialogHooks;

class cNameEntryDlg : public cDlg {
public:
    cNameEntryDlg(int resourceId, cWnd* owner, cWndGroup* group);
    ~cNameEntryDlg() override;
    platform::LRESULT WndProc(HWND hWnd, uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam) override;
    int OnInitDialog(platform::WPARAM wParam, platform::LPARAM lParam) override;
    int OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;

    CheckedVector<cDlgEdit> m_vEdit;
    std::string* m_pName = nullptr;
};

class cReplaySaveDlg : public cDlg {
public:
    cReplaySaveDlg(int resourceId, cWnd* owner, cWndGroup* group, std::string* out);
    ~cReplaySaveDlg() override;
    platform::LRESULT WndProc(HWND hWnd, uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam) override;
    int OnInitDialog(platform::WPARAM wParam, platform::LPARAM lParam) override;
    int OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;

    CheckedVector<cDlgStatic> m_vStatic;
    CheckedVector<cDlgButton> m_vButton;
    std::string* m_pOut;
    std::string m_strClearedPath, m_strClearedName;
    std::string m_strFailedPath, m_strFailedName;
};

class cFileSelectDlg : public cDlg {
public:
    cFileSelectDlg(int resourceId, cWnd* owner, cWndGroup* group, std::string* path, int mode);
    ~cFileSelectDlg() override;
    platform::LRESULT WndProc(HWND hWnd, uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam) override;
    int OnInitDialog(platform::WPARAM wParam, platform::LPARAM lParam) override;
    int OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;

    int m_nMode;
    std::string* m_pPath;
};

cDlgStatic* FindStaticById(CheckedVector<cDlgStatic>& list, unsigned id);
cDlgButton* FindButtonById(CheckedVector<cDlgButton>& list, unsigned id);

// The window thread's handlers of the requests, each in the dialog frame (game side held).
void RunNameEntryRequest();
// The file-dialog requests: 1 when a file was chosen and used (g_bDlgOk).
int RunFileSelectRequest(int mode, int which);
void RunReplaySaveRequest(int which);
// Writes a play's replay to a path the user chose: a read-only mark left by an earlier save is
// cleared first (the user has agreed to replace the file). A failure is shown and reported and
// the game goes on; 0 then.
int SaveReplayTo(int which, const std::string& path);

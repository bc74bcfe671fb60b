// The main window: its procedure, the requests the game-side threads send it, the close sequence,
// zoom and the window-placement file.
#pragma once
#include <atomic>

#include "app/Wnd.h"
#include "platform/Win.h"
#include "records/DataRecord.h"

constexpr uint32_t WM_USER_NAME_ENTRY = WM_USER + 1;
constexpr uint32_t WM_USER_OPEN_STAGE_FILE = WM_USER + 2;
constexpr uint32_t WM_USER_OPEN_REPLAY_FILE = WM_USER + 3;
constexpr uint32_t WM_USER_SAVE_REPLAY_FILE = WM_USER + 4;
constexpr uint32_t WM_USER_PLAY_SE = WM_USER + 5;
constexpr uint32_t WM_USER_BGM = WM_USER + 6;
constexpr uint32_t WM_USER_REPLAY_SAVE = WM_USER + 9;
constexpr uint32_t WM_USER_RESTORE_DEVICE = WM_USER + 100;

constexpr uint32_t APP_WINDOW_STYLE = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr int ZOOM_COMMAND_LAST = 20;  // zoom command ids run from 1 to this

enum DlgRequest { DLG_OPEN_STAGE = 0, DLG_OPEN_REPLAY = 1, DLG_SAVE_REPLAY = 2, DLG_REQUEST_COUNT = 3 };

extern std::atomic<int> g_bAppActive;
extern std::atomic<int> g_nDlgRequest[DLG_REQUEST_COUNT];
extern std::atomic<int> g_bDlgDone;
extern std::atomic<int> g_bDlgOk;
extern std::atomic<int> g_bNameEntryDone;
extern std::atomic<int> g_bReplaySaveDone;
extern std::atomic<int> g_bZoomMenuBuilt;
extern std::atomic<int> g_nReplaySaveWhich;
// Music volume steps 0-7 (percent) and sound-effect volume steps 0-10 (hundredths of a decibel).
constexpr int VOLUME_STEPS_BGM[] = {0, 20, 50, 74, 82, 89, 95, 100};
constexpr int VOLUME_STEPS_SE[] = {-10000, -3000, -2000, -1300, -1000, -800, -600, -400, -200, -100, 0};
// A step read from the option file is clamped to its table.
int VolumeForBgmStep(int step);
int VolumeForSeStep(int step);

// The window-placement record of user_data\Window.dat: five int32 members in every data version.
class cWindowSettings : public cDataRecord {
public:
    cWindowSettings();
    void RegisterFields(uint32_t version) override;
    // The base load, then the corner is kept on the screen.
    int Load(FILE* fp) override;
    // Keeps the corner within 0 .. the given limits.
    void Clamp(int maxLeft, int maxTop);

    int32_t m_nLeft = 0;
    int32_t m_nTop = 0;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_bMaximized = 0;
};
extern cWindowSettings g_WindowSettings;

class cAppWindow : public cWnd {
public:
    platform::LRESULT WndProc(HWND hWnd, uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam) override;

    int MaxZoom() const;
    int CurrentZoom() const;
    void SetZoom(int zoom);
    void ZoomToMax();
    void DestroyWindow();
    // Registers the music of a Bgm.dat entry in a music slot at the options' music volume.
    void PlayBgmByIndex(int slot, int record);

    int m_bFirstMessage = 0;
    int m_bCreated = 0;

private:
    platform::LRESULT OnClose(platform::WPARAM wParam);
    void OnRequest(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam);
    // WM_USER_PLAY_SE and WM_USER_BGM.
    void OnSoundRequest(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam);
};

extern cAppWindow g_AppWindow;

// The token that stands for the main window while it exists.
HWND MainWindowHandle();
// The procedure the window queue runs for posted and sent messages.
platform::LRESULT MainWndProc(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam);
// The window thread's idle step: turns the first pending file-dialog request into its message.
int ProcessDialogRequests();

// Zoom arithmetic: the largest factor the work area allows, and where a window of that factor goes.
int MaxZoomFor(int workRight, int workBottom);
void ZoomPlacement(int zoom, int windowX, int windowY, int clientWidth, const cIntRect& workArea, int& x, int& y,
                   int& width, int& height);

// Tests: back to the state at load.
void ResetAppWindowForTest();

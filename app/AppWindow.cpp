#include "app/AppWindow.h"

#include <algorithm>
#include <string>

#include "app/App.h"
#include "app/SceneManager.h"
#include "app/FileDialog.h"
#include "app/GameDialogs.h"
#include "app/SystemIni.h"
#include "base/Log.h"
#include "base/Thread.h"
#include "gfx/Display.h"
#include "gfx/Palette.h"
#include "gfx/Restore.h"
#include "scenes/MenuScene.h"
#include "scenes/ScenePlay.h"
#include "sound/Bgm.h"
#include "sysdata/Paths.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "platform/WindowQueue.h"

using platform::LPARAM;
using platform::LRESULT;
using platform::WPARAM;

std::atomic<int> g_bAppActive{0};
std::atomic<int> g_nDlgRequest[DLG_REQUEST_COUNT];
std::atomic<int> g_bDlgDone{0};
std::atomic<int> g_bDlgOk{0};
std::atomic<int> g_bNameEntryDone{0};
std::atomic<int> g_bReplaySaveDone{0};
std::atomic<int> g_bZoomMenuBuilt{0};
std::atomic<int> g_nReplaySaveWhich{0};

namespace {

char g_mainWindowToken;
// The quit question was answered by a close of the window (window thread only).
bool g_bClosedWhileAsked = false;

template <size_t N>
int StepOf(const int (&table)[N], int step) {
    return table[std::clamp(step, 0, static_cast<int>(N) - 1)];
}

// The client rectangle in screen coordinates, as the window reports it now.
void TakeClientRectangle() {
    if (!platform::HasMainWindow()) return;
    int x, y, width, height;
    platform::GetMainWindowPos(x, y);
    platform::GetMainClientSize(width, height);
    g_rcDDClient = RECT{x, y, x + width, y + height};
}

}  // namespace

int VolumeForBgmStep(int step) { return StepOf(VOLUME_STEPS_BGM, step); }
int VolumeForSeStep(int step) { return StepOf(VOLUME_STEPS_SE, step); }

cWindowSettings::cWindowSettings() {
    RegisterFields(DATA_VERSION);
    ResetFields();
}

void cWindowSettings::RegisterFields(uint32_t) {
    ClearFields();
    AddField(&m_nLeft);
    AddField(&m_nTop);
    AddField(&m_nWidth);
    AddField(&m_nHeight);
    AddField(&m_bMaximized);
}

int cWindowSettings::Load(FILE* fp) {
    if (!cDataRecord::Load(fp)) return 0;
    // The largest client area a window may have on this desktop.
    platform::Rect work = platform::WorkArea();
    Clamp(work.right - work.left, work.bottom - work.top);
    return 1;
}

void cWindowSettings::Clamp(int maxLeft, int maxTop) {
    m_nLeft = std::clamp(m_nLeft, 0, std::max(maxLeft, 0));
    m_nTop = std::clamp(m_nTop, 0, std::max(maxTop, 0));
}

HWND MainWindowHandle() { return reinterpret_cast<HWND>(&g_mainWindowToken); }

LRESULT MainWndProc(uint32_t message, WPARAM wParam, LPARAM lParam) {
    return g_AppWindow.WndProc(g_AppWindow.m_hWnd, message, wParam, lParam);
}

int MaxZoomFor(int workRight, int workBottom) {
    int byWidth = workRight / SCREEN_WIDTH;
    int byHeight = workBottom / SCREEN_HEIGHT;
    return static_cast<int16_t>(std::min(byWidth, byHeight));
}

void ZoomPlacement(int zoom, int windowX, int windowY, int clientWidth, const cIntRect& workArea, int& x, int& y,
                   int& width, int& height) {
    width = zoom * SCREEN_WIDTH;
    height = zoom * SCREEN_HEIGHT;
    x = windowX + clientWidth / 2 - width / 2;
    y = windowY;
    if (x < 0) x = 0;
    else if (x + width >= workArea.right) x = workArea.right - width;
    if (y < 0) y = 0;
    else if (y + height >= workArea.bottom) y = workArea.bottom - height;
}

int cAppWindow::MaxZoom() const {
    platform::Rect work = platform::WorkArea();
    return MaxZoomFor(work.right, work.bottom);
}

int cAppWindow::CurrentZoom() const {
    cIntRect client;
    GetClientArea(client);
    return std::min(client.Width() / SCREEN_WIDTH, client.Height() / SCREEN_HEIGHT);
}

void cAppWindow::SetZoom(int zoom) {
    zoom = static_cast<int16_t>(zoom);
    cIntRect client;
    GetClientArea(client);
    int wx, wy;
    GetWindowPos(wx, wy);
    platform::Rect work = platform::WorkArea();
    int x, y, w, h;
    ZoomPlacement(zoom, wx, wy, client.Width(), cIntRect{work.left, work.top, work.right, work.bottom}, x, y, w, h);
    SetClientSize(x, y, w, h);
}

void cAppWindow::ZoomToMax() {
    WndProc(m_hWnd, WM_SYSCOMMAND, static_cast<WPARAM>(MaxZoom()), 0);
    CenterOnDesktop();
}

void cAppWindow::DestroyWindow() {
    if (!m_hWnd && !platform::HasMainWindow()) return;
    WndProc(m_hWnd, WM_DESTROY, 0, 0);
    platform::DestroyMainWindow();
}

LRESULT cAppWindow::OnClose(WPARAM wParam) {
    // A termination signal is the desktop asking us to end: no question, but the saves run.
    bool ask = wParam != CLOSE_BY_SIGNAL && !g_bStartStage && !g_bTestPlay && g_nWindowMode == 1 &&
               g_SceneManager.m_nScene != SCENE_TITLE && !g_bClosing && !cScenePlay::m_bCloseRequested &&
               !g_bClosedWhileAsked;
    g_bClosedWhileAsked = false;
    if (ask) {
        SuspendAllThreads();
        int yes = ConfirmQuit(g_hWnd, g_SystemIni.m_nEnglish);
        ResumeAllThreads();
        // The window closed while the question was up: that close, which comes next, is the answer.
        if (!yes) {
            g_bClosedWhileAsked = platform::TakeWindowClosedDuringBox();
            return 0;
        }
    }
    // A window no one sees was placed by nobody: the place of the last one on a desktop stays.
    if (g_SystemIni.m_nWindowMode != 0 && g_bStarted && !g_bClosing && !platform::IsMainWindowMinimized() &&
        platform::IsMainWindowOnDisplay()) {
        GetWindowPos(g_WindowSettings.m_nLeft, g_WindowSettings.m_nTop);
        cIntRect client;
        GetClientArea(client);
        g_WindowSettings.m_nWidth = client.Width();
        g_WindowSettings.m_nHeight = client.Height();
        g_WindowSettings.m_bMaximized = platform::IsMainWindowMaximized() ? 1 : 0;
        if (!g_WindowSettings.SaveToFile(PathTable[PATH_WINDOW_DAT])) ReportSaveFailureAtClose(PathTable[PATH_WINDOW_DAT]);
    }
    if (thPause.IsRunning()) {
        DebugLog("WM_CLOSE thPause.m_hThread");
        // The modal loop ends itself; the play then asks to close again, which must not ask twice.
        cScenePlay::m_bCloseRequested = 1;
        platform::PostThreadMessage(thPause.ThreadId(), WM_QUIT, 0, 0);
        return 0;
    }
    DebugLog("WM_CLOSE 成功！");
    g_Bgm.Stop();
    // From here on a game-side thread that sends to this window gets 0 at once instead of waiting
    // for a window thread that is busy ending it.
    platform::SetWindowClosing();
    thLoad.Exit();
    thPause.Exit();
    thRanking.Exit();
    DebugLog("thPause.Exit()");
    thGame.Exit();
    DebugLog("thGame.Exit()");
    DestroyWindow();
    return 0;
}

void cAppWindow::OnRequest(uint32_t message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_USER_NAME_ENTRY:
        RunNameEntryRequest();
        g_bNameEntryDone = 1;
        break;
    case WM_USER_OPEN_STAGE_FILE:
    case WM_USER_OPEN_REPLAY_FILE:
    case WM_USER_SAVE_REPLAY_FILE:
        g_bDlgOk = RunFileSelectRequest(static_cast<int>(message - WM_USER_OPEN_STAGE_FILE), static_cast<int>(wParam));
        g_bDlgDone = 1;
        break;
    case WM_USER_REPLAY_SAVE:
        RunReplaySaveRequest(static_cast<int>(wParam));
        g_bReplaySaveDone = 1;
        break;
    case WM_USER_PLAY_SE:
    case WM_USER_BGM: OnSoundRequest(message, wParam, lParam); break;
    case WM_USER_RESTORE_DEVICE: DDRestoreSurface(); break;
    default: break;
    }
}

LRESULT cAppWindow::WndProc(HWND hWnd, uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (hWnd) m_hWnd = hWnd;
    if (!m_bFirstMessage) m_bFirstMessage = 1;
    // Linux windows have no system menu: Alt with a digit stands for the zoom entries.
    if (!g_bZoomMenuBuilt && g_SystemIni.m_nDirect3D != 0 && g_nWindowMode == 1 && m_hWnd) g_bZoomMenuBuilt = 1;
    TrackMouse(0, 7);

    switch (message) {
    case WM_CREATE: m_bCreated = 1; return 0;
    case WM_DESTROY:
        DebugLog("WM_DESTROY");
        m_hWnd = nullptr;
        g_hWnd = nullptr;
        if (g_bTestPlay) NotifyEditorEnd(1);
        platform::PostWindowMessage(WM_QUIT, 0, 0);
        return 0;
    case WM_MOVE: TakeClientRectangle(); return 0;
    case WM_SIZE:
        UpdateStyle();
        // A zoom that keeps the corner in place moves nothing, but the rectangle has a new size.
        TakeClientRectangle();
        return 0;
    case WM_PAINT:
        // The last frame, in both drawings: the game may draw none for long (inactive, or held by a
        // box or dialog), and an uncovered window would show another window's picture meanwhile.
        if (g_bStarted && (lpDTCon || (lpDDCon && PrimarySD.lpDDS))) platform::PaintMainWindow();
        return 0;
    case WM_CLOSE: return OnClose(wParam);
    case WM_ACTIVATEAPP:
        if (!g_bAppActive && wParam != 0 && lpDTCon && !g_nDDWindowMode)
            platform::SendWindowMessage(WM_USER_RESTORE_DEVICE, 0, 0);
        g_bAppActive = static_cast<int>(wParam);
        return 0;
    case WM_GETMINMAXINFO:
        // A full screen covers the desktop here, not a display mode of the logical screen's size:
        // the limits bound a window only.
        if (lpDDCon && g_nDDWindowMode && lParam) {
            MinMaxInfo info;
            FillMinMaxInfo(info);
            // The window is sized by its client area: the frame goes back out.
            const int frameW = m_nInsetLeft + m_nInsetRight, frameH = m_nInsetTop + m_nInsetBottom;
            *reinterpret_cast<platform::SizeLimits*>(lParam) = {info.minWidth - frameW, info.minHeight - frameH,
                                                                info.maxWidth - frameW, info.maxHeight - frameH};
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) platform::PostWindowMessage(WM_CLOSE, 0, 0);
        return 0;
    case WM_SYSKEYDOWN:
        if (g_bZoomMenuBuilt && wParam >= '1' && wParam <= '9') {
            int zoom = static_cast<int>(wParam - '0');
            if (zoom <= MaxZoom()) return WndProc(m_hWnd, WM_SYSCOMMAND, static_cast<WPARAM>(zoom), 0);
        }
        return 0;
    case WM_COMMAND: return 0;
    case WM_SYSCOMMAND: {
        uint32_t command = static_cast<uint32_t>(wParam & 0xFFF0);
        if (command == SC_SCREENSAVE || command == SC_MONITORPOWER) return 0;
        int id = static_cast<int>(wParam & 0xFFFF);
        if (id >= 1 && id <= ZOOM_COMMAND_LAST) {
            if (platform::IsMainWindowMaximized()) platform::ShowMainWindow(platform::ShowMode::kRestore);
            SetZoom(id);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN: return 0;
    case WM_RBUTTONDOWN:
        if (g_nWindowMode == 1) {
            if (platform::IsMainWindowMaximized()) platform::ShowMainWindow(platform::ShowMode::kRestore);
            int zoom = static_cast<int16_t>(CurrentZoom() + 1);
            if (zoom > MaxZoom()) zoom = 1;
            SetZoom(zoom);
        }
        return 0;
    case WM_PALETTECHANGED:
        if (wParam == reinterpret_cast<WPARAM>(m_hWnd)) return 0;
        DDSetPrimaryPalette();
        return 0;
    case WM_QUERYNEWPALETTE: DDSetPrimaryPalette(); return 0;
    case WM_USER_NAME_ENTRY:
    case WM_USER_OPEN_STAGE_FILE:
    case WM_USER_OPEN_REPLAY_FILE:
    case WM_USER_SAVE_REPLAY_FILE:
    case WM_USER_PLAY_SE:
    case WM_USER_BGM:
    case WM_USER_REPLAY_SAVE:
    case WM_USER_RESTORE_DEVICE: OnRequest(message, wParam, lParam); return 0;
    default: return 0;
    }
}

int ProcessDialogRequests() {
    static const uint32_t kMessages[DLG_REQUEST_COUNT] = {WM_USER_OPEN_STAGE_FILE, WM_USER_OPEN_REPLAY_FILE,
                                                          WM_USER_SAVE_REPLAY_FILE};
    for (int i = 0; i < DLG_REQUEST_COUNT; ++i) {
        if (!g_nDlgRequest[i]) continue;
        g_nDlgRequest[i] = 0;
        WPARAM wParam = i == DLG_SAVE_REPLAY ? static_cast<WPARAM>(g_nReplaySaveWhich.load()) : 0;
        platform::SendWindowMessage(kMessages[i], wParam, 0);
        break;
    }
    return 1;
}

void ResetAppWindowForTest() {
    g_bAppActive = 0;
    for (auto& request : g_nDlgRequest) request = 0;
    g_bDlgDone = 0;
    g_bDlgOk = 0;
    g_bNameEntryDone = 0;
    g_bReplaySaveDone = 0;
    g_bZoomMenuBuilt = 0;
    g_nReplaySaveWhich = 0;
    g_WindowSettings.ResetFields();
    g_AppWindow.m_hWnd = nullptr;
    g_AppWindow.m_bFirstMessage = 0;
    g_AppWindow.m_bCreated = 0;
}

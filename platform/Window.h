// The main window and the window thread's event pump, desktop queries, the game folder, the
// single-instance lock and the termination signal. SDL stays behind this header: the game code sees
// window messages, rectangles and plain numbers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Win.h"

struct SDL_Window;
struct SDL_Renderer;

// Window messages the pump and the main window use, with their Windows values.
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_GETMINMAXINFO = 0x0024;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_QUERYNEWPALETTE = 0x030F;
constexpr uint32_t WM_PALETTECHANGED = 0x0311;

constexpr uint32_t SC_SCREENSAVE = 0xF140;
constexpr uint32_t SC_MONITORPOWER = 0xF170;

constexpr platform::WPARAM SIZE_RESTORED = 0;
constexpr platform::WPARAM SIZE_MINIMIZED = 1;
constexpr platform::WPARAM SIZE_MAXIMIZED = 2;

constexpr int VK_ESCAPE = 0x1B;

// wParam of a WM_CLOSE that the termination signal (or a run's frame limit) posted: close at once,
// without asking.
constexpr platform::WPARAM CLOSE_BY_SIGNAL = 1;

inline platform::LPARAM MakeLParam(int low, int high) {
    return static_cast<platform::LPARAM>(static_cast<uint32_t>((low & 0xFFFF) | ((high & 0xFFFF) << 16)));
}

namespace platform {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

enum class ShowMode { kNormal, kMaximized, kRestore, kMinimized };

// What the window procedure answers to WM_GETMINMAXINFO (lParam points to one): the smallest and
// largest client size; 0 leaves that limit to the desktop. Asked before the window is shown or sized.
struct SizeLimits {
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

// Starts SDL's video and creates the main window hidden, its client area w x h at (x, y). The
// window thread's queue is then woken through SDL events. False when there is no display.
bool CreateMainWindow(int x, int y, int clientWidth, int clientHeight);
void DestroyMainWindow();
bool HasMainWindow();
// For the presenter of the graphics layer; null when there is no window.
SDL_Window* MainSdlWindow();
// A renderer of the window (the main one, or a test's), its picture scaled by whole pixels: SDL may
// make the window anew for it, and what the player keeps away from a new window is kept away again.
// Null, with SDL's error, when none can be made.
SDL_Renderer* CreateWindowRenderer(SDL_Window* window);

void SetMainWindowTitle(const std::string& titleSjis);
// The first show that is not minimised posts WM_ACTIVATEAPP (wParam 1) whatever the driver; after
// that, activation follows the focus events.
void ShowMainWindow(ShowMode mode);
// Window thread, once the window went full screen or was shown so: with no window manager, which
// would give a full-screen window the screen, the window takes the screen's place and size itself.
void TakeScreenWithoutManager();
void SetMainWindowResizable(bool resizable);
// Screen position of the client area's top-left corner and the client size.
void GetMainWindowPos(int& x, int& y);
void GetMainClientSize(int& width, int& height);
// The window's own corner: the client area's corner less the frame the window manager drew around
// it (a window not yet shown has none, and the manager puts its frame's corner where the window was
// asked to go). SetMainWindowRect takes this corner, so a corner read and given back stays put.
void GetMainWindowCorner(int& x, int& y);
void SetMainWindowRect(int x, int y, int clientWidth, int clientHeight);
bool IsMainWindowMinimized();
bool IsMainWindowMaximized();
// Whether the window is on a display someone sees; a driver that draws nowhere (dummy, offscreen)
// gives the window a place and size no one chose, and a display that went away none.
bool IsMainWindowOnDisplay();
// Cursor in client coordinates and the two buttons; false when the window has no mouse focus.
bool GetMouseInWindow(int& x, int& y, bool& left, bool& right);

// Window thread, every pass of its loops: turns the pending SDL events (and a termination signal)
// into posted window messages; the window uncovered posts one WM_PAINT.
void PumpWindowEvents();
// Window thread: waits up to timeoutMs for an event or a post/send to the window queue, then pumps.
void WaitWindowEvents(uint32_t timeoutMs);

// The desktop's whole area, the usable area (without panels) and its depth (bytes per pixel x 8).
Rect DesktopRect();
Rect WorkArea();
int DesktopDepth();
bool IsDummyVideo();

// The game folder: the given option, else the executable's folder when it holds data/ or default/,
// else the current folder. Empty when the option names no folder.
std::string ChooseGameFolder(const char* gameDirOption);
bool ChangeCurrentFolder(const std::string& folder);
// Environment variables that name a file or folder by a relative path are made absolute from the
// current folder (call it before the folder changes).
void AnchorPathVariables(const std::vector<const char*>& names);
// A game folder has data/ or default/ in it (any case).
bool IsGameFolder(const std::string& folder);

// Whether the game can be seen: true when SDL_VIDEODRIVER names a driver on purpose, else when
// SDL's video starts on a real display. False (with the reason) when it would fall back to
// drawing off screen; what the display libraries wrote to standard error while looking is then
// left out, so that the caller's word on it comes alone.
bool FindDisplay(std::string& why);

// Single instance: an advisory lock on a file in the game folder holding the owner's process id;
// the owner removes the file when it lets go.
enum class LockResult { kAcquired, kHeld, kFailed };
LockResult AcquireInstanceLock(int& holderPid);
void ReleaseInstanceLock();
// Asks the running copy to close the normal way (it saves); it is never killed. Only while it still
// holds the lock: one that let go of it meanwhile (it ended) leaves nothing to ask, which is true too.
bool AskInstanceToClose(int pid);
// Retries the lock until it is ours or timeoutMs passes.
bool WaitInstanceLock(uint32_t timeoutMs);

// A termination signal (SIGTERM, SIGINT) becomes a WM_CLOSE (wParam CLOSE_BY_SIGNAL), delivered by
// the pump.
void InstallCloseSignal();
// True while a termination signal waits for the pump to deliver it.
bool TermSignalPending();

// The display going away (the X server ended, as at a logout) closes the game as a termination
// signal does, the window's place left as it was kept; from the window thread's next pump on,
// nothing is asked of that display again (no frame shown, no event read, the window left to the
// server's end). A window destroyed by another client is taken as the signal's close too. The
// display's name once it was lost, else empty.
std::string LostDisplay();
// Window thread: whether the display or the game's window is gone, as above; from the first time it
// says so, nothing may be asked of either (the presenter has let go of its renderer).
bool MainWindowLost();
// The same, once what the server sent so far is read (no round trip): right before a renderer is asked
// to draw or show, so that a loss since the last events is taken before the renderer asks the server
// for the window's size (the loss during its call is taken by the call itself: see XGetGeometry in
// the .cpp).
bool MainWindowLostByNow();

// A window manager that never answers a new size or a restore holds the window no longer than this,
// on the clock, from the wait's start after the request.
constexpr uint32_t kManagerAnswerWaitMs = 5000;

// Window thread, while a box or dialog holds it: takes the window's own events (close, focus, size)
// as the pump does and leaves input and termination signals to the pump; a part of the window
// uncovered meanwhile is painted at once (WM_PAINT). True when the main window was asked to close.
// While a dialog is up, the messages the events make are posted only once it is gone, by the next
// pump or wait, ahead of any input, and of each kind only the last (every close stays).
bool PumpWindowStateEvents();
// Window thread: whether the main window's close waits among SDL's queued events, however many
// came before it; none is taken off.
bool MainWindowCloseQueued();

// Window thread: shows the window's picture again as it was last drawn, the dialog that is up over
// the last frame, else the last frame. The desktop may keep no copy of a covered window: what was
// uncovered shows another window's picture until it is drawn again.
void PaintMainWindow();

}  // namespace platform

// The window object: binds to the main window and keeps a geometry model of it (frame insets
// from the style, client area, usable area, size limits, stored position), and the mouse state.
#pragma once
#include <cstdint>

#include "platform/Win.h"

constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_DISABLED = 0x08000000;
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_DLGFRAME = 0x00400000;
constexpr uint32_t WS_VSCROLL = 0x00200000;
constexpr uint32_t WS_HSCROLL = 0x00100000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_THICKFRAME = 0x00040000;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;

constexpr int WND_POS_UNSET = -1000;

struct cIntRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// The frame sizes the style adds around the client area. The window manager draws the frame
// outside the client area here, so they are 0 unless a test sets them.
struct FrameMetrics {
    int cyCaption = 0;
    int cxFrame = 0, cyFrame = 0;
    int cxDlgFrame = 0, cyDlgFrame = 0;
    int cxVScroll = 0, cyHScroll = 0;
    int cyMenu = 0;
};
void SetFrameMetricsForTest(const FrameMetrics* metrics);

struct MinMaxInfo {
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

struct cMouseState {
    int x = 0, y = 0;
    int mask = 7;
    int bLeft = 0, bRight = 0;
    int bLeftPressed = 0, bRightPressed = 0;
    int bLeftReleased = 0, bRightReleased = 0;
    void Update(int updateMask, bool leftHeld, bool rightHeld);
};

class cWnd {
public:
    cWnd() = default;
    virtual ~cWnd() = default;
    cWnd(const cWnd&) = delete;
    cWnd& operator=(const cWnd&) = delete;

    void Setup(int width, int height, int minWidth, int minHeight, int maxWidth, int maxHeight, uint32_t style,
               int menu, int toolbar, int statusBarMode, int unused, int scrollFlags);
    void UpdateGeometry();
    void UpdateStyle();
    void AddStyle(uint32_t bits);
    // Shows or hides the window (the visible bit of its style).
    virtual void Show(bool show);
    void RemoveStyle(uint32_t bits);
    void MoveTo(int x, int y);
    void GetWindowPos(int& x, int& y) const;
    void CenterOnDesktop();
    void SetClientSize(int x, int y, int width, int height);
    void ResizeClient(int width, int height);
    void GetClientArea(cIntRect& out) const;
    void FillMinMaxInfo(MinMaxInfo& info) const;
    void PlaceWindow();
    int TrackMouse(int force, int mask);

    virtual platform::LRESULT WndProc(HWND, uint32_t, platform::WPARAM, platform::LPARAM) { return 0; }

    HWND m_hWnd = nullptr;
    uint32_t m_dwStyle = 0;
    int m_bMenu = 0, m_bToolbar = 0, m_nStatusBarMode = 0, m_nScrollFlags = 0;
    cIntRect m_rcClient, m_rcWindow, m_rcMinClient, m_rcMaxClient;
    int m_nStoredWidth = 0, m_nStoredHeight = 0;
    int m_nInsetLeft = 0, m_nInsetRight = 0, m_nInsetTop = 0, m_nInsetBottom = 0;
    int m_nReserveRight = 0, m_nReserveTop = 0, m_nReserveBottom = 0;
    int m_nUsableX = 0, m_nUsableY = 0, m_nUsableW = 0, m_nUsableH = 0;
    int m_nPosX = WND_POS_UNSET, m_nPosY = WND_POS_UNSET;
    int m_nOuterWidth = 0, m_nOuterHeight = 0;
    cMouseState m_Mouse;
    int m_nCursorScreenX = 0, m_nCursorScreenY = 0;
    // Placement references: a window to sit on or to centre over.
    cWnd* m_pSitOn = nullptr;
    cWnd* m_pCenterOver = nullptr;
    int m_bCenter = 0;
};

// Keeps a window of the given outer size at (x, y) inside the work area (left, top, right, bottom).
void ClampToWorkArea(int& x, int& y, int outerWidth, int outerHeight, const cIntRect& workArea);

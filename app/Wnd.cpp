/*
 * Keeps a model of the main window's geometry and turns the platform's mouse state into
 * usable-area coordinates with press and release flags. UpdateGeometry is the centre: it derives
 * insets, reserves, outer size and usable area from m_rcClient, m_dwStyle, m_bMenu and
 * m_nScrollFlags, so a change to one of those takes effect only when it runs again. While m_hWnd
 * is null, the stored position and client rectangle stand in for the window; once it is set, the
 * platform is asked for them. The button history lives in file globals, not in the windows.
 */
#include "app/Wnd.h"

#include "platform/Window.h"

namespace {

FrameMetrics g_testMetrics;
bool g_useTestMetrics = false;

FrameMetrics Metrics() { return g_useTestMetrics ? g_testMetrics : FrameMetrics{}; }

cIntRect WorkAreaRect() {
    platform::Rect r = platform::WorkArea();
    return cIntRect{r.left, r.top, r.right, r.bottom};
}

// The mouse buttons held before the last update, shared by all windows.
bool g_prevLeft = false, g_prevRight = false;
bool g_leftLatch = false, g_rightLatch = false;

}  // namespace

// Copies the metrics, so the caller's object may go away afterwards; null brings back the zero
// defaults. Geometry that is already computed stays as it is until the next UpdateGeometry.
void SetFrameMetricsForTest(const FrameMetrics* metrics) {
    g_useTestMetrics = metrics != nullptr;
    if (metrics) g_testMetrics = *metrics;
}

void cMouseState::Update(int updateMask, bool leftHeld, bool rightHeld) {
    if (updateMask & 1) {
        bLeft = leftHeld;
        bRight = rightHeld;
    }
    // This latch moves only with this mask bit, so a button that goes down during updates without
    // it is still reported as pressed by the next update that has it, if it is still held.
    if (updateMask & 2) {
        bLeftPressed = leftHeld && !g_leftLatch;
        bRightPressed = rightHeld && !g_rightLatch;
        g_leftLatch = leftHeld;
        g_rightLatch = rightHeld;
    }
    if (updateMask & 4) {
        bLeftReleased = g_prevLeft && !leftHeld;
        bRightReleased = g_prevRight && !rightHeld;
    }
    // These move on at every update, whatever the mask, so a release seen by an update without
    // mask bit 4 is not reported later.
    g_prevLeft = leftHeld;
    g_prevRight = rightHeld;
}

void ClampToWorkArea(int& x, int& y, int outerWidth, int outerHeight, const cIntRect& workArea) {
    if (x < 0) x = 0;
    else if (x + outerWidth >= workArea.right) x = workArea.right - outerWidth;
    if (y < 0) y = 0;
    else if (y + outerHeight >= workArea.bottom) y = workArea.bottom - outerHeight;
}

void cWnd::Setup(int width, int height, int minWidth, int minHeight, int maxWidth, int maxHeight, uint32_t style,
                 int menu, int toolbar, int statusBarMode, int, int scrollFlags) {
    m_rcClient = cIntRect{0, 0, width, height};
    m_nStoredWidth = width;
    m_nStoredHeight = height;
    m_rcMinClient = cIntRect{0, 0, minWidth, minHeight};
    m_rcMaxClient = cIntRect{0, 0, maxWidth, maxHeight};
    m_dwStyle = style;
    m_bMenu = menu;
    m_bToolbar = toolbar;
    m_nStatusBarMode = statusBarMode;
    m_nScrollFlags = scrollFlags;
    m_nUsableX = 0;
    m_nUsableY = 0;  // the main window has no toolbar
    // Must come last, as it reads the client rectangle, style, menu and scroll flags set above.
    UpdateGeometry();
}

void cWnd::UpdateGeometry() {
    FrameMetrics m = Metrics();
    m_rcWindow = m_rcClient;
    m_nInsetLeft = m_nInsetRight = m_nInsetTop = m_nInsetBottom = 0;
    m_nReserveRight = m_nReserveTop = m_nReserveBottom = 0;
    // Insets lie outside the client area and enlarge the outer size; reserves are taken out of the
    // client area. A client 640 wide with a right inset of 16 and a right reserve of 16 is 656
    // wide outside and 624 usable.
    if (m_dwStyle & WS_CAPTION) m_nInsetTop += m.cyCaption;
    if (m_dwStyle & WS_THICKFRAME) {
        m_nInsetLeft += m.cxFrame;
        m_nInsetRight += m.cxFrame;
        m_nInsetTop += m.cyFrame;
        m_nInsetBottom += m.cyFrame;
    } else if (m_dwStyle & WS_DLGFRAME) {
        m_nInsetLeft += m.cxDlgFrame;
        m_nInsetRight += m.cxDlgFrame;
        m_nInsetTop += m.cyDlgFrame;
        m_nInsetBottom += m.cyDlgFrame;
    }
    if (m_dwStyle & WS_HSCROLL) m_nInsetBottom += m.cyHScroll;
    if (m_nScrollFlags & 1) m_nReserveBottom += m.cyHScroll;
    if (m_dwStyle & WS_VSCROLL) m_nInsetRight += m.cxVScroll;
    if (m_nScrollFlags & 2) m_nReserveRight += m.cxVScroll;
    if (m_bMenu) m_nInsetTop += m.cyMenu;
    int clientW = m_rcClient.Width(), clientH = m_rcClient.Height();
    m_nOuterWidth = clientW + m_nInsetLeft + m_nInsetRight;
    m_nOuterHeight = clientH + m_nInsetTop + m_nInsetBottom;
    m_nUsableX = 0;
    m_nUsableY = 0;
    m_nUsableW = clientW - m_nReserveRight;
    m_nUsableH = clientH - m_nReserveTop - m_nReserveBottom;
}

void cWnd::UpdateStyle() {
    if (m_hWnd) {
        int w, h;
        platform::GetMainClientSize(w, h);
        m_rcClient = cIntRect{0, 0, w, h};
    }
    UpdateGeometry();
}

void cWnd::AddStyle(uint32_t bits) {
    m_dwStyle |= bits;
    if (m_hWnd && (bits & WS_THICKFRAME)) platform::SetMainWindowResizable(true);
    UpdateStyle();
}

void cWnd::RemoveStyle(uint32_t bits) {
    m_dwStyle &= ~bits;
    if (m_hWnd && (bits & WS_THICKFRAME)) platform::SetMainWindowResizable(false);
    UpdateStyle();
}

// Changes only the style bit: the platform is not called, and the geometry does not depend on this
// bit.
void cWnd::Show(bool show) {
    if (show) m_dwStyle |= WS_VISIBLE;
    else m_dwStyle &= ~WS_VISIBLE;
}

void cWnd::MoveTo(int x, int y) {
    m_nPosX = x;
    m_nPosY = y;
    if (m_hWnd) {
        // x and y are the outer corner, while the platform works with the client corner;
        // GetWindowPos takes the same insets off again.
        platform::SetMainWindowRect(x + m_nInsetLeft, y + m_nInsetTop, m_rcClient.Width(), m_rcClient.Height());
    }
    UpdateGeometry();
}

void cWnd::GetWindowPos(int& x, int& y) const {
    if (!m_hWnd) {
        x = m_nPosX;
        y = m_nPosY;
        return;
    }
    platform::GetMainWindowCorner(x, y);
    x -= m_nInsetLeft;
    y -= m_nInsetTop;
}

void cWnd::CenterOnDesktop() {
    platform::Rect desktop = platform::DesktopRect();
    int x, y;
    GetWindowPos(x, y);
    int right = x + m_nOuterWidth, bottom = y + m_nOuterHeight;
    // The current position cancels out, as right is x plus the outer width: a desktop 1920 wide
    // and a window 640 wide give (1920 - 640) / 2 = 640 from any x.
    MoveTo((desktop.right + x - right) / 2, (desktop.bottom + y - bottom) / 2);
}

void cWnd::SetClientSize(int x, int y, int width, int height) {
    // The size asked for is the usable one, so the reserves are added to get the client size.
    int clientW = width + m_nReserveRight;
    int clientH = height + m_nReserveTop + m_nReserveBottom;
    m_rcClient = cIntRect{0, 0, clientW, clientH};
    m_nPosX = x;
    m_nPosY = y;
    if (m_hWnd) {
        platform::SetMainWindowRect(x + m_nInsetLeft, y + m_nInsetTop, clientW, clientH);
        // The window's size limits may have kept it from the size asked (a DirectDraw window): the
        // size it took is the one the zooms and the centring work from.
        platform::GetMainClientSize(clientW, clientH);
        m_rcClient = cIntRect{0, 0, clientW, clientH};
    }
    UpdateGeometry();
}

void cWnd::ResizeClient(int width, int height) {
    int x, y;
    GetWindowPos(x, y);
    SetClientSize(x, y, width, height);
}

void cWnd::GetClientArea(cIntRect& out) const {
    if (!m_hWnd) {
        out = m_rcClient;
        return;
    }
    int w, h;
    platform::GetMainClientSize(w, h);
    out = cIntRect{0, 0, w, h};
}

void cWnd::FillMinMaxInfo(MinMaxInfo& info) const {
    int extraW = m_nInsetLeft + m_nInsetRight + m_nReserveRight;
    int extraH = m_nInsetTop + m_nInsetBottom + m_nReserveTop + m_nReserveBottom;
    info.minWidth = m_rcMinClient.Width() + extraW;
    info.minHeight = m_rcMinClient.Height() + extraH;
    info.maxWidth = m_rcMaxClient.Width() + extraW;
    info.maxHeight = m_rcMaxClient.Height() + extraH;
}

void cWnd::PlaceWindow() {
    int x, y;
    int ownW = m_rcClient.Width(), ownH = m_rcClient.Height();
    // m_pSitOn wins over m_pCenterOver. With m_bCenter set, half the size difference is added:
    // over a client 800 wide, a window 300 wide moves right by 400 - 150 = 250.
    if (m_pSitOn) {
        m_pSitOn->GetWindowPos(x, y);
        if (m_bCenter) {
            x += m_pSitOn->m_rcClient.Width() / 2 - ownW / 2;
            y += m_pSitOn->m_rcClient.Height() / 2 - ownH / 2;
        }
    } else if (m_pCenterOver) {
        m_pCenterOver->GetWindowPos(x, y);
        if (m_bCenter) {
            x += m_pCenterOver->m_rcClient.Width() / 2 - ownW / 2;
            y += m_pCenterOver->m_rcClient.Height() / 2 - ownH / 2;
        }
    } else {
        // With no reference window and no stored position there is nothing to place by, so the
        // window stays where it is.
        if (m_nPosX == WND_POS_UNSET || m_nPosY == WND_POS_UNSET) return;
        x = m_nPosX;
        y = m_nPosY;
    }
    ClampToWorkArea(x, y, m_nOuterWidth, m_nOuterHeight, WorkAreaRect());
    MoveTo(x, y);
}

int cWnd::TrackMouse(int force, int mask) {
    int x = 0, y = 0;
    bool left = false, right = false;
    platform::GetMouseInWindow(x, y, left, right);
    x -= m_nUsableX;
    y -= m_nUsableY;
    bool inside = x >= 0 && y >= 0 && x < m_nUsableW && y < m_nUsableH;
    // Leaving here skips Update, so neither the flags nor the shared button history move while the
    // mouse is outside, unless force is set.
    if (!inside && !force) return 0;
    m_Mouse.x = x;
    m_Mouse.y = y;
    int wx, wy;
    GetWindowPos(wx, wy);
    m_nCursorScreenX = wx + x;
    m_nCursorScreenY = wy + m_nInsetTop + m_nReserveTop + y;
    m_Mouse.Update(mask, left, right);
    return 1;
}

// The screen mode start-up settles before the display starts: window or full screen, vertical
// sync and colour depth, and whether the combination can run; and the window size it takes from
// Window.dat afterwards.
#pragma once

struct ScreenModeInput {
    int direct3D = 1;             // 0 DirectDraw, other Direct3D
    int windowMode = 0;           // System.ini WindowMode
    int bpp = 0;                  // System.ini Bpp (0 automatic)
    int vsync = 2;                // System.ini VSync
    int desktopDepth = 32;        // bytes per pixel x 8
    int osVersion6OrLater = 1;    // the operating-system test of the vertical-sync rule
    int fullScreenDepthChoice = 0;  // the system data's choice for the back-end: 0 32, 1 16, 2 8 bits
    int rgbTransmit = 0;          // the system data's RGB transparent-colour switch
};

enum ScreenModeError { SCREENMODE_OK = 0, SCREENMODE_BAD_WINDOW_DEPTH = 1, SCREENMODE_BAD = 2 };

struct ScreenMode {
    int windowMode = 0;  // g_nWindowMode
    int vsync = 0;
    int bpp = 0;         // g_nScreenBpp, also written back to Bpp
    int error = SCREENMODE_OK;
};

ScreenMode ResolveScreenMode(const ScreenModeInput& in);

// The texts of the two refusals.
const char* ScreenModeErrorText(int error);

// The largest zoom factor of the window (Alt with a digit).
constexpr int WINDOW_ZOOM_MAX = 9;

// A client size stored in Window.dat, brought into what zooming can give: at most
// WINDOW_ZOOM_MAX x 640 by WINDOW_ZOOM_MAX x 480 and at most the desktop's usable area (0: not
// known). Anything larger would ask the presenter for a frame of gigabytes.
void ClampWindowSize(int& width, int& height, int workWidth, int workHeight);

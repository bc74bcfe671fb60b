/*
 * Turns the requested settings into a mode in a fixed order: window flag, vertical sync, depth,
 * then a check of the result. A refusal only sets the error code; the other fields stay filled in.
 */
#include "app/ScreenMode.h"

#include <algorithm>

#include "platform/Screen.h"

ScreenMode ResolveScreenMode(const ScreenModeInput& in) {
    ScreenMode out;
    out.windowMode = in.windowMode != 0 ? 1 : 0;
    const bool direct3D = in.direct3D != 0;

    out.vsync = in.vsync;
    if (direct3D) {
        // Direct3D keeps 0 or 1 as given; a DirectDraw window gets 0 even when 1 was asked for.
        if (out.vsync >= 2) out.vsync = 1;
    } else if (out.windowMode) {
        out.vsync = 0;
    } else if (out.vsync >= 2) {
        out.vsync = in.osVersion6OrLater ? 0 : 1;
    }

    const bool eightBitAllowed = !direct3D && !in.rgbTransmit;
    if (in.bpp != 0) {
        out.bpp = in.bpp;
    } else if (out.windowMode) {
        out.bpp = in.desktopDepth;
    } else {
        switch (in.fullScreenDepthChoice) {
        case 1: out.bpp = 16; break;
        // Where 8 bits are barred this choice falls back to 32, while an explicit Bpp of 8 is
        // refused below.
        case 2: out.bpp = eightBitAllowed ? 8 : 32; break;
        default: out.bpp = 32; break;
        }
    }

    if (out.windowMode) {
        // On a 32-bit desktop, Bpp 16 gives the depth-mismatch error and 24 the general one.
        if ((out.bpp == 16 || out.bpp == 32) && out.bpp != in.desktopDepth) out.error = SCREENMODE_BAD_WINDOW_DEPTH;
        else if (out.bpp != 16 && out.bpp != 32) out.error = SCREENMODE_BAD;
    } else {
        bool ok = out.bpp == 16 || out.bpp == 32 || (out.bpp == 8 && eightBitAllowed);
        if (!ok) out.error = SCREENMODE_BAD;
    }
    return out;
}

const char* ScreenModeErrorText(int error) {
    if (error == SCREENMODE_BAD_WINDOW_DEPTH)
        return "画面モードが不正です！\nウインドウモードではSystem.iniの設定と画面の色の設定を合わせて下さい！";
    return "画面モードが不正です！\nSystem.iniと画面の設定を見直して下さい！";
}

void ClampWindowSize(int& width, int& height, int workWidth, int workHeight) {
    int maxWidth = WINDOW_ZOOM_MAX * SCREEN_WIDTH;
    int maxHeight = WINDOW_ZOOM_MAX * SCREEN_HEIGHT;
    // Each axis is capped alone, so proportions can change: 5760 becomes 1920 on a work area that
    // wide. Zero or negative sizes pass unchanged.
    if (workWidth > 0) maxWidth = std::min(maxWidth, workWidth);
    if (workHeight > 0) maxHeight = std::min(maxHeight, workHeight);
    width = std::min(width, maxWidth);
    height = std::min(height, maxHeight);
}

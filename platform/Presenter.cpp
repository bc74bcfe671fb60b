// The frame conversion runs on every shown frame: its row loops are left to the vectoriser.
#pragma GCC optimize("tree-vectorize", "vect-cost-model=dynamic")
#include "platform/Presenter.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/Screen.h"
#include "platform/Threads.h"
#include "platform/Window.h"
#include "platform/WindowQueue.h"

namespace platform {
namespace {

struct Frame {
    FrameFormat format = FrameFormat::Xrgb8888;
    int width = 0;
    int height = 0;
    int pitch = 0;
    int targetWidth = 0;
    int targetHeight = 0;
    std::vector<uint8_t> bytes;
    uint64_t serial = 0;
};

struct Config {
    bool fullScreen = false;
    bool vsync = false;
};

// Shared between the game side and the window thread.
std::mutex g_mutex;
std::condition_variable g_shownCv;
Frame g_pending;
bool g_hasPending = false;
uint64_t g_submitted = 0;
uint64_t g_shown = 0;
bool g_serving = false;
uint32_t g_palette[256] = {};
bool g_paletteDirty = false;
int g_targetWidth = 0, g_targetHeight = 0;
Config g_config;
bool g_configDirty = false;
// The pointer over a full-screen display; applied by the window thread.
bool g_pointerWanted = true;
bool g_pointerDirty = false;
std::atomic<bool> g_deviceLost{false};
std::string g_rendererName;
// A dump keeps every frame it is asked for: frames wait for the window thread even where the
// timer alone paces, or a frame replaced in the mailbox while a dump is written is never dumped.
bool g_dumping = false;

// Window thread only.
SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
SDL_Texture* g_texture = nullptr;
int g_textureWidth = 0, g_textureHeight = 0;
Frame g_current;
uint32_t g_shownPalette[256] = {};
std::vector<uint32_t> g_argb;
bool g_fullScreenApplied = false;
std::string g_dumpDir;
unsigned g_dumpEvery = 1;
uint64_t g_framesShown = 0;
// The renderer's output size at its last swap.
int g_swappedWidth = 0, g_swappedHeight = 0;

// A bounded wait slice: the waiter re-tests closing and its quit flag between slices.
constexpr auto kWaitSlice = std::chrono::milliseconds(20);
constexpr int kWaitSlices = 10;

inline uint32_t Widen5(uint32_t v) { return (v << 3) | (v >> 2); }
inline uint32_t Widen6(uint32_t v) { return (v << 2) | (v >> 4); }

void ConvertFrame(const Frame& f, const uint32_t* palette, std::vector<uint32_t>& out) {
    out.resize(static_cast<size_t>(f.width) * f.height);
    // A local width: the stores could otherwise alias the frame's own field and stop vectorising.
    const int width = f.width;
    for (int y = 0; y < f.height; ++y) {
        const uint8_t* src = f.bytes.data() + static_cast<size_t>(y) * f.pitch;
        uint32_t* dst = out.data() + static_cast<size_t>(y) * width;
        switch (f.format) {
        case FrameFormat::Indexed8:
            for (int x = 0; x < width; ++x) dst[x] = 0xFF000000u | palette[src[x]];
            break;
        case FrameFormat::Rgb565: {
            const uint16_t* s = reinterpret_cast<const uint16_t*>(src);
            for (int x = 0; x < width; ++x) {
                const uint32_t p = s[x];
                dst[x] = 0xFF000000u | Widen5(p >> 11) << 16 | Widen6((p >> 5) & 63) << 8 | Widen5(p & 31);
            }
            break;
        }
        case FrameFormat::Xrgb1555: {
            const uint16_t* s = reinterpret_cast<const uint16_t*>(src);
            for (int x = 0; x < width; ++x) {
                const uint32_t p = s[x];
                dst[x] = 0xFF000000u | Widen5((p >> 10) & 31) << 16 | Widen5((p >> 5) & 31) << 8 | Widen5(p & 31);
            }
            break;
        }
        case FrameFormat::Bgr24:
            for (int x = 0; x < width; ++x)
                dst[x] = 0xFF000000u | uint32_t(src[3 * x + 2]) << 16 | uint32_t(src[3 * x + 1]) << 8 | src[3 * x];
            break;
        case FrameFormat::Xrgb8888: {
            const uint32_t* s = reinterpret_cast<const uint32_t*>(src);
            for (int x = 0; x < width; ++x) dst[x] = 0xFF000000u | s[x];
            break;
        }
        }
    }
}

void DumpFrame() {
    if (g_dumpDir.empty() || (g_framesShown - 1) % g_dumpEvery != 0) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(g_argb.data(), g_current.width, g_current.height, 32,
                                                        g_current.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(g_framesShown));
    const std::string path = (std::filesystem::path(g_dumpDir) / name).string();
    if (IMG_SavePNG(s, path.c_str()) != 0) std::fprintf(stderr, "frame dump: %s: %s\n", path.c_str(), SDL_GetError());
    SDL_FreeSurface(s);
}

// The display went away (window thread).
bool g_abandoned = false;

// Window thread: shows or hides the pointer as the display mode and the wish say.
void ApplyPointer(bool fullScreen, bool wanted) {
    if (SDL_WasInit(SDL_INIT_VIDEO) && !g_abandoned) SDL_ShowCursor(!fullScreen || wanted ? SDL_ENABLE : SDL_DISABLE);
}

void ApplyConfig(const Config& config, bool pointerWanted) {
    if (g_window && config.fullScreen != g_fullScreenApplied) {
        // Desktop full screen: the desktop mode stays, the frame is letterboxed into it.
        SDL_SetWindowFullscreen(g_window, config.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        g_fullScreenApplied = config.fullScreen;
        TakeScreenWithoutManager();
    }
    ApplyPointer(config.fullScreen, pointerWanted);
    if (g_renderer) SDL_RenderSetVSync(g_renderer, config.vsync ? 1 : 0);
}

// A window's drawable learns the window's new size only at a swap, so the first picture after a
// resize would be drawn for the old size and cut to it. Blank swaps first let it learn: two, as a
// software renderer's window surface may be shown through a drawable of its own.
void SwapOnNewSize() {
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(g_renderer, &width, &height) != 0) return;
    if (width == g_swappedWidth && height == g_swappedHeight) return;
    g_swappedWidth = width;
    g_swappedHeight = height;
    for (int swap = 0; swap < 2; ++swap) {
        SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
        SDL_RenderClear(g_renderer);
        SDL_RenderPresent(g_renderer);
    }
}

// The size of the window the picture is shown in (the main window's before the presenter runs) and
// the renderer's output size (more pixels than the window has units where the output is scaled);
// false while there is no window.
bool OutputAndWindowSize(int& outW, int& outH, int& windowW, int& windowH) {
    outW = outH = windowW = windowH = 0;
    SDL_Window* window = g_window ? g_window : MainSdlWindow();
    if (!window) return false;
    SDL_GetWindowSize(window, &windowW, &windowH);
    if (!g_renderer || SDL_GetRendererOutputSize(g_renderer, &outW, &outH) != 0) {
        outW = windowW;
        outH = windowH;
    }
    return outW > 0 && outH > 0 && windowW > 0 && windowH > 0;
}

}  // namespace

// The pointer is mapped through the picture's rectangle too, so the renderer's own logical size is
// never set: its viewport is reset by whoever draws with it (the dialogs' toolkit does), and its mouse
// scaling would then follow another rectangle than the drawing.
SDL_Rect PictureRect() {
    int outW = 0, outH = 0, windowW = 0, windowH = 0;
    if (!OutputAndWindowSize(outW, outH, windowW, windowH)) return SDL_Rect{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    // Windowed, a frame with a target is stretched onto it from the client area's corner; the target
    // is in window units.
    if (g_texture && g_current.targetWidth > 0 && g_current.targetHeight > 0 && !g_fullScreenApplied)
        return SDL_Rect{0, 0, g_current.targetWidth * outW / windowW, g_current.targetHeight * outH / windowH};
    // Otherwise the picture is scaled to fit, keeping its shape, and centred.
    const int pictureW = g_texture ? g_textureWidth : SCREEN_WIDTH;
    const int pictureH = g_texture ? g_textureHeight : SCREEN_HEIGHT;
    if (static_cast<int64_t>(outW) * pictureH <= static_cast<int64_t>(outH) * pictureW) {
        const int h = static_cast<int>(static_cast<int64_t>(outW) * pictureH / pictureW);
        return SDL_Rect{0, (outH - h) / 2, outW, h};
    }
    const int w = static_cast<int>(static_cast<int64_t>(outH) * pictureW / pictureH);
    return SDL_Rect{(outW - w) / 2, 0, w, outH};
}

namespace {

void DrawCurrent() {
    SwapOnNewSize();
    SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
    SDL_RenderClear(g_renderer);
    if (!g_texture) return;
    const SDL_Rect picture = PictureRect();
    SDL_RenderCopy(g_renderer, g_texture, nullptr, &picture);
}

// Window thread: takes a palette change (true when there was one).
bool TakePalette() {
    std::lock_guard lock(g_mutex);
    if (!g_paletteDirty) return false;
    std::memcpy(g_shownPalette, g_palette, sizeof g_palette);
    g_paletteDirty = false;
    return true;
}

void Show() {
    // A loss since the last events is taken before the renderer asks the server for the window.
    if (!g_renderer || MainWindowLostByNow()) return;
    if (!g_texture || g_textureWidth != g_current.width || g_textureHeight != g_current.height) {
        if (g_texture) SDL_DestroyTexture(g_texture);
        g_texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      g_current.width, g_current.height);
        if (!g_texture) return;
        SDL_SetTextureScaleMode(g_texture, SDL_ScaleModeNearest);
        g_textureWidth = g_current.width;
        g_textureHeight = g_current.height;
    }
    SDL_UpdateTexture(g_texture, nullptr, g_argb.data(), g_current.width * 4);
    DrawCurrent();
    if (!MainWindowLostByNow()) SDL_RenderPresent(g_renderer);
}

// No frame is shown from here on, and no game-side thread waits for one.
void StopServing() {
    {
        std::lock_guard lock(g_mutex);
        g_serving = false;
        g_dumping = false;
        g_hasPending = false;
    }
    g_shownCv.notify_all();
}

}  // namespace

void PresenterInit(SDL_Window* window) {
    g_window = window;
    if (window) {
        g_renderer = CreateWindowRenderer(window);
        if (!g_renderer) {
            std::fprintf(stderr, "presenter: no renderer: %s\n", SDL_GetError());
        } else {
            SDL_GetRendererOutputSize(g_renderer, &g_swappedWidth, &g_swappedHeight);
        }
    }
    const char* dump = std::getenv("PLAYER_FRAME_DUMP");
    g_dumpDir = dump ? dump : "";
    if (!g_dumpDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(g_dumpDir, ec);
    }
    g_dumpEvery = 1;
    if (const char* every = std::getenv("PLAYER_FRAME_DUMP_EVERY")) {
        const long n = std::strtol(every, nullptr, 10);
        if (n > 0) g_dumpEvery = static_cast<unsigned>(n);
    }
    std::lock_guard lock(g_mutex);
    g_serving = true;
    // Frames handed over while nobody served were dropped: none of them is waited for.
    g_shown = g_submitted;
    g_dumping = !g_dumpDir.empty();
    g_configDirty = true;
    if (g_renderer) {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(g_renderer, &info) == 0 && info.name) g_rendererName = info.name;
    }
}

void PresenterServe() {
    bool newFrame = false, newConfig = false, newPointer = false, pointerWanted = true;
    Config config;
    {
        std::lock_guard lock(g_mutex);
        if (!g_serving) return;
        newPointer = g_pointerDirty;
        g_pointerDirty = false;
        pointerWanted = g_pointerWanted;
        if (g_hasPending) {
            std::swap(g_current, g_pending);
            g_hasPending = false;
            newFrame = true;
        }
        config = g_config;
        if (g_configDirty) {
            g_configDirty = false;
            newConfig = true;
        }
    }
    const bool newPalette = TakePalette();
    if (newConfig) ApplyConfig(config, pointerWanted);
    else if (newPointer) ApplyPointer(config.fullScreen, pointerWanted);
    const bool redraw = newFrame || (newPalette && g_current.format == FrameFormat::Indexed8 && g_current.width > 0);
    if (redraw) {
        ConvertFrame(g_current, g_shownPalette, g_argb);
        ++g_framesShown;
        DumpFrame();
        Show();
    }
    if (newFrame) {
        std::lock_guard lock(g_mutex);
        g_shown = g_current.serial;
    }
    g_shownCv.notify_all();
}

void PresenterShutdown() {
    StopServing();
    if (g_texture) SDL_DestroyTexture(g_texture);
    if (g_renderer) SDL_DestroyRenderer(g_renderer);
    g_texture = nullptr;
    g_renderer = nullptr;
    g_window = nullptr;
    g_textureWidth = g_textureHeight = 0;
    g_swappedWidth = g_swappedHeight = 0;
    g_fullScreenApplied = false;
    g_current = Frame{};
    std::lock_guard lock(g_mutex);
    g_rendererName.clear();
    g_targetWidth = g_targetHeight = 0;
}

void PresenterAbandon() {
    StopServing();
    g_abandoned = true;
    g_texture = nullptr;
    g_renderer = nullptr;
    g_window = nullptr;
}

void PresenterOnEvent(const SDL_Event* event) {
    if (!event) return;
    if (event->type == SDL_RENDER_TARGETS_RESET || event->type == SDL_RENDER_DEVICE_RESET) {
        g_deviceLost = true;
    } else if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        std::lock_guard lock(g_mutex);
        if (g_config.fullScreen) g_deviceLost = true;
    }
}

void PresenterConfigure(bool fullScreen, bool vsync) {
    std::lock_guard lock(g_mutex);
    g_config = {fullScreen, vsync};
    g_configDirty = true;
}

void PresenterShowPointer(bool show) {
    {
        std::lock_guard lock(g_mutex);
        g_pointerWanted = show;
        g_pointerDirty = true;
    }
    if (IsWindowThread()) PresenterApplyPointer();
}

void PresenterApplyPointer() {
    bool fullScreen, wanted;
    {
        std::lock_guard lock(g_mutex);
        if (!g_pointerDirty) return;
        g_pointerDirty = false;
        fullScreen = g_config.fullScreen;
        wanted = g_pointerWanted;
    }
    ApplyPointer(fullScreen, wanted);
}

void PresenterSubmitFrame(FrameFormat format, int width, int height, const void* pixels, int pitch,
                          bool waitShown) {
    if (width <= 0 || height <= 0 || !pixels || pitch <= 0) return;
    std::unique_lock lock(g_mutex);
    // Without a window the newest frame still replaces the mailbox (tests read it back).
    const uint64_t previous = g_submitted;
    // The window thread cannot show a frame while it waits for one to be shown.
    if ((waitShown || g_dumping) && !IsWindowThread()) {
        // A dump keeps every frame however late the window thread comes round to it; pacing alone
        // gives up after a few slices.
        const int slices = g_dumping ? INT_MAX : kWaitSlices;
        for (int i = 0; i < slices && g_serving && g_shown < previous && !IsWindowClosing() && !QuitRequested();
             ++i)
            g_shownCv.wait_for(lock, kWaitSlice);
    }
    g_pending.format = format;
    g_pending.width = width;
    g_pending.height = height;
    g_pending.pitch = pitch;
    g_pending.targetWidth = g_targetWidth;
    g_pending.targetHeight = g_targetHeight;
    g_pending.bytes.resize(static_cast<size_t>(pitch) * height);
    std::memcpy(g_pending.bytes.data(), pixels, g_pending.bytes.size());
    g_pending.serial = ++g_submitted;
    g_hasPending = true;
}

void PresenterSetPalette(const uint32_t rgb[256]) {
    std::lock_guard lock(g_mutex);
    std::memcpy(g_palette, rgb, sizeof g_palette);
    g_paletteDirty = true;
}

void PresenterSetTarget(int width, int height) {
    std::lock_guard lock(g_mutex);
    g_targetWidth = std::max(width, 0);
    g_targetHeight = std::max(height, 0);
}

bool PresenterTakeDeviceLoss() { return g_deviceLost.exchange(false); }
void PresenterMarkDeviceLost() { g_deviceLost = true; }

std::string PresenterRendererName() {
    std::lock_guard lock(g_mutex);
    return g_rendererName;
}

SDL_Renderer* PresenterRenderer() { return g_renderer; }

void WindowPointToScreen(float windowX, float windowY, float& x, float& y) {
    int outW = 0, outH = 0, windowW = 0, windowH = 0;
    const SDL_Rect picture = PictureRect();
    x = windowX;
    y = windowY;
    if (!OutputAndWindowSize(outW, outH, windowW, windowH) || picture.w <= 0 || picture.h <= 0) return;
    x = (windowX * outW / windowW - picture.x) * SCREEN_WIDTH / picture.w;
    y = (windowY * outH / windowH - picture.y) * SCREEN_HEIGHT / picture.h;
}

void ScreenPointToWindow(float x, float y, int& windowX, int& windowY) {
    int outW = 0, outH = 0, windowW = 0, windowH = 0;
    const SDL_Rect picture = PictureRect();
    windowX = static_cast<int>(x);
    windowY = static_cast<int>(y);
    if (!OutputAndWindowSize(outW, outH, windowW, windowH)) return;
    windowX = static_cast<int>((picture.x + x * picture.w / SCREEN_WIDTH) * windowW / outW);
    windowY = static_cast<int>((picture.y + y * picture.h / SCREEN_HEIGHT) * windowH / outH);
}

void PresenterDrawLastFrame() {
    PresenterApplyPointer();
    if (!g_renderer) return;
    // A palette set while a dialog is up shows in the frame under it.
    if (TakePalette() && g_current.format == FrameFormat::Indexed8 && g_texture && g_current.width > 0) {
        ConvertFrame(g_current, g_shownPalette, g_argb);
        SDL_UpdateTexture(g_texture, nullptr, g_argb.data(), g_current.width * 4);
    }
    DrawCurrent();
}

void PresenterShowLastFrameAgain() {
    if (!g_renderer || !g_texture) return;
    // The renderer learns a new window size from the window's events: a frame shown before they
    // came in fills only the old size.
    SDL_PumpEvents();
    PresenterDrawLastFrame();
    SDL_RenderPresent(g_renderer);
}

uint64_t PresenterFramesShown() { return g_framesShown; }

bool PresenterLastFrame(std::vector<uint32_t>& argb, int& width, int& height) {
    if (g_framesShown == 0) return false;
    argb = g_argb;
    width = g_current.width;
    height = g_current.height;
    return true;
}

}  // namespace platform

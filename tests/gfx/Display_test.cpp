// Display start and shut-down in both back-ends, the fallback start and the start codes.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "base/Log.h"
#include "base/Timing.h"
#include "gfx/Display.h"
#include "gfx/Palette.h"
#include "platform/Presenter.h"
#include "platform/Window.h"
#include "platform/WindowQueue.h"
#include "support/GfxFixtures.h"
#include "support/Progress.h"

using testsupport::DisplayRun;
using testsupport::GfxFolder;

namespace {

// Compares the shift and the largest value of the four channels and ignores whatever else the
// structure holds.
bool SameLayout(const PIXELFORMAT& a, const PIXELFORMAT& b) {
    return a.nRShift == b.nRShift && a.nGShift == b.nGShift && a.nBShift == b.nBShift && a.nAShift == b.nAShift &&
           a.nRMax == b.nRMax && a.nGMax == b.nGMax && a.nBMax == b.nBMax && a.nAMax == b.nAMax;
}

// The picture layout and the back buffer layout can differ: at 16 bits full screen, textures keep
// 1-5-5-5 while the back buffer is 5-6-5. At 32 bits BackPixelFormat is expected to stay zero.
TEST(DisplayStart, Direct3DFormatsAndScreenDescriptorsByDepthAndMode) {
    struct Case {
        int bpp, windowMode;
        D3DFORMAT back;
        PIXELFORMAT pixel, backPixel;
    };
    const Case kCases[] = {
        {32, 1, D3DFMT_X8R8G8B8, {16, 8, 0, 24, 255, 255, 255, 255}, {}},
        {16, 0, D3DFMT_R5G6B5, {10, 5, 0, 15, 31, 31, 31, 1}, {11, 5, 0, 16, 31, 63, 31, 0}},
        {16, 1, D3DFMT_A1R5G5B5, {10, 5, 0, 15, 31, 31, 31, 1}, {10, 5, 0, 15, 31, 31, 31, 1}},
    };
    for (const Case& c : kCases) {
        // Declared before the run, so the folder with the log files is still there while the
        // display shuts down.
        GfxFolder folder;
        DisplayRun run(1, c.bpp, c.windowMode);
        ASSERT_TRUE(run.Started()) << c.bpp;
        ASSERT_NE(lpDTCon, nullptr);
        EXPECT_EQ(lpDDCon, nullptr);
        EXPECT_EQ(lpDTCon->BackBufferFormat, c.back);
        EXPECT_EQ(lpDTCon->TextureFormat, c.bpp == 32 ? D3DFMT_A8R8G8B8 : D3DFMT_A1R5G5B5);
        EXPECT_TRUE(SameLayout(PixelFormat, c.pixel)) << c.bpp;
        EXPECT_TRUE(SameLayout(BackPixelFormat, c.backPixel)) << c.bpp;
        EXPECT_STREQ(BackBuffer.szName, "BackBuffer");
        EXPECT_EQ(BackBuffer.nWidth, 640);
        EXPECT_EQ(BackBuffer.lpDT->nTextureId, 0);
        EXPECT_STREQ(VirBackBuffer.szName, "VirBackBuffer");
        EXPECT_STREQ(WorkSD.szName, "WorkSD");
        EXPECT_EQ(WorkSD.lpDT->desc.Width, 640u);
        EXPECT_EQ(lpDTCon->nNextTextureId, 3);  // VirBackBuffer and WorkSD took 1 and 2
        EXPECT_TRUE(g_bDirect3DPacing);
        EXPECT_EQ(g_bDDInit, 1);
        EXPECT_NE(folder.ReportLog().find("Device HAL-HARD"), std::string::npos);
    }
    // The last run went out of scope with the loop, so these lines check its shut-down: no context
    // left and pacing handed back.
    EXPECT_EQ(lpDTCon, nullptr);
    EXPECT_FALSE(g_bDirect3DPacing);
}

// A start can fail early, before a context exists, or late, with a context left behind. DDEnd has
// to cope with both, and DirectDraw must then start on the same globals without a reset in
// between.
TEST(DisplayStart, Direct3DFailuresLeaveNothingUsableAndDirectDrawFollows) {
    struct Case {
        const char* what;
        int level, failDevice, bpp;
        bool contextLeft;
        const char* reportText;
    };
    const Case kCases[] = {
        {"DirectX 8", 8, 0, 32, false, "ビデオカードのドライバがDirectX9をサポートしていません！ 8"},
        {"24 bits", 0, 0, 24, true, nullptr},
        {"no device", 0, 2, 32, true, nullptr},
    };
    for (const Case& c : kCases) {
        GfxFolder folder;
        testsupport::ResetDisplayGlobals();
        DTTestKnobs().nDirectXLevel = c.level;
        DTTestKnobs().nFailCreateDevice = c.failDevice;
        EXPECT_FALSE(DDInit(1, nullptr, 640, 480, c.bpp, 0, 1, 1, 60, 0, SurfaceSlots, SurfaceTable, DD_SLOT_COUNT))
            << c.what;
        EXPECT_EQ(lpDTCon != nullptr, c.contextLeft) << c.what;
        if (c.reportText) {
            EXPECT_NE(folder.ReportLog().find(c.reportText), std::string::npos) << c.what;
        }
        if (c.failDevice) {
            EXPECT_NE(folder.DebugLog().find("CreateDevice Err"), std::string::npos);
        }
        DDEnd();
        EXPECT_EQ(lpDTCon, nullptr);
        EXPECT_EQ(lpD3D, nullptr);
        // Started at 32 bits whatever depth the failed attempt used, so the outcome depends on the
        // clean-up and not on the depth.
        ASSERT_TRUE(DDInit(0, nullptr, 640, 480, 32, 0, 1, 1, 60, 0, SurfaceSlots, SurfaceTable, DD_SLOT_COUNT));
        EXPECT_EQ(lpDTCon, nullptr);
        EXPECT_NE(lpDDCon, nullptr);
        testsupport::ResetDisplayGlobals();
    }
}

// A 16-bit Direct3D start fills the pixel layout before its device fails; the DirectDraw start
// that follows must count its own shifts from zero.
TEST(DisplayStart, FallbackFromFailedDirect3DGivesRightColours) {
    for (int bpp : {16, 32}) {
        GfxFolder folder;
        // Written with forward slashes and loaded further down under backslashes; both spellings
        // must reach the same file.
        folder.WriteBmp("bmp/plt/Palette.bmp", testsupport::PaletteBmp8());
        testsupport::ResetDisplayGlobals();
        DTTestKnobs().nFailCreateDevice = 2;
        ASSERT_FALSE(DDInit(1, nullptr, 640, 480, bpp, 0, 1, 1, 60, 0, SurfaceSlots, SurfaceTable, DD_SLOT_COUNT));
        DDEnd();
        DisplayRun run(0, bpp);
        ASSERT_TRUE(run.Started());
        // DirectDraw layouts have no alpha. The 16-bit Direct3D attempt leaves a red shift of 10,
        // so counting 11 on top of it would give 21 and move red out of the pixel.
        const PIXELFORMAT want16{11, 5, 0, 0, 31, 63, 31, 0};
        const PIXELFORMAT want32{16, 8, 0, 0, 255, 255, 255, 0};
        EXPECT_TRUE(SameLayout(PixelFormat, bpp == 16 ? want16 : want32)) << bpp;
        ASSERT_TRUE(DDLoadPaletteFromFile(PaletteEntries, "bmp\\plt\\Palette.bmp", 1));
        // Entry 255 is white, entry 16 + 36·5 (the colour cube's pure red) is red.
        EXPECT_EQ(PalNumToRGB(255), bpp == 16 ? 0xFFFFu : 0xFFFFFFu);
        // Pure red is the largest red value moved to its shift: 31 << 11 is 0xF800, and 255 << 16
        // is 0xFF0000. A wrong shift shows up here even when white still looks right.
        EXPECT_EQ(PalNumToRGB(16 + 36 * 5), bpp == 16 ? 0xF800u : 0xFF0000u);
    }
}

TEST(DisplayStart, DirectDrawDepthsGiveTheirLayouts) {
    GfxFolder folder;
    struct Case {
        int bpp;
        PIXELFORMAT layout;
    };
    const Case kCases[] = {{16, {11, 5, 0, 0, 31, 63, 31, 0}}, {24, {16, 8, 0, 0, 255, 255, 255, 0}},
                           {32, {16, 8, 0, 0, 255, 255, 255, 0}}};
    for (const Case& c : kCases) {
        DisplayRun run(0, c.bpp);
        ASSERT_TRUE(run.Started());
        EXPECT_TRUE(SameLayout(PixelFormat, c.layout)) << c.bpp;
        EXPECT_EQ(BackBuffer.nWidth, 640);
        EXPECT_EQ(ScreenCopySD.nDDMemory, DDMEMORY_SYSTEM);
        EXPECT_EQ(g_rcDDClient.right - g_rcDDClient.left, 640);
        EXPECT_NE(lpDDClipper, nullptr);
    }
    // Eight bits is tested apart from the table because its pixels are palette indices: the
    // palette entries are checked in place of a channel layout.
    DisplayRun eight(0, 8, 0);
    ASSERT_TRUE(eight.Started());
    EXPECT_EQ(lpDDClipper, nullptr);  // full screen has no clipper
    PALETTEENTRY e[256];
    lpDDPalette->GetEntries(0, 256, e);
    EXPECT_EQ(e[0].peBlue, 255);  // the full-screen placeholder palette
    EXPECT_EQ(e[7].peGreen, 7);
}

// VSync paces the game only on a 60 Hz display, windowed or full screen (the full-screen picture
// keeps the desktop's mode); at another rate the game paces itself.
TEST(DisplayStart, VSyncOffADisplayAtAnotherRate) {
    struct Case {
        int windowMode;
        uint32_t desktopRate;
        int vsync;
    };
    const Case kCases[] = {{1, 75, 0}, {1, 60, 1}, {0, 75, 0}, {0, 144, 0}, {0, 60, 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "window mode " << c.windowMode << ", " << c.desktopRate << " Hz");
        GfxFolder folder;
        testsupport::ResetDisplayGlobals();
        // Plays the part of a monitor running at this rate. The start has to read it and decide on
        // its own, since VSync is requested in each of the cases.
        DTTestKnobs().nDesktopRefreshRate = c.desktopRate;
        DisplayRun run(1, 32, c.windowMode, 1);
        ASSERT_TRUE(run.Started());
        EXPECT_EQ(g_bDDVSync, c.vsync);
        EXPECT_EQ(lpDTCon->d3dpp.PresentationInterval,
                  c.vsync ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE);
        // Direct3D 9 requires a rate of 0 for a windowed device. Full screen asks for 60 even
        // where the desktop runs at 75 or 144.
        EXPECT_EQ(lpDTCon->d3dpp.FullScreen_RefreshRateInHz, c.windowMode ? 0u : 60u);
        const std::string log = folder.ReportLog();
        // The log line gives the requested setting, so it reads 1 even in the cases where
        // g_bDDVSync ends up 0.
        EXPECT_NE(log.find("VSync : 1"), std::string::npos);
        EXPECT_NE(log.find("RefreshRate : " + std::to_string(c.desktopRate)), std::string::npos);
        // The warning says that the refresh rate could not be changed and that VSync is turned
        // off; it must appear exactly when VSync was dropped.
        EXPECT_EQ(log.find("リフレッシュレートの変更に失敗しました！垂直同期が無効になります！") != std::string::npos,
                  c.vsync == 0);
    }
}

// Each case makes one step of the start fail and expects DDInit to return false and to write the
// name of that step to the debug log. Codes 3 and 5 are run full screen, the others in a window.
TEST(DisplayStart, DirectDrawStartCodesAreNamedAndFail) {
    struct Case {
        int code;
        const char* name;
        int windowMode;
    };
    const Case kCases[] = {{1, "CREATEEX_ERR", 1},      {2, "SETCOOPLEVEL_ERR", 1},
                           {3, "SETDISPLAYMODE_ERR", 0}, {4, "CREATESURFACE_ERR", 1},
                           {5, "GETATTACHEDSURFACE_ERR", 0}, {6, "CREATEPALETTE_ERR", 1},
                           {7, "SETPALETTE_ERR", 1},     {10, "CLIPPER_ERR", 1},
                           {11, "SETHWND_ERR", 1},       {12, "SETCLIPPER_ERR", 1}};
    for (const Case& c : kCases) {
        // A fresh folder for each case means a fresh log, so a name found there comes from this
        // case and not from an earlier one.
        GfxFolder folder;
        g_nDDFailStepForTest = c.code;
        // Setting the palette is tried at 8 bits, where pixels are palette indices; the other
        // steps are reached at 32 bits.
        const int bpp = c.code == 7 ? 8 : 32;
        EXPECT_FALSE(DDInit(0, nullptr, 640, 480, bpp, 0, c.windowMode, 1, 60, 0, SurfaceSlots, SurfaceTable,
                            DD_SLOT_COUNT))
            << c.name;
        EXPECT_NE(folder.DebugLog().find(c.name), std::string::npos) << c.name;
        // DDInit is called directly here and not through a DisplayRun, so the globals are put back
        // by hand before the next case.
        testsupport::ResetDisplayGlobals();
    }
    GfxFolder folder;
    // Codes 0 and 8 do not count as failures: the function returns true and writes nothing, which
    // the empty log of the new folder confirms.
    EXPECT_TRUE(DDInitErrorName(0));
    EXPECT_TRUE(DDInitErrorName(8));
    EXPECT_EQ(folder.DebugLog(), "");
}

// A frame takes two steps: DDSubmitFrame hands over the back buffer and PresenterServe takes it
// up, after which the last frame can be read as ARGB. Red 31 of 31 must become 255, with alpha
// filled in as 0xFF.
TEST(DisplayStart, FramesReachThePresenterInTheirFormat) {
    GfxFolder folder;
    DisplayRun run(0, 16);
    ASSERT_TRUE(run.Started());
    SDL_Surface* back = BackBuffer.lpDDS->lpSurface;
    static_cast<uint16_t*>(back->pixels)[0] = 0xF800;  // red in RGB565
    platform::PresenterInit(nullptr);
    DDSubmitFrame(false);
    platform::PresenterServe();
    std::vector<uint32_t> argb;
    int w = 0, h = 0;
    ASSERT_TRUE(platform::PresenterLastFrame(argb, w, h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(argb[0], 0xFFFF0000u);
    platform::PresenterShutdown();
}

// Windowed DirectDraw frames go onto the client rectangle the window last reported; full screen
// and Direct3D frames fill the window.
TEST(DisplayStart, WindowedDirectDrawFramesAreStretchedOntoTheClientRectangle) {
    GfxFolder folder;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("client", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    platform::PresenterInit(window);
    struct Case {
        RECT client;
        uint32_t at200x100, at500x400;  // 0: black, 1: the frame's white
    };
    const Case kCases[] = {
        {{0, 0, 640, 480}, 1, 1},
        {{300, 200, 620, 440}, 1, 0},  // 320 x 240 wherever the desktop has the window
        {{0, 0, 160, 120}, 0, 0},
    };
    {
        // The inner block ends the display first; the presenter and the window it draws on go
        // afterwards, in the reverse of their order of creation.
        DisplayRun run(0, 32);
        ASSERT_TRUE(run.Started());
        SDL_FillRect(BackBuffer.lpDDS->lpSurface, nullptr, 0xFFFFFF);
        for (const Case& c : kCases) {
            // Set directly, in place of a report from a real window, before each frame is
            // submitted.
            g_rcDDClient = c.client;
            DDSubmitFrame(false);
            platform::PresenterServe();
            // Fetched again for each frame because SDL owns this surface and may replace it; it
            // must not be freed here.
            SDL_Surface* shown = SDL_GetWindowSurface(window);
            ASSERT_NE(shown, nullptr);
            auto white = [&](int x, int y) {
                // The pitch counts bytes, so it is divided by 4 to step in 32-bit pixels. The mask
                // below drops the top byte, which carries no colour.
                const uint32_t p = static_cast<const uint32_t*>(shown->pixels)[y * shown->pitch / 4 + x];
                return (p & 0xFFFFFF) == 0xFFFFFF ? 1u : 0u;
            };
            EXPECT_EQ(white(200, 100), c.at200x100) << c.client.right;
            EXPECT_EQ(white(500, 400), c.at500x400) << c.client.right;
        }
    }
    platform::PresenterShutdown();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

namespace {

// Ends the test program when the threads of a test stand still before they finish (see Progress.h):
// a deadlock fails the test instead of hanging it.
class DeadlockWatchdog {
public:
    // The thread wakes every 250 ms and asks whether the program's threads are still moving; slow
    // progress is fine, only a standstill ends the run. It keeps the pointer and not a copy of the
    // text, so the text must outlive the watchdog, as a string literal does.
    explicit DeadlockWatchdog(const char* what) {
        m_thread = std::thread([this, what] {
            testsupport::ProgressWatch threads = testsupport::ProgressWatch::ThisProgram();
            std::unique_lock lock(m_mutex);
            while (!m_cv.wait_for(lock, std::chrono::milliseconds(250), [this] { return m_done; })) {
                if (threads.Moving()) continue;
                std::fprintf(stderr, "deadlock: %s: %s\n", what, threads.Why().c_str());
                // _Exit skips destructors and exit handlers, which could themselves wait for the
                // threads that are stuck.
                std::_Exit(1);
            }
        });
    }
    // The flag is set under the mutex, so the watchdog cannot miss the change between testing it
    // and going to sleep. The join then makes sure the thread no longer uses the members when they
    // are destroyed.
    ~DeadlockWatchdog() {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    std::thread m_thread;
};

}  // namespace

// A game thread that shows a box while it holds the drawing lock (a picture that fails to load)
// and a window thread that takes the lock for palette messages must both get through.
TEST(DisplayLock, PaletteMessagesWhileTheGameThreadShowsABoxHoldingTheLock) {
    GfxFolder folder;
    DisplayRun run(0, 32, 1);
    ASSERT_TRUE(run.Started());
    platform::ResetWindowQueueForTest();
    platform::InitWindowThread();
    platform::SetWindowProc([](uint32_t message, platform::WPARAM, platform::LPARAM) -> platform::LRESULT {
        if (message == WM_QUERYNEWPALETTE) DDSetPrimaryPalette();
        return 0;
    });
    DeadlockWatchdog watchdog("palette messages against a box shown under the drawing lock");
    // A fixed seed repeats the same sequence of numbers. The hold times are drawn before the game
    // thread starts because the generator is not safe to share and the message loop goes on using
    // it.
    std::mt19937 random(20261215);
    std::vector<int> holdSpins;
    for (int i = 0; i < 200; ++i) holdSpins.push_back(static_cast<int>(random() % 200));
    std::atomic<int> boxes{0};
    std::atomic<bool> done{false};
    std::thread game([&] {
        for (int spins : holdSpins) {
            // The guard lasts for the whole body, so the box is shown with the lock held. Up to
            // seven yields before it vary the moment at which the two threads meet.
            DDGuard guard(DDMutex());
            for (int i = 0; i < spins % 8; ++i) std::this_thread::yield();
            if (ErrorBox("bmp\\Title.bmp %d", spins) == IDOK) ++boxes;
        }
        // Set after the last guard is released, so the message loop keeps running for as long as a
        // box could still be open.
        done = true;
    });
    // Posts none to three palette messages per turn and then empties the queue, so the handler
    // keeps asking for the lock at changing moments.
    while (!done) {
        const int posts = static_cast<int>(random() % 4);
        for (int i = 0; i < posts; ++i) platform::PostWindowMessage(WM_QUERYNEWPALETTE, 0, 0);
        platform::Msg msg;
        while (platform::PeekWindowMessage(msg)) platform::SendWindowMessage(msg.message, msg.wParam, msg.lParam);
        platform::WaitWindowMessage(1);
    }
    game.join();
    // Each box must have been answered with IDOK, so none was dropped or closed in another way to
    // get past the lock.
    EXPECT_EQ(boxes.load(), 200);
    platform::ResetWindowQueueForTest();
}

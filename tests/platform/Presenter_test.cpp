// The presenter on a dummy-driver window: frame conversion, the display palette at present time,
// the PNG frame dump, and game-side hand-over that never hangs.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

#include "platform/Presenter.h"
#include "support/ScratchFolder.h"

namespace {

// Every test gets a hidden 640x480 window but starts the presenter itself, because the dump tests
// set their environment variables before PresenterInit.
class PresenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        m_window = SDL_CreateWindow("presenter", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
        ASSERT_NE(m_window, nullptr) << SDL_GetError();
    }
    // The presenter stops while its window still exists, then the window goes, then SDL's video.
    // The dump variables are cleared so that the next test does not write frames too.
    void TearDown() override {
        platform::PresenterShutdown();
        unsetenv("PLAYER_FRAME_DUMP");
        unsetenv("PLAYER_FRAME_DUMP_EVERY");
        // googletest runs TearDown even after a fatal failure in SetUp, when there may be no
        // window.
        if (m_window) SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Window* m_window = nullptr;
};

// One byte a pixel and no row padding, so the pitch is 640 and the whole picture takes the single
// colour palette[value].
std::vector<uint8_t> IndexedFrame(uint8_t value) { return std::vector<uint8_t>(640 * 480, value); }

// Four frames are shown in all: three submitted ones and one that only a palette change causes.
// With a dump interval of 2 that leaves two files.
TEST_F(PresenterTest, EightBitFramesShowThroughThePaletteOfTheMomentAndAreDumped) {
    testsupport::ScratchFolder folder;
    const std::string dump = folder.Path() + "/frames";
    setenv("PLAYER_FRAME_DUMP", dump.c_str(), 1);
    setenv("PLAYER_FRAME_DUMP_EVERY", "2", 1);
    platform::PresenterInit(m_window);
    EXPECT_FALSE(platform::PresenterRendererName().empty());
    uint32_t palette[256] = {};
    palette[3] = 0x102030;
    platform::PresenterSetPalette(palette);
    // The count is compared with its value here, so the test does not rely on it starting at zero.
    const uint64_t before = platform::PresenterFramesShown();
    for (int i = 0; i < 3; ++i) {
        const std::vector<uint8_t> frame = IndexedFrame(3);
        platform::PresenterSubmitFrame(platform::FrameFormat::Indexed8, 640, 480, frame.data(), 640, false);
        // Serving after each submit shows every frame before the next can take its place, so three
        // submits count as three.
        platform::PresenterServe();
    }
    EXPECT_EQ(platform::PresenterFramesShown(), before + 3);
    std::vector<uint32_t> argb;
    int w = 0, h = 0;
    ASSERT_TRUE(platform::PresenterLastFrame(argb, w, h));
    // The bottom right pixel, index 307199, proves the conversion reached the end of the frame.
    // Palette entries carry no alpha, yet the result is opaque: 0x102030 reads back as 0xFF102030.
    EXPECT_EQ(argb[640 * 479 + 639], 0xFF102030u);

    // A palette change alone shows the last frame again in the new colours.
    palette[3] = 0xFF0000;
    platform::PresenterSetPalette(palette);
    platform::PresenterServe();
    ASSERT_TRUE(platform::PresenterLastFrame(argb, w, h));
    EXPECT_EQ(argb[0], 0xFFFF0000u);
    platform::PresenterServe();  // nothing new: nothing shown
    EXPECT_EQ(platform::PresenterFramesShown(), before + 4);

    // Every second frame was written, at the logical size.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dump)) names.push_back(e.path().filename().string());
    // A directory is listed in no set order. Once sorted, the first name must be a frame from
    // before the palette change, since its pixel is compared with the old colour.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2u);
    SDL_Surface* png = IMG_Load((dump + "/" + names[0]).c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    EXPECT_EQ(png->w, 640);
    EXPECT_EQ(png->h, 480);
    // The loaded surface has whatever layout the PNG gave it; converting it lets a pixel be read
    // as one 32-bit ARGB value.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0);
    EXPECT_EQ(static_cast<uint32_t*>(rgba->pixels)[0], 0xFF102030u);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(png);
}

// Nothing is served after the second palette, so PresenterDrawLastFrame alone has to convert the
// kept index bytes again: entry 3 goes from 0x102030 to 0, and the pixel reads opaque black.
TEST_F(PresenterTest, APaletteSetUnderADialogShowsInTheFrameBelowIt) {
    platform::PresenterInit(m_window);
    uint32_t palette[256] = {};
    palette[3] = 0x102030;
    platform::PresenterSetPalette(palette);
    const std::vector<uint8_t> frame = IndexedFrame(3);
    platform::PresenterSubmitFrame(platform::FrameFormat::Indexed8, 640, 480, frame.data(), 640, false);
    platform::PresenterServe();
    // The dialog's loop draws the last frame again instead of serving.
    palette[3] = 0;
    platform::PresenterSetPalette(palette);
    platform::PresenterDrawLastFrame();
    std::vector<uint32_t> argb;
    int w = 0, h = 0;
    ASSERT_TRUE(platform::PresenterLastFrame(argb, w, h));
    EXPECT_EQ(argb[0], 0xFF000000u);
}

TEST_F(PresenterTest, SixteenAndTwentyFourBitFramesConvert) {
    platform::PresenterInit(m_window);
    struct Case {
        platform::FrameFormat format;
        std::vector<uint8_t> pixel;  // the first pixel's bytes
        uint32_t shown;
    };
    // Pixel bytes are in little-endian order: {0x00, 0xF8} is 0xF800, the five red bits of Rgb565,
    // and must widen to a full 0xFF rather than 0xF8. The unused top byte of Xrgb8888 is 0 here
    // and must still come out opaque.
    const Case kCases[] = {
        {platform::FrameFormat::Rgb565, {0xFF, 0xFF}, 0xFFFFFFFFu},
        {platform::FrameFormat::Rgb565, {0x00, 0xF8}, 0xFFFF0000u},
        {platform::FrameFormat::Xrgb1555, {0x1F, 0x00}, 0xFF0000FFu},
        {platform::FrameFormat::Bgr24, {0x30, 0x20, 0x10}, 0xFF102030u},
        {platform::FrameFormat::Xrgb8888, {0x30, 0x20, 0x10, 0x00}, 0xFF102030u},
    };
    for (const Case& c : kCases) {
        // Two rows of 16 bytes. Two pixels take at most 8 of them, so in every case the pitch is
        // larger than the row's own data.
        std::vector<uint8_t> frame(4 * 8, 0);
        std::copy(c.pixel.begin(), c.pixel.end(), frame.begin());
        platform::PresenterSubmitFrame(c.format, 2, 2, frame.data(), 16, false);
        platform::PresenterServe();
        std::vector<uint32_t> argb;
        int w = 0, h = 0;
        ASSERT_TRUE(platform::PresenterLastFrame(argb, w, h));
        EXPECT_EQ(w, 2);
        EXPECT_EQ(argb[0], c.shown) << static_cast<int>(c.format);
    }
}

// There is no result to compare: the test passes by reaching its end, and a submit that never
// returned would hang it.
TEST_F(PresenterTest, AWaitingGameSideIsReleasedWhenThePresenterStops) {
    platform::PresenterInit(m_window);
    const std::vector<uint8_t> frame = IndexedFrame(1);
    // With no earlier frame pending this returns although nobody serves; it leaves the frame that
    // the thread's submit then has to wait behind.
    platform::PresenterSubmitFrame(platform::FrameFormat::Indexed8, 640, 480, frame.data(), 640, true);
    std::thread game([&] {
        // The previous frame is never shown: this waits until the presenter stops serving.
        platform::PresenterSubmitFrame(platform::FrameFormat::Indexed8, 640, 480, frame.data(), 640, true);
    });
    // The thread may or may not have reached its submit by now; it has to return in both orders.
    platform::PresenterShutdown();
    game.join();
    // A submit after the shutdown must return as well, even when asked to wait.
    platform::PresenterSubmitFrame(platform::FrameFormat::Indexed8, 640, 480, frame.data(), 640, true);
    SUCCEED();
}

// Both submits pass false for waiting, but with a dump set the second must still hold back until
// the first frame has been shown.
TEST_F(PresenterTest, AFrameDumpKeepsEveryFrameHoweverLateTheWindowThreadServes) {
    testsupport::ScratchFolder folder;
    const std::string dump = folder.Path() + "/frames";
    setenv("PLAYER_FRAME_DUMP", dump.c_str(), 1);
    platform::PresenterInit(m_window);
    const std::vector<uint8_t> first = IndexedFrame(1), second = IndexedFrame(2);
    platform::PresenterSubmitFrame(platform::FrameFormat::Indexed8, 640, 480, first.data(), 640, false);
    // A busy machine: the window thread does not come round to the first frame for a long while.
    auto game = std::async(std::launch::async, [&] {
        platform::PresenterSubmitFrame(platform::FrameFormat::Indexed8, 640, 480, second.data(), 640, false);
    });
    // A timeout is the wanted outcome: nothing has been served, so the second submit must still be
    // blocked after a second.
    EXPECT_EQ(game.wait_for(std::chrono::seconds(1)), std::future_status::timeout)
        << "the second frame replaced the first before it was shown";
    while (game.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) platform::PresenterServe();
    // The second submit can return as soon as the first frame is taken, so one more serve makes
    // sure the second is shown and written.
    platform::PresenterServe();
    size_t dumped = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dump)) ++dumped;
    EXPECT_EQ(dumped, 2u);
}

// Taking the loss also clears it, so each cause reads true once and then false. Events are handed
// straight to the presenter, without SDL's queue.
TEST_F(PresenterTest, DeviceLossIsReportedOnce) {
    platform::PresenterInit(m_window);
    EXPECT_FALSE(platform::PresenterTakeDeviceLoss());
    SDL_Event reset{};
    reset.type = SDL_RENDER_DEVICE_RESET;
    platform::PresenterOnEvent(&reset);
    EXPECT_TRUE(platform::PresenterTakeDeviceLoss());
    EXPECT_FALSE(platform::PresenterTakeDeviceLoss());
    // Focus loss counts only in full screen.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    platform::PresenterOnEvent(&focus);
    EXPECT_FALSE(platform::PresenterTakeDeviceLoss());
    // The same focus event that was ignored in a window must count once full screen is on.
    platform::PresenterConfigure(true, false);
    platform::PresenterOnEvent(&focus);
    EXPECT_TRUE(platform::PresenterTakeDeviceLoss());
    platform::PresenterConfigure(false, false);
}

}  // namespace

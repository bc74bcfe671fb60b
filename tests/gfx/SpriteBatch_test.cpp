// Direct3D frame state: draw order of ordered and unordered sprite batches, nesting, pause and
// resume, the batch limit, the virtual back buffer and the present.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/SpriteBatch.h"
#include "platform/Clock.h"
#include "platform/Presenter.h"
#include "support/BlitSurfaces.h"

using testsupport::BlitDisplay;
using testsupport::FillPixels;
using testsupport::MakeSurface;
using testsupport::ReadPixel;
using testsupport::WritePixels;

namespace {

// The pacer of the present reads this clock: a second passes between two readings, so no frame waits.
class FastClock {
public:
    FastClock() {
        platform::SetClockForTest([this] { return m_now += 1000; });
    }
    ~FastClock() { platform::SetClockForTest({}); }

private:
    uint32_t m_now = 0;
};

constexpr uint32_t kGrey = 0xFF848484u;

// Four one-colour sheets; every blit covers two pixels, so pixel k + 1 tells which of blits k and
// k + 1 (in call order) was drawn last.
struct Sheets {
    DDSURFACEDATA sheet[4];
    DDSURFACEDATA dst;
    Sheets() {
        const uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
        for (int i = 0; i < 4; ++i) {
            MakeSurface(&sheet[i], 4, 1, 1);
            WritePixels(&sheet[i], 4, 1, std::vector<uint32_t>(4, colours[i]));
        }
        MakeSurface(&dst, 8, 1, 0);
        FillPixels(&dst, kGrey);
    }
    ~Sheets() {
        for (auto& s : sheet) DDReleaseSurface(&s);
        DDReleaseSurface(&dst);
    }
    void Blit(int call, int sheetIndex, int sx = 0) { DDBltFast(&dst, call, 0, 2, 1, &sheet[sheetIndex], sx, 0, 1); }
    // Letters of the sheets (A-D) or '.' for each destination pixel.
    std::string Row() {
        const uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
        std::string s;
        for (int x = 0; x < 8; ++x) {
            const uint32_t p = ReadPixel(&dst, x, 0);
            char c = '.';
            for (int i = 0; i < 4; ++i)
                if (p == colours[i]) c = static_cast<char>('A' + i);
            s += c;
        }
        return s;
    }
};

}  // namespace

TEST(SpriteBatch, OrderedBatchDrawsUndeclaredFirstThenEachDeclaredTextureInCallOrder) {
    BlitDisplay display(1, 32);
    ASSERT_TRUE(display.Started());
    Sheets s;
    // Textures A then B declared; blits B1, A1, B2, C1: drawn C1, A1, B1, B2.
    DDBeginSpriteBatch(1);
    DDAddBatchTexture(&s.sheet[0]);
    DDAddBatchTexture(&s.sheet[1]);
    s.Blit(0, 1);
    s.Blit(1, 0);
    s.Blit(2, 1);
    s.Blit(3, 2);
    EXPECT_EQ(s.Row(), "........");  // queued, not drawn
    DDFlushSpriteBatch();
    // Pixel 1: B1 after A1; pixel 2: B2 after A1; pixel 3: B2 after C1.
    EXPECT_EQ(s.Row(), "BBBBC...");
    EXPECT_EQ(DDSpriteBatchCount(), 0);
}

TEST(SpriteBatch, UnorderedBatchKeepsCallOrder) {
    BlitDisplay display(1, 32);
    ASSERT_TRUE(display.Started());
    Sheets s;
    DDBeginSpriteBatch(0);
    DDAddBatchTexture(&s.sheet[0]);  // declarations mean nothing here
    s.Blit(0, 1);
    s.Blit(1, 0);
    s.Blit(2, 1);
    s.Blit(3, 2);
    DDFlushSpriteBatch();
    EXPECT_EQ(s.Row(), "BABCC...");
}

TEST(SpriteBatch, PositionedTexturesOrderCellsOfOneSheet) {
    BlitDisplay display(1, 32);
    ASSERT_TRUE(display.Started());
    Sheets s;
    // Cell x = 2 of sheet A is declared first, the plain sheet A after it: the cell draws before the
    // rest of the sheet, and a later blit of the same cell borrows its key.
    DDBeginSpriteBatch(1);
    DDAddBatchTextureAt(&s.sheet[0], 2, 0);
    DDAddBatchTexture(&s.sheet[1]);
    s.Blit(0, 1);     // B: order 200000
    s.Blit(1, 0, 2);  // A cell 2: order 100000
    s.Blit(2, 0, 2);  // borrows the key of the blit before: drawn right after it
    s.Blit(3, 1);     // borrows B's key
    DDFlushSpriteBatch();
    // Drawn: A(1), A(2), B(0), B(3).
    EXPECT_EQ(s.Row(), "BBABB...");
}

TEST(SpriteBatch, NestingPauseAndTheBatchLimit) {
    BlitDisplay display(1, 32);
    ASSERT_TRUE(display.Started());
    {
        Sheets s;
        DDBeginSpriteBatch(0);
        s.Blit(0, 0);  // outer, queued
        DDBeginSpriteBatch(0);
        s.Blit(1, 1);  // inner
        DDFlushSpriteBatch();
        EXPECT_EQ(s.Row(), ".BB.....");
        DDPauseSpriteBatch();
        s.Blit(2, 2);  // drawn at once
        EXPECT_EQ(s.Row(), ".BCC....");
        DDResumeSpriteBatch();
        s.Blit(3, 3);
        DDFlushSpriteBatch();
        // The outer blits come last: A over B at pixel 1, D over C at pixel 3.
        EXPECT_EQ(s.Row(), "AACDD...");
    }
    DDFlushSpriteBatch();  // nothing open: nothing happens
    for (int i = 0; i < DD_MAX_SPRITE_BATCHES + 3; ++i) DDBeginSpriteBatch(1);
    EXPECT_EQ(DDSpriteBatchCount(), DD_MAX_SPRITE_BATCHES);
    const std::string log = display.ReportLog();
    const size_t first = log.find("DDBeginSpriteBatch");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find("DDBeginSpriteBatch", first + 1), std::string::npos);  // once, not per dropped batch
    DDFlushSpriteBatch();
    EXPECT_EQ(DDSpriteBatchCount(), DD_MAX_SPRITE_BATCHES - 1);
}

// A close in the middle of a frame: the scenes free their surfaces, then the display ends with
// batches still open. A later display must not draw their blits.
TEST(SpriteBatch, EndingTheDisplayDropsTheOpenBatches) {
    BlitDisplay display(1, 32);
    ASSERT_TRUE(display.Started());
    auto sheet = std::make_unique<DDSURFACEDATA>();
    ASSERT_TRUE(MakeSurface(sheet.get(), 2, 1, 0));
    FillPixels(sheet.get(), 0xFFFF0000u);
    DDBeginSpriteBatch(1);
    DDBltFast(&BackBuffer, 0, 0, 2, 1, sheet.get(), 0, 0, 0);
    DDBeginSpriteBatch(0);
    DDBltFast(&BackBuffer, 2, 0, 2, 1, sheet.get(), 0, 0, 0);
    ASSERT_EQ(DDSpriteBatchCount(), 2);
    DDReleaseSurface(sheet.get());
    sheet.reset();
    DDEnd();
    EXPECT_EQ(DDSpriteBatchCount(), 0);

    ASSERT_TRUE(DDInit(1, nullptr, 640, 480, 32, 0, 1, 1, 60, 0, SurfaceSlots, SurfaceTable, DD_SLOT_COUNT));
    FillPixels(&BackBuffer, kGrey);
    DDFlushSpriteBatch();
    DDFlushSpriteBatch();
    EXPECT_EQ(ReadPixel(&BackBuffer, 0, 0), kGrey);
    EXPECT_EQ(ReadPixel(&BackBuffer, 3, 0), kGrey);
}

TEST(SpriteBatch, NothingInDirectDrawMode) {
    FastClock clock;
    BlitDisplay display(0, 32);
    ASSERT_TRUE(display.Started());
    DDBeginSpriteBatch(1);
    EXPECT_EQ(DDSpriteBatchCount(), 0);
    EXPECT_EQ(DDPresent(60, 0, 0), 1);
}

TEST(FrameState, VirtualBackBufferIsFlushedOnceAndPresented) {
    FastClock clock;
    BlitDisplay display(1, 32);
    ASSERT_TRUE(display.Started());
    DDSURFACEDATA src;
    ASSERT_TRUE(MakeSurface(&src, 2, 1, 1));
    WritePixels(&src, 2, 1, {0xFFFF0000u, 0xFF00FF00u});
    FillPixels(&BackBuffer, kGrey);
    DDSetVirtualBackBuffer(1);
    EXPECT_EQ(lpDTCon->lpDefaultRenderTarget, &BackBuffer);
    FillPixels(&BackBuffer, 0xFF000000u);  // a lock of the back buffer reaches the virtual one
    DDBltFast(&BackBuffer, 0, 0, 2, 1, &src, 0, 0, 1);
    DDSURFACEDATA* sd = &BackBuffer;
    EXPECT_EQ(DDRedirectBackBuffer(&sd), 1);
    EXPECT_EQ(sd, &VirBackBuffer);
    EXPECT_EQ(BackBuffer.lpDT->lpSurface->Bits()[0], 0x84);  // the device back buffer is untouched

    platform::PresenterInit(nullptr);
    EXPECT_EQ(DDPresent(60, 0, 0), 1);
    EXPECT_EQ(lpDTCon->bInScene, 0);
    platform::PresenterServe();
    std::vector<uint32_t> frame;
    int w = 0, h = 0;
    ASSERT_TRUE(platform::PresenterLastFrame(frame, w, h));
    platform::PresenterShutdown();
    ASSERT_EQ(w, 640);
    EXPECT_EQ(frame[0], 0xFFFF0000u);
    EXPECT_EQ(frame[1], 0xFF00FF00u);
    EXPECT_EQ(frame[2], 0xFF000000u);

    // Switching off copies the virtual back buffer into the back buffer once more.
    uint32_t* virt = reinterpret_cast<uint32_t*>(VirBackBuffer.lpDT->lpSurface->Bits());
    virt[5] = 0xFF0000FFu;
    DDSetVirtualBackBuffer(0);
    EXPECT_EQ(lpDTCon->lpDefaultRenderTarget, &VirBackBuffer);
    EXPECT_EQ(ReadPixel(&BackBuffer, 5, 0), 0xFF0000FFu);
    virt[5] = 0xFFFFFFFFu;
    DDSetVirtualBackBuffer(0);
    EXPECT_EQ(ReadPixel(&BackBuffer, 5, 0), 0xFF0000FFu);
    DDReleaseSurface(&src);
}

TEST(FrameState, PresentOfALostDeviceFails) {
    FastClock clock;
    BlitDisplay display(1, 32);
    ASSERT_TRUE(display.Started());
    lpDevice->MarkLost();
    EXPECT_EQ(DDPresent(60, 0, 0), 0);
}

// Direct3D frame state: draw order of ordered and unordered sprite batches, nesting, pause and
// resume, the batch limit, the pixels a batch draws against the same blits drawn one by one, the
// virtual back buffer and the present.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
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

constexpr uint32_t kBatchGrey = 0xFF848484u;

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
        FillPixels(&dst, kBatchGrey);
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

namespace {

// One blit of a seeded mix, with the blend parameters set around it.
struct MixedBlit {
    int sheet;
    bool stretch;
    int dx, dy, dw, dh, sx, sy, sw, sh, flags;
    uint32_t diffuse;
    int colorOp, alphaOp;
};

constexpr int kSheetSize = 64;

// Overlapping blits of three sheets: unscaled and scaled, mirrored by negative source sizes, partly
// off every edge of the 640 x 480 target, through the transparent colour and not (a keyed sheet
// copied without it clears first), tinted, with colour and alpha operations.
std::vector<MixedBlit> MixOfBlits(unsigned seed, int count) {
    std::mt19937 rng(seed);
    auto pick = [&rng](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1)); };
    const int colorOps[] = {D3DTOP_MODULATE, D3DTOP_MODULATE, D3DTOP_ADD, D3DTOP_SUBTRACT, D3DTOP_SELECTARG2,
                            D3DTOP_MODULATE2X};
    const int alphaOps[] = {D3DTOP_SELECTARG1, D3DTOP_SELECTARG1, D3DTOP_MODULATE, D3DTOP_SELECTARG2};
    const uint32_t diffuses[] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0x80FFFFFFu, 0xFF8040C0u, 0x40202020u};
    std::vector<MixedBlit> blits;
    for (int i = 0; i < count; ++i) {
        MixedBlit b{};
        b.sheet = pick(0, 2);
        b.stretch = pick(0, 2) == 0;
        b.sw = pick(1, 40);
        b.sh = pick(1, 40);
        b.sx = pick(0, kSheetSize - b.sw);
        b.sy = pick(0, kSheetSize - b.sh);
        b.dw = b.stretch ? pick(1, 80) : b.sw;
        b.dh = b.stretch ? pick(1, 80) : b.sh;
        if (b.stretch && pick(0, 1)) {  // read leftwards from the right edge
            b.sx += b.sw;
            b.sw = -b.sw;
        }
        if (b.stretch && pick(0, 1)) {
            b.sy += b.sh;
            b.sh = -b.sh;
        }
        b.dx = pick(-50, 640 + 10);
        b.dy = pick(-50, 480 + 10);
        b.flags = pick(0, 3) == 0 ? 0 : DDBLT_FLAG_KEY;
        b.diffuse = diffuses[pick(0, 4)];
        b.colorOp = colorOps[pick(0, 5)];
        b.alphaOp = alphaOps[pick(0, 3)];
        blits.push_back(b);
    }
    return blits;
}

// The sheets: translucent texels of every alpha, a keyed sheet of holes and opaque texels, and
// one of opaque texels.
struct MixSheets {
    DDSURFACEDATA sheet[3];
    bool ok = true;
    MixSheets() {
        std::mt19937 rng(7);
        for (int i = 0; i < 3; ++i) {
            ok = ok && MakeSurface(&sheet[i], kSheetSize, kSheetSize, i == 1 ? 1 : 0);
            std::vector<uint32_t> pixels(kSheetSize * kSheetSize);
            for (uint32_t& p : pixels) {
                const uint32_t rgb = rng() & 0xFFFFFFu;
                const uint32_t alpha = i == 0 ? rng() & 255u : i == 1 ? ((rng() & 3u) ? 255u : 0u) : 255u;
                p = alpha << 24 | rgb;
            }
            WritePixels(&sheet[i], kSheetSize, kSheetSize, pixels);
        }
    }
    ~MixSheets() {
        for (auto& s : sheet) DDReleaseSurface(&s);
    }
};

// The back buffer's stored bytes, read in one lock.
std::vector<uint8_t> BackBufferBytes() {
    cSurfaceLock lock(&BackBuffer, g_nDDBpp);
    if (!lock.IsLocked()) return {};
    const size_t rowBytes = static_cast<size_t>(BackBuffer.nWidth) * lock.BytesPerPixel();
    std::vector<uint8_t> bytes(rowBytes * BackBuffer.nHeight);
    for (int y = 0; y < BackBuffer.nHeight; ++y) std::memcpy(&bytes[y * rowBytes], lock.Row<uint8_t>(y), rowBytes);
    return bytes;
}

// A backdrop of varied colours and alphas, so that every blend reads something different.
void PaintBackdrop() {
    std::vector<uint32_t> pixels(static_cast<size_t>(640) * 480);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x)
            pixels[static_cast<size_t>(y) * 640 + x] = static_cast<uint32_t>((x * 7 + y * 3) & 255) << 24 | (x * 40503u + y * 9973u) % 0xFFFFFFu;
    }
    WritePixels(&BackBuffer, 640, 480, pixels);
}

void DrawBlits(MixSheets& sheets, const std::vector<MixedBlit>& blits, const std::vector<size_t>& order) {
    for (size_t i : order) {
        const MixedBlit& b = blits[i];
        DDSetDiffuse(b.diffuse);
        DDSetColorOp(b.colorOp);
        DDSetAlphaOp(b.alphaOp);
        if (b.stretch)
            DDBlt(&BackBuffer, b.dx, b.dy, b.dw, b.dh, &sheets.sheet[b.sheet], b.sx, b.sy, b.sw, b.sh, b.flags);
        else
            DDBltFast(&BackBuffer, b.dx, b.dy, b.dw, b.dh, &sheets.sheet[b.sheet], b.sx, b.sy, b.flags);
    }
    DDResetDiffuse();
    DDResetColorOp();
    DDResetAlphaOp();
}

}  // namespace

// A batch draws exactly what its blits draw one by one in its order: call order for an unordered
// batch, and for an ordered batch without declared textures each sheet's blits together, sheets
// in the order of their first blit. A second frame queues into the memory the first one left.
TEST(SpriteBatch, DrawsTheSamePixelsAsTheBlitsOneByOne) {
    struct Case {
        int direct3D, bpp, windowMode, virtualBackBuffer;
    };
    const Case kCases[] = {
        {1, 32, 1, 0}, {1, 32, 1, 1}, {1, 16, 1, 0}, {1, 16, 1, 1}, {1, 16, 0, 0}, {0, 32, 1, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE("Direct3D " + std::to_string(c.direct3D) + ", " + std::to_string(c.bpp) + " bits, window " +
                     std::to_string(c.windowMode) + ", virtual back buffer " + std::to_string(c.virtualBackBuffer));
        BlitDisplay display(c.direct3D, c.bpp, c.windowMode);
        ASSERT_TRUE(display.Started());
        MixSheets sheets;
        ASSERT_TRUE(sheets.ok);
        if (c.virtualBackBuffer) DDSetVirtualBackBuffer(1);
        const std::vector<MixedBlit> blits = MixOfBlits(28u + c.bpp + c.windowMode, 600);
        std::vector<size_t> callOrder(blits.size()), sheetOrder;
        for (size_t i = 0; i < blits.size(); ++i) callOrder[i] = i;
        std::vector<int> firstSeen;
        for (const MixedBlit& b : blits) {
            if (std::find(firstSeen.begin(), firstSeen.end(), b.sheet) == firstSeen.end()) firstSeen.push_back(b.sheet);
        }
        for (int sheet : firstSeen) {
            for (size_t i = 0; i < blits.size(); ++i) {
                if (blits[i].sheet == sheet) sheetOrder.push_back(i);
            }
        }

        PaintBackdrop();
        const std::vector<uint8_t> backdrop = BackBufferBytes();
        DrawBlits(sheets, blits, callOrder);
        const std::vector<uint8_t> oneByOne = BackBufferBytes();
        ASSERT_FALSE(oneByOne.empty());
        EXPECT_NE(oneByOne, backdrop);
        for (int frame = 0; frame < 2; ++frame) {
            PaintBackdrop();
            DDBeginSpriteBatch(0);
            DrawBlits(sheets, blits, callOrder);
            DDFlushSpriteBatch();
            EXPECT_TRUE(BackBufferBytes() == oneByOne) << "unordered batch, frame " << frame;
        }

        PaintBackdrop();
        DrawBlits(sheets, blits, sheetOrder);
        const std::vector<uint8_t> bySheet = BackBufferBytes();
        EXPECT_NE(bySheet, oneByOne);  // the overlaps make the order visible
        PaintBackdrop();
        DDBeginSpriteBatch(1);
        DrawBlits(sheets, blits, callOrder);
        DDFlushSpriteBatch();
        // DirectDraw has no batches: every blit draws at once.
        EXPECT_TRUE(BackBufferBytes() == (c.direct3D ? bySheet : oneByOne)) << "ordered batch";
        if (c.virtualBackBuffer) DDSetVirtualBackBuffer(0);
    }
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
    FillPixels(&BackBuffer, kBatchGrey);
    DDFlushSpriteBatch();
    DDFlushSpriteBatch();
    EXPECT_EQ(ReadPixel(&BackBuffer, 0, 0), kBatchGrey);
    EXPECT_EQ(ReadPixel(&BackBuffer, 3, 0), kBatchGrey);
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
    FillPixels(&BackBuffer, kBatchGrey);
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

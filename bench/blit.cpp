// Blits, sprite batches and the present on a full 640×480 screen, for each back-end and depth.
// Every figure carries x_memcpy: its time per iteration over the time of a memcpy of one frame of
// the same depth, measured in the same run, so it reads as a ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "base/Timing.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Palette.h"
#include "gfx/SpriteBatch.h"
#include "platform/Presenter.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kSprites = 2000, kCell = 32;

// Seconds on a nanosecond clock (<chrono> does not build with the Shift-JIS execution charset).
double Now() {
    std::timespec ts{};
    std::timespec_get(&ts, TIME_UTC);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

// Frames for the memcpy references: one of the benchmark's depth, one of 640×480×4.
struct Reference {
    std::vector<uint8_t> a, b, a32, b32;
    explicit Reference(int bytesPerPixel)
        : a(static_cast<size_t>(kWidth) * kHeight * bytesPerPixel, 1), b(a.size(), 2),
          a32(static_cast<size_t>(kWidth) * kHeight * 4, 1), b32(a32.size(), 2) {}
    static double Copy(std::vector<uint8_t>& dst, const std::vector<uint8_t>& src) {
        const double t0 = Now();
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
        return Now() - t0;
    }
};

double Median(std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// The display for one benchmark; the pacer is off so the present never waits.
class Display {
public:
    Display(int direct3d, int bpp) {
        m_ok = DDInit(direct3d, nullptr, kWidth, kHeight, bpp, 0, 1, 1, 60, 0, SurfaceSlots, SurfaceTable,
                      DD_SLOT_COUNT);
        g_bDirect3DPacing = false;
        g_dwDDColorKey = 7;
    }
    ~Display() {
        for (auto& sd : m_surfaces) DDReleaseSurface(sd.get());
        DDEnd();
        for (DDSURFACEDATA* sd : {&BackBuffer, &VirBackBuffer, &WorkSD, &PrimarySD, &ScreenCopySD}) InitSurfaceData(sd);
    }
    bool Ok() const { return m_ok; }
    int BytesPerPixel() const { return lpDTCon ? (g_nDDBpp == 16 ? 2 : 4) : g_nDDBytesPerPixel; }

    // A keyed picture: a quarter of its pixels transparent, the rest opaque colours.
    DDSURFACEDATA* Picture(int width, int height) {
        m_surfaces.push_back(std::make_unique<DDSURFACEDATA>());
        DDSURFACEDATA* sd = m_surfaces.back().get();
        DDCreateSurface(sd, width, height, 1, DDMEMORY_VIDEO, DTMEMORYTYPE_VIDEO_RT, 0, 0);
        cSurfaceLock lock(sd, g_nDDBpp);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const bool clear = ((x / 4) + (y / 4)) % 4 == 0;
                const uint32_t argb = clear ? 0u : 0xFF000000u | (x * 2654435761u + y * 40503u) >> 8;
                uint8_t* p = lock.Row<uint8_t>(y) + static_cast<size_t>(x) * lock.BytesPerPixel();
                uint32_t v = argb;
                if (!lpDTCon) v = clear ? 7u : ((argb & 0xFFFFFF) | 8u) & (lock.BytesPerPixel() == 1 ? 0xF8u : 0xFFFFFFu);
                else if (lock.BytesPerPixel() == 2) v = clear ? 0u : (0x8000u | (argb & 0x7FFFu));
                std::memcpy(p, &v, lock.BytesPerPixel());
            }
        }
        return sd;
    }

private:
    bool m_ok;
    std::vector<std::unique_ptr<DDSURFACEDATA>> m_surfaces;
};

// Runs body per iteration, each followed (untimed) by the two memcpys, so the machine's load at
// the moment weighs on both alike; the ratios are of the medians. x_memcpy: over a memcpy of the
// same bytes; x_frame32: over a memcpy of one 640×480×4 frame.
template <typename Prepare, typename Body>
void MeasureAfter(benchmark::State& state, int bytesPerPixel, Prepare prepare, Body body) {
    Reference ref(bytesPerPixel);
    std::vector<double> times, same, frame32;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        const double t0 = Now();
        body();
        times.push_back(Now() - t0);
        state.PauseTiming();
        same.push_back(Reference::Copy(ref.b, ref.a));
        frame32.push_back(Reference::Copy(ref.b32, ref.a32));
        state.ResumeTiming();
    }
    if (times.empty()) return;
    const double t = Median(times);
    state.counters["x_memcpy"] = t / Median(same);
    state.counters["x_frame32"] = t / Median(frame32);
    state.counters["median_us"] = t * 1e6;
}

template <typename Body>
void Measure(benchmark::State& state, int bytesPerPixel, Body body) {
    MeasureAfter(state, bytesPerPixel, [] {}, body);
}

// range(0): 1 Direct3D, 0 DirectDraw; range(1): depth.
void BM_KeyedBlit(benchmark::State& state) {
    Display d(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!d.Ok()) return state.SkipWithError("no display");
    DDSURFACEDATA* pic = d.Picture(kWidth, kHeight);
    Measure(state, d.BytesPerPixel(), [&] { DDBltFast(&BackBuffer, 0, 0, kWidth, kHeight, pic, 0, 0, 1); });
}

void BM_AlphaModulatedBlit(benchmark::State& state) {
    Display d(1, static_cast<int>(state.range(1)));
    if (!d.Ok()) return state.SkipWithError("no display");
    DDSURFACEDATA* pic = d.Picture(kWidth, kHeight);
    Measure(state, d.BytesPerPixel(), [&] {
        DDSetAlphaOp(D3DTOP_MODULATE);
        DDSetDiffuse(0x80FFFFFFu);
        DDBltFast(&BackBuffer, 0, 0, kWidth, kHeight, pic, 0, 0, 1);
        DDResetDiffuse();
        DDResetAlphaOp();
    });
}

void BM_Stretch2x(benchmark::State& state) {
    Display d(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!d.Ok()) return state.SkipWithError("no display");
    DDSURFACEDATA* pic = d.Picture(kWidth / 2, kHeight / 2);
    Measure(state, d.BytesPerPixel(),
            [&] { DDBlt(&BackBuffer, 0, 0, kWidth, kHeight, pic, 0, 0, kWidth / 2, kHeight / 2, 1); });
}

void BM_MirroredBlit(benchmark::State& state) {
    Display d(1, static_cast<int>(state.range(1)));
    if (!d.Ok()) return state.SkipWithError("no display");
    DDSURFACEDATA* pic = d.Picture(kWidth, kHeight);
    Measure(state, d.BytesPerPixel(),
            [&] { DDBlt(&BackBuffer, 0, 0, kWidth, kHeight, pic, kWidth, 0, -kWidth, kHeight, 1); });
}

// 2,000 32×32 cells of two sheets at fixed random places: an ordered batch in Direct3D, plain
// keyed blits in DirectDraw.
void BM_SpriteFrame(benchmark::State& state) {
    const bool direct3d = state.range(0) != 0;
    Display d(direct3d ? 1 : 0, static_cast<int>(state.range(1)));
    if (!d.Ok()) return state.SkipWithError("no display");
    DDSURFACEDATA* sheets[2] = {d.Picture(256, 256), d.Picture(256, 256)};
    struct Sprite {
        int sheet, x, y, sx, sy;
    };
    std::mt19937 rng(12345);
    std::vector<Sprite> sprites;
    for (int i = 0; i < kSprites; ++i) {
        sprites.push_back({static_cast<int>(rng() % 2), static_cast<int>(rng() % (kWidth + kCell)) - kCell,
                           static_cast<int>(rng() % (kHeight + kCell)) - kCell, static_cast<int>(rng() % 8) * kCell,
                           static_cast<int>(rng() % 8) * kCell});
    }
    Measure(state, d.BytesPerPixel(), [&] {
        DDBeginSpriteBatch(1);
        DDAddBatchTexture(sheets[0]);
        DDAddBatchTexture(sheets[1]);
        for (const Sprite& s : sprites) DDBltFast(&BackBuffer, s.x, s.y, kCell, kCell, sheets[s.sheet], s.sx, s.sy, 1);
        DDFlushSpriteBatch();
    });
}

// The game side's present: the finished frame handed to the presenter's mailbox.
void BM_PresentHandOver(benchmark::State& state) {
    Display d(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!d.Ok()) return state.SkipWithError("no display");
    platform::PresenterInit(nullptr);
    Measure(state, d.BytesPerPixel(), [&] {
        if (lpDTCon) DDPresent(60, 0, 0);
        else DDSubmitFrame(false);
    });
    platform::PresenterShutdown();
}

// The window thread's side: the newest frame converted for the screen (no window: nothing drawn).
void BM_PresentConversion(benchmark::State& state) {
    Display d(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!d.Ok()) return state.SkipWithError("no display");
    platform::PresenterInit(nullptr);
    MeasureAfter(
        state, d.BytesPerPixel(),
        [] {
            if (lpDTCon) DDPresent(60, 0, 0);
            else DDSubmitFrame(false);
        },
        [] { platform::PresenterServe(); });
    platform::PresenterShutdown();
}

void BM_Memcpy(benchmark::State& state) {
    const size_t n = static_cast<size_t>(kWidth) * kHeight * state.range(0);
    std::vector<uint8_t> a(n, 1), b(n, 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), n);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

void Direct3DDepths(benchmark::internal::Benchmark* b) {
    b->ArgNames({"d3d", "bpp"});
    for (int bpp : {32, 16}) b->Args({1, bpp});
}

void AllDepths(benchmark::internal::Benchmark* b) {
    Direct3DDepths(b);
    for (int bpp : {32, 24, 16, 8}) b->Args({0, bpp});
}

}  // namespace

BENCHMARK(BM_Memcpy)->ArgName("bytes_per_pixel")->Arg(4)->Arg(3)->Arg(2)->Arg(1);
BENCHMARK(BM_KeyedBlit)->Apply(AllDepths)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlphaModulatedBlit)->Apply(Direct3DDepths)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stretch2x)->Apply(AllDepths)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MirroredBlit)->Apply(Direct3DDepths)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpriteFrame)->Apply(AllDepths)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentHandOver)->Apply(AllDepths)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentConversion)->Apply(AllDepths)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

// Every pixel effect over a whole 640×480 screen at 32 bits, beside a memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "ScreenCopy.h"
#include "gfx/Display.h"
#include "gfx/Effects.h"
#include "gfx/Palette.h"

namespace {

using bench::MemcpyNanos;
using bench::NowNanos;

// Times each effect through one shared path: a benchmark picks a back-end and surface kind and
// hands Run a call to repeat. Run builds a Screen, which starts the display and makes a filled
// source and a destination, then relates the time per call to a memcpy of one screen. The display
// is global state, so only one Screen may exist at a time. The plain memcpy benchmark needs no
// display.
constexpr int kW = 640, kH = 480;
constexpr size_t kBytes = static_cast<size_t>(kW) * kH * 4;

// The display of one back-end at 32 bits with a picture and a screen, for one benchmark.
class Screen {
public:
    Screen(int direct3D, bool renderTargets) {
        // The display must be up before surfaces are created on it; the && below skips creation
        // when the start failed.
        m_ok = DDInit(direct3D, nullptr, kW, kH, 32, 0, 1, 1, 60, 0, SurfaceSlots, SurfaceTable, DD_SLOT_COUNT);
        const int d3dMemory = renderTargets ? DTMEMORYTYPE_VIDEO_RT : DTMEMORYTYPE_SYSTEM;
        m_ok = m_ok && DDCreateSurface(&src, kW, kH, 1, DDMEMORY_SYSTEM, d3dMemory, 0, 0) &&
               DDCreateSurface(&dst, kW, kH, 0, DDMEMORY_SYSTEM, d3dMemory, 0, 0);
        if (!m_ok) return;
        // Written pixels have a top byte of 0xFF, so as whole 32-bit values none equals either
        // key.
        g_dwDDColorKey = direct3D ? 0 : 0x00FF00FFu;
        cSurfaceLock lock(&src, 32);
        uint32_t state = 1;
        for (int y = 0; y < kH; ++y) {
            uint32_t* row = lock.Row<uint32_t>(y);
            for (int x = 0; x < kW; ++x) {
                // A linear congruential step from a fixed seed, so every run sees the same
                // picture. The low bits of such a generator repeat quickly, hence the shift by 8:
                // the first state is 0x41C67EA6 and the first pixel 0xFF41C67E.
                state = state * 1103515245u + 12345u;
                row[x] = 0xFF000000u | (state >> 8);
            }
        }
    }
    ~Screen() {
        // Surfaces go before the display they were created on. This also runs after a failed
        // start, when src and dst may still be as initialised.
        DDReleaseSurface(&src);
        DDReleaseSurface(&dst);
        DDEnd();
    }
    bool Ok() const { return m_ok; }
    DDSURFACEDATA src{}, dst{};

private:
    bool m_ok = false;
};

// Besides the time, x_memcpy: how many memcpy calls of the same bytes one call of the effect costs.
void Run(benchmark::State& state, int direct3D, bool renderTargets, const std::function<void(Screen&)>& effect) {
    Screen screen(direct3D, renderTargets);
    if (!screen.Ok()) {
        state.SkipWithError("display did not start");
        return;
    }
    // Taken before the clock starts, because the first call in the program times 300 copies and
    // would otherwise count towards the effect.
    const double memcpyNanos = MemcpyNanos();
    const double t0 = NowNanos();
    for (auto _ : state) effect(screen);
    const double nanos = NowNanos() - t0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
    // Time per call over the fastest memcpy: 600,000 ns a call against 100,000 ns gives 6. The
    // test avoids dividing by zero iterations.
    if (state.iterations() > 0) state.counters["x_memcpy"] = nanos / static_cast<double>(state.iterations()) / memcpyNanos;
}

// An average over all iterations, so it can read slower than the fastest copy that x_memcpy
// divides by.
void BM_Memcpy(benchmark::State& state) {
    std::vector<uint8_t> a(kBytes, 1), b(kBytes, 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), kBytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_Memcpy);

// range(0): 0 DirectDraw, 1 Direct3D in software (system-memory surfaces), 2 Direct3D quad (render targets).
void Args(benchmark::internal::Benchmark* b, bool quad) {
    // Effects measured without render targets list their arguments themselves instead of calling
    // this.
    b->Arg(0)->Arg(1);
    if (quad) b->Arg(2);
}

void BM_BlendBlt50(benchmark::State& state) {
    const int m = static_cast<int>(state.range(0));
    // Modes 1 and 2 both start Direct3D; only 2 asks for render targets.
    Run(state, m != 0, m == 2, [](Screen& s) { DDBlendBlt50(&s.dst, 0, 0, kW, kH, &s.src, 0, 0, 1, BlendTable); });
}
BENCHMARK(BM_BlendBlt50)->Apply([](benchmark::internal::Benchmark* b) { Args(b, true); });

void BM_TintBlt(benchmark::State& state) {
    const int m = static_cast<int>(state.range(0));
    // Set before Run, since the table goes to every DDTintBlt call, along with the number 3.
    PaletteBackup[3] = {200, 100, 50, 0};
    Run(state, m != 0, m == 2, [](Screen& s) {
        DDTintBlt(&s.dst, 0, 0, kW, kH, &s.src, 0, 0, 1, PaletteBackup, BlendTable, 3, 2, nullptr);
    });
}
BENCHMARK(BM_TintBlt)->Apply([](benchmark::internal::Benchmark* b) { Args(b, true); });

void BM_ChangeColor(benchmark::State& state) {
    // Fixed to Direct3D with render targets, so it takes no argument. It is given dst alone, and
    // nothing resets dst between iterations.
    Run(state, 1, true, [](Screen& s) { DDChangeColor(&s.dst, 0, 0, kW, kH, 128, 255, 128, 64); });
}
BENCHMARK(BM_ChangeColor);

void BM_BlurBlt(benchmark::State& state) {
    const int m = static_cast<int>(state.range(0));
    const int half = static_cast<int>(state.range(1));
    // The mode goes straight in as the back-end, so only 0 and 1 fit here; mode 2 would need the
    // split used for the blend.
    Run(state, m, false, [half](Screen& s) { DDBlurBlt(&s.dst, 0, 0, kW, kH, half, half, &s.src, 0, 0, 1, nullptr); });
}
// Sizes 2 and 16 on each back-end show how the cost grows with the size.
BENCHMARK(BM_BlurBlt)->Args({0, 2})->Args({0, 16})->Args({1, 2})->Args({1, 16});

void BM_MosaicBlt(benchmark::State& state) {
    const int m = static_cast<int>(state.range(0));
    Run(state, m, false, [](Screen& s) { DDMosaicBlt(&s.dst, 0, 0, kW, kH, 8, &s.src, 0, 0, 1, nullptr); });
}
BENCHMARK(BM_MosaicBlt)->Arg(0)->Arg(1);

void BM_MosaicAvgBlt(benchmark::State& state) {
    const int m = static_cast<int>(state.range(0));
    // The same 8 as in the mosaic above, so the two figures can be compared.
    Run(state, m, false, [](Screen& s) { DDMosaicAvgBlt(&s.dst, 0, 0, kW, kH, 8, &s.src, 0, 0, 1, nullptr); });
}
BENCHMARK(BM_MosaicAvgBlt)->Arg(0)->Arg(1);

void BM_CircleBlt(benchmark::State& state) {
    const int m = static_cast<int>(state.range(0));
    // 320, 240 is the middle of the screen written out, here and in the lens and rotate calls; a
    // change of kW or kH must be carried over by hand.
    Run(state, m, false, [](Screen& s) { DDCircleBlt(&s.dst, 320, 240, 320, 240, 240, 1, &s.src, 320, 240, 1); });
}
BENCHMARK(BM_CircleBlt)->Arg(0)->Arg(1);

void BM_LensBlt(benchmark::State& state) {
    const int m = static_cast<int>(state.range(0));
    Run(state, m, false, [](Screen& s) { DDLensBlt(&s.dst, 320, 240, 240, 120, &s.src, 320, 240, 1, 1, nullptr); });
}
BENCHMARK(BM_LensBlt)->Arg(0)->Arg(1);

void BM_RotateBlt(benchmark::State& state) {
    const int m = static_cast<int>(state.range(0));
    Run(state, m != 0, m == 2,
        [](Screen& s) { DDRotateBlt(&s.dst, 320, 240, kW, kH, 320, 240, 30, &s.src, 0, 0, 1); });
}
BENCHMARK(BM_RotateBlt)->Apply([](benchmark::internal::Benchmark* b) { Args(b, true); });

}  // namespace

BENCHMARK_MAIN();

// Per-pixel paths of the display layer: texture row stores and the presenter's frame conversion.
#include <benchmark/benchmark.h>

#include <vector>

#include "gfx/PixelConvert.h"
#include "platform/Presenter.h"

namespace {

// Times a row store, a row colour key and the presenter on plain memory buffers. Each benchmark
// prepares its input before the timed loop and counts pixels as items, so the rates read as pixels
// a second. The presenter is started once, and each pass then submits a frame and serves it, so
// its figure covers both halves.
void BM_StoreArgbRow(benchmark::State& state) {
    const D3DFORMAT format = static_cast<D3DFORMAT>(state.range(0));
    std::vector<uint32_t> src(640);
    for (size_t i = 0; i < src.size(); ++i) src[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u);
    std::vector<uint8_t> dst(640 * 4);
    for (auto _ : state) {
        StoreArgbRow(src.data(), dst.data(), 640, format);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * 640);
}
BENCHMARK(BM_StoreArgbRow)->Arg(D3DFMT_A8R8G8B8)->Arg(D3DFMT_A1R5G5B5)->Arg(D3DFMT_R5G6B5);

void BM_KeyArgbRow(benchmark::State& state) {
    std::vector<uint32_t> src(640, 0xFFFF00FFu), dst(640);
    // Pixels 0, 3 and so on to 639 get another colour: 214 differ from the key and 426 equal it,
    // mixed so that neither case comes in long runs.
    for (size_t i = 0; i < src.size(); i += 3) src[i] = 0xFF102030u;
    for (auto _ : state) {
        KeyArgbRow(src.data(), dst.data(), 640, 0xFFFF00FFu);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * 640);
}
BENCHMARK(BM_KeyArgbRow);

// One 640×480 frame handed over and converted (no window: nothing is drawn).
void BM_PresentFrame(benchmark::State& state) {
    const auto format = static_cast<platform::FrameFormat>(state.range(0));
    // Bytes a pixel, which also set the pitch. Rgb565 takes the last case, 2: rows of 1,280 bytes,
    // a frame of 614,400.
    const int bytes = format == platform::FrameFormat::Indexed8 ? 1 : format == platform::FrameFormat::Xrgb8888 ? 4 : 2;
    std::vector<uint8_t> frame(640 * 480 * bytes, 0x5A);
    platform::PresenterInit(nullptr);
    for (auto _ : state) {
        platform::PresenterSubmitFrame(format, 640, 480, frame.data(), 640 * bytes, false);
        platform::PresenterServe();
    }
    platform::PresenterShutdown();
    state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_PresentFrame)
    ->Arg(static_cast<int>(platform::FrameFormat::Indexed8))
    ->Arg(static_cast<int>(platform::FrameFormat::Rgb565))
    ->Arg(static_cast<int>(platform::FrameFormat::Xrgb8888));

}  // namespace

BENCHMARK_MAIN();

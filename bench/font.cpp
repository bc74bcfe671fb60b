// A full 640×480 screen of 16-dot text (30 lines of 40 cells, half- and full-width mixed) through
// font 1, with and without the glyph caches, on both back-ends, beside a memcpy of one frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/Display.h"
#include "gfx/Font.h"
#include "gfx/Palette.h"

namespace {

// Times drawing a screenful of mixed text, with the display and the font set up outside the timed
// loop. ScreenLines makes the same strings for every run, so the four combinations of back-end and
// cache draw identical text. The 30 lines stand 16 dots apart and fill the 480 rows exactly. The
// frame memcpy is a separate benchmark to read the times against.
constexpr int kLines = 30;

std::vector<std::string> ScreenLines() {
    const char* words[] = {"HP 120/300 ", "あいうえお", "カタカナ漢字", "Score 0123 ", "「ステージ」", "ｱｲｳｴｵ "};
    std::vector<std::string> lines;
    for (int l = 0; l < kLines; ++l) {
        std::string line;
        int cells = 0;
        for (int w = l; cells < 40; ++w) {
            for (const char* p = words[w % 6]; *p && cells < 40;) {
                // Shift-JIS lead bytes, 0x81 to 0x9F and from 0xE0, start a two-byte character;
                // half-width katakana lie between and take one. The casts matter where char is
                // signed. Copying whole characters keeps the cut at 40 from splitting a pair.
                const int n = (static_cast<unsigned char>(*p) >= 0x81 && static_cast<unsigned char>(*p) <= 0x9F) ||
                                      static_cast<unsigned char>(*p) >= 0xE0
                                  ? 2
                                  : 1;
                line.append(p, n);
                p += n;
                ++cells;
            }
        }
        lines.push_back(line);
    }
    return lines;
}

void BM_MemcpyFrame(benchmark::State& state) {
    std::vector<uint8_t> src(640 * 480 * 4, 0x5A), dst(640 * 480 * 4);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(src.size()));
}
BENCHMARK(BM_MemcpyFrame);

// Args: Direct3D (1) or DirectDraw (0), glyph caches on (1) or off (0).
void BM_TextScreen(benchmark::State& state) {
    const int direct3D = static_cast<int>(state.range(0));
    const int cache = static_cast<int>(state.range(1));
    if (!DDInit(direct3D, nullptr, 640, 480, 32, 0, 1, 1, 60, 0, nullptr, nullptr, 0)) {
        state.SkipWithError("no display");
        return;
    }
    if (direct3D) DDSetTransmitRGB(0, 0, 0);
    PaletteEntries[241] = {255, 255, 255, 0};
    // Must come before FontTable[1] is read below.
    BuildFontTable();
    {
        // The inner block ends the font's life before DDEnd shuts the display down.
        cFont font;
        const FONTTABLE& t = FontTable[1];
        font.Create(t.szFace, t.nWidth, t.nHeight, t.nPitch, t.nLinePitch, t.nPalNum, 0, nullptr, 1, 240, nullptr, cache);
        const std::vector<std::string> lines = ScreenLines();
        for (auto _ : state) {
            // Nothing clears the back buffer, so each pass draws over the one before; the last
            // line starts at row 464.
            for (int l = 0; l < kLines; ++l) font.DrawText(&BackBuffer, 0, l * 16, lines[l].c_str(), 1);
        }
        font.Release();
    }
    DDEnd();
}
BENCHMARK(BM_TextScreen)
    ->ArgNames({"d3d", "cache"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// One drawn frame of each screen-effect kind over the whole 640×480 play screen at 32 bits, on both
// back-ends: the copy of the screen, the fill behind and the transformed redraw.
#include <benchmark/benchmark.h>

#include <memory>

#include "gfx/Display.h"
#include "gfx/Fill.h"
#include "gfx/SpriteBatch.h"
#include "records/Database.h"
#include "records/RuntimeTables.h"
#include "scenes/ScenePlay.h"
#include "scenes/ScreenEffect.h"

namespace {

struct KindCase {
    int kind, p1, p2, p3, p4;
};
// Start and end alike, so that every frame transforms by the same amount.
constexpr KindCase kKinds[] = {
    {1, 100, 50, 100, 50}, {2, 4, 4, 0, 0},  {4, 20, 20, 15, 0},   {6, 30, 30, 4, 8},  {9, 30, 30, 0, 0},
    {10, 200, 200, 8, 0},  {11, 1280, 1280, 0, 0}, {11, 320, 320, 0, 0}, {12, 800, 800, 0, 0}, {13, 8, 8, 0, 0},
};

void RunKind(benchmark::State& state, int direct3D) {
    const KindCase& k = kKinds[state.range(0)];
    if (!DDInit(direct3D, nullptr, 640, 480, 32, 0, 1, 1, 60, 0, SurfaceSlots, SurfaceTable, DD_SLOT_COUNT)) {
        state.SkipWithError("display did not start");
        return;
    }
    cDbScrEffect none, effect;
    none.m_nKind = 0;
    effect.m_nKind = k.kind;
    effect.m_nParam[0] = 10;
    effect.m_nParam[1] = k.p1;
    effect.m_nParam[2] = k.p2;
    effect.m_nParam[3] = k.p3;
    effect.m_nParam[4] = k.p4;
    g_Database.m_vScrEffect = {none, effect};
    g_Database.m_vScrEffectRev = g_Database.m_vScrEffect;
    BuildScrEffectTable(ScrEffectTable, ScrEffectTableRev);
    {
        auto play = std::make_unique<cScenePlay>();
        g_pScenePlay = play.get();
        StartScreenEffect(1, 0, 1);
        DDSetVirtualBackBuffer(1);
        DDFillRect(&BackBuffer, 0, 0, 640, 480, 40);
        // Paused, the effect stays at its amount.
        for (auto _ : state) RunScreenEffect(1);
        StartScreenEffect(0, 0, 0);
        g_pScenePlay = nullptr;
    }
    DDEnd();
}

void BM_ScreenEffectD3D(benchmark::State& state) { RunKind(state, 1); }
void BM_ScreenEffectDD(benchmark::State& state) { RunKind(state, 0); }
BENCHMARK(BM_ScreenEffectD3D)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScreenEffectDD)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

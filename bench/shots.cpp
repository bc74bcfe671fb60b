// Thousands of shots: the play frame of a flat stage where a boss keeps thousands of shots alive
// among 200 characters of every side, as a whole and in its parts (the shot sub-steps, hit
// processing, the draw of the shots into memory), at collision levels 1 and 10; and the firing and
// removal of N shots of one owner, whose cost per shot must not grow with N.
//
// Every figure gives its milliseconds beside the 16.7 ms of a frame at 60 frames a second, and
// x_memcpy: its time over the fastest memcpy of one 640x480x4 frame in the same run.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "ScreenCopy.h"
#include "actors/CmdExec.h"
#include "actors/CmdRun.h"
#include "actors/Formation.h"
#include "actors/Hero.h"
#include "actors/StageChara.h"
#include "base/Log.h"
#include "gfx/Blit.h"
#include "gfx/Display.h"
#include "gfx/Fill.h"
#include "gfx/SpriteBatch.h"
#include "records/CmdRecord.h"
#include "records/StageData.h"
#include "scenes/ScenePlay.h"
#include "sysdata/SystemData.h"

namespace {

using bench::MemcpyNanos;
using bench::NowNanos;

constexpr int kW = 640, kH = 480;
constexpr double kBudgetMs = 1000.0 / 60;
constexpr int kCols = 200, kRows = 60;          // the stage in cells
constexpr int kCharas = 200;
constexpr int kSlotShot = 20;
// The homing shots home for 4 half blocks at 2 dots a frame (32 frames), the longest start of any
// shot here, and short so that every run's warm-up stays cheap.
constexpr int kHomingEnd = 4;       // half blocks
constexpr int kHomingSpeed = 20;    // tenths of a dot a frame
constexpr int kWarmUpFrames = kHomingEnd * 16 * 10 / kHomingSpeed;

// The parts are timed in the thread's own processor time, so that other programs on the machine
// taking the processor away do not count; the memcpy is the fastest of many and needs no such care.
double ThreadNanos() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

void Figures(benchmark::State& state, double nanos) {
    if (state.iterations() == 0) return;
    const double per = nanos / static_cast<double>(state.iterations());
    state.counters["ms"] = per / 1e6;
    state.counters["of_16.7ms"] = per / 1e6 / kBudgetMs;
    state.counters["x_memcpy"] = per / MemcpyNanos();
}

// The shot definitions the boss cycles through: 直進A straight, 拡散 aimed at the hero, 拡散 homing
// on the nearest character, 直進A in a wave.
cCmdRecord ShotCommand(int formation, int count, int param0, int move, int p1, int p2, int p3, int speed) {
    cCmdRecord c;
    c.m_nKind = CMD_SHOT;
    NewEdShot(c.m_pShot);
    cEdShot& d = *c.m_pShot;
    d.m_nFormation = static_cast<uint8_t>(formation);
    d.m_nCount = static_cast<uint8_t>(count);
    d.m_nFormationParam[0] = static_cast<int16_t>(param0);
    d.m_nMoveKind = static_cast<uint8_t>(move);
    d.m_nMoveParam[0] = static_cast<int16_t>(p1);
    d.m_nMoveParam[1] = static_cast<int16_t>(p2);
    d.m_nMoveParam[2] = static_cast<int16_t>(p3);
    d.m_nSpeed = static_cast<int16_t>(speed);
    d.m_bOwnerSide = 0;
    d.m_nSide = 1;
    d.m_bPierce = 1;
    d.m_bPassBlocks = 1;
    d.m_nGraphic = 3;
    return c;
}

// A flat stage of 200 x 60 cells with a floor, a flying hero in the middle of the view, 200 flying
// characters spread over the sides around it and a boss. Owns the play and a Direct3D display in
// memory; only one exists at a time.
class Field {
public:
    explicit Field(int level) {
        g_bClosing = 0;
        m_ok = DDInit(1, nullptr, kW, kH, 32, 0, 1, 1, 60, 0, SurfaceSlots, SurfaceTable, DD_SLOT_COUNT);
        for (int s = 0; s < 2 && m_ok; ++s) {
            DDSURFACEDATA* sheet = &SurfaceSlots[kSlotShot + s];
            m_ok = DDCreateSurface(sheet, 128, 480, 1, DDMEMORY_VIDEO, DTMEMORYTYPE_VIDEO_NORT, 0, 0);
            if (!m_ok) break;
            cSurfaceLock lock(sheet, 32);
            for (int y = 0; y < 480; ++y) {
                uint32_t* row = lock.Row<uint32_t>(y);
                for (int x = 0; x < 128; ++x) row[x] = ((x & 15) > 3 && (y & 15) > 3) ? 0xFFFF8000u + y : 0;
            }
        }
        g_StageData.Init();
        g_StageData.m_nWidth = kCols;
        g_StageData.m_nHeight = kRows;
        g_StageData.SetHitLevel(level);
        for (auto& area : g_StageData.m_ScreenOut) {
            area.m_bLeft = area.m_bRight = area.m_bTop = area.m_bBottom = 0;
        }
        m_play = std::make_unique<cScenePlay>();
        g_pScenePlay = m_play.get();
        cScenePlay& p = *m_play;
        p.m_ScrollX.Fill(0, kCols, kCols * 32);
        p.m_ScrollX.SetLimits(0, kCols - 1, 0, 0);
        p.m_ScrollY.Fill(1, kRows, kRows * 32);
        p.m_ScrollY.SetLimits(0, kRows - 1, 0, 0);
        // The view stays put, so that every frame sees the same share of the field.
        for (cScrollAxis* axis : {&p.m_ScrollX, &p.m_ScrollY}) {
            axis->m_dPos = axis == &p.m_ScrollX ? 320 + 80 * 32 : 320 + 20 * 32;
            axis->m_nMin = static_cast<int>(axis->m_dPos);
            axis->m_nMax = axis->m_nMin + axis->m_nView;
        }
        p.m_MapCells.assign(static_cast<size_t>(p.m_ScrollX.m_nCellsPow2 * p.m_ScrollY.m_nCells), cMapCell());
        for (int col = 10; col < 10 + kCols; ++col) {
            cMapCell& cell = p.m_MapCells[col + ((10 + kRows - 1) << p.m_ScrollX.m_nCellsShift)];
            cell.m_cHitKind = 1;
            cell.m_sGraphic = 1;
        }
        p.m_HitSubSteps = HitSubStepMarks(g_StageData.m_nSubSteps, g_StageData.m_nHitChecks);
        p.m_RankPos.assign(PLAY_RANK_LISTS, -1);
        p.m_RankScore.assign(PLAY_RANK_LISTS, 0);

        cCharaTemplate flyer;
        flyer.m_cFlying = 1;
        flyer.m_cOperator = 1;
        flyer.m_nMaxHp = 1000;
        flyer.m_vFlow.clear();
        cCharaTemplate heroDef = flyer;
        heroDef.m_cOperator = 0;
        heroDef.m_cSide = 0;
        p.m_Heroes.emplace_back();
        p.m_Heroes[0].InitAtStageStart(p.m_nNextCharaId++, &heroDef, 0, 0);
        Place(p.m_Heroes[0], p.m_ScrollX.m_dPos + 300, p.m_ScrollY.m_dPos + 220);
        std::mt19937 rng(28);
        for (int i = 0; i <= kCharas; ++i) {
            flyer.m_cSide = static_cast<int8_t>(i % PLAY_SIDES);
            auto c = std::make_unique<cStageChara>();
            c->InitFromTemplate(p.m_nNextCharaId++, &flyer, nullptr, 0, 0, 0, nullptr);
            cStageChara* raw = c.get();
            p.m_Charas.push_back(std::move(c));
            p.AddToDrawLists(raw);
            Place(*raw, Spread(rng, 0), Spread(rng, 1));
        }
        // The last one is the boss, of side 1, whose target is the hero.
        m_pBoss = p.m_Charas.back().get();
        cChara::SetTargetSlot(m_pBoss, 0, &p.m_Heroes[0], 1);
        m_Commands.push_back(ShotCommand(0, 5, 0, 0, 0, 0, 0, 30));
        m_Commands.push_back(ShotCommand(2, 12, 30, 1, 2, 0, 0, 20));
        m_Commands.push_back(ShotCommand(2, 8, 45, 5, 0, kHomingEnd, 0, kHomingSpeed));
        m_Commands.push_back(ShotCommand(0, 4, 1, 8, 4, 4, 0, 20));
        p.ResetSubStep();
    }
    ~Field() {
        g_pScenePlay = nullptr;
        m_play.reset();
        for (int s = 0; s < 2; ++s) DDReleaseSurface(&SurfaceSlots[kSlotShot + s]);
        DDEnd();
    }
    bool Ok() const { return m_ok && !g_bClosing; }
    cScenePlay& Play() { return *m_play; }

    // The boss fires from places spread over the field until n shots are alive.
    void FillTo(size_t n) {
        cScenePlay& p = *m_play;
        std::mt19937 rng(static_cast<unsigned>(p.m_Shots.size()) + 1);
        cCmdRun run;
        while (p.m_Shots.size() < n) {
            Place(*m_pBoss, Spread(rng, 0), Spread(rng, 1));
            m_pBoss->UpdateScreenRect();
            m_pBoss->m_nDir = static_cast<int>(rng() % 2);
            cCmdRecord& cmd = m_Commands[m_nNext++ % m_Commands.size()];
            cmd.m_pShot->m_nDirection = static_cast<uint8_t>(2 + rng() % 10);
            run.m_pCmd = &cmd;
            FireShotFormation(p.m_Shots, m_pBoss, &run, cmd.m_pShot.get());
        }
    }

    // The sub-steps of one frame, hit processing included.
    void SubSteps() {
        for (int k = 1; k <= g_StageData.m_nSubSteps; ++k) m_play->RunSubStep(k);
    }
    void ShotPasses() {
        for (int k = 1; k <= g_StageData.m_nSubSteps; ++k) m_play->ShotPass(k);
    }
    void Hits() {
        for (int k = 1; k <= g_StageData.m_nSubSteps; ++k) {
            m_play->m_nSubStepIndex = k;
            m_play->ProcessHits();
        }
    }
    // What the play draws first, over the whole screen, when the stage has no background layer.
    void Background() { DDClearColor(&BackBuffer, 0xFF000000u); }
    // The shots' share of the frame's draw, as the play draws them when the stage does not draw
    // its Z layers one by one.
    void Draw() {
        DDBeginScene();
        m_nDrawn = static_cast<size_t>(m_play->DrawShots(&BackBuffer, 0, 0, 1));
        DDEndScene();
    }

private:
    template <typename T>
    void Place(T& c, double x, double y) {
        c.m_dX = x;
        c.m_dY = y;
        c.AdjustX();
        c.AdjustY();
        c.UpdateScreenRect();
    }
    // A point of a 2400 x 1600 dot area round the view.
    double Spread(std::mt19937& rng, int axis) {
        const cScenePlay& p = *m_play;
        const double c = axis == 0 ? p.m_ScrollX.m_dPos + 320 : p.m_ScrollY.m_dPos + 240;
        const int half = axis == 0 ? 1200 : 800;
        return c - half + static_cast<double>(rng() % static_cast<unsigned>(2 * half));
    }

    bool m_ok = false;
    std::unique_ptr<cScenePlay> m_play;
    cStageChara* m_pBoss = nullptr;
    std::vector<cCmdRecord> m_Commands;
    size_t m_nNext = 0;

public:
    size_t m_nDrawn = 0;
};

// range(0) shots alive, range(1) collision level; part picks what one iteration runs.
enum Part { PART_FRAME, PART_SHOTS, PART_HITS, PART_DRAW };

void RunField(benchmark::State& state, Part part) {
    const size_t shots = static_cast<size_t>(state.range(0));
    Field field(static_cast<int>(state.range(1)));
    if (!field.Ok()) {
        state.SkipWithError("the field could not be set up");
        return;
    }
    field.FillTo(shots);
    // A new shot aims and homes for its first frames, which costs more than flying on, and a run
    // lasts fewer frames the more shots there are: timed from the start, a run of many shots would
    // spend a larger share of its frames in that start than one of few. So every run starts from a
    // field whose shots have flown past their start.
    for (int i = 0; i < kWarmUpFrames; ++i) {
        field.ShotPasses();
        field.FillTo(shots);
    }
    double nanos = 0;
    for (auto _ : state) {
        // The play draws the shots onto a screen its background has just covered, never onto the
        // last frame's shots with what drawing them left in the cache.
        if (part == PART_DRAW) field.Background();
        const double t0 = ThreadNanos();
        switch (part) {
        case PART_FRAME:
            field.SubSteps();
            field.Background();
            field.Draw();
            break;
        case PART_SHOTS: field.ShotPasses(); break;
        case PART_HITS: field.Hits(); break;
        case PART_DRAW: field.Draw(); break;
        }
        nanos += ThreadNanos() - t0;
        // Shots that left the map are replaced, so every frame sees the same number.
        state.PauseTiming();
        field.FillTo(shots);
        state.ResumeTiming();
    }
    Figures(state, nanos);
    state.counters["shots"] = static_cast<double>(shots);
    if (part == PART_FRAME || part == PART_DRAW) state.counters["in_view"] = static_cast<double>(field.m_nDrawn);
}

void FieldArgs(benchmark::internal::Benchmark* b) {
    for (int level : {1, 10}) {
        for (int shots : {5000, 10000, 20000}) b->Args({shots, level});
    }
    b->Unit(benchmark::kMillisecond);
}

void BM_Frame(benchmark::State& state) { RunField(state, PART_FRAME); }
void BM_ShotSubSteps(benchmark::State& state) { RunField(state, PART_SHOTS); }
void BM_HitProcessing(benchmark::State& state) { RunField(state, PART_HITS); }
void BM_ShotDraw(benchmark::State& state) { RunField(state, PART_DRAW); }
BENCHMARK(BM_Frame)->Apply(FieldArgs);
BENCHMARK(BM_ShotSubSteps)->Apply(FieldArgs);
BENCHMARK(BM_HitProcessing)->Apply(FieldArgs);
BENCHMARK(BM_ShotDraw)->Apply(FieldArgs);

// N shots of one owner, aimed at its target so that both keep references, fired and then removed
// from the middle outwards: every removal takes a shot from inside the shot list, its side list and
// both reference lists, where a search from either end would cost time growing with N.
void BM_FireAndRemove(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Field field(1);
    if (!field.Ok()) {
        state.SkipWithError("the field could not be set up");
        return;
    }
    cScenePlay& p = field.Play();
    cStageChara* owner = p.m_Charas.front().get();
    cChara::SetTargetSlot(owner, 0, p.m_Charas.back().get(), 1);
    cCmdRecord cmd = ShotCommand(0, 50, 0, 3, 0, 0, 0, 10);
    cmd.m_pShot->m_nRepeat = 19;   // 1,000 shots a firing
    cCmdRun run;
    run.m_pCmd = &cmd;
    double nanos = 0;
    for (auto _ : state) {
        double t0 = ThreadNanos();
        for (int fired = 0; fired < n; fired += 1000) FireShotFormation(p.m_Shots, owner, &run, cmd.m_pShot.get());
        double spent = ThreadNanos() - t0;
        auto mid = std::next(p.m_Shots.begin(), static_cast<long>(p.m_Shots.size() / 2));
        t0 = ThreadNanos();
        // Alternately the shot after and the shot before the gap.
        for (bool before = true; !p.m_Shots.empty(); before = !before) {
            const auto after = p.RemoveFromDrawLayer(mid);
            if (p.m_Shots.empty()) break;
            mid = (before && after != p.m_Shots.begin()) || after == p.m_Shots.end() ? std::prev(after) : after;
        }
        spent += ThreadNanos() - t0;
        nanos += spent;
        state.SetIterationTime(spent / 1e9);
    }
    if (state.iterations() > 0) {
        state.counters["ns_per_shot"] = nanos / static_cast<double>(state.iterations()) / n;
        Figures(state, nanos);
    }
    state.SetComplexityN(n);
}
// The complexity fit reads the processor time of firing and removal alone.
BENCHMARK(BM_FireAndRemove)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->UseManualTime()
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();

// Drawing a character: the anime list's choice of cell, the character effects' routines with the
// arguments they give their primitives, the effect running on while the character is transparent,
// the gauges' countdown and the mark's cell.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ActorTestEnv.h"
#include "actors/Chara.h"
#include "actors/CharaDraw.h"
#include "actors/CharaEffectDraw.h"
#include "actors/GraphicSource.h"
#include "gfx/Display.h"
#include "gfx/Fill.h"
#include "gfx/Palette.h"
#include "records/BlockData.h"
#include "records/Cond.h"
#include "records/Database.h"
#include "records/RuntimeTables.h"
#include "support/GfxFixtures.h"
#include "sysdata/SystemData.h"

namespace {

using testsupport::DisplayRun;
using testsupport::RawColour;
using testsupport::TestSurface;

// A pattern of one value held for a long time, or ending after one frame.
cAnimPattern Pattern(int value, bool ends = false) {
    static std::vector<std::vector<int>> tables;
    tables.push_back({value, ends ? 1 : 100000, 0, ends ? ANIM_NO_FRAMES : ANIM_RESTART, 0, 0});
    const int* t[] = {tables.back().data(), nullptr};
    cAnimPattern p;
    p.Build(t);
    return p;
}

cAnimeEntry Entry(int value, int cue, int remaining, int paused = 0, bool ends = false) {
    cAnimeEntry e;
    e.m_Anim = Pattern(value, ends);
    e.m_bCue = cue;
    e.m_nRemaining = remaining;
    e.m_bPaused = paused;
    return e;
}

using CharaDrawTest = ActorTest;

TEST_F(CharaDrawTest, TheAnimeListChoosesTheCellShown) {
    struct Case {
        const char* name;
        std::vector<cAnimeEntry> entries;   // newest first
        int cell;
    };
    const Case kCases[] = {
        {"no entry: the basic animation", {}, 100},
        {"a plain entry while nothing else is chosen", {Entry(1, 0, 5)}, 1},
        {"a cue wins over an earlier plain entry", {Entry(1, 0, 5), Entry(2, 1, 5)}, 2},
        {"the cue with the least time left", {Entry(2, 1, 5), Entry(3, 1, 3), Entry(4, 1, 4)}, 3},
        {"a plain entry after a cue is not chosen", {Entry(2, 1, 5), Entry(1, 0, 1)}, 2},
        {"a second expired cue switches to the expired choice", {Entry(2, 1, 0), Entry(3, 1, -2)}, 3},
        {"then the expired entry nearest its end", {Entry(2, 1, -1), Entry(3, 1, -3), Entry(4, 0, -2)}, 4},
        {"paused entries are skipped", {Entry(5, 1, 1, 1), Entry(1, 0, 9)}, 1},
    };
    for (const Case& c : kCases) {
        cChara chara;
        chara.m_Anim = Pattern(100);
        for (const cAnimeEntry& e : c.entries) chara.m_lstAnimes.push_back(e);
        EXPECT_EQ(chara.UpdateAnimes(1), c.cell) << c.name;
    }

    // Unpaused: entries count down, an ended one leaves the list, a paused one keeps its time.
    cChara chara;
    chara.m_Anim = Pattern(100);
    chara.m_lstAnimes.push_back(Entry(7, 1, 4, 0, true));
    chara.m_lstAnimes.push_back(Entry(8, 1, 6));
    chara.m_lstAnimes.push_back(Entry(9, 1, 2, 1));
    EXPECT_EQ(chara.UpdateAnimes(0), 8);
    ASSERT_EQ(chara.m_lstAnimes.size(), 2u);
    EXPECT_EQ(chara.m_lstAnimes.front().m_nRemaining, 5);
    EXPECT_EQ(chara.m_lstAnimes.back().m_nRemaining, 2);
}

// Every call of a primitive, with the values that tell the kinds apart.
struct Call {
    std::string prim;
    DDSURFACEDATA* dst;
    DDSURFACEDATA* src;
    int amount;   // offset, amplitude, angle, step, radius, depth, level or block size
    int extra;    // band, strip, source width, radius or colour
};
std::vector<Call> g_calls;

void Split(DDSURFACEDATA* d, int, int, int, int, DDSURFACEDATA* s, int, int, int off, int) {
    g_calls.push_back({"split", d, s, off, 0});
}
void Shutter(DDSURFACEDATA* d, int, int, int, int, int strip, int off, DDSURFACEDATA* s, int, int, int, int v) {
    g_calls.push_back({v ? "shutterV" : "shutterH", d, s, off, strip});
}
void Wave(DDSURFACEDATA* d, int, int, int, int, int, double amp, int, int band, DDSURFACEDATA* s, int, int, int,
          int columns) {
    g_calls.push_back({columns ? "waveV" : "waveH", d, s, static_cast<int>(amp), band});
}
void Turn(DDSURFACEDATA* d, int, int, int, int, DDSURFACEDATA* f, int, int, DDSURFACEDATA*, int, int, int sw, int,
          int, int step, int) {
    g_calls.push_back({"turn", d, f, step, sw});
}
uint8_t Rotate(DDSURFACEDATA* d, int, int, int w, int, int, int, int angle, DDSURFACEDATA* s, int, int, int) {
    g_calls.push_back({"rotate", d, s, angle, w});
    return 1;
}
void Circle(DDSURFACEDATA* d, int, int, int, int, int r, int band, DDSURFACEDATA* s, int, int, int) {
    g_calls.push_back({"circle", d, s, r, band});
}
uint8_t Lens(DDSURFACEDATA* d, int, int, int r, int depth, DDSURFACEDATA* s, int, int, int, int, void*) {
    g_calls.push_back({"lens", d, s, depth, r});
    return 1;
}
uint8_t Tint(DDSURFACEDATA* d, int, int, int, int, DDSURFACEDATA* s, int, int, int, const PALETTEENTRY*,
             const uint8_t*, int pal, int level, void*) {
    g_calls.push_back({"tint", d, s, level, pal});
    return 1;
}
uint8_t Blend50(DDSURFACEDATA* d, int, int, int, int, DDSURFACEDATA* s, int, int, int, const uint8_t*) {
    g_calls.push_back({"blend50", d, s, 0, 0});
    return 1;
}
uint8_t Mosaic(DDSURFACEDATA* d, int, int, int, int, int size, DDSURFACEDATA* s, int, int, int, void*) {
    g_calls.push_back({"mosaic", d, s, size, 0});
    return 1;
}
uint8_t MosaicAvg(DDSURFACEDATA* d, int, int, int, int, int size, DDSURFACEDATA* s, int, int, int, void*) {
    g_calls.push_back({"mosaicAvg", d, s, size, 0});
    return 1;
}

class RecordingSeam {
public:
    RecordingSeam() : m_saved(g_EffectPrimitives) {
        g_EffectPrimitives = {Split, Shutter, Wave, Turn, Rotate, Circle, Lens, Tint, Blend50, Mosaic, MosaicAvg};
        g_calls.clear();
    }
    ~RecordingSeam() { g_EffectPrimitives = m_saved; }

private:
    cEffectPrimitives m_saved;
};

// Where a kind reads its cell: the sheet, a copy on the cell work surface, or the square work surface.
enum Read { SHEET, COPY, SQUARE };

struct KindCase {
    int kind;
    const char* prim;
    bool amountScales;      // amounts in dots grow with the scale
    Read d3d, dd;           // at the prepared scale; a scaled cell is always read from a copy
    int param3, param4;
    int extra1, extra2;     // the recorded extra at scale 1 and 2
};
const KindCase kKinds[] = {
    {1, "split", true, SHEET, SHEET, 0, 0, 0, 0},
    {2, "shutterH", true, SHEET, SHEET, 4, 0, 8, 16},
    {3, "shutterV", true, SHEET, SHEET, 4, 0, 8, 16},
    {4, "waveH", true, SHEET, SHEET, 2, 2, 2, 4},
    {5, "waveV", true, SHEET, SHEET, 2, 2, 2, 4},
    {7, "rotate", false, SHEET, SHEET, 0, 0, 32, 64},   // DirectDraw at scale 2: its own test below
    {8, "rotate", false, SHEET, SHEET, 0, 0, 32, 64},
    {9, "turn", false, SHEET, SHEET, 0, 0, 32, 32},
    {10, "circle", true, COPY, SHEET, 2, 0, 2, 4},
    {12, "lens", true, SQUARE, SQUARE, 0, 0, 22, 45},
    {13, "tint", false, COPY, SHEET, 196, 0, 196, 196},
    {14, "blend50", false, COPY, SHEET, 0, 0, 0, 0},
    {15, "mosaic", false, COPY, SHEET, 0, 0, 0, 0},
    {16, "mosaicAvg", false, COPY, SHEET, 0, 0, 0, 0},
};

// An 8-bit display has no colours to average: the blur tints towards palette colour 31 instead.
constexpr int BLUR_TINT_COLOUR = 31;

void RunKinds(bool direct3d, bool eightBit = false) {
    RecordingSeam seam;
    TestSurface cellSheet(64, 64, RawColour(0, 200, 0));
    TestSurface screen(200, 200, RawColour(0, 0, 0));
    for (const KindCase& k : kKinds) {
        for (int scale : {1, 2}) {
            if (k.kind == 7 && scale == 2 && !direct3d) continue;
            // The start, the middle and the end value: the step past the end reports the end.
            for (double value : {0.0, 4.5, 9.0}) {
                cChara ch;
                cCharaEffectInst& e = ch.m_EffectInst;
                e.m_nNumber = 1;
                e.m_nKind = k.kind;
                e.m_nParam[1] = 30;   // the blink interval of kind 14
                e.m_nParam[3] = k.param3;
                e.m_nParam[4] = k.param4;
                e.m_dValue = value;
                e.m_nStart = 0;
                e.m_nEnd = 9;
                e.m_dStep = 1;
                cCellDraw cell;
                cell.m_pSurface = cell.m_pOther = cellSheet.Sd();
                cell.m_nSrcX = 32;
                cell.m_nCellW = cell.m_nCellH = cell.m_nBaseW = cell.m_nBaseH = 32;
                cell.m_nX = cell.m_nY = 50;
                cell.m_nW = cell.m_nH = 32 * scale;
                cell.m_nScale = scale;
                g_calls.clear();
                const int ended = CharaEffectRoutineOf(k.kind)(ch, screen.Sd(), cell, 0, 1);
                const std::string what = std::string(k.prim) + " scale " + std::to_string(scale) + " value " +
                                         std::to_string(value);
                EXPECT_EQ(ended, value == 9.0 ? 1 : 0) << what;
                EXPECT_DOUBLE_EQ(e.m_dValue, value + 1) << what << ": one step a call";
                ASSERT_EQ(g_calls.size(), 1u) << what;
                const Call& c = g_calls[0];
                const bool tintedBlur = eightBit && k.kind == 16;
                EXPECT_EQ(c.prim, tintedBlur ? "tint" : k.prim) << what;
                EXPECT_EQ(c.dst, screen.Sd()) << what;
                const Read read = scale == 2 && k.kind != 9 && k.kind != 12 ? COPY : direct3d ? k.d3d : k.dd;
                DDSURFACEDATA* expected = read == SHEET    ? cellSheet.Sd()
                                          : read == COPY ? CellWorkSurface()
                                                         : SquareWorkSurface();
                EXPECT_EQ(c.src, expected) << what;
                const int factor = k.amountScales && scale == 2 ? 2 : 1;
                if (k.kind != 14) {
                    EXPECT_EQ(c.amount, static_cast<int>(value * factor)) << what;
                }
                EXPECT_EQ(c.extra, tintedBlur ? BLUR_TINT_COLOUR : scale == 1 ? k.extra1 : k.extra2) << what;
            }
        }
    }
}

TEST_F(CharaDrawTest, EachEffectKindHandsItsPrimitiveTheCurrentValueOnDirect3D) {
    DisplayRun run(testsupport::modes::kD3D32);
    ASSERT_TRUE(run.Started());
    RunKinds(true);
}

TEST_F(CharaDrawTest, EachEffectKindHandsItsPrimitiveTheCurrentValueOnDirectDraw) {
    DisplayRun run(testsupport::modes::kDD32);
    ASSERT_TRUE(run.Started());
    RunKinds(false);
}

TEST_F(CharaDrawTest, EachEffectKindHandsItsPrimitiveTheCurrentValueOnAnEightBitDisplay) {
    DisplayRun run(testsupport::modes::kDD8);
    ASSERT_TRUE(run.Started());
    RunKinds(false, true);
}

TEST_F(CharaDrawTest, RotationAAtAnotherScaleTurnsThePreparedCellOnTheSquareUnderDirectDraw) {
    DisplayRun run(testsupport::modes::kDD32);
    ASSERT_TRUE(run.Started());
    RecordingSeam seam;
    TestSurface cellSheet(64, 64, RawColour(0, 200, 0));
    TestSurface screen(200, 200, RawColour(0, 0, 0));
    cChara ch;
    ch.m_EffectInst.m_nNumber = 1;
    ch.m_EffectInst.m_nKind = 7;
    ch.m_EffectInst.m_dValue = 90;
    cCellDraw cell;
    cell.m_pSurface = cellSheet.Sd();
    cell.m_nCellW = cell.m_nCellH = cell.m_nBaseW = cell.m_nBaseH = 32;
    cell.m_nW = cell.m_nH = 64;
    cell.m_nScale = 2;
    CharaEffectRoutineOf(7)(ch, screen.Sd(), cell, 1, 1);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].dst, SquareWorkSurface());
    EXPECT_EQ(g_calls[0].src, cellSheet.Sd());
    EXPECT_EQ(g_calls[0].extra, 32) << "turned at the prepared size";
    EXPECT_EQ(g_calls[0].amount, 90);
}

// Blinks and the plain cell, read back as pixels: kind 6 starts hidden and shows after its interval;
// enlarging draws a bigger picture around the box at either scale.
TEST_F(CharaDrawTest, BlinkStartsHiddenAndEnlargeGrowsAroundTheBox) {
    for (const testsupport::EffectMode& mode : {testsupport::modes::kD3D32, testsupport::modes::kDD32}) {
        DisplayRun run(mode);
        ASSERT_TRUE(run.Started()) << mode.szName;
        const uint32_t green = RawColour(0, 200, 0), black = RawColour(0, 0, 0);
        TestSurface cellSheet(32, 32, green);
        TestSurface screen(100, 100, black);
        cCellDraw cell;
        cell.m_pSurface = cellSheet.Sd();
        cell.m_nCellW = cell.m_nCellH = cell.m_nBaseW = cell.m_nBaseH = cell.m_nW = cell.m_nH = 32;
        cell.m_nX = cell.m_nY = 34;
        cChara ch;
        ch.m_EffectInst.m_nNumber = 1;
        ch.m_EffectInst.m_nKind = 6;
        ch.m_EffectInst.m_nParam[1] = 2;
        ch.m_EffectInst.m_nEnd = 100;
        std::vector<int> shown;
        for (int frame = 0; frame < 6; ++frame) {
            screen.Fill(black);
            CharaEffectRoutineOf(6)(ch, screen.Sd(), cell, 0, 1);
            shown.push_back(screen.Get(40, 40) == green);
        }
        EXPECT_EQ(shown, (std::vector<int>{0, 1, 1, 0, 0, 1})) << mode.szName;

        // Enlarging from 32 (the plain size) over 40 to 48: 16 dots wider and higher, 8 up and left.
        // A scaled cell grows by the same dots around its bigger box.
        TestSurface wide(160, 160, black);
        // A scaled cell is stretched into the work sheet first.
        TestSurface work(128, 128, black);
        DDSURFACEDATA* const savedWork = g_pWorkSheet;
        g_pWorkSheet = work.Sd();
        ch.m_EffectInst.m_nKind = 11;
        for (int scale : {1, 2}) {
            cell.m_nW = cell.m_nH = 32 * scale;
            cell.m_nScale = scale;
            for (int value : {32, 40, 48}) {
                wide.Fill(black);
                ch.m_EffectInst.m_dValue = value;
                CharaEffectRoutineOf(11)(ch, wide.Sd(), cell, 1, 1);
                const int grow = value - 32, first = 34 - grow / 2, last = first + 32 * scale + grow - 1;
                const std::string what = std::string(mode.szName) + " scale " + std::to_string(scale) + " value " +
                                         std::to_string(value);
                EXPECT_EQ(wide.Get(first, first), green) << what;
                EXPECT_EQ(wide.Get(first - 1, first - 1), black) << what;
                EXPECT_EQ(wide.Get(last, last), green) << what;
                EXPECT_EQ(wide.Get(last + 1, last + 1), black) << what;
            }
        }
        g_pWorkSheet = savedWork;
    }
}

TEST_F(CharaDrawTest, ATransparentCharacterRunsItsEffectToTheEndWithoutDrawing) {
    RecordingSeam seam;
    const auto saved = g_Database.m_vCharaEffect;
    g_Database.m_vCharaEffect.resize(3);
    g_Database.m_vCharaEffect[1].m_nKind = 1;
    g_Database.m_vCharaEffect[1].m_nParam[0] = 1;    // a tenth: six frames
    g_Database.m_vCharaEffect[1].m_nParam[1] = 0;
    g_Database.m_vCharaEffect[1].m_nParam[2] = 6;
    g_Database.m_vCharaEffect[2].m_nKind = 0;
    g_Database.m_vCharaEffectRev = g_Database.m_vCharaEffect;
    BuildCharaEffectTable(CharaEffectTable, CharaEffectTableRev);
    cChara ch;
    ch.m_Anim = Pattern(0);
    ch.m_Def.m_cTransparent = 1;
    ch.m_EffectInst.Start(1, 0, 0);
    int frames = 0;
    while (ch.m_EffectInst.m_nNumber && frames < 20) {
        ch.Draw(nullptr, 0);
        ++frames;
    }
    EXPECT_EQ(frames, 7) << "six frames of value change, then the end";
    EXPECT_TRUE(g_calls.empty()) << "nothing drawn";

    // An effect number of kind 0 never ends: the number stays.
    ch.m_Def.m_cTransparent = 0;
    ch.m_EffectInst.Start(2, 0, 0);
    for (int i = 0; i < 30; ++i) ch.Draw(nullptr, 0);
    EXPECT_EQ(ch.m_EffectInst.m_nNumber, 2);
    g_Database.m_vCharaEffect = saved;
    g_Database.m_vCharaEffectRev = saved;
    BuildCharaEffectTable(CharaEffectTable, CharaEffectTableRev);
}

// The gauge picture: background, fill, low fill, gain and loss rows of 2 dots from y 208.
class GaugeSheet {
public:
    GaugeSheet() : m_sheet(128, 224, 0) {
        for (int r = 0; r < 5; ++r)
            for (int y = 208 + 2 * r; y < 210 + 2 * r; ++y)
                for (int x = 0; x < 128; ++x) m_sheet.Set(x, y, Colour(r));
        m_saved = SurfaceSlots[50];
        SurfaceSlots[50] = *m_sheet.Sd();
    }
    ~GaugeSheet() { SurfaceSlots[50] = m_saved; }
    static uint32_t Colour(int row) { return RawColour(static_cast<uint8_t>(40 + 50 * row), 10, 10); }

private:
    TestSurface m_sheet;
    DDSURFACEDATA m_saved;
};

TEST_F(CharaDrawTest, TheLossMarkerShrinksByItsStepAndTheLastSixtyFramesShowOnlyTheFill) {
    DisplayRun run(testsupport::modes::kD3D32);
    ASSERT_TRUE(run.Started());
    GaugeSheet sheet;
    TestSurface screen(100, 40, RawColour(0, 0, 0));
    cChara ch;
    ch.m_rcScreen[0] = 25;
    ch.m_rcScreen[1] = 20;
    ch.m_nBoxW = 32;
    ch.m_nHp = 6;
    ch.m_Def.m_nMaxHp = 10;
    ch.m_HpGauge = {62, 30, 10.0, 2.0};
    // x = 25 + 16 - 25 = 16, y = 20 - 3 = 17.
    auto row = [&] {
        std::vector<int> kinds;
        for (int x = 16; x < 66; ++x) {
            int kind = -1;
            for (int r = 0; r < 5; ++r)
                if (screen.Get(x, 17) == GaugeSheet::Colour(r)) kind = r;
            kinds.push_back(kind);
        }
        return kinds;
    };
    auto expect = [](int fill, int lossFrom) {
        std::vector<int> kinds(50, 0);
        for (int x = 0; x < fill; ++x) kinds[x] = 1;
        for (int x = lossFrom; x < fill; ++x) kinds[x] = 4;
        return kinds;
    };
    ch.DrawHpGauge(screen.Sd());
    EXPECT_EQ(row(), expect(30, 20)) << "a loss of 10 ends at the fill's end";
    EXPECT_EQ(ch.m_HpGauge.m_nTimer, 61);
    EXPECT_DOUBLE_EQ(ch.m_HpGauge.m_dChange, 8.0);
    ch.DrawHpGauge(screen.Sd());
    EXPECT_EQ(row(), expect(30, 22)) << "shrunk by the step";
    ch.DrawHpGauge(screen.Sd());
    EXPECT_EQ(ch.m_HpGauge.m_nTimer, 59);
    EXPECT_DOUBLE_EQ(ch.m_HpGauge.m_dChange, 0.0) << "the last 60 frames";
    screen.Fill(RawColour(0, 0, 0));
    ch.DrawHpGauge(screen.Sd());
    EXPECT_EQ(row(), expect(30, 30)) << "background and fill only";
    // A gain draws its marker after the fill.
    ch.m_HpGauge = {100, 20, -5.0, -1.0};
    screen.Fill(RawColour(0, 0, 0));
    ch.DrawHpGauge(screen.Sd());
    std::vector<int> gain = expect(20, 20);
    for (int x = 20; x < 25; ++x) gain[x] = 3;
    EXPECT_EQ(row(), gain);
    // Nothing for a dead character or an expired display.
    ch.m_bDead = 1;
    screen.Fill(RawColour(0, 0, 0));
    ch.DrawHpGauge(screen.Sd());
    EXPECT_EQ(screen.Get(16, 17), RawColour(0, 0, 0));
}

// A hit shows the loss marker over the fill's last pixels, shrinking each frame; a heal shows the
// gain marker after the fill. Maximum 20: 4 points are 10 gauge pixels, 1/60 of them a frame.
TEST_F(CharaDrawTest, ALossShowsTheLossMarkerAndAGainTheGainMarker) {
    DisplayRun run(testsupport::modes::kD3D32);
    ASSERT_TRUE(run.Started());
    GaugeSheet sheet;
    TestSurface screen(100, 40, RawColour(0, 0, 0));
    struct Case {
        const char* name;
        bool sp;
        int before, delta;
        std::vector<std::pair<int, int>> runs;  // {kind, width} from the gauge's left
        std::vector<std::pair<int, int>> next;  // the frame after
    };
    const Case kCases[] = {
        {"HP loss 20 -> 16", false, 20, -4, {{1, 30}, {4, 10}, {0, 10}}, {{1, 31}, {4, 9}, {0, 10}}},
        {"HP gain 10 -> 14", false, 10, 4, {{1, 35}, {3, 10}, {0, 5}}, {{1, 35}, {3, 9}, {0, 6}}},
        {"SP loss 20 -> 16", true, 20, -4, {{1, 30}, {4, 10}, {0, 10}}, {{1, 31}, {4, 9}, {0, 10}}},
        {"SP gain 10 -> 14", true, 10, 4, {{1, 35}, {3, 10}, {0, 5}}, {{1, 35}, {3, 9}, {0, 6}}},
    };
    // x = 25 + 16 - 25 = 16; y = 20 - 3 for HP, 20 - 7 for SP.
    auto row = [&](bool sp) {
        std::vector<std::pair<int, int>> runs;
        for (int x = 16; x < 66; ++x) {
            int kind = -1;
            for (int r = 0; r < 5; ++r)
                if (screen.Get(x, sp ? 13 : 17) == GaugeSheet::Colour(r)) kind = r;
            if (runs.empty() || runs.back().first != kind) runs.push_back({kind, 0});
            ++runs.back().second;
        }
        return runs;
    };
    for (const Case& c : kCases) {
        cChara ch;
        ch.m_rcScreen[0] = 25;
        ch.m_rcScreen[1] = 20;
        ch.m_nBoxW = 32;
        ch.m_Def.m_nMaxHp = ch.m_Def.m_nMaxSp = 20;
        ch.m_nHp = ch.m_nSp = c.before;
        if (c.sp) ch.ChangeSp(c.delta, 1);
        else ASSERT_EQ(ch.ChangeHp(c.delta, 0, 1), 0) << c.name;
        const cGauge& gauge = c.sp ? ch.m_SpGauge : ch.m_HpGauge;
        EXPECT_GT(gauge.m_dChange * -c.delta, 0) << c.name << ": the difference is positive after a loss";
        for (const auto& want : {c.runs, c.next}) {
            screen.Fill(RawColour(0, 0, 0));
            if (c.sp) ch.DrawSpGauge(screen.Sd());
            else ch.DrawHpGauge(screen.Sd());
            EXPECT_EQ(row(c.sp), want) << c.name;
        }
    }
}

TEST_F(CharaDrawTest, MarkSixteenIsDrawnFromThirtyTwoThirtyTwo) {
    DisplayRun run(testsupport::modes::kD3D32);
    ASSERT_TRUE(run.Started());
    TestSurface marks(64, 480, RawColour(0, 0, 0));
    const uint32_t red = RawColour(250, 0, 0);
    for (int y = 32; y < 64; ++y)
        for (int x = 32; x < 64; ++x) marks.Set(x, y, red);
    const DDSURFACEDATA saved = SurfaceSlots[43];
    SurfaceSlots[43] = *marks.Sd();
    TestSurface screen(100, 100, RawColour(0, 0, 0));
    cChara ch;
    ch.m_Anim = Pattern(0);
    ch.m_nBoxW = ch.m_nBoxH = ch.m_nBaseBoxW = ch.m_nBaseBoxH = 32;
    ch.m_bFixScreenX = ch.m_bFixScreenY = 1;
    ch.m_nFixScreenX = 10;
    ch.m_nFixScreenY = 20;
    ch.m_Def.m_cAttrE = 1;
    ch.m_Def.m_sEmblemNo = 16;
    ch.Draw(screen.Sd(), 0);
    SurfaceSlots[43] = saved;
    EXPECT_EQ(screen.Get(10, 20), red);
    EXPECT_EQ(screen.Get(41, 51), red);
    EXPECT_NE(screen.Get(42, 52), red);
}

// A block as a tile: its cell of the block sheet, and with its mark flag the mark on top, through
// both pictures' colour keys.
TEST_F(CharaDrawTest, ABlockTileIsItsCellWithItsMarkOnTop) {
    DisplayRun run(testsupport::modes::kDD32);
    ASSERT_TRUE(run.Started());
    const uint32_t key = g_dwDDColorKey;
    const uint32_t green = RawColour(0, 200, 0), red = RawColour(250, 0, 0), blue = RawColour(0, 0, 200);
    TestSurface blocks(64, 480, key, testsupport::SurfaceKind::System, 1);
    TestSurface marks(64, 480, key, testsupport::SurfaceKind::System, 1);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (y < 31) blocks.Set(32 + x, 32 + y, green);   // cell 16: column 1, row 1; its last row keyed
            if (x < 16) marks.Set(32 + x, 64 + y, red);       // mark 17: column 1, row 2; its right half keyed
        }
    }
    const DDSURFACEDATA saved[] = {SurfaceSlots[2], SurfaceSlots[3], SurfaceSlots[43]};
    SurfaceSlots[2] = SurfaceSlots[3] = *blocks.Sd();
    SurfaceSlots[43] = *marks.Sd();
    cBlockData block;
    block.m_cGraphicKind = GRAPHIC_BLOCK;
    block.m_sGraphic = 16;
    block.m_sOverlayCell = 17;
    struct Case {
        int overlay;
        uint32_t left, right, lastRow;   // at (10, 20), (41, 20) and (20, 51)
    };
    const Case kCases[] = {{0, green, green, blue}, {1, red, green, red}, {2, green, green, blue}};
    for (const Case& c : kCases) {
        TestSurface screen(100, 100, blue);
        block.m_cOverlay = static_cast<int8_t>(c.overlay);
        block.DrawTile(screen.Sd(), 10, 20);
        EXPECT_EQ(screen.Get(10, 20), c.left) << c.overlay;
        EXPECT_EQ(screen.Get(41, 20), c.right) << c.overlay;
        EXPECT_EQ(screen.Get(20, 51), c.lastRow) << c.overlay;
        EXPECT_EQ(screen.Get(42, 20), blue) << c.overlay;
        EXPECT_EQ(screen.Get(10, 52), blue) << c.overlay;
    }
    SurfaceSlots[2] = saved[0];
    SurfaceSlots[3] = saved[1];
    SurfaceSlots[43] = saved[2];
}

// The range of a distance condition on an 8-bit display, where pixels are palette numbers: two lines
// r dots beyond the box on the sides the shape covers, at the centre on the others, in the
// condition's colour; the colours cycle with the counter unless the palette is animated.
TEST_F(CharaDrawTest, DistanceRangesDrawTheirLinesByShapeAndFacingInTheirColour) {
    DisplayRun run(testsupport::modes::kDD8);
    ASSERT_TRUE(run.Started());
    TestSurface screen(240, 240, 0);
    cChara ch;
    ch.m_rcScreen[0] = ch.m_rcScreen[1] = 100;
    ch.m_rcScreen[2] = ch.m_rcScreen[3] = 131;
    ch.m_nBoxW = ch.m_nBoxH = 32;
    cCond cond;
    cond.m_nKind = 7;
    cond.m_nConst = 2;        // 2 half blocks: 32 dots
    cond.m_nRightVar = 4;     // and 4 more
    cond.m_nLeftSource = 3;   // colour 3: palette 220
    struct Case {
        int shape, dir;
        bool rows;            // horizontal lines
        int first, second;
    };
    // The box spans 100-131, its centre is 116; the reach is 36.
    const Case kCases[] = {
        {0, 0, false, 64, 167}, {1, 0, false, 64, 116}, {1, 1, false, 116, 167}, {2, 0, false, 116, 167},
        {3, 0, true, 64, 167},  {4, 0, true, 64, 116},  {5, 1, true, 64, 116},
    };
    auto at = [&](bool rows, int p) { return rows ? screen.Get(10, p) : screen.Get(p, 10); };
    for (const Case& c : kCases) {
        screen.Fill(0);
        cond.m_nDistShape = static_cast<uint8_t>(c.shape);
        ch.m_nDir = c.dir;
        DrawDistanceRange(screen.Sd(), ch, cond, 17);   // counter 17: the third shade
        const std::string what = "shape " + std::to_string(c.shape) + " facing " + std::to_string(c.dir);
        EXPECT_EQ(at(c.rows, c.first), 222u) << what;
        EXPECT_EQ(at(c.rows, c.second), 222u) << what;
        EXPECT_EQ(at(c.rows, c.first - 1), 0u) << what;
        EXPECT_EQ(at(c.rows, c.second + 1), 0u) << what;
    }

    // The counter wraps after 31; with the palette animated it and the shade stand still.
    int counter = 31;
    DrawDistanceRanges(screen.Sd(), counter);
    EXPECT_EQ(counter, 0);
    g_SystemData.m_bPaletteAnim = 1;
    counter = 17;
    DrawDistanceRanges(screen.Sd(), counter);
    EXPECT_EQ(counter, 17);
    screen.Fill(0);
    cond.m_nDistShape = 0;
    DrawDistanceRange(screen.Sd(), ch, cond, counter);
    EXPECT_EQ(screen.Get(64, 10), 220u);
    g_SystemData.m_bPaletteAnim = 0;
}

}  // namespace


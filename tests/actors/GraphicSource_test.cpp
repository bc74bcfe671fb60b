/*
 * Checks which surfaces and which source cell are chosen for an object's picture, and that bad
 * numbers or sizes end in a usable cell. The tests fill a cGraphicSource through
 * MakeGraphicSource, or draw directly, and compare surface pointers and cell corners. The choice
 * depends on global state: the surface slots, the database entries with their dedicated surfaces,
 * the DirectDraw object and the stretch setting. The fixture therefore gives the slots known sizes
 * before each test and puts the globals back afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "ActorTestEnv.h"
#include "actors/GraphicSource.h"
#include "app/SystemIni.h"
#include "gfx/Display.h"
#include "records/Database.h"
#include "scenes/StageImages.h"

namespace {

class GraphicSourceTest : public ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        std::copy(std::begin(SurfaceSlots), std::end(SurfaceSlots), std::begin(m_savedSlots));
        for (DDSURFACEDATA& sd : SurfaceSlots) InitSurfaceData(&sd);
        for (int s = 4; s < 22; ++s) Size(s, 640, 480);
        m_savedEntries = g_Database.m_vBmpCharaExc;
        m_savedStretch = g_SystemIni.m_nDDVideoStretch;
    }
    void TearDown() override {
        // Deleting the object here rather than in the test that creates it means later tests start
        // without DirectDraw even if that test ends early. The pointer is cleared because its
        // being null is what selects the mode without DirectDraw.
        if (lpDDCon) {
            delete lpDDCon;
            lpDDCon = nullptr;
        }
        g_SystemIni.m_nDDVideoStretch = m_savedStretch;
        g_Database.m_vBmpCharaExc = m_savedEntries;
        g_vDedicatedSurfaces.clear();
        std::copy(std::begin(m_savedSlots), std::end(m_savedSlots), std::begin(SurfaceSlots));
        ActorTest::TearDown();
    }

    static void Size(int slot, int w, int h) {
        SurfaceSlots[slot].nWidth = w;
        SurfaceSlots[slot].nHeight = h;
    }
    static DDSURFACEDATA* S(int slot) { return &SurfaceSlots[slot]; }

    // Database graphic n: animated with cells of s blocks, or not; its surfaces width dots wide.
    void DbGraphic(int n, int animated, int s, int width) {
        // Entries are indexed by n itself, but the surfaces are packed four to a graphic from n =
        // 1, so graphic 2 owns surfaces 4 to 7. n must be at least 1, or the loop below would
        // start at a negative index. Both vectors only grow here.
        if (static_cast<int>(g_Database.m_vBmpCharaExc.size()) <= n) g_Database.m_vBmpCharaExc.resize(n + 1);
        g_Database.m_vBmpCharaExc[n].m_nWide = animated;
        g_Database.m_vBmpCharaExc[n].m_nWidthBlocks = s;
        if (static_cast<int>(g_vDedicatedSurfaces.size()) < 4 * n) g_vDedicatedSurfaces.resize(4 * n);
        for (int i = 4 * n - 4; i < 4 * n; ++i) g_vDedicatedSurfaces[i].nWidth = width;
    }

    DDSURFACEDATA m_savedSlots[DD_SLOT_COUNT];
    CheckedVector<cDbBmpCharaExc> m_savedEntries;
    int m_savedStretch = 0;
};

TEST_F(GraphicSourceTest, SheetKindsGiveTheirSlotsAndCells) {
    cGameObject left, right;
    right.m_nDir = 1;
    struct Case {
        const char* name;
        int mode, kind, n, f, e;
        const cGameObject* owner;
        int normal, other, copy, otherCopy, x, y;
    };
    // A 480-dot character sheet holds 15 rows: 17 is row 2 of the second pair, slots 6 and 7, so y
    // is 64. Its column is f + e = 3, so x is 96. Column 21 lies one past the 20 of a sheet and
    // reads column 1 of the mirrored sheet. The copies sit 18 slots higher. A column or sheet that
    // does not exist falls back to slot 4 at (0, 0).
    const Case kCases[] = {
        {"block", 0, GRAPHIC_BLOCK, 17, 0, 0, nullptr, 2, 2, 3, 3, 32, 64},
        {"character facing right", SOURCE_FACING, GRAPHIC_CHARA, 17, 2, 1, &right, 7, 6, 25, 24, 96, 64},
        {"character facing left", SOURCE_FACING, GRAPHIC_CHARA, 17, 2, 1, &left, 6, 7, 24, 25, 96, 64},
        {"character, mirrored column", 0, GRAPHIC_CHARA, 3, 21, 0, nullptr, 5, 5, 23, 23, 32, 96},
        {"character, plain column", 0, GRAPHIC_CHARA, 3, 19, 0, nullptr, 4, 4, 22, 22, 608, 96},
        {"column past the sheet's width", SOURCE_FACING, GRAPHIC_CHARA, 17, 19, 1, &right, 4, 4, 22, 22, 0, 0},
        {"sheet without a surface", 0, GRAPHIC_CHARA, 200, 0, 0, nullptr, 4, 4, 22, 22, 0, 0},
        {"sheet beyond the slot table", 0, GRAPHIC_CHARA, 3000, 0, 0, nullptr, 4, 4, 22, 22, 0, 0},
        {"item with its animation column", SOURCE_ITEM_ANIME, GRAPHIC_ITEM, 16, 0, 1, nullptr, 40, 40, 41, 41, 96, 32},
        {"item", 0, GRAPHIC_ITEM, 16, 0, 1, nullptr, 40, 40, 41, 41, 64, 32},
        {"work sheet by facing", SOURCE_FACING, GRAPHIC_WORK, 31, 0, 0, &left, 64, 65, 64, 65, 64, 32},
        {"work sheet", 0, GRAPHIC_WORK, 31, 0, 0, &right, 64, 64, 64, 64, 64, 32},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        cGraphicSource g;
        MakeGraphicSource(g, c.mode, c.kind, c.n, c.f, c.owner, c.e);
        EXPECT_EQ(g.m_pNormal, S(c.normal));
        EXPECT_EQ(g.m_pOther, S(c.other));
        EXPECT_EQ(g.m_pNormalCopy, S(c.copy));
        EXPECT_EQ(g.m_pOtherCopy, S(c.otherCopy));
        EXPECT_EQ(g.m_nX, c.x);
        EXPECT_EQ(g.m_nY, c.y);
        EXPECT_EQ(g.m_nFrames, 1);
        // Without the stretching DirectDraw mode the system-memory copies are drawn.
        EXPECT_EQ(g.m_pSurface, g.m_pNormalCopy);
        EXPECT_EQ(g.m_pOtherSurface, g.m_pOtherCopy);
    }
    // The cases without a usable sheet must be absorbed by the fallback and not set the closing
    // flag.
    EXPECT_EQ(g_bClosing, 0);
}

TEST_F(GraphicSourceTest, DatabaseGraphicsCutTheirCellsWithoutDividingByZero) {
    cGameObject right;
    right.m_nDir = 1;
    struct Case {
        const char* name;
        int animated, s, width, row16, mode, f, e;
        int frames, x, y;
    };
    // The columns come from the surface width: 256 / 64 = 4, so picture 5 is column 1, row 1, at
    // (64, 64). With 16 blocks to a row there are 16 / 2 = 8 columns, which puts it at (320, 0). A
    // count of 0 columns is taken as 1, so the pictures stack downwards: 4 * 32 = 128. A cell size
    // of 0 or less is taken as one block.
    const Case kCases[] = {
        {"animated, two-block cells", 1, 2, 256, 0, 0, 5, 0, 2, 64, 64},
        {"animated, by facing", 1, 2, 256, 0, SOURCE_FACING, 5, 1, 2, 128, 64},
        {"animated, 16 to a row", 1, 2, 256, 1, 0, 5, 0, 2, 320, 0},
        {"still", 0, 2, 100, 0, 0, 4, 0, 1, 32, 32},
        {"still, 16 to a row", 0, 2, 100, 1, 0, 17, 0, 1, 32, 32},
        {"still, narrower than a cell", 0, 2, 10, 0, 0, 4, 0, 1, 0, 128},
        {"animated, narrower than a cell", 1, 2, 60, 0, 0, 3, 0, 2, 0, 192},
        {"cell size 0", 1, 0, 256, 0, 0, 9, 0, 1, 32, 32},
        {"negative cell size", 1, -3, 256, 0, 0, 9, 0, 1, 32, 32},
        {"cells wider than 16 blocks, 16 to a row", 1, 17, 256, 1, 0, 2, 0, 17, 0, 2 * 544},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        g_SystemData.m_bDbGraphicRow16 = c.row16;
        DbGraphic(2, c.animated, c.s, c.width);
        cGraphicSource g;
        MakeGraphicSource(g, c.mode, GRAPHIC_DATABASE, 2, c.f, &right, c.e);
        EXPECT_EQ(g.m_bAnimated, c.animated);
        EXPECT_EQ(g.m_nFrames, c.frames);
        EXPECT_EQ(g.m_nX, c.x);
        EXPECT_EQ(g.m_nY, c.y);
        // The four surfaces are ordered left, right, left copy, right copy. The owner faces right,
        // so choosing by facing starts at 5, and the matching copy is always two further on.
        const int base = c.mode == SOURCE_FACING ? 5 : 4;
        EXPECT_EQ(g.m_pNormal, &g_vDedicatedSurfaces[base]);
        EXPECT_EQ(g.m_pNormalCopy, &g_vDedicatedSurfaces[base + 2]);
        EXPECT_EQ(g.m_pOther, &g_vDedicatedSurfaces[4]);   // facing right: the left-facing picture
        // Drawing works out the cell on its own path, so the same sizes are run through it too;
        // reaching the next case is the check.
        DrawObjectGraphic(&BackBuffer, 0, 0, GRAPHIC_DATABASE, 2, c.f);
    }
    EXPECT_EQ(g_bClosing, 0);
}

TEST_F(GraphicSourceTest, DrawingModeChoosesThePairAndTheSheets) {
    SelectObjectSheets();
    EXPECT_EQ(g_pMarkSheet, S(44));
    EXPECT_EQ(g_pCaptureSheet, S(69));
    EXPECT_EQ(g_pWorkSheet, S(71));
    EXPECT_EQ(ChooseSheetSlot(20, 0), 20);

    lpDDCon = new DDCON();
    g_SystemIni.m_nDDVideoStretch = 1;
    cGraphicSource g;
    MakeGraphicSource(g, 0, GRAPHIC_BLOCK, 0, 0, nullptr, 0);
    EXPECT_EQ(g.m_pSurface, S(2));
    // The selected sheet pointers are globals and do not follow a change of mode by themselves, so
    // they are selected again after each change before being read.
    SelectObjectSheets();
    EXPECT_EQ(g_pMarkSheet, S(43));
    EXPECT_EQ(g_pCaptureSheet, S(68));
    EXPECT_EQ(g_pWorkSheet, S(69));
    // No surfaces loaded: a sheet without one reads its copy, a copy without one the sheet.
    EXPECT_EQ(ChooseSheetSlot(20, 0), 38);
    EXPECT_EQ(ChooseSheetSlot(20, 1), 20);

    // Turning stretching off while the DirectDraw object still exists brings the copies back, but
    // the work sheet stays at slot 69. Slot 71 is chosen only when there is no such object.
    g_SystemIni.m_nDDVideoStretch = 0;
    MakeGraphicSource(g, 0, GRAPHIC_BLOCK, 0, 0, nullptr, 0);
    EXPECT_EQ(g.m_pSurface, S(3));
    SelectObjectSheets();
    EXPECT_EQ(g_pMarkSheet, S(44));
    EXPECT_EQ(g_pWorkSheet, S(69));
}

TEST_F(GraphicSourceTest, IconsOfEveryKindDrawWithoutSurfaces) {
    for (int kind = 0; kind <= 5; ++kind) {
        // The numbers cover an ordinary picture, one far beyond the slot table and a negative one.
        // Database graphics are left out because they need an entry set up first.
        for (int n : {0, 17, 3000, -20}) {
            if (kind == GRAPHIC_DATABASE) continue;
            DrawObjectGraphic(&BackBuffer, 4, 4, kind, n, 3);
        }
    }
    // Both the cell size and the surface width are 0, so each divisor in the cell calculation
    // would be 0 without its lower bound.
    DbGraphic(1, 1, 0, 0);
    DrawObjectGraphic(&BackBuffer, 4, 4, GRAPHIC_DATABASE, 1, 3);
    EXPECT_EQ(g_bClosing, 0);
}

}  // namespace

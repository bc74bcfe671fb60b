// The world map's rules: which entry a world shows, and the cells the cursor reads.
#include "scenes/SceneWorldMap.h"

#include <gtest/gtest.h>

#include <climits>

#include "app/SceneManager.h"
#include "records/WorldMapData.h"
#include "res/SampleProject.h"
#include "support/PlayHarness.h"
#include "support/TestProject.h"
#include "sysdata/SaveData.h"

namespace {

// Each test starts from reset save data and the sample map. Both are process-wide globals, so
// TearDown puts them back, or a flag, variable or score set here would leak into later tests.
class WorldMapRules : public ::testing::Test {
protected:
    void SetUp() override {
        g_SaveData.Reset(0);
        res::MakeSampleWorldMap(g_WorldMapData);
    }
    void TearDown() override {
        g_SaveData.Reset(0);
        g_WorldMapData.SetDefaults();
        g_WorldMapData.m_vTerrain.clear();
    }

    // Sets only the conditions the rules tests need; the other fields keep their defaults. A flag
    // of 0 and a total of 0 ask for nothing, so such an entry holds even on a fresh save.
    static cWorldStage Entry(int kind, int requiredFlag, int requiredTotal) {
        cWorldStage s;
        s.m_nKind = kind;
        s.m_nRequiredFlag = requiredFlag;
        s.m_nRequiredTotal = requiredTotal;
        return s;
    }

    cSceneWorldMap scene;
};

TEST_F(WorldMapRules, VariableTestsCompareByEveryCode) {
    struct Case {
        int code;
        int32_t d, c;
        bool holds;
    };
    // Codes 0 to 5 are ==, !=, >=, <=, > and < with d on the left; 6 is "d is a multiple of c" and
    // 7 its opposite; the unknown code 8 never holds. INT_MIN with -1 is here because the
    // quotient, 2147483648, does not fit 32 bits, so a plain % would be undefined.
    const Case kCases[] = {
        {0, 5, 5, true},        {0, 5, 4, false},      {1, 5, 4, true},        {1, 5, 5, false},
        {2, 5, 5, true},        {2, 4, 5, false},      {3, 5, 5, true},        {3, 6, 5, false},
        {4, 6, 5, true},        {4, 5, 5, false},      {5, 4, 5, true},        {5, 5, 5, false},
        {6, -9, 3, true},       {6, 10, 3, false},     {6, 7, 0, true},        // c = 0 divides everything
        {7, 10, 3, true},       {7, -9, 3, false},     {7, 7, 0, false},       {8, 5, 5, false},
        {6, INT_MIN, -1, true}, {7, INT_MIN, -1, false}, {6, INT_MIN, 3, false}, {7, INT_MIN, 3, true},
        {6, INT_MIN, INT_MIN, true},
    };
    cWorld world;
    world.m_vStage.assign(1, Entry(WORLD_STAGE_STAGE, 0, 0));
    // A reference into the world, so each case below changes the very entry PickStage reads. With
    // no flag or score asked for, only the variable test can make the result null.
    cWorldStage& s = world.m_vStage[0];
    s.m_nVariable = 1;
    for (const Case& c : kCases) {
        g_SaveData.m_vVariables[1] = c.d;
        s.m_nValue = c.c;
        s.m_nOperator = c.code;
        EXPECT_EQ(scene.PickStage(&world) != nullptr, c.holds) << "code " << c.code << ": " << c.d << ", " << c.c;
        EXPECT_EQ(WorldVariableTest(c.d, c.c, c.code), c.holds);
    }
}

TEST_F(WorldMapRules, TheFirstEntryWhoseFlagsAndScoresHoldIsShown) {
    cWorld world;
    // The wall asks for nothing and stands last as the fallback; placed earlier it would hide the
    // entries after it.
    world.m_vStage = {Entry(WORLD_STAGE_STAGE, 3, 0), Entry(WORLD_STAGE_STAGE, 0, 100), Entry(WORLD_STAGE_WALL, 0, 0)};
    struct Case {
        bool flag3;
        int total;
        int shown;  // entry index
    };
    // A total of 99 falls through to the wall and 100 is just enough for entry 1. With flag 3 set
    // as well, entries 0 and 1 both hold and the earlier one wins.
    const Case kCases[] = {{false, 0, 2}, {true, 0, 0}, {false, 99, 2}, {false, 100, 1}, {true, 100, 0}};
    for (const Case& c : kCases) {
        g_SaveData.m_vStageCleared[3] = c.flag3 ? 1 : 0;
        g_SaveData.m_nResultTotal = c.total;
        // Addresses are compared: the result must point into the world's own list, not at a copy.
        EXPECT_EQ(scene.PickStage(&world), &world.m_vStage[c.shown]) << c.flag3 << " " << c.total;
    }
    world.m_vStage.pop_back();
    g_SaveData.m_vStageCleared[3] = 0;
    g_SaveData.m_nResultTotal = 0;
    EXPECT_EQ(scene.PickStage(&world), nullptr) << "no entry holds: the world behaves as its terrain";
    EXPECT_EQ(scene.PickStage(nullptr), nullptr);

    // Replaying: a cleared stage, or one that can always be played.
    cWorldStage& stage = world.m_vStage[0];
    stage.m_nClearFlag = 4;
    EXPECT_EQ(scene.CanReplay(&stage), 0);
    g_SaveData.m_vStageCleared[4] = 1;
    EXPECT_EQ(scene.IsCleared(&stage), 1);
    EXPECT_EQ(scene.CanReplay(&stage), 1);
    // Uncleared again, so the next yes can only come from m_bConfirmOnKey.
    g_SaveData.m_vStageCleared[4] = 0;
    stage.m_bConfirmOnKey = 1;
    EXPECT_EQ(scene.CanReplay(&stage), 1);
    EXPECT_EQ(scene.CanReplay(nullptr), 0);
}

TEST_F(WorldMapRules, CellIndexKeepsEveryEdgeInsideTheMap) {
    // Rows are 64 cells apart: the next power of two above the map's width.
    const int w = res::SAMPLE_MAP_WIDTH, h = res::SAMPLE_MAP_HEIGHT, s = 6;
    ASSERT_EQ(g_WorldMapData.m_nPitchShift, s);
    ASSERT_LE(w, 1 << s);
    ASSERT_GT(w, 1 << (s - 1));
    struct Case {
        int x, y, index;
    };
    // Each axis is clamped by itself: (-5, 3) becomes (0, 3), index 3 * 64 = 192, while (7, 8)
    // stays and gives 7 + 512 = 519. Unclamped, x = -1 in a lower row would land in the row before
    // it.
    const Case kCases[] = {
        {0, 0, 0},           {w - 1, 0, w - 1},          {w, 0, w - 1},          {-1, 0, 0},
        {0, -1, 0},          {-100, -100, 0},            {0, h - 1, (h - 1) << s}, {0, h, (h - 1) << s},
        {w - 1, h - 1, w - 1 + ((h - 1) << s)}, {w + 40, h + 40, w - 1 + ((h - 1) << s)}, {-5, 3, 3 << s},
        {7, 8, 7 + (8 << s)},
    };
    for (const Case& c : kCases) EXPECT_EQ(WorldCellIndex(c.x, c.y), c.index) << c.x << ", " << c.y;
}

// The map's first cell holds the town (always playable, so no prompt of its own) and the start is
// the open ground east of it: one step left must show the town's stage.
TEST(WorldMapInPlayer, AStageAtTheFirstCellIsShownWhenTheCursorStepsOntoIt) {
    testsupport::PlayHarness h;
    ASSERT_TRUE(h.StartAtTitle([] {
        ASSERT_TRUE(testsupport::ChangeTestWorldMap([](cWorldMapData& map) {
            map.Cell(0, 0) = map.Cell(1, 0) = 0;  // grass
            map.m_nStartX = 1;
            map.m_nStartY = 0;
            for (cWorld& world : map.m_vNode) {
                // The town is found by its always-playable first entry, not by its place in the
                // list.
                if (world.m_vStage[0].m_bConfirmOnKey) {
                    world.m_nX = 0;
                    world.m_nY = 0;
                }
            }
        }));
    }));
    // New game, into the first free slot.
    h.Run(120, "20 down 90\n22 up 90\n40 down 90\n42 up 90\n");
    cScene* map = g_SceneManager.Scene(SCENE_WORLDMAP);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->m_nPhase, WORLDMAP_PHASE_CURSOR);
    ASSERT_EQ(g_SaveData.m_strStageBase, "") << "no stage under the start";
    // Key 37 is the left arrow, held for two frames: the cursor goes from x 1 to x 0, whose cell
    // index is 0 and must still count as a real cell.
    h.Run(10, "1 down 37\n3 up 37\n");
    EXPECT_EQ(g_SaveData.m_strStageBase, "data\\lvd7\\town.");
    EXPECT_EQ(map->m_nPhase, WORLDMAP_PHASE_CURSOR);
}

}  // namespace

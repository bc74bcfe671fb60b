#include <gtest/gtest.h>

#include "records/WorldMapData.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/StageBytes.h"

namespace {

using stagebytes::WorldMap;
using stagebytes::WorldNode;
using stagebytes::WorldStage;

class WorldMapTest : public ::testing::Test {
protected:
    void SetUp() override { nDataVersion = DATA_VERSION; }
    static int Load(cWorldMapData& map, const std::string& bytes) {
        FilePtr fp = MemoryFile(bytes);
        uint32_t version;
        if (!ReadU32(fp.get(), version)) return 0;
        nFileVersion = version;
        return map.Load(fp.get());
    }
    static WorldMap SmallMap() {
        WorldMap m;
        m.name = "世界";
        m.terrain = {{0, 0, 5, "草原", ""}, {0, 1, 0, "山", ""}, {0, 0, 7, "橋", ""}};
        m.grid.assign(15 * 32, 0);
        m.grid[3 + (2 << 5)] = 1;
        m.grid[4 + (2 << 5)] = -3;
        m.grid[5 + (2 << 5)] = 7;
        WorldStage cave;
        cave.members = {{1, 0}, {3, 4}, {11, 2}, {12, 1}, {13, 1}, {14, 6}};
        cave.stageFile = "data\\lvd7\\cave-1.lvd7";
        WorldStage boss;
        boss.stageFile = "data\\lvd7\\boss.lvd7";
        m.nodes = {WorldNode{9, 7, "洞窟", {cave, boss}}, WorldNode{25, 3, "外", {}}, WorldNode{-1, 3, "負", {}}};
        m.groups = {WorldNode{0, 0, "デフォルト", {}}};
        return m;
    }
};

TEST_F(WorldMapTest, CurrentFileLoadsAndIsFixedUp) {
    cWorldMapData map;
    ASSERT_EQ(Load(map, stagebytes::WorldMapFile(DATA_VERSION, SmallMap())), 1);
    EXPECT_EQ(map.m_strName, "世界");
    EXPECT_EQ(map.m_nPitchShift, 5);
    ASSERT_EQ(map.m_vTerrain.size(), 3u);
    EXPECT_EQ(map.m_vTerrain[1].m_bImpassable, 1);
    EXPECT_EQ(map.Cell(3, 2), 1);
    EXPECT_EQ(map.Cell(4, 2), 0);   // negative
    EXPECT_EQ(map.Cell(5, 2), 0);   // beyond the terrain kinds
    // The node at column 25 of a 20-wide map is dropped; a negative column stays.
    ASSERT_EQ(map.m_vNode.size(), 2u);
    EXPECT_EQ(map.m_vNode[1].m_nX, -1);
    ASSERT_NE(map.FindEntry(9, 7), nullptr);
    EXPECT_EQ(map.FindEntry(9, 7)->m_vStage[0].m_nRequiredTotal, 2);
    EXPECT_EQ(map.FindEntry(1, 1), nullptr);

    EXPECT_EQ(map.FindStage("data\\lvd7\\cave.", 1, 1, 6), 1);
    EXPECT_EQ(map.FindStage("data\\lvd7\\cave.", 0, 0, 0), 0);   // a variation entry
    EXPECT_EQ(map.FindStage("data\\lvd7\\boss.", 0, 0, 0), 1);
    EXPECT_EQ(map.FindStage("data\\lvd7\\boss", 0, 0, 0), 0);
}

TEST_F(WorldMapTest, OldFileGetsTheTenTerrainKindsAndNoRequiredTotal) {
    const uint32_t v = 200;
    cWorldMapData map;
    ASSERT_EQ(Load(map, stagebytes::WorldMapFile(v, SmallMap())), 1);
    ASSERT_EQ(map.m_vTerrain.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(map.m_vTerrain[i].m_nTile, i);
        EXPECT_EQ(map.m_vTerrain[i].m_bImpassable, i < 5 ? 1 : 0);
        EXPECT_EQ(map.m_vTerrain[i].m_strName, i < 5 ? "移動不可" : "移動可");
    }
    EXPECT_EQ(map.FindEntry(9, 7)->m_vStage[0].m_nRequiredTotal, 0);
    EXPECT_EQ(map.FindEntry(9, 7)->m_vStage[0].m_bVariation, 0);
    EXPECT_EQ(map.FindEntry(9, 7)->m_vStage[0].m_nVariationKey1, 1);
    EXPECT_EQ(map.Cell(5, 2), 7);   // ten kinds now
}

TEST_F(WorldMapTest, PitchThatTheGridCannotHoldIsRefused) {
    struct Case {
        int32_t width, shift;
        size_t grid;
        int expected;
    };
    const Case kCases[] = {
        {20, 5, 15 * 32, 1},
        {40, 6, 15 * 64, 1},    // more cells than a count that goes unmeasured
        {20, 31, 15 * 32, 0},   // shift beyond 30
        {20, -1, 15 * 32, 0},
        {20, 6, 15 * 32, 0},    // rows of 64 need a longer grid
        {40, 5, 15 * 32, 0},    // wider than the pitch
        {20, 5, 15 * 32 - 1, 0},
    };
    for (const Case& c : kCases) {
        WorldMap m = SmallMap();
        m.width = c.width;
        m.shift = c.shift;
        m.grid.assign(c.grid, 0);
        cWorldMapData map;
        EXPECT_EQ(Load(map, stagebytes::WorldMapFile(DATA_VERSION, m)), c.expected) << c.width << " " << c.shift;
    }
}

TEST_F(WorldMapTest, StageEntryNamingAFlagOrVariableThatDoesNotExistIsRefused) {
    // Clear flags 0-999 and game variables 0-1000 exist; a required flag or variable of 0 means none.
    // A stage played as a variation sets the game variable its first key names.
    struct Case {
        int member;
        int32_t value;
        int expected;
        int32_t variation = 0;
    };
    const Case kCases[] = {
        {3, 999, 1},  {3, 1000, 0},  {3, -1, 0},        // clear flag
        {7, 999, 1},  {7, 1000, 0},  {7, -5, 1},        // required flag: only a positive one is looked up
        {8, 1000, 1}, {8, 1001, 0},  {8, -1, 0},        // variable
        {13, 1000, 1, 1}, {13, 1001, 0, 1}, {13, 5000, 0, 1}, {13, -1, 0, 1},   // variation key 1: a variable
        {13, 5000, 1, 0},                               // no variation: the key is not used
        {14, 5000, 1, 1}, {14, -7, 1, 1},               // variation key 2: the value it is given
    };
    for (const Case& c : kCases) {
        WorldMap m = SmallMap();
        m.nodes[0].entries[1].members[12] = c.variation;
        m.nodes[0].entries[1].members[c.member] = c.value;
        cWorldMapData map;
        EXPECT_EQ(Load(map, stagebytes::WorldMapFile(DATA_VERSION, m)), c.expected)
            << c.member << " = " << c.value << " variation " << c.variation;
    }
}

TEST_F(WorldMapTest, SetSizeKeepsCellsAtTheirPlaces) {
    cWorldMapData map;
    map.Cell(19, 14) = 3;
    map.Cell(2, 1) = 4;
    EXPECT_EQ(map.SetSize(0, 15), 0);
    EXPECT_EQ(map.m_nWidth, 20);
    ASSERT_EQ(map.SetSize(21, 15), 1);
    EXPECT_EQ(map.m_nPitch, 32);
    EXPECT_EQ(map.Cell(19, 14), 3);
    ASSERT_EQ(map.SetSize(33, 15), 1);
    EXPECT_EQ(map.m_nPitch, 64);
    EXPECT_EQ(map.m_nPitchShift, 6);
    EXPECT_EQ(map.Cell(19, 14), 3);
    EXPECT_EQ(map.Cell(2, 1), 4);
    ASSERT_EQ(map.SetSize(1, 1), 1);
    EXPECT_EQ(map.m_nPitch, 1);
}

}  // namespace

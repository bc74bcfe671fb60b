/*
 * Checks how a palette item becomes a placed or carried object: its size, box and picture timing,
 * its position on the map, and copying. Each test builds an item with Item(), hands it to
 * InitFromPalette and reads the object's fields back. The fixture pins the stage's object box at
 * 20 x 12 dots, and the expected sizes and positions are worked out from that box and the item's
 * scale, so a new box size means new expected numbers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ActorTestEnv.h"
#include "actors/PlacedObject.h"

namespace {

constexpr int kPlacedItemLoop = 24;

// An item of the given scale whose commands repeat one command three times.
cItemData Item(int8_t scale) {
    cItemData item;
    item.m_cSize = scale;
    item.m_sGraphic = 9;
    item.m_vItemCmd.resize(2);
    for (cCmdRecord& c : item.m_vItemCmd) c.m_nFamily = 1;
    item.m_vItemCmd[0].m_nKind = kPlacedItemLoop;
    // Three repeats of a body of one command: unrolling drops the loop record and leaves three
    // copies of the second command, so a list of 2 becomes a list of 3.
    item.m_vItemCmd[0].m_vParam.assign({3, 1});
    item.m_vItemCmd[1].m_nKind = 5;
    return item;
}

class PlacedObjectTest : public ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        // The box sizes are global, so they are saved before being overwritten and restored in
        // TearDown. Entry 0 is the width and entry 1 the height.
        m_savedBox[0] = g_StageData.m_nObjectBox[0];
        m_savedBox[1] = g_StageData.m_nObjectBox[1];
        g_StageData.m_nObjectBox[0] = 20;
        g_StageData.m_nObjectBox[1] = 12;
    }
    void TearDown() override {
        g_StageData.m_nObjectBox[0] = m_savedBox[0];
        g_StageData.m_nObjectBox[1] = m_savedBox[1];
        ActorTest::TearDown();
    }
    int32_t m_savedBox[2] = {};
};

TEST_F(PlacedObjectTest, SetUpFromTheStagesItemSizeNeverFallingWithItsOwnCommands) {
    cPlacedObject o;
    o.InitFromPalette(7, Item(0), 0);
    EXPECT_EQ(o.m_nId, 7);
    EXPECT_EQ(o.m_ItemData.m_cSize, 1) << "scale 0 reads as 1";
    EXPECT_EQ(o.m_nGraphic, 9);
    EXPECT_EQ(o.m_nWidth, 20);
    EXPECT_EQ(o.m_nHeight, 12);
    // The box is centred in a 32-dot cell: (32 - 20) / 2 = 6 across and (32 - 12) / 2 = 10 down.
    EXPECT_EQ(o.m_nBoxX, 6);
    EXPECT_EQ(o.m_nBoxY, 10);
    EXPECT_EQ(o.m_nBoxW, 32);
    EXPECT_EQ(o.m_bFlying, 1);
    EXPECT_EQ(o.m_cBlockMode, 0);
    EXPECT_EQ(o.m_nLife, LIFE_UNLIMITED);
    EXPECT_EQ(o.m_bCarried, 0);
    EXPECT_EQ(o.m_bPresent, 0);
    ASSERT_EQ(o.m_ItemData.m_vItemCmd.size(), 3u) << "the loop is unrolled in the copy only";

    // The picture alternates between the frame column's two cells, each held for 15 frames.
    std::vector<int> cells;
    // Indices run to 60, enough for changes at 15, 30, 45 and 60. The checks below fix the spacing
    // between changes, not the index of the first one.
    for (int i = 0; i < 61; ++i) cells.push_back(o.m_Anim.Advance());
    EXPECT_EQ(cells[0], 0);
    std::vector<int> changes;
    for (int i = 1; i < 61; ++i)
        if (cells[i] != cells[i - 1]) changes.push_back(i);
    ASSERT_EQ(changes.size(), 4u);
    for (size_t i = 1; i < changes.size(); ++i) EXPECT_EQ(changes[i] - changes[i - 1], 15);
    EXPECT_EQ(cells[changes[0]], 1);
}

TEST_F(PlacedObjectTest, ScaleGrowsAPlacedItemButNotACarriedOne) {
    cPlacedObject placed, carried;
    placed.InitFromPalette(1, Item(3), 0);
    carried.InitFromPalette(2, Item(3), 1);
    // Scale 3 multiplies the base sizes: 20 x 3, 12 x 3 and 32 x 3. The carried object gets the
    // same item yet stays 20 wide.
    EXPECT_EQ(placed.m_nWidth, 60);
    EXPECT_EQ(placed.m_nHeight, 36);
    EXPECT_EQ(placed.m_nBoxW, 96);
    EXPECT_EQ(carried.m_nWidth, 20);
    EXPECT_EQ(carried.m_bCarried, 1);
    EXPECT_EQ(carried.m_bPresent, 1) << "a carried item is present without being placed";
}

TEST_F(PlacedObjectTest, BlockPositionCentresTheBaseBoxAndScalingKeepsTheCentre) {
    struct Case {
        int8_t scale;
        double x, y;
    };
    // Cell (4, 6) of the stage starts at map dots ((4 + 10) x 32, (6 + 10) x 32) = (448, 512).
    const Case kCases[] = {
        {1, 448 + 6 + 0.5, 512 + 10},
        // Twice as large: x moves back by half the base width, y up by the base height and box y.
        {2, 448 + 6 + 0.5 - 10, 512 + 10 - (12 + 10)},
    };
    for (const Case& c : kCases) {
        cPlacedObject o;
        o.InitFromPalette(1, Item(c.scale), 0);
        EXPECT_EQ(o.SetBlockPosition(4, 6, 1), 0);
        EXPECT_DOUBLE_EQ(o.m_dX, c.x) << int(c.scale);
        EXPECT_DOUBLE_EQ(o.m_dY, c.y) << int(c.scale);
        // Right and bottom are the last dots covered, hence the - 1. At scale 2 the item runs from
        // 444.5 to 483.5, and its middle, 444.5 + 20 = 464.5, equals 454.5 + 10 at scale 1.
        EXPECT_DOUBLE_EQ(o.m_dRight, c.x + o.m_nWidth - 1);
        EXPECT_DOUBLE_EQ(o.m_dBottom, c.y + o.m_nHeight - 1);
        // Columns are 32 dots wide and counted from the map's edge: 454 >> 5 = 14 at scale 1, 444
        // >> 5 = 13 at scale 2.
        EXPECT_EQ(o.m_nLeftCol, static_cast<int>(c.x) >> 5);
    }
}

TEST_F(PlacedObjectTest, VerticalScaleChangeMovesByTheBaseHeightAndBoxAndClampsToTheMap) {
    cPlacedObject o;
    o.InitFromPalette(1, Item(1), 0);
    o.SetBlockPosition(4, 6, 1);
    const double y = o.m_dY;
    o.OnScaleY(1, 1, 0);
    EXPECT_DOUBLE_EQ(o.m_dY, y);
    // Going from scale 1 to 3 is two steps of 22 dots, so the top rises by 44, from 522 to 478.
    o.OnScaleY(3, 1, 0);
    EXPECT_DOUBLE_EQ(o.m_dY, y - 2 * (12 + 10));
    // Near the top of the map the clamp holds it at 0.
    o.SetBlockPosition(0, -10, 1);
    // Row -10 starts at map dot 0, which puts the base box's top at 10. Three steps up would be 66
    // dots, past the map's top.
    o.OnScaleY(4, 1, 1);
    EXPECT_DOUBLE_EQ(o.m_dY, 0);
    EXPECT_DOUBLE_EQ(o.m_dBottom, o.m_nHeight - 1);
}

TEST_F(PlacedObjectTest, AssignCopiesTheObjectTheItemAndTheCarriedFlag) {
    cPlacedObject source;
    source.InitFromPalette(5, Item(2), 1);
    source.m_dX = 100.25;
    source.m_nLife = 42;
    cPlacedObject copy;
    copy.Assign(source);
    EXPECT_EQ(copy.m_nId, 5);
    EXPECT_DOUBLE_EQ(copy.m_dX, 100.25);
    EXPECT_EQ(copy.m_nLife, 42);
    EXPECT_EQ(copy.m_bCarried, 1);
    // The source's list was already unrolled by InitFromPalette, so the copy holds 3 commands. The
    // item's scale also stays 2, although a carried object is not enlarged by it.
    EXPECT_EQ(copy.m_ItemData.m_vItemCmd.size(), 3u);
    EXPECT_EQ(copy.m_ItemData.m_cSize, 2);
}

}  // namespace

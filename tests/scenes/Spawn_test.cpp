// Placing the stage's characters and items, and what summons put into the running stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "actors/ActorTestEnv.h"
#include "records/Palette.h"
#include "scenes/ScenePlay.h"

namespace {

// Fixture for the play scene's spawn and summon calls. These read global project and stage
// settings, so SetUp saves the ones it replaces and TearDown puts them back; a test may change the
// three switches or common block 0 without affecting the next test.
class Spawn : public ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        m_savedGroupSwitch = g_SystemData.m_bGroupOffsetCurrentOnly;
        m_savedProtect = g_SystemData.m_bProtectAlways;
        m_savedMark = g_SystemData.m_bMarkPassingCharas;
        m_savedCommonBlocks = g_CommonPalette.m_vBlock;
        std::copy_n(g_StageData.m_nCharaBoxA, 4, m_savedCharaBox);
        std::copy_n(g_StageData.m_nObjectBox, 2, m_savedObjectBox);
        // Characters 16 x 24 on their cell's bottom, items 28 x 28.
        const int32_t charaBox[4] = {16, 24, 16, 16}, objectBox[2] = {28, 28};
        std::copy_n(charaBox, 4, g_StageData.m_nCharaBoxA);
        std::copy_n(objectBox, 2, g_StageData.m_nObjectBox);
        g_StageData.m_nCharaBoxAAlign[0] = 1;
        g_SystemData.m_bGroupOffsetCurrentOnly = g_SystemData.m_bProtectAlways = g_SystemData.m_bMarkPassingCharas = 0;
        // Common block 0 is what an erasing or toggling summon leaves behind, so it is made
        // recognisable here: graphic 0 and no hit kind.
        cBlockData empty;
        empty.m_sGraphic = 0;
        empty.m_cHitKind = 0;
        g_CommonPalette.m_vBlock.assign(1, empty);
        Play().m_Heroes.assign(1, cHero());
        // The hero stands far from everything the tests place.
        Place(Hero(), 1400, 1200, 16, 24);
        // Table rows are padded to a power of two, so that a cell's index is col + (row <<
        // m_nCellsShift). The size therefore uses m_nCellsPow2 rather than the number of columns
        // in use.
        const size_t cells = static_cast<size_t>(Play().m_ScrollX.m_nCellsPow2) * Play().m_ScrollY.m_nCells;
        Play().m_MapCells.assign(cells, cMapCell());
        // The table was filled directly, so the running hash is set to match it. Block tests later
        // compare the two again.
        Play().m_nCellHash = CellHash();
    }
    // Restores the globals before the base class takes its own environment down, the reverse of
    // the order in SetUp.
    void TearDown() override {
        g_SystemData.m_bGroupOffsetCurrentOnly = m_savedGroupSwitch;
        g_SystemData.m_bProtectAlways = m_savedProtect;
        g_SystemData.m_bMarkPassingCharas = m_savedMark;
        g_CommonPalette.m_vBlock = m_savedCommonBlocks;
        std::copy_n(m_savedCharaBox, 4, g_StageData.m_nCharaBoxA);
        std::copy_n(m_savedObjectBox, 2, g_StageData.m_nObjectBox);
        ActorTest::TearDown();
    }

    cHero& Hero() { return Play().m_Heroes.front(); }

    // Sets size and position together, since the edges are stored and not derived. Right and
    // bottom are the last dots inside the box: x 600 with width 16 gives m_dRight 615.
    static void Place(cChara& c, double x, double y, int w, int h) {
        c.m_nWidth = w;
        c.m_nHeight = h;
        c.m_dX = x;
        c.m_dY = y;
        c.m_dRight = x + w - 1;
        c.m_dBottom = y + h - 1;
    }

    // The map hash as a fresh setup would compute it.
    uint64_t CellHash() {
        uint64_t h = 0;
        // XOR makes the result independent of the order of the cells, and a single cell can be
        // exchanged by XORing its old digest out and the new one in. That is why a full recount
        // can serve as the check on a hash kept up to date write by write.
        for (int i = 0; i < static_cast<int>(Play().m_MapCells.size()); ++i) h ^= MapCellDigest(i, Play().m_MapCells[i]);
        return h;
    }
    int CellAt(double x, double y) {
        // Adds half a cell and half a dot for rounding, then divides by 32 with the shift. For x =
        // 470 this is 486 >> 5 = 15, for y = 380 it is 396 >> 5 = 12. The cast truncates toward
        // zero, so it suits positions inside the map only.
        const int col = static_cast<int>(x + 16.5) >> 5, row = static_cast<int>(y + 16.5) >> 5;
        return col + (row << Play().m_ScrollX.m_nCellsShift);
    }

    int32_t m_savedGroupSwitch = 0, m_savedProtect = 0, m_savedMark = 0;
    CheckedVector<cBlockData> m_savedCommonBlocks;
    int32_t m_savedCharaBox[4] = {}, m_savedObjectBox[2] = {};
};

// Builds a character template whose copy i is shifted by base + step * i on each axis. The count
// is that of the further copies: 2 places three characters, 0 places one and -1 none.
cCharaTemplate Group(int8_t count, int16_t baseX, int16_t stepX, int16_t baseY, int16_t stepY) {
    cCharaTemplate t;
    t.m_vFlow.clear();
    t.m_cCloneCount = count;
    t.m_sOffsetX = baseX;
    t.m_sOffsetStepX = stepX;
    t.m_sOffsetY = baseY;
    t.m_sOffsetStepY = stepY;
    return t;
}

// Lets the side and layer lists, which hold bare pointers, be compared by id and order.
std::vector<int> Ids(const std::list<cChara*>& list) {
    std::vector<int> ids;
    for (const cChara* c : list) ids.push_back(c->m_nId);
    return ids;
}

TEST_F(Spawn, AGroupPlacesCopiesByItsOffsetsMirroredByFacingAndAxisSwitch) {
    struct Case {
        int8_t facing, mirrorX, mirrorY;
        int signX, signY;
        int32_t currentOnly;
    };
    const Case kCases[] = {
        {0, 1, 1, 1, 1, 0},     // facing left: never mirrored
        {1, 1, 0, -1, 1, 0},
        {1, 0, 1, 1, -1, 0},
        {1, 1, 1, -1, -1, 1},   // the project keeps the creation point
    };
    // One character without offsets gives the reference position, so the cases below test the
    // shifts alone and need not repeat how a cell becomes a position.
    cCharaTemplate single = Group(0, 0, 0, 0, 0);
    int counter = 0;
    Play().SpawnStageChara(Play().m_Charas, 10, 8, counter, single, nullptr);
    ASSERT_EQ(Play().m_Charas.size(), 1u);
    // Copied by value, because clearing the list destroys the original.
    const cStageChara ref = *Play().m_Charas.front();
    Play().m_Charas.clear();

    for (const Case& c : kCases) {
        g_SystemData.m_bGroupOffsetCurrentOnly = c.currentOnly;
        cCharaTemplate t = Group(2, 4, 32, 2, 16);
        t.m_cDirection = c.facing;
        t.m_cMirrorOffsetX = c.mirrorX;
        t.m_cMirrorOffsetY = c.mirrorY;
        CharaList list;
        counter = 20;
        Play().SpawnStageChara(list, 10, 8, counter, t, nullptr);
        ASSERT_EQ(list.size(), 3u);
        EXPECT_EQ(counter, 23);
        int i = 0;
        for (const auto& s : list) {
            // Copy 1 is shifted by 4 + 32 = 36 dots across and 2 + 16 = 18 down, copy 2 by 68 and
            // 34. A mirrored axis negates the base offset as well as the step.
            const double dx = c.signX * (4 + 32 * i), dy = c.signY * (2 + 16 * i);
            EXPECT_EQ(s->m_nId, 20 + i);
            EXPECT_EQ(s->m_sCloneValue, i);
            EXPECT_DOUBLE_EQ(s->m_dX, ref.m_dX + dx) << int(c.facing) << " copy " << i;
            EXPECT_DOUBLE_EQ(s->m_dRight, ref.m_dRight + dx);
            EXPECT_DOUBLE_EQ(s->m_dY, ref.m_dY + dy);
            EXPECT_DOUBLE_EQ(s->m_dBottom, ref.m_dBottom + dy);
            // The origin normally moves along with the copy. With m_bGroupOffsetCurrentOnly set,
            // the whole group shares the origin of the unshifted character.
            EXPECT_DOUBLE_EQ(s->m_dOriginX, ref.m_dOriginX + (c.currentOnly ? 0 : dx));
            EXPECT_DOUBLE_EQ(s->m_dOriginY, ref.m_dOriginY + (c.currentOnly ? 0 : dy));
            ++i;
        }
    }
}

TEST_F(Spawn, CopiesOutsideTheStageAreDroppedWithoutTakingAnId) {
    // Cell 0's copy stands at the stage's left edge; each further copy is 6 dots more to the left.
    CharaList list;
    int counter = 5;
    // Four copies are tried, at shifts of 0, -6, -12 and -18 dots, and the first two are kept. The
    // counter advances for kept copies alone, so the ids have no gaps.
    Play().SpawnStageChara(list, 0, 3, counter, Group(3, 0, -6, 0, 0), nullptr);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(counter, 7);
    EXPECT_EQ(list.front()->m_nId, 5);
    EXPECT_EQ(list.back()->m_nId, 6);
    for (const auto& s : list) EXPECT_TRUE(s->IsWithinStage(0));

    counter = 0;
    Play().SpawnStageChara(list, 0, 3, counter, Group(-1, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(counter, 0) << "a negative group count places nothing";
}

TEST_F(Spawn, EveryCopyOfACarrierHoldsTheCarriedItem) {
    cItemData jewel;
    jewel.m_sGraphic = 3;
    cPlacedObject item;
    item.InitFromPalette(9, jewel, 1);
    CharaList list;
    int counter = 0;
    Play().SpawnStageChara(list, 10, 8, counter, Group(1, 0, 40, 0, 0), &item);
    Play().SpawnStageChara(list, 20, 8, counter, Group(0, 0, 0, 0, 0), nullptr);
    ASSERT_EQ(list.size(), 3u);
    // Stops before the last character, which came from the second call and was given no item.
    for (auto it = list.begin(); it != std::prev(list.end()); ++it) {
        EXPECT_EQ((*it)->m_DropItem.m_bCarried, 1);
        EXPECT_EQ((*it)->m_DropItem.m_nId, 9);
        EXPECT_EQ((*it)->m_DropItem.m_ItemData.m_sGraphic, 3);
    }
    EXPECT_EQ(list.back()->m_DropItem.m_bCarried, 0);
    EXPECT_EQ(list.back()->m_DropItem.m_ItemData.m_sGraphic, 0) << "no item: nothing to show";
}

TEST_F(Spawn, PlacedObjectsMoveByTheirOffsetsAndOnlyInsideTheStageTakeAnId) {
    cItemData coin;
    coin.m_sItemValueA = 5;
    coin.m_sItemValueB = -3;
    PlacedList list;
    int counter = 2;
    Play().SpawnPlacedObject(list, 6, 4, counter, coin);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(counter, 3);
    const cPlacedObject& o = *list.front();
    EXPECT_EQ(o.m_nId, 2);
    cPlacedObject plain;
    plain.InitFromPalette(0, cItemData(), 0);
    // The same cell without the template's offsets, as a reference: m_sItemValueA shifts the
    // object across and m_sItemValueB down, and both edges have to move with the corner.
    plain.SetBlockPosition(6, 4, 1);
    EXPECT_DOUBLE_EQ(o.m_dX, plain.m_dX + 5);
    EXPECT_DOUBLE_EQ(o.m_dY, plain.m_dY - 3);
    EXPECT_DOUBLE_EQ(o.m_dRight, plain.m_dRight + 5);
    EXPECT_DOUBLE_EQ(o.m_dBottom, plain.m_dBottom - 3);

    // Column -1 and row kRows lie just outside the stage on either axis; neither call may add an
    // object or use up an id.
    Play().SpawnPlacedObject(list, -1, 4, counter, coin);
    Play().SpawnPlacedObject(list, 6, kRows, counter, coin);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(counter, 3);
}

TEST_F(Spawn, ASummonedCharacterTakesSideFacingOwnerLifetimeAndJoinsItsLists) {
    auto owner = std::make_unique<cStageChara>();
    owner->m_nId = 50;
    // Taken before the move: the list then owns the object, but its address stays the same.
    cStageChara* ownerPtr = owner.get();
    Play().m_Charas.push_back(std::move(owner));
    cCharaTemplate t = Group(0, 0, 0, 0, 0);
    // Side and score are set to values the summon must override: the side argument 3 replaces 1,
    // and m_bNoScore turns 100 into 0. The layer 5 is kept and decides which entry of m_ZLayers
    // the character joins.
    t.m_cSide = 1;
    t.m_nScore = 100;
    t.m_cZ = 5;
    cEdShot def;
    def.m_bNoScore = 1;
    def.m_bLifetime = 1;
    def.m_nLifetime = 5;
    def.m_bOwnerTriggers = 1;
    def.m_nAttackNo = 4;
    int counter = 60;
    SetLevel(3);
    Play().SummonChara(Play().m_Charas, 600.0, 500.0, 3, 1, def, t, counter, ownerPtr);
    ASSERT_EQ(Play().m_Charas.size(), 2u);
    EXPECT_EQ(counter, 61);
    const cStageChara& s = *Play().m_Charas.back();
    EXPECT_EQ(s.m_nId, 60);
    EXPECT_EQ(s.m_nSide, 3);
    EXPECT_EQ(s.m_Def.m_cDirection, 1);
    EXPECT_EQ(s.m_Def.m_nScore, 0);
    EXPECT_DOUBLE_EQ(s.m_dX, 600.0);
    EXPECT_DOUBLE_EQ(s.m_dY, 500.0);
    EXPECT_DOUBLE_EQ(s.m_dRight, 600.0 + s.m_nWidth - 1);
    // The origin lies 16 dots, half a cell, right of and below the summoned corner, whatever the
    // size of the character.
    EXPECT_DOUBLE_EQ(s.m_dOriginX, 616.0);
    EXPECT_DOUBLE_EQ(s.m_dOriginY, 516.0);
    // The lifetime is multiplied by 6 and by the level set above: 5 * 6 * 3 = 90. The item test
    // further down sets no level and gets 10 * 6 = 60.
    EXPECT_EQ(s.m_nLife, 5 * 6 * 3);
    EXPECT_EQ(s.m_bReportToOwner, 1);
    EXPECT_EQ(s.m_cReportNo, 4);
    EXPECT_EQ(s.m_pOwner, ownerPtr);
    EXPECT_EQ(s.m_vTargets[0], &Hero());
    EXPECT_EQ(Ids(Play().m_SideCharas[3]), std::vector<int>{60});
    EXPECT_EQ(Ids(Play().m_ZLayers[5]), std::vector<int>{60});

    // Outside the stage proper nothing is summoned.
    def.m_bLifetime = 0;
    // The refused summon must leave both the list and the id counter as they were.
    Play().SummonChara(Play().m_Charas, 100.0, 500.0, 3, 1, def, t, counter, ownerPtr);
    EXPECT_EQ(Play().m_Charas.size(), 2u);
    EXPECT_EQ(counter, 61);
}

TEST_F(Spawn, ASummonedItemTakesItsOffsetsAndLifetimeInsideTheStageOnly) {
    cItemData coin;
    coin.m_sItemValueA = 2;
    coin.m_sItemValueB = 7;
    cEdShot def;
    def.m_bLifetime = 1;
    def.m_nLifetime = 10;
    PlacedList list;
    int counter = 0;
    Play().SummonItem(list, 700.0, 600.0, def, coin, counter);
    ASSERT_EQ(list.size(), 1u);
    const cPlacedObject& o = *list.front();
    // The template's offsets are added to the given point: 700 + 2 and 600 + 7. The bottom edge is
    // then derived from the shifted corner.
    EXPECT_DOUBLE_EQ(o.m_dX, 702.0);
    EXPECT_DOUBLE_EQ(o.m_dY, 607.0);
    EXPECT_DOUBLE_EQ(o.m_dBottom, 607.0 + o.m_nHeight - 1);
    EXPECT_EQ(o.m_nLife, 60);
    EXPECT_EQ(counter, 1);
    Play().SummonItem(list, 700.0, 10.0, def, coin, counter);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(counter, 1);
}

// A block with a hit kind, which blocks summoned characters; the graphic number tells the tests
// which block a cell holds.
cBlockData Wall(int16_t graphic) {
    cBlockData b;
    b.m_sGraphic = graphic;
    b.m_cHitKind = 1;
    return b;
}

TEST_F(Spawn, ASummonedCharacterInABlockTriesUpLeftAndBothAndIsDroppedWhenAllAreBlocked) {
    const cCharaTemplate t = Group(0, 0, 0, 0, 0);
    const cEdShot def;
    int counter = 0;
    // A first summon into free cells, to learn the character's size. It must not exceed a cell, or
    // its corners would no longer lie in just two columns and two rows.
    Play().SummonChara(Play().m_Charas, 600.0, 500.0, 0, 1, def, t, counter, nullptr);
    ASSERT_EQ(Play().m_Charas.size(), 1u);
    const int w = Play().m_Charas.front()->m_nWidth, h = Play().m_Charas.front()->m_nHeight;
    ASSERT_TRUE(w <= 32 && h <= 32);
    // Summoned one dot into column c and row r: its corners lie in cells c - 1..c and r - 1..r.
    const int c = 20, r = 20;
    // Puts the right and bottom edges on the first dot of column c and row r. With a width of 16,
    // x is 640 - 16 + 1 = 625 and the right edge 640; one dot to the left it is 639, back in
    // column 19.
    const double x = c * 32 - w + 1, y = r * 32 - h + 1;
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> blocks;
        bool kept;
        double wantX, wantY;
    };
    // Each of the three blocked cases that is kept leaves one way out. With the row below blocked,
    // a step left still touches cell (c - 1, r), so only the step up succeeds. The cases therefore
    // do not fix the order in which the steps are tried.
    const Case kCases[] = {
        {"free", {}, true, x, y},
        {"below: one dot up", {{c - 1, r}, {c, r}}, true, x, y - 1},
        {"right: one dot left", {{c, r - 1}, {c, r}}, true, x - 1, y},
        {"below and right: up and left", {{c, r}, {c, r - 1}, {c - 1, r}}, true, x - 1, y - 1},
        {"everywhere: dropped", {{c, r}, {c, r - 1}, {c - 1, r}, {c - 1, r - 1}}, false, 0, 0},
    };
    for (const Case& k : kCases) {
        // Characters of the previous case have to go from the side and layer lists too, since
        // those hold pointers to objects owned by m_Charas.
        Play().ClearLists();
        Play().m_MapCells.assign(Play().m_MapCells.size(), cMapCell());
        for (auto [col, row] : k.blocks) Play().m_MapCells[col + (row << Play().m_ScrollX.m_nCellsShift)] = Wall(1);
        counter = 10;
        Play().SummonChara(Play().m_Charas, x, y, 0, 1, def, t, counter, nullptr);
        ASSERT_EQ(Play().m_Charas.size(), k.kept ? 1u : 0u) << k.name;
        EXPECT_EQ(counter, k.kept ? 11 : 10) << k.name;
        EXPECT_EQ(Play().m_SideCharas[0].size(), k.kept ? 1u : 0u) << k.name;
        if (!k.kept) continue;
        EXPECT_DOUBLE_EQ(Play().m_Charas.front()->m_dX, k.wantX) << k.name;
        EXPECT_DOUBLE_EQ(Play().m_Charas.front()->m_dY, k.wantY) << k.name;
    }
    Play().ClearLists();
}

TEST_F(Spawn, BlockSummonsWriteEraseAndToggleOnceAndKeepTheMapHash) {
    cEdShot write, erase, toggle;
    erase.m_nBlockMode = 1;
    toggle.m_nBlockMode = 2;
    const double x = 470, y = 380;
    const int cell = CellAt(x, y);
    // Set so that the write can be seen to reset the cell's state along with its block.
    Play().m_MapCells[cell].m_bCondPassed = 1;

    Play().SummonBlock(x, y, write, Wall(7));
    EXPECT_EQ(Play().m_MapCells[cell].m_sGraphic, 7);
    EXPECT_EQ(Play().m_MapCells[cell].m_bCondPassed, 0);
    EXPECT_EQ(Play().m_nCellHash, CellHash());

    Play().SummonBlock(x, y, erase, Wall(7));
    EXPECT_EQ(Play().m_MapCells[cell].m_sGraphic, 0) << "common block 0";
    EXPECT_EQ(Play().m_MapCells[cell].m_cHitKind, 0);

    // A formation that covers the cell twice in one toggle summon writes it once.
    Play().m_vToggledCells.clear();
    // m_vToggledCells remembers the cells already handled in the current summon, so the second
    // call skips this one and graphic 8 stays. Clearing the list stands for the start of a new
    // summon, which finds the cell filled and empties it.
    Play().SummonBlock(x, y, toggle, Wall(8));
    Play().SummonBlock(x, y, toggle, Wall(8));
    EXPECT_EQ(Play().m_MapCells[cell].m_sGraphic, 8);
    Play().m_vToggledCells.clear();
    Play().SummonBlock(x, y, toggle, Wall(8));
    EXPECT_EQ(Play().m_MapCells[cell].m_sGraphic, 0) << "the next toggle summon takes it away";
    EXPECT_EQ(Play().m_nCellHash, CellHash());
}

TEST_F(Spawn, AProtectedCellKeepsItsBlockAndAnEmptyOneOnlyWhenTheProjectAlwaysProtects) {
    cEdShot write;
    const double x = 500, y = 420;
    const int cell = CellAt(x, y);
    cBlockData guarded = Wall(3);
    // m_cNoOverlap protects the cell's present block from being replaced, even by a summon that
    // simply writes.
    guarded.m_cNoOverlap = 1;
    Play().m_MapCells[cell] = guarded;
    Play().SummonBlock(x, y, write, Wall(9));
    EXPECT_EQ(Play().m_MapCells[cell].m_sGraphic, 3);

    cBlockData emptyGuard;
    emptyGuard.m_sGraphic = 0;
    emptyGuard.m_cNoOverlap = 1;
    // A protected cell with graphic 0 counts as empty: it is kept with m_bProtectAlways set and
    // overwritten with 9 otherwise.
    for (int32_t always : {1, 0}) {
        g_SystemData.m_bProtectAlways = always;
        Play().m_MapCells[cell] = emptyGuard;
        Play().SummonBlock(x, y, write, Wall(9));
        EXPECT_EQ(Play().m_MapCells[cell].m_sGraphic, always ? 0 : 9);
    }
}

TEST_F(Spawn, ABlockSummonOutsideTheMapChangesNothing) {
    cEdShot write;
    const uint64_t before = Play().m_nCellHash;
    const double mapW = Play().m_ScrollX.m_nExtent, mapH = Play().m_ScrollY.m_nExtent;
    // Beyond the right edge the row length would otherwise lead into the next row.
    for (auto [x, y] : {std::pair{-40.0, 100.0}, std::pair{100.0, -40.0}, std::pair{mapW + 20, 100.0},
                        std::pair{100.0, mapH + 20}, std::pair{-1e300, 0.0}}) {
        // The last pair, -1e300, is beyond the range of int, where a cast is undefined, so the
        // position has to be rejected while it is still a double.
        Play().SummonBlock(x, y, write, Wall(9));
        EXPECT_EQ(Play().m_nCellHash, before) << x << " " << y;
    }
    // The cells are checked as well, because a write that failed to update the hash would go
    // unnoticed above.
    for (const cMapCell& c : Play().m_MapCells) ASSERT_EQ(c.m_sGraphic, cMapCell().m_sGraphic);
}

TEST_F(Spawn, ABlockThatRefusesToAppearOverTheHeroLeavesTheCellAndStopsTheHero) {
    const double x = 600, y = 600;
    const int cell = CellAt(x, y);
    const int col = static_cast<int>(x + 16.5) >> 5, row = static_cast<int>(y + 16.5) >> 5;
    // The cell is column 19, row 19, so the hero covers dots 612 to 627 across and 612 to 635
    // down, wholly inside its 608 to 639.
    Place(Hero(), col * 32 + 4, row * 32 + 4, 16, 24);
    cMapCell old;
    old = Wall(2);
    // Stored through StoreCell rather than written to the table, so that the hash compared below
    // takes in the old block.
    Play().StoreCell(cell, old);
    cEdShot refuse;
    refuse.m_bRefuseOverHero = 1;
    Play().SummonBlock(x, y, refuse, Wall(9));
    EXPECT_EQ(Play().m_MapCells[cell].m_sGraphic, 2);
    EXPECT_EQ(Hero().m_nStopSteps, 2);
    EXPECT_EQ(Play().m_nCellHash, CellHash());

    // Cleared so that the second summon has to set it again: the hero is stopped whether or not
    // the block appears, and the switch decides about the cell alone.
    Hero().m_nStopSteps = 0;
    cEdShot plain;
    Play().SummonBlock(x, y, plain, Wall(9));
    EXPECT_EQ(Play().m_MapCells[cell].m_sGraphic, 9) << "without the switch the block appears";
    EXPECT_EQ(Hero().m_nStopSteps, 2);
}

TEST_F(Spawn, MarkingSkipsPassingFlyersInactiveAndDeadCharacters) {
    const int col = 30, row = 20;
    const int cell = col + (row << Play().m_ScrollX.m_nCellsShift);
    Play().m_MapCells[cell] = Wall(4);
    struct Case {
        int flying, present, dead, markPassing;
        int wantStopped;
    };
    // Flying 1 is passed over unless m_bMarkPassingCharas is set, while flying 2 is caught without
    // it. Absent and dead characters are left alone.
    const Case kCases[] = {
        {0, 1, 0, 0, 1}, {1, 1, 0, 0, 0}, {1, 1, 0, 1, 1}, {2, 1, 0, 0, 1}, {0, 0, 0, 0, 0}, {0, 1, 1, 0, 0},
    };
    for (const Case& c : kCases) {
        Play().m_Charas.clear();
        auto s = std::make_unique<cStageChara>();
        s->SetFlying(c.flying);
        s->m_bPresent = c.present;
        s->m_bDead = c.dead;
        // 0.1 short of the next cell, so a comparison with the cell's last whole dot, 991 across,
        // would miss a character at 991.9.
        Place(*s, col * 32 + 32 - 0.1, row * 32 + 32 - 0.1, 16, 16);   // on the cell's last dot
        cStageChara& ref = *s;
        Play().m_Charas.push_back(std::move(s));
        g_SystemData.m_bMarkPassingCharas = c.markPassing;
        cEdShot refuse;
        refuse.m_bRefuseOverChara = 1;
        EXPECT_EQ(Play().MarkCharasInCell(cell, col, row, refuse), c.wantStopped);
        EXPECT_EQ(ref.m_nStopSteps, c.wantStopped ? 2 : 0) << c.flying << c.present << c.dead << c.markPassing;
    }
    // Just beyond the cell's rectangle nothing is caught.
    Place(*Play().m_Charas.front(), col * 32 + 32, row * 32, 16, 16);
    // The last case left the character dead, which would be reason enough for 0. Reviving it makes
    // its position, one whole cell further right, the only reason left.
    Play().m_Charas.front()->m_bDead = 0;
    Play().m_Charas.front()->m_nStopSteps = 0;
    cEdShot refuse;
    refuse.m_bRefuseOverChara = 1;
    EXPECT_EQ(Play().MarkCharasInCell(cell, col, row, refuse), 0);
}

TEST_F(Spawn, TheSubStepResetMarksWhoTakesPart) {
    // The view now starts at 320 on both axes and is 640 dots wide, so it ends at 959: the
    // character at 400 is inside and the one at 1600 is not.
    Play().m_ScrollX.m_dPos = 320;
    Play().m_ScrollY.m_dPos = 320;
    for (double x : {400.0, 2000.0 - 400}) {
        auto s = std::make_unique<cStageChara>();
        Place(*s, x, 400, 16, 16);
        Play().m_Charas.push_back(std::move(s));
    }
    auto item = std::make_unique<cPlacedObject>();
    item->m_dX = item->m_dRight = 500;
    item->m_dY = item->m_dBottom = 500;
    Play().m_Placed.push_back(std::move(item));
    // Cleared first, so that the values checked below can only come from the reset. SetUp placed
    // the hero at 1400, 1200, outside this view.
    Hero().m_bPresent = Hero().m_bInView = 0;
    Play().m_ActivationGroups[7] = 1;
    Play().ResetSubStep();
    EXPECT_EQ(Hero().m_bPresent, 1);
    EXPECT_EQ(Hero().m_bInView, 1) << "the hero counts as in view wherever it is";
    EXPECT_EQ(Play().m_ActivationGroups[7], 0);
    const cStageChara& near = *Play().m_Charas.front();
    const cStageChara& far = *Play().m_Charas.back();
    EXPECT_EQ(near.m_bPresent, 1);
    EXPECT_EQ(near.m_bInView, 1);
    EXPECT_EQ(near.m_bAwake, 1);
    // Being present does not depend on the view, but being awake does here: the far character
    // takes part without being awake.
    EXPECT_EQ(far.m_bPresent, 1);
    EXPECT_EQ(far.m_bInView, 0);
    EXPECT_EQ(far.m_bAwake, 0);
    EXPECT_EQ(Play().m_Placed.front()->m_bPresent, 1);
    EXPECT_EQ(Play().m_Placed.front()->m_bInView, 1);
}

}  // namespace

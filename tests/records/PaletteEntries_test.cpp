/*
 * Loads blocks, items and character templates, singly and as whole palettes, and checks their
 * validation, their upgrades from older versions and inheritance between entries. LoadEntry sets
 * nFileVersion and reads one entry; LoadPalette first takes the version from the front of the
 * bytes. An entry can name a base by palette and number, with flags that say which groups of
 * fields are copied from it. Bases for single entries are looked up in shared palettes, so tests
 * that need one fill g_CommonPalette or g_StageData before loading, and the fixture resets
 * g_CommonPalette around each test.
 */
#include <gtest/gtest.h>

#include "records/Palette.h"
#include "records/StageData.h"
#include "tests/support/FlowBytes.h"
#include "tests/support/FlowTestEnv.h"
#include "tests/support/StageBytes.h"

namespace {

using stagebytes::Head;

class PaletteEntryTest : public FlowRecordTest {
protected:
    void SetUp() override {
        FlowRecordTest::SetUp();
        // Entries left by one test could otherwise serve as bases in another.
        g_CommonPalette = cPalette();
    }
    void TearDown() override {
        g_CommonPalette = cPalette();
        FlowRecordTest::TearDown();
    }
    template <typename T>
    T LoadEntry(uint32_t version, const RecordBytes& body) {
        nFileVersion = version;
        FilePtr fp = MemoryFile(body.Bytes());
        T entry;
        // EXPECT rather than ASSERT, because a fatal check needs a function that returns void.
        EXPECT_EQ(entry.Load(fp.get()), 1);
        return entry;
    }
    int LoadPalette(cPalette& palette, const std::string& bytes) {
        FilePtr fp = MemoryFile(bytes);
        uint32_t version;
        // cPalette::Load starts behind the version number, so it is taken off here and handed over
        // in nFileVersion.
        if (!ReadU32(fp.get(), version)) return 0;
        nFileVersion = version;
        return palette.Load(fp.get());
    }
};

TEST_F(PaletteEntryTest, BlockAndItemBodiesLoadMemberByMember) {
    // Members are keyed by number: 5 is the graphic, 8 the layer, 12 the hit kind, 13 the pass
    // side, 14 and 15 the effect and its value, 18 the overlap flag. Head gives the name and
    // position.
    cBlockData block = LoadEntry<cBlockData>(
        DATA_VERSION, stagebytes::BlockEntry({{5, 7}, {6, 0}, {8, 1}, {12, 2}, {13, 3}, {14, 5}, {15, -40}, {18, 1}},
                                             Head{"石", 4, 9}));
    EXPECT_EQ(block.m_strName, "石");
    EXPECT_EQ(block.m_sPosX, 4);
    EXPECT_EQ(block.m_sPosY, 9);
    EXPECT_EQ(block.m_sGraphic, 7);
    EXPECT_EQ(block.m_cLayer, 1);
    EXPECT_EQ(block.m_cHitKind, 2);
    EXPECT_EQ(block.m_cPassSide, 3);
    EXPECT_EQ(block.m_cEffect, BLOCK_EFFECT_MOVE_RIGHT);
    EXPECT_EQ(block.m_nEffectValue, -40);
    EXPECT_EQ(block.m_cNoOverlap, 1);
    EXPECT_EQ(block.m_vInherit.size(), 11u);

    // Take graphic is stored before take mode; a size of -3 becomes 1, a sound beyond the list 0.
    cItemData item = LoadEntry<cItemData>(
        DATA_VERSION, stagebytes::ItemEntry({{5, 11}, {6, -2}, {7, 9}, {14, 0}, {15, 2}, {16, -3}, {17, 5000}}));
    EXPECT_EQ(item.m_sItemValueA, 11);
    EXPECT_EQ(item.m_sItemValueB, -2);
    EXPECT_EQ(item.m_sGraphic, 9);
    EXPECT_EQ(item.m_cGraphicKind, 2);
    EXPECT_EQ(item.m_cItemValueC, 6);
    EXPECT_EQ(item.m_cTakeGraphic, 0);
    EXPECT_EQ(item.m_cTakeMode, 2);
    EXPECT_EQ(item.m_cSize, 1);
    EXPECT_EQ(item.m_sSound, 0);
}

// Graphic 0 means no graphic, and validation then clears both the hit kind and the overlap flag.
// The hit kind is checked on three routes: after a load, after Fixup and in the bytes Save writes.
TEST_F(PaletteEntryTest, BlockWithoutGraphicIsNeverSolidEvenAsEntryZero) {
    cBlockData block = LoadEntry<cBlockData>(DATA_VERSION, stagebytes::BlockEntry({{5, 0}, {12, 1}, {18, 1}}));
    EXPECT_EQ(block.m_cHitKind, 0);
    EXPECT_EQ(block.m_cNoOverlap, 0);

    // Entry 0 of a palette is reset to hit kind 1 and then validated like any other.
    cPalette palette;
    palette.m_vBlock[0].m_cHitKind = 1;
    palette.Fixup();
    EXPECT_EQ(palette.m_vBlock[0].m_cHitKind, 0);

    FilePtr out = ScratchFile();
    cBlockData saved;
    saved.m_sGraphic = 0;
    saved.m_cHitKind = 1;
    ASSERT_EQ(saved.Save(out.get()), 1);
    // Field block 12 is the hit kind: N, then 1+2+1+1+2+1+2+1+1+1+2 bytes before it.
    EXPECT_EQ(FileBytes(out.get())[4 + 15], 0);
}

TEST_F(PaletteEntryTest, ShotGraphicMovesOnInOlderFiles) {
    struct Case {
        uint32_t version;
        int kind, graphic, expected;
    };
    // At version 218 a graphic of kind 3 goes up by one, 10 to 11, but 119 stays; kind 1 and
    // version 219 are left alone. Items keep graphic and kind in members 7 and 8, blocks in 5 and
    // 6, and both follow the same rule.
    const Case kCases[] = {{218, 3, 119, 119}, {218, 3, 10, 11}, {218, 1, 10, 10}, {219, 3, 10, 10}};
    for (const Case& c : kCases) {
        cItemData item = LoadEntry<cItemData>(c.version, stagebytes::ItemEntry({{7, c.graphic}, {8, c.kind}}));
        EXPECT_EQ(item.m_sGraphic, c.expected) << c.version << " kind " << c.kind;
        cBlockData block = LoadEntry<cBlockData>(c.version, stagebytes::BlockEntry({{5, c.graphic}, {6, c.kind}}));
        EXPECT_EQ(block.m_sGraphic, c.expected) << c.version << " kind " << c.kind;
    }
}

TEST_F(PaletteEntryTest, InheritanceTakesFlaggedGroupsOrDropsAMissingBase) {
    g_CommonPalette.m_vBlock.resize(3);
    // Taken after the resize, which may move the elements and would make an earlier reference
    // invalid.
    cBlockData& base = g_CommonPalette.m_vBlock[1];
    base.m_strName = "基";
    base.m_sGraphic = 12;
    base.m_cLayer = 1;
    base.m_cEffect = BLOCK_EFFECT_SPEED;
    base.m_nEffectValue = 50;

    std::vector<uint8_t> all(11, 1);
    // Members 1 and 2 name the base, here entry 1 of the common palette. With the 11 flags set,
    // name, graphic and effect come from it, so the entry's own graphic 3 gives way to 12. The
    // position is not inherited and stays at 6, 7.
    cBlockData copy = LoadEntry<cBlockData>(
        DATA_VERSION, stagebytes::BlockEntry({{1, 1}, {2, 1}, {5, 3}}, Head{"子", 6, 7, all}));
    EXPECT_EQ(copy.m_strName, "基");
    EXPECT_EQ(copy.m_sGraphic, 12);
    EXPECT_EQ(copy.m_cEffect, BLOCK_EFFECT_SPEED);
    EXPECT_EQ(copy.m_nEffectValue, 50);
    EXPECT_EQ(copy.m_sPosX, 6);
    EXPECT_EQ(copy.m_sInheritNo, 1);

    // Only the graphic group (2), out of 20 stored flags.
    std::vector<uint8_t> twenty(20, 0);
    // The list may be longer than the usual 11: its 20 flags are kept, and flag 2 still brings in
    // the graphic. Layer and name stay the entry's own.
    twenty[2] = 1;
    twenty[15] = 1;
    cBlockData some = LoadEntry<cBlockData>(
        DATA_VERSION, stagebytes::BlockEntry({{1, 1}, {2, 1}, {5, 3}}, Head{"子", 0, 0, twenty}));
    EXPECT_EQ(some.m_vInherit.size(), 20u);
    EXPECT_EQ(some.m_sGraphic, 12);
    EXPECT_EQ(some.m_cLayer, 0);
    EXPECT_EQ(some.m_strName, "子");

    // Number 5 in a stage palette of 3 blocks: link dropped, number kept, nothing copied.
    g_StageData.m_Palette.m_vBlock.resize(3);
    cBlockData missing = LoadEntry<cBlockData>(
        DATA_VERSION, stagebytes::BlockEntry({{1, 2}, {2, 5}, {5, 3}}, Head{"子", 0, 0, all}));
    EXPECT_EQ(missing.m_cInheritPalette, 0);
    EXPECT_EQ(missing.m_sGraphic, 3);

    // Number 0 means no base, whatever the flags.
    cBlockData none = LoadEntry<cBlockData>(
        DATA_VERSION, stagebytes::BlockEntry({{1, 1}, {2, 0}, {5, 3}}, Head{"子", 0, 0, all}));
    EXPECT_EQ(none.m_sGraphic, 3);
    // The fixture here resets only the common palette, so the stage data changed above is
    // initialised again by hand.
    g_StageData.Init();
}

TEST_F(PaletteEntryTest, ItemEntriesByPaletteNumberOneCommonTwoStage) {
    cPalette common, stage;
    common.m_vItem.resize(2);
    common.m_vItem[1].m_sItemValueA = 1;
    stage.m_vItem.resize(3);
    stage.m_vItem[2].m_sItemValueA = 2;
    // PaletteEntryByKind answers from the two palettes the scope names. They are declared before
    // it and so outlive it. The table below holds addresses of their items, so the lists must not
    // be resized from here on.
    PaletteScope scope(&common, &stage);
    struct Case {
        int palette, number;
        const cItemData* entry;
    };
    const Case kCases[] = {
        {PALETTE_COMMON, 1, &common.m_vItem[1]}, {PALETTE_STAGE, 2, &stage.m_vItem[2]},
        {PALETTE_COMMON, 2, nullptr},            {PALETTE_STAGE, -1, nullptr},
        {PALETTE_NONE, 0, nullptr},              {3, 0, nullptr},
    };
    for (const Case& c : kCases) EXPECT_EQ(PaletteEntryByKind(c.palette, c.number), c.entry) << c.palette << c.number;
}

TEST_F(PaletteEntryTest, TemplateOfVersion167GetsEveryMigration) {
    std::vector<uint8_t> flags(37, 0);
    flags[21] = 0;
    flags[36] = 1;  // lost: the last flag falls off at every insertion
    RecordBytes body = stagebytes::CharaEntry(167, {{13, 5}, {42, 2}, {44, 7}}, Head{"古", 0, 0, flags});
    cCharaTemplate t = LoadEntry<cCharaTemplate>(167, body);
    ASSERT_EQ(t.m_vInherit.size(), 37u);
    // Upgrading inserts flags set to 1 and drops one from the end each time, so the length stays
    // 37. The 1 stored at place 36 is gone, and only places 21, 25 and 29 are set.
    for (int i = 0; i < 37; ++i) EXPECT_EQ(t.m_vInherit[i], (i == 21 || i == 25 || i == 29) ? 1 : 0) << i;
    EXPECT_EQ(t.m_nDefence, 0);
    // The 2 given for member 42 ends as 0 at this version; in the table below it becomes 3 at
    // version 205 and stays 2 at 206.
    EXPECT_EQ(t.m_cHitRange, 0);
    EXPECT_EQ(t.m_cScrollSync, 0);
    EXPECT_EQ(t.m_cStartEffectParamA, 0);
    EXPECT_EQ(t.m_cAttrG, 1);
    EXPECT_EQ(t.m_cImpact, 7);
    EXPECT_EQ(t.m_sGraphic, 5);

    struct Case {
        uint32_t version;
        int stored, expected;
    };
    for (Case c : {Case{205, 2, 3}, Case{205, 1, 1}, Case{206, 2, 2}}) {
        cCharaTemplate r = LoadEntry<cCharaTemplate>(c.version, stagebytes::CharaEntry(c.version, {{42, c.stored}}));
        EXPECT_EQ(r.m_cHitRange, c.expected) << c.version;
    }
}

TEST_F(PaletteEntryTest, TemplateValidationAndOffsets) {
    const size_t bitmaps = g_Database.m_vBmpCharaExc.size();
    // Member 13 is the graphic and 14 its kind. A graphic equal to the number of bitmaps is one
    // past the list, so with kind 4 it is put back to 1. With kind 1, below, the same number is
    // kept, as the bitmap list does not limit it.
    cCharaTemplate t = LoadEntry<cCharaTemplate>(
        DATA_VERSION, stagebytes::CharaEntry(DATA_VERSION, {{13, static_cast<double>(bitmaps)}, {14, 4}, {26, 0},
                                                           {34, 1}, {6, 3}, {35, 0}}));
    EXPECT_EQ(t.m_sGraphic, 1);
    EXPECT_EQ(t.m_cBlockChara, 0);
    EXPECT_EQ(t.m_cCloneCount, 0);
    EXPECT_EQ(t.m_cSize, 1);
    cCharaTemplate kept = LoadEntry<cCharaTemplate>(
        DATA_VERSION, stagebytes::CharaEntry(DATA_VERSION, {{13, static_cast<double>(bitmaps)}, {14, 1}}));
    EXPECT_EQ(kept.m_sGraphic, static_cast<int>(bitmaps));

    // An empty flow is dropped; inheriting the flows of a base without any gives one default flow
    // (which the validation after a load then drops as empty).
    cCharaTemplate flows = LoadEntry<cCharaTemplate>(
        DATA_VERSION, stagebytes::CharaEntry(DATA_VERSION, {}, {}, 0, {flowbytes::FlowBody(DATA_VERSION, {})}));
    EXPECT_TRUE(flows.m_vFlow.empty());
    g_CommonPalette.m_vChara.resize(2);
    g_CommonPalette.m_vChara[1].m_vFlow.clear();
    std::vector<uint8_t> flowGroup(37, 0);
    flowGroup[TEMPLATE_FLOW_GROUP] = 1;
    cCharaTemplate heir;
    heir.m_cInheritPalette = PALETTE_COMMON;
    heir.m_sInheritNo = 1;
    heir.m_vInherit.assign(flowGroup.begin(), flowGroup.end());
    // Called directly instead of through a load, whose validation would remove the default flow
    // before it could be checked.
    heir.Inherit();
    ASSERT_EQ(heir.m_vFlow.size(), 1u);
    EXPECT_EQ(heir.m_vFlow[0].m_nKeyGap, DEFAULT_FLOW_KEY_GAP);

    cCharaTemplate g;
    g.m_sOffsetX = 10;
    g.m_sOffsetStepX = 4;
    g.m_cMirrorOffsetX = 1;
    // 10 plus 2 steps of 4 is 18; the second argument 1 turns the sign because m_cMirrorOffsetX is
    // set.
    EXPECT_EQ(g.GroupOffsetX(2, 1), -18);
    EXPECT_EQ(g.GroupOffsetX(2, 0), 18);
}

TEST_F(PaletteEntryTest, CommonPaletteFileLoadsWithFixedEntryZeroAndTwoEntriesAtLeast) {
    cPalette empty;
    ASSERT_EQ(LoadPalette(empty, stagebytes::PaletteFile(DATA_VERSION, {})), 1);
    EXPECT_EQ(empty.m_vBlock.size(), 2u);
    EXPECT_EQ(empty.m_vChara.size(), 2u);
    EXPECT_EQ(empty.m_vItem.size(), 2u);

    // Group 2 is the graphic. Bases are resolved while the entries load in order, and in the
    // palette being loaded: p is not g_CommonPalette, yet entry 3 gets graphic 20 from entry 1 of
    // p. Entry 2 points forward to entry 3, so it gets that entry's default graphic 0 instead of
    // its own 2.
    std::vector<uint8_t> graphic(11, 0);
    graphic[2] = 1;
    stagebytes::Lists lists;
    lists.blocks = {stagebytes::BlockEntry({{5, 9}, {12, 0}, {13, 4}}),       // entry 0: reset
                    stagebytes::BlockEntry({{5, 20}}, Head{"一"}),
                    stagebytes::BlockEntry({{1, 1}, {2, 3}, {5, 2}}, Head{"二", 0, 0, graphic}),  // 3 not loaded yet
                    stagebytes::BlockEntry({{1, 1}, {2, 1}, {5, 2}}, Head{"三", 0, 0, graphic})};
    lists.charas = {stagebytes::CharaEntry(DATA_VERSION, {{39, 99}})};
    cPalette p;
    ASSERT_EQ(LoadPalette(p, stagebytes::PaletteFile(DATA_VERSION, lists)), 1);
    ASSERT_EQ(p.m_vBlock.size(), 4u);
    EXPECT_EQ(p.m_vBlock[0].m_cHitKind, 0);  // reset to 1, then no graphic makes it 0
    EXPECT_EQ(p.m_vBlock[0].m_cPassSide, PASS_SIDE_NONE);
    EXPECT_EQ(p.m_vBlock[0].m_sGraphic, 0);
    EXPECT_EQ(p.m_vBlock[2].m_sGraphic, 0);   // entry 3 still held the default
    EXPECT_EQ(p.m_vBlock[3].m_sGraphic, 20);
    // Entries 2 and 3 were stored with a flag set. It is cleared once the palette is loaded, so a
    // later inheritance pass would find no group to copy.
    for (const cBlockData& b : p.m_vBlock)
        for (uint8_t f : b.m_vInherit) EXPECT_EQ(f, 0);
    EXPECT_EQ(p.m_vChara.size(), 2u);
    // Template 0 is fixed as well: member 39 was given as 99, and m_nMaxHp is 10 after the load.
    EXPECT_EQ(p.m_vChara[0].m_nMaxHp, 10);

    // Saving one template writes a count of 2, and the file reads back the same.
    FilePtr out = ScratchFile();
    cPalette one;
    one.m_vChara.assign(1, cCharaTemplate());
    ASSERT_EQ(one.Save(out.get()), 1);
    cPalette back;
    // Save leaves out the version number that LoadPalette expects in front, so it is added here.
    ASSERT_EQ(LoadPalette(back, RecordBytes().U32(DATA_VERSION).Raw(FileBytes(out.get())).Bytes()), 1);
    EXPECT_EQ(back.m_vChara.size(), 2u);
}

TEST_F(PaletteEntryTest, NegativeListCountsGiveEmptyLists) {
    RecordBytes bytes;
    // The counts -4 and -1 neither fail the load nor reach a resize as huge numbers: they are
    // taken as 0, and the lists are then filled up to the minimum of two entries.
    bytes.U32(DATA_VERSION).I32(0).I32(0).I32(-4).I32(-1).I32(0);
    cPalette p;
    ASSERT_EQ(LoadPalette(p, bytes.Bytes()), 1);
    EXPECT_EQ(p.m_vBlock.size(), 2u);
    EXPECT_EQ(p.m_vChara.size(), 2u);
}

}  // namespace

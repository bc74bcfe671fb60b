/*
 * Checks how a command record is read, validated, copied and written, using bodies built by hand
 * in memory. A test either describes a command as a Cmd, turns it into bytes with CmdBody and
 * loads them, or sets the record's members directly and calls Validate or FixupParams. Loading
 * depends on the globals nFileVersion, bKeepTestFlows and g_Database, so these must be set before
 * the call. Validation checks references against g_Database, while FixupParams checks them against
 * the palette counts passed in.
 */
#include "records/CmdRecord.h"

#include <gtest/gtest.h>

#include "records/Flow.h"
#include "support/FlowBytes.h"
#include "support/FlowTestEnv.h"

namespace flowbytes {

namespace {

class CmdRecordTest : public FlowRecordTest {
protected:
    // The body carries no version of its own, so nFileVersion must match the layout CmdBody wrote
    // before Load runs, and it stays set afterwards. EXPECT is used because ASSERT cannot leave a
    // function that returns a value.
    cCmdRecord Load(uint32_t version, const Cmd& cmd) {
        FilePtr fp = MemoryFile(CmdBody(version, cmd).Bytes());
        nFileVersion = version;
        cCmdRecord c;
        EXPECT_EQ(c.Load(fp.get()), 1);
        return c;
    }
    // Takes a mutable record because Save corrects bad references in the record itself.
    static std::string Saved(cCmdRecord& c) {
        FilePtr fp = ScratchFile();
        EXPECT_EQ(c.Save(fp.get()), 1);
        return FileBytes(fp.get());
    }
    // The values 30, 8 and 9 differ from the 1 that the copy test writes later, so a part shared
    // between two records would show.
    static cCmdRecord WithAllParts() {
        cCmdRecord c;
        c.m_nKind = 11;
        NewEdMove(c.m_pMove);
        NewEdShot(c.m_pShot);
        NewCondList(c.m_pCondList);
        c.m_pMove->m_nSpeed = 30;
        c.m_pShot->m_nGraphic = 8;
        c.m_pCondList->m_vCond.resize(1);
        c.m_pCondList->m_vCond[0].m_nConst = 9;
        return c;
    }
};

// Family 0 keeps its kind, while families 1 and 2 add 15: kind 24 of family 1 gives 39, kind 10 of
// family 2 gives 25.
TEST(CmdRecordKind, ItemKindsAreTheFlowKindsFifteenOnward) {
    struct Case { uint8_t family, kind; int flowKind; };
    const Case kCases[] = {{0, 0, 0}, {0, 38, 38}, {1, 0, 15}, {1, 1, 16}, {1, 2, 17}, {1, 24, 39}, {2, 10, 25}};
    for (const Case& c : kCases) {
        cCmdRecord cmd;
        cmd.m_nFamily = c.family;
        cmd.m_nKind = c.kind;
        EXPECT_EQ(cmd.FlowKind(), c.flowKind) << int{c.family} << " " << int{c.kind};
    }
}

TEST_F(CmdRecordTest, CopiesNeverShareParts) {
    cCmdRecord source = WithAllParts();
    source.m_vFlow.resize(1);
    // A command with parts inside a flow, so a copy that stops at the top level would fail below.
    source.m_vFlow[0].m_vCmd.push_back(WithAllParts());

    cCmdRecord copy(source);
    cCmdRecord assigned;
    assigned = source;
    for (cCmdRecord* c : {&copy, &assigned}) {
        c->m_pMove->m_nSpeed = 1;
        c->m_pShot->m_nGraphic = 1;
        c->m_pCondList->m_vCond[0].m_nConst = 1;
        c->m_vFlow[0].m_vCmd[0].m_pShot->m_nGraphic = 1;
    }
    EXPECT_EQ(source.m_pMove->m_nSpeed, 30);
    EXPECT_EQ(source.m_pShot->m_nGraphic, 8);
    EXPECT_EQ(source.m_pCondList->m_vCond[0].m_nConst, 9);
    EXPECT_EQ(source.m_vFlow[0].m_vCmd[0].m_pShot->m_nGraphic, 8);
    EXPECT_NE(copy.m_pShot.get(), source.m_pShot.get());

    // A part the source lacks is not kept by the target.
    cCmdRecord bare;
    // assigned still owns all three parts here, so the assignment has to release them and not just
    // skip the empty ones.
    assigned = bare;
    EXPECT_FALSE(assigned.m_pShot);
    EXPECT_FALSE(assigned.m_pMove);
    EXPECT_FALSE(assigned.m_pCondList);
}

TEST_F(CmdRecordTest, SavedCommandLoadsBackTheSame) {
    cCmdRecord c = WithAllParts();
    c.m_strText = "A=1";
    c.m_nSe = 3;
    const std::string bytes = Saved(c);
    FilePtr fp = MemoryFile(bytes);
    // Save writes the current layout, so the bytes must be read back as that version.
    nFileVersion = DATA_VERSION;
    cCmdRecord loaded;
    ASSERT_EQ(loaded.Load(fp.get()), 1);
    EXPECT_EQ(loaded.m_strText, "A=1");
    EXPECT_EQ(loaded.m_pCondList->m_vCond[0].m_nConst, 9);
    // Comparing a second save covers the stored members that are not checked one by one.
    EXPECT_EQ(Saved(loaded), bytes);
}

TEST_F(CmdRecordTest, ValidationSizesParametersAndClampsReferences) {
    Cmd sound;
    // Kind 35 has one parameter: extra ones are dropped, a missing one is filled with 0.
    sound.kind = 35;
    sound.params = {5, 6, 7};
    EXPECT_EQ(Load(1010, sound).m_vParam, (CheckedVector<int32_t>{5}));
    sound.params = {};
    EXPECT_EQ(Load(1010, sound).m_vParam, (CheckedVector<int32_t>{0}));
    sound.params = {static_cast<int32_t>(kListSize)};  // one beyond the Sound list
    EXPECT_EQ(Load(1010, sound).m_vParam, (CheckedVector<int32_t>{1}));
    // A graphic change's number beyond the dedicated bitmaps (graphic kind 4) becomes bitmap 1; a
    // sheet's cell (kind 1) is no bitmap number.
    const auto bitmaps = static_cast<int32_t>(kListSize);
    Cmd graphic;
    graphic.kind = 26;
    graphic.params = {4, bitmaps, 0};
    EXPECT_EQ(Load(1010, graphic).m_vParam, (CheckedVector<int32_t>{4, 1, 0}));
    // Indexes run from 0, so the last valid bitmap is the list size minus 1 and must stay as it
    // is.
    graphic.params = {4, bitmaps - 1, 0};
    EXPECT_EQ(Load(1010, graphic).m_vParam, (CheckedVector<int32_t>{4, bitmaps - 1, 0}));
    graphic.params = {1, bitmaps, 0};
    EXPECT_EQ(Load(1010, graphic).m_vParam, (CheckedVector<int32_t>{1, bitmaps, 0}));

    cCmdRecord c;
    c.m_nKind = 1;
    c.m_nSe = static_cast<int16_t>(kListSize);
    c.m_nAnime = -1;
    // Called for its effect on c, not for the bytes. These two references fall back to 0, unlike
    // the sound parameter above, which becomes 1.
    Saved(c);
    EXPECT_EQ(c.m_nSe, 0);
    EXPECT_EQ(c.m_nAnime, 0);

    // A kind beyond its table names no command.
    c.m_nKind = 40;
    c.m_vParam = {1, 2};
    c.Validate();
    EXPECT_EQ(c.m_nKind, 0);
    EXPECT_TRUE(c.m_vParam.empty());

    // A shot's movement kind stays inside the shot code's table.
    cCmdRecord shot = WithAllParts();
    shot.m_pShot->m_nMoveKind = 40;
    shot.Validate();
    EXPECT_EQ(shot.m_pShot->m_nMoveKind, 9);
}

TEST_F(CmdRecordTest, SwordTimeIsItsFramesTimes) {
    auto frames = [](std::initializer_list<int32_t> times) {
        CheckedVector<cDbSwordFrame> list;
        for (int32_t t : times) {
            list.emplace_back();
            list.back().m_nTime = t;
        }
        return list;
    };
    // Validate sums the frame times of the sword type: 3 + 4 = 7 for type 2, while 9000 + 2000 + 5
    // = 11005 for type 3 is capped at 9999. A type beyond the list becomes type 0, whose time is
    // 1.
    g_Database.m_vSwordType[2].m_vFrame = frames({3, 4});
    g_Database.m_vSwordType[3].m_vFrame = frames({9000, 2000, 5});
    struct Case { int type; int time; int typeAfter; };
    for (const Case& k : {Case{2, 7, 2}, Case{3, 9999, 3}, Case{static_cast<int>(kListSize), 1, 0}}) {
        cCmdRecord sword;
        // With kind 12 the shot's m_nMoveKind is an index into the sword types, so the limit of 9
        // for ordinary shots does not apply.
        sword.m_nKind = 12;
        NewEdShot(sword.m_pShot);
        sword.m_pShot->m_nMoveKind = static_cast<uint8_t>(k.type);
        sword.Validate();
        EXPECT_EQ(sword.m_nTimeBase, k.time) << k.type;
        EXPECT_EQ(sword.m_pShot->m_nMoveKind, k.typeAfter);
    }
}

TEST_F(CmdRecordTest, FixupClampsPaletteReferences) {
    PaletteCounts pal;
    pal.nBlocks[0] = 5;
    pal.nItems[1] = 4;

    cCmdRecord shot = WithAllParts();
    shot.m_pShot->m_nItemSource = 2;
    // An item number that does not fit clears both source and number, instead of moving to entry
    // 1.
    shot.m_pShot->m_nItemNo = 4;
    shot.FixupParams(pal);
    EXPECT_EQ(shot.m_pShot->m_nItemSource, 0);
    EXPECT_EQ(shot.m_pShot->m_nItemNo, 0);

    cCmdRecord summon = WithAllParts();
    summon.m_nKind = 13;
    // Five blocks allow entries 0 to 4, so 5 becomes 1 and 4 stays.
    summon.m_pShot->m_nPaletteEntry = 5;
    summon.FixupParams(pal);
    EXPECT_EQ(summon.m_pShot->m_nPaletteEntry, 1);
    summon.m_pShot->m_nPaletteEntry = 4;
    summon.FixupParams(pal);
    EXPECT_EQ(summon.m_pShot->m_nPaletteEntry, 4);

    // The get-item command in both families, inside a change-flow item command's flows.
    cCmdRecord getItem;
    getItem.m_nFamily = 1;
    getItem.m_nKind = 10;
    // The first parameter picks the item list and the second the entry. List 1 has four items, so
    // 4 is one past its end and becomes 1.
    getItem.m_vParam = {1, 4};
    cCmdRecord change;
    change.m_nFamily = 1;
    change.m_nKind = 1;
    change.m_vFlow.resize(1);
    change.m_vFlow[0].m_vCmd.push_back(getItem);
    change.FixupParams(pal);
    EXPECT_EQ(change.m_vFlow[0].m_vCmd[0].m_vParam[1], 1);
}

TEST_F(CmdRecordTest, TestPlayFlowsStayOnlyWhenKept) {
    Cmd change;
    change.family = 1;
    change.kind = 1;
    change.params = {0, 0};
    auto flow = [](uint8_t id, uint8_t testPlay) {
        Flow f;
        f.id = id;
        f.testPlay = testPlay;
        return FlowBody(1010, f);
    };
    // Only flow 2 is marked for test play, so a normal load leaves flows 1 and 3 in their order.
    change.flows = {flow(1, 0), flow(2, 1), flow(3, 0)};
    cCmdRecord normal = Load(1010, change);
    ASSERT_EQ(normal.m_vFlow.size(), 2u);
    EXPECT_EQ(normal.m_vFlow[1].m_nFlowId, 3);
    bKeepTestFlows = 1;
    EXPECT_EQ(Load(1010, change).m_vFlow.size(), 3u);
    // The flag is global and would otherwise reach later tests.
    bKeepTestFlows = 0;
}

TEST_F(CmdRecordTest, DamagedBodyIsRefused) {
    Cmd cmd;
    cmd.kind = 35;
    // With one parameter the body ends in its count and its value, four bytes each, so the count
    // starts eight bytes from the end.
    cmd.params = {5};
    std::string bytes = CmdBody(1010, cmd).Bytes();
    // A parameter count far beyond the bytes left.
    bytes.replace(bytes.size() - 8, 4, RecordBytes().I32(0x7FFFFFFF).Bytes());
    FilePtr fp = MemoryFile(bytes);
    nFileVersion = DATA_VERSION;
    cCmdRecord c;
    EXPECT_EQ(c.Load(fp.get()), 0);
    // A truncated movement part.
    cmd.move = EdMoveBody(1010, {});
    bytes = CmdBody(1010, cmd).Bytes().substr(0, 60);
    fp = MemoryFile(bytes);
    EXPECT_EQ(c.Load(fp.get()), 0);
}

TEST_F(CmdRecordTest, FlowsNestedWithoutEndAreRefused) {
    // Builds from the inside out: each pass wraps the body so far in a flow of a new command, so
    // depth 2 gives three commands inside one another.
    auto nest = [](int depth) {
        Cmd inner;
        inner.kind = 1;
        RecordBytes body = CmdBody(1010, inner);
        for (int i = 0; i < depth; ++i) {
            Flow f;
            f.cmds = {body};
            Cmd outer;
            outer.family = 1;
            outer.kind = 1;
            outer.flows = {FlowBody(1010, f)};
            body = CmdBody(1010, outer);
        }
        return body.Bytes();
    };
    nFileVersion = DATA_VERSION;
    cCmdRecord c;
    FilePtr fp = MemoryFile(nest(2));
    EXPECT_EQ(c.Load(fp.get()), 1);
    // Each level means another nested Load, so the depth must be limited to protect the stack. The
    // test fixes no exact limit, only that 2 levels pass and 100 do not.
    fp = MemoryFile(nest(100));
    EXPECT_EQ(c.Load(fp.get()), 0);
}

}  // namespace

}  // namespace flowbytes

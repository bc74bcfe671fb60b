/*
 * Loads shot and movement records from bytes built per version and checks their layout, the
 * upgrades of older versions and the limits applied to fields. The Load methods of the parts take
 * only a stream, so the file version travels in the global nFileVersion and has to be set first.
 * The layout tests mostly give a member its own number as value, which makes a swapped or skipped
 * member visible. The upgrade tests load versions around a boundary into parts that already hold
 * non-zero values. The last test checks MapDirectionIndex, which needs neither a file nor the
 * fixture.
 */
#include "records/EdShot.h"

#include <gtest/gtest.h>

#include "records/EdMove.h"
#include "support/FlowBytes.h"
#include "support/FlowTestEnv.h"

namespace flowbytes {

namespace {

class PartTest : public FlowRecordTest {
protected:
    template <typename T>
    void Load(T& part, uint32_t version, const RecordBytes& body) {
        FilePtr fp = MemoryFile(body.Bytes());
        nFileVersion = version;
        // A failed ASSERT leaves this helper only; the calling test carries on with its own
        // checks.
        ASSERT_EQ(part.Load(fp.get()), 1);
        // The read has to stop exactly at the end of the body. A member read with the wrong width
        // could otherwise go unnoticed when the checked fields come before it.
        EXPECT_EQ(std::ftell(fp.get()), static_cast<long>(body.Size()));
    }
};

TEST_F(PartTest, ShotLayoutOfTheCurrentVersion) {
    // Keys are member numbers. Members 3 and 29 are arrays, so their single entries are removed
    // and their elements are keyed as number times 100 plus place: 2902 is place 2 of member 29.
    Members m;
    for (int i = 1; i <= 64; ++i) m[i] = i;
    m.erase(3);
    m.erase(29);
    m[300] = 301;  // member 3, elements 0-2
    m[301] = 302;
    m[302] = 303;
    m[2900] = 291;  // member 29
    m[2901] = 292;
    m[2902] = 293;
    m[2] = 2;
    m[5] = 5;
    m[28] = 8;
    // Beyond 16 bits, so the power has to be stored and read as a wider signed number.
    m[49] = -70000;
    cEdShot shot;
    Load(shot, 1010, EdShotBody(1010, m));
    EXPECT_EQ(shot.m_nCount, 1);
    EXPECT_EQ(shot.m_nFormationParam[2], 303);
    EXPECT_EQ(shot.m_nReference, 4);
    EXPECT_EQ(shot.m_nRepeat, 13);
    EXPECT_EQ(shot.m_nGraphic, 20);
    EXPECT_EQ(shot.m_nMoveParam[0], 291);
    EXPECT_EQ(shot.m_nTargetSlot, 30);
    // The flag keeps the raw 31: loading does not reduce it to 0 or 1.
    EXPECT_EQ(shot.m_bScrollCarry, 31);
    EXPECT_EQ(shot.m_nAccelStep, 36);
    EXPECT_EQ(shot.m_nPower, -70000);
    EXPECT_EQ(shot.m_nHitEffect, 52);
    EXPECT_EQ(shot.m_nPaletteEntry, 59);
    EXPECT_EQ(shot.m_nAttackNo, 64);
}

TEST_F(PartTest, OlderShotsAreBroughtUpToDate) {
    struct Case {
        uint32_t version;
        Members members;
        int member;  // checked after the load
        int expected;
    };
    // Turns a member number from the table into the field it is loaded to. No case expects -1, so
    // a number that is not listed here fails.
    auto value = [](const cEdShot& s, int member) -> int {
        switch (member) {
        case 4: return s.m_nReference;
        case 10: return s.m_bMirrorAngle;
        case 31: return s.m_bScrollCarry;
        case 35: return s.m_nAccel;
        case 46: return s.m_bPierceBlockChara;
        case 57: return s.m_bRefuseOverChara;
        default: return -1;
        }
    };
    // At version 196 member 57 is taken from 56, and at 635 member 46 from 45; one version later
    // the stored 0 stays. At 211 member 31 follows from member 28 instead of the file: 5 gives 1,
    // and 8 gives 0 even though 1 is stored.
    const Case kCases[] = {
        {157, {}, 10, 0},
        {158, {{10, 0}}, 10, 0},
        {196, {{56, 1}}, 57, 1},
        {197, {{56, 1}}, 57, 0},
        {211, {{28, 5}}, 31, 1},           // the file's own 0 is overwritten
        {211, {{28, 8}, {31, 1}}, 31, 0},
        {212, {{28, 5}}, 31, 0},
        {212, {}, 35, 0},
        {213, {{35, 7}}, 35, 7},
        {635, {{45, 1}}, 46, 1},
        {636, {{45, 1}}, 46, 0},
        {670, {}, 4, 0},
    };
    for (const Case& c : kCases) {
        cEdShotPtr shot;
        NewEdShot(shot);
        // Values the load must replace: if they stayed, version 670 would show reference 2 instead
        // of 0, and version 212 acceleration 9 instead of 0.
        shot->m_nReference = 2;
        shot->m_nAccel = 9;
        Load(*shot, c.version, EdShotBody(c.version, c.members));
        EXPECT_EQ(value(*shot, c.member), c.expected) << c.version << " member " << c.member;
    }
}

TEST_F(PartTest, ShotValidation) {
    cEdShot shot;
    shot.m_nScale = 0;
    // The first number past the list. Save corrects the shot object itself, so the results can be
    // read from it: a hit effect outside the list goes to 0, while formation 9 and direction 13 go
    // to the last choice, 5 and 12.
    shot.m_nHitEffect = static_cast<int16_t>(kListSize);
    shot.m_nFormation = 9;
    shot.m_nDirection = 13;
    FilePtr fp = ScratchFile();
    ASSERT_EQ(shot.Save(fp.get()), 1);
    EXPECT_EQ(shot.m_nScale, 1);
    EXPECT_EQ(shot.m_nHitEffect, 0);
    EXPECT_EQ(shot.m_nFormation, 5);
    EXPECT_EQ(shot.m_nDirection, 12);
    shot.m_nHitEffect = -1;
    shot.Validate();
    EXPECT_EQ(shot.m_nHitEffect, 0);

    // The scale byte is signed: a stored value from 128 up is negative and becomes 1.
    struct ScaleCase { uint8_t stored, kept; };
    // As a signed byte 128 is -128 and 255 is -1, both below the minimum of 1.
    for (const ScaleCase c : {ScaleCase{1, 1}, ScaleCase{127, 127}, ScaleCase{128, 1}, ScaleCase{255, 1}}) {
        shot.m_nScale = c.stored;
        shot.Validate();
        EXPECT_EQ(shot.m_nScale, c.kept) << int{c.stored};
    }
}

TEST_F(PartTest, MovementLayoutAndOlderVersions) {
    Members m;
    for (int i = 1; i <= 35; ++i) m[i] = i;
    m[2] = 11;
    m[33] = 0.5;
    cEdMove move;
    Load(move, 1010, EdMoveBody(1010, m));
    EXPECT_EQ(move.m_nDirCode, 11);
    EXPECT_EQ(move.m_nTargetUnit, 13);
    EXPECT_EQ(move.m_nYRef, 14);
    EXPECT_EQ(move.m_nDistUnit, 28);
    EXPECT_EQ(move.m_dReverseFactor, 0.5);
    EXPECT_EQ(move.m_nAnimeMode, 34);
    EXPECT_EQ(move.m_nTargetSlot, 35);

    struct Case { uint32_t version; Members members; int mirror, keepFacing, animeMode, distUnit; };
    // At version 829 a stored anime mode of 1 becomes 2 while 0 stays 0; at 830 the 1 is kept. The
    // zeros expected in the last three columns have to come from the load, since the loop presets
    // those fields to 1.
    const Case kCases[] = {
        {157, {}, 0, 0, 0, 0},
        {158, {{5, 1}}, 1, 0, 0, 0},
        {161, {{5, 1}, {28, 1}}, 1, 0, 0, 1},
        {829, {{34, 1}}, 0, 0, 2, 0},
        {830, {{34, 1}}, 0, 0, 1, 0},
        {829, {{34, 0}, {22, 1}}, 0, 1, 0, 0},
    };
    for (const Case& c : kCases) {
        cEdMovePtr part;
        NewEdMove(part);
        part->m_bKeepFacing = 1;
        part->m_nAnimeMode = 1;
        part->m_nDistUnit = 1;
        Load(*part, c.version, EdMoveBody(c.version, c.members));
        EXPECT_EQ(part->m_bAngleMirror, c.mirror) << c.version;
        EXPECT_EQ(part->m_bKeepFacing, c.keepFacing) << c.version;
        EXPECT_EQ(part->m_nAnimeMode, c.animeMode) << c.version;
        EXPECT_EQ(part->m_nDistUnit, c.distUnit) << c.version;
    }

    cEdMove far;
    // Code 40 is cut to 12, the last direction.
    Load(far, 1010, EdMoveBody(1010, {{2, 40}}));
    EXPECT_EQ(far.m_nDirCode, 12);
}

TEST(MapDirectionIndex, InputDirectionByFlagFacingAndReplayVersion) {
    struct Case { int code, flag, facing; bool replay; uint32_t version; int expected; };
    // Outside a replay, code 9 with the flag gives 0; without it the result follows facing, 2 for
    // 0 and 3 for 1. Code 0 follows facing as well. In a replay the version decides: 780 honours
    // the flag for code 9, 778 does not.
    const Case kCases[] = {
        {9, 0, 1, false, 1010, 3},
        {9, 1, 1, false, 1010, 0},
        {0, 0, 0, false, 1010, 2},
        {0, 1, 1, false, 1010, 3},
        {1, 0, 0, false, 1010, 2},
        {8, 0, 0, false, 1010, 11},
        {9, 0, 0, true, 777, 0},   // old replays map every non-zero code through the table
        {0, 0, 1, true, 777, 3},
        {9, 1, 0, true, 778, 2},   // 778 and 779 ignore the flag
        {9, 1, 0, true, 779, 2},
        {9, 1, 0, true, 780, 0},
        {9, 0, 0, false, 500, 2},  // the version counts only in a replay
        {4, 1, 0, true, 500, 7},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(MapDirectionIndex(c.code, c.flag, c.facing, c.replay, c.version), c.expected)
            << c.code << " " << c.flag << " " << c.facing << " " << c.replay << " " << c.version;
    }
}

}  // namespace

}  // namespace flowbytes

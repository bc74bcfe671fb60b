#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ShotTestEnv.h"
#include "app/SceneManager.h"
#include "base/Random.h"
#include "records/Arrange.h"
#include "records/CmdParamTable.h"
#include "sysdata/SaveData.h"

namespace {

const double k = std::sqrt(0.5);
constexpr int kStraightA = 0, kStraightB = 1, kSpread = 2, kLightning = 3, kExplosion = 4, kSurround = 5;

struct Want {
    int x, y;
    double vx, vy;
};

void ExpectShots(const std::vector<ShotTest::Seen>& got, const std::vector<Want>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "element " << i);
        EXPECT_EQ(got[i].x, want[i].x);
        EXPECT_EQ(got[i].y, want[i].y);
        EXPECT_NEAR(got[i].vx, want[i].vx, 1e-9);
        EXPECT_NEAR(got[i].vy, want[i].vy, 1e-9);
    }
}

// The shooter's screen rectangle is (100, 200)-(131, 231) under the camera (320, 320); elements are
// 16 dots, so the side points are: 2 (405, 528), 3 (452, 528), 6 (428, 504), 7 (428, 552),
// 8 (411, 511), 9 (411, 544), 10 (444, 511), 11 (444, 544).
TEST_F(ShotTest, FormationsPlaceTheirElementsByDirection) {
    struct Case {
        int formation, direction, count, param0;
        std::vector<Want> want;
    };
    const double v = 3, kv = k * 3;
    const Case kCases[] = {
        // 直進A: one element exactly at the side point; more stand across the motion, centred on it.
        {kStraightA, 2, 1, 1, {{405, 528, -v, 0}}},
        {kStraightA, 3, 1, 1, {{452, 528, v, 0}}},
        {kStraightA, 2, 3, 1, {{405, 496, -v, 0}, {405, 528, -v, 0}, {405, 560, -v, 0}}},
        {kStraightA, 7, 2, 1, {{412, 552, 0, v}, {444, 552, 0, v}}},
        {kStraightA, 6, 4, 0, {{404, 504, 0, -v}, {420, 504, 0, -v}, {436, 504, 0, -v}, {452, 504, 0, -v}}},
        {kStraightA, 8, 2, 1, {{399, 522, -kv, -kv}, {431, 490, -kv, -kv}}},
        {kStraightA, 9, 2, 1, {{399, 532, -kv, kv}, {431, 564, -kv, kv}}},
        {kStraightA, 10, 2, 1, {{432, 499, kv, -kv}, {464, 531, kv, -kv}}},
        {kStraightA, 11, 4, 1, {{410, 577, kv, kv}, {442, 545, kv, kv}, {474, 513, kv, kv}, {506, 481, kv, kv}}},
        // 直進B: a column standing on the shooter's feet, on the side it moves to.
        {kStraightB, 2, 3, 1, {{405, 536, -v, 0}, {405, 504, -v, 0}, {405, 472, -v, 0}}},
        {kStraightB, 10, 2, 0, {{452, 536, kv, -kv}, {452, 520, kv, -kv}}},
        {kStraightB, 6, 1, 0, {{452, 536, 0, -v}}},   // facing right: the right side
        {kStraightB, 9, 1, 0, {{405, 536, -kv, kv}}},
        // 拡散 at 30 degrees: four fan out at -45, -15, 15, 45 around the direction, three at -30, 0, 30.
        {kSpread, 2, 4, 30,
         {{405, 528, -kv, kv},
          {405, 528, -v * std::cos(M_PI / 12), v * std::sin(M_PI / 12)},
          {405, 528, -v * std::cos(M_PI / 12), -v * std::sin(M_PI / 12)},
          {405, 528, -kv, -kv}}},
        {kSpread, 7, 3, 30, {{428, 552, v / 2, v * std::cos(M_PI / 6)}, {428, 552, 0, v},
                             {428, 552, -v / 2, v * std::cos(M_PI / 6)}}},
        {kSpread, 11, 1, 30, {{444, 544, kv, kv}}},
        // 爆発: from the shooter's centre, evenly round from the direction.
        {kExplosion, 3, 4, 0, {{428, 528, v, 0}, {428, 528, 0, v}, {428, 528, -v, 0}, {428, 528, 0, -v}}},
        {kExplosion, 6, 2, 0, {{428, 528, 0, -v}, {428, 528, 0, v}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "formation " << c.formation << " direction " << c.direction << " count "
                                        << c.count);
        ClearShots();
        cEdShot& d = Def();
        d.m_nFormation = static_cast<uint8_t>(c.formation);
        d.m_nDirection = static_cast<uint8_t>(c.direction);
        d.m_nCount = static_cast<uint8_t>(c.count);
        d.m_nFormationParam[0] = static_cast<int16_t>(c.param0);
        Fire();
        ExpectShots(Shots(), c.want);
    }
}

TEST_F(ShotTest, DiagonalShotsTakeTheLiteralRootHalf) {
    Def().m_nFormation = kStraightA;
    Def().m_nDirection = 2;
    Fire();
    const double v = -Shots()[0].vx;
    ClearShots();
    Def().m_nDirection = 11;
    Fire();
    EXPECT_EQ(Shots()[0].vx, 0.7071067811865476 * v);
    EXPECT_EQ(Shots()[0].vy, 0.7071067811865476 * v);
}

TEST_F(ShotTest, LightningEntersFromTheFarEdgeInRows) {
    struct Case {
        int direction, count, rows;
        std::vector<Want> want;
    };
    // The reference is the shooter itself; rows are 32 dots apart (列の間隔 2).
    const double kv = k * 3;
    const Case kCases[] = {
        {2, 3, 1, {{944, 528, -3, 0}, {928, 528, -3, 0}, {912, 528, -3, 0}}},
        {3, 1, 1, {{320, 528, 3, 0}}},
        // Two rows lie half a row step above and below the line through the reference.
        {2, 2, 2, {{944, 512, -3, 0}, {944, 544, -3, 0}, {928, 512, -3, 0}, {928, 544, -3, 0}}},
        {2, 1, 3, {{944, 496, -3, 0}, {944, 528, -3, 0}, {944, 560, -3, 0}}},
        {7, 1, 2, {{412, 320, 0, 3}, {444, 320, 0, 3}}},
        {6, 2, 1, {{428, 784, 0, -3}, {428, 768, 0, -3}}},
        // Diagonals start where the line through the reference meets the view's far edge.
        {8, 2, 1, {{684, 784, -kv, -kv}, {673, 773, -kv, -kv}}},
        {9, 1, 1, {{636, 320, -kv, kv}}},
        {10, 1, 1, {{320, 636, kv, -kv}}},
        {11, 2, 1, {{320, 420, kv, kv}, {331, 431, kv, kv}}},
        {8, 1, 2, {{673, 795, -kv, -kv}, {695, 773, -kv, -kv}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << " rows " << c.rows);
        ClearShots();
        cEdShot& d = Def();
        d.m_nFormation = kLightning;
        d.m_nReference = 2;
        d.m_nDirection = static_cast<uint8_t>(c.direction);
        d.m_nCount = static_cast<uint8_t>(c.count);
        d.m_nFormationParam[1] = static_cast<int16_t>(c.rows);
        d.m_nFormationParam[2] = 2;
        Fire();
        ExpectShots(Shots(), c.want);
    }
}

TEST_F(ShotTest, SurroundAndLightningNeedTheirReference) {
    cEdShot& d = Def();
    d.m_nFormation = kSurround;
    d.m_nReference = 2;
    d.m_nDirection = 2;
    d.m_nCount = 4;
    d.m_nFormationParam[0] = 0;
    Fire();
    // Radius 0: every element on the reference's centre, each moving toward it.
    ExpectShots(Shots(), {{428, 528, -3, 0}, {428, 528, 0, -3}, {428, 528, 3, 0}, {428, 528, 0, 3}});

    ClearShots();
    d.m_nFormationParam[0] = 2;
    d.m_nCount = 2;
    Fire();
    ExpectShots(Shots(), {{460, 528, -3, 0}, {397, 528, 3, 0}});

    // The target reference with an empty aim slot, and a reference number beyond the table.
    for (int formation : {kSurround, kLightning}) {
        for (int reference : {0, 3}) {
            ClearShots();
            d.m_nFormation = static_cast<uint8_t>(formation);
            d.m_nReference = static_cast<uint8_t>(reference);
            d.m_nFormationParam[1] = 1;
            Fire();
            EXPECT_TRUE(Play().m_Shots.empty()) << formation << " " << reference;
        }
    }
}

TEST_F(ShotTest, TurnedFormsFollowTheAngleAndTheAim) {
    // A target whose centre lies 176 dots right of and below the first element's centre of a
    // right-going 直進A (element (452, 528), centre (460, 536)).
    TestChara target;
    SetUpChara(target, 9, KIND_CHARA, 1);
    PlaceOnScreen(target, 300, 376);
    m_pShooter->m_vTargets[0] = &target;
    struct Case {
        int formation, direction, count, angle, aim, rotate;
        std::vector<Want> want;
    };
    const double kv = k * 3;
    const double c30 = 3 * std::cos(M_PI / 6);
    const Case kCases[] = {
        // Axis placement, turned velocity.
        {kStraightA, 2, 1, 30, 0, 0, {{405, 528, -c30, -1.5}}},
        {kStraightA, 3, 1, 0, 1, 0, {{452, 528, kv, kv}}},
        {kStraightA, 3, 1, 10, 1, 0, {{452, 528, -3 * std::cos(235 * M_PI / 180), -3 * std::sin(235 * M_PI / 180)}}},
        {kStraightB, 2, 1, 90, 0, 0, {{405, 536, 0, -3}}},
        // With the formation turned, the line is placed on a circle round the shooter, across the motion.
        {kStraightA, 2, 1, 45, 0, 1, {{411, 511, -kv, -kv}}},
        {kStraightA, 2, 3, 45, 0, 1, {{388, 533, -kv, -kv}, {410, 511, -kv, -kv}, {432, 489, -kv, -kv}}},
        {kSpread, 2, 1, 45, 0, 1, {{411, 511, -kv, -kv}}},
        // Without the formation turned, 拡散 keeps its side point and only its velocities turn.
        {kSpread, 2, 1, 45, 0, 0, {{405, 528, -kv, -kv}}},
        // 落雷 turns by its angle only; the aim alone changes nothing.
        {kLightning, 2, 1, 0, 1, 0, {{944, 528, -3, 0}}},
        {kLightning, 2, 1, 90, 0, 0, {{944, 528, 0, -3}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "formation " << c.formation << " direction " << c.direction << " angle "
                                        << c.angle << " aim " << c.aim << " rotate " << c.rotate);
        ClearShots();
        cEdShot& d = Def();
        d.m_nFormation = static_cast<uint8_t>(c.formation);
        d.m_nDirection = static_cast<uint8_t>(c.direction);
        d.m_nCount = static_cast<uint8_t>(c.count);
        d.m_nAngle = static_cast<int16_t>(c.angle);
        d.m_bAim = static_cast<uint8_t>(c.aim);
        d.m_bRotateFormation = static_cast<uint8_t>(c.rotate);
        d.m_nReference = 2;
        d.m_nFormationParam[0] = c.formation == kSpread ? 30 : 1;
        d.m_nFormationParam[1] = 1;
        Fire();
        ExpectShots(Shots(), c.want);
    }
    ClearShots();
    m_pShooter->m_vTargets[0] = nullptr;
}

TEST_F(ShotTest, VolleysStepTheirValuesAndMirror) {
    cEdShot& d = Def();
    d.m_nDirection = 0;   // forward
    d.m_nRepeat = 2;
    d.m_nSpeedStep = 10;
    d.m_nOffsetX = 8;
    d.m_nOffsetXStep = 16;
    d.m_bMirrorOffsetX = 1;
    Fire();
    // Facing right: forward is right, the x offsets mirrored; three volleys in one call.
    ExpectShots(Shots(), {{444, 528, 3, 0}, {428, 528, 4, 0}, {412, 528, 5, 0}});
    int index = 0;
    for (const auto& s : Play().m_Shots) EXPECT_EQ(s->m_sCloneValue, index++);

    ClearShots();
    m_pShooter->m_nDir = 0;
    d.m_nRepeat = 0;
    d.m_bMirrorAngle = 1;
    d.m_nAngle = 30;
    Fire();
    // Facing left: forward is left, nothing mirrored.
    ExpectShots(Shots(), {{413, 528, -3 * std::cos(M_PI / 6), -1.5}});
    ClearShots();
    m_pShooter->m_nDir = 1;
    Fire();
    // Facing right the angle becomes 360 - 30.
    ExpectShots(Shots(), {{444, 528, 3 * std::cos(M_PI / 6), -1.5}});
}

TEST_F(ShotTest, RandomAnglesDrawOnceBeforeAndOnceAfterEveryVolley) {
    cEdShot& d = Def();
    d.m_nRepeat = 2;
    d.m_nAngleRandom = 20;
    d.m_nDirection = 2;
    Srand(77);
    std::vector<int> draws;
    for (int i = 0; i < 5; ++i) draws.push_back(Rand());
    Srand(77);
    Fire();
    // The first three draws give the three volleys' angles; the fourth is drawn after the last.
    ASSERT_EQ(Play().m_Shots.size(), 3u);
    int i = 0;
    for (const auto& s : Play().m_Shots) {
        const int angle = -20 + draws[i++] % 41;
        EXPECT_NEAR(s->m_dVX, -3 * std::cos(angle * M_PI / 180), 1e-9);
        EXPECT_NEAR(s->m_dVY, -3 * std::sin(angle * M_PI / 180), 1e-9);
    }
    EXPECT_EQ(Rand(), draws[4]) << "a firing of three volleys draws four numbers";
}

TEST_F(ShotTest, InputDirectionWithoutAPlacementRuleMovesLeft) {
    cEdShot& d = Def();
    d.m_nDirection = 12;
    cFlowRun flow;
    flow.m_nStartDir = 9;
    Play().m_pCurFlow = &flow;
    const int savedMode = g_SceneManager.m_nPlayMode;
    g_SceneManager.m_nPlayMode = 4;
    Play().m_nReplayDataVersion = 700;
    EXPECT_EQ(FormationDirection(d, *m_pShooter), 2);
    Play().m_nReplayDataVersion = 1010;
    EXPECT_EQ(FormationDirection(d, *m_pShooter), 3) << "input 9 is the facing's direction";
    flow.m_nStartDir = 5;
    EXPECT_EQ(FormationDirection(d, *m_pShooter), 8);
    g_SceneManager.m_nPlayMode = savedMode;
    Play().m_pCurFlow = nullptr;
}

TEST_F(ShotTest, ArrangesKeepFormationAndMovementRowsInTheirRanges) {
    BuildCmdParamTable();
    CheckedVector<int32_t> vars(4, 0);
    vars[1] = 200;
    cArrangeEnv env;
    env.pCommonVar = &vars;
    env.pFormationRanges = FormationParamRanges;
    env.pShotMoveRanges = ShotMoveParamRanges;
    cEdShot& d = Def();
    d.m_nFormation = kLightning;
    ApplyArrange(m_cmd, {11, 3, VALUE_OP_SET, 0, 1}, env);   // 列の数
    EXPECT_EQ(d.m_nFormationParam[1], 50);
    vars[1] = -3;
    ApplyArrange(m_cmd, {11, 3, VALUE_OP_SET, 0, 1}, env);
    EXPECT_EQ(d.m_nFormationParam[1], 1);
    // 対象勢力 of the nearest-aim kind, and the start angle of the wave.
    d.m_nMoveKind = 2;
    vars[1] = 200;
    ApplyArrange(m_cmd, {11, 17, VALUE_OP_SET, 0, 1}, env);
    EXPECT_EQ(d.m_nMoveParam[1], 7);
    d.m_nMoveKind = 8;
    vars[1] = 500;
    ApplyArrange(m_cmd, {11, 18, VALUE_OP_SET, 0, 1}, env);
    EXPECT_EQ(d.m_nMoveParam[2], 359);

    // A flow's pending arrange reaches the next command with the tables in place.
    CheckedVector<int32_t> savedVars = g_SaveData.m_vVariables;
    g_SaveData.m_vVariables.assign(4, 0);
    g_SaveData.m_vVariables[1] = 77;
    cFlowRun flow;
    flow.m_lstArranges.push_back({11, 3, VALUE_OP_SET, 0, 1});
    d.m_nFormationParam[1] = 1;
    cCmdRun run;
    run.m_pCmd = &m_cmd;
    run.Start(&flow, m_pShooter);
    EXPECT_EQ(d.m_nFormationParam[1], 50);
    g_SaveData.m_vVariables = savedVars;
}

TEST(EdShotValidate, LightningRowsAboveTheEditorsMaximumBecomeIt) {
    cEdShot d;
    d.m_nFormation = kLightning;
    for (const auto& [rows, want] : {std::pair{50, 50}, {51, 50}, {30000, 50}, {1, 1}}) {
        d.m_nFormationParam[1] = static_cast<int16_t>(rows);
        d.Validate();
        EXPECT_EQ(d.m_nFormationParam[1], want);
    }
    d.m_nFormation = kSurround;
    d.m_nFormationParam[1] = 300;
    d.Validate();
    EXPECT_EQ(d.m_nFormationParam[1], 300) << "other formations do not count rows";
}

}  // namespace

namespace {

// The summon formations place what the stage palette names; a hero's definition is never summoned.
TEST_F(ShotTest, SummonFormationsPlaceItemsCharactersAndToggleBlocks) {
    cPalette& palette = StagePaletteInUse();
    const cPalette saved = palette;
    palette.m_vItem.assign(2, cItemData());
    palette.m_vChara.assign(3, cCharaTemplate());
    palette.m_vChara[1].m_cOperator = 0;   // a hero
    palette.m_vChara[2].m_cOperator = 1;
    palette.m_vChara[2].m_cFlying = 1;
    cEdShot& d = Def();
    d.m_nPalette = 1;
    d.m_nPaletteEntry = 1;
    d.m_nDirection = 2;
    d.m_nCount = 3;
    m_cmd.m_nKind = CMD_SUMMON_ITEM;
    SummonItemFormation(m_pShooter, &m_run, &d);
    // 32-dot elements beside the shooter's left side, a column centred on its middle.
    ASSERT_EQ(Play().m_Placed.size(), 3u);
    std::vector<int> ys;
    for (const auto& o : Play().m_Placed) {
        EXPECT_EQ(static_cast<int>(o->m_dX), 389);
        ys.push_back(static_cast<int>(o->m_dY));
    }
    EXPECT_EQ(ys, (std::vector<int>{488, 520, 552}));
    EXPECT_TRUE(Play().m_Shots.empty());

    m_cmd.m_nKind = CMD_SUMMON_CHARA;
    d.m_nCount = 1;
    const size_t charas = Play().m_Charas.size();
    SummonCharaFormation(m_pShooter, &m_run, &d);
    EXPECT_EQ(Play().m_Charas.size(), charas) << "the hero's definition";
    d.m_nPaletteEntry = 2;
    SummonCharaFormation(m_pShooter, &m_run, &d);
    EXPECT_EQ(Play().m_Charas.size(), charas + 1);
    d.m_nPaletteEntry = 3;
    SummonCharaFormation(m_pShooter, &m_run, &d);
    EXPECT_EQ(Play().m_Charas.size(), charas + 1) << "beyond the palette: nothing";
    EXPECT_EQ(g_bClosing, 0);

    m_cmd.m_nKind = CMD_SUMMON_BLOCK;
    d.m_nPaletteEntry = 0;
    d.m_nBlockMode = 2;
    Play().m_vToggledCells.assign(1, 12345);
    palette.m_vBlock.assign(1, cBlockData());
    SummonBlockFormation(m_pShooter, &m_run, &d);
    EXPECT_EQ(std::count(Play().m_vToggledCells.begin(), Play().m_vToggledCells.end(), 12345), 0)
        << "a toggle summon starts a new list";
    EXPECT_EQ(Play().m_vToggledCells.size(), 1u);
    palette = saved;
}

}  // namespace

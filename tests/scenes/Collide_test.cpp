/*
 * Pins down how the play resolves a character against map blocks and the edges of the screen, and
 * what the floor under it then does. A test fills cells with Put, places a character, makes calls
 * on Play() and compares position, contact marks and the returned step result. A cell is 32 dots
 * wide and edges are inclusive, so cell 12 covers 384..415 and a 32-dot character at 384 ends at
 * 415. The vertical pass leaves its result in the foot and land block pointers; the floor tests
 * mostly set these by hand to reach the effect and item code directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/MapTestEnv.h"
#include "records/Palette.h"

namespace {

using CollideTest = MapTest;

// NONE and DIE both leave the character in place without a contact and differ only in the returned
// step result; STOP moves it out of the block and marks one contact.
enum Outcome { NONE, STOP, DIE };

// One edge of a 32 x 32 character meeting the block at map cell (12, 12), dots 384..415.
struct Edge {
    const char* name;
    // The position is the one after the step, already inside the block, and the speed points into
    // it: for the right edge, 360 + 31 = 391 lies in 384..415.
    double x, y, speedX, speedY;
};
const Edge kEdges[] = {
    {"left", 410, 384, -2, 0},
    {"right", 360, 384, 2, 0},
    {"top", 384, 410, 0, -2},
    {"bottom", 384, 360, 0, 2},
};

TEST_F(CollideTest, EachEdgeByHitKindFlyingSettingAndKind) {
    g_SystemData.m_bSimpleContact = 1;  // exact edges; the nudges have their own test
    struct Rule {
        int hitKind, flying;
        Outcome hero, chara;
    };
    // Each entry reads hit kind, flying setting, then the outcome for the hero and for another
    // character. Kind 0 stops no one, and flying setting 1 passes through each kind. Kind 2
    // differs from kind 1 only for the hero, which dies where it would have stopped. Setting 2
    // behaves like 0, and setting 3 dies on kinds 1 and 2 alike.
    const Rule kRules[] = {
        {0, 0, NONE, NONE}, {0, 1, NONE, NONE}, {0, 2, NONE, NONE}, {0, 3, NONE, NONE},
        {1, 0, STOP, STOP}, {1, 1, NONE, NONE}, {1, 2, STOP, STOP}, {1, 3, DIE, DIE},
        {2, 0, DIE, STOP},  {2, 1, NONE, NONE}, {2, 2, DIE, STOP},  {2, 3, DIE, DIE},
    };
    for (const Rule& rule : kRules) {
        Put(12, 12, rule.hitKind);
        for (const Edge& e : kEdges) {
            for (int kind : {KIND_HERO, KIND_CHARA}) {
                for (bool again : {false, true}) {
                    TestHero hero;
                    TestChara chara;
                    cChara& c = kind == KIND_HERO ? static_cast<cChara&>(hero) : chara;
                    kind == KIND_HERO ? SetUpChara(hero, 1, kind, rule.flying) : SetUpChara(chara, 1, kind, rule.flying);
                    kind == KIND_HERO ? hero.Place(e.x, e.y) : chara.Place(e.x, e.y);
                    c.m_dSpeedX = e.speedX;
                    c.m_dSpeedY = e.speedY;
                    // Both accelerations start out nonzero, so a 0 after the call proves that the
                    // collision cleared them.
                    c.m_dAccelX = e.speedX / 4;
                    c.m_dAccelY = 0.25;
                    const bool horizontal = e.speedX != 0;
                    int r;
                    if (horizontal) r = again ? Play().CollideBlocksXAgain(&c) : Play().CollideBlocksX(&c);
                    else r = again ? Play().CollideBlocksYAgain(&c) : Play().CollideBlocksY(&c);

                    const Outcome want = kind == KIND_HERO ? rule.hero : rule.chara;
                    const std::string what = std::string(e.name) + " hit " + std::to_string(rule.hitKind) +
                                             " flying " + std::to_string(rule.flying) + " kind " +
                                             std::to_string(kind) + (again ? " again" : "");
                    EXPECT_EQ(r, want == DIE ? STEP_HERO_DEATH : STEP_GO_ON) << what;
                    const int contacts = c.m_bContactLeft + c.m_bContactRight + c.m_bContactTop + c.m_bContactBottom;
                    if (want != STOP) {
                        EXPECT_EQ(contacts, 0) << what;
                        EXPECT_EQ(c.m_dX, e.x) << what;
                        EXPECT_EQ(c.m_dY, e.y) << what;
                        continue;
                    }
                    EXPECT_EQ(contacts, 1) << what;
                    const std::string edge = e.name;
                    if (edge == "left") {
                        EXPECT_TRUE(c.m_bContactLeft) << what;
                        EXPECT_EQ(c.m_dX, 416) << what;
                        EXPECT_EQ(c.m_nWallSide, 0) << what;
                    } else if (edge == "right") {
                        EXPECT_TRUE(c.m_bContactRight) << what;
                        EXPECT_EQ(c.m_dRight, 383) << what;
                        EXPECT_EQ(c.m_nWallSide, 1) << what;
                    } else if (edge == "top") {
                        EXPECT_TRUE(c.m_bContactTop) << what;
                        EXPECT_EQ(c.m_dY, 416) << what;
                    } else {
                        EXPECT_TRUE(c.m_bContactBottom) << what;
                        EXPECT_EQ(c.m_dBottom, 383) << what;
                    }
                    if (horizontal) {
                        EXPECT_EQ(c.m_dAccelX, 0) << what << ": a wall stops the acceleration";
                        EXPECT_EQ(c.m_dSpeedX, e.speedX) << what << ": and keeps the speed";
                    } else {
                        EXPECT_EQ(c.m_dSpeedY, 0) << what;
                        EXPECT_EQ(c.m_dAccelY, 0) << what;
                    }
                }
            }
        }
    }
}

TEST_F(CollideTest, WallNudgesAreTenthsOfADotAndNeverMoreThanOneAndAHalf) {
    Put(12, 12, 1);
    struct Case {
        const char* name;
        int simple;
        double x, speedX;
        int extraCol;     // a further block the character's corners reach after the snap, or -1
        double left;      // expected x
    };
    // The left edge snaps to 416, and one tenth makes 416.1. A block in column 13 covers the new
    // place too, so the steps run on to the cap, 416 + 1.5. The right edge lands on 384, which is
    // x 353, and ends at 352.9 or, capped, at 351.5; simple contact goes straight to 352.
    const Case kCases[] = {
        // The first corner test reads the columns before the snap, still on the wall: one step.
        {"left", 0, 410, -2, -1, 416.1},
        {"left, a corner keeps touching", 0, 410, -2, 13, 417.5},
        {"left, simple contact", 1, 410, -2, 13, 416},
        // The right edge lands on the block's first column and steps back out.
        {"right", 0, 360, 2, -1, 352.9},
        {"right, a corner keeps touching", 0, 360, 2, 11, 351.5},
        {"right, simple contact", 1, 360, 2, 11, 352},
    };
    for (const Case& c : kCases) {
        // Both extra cells are written in each round, which also removes the one the case before
        // put there.
        Put(11, 12, c.extraCol == 11 ? 1 : 0);
        Put(13, 12, c.extraCol == 13 ? 1 : 0);
        g_SystemData.m_bSimpleContact = c.simple;
        TestChara chara;
        SetUpChara(chara, 1, KIND_CHARA);
        chara.Place(c.x, 384);
        chara.m_dSpeedX = c.speedX;
        const int r = c.speedX < 0 ? Play().CollideLeftEdge(&chara) : Play().CollideRightEdge(&chara);
        ASSERT_EQ(r, STEP_GO_ON) << c.name;
        EXPECT_NEAR(chara.m_dX, c.left, 1e-9) << c.name;
    }
}

TEST_F(CollideTest, ARisingCharacterLandsOnlyUnderTheSwitchOrWhenFlying) {
    Put(12, 12, 1);
    struct Case {
        int landWhileRising, flying;
        bool lands;
    };
    const Case kCases[] = {{0, 0, false}, {1, 0, true}, {0, 2, true}};
    for (const Case& c : kCases) {
        g_SystemData.m_bLandWhileRising = c.landWhileRising;
        TestHero hero;
        SetUpChara(hero, 1, KIND_HERO, c.flying);
        hero.Place(384, 370);  // bottom 401, inside the block's row
        hero.m_dSpeedY = -1;
        EXPECT_EQ(Play().CollideBottomEdge(&hero), STEP_GO_ON);
        EXPECT_EQ(hero.m_bContactBottom == 1, c.lands) << c.landWhileRising << c.flying;
        EXPECT_EQ(hero.m_dBottom, c.lands ? 383 : 401) << c.landWhileRising << c.flying;
        EXPECT_EQ(hero.m_pLandBlock == &Cell(12, 12), c.lands);
    }

    // The second pass returns before its ceiling test while the rising character may not land.
    g_SystemData.m_bLandWhileRising = 0;
    // The character's top, 370, lies in this cell's rows 352..383, so a ceiling test would find
    // it; no contact shows that the pass returned earlier.
    Put(12, 11, 1);
    TestChara chara;
    SetUpChara(chara, 1, KIND_CHARA);
    chara.Place(384, 370);
    chara.m_dSpeedY = -1;
    EXPECT_EQ(Play().CollideBlocksYAgain(&chara), STEP_GO_ON);
    EXPECT_FALSE(chara.m_bContactTop);
    EXPECT_FALSE(chara.m_bContactBottom);
}

TEST_F(CollideTest, LineProbesTakeTheHighestKindAndBreakTiesTowardsTheMiddle) {
    TestChara chara;
    SetUpChara(chara, 1, KIND_CHARA);
    chara.m_Def.m_cSize = 3;  // four probes, 31 dots apart
    struct Case {
        const char* name;
        int kinds[3];  // of cells 12, 13, 14
        int x0, y0, x1, y1;
        int col, row;  // expected cell
    };
    // The probe step is 95 / 3 rounded down, 31. From the middle, 431, the probes lie 47, 16, 15
    // and 46 dots away, which is why cell 13 wins among equals, and cell 12 by its probe at 415
    // once 13 is empty.
    const Case kCases[] = {
        // Horizontal, x 384..479, middle 431: probes 384 and 415 (cell 12), 446 (13), 477 (14).
        {"outer cells: the nearer probe", {1, 0, 1}, 384, 400, 479, 400, 12, 12},
        {"one dot nearer wins", {1, 1, 1}, 384, 400, 479, 400, 13, 12},
        {"a higher kind beats nearness", {1, 0, 2}, 384, 400, 479, 400, 14, 12},
        // Vertical, y 384..479: probes in rows 12, 12, 13, 14; the first of the highest wins.
        {"vertical: the first", {1, 0, 1}, 400, 384, 400, 479, 12, 12},
        {"vertical: the highest", {1, 0, 2}, 400, 384, 400, 479, 12, 14},
    };
    for (const Case& c : kCases) {
        const bool vertical = c.x0 == c.x1;
        for (int i = 0; i < 3; ++i) Put(vertical ? 12 : 12 + i, vertical ? 12 + i : 12, c.kinds[i]);
        EXPECT_EQ(Play().FindBlockOnLine(&chara, c.x0, c.y0, c.x1, c.y1), Index(c.col, c.row)) << c.name;
        // Clears the row and the column, since the next case may lie the other way and both share
        // cell (12, 12).
        for (int i = 0; i < 3; ++i) {
            Put(12 + i, 12, 0);
            Put(12, 12 + i, 0);
        }
    }
    EXPECT_EQ(Play().FindBlockOnLine(&chara, 384, 384, 400, 400), 0) << "a slanted line";
    chara.m_Def.m_cSize = -1;
    // A block lies on the line, so the 0 comes from having no probe at all: a size of 3 gave four
    // probes, and -1 gives none.
    Put(12, 12, 1);
    EXPECT_EQ(Play().FindBlockOnLine(&chara, 384, 384, 384, 400), 0) << "no probe";
    chara.m_Def.m_cSize = 1;
    Put(0, 12, 1);
    EXPECT_EQ(Play().FindBlockOnLine(&chara, -50, 384, -50, 400), Index(0, 12)) << "clamped into the map";
}

TEST_F(CollideTest, FootProbesSpreadByTheSizeMultiplier) {
    struct Case {
        int scale, x, width;
        int kinds[3];  // of cells 12, 13, 14 in row 13
        int col;
    };
    // Among probes of equal kind the nearest to the middle wins, as on a line. Scale 2 with cell
    // 13 empty: 400 is 31 dots away and 463 is 32, so cell 12. Scale 3 likewise: 408 is 23 away,
    // 456 is 25. Scale 0: 400 is 15 away and 431 is 16.
    const Case kCases[] = {
        // 1: probes 400, 416, 431, middle 415.
        {1, 400, 32, {1, 1, 0}, 13},
        {1, 400, 32, {1, 0, 0}, 12},
        // 2: three probes 400, 432, 463, middle 431.
        {2, 400, 64, {1, 1, 1}, 13},
        {2, 400, 64, {1, 0, 1}, 12},
        // 3: five probes 384, 408, 432, 456, 479, middle 431.
        {3, 384, 96, {1, 0, 1}, 12},
        {3, 384, 96, {1, 0, 2}, 14},
        // A size of 0 from a damaged file: two probes, 400 and 431.
        {0, 400, 32, {1, 1, 0}, 12},
    };
    for (const Case& c : kCases) {
        for (int i = 0; i < 3; ++i) Put(12 + i, 13, c.kinds[i]);
        TestHero hero;
        SetUpChara(hero, 1, KIND_HERO, 0, c.width, 32);
        hero.m_Def.m_cSize = static_cast<int8_t>(c.scale);
        hero.Place(c.x, 400);  // bottom 431, row 13
        EXPECT_EQ(Play().FindFootBlock(&hero), Index(c.col, 13)) << "scale " << c.scale;
    }
}

// The fall starts on the last sub-step of the eighth frame, so the count scales with the level: 8
// * n steps, n being the sub-steps of a frame. A riding hero is exempt, another character that
// rides is not.
TEST_F(CollideTest, AWalkerOffALedgeFallsAfterEightFrames) {
    for (int level : {1, 3}) {
        SetLevel(level);
        const int n = g_StageData.m_nSubSteps;
        for (int kind : {KIND_HERO, KIND_CHARA}) {
            for (int riding : {0, 1}) {
                Put(12, 13, 1);
                TestHero hero;
                TestChara chara;
                cChara& c = kind == KIND_HERO ? static_cast<cChara&>(hero) : chara;
                kind == KIND_HERO ? SetUpChara(hero, 1, kind) : SetUpChara(chara, 1, kind);
                kind == KIND_HERO ? hero.Place(384, 390) : chara.Place(384, 390);
                // Bottom 421 is inside the block and the speed points down, so this call lands the
                // character and the steps below start from firm ground.
                c.m_dSpeedY = 1;
                Play().CollideBlocksY(&c);
                ASSERT_TRUE(c.m_bContactBottom);
                ASSERT_FALSE(c.m_bFalling);
                Put(12, 13, 0);  // the ledge ends
                c.m_bRiding = riding;
                hero.m_bJumpReady = 0;
                for (int step = 1; step <= 8 * n; ++step) {
                    // The speed is given anew, but the test does not move the character between
                    // the calls; only the count of air steps goes on.
                    c.m_dSpeedY = 0.1;
                    Play().CollideBlocksY(&c);
                    EXPECT_EQ(c.m_pFootBlock, nullptr);
                    const bool falls = step == 8 * n && !(kind == KIND_HERO && riding);
                    EXPECT_EQ(c.m_bFalling == 1, falls) << "level " << level << " kind " << kind << " step " << step;
                }
                if (kind == KIND_HERO) {
                    EXPECT_EQ(hero.m_bJumpReady, riding ? 0 : 1);
                }
                EXPECT_EQ(c.m_nAirSteps, 8 * n);
            }
        }
    }
}

TEST_F(CollideTest, VerticalAutoScrollKillsAWalkingHeroPushedOutAndHoldsAFlyingOne) {
    AutoScroll(Play().m_ScrollY, 1);
    Play().m_ScrollY.m_dPos = 400;
    struct Case {
        int flying;
        double y;
        int result;
        double heldY;
        const char* contact;
    };
    // The held position is 400 + 480 - 32 - 1 = 847, the same sum as the one with 640 for the
    // right edge further down, so one dot stays free below. Only the walking hero leaving at the
    // bottom dies, and it is moved back all the same; leaving at the top just holds it at 400.
    const Case kCases[] = {
        {0, 870, STEP_HERO_DEATH, 847, "bottom"},  // screen 470..501
        {2, 870, STEP_GO_ON, 847, "bottom"},
        {0, 390, STEP_GO_ON, 400, "top"},
        {0, 600, STEP_GO_ON, 600, "none"},
    };
    for (const Case& c : kCases) {
        TestHero hero;
        SetUpChara(hero, 1, KIND_HERO, c.flying);
        hero.Place(500, c.y);
        EXPECT_EQ(Play().KeepInScreenY(&hero), c.result) << c.flying << " " << c.y;
        EXPECT_EQ(hero.m_dY, c.heldY) << c.flying << " " << c.y;
        EXPECT_EQ(std::string(hero.m_bContactBottom ? "bottom" : hero.m_bContactTop ? "top" : "none"), c.contact);
    }

    // Without auto-scroll a walking hero is left alone; a flying one is still held.
    AutoScroll(Play().m_ScrollY, 0);
    TestHero hero;
    SetUpChara(hero, 1, KIND_HERO);
    hero.Place(500, 870);
    EXPECT_EQ(Play().KeepInScreenY(&hero), STEP_GO_ON);
    EXPECT_EQ(hero.m_dY, 870);

    AutoScroll(Play().m_ScrollX, 1);
    Play().m_ScrollX.m_dPos = 400;
    hero.Place(390, 500);
    Play().KeepInScreenX(&hero);
    EXPECT_EQ(hero.m_dX, 400);
    EXPECT_TRUE(hero.m_bContactLeft);
    hero.Place(1020, 500);
    Play().KeepInScreenX(&hero);
    EXPECT_EQ(hero.m_dX, 400 + 640 - 32 - 1);
    EXPECT_TRUE(hero.m_bContactRight);
}

// The hero standing on the floor cell (12, 13).
class FloorTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        SetUpChara(hero, 1, KIND_HERO);
        hero.Place(384, 384);  // bottom 415
        floor = &Put(12, 13, 1);
        // The effect and item code finds the floor through these pointers, so they are set by hand
        // in place of a collision pass, and later changed to step off and back on.
        hero.m_pFootBlock = hero.m_pLandBlock = floor;
        m_rec.m_Names[&hero] = "hero";
    }
    void Floor(int effect, int value) {
        floor->m_cEffect = static_cast<int8_t>(effect);
        floor->m_nEffectValue = value;
    }

    TestHero hero;
    cMapCell* floor = nullptr;
};

TEST_F(FloorTest, AConveyorActsOnTheSubStepsOfOneFrameThenTheHeroSticksToTheGround) {
    SetLevel(2);
    Floor(BLOCK_EFFECT_MOVE_RIGHT, 10);  // 1 dot per frame, 1/2 per sub-step
    hero.m_dAccelX = -0.2;
    // Nothing resets the horizontal speed between the calls, so the halves add up. The first call
    // arms the two sub-steps of a frame and uses one, the second uses the other and arms nothing,
    // the third arms again.
    const double speeds[] = {0.5, 1.0, 1.5, 2.0};
    for (int call = 0; call < 4; ++call) {
        EXPECT_EQ(Play().ApplyFloorEffect(&hero), STEP_GO_ON);
        EXPECT_EQ(hero.m_dSpeedX, speeds[call]) << call;
        EXPECT_EQ(hero.m_dAccelX, 0) << "a conveyor to the right stops an acceleration to the left";
        // The armed frame ends on every second call, and the hero follows the floor down.
        EXPECT_EQ(hero.m_dSpeedY, call % 2 == 1 ? 3.5 : 0) << call;
        EXPECT_EQ(hero.m_nFloorSteps, call % 2 == 0 ? 1 : 0) << call;
        hero.m_dSpeedY = 0;
    }

    // Stepping off: the armed sub-steps still run, then nothing.
    hero.m_dSpeedX = 0;
    // This call arms two sub-steps and uses one, for 0.5. The next, already off the floor, uses
    // the other and makes 1.0; the third finds none left and adds nothing.
    Play().ApplyFloorEffect(&hero);
    hero.m_pFootBlock = nullptr;
    Play().ApplyFloorEffect(&hero);
    Play().ApplyFloorEffect(&hero);
    EXPECT_EQ(hero.m_dSpeedX, 1.0);
}

TEST_F(FloorTest, SpeedJumpAndNoJumpFloors) {
    struct Case {
        const char* name;
        int effect, value;
        double speedX, accelX;
        double wantSpeedX, wantAccelX;
    };
    // The conveyor's value is in tenths of a dot, so 20 gives 2, and it clears only an
    // acceleration against its direction; the speed floor scales the speed and leaves the
    // acceleration.
    const Case kCases[] = {
        {"speed 50 %", BLOCK_EFFECT_SPEED, 50, 4, 0.5, 2, 0.5},
        {"left by 2", BLOCK_EFFECT_MOVE_LEFT, 20, 0, 0.3, -2, 0},
        {"left keeps an acceleration to the left", BLOCK_EFFECT_MOVE_LEFT, 20, 0, -0.3, -2, -0.3},
        {"none", BLOCK_EFFECT_NONE, 20, 1, 0.3, 1, 0.3},
    };
    for (const Case& c : kCases) {
        Floor(c.effect, c.value);
        hero.m_nFloorSteps = 0;
        hero.m_dSpeedX = c.speedX;
        hero.m_dAccelX = c.accelX;
        Play().ApplyFloorEffect(&hero);
        EXPECT_DOUBLE_EQ(hero.m_dSpeedX, c.wantSpeedX) << c.name;
        EXPECT_EQ(hero.m_dAccelX, c.wantAccelX) << c.name;
    }

    // The jump floor's height is the low byte of its value, signed.
    for (int value : {0x103, 0x27F}) {
        Floor(BLOCK_EFFECT_JUMP, value);
        hero.m_nFloorSteps = 0;
        hero.m_bJumpReady = 1;
        hero.m_bJumpState = hero.m_bJumpRise = 0;
        Play().ApplyFloorEffect(&hero);
        // 0x103 gives 3 and 0x27F gives 127; the higher byte, 1 or 2, must not change the jump.
        // The speed follows from that height, and the number of steps to the apex from the speed.
        const double speed = hero.JumpSpeedForHbl(static_cast<int8_t>(value & 0xFF));
        EXPECT_EQ(hero.m_dSpeedY, speed) << value;
        EXPECT_EQ(hero.m_nJumpSteps, hero.JumpApexSteps(speed)) << value;
        EXPECT_TRUE(hero.m_bJumpState && hero.m_bJumpRise && !hero.m_bJumpReady) << value;
    }

    Floor(BLOCK_EFFECT_NO_JUMP, 0);
    Play().ApplyFloorEffect(&hero);
    EXPECT_EQ(hero.m_bNoJump, 1);
    Floor(BLOCK_EFFECT_NONE, 0);
    Play().ApplyFloorEffect(&hero);
    EXPECT_EQ(hero.m_bNoJump, 0);

    // Nothing for a flying hero, nor on a floor that is not there for it.
    Floor(BLOCK_EFFECT_NO_JUMP, 0);
    hero.SetFlying(2);
    Play().ApplyFloorEffect(&hero);
    EXPECT_EQ(hero.m_bNoJump, 0);
    hero.SetFlying(0);
    floor->m_cPassSide = 0;
    Play().ApplyFloorEffect(&hero);
    EXPECT_EQ(hero.m_bNoJump, 0);
}

TEST_F(FloorTest, AFloorItemRunsOnLandingOnceASecondAndAgainAfterSteppingOffAndBackOn) {
    cPalette stage;
    // Item number 1 needs two entries, and 77 marks the one that should be run. The palette is
    // declared before the scope that points to it, so it is destroyed after it.
    stage.m_vItem.resize(2);
    stage.m_vItem[1].m_sItemValueA = 77;
    PaletteScope scope(nullptr, &stage);
    floor->m_cItemPalette = PALETTE_STAGE;
    floor->m_sItemNo = 1;
    cMapCell* plain = &Put(13, 13, 1);

    std::vector<int> runs;
    int step = 0;
    auto subStep = [&](cMapCell* landed) {
        ++step;
        // The old land block must be saved before the new one overwrites it, or stepping from the
        // plain block to the floor would look like standing still.
        hero.m_pPrevLandBlock = hero.m_pLandBlock;  // the hero's own bookkeeping at the sub-step's start
        hero.m_pFootBlock = hero.m_pLandBlock = landed;
        const size_t before = m_rec.m_Touches.size();
        EXPECT_EQ(Play().RunFloorItem(&hero), STEP_GO_ON);
        if (m_rec.m_Touches.size() > before) runs.push_back(step);
    };
    // Starting from no block makes the first sub-step a landing. After that the item waits 60
    // sub-steps, so 121 steps are the fewest that show two repeats.
    hero.m_pLandBlock = nullptr;
    for (int i = 0; i < 121; ++i) subStep(floor);
    EXPECT_EQ(runs, (std::vector<int>{1, 61, 121}));
    ASSERT_FALSE(m_rec.m_Touches.empty());
    EXPECT_EQ(m_rec.m_Touches[0].first.m_ItemData.m_sItemValueA, 77);
    EXPECT_EQ(m_rec.m_Touches[0].first.m_bPresent, 1);
    EXPECT_EQ(m_rec.m_Touches[0].second, &hero);

    runs.clear();
    subStep(plain);
    subStep(floor);
    EXPECT_EQ(runs, std::vector<int>{step}) << "back on the block, at once";

    runs.clear();
    // The falling sub-step runs nothing even though the pointers name the floor; the next one runs
    // the item.
    hero.m_bFalling = 1;
    subStep(floor);
    hero.m_bFalling = 0;
    subStep(floor);
    EXPECT_EQ(runs, std::vector<int>{step}) << "a fall ends the wait";

    // A result of the item's commands is returned at once, and the wait does not start.
    m_rec.m_nTouchResult = STEP_STAGE_END;
    // A wait of 0 makes the item due at once. The call is made directly, since subStep expects
    // STEP_GO_ON.
    hero.m_nFloorItemSteps = 0;
    EXPECT_EQ(Play().RunFloorItem(&hero), STEP_STAGE_END);
    EXPECT_EQ(hero.m_nFloorItemSteps, 0);
}

// A jump floor with a linked item: the item's result is the call's, and the hero that came from a
// no-jump floor may jump again.
TEST_F(FloorTest, AJumpFloorsItemRunsAndTheNoJumpMarkIsStillCleared) {
    cPalette stage;
    stage.m_vItem.resize(2);
    PaletteScope scope(nullptr, &stage);
    Floor(BLOCK_EFFECT_JUMP, 3);
    floor->m_cItemPalette = PALETTE_STAGE;
    floor->m_sItemNo = 1;
    hero.m_bNoJump = 1;
    m_rec.m_nTouchResult = STEP_STAGE_END;
    // The result ends the stage, yet the mark set above is gone afterwards: clearing it must not
    // hang on how the item ends.
    EXPECT_EQ(Play().ApplyFloorEffect(&hero), STEP_STAGE_END);
    EXPECT_EQ(m_rec.m_Touches.size(), 1u);
    EXPECT_EQ(hero.m_bNoJump, 0);
}

// The second vertical pass writes the foot block only over a block it lands on: over nothing, and
// over a block it rises into with landing while rising off, the foot block stays as it was.
TEST_F(FloorTest, TheSecondVerticalPassWritesTheFootBlockOnlyWhereItLands) {
    // A block far from the hero's column, so that finding it still in the pointer means the pass
    // wrote nothing.
    cMapCell* other = &Put(20, 13, 1);
    struct Case {
        const char* name;
        double y, speedY;
        bool lands;   // the foot block becomes the floor; else it stays the other block
    };
    const Case kCases[] = {
        {"over nothing", 300, 0, false},            // bottom 331: air below
        {"just landed", 388, 0, true},              // bottom 419: in the floor
        {"rising into the floor", 388, -1, false},
    };
    for (const Case& c : kCases) {
        hero.Place(384, c.y);
        hero.m_dSpeedY = c.speedY;
        hero.m_pFootBlock = other;
        EXPECT_EQ(Play().CollideBlocksYAgain(&hero), STEP_GO_ON) << c.name;
        EXPECT_EQ(hero.m_pFootBlock, c.lands ? floor : other) << c.name;
    }
}

TEST_F(CollideTest, ABlockedPositionIsOneWhoseCornerCellsHit) {
    Put(12, 13, 1);
    struct Case {
        double x, y;
        int flying;
        int blocked;
    };
    // The bottom row is y + 31: from 385 it reaches 416, the block's first row, and from 384 it
    // ends at 415. At x 383 the columns 383..414 still cross the block's 384..415, so moving left
    // by one does not free the character while moving up by one does.
    const Case kCases[] = {
        {384, 416, 0, 1},  // inside the block
        {384, 385, 0, 1},  // its bottom row reaches one dot into the block
        {384, 384, 0, 0},  // one dot up: free, where a summon that stands in a block tries first
        {383, 385, 0, 1},  // one dot left: still in
        {383, 384, 0, 0},
        {384, 416, 1, 0},  // passing through blocks
        {384, 416, 2, 1},
    };
    for (const Case& c : kCases) {
        TestChara chara;
        SetUpChara(chara, 1, KIND_CHARA, c.flying);
        chara.Place(c.x, c.y);
        EXPECT_EQ(Play().IsPositionBlocked(&chara), c.blocked) << c.x << " " << c.y << " " << c.flying;
    }
}

}  // namespace

/*
 * Builds the data of one stage and of the sword its characters swing. MakeSampleShotStage fills a
 * palette with blocks and characters, gives each character flows of command records, then places
 * them on the map by palette number. Shot and sword commands both carry their settings in a
 * cEdShot. The sword type and its picture sheets come from separate functions that agree through
 * file names and frame rectangles, so a change to one has to be matched in the other.
 */
#include "res/SampleShots.h"

#include <initializer_list>
#include <vector>

#include "records/CmdRecord.h"
#include "records/EdShot.h"
#include "records/StageData.h"
#include "res/PixelArt.h"
#include "res/SampleKit.h"
#include "res/SampleSounds.h"
#include "res/SampleStory.h"

namespace res {
namespace {

using namespace res::art;
using namespace res::kit;

// Formations and movement kinds by number.
enum { STRAIGHT_A, STRAIGHT_B, SPREAD, LIGHTNING, EXPLOSION, SURROUND };
// The position in the list is the number stored in m_nMoveKind, from MOVE_STRAIGHT = 0 to FALL =
// 9, so reordering or inserting a name changes what the shots do.
enum { MOVE_STRAIGHT, AIM_HERO, AIM_NEAREST, AIM_TARGET, HOME_HERO, HOME_NEAREST, HOME_TARGET, HOME_NEAREST_AGAIN,
       WAVE, FALL };
constexpr uint8_t MODE_FORWARD = 0, MODE_DOWN = 7, MODE_LEFT = 2;
constexpr uint8_t REFERENCE_HERO = 1;

// One firing of a formation with a movement kind; the shots live three seconds.
cCmdRecord FormationShot(int formation, int count, int move, std::initializer_list<int16_t> moveParams, int16_t graphic) {
    cCmdRecord c = Command(CMD_SHOT, 1);
    NewEdShot(c.m_pShot);
    cEdShot& s = *c.m_pShot;
    s.m_nFormation = static_cast<uint8_t>(formation);
    s.m_nCount = static_cast<uint8_t>(count);
    // A default like the speed below: BossFlow overwrites these fields on the returned record
    // where a shot needs something else.
    s.m_nDirection = MODE_FORWARD;
    s.m_nMoveKind = static_cast<uint8_t>(move);
    int i = 0;
    // Nothing checks the length here, so a list must fit m_nMoveParam; the longest one passed has
    // three values. Entries beyond the list stay as NewEdShot left them.
    for (int16_t p : moveParams) s.m_nMoveParam[i++] = p;
    s.m_nSpeed = 25;
    s.m_bLifetime = 1;
    s.m_nLifetime = 30;
    s.m_nGraphic = graphic;
    s.m_nPower = 1;
    return c;
}

// A sword command uses the same record as a shot, but its m_nMoveKind is an index into the sword
// types, so 0 picks the entry built by SampleSwordTypes.
cCmdRecord Sword(int16_t timeTenths) {
    cCmdRecord c = Command(CMD_SWORD, timeTenths);
    NewEdShot(c.m_pShot);
    c.m_pShot->m_nMoveKind = 0;   // sword type 0
    c.m_pShot->m_nPower = 1;
    return c;
}

// The boss fires every formation, and every movement kind once, a little apart.
cFlow BossFlow() {
    std::vector<cCmdRecord> shots;
    cCmdRecord c = FormationShot(STRAIGHT_A, 3, MOVE_STRAIGHT, {}, SAMPLE_SHOT_BULLET);
    // FormationShot does not take formation parameters, so they are set on the record before it is
    // copied into the list.
    c.m_pShot->m_nFormationParam[0] = 1;
    shots.push_back(c);
    // The assignment replaces the whole record, so parameters set for the previous shot do not
    // carry over.
    c = FormationShot(STRAIGHT_B, 3, AIM_HERO, {2}, SAMPLE_SHOT_ARROW);
    shots.push_back(c);
    c = FormationShot(SPREAD, 5, AIM_NEAREST, {3, 0}, SAMPLE_SHOT_FIREBALL);
    c.m_pShot->m_nFormationParam[0] = 20;
    shots.push_back(c);
    c = FormationShot(LIGHTNING, 4, AIM_TARGET, {4}, SAMPLE_SHOT_ENERGY);
    c.m_pShot->m_nReference = REFERENCE_HERO;
    c.m_pShot->m_nDirection = MODE_DOWN;
    c.m_pShot->m_nFormationParam[0] = 1;
    c.m_pShot->m_nFormationParam[1] = 2;
    c.m_pShot->m_nFormationParam[2] = 2;
    shots.push_back(c);
    c = FormationShot(EXPLOSION, 8, HOME_HERO, {2, 20}, SAMPLE_SHOT_STAR);
    shots.push_back(c);
    c = FormationShot(SURROUND, 6, HOME_NEAREST, {0, 10, 0}, SAMPLE_SHOT_ICE);
    c.m_pShot->m_nReference = REFERENCE_HERO;
    c.m_pShot->m_nFormationParam[0] = 6;
    c.m_pShot->m_nSpeed = 15;
    shots.push_back(c);
    c = FormationShot(STRAIGHT_A, 2, HOME_TARGET, {1, 30}, SAMPLE_SHOT_LASER);
    c.m_pShot->m_nFormationParam[0] = 2;
    shots.push_back(c);
    c = FormationShot(SPREAD, 3, HOME_NEAREST_AGAIN, {0, 20, 0}, SAMPLE_SHOT_BUBBLE);
    c.m_pShot->m_nFormationParam[0] = 40;
    shots.push_back(c);
    c = FormationShot(STRAIGHT_A, 1, WAVE, {2, 8, 0}, SAMPLE_SHOT_LEAF);
    c.m_pShot->m_nDirection = MODE_LEFT;
    shots.push_back(c);
    c = FormationShot(SPREAD, 3, FALL, {3}, SAMPLE_SHOT_BOMB);
    c.m_pShot->m_nFormationParam[0] = 30;
    c.m_pShot->m_nAngle = 330;   // a little upward, then down they fall
    shots.push_back(c);

    cFlow f = Flow(TRIGGER_ALWAYS, {});
    for (const cCmdRecord& shot : shots) {
        f.m_vCmd.push_back(shot);
        // The wait of 6 tenths is much shorter than the 30 tenths a shot lives, so shots of
        // several firings are in the air together.
        f.m_vCmd.push_back(Command(KIND_WAIT, 6));
    }
    return f;
}

// A sword picture, the blade pointing left (mirror: right): frames above (8 x 24 at 0, 0), in
// front (24 x 8 at 8, 0) and below (8 x 24 at 32, 0).
BmpImage SwordPicture(bool right) {
    BmpImage img = Blank(40, 24, KEY);
    const uint8_t blade = Grey(18), edge = Grey(8), hilt = Rgb(3, 2, 0), guard = Rgb(5, 4, 0);
    // Above: point up, hilt at the bottom.
    Fill(img, 2, 0, 4, 17, blade);
    // The outline covers the same box as the fill, so it must be drawn second.
    Frame(img, 2, 0, 4, 17, edge);
    Fill(img, 0, 17, 8, 2, guard);
    Fill(img, 3, 19, 2, 5, hilt);
    // In front: point away from the owner.
    Fill(img, 8, 2, 17, 4, blade);
    Frame(img, 8, 2, 17, 4, edge);
    Fill(img, 25, 0, 2, 8, guard);
    Fill(img, 27, 3, 5, 2, hilt);
    // Below: point down.
    Fill(img, 34, 7, 4, 17, blade);
    Frame(img, 34, 7, 4, 17, edge);
    Fill(img, 32, 5, 8, 2, guard);
    Fill(img, 35, 0, 2, 5, hilt);
    if (!right) return img;
    BmpImage mirrored = img;
    for (int y = 0; y < img.height; ++y) {
        // This flips the whole sheet, which also swaps the outer frames: the one at x 0 to 7 lands
        // at 32 to 39.
        for (int x = 0; x < img.width; ++x) mirrored.At(x, y) = img.At(img.width - 1 - x, y);
    }
    // Each frame keeps its place on the sheet: mirror every frame within its own box.
    BmpImage out = Blank(40, 24, KEY);
    // A frame at x with width w lies at 40 - x - w in the flipped sheet. The frame at 0 is
    // therefore fetched from 32, the one at 32 from 0, and the middle one from 8, where it already
    // was.
    auto frame = [&](int x, int w) { Copy(out, x, 0, mirrored, img.width - x - w, 0, w, 24, 1, false); };
    frame(0, 8);
    frame(8, 24);
    frame(32, 8);
    return out;
}

}  // namespace

CheckedVector<cDbSwordType> SampleSwordTypes() {
    cDbSwordType type;
    type.Init();
    type.m_strName = "剣";
    type.m_strFile = "bmp\\sword\\Sword.bmp";
    type.m_strFileB = "bmp\\sword\\SwordR.bmp";
    // Drops any frames Init may have set, so that the list holds just the three below.
    type.m_vFrame.clear();
    struct Frame {
        int position, srcX, width, height, offsetY;
    };
    // Above, in front, below: one tenth of a second each.
    const Frame frames[] = {{2, 0, 8, 24, 4}, {0, 8, 24, 8, 0}, {3, 32, 8, 24, -4}};
    for (const Frame& f : frames) {
        cDbSwordFrame frame;
        frame.m_nPosition = f.position;
        frame.m_nSrcX = f.srcX;
        frame.m_nSrcY = 0;
        frame.m_nWidth = f.width;
        frame.m_nHeight = f.height;
        frame.m_nOffsetY = f.offsetY;
        frame.m_nTime = 1;
        type.m_vFrame.push_back(frame);
    }
    CheckedVector<cDbSwordType> list;
    list.push_back(type);
    return list;
}

std::vector<SampleFile> SampleSwordPictures() {
    std::vector<SampleFile> files;
    for (bool right : {false, true}) {
        BmpImage img = SwordPicture(right);
        // The pixels are palette indices and SwordPicture sets no palette, so it has to be added
        // before encoding.
        img.palette = SamplePalette();
        // These paths must stay the same as m_strFile and m_strFileB in SampleSwordTypes.
        files.push_back(SampleFile{right ? "bmp\\sword\\SwordR.bmp" : "bmp\\sword\\Sword.bmp", EncodeBmp(img)});
    }
    return files;
}

void MakeSampleShotStage(cStageData& stage) {
    constexpr int kWidth = 30, kHeight = 15, kGround = kHeight - 1;
    BeginStage(stage, "弾幕の間", kWidth, kHeight);
    // The boss's hall: a dusk sky, dark enough for every shot to show against it.
    GiveStorySkyAndMusic(stage, SAMPLE_BGM_STAGE2);
    // Set after GiveStorySkyAndMusic, so this colour replaces whatever that call chose.
    stage.m_vBg[0].m_nColour = Rgb(1, 0, 2);
    cPalette& p = stage.m_Palette;
    // PlaceBlocks and PlaceChara below refer to palette entries by number counted from 1, so the
    // order of these pushes matters: ground is block 1, platform block 2.
    p.m_vBlock.push_back(Block("地面", SAMPLE_BLOCK_GROUND));
    p.m_vBlock.push_back(Block("足場", SAMPLE_BLOCK_PLATFORM));

    cCharaTemplate hero = Chara("主人公", SampleCharaGraphic(SAMPLE_LOOK_HERO, 0), OPERATOR_PLAYER, 9999);
    hero.m_vFlow.push_back(KeyFlow(KEY_LEFT, 1, Walk(KIND_STRAIGHT, DIRECTION_LEFT, 20, 1)));
    hero.m_vFlow.push_back(KeyFlow(KEY_RIGHT, 1, Walk(KIND_STRAIGHT, DIRECTION_RIGHT, 20, 1)));
    hero.m_vFlow.push_back(KeyFlow(KEY_BUTTON1, 0, Jump(JUMP_WHILE_HELD, HERO_JUMP_HEIGHT_HBL)));
    hero.m_vFlow.push_back(KeyFlow(KEY_BUTTON2, 0, Sword(4)));
    p.m_vChara.push_back(hero);                                                                       // 1

    cCharaTemplate knight = Chara("剣士", SampleCharaGraphic(SAMPLE_LOOK_KNIGHT, 1), OPERATOR_COMPUTER, 50);
    // The swing takes 3 tenths, the sum of the sword type's three frames of one tenth, and a pause
    // of 5 tenths follows.
    knight.m_vFlow.push_back(Flow(TRIGGER_ALWAYS, {Sword(3), Command(KIND_WAIT, 5)}));
    p.m_vChara.push_back(knight);                                                                     // 2

    cCharaTemplate boss = Chara("砲台の目", SampleCharaGraphic(SAMPLE_LOOK_EYE, 4), OPERATOR_COMPUTER, 500);
    boss.m_cFlying = 1;
    boss.m_cSize = 2;
    boss.m_vFlow.push_back(BossFlow());
    p.m_vChara.push_back(boss);                                                                       // 3

    // The ground fills row 14 over the full width, x 0 to 29, so characters placed at row 13 stand
    // directly on it.
    PlaceBlocks(stage, 1, 0, kWidth - 1, kGround);
    PlaceBlocks(stage, 2, 12, 18, 10);
    PlaceChara(stage, 1, 3, kGround - 1);
    PlaceChara(stage, 2, SAMPLE_KNIGHT_X, SAMPLE_KNIGHT_Y);
    PlaceChara(stage, 3, SAMPLE_BOSS_X, SAMPLE_BOSS_Y);
}

}  // namespace res

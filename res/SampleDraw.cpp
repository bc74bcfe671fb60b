#include "res/SampleDraw.h"

#include <string>
#include <tuple>

#include "platform/Screen.h"
#include "records/CharaTemplate.h"
#include "records/Database.h"
#include "records/LabelTables.h"
#include "records/StageData.h"
#include "res/PixelArt.h"
#include "res/SampleBitmaps.h"
#include "res/SampleKit.h"
#include "res/SampleSounds.h"
#include "res/SampleStory.h"

namespace res {
namespace {

using namespace res::art;
using namespace res::kit;

constexpr int16_t kHeroGraphic = 1, kEnemyGraphic = 16;
constexpr const char* kClouds = "bmp\\back\\clouds.bmp";
constexpr const char* kGrass = "bmp\\back\\grass.bmp";

// Effect entry values: time (tenths), start, end, and the kind's further values.
struct EffectValues {
    int32_t kind, time, start, end, more1, more2;
};
const EffectValues kEffects[] = {
    {1, 20, 0, 16, 0, 0},     // split
    {2, 20, 0, 8, 4, 0},      // horizontal bands
    {3, 20, 0, 8, 4, 0},      // vertical bands
    {4, 20, 0, 6, 2, 2},      // horizontal wave
    {5, 20, 0, 6, 2, 2},      // vertical wave
    {6, 20, 8, 0, 0, 0},      // blink every 8 frames
    {7, 20, 0, 360, 0, 0},    // rotation A
    {8, 20, 0, 360, 0, 0},    // rotation B
    {9, 20, 0, 64, 0, 0},     // turn
    {10, 20, 32, 4, 2, 0},    // circle
    {11, 20, 32, 48, 0, 0},   // enlarge
    {12, 20, 100, 10, 0, 0},  // lens
    {13, 20, 1, 4, Rgb(5, 0, 0), 0},  // tint towards red
    {14, 20, 30, 0, 0, 0},    // translucent, every 30 frames
    {15, 20, 1, 8, 0, 0},     // mosaic
    {16, 20, 1, 4, 0, 0},     // blur
    {10, 10, 32, 0, 2, 0},    // death: the circle closes
    {1, 10, 0, 48, 0, 0},     // the hero's death: the picture bursts
};

// A distance condition from the hero that shows its range: reach in half blocks, shape, colour;
// it holds while the hero stays out of the range.
cCond RangeCond(int32_t reach, uint8_t shape, uint8_t colour) {
    cCond c;
    c.m_nKind = 7;
    c.m_nConst = reach;
    c.m_nDistShape = shape;
    c.m_nCompare = 1;
    c.m_nLeftItem = 1;       // shown always
    c.m_nLeftSource = colour;
    c.m_nRightSource = 1;    // refreshed when not present
    c.m_nRightObj = 1;       // shown while hidden
    return c;
}

cStageBg Layer(int plane, double follow) {
    cStageBg bg;
    bg.m_bShown = 1;
    bg.m_nPlane = plane;
    bg.m_dFollowX = follow;
    bg.m_dFollowY = follow;
    return bg;
}

SampleFile EncodeInSamplePalette(const char* path, BmpImage img) {
    img.palette = SamplePalette();
    return SampleFile{path, EncodeBmp(img)};
}

}  // namespace

void AddSampleDrawDatabase(cDatabase& db) {
    db.m_vCharaEffect.resize(SAMPLE_DRAW_EFFECT_FIRST);
    for (const EffectValues& v : kEffects) {
        cDbCharaEffect e;
        e.m_nKind = v.kind;
        const int32_t values[5] = {v.time, v.start, v.end, v.more1, v.more2};
        for (int i = 0; i < 5; ++i) e.m_nParam[i] = values[i];
        e.m_strName = "effect " + std::to_string(db.m_vCharaEffect.size());
        db.m_vCharaEffect.push_back(e);
    }
}

void MakeSampleDrawStage(cStageData& stage) {
    constexpr int kWidth = 40, kHeight = 15, kGround = kHeight - 1;
    BeginStage(stage, "描画の部屋", kWidth, kHeight);
    GiveStageMusic(stage, SAMPLE_BGM_STAGE2);
    stage.m_bDrawLayers = 1;
    stage.m_bTimeLimit = 1;
    stage.m_nTimeLimit = 30;
    stage.m_nTimeWarning = 25;

    // A sky colour, clouds drifting by themselves, hills that follow the camera at half its speed
    // and grass in front of everything.
    stage.m_vBg.clear();
    cStageBg sky = Layer(0, 0);
    sky.m_bColourFill = 1;
    sky.m_nColour = Rgb(2, 4, 5);
    stage.m_vBg.push_back(sky);
    cStageBg clouds = Layer(0, 0.2);
    clouds.m_strBitmap = kClouds;
    clouds.m_bAutoScrollX = 1;
    clouds.m_dAutoSpeedX = 1.0;
    stage.m_vBg.push_back(clouds);
    cStageBg hills = Layer(0, 0.5);
    hills.m_strBitmap = SAMPLE_BACK_HILLS;
    stage.m_vBg.push_back(hills);
    cStageBg grass = Layer(1, 1.0);
    grass.m_strBitmap = kGrass;
    stage.m_vBg.push_back(grass);

    cPalette& p = stage.m_Palette;
    p.m_vBlock.push_back(Block("地面", 1));
    p.m_vBlock.push_back(Block("足場", 2));
    cBlockData marked = Block("印の足場", 3);
    marked.m_cOverlay = 1;
    marked.m_sOverlayCell = 5;
    p.m_vBlock.push_back(marked);
    cBlockData front = Block("手前の柱", 2);
    front.m_cLayer = 1;
    front.m_cHitKind = 0;
    p.m_vBlock.push_back(front);

    for (int x = 0; x < kWidth; ++x) stage.m_vPlacedBlock.push_back(Placed(p.m_vBlock[1], x, kGround));
    for (int x = 3; x < 13; ++x) {
        stage.m_vPlacedBlock.push_back(Placed(p.m_vBlock[2], x, 7));
        stage.m_vPlacedBlock.push_back(Placed(p.m_vBlock[x % 3 == 0 ? 3 : 2], x, 11));
    }
    for (int x = 13; x < 20; ++x) stage.m_vPlacedBlock.push_back(Placed(p.m_vBlock[2], x, 11));
    // A pillar in front of the characters on the lower ledge.
    for (int y = 8; y < 11; ++y) stage.m_vPlacedBlock.push_back(Placed(p.m_vBlock[4], 12, y));

    cCharaTemplate hero = Chara("主人公", kHeroGraphic, OPERATOR_PLAYER, 10);
    hero.m_cFixedDirection = 1;  // keeps its facing, as every figure of this room does
    hero.m_sDeathCharaEffect = SAMPLE_HERO_DEATH_EFFECT;
    PlaceChara(stage, hero, 1, kGround - 1);

    // One character for every effect kind, running forward and back without end.
    const cCharaTemplate enemy = Chara("敵", kEnemyGraphic, OPERATOR_COMPUTER, 10);
    for (int k = 1; k <= SAMPLE_DRAW_EFFECT_CHARAS; ++k) {
        cCharaTemplate c = enemy;
        c.m_sStartCharaEffect = static_cast<int16_t>(SAMPLE_DRAW_EFFECT_FIRST - 1 + k);
        c.m_cStartEffectParamA = 2;
        c.m_cStartEffectParamB = 1;
        const int row = k <= 8 ? 6 : 10;
        PlaceChara(stage, c, 3 + (k - 1) % 8, row);
    }
    cCharaTemplate dying = enemy;
    dying.m_sDeathCharaEffect = SAMPLE_DEATH_EFFECT;
    PlaceChara(stage, dying, 13, kGround - 1);
    PlaceChara(stage, enemy, 14, kGround - 1);
    cCharaTemplate block = enemy;
    block.m_sGraphic = 31;
    block.m_cBlockChara = 1;
    block.m_cZ = 0;
    PlaceChara(stage, block, 16, kGround - 1);
    cCharaTemplate mark = enemy;
    mark.m_cAttrE = 1;
    mark.m_sEmblemNo = 16;
    mark.m_cZ = 1;
    PlaceChara(stage, mark, 13, 10);
    cCharaTemplate giant = enemy;
    giant.m_cSize = 2;
    giant.m_cZ = 6;
    giant.m_sStartCharaEffect = SAMPLE_DRAW_EFFECT_FIRST - 1 + 8;
    giant.m_cStartEffectParamA = 2;
    giant.m_cStartEffectParamB = 1;
    PlaceChara(stage, giant, 14, 10);
    cCharaTemplate ghost = enemy;
    ghost.m_cTransparent = 1;
    ghost.m_sStartCharaEffect = SAMPLE_DRAW_EFFECT_FIRST;
    PlaceChara(stage, ghost, 17, 10);
    cCharaTemplate ranges = enemy;
    ranges.m_cZ = 5;
    ranges.m_vCond.push_back(RangeCond(3, 0, 1));
    cFlow flow = DefaultTemplateFlow();
    flow.m_vCond.push_back(RangeCond(6, 6, 3));
    ranges.m_vFlow.push_back(flow);
    // On open ground: inside the block character it would be crushed.
    PlaceChara(stage, ranges, 6, kGround - 1);
}

std::vector<SampleFile> MakeSampleDrawBitmaps() {
    std::vector<SampleFile> files;
    BmpImage clouds = Blank(320, 240, KEY);
    for (const auto& [x, y, w] : {std::tuple{20, 30, 70}, std::tuple{150, 80, 100}, std::tuple{240, 20, 60}}) {
        Oval(clouds, x, y, w, w / 3, WHITE);
        Oval(clouds, x + w / 4, y - w / 8, w / 2, w / 3, WHITE);
    }
    files.push_back(EncodeInSamplePalette(kClouds, clouds));
    BmpImage hills = Blank(SCREEN_WIDTH, SCREEN_HEIGHT, KEY);
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
        const int top = 300 + (x % 160 < 80 ? x % 80 : 80 - x % 80);
        Fill(hills, x, top, 1, SCREEN_HEIGHT - top, Rgb(1, 3, 1));
    }
    files.push_back(EncodeInSamplePalette(SAMPLE_BACK_HILLS, hills));
    BmpImage grass = Blank(SCREEN_WIDTH, SCREEN_HEIGHT, KEY);
    for (int x = 0; x < SCREEN_WIDTH; x += 6) Line(grass, x, SCREEN_HEIGHT - 1, x + 3, 462 - (x / 6) % 5 * 2, Rgb(0, 4, 0));
    files.push_back(EncodeInSamplePalette(kGrass, grass));
    return files;
}

}  // namespace res

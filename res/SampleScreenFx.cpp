/*
 * Provides both halves of a screen-effect show: the database entries that define the effects, and
 * a stage whose hovering director plays them. Show builds the director's flow, in which each
 * effect command carries only a number into the database list. That number comes from the enum in
 * the header, so the entries have to be added in the enum's order. The stage works as intended
 * only with a database that AddSampleScreenFxDatabase has filled.
 */
#include "res/SampleScreenFx.h"

#include <initializer_list>

#include "base/Timing.h"
#include "platform/Screen.h"
#include "records/Database.h"
#include "records/LabelTables.h"
#include "records/StageData.h"
#include "res/PixelArt.h"
#include "res/SampleBitmaps.h"
#include "res/SampleDraw.h"
#include "res/SampleKit.h"
#include "res/SampleSounds.h"
#include "res/SampleStory.h"

namespace res {

namespace {

using namespace res::kit;
using art::Rgb;

constexpr uint8_t KIND_EFFECT = 29, KIND_SCREEN_EFFECT = 31;
// 3000 seconds, or fifty minutes, close to the 32767 that int16_t can hold. This last wait keeps
// the flow from ending, because an always-triggered flow would start over and replay the show.
constexpr int16_t FOREVER_TENTHS = 30000;

// Values of the commands, by parameter number.
enum : int { EFFECT_POSITION = 1, EFFECT_LAYER = 6, EFFECT_SCALE = 7 };
enum : int { SCREEN_EFFECT_MODE = 1 };
// Messages and pictures number the same screen corner differently, 7 against 3, so the two
// constants cannot stand in for each other.
constexpr int32_t POS_SCREEN_TOP_LEFT_MESSAGE = 7, POS_SCREEN_TOP_LEFT_PICTURE = 3, POS_HERO = 2;
constexpr int32_t UNTIL_STAGE_END = 1, UNIT_DOTS = 1, THERE_AND_BACK = 2, FRONT_LAYER = 1;

cCmdRecord ScreenEffect(int32_t number, int32_t mode) {
    cCmdRecord c = Command(KIND_SCREEN_EFFECT, 0);
    c.m_vParam[0] = number;
    c.m_vParam[SCREEN_EFFECT_MODE] = mode;
    return c;
}

cCmdRecord Wait(int16_t tenths) { return Command(KIND_WAIT, tenths); }

// The director's one flow: what it shows for the whole stage, then the effects one by one.
cFlow Show() {
    cCmdRecord message = Command(KIND_MESSAGE, 0);
    message.m_strText = SAMPLE_SCREENFX_MESSAGE;
    message.m_vParam[MSG_POSITION] = POS_SCREEN_TOP_LEFT_MESSAGE;
    message.m_vParam[MSG_UNIT] = UNIT_DOTS;
    message.m_vParam[MSG_X] = SAMPLE_SCREENFX_MESSAGE_X;
    message.m_vParam[MSG_Y] = SAMPLE_SCREENFX_MESSAGE_Y;
    message.m_vParam[MSG_KEEP_POSITION] = 1;
    message.m_vParam[MSG_MODE] = UNTIL_STAGE_END;
    message.m_vParam[MSG_FRAMED] = 1;
    message.m_vParam[MSG_USE_ID] = 1;
    message.m_vParam[MSG_ID] = SAMPLE_SCREENFX_MESSAGE_ID;
    cCmdRecord sign = Command(KIND_PICTURE, 0);
    sign.m_vParam[0] = SAMPLE_PICTURE_SIGN;
    sign.m_vParam[PIC_POSITION] = POS_SCREEN_TOP_LEFT_PICTURE;
    sign.m_vParam[PIC_X] = 13;
    sign.m_vParam[PIC_Y] = 4;
    sign.m_vParam[PIC_LAYER] = FRONT_LAYER;
    sign.m_vParam[PIC_STRETCH] = 100;
    sign.m_vParam[PIC_STRETCH_Y] = 100;
    sign.m_vParam[PIC_MODE] = UNTIL_STAGE_END;
    cCmdRecord sparkle = Command(KIND_EFFECT, 0);
    sparkle.m_vParam[0] = SAMPLE_EFFECT_SPARKLE;
    sparkle.m_vParam[EFFECT_POSITION] = POS_HERO;
    sparkle.m_vParam[EFFECT_LAYER] = FRONT_LAYER;
    sparkle.m_vParam[EFFECT_SCALE] = 200;
    // 72 frames at six a tenth make a step of 12 tenths, longer than the 10 given to each effect
    // in the database; kTwice is 24, enough for the 20 of an effect that runs there and back. The
    // division drops any remainder, so the step should stay a multiple of FRAMES_PER_TENTH.
    constexpr int16_t kStep = SAMPLE_SCREENFX_STEP_FRAMES / FRAMES_PER_TENTH, kTwice = 2 * kStep;
    // The commands before the waits all carry a time of 0, so the waits alone space the show out.
    return Flow(TRIGGER_ALWAYS, {message, sign, sparkle, ScreenEffect(SAMPLE_SCREENFX_MOVE, 0), Wait(kStep),
                                 ScreenEffect(SAMPLE_SCREENFX_ROTATE, 0), Wait(kStep),
                                 ScreenEffect(SAMPLE_SCREENFX_BLINK, 0), Wait(kStep),
                                 ScreenEffect(SAMPLE_SCREENFX_MOSAIC, THERE_AND_BACK), Wait(kTwice),
                                 ScreenEffect(SAMPLE_SCREENFX_ZOOM, THERE_AND_BACK), Wait(kTwice),
                                 Wait(FOREVER_TENTHS)});
}

cDbScrEffect Effect(const char* name, int32_t kind, std::initializer_list<int32_t> values) {
    cDbScrEffect e;
    e.m_strName = name;
    e.m_nKind = kind;
    int i = 0;
    // Values fill the parameters from 0 upward in list order, and the rest stay as the record was
    // constructed. The list must not be longer than m_nParam.
    for (int32_t v : values) e.m_nParam[i++] = v;
    return e;
}

}  // namespace

void AddSampleScreenFxDatabase(cDatabase& db) {
    // Pads or cuts the list to exactly two entries, so the first push lands on index 2,
    // SAMPLE_SCREENFX_MOVE. Anything already stored from index 2 on is dropped, so entries that
    // belong after these must be added later.
    db.m_vScrEffect.resize(SAMPLE_SCREENFX_FIRST);
    // Time in tenths of a second, then the kind's values.
    db.m_vScrEffect.push_back(Effect("右へ押し出す", 1, {10, 0, 0, SCREEN_WIDTH, 0}));
    db.m_vScrEffect.push_back(Effect("ひと回り", 9, {10, 0, 360}));
    // Phases of 6 frames divide the 60 frames into ten, five hidden and five shown.
    db.m_vScrEffect.push_back(Effect("点滅", 8, {10, 6}));
    db.m_vScrEffect.push_back(Effect("モザイク", 13, {10, 1, 16}));
    // The zoom is given as widths, from 640 to 1280 dots.
    db.m_vScrEffect.push_back(Effect("拡大", 11, {10, SCREEN_WIDTH, 2 * SCREEN_WIDTH}));
}

void MakeSampleScreenFxStage(cStageData& stage) {
    // 20 by 15 cells of 32 dots are 640 by 480, exactly one screen.
    constexpr int kWidth = 20, kHeight = 15, kGround = kHeight - 1;
    BeginStage(stage, "画面エフェクトの部屋", kWidth, kHeight);
    GiveStageMusic(stage, SAMPLE_BGM_STAGE1);

    // A sky colour and hills: what the blink shows while it hides the stage.
    stage.m_vBg.assign(2, cStageBg());
    for (cStageBg& bg : stage.m_vBg) bg.m_bShown = 1;
    stage.m_vBg[0].m_bColourFill = 1;
    stage.m_vBg[0].m_nColour = Rgb(2, 4, 5);
    stage.m_vBg[1].m_strBitmap = SAMPLE_BACK_HILLS;

    cPalette& p = stage.m_Palette;
    p.m_vBlock.push_back(Block("地面", SAMPLE_BLOCK_GROUND));  // 1
    p.m_vBlock.push_back(Block("レンガ", SAMPLE_BLOCK_BRICK));  // 2
    p.m_vChara.push_back(Chara("主人公", SampleCharaGraphic(SAMPLE_LOOK_HERO, 0), OPERATOR_PLAYER, 10));  // 1
    cCharaTemplate director = Chara("監督", SampleCharaGraphic(SAMPLE_LOOK_EYE, 4), OPERATOR_COMPUTER, 10);
    director.m_cFlying = 1;
    // The flow has to be set before the push_back below, which stores a copy of the director.
    director.m_vFlow.assign(1, Show());
    p.m_vChara.push_back(director);  // 2

    PlaceBlocks(stage, 1, 0, kWidth - 1, kGround);
    PlaceBlocks(stage, 2, 6, 10, 10);
    for (int y = kGround - 3; y < kGround; ++y) PlaceBlock(stage, 2, 15, y);
    PlaceChara(stage, 1, 3, kGround - 1);
    PlaceChara(stage, 2, 17, 2);
}

}  // namespace res

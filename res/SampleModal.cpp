#include "res/SampleModal.h"

#include <initializer_list>

#include "records/StageData.h"
#include "res/SampleBitmaps.h"
#include "res/SampleKit.h"
#include "res/SampleSounds.h"
#include "res/SampleStory.h"

namespace res {

namespace {

using namespace res::kit;

// Key-condition numbers of buttons 4-6 (buttons 1-3 are the kit's).
constexpr int KEY_BUTTON4 = 14, KEY_BUTTON5 = 15, KEY_BUTTON6 = 16;
constexpr uint8_t KIND_STAGE_CLEAR = 17;

// Picture values.
constexpr int32_t PIC_SCREEN_CENTRE = 0, PIC_FOR_A_TIME = 2;

// A framed message above the hero that stops the game until OK or for a while.
cCmdRecord HeroMessage(const char* text, int32_t mode) {
    cCmdRecord c = Command(KIND_MESSAGE, 0);
    c.m_strText = text;
    c.m_vParam[MSG_POSITION] = MSG_ABOVE_HERO;
    c.m_vParam[MSG_MODE] = mode;
    c.m_vParam[MSG_TIME] = MODAL_WAIT_TENTHS;
    c.m_vParam[MSG_STOP] = 1;
    c.m_vParam[MSG_FRAMED] = 1;
    return c;
}

// Asks which of two, keeps the answer in flow variable A and the stage variable, and shows it.
cFlow Question() {
    cCmdRecord ask = HeroMessage("どちらにする？\r\n#R10_Dあか\r\n#R20あお", MSG_UNTIL_KEY);
    ask.m_vParam[MSG_CHOICES] = 1;
    ask.m_vParam[MSG_CHOICE_TO_A] = 1;
    cCmdRecord keep = KeepAInStageVar(MODAL_ANSWER_VAR);
    cCmdRecord show = HeroMessage("こたえ #F1", MSG_FOR_A_TIME);
    show.m_vParam[MSG_SHOW_VARS] = 1;
    return ButtonFlow(KEY_BUTTON3, {ask, keep, show});
}

cCmdRecord Picture() {
    cCmdRecord c = Command(KIND_PICTURE, 0);
    c.m_vParam[PIC_NUMBER] = MODAL_PICTURE;
    c.m_vParam[PIC_POSITION] = PIC_SCREEN_CENTRE;
    c.m_vParam[PIC_STRETCH] = 100;
    c.m_vParam[PIC_MODE] = PIC_FOR_A_TIME;
    c.m_vParam[PIC_TIME] = MODAL_WAIT_TENTHS;
    c.m_vParam[PIC_STOP] = 1;
    return c;
}

cCmdRecord GameWait() {
    cCmdRecord c = Command(KIND_GAME_WAIT, 0);
    c.m_vParam[0] = MODAL_WAIT_TENTHS;
    return c;
}

}  // namespace

void MakeSampleModalStage(cStageData& stage) {
    constexpr int kGround = MODAL_STAGE_HEIGHT - 1;
    BeginStage(stage, "ひとやすみ", MODAL_STAGE_WIDTH, MODAL_STAGE_HEIGHT);
    // A rest: the menus' calm music under the story sky.
    GiveStorySkyAndMusic(stage, SAMPLE_BGM_MENU);
    cPalette& p = stage.m_Palette;
    p.m_vBlock.push_back(Block("地面", 1));
    cCharaTemplate hero = Chara("主人公", SampleCharaGraphic(SAMPLE_LOOK_HERO, 0), OPERATOR_PLAYER, 10);
    hero.m_vFlow = {ButtonFlow(KEY_BUTTON2, {Picture()}), Question(),
                    ButtonFlow(KEY_BUTTON4, {HeroMessage("ボタンを押してね", MSG_UNTIL_KEY)}),
                    ButtonFlow(KEY_BUTTON5, {GameWait()}), ButtonFlow(KEY_BUTTON6, {Command(KIND_STAGE_CLEAR, 0)})};
    p.m_vChara.push_back(hero);
    // Beside the hero stands a slime holding a jewel, whose icon blinks over it: nothing of it
    // moves while the game is stopped.
    p.m_vChara.push_back(Chara("宝持ち", SampleCharaGraphic(SAMPLE_LOOK_SLIME, 3), OPERATOR_COMPUTER, 3));
    cItemData jewel;
    jewel.m_strName = "宝石";
    jewel.m_sGraphic = SAMPLE_ITEM_GEM;
    p.m_vItem.push_back(jewel);
    PlaceBlocks(stage, 1, 0, MODAL_STAGE_WIDTH - 1, kGround);
    PlaceChara(stage, 1, MODAL_HERO_X, kGround - 1);
    PlaceChara(stage, 2, MODAL_CARRIER_X, kGround - 1);
    stage.m_vPlacedChara.back().m_nHeldItem = 0;
    PlaceItem(stage, 1, MODAL_CARRIER_X, kGround - 1);
}

}  // namespace res

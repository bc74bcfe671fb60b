#include "res/SampleStory.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/Files.h"
#include "records/Arrange.h"
#include "records/DataRecord.h"
#include "records/Database.h"
#include "records/LabelTables.h"
#include "records/StageData.h"
#include "records/WorldMapData.h"
#include "res/PixelArt.h"
#include "res/SampleDraw.h"
#include "res/SampleKit.h"
#include "res/SampleScreenFx.h"
#include "res/SampleSounds.h"
#include "sysdata/SystemData.h"

namespace res {

namespace {

using namespace res::kit;

// Flow command kinds beyond the shared ones.
constexpr uint8_t KIND_SHOT = 11, KIND_STATUS_OP = 22, KIND_STATUS_OP2 = 23,
                  KIND_CHARA_EFFECT = 30;
// Flow triggers beyond the shared ones.
constexpr uint8_t TRIGGER_DAMAGED = 2, TRIGGER_DEATH = 5, TRIGGER_RIDDEN_BY_HERO = 18;
// Item command kinds.
constexpr uint8_t ITEM_MESSAGE = 4, ITEM_EFFECT = 14,
                  ITEM_CHARA_EFFECT = 15, ITEM_SCR_EFFECT = 16, ITEM_SCREEN_COLOUR = 18, ITEM_SOUND = 20;

// The gate's lift: tenths of a second on the way (three blocks, at 3.2 dots a frame: faster than the
// hero walks on it, so right held does not walk him off it over the spikes) and beside the far edge.
constexpr int16_t SAMPLE_GATE_LIFT_TRAVEL_TENTHS = 5, SAMPLE_GATE_LIFT_FAR_TENTHS = 15, SAMPLE_GATE_LIFT_SPEED = 32;

// Stage-clear targets.
constexpr int32_t CLEAR_NEXT_STAGE = 0, CLEAR_WORLD = 3;

// Play kinds of the system data's lives lists.
constexpr int PLAY_KIND_STORY_LIVES = 0;

// Status-operation targets, and a condition's stage variable.
constexpr int32_t TARGET_SELF = 0, TARGET_SYSTEM = 5;
constexpr int32_t LEFT_VARIABLE = 1, SCOPE_STAGE = 1;
constexpr int32_t SYSTEM_SCORE = 3, SYSTEM_LIVES = 4, STATUS_POWER = 11;

// Condition kinds and parts.
constexpr uint8_t COND_STATUS = 4, RIGHT_RANDOM = 1, COMPARE_EQUAL = 0;
constexpr int32_t SCOPE_COMMON = 0;

// Shot formations, and the movement that turns a shot once toward the hero as it leaves.
constexpr uint8_t SHOT_SPREAD = 2, SHOT_AIM_HERO = 1;

// A character's facing as a stage starts (0 is left).
constexpr int8_t FACING_RIGHT = 1;

// Stage variables of the castle: its lord has said its word; its lord has fallen.
constexpr int16_t CASTLE_GREETED_VAR = 2, CASTLE_LORD_FELL_VAR = 3;

// What the story tells on its way.
constexpr const char* kTowerOpens = "石の門を　ぬけた！\r\n門の　ひがしに　風の塔が　あらわれた。";
constexpr const char* kCaveExit = "洞窟を　ぬけた！\r\nひみつの　出口は　タイトルへ　つづいていた。\r\nつづきは　「CONTINUE」から。";
constexpr const char* kLordGreeting = "魔王「よくぞ　きた。\r\nわが　ほのおを　よけきれるか！」\r\n（ショットを　あてて　たおそう）";
constexpr const char* kLordFalls = "魔王を　たおした！\r\n島に　へいわが　もどった。\r\n……そして　また　あたらしい　旅が　はじまる。";
constexpr const char* kNewRunNote = "あたらしい　旅の　はじまり！\r\nステージは　また　はじめから。";

// The palette's entries by number (entry 0 is the fixed default).
enum StoryBlock : int16_t { BLOCK_GROUND = 1, BLOCK_ROCK, BLOCK_SPIKES, BLOCK_SPRING, BLOCK_ICE, BLOCK_CONVEYOR,
                            BLOCK_LEDGE };
enum StoryChara : int16_t { CHARA_HERO = 1, CHARA_WALKER, CHARA_SHOOTER, CHARA_LIFT, CHARA_HOPPER, CHARA_FLOWER,
                            CHARA_SUMMONER, CHARA_SERVANT, CHARA_LORD };
enum StoryItem : int16_t { ITEM_COIN = 1, ITEM_EXTRA_LIFE, ITEM_STAGE_GOAL, ITEM_NEXT_GOAL, ITEM_POWER, ITEM_GATE_GOAL,
                           ITEM_CAVE_GOAL, ITEM_LORD_CROWN };

// A shot of the graphic flying the way the shooter faces, turned by up to spread degrees either way
// at random; one a tenth of a second while the command runs.
cCmdRecord Shot(int16_t graphic, int16_t speed, int16_t spread, int16_t timeTenths) {
    cCmdRecord c = Command(KIND_SHOT, timeTenths);
    NewEdShot(c.m_pShot);
    cEdShot& s = *c.m_pShot;
    s.m_nCount = 1;
    s.m_nDirection = DIRECTION_FORWARD;
    s.m_nAngleRandom = spread;
    s.m_nGraphic = graphic;
    s.m_nScale = 1;
    s.m_bOwnerSide = 1;
    s.m_nSpeed = speed;
    s.m_bLifetime = 1;
    s.m_nLifetime = 20;
    s.m_nPower = 1;
    return c;
}

cCmdRecord StageClear(int32_t target) {
    cCmdRecord c = ItemCommand(ITEM_STAGE_CLEAR);
    c.m_vParam[0] = target;
    // Into the series' next stage the slot is saved on the way; every clear marks the play as
    // cleared, so that its replay is kept as a cleared one.
    c.m_vParam[9] = target == CLEAR_NEXT_STAGE ? 1 : 0;
    c.m_vParam[10] = 1;
    return c;
}

// A status operation: variable var of the scope (common variables are kept with the progress,
// stage ones live while the stage does) = value.
cCmdRecord SetVariable(cCmdRecord c, int32_t scope, int16_t var, int32_t value) {
    enum : int { LEFT_KIND = 0, LEFT_SCOPE = 1, LEFT_VAR = 2, CODE = 6, RIGHT_KIND = 7, CONST = 8 };
    constexpr int32_t RIGHT_IS_CONSTANT = 0;
    c.m_vParam[LEFT_KIND] = LEFT_VARIABLE;
    c.m_vParam[LEFT_SCOPE] = scope;
    c.m_vParam[LEFT_VAR] = var;
    c.m_vParam[CODE] = VALUE_OP_SET;
    c.m_vParam[RIGHT_KIND] = RIGHT_IS_CONSTANT;
    c.m_vParam[CONST] = value;
    return c;
}

cCond VariableIs(int32_t scope, int16_t var, int32_t value) {
    cCond c;
    c.m_nKind = COND_STATUS;
    c.m_nLeftSource = LEFT_VARIABLE;
    c.m_nLeftScope = static_cast<uint8_t>(scope);
    c.m_nLeftVar = var;
    c.m_nConst = value;
    c.m_nCompare = COMPARE_EQUAL;
    return c;
}

// A framed message at the screen's centre: until a key closes it, the game stopped meanwhile, or
// for a time while the game goes on.
cCmdRecord Message(cCmdRecord c, const char* text) {
    c.m_strText = text;
    c.m_vParam[MSG_POSITION] = MSG_SCREEN_CENTRE;
    c.m_vParam[MSG_MODE] = MSG_UNTIL_KEY;
    c.m_vParam[MSG_STOP] = 1;
    c.m_vParam[MSG_FRAMED] = 1;
    return c;
}
cCmdRecord Note(cCmdRecord c, const char* text, int32_t tenths) {
    c.m_strText = text;
    c.m_vParam[MSG_POSITION] = MSG_SCREEN_CENTRE;
    c.m_vParam[MSG_MODE] = MSG_FOR_A_TIME;
    c.m_vParam[MSG_TIME] = tenths;
    c.m_vParam[MSG_FRAMED] = 1;
    return c;
}

cItemData Item(const char* name, int16_t graphic, int16_t sound, std::initializer_list<cCmdRecord> commands) {
    cItemData i;
    i.m_strName = name;
    i.m_sGraphic = graphic;
    i.m_sSound = sound;
    i.m_vItemCmd.assign(commands.begin(), commands.end());
    return i;
}

// The hero walks with the arrows, jumps on the first button (higher while it is held) and shoots on
// the second.
cCharaTemplate Hero() {
    cCharaTemplate hero = Chara("主人公", SampleCharaGraphic(SAMPLE_LOOK_HERO, 0), OPERATOR_PLAYER, 10);
    hero.m_cSide = 0;
    hero.m_nPower = 1;
    hero.m_vFlow.push_back(KeyFlow(KEY_LEFT, 1, Walk(KIND_STRAIGHT, DIRECTION_LEFT, 20, 1)));
    hero.m_vFlow.push_back(KeyFlow(KEY_RIGHT, 1, Walk(KIND_STRAIGHT, DIRECTION_RIGHT, 20, 1)));
    cCmdRecord jump = Jump(JUMP_WHILE_HELD, 6);
    jump.m_nSe = SAMPLE_SOUND_JUMP;
    hero.m_vFlow.push_back(KeyFlow(KEY_BUTTON1, 0, jump));
    cCmdRecord shot = Shot(SAMPLE_SHOT_ENERGY, 60, 0, 1);
    shot.m_nSe = SAMPLE_SOUND_SHOT;
    hero.m_vFlow.push_back(KeyFlow(KEY_BUTTON2, 0, shot));
    // The first stage after the castle's lord fell says that a new run has begun, once.
    cFlow greet = Flow(TRIGGER_ALWAYS, {Note(Command(KIND_MESSAGE, 0), kNewRunNote, 40),
                                        SetVariable(Command(KIND_STATUS_OP, 0), SCOPE_COMMON, SAMPLE_NEW_RUN_VAR, 0)});
    greet.m_vCond.assign(1, VariableIs(SCOPE_COMMON, SAMPLE_NEW_RUN_VAR, 1));
    hero.m_vFlow.push_back(greet);
    return hero;
}

// Walks along the ground, turning at walls and edges.
cCharaTemplate Walker() {
    cCharaTemplate c = Chara("あるく敵", SampleCharaGraphic(SAMPLE_LOOK_WALKER, 1), OPERATOR_COMPUTER, 2);
    c.m_nPower = 2;
    c.m_nScore = 50;
    c.m_vFlow.push_back(Flow(TRIGGER_ALWAYS, {Walk(KIND_GROUND_TURN, 0, 10, 10)}));
    return c;
}

// Stands and fires every second, each shot turned at random.
cCharaTemplate Shooter() {
    cCharaTemplate c = Chara("うつ敵", SampleCharaGraphic(SAMPLE_LOOK_CANNON, 2), OPERATOR_COMPUTER, 3);
    c.m_nPower = 1;
    c.m_nScore = 100;
    c.m_vFlow.push_back(Flow(TRIGGER_ALWAYS, {Shot(SAMPLE_SHOT_FIREBALL, 25, 45, 1), Command(KIND_WAIT, 10)}));
    return c;
}

// A block the hero can stand on, floating right and back.
cCharaTemplate Lift() {
    cCharaTemplate c = Chara("うごく床", SampleCharaGraphic(SAMPLE_LOOK_MOVING_BLOCK, 0), OPERATOR_COMPUTER, 1);
    c.m_cBlockChara = 1;
    c.m_cFlying = 2;
    c.m_cInvincible = 1;
    c.m_vFlow.push_back(Flow(TRIGGER_ALWAYS, {Walk(KIND_STRAIGHT, DIRECTION_RIGHT, 10, 20),
                                              Walk(KIND_STRAIGHT, DIRECTION_LEFT, 10, 20)}));
    return c;
}

// Walks and, whenever a random number from 0 to 20 comes out 0, hops.
cCharaTemplate Hopper() {
    cCharaTemplate c = Chara("はねる敵", SampleCharaGraphic(SAMPLE_LOOK_SLIME, 3), OPERATOR_COMPUTER, 1);
    c.m_nPower = 1;
    c.m_nScore = 50;
    c.m_vFlow.push_back(Flow(TRIGGER_ALWAYS, {Walk(KIND_GROUND_TURN, 0, 5, 10)}));
    cFlow hop = Flow(TRIGGER_ALWAYS, {Jump(0, 3)});
    cCond chance;
    chance.m_nKind = COND_STATUS;
    chance.m_nLeftSource = LEFT_VARIABLE;
    chance.m_nLeftScope = SCOPE_STAGE;
    chance.m_nLeftVar = 9;  // never written: always 0
    chance.m_nRightSource = RIGHT_RANDOM;
    chance.m_nRandLow = 0;
    chance.m_nRandHigh = 20;
    chance.m_nCompare = COMPARE_EQUAL;
    hop.m_vCond.assign(1, chance);
    c.m_vFlow.push_back(hop);
    return c;
}

// Asks the hero whether to go on when touched, keeps the answer, makes the game wait a second and
// is gone.
cCharaTemplate Flower() {
    cCharaTemplate c = Chara("はなす花", SampleCharaGraphic(SAMPLE_LOOK_FLOWER, 2), OPERATOR_COMPUTER, 1);
    c.m_cInvincible = 1;
    cCmdRecord ask = Command(KIND_MESSAGE, 0);
    ask.m_strText = "この先にゴールがあるよ。\r\nすすむ？\r\n#R1_F1はい　#R2_F1いいえ";
    ask.m_vParam[MSG_POSITION] = MSG_ABOVE_HERO;
    ask.m_vParam[MSG_MODE] = MSG_UNTIL_KEY;
    ask.m_vParam[MSG_STOP] = 1;
    ask.m_vParam[MSG_FRAMED] = 1;
    ask.m_vParam[MSG_CHOICES] = 1;
    ask.m_vParam[MSG_CHOICE_TO_A] = 1;
    cCmdRecord wait = Command(KIND_GAME_WAIT, 0);
    wait.m_vParam[0] = 10;
    cCmdRecord keep = KeepAInStageVar(SAMPLE_ANSWER_VAR);
    cCmdRecord gone = Command(KIND_STATUS_OP2, 0);  // self, "消滅"
    c.m_vFlow.push_back(Flow(TRIGGER_TOUCH_CHARA, {ask, wait, keep, gone}));
    return c;
}

// Calls a servant every three seconds.
cCharaTemplate Summoner() {
    cCharaTemplate c = Chara("よぶ敵", SampleCharaGraphic(SAMPLE_LOOK_GHOST, 4), OPERATOR_COMPUTER, 4);
    c.m_nPower = 1;
    c.m_nScore = 200;
    cCmdRecord call;
    call.m_nKind = CMD_SUMMON_CHARA;
    call.m_nTimeBase = 1;  // a summon acts every tenth of a second while it runs
    call.m_nSe = SAMPLE_SOUND_SUMMON;
    NewEdShot(call.m_pShot);
    cEdShot& s = *call.m_pShot;
    s.m_nCount = 1;
    s.m_nPalette = 1;  // the stage palette
    s.m_nPaletteEntry = CHARA_SERVANT;
    s.m_nOffsetX = -32;
    s.m_bLifetime = 1;
    s.m_nLifetime = 80;
    call.m_vParam.assign(static_cast<size_t>(CmdKindTable[CMD_SUMMON_CHARA].count), 0);
    c.m_vFlow.push_back(Flow(TRIGGER_ALWAYS, {call, Command(KIND_WAIT, 30)}));
    return c;
}

// The castle's lord: big, twenty hits of the hero's shot to fell, blinking at each (the hit's own
// sound is enough: a bang of its own beside every shot's sound would overdrive the mix). It
// greets the hero once, then by turns throws a ball of fire at the hero, three the way it faces,
// and hops. Felled, it shatters and is gone, and the crown it wore lies where it stood.
cCharaTemplate Lord() {
    cCharaTemplate c = Chara("魔王", SampleCharaGraphic(SAMPLE_LOOK_KNIGHT, 4), OPERATOR_COMPUTER, SAMPLE_LORD_HP);
    c.m_cSize = 2;
    c.m_nPower = 2;
    c.m_nScore = SAMPLE_LORD_SCORE;
    cFlow greet = Flow(TRIGGER_ALWAYS, {SetVariable(Command(KIND_STATUS_OP, 0), SCOPE_STAGE, CASTLE_GREETED_VAR, 1),
                                        Message(Command(KIND_MESSAGE, 0), kLordGreeting)});
    greet.m_vCond.assign(1, VariableIs(SCOPE_STAGE, CASTLE_GREETED_VAR, 0));
    c.m_vFlow.push_back(greet);
    cCmdRecord one = Shot(SAMPLE_SHOT_FIREBALL, 30, 0, 1);
    one.m_pShot->m_nMoveKind = SHOT_AIM_HERO;
    one.m_pShot->m_nLifetime = 40;  // long enough to cross the hall
    cCmdRecord three = one;
    three.m_pShot->m_nFormation = SHOT_SPREAD;
    three.m_pShot->m_nCount = 3;
    three.m_pShot->m_nFormationParam[0] = 15;  // degrees apart, the way the lord faces
    three.m_pShot->m_nMoveKind = 0;
    cCmdRecord hop = Jump(0, 4);
    cFlow fight = Flow(TRIGGER_ALWAYS, {Command(KIND_WAIT, 15), one, Command(KIND_WAIT, 15), three,
                                        Command(KIND_WAIT, 10), hop, Command(KIND_WAIT, 5)});
    fight.m_vCond.assign(1, VariableIs(SCOPE_STAGE, CASTLE_GREETED_VAR, 1));
    c.m_vFlow.push_back(fight);
    cCmdRecord blink = Command(KIND_CHARA_EFFECT, 0);
    blink.m_vParam[0] = SAMPLE_CHARA_EFFECT_BLINK;
    c.m_vFlow.push_back(Flow(TRIGGER_DAMAGED, {blink}));
    c.m_vFlow.push_back(
        Flow(TRIGGER_DEATH, {SetVariable(Command(KIND_STATUS_OP, 0), SCOPE_STAGE, CASTLE_LORD_FELL_VAR, 1)}));
    c.m_sDeathCharaEffect = SAMPLE_CHARA_EFFECT_SHATTER;
    return c;
}

cItemData Coin() {
    return Item("コイン", SAMPLE_ITEM_COIN, SAMPLE_SOUND_COIN,
                {AddTo(ItemCommand(ITEM_STATUS_OP), TARGET_SYSTEM, SYSTEM_SCORE, SAMPLE_COIN_SCORE)});
}

cItemData ExtraLife() {
    return Item("1UP", SAMPLE_ITEM_EXTRA_LIFE, SAMPLE_SOUND_POWER_UP,
                {AddTo(ItemCommand(ITEM_STATUS_OP), TARGET_SYSTEM, SYSTEM_LIVES, 1)});
}

cItemData Goal(const char* name, int32_t target) {
    return Item(name, SAMPLE_ITEM_GOAL, 0, {StageClear(target)});
}

// Clears the gate's world, saying that the tower beyond it now stands open, and opens it.
cItemData GateGoal() {
    return Item("門のゴール", SAMPLE_ITEM_GOAL, 0,
                {Message(ItemCommand(ITEM_MESSAGE), kTowerOpens),
                 SetVariable(ItemCommand(ITEM_STATUS_OP), SCOPE_COMMON, SAMPLE_TOWER_VAR, 1), StageClear(CLEAR_WORLD)});
}

// Clears the cave, saying first where its way out leads.
cItemData CaveGoal() {
    return Item("洞窟の出口", SAMPLE_ITEM_GOAL, 0, {Message(ItemCommand(ITEM_MESSAGE), kCaveExit), StageClear(CLEAR_WORLD)});
}

// What the castle's lord leaves when it falls, there only once it has: the word of its fall and of
// the new run, which the next stage greets, and the castle's clear.
cItemData LordCrown() {
    cItemData crown = Item("魔王のかんむり", SAMPLE_ITEM_CROWN, 0,
                           {Message(ItemCommand(ITEM_MESSAGE), kLordFalls),
                            SetVariable(ItemCommand(ITEM_STATUS_OP), SCOPE_COMMON, SAMPLE_NEW_RUN_VAR, 1),
                            StageClear(CLEAR_WORLD)});
    crown.m_vCond.assign(1, VariableIs(SCOPE_STAGE, CASTLE_LORD_FELL_VAR, 1));
    return crown;
}

// Makes the hero stronger, with a sparkle, a blink, a white flash, a shake and a message.
cItemData PowerFruit() {
    cCmdRecord effect = ItemCommand(ITEM_EFFECT);
    effect.m_vParam[0] = SAMPLE_EFFECT_SPARKLE;
    effect.m_vParam[1] = 2;  // on the hero's centre
    effect.m_vParam[6] = 4;  // drawing layer
    effect.m_vParam[7] = 100;
    cCmdRecord blink = ItemCommand(ITEM_CHARA_EFFECT);
    blink.m_vParam[0] = SAMPLE_CHARA_EFFECT_BLINK;
    cCmdRecord flash = ItemCommand(ITEM_SCREEN_COLOUR);
    flash.m_vParam = {255, 255, 255, 60, 2, 5, 0, 0};
    cCmdRecord shake = ItemCommand(ITEM_SCR_EFFECT);
    shake.m_vParam[0] = SAMPLE_SCR_EFFECT_SHAKE;
    cCmdRecord sound = ItemCommand(ITEM_SOUND);
    sound.m_vParam[0] = SAMPLE_SOUND_POWER_UP;
    cCmdRecord note = ItemCommand(ITEM_MESSAGE);
    note.m_strText = "ちからが　あがった！";
    note.m_vParam[MSG_POSITION] = MSG_ABOVE_HERO;
    note.m_vParam[MSG_MODE] = MSG_FOR_A_TIME;
    note.m_vParam[MSG_TIME] = 20;
    note.m_vParam[MSG_FRAMED] = 1;
    return Item("ちからの実", SAMPLE_ITEM_APPLE, 0,
                {AddTo(ItemCommand(ITEM_STATUS_OP), TARGET_SELF, STATUS_POWER, 1), effect, blink, flash, shake, sound,
                 note});
}

// A character effect of the kind lasting tenths tenths of a second, with the kind's first two values.
void CharaEffect(cDbCharaEffect& e, const char* name, int32_t kind, int32_t tenths, int32_t first, int32_t second) {
    e.m_strName = name;
    e.m_nKind = kind;
    e.m_nParam[0] = tenths;
    e.m_nParam[1] = first;
    e.m_nParam[2] = second;
}

// An empty stage of the size with the story palette, numbered as the enums above.
void BeginStage(cStageData& stage, const char* name, int width, int height, int32_t bgm) {
    kit::BeginStage(stage, name, width, height);
    GiveStorySkyAndMusic(stage, bgm);
    stage.m_bReplaySave = 1;  // plays of it may be saved as replays
    AddStoryPalette(stage.m_Palette);
}

bool SaveStage(const char* file, void (*make)(cStageData&, int), int number) {
    return WriteStageOnce(file, [&](cStageData& stage) { make(stage, number); });
}

// A stage keeps only the music and database numbers that the game's lists hold when it is saved,
// and the lists it checks are the global ones: they hold the sample's while this lives.
class SampleDatabaseInPlace {
public:
    SampleDatabaseInPlace() {
        SwapLists();
        const std::vector<SampleNamedFile> sounds = SampleDatabaseSounds(), music = SampleMusicList();
        g_Database.m_vSound.assign(sounds.size(), cDbSound());
        g_Database.m_vBgm.assign(music.size(), cDbBgm());
        AddStoryDatabase(g_Database);
        AddSampleDrawDatabase(g_Database);
        AddSampleScreenFxDatabase(g_Database);
    }
    ~SampleDatabaseInPlace() { SwapLists(); }
    SampleDatabaseInPlace(const SampleDatabaseInPlace&) = delete;
    SampleDatabaseInPlace& operator=(const SampleDatabaseInPlace&) = delete;

private:
    void SwapLists() {
        std::swap(m_saved.m_vSound, g_Database.m_vSound);
        std::swap(m_saved.m_vBgm, g_Database.m_vBgm);
        std::swap(m_saved.m_vEffect, g_Database.m_vEffect);
        std::swap(m_saved.m_vCharaEffect, g_Database.m_vCharaEffect);
        std::swap(m_saved.m_vScrEffect, g_Database.m_vScrEffect);
        std::swap(m_saved.m_vPicture, g_Database.m_vPicture);
    }
    cDatabase m_saved;
};

}  // namespace

void GiveStageMusic(cStageData& stage, int32_t bgm) {
    stage.m_nBgm = bgm;
    stage.m_nBgmOption = 1;
}

void GiveStorySkyAndMusic(cStageData& stage, int32_t bgm) {
    GiveStageMusic(stage, bgm);
    // A plain sky behind, so that a player sees where the ground ends.
    stage.m_vBg.clear();
    cStageBg sky;
    sky.m_bShown = 1;
    sky.m_bColourFill = 1;
    sky.m_nColour = art::Rgb(2, 4, 5);
    stage.m_vBg.push_back(sky);
}

void AddStoryPalette(cPalette& p) {
    p.m_vBlock.push_back(Block("草地", SAMPLE_BLOCK_GROUND, 1));
    // Block graphic 0 is no graphic: the rock takes the stone's twin among the recoloured blocks.
    p.m_vBlock.push_back(Block("岩", SAMPLE_BLOCK_STONE + SAMPLE_BLOCK_KINDS, 1));
    p.m_vBlock.push_back(Block("トゲ", SAMPLE_BLOCK_SPIKES, 2));
    p.m_vBlock.push_back(Block("ばね", SAMPLE_BLOCK_SPRING, 1, 1, 10));       // jump 10 half blocks
    p.m_vBlock.push_back(Block("氷", SAMPLE_BLOCK_ICE, 1, 3, 150));           // 150 % speed
    p.m_vBlock.push_back(Block("ベルト", SAMPLE_BLOCK_CONVEYOR_LEFT, 1, 4, 10));  // carried left
    p.m_vBlock.push_back(Block("足場", SAMPLE_BLOCK_PLATFORM, 1));
    p.m_vChara.push_back(Hero());
    p.m_vChara.push_back(Walker());
    p.m_vChara.push_back(Shooter());
    p.m_vChara.push_back(Lift());
    p.m_vChara.push_back(Hopper());
    p.m_vChara.push_back(Flower());
    p.m_vChara.push_back(Summoner());
    cCharaTemplate servant = Walker();
    servant.m_strName = "しもべ";
    servant.m_sGraphic = SampleCharaGraphic(SAMPLE_LOOK_MUSHROOM, 4);
    p.m_vChara.push_back(servant);
    p.m_vChara.push_back(Lord());
    p.m_vItem.push_back(Coin());
    p.m_vItem.push_back(ExtraLife());
    p.m_vItem.push_back(Goal("ゴール", CLEAR_WORLD));
    p.m_vItem.push_back(Goal("つぎへ", CLEAR_NEXT_STAGE));
    p.m_vItem.push_back(PowerFruit());
    p.m_vItem.push_back(GateGoal());
    p.m_vItem.push_back(CaveGoal());
    p.m_vItem.push_back(LordCrown());
}

void MakeStoryStage(cStageData& stage) {
    constexpr int kGround = SAMPLE_STORY_HEIGHT - 1;
    BeginStage(stage, SAMPLE_STORY_STAGE_TITLE, SAMPLE_STORY_WIDTH, SAMPLE_STORY_HEIGHT, SAMPLE_BGM_STAGE1);
    PlaceBlocks(stage, BLOCK_GROUND, 0, SAMPLE_STORY_GAP_X - 1, kGround);
    PlaceBlocks(stage, BLOCK_GROUND, SAMPLE_STORY_GAP_X + 2, SAMPLE_STORY_WIDTH - 1, kGround);
    PlaceBlocks(stage, BLOCK_ROCK, SAMPLE_STORY_WIDTH - 1, SAMPLE_STORY_WIDTH - 1, kGround - 1);
    PlaceChara(stage, CHARA_HERO, SAMPLE_STORY_HERO_X, SAMPLE_STORY_HERO_Y);
    // Three coins before the gap reach the extra-life step.
    for (int x : {5, 6, 7}) PlaceItem(stage, ITEM_COIN, x, kGround - 1);
    PlaceItem(stage, ITEM_COIN, SAMPLE_STORY_GAP_X + 1, kGround - 3);
    PlaceChara(stage, CHARA_HOPPER, SAMPLE_STORY_HOPPER_X, kGround - 1);
    PlaceChara(stage, CHARA_FLOWER, SAMPLE_STORY_FLOWER_X, kGround - 1);
    PlaceItem(stage, ITEM_STAGE_GOAL, SAMPLE_STORY_GOAL_X, kGround - 1);
}

void MakeSeriesStage(cStageData& stage, int number) {
    constexpr int kWidth = 60, kHeight = 15, kGround = kHeight - 1;
    if (number == 1) {
        // Walking and shooting enemies, a spring, ice, a conveyor, spikes to ride over, a time limit.
        BeginStage(stage, "石の門　そと", kWidth, kHeight, SAMPLE_BGM_STAGE1);
        stage.m_bTimeLimit = 1;
        stage.m_nTimeLimit = 120;
        PlaceBlocks(stage, BLOCK_GROUND, 0, SAMPLE_GATE_SPIKES_X - 1, kGround);
        PlaceBlocks(stage, BLOCK_SPIKES, SAMPLE_GATE_SPIKES_X, SAMPLE_GATE_FAR_X - 1, kGround);
        PlaceBlocks(stage, BLOCK_GROUND, SAMPLE_GATE_FAR_X, kWidth - 1, kGround);
        PlaceBlocks(stage, BLOCK_SPRING, 8, 8, kGround);
        PlaceBlocks(stage, BLOCK_LEDGE, 10, 14, 8);
        PlaceBlocks(stage, BLOCK_ICE, 16, 21, kGround);
        PlaceBlocks(stage, BLOCK_CONVEYOR, 24, 28, kGround);
        PlaceBlocks(stage, BLOCK_ROCK, kWidth - 1, kWidth - 1, kGround - 1);
        PlaceChara(stage, CHARA_HERO, 2, kGround - 2);
        PlaceChara(stage, CHARA_WALKER, 14, kGround - 1);
        PlaceChara(stage, CHARA_SHOOTER, 12, 7);
        // The lift: two blocks wide and tall, it waits beside the near edge, walling off the spikes,
        // until the hero stands on it, then carries him to the far one and comes back for another
        // try. Beyond the conveyor a stretch of ground leaves room to stop before it.
        cCharaTemplate& lift = stage.m_Palette.m_vChara[CHARA_LIFT];
        lift.m_cSize = 2;
        // On the hero's side: the hero's shots pass it instead of pushing it off its way.
        lift.m_cSide = 0;
        lift.m_vFlow.assign(1, Flow(TRIGGER_RIDDEN_BY_HERO, {
            Walk(KIND_STRAIGHT, DIRECTION_RIGHT, SAMPLE_GATE_LIFT_SPEED, SAMPLE_GATE_LIFT_TRAVEL_TENTHS),
            Command(KIND_WAIT, SAMPLE_GATE_LIFT_FAR_TENTHS),
            Walk(KIND_STRAIGHT, DIRECTION_LEFT, SAMPLE_GATE_LIFT_SPEED, SAMPLE_GATE_LIFT_TRAVEL_TENTHS)}));
        PlaceChara(stage, CHARA_LIFT, SAMPLE_GATE_SPIKES_X, kGround - 1);
        PlaceChara(stage, CHARA_WALKER, 45, kGround - 1);
        for (int x : {11, 12, 13}) PlaceItem(stage, ITEM_COIN, x, 6);
        // Where the hero steps off the lift.
        PlaceItem(stage, ITEM_EXTRA_LIFE, SAMPLE_GATE_FAR_X, kGround - 3);
        PlaceItem(stage, ITEM_NEXT_GOAL, kWidth - 3, kGround - 1);
        return;
    }
    // Summons, status operations, screen colour and effects.
    BeginStage(stage, "石の門　おく", kWidth, kHeight, SAMPLE_BGM_STAGE2);
    PlaceBlocks(stage, BLOCK_GROUND, 0, kWidth - 1, kGround);
    PlaceBlocks(stage, BLOCK_LEDGE, 20, 24, 10);
    PlaceBlocks(stage, BLOCK_ROCK, kWidth - 1, kWidth - 1, kGround - 1);
    PlaceChara(stage, CHARA_HERO, 2, kGround - 2);
    PlaceItem(stage, ITEM_POWER, 8, kGround - 1);
    PlaceChara(stage, CHARA_SUMMONER, 30, kGround - 1);
    PlaceChara(stage, CHARA_SHOOTER, 22, 9);
    PlaceChara(stage, CHARA_HOPPER, 40, kGround - 1);
    for (int x : {21, 22, 23}) PlaceItem(stage, ITEM_COIN, x, 7);
    PlaceItem(stage, ITEM_GATE_GOAL, kWidth - 3, kGround - 1);
}

void MakeChallengeStage(cStageData& stage, int number) {
    constexpr int kWidth = 40, kHeight = 15, kGround = kHeight - 1;
    if (number == 1) {
        // Coins guarded by walkers and a shooter.
        BeginStage(stage, "チャレンジ１　コインあつめ", kWidth, kHeight, SAMPLE_BGM_STAGE2);
        stage.m_bTimeLimit = 1;
        stage.m_nTimeLimit = 60;
        PlaceBlocks(stage, BLOCK_GROUND, 0, kWidth - 1, kGround);
        PlaceBlocks(stage, BLOCK_LEDGE, 14, 20, 9);
        PlaceChara(stage, CHARA_HERO, 2, kGround - 2);
        PlaceChara(stage, CHARA_WALKER, 10, kGround - 1);
        PlaceChara(stage, CHARA_WALKER, 26, kGround - 1);
        PlaceChara(stage, CHARA_SHOOTER, 17, 8);
        for (int x = 6; x < 34; x += 3) PlaceItem(stage, ITEM_COIN, x, kGround - 2);
        PlaceItem(stage, ITEM_STAGE_GOAL, kWidth - 3, kGround - 1);
        return;
    }
    // Lifts over a floor of spikes.
    BeginStage(stage, "チャレンジ２　うごく床", kWidth, kHeight, SAMPLE_BGM_STAGE1);
    PlaceBlocks(stage, BLOCK_GROUND, 0, 5, kGround);
    PlaceBlocks(stage, BLOCK_SPIKES, 6, 33, kGround);
    PlaceBlocks(stage, BLOCK_GROUND, 34, kWidth - 1, kGround);
    PlaceChara(stage, CHARA_HERO, 2, kGround - 2);
    for (int x : {7, 15, 23}) PlaceChara(stage, CHARA_LIFT, x, 11);
    for (int x : {10, 18, 26}) PlaceItem(stage, ITEM_COIN, x, 8);
    PlaceItem(stage, ITEM_STAGE_GOAL, kWidth - 3, kGround - 1);
}

void MakeMapStage(cStageData& stage, int which) {
    constexpr int kWidth = SAMPLE_MAP_STAGE_WIDTH, kHeight = 15, kGround = kHeight - 1;
    auto begin = [&](const char* name, int32_t bgm, int16_t goal = ITEM_STAGE_GOAL) {
        BeginStage(stage, name, kWidth, kHeight, bgm);
        PlaceBlocks(stage, BLOCK_GROUND, kWidth - 1, kWidth - 1, kGround - 1);
        PlaceChara(stage, CHARA_HERO, 2, kGround - 2);
        PlaceItem(stage, goal, SAMPLE_MAP_GOAL_X, kGround - 1);
    };
    switch (which) {
    case SAMPLE_MAP_TOWER:
        // Steps up and down, coins over the top, a walker beyond.
        begin("風の塔", SAMPLE_BGM_STAGE2);
        PlaceBlocks(stage, BLOCK_GROUND, 0, kWidth - 1, kGround);
        for (int x = 7; x <= 12; ++x) {
            const int height = std::min(x - 6, 13 - x);
            for (int y = kGround - height; y < kGround; ++y) PlaceBlock(stage, BLOCK_GROUND, x, y);
        }
        for (int x : {9, 10}) PlaceItem(stage, ITEM_COIN, x, kGround - 5);
        PlaceChara(stage, CHARA_WALKER, 17, kGround - 1);
        return;
    case SAMPLE_MAP_TOWN:
        // A square to gather coins in, on the ground and on a ledge, at any time.
        begin("いつでも広場", SAMPLE_BGM_STAGE1);
        PlaceBlocks(stage, BLOCK_GROUND, 0, kWidth - 1, kGround);
        PlaceBlocks(stage, BLOCK_LEDGE, 9, 13, 10);
        for (int x : {5, 6, 7, 16, 17, 18}) PlaceItem(stage, ITEM_COIN, x, kGround - 1);
        for (int x : {10, 11, 12}) PlaceItem(stage, ITEM_COIN, x, 9);
        return;
    case SAMPLE_MAP_CASTLE: {
        // The lord's hall, one screen wide so that the lord is seen from the start, with a ledge to
        // leap to; no goal lies about: the crown that clears the castle shows at the lord's feet
        // once it has fallen.
        BeginStage(stage, "魔王の城", SAMPLE_CASTLE_WIDTH, kHeight, SAMPLE_BGM_STAGE2);
        stage.m_vBg[0].m_nColour = art::Rgb(1, 0, 1);
        PlaceBlocks(stage, BLOCK_GROUND, 0, SAMPLE_CASTLE_WIDTH - 1, kGround);
        PlaceBlocks(stage, BLOCK_ROCK, SAMPLE_CASTLE_WIDTH - 1, SAMPLE_CASTLE_WIDTH - 1, kGround - 1);
        PlaceBlocks(stage, BLOCK_LEDGE, 8, 11, 10);
        // The hero faces the lord it is asked to shoot.
        stage.m_Palette.m_vChara[CHARA_HERO].m_cDirection = FACING_RIGHT;
        PlaceChara(stage, CHARA_HERO, 2, kGround - 2);
        PlaceItem(stage, ITEM_LORD_CROWN, SAMPLE_LORD_X, SAMPLE_LORD_Y);
        PlaceChara(stage, CHARA_LORD, SAMPLE_LORD_X, SAMPLE_LORD_Y);
        return;
    }
    case SAMPLE_MAP_CAVE:
        // Under a ceiling, in the dark: a pit to jump, coins over it, a hopper beyond.
        begin("裏の洞窟", SAMPLE_BGM_STAGE1, ITEM_CAVE_GOAL);
        stage.m_vBg[0].m_nColour = art::Rgb(1, 1, 2);
        PlaceBlocks(stage, BLOCK_GROUND, 0, kWidth - 1, 5);
        PlaceBlocks(stage, BLOCK_GROUND, 0, SAMPLE_CAVE_PIT_X - 1, kGround);
        PlaceBlocks(stage, BLOCK_GROUND, SAMPLE_CAVE_PIT_X + 2, kWidth - 1, kGround);
        for (int x = SAMPLE_CAVE_PIT_X - 1; x <= SAMPLE_CAVE_PIT_X + 2; ++x) PlaceItem(stage, ITEM_COIN, x, kGround - 4);
        PlaceChara(stage, CHARA_HOPPER, 17, kGround - 1);
        return;
    default:
        // Ice to slide over, a spring up to a ledge with an extra life, a hopper.
        begin("東の果て", SAMPLE_BGM_STAGE1);
        PlaceBlocks(stage, BLOCK_GROUND, 0, 6, kGround);
        PlaceBlocks(stage, BLOCK_ICE, 7, 12, kGround);
        PlaceBlocks(stage, BLOCK_SPRING, 13, 13, kGround);
        PlaceBlocks(stage, BLOCK_GROUND, 14, kWidth - 1, kGround);
        PlaceBlocks(stage, BLOCK_LEDGE, 15, 18, 8);
        PlaceItem(stage, ITEM_EXTRA_LIFE, 17, 7);
        for (int x : {8, 10, 12}) PlaceItem(stage, ITEM_COIN, x, kGround - 2);
        PlaceChara(stage, CHARA_HOPPER, 20, kGround - 1);
        return;
    }
}

void AddStoryDatabase(cDatabase& db) {
    db.m_vEffect.assign(2, cDbEffect());
    cDbEffect& sparkle = db.m_vEffect[SAMPLE_EFFECT_SPARKLE];
    sparkle.m_strName = "きらきら";
    sparkle.m_strFile = "bmp\\effect\\Sparkle.bmp";
    // In place of the one frame that a new entry holds.
    sparkle.m_vFrame.clear();
    for (int cell = 0; cell < 4; ++cell) sparkle.m_vFrame.push_back(cIntPairRecord(cell, 1));
    db.m_vCharaEffect.assign(3, cDbCharaEffect());
    // A second of blinking, shown and hidden by turns every other frame.
    CharaEffect(db.m_vCharaEffect[SAMPLE_CHARA_EFFECT_BLINK], "点滅", 6, 10, 2, 0);
    // The picture's four quarters drift apart, from touching to half a block apart, for a second
    // and a half.
    CharaEffect(db.m_vCharaEffect[SAMPLE_CHARA_EFFECT_SHATTER], "くだける", 1, 15, 0, 16);
    db.m_vScrEffect.assign(2, cDbScrEffect());
    cDbScrEffect& shake = db.m_vScrEffect[SAMPLE_SCR_EFFECT_SHAKE];
    shake.m_strName = "ゆれ";
    shake.m_nKind = 2;
    shake.m_nParam[0] = 10;
    shake.m_nParam[1] = 4;
    shake.m_nParam[2] = 4;
    db.m_vPicture.assign(2, cDbPicture());
    db.m_vPicture[SAMPLE_PICTURE_SIGN].m_strName = "かんばん";
    db.m_vPicture[SAMPLE_PICTURE_SIGN].m_strFile = "bmp\\picture\\Sign.bmp";
}

void ApplyStorySystemData(cSystemData& system) {
    system.m_bReplayOn = 1;
    system.m_bReplayManualSave = 1;
    system.m_bFileDialogLists = 0;
    system.m_nReplayNameMode = 1;
    system.m_nSaveMode = 1;
    for (int kind = 0; kind < 3; ++kind) {
        system.m_vRankConfigs[kind].m_bEnable = 1;
        system.m_vRankConfigs[kind].m_vLists = {1, 1, 1, 1, 1};
    }
    // Counted story lives: unlimited ones would never earn an extra life.
    system.m_vInfiniteLives[PLAY_KIND_STORY_LIVES] = 0;
    system.m_bExtraLife = 1;
    system.m_nExtraLifeScore = SAMPLE_EXTRA_LIFE_SCORE;
    system.m_nChallengeStages = SAMPLE_CHALLENGE_STAGES;
}

cWorldStage StoryMapEntry() {
    cWorldStage s;
    s.m_nKind = 0;
    s.m_strText = SAMPLE_STORY_STAGE_TITLE;
    s.m_nClearFlag = 1;
    s.m_nIcon = SAMPLE_ICON_STAGE;
    s.m_strStageFile = SAMPLE_STORY_STAGE_NAME;
    s.m_bReplayable = 1;
    s.m_nStored = 0;  // after the clear: back to the map
    return s;
}

cWorldStage SeriesMapEntry() {
    cWorldStage s;
    s.m_nKind = 0;
    s.m_strText = "石の門";
    s.m_nClearFlag = 2;
    s.m_nRequiredFlag = 1;
    s.m_nIcon = SAMPLE_ICON_CASTLE;
    s.m_strStageFile = SAMPLE_SERIES_NAME;
    s.m_nStored = 0;
    return s;
}

bool WriteStoryStages() {
    if (!platform::IsProjectFolder("data\\lvd7")) platform::CreateProjectFolder("data\\lvd7");
    SampleDatabaseInPlace inPlace;
    auto story = [](cStageData& stage, int) { MakeStoryStage(stage); };
    bool ok = SaveStage(SAMPLE_STORY_STAGE_FILE, story, 0);
    for (int i = 0; i < 2; ++i) {
        ok = ok && SaveStage(SAMPLE_SERIES_FILES[i], MakeSeriesStage, i + 1);
        ok = ok && SaveStage(SAMPLE_CHALLENGE_FILES[i], MakeChallengeStage, i + 1);
    }
    for (int i = 0; i < SAMPLE_MAP_STAGES; ++i) ok = ok && SaveStage(SAMPLE_MAP_STAGE_FILES[i], MakeMapStage, i);
    return ok;
}

bool WriteStagesOfSampleDatabase(std::initializer_list<std::pair<const char*, void (*)(cStageData&)>> stages) {
    SampleDatabaseInPlace inPlace;
    for (const auto& [file, make] : stages)
        if (!WriteStageOnce(file, make)) return false;
    return true;
}

std::vector<SampleFile> MakeStoryPictures() {
    using namespace art;
    const std::vector<uint32_t> palette = SamplePalette();
    // Four 32-dot cells of a star growing and fading.
    BmpImage sparkle = Blank(128, 32, KEY);
    sparkle.palette = palette;
    const uint8_t colours[4] = {Rgb(5, 5, 3), Rgb(5, 5, 1), Rgb(5, 4, 0), Rgb(4, 3, 0)};
    for (int cell = 0; cell < 4; ++cell) {
        const int outer = 6 + 3 * cell;
        Star(sparkle, 32 * cell + 16, 16, outer, outer / 2, colours[cell]);
    }
    // A wooden sign saying GOAL.
    BmpImage sign = Blank(128, 64, KEY);
    sign.palette = palette;
    Fill(sign, 58, 40, 12, 24, Rgb(3, 2, 1));
    Fill(sign, 4, 4, 120, 40, Rgb(4, 3, 1));
    Bevel(sign, 4, 4, 120, 40, Rgb(5, 4, 2), Rgb(2, 1, 0));
    CentredBanner(sign, 4, 4, 120, 40, "GOAL", 3, WHITE, BLACK);
    return {{"bmp\\effect\\Sparkle.bmp", EncodeBmp(sparkle)}, {"bmp\\picture\\Sign.bmp", EncodeBmp(sign)}};
}

}  // namespace res

/*
 * Holds the fixed Japanese labels for commands, triggers, effects, shots and options, some with a
 * count or a value range beside them. Position carries the meaning: a kind or option number picks
 * its row, so a row inserted in the middle changes what later numbers stand for. Name lists
 * declared without a size end with an empty string that marks their end. The parameter tables are
 * flat, with a fixed number of rows for each kind, and unused places are filled with empty rows to
 * keep that spacing.
 */
#include "records/LabelTables.h"

// Row n is flow command kind n. Code elsewhere relies on the order: kinds up to 15, the item
// summon, are skipped at stage start, and 16 is the flow operation. The loop's count of 2 matches
// the repeats and the length that ExpandedLoopOrder takes from m_vParam[0] and m_vParam[1].
const LabelNum CmdKindTable[CMD_KIND_COUNT] = {
    {"", 0},
    {"ウエイト", 0},
    {"直線移動", 0},
    {"地上折り返し移動", 0},
    {"円移動", 0},
    {"突撃移動", 0},
    {"誘導移動", 0},
    {"画面外回避移動", 0},
    {"移動の無効化", 0},
    {"向き変更", 1},
    {"ジャンプ", 5},
    {"ショット", 0},
    {"ソード", 0},
    {"ブロック召喚", 1},
    {"キャラ召喚", 1},
    {"アイテム召喚", 0},
    {"フローの操作", 5},
    {"ステージクリア", 11},
    {"ゲームウエイト", 1},
    {"メッセージ", 21},
    {"ワープ", 1},
    {"ターゲットの設定", 17},
    {"ステータスの操作", 25},
    {"ステータスの操作2", 6},
    {"消滅", 4},
    {"アイテムの取得", 2},
    {"グラフィックの変更", 3},
    {"基本アニメセットの変更", 1},
    {"アニメの実行", 2},
    {"エフェクトの実行", 10},
    {"キャラエフェクトの実行", 3},
    {"画面エフェクトの実行", 3},
    {"ピクチャーの表示", 20},
    {"画面の色を変更", 8},
    {"背景の変更", 2},
    {"効果音の再生", 1},
    {"BGMの再生", 2},
    {"コードの実行", 0},
    {"アレンジ", 5},
    {"ループ", 2},
};

namespace {

// Item kinds 2 and up are flow kinds 17 and up, the same texts and counts.
constexpr int FIRST_SHARED_FLOW_KIND = 17;

// Item kind 2 gives row 17 + 2 - 2 = 17, the stage clear, and item kind 24 gives row 39, the loop.
// A flow kind inserted at 17 or later therefore shifts the item kinds as well.
constexpr LabelNum ItemRow(int itemKind) {
    if (itemKind == 0) return {"", 0};
    if (itemKind == 1) return {"フローの変更", 2};
    return CmdKindTable[FIRST_SHARED_FLOW_KIND + itemKind - 2];
}

}  // namespace

// CmdKindTable has to stay above this table, since the shared rows are copied from it when this
// one is initialized.
const LabelNum ItemCmdKindTable[ITEM_CMD_KIND_COUNT] = {
    ItemRow(0),  ItemRow(1),  ItemRow(2),  ItemRow(3),  ItemRow(4),  ItemRow(5),  ItemRow(6),
    ItemRow(7),  ItemRow(8),  ItemRow(9),  ItemRow(10), ItemRow(11), ItemRow(12), ItemRow(13),
    ItemRow(14), ItemRow(15), ItemRow(16), ItemRow(17), ItemRow(18), ItemRow(19), ItemRow(20),
    ItemRow(21), ItemRow(22), ItemRow(23), ItemRow(24),
};

// Row n is trigger n, and the last, empty row closes the list. Rows 25 and 26 must stay in step
// with TRIGGER_STAGE_START and FLOW_TRIGGER_NONE. Rows 2, 4, 21 and 23 are the numbers that the
// version 900 step in cFlow::Load leaves free, so a further row in the middle needs a renumbering
// step there too.
const char* const FlowTriggerNames[FLOW_TRIGGER_COUNT + 1] = {
    "常時",
    "ダメージを受けた時（設定値「威力」が0以外）",
    "ダメージを受けた時（受けたダメージが1以上）",
    "衝撃を受けた時（設定値「衝撃」が0以外）",
    "衝撃を受けた時（受けた衝撃が1以上か-1以下）",
    "死亡した時",
    "キャラに当たった時",
    "ブロックキャラに当たった時",
    "ブロックキャラに乗っている時",
    "ショットに当たった時",
    "アイテムに当たった時",
    "ブロックに当たった時",
    "自分の左右にブロックが当たった時",
    "自分の左にブロックが当たった時",
    "自分の右にブロックが当たった時",
    "自分の上下にブロックが当たった時",
    "自分の上にブロックが当たった時",
    "自分の下にブロックが当たった時",
    "主人公に乗られている時",
    "キャラに乗られている時",
    "アタックでダメージを与えた時（設定値「威力」が0以外）",
    "アタックでダメージを与えた時（与えたダメージが1以上）",
    "アタックで衝撃を与えた時（設定値「衝撃」が0以外）",
    "アタックで衝撃を与えた時（与えた衝撃が1以上か-1以下）",
    "アタックを当てた時",
    "ステージ開始前",
    "なし（フローの操作コマンドで実行）",
    "",
};

// The numbers are the lowest value, the highest and the one to start from, in tenths of a second:
// 5 is half a second.
#define TIME_5 {"実行時間(1/10s)", 1, 9999, 5}
// The same row starting from 10, one second.
#define TIME_10 {"実行時間(1/10s)", 1, 9999, 10}
// An empty place for a parameter the kind does not have; leaving it out would shift the rows of
// the kinds after it.
#define NO_ROW {}

// Parameter p of kind k is at k * 5 + p, so the wave count of kind 4 is row 4 * 5 + 3 = 23. Kind 0
// has five empty rows, which lets the kind number be used as it is, unlike in CharaEffectNames.
// Missing rows at the end would be zero-filled without a compile error.
const LabelRange CharaEffectParamTable[CHARA_EFFECT_KINDS * EFFECT_PARAMS] = {
    NO_ROW, NO_ROW, NO_ROW, NO_ROW, NO_ROW,
    // 1 破裂
    TIME_5, {"開始位置(dot)", 0, 999, 0}, {"終了位置(dot)", 0, 999, 32}, NO_ROW, NO_ROW,
    // 2, 3 分割
    TIME_5, {"開始位置(dot)", 0, 999, 0}, {"終了位置(dot)", 0, 999, 32}, {"分割数", 2, 16, 4}, NO_ROW,
    TIME_5, {"開始位置(dot)", 0, 999, 0}, {"終了位置(dot)", 0, 999, 32}, {"分割数", 2, 16, 4}, NO_ROW,
    // 4, 5 波
    TIME_5, {"開始幅(dot)", 0, 999, 0}, {"終了幅(dot)", 0, 999, 32}, {"波の数", 2, 16, 2}, {"波の粗さ(dot)", 1, 4, 2},
    TIME_5, {"開始幅(dot)", 0, 999, 0}, {"終了幅(dot)", 0, 999, 32}, {"波の数", 2, 16, 2}, {"波の粗さ(dot)", 1, 4, 2},
    // 6 点滅
    TIME_10, {"点滅間隔(1/60s)", 1, 9999, 2}, NO_ROW, NO_ROW, NO_ROW,
    // 7, 8 回転
    TIME_10, {"開始角度", 0, 9999, 0}, {"終了角度", 0, 9999, 1440}, NO_ROW, NO_ROW,
    TIME_10, {"開始角度", 0, 9999, 0}, {"終了角度", 0, 9999, 1440}, NO_ROW, NO_ROW,
    // 9 回転（奥）
    TIME_10, {"開始位置(dot)", 0, 9999, 0}, {"終了位置(dot)", 0, 9999, 256}, NO_ROW, NO_ROW,
    // 10 円
    TIME_5, {"開始半径(dot)", 0, 32, 32}, {"終了半径(dot)", 0, 32, 0}, {"円の粗さ(dot)", 1, 4, 2}, NO_ROW,
    // 11 拡大
    TIME_10, {"開始幅(dot)", 0, 320, 32}, {"終了幅(dot)", 0, 320, 64}, NO_ROW, NO_ROW,
    // 12 レンズ
    TIME_10, {"開始距離", 0, 100, 100}, {"終了距離", 0, 100, 5}, {"ズレX(dot)", -16, 16, 0}, {"ズレY(dot)", -16, 16, 0},
    // 13 色変化
    TIME_10, {"開始合成度", 1, 4, 1}, {"終了合成度", 1, 4, 1}, {"色", 16, 207, 16}, NO_ROW,
    // 14 半透明
    TIME_10, {"点滅間隔(1/60s)", 1, 9999, 9999}, NO_ROW, NO_ROW, NO_ROW,
    // 15 モザイク
    TIME_10, {"開始強度", 1, 16, 1}, {"終了強度", 1, 16, 8}, NO_ROW, NO_ROW,
    // 16 ぼかし
    TIME_10, {"開始強度", 1, 4, 1}, {"終了強度", 1, 4, 4}, NO_ROW, NO_ROW,
};

// Laid out like CharaEffectParamTable but with its own kind numbers: waves are 6 and 7 here and 4
// and 5 there, mosaic is 13 here and 15 there. The limits follow a 640 by 480 screen, so the
// horizontal shake, split and wave reach 640 dots and the vertical ones 480. The final angle of
// 1440 is four turns of 360 degrees.
const LabelRange ScrEffectParamTable[SCR_EFFECT_KINDS * EFFECT_PARAMS] = {
    NO_ROW, NO_ROW, NO_ROW, NO_ROW, NO_ROW,
    // 1 移動
    TIME_10, {"開始座標X(dot)", -640, 640, 0}, {"開始座標Y(dot)", -480, 480, 0}, {"終了座標X(dot)", -640, 640, 640},
    {"終了座標Y(dot)", -480, 480, 0},
    // 2, 3 振動
    TIME_10, {"振動幅(dot)", 1, 640, 4}, {"振動回数", 1, 9999, 4}, NO_ROW, NO_ROW,
    TIME_10, {"振動幅(dot)", 1, 480, 4}, {"振動回数", 1, 9999, 4}, NO_ROW, NO_ROW,
    // 4, 5 分割
    TIME_10, {"開始位置(dot)", 0, 640, 0}, {"終了位置(dot)", 0, 640, 640}, {"分割数", 2, 240, 15}, NO_ROW,
    TIME_10, {"開始位置(dot)", 0, 480, 0}, {"終了位置(dot)", 0, 480, 480}, {"分割数", 2, 320, 20}, NO_ROW,
    // 6, 7 波
    TIME_10, {"開始幅(dot)", 0, 640, 0}, {"終了幅(dot)", 0, 640, 640}, {"波の数", 2, 240, 4}, {"波の粗さ(dot)", 1, 48, 8},
    TIME_10, {"開始幅(dot)", 0, 480, 0}, {"終了幅(dot)", 0, 480, 480}, {"波の数", 2, 320, 4}, {"波の粗さ(dot)", 1, 64, 10},
    // 8 点滅
    TIME_10, {"点滅間隔(1/60s)", 1, 9999, 10}, NO_ROW, NO_ROW, NO_ROW,
    // 9 回転
    TIME_10, {"開始角度", 0, 9999, 0}, {"終了角度", 0, 9999, 1440}, NO_ROW, NO_ROW,
    // 10 円
    TIME_10, {"開始半径(dot)", 0, 640, 640}, {"終了半径(dot)", 0, 640, 0}, {"円の粗さ(dot)", 1, 48, 8}, NO_ROW,
    // 11 拡大
    TIME_10, {"開始幅(dot)", 0, 6400, 640}, {"終了幅(dot)", 0, 6400, 1280}, NO_ROW, NO_ROW,
    // 12 レンズ
    TIME_10, {"開始距離", 0, 1500, 1500}, {"終了距離", 0, 1500, 5}, {"ズレX(dot)", -320, 320, 0}, {"ズレY(dot)", -240, 240, 0},
    // 13 モザイク
    TIME_10, {"開始強度", 1, 240, 1}, {"終了強度", 1, 240, 60}, NO_ROW, NO_ROW,
};

#undef TIME_5
#undef TIME_10
#undef NO_ROW

// Block-definition unit.
const char* const BlockOffOnNames[] = {"OFF", "ON", ""};
// Same texts as BlockOffOnNames in an array of its own, as with the other lists ending in B; a
// changed text has to be changed in both.
const char* const BlockOffOnNamesB[] = {"OFF", "ON", ""};
// Stage palette first, the reverse of PaletteChoiceNames. PaletteRefNames differs again, with none
// at 0, common at 1 and stage at 2, so a palette number is tied to its own list.
const char* const BlockPaletteNames[] = {"ステージパレット", "コモンパレット", ""};
const char* const InheritNames[] = {"継承しない", "コモンパレット", "ステージパレット", ""};
// The start of InheritNames, so positions mean the same in both.
const char* const InheritCommonNames[] = {"継承しない", "コモンパレット", ""};
// The stage palette is at 1 here but at 2 in InheritNames, so a position in this list cannot be
// used in the other unchanged.
const char* const InheritStageNames[] = {"継承しない", "ステージパレット", ""};
const char* const InheritNoneNames[] = {"継承しない", ""};
const char* const GraphicSourceNames[] = {"ブロック", "キャラ", "アイテム", "ショット", "専用bmp", ""};
const char* const GraphicSourceNamesB[] = {"ブロック", "キャラ", "アイテム", "ショット", "専用bmp", ""};
// Not a plain switch: 2 means shown in the editor only, so a test for nonzero would take it for
// shown.
const char* const BlockShowNames[] = {"表示しない", "表示する", "エディターでのみ表示", ""};
const char* const BlockHitNames[] = {"当たらない", "当たる", "主人公が当たると即死", ""};
// None comes first, so layer n is at row n + 1: layer 0 is row 1 and layer 7 is row 8.
const char* const BlockLayerNames[] = {"なし", "0", "1", "2", "3", "4", "5", "6", "7", ""};
// The text after X= gives the meaning of the action's value: a height in half blocks, a percentage
// or a speed.
const char* const BlockActionNames[] = {"なし", "ジャンプ X=高さ(hbl)", "ジャンプ禁止", "移動速度変更 X=％",
                                        "左移動 X=移動速度", "右移動 X=移動速度", ""};
const char* const PaletteRefNames[] = {"なし", "コモンパレット", "ステージパレット", ""};
const char* const PaletteRefCommonNames[] = {"なし", "コモンパレット", ""};

// Condition unit.
const char* const CondKindNames[8] = {"", "コモン変数条件", "ステージ変数条件", "キャラ変数条件",
                                      "ステータス条件", "ステータス条件2", "ステータス条件3", "距離条件"};
const char* const CondListModeNames[] = {"全ての条件が真なら成立", "1つ以上の条件が真なら成立", ""};
const char* const DistanceObjectNames[] = {"主人公", "ターゲット1", "ターゲット2", "ターゲット3", "ターゲット4", ""};
const char* const DistanceShapeNames[] = {"横", "前", "後", "縦", "前Y", "後Y", "円", ""};
const char* const DistanceInOutNames[] = {"以内", "外", ""};
const char* const CondShowNames[] = {"表示しない", "表示する", "テストプレイ時のみ表示", ""};

// Character-definition unit.
const char* const OperatorNames[] = {"プレイヤー", "コンピューター", ""};
const char* const OneNames[] = {"1", ""};
// Values 1 to 3 are all flying and differ in what blocks do: pass through, collide or kill on
// contact.
const char* const FlyingNames[] = {"OFF", "ON (ブロックをすり抜ける)", "ON (ブロックに当たる)", "ON (ブロックに当たると即死)", ""};
const char* const InvincibleNames[] = {"OFF", "ON (ショットが当たる)", "ON (ショットがすり抜ける)", ""};
const char* const CharaOffOnNames[] = {"OFF", "ON", ""};
// Row n from 1 up is (n + 1) squared: row 1 is ×4 and row 9 is ×100.
const char* const GiantNames[] = {"しない", "×4", "×9", "×16", "×25", "×36", "×49", "×64", "×81", "×100", ""};
// Lacks the "not giant" row, so each size sits one place earlier than in GiantNames: ×9 is row 1
// here and row 2 there.
const char* const GiantSizeNames[] = {"×4", "×9", "×16", "×25", "×36", "×49", "×64", "×81", "×100", ""};
const char* const SightShapeNames[] = {"画面内全て", "キャラを中心とした円形", "キャラの前方に円形",
                                       "キャラを中心とした正方形", "キャラの前方に正方形", ""};
const char* const SightBoxNames[] = {"キャラ対キャラの当たり判定範囲（推奨）", "キャラ対ショットの当たり判定範囲",
                                     "ショット対キャラの当たり判定範囲", "32×32", ""};
const char* const ActiveAreaNames[] = {"画面内", "X座標のみ画面内", "Y座標のみ画面内", "全範囲", ""};
// Row 1 latches: once the range or the group has been true, the condition holds from then on,
// whatever they become later.
const char* const AppearModeNames[] = {"範囲かグループが真なら成立", "一度範囲かグループが真になると、以後無条件で成立",
                                       "範囲とグループが偽なら成立", ""};

// Flow and command unit.
const char* const LetterNames[] = {"-", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                   "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", ""};
// The four letter lists keep A to Z at rows 1 to 26 and differ in row 0 and in case; here 0 means
// all, in LetterDeleteNames it means delete all.
const char* const LetterAllNames[] = {"全て", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                      "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", ""};
const char* const LowerLetterNames[] = {"-", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                        "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", ""};
const char* const SelfTargetNames[] = {"自分", "ターゲット1", "ターゲット2", "ターゲット3", "ターゲット4", ""};
const char* const SelfTargetNamesB[] = {"自分", "ターゲット1", "ターゲット2", "ターゲット3", "ターゲット4", ""};
const char* const FlowOpNames[] = {"開始", "終了", "一時停止", "再開", "削除", "永久停止", ""};
const char* const FlowOpScopeNames[] = {"このフロー", "このフロー以外全て", "指定IDのフロー", ""};
// Targets 1 to 4 are at rows 1 to 4, as in the other lists that open with the self or the hero;
// the system comes after them at 5.
const char* const StatusOwnerNames[] = {"自分", "ターゲット1", "ターゲット2", "ターゲット3", "ターゲット4", "システム", ""};
const char* const HeroTargetNames[] = {"主人公", "ターゲット1", "ターゲット2", "ターゲット3", "ターゲット4", ""};
const char* const HeroTargetSystemNames[] = {"主人公", "ターゲット1", "ターゲット2", "ターゲット3", "ターゲット4",
                                             "システム", ""};
const char* const LeftOperandNames[] = {"ステータス", "変数", "フロー変数", ""};
// Drops the flow variable from the end of LeftOperandNames, so the remaining positions agree.
// RightOperandShortNames is cut in the same way.
const char* const LeftOperandShortNames[] = {"ステータス", "変数", ""};
const char* const RightOperandNames[] = {"定数", "乱数", "ステータス", "変数", "フロー変数", ""};
const char* const RightOperandShortNames[] = {"定数", "乱数", "ステータス", "変数", ""};
const char* const VariableScopeNames[] = {"コモン変数", "ステージ変数", ""};
const char* const CalcModeNames[] = {"通常の計算", "最大値に対する％で指定", "現在値に対する％で指定", ""};
const char* const CoordModeNames[] = {"相対座標", "絶対座標", "画面座標", ""};
const char* const OnNames[] = {"ON", ""};

// Row n is status n. The first two numbers bound the status itself, and the next two run from
// minus the upper bound to the upper bound: Z is 0 to 8, then -8 to 8. For a status that starts at
// 0, the second range holds the difference between any two of its values.
const StatusLabel CharaStatusTable[17] = {
    {"キャラ変数", -999999, 999999, -999999, 999999, 0, 0, 1},
    {"HP", 0, 999999, -999999, 999999, 0, 1, 1},
    {"SP", 0, 999999, -999999, 999999, 0, 1, 1},
    {"最大HP", 0, 999999, -999999, 999999, 0, 0, 1},
    {"最大SP", 0, 999999, -999999, 999999, 0, 0, 1},
    {"キャラID", 0, 99, -99, 99, 0, 0, 0},
    {"X座標", -16384, 16384, -16384, 16384, 0, 0, 0},
    {"Y座標", -16384, 16384, -16384, 16384, 0, 0, 0},
    {"Z座標", 0, 8, -8, 8, 0, 0, 0},
    {"マーク番号", 0, 119, -119, 119, 0, 0, 0},
    {"視界範囲(hbl)", 0, 40, -40, 40, 0, 0, 1},
    {"体当たりの威力", -999999, 999999, -999999, 999999, 0, 0, 1},
    {"体当たりの衝撃", -20, 20, -20, 20, 0, 0, 1},
    {"防御力", 0, 999999, -999999, 999999, 0, 0, 1},
    {"衝撃耐性", 0, 20, -20, 20, 0, 0, 1},
    {"止まりやすさ", 0, 200, -200, 200, 0, 0, 1},
    {"倒したら獲得するスコア", -999999, 999999, -999999, 999999, 0, 0, 1},
};

// Same columns as CharaStatusTable, but with row numbers of its own: 0 is the time here and the
// character variable there.
const StatusLabel SystemStatusTable[5] = {
    {"時間", 0, 999, -999, 999, 0, 0, 1},
    {"横スクロール速度", -480, 480, -480, 480, 0, 0, 1},
    {"縦スクロール速度", -480, 480, -480, 480, 0, 0, 1},
    {"スコア", 0, 999999, -999999, 999999, 0, 0, 1},
    {"残り人数", 0, 99, -99, 99, 0, 0, 1},
};
// Blank closing rows in a separate array, so SystemStatusTable itself has just its five statuses.
const StatusLabel SystemStatusTableEnd[2] = {{"", 0, 0, 0, 0, 0, 0, 0}, {"", 0, 0, 0, 0, 0, 0, 0}};

// The two numbers after the name bound the value, and the list at the end labels it. The giant
// state runs from 1 to 10 instead of from 0, so its label is at the value less one: 3 gives row 2,
// ×9, and 1 gives "not giant". The first state takes just the value 0, labelled ON.
const OptionLabel SpecialStateTable[7] = {
    {"消滅", 0, 0, 0, OnNames},
    {"透明", 0, 1, 0, CharaOffOnNames},
    {"向き固定", 0, 1, 0, CharaOffOnNames},
    {"飛行", 0, 3, 0, FlyingNames},
    {"無敵", 0, 2, 0, InvincibleNames},
    {"巨大化", 1, 10, 1, GiantNames},
    {"オートスクロールとシンクロ", 0, 1, 0, CharaOffOnNames},
};

const char* const StateCondNames[] = {"左向き", "右向き", "ブロックに乗っている(ブロックキャラも含む)", "画面内にいる",
                                      "存在している", ""};
// In the order of COMBINE_ALL, COMBINE_ANY and COMBINE_ONE, the values of
// cKeyCond::m_nCombination.
const char* const KeyComboNames[] = {"全てのキーが真なら成立", "1つ以上のキーが真なら成立", "1つだけキーが真なら成立", ""};
// In the order of KEY_UNTESTED, KEY_PRESSED and KEY_RELEASED.
const char* const KeyStateNames[] = {"--", "押", "離", ""};
const char* const StageClearNames[] = {"次のステージへ", "番号で指定", "パスで指定", "ワールドクリア", ""};
// Left is 0 and right is 1, the same sense as the facing that cEdShot::OffsetX takes; 2 keeps the
// facing from the moment of the clear.
const char* const ClearFacingNames[] = {"左向き", "右向き", "ステージクリア時の向きと同じ", ""};
const char* const MessagePositionNames[] = {
    "画面中央に表示", "自分の上に表示", "自分の下に表示", "自分の中心に表示", "主人公の上に表示", "主人公の下に表示",
    "主人公の中心に表示", "画面座標で指定（左上を指定）", "画面座標で指定（中心を指定）",
    "ステージ座標で指定（左上を指定）", "ステージ座標で指定（中心を指定）", ""};
const char* const MessageDurationNames[] = {"進行キーが押されるまで表示", "ステージ終了まで表示", "時間で指定", ""};
const char* const MessageDurationNamesB[] = {"進行キーが押されるまで表示", "ステージ終了まで表示", "時間で指定", ""};
// Target n is at row n + 6, because the hero, the self and the searches come first.
const char* const TargetChoiceNames[] = {
    "主人公", "自分", "最も近いキャラ", "キャラ（キャラIDで指定）", "親キャラ（自分を召喚したキャラ）",
    "子キャラ（最後に召喚したキャラ）", "子キャラ（条件付き。後で召喚したキャラ優先)", "ターゲット1", "ターゲット2",
    "ターゲット3", "ターゲット4", ""};
const char* const TargetRangeNames[] = {"全範囲（画面内のキャラ優先）", "全範囲", "画面内", ""};
const char* const TargetKeepNames[] = {"ターゲット無し", "ターゲットを変更しない", ""};
// Rows 4 and 5 cover the same characters but start the shots one generation apart: row 5 begins
// with the grandchildren, so the child shots named by row 3 are left out.
const char* const VanishScopeNames[] = {"キャラ", "ショット", "子以下のキャラ", "子のショット",
                                        "子以下のキャラと子以下のショット", "子以下のキャラと孫以下のショット", ""};
const char* const ScreenRangeNames[] = {"画面内", "全範囲", ""};
const char* const PaletteChoiceNames[] = {"コモンパレット", "ステージパレット", ""};
const char* const PaletteChoiceCommonNames[] = {"コモンパレット", ""};
// The four coordinate choices are rows 3 to 6 here and rows 7 to 10 in MessagePositionNames, so
// the positions differ by 4.
const char* const PicturePositionNames[] = {
    "画面中央に表示", "キャラの中心に表示", "主人公の中心に表示", "画面座標で指定（左上を指定）",
    "画面座標で指定（中心を指定）", "ステージ座標で指定（左上を指定）", "ステージ座標で指定（中心を指定）", ""};
const char* const EffectRunModeNames[] = {"通常実行", "反転実行", "往復実行", ""};
const char* const ShowHideNames[] = {"表示", "非表示", "反転(表示⇔非表示)", ""};
// Rows 0 and 1 agree with VariableScopeNames; the character and flow variables follow.
const char* const VariableKindNames[] = {"コモン変数", "ステージ変数", "キャラ変数", "フロー変数", ""};

// Movement unit.
const char* const StraightPosModeNames[] = {"方向で指定", "目標座標で指定", ""};
const char* const WarpModeNames[] = {"方向と距離で指定", "ターゲット1からの方向と距離で指定",
                                     "ターゲット2からの方向と距離で指定", "ターゲット3からの方向と距離で指定",
                                     "ターゲット4からの方向と距離で指定", "目標座標で指定", ""};
// Thirteen directions, matching DIRECTION_COUNT, with the input direction at 12. Front and back
// depend on the facing, while left and right are fixed.
const char* const DirectionNames[] = {"前", "後", "左", "右", "前Y", "後Y", "上", "下",
                                      "左上", "左下", "右上", "右下", "入力方向", ""};
// The placement-relative choice in front moves the others down by one: absolute is 2 here and 1 in
// MoveCoordNames.
const char* const PlaceCoordNames[] = {"配置位置からの相対座標", "相対座標", "絶対座標", "画面座標", ""};
const char* const BlockDotUnitNames[] = {"(bl)で指定", "(dot)で指定", ""};
const char* const MoveCoordNames[] = {"相対座標", "絶対座標", "画面座標", ""};
const char* const CharaPointNames[] = {"キャラの中心", "キャラの中央下", "歩行なら中央下、飛行なら中心", ""};
// No self or hero in front, so target n is at row n - 1, while SelfTargetNames has it at row n.
const char* const TargetNames[] = {"ターゲット1", "ターゲット2", "ターゲット3", "ターゲット4", ""};
// Rows 2 and 3 depend on the facing and are mirror images of each other.
const char* const TurnWayNames[] = {"右回り", "左回り", "左向きなら右回り、右向きなら左回り",
                                    "左向きなら左回り、右向きなら右回り", ""};
const char* const AnimeModeNames[] = {"移動アニメ", "静止アニメ", "その他", ""};
// Targets come in pairs: towards target n is row 2n and away from it is 2n + 1, so target 3 has
// rows 6 and 7.
const char* const TurnTargetNames[] = {
    "左を向く", "右を向く", "ターゲット1がいる方を向く", "ターゲット1がいる方の逆を向く", "ターゲット2がいる方を向く",
    "ターゲット2がいる方の逆を向く", "ターゲット3がいる方を向く", "ターゲット3がいる方の逆を向く",
    "ターゲット4がいる方を向く", "ターゲット4がいる方の逆を向く", "最後にブロックが当たった方を向く",
    "最後にブロックが当たった方の逆を向く", ""};
// Each mode gives two of time, speed and distance, and the third follows from them: 10 frames at 3
// dots a frame cover 30 dots.
const char* const SpeedModeNames[] = {"時間と速度を指定", "時間と距離を指定", "速度と距離を指定", ""};
const char* const TimeOrSpeedNames[] = {"時間を指定", "速度を指定", ""};
const char* const JumpHeightNames[] = {"高さがキーで調節できない", "高さがキーで調節できる(主人公のみ有効)",
                                       "慣性移動速度に応じて高さを決定(主人公のみ有効)", ""};
// Row 0 counts half blocks, while row 0 of BlockDotUnitNames counts whole blocks; row 1 is dots in
// both.
const char* const DistanceUnitNames[] = {"(hbl)で指定", "(dot)で指定", ""};

// Effect unit. Kind k of an effect record has name k - 1.
const char* const CharaEffectNames[] = {"破裂", "分割（横）", "分割（縦）", "波（横）", "波（縦）", "点滅",
                                        "回転A", "回転B", "回転（奥）", "円", "拡大", "レンズ",
                                        "色変化", "半透明", "モザイク", "ぼかし", ""};

// Joins adjacent string literals into one two-line text, so both arguments must be literals. An
// empty argument leaves its heading with nothing after it.
#define NOTE(d3d, dd) "Direct3D有効時：" d3d "\nDirect3D無効時：" dd

// In step with CharaEffectNames: the note for kind k is at k - 1, so the lens, kind 12, has row
// 11. Both lists need a new row at the same place.
const char* const CharaEffectNotes[] = {
    NOTE("", ""),
    NOTE("", ""),
    NOTE("", ""),
    NOTE("", "やや遅い"),
    NOTE("", "やや遅い"),
    NOTE("速い", "速い"),
    NOTE("回転Aと回転Bは同じ", "巨大キャラには実行速度重視"),
    NOTE("回転Aと回転Bは同じ", "やや遅い。巨大キャラには描画精度重視"),
    NOTE("", ""),
    NOTE("", "やや遅い"),
    NOTE("", ""),
    NOTE("遅過ぎ", "遅い"),
    NOTE("", "画面が8bit色→精度悪い、16bit色以上→やや遅い"),
    NOTE("", "画面が8bit色→精度悪い、16bit色以上→遅過ぎ"),
    NOTE("", "画面が16bit色以上だと遅い"),
    NOTE("やや遅い", "画面が16bit色以上でのみ有効。遅い"),
    "",
};

// Like the character effects, kind k has its name at k - 1, while ScrEffectParamTable starts kind
// k at k * 5.
const char* const ScrEffectNames[] = {"移動", "振動（横）", "振動（縦）", "分割（横）", "分割（縦）", "波（横）", "波（縦）",
                                      "点滅", "回転", "円", "拡大", "レンズ", "モザイク", ""};

// Follows ScrEffectNames row for row, with the empty string closing both.
const char* const ScrEffectNotes[] = {
    NOTE("", ""),
    NOTE("", ""),
    NOTE("", ""),
    NOTE("", ""),
    NOTE("", ""),
    NOTE("やや遅い", "やや遅い"),
    NOTE("やや遅い", "やや遅い"),
    NOTE("速い", "速い"),
    NOTE("", "遅い"),
    NOTE("やや遅い", "やや遅い"),
    NOTE("", "やや遅い"),
    NOTE("遅過ぎ", "遅過ぎ"),
    NOTE("遅過ぎ", "画面が16bit色以上だと遅過ぎ"),
    "",
};

#undef NOTE

// Shot and summon unit.
const char* const ShotFormationNames[] = {"直進A", "直進B", "拡散", "落雷", "爆発", "包囲", ""};

// Parameter p of formation f is at f * 3 + p. The row count of 落雷, formation 3, is row 3 * 3 + 1 =
// 10, and its upper limit of 50 has to match LIGHTNING_ROWS_MAX. The extra row at the end is
// empty.
const LabelRange FormationParamRanges[SHOT_FORMATION_COUNT * SHOT_PARAMS + 1] = {
    {"間隔(hbl)", 0, 40, 0}, {}, {},                                             // 直進A
    {"間隔(hbl)", 0, 40, 0}, {}, {},                                             // 直進B
    {"角度", 0, 180, 30}, {}, {},                                                // 拡散
    {"間隔(hbl)", 0, 40, 0}, {"列の数", 1, 50, 1}, {"列の間隔(hbl)", 0, 40, 0},  // 落雷
    {}, {}, {},                                                                  // 爆発
    {"距離(hbl)", 0, 40, 6}, {}, {},                                             // 包囲
    {},
};

const char* const ShotReferenceNames[] = {"ターゲット", "主人公", "自分", ""};

// Kinds 5 and 7 both home in on a near character and differ when it dies: 5 stops homing, 7 picks
// another.
const char* const ShotMoveNames[] = {
    "直進", "主人公を狙う", "近いキャラを狙う", "ターゲットを狙う", "主人公へ誘導",
    "近いキャラへ誘導（対象死亡時、誘導を無効化）", "ターゲットへ誘導", "近いキャラへ誘導（対象死亡時、対象を変更）",
    "ウェーブ", "落下", ""};

// Parameter p of movement kind k is at k * 3 + p, so the start angle of the wave, kind 8, is row
// 26. The target side is parameter 1 for kind 2 but parameter 2 for kinds 5 and 7. The kinds are
// those of shots; for swords m_nMoveKind holds the sword type.
const LabelRange ShotMoveParamRanges[SHOT_MOVE_KIND_COUNT * SHOT_PARAMS + 1] = {
    {}, {}, {},                                                                       // 直進
    {"軌道変更(hbl)", 0, 40, 0}, {}, {},                                              // 主人公を狙う
    {"軌道変更(hbl)", 0, 40, 0}, {"対象勢力", 0, 7, 0}, {},                           // 近いキャラを狙う
    {"軌道変更(hbl)", 0, 40, 0}, {}, {},                                              // ターゲットを狙う
    {"誘導開始(hbl)", 0, 40, 0}, {"誘導終了(hbl)", 0, 999, 999}, {},                  // 主人公へ誘導
    {"誘導開始(hbl)", 0, 40, 0}, {"誘導終了(hbl)", 0, 999, 999}, {"対象勢力", 0, 7, 0},  // 近いキャラへ誘導
    {"誘導開始(hbl)", 0, 40, 0}, {"誘導終了(hbl)", 0, 999, 999}, {},                  // ターゲットへ誘導
    {"誘導開始(hbl)", 0, 40, 0}, {"誘導終了(hbl)", 0, 999, 999}, {"対象勢力", 0, 7, 0},  // 近いキャラへ誘導
    {"波の最大(hbl)", 0, 100, 4}, {"波の速度", 0, 100, 4}, {"開始角度", 0, 359, 0},   // ウェーブ
    {"軌道変更(hbl)", 0, 40, 0}, {}, {},                                              // 落下
    {},
};

const char* const BlockSummonModeNames[] = {"ブロックを召喚", "ブロックを消す",
                                            "ブロックがなければ召喚、ブロックがあれば消す", ""};
const char* const SummonSideNames[] = {"パレットの設定に準ずる", "使用者と同じ", "番号で指定", ""};

// Item-command unit.
const char* const ListEditNames[] = {"追加", "変更", "削除", ""};
const char* const LetterDeleteNames[] = {"全て削除", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                         "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", ""};

// The size counts the closing empty string, so the positions are 0 to 3.
const char* const SwordPositionNames[5] = {"前", "後", "上", "下", ""};

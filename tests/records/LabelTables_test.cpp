/*
 * Pins down the tables of labels, ranges and defaults that are addressed by number. Tables with
 * several rows per kind are flat arrays: a row is the kind times the rows per kind, five for
 * effects and three for shots, plus the parameter. Name lists end in an empty text, which
 * PlainCount uses to measure them. Since a stored kind is a position in its list, moving or
 * inserting a name changes what existing files mean; the counts and last names guard against that.
 */
#include "records/LabelTables.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The empty text is the only stop, so a table passed in must end with one; a table that begins
// with it counts as 0.
int PlainCount(const char* const* table) {
    int n = 0;
    while (table[n][0] != '\0') ++n;
    return n;
}

TEST(LabelTables, CommandKindParameterCounts) {
    for (int kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 15, 37}) EXPECT_EQ(CmdKindTable[kind].count, 0) << kind;
    EXPECT_EQ(CmdKindTable[19].count, 21);
    EXPECT_STREQ(CmdKindTable[19].text, "メッセージ");
    EXPECT_STREQ(CmdKindTable[39].text, "ループ");
    EXPECT_STREQ(ItemCmdKindTable[0].text, "");
    EXPECT_STREQ(ItemCmdKindTable[1].text, "フローの変更");
    EXPECT_EQ(ItemCmdKindTable[1].count, 2);
    // Item kinds 2 and up are flow kinds 17 and up: the same texts.
    for (int item = 2; item < ITEM_CMD_KIND_COUNT; ++item) {
        // EXPECT_EQ on two char pointers compares addresses, not letters, so both tables have to
        // share the same string. Item kind 4 is flow kind 19, hence the 21 parameters checked
        // after the loop.
        EXPECT_EQ(ItemCmdKindTable[item].text, CmdKindTable[item + 15].text) << item;
        EXPECT_EQ(ItemCmdKindTable[item].count, CmdKindTable[item + 15].count) << item;
    }
    EXPECT_EQ(ItemCmdKindTable[4].count, 21);
}

TEST(LabelTables, EffectParameterDefaultsReadByTheLoaders) {
    // Kind 4, parameter 4 is row 24. These six defaults are the numbers that the effect loader
    // test expects from files of version 510.
    EXPECT_EQ(CharaEffectParamTable[4 * 5 + 4].def, 2);
    EXPECT_EQ(CharaEffectParamTable[5 * 5 + 4].def, 2);
    EXPECT_EQ(CharaEffectParamTable[10 * 5 + 3].def, 2);
    EXPECT_EQ(ScrEffectParamTable[6 * 5 + 4].def, 8);
    EXPECT_EQ(ScrEffectParamTable[7 * 5 + 4].def, 10);
    EXPECT_EQ(ScrEffectParamTable[10 * 5 + 3].def, 8);
    // Kind 0 and the rows past a kind's parameters are empty.
    for (int row : {0, 4, 5 * 1 + 3, 5 * 16 + 3}) {
        EXPECT_STREQ(CharaEffectParamTable[row].text, "") << row;
        EXPECT_EQ(CharaEffectParamTable[row].max, 0) << row;
    }
    EXPECT_EQ(ScrEffectParamTable[5 * 12 + 3].min, -320);
    EXPECT_EQ(ScrEffectParamTable[5 * 11 + 2].max, 6400);
}

TEST(LabelTables, ShotParameterRangesAreThreeRowsAKindAndEndEmpty) {
    struct Row { const LabelRange* table; int row; const char* text; int min, max, def; };
    // The rows end after six formations, 3 * 6 = 18, and ten movements, 3 * 10 = 30, which matches
    // the name counts in the next test. A kind without parameters still keeps its three empty
    // rows; otherwise later kinds would shift.
    const Row rows[] = {
        {FormationParamRanges, 3 * 2, "角度", 0, 180, 30},            // 拡散
        {FormationParamRanges, 3 * 3 + 1, "列の数", 1, 50, 1},        // 落雷
        {FormationParamRanges, 3 * 5, "距離(hbl)", 0, 40, 6},         // 包囲
        {FormationParamRanges, 3 * 4, "", 0, 0, 0},                   // 爆発 has none
        {FormationParamRanges, 18, "", 0, 0, 0},                      // the end
        {ShotMoveParamRanges, 3 * 2 + 1, "対象勢力", 0, 7, 0},        // 近いキャラを狙う
        {ShotMoveParamRanges, 3 * 4 + 1, "誘導終了(hbl)", 0, 999, 999},
        {ShotMoveParamRanges, 3 * 8 + 2, "開始角度", 0, 359, 0},      // ウェーブ
        {ShotMoveParamRanges, 3 * 9, "軌道変更(hbl)", 0, 40, 0},      // 落下
        {ShotMoveParamRanges, 30, "", 0, 0, 0},
    };
    for (const Row& r : rows) {
        const LabelRange& l = r.table[r.row];
        EXPECT_STREQ(l.text, r.text) << r.row;
        EXPECT_EQ(l.min, r.min) << r.text;
        EXPECT_EQ(l.max, r.max) << r.text;
        EXPECT_EQ(l.def, r.def) << r.text;
    }
    EXPECT_STREQ(LetterDeleteNames[0], "全て削除");
    EXPECT_STREQ(ShotReferenceNames[0], "ターゲット");
}

TEST(LabelTables, StoredKindsAreNumberedByPosition) {
    struct Case { const char* const* table; int count; const char* last; };
    const Case cases[] = {
        {FlowTriggerNames, 27, "なし（フローの操作コマンドで実行）"},
        {CharaEffectNames, 16, "ぼかし"},
        {ScrEffectNames, 13, "モザイク"},
        {DirectionNames, 13, "入力方向"},
        {LetterNames, 27, "Z"},
        {TurnTargetNames, 12, "最後にブロックが当たった方の逆を向く"},
        {SwordPositionNames, 4, "下"},
        {ShotFormationNames, 6, "包囲"},
        {ShotReferenceNames, 3, "自分"},
        {ShotMoveNames, 10, "落下"},
        {BlockSummonModeNames, 3, "ブロックがなければ召喚、ブロックがあれば消す"},
        {SummonSideNames, 3, "番号で指定"},
        {ListEditNames, 3, "削除"},
        {LetterDeleteNames, 27, "Z"},
    };
    for (const Case& c : cases) {
        // Count and last name together catch a name added, removed or swapped at the end; a swap
        // further up would pass.
        EXPECT_EQ(PlainCount(c.table), c.count) << c.last;
        EXPECT_STREQ(c.table[c.count - 1], c.last);
    }
    EXPECT_STREQ(CondKindNames[7], "距離条件");
    EXPECT_EQ(SpecialStateTable[5].def, 1);
    // The options of a state are a name list of the same form, closed by an empty text.
    EXPECT_EQ(PlainCount(SpecialStateTable[5].options), 10);
    EXPECT_EQ(CharaStatusTable[16].min1, -999999);
}

}  // namespace

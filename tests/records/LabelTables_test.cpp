#include "records/LabelTables.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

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
        EXPECT_EQ(ItemCmdKindTable[item].text, CmdKindTable[item + 15].text) << item;
        EXPECT_EQ(ItemCmdKindTable[item].count, CmdKindTable[item + 15].count) << item;
    }
    EXPECT_EQ(ItemCmdKindTable[4].count, 21);
}

TEST(LabelTables, EffectParameterDefaultsReadByTheLoaders) {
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
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlainCount(c.table), c.count) << c.last;
        EXPECT_STREQ(c.table[c.count - 1], c.last);
    }
    EXPECT_STREQ(CondKindNames[7], "距離条件");
    EXPECT_EQ(SpecialStateTable[5].def, 1);
    EXPECT_EQ(PlainCount(SpecialStateTable[5].options), 10);
    EXPECT_EQ(CharaStatusTable[16].min1, -999999);
}

}  // namespace

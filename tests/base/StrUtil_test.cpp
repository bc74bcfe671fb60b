#include "base/StrUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(SjisText, CharCount) {
    struct Case {
        const char* text;
        int count;
    };
    const Case kCases[] = {
        {"ab\ncd", 4},      // a line feed counts as none
        {"表示ソ", 3},      // three double-byte characters
        {"ｶﾅｶﾅ", 4},        // half-width kana are single bytes
        {"a\r\nb", 3},      // a carriage return counts
        {"A表\n", 2},
        {"\x83", 1},        // a lead byte without its trail byte
        {"", 0},
    };
    for (const Case& c : kCases) EXPECT_EQ(SjisCharCount(c.text), c.count) << c.text;
    EXPECT_EQ(SjisCharCount(static_cast<const char*>(nullptr)), 0);
}

TEST(SjisText, SeparatorSearchSkipsTrailBytes) {
    EXPECT_EQ(FindLastSjisSeparator("表\\ソ"), 2u);           // the 0x5C inside ソ is not one
    EXPECT_EQ(FindLastSjisSeparator("ソ"), std::string_view::npos);
    EXPECT_EQ(FindLastSjisSeparator("メ\\x"), 2u);            // 0x81 after a lead byte is a trail byte
    EXPECT_EQ(SjisFoldAscii("ABC表Ｚ"), "abc表Ｚ");
}

TEST(StrFormatting, LongResultsAreCutAtTheBuffer) {
    std::string out;
    StrFormat(out, "%s", std::string(6000, 'x').c_str());
    EXPECT_EQ(out.size(), STRFORMAT_BUFFER - 1);

    // 2560 double-byte characters fill 5120 bytes: the cut must not split the last one.
    std::string wide;
    for (int i = 0; i < 2560; ++i) wide += "表";
    StrFormat(out, "%s", wide.c_str());
    EXPECT_EQ(out.size(), STRFORMAT_BUFFER - 2);

    out = "head:";
    StrFormatAppend(out, "%d-%s", 7, std::string(6000, 'y').c_str());
    EXPECT_EQ(out.size(), 5 + STRFORMAT_BUFFER - 1);
    EXPECT_EQ(out.substr(0, 8), "head:7-y");
}

}  // namespace

/*
 * Checks how integers become text: digit counts, padded numbers and times in hundredths of a
 * second. The cases lean on zero, negative values and INT_MIN, whose positive counterpart does not
 * fit in an int.
 */
#include "base/NumberText.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The sign is not counted as a digit, and 0 has one digit.
TEST(NumberText, DigitCountOverTheWholeIntRange) {
    const struct {
        int n, want;
    } kCases[] = {{0, 1}, {9, 1}, {-9, 1}, {10, 2}, {-10, 2}, {999999, 6}, {INT_MAX, 10}, {INT_MIN, 10}, {INT_MIN + 1, 10}};
    for (const auto& c : kCases) EXPECT_EQ(DigitCount(c.n), c.want) << c.n;
}

TEST(NumberText, PaddedNumbers) {
    // The width covers digits only, with the sign in front of the padding: -9 at width 3 becomes
    // "-  9", four characters.
    const struct {
        int value, width, zeroFill, plus;
        const char* want;
    } kCases[] = {
        {7, 3, 1, 0, "007"},
        {7, 3, 0, 0, "  7"},
        {0, 3, 0, 0, "  0"},
        {0, 0, 1, 1, "+0"},
        {-9, 0, 1, 0, "-9"},
        {-9, 3, 0, 1, "-  9"},
        {1234, 2, 1, 0, "1234"},   // a width below the digit count is the digit count
        {1234, -5, 0, 0, "1234"},
        {105, 5, 0, 1, "+  105"},  // only leading zeros turn blank
        {INT_MIN, 0, 1, 0, "-2147483648"},
        {INT_MIN, 12, 1, 0, "-002147483648"},
        {INT_MAX, 0, 0, 1, "+2147483647"},
    };
    for (const auto& c : kCases) {
        // Old content shows that the result replaces the string instead of being added to it.
        std::string out = "old";
        FormatNumberPadded(out, c.value, c.width, c.zeroFill, c.plus);
        EXPECT_EQ(out, c.want) << c.value << " width " << c.width;
    }
}

TEST(NumberText, TimesInHundredths) {
    // Minutes, seconds and hundredths each keep the sign of the division: -150 splits into 0
    // minutes, -1 second and -50 hundredths, hence "00:-01.-50".
    const struct {
        int t;
        const char* want;
    } kCases[] = {
        {12345, "02:03.45"}, {-150, "00:-01.-50"}, {599999, "99:59.99"}, {0, "00:00.00"},
        {600000, "100:00.00"}, {-6000, "-01:00.00"}, {INT_MIN, "-357913:-56.-48"},
    };
    for (const auto& c : kCases) {
        std::string out;
        FormatTimeCs(out, c.t);
        EXPECT_EQ(out, c.want) << c.t;
    }
}

}  // namespace

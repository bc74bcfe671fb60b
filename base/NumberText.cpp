/*
 * Turns ints into decimal text for padded fields and times. The digits are made from the unsigned
 * magnitude, and the sign is put in front as a last step.
 */
#include "base/NumberText.h"

#include <cstdint>

namespace {

// |n| without overflow: INT_MIN has no int magnitude.
uint32_t Magnitude(int n) { return n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n); }

std::string Digits(uint32_t v) {
    std::string digits;
    // Tested at the end, so that 0 still gives one digit.
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + v % 10));
        v /= 10;
    } while (v);
    return digits;
}

// At least two digits, "-" before a negative part.
std::string TwoDigits(int n) {
    std::string digits = Digits(Magnitude(n));
    if (digits.size() < 2) digits.insert(digits.begin(), '0');
    return n < 0 ? "-" + digits : digits;
}

}  // namespace

int DigitCount(int n) { return static_cast<int>(Digits(Magnitude(n)).size()); }

void FormatNumberPadded(std::string& out, int value, int width, int zeroFill, int plusSign) {
    std::string digits = Digits(Magnitude(value));
    if (width > static_cast<int>(digits.size())) digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    if (!zeroFill) {
        // The sign is not part of the width: -5 at width 3 gives "-", two blanks and "5".
        for (size_t i = 0; i + 1 < digits.size() && digits[i] == '0'; ++i) digits[i] = ' ';
    }
    out.clear();
    if (value < 0) out = "-";
    else if (plusSign) out = "+";
    out += digits;
}

void FormatTimeCs(std::string& out, int hundredths) {
    // Division truncates toward zero, so each nonzero part keeps the sign: -6150 gives -61 seconds
    // and -50, written "-01:-01.-50".
    const int seconds = hundredths / 100;
    std::string cs;
    FormatNumberPadded(cs, hundredths % 100, 2, 1, 0);
    out = TwoDigits(seconds / 60) + ":" + TwoDigits(seconds % 60) + "." + cs;
}

// Numbers as the game's screens write them: digit counts, padded numbers and times in hundredths
// of a second (rankings, the options screen, the save-slot list, the variation suffix).
#pragma once
#include <string>

// Decimal digits of |n|: 1 for 0, 10 for INT_MIN.
int DigitCount(int n);
// The digits of |value| filled to width (a width of 0 or below the digit count means the digit
// count); zeroFill keeps the leading zeros, otherwise each becomes a blank (the last digit stays).
// "-" goes before a negative value, "+" before any other when plusSign is asked for.
void FormatNumberPadded(std::string& out, int value, int width, int zeroFill, int plusSign);
// mm:ss.hh from hundredths of a second; minutes and seconds at least two digits, each with "-"
// when negative (-150 gives 00:-01.-50).
void FormatTimeCs(std::string& out, int hundredths);

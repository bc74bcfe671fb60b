// Shift-JIS text helpers shared by the path routines and the text measuring code.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "base/StrFormat.h"

// Code page 932 lead and trail bytes.
inline bool IsSjisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
inline bool IsSjisTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// Bytes of the character at text[i]: 2 for a lead byte followed by a trail byte, else 1.
inline size_t SjisCharBytes(std::string_view text, size_t i) {
    return i + 1 < text.size() && IsSjisLeadByte(static_cast<unsigned char>(text[i])) &&
                   IsSjisTrailByte(static_cast<unsigned char>(text[i + 1]))
               ? 2
               : 1;
}

// Characters of a text: a lead-trail pair is one, a line feed none, any other byte (CR too) one.
int SjisCharCount(const char* text);
int SjisCharCount(std::string_view text);

// The last backslash in text[0, end) that is a character of its own, not the second byte of a
// double-byte character; npos when there is none. The scan runs from the start, so a pair that
// follows another pair is told apart from a lead byte.
size_t FindLastSjisSeparator(std::string_view text, size_t end = std::string_view::npos);

// Letters A-Z folded to a-z, double-byte characters left as they are (for Windows-style name
// comparison).
std::string SjisFoldAscii(std::string_view text);

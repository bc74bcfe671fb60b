/*
 * Formats printf-style text into strings and cuts it at a byte limit. StrFormat and
 * StrFormatAppend hand their arguments to FormatBounded, which formats the whole text first and
 * then asks SjisCutLength where to cut.
 */
#include "base/StrFormat.h"

#include <cstdio>
#include <vector>

namespace {

bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsTrail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

}  // namespace

int IsSjisPair(const char* p) {
    if (!p || !p[0]) return 0;
    return IsLead(static_cast<unsigned char>(p[0])) && IsTrail(static_cast<unsigned char>(p[1])) ? 1 : 0;
}

size_t SjisCutLength(const char* text, size_t length, size_t maxBytes) {
    if (length <= maxBytes) return length;
    size_t i = 0;
    while (i < maxBytes) {
        size_t step = (i + 1 < length && IsSjisPair(text + i)) ? 2 : 1;
        // A pair that would cross the limit is left out whole: two pairs with maxBytes 3 give 2.
        if (i + step > maxBytes) break;
        i += step;
    }
    return i;
}

std::string FormatBounded(size_t bufferSize, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed <= 0) return std::string();
    std::vector<char> buf(static_cast<size_t>(needed) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, args);
    // The limit leaves room for a terminator, as in a C buffer of that size. bufferSize must be at
    // least 1, since 0 - 1 wraps to the largest size_t.
    size_t len = SjisCutLength(buf.data(), static_cast<size_t>(needed), bufferSize - 1);
    return std::string(buf.data(), len);
}

void StrFormat(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    out = FormatBounded(STRFORMAT_BUFFER, format, args);
    va_end(args);
}

std::string& StrFormatAppend(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    out += FormatBounded(STRFORMAT_BUFFER, format, args);
    va_end(args);
    return out;
}

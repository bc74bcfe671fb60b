/*
 * Walks Shift-JIS text from its start, one character at a time, to count characters, find a
 * backslash or fold case.
 */
#include "base/StrUtil.h"

#include <cstring>

int SjisCharCount(std::string_view text) {
    int count = 0;
    for (size_t i = 0; i < text.size();) {
        size_t step = SjisCharBytes(text, i);
        if (!(step == 1 && text[i] == '\n')) ++count;
        i += step;
    }
    return count;
}

int SjisCharCount(const char* text) { return text ? SjisCharCount(std::string_view(text)) : 0; }

size_t FindLastSjisSeparator(std::string_view text, size_t end) {
    if (end > text.size()) end = text.size();
    size_t found = std::string_view::npos;
    for (size_t i = 0; i < end;) {
        size_t step = SjisCharBytes(text, i);
        // 0x5C is also a valid trail byte, so only a one-byte step counts as a backslash.
        if (step == 1 && text[i] == '\\') found = i;
        i += step;
    }
    return found;
}

std::string SjisFoldAscii(std::string_view text) {
    std::string out(text);
    for (size_t i = 0; i < out.size();) {
        size_t step = SjisCharBytes(out, i);
        // Trail bytes can lie in A-Z too; changing one would turn it into another character.
        if (step == 1 && out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] + ('a' - 'A'));
        i += step;
    }
    return out;
}

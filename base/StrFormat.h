// printf-style formatting into strings, bounded by the formatting buffer, and the Shift-JIS pair test.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <string>

constexpr size_t STRFORMAT_BUFFER = 5120;

// Formats with vsprintf semantics; a result longer than the buffer is cut at STRFORMAT_BUFFER - 1
// bytes (never inside a double-byte character).
void StrFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
std::string& StrFormatAppend(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Formats into a string of at most bufferSize - 1 bytes (the C buffer the caller stands for).
std::string FormatBounded(size_t bufferSize, const char* format, va_list args);

// 1 when p[0] is a CP932 lead byte and p[1] a trail byte.
int IsSjisPair(const char* p);

// The longest prefix of text of at most maxBytes bytes that does not split a double-byte character.
size_t SjisCutLength(const char* text, size_t length, size_t maxBytes);

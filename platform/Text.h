// Conversion between the game's Shift-JIS (code page 932) and UTF-8.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// Bytes that CP932 does not define become U+FFFD; the conversion never fails.
std::string SjisToUtf8(std::string_view sjis);
// False when some character has no CP932 form (out then holds nothing useful).
bool Utf8ToSjis(std::string_view utf8, std::string& out);

}  // namespace platform

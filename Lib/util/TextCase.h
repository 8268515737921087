#pragma once

#include <string>
#include <string_view>

namespace util {

// Case-insensitive comparison of CP949 texts: ASCII letters are folded, the two bytes of a double-byte
// character are compared as they are (a trail byte may look like an ASCII letter and must not be folded).
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
std::string ToLowerAscii(std::string_view text);
std::string ToUpperAscii(std::string_view text);

}  // namespace util

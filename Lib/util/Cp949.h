#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace util {

// Conversion between the program's CP949 byte strings and UTF-8, the encoding of every desktop library.
// Only the platform layer and the profile file convert; everything else keeps CP949 bytes.
class Cp949 {
public:
    // Empty optional when the input holds bytes that do not convert.
    static std::optional<std::string> ToUtf8(std::string_view cp949);
    static std::optional<std::string> FromUtf8(std::string_view utf8);

    // For display only: every byte sequence that does not convert becomes '?'.
    static std::string ToUtf8Lossy(std::string_view cp949);
    static std::string FromUtf8Lossy(std::string_view utf8);

    // The longest start of the text within maxBytes that does not split a double-byte character.
    static std::string_view CutToBytes(std::string_view cp949, std::size_t maxBytes);
};

}  // namespace util

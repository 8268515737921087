#pragma once

#include <string_view>

namespace util {

// The decimal number at the start of a text, as the C library reads it (leading blanks, an optional sign,
// digits up to the first other character); 0 when there is none. Numbers beyond int saturate instead of
// overflowing.
int ParseLeadingInt(std::string_view text);

}  // namespace util

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace util {

// The blanks of the C library: space, tab, line feed, vertical tab, form feed, carriage return.
bool IsBlank(char c);
std::string TrimBlanks(std::string_view text);
// The first run of characters at or after a position that holds none of the stops (stops before it are skipped),
// examining at most 4095 characters; "" when there is none.
std::string FirstRun(std::string_view text, std::size_t from, std::string_view stops);

}  // namespace util

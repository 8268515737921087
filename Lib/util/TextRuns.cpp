/*
 * Trims C-library blanks from both ends of a text, and takes the first run of characters that
 * holds none of the given stops.
 */
#include "Lib/util/TextRuns.h"

#include <algorithm>

namespace util {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

std::string FirstRun(std::string_view text, std::size_t from, std::string_view stops)
{
    constexpr std::size_t kMaxExamined = 4095;
    // A start past the end gives an empty view instead of substr throwing. The cap then keeps at
    // most 4095 characters from there.
    text = text.substr(std::min(from, text.size())).substr(0, kMaxExamined);
    const std::size_t begin = text.find_first_not_of(stops);
    if (begin == std::string_view::npos) {
        return "";
    }
    const std::size_t end = text.find_first_of(stops, begin);
    return std::string(text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
}

}  // namespace util

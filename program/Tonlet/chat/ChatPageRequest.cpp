/*
 * Splits the text of the chat pages' requests into parts by position alone, without parsing the
 * call. Argument cuts the quoted argument out of a whole address; SplitLine and SplitUser then cut
 * that argument at a fixed separator or at the first "&".
 */
#include "program/Tonlet/chat/ChatPageRequest.h"

namespace {

constexpr std::string_view kLineSeparator = "\",\"/sp/";
// The closing quote and parenthesis of the call.
constexpr std::size_t kCallEnd = 2;

}  // namespace

std::string ChatPageRequest::Argument(std::string_view address)
{
    const std::size_t quote = address.find('"');
    // For 'f("")' the size is 5 and the quote is at 2: 3 >= 5 - 2, so there is no argument. The
    // size test comes before the subtraction, so the subtraction cannot wrap.
    if (quote == std::string_view::npos || address.size() < kCallEnd || quote + 1 >= address.size() - kCallEnd) {
        return {};
    }
    const std::size_t start = quote + 1;
    // For 'f("ab")' start is 3 and the length is 7 - 2 - 3 = 2, giving "ab".
    return std::string(address.substr(start, address.size() - kCallEnd - start));
}

ChatPageRequest::Line ChatPageRequest::SplitLine(std::string_view argument)
{
    const std::size_t separator = argument.find(kLineSeparator);
    if (separator == std::string_view::npos) {
        return {};
    }
    // For '<b>hi</b>","/sp/hi' the markup is "<b>hi</b>" and the plain text is "hi".
    return {std::string(argument.substr(0, separator)), std::string(argument.substr(separator + kLineSeparator.size()))};
}

ChatPageRequest::User ChatPageRequest::SplitUser(std::string_view argument)
{
    const std::size_t amp = argument.find('&');
    if (amp == std::string_view::npos) {
        return {std::string(argument), {}};
    }
    // Only the first "&" splits, so any later one stays in the nickname.
    return {std::string(argument.substr(0, amp)), std::string(argument.substr(amp + 1))};
}

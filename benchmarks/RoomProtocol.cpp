/*
 * Writes a line's text as three space-separated decimals (send time, sender and sequence) and
 * reads the first two back.
 */
#include "benchmarks/RoomProtocol.h"

#include <charconv>

std::string RoomProtocol::TextOf(std::int64_t sentAt, int sender, int sequence)
{
    return std::to_string(sentAt) + " " + std::to_string(sender) + " " + std::to_string(sequence);
}

bool RoomProtocol::ParseText(const std::string& text, std::int64_t& sentAt, int& sender)
{
    const char* end = text.data() + text.size();
    const auto [afterTime, timeError] = std::from_chars(text.data(), end, sentAt);
    if (timeError != std::errc() || afterTime == end || *afterTime != ' ') {
        return false;
    }
    // E.g. "123 4 7" gives 123 and 4; the sequence and anything after it are not checked.
    const auto [afterSender, senderError] = std::from_chars(afterTime + 1, end, sender);
    return senderError == std::errc() && afterSender != afterTime + 1;
}

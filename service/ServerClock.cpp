/*
 * Supplies the service's YYYYMMDDhhmmss time stamps, either a pinned stamp or the local time, and
 * checks that a text has that shape.
 */
#include "service/ServerClock.h"

#include <algorithm>
#include <cctype>
#include <ctime>

namespace obk {

namespace {

// Only called on text already checked to be digits, and never on more than four of them.
int Number(std::string_view digits)
{
    int value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::string ServerClock::Now() const
{
    return m_pinned.empty() ? LocalNow() : m_pinned;
}

std::string ServerClock::LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    char stamp[16] = {};
    // strftime must write exactly 14 characters. A failed conversion, or a year with more than
    // four digits, falls back to the fixed 1970 stamp.
    if (localtime_r(&now, &local) == nullptr || std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local) != 14) {
        return "19700101000000";
    }
    return stamp;
}

bool ServerClock::IsStamp(std::string_view text)
{
    // Ranges are checked field by field but not against the calendar, so a 31st of February
    // passes, while a second of 60 does not.
    if (text.size() != 14 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        return false;
    }
    const int month = Number(text.substr(4, 2));
    const int day = Number(text.substr(6, 2));
    return Number(text.substr(0, 4)) >= 1900 && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
           Number(text.substr(8, 2)) <= 23 && Number(text.substr(10, 2)) <= 59 && Number(text.substr(12, 2)) <= 59;
}

}  // namespace obk

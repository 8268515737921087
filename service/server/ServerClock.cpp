/*
 * Produces fourteen-digit stamps of local time and checks whether text has that form. A non-empty
 * pinned stamp replaces the live time, but only in Now.
 */
#include "service/server/ServerClock.h"

#include "service/server/CivilStamp.h"

#include <algorithm>
#include <cctype>
#include <ctime>

namespace obk {

std::string ServerClock::Now() const
{
    // An empty pin means the live local time.
    return m_pinned.empty() ? LocalNow() : m_pinned;
}

std::string ServerClock::LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    char stamp[16] = {};
    // strftime returns the number of characters written, without the terminator. Any result other
    // than 14, such as for a five-digit year, falls back to the fixed stamp.
    if (localtime_r(&now, &local) == nullptr || std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local) != 14) {
        return "19700101000000";
    }
    return stamp;
}

bool ServerClock::IsStamp(std::string_view text)
{
    if (text.size() != 14 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        return false;
    }
    // Fields sit at offsets 0, 4, 6, 8, 10 and 12, and each is range-checked on its own. The day
    // is tested against 1 to 31 for every month.
    const int month = CivilStamp::DigitsValue(text.substr(4, 2));
    const int day = CivilStamp::DigitsValue(text.substr(6, 2));
    return CivilStamp::DigitsValue(text.substr(0, 4)) >= 1900 && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
           CivilStamp::DigitsValue(text.substr(8, 2)) <= 23 && CivilStamp::DigitsValue(text.substr(10, 2)) <= 59 && CivilStamp::DigitsValue(text.substr(12, 2)) <= 59;
}

}  // namespace obk

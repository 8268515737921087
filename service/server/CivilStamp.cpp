/*
 * Converts between 14-digit stamps and a seconds-precision point on the proleptic calendar.
 * Offsets are then plain chrono arithmetic, and formatting splits the point at midnight.
 */
#include "service/server/CivilStamp.h"

#include <cstdio>

namespace obk {

// Nothing is checked: every character is taken as a digit, and an empty run gives 0.
int CivilStamp::DigitsValue(std::string_view digits)
{
    int value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
    }
    return value;
}

CivilStamp CivilStamp::FromStamp(std::string_view stamp)
{
    using namespace std::chrono;
    const sys_days firstOfMonth =
        year(DigitsValue(stamp.substr(0, 4))) / month(static_cast<unsigned>(DigitsValue(stamp.substr(4, 2)))) / 1;
    // Adding days to the first of the month is what lets an out-of-range day roll over: day 31 of
    // a 30-day month becomes day 1 of the next month.
    const sys_days day = firstOfMonth + days(DigitsValue(stamp.substr(6, 2)) - 1);
    return CivilStamp(day + hours(DigitsValue(stamp.substr(8, 2))) + minutes(DigitsValue(stamp.substr(10, 2))) +
                      seconds(DigitsValue(stamp.substr(12, 2))));
}

CivilStamp CivilStamp::Plus(std::chrono::seconds offset) const
{
    return CivilStamp(m_point + offset);
}

std::string CivilStamp::Stamp() const
{
    return Date() + Time();
}

std::string CivilStamp::Date() const
{
    const std::chrono::year_month_day date(std::chrono::floor<std::chrono::days>(m_point));
    char text[32] = {};
    std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::string CivilStamp::Time() const
{
    // floor rather than truncation keeps the time of day between 00:00:00 and 23:59:59, even for
    // points before the epoch.
    const std::chrono::hh_mm_ss time(m_point - std::chrono::floor<std::chrono::days>(m_point));
    char text[32] = {};
    std::snprintf(text, sizeof text, "%02d%02d%02d", static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
    return text;
}

}  // namespace obk

#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace obk {

// A date and time as the service's stamps write them, "YYYYMMDDhhmmss", counted on the plain calendar without a
// time zone. The timed lists are built around the service's "now" by adding minutes and days to it; a zone would
// only move their entries across daylight-saving changes, which the client's lists do not know of.
class CivilStamp {
public:
    // The text must pass ServerClock::IsStamp, which lets a 31st through in every month; such a day rolls over
    // into the next month, as mktime would roll it.
    static CivilStamp FromStamp(std::string_view stamp);
    // The value of a run of decimal digits, as the fields of a stamp are read.
    static int DigitsValue(std::string_view digits);

    CivilStamp Plus(std::chrono::seconds offset) const;

    std::string Stamp() const;
    // "YYYYMMDD".
    std::string Date() const;
    // "hhmmss".
    std::string Time() const;

private:
    explicit CivilStamp(std::chrono::sys_seconds point) : m_point(point) {}

    std::chrono::sys_seconds m_point;
};

}  // namespace obk

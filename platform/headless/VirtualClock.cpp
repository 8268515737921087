/*
 * Keeps a monotonic millisecond counter and maps it to calendar time through an anchor: a UTC
 * time_t together with the counter value it stands for.
 */
#include "platform/headless/VirtualClock.h"

namespace platform {
namespace {

constexpr std::uint64_t kStartMs = 1'000'000;

// timegm reads the fields as UTC, so the machine's time zone never matters. The weekday field is
// not read.
std::time_t MakeUtc(const LocalTime& t)
{
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    return timegm(&tm);
}

}  // namespace

// The counter starts at kStartMs, which is also the anchor, so Now() returns the fixed start time
// until time advances.
VirtualClock::VirtualClock() : m_nowMs(kStartMs), m_epochAtStart(MakeUtc({2026, 3, 2, 9, 0, 0, 1})), m_msAtEpoch(kStartMs)
{
}

LocalTime VirtualClock::Now() const
{
    // For example, anchored at NowMs 5000, after AdvanceTo(7500) the 2500 ms elapsed add 2 whole
    // seconds. gmtime_r recomputes the weekday.
    const auto elapsedMs = static_cast<std::int64_t>(m_nowMs.load()) - static_cast<std::int64_t>(m_msAtEpoch);
    const std::time_t now = m_epochAtStart + static_cast<std::time_t>(elapsedMs / 1000);
    std::tm tm{};
    gmtime_r(&now, &tm);
    return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
}

void VirtualClock::AdvanceTo(std::uint64_t ms)
{
    // Earlier values are ignored, so the counter does not move back.
    if (ms > m_nowMs.load()) {
        m_nowMs = ms;
    }
}

void VirtualClock::SetLocalTime(const LocalTime& time)
{
    m_epochAtStart = MakeUtc(time);
    // Later advances count from the counter value at this moment.
    m_msAtEpoch = m_nowMs.load();
}

}  // namespace platform

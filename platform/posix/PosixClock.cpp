/*
 * Reads the system clocks: a monotonic millisecond counter for measuring intervals, and wall-clock
 * calendar time in local and UTC form.
 */
#include "platform/posix/PosixClock.h"

#include <cerrno>
#include <ctime>

namespace platform {

std::uint64_t PosixClock::NowMs() const
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // For example, 12 s and 345,678,901 ns give 12,345 ms; anything below a millisecond is
    // dropped.
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

namespace {

LocalTime FromTm(const std::tm& t)
{
    return LocalTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday};
}

}  // namespace

LocalTime PosixClock::Now() const
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // If the conversion fails, a default LocalTime is returned.
    return ::localtime_r(&now, &local) != nullptr ? FromTm(local) : LocalTime{};
}

LocalTime PosixClock::NowUtc() const
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    return ::gmtime_r(&now, &utc) != nullptr ? FromTm(utc) : LocalTime{};
}

void PosixClock::SleepMs(std::uint32_t ms)
{
    // For example, 2500 ms is split into 2 s and 500,000,000 ns. nanosleep writes the unslept time
    // back into remaining, so each retry sleeps only what is left.
    timespec remaining{static_cast<std::time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // A signal handled on this thread must not cut the sleep short.
    while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

}  // namespace platform

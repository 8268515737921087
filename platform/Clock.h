#pragma once

#include <cstdint>

namespace platform {

struct LocalTime {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0;  // 0 Sunday .. 6 Saturday
};

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; never goes back.
    virtual std::uint64_t NowMs() const = 0;
    // The 32-bit millisecond tick that wraps after about 49.7 days.
    std::uint32_t TickCount() const { return static_cast<std::uint32_t>(NowMs()); }
    virtual LocalTime Now() const = 0;
    virtual LocalTime NowUtc() const = 0;
    // Blocks the calling thread.
    virtual void SleepMs(std::uint32_t ms) = 0;
};

}  // namespace platform

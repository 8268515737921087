#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>

#include "platform/Clock.h"

namespace platform {

// Time that moves only when a test moves it (or the code sleeps), so timers can be tested without waiting.
class VirtualClock : public Clock {
public:
    // Starts at a fixed calendar time so tests of time-of-day rules are repeatable.
    VirtualClock();

    std::uint64_t NowMs() const override { return m_nowMs.load(); }
    LocalTime Now() const override;
    // The virtual desktop keeps its local time in UTC.
    LocalTime NowUtc() const override { return Now(); }
    void SleepMs(std::uint32_t ms) override { m_nowMs += ms; }

    void AdvanceTo(std::uint64_t ms);
    // The calendar time that NowMs() == the current value stands for.
    void SetLocalTime(const LocalTime& time);

private:
    std::atomic<std::uint64_t> m_nowMs;
    std::time_t m_epochAtStart;
    std::uint64_t m_msAtEpoch;
};

}  // namespace platform

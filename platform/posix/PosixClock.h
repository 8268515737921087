/*
 * Declares the Clock backed by the operating system's monotonic and calendar clocks.
 */
#pragma once

#include "platform/Clock.h"

namespace platform {

class PosixClock final : public Clock {
public:
    std::uint64_t NowMs() const override;
    LocalTime Now() const override;
    LocalTime NowUtc() const override;
    void SleepMs(std::uint32_t ms) override;
};

}  // namespace platform

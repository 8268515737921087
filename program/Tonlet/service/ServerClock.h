#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/Platform.h"

// The service's time, kept without asking every second: the time of the last answer (the base) and the tick count
// at that moment; the current server time is the base plus the ticks passed since. Until the service was asked the
// clock shows local time, and when its answer cannot be read the local time becomes the base.
class ServerClock {
public:
    // Asks the service for its time; false when the local time had to be taken instead.
    bool QueryServerTime(platform::HttpSession* session);
    // The one-second tick of the main window: asks the service when it was never asked.
    void Tick(platform::HttpSession* session);

    std::time_t Now() const;
    // "YYYYMMDDhhmmss" of Now() in local time.
    std::string NowStamp() const;

    bool WasAsked() const { return m_asked; }
    std::time_t Base() const { return m_base; }
    std::uint64_t BaseTicks() const { return m_baseTicks; }

private:
    void SetBase(std::time_t base);

    bool m_asked = false;
    std::time_t m_base = 0;
    std::uint64_t m_baseTicks = 0;
};

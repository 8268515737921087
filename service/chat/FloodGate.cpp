#include "service/chat/FloodGate.h"

#include <algorithm>

namespace obk {

FloodGate::FloodGate(Rate rate, Clock::time_point now) : m_rate(rate), m_fullAt(now)
{
}

bool FloodGate::Take(Clock::time_point now)
{
    const Clock::time_point from = std::max(m_fullAt, now);
    const Clock::time_point next = from + m_rate.interval;
    // Taking the line must leave the allowance at most a burst behind "now".
    if (next - now > m_rate.interval * std::max(m_rate.burst, 1)) {
        return false;
    }
    m_fullAt = next;
    return true;
}

}  // namespace obk

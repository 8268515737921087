/*
 * Draws numbers below a bound from a Mersenne Twister seeded once from std::random_device.
 */
#include "platform/posix/PosixRandom.h"

namespace platform {

PosixRandom::PosixRandom() : m_engine(std::random_device{}())
{
}

std::uint32_t PosixRandom::Next(std::uint32_t bound)
{
    // Bound 0 has no valid range, so 0 is returned; otherwise bound 6 yields 0 to 5 inclusive.
    if (bound == 0) {
        return 0;
    }
    return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(m_engine);
}

}  // namespace platform

#pragma once

#include <random>

#include "platform/Random.h"

namespace platform {

// Not for secrets: the sequence is only as unpredictable as its seed.
class PosixRandom final : public Random {
public:
    PosixRandom();
    std::uint32_t Next(std::uint32_t bound) override;

private:
    std::mt19937 m_engine;
};

}  // namespace platform

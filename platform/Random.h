#pragma once

#include <cstdint>

namespace platform {

class Random {
public:
    virtual ~Random() = default;
    // A number from 0 to bound - 1; 0 when bound is 0.
    virtual std::uint32_t Next(std::uint32_t bound) = 0;
};

}  // namespace platform

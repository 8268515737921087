#pragma once

#include <vector>

#include "platform/Random.h"

namespace platform {

// Answers a fixed sequence (each value reduced below the bound), repeating it; 0 when empty.
class SequenceRandom : public Random {
public:
    void SetSequence(std::vector<std::uint32_t> values)
    {
        m_values = std::move(values);
        m_next = 0;
    }

    std::uint32_t Next(std::uint32_t bound) override
    {
        if (bound == 0 || m_values.empty()) {
            return 0;
        }
        const std::uint32_t value = m_values[m_next++ % m_values.size()];
        return value % bound;
    }

private:
    std::vector<std::uint32_t> m_values;
    size_t m_next = 0;
};

}  // namespace platform

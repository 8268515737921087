#pragma once

#include <cstdint>

#include "Lib/util/ApiCommon.h"

// A stack of at most N 16-bit values in fixed storage, such as the free slot numbers of a pool block.
template <int N>
class CApiStack {
    static_assert(0 < N, "a stack holds at least one entry");

public:
    bool Push(std::uint16_t nValue)
    {
        if (!API_ASSERT(m_nStackPos < N)) {
            return false;
        }
        m_aStack[m_nStackPos++] = nValue;
        return true;
    }

    bool Pop(std::uint16_t& nValue)
    {
        if (!API_ASSERT(0 < m_nStackPos)) {
            return false;
        }
        nValue = m_aStack[--m_nStackPos];
        return true;
    }

    int GetCount() const { return m_nStackPos; }
    bool IsEmpty() const { return m_nStackPos == 0; }

private:
    std::uint16_t m_aStack[N] = {};
    int m_nStackPos = 0;
};

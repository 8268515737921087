#pragma once

#include <cstdint>

#include "Lib/util/ApiCommon.h"

// One bit per pool slot telling whether the slot's object is handed out. The default of 256 bits in 32 bytes
// fits a pool block of 256 slots.
template <int nBits = 256>
class CApiAliveBits {
public:
    static constexpr int eMaxBit = nBits;
    static_assert(0 < eMaxBit && eMaxBit % 8 == 0, "whole bytes of bits");

    bool Set(int nBit, bool bAlive)
    {
        // The shift keeps a negative bit negative; a division would round -1 to byte 0.
        const int nDiv = nBit >> 3;
        if (!API_ASSERT(0 <= nDiv && nDiv < eMaxBit / 8)) {
            return false;
        }
        const auto nMask = static_cast<std::uint8_t>(1u << (nBit & 7));
        m_aBits[nDiv] = static_cast<std::uint8_t>(bAlive ? m_aBits[nDiv] | nMask : m_aBits[nDiv] & ~nMask);
        return true;
    }

    bool Get(int nBit) const
    {
        const int nDiv = nBit >> 3;
        if (!API_ASSERT(0 <= nDiv && nDiv < eMaxBit / 8)) {
            return false;
        }
        return (m_aBits[nDiv] >> (nBit & 7)) & 1u;
    }

    const std::uint8_t* GetData() const { return m_aBits; }

private:
    std::uint8_t m_aBits[eMaxBit / 8] = {};
};

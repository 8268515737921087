/*
 * Keeps one bit per id in a zeroed byte array, along with the count of taken ids and the last
 * position handed out. Alloc scans circularly from just past that position, and every hit goes
 * through Take, which sets the bit and updates both fields. Free clears the bit and lowers the
 * count, and Verify recounts the bits to check that the two agree.
 */
#include "Lib/util/CApiBitmap.h"

#include <bit>
#include <cstddef>
#include <new>

#include "Lib/util/ApiCommon.h"

namespace {

// The cap keeps nBits + 7, and the byte count times 8, inside int.
constexpr int kMaxBits = 1 << 30;

// The lowest clear bit of a byte that has one.
int FirstClear(std::uint8_t nByte)
{
    // The trailing ones counted from bit 0 give the index of the lowest clear bit: 0b00000111
    // gives 3.
    return std::countr_one(nByte);
}

}  // namespace

bool CApiBitmap::Init(int nBits)
{
    if (!API_ASSERT(m_pData == NULL) || !API_ASSERT(0 < nBits && nBits <= kMaxBits)) {
        return false;
    }
    const int nBytes = (nBits + 7) / 8;
    m_pData.reset(new (std::nothrow) std::uint8_t[static_cast<size_t>(nBytes)]());
    if (!API_ASSERT(m_pData != nullptr)) {
        return false;
    }
    m_nBuffSize = nBytes;
    return true;
}

int CApiBitmap::Alloc()
{
    const int nBits = m_nBuffSize * 8;
    if (nBits > 0) {
        // After the last id the search starts again at 0.
        const int nStart = m_nLastPos + 1 < nBits ? m_nLastPos + 1 : 0;
        const int nStartByte = nStart / 8;
        for (int nBit = nStart % 8; nBit < 8; ++nBit) {
            if ((m_pData[nStartByte] & (1u << nBit)) == 0) {
                return Take(nStartByte * 8 + nBit);
            }
        }
        for (int nByte = nStartByte + 1; nByte < m_nBuffSize; ++nByte) {
            if (m_pData[nByte] != 0xFF) {
                return Take(nByte * 8 + FirstClear(m_pData[nByte]));
            }
        }
        // This last pass reads the start byte again, to cover the bits below nStart. Example: with
        // 16 ids and id 3 taken last, the scan starts at bit 4; if bits 4 to 15 are all set, this
        // pass finds one of bits 0 to 3.
        for (int nByte = 0; nByte <= nStartByte; ++nByte) {
            if (m_pData[nByte] != 0xFF) {
                return Take(nByte * 8 + FirstClear(m_pData[nByte]));
            }
        }
    }
    g_ApiAssert(__FILE__, __LINE__, "FALSE");
    return -1;
}

bool CApiBitmap::Free(int nIndex)
{
    if (!API_ASSERT((0 <= nIndex ) && ( nIndex < (m_nBuffSize * 8 ) )) || !API_ASSERT(IsSet(nIndex))) {
        return false;
    }
    m_pData[nIndex / 8] = static_cast<std::uint8_t>(m_pData[nIndex / 8] & ~(1u << (nIndex % 8)));
    --m_nTotalCount;
    return true;
}

bool CApiBitmap::IsSet(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_nBuffSize * 8) {
        return false;
    }
    return (m_pData[nIndex / 8] >> (nIndex % 8)) & 1u;
}

bool CApiBitmap::Verify() const
{
    int nRet = 0;
    for (int nByte = 0; nByte < m_nBuffSize; ++nByte) {
        nRet += std::popcount(m_pData[nByte]);
    }
    return API_ASSERT(m_nTotalCount == nRet);
}

int CApiBitmap::Take(int nIndex)
{
    m_pData[nIndex / 8] = static_cast<std::uint8_t>(m_pData[nIndex / 8] | (1u << (nIndex % 8)));
    m_nLastPos = nIndex;
    ++m_nTotalCount;
    return nIndex;
}

#pragma once

#include <cstdint>
#include <memory>

// Hands out small integer ids, one bit each. The search for a free id starts after the one handed out last, so a
// freed id is not reused at once.
class CApiBitmap {
public:
    CApiBitmap() = default;
    CApiBitmap(const CApiBitmap&) = delete;
    CApiBitmap& operator=(const CApiBitmap&) = delete;

    // Allowed once; nBits is rounded up to whole bytes and may not pass 2^30.
    bool Init(int nBits);
    // A free id, now taken, or -1 (reported) when every id is taken.
    int Alloc();
    bool Free(int nIndex);
    // False outside the ids.
    bool IsSet(int nIndex) const;
    // Whether the count of taken ids matches the bits.
    bool Verify() const;

    int GetCount() const { return m_nTotalCount; }
    int GetBitCount() const { return m_nBuffSize * 8; }

private:
    int Take(int nIndex);

    std::unique_ptr<std::uint8_t[]> m_pData;
    int m_nBuffSize = 0;
    int m_nTotalCount = 0;
    int m_nLastPos = -1;
};

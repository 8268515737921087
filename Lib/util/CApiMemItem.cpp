/*
 * Manages one malloc'd byte buffer with a used size and a capacity of 256 or a power-of-two
 * multiple of it. Alloc, Append and the zip calls grow the buffer through CapacityFor and
 * Reallocate. RemoveHead drops bytes from the front and moves them to a smaller buffer once a
 * large one is mostly empty. Clear frees the buffer and zeroes both sizes; Zip and UnZip call it
 * first, so a failure leaves the item empty. Attach moves another item's buffer in without copying
 * it.
 */
#include "Lib/util/CApiMemItem.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Lib/util/ApiCommon.h"
#include "Lib/util/ApiZip.h"

namespace {

constexpr int kFirstCapacity = 256;
constexpr int kShrinkFromCapacity = 1024;

bool Overlaps(const std::uint8_t* a, std::size_t aSize, const void* b, std::size_t bSize)
{
    const auto* p = static_cast<const std::uint8_t*>(b);
    // Two half-open ranges intersect when each starts before the other ends; an empty range
    // overlaps nothing.
    return aSize > 0 && bSize > 0 && p < a + aSize && a < p + bSize;
}

}  // namespace

CApiMemItem::~CApiMemItem()
{
    Clear();
}

int CApiMemItem::CapacityFor(int nSize)
{
    if (nSize < 0) {
        return -1;
    }
    int capacity = kFirstCapacity;
    // Doubles from 256 until nSize fits: 300 gives 512 and 0 gives 256. It returns -1 when
    // doubling would pass INT_MAX.
    while (capacity < nSize) {
        if (capacity > INT_MAX / 2) {
            return -1;
        }
        capacity *= 2;
    }
    return capacity;
}

void CApiMemItem::Clear()
{
    std::free(m_pData);
    m_pData = nullptr;
    m_nAllocSize = 0;
    m_nCurSize = 0;
}

// Moves the first nKeep bytes into a new buffer of the capacity given.
bool CApiMemItem::Reallocate(int nCapacity, int nKeep)
{
    // nKeep must not exceed nCapacity. The callers pass a capacity from CapacityFor, which is at
    // least the size they keep.
    auto* data = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(nCapacity)));
    if (!API_ASSERT(data != nullptr)) {
        return false;
    }
    if (nKeep > 0) {
        std::memcpy(data, m_pData, static_cast<std::size_t>(nKeep));
    }
    std::free(m_pData);
    m_pData = data;
    m_nAllocSize = nCapacity;
    m_nCurSize = nKeep;
    return true;
}

int CApiMemItem::Alloc(int nSize)
{
    Clear();
    if (!API_ASSERT(nSize >= 0)) {
        return 0;
    }
    if (nSize == 0) {
        return 1;
    }
    const int capacity = CapacityFor(nSize);
    if (!API_ASSERT(capacity > 0) || !Reallocate(capacity, 0)) {
        return 0;
    }
    // The bytes are left as malloc returned them, for the caller to fill.
    m_nCurSize = nSize;
    return 1;
}

int CApiMemItem::Append(const void* pData, int nSize)
{
    if (!API_ASSERT(m_nCurSize >= 0) || !API_ASSERT(nSize >= 0)) {
        return 0;
    }
    if (nSize == 0) {
        return 1;
    }
    if (!API_ASSERT(pData != nullptr) || !API_ASSERT(nSize <= INT_MAX - m_nCurSize)) {
        return 0;
    }
    const int needed = m_nCurSize + nSize;
    if (needed <= m_nAllocSize) {
        if (!API_ASSERT_TEXT(!Overlaps(m_pData + m_nCurSize, static_cast<std::size_t>(nSize), pData, static_cast<std::size_t>(nSize)),
                             "g_ApiCanMemCopy( m_pData + m_nCurSize, pData, nSize )")) {
            return 0;
        }
        std::memcpy(m_pData + m_nCurSize, pData, static_cast<std::size_t>(nSize));
        m_nCurSize = needed;
        return 1;
    }
    // Reallocate frees the old buffer before the new bytes are copied, so a source inside the
    // current data is refused here.
    if (!API_ASSERT(!Overlaps(m_pData, static_cast<std::size_t>(m_nCurSize), pData, static_cast<std::size_t>(nSize)))) {
        return 0;
    }
    const int capacity = CapacityFor(needed);
    if (!API_ASSERT(capacity > 0) || !Reallocate(capacity, m_nCurSize)) {
        return 0;
    }
    std::memcpy(m_pData + m_nCurSize, pData, static_cast<std::size_t>(nSize));
    m_nCurSize = needed;
    return 1;
}

int CApiMemItem::RemoveHead(int nSize)
{
    if (!API_ASSERT_TEXT((m_nCurSize >= nSize) && (nSize >= 0), "(m_nCurSize >= nSize) && (nSize >= 0 )")) {
        return 0;
    }
    if (nSize == m_nCurSize) {
        Clear();
        return 1;
    }
    if (nSize == 0) {
        return 1;
    }
    const int remaining = m_nCurSize - nSize;
    // Shrinks only buffers of 1024 bytes or more that would be under a quarter full: a 4096-byte
    // buffer keeping 500 bytes moves to a 512-byte one. Otherwise the remaining bytes slide down
    // in place.
    if (m_nAllocSize >= kShrinkFromCapacity && remaining < m_nAllocSize / 4) {
        const int capacity = CapacityFor(remaining);
        auto* data = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(capacity)));
        if (!API_ASSERT(data != nullptr)) {
            return 0;
        }
        std::memcpy(data, m_pData + nSize, static_cast<std::size_t>(remaining));
        std::free(m_pData);
        m_pData = data;
        m_nAllocSize = capacity;
    } else {
        std::memmove(m_pData, m_pData + nSize, static_cast<std::size_t>(remaining));
    }
    m_nCurSize = remaining;
    return 1;
}

int CApiMemItem::SetSize(int nSize)
{
    if (!API_ASSERT(nSize <= m_nCurSize) || !API_ASSERT(nSize >= 0)) {
        return 0;
    }
    // Only shortens the data; the capacity and the bytes beyond the new size stay as they were.
    m_nCurSize = nSize;
    return 1;
}

int CApiMemItem::Attach(CApiMemItem& clsOther)
{
    if (!API_ASSERT(this != &clsOther)) {
        return 0;
    }
    Clear();
    m_pData = clsOther.m_pData;
    m_nAllocSize = clsOther.m_nAllocSize;
    m_nCurSize = clsOther.m_nCurSize;
    clsOther.m_pData = nullptr;
    clsOther.m_nAllocSize = 0;
    clsOther.m_nCurSize = 0;
    return 1;
}

int CApiMemItem::Zip(const void* pData, int nSize)
{
    Clear();
    std::vector<std::uint8_t> packed;
    if (nSize < 0 || !ApiZip::Deflate(static_cast<const std::uint8_t*>(pData), static_cast<std::uint64_t>(nSize), packed) ||
        packed.size() > static_cast<std::size_t>(INT_MAX)) {
        return 0;
    }
    return Append(packed.data(), static_cast<int>(packed.size()));
}

int CApiMemItem::UnZip(const void* pData, int nSize)
{
    Clear();
    std::vector<std::uint8_t> plain;
    // The limit is 256 times the compressed length, capped at INT_MAX so the result fits the int
    // sizes: 1000 bytes may inflate to 256000. Inflate lowers it further to the process-wide cap.
    const std::uint64_t limit = ApiZip::InflateLimit(static_cast<std::uint64_t>(nSize > 0 ? nSize : 0), INT_MAX);
    if (nSize <= 0 || !ApiZip::Inflate(static_cast<const std::uint8_t*>(pData), static_cast<std::uint64_t>(nSize), limit, plain)) {
        return 0;
    }
    // A stream that inflates to nothing leaves the item empty and still succeeds.
    if (plain.empty()) {
        return 1;
    }
    return Append(plain.data(), static_cast<int>(plain.size()));
}

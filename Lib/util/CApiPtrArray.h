#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "Lib/util/ApiCommon.h"

// An array of pointers it does not own. A full array grows to the smallest of 16, 32, 64, ... that is at least
// four times its capacity, so capacities run 16, 64, 256, 1024, ...; a capacity beyond 2^30 is refused.
template <typename T>
class CApiPtrArray {
public:
    CApiPtrArray() = default;
    CApiPtrArray(const CApiPtrArray&) = delete;
    CApiPtrArray& operator=(const CApiPtrArray&) = delete;

    int GetSize() const { return m_nSize; }
    int GetAllocSize() const { return m_nAllocSize; }

    T* GetAt(int nIndex) const
    {
        if (!API_ASSERT(0 <= nIndex && nIndex < m_nSize)) {
            return nullptr;
        }
        return m_ppData[nIndex];
    }
    T* operator[](int nIndex) const { return GetAt(nIndex); }

    // The new element's index, or -1 when the array cannot grow.
    int Add(T* pItem)
    {
        if (m_nSize == m_nAllocSize && !Grow()) {
            return -1;
        }
        m_ppData[m_nSize] = pItem;
        return m_nSize++;
    }

    bool SetAt(int nIndex, T* pItem)
    {
        if (!API_ASSERT(0 <= nIndex && nIndex < m_nSize)) {
            return false;
        }
        m_ppData[nIndex] = pItem;
        return true;
    }

    // Moves the elements above the index down by one.
    bool RemoveAt(int nIndex)
    {
        if (!API_ASSERT(0 <= nIndex && nIndex < m_nSize)) {
            return false;
        }
        std::copy(m_ppData.get() + nIndex + 1, m_ppData.get() + m_nSize, m_ppData.get() + nIndex);
        m_ppData[--m_nSize] = nullptr;
        return true;
    }

    // Forgets the elements without deleting them and gives the block back.
    void RemoveAll()
    {
        m_ppData.reset();
        m_nAllocSize = 0;
        m_nSize = 0;
    }

    int Find(const T* pItem) const
    {
        for (int nIndex = 0; nIndex < m_nSize; ++nIndex) {
            if (m_ppData[nIndex] == pItem) {
                return nIndex;
            }
        }
        return -1;
    }

    // The capacity that follows nAllocSize, or -1 when it would pass 2^30.
    static int GrowCapacity(int nAllocSize)
    {
        constexpr std::int64_t nFirst = 16;
        constexpr std::int64_t nLimit = std::int64_t{1} << 30;
        const std::int64_t nNeed = std::max(nFirst, std::int64_t{nAllocSize} * 4);
        std::int64_t nCapacity = nFirst;
        while (nCapacity < nNeed) {
            nCapacity *= 2;
        }
        return nCapacity <= nLimit ? static_cast<int>(nCapacity) : -1;
    }

private:
    bool Grow()
    {
        const int nCapacity = GrowCapacity(m_nAllocSize);
        if (!API_ASSERT(nCapacity > 0)) {
            return false;
        }
        std::unique_ptr<T*[]> ppData(new (std::nothrow) T*[static_cast<size_t>(nCapacity)]());
        if (!API_ASSERT(ppData != nullptr)) {
            return false;
        }
        std::copy(m_ppData.get(), m_ppData.get() + m_nSize, ppData.get());
        m_ppData = std::move(ppData);
        m_nAllocSize = nCapacity;
        return true;
    }

    std::int32_t m_nAllocSize = 0;
    std::int32_t m_nSize = 0;
    std::unique_ptr<T*[]> m_ppData;
};

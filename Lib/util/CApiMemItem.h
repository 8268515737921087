#pragma once

#include <cstdint>

// A growable byte buffer owned by value. Capacity follows 256, 512, 1024, ...; the buffer shrinks when what is
// left after RemoveHead is less than a quarter of a capacity of 1024 or more. Results are 1 or 0.
class CApiMemItem {
public:
    CApiMemItem() = default;
    ~CApiMemItem();
    CApiMemItem(const CApiMemItem&) = delete;
    CApiMemItem& operator=(const CApiMemItem&) = delete;

    void Clear();
    // Drops the contents and makes room for n bytes, which become the contents (undefined bytes).
    int Alloc(int nSize);
    int Append(const void* pData, int nSize);
    int RemoveHead(int nSize);
    int SetSize(int nSize);
    // Takes the other's buffer; the other becomes empty.
    int Attach(CApiMemItem& clsOther);

    int GetSize() const { return m_nCurSize; }
    int GetAllocSize() const { return m_nAllocSize; }
    std::uint8_t* GetData() { return m_pData; }
    const std::uint8_t* GetData() const { return m_pData; }

    // Replaces the contents with the zlib stream of the bytes given.
    int Zip(const void* pData, int nSize);
    // Replaces the contents with the inflated bytes: at most 256 times the input and never more than the
    // process-wide cap; anything larger, or a broken stream, leaves the item empty and answers 0.
    int UnZip(const void* pData, int nSize);

    // The capacity for n bytes, or -1 when no capacity of the series can hold them.
    static int CapacityFor(int nSize);

private:
    bool Reallocate(int nCapacity, int nKeep);

    std::int32_t m_nAllocSize = 0;
    std::int32_t m_nCurSize = 0;
    std::uint8_t* m_pData = nullptr;
};

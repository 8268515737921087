#pragma once

#include <climits>
#include <concepts>
#include <cstdint>
#include <memory>
#include <new>

#include "Lib/util/ApiCommon.h"
#include "Lib/util/CApiAliveBits.h"
#include "Lib/util/CApiPtrArray.h"
#include "Lib/util/CApiStack.h"

// What the pool asks of its objects. A public int m_nClassIndex, by convention the first field, which the pool
// sets to block number × block slots + slot on every hand-out, so that an index sent over the wire finds the
// object again (GetnTh). A Reset() that returns the object to its fresh state; the pool calls it on hand-out and
// on release, since objects are built once with their block and reused from then on.
template <typename T>
concept ApiIndexPoolItem = std::default_initializable<T> && requires(T& item) {
    { item.m_nClassIndex } -> std::same_as<int&>;
    item.Reset();
};

// Hands out objects of one type from blocks of nBlockSlots slots. Block 0 lives as long as the pool; any other
// block is destroyed as soon as all its slots are free, and its number is never given to another block, so a
// stale class index can never reach a new object. Not thread-safe: the owner locks.
template <ApiIndexPoolItem T, int nBlockSlots = 256>
class CApiIndexPool {
    static_assert(0 < nBlockSlots && nBlockSlots <= 65536 && nBlockSlots % 8 == 0,
                  "slot numbers fit the 16-bit free stack and the alive bits fill whole bytes");

public:
    CApiIndexPool() = default;
    ~CApiIndexPool()
    {
        for (int nBlockNo = 0; nBlockNo < m_clsBlocks.GetSize(); ++nBlockNo) {
            delete m_clsBlocks.GetAt(nBlockNo);
        }
    }
    CApiIndexPool(const CApiIndexPool&) = delete;
    CApiIndexPool& operator=(const CApiIndexPool&) = delete;

    // A reset object with its class index set, or nullptr when no block can be made.
    T* Alloc()
    {
        for (int nBlockNo = m_nHint; nBlockNo < m_clsBlocks.GetSize(); ++nBlockNo) {
            SBlock* pBlock = m_clsBlocks.GetAt(nBlockNo);
            if (pBlock != nullptr && !pBlock->clsFree.IsEmpty()) {
                return Take(*pBlock);
            }
        }
        // The array never loses an entry, so its size counts every block ever made and is the next number.
        const int nBlockNo = m_clsBlocks.GetSize();
        if (!API_ASSERT(nBlockNo <= (INT_MAX - (nBlockSlots - 1)) / nBlockSlots)) {
            return nullptr;
        }
        std::unique_ptr<SBlock> pBlock(new (std::nothrow) SBlock);
        if (!API_ASSERT(pBlock != nullptr)) {
            return nullptr;
        }
        pBlock->nBlockNo = nBlockNo;
        for (int nSlot = nBlockSlots - 1; nSlot >= 0; --nSlot) {
            pBlock->clsFree.Push(static_cast<std::uint16_t>(nSlot));
        }
        if (m_clsBlocks.Add(pBlock.get()) < 0) {
            return nullptr;
        }
        return Take(*pBlock.release());
    }

    // Gives an object back; false, with nothing changed, for a pointer the pool did not hand out or one
    // already released.
    bool Release(T* p)
    {
        int nSlot = 0;
        SBlock* pBlock = FindBlock(p, nSlot);
        if (!API_ASSERT_TEXT(pBlock != nullptr, "IsValidPtr(p )")) {
            return false;
        }
        if (!API_ASSERT(p->m_nClassIndex == pBlock->nBlockNo * nBlockSlots + nSlot) ||
            !API_ASSERT_TEXT(pBlock->clsAlive.Get(nSlot), "this->GetAlive(nOffset)")) {
            return false;
        }
        p->Reset();
        pBlock->clsFree.Push(static_cast<std::uint16_t>(nSlot));
        pBlock->clsAlive.Set(nSlot, false);
        if (pBlock->nBlockNo < m_nHint) {
            m_nHint = pBlock->nBlockNo;
        }
        --m_nCount;
        if (pBlock->nBlockNo != 0 && pBlock->clsFree.GetCount() == nBlockSlots) {
            m_clsBlocks.SetAt(pBlock->nBlockNo, nullptr);
            delete pBlock;
        }
        return true;
    }

    // The handed-out object with this class index, or nullptr.
    T* GetnTh(int nClassIndex) const
    {
        if (nClassIndex < 0) {
            return nullptr;
        }
        const int nBlockNo = nClassIndex / nBlockSlots;
        const int nSlot = nClassIndex % nBlockSlots;
        if (nBlockNo >= m_clsBlocks.GetSize()) {
            return nullptr;
        }
        SBlock* pBlock = m_clsBlocks.GetAt(nBlockNo);
        if (pBlock == nullptr || !pBlock->clsAlive.Get(nSlot)) {
            return nullptr;
        }
        return &pBlock->aItems[nSlot];
    }

    // Whether p is a handed-out object. Safe for any pointer, a stale or foreign one included: p is read only
    // once it is known to lie in a live block.
    bool IsLive(const T* p) const
    {
        int nSlot = 0;
        const SBlock* pBlock = FindBlock(p, nSlot);
        return pBlock != nullptr && p->m_nClassIndex == pBlock->nBlockNo * nBlockSlots + nSlot &&
               pBlock->clsAlive.Get(nSlot);
    }

    // Whether p is the address of an object slot in one of the live blocks; p is not read.
    bool IsValidPtr(const T* p) const
    {
        int nSlot = 0;
        return FindBlock(p, nSlot) != nullptr;
    }

    int GetCount() const { return m_nCount; }
    // Blocks ever made, destroyed ones included.
    int GetBlockCount() const { return m_clsBlocks.GetSize(); }
    bool IsBlockLive(int nBlockNo) const
    {
        return 0 <= nBlockNo && nBlockNo < m_clsBlocks.GetSize() && m_clsBlocks.GetAt(nBlockNo) != nullptr;
    }

private:
    struct SBlock {
        CApiStack<nBlockSlots> clsFree;
        CApiAliveBits<nBlockSlots> clsAlive;
        int nBlockNo = 0;
        T aItems[nBlockSlots];
    };

    T* Take(SBlock& block)
    {
        std::uint16_t nSlot = 0;
        if (!block.clsFree.Pop(nSlot) || !API_ASSERT_TEXT(!block.clsAlive.Get(nSlot), "!GetAlive( nRet )")) {
            return nullptr;
        }
        block.clsAlive.Set(nSlot, true);
        T& item = block.aItems[nSlot];
        item.Reset();
        item.m_nClassIndex = block.nBlockNo * nBlockSlots + nSlot;
        ++m_nCount;
        m_nHint = block.nBlockNo;
        return &item;
    }

    // Compares addresses as integers: a pointer from outside the pool may not be compared with < in C++.
    SBlock* FindBlock(const T* p, int& nSlot) const
    {
        const auto nAddress = reinterpret_cast<std::uintptr_t>(p);
        for (int nBlockNo = 0; nBlockNo < m_clsBlocks.GetSize(); ++nBlockNo) {
            SBlock* pBlock = m_clsBlocks.GetAt(nBlockNo);
            if (pBlock == nullptr) {
                continue;
            }
            const auto nFirst = reinterpret_cast<std::uintptr_t>(&pBlock->aItems[0]);
            if (nAddress < nFirst || nAddress - nFirst >= sizeof pBlock->aItems ||
                (nAddress - nFirst) % sizeof(T) != 0) {
                continue;
            }
            nSlot = static_cast<int>((nAddress - nFirst) / sizeof(T));
            return pBlock;
        }
        return nullptr;
    }

    CApiPtrArray<SBlock> m_clsBlocks;
    int m_nCount = 0;
    // The lowest block number that may have a free slot.
    int m_nHint = 0;
};

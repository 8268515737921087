#pragma once

#include <cstdint>
#include <mutex>

class CApiBaseMessItem;

// The part of a message item pool that does not depend on the item type: giving items back and counting those
// alive. Items are made on demand and deleted when they come back; the count shows what is out. Every call is
// safe from any thread, since an item is released on the thread it was posted to.
class CApiItemPool {
public:
    CApiItemPool() = default;
    // Items still out when the pool goes would come back to nothing: they must all be released first.
    virtual ~CApiItemPool() = default;
    CApiItemPool(const CApiItemPool&) = delete;
    CApiItemPool& operator=(const CApiItemPool&) = delete;

    // Slot 2: deletes an item of this pool.
    void Free(CApiBaseMessItem* pItem);
    // Slot 4: items handed out and not yet given back.
    int Count() const;

protected:
    // Counts a new item as out and makes this pool its home; nullptr passes through.
    void Adopt(CApiBaseMessItem* pItem);

private:
    mutable std::mutex m_mtx;
    int m_nCount = 0;
};

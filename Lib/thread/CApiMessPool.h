#pragma once

#include <new>

#include "Lib/thread/CApiBaseMessItem.h"
#include "Lib/thread/CApiItemPool.h"
#include "Lib/util/ApiCommon.h"

// The pool of one message item type.
template <typename T>
class CApiMessPool : public CApiItemPool {
public:
    // Slot 0: a fresh item of this pool, or nullptr when none can be made.
    CApiItemPtr<T> Alloc()
    {
        CApiItemPtr<T> pItem(new (std::nothrow) T);
        Adopt(pItem.get());
        return pItem;
    }

    // Slot 1: fills the array with fresh items that the caller owns from then on (and gives back with FreeMany);
    // false, with nothing handed out, when they cannot all be made.
    bool AllocMany(T** ppPool, int nCount)
    {
        if (!API_ASSERT(ppPool != NULL) || !API_ASSERT(nCount >= 0)) {
            return false;
        }
        for (int nIndex = 0; nIndex < nCount; ++nIndex) {
            CApiItemPtr<T> pItem = Alloc();
            if (pItem == nullptr) {
                FreeMany(ppPool, nIndex);
                return false;
            }
            ppPool[nIndex] = pItem.release();
        }
        return true;
    }

    // Slot 3: gives back items of this pool; a null array only with a count of 0.
    void FreeMany(T* const* ppPool, int nCount)
    {
        if (ppPool == nullptr) {
            API_ASSERT(nCount == 0);
            return;
        }
        for (int nIndex = 0; nIndex < nCount; ++nIndex) {
            Free(ppPool[nIndex]);
        }
    }
};

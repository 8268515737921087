/*
 * Counts the items that pools have handed out and deletes them as they come back; the count is
 * kept under a mutex.
 */
#include "Lib/thread/CApiItemPool.h"

#include "Lib/thread/CApiBaseMessItem.h"
#include "Lib/util/ApiCommon.h"

void CApiItemPool::Free(CApiBaseMessItem* pItem)
{
    // Refuses, and reports, a null item or an item adopted by another pool, so neither count is
    // changed wrongly.
    if (!API_ASSERT(pItem != NULL) || !API_ASSERT(pItem->m_pPool == this)) {
        return;
    }
    {
        std::lock_guard lock(m_mtx);
        --m_nCount;
    }
    // The delete happens after the lock is let go, so the item's destructor never runs while the
    // mutex is held.
    delete pItem;
}

int CApiItemPool::Count() const
{
    std::lock_guard lock(m_mtx);
    return m_nCount;
}

void CApiItemPool::Adopt(CApiBaseMessItem* pItem)
{
    if (pItem == nullptr) {
        return;
    }
    // Marks the item's home before counting it, so its Release comes back here.
    pItem->m_pPool = this;
    std::lock_guard lock(m_mtx);
    ++m_nCount;
}

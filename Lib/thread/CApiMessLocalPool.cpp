/*
 * Hands proxy commands out of a private stack, refilled a whole batch at a time from the shared
 * pool. Undrawn items go back to the shared pool when the local pool goes.
 */
#include "Lib/thread/CApiMessLocalPool.h"

#include "Lib/util/ApiCommon.h"

CApiMessLocalPool::CApiMessLocalPool(CApiMessPool<CApiProxyMessItem>& clsShared, int nOneTimeAllocCount)
    : m_clsShared(clsShared), m_nOneTimeAllocCount(API_ASSERT(nOneTimeAllocCount > 0) ? nOneTimeAllocCount : 1)
{
}

CApiMessLocalPool::~CApiMessLocalPool()
{
    // Only the items still on the stack are returned here; items already handed out come back to
    // the shared pool through their own Release.
    m_clsShared.FreeMany(m_vecStack.data(), static_cast<int>(m_vecStack.size()));
}

CApiItemPtr<CApiProxyMessItem> CApiMessLocalPool::Alloc()
{
    if (m_vecStack.empty()) {
        m_vecStack.resize(static_cast<size_t>(m_nOneTimeAllocCount));
        // AllocMany has already freed any part of the batch it made when it fails, so clearing the
        // stack leaves nothing counted twice.
        if (!m_clsShared.AllocMany(m_vecStack.data(), m_nOneTimeAllocCount)) {
            m_vecStack.clear();
            return nullptr;
        }
    }
    // Items are taken from the back, so a refill of 128 serves 128 calls before the shared pool is
    // touched again.
    CApiItemPtr<CApiProxyMessItem> pItem(m_vecStack.back());
    m_vecStack.pop_back();
    return pItem;
}

CApiItemPtr<CApiProxyMessItem> CApiMessLocalPool::AllocCommand(std::int32_t nCommand, const CApiMessAddr& clsDest,
                                                               const CApiMessAddr& clsSource)
{
    CApiItemPtr<CApiProxyMessItem> pCmd = Alloc();
    if (!API_ASSERT(pCmd != NULL)) {
        return nullptr;
    }
    pCmd->m_nCommand = nCommand;
    pCmd->m_clsDest = clsDest;
    pCmd->m_clsSource = clsSource;
    return pCmd;
}

/*
 * Returns a stub item to the closed, empty state it has when the pool first hands it out, so a
 * reused slot starts with no connection, no proxy id and no buffered packets.
 */
#include "Lib/thread/CApiThrStubItem.h"

void CApiThrStubItem::Reset()
{
    m_nSockState = enClosed;
    m_hConn = nullptr;
    m_clsProxyItem = CApiThrItemId();
    m_nUniqueID = 0;
    m_bClosedByProxy = false;
    m_clsPending.Init();
    m_nPendCount = 0;
}

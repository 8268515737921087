/*
 * Resets a proxy item for reuse, keeps its peer address within the fixed field, and queues sends
 * until the connection is ready.
 */
#include "Lib/thread/CApiThrProxyItem.h"

#include <cstring>

void CApiThrProxyItem::Reset()
{
    m_nSockState = enStateClose;
    m_pLinkObj = nullptr;
    m_nStubID = -1;
    m_clsStubItem = CApiThrItemId();
    m_nUniqueID = 0;
    m_clsPending.Init();
    m_nPendCount = 0;
    m_bShutdownPending = false;
    m_bCloseDeferred = false;
    m_uCloseTick = 0;
    m_szPeerIP[0] = '\0';
}

void CApiThrProxyItem::SetPeerIP(const char* pIp)
{
    const size_t nLength = pIp != nullptr ? std::strlen(pIp) : 0;
    // An address of 24 characters or more leaves the field empty; a 15-character dotted address
    // fits together with its terminator.
    if (nLength >= sizeof m_szPeerIP) {
        m_szPeerIP[0] = '\0';
        return;
    }
    std::memcpy(m_szPeerIP, pIp != nullptr ? pIp : "", nLength + 1);
}

void CApiThrProxyItem::QueueSend(bool bQueueOnly, const void* pPacket, int nSize)
{
    m_clsPending.WriteInt(bQueueOnly ? 1 : 0).WriteInt(nSize).WriteRaw(pPacket, nSize);
    ++m_nPendCount;
}

/*
 * Gathers the packets a stub's socket manager reports so that a burst on one connection reaches
 * the outer sink as one enBatchType packet. Socket calls go straight to the inner socket manager,
 * and its events come back through the sink methods here. OnSinkPacket opens a batch and, through
 * ScheduleFlush, asks the plexer for a thread-local message. That message returns in OnSinkMessage
 * after the current event, and Flush then hands the batch on. Every other event, and any packet
 * that would break the batch, flushes first, so the outer side sees events in the order they came.
 */
#include "Lib/thread/CApiProxyManager.h"

#include "Lib/common/CApiSockHead.h"
#include "Lib/socket/CApiBaseMplexer.h"
#include "Lib/thread/CApiThrLocalMessItem.h"
#include "Lib/util/ApiCommon.h"

namespace {

// The head of a batch: the packet header and the count.
constexpr int kBatchHead = CApiSockHead::enHeadSize + 4;

}  // namespace

CApiProxyManager::CApiProxyManager(CApiTcpEventSink& clsOuter, CApiSettingRegistry* pRegistry)
    : m_clsOuter(clsOuter), m_clsSockMgr(GetRelay(), pRegistry)
{
}

void CApiProxyManager::SetCtrlID(int nCtrlId)
{
    // Kept here as well because Flush reports under this id and ScheduleFlush addresses its
    // message with it.
    m_nCtrlID = nCtrlId;
    m_clsSockMgr.SetCtrlID(nCtrlId);
}

bool CApiProxyManager::Attach(int nCtrlId, CApiBaseMplexer* pPlexer, int nSettingId, const CApiTcpSetting* pSetting)
{
    if (!m_clsSockMgr.Attach(nCtrlId, pPlexer, nSettingId, pSetting)) {
        return false;
    }
    // The plexer is recorded only on success; until then ScheduleFlush fails and each packet goes
    // on by itself.
    m_nCtrlID = nCtrlId;
    m_pPlexer = pPlexer;
    return true;
}

bool CApiProxyManager::GetPeerName(void* hConn, CApiString& strIp)
{
    return m_clsSockMgr.GetPeerName(hConn, strIp);
}

void* CApiProxyManager::AttachConnected(void* pLinkObj, int hSocket, const CApiLinkParam& clsParam)
{
    return m_clsSockMgr.AttachConnected(pLinkObj, hSocket, clsParam);
}

void* CApiProxyManager::Connect(void* pLinkObj, const char* pIp, int nPort, const CApiLinkParam& clsParam)
{
    return m_clsSockMgr.Connect(pLinkObj, pIp, nPort, clsParam);
}

int CApiProxyManager::CloseSock(void* hConn)
{
    return m_clsSockMgr.CloseSock(hConn);
}

int CApiProxyManager::Shutdown(void* hConn)
{
    return m_clsSockMgr.Shutdown(hConn);
}

bool CApiProxyManager::SendOne(void* hConn, const void* pPacket, int nSize, bool bQueueOnly)
{
    return m_clsSockMgr.SendOne(hConn, pPacket, nSize, bQueueOnly);
}

int CApiProxyManager::SendMany(void* const* phConn, int nCount, const void* pPacket, int nSize, bool bQueueOnly)
{
    return m_clsSockMgr.SendMany(phConn, nCount, pPacket, nSize, bQueueOnly);
}

int CApiProxyManager::GetPlexerKind() const
{
    return m_clsSockMgr.GetPlexerKind();
}

int CApiProxyManager::OnSinkTimer(int nCtrlId, int nTimerId)
{
    return m_clsOuter.OnSinkTimer(nCtrlId, nTimerId);
}

void CApiProxyManager::OnSinkCheck(int nCtrlId)
{
    m_clsOuter.OnSinkCheck(nCtrlId);
}

void CApiProxyManager::OnSinkClosed(int nCtrlId)
{
    // Gathered packets go on before the close; with no plexer afterwards, later packets are handed
    // on one by one.
    Flush();
    m_pPlexer = nullptr;
    m_pFlushItem = nullptr;
    m_clsOuter.OnSinkClosed(nCtrlId);
}

void CApiProxyManager::OnSinkMessage(int nCtrlId, CApiPlexerItem* pItem)
{
    // Only the message this manager scheduled counts as a flush, and it is cleared first so that
    // the next packet schedules a fresh one.
    if (pItem != nullptr && pItem == m_pFlushItem) {
        m_pFlushItem = nullptr;
        Flush();
        return;
    }
    m_clsOuter.OnSinkMessage(nCtrlId, pItem);
}

bool CApiProxyManager::OnSinkTrace(int nCtrlId, char* pBuffer, int nSize)
{
    return m_clsOuter.OnSinkTrace(nCtrlId, pBuffer, nSize);
}

void* CApiProxyManager::OnSinkAccept(int nCtrlId, void* hConn, const char* pPeerIp)
{
    // Flushed first so that packets received before the accept reach the outer side ahead of it.
    Flush();
    return m_clsOuter.OnSinkAccept(nCtrlId, hConn, pPeerIp);
}

void CApiProxyManager::OnSinkPacket(int nCtrlId, void* pLinkObj, const std::uint8_t* pPacket, int nSize,
                                    std::int32_t nBatchCount)
{
    // A batch holds packets of one connection and stays within enMaxBatchSize, head included: an
    // open batch of 200000 bytes meeting a 70000-byte packet goes on first.
    if (m_nBatchCount > 0 && (pLinkObj != m_pBatchLink || m_clsBatch.GetSize() + nSize > enMaxBatchSize)) {
        Flush();
    }
    if (m_nBatchCount == 0) {
        // Without a scheduled flush the packet would wait for no one, so it goes on at once with
        // its own batch count.
        if (!ScheduleFlush()) {
            m_clsOuter.OnSinkPacket(nCtrlId, pLinkObj, pPacket, nSize, nBatchCount);
            return;
        }
        m_pBatchLink = pLinkObj;
        // The layout is room for the packet header, a count that Flush fills in, then each packet
        // as its size followed by its bytes.
        m_clsBatch.ReserveHead(CApiSockHead::enHeadSize);
        m_clsBatch.WriteInt(0);
    }
    m_clsBatch.WriteInt(nSize).WriteRaw(pPacket, nSize);
    ++m_nBatchCount;
}

void CApiProxyManager::OnSinkConnClosed(int nCtrlId, void* pLinkObj)
{
    Flush();
    m_clsOuter.OnSinkConnClosed(nCtrlId, pLinkObj);
}

void CApiProxyManager::OnSinkConnected(int nCtrlId, void* pLinkObj)
{
    Flush();
    m_clsOuter.OnSinkConnected(nCtrlId, pLinkObj);
}

bool CApiProxyManager::ScheduleFlush()
{
    if (m_pFlushItem != nullptr) {
        return true;
    }
    if (m_pPlexer == nullptr) {
        return false;
    }
    CApiItemPtr<CApiThrLocalMessItem> pItem = CApiThrLocalMessItem::Create();
    // To the socket manager, whose message event brings it back here.
    pItem->m_clsDest = CApiMessAddr(static_cast<std::int32_t>(m_pPlexer->GetPlexerID()), m_nCtrlID);
    // The pointer is taken before release empties pItem; while it is set, no second flush message
    // is sent.
    m_pFlushItem = pItem.get();
    if (m_pPlexer->SetThrLocalMess(pItem.release()) != 1) {
        m_pFlushItem = nullptr;
        return false;
    }
    return true;
}

void CApiProxyManager::Flush()
{
    if (m_nBatchCount == 0) {
        return;
    }
    // Taken out first: the outer side may hand this manager new packets while it takes these.
    CApiSerial clsBatch;
    clsBatch.AttachMem(m_clsBatch.Mem());
    m_clsBatch.Init();
    void* pLinkObj = m_pBatchLink;
    const std::int32_t nCount = m_nBatchCount;
    m_pBatchLink = nullptr;
    m_nBatchCount = 0;
    // A lone packet is unwrapped past the header, the count and its size, so a 100-byte packet
    // goes on as those 100 bytes with batch count -1.
    if (nCount == 1) {
        m_clsOuter.OnSinkPacket(m_nCtrlID, pLinkObj, clsBatch.GetData() + kBatchHead + 4,
                                clsBatch.GetSize() - kBatchHead - 4, -1);
        return;
    }
    clsBatch.PutIntAt(CApiSockHead::enHeadSize, nCount);
    // If the header cannot be finished, the gathered packets do not go on.
    if (!CApiSockHead::FinishPacket(clsBatch, enBatchType, -1, false)) {
        return;
    }
    m_clsOuter.OnSinkPacket(m_nCtrlID, pLinkObj, clsBatch.GetData(), clsBatch.GetSize(), nCount);
}

/*
 * Runs the client side of a UDP control whose socket is owned by a stub on another plexer. Client
 * calls (send, attach, open, close) become proxy message items. They are addressed to the first
 * stub the registry listed and posted through the instance. The stub's replies come back through
 * OnMessage. Sync reports fill the per-stub handle list, and datagrams go to the relay. Attach
 * must succeed first: until it has joined a plexer and the registry lists every stub, StubReady
 * fails and each request returns its failure value. Plexer close, timer and check callbacks reach
 * the relay under this control's id.
 */
#include "Lib/thread/CApiUdpThrProxy.h"

#include <unistd.h>

#include <string>

#include "Lib/common/CApiIpPort.h"
#include "Lib/socket/CApiBaseMplexer.h"
#include "Lib/socket/CApiMcastParam.h"
#include "Lib/socket/CApiUdpEventRelay.h"
#include "Lib/thread/CApiBaseInstImple.h"
#include "Lib/thread/CApiProxyMessItem.h"
#include "Lib/util/ApiCommon.h"
#include "Lib/util/ApiTrace.h"
#include "Lib/util/CApiSerial.h"
#include "Lib/util/CApiString.h"

namespace {

// Appends to the caller's string when one is given; otherwise the text goes to the global trace
// buffer.
void TraceText(CApiString* pStr, const std::string& strText)
{
    if (pStr != nullptr) {
        pStr->Append(strText.c_str(), static_cast<int>(strText.size()));
    } else {
        ApiTraceGlobal(strText.c_str());
    }
}

}  // namespace

CApiUdpThrProxy::CApiUdpThrProxy(CApiUdpEventRelay& clsRelay, CApiBaseInstImple& clsInst)
    : m_clsRelay(clsRelay), m_clsInst(clsInst), m_clsMessLocalPool(clsInst.GetProxyMessPool())
{
}

// Leaves the plexer only if Attach joined one and OnClose has not cleared it since.
CApiUdpThrProxy::~CApiUdpThrProxy()
{
    if (m_pPlexer != nullptr) {
        m_pPlexer->UnRegClient(m_nCtrlID);
    }
}

int CApiUdpThrProxy::SendOne(const CApiIpPort& clsAddr, const void* pData, int nSize)
{
    // Refuses a negative size, or null data with a positive size, before any item is allocated.
    if (!API_ASSERT(nSize >= 0 && (pData != NULL || nSize == 0)) || !StubReady()) {
        return -1;
    }
    CApiItemPtr<CApiProxyMessItem> pCmd = NewCommand(CApiProxyMessItem::enCmdUdpSendOne, m_vecStubs.front());
    if (pCmd == nullptr) {
        return -1;
    }
    CApiIpPort clsTo = clsAddr;
    // The stub's OnCmdSendOne reads this layout back in the same order: destination, size, data.
    // The answer is the requested size once the item is posted, not a count of bytes sent.
    pCmd->m_clsPayload.WriteObj(clsTo).WriteInt(nSize).WriteRaw(pData, nSize);
    return Post(std::move(pCmd)) ? nSize : -1;
}

int CApiUdpThrProxy::SendMany(const std::vector<CApiIpPort>& vecAddr, const void* pData, int nSize)
{
    if (vecAddr.empty() || !API_ASSERT(nSize >= 0 && (pData != NULL || nSize == 0)) || !StubReady()) {
        return 0;
    }
    CApiItemPtr<CApiProxyMessItem> pCmd = NewCommand(CApiProxyMessItem::enCmdUdpSendMany, m_vecStubs.front());
    if (pCmd == nullptr) {
        return 0;
    }
    // Layout: address count, each address, size, data. With two addresses and 10 bytes the answer
    // is 2 once posted, whatever the stub later delivers.
    pCmd->m_clsPayload.WriteInt(static_cast<std::int32_t>(vecAddr.size()));
    for (const CApiIpPort& clsAddr : vecAddr) {
        CApiIpPort clsTo = clsAddr;
        pCmd->m_clsPayload.WriteObj(clsTo);
    }
    pCmd->m_clsPayload.WriteInt(nSize).WriteRaw(pData, nSize);
    return Post(std::move(pCmd)) ? static_cast<int>(vecAddr.size()) : 0;
}

bool CApiUdpThrProxy::AttachSocket(int hSocket, CApiSockUni& clsReg)
{
    // Cleared first so that every failure path hands back an empty registration.
    clsReg = CApiSockUni();
    if (!API_ASSERT(m_pPlexer != NULL) || !StubReady()) {
        return false;
    }
    CApiItemPtr<CApiProxyMessItem> pCmd = NewCommand(CApiProxyMessItem::enCmdUdpAttach, m_vecStubs.front());
    // When the command cannot be allocated or cannot take the handle, nothing is posted.
    if (pCmd == nullptr || !pCmd->m_clsSock.Attach(hSocket)) {
        return false;
    }
    // From here on the socket is the stub's, even when its plexer has stopped and the command closes it.
    Post(std::move(pCmd));
    return true;
}

// Goes only by the stubs' last sync reports, so it is false before any report arrives.
bool CApiUdpThrProxy::IsAliveSock() const
{
    for (const SStubHandle& clsHandle : m_clsStubHandleAr) {
        if (clsHandle.m_bAlive) {
            return true;
        }
    }
    return false;
}

bool CApiUdpThrProxy::SetLive(const CApiMcastParam& clsParam)
{
    if (!StubReady()) {
        return false;
    }
    // If no item can be allocated the request is skipped without notice.
    if (CApiItemPtr<CApiProxyMessItem> pCmd = NewCommand(CApiProxyMessItem::enCmdUdpSetLive, m_vecStubs.front())) {
        CApiMcastParam clsLive = clsParam;
        pCmd->m_clsPayload.WriteObj(clsLive);
        Post(std::move(pCmd));
    }
    // The answer describes the socket before the stub acts on this request.
    return IsAliveSock();
}

int CApiUdpThrProxy::SetClose()
{
    // Read before posting, so the answer describes the socket as it was, not after the close the
    // stub has yet to perform.
    const bool bWasAlive = IsAliveSock();
    if (!StubReady()) {
        return 0;
    }
    if (CApiItemPtr<CApiProxyMessItem> pCmd = NewCommand(CApiProxyMessItem::enCmdUdpSetClose, m_vecStubs.front())) {
        Post(std::move(pCmd));
    }
    return bWasAlive ? 1 : 0;
}

bool CApiUdpThrProxy::GetOneStubHandle(CApiSockUni& clsReg)
{
    clsReg = CApiSockUni();
    // Zero reported stubs, or several, is reported as a violated precondition and leaves clsReg
    // empty.
    if (m_clsStubHandleAr.size() != 1) {
        g_ApiAssert(__FILE__, __LINE__, "m_clsStubHandleAr.GetSize() == 1");
        return false;
    }
    clsReg = m_clsStubHandleAr.front().m_clsReg;
    return true;
}

void CApiUdpThrProxy::SetCtrlID(int nCtrlId)
{
    m_nCtrlID = nCtrlId;
}

bool CApiUdpThrProxy::Attach(int nCtrlId, CApiBaseMplexer* pPlexer, int nSettingId, const CApiUdpSetting* pSetting)
{
    // The socket's setting is the stub's.
    (void)nSettingId;
    (void)pSetting;
    // A null plexer, or a second Attach, is reported and refused.
    if (!API_ASSERT(pPlexer != NULL) || !API_ASSERT(m_pPlexer == NULL)) {
        return false;
    }
    m_nCtrlID = nCtrlId;
    CApiSockRegistry* pRegistry = m_clsInst.GetRegistry(CApiBaseInstImple::enRegUdp);
    CApiSockRegistry::CSetting clsUnused;
    // The registry must hand over this control's proxy slot on this plexer; the setting it returns
    // is not used.
    if (!pRegistry->TakeProxy(pPlexer->GetPlexerID(), nCtrlId, clsUnused)) {
        return false;
    }
    // A kind of 0 means the plexer refused the client. m_pPlexer then stays null, so StubReady
    // keeps failing.
    m_nPlexerKind = pPlexer->RegClient(nCtrlId, this);
    if (m_nPlexerKind == 0) {
        return false;
    }
    m_pPlexer = pPlexer;
    m_nPlexerID = static_cast<std::int32_t>(pPlexer->GetPlexerID());
    // A stub that attached before this proxy did has not reported yet; one that attaches later reports by itself.
    m_bAllStubStarted = pRegistry->GetStubs(m_nPlexerID, m_nCtrlID, m_vecStubs);
    // Every listed stub is asked for a report, not only the first, so each one's handle entry gets
    // filled in.
    for (const std::int32_t nStubID : m_vecStubs) {
        if (CApiItemPtr<CApiProxyMessItem> pCmd = NewCommand(CApiProxyMessItem::enCmdUdpSyncAsk, nStubID)) {
            Post(std::move(pCmd));
        }
    }
    return true;
}

int CApiUdpThrProxy::GetPlexerKind() const
{
    return m_nPlexerKind;
}

// UDP controls take no connections: an accepted socket goes to the plexer's garbage list, when
// there is a plexer, and its descriptor is closed.
void CApiUdpThrProxy::OnAccept(const CApiSockUni& clsUni)
{
    if (m_pPlexer != nullptr) {
        m_pPlexer->PutGarbage(clsUni);
    }
    close(clsUni.m_hSock);
}

int CApiUdpThrProxy::OnSockEvent(int nCode, const CApiSockUni& clsUni)
{
    (void)nCode;
    (void)clsUni;
    return enSockNotMine;
}

void CApiUdpThrProxy::OnClose()
{
    // Clearing the plexer makes StubReady fail and keeps the destructor from unregistering again.
    // Dropping the handles makes IsAliveSock answer false.
    m_pPlexer = nullptr;
    m_clsStubHandleAr.clear();
    m_clsRelay.OnClosed(m_nCtrlID);
}

void CApiUdpThrProxy::OnTimer(int nTimerId)
{
    m_clsRelay.OnTimer(m_nCtrlID, nTimerId);
}

void CApiUdpThrProxy::OnCheck()
{
    m_clsRelay.OnCheck(m_nCtrlID);
}

void CApiUdpThrProxy::OnMessage(CApiPlexerItem* pItem)
{
    // Items that are not proxy commands belong to the client and reach the relay unchanged.
    auto* pCmd = dynamic_cast<CApiProxyMessItem*>(pItem);
    if (pCmd == nullptr) {
        m_clsRelay.OnMessage(m_nCtrlID, pItem);
        return;
    }
    pCmd->m_clsPayload.Rewind();
    // Any other command code is ignored.
    if (pCmd->m_nCommand == CApiProxyMessItem::enCmdUdpSync) {
        OnSync(*pCmd);
    } else if (pCmd->m_nCommand == CApiProxyMessItem::enCmdUdpDatagram) {
        OnDatagram(*pCmd);
    }
}

void CApiUdpThrProxy::Trace(int nIndex, CApiString* pStr)
{
    m_clsRelay.OnTrace(m_nCtrlID, pStr);
    TraceText(pStr, "BEGIN CApiUdpThrProxy " + std::to_string(nIndex) + "\r\n");
    ApiTraceField(pStr, "m_nCtrlID", m_nCtrlID);
    ApiTraceField(pStr, "m_clsStubHandleAr", static_cast<std::int64_t>(m_clsStubHandleAr.size()));
    ApiTraceField(pStr, "m_bAllStubStarted", m_bAllStubStarted ? 1 : 0);
    TraceText(pStr, "END============================\r\n");
}

// Asks the registry again on each call until all stubs are listed, then keeps the result. Each
// false answer leaves a trace entry.
bool CApiUdpThrProxy::StubReady()
{
    if (m_pPlexer == nullptr) {
        return false;
    }
    if (!m_bAllStubStarted) {
        m_bAllStubStarted =
            m_clsInst.GetRegistry(CApiBaseInstImple::enRegUdp)->GetStubs(m_nPlexerID, m_nCtrlID, m_vecStubs);
        if (!m_bAllStubStarted) {
            ApiTraceGlobal("m_bAllStubStarted = FALSE\r\n");
        }
    }
    return m_bAllStubStarted;
}

CApiItemPtr<CApiProxyMessItem> CApiUdpThrProxy::NewCommand(std::int32_t nCommand, std::int32_t nStubID)
{
    // Addressed to the given stub's plexer under this control id. This proxy's plexer is the
    // return address that the stub's replies use.
    return m_clsMessLocalPool.AllocCommand(nCommand, CApiMessAddr(nStubID, m_nCtrlID),
                                           CApiMessAddr(m_nPlexerID, m_nCtrlID));
}

bool CApiUdpThrProxy::Post(CApiItemPtr<CApiProxyMessItem> pCmd)
{
    // Only an answer of 1 from the instance counts as posted.
    return m_clsInst.PostMessItem(std::move(pCmd)) == 1;
}

void CApiUdpThrProxy::OnSync(CApiProxyMessItem& clsCmd)
{
    std::int32_t nServerNo = 0;
    std::int32_t nAlive = 0;
    CApiSockUni clsReg;
    // Layout written by the stub's Sync: server number, alive flag, registration.
    clsCmd.m_clsPayload.ReadInt(nServerNo).ReadInt(nAlive).ReadObj(clsReg);
    if (clsCmd.m_clsPayload.IsError()) {
        return;
    }
    // A report from a known server number updates its entry in place; a new number adds one, so
    // repeated reports never duplicate entries.
    for (SStubHandle& clsHandle : m_clsStubHandleAr) {
        if (clsHandle.m_nServerNo == nServerNo) {
            ApiTraceGlobal(("PROTO_UDP_STUB_SYNC : ServerNo = " + std::to_string(nServerNo) + " exist\r\n").c_str());
            clsHandle.m_clsReg = clsReg;
            clsHandle.m_bAlive = nAlive != 0;
            return;
        }
    }
    ApiTraceGlobal(("PROTO_UDP_STUB_SYNC : ServerNo = " + std::to_string(nServerNo) + "\r\n").c_str());
    m_clsStubHandleAr.push_back({nServerNo, clsReg, nAlive != 0});
}

void CApiUdpThrProxy::OnDatagram(CApiProxyMessItem& clsCmd)
{
    CApiIpPort clsFrom;
    CApiSockUni clsReg;
    CApiSerial clsData;
    // A malformed datagram item is dropped without notice.
    clsCmd.m_clsPayload.ReadObj(clsFrom).ReadObj(clsReg).ReadMem(clsData);
    if (!clsCmd.m_clsPayload.IsError()) {
        m_clsRelay.OnDatagram(m_nCtrlID, clsFrom, clsReg, clsData.GetData(), clsData.GetSize());
    }
}

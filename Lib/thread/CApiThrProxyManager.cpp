/*
 * Runs the proxy side of a TCP control whose sockets live on stub plexers, while the client holds
 * CApiThrProxyItem addresses as its connection handles. Connects, accepted sockets and sends
 * become CApiProxyMessItem commands posted to a stub chosen round-robin. The stub's answers come
 * back through OnMessage and move an item from try-connect through connect-answered to connected;
 * at that point the sends queued meanwhile are forwarded. Closes go through CloseItem, which parks
 * the item in a garbage list that OnCheck frees after a delay. A delivery stack lets a client
 * close an item from inside one of its own events without the item closing under it.
 */
#include "Lib/thread/CApiThrProxyManager.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <variant>

#include "Lib/common/CApiIpPort.h"
#include "Lib/common/CApiSockHead.h"
#include "Lib/socket/CApiBaseMplexer.h"
#include "Lib/socket/CApiLinkParam.h"
#include "Lib/socket/CApiTcpEventRelay.h"
#include "Lib/thread/CApiBaseInstImple.h"
#include "Lib/thread/CApiProxyManager.h"
#include "Lib/thread/CApiProxyMessItem.h"
#include "Lib/util/ApiCommon.h"
#include "Lib/util/ApiTrace.h"
#include "Lib/util/CApiSerial.h"
#include "Lib/util/CApiString.h"

namespace {

// Slots per pool block; OnClose multiplies this by the block count to visit every slot.
constexpr int kPoolSlots = 256;

void TraceText(CApiString* pStr, const std::string& strText)
{
    if (pStr != nullptr) {
        pStr->Append(strText.c_str(), static_cast<int>(strText.size()));
    } else {
        ApiTraceGlobal(strText.c_str());
    }
}

// Only an IPv4 peer yields an address. Any other family, or a failing getpeername, gives an empty
// string, which leaves the item's peer field empty so that GetPeerName answers false.
std::string PeerIpOf(int hSock)
{
    sockaddr_in clsAddr{};
    socklen_t nLength = sizeof clsAddr;
    if (getpeername(hSock, reinterpret_cast<sockaddr*>(&clsAddr), &nLength) != 0 || clsAddr.sin_family != AF_INET) {
        return {};
    }
    CApiIpPort clsPeer;
    clsPeer.FromSockAddr(clsAddr);
    return clsPeer.m_strIP.GetData();
}

// The setting's IP field need not be terminated, so its length is bounded by the field size.
std::string FieldText(const char* pField, size_t nSize)
{
    return std::string(pField, strnlen(pField, nSize));
}

}  // namespace

// Marks an item as having one of its events delivered for as long as the scope lasts.
class CApiThrProxyManager::CDeliveryScope {
public:
    // Scopes nest, so the vector works as a stack: an item delivered inside another item's event
    // is pushed on top and popped first.
    CDeliveryScope(std::vector<std::int32_t>& vecProcessing, const CApiThrProxyItem* pItem)
        : m_vecProcessing(vecProcessing)
    {
        m_vecProcessing.push_back(pItem->m_nClassIndex);
    }
    ~CDeliveryScope() { m_vecProcessing.pop_back(); }
    CDeliveryScope(const CDeliveryScope&) = delete;
    CDeliveryScope& operator=(const CDeliveryScope&) = delete;

private:
    std::vector<std::int32_t>& m_vecProcessing;
};

// Commands are allocated from the instance's proxy message pool.
CApiThrProxyManager::CApiThrProxyManager(CApiTcpEventRelay& clsRelay, CApiBaseInstImple& clsInst)
    : m_clsRelay(clsRelay), m_clsInst(clsInst), m_clsMessLocalPool(clsInst.GetProxyMessPool())
{
}

// Detaching here unregisters from the plexer and drops the item pool.
CApiThrProxyManager::~CApiThrProxyManager()
{
    Detach();
}

void CApiThrProxyManager::SetCtrlID(int nCtrlId)
{
    m_nCtrlID = nCtrlId;
}

bool CApiThrProxyManager::Attach(int nCtrlId, CApiBaseMplexer* pPlexer, int nSettingId, const CApiTcpSetting* pSetting)
{
    (void)nSettingId;
    // A manager attaches to one plexer only; a second Attach without a Detach in between asserts
    // and fails.
    if (!API_ASSERT(pPlexer != NULL) || !API_ASSERT(m_pPlexer == NULL)) {
        return false;
    }
    m_nCtrlID = nCtrlId;
    CApiSockRegistry::CSetting clsRegSetting;
    // Taking the proxy registration marks it started, so a plexer and control pair can attach only
    // once; an unregistered proxy fails here, before any pool is made.
    if (!m_clsInst.GetRegistry(CApiBaseInstImple::enRegTcp)
             ->TakeProxy(pPlexer->GetPlexerID(), nCtrlId, clsRegSetting)) {
        return false;
    }
    // The setting passed in wins, then the TCP setting of the registration; a registration with no
    // setting, or one of another kind, gets the defaults.
    if (pSetting != nullptr) {
        m_clsSetting = *pSetting;
    } else if (const CApiTcpSetting* pRegSetting = std::get_if<CApiTcpSetting>(&clsRegSetting)) {
        m_clsSetting = *pRegSetting;
    } else {
        m_clsSetting = CApiTcpSetting();
    }
    m_pProxyMem = std::make_unique<CApiIndexPool<CApiThrProxyItem>>();
    m_nPlexerKind = pPlexer->RegClient(nCtrlId, this);
    // RegClient answers 0 on failure; the pool made just above is dropped so the manager stays
    // unattached.
    if (m_nPlexerKind == 0) {
        m_pProxyMem.reset();
        return false;
    }
    m_pPlexer = pPlexer;
    m_nPlexerID = static_cast<std::int32_t>(pPlexer->GetPlexerID());
    // A negative listen port means no listener; a listen that fails undoes the whole attach.
    if (m_clsSetting.m_nListenPort >= 0) {
        const std::string strIp = FieldText(m_clsSetting.m_szIP, sizeof m_clsSetting.m_szIP);
        if (m_pPlexer->AddListen(nCtrlId, strIp.c_str(), m_clsSetting.m_nListenPort) == 0) {
            Detach();
            return false;
        }
    }
    return true;
}

bool CApiThrProxyManager::GetPeerName(void* hConn, CApiString& strIp)
{
    const CApiThrProxyItem* pItem = FindConn(hConn);
    if (pItem == nullptr || pItem->m_szPeerIP[0] == '\0') {
        return false;
    }
    strIp = pItem->m_szPeerIP;
    return true;
}

void* CApiThrProxyManager::AttachConnected(void* pLinkObj, int hSocket, const CApiLinkParam& clsParam)
{
    // Owned from here on: every way out that does not hand it to a stub closes it.
    CApiBaseSock clsSock;
    // A failed attach, a stopped control, or stubs that have not all started refuse the socket;
    // returning here lets clsSock close it.
    if (!clsSock.Attach(hSocket) || !IsRunning() || !AllStubStarted()) {
        return nullptr;
    }
    // A full pool also refuses the socket, which clsSock then closes.
    CApiThrProxyItem* pItem = NewItem(pLinkObj, NextStub());
    if (pItem == nullptr) {
        return nullptr;
    }
    pItem->SetPeerIP(PeerIpOf(hSocket).c_str());
    // On success the descriptor travels with the adopt command and the item waits in try-connect
    // for the answer. On failure PostAdopt has closed the descriptor itself, and the link is
    // cleared first so the client gets no close event for a handle it was never given.
    if (!PostAdopt(pItem, clsSock.Detach(), clsParam.m_nRawMode)) {
        pItem->m_pLinkObj = nullptr;
        CloseItem(pItem, false);
        return nullptr;
    }
    return pItem;
}

void* CApiThrProxyManager::Connect(void* pLinkObj, const char* pIp, int nPort, const CApiLinkParam& clsParam)
{
    if (!IsRunning() || !AllStubStarted()) {
        return nullptr;
    }
    CApiThrProxyItem* pItem = NewItem(pLinkObj, NextStub());
    if (pItem == nullptr) {
        return nullptr;
    }
    // The payload holds the proxy item's id, the address, the port and the link parameters; the
    // stub answers with enCmdConnectAns.
    CApiItemPtr<CApiProxyMessItem> pCmd = NewCommand(CApiProxyMessItem::enCmdConnect, pItem->m_nStubID);
    bool bPosted = false;
    if (pCmd != nullptr) {
        CApiThrItemId clsId = pItem->GetId();
        CApiLinkParam clsLink = clsParam;
        pCmd->m_clsPayload.WriteObj(clsId).WriteString(pIp).WriteInt(nPort).WriteObj(clsLink);
        bPosted = Post(std::move(pCmd));
    }
    // When no command could be made or posted, the item closes without telling the stub or the
    // client.
    if (!bPosted) {
        pItem->m_pLinkObj = nullptr;
        CloseItem(pItem, false);
        return nullptr;
    }
    return pItem;
}

int CApiThrProxyManager::CloseSock(void* hConn)
{
    CApiThrProxyItem* pItem = FindConn(hConn);
    if (pItem == nullptr) {
        return 0;
    }
    // Inside one of this item's own events the close is only flagged; otherwise the stub is told
    // at once.
    CloseOrDefer(pItem);
    return 1;
}

int CApiThrProxyManager::Shutdown(void* hConn)
{
    CApiThrProxyItem* pItem = FindConn(hConn);
    if (pItem == nullptr) {
        return 0;
    }
    // A repeated shutdown succeeds without posting again.
    if (pItem->m_bShutdownPending) {
        return 1;
    }
    pItem->m_bShutdownPending = true;
    // Before the connection is ready only the flag is kept, and ForwardQueued posts the shutdown
    // after the queued sends.
    if (pItem->m_nSockState == CApiThrProxyItem::enStateConnected) {
        PostToItem(pItem, CApiProxyMessItem::enCmdShutdown);
    }
    return 1;
}

bool CApiThrProxyManager::SendOne(void* hConn, const void* pPacket, int nSize, bool bQueueOnly)
{
    CApiThrProxyItem* pItem = FindConn(hConn);
    // Once a shutdown has been asked for, every further send fails.
    if (pItem == nullptr || pItem->m_bShutdownPending || nSize <= 0 || !API_ASSERT(pPacket != NULL)) {
        return false;
    }
    if (pItem->m_nSockState == CApiThrProxyItem::enStateConnected) {
        return PostSend(pItem, bQueueOnly, pPacket, nSize);
    }
    // Bounded like the queue of a direct connection: beyond it the connection is given up.
    const std::int32_t nMaxPending = m_clsSetting.m_nMaxPendingSize;
    // The bound is checked against what was queued before this packet: with a bound of 1000, a
    // queue already holding 1200 bytes closes the connection and fails the send. A bound of 0 or
    // less sets no limit.
    if (nMaxPending > 0 && pItem->m_clsPending.GetSize() > nMaxPending) {
        CloseOrDefer(pItem);
        return false;
    }
    pItem->QueueSend(bQueueOnly, pPacket, nSize);
    return true;
}

int CApiThrProxyManager::SendMany(void* const* phConn, int nCount, const void* pPacket, int nSize, bool bQueueOnly)
{
    if (!API_ASSERT(phConn != NULL || nCount <= 0) || nSize <= 0 || !API_ASSERT(pPacket != NULL)) {
        return 0;
    }
    // One command a stub for the connections that are ready; the others queue the packet each.
    std::map<std::int32_t, std::vector<CApiThrItemId>> mapByStub;
    int nTaken = 0;
    for (int nIndex = 0; nIndex < nCount; ++nIndex) {
        CApiThrProxyItem* pItem = FindConn(phConn[nIndex]);
        if (pItem == nullptr || pItem->m_bShutdownPending) {
            continue;
        }
        if (pItem->m_nSockState == CApiThrProxyItem::enStateConnected) {
            mapByStub[pItem->m_nStubID].push_back(pItem->m_clsStubItem);
            ++nTaken;
        } else {
            // The item address is its handle, so SendOne finds the item again and either queues
            // the packet or gives the connection up when its queue is over the bound.
            nTaken += SendOne(pItem, pPacket, nSize, bQueueOnly) ? 1 : 0;
        }
    }
    for (auto& [nStubID, vecIds] : mapByStub) {
        CApiItemPtr<CApiProxyMessItem> pCmd = NewCommand(CApiProxyMessItem::enCmdSendMany, nStubID);
        if (pCmd == nullptr) {
            nTaken -= static_cast<int>(vecIds.size());
            continue;
        }
        pCmd->m_clsPayload.WriteInt(static_cast<std::int32_t>(vecIds.size()));
        for (CApiThrItemId& clsId : vecIds) {
            pCmd->m_clsPayload.WriteObj(clsId);
        }
        // The payload holds the count and each stub item id, then the queue-only flag and the
        // packet as a size followed by bytes.
        pCmd->m_clsPayload.WriteInt(bQueueOnly ? 1 : 0).WriteInt(nSize).WriteRaw(pPacket, nSize);
        if (!Post(std::move(pCmd))) {
            nTaken -= static_cast<int>(vecIds.size());
        }
    }
    return nTaken;
}

int CApiThrProxyManager::GetPlexerKind() const
{
    return m_nPlexerKind;
}

void CApiThrProxyManager::OnAccept(const CApiSockUni& clsUni)
{
    // The socket leaves this plexer at once: it is read on a stub's thread, or not at all.
    CApiBaseSock clsSock;
    (void)clsSock.Attach(clsUni.m_hSock);
    if (m_pPlexer != nullptr) {
        m_pPlexer->PutGarbage(clsUni);
    }
    if (!IsRunning() || !AllStubStarted()) {
        return;
    }
    // The item starts with no link, in try-connect, bound to the next stub.
    CApiThrProxyItem* pItem = NewItem(nullptr, NextStub());
    if (pItem == nullptr) {
        return;
    }
    const std::string strIp = PeerIpOf(clsUni.m_hSock);
    pItem->SetPeerIP(strIp.c_str());
    void* pLinkObj = nullptr;
    {
        // The client decides inside a delivery scope, so a close of the item from within OnAccept
        // is only flagged.
        CDeliveryScope clsScope(m_vecProcessing, pItem);
        pLinkObj = m_clsRelay.OnAccept(m_nCtrlID, pItem, strIp.c_str());
    }
    // A refused connection closes without telling the stub, which has not seen the socket.
    if (pLinkObj == nullptr) {
        CloseItem(pItem, false);
        return;
    }
    pItem->m_pLinkObj = pLinkObj;
    // Closed by the client from inside the accept: the stub never hears of the socket, which closes here.
    if (pItem->m_bCloseDeferred || !PostAdopt(pItem, clsSock.Detach(), m_clsSetting.m_nSockProto)) {
        CloseItem(pItem, false);
    }
}

int CApiThrProxyManager::OnSockEvent(int nCode, const CApiSockUni& clsUni)
{
    (void)nCode;
    (void)clsUni;
    // Sockets never stay on this plexer, so no socket event belongs to this client.
    return enSockNotMine;
}

void CApiThrProxyManager::OnClose()
{
    if (m_pProxyMem != nullptr) {
        // Every slot of every block is visited, open or not.
        const int nEnd = m_pProxyMem->GetBlockCount() * kPoolSlots;
        for (int nClass = 0; nClass < nEnd; ++nClass) {
            CApiThrProxyItem* pItem = m_pProxyMem->GetnTh(nClass);
            // Only items whose stub item is known are closed on their stubs; an item still in
            // try-connect has no stub item to name.
            if (pItem != nullptr && pItem->IsOpen() && !pItem->m_clsStubItem.IsNone()) {
                PostToItem(pItem, CApiProxyMessItem::enCmdClose);
            }
        }
    }
    // The items then go with the pool, with no close event for each one; the client learns of the
    // end through OnClosed.
    DropAll();
    m_pPlexer = nullptr;
    m_clsRelay.OnClosed(m_nCtrlID);
}

void CApiThrProxyManager::OnTimer(int nTimerId)
{
    m_clsRelay.OnTimer(m_nCtrlID, nTimerId);
}

void CApiThrProxyManager::OnCheck()
{
    if (m_pProxyMem != nullptr) {
        const std::uint32_t uNow = ApiGetTickCount();
        // Garbage is kept in close order, so the loop stops at the first item that is not yet old
        // enough. The unsigned difference stays right across a tick wrap: an item closed at
        // 0xFFFFFFF0 and checked at 0x10 gives 0x20.
        while (!m_pProxyGarbage.empty() && uNow - m_pProxyGarbage.front()->m_uCloseTick > enDeleteDelay) {
            // A closed item waits for more than enDeleteDelay ticks before its slot goes back to
            // the pool.
            m_pProxyMem->Release(m_pProxyGarbage.front());
            m_pProxyGarbage.pop_front();
        }
    }
    m_clsRelay.OnCheck(m_nCtrlID);
}

void CApiThrProxyManager::OnMessage(CApiPlexerItem* pItem)
{
    // Any message that is not a proxy command belongs to the client and goes to the relay.
    auto* pCmd = dynamic_cast<CApiProxyMessItem*>(pItem);
    if (pCmd == nullptr) {
        m_clsRelay.OnMessage(m_nCtrlID, pItem);
        return;
    }
    // Commands that arrive after the control has stopped are dropped.
    if (!IsRunning()) {
        return;
    }
    // Rewound so that each handler reads the payload from its start.
    pCmd->m_clsPayload.Rewind();
    switch (pCmd->m_nCommand) {
    case CApiProxyMessItem::enCmdPacket:
        OnCmdPacket(*pCmd);
        break;
    case CApiProxyMessItem::enCmdAccepted:
        OnCmdAccepted(*pCmd);
        break;
    case CApiProxyMessItem::enCmdClosed:
        OnCmdClosed(*pCmd);
        break;
    case CApiProxyMessItem::enCmdConnectAns:
        OnCmdConnectAns(*pCmd);
        break;
    case CApiProxyMessItem::enCmdConnected:
        OnCmdConnected(*pCmd);
        break;
    case CApiProxyMessItem::enCmdAdoptAns:
        OnCmdAdoptAns(*pCmd);
        break;
    default:
        TraceText(nullptr, "CApiThrProxyManager unknown command = " + std::to_string(pCmd->m_nCommand) + "\r\n");
        break;
    }
}

void CApiThrProxyManager::Trace(int nIndex, CApiString* pStr)
{
    m_clsRelay.OnTrace(m_nCtrlID, pStr);
    TraceText(pStr, "BEGIN CApiThrProxyManager " + std::to_string(nIndex) + "\r\n");
    ApiTraceField(pStr, "m_nCtrlID", m_nCtrlID);
    ApiTraceField(pStr, "m_pProxyMem", m_pProxyMem != nullptr ? m_pProxyMem->GetCount() : 0);
    ApiTraceField(pStr, "m_pProxyGarbage", static_cast<std::int64_t>(m_pProxyGarbage.size()));
    ApiTraceField(pStr, "m_pPeerCloseList", static_cast<std::int64_t>(m_pPeerCloseList.size()));
    ApiTraceField(pStr, "m_bAllStubStarted", m_bAllStubStarted ? 1 : 0);
    ApiTraceField(pStr, "m_vecStubs", static_cast<std::int64_t>(m_vecStubs.size()));
    TraceText(pStr, "END============================\r\n");
}

bool CApiThrProxyManager::AllStubStarted()
{
    if (!m_bAllStubStarted) {
        // Once true, the answer is cached along with the stub list; until then every call asks the
        // registry again and traces the failure. A true answer also means m_vecStubs has at least
        // one entry, which NextStub relies on.
        m_bAllStubStarted =
            m_clsInst.GetRegistry(CApiBaseInstImple::enRegTcp)->GetStubs(m_nPlexerID, m_nCtrlID, m_vecStubs);
        if (!m_bAllStubStarted) {
            ApiTraceGlobal("m_bAllStubStarted = FALSE\r\n");
        }
    }
    return m_bAllStubStarted;
}

std::int32_t CApiThrProxyManager::NextStub()
{
    // Round robin: with three stubs, successive items go to the first, the second and the third,
    // then to the first again.
    const std::int32_t nStubID = m_vecStubs[m_nNextStub];
    m_nNextStub = (m_nNextStub + 1) % m_vecStubs.size();
    return nStubID;
}

CApiThrProxyItem* CApiThrProxyManager::NewItem(void* pLinkObj, std::int32_t nStubID)
{
    CApiThrProxyItem* pItem = m_pProxyMem->Alloc();
    if (pItem == nullptr) {
        return nullptr;
    }
    pItem->m_nSockState = CApiThrProxyItem::enStateTryConnect;
    pItem->m_pLinkObj = pLinkObj;
    pItem->m_nStubID = nStubID;
    // A fresh unique id for each connection lets FindById tell this connection from earlier ones
    // in the same slot.
    pItem->m_nUniqueID = ApiGetOneSerial();
    return pItem;
}

CApiThrProxyItem* CApiThrProxyManager::FindConn(void* hConn) const
{
    if (m_pProxyMem == nullptr) {
        return nullptr;
    }
    // A handle is an item address. One that is not live in the pool asserts; a closed item gives
    // null without asserting.
    auto* pItem = static_cast<CApiThrProxyItem*>(hConn);
    if (!API_ASSERT(m_pProxyMem->IsLive(pItem))) {
        return nullptr;
    }
    return pItem->IsOpen() ? pItem : nullptr;
}

CApiThrProxyItem* CApiThrProxyManager::FindById(const CApiThrItemId& clsId) const
{
    // An id that names a reused slot, a closed item, or an index GetnTh has no item for yields
    // null.
    CApiThrProxyItem* pItem = m_pProxyMem->GetnTh(clsId.m_nClassIndex);
    if (pItem == nullptr || pItem->m_nUniqueID != clsId.m_nUniqueID || !pItem->IsOpen()) {
        return nullptr;
    }
    return pItem;
}

CApiItemPtr<CApiProxyMessItem> CApiThrProxyManager::NewCommand(std::int32_t nCommand, std::int32_t nStubID)
{
    // Addressed to the stub's plexer under the same control id, with this plexer as the source the
    // stub answers to.
    return m_clsMessLocalPool.AllocCommand(nCommand, CApiMessAddr(nStubID, m_nCtrlID),
                                           CApiMessAddr(m_nPlexerID, m_nCtrlID));
}

bool CApiThrProxyManager::Post(CApiItemPtr<CApiProxyMessItem> pCmd)
{
    // Only a PostMessItem result of 1 counts as posted.
    return m_clsInst.PostMessItem(std::move(pCmd)) == 1;
}

bool CApiThrProxyManager::PostSend(CApiThrProxyItem* pItem, bool bQueueOnly, const void* pPacket, int nSize)
{
    CApiItemPtr<CApiProxyMessItem> pCmd = NewCommand(CApiProxyMessItem::enCmdSend, pItem->m_nStubID);
    if (pCmd == nullptr) {
        return false;
    }
    pCmd->m_clsPayload.WriteObj(pItem->m_clsStubItem)
        .WriteInt(bQueueOnly ? 1 : 0)
        .WriteInt(nSize)
        .WriteRaw(pPacket, nSize);
    return Post(std::move(pCmd));
}

bool CApiThrProxyManager::PostToItem(CApiThrProxyItem* pItem, std::int32_t nCommand)
{
    CApiItemPtr<CApiProxyMessItem> pCmd = NewCommand(nCommand, pItem->m_nStubID);
    if (pCmd == nullptr) {
        return false;
    }
    pCmd->m_clsPayload.WriteObj(pItem->m_clsStubItem);
    return Post(std::move(pCmd));
}

bool CApiThrProxyManager::PostAdopt(CApiThrProxyItem* pItem, int hSocket, std::int32_t nRawMode)
{
    CApiItemPtr<CApiProxyMessItem> pCmd = NewCommand(CApiProxyMessItem::enCmdAdopt, pItem->m_nStubID);
    // On any failure before the post the descriptor is closed here; once it is attached to the
    // command, it travels with it.
    if (pCmd == nullptr || !pCmd->m_clsSock.Attach(hSocket)) {
        close(hSocket);
        return false;
    }
    CApiThrItemId clsId = pItem->GetId();
    CApiLinkParam clsLink(nRawMode);
    pCmd->m_clsPayload.WriteObj(clsId).WriteObj(clsLink);
    return Post(std::move(pCmd));
}

void CApiThrProxyManager::ForwardQueued(CApiThrProxyItem* pItem)
{
    CApiSerial& clsPending = pItem->m_clsPending;
    // Records are replayed in the order they were queued; a record that fails to read ends the
    // replay, and the rest is discarded by the Init below.
    clsPending.Rewind();
    CApiSerial clsPacket;
    for (std::int32_t nIndex = 0; nIndex < pItem->m_nPendCount; ++nIndex) {
        std::int32_t nQueueOnly = 0;
        clsPending.ReadInt(nQueueOnly).ReadMem(clsPacket);
        if (clsPending.IsError()) {
            break;
        }
        PostSend(pItem, nQueueOnly != 0, clsPacket.GetData(), clsPacket.GetSize());
    }
    clsPending.Init();
    pItem->m_nPendCount = 0;
    // The shutdown goes after the queued sends so that they reach the stub first.
    if (pItem->m_bShutdownPending) {
        PostToItem(pItem, CApiProxyMessItem::enCmdShutdown);
    }
}

void CApiThrProxyManager::OnCmdPacket(CApiProxyMessItem& clsCmd)
{
    CApiThrItemId clsId;
    CApiSerial clsPacket;
    clsCmd.m_clsPayload.ReadObj(clsId).ReadMem(clsPacket);
    // An unreadable payload, a stale id or an item that is not yet connected drops the packet.
    CApiThrProxyItem* pItem = clsCmd.m_clsPayload.IsError() ? nullptr : FindById(clsId);
    if (pItem == nullptr || pItem->m_nSockState != CApiThrProxyItem::enStateConnected) {
        return;
    }
    {
        CDeliveryScope clsScope(m_vecProcessing, pItem);
        // A negative argument marks a single packet; any other value marks a batch.
        if (clsCmd.m_nArgument < 0) {
            m_clsRelay.OnPacket(m_nCtrlID, pItem->m_pLinkObj, clsPacket);
        } else {
            // A batch: its header, the count, then each packet as a memory block.
            std::uint8_t abyHead[CApiSockHead::enHeadSize];
            std::int32_t nCount = 0;
            clsPacket.Rewind();
            clsPacket.ReadRaw(abyHead, sizeof abyHead).ReadInt(nCount);
            if (clsPacket.IsError() || CApiSockHead(abyHead).GetType() != CApiProxyManager::enBatchType) {
                return;
            }
            CApiSerial clsOne;
            // The batch stops as soon as the client asks, from one of these packets, to close the
            // item.
            for (std::int32_t nIndex = 0; nIndex < nCount && !pItem->m_bCloseDeferred; ++nIndex) {
                clsPacket.ReadMem(clsOne);
                if (clsPacket.IsError()) {
                    break;
                }
                m_clsRelay.OnPacket(m_nCtrlID, pItem->m_pLinkObj, clsOne);
            }
        }
    }
    // This runs after the scope has ended, so a close asked for during the packets happens now.
    CloseIfDeferred(pItem);
}

void CApiThrProxyManager::OnCmdAccepted(CApiProxyMessItem& clsCmd)
{
    CApiThrItemId clsStubItem;
    CApiString strIp;
    clsCmd.m_clsPayload.ReadObj(clsStubItem).ReadString(strIp);
    if (clsCmd.m_clsPayload.IsError()) {
        return;
    }
    // The stub that accepted is the command's source, so the new item is bound to that plexer.
    const std::int32_t nStubID = clsCmd.m_clsSource.m_nPlexerID;
    CApiThrProxyItem* pItem = NewItem(nullptr, nStubID);
    void* pLinkObj = nullptr;
    if (pItem != nullptr) {
        // The stub already owns the socket, so the item starts connected with its stub item known.
        pItem->m_nSockState = CApiThrProxyItem::enStateConnected;
        pItem->m_clsStubItem = clsStubItem;
        pItem->SetPeerIP(strIp);
        CDeliveryScope clsScope(m_vecProcessing, pItem);
        pLinkObj = m_clsRelay.OnAccept(m_nCtrlID, pItem, strIp);
    }
    // The stub is answered even when the pool is full: with 1 only when the client kept the
    // connection, and with an empty proxy id when there is no item.
    CApiItemPtr<CApiProxyMessItem> pAnswer = NewCommand(CApiProxyMessItem::enCmdAcceptAns, nStubID);
    if (pAnswer != nullptr) {
        CApiThrItemId clsProxyItem = pItem != nullptr ? pItem->GetId() : CApiThrItemId();
        pAnswer->m_clsPayload.WriteInt(pLinkObj != nullptr ? 1 : 0).WriteObj(clsStubItem).WriteObj(clsProxyItem);
        Post(std::move(pAnswer));
    }
    if (pItem == nullptr) {
        return;
    }
    if (pLinkObj == nullptr) {
        // A refused connection closes without telling the stub, since its answer already carries
        // the refusal.
        CloseItem(pItem, false);
        return;
    }
    pItem->m_pLinkObj = pLinkObj;
    CloseIfDeferred(pItem);
}

void CApiThrProxyManager::OnCmdClosed(CApiProxyMessItem& clsCmd)
{
    CApiThrItemId clsId;
    clsCmd.m_clsPayload.ReadObj(clsId);
    if (CApiThrProxyItem* pItem = clsCmd.m_clsPayload.IsError() ? nullptr : FindById(clsId)) {
        // The stub reported the close itself, so it is not told back.
        CloseItem(pItem, false);
    }
}

void CApiThrProxyManager::OnCmdConnectAns(CApiProxyMessItem& clsCmd)
{
    std::int32_t nResult = 0;
    CApiThrItemId clsProxyItem;
    CApiThrItemId clsStubItem;
    CApiMessAddr clsStub;
    clsCmd.m_clsPayload.ReadInt(nResult).ReadObj(clsProxyItem).ReadObj(clsStubItem).ReadObj(clsStub);
    if (clsCmd.m_clsPayload.IsError()) {
        return;
    }
    if (CApiThrProxyItem* p = TakeStubAnswer(nResult, clsProxyItem, clsStubItem, clsStub)) {
        // The stub has accepted the connect; the item now waits for enCmdConnected.
        p->m_nSockState = CApiThrProxyItem::enStateConnectTryAns;
    }
}

CApiThrProxyItem* CApiThrProxyManager::TakeStubAnswer(std::int32_t nResult, const CApiThrItemId& clsProxyItem,
                                                      const CApiThrItemId& clsStubItem, const CApiMessAddr& clsStub)
{
    // No open item with this id means the item was closed while the answer was on its way.
    CApiThrProxyItem* p = FindById(clsProxyItem);
    if (p == nullptr) {
        AnswerForGone(clsProxyItem, nResult, clsStubItem, clsStub.m_nPlexerID);
        return nullptr;
    }
    // Answers are expected only in try-connect; in any other state the assert reports and the
    // answer is ignored.
    if (!API_ASSERT(p->m_nSockState == CApiThrProxyItem::enStateTryConnect)) {
        return nullptr;
    }
    // The stub item is recorded before the result is checked.
    p->m_clsStubItem = clsStubItem;
    if (nResult != 1) {
        // The stub has given its item up already: the connection ends here, as a direct connect that fails does.
        CloseItem(p, false);
        return nullptr;
    }
    return p;
}

void CApiThrProxyManager::OnCmdConnected(CApiProxyMessItem& clsCmd)
{
    CApiThrItemId clsId;
    CApiString strIp;
    clsCmd.m_clsPayload.ReadObj(clsId).ReadString(strIp);
    CApiThrProxyItem* p = clsCmd.m_clsPayload.IsError() ? nullptr : FindById(clsId);
    if (p == nullptr || !API_ASSERT(p->m_nSockState == CApiThrProxyItem::enStateConnectTryAns)) {
        return;
    }
    p->m_nSockState = CApiThrProxyItem::enStateConnected;
    p->SetPeerIP(strIp);
    // Queued sends are forwarded before the client hears of the connection.
    ForwardQueued(p);
    {
        CDeliveryScope clsScope(m_vecProcessing, p);
        m_clsRelay.OnConnected(m_nCtrlID, p->m_pLinkObj);
    }
    CloseIfDeferred(p);
}

void CApiThrProxyManager::OnCmdAdoptAns(CApiProxyMessItem& clsCmd)
{
    std::int32_t nResult = 0;
    CApiString strIp;
    CApiThrItemId clsProxyItem;
    CApiThrItemId clsStubItem;
    CApiMessAddr clsStub;
    clsCmd.m_clsPayload.ReadInt(nResult).ReadString(strIp).ReadObj(clsProxyItem).ReadObj(clsStubItem).ReadObj(clsStub);
    if (clsCmd.m_clsPayload.IsError()) {
        return;
    }
    CApiThrProxyItem* p = TakeStubAnswer(nResult, clsProxyItem, clsStubItem, clsStub);
    if (p == nullptr) {
        return;
    }
    // An adopted socket is already connected, so the item skips the connect-answered state and the
    // client gets no OnConnected.
    p->m_nSockState = CApiThrProxyItem::enStateConnected;
    p->SetPeerIP(strIp);
    ForwardQueued(p);
}

void CApiThrProxyManager::AnswerForGone(const CApiThrItemId& clsProxyItem, std::int32_t nResult,
                                        const CApiThrItemId& clsStubItem, std::int32_t nStubID)
{
    // Only an item closed in try-connect is in the list. Its entry is removed either way, and the
    // stub is told to close only when its side succeeded with result 1.
    if (m_pPeerCloseList.erase(clsProxyItem.m_nUniqueID) == 0 || nResult != 1) {
        return;
    }
    CApiItemPtr<CApiProxyMessItem> pCmd = NewCommand(CApiProxyMessItem::enCmdClose, nStubID);
    if (pCmd != nullptr) {
        CApiThrItemId clsId = clsStubItem;
        pCmd->m_clsPayload.WriteObj(clsId);
        Post(std::move(pCmd));
    }
}

void CApiThrProxyManager::CloseItem(CApiThrProxyItem* pItem, bool bTellStub)
{
    // A second close does nothing.
    if (!pItem->IsOpen()) {
        return;
    }
    // Closed before the client hears of it, so that nothing it does meanwhile reaches the connection.
    const std::int32_t nState = pItem->m_nSockState;
    void* pLinkObj = pItem->m_pLinkObj;
    pItem->m_nSockState = CApiThrProxyItem::enStateClose;
    pItem->m_pLinkObj = nullptr;
    pItem->m_bCloseDeferred = false;
    pItem->m_clsPending.Init();
    pItem->m_nPendCount = 0;
    pItem->m_uCloseTick = ApiGetTickCount();
    m_pProxyGarbage.push_back(pItem);
    if (bTellStub) {
        // In try-connect the stub item is unknown, so the unique id waits in m_pPeerCloseList for
        // the stub's answer; in any other state the stub item is named directly.
        if (nState == CApiThrProxyItem::enStateTryConnect) {
            m_pPeerCloseList.insert(pItem->m_nUniqueID);
        } else {
            PostToItem(pItem, CApiProxyMessItem::enCmdClose);
        }
    }
    // A link that was never handed out, or was cleared by the caller, means no close event.
    if (pLinkObj != nullptr) {
        CDeliveryScope clsScope(m_vecProcessing, pItem);
        m_clsRelay.OnConnClosed(m_nCtrlID, pLinkObj);
    }
}

void CApiThrProxyManager::CloseOrDefer(CApiThrProxyItem* pItem)
{
    // Inside a delivery of this item the close is only flagged, so the item stays usable until
    // that event returns.
    if (IsInDelivery(pItem)) {
        pItem->m_bCloseDeferred = true;
        return;
    }
    CloseItem(pItem, true);
}

void CApiThrProxyManager::CloseIfDeferred(CApiThrProxyItem* pItem)
{
    // The item may already have closed in the meantime, for example through a close from its stub.
    if (pItem->IsOpen() && pItem->m_bCloseDeferred && !IsInDelivery(pItem)) {
        CloseItem(pItem, true);
    }
}

bool CApiThrProxyManager::IsInDelivery(const CApiThrProxyItem* pItem) const
{
    return std::find(m_vecProcessing.begin(), m_vecProcessing.end(), pItem->m_nClassIndex) != m_vecProcessing.end();
}

void CApiThrProxyManager::Detach()
{
    // Unregistering first stops the plexer from calling in before the items go.
    if (m_pPlexer != nullptr) {
        m_pPlexer->UnRegClient(m_nCtrlID);
    }
    DropAll();
    m_pPlexer = nullptr;
}

void CApiThrProxyManager::DropAll()
{
    m_pProxyGarbage.clear();
    m_pPeerCloseList.clear();
    m_vecProcessing.clear();
    // Dropping the pool makes every handle unknown, so FindConn returns null until the next
    // Attach.
    m_pProxyMem.reset();
}

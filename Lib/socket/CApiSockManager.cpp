/*
 * Manages the TCP connections of one control on a plexer thread. Attach takes the setting, builds
 * a pool of connection objects and a hash from socket handle to object, registers with the plexer,
 * starts three timers and may open a listen port. The plexer then calls OnAccept, OnSockEvent,
 * OnTimer, OnCheck and OnClose, which drive the CApiSock objects and report to the client through
 * the relay; the client's handle for a connection is the object's address. A closed connection's
 * registration goes to the plexer's garbage list, and its object waits in m_pSockGarbage until
 * OnCheck returns it to the pool.
 */
#include "Lib/socket/CApiSockManager.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Lib/common/CApiIpPort.h"
#include "Lib/common/CApiStreamParser.h"
#include "Lib/socket/ApiSockError.h"
#include "Lib/socket/CApiBaseMplexer.h"
#include "Lib/socket/CApiBaseSock.h"
#include "Lib/socket/CApiLinkParam.h"
#include "Lib/socket/CApiSettingRegistry.h"
#include "Lib/socket/CApiTcpEventRelay.h"
#include "Lib/util/ApiCommon.h"
#include "Lib/util/ApiTrace.h"
#include "Lib/util/CApiSerial.h"
#include "Lib/util/CApiString.h"

namespace {

// Pool blocks have 256 slots, so block count × 256 bounds every scan by class index; slots not
// handed out give nullptr.
constexpr int kPoolSlots = 256;
// Windows Sockets codes of the address failures a connect can meet before it starts.
constexpr int kCodeInvalidArgument = 10022;
constexpr int kCodeHostNotFound = 11001;

// IPv4 peers only: a negative handle, a failing getpeername or another address family gives false
// and leaves strIp as it was.
bool PeerIpOf(int hSock, CApiString& strIp)
{
    sockaddr_in clsAddr{};
    socklen_t nLength = sizeof clsAddr;
    if (hSock < 0 || getpeername(hSock, reinterpret_cast<sockaddr*>(&clsAddr), &nLength) != 0 ||
        clsAddr.sin_family != AF_INET) {
        return false;
    }
    CApiIpPort clsPeer;
    clsPeer.FromSockAddr(clsAddr);
    strIp = clsPeer.m_strIP;
    return true;
}

// A text field of a record, which need not end within its size.
std::string FieldText(const char* pField, size_t nSize)
{
    return std::string(pField, strnlen(pField, nSize));
}

void TraceText(CApiString* pStr, const std::string& strText)
{
    if (pStr != nullptr) {
        pStr->Append(strText.c_str(), static_cast<int>(strText.size()));
    } else {
        ApiTraceGlobal(strText.c_str());
    }
}

// The hash stores the object's address as its value; FindBySocket turns it back into a pointer.
std::int64_t AsValue(const CApiSock* pSock)
{
    return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(pSock));
}

}  // namespace

// Marks a connection as having one of its events delivered for as long as the scope lasts.
class CApiSockManager::CDeliveryScope {
public:
    // Scopes nest: a callback that leads to another delivery pushes another index, and each
    // destructor pops the index its own constructor pushed.
    CDeliveryScope(std::vector<std::int32_t>& vecProcessing, const CApiSock* pSock) : m_vecProcessing(vecProcessing)
    {
        m_vecProcessing.push_back(pSock->GetClassIndex());
    }
    ~CDeliveryScope() { m_vecProcessing.pop_back(); }
    CDeliveryScope(const CDeliveryScope&) = delete;
    CDeliveryScope& operator=(const CDeliveryScope&) = delete;

private:
    std::vector<std::int32_t>& m_vecProcessing;
};

// Example with 97 buckets: key 1000 gives (10 + 30) % 97 = 40. A negative handle gets no bucket.
int CApiSockManager::CSockHash::Hash(std::int64_t nKey) const
{
    const std::int64_t nSize = GetHashTableSize();
    if (nSize <= 0 || nKey < 0) {
        return -1;
    }
    return static_cast<int>((nKey / nSize + nKey % nSize) % nSize);
}

int CApiSockManager::CSockHash::Compare(std::int64_t nKey1, std::int64_t nKey2) const
{
    return nKey1 < nKey2 ? -1 : (nKey1 > nKey2 ? 1 : 0);
}

CApiSockManager::CApiSockManager(CApiTcpEventRelay& clsRelay, CApiSettingRegistry* pRegistry)
    : m_clsRelay(clsRelay), m_pRegistry(pRegistry)
{
}

CApiSockManager::~CApiSockManager()
{
    Detach();
}

void CApiSockManager::SetCtrlID(int nCtrlId)
{
    m_nCtrlID = nCtrlId;
}

bool CApiSockManager::Attach(int nCtrlId, CApiBaseMplexer* pPlexer, int nSettingId, const CApiTcpSetting* pSetting)
{
    if (!API_ASSERT(pPlexer != NULL) || !API_ASSERT(m_pPlexer == NULL)) {
        return false;
    }
    m_nCtrlID = nCtrlId;
    m_nCloseTestIndex = 0;
    m_nPingTestIndex = 0;
    m_nWritePendingIndex = 0;
    if (pSetting != nullptr) {
        // An explicit setting wins; otherwise the registry hands out the one stored under
        // nSettingId, and only once.
        m_clsSetting = *pSetting;
    } else if (!API_ASSERT(m_pRegistry != NULL) ||
               !m_pRegistry->TakeTcpSetting(nSettingId, pPlexer->GetPlexerID(), nCtrlId, m_clsSetting)) {
        return false;
    }
    // Reported, then replaced: the rounds divide by the one and the table cannot exist without the other.
    if (!API_ASSERT(m_clsSetting.m_nTimerUnit > 0)) {
        m_clsSetting.m_nTimerUnit = 1;
    }
    if (!API_ASSERT(m_clsSetting.m_nSockHashTblSize > 0)) {
        m_clsSetting.m_nSockHashTblSize = CApiTcpSetting().m_nSockHashTblSize;
    }
    m_pSockMem = std::make_unique<CApiIndexPool<CApiSock>>();
    m_pSockHash = std::make_unique<CSockHash>();
    m_pSockHash->InitHashTable(m_clsSetting.m_nSockHashTblSize);
    m_nPlexerKind = pPlexer->RegClient(nCtrlId, this);
    // 0 means the plexer refused the control. m_pPlexer is still null here, so DropAll undoes the
    // pool and hash without unregistering.
    if (m_nPlexerKind == 0) {
        DropAll();
        return false;
    }
    m_pPlexer = pPlexer;
    m_pPlexer->SetTimer(nCtrlId, enTimerCloseTest, m_clsSetting.m_nTiCloseInterval);
    m_pPlexer->SetTimer(nCtrlId, enTimerPingTest, m_clsSetting.m_nTiPingInterval);
    m_pPlexer->SetTimer(nCtrlId, enTimerPending, m_clsSetting.m_nTiPendInterval);
    if (m_clsSetting.m_nListenPort >= 0) {
        const std::string strIp = FieldText(m_clsSetting.m_szIP, sizeof m_clsSetting.m_szIP);
        // m_pPlexer is set by now, so a failed listen undoes everything, the timers and the
        // registration included.
        if (m_pPlexer->AddListen(nCtrlId, strIp.c_str(), m_clsSetting.m_nListenPort) == 0) {
            Detach();
            return false;
        }
    }
    return true;
}

bool CApiSockManager::GetPeerName(void* hConn, CApiString& strIp)
{
    CApiSock* pSock = FindConn(hConn);
    // False for an unknown or closed handle, and for a peer that is not IPv4.
    return pSock != nullptr && PeerIpOf(pSock->GetSocket(), strIp);
}

void* CApiSockManager::AttachConnected(void* pLinkObj, int hSocket, const CApiLinkParam& clsParam)
{
    // Owned from here on: every way out below that does not keep the socket closes it.
    CApiBaseSock clsSock;
    if (!clsSock.Attach(hSocket) || !IsRunning()) {
        return nullptr;
    }
    CApiSock* pSock = TakeConn(hSocket, "Sock Event BlockConnect already exist\r\n");
    if (pSock == nullptr) {
        return nullptr;
    }
    // Both this path and Connect register with unique index -1.
    CApiSockUni clsUni(hSocket, -1);
    if (!m_pPlexer->RegRead(clsUni)) {
        ReleaseConn(pSock, hSocket);
        return nullptr;
    }
    // The object is initialised only after the registration succeeds, so an earlier failure needs
    // only ReleaseConn.
    pSock->InitAccepted(this, m_clsSetting, clsUni, pLinkObj, clsParam.m_nRawMode);
    (void)clsSock.Detach();
    return pSock;
}

void* CApiSockManager::Connect(void* pLinkObj, const char* pIp, int nPort, const CApiLinkParam& clsParam)
{
    if (!IsRunning()) {
        return nullptr;
    }
    const std::string strName = FieldText(m_clsSetting.m_szMgrName, sizeof m_clsSetting.m_szMgrName);
    sockaddr_in clsAddr{};
    // Without an address the connect would reach whatever the placeholder names.
    if (!CApiIpPort(pIp != nullptr ? pIp : "", nPort).ToSockAddr(clsAddr)) {
        // Example: port 70000 is traced as 10022 (invalid argument); port 80 with an unusable
        // address is traced as 11001 (host not found).
        ApiTraceSockCode(strName.c_str(), "Connect",
                         nPort < 0 || nPort > 0xFFFF ? kCodeInvalidArgument : kCodeHostNotFound);
        return nullptr;
    }
    CApiBaseSock clsSock;
    if (!clsSock.Create(SOCK_STREAM)) {
        return nullptr;
    }
    CApiSock* pSock = TakeConn(clsSock.GetHandle(), "Sock Event BlockConnect already exist\r\n");
    if (pSock == nullptr) {
        return nullptr;
    }
    CApiSockUni clsUni(clsSock.GetHandle(), -1);
    // The connect completes later as an enSockConnect event; until then the object stays in the
    // connecting state and CloseTest applies the connect timeout.
    if (!m_pPlexer->AsyncConnect(clsUni, clsAddr)) {
        ReleaseConn(pSock, clsUni.m_hSock);
        return nullptr;
    }
    pSock->InitConnecting(this, m_clsSetting, clsUni, pLinkObj, clsParam.m_nRawMode);
    (void)clsSock.Detach();
    return pSock;
}

int CApiSockManager::CloseSock(void* hConn)
{
    CApiSock* pSock = FindConn(hConn);
    if (pSock == nullptr) {
        return 0;
    }
    CloseOrDefer(pSock);
    return 1;
}

// Graceful close: further sends are refused and the socket is shut down once queued data is gone;
// the object stays until an event or CloseTest closes it.
int CApiSockManager::Shutdown(void* hConn)
{
    CApiSock* pSock = FindConn(hConn);
    if (pSock == nullptr) {
        return 0;
    }
    pSock->RequestClose();
    return 1;
}

bool CApiSockManager::SendOne(void* hConn, const void* pPacket, int nSize, bool bQueueOnly)
{
    CApiSock* pSock = FindConn(hConn);
    if (pSock == nullptr) {
        return false;
    }
    if (bQueueOnly) {
        return pSock->QueueOnly(pPacket, nSize);
    }
    if (!pSock->Send(pPacket, nSize)) {
        return false;
    }
    // A send leaves at most two slices on the wire; what the socket would take besides must not wait for the
    // pending round, which retries only writes that have not moved for 5001 ms. Each slice either moves bytes
    // or blocks the write, so this ends.
    while (pSock->GetPendingSize() > 0 && pSock->GetWriteState() == CApiSock::enSockIoIdle && !pSock->IsError()) {
        const int nBefore = pSock->GetPendingSize();
        pSock->Flush();
        // A Flush that moved nothing without blocking the write would repeat forever, so it ends
        // the loop.
        if (pSock->GetPendingSize() == nBefore) {
            break;
        }
    }
    return true;
}

int CApiSockManager::SendMany(void* const* phConn, int nCount, const void* pPacket, int nSize, bool bQueueOnly)
{
    if (!API_ASSERT(phConn != NULL || nCount <= 0)) {
        return 0;
    }
    int nTaken = 0;
    for (int nIndex = 0; nIndex < nCount; ++nIndex) {
        // The same packet goes to each connection in turn; the count is of the connections that
        // took it.
        nTaken += SendOne(phConn[nIndex], pPacket, nSize, bQueueOnly) ? 1 : 0;
    }
    return nTaken;
}

int CApiSockManager::GetPlexerKind() const
{
    return m_nPlexerKind;
}

void CApiSockManager::OnAccept(const CApiSockUni& clsUni)
{
    // An accept the manager cannot take (not running, no free object, or a failed hash insert) has
    // its registration quarantined and its handle closed.
    CApiSock* pSock = IsRunning() ? TakeConn(clsUni.m_hSock, "Sock Event Accept already exist\r\n") : nullptr;
    if (pSock == nullptr) {
        if (m_pPlexer != nullptr) {
            m_pPlexer->PutGarbage(clsUni);
        }
        close(clsUni.m_hSock);
        return;
    }
    // Taken over before the client is asked, so that whatever the client does with the handle meanwhile
    // (sending, closing) acts on a connection of this manager.
    pSock->InitAccepted(this, m_clsSetting, clsUni, nullptr, m_clsSetting.m_nSockProto);
    CApiString strIp;
    // If this fails the address stays empty, and the client is asked anyway.
    PeerIpOf(clsUni.m_hSock, strIp);
    void* pLinkObj = nullptr;
    {
        CDeliveryScope clsScope(m_vecProcessing, pSock);
        pLinkObj = m_clsRelay.OnAccept(m_nCtrlID, pSock, strIp.GetData());
    }
    // The connection was deleted during the callback, so nothing more is done with it.
    if (pSock->GetSockHandleState() == CApiSock::enSockRegDelete) {
        return;
    }
    pSock->SetLinkObj(pLinkObj);
    // A null link object is the client's refusal; the connection closes with no close report,
    // because no link object is set.
    if (pLinkObj == nullptr) {
        CloseConn(pSock);
        return;
    }
    // A close the client asked for inside the callback was deferred as the error flag and takes
    // effect here.
    CloseIfFailed(pSock);
}

int CApiSockManager::OnSockEvent(int nCode, const CApiSockUni& clsUni)
{
    CApiSock* pSock = IsRunning() ? FindBySocket(clsUni.m_hSock) : nullptr;
    if (pSock == nullptr) {
        return enSockNotMine;
    }
    if (pSock->GetSockUni().m_uSockUnique != clsUni.m_uSockUnique) {
        // The handle belongs to this manager but under another registration: the event is stale,
        // so it is claimed and dropped.
        return enSockKnown;
    }
    switch (nCode) {
    case enSockConnect:
        // Only the first connect report is passed on; a repeat is traced and ignored.
        if (pSock->SetConnected()) {
            {
                CDeliveryScope clsScope(m_vecProcessing, pSock);
                m_clsRelay.OnConnected(m_nCtrlID, pSock->GetLinkObj());
            }
            CloseIfFailed(pSock);
        }
        break;
    case enSockRead: {
        // What arrived before the peer closed, or before the socket failed, is still delivered.
        const bool bOpen = pSock->ReadSocket();
        ProcessPackets(pSock);
        if (!bOpen) {
            // CloseConn does nothing if ProcessPackets has closed the connection already.
            CloseConn(pSock);
        }
        break;
    }
    case enSockClose:
        CloseConn(pSock);
        break;
    default:
        break;
    }
    return enSockHandled;
}

void CApiSockManager::OnClose()
{
    // Connections are dropped while m_pPlexer is still set, so their registrations still reach its
    // garbage list; the client hears last.
    DropAll();
    m_pPlexer = nullptr;
    m_clsRelay.OnClosed(m_nCtrlID);
}

void CApiSockManager::OnTimer(int nTimerId)
{
    switch (nTimerId) {
    case enTimerCloseTest:
        RunRound(ERound::Close, m_nCloseTestIndex);
        break;
    case enTimerPingTest:
        RunRound(ERound::Ping, m_nPingTestIndex);
        break;
    case enTimerPending:
        RunRound(ERound::Pending, m_nWritePendingIndex);
        break;
    default:
        // Timer ids other than the three rounds belong to the client.
        m_clsRelay.OnTimer(m_nCtrlID, nTimerId);
        break;
    }
}

void CApiSockManager::OnCheck()
{
    if (m_pSockMem != nullptr) {
        const std::uint32_t uNow = ApiGetTickCount();
        // The list is in MarkDelete order and every entry waits the same enDeleteDelay, so the
        // first entry not yet due ends the loop. While an object waits, FindConn refuses the
        // client's old handle for it; after its release the slot may serve a new connection.
        while (!m_pSockGarbage.empty() && m_pSockGarbage.front()->DeleteDue(uNow, enDeleteDelay)) {
            m_pSockMem->Release(m_pSockGarbage.front());
            m_pSockGarbage.pop_front();
        }
    }
    m_clsRelay.OnCheck(m_nCtrlID);
}

void CApiSockManager::OnMessage(CApiPlexerItem* pItem)
{
    m_clsRelay.OnMessage(m_nCtrlID, pItem);
}

void CApiSockManager::Trace(int nIndex, CApiString* pStr)
{
    m_clsRelay.OnTrace(m_nCtrlID, pStr);
    int nShouldClose = 0;
    int nRegShut = 0;
    const int nEnd = m_pSockMem != nullptr ? m_pSockMem->GetBlockCount() * kPoolSlots : 0;
    for (int nClass = 0; nClass < nEnd; ++nClass) {
        const CApiSock* pSock = m_pSockMem->GetnTh(nClass);
        if (pSock == nullptr || pSock->GetSockHandleState() == CApiSock::enSockRegDelete) {
            continue;
        }
        nShouldClose += pSock->IsError() ? 1 : 0;
        nRegShut += pSock->IsCloseRequested() ? 1 : 0;
    }
    const int nGarbage = static_cast<int>(m_pSockGarbage.size());
    TraceText(pStr, "BEGIN CApiSockManager " + std::to_string(nIndex) + "\r\n");
    ApiTraceField(pStr, "m_nSockMgrID", m_nCtrlID);
    ApiTraceField(pStr, "m_pSockHash", m_pSockHash != nullptr ? m_pSockHash->GetCount() : 0);
    ApiTraceField(pStr, "m_pSockMem", m_pSockMem != nullptr ? m_pSockMem->GetCount() : 0);
    ApiTraceField(pStr, "m_pSockGarbage", nGarbage);
    ApiTraceField(pStr, "nRegDelete", nGarbage);
    ApiTraceField(pStr, "nShouldClose", nShouldClose);
    ApiTraceField(pStr, "nRegShut", nRegShut);
    // Counts of overlapped reads and writes, kept for the layout of the trace: here every read and write is over
    // when its call returns, so none is ever outstanding.
    for (const char* pName : {"nOvReadBelow", "nOvReadOver", "nTotalWriteOv", "nTotalReadOv"}) {
        ApiTraceField(pStr, pName, std::int64_t{0});
    }
    ApiTraceField(pStr, "m_nPingTestIndex", m_nPingTestIndex);
    ApiTraceField(pStr, "m_nCloseTestIndex", m_nCloseTestIndex);
    ApiTraceField(pStr, "m_nWritePendingIndex", m_nWritePendingIndex);
    TraceText(pStr, "END============================\r\n");
}

int CApiSockManager::GetConnCount() const
{
    return m_pSockHash != nullptr ? m_pSockHash->GetCount() : 0;
}

CApiSock* CApiSockManager::FindConn(void* hConn) const
{
    if (m_pSockMem == nullptr) {
        return nullptr;
    }
    // The handle is the object's address, as returned by Connect and AttachConnected or passed to
    // the client in OnAccept.
    auto* pSock = static_cast<CApiSock*>(hConn);
    // The address is looked up among the pool's slots before anything is read through it.
    if (!API_ASSERT(m_pSockMem->IsLive(pSock))) {
        return nullptr;
    }
    // A deleted object waiting for release is no longer a connection.
    if (pSock->GetSockHandleState() == CApiSock::enSockRegDelete) {
        return nullptr;
    }
    return pSock;
}

CApiSock* CApiSockManager::FindBySocket(int hSock) const
{
    std::int64_t nValue = 0;
    // Keyed by handle alone, so one handle names at most one connection of this manager.
    if (m_pSockHash == nullptr || !m_pSockHash->Find(hSock, nValue)) {
        return nullptr;
    }
    return reinterpret_cast<CApiSock*>(static_cast<std::uintptr_t>(nValue));
}

CApiSock* CApiSockManager::TakeConn(int hSock, const char* pStaleTrace)
{
    // The system has handed out the handle number again while the old connection was still in the
    // hash, so the old one is dropped as stale first.
    if (CApiSock* pOld = FindBySocket(hSock)) {
        DropStale(pOld, pStaleTrace);
    }
    CApiSock* pSock = m_pSockMem->Alloc();
    if (pSock == nullptr) {
        return nullptr;
    }
    // A failed insert gives the object back, so the pool and the hash never disagree.
    if (m_pSockHash->Insert(hSock, AsValue(pSock)) == 0) {
        m_pSockMem->Release(pSock);
        return nullptr;
    }
    return pSock;
}

void CApiSockManager::DropStale(CApiSock* pOld, const char* pStaleTrace)
{
    ApiTraceGlobal(pStaleTrace);
    void* pLinkObj = pOld->GetLinkObj();
    // The number now names a new socket, which the old connection must neither close nor watch.
    m_pPlexer->PutGarbage(pOld->GetSockUni());
    m_pSockHash->Remove(pOld->GetSocket());
    (void)pOld->DetachSocket();
    pOld->MarkDelete();
    m_pSockGarbage.push_back(pOld);
    // The client hears of the close only if it had taken the connection.
    if (pLinkObj != nullptr) {
        m_clsRelay.OnConnClosed(m_nCtrlID, pLinkObj);
    }
}

void CApiSockManager::ProcessPackets(CApiSock* pSock)
{
    CApiSerial clsPacket;
    {
        CDeliveryScope clsScope(m_vecProcessing, pSock);
        // Stops when the connection is deleted while a packet is delivered, and on any parser
        // result other than a packet or a consumed link packet.
        while (pSock->GetSockHandleState() != CApiSock::enSockRegDelete) {
            const int nResult = pSock->ProcessRead(clsPacket);
            if (nResult == CApiStreamParser::enParseOne) {
                m_clsRelay.OnPacket(m_nCtrlID, pSock->GetLinkObj(), clsPacket);
            } else if (nResult != CApiStreamParser::enParseConsumed) {
                break;
            }
        }
    }
    // This runs outside the scope, so a parse failure, or a close the client asked for while
    // handling a packet, can take effect now.
    CloseIfFailed(pSock);
}

void CApiSockManager::CloseConn(CApiSock* pSock)
{
    // Idempotent: a connection that is already deleted is left alone.
    if (pSock->GetSockHandleState() == CApiSock::enSockRegDelete) {
        return;
    }
    // Taken before the client hears of the close, so that nothing it does meanwhile can report it a second time.
    void* pLinkObj = pSock->GetLinkObj();
    pSock->SetLinkObj(nullptr);
    if (pLinkObj != nullptr) {
        CDeliveryScope clsScope(m_vecProcessing, pSock);
        m_clsRelay.OnConnClosed(m_nCtrlID, pLinkObj);
    }
    // The connection may have been deleted through another path during the callback; then it is
    // finished.
    if (pSock->GetSockHandleState() == CApiSock::enSockRegDelete) {
        return;
    }
    // Quarantined in the plexer before the handle is closed, so events still queued for this
    // registration are recognised as stale once the number is reused.
    m_pPlexer->PutGarbage(pSock->GetSockUni());
    m_pSockHash->Remove(pSock->GetSocket());
    pSock->CloseSocket();
    pSock->MarkDelete();
    m_pSockGarbage.push_back(pSock);
}

void CApiSockManager::CloseOrDefer(CApiSock* pSock)
{
    // An object being delivered to is still in use further up the stack. The error flag makes
    // CloseIfFailed close it after the delivery, or lets the next close round do so.
    if (IsInDelivery(pSock)) {
        pSock->SetError();
        return;
    }
    CloseConn(pSock);
}

void CApiSockManager::CloseIfFailed(CApiSock* pSock)
{
    if (pSock->IsError() && !IsInDelivery(pSock)) {
        CloseConn(pSock);
    }
}

bool CApiSockManager::IsInDelivery(const CApiSock* pSock) const
{
    return std::find(m_vecProcessing.begin(), m_vecProcessing.end(), pSock->GetClassIndex()) != m_vecProcessing.end();
}

void CApiSockManager::RunRound(ERound eRound, std::int32_t& nPosition)
{
    if (!IsRunning()) {
        return;
    }
    const std::int32_t nUnit = m_clsSetting.m_nTimerUnit;
    const std::uint32_t uNow = ApiGetTickCount();
    const int nEnd = m_pSockMem->GetBlockCount() * kPoolSlots;
    // Each timer tick visits every nUnit-th slot from nPosition. Example: with nUnit 4, one tick
    // visits 0, 4, 8 and so on, the next visits 1, 5, 9, so every slot is seen once in 4 ticks.
    for (int nClass = nPosition; nClass < nEnd; nClass += nUnit) {
        CApiSock* pSock = m_pSockMem->GetnTh(nClass);
        if (pSock == nullptr || pSock->GetSockHandleState() == CApiSock::enSockRegDelete) {
            continue;
        }
        switch (eRound) {
        case ERound::Close:
            if (pSock->CloseTest(uNow, m_clsSetting.m_nTiBlockCloseTimeOut, m_clsSetting.m_nTiConnectCloseTimeOut,
                                 m_clsSetting.m_nTiPingTimeOut)) {
                // A close during the scan leaves the object in its slot, marked deleted, so later
                // slots are unaffected.
                CloseConn(pSock);
            }
            break;
        case ERound::Ping:
            pSock->PingTick(uNow, m_clsSetting.m_nTiPingTestEllapse);
            break;
        case ERound::Pending:
            pSock->PendingTick(uNow);
            break;
        }
    }
    nPosition = (nPosition + 1) % nUnit;
}

void CApiSockManager::Detach()
{
    if (m_pPlexer != nullptr) {
        // The three rounds stop and the control unregisters before the connections are dropped.
        for (std::int32_t nTimerId : {enTimerCloseTest, enTimerPingTest, enTimerPending}) {
            m_pPlexer->KillTimer(m_nCtrlID, nTimerId);
        }
        m_pPlexer->UnRegClient(m_nCtrlID);
    }
    DropAll();
    m_pPlexer = nullptr;
}

void CApiSockManager::DropAll()
{
    if (m_pSockMem != nullptr) {
        const int nEnd = m_pSockMem->GetBlockCount() * kPoolSlots;
        for (int nClass = 0; nClass < nEnd; ++nClass) {
            CApiSock* pSock = m_pSockMem->GetnTh(nClass);
            if (pSock == nullptr || pSock->GetSockHandleState() == CApiSock::enSockRegDelete) {
                continue;
            }
            // Registrations are quarantined only while a plexer is attached; OnClose calls this
            // before it clears m_pPlexer.
            if (m_pPlexer != nullptr) {
                m_pPlexer->PutGarbage(pSock->GetSockUni());
            }
            pSock->CloseSocket();
            pSock->MarkDelete();
        }
    }
    // Waiting objects are not released one by one, because the pool is destroyed below with every
    // object in it.
    m_pSockGarbage.clear();
    m_vecProcessing.clear();
    m_pSockHash.reset();
    m_pSockMem.reset();
}

void CApiSockManager::ReleaseConn(CApiSock* pSock, int hSock)
{
    // Undoes TakeConn for an object that was never initialised; the socket stays with the caller.
    m_pSockHash->Remove(hSock);
    m_pSockMem->Release(pSock);
}

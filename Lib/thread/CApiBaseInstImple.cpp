/*
 * Holds an instance's plexers, message pools, setting registries and blocking requests, each list
 * under its own lock. Started plexers add themselves through OnPlexerStarted and leave through
 * OnPlexerClosed; messages are routed to a plexer by looking up its handle by id. Blocking
 * requests register a cancel socket, and CloseAll first marks closing and writes to every cancel
 * socket, then stops every plexer outside the lock. Setting lookups are passed on to the TCP and
 * UDP registries.
 */
#include "Lib/thread/CApiBaseInstImple.h"

#include <sys/socket.h>

#include <algorithm>
#include <string>

#include "Lib/socket/CApiPlexerHandle.h"
#include "Lib/util/ApiCommon.h"
#include "Lib/util/ApiTrace.h"
#include "Lib/util/CApiString.h"

namespace {

// What wakes a blocking request: any bytes on its cancel socket.
constexpr int kCancelBytes = 8;

void TraceText(CApiString* pStr, const char* pText)
{
    if (pStr != nullptr) {
        pStr->Append(pText, static_cast<int>(std::char_traits<char>::length(pText)));
    } else {
        ApiTraceGlobal(pText);
    }
}

}  // namespace

CApiBaseInstImple::CApiBaseInstImple() : m_clsProxyInst(*this) {}

CApiBaseInstImple::~CApiBaseInstImple()
{
    CloseAll();
}

int CApiBaseInstImple::PostMessItem(CApiItemPtr<CApiBaseMessItem> pItem)
{
    if (!API_ASSERT(pItem != NULL)) {
        return 0;
    }
    // An unknown plexer id returns 0.
    CApiPlexerHandle* pHandle = FindHandle(pItem->m_clsDest.m_nPlexerID);
    if (pHandle == nullptr) {
        return 0;
    }
    // The handle takes the item; release drops the local owner so it is not freed here.
    return pHandle->PostItem(pItem.release());
}

CApiItemPool* CApiBaseInstImple::GetMessPool(std::int32_t nType)
{
    switch (nType) {
    case CApiBaseMessItem::enTypeMess:
        return &m_clsMessItemPool;
    case CApiBaseMessItem::enTypeProxy:
        return &m_clsProxyMessPool;
    case CApiBaseMessItem::enTypeLocalCall:
        return &m_clsLocalCallPool;
    default:
        // Any other type has no pool.
        return nullptr;
    }
}

CApiSetupFile* CApiBaseInstImple::GetSetUpInfo()
{
    return &m_clsSetupFile;
}

CApiSockRegistry* CApiBaseInstImple::GetRegistry(int nKind)
{
    switch (nKind) {
    case enRegTcp:
        return &m_clsTcpRegistry;
    case enRegUdp:
        return &m_clsUdpRegistry;
    default:
        return nullptr;
    }
}

bool CApiBaseInstImple::RegBlocking(int nId, int hCancelSock)
{
    CApiAutoLock lock(m_clsBlockLock);
    // Once CloseAll has begun, no new blocking request may register.
    if (m_bBlockClosing) {
        return false;
    }
    const auto it = std::find_if(m_vecBlocking.begin(), m_vecBlocking.end(),
                                 [nId](const std::pair<int, int>& clsEntry) { return clsEntry.first == nId; });
    const int nIndex = it == m_vecBlocking.end() ? -1 : static_cast<int>(it - m_vecBlocking.begin());
    // A duplicate id is rejected, so each id has at most one cancel socket.
    if (!API_ASSERT(nIndex < 0)) {
        return false;
    }
    m_vecBlocking.emplace_back(nId, hCancelSock);
    return true;
}

bool CApiBaseInstImple::UnRegBlocking(int nId)
{
    CApiAutoLock lock(m_clsBlockLock);
    std::erase_if(m_vecBlocking, [nId](const std::pair<int, int>& clsEntry) { return clsEntry.first == nId; });
    // The entry is removed either way; the result only says whether the instance is still open.
    return !m_bBlockClosing;
}

bool CApiBaseInstImple::BlockModeCanGoOn() const
{
    CApiAutoLock lock(m_clsBlockLock);
    return !m_bBlockClosing;
}

void CApiBaseInstImple::OnPlexerStarted(std::uint32_t uPlexerID, CApiPlexerHandle* pHandle)
{
    CApiAutoLock lock(m_clsPlexLock);
    // Duplicates are not checked; lookups find the first node with a matching id.
    m_pPlexList.push_back({static_cast<std::int32_t>(uPlexerID), pHandle});
}

void CApiBaseInstImple::OnPlexerClosed(std::uint32_t uPlexerID)
{
    // Gone from the list, so that posting to it fails at once rather than queueing into a closed plexer.
    TakeHandle(static_cast<std::int32_t>(uPlexerID));
}

bool CApiBaseInstImple::OnPlexerMessage(std::uint32_t uPlexerID, CApiPlexerItem* pItem)
{
    (void)uPlexerID;
    (void)pItem;
    // False: this instance handles no plexer messages itself.
    return false;
}

void CApiBaseInstImple::OnPlexerTimer(std::uint32_t uPlexerID, int nTimerId)
{
    (void)uPlexerID;
    (void)nTimerId;
}

int CApiBaseInstImple::Init(int nA, int nB)
{
    (void)nA;
    (void)nB;
    return 1;
}

int CApiBaseInstImple::BroadMessage(std::int32_t nMessID, const void* pData, int nSize)
{
    int nPosted = 0;
    for (const std::int32_t nPlexerID : GetPlexerIDs()) {
        // Sums the values PostMessItem returns, so the total reflects the posts that succeeded.
        nPosted += PostOneMess(nPlexerID, nMessID, pData, nSize);
    }
    return nPosted;
}

int CApiBaseInstImple::PostFirstPlexer(std::int32_t nMessID, const void* pData, int nSize)
{
    const std::vector<std::int32_t> vecIds = GetPlexerIDs();
    if (vecIds.empty()) {
        // -1 when no plexer is running; otherwise the result of posting to the first one
        // registered.
        return -1;
    }
    return PostOneMess(vecIds.front(), nMessID, pData, nSize);
}

int CApiBaseInstImple::PostNextPlexer(std::int32_t nPlexerID, std::int32_t nMessID, const void* pData, int nSize)
{
    const std::vector<std::int32_t> vecIds = GetPlexerIDs();
    const auto it = std::find(vecIds.begin(), vecIds.end(), nPlexerID);
    // -1 for an unknown id and for the last plexer, so callers can walk the list one step at a
    // time.
    if (it == vecIds.end() || it + 1 == vecIds.end()) {
        return -1;
    }
    return PostOneMess(*(it + 1), nMessID, pData, nSize);
}

int CApiBaseInstImple::PostOneMess(std::int32_t nPlexerID, std::int32_t nMessID, const void* pData, int nSize)
{
    CApiItemPtr<CApiMessItem> pItem = m_clsMessItemPool.Alloc();
    if (!API_ASSERT(pItem != NULL)) {
        return 0;
    }
    pItem->m_clsDest = CApiMessAddr(nPlexerID, 0);
    pItem->m_nMessID = nMessID;
    // Data is attached only for a non-null pointer and a positive size; otherwise the item carries
    // no payload.
    if (pData != nullptr && nSize > 0) {
        pItem->m_clsData.SetBuffer(pData, nSize);
    }
    return PostMessItem(std::move(pItem));
}

int CApiBaseInstImple::ClosePlexer(std::int32_t nPlexerID)
{
    // Removed from the list before stopping, so nothing new is posted to it while it shuts down.
    CApiPlexerHandle* pHandle = TakeHandle(nPlexerID);
    if (pHandle == nullptr) {
        return 0;
    }
    return pHandle->Stop() ? 1 : 0;
}

int CApiBaseInstImple::SaveLogToFile()
{
    return 1;
}

int CApiBaseInstImple::ReloadSetupFile()
{
    ApiTraceGlobal("\r\n");
    ApiTraceGlobal("SetupFileReloadFile\r\n");
    ApiTraceGlobal("\r\n");
    return m_clsSetupFile.ReloadFile();
}

int CApiBaseInstImple::CloseAll()
{
    {
        CApiAutoLock lock(m_clsBlockLock);
        // Set under the lock before waking requests, so none can register after the cancel writes.
        m_bBlockClosing = true;
        const char aZero[kCancelBytes] = {};
        for (const std::pair<int, int>& clsEntry : m_vecBlocking) {
            (void)!send(clsEntry.second, aZero, sizeof aZero, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        m_vecBlocking.clear();
    }
    std::vector<SPlexNode> vecPlexers;
    {
        CApiAutoLock lock(m_clsPlexLock);
        // Swapped out so the list is empty while the plexers stop, and OnPlexerClosed then finds
        // nothing to remove.
        vecPlexers.swap(m_pPlexList);
    }
    // Outside the lock: a plexer that stops tells this instance so from its own thread.
    bool bAllStopped = true;
    for (const SPlexNode& clsNode : vecPlexers) {
        // Stop is evaluated first, so every plexer is stopped even after one has failed.
        bAllStopped = clsNode.m_pHandle->Stop() && bAllStopped;
    }
    return bAllStopped ? 1 : 0;
}

void CApiBaseInstImple::Trace(CApiString* pStr)
{
    TraceText(pStr, "BEGIN CApiBaseInstImple========\r\n");
    ApiTraceField(pStr, "m_pMessItemPool", m_clsMessItemPool.Count());
    ApiTraceField(pStr, "m_pProxyMessPool", m_clsProxyMessPool.Count());
    // Count taken through GetPlexerIDs, which takes the plexer lock.
    ApiTraceField(pStr, "m_pPlexList", static_cast<std::int64_t>(GetPlexerIDs().size()));
    TraceText(pStr, "END============================\r\n");
}

CApiProxyInstImple* CApiBaseInstImple::GetProxyInst()
{
    return &m_clsProxyInst;
}

ApiTcpEventFunc CApiBaseInstImple::GetTcpEventFunc() const
{
    return nullptr;
}

ApiUdpEventFunc CApiBaseInstImple::GetUdpEventFunc() const
{
    return nullptr;
}

std::vector<std::int32_t> CApiBaseInstImple::GetPlexerIDs()
{
    CApiAutoLock lock(m_clsPlexLock);
    std::vector<std::int32_t> vecIds;
    // A copy, so callers walk the ids without holding the lock while they post.
    vecIds.reserve(m_pPlexList.size());
    for (const SPlexNode& clsNode : m_pPlexList) {
        vecIds.push_back(clsNode.m_nPlexerID);
    }
    return vecIds;
}

bool CApiBaseInstImple::Register(int nSerial, int hCancelSock)
{
    return RegBlocking(nSerial, hCancelSock);
}

void CApiBaseInstImple::Unregister(int nSerial)
{
    UnRegBlocking(nSerial);
}

bool CApiBaseInstImple::IsClosing() const
{
    return !BlockModeCanGoOn();
}

bool CApiBaseInstImple::TakeTcpSetting(int nSettingId, std::uint32_t uPlexerId, int nCtrlId, CApiTcpSetting& clsSetting)
{
    return m_clsTcpRegistry.TakeStub(nSettingId, uPlexerId, nCtrlId, clsSetting);
}

bool CApiBaseInstImple::TakeUdpSetting(int nSettingId, std::uint32_t uPlexerId, int nCtrlId, CApiUdpSetting& clsSetting)
{
    return m_clsUdpRegistry.TakeStub(nSettingId, uPlexerId, nCtrlId, clsSetting);
}

CApiPlexerHandle* CApiBaseInstImple::FindHandle(std::int32_t nPlexerID)
{
    CApiAutoLock lock(m_clsPlexLock);
    for (const SPlexNode& clsNode : m_pPlexList) {
        if (clsNode.m_nPlexerID == nPlexerID) {
            return clsNode.m_pHandle;
        }
    }
    return nullptr;
}

CApiPlexerHandle* CApiBaseInstImple::TakeHandle(std::int32_t nPlexerID)
{
    CApiAutoLock lock(m_clsPlexLock);
    const auto it = std::find_if(m_pPlexList.begin(), m_pPlexList.end(),
                                 [nPlexerID](const SPlexNode& clsNode) { return clsNode.m_nPlexerID == nPlexerID; });
    if (it == m_pPlexList.end()) {
        return nullptr;
    }
    CApiPlexerHandle* pHandle = it->m_pHandle;
    // Only the first matching node is removed.
    m_pPlexList.erase(it);
    return pHandle;
}

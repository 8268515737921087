/*
 * Keeps one socket multiplexer's bookkeeping on top of CApiReactor. The reactor calls back for
 * clock ticks, posted items and socket events, and each of those paths ends by delivering the
 * single pending thread-local message. Clients register by id in a list that is only marked, not
 * shrunk, while running; socket events are offered to each used client until one takes it, while
 * accept events go to the client named by the listen slot. Every registration holds an index from
 * a 4096-bit map, given back when it ends or is quarantined. Timer adds and kills are queued and
 * applied after the clock fires the active list. PrepareStart and BeginPlexer come first; ShutDown
 * tears down once.
 */
#include "Lib/socket/CApiBaseMplexer.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "Lib/socket/ApiSockError.h"
#include "Lib/socket/CApiPlexerClient.h"
#include "Lib/socket/CApiPlexerItem.h"
#include "Lib/socket/CApiPlexerOwner.h"
#include "Lib/util/ApiCommon.h"
#include "Lib/util/ApiTrace.h"
#include "Lib/util/CApiString.h"

namespace {

// Both concrete plexers are of kind 100, whose registrations are named by 4096 unique indexes.
constexpr int kUniqueCount = 4096;

// Appends to the caller's string when one is given; otherwise writes straight to the global trace.
void TraceText(CApiString* pStr, const std::string& strText)
{
    if (pStr != nullptr) {
        pStr->Append(strText.c_str(), static_cast<int>(strText.size()));
    } else {
        ApiTraceGlobal(strText.c_str());
    }
}

// Prints the bit pattern as unsigned, so -1 reads "4294967295".
std::string Unsigned(int nValue)
{
    return std::to_string(static_cast<std::uint32_t>(nValue));
}

}  // namespace

// Callbacks run once each, in order of registration, during ShutDown after the timers are
// released. None is accepted once the plexer is closing.
int CApiBaseMplexer::RegGarbage(int nId, void* pArg, CApiGarbageFunc pfnFunc)
{
    if (m_bClosing || !API_ASSERT(pfnFunc != NULL)) {
        return 0;
    }
    m_clsGarbageFuncList.push_back({nId, pArg, pfnFunc});
    return 1;
}

std::uint32_t CApiBaseMplexer::GetPlexerID() const
{
    return m_uPlexerID;
}

CApiPlexerOwner* CApiBaseMplexer::GetOwner() const
{
    return m_pOwner;
}

// Only queues the add. It takes effect after the next clock pass that passes the grain check. An
// add for a timer that is already active is dropped there, so the first interval stays.
int CApiBaseMplexer::SetTimer(int nTargetId, int nTimerId, int nInterval)
{
    if (m_bClosing) {
        return 0;
    }
    // Reported, yet kept: the clock could not honour it anyway and fires it every tick instead.
    API_ASSERT(nInterval >= 50);
    return QueueTimerChange(enTimerAdd, nTargetId, nTimerId, nInterval);
}

// Also only queued, so a timer killed from its own handler leaves the active list after the pass.
// A kill for a timer that is not active is dropped silently.
int CApiBaseMplexer::KillTimer(int nTargetId, int nTimerId)
{
    if (m_bClosing) {
        return 0;
    }
    return QueueTimerChange(enTimerKill, nTargetId, nTimerId, 0);
}

// The slot holds a single item. Filling an occupied slot is reported and the new item is released,
// so a non-null item passes to the plexer either way.
int CApiBaseMplexer::SetThrLocalMess(CApiPlexerItem* pItem)
{
    if (!API_ASSERT(pItem != NULL)) {
        return 0;
    }
    if (!API_ASSERT(m_clsThrLocalMess.m_bInited)) {
        pItem->Release();
        return 0;
    }
    m_clsThrLocalMess.m_pItem = pItem;
    m_clsThrLocalMess.m_bInited = false;
    return 1;
}

// Reuses the node left behind by UnRegClient for the same id, and otherwise appends a new one. A
// second registration of an id still in use is refused. Success returns the plexer kind.
int CApiBaseMplexer::RegClient(int nClientId, CApiPlexerClient* pClient)
{
    if (m_bClosing || !API_ASSERT(pClient != NULL)) {
        return 0;
    }
    for (SSockMgrNode& clsNode : *m_pSockMgrList) {
        if (clsNode.m_nClientId != nClientId) {
            continue;
        }
        SSockMgrNode* pCur = &clsNode;
        if (!API_ASSERT(!pCur->m_bUsed)) {
            return 0;
        }
        pCur->m_pClient = pClient;
        pCur->m_bUsed = true;
        return m_nPlexerKind;
    }
    m_pSockMgrList->push_back({nClientId, pClient, true});
    return m_nPlexerKind;
}

// Only clears the flag, so positions held by a loop running over the list by index stay valid, and
// the node can be reused by RegClient.
int CApiBaseMplexer::UnRegClient(int nClientId)
{
    if (m_pSockMgrList == nullptr) {
        return 0;
    }
    for (SSockMgrNode& clsNode : *m_pSockMgrList) {
        if (clsNode.m_nClientId != nClientId) {
            continue;
        }
        SSockMgrNode* pCur = &clsNode;
        if (!API_ASSERT(pCur->m_bUsed)) {
            return 0;
        }
        pCur->m_bUsed = false;
        return 1;
    }
    return 0;
}

bool CApiBaseMplexer::AsyncConnect(CApiSockUni& clsUni, const sockaddr_in& clsAddr)
{
    // Registered before connecting, so that a connect that completes at once is still reported.
    if (!RegSock(clsUni, CApiReactor::enWantConnect | CApiReactor::enWantRead | CApiReactor::enWantClose,
                 "AsyncSelect")) {
        return false;
    }
    // Both EINPROGRESS and EINTR mean the connect carries on and its completion arrives later as
    // an event.
    if (connect(clsUni.m_hSock, reinterpret_cast<const sockaddr*>(&clsAddr), sizeof clsAddr) == 0 ||
        errno == EINPROGRESS || errno == EINTR) {
        return true;
    }
    ApiTraceSockError(nullptr, "Connect", errno);
    // The reactor stops watching the socket and its index is returned; the reset index tells the
    // caller no registration exists.
    EndReg(clsUni);
    clsUni.m_uSockUnique = -1;
    return false;
}

bool CApiBaseMplexer::RegRead(CApiSockUni& clsUni)
{
    return RegSock(clsUni, CApiReactor::enWantRead | CApiReactor::enWantClose, "AsyncSelect");
}

// Takes the first free entry of m_aListen. Returns 0 when every entry is used or any step fails;
// the socket is then closed again and the entry stays free.
int CApiBaseMplexer::AddListen(int nClientId, const char* pIp, int nPort)
{
    if (m_bClosing) {
        return 0;
    }
    SListenSlot* pSlot = nullptr;
    for (SListenSlot& clsSlot : m_aListen) {
        if (!clsSlot.m_bUsed) {
            pSlot = &clsSlot;
            break;
        }
    }
    if (pSlot == nullptr) {
        return 0;
    }
    CApiBaseSock& clsSock = pSlot->m_clsSock;
    // Registered only once listening: a socket that neither listens nor connects reads as hung up.
    if (!clsSock.Create(SOCK_STREAM) || !clsSock.Bind(pIp, nPort) || !clsSock.Listen(SOMAXCONN)) {
        clsSock.Close();
        return 0;
    }
    // Starts at -1; RegSock fills in the index that accept events will carry and that
    // DispatchAccept compares.
    CApiSockUni clsUni(clsSock.GetHandle(), -1);
    if (!RegSock(clsUni, CApiReactor::enWantAccept | CApiReactor::enWantClose, "AsyncSelect")) {
        clsSock.Close();
        return 0;
    }
    pSlot->m_nClientId = nClientId;
    pSlot->m_uSockUnique = clsUni.m_uSockUnique;
    pSlot->m_strIp = pIp != nullptr ? pIp : "";
    pSlot->m_nPort = nPort;
    pSlot->m_bUsed = true;
    TraceText(nullptr, pSlot->m_strIp + " Listen port = " + std::to_string(nPort) + "\r\n");
    return 1;
}

// Quarantines a registration stamped with the current tick: the reactor stops watching it now, and
// the own check timer drops it after enGarbageAge. A registration already quarantined returns 0.
int CApiBaseMplexer::PutGarbage(const CApiSockUni& clsUni)
{
    if (m_pPoolGarbageList == nullptr || m_pPoolGarbageList->Find(clsUni)) {
        return 0;
    }
    // The index should be in use and in no other quarantined registration; the count helps to find a leak.
    if (!m_pUniqueGen->IsSet(clsUni.m_uSockUnique) || m_pPoolGarbageList->HasUnique(clsUni.m_uSockUnique)) {
        TraceText(nullptr, std::to_string(m_pUniqueGen->GetCount()) + "\r\n");
    }
    EndReg(clsUni);
    return m_pPoolGarbageList->Add(clsUni, ApiGetTickCount());
}

bool CApiBaseMplexer::RegReadOnly(CApiSockUni& clsUni)
{
    return RegSock(clsUni, CApiReactor::enWantRead, "AsyncSelect");
}

void CApiBaseMplexer::Trace(CApiString* pStr)
{
    if (m_pSockMgrList != nullptr) {
        // Client traces are numbered over used nodes only, so the numbers have no gaps.
        int nIndex = 0;
        for (size_t nNode = 0; nNode < m_pSockMgrList->size(); ++nNode) {
            // Copied and indexed rather than iterated by reference: a callback may register a
            // client, and push_back can move the vector's storage. The size is reread each pass,
            // so added clients are visited too.
            const SSockMgrNode clsNode = (*m_pSockMgrList)[nNode];
            if (clsNode.m_bUsed) {
                clsNode.m_pClient->Trace(nIndex++, pStr);
            }
        }
    }
    TraceText(pStr, "BEGIN CApiBaseMplexer\r\n");
    ApiTraceField(pStr, "m_uPlexerID", static_cast<std::int32_t>(m_uPlexerID));
    ApiTraceField(pStr, "m_pTimerList", m_pTimerList != nullptr ? m_pTimerList->GetSize() : 0);
    ApiTraceField(pStr, "m_pTimerMoList", m_pTimerMoList != nullptr ? m_pTimerMoList->GetSize() : 0);
    ApiTraceField(pStr, "m_pUniqueGen", m_pUniqueGen != nullptr ? m_pUniqueGen->GetCount() : 0);
    ApiTraceField(pStr, "m_pPoolGarbageList", m_pPoolGarbageList != nullptr ? m_pPoolGarbageList->GetCount() : 0);
    if (m_pPoolGarbageList != nullptr) {
        m_pPoolGarbageList->Trace(pStr);
    }
    ApiTraceField(pStr, "m_pSockMgrList",
                  m_pSockMgrList != nullptr ? static_cast<std::int64_t>(m_pSockMgrList->size()) : 0);
    TraceText(pStr, "END============================\r\n");
}

// Timers other than the plexer's own go to the owner. The own check asks each used client for its
// periodic check, then expires quarantined registrations older than enGarbageAge.
void CApiBaseMplexer::OnTimer(int nTimerId)
{
    if (nTimerId != enOwnCheckTimer) {
        if (m_pOwner != nullptr) {
            m_pOwner->OnPlexerTimer(m_uPlexerID, nTimerId);
        }
        return;
    }
    if (m_pSockMgrList == nullptr) {
        return;
    }
    for (size_t nNode = 0; nNode < m_pSockMgrList->size(); ++nNode) {
        const SSockMgrNode clsNode = (*m_pSockMgrList)[nNode];
        if (clsNode.m_bUsed) {
            clsNode.m_pClient->OnCheck();
        }
    }
    m_pPoolGarbageList->Expire(ApiGetTickCount(), enGarbageAge);
}

// The base answers false, so items addressed to the plexer itself fall through to the owner.
bool CApiBaseMplexer::OnMessage(CApiPlexerItem* pItem)
{
    (void)pItem;
    return false;
}

// On success the reactor holds the item until it is delivered and released. If posting fails, the
// item is released here, so the caller never releases it after this call.
int CApiBaseMplexer::PostItem(CApiPlexerItem* pItem)
{
    if (!API_ASSERT(pItem != NULL)) {
        return 0;
    }
    if (m_clsReactor.PostItem(pItem)) {
        return 1;
    }
    pItem->Release();
    return 0;
}

// Asks the kernel for the bound address and converts its port from network byte order. A free or
// out-of-range slot, or a failing query, returns 0.
int CApiBaseMplexer::GetListenPort(int nSlot) const
{
    if (nSlot < 0 || nSlot >= enListenCount || !m_aListen[nSlot].m_bUsed) {
        return 0;
    }
    sockaddr_in clsAddr{};
    socklen_t nLength = sizeof clsAddr;
    if (getsockname(m_aListen[nSlot].m_clsSock.GetHandle(), reinterpret_cast<sockaddr*>(&clsAddr), &nLength) != 0) {
        return 0;
    }
    return ntohs(clsAddr.sin_port);
}

// Must run once before BeginPlexer. A second call is reported and fails because the reactor is
// already set up.
bool CApiBaseMplexer::PrepareStart(std::uint32_t uPlexerID, CApiPlexerOwner* pOwner)
{
    if (!API_ASSERT(!m_clsReactor.IsInited()) || !m_clsReactor.Init(this)) {
        return false;
    }
    m_uPlexerID = uPlexerID;
    m_pOwner = pOwner;
    return true;
}

void CApiBaseMplexer::BeginPlexer()
{
    m_uLastCheckTick = ApiGetTickCount();
    m_pSockMgrList = std::make_unique<std::vector<SSockMgrNode>>();
    m_pPoolGarbageList = std::make_unique<CApiSockGarbageList>();
    m_pTimerList = std::make_unique<CApiPtrArray<STimerNode>>();
    m_pTimerMoList = std::make_unique<CApiPtrArray<STimerNode>>();
    m_pUniqueGen = std::make_unique<CApiBitmap>();
    m_pUniqueGen->Init(kUniqueCount);
    m_bClosing = false;
    // Placed after the lists exist and m_bClosing is cleared: SetTimer returns 0 while closing,
    // and QueueTimerChange needs the change list for its node.
    SetTimer(0, enOwnCheckTimer, enOwnCheckInterval);
    if (m_pOwner != nullptr) {
        m_pOwner->OnPlexerStarted(m_uPlexerID, this);
    }
}

void CApiBaseMplexer::ShutDown()
{
    if (m_bShutDown) {
        return;
    }
    m_bShutDown = true;
    // Set before the clients hear OnClose, so whatever they try to register, schedule or listen on
    // from there is refused.
    m_bClosing = true;
    if (m_pSockMgrList != nullptr) {
        // A client may leave while another closes; only those still registered hear it.
        for (size_t nNode = 0; nNode < m_pSockMgrList->size(); ++nNode) {
            const SSockMgrNode clsNode = (*m_pSockMgrList)[nNode];
            if (clsNode.m_bUsed) {
                clsNode.m_pClient->OnClose();
            }
        }
    }
    m_pSockMgrList.reset();
    for (SListenSlot& clsSlot : m_aListen) {
        if (clsSlot.m_bUsed) {
            m_clsReactor.Unregister(clsSlot.m_clsSock.GetHandle(), clsSlot.m_uSockUnique);
            clsSlot.m_clsSock.Close();
            clsSlot.m_bUsed = false;
        }
    }
    m_pUniqueGen.reset();
    m_pPoolGarbageList.reset();
    // Nodes go back to the pool before the lists that point at them are destroyed.
    ReleaseTimers();
    m_pTimerList.reset();
    m_pTimerMoList.reset();
    // The list is emptied by the exchange before any callback runs, so each callback runs exactly
    // once.
    for (const SGarbageFunc& clsFunc : std::exchange(m_clsGarbageFuncList, {})) {
        clsFunc.m_pfnFunc(clsFunc.m_pArg);
    }
    // An occupied slot still holds its item, which is released here.
    if (!m_clsThrLocalMess.m_bInited) {
        CApiPlexerItem* pItem = std::exchange(m_clsThrLocalMess, SThrLocalMess{}).m_pItem;
        pItem->Release();
    }
    // Whatever was posted and not yet delivered is still released, so that no item's release is lost.
    for (CApiPlexerItem* pItem : m_clsReactor.CloseQueue()) {
        pItem->Release();
    }
    if (m_pOwner != nullptr) {
        m_pOwner->OnPlexerClosed(m_uPlexerID);
    }
}

void CApiBaseMplexer::OnReactorClock()
{
    ClockTick();
    DeliverThrLocalMess();
}

// A nonzero destination goes to that client, or nowhere when no such client is registered.
// Otherwise the plexer's OnMessage tries first, then the owner. The item is released here
// afterwards, so handlers must not release it.
void CApiBaseMplexer::OnReactorItem(CApiPlexerItem* pItem)
{
    const int nDest = pItem->GetDestClient();
    if (nDest != 0) {
        if (CApiPlexerClient* pClient = FindClient(nDest)) {
            pClient->OnMessage(pItem);
        }
    } else if (!OnMessage(pItem) && m_pOwner != nullptr) {
        m_pOwner->OnPlexerMessage(m_uPlexerID, pItem);
    }
    pItem->Release();
    DeliverThrLocalMess();
}

bool CApiBaseMplexer::OnReactorSock(int hSock, int nUnique, std::uint32_t uEvent)
{
    // The reactor learns whether a client took the event.
    const bool bTaken = DispatchSockEvent(CApiSockUni(hSock, nUnique), uEvent);
    DeliverThrLocalMess();
    return bTaken;
}

void CApiBaseMplexer::OnReactorQuit()
{
    RequestStop();
}

void CApiBaseMplexer::ClockTick()
{
    if (m_pTimerList == nullptr) {
        return;
    }
    const std::uint32_t uNow = ApiGetTickCount();
    // Unsigned subtraction survives the tick counter wrapping. For example, with the last check at
    // 0xFFFFFFFE and now at 5, the difference is 7.
    if (uNow - m_uLastCheckTick <= enClockGrain) {
        return;
    }
    m_uLastCheckTick = uNow;
    // Timers set or killed from a handler wait in the change list, so this list stays as it is while it fires.
    for (int nIndex = 0; nIndex < m_pTimerList->GetSize(); ++nIndex) {
        STimerNode* pNode = m_pTimerList->GetAt(nIndex);
        // A timer fires only once strictly more than its interval has passed. With an interval of
        // 100 and a last tick of 1000, now = 1100 skips it and now = 1101 fires it.
        if (static_cast<std::uint32_t>(pNode->m_nInterval) >= uNow - pNode->m_uLastTick) {
            continue;
        }
        pNode->m_uLastTick = uNow;
        const int nTargetId = pNode->m_nTargetId;
        const int nTimerId = pNode->m_nTimerId;
        if (nTargetId == 0) {
            OnTimer(nTimerId);
        } else if (CApiPlexerClient* pClient = FindClient(nTargetId)) {
            pClient->OnTimer(nTimerId);
        }
    }
    ApplyTimerChanges(uNow);
}

// Replays the queued changes in order against the active list, then empties the queue.
void CApiBaseMplexer::ApplyTimerChanges(std::uint32_t uNow)
{
    for (int nIndex = 0; nIndex < m_pTimerMoList->GetSize(); ++nIndex) {
        STimerNode* pChange = m_pTimerMoList->GetAt(nIndex);
        const int nActive = FindTimer(pChange->m_nTargetId, pChange->m_nTimerId);
        if (pChange->m_nOp == enTimerAdd && nActive < 0) {
            // An op of 0 marks an active timer. On success the node itself moves into the active
            // list instead of going back to the pool.
            pChange->m_nOp = 0;
            pChange->m_uLastTick = uNow;
            if (m_pTimerList->Add(pChange) >= 0) {
                continue;
            }
        } else if (pChange->m_nOp == enTimerKill && nActive >= 0) {
            m_clsTimerPool.Release(m_pTimerList->GetAt(nActive));
            m_pTimerList->RemoveAt(nActive);
        }
        // Reached for a change that was dropped (a duplicate add, a kill of an inactive timer, or
        // a failed Add) and after a completed kill.
        m_clsTimerPool.Release(pChange);
    }
    m_pTimerMoList->RemoveAll();
}

// Takes a pooled node for each change. It returns 0, keeping nothing, when the pool or the change
// list cannot take it.
int CApiBaseMplexer::QueueTimerChange(int nOp, int nTargetId, int nTimerId, int nInterval)
{
    STimerNode* pNode = m_clsTimerPool.Alloc();
    if (pNode == nullptr) {
        return 0;
    }
    pNode->m_nOp = nOp;
    pNode->m_nTargetId = nTargetId;
    pNode->m_nTimerId = nTimerId;
    pNode->m_nInterval = nInterval;
    if (m_pTimerMoList->Add(pNode) < 0) {
        m_clsTimerPool.Release(pNode);
        return 0;
    }
    return 1;
}

// Returns the index in the active list, or -1. Only active timers are searched, never queued ones.
int CApiBaseMplexer::FindTimer(int nTargetId, int nTimerId) const
{
    for (int nIndex = 0; nIndex < m_pTimerList->GetSize(); ++nIndex) {
        const STimerNode* pNode = m_pTimerList->GetAt(nIndex);
        if (pNode->m_nTargetId == nTargetId && pNode->m_nTimerId == nTimerId) {
            return nIndex;
        }
    }
    return -1;
}

bool CApiBaseMplexer::DispatchSockEvent(const CApiSockUni& clsUni, std::uint32_t uEvent)
{
    if (m_pSockMgrList == nullptr) {
        return false;
    }
    // The low 16 bits carry the event flags. Any bit in the upper half is treated as a failure
    // below.
    const std::uint32_t uFlags = uEvent & 0xFFFF;
    if ((uFlags & CApiReactor::enFdAccept) != 0) {
        // Accept is checked first, whatever else is set.
        return DispatchAccept(clsUni);
    }
    int nCode = CApiPlexerClient::enSockNone;
    // Close outranks connect, which outranks read, which outranks write. A read flag together with
    // any upper-half bit is therefore delivered as enSockClose, and no known flag at all is
    // delivered as enSockNone.
    if ((uEvent >> 16) != 0 || (uFlags & CApiReactor::enFdClose) != 0) {
        nCode = CApiPlexerClient::enSockClose;
    } else if ((uFlags & CApiReactor::enFdConnect) != 0) {
        nCode = CApiPlexerClient::enSockConnect;
    } else if ((uFlags & CApiReactor::enFdRead) != 0) {
        nCode = CApiPlexerClient::enSockRead;
    } else if ((uFlags & CApiReactor::enFdWrite) != 0) {
        nCode = CApiPlexerClient::enSockWrite;
    }
    for (size_t nNode = 0; nNode < m_pSockMgrList->size(); ++nNode) {
        const SSockMgrNode clsNode = (*m_pSockMgrList)[nNode];
        if (clsNode.m_bUsed && clsNode.m_pClient->OnSockEvent(nCode, clsUni) == CApiPlexerClient::enSockHandled) {
            return true;
        }
    }
    // Quarantined sockets and listen sockets may still report events. These are ignored quietly,
    // and only a handle nobody claims is traced.
    if (m_pPoolGarbageList->Find(clsUni)) {
        return false;
    }
    for (const SListenSlot& clsSlot : m_aListen) {
        if (clsSlot.m_bUsed && clsSlot.m_clsSock.GetHandle() == clsUni.m_hSock) {
            return false;
        }
    }
    TraceText(nullptr, "Unknown Handle : " + Unsigned(clsUni.m_hSock) + " uUnique = " +
                           std::to_string(clsUni.m_uSockUnique) + " EVENT : " + std::to_string(uEvent) + "\r\n");
    return false;
}

bool CApiBaseMplexer::DispatchAccept(const CApiSockUni& clsUni)
{
    SListenSlot* pListen = nullptr;
    for (SListenSlot& clsSlot : m_aListen) {
        // Both handle and index must match, so an event left over from an earlier use of the same
        // descriptor finds no slot.
        if (clsSlot.m_bUsed && clsSlot.m_clsSock.GetHandle() == clsUni.m_hSock &&
            clsSlot.m_uSockUnique == clsUni.m_uSockUnique) {
            pListen = &clsSlot;
            break;
        }
    }
    if (pListen == nullptr) {
        TraceText(nullptr, "Accept Handle = " + Unsigned(clsUni.m_hSock) + " doesnot exist\r\n");
        return false;
    }
    const int hAccepted = pListen->m_clsSock.Accept();
    if (hAccepted < 0) {
        // A connection that went away before it was taken is routine. Anything else (no descriptors left) would
        // keep the socket readable, so the slot stops listening rather than spin.
        const int nError = errno;
        if (nError == EAGAIN || nError == EWOULDBLOCK || nError == ECONNABORTED || nError == EINTR) {
            return true;
        }
        ApiTraceSockError(nullptr, "pListen->Accept()", nError);
        return false;
    }
    CApiPlexerClient* pClient = FindClient(pListen->m_nClientId);
    CApiSockUni clsAccepted(hAccepted, -1);
    // Without a client to take it, or without a registration, the connection is refused rather than left
    // waiting in the backlog, where it would keep the listen socket readable.
    if (pClient == nullptr || !RegSock(clsAccepted, CApiReactor::enWantRead | CApiReactor::enWantClose,
                                       "WSAAsyncSelect")) {
        // The descriptor was never handed to a client, so it is closed here and the event still
        // counts as taken.
        close(hAccepted);
        return true;
    }
    pClient->OnAccept(clsAccepted);
    return true;
}

// Unlike OnReactorItem, a zero destination goes straight to the owner without the plexer's own
// OnMessage.
void CApiBaseMplexer::DeliverThrLocalMess()
{
    if (m_clsThrLocalMess.m_bInited) {
        return;
    }
    // The slot is free again before the receiver runs, so the receiver can fill it for the next event.
    CApiPlexerItem* pItem = std::exchange(m_clsThrLocalMess, SThrLocalMess{}).m_pItem;
    const int nDest = pItem->GetDestClient();
    if (nDest != 0) {
        if (CApiPlexerClient* pClient = FindClient(nDest)) {
            pClient->OnMessage(pItem);
        }
    } else if (m_pOwner != nullptr) {
        m_pOwner->OnPlexerMessage(m_uPlexerID, pItem);
    }
    pItem->Release();
}

CApiPlexerClient* CApiBaseMplexer::FindClient(int nClientId) const
{
    if (m_pSockMgrList == nullptr) {
        return nullptr;
    }
    for (const SSockMgrNode& clsNode : *m_pSockMgrList) {
        if (clsNode.m_bUsed && clsNode.m_nClientId == nClientId) {
            return clsNode.m_pClient;
        }
    }
    return nullptr;
}

// Returns -1 once every one of the bitmap's bits is taken; otherwise returns a free index taken
// from the bitmap.
int CApiBaseMplexer::TakeUnique()
{
    // A registration without an index would never hear of its socket; refusing it lets the caller fail at once.
    if (m_pUniqueGen->GetCount() >= m_pUniqueGen->GetBitCount()) {
        TraceText(nullptr, "m_pUniqueGen full = " + std::to_string(m_pUniqueGen->GetCount()) + "\r\n");
        return -1;
    }
    return m_pUniqueGen->Alloc();
}

bool CApiBaseMplexer::RegSock(CApiSockUni& clsUni, std::uint32_t uWant, const char* pWord)
{
    // Reset first so that every failure leaves the caller with -1.
    clsUni.m_uSockUnique = -1;
    if (m_bClosing || !API_ASSERT(g_ApiIsValidSock(clsUni.m_hSock))) {
        return false;
    }
    // A plexer thread must never block in a socket call, and a child process must not inherit the socket.
    if (!CApiBaseSock::MakeNonBlocking(clsUni.m_hSock)) {
        return false;
    }
    fcntl(clsUni.m_hSock, F_SETFD, FD_CLOEXEC);
    const int nUnique = TakeUnique();
    if (nUnique < 0) {
        return false;
    }
    if (!m_clsReactor.Register(clsUni.m_hSock, nUnique, uWant)) {
        ApiTraceSockError(nullptr, pWord, errno);
        // The index goes back at once, so a failed registration does not use one up.
        m_pUniqueGen->Free(nUnique);
        return false;
    }
    clsUni.m_uSockUnique = nUnique;
    return true;
}

// The reactor stops watching the socket, and the index is freed only while the bitmap still marks
// it as in use.
void CApiBaseMplexer::EndReg(const CApiSockUni& clsUni)
{
    m_clsReactor.Unregister(clsUni.m_hSock, clsUni.m_uSockUnique);
    if (m_pUniqueGen->IsSet(clsUni.m_uSockUnique)) {
        m_pUniqueGen->Free(clsUni.m_uSockUnique);
    }
}

// Either list may be null, as before BeginPlexer. Their nodes go back to the pool, and the lists
// remain but empty.
void CApiBaseMplexer::ReleaseTimers()
{
    for (CApiPtrArray<STimerNode>* pList : {m_pTimerList.get(), m_pTimerMoList.get()}) {
        if (pList == nullptr) {
            continue;
        }
        for (int nIndex = 0; nIndex < pList->GetSize(); ++nIndex) {
            m_clsTimerPool.Release(pList->GetAt(nIndex));
        }
        pList->RemoveAll();
    }
}

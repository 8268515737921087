#include "Lib/socket/CApiReactor.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "Lib/socket/ApiSockError.h"
#include "Lib/socket/CApiPlexerItem.h"
#include "Lib/util/ApiCommon.h"

namespace {

// No registration can carry it: unique indexes and handles are never negative.
constexpr std::uint64_t kWakeKey = ~std::uint64_t{0};
constexpr int kMaxReports = 64;

std::uint64_t KeyOf(int hSock, int nUnique)
{
    return std::uint64_t{static_cast<std::uint32_t>(nUnique)} << 32 | static_cast<std::uint32_t>(hSock);
}

// Takes the pending error, as Windows does when it reports a connect or a close.
int TakeSockError(int hSock)
{
    int nError = 0;
    socklen_t nLength = sizeof nError;
    if (getsockopt(hSock, SOL_SOCKET, SO_ERROR, &nError, &nLength) != 0) {
        return errno;
    }
    return nError;
}

// The high word of a notification. An errno without a Windows Sockets code still has to read as a failure.
std::uint32_t ErrorWord(int nErrno)
{
    if (nErrno == 0) {
        return 0;
    }
    const int nCode = ApiSockErrorCode(nErrno);
    return static_cast<std::uint32_t>((nCode != 0 ? nCode : nErrno) & 0xFFFF) << 16;
}

int PendingInput(int hSock)
{
    int nBytes = 0;
    return ioctl(hSock, FIONREAD, &nBytes) == 0 ? nBytes : 0;
}

class CDispatchScope {
public:
    explicit CDispatchScope(bool& bFlag) : m_bFlag(bFlag) { m_bFlag = true; }
    ~CDispatchScope() { m_bFlag = false; }
    CDispatchScope(const CDispatchScope&) = delete;
    CDispatchScope& operator=(const CDispatchScope&) = delete;

private:
    bool& m_bFlag;
};

}  // namespace

CApiReactor::~CApiReactor()
{
    for (CApiPlexerItem* pItem : CloseQueue()) {
        pItem->Release();
    }
    if (m_hWake >= 0) {
        close(m_hWake);
    }
    if (m_hEpoll >= 0) {
        close(m_hEpoll);
    }
}

bool CApiReactor::Init(CSink* pSink)
{
    if (!API_ASSERT(m_hEpoll < 0) || !API_ASSERT(pSink != NULL)) {
        return false;
    }
    const int hEpoll = epoll_create1(EPOLL_CLOEXEC);
    if (hEpoll < 0) {
        ApiTraceSockError(nullptr, "epoll_create", errno);
        return false;
    }
    const int hWake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (hWake < 0) {
        ApiTraceSockError(nullptr, "eventfd", errno);
        close(hEpoll);
        return false;
    }
    epoll_event clsEvent{};
    clsEvent.events = EPOLLIN;
    clsEvent.data.u64 = kWakeKey;
    if (epoll_ctl(hEpoll, EPOLL_CTL_ADD, hWake, &clsEvent) != 0) {
        ApiTraceSockError(nullptr, "AsyncSelect", errno);
        close(hWake);
        close(hEpoll);
        return false;
    }
    m_hEpoll = hEpoll;
    m_hWake = hWake;
    m_pSink = pSink;
    m_tNextClock = std::chrono::steady_clock::now() + std::chrono::milliseconds(enClockPeriod);
    std::lock_guard lock(m_mtxQueue);
    m_bQueueOpen = true;
    return true;
}

bool CApiReactor::Register(int hSock, int nUnique, std::uint32_t uWant)
{
    if (!API_ASSERT(m_hEpoll >= 0) || !API_ASSERT(hSock >= 0 && nUnique >= 0)) {
        return false;
    }
    if (m_mapReg.erase(hSock) != 0) {
        // The old registration's handle was closed without leaving (the system then forgot it already) or is
        // registered anew; either way it starts over.
        epoll_ctl(m_hEpoll, EPOLL_CTL_DEL, hSock, nullptr);
    }
    SReg clsReg;
    clsReg.nUnique = nUnique;
    clsReg.uWant = uWant;
    clsReg.bConnecting = (uWant & enWantConnect) != 0;
    if (!Arm(EPOLL_CTL_ADD, hSock, clsReg)) {
        return false;
    }
    m_mapReg[hSock] = clsReg;
    return true;
}

bool CApiReactor::Unregister(int hSock, int nUnique)
{
    if (!IsRegistered(hSock, nUnique)) {
        return false;
    }
    // Fails harmlessly when the handle is closed already.
    epoll_ctl(m_hEpoll, EPOLL_CTL_DEL, hSock, nullptr);
    m_mapReg.erase(hSock);
    return true;
}

bool CApiReactor::IsRegistered(int hSock, int nUnique) const
{
    const auto it = m_mapReg.find(hSock);
    return it != m_mapReg.end() && it->second.nUnique == nUnique;
}

bool CApiReactor::PostItem(CApiPlexerItem* pItem)
{
    {
        std::lock_guard lock(m_mtxQueue);
        if (!m_bQueueOpen) {
            return false;
        }
        m_queItems.push_back(pItem);
    }
    const std::uint64_t uOne = 1;
    // The counter cannot overflow in practice; a failed write would only mean it is already non-zero.
    (void)!write(m_hWake, &uOne, sizeof uOne);
    return true;
}

bool CApiReactor::PostQuit()
{
    {
        std::lock_guard lock(m_mtxQueue);
        if (!m_bQueueOpen) {
            return false;
        }
        m_bQuitPosted = true;
    }
    const std::uint64_t uOne = 1;
    (void)!write(m_hWake, &uOne, sizeof uOne);
    return true;
}

std::deque<CApiPlexerItem*> CApiReactor::CloseQueue()
{
    std::lock_guard lock(m_mtxQueue);
    m_bQueueOpen = false;
    m_bQuitPosted = false;
    std::deque<CApiPlexerItem*> queItems;
    queItems.swap(m_queItems);
    return queItems;
}

int CApiReactor::Pump(int nTimeoutMs)
{
    if (m_bDispatching || m_hEpoll < 0) {
        return 0;
    }
    epoll_event arrEvents[kMaxReports];
    const int nReady = epoll_wait(m_hEpoll, arrEvents, kMaxReports, nTimeoutMs);
    if (nReady <= 0) {
        return 0;
    }
    CDispatchScope scope(m_bDispatching);
    for (int nIndex = 0; nIndex < nReady; ++nIndex) {
        const std::uint64_t uKey = arrEvents[nIndex].data.u64;
        if (uKey == kWakeKey) {
            DrainQueue();
        } else {
            DispatchReady(static_cast<int>(static_cast<std::uint32_t>(uKey)), static_cast<int>(uKey >> 32),
                          arrEvents[nIndex].events);
        }
    }
    return nReady;
}

void CApiReactor::RunClock()
{
    if (m_bDispatching || m_pSink == nullptr) {
        return;
    }
    {
        CDispatchScope scope(m_bDispatching);
        m_pSink->OnReactorClock();
    }
    m_tNextClock = std::chrono::steady_clock::now() + std::chrono::milliseconds(enClockPeriod);
}

void CApiReactor::RunOnce()
{
    const auto tNow = std::chrono::steady_clock::now();
    const int nWaitMs =
        tNow < m_tNextClock
            ? static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(m_tNextClock - tNow).count())
            : 0;
    Pump(nWaitMs);
    if (std::chrono::steady_clock::now() >= m_tNextClock) {
        RunClock();
    }
}

void CApiReactor::DrainQueue()
{
    std::uint64_t uCount = 0;
    // Reset first: a post after the swap below must wake the next wait.
    (void)!read(m_hWake, &uCount, sizeof uCount);
    std::deque<CApiPlexerItem*> queItems;
    bool bQuit = false;
    {
        std::lock_guard lock(m_mtxQueue);
        queItems.swap(m_queItems);
        bQuit = m_bQuitPosted;
        m_bQuitPosted = false;
    }
    for (CApiPlexerItem* pItem : queItems) {
        m_pSink->OnReactorItem(pItem);
    }
    if (bQuit) {
        m_pSink->OnReactorQuit();
    }
}

void CApiReactor::DispatchReady(int hSock, int nUnique, std::uint32_t uEvents)
{
    const auto it = m_mapReg.find(hSock);
    if (it == m_mapReg.end() || it->second.nUnique != nUnique) {
        // An earlier report of the same wait ended this registration; its handle may already be closed or even
        // reused, so nothing is asked of it. The plexer absorbs or reports the event as Windows would have.
        m_pSink->OnReactorSock(hSock, nUnique,
                               (uEvents & (EPOLLERR | EPOLLHUP | EPOLLRDHUP)) != 0 ? enFdClose : enFdRead);
        return;
    }
    const std::uint32_t uWant = it->second.uWant;
    const bool bConnecting = it->second.bConnecting;
    bool bDelivered = false;
    bool bAllTaken = true;
    // After a close (or a failed connect) Windows reports nothing more for the socket.
    bool bEnded = false;
    auto Deliver = [&](std::uint32_t uEvent) {
        bDelivered = true;
        if (!m_pSink->OnReactorSock(hSock, nUnique, uEvent)) {
            bAllTaken = false;
        }
    };

    if ((uWant & enWantAccept) != 0) {
        if ((uEvents & EPOLLIN) != 0) {
            Deliver(enFdAccept);
        } else if ((uEvents & (EPOLLERR | EPOLLHUP)) != 0) {
            Deliver(enFdClose | ErrorWord(TakeSockError(hSock)));
            bEnded = true;
        }
    } else {
        if (bConnecting && (uEvents & (EPOLLOUT | EPOLLERR | EPOLLHUP)) != 0) {
            const int nError = TakeSockError(hSock);
            it->second.bConnecting = false;
            Deliver(enFdConnect | ErrorWord(nError));
            bEnded = nError != 0;
        }
        // A datagram socket asks for reads only; its errors (an ICMP answer) are read out by its next receive.
        const bool bReadOnly = (uWant & enWantClose) == 0;
        if (!bEnded && (uWant & enWantRead) != 0 && IsRegistered(hSock, nUnique)) {
            const bool bReadable = bReadOnly ? (uEvents & (EPOLLIN | EPOLLERR)) != 0
                                             : (uEvents & EPOLLIN) != 0 && PendingInput(hSock) > 0;
            if (bReadable) {
                Deliver(enFdRead);
            }
        }
        // Data that arrived before the hang-up is read first: the close waits while input is left.
        if (!bEnded && !bReadOnly && (uEvents & (EPOLLERR | EPOLLHUP | EPOLLRDHUP)) != 0 &&
            IsRegistered(hSock, nUnique) && ((uEvents & EPOLLERR) != 0 || PendingInput(hSock) == 0)) {
            Deliver(enFdClose | ErrorWord(TakeSockError(hSock)));
            bEnded = true;
        }
    }

    const auto itNow = m_mapReg.find(hSock);
    if (itNow != m_mapReg.end() && itNow->second.nUnique == nUnique && !bEnded && bDelivered && bAllTaken) {
        Arm(EPOLL_CTL_MOD, hSock, itNow->second);
    }
}

bool CApiReactor::Arm(int nOp, int hSock, const SReg& clsReg)
{
    epoll_event clsEvent{};
    clsEvent.events = EPOLLONESHOT;
    if ((clsReg.uWant & (enWantRead | enWantAccept)) != 0) {
        clsEvent.events |= EPOLLIN;
    }
    if ((clsReg.uWant & enWantClose) != 0) {
        clsEvent.events |= EPOLLRDHUP;
    }
    if (clsReg.bConnecting) {
        clsEvent.events |= EPOLLOUT;
    }
    clsEvent.data.u64 = KeyOf(hSock, clsReg.nUnique);
    return epoll_ctl(m_hEpoll, nOp, hSock, &clsEvent) == 0;
}

/*
 * Test doubles and socket helpers for the plexer tests: a fake tick the library reads in place of
 * the clock, a line log that callbacks on any thread append to and tests wait on, a client and an
 * owner that log each callback, and blocking loopback TCP helpers. Client and owner write into one
 * shared PlexerLog, so a test reads their callbacks as one ordered series of lines. The fields
 * idExpected and idPlexer turn a callback that arrives on an unexpected thread into a count rather
 * than a failure.
 */
#include "tests/Lib/socket/support/PlexerTestKit.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "Lib/util/ApiCommon.h"

PlexerFakeTick::PlexerFakeTick(std::uint32_t uStart) : m_uNow(uStart)
{
    // The lambda captures this, so the fake must outlive every tick read; the destructor hands the
    // library a null source again.
    ApiSetTickSource([this] { return m_uNow.load(); });
}

PlexerFakeTick::~PlexerFakeTick()
{
    ApiSetTickSource(nullptr);
}

void PlexerLog::Add(const std::string& strLine)
{
    // Notified under the lock: a waiter that wakes may end the log's life as soon as the lock is free.
    std::lock_guard lock(m_mtx);
    m_vecLines.push_back(strLine);
    m_cv.notify_all();
}

std::vector<std::string> PlexerLog::Lines() const
{
    std::lock_guard lock(m_mtx);
    return m_vecLines;
}

int PlexerLog::Count(const std::string& strLine) const
{
    std::lock_guard lock(m_mtx);
    return static_cast<int>(std::count(m_vecLines.begin(), m_vecLines.end(), strLine));
}

// The predicate form rechecks the count on each wake, so spurious wakeups and unrelated lines do
// not end the wait. For WaitFor("a accept", 2) it returns true once two equal lines are in, and
// false after nMaxMs.
bool PlexerLog::WaitFor(const std::string& strLine, int nTimes, int nMaxMs) const
{
    std::unique_lock lock(m_mtx);
    return m_cv.wait_for(lock, std::chrono::milliseconds(nMaxMs), [&] {
        return std::count(m_vecLines.begin(), m_vecLines.end(), strLine) >= nTimes;
    });
}

void PlexerClient::Own(const CApiSockUni& clsUni)
{
    m_vecOwned.push_back(clsUni);
}

void PlexerClient::Note(const std::string& strLine)
{
    // A default id means no thread was asked for, so nothing is counted. A mismatch is counted,
    // not asserted, so the callback still logs and reacts.
    if (idExpected != std::thread::id() && std::this_thread::get_id() != idExpected) {
        ++nWrongThread;
    }
    // Lines read "<name> <event>", e.g. "srv sock 3" for a client named srv.
    m_clsLog.Add(m_strName + " " + strLine);
}

void PlexerClient::OnAccept(const CApiSockUni& clsUni)
{
    Note("accept");
    if (fnAccept) {
        fnAccept(clsUni);
    }
}

int PlexerClient::OnSockEvent(int nCode, const CApiSockUni& clsUni)
{
    Note("sock " + std::to_string(nCode));
    if (fnSock) {
        return fnSock(nCode, clsUni);
    }
    // Without fnSock, the answer depends only on whether this registration was passed to Own
    // earlier, compared with CApiSockUni's equality.
    return std::find(m_vecOwned.begin(), m_vecOwned.end(), clsUni) != m_vecOwned.end() ? enSockHandled
                                                                                       : enSockNotMine;
}

void PlexerClient::OnClose()
{
    Note("close");
    if (fnClose) {
        fnClose();
    }
}

void PlexerClient::OnTimer(int nTimerId)
{
    Note("timer " + std::to_string(nTimerId));
    if (fnTimer) {
        fnTimer(nTimerId);
    }
}

void PlexerClient::OnCheck()
{
    Note("check");
}

void PlexerClient::OnMessage(CApiPlexerItem* pItem)
{
    // The cast needs every item sent to this client to be a PlexerItem; the log shows its seq, not
    // its address.
    Note("message " + std::to_string(static_cast<PlexerItem*>(pItem)->m_nSeq));
    if (fnMessage) {
        fnMessage(pItem);
    }
}

void PlexerClient::Trace(int nIndex, CApiString* pStr)
{
    (void)pStr;
    Note("trace " + std::to_string(nIndex));
}

void PlexerOwner::Check()
{
    // idPlexer stays default until OnPlexerStarted runs, so callbacks before that are not checked.
    if (idPlexer != std::thread::id() && std::this_thread::get_id() != idPlexer) {
        ++nWrongThread;
    }
}

void PlexerOwner::OnPlexerStarted(std::uint32_t uPlexerID, CApiPlexerHandle* pHandle)
{
    (void)uPlexerID;
    idPlexer = std::this_thread::get_id();
    m_clsLog.Add("started");
    if (fnStarted) {
        fnStarted(pHandle);
    }
}

void PlexerOwner::OnPlexerClosed(std::uint32_t uPlexerID)
{
    (void)uPlexerID;
    Check();
    m_clsLog.Add("closed");
}

bool PlexerOwner::OnPlexerMessage(std::uint32_t uPlexerID, CApiPlexerItem* pItem)
{
    (void)uPlexerID;
    Check();
    m_clsLog.Add("message " + std::to_string(static_cast<PlexerItem*>(pItem)->m_nSeq));
    if (fnMessage) {
        fnMessage(pItem);
    }
    return true;
}

void PlexerOwner::OnPlexerTimer(std::uint32_t uPlexerID, int nTimerId)
{
    (void)uPlexerID;
    Check();
    m_clsLog.Add("timer " + std::to_string(nTimerId));
}

sockaddr_in PlexerLoopback(int nPort)
{
    sockaddr_in clsAddr{};
    clsAddr.sin_family = AF_INET;
    // The cast keeps the low 16 bits, so 70000 would give port 4464.
    clsAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    clsAddr.sin_port = htons(static_cast<std::uint16_t>(nPort));
    return clsAddr;
}

int PlexerListen(int& nPort)
{
    const int hListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in clsAddr = PlexerLoopback(0);
    socklen_t nLength = sizeof clsAddr;
    // Port 0 lets the system choose, and getsockname reads back the chosen port. On any failure
    // the socket is closed, -1 is returned and nPort is left unchanged.
    if (hListen < 0 || bind(hListen, reinterpret_cast<sockaddr*>(&clsAddr), sizeof clsAddr) != 0 ||
        listen(hListen, 16) != 0 || getsockname(hListen, reinterpret_cast<sockaddr*>(&clsAddr), &nLength) != 0) {
        if (hListen >= 0) {
            close(hListen);
        }
        return -1;
    }
    nPort = ntohs(clsAddr.sin_port);
    return hListen;
}

int PlexerClosedPort()
{
    // The port was free a moment ago, and closing the listener leaves nothing on it; the result is
    // 0 when no listener could be made.
    int nPort = 0;
    const int hListen = PlexerListen(nPort);
    if (hListen >= 0) {
        close(hListen);
    }
    return nPort;
}

PlexerTcpPair PlexerMakeTcpPair()
{
    PlexerTcpPair clsPair;
    int nPort = 0;
    const int hListen = PlexerListen(nPort);
    if (hListen < 0) {
        return clsPair;
    }
    const int hPeer = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in clsAddr = PlexerLoopback(nPort);
    // A blocking connect to a listening socket completes through the backlog before accept is
    // called, so one thread can make both ends.
    if (hPeer >= 0 && connect(hPeer, reinterpret_cast<const sockaddr*>(&clsAddr), sizeof clsAddr) == 0) {
        clsPair.hPeer = hPeer;
        clsPair.hLocal = accept4(hListen, nullptr, nullptr, SOCK_CLOEXEC);
    } else if (hPeer >= 0) {
        close(hPeer);
    }
    close(hListen);
    return clsPair;
}

bool PlexerWaitPoll(int hFd, short nEvents, int nMaxMs)
{
    pollfd clsPoll{hFd, nEvents, 0};
    // True only when one of the asked events came back; a timeout, an error, or revents holding
    // only other bits such as POLLHUP gives false.
    return poll(&clsPoll, 1, nMaxMs) > 0 && (clsPoll.revents & nEvents) != 0;
}

bool PlexerTraceHas(const std::string& strText)
{
    return ApiTraceSnapshot().find(strText) != std::string::npos;
}

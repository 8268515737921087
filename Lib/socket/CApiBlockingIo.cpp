/*
 * Performs one blocking connect, or one connect-send-receive exchange over TCP or UDP, on the
 * calling thread, while m_hPollSock can cancel any wait. Each request registers a serial with a
 * CApiBlockingRegistry for its lifetime, builds a temporary CApiBaseSock and ends in Finish, which
 * unregisters and either hands over the socket, switched to blocking, or lets it close. Waiting
 * goes in slices through CApiBlockPoller: WaitSlice polls the cancel socket together with the
 * working one, and the loops in WaitConnected and ReadAnswer recompute the time left each round.
 * Begin allows one request per instance.
 */
#include "Lib/socket/CApiBlockingIo.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "Lib/socket/CApiBaseSock.h"
#include "Lib/socket/CApiBlockPoller.h"
#include "Lib/util/ApiCommon.h"

namespace {

// Milliseconds left of a limit counted from uStart; 0 once it has passed.
int TimeLeft(std::uint32_t uStart, std::uint32_t uLimit)
{
    // Unsigned subtraction survives a tick wrap. Example: start 1000, limit 500, now 1300 gives
    // 200; now 1600 gives 0.
    const std::uint32_t uSpent = ApiGetTickCount() - uStart;
    return uSpent >= uLimit ? 0 : static_cast<int>(uLimit - uSpent);
}

bool IsWouldBlock()
{
    // Reads errno, so it must follow the failing call before anything else can overwrite it.
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

// Ends a request: the registration goes, and the socket reaches the caller only when everything worked and the
// instance is not closing (a closing instance must not leave work running); otherwise it is closed with clsSock.
int Finish(CApiBlockingRegistry& registry, int nSerial, bool bDone, CApiBaseSock& clsSock)
{
    // Unregistering happens on every path, success or failure, before the socket leaves.
    registry.Unregister(nSerial);
    // On any -1 the socket still belongs to clsSock, whose destructor closes it when the caller's
    // frame ends.
    if (!bDone || registry.IsClosing() || !CApiBaseSock::MakeBlocking(clsSock.GetHandle())) {
        return -1;
    }
    return clsSock.Detach();
}

}  // namespace

CApiBlockingIo::CApiBlockingIo(std::int64_t nUserValue, int hPollSock, int hRegSock,
                               ApiBlockStreamParser pStreamParser, ApiBlockDgramParser pDgramParser)
    : m_nUserValue(nUserValue),
      m_hPollSock(hPollSock),
      m_hRegSock(hRegSock),
      m_pStreamParser(pStreamParser),
      m_pDgramParser(pDgramParser)
{
}

bool CApiBlockingIo::Begin(int nTimeOut)
{
    // The instance is marked used even when the timeout is then rejected, so any later request
    // asserts.
    if (!API_ASSERT((!m_bOnceCalled))) {
        return false;
    }
    m_bOnceCalled = true;
    // A timeout of 0 or below fails before the registry is touched.
    return nTimeOut > 0;
}

int CApiBlockingIo::DoBlockingConnect(CApiBlockingRegistry& registry, const char* pIp, int nPort, int nTimeOut)
{
    if (!Begin(nTimeOut)) {
        return -1;
    }
    const std::uint32_t uStart = ApiGetTickCount();
    const int nSerial = ApiGetOneSerialInt();
    // Registration comes before the socket exists, so a refused one returns with nothing to close
    // or unregister.
    if (!registry.Register(nSerial, m_hRegSock)) {
        return -1;
    }
    const CApiIpPort clsAddr(pIp != nullptr ? pIp : "", nPort);
    CApiBaseSock clsSock;
    // The connect phase is capped by enMaxConnectTime; a shorter nTimeOut keeps its own length.
    const bool bDone = clsSock.Create(SOCK_STREAM) && clsSock.Connect(clsAddr) &&
                       WaitConnected(clsSock.GetHandle(), uStart,
                                     static_cast<std::uint32_t>(std::min(nTimeOut, int{enMaxConnectTime})));
    return Finish(registry, nSerial, bDone, clsSock);
}

int CApiBlockingIo::DoBlockConnectWriteRead(CApiBlockingRegistry& registry, bool bTcp, const char* pIp, int nPort,
                                            const void* pRequest, int nRequestSize, int nTimeOut, bool bIdle,
                                            CApiMemItem& clsAnswer)
{
    // Cleared first so nothing from an earlier use survives; a failure may still leave partial
    // data in it.
    clsAnswer.Clear();
    if (!Begin(nTimeOut)) {
        return -1;
    }
    if (!API_ASSERT(nRequestSize >= 0 && (pRequest != nullptr || nRequestSize == 0))) {
        return -1;
    }
    if (!API_ASSERT(bTcp ? m_pStreamParser != nullptr : m_pDgramParser != nullptr)) {
        return -1;
    }
    const std::uint32_t uStart = ApiGetTickCount();
    // One limit, measured from uStart, covers connect, send and read; the connect phase is further
    // capped.
    const auto uLimit = static_cast<std::uint32_t>(nTimeOut);
    const int nSerial = ApiGetOneSerialInt();
    if (!registry.Register(nSerial, m_hRegSock)) {
        return -1;
    }
    const CApiIpPort clsAddr(pIp != nullptr ? pIp : "", nPort);
    CApiBaseSock clsSock;
    bool bDone = false;
    if (bTcp) {
        bDone = clsSock.Create(SOCK_STREAM) && clsSock.Connect(clsAddr) &&
                WaitConnected(clsSock.GetHandle(), uStart, std::min(uLimit, std::uint32_t{enMaxConnectTime}));
    } else {
        // The datagram socket is bound to every address on a system-chosen port so the answer can
        // reach it, with both buffers sized to one read chunk.
        bDone = clsSock.Create(SOCK_DGRAM) && clsSock.SetBuffers(enReadChunk, enReadChunk) && clsSock.Bind("", 0);
    }
    bDone = bDone && SendAll(registry, clsSock, bTcp, clsAddr, pRequest, nRequestSize, uStart, uLimit) &&
            ReadAnswer(clsSock, bTcp, uStart, uLimit, bIdle, clsAnswer);
    return Finish(registry, nSerial, bDone, clsSock);
}

bool CApiBlockingIo::IsCancelled(int nMilliSec) const
{
    // Acts as a sleep of nMilliSec that ends early when the cancel socket becomes readable or
    // fails. A poller that cannot take the socket, or a failed poll, also counts as cancelled, so
    // the caller gives up.
    CApiBlockPoller clsPoller;
    if (!clsPoller.AddSock(m_hPollSock, CApiBlockPoller::enKindRead)) {
        return true;
    }
    const int nResult = clsPoller.Polling(nMilliSec);
    return nResult == CApiBlockPoller::enPollError ||
           (nResult == CApiBlockPoller::enPollReady &&
            clsPoller.Test(m_hPollSock) != CApiBlockPoller::enPollTimeOut);
}

// One slice of waiting: the time is up, the poll failed or the cancel socket spoke → Stop; nothing yet → Again.
CApiBlockingIo::SliceWait CApiBlockingIo::WaitSlice(CApiBlockPoller& clsPoller, int nLeft) const
{
    if (nLeft == 0) {
        return SliceWait::Stop;
    }
    // Each poll is capped at enSliceTime, so a long limit becomes several rounds in which the
    // caller recomputes nLeft.
    const int nResult = clsPoller.Polling(std::min(nLeft, int{enSliceTime}));
    if (nResult == CApiBlockPoller::enPollError) {
        return SliceWait::Stop;
    }
    if (nResult == CApiBlockPoller::enPollTimeOut) {
        return SliceWait::Again;
    }
    // Ready only when the cancel socket is quiet, meaning the news belongs to the other watched
    // socket.
    return clsPoller.Test(m_hPollSock) == CApiBlockPoller::enPollTimeOut ? SliceWait::Ready : SliceWait::Stop;
}

bool CApiBlockingIo::WaitConnected(int hSocket, std::uint32_t uStart, std::uint32_t uLimit) const
{
    CApiBlockPoller clsPoller;
    if (!clsPoller.AddSock(m_hPollSock, CApiBlockPoller::enKindRead) ||
        !clsPoller.AddSock(hSocket, CApiBlockPoller::enKindConnect)) {
        return false;
    }
    for (;;) {
        const SliceWait eWait = WaitSlice(clsPoller, TimeLeft(uStart, uLimit));
        if (eWait == SliceWait::Stop) {
            return false;
        }
        if (eWait == SliceWait::Again) {
            continue;
        }
        // In connect mode Test reads SO_ERROR: a refused connect gives false, a finished one true,
        // and no news for this socket loops again.
        const int nState = clsPoller.Test(hSocket);
        if (nState != CApiBlockPoller::enPollTimeOut) {
            return nState == CApiBlockPoller::enPollReady;
        }
    }
}

bool CApiBlockingIo::SendAll(CApiBlockingRegistry& registry, CApiBaseSock& clsSock, bool bTcp,
                             const CApiIpPort& clsAddr, const void* pRequest, int nRequestSize, std::uint32_t uStart,
                             std::uint32_t uLimit) const
{
    const auto* pBytes = static_cast<const std::uint8_t*>(pRequest);
    int nDone = 0;
    // A datagram goes out whole, even an empty one; a stream goes out in as many pieces as the socket takes.
    bool bDatagramSent = false;
    while (bTcp ? nDone < nRequestSize : !bDatagramSent) {
        // Checked before each attempt, so a closing registry or a spent limit ends the send even
        // while the socket keeps taking bytes.
        if (registry.IsClosing() || TimeLeft(uStart, uLimit) == 0) {
            return false;
        }
        const int nSent = bTcp ? clsSock.Send(pBytes + nDone, nRequestSize - nDone)
                               : clsSock.SendTo(pBytes, nRequestSize, clsAddr);
        // An empty datagram sends 0 bytes and still counts as sent.
        if (nSent > 0 || (!bTcp && nSent == 0)) {
            nDone += nSent;
            bDatagramSent = true;
            continue;
        }
        if (nSent < 0 && !IsWouldBlock()) {
            return false;
        }
        // Would-block, or a stream send of 0 bytes, waits enSendRetryTime on the cancel socket
        // before the next attempt.
        if (IsCancelled(enSendRetryTime)) {
            return false;
        }
    }
    return true;
}

bool CApiBlockingIo::ReadAnswer(CApiBaseSock& clsSock, bool bTcp, std::uint32_t uStart, std::uint32_t uLimit,
                                bool bIdle, CApiMemItem& clsAnswer) const
{
    CApiBlockPoller clsPoller;
    if (!clsPoller.AddSock(m_hPollSock, CApiBlockPoller::enKindRead) ||
        !clsPoller.AddSock(clsSock.GetHandle(), CApiBlockPoller::enKindRead)) {
        return false;
    }
    std::vector<std::uint8_t> vecChunk(enReadChunk);
    std::uint32_t uLastData = ApiGetTickCount();
    for (;;) {
        // With bIdle the limit runs from the last data received and lasts enMaxIdleTime, and the
        // overall limit is not applied; otherwise the overall limit from uStart applies.
        const SliceWait eWait =
            WaitSlice(clsPoller, bIdle ? TimeLeft(uLastData, enMaxIdleTime) : TimeLeft(uStart, uLimit));
        if (eWait == SliceWait::Stop) {
            return false;
        }
        if (eWait == SliceWait::Again) {
            continue;
        }
        // A failed socket is read as well: the receive reports the failure, or the data that came before it.
        if (clsPoller.Test(clsSock.GetHandle()) == CApiBlockPoller::enPollTimeOut) {
            continue;
        }
        int nParse = 0;
        if (bTcp) {
            const int nRead = clsSock.Recv(vecChunk.data(), enReadChunk);
            if (nRead < 0 && IsWouldBlock()) {
                continue;
            }
            // A peer that closes before the parser is content leaves the answer incomplete for good.
            if (nRead <= 0 || !clsAnswer.Append(vecChunk.data(), nRead)) {
                return false;
            }
            // The stream parser sees the whole answer accumulated so far each time, not just the
            // new chunk.
            nParse = m_pStreamParser(m_nUserValue, clsAnswer.GetData(), clsAnswer.GetSize());
        } else {
            CApiIpPort clsFrom;
            const int nRead = clsSock.RecvFrom(vecChunk.data(), enReadChunk, clsFrom);
            if (nRead < 0 && IsWouldBlock()) {
                continue;
            }
            if (nRead < 0) {
                return false;
            }
            // Each datagram replaces the answer, so it is parsed alone and clsAnswer keeps only
            // the last one.
            clsAnswer.Clear();
            if (!clsAnswer.Append(vecChunk.data(), nRead)) {
                return false;
            }
            nParse =
                m_pDgramParser(m_nUserValue, clsFrom.m_strIP.GetData(), clsFrom.m_nPort, vecChunk.data(), nRead);
        }
        // Any data received restarts the idle clock.
        uLastData = ApiGetTickCount();
        // Any parser result other than more or done ends the request as failed.
        if (nParse != enParseMore) {
            return nParse == enParseDone;
        }
    }
}

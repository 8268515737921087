/*
 * Runs one TCP connection on a non-blocking socket. ReadSocket fills the read buffer, and
 * ProcessRead cuts packets out of it with the stream parser, answering link packets itself. Send
 * writes directly when nothing is queued and otherwise appends to the send queue, which Flush and
 * PendingTick drain one slice at a time. Any socket or queue failure sets the error flag, which
 * stops further sending and makes CloseTest report the connection for closing. Ticks are
 * millisecond counts compared by unsigned subtraction, so a wrapped counter still gives true ages.
 */
#include "Lib/socket/CApiSock.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Lib/common/CApiSockHead.h"
#include "Lib/common/CApiTcpSetting.h"
#include "Lib/socket/ApiSockError.h"
#include "Lib/util/ApiCommon.h"
#include "Lib/util/CApiSerial.h"

namespace {

// One per plexer thread rather than one per connection: a manager may hold thousands of idle connections.
std::uint8_t* ReadScratch()
{
    // Sized once per thread to a full chunk of 262144 bytes and reused by every ReadSocket on that
    // thread. Each read copies the bytes into the connection's own buffer before the next recv, so
    // connections of one thread can share it.
    thread_local std::vector<std::uint8_t> scratch(CApiSock::enReadChunk);
    return scratch.data();
}

bool Exceeds(std::uint32_t uElapsed, std::int32_t nLimit)
{
    // Compared in 64 bits, so a negative limit counts as already exceeded instead of turning into
    // a huge unsigned value; a limit of 0 is exceeded after 1 ms.
    return static_cast<std::int64_t>(uElapsed) > nLimit;
}

}  // namespace

CApiSock::~CApiSock()
{
    CloseSocket();
}

void CApiSock::Reset()
{
    CloseSocket();
    m_nRawMode = 0;
    m_uSockUnique = -1;
    m_pLinkObj = nullptr;
    m_pManager = nullptr;
    m_bCloseRequested = false;
    m_bShutdownDone = false;
    m_nSockHandleState = enSockStateTryConnect;
    m_uStateTick = 0;
    m_uCloseTick = 0;
    m_nReadState = enSockIoIdle;
    m_nWriteState = enSockIoIdle;
    m_uLastReadTick = 0;
    m_uLastWriteTick = 0;
    m_bError = false;
    m_bPingSent = false;
    m_uPingTick = 0;
    // Released rather than emptied: a pooled object may wait a long time for its next connection.
    m_clsReadBuf.Clear();
    m_clsSendQueue.Clear();
    m_nSendHead = 0;
    m_strMgrName.Empty();
    // The limits fall back to those of a default setting until the next Init overwrites them.
    const CApiTcpSetting clsDefaults;
    m_nMaxPendingSize = clsDefaults.m_nMaxPendingSize;
    m_nMaxSockPktSize = clsDefaults.m_nMaxSockPktSize;
    m_nMaxFragmemt = clsDefaults.m_nMaxFragmemt;
    m_clsParser = CApiStreamParser();
}

void CApiSock::Init(void* pManager, const CApiTcpSetting& clsSetting, const CApiSockUni& clsReg, void* pLinkObj,
                    std::int32_t nRawMode, std::int32_t nState)
{
    // Init expects a closed or reset object; the close that follows keeps the handle from leaking
    // when the assertion does not stop the run.
    API_ASSERT(m_hSocket < 0);
    CloseSocket();
    m_hSocket = clsReg.m_hSock;
    m_uSockUnique = clsReg.m_uSockUnique;
    m_nRawMode = nRawMode;
    m_pLinkObj = pLinkObj;
    m_pManager = pManager;

    m_bCloseRequested = false;
    m_bShutdownDone = false;
    m_nSockHandleState = nState;
    const std::uint32_t uNow = ApiGetTickCount();
    m_uStateTick = uNow;
    m_uCloseTick = uNow;
    m_nReadState = enSockIoIdle;
    m_nWriteState = enSockIoIdle;
    m_uLastReadTick = uNow;
    m_uLastWriteTick = uNow;
    m_bError = false;
    m_bPingSent = false;
    m_uPingTick = uNow;
    m_clsReadBuf.Clear();
    m_clsSendQueue.Clear();
    m_nSendHead = 0;

    // Copies at most enMgrNameSize - 1 characters, because the setting's name field need not end
    // with a terminator.
    m_strMgrName.SetString(clsSetting.m_szMgrName,
                           static_cast<int>(strnlen(clsSetting.m_szMgrName, CApiTcpSetting::enMgrNameSize - 1)));
    m_nMaxPendingSize = clsSetting.m_nMaxPendingSize;
    m_nMaxSockPktSize = clsSetting.m_nMaxSockPktSize;
    // A slice size of 0 or less would make every Write send nothing, so the default replaces it
    // once the assertion has reported it.
    m_nMaxFragmemt = API_ASSERT(clsSetting.m_nMaxFragmemt > 0) ? clsSetting.m_nMaxFragmemt : CApiTcpSetting().m_nMaxFragmemt;
    m_clsParser.Init(nRawMode, m_nMaxSockPktSize, m_strMgrName.GetData());
}

void CApiSock::InitAccepted(void* pManager, const CApiTcpSetting& clsSetting, const CApiSockUni& clsReg, void* pLinkObj,
                            std::int32_t nRawMode)
{
    Init(pManager, clsSetting, clsReg, pLinkObj, nRawMode, enSockStateConnect);
}

void CApiSock::InitConnecting(void* pManager, const CApiTcpSetting& clsSetting, const CApiSockUni& clsReg, void* pLinkObj,
                              std::int32_t nRawMode)
{
    Init(pManager, clsSetting, clsReg, pLinkObj, nRawMode, enSockStateTryConnect);
}

bool CApiSock::SetConnected()
{
    // Only the connecting state moves on; the read and write ticks restart so the time spent
    // connecting does not count as silence.
    if (m_nSockHandleState == enSockStateTryConnect) {
        m_nSockHandleState = enSockStateConnect;
        const std::uint32_t uNow = ApiGetTickCount();
        m_uStateTick = uNow;
        m_uLastReadTick = uNow;
        m_uLastWriteTick = uNow;
        return true;
    }
    char text[64];
    std::snprintf(text, sizeof text, "CApiSock::SetConnected() state = %d\r\n", static_cast<int>(m_nSockHandleState));
    ApiTraceGlobal(text);
    // A repeated connect report for a connected socket passes the assertion; any other state fails
    // it as well.
    API_ASSERT(m_nSockHandleState == enSockStateConnect);
    return false;
}

bool CApiSock::ReadSocket()
{
    if (m_bError) {
        return false;
    }
    std::uint8_t* pScratch = ReadScratch();
    // Example with the default largest packet of 0x40000 bytes: the bound is 524288, so reading
    // goes on while the buffer holds at most that and can end up one chunk beyond it.
    const std::int64_t nBound = static_cast<std::int64_t>(m_nMaxSockPktSize) + enReadSlack;
    while (m_clsReadBuf.GetSize() <= nBound) {
        const ssize_t nRead = recv(m_hSocket, pScratch, enReadChunk, MSG_DONTWAIT);
        if (nRead > 0) {
            if (!m_clsReadBuf.Append(pScratch, static_cast<int>(nRead))) {
                m_bError = true;
                return false;
            }
            m_nReadState = enSockIoIdle;
            m_uLastReadTick = ApiGetTickCount();
            // Any incoming byte counts as the peer's answer, so a sent ping is settled.
            m_bPingSent = false;
            // A short read means the socket had nothing more at that moment; a full chunk suggests
            // more is waiting, so the loop reads again without another readiness report.
            if (nRead < enReadChunk) {
                return true;
            }
            continue;
        }
        if (nRead == 0) {
            // The peer closed in order: false, with the error flag left as it was; bytes already
            // buffered stay for the parser.
            return false;
        }
        const int nErrno = errno;
        if (nErrno == EINTR) {
            continue;
        }
        if (nErrno == EAGAIN || nErrno == EWOULDBLOCK) {
            return true;
        }
        ApiTraceSockError(m_strMgrName.GetData(), "ReadSocket10", nErrno);
        m_bError = true;
        return false;
    }
    // The bound was reached: the rest stays in the socket, which remains readable.
    return true;
}

int CApiSock::ProcessRead(CApiSerial& clsOut)
{
    if (m_bError) {
        return CApiStreamParser::enParseClose;
    }
    const int nResult = m_clsParser.Parse(m_clsReadBuf, clsOut, m_hSocket);
    if (nResult == CApiStreamParser::enParseClose) {
        m_bError = true;
        return nResult;
    }
    if (nResult != CApiStreamParser::enParseOne) {
        return nResult;
    }
    CApiSerial clsAnswer;
    // False means an application packet, which stays in clsOut for the caller; true means a link
    // packet was handled here and clsOut is not for the caller.
    if (!m_clsParser.LinkFilter(clsOut, clsAnswer)) {
        return CApiStreamParser::enParseOne;
    }
    // An empty answer means the link packet needed no reply.
    if (clsAnswer.GetSize() > 0) {
        Send(clsAnswer);
    }
    return CApiStreamParser::enParseConsumed;
}

int CApiSock::Write(const std::uint8_t* pData, int nSize)
{
    while (true) {
        const ssize_t nSent = send(m_hSocket, pData, static_cast<size_t>(nSize), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (nSent > 0) {
            // Any write counts, a ping included: a connection that only receives stays alive through its pings.
            m_nWriteState = enSockIoIdle;
            m_uLastWriteTick = ApiGetTickCount();
            return static_cast<int>(nSent);
        }
        // A zero-byte send moved nothing, but it is neither an error nor a refusal, so the write
        // state is left unchanged.
        if (nSent == 0) {
            return 0;
        }
        const int nErrno = errno;
        if (nErrno == EINTR) {
            continue;
        }
        if (nErrno == EAGAIN || nErrno == EWOULDBLOCK) {
            // The block timeout counts from the first refusal, not the latest.
            if (m_nWriteState != enSockIoBlocked) {
                m_nWriteState = enSockIoBlocked;
                m_uLastWriteTick = ApiGetTickCount();
            }
            return 0;
        }
        // Any other errno is fatal: it is traced, and the error flag stops every later send and
        // makes CloseTest close the connection.
        ApiTraceSockError(m_strMgrName.GetData(), "WriteSocket10", nErrno);
        m_bError = true;
        return -1;
    }
}

bool CApiSock::Enqueue(const std::uint8_t* pData, int nSize)
{
    if (m_bCloseRequested || m_bError) {
        return false;
    }
    // The limit is checked against what is already queued, before this packet, so the queue can
    // end up to one packet beyond it; a limit of 0 or less means none.
    if (m_nMaxPendingSize > 0 && GetPendingSize() > m_nMaxPendingSize) {
        m_bError = true;
        return false;
    }
    if (!m_clsSendQueue.Append(pData, nSize)) {
        m_bError = true;
        return false;
    }
    return true;
}

bool CApiSock::Send(const CApiSerial& clsPacket)
{
    return Send(clsPacket.GetData(), clsPacket.GetSize());
}

bool CApiSock::Send(const void* pData, int nSize)
{
    if (nSize <= 0 || m_bCloseRequested || m_bError) {
        return false;
    }
    const auto* pBytes = static_cast<const std::uint8_t*>(pData);
    // Writing directly would overtake the data already queued, so the new data goes behind it and
    // one slice is flushed from the front.
    if (GetPendingSize() > 0) {
        const bool bQueued = Enqueue(pBytes, nSize);
        Flush();
        return bQueued;
    }
    // At most one slice goes out directly. Example: 100000 bytes with a slice of 65536; if the
    // socket takes all 65536, the other 34464 are queued and the Flush below sends them at once.
    const int nSent = Write(pBytes, std::min(nSize, m_nMaxFragmemt));
    if (nSent < 0) {
        return false;
    }
    if (nSent == nSize) {
        return true;
    }
    if (!Enqueue(pBytes + nSent, nSize - nSent)) {
        return false;
    }
    // When nothing went out, another try now would find the socket just as full; PendingTick
    // retries later.
    if (nSent > 0) {
        Flush();
    }
    return true;
}

bool CApiSock::QueueOnly(const CApiSerial& clsPacket)
{
    return QueueOnly(clsPacket.GetData(), clsPacket.GetSize());
}

bool CApiSock::QueueOnly(const void* pData, int nSize)
{
    return nSize > 0 && Enqueue(static_cast<const std::uint8_t*>(pData), nSize);
}

bool CApiSock::Flush()
{
    if (m_bError || GetPendingSize() == 0) {
        return !m_bError;
    }
    // One slice per call, written in as many send calls as the socket accepts; a call that moves
    // nothing ends the slice early.
    const int nSlice = std::min(GetPendingSize(), m_nMaxFragmemt);
    for (int nDone = 0; nDone < nSlice;) {
        const int nSent = Write(m_clsSendQueue.GetData() + m_nSendHead, nSlice - nDone);
        if (nSent <= 0) {
            break;
        }
        m_nSendHead += nSent;
        nDone += nSent;
    }
    if (GetPendingSize() == 0) {
        m_clsSendQueue.Clear();
        m_nSendHead = 0;
    } else if (m_nSendHead >= GetPendingSize()) {
        m_clsSendQueue.RemoveHead(m_nSendHead);
        m_nSendHead = 0;
    }
    return !m_bError;
}

void CApiSock::Shutdown()
{
    if (m_hSocket >= 0) {
        // SHUT_RDWR ends both directions but keeps the descriptor, which CloseSocket releases
        // later.
        shutdown(m_hSocket, SHUT_RDWR);
    }
    m_bShutdownDone = true;
}

// Every request starts the close grace again.
void CApiSock::RequestClose()
{
    m_bCloseRequested = true;
    m_uCloseTick = ApiGetTickCount();
    // With data still queued, the shutdown waits for PendingTick to find the queue empty, so the
    // queued bytes are not cut off.
    if (GetPendingSize() == 0 && !m_bShutdownDone) {
        Shutdown();
    }
}

void CApiSock::PendingTick(std::uint32_t uNow)
{
    // The retry waits until 5001 ms have passed since the last write that moved bytes or since the
    // first refused one, because Write stamps both.
    if (!m_bError && uNow - m_uLastWriteTick >= static_cast<std::uint32_t>(enPendingRetry)) {
        Flush();
    }
    // Completes a close that was requested while data was queued, once the queue has drained.
    if (GetPendingSize() == 0 && m_bCloseRequested && !m_bShutdownDone) {
        Shutdown();
    }
}

std::uint32_t CApiSock::IdleFor(std::uint32_t uNow) const
{
    // Whichever of reading and writing stopped first decides: 10 s since the last read and 2 s
    // since the last write give 10 s.
    return std::max(uNow - m_uLastReadTick, uNow - m_uLastWriteTick);
}

bool CApiSock::PingTick(std::uint32_t uNow, std::int32_t nSilence)
{
    // Raw connections get no pings; once a ping is sent, the next one waits until a read clears
    // m_bPingSent.
    if (m_bPingSent || m_nRawMode != 0 || !Exceeds(IdleFor(uNow), nSilence)) {
        return false;
    }
    CApiSerial clsPing;
    // When building or sending the ping fails, nothing is marked, so the next round tries again.
    if (!CApiSockHead::MakePacket(clsPing, CApiSockHead::enTypePing, -1, nullptr, 0, false) || !Send(clsPing)) {
        return false;
    }
    m_bPingSent = true;
    m_uPingTick = uNow;
    return true;
}

bool CApiSock::CloseTest(std::uint32_t uNow, std::int32_t nBlock, std::int32_t nConnect, std::int32_t nPing)
{
    if (m_bError) {
        return true;
    }
    // Checks run in order and the first one that holds decides; the connect limit counts from
    // Init.
    if (m_nSockHandleState == enSockStateTryConnect && Exceeds(uNow - m_uStateTick, nConnect)) {
        ApiTraceGlobal("close sock connect timeout\r\n");
        return true;
    }
    // enCloseGrace, 20000 ms from the latest RequestClose, bounds how long queued data may take to
    // drain.
    if (m_bCloseRequested && Exceeds(uNow - m_uCloseTick, enCloseGrace)) {
        return true;
    }
    // Counted from the first refused write, because Write stamps only that one.
    if (m_nWriteState == enSockIoBlocked && Exceeds(uNow - m_uLastWriteTick, nBlock)) {
        return true;
    }
    // The connection closes after enIdleLimit (300001 ms) without a read or without a write, or
    // when a ping has gone unanswered for longer than nPing.
    const bool bAlive = IdleFor(uNow) < static_cast<std::uint32_t>(enIdleLimit);
    const bool bPingOk = !m_bPingSent || !Exceeds(uNow - m_uPingTick, nPing);
    return !(bAlive && bPingOk);
}

void CApiSock::MarkDelete()
{
    // Clearing the link object keeps later reports from reaching the client; the stamp is what
    // DeleteDue measures from.
    m_pLinkObj = nullptr;
    m_nSockHandleState = enSockRegDelete;
    m_uStateTick = ApiGetTickCount();
}

bool CApiSock::DeleteDue(std::uint32_t uNow, std::int32_t nDelay) const
{
    // Only a deleted connection can become due; any other state fails the assertion and is never
    // due.
    if (!API_ASSERT(m_nSockHandleState == enSockRegDelete)) {
        return false;
    }
    return Exceeds(uNow - m_uStateTick, nDelay);
}

void CApiSock::CloseSocket()
{
    if (m_hSocket >= 0) {
        close(m_hSocket);
        m_hSocket = -1;
    }
}

int CApiSock::DetachSocket()
{
    // Returned unclosed; the object no longer owns the handle.
    const int hSocket = m_hSocket;
    m_hSocket = -1;
    return hSocket;
}

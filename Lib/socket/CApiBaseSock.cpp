/*
 * Wraps one IPv4 socket handle with POSIX calls for creating, binding, listening, connecting,
 * moving data and reading its addresses. Setup calls pass API_ASSERT guards and trace failures
 * through TraceFailure or MakeAddress with a word naming the step, while the data calls return the
 * system result untouched. Addresses travel as CApiIpPort: MakeAddress converts outgoing ones, and
 * ReadAddress accepts only a full-size AF_INET reply. The handle is owned from Create or Attach
 * until Close, Detach or destruction; the static helpers switch the non-blocking flag on any
 * handle, owned or not.
 */
#include "Lib/socket/CApiBaseSock.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "Lib/socket/ApiSockError.h"
#include "Lib/util/ApiCommon.h"

namespace {

constexpr int kCodeInvalidArgument = 10022;
constexpr int kCodeHostNotFound = 11001;

// Makes the socket address, or traces why there is none. A failed lookup must stop the caller: going on with a
// placeholder address would reach the broadcast address. errno is set so that a caller that looks at it never
// takes the failure for would-block.
bool MakeAddress(const CApiIpPort& clsAddr, sockaddr_in& addr, const char* pWord)
{
    if (clsAddr.ToSockAddr(addr)) {
        return true;
    }
    // A failed conversion with a port outside 0..65535 counts as a bad argument; any other failure
    // is taken as an unresolved host. For example, port 70000 gives EINVAL and
    // kCodeInvalidArgument, while an unknown name on port 80 gives EHOSTUNREACH and
    // kCodeHostNotFound.
    const bool bBadPort = clsAddr.m_nPort < 0 || clsAddr.m_nPort > 0xFFFF;
    ApiTraceSockCode(nullptr, pWord, bBadPort ? kCodeInvalidArgument : kCodeHostNotFound);
    errno = bBadPort ? EINVAL : EHOSTUNREACH;
    return false;
}

bool ReadAddress(const sockaddr_in& addr, socklen_t nSize, CApiIpPort& clsAddr)
{
    // A reply shorter than sockaddr_in or of another family leaves clsAddr unchanged and reports
    // false.
    if (nSize < sizeof addr || addr.sin_family != AF_INET) {
        return false;
    }
    clsAddr.FromSockAddr(addr);
    return true;
}

bool TraceFailure(const char* pWord)
{
    ApiTraceSockError(nullptr, pWord, errno);
    return false;
}

bool SetFlagNonBlocking(int hSocket, bool bNonBlocking)
{
    // Read-modify-write keeps the other status flags. The second fcntl is skipped when the flag
    // already matches, as it does for any socket from Create or Accept made non-blocking.
    const int nFlags = fcntl(hSocket, F_GETFL);
    if (nFlags < 0) {
        return TraceFailure("SetNonBlocking");
    }
    const int nWanted = bNonBlocking ? (nFlags | O_NONBLOCK) : (nFlags & ~O_NONBLOCK);
    if (nWanted != nFlags && fcntl(hSocket, F_SETFL, nWanted) != 0) {
        return TraceFailure("SetNonBlocking");
    }
    return true;
}

}  // namespace

CApiBaseSock::~CApiBaseSock()
{
    // An owned handle is closed here; a detached one is left open.
    Close();
}

bool CApiBaseSock::Create(int nType)
{
    // The condition text is the one every error log of the library has carried, spacing included.
    if (!API_ASSERT(!g_ApiIsValidSock(m_hSocket ))) {
        return false;
    }
    if (!API_ASSERT(nType == SOCK_STREAM || nType == SOCK_DGRAM)) {
        return false;
    }
    // The flags are set atomically with the socket, so no exec on another thread can inherit it in
    // between.
    const int hSocket = socket(AF_INET, nType | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (hSocket < 0) {
        return TraceFailure("Socket");
    }
    m_hSocket = hSocket;
    return true;
}

bool CApiBaseSock::Bind(const char* pIp, int nPort)
{
    if (!API_ASSERT(m_hSocket != INVALID_SOCKET)) {
        return false;
    }
    sockaddr_in addr{};
    // A null ip is turned into the empty string, which binds every address.
    if (!MakeAddress(CApiIpPort(pIp != nullptr ? pIp : "", nPort), addr, "Bind")) {
        return false;
    }
    // A fixed port must be reusable at once after a restart, while old connections sit in TIME_WAIT.
    if (nPort != 0 && nPort != 0xFFFF) {
        const int nOn = 1;
        if (setsockopt(m_hSocket, SOL_SOCKET, SO_REUSEADDR, &nOn, sizeof nOn) != 0) {
            return TraceFailure("setsockopt");
        }
    }
    if (bind(m_hSocket, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        return TraceFailure("Bind");
    }
    return true;
}

bool CApiBaseSock::Listen(int nBacklog)
{
    if (!API_ASSERT(m_hSocket != INVALID_SOCKET)) {
        return false;
    }
    if (listen(m_hSocket, nBacklog) != 0) {
        return TraceFailure("Listen");
    }
    return true;
}

int CApiBaseSock::Accept()
{
    // No guard and no trace: on an empty queue this returns -1 with EAGAIN. The peer address is
    // not fetched here; GetPeerName on the attached socket gives it.
    return accept4(m_hSocket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
}

bool CApiBaseSock::Connect(const CApiIpPort& clsAddr)
{
    if (!API_ASSERT(m_hSocket != INVALID_SOCKET)) {
        return false;
    }
    sockaddr_in addr{};
    if (!MakeAddress(clsAddr, addr, "Connect")) {
        return false;
    }
    if (connect(m_hSocket, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
        return true;
    }
    // Either way the connect goes on in the background; its outcome comes with writability.
    if (errno == EINPROGRESS || errno == EINTR) {
        return true;
    }
    return TraceFailure("Connect");
}

int CApiBaseSock::Send(const void* pData, int nSize)
{
    if (!API_ASSERT(nSize >= 0)) {
        return -1;
    }
    // The ssize_t result fits in int because at most nSize bytes, itself an int, can be moved.
    return static_cast<int>(send(m_hSocket, pData, static_cast<size_t>(nSize), MSG_NOSIGNAL));
}

int CApiBaseSock::Recv(void* pBuffer, int nSize)
{
    if (!API_ASSERT(nSize >= 0)) {
        return -1;
    }
    return static_cast<int>(recv(m_hSocket, pBuffer, static_cast<size_t>(nSize), 0));
}

int CApiBaseSock::SendTo(const void* pData, int nSize, const CApiIpPort& clsAddr)
{
    if (!API_ASSERT(nSize >= 0)) {
        return -1;
    }
    sockaddr_in addr{};
    if (!MakeAddress(clsAddr, addr, "SendTo")) {
        return -1;
    }
    const auto nSent = sendto(m_hSocket, pData, static_cast<size_t>(nSize), MSG_NOSIGNAL,
                              reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    // Would-block is routine for a non-blocking datagram socket and is left to the caller.
    if (nSent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        ApiTraceSockError(nullptr, "SendTo", errno);
    }
    return static_cast<int>(nSent);
}

int CApiBaseSock::RecvFrom(void* pBuffer, int nSize, CApiIpPort& clsFrom)
{
    if (!API_ASSERT(nSize >= 0)) {
        return -1;
    }
    sockaddr_in addr{};
    socklen_t nAddrSize = sizeof addr;
    const auto nReceived = recvfrom(m_hSocket, pBuffer, static_cast<size_t>(nSize), 0,
                                    reinterpret_cast<sockaddr*>(&addr), &nAddrSize);
    // A datagram whose sender cannot be read resets clsFrom, so no sender from an earlier call
    // remains.
    if (nReceived >= 0 && !ReadAddress(addr, nAddrSize, clsFrom)) {
        clsFrom = CApiIpPort();
    }
    return static_cast<int>(nReceived);
}

bool CApiBaseSock::SetBuffers(int nRecvSize, int nSendSize)
{
    // The first failure returns at once; a receive size already applied stays applied.
    if (nRecvSize > 0 && setsockopt(m_hSocket, SOL_SOCKET, SO_RCVBUF, &nRecvSize, sizeof nRecvSize) != 0) {
        return TraceFailure("setsockopt");
    }
    if (nSendSize > 0 && setsockopt(m_hSocket, SOL_SOCKET, SO_SNDBUF, &nSendSize, sizeof nSendSize) != 0) {
        return TraceFailure("setsockopt");
    }
    return true;
}

bool CApiBaseSock::Attach(int hSocket)
{
    // The incoming handle is checked first; after a refused Attach the caller still owns it and
    // must close it.
    if (!API_ASSERT(g_ApiIsValidSock(hSocket))) {
        return false;
    }
    if (!API_ASSERT(!g_ApiIsValidSock(m_hSocket ))) {
        return false;
    }
    m_hSocket = hSocket;
    return true;
}

int CApiBaseSock::Detach()
{
    const int hSocket = m_hSocket;
    // Returns -1 for an empty object; the caller becomes responsible for closing what it gets.
    m_hSocket = INVALID_SOCKET;
    return hSocket;
}

bool CApiBaseSock::Shutdown()
{
    // The handle stays open and owned; Close is still needed.
    return g_ApiIsValidSock(m_hSocket) && shutdown(m_hSocket, SHUT_RDWR) == 0;
}

void CApiBaseSock::Close()
{
    if (g_ApiIsValidSock(m_hSocket)) {
        // Linux releases the descriptor even when close reports EINTR, so it is never retried.
        close(m_hSocket);
        m_hSocket = INVALID_SOCKET;
    }
}

bool CApiBaseSock::GetPeerName(CApiIpPort& clsAddr) const
{
    sockaddr_in addr{};
    socklen_t nAddrSize = sizeof addr;
    // On any failure clsAddr keeps its old content.
    return g_ApiIsValidSock(m_hSocket) &&
           getpeername(m_hSocket, reinterpret_cast<sockaddr*>(&addr), &nAddrSize) == 0 &&
           ReadAddress(addr, nAddrSize, clsAddr);
}

bool CApiBaseSock::GetSockName(CApiIpPort& clsAddr) const
{
    sockaddr_in addr{};
    socklen_t nAddrSize = sizeof addr;
    return g_ApiIsValidSock(m_hSocket) &&
           getsockname(m_hSocket, reinterpret_cast<sockaddr*>(&addr), &nAddrSize) == 0 &&
           ReadAddress(addr, nAddrSize, clsAddr);
}

bool CApiBaseSock::MakeNonBlocking(int hSocket)
{
    return SetFlagNonBlocking(hSocket, true);
}

bool CApiBaseSock::MakeBlocking(int hSocket)
{
    return SetFlagNonBlocking(hSocket, false);
}

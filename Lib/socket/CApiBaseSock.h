#pragma once

#include "Lib/common/CApiIpPort.h"

// The handle value that stands for "no socket".
inline constexpr int INVALID_SOCKET = -1;

inline bool g_ApiIsValidSock(int hSocket)
{
    return hSocket >= 0;
}

// A thin owner of one IPv4 socket. Every socket it makes, created or accepted, is non-blocking and close-on-exec:
// the library drives its sockets from event loops, and the program starts other programs that must not inherit
// them. A blocking handle is had with MakeBlocking. Event registration is the plexer's business, not this class's.
//
// Calls that fail return false (or -1) and leave errno set; the setup calls trace "<word> = <WSA name>". Send,
// Recv, RecvFrom and Accept do not trace, because would-block is routine for them and their callers know better
// what a failure means.
class CApiBaseSock {
public:
    CApiBaseSock() = default;
    ~CApiBaseSock();
    CApiBaseSock(const CApiBaseSock&) = delete;
    CApiBaseSock& operator=(const CApiBaseSock&) = delete;

    // nType is SOCK_STREAM or SOCK_DGRAM. Word "Socket".
    [[nodiscard]] bool Create(int nType);
    // An empty (or null) ip binds to every address. Address reuse is switched on first unless the port is 0 or
    // 0xFFFF (word "setsockopt"). Word "Bind".
    [[nodiscard]] bool Bind(const char* pIp, int nPort);
    // Word "Listen".
    [[nodiscard]] bool Listen(int nBacklog);
    // The accepted socket (non-blocking, close-on-exec) or -1.
    [[nodiscard]] int Accept();
    // Starts a connect; true when it completed or is under way. Its outcome is read from SO_ERROR once the socket
    // polls writable (CApiBlockPoller::enKindConnect). A host name that cannot be resolved fails. Word "Connect".
    [[nodiscard]] bool Connect(const CApiIpPort& clsAddr);

    // Bytes moved, or -1. A write to a departed peer fails with EPIPE instead of raising SIGPIPE.
    [[nodiscard]] int Send(const void* pData, int nSize);
    [[nodiscard]] int Recv(void* pBuffer, int nSize);
    // One datagram; bytes sent or -1. Failures other than would-block trace "SendTo".
    [[nodiscard]] int SendTo(const void* pData, int nSize, const CApiIpPort& clsAddr);
    // One datagram and its sender; bytes received or -1.
    [[nodiscard]] int RecvFrom(void* pBuffer, int nSize, CApiIpPort& clsFrom);

    // Each size is applied only when above 0. Word "setsockopt".
    [[nodiscard]] bool SetBuffers(int nRecvSize, int nSendSize);

    // Takes ownership of a handle; this object must not hold one.
    [[nodiscard]] bool Attach(int hSocket);
    // Gives the handle up without closing it.
    [[nodiscard]] int Detach();
    // Both directions; false without a handle or when the system refuses.
    bool Shutdown();
    void Close();

    // False without a handle or for a socket that is not IPv4.
    [[nodiscard]] bool GetPeerName(CApiIpPort& clsAddr) const;
    [[nodiscard]] bool GetSockName(CApiIpPort& clsAddr) const;

    int GetHandle() const { return m_hSocket; }
    bool IsValid() const { return g_ApiIsValidSock(m_hSocket); }

    // Word "SetNonBlocking" for either.
    [[nodiscard]] static bool MakeNonBlocking(int hSocket);
    [[nodiscard]] static bool MakeBlocking(int hSocket);

private:
    int m_hSocket = INVALID_SOCKET;
};

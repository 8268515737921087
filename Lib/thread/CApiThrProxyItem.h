#pragma once

#include <cstdint>

#include "Lib/thread/CApiThrItemId.h"
#include "Lib/util/CApiSerial.h"

// One connection of a thread proxy, on the proxy's plexer: the client's side of a socket that a stub owns on
// another plexer. Its address is the connection handle the client holds.
class CApiThrProxyItem {
public:
    enum : std::int32_t {
        // Asked for; the stub has not answered, so the stub item is unknown.
        enStateTryConnect = 1,
        // The stub's connect is under way.
        enStateConnectTryAns = 2,
        enStateConnected = 3,
        // Closed; the item waits before it serves another connection.
        enStateClose = 4,
    };
    enum { enPeerIPSize = 24 };

    // Set by the pool.
    int m_nClassIndex = -1;

    void Reset();
    CApiThrItemId GetId() const { return CApiThrItemId(m_nClassIndex, m_nUniqueID); }
    bool IsOpen() const { return m_nSockState != enStateClose; }
    // Keeps a dotted address that fits the field; anything longer leaves it empty.
    void SetPeerIP(const char* pIp);
    // Queues one send for the moment the connection is ready.
    void QueueSend(bool bQueueOnly, const void* pPacket, int nSize);

    std::int32_t m_nSockState = enStateClose;
    void* m_pLinkObj = nullptr;
    // The stub's plexer and its item there.
    std::int32_t m_nStubID = -1;
    CApiThrItemId m_clsStubItem;
    std::int64_t m_nUniqueID = 0;
    // Sends made before the connection was ready, in order: an int32 queue-only flag and a memory block each.
    CApiSerial m_clsPending;
    std::int32_t m_nPendCount = 0;
    // A shutdown asked for before the connection was ready, carried out after the queued sends.
    bool m_bShutdownPending = false;
    // The client closed the connection from inside one of its own events; the close follows once that event is
    // over.
    bool m_bCloseDeferred = false;
    std::uint32_t m_uCloseTick = 0;
    char m_szPeerIP[enPeerIPSize] = {};
};

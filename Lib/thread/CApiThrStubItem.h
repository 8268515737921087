#pragma once

#include <cstdint>

#include "Lib/thread/CApiThrItemId.h"
#include "Lib/util/CApiSerial.h"

// One connection of a stub, on the stub's plexer: the socket its socket manager runs for a proxy's connection.
// Its address is the link object the socket manager reports the connection with.
class CApiThrStubItem {
public:
    enum : std::int32_t {
        // Accepted by the stub's listener; the proxy has not yet said whether its client keeps it.
        enAcceptWait = 1,
        enTryConnect = 2,
        enConnected = 3,
        // From here on the item is closed and names nothing.
        enClosed = 4,
    };

    // Set by the pool.
    int m_nClassIndex = -1;

    void Reset();
    CApiThrItemId GetId() const { return CApiThrItemId(m_nClassIndex, m_nUniqueID); }

    std::int32_t m_nSockState = enClosed;
    // The socket manager's handle of the connection.
    void* m_hConn = nullptr;
    // The proxy's item; unknown while an accepted connection waits for the proxy's answer.
    CApiThrItemId m_clsProxyItem;
    std::int64_t m_nUniqueID = 0;
    // The proxy asked for the close, so it needs no word of it.
    bool m_bClosedByProxy = false;
    // Packets that came while the proxy's answer was awaited, each a memory block.
    CApiSerial m_clsPending;
    std::int32_t m_nPendCount = 0;
};

#pragma once

#include <poll.h>

#include <cstdint>

// Waits on a handful of sockets for a blocking operation. Built on poll(), which has no limit on descriptor
// numbers (select would write past its sets for a descriptor of 1024 or more).
class CApiBlockPoller {
public:
    enum : std::int32_t { enMaxSockCount = 4 };
    enum : std::int32_t { enKindRead = 1, enKindConnect = 2, enKindAccept = 3 };
    enum : std::int32_t { enPollReady = 10, enPollTimeOut = 11, enPollError = 12 };

    // Forgets every socket.
    void Reset() { m_nSockCount = 0; }
    // Watches a socket for readability (read, accept) or for the end of a connect (connect).
    [[nodiscard]] bool AddSock(int hSocket, int nMode);

    // Waits at most nMilliSec (-1: no limit). enPollReady when any socket has news, enPollTimeOut when the time
    // ran out, enPollError when the wait itself failed (traced "CApiBlockPoller::Polling").
    [[nodiscard]] int Polling(int nMilliSec);
    // After Polling: enPollError when the socket failed (for a connect: refused, unreachable, ...), enPollReady
    // when it is ready for its mode, enPollTimeOut otherwise (also for a socket not added).
    [[nodiscard]] int Test(int hSocket) const;

private:
    pollfd m_arrPoll[enMaxSockCount] = {};
    std::int32_t m_arrMode[enMaxSockCount] = {};
    int m_nSockCount = 0;
};

/*
 * Holds up to four sockets and their modes in parallel fixed arrays and waits on them with one
 * poll() call. AddSock appends in call order, Polling clears old results and waits, and Test then
 * reads each socket's returned events according to its mode, so Test means something only after
 * Polling. Reset empties the list for reuse.
 */
#include "Lib/socket/CApiBlockPoller.h"

#include <sys/socket.h>

#include <cerrno>

#include "Lib/socket/ApiSockError.h"
#include "Lib/util/ApiCommon.h"

bool CApiBlockPoller::AddSock(int hSocket, int nMode)
{
    if (!API_ASSERT(m_nSockCount < enMaxSockCount)) {
        return false;
    }
    if (!API_ASSERT(nMode == enKindRead || nMode == enKindConnect || nMode == enKindAccept)) {
        return false;
    }
    pollfd& entry = m_arrPoll[m_nSockCount];
    entry.fd = hSocket;
    // Read and accept both wait for POLLIN; only a connect waits for POLLOUT.
    entry.events = nMode == enKindConnect ? POLLOUT : POLLIN;
    entry.revents = 0;
    m_arrMode[m_nSockCount] = nMode;
    ++m_nSockCount;
    return true;
}

int CApiBlockPoller::Polling(int nMilliSec)
{
    for (int i = 0; i < m_nSockCount; ++i) {
        m_arrPoll[i].revents = 0;
    }
    const std::uint32_t uStart = ApiGetTickCount();
    int nWait = nMilliSec;
    for (;;) {
        const int nReady = poll(m_arrPoll, static_cast<nfds_t>(m_nSockCount), nWait);
        if (nReady > 0) {
            return enPollReady;
        }
        if (nReady == 0) {
            return enPollTimeOut;
        }
        if (errno != EINTR) {
            ApiTraceSockError(nullptr, "CApiBlockPoller::Polling", errno);
            return enPollError;
        }
        // A signal must neither end the wait early nor stretch it.
        if (nMilliSec >= 0) {
            // Unsigned subtraction stays right across a tick wrap. For example, with nMilliSec
            // 1000 and a signal after 300 ms, the next poll waits 700; a limit of -1 keeps waiting
            // without limit.
            const std::uint32_t uSpent = ApiGetTickCount() - uStart;
            if (uSpent >= static_cast<std::uint32_t>(nMilliSec)) {
                return enPollTimeOut;
            }
            nWait = nMilliSec - static_cast<int>(uSpent);
        }
    }
}

int CApiBlockPoller::Test(int hSocket) const
{
    for (int i = 0; i < m_nSockCount; ++i) {
        const pollfd& entry = m_arrPoll[i];
        if (entry.fd != hSocket) {
            continue;
        }
        // Error bits win over every mode, even when readable or writable data came with them.
        if ((entry.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            return enPollError;
        }
        if (m_arrMode[i] == enKindConnect) {
            if ((entry.revents & POLLOUT) == 0) {
                return enPollTimeOut;
            }
            // Writability alone does not mean connected: a refused connect is writable too, and only SO_ERROR
            // tells the two apart.
            int nError = 0;
            socklen_t nSize = sizeof nError;
            if (getsockopt(hSocket, SOL_SOCKET, SO_ERROR, &nError, &nSize) != 0 || nError != 0) {
                return enPollError;
            }
            return enPollReady;
        }
        return (entry.revents & POLLIN) != 0 ? enPollReady : enPollTimeOut;
    }
    // A socket never added reads as no news, not as an error.
    return enPollTimeOut;
}

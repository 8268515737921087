/*
 * Passes both flags to socketpair itself, so the sockets never exist without them. The handles are
 * written only after success.
 */
#include "Lib/socket/ApiSockPair.h"

#include <sys/socket.h>

#include <cerrno>

#include "Lib/socket/ApiSockError.h"

bool CreateSockPair(int& hFirst, int& hSecond)
{
    int arrPair[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, arrPair) != 0) {
        ApiTraceSockError(nullptr, "CreateSockPair", errno);
        hFirst = -1;
        hSecond = -1;
        return false;
    }
    hFirst = arrPair[0];
    hSecond = arrPair[1];
    return true;
}

/*
 * Implements Pipe on a close-on-exec pipe. Signal writes one byte, and WaitForSignal polls for up
 * to a minute and then reads one byte; both retry when interrupted.
 */
#include "tests/platform/posix/Pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform::test {
namespace {

constexpr int kWaitBoundMs = 60000;

}  // namespace

Pipe::Pipe()
{
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) == 0) {
        m_read.Reset(ends[0]);
        m_write.Reset(ends[1]);
    }
}

bool Pipe::Signal() const
{
    const char byte = 1;
    ssize_t written;
    while ((written = ::write(m_write.Get(), &byte, 1)) < 0 && errno == EINTR) {
    }
    return written == 1;
}

bool Pipe::WaitForSignal() const
{
    pollfd readable{m_read.Get(), POLLIN, 0};
    int ready;
    while ((ready = ::poll(&readable, 1, kWaitBoundMs)) < 0 && errno == EINTR) {
    }
    // Zero means the minute passed with nothing to read; a negative value is any other poll error.
    if (ready <= 0) {
        return false;
    }
    char byte = 0;
    ssize_t got;
    while ((got = ::read(m_read.Get(), &byte, 1)) < 0 && errno == EINTR) {
    }
    // read returns 0 at end of file once every writer has closed, so this gives false.
    return got == 1;
}

}  // namespace platform::test

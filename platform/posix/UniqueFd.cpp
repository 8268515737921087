#include "platform/posix/UniqueFd.h"

#include <unistd.h>

namespace platform {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other) {
        Reset(other.Release());
    }
    return *this;
}

int UniqueFd::Release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void UniqueFd::Reset(int fd)
{
    if (m_fd >= 0) {
        // Linux frees the descriptor even when close reports EINTR, so retrying could close a stranger's.
        ::close(m_fd);
    }
    m_fd = fd;
}

}  // namespace platform

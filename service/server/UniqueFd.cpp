#include "service/server/UniqueFd.h"

#include <unistd.h>

#include <utility>

namespace obk {

UniqueFd::~UniqueFd()
{
    Close();
}

UniqueFd::UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

bool UniqueFd::Close()
{
    if (m_fd < 0) {
        return true;
    }
    // Linux releases the descriptor even when close fails, so it is never closed twice.
    const bool closed = ::close(std::exchange(m_fd, -1)) == 0;
    return closed;
}

}  // namespace obk

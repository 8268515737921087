#include "platform/posix/FlockInstanceLock.h"

#include <charconv>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/posix/FileIo.h"

namespace platform {
namespace {

// Overwriting before truncating means a reader never finds the file empty while a pid is replaced,
// only the new first line. The pid is informational: the lock holds whether or not it was written.
bool RecordPid(int fd, const std::string& text)
{
    return ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size())
        && ::ftruncate(fd, static_cast<off_t>(text.size())) == 0;
}

}  // namespace

FlockInstanceLock::FlockInstanceLock(std::string path) : m_path(std::move(path))
{
}

FlockInstanceLock::~FlockInstanceLock()
{
    Release();
}

bool FlockInstanceLock::TryAcquire()
{
    if (m_fd.Valid()) {
        return true;
    }
    UniqueFd fd(::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd.Valid()) {
        return false;
    }
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        return false;
    }
    RecordPid(fd.Get(), std::to_string(::getpid()) + "\n");
    m_fd = std::move(fd);
    return true;
}

void FlockInstanceLock::Release()
{
    if (!m_fd.Valid()) {
        return;
    }
    // Forget the pid while still holding the lock, so nobody reads this process as the holder any more.
    RecordPid(m_fd.Get(), std::string());
    ::flock(m_fd.Get(), LOCK_UN);
    m_fd.Reset();
}

std::optional<int> FlockInstanceLock::HolderPid() const
{
    const auto text = ReadWholeFile(m_path);
    if (!text) {
        return std::nullopt;
    }
    const std::string_view line = std::string_view(*text).substr(0, text->find('\n'));
    int pid = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), pid);
    if (error != std::errc() || end != line.data() + line.size() || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

}  // namespace platform

/*
 * Provides blocking helpers over raw descriptors: reading to the end, writing every byte, reading
 * a file by path and reading a link target of any length. Calls interrupted by a signal are
 * retried, while other errors become an empty optional or false.
 */
#include "platform/posix/FileIo.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/UniqueFd.h"

namespace platform {

std::optional<std::string> ReadAll(int fd)
{
    std::string out;
    // Data is read in 16 KiB chunks and appended to the result.
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        // End of file: an empty file therefore gives an empty string, not an empty optional.
        if (got == 0) {
            return out;
        }
        out.append(buffer, static_cast<size_t>(got));
    }
}

bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // After a short write only the written bytes are dropped, and the loop writes the rest.
        data.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    // UniqueFd closes the descriptor on every return path.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) {
        return std::nullopt;
    }
    return ReadAll(fd.Get());
}

std::optional<std::string> ReadLink(const std::string& path)
{
    // The buffer starts at 256 bytes.
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0) {
            return std::nullopt;
        }
        // readlink truncates silently, so a full buffer may hold only part of the target.
        if (static_cast<size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<size_t>(length));
            return buffer;
        }
        // For example, a 300-byte target fills all 256 bytes, so the buffer grows to 512 and the
        // next call returns 300 bytes.
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace platform

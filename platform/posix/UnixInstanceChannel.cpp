/*
 * Implements a one-line request channel over a Unix socket file. Listen binds the socket,
 * restricts its mode, remembers its device and inode, and starts Serve on a thread. Serve accepts
 * one connection at a time, reads one line, calls the handler and answers "ok". An eventfd shared
 * with that thread wakes both its poll and any pending ReadLine, so StopListening can join the
 * thread before CloseSocket removes the path. SendRequest connects, checks the peer's uid, sends
 * the line and awaits the reply under a single deadline.
 */
#include "platform/posix/UnixInstanceChannel.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;
using Deadline = SteadyClock::time_point;

// How long a connected client may take to send its request before the listener moves on.
constexpr auto kRequestTime = std::chrono::seconds(1);
// How long a sender waits before retrying when the listener's backlog is full.
constexpr int kBacklogRetryMs = 10;
// The number of pending connections the kernel queues before accept; a sender beyond that gets
// EAGAIN and retries.
constexpr int kBacklog = 16;

enum class WaitResult { Ready, TimedOut, Woken, Failed };

// Rounds up, so 0.3 ms left waits 1 ms instead of polling at once in a loop; a past deadline gives
// 0, and large values are clamped to INT_MAX.
int MsUntil(Deadline deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

// Waits for the events on fd until the deadline; a readable wakeFd (when given) ends the wait early.
WaitResult WaitFor(int fd, short events, Deadline deadline, int wakeFd)
{
    for (;;) {
        // The second entry is passed to poll only when wakeFd is 0 or more.
        pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
        const int ready = ::poll(fds, wakeFd >= 0 ? 2 : 1, MsUntil(deadline));
        if (ready > 0) {
            // A wake wins over readiness of fd, so a stop request is not delayed by a busy peer.
            return wakeFd >= 0 && fds[1].revents != 0 ? WaitResult::Woken : WaitResult::Ready;
        }
        if (ready == 0) {
            return WaitResult::TimedOut;
        }
        // An interrupted poll retries with the time left recomputed.
        if (errno != EINTR) {
            return WaitResult::Failed;
        }
    }
}

bool MakeAddress(const std::string& path, sockaddr_un& address)
{
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    // The path must leave room for the terminating zero, which the zeroed address supplies; an
    // embedded zero would cut the path short.
    if (path.empty() || path.size() >= sizeof address.sun_path || path.find('\0') != std::string::npos) {
        return false;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

int ConnectOnce(int fd, const sockaddr_un& address)
{
    return ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

UniqueFd NewSocket()
{
    // The socket is nonblocking, so connect, send and recv return at once and poll keeps the
    // deadlines; close-on-exec keeps spawned children from inheriting it.
    return UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
}

bool PeerIsSameUser(int fd)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    // The peer's uid is compared with this process's effective uid; a failing lookup counts as a
    // stranger.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::geteuid();
}

bool Connect(int fd, const sockaddr_un& address, Deadline deadline)
{
    for (;;) {
        if (ConnectOnce(fd, address) == 0) {
            return true;
        }
        if (errno == EAGAIN) {
            // The listener's backlog is full; a Unix socket connect does not wait for room by itself.
            const int left = MsUntil(deadline);
            // A deadline already past ends the retries; otherwise poll with no descriptors sleeps
            // at most 10 ms before the next attempt.
            if (left == 0) {
                return false;
            }
            ::poll(nullptr, 0, std::min(left, kBacklogRetryMs));
            continue;
        }
        // EINTR is treated like EINPROGRESS: the connection carries on in the background, so its
        // outcome is awaited rather than connect being called again.
        if (errno != EINPROGRESS && errno != EINTR) {
            return false;
        }
        if (WaitFor(fd, POLLOUT, deadline, -1) != WaitResult::Ready) {
            return false;
        }
        int error = 0;
        socklen_t length = sizeof error;
        // SO_ERROR holds the result of the asynchronous connect, and 0 means it succeeded.
        return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
}

bool SendAll(int fd, std::string_view data, Deadline deadline)
{
    while (!data.empty()) {
        // MSG_NOSIGNAL turns a closed peer into a failed send instead of a SIGPIPE.
        const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent >= 0) {
            // After a partial send, the rest waits for the next round.
            data.remove_prefix(static_cast<size_t>(sent));
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || WaitFor(fd, POLLOUT, deadline, -1) != WaitResult::Ready) {
            return false;
        }
    }
    return true;
}

// One line without its newline; nothing when the line is longer than maxBytes (newline included), the peer
// closes first, the deadline passes or wakeFd becomes readable.
std::optional<std::string> ReadLine(int fd, size_t maxBytes, Deadline deadline, int wakeFd)
{
    std::string line;
    // The buffer is as large as the longest line accepted, so maxBytes is clamped to it.
    char buffer[UnixInstanceChannel::kMaxRequestBytes];
    maxBytes = std::min(maxBytes, sizeof buffer);
    for (;;) {
        if (WaitFor(fd, POLLIN, deadline, wakeFd) != WaitResult::Ready) {
            return std::nullopt;
        }
        // Reading at most what is left keeps the total within maxBytes: with 256 allowed and 200
        // bytes held, at most 56 more are read. Bytes after the newline are dropped.
        const ssize_t got = ::recv(fd, buffer, maxBytes - line.size(), 0);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) {
                continue;
            }
            return std::nullopt;
        }
        if (got == 0) {
            return std::nullopt;
        }
        line.append(buffer, static_cast<size_t>(got));
        if (const size_t end = line.find('\n'); end != std::string::npos) {
            line.resize(end);
            return line;
        }
        // A full buffer without a newline means the line is too long.
        if (line.size() >= maxBytes) {
            return std::nullopt;
        }
    }
}

// A socket file that refuses connections was left by a process that ended without cleaning up.
bool IsStaleSocket(const std::string& path, const sockaddr_un& address)
{
    struct stat info {};
    // lstat keeps a link named like the socket from being treated as one, and anything that is not
    // a socket is left alone.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) {
        return false;
    }
    const UniqueFd probe = NewSocket();
    // Only ECONNREFUSED proves nobody listens; any other failure leaves the file in place.
    return probe.Valid() && ConnectOnce(probe.Get(), address) != 0 && errno == ECONNREFUSED;
}

bool Bind(int fd, const std::string& path, const sockaddr_un& address)
{
    const auto bindOnce = [&] {
        return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    };
    if (bindOnce()) {
        return true;
    }
    // An address held by a live listener, or any other bind error, fails; a stale socket file is
    // removed and bind is tried once more.
    if (errno != EADDRINUSE || !IsStaleSocket(path, address)) {
        return false;
    }
    ::unlink(path.c_str());
    return bindOnce();
}

}  // namespace

UnixInstanceChannel::UnixInstanceChannel(std::string socketPath) : m_path(std::move(socketPath))
{
}

UnixInstanceChannel::~UnixInstanceChannel()
{
    StopListening();
}

bool UnixInstanceChannel::Listen(RequestHandler handler)
{
    sockaddr_un address;
    // Refuses a second Listen while the listener is open, an empty handler or an unusable path.
    if (m_listener.Valid() || !handler || !MakeAddress(m_path, address)) {
        return false;
    }
    UniqueFd listener = NewSocket();
    UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!listener.Valid() || !wake.Valid() || !Bind(listener.Get(), m_path, address)) {
        return false;
    }
    struct stat bound {};
    // The mode limits connections to this user, and lstat records the socket's device and inode so
    // that CloseSocket later removes only this file. Any failure here unlinks the freshly bound
    // socket.
    if (::chmod(m_path.c_str(), 0600) != 0 || ::lstat(m_path.c_str(), &bound) != 0
        || ::listen(listener.Get(), kBacklog) != 0) {
        ::unlink(m_path.c_str());
        return false;
    }
    // The members are set before the thread starts, as Serve and ServeOne read them without a
    // lock.
    m_handler = std::move(handler);
    m_listener = std::move(listener);
    m_wake = std::move(wake);
    m_socketDevice = bound.st_dev;
    m_socketInode = bound.st_ino;
    try {
        m_thread = std::thread(&UnixInstanceChannel::Serve, this);
    } catch (const std::system_error&) {
        // If the thread cannot be created, the binding is undone, including the socket file.
        CloseSocket();
        return false;
    }
    return true;
}

void UnixInstanceChannel::StopListening()
{
    if (m_thread.joinable()) {
        ::eventfd_write(m_wake.Get(), 1);
        m_thread.join();
    }
    CloseSocket();
}

void UnixInstanceChannel::CloseSocket()
{
    if (!m_listener.Valid()) {
        return;
    }
    // Another instance may have taken the path over meanwhile; its socket is not ours to remove.
    struct stat current {};
    if (::lstat(m_path.c_str(), &current) == 0 && current.st_dev == m_socketDevice
        && current.st_ino == m_socketInode) {
        ::unlink(m_path.c_str());
    }
    m_listener.Reset();
    m_wake.Reset();
    m_handler = nullptr;
}

void UnixInstanceChannel::Serve()
{
    for (;;) {
        pollfd fds[2] = {{m_listener.Get(), POLLIN, 0}, {m_wake.Get(), POLLIN, 0}};
        // There is no timeout, so the thread sleeps until a connection or a wake arrives; a poll
        // failure other than EINTR ends serving.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // A wake, or an error on the listener, ends the loop; the eventfd is never read, so it
        // stays readable.
        if (fds[1].revents != 0 || (fds[0].revents & (POLLERR | POLLNVAL)) != 0) {
            return;
        }
        if (fds[0].revents != 0) {
            ServeOne();
        }
    }
}

void UnixInstanceChannel::ServeOne()
{
    // accept4 sets both flags on the new descriptor; a failed accept simply returns to the loop.
    const UniqueFd connection(::accept4(m_listener.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    // Connections from other users are closed without an answer.
    if (!connection.Valid() || !PeerIsSameUser(connection.Get())) {
        return;
    }
    // A client gets one second for its request and the reply together, so a silent client holds
    // the thread for at most that long.
    const Deadline deadline = SteadyClock::now() + kRequestTime;
    const auto request = ReadLine(connection.Get(), kMaxRequestBytes, deadline, m_wake.Get());
    if (!request) {
        return;
    }
    // The handler runs on the listener thread, so a slow handler delays the next client; a failed
    // reply is ignored.
    m_handler(*request);
    SendAll(connection.Get(), "ok\n", deadline);
}

bool UnixInstanceChannel::SendRequest(const std::string& request, std::uint32_t timeoutMs)
{
    sockaddr_un address;
    // The limit counts the newline that is added: a 255-byte request becomes 256 bytes and passes,
    // while 256 is refused. A request with a newline of its own is refused.
    if (request.size() >= kMaxRequestBytes || request.find('\n') != std::string::npos
        || !MakeAddress(m_path, address)) {
        return false;
    }
    const Deadline deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    const UniqueFd connection = NewSocket();
    // The peer is checked before anything is sent, so the request never reaches a socket of
    // another user.
    if (!connection.Valid() || !Connect(connection.Get(), address, deadline) || !PeerIsSameUser(connection.Get())
        || !SendAll(connection.Get(), request + "\n", deadline)) {
        return false;
    }
    // One deadline covers connect, send and the reply, and only an exact "ok" counts as taken.
    const auto reply = ReadLine(connection.Get(), kMaxRequestBytes, deadline, -1);
    return reply && *reply == "ok";
}

}  // namespace platform

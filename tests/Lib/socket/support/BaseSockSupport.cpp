/*
 * Implements the socket test helpers with raw system calls. It provides an owning descriptor
 * wrapper, descriptor probes, and loopback listen, connect and accept with bounded waits. It also
 * provides a listener whose queue is held full, and TCP and UDP echo servers. Each server runs a
 * polling thread until its destructor sets m_bStop and joins. BaseFakeRegistry records the calls
 * made on a CApiBlockingRegistry.
 */
#include "tests/Lib/socket/support/BaseSockSupport.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Milliseconds per poll in the servers and in WriteAll. It bounds how long a destructor waits for
// its thread to notice the stop flag.
constexpr int kServerSlice = 50;

sockaddr_in Loopback(int port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

int BoundPort(int fd)
{
    sockaddr_in addr{};
    socklen_t size = sizeof addr;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
        return -1;
    }
    return ntohs(addr.sin_port);
}

// Binding to port 0 lets the system choose a free port, which getsockname then reads back. On
// failure an empty BaseFd is returned and port is left unchanged.
BaseFd BoundSocket(int type, int& port)
{
    BaseFd fd(socket(AF_INET, type | SOCK_CLOEXEC, 0));
    const sockaddr_in addr = Loopback(0);
    if (fd.Get() < 0 || bind(fd.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        return BaseFd();
    }
    port = BoundPort(fd.Get());
    return fd;
}

// Writes everything, waiting for room; gives up when the peer is gone.
void WriteAll(int fd, const char* data, ssize_t size)
{
    // MSG_NOSIGNAL turns a vanished peer into an error return instead of SIGPIPE. Only EAGAIN
    // waits for room; any other error, or a zero return, ends the write.
    while (size > 0) {
        const ssize_t sent = send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (sent > 0) {
            data += sent;
            size -= sent;
        } else if (sent < 0 && errno == EAGAIN) {
            BaseWaitFor(fd, POLLOUT, kServerSlice);
        } else {
            return;
        }
    }
}

}  // namespace

BaseFd& BaseFd::operator=(BaseFd&& other) noexcept
{
    if (this != &other) {
        // Release has already cleared the other object before Reset closes what this one held.
        Reset(other.Release());
    }
    return *this;
}

int BaseFd::Release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void BaseFd::Reset(int fd)
{
    if (m_fd >= 0) {
        close(m_fd);
    }
    m_fd = fd;
}

int BaseCountOpenFds()
{
    // The dot entries are skipped. The directory's own descriptor is open while counting, so a
    // result compares only with other calls of this function.
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) {
        return -1;
    }
    int count = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.') {
            ++count;
        }
    }
    closedir(dir);
    return count;
}

bool BaseIsNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_NONBLOCK) != 0;
}

bool BaseIsCloseOnExec(int fd)
{
    const int flags = fcntl(fd, F_GETFD);
    return flags >= 0 && (flags & FD_CLOEXEC) != 0;
}

short BaseWaitFor(int fd, short events, int ms)
{
    pollfd entry{fd, events, 0};
    return poll(&entry, 1, ms) > 0 ? entry.revents : 0;
}

BaseFd BaseListen(int backlog, int& port)
{
    BaseFd fd = BoundSocket(SOCK_STREAM, port);
    if (fd.Get() < 0 || listen(fd.Get(), backlog) != 0) {
        return BaseFd();
    }
    return fd;
}

int BaseClosedPort()
{
    int port = -1;
    // The socket closes when fd leaves scope at return, which frees the port; -1 comes back if
    // binding failed.
    BaseFd fd = BoundSocket(SOCK_STREAM, port);
    return port;
}

BaseFd BaseStartConnect(int port)
{
    BaseFd fd(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    const sockaddr_in addr = Loopback(port);
    if (fd.Get() >= 0) {
        // On a non-blocking socket connect returns at once, usually still in progress. Its result
        // is therefore ignored, and the caller polls for writability.
        connect(fd.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    }
    return fd;
}

BaseFd BaseAcceptWithin(int listenFd, int ms)
{
    if ((BaseWaitFor(listenFd, POLLIN, ms) & POLLIN) == 0) {
        return BaseFd();
    }
    return BaseFd(accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC));
}

BaseStalledListener::BaseStalledListener()
{
    // A queue of backlog 0 holds one connection; the system drops the handshakes of the ones after it, so their
    // connects keep retrying for many seconds.
    m_listener = BaseListen(0, m_port);
    constexpr int kMaxFillers = 8;
    constexpr int kCompleteWithin = 300;
    // Adds fillers until one fails to turn writable within 300 ms; that one is the stalled
    // connect. All fillers are kept so the queue stays full. If eight complete, or the listener
    // could not be made, m_bStalled stays false.
    for (int i = 0; i < kMaxFillers && m_listener.Get() >= 0; ++i) {
        BaseFd filler = BaseStartConnect(m_port);
        const short events = BaseWaitFor(filler.Get(), POLLOUT, kCompleteWithin);
        m_fillers.push_back(std::move(filler));
        if (events == 0) {
            m_bStalled = true;
            return;
        }
    }
}

BaseTcpEchoServer::BaseTcpEchoServer()
{
    m_listener = BaseListen(8, m_port);
    m_thread = std::thread([this] { Run(); });
}

BaseTcpEchoServer::~BaseTcpEchoServer()
{
    m_bStop = true;
    m_thread.join();
}

void BaseTcpEchoServer::Run()
{
    std::vector<BaseFd> clients;
    char buffer[4096];
    while (!m_bStop) {
        // The poll set is rebuilt each round: entry 0 is the listener and entry i is clients[i -
        // 1]. A client accepted this round is appended after the set was built, so it is polled
        // only from the next round and the indexes stay aligned.
        std::vector<pollfd> entries{{m_listener.Get(), POLLIN, 0}};
        for (const BaseFd& client : clients) {
            entries.push_back({client.Get(), POLLIN, 0});
        }
        if (poll(entries.data(), entries.size(), kServerSlice) <= 0) {
            continue;
        }
        if ((entries[0].revents & POLLIN) != 0) {
            BaseFd client(accept4(m_listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (client.Get() >= 0) {
                clients.push_back(std::move(client));
            }
        }
        for (std::size_t i = 1; i < entries.size(); ++i) {
            if (entries[i].revents == 0) {
                continue;
            }
            const ssize_t received = recv(entries[i].fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (received > 0) {
                WriteAll(entries[i].fd, buffer, received);
            } else if (received == 0 || errno != EAGAIN) {
                // A closed or failed client is only reset here and erased after the loop, so no
                // index still in use shifts.
                clients[i - 1].Reset();
            }
        }
        std::erase_if(clients, [](const BaseFd& client) { return client.Get() < 0; });
    }
}

BaseUdpEchoServer::BaseUdpEchoServer()
{
    m_socket = BoundSocket(SOCK_DGRAM, m_port);
    m_thread = std::thread([this] { Run(); });
}

BaseUdpEchoServer::~BaseUdpEchoServer()
{
    m_bStop = true;
    m_thread.join();
}

void BaseUdpEchoServer::Run()
{
    // 64 KiB holds any UDP datagram. A zero-length datagram is echoed as well.
    char buffer[65536];
    while (!m_bStop) {
        if ((BaseWaitFor(m_socket.Get(), POLLIN, kServerSlice) & POLLIN) == 0) {
            continue;
        }
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t received =
            recvfrom(m_socket.Get(), buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &size);
        if (received >= 0) {
            sendto(m_socket.Get(), buffer, static_cast<size_t>(received), MSG_NOSIGNAL,
                   reinterpret_cast<const sockaddr*>(&from), size);
        }
    }
}

bool BaseFakeRegistry::Register(int nSerial, int hCancelSock)
{
    // Every call is counted, refused ones included, but nothing is recorded while closing.
    ++m_nRegisterCount;
    if (m_bClosing) {
        return false;
    }
    m_nSerial = nSerial;
    m_hCancelSock = hCancelSock;
    // This registration is accepted, and every later one is refused.
    if (m_bCloseAfterRegister) {
        m_bClosing = true;
    }
    return true;
}

void BaseFakeRegistry::Unregister(int nSerial)
{
    ++m_nUnregisterCount;
    m_nUnregisteredSerial = nSerial;
}

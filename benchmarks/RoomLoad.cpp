/*
 * Drives many loopback clients of one chat room from a single thread. Enter connects them in
 * batches and greets each one, Exchange has them send staggered lines, and Quiet and the drain
 * only read. All sockets share one level-triggered epoll set, and a client's index in m_clients is
 * its epoll data. Outgoing bytes queue in the client's pending buffer and go out through Flush,
 * which watches for writability only while bytes are left. Incoming bytes build up in received
 * until the protocol's Consume takes whole messages off it as events for Read to count.
 */
#include "benchmarks/RoomLoad.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

using Clock = std::chrono::steady_clock;

// Connections opened before their entries are waited on, so the servers' accept queues are not overrun.
constexpr int kConnectBatch = 50;
// Events taken per epoll_wait; further ready sockets are reported on the next call, since
// level-triggered readiness persists.
constexpr int kEventsPerWait = 256;

// Steady-clock nanoseconds; the same clock stamps the line texts, so send and receive times
// compare within this process.
std::int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

}  // namespace

RoomLoad::RoomLoad(RoomProtocol& protocol, int port, int clients)
    : m_protocol(protocol), m_port(port), m_epoll(epoll_create1(EPOLL_CLOEXEC)), m_clients(clients)
{
}

RoomLoad::~RoomLoad()
{
    for (const Client& client : m_clients) {
        if (client.fd >= 0) {
            close(client.fd);
        }
    }
    if (m_epoll >= 0) {
        close(m_epoll);
    }
}

bool RoomLoad::Enter(std::chrono::seconds limit, std::string& error)
{
    const Clock::time_point deadline = Clock::now() + limit;
    const int count = static_cast<int>(m_clients.size());
    for (int index = 0; index < count; ++index) {
        if (!Connect(index, error)) {
            return false;
        }
        // Counts clients connected but neither entered nor refused; at 50 outstanding it reads
        // until answers come or the deadline passes. E.g. after index 49 with no answers yet, 50
        // are outstanding, so it waits.
        while (index + 1 - m_entered - m_refused >= kConnectBatch && Clock::now() < deadline) {
            Poll(std::chrono::milliseconds(100), nullptr);
        }
    }
    while (m_entered + m_refused < count && Clock::now() < deadline) {
        Poll(std::chrono::milliseconds(100), nullptr);
    }
    // Refused clients count as missing here, as do those still unanswered at the deadline.
    if (m_entered < count) {
        error = std::to_string(count - m_entered) + " of " + std::to_string(count) + " clients did not enter";
        return false;
    }
    return true;
}

void RoomLoad::Quiet(std::chrono::milliseconds time)
{
    const Clock::time_point end = Clock::now() + time;
    for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
        // Lines read here are dropped, since no result is passed.
        Poll(std::chrono::duration_cast<std::chrono::milliseconds>(end - now), nullptr);
    }
}

RoomLoad::Result RoomLoad::Exchange(std::chrono::milliseconds period, std::chrono::milliseconds duration,
                                    std::chrono::milliseconds drain)
{
    Result result;
    const int count = static_cast<int>(m_clients.size());
    const Clock::time_point start = Clock::now();
    const Clock::time_point stop = start + duration;
    std::vector<int> sequence(count, 0);
    // Client i speaks at start + (i / count + k) periods.
    const auto due = [&](int index) {
        // Duration arithmetic in the period's milliseconds truncates: with a 1000 ms period and 3
        // clients, client 1 speaks at 333 ms, 1333 ms, and so on.
        return start + std::chrono::duration_cast<Clock::duration>(period * index / count + period * sequence[index]);
    };
    int next = 0;
    // Clients take turns in index order, which is also the order of their due times, so only
    // next's time is checked. When behind schedule the loop sends at once without polling,
    // catching up in a burst.
    for (Clock::time_point at = due(next); at < stop; at = due(next)) {
        const Clock::time_point now = Clock::now();
        if (now < at) {
            Poll(std::chrono::duration_cast<std::chrono::milliseconds>(at - now), &result);
            continue;
        }
        Send(next, m_protocol.LineOf(next, RoomProtocol::TextOf(NowNs(), next, sequence[next])));
        ++sequence[next];
        ++result.linesSent;
        next = (next + 1) % count;
    }
    // Each line should reach every other member once: 10 lines among 5 clients expect 40
    // deliveries, and echoes to the sender are not counted.
    const long expected = result.linesSent * (count - 1);
    const Clock::time_point drainEnd = Clock::now() + drain;
    while (result.deliveries < expected && Clock::now() < drainEnd) {
        Poll(std::chrono::milliseconds(50), &result);
    }
    return result;
}

bool RoomLoad::Connect(int index, std::string& error)
{
    Client& client = m_clients[index];
    client.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(m_port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (client.fd < 0 || connect(client.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = "client " + std::to_string(index) + " cannot connect: " + std::to_string(errno);
        return false;
    }
    const int on = 1;
    setsockopt(client.fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u32 = static_cast<std::uint32_t>(index);
    if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, client.fd, &event) != 0) {
        error = "cannot watch client " + std::to_string(index);
        return false;
    }
    Send(index, m_protocol.Greeting(index));
    return true;
}

void RoomLoad::Send(int index, const std::string& bytes)
{
    // Appended behind anything still pending, so bytes leave in the order given.
    m_clients[index].pending += bytes;
    Flush(index);
}

void RoomLoad::Flush(int index)
{
    Client& client = m_clients[index];
    // Non-blocking sends until the buffer empties or the socket would block or fails; each sent
    // prefix is removed.
    while (!client.pending.empty()) {
        const ssize_t sent =
            send(client.fd, client.pending.data(), client.pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent <= 0) {
            break;
        }
        client.pending.erase(0, static_cast<std::size_t>(sent));
    }
    const bool watch = !client.pending.empty();
    // EPOLLOUT is watched only while bytes wait, since a writable socket would otherwise wake
    // every poll; the mask changes only when that state flips.
    if (watch != client.watchingWrites) {
        epoll_event event{};
        event.events = EPOLLIN | (watch ? EPOLLOUT : 0u);
        event.data.u32 = static_cast<std::uint32_t>(index);
        epoll_ctl(m_epoll, EPOLL_CTL_MOD, client.fd, &event);
        client.watchingWrites = watch;
    }
}

void RoomLoad::Poll(std::chrono::milliseconds wait, Result* result)
{
    epoll_event events[kEventsPerWait];
    const int ready = epoll_wait(m_epoll, events, kEventsPerWait, static_cast<int>(wait.count()));
    for (int i = 0; i < ready; ++i) {
        const int index = static_cast<int>(events[i].data.u32);
        if (events[i].events & EPOLLOUT) {
            Flush(index);
        }
        // Hang-ups and errors also go to Read, whose recv then finds the closed or failed socket
        // and takes it out of the set.
        if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
            Read(index, result);
        }
    }
}

void RoomLoad::Read(int index, Result* result)
{
    Client& client = m_clients[index];
    char buffer[65536];
    // One recv per event; with level-triggered epoll, anything left is reported on the next wait.
    const ssize_t got = recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got <= 0) {
        // End of stream or a real error stops watching the socket; the descriptor stays open until
        // the destructor.
        if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            epoll_ctl(m_epoll, EPOLL_CTL_DEL, client.fd, nullptr);
        }
        return;
    }
    client.received.append(buffer, static_cast<std::size_t>(got));
    std::vector<RoomProtocol::Event> events;
    m_protocol.Consume(index, client.received, events);
    // One timestamp for all lines of this batch, taken after parsing.
    const std::int64_t now = NowNs();
    for (const RoomProtocol::Event& event : events) {
        switch (event.kind) {
        case RoomProtocol::Event::Kind::Entered:
            client.entered = true;
            ++m_entered;
            break;
        case RoomProtocol::Event::Kind::Refused:
            ++m_refused;
            break;
        case RoomProtocol::Event::Kind::Answer:
            Send(index, event.bytes);
            break;
        case RoomProtocol::Event::Kind::Line:
            // Lines that arrive while no result is passed, during Enter and Quiet, are not
            // counted.
            if (result == nullptr) {
                break;
            }
            if (event.sender == index) {
                ++result->echoes;
            } else {
                ++result->deliveries;
                result->delaysNs.push_back(now - event.sentAt);
            }
            break;
        }
    }
}
